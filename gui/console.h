#ifndef GUI_CONSOLE_H
#define GUI_CONSOLE_H

// The text console that slides down over the running game: a scroll-back buffer of fixed-width
// lines and a prompt line. It knows no commands: Return hands the line to the input callback
// and Tab asks the completion callback. The last lines entered survive between runs in
// "vantrel-history.txt" in the save folder.

#include "common/str-array.h"
#include "common/str.h"
#include "gui/dialog.h"

#include <cstdarg>

namespace Graphics {
class Font;
}

namespace GUI {

class ScrollBarWidget;

class ConsoleDialog : public Dialog {
public:
	typedef bool (*InputCallbackProc)(ConsoleDialog *console, const char *input, void *refCon);
	typedef bool (*CompletionCallbackProc)(ConsoleDialog *console, const char *input, Common::String &completion,
	                                       void *refCon);

	static constexpr int kBufferSize = 131072;
	static constexpr int kCharsPerLine = 128;
	static constexpr int kLinesInBuffer = kBufferSize / kCharsPerLine;
	static constexpr int kHistorySize = 20;
	static constexpr uint32 kCaretBlinkTime = 300;
	static constexpr uint32 kConsoleSlideDuration = 200;
	// Whatever is typed, pasted, recalled or completed, the input stays within this.
	static constexpr int kMaxInputLength = 1024;

	ConsoleDialog(float widthPercent, float heightPercent);
	~ConsoleDialog() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void handleMouseWheel(int x, int y, int direction) override;
	void open() override;
	void drawDialog(DrawLayer layer, bool resetClip = true) override;
	void handleTickle() override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleKeyDown(Common::KeyState state) override;
	void handleMouseMoved(int x, int y, int button) override;
	void handleOtherEvent(const Common::Event &evt) override;

	void setInputCallback(InputCallbackProc proc, void *refCon) {
		_callbackProc = proc;
		_callbackRefCon = refCon;
	}
	void setCompletionCallback(CompletionCallbackProc proc, void *refCon) {
		_completionCallbackProc = proc;
		_completionCallbackRefCon = refCon;
	}

	void print(const char *str);
	int printFormat(int dummy, const char *format, ...) GCC_PRINTF(3, 4);
	int vprintFormat(int dummy, const char *format, va_list argptr);
	void printChar(int c);
	void clearBuffer();

	void setPrompt(const Common::String &prompt) { _prompt = prompt; }
	void resetPrompt() { _prompt = ") "; }
	int getCharsPerLine() const { return _pageWidth; }
	int getLinesPerPage() const { return _linesPerPage; }
	Common::String getUserInput() const;
	void slideUpAndClose();

	// What a test or a reader of the screen sees: the text of buffer line `line`, trailing
	// blanks dropped.
	Common::String lineText(int line) const;
	int currentPos() const { return _currentPos; }
	int scrollLine() const { return _scrollLine; }
	int firstLineInBuffer() const { return _firstLineInBuffer; }
	int historySize() const { return _historySize; }
	bool isSliding() const { return _slideMode != 0; }
	int selectionBegin() const { return _selBegin; }
	int selectionEnd() const { return _selEnd; }

private:
	enum SlideMode { kNoSlideMode = 0, kUpSlideMode = 1, kDownSlideMode = 2 };

	void init();
	char &cell(int pos) { return _buffer[pos % kBufferSize]; }
	char cell(int pos) const { return _buffer[pos % kBufferSize]; }
	// Input runs over the shown cells only: a wrapped input goes on at the next line's start.
	int advance(int pos) const;
	int retreat(int pos) const;
	Common::String inputBetween(int from, int to) const;
	int inputLength() const;
	// Writes tail from `from` on as the rest of the input; the caret goes caretOffset
	// characters past `from`.
	void rewriteInput(int from, const Common::String &tail, int caretOffset);
	int lineTop(int row) const;
	int charWidth() const;
	int fontHeight() const;

	void drawLine(int line);
	void drawCaret(bool erase);
	void putcIntern(int c);
	void insertIntoPrompt(char c);
	void insertText(const Common::String &text);
	void nextLine();
	void updateScrollBuffer();
	void scrollToCurrent();
	void killChar();
	void killLine();
	void killLastWord();
	void historyScroll(int direction);
	void printPrompt();
	void defaultKeyDownHandler(Common::KeyState &state);
	void clearSelection();
	int selectionLimit() const;
	int positionAt(int x, int y, bool limitRow) const;
	void loadHistory();
	void saveHistory();

	const Graphics::Font *_font;
	char _buffer[kBufferSize];
	int _linesInBuffer;
	int _pageWidth;
	int _linesPerPage;
	int _currentPos;
	int _scrollLine;
	int _firstLineInBuffer;
	int _promptStartPos;
	int _promptEndPos;
	bool _caretVisible;
	uint32 _caretTime;
	uint32 _scrollTime;
	int _slideMode;
	uint32 _slideTime;
	ScrollBarWidget *_scrollBar;
	InputCallbackProc _callbackProc;
	void *_callbackRefCon;
	CompletionCallbackProc _completionCallbackProc;
	void *_completionCallbackRefCon;
	Common::String _history[kHistorySize];
	int _historySize;
	int _historyIndex;
	int _historyLine;
	float _widthPercent, _heightPercent;
	int _leftPadding, _rightPadding, _topPadding, _bottomPadding;
	Common::String _prompt;
	bool _isDragging;
	int _selBegin, _selEnd;
	int _scrollDirection;
};

// Reads one line of at most size - 2 characters into buf without its line end; the rest of a
// longer line is passed over and `overlong` set. False at the end of the stream.
bool readBoundedLine(Common::SeekableReadStream &stream, char *buf, size_t size, bool &overlong);

// The entries of a history file: at most kHistorySize lines of at most kMaxInputLength
// characters; the first empty line ends it, and the rest of a longer line is passed over.
Common::StringArray readHistoryLines(Common::SeekableReadStream &stream);

} // namespace GUI

#endif
