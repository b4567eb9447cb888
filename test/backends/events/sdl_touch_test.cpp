/*
 * Checks how SdlEventSource turns finger events into pointer moves, clicks, drags and the virtual
 * keyboard toggle. finger() hands one SDL finger event straight to processSdlEvent and then polls,
 * so its answer holds the immediate event followed by the queued ones. Time is simulated: the
 * event's timestamp and the source's clock are set together, and poll() moves the clock on to
 * bring out delayed button releases. Positions are fractions of a window of fixed size, while
 * touch-pad mode uses the finger's movement instead.
 */
#include "backends/events/sdl/sdl-events.h"
#include "support/test_system.h"

#include "common/config-manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

using Common::Event;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The system's touch-pad mode is a flag the test sets.
struct TouchSystem : TestSupport::TestSystem {
	bool touchpad = false;
	bool getFeatureState(Feature f) override { return f == kFeatureTouchpadMouse && touchpad; }
};

// Accepts each position unchanged, so the coordinates in the tests are the source's own. The
// window gives the source the size it scales finger positions to.
struct WindowLink : SdlGraphicsLink {
	SdlWindow *window = nullptr;
	void notifyVideoExpose() override {}
	void notifyResize(const int, const int) override {}
	bool notifyMousePosition(Common::Point &) override { return true; }
	SdlWindow *getWindow() const override { return window; }
};

// Finger events go in with chosen timestamps; the tap releases follow the test's clock.
class TouchSource : public SdlEventSource {
public:
	uint32 now = 0;
	uint32 getTicks() const override { return now; }
	using SdlEventSource::processSdlEvent;
};

// The position is part of the text for moves and clicks, so a click in the wrong place fails as
// well. The keyboard toggle has none.
std::string describe(const Event &e) {
	const std::string at = " " + std::to_string(e.mouse.x) + "," + std::to_string(e.mouse.y);
	switch (e.type) {
		case Common::EVENT_MOUSEMOVE:
			return "move" + at;
		case Common::EVENT_LBUTTONDOWN:
			return "ldown" + at;
		case Common::EVENT_LBUTTONUP:
			return "lup" + at;
		case Common::EVENT_RBUTTONDOWN:
			return "rdown" + at;
		case Common::EVENT_RBUTTONUP:
			return "rup" + at;
		case Common::EVENT_VIRTUAL_KEYBOARD:
			return "keyboard";
		default:
			return "type " + std::to_string((int)e.type);
	}
}

class SdlTouchTest : public testing::Test {
protected:
	void SetUp() override {
		previous = g_system;
		g_system = &system;
		Common::ConfigManager::destroy();
		// Keeps joysticks of the machine out of the test. It must be set before the source is
		// built, which is when the setting is read.
		ConfMan.set("joystick_num", "-1");
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
		// 801 x 401: the pointer's range is 0..800 and 0..400.
		ASSERT_TRUE(window.createOrUpdateWindow(801, 401, 0));
		link.window = &window;
		source.reset(new TouchSource());
		source->setGraphicsManager(&link);
		// Creating the window leaves events in the queue that poll() would otherwise return.
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}
	void TearDown() override {
		// The source goes first, while the window and graphics link it was given still exist.
		source.reset();
		window.destroyWindow();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		Common::ConfigManager::destroy();
		g_system = previous;
	}

	// One finger event at time t; answers what it gave at once and what the queue then held.
	std::vector<std::string> finger(Uint32 type, int id, float x, float y, Uint32 t, float dx = 0, float dy = 0) {
		SDL_Event ev;
		memset(&ev, 0, sizeof(ev));
		ev.type = type;
		ev.tfinger.timestamp = t;
		ev.tfinger.touchId = 1;
		ev.tfinger.fingerId = id;
		ev.tfinger.x = x;
		ev.tfinger.y = y;
		ev.tfinger.dx = dx;
		ev.tfinger.dy = dy;
		// The clock follows the timestamp, so a release that is due by t comes out in the poll
		// below.
		source->now = t;
		std::vector<std::string> out;
		Event e;
		if (source->processSdlEvent(ev, e))
			out.push_back(describe(e));
		const std::vector<std::string> queued = poll(t);
		out.insert(out.end(), queued.begin(), queued.end());
		return out;
	}
	std::vector<std::string> poll(uint32 t) {
		source->now = t;
		std::vector<std::string> out;
		Event e;
		while (source->pollEvent(e))
			out.push_back(describe(e));
		return out;
	}

	OSystem *previous = nullptr;
	TouchSystem system;
	SdlWindow window;
	WindowLink link;
	std::unique_ptr<TouchSource> source;
};

TEST_F(SdlTouchTest, AQuickTapClicksWhereTheFingerIsAndReleasesFiftyMillisecondsLater) {
	EXPECT_THAT(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f, 1000), IsEmpty());
	// 0.5 of 0..800 is 400 and 0.25 of 0..400 is 100. The click comes when the finger lifts at
	// 1100, so its release is due at 1150 and not yet at 1149.
	EXPECT_THAT(finger(SDL_FINGERUP, 7, 0.5f, 0.25f, 1100), ElementsAre("ldown 400,100"));
	EXPECT_THAT(poll(1149), IsEmpty());
	EXPECT_THAT(poll(1150), ElementsAre("lup 400,100"));
	EXPECT_THAT(poll(2000), IsEmpty());
}

TEST_F(SdlTouchTest, OnlyShortAndStillTouchesAreTaps) {
	// The rows sit on both sides of each limit: 250 ms is still a tap and 251 is not, and the
	// distance allowed ends between 9.5 and 10.5 pixels.
	const struct {
		const char *what;
		Uint32 held;
		float upX; // the finger went down at 0.5
		bool tap;
	} rows[] = {
	    {"250 ms", 250, 0.5f, true},
	    {"251 ms", 251, 0.5f, false},
	    {"300 ms", 300, 0.5f, false},
	    {"9.5 px", 100, 0.5f + 9.5f / 801, true},
	    {"10.5 px", 100, 0.5f + 10.5f / 801, false},
	};
	uint32 t = 1000;
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, t);
		const std::vector<std::string> up = finger(SDL_FINGERUP, 1, row.upX, 0.5f, t + row.held);
		// rfind from position 0 tests whether the text starts with "ldown"; the position does not
		// matter here.
		EXPECT_EQ(!up.empty() && up[0].rfind("ldown", 0) == 0, row.tap);
		// Ten seconds on, the release of a tap has come out and cannot mix with the next row.
		t += 10000;
		poll(t);
	}
}

TEST_F(SdlTouchTest, TwoFingersRightClickAndThreeToggleTheKeyboard) {
	// The pointer stands at 100,50.
	finger(SDL_FINGERDOWN, 1, 0.125f, 0.125f, 500);
	finger(SDL_FINGERUP, 1, 0.125f, 0.125f, 510);
	// The tap at 510 is released at 560, so this poll clears it away.
	poll(600);
	EXPECT_THAT(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1000), IsEmpty());
	EXPECT_THAT(finger(SDL_FINGERDOWN, 2, 0.6f, 0.5f, 1010), IsEmpty());
	// The first finger to lift decides the click. It lands where the pointer stands, not under
	// either finger.
	EXPECT_THAT(finger(SDL_FINGERUP, 2, 0.6f, 0.5f, 1100), ElementsAre("rdown 100,50"));
	EXPECT_THAT(finger(SDL_FINGERUP, 1, 0.5f, 0.5f, 1110), IsEmpty()) << "the second finger makes nothing more";
	EXPECT_THAT(poll(1150), ElementsAre("rup 100,50"));

	finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 2000);
	finger(SDL_FINGERDOWN, 2, 0.6f, 0.5f, 2001);
	finger(SDL_FINGERDOWN, 3, 0.7f, 0.5f, 2002);
	EXPECT_THAT(finger(SDL_FINGERDOWN, 4, 0.8f, 0.5f, 2003), IsEmpty()) << "a fourth finger is not tracked";
	EXPECT_THAT(finger(SDL_FINGERMOTION, 4, 0.1f, 0.1f, 2004), IsEmpty());
	// The toggle is a single event with nothing to release, which is why the poll at 3000 finds
	// nothing.
	EXPECT_THAT(finger(SDL_FINGERUP, 3, 0.7f, 0.5f, 2100), ElementsAre("keyboard"));
	EXPECT_THAT(finger(SDL_FINGERUP, 2, 0.6f, 0.5f, 2101), IsEmpty());
	EXPECT_THAT(finger(SDL_FINGERUP, 1, 0.5f, 0.5f, 2102), IsEmpty());
	EXPECT_THAT(poll(3000), IsEmpty());
}

TEST_F(SdlTouchTest, FingersHeldLongerThanAQuarterSecondDrag) {
	// Two fingers drag with the left button and three with the right.
	const struct {
		int fingers;
		const char *down, *up;
	} rows[] = {{2, "ldown", "lup"}, {3, "rdown", "rup"}};
	uint32 t = 1000;
	for (const auto &row : rows) {
		SCOPED_TRACE(row.fingers);
		for (int i = 0; i < row.fingers; ++i)
			finger(SDL_FINGERDOWN, i + 1, 0.25f + 0.1f * i, 0.5f, t + i);
		// The first finger went down at 200,200: the drag starts there.
		const std::vector<std::string> start = finger(SDL_FINGERMOTION, 1, 0.375f, 0.5f, t + 300);
		// The move is returned at once and the press comes from the queue, hence this order. The
		// press carries the starting point, 0.25 x 800 = 200.
		EXPECT_THAT(start, ElementsAre("move 300,200", std::string(row.down) + " 200,200"));
		EXPECT_THAT(finger(SDL_FINGERMOTION, 2, 0.9f, 0.9f, t + 310), IsEmpty()) << "a later finger only counts";
		EXPECT_THAT(finger(SDL_FINGERMOTION, 1, 0.5f, 0.75f, t + 320), ElementsAre("move 400,300"));
		// Lifting the later fingers does not end the drag; the button is released when the first
		// finger lifts.
		for (int i = row.fingers; i > 1; --i)
			EXPECT_THAT(finger(SDL_FINGERUP, i, 0.5f, 0.5f, t + 400 + i), IsEmpty());
		EXPECT_THAT(finger(SDL_FINGERUP, 1, 0.5f, 0.75f, t + 500), ElementsAre(std::string(row.up) + " 400,300"));
		t += 10000;
		EXPECT_THAT(poll(t), IsEmpty());
	}
}

TEST_F(SdlTouchTest, TheTouchPadMovesThePointerRelativelyWithSubPixelCarry) {
	system.touchpad = true;
	ConfMan.set("kbdmouse_speed", "3");
	SDL_Event move;
	memset(&move, 0, sizeof(move));
	move.type = SDL_MOUSEMOTION;
	// An ordinary mouse event gives the pointer a known start, as touch-pad moves are relative to
	// it.
	move.motion.x = move.motion.y = 100;
	SDL_PushEvent(&move);
	EXPECT_THAT(poll(0), ElementsAre("move 100,100"));
	finger(SDL_FINGERDOWN, 1, 0.9f, 0.9f, 1000);
	// 0.0625 x 1.25 x 800 x 16 = 1000 sixteenths: 62 pixels, 8 carried.
	EXPECT_THAT(finger(SDL_FINGERMOTION, 1, 0.9f, 0.9f, 1010, 0.0625f, 0), ElementsAre("move 162,100"));
	// 1000 more sixteenths and the 8 carried make 1008, exactly 63 pixels: 162 + 63 = 225. Without
	// the carry it would be 224.
	EXPECT_THAT(finger(SDL_FINGERMOTION, 1, 0.9f, 0.9f, 1020, 0.0625f, 0), ElementsAre("move 225,100"));
	// A tap clicks where the pointer is, not where the finger is.
	finger(SDL_FINGERUP, 1, 0.9f, 0.9f, 1030);
	// Takes whatever lifting the finger left behind, so that it is not mistaken for the tap below.
	poll(2000);
	finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f, 3000);
	EXPECT_THAT(finger(SDL_FINGERUP, 2, 0.9f, 0.9f, 3050), ElementsAre("ldown 225,100"));
	EXPECT_THAT(poll(3100), ElementsAre("lup 225,100"));
}

TEST_F(SdlTouchTest, ThePointerStaysInsideTheWindow) {
	system.touchpad = true;
	ConfMan.set("kbdmouse_speed", "7");
	finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1000);
	// Five whole pad widths are far more than the window, so the pointer must stop at the last
	// pixel, 800,400, and on the way back at 0,0.
	EXPECT_THAT(finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f, 1010, 5.0f, 5.0f), ElementsAre("move 800,400"));
	EXPECT_THAT(finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f, 1020, -5.0f, -5.0f), ElementsAre("move 0,0"));
	// Switching the mode with the finger still down tries the absolute path: 1.5 and -0.5 lie
	// outside the window and are held at 800 and 0.
	system.touchpad = false;
	EXPECT_THAT(finger(SDL_FINGERMOTION, 1, 1.5f, -0.5f, 1030), ElementsAre("move 800,0"));
}

TEST_F(SdlTouchTest, FingersAreIgnoredWithoutAGraphicsManager) {
	source->setGraphicsManager(nullptr);
	finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1000);
	// The same quick touch would be a click with a graphics manager. Here there is no window to
	// scale to, and no release may follow later either.
	EXPECT_THAT(finger(SDL_FINGERUP, 1, 0.5f, 0.5f, 1010), IsEmpty());
	EXPECT_THAT(poll(2000), IsEmpty());
}

} // namespace
