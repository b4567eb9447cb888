// Actor talk: what a message of an actor or of the narrator sets, the colours of the NES and of
// Maniac Mansion, Loom's silent messages, the end of a talk, and the talk script's frame.

#include "least_charset.h"
#include "script_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;
using Quarn::Actor;
using Quarn::QuarnEngine;

const byte kHello[] = "Hello";
const byte kEmpty[] = "";

// Puts actors 1 and up in room 1, the current room, and gives each its own talk colour, 10 plus
// its number. A colour found in _charsetColor after a message therefore tells whose it was: 13 can
// only be actor 3's.
class TalkRig {
public:
	explicit TalkRig(int version, byte id = Harness::kTestGameIdByte, Common::Platform platform = Common::kPlatformDOS)
	    : rig(version, 0, id, platform) {
		rig.prepareActorsAndObjects();
		vm()._currentRoom = 1;
		for (int i = 1; i < vm()._numActors; ++i) {
			vm()._actors[i]->_room = 1;
			vm()._actors[i]->_talkColor = (byte)(10 + i);
		}
	}
	QuarnEngine &vm() { return rig.vm(); }
	// The speaker is not an argument of actorTalk(): it reads _actorToPrintStrFor, so that has to
	// be set before the call. 0xFF stands for the narrator. The empty string expected back means
	// that no fatal error stopped the call.
	void talk(int actor, const byte *msg) {
		vm()._actorToPrintStrFor = actor;
		EXPECT_EQ(rig.expectFatal([&] { vm().actorTalk(msg); }), "");
	}
	ScriptRig rig;
};

TEST(QuarnTalk, AnActorsMessageStartsItsTalk) {
	TalkRig r(5);
	QuarnEngine &vm = r.vm();
	r.talk(3, kHello);
	EXPECT_EQ(vm.getTalkingActor(), 3);
	EXPECT_EQ(vm._charsetColor, 13) << "the actor's talk colour";
	EXPECT_EQ(vm._haveMsg, 0xFF);
	EXPECT_EQ(TVAR(vm, VAR_HAVE_MSG), 0xFF);
	EXPECT_TRUE(vm._useTalkAnims);
	EXPECT_TRUE(vm._haveActorSpeechMsg);
	EXPECT_STREQ((const char *)vm._charsetBuffer, "Hello");

	// The narrator speaks in the print slot's colour.
	vm._string[0].color = 7;
	r.talk(0xFF, kHello);
	EXPECT_EQ(vm.getTalkingActor(), 0xFF);
	EXPECT_EQ(vm._charsetColor, 7);

	// An actor in another room says nothing.
	vm._actors[2]->_room = 5;
	// The talks above left _haveMsg at 0xFF. Unless it is cleared here, the check below could not
	// tell a refused message from an accepted one.
	vm._haveMsg = 0;
	r.talk(2, kHello);
	EXPECT_EQ(vm._haveMsg, 0);
	EXPECT_EQ(vm.getTalkingActor(), 0xFF);
}

TEST(QuarnTalk, NesMessagesOfTwoActorsAlternateTheColour) {
	TalkRig r(1, Quarn::GID_MANIAC, Common::kPlatformNES);
	QuarnEngine &vm = r.vm();
	r.talk(1, kHello);
	// Only the alternation matters, so later colours are compared with this one. The XOR with 1
	// flips the lowest bit, which makes a pair such as 2 and 3, and a second flip returns to the
	// first colour.
	const int first = vm._charsetColor;
	r.talk(2, kHello);
	EXPECT_EQ(vm._charsetColor, first ^ 1);
	r.talk(2, kHello);
	EXPECT_EQ(vm._charsetColor, first ^ 1) << "the same actor keeps it";
	r.talk(1, kHello);
	EXPECT_EQ(vm._charsetColor, first);
	r.talk(0xFF, kHello);
	EXPECT_EQ(vm._charsetColor, 0) << "the narrator on the NES";
}

TEST(QuarnTalk, LoomsEmptyMessagesStartNoTalkAnimation) {
	const struct {
		Common::Platform platform;
		const byte *msg;
		bool anims;
	} rows[] = {{Common::kPlatformDOS, kEmpty, false},
	            {Common::kPlatformDOS, kHello, true},
	            {Common::kPlatformFMTowns, kEmpty, true}};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << (int)row.platform << " " << (const char *)row.msg);
		TalkRig r(3, Quarn::GID_LOOM, row.platform);
		r.talk(1, row.msg);
		EXPECT_EQ(r.vm()._useTalkAnims, row.anims);
	}
}

TEST(QuarnTalk, StoppingTheNarratorLeavesTheTalkingActor) {
	TalkRig r(5);
	QuarnEngine &vm = r.vm();
	r.talk(0xFF, kHello);
	// Set by hand, so that finding it still true after stopTalk() shows that nothing reset it.
	vm._useTalkAnims = true;
	vm._keepText = true;
	vm.stopTalk();
	EXPECT_EQ(vm.getTalkingActor(), 0xFF);
	EXPECT_TRUE(vm._useTalkAnims) << "no talk-stop animation ran";
	EXPECT_EQ(vm._haveMsg, 0);
	EXPECT_FALSE(vm._keepText);

	// An actor's talk ends with its stop animation and nobody talking.
	r.talk(2, kHello);
	// Here 0xFF means that nobody talks. It is the same value as the narrator's, which is why the
	// flag for the animations is checked as well.
	vm.stopTalk();
	EXPECT_FALSE(vm._useTalkAnims);
	EXPECT_EQ(vm.getTalkingActor(), 0xFF);
}

// On the FM-Towns a talk's end takes away only the rectangle its message kept, and the pen
// goes to slot 0's place on the screen; elsewhere the whole text goes.
TEST(QuarnTalk, AnFmTownsTalkEndsWithTheRectangleItsMessageKept) {
	const struct {
		Common::Platform platform;
		bool kept; // a rectangle was kept from the message
		bool insideCleared, outsideCleared, textLeft;
		int nextTop;
	} rows[] = {{Common::kPlatformFMTowns, true, true, false, false, 30},
	            {Common::kPlatformFMTowns, false, false, false, true, 30},
	            {Common::kPlatformDOS, false, true, true, false, 35}};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << (int)row.platform << " kept " << row.kept);
		TalkRig r(5, Quarn::GID_MONKEY, row.platform);
		QuarnEngine &vm = r.vm();
		if (!vm._charset)
			vm._charset = new QuarnTest::LeastCharsetRenderer(&vm); // the engine deletes it
		const Quarn::VirtScreen &room = vm._virtscr[Quarn::kRoomScreen];
		// A nonzero offset separates the two pen rules: slot 0's ypos of 30 gives 30 + 5 = 35 on
		// DOS, but stays 30 on the FM-Towns.
		vm._viewTop = 5;
		vm._string[0].xpos = 40;
		vm._string[0].ypos = 30;
		vm._charset->_hasMask = true;
		vm._charset->_textScreenID = Quarn::kRoomScreen;
		// Row 12 of the room screen lies within the kept rectangle's rows 10 to 19. Column 16 is
		// within its columns 8 to 39 and column 100 is not, so the two pixels show how far the
		// clearing reached.
		const int textRow = room.top + 12;
		byte *inside = (byte *)vm._textSurface.getBasePtr(16, textRow);
		byte *outside = (byte *)vm._textSurface.getBasePtr(100, textRow);
		*inside = *outside = 7;
		// A left edge of -1 marks that no rectangle is kept, and stopTalk() has to leave that mark
		// behind in every row.
		vm._townsSavedStr = row.kept ? Common::Rect(8, room.top + 10, 40, room.top + 20) : Common::Rect(-1, -1, -1, -1);

		vm._keepText = true;
		EXPECT_EQ(r.rig.expectFatal([&] { vm.stopTalk(); }), "");
		EXPECT_FALSE(vm._keepText);
		// Compares with the 7 written above, not with a cleared value, so the test does not depend
		// on what the clearing writes.
		EXPECT_EQ(*inside == 7, !row.insideCleared);
		EXPECT_EQ(*outside == 7, !row.outsideCleared);
		EXPECT_EQ(vm._charset->_hasMask, row.textLeft);
		EXPECT_EQ(vm._townsSavedStr.left, -1);
		EXPECT_EQ(vm._nextLeft, 40);
		EXPECT_EQ(vm._nextTop, row.nextTop) << "the FM-Towns pen ignores the view's offset";
	}
}

TEST(QuarnTalk, TheTalkScriptRunsOnlyForANewFrame) {
	TalkRig r(5);
	QuarnEngine &vm = r.vm();
	// The script copies its first two arguments, the actor's number and the frame, into variables
	// 100 and 101, where the test can see whether it ran and with what.
	r.rig.setScript(30, "move V100, L0\nmove V101, L1\nstopObjectCode");
	Actor &a = *vm._actors[2];
	a._talkScript = 30;
	TVAR(vm, VAR_TALK_ACTOR) = 2;
	a._frame = 4;
	EXPECT_EQ(r.rig.expectFatal([&] { a.runActorTalkScript(4); }), "");
	EXPECT_EQ(vm._quarnVars[101], 0) << "the frame it already shows";
	EXPECT_EQ(r.rig.expectFatal([&] { a.runActorTalkScript(5); }), "");
	EXPECT_EQ(vm._quarnVars[100], 2);
	EXPECT_EQ(vm._quarnVars[101], 5);
	TVAR(vm, VAR_TALK_ACTOR) = 0;
	// The run before left 5 here, which would hide whether the script stayed idle. Frame 6 is new
	// to the actor, so only the missing talker can hold it back.
	vm._quarnVars[101] = 0;
	EXPECT_EQ(r.rig.expectFatal([&] { a.runActorTalkScript(6); }), "");
	EXPECT_EQ(vm._quarnVars[101], 0) << "nobody talks";
}

TEST(QuarnTalk, ManiacMansionsTalkColoursByVersion) {
	for (int version : {0, 1}) {
		SCOPED_TRACE(version);
		// Uses ScriptRig directly, because TalkRig would overwrite the talk colours that the reset
		// gives and that this test reads.
		ScriptRig rig(version, 0, Quarn::GID_MANIAC, Common::kPlatformDOS);
		rig.prepareActorsAndObjects();
		QuarnEngine &vm = rig.vm();
		EXPECT_EQ(vm._actors[5]->_talkColor, version == 0 ? 15 : 1);
		EXPECT_EQ(vm._actors[9]->_talkColor, version == 0 ? 15 : 12);
		EXPECT_EQ(vm._actors[1]->_talkColor, 7);
	}
}

} // namespace
