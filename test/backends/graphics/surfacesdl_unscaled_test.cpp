// The surface manager on a renderer that redraws the window each frame (SDL's OpenGL renderer
// on Mesa under Xvfb, in a child process): the game goes to it unscaled with the cursor in a
// texture of its own, and the window must show what the scaled picture holds, pixel for pixel.

#include "backends/graphics/surface_manager.h"

#include "../../graphics/opengl/gl_harness.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

class UnscaledSurfaceTest : public SurfaceManagerTest {
protected:
	void SetUp() override {
		_inChild = TestGL::enterXvfbChild("VANTREL_UNSCALED_CHILD", "", 1024, 768);
		if (_inChild)
			SurfaceManagerTest::SetUp();
	}
	void TearDown() override {
		if (_inChild)
			SurfaceManagerTest::TearDown();
	}

	// The window's pixels as the renderer holds them, RGB only.
	std::vector<uint32> windowPixels(TestSurfaceManager &m) {
		int w = 0, h = 0;
		SDL_GetRendererOutputSize(m.renderer(), &w, &h);
		std::vector<uint32> px((size_t)w * h);
		EXPECT_EQ(0, SDL_RenderReadPixels(m.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4))
		    << SDL_GetError();
		for (uint32 &p : px)
			p &= 0xFFFFFF;
		return px;
	}
	// The hardware surface as the scaled output would show it.
	static std::vector<uint32> hardwarePixels(SDL_Surface *hw) {
		std::vector<uint32> px((size_t)hw->w * hw->h);
		SDL_ConvertPixels(hw->w, hw->h, hw->format->format, hw->pixels, hw->pitch, SDL_PIXELFORMAT_ARGB8888, px.data(),
		                  hw->w * 4);
		for (uint32 &p : px)
			p &= 0xFFFFFF;
		return px;
	}
	static size_t differences(const std::vector<uint32> &a, const std::vector<uint32> &b) {
		if (a.size() != b.size())
			return std::max(a.size(), b.size());
		size_t n = 0;
		for (size_t i = 0; i < a.size(); ++i)
			n += a[i] != b[i];
		return n;
	}

	bool _inChild = false;
};

} // namespace

TEST_F(UnscaledSurfaceTest, TheWindowShowsTheScaledPictureAndCursorFromTheUnscaledOne) {
	if (!_inChild)
		return;
	TestSurfaceManager &m = manager();
	m.softwareRenderer = false;
	ASSERT_EQ(OSystem::kTransactionSuccess, start(320, 200, 2, false));
	SDL_RendererInfo info;
	ASSERT_EQ(0, SDL_GetRendererInfo(m.renderer(), &info));
	ASSERT_STRNE("software", info.name) << "no OpenGL renderer: Mesa is missing";

	// Colours whose low bits RGB565 drops, so that a cursor shown in full colour would differ.
	byte pal[256 * 3] = {0};
	const byte colours[5][3] = {{0, 0, 0}, {13, 77, 201}, {250, 3, 129}, {66, 190, 7}, {255, 255, 255}};
	memcpy(pal, colours, sizeof(colours));
	m.setPalette(pal, 0, 256);
	static byte card[200][320];
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			card[y][x] = (byte)(1 + (x / 7 + y / 5) % 3);
	m.copyRectToScreen(card, 320, 0, 0, 320, 200);
	// An arrow of colour 4 on key colour 0.
	byte arrow[12 * 12];
	for (int y = 0; y < 12; ++y)
		for (int x = 0; x < 12; ++x)
			arrow[y * 12 + x] = x <= y ? 4 : 0;
	m.setMouseCursor(arrow, 12, 12, 0, 0, 0);
	m.showMouse(true);
	m.setCursorPos(201, 121);

	const auto shows = [&](const char *what) {
		const std::vector<uint32> window = windowPixels(m);
		m.redrawHardwareSurface();
		const std::vector<uint32> scaled = hardwarePixels(m.getHardwareSurface());
		EXPECT_EQ(0u, differences(scaled, window)) << what;
		return scaled;
	};

	m.updateScreen();
	EXPECT_TRUE(m.lastFramePresentedUnscaled());
	EXPECT_EQ(320 * 200, m.getLastUploadPixels()) << "the first frame uploads the game's size, unscaled";
	const std::vector<uint32> first = shows("first frame");
	ASSERT_EQ(640u * 400u, first.size());
	// The picture holds the cursor, white as 16 bits show it; its key colour is transparent.
	const uint16 white565 = 0xFFFF;
	uint32 white = 0;
	SDL_ConvertPixels(1, 1, SDL_PIXELFORMAT_RGB565, &white565, 2, SDL_PIXELFORMAT_ARGB8888, &white, 4);
	EXPECT_EQ(white & 0xFFFFFF, first[(size_t)(121 + 8) * 640 + 201 + 2]);
	EXPECT_NE(white & 0xFFFFFF, first[(size_t)121 * 640 + 201 + 8]);

	// Only the cursor moves: nothing is uploaded.
	m.setCursorPos(401, 301);
	m.updateScreen();
	EXPECT_TRUE(m.lastFramePresentedUnscaled());
	EXPECT_EQ(0, m.getLastUploadPixels());
	shows("the cursor moved");

	// A small change uploads its area, not the frame.
	byte patch[10 * 10];
	memset(patch, 4, sizeof(patch));
	m.copyRectToScreen(patch, 10, 50, 50, 10, 10);
	m.updateScreen();
	EXPECT_GT(m.getLastUploadPixels(), 0);
	EXPECT_LE(m.getLastUploadPixels(), 12 * 12) << "the patch, widened by a pixel";
	shows("a patch");

	// A message goes the scaled way, whole: the window shows the hardware surface with it.
	m.displayMessageOnOSD(Common::U32String("Message"));
	m.updateScreen();
	EXPECT_FALSE(m.lastFramePresentedUnscaled());
	const std::vector<uint32> withMessage = shows("a message");
	EXPECT_GT(differences(withMessage, first), 0u);

	// Gone, the game goes unscaled again, re-uploaded whole.
	m.ticks = 10000;
	m.updateScreen();
	EXPECT_TRUE(m.lastFramePresentedUnscaled());
	EXPECT_EQ(320 * 200, m.getLastUploadPixels());
	shows("after the message");

	// The overlay goes the scaled way; hidden, the game comes back whole.
	m.showOverlay(true);
	std::vector<uint16> blue((size_t)640 * 400, 0x001F);
	m.copyRectToOverlay(blue.data(), 640 * 2, 0, 0, 640, 400);
	m.updateScreen();
	EXPECT_FALSE(m.lastFramePresentedUnscaled());
	EXPECT_EQ(0u, differences(hardwarePixels(m.getHardwareSurface()), windowPixels(m))) << "the overlay";
	m.hideOverlay();
	m.updateScreen();
	EXPECT_TRUE(m.lastFramePresentedUnscaled());
	EXPECT_EQ(320 * 200, m.getLastUploadPixels());
	shows("after the overlay");

	// A screenshot after unscaled frames holds the scaled picture with the cursor.
	m.setCursorPos(21, 31);
	m.updateScreen();
	const std::vector<uint32> window = windowPixels(m);
	char path[] = "/tmp/vantrel-unscaled-XXXXXX";
	const int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	close(fd);
	EXPECT_TRUE(m.saveScreenshot(Common::Path(path)));
	remove(path);
	EXPECT_EQ(0u, differences(hardwarePixels(m.getHardwareSurface()), window));
}
