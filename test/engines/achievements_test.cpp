// The achievements manager over the packs of test/fixtures/engines/achievements (made by
// zip, see regen.sh there) and a save folder in memory.
#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "common/formats/ini-file.h"
#include "common/memstream.h"
#include "engines/achievements.h"
#include "support/fixture_bytes.h"
#include "support/memory_savefile_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class AchievementSystem : public TestSupport::PosixFsSystem {
public:
	AchievementSystem() {
		// saves and _savefileManager are one object under two types; the first only gives tests
		// access to the calls of the memory version.
		saves = new TestSupport::MemorySaveFileManager();
		_savefileManager = saves;
	}
	// Notices are collected, not shown, so a test can count them and compare their text.
	void displayMessageOnOSD(const Common::U32String &msg) override { osd.push_back(msg.encode().c_str()); }
	// Takes ownership of m. The old manager goes with the files stored in it, so call this before
	// putting files in place.
	void useSaves(TestSupport::MemorySaveFileManager *m) {
		delete _savefileManager;
		saves = m;
		_savefileManager = m;
	}
	TestSupport::MemorySaveFileManager *saves; // owned by the system
	std::vector<std::string> osd;
};

class Achievements : public testing::Test {
protected:
	void SetUp() override {
		// Both managers are singletons that outlive a test. Without this a test would start with
		// the settings and the active target of the one before.
		Common::ConfigManager::destroy();
		Common::AchievementsManager::destroy();
		usePack("good");
	}
	void TearDown() override {
		// TearDown() runs before the members are destroyed, so both managers go while g_system
		// still points at a living system.
		Common::AchievementsManager::destroy();
		Common::ConfigManager::destroy();
	}
	void usePack(const char *pack) {
		// Choose the pack before setActiveDomain(), which is when the definitions must be found.
		ConfMan.set("extrapath", TestSupport::fixturePath(std::string("engines/achievements/") + pack).c_str());
	}
	// Platform 1 gives state files named "galaxy-<id>.dat"; NamesFollowThePlatform has the other
	// prefixes.
	static AchievementsGameInfo info(int platform, const char *id) {
		AchievementsGameInfo i;
		i.platform = platform;
		i.appId = id;
		return i;
	}
	// The state file as the save folder holds it, read back.
	Common::INIFile state(const char *name) {
		Common::INIFile ini;
		Common::InSaveFile *in = system.saves->openForLoading(name);
		EXPECT_NE(in, nullptr) << name;
		// EXPECT_NE does not leave the function, so null is checked again and gives an empty INI
		// file. The stream belongs to the caller.
		if (in) {
			ini.loadFromStream(*in);
			delete in;
		}
		return ini;
	}
	std::vector<std::string> sectionsOf(const Common::INIFile &ini) {
		std::vector<std::string> out;
		for (const Common::INIFile::Section &s : ini.getSections())
			out.push_back(s.name.c_str());
		return out;
	}

	AchievementSystem system;
	// Makes the test's system the global one for as long as the fixture lives. It must be declared
	// after system: members are destroyed in reverse order, so the old pointer is back before
	// system goes.
	struct Scope {
		explicit Scope(OSystem *s) : previous(g_system) { g_system = s; }
		~Scope() { g_system = previous; }
		OSystem *previous;
	} scope{&system};
};

TEST_F(Achievements, DefinitionsCountsAndTexts) {
	ASSERT_TRUE(AchMan.setActiveDomain(info(1, "42")));
	EXPECT_EQ(AchMan.getAchievementCount(), 3u) << "items stop at the first gap";
	const Common::AchievementDescription *d0 = AchMan.getAchievementDescription(0);
	ASSERT_NE(d0, nullptr);
	EXPECT_EQ(d0->title, "Winner") << "the en texts, not the de ones";
	EXPECT_EQ(d0->comment, "Finish the game");
	EXPECT_FALSE(d0->hidden);
	EXPECT_FALSE(AchMan.getAchievementDescription(1)->hidden) << "\"false\" is read as a boolean";
	EXPECT_TRUE(AchMan.getAchievementDescription(2)->hidden);
	EXPECT_EQ(AchMan.getAchievementDescription(3), nullptr);
	ASSERT_EQ(AchMan.getStatCount(), 2u);
	// Start values are kept as text, so "1.5" comes back letter for letter.
	EXPECT_EQ(AchMan.getStatDescription(1)->start, "1.5");
	EXPECT_EQ(AchMan.getStatDescription(2), nullptr);
	EXPECT_EQ(AchMan.getStatRaw("SPEED"), "1.5") << "started from the definition";

	// Activating a target has already written its state file. There is no achievements section
	// yet, as nothing is unlocked.
	Common::INIFile ini = state("galaxy-42.dat");
	EXPECT_THAT(sectionsOf(ini), ElementsAre("statistics", "special"));
	Common::String value;
	EXPECT_TRUE(ini.getKey("platform", "special", value));
	EXPECT_EQ(value, "galaxy");
	EXPECT_TRUE(ini.getKey("gameId", "special", value));
	EXPECT_EQ(value, "42");
}

TEST_F(Achievements, UnlockingShowsTheNoticeOnceAndRoundTrips) {
	ASSERT_TRUE(AchMan.setActiveDomain(info(1, "42")));
	EXPECT_TRUE(AchMan.setAchievement("WIN"));
	system.saves->put("galaxy-42.dat", "untouched"); // a second unlock must not write
	EXPECT_TRUE(AchMan.setAchievement("WIN"));
	EXPECT_EQ(system.saves->get("galaxy-42.dat"), "untouched");
	EXPECT_THAT(system.osd, ElementsAre("Achievement unlocked!\nWinner"));

	ConfMan.setBool("disable_achievement_unlocked_osd", true);
	// An id without a definition is still unlocked and stored. The count stays at 1 because the
	// notice is switched off.
	EXPECT_TRUE(AchMan.setAchievement("NOT_DEFINED"));
	EXPECT_EQ(system.osd.size(), 1u);
	ConfMan.setBool("disable_achievement_unlocked_osd", false);

	AchMan.setIntStat("STEPS", 12);
	AchMan.addToRateStat("PACE", 3, 2);
	AchMan.addToRateStat("PACE", 1, 2);
	// Values of 3 + 1 = 4 over times of 2 + 2 = 4 give 1.0. A rate that was never fed gives 0.
	EXPECT_FLOAT_EQ(AchMan.getRateStatAverage("PACE"), 1.0f);
	EXPECT_EQ(AchMan.getRateStatAverage("NONE"), 0.0f);

	// A fresh manager reads it all back; a changed start value does not reset a statistic.
	Common::AchievementsManager::destroy();
	ASSERT_TRUE(AchMan.setActiveDomain(info(1, "42")));
	EXPECT_TRUE(AchMan.isAchieved("WIN"));
	EXPECT_TRUE(AchMan.isAchieved("NOT_DEFINED"));
	EXPECT_EQ(AchMan.getIntStat("STEPS"), 12);
	// New sections go to the end: the unlock added "achievements", and the rate calls added
	// "rates" after it.
	EXPECT_THAT(sectionsOf(state("galaxy-42.dat")), ElementsAre("statistics", "special", "achievements", "rates"));
	EXPECT_TRUE(AchMan.resetAchievement("WIN"));
	EXPECT_FALSE(AchMan.isAchieved("WIN"));
	AchMan.resetAllStatistics();
	// A reset leaves no stored value at all for STEPS, not a zero.
	EXPECT_EQ(AchMan.getStatRaw("STEPS"), "");
}

TEST_F(Achievements, NamesFollowThePlatform) {
	struct Row {
		int platform;
		const char *file;
	} rows[] = {{0, "steam-7.dat"}, {1, "galaxy-7.dat"}, {7, "achman-7.dat"}};
	// The same manager moves from target to target; each switch must create the file of the new
	// one.
	for (const Row &r : rows) {
		ASSERT_TRUE(AchMan.setActiveDomain(info(r.platform, "7")));
		EXPECT_TRUE(system.saves->has(r.file)) << r.file;
	}
	// An empty id is refused and also drops the target active until then, so the calls below fail
	// although "7" was set just before.
	EXPECT_FALSE(AchMan.setActiveDomain(info(1, "")));
	EXPECT_FALSE(AchMan.setAchievement("X")) << "no target is active";
	EXPECT_FALSE(AchMan.setIntStat("X", 1));
}

// Missing or damaged definitions cost only the texts. setActiveDomain() still succeeds, so
// achievements can be unlocked and stored without them.
TEST_F(Achievements, DamagedDefinitionsWarnAndLeaveNone) {
	struct Row {
		const char *pack;
		const char *id;
		const char *warning;
		uint16 count;
	} rows[] = {
	    {"v2", "42", "Incompatible VERSION file in achievements.dat. Achievements messages are unavailable", 0},
	    {"good", "43", "galaxy-43.ini is corrupted in achievements.dat. Achievements messages are unavailable", 0},
	    {"good", "99", "galaxy-99.ini is not found in achievements.dat. Achievements messages are unavailable", 0},
	    {"good", "44", nullptr, 256},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.id);
		// A fresh manager for each row, so that definitions loaded for one row cannot hide a
		// failure in the next.
		Common::AchievementsManager::destroy();
		usePack(r.pack);
		system.clearLog();
		ASSERT_TRUE(AchMan.setActiveDomain(info(1, r.id)));
		EXPECT_EQ(AchMan.getAchievementCount(), r.count);
		const std::vector<std::string> warnings = TestSupport::warningTexts(system);
		if (r.warning)
			EXPECT_THAT(warnings, testing::Contains(r.warning));
		else
			EXPECT_THAT(warnings, IsEmpty());
	}
	// This and the unlock below use the manager left by the last row, id 44, so that row must stay
	// last.
	EXPECT_EQ(AchMan.getAchievementDescription(0)->title.size(), 4096u) << "texts are capped";
	// Without definitions the notice shows the id.
	EXPECT_TRUE(AchMan.setAchievement("A300"));
	EXPECT_THAT(system.osd, ElementsAre("Achievement unlocked!\nA300"));
}

TEST_F(Achievements, ADamagedStateFileIsBackedUpAndFailedSavesWarn) {
	// The section header without its closing bracket makes the file damaged. WIN stands before it
	// and can still be read.
	system.saves->put("galaxy-42.dat", "[achievements]\nWIN=true\n[broken\n");
	system.clearLog();
	ASSERT_TRUE(AchMan.setActiveDomain(info(1, "42")));
	// The copy holds the old bytes exactly, the broken line included.
	EXPECT_EQ(system.saves->get("galaxy-42.dat.bak"), "[achievements]\nWIN=true\n[broken\n");
	EXPECT_TRUE(AchMan.isAchieved("WIN")) << "what could be read is kept";

	system.saves->refuseSaving = true;
	system.clearLog();
	// The setter tries to save at once, and the refused save gives one warning that names the
	// file.
	AchMan.setIntStat("STEPS", 3);
	EXPECT_THAT(TestSupport::warningTexts(system), ElementsAre("AchievementsManager: cannot save 'galaxy-42.dat'"));
}

// Loading works, but the stored bytes themselves cannot be had for a copy.
class NoRawSaves : public TestSupport::MemorySaveFileManager {
public:
	Common::InSaveFile *openForLoading(const Common::String &name) override {
		// The base class is named explicitly: a plain openRawFile() call would reach the override
		// below and get null.
		return MemorySaveFileManager::openRawFile(name);
	}
	Common::InSaveFile *openRawFile(const Common::String &) override { return nullptr; }
};

TEST_F(Achievements, ADamagedStateFileWithoutACopyIsNeverOverwritten) {
	system.useSaves(new NoRawSaves());
	const std::string damaged = "[achievements]\nWIN=true\n[broken\n";
	// Put in place only after useSaves(), as the files of the manager before it are gone.
	system.saves->put("galaxy-42.dat", damaged);
	system.clearLog();
	ASSERT_TRUE(AchMan.setActiveDomain(info(1, "42")));
	// This would normally write the file. As no copy could be made, the damaged bytes must still
	// be there afterwards.
	AchMan.setIntStat("STEPS", 3);
	EXPECT_EQ(system.saves->get("galaxy-42.dat"), damaged);
	EXPECT_FALSE(system.saves->has("galaxy-42.dat.bak"));
	EXPECT_THAT(TestSupport::warningTexts(system),
	            testing::Contains("AchievementsManager: cannot keep a copy of 'galaxy-42.dat'; it is left as it is"));
}

} // namespace
