#include "gui/support/theme_test_kit.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "graphics/cursorman.h"
#include "graphics/fontman.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "support/outside_tool.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace TestSupport {

ThemeTestSystem::ThemeTestSystem(const Graphics::PixelFormat &format, int16 width, int16 height)
    : FakeOverlaySystem(format, width, height), _cursorPalette(false), _cursorOverlayFormat(false), _clears(0),
      _safeArea(width, height) {
	// Themes written by a test are real files, so the engine needs a factory that reads the disk.
	_fsFactory = new POSIXFilesystemFactory();
}

// A feature other than these three is ignored without a message.
void ThemeTestSystem::setFeature(Feature f, bool on) {
	if (f == kFeatureCursorPalette)
		_cursorPalette = on;
	else if (f == kFeatureCursorInOverlayFormat)
		_cursorOverlayFormat = on;
	else if (f == kFeatureOverlaySupportsAlpha)
		setOverlayAlpha(on);
}

bool ThemeTestSystem::hasFeature(Feature f) {
	if (f == kFeatureCursorPalette)
		return _cursorPalette;
	if (f == kFeatureCursorInOverlayFormat)
		return _cursorOverlayFormat;
	// Overlay alpha is kept by the base class, so its answer comes from there.
	return FakeOverlaySystem::hasFeature(f);
}

void ThemeTestSystem::clearOverlay() {
	// Cleared row by row, since a row of the surface may be longer than its visible pixels.
	Graphics::Surface &overlay = overlaySurface();
	for (int y = 0; y < overlay.h; ++y)
		memset(overlay.getBasePtr(0, y), 0, (size_t)overlay.w * overlay.format.bytesPerPixel);
	_clears++;
}

void ThemeTestSystem::grabOverlay(Graphics::Surface &surface) {
	const Graphics::Surface &overlay = this->overlay();
	// There is no conversion: a surface of another size or pixel width is left as it was, because
	// the row copies below would run past its end.
	if (!surface.getPixels() || surface.w != overlay.w || surface.h != overlay.h ||
	    surface.format.bytesPerPixel != overlay.format.bytesPerPixel)
		return;
	for (int y = 0; y < overlay.h; ++y)
		memcpy(surface.getBasePtr(0, y), overlay.getBasePtr(0, y), (size_t)overlay.w * overlay.format.bytesPerPixel);
}

Common::Rect ThemeTestSystem::getOverlayArea(int16 *width, int16 *height) {
	if (width)
		*width = getOverlayWidth();
	if (height)
		*height = getOverlayHeight();
	return _safeArea;
}

void ThemeTestSystem::setMouseCursor(const void *, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
                                     const Graphics::PixelFormat *format, const byte *, frac_t, frac_t) {
	// Without a format the pixels are palette indexes of one byte. The pixels, the mask and the
	// scales are not recorded.
	_cursorCalls.push_back(CursorCall{w, h, hotspotX, hotspotY, keycolor, format ? format->bytesPerPixel : 1});
}

void ThemeTestSystem::overlayRGB(int x, int y, uint8 &r, uint8 &g, uint8 &b) const {
	uint8 a;
	overlay().format.colorToARGB(overlay().getPixel(x, y), a, r, g, b);
}

std::string rgbAt(const Graphics::ManagedSurface &s, int x, int y) {
	uint8 a, r, g, b;
	s.format.colorToARGB(s.getPixel(x, y), a, r, g, b);
	return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

std::string renderInfo(const std::string &body, const std::string &attributes) {
	return "<?xml version='1.0'?>\n<render_info" + (attributes.empty() ? "" : " " + attributes) + ">\n" + body +
	       "</render_info>\n";
}

void distinctRGB(int id, int &r, int &g, int &b) {
	// Apart in the top five bits of red and green, so that 16-bit pixels keep them apart too.
	r = (id % 32) * 8;
	// Id 37 gives red 5 * 8 = 40 and green 64 + 128 = 192. Ids must lie between 0 and 63; 64 would
	// give a green of 320, which no longer fits a byte.
	g = 64 + (id / 32) * 128;
	b = 200;
}

std::string distinctColor(int id) {
	int r, g, b;
	distinctRGB(id, r, g, b);
	return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

uint32 distinctPixel(const Graphics::PixelFormat &format, int id) {
	int r, g, b;
	distinctRGB(id, r, g, b);
	return format.RGBToColor((uint8)r, (uint8)g, (uint8)b);
}

std::string syntheticDrawData() {
	std::string text;
	for (int i = 0; i < GUI::kDrawDataMAX; ++i)
		text += std::string("<drawdata id='") + GUI::kDrawDataDefaults[i].name +
		        "'><drawstep func='square' fill='foreground' fg_color='" + distinctColor(i) + "'/></drawdata>\n";
	return text;
}

// The point size changes only the header fields; the glyphs and the ascent stay at 7 rows.
std::string tinyBdfFont(int pointSize) {
	std::string s = "STARTFONT 2.1\nFONT -test-tiny\nSIZE " + std::to_string(pointSize) +
	                " 75 75\nFONTBOUNDINGBOX 5 7 0 0\nSTARTPROPERTIES 5\nFAMILY_NAME \"Tiny\"\nSLANT \"R\"\n"
	                "PIXEL_SIZE " +
	                std::to_string(pointSize) + "\nFONT_ASCENT 7\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 96\n";
	// The 96 characters from 32 to 127 must agree with the CHARS count written above.
	for (int c = 32; c < 128; ++c) {
		s += "STARTCHAR c" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
		     "\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 5 7 0 0\nBITMAP\n";
		// A box outline, the space empty.
		for (int row = 0; row < 7; ++row)
			s += c == 32 ? "00\n" : (row == 0 || row == 6) ? "F8\n" : "88\n";
		s += "ENDCHAR\n";
	}
	return s + "ENDFONT\n";
}

void writeFile(const std::string &path, const std::string &contents) {
	// Folders that exist already are left alone, while an existing file is replaced.
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	std::ofstream out(path, std::ios::binary);
	out << contents;
}

bool zipFolder(const std::string &folder, const std::string &zipPath) {
	std::filesystem::create_directories(std::filesystem::path(zipPath).parent_path());
	// The shell changes folder first, so that the archive's entries are relative to it. For the
	// same reason zipPath should be absolute. A failing cd also makes the result false.
	return runTool("cd " + shellQuote(folder) + " && zip -q -X -r " + shellQuote(zipPath) + " .") == 0;
}

void redrawAll(GUI::ThemeEngine &engine, const std::vector<FakeDialog> &stack) {
	if (stack.empty())
		return;
	engine.clearAll();
	engine.drawToBackbuffer();
	// Each pass starts with the full clip rectangle and puts the old one back, so one dialog's
	// clipping cannot cut the next.
	auto pass = [&](const FakeDialog &dialog, GUI::DrawLayer layer) {
		const Common::Rect old = engine.swapClipRect(Common::Rect());
		engine.resetClipRect();
		engine.setLayerToDraw(layer);
		dialog.draw(engine);
		engine.swapClipRect(old);
	};
	// Of three dialogs, 0 and 1 are drawn here; a single dialog skips the loop.
	for (size_t i = 0; i + 1 < stack.size(); ++i) {
		pass(stack[i], GUI::kDrawLayerBackground);
		pass(stack[i], GUI::kDrawLayerForeground);
	}
	const FakeDialog &top = stack.back();
	// A dialog whose shading variable is missing gets style 0.
	const int shading = engine.getEvaluator()->getVar(("Dialog." + top.name + ".Shading").c_str(), 0);
	engine.applyScreenShading((GUI::ThemeEngine::ShadingStyle)shading);
	pass(top, GUI::kDrawLayerBackground);
	// The copy has to fall between the two layers of the top dialog: its background goes to the
	// screen with the back buffer, while its foreground is drawn on the screen alone.
	engine.drawToScreen();
	engine.copyBackBufferToScreen();
	pass(top, GUI::kDrawLayerForeground);
	engine.updateScreen();
}

namespace {

// Holds the chain; it is never drawn or given input.
class ChainBoss : public GUI::GuiObject {
public:
	ChainBoss() : GUI::GuiObject(0, 0, 0, 0) {}
	bool isVisible() const override { return true; }
	void handleMouseWheel(int, int, int) override {}
	void releaseFocus() override {}
	void registerTickleWidget(GUI::Widget *) override {}
};

} // namespace

FakeWidgetChain::FakeWidgetChain() : _boss(new ChainBoss()) {}

FakeWidgetChain::~FakeWidgetChain() {}

FakeWidget &FakeWidgetChain::add(const std::string &name, int minW, int minH) {
	// The boss takes the new widget into its chain and owns it, so the reference lasts as long as
	// this object.
	return *new FakeWidget(_boss.get(), name, minW, minH);
}

GUI::Widget *FakeWidgetChain::first() {
	return _boss->getFirstWidget();
}

ThemeRig::ThemeRig(const Graphics::PixelFormat &format, int16 width, int16 height)
    : _system(format, width, height), _debugLevel(g_debugLevel) {}

ThemeRig::~ThemeRig() {
	// The engine goes first, while the managers it uses still exist.
	_engine.reset();
	// Nothing the engine touched outlives the test.
	Graphics::CursorManager::instance().popAllCursors();
	Graphics::CursorManager::destroy();
	Graphics::FontManager::destroy();
	GUI::GuiManager::destroy();
	ConfMan.removeKey("themepath", Common::ConfigManager::kTransientDomain);
	ConfMan.removeKey("gui_disable_fixed_font_scaling", Common::ConfigManager::kTransientDomain);
	g_debugLevel = _debugLevel;
}

std::string ThemeRig::parserError() const {
	for (const LogLine &line : _system.logLines()) {
		const size_t at = line.text.find("Parser error: ");
		if (at != std::string::npos) {
			// 14 is the length of "Parser error: ". Without a blank line in the text, the whole
			// rest is returned.
			const std::string rest = line.text.substr(at + 14);
			return rest.substr(0, rest.find("\n\n"));
		}
	}
	return "";
}

std::string ThemeRig::writeTheme(const std::string &folder, const std::string &stx, const std::string &header) {
	const std::string path = _tree.path(folder);
	writeFile(path + "/THEMERC", header + "\n");
	writeFile(path + "/theme.stx", stx);
	return path;
}

GUI::ThemeEngine *ThemeRig::load(const std::string &theme, GUI::ThemeEngine::GraphicsMode mode, float scale,
                                 int16 baseW, int16 baseH) {
	// Pointers from an earlier load die here, even when the new load then fails and engine()
	// answers null.
	_engine.reset();
	std::unique_ptr<GUI::ThemeEngine> engine(new GUI::ThemeEngine(Common::String(theme.c_str()), mode));
	// The size and scale must be known before init, because they decide which layout text applies
	// and how its values grow.
	engine->setBaseResolution(baseW, baseH, scale);
	if (!engine->init())
		return nullptr;
	_engine = std::move(engine);
	return _engine.get();
}

} // namespace TestSupport
