/*
 * Declares a window that joins a text view with a line of typed input. The input is held twice: as
 * a string in _inputText, and as the last _inputLines rows of the view, which are rebuilt from the
 * string. A client that handles Return reads getInput(), then calls clearInput() and appends what
 * it wants shown. The scroll fields carry a held arrow, a thumb drag or a wheel turn from one
 * event or draw to the next.
 */
#ifndef GRAPHICS_MACGUI_MACTEXTWINDOW_H
#define GRAPHICS_MACGUI_MACTEXTWINDOW_H

// A framed window whose content is one scrolling styled-text view, with an input line at the
// end of its text that the user types into. Return is left to the client.

#include "graphics/macgui/mactext.h"
#include "graphics/macgui/window.h"

namespace Graphics {

class MacFont;
class MacMenu;

class MacTextWindow : public MacWindow {
public:
	MacTextWindow(MacWindowManager *wm, const MacFont *font, uint32 fgcolor, uint32 bgcolor, int maxWidth,
	              TextAlign textAlignment, MacMenu *menu, uint16 border);
	MacTextWindow(MacWindowManager *wm, const Font *font, uint32 fgcolor, uint32 bgcolor, int maxWidth,
	              TextAlign textAlignment, MacMenu *menu);
	~MacTextWindow() override;

	void setActive(bool active) override;
	bool draw(ManagedSurface *g, bool forceRedraw = false) override;
	bool draw(bool forceRedraw = false) override;
	void blit(ManagedSurface *g, Common::Rect &dest) override;
	bool processEvent(Common::Event &event) override;
	void setBorderColor(uint32 color) override;
	void setDimensions(const Common::Rect &r) override;
	void resize(int w, int h) override;

	void appendText(const Common::U32String &str, const MacFont *macFont = nullptr, bool skipAdd = false);
	void appendText(const Common::String &str, const MacFont *macFont = nullptr, bool skipAdd = false);
	void setMarkdownText(const Common::U32String &str);
	void clearText();
	void setFont(const MacFont *macFont);
	const MacFont *getFont() const { return _textFont; }
	Common::U32String getSelection(bool formatted = false, bool newlines = true);
	int mouseParagraph(int x, int y);

	// The input line.
	void undrawInput();
	void drawInput();
	// Empties only the string; rows already in the view stay until the input is next undrawn.
	void clearInput() { _inputText.clear(); }
	void appendInput(const Common::U32String &str);
	void appendInput(const Common::String &str);
	const Common::U32String &getInput() const { return _inputText; }

	void updateScrollBar();
	void getScrollBarGeometry(int *trackTop, int *trackLength, int *thumbPos, int *thumbLength);

	bool _inputEnabled = true;
	bool _selectionEnabled = true;
	// Owned by the window and deleted in its destructor.
	MacText *_textWidget = nullptr;
	// Borrowed from the caller; when null, text appended without a font uses _font.
	const MacFont *_textFont = nullptr;
	const Font *_font = nullptr;
	int _maxWidth = 0;
	Common::U32String _inputText;
	int _inputLines = 0;
	bool _inputDirty = true;
	int _scrollDirection = 0; // 0 none, 1 up, 2 down
	// In milliseconds of the system clock, as is _wheelScrollUntil, where 0 means no wheel scroll
	// is pending.
	uint32 _nextScrollTime = 0;
	int _scrollDelay = 50;
	uint32 _wheelScrollUntil = 0;
	MacGUIConstants::WindowClick _clickedScrollPart = MacGUIConstants::kBorderNone;
	bool _thumbDragging = false;
	// Pointer height within the window at the press; together with _dragStartScroll it lets each
	// move be worked out from the start, so rounding does not add up.
	int _dragStartY = 0;
	int _dragStartScroll = 0;
	MacMenu *_menu = nullptr;
	uint32 _windowBgColor = 0;

private:
	void init();
	int contentHeight() const { return _innerDims.height(); }
	void stopArrowScrolling();
	void scrollBarUpdated();
};

} // namespace Graphics

#endif
