/*
 * Shows a scrollable page of Markdown text with links. The first draw lays the text out and
 * renders it once into a tall surface; later draws copy the part at _scrolledY into a second
 * surface of the visible size and hand that to the theme. Wheel and drag go through the kinetic
 * scroller, whose position applyScrollPos() passes on to _scrolledY and the bar, while a move of
 * the bar goes the other way and resets the scroller. A change of width discards the layout and
 * both surfaces, so the next draw builds them anew.
 */
#include "gui/widgets/richtext.h"

#include "common/system.h"
#include "common/translation.h"
#include "graphics/fontman.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/managed_surface.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widgets/scrollbar.h"

#include <algorithm>
#include <stdlib.h>

namespace GUI {

namespace {

enum {
	kDragThreshold = 6,       // pixels before a press becomes a scroll
	kDefaultLimitH = 140,     // visible height before the first layout pass
	kScrollBarStartWidth = 16 // until the theme gives the bar its width
};

// The widget's drawing: "widget_default".
const int kDrawDataWidgetDefault = 10;

// The lists are handed over without a length; the null name marks the end.
const Graphics::TTFFontEntry kJapaneseFonts[] = {
    {"NotoSansJP-Regular.otf", 0}, {"NotoSansJP-Bold.otf", 1}, {nullptr, 0}};
const Graphics::TTFFontEntry kKoreanFonts[] = {{"NotoSansKR-Regular.otf", 0}, {"NotoSansKR-Bold.otf", 1}, {nullptr, 0}};
const Graphics::TTFFontEntry kSimplifiedChineseFonts[] = {
    {"NotoSansSC-Regular.otf", 0}, {"NotoSansSC-Bold.otf", 1}, {nullptr, 0}};
const Graphics::TTFFontEntry kTraditionalChineseFonts[] = {
    {"NotoSansTC-Regular.otf", 0}, {"NotoSansTC-Bold.otf", 1}, {nullptr, 0}};
const Graphics::TTFFontEntry kLatinFonts[] = {{"NotoSans-Regular.ttf", 0},
                                              {"NotoSans-Bold.ttf", 1},
                                              {"NotoSerif-Italic.ttf", 2},
                                              {"NotoSerif-Bold-Italic.ttf", 3},
                                              {nullptr, 0}};

// Codes must match exactly. Plain "zh" takes the Traditional Chinese fonts, and a code not named
// here gets the Latin ones.
const Graphics::TTFFontEntry *fontsForLanguage(const Common::String &lang) {
	if (lang == "ja")
		return kJapaneseFonts;
	if (lang == "ko")
		return kKoreanFonts;
	if (lang == "zh_Hans")
		return kSimplifiedChineseFonts;
	if (lang == "zh_Hant" || lang == "zh")
		return kTraditionalChineseFonts;
	return kLatinFonts;
}

int clampInt(int v, int lo, int hi) {
	return v < lo ? lo : (v > hi ? hi : v);
}

// Positions are 16-bit: a scroll beyond that range stops at its end instead of wrapping.
int16 toPosition(float v) {
	// Written as a negated comparison so that NaN, which fails every comparison, also ends up here
	// and never reaches the cast.
	if (!(v > -32768.0f))
		return -32768;
	if (v > 32767.0f)
		return 32767;
	return (int16)v;
}

// Looks at the first four letters only, in either case, so "https" passes too. Links of other
// kinds are shown as tooltips but do not open.
bool isWebLink(const Common::String &link) {
	return link.size() >= 4 && link.substr(0, 4).equalsIgnoreCase("http");
}

} // namespace

RichTextWidget::RichTextWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &text,
                               const Common::U32String &tooltip)
    : Widget(boss, x, y, w, h, scale, tooltip), CommandSender(nullptr), _text(text) {
	init();
}

RichTextWidget::RichTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &text,
                               const Common::U32String &tooltip)
    : Widget(boss, name, tooltip), CommandSender(nullptr), _text(text) {
	init();
}

RichTextWidget::RichTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &text,
                               const Common::U32String &tooltip)
    : Widget(boss, x, y, w, h, tooltip), CommandSender(nullptr), _text(text) {
	init();
}

// Shared by the constructors. No text is laid out here: the null _macText tells drawWidget() to
// build the page on the first draw, when the theme is needed anyway.
void RichTextWidget::init() {
	setFlags(kWidgetEnabled | kWidgetClearBackground | kWidgetTracksMouse | kWidgetInterceptsChildMouse |
	         kWidgetDynamicTooltip);
	_type = kRichTextWidget;
	_macText = nullptr;
	_textSurface = _surface = nullptr;
	_verticalScroll = new ScrollBarWidget(this, _w - kScrollBarStartWidth, 0, kScrollBarStartWidth, _h);
	_verticalScroll->setTarget(this);
	_scrolledX = _scrolledY = 0;
	_dragLastY = _mouseDownY = 0;
	_mouseDown = false;
	ThemeEval *eval = GuiManager::hasInstance() ? g_gui.xmlEval() : nullptr;
	_innerMargin = eval ? eval->getVar("Globals.RichTextWidget.InnerMargin", 0) : 0;
	_scrollbarWidth = eval ? eval->getVar("Globals.Scrollbar.Width", 0) : 0;
	// At least 1 pixel, as a widget may have no size before its layout. With a width of 300, a bar
	// of 16 and a margin of 4, the text gets 300 - 16 - 8 = 276.
	_textWidth = std::max(1, _w - _scrollbarWidth - 2 * _innerMargin);
	_textHeight = std::max(1, _h - 2 * _innerMargin);
	_limitH = kDefaultLimitH;
	_scrollPos = 0;
	_scroller = new KineticScroller();
	_isDragging = false;
	_pageColor = 0;
	_cut = false;
}

RichTextWidget::~RichTextWidget() {
	delete _macText;
	freeSurface(_textSurface);
	freeSurface(_surface);
	// A glide may still be running, so the boss has to drop this widget from its tickle list
	// before it is gone.
	if (_boss)
		_boss->unregisterTickleWidget(this);
	delete _scroller;
}

// Takes the pointer by reference and clears it, because buildText(), recalc() and drawWidget()
// read null as "not built".
void RichTextWidget::freeSurface(Graphics::ManagedSurface *&s) {
	if (s)
		s->free();
	delete s;
	s = nullptr;
}

int RichTextWidget::textHeight() const {
	return _textSurface ? _textSurface->h : 0;
}

// Lays out the text with the theme's colours and the language's font, renders the page and sizes
// the bar. Needs a theme and the current _textWidth and _textHeight, which recalc() keeps up to
// date.
void RichTextWidget::buildText() {
	ThemeEngine *theme = g_gui.theme();
	const Graphics::PixelFormat format = theme->getOverlayFormat();
	int r = 255, g = 255, b = 255;
	// This colour fills the page behind the text; white stands in when the theme has none.
	if (!theme->getDrawDataTextColor(kDrawDataWidgetDefault, r, g, b))
		r = g = b = 255;
	_pageColor = format.ARGBToColor(255, r, g, b);
	uint32 textColor = format.ARGBToColor(255, 0, 0, 0);
	if (const TextColorData *c = theme->getTextColorData(kTextColorNormal))
		textColor = format.ARGBToColor(255, c->r, c->g, c->b);

	int size = g_gui.xmlEval()->getVar("Globals.Font.Height", 25);
	if (size == 0)
		size = 12;
	Graphics::MacWindowManager *wm = g_gui.getWindowManager();
	int fontId = 2;
	const Common::String lang = TransMan.currentLanguageCode();
	if (lang != "en")
		fontId = wm->_fontMan->registerTTFFont(fontsForLanguage(lang));
	// The outline fonts are named only: their text falls back to the big GUI font.
	_font = Graphics::MacFont(fontId, size, 0);
	const Graphics::Font *fallback = FontMan.getFontByUsage(Graphics::FontManager::kUsageBigGUI);
	_font.setFallback(fallback, "helvB12.bdf");

	delete _macText;
	_macText = new Graphics::MacText(Common::U32String(), wm, &_font, textColor, _pageColor, _textWidth,
	                                 Graphics::kTextAlignLeft, 0, true, false);
	if (!_imageArchive.empty())
		_macText->setImageArchive(_imageArchive);
	// Pure blue is lost on a dark page: there links take a light blue.
	if ((r * 299 + g * 587 + b * 114) / 1000 < 128)
		_macText->setMarkdownLinkColor(kLightLinkR, kLightLinkG, kLightLinkB);
	// The text follows the image archive and the link colour, so both are in place when it is set.
	// The brightness test above weighs the channels: a page of (40, 40, 60) comes to 42, below
	// 128, and gets the light links.
	_macText->setMarkdownText(_text);

	const int laidOut = _macText->getTextHeight();
	if (laidOut > 0) {
		// A page higher than kMaxPageHeight is cut there, which bounds the memory its surface
		// takes. A layout without height makes no surface at all, and drawWidget() then draws
		// straight from _macText.
		_cut = laidOut > kMaxPageHeight;
		const int h = std::min(laidOut, (int)kMaxPageHeight);
		if (_textSurface && (_textSurface->w != _textWidth || _textSurface->h != h))
			freeSurface(_textSurface);
		if (!_textSurface)
			_textSurface = new Graphics::ManagedSurface(_textWidth, h, format);
		_textSurface->clear(_pageColor);
		if (!_cut) {
			_macText->drawToSurface(_textSurface, 0, 0, _textWidth, h, 0, 0);
		} else {
			// The last line says where the page stops.
			const Graphics::Font *font = fallback ? fallback : FontMan.getFontByUsage(Graphics::FontManager::kUsageGUI);
			// The notice takes its line from the bottom of the page: the text stops lineH pixels
			// early and the notice starts 2 pixels below that. Without a font there is no notice
			// and the text keeps the full height.
			const int lineH = font ? font->getFontHeight() + 4 : 0;
			_macText->drawToSurface(_textSurface, 0, 0, _textWidth, h - lineH, 0, 0);
			if (font)
				font->drawString(_textSurface, _("The rest of this page is too long to show."), 0, h - lineH + 2,
				                 _textWidth, textColor);
		}
	}

	if (_surface && (_surface->w != _textWidth || _surface->h != _textHeight))
		freeSurface(_surface);
	if (!_surface)
		_surface = new Graphics::ManagedSurface(_textWidth, _textHeight, format);
	setupScrollBar();
}

// The bar counts in pixels, not rows: its entries are the page height and its page is the visible
// height. A page of 1000 with 300 visible scrolls from 0 to 700. Bar and scroller get the same end
// position here, so they have to be updated together.
void RichTextWidget::setupScrollBar() {
	const int h = textHeight();
	const int maxPos = std::max(0, h - _limitH);
	_verticalScroll->_numEntries = h;
	_verticalScroll->_entriesPerPage = _limitH;
	_verticalScroll->_currentPos = clampInt(_scrolledY, 0, maxPos);
	_verticalScroll->_singleStep = _h / 4;
	_verticalScroll->setPos(_w - _scrollbarWidth, 0);
	_verticalScroll->setSize(_scrollbarWidth, _h - 1);
	_verticalScroll->setVisible(_limitH < h);
	_verticalScroll->recalc();
	_scroller->setLimits(_limitH, (float)maxPos, (float)_verticalScroll->_singleStep);
}

// Takes the measures from the theme again and keeps as much of the finished drawing as it can. An
// unchanged size costs nothing, a new height replaces only the visible surface, and a new width
// drops the layout as well.
void RichTextWidget::recalc() {
	ThemeEval *eval = GuiManager::hasInstance() ? g_gui.xmlEval() : nullptr;
	_innerMargin = eval ? eval->getVar("Globals.RichTextWidget.InnerMargin", 0) : 0;
	_scrollbarWidth = eval ? eval->getVar("Globals.Scrollbar.Width", 0) : 0;
	const int newWidth = std::max(1, _w - _scrollbarWidth - 2 * _innerMargin);
	_textHeight = std::max(1, _h - 2 * _innerMargin);
	_limitH = (int16)std::min(_textHeight, 32767);
	const bool widthChanged = newWidth != _textWidth;
	_textWidth = newWidth;

	// Nothing has been drawn yet; buildText() will use the new measures.
	if (!_surface)
		return;
	if (!widthChanged) {
		if (_surface->h == _textHeight)
			return;
		freeSurface(_surface);
		_surface = new Graphics::ManagedSurface(_textWidth, _textHeight, g_gui.theme()->getOverlayFormat());
		setupScrollBar();
		return;
	}
	// A new width wraps the text anew at the next draw.
	freeSurface(_surface);
	freeSurface(_textSurface);
	delete _macText;
	_macText = nullptr;
}

void RichTextWidget::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	Widget::handleCommand(sender, cmd, data);
	if (cmd == kSetPositionCmd && sender == _verticalScroll) {
		// The bar leads here. The scroller is stopped and set to the same position, otherwise a
		// running glide or the next drag would go on from the old one.
		_scrolledY = toPosition((float)_verticalScroll->_currentPos);
		_scroller->reset();
		_scrollPos = _scroller->setPosition(_scrolledY, false);
		reflowLayout();
		g_gui.scheduleTopDialogRedraw();
	}
}

void RichTextWidget::reflowLayout() {
	Widget::reflowLayout();
	recalc();
}

// The scroller leads here. _scrolledY may lie before the start or past the end of the page while
// it overshoots, and drawWidget() allows for that; the bar gets the clamped value.
void RichTextWidget::applyScrollPos() {
	_scrollPos = _scroller->update();
	_scrolledY = toPosition(_scrollPos);
	_verticalScroll->_currentPos = clampInt(_scrolledY, 0, std::max(0, textHeight() - _limitH));
	_verticalScroll->recalc();
	markAsDirty();
}

void RichTextWidget::handleMouseWheel(int, int, int direction) {
	if (!_verticalScroll->isVisible())
		return;
	_scroller->scrollByWheel(direction, 1);
	// The wheel only sets the scroller going; the page itself moves in handleTickle().
	registerTickleWidget(this);
}

void RichTextWidget::handleMouseDown(int, int y, int, int) {
	_mouseDown = true;
	_dragLastY = _mouseDownY = y;
	// A press stops a running glide.
	_scroller->reset();
}

Common::String RichTextWidget::linkAt(int x, int y) const {
	if (!_macText)
		return Common::String();
	// Converts from widget to page coordinates: at y = 20 with 300 scrolled and a margin of 4, the
	// page is asked at 316. Before the first draw there is no page, so the answer is empty.
	return _macText->getMouseLink(x + _scrolledX - _innerMargin, y + _scrolledY - _innerMargin).encode();
}

void RichTextWidget::handleMouseUp(int x, int y, int, int) {
	_mouseDown = false;
	// The end of a drag passes its momentum to the scroller and returns, so scrolling with the
	// pointer on a link does not open it.
	if (_isDragging) {
		_scroller->release();
		registerTickleWidget(this);
		_isDragging = false;
		return;
	}
	const Common::String link = linkAt(x, y);
	if (isWebLink(link))
		g_system->openUrl(link);
}

void RichTextWidget::handleMouseMoved(int x, int y, int) {
	if (_macText && g_gui.theme())
		g_gui.theme()->setActiveCursor(isWebLink(linkAt(x, y)) ? 1 : 0);
	if (!_mouseDown || y == _dragLastY || !_macText || !_verticalScroll->isVisible())
		return;
	if (!_isDragging) {
		// _dragLastY stays at the press until the threshold is reached, so slow movement adds up:
		// from 100, a move to 96 does nothing, and at 94 the drag begins with the full 6 pixels.
		if (abs(_dragLastY - y) < kDragThreshold)
			return;
		_isDragging = true;
	}
	// Moving the pointer up gives a positive delta, which scrolls further down the page.
	const int delta = _dragLastY - y;
	_dragLastY = y;
	_scroller->drag(GuiManager::getMillis(), (float)delta);
	applyScrollPos();
}

// The tooltip is the target of the link under the pointer, empty elsewhere.
void RichTextWidget::handleTooltipUpdate(int x, int y) {
	_tooltip = Common::U32String(linkAt(x, y));
}

// Runs until the scroller reports that it has come to rest, then leaves the tickle list; the next
// wheel turn or drag release registers the widget again.
void RichTextWidget::handleTickle() {
	if (_scroller->tick(GuiManager::getMillis(), _scrollPos)) {
		applyScrollPos();
		return;
	}
	unregisterTickleWidget(this);
}

// The press ends without a release, so no link opens and no momentum is handed over.
void RichTextWidget::handleDragCancel() {
	if (_isDragging)
		_scroller->reset();
	_mouseDown = false;
	_isDragging = false;
}

void RichTextWidget::handleTickleCancel() {
	_scroller->reset();
}

void RichTextWidget::markAsDirty() {
	Widget::markAsDirty();
	if (_verticalScroll->isVisible())
		_verticalScroll->markAsDirty();
}

void RichTextWidget::draw() {
	Widget::draw();
	if (_verticalScroll->isVisible())
		_verticalScroll->draw();
}

bool RichTextWidget::containsWidget(Widget *widget) const {
	return widget == _verticalScroll || _verticalScroll->containsWidget(widget);
}

// The bar owns the whole strip at the right edge, but only while it is visible; otherwise the
// strip belongs to the text.
Widget *RichTextWidget::findWidget(int x, int) {
	if (_verticalScroll->isVisible() && x >= _w - _scrollbarWidth)
		return _verticalScroll;
	return this;
}

void RichTextWidget::drawWidget() {
	if (!_macText) {
		buildText();
		if (!_macText)
			recalc();
	}
	ThemeEngine *theme = g_gui.theme();
	theme->drawWidgetBackground(Common::Rect(_x, _y, _x + _w, _y + _h), ThemeEngine::kWidgetBackgroundPlain);
	if (!_surface)
		return;
	// Clearing first gives the page colour to whatever the copy below leaves uncovered: short
	// pages and the gaps of an overshoot.
	_surface->clear(_pageColor);
	const int top = std::max<int>(0, _scrolledY);
	if (_textSurface && top < _textSurface->h) {
		// At a position of -30 the copy starts at row 0 of the page but lands 30 pixels down, and
		// is 30 rows shorter to fit. Past the end, min() shortens it instead: at 750 on a page of
		// 1000 with 300 visible, 250 rows are copied.
		const int overscroll = _scrolledY < 0 ? -_scrolledY : 0;
		const int bottom = std::min<int>(_textSurface->h, _textHeight + top - overscroll);
		if (bottom > top)
			_surface->blitFrom(*_textSurface, Common::Rect(0, top, _textSurface->w, bottom),
			                   Common::Point(0, overscroll));
	} else if (!_textSurface) {
		_macText->drawToSurface(_surface, 0, _scrolledY, _textWidth, _textHeight, 0, 0);
	}
	theme->drawSurface(Common::Point(_x + _innerMargin, _y + _innerMargin), *_surface, false);
}

} // namespace GUI
