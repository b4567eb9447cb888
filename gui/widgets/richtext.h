#ifndef GUI_WIDGETS_RICHTEXT_H
#define GUI_WIDGETS_RICHTEXT_H

// A scrollable page of Markdown: headings, emphasis, lists, tables, links and pictures from an
// image pack. The styled text lays the page out once into an off-screen picture; scrolling
// (bar, wheel, or a drag with momentum) only copies rows of it. Releasing the button on a web
// link opens it in the outside browser.

#include "common/path.h"
#include "common/ustr.h"
#include "graphics/macgui/font_manager.h"
#include "gui/kinetic-scroller.h"
#include "gui/widget.h"

namespace Graphics {
class MacText;
class ManagedSurface;
} // namespace Graphics

namespace GUI {

class ScrollBarWidget;

constexpr uint32 kRichTextWidget = fourCC("RTXT");

class RichTextWidget : public Widget, public CommandSender {
public:
	// The tallest page drawn: offsets into it are 16-bit.
	enum { kMaxPageHeight = 32767 };
	// The link colour on a dark page.
	enum { kLightLinkR = 0x70, kLightLinkG = 0xB0, kLightLinkB = 0xFF };

	RichTextWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &text,
	               const Common::U32String &tooltip = Common::U32String());
	RichTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &text,
	               const Common::U32String &tooltip = Common::U32String());
	RichTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &text,
	               const Common::U32String &tooltip = Common::U32String());
	~RichTextWidget() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void handleMouseWheel(int x, int y, int direction) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseMoved(int x, int y, int button) override;
	void handleTooltipUpdate(int x, int y) override;
	void handleTickle() override;
	void handleDragCancel() override;
	void handleTickleCancel() override;
	void markAsDirty() override;
	void draw() override;
	bool containsWidget(Widget *widget) const override;
	Widget *findWidget(int x, int y) override;

	const Common::U32String &getText() const { return _text; }
	void setImageArchive(const Common::Path &name) { _imageArchive = name; }
	const Common::Path &imageArchive() const { return _imageArchive; }
	void recalc();

	// For the tests and the dialog dump.
	ScrollBarWidget *scrollBar() const { return _verticalScroll; }
	Graphics::MacText *macText() const { return _macText; }
	const Graphics::ManagedSurface *page() const { return _surface; }
	const Graphics::ManagedSurface *renderedText() const { return _textSurface; }
	int16 scrolledY() const { return _scrolledY; }
	bool isDragging() const { return _isDragging; }
	int fontId() const { return _font._id; }
	// The laid-out height, at most kMaxPageHeight.
	int textHeight() const;
	bool wasCut() const { return _cut; }

protected:
	void drawWidget() override;

private:
	void init();
	void buildText();
	void setupScrollBar();
	void applyScrollPos();
	// The link under a point of the widget, as UTF-8.
	Common::String linkAt(int x, int y) const;
	void freeSurface(Graphics::ManagedSurface *&s);

	Graphics::MacText *_macText;
	Graphics::ManagedSurface *_textSurface;
	Graphics::ManagedSurface *_surface;
	Common::U32String _text;
	ScrollBarWidget *_verticalScroll;
	int16 _scrolledX, _scrolledY;
	int _dragLastY;
	bool _mouseDown;
	int _mouseDownY;
	int _innerMargin;
	int _scrollbarWidth;
	int16 _limitH;
	int _textWidth, _textHeight;
	float _scrollPos;
	KineticScroller *_scroller;
	bool _isDragging;
	Common::Path _imageArchive;
	Graphics::MacFont _font;
	uint32 _pageColor;
	bool _cut;
};

} // namespace GUI

#endif
