#ifndef TEST_GUI_SHEET_OPTIONS_TEST_DIALOG_H
#define TEST_GUI_SHEET_OPTIONS_TEST_DIALOG_H

// An options dialog with every shared tab over the global options' layouts, for the tests and
// the harness until the program's own options dialogs build on the base. Like the global
// options it creates its tabs in build, so a rebuild makes them anew.

#include "gui/options.h"

namespace TestSupport {

class OptionsTestDialog : public GUI::OptionsDialog {
public:
	explicit OptionsTestDialog(const Common::String &domain);

	void build() override;
	void clean() override;
	// The tabs and their buttons without loading the domain.
	void createTabs();
	int builds() const { return _builds; }
	// -1 when no keymap has an action.
	int keymapTabId() const { return _keymapTabId; }
	Common::RemapWidget *remapWidget() const { return _keymapperWidget; }

private:
	int _keymapTabId = -1;
	int _builds = 0;
};

} // namespace TestSupport

#endif
