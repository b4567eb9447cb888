#ifndef GUI_WIDGETS_EDITABLE_H
#define GUI_WIDGETS_EDITABLE_H

// The base of every widget that edits a line of text: the caret and its blinking, the
// selection and its anchor, scrolling that keeps the caret in view, the editing keys and
// actions, the clipboard and the filter of typed characters. A subclass says where the text
// stands and what entering, confirming and cancelling an edit mean.

#include "gui/widget.h"

namespace GUI {

enum {
	kCaretBlinkTime = 300,
	kMaxPasteLength = 4096 // characters a paste takes at most
};

class EditableWidget : public Widget, public CommandSender {
public:
	EditableWidget(GuiObject *boss, int x, int y, int w, int h, bool scale,
	               const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0);
	EditableWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip = Common::U32String(),
	               uint32 cmd = 0);
	EditableWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String(),
	               uint32 cmd = 0);

	void reflowLayout() override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseMoved(int x, int y, int button) override;
	bool handleKeyDown(Common::KeyState state) override;
	bool handleKeyUp(Common::KeyState state) override;
	void handleOtherEvent(const Common::Event &evt) override;
	void handleTickle() override;

	virtual void setEditString(const Common::U32String &str);
	virtual const Common::U32String &getEditString() const { return _editString; }
	virtual void startEditMode() = 0;
	virtual void endEditMode() = 0;
	virtual void abortEditMode() = 0;
	// The text's area, relative to the widget.
	virtual Common::Rect getEditRect() const = 0;
	virtual int getCaretOffset() const;
	virtual int getSelectionCaretOffset() const;
	virtual bool isCharAllowed(char32_t c) const;

	// A position outside the text warns and is clamped. True when the view scrolled.
	bool setCaretPos(int newPos);
	int getCaretPos() const { return _caretPos; }
	int caretVisualPos(int logicalPos) const;
	int caretLogicalPos() const;
	void clearSelection();
	void setSelectionOffset(int newOffset) { _selOffset = newOffset; }
	int getSelectionAnchor() const { return _selCaretPos; }
	int getSelectionOffset() const { return _selOffset; }
	Common::U32String getSelectedText() const;
	bool tryInsertChar(char32_t c, int pos);
	void makeCaretVisible();
	void moveCaretToStart(bool extend);
	void moveCaretToEnd(bool extend);
	bool isCaretVisible() const { return _caretVisible; }
	int getEditScrollOffset() const { return _editScrollOffset; }
	void setCmd(uint32 cmd) { _cmd = cmd; }

protected:
	void drawWidget() override;
	void drawCaret(bool erase, bool relative);
	bool adjustOffset();
	int textWidth(const Common::U32String &str) const;
	// The caret index under a point of the text, counted from its scrolled-out part.
	int indexAt(int target) const;
	// The selected range, in order and within the text.
	void selectionRange(int &start, int &end) const;
	void deleteRange(int start, int end);

	Common::U32String _editString;
	uint32 _cmd;
	bool _caretVisible;
	uint32 _caretTime;
	int _caretPos;
	int _editScrollOffset;
	int _selCaretPos; // the anchor, -1 none
	int _selOffset;   // signed, from the anchor
	bool _shiftPressed;
	bool _isDragging;
	bool _disableSelection;
	Graphics::TextAlign _align;
	Graphics::TextAlign _drawAlign;
	ThemeEngine::FontStyle _font;
	ThemeEngine::TextInversionState _inversion;

private:
	void init(uint32 cmd);
	bool handleCharacter(char32_t c);
};

} // namespace GUI

#endif
