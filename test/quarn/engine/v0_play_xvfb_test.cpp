// The real program plays the written version-0 game v0_play under a virtual X server, on the
// Commodore 64's disks and on the Apple II's, as a user does: `vantrel --path=FOLDER maniac` shows
// room 1 with the kid as the reference renderer draws it; a click on the floor walks the kid
// there; "Read" and two clicks on the chest walk the kid to it and speak a line above the room
// that goes again, and start the chest's sound on the release's own device (the SID, or the Apple
// II's speaker), which SDL's disk audio driver hears; "Pick up" and the chest take it out of the
// room; Alt+1 saves; "Walk to" and the door walk the kid into the hut; Alt+X ends the program
// with 0. Started again with `-x 1`, the program shows the saved room.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "old_play_on_x.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;

// The version-0 screen: the text line above the room area, the room area 136 rows high, the verb
// screen below it: the sentence line, then the verbs in rows of 8. The C64 starts the room area a
// row lower than the Apple II.
const int kRoomHeight = 136;
const int kChestX = 72, kChestY = 56, kDoorX = 304, kDoorY = 70; // in the room area
// A pixel of each verb's name, from the verb screen's top: "Walk to" and "Pick up" at column 15
// of the first and second verb rows, "Read" at column 8 of the third.
const int kWalkToX = 124, kWalkToY = 12, kPickUpX = 124, kPickUpY = 20, kReadX = 68, kReadY = 28;

struct Release {
	const char *description;
	const char *goldens; // the folder of its goldens under test/fixtures/quarn
	int roomTop;         // the room area's first screen row; the verb screen's is 136 rows further
};

void PrintTo(const Release &r, std::ostream *os) {
	*os << r.description;
}

class QuarnV0PlayOnX : public OldPlayOnX, public testing::WithParamInterface<Release> {
protected:
	QuarnV0PlayOnX() : OldPlayOnX("quarn-v0-play-x", "vantrel-v0-play-test") {}

	void SetUp() override {
		OldPlayOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writePlayable(GetParam().description, GetParam().goldens, {"boot", "walked", "taken", "hut"},
		              GetParam().roomTop, kRoomHeight);
	}

	int verbTop() const { return _roomTop + kRoomHeight; }
	// A click on a verb, then the object twice: version 0 runs the sentence on the second click.
	void verbThenObject(int verbX, int verbY, int x, int y) {
		clickGame(verbX, verbTop() + verbY);
		clickGame(x, _roomTop + y);
		clickGame(x, _roomTop + y);
		pointerAway();
	}
};

TEST_P(QuarnV0PlayOnX, WalksReadsTakesSavesLeavesTheRoomAndLoads) {
	// The slowest text keeps the chest's line up long enough for a picture of it on a loaded
	// machine.
	std::string failure;
	const StartupTest::ChildResult r = playSavingBetween(
	    {"--output-rate=44100", "--talkspeed=255"},
	    [&]() -> std::string {
		    // The floor at (200, 110): the kid walks there and stands facing right.
		    std::string last = bootsAndWalksTo(200, 110);
		    if (!last.empty())
			    return last;
		    // Read the chest: the kid walks to it, and its line shows above the room, then goes.
		    silentUntilNow();
		    last = lineShowsAndGoes([&] { verbThenObject(kReadX, kReadY, kChestX, kChestY); });
		    if (!last.empty())
			    return "Read and the chest: " + last;
		    last = roomBecomes("taken", [&] { verbThenObject(kPickUpX, kPickUpY, kChestX, kChestY); });
		    return last.empty() ? "" : "Pick up and the chest: " + last;
	    },
	    [&]() -> std::string {
		    // Walking needs no second click.
		    const std::string last = roomBecomes("hut", [&] {
			    clickGame(kWalkToX, verbTop() + kWalkToY);
			    clickGame(kDoorX, _roomTop + kDoorY);
			    pointerAway();
		    });
		    return last.empty() ? "" : "Walk to and the door: " + last;
	    },
	    failure);
	// Loaded from slot 1 at the start: the room without the chest, the kid where it stood.
	expectPlayedThenLoaded(r, failure, "taken");
}

INSTANTIATE_TEST_SUITE_P(QuarnV0Play, QuarnV0PlayOnX,
                         testing::Values(Release{"v0_play.txt", "v0_play", 9},
                                         Release{"v0_play_apple2.txt", "v0_play_apple2", 8}),
                         [](const testing::TestParamInfo<Release> &info) {
	                         return std::string(info.index == 0 ? "C64" : "AppleII");
                         });

} // namespace

#endif
