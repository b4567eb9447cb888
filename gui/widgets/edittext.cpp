/*
 * Builds a framed one-line text field on the shared editing base, which holds the text, the caret,
 * the selection and the scroll offset. _backupString is the text a cancelled edit goes back to; it
 * is replaced when the text is set from outside and when the field loses focus. Drawing brings the
 * scroll offset up to date first, then paints background, text and selection, and leaves the rest
 * to the base.
 */
#include "gui/widgets/edittext.h"

#include "common/formats/unicode-bidi.h"
#include "common/system.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"

namespace GUI {

// The frame stands one pixel above and below the requested text area.
EditTextWidget::EditTextWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &text,
                               const Common::U32String &tooltip, uint32 cmd, uint32 finishCmd,
                               ThemeEngine::FontStyle font)
    : EditableWidget(boss, x, y - 1, w, h + 2, scale, tooltip, cmd) {
	init(text, finishCmd, font);
}

EditTextWidget::EditTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &text,
                               const Common::U32String &tooltip, uint32 cmd, uint32 finishCmd,
                               ThemeEngine::FontStyle font)
    : EditTextWidget(boss, x, y, w, h, false, text, tooltip, cmd, finishCmd, font) {}

EditTextWidget::EditTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &text,
                               const Common::U32String &tooltip, uint32 cmd, uint32 finishCmd,
                               ThemeEngine::FontStyle font)
    : EditableWidget(boss, name, tooltip, cmd) {
	init(text, finishCmd, font);
}

void EditTextWidget::init(const Common::U32String &text, uint32 finishCmd, ThemeEngine::FontStyle font) {
	setFlags(kWidgetEnabled | kWidgetClearBackground | kWidgetWantsTickle);
	_type = kEditTextWidget;
	_finishCmd = finishCmd;
	_leftPadding = _rightPadding = 0;
	EditableWidget::setEditString(text);
	_backupString = text;
	_font = font;
}

void EditTextWidget::setEditString(const Common::U32String &str) {
	EditableWidget::setEditString(str);
	_backupString = str;
}

// Without a theme evaluator both paddings are 0. They are read before the base reflows, so
// getEditRect() already uses the new values there.
void EditTextWidget::reflowLayout() {
	ThemeEval *eval = g_gui.xmlEval();
	_leftPadding = eval ? eval->getVar("Globals.EditTextWidget.Padding.Left", 0) : 0;
	_rightPadding = eval ? eval->getVar("Globals.EditTextWidget.Padding.Right", 0) : 0;
	EditableWidget::reflowLayout();
}

void EditTextWidget::receivedFocusWidget() {
	g_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, true);
}

void EditTextWidget::lostFocusWidget() {
	// Leaving the field accepts its text: a later cancel comes back to what stands here now.
	_backupString = _editString;
	drawCaret(true, false);
	clearSelection();
	g_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, false);
}

void EditTextWidget::endEditMode() {
	releaseFocus();
	sendCommand(_finishCmd, 0);
}

void EditTextWidget::abortEditMode() {
	// The restore must come before the focus is released: lostFocusWidget() copies _editString
	// into the backup, so the other order would keep the rejected text.
	setEditString(_backupString);
	sendCommand(_cmd, 0);
	releaseFocus();
}

// The constructor with coordinates passed h + 2 to the base, so the area has the requested height
// again: an unscaled h of 18 gives _h = 20 and rows 1 to 19. The MAX calls keep a widget narrower
// than its paddings from giving an inverted rectangle.
Common::Rect EditTextWidget::getEditRect() const {
	const int left = _leftPadding + 2;
	const int right = left + MAX(0, _w - _leftPadding - _rightPadding - 3);
	const int bottom = MAX(0, _h - 2) + 1;
	return Common::Rect(left, 1, right, bottom);
}

void EditTextWidget::drawWidget() {
	ThemeEngine *theme = g_gui.theme();
	theme->drawWidgetBackground(Common::Rect(_x, _y, _x + _w, _y + _h), ThemeEngine::kWidgetBackgroundEditText);
	adjustOffset();
	Common::Rect d = getEditRect();
	d.translate(_x, _y);
	setTextDrawableArea(d);

	// The offset is signed: anchor 5 with offset -3 gives 5 and 2, swapped to the range 2 to 5.
	int b = 0, e = 0;
	if (_selCaretPos >= 0 && _selOffset != 0) {
		b = _selCaretPos;
		e = _selCaretPos + _selOffset;
		if (e < b)
			SWAP(b, e);
		b = MAX(b, 0);
		e = MAX(e, 0);
	}

	if (!g_gui.useRTL()) {
		Common::BidiText bidi(_editString);
		const Common::U32String &shown = bidi.visual();
		const int len = (int)shown.size();
		b = MIN(b, len);
		e = MIN(e, len);
		const int bounds[4] = {0, b, e, len};
		// x is where a part starts relative to the text area, and s is its negative. With an
		// offset of 30 and parts 20, 50 and 40 wide, the first ends at -10 and is skipped, the
		// second is drawn at the left edge shifted by -10, and the third starts 40 pixels in.
		int x = -_editScrollOffset, s = _editScrollOffset;
		for (int part = 0; part < 3; ++part) {
			if (bounds[part + 1] <= bounds[part])
				continue;
			const Common::U32String text(shown.c_str() + bounds[part], shown.c_str() + bounds[part + 1]);
			const int pw = textWidth(text);
			const int left = d.left + (s < 0 ? -s : 0);
			if (x + pw > 0 && x < _w && left < d.right) {
				_inversion = part == 1 ? ThemeEngine::kTextInversionFocus : ThemeEngine::kTextInversionNone;
				theme->drawText(Common::Rect(left, d.top, MIN((int)d.right, left + pw), d.bottom), text, _state,
				                _drawAlign, _inversion, s < 0 ? 0 : -s, false, _font, ThemeEngine::kFontColorNormal,
				                true, _textDrawableArea);
			}
			x += pw;
			s -= pw;
		}
	} else {
		_inversion = _selOffset != 0 ? ThemeEngine::kTextInversionFocus : ThemeEngine::kTextInversionNone;
		theme->drawText(d, _editString, _state, _drawAlign, _inversion, -_editScrollOffset, false, _font,
		                ThemeEngine::kFontColorNormal, true, _textDrawableArea);
	}
	EditableWidget::drawWidget();
}

} // namespace GUI
