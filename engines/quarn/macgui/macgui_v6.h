#ifndef ENGINES_QUARN_MACGUI_MACGUI_V6_H
#define ENGINES_QUARN_MACGUI_MACGUI_V6_H

// The version-6 releases and Fate of Atlantis for the PowerPC: the interface is drawn in 256
// colours of its own over a saved copy of the game's picture and palette.

#include "engines/quarn/macgui/macgui_impl.h"

namespace Common {
class SeekableReadStream;
}

namespace Quarn {

class MacV6Gui : public MacGuiImpl {
public:
	// The About screen's picture, centred on the Macintosh screen.
	static const int kAboutWidth = 480, kAboutHeight = 299;

	MacV6Gui(QuarnEngine *vm, const Common::Path &resourceFile);
	~MacV6Gui() override;

	void pushArrowCursor() override;
	void popArrowCursor() override;
	bool getFontParams(int, int &, int &, int &) const override { return false; }
	bool handleMenu(int id, const Common::String &name) override;
	void saveScreen() override;
	void restoreScreen() override;
	void runAboutDialog() override;
	bool runOpenDialog(int &slot) override;
	bool runSaveDialog(int &slot, Common::String &name) override;
	bool runOptionsDialog() override;
	bool readStrings() override;
	int getNumColors() const override { return 256; }
	uint32 getBlack() const override { return 255; }
	uint32 getWhite() const override { return 254; }
	const Common::String name() const override { return _gameName; }
	bool initialize() override;
	void updateWindowManager() override;
	void updateMenus() override;
	const Graphics::Font *getFontByQuarnId(int /*id*/) override { return nullptr; }
	void resetAfterLoad() override { reset(); }
	void update(int /*delta*/) override {}
	bool runQuitDialog() override;
	bool runRestartDialog() override;
	void setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) override;

	// The save's thumbnail in the Open dialog's area; nothing for Maniac Mansion or slot < 0.
	void updateThumbnail(MacDialogWindow *window, const Common::Rect &drawArea, int slot);
	// A thumbnail 160 wide whose height is at least 100 and differs from it by an even number,
	// cut to its middle 100 rows in 245 colours of its own; any other leaves the area blank.
	void drawThumbnail(MacDialogWindow *window, const Common::Rect &drawArea, const Graphics::Surface *thumbnail);
	// The 245 colours of the rows yMin to yMax - 1 of a true-colour thumbnail.
	static void thumbnailColours(const Graphics::Surface &thumbnail, int yMin, int yMax, byte *palette);
	void drawDottedGroupFrame(MacDialogWindow *window, const Common::Rect &r, int gapFrom, int gapTo);
	// Null when the dialog has no handle icon (cicn 300).
	MacImageSlider *addTickedSlider(MacDialogWindow *window, int x, int y, int width, int minValue, int maxValue,
	                                int majorEvery);
	// 0 music, 1 effects, 2 speech; the mixer and the setting get value x 16, at most 256.
	void applyVolume(int index, int value);

	// Reads the About file: 256 palette entries, then the picture's rows into the centred
	// area of the screen, which is first filled with the last black entry. A short file leaves
	// the rest of the palette black and the rest of the screen filled. Answers the fill index.
	static int readAboutScreen(Common::SeekableReadStream &file, Graphics::Surface &screen, byte *palette,
	                           const byte *gamma);

	int screenSaveCount() const { return _screenSaveCount; }
	bool pendingEscape() const { return _pendingEscape; }

private:
	// A yes-or-no dialog: yes is button 0; the answers without a window and on a quit.
	void standardFileParts(MacDialogWindow *window, MacWidget *&ok, MacWidget *&cancel,
	                       Common::Array<Common::String> &names, Common::Array<int> &slots);
	void substituteGameName(MacDialogWindow *window) const;
	bool ask(int resourceId, bool substituteName, bool withoutWindow, bool onQuit);

	Common::String _gameName;
	int _screenSaveCount = 0;
	Graphics::Surface *_backupScreen = nullptr;
	byte *_backupPalette = nullptr;
	bool _pendingEscape = false;
};

} // namespace Quarn

#endif
