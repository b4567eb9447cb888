#ifndef GUI_WIDGETS_POPUP_H
#define GUI_WIDGETS_POPUP_H

// The closed choice field: it shows the label of the selected (label, tag) entry, opens its
// list in a small modal dialog on a press and reports the chosen tag with its command. The
// same dialog serves the drop-down button's arrow.

#include "common/array.h"
#include "gui/dialog.h"
#include "gui/widget.h"

namespace GUI {

class PopUpDialog : public Dialog {
public:
	PopUpDialog(Widget *boss, const Common::String &name, int clickX, int clickY);

	void setPosition(int x, int y) {
		_x = (int16)x;
		_y = (int16)y;
	}
	void setWidth(int w) { _w = (uint16)w; }
	void setLineHeight(int h) { _lineHeight = h; }
	void setPadding(int left, int right) {
		_leftPadding = left;
		_rightPadding = right;
	}
	void appendEntry(const Common::U32String &label) { _entries.push_back(label); }
	void clearEntries() { _entries.clear(); }
	void setSelection(int item);
	int getSelection() const { return _selection; }
	bool twoColumns() const { return _twoColumns; }
	int entriesPerColumn() const { return _entriesPerColumn; }

	void reflowLayout() override {}
	void handleMouseWheel(int x, int y, int direction) override;
	void open() override;
	void drawDialog(DrawLayer layer, bool resetClip = true) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleKeyDown(Common::KeyState state) override;
	void handleMouseMoved(int x, int y, int button) override;
	void handleMouseLeft(int button) override;

protected:
	// -1 outside the entries; x, y relative to the dialog.
	int findItem(int x, int y) const;
	void drawMenuEntry(int entry, bool highlighted);
	void moveUp();
	void moveDown();

	Widget *_opener;
	int _clickX, _clickY;
	int _selection;
	int _initialSelection;
	uint32 _openTime;
	bool _twoColumns;
	int _entriesPerColumn;
	int _leftPadding, _rightPadding;
	int _lineHeight;
	int _lastSpokenEntry;
	Common::Array<Common::U32String> _entries; // an empty label is a separator
};

class PopUpWidget : public Widget, public CommandSender {
public:
	struct Entry {
		Common::U32String label; // empty: a separator
		uint32 tag;
	};

	PopUpWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String(),
	            uint32 cmd = 0);
	PopUpWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip = Common::U32String(),
	            uint32 cmd = 0);

	void appendEntry(const Common::U32String &label, uint32 tag = (uint32)-1);
	void appendEntry(const Common::String &label, uint32 tag = (uint32)-1);
	void clearEntries();
	int numEntries() const { return (int)_entries.size(); }
	// Outside the entries selects none. Sends nothing.
	void setSelected(int item);
	void setSelectedTag(uint32 tag);
	int getSelected() const { return _selectedItem; }
	uint32 getSelectedTag() const { return _selectedItem >= 0 ? _entries[_selectedItem].tag : (uint32)-1; }
	void setCmd(uint32 cmd) { _cmd = cmd; }

	void reflowLayout() override;
	void handleMouseWheel(int x, int y, int direction) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseEntered(int button) override;
	void handleMouseLeft(int button) override;

protected:
	void drawWidget() override;

	Common::Array<Entry> _entries;
	int _selectedItem;
	int _leftPadding, _rightPadding;
	uint32 _cmd;
};

} // namespace GUI

#endif
