// The start-up logo: once per run, only for a game started directly, at least 600 ms, drawn
// at the display's scale; a picture that cannot be read warns and lets a later set-up retry.
#include "common/config-manager.h"
#include "engines/logo_data.h"
#include "engines/util.h"
#include "graphics/fontman.h"
#include "gui/gui-manager.h"
#include "support/log_capture.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The splash is drawn into a fake overlay held in memory, and its pixels, copy count and show and
// hide times are then checked. Some tests go through initGraphics, which decides whether to show
// the splash, and others call showSplashScreen directly. Whether it was shown, and whether the
// launcher was opened, is state that outlives a test, so the fixture resets both.
const Graphics::PixelFormat kFormat(2, 5, 6, 5, 0, 11, 5, 0, 0);

// An overlay of a chosen size that keeps its pixels and how long the splash kept it.
class SplashSystem : public StartupTest::StartupSystem {
public:
	SplashSystem(int w, int h, float scale) : width(w), height(h), scaleFactor(scale), pixels(w * h, 0) {}
	Graphics::PixelFormat getOverlayFormat() const override { return kFormat; }
	int16 getOverlayWidth() override { return (int16)width; }
	int16 getOverlayHeight() override { return (int16)height; }
	float getDisplayScaleFactor() const override { return scaleFactor; }
	void showOverlay(bool inGUI) override {
		StartupTest::StartupSystem::showOverlay(inGUI);
		shownAt = getMillis();
	}
	void hideOverlay() override {
		StartupTest::StartupSystem::hideOverlay();
		hiddenAt = getMillis();
	}
	// A failed ASSERT returns from this void method before the memcpy, so a rectangle outside the
	// overlay fails the test instead of writing past pixels. Rows are copied singly because pitch,
	// in bytes, may exceed w * 2.
	void copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) override {
		ASSERT_GE(x, 0);
		ASSERT_GE(y, 0);
		ASSERT_LE(x + w, width);
		ASSERT_LE(y + h, height);
		++copies;
		for (int row = 0; row < h; ++row)
			memcpy(&pixels[(y + row) * width + x], (const byte *)buf + row * pitch, w * 2);
	}
	uint16 at(int x, int y) const { return pixels[y * width + x]; }

	int width, height;
	float scaleFactor;
	std::vector<uint16> pixels;
	int copies = 0;
	uint32 shownAt = 0, hiddenAt = 0;
};

// Expected colours go through the overlay's own 5-6-5 format, so they lose the same low bits as
// the drawn ones.
uint16 rgb(byte r, byte g, byte b) {
	return (uint16)kFormat.RGBToColor(r, g, b);
}

class SplashTest : public testing::Test {
protected:
	void SetUp() override {
		Common::ConfigManager::destroy();
		resetSplashScreenForTests();
	}
	void TearDown() override {
		resetSplashScreenForTests();
		GUI::GuiManager::destroy();
		// Left set, this flag would suppress the splash in later tests that go through
		// initGraphics.
		GUI::GuiManager::setLaunched(false);
		Graphics::FontManager::destroy();
		Common::ConfigManager::destroy();
	}
};

TEST_F(SplashTest, ShownOnceForAGameStartedDirectly) {
	SplashSystem system(640, 480, 1.0f);
	StartupTest::SystemScope scope(&system);
	system.setMillis(1000);
	ASSERT_EQ(initGraphics(320, 200).getCode(), Common::kNoError);
	EXPECT_TRUE(splashScreenShown());
	EXPECT_GE(system.hiddenAt - system.shownAt, 600u);
	EXPECT_FALSE(system.isOverlayVisible());

	EXPECT_EQ(system.at(0, 0), rgb(204, 102, 0));
	// The 184x64 logo is centred; its corner holds its background colour.
	EXPECT_EQ(system.at(228, 208), rgb(30, 20, 16));
	// Centring gives x = (640 - 184) / 2 = 228 and y = (480 - 64) / 2 = 208, so column 227 is
	// still background.
	EXPECT_EQ(system.at(227, 208), rgb(204, 102, 0));
	// The banner sits in the bottom-right corner, in black.
	int black = 0;
	// The range ends at 635 and 475, five pixels short of the overlay's edges; zero is black in
	// this format.
	for (int y = 440; y < 475; ++y)
		for (int x = 320; x < 635; ++x)
			black += system.at(x, y) == 0;
	EXPECT_GT(black, 0);
	EXPECT_EQ(system.at(639, 479), rgb(204, 102, 0)) << "5 pixels of margin";

	const int copies = system.copies;
	ASSERT_EQ(initGraphics(320, 200).getCode(), Common::kNoError);
	EXPECT_EQ(system.copies, copies) << "once per run";
}

TEST_F(SplashTest, NoneAfterTheLauncherWasOpened) {
	SplashSystem system(640, 480, 1.0f);
	StartupTest::SystemScope scope(&system);
	GUI::GuiManager::setLaunched(true);
	ASSERT_EQ(initGraphics(320, 200).getCode(), Common::kNoError);
	EXPECT_FALSE(splashScreenShown());
	EXPECT_EQ(system.copies, 0);
}

TEST_F(SplashTest, ScaledDisplayDoublesTheBackgroundAndTheLogo) {
	SplashSystem system(1280, 800, 2.0f);
	StartupTest::SystemScope scope(&system);
	showSplashScreen();
	EXPECT_EQ(system.at(0, 0), rgb(204, 102, 0));
	EXPECT_EQ(system.at(1279, 799), rgb(204, 102, 0));
	// 368x128 once doubled, centred at (456, 336).
	EXPECT_EQ(system.at(460, 340), rgb(30, 20, 16));
	EXPECT_EQ(system.at(452, 340), rgb(204, 102, 0));
	EXPECT_EQ(system.at(460, 332), rgb(204, 102, 0));
	// The logo ends at x = 456 + 368 = 824 and y = 336 + 128 = 464, so these two points lie four
	// pixels inside and outside its right edge.
	EXPECT_EQ(system.at(820, 460), rgb(30, 20, 16));
	EXPECT_EQ(system.at(828, 460), rgb(204, 102, 0));
}

TEST_F(SplashTest, AnOverlaySmallerThanTheLogoIsNotOverrun) {
	SplashSystem system(100, 40, 1.0f);
	StartupTest::SystemScope scope(&system);
	// Plain centring would give x = (100 - 184) / 2 = -42 and y = (40 - 64) / 2 = -12. The start
	// must be held at 0 and the size cut to 100x40, or the bounds checks in copyRectToOverlay
	// fail.
	EXPECT_TRUE(showSplashScreen(kLogoBmp, kLogoBmpSize));
	EXPECT_EQ(system.at(0, 0), rgb(30, 20, 16)) << "the logo starts at 0,0 and is cut";
}

TEST_F(SplashTest, AnUnreadableLogoWarnsAndLetsALaterSetUpTryAgain) {
	SplashSystem system(640, 480, 1.0f);
	StartupTest::SystemScope scope(&system);
	const byte broken[] = {'B', 'M', 1, 2, 3};
	// The data has a bitmap's first two letters but ends after five bytes. Failure must leave the
	// shown flag clear, as a set flag would block the next attempt.
	EXPECT_FALSE(showSplashScreen(broken, sizeof(broken)));
	EXPECT_EQ(TestSupport::warningTexts(system).back(), "Error loading logo file");
	EXPECT_FALSE(splashScreenShown());
	EXPECT_EQ(system.copies, 0);
}

} // namespace
