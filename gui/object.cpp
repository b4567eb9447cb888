/*
 * Keeps the rectangle and the child chain that GUI elements share. The rectangle comes either from
 * explicit numbers through resize or, for a named element, from the theme when reflowLayout runs.
 * Until that first reflow a named element sits far off screen with no size.
 */
#include "gui/object.h"

#include "common/textconsole.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

namespace GUI {

// The product is cut, not rounded: at a factor of 1.5, 5 becomes 7, while -1 stays -1. Without a
// GUI manager the factor is 1.
int scaleValue(int value) {
	if (value <= 0)
		return value;
	const float scale = GuiManager::hasInstance() ? g_gui.getScaleFactor() : 1.0f;
	return (int)((float)value * scale);
}

GuiObject::GuiObject(int x, int y, int w, int h, bool scale) : _useRTL(true), _firstWidget(nullptr) {
	GuiObject::resize(x, y, w, h, scale);
}

GuiObject::GuiObject(const Common::String &name)
    : _x(-1000), _y(-1000), _w(0), _h(0), _useRTL(true), _name(name), _firstWidget(nullptr) {}

GuiObject::~GuiObject() {
	delete _firstWidget;
	_firstWidget = nullptr;
}

void GuiObject::resize(int x, int y, int w, int h, bool scale) {
	if (scale) {
		x = scaleValue(x);
		y = scaleValue(y);
		w = scaleValue(w);
		h = scaleValue(h);
	}
	_x = (int16)x;
	_y = (int16)y;
	_w = (uint16)w;
	_h = (uint16)h;
}

void GuiObject::reflowLayout() {
	if (_name.empty())
		return;
	// The -1 marks a size the layout did not supply, which is as fatal as an unknown name.
	int16 w = -1, h = -1;
	bool rtl = true;
	ThemeEval *eval = g_gui.xmlEval();
	if (!eval || !eval->getWidgetData(_name, _x, _y, w, h, rtl) || w == -1 || h == -1)
		error("Unable to load widget position for '%s'. Please check your theme files for theme '%s'", _name.c_str(),
		      g_gui.theme() ? g_gui.theme()->getThemeId().c_str() : "");
	_w = (uint16)w;
	_h = (uint16)h;
	_useRTL = rtl;
}

void GuiObject::removeWidget(Widget *del) {
	if (!del)
		return;
	if (del == _firstWidget) {
		_firstWidget = del->_next;
		// Clearing the link keeps the detached widget from still leading to its former siblings.
		del->_next = nullptr;
		return;
	}
	for (Widget *w = _firstWidget; w; w = w->_next) {
		if (w->_next == del) {
			w->_next = del->_next;
			del->_next = nullptr;
			return;
		}
	}
}

} // namespace GUI
