#ifndef GUI_TEXTVIEWER_H
#define GUI_TEXTVIEWER_H

// A modal window over 80 % of the screen that shows a text file (the log), its lines wrapped
// to the window's width and drawn in the console font, with a scroll bar, the scrolling keys
// and Close. Of a large file only the end is read.

#include "common/path.h"
#include "common/str-array.h"
#include "gui/dialog.h"

namespace Graphics {
class Font;
}

namespace GUI {

class ButtonWidget;
class ScrollBarWidget;

class TextViewerDialog : public Dialog {
public:
	// A file is read up to this many bytes from its end.
	static const int32 kMaxShownBytes = 8 * 1024 * 1024;

	explicit TextViewerDialog(const Common::Path &fileName);

	bool loadFile(const Common::Path &fileName);
	void reflowLayout() override;
	void handleMouseWheel(int x, int y, int direction) override;
	void handleKeyDown(Common::KeyState state) override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void drawDialog(DrawLayer layer, bool resetClip = true) override;

	const Common::StringArray &lines() const { return _lines; }
	int currentPos() const { return _currentPos; }
	int lineWidth() const { return _lineWidth; }
	int linesPerPage() const { return _linesPerPage; }

private:
	void clampPosition();

	int32 _lineWidth;
	int32 _linesPerPage;
	int32 _currentPos;
	int32 _charWidth;
	int32 _lineHeight;
	int32 _padX, _padY;
	Common::StringArray _lines;
	ScrollBarWidget *_scrollBar;
	ButtonWidget *_closeButton;
	Common::Path _fileName;
	const Graphics::Font *_font;
};

} // namespace GUI

#endif
