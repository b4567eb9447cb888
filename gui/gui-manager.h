#ifndef GUI_GUI_MANAGER_H
#define GUI_GUI_MANAGER_H

// The GUI manager: the stack of open dialogs on the overlay, the modal event loop, the redraw
// of the stack through the theme, tooltips, the late deletion of GUI objects, the theme and
// the GUI scale, the "gui" keymap, right-to-left mode and speech.

#include "common/archive.h"
#include "common/events.h"
#include "common/list.h"
#include "common/mutex.h"
#include "common/singleton.h"
#include "common/stack.h"
#include "common/str.h"
#include "gui/object.h"
#include "gui/theme-engine.h"

class OSystem;

namespace Common {
class Keymap;
class TextToSpeechManager;
} // namespace Common

namespace Graphics {
class MacWindowManager;
}

namespace GUI {

class Dialog;
class ThemeEval;
class Tooltip;
class Widget;

// The clock every GUI timing reads: the system's milliseconds unless a test installs its own.
class GuiClock {
public:
	virtual ~GuiClock() {}
	virtual uint32 getMillis() = 0;
	// Waits for the frame pacing.
	virtual void delayMillis(uint ms) = 0;
};

// Timing constants of the loop and the tooltips, in milliseconds.
enum {
	kDoubleClickDelay = 500,  // a second click within this counts
	kDoubleClickDistance = 3, // and closer than this in x and y
	kTooltipDelay = 1250,
	kTooltipSameWidgetDelay = 7000,
	kCursorAnimateDelay = 250,
	kFrameMillis = 16,
	kPresentWaitMillis = 2, // an update at least this long waited for the display
	kMaxDialogs = 10
};

class GuiManager : public Common::Singleton<GuiManager>, public CommandSender {
	friend class Dialog;
	friend class Tooltip;

public:
	enum RedrawStatus {
		kRedrawNone = 0,
		kRedrawShowTooltip = 1,
		kRedrawCloseTooltip = 2,
		kRedrawOpenDialog = 3,
		kRedrawCloseDialog = 4,
		kRedrawTopDialog = 5,
		kRedrawFull = 6
	};

	GuiManager();
	~GuiManager() override;

	// --- the dialog stack and the loop ---

	void runLoop();
	void processEvent(const Common::Event &event, Dialog *dialog);
	void processEventIfDialog(const Common::Event &event, Dialog *dialog) {
		if (dialog)
			processEvent(event, dialog);
	}
	Dialog *getTopDialog() const;
	int getStackSize() const { return (int)_dialogStack.size(); }
	Dialog *getStackDialog(int i) const { return _dialogStack[(uint)i]; }
	void closeAllDialogs();
	void redraw();
	void redrawFull();
	void scheduleTopDialogRedraw();
	void scheduleFullRedraw() { _redrawStatus = kRedrawFull; }
	RedrawStatus getRedrawStatus() const { return _redrawStatus; }
	void setDisplayTopDialogOnly(bool mode);
	bool checkScreenChange();
	void screenChange();
	void refocusDialog(Dialog *dialog);
	// dialog null: deleted in the next frame of any loop.
	void addToTrash(GuiObject *object, Dialog *parent = nullptr);
	void emptyTrash(Dialog *dialog);
	int trashSize() const { return (int)_guiObjectTrash.size(); }
	Tooltip *getTooltip() const { return _tooltip; }
	bool isGuiModeActive() const { return _guiModeActive; }

	// --- theme, scale and services ---

	bool loadNewTheme(const Common::String &id, ThemeEngine::GraphicsMode gfx, bool forced = false);
	ThemeEngine *theme() { return _theme; }
	// The Mac-style window manager that hosts the rich text views, made on first use.
	Graphics::MacWindowManager *getWindowManager();
	ThemeEval *xmlEval();
	void computeScaleFactor();
	float getScaleFactor() const { return _scaleFactor; }
	int16 getGUIWidth() const { return _baseWidth; }
	int16 getGUIHeight() const { return _baseHeight; }
	void updateRTL();
	bool useRTL() const { return _useRTL; }
	static void initTextToSpeech();
	void initIconsSet();
	Common::SearchSet &getIconsSet() { return _iconsSet; }
	Common::Mutex &getIconsMutex() { return _iconsMutex; }
	// A new "gui" keymap for the caller to own.
	static Common::Keymap *initKeymap();
	void registerKeymap();
	void setGuiKeymapsEnabled(bool enabled);

	int getFontHeight(ThemeEngine::FontStyle style = ThemeEngine::kFontStyleDefault) const;
	int getStringWidth(const Common::U32String &str,
	                   ThemeEngine::FontStyle style = ThemeEngine::kFontStyleDefault) const;

	// Whether dialogs can be shown in a window at all; without one message boxes stay console
	// lines. The program sets it once its window is up.
	static void setWindowAvailable(bool available) { _windowAvailable = available; }
	static bool windowAvailable() { return _windowAvailable; }
	// Null goes back to the system's clock.
	static void setClock(GuiClock *clock) { _clock = clock; }
	static uint32 getMillis();
	static void delayMillis(uint ms);

	// Set when the launcher is built; the start-up logo shows only before. Kept apart from
	// the manager so that asking never loads a theme.
	static void setLaunched(bool launched) { _launched = launched; }
	static bool launched() { return _launched; }

	// Kept for the theme's tests, which drive layouts without a real theme switch.
	void setRTL(bool rtl) { _useRTL = rtl; }
	void setScaleFactor(float scale) { _scaleFactor = scale; }
	// The caller keeps the theme it sets; the manager's own is dropped.
	void setTheme(ThemeEngine *theme) {
		if (_ownsTheme)
			delete _theme;
		_theme = theme;
		_ownsTheme = false;
	}

private:
	struct ClickState {
		int16 x, y;
		uint32 time;
		int count;
	};
	struct MousePosition {
		int16 x, y;
		uint32 time;
	};
	struct TooltipData {
		uint32 time;
		Widget *widget;
		int16 x, y;
	};
	struct GuiObjectTrashItem {
		GuiObject *object;
		Dialog *parent;
	};

	void openDialog(Dialog *dialog);
	void closeTopDialog();
	void redrawInternal();
	void redrawInternalTopDialogOnly();
	// The top dialog's background into the back buffer, the copy to the screen, then its
	// foreground and the tooltip's.
	void drawTopOverBackBuffer(Dialog *top);
	void enterGuiMode();
	void leaveGuiMode();
	void setupCursor();
	void animateCursor();
	void checkTooltip(uint32 time);
	bool isDialogOnStack(const Dialog *dialog) const;
	bool ownsThemeOf(const ThemeEngine *theme) const { return _theme == theme; }

	OSystem *_system;
	ThemeEngine *_theme;
	Graphics::MacWindowManager *_wm = nullptr;
	bool _ownsTheme;
	RedrawStatus _redrawStatus;
	int _lastScreenChangeID;
	int16 _baseWidth, _baseHeight;
	float _scaleFactor;
	Common::FixedStack<Dialog *, kMaxDialogs> _dialogStack;
	bool _guiModeActive;
	bool _useStdCursor;
	bool _useRTL;
	bool _displayTopDialogOnly;
	Common::Mutex _iconsMutex;
	Common::SearchSet _iconsSet;
	bool _iconsSetChanged;
	ClickState _lastClick;
	MousePosition _lastMousePosition;
	TooltipData _lastTooltipShown;
	Tooltip *_tooltip;
	int _cursorAnimateCounter;
	uint32 _cursorAnimateTimer;
	byte _cursor[16 * 16];
	Common::List<GuiObjectTrashItem> _guiObjectTrash;

	static bool _launched;
	static bool _windowAvailable;
	static GuiClock *_clock;
};

// The GUI's speech settings for the time of one dialog, then the caller's again: the speech
// manager's state is pushed and set up for the GUI, and popped when the scope ends.
class SpeechScope {
public:
	SpeechScope();
	~SpeechScope();
	SpeechScope(const SpeechScope &) = delete;
	SpeechScope &operator=(const SpeechScope &) = delete;

private:
	Common::TextToSpeechManager *_tts;
};

} // namespace GUI

#define g_gui (GUI::GuiManager::instance())

#endif
