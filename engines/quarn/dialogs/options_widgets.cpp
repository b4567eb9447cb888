// The adventure engine's option tabs: their widgets, how they load from and save to the
// target's domain, and the layouts they define for the theme.

#include "engines/quarn/dialogs/options_widgets.h"

#include "common/config-manager.h"
#include "common/platform.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/quarn/detection/detection.h"
#include "gui/theme-eval.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

using GUI::ThemeLayout;

// The command ids tie a widget to its tab: the widget is built with one, and the tab's
// handleCommand() compares against it. A command that matches none is passed on to the boss, so an
// id has to differ from the others a tab uses.
const uint32 kSmoothScrollCmd = GUI::fourCC("SMSC");
const uint32 kOvertureTicksCmd = GUI::fourCC("OTCH");
const uint32 kPlaybackAdjustmentCmd = GUI::fourCC("PBAC");
const uint32 kIntroAdjustmentCmd = GUI::fourCC("IACH");
const uint32 kOutlookAdjustmentCmd = GUI::fourCC("OACH");
const uint32 kQualitySliderCmd = GUI::fourCC("QUAL");

// Bit 0 plus the two bits of the first group (1 + 6), which is what save() writes when only that
// group is checked. A target without the setting therefore shows the first checkbox on and the
// other three off.
const int kEnhancementsDefault = 7;
// Bits of each Enhancements checkbox, in the order buildEnhancementsGroup() creates them; load()
// and save() pair mask i with checkbox i. The masks don't overlap, and none of them holds bit 0.
const int kGroupMasks[] = {0x6, 0x78, 0x80, 0x100};

// An integer setting of the domain; a missing or unreadable one gives the fallback, the latter
// with a warning.
int domainInt(const Common::String &key, const Common::String &domain, int fallback) {
	// Checked first so that a key that was never set gives the fallback without a warning.
	if (!ConfMan.hasKey(key, domain))
		return fallback;
	const Common::String text = ConfMan.get(key, domain);
	char *end = nullptr;
	// strtol() sets errno on overflow but does not clear it on success, so a stale ERANGE from an
	// earlier call would reject a good number.
	errno = 0;
	const long value = strtol(text.c_str(), &end, 10);
	// Each test catches a different failure. An empty text leaves end on the terminator and would
	// pass as 0; "12x" stops at the x; ERANGE covers numbers too large for long; the INT limits
	// matter where long is wider than int and the cast below would change the value.
	if (text.empty() || *end || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
		warning("The setting \"%s\" of \"%s\" is not a number: \"%s\"; using %d", key.c_str(), domain.c_str(),
		        text.c_str(), fallback);
		return fallback;
	}
	return (int)value;
}

// Only the missing key is handled here; a text that is present is left to getBool() to interpret,
// unlike domainInt(), which does its own parsing.
bool domainBool(const Common::String &key, const Common::String &domain, bool fallback) {
	return ConfMan.hasKey(key, domain) ? ConfMan.getBool(key, domain) : fallback;
}

GUI::CheckboxWidget *makeCheckbox(GUI::GuiObject *boss, const Common::String &name, const Common::U32String &label,
                                  const Common::U32String &tooltip) {
	return new GUI::CheckboxWidget(boss, name, label, tooltip);
}

// A slider row's label, aligned to the end, and its value text.
GUI::StaticTextWidget *makeLabel(GUI::GuiObject *boss, const Common::String &name, const Common::U32String &text) {
	// Constructing a widget with a boss attaches it to that boss, which then owns it. That is why
	// the tabs can ignore the pointer returned for a label they never change again.
	GUI::StaticTextWidget *label = new GUI::StaticTextWidget(boss, name, text);
	label->setAlign(Graphics::kTextAlignEnd);
	return label;
}

GUI::StaticTextWidget *makeValueText(GUI::GuiObject *boss, const Common::String &name) {
	// Starts empty; the tab fills it from the slider's value once that is known, and again on each
	// slider command.
	GUI::StaticTextWidget *text = new GUI::StaticTextWidget(boss, name, Common::U32String());
	// The text changes while the slider is dragged, so the background has to be cleared on redraw
	// or the new digits would be drawn over the old ones.
	text->setFlags(GUI::kWidgetClearBackground);
	return text;
}

GUI::SliderWidget *makeSlider(GUI::GuiObject *boss, const Common::String &name, const Common::U32String &tooltip,
                              uint32 cmd, int min, int max) {
	GUI::SliderWidget *slider = new GUI::SliderWidget(boss, name, tooltip, cmd);
	slider->setMinValue(min);
	slider->setMaxValue(max);
	return slider;
}

// The tabs of the releases: the in-engine GUI switch and its companions, the Enhancements
// group, then the slider rows, which the caller adds before closing.
void beginReleaseLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
                        const Common::String &overlayedLayout) {
	// Three levels stay open on return: the dialog, an outer column and an inner column for the
	// checkboxes. A caller adds its checkboxes, closes the inner column, puts its slider rows in
	// the outer one, then closes that and the dialog. A missing or extra closeLayout() would put
	// later widgets at the wrong level.
	layouts.addDialog(layoutName, overlayedLayout)
	    .addLayout(ThemeLayout::kLayoutVertical, 5)
	    .addPadding(0, 0, 0, 0)
	    .addLayout(ThemeLayout::kLayoutVertical, 4)
	    .addPadding(0, 0, 10, 0)
	    .addWidget("EnableOriginalGUI", "Checkbox");
}

// Adds one complete row and closes it, so the caller's nesting is unchanged. The three names must
// equal the part after the dot in the names the constructor gave the widgets, as that is how the
// theme finds their positions; top is the gap above the row.
void sliderRow(GUI::ThemeEval &layouts, const char *label, const char *slider, const char *value, int16 top) {
	layouts.addLayout(ThemeLayout::kLayoutHorizontal, 12)
	    .addPadding(0, 0, top, 0)
	    .addWidget(label, "OptionsLabel")
	    .addWidget(slider, "Slider")
	    .addWidget(value, "ShortOptionsLabel")
	    .closeLayout();
}

} // namespace

// The sign is taken out before dividing because integer division would lose it: -5 / 100 is 0, and
// -5 % 100 is -5. With the magnitude, -150 gives "-", 1 and 50, so "-1.50"; zero gets no sign and
// reads "0.00".
Common::U32String showAdjustment(int value) {
	const char *sign = value < 0 ? "-" : value > 0 ? "+" : "";
	// Widened before negating, so that where long is larger than int even INT_MIN has a positive
	// counterpart.
	const long v = value < 0 ? -(long)value : value;
	return Common::U32String(Common::String::format("%s%ld.%02ld", sign, v / 100, v % 100));
}

// --- the shared base and its Enhancements group ---

QuarnOptionsContainerWidget::QuarnOptionsContainerWidget(GUI::GuiObject *boss, const Common::String &name,
                                                         const Common::String &dialogLayout,
                                                         const Common::String &domain)
    : GUI::OptionsContainerWidget(boss, name, dialogLayout, domain) {}

// Called from a tab's constructor. The prefix is the tab's dialog layout name, which together with
// the suffixes below forms the names that layOutEnhancementsGroup() places. The checkboxes are
// kept in _enhancementChecks, and a tab that never calls this has an empty array, which load() and
// save() take as having no group.
void QuarnOptionsContainerWidget::buildEnhancementsGroup(GUI::GuiObject *boss, const Common::String &prefix) {
	GUI::StaticTextWidget *label = new GUI::StaticTextWidget(boss, prefix + ".enhancementsLabel", _("Enhancements:"));
	label->setAlign(Graphics::kTextAlignStart);
	// The row order is significant: row i is governed by kGroupMasks[i]. A new row also needs a
	// mask there and a name in layOutEnhancementsGroup(), or it would be neither stored nor
	// placed.
	const struct {
		const char *name, *label, *tooltip;
		uint32 cmd;
	} kGroups[] = {
	    {".enhancementGroup1", "Fix original bugs",
	     "Fixes bugs which were present in the original release, and noticeable graphical/audio glitches.",
	     GUI::fourCC("ENH1")},
	    {".enhancementGroup2", "Audio-visual improvements",
	     "Makes adjustments not related to bugs for certain audio and graphics elements (e.g. version consistency "
	     "changes).",
	     GUI::fourCC("ENH2")},
	    {".enhancementGroup3", "Restored content",
	     "Restores dialogs, graphics, and audio elements which were originally cut in the original release.",
	     GUI::fourCC("ENH3")},
	    {".enhancementGroup4", "Modern UI/UX adjustments",
	     "Activates some modern comforts; e.g it removes the fake sound loading screen in Sam&Max, and makes early "
	     "save menus snappier.",
	     GUI::fourCC("ENH4")},
	};
	// The commands given here are not handled by the tabs in this code and travel on to the boss;
	// the checkboxes' states are simply read when save() runs.
	for (const auto &g : kGroups)
		_enhancementChecks.push_back(new GUI::CheckboxWidget(boss, prefix + g.name, _(g.label), _(g.tooltip), g.cmd));
}

// Adds to whatever layout is open and leaves it open, returning the evaluator so that callers can
// chain their own closeLayout(). The padding set here applies to that open layout, so it takes the
// place of what the caller set before.
GUI::ThemeEval &QuarnOptionsContainerWidget::layOutEnhancementsGroup(GUI::ThemeEval &layouts) const {
	layouts.addPadding(0, 0, 8, 8).addSpace(10).addWidget("enhancementsLabel", "OptionsLabel");
	for (const char *name : {"enhancementGroup1", "enhancementGroup2", "enhancementGroup3", "enhancementGroup4"})
		layouts.addWidget(name, "Checkbox");
	return layouts;
}

// A group shows as checked as soon as one of its bits is set. The default 7 gives 7 & 0x6 = 6, so
// the first is on, while 7 & 0x78, 7 & 0x80 and 7 & 0x100 are all 0. The overrides call this first
// and then load their own widgets.
void QuarnOptionsContainerWidget::load() {
	const int value = domainInt(Settings::kEnhancements, _domain, kEnhancementsDefault);
	for (uint i = 0; i < _enhancementChecks.size() && i < ARRAYSIZE(kGroupMasks); ++i)
		_enhancementChecks[i]->setState((value & kGroupMasks[i]) != 0);
}

// Builds the number anew from the checkboxes instead of editing the stored one, so single bits
// chosen within a group are not kept: a stored 2 loads as the first group checked and is saved as
// 7.
bool QuarnOptionsContainerWidget::save() {
	// A tab without the group stores nothing: 1 would switch off the fixes the game runs with.
	if (_enhancementChecks.empty())
		return true;
	// Bit 0 belongs to no checkbox and is set whatever the user picks. With the first and third
	// groups on, the result is 1 | 0x6 | 0x80 = 135; with all four off it is 1, which differs from
	// a missing key, since that would load as the default 7.
	int value = 1;
	for (uint i = 0; i < _enhancementChecks.size() && i < ARRAYSIZE(kGroupMasks); ++i) {
		if (_enhancementChecks[i]->getState())
			value |= kGroupMasks[i];
		else
			value &= ~kGroupMasks[i];
	}
	ConfMan.setInt(Settings::kEnhancements, value, _domain);
	return true;
}

// The end of the line for commands the derived tabs don't recognise; their overrides call this in
// the last branch.
void QuarnOptionsContainerWidget::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (_boss)
		_boss->handleCommand(sender, cmd, data);
}

// --- the general tab ---

QuarnGameOptionsWidget::QuarnGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                               const Common::String &domain, const ExtraGuiOptions &options)
    : QuarnOptionsContainerWidget(boss, name, "QuarnGameOptionsDialog", domain), _options(options) {
	// Keeps _optionChecks the same length and order as _options, since load(), save() and
	// optionCheck() use one index for both.
	for (uint i = 0; i < _options.size(); ++i) {
		const ExtraGuiOption &o = _options[i];
		if (!strcmp(o.configKey, Settings::kEnhancements.name)) {
			buildEnhancementsGroup(this, "QuarnGameOptionsDialog");
			// A placeholder for the option that has a whole group instead of one checkbox; without
			// it every later checkbox would be paired with the wrong option. Code walking the
			// array must skip the null.
			_optionChecks.push_back(nullptr);
			continue;
		}
		// Numbered by position in the list, not by checkboxes made. If "enhancements" is the
		// second of three options, the names are customOption1Checkbox and customOption3Checkbox,
		// and defineLayout() must count the same way.
		const Common::String id = Common::String::format("QuarnGameOptionsDialog.customOption%uCheckbox", i + 1);
		GUI::CheckboxWidget *check = makeCheckbox(this, id, _(o.label), _(o.tooltip));
		// Three options need more than a plain boolean, so their checkboxes are remembered. A
		// target that lacks one of these options leaves its pointer null.
		if (!strcmp(o.configKey, Settings::kSmoothScroll.name)) {
			_smoothScrollCheck = check;
			check->setCmd(kSmoothScrollCmd);
		} else if (!strcmp(o.configKey, Settings::kSemiSmoothScroll.name)) {
			_semiSmoothScrollCheck = check;
		} else if (!strcmp(o.configKey, Settings::kC64SidType.name)) {
			_sidTypeCheck = check;
		}
		_optionChecks.push_back(check);
	}
}

// Places the widgets by the same test and numbering as the constructor, working from _options
// alone. The Enhancements group goes after all the other checkboxes, wherever its option stands in
// the list.
void QuarnGameOptionsWidget::defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
                                          const Common::String &overlayedLayout) const {
	layouts.addDialog(layoutName, overlayedLayout).addLayout(ThemeLayout::kLayoutVertical).addPadding(0, 0, 0, 0);
	bool enhancements = false;
	for (uint i = 0; i < _options.size(); ++i) {
		if (!strcmp(_options[i].configKey, Settings::kEnhancements.name))
			enhancements = true;
		else
			layouts.addWidget(Common::String::format("customOption%uCheckbox", i + 1), "Checkbox");
	}
	// Held back until the loop is over because the group sets the padding and spacing of the open
	// column.
	if (enhancements)
		layOutEnhancementsGroup(layouts);
	layouts.closeLayout().closeDialog();
}

void QuarnGameOptionsWidget::load() {
	QuarnOptionsContainerWidget::load();
	for (uint i = 0; i < _options.size(); ++i) {
		GUI::CheckboxWidget *check = _optionChecks[i];
		if (!check)
			continue;
		const char *key = _options[i].configKey;
		// This option is stored as a word, not as a boolean: checked means "pal", unchecked
		// "ntsc". Case doesn't matter, an empty text counts as NTSC silently, and any other word
		// does so with a warning.
		if (check == _sidTypeCheck) {
			const Common::String type = ConfMan.get(key, _domain);
			bool pal = false;
			if (type.equalsIgnoreCase("pal"))
				pal = true;
			else if (!type.empty() && !type.equalsIgnoreCase("ntsc"))
				warning("Unknown SID type \"%s\"; using NTSC", type.c_str());
			check->setState(pal);
		} else {
			check->setState(domainBool(key, _domain, _options[i].defaultState));
		}
	}
	// Semi-smooth scrolling can be chosen only while smooth scrolling is on. handleCommand() keeps
	// this up on later clicks; here it is set from the loaded state, after the loop, so that the
	// order of the two options doesn't matter.
	if (_smoothScrollCheck && _semiSmoothScrollCheck)
		_semiSmoothScrollCheck->setEnabled(_smoothScrollCheck->getState());
}

bool QuarnGameOptionsWidget::save() {
	QuarnOptionsContainerWidget::save();
	for (uint i = 0; i < _options.size(); ++i) {
		GUI::CheckboxWidget *check = _optionChecks[i];
		if (!check)
			continue;
		// A greyed-out checkbox is stored as off even if it still has its tick, so semi-smooth
		// scrolling can't stay on in the domain once smooth scrolling has been turned off.
		const bool state = check->getState() && check->isEnabled();
		if (check == _sidTypeCheck)
			ConfMan.set(_options[i].configKey, state ? "pal" : "ntsc", _domain);
		else
			ConfMan.setBool(_options[i].configKey, state, _domain);
	}
	return true;
}

// The data of a checkbox command is its new state. This command ends here, even when the target
// has no semi-smooth option, and is not passed to the boss.
void QuarnGameOptionsWidget::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kSmoothScrollCmd) {
		if (_semiSmoothScrollCheck)
			_semiSmoothScrollCheck->setEnabled(data != 0);
		return;
	}
	QuarnOptionsContainerWidget::handleCommand(sender, cmd, data);
}

// --- checkboxes the release tabs share ---

GUI::CheckboxWidget *makeInEngineGuiCheckbox(GUI::GuiObject *boss, const Common::String &name) {
	return makeCheckbox(boss, name, _("Enable the original GUI and Menu"),
	                    _("Allow the game to use the in-engine graphical interface and the original save/load menu. "
	                      "Use it together with the \"Ask for confirmation on exit\" for a more complete experience."));
}

GUI::CheckboxWidget *makeGammaCheckbox(GUI::GuiObject *boss, const Common::String &name) {
	return makeCheckbox(boss, name, _("Enable gamma correction"),
	                    _("Brighten the graphics to simulate a Macintosh monitor."));
}

GUI::CheckboxWidget *makeSegaColorsCheckbox(GUI::GuiObject *boss, const Common::String &name) {
	return makeCheckbox(boss, name, _("Simulate Sega colors"),
	                    _("Instead of using the colors defined in the game, simulate colors used on actual Sega "
	                      "hardware. These are significantly darker, though it's unclear if that was intended or "
	                      "not."));
}

GUI::CheckboxWidget *makeSegaWaitCursorCheckbox(GUI::GuiObject *boss, const Common::String &name) {
	return makeCheckbox(boss, name, _("Show wait cursor when paused"),
	                    _("When paused, show the animated wait cursor from the original Sega CD version."));
}

// --- Loom EGA ---

LoomEgaGameOptionsWidget::LoomEgaGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                                   const Common::String &domain)
    : QuarnOptionsContainerWidget(boss, name, "LoomEgaGameOptionsDialog", domain) {
	const Common::String p = "LoomEgaGameOptionsDialog.";
	makeLabel(this, p + "OvertureTicksLabel", _("Overture Timing:"));
	// The range is in tenths of a second around a fixed point of 1160, so it spans 1000 to 1700,
	// which showOvertureTime() writes as 1:40.0 to 2:50.0.
	_overtureSlider = makeSlider(this, p + "OvertureTicks",
	                             _("When using replacement music, this adjusts the time when the Overture changes to "
	                               "the scene with the studio and Loom logotypes."),
	                             kOvertureTicksCmd, -160, 540);
	_overtureValueText = makeValueText(this, p + "OvertureTicksValue");
	_inEngineGuiCheck = makeInEngineGuiCheckbox(this, p + "EnableOriginalGUI");
	buildEnhancementsGroup(this, "LoomEgaGameOptionsDialog");
}

// Turns the offset into minutes, seconds and tenths. At 0, t is 1160: 1160 / 600 = 1 minute, 560 /
// 10 = 56 seconds and 0 tenths, so "1:56.0". Within the slider's range t is positive, so no sign
// has to be dealt with.
void LoomEgaGameOptionsWidget::showOvertureTime() {
	const long t = (long)_overtureSlider->getValue() + 1160;
	_overtureValueText->setLabel(
	    Common::U32String(Common::String::format("%ld:%02ld.%ld", t / 600, (t % 600) / 10, t % 10)));
}

void LoomEgaGameOptionsWidget::load() {
	QuarnOptionsContainerWidget::load();
	_overtureSlider->setValue(domainInt(Settings::kLoomOvertureTicks, _domain, 0));
	// The text is derived from the slider, so it has to be refreshed after setValue(); doing it
	// directly avoids depending on a command from the slider.
	showOvertureTime();
	_inEngineGuiCheck->setState(domainBool(Settings::kOriginalGui, _domain, true));
}

bool LoomEgaGameOptionsWidget::save() {
	QuarnOptionsContainerWidget::save();
	// Stores the offset itself, not the time shown, so an untouched slider saves 0.
	ConfMan.setInt(Settings::kLoomOvertureTicks, _overtureSlider->getValue(), _domain);
	ConfMan.setBool(Settings::kOriginalGui, _inEngineGuiCheck->getState(), _domain);
	return true;
}

void LoomEgaGameOptionsWidget::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kOvertureTicksCmd)
		showOvertureTime();
	else
		QuarnOptionsContainerWidget::handleCommand(sender, cmd, data);
}

void LoomEgaGameOptionsWidget::defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
                                            const Common::String &overlayedLayout) const {
	beginReleaseLayout(layouts, layoutName, overlayedLayout);
	// Closing the checkbox column first puts the slider row under it, in the outer column, instead
	// of among the checkboxes.
	layOutEnhancementsGroup(layouts).closeLayout();
	sliderRow(layouts, "OvertureTicksLabel", "OvertureTicks", "OvertureTicksValue", 10);
	layouts.closeLayout().closeDialog();
}

// --- Loom VGA ---

LoomVgaGameOptionsWidget::LoomVgaGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                                   const Common::String &domain)
    : QuarnOptionsContainerWidget(boss, name, "LoomVgaGameOptionsDialog", domain) {
	const Common::String p = "LoomVgaGameOptionsDialog.";
	makeLabel(this, p + "PlaybackAdjustmentLabel", _("Playback Adjust:"));
	// In hundredths of a second, as showAdjustment() reads it: the ends of the slider show as
	// "-2.00" and "+2.00".
	_playbackSlider = makeSlider(this, p + "PlaybackAdjustment",
	                             _("When playing sound from the CD audio track, adjust the start position of the "
	                               "sound by this much. Use this if you often hear bits of the wrong sound."),
	                             kPlaybackAdjustmentCmd, -200, 200);
	_playbackValueText = makeValueText(this, p + "PlaybackAdjustmentValue");
	_inEngineGuiCheck = makeInEngineGuiCheckbox(this, p + "EnableOriginalGUI");
	buildEnhancementsGroup(this, "LoomVgaGameOptionsDialog");
}

void LoomVgaGameOptionsWidget::load() {
	QuarnOptionsContainerWidget::load();
	_playbackSlider->setValue(domainInt(Settings::kLoomPlaybackAdjustment, _domain, 0));
	// Reads the value back from the slider rather than from the domain, so the text describes what
	// the slider holds and save() will store.
	_playbackValueText->setLabel(showAdjustment(_playbackSlider->getValue()));
	_inEngineGuiCheck->setState(domainBool(Settings::kOriginalGui, _domain, true));
}

bool LoomVgaGameOptionsWidget::save() {
	QuarnOptionsContainerWidget::save();
	ConfMan.setInt(Settings::kLoomPlaybackAdjustment, _playbackSlider->getValue(), _domain);
	ConfMan.setBool(Settings::kOriginalGui, _inEngineGuiCheck->getState(), _domain);
	return true;
}

void LoomVgaGameOptionsWidget::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kPlaybackAdjustmentCmd)
		_playbackValueText->setLabel(showAdjustment(_playbackSlider->getValue()));
	else
		QuarnOptionsContainerWidget::handleCommand(sender, cmd, data);
}

void LoomVgaGameOptionsWidget::defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
                                            const Common::String &overlayedLayout) const {
	beginReleaseLayout(layouts, layoutName, overlayedLayout);
	layOutEnhancementsGroup(layouts).closeLayout();
	sliderRow(layouts, "PlaybackAdjustmentLabel", "PlaybackAdjustment", "PlaybackAdjustmentValue", 10);
	layouts.closeLayout().closeDialog();
}

// --- Monkey Island CD ---

MI1CdGameOptionsWidget::MI1CdGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                               const Common::String &domain)
    : QuarnOptionsContainerWidget(boss, name, "MI1CdGameOptionsDialog", domain) {
	const Common::String p = "MI1CdGameOptionsDialog.";
	_inEngineGuiCheck = makeInEngineGuiCheckbox(this, p + "EnableOriginalGUI");
	// Decided once, from the domain's platform at construction. The two Sega checkboxes are
	// created together or not at all; otherwise both pointers stay null, and load(), save() and
	// defineLayout() depend on that.
	if (Common::parsePlatform(ConfMan.get(Settings::kPlatform, domain)) == Common::kPlatformSegaCD) {
		_segaColorsCheck = makeSegaColorsCheckbox(this, p + "EnableSegaShadowMode");
		_segaWaitCursorCheck = makeSegaWaitCursorCheckbox(this, p + "EnableSegaCdWaitCursorWhenPaused");
	}
	makeLabel(this, p + "IntroAdjustmentLabel", _("Intro Adjust:"));
	// The intro slider can't go below 0, as it gives a point within the track, so its text runs
	// from "0.00" to "+2.00". The outlook slider shifts a position and therefore goes both ways.
	_introSlider = makeSlider(this, p + "IntroAdjustment",
	                          _("When playing the intro track, play from this point in it. Use this if the music gets "
	                            "cut off prematurely, or if you are unhappy with the way the music syncs up with the "
	                            "intro."),
	                          kIntroAdjustmentCmd, 0, 200);
	_introValueText = makeValueText(this, p + "IntroAdjustmentValue");
	makeLabel(this, p + "OutlookAdjustmentLabel", _("Outlook Adjust:"));
	_outlookSlider = makeSlider(this, p + "OutlookAdjustment",
	                            _("The outlook music is part of the intro track. Adjust the position in the track at "
	                              "which it starts playing. Use this if the music is cut off, or if you hear part of "
	                              "the previous music."),
	                            kOutlookAdjustmentCmd, -200, 200);
	_outlookValueText = makeValueText(this, p + "OutlookAdjustmentValue");
	buildEnhancementsGroup(this, "MI1CdGameOptionsDialog");
}

void MI1CdGameOptionsWidget::load() {
	QuarnOptionsContainerWidget::load();
	// On other platforms the checkboxes don't exist, so their settings are neither read here nor
	// written by save(), and whatever the domain holds for them is left as it was.
	if (_segaColorsCheck)
		_segaColorsCheck->setState(domainBool(Settings::kEnableSegaShadowMode, _domain, false));
	if (_segaWaitCursorCheck)
		_segaWaitCursorCheck->setState(domainBool(Settings::kSegaCdWaitCursorWhenPaused, _domain, false));
	_introSlider->setValue(domainInt(Settings::kMi1IntroAdjustment, _domain, 0));
	_introValueText->setLabel(showAdjustment(_introSlider->getValue()));
	_outlookSlider->setValue(domainInt(Settings::kMi1OutlookAdjustment, _domain, 0));
	_outlookValueText->setLabel(showAdjustment(_outlookSlider->getValue()));
	_inEngineGuiCheck->setState(domainBool(Settings::kOriginalGui, _domain, true));
}

bool MI1CdGameOptionsWidget::save() {
	QuarnOptionsContainerWidget::save();
	if (_segaColorsCheck)
		ConfMan.setBool(Settings::kEnableSegaShadowMode, _segaColorsCheck->getState(), _domain);
	if (_segaWaitCursorCheck)
		ConfMan.setBool(Settings::kSegaCdWaitCursorWhenPaused, _segaWaitCursorCheck->getState(), _domain);
	ConfMan.setInt(Settings::kMi1IntroAdjustment, _introSlider->getValue(), _domain);
	ConfMan.setInt(Settings::kMi1OutlookAdjustment, _outlookSlider->getValue(), _domain);
	ConfMan.setBool(Settings::kOriginalGui, _inEngineGuiCheck->getState(), _domain);
	return true;
}

// Each slider refreshes only its own text. Nothing is written to the domain until save().
void MI1CdGameOptionsWidget::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kIntroAdjustmentCmd)
		_introValueText->setLabel(showAdjustment(_introSlider->getValue()));
	else if (cmd == kOutlookAdjustmentCmd)
		_outlookValueText->setLabel(showAdjustment(_outlookSlider->getValue()));
	else
		QuarnOptionsContainerWidget::handleCommand(sender, cmd, data);
}

void MI1CdGameOptionsWidget::defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
                                          const Common::String &overlayedLayout) const {
	beginReleaseLayout(layouts, layoutName, overlayedLayout);
	// Testing one pointer is enough because the constructor makes both Sega checkboxes in the same
	// branch. Naming them in the layout only when they exist keeps the theme from reserving room
	// for absent widgets.
	if (_segaColorsCheck)
		layouts.addWidget("EnableSegaShadowMode", "Checkbox").addWidget("EnableSegaCdWaitCursorWhenPaused", "Checkbox");
	layOutEnhancementsGroup(layouts).closeLayout();
	sliderRow(layouts, "IntroAdjustmentLabel", "IntroAdjustment", "IntroAdjustmentValue", 12);
	// No top padding for the second row; the first row's 12 already sets the pair off from the
	// checkboxes.
	sliderRow(layouts, "OutlookAdjustmentLabel", "OutlookAdjustment", "OutlookAdjustmentValue", 0);
	layouts.closeLayout().closeDialog();
}

// --- Macintosh ---

MacGameOptionsWidget::MacGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                           const Common::String &domain, int gameId, const Common::String &)
    : QuarnOptionsContainerWidget(boss, name, "MacGameOptionsWidget", domain), _gameId(gameId), _qualityValue(0) {
	const Common::String p = "MacGameOptionsWidget.";
	makeLabel(this, p + "SndQualityLabel", _("Music Quality:"));
	const Common::U32String tooltip =
	    gameId == GID_MONKEY ? _("Select music quality. The original lets you choose this from the Game menu.")
	                         : _("Select music quality. The original determines the basic setup by hardware detection "
	                             "and speed tests, but also allows changes through the Game menu to some degree.");
	// Only Loom gets the full range from 0, which covers hardware rating and quality together. The
	// other games start at 6, leaving four steps: the lowest for "auto", then 7, 8 and 9 for the
	// three qualities.
	_qualitySlider = makeSlider(this, p + "SndQuality", tooltip, kQualitySliderCmd, gameId == GID_LOOM ? 0 : 6, 9);
	_qualityValueText = makeValueText(this, p + "SndQualityValue");
	_inEngineGuiCheck = makeInEngineGuiCheckbox(this, p + "EnableOriginalGUI");
	_gammaCheck = makeGammaCheckbox(this, p + "EnableGammaCorrection");
	buildEnhancementsGroup(this, "MacGameOptionsWidget");
	// Gives the text and _qualityValue a defined state before load() runs; showQualityText() reads
	// the slider, so it must come second.
	_qualitySlider->setValue(0);
	showQualityText();
}

// Splits one number into two words. Above 0, the values run in threes: (v - 1) / 3 picks the
// rating and (v - 1) % 3 the quality. For Loom, 5 gives 4 / 3 = 1 and 4 % 3 = 1, so "Medium" and
// "Better". It also copies the value to _qualityValue, which save() writes.
void MacGameOptionsWidget::showQualityText() {
	static const char *const kRatings[] = {"auto", "Low", "Medium", "High"};
	static const char *const kQualities[] = {"auto", "Good", "Better", "Best"};
	const int v = _qualitySlider->getValue();
	_qualityValue = v;
	// The value is within 0 to 9 here: the load brings it into the slider's range.
	const int vv = CLIP(v, 0, 9);
	// The lowest step is "auto" whatever its number. For a slider starting at 6, the table alone
	// would turn 6 into (5 % 3) + 1 = 3, "Best"; with Loom's range 6 really means that, with the
	// rating "Medium".
	const char *quality = v == _qualitySlider->getMinValue() ? "auto" : kQualities[vv ? (vv - 1) % 3 + 1 : 0];
	// The temporary string from encode() lives until the end of the full expression, so its
	// c_str() is valid during format(). Keeping that pointer in a variable for later use would
	// leave it dangling.
	Common::U32String text = Common::U32String::format(_("Quality Selection: %s"), _(quality).encode().c_str());
	// A minimum of 0 marks the range that includes hardware ratings; the rating is put in front of
	// the quality.
	if (_qualitySlider->getMinValue() == 0)
		text = Common::U32String::format(_("Hardware Rating: %s   -   "),
		                                 _(kRatings[vv ? (vv - 1) / 3 + 1 : 0]).encode().c_str()) +
		       text;
	_qualityValueText->setLabel(text);
}

void MacGameOptionsWidget::load() {
	QuarnOptionsContainerWidget::load();
	int quality = domainInt(Settings::kMacSndQuality, _domain, 0);
	// An older boolean setting stands in when no quality is stored: it becomes 1, which on Loom's
	// slider reads "Low" and "Good". On a slider starting at 6 the clipping below raises it to 6,
	// "auto".
	if (quality == 0 && domainBool(Settings::kMacV3LowQualityMusic, _domain, false))
		quality = 1;
	// Removed whatever its value, even though this is a load, so that from here on only the
	// numeric setting decides. It has to come after the test above, which still reads it.
	ConfMan.removeKey(Settings::kMacV3LowQualityMusic, _domain);
	// Outside the slider its words would be read past their tables.
	_qualitySlider->setValue(CLIP(quality, _qualitySlider->getMinValue(), _qualitySlider->getMaxValue()));
	showQualityText();
	_inEngineGuiCheck->setState(domainBool(Settings::kOriginalGui, _domain, true));
	_gammaCheck->setState(domainBool(Settings::kGammaCorrection, _domain, true));
}

bool MacGameOptionsWidget::save() {
	QuarnOptionsContainerWidget::save();
	// Writes the copy made by showQualityText(), not the slider, so any code that moves the slider
	// must call that method before saving.
	ConfMan.setInt(Settings::kMacSndQuality, _qualityValue, _domain);
	ConfMan.setBool(Settings::kOriginalGui, _inEngineGuiCheck->getState(), _domain);
	ConfMan.setBool(Settings::kGammaCorrection, _gammaCheck->getState(), _domain);
	return true;
}

void MacGameOptionsWidget::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kQualitySliderCmd)
		showQualityText();
	else
		QuarnOptionsContainerWidget::handleCommand(sender, cmd, data);
}

void MacGameOptionsWidget::defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
                                        const Common::String &overlayedLayout) const {
	beginReleaseLayout(layouts, layoutName, overlayedLayout);
	layouts.addWidget("EnableGammaCorrection", "Checkbox");
	layOutEnhancementsGroup(layouts).closeLayout();
	// The value text can hold both rating and quality and is too long to sit beside the slider, so
	// a nested column puts it underneath. The two closeLayout() calls in this chain end that
	// column and then the row.
	layouts.addLayout(ThemeLayout::kLayoutHorizontal, 12)
	    .addPadding(0, 0, 0, 0)
	    .addWidget("SndQualityLabel", "OptionsLabel")
	    .addLayout(ThemeLayout::kLayoutVertical, 10, ThemeLayout::kItemAlignStretch)
	    .addPadding(0, 0, 0, 0)
	    .addWidget("SndQuality", "Slider")
	    .addWidget("SndQualityValue", "OptionsLabel")
	    .closeLayout()
	    .closeLayout();
	layouts.closeLayout().closeDialog();
}

} // namespace Quarn
