#ifndef GUI_WIDGET_H
#define GUI_WIDGET_H

#include "common/str.h"

namespace GUI {

// What the theme's layouts see of a widget: its layout name, the next widget of its dialog and
// the smallest size its content needs. The toolkit's widgets build on it.
class Widget {
public:
	// The layout name joins the dialog's layout name and the widget's entry with a point,
	// e.g. "Launcher.StartButton".
	explicit Widget(const Common::String &name) : _next(nullptr), _name(name) {}
	virtual ~Widget() {}

	const Common::String &getName() const { return _name; }

	// Both arrive as -1; a widget without a minimum leaves them so.
	virtual void getMinSize(int &width, int &height) {
		(void)width;
		(void)height;
	}

	// The first widget from start along the sibling links (containers are not entered) whose
	// layout name is exactly name; null when none is.
	static Widget *findWidgetInChain(Widget *start, const char *name);

	Widget *_next;

protected:
	Common::String _name;
};

} // namespace GUI

#endif
