// The add-on scan over a game folder the tests make: new, existing and stale add-on targets,
// the chooser, unknown and unsupported add-ons, and folders that cannot be trusted.
#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "engines/advancedDetector.h"
#include "engines/engine.h"
#include "gui/message.h"
#include "support/ad_test_engine.h"
#include "support/fs_test_helpers.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using TestSupport::TempTree;

// The dialog and the chooser take plain functions, so what was shown and what to answer live in
// globals, which SetUp() resets. Button 0 lets the scan go on; button 1 refuses.
std::vector<std::string> g_shown;
int g_button = 0;
int respond(const GUI::MessageDialog &d) {
	g_shown.push_back(d.message().encode().c_str());
	return g_button;
}

std::vector<std::string> g_chooserItems;
int g_choice = -1;
int choose(const Common::U32String &title, const Common::U32StringArray &items) {
	// The title goes in first, so a chooser with two add-ons leaves three strings and the items
	// start at index 1.
	g_chooserItems.push_back(title.encode().c_str());
	for (const Common::U32String &i : items)
		g_chooserItems.push_back(i.encode().c_str());
	return g_choice;
}

// Makes targets the way the engine manager does, for what the scan reads back.
class Registry : public Engine::AddOnTargetRegistry {
public:
	MetaEngineDetection *findDetection(const Common::String &engineId) override {
		// With present set to false the engine plugin seems not to be installed.
		return engineId == detection.getName() && present ? &detection : nullptr;
	}
	Common::String createTarget(const DetectedGame &game) override {
		// gameid and path are both needed, since a later scan leaves a target without either of
		// them alone. The parent is not set here: the tests expect the scan itself to add it.
		ConfMan.addGameDomain(game.suggestedTarget);
		ConfMan.set("gameid", game.gameId, game.suggestedTarget);
		ConfMan.setPath("path", game.path, game.suggestedTarget);
		return game.suggestedTarget;
	}
	TestSupport::AddOnDetection detection;
	bool present = true;
};

// Sets up a temporary tree with one base game, its target "base" and a config file. Each test adds
// folders below base, calls scan() and looks at the targets, the messages and the file on disk.
class AddOnScan : public testing::Test {
protected:
	void SetUp() override {
		Common::ConfigManager::destroy();
		tree.dir("base");
		tree.file("base/base.dat", "base game");
		// The config file lies inside the tree, so what the scan saves can be read back and the
		// user's own file is not touched.
		ConfMan.loadConfigFile(Common::Path(tree.path("vantrel.ini").c_str()), Common::Path());
		ConfMan.addGameDomain("base");
		ConfMan.set("path", tree.path("base").c_str(), "base");
		ConfMan.set("gameid", "adbase", "base");
		// The add-ons found are expected to name this active target as their parent.
		ConfMan.setActiveDomain("base");
		g_shown.clear();
		g_button = 0;
		g_chooserItems.clear();
		g_choice = -1;
		GUI::MessageDialog::setResponder(respond);
		Engine::setAddOnChooser(choose);
		// The script is shared by the whole process, so a flag set by one test must be cleared for
		// the next.
		TestSupport::addOnScript() = TestSupport::AddOnEngineScript();
	}
	void TearDown() override {
		GUI::MessageDialog::setResponder(nullptr);
		Engine::setAddOnChooser(nullptr);
		Common::ConfigManager::destroy();
	}
	// The contents decide the match: "addon one" is Episode One alone, while "addon two" fits two
	// add-ons and brings up the chooser.
	void addOn(const std::string &folder, const std::string &contents) {
		tree.dir("base/" + folder);
		tree.file("base/" + folder + "/addon.dat", contents);
	}
	Common::Error scan() {
		// A new engine for each scan, like starting the game again. What carries over is in the
		// config manager and the registry.
		TestSupport::AddOnEngine engine(&system);
		return engine.updateAddOnTargets(meta, registry);
	}
	std::string parentOf(const char *target) const {
		// The result is a std::string, so the text is copied before the temporary returned by
		// get() is gone.
		return ConfMan.hasGameDomain(target) ? ConfMan.get("parent", target).c_str() : "<none>";
	}

	TempTree tree;
	StartupTest::StartupSystem system;
	StartupTest::SystemScope scope{&system};
	TestSupport::AddOnMetaEngine meta;
	Registry registry;
};

TEST_F(AddOnScan, NewAddOnsGetTargetsWithTheirParentOnce) {
	addOn("ep1", "addon one");
	tree.dir("base/misc");
	tree.file("base/misc/loose.dat", "a base game's loose file");
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	EXPECT_EQ(parentOf("episodeone-addon"), "base");
	EXPECT_EQ(std::string(ConfMan.getPath("path", "episodeone-addon").toString().c_str()), tree.path("base/ep1"));
	EXPECT_THAT(tree.read("vantrel.ini"), HasSubstr("[episodeone-addon]"));
	EXPECT_THAT(g_shown, IsEmpty()) << "a folder without an add-on is passed over silently";

	ASSERT_EQ(scan().getCode(), Common::kNoError);
	// Two targets are the base game and the one add-on.
	EXPECT_EQ(ConfMan.getGameDomains().size(), 2u) << "found again";

	// Found again under another spelling of its folder (which must exist to stay known).
	tree.dir("base/EP1");
	// The target now points to EP1 while the add-on's files lie in ep1. The two must count as the
	// same folder, or a second target would appear.
	ConfMan.set("path", tree.path("base/EP1").c_str(), "episodeone-addon");
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	EXPECT_FALSE(ConfMan.hasGameDomain("episodeone-addon-1"));
	EXPECT_EQ(ConfMan.getGameDomains().size(), 2u);
}

TEST_F(AddOnScan, StaleAddOnsGoOthersStay) {
	// "gone" and "nowfile" have no folder any more and are removed. "other" has none either but
	// belongs to another base game, so it stays. "nogameid" also points to a missing folder, yet
	// an incomplete target is left alone with a warning.
	ConfMan.addGameDomain("gone");
	ConfMan.set("parent", "base", "gone");
	ConfMan.set("path", tree.path("base/gone").c_str(), "gone");
	tree.file("base/file");
	ConfMan.addGameDomain("nowfile");
	ConfMan.set("parent", "base", "nowfile");
	ConfMan.set("path", tree.path("base/file").c_str(), "nowfile");
	ConfMan.addGameDomain("other");
	ConfMan.set("parent", "otherbase", "other");
	ConfMan.set("path", tree.path("nothere").c_str(), "other");
	ConfMan.addGameDomain("nopath");
	ConfMan.set("parent", "base", "nopath");
	ConfMan.set("gameid", "adaddon", "nopath");
	ConfMan.addGameDomain("nogameid");
	ConfMan.set("parent", "base", "nogameid");
	ConfMan.set("path", tree.path("base/gone").c_str(), "nogameid");
	// "nopath" got its gameid above, and "nogameid" is left out here on purpose.
	for (const char *name : {"gone", "nowfile", "other"})
		ConfMan.set("gameid", "adaddon", name);

	system.clearLog();
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	EXPECT_FALSE(ConfMan.hasGameDomain("gone"));
	EXPECT_FALSE(ConfMan.hasGameDomain("nowfile")) << "a folder that became a file is stale";
	EXPECT_TRUE(ConfMan.hasGameDomain("other"));
	EXPECT_TRUE(ConfMan.hasGameDomain("nopath"));
	EXPECT_TRUE(ConfMan.hasGameDomain("nogameid"));
	EXPECT_THAT(TestSupport::warningTexts(system),
	            testing::IsSupersetOf({"Add-on target 'nopath' has no path; it is left alone",
	                                   "Add-on target 'nogameid' has no gameid; it is left alone"}));
	// The removal must reach the saved file too, not only the settings in memory.
	const std::string file = tree.read("vantrel.ini");
	EXPECT_THAT(file, Not(HasSubstr("[gone]")));
	EXPECT_THAT(file, HasSubstr("[other]"));
}

TEST_F(AddOnScan, TwoMatchesAskAndCancelStops) {
	addOn("a1", "addon two");
	g_choice = -1;
	// Cancelling the chooser ends the whole scan with an error code and adds nothing: the one
	// target left is the base game.
	EXPECT_EQ(scan().getCode(), Common::kUserCanceled);
	ASSERT_EQ(g_chooserItems.size(), 3u);
	EXPECT_EQ(g_chooserItems[0], "Directory '" + tree.path("base/a1") + "' matches several add-ons, please pick one.");
	EXPECT_THAT(std::vector<std::string>(g_chooserItems.begin() + 1, g_chooserItems.end()),
	            ElementsAre("Add-on Episodes (Episode Two)", "Add-on Extra (Bonus)"));
	EXPECT_EQ(ConfMan.getGameDomains().size(), 1u);

	addOn("a2", "addon one");
	g_chooserItems.clear();
	// Index 1 is the second item, "Add-on Extra (Bonus)". It brings up one message, and g_button
	// is still 0, so it is accepted.
	g_choice = 1;
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	EXPECT_EQ(g_shown.size(), 1u) << "the testing add-on is confirmed";
	EXPECT_EQ(parentOf("adextra-addon"), "base");
	EXPECT_EQ(parentOf("episodeone-addon"), "base");

	// The target is removed first, so the scan meets the folder as new and has to ask again.
	// Unlike -1, this choice does not stop the scan.
	g_choice = 7;
	ConfMan.removeGameDomain("adextra-addon");
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	EXPECT_FALSE(ConfMan.hasGameDomain("adextra-addon")) << "a choice past the list skips the folder";
}

TEST_F(AddOnScan, UnsupportedUnknownAndUnmatchedAddOns) {
	addOn("a1", "addon two");
	g_choice = 1;
	// Button 1 declines the unsupported add-on, which ends the scan just as cancelling the chooser
	// does.
	g_button = 1;
	EXPECT_EQ(scan().getCode(), Common::kUserCanceled);
	EXPECT_THAT(g_shown, ElementsAre(HasSubstr("contains the add-on \"Add-on Extra (Bonus)\" which is not yet")));
	// g_button is still 1, so a message shown now would cancel the scan again. That it succeeds
	// shows that nothing was asked.
	ConfMan.setBool("enable_unsupported_game_warning", false, Common::ConfigManager::kApplicationDomain);
	g_shown.clear();
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	EXPECT_THAT(g_shown, IsEmpty());
	EXPECT_TRUE(ConfMan.hasGameDomain("adextra-addon"));
}

TEST_F(AddOnScan, UnknownVariantIsReportedAndSkipped) {
	tree.dir("base/odd");
	tree.file("base/odd/solo.dat", "not solo"); // the right name, an unknown checksum
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	// The report's own dialog, which logs its text: no message box.
	EXPECT_THAT(g_shown, IsEmpty());
	std::vector<std::string> reports;
	for (const TestSupport::LogLine &l : system.logLines())
		if (l.text.find("seems to be an unknown game variant") != std::string::npos)
			reports.push_back(l.text);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_THAT(reports[0], HasSubstr("solo.dat"));
	EXPECT_EQ(ConfMan.getGameDomains().size(), 1u);
}

TEST_F(AddOnScan, UnmatchedCandidateWarnsWhenTheEngineAsks) {
	tree.dir("base/empty");
	tree.file("base/empty/readme.txt", "nothing");
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	EXPECT_THAT(g_shown, IsEmpty());
	// The folder is the same as in the silent scan above; only the engine's answer about unmatched
	// folders has changed.
	TestSupport::addOnScript().warnsOnUnmatched = true;
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	EXPECT_THAT(g_shown, ElementsAre("The directory '" + tree.path("base/empty") +
	                                 "' looks like an add-on for the game 'base', but Vantrel could not find any "
	                                 "matching add-on in it."));
}

TEST_F(AddOnScan, LinkedFoldersAndAMissingDetection) {
	tree.dir("real");
	tree.file("real/addon.dat", "addon one");
	// The first link leads to a folder with a valid add-on, so following it would add a target.
	// The second leads back to the base folder, and following it would never come to an end.
	tree.link(tree.path("real"), "base/linked");
	tree.link(tree.path("base"), "base/loop");
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	EXPECT_EQ(ConfMan.getGameDomains().size(), 1u) << "linked folders are not followed";

	// This add-on would get a target if the detection were there. Its absence is only a warning,
	// and the scan still reports success.
	addOn("ep1", "addon one");
	registry.present = false;
	system.clearLog();
	ASSERT_EQ(scan().getCode(), Common::kNoError);
	EXPECT_THAT(TestSupport::warningTexts(system),
	            testing::Contains("Engine plugin for addontest not present. Add-ons detection is disabled"));
	EXPECT_EQ(ConfMan.getGameDomains().size(), 1u);
}

TEST(AddOnTables, ExtraTextsOfTargetNamesHoldAWord) {
	// A target name made from an extra needs a letter or a digit in it.
	for (const ADGameEntry *g = TestSupport::kAddOnGames; g->gameId; ++g) {
		if (!(g->flags & kADEntryTargetFromExtra))
			continue;
		bool word = false;
		// The cast is needed because isalnum() is undefined for negative values, which a plain
		// char above 127 can have.
		for (const char *p = g->extra; *p; ++p)
			word = word || isalnum((unsigned char)*p);
		EXPECT_TRUE(word) << g->gameId << ": " << g->extra;
	}
}

TEST(EngineCDTracks, NoManagerNoTrack) {
	StartupTest::StartupSystem system;
	StartupTest::SystemScope scope(&system);
	// An ordinary track number and a negative one both answer false.
	EXPECT_FALSE(Engine::hasExtractedCDAudioTrack(1));
	EXPECT_FALSE(Engine::hasExtractedCDAudioTrack(-1));
}

} // namespace
