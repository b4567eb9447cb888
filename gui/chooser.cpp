/*
 * Shows a list of texts and closes with the index of the selected one as its result, or -1 on
 * Cancel. Choose stays disabled until a row is selected, while activating or double-clicking a row
 * takes the same path as the button.
 */
#include "gui/chooser.h"

#include "common/translation.h"
#include "gui/widget.h"
#include "gui/widgets/list.h"

namespace GUI {

ChooserDialog::ChooserDialog(const Common::U32String &title, const Common::String &dialogId) : Dialog(dialogId) {
	new StaticTextWidget(this, dialogId + ".Headline", title);
	_list = new ListWidget(this, dialogId + ".List");
	_list->setNumberingMode(-1);
	_list->setEditable(false);
	new ButtonWidget(this, dialogId + ".Cancel", _("Cancel"), Common::U32String(), kCloseCmd);
	_chooseButton = new ButtonWidget(this, dialogId + ".Choose", _("Choose"), Common::U32String(), kChooseCmd);
	_chooseButton->setEnabled(false);
}

void ChooserDialog::setList(const Common::U32StringArray &list) {
	_list->setList(list);
}

void ChooserDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kChooseCmd:
		case kListCmdActivated:
		case kListCmdDoubleClicked:
			if (_list->isEditing())
				_list->endEditMode();
			setResult(_list->getSelected());
			close();
			break;
		case kListCmdSelectionChanged:
			_chooseButton->setEnabled(_list->getSelected() >= 0);
			_chooseButton->markAsDirty();
			break;
		// The result has to be in place before the base class handles the command and closes the
		// dialog.
		case kCloseCmd:
			setResult(-1);
			Dialog::handleCommand(sender, cmd, data);
			break;
		default:
			Dialog::handleCommand(sender, cmd, data);
	}
}

} // namespace GUI
