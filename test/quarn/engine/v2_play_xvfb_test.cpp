// The real program plays the written version-2 game v2_play under a virtual X server, as a user
// does: `vantrel --path=FOLDER maniac` shows room 1 with the kid as the reference renderer draws
// it; a click on the floor walks the kid there; "Read" and a click on the chest speak a line above
// the room that goes again, and start the chest's sound on the PC speaker, which SDL's disk audio
// driver hears; "Pick up" and the chest take it out of the room; Alt+1 saves; "Walk to" and the
// door walk the kid into the hut; Alt+X ends the program with 0. Started again with `-x 1`, the
// program shows the saved room.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "room_play_on_x.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;

class QuarnV2PlayOnX : public RoomPlayOnX {
protected:
	QuarnV2PlayOnX() : RoomPlayOnX("quarn-v2-play-x", "vantrel-v2-play-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		if (!TestSupport::requireTool("python3"))
			GTEST_SKIP() << "python3 not installed";
	}
};

TEST_F(QuarnV2PlayOnX, WalksReadsTakesSavesLeavesTheRoomAndLoads) {
	// The floor at (200, 110): the kid walks there and stands facing right. Read makes it talk
	// about the chest, with the chest's tune on the PC speaker; Pick up takes the chest. The
	// slowest text keeps the line up for 5 s, long enough for a picture of it on a loaded machine.
	playsItsStory({"v2_play.txt",
	               "maniac",
	               "v2_play",
	               "maniac.s01",
	               {"--music-driver=pcspk", "--output-rate=44100", "--talkspeed=255"},
	               {200, kRoomTop + 110},
	               {72, kRoomTop + 56},
	               {304, kRoomTop + 70},
	               172,
	               92,
	               12,
	               "taken"});
}

} // namespace

#endif
