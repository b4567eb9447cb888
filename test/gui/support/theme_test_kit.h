#ifndef TEST_GUI_SUPPORT_THEME_TEST_KIT_H
#define TEST_GUI_SUPPORT_THEME_TEST_KIT_H

// What the theme engine's tests share: a system object with an overlay the engine can clear,
// grab and copy to, switchable cursor features, a safe area, a font cache folder and a record
// of the cursors it was given; theme folders and zips written by the test; the GUI manager's
// redraw protocol over fake dialogs; a fake widget chain for reflows; and a rig that leaves
// no singleton state behind.
//
//   TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGB565());
//   rig.writeTheme("t", TestSupport::renderInfo(TestSupport::syntheticDrawData()));
//   GUI::ThemeEngine *e = rig.load("t");
//   e->drawButton(...); e->updateScreen();

#include "backends/fs/temp_tree.h"
#include "gui/theme-engine.h"
#include "gui/widget.h"
#include "support/graphics/vector_test_kit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class ThemeTestSystem : public FakeOverlaySystem {
public:
	struct CursorCall {
		uint w, h;
		int hotspotX, hotspotY;
		uint32 keycolor;
		int bytesPerPixel; // of the cursor's pixels
	};

	explicit ThemeTestSystem(const Graphics::PixelFormat &format, int16 width = 640, int16 height = 480);

	// Features 5 (cursor palettes) and 6 (cursors in the overlay's format); 10 as the kit sets it.
	void setFeature(Feature f, bool on);
	bool hasFeature(Feature f) override;

	void clearOverlay() override;
	void grabOverlay(Graphics::Surface &surface) override;
	int clearCount() const { return _clears; }

	// The safe area getOverlayArea answers; the whole overlay unless set.
	void setSafeArea(const Common::Rect &area) { _safeArea = area; }
	Common::Rect getOverlayArea(int16 *width = nullptr, int16 *height = nullptr) override;

	void setFontCacheFolder(const std::string &path) { _fontCache = path; }
	Common::Path getFontCacheFolder() override { return Common::Path(_fontCache.c_str()); }

	void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                    const Graphics::PixelFormat *format = nullptr, const byte *mask = nullptr,
	                    frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16) override;
	const std::vector<CursorCall> &cursorCalls() const { return _cursorCalls; }

	// A pixel of the overlay, or of a surface, as 8-bit r, g, b.
	void overlayRGB(int x, int y, uint8 &r, uint8 &g, uint8 &b) const;

private:
	bool _cursorPalette, _cursorOverlayFormat;
	int _clears;
	Common::Rect _safeArea;
	std::string _fontCache;
	std::vector<CursorCall> _cursorCalls;
};

// The colour of one pixel of a surface, written "r,g,b".
std::string rgbAt(const Graphics::ManagedSurface &s, int x, int y);

// A theme text of one "render_info" key holding body.
std::string renderInfo(const std::string &body, const std::string &attributes = "");

// One draw-data entry per id, each a square filled with distinctColor(id).
std::string syntheticDrawData();
// Colours no two draw-data ids share (in 16-bit pixels too), as "r,g,b", as values and as a
// pixel of a format.
std::string distinctColor(int id);
void distinctRGB(int id, int &r, int &g, int &b);
uint32 distinctPixel(const Graphics::PixelFormat &format, int id);

// A tiny BDF font: glyphs of 5 x 7 pixels for the characters from 32 to 127, of the given size.
std::string tinyBdfFont(int pointSize = 8);

// Writes the file, making the folders above it.
void writeFile(const std::string &path, const std::string &contents);
// Zips the folder's content into zipPath with Info-ZIP zip; false when zip failed.
bool zipFolder(const std::string &folder, const std::string &zipPath);

// The redraw of the GUI manager: the lower dialogs, both layers, into the back buffer, then
// the top dialog's shading, its background layer, the copy to the screen, its foreground
// layer on the screen, and the copy of the dirty rectangles to the overlay.
struct FakeDialog {
	std::string name; // its shading is the theme variable "Dialog." + name + ".Shading"
	std::function<void(GUI::ThemeEngine &)> draw;
};
void redrawAll(GUI::ThemeEngine &engine, const std::vector<FakeDialog> &stack);

// A widget of the chain that reports a minimum size.
class FakeWidget : public GUI::Widget {
public:
	FakeWidget(GUI::GuiObject *boss, const std::string &name, int minW = -1, int minH = -1)
	    : GUI::Widget(boss, Common::String(name.c_str())), _minW(minW), _minH(minH) {}
	void getMinSize(int &width, int &height) override {
		width = _minW;
		height = _minH;
	}

protected:
	void drawWidget() override {}

private:
	int _minW, _minH;
};

// A dialog's widgets linked as siblings, the last added first, owned by a boss of their own.
class FakeWidgetChain {
public:
	FakeWidgetChain();
	~FakeWidgetChain();
	FakeWidget &add(const std::string &name, int minW = -1, int minH = -1);
	GUI::Widget *first();

private:
	std::unique_ptr<GUI::GuiObject> _boss;
};

// A test's themes and the engine it loads: the system object, a temporary folder holding the
// themes, and the clean-up of every manager the engine touched.
class ThemeRig {
public:
	explicit ThemeRig(const Graphics::PixelFormat &format, int16 width = 640, int16 height = 480);
	~ThemeRig();
	ThemeRig(const ThemeRig &) = delete;
	ThemeRig &operator=(const ThemeRig &) = delete;

	ThemeTestSystem &system() { return _system; }
	const TempTree &tree() const { return _tree; }

	// A theme folder below the temporary folder: THEMERC with the header and theme.stx.
	std::string writeTheme(const std::string &folder, const std::string &stx,
	                       const std::string &header = "[VANTREL_STX0.9.24:Test Theme]");

	// A new engine for the theme folder (or id), at the base size and scale, initialised; null
	// when init failed. The rig keeps it (the last one only).
	GUI::ThemeEngine *load(const std::string &theme,
	                       GUI::ThemeEngine::GraphicsMode mode = GUI::ThemeEngine::kGfxStandard, float scale = 1.0f,
	                       int16 baseW = 640, int16 baseH = 480);
	GUI::ThemeEngine *engine() { return _engine.get(); }
	void dropEngine() { _engine.reset(); }

	// The warnings so far, without "WARNING: " and "!\n".
	std::vector<std::string> warnings() const { return warningTexts(_system); }
	// The first parser error logged so far, without its context lines; "" when none.
	std::string parserError() const;
	void clearLog() { _system.clearLog(); }

private:
	ThemeTestSystem _system;
	TempTree _tree;
	std::unique_ptr<GUI::ThemeEngine> _engine;
	int _debugLevel;
};

} // namespace TestSupport

#endif
