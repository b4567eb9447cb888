#ifndef GUI_DIALOG_H
#define GUI_DIALOG_H

namespace GUI {

// A modal dialog: runModal shows it until it closes and answers its result.
class Dialog {
public:
	virtual ~Dialog() {}
	virtual int runModal() = 0;
};

} // namespace GUI

#endif
