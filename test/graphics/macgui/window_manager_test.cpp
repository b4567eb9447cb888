/*
 * Checks a window manager through what callers can observe: which window is active or on top, when
 * the hidden menu bar appears, what is logged and which pixels change. Tests build managers with
 * makeManager, many of them once per pixel format in kDepths, and feed them events directly. Time
 * is the fixture's clock, moved by hand, so delays are exact. Several operations take full effect
 * only in a later call, such as the removal of windows at the next draw, and for those the order
 * of calls is the point of the test.
 */
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window.h"
#include "graphics/macgui/window_manager.h"
#include "test/graphics/macgui/macgui_fixture.h"

#include <gmock/gmock.h>

using namespace Graphics::MacGUIConstants;
using ::testing::Contains;
using ::testing::Not;

namespace {

using MacGuiTest::kDepths;
using MacGuiTest::mouseEvent;

class MacWindowManagerTest : public MacGuiTest::MacGuiFixture {};

// Counts what a window's callback hears.
struct Heard {
	int clicks = 0;
	int keys = 0;
	// Activation and deactivation arrive through the same callback, so they are left out of the
	// clicks: a press that also activates the window counts once. Returning true reports the event
	// as handled.
	static bool hook(WindowClick click, Common::Event &event, void *data) {
		Heard *h = (Heard *)data;
		if (event.type == Common::EVENT_KEYDOWN)
			h->keys++;
		else if (click != kBorderActivate && click != kBorderDeactivate && event.type == Common::EVENT_LBUTTONDOWN)
			h->clicks++;
		return true;
	}
};

TEST_F(MacWindowManagerTest, TheMenuBarShowsAfterTheMouseRestsInTheHotZone) {
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		auto wm = makeManager(depth.format, kWMModeAutohideMenu);
		// The zone covers rows 0 to 22, since the bottom of a rectangle is exclusive.
		wm->_menuHotzone = Common::Rect(0, 0, 640, 23);
		wm->_menuDelay = 250;
		wm->addMenu();
		sys.setMillis(1000);
		Common::Event in = mouseEvent(Common::EVENT_MOUSEMOVE, 10, 5);
		wm->processEvent(in);
		sys.setMillis(1249);
		Common::Event still = mouseEvent(Common::EVENT_MOUSEMOVE, 12, 5);
		// A move inside the zone must not restart the wait. The timer began at 1000, so the
		// deadline is 1250; had it begun again at 1249, the bar would not show at 1250.
		wm->processEvent(still);
		EXPECT_FALSE(wm->isMenuActive()) << "before the delay";
		sys.setMillis(1250);
		// The event need not be a mouse move. A key release is enough for the manager to look at
		// the clock and at the last known pointer position.
		Common::Event other;
		other.type = Common::EVENT_KEYUP;
		wm->processEvent(other);
		EXPECT_TRUE(wm->isMenuActive()) << "at the deadline, the mouse still in the zone";

		// Left before the deadline: the timer is cleared without showing the bar.
		auto wm2 = makeManager(depth.format, kWMModeAutohideMenu);
		wm2->_menuHotzone = Common::Rect(0, 0, 640, 23);
		wm2->_menuDelay = 250;
		wm2->addMenu();
		sys.setMillis(2000);
		wm2->processEvent(in);
		Common::Event out = mouseEvent(Common::EVENT_MOUSEMOVE, 10, 100);
		wm2->processEvent(out);
		sys.setMillis(2300);
		// The deadline of 2250 has passed with the pointer outside, so this event ends the wait
		// and the bar stays hidden.
		wm2->processEvent(out);
		EXPECT_FALSE(wm2->isMenuActive());
		// The cleared timer starts again on the next move into the zone.
		wm2->processEvent(in);
		// The wait began again at 2300, and 2300 + 250 is 2550.
		sys.setMillis(2550);
		wm2->processEvent(in);
		EXPECT_TRUE(wm2->isMenuActive());
	}
}

TEST_F(MacWindowManagerTest, ClicksActivateAndRaiseExceptOnTheBackgroundWindowAndKeysGoToTheFront) {
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		auto wm = makeManager(depth.format);
		Graphics::MacWindow *back = wm->addWindow(false, false, false);
		back->setDimensions(Common::Rect(10, 10, 210, 210));
		Graphics::MacWindow *front = wm->addWindow(false, false, false);
		front->setDimensions(Common::Rect(300, 10, 500, 210));
		Heard backHeard, frontHeard;
		back->setCallback(Heard::hook, &backHeard);
		front->setCallback(Heard::hook, &frontHeard);
		// The window added last is the active one, so the click below has to change the active
		// window and not just confirm it.
		ASSERT_EQ(wm->getActiveWindow(), front->getId());

		Common::Event click = mouseEvent(Common::EVENT_LBUTTONDOWN, 100, 100);
		EXPECT_TRUE(wm->processEvent(click));
		EXPECT_EQ(wm->getActiveWindow(), back->getId());
		EXPECT_TRUE(back->isActive());
		EXPECT_FALSE(front->isActive());
		EXPECT_EQ(wm->getWindowStack().back(), back) << "raised to the front";
		EXPECT_EQ(backHeard.clicks, 1);
		// processEvent rewrites the event it is given: 100 less the window's origin of 10 is 90.
		// Each press in this test therefore uses an event of its own.
		EXPECT_EQ(click.mouse, Common::Point(90, 90)) << "the callback sees the window's own coordinates";

		Common::Event key;
		key.type = Common::EVENT_KEYDOWN;
		key.mouse = Common::Point(400, 100); // over the other window: keys ignore the mouse
		wm->processEvent(key);
		EXPECT_EQ(backHeard.keys, 1);
		EXPECT_EQ(frontHeard.keys, 0);

		wm->setBackgroundWindow(front);
		// The point lies inside front, which spans 300 to 500 across, so the press reaches the
		// background window's callback.
		Common::Event onBackground = mouseEvent(Common::EVENT_LBUTTONDOWN, 400, 100);
		wm->processEvent(onBackground);
		EXPECT_EQ(frontHeard.clicks, 1) << "handled";
		EXPECT_EQ(wm->getActiveWindow(), back->getId()) << "but not activated";
		EXPECT_EQ(wm->getWindowStack().back(), back);

		// An id nobody has changes nothing.
		wm->setActiveWindow(77);
		EXPECT_EQ(wm->getActiveWindow(), back->getId());
		EXPECT_THAT(warnings(), Contains("MacWindowManager::setActiveWindow(): No window with id 77"));
	}
}

TEST_F(MacWindowManagerTest, RemovingTheActiveWindowTakesEffectAtTheNextDraw) {
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		auto wm = makeManager(depth.format);
		Graphics::MacWindow *a = wm->addWindow(false, false, false);
		Graphics::MacWindow *b = wm->addWindow(false, false, false);
		Graphics::MacWindow *c = wm->addWindow(false, false, false);
		(void)a;
		// Ids are handed out from 0, so a, b and c are 0, 1 and 2, and 3 would be next.
		ASSERT_EQ(wm->getLastId(), 3);
		wm->removeWindow(c);
		// The active id is cleared at once, and activity does not pass on to b, although b is
		// still there.
		EXPECT_EQ(wm->getActiveWindow(), -1);
		EXPECT_EQ(wm->getWindow(2), c) << "registered until the draw";
		wm->removeWindow(b);
		// The draw finishes both removals, after which b and c must not be dereferenced. Only id 0
		// is left, so the next id falls back to 1 and the removed ids can be given out again.
		wm->draw();
		EXPECT_EQ(wm->getWindow(2), nullptr);
		EXPECT_EQ(wm->getWindow(1), nullptr);
		EXPECT_EQ(wm->getLastId(), 1) << "one past the largest id left";
		EXPECT_EQ(wm->getWindowStack().size(), 1u);
	}
}

TEST_F(MacWindowManagerTest, ASecondMenuBarReplacesTheFirstWhoseIdStaysWithNothing) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacMenu *first = wm->addMenu();
	// The id is read now because first must not be used once the second bar has taken its place.
	const int firstId = first->getId();
	Graphics::MacMenu *second = wm->addMenu();
	EXPECT_NE(second->getId(), firstId);
	EXPECT_EQ(wm->getWindow(firstId), nullptr);
	EXPECT_EQ(wm->getWindow(second->getId()), second);
	EXPECT_EQ(wm->getMenu(), second);
	// The bar's window spans the whole screen, not just the strip with the titles.
	EXPECT_EQ(second->getDimensions(), Common::Rect(640, 480));
	EXPECT_TRUE(wm->getWindowStack().empty()) << "the menu bar is not stacked";
}

TEST_F(MacWindowManagerTest, MenuItemOperationsReachTheMenuBarAndWarnWithoutOne) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacMenu *menu = wm->addMenu();
	menu->addMenuItem(nullptr, Common::String("File"));
	menu->createSubMenuFromString(0, "Open;Save", 0);
	Graphics::MacMenuItem *item = menu->getSubMenuItem(menu->getMenuItem(0), 1);
	ASSERT_NE(item, nullptr);
	wm->setMenuItemCheckMark(item, true);
	wm->setMenuItemEnabled(item, false);
	wm->setMenuItemName(item, "Save As");
	wm->setMenuItemAction(item, 201);
	// The fields are checked directly before the getters, so a setter and a getter that are wrong
	// in the same way cannot hide each other.
	EXPECT_TRUE(item->checked);
	EXPECT_FALSE(item->enabled);
	EXPECT_EQ(item->text, "Save As");
	EXPECT_EQ(item->action, 201);
	EXPECT_TRUE(wm->getMenuItemCheckMark(item));
	EXPECT_FALSE(wm->getMenuItemEnabled(item));
	EXPECT_EQ(wm->getMenuItemName(item), "Save As");
	EXPECT_EQ(wm->getMenuItemAction(item), 201);

	// A manager without a menu bar names each operation in its warning, changes nothing and
	// answers nothing.
	auto bare = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	// The capture begins after both managers are set up, because the full list of warnings is
	// compared below, in the order of the eight calls.
	TestSupport::LogCapture log;
	bare->setMenuItemCheckMark(item, false);
	bare->setMenuItemEnabled(item, true);
	bare->setMenuItemName(item, "x");
	bare->setMenuItemAction(item, 1);
	EXPECT_FALSE(bare->getMenuItemCheckMark(item));
	EXPECT_FALSE(bare->getMenuItemEnabled(item));
	EXPECT_EQ(bare->getMenuItemName(item), "");
	EXPECT_EQ(bare->getMenuItemAction(item), 0);
	// The item belongs to the first manager's menu, so it must still hold the values set there.
	EXPECT_TRUE(item->checked);
	EXPECT_EQ(item->text, "Save As");
	EXPECT_EQ(item->action, 201);
	std::vector<std::string> want;
	for (const char *op : {"setMenuItemCheckMark", "setMenuItemEnabled", "setMenuItemName", "setMenuItemAction",
	                       "getMenuItemCheckMark", "getMenuItemEnabled", "getMenuItemName", "getMenuItemAction"})
		want.push_back(std::string("MacWindowManager::") + op + ": wm doesn't have menu");
	EXPECT_EQ(log.warnings(), want);
}

TEST_F(MacWindowManagerTest, ZoomFramesFollowTheStepRule) {
	// Declared before the manager, which is given its address, so that the surface outlives it.
	Graphics::ManagedSurface screen(64, 64, Graphics::PixelFormat::createFormatCLUT8());
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	wm->setScreen(&screen);
	// Frames drawn per step 0 to 13 (the box ends after the step that makes it 14).
	const int framesAt[14] = {0, 0, 1, 2, 3, 4, 4, 3, 4, 3, 2, 1, 0, 0};
	// Allocated with new and not deleted here: the manager takes the box over and frees it after
	// the last step.
	Graphics::ZoomBox *box = new Graphics::ZoomBox();
	box->start = Common::Rect(0, 0, 8, 8);
	box->end = Common::Rect(0, 0, 56, 56);
	// With no delay and both times at 0, no step has to wait for the clock, so each call below
	// advances the box by one.
	box->delay = 0;
	box->step = 0;
	box->startTime = 0;
	box->nextTime = 0;
	wm->addZoomBox(box);
	for (int step = 0; step < 14; step++) {
		SCOPED_TRACE(step);
		ASSERT_TRUE(wm->hasZoomBox());
		wm->stepZoomBox(false);
		// The frames of this step stay in the box's list until the next step erases them.
		if (step < 13) {
			// Left out for step 13, after which the box no longer exists and its list must not be
			// read.
			EXPECT_EQ((int)box->last.size(), framesAt[step]);
		}
	}
	EXPECT_FALSE(wm->hasZoomBox()) << "deleted after the step that makes it 14";
	// Frames are drawn by inverting pixels, and a second inversion restores them. A frame erased
	// twice or not at all would leave pixels other than 0 behind.
	for (int y = 0; y < 64; y++)
		for (int x = 0; x < 64; x++)
			ASSERT_EQ(screen.getPixel(x, y), 0u) << "inverted twice, every frame is gone: " << x << "," << y;
}

TEST_F(MacWindowManagerTest, ModeLineNamesEveryBit) {
	TestSupport::LogCapture log;
	// The line is printed at level 1, so the debug level must be at least 1 for the capture to
	// receive it.
	g_debugLevel = 1;
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8(), 0x2807);
	// The final digit 7 of 0x2807 sets three bits, whose names appear bare; a clear bit is named
	// with a leading '!'.
	wm->printWMMode(1);
	EXPECT_THAT(log.debugLines(),
	            Contains(testing::HasSubstr("WM mode: kWMModeNoDesktop kWMModeAutohideMenu kWMModalMenuMode "
	                                        "!kWMModeFullscreen")));
}

TEST_F(MacWindowManagerTest, DrawWithoutAScreenReleasesItsPauseWhenNoWindowDrew) {
	// The engine of the test counts its pause levels.
	struct PausedEngine : Engine {
		// The smallest engine that can be created: run exists only because it has to be defined,
		// and the test does not call it.
		PausedEngine() : Engine(g_system) {}
		Common::Error run() override { return Common::kNoError; }
	} engine;
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		auto wm = makeManager(depth.format);
		// One engine serves all formats, so a pause left over from one pass would still show in
		// the next.
		wm->setEngine(&engine);
		wm->draw(); // a full refresh with the desktop, no windows
		EXPECT_FALSE(engine.isPaused());
		Graphics::MacWindow *w = wm->addWindow(false, false, false);
		// A window now exists but has nothing to draw on the screen. The pause must be released in
		// this case just as with no windows at all.
		w->setDimensions(Common::Rect(-500, -500, -300, -300)); // wholly off the screen
		wm->draw();
		EXPECT_FALSE(engine.isPaused());
	}
}

} // namespace
