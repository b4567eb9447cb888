#ifndef ENGINES_QUARN_DIALOGS_MENU_STATE_H
#define ENGINES_QUARN_DIALOGS_MENU_STATE_H

// The state of the games' own menus, banners and prompts and of the engine's dialogs: the
// controls, the page shown, the screens kept under them, the save slots' labels and the last
// texts shown. The engine object derives from it, so its members keep their names there.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"
#include "common/ustr.h"

namespace Quarn {

class InfoDialog;
class PauseDialog;
class QuarnMenuDialog;

struct MenuState {
	// The controls of the games' own menus and banners (gfx_gui*.cpp).
	struct GuiControl {
		int32 left = -1, top = 0, right = 0, bottom = 0; // inclusive; left -1: absent
		int32 fillColor = 0, topEdgeColor = 0, bottomEdgeColor = 0, leftEdgeColor = 0, rightEdgeColor = 0;
		int32 textColor = 0, highlightTextColor = 0, highlightFillColor = 0;
		bool centerText = false;
		Common::String label;
		bool doubleFrame = false; // the framed, bevelled style
	};
	enum { kGuiControlCount = 30 };
	GuiControl _guiControls[kGuiControlCount];
	int _guiMenuState = 0;        // 0 main page, 1 save, 2 load, 3 to 5 the game's own states
	int _selectedSlotControl = 0; // the slot row 1 to 9 chosen, 0 none
	int _saveSlotPage = 0;
	bool _inGuiMenu = false;
	// The pause message's state: a banner box left up (wait 0) keeps the rows under it here.
	Common::Array<byte> _bannerSavedRows;
	int _bannerSaveTop = 78;
	int _bannerSavedFirstRow = 0, _bannerSavedRowWidth = 0; // in the room's screen
	bool _savedShakeState = false;
	// The screens under a menu or banner while it is up.
	Common::Array<byte> _guiTextCopy, _guiMainCopy, _guiVerbCopy;
	bool _guiScreensCopied = false;
	// The Sega CD's passcode (main_menu_sega.cpp): up to four digits and their end; emptied
	// whenever a page without it is drawn.
	char _segaPasscodeInput[5] = {0, 0, 0, 0, 0};
	// The main menu's pages (main_menu*.cpp).
	Common::Array<Common::String> _savegameLabels;
	Common::String _lastMenuTitle;
	int _loomFirstSlot = 0;
	int _saveLoadResult = 0; // 201 saved, 203 loaded from the menu
	int8 _savedCursorState = 0;
	bool _menuFlag24 = false;
	bool _guiFlag = false;
	// What the drafts screen drew last: text, x, y and colour of each name and notes.
	struct DrawnText {
		Common::String text;
		int x, y, color;
	};
	Common::Array<DrawnText> _lastDraftTexts;
	// The last text a banner showed, after its values were filled in.
	Common::String _lastBannerText;
	// The engine's dialogs (dialogs.cpp): the last message shown, and the dialogs made once and
	// kept.
	Common::U32String _lastMessageDialogText;
	PauseDialog *_pauseDialog = nullptr;
	InfoDialog *_infoDialog = nullptr;
	QuarnMenuDialog *_quarnMenuDialog = nullptr;
};

} // namespace Quarn

#endif
