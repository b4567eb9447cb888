#ifndef GUI_TOOLTIP_H
#define GUI_TOOLTIP_H

// The small dialog that shows a widget's tooltip text near the mouse. It is never on the
// dialog stack; the first input closes it and still reaches the widget.

#include "common/array.h"
#include "common/ustr.h"
#include "gui/dialog.h"

namespace GUI {

class Widget;

class Tooltip : public Dialog {
public:
	Tooltip();

	// x, y: the mouse in overlay coordinates.
	void setup(Widget *widget, int x, int y);
	const Common::Array<Common::U32String> &lines() const { return _wrappedLines; }

	void handleMouseWheel(int x, int y, int direction) override;
	void receivedFocus(int = -1, int = -1) override {}
	void drawDialog(DrawLayer layer, bool resetClip = true) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleKeyDown(Common::KeyState state) override;
	void handleKeyUp(Common::KeyState state) override;
	void handleMouseMoved(int x, int y, int button) override;

private:
	// The position in the widget's own coordinates.
	int toWidgetX(int x) const;
	int toWidgetY(int y) const;

	Widget *_widget;
	int _maxWidth, _xdelta, _ydelta, _xpadding, _ypadding;
	Common::Array<Common::U32String> _wrappedLines;
};

} // namespace GUI

#endif
