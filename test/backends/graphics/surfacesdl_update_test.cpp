#include "backends/graphics/surface_manager.h"

#include "graphics/scaler/aspect.h"
#include "graphics/scaler/hq.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using testing::Contains;
using testing::HasSubstr;

namespace {

// A grey ramp: entry i is (i, i, i).
void setRampPalette(GraphicsManager &m) {
	byte pal[256 * 3];
	for (int i = 0; i < 256; ++i)
		pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = (byte)i;
	m.setPalette(pal, 0, 256);
}

uint16 rgb565(int r, int g, int b) {
	return (uint16)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

} // namespace

TEST_F(SurfaceManagerTest, ManyCopiesBecomeOneFullRedraw) {
	ASSERT_EQ(0, start(320, 200, 1, false));
	TestSurfaceManager &m = manager();
	m.updateScreen();
	byte px[4] = {1, 2, 3, 4};
	for (int i = 0; i < 100; ++i)
		m.copyRectToScreen(px, 2, (i % 10) * 20 + 5, (i / 10) * 15 + 5, 2, 2);
	EXPECT_EQ(100, m.getNumDirtyRects());
	EXPECT_FALSE(m.isForcedRedraw());
	m.copyRectToScreen(px, 2, 300, 190, 2, 2);
	EXPECT_TRUE(m.isForcedRedraw()) << "the 101st rectangle";
	m.updateScreen();
	EXPECT_TRUE(m.lastUpdatePresented());
	EXPECT_EQ(0, m.getNumDirtyRects());
	EXPECT_FALSE(m.isForcedRedraw());
}

TEST_F(SurfaceManagerTest, DirtyRectanglesAreWidenedAndClipped) {
	ASSERT_EQ(0, start(320, 200, 1, false));
	TestSurfaceManager &m = manager();
	m.updateScreen();
	m.addDirtyRect(0, 10, 5, 5);
	ASSERT_EQ(1, m.getNumDirtyRects());
	const SDL_Rect r = m.getDirtyRects()[0];
	EXPECT_EQ(0, r.x);
	EXPECT_EQ(9, r.y);
	EXPECT_EQ(6, r.w);
	EXPECT_EQ(7, r.h);
	m.addDirtyRect(318, 198, 10, 10);
	const SDL_Rect e = m.getDirtyRects()[1];
	EXPECT_EQ(317, e.x);
	EXPECT_EQ(3, e.w);
	EXPECT_EQ(3, e.h);
	m.addDirtyRect(400, 400, 5, 5);
	EXPECT_EQ(2, m.getNumDirtyRects()) << "wholly outside: nothing";
	m.addDirtyRect(1, 1, 318, 198);
	EXPECT_TRUE(m.isForcedRedraw()) << "widened to the whole screen";
}

TEST_F(SurfaceManagerTest, IdleFramePresentsNothing) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	m.updateScreen();
	EXPECT_TRUE(m.lastUpdatePresented());
	m.updateScreen();
	EXPECT_FALSE(m.lastUpdatePresented());
	byte px = 9;
	m.copyRectToScreen(&px, 1, 10, 10, 1, 1);
	m.updateScreen();
	EXPECT_TRUE(m.lastUpdatePresented());
}

TEST_F(SurfaceManagerTest, AspectCorrectedFrame) {
	ASSERT_EQ(0, start(320, 200, 2, true));
	TestSurfaceManager &m = manager();
	setRampPalette(m);
	byte screen[320 * 200];
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			screen[y * 320 + x] = (byte)(y + x / 40);
	m.copyRectToScreen(screen, 320, 0, 0, 320, 200);
	m.updateScreen();
	ASSERT_EQ(480, m.getHardwareSurface()->h);
	for (int t = 0; t < 480; ++t)
		for (int x = 0; x < 640; x += 37) {
			const int v = (byte)(aspect2Real(t) / 2 + (x / 2) / 40);
			ASSERT_EQ(rgb565(v, v, v), hwPixel(x, t)) << x << "," << t;
		}
	// A small change lands in place, corrected.
	byte white = 255;
	m.copyRectToScreen(&white, 1, 100, 7, 1, 1);
	m.updateScreen();
	EXPECT_EQ(rgb565(255, 255, 255), hwPixel(200, real2Aspect(14)));
	EXPECT_EQ(rgb565(255, 255, 255), hwPixel(201, real2Aspect(15)));
}

TEST_F(SurfaceManagerTest, SixteenBitGameScreen) {
	const Graphics::PixelFormat f = Graphics::PixelFormat::createFormatRGB565();
	ASSERT_EQ(0, start(64, 40, 3, false, &f));
	TestSurfaceManager &m = manager();
	EXPECT_TRUE(m.getScreenFormat() == f);
	uint16 px[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
	m.copyRectToScreen(px, 4, 10, 10, 2, 2);
	m.updateScreen();
	EXPECT_EQ(0xF800, hwPixel(30, 30));
	EXPECT_EQ(0x07E0, hwPixel(35, 32));
	EXPECT_EQ(0xFFFF, hwPixel(35, 35));
}

// The HQ scaler through the frame path: the screen shows what the scaler makes of the game
// picture, wherever the window of a pixel lies inside the picture.
TEST_F(SurfaceManagerTest, HQScaledGameScreen) {
	const Graphics::PixelFormat f = Graphics::PixelFormat::createFormatRGB565();
	const int w = 48, h = 30;
	for (int factor = 2; factor <= 3; ++factor) {
		SCOPED_TRACE(factor);
		ASSERT_EQ(0, start(w, h, factor, false, &f));
		TestSurfaceManager &m = manager();
		m.beginGFXTransaction();
		EXPECT_TRUE(m.setScaler(findScalerPluginIndex("hq"), factor));
		ASSERT_EQ(0, m.endGFXTransaction());
		std::mt19937 rng(factor);
		const uint16 colours[4] = {0x0000, 0xF800, 0x07E0, 0xFFFF};
		std::vector<uint16> px((size_t)(w + 2) * (h + 2));
		for (uint16 &p : px)
			p = colours[rng() % 4];
		const uint32 pitch = (w + 2) * 2;
		m.copyRectToScreen(px.data() + (w + 2) + 1, pitch, 0, 0, w, h);
		m.updateScreen();

		HQScaler hq(f);
		hq.setFactor(factor);
		std::vector<uint16> want((size_t)w * h * factor * factor);
		hq.scale((const uint8 *)(px.data() + (w + 2) + 1), pitch, (uint8 *)want.data(), w * factor * 2, w, h, 0, 0);
		for (int y = factor; y < (h - 1) * factor; ++y)
			for (int x = factor; x < (w - 1) * factor; ++x)
				ASSERT_EQ(want[(size_t)y * w * factor + x], hwPixel(x, y)) << x << "," << y;
	}
}

TEST_F(SurfaceManagerTest, OverlayHidesTheGameUntilHidden) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	setRampPalette(m);
	m.updateScreen();
	m.showOverlay(true);
	uint16 overlay[4] = {0x1234, 0x1234, 0x1234, 0x1234};
	m.copyRectToOverlay(overlay, 4, 0, 0, 2, 2);
	byte grey = 200;
	m.copyRectToScreen(&grey, 1, 0, 0, 1, 1);
	m.updateScreen();
	EXPECT_EQ(0x1234, hwPixel(1, 1)) << "the overlay is shown";
	m.hideOverlay();
	m.updateScreen();
	EXPECT_EQ(rgb565(200, 200, 200), hwPixel(1, 1));
}

TEST_F(SurfaceManagerTest, OverlayCopiesAreClipped) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	uint16 buf[10 * 10];
	for (int i = 0; i < 100; ++i)
		buf[i] = (uint16)i;
	m.copyRectToOverlay(buf, 20, -4, -4, 10, 10);
	Graphics::Surface grab;
	grab.create(640, 400, m.getOverlayFormat());
	m.grabOverlay(grab);
	EXPECT_EQ(44, *(const uint16 *)grab.getBasePtr(0, 0));
	EXPECT_EQ(99, *(const uint16 *)grab.getBasePtr(5, 5));
	EXPECT_EQ(0, *(const uint16 *)grab.getBasePtr(6, 0));
	m.copyRectToOverlay(buf, 20, 636, 398, 10, 10);
	m.grabOverlay(grab);
	EXPECT_EQ(0, *(const uint16 *)grab.getBasePtr(639, 399 - 2)) << "cut at the edge";
	EXPECT_EQ(11, *(const uint16 *)grab.getBasePtr(637, 399));
	grab.free();
}

TEST_F(SurfaceManagerTest, ClearOverlayStartsFromTheGame) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	setRampPalette(m);
	m.fillScreen(100);
	m.updateScreen();
	m.clearOverlay();
	Graphics::Surface grab;
	grab.create(640, 400, m.getOverlayFormat());
	m.grabOverlay(grab);
	EXPECT_NE(rgb565(100, 100, 100), *(const uint16 *)grab.getBasePtr(3, 3)) << "hidden overlay: nothing";
	m.showOverlay(true);
	m.clearOverlay();
	m.grabOverlay(grab);
	EXPECT_EQ(rgb565(100, 100, 100), *(const uint16 *)grab.getBasePtr(3, 3));
	grab.free();
}

TEST_F(SurfaceManagerTest, BadScreenInputIsClippedOrIgnored) {
	ASSERT_EQ(0, start(320, 200, 1, false));
	TestSurfaceManager &m = manager();
	byte block[16 * 16];
	memset(block, 7, sizeof(block));
	m.copyRectToScreen(block, 16, -8, -8, 16, 16);
	m.copyRectToScreen(block, 16, 312, 192, 16, 16);
	m.copyRectToScreen(block, 16, 500, 500, 16, 16);
	m.copyRectToScreen(block, 16, 10, 10, 0, 5);
	m.fillScreen(Common::Rect(300, 180, 400, 300), 9);
	Graphics::Surface *s = m.lockScreen();
	EXPECT_EQ(7, *(const byte *)s->getBasePtr(0, 0));
	EXPECT_EQ(7, *(const byte *)s->getBasePtr(7, 7));
	EXPECT_EQ(0, *(const byte *)s->getBasePtr(8, 8));
	EXPECT_EQ(9, *(const byte *)s->getBasePtr(319, 199));
	EXPECT_EQ(9, *(const byte *)s->getBasePtr(305, 185));
	m.unlockScreen();
	// 300 entries from 100: only up to the 256th.
	std::vector<byte> pal(300 * 3, 5);
	m.setPalette(pal.data(), 100, 300);
	m.setPalette(pal.data(), 300, 1);
	byte back[3 * 256];
	m.grabPalette(back, 0, 300);
	EXPECT_EQ(5, back[255 * 3]);
	m.updateScreen();
}

TEST_F(SurfaceManagerTest, MouseEventsNeedAPicture) {
	TestSurfaceManager &m = manager();
	Common::Point p(10, 10);
	EXPECT_FALSE(m.notifyMousePosition(p)) << "before the first mode";
	ASSERT_EQ(0, start(320, 200, 2, false));
	m.notifyResize(300, 150);
	const Common::Rect r = m.getGameDrawRect();
	EXPECT_FALSE(r.isEmpty()) << "a window smaller than the game still shows it";
	EXPECT_LE(r.width(), 300);
	p = Common::Point(r.left + 1, r.top + 1);
	EXPECT_TRUE(m.notifyMousePosition(p));
	EXPECT_LE(p.x, 2);
	m.notifyResize(0, 600);
	p = Common::Point(10, 10);
	EXPECT_FALSE(m.notifyMousePosition(p)) << "a zero-width window has no picture";
	m.notifyResize(0, 0);
	m.updateScreen();
}

TEST_F(SurfaceManagerTest, RotatedPresentation) {
	ASSERT_EQ(0, start(320, 240, 2, false));
	TestSurfaceManager &m = manager();
	EXPECT_TRUE(m.setRotationMode(Common::kRotation90));
	m.notifyResize(480, 640);
	const Common::Rect r = m.getGameDrawRect();
	EXPECT_EQ(0, r.left);
	EXPECT_EQ(0, r.top);
	EXPECT_EQ(480, r.width());
	EXPECT_EQ(640, r.height());
	m.updateScreen();
	EXPECT_TRUE(m.lastUpdatePresented());
}

namespace {

// The window's pixels as the renderer holds them, in the hardware surface's format.
std::vector<uint16> windowPixels(SDL_Renderer *renderer, int w, int h) {
	std::vector<uint16> px((size_t)w * h);
	const SDL_Rect all = {0, 0, w, h};
	EXPECT_EQ(0, SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_RGB565, px.data(), w * 2)) << SDL_GetError();
	return px;
}

std::vector<uint16> hardwarePixels(SDL_Surface *s) {
	std::vector<uint16> px((size_t)s->w * s->h);
	for (int y = 0; y < s->h; ++y)
		memcpy(&px[(size_t)y * s->w], (const uint8 *)s->pixels + y * s->pitch, (size_t)s->w * 2);
	return px;
}

// What the window shows, 16-bit, against the hardware surface.
int windowPixelsDifferingFromTheSurface(TestSurfaceManager &m) {
	SDL_Surface *hw = m.getHardwareSurface();
	const std::vector<uint16> window = windowPixels(m.renderer(), hw->w, hw->h), surface = hardwarePixels(hw);
	int differing = 0;
	for (size_t i = 0; i < window.size(); ++i)
		differing += window[i] != surface[i];
	return differing;
}

// A picture in which neighbours differ, on the grey ramp, over the whole game screen.
std::vector<byte> showBusyPicture(GraphicsManager &m, int w, int h) {
	setRampPalette(m);
	std::vector<byte> picture((size_t)w * h);
	for (size_t i = 0; i < picture.size(); ++i)
		picture[i] = (byte)(i * 7);
	m.copyRectToScreen(picture.data(), w, 0, 0, w, h);
	return picture;
}

} // namespace

TEST_F(SurfaceManagerTest, OnlyChangedAreasReachTheWindow) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	const std::vector<byte> screen = showBusyPicture(m, 320, 200);
	byte image[6 * 6];
	memset(image, 250, sizeof(image));
	m.setMouseCursor(image, 6, 6, 3, 3, 0, nullptr, nullptr, 1 << 16, 1 << 16);
	m.showMouse(true);
	m.setCursorPos(100, 100);
	m.updateScreen();
	ASSERT_EQ(640, m.getGameDrawRect().width());
	ASSERT_EQ(400, m.getGameDrawRect().height());
	EXPECT_EQ(640 * 400, m.lastRenderedArea()) << "the first frame is whole";

	// Changes here and there, the cursor moving over them: each frame converts little, and
	// the window always shows what the hardware surface holds.
	std::mt19937 rng(7);
	for (int frame = 0; frame < 12; ++frame) {
		SCOPED_TRACE(frame);
		for (int k = 0; k < 3; ++k) {
			const int w = 1 + (int)(rng() % 20), h = 1 + (int)(rng() % 20);
			const int x = (int)(rng() % (320 - w)), y = (int)(rng() % (200 - h));
			byte block[20 * 20];
			memset(block, (int)(rng() & 255), sizeof(block));
			m.copyRectToScreen(block, 20, x, y, w, h);
		}
		m.setCursorPos((int)(rng() % 640), (int)(rng() % 400));
		m.updateScreen();
		ASSERT_TRUE(m.lastUpdatePresented());
		EXPECT_LT(m.lastRenderedArea(), 640 * 400 / 4);
		ASSERT_EQ(hardwarePixels(m.getHardwareSurface()), windowPixels(m.renderer(), 640, 400));
	}

	// The cursor leaving the picture takes its last place with it.
	m.showMouse(false);
	m.updateScreen();
	EXPECT_EQ(hardwarePixels(m.getHardwareSurface()), windowPixels(m.renderer(), 640, 400));

	// A stretched picture goes whole, after every change.
	m.notifyResize(1280, 800);
	const int stretched = m.getGameDrawRect().width() * m.getGameDrawRect().height();
	ASSERT_GT(stretched, 640 * 400);
	for (int frame = 0; frame < 2; ++frame) {
		m.copyRectToScreen(screen.data(), 320, 10, 10, 4, 4);
		m.updateScreen();
		EXPECT_EQ(stretched, m.lastRenderedArea()) << frame;
	}
	// Back at its own size the window's surface is new: one whole frame, then the small ones.
	m.notifyResize(640, 400);
	for (int frame = 0; frame < 2; ++frame) {
		m.copyRectToScreen(screen.data(), 320, 10, 10, 4, 4);
		m.updateScreen();
	}
	EXPECT_LT(m.lastRenderedArea(), 640 * 400 / 4);
	EXPECT_EQ(hardwarePixels(m.getHardwareSurface()), windowPixels(m.renderer(), 640, 400));
}

TEST_F(SurfaceManagerTest, PaletteChangeRedrawsTheEntriesUsers) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	byte pal[256 * 3];
	for (int i = 0; i < 256; ++i)
		pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = (byte)i;
	m.setPalette(pal, 0, 256);
	// Entries 5 to 7 (a sea) only in rows 50 to 59, columns 100 to 199; the rest above 7.
	byte screen[320 * 200];
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			screen[y * 320 + x] =
			    (y >= 50 && y < 60 && x >= 100 && x < 200) ? (byte)(5 + x % 3) : (byte)(8 + (x + y) % 200);
	m.copyRectToScreen(screen, 320, 0, 0, 320, 200);
	m.updateScreen();

	const auto expectPicture = [&]() {
		for (int y = 0; y < 400; ++y)
			for (int x = 0; x < 640; ++x) {
				const byte *c = &pal[3 * screen[(y / 2) * 320 + x / 2]];
				ASSERT_EQ(rgb565(c[0], c[1], c[2]), hwPixel(x, y)) << x << "," << y;
			}
		EXPECT_EQ(hardwarePixels(m.getHardwareSurface()), windowPixels(m.renderer(), 640, 400));
	};
	for (int turn = 0; turn < 3; ++turn) {
		SCOPED_TRACE(turn);
		// The three entries rotate, as a colour cycle turns them.
		byte first[3];
		memcpy(first, pal + 15, 3);
		memmove(pal + 15, pal + 18, 6);
		memcpy(pal + 21, first, 3);
		pal[15] = (byte)(200 + turn); // a colour that no other entry has
		m.setPalette(pal + 15, 5, 3);
		EXPECT_FALSE(m.isForcedRedraw()) << "a palette change alone redraws no more than its users";
		m.updateScreen();
		ASSERT_TRUE(m.lastUpdatePresented());
		EXPECT_LT(m.lastRenderedArea(), 640 * 400 / 10);
		expectPicture();
	}
	// The same colours again change nothing.
	m.setPalette(pal, 0, 256);
	m.updateScreen();
	EXPECT_FALSE(m.lastUpdatePresented());
	// Colours used all over: the whole screen.
	pal[3 * 100] = 1;
	m.setPalette(pal, 0, 256);
	m.updateScreen();
	EXPECT_EQ(640 * 400, m.lastRenderedArea());
	expectPicture();
}

// A frame in which only the cursor moved uploads only where it was and is; the window still
// shows exactly the hardware surface, over the game and over the overlay.
TEST_F(SurfaceManagerTest, CursorOnlyFramesUploadOnlyTheCursorsArea) {
	for (const bool overlay : {false, true}) {
		SCOPED_TRACE(overlay ? "overlay" : "game");
		delete _manager;
		_manager = nullptr;
		ASSERT_EQ(0, start(320, 240, 2, false));
		TestSurfaceManager &m = manager();
		const std::vector<byte> picture = showBusyPicture(m, 320, 240);
		if (overlay) {
			m.showOverlay(true);
			m.clearOverlay();
		}
		byte image[8 * 8];
		memset(image, 200, sizeof(image));
		m.setMouseCursor(image, 8, 8, 0, 0, 0, nullptr, nullptr, 0, 0);
		m.showMouse(true);
		m.setCursorPos(100, 100);
		m.updateScreen();
		SDL_Surface *hw = m.getHardwareSurface();
		EXPECT_EQ(hw->w * hw->h, m.getLastUploadPixels());
		EXPECT_EQ(0, windowPixelsDifferingFromTheSurface(m));

		for (const Common::Point p : {Common::Point(300, 200), Common::Point(0, 0), Common::Point(639, 479)}) {
			m.setCursorPos(p.x, p.y);
			m.updateScreen();
			ASSERT_TRUE(m.lastUpdatePresented());
			// The old and the new place of an 8 x 8 cursor with their borders, far from all.
			EXPECT_GT(m.getLastUploadPixels(), 0);
			EXPECT_LE(m.getLastUploadPixels(), 2 * 36 * 36) << p.x << "," << p.y;
			EXPECT_EQ(0, windowPixelsDifferingFromTheSurface(m)) << p.x << "," << p.y;
		}

		// A small change beside the cursor's move takes its own area too, not the whole surface.
		byte px = 3;
		m.copyRectToScreen(&px, 1, 10, 10, 1, 1);
		if (overlay)
			m.copyRectToOverlay(&picture[0], 2, 10, 10, 1, 1);
		m.setCursorPos(50, 50);
		m.updateScreen();
		EXPECT_GT(m.getLastUploadPixels(), 0);
		EXPECT_LT(m.getLastUploadPixels(), hw->w * hw->h / 4);
		EXPECT_EQ(0, windowPixelsDifferingFromTheSurface(m));
	}
}

// A turn of the picture shows with the next frame, drawn whole: the window holds the picture
// turned the old way, and the changed areas alone would land on it upright.
TEST_F(SurfaceManagerTest, ATurnRedrawsTheWindowWhole) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	showBusyPicture(m, 320, 200);
	m.updateScreen();
	byte px = 3;
	for (const Common::RotationMode turn : {Common::kRotation180, Common::kRotationNormal}) {
		SCOPED_TRACE(turn);
		ASSERT_TRUE(m.setRotationMode(turn));
		m.updateScreen();
		EXPECT_TRUE(m.lastUpdatePresented()) << "the turn waited for a change of the picture";
		EXPECT_EQ(640 * 400, m.lastRenderedArea());
		m.copyRectToScreen(&px, 1, 10, 10, 1, 1);
		++px;
		m.updateScreen();
	}
	EXPECT_LT(m.lastRenderedArea(), 640 * 400 / 4);
	EXPECT_EQ(0, windowPixelsDifferingFromTheSurface(m));

	// The same turn again changes nothing.
	ASSERT_TRUE(m.setRotationMode(Common::kRotationNormal));
	m.updateScreen();
	EXPECT_FALSE(m.lastUpdatePresented());
}

// A window smaller than the mode gives the overlay its size (no smaller than 320 x 200), a
// screen change each time the size changes, and shows it pixel for pixel; a larger one gives
// the mode's size back, shown stretched.
TEST_F(SurfaceManagerTest, TheOverlayFollowsAWindowSmallerThanTheMode) {
	ASSERT_EQ(0, start(320, 200, 2, true));
	TestSurfaceManager &m = manager();
	setRampPalette(m);
	m.fillScreen(100);
	m.updateScreen();
	m.showOverlay(true);
	ASSERT_EQ(640, m.getOverlayWidth());
	ASSERT_EQ(480, m.getOverlayHeight());
	struct Case {
		int windowW, windowH, overlayW, overlayH;
	} cases[] = {{420, 300, 420, 300}, {420, 300, 420, 300}, {1000, 700, 640, 480},
	             {500, 600, 500, 480}, {200, 100, 320, 200}, {640, 480, 640, 480}};
	int id = m.getScreenChangeID(), ow = 640, oh = 480;
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
		m.notifyResize(c.windowW, c.windowH);
		EXPECT_EQ(c.overlayW, m.getOverlayWidth());
		EXPECT_EQ(c.overlayH, m.getOverlayHeight());
		const bool changed = c.overlayW != ow || c.overlayH != oh;
		EXPECT_EQ(id + (changed ? 1 : 0), m.getScreenChangeID());
		id = m.getScreenChangeID();
		ow = c.overlayW;
		oh = c.overlayH;
	}

	// At 420 x 300 the GUI's background is the game, shrunk; the window shows the overlay as it
	// is, in its top left.
	m.notifyResize(420, 300);
	m.clearOverlay();
	Graphics::Surface grab;
	grab.create(420, 300, m.getOverlayFormat());
	m.grabOverlay(grab);
	EXPECT_EQ(rgb565(100, 100, 100), *(const uint16 *)grab.getBasePtr(419, 299));
	std::vector<uint16> pattern(420 * 300);
	for (size_t i = 0; i < pattern.size(); ++i)
		pattern[i] = (uint16)(i * 37);
	m.copyRectToOverlay(pattern.data(), 420 * 2, 0, 0, 420, 300);
	m.updateScreen();
	ASSERT_TRUE(m.lastUpdatePresented());
	EXPECT_EQ(Common::Rect(420, 300), m.getOverlayDrawRect());
	EXPECT_EQ(pattern, windowPixels(m.renderer(), 420, 300));
	grab.free();

	// A screenshot holds what the window shows.
	char tmpl[] = "/tmp/vantrel-small-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(tmpl));
	const std::string shot = std::string(tmpl) + "/shot.bmp";
	ASSERT_TRUE(m.saveScreenshot(Common::Path(shot.c_str())));
	std::ifstream in(shot, std::ios::binary);
	unsigned char header[26] = {};
	ASSERT_TRUE(in.read(reinterpret_cast<char *>(header), sizeof(header)));
	EXPECT_EQ(420, header[18] | header[19] << 8);
	EXPECT_EQ(300, abs((int32_t)(header[22] | header[23] << 8 | header[24] << 16 | (uint32_t)header[25] << 24)));
	TestSupport::runTool("rm -rf " + TestSupport::shellQuote(tmpl));

	// The game, once the overlay hides, fills the window's height as before.
	m.hideOverlay();
	m.updateScreen();
	EXPECT_TRUE(m.lastUpdatePresented());
	EXPECT_EQ(300, m.getGameDrawRect().height());
}

// During play (the overlay hidden) a resize changes nothing of the game's screen: no mode is
// loaded again, the game's size and picture stay, and the picture fits the window. The engine
// hears a screen change only when the overlay's size follows the window (never for a window
// at least as large as the mode), as the OpenGL output tells it of every resize.
TEST_F(SurfaceManagerTest, AResizeDuringPlayKeepsTheGamesScreen) {
	ASSERT_EQ(0, start(320, 200, 2, true));
	TestSurfaceManager &m = manager();
	setRampPalette(m);
	m.fillScreen(100);
	m.updateScreen();
	SDL_Surface *const hardware = m.getHardwareSurface();
	const uint16 picture = hwPixel(639, 479);
	struct Case {
		int windowW, windowH;
		bool overlayChanges;
		int drawW, drawH;
	} cases[] = {{800, 600, false, 800, 600},
	             {1000, 700, false, 933, 700},
	             {420, 300, true, 399, 300},
	             {420, 300, false, 399, 300},
	             {640, 480, true, 640, 480}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
		const int id = m.getScreenChangeID();
		m.notifyResize(c.windowW, c.windowH);
		EXPECT_EQ(id + (c.overlayChanges ? 1 : 0), m.getScreenChangeID());
		EXPECT_FALSE(m.isOverlayVisible());
		EXPECT_EQ(320, m.getWidth());
		EXPECT_EQ(200, m.getHeight());
		EXPECT_EQ(hardware, m.getHardwareSurface()) << "no mode was loaded again";
		m.updateScreen();
		EXPECT_EQ(picture, hwPixel(639, 479));
		EXPECT_EQ(c.drawW, m.getGameDrawRect().width());
		EXPECT_EQ(c.drawH, m.getGameDrawRect().height());
	}
}
