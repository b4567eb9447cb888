// A written Commodore 64 game: the kid walks from the first of three walk boxes to a point in
// the last, through the middle one, and back facing left; every frame of the room equals the
// reference renderer's picture of the costume at the kid's place, facing and command.

#include "written_room.h"

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn_v0.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

// The old direction code of a facing: left, right, front, back.
int oldDirection(int facing) {
	switch (facing) {
		case 270:
			return 0;
		case 90:
			return 1;
		case 180:
			return 2;
		default:
			return 3;
	}
}

TEST(QuarnV0WalkGoldens, TheKidWalksThroughTwoBoxesAsTheReferenceDrawsEachFrame) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	WrittenRoom room("v0_walk.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	// The C64 release of Maniac Mansion, from its disk images.
	Quarn::DetectorResult dr = room.game.record();
	dr.game.platform = Common::kPlatformC64;
	dr.game.id = Quarn::GID_MANIAC;
	Quarn::QuarnEngine &vm = room.h.createEngine(dr);
	ASSERT_EQ(vm.init().getCode(), Common::kNoError);
	vm.initScreens(16, 160);
	vm.startScene(1, nullptr, 0);
	room.step();
	Quarn::Actor_v0 &kid = *static_cast<Quarn::Actor_v0 *>(vm._actors[1]);
	kid.setActorCostume(1);
	kid.putActor(5, 56, vm._currentRoom);
	kid.showActor();
	room.step();
	ASSERT_EQ(kid._walkbox, 0);

	struct Frame {
		int x, y, command, head;
		RGBPicture got;
	};
	std::vector<Frame> frames;
	// There through the middle box, and back facing left, which mirrors every limb.
	for (const int target : {32, 5}) {
		SCOPED_TRACE("walking to " + std::to_string(target));
		const size_t first = frames.size();
		std::vector<int> boxes = {kid._walkbox};
		kid.startWalkActor(target, 56, -1);
		int standing = 0;
		for (int i = 0; i < 120 && standing < 3; ++i) {
			room.step();
			if (kid._walkbox != boxes.back())
				boxes.push_back(kid._walkbox);
			const int dir = oldDirection(kid._facing);
			// Turning shows the stand command of the new facing; a kid that stopped stands.
			const bool walking = (kid._moving & 0x7F) != 2 && !(kid._moving & 0x80);
			standing = walking ? 0 : standing + 1;
			frames.push_back({kid._pos.x, kid._pos.y, walking ? dir : 4 + dir, 16 + dir,
			                  cropPicture(room.h.screenPicture(), 0, 16, 320, 136)});
		}
		EXPECT_EQ(boxes, target == 32 ? (std::vector<int>{0, 1, 2}) : (std::vector<int>{2, 1, 0}));
		ASSERT_EQ(frames.back().x, target);
		ASSERT_EQ(frames.back().y, 56);
		ASSERT_GT(frames.size() - first, 27u) << "one unit a frame";
	}
	EXPECT_EQ(frames.back().command, 4) << "standing, facing left";

	TestSupport::TempFile manifest("", ".json");
	const std::string base = manifest.path().substr(0, manifest.path().size() - 5);
	const std::string stem = base.substr(base.rfind('/') + 1);
	const int lights = vm.getCurrentLights();
	std::string json = "{\"goldens\": [";
	for (size_t i = 0; i < frames.size(); ++i) {
		char line[320];
		snprintf(line, sizeof(line),
		         "%s{\"file\": \"%s_%zu.ppm\", \"kind\": \"costume\", \"room\": 1, \"camera\": 160, \"costume\": 1, "
		         "\"commands\": [[%d, 255], [%d, 255]], \"steps\": 1, \"actor\": 1, \"lights\": %d, \"at\": [%d, %d]}",
		         i ? ", " : "", stem.c_str(), i, frames[i].command, frames[i].head, lights, frames[i].x, frames[i].y);
		json += line;
	}
	json += "]}";
	FILE *f = fopen(manifest.path().c_str(), "w");
	ASSERT_TRUE(f);
	fputs(json.c_str(), f);
	fclose(f);
	const std::string render = std::string("python3 ") +
	                           VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py goldens " +
	                           TestSupport::shellQuote(std::string(QUARN_TESTGAME_GAMES_DIR) + "/v0_walk.txt") + " " +
	                           TestSupport::shellQuote(manifest.path());
	ASSERT_EQ(TestSupport::runTool(render), 0);
	for (size_t i = 0; i < frames.size(); ++i) {
		SCOPED_TRACE("frame " + std::to_string(i) + ", kid at " + std::to_string(frames[i].x) + "," +
		             std::to_string(frames[i].y) + ", command " + std::to_string(frames[i].command));
		const std::string file = base + "_" + std::to_string(i) + ".ppm";
		RGBPicture want;
		std::string error;
		ASSERT_TRUE(readPPM(file, want, &error)) << error;
		remove(file.c_str());
		EXPECT_EQ(firstDifference(frames[i].got, want), "");
	}
}

} // namespace
