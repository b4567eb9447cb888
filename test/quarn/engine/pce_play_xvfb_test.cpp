// The real program plays the written PC-Engine Loom pce_play under a virtual X server, as a user
// does: `vantrel --path=FOLDER loom` shows room 1's tiles with Bobbin through the 16-bit screen as
// the reference renderer draws them; a click on the floor walks him there; "Look" and the sign make
// him say his line, which shows above the room and goes; "Open" and the sign play the opening
// draft: the sign leaves the room and the PC-Engine player's sound starts (SDL's disk audio driver
// hears nothing before it and the sound after); Alt+1 saves; "Walk" and the door take him into the
// hut; Alt+X ends the program with 0. Started again with `-x 1`, the program shows the saved room,
// which the game gives back from Loom's save room, where the engine takes it after a load.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "room_play_on_x.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;

class QuarnPCEPlayOnX : public RoomPlayOnX {
protected:
	QuarnPCEPlayOnX() : RoomPlayOnX("quarn-pce-play-x", "vantrel-pce-play-test") {}
};

TEST_F(QuarnPCEPlayOnX, WalksLooksOpensSavesLeavesTheRoomAndLoads) {
	// Bobbin walks to (220, 110) and stands facing right; Look and the sign make him talk, Open
	// and the sign play the opening draft. The slowest text keeps the line up long enough for a
	// picture of it on a loaded machine.
	playsItsStory({"pce_play.txt",
	               "loom",
	               "pce_play",
	               "loom.s01",
	               {"--output-rate=44100", "--talkspeed=255"},
	               {220, kRoomTop + 110},
	               {72, kRoomTop + 24},
	               {304, kRoomTop + 70},
	               92,
	               172,
	               12,
	               "opened"});
}

} // namespace

#endif
