/*
 * Fills a list with the themes the theme engine reports as usable and keeps the id and name of the
 * row the user picks. Each open() rebuilds _themes and the visible rows in the same order, so a
 * row number doubles as an index into _themes, which handleCommand() relies on.
 */
#include "gui/themebrowser.h"

#include "common/translation.h"
#include "gui/chooser.h"
#include "gui/gui-manager.h"
#include "gui/widget.h"
#include "gui/widgets/list.h"

namespace GUI {

ThemeBrowser::ThemeBrowser() : Dialog("Browser") {
	setBackground(ThemeEngine::kDialogBackgroundPlain);
	new StaticTextWidget(this, "Browser.Headline", _("Select a Theme"));
	_listWidget = new ListWidget(this, "Browser.List");
	_listWidget->setNumberingMode(-1);
	_listWidget->setEditable(false);
	new ButtonWidget(this, "Browser.Cancel", _("Cancel"), Common::U32String(), kCloseCmd);
	new ButtonWidget(this, "Browser.Choose", _("Choose"), Common::U32String(), kChooseCmd);
}

void ThemeBrowser::open() {
	updateListing();
	Dialog::open();
}

void ThemeBrowser::updateListing() {
	ThemeEngine::ThemeDescList found;
	ThemeEngine::listUsableThemes(found);
	_themes.clear();
	const Common::String current = g_gui.theme() ? g_gui.theme()->getThemeId() : Common::String();
	int preselected = 0;
	Common::U32StringArray rows;
	for (const ThemeEngine::ThemeDescriptor &t : found) {
		// The size before the push is the index this theme is about to get: with two themes
		// already stored, row 2 is preselected. If no id matches, row 0 stays.
		if (t.id == current)
			preselected = (int)_themes.size();
		_themes.push_back(t);
		// A theme names itself: shown as it stands.
		rows.push_back(ListWidget::escapeString(t.name.decode()));
	}
	_listWidget->setList(rows);
	_listWidget->scrollTo(0);
	_listWidget->setSelected(preselected);
	g_gui.scheduleTopDialogRedraw();
}

void ThemeBrowser::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kChooseCmd:
		case kListCmdActivated:
		case kListCmdDoubleClicked: {
			const int selected = _listWidget->getSelected();
			// Without a valid row the command is dropped and the dialog stays open.
			if (selected < 0 || selected >= (int)_themes.size())
				break;
			_selectedId = _themes[selected].id;
			_selectedName = _themes[selected].name;
			setResult(1);
			close();
			break;
		}
		default:
			Dialog::handleCommand(sender, cmd, data);
	}
}

} // namespace GUI
