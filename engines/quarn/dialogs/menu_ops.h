// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class.
// The menus' operations of the engine object: the games' own menus, banners and prompts,
// the main menu, Loom's drafts screen and the engine's dialogs.
//
// Its members are QuarnEngine's: it includes nothing and declares no type, so the order in which
// quarn.h includes the parts means nothing; what they name stands before the class.
#ifndef QUARN_ENGINE_CLASS_BODY
#error "a part of QuarnEngine's class body: only engines/quarn/quarn.h includes it"
#endif

// The games' own menus, banners and prompts, drawn into the game screen in the game's font
// and colours (dialogs/gfx_gui*.cpp).
// The palette index of a colour slot of the menus and banners.
virtual int getBannerColor(int slot);
// A negative right or bottom is a width or height.
void setUpGuiControl(int id, int fillColor, int textColor, int topEdgeColor, int bottomEdgeColor, int leftEdgeColor,
                     int rightEdgeColor, int highlightTextColor, int highlightFillColor, int left, int top, int right,
                     int bottom, const char *label, bool centerText, bool doubleFrame);
void drawGuiControl(int id, bool highlighted);
// The lowest id whose box holds the point, -1 for none.
int findGuiControlAt(int x, int y) const;
void saveScreensBeforeGui();
void restoreScreensAfterGui();
void copyScreensBeforeGui();
void copyScreensBackAfterGui();
// The text of a menu string id, from the game where it has one; empty without an entry.
virtual Common::String getGUIString(int id);
virtual int getGuiFontHeight(const char *text);
virtual int getGuiStringWidth(const char *text);
// One line of game text through print slot 5; clip's right edge, or the screen's, ends it.
virtual void drawGuiText(const char *text, const Common::Rect *clip, int x, int y, int color, bool center);
// A text after the message conversion, at most 511 bytes.
Common::String expandGuiMessage(const char *msg);
// A slider's text with its bar, written into out (at most outSize bytes with its end).
void getSliderString(int id, int value, char *out, int outSize);
Common::String getSliderString(int id, int value);
// The banner of versions 5 and 6: text is expanded by the message conversion, then its
// conversions are filled with args (formatGuiText); at most 511 bytes.
Common::KeyState showBannerAndPause(int bannerId, int32 waitTime, const char *text,
                                    std::initializer_list<GuiTextArg> args = {});
Common::KeyState showOldStyleBannerAndPause(const char *msg, int color, int32 waitTime);
Common::KeyState drawOldStyleBanner(const char *msg, int color, int32 waitTime);
// The message of versions 0 to 2, on the sentence line or spoken as actor text.
Common::KeyState printMessageAndWait(const char *msg, int color, int32 waitTime, bool onSentenceLine);
void clearBanner();
// A line typed into a banner, at most maxLength characters; false when nothing was typed.
bool queryTextInBanner(int bannerId, const char *prompt, Common::String &text, int maxLength);
virtual void queryRestartPrompt();

void showDraftsInventory();

// The games' own main menu (dialogs/main_menu*.cpp).
void setUpMainMenuControls();
void setUpMainMenuControlsV4();
void setUpMainMenuControlsV5();
void setUpMainMenuControlsV6();
// The Sega CD's passcode menu (dialogs/main_menu_sega.cpp).
void setUpMainMenuControlsSegaCD();
void drawMainMenuControlsSegaCD();
void drawMainMenuSettingsSegaCD();
bool executeMainMenuOperationSegaCD(int id, int mouseX, int mouseY, bool &hasLoaded);
// True when script 61 took the code: it hands back variable 63 through the boot parameter.
bool checkSegaPasscode();
// The menus' own waits, in ticks of a sixtieth of a second.
void waitMenuTicks(int ticks);
// One control in a colour set of the menus; slotColors resolves its entries as colour slots.
void setUpMenuControl(int id, bool slotColors, const void *colorSet, int left, int top, int right, int bottom,
                      const char *label, bool centred, bool framed);
void drawMainMenuControls();
void drawMainMenuTitle(const char *title);
void drawMainMenuOpeningTitle();
void drawMainMenuSettings();
void redrawMainMenuPage();
// The main page laid out and drawn with its title and settings.
void openMainMenuPage();
// True when the menu is to be left.
bool executeMainMenuOperation(int id, int mouseX, int mouseY, bool &hasLoaded);
bool handleSaveNameInput(Common::KeyState &key, bool &leftClick, bool &rightClick);
// Waits without limit; the answer holds what came in during the tick before as well.
void waitForMenuInput(Common::KeyState &key, bool &leftClick, bool &rightClick, bool wheel);
bool menuSave();
bool menuLoad(bool &hasLoaded);
void scrollMainMenu(int id, int mouseY);
bool wheelOverSlotList(int control, int x, int y) const;
void fillSavegameLabels();
const char *savegameLabel(int row) const;
int menuLabelPrefixLength() const;
int menuFirstSlot() const;
void saveCursorBeforeMenu();
void restoreCursorAfterMenu();
// 0 to 127, the mixer's volume halved; the setters store twice the value and flush it.
virtual int getMusicVolume();
virtual int getSpeechVolume();
virtual int getSfxVolume();
virtual void setMusicVolume(int volume);
virtual void setSpeechVolume(int volume);
virtual void setSfxVolume(int volume);
int menuVolume(int soundType) const;
void setMenuVolume(int soundType, const char *key, int volume);
void setMenuTextSpeed(int speed);
virtual void toggleTextStatusMode();
void setGuiFlag(int value);
// The vertical centre of the room's screen, where the menus are laid out from.
int menuCentre() const;
bool isJapaneseAtlantisMenu() const;
// The game's string of that number, or the fallback where it has none.
Common::String gameStringOr(int number, const char *fallback);
// Loom's drafts screen (dialogs/drafts.cpp).
void showDraftsScreen();
void setUpDraftsControls();
void drawDraftsScreen();
bool draftsUseFixedColors() const;
int draftsBaseVariable() const;
int draftValue(int draft) const;

// Shows a message of the engine's own in a dialog; the dialog's answer.
int showMessageDialog(const Common::U32String &message);
// The game's own quit question; with "confirm_exit" off a request is answered yes at once.
virtual void queryQuitPrompt(bool toLauncher);
// A quit or return to the launcher that was answered with yes: it is asked no more and
// goes on.
void carryOutQuitRequest(bool toLauncher);
void showMainMenu();
// The code page of the game's texts in the engine's dialogs.
Common::CodePage getDialogCodePage() const;
// The engine's dialogs (dialogs/dialogs.cpp). The pause and information dialogs are made
// once and kept; the message boxes take a printf format, cut at 1023 characters.
void pauseGame();
int showInfoDialog(const Common::U32String &text);
void confirmExitDialog();
void confirmRestartDialog();
int displayMessage(const char *format, ...) GCC_PRINTF(2, 3);
bool displayMessageYesNo(const char *format, ...) GCC_PRINTF(2, 3);
bool displayMessageOKQuit(const char *format, ...) GCC_PRINTF(2, 3);
// A banner of the game's own interface is on the screen; the charset renderers ask.
bool isMessageBannerActive() const {
	return _bannerShowing;
}
