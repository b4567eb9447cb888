// The version-6 room, camera, box, palette, resource and sound instructions on the script rig,
// and room changes in written games: each sub-instruction as a row followed by a mark that shows
// it popped exactly its own operands, the games' corrections, and the bad operands they refuse.

#include "../gfx/gfx_rig.h"
#include "../resource_game.h"
#include "common/config-manager.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/sound/sound.h"
#include "game_folder.h"
#include "script_rig.h"
#include "script_v6_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

// Gives the text of the fatal error, or an empty string when the code ran through. Tests therefore
// compare with "" for success and look for a part of the message otherwise.
std::string runThenMark(ScriptRig &rig, const std::string &code) {
	return QuarnTest::runThenMarkV6(rig, code);
}

using QuarnTest::pushes;

void allocateResources(QuarnEngine &vm) {
	// Each type gets the numbers 0 to 199. Tests create resources inside that range and use
	// numbers such as 5000 or -3 for those that the manager doesn't hold. This must run before any
	// createResource.
	for (ResType t : {rtScript, rtSound, rtCostume, rtRoom, rtCharset, rtString, rtMatrix})
		vm._res->allocResTypeData(t, 0, 200, kResModeDynamic);
	vm._numCharsets = 10;
}

// A current room 1 of the given blocks, with a ramp for its palette.
void putRoom(QuarnEngine &vm, const std::vector<QuarnTest::Bytes> &blocks) {
	// Colour i is (i, 255 - i, i * 7), the last cut to a byte: colour 40 ends in 280 - 256 = 24.
	// Neighbouring entries and the three channels differ, so a colour read from the wrong place
	// shows.
	QuarnTest::Bytes clut;
	for (int i = 0; i < 256; ++i)
		clut.insert(clut.end(), {(byte)i, (byte)(255 - i), (byte)(i * 7)});
	// The palette block comes first and the given blocks keep their order, which matters to the
	// box tests, where a set is found by its place among blocks of the same tag.
	std::vector<QuarnTest::Bytes> all = {QuarnTest::block("CLUT", clut)};
	all.insert(all.end(), blocks.begin(), blocks.end());
	const QuarnTest::Bytes room = QuarnTest::room(640, 128, 0, all);
	// Removing the old room lets a test call this again with other blocks, as the table of bad box
	// sets does on one rig.
	vm._res->nukeResource(rtRoom, 1);
	memcpy(vm._res->createResource(rtRoom, 1, (uint32)room.size()), room.data(), room.size());
	// This makes the room's data available without entering it: no entry script runs, and
	// _currentRoom stays as it was. A test that needs the current room sets it itself.
	vm._roomResource = 1;
}

TEST(ScriptV6Room, EveryInstructionOfTheFamilyHasItsHandler) {
	const std::set<std::string> family = {
	    "o6_loadRoom",         "o6_loadRoomWithEgo", "o6_pseudoRoom",     "o6_roomOps",           "o6_setBoxFlags",
	    "o6_createBoxMatrix",  "o6_setBoxSet",       "o6_panCameraTo",    "o6_actorFollowCamera", "o6_setCameraAt",
	    "o6_resourceRoutines", "o6_getPixel",        "o6_drawBox",        "o6_startSound",        "o6_stopSound",
	    "o6_startMusic",       "o6_stopMusic",       "o6_isSoundRunning", "o6_soundKludge"};
	ScriptRig rig(6);
	std::set<std::string> seen;
	// The whole table is walked, and names are gathered in a set, so it doesn't matter which byte
	// a handler sits on or whether it sits on several. Entries without a handler have no
	// description and are passed over. A handler that is absent shows as a name lacking in `seen`.
	for (int b = 0; b < 256; ++b) {
		const OpcodeEntry &e = rig.vm()._opcodes[b];
		if (e.desc && family.count(e.desc))
			seen.insert(e.desc);
	}
	EXPECT_EQ(seen, family);
}

TEST(ScriptV6Room, PseudoRoomsMapOnlyTheNumbersAbove127) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	// The list 130, 131, 5 has its count 3 on top and the room 12 below it. The mapper is indexed
	// by the low seven bits, so 130 lands in cell 2 and 131 in cell 3.
	EXPECT_EQ(runThenMark(rig, pushes({12, 130, 131, 5, 3}) + "pseudoRoom"), "");
	EXPECT_EQ(vm._resourceMapper[2], 12);
	EXPECT_EQ(vm._resourceMapper[3], 12);
	// Counting the used cells catches a stray write anywhere in the mapper. It relies on a new
	// engine starting with a mapper full of zeros.
	int mapped = 0;
	for (byte m : vm._resourceMapper)
		mapped += m != 0;
	EXPECT_EQ(mapped, 2) << "5 maps nothing";
	// A room the mapper cannot hold would become another.
	EXPECT_TRUE(contains(runThenMark(rig, pushes({300, 130, 1}) + "pseudoRoom"),
	                     "o6_pseudoRoom: room 300 is out of bounds (0,255)"));
	// The room is checked before the mapper is written, so the earlier entry for 130 survives the
	// refused instruction.
	EXPECT_EQ(vm._resourceMapper[2], 12);
	EXPECT_TRUE(
	    contains(runThenMark(rig, pushes({12, 101}) + "pseudoRoom"), "Too many items 101 in stack list, max 100"));
}

// One instruction with its operands, and what the engine must look like afterwards. The last three
// fields have defaults, so that rows about the game-specific corrections alone need to name a game
// id, the enhancement bits or a script number.
struct Row {
	const char *name;
	std::string code;
	std::function<void(ScriptRig &)> check;
	byte id = QuarnTest::Harness::kTestGameIdByte;
	int enhancements = 0;
	int script = 1;
};

// The rows' engine: a 640-pixel room 1 whose palette is a ramp, a current palette apart from it,
// strings 20 to 22 as a fade's targets, and a shadow table.
void prepareRoomOps(ScriptRig &rig) {
	QuarnEngine &vm = rig.vm();
	allocateResources(vm);
	putRoom(vm, {});
	// A flat 7 differs from the room's ramp, so a colour written by an instruction stands out from
	// one that was never touched.
	memset(vm._currentPalette, 7, sizeof(vm._currentPalette));
	// One string for each colour channel, filled with 40, 80 and 120. The fade takes the number of
	// the first, 20, and the three different values show a channel taken from the wrong string.
	for (int k = 0; k < 3; ++k)
		memset(vm._res->createResource(rtString, 20 + k, 256), 40 * (k + 1), 256);
	// The table is replaced by one of exactly 256 zero bytes. sameAsCalling compares that many
	// bytes of two engines, so both need a table of this size with the same start.
	free(vm._shadowPalette);
	vm._shadowPalette = (byte *)calloc(256, 1);
	// The width decides the scroll limits that the first rows expect. It is set directly, because
	// putRoom doesn't go through a room change.
	vm._roomWidth = 640;
	// Cycles are numbered from 1 in scripts, so this is cycle 2. The row that stops it has to turn
	// 9 into 0, which it couldn't show on a cycle already at 0.
	vm._colorCycle[1].delay = 9;
}

// Whether the instruction left the colours, the shadow table and the fade as the service
// called directly leaves them on a rig prepared alike.
testing::AssertionResult sameAsCalling(ScriptRig &rig, const std::function<void(QuarnEngine &)> &call) {
	// The second engine goes through the same preparation as the rig under test. Any difference
	// afterwards then comes from the instruction: operands popped in the wrong order, or passed on
	// in the wrong place.
	ScriptRig direct(6);
	prepareRoomOps(direct);
	call(direct.vm());
	const QuarnEngine &a = rig.vm(), &b = direct.vm();
	if (memcmp(a._currentPalette, b._currentPalette, sizeof(a._currentPalette)))
		return testing::AssertionFailure() << "the palettes differ";
	if (memcmp(a._shadowPalette, b._shadowPalette, 256))
		return testing::AssertionFailure() << "the shadow tables differ";
	// Only the range and the counter of the fade are compared, which is enough to tell whether it
	// was started with the same start, end and time.
	if (a._palManipStart != b._palManipStart || a._palManipEnd != b._palManipEnd ||
	    a._palManipCounter != b._palManipCounter)
		return testing::AssertionFailure() << "the fades differ";
	return testing::AssertionSuccess();
}

void runRows(const std::vector<Row> &rows) {
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		// Each row gets an engine of its own, because the operations change lasting state such as
		// the palette, the camera limits and the shake flag. It also lets each row choose its game
		// and enhancements.
		ScriptRig rig(6, 0, row.id, Common::kPlatformDOS, row.enhancements);
		prepareRoomOps(rig);
		// The mark serves script 1. A row with another number is about a correction tied to that
		// number, so it has to run as that script, and it is ended with stopObjectCode by hand.
		if (row.script == 1) {
			ASSERT_EQ(runThenMark(rig, row.code), "");
		} else {
			rig.prepareActorsAndObjects();
			ASSERT_EQ(rig.runAs(row.script, row.code + "\nstopObjectCode"), "");
		}
		row.check(rig);
	}
}

TEST(ScriptV6Room, RoomOperations) {
	// The delay rows follow from a division of 0x4000 = 16384 by 76 times the operand. A delay of
	// 1 gives 16384 / 76 = 215, and 3 gives 16384 / 228 = 71, both rounded down. A delay of 0
	// can't be divided by and stops the cycle instead. The cycle number lies below the delay, and
	// cycle 16 is stored at index 15.
	const std::vector<Row> rows = {
	    {"scroll limits clamp to half the screen", pushes({0, 10000}) + "roomOps b:172",
	     [](ScriptRig &rig) {
		     // Half of the 320-pixel screen is 160, so in a room of 640 the camera's centre may go
		     // from 160 to 640 - 160 = 480. The operands 0 and 10000 lie outside on either side
		     // and are pulled in.
		     EXPECT_EQ(TVAR(rig.vm(), VAR_CAMERA_MIN_X), 160);
		     EXPECT_EQ(TVAR(rig.vm(), VAR_CAMERA_MAX_X), 480);
	     }},
	    {"scroll limits inside the room stay", pushes({200, 300}) + "roomOps b:172",
	     [](ScriptRig &rig) {
		     EXPECT_EQ(TVAR(rig.vm(), VAR_CAMERA_MIN_X), 200);
		     EXPECT_EQ(TVAR(rig.vm(), VAR_CAMERA_MAX_X), 300);
	     }},
	    {"the room area's rows", pushes({8, 150}) + "roomOps b:174",
	     [](ScriptRig &rig) {
		     EXPECT_EQ(rig.vm()._virtscr[kRoomScreen].top, 8);
		     // The operands are the first row and the row after the last, so the height is 150 - 8
		     // = 142.
		     EXPECT_EQ(rig.vm()._virtscr[kRoomScreen].h, 142);
	     }},
	    {"a palette entry", pushes({10, 20, 30, 5}) + "roomOps b:175",
	     [](ScriptRig &rig) {
		     // Three bytes make a colour, so entry 5 starts at byte 15. The index lies on top of
		     // the stack, above blue, green and red.
		     EXPECT_EQ(rig.vm()._currentPalette[15], 10);
		     EXPECT_EQ(rig.vm()._currentPalette[16], 20);
		     EXPECT_EQ(rig.vm()._currentPalette[17], 30);
	     }},
	    {"shake on", "roomOps b:176", [](ScriptRig &rig) { EXPECT_TRUE(rig.vm()._shakeEnabled); }},
	    {"shake off", "roomOps b:177", [](ScriptRig &rig) { EXPECT_FALSE(rig.vm()._shakeEnabled); }},
	    {"darken evenly", pushes({64, 16, 31}) + "roomOps b:179",
	     [](ScriptRig &rig) {
		     // This comes first because the comparison below would also pass if neither engine had
		     // changed a colour. Entry 16 is the first of the range given.
		     EXPECT_NE(rig.vm()._currentPalette[3 * 16], 7);
		     // The one strength given, 64, is used for red, green and blue alike.
		     EXPECT_TRUE(sameAsCalling(rig, [](QuarnEngine &vm) { vm.darkenPalette(64, 64, 64, 16, 31); }));
	     }},
	    {"a save request keeps the low bytes", pushes({0x201, 0x103}) + "roomOps b:180",
	     [](ScriptRig &rig) {
		     // The slot lies on top and the flag below it. 0x103 keeps 3 and 0x201 keeps 1, since
		     // both fields take the low byte alone.
		     EXPECT_EQ(rig.vm()._saveLoadSlot, 3);
		     EXPECT_EQ(rig.vm()._saveLoadFlag, 1);
		     EXPECT_TRUE(rig.vm()._saveTemporaryState);
		     EXPECT_EQ(rig.vm()._saveSoundState, 0) << "only the tentacle game keeps the sound state";
	     }},
	    {"the tentacle game keeps the sound state of a slot", pushes({2, 4}) + "roomOps b:180",
	     [](ScriptRig &rig) {
		     EXPECT_EQ(rig.vm()._saveLoadFlag, 2);
		     // It takes this game, and a slot other than 0, for the sound state to be kept. The
		     // next row gives slot 0x100, whose low byte is 0, so the test for 0 is made on the
		     // cut number.
		     EXPECT_EQ(rig.vm()._saveSoundState, 1);
	     },
	     GID_TENTACLE},
	    {"and not of slot 0", pushes({2, 0x100}) + "roomOps b:180",
	     [](ScriptRig &rig) { EXPECT_EQ(rig.vm()._saveSoundState, 0); }, GID_TENTACLE},
	    {"the next room's effects", pushes({0x0302}) + "roomOps b:181",
	     [](ScriptRig &rig) {
		     // One operand carries both effects: of 0x0302 the low byte 2 is the fade-in and the
		     // high byte 3 the fade-out.
		     EXPECT_EQ(rig.vm()._switchRoomEffect, 2) << "the fade-in";
		     EXPECT_EQ(rig.vm()._switchRoomEffect2, 3) << "the fade-out";
	     }},
	    {"effect 0 fades in now", pushes({0}) + "roomOps b:181",
	     [](ScriptRig &rig) {
		     // An operand of 0 doesn't set the effects for later; it runs the fade-in at once,
		     // which raises the flag checked here.
		     EXPECT_TRUE(rig.vm()._screenEffectFlag) << "faded in";
		     EXPECT_EQ(rig.vm()._switchRoomEffect, 0);
	     }},
	    {"darken by colour", pushes({10, 20, 30, 1, 200}) + "roomOps b:182",
	     [](ScriptRig &rig) {
		     EXPECT_TRUE(sameAsCalling(rig, [](QuarnEngine &vm) { vm.darkenPalette(10, 20, 30, 1, 200); }));
	     }},
	    {"the shadow palette", pushes({256, 128, 64, 0, 255}) + "roomOps b:183",
	     [](ScriptRig &rig) {
		     // The script gives five operands: three scales, then the first and last colour. The
		     // start 0 and end 256 of the table are supplied by the instruction.
		     EXPECT_TRUE(
		         sameAsCalling(rig, [](QuarnEngine &vm) { vm.setShadowPalette(256, 128, 64, 0, 255, 0, 256); }));
	     }},
	    {"a palette fade", pushes({20, 16, 255, 30}) + "roomOps b:186",
	     [](ScriptRig &rig) {
		     // The operands stay in the order in which they were pushed: the string number 20, the
		     // colours 16 to 255 and the time 30. The check on 16 makes sure that a fade began at
		     // all, before the comparison with the direct call.
		     EXPECT_EQ(rig.vm()._palManipStart, 16);
		     EXPECT_TRUE(sameAsCalling(rig, [](QuarnEngine &vm) { vm.palManipulateInit(20, 16, 255, 30); }));
	     }},
	    {"a cycle of delay 1", pushes({1, 1}) + "roomOps b:187",
	     [](ScriptRig &rig) { EXPECT_EQ(rig.vm()._colorCycle[0].delay, 215); }},
	    {"a cycle of delay 3", pushes({16, 3}) + "roomOps b:187",
	     [](ScriptRig &rig) { EXPECT_EQ(rig.vm()._colorCycle[15].delay, 0x4000 / 228); }},
	    {"a cycle of delay 0 stops", pushes({2, 0}) + "roomOps b:187",
	     [](ScriptRig &rig) { EXPECT_EQ(rig.vm()._colorCycle[1].delay, 0); }},
	    {"a palette of the room", pushes({3}) + "roomOps b:213",
	     [](ScriptRig &rig) { EXPECT_EQ(rig.vm()._curPalIndex, 3); }},
	    {"samnmax's script 64 refreshes the palette instead", pushes({3}) + "roomOps b:213",
	     [](ScriptRig &rig) {
		     // The palette number stays 0, and the range 0 to 255 marks all colours as changed.
		     // The correction needs the game, the enhancement bit 0x2 and script 64 together; the
		     // two rows after this one each take one of them away.
		     EXPECT_EQ(rig.vm()._curPalIndex, 0);
		     EXPECT_EQ(rig.vm()._palDirtyMin, 0);
		     EXPECT_EQ(rig.vm()._palDirtyMax, 255);
	     },
	     GID_SAMNMAX, 0x2, 64},
	    {"but not without its enhancement", pushes({3}) + "roomOps b:213",
	     [](ScriptRig &rig) { EXPECT_EQ(rig.vm()._curPalIndex, 3); }, GID_SAMNMAX, 0, 64},
	    {"nor in another script", pushes({3}) + "roomOps b:213",
	     [](ScriptRig &rig) { EXPECT_EQ(rig.vm()._curPalIndex, 3); }, GID_SAMNMAX, 0x2, 63},
	};
	runRows(rows);

	// In a room narrower than the screen both limits are the room's width less half the screen.
	ScriptRig narrow(6);
	// With a width of 200 the lowest limit would be 160 and the highest 200 - 160 = 40, so they
	// cross. Both then take the value 40, whatever the operands say.
	narrow.vm()._roomWidth = 200;
	EXPECT_EQ(runThenMark(narrow, pushes({0, 10000}) + "roomOps b:172"), "");
	EXPECT_EQ(TVAR(narrow.vm(), VAR_CAMERA_MIN_X), 40);
	EXPECT_EQ(TVAR(narrow.vm(), VAR_CAMERA_MAX_X), 40);
}

TEST(ScriptV6Room, RoomOperationsRefuseBadOperands) {
	// A word operand reaches no further than 32767, so the large delay is made on the stack: 30000
	// * 30000 = 900000000 still fits an int32, but is refused before it is scaled. For the screen
	// rows, a bottom row above the top row is refused just as a row outside the 200 lines is. The
	// cycle rows use 0 and 17, the nearest numbers outside 1 to 16.
	const struct {
		std::string code;
		const char *message;
	} rows[] = {
	    {"roomOps b:184", "save string not implemented"},
	    {"roomOps b:185", "load string not implemented"},
	    {"roomOps b:178", "o6_roomOps: default case 178"},
	    {"roomOps b:0", "o6_roomOps: default case 0"},
	    {pushes({0, 1}) + "roomOps b:187", "o6_roomOps: 187: color cycle 0 is out of bounds (1,16)"},
	    {pushes({17, 1}) + "roomOps b:187", "o6_roomOps: 187: color cycle 17 is out of bounds (1,16)"},
	    {pushes({1, -1}) + "roomOps b:187", "o6_roomOps: 187: delay -1 is out of bounds"},
	    {pushes({1, 30000}) + "pushWord 30000\nmul\nroomOps b:187",
	     "o6_roomOps: 187: delay 900000000 is out of bounds"},
	    {pushes({100, 50}) + "roomOps b:174", "o6_roomOps: 174: bottom row 50 is out of bounds (100,200)"},
	    {pushes({-1, 50}) + "roomOps b:174", "o6_roomOps: 174: top row -1 is out of bounds (0,200)"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.code);
		ScriptRig rig(6);
		QuarnEngine &vm = rig.vm();
		// All sixteen cycles get different delays, 1 to 16, so that a refused operand that had
		// still written to some cycle would be seen, even on a neighbour of the one named.
		uint16 delays[16];
		for (int i = 0; i < 16; ++i)
			delays[i] = vm._colorCycle[i].delay = (uint16)(i + 1);
		const std::string err = runThenMark(rig, row.code);
		EXPECT_TRUE(contains(err, row.message)) << err;
		for (int i = 0; i < 16; ++i)
			EXPECT_EQ(vm._colorCycle[i].delay, delays[i]);
	}
}

// ---- Boxes ----

// A box set's block: its tag and a payload of the given bytes.
QuarnTest::Bytes boxBlock(const char *tag, std::initializer_list<byte> payload) {
	return QuarnTest::block(tag, QuarnTest::Bytes(payload));
}

TEST(ScriptV6Room, BoxSetsCopyTheirBlocksIntoTheMatrices) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	allocateResources(vm);
	// Two sets with payloads of different content and length. The blocks of both kinds alternate,
	// so each kind has to be counted on its own to find the second one.
	putRoom(vm, {boxBlock("BOXD", {1, 2, 3}), boxBlock("BOXM", {4}), boxBlock("BOXD", {5, 6}),
	             boxBlock("BOXM", {7, 8, 9, 10})});
	// The operand is one more than the place of the set: 2 takes the first BOXD and the first
	// BOXM, and 3 takes the second of each.
	const struct {
		int set;
		QuarnTest::Bytes boxd, boxm;
	} rows[] = {{2, {1, 2, 3}, {4}}, {3, {5, 6}, {7, 8, 9, 10}}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.set);
		EXPECT_EQ(runThenMark(rig, pushes({row.set}) + "setBoxSet"), "");
		// Matrix 2 holds the boxes and matrix 1 the routes between them. The addresses are asked
		// for anew for each set, since the instruction stores the blocks as new resources.
		const byte *d = vm.getResourceAddress(rtMatrix, 2), *m = vm.getResourceAddress(rtMatrix, 1);
		ASSERT_TRUE(d && m);
		// The size is compared along with the bytes. The second set's boxes are shorter than the
		// first's, so a stale third byte would show, and so would a block header copied along with
		// its payload.
		EXPECT_EQ(QuarnTest::Bytes(d, d + vm.getResourceSize(rtMatrix, 2)), row.boxd);
		EXPECT_EQ(QuarnTest::Bytes(m, m + vm.getResourceSize(rtMatrix, 1)), row.boxm);
	}

	// The messages name the set after 1 has been taken off the operand, which is why operand 1
	// reports set 0 and operand 0 reports set -1. With one set in the room, operand 3 asks for a
	// second that isn't there. The boxes are looked for before the routes, so a room with BOXD
	// alone fails at the mboxes.
	const struct {
		int set;
		std::vector<QuarnTest::Bytes> blocks;
		const char *message;
	} bad[] = {
	    {1, {boxBlock("BOXD", {1}), boxBlock("BOXM", {1})}, "o6_setBoxSet: Can't find dboxes for set 0"},
	    {0, {boxBlock("BOXD", {1}), boxBlock("BOXM", {1})}, "o6_setBoxSet: Can't find dboxes for set -1"},
	    {3, {boxBlock("BOXD", {1}), boxBlock("BOXM", {1})}, "o6_setBoxSet: Can't find dboxes for set 2"},
	    {2, {boxBlock("BOXD", {1})}, "o6_setBoxSet: Can't find mboxes for set 1"},
	    // A block whose size is shorter than its own header.
	    {2, {{'B', 'O', 'X', 'D', 0, 0, 0, 4}, boxBlock("BOXM", {1})}, "the dboxes block of set 1 is 4 bytes"},
	};
	for (const auto &row : bad) {
		SCOPED_TRACE(row.message);
		putRoom(vm, row.blocks);
		EXPECT_TRUE(contains(runThenMark(rig, pushes({row.set}) + "setBoxSet"), row.message));
	}
}

TEST(ScriptV6Room, BoxFlagsAndTheRouteTable) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	allocateResources(vm);
	// Boxes 0 to 4 in a row, each sharing an edge with the next.
	std::vector<byte> boxes = {5, 0};
	// The data begins with the number of boxes as two bytes, low byte first. Each box then takes
	// 20 bytes, eight 16-bit coordinates and four bytes more, so the whole is 2 + 5 * 20 = 102
	// bytes.
	for (int box = 0; box < 5; ++box) {
		const int16 left = (int16)(100 * box), right = (int16)(100 * box + 100);
		// The corners go round the box from the upper left one. Box 1 spans x from 100 to 200 and
		// shares the edge at 200 with box 2, which is what makes the two neighbours.
		const int16 corners[8] = {left, 0, right, 0, right, 50, left, 50};
		for (int16 c : corners) {
			// Coordinates are stored low byte first whatever the host's byte order, so they are
			// taken apart by hand: 400 is 0x190 and becomes 0x90, 0x01.
			boxes.push_back((byte)c);
			boxes.push_back((byte)(c >> 8));
		}
		boxes.insert(boxes.end(), {0, 0, 255, 0});
	}
	// Matrix 2 is where setBoxSet puts a room's boxes, so createBoxMatrix finds these as if a room
	// had brought them.
	memcpy(vm._res->createResource(rtMatrix, 2, (uint32)boxes.size()), boxes.data(), boxes.size());
	// Actor 2 stands in the room, actor 3 elsewhere: the new matrix puts actor 2 on its box again.
	rig.prepareActorsAndObjects();
	vm._currentRoom = 1;
	Actor &inRoom = *vm._actors[2], &away = *vm._actors[3];
	inRoom._room = 1;
	inRoom._visible = true;
	// x = 150 lies in the middle of box 1, which spans 100 to 200, so putting the actor back on
	// its box needn't move it.
	inRoom._pos = Common::Point(150, 25);
	away._room = 2;
	// Both actors start on box 0 without a redraw due. For actor 2 the change to box 1 then proves
	// the new placement, and for actor 3 the unchanged values prove that actors in other rooms are
	// passed over.
	inRoom._walkbox = away._walkbox = 0;
	inRoom._needRedraw = away._needRedraw = false;
	EXPECT_EQ(runThenMark(rig, "createBoxMatrix"), "");
	// The boxes form a chain, so the way from 2 to 4 leads through 3.
	ASSERT_EQ(vm.getNextBox(2, 4), 3);
	EXPECT_TRUE(inRoom._needRedraw);
	EXPECT_EQ(inRoom._walkbox, 1) << "on the box under its feet";
	EXPECT_EQ(inRoom._pos, Common::Point(150, 25));
	EXPECT_FALSE(away._needRedraw);
	EXPECT_EQ(away._walkbox, 0);
	// The value is popped before the list.
	EXPECT_EQ(runThenMark(rig, pushes({3, 1, 2, 0x80}) + "setBoxFlags\ncreateBoxMatrix"), "");
	// The flags 0x80 lie on top, then the count 2, then the list 3, 1. Box 2 is not in the list
	// but is the list's count, so a wrong popping order would be seen there.
	EXPECT_EQ(vm.getBoxFlags(3), 0x80);
	EXPECT_EQ(vm.getBoxFlags(1), 0x80);
	EXPECT_EQ(vm.getBoxFlags(2), 0);
	// Box 3 is the only link between 2 and 4. With it invisible there is no next box, and -1 is
	// the answer for no route. The flags alone change nothing here until createBoxMatrix runs
	// again.
	EXPECT_EQ(vm.getNextBox(2, 4), -1) << "the route table is rebuilt without the invisible box";
	// The count 66 is refused before any box is popped, so the list itself needn't be on the
	// stack.
	EXPECT_TRUE(contains(runThenMark(rig, pushes({66, 0}) + "setBoxFlags"), "Too many items 66 in stack list, max 65"));
}

// ---- The camera, resources and the screen ----

TEST(ScriptV6Room, CameraInstructions) {
	ScriptRig rig(6);
	rig.prepareActorsAndObjects();
	QuarnEngine &vm = rig.vm();
	EXPECT_EQ(runThenMark(rig, pushes({400}) + "setCameraAt"), "");
	EXPECT_EQ(vm._camera.mode, 1) << "the normal mode";
	// destX is checked rather than the current position, as it keeps the number asked for even
	// when the room's limits hold the camera elsewhere.
	EXPECT_EQ(vm._camera.destX, 400) << "the camera itself stops at the room's limits";
	// The earlier 400 is still the destination here, so the change to 200 and to the pan mode can
	// both be seen.
	EXPECT_EQ(runThenMark(rig, pushes({200}) + "panCameraTo"), "");
	EXPECT_EQ(vm._camera.mode, 3) << "the pan mode";
	EXPECT_EQ(vm._camera.destX, 200);
	EXPECT_EQ(runThenMark(rig, pushes({3}) + "actorFollowCamera"), "");
	EXPECT_EQ(vm._camera.follows, 3);
}

TEST(ScriptV6Room, ResourceRoutines) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	allocateResources(vm);
	ResourceManager &res = *vm._res;
	// Script numbers from 150 on are local ones, which live inside their room. This makes 160 a
	// local script for the lock instruction, although a resource of that number exists.
	vm._numGlobalScripts = 150;
	// Room numbers above 127 go through the mapper by their low seven bits: 130 is cell 2 and so
	// means room 7.
	vm._resourceMapper[2] = 7;
	// Numbers 5 and 7 are the ones worked on, 160 is for the local script. All of them exist
	// before the instructions run, so that a lock has something to hold.
	for (ResType t : {rtScript, rtSound, rtCostume, rtRoom})
		for (int n : {5, 7, 160})
			res.createResource(t, (ResId)n, 16);
	// Locks of 108 to 111, through the mapper for rooms; a local script is not locked.
	EXPECT_EQ(runThenMark(rig, pushes({5}) + "resourceRoutines b:108\n" + pushes({160}) + "resourceRoutines b:108\n" +
	                               pushes({5}) + "resourceRoutines b:109\n" + pushes({5}) + "resourceRoutines b:110\n" +
	                               pushes({130}) + "resourceRoutines b:111"),
	          "");
	EXPECT_TRUE(res.isLocked(rtScript, 5));
	EXPECT_FALSE(res.isLocked(rtScript, 160));
	EXPECT_TRUE(res.isLocked(rtSound, 5));
	EXPECT_TRUE(res.isLocked(rtCostume, 5));
	EXPECT_TRUE(res.isLocked(rtRoom, 7));
	// Together with the check on room 7 this shows that the mapped number was locked, and not the
	// one in the script.
	EXPECT_FALSE(res.isLocked(rtRoom, 130));
	EXPECT_EQ(runThenMark(rig, pushes({5}) + "resourceRoutines b:112\n" + pushes({5}) + "resourceRoutines b:113\n" +
	                               pushes({5}) + "resourceRoutines b:114\n" + pushes({130}) + "resourceRoutines b:115"),
	          "");
	// 112 to 115 undo the locks of 108 to 111 and use the same numbers, the rooms again through
	// the mapper, so room 7 is the one looked at.
	for (ResType t : {rtScript, rtSound, rtCostume, rtRoom})
		EXPECT_FALSE(res.isLocked(t, t == rtRoom ? 7 : 5)) << nameOfResType(t);
	// 104 to 107 make a resource the next to go, keeping its lock.
	res.lock(rtCostume, 7);
	EXPECT_EQ(runThenMark(rig, pushes({7}) + "resourceRoutines b:104\n" + pushes({7}) + "resourceRoutines b:105\n" +
	                               pushes({7}) + "resourceRoutines b:106\n" + pushes({7}) + "resourceRoutines b:107"),
	          "");
	// The mask takes the counter out of the flags, so that other bits there don't disturb the
	// comparison. The counter tells how long ago a resource was used, and 127 makes it the first
	// choice when room is needed. Room number 7 isn't above 127 and is used as it stands.
	for (ResType t : {rtScript, rtSound, rtCostume, rtRoom})
		EXPECT_EQ(res._types[t][7]._flags & kResCounterMask, 127) << nameOfResType(t);
	EXPECT_TRUE(res.isLocked(rtCostume, 7));
	// 100 to 103 on loaded resources leave them be; 119 pops the room on top, then the object.
	EXPECT_EQ(runThenMark(rig, pushes({5}) + "resourceRoutines b:100\n" + pushes({5}) + "resourceRoutines b:101\n" +
	                               pushes({5}) + "resourceRoutines b:102\n" + pushes({5}) + "resourceRoutines b:103"),
	          "");
	// The resource was loaded before, and loading it again must neither fail nor drop it.
	EXPECT_TRUE(res.isResourceLoaded(rtScript, 5));
	// The rig has no room 3 to take object 444 from: the loader names the room it popped.
	EXPECT_TRUE(contains(runThenMark(rig, pushes({444, 3}) + "resourceRoutines b:119"),
	                     "findObjectInRoom: failed getting roomptr to 3"));
	// 117 loads a charset and takes its colours; 118 frees it; one beyond the game's is refused
	// by the charsets' own checks.
	byte *charset = res.createResource(rtCharset, 2, 40);
	// Each byte holds its own offset, so a colour tells where it was read from.
	for (int i = 0; i < 40; ++i)
		charset[i] = (byte)i;
	EXPECT_EQ(runThenMark(rig, pushes({2}) + "resourceRoutines b:117"), "");
	// Colour i comes from offset 13 + i of the charset: colour 1 from 14 and colour 15 from 28.
	EXPECT_EQ(vm._charsetData[2][1], 14);
	EXPECT_EQ(vm._charsetData[2][15], 28);
	EXPECT_TRUE(
	    contains(runThenMark(rig, pushes({30}) + "resourceRoutines b:117"), "charset 30 beyond the colour table"));
	EXPECT_EQ(runThenMark(rig, pushes({2}) + "resourceRoutines b:118"), "");
	EXPECT_FALSE(res.isResourceLoaded(rtCharset, 2));
	// 12 lies beyond the 10 charsets set in allocateResources, though still inside the 200
	// resource slots, so it is the charset count that refuses it.
	EXPECT_TRUE(contains(runThenMark(rig, pushes({12}) + "resourceRoutines b:118"), "charset 12 is out of bounds"));

	// 99 and 120 are the numbers just outside the family of 100 to 119. They get an operand to
	// pop, while 116 is given none.
	const struct {
		std::string code;
		const char *message;
	} bad[] = {
	    {"resourceRoutines b:116", "clear heap not working yet"},
	    {pushes({1}) + "resourceRoutines b:99", "o6_resourceRoutines: default case 99"},
	    {pushes({1}) + "resourceRoutines b:120", "o6_resourceRoutines: default case 120"},
	};
	for (const auto &row : bad)
		EXPECT_TRUE(contains(runThenMark(rig, row.code), row.message)) << row.code;
	// Numbers the manager does not hold: locks are its warnings, an expiry its fatal refusal.
	EXPECT_EQ(runThenMark(rig, pushes({5000}) + "resourceRoutines b:109\n" + pushes({-3}) + "resourceRoutines b:111"),
	          "");
	EXPECT_TRUE(contains(runThenMark(rig, pushes({5000}) + "resourceRoutines b:105"),
	                     "setResourceCounter: Sound 5000 is not a slot"));
}

TEST(ScriptV6Room, PixelsAndBoxesOfTheScreen) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	vm.initScreens(16, 160);
	VirtScreen &vs = vm._virtscr[kRoomScreen];
	ASSERT_NE(vs.getPixels(), nullptr);
	memset(vs.getPixels(), 3, (size_t)vs.pitch * vs.h);
	// The operands are two corners and the colour, and both corners belong to the box: (12, 22) is
	// painted, while (13, 22) keeps the background 3.
	EXPECT_EQ(runThenMark(rig, pushes({10, 20, 12, 22, 9}) + "drawBox"), "");
	// The corner points (0, 16) and (319, 159) are the outermost that still give a pixel. One step
	// further to the side, or a line that belongs to no screen, gives -1, a value that no byte
	// pixel can have.
	const struct {
		int x, y;
		int32 pixel;
	} rows[] = {
	    {10, 20, 9},   {12, 22, 9},  {13, 22, 3},   {0, 16, 3},   {319, 159, 3},
	    {320, 20, -1}, {-1, 20, -1}, {10, 500, -1}, {10, -1, -1},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
		// getPixel leaves its result on the stack, so these runs are ended by hand and the stack
		// is read directly. It has to be emptied first for the result to be at index 0.
		vm._quarnStackPos = 0;
		ASSERT_EQ(rig.runAs(1, pushes({row.x, row.y}) + "getPixel\nstopObjectCode"), "");
		ASSERT_EQ(vm._quarnStackPos, 1);
		EXPECT_EQ(vm._vmStack[0], row.pixel);
	}
	// A column inside the window but, with the room scrolled, past the screen's own width.
	vs.scrollX = (uint16)(vs.w - 100);
	vm._quarnStackPos = 0;
	ASSERT_EQ(rig.runAs(1, pushes({150, 20}) + "getPixel\nstopObjectCode"), "");
	EXPECT_EQ(vm._vmStack[0], -1);
	vm._quarnStackPos = 0;
	ASSERT_EQ(rig.runAs(1, pushes({50, 20}) + "getPixel\nstopObjectCode"), "");
	EXPECT_EQ(vm._vmStack[0], 3);
}

TEST(ScriptV6Room, GetPixelPopsXFirstInHe61And62) {
	for (int he : {60, 61, 62, 70}) {
		SCOPED_TRACE(he);
		ScriptRig rig(6, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS, 0, he);
		QuarnEngine &vm = rig.vm();
		vm.initScreens(16, 160);
		// After the clearing, the single 5 is the one pixel that isn't 0. Its line is 30 - 16 = 14
		// in the buffer, because the screen starts at y = 16.
		VirtScreen &vs = vm._virtscr[kRoomScreen];
		memset(vs.getPixels(), 0, (size_t)vs.pitch * vs.h);
		*((byte *)vs.getPixels() + (30 - 16) * vs.pitch + 100) = 5;
		// (100, 30) holds 5; read the other way the pair is (30, 100).
		const bool xFirst = he == 61 || he == 62;
		ASSERT_EQ(
		    rig.runAs(1, pushes(xFirst ? std::initializer_list<int>{30, 100} : std::initializer_list<int>{100, 30}) +
		                     "getPixel\nstopObjectCode"),
		    "");
		EXPECT_EQ(vm._vmStack[vm._quarnStackPos - 1], 5);
	}
}

// ---- Sound ----

class SoundProbe : public Sound {
public:
	// Stops and queries are overridden and noted down, while starts and sound commands still go
	// through the base class. The tests therefore read those from the base's own queues.
	explicit SoundProbe(QuarnEngine *vm) : Sound(vm, nullptr, false) {}
	// Sound 7 counts as running and no other does, so a result of 1 also proves that the right
	// number was passed on.
	int isSoundRunning(int sound) const override {
		asked.push_back(sound);
		return sound == 7 ? 1 : 0;
	}
	void stopSound(int sound) override { calls.push_back("stop " + std::to_string(sound)); }
	void stopAllSounds() override { calls.push_back("stop all"); }

	std::vector<std::string> calls;
	// Mutable because the query that fills it is const in the base class and has to stay so to
	// override it.
	mutable std::vector<int> asked;
};

TEST(ScriptV6Sound, StartsStopsQueriesAndCommands) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	// The engine's own sound object must be freed before the pointer is overwritten, as nothing
	// else in the test holds it.
	delete vm._sound;
	SoundProbe *probe = new SoundProbe(&vm);
	vm._sound = probe;
	// The three queries leave 1, 0 and 0. The two additions and the pop remove them again, so that
	// the mark finds the stack as if nothing had been left.
	EXPECT_EQ(runThenMark(rig, pushes({7}) + "startSound\n" + pushes({8}) + "startMusic\n" + pushes({7}) +
	                               "stopSound\nstopMusic\n" + pushes({7}) + "isSoundRunning\n" + pushes({9}) +
	                               "isSoundRunning\n" + pushes({0}) + "isSoundRunning\nadd\nadd\npop"),
	          "");
	// startSound and startMusic both end up in the same queue, in the order of the script.
	ASSERT_EQ(probe->_soundQueuePos, 2);
	EXPECT_EQ(probe->_soundQueue[0].sound, 7);
	EXPECT_EQ(probe->_soundQueue[1].sound, 8);
	EXPECT_EQ(probe->_lastSound, 8);
	// stopMusic takes no operand and stops all sounds, not just the music started last.
	EXPECT_EQ(probe->calls, (std::vector<std::string>{"stop 7", "stop all"}));
	EXPECT_EQ(probe->asked, (std::vector<int>{7, 9})) << "sound 0 is not asked about";
	vm._quarnStackPos = 0;
	ASSERT_EQ(rig.runAs(1, pushes({7}) + "isSoundRunning\n" + pushes({0}) + "isSoundRunning\nstopObjectCode"), "");
	EXPECT_EQ(std::vector<int32>(vm._vmStack, vm._vmStack + 2), (std::vector<int32>{1, 0}));

	// Command lists: an empty one queues an empty record; -1 first runs the queues instead.
	EXPECT_EQ(runThenMark(rig, pushes({0}) + "soundKludge\n" + pushes({5, 6, 2}) + "soundKludge"), "");
	// Each command is stored as its length followed by its values. The empty list gives the 0, and
	// the list 5, 6 gives 2, 5, 6, so the next record can always be found from the length before
	// it.
	EXPECT_EQ(std::vector<int16>(probe->_soundCommandQue, probe->_soundCommandQue + probe->_soundCommandQuePos),
	          (std::vector<int16>{0, 2, 5, 6}));
	// The two sounds queued earlier have to go, because -1 runs the queues, and these numbers have
	// no sound resource behind them in this rig.
	probe->_soundQueuePos = 0;
	// This is a list of one value, -1, with its count on top. It isn't queued itself, which the
	// empty command queue confirms.
	EXPECT_EQ(runThenMark(rig, pushes({-1, 1}) + "soundKludge"), "");
	EXPECT_EQ(probe->_soundCommandQuePos, 0) << "the queued commands ran";
	EXPECT_TRUE(contains(runThenMark(rig, pushes({17}) + "soundKludge"), "Too many items 17 in stack list, max 16"));
}

TEST(ScriptV6Sound, StartSoundPopsAnOffsetFromHe60OnButNotInThePuttPuttDemo) {
	const struct {
		const char *name;
		byte id;
		int heversion;
		int sound;
		int32 offset;
		std::vector<int32> left; // below the popped values
	} rows[] = {
	    {"version 6", QuarnTest::Harness::kTestGameIdByte, 0, 9, 0, {4, 12}},
	    {"HE 60", QuarnTest::Harness::kTestGameIdByte, 60, 12, 9, {4}},
	    {"the Putt-Putt demo", GID_PUTTDEMO, 60, 9, 0, {4, 12}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(6, 0, row.id, Common::kPlatformDOS, 0, row.heversion);
		QuarnEngine &vm = rig.vm();
		vm._quarnStackPos = 0;
		// The same three values serve all rows. Without an offset 9 is the sound and 12 stays on
		// the stack; with one, 9 is the offset and 12 the sound. What is left therefore shows the
		// number of pops, and the queue entry shows their order.
		ASSERT_EQ(rig.runAs(1, pushes({4, 12, 9}) + "startSound\nstopObjectCode"), "");
		EXPECT_EQ(std::vector<int32>(vm._vmStack, vm._vmStack + vm._quarnStackPos), row.left);
		// The entry looked at is the last one in the queue, so the queue must not be empty before
		// the index is taken.
		ASSERT_GE(vm._sound->_soundQueuePos, 1);
		const Sound::SoundQueueEntry &e = vm._sound->_soundQueue[vm._sound->_soundQueuePos - 1];
		EXPECT_EQ(e.sound, row.sound);
		EXPECT_EQ(e.offset, row.offset);
	}
}

} // namespace

namespace {

// ---- Room changes in written games ----

// Rooms 1, 2 and 6; room 2 holds the door. Script 65 runs the code given, then a store of 1 into
// V100.
std::string roomGame(const std::string &head, const std::string &code) {
	// The head supplies the line that names the game and is kept apart from the rooms. V100 is
	// stored after the given code, so a value of 1 there proves that script 65 went on past the
	// room change to its end.
	return head +
	       "\nmaxs variables=800 bitvariables=2048 localobjects=200 arrays=50 verbs=100 flobjects=50 inventory=80 "
	       "charsets=4\n"
	       "room 1 name=a width=640 height=144\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	       "room 2 name=b width=640 height=144\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\n"
	       "  object 100 name=\"door\" x=64 y=32 width=16 height=48 walkx=272 walky=80 dir=2\n"
	       "end\n"
	       "room 6 name=c width=320 height=144\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	       "script 1 asm{ stopObjectCode }\n"
	       "script 65 asm{\n" +
	       code + "\npushByte 1\nwriteWordVar V100\nstopObjectCode }\n";
}

const char kTentacle[] = "game id=tentacle gid=15 version=6 features=xor pattern=tentacle.%03d";

// The engine of the written game, booted, with actor 3 as the ego; the result of running
// script 65.
struct RoomRun {
	// start() has to succeed before run() or vm() is used, since the rig doesn't exist until then.
	explicit RoomRun(const std::string &description) : game(description) {}
	// id: the game id byte the engine takes (the written game's own record gives the test's).
	std::string start(int enhancements = 0, byte id = QuarnTest::Harness::kTestGameIdByte) {
		if (!game.ok())
			return "the game: " + game.error();
		// Set once the rig's harness stands, before the engine reads it.
		rig.reset(new ScriptRig([&] {
			// The setting is made inside the callback, so it is in place when the engine is built
			// and reads it.
			ConfMan.setInt("enhancements", enhancements);
			DetectorResult dr = game.record();
			// The id alone is exchanged. The files and the rest of the record stay those of the
			// written game, so a correction for one game can be tested on data made for another.
			dr.game.id = id;
			return dr;
		}));
		QuarnEngine &vm = rig->vm();
		std::string err = rig->expectFatal([&] { ASSERT_EQ(vm.init().getCode(), Common::kNoError); });
		if (!err.empty())
			return err;
		// The room change with ego needs to know which actor that is. Actor 3 is the one the tests
		// look at afterwards.
		TVAR(vm, VAR_EGO) = 3;
		// Cleared after the boot, so that a true value later can come from the script's room
		// change alone.
		vm._fullRedraw = false;
		return "";
	}
	std::string run() {
		return rig->expectFatal([&] { rig->vm().runScript(65, false, false, nullptr); });
	}
	QuarnEngine &vm() { return rig->vm(); }

	// Declared before the rig and so destroyed after it: the game outlives the engine that was
	// built from its record.
	QuarnTest::WrittenGame game;
	std::unique_ptr<ScriptRig> rig;
};

TEST(ScriptV6Room, LoadRoomWithEgo) {
	// The x to walk to is given as source text, because the second value for no walk, 0x7FFFFFFF,
	// doesn't fit a word operand and has to be pushed from V200. The script pushes the object, the
	// room, x and y in this order.
	const struct {
		const char *x;
		int walks; // startWalkActor calls
	} rows[] = {{"pushWord -1", 0}, {"pushWordVar V200", 0}, {"pushWord 300", 1}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.x);
		RoomRun r(
		    roomGame(kTentacle, std::string("pushWord 100\npushByte 2\n") + row.x + "\npushByte 90\nloadRoomWithEgo"));
		ASSERT_EQ(r.start(), "");
		QuarnEngine &vm = r.vm();
		vm._quarnVars[200] = 0x7FFFFFFF; // the other "no walk"
		// The camera starts at a place unrelated to the door, so the check on destX below can't
		// pass by leaving it alone.
		vm._camera.curX = vm._camera.destX = 55;
		ASSERT_EQ(r.run(), "");
		EXPECT_EQ(vm._quarnVars[100], 1);
		EXPECT_EQ(vm._quarnStackPos, 0);
		const Actor &ego = *vm._actors[3];
		EXPECT_EQ(vm._currentRoom, 2);
		EXPECT_EQ(ego._room, 2);
		// Where the room change put it: at the object's walk position as the room gives it.
		int x, y, dir;
		// The test room's object has no image header, so no walk-to point: (0, 0).
		vm.getObjectXYPos(100, x, y, dir);
		EXPECT_EQ(ego._pos.x, x);
		EXPECT_EQ(ego._pos.y, y);
		EXPECT_EQ(vm._camera.destX, ego._pos.x) << "the camera itself stops at the room's limits";
		EXPECT_EQ(vm._camera.follows, 3);
		EXPECT_TRUE(vm._fullRedraw);
		EXPECT_EQ(TVAR(vm, VAR_WALKTO_OBJ), 0);
		// The ego is put at the object first and then sent on to (300, 90) in the last row. The
		// other two rows leave it standing, whatever y says.
		EXPECT_EQ(ego._moving != 0, row.walks == 1) << "walking on to the point given";
	}
	RoomRun bad(roomGame(kTentacle, "pushWord 100\npushWord 300\npushWord -1\npushByte 90\nloadRoomWithEgo"));
	ASSERT_EQ(bad.start(), "");
	EXPECT_TRUE(contains(bad.run(), "o6_loadRoomWithEgo: room 300 is out of bounds (0,255)"));
	// The room number is checked before the ego is moved, so the refused change leaves no
	// half-made state: the actor isn't in room 300, nor in the room that the low byte would name.
	EXPECT_EQ(bad.vm()._actors[3]->_room, 0) << "the ego stays where it was";
}

TEST(ScriptV6Room, LoadRoomAndTheCarSceneCorrection) {
	RoomRun plain(roomGame(kTentacle, "pushByte 2\nloadRoom"));
	ASSERT_EQ(plain.start(), "");
	ASSERT_EQ(plain.run(), "");
	EXPECT_EQ(plain.vm()._currentRoom, 2);
	EXPECT_TRUE(plain.vm()._fullRedraw);
	EXPECT_EQ(plain.vm()._quarnStackPos, 0);

	RoomRun bad(roomGame(kTentacle, "pushWord 257\nloadRoom"));
	ASSERT_EQ(bad.start(), "");
	// Cut to a byte, 257 would be room 1, which exists in this game. The refusal shows that the
	// number is checked whole.
	EXPECT_TRUE(contains(bad.run(), "o6_loadRoom: room 257 is out of bounds (0,255)"));
	EXPECT_EQ(bad.vm()._currentRoom, 0);

	// Sam & Max's script 65 entering room 6 stops the animations of actors 2, 3 and 10.
	const struct {
		const char *name;
		int room, enhancements;
		bool stops;
	} rows[] = {{"room 6", 6, 0x20, true}, {"without the enhancement", 6, 0, false}, {"room 2", 2, 0x20, false}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		// The game is written with one id and started with another, so that the correction's game
		// test passes. The script has number 65 in all rows, and the room and the enhancement bit
		// 0x20 are what varies.
		RoomRun r(roomGame(kTentacle, "pushByte " + std::to_string(row.room) + "\nloadRoom"));
		ASSERT_EQ(r.start(row.enhancements, GID_SAMNMAX), "");
		QuarnEngine &vm = r.vm();
		// Actor 4 gets the same values as the other three but isn't named by the correction. It
		// must keep its speed in all rows, which shows that the animations aren't stopped across
		// the board.
		for (int id : {2, 3, 4, 10}) {
			vm._actors[id]->_animSpeed = 5;
			vm._actors[id]->_animProgress = 2;
		}
		ASSERT_EQ(r.run(), "");
		EXPECT_EQ(vm._currentRoom, row.room);
		for (int id : {2, 3, 10}) {
			EXPECT_EQ(vm._actors[id]->_animSpeed, row.stops ? 0 : 5) << id;
			EXPECT_EQ(vm._actors[id]->_animProgress, row.stops ? 0 : 2) << id;
		}
		EXPECT_EQ(vm._actors[4]->_animSpeed, 5);
	}
}

// From HE 61 on the room change puts the camera again where it stood.
TEST(ScriptV6Room, LoadRoomSetsTheCameraFromHe61On) {
	for (int he : {0, 60, 61, 70}) {
		SCOPED_TRACE(he);
		ScriptRig rig(6, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS, 0, he);
		QuarnEngine &vm = rig.vm();
		// The current and the wanted position are set apart. A camera set again where it stood
		// copies 123 into destX; one that is left alone keeps the 0.
		vm._camera.curX = 123;
		vm._camera.destX = 0;
		// Room 0 needs no room data, so the change can run on the bare rig without a written game.
		ASSERT_EQ(runThenMark(rig, "pushByte 0\nloadRoom"), "");
		EXPECT_EQ(vm._camera.destX, he >= 61 ? 123 : 0);
		EXPECT_TRUE(vm._fullRedraw);
	}
}

// The example game's boot script enters room 1 through the stack machine's room change; the
// room's entry starts the counting script; two runs step alike.
TEST(ScriptV6Room, TheExampleGameEntersRoom1) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v6_room.txt"));
	ASSERT_TRUE(game.ok()) << game.error();
	std::vector<uint64_t> hashes[2];
	for (int run = 0; run < 2; ++run) {
		SCOPED_TRACE(run);
		ScriptRig rig([&] { return game.record(); });
		QuarnEngine &vm = rig.vm();
		ASSERT_EQ(rig.expectFatal([&] { rig.harness().runGame(4); }), "");
		EXPECT_EQ(vm._currentRoom, 1);
		EXPECT_EQ(TVAR(vm, VAR_ROOM), 1);
		EXPECT_EQ(vm._roomWidth, 640);
		// The room's entry code stores the 7, so it proves that the change went all the way
		// through the entry and not just as far as loading the room.
		EXPECT_EQ(vm._quarnVars[101], 7) << "the entry ran";
		EXPECT_TRUE(vm.isScriptRunning(2));
		EXPECT_FALSE(vm.isScriptRunning(1)) << "the boot script ended after the change";
		// The bound is 3 for four steps, as the count starts during the boot and needn't reach the
		// full number of steps.
		EXPECT_GE(vm._quarnVars[100], 3) << "the counting script runs each frame";
		EXPECT_EQ(vm._quarnStackPos, 0);
		hashes[run] = rig.harness().stateHashes();
	}
	EXPECT_EQ(hashes[0].size(), 4u);
	// Equal hashes at each of the four steps mean that the room change and the scripts it starts
	// depend on the game alone, not on anything left over from the first run.
	EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
