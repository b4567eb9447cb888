// The OpenGL output against the surface output under a real X server: the same paletted
// game screen (and then the same GUI overlay), filtering off, gives the same screenshot
// pixel for pixel, and what xwd reads of the OpenGL window is that picture too.

#include "backends/graphics/opengl_manager.h"
#include "backends/graphics/openglsdl/openglsdl-graphics.h"
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "backends/platform/sdl/sdl-window.h"
#include "common/config-manager.h"
#include "support/outside_tool.h"
#include "test/backends/fs/temp_tree.h"

#include <fstream>
#include <iterator>

// Last: Xlib's macros clash with the headers above.
#include <SDL_syswm.h>

namespace {

// Colours that every pixel format keeps exactly.
const byte kColours[8][3] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                             {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

void drawCard(GraphicsManager &m) {
	byte pal[256 * 3] = {0};
	memcpy(pal, kColours, sizeof(kColours));
	m.setPalette(pal, 0, 256);
	static byte card[200][320];
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			card[y][x] = (byte)(((x / 8) ^ (y / 4)) & 7);
	for (int x = 0; x < 320; ++x)
		card[0][x] = card[199][x] = 1;
	m.copyRectToScreen(card, 320, 0, 0, 320, 200);
}

// The overlay in its own format, stripes of the exact colours.
void drawOverlay(GraphicsManager &m) {
	m.showOverlay(true);
	const Graphics::PixelFormat f = m.getOverlayFormat();
	const int w = m.getOverlayWidth(), h = m.getOverlayHeight();
	Graphics::Surface s;
	s.create(w, h, f);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			const byte *c = kColours[((x / 5) + (y / 3)) % 8];
			const uint32 v = f.ARGBToColor(255, c[0], c[1], c[2]);
			if (f.bytesPerPixel == 2)
				*(uint16 *)s.getBasePtr(x, y) = (uint16)v;
			else
				*(uint32 *)s.getBasePtr(x, y) = v;
		}
	m.copyRectToOverlay(s.getPixels(), s.pitch, 0, 0, w, h);
	s.free();
}

std::vector<unsigned char> readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The pixels of an image file as raw RGB, top row first, through ImageMagick.
std::vector<unsigned char> rgbOf(const std::string &image, const std::string &raw) {
	if (TestSupport::runTool("convert " + TestSupport::shellQuote(image) + " -depth 8 " +
	                         TestSupport::shellQuote("rgb:" + raw)) != 0)
		return std::vector<unsigned char>();
	std::vector<unsigned char> out = readFile(raw);
	remove(raw.c_str());
	return out;
}

// What the X server shows in the OpenGL window, read by xwd into the file. The window is made
// for the OpenGL flags just before: the frame is drawn again once it is shown, and the
// server has taken the swap before xwd asks.
bool dumpWindow(OpenGLSdlGraphicsManager &gl, SDL_Window *window, const std::string &file) {
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return false;
	const std::string id = std::to_string((unsigned long)info.info.x11.window);
	if (TestSupport::runTool("xdotool windowactivate --sync " + id) != 0)
		return false;
	gl.notifyVideoExpose();
	gl.updateScreen();
	XSync(info.info.x11.display, 0);
	return TestSupport::runTool("xwd -silent -id " + id + " -out " + TestSupport::shellQuote(file)) == 0;
}

void startScreen(GraphicsManager &m) {
	m.beginGFXTransaction();
	m.initSize(320, 200);
	m.setFeatureState(OSystem::kFeatureLinearFiltering, false);
	ASSERT_EQ(OSystem::kTransactionSuccess, m.endGFXTransaction());
}

TEST(OpenGLEqualReal, ScreenshotsEqualTheSurfaceOutput) {
	if (!inXvfbChild("VANTREL_GLEQ_CHILD"))
		return;
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
	OSystem *previous = g_system;
	GLFileSystem system;
	system.lookup = [](const char *name) { return SDL_GL_GetProcAddress(name); };
	g_system = &system;
	Common::ConfigManager::destroy();
	// The OpenGL window without a running game takes the remembered size: the surface
	// output's window at factor 2.
	ConfMan.setInt("last_window_width", 640, Common::ConfigManager::kApplicationDomain);
	ConfMan.setInt("last_window_height", 400, Common::ConfigManager::kApplicationDomain);
	// A folder of this run's own: runs of other checkouts may share the machine's /tmp.
	const TestSupport::TempTree tmp;
	const std::string &dir = tmp.root();
	const std::string names[4] = {dir + "/eq-surface.bmp", dir + "/eq-gl.bmp", dir + "/eq-surface-gui.bmp",
	                              dir + "/eq-gl-gui.bmp"};
	const std::string dumps[2] = {dir + "/eq-gl.xwd", dir + "/eq-gl-gui.xwd"};
	const bool withXwd = TestSupport::requireTool("xwd") && TestSupport::requireTool("convert");
	{
		SdlWindow window;
		{
			SurfaceSdlGraphicsManager surface(nullptr, &window);
			startScreen(surface);
			drawCard(surface);
			surface.updateScreen();
			ASSERT_TRUE(surface.saveScreenshot(Common::Path(names[0].c_str())));
			drawOverlay(surface);
			surface.updateScreen();
			ASSERT_TRUE(surface.saveScreenshot(Common::Path(names[2].c_str())));
		}
		{
			OpenGLSdlGraphicsManager gl(nullptr, &window);
			startScreen(gl);
			drawCard(gl);
			gl.updateScreen();
			ASSERT_TRUE(gl.saveScreenshot(Common::Path(names[1].c_str())));
			if (withXwd) {
				ASSERT_TRUE(dumpWindow(gl, window.getSDLWindow(), dumps[0]));
			}
			drawOverlay(gl);
			gl.updateScreen();
			ASSERT_TRUE(gl.saveScreenshot(Common::Path(names[3].c_str())));
			if (withXwd) {
				ASSERT_TRUE(dumpWindow(gl, window.getSDLWindow(), dumps[1]));
			}
		}
	}
	for (int pair = 0; pair < 2; ++pair) {
		SCOPED_TRACE(pair ? "overlay" : "game");
		const std::vector<unsigned char> a = readFile(names[pair * 2]), b = readFile(names[pair * 2 + 1]);
		ASSERT_EQ(a.size(), 54u + 640u * 3 * 400);
		ASSERT_EQ(a.size(), b.size());
		size_t differ = 0, first = 0;
		for (size_t i = 54; i < a.size(); ++i)
			if (a[i] != b[i] && differ++ == 0)
				first = i;
		EXPECT_EQ(differ, 0u) << "first at pixel " << (first - 54) / 3;
		if (!withXwd)
			continue;
		SCOPED_TRACE("xwd");
		const std::vector<unsigned char> shot = rgbOf(names[pair * 2], dir + "/eq-shot.rgb");
		const std::vector<unsigned char> shown = rgbOf(dumps[pair], dir + "/eq-shown.rgb");
		ASSERT_EQ(shot.size(), 640u * 3 * 400);
		ASSERT_EQ(shown.size(), shot.size());
		differ = 0;
		for (size_t i = 0; i < shot.size(); ++i)
			if (shot[i] != shown[i] && differ++ == 0)
				first = i;
		EXPECT_EQ(differ, 0u) << "first at pixel " << first / 3;
	}
	Common::ConfigManager::destroy();
	g_system = previous;
	SDL_Quit();
}

} // namespace
