// Recorded input: reading a recording (its marker, its records, damaged files), replaying its
// records into the engine frame by frame, the typed warp commands, the demo's own start, and a
// recorded session of v5_play that replays to the frames of the live run it was recorded from.
#include "../resource_game.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "game_folder.h"
#include "harness.h"
#include "support/fs_test_helpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Quarn::InputPlayback;
using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::WrittenGame;

typedef InputPlayback::FrameEvent FrameEvent;

// The bytes of a recording of these frames: the marker, then one record a frame.
std::vector<byte> recording(const std::vector<FrameEvent> &frames, const std::vector<byte> &lead = {}) {
	std::vector<byte> out = lead;
	out.push_back(0x01);
	out.push_back(0xFF);
	for (const FrameEvent &e : frames) {
		byte flags = (byte)((e.hasPosition ? 0x20 : 0) | (e.key ? 0x10 : 0) | ((e.buttons & 0x8000) ? 0x80 : 0) |
		                    ((e.buttons & 0x4000) ? 0x40 : 0));
		out.push_back(flags);
		if (e.hasPosition) {
			out.push_back((byte)(e.x / 2));
			out.push_back((byte)e.y);
		}
		if (e.key) {
			out.push_back((byte)(e.key & 0xFF));
			out.push_back((byte)(e.key >> 8));
		}
	}
	return out;
}

std::string describe(const FrameEvent &e) {
	return std::to_string(e.hasPosition) + "/" + std::to_string(e.x) + "," + std::to_string(e.y) + "/" +
	       std::to_string(e.buttons) + "/" + std::to_string(e.key);
}

TEST(QuarnInputPlayback, ARecordingIsReadFromItsLastWholeMarker) {
	const char *const kNoMarker = "Playback: demo.rec stream marker 0x01 0xFF not found";
	const struct {
		const char *name;
		std::vector<byte> bytes;
		std::vector<std::string> events; // empty: refused with the warning
	} rows[] = {
	    {"leading bytes, one position", {0x78, 0x79, 0x7A, 0x01, 0xFF, 0x20, 0x0A, 0x14}, {"1/20,20/0/0"}},
	    {"position before key, both buttons",
	     {0x01, 0xFF, 0xF0, 0x05, 0x06, 0x41, 0x00, 0x90, 0x34, 0x12},
	     {"1/10,6/49152/65", "0/0,0/32768/4660"}},
	    {"a flags byte with a low bit ends the stream", {0x01, 0xFF, 0x80, 0x81, 0x80}, {"0/0,0/32768/0"}},
	    {"a later marker cut off by the end loses to an earlier one",
	     {0x01, 0xFF, 0x20, 0x05, 0x06, 0x01, 0xFF, 0x20, 0x07},
	     {"1/10,6/0/0"}},
	    {"a later whole marker wins", {0x01, 0xFF, 0x40, 0x02, 0x01, 0xFF, 0x10, 0x07, 0x00}, {"0/0,0/0/7"}},
	    {"no marker", {0x00, 0x20, 0x01, 0x02}, {}},
	    {"empty", {}, {}},
	    {"one byte", {0x01}, {}},
	    {"a marker and no record", {0x01, 0xFF}, {}},
	    {"unknown flags only", {0x01, 0xFF, 0x0F, 0x20, 0x01, 0x02}, {}},
	    {"a truncated record", {0x01, 0xFF, 0x20, 0x05, 0x06, 0x30, 0x07, 0x08, 0x09}, {}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Harness h;
		InputPlayback p;
		EXPECT_EQ(p.parse(row.bytes.data(), (uint32)row.bytes.size()), !row.events.empty());
		EXPECT_EQ(p._loaded, !row.events.empty());
		std::vector<std::string> got;
		for (const FrameEvent &e : p._events)
			got.push_back(describe(e));
		EXPECT_EQ(got, row.events);
		EXPECT_EQ(h.warnings(), row.events.empty() ? std::vector<std::string>{kNoMarker} : std::vector<std::string>{});
	}
}

TEST(QuarnInputPlayback, AMissingFileIsAWarningAndNoReplay) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	EXPECT_FALSE(vm._playback.load("no-such.rec"));
	vm._playback.start(vm);
	EXPECT_FALSE(vm._playback._playing);
	EXPECT_EQ(h.warnings(), std::vector<std::string>{"Playback: couldn't open no-such.rec"});
}

TEST(QuarnInputPlayback, RecordsBecomeTheFramesInputAndTheReplayStopsAfterTheLast) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	vm._virtscr[Quarn::kRoomScreen].scrollX = 40;
	vm._firstVisibleStrip = 5;
	FrameEvent held;
	held.hasPosition = true;
	held.x = 100;
	held.y = 50;
	held.buttons = InputPlayback::kLeftButton;
	FrameEvent released;
	FrameEvent key;
	key.key = 'k';
	const std::vector<byte> bytes = recording({held, held, held, released, key});
	InputPlayback &p = vm._playback;
	ASSERT_TRUE(p.parse(bytes.data(), (uint32)bytes.size()));
	vm._mouse = Common::Point(7, 9);
	p.start(vm);
	ASSERT_TRUE(p._playing);

	// Three held entries: one button-down, whose button-up follows in the next frame.
	const struct {
		byte buttonState;
		uint16 inputCode;
	} frames[] = {{3, 0x8000}, {2, 0x8000}, {2, 0x8000}, {2, 0}, {2, 'k'}};
	for (int i = 0; i < 5; ++i) {
		SCOPED_TRACE(i);
		vm._inputCode = 0x8000 | 0x21; // what input handling left: its buttons give way, its key stays
		if (i == 4)
			vm._inputCode = 0;
		p.tick(vm);
		EXPECT_EQ(vm._leftButtonState, frames[i].buttonState);
		EXPECT_EQ(vm._inputCode & 0xC000, frames[i].inputCode & 0xC000);
		if (i == 4)
			EXPECT_EQ(vm._inputCode, 'k');
		else
			EXPECT_EQ(vm._inputCode & 0x3FFF, 0x21);
		EXPECT_EQ(vm._mouse, Common::Point(100, 50)) << "an entry without a position keeps the last";
		EXPECT_EQ(vm._virtualMouse, Common::Point(140, 34)) << "the room position, as input handling makes it";
		EXPECT_EQ(h.system().mouseWarps().back(), Common::Point(100, 50));
	}
	EXPECT_TRUE(p._playing);
	p.tick(vm);
	EXPECT_FALSE(p._playing);
	EXPECT_EQ(p._nextEvent, 5u) << "never past the last record";
}

// A game of three rooms for the warp commands: the ego in room 1.
const char *const kWarpGame =
    R"(game id=monkey2 gid=12 version=5 platform=pc language=en pattern=monkey2.%03d method=kGenDiskNumber
room 1 name=start disk=1
  entry asm{ stopObjectCode }
  exit asm{ stopObjectCode }
end
room 27 name=hvks disk=1
  entry asm{ stopObjectCode }
  exit asm{ stopObjectCode }
end
room 47 name=ancw disk=1
  entry asm{ stopObjectCode }
  exit asm{ stopObjectCode }
end
script 1 asm{ stopObjectCode }
)";

TEST(QuarnInputPlayback, TheTypedCommandsWarpThePlayer) {
	WrittenGame game(kWarpGame);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(vm.init().getCode(), Common::kNoError);
	vm.startScene(1, nullptr, 0);
	TVAR(vm, VAR_EGO) = 1;
	InputPlayback &p = vm._playback;
	auto type = [&](const std::string &keys) {
		for (char c : keys)
			EXPECT_TRUE(p.handleTypedKey(vm, (uint16)(c == '\n' ? 13 : c == '^' ? 7 : c))) << c;
	};
	EXPECT_FALSE(p.handleTypedKey(vm, 'a')) << "not collecting: the key is the game's";
	type("^ancw\n");
	EXPECT_EQ(vm._currentRoom, 1) << "the replay's first Return only counts";
	type("\n");
	EXPECT_EQ(vm._currentRoom, 47);
	EXPECT_EQ(vm.derefActor(1, "test")->_room, 47);
	type("^HVKS\n");
	EXPECT_EQ(vm._currentRoom, 27) << "any case; the first Return was counted before";
	type("^hv\x1b");
	EXPECT_FALSE(p._typing) << "another key ends the collecting";
	EXPECT_FALSE(p.handleTypedKey(vm, 13));
	p.warpToRoom(vm, 60);
	EXPECT_EQ(vm._currentRoom, 27);
	EXPECT_EQ(h.warnings(), std::vector<std::string>{"Playback: the game has no room 60"});
}

// A session of v5_play: the mouse over the verbs and the room, "Pick up" and "Look at" clicked
// with the left button and "Walk to" with the right, a key. (The room's own clicks wait for the
// objects to be found.) The live run takes it as events; a recorder notes what each frame took
// (the mouse, the buttons of the frame's input code, its key), and the recording replays to the
// same frames and the same state.
TEST(QuarnInputPlayback, ARecordedV5PlaySessionReplaysToTheLiveFrames) {
	int dropped = 0;
	WrittenGame game(QuarnTest::bootReachingTheRoom(QuarnTest::exampleDescription("v5_play.txt"), &dropped),
	                 QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	const int kFrames = 40;
	std::vector<uint64_t> liveFrames, liveStates;
	std::vector<FrameEvent> recorded;
	int clicks = 0;
	std::vector<int> verbs;
	{
		Harness h;
		QuarnEngine &vm = h.createEngine(game.record());
		ASSERT_TRUE(h.setEventScript("frame 3: mousemove 20 170\n"
		                             "frame 5: mousemove 90 168\n"
		                             "frame 7: lbuttondown 90 168\n"
		                             "frame 8: lbuttonup 90 168\n"
		                             "frame 10: mousemove 150 100\n"
		                             "frame 12: mousemove 170 168\n"
		                             "frame 13: lbuttondown 170 168\n"
		                             "frame 13: lbuttonup 170 168\n"
		                             "frame 18: mousemove 12 168\n"
		                             "frame 20: rbuttondown 12 168\n"
		                             "frame 22: rbuttonup 12 168\n"
		                             "frame 25: keydown 107 107\n"
		                             "frame 26: keyup 107 107\n"
		                             "frame 30: mousemove 240 100\n"));
		h.frameHook = [&](int) {
			FrameEvent e;
			e.hasPosition = true;
			e.x = vm._mouse.x;
			e.y = vm._mouse.y;
			if (vm._inputCode >= 0x4000)
				e.buttons = vm._inputCode & 0xC000;
			else
				e.key = vm._inputCode;
			clicks += e.buttons != 0;
			recorded.push_back(e);
			if (verbs.empty() || verbs.back() != vm._quarnVars[101])
				verbs.push_back(vm._quarnVars[101]);
		};
		ASSERT_EQ(h.runGame(kFrames).getCode(), Common::kNoError);
		liveFrames = h.frameHashes();
		liveStates = h.stateHashes();
		EXPECT_EQ(verbs, (std::vector<int>{20, 21, 22, 20})) << "each click reached the input script";
	}
	ASSERT_EQ(recorded.size(), (size_t)kFrames);
	EXPECT_EQ(clicks, 3);

	const std::vector<byte> bytes = recording(recorded, {'V', 'N'});
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_TRUE(vm._playback.parse(bytes.data(), (uint32)bytes.size()));
	vm._playback.start(vm);
	ASSERT_EQ(h.runGame(kFrames).getCode(), Common::kNoError);
	EXPECT_EQ(h.frameHashes(), liveFrames);
	EXPECT_EQ(h.stateHashes(), liveStates);
	EXPECT_EQ(vm._playback._nextEvent, (uint32)kFrames) << "all of it replayed";
	EXPECT_GE(std::set<uint64_t>(liveFrames.begin(), liveFrames.end()).size(), 3u) << "the verbs lit up";
	EXPECT_EQ(vm._quarnVars[101], 20);
}

} // namespace
