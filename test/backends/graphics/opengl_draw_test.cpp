// The OpenGL output's frames on a real context: the game picture read back from the window,
// cursors with key colour, premultiplied alpha and inverting masks, the message's fade, idle
// frames and screenshots.

#include "backends/graphics/opengl_manager.h"

#include "common/config-manager.h"
#include "common/file.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/opengl/texture_surface.h"

#include "test/backends/fs/temp_tree.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

const Graphics::PixelFormat kRGBA(4, 8, 8, 8, 8, 0, 8, 16, 24);

// A 320 x 200 paletted game on a 640 x 400 window, filtering off.
void startGame(TestGLManager &m) {
	m.beginGFXTransaction();
	m.initSize(320, 200);
	m.setFeatureState(OSystem::kFeatureLinearFiltering, false);
	ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
	byte pal[256 * 3] = {0};
	const byte colours[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {20, 40, 200}};
	memcpy(pal, colours, sizeof(colours));
	m.setPalette(pal, 0, 256);
	static byte card[200][320];
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			card[y][x] = (byte)(1 + (x / 10 + y / 10) % 3);
	m.copyRectToScreen(card, 320, 0, 0, 320, 200);
}

uint32_t rgb(int r, int g, int b) {
	return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The card's red at a window pixel of the 640 x 400 window.
int cardRed(int wx, int wy) {
	const int reds[3] = {255, 0, 20};
	return reds[(wx / 2 / 10 + wy / 2 / 10) % 3];
}

TEST(OpenGLDrawReal, GamePixelsAndIdleFrames) {
	GLWindow win;
	if (!win.enter(640, 400))
		return;
	TestGLManager m(&win);
	startGame(m);
	m.updateScreen();
	EXPECT_TRUE(m.lastUpdateDrew());
	EXPECT_EQ(m.presents, 1);
	// Every game pixel becomes a 2 x 2 block of its palette colour.
	const uint32_t colours[3] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(20, 40, 200)};
	for (int y = 0; y < 200; y += 7)
		for (int x = 0; x < 320; x += 9)
			for (int d = 0; d < 4; ++d)
				ASSERT_EQ(windowPixel(400, x * 2 + d % 2, y * 2 + d / 2), colours[(x / 10 + y / 10) % 3])
				    << x << "," << y;

	// Nothing changed: no frame, no upload.
	TestGL::CallRecorder rec;
	rec.start();
	m.updateScreen();
	EXPECT_FALSE(m.lastUpdateDrew());
	EXPECT_EQ(std::count(TestGL::CallRecorder::calls().begin(), TestGL::CallRecorder::calls().end(),
	                     std::string("glTexSubImage2D")),
	          0);
	EXPECT_EQ(m.presents, 1);
	// A small change uploads only its rows.
	const byte block[4] = {3, 3, 3, 3};
	m.copyRectToScreen(block, 2, 100, 50, 2, 2);
	TestGL::CallRecorder::calls().clear();
	m.updateScreen();
	rec.stop();
	EXPECT_TRUE(m.lastUpdateDrew());
	EXPECT_EQ(windowPixel(400, 200, 100), rgb(20, 40, 200));
	EXPECT_EQ(m.getGameSurface()->getDirtyArea().isEmpty(), true);
	EXPECT_THAT(win.system().warnings(), ::testing::IsEmpty());
}

TEST(OpenGLDrawReal, CursorsKeyPremultiplyAndInvert) {
	GLWindow win;
	if (!win.enter(640, 400))
		return;
	TestGLManager m(&win);
	startGame(m);

	// 8-8-8-8: a half-transparent pixel is stored premultiplied.
	const uint8_t rgba[4 * 2] = {128, 255, 0, 128, 0, 0, 0, 0};
	m.setMouseCursor(rgba, 2, 1, 0, 0, 0xFFFFFFFF, &kRGBA, nullptr, 0, 0);
	ASSERT_NE(m.getCursorSurface(), nullptr);
	const Graphics::Surface *c = m.getCursorSurface()->getSurface();
	uint8_t a, r, g, b;
	c->format.colorToARGB(c->getPixel(0, 0), a, r, g, b);
	EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({64, 128, 0, 128}));

	// 5-6-5: the key colour is fully transparent, other pixels opaque.
	const Graphics::PixelFormat rgb565(2, 5, 6, 5, 0, 11, 5, 0, 0);
	const uint16_t px565[2] = {0xF800, 0x07E0};
	m.setMouseCursor(px565, 2, 1, 0, 0, 0x07E0, &rgb565, nullptr, 0, 0);
	c = m.getCursorSurface()->getSurface();
	EXPECT_EQ(c->getPixel(1, 0), 0u);
	c->format.colorToARGB(c->getPixel(0, 0), a, r, g, b);
	EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({255, 0, 0, 255}));

	// A mask: 2 inverts the picture beneath, 0 leaves it, 1 draws the pixel.
	const uint8_t white[4 * 3] = {255, 255, 255, 255, 9, 9, 9, 255, 0, 0, 255, 255};
	const byte mask[3] = {2, 0, 1};
	m.setMouseCursor(white, 3, 1, 0, 0, 0, &kRGBA, mask, 0, 0);
	ASSERT_NE(m.getCursorMaskSurface(), nullptr);
	m.showMouse(true);
	m.placeCursor(20, 20); // over game pixel (10, 10): colour index 3
	m.updateScreen();
	EXPECT_EQ(windowPixel(400, 20, 20), rgb(255 - 20, 255 - 40, 255 - 200));
	EXPECT_EQ(windowPixel(400, 21, 20), rgb(20, 40, 200));
	EXPECT_EQ(windowPixel(400, 22, 20), rgb(0, 0, 255));

	// Width 0 removes the cursor.
	m.setMouseCursor(white, 0, 1, 0, 0, 0, &kRGBA, nullptr);
	EXPECT_EQ(m.getCursorSurface(), nullptr);
	EXPECT_EQ(m.getCursorMaskSurface(), nullptr);
	m.updateScreen();
	EXPECT_EQ(windowPixel(400, 20, 20), rgb(20, 40, 200));
}

TEST(OpenGLDrawReal, CursorBorderFollowsTheTargetScale) {
	GLWindow win;
	if (!win.enter(640, 400))
		return;
	TestGLManager m(&win);
	startGame(m);
	static byte pixels[16 * 16];
	memset(pixels, 1, sizeof(pixels));
	m.setMouseCursor(pixels, 16, 16, 3, 4, 0, nullptr, nullptr, 0, 0);
	EXPECT_EQ(m.getCursorSurface()->getWidth(), 16u);
	EXPECT_EQ(m.getCursorHotX(), 3);
	EXPECT_EQ(m.getCursorDrawWidth(), 16.0f);
	m.setMouseCursor(pixels, 16, 16, 3, 4, 0, nullptr, nullptr, 1 << 16, 1 << 16);
	EXPECT_EQ(m.getCursorSurface()->getWidth(), 18u);
	EXPECT_EQ(m.getCursorSurface()->getHeight(), 18u);
	EXPECT_EQ(m.getCursorHotX(), 4);
	EXPECT_EQ(m.getCursorHotY(), 5);
	// The game is drawn at twice its size: so is the cursor.
	EXPECT_EQ(m.getCursorDrawWidth(), 36.0f);
	EXPECT_EQ(m.getCursorHotXScaled(), 8);
	EXPECT_EQ(m.getCursorHotYScaled(), 10);
}

TEST(OpenGLDrawReal, MessageFadesFromEightyPercent) {
	GLWindow win;
	if (!win.enter(640, 400))
		return;
	TestGLManager m(&win);
	startGame(m);
	win.system().setMillis(1000);
	m.displayMessageOnOSD(Common::U32String("Filtering enabled\nsecond line"));
	m.updateScreen();
	ASSERT_NE(m.getOSDMessageSurface(), nullptr);
	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kUsageLocalized);
	ASSERT_NE(font, nullptr);
	const int wider = MAX(font->getStringWidth(Common::U32String("Filtering enabled")),
	                      font->getStringWidth(Common::U32String("second line")));
	EXPECT_EQ((int)m.getOSDMessageSurface()->getWidth(), MIN(wider + 14, 640));
	EXPECT_EQ((int)m.getOSDMessageSurface()->getHeight(), 2 * (font->getFontHeight() + 2) + 12);

	struct Step {
		uint32 at;
		int opacity;
	};
	const Step steps[] = {{2999, 80}, {3000, 80}, {3250, 40}};
	for (const Step &s : steps) {
		win.system().setMillis(s.at);
		m.updateScreen();
		EXPECT_TRUE(m.lastUpdateDrew());
		EXPECT_EQ(m.getOSDMessageOpacity(), s.opacity) << s.at;
	}
	// The message's grey margin is blended over the game at that opacity.
	const int mx = (640 - (int)m.getOSDMessageSurface()->getWidth()) / 2 + 1;
	const int my = (400 - (int)m.getOSDMessageSurface()->getHeight()) / 2 + 1;
	EXPECT_NEAR(int(windowPixel(400, mx, my) >> 16), 40 * 0.4 + cardRed(mx, my) * 0.6, 1.5);
	win.system().setMillis(3500);
	m.updateScreen();
	EXPECT_EQ(m.getOSDMessageSurface(), nullptr);
	m.updateScreen();
	EXPECT_FALSE(m.lastUpdateDrew());
}

TEST(OpenGLDrawReal, MessageLinesEndAtTheLastTextAsInTheSurfaceOutput) {
	GLWindow win;
	if (!win.enter(640, 400))
		return;
	TestGLManager m(&win);
	startGame(m);
	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kUsageLocalized);
	ASSERT_NE(font, nullptr);
	struct Row {
		const char *text;
		int lines;
	};
	for (const Row &r : {Row{"One", 1}, Row{"One\n", 1}, Row{"One\n\nThree", 3}, Row{"One\nTwo\n", 2}}) {
		m.displayMessageOnOSD(Common::U32String(r.text));
		m.updateScreen();
		ASSERT_NE(m.getOSDMessageSurface(), nullptr) << r.text;
		EXPECT_EQ((int)m.getOSDMessageSurface()->getHeight(), r.lines * (font->getFontHeight() + 2) + 12) << r.text;
	}
	m.displayMessageOnOSD(Common::U32String(""));
	m.updateScreen();
	EXPECT_EQ(m.getOSDMessageSurface(), nullptr) << "an empty text makes no box";
}

TEST(OpenGLDrawReal, ScreenshotRowsArePadded) {
	GLWindow win;
	if (!win.enter(641, 100))
		return;
	TestGLManager m(&win);
	startGame(m);
	m.updateScreen();
	// A folder of this run's own: runs of other checkouts may share the machine's /tmp.
	const TestSupport::TempTree tmp;
	const std::string path = tmp.path("glshot.bmp");
	ASSERT_TRUE(m.saveScreenshot(Common::Path(path.c_str())));
	std::ifstream in(path, std::ios::binary);
	const std::vector<unsigned char> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_EQ(bmp.size(), 54u + 1924u * 100u);
	EXPECT_EQ(bmp[18] | bmp[19] << 8, 641);
	EXPECT_EQ(bmp[22], 100);
	// BMP rows run bottom-up and hold blue, green, red: the top-left pixel is the last row's first.
	const size_t topLeft = 54 + 1924 * 99;
	const Common::Rect &g = m.getGameDrawRect();
	const uint32_t expect = windowPixel(100, g.left, g.top);
	const size_t at = topLeft + g.left * 3 + (size_t)0;
	EXPECT_EQ(uint32_t(bmp[at + 2]) << 16 | uint32_t(bmp[at + 1]) << 8 | bmp[at], expect);
	remove(path.c_str());

	// A window without area has nothing to read.
	m.resize(0, 0);
	EXPECT_FALSE(m.saveScreenshot(Common::Path(path.c_str())));
}

} // namespace

namespace {

// The program's pack found through "iconspath": the scanlines preset doubles the card and
// darkens every other line of the doubled picture, so rows of the window alternate between
// the card's colour and a darker one; clearing the preset brings the plain card back.
TEST(OpenGLDrawReal, APresetFromThePackDrawsItsScanlines) {
	GLWindow win;
	if (!win.enter(640, 400))
		return;
	TestSupport::TempTree icons;
	{
		std::ifstream in(std::string(VANTREL_TEST_DATA_DIR) + "/../dists/shaders.dat", std::ios::binary);
		icons.file("shaders.dat", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
	}
	ConfMan.set("iconspath", icons.root().c_str());
	TestGLManager m(&win);
	startGame(m);
	ASSERT_TRUE(m.hasFeature(OSystem::kFeatureShaderPipeline));
	m.beginGFXTransaction();
	m.setShader(Common::Path("scanlines.glslp"));
	ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
	m.updateScreen();
	// Inside one card square of red: lines alternate, one as the card, one half as bright.
	int plain = 0, dark = 0;
	for (int y = 0; y < 20; ++y) {
		const uint32_t p = windowPixel(400, 4, y);
		if (p == rgb(255, 0, 0))
			++plain;
		else if ((p >> 16) < 160 && (p >> 16) > 100 && (p & 0xFFFF) == 0)
			++dark;
	}
	EXPECT_EQ(10, plain);
	EXPECT_EQ(10, dark);

	// A context made again keeps the preset.
	m.remakeContext();
	m.updateScreen();
	EXPECT_NE(windowPixel(400, 4, 0), windowPixel(400, 4, 1));

	// And the screen's turn: the new context's preset draws the picture turned as before.
	const std::vector<unsigned char> upright = windowPixels(640, 400);
	m.beginGFXTransaction();
	m.turn(180);
	ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
	m.updateScreen();
	const std::vector<unsigned char> turned = windowPixels(640, 400);
	EXPECT_NE(turned, upright);
	m.remakeContext();
	m.updateScreen();
	EXPECT_TRUE(windowPixels(640, 400) == turned) << "the preset lost the turn with the context";
	m.beginGFXTransaction();
	m.turn(0);
	ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);

	m.beginGFXTransaction();
	m.setShader(Common::Path());
	ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
	m.updateScreen();
	for (int y = 0; y < 20; ++y)
		EXPECT_EQ(rgb(255, 0, 0), windowPixel(400, 4, y)) << y;
	ConfMan.removeKey("iconspath", Common::ConfigManager::kApplicationDomain);
	EXPECT_THAT(win.system().warnings(), ::testing::IsEmpty());
}

} // namespace
