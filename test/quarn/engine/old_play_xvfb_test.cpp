// The real program plays the written version-1 and version-2 games v1_play and v2_play under a
// virtual X server, as a user does: `vantrel --path=FOLDER maniac` shows room 1 with the kid as the
// reference renderer draws it; a click on the floor walks the kid there; "Read" and a click on the chest speak a line
// above the room that goes again, and start the chest's sound (on the default PCjr), which SDL's disk audio driver
// hears; "Pick up" and the chest take it out of the room; Alt+1 saves; "Walk to" and the door walk the kid into the
// hut; Alt+X ends the program with 0. Started again with `-x 1`, the program shows the saved room.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "old_play_on_x.h"

#include <gtest/gtest.h>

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
	// The sound's device as its page starts the game: none for the default (the PCjr).
	const char *musicDriver;
};

void PrintTo(const OldPlayRow &row, std::ostream *os) {
	*os << row.game;
}

class QuarnOldPlayOnX : public OldPlayOnX, public testing::WithParamInterface<OldPlayRow> {
protected:
	QuarnOldPlayOnX() : OldPlayOnX("quarn-old-play-x", "vantrel-old-play-test") {}

	void SetUp() override {
		OldPlayOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writePlayable(std::string(GetParam().game) + ".txt", GetParam().game, {"boot", "walked", "taken", "hut"},
		              kRoomTop, GetParam().roomHeight);
	}

	// A click on a verb, then one in the room, the pointer away after it.
	void verbThen(int verbX, int x, int y) {
		clickGame(verbX, GetParam().verbRow);
		clickGame(x, y);
		pointerAway();
	}
};

TEST_P(QuarnOldPlayOnX, WalksReadsTakesSavesLeavesTheRoomAndLoads) {
	// The slowest text keeps the chest's line up for 5 s, long enough for a picture of it on a
	// loaded machine.
	std::string failure;
	std::vector<std::string> options = {"--output-rate=44100", "--talkspeed=255"};
	if (GetParam().musicDriver)
		options.push_back("--music-driver=" + std::string(GetParam().musicDriver));
	const StartupTest::ChildResult r = playSavingBetween(
	    options,
	    [&]() -> std::string {
		    // The floor at (200, 110): the kid walks there and stands facing right.
		    std::string last = bootsAndWalksTo(200, 110);
		    if (!last.empty())
			    return last;
		    // Read the chest: its line shows in the band above the room, then goes.
		    silentUntilNow();
		    last = lineShowsAndGoes([&] { verbThen(kRead, kChestX, kChestY); });
		    if (!last.empty())
			    return "Read and the chest: " + last;
		    last = roomBecomes("taken", [&] { verbThen(kPickUp, kChestX, kChestY); });
		    return last.empty() ? "" : "Pick up and the chest: " + last;
	    },
	    [&]() -> std::string {
		    const std::string last = roomBecomes("hut", [&] { verbThen(kWalkTo, kDoorX, kDoorY); });
		    return last.empty() ? "" : "Walk to and the door: " + last;
	    },
	    failure);
	// Loaded from slot 1 at the start: the room without the chest, the kid where it stood.
	expectPlayedThenLoaded(r, failure, "taken");
}

// Version 1's room area is 136 rows high (to row 151), version 2's 128 (to row 143).
INSTANTIATE_TEST_SUITE_P(Versions, QuarnOldPlayOnX,
                         testing::Values(OldPlayRow{"v1_play", 136, 163, nullptr},
                                         OldPlayRow{"v2_play", 128, 155, nullptr}),
                         [](const testing::TestParamInfo<OldPlayRow> &info) { return std::string(info.param.game); });

} // namespace

#endif
