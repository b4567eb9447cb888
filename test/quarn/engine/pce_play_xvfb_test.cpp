// The real program plays the written PC-Engine Loom pce_play under a virtual X server, as a user
// does: `vantrel --path=FOLDER loom` shows room 1's tiles with Bobbin through the 16-bit screen as
// the reference renderer draws them; a click on the floor walks him there; "Look" and the sign make
// him say his line, which shows above the room and goes; "Open" and the sign play the opening
// draft: the sign leaves the room and the PC-Engine player's sound starts (SDL's disk audio driver
// hears it); Alt+1 saves; "Walk" and the door take him into the hut; Alt+X ends the program with 0.
// Started again with `-x 1`, the program shows the saved room, which the game gives back from
// Loom's save room, where the engine takes it after a load.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "old_play_on_x.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;

// The room area rows 16 to 143, the verbs in screen row 155.
const int kRoomTop = 16, kRoomHeight = 128, kVerbRow = 155;
const int kWalk = 12, kLook = 92, kOpen = 172; // a pixel of each verb's name
const int kSignX = 72, kSignY = kRoomTop + 24, kDoorX = 304, kDoorY = kRoomTop + 70;

class QuarnPCEPlayOnX : public OldPlayOnX {
protected:
	QuarnPCEPlayOnX() : OldPlayOnX("quarn-pce-play-x", "vantrel-pce-play-test") {}

	void SetUp() override {
		OldPlayOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writePlayable("pce_play.txt", "pce_play", {"boot", "walked", "opened", "hut"}, kRoomTop, kRoomHeight, "loom");
	}

	// A click on a verb, then one in the room, the pointer away after it.
	void verbThen(int verbX, int x, int y) {
		clickGame(verbX, kVerbRow);
		clickGame(x, y);
		pointerAway();
	}
};

TEST_F(QuarnPCEPlayOnX, WalksLooksOpensSavesLeavesTheRoomAndLoads) {
	// The slowest text keeps the line up long enough for a picture of it on a loaded machine.
	std::string failure;
	const StartupTest::ChildResult r = playSavingBetween(
	    {"--output-rate=44100", "--talkspeed=255"},
	    [&]() -> std::string {
		    // Bobbin walks to (220, 110) and stands facing right; Bobbin stands on any pixel, so
		    // the click is on that pixel itself.
		    std::string last = bootsAndWalksTo(220, 110, true);
		    if (!last.empty())
			    return last;
		    last = lineShowsAndGoes([&] { verbThen(kLook, kSignX, kSignY); });
		    if (!last.empty())
			    return "Look and the sign: " + last;
		    silentUntilNow();
		    last = roomBecomes("opened", [&] { verbThen(kOpen, kSignX, kSignY); });
		    return last.empty() ? "" : "Open and the sign: " + last;
	    },
	    [&]() -> std::string {
		    const std::string last = roomBecomes("hut", [&] { verbThen(kWalk, kDoorX, kDoorY); });
		    return last.empty() ? "" : "Walk and the door: " + last;
	    },
	    failure);
	// Loaded from slot 1 at the start: the room without the sign, Bobbin where he stood.
	expectPlayedThenLoaded(r, failure, "opened");
}

} // namespace

#endif
