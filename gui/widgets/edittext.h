#ifndef GUI_WIDGETS_EDITTEXT_H
#define GUI_WIDGETS_EDITTEXT_H

// The single-line text field of the dialogs: the editable base in a frame, with inner paddings
// from the theme, a command when the user confirms and a backup Escape returns to.

#include "gui/widgets/editable.h"

namespace GUI {

class EditTextWidget : public EditableWidget {
public:
	EditTextWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &text,
	               const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint32 finishCmd = 0,
	               ThemeEngine::FontStyle font = ThemeEngine::kFontStyleDefault);
	EditTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &text,
	               const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint32 finishCmd = 0,
	               ThemeEngine::FontStyle font = ThemeEngine::kFontStyleDefault);
	EditTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &text,
	               const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint32 finishCmd = 0,
	               ThemeEngine::FontStyle font = ThemeEngine::kFontStyleDefault);

	void setEditString(const Common::U32String &str) override;
	void reflowLayout() override;
	bool wantsFocus() override { return true; }
	void receivedFocusWidget() override;
	void lostFocusWidget() override;
	void startEditMode() override {}
	void endEditMode() override;
	void abortEditMode() override;
	Common::Rect getEditRect() const override;

protected:
	void drawWidget() override;

private:
	void init(const Common::U32String &text, uint32 finishCmd, ThemeEngine::FontStyle font);

	Common::U32String _backupString;
	int _leftPadding;
	int _rightPadding;
	uint32 _finishCmd;
};

} // namespace GUI

#endif
