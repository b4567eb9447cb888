/*
 * Checks the SDL window wrapper and the decoder of its built-in icon. The decoder and forced DPI
 * tests need no display, the size and listener tests open windows on the driver named by the
 * environment, and the last suite starts a virtual X server and asks X tools what the window looks
 * like from outside. Tests that open a window hold an SdlVideo declared before the SdlWindow, so
 * the window is gone before SDL's video shuts down.
 */
#include "backends/platform/sdl/sdl-window.h"

#include "common/config-manager.h"
#include "support/log_capture.h"
#include "support/xvfb_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL_syswm.h>

#include <cstdlib>
#include <memory>
#include <string>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// SDL's video on the driver of the environment (dummy under ctest) for one test.
class SdlVideo {
public:
	// SDL counts the starts of a subsystem, so the destructor may quit only if this start
	// succeeded; otherwise it would take away someone else's count.
	SdlVideo() { _ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
	~SdlVideo() {
		if (_ok)
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}
	bool ok() const { return _ok; }

private:
	bool _ok;
};

// Puts the setting into the application domain and erases it at the end of the scope, so later
// tests see none. A null value sets nothing.
struct ForcedDpi {
	explicit ForcedDpi(const char *value) {
		if (value)
			ConfMan.set("forced_dpi_scaling", value, ConfMan.kApplicationDomain);
	}
	~ForcedDpi() { ConfMan.getDomain(ConfMan.kApplicationDomain)->erase("forced_dpi_scaling"); }
};

TEST(SdlWindowIcon, TheBuiltInIconDecodesWithoutWarnings) {
	TestSupport::LogCapture log;
	SdlVideo video;
	ASSERT_TRUE(video.ok());
	SdlWindow window;
	ASSERT_TRUE(window.createOrUpdateWindow(320, 200, 0));
	EXPECT_TRUE(log.warnings().empty());
}

TEST(SdlWindowIcon, ColoursAndTransparency) {
	// The header reads width 3, height 2, 4 colours, 1 character per pixel. That makes 1 + 4 + 2 =
	// 7 lines, the count passed below.
	static const char *const xpm[] = {"3 2 4 1 ", "  c None", ". c black", "+ c gray20", "x c #12AB9f", " .+", "x  "};
	int w, h;
	uint32 *pixels = decodeXpmIcon(xpm, (int)(sizeof(xpm) / sizeof(xpm[0])), w, h);
	ASSERT_NE(pixels, nullptr);
	EXPECT_EQ(w, 3);
	EXPECT_EQ(h, 2);
	// Pixels are 0xAARRGGBB, row by row. The blank maps to None, thus 0 with no alpha; gray20 is
	// 20 % of 255 = 51 = 0x33; index 3 is the first pixel of the second row, whose hex digits come
	// in mixed case.
	EXPECT_EQ(pixels[0], 0u);
	EXPECT_EQ(pixels[1], 0xFF000000u);
	EXPECT_EQ(pixels[2], 0xFF333333u);
	EXPECT_EQ(pixels[3], 0xFF12AB9Fu);
	free(pixels);
}

TEST(SdlWindowIcon, BrokenPicturesWarnAndGiveNoIcon) {
	struct Case {
		std::vector<const char *> lines;
		const char *warning;
		bool decodes;
	};
	// A bad colour value only warns and still gives a picture, while the other faults give none.
	// In the unknown colour's message, 120 is the character code of "x". The last case needs 1 + 1
	// + 4 = 6 lines but has 3.
	const Case cases[] = {
	    {{"32 32 25"}, "Wrong format of vantrel_icon[0] (32 32 25)", false},
	    {{"600 32 1 1", "  c None"}, "Could not load the built-in icon (600 32 1 1)", false},
	    {{"1 1 256 1"}, "Could not load the built-in icon (1 1 256 1)", false},
	    {{"1 1 1 2", "  c None", "  "}, "Could not load the built-in icon (1 1 1 2)", false},
	    {{"1 1 1 1", "x c red", "x"}, "Could not load the built-in icon (120 red - x c red) ", false},
	    {{"1 1 1 1", "x c #zz", "x"}, "Wrong format of color (zz)", true},
	    {{"1 1 1 1", "x", "x"}, "Wrong format of vantrel_icon[1] (x)", false},
	    // Fewer lines than the header promises: refused, never read past the end.
	    {{"2 4 1 1", "x c black", "xx"}, "Could not load the built-in icon (2 4 1 1)", false},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		int w, h;
		uint32 *pixels = decodeXpmIcon(c.lines.data(), (int)c.lines.size(), w, h);
		EXPECT_EQ(pixels != nullptr, c.decodes) << c.lines[0];
		// free() accepts null, so refused pictures need no branch.
		free(pixels);
		ASSERT_FALSE(log.warnings().empty()) << c.lines[0];
		EXPECT_EQ(log.warnings()[0], c.warning);
	}
}

TEST(SdlWindowDpi, ForcedScalingNeedsNoDisplay) {
	ForcedDpi forced("200");
	SdlWindow window;
	EXPECT_FLOAT_EQ(window.getDpiScalingFactor(), 2.0f);
	// The second object overwrites the value while the first still lives, which shows that the
	// factor is read anew on each call. The setting is a percentage: 150 gives 1.5.
	ForcedDpi forced150("150");
	EXPECT_FLOAT_EQ(window.getDpiScalingFactor(), 1.5f);
}

TEST(SdlWindowSize, AWindowTooBigForTheDesktopIsLimited) {
	SdlVideo video;
	ASSERT_TRUE(video.ok());
	SdlWindow window;
	const Common::Rect desktop = window.getDesktopResolution();
	ASSERT_FALSE(desktop.isEmpty());
	ASSERT_TRUE(window.createOrUpdateWindow(4000, 3000, 0));
	int w, h;
	SDL_GetWindowSize(window.getSDLWindow(), &w, &h);
	EXPECT_EQ(w, desktop.width() - 20);
	EXPECT_EQ(h, desktop.height() - 30);
	EXPECT_STREQ(SDL_GetWindowTitle(window.getSDLWindow()), "Vantrel");
}

TEST(SdlWindowSize, FullscreenKeepsTheWindowAndOtherFlagsRemakeItWhereItWas) {
	SdlVideo video;
	ASSERT_TRUE(video.ok());
	SdlWindow window;
	ASSERT_TRUE(window.createOrUpdateWindow(320, 200, SDL_WINDOW_RESIZABLE));
	SDL_Window *first = window.getSDLWindow();
	// The id tells windows apart better than the pointer, since a new window could land at the
	// address of the freed one.
	const Uint32 firstId = SDL_GetWindowID(first);
	SDL_SetWindowPosition(first, 100, 120);

	ASSERT_TRUE(window.createOrUpdateWindow(320, 200, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE));
	EXPECT_EQ(SDL_GetWindowID(window.getSDLWindow()), firstId);
	EXPECT_TRUE(window.mouseIsGrabbed() || (window.getLastFlags() & SDL_WINDOW_FULLSCREEN));
	ASSERT_TRUE(window.createOrUpdateWindow(320, 200, SDL_WINDOW_RESIZABLE));
	EXPECT_EQ(SDL_GetWindowID(window.getSDLWindow()), firstId);

	// Here a flag other than fullscreen changes, which SDL window creation has to apply anew, so a
	// new id is expected. The position set before the fullscreen round trip must carry over to it.
	ASSERT_TRUE(window.createOrUpdateWindow(320, 200, SDL_WINDOW_BORDERLESS));
	EXPECT_NE(SDL_GetWindowID(window.getSDLWindow()), firstId);
	int x, y;
	SDL_GetWindowPosition(window.getSDLWindow(), &x, &y);
	EXPECT_EQ(x, 100);
	EXPECT_EQ(y, 120);
}

TEST(SdlWindowSize, ResizableOnlyWhenTheLastFlagsAllowIt) {
	struct Window : SdlWindow {
		bool resizable() const { return _resizable; }
	};
	SdlVideo video;
	ASSERT_TRUE(video.ok());
	Window window;
	ASSERT_TRUE(window.createOrUpdateWindow(320, 200, 0));
	// Without SDL_WINDOW_RESIZABLE in the last flags the call is ignored, so _resizable keeps its
	// starting value of true.
	window.setResizable(false);
	EXPECT_TRUE(window.resizable());
	ASSERT_TRUE(window.createOrUpdateWindow(320, 200, SDL_WINDOW_RESIZABLE));
	window.setResizable(false);
	EXPECT_FALSE(window.resizable());
	ASSERT_TRUE(window.createOrUpdateWindow(320, 200, SDL_WINDOW_RESIZABLE));
	// The caller's wish is remembered, so the window can become resizable again.
	EXPECT_TRUE(window.getLastFlags() & SDL_WINDOW_RESIZABLE);
	window.setResizable(true);
	EXPECT_TRUE(window.resizable());
}

TEST(SdlWindowSize, TheListenerHearsOfTheEndFirst) {
	struct Listener : SdlWindowListener {
		SdlWindow *window = nullptr;
		bool sawWindow = false;
		// Records whether the SDL window still existed during the call; a notice sent after the
		// destruction would leave sawWindow false.
		void beforeWindowDestroyed() override { sawWindow = window->getSDLWindow() != nullptr; }
	} listener;
	SdlVideo video;
	ASSERT_TRUE(video.ok());
	SdlWindow window;
	listener.window = &window;
	window.setListener(&listener);
	ASSERT_TRUE(window.createOrUpdateWindow(320, 200, 0));
	window.destroyWindow();
	EXPECT_TRUE(listener.sawWindow);
	EXPECT_EQ(window.getSDLWindow(), nullptr);
	window.destroyWindow(); // nothing left: no second call, no crash
}

// The real window under a virtual X server.
class SdlWindowOnX : public testing::TestWithParam<std::pair<int, float>> {};

TEST_P(SdlWindowOnX, IconCaptionDesktopLimitAndDpi) {
	// The parameter pairs the server's DPI with the expected factor. The session is declared
	// first, so the server outlives the window and SDL's video.
	TestSupport::XvfbSession x(GetParam().first);
	if (!x.ok()) {
		if (x.mayBeSkipped())
			GTEST_SKIP() << x.error();
		FAIL() << x.error();
	}
	// SDL reads these variables when video starts, so they must be set before the SdlVideo below.
	// Its inner scope ends before the dummy driver is put back for later tests.
	setenv("DISPLAY", x.display().c_str(), 1);
	setenv("SDL_VIDEODRIVER", "x11", 1);
	// Xvfb's RandR output has no physical size; the core protocol's has the -dpi one.
	setenv("SDL_VIDEO_X11_XRANDR", "0", 1);
	{
		SdlVideo video;
		ASSERT_TRUE(video.ok()) << SDL_GetError();
		SdlWindow window;
		window.setWindowCaption("Vantrel test window");
		ASSERT_TRUE(window.createOrUpdateWindow(4000, 3000, 0));
		SDL_SysWMinfo info;
		// SDL requires the version to be filled in before the query, as it decides the layout of
		// the structure.
		SDL_VERSION(&info.version);
		ASSERT_TRUE(SDL_GetWindowWMInfo(window.getSDLWindow(), &info));
		const std::string id = std::to_string((unsigned long)info.info.x11.window);

		std::string out;
		ASSERT_EQ(x.run("xwininfo -id " + id, &out), 0);
		// The limit takes 20 off the desktop width and 30 off its height: 1024 - 20 = 1004 and 768
		// - 30 = 738.
		EXPECT_THAT(out, HasSubstr("Width: 1004\n"));
		EXPECT_THAT(out, HasSubstr("Height: 738\n"));
		ASSERT_EQ(x.run("xprop -id " + id + " WM_NAME _NET_WM_ICON", &out), 0);
		EXPECT_THAT(out, HasSubstr("\"Vantrel test window\""));
		EXPECT_THAT(out, HasSubstr("Icon (32 x 32)"));

		EXPECT_NEAR(window.getDpiScalingFactor(), GetParam().second, 0.01);
	}
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	unsetenv("SDL_VIDEO_X11_XRANDR");
}

// The factor does not simply grow with the DPI: 144 is twice 72 but expects 1.6 instead of 2, and
// 480 expects 4.
INSTANTIATE_TEST_SUITE_P(Dpi, SdlWindowOnX,
                         testing::Values(std::make_pair(72, 1.0f), std::make_pair(144, 1.6f),
                                         std::make_pair(480, 4.0f)));

} // namespace
