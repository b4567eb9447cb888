/*
 * Wraps a widget's tooltip text, sizes a box around it and passes input on to that widget. setup()
 * must run before drawing or input, because it stores the widget, the wrapped lines, the geometry
 * and the theme's paddings that the other methods read. drawDialog() reuses the stored lines and
 * does not wrap again. The input handlers close the tooltip, then translate mouse positions from
 * its frame to the widget's.
 */
#include "gui/tooltip.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "common/text-to-speech.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

namespace GUI {

Tooltip::Tooltip()
    : Dialog(-1, -1, -1, -1), _widget(nullptr), _maxWidth(-1), _xdelta(0), _ydelta(0), _xpadding(0), _ypadding(0) {
	_backgroundType = ThemeEngine::kDialogBackgroundTooltip;
}

void Tooltip::setup(Widget *widget, int x, int y) {
	_widget = widget;
	ThemeEval *eval = g_gui.xmlEval();
	_maxWidth = eval->getVar("Globals.Tooltip.MaxWidth", 100);
	_xdelta = eval->getVar("Globals.Tooltip.XDelta", 0);
	_ydelta = eval->getVar("Globals.Tooltip.YDelta", 0);
	_xpadding = eval->getVar("Globals.Tooltip.XPadding", 2);
	_ypadding = eval->getVar("Globals.Tooltip.YPadding", 2);

	const Graphics::Font *font = g_gui.theme()->getFont(ThemeEngine::kFontStyleTooltip);
	_wrappedLines.clear();
	// Padding comes off both sides: with the defaults of 100 and 2, text wraps at 96 pixels.
	// Without a font there are no lines and the box is padding only.
	const int width = font ? font->wordWrapText(widget->getTooltip(), _maxWidth - 2 * _xpadding, _wrappedLines, 0,
	                                            Graphics::kWrapOnNewlines)
	                       : 0;
	const int lineHeight = g_gui.theme()->getFontHeight(ThemeEngine::kFontStyleTooltip) + 2;
	_w = (uint16)(width + 2 * _xpadding);
	_h = (uint16)(lineHeight * (int)_wrappedLines.size() + 2 * _ypadding);

	// Caps the corner so that the box ends inside the right edge: on an overlay 320 wide, a box of
	// 100 with padding 2 starts at 216 at most, even with the mouse at 300.
	_x = (int16)MIN<int>(x + _xpadding + _xdelta, g_system->getOverlayWidth() - _w - 2 * _xpadding);
	_y = (int16)MIN<int>(y + _ypadding + _ydelta, g_system->getOverlayHeight() - _h - 2 * _ypadding);

	const Common::String &app = Common::ConfigManager::kApplicationDomain;
	Common::TextToSpeechManager *tts = g_system->getTextToSpeechManager();
	if (tts && ConfMan.getBool(Settings::kTtsEnabled, app))
		tts->speak(widget->getTooltip(), Common::TextToSpeechManager::INTERRUPT_NO_REPEAT);
}

void Tooltip::drawDialog(DrawLayer layer, bool resetClip) {
	ThemeEngine *theme = g_gui.theme();
	if (!theme)
		return;
	// Must match the line height in setup(), which derived the box height from it.
	const int lineHeight = theme->getFontHeight(ThemeEngine::kFontStyleTooltip) + 2;
	Dialog::drawDialog(layer, resetClip);

	int x = _x + _xpadding + 1;
	int y = _y + _ypadding + 1;
	const bool rtl = g_gui.useRTL();
	// Mirrors the text origin for right-to-left: overlay 320, _w 100 and x 53 give 167.
	if (rtl)
		x = g_system->getOverlayWidth() - _w - x;
	for (const Common::U32String &line : _wrappedLines) {
		theme->drawText(Common::Rect(x, y, x + _w, y + lineHeight), line, ThemeEngine::kStateEnabled,
		                rtl ? Graphics::kTextAlignRight : Graphics::kTextAlignLeft, ThemeEngine::kTextInversionNone, 0,
		                false, ThemeEngine::kFontStyleTooltip, ThemeEngine::kFontColorNormal, false);
		y += lineHeight;
	}
}

// Goes through overlay coordinates: x 5 in a tooltip at 200 is 205, which is 25 in a widget
// starting at 180.
int Tooltip::toWidgetX(int x) const {
	return x + _x - _widget->getAbsX();
}

int Tooltip::toWidgetY(int y) const {
	return y + _y - _widget->getAbsY();
}

// Each handler closes first: the GUI manager forgets the tooltip, and the input still reaches
// the widget under it.
void Tooltip::handleMouseWheel(int x, int y, int direction) {
	close();
	_widget->handleMouseWheel(toWidgetX(x), toWidgetY(y), direction);
}

void Tooltip::handleMouseDown(int x, int y, int button, int clickCount) {
	close();
	_widget->handleMouseDown(toWidgetX(x), toWidgetY(y), button, clickCount);
}

void Tooltip::handleMouseUp(int x, int y, int button, int clickCount) {
	close();
	_widget->handleMouseUp(toWidgetX(x), toWidgetY(y), button, clickCount);
}

void Tooltip::handleKeyDown(Common::KeyState state) {
	close();
	_widget->handleKeyDown(state);
}

void Tooltip::handleKeyUp(Common::KeyState state) {
	close();
	_widget->handleKeyUp(state);
}

void Tooltip::handleMouseMoved(int x, int y, int button) {
	close();
	_widget->handleMouseMoved(toWidgetX(x), toWidgetY(y), button);
}

} // namespace GUI
