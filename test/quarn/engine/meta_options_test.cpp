// The adventure engine's keymaps, extra options with their defaults, and options tabs.
#include "backends/keymapper/action.h"
#include "backends/keymapper/keymap.h"
#include "common/config-manager.h"
#include "common/gui_options.h"
#include "engines/quarn/dialogs/options_widgets.h"
#include "engines/quarn/metaengine.h"
#include "harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using QuarnTest::Harness;
using testing::ElementsAre;

// Owns the keymaps that initKeymaps returns: the array holds plain pointers, so the destructor
// deletes each one, also when a failed ASSERT leaves the test early. A copy of this struct would
// delete the same maps twice, which is why the tests hand out k.maps and never the struct itself.
struct Keymaps {
	explicit Keymaps(const Common::KeymapArray &k) : maps(k) {}
	~Keymaps() {
		for (Common::Keymap *k : maps)
			delete k;
	}
	Common::KeymapArray maps;
};

// The ids keep the array's order, so a test that matches them with ElementsAre has also proved
// which map sits at maps[0] and maps[1].
std::vector<std::string> ids(const Common::KeymapArray &maps) {
	std::vector<std::string> out;
	for (const Common::Keymap *k : maps)
		out.push_back(k->getId().c_str());
	return out;
}

std::vector<std::string> inputs(const Common::Action *a) {
	std::vector<std::string> out;
	for (const Common::String &s : a->defaultInputs)
		out.push_back(s.c_str());
	return out;
}

class QuarnMetaOptions : public testing::Test {
protected:
	// Writes straight into the configuration of the harness's target, which the meta engine is
	// then asked about by name. A null platform or guioptions leaves the earlier value in place
	// instead of clearing it, so a test with several cases must remove such keys itself. The
	// guioptions flags are stored as their description text.
	void target(const char *gameid, const char *platform = nullptr, const char *guioptions = nullptr) {
		ConfMan.set("gameid", gameid, Harness::kTarget);
		if (platform)
			ConfMan.set("platform", platform, Harness::kTarget);
		if (guioptions)
			ConfMan.set("guioptions", Common::getGameGUIOptionsDescription(guioptions), Harness::kTarget);
	}
	// Asks the engine anew on every call, so the result follows whatever the configuration holds
	// at that moment, in the order the engine lists the options.
	std::vector<std::string> options() {
		std::vector<std::string> out;
		for (const ExtraGuiOption &o : _meta.getExtraGuiOptions(Harness::kTarget))
			out.push_back(o.configKey);
		return out;
	}

	// Declared before _meta, so it is constructed first and destroyed last.
	Harness _h;
	QuarnMetaEngine _meta;
};

TEST_F(QuarnMetaOptions, DefaultKeymap) {
	target("monkey2");
	Keymaps k(_meta.initKeymaps(Harness::kTarget));
	// An ASSERT rather than an EXPECT, because the next line indexes the array.
	ASSERT_THAT(ids(k.maps), ElementsAre("engine-default"));
	const Common::Keymap &map = *k.maps[0];
	EXPECT_EQ(map.getType(), Common::Keymap::kKeymapTypeGame);
	std::vector<std::string> actions;
	for (const Common::Action *a : map.getActions())
		actions.push_back(a->id);
	EXPECT_THAT(actions, ElementsAre("LCLK", "MCLK", "RCLK", "PAUSE", "MENU", "SKIP", "SKLI", "PIND", "RETURN", "UP",
	                                 "DOWN", "LEFT", "RIGHT"));
	const Common::Action *menu = map.actionById("MENU");
	EXPECT_EQ(menu->event.type, Common::EVENT_KEYDOWN);
	EXPECT_EQ(menu->event.kbd.keycode, Common::KEYCODE_F5);
	EXPECT_EQ(menu->event.kbd.ascii, 319);
	EXPECT_THAT(inputs(menu), ElementsAre("F5", "JOY_LEFT_SHOULDER"));
	EXPECT_TRUE(menu->triggerOnKeyRepeat);
	EXPECT_EQ(map.actionById("LCLK")->event.type, Common::EVENT_LBUTTONDOWN);
	EXPECT_FALSE(map.actionById("LCLK")->triggerOnKeyRepeat);
	EXPECT_EQ(map.actionById("UP")->event.kbd.ascii, 264);
	EXPECT_EQ(map.actionById("PIND")->event.type, Common::EVENT_PREDICTIVE_DIALOG);
}

TEST_F(QuarnMetaOptions, GameKeymaps) {
	target("ft");
	Keymaps ft(_meta.initKeymaps(Harness::kTarget));
	ASSERT_THAT(ids(ft.maps), ElementsAre("engine-default", "quarn-insane"));
	const Common::Action *skip = ft.maps[1]->actionById("SKIP");
	EXPECT_EQ(skip->event.type, Common::EVENT_KEYDOWN);
	EXPECT_EQ(skip->event.kbd.keycode, Common::KEYCODE_ESCAPE);
	EXPECT_EQ(ft.maps[1]->actionById("CHEAT")->event.customType, 11u);
	EXPECT_EQ(ft.maps[1]->getDescription(), Common::U32String("QUARN - Bike Fights"));

	target("rebel1");
	Keymaps r1(_meta.initKeymaps(Harness::kTarget));
	// The default map is still returned for this game, only empty, so the game's own map stays at
	// index 1.
	ASSERT_THAT(ids(r1.maps), ElementsAre("engine-default", "quarn-rebel1"));
	EXPECT_TRUE(r1.maps[0]->getActions().empty()) << "the shooting games have no default actions";
	const Common::Action *stick = r1.maps[1]->actionById("RA1STICKUP");
	EXPECT_EQ(stick->event.type, Common::EVENT_CUSTOM_BACKEND_ACTION_AXIS);
	EXPECT_EQ(stick->event.customType, 11000u);

	target("rebel2");
	Keymaps r2(_meta.initKeymaps(Harness::kTarget));
	const Common::Action *cover = r2.maps[1]->actionById("RA2COVER");
	EXPECT_EQ(cover->description, Common::U32String("Cover"));
	EXPECT_THAT(inputs(cover), ElementsAre("JOY_X", "JOY_Y"));
	// The game id stays the same and only the platform is new, which changes both the description
	// and the inputs of the same action. The result gets its own Keymaps, and cover is pointed
	// into it.
	target("rebel2", "psx");
	Keymaps psx(_meta.initKeymaps(Harness::kTarget));
	cover = psx.maps[1]->actionById("RA2COVER");
	EXPECT_EQ(cover->description, Common::U32String("Change view"));
	EXPECT_THAT(inputs(cover), ElementsAre("TAB", "JOY_Y", "JOY_BACK"));
}

// The cases share one target and run in order, so each starts from the configuration the one
// before it left behind.
TEST_F(QuarnMetaOptions, OptionsOfATarget) {
	target("indy3", "macintosh", GUIO_GAMEOPTIONS4 GUIO_GAMEOPTIONS2);
	EXPECT_THAT(options(), ElementsAre("original_gui", "gamma_correction", "enhancements", "mac_v3_low_quality_music"));

	// The next target call passes neither value, so without these removals the Macintosh platform
	// and the two flags would still apply to comi.
	ConfMan.removeKey("platform", Harness::kTarget);
	ConfMan.removeKey("guioptions", Harness::kTarget);
	target("comi");
	ConfMan.set("language", "de", Harness::kTarget);
	EXPECT_THAT(options(), ElementsAre("object_labels", "enable_song"));
	ConfMan.set("language", "en", Harness::kTarget);
	EXPECT_THAT(options(), ElementsAre("object_labels"));

	target("maniac", "pc");
	EXPECT_THAT(options(), ElementsAre("enable_demo_mode"));
	// Set directly, since the value is already in text form and target would convert it from
	// flags. Its presence alone takes enable_demo_mode off the list.
	ConfMan.set("guioptions", "lang_Italian", Harness::kTarget);
	EXPECT_THAT(options(), ElementsAre());

	// The Italian entry would otherwise carry over to loom. The platform needs no removal because
	// target overwrites it.
	ConfMan.removeKey("guioptions", Harness::kTarget);
	target("loom", "fmtowns");
	ConfMan.set("language", "jp", Harness::kTarget);
	EXPECT_THAT(options(), ElementsAre("smooth_scroll", "semi_smooth_scroll"));
	ConfMan.set("language", "en", Harness::kTarget);
	EXPECT_THAT(options(), ElementsAre("smooth_scroll", "semi_smooth_scroll", "force_fmtowns_hires_mode"));

	target("monkey2", "pc");
	ConfMan.set("extra", "Demo", Harness::kTarget);
	ConfMan.set("language", "en", Harness::kTarget);
	EXPECT_THAT(options(), ElementsAre("disable_mi2_ni_demo"));
}

TEST_F(QuarnMetaOptions, DefaultsOfEveryOption) {
	// All but gamma correction, trimming, the high-resolution mode and the demo switch, which
	// need a platform or a game option.
	EXPECT_EQ(_meta.getExtraGuiOptions("").size(), 21u);
	_meta.registerDefaultSettings(Harness::kTarget);
	// The reads below name no target, and this test sets none of their keys itself.
	ConfMan.removeKey("gameid", Harness::kTarget);
	EXPECT_EQ(ConfMan.get("c64_sid_type"), "ntsc");
	EXPECT_EQ(ConfMan.getInt("enhancements"), 7);
	EXPECT_TRUE(ConfMan.getBool("gamma_correction"));
	EXPECT_TRUE(ConfMan.getBool("rebel2_hires"));
	EXPECT_FALSE(ConfMan.getBool("rebel2_yoda_mode"));
}

TEST_F(QuarnMetaOptions, OptionsTabs) {
	struct Row {
		const char *gameid, *platform, *extra;
		const char *tab; // the class the tab is, or null for none
	} rows[] = {
	    {"loom", "pc", "VGA", "LoomVga"},    {"loom", "pc", "EGA", "LoomEga"}, {"loom", "macintosh", "", "Mac"},
	    {"loom", "pc", "Steam", nullptr}, // the default tab, empty without options
	    {"monkey", "macintosh", "", "Mac"},  {"monkey", "pc", "CD", "MI1Cd"},  {"monkey", "segacd", "", "MI1Cd"},
	    {"monkey2", "macintosh", "", "Mac"}, {"samnmax", "pc", "", nullptr},
	};
	// Every row rewrites the game id, platform and extra, the last even when it is empty, so
	// nothing leaks from row to row. No row sets guioptions.
	for (const Row &r : rows) {
		SCOPED_TRACE(std::string(r.gameid) + " " + r.platform + " " + r.extra);
		target(r.gameid, r.platform);
		ConfMan.set("extra", r.extra, Harness::kTarget);
		// The widget is built without a parent, so the unique_ptr is what deletes it at the end of
		// each pass.
		std::unique_ptr<GUI::OptionsContainerWidget> tab(
		    _meta.buildEngineOptionsWidget(nullptr, "tab", Harness::kTarget));
		// Stays empty in two cases: there is no tab, as a dynamic_cast of null gives null, or the
		// tab is of a class not tried here. The samnmax row expects an empty kind, and the null
		// check further down tells the two apart.
		std::string kind;
		if (dynamic_cast<Quarn::LoomVgaGameOptionsWidget *>(tab.get()))
			kind = "LoomVga";
		else if (dynamic_cast<Quarn::LoomEgaGameOptionsWidget *>(tab.get()))
			kind = "LoomEga";
		else if (dynamic_cast<Quarn::MacGameOptionsWidget *>(tab.get()))
			kind = "Mac";
		else if (dynamic_cast<Quarn::MI1CdGameOptionsWidget *>(tab.get()))
			kind = "MI1Cd";
		// A null tab becomes an empty string first, because a std::string must not be compared
		// with a null char pointer.
		EXPECT_EQ(kind, r.tab ? r.tab : "");
		if (!r.tab)
			EXPECT_EQ(tab, nullptr);
	}
	// The same game and platform as the last row, which gave no tab. Only the flag is new, and
	// with it the default tab appears.
	target("samnmax", "pc", GUIO_GAMEOPTIONS2);
	std::unique_ptr<GUI::OptionsContainerWidget> tab(_meta.buildEngineOptionsWidget(nullptr, "tab", Harness::kTarget));
	// Stops the test on a null or different tab, which makes the static_cast on the next line
	// valid.
	ASSERT_NE(dynamic_cast<Quarn::QuarnGameOptionsWidget *>(tab.get()), nullptr);
	EXPECT_STREQ(static_cast<Quarn::QuarnGameOptionsWidget *>(tab.get())->options()[0].configKey, "enhancements");
}

} // namespace
