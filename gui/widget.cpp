/*
 * Provides the base behaviour widgets share: linking to a boss, state flags, drawing and lookup.
 * Siblings form a singly linked chain through _next, and a widget's children form another that
 * starts at _firstWidget. Flag setters go through updateState, which derives the draw state, while
 * markAsDirty asks the next draw to repaint the widget and its children. Commands, wheel turns,
 * focus release and tickle registration are passed up to _boss, which must be set by then.
 */
#include "gui/widget.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "common/text-to-speech.h"
#include "gui/dialog.h"
#include "gui/gui-manager.h"

namespace GUI {

Widget::Widget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &tooltip)
    : GuiObject(x, y, w, h, scale), _type(0), _boss(boss), _next(nullptr), _hasFocus(false),
      _state(ThemeEngine::kStateEnabled), _tooltip(tooltip), _flags(0), _needsRedraw(true) {
	// An engine may build an options tab before any dialog hosts it.
	if (_boss)
		_next = _boss->setFirstWidget(this);
}

Widget::Widget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip)
    : Widget(boss, x, y, w, h, false, tooltip) {}

// Starts in the disabled draw state with no flags set; the first setFlags call brings _state in
// line.
Widget::Widget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip)
    : GuiObject(name), _type(0), _boss(boss), _next(nullptr), _hasFocus(false), _state(ThemeEngine::kStateDisabled),
      _tooltip(tooltip), _flags(0), _needsRedraw(true) {
	// An engine may build an options tab before any dialog hosts it.
	if (_boss)
		_next = _boss->setFirstWidget(this);
}

Widget::~Widget() {
	// Takes the rest of the chain along, so clear _next first when a single widget is to be
	// deleted.
	delete _next;
	_next = nullptr;
}

void Widget::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	assert(_boss);
	_boss->handleCommand(sender, cmd, data);
}

void Widget::handleMouseWheel(int x, int y, int direction) {
	assert(_boss);
	_boss->handleMouseWheel(x, y, direction);
}

void Widget::releaseFocus() {
	assert(_boss);
	_boss->releaseFocus();
}

void Widget::registerTickleWidget(Widget *widget) {
	assert(_boss);
	_boss->registerTickleWidget(widget);
}

void Widget::unregisterTickleWidget(Widget *widget) {
	assert(_boss);
	_boss->unregisterTickleWidget(widget);
}

// The order of the tests is the priority: disabled beats pressed, and pressed beats highlighted.
void Widget::updateState() {
	if (!(_flags & kWidgetEnabled))
		_state = ThemeEngine::kStateDisabled;
	else if (_flags & kWidgetPressed)
		_state = ThemeEngine::kStatePressed;
	else if (_flags & kWidgetHighlighted)
		_state = ThemeEngine::kStateHighlight;
	else
		_state = ThemeEngine::kStateEnabled;
}

void Widget::setFlags(int flags) {
	_flags = (uint16)(_flags | flags);
	updateState();
}

void Widget::clearFlags(int flags) {
	_flags = (uint16)(_flags & ~flags);
	updateState();
}

void Widget::setEnabled(bool e) {
	if (isEnabled() == e)
		return;
	if (e)
		setFlags(kWidgetEnabled);
	else
		clearFlags(kWidgetEnabled);
	markAsDirty();
}

void Widget::setVisible(bool e) {
	if (isVisible() == e)
		return;
	if (e) {
		clearFlags(kWidgetInvisible);
		markAsDirty();
	} else {
		setFlags(kWidgetInvisible);
		// A hidden widget no longer paints over its area.
		if (GuiManager::hasInstance())
			g_gui.scheduleTopDialogRedraw();
	}
}

void Widget::markAsDirty() {
	_needsRedraw = true;
	for (Widget *w = _firstWidget; w; w = w->_next)
		w->markAsDirty();
}

bool Widget::drawsRTL() const {
	return GuiManager::hasInstance() && g_gui.useRTL() && _useRTL;
}

void Widget::draw() {
	if (!isVisible() || !_boss->isVisible())
		return;
	ThemeEngine *theme = GuiManager::hasInstance() ? g_gui.theme() : nullptr;
	bool drew = false;
	Common::Rect oldClip;
	if (_needsRedraw && theme) {
		const int16 oldX = _x, oldY = _y;
		// drawWidget works with absolute coordinates in _x and _y, so they are swapped in for the
		// call and put back before the children are drawn.
		_x = getAbsX();
		_y = getAbsY();
		Common::Rect clip = theme->getClipRect();
		const Common::Rect bossRect = _boss->getRect();
		if (clip.intersects(bossRect))
			clip = clip.findIntersectingRect(bossRect);
		else
			clip = Common::Rect(0, 0, 0, 0);
		if (g_gui.useRTL()) {
			// Mirrors the position: on a 320 pixel wide overlay, x 10 with a width of 50 becomes
			// 260.
			_x = (int16)(g_system->getOverlayWidth() - _w - _x);
			clip.moveTo(_x, clip.top);
		}
		oldClip = theme->swapClipRect(clip);
		drawWidget();
		_x = oldX;
		_y = oldY;
		_needsRedraw = false;
		drew = true;
	}
	// Children are visited even if this widget needed no repaint. If it did, they draw inside its
	// clip, and the old clip returns only afterwards.
	for (Widget *w = _firstWidget; w; w = w->_next)
		w->draw();
	if (drew)
		theme->swapClipRect(oldClip);
}

// Makes up the link the constructor skips for a null boss; _boss must be set first.
void Widget::linkToBoss() {
	_next = _boss->setFirstWidget(this);
	_needsRedraw = true;
}

void Widget::read(const Common::U32String &text) {
	const Common::String &app = Common::ConfigManager::kApplicationDomain;
	if (!ConfMan.getBool(Settings::kTtsEnabled, app))
		return;
	Common::TextToSpeechManager *tts = g_system ? g_system->getTextToSpeechManager() : nullptr;
	if (tts && !text.empty())
		tts->speak(text, Common::TextToSpeechManager::QUEUE);
}

// Takes x and y relative to the chain's owner and passes them on relative to the widget hit. The
// first match ends the search, even if its findWidget returns null.
Widget *Widget::findWidgetInChainAt(Widget *w, int x, int y) {
	for (; w; w = w->_next) {
		if (x >= w->_x && x < w->_x + w->getWidth() && y >= w->_y && y < w->_y + w->getHeight())
			return w->findWidget(x - w->_x, y - w->_y);
	}
	return nullptr;
}

Widget *Widget::findWidgetInChain(Widget *w, const char *name) {
	for (; w; w = w->_next)
		if (w->_name == name)
			return w;
	return nullptr;
}

Widget *Widget::findWidgetInChainByType(Widget *w, uint32 type) {
	for (; w; w = w->_next)
		if (w->_type == type)
			return w;
	return nullptr;
}

// Unlike the searches by name and type, this one also asks each widget through containsWidget.
bool Widget::containsWidgetInChain(Widget *w, Widget *search) {
	for (; w; w = w->_next)
		if (w == search || w->containsWidget(search))
			return true;
	return false;
}

} // namespace GUI
