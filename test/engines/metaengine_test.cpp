// The meta engine's defaults: save names, the listing and meta information through the
// extended header, removal, the autosave placeholder, free slots, the options tab and the
// achievements lookup.
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "engines/metaengine.h"
#include "engines/save_header.h"
#include "gui/options_widget.h"
#include "support/memory_savefile_manager.h"
#include "support/test_system.h"
#include "test/engines/test_meta_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the meta engine an in-memory save store and a real POSIX file system factory. `saves`
// points at the same object as `_savefileManager`, but with its concrete type, so that the tests
// can put, read and check files directly.
class SaveSystem : public TestSupport::TestSystem {
public:
	SaveSystem() {
		_savefileManager = saves = new TestSupport::MemorySaveFileManager();
		_fsFactory = new POSIXFilesystemFactory();
	}
	TestSupport::MemorySaveFileManager *saves;
};

using EngineTest::Meta;

// Puts its own system into `g_system` while a test runs. `_previous` takes the old pointer before
// the constructor body replaces it, and the destructor body puts it back before the member
// `_system` is destroyed. Destroying the config manager keeps one test's settings from reaching
// the next.
class MetaEngineDefaults : public testing::Test {
protected:
	MetaEngineDefaults() : _previous(g_system) { g_system = &_system; }
	~MetaEngineDefaults() override {
		g_system = _previous;
		Common::ConfigManager::destroy();
	}

	// Some engine data followed by the extended header.
	void putSave(const char *name, const std::string &description, bool autosave = false) {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		out.writeString("engine state");
		// The play time is in milliseconds: the 120000 given here is what the listing test reads
		// back through `getPlayTimeMillis()`.
		_meta.writeExtendedHeader(&out, 120000, description.c_str(), autosave);
		// The length is passed because the header is binary: a string built from the pointer alone
		// would end at the first zero byte.
		_system.saves->put(name, std::string((const char *)out.getData(), out.size()));
	}

	// Keeps the order of the list, so comparing the result checks the sorting as well as the
	// slots.
	static std::vector<int> slots(const SaveStateList &list) {
		std::vector<int> out;
		for (const SaveStateDescriptor &d : list)
			out.push_back(d.getSaveSlot());
		return out;
	}

	SaveSystem _system;
	OSystem *_previous;
	Meta _meta;
};

TEST_F(MetaEngineDefaults, SaveNamesAndPatterns) {
	EXPECT_EQ(_meta.getSavegameFile(5, "monkey"), "monkey.s05");
	// The pattern slot gives one `#` for each digit of the number, so the pattern has the same
	// width as a real name: two digits after `.s`, or three with simple names.
	EXPECT_EQ(_meta.getSavegameFile(kSaveFilePatternSlot, "monkey"), "monkey.s##");
	EXPECT_EQ(_meta.getSavegameFile(5), "meta.s05");
	_meta.simpleNames = true;
	EXPECT_EQ(_meta.getSavegameFile(5, "monkey"), "monkey.005");
	EXPECT_EQ(_meta.getSavegameFile(kSaveFilePatternSlot, "monkey"), "monkey.###");
}

TEST_F(MetaEngineDefaults, ListingThroughTheExtendedHeader) {
	putSave("t.s12", "twelve");
	putSave("t.s03", "three", true);
	_system.saves->put("t.s07", "no header here");
	SaveStateList saves = _meta.listSaves("t");
	// Slot 12 was written before slot 3, so the listing has to sort by slot. Slot 7 matches by
	// name but has no extended header and is left out.
	ASSERT_EQ(slots(saves), (std::vector<int>{3, 12}));
	EXPECT_EQ(saves[0].getDescription(), "three");
	EXPECT_EQ(saves[0].getSaveType(), SaveStateDescriptor::kSaveTypeAutosave);
	EXPECT_EQ(saves[1].getPlayTimeMillis(), 120000u);
	EXPECT_EQ(saves[1].getSaveType(), SaveStateDescriptor::kSaveTypeRegular);
	// Slot -1 marks an empty descriptor. A file without a header and a missing file give the same
	// answer.
	EXPECT_EQ(_meta.querySaveMetaInfos("t", 7).getSaveSlot(), -1);
	EXPECT_EQ(_meta.querySaveMetaInfos("t", 8).getSaveSlot(), -1) << "no file";

	EXPECT_TRUE(_meta.removeSaveState("t", 12));
	EXPECT_FALSE(_system.saves->has("t.s12"));

	// Without extended saves every default answers empty.
	_meta.extended = false;
	EXPECT_TRUE(_meta.listSaves("t").empty());
	EXPECT_EQ(_meta.querySaveMetaInfos("t", 3).getSaveSlot(), -1);
	EXPECT_FALSE(_meta.removeSaveState("t", 3));
	EXPECT_TRUE(_system.saves->has("t.s03"));
	EXPECT_EQ(_meta.getMaximumSaveSlot(), 0);
}

TEST_F(MetaEngineDefaults, AutosavePlaceholder) {
	putSave("t.s02", "two");
	ConfMan.setInt("autosave_period", 300);
	// The last argument says that the list is for saving. Slot 0 has no file yet, so a placeholder
	// stands in for it at the front, protected against both deletion and overwriting.
	SaveStateList forSaving = _meta.listSavesWithAutosave("t", true);
	ASSERT_EQ(slots(forSaving), (std::vector<int>{0, 2}));
	EXPECT_EQ(forSaving[0].getDescription(), "Autosave on");
	EXPECT_FALSE(forSaving[0].getDeletableFlag());
	EXPECT_TRUE(forSaving[0].getWriteProtectedFlag());
	ConfMan.setInt("autosave_period", 0);
	EXPECT_EQ(_meta.listSavesWithAutosave("t", true)[0].getDescription(), "Autosave off");

	EXPECT_EQ(slots(_meta.listSavesWithAutosave("t", false)), (std::vector<int>{2})) << "not for saving";
	_meta.autosave = -1;
	EXPECT_EQ(slots(_meta.listSavesWithAutosave("t", true)), (std::vector<int>{2})) << "no autosave";
	_meta.autosave = 0;
	putSave("t.s00", "auto", true);
	SaveStateList taken = _meta.listSavesWithAutosave("t", true);
	ASSERT_EQ(slots(taken), (std::vector<int>{0, 2}));
	EXPECT_EQ(taken[0].getDescription(), "auto") << "a save in the autosave slot leaves no placeholder";
}

TEST_F(MetaEngineDefaults, FreeSlotsAndCopies) {
	for (const char *name : {"t.s00", "t.s01", "t.s02"})
		putSave(name, name);
	EXPECT_EQ(_meta.findFreeSaveSlot("t"), 3);
	// Slots 0 to 2 are taken, so the copy of slot 0 lands in slot 3, with the same contents.
	EXPECT_TRUE(_meta.copySaveFileToFreeSlot("t", 0));
	EXPECT_EQ(_system.saves->get("t.s03"), _system.saves->get("t.s00"));
	EXPECT_TRUE(_system.saves->savedCompressed("t.s03"));

	_meta.extended = false; // maximum slot 0, which is the autosave slot
	EXPECT_EQ(_meta.findFreeSaveSlot("t"), -1);
	EXPECT_FALSE(_meta.copySaveFileToFreeSlot("t", 0));
}

TEST_F(MetaEngineDefaults, OptionsTabAndDefaults) {
	EXPECT_EQ(_meta.buildEngineOptionsWidget(nullptr, "tab", "t"), nullptr) << "no options, no tab";
	_meta.options.push_back({"Fast", "Runs fast", "fast_mode", true, 0, 0});
	_meta.options.push_back({"Loud", "Plays loud", "loud_mode", false, 0, 0});
	_meta.registerDefaultSettings("t");
	EXPECT_TRUE(ConfMan.getBool("fast_mode"));
	EXPECT_FALSE(ConfMan.getBool("loud_mode"));

	ConfMan.addGameDomain("t");
	ConfMan.setBool("loud_mode", true, "t");
	GUI::OptionsContainerWidget *tab = _meta.buildEngineOptionsWidget(nullptr, "tab", "t");
	ASSERT_NE(tab, nullptr);
	GUI::ExtraGuiOptionsWidget *boxes = static_cast<GUI::ExtraGuiOptionsWidget *>(tab);
	// The boxes follow the order of the options. Box 0 is on through its registered default, box 1
	// through the value in the game's domain, which overrides its default of false.
	boxes->load();
	EXPECT_TRUE(boxes->checked(0));
	EXPECT_TRUE(boxes->checked(1));
	boxes->setChecked(0, false);
	// Saving writes to the game's own domain, which is why the value is read back from "t".
	EXPECT_TRUE(boxes->save());
	EXPECT_FALSE(ConfMan.getBool("fast_mode", "t"));
	delete tab;

	// A box the target leaves to the application shows the application's value, as the game
	// reads it.
	ConfMan.removeKey("fast_mode", "t");
	ConfMan.setBool("fast_mode", false, Common::ConfigManager::kApplicationDomain);
	tab = _meta.buildEngineOptionsWidget(nullptr, "tab", "t");
	boxes = static_cast<GUI::ExtraGuiOptionsWidget *>(tab);
	boxes->load();
	EXPECT_FALSE(boxes->checked(0));
	delete tab;
	ConfMan.removeKey("fast_mode", Common::ConfigManager::kApplicationDomain);
}

TEST_F(MetaEngineDefaults, AchievementsFromTheTargetsExtra) {
	static const AchievementsGameEntry table[] = {
	    {"monkey", 0, "steam-id"}, {"monkey", 1, "gog-id"}, {nullptr, -1, nullptr}};
	ConfMan.addGameDomain("t");
	ConfMan.set("gameid", "monkey", "t");
	EXPECT_EQ(_meta.initAchievements("t").platform, -1) << "an engine without a table";
	_meta.achievements = table;
	ConfMan.set("extra", "GOG Steam", "t");
	// The extra names both stores, and the GOG entry wins although the Steam row stands first in
	// the table.
	AchievementsGameInfo info = _meta.initAchievements("t");
	EXPECT_EQ(info.platform, 1);
	EXPECT_EQ(info.appId, "gog-id");
	ConfMan.set("extra", "CD", "t");
	EXPECT_EQ(_meta.initAchievements("t").platform, -1);
	EXPECT_EQ(_meta.initAchievements("t").appId, "");
}

TEST(EscapeQuotedString, QuotesAndBackslashes) {
	// The quote and the backslash each get a backslash in front: the five characters `a"b\c`
	// become seven.
	EXPECT_EQ(escapeQuotedString("a\"b\\c"), "a\\\"b\\\\c");
	EXPECT_EQ(escapeQuotedString(nullptr), "");
}

} // namespace
