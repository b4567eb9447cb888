// The engine's option tabs: the Enhancements group's bits, the general tab's checkboxes, the
// value texts of the release tabs, the Macintosh quality migration, bad settings, and the
// layouts the tabs define for the theme.
#include "common/config-manager.h"
#include "engines/quarn/dialogs/options_widgets.h"
#include "engines/quarn/metaengine.h"
#include "gui/support/gui_test_kit.h"
#include "gui/theme-eval.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using QuarnTest::Harness;

// Every setting these tests write or read back sits in this one target's config domain, so a value
// left by an earlier step is still there for the next one.
const char *const kT = Harness::kTarget;

std::string text(const Common::U32String &s) {
	return s.encode().c_str();
}

// The states come in the order of the tab's checkboxes. The size is compared along with them, so a
// missing group fails the test just as a wrong state does.
std::vector<bool> groups(const Quarn::QuarnOptionsContainerWidget &tab) {
	std::vector<bool> out;
	for (GUI::CheckboxWidget *c : tab.enhancementChecks())
		out.push_back(c->getState());
	return out;
}

// The tests tell options apart by key and default alone, so label and tip are the same for all of
// them.
ExtraGuiOption option(const char *key, bool defaultState = false) {
	return ExtraGuiOption{"Label", "Tip", key, defaultState, 0, 0};
}

class QuarnOptionTabs : public testing::Test {
protected:
	Harness _h;
};

// The rows fix which bits a group owns. One bit is enough to check its box on load, and a checked
// box saves all its bits: 16 checks the second group, which saves 0x78, and bit 0 is stored
// whatever the boxes say, giving 0x79. Clearing every box therefore still leaves 1, and setting
// all four gives 0x1FF.
TEST_F(QuarnOptionTabs, EnhancementGroupsLoadAndSaveWholeGroups) {
	struct Case {
		const char *stored; // null: absent
		std::vector<bool> loaded;
		std::vector<bool> set; // empty: saved as loaded
		int saved;
	} cases[] = {
	    {nullptr, {true, false, false, false}, {}, 7},
	    {"7", {true, false, false, false}, {false, false, false, false}, 1},
	    {"256", {false, false, false, true}, {}, 0x101},
	    {"16", {false, true, false, false}, {}, 0x79},
	    {"0", {false, false, false, false}, {true, true, true, true}, 0x1FF},
	    {"abc", {true, false, false, false}, {}, 7}, // warned, the default
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stored ? c.stored : "absent");
		// The row before has saved a number under this key, so the absent case has to remove it
		// and not merely skip the set.
		if (c.stored)
			ConfMan.set("enhancements", c.stored, kT);
		else
			ConfMan.removeKey("enhancements", kT);
		Quarn::LoomEgaGameOptionsWidget tab(nullptr, "tab", kT);
		tab.load();
		EXPECT_EQ(groups(tab), c.loaded);
		for (size_t i = 0; i < c.set.size(); ++i)
			tab.enhancementChecks()[i]->setState(c.set[i]);
		EXPECT_TRUE(tab.save());
		EXPECT_EQ(ConfMan.getInt("enhancements", kT), c.saved);
	}
	// The warnings are gathered over all rows, and "abc" is the one value here that is not a
	// number. The search wants the key in quotes, so an unrelated warning does not pass.
	bool warned = false;
	for (const std::string &w : _h.warnings())
		warned |= w.find("\"enhancements\"") != std::string::npos;
	EXPECT_TRUE(warned);
}

TEST_F(QuarnOptionTabs, GeneralTabCheckboxes) {
	ExtraGuiOptions options;
	options.push_back(option("smooth_scroll", true));
	options.push_back(option("semi_smooth_scroll"));
	options.push_back(option("enhancements", true));
	options.push_back(option("c64_sid_type"));
	// A checkbox is numbered by its option's place in this list, counted from 1. The enhancements
	// entry keeps its place but gets no box, which leaves a null at index 2 and makes the next
	// name customOption4.
	Quarn::QuarnGameOptionsWidget tab(nullptr, "tab", kT, options);
	EXPECT_EQ(tab.optionCheck(0)->getName(), "QuarnGameOptionsDialog.customOption1Checkbox");
	EXPECT_EQ(tab.optionCheck(1)->getName(), "QuarnGameOptionsDialog.customOption2Checkbox");
	EXPECT_EQ(tab.optionCheck(2), nullptr) << "the group stands for enhancements";
	EXPECT_EQ(tab.optionCheck(3)->getName(), "QuarnGameOptionsDialog.customOption4Checkbox");
	ASSERT_EQ(tab.enhancementChecks().size(), 4u);
	EXPECT_EQ(tab.enhancementChecks()[0]->getName(), "QuarnGameOptionsDialog.enhancementGroup1");

	// Semi-smooth is stored as true while smooth scrolling is off, so the box must load checked
	// and disabled at once. The SID type is stored in capitals to show that loading ignores case
	// and saving writes lower case.
	ConfMan.setBool("smooth_scroll", false, kT);
	ConfMan.setBool("semi_smooth_scroll", true, kT);
	ConfMan.set("c64_sid_type", "PAL", kT);
	tab.load();
	EXPECT_FALSE(tab.optionCheck(1)->isEnabled()) << "semi-smooth needs smooth scrolling";
	EXPECT_TRUE(tab.optionCheck(1)->getState());
	EXPECT_TRUE(tab.optionCheck(3)->getState());
	tab.save();
	EXPECT_FALSE(ConfMan.getBool("semi_smooth_scroll", kT)) << "a disabled checkbox saves false";
	EXPECT_EQ(ConfMan.get("c64_sid_type", kT), "pal");

	tab.optionCheck(0)->setState(true); // sends 'SMSC' with the new state
	// Enabling the box brings back the check it kept while disabled. No load comes between, so the
	// true saved next comes from the widget and not from the config, which holds false by now.
	tab.handleCommand(nullptr, GUI::fourCC("SMSC"), 1);
	EXPECT_TRUE(tab.optionCheck(1)->isEnabled());
	tab.save();
	EXPECT_TRUE(ConfMan.getBool("semi_smooth_scroll", kT));

	ConfMan.set("c64_sid_type", "foo", kT);
	tab.load();
	EXPECT_FALSE(tab.optionCheck(3)->getState()) << "an unknown SID type loads NTSC";
	ConfMan.removeKey("smooth_scroll", kT);
	tab.load();
	EXPECT_TRUE(tab.optionCheck(0)->getState()) << "the option's default";
}

// A general tab whose game offers no enhancements saves its boxes and leaves the setting alone.
TEST_F(QuarnOptionTabs, ATabWithoutTheEnhancementsGroupStoresNoEnhancements) {
	ExtraGuiOptions options;
	options.push_back(option("original_gui", true));
	ConfMan.removeKey("enhancements", kT);
	Quarn::QuarnGameOptionsWidget tab(nullptr, "tab", kT, options);
	EXPECT_TRUE(tab.enhancementChecks().empty());
	tab.load();
	tab.optionCheck(0)->setState(false);
	EXPECT_TRUE(tab.save());
	EXPECT_FALSE(ConfMan.getBool("original_gui", kT));
	// The target's domain is asked directly whether it holds the key, so a default value from
	// elsewhere cannot pass for a stored one.
	EXPECT_FALSE(ConfMan.getDomain(kT)->contains("enhancements"));
}

TEST_F(QuarnOptionTabs, ValueTexts) {
	// The stored number is tenths of a second added to 1:56.0. So 540 adds 54 s to 116 s and shows
	// 170 s as 2:50.0. With 100000 the sum is 10116 s, shown as 168:36.0: the value is not clamped
	// and minutes do not turn into hours.
	struct Case {
		const char *stored;
		const char *shown;
	} overture[] = {{nullptr, "1:56.0"}, {"-160", "1:40.0"}, {"540", "2:50.0"}, {"100000", "168:36.0"}};
	for (const Case &c : overture) {
		// The null row removes nothing, so it has to stay first, before any row has stored the
		// key.
		if (c.stored)
			ConfMan.set("loom_overture_ticks", c.stored, kT);
		Quarn::LoomEgaGameOptionsWidget tab(nullptr, "tab", kT);
		tab.load();
		EXPECT_EQ(text(tab.valueText()->getLabel()), c.shown);
	}
	// Values are hundredths with an explicit sign, except for zero. The row for -5 matters because
	// its whole part is 0, and a sign taken from that part would be lost.
	const struct {
		int value;
		const char *shown;
	} adjustments[] = {{150, "+1.50"}, {-5, "-0.05"}, {-200, "-2.00"}, {0, "0.00"}, {200, "+2.00"}};
	for (const auto &a : adjustments)
		EXPECT_EQ(text(Quarn::showAdjustment(a.value)), a.shown);

	ConfMan.setInt("mi1_outlook_adjustment", -200, kT);
	Quarn::MI1CdGameOptionsWidget mi1(nullptr, "tab", kT);
	mi1.load();
	EXPECT_EQ(text(mi1.outlookText()->getLabel()), "-2.00");
	EXPECT_EQ(text(mi1.introText()->getLabel()), "0.00");
	// Slider and command both carry 35, so the text comes out right whichever of the two the
	// handler reads.
	mi1.outlookSlider()->setValue(35);
	mi1.handleCommand(nullptr, GUI::fourCC("OACH"), 35);
	EXPECT_EQ(text(mi1.outlookText()->getLabel()), "+0.35");
}

// The Loom rows fit nine steps, three qualities within each of three ratings: for 5, (5 - 1) / 3 =
// 1 gives Medium and (5 - 1) % 3 = 1 gives Better. Zero is automatic. The Monkey Island 2 slider
// runs from 6 to 9 with 6 as automatic, so -4 is raised to 6 there but to 0 for Loom.
TEST_F(QuarnOptionTabs, MacintoshMusicQuality) {
	struct Case {
		int gameId;
		const char *stored; // null: absent
		int slider;
		const char *shown;
	} cases[] = {
	    {Quarn::GID_LOOM, nullptr, 0, "Hardware Rating: auto   -   Quality Selection: auto"},
	    {Quarn::GID_LOOM, "5", 5, "Hardware Rating: Medium   -   Quality Selection: Better"},
	    {Quarn::GID_LOOM, "1", 1, "Hardware Rating: Low   -   Quality Selection: Good"},
	    {Quarn::GID_LOOM, "20", 9, "Hardware Rating: High   -   Quality Selection: Best"},
	    {Quarn::GID_LOOM, "-4", 0, "Hardware Rating: auto   -   Quality Selection: auto"},
	    {Quarn::GID_MONKEY2, "6", 6, "Quality Selection: auto"},
	    {Quarn::GID_MONKEY2, "9", 9, "Quality Selection: Best"},
	    {Quarn::GID_MONKEY2, "-4", 6, "Quality Selection: auto"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.gameId) + " " + (c.stored ? c.stored : "absent"));
		if (c.stored)
			ConfMan.set("mac_snd_quality", c.stored, kT);
		else
			ConfMan.removeKey("mac_snd_quality", kT);
		Quarn::MacGameOptionsWidget tab(nullptr, "tab", kT, c.gameId, "");
		tab.load();
		EXPECT_EQ(tab.slider()->getValue(), c.slider);
		EXPECT_EQ(text(tab.valueText()->getLabel()), c.shown);
		tab.save();
		// Saving writes the slider's value, so an out-of-range setting is replaced by the clamped
		// one: 20 comes back as 9.
		EXPECT_EQ(ConfMan.getInt("mac_snd_quality", kT), c.slider);
	}
	// A Monkey Island 2 tab saved without a load keeps automatic.
	ConfMan.removeKey("mac_snd_quality", kT);
	Quarn::MacGameOptionsWidget unloaded(nullptr, "tab", kT, Quarn::GID_MONKEY2, "");
	unloaded.save();
	EXPECT_EQ(ConfMan.getInt("mac_snd_quality", kT), 0);
}

TEST_F(QuarnOptionTabs, TheOldLowQualitySettingBecomesQualityOne) {
	ConfMan.removeKey("mac_snd_quality", kT);
	ConfMan.setBool("mac_v3_low_quality_music", true, kT);
	Quarn::MacGameOptionsWidget tab(nullptr, "tab", kT, Quarn::GID_LOOM, "");
	// The old key is turned into a slider position during the load, and the save then stores that
	// position under the new key.
	tab.load();
	EXPECT_FALSE(ConfMan.hasKey("mac_v3_low_quality_music", kT)) << "gone even before a save";
	EXPECT_EQ(tab.slider()->getValue(), 1);
	tab.save();
	EXPECT_EQ(ConfMan.getInt("mac_snd_quality", kT), 1);

	// With both keys present the old one does not touch the slider, yet the load removes it all
	// the same.
	ConfMan.setInt("mac_snd_quality", 4, kT);
	ConfMan.setBool("mac_v3_low_quality_music", true, kT);
	tab.load();
	EXPECT_EQ(tab.slider()->getValue(), 4) << "a set quality wins";
	EXPECT_FALSE(ConfMan.hasKey("mac_v3_low_quality_music", kT));
}

TEST_F(QuarnOptionTabs, MonkeyIslandCdSegaSettings) {
	for (const char *platform : {"pc", "segacd"}) {
		SCOPED_TRACE(platform);
		const bool sega = std::string(platform) == "segacd";
		// The platform has to be stored before the tab is built, since the Sega boxes already
		// exist or are missing right after construction.
		ConfMan.set("platform", platform, kT);
		ConfMan.removeKey("enable_sega_shadow_mode", kT);
		ConfMan.removeKey("sega_cd_wait_cursor_when_paused", kT);
		Quarn::MI1CdGameOptionsWidget tab(nullptr, "tab", kT);
		EXPECT_EQ(tab.hasSegaChecks(), sega);
		tab.load();
		tab.save();
		// A tab without the boxes must not write their keys, or settings of one platform would
		// turn up in another's game.
		EXPECT_EQ(ConfMan.hasKey("enable_sega_shadow_mode", kT), sega);
		EXPECT_EQ(ConfMan.hasKey("sega_cd_wait_cursor_when_paused", kT), sega);
		if (sega)
			EXPECT_FALSE(ConfMan.getBool("sega_cd_wait_cursor_when_paused", kT));
	}
}

// A tab that shows its widget chain, which the layout places.
template<class Tab>
struct Laid : Tab {
	using Tab::Tab;
	GUI::Widget *chain() const { return this->_firstWidget; }
};

template<class Tab, class... Args>
std::pair<std::unique_ptr<Quarn::QuarnOptionsContainerWidget>, GUI::Widget *> laid(Args &&...args) {
	// The chain has to be read through the Laid type, as the returned base pointer has no chain().
	// It belongs to the tab and is valid for as long as the pair's first member lives.
	Laid<Tab> *tab = new Laid<Tab>(std::forward<Args>(args)...);
	return {std::unique_ptr<Quarn::QuarnOptionsContainerWidget>(tab), tab->chain()};
}

TEST_F(QuarnOptionTabs, LayoutsDefinedAtRunTime) {
	TestSupport::GuiRig rig;
	GUI::ThemeEval &eval = *rig.gui().xmlEval();
	// Without this platform the Monkey Island tab has no Sega boxes, and the wait cursor widget
	// expected below would not be found.
	ConfMan.set("platform", "segacd", kT);
	ExtraGuiOptions options;
	options.push_back(option("original_gui"));
	options.push_back(option("enhancements"));
	// The entries are matched to the expected layouts by index, so both lists must keep the same
	// order.
	std::pair<std::unique_ptr<Quarn::QuarnOptionsContainerWidget>, GUI::Widget *> tabs[] = {
	    laid<Quarn::QuarnGameOptionsWidget>(nullptr, "tab", kT, options),
	    laid<Quarn::LoomEgaGameOptionsWidget>(nullptr, "tab", kT),
	    laid<Quarn::LoomVgaGameOptionsWidget>(nullptr, "tab", kT),
	    laid<Quarn::MI1CdGameOptionsWidget>(nullptr, "tab", kT),
	    laid<Quarn::MacGameOptionsWidget>(nullptr, "tab", kT, Quarn::GID_LOOM, ""),
	};
	const struct {
		const char *layout;
		std::vector<const char *> widgets; // in order from the top
	} expected[] = {
	    {"QuarnGameOptionsDialog", {"customOption1Checkbox", "enhancementsLabel", "enhancementGroup4"}},
	    {"LoomEgaGameOptionsDialog", {"EnableOriginalGUI", "enhancementGroup1", "OvertureTicks"}},
	    {"LoomVgaGameOptionsDialog", {"EnableOriginalGUI", "enhancementGroup4", "PlaybackAdjustment"}},
	    {"MI1CdGameOptionsDialog",
	     {"EnableOriginalGUI", "EnableSegaCdWaitCursorWhenPaused", "enhancementGroup1", "IntroAdjustment",
	      "OutlookAdjustment"}},
	    {"MacGameOptionsWidget",
	     {"EnableOriginalGUI", "EnableGammaCorrection", "enhancementGroup4", "SndQuality", "SndQualityValue"}},
	};
	for (size_t i = 0; i < ARRAYSIZE(expected); ++i) {
		SCOPED_TRACE(expected[i].layout);
		// The layout must be defined under its name before the reflow can place the widget chain
		// in it, and getWidgetData has positions to give only after that.
		tabs[i].first->defineLayout(eval, expected[i].layout, "screen");
		eval.reflowDialogLayout(expected[i].layout, tabs[i].second);
		// Starting at -1 lets the first widget stand at y 0. Each later one must be strictly
		// lower, so two listed widgets on one row would fail.
		int lastY = -1;
		for (const char *w : expected[i].widgets) {
			int16 x, y, width, height;
			ASSERT_TRUE(
			    eval.getWidgetData(std::string(expected[i].layout).append(".").append(w).c_str(), x, y, width, height))
			    << w;
			EXPECT_GT(width, 0) << w;
			EXPECT_GT(y, lastY) << w << " lies below the one before";
			lastY = y;
		}
	}
	// These two share a row, so they are compared by x and left out of the top-down list together.
	int16 x1, y1, w1, h1, x2, y2, w2, h2;
	ASSERT_TRUE(eval.getWidgetData("MacGameOptionsWidget.SndQualityLabel", x1, y1, w1, h1));
	ASSERT_TRUE(eval.getWidgetData("MacGameOptionsWidget.SndQuality", x2, y2, w2, h2));
	EXPECT_GT(x2, x1) << "the slider right of its label";
}

} // namespace
