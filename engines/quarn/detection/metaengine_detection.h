/*
 * Connects the generic detection interface to this engine's tables and candidate search. The
 * object holds nothing but a pointer to a checksum table, chosen at construction and used by each
 * folder scan; the other answers are constants or come from fixed tables.
 */
#ifndef ENGINES_QUARN_METAENGINE_DETECTION_H
#define ENGINES_QUARN_METAENGINE_DETECTION_H

// The detection half of the adventure engine's plug-in.

#include "engines/metaengine.h"
#include "engines/quarn/detection/detection.h"

class QuarnMetaEngineDetection : public MetaEngineDetection {
public:
	// The checksum table may be another than the built-in one, for tests.
	explicit QuarnMetaEngineDetection(const Quarn::MD5Table *table = nullptr);

	// The caller receives a new object that uses the built-in checksum table.
	static MetaEngineDetection *create() { return new QuarnMetaEngineDetection(); }

	const char *getName() const override { return "quarn"; }
	const char *getEngineName() const override { return "QUARN [v0-v6 games]"; }
	const char *getOriginalCopyright() const override;
	PlainGameList getSupportedGames() const override;
	PlainGameDescriptor findGame(const char *gameId) const override;
	Common::Error identifyGame(DetectedGame &game, const void **descriptor) override;
	DetectedGames detectGames(const Common::FSList &fslist, uint32 skipADFlags = 0,
	                          bool skipIncomplete = false) override;
	uint getMD5Bytes() const override { return 1024 * 1024; }
	int getGameVariantCount() const override;
	void dumpDetectionEntries() const override {}
	const Common::DebugChannelDef *getDebugChannels() const override;

private:
	// Never null, since the constructor replaces null by the built-in table; not owned.
	const Quarn::MD5Table *_table;
};

#endif
