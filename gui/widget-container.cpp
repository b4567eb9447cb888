// Pictures, containers, option tabs, path fields and the clear button.
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "gui/dialog.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

namespace GUI {

// --- GraphicsWidget ---

GraphicsWidget::GraphicsWidget(GuiObject *boss, int x, int y, int w, int h, bool scale,
                               const Common::U32String &tooltip)
    : Widget(boss, x, y, w, h, scale, tooltip), _alphaType(Graphics::ALPHA_OPAQUE) {
	setFlags(kWidgetEnabled | kWidgetClearBackground);
	_type = kGraphicsWidget;
}

GraphicsWidget::GraphicsWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip)
    : GraphicsWidget(boss, x, y, w, h, false, tooltip) {}

GraphicsWidget::GraphicsWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip)
    : Widget(boss, name, tooltip), _alphaType(Graphics::ALPHA_OPAQUE) {
	setFlags(kWidgetEnabled | kWidgetClearBackground);
	_type = kGraphicsWidget;
}

void GraphicsWidget::setGfx(const SharedSurface &gfx) {
	// Cleared first, so a null or pixel-less picture, or a hidden widget, ends up with none; a
	// picture set while hidden is not remembered for later.
	_gfx.reset();
	if (!gfx || !gfx->getPixels() || !isVisible())
		return;
	// The widget takes the picture's size, so drawWidget() adds no offset unless the widget is
	// resized afterwards.
	_w = (uint16)gfx->w;
	_h = (uint16)gfx->h;
	_alphaType = gfx->rawSurface().detectAlpha();
	_gfx = gfx;
}

void GraphicsWidget::setGfx(const Graphics::Surface *gfx, bool scale) {
	if (!gfx || !gfx->getPixels()) {
		setGfx(SharedSurface());
		return;
	}
	// A paletted surface is refused and the current picture stays, whereas a null one clears it.
	if (gfx->format.isCLUT8()) {
		warning("GraphicsWidget::setGfx got paletted surface passed");
		return;
	}
	setGfx(copyForWidget(*gfx, scale));
}

void GraphicsWidget::setGfx(int w, int h, int r, int g, int b) {
	_gfx.reset();
	if (!isVisible())
		return;
	// -1 takes the widget's own size for that side. The widget is not resized here: at 120 by 40,
	// a call with -1 and 10 makes a 120 by 10 picture, which drawWidget() puts 15 below the top.
	if (w == -1)
		w = _w;
	if (h == -1)
		h = _h;
	if (w <= 0 || h <= 0)
		return;
	_gfx = colourPicture(w, h, r, g, b);
	_alphaType = Graphics::ALPHA_OPAQUE;
}

void GraphicsWidget::setGfxFromTheme(const char *name) {
	ThemeEngine *theme = GuiManager::hasInstance() ? g_gui.theme() : nullptr;
	// Without a GUI manager or theme, the empty surface passed on clears the picture.
	setGfx(theme ? theme->getBitmap(name) : SharedSurface());
}

void GraphicsWidget::drawWidget() {
	if (!_gfx)
		return;
	g_gui.theme()->drawSurface(Common::Point(_x + (_w - _gfx->w) / 2, _y + (_h - _gfx->h) / 2), *_gfx,
	                           _alphaType != Graphics::ALPHA_OPAQUE);
}

// --- ContainerWidget ---

ContainerWidget::ContainerWidget(GuiObject *boss, int x, int y, int w, int h, bool scale)
    : Widget(boss, x, y, w, h, scale), _backgroundType(ThemeEngine::kWidgetBackgroundBorder) {
	setFlags(kWidgetEnabled | kWidgetClearBackground);
	_type = kContainerWidget;
}

ContainerWidget::ContainerWidget(GuiObject *boss, const Common::String &name)
    : Widget(boss, name), _backgroundType(ThemeEngine::kWidgetBackgroundBorder) {
	setFlags(kWidgetEnabled | kWidgetClearBackground);
	_type = kContainerWidget;
}

// Calls the boss directly, since this class's own removeWidget() would also go to
// Widget::removeWidget() while the chain is being walked.
ContainerWidget::~ContainerWidget() {
	// The boss forgets every child before the chain goes.
	for (Widget *w = _firstWidget; w; w = w->_next)
		_boss->removeWidget(w);
}

bool ContainerWidget::containsWidget(Widget *widget) const {
	return containsWidgetInChain(_firstWidget, widget);
}

// A point that hits no child belongs to the container itself, so the answer is not null.
Widget *ContainerWidget::findWidget(int x, int y) {
	Widget *w = findWidgetInChainAt(_firstWidget, x, y);
	return w ? w : this;
}

void ContainerWidget::removeWidget(Widget *widget) {
	// The boss is told as well; when it is itself a container of this kind, it passes the removal
	// on to its own boss, so the outer levels hear of it too.
	_boss->removeWidget(widget);
	Widget::removeWidget(widget);
}

void ContainerWidget::drawWidget() {
	g_gui.theme()->drawWidgetBackground(Common::Rect(_x, _y, _x + _w, _y + _h), _backgroundType);
}

// --- OptionsContainerWidget ---

OptionsContainerWidget::OptionsContainerWidget(GuiObject *boss, const Common::String &name,
                                               const Common::String &dialogLayout, const Common::String &domain)
    : Widget(boss, name), _domain(domain), _dialogLayout(dialogLayout), _parentDialog(nullptr) {}

OptionsContainerWidget::~OptionsContainerWidget() {
	for (Widget *w = _firstWidget; w && _boss; w = w->_next)
		_boss->removeWidget(w);
}

void OptionsContainerWidget::reflowLayout() {
	Widget::reflowLayout();
	ThemeEval *eval = g_gui.xmlEval();
	// The layout must be defined before it can place the children, and both steps come before the
	// children's own reflow and the measuring below. An empty _dialogLayout skips them.
	if (!_dialogLayout.empty() && eval) {
		defineLayout(*eval, _dialogLayout, _name);
		eval->reflowDialogLayout(_dialogLayout, _firstWidget);
	}
	for (Widget *w = _firstWidget; w; w = w->_next)
		w->reflowLayout();

	// Grow to enclose the children, so a scroll container can scroll over all of them.
	int top = getAbsY(), bottom = getAbsY() + _h;
	for (Widget *w = _firstWidget; w; w = w->_next) {
		top = MIN<int>(top, w->getAbsY());
		bottom = MAX<int>(bottom, w->getAbsY() + w->getHeight());
	}
	// Measuring starts from the widget's own edges, so small children do not shrink it: top 100
	// and height 50 with a child from 140 to 200 give 100. A child above the top adds height too,
	// but _y is not moved.
	_h = (uint16)(bottom - top);
}

bool OptionsContainerWidget::containsWidget(Widget *widget) const {
	return containsWidgetInChain(_firstWidget, widget);
}

Widget *OptionsContainerWidget::findWidget(int x, int y) {
	// A miss is not answered with this widget, unlike in ContainerWidget, so callers must expect
	// null.
	return findWidgetInChainAt(_firstWidget, x, y);
}

void OptionsContainerWidget::removeWidget(Widget *widget) {
	_boss->removeWidget(widget);
	Widget::removeWidget(widget);
}

// --- PathWidget ---

PathWidget::PathWidget(GuiObject *boss, const Common::String &name, const Common::Path &path,
                       const Common::U32String &placeholder, const Common::U32String &tooltip)
    : StaticTextWidget(boss, name, path.empty() ? placeholder : Common::U32String(path.toString('/')), tooltip),
      _path(path), _placeholder(placeholder) {}

void PathWidget::setLabel(const Common::Path &path) {
	// _path stays empty while the placeholder is shown, which keeps the hint text apart from a
	// real path.
	_path = path;
	StaticTextWidget::setLabel(path.empty() ? _placeholder : Common::U32String(path.toString('/')));
}

// --- the clear button ---

ButtonWidget *addClearButton(GuiObject *boss, const Common::String &name, uint32 cmd, int x, int y, int w, int h,
                             bool scale) {
	const bool showPics = g_gui.xmlEval()->getVar("Globals.ShowSearchPic") == 1;
	if (showPics) {
		// An empty name picks the constructor with a fixed place; with a name, x, y, w, h and
		// scale are ignored. The text button below follows the same rule.
		PicButtonWidget *button = name.empty() ? new PicButtonWidget(boss, x, y, w, h, scale, _("Clear value"), cmd)
		                                       : new PicButtonWidget(boss, name, _("Clear value"), cmd);
		button->setGfxFromTheme("eraser.bmp");
		return button;
	}
	if (name.empty())
		return new ButtonWidget(boss, x, y, w, h, scale, Common::U32String("C"), _("Clear value"), cmd);
	return new ButtonWidget(boss, name, Common::U32String("C"), _("Clear value"), cmd);
}

} // namespace GUI
