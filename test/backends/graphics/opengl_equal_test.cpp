// The OpenGL output against the surface output under a real X server: the same paletted
// game screen (and then the same GUI overlay), filtering off, gives the same screenshot
// pixel for pixel.

#include "backends/graphics/opengl_manager.h"
#include "backends/graphics/openglsdl/openglsdl-graphics.h"
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "backends/platform/sdl/sdl-window.h"
#include "common/config-manager.h"

#include <fstream>
#include <iterator>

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
	const std::string dir = testing::TempDir();
	const std::string names[4] = {dir + "/eq-surface.bmp", dir + "/eq-gl.bmp", dir + "/eq-surface-gui.bmp",
	                              dir + "/eq-gl-gui.bmp"};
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
			drawOverlay(gl);
			gl.updateScreen();
			ASSERT_TRUE(gl.saveScreenshot(Common::Path(names[3].c_str())));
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
	}
	for (const std::string &n : names)
		remove(n.c_str());
	Common::ConfigManager::destroy();
	g_system = previous;
	SDL_Quit();
}

} // namespace
