/*
 * Shows a text file as rows of fixed-width character cells. reflowLayout derives the window, the
 * characters per row and the rows per page from the overlay and the theme; loadFile then wraps the
 * file's lines to that width into _lines. _currentPos is the first visible row: keys and the
 * scroll bar change it, clampPosition brings it back into range, and drawDialog draws one page
 * from it and passes the numbers on to the scroll bar.
 */
#include "gui/textviewer.h"

#include "common/chartype.h"
#include "common/fs.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "graphics/font.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "gui/widgets/scrollbar.h"

namespace GUI {

// The order matters: the font's measures and both child widgets must exist before reflowLayout
// uses them, and loadFile wraps to the _lineWidth that reflowLayout computes. Cells take the width
// of the font's widest character, and a row is two pixels higher than the font. The 1 by 1 sizes
// are placeholders until the reflow.
TextViewerDialog::TextViewerDialog(const Common::Path &fileName)
    : Dialog(0, 0, 1, 1), _lineWidth(1), _linesPerPage(1), _currentPos(0), _padX(0), _padY(0), _fileName(fileName) {
	_font = g_gui.theme()->getFont(ThemeEngine::kFontStyleConsole);
	_charWidth = _font ? MAX(1, _font->getMaxCharWidth()) : 8;
	_lineHeight = (_font ? _font->getFontHeight() : 8) + 2;
	_scrollBar = new ScrollBarWidget(this, 0, 0, 1, 1);
	_scrollBar->setTarget(this);
	_closeButton = new ButtonWidget(this, 0, 0, 1, 1, _("Close"), Common::U32String(), kCloseCmd);
	reflowLayout();
	loadFile(fileName);
}

// Appends the non-empty pieces of one line wrapped to width characters: at the last blank
// before the limit, or inside a word longer than it. The string's own wrapping moves the rest
// of the text for every break inside a word, too slow for a line of megabytes.
static void appendWrapped(const Common::String &line, uint32 width, Common::StringArray &out) {
	const char *s = line.c_str();
	const uint32 size = line.size();
	uint32 start = 0, lineLength = 0, lastSpace = Common::String::npos;
	auto piece = [&](uint32 from, uint32 to) {
		if (to > from)
			out.push_back(Common::String(s + from, s + to));
	};
	for (uint32 i = 0; i < size; ++i) {
		++lineLength;
		// The blank is noted before the limit is tested, so a blank just past the limit still ends
		// a full row: "abc de" at width 3 gives "abc" and "de".
		if (Common::isSpace((unsigned char)s[i]))
			lastSpace = i;
		if (size >= width && lineLength > width) {
			// The blank itself is dropped and the scan goes back to just behind it. With width 5,
			// "abc defg" passes the limit at the "e"; "abc" is stored and counting restarts at the
			// "d", which leaves "defg" for the last piece.
			if (lastSpace != Common::String::npos) {
				piece(start, lastSpace);
				start = lastSpace + 1;
				i = lastSpace;
			} else {
				// The current character opens the next piece and is already counted. With width 3,
				// "abcdefgh" becomes "abc", "def" and "gh".
				piece(start, i);
				start = i;
				lineLength = 1;
				continue;
			}
			lineLength = 0;
			lastSpace = Common::String::npos;
		}
	}
	piece(start, size);
}

bool TextViewerDialog::loadFile(const Common::Path &fileName) {
	const Common::FSNode node(fileName);
	if (!node.exists()) {
		warning("TextViewerDialog::loadFile(): Cannot open file %s", fileName.toString('/').c_str());
		return false;
	}
	// A directory gets no stream and so takes the same failure path as an unreadable file. Both
	// failures return before _lines is cleared, which keeps the rows shown so far.
	Common::SeekableReadStream *stream = node.isDirectory() ? nullptr : node.createReadStream();
	if (!stream) {
		warning("TextViewerDialog::loadFile(): Cannot load file %s", fileName.toString('/').c_str());
		return false;
	}
	const int64 size = stream->size();
	warning("TextViewerDialog::loadFile(): File size is: %ld", (long)size);
	_lines.clear();
	// A log can grow without bound: only its end is read.
	if (size > kMaxShownBytes) {
		// The jump can land inside a line, so the first row after the notice may start in the
		// middle of one. A file of 10 MiB is read from 2 MiB on.
		stream->seek(size - kMaxShownBytes);
		_lines.push_back(Common::String::format(_("(Only the last %d MiB of the file are shown.)").encode().c_str(),
		                                        (int)(kMaxShownBytes / (1024 * 1024))));
	}
	// The error test ends the loop for a stream that fails before it reaches its end.
	while (!stream->eos() && !stream->err()) {
		const Common::String line = stream->readLine(false);
		appendWrapped(line, (uint32)_lineWidth, _lines);
	}
	delete stream;
	return true;
}

void TextViewerDialog::reflowLayout() {
	const Common::Rect area = g_system->getOverlayArea();
	const int w = (int)(0.8 * area.width());
	// The height is a whole number of rows plus two pixels. With an overlay height of 480 and rows
	// of 12, (384 - 2) / 12 gives 31 rows and a window of 374.
	const int h = _lineHeight * (int)((0.8 * area.height() - 2) / _lineHeight) + 2;
	centreOnOverlay(w, h);
	_padX = (int32)(0.05 * _w);
	_padY = (int32)(0.05 * _h);

	ThemeEval *eval = g_gui.xmlEval();
	const int buttonW = eval ? eval->getVar("Globals.Button.Width", 0) : 0;
	const int buttonH = eval ? eval->getVar("Globals.Button.Height", 0) : 0;
	const int padRight = eval ? eval->getVar("Globals.Padding.Right", 5) : 5;
	const int padBottom = eval ? eval->getVar("Globals.Padding.Bottom", 5) : 5;
	const int barW = eval ? eval->getVar("Globals.Scrollbar.Width", 0) : 0;
	_closeButton->resize(_w - buttonW - padRight, _h - (buttonH + padBottom), buttonW, buttonH, false);
	// A window too small for a character or a row still shows one.
	_lineWidth = MAX(1, (_w - barW - 2 * _padX) / _charWidth);
	_linesPerPage = MAX(1, (_h - 2 * _padY - (buttonH + padBottom)) / _lineHeight);
	_scrollBar->resize(_w - barW - 1, 0, barW, MAX(1, _h - (buttonH + padBottom)), false);
	clampPosition();
}

// Keeps the last page full: with 100 rows and 26 to a page, position 90 becomes 74. When all rows
// fit on one page the position is 0. Callers may therefore step past either end first and clamp
// afterwards.
void TextViewerDialog::clampPosition() {
	const int32 count = (int32)_lines.size();
	if (_currentPos < 0)
		_currentPos = 0;
	if (_currentPos + _linesPerPage >= count)
		_currentPos = MAX(0, count - _linesPerPage);
}

void TextViewerDialog::handleMouseWheel(int x, int y, int direction) {
	_scrollBar->handleMouseWheel(x, y, direction);
}

void TextViewerDialog::handleKeyDown(Common::KeyState state) {
	switch (state.keycode) {
		case Common::KEYCODE_ESCAPE:
			close();
			break;
		case Common::KEYCODE_UP:
			--_currentPos;
			break;
		case Common::KEYCODE_DOWN:
			++_currentPos;
			break;
		case Common::KEYCODE_HOME:
			_currentPos = 0;
			break;
		case Common::KEYCODE_END:
			_currentPos = (int32)_lines.size() - _linesPerPage;
			break;
		case Common::KEYCODE_PAGEUP:
			_currentPos -= _linesPerPage;
			break;
		case Common::KEYCODE_PAGEDOWN:
			_currentPos += _linesPerPage;
			break;
		default:
			return;
	}
	clampPosition();
	g_gui.scheduleTopDialogRedraw();
}

// The bar's position is the new first row; the command is taken from this dialog's own bar and
// from no other sender.
void TextViewerDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32) {
	if (cmd == kSetPositionCmd && sender == _scrollBar) {
		_currentPos = MAX(0, _scrollBar->_currentPos);
		clampPosition();
		g_gui.scheduleTopDialogRedraw();
	} else if (cmd == kCloseCmd) {
		close();
	}
}

void TextViewerDialog::drawDialog(DrawLayer layer, bool resetClip) {
	Dialog::drawDialog(layer, resetClip);
	ThemeEngine *theme = g_gui.theme();
	if (!theme || !_font)
		return;
	setTextDrawableArea(Common::Rect(_x, _y, _x + _w, _y + _h));
	for (int32 row = 0; row < _linesPerPage && _currentPos + row < (int32)_lines.size(); ++row) {
		const Common::String &line = _lines[_currentPos + row];
		const int top = _y + _padY + row * _lineHeight;
		// The notice row is stored unwrapped, so a row can be longer than the window is wide; the
		// rest of it is not drawn.
		const int count = MIN((int)_lineWidth, (int)line.size());
		for (int i = 0; i < count; ++i) {
			const int left = _x + _padX + i * _charWidth;
			theme->drawChar(Common::Rect(left, top, left + _charWidth, top + _lineHeight), (byte)line[i], _font,
			                kTextColorNormal);
		}
	}
	// The bar is brought up to date at every draw, which is how it follows moves made with the
	// keys and a newly loaded file.
	_scrollBar->_numEntries = (int)_lines.size();
	_scrollBar->_currentPos = _currentPos;
	_scrollBar->_entriesPerPage = _linesPerPage;
	_scrollBar->recalc();
	_scrollBar->markAsDirty();
	_scrollBar->draw();
}

} // namespace GUI
