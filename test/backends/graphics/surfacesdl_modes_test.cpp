/*
 * Checks how graphics settings become a video mode: size, scaler, aspect correction, fullscreen
 * and vsync, and the hotkeys that change them. Changes are gathered between beginGFXTransaction()
 * and endGFXTransaction(), which returns 0 or bits naming what failed; the tests then compare the
 * manager's settings with the real sizes of its surface and texture. Failures are ordered
 * beforehand through failVideoModes and refuseVsync, so roll-back and retry run without a faulty
 * driver. The fixture's manager() makes the object on first use, so settings it should start from
 * are written before that call.
 */
#include "backends/graphics/surface_manager.h"

#include "backends/keymapper/action.h"
#include "backends/keymapper/keymap.h"
#include "graphics/scalerplugin.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

TEST_F(SurfaceManagerTest, AspectCorrectionShapesTheHardwareSize) {
	// The window keeps the size the first mode gave it, 640 x 480 (only a game's start or a
	// scale key resizes it): the overlay of a larger mode is cut to it.
	struct Case {
		int w, h, factor;
		bool aspect;
		int hwW, hwH;
		// What the feature reads after the transaction. 320 x 240 already has the 4:3 shape, so
		// the request for correction is dropped there and the flag reads false.
		bool aspectAfter;
		int overlayW, overlayH;
	};
	// Corrected heights are h * factor * 6/5: 200 * 2 gives 480, 400 * 1 gives 480, 200 * 3 gives
	// 720. The first row has to stay first, since it sets the window size that limits the overlays
	// of the later ones.
	const Case cases[] = {
	    {320, 200, 2, true, 640, 480, true, 640, 480},   {320, 240, 2, true, 640, 480, false, 640, 480},
	    {320, 200, 1, false, 320, 200, false, 320, 200}, {640, 400, 1, true, 640, 480, true, 640, 480},
	    {320, 200, 3, true, 960, 720, true, 640, 480},   {320, 200, 4, true, 1280, 960, true, 640, 480}};
	for (const Case &c : cases) {
		ASSERT_EQ(0, start(c.w, c.h, c.factor, c.aspect));
		TestSurfaceManager &m = manager();
		EXPECT_EQ(c.hwW, m.getHardwareSurface()->w) << c.w << "x" << c.h << " at " << c.factor;
		EXPECT_EQ(c.hwH, m.getHardwareSurface()->h);
		int tw = 0, th = 0;
		// The texture must have exactly the size of the hardware surface, whatever the size of the
		// window.
		SDL_QueryTexture(m.getScreenTexture(), nullptr, nullptr, &tw, &th);
		EXPECT_EQ(c.hwW, tw);
		EXPECT_EQ(c.hwH, th);
		EXPECT_EQ(c.aspectAfter, m.getFeatureState(OSystem::kFeatureAspectCorrection));
		EXPECT_EQ(c.overlayW, m.getOverlayWidth());
		EXPECT_EQ(c.overlayH, m.getOverlayHeight());
	}
}

TEST_F(SurfaceManagerTest, ZeroSizeGivesTheDefaultResolution) {
	ASSERT_EQ(0, start(0, 0, 1, false));
	EXPECT_EQ(320, manager().getWidth());
	EXPECT_EQ(200, manager().getHeight());
}

TEST_F(SurfaceManagerTest, DefaultScalerLowersTheFactorForLargeGames) {
	setting("scale_factor", "3");
	TestSurfaceManager &m = manager();
	// The transaction is written out because start() calls setScaler(), and an explicit scaler
	// would hide the default one tested here. A factor of 3 would make this game 1920 x 1440; it
	// is lowered to 1.
	m.beginGFXTransaction();
	m.initSize(640, 480, nullptr);
	ASSERT_EQ(0, m.endGFXTransaction());
	EXPECT_EQ(1u, m.getScaleFactor());
	EXPECT_EQ(640, m.getHardwareSurface()->w);
}

TEST_F(SurfaceManagerTest, ScreenChangeCounterAndReloads) {
	TestSurfaceManager &m = manager();
	EXPECT_EQ(0, m.getScreenChangeID());
	ASSERT_EQ(0, start(320, 200, 2, false));
	EXPECT_EQ(1, m.getScreenChangeID());
	// The same size reloads all the same.
	ASSERT_EQ(0, start(320, 200, 2, false));
	EXPECT_EQ(2, m.getScreenChangeID());
	// Only fullscreen changes here, not the game's size, yet the surfaces are made anew and the
	// counter has to show it.
	m.beginGFXTransaction();
	m.setFeatureState(OSystem::kFeatureFullscreen, true);
	ASSERT_EQ(0, m.endGFXTransaction());
	EXPECT_EQ(3, m.getScreenChangeID()) << "a hotswap counts";
	EXPECT_TRUE(m.getFeatureState(OSystem::kFeatureFullscreen));
	m.beginGFXTransaction();
	m.setStretchMode(kStretchModeCenter);
	ASSERT_EQ(0, m.endGFXTransaction());
	EXPECT_EQ(3, m.getScreenChangeID()) << "a stretch mode needs no reload";
}

TEST_F(SurfaceManagerTest, HotswapKeepsThePicture) {
	ASSERT_EQ(0, start(320, 200, 1, false));
	TestSurfaceManager &m = manager();
	byte line[320];
	for (int i = 0; i < 320; ++i)
		line[i] = (byte)i;
	// One row, in which each of the first 256 pixels holds its own x position, so a shifted or
	// cleared picture shows at once: x = 200 must still read 200 after the switch.
	m.copyRectToScreen(line, 320, 0, 7, 320, 1);
	m.beginGFXTransaction();
	m.setScaler(0, 3);
	ASSERT_EQ(0, m.endGFXTransaction());
	Graphics::Surface *s = m.lockScreen();
	ASSERT_NE(nullptr, s);
	// The locked surface is the game's own 8-bit screen, so the position is in unscaled pixels
	// although the hardware surface is now three times as large.
	EXPECT_EQ(200, *(const byte *)s->getBasePtr(200, 7));
	m.unlockScreen();
	EXPECT_EQ(960, m.getHardwareSurface()->w);
}

TEST_F(SurfaceManagerTest, FailedSwitchRollsBackWithItsBits) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	const int id = m.getScreenChangeID();
	// Exactly one failure: the new mode is refused, and the second attempt, which restores the old
	// mode, goes through.
	m.failVideoModes = 1;
	m.beginGFXTransaction();
	m.setFeatureState(OSystem::kFeatureFullscreen, true);
	EXPECT_EQ(OSystem::kTransactionFullscreenFailed, m.endGFXTransaction());
	EXPECT_FALSE(m.getFeatureState(OSystem::kFeatureFullscreen));
	ASSERT_NE(nullptr, m.getHardwareSurface()) << "the windowed mode works again";
	EXPECT_EQ(640, m.getHardwareSurface()->w);
	// The counter rises once, for the restored mode; the refused one does not count.
	EXPECT_EQ(id + 1, m.getScreenChangeID());

	m.failVideoModes = 1;
	m.beginGFXTransaction();
	m.setScaler(0, 3);
	m.setStretchMode(kStretchModeCenter);
	// Two settings changed in one transaction, so both bits come back and both settings return to
	// their old values, 2 and fit.
	EXPECT_EQ(OSystem::kTransactionModeFailed | OSystem::kTransactionStretchFailed, m.endGFXTransaction());
	EXPECT_EQ(2u, m.getScaleFactor());
	EXPECT_EQ(kStretchModeFit, m.getStretchMode());

	m.failVideoModes = 1;
	m.beginGFXTransaction();
	m.initSize(320, 240, nullptr);
	// The old size returns in both places: 200 rows for the game and 200 * 2 = 400 for the
	// hardware surface.
	EXPECT_EQ(OSystem::kTransactionSizeChangeFailed, m.endGFXTransaction());
	EXPECT_EQ(200, m.getHeight());
	EXPECT_EQ(400, m.getHardwareSurface()->h);
}

TEST_F(SurfaceManagerTest, UnknownModesAreRefused) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	m.beginGFXTransaction();
	EXPECT_FALSE(m.setGraphicsMode(7));
	EXPECT_FALSE(m.setStretchMode(kStretchModeEvenPixels));
	// A refused value leaves nothing pending, so the transaction ends without an error bit.
	EXPECT_EQ(0, m.endGFXTransaction());
	EXPECT_THAT(warnings(), Contains(HasSubstr("unknown mode 7")));
	EXPECT_THAT(warnings(), Contains(HasSubstr("unknown stretch mode 2")));
	// A factor the plugin lacks keeps the old one.
	m.beginGFXTransaction();
	// True here does not mean the factor was taken: 9 is accepted by the call, but the factor in
	// use after the transaction is still 2.
	EXPECT_TRUE(m.setScaler(0, 9));
	EXPECT_EQ(0, m.endGFXTransaction());
	EXPECT_EQ(2u, m.getScaleFactor());
	// Every slot of the list now holds a built scaler: hq is taken like any other.
	m.beginGFXTransaction();
	// Looked up by name, since the index depends on the order of the plug-in list.
	EXPECT_TRUE(m.setScaler(findScalerPluginIndex("hq"), 3));
	EXPECT_EQ(0, m.endGFXTransaction());
	EXPECT_EQ(findScalerPluginIndex("hq"), m.getScaler());
	EXPECT_EQ(3u, m.getScaleFactor());
	EXPECT_THAT(warnings(), Not(Contains(HasSubstr("is not available yet"))));
}

TEST_F(SurfaceManagerTest, VsyncRefusedIsRetriedWithout) {
	setting("vsync", "true");
	TestSurfaceManager &m = manager();
	m.refuseVsync = true;
	ASSERT_TRUE(m.getFeatureState(OSystem::kFeatureVerticalSync));
	ASSERT_EQ(0, start(320, 200, 1, false));
	// The first attempt carries the vsync flag and is refused by the test's createRenderer(); the
	// second comes without it and succeeds. The feature then reads false, although the setting
	// asked for it.
	EXPECT_EQ(2, m.rendererAttempts);
	EXPECT_NE(nullptr, m.renderer());
	EXPECT_FALSE(m.getFeatureState(OSystem::kFeatureVerticalSync));
	EXPECT_THAT(warnings(), Contains(HasSubstr("SDL_SetVideoMode: SDL_CreateRenderer() failed with VSYNC option, "
	                                           "retrying without it...")));
}

TEST_F(SurfaceManagerTest, FirstModeFailureEndsWithAFailureStatus) {
	TestSurfaceManager &m = manager();
	m.failVideoModes = 1;
	// With no earlier mode to go back to, the program ends. EXPECT_EXIT runs the statement in a
	// child process and matches its error output against a regular expression, hence the escaped
	// brackets; the parent's manager never sets a mode.
	EXPECT_EXIT(start(320, 200, 2, false), ::testing::ExitedWithCode(1),
	            "SDL_SetVideoMode says we can't switch to that mode \\(refused by the test\\)");
}

TEST_F(SurfaceManagerTest, SupportedFormatsWithTheHardwareSurface) {
	ASSERT_EQ(0, start(320, 200, 1, false));
	const Common::List<Graphics::PixelFormat> formats = manager().getSupportedFormats();
	const Graphics::PixelFormat want[] = {
	    Graphics::PixelFormat::createFormatRGB565(),       Graphics::PixelFormat::createFormatARGB1555(),
	    Graphics::PixelFormat::createFormatRGB555(),       Graphics::PixelFormat(2, 4, 4, 4, 4, 12, 8, 4, 0),
	    Graphics::PixelFormat(2, 4, 4, 4, 4, 8, 4, 0, 12), Graphics::PixelFormat::createFormatBGR565(),
	    Graphics::PixelFormat::createFormatABGR1555(),     Graphics::PixelFormat::createFormatBGR555(),
	    Graphics::PixelFormat(2, 4, 4, 4, 4, 0, 4, 8, 12), Graphics::PixelFormat(2, 4, 4, 4, 4, 4, 8, 12, 0),
	    Graphics::PixelFormat::createFormatCLUT8()};
	// The count is asserted first because the loop indexes the expected array by position: a
	// longer list would read past its end. The order is part of the check, with the palette format
	// last.
	ASSERT_EQ(11u, formats.size());
	int i = 0;
	for (Common::List<Graphics::PixelFormat>::const_iterator f = formats.begin(); f != formats.end(); ++f, ++i)
		EXPECT_TRUE(*f == want[i]) << i;
}

TEST_F(SurfaceManagerTest, HotkeysCycleStretchModesAndScalers) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	Common::Event e;
	e.type = Common::EVENT_CUSTOM_BACKEND_ACTION_START;
	m.beginGFXTransaction();
	// Starts from the last stretch mode, so that the single step below has to wrap.
	m.setStretchMode(kStretchModeFitForceAspect);
	m.endGFXTransaction();
	e.customType = kActionCycleStretchMode;
	EXPECT_TRUE(m.notifyEvent(e));
	EXPECT_EQ(kStretchModeCenter, m.getStretchMode()) << "wraps to the first";
	e.customType = kActionIncreaseScaleFactor;
	EXPECT_TRUE(m.notifyEvent(e));
	EXPECT_EQ(3u, m.getScaleFactor());
	EXPECT_EQ(960, m.getHardwareSurface()->w);
	e.customType = kActionDecreaseScaleFactor;
	EXPECT_TRUE(m.notifyEvent(e));
	EXPECT_EQ(2u, m.getScaleFactor());
	e.customType = kActionNextScaleFilter;
	EXPECT_TRUE(m.notifyEvent(e));
	EXPECT_EQ(findScalerPluginIndex("hq"), m.getScaler()) << "the next plug-in";
	e.customType = kActionPreviousScaleFilter;
	EXPECT_TRUE(m.notifyEvent(e));
	EXPECT_EQ(0u, m.getScaler());
	EXPECT_TRUE(m.notifyEvent(e));
	// The event still asks for the previous filter: from 0 it goes to the end of the list instead
	// of below zero.
	EXPECT_EQ(getScalerPlugins().size() - 1, m.getScaler()) << "the previous of the first wraps to the last";
	e.customType = kActionToggleAspectRatioCorrection;
	EXPECT_TRUE(m.notifyEvent(e));
	EXPECT_TRUE(m.getFeatureState(OSystem::kFeatureAspectCorrection));
	// 200 * 2 * 6/5 = 480: the factor is still 2 after the three filter changes.
	EXPECT_EQ(480, m.getHardwareSurface()->h);
	e.type = Common::EVENT_KEYDOWN;
	// The custom action is still stored in the event, but the type decides: a plain key press is
	// not consumed.
	EXPECT_FALSE(m.notifyEvent(e));
}

TEST_F(SurfaceManagerTest, DesiredAspectRatioSettings) {
	struct Case {
		const char *value;
		int kw, kh;
	};
	// Only the three listed shapes are recognised. "auto", an empty value and a ratio outside the
	// list, such as 5/4, all give 0/0, which stands for no desired shape.
	for (const Case &c : {Case{"auto", 0, 0}, Case{"4/3", 4, 3}, Case{"16/9", 16, 9}, Case{"16/10", 16, 10},
	                      Case{"16/10", 16, 10}, Case{"5/4", 0, 0}, Case{"", 0, 0}}) {
		setting("desired_screen_aspect_ratio", c.value);
		const SurfaceSdlGraphicsManager::AspectRatio r = SurfaceSdlGraphicsManager::getDesiredAspectRatio();
		EXPECT_EQ(c.kw, r.kw) << c.value;
		EXPECT_EQ(c.kh, r.kh) << c.value;
	}
}

TEST_F(SurfaceManagerTest, HotkeyTableOrder) {
	static const char *const kIds[] = {"FULS", "CAPT", "RSZW", "SCRS", "ASPT", "FILT",
	                                   "STCH", "SCL+", "SCL-", "FLTN", "FLTP"};
	const SdlGraphicsHotkey *keys = getSdlGraphicsHotkeys();
	for (int i = 0; i < kSdlGraphicsHotkeyCount; ++i) {
		EXPECT_STREQ(kIds[i], keys[i].id);
		// Codes count up from 100 in table order, and the keymap's events carry the same numbers.
		// An entry put in the middle shifts those after it, so ids, codes and this list have to
		// change together.
		EXPECT_EQ(100 + i, (int)keys[i].code);
	}
	EXPECT_STREQ("A+RETURN", keys[0].inputs[0]);
	EXPECT_STREQ("C+A+KP_MINUS", keys[8].inputs[1]);

	// The keymap offers every hotkey whose feature is there, in this order.
	Common::Keymap *keymap = manager().getKeymap();
	const Common::Keymap::ActionArray &actions = keymap->getActions();
	ASSERT_EQ((uint)kSdlGraphicsHotkeyCount, actions.size());
	for (uint i = 0; i < actions.size(); ++i) {
		EXPECT_STREQ(kIds[i], actions[i]->id);
		EXPECT_EQ(Common::EVENT_CUSTOM_BACKEND_ACTION_START, actions[i]->event.type);
		EXPECT_EQ(100 + i, actions[i]->event.customType);
	}
	ASSERT_EQ(2u, actions[0]->defaultInputs.size());
	EXPECT_STREQ("A+KP_ENTER", actions[0]->defaultInputs[1].c_str());
	delete keymap;
}

// Without fullscreen on the system object the hotkey is not offered, and the action does nothing.
class NoFullscreenSystem : public TestSupport::TestSystem {
public:
	NoFullscreenSystem() { _fsFactory = new POSIXFilesystemFactory(); }
};

TEST_F(SurfaceManagerTest, FullscreenHotkeyNeedsTheSystemFeature) {
	ASSERT_EQ(0, start(320, 200, 1, false));
	NoFullscreenSystem plain;
	// Swapped only after the mode is set, so the manager itself is set up as in the other tests
	// and just the feature query changes.
	g_system = &plain;
	Common::Keymap *keymap = manager().getKeymap();
	EXPECT_EQ(nullptr, keymap->actionById("FULS"));
	EXPECT_EQ(10u, keymap->getActions().size());
	delete keymap;
	Common::Event e;
	e.type = Common::EVENT_CUSTOM_BACKEND_ACTION_START;
	e.customType = kActionToggleFullscreen;
	const int id = manager().getScreenChangeID();
	EXPECT_TRUE(manager().notifyEvent(e)) << "consumed all the same";
	EXPECT_EQ(id, manager().getScreenChangeID());
	EXPECT_FALSE(manager().getFeatureState(OSystem::kFeatureFullscreen));
	// "plain" ends with this function, while TearDown() still deletes the manager with g_system in
	// place. Without this line the global would point at a dead object by then.
	g_system = &_system;
}

// The desired shape picks the display mode only: the texture keeps the scaled game's size,
// so the game fills the picture.
TEST_F(SurfaceManagerTest, DesiredAspectRatioKeepsTheTextureSize) {
	for (const char *ratio : {"4/3", "16/10"}) {
		setting("desired_screen_aspect_ratio", ratio);
		setting("fullscreen", "true");
		// A manager that is already running has its settings, so each ratio gets a new one. The
		// pointer must be cleared too, or manager() would hand out the deleted object.
		delete _manager;
		_manager = nullptr;
		ASSERT_EQ(0, start(320, 200, 2, true));
		TestSurfaceManager &m = manager();
		ASSERT_TRUE(m.getFeatureState(OSystem::kFeatureFullscreen));
		int tw = 0, th = 0;
		SDL_QueryTexture(m.getScreenTexture(), nullptr, nullptr, &tw, &th);
		// 320 * 2 by 200 * 2 * 6/5 is 640 x 480 for both ratios, even though 16/10 is a different
		// shape.
		EXPECT_EQ(640, tw) << ratio;
		EXPECT_EQ(480, th) << ratio;
		EXPECT_EQ(640, m.getHardwareSurface()->w);
		EXPECT_EQ(480, m.getHardwareSurface()->h);
	}
	setting("fullscreen", "false");
	ConfMan.getDomain(ConfMan.kApplicationDomain)->erase("fullscreen");
}
