// The version-5 room, camera, resource and system instructions on the script rig, and the
// room changes in written games: each sub-instruction as a row (with the instruction after it,
// so that a row that reads too much or too little shows), the layouts of version 3 and of the
// FM-Towns releases, the text files of the save folder, and the bad operands they refuse.

#include "../gfx/gfx_rig.h"
#include "../resource_game.h"
#include "common/config-manager.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/gfx/towns_screen.h"
#include "engines/quarn/util.h"
#include "script_rig.h"
#include "script_v5_rows.h"
#include "towns_player_double.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

using QuarnTest::contains;
using QuarnTest::runThenMark;

// Empty slots of the kinds the resource instructions reach.
void allocateResources(QuarnEngine &vm) {
	// Gives six resource types 200 empty slots each, indexes 0 to 199, so the rows can create or
	// name resources up to there, such as the scripts numbered 160. rtMatrix and rtScaleTable are
	// not in the list; a test that needs boxes or scale tables allocates those itself.
	for (ResType t : {rtScript, rtSound, rtCostume, rtRoom, rtCharset, rtString})
		vm._res->allocResTypeData(t, 0, 200, kResModeDynamic);
	vm._numCharsets = 10;
}

TEST(ScriptV5Room, EveryInstructionOfTheFamilyHasItsHandler) {
	// The set holds handler names as strings, so a renamed handler has to be renamed here as well.
	const std::set<std::string> family = {
	    "o5_loadRoom",         "o5_loadRoomWithEgo", "o5_pseudoRoom",     "o5_roomOps",
	    "o5_resourceRoutines", "o5_setCameraAt",     "o5_panCameraTo",    "o5_lights",
	    "o5_matrixOps",        "o5_systemOps",       "o5_startSound",     "o5_stopSound",
	    "o5_startMusic",       "o5_stopMusic",       "o5_isSoundRunning", "o5_soundKludge"};
	QuarnTest::expectFamilyBuilt(family);
}

TEST(ScriptV5Room, PseudoRoomsMapOnlyTheBytesWithTheTopBit) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	// The first byte is the real room, the bytes after it are the numbers to map to it, and 0 ends
	// the list. The slot is the number less 128: 0x85 is 133 and lands in slot 5, 0x90 is 144 and
	// lands in slot 16.
	EXPECT_EQ(runThenMark(rig, "pseudoRoom b:12, b:0x85, b:0x10, b:0x90, b:0"), "");
	EXPECT_EQ(vm._resourceMapper[133 - 128], 12);
	EXPECT_EQ(vm._resourceMapper[144 - 128], 12);
	// Counting the non-zero entries of the whole mapper catches a write outside the two slots
	// checked above.
	int mapped = 0;
	for (byte m : vm._resourceMapper)
		mapped += m != 0;
	EXPECT_EQ(mapped, 2) << "0x10 maps nothing";
}

// One instruction and what it must leave behind. The check runs after the source has finished
// without an error, and it takes the whole rig rather than the engine because sameAsCalling needs
// one.
struct RoomOpsRow {
	const char *name;
	const char *source;
	std::function<void(ScriptRig &)> check;
};

// The rows' engine: a loaded room 1 whose palette is a ramp, a current palette apart from it,
// and the strings 20 to 22 as a fade's targets.
void prepareRoomOps(ScriptRig &rig) {
	// Both the rig under test and the comparison rig of sameAsCalling go through this function, so
	// a change here reaches both sides of the comparison equally.
	QuarnEngine &vm = rig.vm();
	allocateResources(vm);
	QuarnTest::Bytes clut;
	// The three components of an entry follow different formulas, which makes swapped channels
	// visible. Entry 100, for example, is 100, 155 and 700 cut to a byte, 188.
	for (int i = 0; i < 256; ++i)
		clut.insert(clut.end(), {(byte)i, (byte)(255 - i), (byte)(i * 7)});
	const QuarnTest::Bytes room = QuarnTest::room(320, 128, 0, {QuarnTest::block("CLUT", clut)});
	// The room has to be in its slot as resource 1 before anything looks for its palette there,
	// and _roomResource has to name that slot.
	memcpy(vm._res->createResource(rtRoom, 1, (uint32)room.size()), room.data(), room.size());
	vm._roomResource = 1;
	// A flat 7 in all colours is the "before" picture: a byte that is no longer 7 has been written
	// by the instruction.
	memset(vm._currentPalette, 7, sizeof(vm._currentPalette));
	// Strings 20, 21 and 22 are filled with 40, 80 and 120, so a fade that mixes up its three
	// target strings ends with a different palette.
	for (int k = 0; k < 3; ++k)
		memset(vm._res->createResource(rtString, 20 + k, 256), 40 * (k + 1), 256);
	// With 320 pixels of screen, half of it is 160 and the camera's range in this room is 160 to
	// 480. V5 and V6 hold 200 and 300, inside that range, so they must come through unclamped.
	vm._roomWidth = 640;
	vm._quarnVars[5] = 200;
	vm._quarnVars[6] = 300;
	// 256 does not fit a literal byte operand, so the fade row passes it through this variable to
	// reach the highest end colour it uses.
	vm._quarnVars[10] = 256;
	// The cycle starts with a delay that is not 0, so the row that switches it off sees a change
	// and not just the initial state.
	vm._colorCycle[1].delay = 9;
}

// Whether the instruction left the colours, the shadow table and the fade as the service
// called directly with the given arguments leaves them on a rig prepared alike.
testing::AssertionResult sameAsCalling(ScriptRig &rig, const std::function<void(QuarnEngine &)> &call) {
	// The second rig is also version 5 and gets the same preparation, after which the service is
	// called on it without any script. The rig handed in must have been through prepareRoomOps
	// too, or the two would differ from the start.
	ScriptRig direct(5);
	prepareRoomOps(direct);
	call(direct.vm());
	const QuarnEngine &a = rig.vm(), &b = direct.vm();
	// The whole current palette is compared, not only the colours in the instruction's range, so a
	// write past either end of the range shows.
	if (memcmp(a._currentPalette, b._currentPalette, sizeof(a._currentPalette)))
		return testing::AssertionFailure() << "the palettes differ";
	if (a._shadowPalette && memcmp(a._shadowPalette, b._shadowPalette, 256))
		return testing::AssertionFailure() << "the shadow tables differ";
	// A fade is the same when its range, its step counter and both of its palettes agree; the
	// range alone would not show a wrong target or a wrong duration.
	if (a._palManipStart != b._palManipStart || a._palManipEnd != b._palManipEnd ||
	    a._palManipCounter != b._palManipCounter || a._palManipPalette != b._palManipPalette ||
	    a._palManipIntermediatePal != b._palManipIntermediatePal)
		return testing::AssertionFailure() << "the fades differ";
	return testing::AssertionSuccess();
}

TEST(ScriptV5Room, RoomOperations) {
	const RoomOpsRow rows[] = {
	    {"scroll limits clamp to half the screen", "roomOps sub:1, W:10, W:1000",
	     [](ScriptRig &rig) {
		     // The operands 10 and 1000 both lie outside the range. The lower limit is raised to
		     // 160 and the upper one lowered to 640 - 160 = 480.
		     EXPECT_EQ(TVAR(rig.vm(), VAR_CAMERA_MIN_X), 160);
		     EXPECT_EQ(TVAR(rig.vm(), VAR_CAMERA_MAX_X), 480);
	     }},
	    {"scroll limits from variables", "roomOps@0xF3 sub:1, W:V5, W:V6",
	     [](ScriptRig &rig) {
		     EXPECT_EQ(TVAR(rig.vm(), VAR_CAMERA_MIN_X), 200);
		     EXPECT_EQ(TVAR(rig.vm(), VAR_CAMERA_MAX_X), 300);
	     }},
	    {"the room area's rows", "roomOps sub:3, W:8, W:150",
	     [](ScriptRig &rig) {
		     EXPECT_EQ(rig.vm()._virtscr[kRoomScreen].top, 8);
		     // The second operand is the bottom row and not a height: from 8 to 150 leaves 150 - 8
		     // = 142 rows.
		     EXPECT_EQ(rig.vm()._virtscr[kRoomScreen].h, 142);
	     }},
	    {"a palette entry", "roomOps sub:4, W:10, W:20, W:30, sub:0, B:5",
	     [](ScriptRig &rig) {
		     // The palette is a flat array of three bytes to a colour, so colour 5 starts at byte
		     // 5 * 3 = 15.
		     EXPECT_EQ(rig.vm()._currentPalette[15], 10);
		     EXPECT_EQ(rig.vm()._currentPalette[16], 20);
		     EXPECT_EQ(rig.vm()._currentPalette[17], 30);
	     }},
	    {"shake on", "roomOps sub:5", [](ScriptRig &rig) { EXPECT_TRUE(rig.vm()._shakeEnabled); }},
	    {"shake off", "roomOps sub:5; roomOps sub:6", [](ScriptRig &rig) { EXPECT_FALSE(rig.vm()._shakeEnabled); }},
	    {"a scale slot, one below the script's number", "roomOps sub:7, B:100, B:20, sub:0, B:50, B:120, sub:0, B:3",
	     [](ScriptRig &rig) {
		     // Two steps down lie between the script's number and the array. The script says 3,
		     // the instruction turns that into slot 2, and slots count from 1, so slot 2 sits at
		     // index 1. The operands come as scale before row: 100 is scale1 and 20 is y1.
		     const ScaleSlot &s = rig.vm()._scaleSlots[1];
		     EXPECT_EQ(s.y1, 20);
		     EXPECT_EQ(s.scale1, 100);
		     EXPECT_EQ(s.y2, 120);
		     EXPECT_EQ(s.scale2, 50);
	     }},
	    {"darken evenly", "roomOps sub:8, B:64, B:16, B:31",
	     [](ScriptRig &rig) {
		     // The comparison below would also hold if both sides did nothing, so this first makes
		     // sure that colour 16 moved away from the 7 it was given. The one operand 64 stands
		     // for red, green and blue alike.
		     EXPECT_NE(rig.vm()._currentPalette[3 * 16], 7);
		     EXPECT_TRUE(sameAsCalling(rig, [](QuarnEngine &vm) { vm.darkenPalette(64, 64, 64, 16, 31); }));
	     }},
	    {"the temporary state, whatever the slot", "roomOps sub:9, B:2, B:7",
	     [](ScriptRig &rig) {
		     EXPECT_EQ(rig.vm()._saveLoadFlag, 2);
		     // The script's slot operand, 7, is read but does not end up in _saveLoadSlot; the
		     // state goes to slot 99.
		     EXPECT_EQ(rig.vm()._saveLoadSlot, 99);
		     EXPECT_TRUE(rig.vm()._saveTemporaryState);
	     }},
	    {"the next room's effects", "roomOps sub:10, W:0x0201",
	     [](ScriptRig &rig) {
		     // One word carries two effects: the low byte of 0x0201 is the first, 1, and the high
		     // byte the second, 2.
		     EXPECT_EQ(rig.vm()._switchRoomEffect, 1);
		     EXPECT_EQ(rig.vm()._switchRoomEffect2, 2);
		     EXPECT_FALSE(rig.vm()._screenEffectFlag) << "no fade now";
	     }},
	    {"effect 0 fades in now", "roomOps sub:10, W:0",
	     [](ScriptRig &rig) {
		     EXPECT_TRUE(rig.vm()._screenEffectFlag) << "faded in";
		     EXPECT_EQ(rig.vm()._switchRoomEffect, 0);
	     }},
	    {"darken by colour", "roomOps sub:11, W:10, W:20, W:30, sub:0, B:1, B:200",
	     [](ScriptRig &rig) {
		     EXPECT_TRUE(sameAsCalling(rig, [](QuarnEngine &vm) { vm.darkenPalette(10, 20, 30, 1, 200); }));
	     }},
	    {"the shadow palette", "roomOps sub:12, W:256, W:128, W:64, sub:0, B:0, B:255",
	     [](ScriptRig &rig) {
		     // The script supplies the three scales and the colour range. The last two arguments,
		     // 0 and 256, are added by the instruction. The scales are words because 256 would not
		     // fit a byte.
		     EXPECT_TRUE(
		         sameAsCalling(rig, [](QuarnEngine &vm) { vm.setShadowPalette(256, 128, 64, 0, 255, 0, 256); }));
	     }},
	    {"a palette fade", "roomOps sub:15, B:20, sub:0, B:16, B:V10, sub:0, B:30",
	     [](ScriptRig &rig) {
		     // Checked apart from the comparison because two rigs without any fade would also be
		     // equal; a start of 16 shows that a fade was set up.
		     EXPECT_EQ(rig.vm()._palManipStart, 16);
		     EXPECT_TRUE(sameAsCalling(rig, [](QuarnEngine &vm) { vm.palManipulateInit(20, 16, 256, 30); }));
	     }},
	    {"a cycle of delay 1", "roomOps sub:16, B:1, B:1",
	     [](ScriptRig &rig) { EXPECT_EQ(rig.vm()._colorCycle[0].delay, 215); }},
	    {"a cycle of delay 3", "roomOps sub:16, B:16, B:3",
	     [](ScriptRig &rig) { EXPECT_EQ(rig.vm()._colorCycle[15].delay, 0x4000 / 228); }},
	    {"a cycle of delay 0 is off", "roomOps sub:16, B:2, B:0",
	     [](ScriptRig &rig) { EXPECT_EQ(rig.vm()._colorCycle[1].delay, 0); }},
	};
	// The cycle rows fit a stored delay of 0x4000 / (76 * delay), rounded down: a script delay of
	// 1 gives 16384 / 76 = 215 and one of 3 gives 16384 / 228 = 71. A delay of 0 has no quotient
	// and is stored as 0, which means off.
	for (const RoomOpsRow &row : rows) {
		SCOPED_TRACE(row.name);
		// A new rig for each row keeps a palette, fade or shake left by one row from helping or
		// spoiling the next.
		ScriptRig rig(5);
		prepareRoomOps(rig);
		// An empty string means that the instruction and the one after it both ran. A row that
		// fails here ends the whole test, since its check would then look at a state the
		// instruction did not finish.
		ASSERT_EQ(runThenMark(rig, row.source), "");
		row.check(rig);
	}
}

TEST(ScriptV5Room, SmallHeaderColoursAndTheVersion3Layout) {
	const struct {
		const char *name;
		int version;
		Common::Platform platform;
		const char *source;
		std::function<void(QuarnEngine &)> check;
	} rows[] = {
	    {"a room colour", 4, Common::kPlatformDOS, "roomOps sub:2, W:7, W:9",
	     [](QuarnEngine &vm) {
		     // The colour value comes first and the index second: W:7, W:9 stores 7 at index 9.
		     EXPECT_EQ(vm._roomPalette[9], 7);
		     EXPECT_TRUE(vm._fullRedraw);
	     }},
	    {"a shadow colour", 4, Common::kPlatformDOS, "roomOps sub:4, W:7, W:9",
	     [](QuarnEngine &vm) {
		     EXPECT_EQ(vm._shadowPalette[9], 7);
		     // The dirty range is exactly the one changed colour, 9 to 9, so no more of the
		     // palette than needed is sent again.
		     EXPECT_EQ(vm._palDirtyMin, 9);
		     EXPECT_EQ(vm._palDirtyMax, 9);
	     }},
	    {"version 3: the pair before the sub-opcode", 3, Common::kPlatformDOS, "roomOps W:7, W:9, sub:4",
	     [](QuarnEngine &vm) { EXPECT_EQ(vm._shadowPalette[9], 7); }},
	    {"version 3: the limits from variables", 3, Common::kPlatformDOS, "roomOps@0xF3 W:V5, W:V6, sub:1",
	     [](QuarnEngine &vm) {
		     // Here both variable operands stand before the sub-opcode, so they are read before it
		     // is known which operation they belong to.
		     EXPECT_EQ(TVAR(vm, VAR_CAMERA_MIN_X), 200);
		     EXPECT_EQ(TVAR(vm, VAR_CAMERA_MAX_X), 300);
	     }},
	    {"version 3: later sub-opcodes read their own after the pair", 3, Common::kPlatformDOS,
	     "roomOps W:0, W:0, sub:16, B:2, B:1", [](QuarnEngine &vm) { EXPECT_EQ(vm._colorCycle[1].delay, 215); }},
	    {"version 3 on the PC-Engine: the sub-opcode first", 3, Common::kPlatformPCEngine, "roomOps sub:4, W:7, W:9",
	     [](QuarnEngine &vm) { EXPECT_EQ(vm._shadowPalette[9], 7); }},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		// The platform matters as much as the version: a version 3 rig reads the operand pair
		// first on DOS, but after the sub-opcode on the PC-Engine.
		ScriptRig rig(row.version, row.version == 3 ? GF_V3_256COLORS : 0, QuarnTest::Harness::kTestGameIdByte,
		              row.platform);
		QuarnEngine &vm = rig.vm();
		vm._roomWidth = 640;
		vm._quarnVars[5] = 200;
		vm._quarnVars[6] = 300;
		// The engine may or may not have a table of its own by now, and free accepts null as well.
		// The new table is zeroed, so a 7 at index 9 can only have come from the instruction.
		free(vm._shadowPalette);
		vm._shadowPalette = (byte *)calloc(256, 1);
		ASSERT_EQ(runThenMark(rig, row.source), "");
		row.check(vm);
	}
	// The Macintosh black and white screen is redrawn whole instead.
	ScriptRig mac(4);
	mac.vm()._renderMode = Common::kRenderMacintoshBW;
	// Cleared first, so that the flag seen below was raised by the instruction and not by the
	// setup.
	mac.vm()._fullRedraw = false;
	EXPECT_EQ(runThenMark(mac, "roomOps sub:4, W:7, W:9"), "");
	EXPECT_TRUE(mac.vm()._fullRedraw);
	// -1 is the empty range: no palette entry was marked for sending.
	EXPECT_EQ(mac.vm()._palDirtyMax, -1);
}

TEST(ScriptV5Room, FmTownsDisplayControls) {
	const struct {
		int control;
		std::function<void(QuarnEngine &)> check;
	} rows[] = {
	    {8,
	     [](QuarnEngine &vm) {
		     // The room area's text went to the text layer, and out: the list is empty again.
		     EXPECT_EQ(vm._townsScreen->layer(1)->pixels[16 * 2 * 640], 7);
		     // The pixel read above is the first one of row 32, because the room area's top row 16
		     // is doubled on this layer.
		     EXPECT_EQ(vm._townsScreen->dirtyRectCount(), 0);
	     }},
	    {9,
	     [](QuarnEngine &vm) {
		     // The flags hold one bit per layer, so 2 is layer 1 alone and 3, checked at the end
		     // of the test, is both.
		     EXPECT_EQ(vm._townsActiveLayerFlags, 2);
		     EXPECT_FALSE(vm._townsScreen->layer(0)->visible);
		     EXPECT_TRUE(vm._townsScreen->layer(1)->visible);
	     }},
	    {10,
	     [](QuarnEngine &vm) {
		     EXPECT_TRUE(vm._townsScreen->layer(0)->visible && vm._townsScreen->layer(1)->visible);
	     }},
	    {12,
	     [](QuarnEngine &vm) {
		     EXPECT_FALSE(vm._townsScreen->layer(0)->visible || vm._townsScreen->layer(1)->visible);
	     }},
	    {13,
	     [](QuarnEngine &vm) {
		     EXPECT_TRUE(vm._townsScreen->layer(0)->visible && !vm._townsScreen->layer(1)->visible);
	     }},
	    {11, [](QuarnEngine &vm) { EXPECT_EQ(vm._townsScreen->layer(1)->pixels[0], 0); }},
	    // The flags start as 0x10, or 0x13 for the clearing ones.
	    {16, [](QuarnEngine &vm) { EXPECT_EQ(vm._townsScreenFlags, 0x12); }},
	    {17, [](QuarnEngine &vm) { EXPECT_EQ(vm._townsScreenFlags, 0x11); }},
	    {19, [](QuarnEngine &vm) { EXPECT_EQ(vm._townsScreenFlags, 0x11); }},
	    {20, [](QuarnEngine &vm) { EXPECT_EQ(vm._townsScreenFlags, 0x12); }},
	    {21, [](QuarnEngine &vm) { EXPECT_TRUE(vm._townsOverrideShadowColor); }},
	    {22, [](QuarnEngine &vm) { EXPECT_FALSE(vm._townsOverrideShadowColor); }},
	    {30, [](QuarnEngine &vm) { EXPECT_EQ(vm._townsDarkestTextColor, 3); }},
	    {18,
	     [](QuarnEngine &vm) {
		     // Rows 16 to 143 of the text surface, at twice the resolution.
		     const Graphics::Surface &t = vm._textSurface;
		     // Doubling turns rows 16 to 143 into 32 to 287, with 288 as the first row after them.
		     // The rows just outside, 31 and 288, must keep the fill of 7. The pixel at t.w - 1
		     // shows that the clearing reaches the right edge.
		     EXPECT_EQ(*(const byte *)t.getBasePtr(5, 31), 7);
		     EXPECT_EQ(*(const byte *)t.getBasePtr(5, 32), 0);
		     EXPECT_EQ(*(const byte *)t.getBasePtr(t.w - 1, 287), 0);
		     EXPECT_EQ(*(const byte *)t.getBasePtr(5, 288), 7);
	     }},
	    // Values between them are effects as elsewhere.
	    {14,
	     [](QuarnEngine &vm) {
		     // 14 lies among the display controls but is not one of them, so it is split as usual:
		     // low byte 14, high byte 0.
		     EXPECT_EQ(vm._switchRoomEffect, 14);
		     EXPECT_EQ(vm._switchRoomEffect2, 0);
	     }},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.control);
		ScriptRig rig(5, 0, GID_MONKEY, Common::kPlatformFMTowns);
		QuarnEngine &vm = rig.vm();
		// Each row starts with the bit it is about in the opposite state. 16 takes 0x10 to 0x12
		// and 17 takes 0x13 to 0x11, both through bit 1; 19 and 20 do the same with bit 0. The
		// 0x10 has to survive in all four.
		vm._townsScreenFlags = row.control == 17 || row.control == 20 ? 0x13 : 0x10;
		// Set beforehand for 22 alone, so that 21 is seen switching it on and 22 switching it off.
		vm._townsOverrideShadowColor = row.control == 22;
		// The multiplier and the 640 by 400 surface have to agree, since rows of the 320 by 200
		// screen are doubled to find their place in the surface.
		vm._textSurfaceMultiplier = 2;
		vm._textSurface.free();
		vm._textSurface.create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
		vm._textSurface.fillRect(Common::Rect(640, 400), 7);
		// Two bytes to a pixel with five bits for each colour and no alpha, red in the highest
		// bits.
		const Graphics::PixelFormat rgb555(2, 5, 5, 5, 0, 10, 5, 0, 0);
		rig.harness().system().initSize(640, 400, &rgb555);
		rig.harness().system().lendScreen = true;
		// The layers come after the screen mode and the text surface are in place, and before the
		// next line, which writes into the pixels of layer 1.
		vm.towns_setupLayers();
		// Three values tell the outcomes apart on layer 1: 5 is untouched, 7 was copied from the
		// text surface, and 0 was cleared.
		memset(vm._townsScreen->layer(1)->pixels, 5, 640 * 400);
		ASSERT_EQ(runThenMark(rig, "roomOps sub:10, W:" + std::to_string(row.control)), "");
		row.check(vm);
	}
	// Elsewhere the same values are effects.
	ScriptRig dos(5, 0, GID_MONKEY);
	EXPECT_EQ(runThenMark(dos, "roomOps sub:10, W:9"), "");
	// The value that hides a layer on FM-Towns is stored here as a plain effect, and the layer
	// flags do not move.
	EXPECT_EQ(dos.vm()._switchRoomEffect, 9);
	EXPECT_EQ(dos.vm()._townsActiveLayerFlags, 3) << "both layers, as at the start";
}

TEST(ScriptV5Room, RoomOperationsRefuseBadOperands) {
	const struct {
		const char *source;
		uint32 features;
		const char *message;
	} rows[] = {
	    {"roomOps sub:2, W:7, W:9", 0, "room-color is no longer a valid command"},
	    {"roomOps sub:2, W:7, W:300", GF_SMALL_HEADER, "o5_roomOps: 2: room color index 300 is out of bounds (0,255)"},
	    {"roomOps sub:2, W:257, W:1", GF_SMALL_HEADER, "o5_roomOps: 2: room color slot 257 is out of bounds (0,256)"},
	    {"roomOps sub:4, W:7, W:300", GF_SMALL_HEADER, "o5_roomOps: 4: room color index 300 is out of bounds (0,255)"},
	    {"roomOps sub:4, W:1, W:2, W:3, sub:0, B:V7", 0, "o5_roomOps: 4: palette index 300 is out of bounds (0,255)"},
	    {"roomOps sub:3, W:100, W:50", 0, "o5_roomOps: 3: bottom row 50 is out of bounds (100,200)"},
	    {"roomOps sub:3, W:-1, W:50", 0, "o5_roomOps: 3: top row -1 is out of bounds (0,200)"},
	    {"roomOps sub:3, W:0, W:201", 0, "o5_roomOps: 3: bottom row 201 is out of bounds (0,200)"},
	    {"roomOps sub:8, B:1, B:V7, B:2", 0, "o5_roomOps: 8: start color 300 is out of bounds (0,255)"},
	    {"roomOps sub:11, W:1, W:2, W:3, sub:0, B:1, B:V7", 0, "o5_roomOps: 11: end color 300 is out of bounds"},
	    {"roomOps sub:12, W:1, W:2, W:3, sub:0, B:V7, B:1", 0, "o5_roomOps: 12: start color 300 is out of bounds"},
	    {"roomOps sub:15, B:1, sub:0, B:1, B:V7, sub:0, B:1", 0, "o5_roomOps: 15: end color 300 is out of bounds"},
	    {"roomOps sub:16, B:0, B:1", 0, "o5_roomOps: 16: color cycle 0 is out of bounds (1,16)"},
	    {"roomOps sub:16, B:17, B:1", 0, "o5_roomOps: 16: color cycle 17 is out of bounds (1,16)"},
	    {"roomOps sub:16, B:1, B:V8", 0, "o5_roomOps: 16: delay 1073741824 is out of bounds (0,28256363)"},
	    {"roomOps sub:16, B:1, B:V9", 0, "o5_roomOps: 16: delay -1 is out of bounds"},
	    {"roomOps sub:7, B:1, B:1, sub:0, B:1, B:1, sub:0, B:1", 0, "setScaleSlot: slot 0 is out of bounds (1,20)"},
	    {"roomOps sub:0", 0, "o5_roomOps: unknown subopcode 0"},
	    {"roomOps sub:17", 0, "o5_roomOps: unknown subopcode 17"},
	    {"roomOps sub:31", 0, "o5_roomOps: unknown subopcode 31"},
	};
	// The upper bound in the delay message, 28256363, is the largest int divided by 76: a larger
	// delay would overflow when multiplied by 76. The scale slot row passes the script's 1, which
	// becomes slot 0 and is refused because slots start at 1.
	for (const auto &row : rows) {
		SCOPED_TRACE(row.source);
		ScriptRig rig(5, row.features);
		QuarnEngine &vm = rig.vm();
		free(vm._shadowPalette);
		vm._shadowPalette = (byte *)calloc(256, 1);
		// Values that a literal byte cannot carry reach the B operands through variables: 300 is
		// past the last colour, 1 << 30 is past the largest delay, and -1 is below 0.
		vm._quarnVars[7] = 300;
		vm._quarnVars[8] = 1 << 30;
		vm._quarnVars[9] = -1;
		// Copies of both colour tables from before the instruction. A refused operand must be
		// caught before anything is stored, so the tables have to be identical afterwards.
		const std::vector<byte> shadow(vm._shadowPalette, vm._shadowPalette + 256);
		const std::vector<byte> room(vm._roomPalette, vm._roomPalette + 256);
		const std::string err = runThenMark(rig, row.source);
		// The error also carries the script and offset where it arose, so the row's text is looked
		// for inside it and not compared with the whole. Some rows leave off the permitted range.
		EXPECT_TRUE(contains(err, row.message)) << err;
		EXPECT_EQ(std::vector<byte>(vm._shadowPalette, vm._shadowPalette + 256), shadow);
		EXPECT_EQ(std::vector<byte>(vm._roomPalette, vm._roomPalette + 256), room);
	}
}

// ---- The text files of the save folder ----

std::string savedText(ScriptRig &rig, const std::string &name) {
	// A missing file gives a text of its own, which keeps it apart from an existing but empty file
	// and makes a failed comparison readable.
	return rig.harness().saves().has(name) ? rig.harness().saves().get(name) : std::string("(none)");
}

TEST(ScriptV5Room, TextsGoToTheTargetsOwnFile) {
	// The file name is the target's name with an ending chosen by the game: .iq for GID_ATLANTIS
	// and .cfg for the other two.
	const struct {
		byte id;
		const char *file;
	} games[] = {{GID_ATLANTIS, "quarn-test.iq"}, {GID_MONKEY, "quarn-test.cfg"}, {GID_MONKEY2, "quarn-test.cfg"}};
	for (const auto &g : games) {
		SCOPED_TRACE(g.file);
		ScriptRig rig(5, 0, g.id);
		QuarnEngine &vm = rig.vm();
		allocateResources(vm);
		// The 0xFF in the middle is followed by bytes that are not letters. The file must still
		// hold all eight bytes, the closing zero included, which is why the comparison uses sizeof
		// and not the string's length.
		const byte text[] = {'I', 'Q', 0xFF, 0x04, 0x12, 0x34, '!', 0};
		vm.storeStringResource(rtString, 3, text);
		// Any value but 0 will do here: a successful save is reported by setting the variable to
		// 0, and that has to be visible.
		TVAR(vm, VAR_SOUNDRESULT) = 5;
		// Whatever the code names, even a path, only names the file in messages.
		EXPECT_EQ(runThenMark(rig, "roomOps sub:13, B:3, s:\"../../etc/x.cfg\""), "");
		EXPECT_EQ(savedText(rig, g.file), std::string((const char *)text, sizeof(text)));
		EXPECT_TRUE(rig.harness().saves().savedCompressed(g.file));
		// Exactly one file in the folder means that the path in the script did not produce a
		// second one under its own name.
		EXPECT_EQ(rig.harness().saves().listSavefiles("*").size(), 1u);
		EXPECT_EQ(TVAR(vm, VAR_SOUNDRESULT), 0);

		// The file holds eight bytes and no closing zero: six letters, 0xFF and 1. The loader has
		// to add the zero, so the string resource checked below has size 9.
		rig.harness().saves().put(g.file, std::string("loaded\xFF\x01", 8));
		EXPECT_EQ(runThenMark(rig, "roomOps sub:14, B:4, s:\"c:\\\\mi\\\\mi.cfg\""), "");
		const byte *loaded = vm.getStringAddress(4);
		// Stops here when nothing was loaded, because building a std::string from a null pointer
		// is undefined.
		ASSERT_NE(loaded, nullptr);
		EXPECT_EQ(std::string((const char *)loaded), "loaded\xFF\x01");
		EXPECT_EQ(vm._res->_types[rtString][4]._size, 9u);
	}
}

TEST(ScriptV5Room, TextFilesThatCannotBeUsed) {
	ScriptRig rig(5, 0, GID_MONKEY2);
	QuarnEngine &vm = rig.vm();
	// The steps below share one engine and one save folder, so their order counts: the warnings
	// add up, and the last check for a file covers the failed saves before it as well.
	allocateResources(vm);
	vm.storeStringResource(rtString, 3, (const byte *)"kept");
	TVAR(vm, VAR_SOUNDRESULT) = 5;

	// No file to load: the string stays, nothing is said.
	EXPECT_EQ(runThenMark(rig, "roomOps sub:14, B:3, s:\"mi2.cfg\""), "");
	EXPECT_STREQ((const char *)vm.getStringAddress(3), "kept");
	// A file that cannot be written: the result variable stays.
	rig.harness().saves().refuseSaving = true;
	EXPECT_EQ(runThenMark(rig, "roomOps sub:13, B:3, s:\"mi2.cfg\""), "");
	EXPECT_EQ(TVAR(vm, VAR_SOUNDRESULT), 5);
	rig.harness().saves().refuseSaving = false;
	// A file whose writing fails: no success reported.
	rig.harness().saves().failWriting = true;
	EXPECT_EQ(runThenMark(rig, "roomOps sub:13, B:3, s:\"mi2.cfg\""), "");
	EXPECT_EQ(TVAR(vm, VAR_SOUNDRESULT), 5);
	// One warning in total also shows that the two steps before this one gave none. It is an
	// ASSERT because the next line reads element 0.
	ASSERT_EQ(rig.harness().warnings().size(), 1u);
	EXPECT_EQ(rig.harness().warnings()[0], "SO_SAVE_STRING: could not write quarn-test.cfg");
	rig.harness().saves().failWriting = false;
	// No such string: no file.
	EXPECT_EQ(runThenMark(rig, "roomOps sub:13, B:9, s:\"mi2.cfg\""), "");
	// The two failed saves of string 3 must not have left a file behind either.
	EXPECT_FALSE(rig.harness().saves().has("quarn-test.cfg"));
	EXPECT_EQ(TVAR(vm, VAR_SOUNDRESULT), 5);
	EXPECT_EQ(rig.harness().warnings().back(), "SO_SAVE_STRING: string 9 does not exist");
	EXPECT_EQ(rig.harness().warnings().size(), 2u) << "a missing or refused file says nothing";

	// This game is not among those that keep such texts, so both directions end in an error that
	// repeats the name from the script, and the folder stays empty.
	ScriptRig other(5, 0, GID_TENTACLE);
	allocateResources(other.vm());
	EXPECT_TRUE(contains(other.runAs(1, "roomOps sub:13, B:3, s:\"dott.cfg\""),
	                     "SO_SAVE_STRING: Unsupported filename dott.cfg"));
	EXPECT_TRUE(contains(other.runAs(1, "roomOps sub:14, B:3, s:\"dott.cfg\""),
	                     "SO_LOAD_STRING: Unsupported filename dott.cfg"));
	EXPECT_TRUE(other.harness().saves().listSavefiles("*").empty());
}

TEST(ScriptV5Room, PlainFileNames) {
	// A plain name may start with a dot but must be more than dots. It may not be empty or contain
	// "..", a slash, a backslash or a colon, so it cannot lead out of the folder or name a drive.
	const struct {
		const char *name;
		bool plain;
	} rows[] = {
	    {"monkey.cfg", true}, {"a-b_c.iq", true},  {".cfg", true}, {"", false},     {".", false},       {"..", false},
	    {"a..b", false},      {"../x.cfg", false}, {"a/b", false}, {"a\\b", false}, {"c:x.cfg", false}, {"dir/", false},
	};
	for (const auto &row : rows)
		EXPECT_EQ(isPlainFileName(row.name), row.plain) << '"' << row.name << '"';
}

// ---- Resources ----

int counterOf(QuarnEngine &vm, ResType type, int index) {
	// The flags are masked so that bits kept beside the counter do not disturb a comparison with a
	// plain number.
	return vm._res->_types[type][index]._flags & kResCounterMask;
}

TEST(ScriptV5Room, ResourceRoutines) {
	// The platform is FM-Towns because sub-opcodes 32 to 37 are accepted there, while DOS refuses
	// 32 and 35, as a later test shows.
	ScriptRig rig(5, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformFMTowns);
	QuarnEngine &vm = rig.vm();
	allocateResources(vm);
	ResourceManager &res = *vm._res;
	// Scripts from 150 up count as local, so of the three scripts created below, 160 is the local
	// one that a lock must pass over.
	vm._numGlobalScripts = 150;
	for (ResType t : {rtScript, rtSound, rtCostume, rtRoom})
		for (int i : {5, 7, 160})
			res.createResource(t, (ResId)i, 4);
	// Room operand 130 has the top bit set and stands for room 7 from here on, through slot 130 -
	// 128 = 2.
	vm._resourceMapper[130 - 128] = 7;
	// The double is stored as both the music engine and the towns player; the local pointer stays
	// for reading what the instructions left in it.
	QuarnTest::TownsPlayerDouble *towns = new QuarnTest::TownsPlayerDouble("Player_Towns_v1");
	vm._musicEngine = vm._townsPlayer = towns;

	// Loads of what is there already load nothing.
	EXPECT_EQ(runThenMark(rig, "resourceRoutines sub:1, B:5\nresourceRoutines sub:4, B:130"), "");
	// Locks of 9 to 12, through the mapper for rooms; a local script is not locked.
	EXPECT_EQ(runThenMark(rig, "resourceRoutines sub:9, B:5\nresourceRoutines sub:9, B:160\n"
	                           "resourceRoutines sub:10, B:5\nresourceRoutines sub:11, B:5\n"
	                           "resourceRoutines sub:12, B:130"),
	          "");
	EXPECT_TRUE(res.isLocked(rtScript, 5));
	EXPECT_FALSE(res.isLocked(rtScript, 160));
	EXPECT_TRUE(res.isLocked(rtSound, 5));
	EXPECT_TRUE(res.isLocked(rtCostume, 5));
	// The lock lands on the mapped room 7, and the number from the script, 130, must stay
	// unlocked.
	EXPECT_TRUE(res.isLocked(rtRoom, 7));
	EXPECT_FALSE(res.isLocked(rtRoom, 130));
	EXPECT_EQ(runThenMark(rig, "resourceRoutines sub:13, B:5\nresourceRoutines sub:14, B:5\n"
	                           "resourceRoutines sub:15, B:5\nresourceRoutines sub:16, B:130"),
	          "");
	// The rooms are checked at 7 and the other types at 5, since the room instruction named 130.
	for (ResType t : {rtScript, rtSound, rtCostume, rtRoom})
		EXPECT_FALSE(res.isLocked(t, t == rtRoom ? 7 : 5)) << nameOfResType(t);
	// 5 to 8 make a resource the next to go, keeping its lock.
	res.lock(rtCostume, 7);
	EXPECT_EQ(runThenMark(rig, "resourceRoutines sub:5, B:7\nresourceRoutines sub:6, B:7\n"
	                           "resourceRoutines sub:7, B:7\nresourceRoutines sub:8, B:130"),
	          "");
	// 0x7F is the counter given to a resource that is to go next. Costume 7 was locked before the
	// instructions ran, so the next check can tell that raising the counter did not remove the
	// lock.
	for (ResType t : {rtScript, rtSound, rtCostume, rtRoom})
		EXPECT_EQ(counterOf(vm, t, 7), 0x7F) << nameOfResType(t);
	EXPECT_TRUE(res.isLocked(rtCostume, 7));

	// The exact byte 0x11 reads no operand; 0x91 reads its variable and does nothing.
	EXPECT_EQ(runThenMark(rig, "resourceRoutines sub:0x11\nresourceRoutines sub:0x91, B:V5"), "");
	// The error is the expected result: no room 3 was created. It shows that the byte operand was
	// taken as the room, and that the lookup was reached.
	EXPECT_EQ(runThenMark(rig, "resourceRoutines sub:20, B:3, W:444"),
	          "(1:1:0xD): findObjectInRoom: failed getting roomptr to 3");

	// The FM-Towns player's volumes and notes; their operands are read without a player too.
	EXPECT_EQ(runThenMark(rig, "resourceRoutines sub:35, B:90, B:70\nresourceRoutines sub:36, B:9, B:11, b:12\n"
	                           "resourceRoutines sub:37, B:9, B:60\nresourceRoutines sub:32, B:1"),
	          "");
	// The two volumes are combined into their mean: (90 + 70) / 2 = 80.
	EXPECT_EQ(towns->getCdaVolume(), 80);
	// Sub-opcode 36 fills the first two values for sound 9 and 37 the third, so the two
	// instructions must not overwrite each other's part.
	EXPECT_EQ(towns->_soundOverride[9][0], 11);
	EXPECT_EQ(towns->_soundOverride[9][1], 12);
	EXPECT_EQ(towns->_soundOverride[9][2], 60);
	// Only the towns pointer is cleared. The double is still held as the music engine, so reading
	// it afterwards remains valid.
	vm._townsPlayer = nullptr;
	EXPECT_EQ(runThenMark(rig, "resourceRoutines sub:36, B:9, B:1, b:2\nresourceRoutines sub:35, B:1, B:2"), "");
	// Still 11 and not 1: without a towns player the operands were read and then dropped.
	EXPECT_EQ(towns->_soundOverride[9][0], 11);
}

TEST(ScriptV5Room, ResourceRoutinesOfTheOlderReleases) {
	// Version 3 keeps a room it loads but does not show from being freed at once.
	ScriptRig v3(3, GF_V3_256COLORS);
	allocateResources(v3.vm());
	v3.vm()._res->createResource(rtRoom, 7, 4);
	v3.vm()._res->createResource(rtRoom, 8, 4);
	v3.vm()._currentRoom = 8;
	// 40 is neither the 1 that a kept room gets nor the 0x7F of one that is to go, so any change
	// to either counter shows.
	v3.vm()._res->setResourceCounter(rtRoom, 7, 40);
	v3.vm()._res->setResourceCounter(rtRoom, 8, 40);
	EXPECT_EQ(runThenMark(v3, "resourceRoutines sub:4, B:7\nresourceRoutines sub:4, B:8"), "");
	// Room 7 is loaded but not the current room, so its counter drops to 1. Room 8 is the current
	// one and keeps its 40.
	EXPECT_EQ(counterOf(v3.vm(), rtRoom, 7), 1);
	EXPECT_EQ(counterOf(v3.vm(), rtRoom, 8), 40);

	// The PC-Engine Loom leaves its sounds alone: 2 and 6 (and their variable forms) and the locks.
	ScriptRig loom(4, 0, GID_LOOM, Common::kPlatformPCEngine);
	QuarnEngine &vm = loom.vm();
	allocateResources(vm);
	vm._res->createResource(rtSound, 5, 4);
	vm._res->setResourceCounter(rtSound, 5, 40);
	vm._quarnVars[5] = 5;
	// 0x86 is sub-opcode 6 with the variable bit, reading 5 from V5. Sound 99 has no resource, so
	// an attempt to load it would not pass as a plain no-op.
	EXPECT_EQ(runThenMark(loom, "resourceRoutines sub:6, B:5\nresourceRoutines sub:0x86, B:V5\n"
	                            "resourceRoutines sub:2, B:99\nresourceRoutines sub:10, B:5"),
	          "");
	EXPECT_EQ(counterOf(vm, rtSound, 5), 40);
	EXPECT_FALSE(vm._res->isLocked(rtSound, 5));
	// The lock is set directly because the instruction for it has just been shown to do nothing
	// here. That makes it possible to see that unlocking does nothing either.
	vm._res->lock(rtSound, 5);
	EXPECT_EQ(runThenMark(loom, "resourceRoutines sub:14, B:5"), "");
	EXPECT_TRUE(vm._res->isLocked(rtSound, 5));
	// The costumes are not spared.
	vm._res->createResource(rtCostume, 5, 4);
	EXPECT_EQ(runThenMark(loom, "resourceRoutines sub:7, B:5"), "");
	// The same kind of instruction on a costume raises the counter to 0x7F, so it is the sounds
	// that are exempt and not the whole routine.
	EXPECT_EQ(counterOf(vm, rtCostume, 5), 0x7F);
}

TEST(ScriptV5Room, ResourceRoutinesRefuseBadOperands) {
	const struct {
		const char *source;
		byte id;
		Common::Platform platform;
		const char *message;
	} rows[] = {
	    {"resourceRoutines sub:0x20, B:1", 255, Common::kPlatformDOS,
	     "Oops, this shouldn't happen: o5_resourceRoutines opcode 32"},
	    {"resourceRoutines sub:0x23, B:1, B:1", 255, Common::kPlatformDOS,
	     "Oops, this shouldn't happen: o5_resourceRoutines opcode 35"},
	    {"resourceRoutines sub:0, B:1", 255, Common::kPlatformDOS, "o5_resourceRoutines: default case 0"},
	    {"resourceRoutines sub:21, B:1", 255, Common::kPlatformDOS, "o5_resourceRoutines: default case 21"},
	    {"resourceRoutines sub:34, B:1", 255, Common::kPlatformFMTowns, "o5_resourceRoutines: default case 34"},
	    {"resourceRoutines sub:38, B:1", 255, Common::kPlatformFMTowns, "o5_resourceRoutines: default case 38"},
	    {"resourceRoutines sub:8, B:1", GID_ZAK, Common::kPlatformFMTowns,
	     "o5_resourceRoutines 8 should not occur in Zak256"},
	    {"resourceRoutines sub:0x8C, B:V7", 255, Common::kPlatformDOS,
	     "o5_resourceRoutines: room 300 is out of bounds (0,255)"},
	    {"resourceRoutines sub:0x84, B:V7", 255, Common::kPlatformDOS,
	     "o5_resourceRoutines: room 300 is out of bounds (0,255)"},
	    {"resourceRoutines sub:0x88, B:V7", 255, Common::kPlatformDOS,
	     "o5_resourceRoutines: room 300 is out of bounds (0,255)"},
	    {"loadRoom V7", 255, Common::kPlatformDOS, "o5_loadRoom: room 300 is out of bounds (0,255)"},
	    {"loadRoomWithEgo 1, V7, 0, 0", 255, Common::kPlatformDOS,
	     "o5_loadRoomWithEgo: room 300 is out of bounds (0,255)"},
	    {"systemOps 4", 255, Common::kPlatformDOS, "o5_systemOps: unknown subopcode 4"},
	};
	// The sub-opcodes with 0x80 take their room from V7. A room of 300 must be refused and not cut
	// to a byte, which would quietly turn it into room 44.
	for (const auto &row : rows) {
		SCOPED_TRACE(row.source);
		ScriptRig rig(5, 0, row.id, row.platform);
		allocateResources(rig.vm());
		rig.vm()._quarnVars[7] = 300;
		const std::string err = runThenMark(rig, row.source);
		EXPECT_TRUE(contains(err, row.message)) << err;
	}
}

// ---- Camera, lights, boxes and the system ----

TEST(ScriptV5Room, CameraLightsAndBoxes) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	EXPECT_EQ(runThenMark(rig, "setCameraAt 400"), "");
	// Jumping and panning are told apart by the camera's mode, 1 for the jump and 3 for the pan,
	// where the target is kept in destX until the camera gets there.
	EXPECT_EQ(vm._camera.mode, 1);
	EXPECT_EQ(runThenMark(rig, "panCameraTo 200"), "");
	EXPECT_EQ(vm._camera.mode, 3) << "the pan mode";
	EXPECT_EQ(vm._camera.destX, 200);

	// The flag is cleared before each lights instruction, so that each has to raise it again by
	// itself.
	vm._fullRedraw = false;
	EXPECT_EQ(runThenMark(rig, "lights 7, 0, 0"), "");
	EXPECT_EQ(TVAR(vm, VAR_CURRENT_LIGHTS), 7);
	EXPECT_TRUE(vm._fullRedraw);
	vm._fullRedraw = false;
	// The third operand picks the meaning of the first two. With 0 the first is the new light
	// setting; with 1 they are the flashlight's width and height in strips, and the light variable
	// keeps its 7.
	EXPECT_EQ(runThenMark(rig, "lights 6, 4, 1"), "");
	EXPECT_EQ(vm._flashlight.xStrips, 6);
	EXPECT_EQ(vm._flashlight.yStrips, 4);
	EXPECT_EQ(TVAR(vm, VAR_CURRENT_LIGHTS), 7);
	EXPECT_TRUE(vm._fullRedraw);
	vm._fullRedraw = false;
	EXPECT_EQ(runThenMark(rig, "lights 1, 1, 2"), "");
	EXPECT_TRUE(vm._fullRedraw) << "any mode redraws";

	// Boxes 1 to 4 in a row, each sharing an edge with the next (box 0 is no box).
	vm._res->allocResTypeData(rtMatrix, 0, 10, kResModeDynamic);
	// The data opens with the number of boxes as a 16-bit value, low byte first: 5, counting box
	// 0.
	std::vector<byte> boxes = {5, 0};
	for (int box = 0; box < 5; ++box) {
		// Box 1 spans 100 to 200 and box 2 spans 200 to 300. The shared edge is what makes them
		// neighbours, so boxes 2 and 4 are connected through box 3 alone.
		const int16 left = (int16)(100 * box), right = (int16)(100 * box + 100);
		const int16 corners[8] = {left, 0, right, 0, right, 50, left, 50}; // ul, ur, lr, ll
		// Eight coordinates of two bytes and the four bytes added after them make 20 bytes a box,
		// 102 with the count in front.
		for (int16 c : corners) {
			boxes.push_back((byte)c);
			boxes.push_back((byte)(c >> 8));
		}
		boxes.insert(boxes.end(), {0, 0, 255, 0}); // mask, flags, scale
	}
	memcpy(vm._res->createResource(rtMatrix, 2, (uint32)boxes.size()), boxes.data(), boxes.size());
	// The route table is computed from the boxes, so they have to be in their slot first.
	vm.createBoxMatrix();
	// The way from 2 to 4 must exist and lead through 3 beforehand; otherwise the -1 expected
	// later would prove nothing.
	ASSERT_EQ(vm.getNextBox(2, 4), 3);

	// Box 3 is made invisible before sub-opcode 4 rebuilds the routes, since the table changes
	// with the rebuild and not with the flag. The 0x25 at the end takes no operands and raises no
	// error.
	EXPECT_EQ(runThenMark(rig, "matrixOps sub:1, B:3, B:0x80\nmatrixOps sub:2, B:3, B:120\n"
	                           "matrixOps sub:3, B:4, B:2\nmatrixOps sub:4\nmatrixOps sub:0x25"),
	          "");
	EXPECT_EQ(vm.getBoxFlags(3), 0x80);
	EXPECT_EQ(vm.getBoxScale(3), 120);
	EXPECT_EQ(vm.getBoxScale(4), 0x8001) << "slot 2 is the reference 0x8000 + 1";
	EXPECT_EQ(vm.getNextBox(2, 4), -1) << "the route table is rebuilt without the invisible box";
	// Boxes 1 and 2 do not depend on box 3, so their route outlives the rebuild.
	EXPECT_EQ(vm.getNextBox(1, 2), 2);
}

TEST(ScriptV5Room, SystemOperations) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	// Quitting is a request and not an error: the script ends without a message, and the engine
	// reports through shouldQuit that it should stop.
	EXPECT_EQ(rig.runAs(1, "systemOps 3\nmove V100, 1\nstopObjectCode"), "");
	EXPECT_TRUE(vm._quitByScript);
	EXPECT_TRUE(vm.shouldQuit());
}

// ---- Room changes in a written game ----

// Room 2 holds the door; script 5 takes the ego there, script 6 restarts.
std::string egoGame(int version, const std::string &script5) {
	// The given instruction becomes the start of script 5, and V100 is set after it, so a 1 there
	// shows that the script went on past the room change. V110 does the same for the boot script.
	// Both rooms are 640 wide, which leaves the camera free to stand at the door's walk position.
	return "game id=ego version=" + std::to_string(version) + (version == 5 ? " features=xor" : "") +
	       "\nmaxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
	       "room 1 name=a width=640 height=144\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	       "room 2 name=b width=640 height=144\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\n"
	       "  object 100 name=\"door\" x=64 y=32 width=16 height=48 walkx=272 walky=80 dir=2\n"
	       "end\n"
	       "script 1 room=1 asm{ move V110, 1\nstopObjectCode }\n"
	       "script 5 room=1 asm{ " +
	       script5 +
	       "\nmove V100, 1\nstopObjectCode }\n"
	       "script 6 room=1 asm{ systemOps 1\nstopObjectCode }\n";
}

TEST(ScriptV5Room, LoadRoomWithEgo) {
	// An x of -1 means that no point to walk to is given, so the ego stays where the instruction
	// put it even though y is 90.
	const struct {
		int version;
		const char *instruction;
		bool walks; // a walk to the given point starts
	} rows[] = {
	    {5, "loadRoomWithEgo 100, 2, -1, 90", false},
	    {5, "loadRoomWithEgo 100, 2, 300, 90", true},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.instruction);
		QuarnTest::WrittenGame game(egoGame(row.version, row.instruction));
		ASSERT_TRUE(game.ok()) << game.error();
		ScriptRig rig([&] { return game.record(); });
		QuarnEngine &vm = rig.vm();
		ASSERT_EQ(rig.expectFatal([&] { ASSERT_EQ(vm.init().getCode(), Common::kNoError); }), "");
		// The instruction moves whichever actor VAR_EGO names, so the variable is set before
		// script 5 runs. The facing of 90 is neither the door's 180 nor the expected 0, so the
		// turn is visible.
		TVAR(vm, VAR_EGO) = 3;
		vm._actors[3]->_facing = 90;
		ASSERT_EQ(rig.expectFatal([&] { vm.runScript(5, false, false, nullptr); }), "");
		EXPECT_EQ(vm._quarnVars[100], 1);
		const Actor &ego = *vm._actors[3];
		EXPECT_EQ(vm._currentRoom, 2);
		EXPECT_EQ(ego._room, 2);
		EXPECT_EQ(ego._pos.x, 272) << "at the object's walk position";
		EXPECT_EQ(ego._pos.y, 80);
		// The walk has been set up but no step taken: the position is still the door's, and only
		// the state and the destination differ between the two rows.
		EXPECT_EQ(ego._moving, row.walks ? Quarn::WALK_NEW_LEG : 0);
		if (row.walks)
			EXPECT_EQ(ego._walkdata.dest, Common::Point(300, 90));
		// 272 lies within 160 to 480, the camera's range in a 640-pixel room, so the camera can
		// centre on the ego at once.
		EXPECT_EQ(vm._camera.curX, 272);
		EXPECT_EQ(vm._camera.destX, 272);
		// Mode 2 is following, and the actor followed is 3, the ego.
		EXPECT_EQ(vm._camera.mode, 2);
		EXPECT_EQ(vm._camera.follows, 3);
		EXPECT_TRUE(vm._fullRedraw);
		EXPECT_EQ(TVAR(vm, VAR_WALKTO_OBJ), 0);
		EXPECT_EQ(ego._facing, 0) << "turned away from the door, whose direction is 180";
	}
}

// A small-header room 2 of 320 by 144 holding object 100, the door: walk position 272, 80,
// direction 180.
void putSmallHeaderRoom(QuarnEngine &vm) {
	// Blocks start with a 32-bit size, low byte first, and a two-letter tag; the room's 48 is 6 +
	// 12 + 18 + 12. The door matches the one in egoGame: 8, 4 and 2 are its position and width in
	// units of 8 pixels (64, 32, 16), 0x10 and 1 make 272, and 0x32 packs the height 48 with the
	// direction 2. A change in length must be carried into both sizes.
	const std::vector<byte> room = {48, 0,    0, 0,  'R', 'O',                         // the room
	                                12, 0,    0, 0,  'H', 'D',  0x40, 1, 144, 0, 1, 0, // its header
	                                18, 0,    0, 0,  'O', 'C',  100,  0, 0,   8, 4, 2,
	                                0,  0x10, 1, 80, 0,   0x32,                         // the door's code
	                                12, 0,    0, 0,  'O', 'I',  100,  0, 0,   0, 0, 0}; // and image
	vm._res->allocResTypeData(rtRoom, 0, 10, kResModeStatic);
	vm._res->allocResTypeData(rtMatrix, 0, 10, kResModeDynamic);
	vm._res->allocResTypeData(rtScaleTable, 0, 5, kResModeDynamic);
	memcpy(vm._res->createResource(rtRoom, 2, (uint32)room.size()), room.data(), room.size());
	vm._numLocalObjects = 200;
	// The door belongs to the room and not to an actor, so its position is the one from the room's
	// data.
	vm._objectOwnerTable[100] = QuarnEngine::kOwnerRoom;
}

TEST(ScriptV5Room, LoadRoomWithEgoBeforeVersion5) {
	for (bool inRoom : {true, false}) {
		SCOPED_TRACE(inRoom ? "the door in the room" : "no such object");
		ScriptRig rig(3, GF_V3_256COLORS);
		// Comes before putSmallHeaderRoom, which writes into the object owner table and needs it
		// to be there.
		rig.prepareActorsAndObjects();
		QuarnEngine &vm = rig.vm();
		putSmallHeaderRoom(vm);
		TVAR(vm, VAR_EGO) = 3;
		vm._actors[3]->_facing = 90;
		const std::string err = rig.runAs(1, std::string("loadRoomWithEgo ") + (inRoom ? "100" : "101") +
		                                         ", 2, -1, 0\nmove V100, 1\nstopObjectCode");
		// Object 101 appears nowhere in the room's data, so the instruction must stop with an
		// error, and there is no ego position or camera left to look at.
		if (!inRoom) {
			EXPECT_TRUE(contains(err, "o5_loadRoomWithEgo: Object 101 is not in room 2")) << err;
			continue;
		}
		ASSERT_EQ(err, "");
		EXPECT_EQ(vm._quarnVars[100], 1);
		const Actor &ego = *vm._actors[3];
		EXPECT_EQ(ego._room, 2);
		EXPECT_EQ(ego._pos.x, 272) << "put at the walk position by the instruction";
		EXPECT_EQ(ego._pos.y, 80);
		// It is set to turn away from the door; the turn itself is the walk's, step by step.
		EXPECT_EQ(ego._targetFacing, 0);
		EXPECT_EQ(vm._camera.curX, 160) << "the follow holds the camera inside the 320-pixel room's limits";
		EXPECT_EQ(vm._camera.destX, 272) << "held to the limits by the camera's step";
		EXPECT_EQ(vm._camera.follows, 3);
	}
}

// Room 1 holds the door (100), a key carried by actor 1 (101) and the idol (336); room 2 the hut
// (259). Script 5 renames 100 to 179 in room 1 and the idol, then 180 to 259 in room 2, 200 times:
// 160 names a round, more than the table's 150, unless each room's names leave with it.
std::string renamingGame() {
	// isEqual jumps to its label while the values differ, so the first loop covers 100 to 179.
	// V101 is not reset in between and enters the second loop at 180, ending after 259. The
	// closing loadRoom 1 brings the door, key and idol back for the checks.
	return "game id=names version=5 features=xor\n"
	       "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
	       "room 1 name=a width=320 height=144\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\n"
	       "  object 100 name=\"door\" x=64 y=32 width=16 height=48\n"
	       "  object 101 name=\"key\" x=8 y=8 width=8 height=8 owner=1\n"
	       "  object 336 name=\"idol\" x=96 y=8 width=8 height=8\n"
	       "end\n"
	       "room 2 name=b width=320 height=144\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\n"
	       "  object 259 name=\"hut\" x=64 y=32 width=16 height=48\n"
	       "end\n"
	       "script 1 room=1 asm{ stopObjectCode }\n"
	       "script 5 room=1 asm{\n"
	       "    move V100, 0\n"
	       "  round:\n"
	       "    loadRoom 1\n"
	       "    setObjectName 336, \"new\"\n"
	       "    move V101, 100\n"
	       "  first:\n"
	       "    setObjectName V101, \"new\"\n"
	       "    add V101, 1\n"
	       "    isEqual V101, 180, first\n"
	       "    loadRoom 2\n"
	       "  second:\n"
	       "    setObjectName V101, \"new\"\n"
	       "    add V101, 1\n"
	       "    isEqual V101, 260, second\n"
	       "    add V100, 1\n"
	       "    isEqual V100, 200, round\n"
	       "    loadRoom 1\n"
	       "    stopObjectCode\n"
	       "}\n";
}

TEST(ScriptV5Room, LeavingARoomTakesTheNamesItsObjectsWereGiven) {
	QuarnTest::WrittenGame game(renamingGame());
	ASSERT_TRUE(game.ok()) << game.error();
	for (bool atlantis : {false, true}) {
		SCOPED_TRACE(atlantis ? "Fate of Atlantis" : "another game");
		// Both runs use the same written data; only the game id in the record is changed before
		// the engine is built, so a difference in the names comes from the id alone.
		ScriptRig rig([&] {
			Quarn::DetectorResult dr = game.record();
			if (atlantis)
				dr.game.id = GID_ATLANTIS;
			return dr;
		});
		QuarnEngine &vm = rig.vm();
		ASSERT_EQ(rig.expectFatal([&] { ASSERT_EQ(vm.init().getCode(), Common::kNoError); }), "");
		// The script's point depends on this size: a round gives 160 names and the idol's, which
		// must be more than the table holds. If the table grows, the loops have to grow with it.
		ASSERT_EQ(vm._numNewNames, 150);
		ASSERT_EQ(rig.expectFatal([&] { vm.runScript(5, false, false, nullptr); }), "");
		EXPECT_EQ(vm._quarnVars[100], 200) << "every round ran";
		EXPECT_EQ(vm._currentRoom, 1);
		// An object without a name gives an empty text, so that a null pointer fails the
		// comparison instead of reaching std::string.
		auto name = [&](int object) {
			const byte *n = vm.getObjOrActorName(object);
			return std::string(n ? (const char *)n : "");
		};
		EXPECT_EQ(name(100), "door") << "back in its room with its own name";
		EXPECT_EQ(name(101), "new") << "the key is carried: its name goes along";
		EXPECT_EQ(name(336), atlantis ? "new" : "idol") << "that game's idol keeps its new name in the room";
		// Counts the entries in use at the end: the carried key's, and in that one game the idol's
		// as well. A higher number would mean that names of a room already left are still taking
		// up space.
		int kept = 0;
		for (int i = 0; i < vm._numNewNames; ++i)
			kept += vm._newNames[i] != 0;
		EXPECT_EQ(kept, atlantis ? 2 : 1);
	}
}

TEST(ScriptV5Room, LoadRoomAndRestart) {
	QuarnTest::WrittenGame game(egoGame(5, "loadRoom 2"));
	ASSERT_TRUE(game.ok()) << game.error();
	ScriptRig rig([&] { return game.record(); });
	QuarnEngine &vm = rig.vm();
	ASSERT_EQ(rig.expectFatal([&] { ASSERT_EQ(vm.init().getCode(), Common::kNoError); }), "");
	// Cleared after init, so that the redraw checked below is the room change's own.
	vm._fullRedraw = false;
	ASSERT_EQ(rig.expectFatal([&] { vm.runScript(5, false, false, nullptr); }), "");
	EXPECT_EQ(vm._currentRoom, 2);
	EXPECT_TRUE(vm._fullRedraw);
	// A restart clears every variable and boots again.
	vm._quarnVars[700] = 5;
	// Starting the engine has not run the boot script yet, so V110 is still 0 and the 1 expected
	// later can only come from the restart.
	ASSERT_EQ(vm._quarnVars[110], 0);
	ASSERT_EQ(rig.expectFatal([&] { vm.runScript(6, false, false, nullptr); }), "");
	// 700 is within the 800 variables the game declares and no script writes it, so the 0 shows
	// that the restart clears the table.
	EXPECT_EQ(vm._quarnVars[700], 0);
	EXPECT_EQ(vm._quarnVars[110], 1) << "the boot script ran again";
}

} // namespace
