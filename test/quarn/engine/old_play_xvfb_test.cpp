// The real program plays the written version-1 and version-2 games v1_play and v2_play under a
// virtual X server, as a user does: `vantrel --path=FOLDER maniac` shows room 1 with the kid as the
// reference renderer draws it; a click on the floor walks the kid there; "Read" and a click on the chest speak a line
// above the room that goes again, and start the chest's sound on the PC speaker, which SDL's disk audio driver hears;
// "Pick up" and the chest take it out of the room; Alt+1 saves; "Walk to" and the door walk the kid into the hut; Alt+X
// ends the program with 0. Started again with `-x 1`, the program shows the saved room.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

namespace {

using namespace QuarnTest;

// The DOS Maniac Mansion's screen: the room area from row 16, the verb screen below it, its first
// row the sentence line; the verbs in text row 19, which version 1 shows a row lower.
const int kRoomTop = 16;
const int kWalkTo = 12, kPickUp = 92, kRead = 172; // a pixel of each verb's name
const int kChestX = 72, kChestY = kRoomTop + 56, kDoorX = 304, kDoorY = kRoomTop + 70;

struct OldPlayRow {
	const char *game; // the description's and the goldens' folder's name
	int roomHeight;   // the room area's rows
	int verbRow;      // a screen row through the verbs' names
};

void PrintTo(const OldPlayRow &row, std::ostream *os) {
	*os << row.game;
}

class QuarnOldPlayOnX : public GameOnX, public testing::WithParamInterface<OldPlayRow> {
protected:
	QuarnOldPlayOnX() : GameOnX("quarn-old-play-x", "vantrel-old-play-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		if (!TestSupport::requireTool("python3"))
			GTEST_SKIP() << "python3 not installed";
		writeGame(exampleDescription(std::string(GetParam().game) + ".txt"));
		_target = "maniac";
		// The program's own saving message and quit key, whatever the default of the games' own
		// interface.
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=false\n";
		for (const char *name : {"boot", "walked", "taken", "hut"}) {
			RGBPicture golden;
			std::string error;
			ASSERT_TRUE(
			    readPPM(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/") + GetParam().game + "/" + name + ".ppm",
			            golden, &error))
			    << error;
			_goldens[name] = scaledForWindow(golden, kFactor);
		}
	}

	static RGBPicture roomArea(const RGBPicture &p) {
		return cropped(p, 0, kRoomTop * kFactor, 320 * kFactor, GetParam().roomHeight * kFactor);
	}
	// The text line of versions 1 and 2 is the band above the room.
	static bool lineBandBlack(const RGBPicture &p) {
		const RGBPicture band = cropped(p, 0, 0, 320 * kFactor, kRoomTop * kFactor);
		for (uint8_t v : band.rgb)
			if (v > kWindowChannelTolerance)
				return false;
		return true;
	}
	static bool big(const RGBPicture &p) { return p.width >= 320 * kFactor && p.height >= 200 * kFactor; }
	// The pointer rests at the screen's bottom right, off the room and the verbs.
	void pointerAway() { xdo("mousemove --window " + _window + " " + std::to_string(318 * kFactor) + " 398"); }
	// Pictures until the room area is the golden, act done first; "" then, else the last
	// difference.
	std::string roomBecomes(
	    const char *golden, const std::function<void()> &act = [] {}) {
		RGBPicture got;
		const RGBPicture &want = _goldens.at(golden);
		if (actUntil([&](const RGBPicture &p) { return big(p) && alike(roomArea(p), want); }, got, act))
			return "";
		return std::string(golden) + ": " +
		       (big(got) ? firstDifference(roomArea(got), want, kWindowChannelTolerance) : "no picture");
	}
	// A click on a verb, then one in the room, the pointer away after it.
	void verbThen(int verbX, int x, int y) {
		clickGame(verbX, GetParam().verbRow);
		clickGame(x, y);
		pointerAway();
	}

	std::map<std::string, RGBPicture> _goldens;
};

// Whether the raw 16-bit samples SDL's disk driver wrote hold any sound.
bool heard(const std::string &file) {
	std::ifstream in(file, std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	for (size_t i = 0; i + 1 < bytes.size(); i += 2)
		if (bytes[i] != 0 || bytes[i + 1] != 0)
			return true;
	return false;
}

TEST_P(QuarnOldPlayOnX, WalksReadsTakesSavesLeavesTheRoomAndLoads) {
	_audioFile = _root + "/speaker.raw";
	// The slowest text keeps the chest's line up for 5 s, long enough for a picture of it on a
	// loaded machine.
	const std::vector<std::string> options = {"--music-driver=pcspk", "--output-rate=44100", "--talkspeed=255"};
	std::string failure = "not reached";
	int step = 0;
	std::unique_ptr<Repeating> save;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "Loading room 1")) {
			    ++step;
			    if (!findWindow()) {
				    kill(-pid, SIGKILL);
				    return;
			    }
			    failure = [&]() -> std::string {
				    pointerAway();
				    std::string last = roomBecomes("boot");
				    if (!last.empty())
					    return "the boot: " + last;
				    // The floor at (200, 110): the kid walks there and stands facing right.
				    last = roomBecomes("walked", [&] {
					    clickGame(200, kRoomTop + 110);
					    pointerAway();
				    });
				    if (!last.empty())
					    return "a click on the floor: " + last;
				    // Read the chest: its line shows in the band above the room, then goes.
				    RGBPicture got;
				    if (!actUntil([&](const RGBPicture &p) { return big(p) && !lineBandBlack(p); }, got,
				                  [&] { verbThen(kRead, kChestX, kChestY); }))
					    return "Read and the chest showed no line";
				    if (!actUntil([&](const RGBPicture &p) { return big(p) && lineBandBlack(p); }, got, [] {}))
					    return "the line stayed";
				    last = roomBecomes("taken", [&] { verbThen(kPickUp, kChestX, kChestY); });
				    if (!last.empty())
					    return "Pick up and the chest: " + last;
				    return "";
			    }();
			    if (!failure.empty()) {
				    kill(-pid, SIGKILL);
				    return;
			    }
			    save.reset(new Repeating([this] { key("alt+1"); }));
		    } else if (step == 1 && has(out, "State saved as 'maniac.s01'")) {
			    ++step;
			    save->stop();
			    failure = roomBecomes("hut", [&] { verbThen(kWalkTo, kDoorX, kDoorY); });
			    if (!failure.empty()) {
				    failure = "Walk to and the door: " + failure;
				    kill(-pid, SIGKILL);
				    return;
			    }
			    key("alt+x");
		    }
	    },
	    options);
	if (save)
		save->stop();
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	ASSERT_EQ(failure, "") << r.out;
	ASSERT_EQ(step, 2) << "the game was saved\n" << r.out;
	EXPECT_EQ(r.status, 0) << "Alt+X ends the program\n" << r.out;
	EXPECT_TRUE(heard(_audioFile)) << "the chest's sound reached the audio driver";
	EXPECT_FALSE(has(r.out, "Sanitizer")) << r.out;

	// Loaded from slot 1 at the start: the room without the chest, the kid where it stood.
	_audioFile.clear();
	failure = "not reached";
	bool started = false;
	r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (started || !has(out, "State loaded from 'maniac.s01'"))
			    return;
		    started = true;
		    if (!findWindow()) {
			    kill(-pid, SIGKILL);
			    return;
		    }
		    pointerAway();
		    failure = roomBecomes("taken");
		    if (failure.empty())
			    key("alt+x");
		    else
			    kill(-pid, SIGKILL);
	    },
	    {"-x", "1"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(failure, "") << "the load of slot 1\n" << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_FALSE(has(r.out, "Sanitizer")) << r.out;
}

// Version 1's room area is 136 rows high (to row 151), version 2's 128 (to row 143).
INSTANTIATE_TEST_SUITE_P(Versions, QuarnOldPlayOnX,
                         testing::Values(OldPlayRow{"v1_play", 136, 163}, OldPlayRow{"v2_play", 128, 155}),
                         [](const testing::TestParamInfo<OldPlayRow> &info) { return std::string(info.param.game); });

} // namespace

#endif
