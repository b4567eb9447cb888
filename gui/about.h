#ifndef GUI_ABOUT_H
#define GUI_ABOUT_H

// The about box: the version and build, the features compiled in, the processor extensions,
// the engines with the copyright lines of the games' makers, the licence and the credits, in a
// text area that scrolls by itself one pixel per 60 ms until the user takes over. The key "v"
// opens the volleyball mini game.

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/ustr.h"
#include "gui/dialog.h"

namespace GUI {

class ButtonWidget;
class KineticScroller;
class ScrollBarWidget;

// One engine of the listing: its display name and the copyright text of the games' makers.
struct AboutEngine {
	Common::String name;
	Common::String copyright;
};

class AboutDialog : public Dialog {
public:
	// The engines to list; inGame: no plug-in loading and no warnings.
	typedef Common::Array<AboutEngine> (*EngineLister)(bool inGame);
	// The program's start-up installs the lister of its plug-ins; none lists no engine.
	static EngineLister setEngineLister(EngineLister lister);

	explicit AboutDialog(bool inGame = false);
	~AboutDialog() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void handleMouseWheel(int x, int y, int direction) override;
	void open() override;
	void drawDialog(DrawLayer layer, bool resetClip = true) override;
	void handleTickle() override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleKeyDown(Common::KeyState state) override;
	void handleKeyUp(Common::KeyState state) override;
	void handleMouseMoved(int x, int y, int button) override;

	// An empty text is a blank line; else a two-character line code and the text, wrapped.
	void addLine(const Common::U32String &text);
	void addLines();

	const Common::Array<Common::U32String> &lines() const { return _lines; }
	float scrollPos() const { return _scrollPos; }
	bool autoScroll() const { return _autoScroll; }
	const Common::Rect &textArea() const { return _textArea; }
	int lineHeight() const { return _lineHeight; }
	ButtonWidget *closeButton() const { return _closeButton; }
	ScrollBarWidget *scrollBar() const { return _verticalScroll; }

	// The built-in credits, one line a row with its line code.
	static const char *const *credits(int &count);

private:
	void followScroller();

	float _scrollPos;
	uint32 _scrollTime;
	Common::Array<Common::U32String> _lines;
	int32 _lineHeight;
	bool _willClose;
	bool _autoScroll;
	int32 _xOff, _yOff;
	bool _isInGame;
	bool _isDragging;
	int32 _dragLastY;
	KineticScroller *_scroller;
	ScrollBarWidget *_verticalScroll;
	ButtonWidget *_closeButton;
	Common::Rect _textArea;
};

} // namespace GUI

#endif
