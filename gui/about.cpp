/*
 * Shows the about box, a text that scrolls by itself until the user takes over. reflowLayout()
 * measures the dialog, places the scroll bar and button and has addLines() build _lines, where
 * each line that isn't blank starts with two code characters for alignment and colour. The text is
 * wrapped to the text area, so every change of layout rebuilds it. Ticks, the wheel, dragging and
 * the scroll bar all move one KineticScroller; _scrollPos and the bar follow it, and drawDialog()
 * asks it which lines to paint. Typing v runs the volleyball game on top.
 */
#include "gui/about.h"

#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "common/version.h"
#include "graphics/font.h"
#include "gui/about-game.h"
#include "gui/gui-manager.h"
#include "gui/kinetic-scroller.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "gui/widgets/scrollbar.h"

namespace GUI {

namespace {

// Shared by all about boxes; while it is null, the list of engines stays empty under its heading.
AboutDialog::EngineLister g_engineLister = nullptr;

enum {
	kScrollMillis = 60,        // one pixel per step
	kRestartPauseMillis = 1500 // before the text starts (again) from the top
};

#if defined(__clang__)
// Clang has to be tested first because it defines __GNUC__ as well. The name must stay a string
// literal followed by a literal, so that the preprocessor's version text joins onto it.
#define VANTREL_COMPILER "Clang " __clang_version__
#elif defined(__GNUC__)
#define VANTREL_COMPILER "GCC " __VERSION__
#else
#define VANTREL_COMPILER "an unknown compiler"
#endif

const char *const kCopyrightLines[] = {
    "",
    ("C0"
     "Copyright (C) 2026 The Vantrel Team"),
    ("C0"
     "https://www.vantrel.org/"),
    "",
    ("C0"
     "Vantrel is the property of its developers, who hold the copyright in its code."),
    "",
};

const char *const kLicenceLines[] = {
    "",
    ("C0"
     "Vantrel is free software: you may run it for any purpose, study how it works and change it, and pass "
     "on copies of it, changed or not, under the terms of the licence that comes with it."),
    "C0",
    ("C0"
     "It is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even the implied "
     "warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the licence for more details."),
    "",
    ("C0"
     "The games it plays are the property of their makers; Vantrel comes with none of their data."),
    "",
};

// Maps the second code character to a text state. It is looked up while drawing, so a bad code
// shows up only once its line scrolls into view.
ThemeEngine::WidgetStateInfo stateOf(uint32 code) {
	switch (code) {
		case '0':
			return ThemeEngine::kStateEnabled;
		case '1':
			return ThemeEngine::kStateHighlight;
		case '2':
			return ThemeEngine::kStateDisabled;
		case '3':
		case '4':
			warning("Need state for color %c", (char)code);
			return ThemeEngine::kStateEnabled;
		default:
			error("Unknown color type '%c'", (char)code);
	}
	return ThemeEngine::kStateEnabled;
}

Graphics::TextAlign alignOf(uint32 code) {
	switch (code) {
		case 'C':
			return Graphics::kTextAlignCenter;
		case 'L':
			return Graphics::kTextAlignLeft;
		case 'R':
			return Graphics::kTextAlignRight;
		default:
			error("Unknown scroller opcode '%c'", (char)code);
	}
	return Graphics::kTextAlignLeft;
}

// Falls back to the given value when there is no theme evaluator, so the layout works without one.
int themeVar(const char *name, int absent) {
	ThemeEval *eval = g_gui.xmlEval();
	return eval ? eval->getVar(name, absent) : absent;
}

} // namespace

// Returns the previous lister so that a caller can put it back later.
AboutDialog::EngineLister AboutDialog::setEngineLister(EngineLister lister) {
	EngineLister previous = g_engineLister;
	g_engineLister = lister;
	return previous;
}

AboutDialog::AboutDialog(bool inGame)
    : Dialog(10, 20, 300, 174), _scrollPos(0), _scrollTime(0), _lineHeight(1), _willClose(false), _autoScroll(true),
      _xOff(5), _yOff(5), _isInGame(inGame), _isDragging(false), _dragLastY(0), _scroller(new KineticScroller()),
      _verticalScroll(nullptr), _closeButton(nullptr) {
	// The scroller must exist by now, since reflowLayout() sets its limits. The null bar and
	// button tell it to create them on this first run.
	reflowLayout();
}

AboutDialog::~AboutDialog() {
	delete _scroller;
}

void AboutDialog::addLine(const Common::U32String &text) {
	if (text.empty()) {
		_lines.push_back(Common::U32String());
		return;
	}
	// The code is split off before wrapping and put in front of every piece, since drawDialog()
	// reads each line on its own. A text of just a code, such as "C0", stays as it is and is drawn
	// as a blank line.
	const Common::U32String code(text.c_str(), MIN<uint32>(2, text.size()));
	if (text.size() <= 2) {
		_lines.push_back(code);
		return;
	}
	const Graphics::Font *font = g_gui.theme() ? g_gui.theme()->getFont() : nullptr;
	Common::U32String rest(text.c_str() + 2, text.size() - 2);
	if (!font) {
		_lines.push_back(code + rest);
		return;
	}
	Common::Array<Common::U32String> pieces;
	// The same width that drawDialog() gives the text: the text area less _xOff on both sides.
	font->wordWrapText(rest, MAX(1, (int)_textArea.width() - 2 * _xOff), pieces);
	for (const Common::U32String &piece : pieces)
		_lines.push_back(code + piece);
}

void AboutDialog::addLines() {
	_lines.clear();
	addLine(Common::U32String());
	addLine(Common::U32String("C0Vantrel ") + Common::U32String(Common::versionString()));
	addLine(Common::U32String("C2") +
	        Common::U32String::format(_("(built on %s with %s)"), __DATE__ " " __TIME__, VANTREL_COMPILER));
	for (const char *line : kCopyrightLines)
		addLine(Common::U32String(line));
	addLine(Common::U32String("C1") + _("Features compiled in:"));
	addLine(Common::U32String("C0RGB SDL2 OpenGL (with shaders) "));
	addLine(Common::U32String());
	addLine(Common::U32String("C1") + _("CPU extensions support:"));
	const Common::U32String enabled = _("enabled"), disabled = _("disabled");
	addLine(Common::U32String("C0") +
	        Common::U32String::format("SSE2: %S, AVX2: %S, NEON: %S",
	                                  (g_system->hasFeature(OSystem::kFeatureCpuSSE2) ? enabled : disabled).c_str(),
	                                  (g_system->hasFeature(OSystem::kFeatureCpuAVX2) ? enabled : disabled).c_str(),
	                                  _("not supported").c_str()));
	addLine(Common::U32String());
	addLine(Common::U32String("C1") + _("Available engines:"));
	if (g_engineLister) {
		for (const AboutEngine &engine : g_engineLister(_isInGame)) {
			addLine(Common::U32String("C0") + Common::U32String(engine.name));
			addLine(Common::U32String("C2") + Common::U32String(engine.copyright));
		}
	}
	for (const char *line : kLicenceLines)
		addLine(Common::U32String(line));
	addLine(Common::U32String());
	int count = 0;
	const char *const *table = credits(count);
	for (int i = 0; i < count; ++i)
		addLine(Common::U32String(table[i]));

	if (_verticalScroll) {
		// The bar counts in pixels, not lines, so its position can be used directly as _scrollPos.
		_verticalScroll->_numEntries = _lineHeight * (int)_lines.size();
		_verticalScroll->_entriesPerPage = _textArea.height();
		_verticalScroll->_singleStep = _lineHeight;
		_verticalScroll->recalc();
	}
}

void AboutDialog::reflowLayout() {
	Dialog::reflowLayout();
	const Common::Rect area = g_system->getOverlayArea();

	ThemeEval *eval = g_gui.xmlEval();
	_xOff = themeVar("Globals.About.XOffset", 5);
	_yOff = themeVar("Globals.About.YOffset", 5);
	// Required: a theme without it stops the program with the evaluator's message.
	const int border = eval ? eval->getVar("Globals.About.OuterBorder") : 0;
	int w = area.width() - 2 * border;
	int h = area.height() - 2 * border;

	const Graphics::Font *font = g_gui.theme() ? g_gui.theme()->getFont() : nullptr;
	_lineHeight = (font ? font->getFontHeight() : 8) + 3;
	const int barW = themeVar("Globals.Scrollbar.Width", 15);
	const int buttonH = themeVar("Globals.Button.Height", 24);
	const int buttonW = themeVar("Globals.Button.Width", 80);

	if (font) {
		// Looks for the widest credit that fits without wrapping; longer ones are ignored, as they
		// wrap anyway. With offsets of 5, a bar of 15 and a widest line of 200, w becomes 245, the
		// text area runs from 5 to 215, and the wrapping width is 200 again.
		int widest = 0;
		const int room = w - 2 * _xOff - barW - 10;
		int count = 0;
		const char *const *table = credits(count);
		for (int i = 0; i < count; ++i) {
			const int lineW = font->getStringWidth(Common::U32String(table[i])) + 5;
			if (lineW <= room && lineW > widest)
				widest = lineW;
		}
		w = MIN(w, widest + barW + 2 * _xOff + 20);
	}

	// A theme whose offsets leave no room still gets a text area of one pixel.
	const int right = MAX(_xOff + 1, w - 3 * _xOff - barW);
	const int bottom = MAX(_yOff + 1, h - 3 * _yOff - buttonH - 8);
	_textArea = Common::Rect(_xOff, _yOff, right, bottom);

	const int barH = MAX(1, h - buttonH - 3 * _yOff - 8);
	// The layout can run many times, so the bar and the button are created once and only resized
	// afterwards.
	if (!_verticalScroll) {
		_verticalScroll = new ScrollBarWidget(this, w - barW - _xOff, _yOff, barW, barH);
		_verticalScroll->setTarget(this);
	} else {
		_verticalScroll->resize(w - barW - _xOff, _yOff, barW, barH, false);
	}
	const int buttonX = w - buttonW - _xOff - 16, buttonY = h - buttonH - 2 * _yOff;
	if (!_closeButton)
		_closeButton =
		    new ButtonWidget(this, buttonX, buttonY, buttonW, buttonH, _("Close"), Common::U32String(), kCloseCmd);
	else
		_closeButton->resize(buttonX, buttonY, buttonW, buttonH, false);

	centreOnOverlay(w, h);

	// Needs the text area and the scroll bar set above: it wraps to the one and fills in the
	// other. The scroller's limits in turn need the final number of lines.
	addLines();
	_scroller->setLimits(_textArea.height(), (float)MAX(0, _lineHeight * (int)_lines.size() - _textArea.height()),
	                     (float)(_verticalScroll ? _verticalScroll->_singleStep : _lineHeight));
}

void AboutDialog::followScroller() {
	if (_verticalScroll) {
		_verticalScroll->_currentPos = (int)_scrollPos;
		_verticalScroll->recalc();
	}
	g_gui.scheduleTopDialogRedraw();
}

void AboutDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	// Moving the bar ends the automatic scrolling, which stays off for the life of this object.
	// The scroller's answer is kept as the position, in case it differs from the one asked for.
	if (cmd == kSetPositionCmd && sender == _verticalScroll) {
		_autoScroll = false;
		_scrollPos = (float)data;
		_scroller->reset();
		_scrollPos = _scroller->setPosition(_scrollPos, false);
		g_gui.scheduleTopDialogRedraw();
	} else if (cmd == kCloseCmd) {
		close();
	}
}

void AboutDialog::handleMouseWheel(int, int, int direction) {
	_autoScroll = false;
	_scroller->scrollByWheel(direction, 1.0f);
}

void AboutDialog::open() {
	_willClose = false;
	_scrollPos = 0;
	// A time in the future makes the elapsed time negative in handleTickle(), so the first step
	// comes after 1500 + 60 ms.
	_scrollTime = GuiManager::getMillis() + kRestartPauseMillis;
	_scroller->clear();
	Dialog::open();
}

void AboutDialog::drawDialog(DrawLayer layer, bool resetClip) {
	Dialog::drawDialog(layer, resetClip);
	ThemeEngine *theme = g_gui.theme();
	if (!_visible || !theme)
		return;
	// _textArea is relative to the dialog, so the dialog's position is added for drawing.
	const Common::Rect area(_x + _textArea.left, _y + _textArea.top, _x + _textArea.right, _y + _textArea.bottom);
	theme->drawWidgetBackground(area, ThemeEngine::kWidgetBackgroundBorder);
	setTextDrawableArea(area);

	const float pos = _scroller->update();
	const int count = (int)_lines.size();
	const int first = CLIP((int)(pos / (float)_lineHeight), 0, count);
	const int end = MIN((int)(((float)_textArea.height() + pos) / (float)_lineHeight) + 1, count);
	if (end < 0)
		return;
	const int fontH = theme->getFontHeight();
	int y = _y + _textArea.top - (int)(pos - (float)(first * _lineHeight));
	// y advances in the loop header so that skipped blank lines still take up their height.
	for (int i = first; i < end; ++i, y += _lineHeight) {
		const Common::U32String &line = _lines[i];
		if (line.size() < 2)
			continue;
		const Graphics::TextAlign align = alignOf(line[0]);
		const ThemeEngine::WidgetStateInfo state = stateOf(line[1]);
		uint32 start = 2;
		// Leading spaces would push a centred line off the middle.
		if (line[0] == 'C')
			while (start < line.size() && line[start] == ' ')
				++start;
		if (start >= line.size())
			continue;
		const Common::U32String text(line.c_str() + start, line.size() - start);
		theme->drawText(Common::Rect(_x + _textArea.left + _xOff, y, _x + _textArea.right - _xOff, y + fontH), text,
		                state, align, ThemeEngine::kTextInversionNone, 0, false, ThemeEngine::kFontStyleDefault,
		                ThemeEngine::kFontColorNormal, true, area);
	}
}

void AboutDialog::handleTickle() {
	Dialog::handleTickle();
	const uint32 now = GuiManager::getMillis();
	// Past the end the scroller shows a stretched position; only a change of it is motion.
	float shown = _scroller->update();
	// Motion of the scroller itself takes precedence over automatic scrolling. Setting _scrollTime
	// here makes the automatic steps count from the end of that motion.
	if (_scroller->tick(now, shown)) {
		_scrollPos = shown;
		_scrollTime = now;
		followScroller();
		return;
	}
	// Signed: after opening and after a wrap the time of the last step lies in the future.
	const int32 elapsed = (int32)(now - _scrollTime);
	if (_autoScroll && elapsed >= kScrollMillis) {
		// A late tick catches up: 200 ms give 3 steps, and the remaining 20 ms are dropped. Shift
		// makes it 12 and Alt turns the direction round.
		int steps = elapsed / kScrollMillis;
		Common::EventManager *events = g_system->getEventManager();
		const int modifiers = events ? events->getModifierState() : 0;
		if (modifiers & Common::KBD_SHIFT)
			steps *= 4;
		if (modifiers & Common::KBD_ALT)
			steps = -steps;
		_scrollTime = now;
		_scrollPos += (float)steps;
		if (_scrollPos < 0)
			_scrollPos = 0;
		// The restart waits for the full height of the text, not for the scroller's limit, which
		// is one text area less.
		if (_scrollPos > (float)(_lineHeight * (int)_lines.size())) {
			_scrollPos = 0;
			_scrollTime = now + kRestartPauseMillis;
		}
		_scroller->setPosition(_scrollPos, false);
		followScroller();
	}
}

void AboutDialog::handleMouseDown(int x, int y, int button, int clickCount) {
	// Only a press outside the child widgets starts a drag, so the bar and the button keep their
	// own clicks.
	if (button == 1 && !findWidget(x, y)) {
		_dragLastY = y;
		_isDragging = true;
		_autoScroll = false;
		_scroller->reset();
	}
	Dialog::handleMouseDown(x, y, button, clickCount);
}

void AboutDialog::handleMouseUp(int x, int y, int button, int clickCount) {
	if (_isDragging) {
		_isDragging = false;
		_scroller->release();
	}
	Dialog::handleMouseUp(x, y, button, clickCount);
}

void AboutDialog::handleKeyDown(Common::KeyState state) {
	if (state.ascii == 'v') {
		// The game runs modally, so this call returns only after it has closed. The layout is then
		// computed afresh, which picks up an overlay that changed in the meantime.
		EEDialog game;
		game.runModal();
		reflowLayout();
		return;
	}
	// Escape only arms the closing, and its release closes. The release of an Escape that has just
	// closed the game therefore leaves this box open, as its press never came here.
	if (state.keycode == Common::KEYCODE_ESCAPE)
		_willClose = true;
}

void AboutDialog::handleKeyUp(Common::KeyState state) {
	if (state.keycode == Common::KEYCODE_ESCAPE && _willClose)
		close();
}

void AboutDialog::handleMouseMoved(int x, int y, int button) {
	if (!_isDragging) {
		Dialog::handleMouseMoved(x, y, button);
		return;
	}
	if (y == _dragLastY)
		return;
	// Dragging up moves the text forward: from y 100 to 90 the delta is +10.
	const int delta = _dragLastY - y;
	_dragLastY = y;
	_autoScroll = false;
	_scroller->drag(GuiManager::getMillis(), (float)delta);
	_scrollPos = _scroller->update();
	followScroller();
}

} // namespace GUI
