#ifndef ENGINES_QUARN_MACGUI_MACGUI_IMPL_H
#define ENGINES_QUARN_MACGUI_MACGUI_IMPL_H

// What the Macintosh interface variants share: the window manager and its menu bar built from
// the game's resources and strings, the interface fonts, palette passing, the arrow cursor
// over an open menu, the delay routine, the interface strings and the common menu commands.
// The dialog windows and their widgets are in macgui_dialog.h.

#include "common/array.h"
#include "common/config-keys.h"
#include "common/events.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/rect.h"
#include "common/str.h"

namespace Common {
class MacResManager;
class SeekableReadStream;
} // namespace Common

namespace Image {
class ImageDecoder;
}

namespace Graphics {
class Font;
class MacWindowManager;
struct Surface;
} // namespace Graphics

namespace Quarn {

class QuarnEngine;

class MacGuiImpl {
public:
	struct MacDialogEvent;
	struct TextLine;
	class MacDialogWindow;
	class MacGuiObject;
	class MacWidget;
	class MacButton;
	class MacCheckbox;
	class MacStaticText;
	class MacImage;
	class MacEditText;
	class MacSliderBase;
	class MacSlider;
	class MacImageSlider;
	class MacListBox;
	class MacPopUpMenu;

	// One row of a string parsing table.
	struct ParsingMethod {
		int32 strId;         // -1: read and drop
		int32 parsingMethod; // 0 zero-terminated, 1 length-prefixed
		int32 numStrings;
	};

	MacGuiImpl(QuarnEngine *vm, const Common::Path &resourceFile);
	virtual ~MacGuiImpl();

	virtual void pushArrowCursor();
	virtual void popArrowCursor();
	virtual bool getFontParams(int fontNumber, int &fontId, int &size, int &slant) const;
	virtual bool handleMenu(int id, const Common::String &name);
	virtual void saveScreen() {}
	virtual void restoreScreen() {}
	virtual void runAboutDialog() = 0;
	// The page or step the About box shows (or showed last), from 1; 0 until its first.
	int _aboutStep = 0;
	virtual bool runOpenDialog(int &slot);
	virtual bool runSaveDialog(int &slot, Common::String &name);
	virtual bool runOptionsDialog() = 0;
	virtual bool readStrings();
	virtual int getNumColors() const = 0;
	virtual uint32 getBlack() const;
	virtual uint32 getWhite() const;
	virtual const Common::String name() const = 0;
	virtual bool handleEvent(Common::Event event);
	virtual bool initialize();
	virtual void updateWindowManager();
	virtual void updateMenus();
	virtual const Graphics::Font *getFontByQuarnId(int id) = 0;
	virtual bool isVerbGuiActive() const { return false; }
	virtual void reset() {}
	virtual void resetAfterLoad() = 0;
	virtual void update(int delta) = 0;
	virtual bool runQuitDialog();
	virtual bool runRestartDialog();
	virtual void setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) = 0;
	virtual Graphics::Surface *getTextAreaSurface() { return nullptr; }
	virtual void clearTextArea() {}
	virtual void initTextAreaForActor(int /*actor*/, byte /*color*/) {}
	virtual void printCharToTextArea(int /*chr*/, int /*x*/, int /*y*/, int /*color*/) {}

	const Graphics::Font *getFont(int fontNumber);
	// The bounds a dialog window gets: re-centred below the menu bar when they leave the game
	// area, then moved down by the picture's offset on the Macintosh screen.
	Common::Rect dialogWindowBounds(Common::Rect bounds) const;
	// 0 when the time ran out, 1 on a left click, 2 on a quit; 0 ms waits for one of those.
	int delay(uint32 ms = 0);
	virtual bool runQuestion(const Common::String &text);
	// A dialog window at bounds given in Macintosh screen coordinates (see dialogWindowBounds).
	MacDialogWindow *createWindow(Common::Rect bounds, int windowStyle = 0, int menuStyle = 0);
	// The dialog of a DLOG and DITL pair; null without the DITL.
	MacDialogWindow *createDialog(int resourceId);
	MacDialogWindow *createDialog(int resourceId, Common::Rect bounds);
	void addPopUpMenu(MacDialogWindow *window, const Common::Rect &r, int cntlId);
	// The slots (0 to count - 1) that hold saved games, in order, with their names in Mac Roman.
	void listSaveGames(Common::Array<Common::String> &names, Common::Array<int> &slots, int count);
	// The first slot from `from` below `count` that no save uses; -1 when every one is used.
	static int firstFreeSlot(const Common::Array<int> &slots, int from, int count);
	void drawFolderPopUp(MacDialogWindow *window, const Common::Rect &r, const Common::String &text);
	void drawVolumeLabel(MacDialogWindow *window, const Common::Rect &r, const Common::String &text);
	void drawBanner(const char *message);
	void undrawBanner();
	MacDialogWindow *bannerWindow() const { return _bannerWindow; }
	bool loadIcon(int id, Graphics::Surface **image, Graphics::Surface **mask);
	Graphics::Surface *loadPict(int id);
	QuarnEngine *vm() const { return _vm; }
	void handleQuitRequest(bool toLauncher);
	void drawBitmap(Graphics::Surface *surface, const Common::Rect &r, const uint16 *bitmap, uint32 color) const;
	Graphics::Surface *createRemappedSurface(const Graphics::Surface *surface, const byte *palette,
	                                         uint paletteSize) const;
	bool loadCursor(int id, int &width, int &height, int &hotspotX, int &hotspotY, int &animate);
	static void setMacGuiColors(byte *palette);
	byte toMacRoman(int unicodeChar) const;
	void setPaletteDirty() { _paletteDirty = true; }
	void updatePalette();
	// The parsing table of a game's STRS resource of that exact size; null when none.
	static const ParsingMethod *stringsTable(int gameId, uint32 size, int &rowCount);
	void parseSTRSBlock(const byte *data, uint32 size, const ParsingMethod *table, int rowCount);
	// The 128 strings a table reads from the data; those past the data's end stay empty.
	static Common::Array<Common::String> readSTRSBlock(const byte *data, uint32 size, const ParsingMethod *table,
	                                                   int rowCount);
	// An interface string used as a format: %s and %c take the next argument (the character
	// its first byte), %% is one %; anything else, and a directive past the arguments, is
	// printed as written, so a game's text never reaches a printf.
	static Common::String formatInterfaceString(const Common::String &format,
	                                            const Common::Array<Common::String> &args);
	// The command callback of the menu bar.
	static void menuCallback(int action, Common::String &name, void *data);

	Graphics::MacWindowManager *getWindowManager() { return _windowManager; }
	const Common::Array<Common::String> &strings() const { return _strsStrings; }
	int gameFontId() const { return _gameFontId; }

protected:
	// A resource of the game's resource file, or null; the caller deletes it.
	Common::SeekableReadStream *readResource(uint32 type, int id);
	bool decodeResource(uint32 type, int id, Image::ImageDecoder &decoder);
	static void activateMenuCallback(void *data);
	void addMenuFromResource(Common::MacResManager &resources, int id);
	void buildMenuBar();
	// One string at the cursor, NUL bytes before it skipped; an empty string at the data's end.
	static Common::String readCString(const byte *&cursor, const byte *end);
	static Common::String readPascalString(const byte *&cursor, const byte *end);
	// One row of an interface font table: the number, its size and style, and whether it is of
	// the game's own family (else the application font).
	struct FontRow {
		int number, size, slant;
		bool gameFont;
	};
	bool findFontParams(const FontRow *rows, int count, int fontNumber, int &fontId, int &size, int &slant) const;
	// The resource file, opened on first use and kept; null when it cannot be opened.
	Common::MacResManager *resourceFork();
	// A setting that is not a boolean or a number warns and counts as absent.
	static bool boolSetting(const Common::ConfigKey &key, bool absent);
	static int intSetting(const Common::ConfigKey &key, int absent);
	// What every Options dialog's OK writes of the sound: the music and effects switched in the
	// music engine and the settings, the quality (group x 3 + level + 1) passed and stored, the
	// engine's sound settings synchronised and the configuration written.
	void applySoundOptions(bool sound, bool music, int qualityGroup, int qualityLevel);
	// The standard arrow, as the releases set it when they have no cursor of their own.
	void arrowCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate);

	QuarnEngine *_vm;
	Graphics::Surface *_surface;
	MacDialogWindow *_bannerWindow = nullptr;
	Common::Path _resourceFile;
	Common::MacResManager *_resources = nullptr;
	bool _resourcesOpened = false;
	bool _paletteDirty = true;
	bool _suspendPaletteUpdates = false;
	bool _cursorWasPushed = false;
	bool _cursorWasVisible = false;
	Common::HashMap<int, const Graphics::Font *> _fonts;
	Common::Array<Common::String> _strsStrings;
	int _gameFontId = -1;
	byte _unicodeToMacRoman[96];
	Graphics::MacWindowManager *_windowManager = nullptr;
	uint32 _savedWhite = 0, _savedBlack = 0;
};

} // namespace Quarn

#endif
