// The kinetic scroller: clamping when off, the velocity estimate, momentum, the rubber band,
// the spring and wheel impulses.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "gui/kinetic-scroller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

void setKinetic(const char *value) {
	ConfMan.set("gui_kinetic_scrolling", value, Common::ConfigManager::kTransientDomain);
}

// Ticks every frame until the scroller rests; answers the time it took.
uint32 runToRest(TestSupport::GuiRig &rig, GUI::KineticScroller &s, float &shown, bool *sprang = nullptr) {
	const uint32 start = rig.clock().getMillis();
	for (int frame = 0; frame < 100000; ++frame) {
		rig.clock().advance(16);
		const bool more = s.tick(rig.clock().getMillis(), shown);
		if (sprang)
			*sprang |= s.getState() == GUI::KineticScroller::kSpring;
		if (!more)
			break;
	}
	return rig.clock().getMillis() - start;
}

TEST(KineticScrollerTest, OffClampsEveryCallAndNothingAnimates) {
	TestSupport::GuiRig rig;
	setKinetic("false");
	GUI::KineticScroller s;
	s.setLimits(400, 1000, 16);
	EXPECT_EQ(s.drag(rig.clock().getMillis(), -50), 0.0f);
	rig.clock().advance(10);
	s.drag(rig.clock().getMillis(), 30);
	s.release();
	EXPECT_EQ(s.getState(), GUI::KineticScroller::kIdle);
	s.scrollByWheel(1, 1);
	EXPECT_EQ(s.getPosition(), 46.0f);
	float shown = 46.0f;
	EXPECT_FALSE(s.tick(rig.clock().getMillis() + 100, shown));
}

TEST(KineticScrollerTest, AMalformedSettingWarnsOnceAndReadsTheDefault) {
	TestSupport::GuiRig rig;
	// A text of its own each run: the settings warn once per key and text in a process.
	static int run = 0;
	const std::string malformed = "sometimes-" + std::to_string(++run);
	setKinetic(malformed.c_str());
	GUI::KineticScroller s;
	s.setLimits(400, 1000, 16);
	s.drag(rig.clock().getMillis(), -50);
	s.drag(rig.clock().getMillis(), -50);
	EXPECT_EQ(s.getPosition(), -100.0f); // kinetic: not clamped
	EXPECT_EQ(rig.warningsContaining("gui_kinetic_scrolling"), 1);
}

TEST(KineticScrollerTest, VelocityIsTheWeightedMeanOfTheLatestSteps) {
	TestSupport::GuiRig rig;
	GUI::KineticScroller s;
	s.setLimits(400, 10000, 16);
	EXPECT_EQ(s.computeVelocity(), 0.0f);
	// Steps of 10, 20, 30, 40 and 50 pixels in 10 ms each: the newest four count.
	uint32 t = 1000;
	s.drag(t, 0);
	for (int step = 10; step <= 50; step += 10)
		s.drag(t += 10, (float)step);
	const float expected = (5.0f + 0.6f * 4.0f + 0.36f * 3.0f + 0.216f * 2.0f) / (1 + 0.6f + 0.36f + 0.216f);
	EXPECT_NEAR(s.computeVelocity(), expected, 1e-5);

	// The newest two at the same time: no velocity, and the release only settles.
	s.drag(t, 25);
	EXPECT_EQ(s.computeVelocity(), 0.0f);
	s.release();
	EXPECT_EQ(s.getState(), GUI::KineticScroller::kIdle);
}

TEST(KineticScrollerTest, FlingsBelowTheMinimumSettleAndFastOnesCoastTheirDecay) {
	TestSupport::GuiRig rig;
	GUI::KineticScroller s;
	s.setLimits(400, 100000, 16);
	s.setPosition(5000, false);
	s.fling(0.05f);
	EXPECT_EQ(s.getState(), GUI::KineticScroller::kIdle);

	s.fling(2.0f);
	ASSERT_EQ(s.getState(), GUI::KineticScroller::kMomentum);
	float shown = 5000;
	const uint32 took = runToRest(rig, s, shown);
	EXPECT_NEAR(took, 2650, 16);
	EXPECT_NEAR(shown - 5000, 994, 1);
}

TEST(KineticScrollerTest, TheRubberBandShowsAtMostAQuarterOfTheView) {
	TestSupport::GuiRig rig;
	GUI::KineticScroller s;
	s.setLimits(400, 600, 16);
	s.drag(rig.clock().getMillis(), -1000);
	EXPECT_NEAR(s.update(), -84.615f, 0.01);
	s.setPosition(1600, false);
	EXPECT_NEAR(s.update(), 684.615f, 0.01);
	s.setLimits(0, 600, 16);
	EXPECT_EQ(s.update(), 600.0f);
}

TEST(KineticScrollerTest, AMomentumPastTheEndSpringsBackToRestExactlyThere) {
	TestSupport::GuiRig rig;
	GUI::KineticScroller s;
	s.setLimits(400, 600, 16);
	s.setPosition(500, false);
	s.fling(2.0f);
	float shown = 500;
	bool sprang = false;
	runToRest(rig, s, shown, &sprang);
	EXPECT_TRUE(sprang);
	EXPECT_EQ(s.getState(), GUI::KineticScroller::kIdle);
	EXPECT_EQ(s.getPosition(), 600.0f);
	EXPECT_EQ(shown, 600.0f);

	// A pull above the top springs back to 0 once the gesture ends.
	s.setPosition(-120, true);
	EXPECT_EQ(s.getState(), GUI::KineticScroller::kSpring);
	runToRest(rig, s, shown);
	EXPECT_EQ(shown, 0.0f);
}

TEST(KineticScrollerTest, WheelNotchesCountAtLeast20MsAndCarryAFifthOfTheRunningSpeed) {
	TestSupport::GuiRig rig;
	GUI::KineticScroller s;
	s.setLimits(400, 10000, 40);
	s.scrollByWheel(1, 1); // the first notch counts as 200 ms after the last
	EXPECT_FLOAT_EQ(s.getVelocity(), 0.2f);
	ASSERT_EQ(s.getState(), GUI::KineticScroller::kMomentum);
	rig.clock().advance(10);
	s.scrollByWheel(1, 1);
	EXPECT_FLOAT_EQ(s.getVelocity(), 40.0f / 20 + powf(0.998f, 10) * 0.2f * 0.2f);
	// Earlier than the last notch: 200 ms, and the running speed decayed over an unsigned age.
	s.addWheelImpulse(rig.clock().getMillis() - 5, 40);
	EXPECT_FLOAT_EQ(s.getVelocity(), 0.2f);

	// 14 pixels over 200 ms is below the fling minimum: the notch steps at once, not never.
	s.reset();
	s.setLimits(400, 10000, 14);
	const float before = s.getPosition();
	rig.clock().advance(1000);
	s.scrollByWheel(1, 1);
	EXPECT_EQ(s.getState(), GUI::KineticScroller::kIdle);
	EXPECT_EQ(s.getPosition(), before + 14);
}

} // namespace
