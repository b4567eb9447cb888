// The options of a running game: its tabs by the engine's features, and the engine's check
// boxes with their groups, their defaults and what OK writes.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "engines/engine.h"
#include "engines/test_meta_engine.h"
#include "gui/config-dialog.h"
#include "gui/options_widget.h"
#include "gui/widget.h"
#include "gui/widgets/tab.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const char *const kTarget = "game";

class FeatureEngine : public Engine {
public:
	FeatureEngine(OSystem *syst, std::set<int> features) : Engine(syst), _features(std::move(features)) {}
	Common::Error run() override { return Common::kNoError; }
	bool hasFeature(EngineFeature f) const override { return _features.count((int)f) != 0; }

private:
	std::set<int> _features;
};

struct ConfigRig {
	TestSupport::GuiRig rig;
	// The engine keeps a pointer to meta, so meta is declared before it and outlives it.
	EngineTest::Meta meta;
	std::unique_ptr<FeatureEngine> engine;

	ConfigRig(std::set<int> features, ExtraGuiOptions options) {
		// The section is added before it is made the active one, and the engine is created when
		// both steps are done.
		ConfMan.addGameDomain(kTarget);
		ConfMan.setActiveDomain(kTarget);
		meta.options = std::move(options);
		engine.reset(new FeatureEngine(&rig.system(), std::move(features)));
		engine->setMetaEngine(&meta);
	}
	~ConfigRig() {
		// Undone in reverse: the engine goes while the system and meta it refers to still exist,
		// and the section stops being active before it is removed.
		engine.reset();
		ConfMan.setActiveDomain("");
		ConfMan.removeGameDomain(kTarget);
	}
};

std::vector<std::string> titles(GUI::TabWidget *tabs) {
	std::vector<std::string> out;
	for (int i = 0; i < tabs->getTabCount(); ++i)
		out.push_back(tabs->getTabTitle(i).encode().c_str());
	return out;
}

const int kSubtitles = Engine::kSupportsSubtitleOptions, kRuntime = Engine::kSupportsChangingOptionsDuringRuntime;

TEST(ConfigDialogTest, TheTabsFollowTheEnginesFeaturesAndOptions) {
	// After the label, the tooltip, the key and the default come the group the box belongs to and
	// the group it leads; 0 means none.
	const ExtraGuiOptions one = {{"Fast", "Runs fast", "fast_mode", false, 0, 0}};
	struct Case {
		const char *name;
		std::set<int> features;
		ExtraGuiOptions options;
		std::vector<std::string> tabs;
		bool subtitles;
	} cases[] = {
	    {"options while running", {kRuntime, kSubtitles}, one, {"Game", "Audio", "Keymaps"}, true},
	    {"no options to show", {kRuntime}, {}, {"Audio", "Keymaps"}, false},
	    {"options only at the launcher", {kSubtitles}, one, {"Audio", "Keymaps"}, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ConfigRig r(c.features, c.options);
		GUI::ConfigDialog dialog;
		// The Game tab needs both the runtime feature and at least one option: the second case
		// lacks the option, the third the feature. The subtitle controls depend on their own
		// feature alone.
		EXPECT_EQ(titles(dialog._tabWidget), c.tabs);
		EXPECT_EQ(dialog._tabWidget->getActiveTab(), 0);
		EXPECT_EQ(dialog.engineOptions() != nullptr, c.tabs[0] == "Game");
		EXPECT_NE(dialog._musicVolumeSlider, nullptr);
		EXPECT_EQ(dialog._subToggleDesc != nullptr, c.subtitles);
	}
}

TEST(ConfigDialogTest, GroupsDisableAtLoadAndOkWritesEveryOptionToTheGame) {
	const ExtraGuiOptions options = {
	    {"Enhance", "", "enhance", true, 0, 1},     // leads group 1
	    {"Extra", "", "enhance_extra", true, 1, 0}, // in group 1, key missing
	    {"Plain", "", "plain_option", true, 0, 0},  // key missing
	    {"Off", "", "off_option", false, 0, 0},
	};
	ConfigRig r({kRuntime}, options);
	// Both stored values are the opposite of the option's default, so a box that ignored the
	// configuration would show the wrong state.
	ConfMan.setBool("enhance", false, kTarget);
	ConfMan.setBool("off_option", true, kTarget);
	GUI::ConfigDialog dialog;
	GUI::ExtraGuiOptionsWidget *boxes = dynamic_cast<GUI::ExtraGuiOptionsWidget *>(dialog.engineOptions());
	ASSERT_NE(boxes, nullptr);
	// Names count from 1 while indexes count from 0, so box 0 is customOption1Checkbox.
	EXPECT_STREQ(boxes->checkbox(0)->getName().c_str(), "ExtraGuiOptionsDialog.customOption1Checkbox");
	dialog.open();
	// The false leader has disabled its group before anything is drawn.
	EXPECT_FALSE(boxes->checked(0));
	// The key is missing, so the box shows its default, true, even while it is disabled.
	EXPECT_TRUE(boxes->checked(1));
	EXPECT_FALSE(boxes->checkbox(1)->isEnabled());
	EXPECT_TRUE(boxes->checkbox(2)->isEnabled());
	EXPECT_TRUE(boxes->checked(3));

	// A group command from something that is not one of the boxes changes nothing.
	boxes->handleCommand(nullptr, GUI::kGroupLeaderChangedCmd, 1);
	EXPECT_FALSE(boxes->checkbox(1)->isEnabled());
	boxes->setChecked(3, false);
	dialog.handleCommand(nullptr, GUI::kOKCmd, 0);

	// Box 1 was still checked when OK came, so the false comes from its being disabled.
	EXPECT_FALSE(ConfMan.getBool("enhance_extra", kTarget)) << "a disabled box saves false";
	ASSERT_TRUE(ConfMan.hasKey("plain_option", kTarget)) << "a missing key is written";
	EXPECT_TRUE(ConfMan.getBool("plain_option", kTarget));
	EXPECT_FALSE(ConfMan.getBool("off_option", kTarget));
	EXPECT_FALSE(ConfMan.getBool("enhance", kTarget));
}

TEST(ConfigDialogTest, TurningALeaderOnEnablesItsGroup) {
	const ExtraGuiOptions options = {{"Enhance", "", "enhance", false, 0, 2},
	                                 {"Extra", "", "enhance_extra", false, 2, 0},
	                                 {"Other group", "", "other", false, 3, 0}};
	ConfigRig r({kRuntime}, options);
	GUI::ConfigDialog dialog;
	GUI::ExtraGuiOptionsWidget *boxes = static_cast<GUI::ExtraGuiOptionsWidget *>(dialog.engineOptions());
	dialog.open();
	// Box 1 is in group 2, whose leader is off. Box 2 is in group 3, which no box leads, so
	// nothing disables it.
	EXPECT_FALSE(boxes->checkbox(1)->isEnabled());
	EXPECT_TRUE(boxes->checkbox(2)->isEnabled());
	// The leader goes first: box 1 has to be enabled when OK comes, or it would be saved as false.
	boxes->setChecked(0, true);
	boxes->setChecked(1, true);
	EXPECT_TRUE(boxes->checkbox(1)->isEnabled());
	dialog.handleCommand(nullptr, GUI::kOKCmd, 0);
	EXPECT_TRUE(ConfMan.getBool("enhance_extra", kTarget));
}

// The running game's options read the run's own values too (transient and session): OK leaves
// them out of the game's section until the user changes them.
TEST(ConfigDialogTest, ValuesGivenForThisRunAreNotStoredInTheGamesSection) {
	struct Case {
		const char *domain;
		bool moved;
	} cases[] = {{Common::ConfigManager::kSessionDomain, false},
	             {Common::ConfigManager::kTransientDomain, false},
	             {Common::ConfigManager::kSessionDomain, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.domain) + (c.moved ? " moved" : ""));
		ConfigRig r({kRuntime}, {});
		ConfMan.set("music_volume", "50", c.domain);
		{
			GUI::ConfigDialog dialog;
			dialog.open();
			EXPECT_EQ(dialog._musicVolumeSlider->getValue(), 50);
			if (c.moved)
				dialog._musicVolumeSlider->setValue(60);
			dialog.handleCommand(nullptr, GUI::kOKCmd, 0);
		}
		const Common::ConfigManager::Domain *game = ConfMan.getDomain(kTarget);
		EXPECT_EQ(game->contains("music_volume") ? game->getVal("music_volume").c_str() : std::string("<none>"),
		          c.moved ? "60" : "<none>");
		// In the moved case the plain lookup has to give 60 as well, although the session had set
		// 50 for this run.
		EXPECT_EQ(ConfMan.getInt("music_volume"), c.moved ? 60 : 50);
		// The rig removes just the game's section, so the key is taken out of the run's own
		// section here, before the next case.
		ConfMan.removeKey("music_volume", c.domain);
	}
}

} // namespace
