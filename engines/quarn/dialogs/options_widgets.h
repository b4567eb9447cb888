/*
 * Builds option tabs that copy settings from a target's domain into widgets and back. The
 * constructor creates the widgets, load() fills them from the domain, handleCommand() keeps
 * dependent texts and checkboxes in step while the user works, and save() writes the widgets'
 * states. The base class carries the Enhancements checkboxes; each derived tab builds them in its
 * constructor where wanted and calls the base load() and save() from its own. defineLayout()
 * places the widgets by name, so its names must agree with those used in the constructor.
 */
#ifndef ENGINES_QUARN_DIALOGS_OPTIONS_WIDGETS_H
#define ENGINES_QUARN_DIALOGS_OPTIONS_WIDGETS_H

// The adventure engine's tabs in the options dialogs: the general tab of extra options and the
// tabs of the Loom, Monkey Island CD and Macintosh releases, all with the Enhancements group,
// which writes the bit set "enhancements" a whole group at a time.

#include "common/array.h"
#include "engines/metaengine.h"
#include "gui/widget.h"

namespace GUI {
// A forward declaration is enough, as the class is used here only by reference.
class ThemeEval;
}

namespace Quarn {

class QuarnOptionsContainerWidget : public GUI::OptionsContainerWidget {
public:
	QuarnOptionsContainerWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &dialogLayout,
	                            const Common::String &domain);

	// Expects the widgets to exist already, so it is for use after construction; overrides call it
	// for the group and then handle their own settings.
	void load() override;
	// Does nothing for a tab without the group, so the stored value stays as it is. True is
	// returned in either case.
	bool save() override;
	// Other commands go on to the boss (a tab may be built before a dialog hosts it).
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;

	const Common::Array<GUI::CheckboxWidget *> &enhancementChecks() const { return _enhancementChecks; }

protected:
	void buildEnhancementsGroup(GUI::GuiObject *boss, const Common::String &prefix);
	// Returns the evaluator it was given, with the current layout still open.
	GUI::ThemeEval &layOutEnhancementsGroup(GUI::ThemeEval &layouts) const;

	// In the order of the bit masks, and empty when the tab has no group. The pointers are for
	// access only; the widgets belong to the boss they were built with.
	Common::Array<GUI::CheckboxWidget *> _enhancementChecks;
};

// One checkbox per extra option of the target, with the Enhancements group for "enhancements".
class QuarnGameOptionsWidget : public QuarnOptionsContainerWidget {
public:
	// Keeps its own copy of the options, so the caller's list need not outlive the tab.
	QuarnGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain,
	                       const ExtraGuiOptions &options);

	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;
	void load() override;
	bool save() override;
	void defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
	                  const Common::String &overlayedLayout) const override;

	const ExtraGuiOptions &options() const { return _options; }
	// The checkbox of option i, null for "enhancements".
	GUI::CheckboxWidget *optionCheck(uint i) const { return _optionChecks[i]; }

private:
	// This and the next two point at checkboxes that are also in _optionChecks, and stay null when
	// the target doesn't offer the option.
	GUI::CheckboxWidget *_sidTypeCheck = nullptr;
	GUI::CheckboxWidget *_smoothScrollCheck = nullptr;
	GUI::CheckboxWidget *_semiSmoothScrollCheck = nullptr;
	ExtraGuiOptions _options;
	// Parallel to _options, index for index, including the null entry.
	Common::Array<GUI::CheckboxWidget *> _optionChecks;
};

// Seconds with two decimals and a sign: 150 reads "+1.50", -5 "-0.05".
Common::U32String showAdjustment(int value);

// Adds a slider for the overture's timing, shown as an absolute time but stored as an offset in
// tenths of a second.
class LoomEgaGameOptionsWidget : public QuarnOptionsContainerWidget {
public:
	LoomEgaGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain);

	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;
	void load() override;
	bool save() override;
	void defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
	                  const Common::String &overlayedLayout) const override;

	GUI::SliderWidget *slider() const { return _overtureSlider; }
	GUI::StaticTextWidget *valueText() const { return _overtureValueText; }

private:
	// Must be called after any change to the slider, as the text isn't linked to it otherwise.
	void showOvertureTime();

	GUI::CheckboxWidget *_inEngineGuiCheck;
	GUI::SliderWidget *_overtureSlider;
	GUI::StaticTextWidget *_overtureValueText;
};

// One class for several games: the game id chooses the slider's range and tooltip in the
// constructor, and that range then decides how the quality is worded.
class MacGameOptionsWidget : public QuarnOptionsContainerWidget {
public:
	MacGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain, int gameId,
	                     const Common::String &extra = Common::String());

	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;
	void load() override;
	bool save() override;
	void defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
	                  const Common::String &overlayedLayout) const override;

	int gameId() const { return _gameId; }
	GUI::SliderWidget *slider() const { return _qualitySlider; }
	GUI::StaticTextWidget *valueText() const { return _qualityValueText; }

private:
	// Updates _qualityValue as well as the text, so it is part of saving and not just display.
	void showQualityText();

	int _gameId;
	GUI::CheckboxWidget *_inEngineGuiCheck;
	GUI::CheckboxWidget *_gammaCheck;
	GUI::SliderWidget *_qualitySlider;
	GUI::StaticTextWidget *_qualityValueText;
	// The slider's value as of the last showQualityText(); this is what save() stores.
	int _qualityValue;
};

// Adds a slider for the start position of CD audio, from -2.00 to +2.00 seconds in hundredths.
class LoomVgaGameOptionsWidget : public QuarnOptionsContainerWidget {
public:
	LoomVgaGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain);

	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;
	void load() override;
	bool save() override;
	void defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
	                  const Common::String &overlayedLayout) const override;

	GUI::SliderWidget *slider() const { return _playbackSlider; }
	GUI::StaticTextWidget *valueText() const { return _playbackValueText; }

private:
	GUI::CheckboxWidget *_inEngineGuiCheck;
	GUI::SliderWidget *_playbackSlider;
	GUI::StaticTextWidget *_playbackValueText;
};

// Two independent sliders for positions in the intro track, both in hundredths of a second, and
// two checkboxes that exist only when the domain's platform is Sega CD.
class MI1CdGameOptionsWidget : public QuarnOptionsContainerWidget {
public:
	MI1CdGameOptionsWidget(GUI::GuiObject *boss, const Common::String &name, const Common::String &domain);

	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;
	void load() override;
	bool save() override;
	void defineLayout(GUI::ThemeEval &layouts, const Common::String &layoutName,
	                  const Common::String &overlayedLayout) const override;

	// One pointer answers for both Sega checkboxes, since they are created together.
	bool hasSegaChecks() const { return _segaColorsCheck != nullptr; }
	GUI::SliderWidget *introSlider() const { return _introSlider; }
	GUI::SliderWidget *outlookSlider() const { return _outlookSlider; }
	GUI::StaticTextWidget *introText() const { return _introValueText; }
	GUI::StaticTextWidget *outlookText() const { return _outlookValueText; }

private:
	GUI::CheckboxWidget *_inEngineGuiCheck;
	// Null by default because the constructor assigns these two only for Sega CD, while it sets
	// the other widget pointers in every case.
	GUI::CheckboxWidget *_segaColorsCheck = nullptr;
	GUI::CheckboxWidget *_segaWaitCursorCheck = nullptr;
	GUI::SliderWidget *_introSlider;
	GUI::StaticTextWidget *_introValueText;
	GUI::SliderWidget *_outlookSlider;
	GUI::StaticTextWidget *_outlookValueText;
};

} // namespace Quarn

#endif
