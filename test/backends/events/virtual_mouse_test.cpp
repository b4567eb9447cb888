/*
 * Drives the virtual mouse with axis actions and a clock moved by hand, and checks the velocities,
 * pointer events and system warps that come out. The fixture puts its own system in g_system, and
 * stepX writes each polled position back to the manager, so the next update starts where the last
 * one ended. Settings go into the application domain, which is cleared after each test.
 */
#include "backends/events/default/virtual-mouse.h"

#include "common/config-manager.h"
#include "support/log_capture.h"
#include "support/null_event_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Common;
using testing::ElementsAre;

namespace {

// The pointer's position follows the moves, as the event manager's would.
struct TrackingManager : TestSupport::NullEventManager {
	Point pos;
	Point getMousePos() const override { return pos; }
};

struct WarpSystem : TestSupport::TestSystem {
	std::vector<std::pair<int, int>> warps;
	void warpMouse(int x, int y) override { warps.push_back(std::make_pair(x, y)); }
};

class VirtualMouseTest : public testing::Test {
protected:
	// The old g_system is saved before it is replaced, and the mouse is created only once the test
	// system is in place.
	VirtualMouseTest() : previous(g_system) {
		g_system = &system;
		system.initSize(320, 200);
		mouse = new VirtualMouse(&manager);
	}
	~VirtualMouseTest() override {
		delete mouse;
		// Cleared so that a dead zone or speed set by one test does not reach the next.
		ConfMan.getDomain(ConfigManager::kApplicationDomain)->clear();
		g_system = previous;
	}
	void set(const char *key, const char *value) { ConfMan.set(key, value, ConfigManager::kApplicationDomain); }
	void action(uint32 code, int16 position) {
		Event e;
		e.type = EVENT_CUSTOM_BACKEND_ACTION_AXIS;
		e.customType = code;
		e.joystick.position = position;
		EXPECT_TRUE(mouse->notifyEvent(e));
	}
	// The x motion of one update, the clock moved past the period first.
	int stepX() {
		system.advanceMillis(12);
		Event e;
		// No event means that no whole pixel was due, so 0 stands for a resting pointer and for
		// one still gathering a fraction.
		if (!mouse->pollEvent(e))
			return 0;
		EXPECT_EQ(e.type, EVENT_MOUSEMOVE);
		manager.pos = e.mouse;
		return e.relMouse.x;
	}

	OSystem *previous;
	WarpSystem system;
	TrackingManager manager;
	VirtualMouse *mouse;
};

TEST_F(VirtualMouseTest, DeadZoneSpeedAndFullDeflection) {
	mouse->updateVelocity(2000, 0);
	EXPECT_EQ(mouse->velocityX(), 0.0f);
	EXPECT_EQ(stepX(), 0);
	mouse->updateVelocity(32767, 0);
	EXPECT_FLOAT_EQ(mouse->velocityX(), 1.0f);
	// 1.0 x (320 / 640) x 10
	EXPECT_EQ(stepX(), 5);
	EXPECT_EQ(manager.pos, Point(5, 0));
	EXPECT_THAT(system.warps, ElementsAre(std::make_pair(5, 0)));
}

TEST_F(VirtualMouseTest, SpeedSteps) {
	struct Case {
		const char *speed;
		float factor;
	};
	// The factor is 0.25 x (step + 1), so "3" gives 1.0 and "7" gives 2.0; "9" and "-1" fall back
	// to 1.0.
	const Case cases[] = {{"0", 0.25f}, {"3", 1.0f}, {"4", 1.25f}, {"7", 2.0f}, {"9", 1.0f}, {"-1", 1.0f}};
	for (const Case &c : cases) {
		set("kbdmouse_speed", c.speed);
		EXPECT_FLOAT_EQ(mouse->getSpeedFactor(), c.factor) << c.speed;
	}
}

TEST_F(VirtualMouseTest, SlowDownDividesByTen) {
	action(VirtualMouse::kVirtualMouseActionRight, 32767);
	action(VirtualMouse::kVirtualMouseActionSlow, 32767);
	system.initSize(640, 480);
	// 1.0 x 0.1 x 10 = one pixel an update.
	EXPECT_EQ(stepX(), 1);
	action(VirtualMouse::kVirtualMouseActionSlow, 0);
	EXPECT_EQ(stepX(), 10);
}

TEST_F(VirtualMouseTest, TheRemainderCarriesAndUpdatesComeEvery12ms) {
	// A stick giving 0.075 velocity: 0.75 pixel an update on 640 pixels.
	set("joystick_deadzone", "0");
	system.initSize(640, 480);
	// 0.075 x 32767 + 0.5 truncates to 2458, a little over 0.075, so the fourth sum does reach a
	// whole pixel: 0.75 gives 0, 1.5 gives 1 and keeps 0.5, 1.25 gives 1 and keeps 0.25, 1.0 gives
	// 1.
	action(VirtualMouse::kVirtualMouseActionRight, (int16)(0.075 * 32767 + 0.5));
	std::vector<int> steps;
	for (int i = 0; i < 4; i++)
		steps.push_back(stepX());
	EXPECT_THAT(steps, ElementsAre(0, 1, 1, 1));

	action(VirtualMouse::kVirtualMouseActionRight, 32767);
	Event e;
	system.advanceMillis(11);
	EXPECT_FALSE(mouse->pollEvent(e));
	system.advanceMillis(1);
	EXPECT_TRUE(mouse->pollEvent(e));
}

TEST_F(VirtualMouseTest, AReleaseStopsOnlyItsOwnDirection) {
	set("joystick_deadzone", "0");
	action(VirtualMouse::kVirtualMouseActionLeft, 32767);
	action(VirtualMouse::kVirtualMouseActionRight, 32767); // the stick went over to the right
	action(VirtualMouse::kVirtualMouseActionLeft, 0);      // the left half's late release
	EXPECT_GT(mouse->velocityX(), 0.0f);
	action(VirtualMouse::kVirtualMouseActionRight, 0);
	EXPECT_EQ(mouse->velocityX(), 0.0f);
	action(VirtualMouse::kVirtualMouseActionDown, 20000);
	EXPECT_GT(mouse->velocityY(), 0.0f);
	action(VirtualMouse::kVirtualMouseActionUp, 0);
	EXPECT_GT(mouse->velocityY(), 0.0f);
}

TEST_F(VirtualMouseTest, ThePointerStaysOnTheScreenAndOtherEventsPass) {
	action(VirtualMouse::kVirtualMouseActionLeft, 32767);
	manager.pos = Point(2, 100);
	// The relative motion is the full -5 although only 2 pixels were left; just the position is
	// clamped.
	EXPECT_EQ(stepX(), -5);
	EXPECT_EQ(manager.pos, Point(0, 100));
	action(VirtualMouse::kVirtualMouseActionRight, 32767);
	manager.pos = Point(318, 100);
	stepX();
	EXPECT_EQ(manager.pos, Point(320, 100)); // the width itself is allowed

	Event other;
	other.type = EVENT_CUSTOM_BACKEND_ACTION_AXIS;
	other.customType = 10005;
	EXPECT_FALSE(mouse->notifyEvent(other));
	// A key event is declined although it carries a customType.
	other.type = EVENT_KEYDOWN;
	other.customType = 10000;
	EXPECT_FALSE(mouse->notifyEvent(other));
}

} // namespace
