#ifndef GUI_THEMEBROWSER_H
#define GUI_THEMEBROWSER_H

// The list from which the user picks the GUI theme: every usable theme, the one in use
// preselected. runModal answers 1 when one was chosen; its id and name are kept.

#include "gui/dialog.h"
#include "gui/theme-engine.h"

namespace GUI {

class ListWidget;

class ThemeBrowser : public Dialog {
public:
	ThemeBrowser();

	void open() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

	const Common::String &getSelected() const { return _selectedId; }
	const Common::String &getSelectedName() const { return _selectedName; }
	ListWidget *list() const { return _listWidget; }

private:
	void updateListing();

	Common::Array<ThemeEngine::ThemeDescriptor> _themes;
	Common::String _selectedId, _selectedName;
	ListWidget *_listWidget;
};

} // namespace GUI

#endif
