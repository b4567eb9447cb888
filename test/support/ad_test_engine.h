#ifndef TEST_SUPPORT_AD_TEST_ENGINE_H
#define TEST_SUPPORT_AD_TEST_ENGINE_H

// A detection plug-in over the table-driven detector whose table, flags and fallback a test
// sets, with its protected parts opened for the tests.

#include "engines/advancedDetector.h"

#include <functional>

namespace TestSupport {

class TestADDetection : public AdvancedMetaEngineDetectionBase {
public:
	TestADDetection(const ADGameEntry *table, const PlainGameDescriptor *ids, const char *name = "adtest")
	    : AdvancedMetaEngineDetectionBase(table, sizeof(ADGameEntry), ids), _name(name) {}

	const char *getName() const override { return _name; }
	const char *getEngineName() const override { return "Table test engine"; }
	const char *getOriginalCopyright() const override { return "Test"; }

	using AdvancedMetaEngineDetectionBase::composeFileMap;
	using AdvancedMetaEngineDetectionBase::detectGame;
	using AdvancedMetaEngineDetectionBase::detectGameFilebased;
	using AdvancedMetaEngineDetectionBase::generateTargetName;
	using AdvancedMetaEngineDetectionBase::preprocessDescriptions;
	using AdvancedMetaEngineDetectionBase::toDetectedGame;

	void setFlags(uint32 flags) { _flags = flags; }
	void setMd5Bytes(uint32 n) { _md5Bytes = n; }
	void setDirectoryGlobs(const char *const *globs) { _directoryGlobs = globs; }
	void setGuiOptions(const char *options) { _guiOptions = options; }
	int scanDepth() const { return _maxScanDepth; }
	bool isGlob(const char *name) const { return _globs.contains(name); }
	uint blacklistSize() const { return _blacklist.size(); }
	bool isBlacklisted(const char *name) const { return _blacklist.contains(name); }

	// A fallback; none unless set.
	std::function<ADDetectedGame(const FileMap &, ADExtraInfo **)> fallback;

protected:
	bool hasFallbackDetect() const override { return (bool)fallback; }
	ADDetectedGame fallbackDetect(const FileMap &allFiles, const Common::FSList &, ADExtraInfo **extra) const override {
		return fallback(allFiles, extra);
	}

private:
	const char *_name;
};

} // namespace TestSupport

#endif
