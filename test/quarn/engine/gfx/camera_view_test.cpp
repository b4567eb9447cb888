// The camera's view of the room: the visible strips and the room area's scroll follow its
// position, held inside the room.

#include "gfx_rig.h"

#include <gtest/gtest.h>

namespace {

TEST(QuarnCameraView, TheVisibleStripsFollowTheCameraInsideTheRoom) {
	const struct {
		int roomWidth, x;
		int cur, first;
	} cases[] = {
	    {640, 0, 160, 0},   {640, 1000, 480, 40}, {640, 168, 168, 1}, {640, 175, 175, 1},
	    {320, 200, 160, 0}, {100, 160, 160, 0}, // narrower than the screen: from the left edge, not left of it
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.roomWidth * 10000 + c.x);
		QuarnTest::GfxRig rig;
		Quarn::QuarnEngine &vm = rig.vm();
		vm._roomWidth = c.roomWidth;
		vm._camera.curX = (int16)c.x;
		vm._camera.curY = 100;
		vm.cameraMoved();
		EXPECT_EQ(vm._camera.curX, c.cur);
		EXPECT_EQ(vm._firstVisibleStrip, c.first);
		EXPECT_EQ(vm._lastVisibleStrip, c.first + 39);
		EXPECT_EQ(vm._virtscr[Quarn::kRoomScreen].scrollX, 8 * c.first);
		EXPECT_EQ(vm._viewTop, 0);
	}
}

} // namespace
