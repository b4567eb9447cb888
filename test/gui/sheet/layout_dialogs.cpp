/*
 * Fills two dialogs with real toolkit widgets and fixed content, so that they can be laid out and
 * drawn without the program's own launcher or options code. Small helpers create each widget under
 * a given parent with the layout name that decides its place, and the constructors call them in
 * turn. The buttons get no command, so the dialogs are for showing and not for operating. A
 * separate reader turns a live tab widget into the numbers needed to describe its tab row.
 */
#include "test/gui/sheet/layout_dialogs.h"

#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/list.h"
#include "gui/widgets/popup.h"
#include "gui/widgets/tab.h"

#include <cstring>

namespace TestSupport {

namespace {

using GUI::ThemeEngine;

Common::U32String text(const char *s) {
	return Common::U32String(s);
}

Common::Rect area(int16 x, int16 y, int w, int h) {
	return Common::Rect(x, y, (int16)(x + w), (int16)(y + h));
}

// The game list: a few rows, the second selected.
void gameList(GUI::GuiObject *boss, const char *name) {
	GUI::ListWidget *list = new GUI::ListWidget(boss, name);
	list->setNumberingMode(-1);
	list->setEditable(false);
	Common::U32StringArray games;
	for (const char *g : {"Castle of the Drowned Bell", "Marlock Island", "The Tin Lantern", "Weather Over Quarn"})
		games.push_back(text(g));
	// The list is set before the selection, whose zero-based index 1 then means "Marlock Island".
	list->setList(games);
	list->setSelected(1);
}

// The wanted text is the only entry, so index 0 always selects it; the closed pop-up shows nothing
// else.
GUI::PopUpWidget *popUp(GUI::GuiObject *boss, const char *name, const char *selected) {
	GUI::PopUpWidget *p = new GUI::PopUpWidget(boss, name);
	p->appendEntry(Common::String(selected), 0);
	p->setSelected(0);
	return p;
}

GUI::ButtonWidget *button(GUI::GuiObject *boss, const char *name, const char *label) {
	return new GUI::ButtonWidget(boss, name, text(label));
}

GUI::StaticTextWidget *label(GUI::GuiObject *boss, const char *name, const char *s) {
	return new GUI::StaticTextWidget(boss, name, text(s));
}

} // namespace

// The cast is unchecked: the caller must pass a TabWidget. The active tab is counted from the
// first visible one, so with tabs 2 to 5 visible and tab 3 active the result is 1; a tab scrolled
// off to the left gives a negative number.
TabRow tabRowOf(const GUI::Widget &widget) {
	const GUI::TabWidget &tab = static_cast<const GUI::TabWidget &>(widget);
	TabRow r{tab.getTabHeight(), Common::Array<int>(), tab.getActiveTab() - tab.getFirstVisible()};
	// The second condition keeps the index within the existing tabs, whatever the last visible one
	// is reported to be.
	for (int i = tab.getFirstVisible(); i <= tab.getLastVisible() && i < tab.getTabCount(); ++i)
		r.widths.push_back(tab.getTabWidth(i));
	return r;
}

LauncherLayoutDialog::LauncherLayoutDialog() : GUI::Dialog("Launcher") {
	setBackground(ThemeEngine::kDialogBackgroundMain);
	button(this, "Launcher.HelpButton", "?");
	label(this, "Launcher.Version", "Vantrel");
	label(this, "Launcher.SearchDesc", "Search:");
	new GUI::EditTextWidget(this, "Launcher.Search", text("lantern"));
	button(this, "Launcher.SearchClearButton", "C");
	label(this, "Launcher.laGroupPopupDesc", "Group:");
	popUp(this, "Launcher.laGroupPopup", "Engine");
	gameList(this, "Launcher.GameList");
	static const char *const buttons[][2] = {
	    {"LoadGameButton", "Load..."},      {"AddGameButton", "Add Game..."},       {"DownloadGamesButton", "Download"},
	    {"EditGameButton", "Edit Game..."}, {"RemoveGameButton", "Remove Game"},    {"QuitButton", "Quit"},
	    {"AboutButton", "About"},           {"OptionsButton", "Global Options..."}, {"StartButton", "Start"}};
	// The layout name is the prefix plus the short name, as in "Launcher.QuitButton". The
	// temporary string lives until the call returns.
	for (const auto &b : buttons)
		button(this, ("Launcher." + Common::String(b[0])).c_str(), b[1]);
}

GlobalOptionsLayoutDialog::GlobalOptionsLayoutDialog() : GUI::Dialog("GlobalOptions") {
	GUI::TabWidget *tab = new GUI::TabWidget(this, "GlobalOptions.TabWidget");
	// Only the audio tab has entries; it is the one shown.
	static const char *const titles[] = {"Graphics", "Audio", "Volume", "MIDI", "MT-32", "Paths", "GUI", "Misc"};
	// strcmp is non-zero for every title but "Audio", so the other tabs get an empty layout name.
	for (const char *t : titles)
		tab->addTab(text(t), strcmp(t, "Audio") ? Common::String() : Common::String("GlobalOptions_Audio"));
	// Made active before the entries are created, since the widgets below name only the tab widget
	// as their parent and not a page of it.
	tab->setActiveTab(1);
	// These three have the dialog as parent, so they stay outside the tab pages.
	button(this, "GlobalOptions.Cancel", "Cancel");
	button(this, "GlobalOptions.Apply", "Apply");
	button(this, "GlobalOptions.Ok", "OK");

	label(tab, "GlobalOptions_Audio.auMidiPopupDesc", "Music device:");
	popUp(tab, "GlobalOptions_Audio.auMidiPopup", "AdLib emulator");
	label(tab, "GlobalOptions_Audio.auOPLPopupDesc", "AdLib emulator:");
	popUp(tab, "GlobalOptions_Audio.auOPLPopup", "MAME OPL emulator");
	label(tab, "GlobalOptions_Audio.subToggleDesc", "Text and speech:");
	_subtitles = new GUI::RadiobuttonGroup(tab);
	new GUI::RadiobuttonWidget(tab, "GlobalOptions_Audio.subToggleSpeechOnly", _subtitles, 0, text("Speech"));
	new GUI::RadiobuttonWidget(tab, "GlobalOptions_Audio.subToggleSubOnly", _subtitles, 1, text("Subtitles"));
	new GUI::RadiobuttonWidget(tab, "GlobalOptions_Audio.subToggleSubBoth", _subtitles, 2, text("Both"));
	// Set once all three buttons have joined the group, so that the one with value 2, "Both", is
	// there to be marked.
	_subtitles->setValue(2);
	label(tab, "GlobalOptions_Audio.subSubtitleSpeedDesc", "Subtitle speed:");
	GUI::SliderWidget *speed = new GUI::SliderWidget(tab, "GlobalOptions_Audio.subSubtitleSpeedSlider");
	speed->setMinValue(0);
	speed->setMaxValue(255);
	// 160 of 255 puts the slider at about 63 percent. The label after it repeats the number as
	// fixed text and does not follow the slider.
	speed->setValue(160);
	label(tab, "GlobalOptions_Audio.subSubtitleSpeedLabel", "160");
}

// The dialog keeps the group's pointer for this: the radio buttons were only handed it.
GlobalOptionsLayoutDialog::~GlobalOptionsLayoutDialog() {
	delete _subtitles;
}

} // namespace TestSupport
