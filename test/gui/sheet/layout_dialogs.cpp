#include "test/gui/sheet/layout_dialogs.h"

#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

namespace TestSupport {

namespace {

using GUI::ThemeEngine;

Common::U32String text(const char *s) {
	return Common::U32String(s);
}

Common::Rect area(int16 x, int16 y, int w, int h) {
	return Common::Rect(x, y, (int16)(x + w), (int16)(y + h));
}

// A list with a few rows, the second selected, and its scroll bar.
class ListStandIn : public GUI::Widget {
public:
	ListStandIn(GUI::GuiObject *boss, const char *name) : GUI::Widget(boss, name) {
		_type = kListStandIn;
		setEnabled(true);
	}

protected:
	void drawWidget() override {
		ThemeEngine &theme = *g_gui.theme();
		const int bar = g_gui.xmlEval()->getVar("Globals.Scrollbar.Width", 15);
		theme.drawWidgetBackground(area(_x, _y, _w, _h), ThemeEngine::kWidgetBackgroundBorder);
		const int line = theme.getFontHeight() + 2;
		static const char *const games[] = {"Castle of the Drowned Bell", "Marlock Island", "The Tin Lantern",
		                                    "Weather Over Quarn"};
		for (int i = 0; i < 4 && (i + 1) * line + 4 < _h; ++i)
			theme.drawText(area((int16)(_x + 4), (int16)(_y + 3 + i * line), _w - bar - 8, line), text(games[i]),
			               _state, Graphics::kTextAlignLeft,
			               i == 1 ? ThemeEngine::kTextInversionFocus : ThemeEngine::kTextInversionNone, 0, true);
		theme.drawScrollbar(area((int16)(_x + _w - bar), _y, bar, _h), 0, _h / 3, ThemeEngine::kScrollbarStateNo);
	}
};

// An edit field holding a text.
class EditStandIn : public GUI::Widget {
public:
	EditStandIn(GUI::GuiObject *boss, const char *name, const char *content)
	    : GUI::Widget(boss, name), _content(content) {
		_type = GUI::kEditTextWidget;
		setEnabled(true);
	}

protected:
	void drawWidget() override {
		ThemeEngine &theme = *g_gui.theme();
		theme.drawWidgetBackground(area(_x, _y, _w, _h), ThemeEngine::kWidgetBackgroundEditText);
		theme.drawText(area((int16)(_x + 2), _y, _w - 4, _h), _content, _state, Graphics::kTextAlignLeft,
		               ThemeEngine::kTextInversionNone, 0, false);
	}

private:
	Common::U32String _content;
};

class PopUpStandIn : public GUI::Widget {
public:
	PopUpStandIn(GUI::GuiObject *boss, const char *name, const char *selected)
	    : GUI::Widget(boss, name), _selected(selected) {
		_type = kPopUpStandIn;
		setEnabled(true);
	}

protected:
	void drawWidget() override { g_gui.theme()->drawPopUpWidget(area(_x, _y, _w, _h), _selected, 0, _state, false); }

private:
	Common::U32String _selected;
};

// The tab strip, the audio tab active; the audio tab's entries are its children, placed by
// their own layout below the strip.
class TabStandIn : public GUI::OptionsContainerWidget {
public:
	TabStandIn(GUI::GuiObject *boss, const char *name, const char *contentLayout)
	    : GUI::OptionsContainerWidget(boss, name, contentLayout, Common::String()) {
		_type = GUI::kTabWidget;
		setEnabled(true);
		static const char *const titles[] = {"Graphics", "Audio", "Volume", "MIDI", "MT-32", "Paths", "GUI", "Misc"};
		for (const char *t : titles)
			_titles.push_back(text(t));
	}
	int16 getChildY() const override {
		return (int16)(getAbsY() + g_gui.xmlEval()->getVar("Globals.TabWidget.Tab.Height", 27));
	}

	TabRow row() const {
		ThemeEngine &theme = *g_gui.theme();
		GUI::ThemeEval &eval = *g_gui.xmlEval();
		const int minWidth = eval.getVar("Globals.TabWidget.Tab.Width", 40);
		const int spacing = eval.getVar("Globals.TabWidget.TitleSpacing", 10);
		TabRow r{eval.getVar("Globals.TabWidget.Tab.Height", 27), Common::Array<int>(), 1};
		for (const Common::U32String &t : _titles)
			r.widths.push_back(MAX(minWidth, theme.getStringWidth(t) + 2 * spacing));
		return r;
	}

protected:
	void drawWidget() override {
		const TabRow r = row();
		g_gui.theme()->drawTab(area(_x, _y, _w, _h), r.height, r.widths, _titles, r.active, false,
		                       Graphics::kTextAlignVTop);
	}

private:
	Common::Array<Common::U32String> _titles;
};

GUI::ButtonWidget *button(GUI::GuiObject *boss, const char *name, const char *label) {
	return new GUI::ButtonWidget(boss, name, text(label));
}

GUI::StaticTextWidget *label(GUI::GuiObject *boss, const char *name, const char *s) {
	return new GUI::StaticTextWidget(boss, name, text(s));
}

} // namespace

TabRow tabRowOf(const GUI::Widget &tab) {
	return static_cast<const TabStandIn &>(tab).row();
}

LauncherLayoutDialog::LauncherLayoutDialog() : GUI::Dialog("Launcher") {
	setBackground(ThemeEngine::kDialogBackgroundMain);
	button(this, "Launcher.HelpButton", "?");
	label(this, "Launcher.Version", "Vantrel");
	label(this, "Launcher.SearchDesc", "Search:");
	new EditStandIn(this, "Launcher.Search", "lantern");
	button(this, "Launcher.SearchClearButton", "C");
	label(this, "Launcher.laGroupPopupDesc", "Group:");
	new PopUpStandIn(this, "Launcher.laGroupPopup", "Engine");
	new ListStandIn(this, "Launcher.GameList");
	static const char *const buttons[][2] = {
	    {"LoadGameButton", "Load..."},      {"AddGameButton", "Add Game..."},       {"DownloadGamesButton", "Download"},
	    {"EditGameButton", "Edit Game..."}, {"RemoveGameButton", "Remove Game"},    {"QuitButton", "Quit"},
	    {"AboutButton", "About"},           {"OptionsButton", "Global Options..."}, {"StartButton", "Start"}};
	for (const auto &b : buttons)
		button(this, ("Launcher." + Common::String(b[0])).c_str(), b[1]);
}

GlobalOptionsLayoutDialog::GlobalOptionsLayoutDialog() : GUI::Dialog("GlobalOptions") {
	TabStandIn *tab = new TabStandIn(this, "GlobalOptions.TabWidget", "GlobalOptions_Audio");
	button(this, "GlobalOptions.Cancel", "Cancel");
	button(this, "GlobalOptions.Apply", "Apply");
	button(this, "GlobalOptions.Ok", "OK");

	label(tab, "GlobalOptions_Audio.auMidiPopupDesc", "Music device:");
	new PopUpStandIn(tab, "GlobalOptions_Audio.auMidiPopup", "AdLib emulator");
	label(tab, "GlobalOptions_Audio.auOPLPopupDesc", "AdLib emulator:");
	new PopUpStandIn(tab, "GlobalOptions_Audio.auOPLPopup", "MAME OPL emulator");
	label(tab, "GlobalOptions_Audio.subToggleDesc", "Text and speech:");
	_subtitles = new GUI::RadiobuttonGroup(tab);
	new GUI::RadiobuttonWidget(tab, "GlobalOptions_Audio.subToggleSpeechOnly", _subtitles, 0, text("Speech"));
	new GUI::RadiobuttonWidget(tab, "GlobalOptions_Audio.subToggleSubOnly", _subtitles, 1, text("Subtitles"));
	new GUI::RadiobuttonWidget(tab, "GlobalOptions_Audio.subToggleSubBoth", _subtitles, 2, text("Both"));
	_subtitles->setValue(2);
	label(tab, "GlobalOptions_Audio.subSubtitleSpeedDesc", "Subtitle speed:");
	GUI::SliderWidget *speed = new GUI::SliderWidget(tab, "GlobalOptions_Audio.subSubtitleSpeedSlider");
	speed->setMinValue(0);
	speed->setMaxValue(255);
	speed->setValue(160);
	label(tab, "GlobalOptions_Audio.subSubtitleSpeedLabel", "160");
}

GlobalOptionsLayoutDialog::~GlobalOptionsLayoutDialog() {
	delete _subtitles;
}

} // namespace TestSupport
