/*
 * Two test plug-ins over the table-driven detector: a general one whose table, flags and fallback
 * vary by test, and an add-on engine with a fixed table. Detection matches files against that
 * table, and the metaengine later receives one of its rows as an untyped descriptor, from which it
 * either creates an engine or refuses an add-on. Engine instances report to and take orders from
 * one script object shared by the whole process, so a test can steer them without holding a
 * pointer to them.
 */
#ifndef TEST_SUPPORT_AD_TEST_ENGINE_H
#define TEST_SUPPORT_AD_TEST_ENGINE_H

// A detection plug-in over the table-driven detector whose table, flags and fallback a test
// sets, with its protected parts opened for the tests.

#include "engines/advancedDetector.h"
#include "engines/engine.h"

#include <functional>

namespace TestSupport {

class TestADDetection : public AdvancedMetaEngineDetectionBase {
public:
	// The entry size passed on is that of a plain ADGameEntry, so the table must be an array of
	// exactly that type, not of a larger struct that starts with one. The name is kept as a
	// pointer and must outlive the object.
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
	// An empty std::function converts to false, so a test that sets no fallback reports none.
	// fallbackDetect() calls the function without checking and relies on this answer being asked
	// for first.
	bool hasFallbackDetect() const override { return (bool)fallback; }
	ADDetectedGame fallbackDetect(const FileMap &allFiles, const Common::FSList &, ADExtraInfo **extra) const override {
		return fallback(allFiles, extra);
	}

private:
	const char *_name;
};

// The add-on engine: a base game and its add-ons, each add-on named by one "addon.dat".
// Checksums are md5sum's of the contents in the comments.
const PlainGameDescriptor kAddOnGameIds[] = {
    {"adbase", "Add-on Base"}, {"adaddon", "Add-on Episodes"}, {"adextra", "Add-on Extra"}, {nullptr, nullptr}};

// Each size is the byte length of the quoted contents, such as 9 for "addon one" and 6 for
// "readme"; a changed text needs both its size and checksum changed. Episode Two and Bonus share
// file, size and checksum on purpose, so one addon.dat fits two game ids. The Loose row gives
// neither checksum nor size, and the row with a null id ends the table.
const ADGameEntry kAddOnGames[] = {
    {"adbase",
     "",
     {{"base.dat", 0, "e1e610177b4199bb2cc4c97fb0ab3cec", 9}},
     Common::kLangUnknown, // "base game"
     Common::kPlatformUnknown,
     0,
     ""},
    {"adaddon",
     "Episode One",
     {{"addon.dat", 0, "32f853f8d3583bbd9fea9e103397849e", 9}}, // "addon one"
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     kADEntryAddOn | kADEntryTargetFromExtra,
     ""},
    {"adaddon",
     "Episode Two",
     {{"addon.dat", 0, "7a6a099359db10a6bc63b6842cb6d63c", 9}}, // "addon two"
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     kADEntryAddOn | kADEntryTargetFromExtra,
     ""},
    {"adextra",
     "Bonus",
     {{"addon.dat", 0, "7a6a099359db10a6bc63b6842cb6d63c", 9}}, // "addon two" as well
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     kADEntryAddOn | kADEntryTesting,
     ""},
    {"adextra",
     "Solo",
     {{"solo.dat", 0, "3905d7917f2b3429490b01cfb60d8f5b", 6}}, // "readme"
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     kADEntryAddOn,
     ""},
    // Three add-ons in one folder, "addon three", for the chooser in the real window.
    {"adaddon",
     "Trio One",
     {{"trio.dat", 0, "b85dc2f7d785ab0e04e818eef6dca7cd", 11}},
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     kADEntryAddOn | kADEntryTargetFromExtra,
     ""},
    {"adaddon",
     "Trio Two",
     {{"trio.dat", 0, "b85dc2f7d785ab0e04e818eef6dca7cd", 11}},
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     kADEntryAddOn | kADEntryTargetFromExtra,
     ""},
    {"adaddon",
     "Trio Three",
     {{"trio.dat", 0, "b85dc2f7d785ab0e04e818eef6dca7cd", 11}},
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     kADEntryAddOn | kADEntryTargetFromExtra,
     ""},
    {"adbase", "Loose", {{"loose.dat", 0, nullptr, AD_NO_SIZE}}, Common::kLangUnknown, Common::kPlatformUnknown, 0, ""},
    {nullptr, nullptr, {}, Common::kLangUnknown, Common::kPlatformUnknown, 0, nullptr}};

class AddOnDetection : public TestADDetection {
public:
	AddOnDetection() : TestADDetection(kAddOnGames, kAddOnGameIds, "addontest") {}
};

// What the add-on engine is told to do.
struct AddOnEngineScript {
	bool warnsOnUnmatched = false;
	// Counts run() calls over all engine instances; nothing here sets it back to zero, so a test
	// resets it or compares with an earlier value.
	int runs = 0;
};

// The static local is built at the first call and lasts until the program ends, so a setting made
// by one test stays for the next.
inline AddOnEngineScript &addOnScript() {
	static AddOnEngineScript script;
	return script;
}

class AddOnEngine : public Engine {
public:
	explicit AddOnEngine(OSystem *syst) : Engine(syst) {}
	Common::Error run() override {
		++addOnScript().runs;
		return Common::kNoError;
	}
	bool handlesAddOns() const override { return true; }
	// Reads the script at each call, so a change takes effect even on an engine that already
	// exists.
	bool warnsOnUnmatchedAddOn(const Common::FSDirectory &) const override { return addOnScript().warnsOnUnmatched; }
};

class AddOnMetaEngine : public AdvancedMetaEngineBase {
public:
	const char *getName() const override { return "addontest"; }
	using AdvancedMetaEngineBase::createInstance;
	Common::Error createInstance(OSystem *syst, Engine **engine, const void *desc) override {
		const ADGameEntry *entry = static_cast<const ADGameEntry *>(desc);
		// A null descriptor passes as the base game. The Episode One row carries kADEntryAddOn, so
		// it is refused with its extra text and "Add-on Base", and *engine is left untouched.
		if (entry && (entry->flags & kADEntryAddOn)) {
			// Index 0 must stay the adbase row, since its description names the base game in the
			// message.
			Engine::errorAddOnNotRunnable(entry->extra, kAddOnGameIds[0].description);
			return Common::kUserCanceled;
		}
		*engine = new AddOnEngine(syst);
		return Common::kNoError;
	}
};

} // namespace TestSupport

#endif
