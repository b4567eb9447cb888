// The camera: held inside the room, stepping 8 pixels a frame towards where it goes, catching
// up with the actor it follows once the actor leaves the trigger strips (or jumping there when
// it snaps), the scroll script it starts, and v5_play's ego followed across its 640-pixel
// room, each frame equal to the reference renderer's picture for its camera.

#include "engines/quarn/gfx/gdi.h"
#include "script_rig.h"
#include "support/outside_tool.h"
#include "written_room.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

using namespace QuarnTest;

// A version-5 engine in room 1, 640 pixels wide, the camera at its left end in normal mode.
class CameraRig {
public:
	CameraRig() : rig(5) {
		rig.prepareActorsAndObjects();
		Quarn::QuarnEngine &v = vm();
		v._gdi->init();
		v._currentRoom = 1;
		v._roomWidth = 640;
		TVAR(v, VAR_CAMERA_MIN_X) = 160;
		TVAR(v, VAR_CAMERA_MAX_X) = 480;
		v.setCameraNormalAt(160);
		v.cameraMoved();
	}
	Quarn::QuarnEngine &vm() { return rig.vm(); }
	// Steps the camera n frames; answers its positions.
	std::vector<int> steps(int n) {
		std::vector<int> out;
		for (int i = 0; i < n; ++i) {
			vm()._camera.lastX = vm()._camera.curX;
			vm().moveCamera();
			out.push_back(vm()._camera.curX);
		}
		return out;
	}
	Quarn::Actor &actorAt(int n, int x) {
		Quarn::Actor &a = *vm()._actors[n];
		a._room = 1;
		a._pos = Common::Point((int16)x, 120);
		return a;
	}
	ScriptRig rig;
};

TEST(QuarnCamera, TheCameraStaysInsideTheRoom) {
	CameraRig r;
	Quarn::QuarnEngine &vm = r.vm();
	vm.VAR_CAMERA_MIN_X = vm.VAR_CAMERA_MAX_X = 0xFF;
	for (const auto &c : {std::make_pair(0, 160), std::make_pair(1000, 480)}) {
		vm.setCameraAt(c.first, 0);
		EXPECT_EQ(vm._camera.curX, c.first) << "until the visible strips are worked out";
		vm.cameraMoved();
		EXPECT_EQ(vm._camera.curX, c.second);
	}
	// With the limits the scripts set, the camera steps back inside them.
	CameraRig limited;
	Quarn::QuarnEngine &lv = limited.vm();
	TVAR(lv, VAR_CAMERA_MIN_X) = 200;
	EXPECT_EQ(limited.steps(3), (std::vector<int>{168, 176, 184}));
	TVAR(lv, VAR_CAMERA_FAST_X) = 1;
	EXPECT_EQ(limited.steps(1), std::vector<int>{200}) << "snapping";
}

TEST(QuarnCamera, APanStepsAStripAFrameAndStopsBelowItsEnd) {
	CameraRig r;
	r.vm().panCameraTo(204, 0);
	EXPECT_EQ(r.steps(7), (std::vector<int>{168, 176, 184, 192, 200, 200, 200}));
	EXPECT_EQ(r.vm()._camera.mode, 3) << "the mode stays until a script changes it";
	EXPECT_EQ(r.vm()._firstVisibleStrip, 5);
	EXPECT_EQ(r.vm()._virtscr[Quarn::kRoomScreen].scrollX, 40);
}

TEST(QuarnCamera, AFollowedActorBeyondATriggerIsCaughtUpWith) {
	const struct {
		const char *name;
		int column; // of the actor, on the screen
		bool snap;
		int after; // the camera after one frame
		bool catching;
	} rows[] = {
	    {"inside the triggers", 30, false, 160, false},
	    {"right of the right trigger", 31, false, 168, true},
	    {"snapping, right of column 35", 37, true, 37 * 8 + 80, false},
	    // Beyond the trigger but short of column 36 the destination stays the follow's own.
	    {"snapping, right of the trigger", 33, true, 33 * 8, false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		CameraRig r;
		Quarn::QuarnEngine &vm = r.vm();
		Quarn::Actor &a = r.actorAt(2, row.column * 8);
		vm.setCameraFollows(&a, false);
		EXPECT_EQ(vm._camera.curX, 160) << "the follow alone moves nothing inside the triggers";
		vm._snapScroll = row.snap;
		EXPECT_EQ(r.steps(1), std::vector<int>{row.after});
		EXPECT_EQ(vm._camera.movingToActor, row.catching);
	}
	// The catch-up ends on the actor's strip.
	CameraRig r;
	Quarn::Actor &a = r.actorAt(2, 31 * 8);
	r.vm().setCameraFollows(&a, false);
	EXPECT_EQ(r.steps(12).back(), 248);
	EXPECT_FALSE(r.vm()._camera.movingToActor);
	// An actor far away brings the camera with it at once.
	Quarn::Actor &far = r.actorAt(3, 600);
	r.vm().setCameraFollows(&far, true);
	EXPECT_EQ(r.vm()._camera.curX, 480);
}

TEST(QuarnCamera, TheScrollScriptRunsWhenTheCameraMoved) {
	CameraRig r;
	Quarn::QuarnEngine &vm = r.vm();
	r.rig.setScript(5, "increment V200\nstopObjectCode");
	TVAR(vm, VAR_SCROLL_SCRIPT) = 5;
	r.steps(2);
	EXPECT_EQ(vm._quarnVars[200], 0) << "a camera that stays starts nothing";
	vm.panCameraTo(240, 0);
	r.steps(2);
	EXPECT_EQ(vm._quarnVars[200], 2);
	EXPECT_EQ(TVAR(vm, VAR_CAMERA_POS_X), 176);
	vm.setCameraAt(176, 0);
	vm.setCameraAt(176, 0);
	EXPECT_EQ(vm._quarnVars[200], 4) << "every placing, moved or not";
}

TEST(QuarnCamera, AMissingActorOrVariableStopsTheGame) {
	CameraRig r;
	Quarn::QuarnEngine &vm = r.vm();
	vm._camera.mode = 2;
	vm._camera.follows = 40;
	EXPECT_NE(r.rig.expectFatal([&] { vm.moveCamera(); }).find("Invalid actor 40 in moveCamera"), std::string::npos);
	EXPECT_NE(r.rig.expectFatal([&] { vm.actorFollowCamera(40); }).find("Invalid actor 40 in actorFollowCamera"),
	          std::string::npos);

	CameraRig s;
	TVAR(s.vm(), VAR_SCROLL_SCRIPT) = 5;
	s.vm().VAR_CAMERA_POS_X = 0xFF;
	EXPECT_NE(
	    s.rig.expectFatal([&] { s.vm().setCameraAt(200, 0); }).find("Illegal access to variable VAR_CAMERA_POS_X"),
	    std::string::npos);
}

// ---- v5_play: the ego followed across the beach ----

TEST(QuarnCamera, TheCameraFollowsTheEgoAcrossTheBeachAsTheReferenceDrawsIt) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	WrittenRoom room("v5_play.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter(160);
	Quarn::Actor &ego = standActor(vm, 1, 1, 160, 120);
	vm.setCameraFollows(&ego, false);
	room.step();

	// The ego stands a little further right each frame, and the camera catches up.
	struct Frame {
		int camera, x, zplane;
		RGBPicture got;
	};
	std::vector<Frame> frames;
	for (int x = 168; x <= 632; x += 6) {
		ego.putActor(x, 120, 1);
		room.step();
		frames.push_back({vm._camera.curX, x, vm.getMaskFromBox(ego._walkbox), room.roomArea()});
	}
	ASSERT_EQ(frames.back().camera, 480) << "the camera reaches the room's right end";
	int moved = 0;
	for (size_t i = 1; i < frames.size(); ++i)
		moved += frames[i].camera != frames[i - 1].camera;
	EXPECT_GT(moved, 30) << "the camera moves with the ego, a strip a frame";

	TestSupport::TempFile manifest("", ".json");
	const std::string base = manifest.path().substr(0, manifest.path().size() - 5);
	std::string json = "{\"goldens\": [";
	for (size_t i = 0; i < frames.size(); ++i) {
		char line[320];
		snprintf(line, sizeof(line),
		         "%s{\"file\": \"%s_%zu.ppm\", \"kind\": \"costume\", \"room\": 1, \"camera\": %d, \"costume\": 1, "
		         "\"anim\": 14, \"steps\": 0, \"at\": [%d, 120], \"scale\": 255, \"mirror\": true, \"zplane\": %d}",
		         i ? ", " : "", base.substr(base.rfind('/') + 1).c_str(), i, frames[i].camera, frames[i].x,
		         frames[i].zplane);
		json += line;
	}
	json += "]}";
	FILE *f = fopen(manifest.path().c_str(), "w");
	ASSERT_TRUE(f);
	fputs(json.c_str(), f);
	fclose(f);
	const std::string render = std::string("python3 ") +
	                           VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py goldens " +
	                           TestSupport::shellQuote(std::string(QUARN_TESTGAME_GAMES_DIR) + "/v5_play.txt") + " " +
	                           TestSupport::shellQuote(manifest.path());
	ASSERT_EQ(TestSupport::runTool(render), 0);
	for (size_t i = 0; i < frames.size(); ++i) {
		SCOPED_TRACE("ego at " + std::to_string(frames[i].x) + ", camera " + std::to_string(frames[i].camera));
		const std::string file = base + "_" + std::to_string(i) + ".ppm";
		RGBPicture want;
		std::string error;
		ASSERT_TRUE(readPPM(file, want, &error)) << error;
		remove(file.c_str());
		EXPECT_EQ(firstDifference(frames[i].got, want), "");
	}
}

} // namespace
