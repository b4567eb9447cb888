#ifndef GUI_HELP_H
#define GUI_HELP_H

// The program's general help: one tab per Markdown page (the built-in pages, then the
// platform's), each shown by a rich text widget, and a Close button.

#include "gui/dialog.h"

namespace GUI {

class TabWidget;

// (title, image pack, Markdown text); a table ends with a null title.
struct HelpMessage {
	const char *title;
	const char *imagePack;
	const char *text;
};

extern const HelpMessage kHelpPages[];

class HelpDialog : public Dialog {
public:
	HelpDialog();

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

	// Titles and texts go through the translation manager.
	void addTabs(const HelpMessage *pages);
	TabWidget *tabs() const { return _tab; }

private:
	TabWidget *_tab;
};

} // namespace GUI

#endif
