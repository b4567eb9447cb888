// A written HE 60 game whose actor wears AKOS costumes of each codec and a layered one: every
// frame of the room the frame's actor pass draws, walking its loop facing left and right, and
// the layered costume under two talk conditions, equals the reference renderer's picture of the
// costume at the same animation, step, facing and conditions.

#include "written_room.h"

#include "common/config-manager.h"
#include "engines/quarn/actors/actor.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

// Asks the reference renderer for one golden per manifest entry (an entry's fields without its
// file name) of the game in test/quarn/games, and compares each with the picture got; each
// comparison is traced with its text.
void expectReferencePictures(const std::string &gameFile, const std::vector<std::string> &entries,
                             const std::vector<RGBPicture> &got, const std::vector<std::string> &traces) {
	TestSupport::TempFile manifest("", ".json");
	const std::string base = manifest.path().substr(0, manifest.path().size() - 5);
	const std::string stem = base.substr(base.rfind('/') + 1);
	std::string json = "{\"goldens\": [";
	for (size_t i = 0; i < entries.size(); ++i)
		json += std::string(i ? ", " : "") + "{\"file\": \"" + stem + "_" + std::to_string(i) + ".ppm\", " +
		        entries[i] + "}";
	json += "]}";
	FILE *f = fopen(manifest.path().c_str(), "w");
	ASSERT_TRUE(f);
	fputs(json.c_str(), f);
	fclose(f);
	ASSERT_EQ(TestSupport::runTool("python3 " VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py goldens " +
	                               TestSupport::shellQuote(std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + gameFile) +
	                               " " + TestSupport::shellQuote(manifest.path())),
	          0);
	for (size_t i = 0; i < entries.size(); ++i) {
		SCOPED_TRACE(traces[i]);
		const std::string file = base + "_" + std::to_string(i) + ".ppm";
		RGBPicture want;
		std::string error;
		ASSERT_TRUE(readPPM(file, want, &error)) << error;
		remove(file.c_str());
		EXPECT_EQ(firstDifference(got[i], want), "");
	}
}

TEST(QuarnAkosGoldens, EachCodecAndTheLayeredCostumeDrawAsTheReferenceDrawsEachFrame) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	WrittenRoom room("he60_akos.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter();

	struct Frame {
		int costume, anim, steps, conditions;
		bool mirror;
		RGBPicture got;
	};
	std::vector<Frame> frames;
	struct Pose {
		int costume, facing, talk;
	};
	const Pose poses[] = {{1, 270, 1}, {1, 90, 1},  {2, 270, 1}, {2, 90, 1}, {3, 270, 1}, {3, 90, 1},
	                      {4, 90, 1},  {4, 270, 2}, {4, 90, 2},  {5, 90, 1}, {5, 270, 2}};
	for (const Pose &p : poses) {
		Quarn::ActorHE &a = *static_cast<Quarn::ActorHE *>(vm._actors[1]);
		a.setActorCostume(p.costume);
		a.putActor(160, 100, vm._currentRoom);
		a._facing = (uint16)p.facing;
		a.showActor();
		a.setTalkCondition(p.talk);
		a.startAnimActor(a._standFrame);
		// The standing animation of the facing: the old direction (left 0, right 1) plus 4 × 3.
		const int anim = (p.facing == 90 ? 1 : 0) + 12;
		for (int step = 0; step < 4; ++step) {
			room.step();
			frames.push_back({p.costume, anim, step, (int)a._heCondMask, p.facing == 90, room.roomArea()});
		}
	}

	std::vector<std::string> entries, traces;
	std::vector<RGBPicture> got;
	for (const Frame &fr : frames) {
		char entry[256];
		snprintf(entry, sizeof(entry),
		         "\"kind\": \"costume\", \"room\": 1, \"camera\": 160, \"costume\": %d, \"anim\": %d, \"steps\": %d, "
		         "\"mirror\": %s, \"conditions\": %d, \"at\": [160, 100]",
		         fr.costume, fr.anim, fr.steps, fr.mirror ? "true" : "false", fr.conditions);
		entries.push_back(entry);
		traces.push_back("frame " + std::to_string(traces.size()) + ": costume " + std::to_string(fr.costume) +
		                 ", step " + std::to_string(fr.steps) + (fr.mirror ? ", mirrored" : "") + ", conditions " +
		                 std::to_string(fr.conditions));
		got.push_back(fr.got);
	}
	expectReferencePictures("he60_akos.txt", entries, got, traces);
}

// A written HE 70 game whose room remaps its colours: each codec's costume walking its loop
// facing left and right, where codec 16 draws its colours through the room's remap and the
// others draw their own, equals the reference renderer's picture each frame.
TEST(QuarnAkosGoldens, HE70CelsOfEachCodecMeetTheRoomsRemapAsTheReferenceDrawsThem) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	WrittenRoom room("he70_akos.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter();
	ASSERT_EQ(vm._heRoomRemap[17], 21) << "the room's REMP block is read";
	ASSERT_EQ(vm._heRoomRemap[12], 15);
	ASSERT_EQ(vm._heRoomRemap[30], 30);

	struct Frame {
		int costume, steps;
		bool mirror;
		RGBPicture got;
	};
	std::vector<Frame> frames;
	for (int costume : {1, 2, 3})
		for (int facing : {270, 90}) {
			Quarn::Actor &a = *vm._actors[1];
			a.setActorCostume(costume);
			a.putActor(160, 100, vm._currentRoom);
			a._facing = (uint16)facing;
			a.showActor();
			a.startAnimActor(a._standFrame);
			for (int step = 0; step < 3; ++step) {
				room.step();
				frames.push_back({costume, step, facing == 90, room.roomArea()});
			}
		}

	std::vector<std::string> entries, traces;
	std::vector<RGBPicture> got;
	for (const Frame &fr : frames) {
		char entry[256];
		// The standing animation of the facing: the old direction (left 0, right 1) plus 4 × 3.
		snprintf(entry, sizeof(entry),
		         "\"kind\": \"costume\", \"room\": 1, \"camera\": 160, \"costume\": %d, \"anim\": %d, \"steps\": %d, "
		         "\"mirror\": %s, \"conditions\": 1, \"at\": [160, 100]",
		         fr.costume, fr.mirror ? 13 : 12, fr.steps, fr.mirror ? "true" : "false");
		entries.push_back(entry);
		traces.push_back("frame " + std::to_string(traces.size()) + ": costume " + std::to_string(fr.costume) +
		                 ", step " + std::to_string(fr.steps) + (fr.mirror ? ", mirrored" : ""));
		got.push_back(fr.got);
	}
	expectReferencePictures("he70_akos.txt", entries, got, traces);
}

// Booted as the program boots it, the room's entry script alone dresses actor 1 in the layered
// costume and places it: showing it starts the costume's first pose, which the costume must
// have for the actor to be drawn at all (without it the actor stays placed and invisible).
TEST(QuarnAkosGoldens, AnActorTheEntryScriptPlacesShowsInItsFirstPose) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	WrittenGame game(readGameText("he60_akos.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(h.runGame(4).getCode(), Common::kNoError);
	const Quarn::Actor &a = *vm._actors[1];
	ASSERT_EQ(a._costume, 4);
	EXPECT_NE(a._top, Quarn::kNothingDrawn) << "the actor was never drawn";

	TestSupport::TempFile manifest("", ".json");
	const std::string golden = manifest.path() + ".ppm";
	FILE *f = fopen(manifest.path().c_str(), "w");
	ASSERT_TRUE(f);
	// The boot script lays the room area out on 128 rows.
	fprintf(f,
	        "{\"goldens\": [{\"file\": \"%s\", \"kind\": \"costume\", \"room\": 1, \"camera\": 160, "
	        "\"costume\": 4, \"anim\": 14, \"steps\": 0, \"mirror\": true, \"conditions\": 1, "
	        "\"at\": [160, 100], \"crop\": [0, 0, 320, 128]}]}",
	        golden.substr(golden.rfind('/') + 1).c_str());
	fclose(f);
	ASSERT_EQ(TestSupport::runTool("python3 " VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py goldens " +
	                               TestSupport::shellQuote(std::string(QUARN_TESTGAME_GAMES_DIR) + "/he60_akos.txt") +
	                               " " + TestSupport::shellQuote(manifest.path())),
	          0);
	RGBPicture want;
	std::string error;
	ASSERT_TRUE(readPPM(golden, want, &error)) << error;
	remove(golden.c_str());
	EXPECT_EQ(firstDifference(cropPicture(h.screenPicture(), 0, 16, 320, 128), want), "");
}

// Started with the boot parameter 1, the game's script walks actor 1 from (160, 100) to
// (220, 100) and makes it talk on and on: each walking frame shows the layered costume where the
// actor stands then, and each talking frame the costume's program as far as the talk has run
// it: a step in, the mouth shows, and two steps in talk condition 2 (which the program sets) has
// swapped the hat for the cap.
TEST(QuarnAkosGoldens, TheActorWalksThenTalksAsTheReferenceDrawsEachFrame) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	WrittenGame game(readGameText("he60_akos.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	ConfMan.setInt("boot_param", 1);
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	struct Frame {
		int x;
		bool moving, talking;
		RGBPicture got;
	};
	std::vector<Frame> frames;
	h.frameHook = [&](int) {
		const Quarn::ActorHE &a = *static_cast<Quarn::ActorHE *>(vm._actors[1]);
		frames.push_back({a._pos.x, a._moving != 0, a._heIsTalking, cropPicture(h.screenPicture(), 0, 16, 320, 128)});
	};
	ASSERT_EQ(h.runGame(20).getCode(), Common::kNoError);
	const Quarn::ActorHE &a = *static_cast<Quarn::ActorHE *>(vm._actors[1]);
	EXPECT_EQ(a._pos.x, 220);
	EXPECT_TRUE(a._heIsTalking);
	EXPECT_TRUE(a.isTalkConditionSet(2));
	EXPECT_FALSE(a.isTalkConditionSet(1));

	// Drawing comes before the costume's step in a frame: a talking frame shows the program where
	// the frame before left it. The first shows the quiet pose, the second the mouth under the
	// hat (the program's first talking step), and from the third on the talk condition it set
	// has swapped the hat for the cap.
	size_t talkFrom = frames.size();
	for (size_t i = 0; i < frames.size(); ++i)
		if (frames[i].talking) {
			talkFrom = i;
			break;
		}
	ASSERT_LT(talkFrom + 2, frames.size()) << "the actor never talked";
	ASSERT_GT(talkFrom, 2u) << "the actor talked before it walked";
	TestSupport::TempFile manifest("", ".json");
	const std::string base = manifest.path().substr(0, manifest.path().size() - 5);
	const std::string stem = base.substr(base.rfind('/') + 1);
	std::string json = "{\"goldens\": [";
	std::vector<size_t> compared;
	for (size_t i = 0; i < frames.size(); ++i) {
		const bool talking = i >= talkFrom;
		const int steps = talking ? (int)std::min<size_t>(i - talkFrom, 2) : 0;
		char line[320];
		// Walking right is animation 9, standing right 13; facing right mirrors.
		snprintf(line, sizeof(line),
		         "%s{\"file\": \"%s_%zu.ppm\", \"kind\": \"costume\", \"room\": 1, \"camera\": 160, "
		         "\"costume\": 4, \"anim\": %d, \"steps\": %d, \"mirror\": true, \"conditions\": 1, "
		         "\"talking\": %s, \"at\": [%d, 100], \"crop\": [0, 0, 320, 128]}",
		         compared.empty() ? "" : ", ", stem.c_str(), i, frames[i].moving ? 9 : 13, steps,
		         talking ? "true" : "false", frames[i].x);
		json += line;
		compared.push_back(i);
	}
	json += "]}";
	FILE *f = fopen(manifest.path().c_str(), "w");
	ASSERT_TRUE(f);
	fputs(json.c_str(), f);
	fclose(f);
	ASSERT_EQ(TestSupport::runTool("python3 " VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py goldens " +
	                               TestSupport::shellQuote(std::string(QUARN_TESTGAME_GAMES_DIR) + "/he60_akos.txt") +
	                               " " + TestSupport::shellQuote(manifest.path())),
	          0);
	for (size_t i : compared) {
		SCOPED_TRACE("frame " + std::to_string(i) + " at x " + std::to_string(frames[i].x) +
		             (frames[i].talking ? ", talking" : ""));
		const std::string file = base + "_" + std::to_string(i) + ".ppm";
		RGBPicture want;
		std::string error;
		ASSERT_TRUE(readPPM(file, want, &error)) << error;
		remove(file.c_str());
		EXPECT_EQ(firstDifference(frames[i].got, want), "");
	}
}

// Started with the boot parameter 3, the script stops actor 1's walk to (220, 100) once it has
// passed x 190: it stands at 191, the first place of its walk past 190, facing right, and holds
// there.
TEST(QuarnAkosGoldens, AnActorTheScriptStopsOnItsWalkStandsWhereTheWalkLeftIt) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	WrittenGame game(readGameText("he60_akos.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	ConfMan.setInt("boot_param", 3);
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(h.runGame(12).getCode(), Common::kNoError);
	const Quarn::Actor &a = *vm._actors[1];
	EXPECT_EQ(a._pos.x, 191);
	EXPECT_EQ(a._moving, 0);
	expectReferencePictures("he60_akos.txt",
	                        {"\"kind\": \"costume\", \"room\": 1, \"camera\": 160, \"costume\": 4, \"anim\": 13, "
	                         "\"steps\": 0, \"mirror\": true, \"conditions\": 1, \"at\": [191, 100], "
	                         "\"crop\": [0, 0, 320, 128]"},
	                        {cropPicture(h.screenPicture(), 0, 16, 320, 128)}, {"stopped at 191"});
}

// Started with the boot parameter 2, the script stamps actor 1 into the room's background where
// it stands and puts it at (220, 100): the figure stays at (160, 100) in the room, through the
// frames that restore the background under the actor, and the actor shows at its new place.
TEST(QuarnAkosGoldens, AnActorStampedIntoTheRoomStaysThereAfterItMoves) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	WrittenGame game(readGameText("he60_akos.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	ConfMan.setInt("boot_param", 2);
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(h.runGame(6).getCode(), Common::kNoError);
	EXPECT_EQ(vm._actors[1]->_pos.x, 220);

	TestSupport::TempFile manifest("", ".json");
	const std::string golden = manifest.path() + ".ppm";
	FILE *f = fopen(manifest.path().c_str(), "w");
	ASSERT_TRUE(f);
	fprintf(f,
	        "{\"goldens\": [{\"file\": \"%s\", \"kind\": \"costume\", \"room\": 1, \"camera\": 160, "
	        "\"costume\": 4, \"anim\": 14, \"steps\": 0, \"mirror\": true, \"conditions\": 1, "
	        "\"stamps\": [[160, 100]], \"at\": [220, 100], \"crop\": [0, 0, 320, 128]}]}",
	        golden.substr(golden.rfind('/') + 1).c_str());
	fclose(f);
	ASSERT_EQ(TestSupport::runTool("python3 " VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py goldens " +
	                               TestSupport::shellQuote(std::string(QUARN_TESTGAME_GAMES_DIR) + "/he60_akos.txt") +
	                               " " + TestSupport::shellQuote(manifest.path())),
	          0);
	RGBPicture want;
	std::string error;
	ASSERT_TRUE(readPPM(golden, want, &error)) << error;
	remove(golden.c_str());
	EXPECT_EQ(firstDifference(cropPicture(h.screenPicture(), 0, 16, 320, 128), want), "");
}

} // namespace
