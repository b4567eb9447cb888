#include "gui/widget.h"

namespace GUI {

Widget *Widget::findWidgetInChain(Widget *start, const char *name) {
	for (Widget *w = start; w; w = w->_next)
		if (w->_name == name)
			return w;
	return nullptr;
}

} // namespace GUI
