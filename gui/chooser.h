#ifndef GUI_CHOOSER_H
#define GUI_CHOOSER_H

// A dialog that lets the user pick one text of a list, or cancel. It borrows a browser-like
// layout of the theme (a headline, a list, Cancel and Choose); runModal answers the index of
// the chosen text in the list given to setList, or -1.

#include "gui/dialog.h"

namespace GUI {

class ButtonWidget;
class ListWidget;

constexpr uint32 kChooseCmd = fourCC("Chos");

class ChooserDialog : public Dialog {
public:
	ChooserDialog(const Common::U32String &title, const Common::String &dialogId = "Browser");

	void setList(const Common::U32StringArray &list);
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

	ListWidget *list() const { return _list; }
	ButtonWidget *chooseButton() const { return _chooseButton; }

private:
	ListWidget *_list;
	ButtonWidget *_chooseButton;
};

} // namespace GUI

#endif
