// The HE games' instructions on the script rig: the HE 60 and HE 70 tables, their object, room,
// actor, array, sound, file and setting instructions, and the packed screen rectangles.

#include "opcode_names.h"
#include "script_rig.h"
#include "script_v6_rows.h"

#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/he/sound_he.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using QuarnTest::pushes;
using QuarnTest::runThenMarkV6;
using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

// An HE rig with actors, objects, arrays, screens and a room 320 wide.
struct HERig {
	// Sets up by hand what a started game would have: 20 array numbers, a current room 640 wide, 8
	// inventory places and actor 1 as the ego. Tests poke the engine's fields directly and then
	// run a few instructions, so a field that an instruction reads must be set here or in the test
	// before the run.
	explicit HERig(int heversion = 60, byte id = QuarnTest::Harness::kTestGameIdByte,
	               Common::Platform platform = Common::kPlatformWindows)
	    : rig(6, 0, id, platform, 0, heversion) {
		rig.prepareActorsAndObjects();
		QuarnEngine &e = rig.vm();
		// Array numbers run from 0 to 19. The count, the rtString table and _arraySlot must keep
		// the same size, since one number indexes all three; tests use 19 as a number with no
		// array behind it and 20 as the first one out of range.
		e._numArray = 20;
		e._res->allocResTypeData(rtString, 0, 20, kResModeDynamic);
		e._arraySlot = (byte *)calloc(20, 1); // the engine frees it
		e._currentRoom = e._roomResource = 1;
		e._roomWidth = 640;
		e._numInventory = 8;
		e._inventory = (uint16 *)calloc(8, sizeof(uint16)); // the engine frees it
		TVAR(e, VAR_EGO) = 1;
	}
	QuarnEngine_v60he &vm() { return static_cast<QuarnEngine_v60he &>(rig.vm()); }
	// The cast is unchecked, so this may be called only on a rig made with heversion 70.
	QuarnEngine_v70he &vm70() { return static_cast<QuarnEngine_v70he &>(rig.vm()); }
	// Gives "" when the code ran through to the mark, and otherwise the text of the fatal error,
	// which the failing cases search with contains().
	std::string run(const std::string &code) { return runThenMarkV6(rig, code); }
	// Runs code and then stores what it pushed into V101.
	int32 value(const std::string &code) {
		// The code must leave exactly one value, as the added writeWordVar takes it and the mark
		// then expects a level stack. A failed run is reported but does not stop the test, and the
		// result is then whatever V101 held before.
		const std::string err = run(code + "\nwriteWordVar V101");
		EXPECT_EQ(err, "") << code;
		return rig.vm()._quarnVars[101];
	}
	ActorHE &actor(int n) { return *static_cast<ActorHE *>(rig.vm()._actors[n]); }
	// dim1, type and dim2 of array resource id.
	std::vector<int> header(int id) {
		// An array resource starts with three 16-bit words, which is why the tests reach an
		// array's data at offset 6. An array number with no resource gives an empty vector, so a
		// comparison with the expected header fails instead of reading through null.
		const byte *h = rig.vm().getResourceAddress(rtString, id);
		if (!h)
			return {};
		uint16 w[3];
		memcpy(w, h, 6);
		return {w[0], w[1], w[2]};
	}
	ScriptRig rig;
};

// The text as the assembler's string operand.
std::string quoted(const std::string &text) {
	// Doubles backslashes only, so c:\HE goes out as c:\\HE and the assembler turns it back. A
	// double quote in the text would pass through unchanged and end the operand early; callers
	// must not give one.
	std::string s = "\"";
	for (char c : text)
		s += c == '\\' ? std::string("\\\\") : std::string(1, c);
	return s + "\"";
}

// --- the tables

TEST(HEOpcodeTable, TheHETablesAreTheVersion6TableWithTheirEdits) {
	for (int heversion : {60, 61, 62}) {
		HERig r(heversion);
		SCOPED_TRACE(heversion);
		// The count guards the transcription itself. Its lines go into a map by byte, so a lost
		// line or a byte listed twice makes the map smaller than 165 even where the names that
		// remain agree with the engine.
		QuarnTest::expectTableMatches(r.rig.vm(), VANTREL_OPCODE_NAMES_HE60, 165);
		// Checked from both sides: the table has no handler for the byte, and running it ends in
		// the invalid opcode error rather than in a call through null.
		EXPECT_EQ(r.rig.vm()._opcodes[0xAC].proc, nullptr);
		EXPECT_TRUE(contains(r.run("db 0xAC"), "Invalid opcode 'ac'"));
	}
	HERig r70(70);
	QuarnTest::expectTableMatches(r70.rig.vm(), VANTREL_OPCODE_NAMES_HE70, 171);
}

// Every new handler and sub-op takes exactly its operands: the mark after it runs on a level
// stack.
TEST(HEOpcodeTable, EveryNewHandlerTakesItsOwnOperands) {
	HERig r;
	QuarnEngine &vm = r.rig.vm();
	// roomOps 172 works out the camera limits from the screen's width, and the actorOps rows below
	// name no actor themselves, so both the width and the current actor have to be in place first.
	vm._screenWidth = 320;
	r.vm()._actorOpsActor = 1;
	// Each row has to leave the stack as it found it, so an instruction that gives a result is
	// followed by a pop. An operand too many or too few, or a string left unread in the code,
	// would keep the mark from running cleanly.
	const char *rows[] = {
	    "pushByte 20\npushWord 0x8005\nsetState",
	    "pushByte 20\npushByte 1\nsetState",
	    "pushByte 0\nisSoundRunning\npop",
	    "pushByte 3\nisSoundRunning\npop",
	    "pushByte 10\nsoundOps 0xDF",
	    "pushByte 10\nsoundOps 0xE0",
	    "pushByte 10\nsoundOps 0xDE",
	    "pushByte 3\nlocalizeArrayToScript",
	    "pushByte 1\npushByte 0\nroomOps sub:172",
	    "pushByte 1\npushByte 2\npushByte 3\npushByte 4\nroomOps sub:175",
	    "roomOps sub:176\nroomOps sub:177",
	    "pushByte 1\npushByte 2\npushByte 3\nroomOps sub:179",
	    "pushByte 0\npushByte 0\nroomOps sub:180",
	    "pushWord 0x0201\nroomOps sub:181",
	    "pushByte 1\npushByte 2\npushByte 3\npushByte 4\npushByte 5\nroomOps sub:182",
	    "pushByte 1\npushByte 2\npushByte 3\npushByte 4\npushByte 5\nroomOps sub:183",
	    "pushByte 2\npushByte 3\nroomOps sub:187",
	    "pushByte 1\npushByte 2\nroomOps sub:220",
	    "pushByte 1\nroomOps sub:221, s:\"a.sav\"",
	    "pushByte 20\npushByte 21\nroomOps sub:234",
	    "pushByte 1\npushByte 2\npushByte 3\npushByte 4\nactorOps sub:30",
	    "pushByte 2\npushByte 3\nactorOps sub:77",
	    "pushByte 1\npushByte 2\npushByte 2\nactorOps sub:78",
	    "pushByte 1\npushByte 2\npushByte 3\nactorOps sub:82",
	    "pushByte 4\nactorOps sub:84\nactorOps sub:85",
	    "pushByte 4\npushByte 7\nactorOps sub:86",
	    "actorOps sub:88, s:\"Bob\"",
	    "pushWord -1\nactorOps sub:92\npushByte 5\nactorOps sub:98",
	    "pushByte 1\npushByte 2\nactorOps sub:99",
	    "actorOps sub:215\nactorOps sub:216\nactorOps sub:217\nactorOps sub:219",
	    "pushByte 1\nactorOps sub:225, s:\"Hello\"",
	    "pushByte 9\npushByte 2\nredimArray 199, 110",
	    "pushByte 9\npushByte 1\nprintLine sub:249",
	    "pushByte 1\npushByte 2\npushByte 3\npushByte 3\nprintLine sub:249",
	};
	for (const char *row : rows) {
		// Defined again for each row, so that no row depends on the shape an earlier one left.
		// Indices 0 to 29 make 30 elements, which is what the redimArray row asks for: (9 + 1) *
		// (2 + 1) = 30.
		static_cast<QuarnEngine_v6 &>(vm).defineArray(110, QuarnEngine_v6::kByteArray, 0, 29);
		EXPECT_EQ(r.run(row), "") << row;
	}
	// The texts are matched with the number as each instruction prints it: actorOps and roomOps in
	// decimal, soundOps and the text decoder in hex, so printLine's 250 appears as 0xfa.
	const struct {
		const char *code, *fatal;
	} invalid[] = {
	    {"actorOps sub:227", "o60_actorOps: default case 227"},
	    {"actorOps sub:90", "o60_actorOps: default case 90"},
	    {"roomOps sub:184", "o60_roomOps: default case 184"},
	    {"pushByte 1\nsoundOps 0xE1", "o60_soundOps: default case 0xe1"},
	    {"pushByte 1\nprintLine sub:250", "decodeParseString: default case 0xfa"},
	};
	for (const auto &row : invalid)
		EXPECT_TRUE(contains(r.run(row.code), row.fatal)) << row.code;
}

TEST(HEOpcodeTable, EveryNewHE70HandlerTakesItsOwnOperands) {
	HERig r(70);
	QuarnEngine &vm = r.rig.vm();
	TVAR(vm, VAR_SOUND_CHANNEL) = 1;
	// The resource rows below use number 5, so these four types need a table that reaches it; 10
	// entries cover 0 to 9.
	for (ResType type : {rtSound, rtImage, rtRoom, rtRoomImage})
		vm._res->allocResTypeData(type, 0, 10, kResModeDynamic);
	// These rows check only that the operands are consumed and that nothing is fatal. What the
	// instructions store or return is checked in the HE70Instructions tests further down.
	const char *rows[] = {
	    "soundOps70 sub:9\nsoundOps70 sub:56\nsoundOps70 sub:164\nsoundOps70 sub:222\nsoundOps70 sub:245",
	    "pushByte 3\npushByte 1\npushByte 2\nsoundOps70 sub:23",
	    "pushByte 3\npushByte 100\nsoundOps70 sub:25",
	    "pushByte 3\nsoundOps70 sub:232\npushWord 11025\nsoundOps70 sub:224\npushByte 2\nsoundOps70 sub:230\n"
	    "pushByte 0\nsoundOps70 sub:231\nsoundOps70 sub:255",
	    "pushByte 1\ngetActorRoom\npop\npushByte 200\ngetActorRoom\npop",
	    "pushByte 5\nresourceRoutines 108\npushByte 5\nresourceRoutines 112\nresourceRoutines 116",
	    "pushByte 5\nresourceRoutines 120\npushByte 20\nresourceRoutines 233\npushByte 20\nresourceRoutines 235",
	    "pushByte 5\nisResourceLoaded 229\npop\npushByte 5\nisResourceLoaded 18\npop",
	    "pushByte 5\nresourceRoutines 105\npushByte 5\nresourceRoutines 109\npushByte 5\nresourceRoutines 113",
	    "pushWord 130\nresourceRoutines 111\npushWord 130\nresourceRoutines 115",
	    "pushByte 5\nresourceRoutines 202\npushByte 5\nresourceRoutines 159\npushByte 5\nresourceRoutines 192",
	    "pushByte 5\nresourceRoutines 203\nresourceRoutines 239",
	    "pushByte 1\nreadINI \"TextOn\"\npop\npushByte 2\nreadINI \"nothing\"\npop",
	    "pushByte 7\npushByte 1\nwriteINI s:\"he_test_number\"",
	    "pushByte 0\npushByte 2\nwriteINI s:\"he_test_text\", s:\"text\"",
	    "createDirectory \"c:\\\\SAVES\"",
	    "setSystemMessage 240, \"Title\"\nsetSystemMessage 243, \"\"",
	    "systemOps sub:251, s:\"run.exe\"\nsystemOps sub:252, s:\"game\"",
	    "pushByte 0\nsystemOps sub:250\npushByte 0\nsystemOps sub:253",
	};
	for (const char *row : rows)
		EXPECT_EQ(r.run(row), "") << row;
}

// --- HE 60 object, room, actor and array instructions

TEST(HE60Instructions, StatesScrollLimitsAndScales) {
	HERig r;
	QuarnEngine &vm = r.rig.vm();
	vm._objectStateTable[20] = 0;
	// The top bit of 0x8005 does not reach the table; the state stored is 5.
	EXPECT_EQ(r.run("pushByte 20\npushWord 0x8005\nsetState"), "");
	EXPECT_EQ(vm._objectStateTable[20], 5);

	vm._screenWidth = 320;
	// The script asks for 0 to 900, and both ends are pulled in so that the view stays inside the
	// room: the least camera position is 320 / 2 = 160 and the greatest 640 - 160 = 480.
	EXPECT_EQ(r.run("pushByte 0\npushWord 900\nroomOps sub:172"), "");
	EXPECT_EQ(TVAR(vm, VAR_CAMERA_MIN_X), 160) << "half the screen";
	EXPECT_EQ(TVAR(vm, VAR_CAMERA_MAX_X), 480) << "the room's width less half the screen";

	ActorHE &a = r.actor(1);
	r.vm()._actorOpsActor = 1;
	a._scalex = a._scaley = 200;
	a._needRedraw = false;
	// -1 keeps the scale the actor has. The redraw flag was cleared above so that the check can
	// tell that this path sets it too.
	EXPECT_EQ(r.run("pushWord -1\nactorOps sub:92"), "");
	EXPECT_EQ(a._scalex, 200);
	EXPECT_TRUE(a._needRedraw) << "a redraw all the same";
	// Only the low byte is used: 0x150 becomes 0x50.
	EXPECT_EQ(r.run("pushWord 0x150\nactorOps sub:92"), "");
	EXPECT_EQ(a._scalex, 0x50);
	// The operands are pushed as left, top, right, bottom, and the result goes into an engine-wide
	// field, although an actor is selected.
	EXPECT_EQ(r.run(pushes({10, 20, 300, 140}) + "actorOps sub:30"), "");
	EXPECT_EQ(r.vm()._defaultActorClipRect, Common::Rect(10, 20, 300, 140)) << "every actor's default";

	EXPECT_EQ(r.run("pushWord 22050\nsoundOps 0xE0"), "");
	EXPECT_EQ(static_cast<SoundHE *>(vm._sound)->_overrideFrequency, 22050) << "the next sound's rate";
}

TEST(HE60Instructions, ColourCycleDelayKeepsToItsRange) {
	HERig r;
	QuarnEngine &vm = r.rig.vm();
	const struct {
		// The delay is 0x4000 / (speed * 76), so speed 1 gives 16384 / 76 = 215 and speed 2 gives
		// 107. Speeds from 1 to 0x4000 are divided, the last already rounding down to 0. Zero,
		// which could not be a divisor, and values outside that range store 0.
		int speed;
		uint16 delay;
	} rows[] = {{1, 0x4000 / 76}, {2, 0x4000 / 152}, {0x4000, 0}, {0, 0}, {-3, 0}, {0x4001, 0}, {0x7FFF, 0}};
	for (const auto &row : rows) {
		// 999 is a value that none of the rows produces, so a stored 0 can be told from a delay
		// that was not written.
		vm._colorCycle[2].delay = 999;
		// Scripts count colour cycles from 1, so cycle 3 is entry 2 of the array.
		EXPECT_EQ(r.run("pushByte 3\npushWord " + std::to_string(row.speed) + "\nroomOps sub:187"), "");
		EXPECT_EQ(vm._colorCycle[2].delay, row.delay) << row.speed;
	}
	EXPECT_TRUE(contains(r.run("pushByte 17\npushByte 1\nroomOps sub:187"), "o60_roomOps: 187: color cycle 17"));
}

TEST(HE60Instructions, SwapObjectsOnlyWhenTheFirstLiesAfterTheSecond) {
	HERig r;
	QuarnEngine &vm = r.rig.vm();
	RoomObject a, b;
	a.number = 20;
	a.xPos = 8;
	b.number = 21;
	b.xPos = 16;
	// Entry 0 is a blank placeholder and counts towards _numLocalObjects, so the two real objects
	// stand at 1 and 2. What decides the swap is these places in the array, not the object
	// numbers.
	vm._roomObjects = {RoomObject(), a, b};
	vm._numLocalObjects = 3;
	EXPECT_EQ(r.run("pushByte 20\npushByte 21\nroomOps sub:234"), "");
	EXPECT_EQ(vm._roomObjects[1].number, 20) << "object 1 before object 2: nothing";
	// Object 21 stands at 2 and object 20 at 1, so the first one named lies after the second and
	// the entries change places.
	EXPECT_EQ(r.run("pushByte 21\npushByte 20\nroomOps sub:234"), "");
	EXPECT_EQ(vm._roomObjects[1].number, 21);
	EXPECT_EQ(vm._roomObjects[1].xPos, 16) << "whole entries";
	EXPECT_EQ(vm._roomObjects[2].number, 20);
	EXPECT_EQ(r.run("pushByte 21\npushByte 99\nroomOps sub:234"), "") << "a missing object";
}

TEST(HE60Instructions, SaveByNameAndTheSaveRequests) {
	HERig r;
	QuarnEngine_v60he &vm = r.vm();
	// The instruction only records a request: the name is kept as the script wrote it, drive and
	// folder included, the flag is the number pushed, and the slot becomes 255. The fields still
	// hold the request after the run.
	EXPECT_EQ(r.run("pushByte 2\nroomOps sub:221, s:\"c:\\\\HE\\\\GAME.SAV\""), "");
	EXPECT_EQ(vm._saveLoadFileName, "c:\\HE\\GAME.SAV");
	EXPECT_EQ(vm._saveLoadFlag, 2);
	EXPECT_EQ(vm._saveLoadSlot, 255);
	EXPECT_TRUE(vm._saveTemporaryState);
}

TEST(HE60Instructions, TalkQueueTexts) {
	HERig r;
	ActorHE &a = r.actor(2);
	r.vm()._actorOpsActor = 2;
	a._talkPosX = 11;
	a._talkPosY = -40;
	a._talkColor = 7;
	// The queue entry takes the talk position and colour the actor has at this moment along with
	// the text, so these must be set before the text is queued.
	EXPECT_EQ(r.run("pushByte 3\nactorOps sub:225, s:\"Hi there\""), "");
	EXPECT_STREQ((const char *)a._heTalkQueue[3].sentence, "Hi there");
	EXPECT_EQ(a._heTalkQueue[3].posX, 11);
	EXPECT_EQ(a._heTalkQueue[3].posY, -40);
	EXPECT_EQ(a._heTalkQueue[3].color, 7);

	const std::string longText(200, 'x');
	// An entry holds 127 characters and the closing zero, so the 200 given lose their last 73.
	EXPECT_EQ(r.run("pushByte 4\nactorOps sub:225, s:" + quoted(longText)), "");
	EXPECT_EQ(strlen((const char *)a._heTalkQueue[4].sentence), 127u) << "cut to its entry";

	EXPECT_EQ(r.run("pushByte 99\nactorOps sub:225, s:\"lost\""), "");
	EXPECT_TRUE(contains(r.rig.harness().warnings().back(), "talk queue slot 99")) << "and nothing stored";

	// Actor 200 does not exist, but the slot number and both strings must still be read. If the
	// instruction returned before that, the string bytes would be run as code.
	r.vm()._actorOpsActor = 200;
	EXPECT_EQ(r.run("pushByte 1\nactorOps sub:225, s:\"nobody\"\nactorOps sub:88, s:\"name\""), "")
	    << "without an actor the operands go";
}

TEST(HE60Instructions, RedimArrayReshapesInPlace) {
	HERig r(61); // HE 60 keeps bytes in int arrays
	QuarnEngine_v60he &vm = r.vm();
	// Indices 0 to 4 give 5 elements. The redimArray below asks for (4 + 1) * (0 + 1) = 5, the
	// same size, which is the condition for reshaping without a new allocation.
	vm.defineArray(110, QuarnEngine_v6::kByteArray, 0, 4);
	const int id = vm.readVar(110);
	// The element at index 3, past the six header bytes. It is written before the reshape to show
	// that the data is neither moved nor cleared.
	vm.getResourceAddress(rtString, id)[6 + 3] = 42;
	EXPECT_EQ(r.run("pushByte 4\npushByte 0\nredimArray 202, 110"), "");
	EXPECT_EQ(r.header(id), (std::vector<int>{5, QuarnEngine_v6::kByteArray, 1})) << "one row of 5";
	EXPECT_EQ(vm.getResourceAddress(rtString, id)[6 + 3], 42) << "the data stays";

	// 1 and 1 ask for 2 * 2 = 4 elements where the array has 5. 0xFFFF plus 1 is 0 in 16 bits, so
	// that pair tests a size that could wrap. V111 was not defined and so names no array, and slot
	// 20 is one past the last.
	const struct {
		const char *code, *fatal;
	} rows[] = {
	    {"pushByte 1\npushByte 1\nredimArray 202, 110", "redimArray: array 1 redim mismatch"},
	    {"pushWord 0xFFFF\npushWord 0xFFFF\nredimArray 202, 110", "redimArray: array 1 redim mismatch"},
	    {"pushByte 1\npushByte 1\nredimArray 200, 110", "o60_redimArray: default type 200"},
	    {"pushByte 1\npushByte 1\nredimArray 202, 111", "redimArray: Reference to zeroed array pointer"},
	    {"pushWord 20\nlocalizeArrayToScript", "o60_localizeArrayToScript(20): array slot out of range"},
	};
	for (const auto &row : rows)
		EXPECT_TRUE(contains(r.run(row.code), row.fatal)) << row.code;
	EXPECT_EQ(r.header(id), (std::vector<int>{5, QuarnEngine_v6::kByteArray, 1})) << "refused, unchanged";
}

TEST(HE60Instructions, TheColourListOfTheTextDecoder) {
	HERig r;
	QuarnEngine &vm = r.rig.vm();
	vm._string[0]._default.charset = 2;
	EXPECT_EQ(r.run("pushByte 9\npushByte 1\nprintLine sub:249"), "");
	EXPECT_EQ(vm._string[0].color, 9);
	// The number of colours is on top of the stack with the colours below it in order. The first
	// becomes the text colour and the later ones go to the index of their place, so 5 lands at 1
	// and 6 at 2, the latter in the row of charset 2 chosen above.
	EXPECT_EQ(r.run(pushes({4, 5, 6, 3}) + "printLine sub:249"), "");
	EXPECT_EQ(vm._string[0].color, 4);
	EXPECT_EQ(vm._charsetColorMap[1], 5);
	EXPECT_EQ(vm._charsetData[2][2], 6);
	EXPECT_EQ(vm._charsetColorMap[3], 0) << "a short list leaves the rest 0";
}

// The HE 61 and 62 differences, one row a version.
TEST(HE60Instructions, TheDifferencesOfHE61And62) {
	const struct {
		int heversion;
		int byteArrayType; // of a byte array defined
		bool effectsSet;   // roomOps 181
		bool shadowSet;    // roomOps 183 (the rig has no shadow table to set)
		bool yPoppedFirst; // getPixel
	} rows[] = {
	    {60, QuarnEngine_v6::kIntArray, true, true, true},
	    {61, QuarnEngine_v6::kByteArray, true, false, false},
	    {62, QuarnEngine_v6::kByteArray, true, false, false},
	    {70, QuarnEngine_v6::kByteArray, false, false, true},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.heversion);
		HERig r(row.heversion);
		QuarnEngine_v60he &vm = r.vm();
		vm.defineArray(110, QuarnEngine_v6::kByteArray, 0, 3);
		// HE 60 turns a request for a byte array into an int array; from 61 on the type is kept.
		EXPECT_EQ(r.header(vm.readVar(110))[1], row.byteArrayType);
		vm._switchRoomEffect = vm._switchRoomEffect2 = 0;
		// One word carries both effects: of 0x0302 the low byte 2 goes to _switchRoomEffect and
		// the high byte 3 to _switchRoomEffect2. Both are cleared first, so a version that ignores
		// the operand leaves them at 0.
		EXPECT_EQ(r.run("pushWord 0x0302\nroomOps sub:181"), "");
		EXPECT_EQ(vm._switchRoomEffect == 2 && vm._switchRoomEffect2 == 3, row.effectsSet);
		// With no shadow table to look at, the warning is the sign that the instruction tried to
		// set one. Versions that only drop the operands add no warning, so the count before and
		// after is compared.
		const size_t warned = r.rig.harness().warnings().size();
		EXPECT_EQ(r.run(pushes({255, 255, 255, 5, 5}) + "roomOps sub:183"), "");
		EXPECT_EQ(r.rig.harness().warnings().size() > warned, row.shadowSet);
		VirtScreen &vs = vm._virtscr[kRoomScreen];
		*vs.getPixels(5, 30) = 77;
		// x is pushed first and y last, with y counted from the top of the whole screen, hence
		// vs.top. A version that pops x first takes the same two numbers the other way round,
		// looks at another pixel and does not find 77.
		const int at = r.value(pushes({5, vs.top + 30}) + "getPixel");
		EXPECT_EQ(at == 77, row.yPoppedFirst) << at;
	}
}

// --- the game's own files

struct FileRig : HERig {
	explicit FileRig(byte id = QuarnTest::Harness::kTestGameIdByte,
	                 Common::Platform platform = Common::kPlatformWindows)
	    : HERig(60, id, platform) {}
	// Mode 1 opens for reading and 2 for writing. The result is the slot that the later file
	// instructions take, or -1 when the file could not be opened.
	int open(const std::string &name, int mode) {
		return value("pushByte " + std::to_string(mode) + "\nopenFile " + quoted(name));
	}
	// Looks the file up under the name the engine gives it in the save folder, so tests can ask by
	// the script's name without knowing how the two differ.
	std::string saved(const std::string &name) {
		return rig.harness().saves().get(vm().convertSavePath(name.c_str()).c_str());
	}
};

TEST(HEFiles, WriteReadSeekAndPosition) {
	FileRig r;
	QuarnEngine_v60he &vm = r.vm();
	const int out = r.open("c:\\HE\\SCORES.DAT", 2);
	ASSERT_EQ(out, 0);
	vm.defineArray(110, QuarnEngine_v6::kStringArray, 0, 2);
	memcpy(vm.getResourceAddress(rtString, vm.readVar(110)) + 6, "abc", 3);
	// writeFile takes slot, value and size, where -2 means a word and -1 a byte. The word goes out
	// low byte first, so 0x4142 gives "BA" and 0x43 gives "C".
	EXPECT_EQ(r.run(pushes({out, 0x4142, -2}) + "writeFile\n" + pushes({out, 0x43, -1}) + "writeFile"), "");
	// Size 0 writes a whole array, and the value is then the array's number. Its 3 bytes bring the
	// position to 2 + 1 + 3 = 6.
	EXPECT_EQ(r.run(pushes({out}) + "pushWordVar V110\npushByte 0\nwriteFile"), "");
	EXPECT_EQ(r.value(pushes({out}) + "readFilePos"), 6);
	EXPECT_EQ(r.run(pushes({out}) + "closeFile"), "");
	EXPECT_EQ(r.saved("SCORES.DAT"), std::string("BAC") + "abc");

	// Opened without the folder used for writing: only the last part of the script's path decides
	// which file it is.
	const int in = r.open("SCORES.DAT", 1);
	ASSERT_EQ(in, 0);
	EXPECT_EQ(r.value(pushes({in, -2}) + "readFile"), 0x4142);
	EXPECT_EQ(r.value(pushes({in, -1}) + "readFile"), 0x43);
	// Mode 3 counts from the end and mode 1, used further down, from the start. Six bytes less 2
	// is position 4, so the next read finds "bc".
	EXPECT_EQ(r.run(pushes({in, -2, 3}) + "seekFilePos"), "") << "back from the end";
	EXPECT_EQ(r.value(pushes({in}) + "readFilePos"), 4);
	// Reading with size 0 or above makes a new array and returns its number, not the data.
	const int array = r.value(pushes({in, 0}) + "readFile");
	EXPECT_EQ(r.header(array)[2] * r.header(array)[0], 3) << "size 0: the rest, 2 bytes and the spare";
	EXPECT_EQ(memcmp(vm.getResourceAddress(rtString, array) + 6, "bc", 2), 0);
	EXPECT_EQ(r.run(pushes({in, 0, 1}) + "seekFilePos"), "");
	const int capped = r.value(pushes({in, 1000}) + "readFile");
	EXPECT_EQ(memcmp(vm.getResourceAddress(rtString, capped) + 6, "BACabc", 6), 0) << "no more than the file";
	EXPECT_EQ(r.value(pushes({in, -1}) + "readFile"), 0) << "at the end";
	EXPECT_EQ(r.run(pushes({in}) + "closeFile"), "");
	EXPECT_EQ(r.value(pushes({in}) + "readFilePos"), 0) << "a closed slot";
	// The slot is closed by now, yet an unknown mode is still fatal: a bad slot does not hide a
	// bad mode.
	EXPECT_TRUE(contains(r.run(pushes({in, 0, 4}) + "seekFilePos"), "o60_seekFilePos: default case 4"));
}

TEST(HEFiles, SeventeenSlotsAndBadSlots) {
	FileRig r;
	// Slots are handed out from 0 upwards, so 17 files left open fill 0 to 16.
	for (int i = 0; i < 17; ++i)
		EXPECT_EQ(r.open("f" + std::to_string(i), 2), i);
	EXPECT_EQ(r.open("f17", 2), -1) << "the eighteenth";
	EXPECT_EQ(r.run(pushes({3}) + "closeFile"), "");
	EXPECT_EQ(r.open("again", 2), 3) << "the lowest free slot";
	// Frees a slot again, so the failure that follows can come only from the mode and not from a
	// full table.
	EXPECT_EQ(r.run(pushes({3}) + "closeFile"), "");
	EXPECT_TRUE(contains(r.run("pushByte 3\nopenFile \"x\""), "o60_openFile(): wrong open file mode 3"));

	// One value below -1, one just past the last slot, and the -1 that a failed openFile returns
	// and a script may pass on unchecked. Each instruction still takes its operands and gives a
	// fixed answer instead of failing.
	for (int slot : {-5, 17, -1}) {
		SCOPED_TRACE(slot);
		EXPECT_EQ(r.value(pushes({slot, -1}) + "readFile"), -1);
		EXPECT_EQ(r.value(pushes({slot}) + "readFilePos"), 0);
		EXPECT_EQ(r.run(pushes({slot, 1, -1}) + "writeFile"), "");
		EXPECT_EQ(r.run(pushes({slot, 0, 1}) + "seekFilePos"), "");
		EXPECT_EQ(r.run(pushes({slot}) + "closeFile"), "");
	}
	// Slot 4 is still open from the loop above. Reading it gives -1, which differs from the 0 that
	// a readable file gives at its end.
	EXPECT_EQ(r.value(pushes({4, -1}) + "readFile"), -1) << "a file open for writing";
	EXPECT_EQ(r.run(pushes({4, 99, 0}) + "writeFile"), "") << "a number that names no array";
}

TEST(HEFiles, NamesThatLeaveTheFolderAndMissingFiles) {
	FileRig r;
	// The file really exists under its converted name, so the -1 for the names below comes from
	// refusing the path. Such a path is not cut down to its last part, as a name with a drive is;
	// otherwise "..\x" would open this file.
	r.rig.harness().saves().put(r.vm().convertSavePath("x").c_str(), "secret");
	EXPECT_EQ(r.open("..\\x", 1), -1);
	EXPECT_EQ(r.open("a\\..\\..\\x", 1), -1);
	EXPECT_EQ(r.open("/etc/hostname", 1), -1) << "a rooted name";
	EXPECT_EQ(r.open("\\etc\\hostname", 1), -1);
	EXPECT_EQ(r.open("x", 1), 0) << "the same file by its own name";
	EXPECT_EQ(r.open("missing.dat", 1), -1);
}

TEST(HEFiles, DeleteAndRenameInTheSaveFolder) {
	FileRig r;
	QuarnTest::HarnessSaveFileManager &saves = r.rig.harness().saves();
	const std::string a = r.vm().convertSavePath("A.DAT").c_str(), b = r.vm().convertSavePath("B.DAT").c_str();
	saves.put(a, "a");
	EXPECT_EQ(r.run("rename \"c:\\\\A.DAT\", \"c:\\\\B.DAT\""), "");
	EXPECT_FALSE(saves.has(a));
	EXPECT_EQ(saves.get(b), "a");
	EXPECT_EQ(r.run("deleteFile \"*\\\\B.DAT\""), "");
	EXPECT_FALSE(saves.has(b));
	EXPECT_EQ(r.run("deleteFile \"*\\\\B.DAT\""), "") << "nothing left to delete";

	saves.put(a, "ab");
	// Two rounds, so the second must also keep what the first appended: "ab", then "abc", then
	// "abcd".
	for (const char *more : {"c", "d"}) {
		Common::SeekableWriteStream *out = r.vm().openSaveFileByNameForAppend("c:\\A.DAT");
		ASSERT_NE(out, nullptr);
		out->write(more, 1);
		// The caller owns the stream: it is finalized to complete the file and then deleted,
		// before the next round opens the same name again.
		out->finalize();
		delete out;
	}
	EXPECT_EQ(saves.get(a), "abcd") << "appended after the old contents";
}

// The save folder is shared: a script's old-style name reaches only this target's own saves.
TEST(HEFiles, AnotherTargetsSavesAreNotDeletedRenamedOrRead) {
	FileRig r;
	QuarnTest::HarnessSaveFileManager &saves = r.rig.harness().saves();
	const std::string target = r.vm().getTargetName().c_str();
	// Put straight into the folder without convertSavePath, so these names carry nothing that
	// marks them as this target's.
	saves.put("monkey.s01", "monkey's");
	saves.put("tentacle.s02", "tentacle's");
	saves.put("SCORES.DAT", "someone's");
	EXPECT_EQ(r.run("deleteFile \"c:\\\\monkey.s01\""), "");
	EXPECT_EQ(r.run("deleteFile \"*\\\\SCORES.DAT\""), "");
	EXPECT_EQ(r.run("rename \"c:\\\\tentacle.s02\", \"c:\\\\MINE.DAT\""), "");
	EXPECT_EQ(r.run("rename \"user\\\\SCORES.DAT\", \"c:\\\\MINE.DAT\""), "");
	// The contents are compared, not just the presence of the files, and MINE.DAT must not appear:
	// a rename that copied before it gave up would show there.
	EXPECT_EQ(saves.get("monkey.s01"), "monkey's");
	EXPECT_EQ(saves.get("tentacle.s02"), "tentacle's");
	EXPECT_EQ(saves.get("SCORES.DAT"), "someone's");
	EXPECT_FALSE(saves.has(r.vm().convertSavePath("MINE.DAT").c_str()));
	for (const char *name : {"c:\\monkey.s01", "*\\tentacle.s02", "user\\SCORES.DAT"})
		EXPECT_EQ(r.open(name, 1), -1) << name;

	// This target's saves of older releases still load, and may be removed.
	saves.put(target + ".sg1", "mine");
	// The base name the script uses does not matter here: for a save extension the target's own
	// name is tried, so "c:\game.sg1" finds the file of this target ending in .sg1.
	const int in = r.open("c:\\game.sg1", 1);
	ASSERT_GE(in, 0);
	EXPECT_EQ(r.value(pushes({in, -1}) + "readFile"), 'm');
	EXPECT_EQ(r.run(pushes({in}) + "closeFile"), "");
	EXPECT_EQ(r.run("deleteFile \"c:\\\\game.sg1\""), "");
	EXPECT_FALSE(saves.has(target + ".sg1"));
}

// Target names hold '-', and the program makes names that extend others ("puttmoon-win",
// "monkey-1"): the files of the targets whose names extend this one's are neither
// overwritten, removed, renamed nor read, by any name a script gives.
TEST(HEFiles, TargetsWhoseNamesExtendEachOtherKeepTheirFiles) {
	FileRig r;
	QuarnTest::HarnessSaveFileManager &saves = r.rig.harness().saves();
	const std::string target = r.vm().getTargetName().c_str();
	// The names must be registered as game domains, since that is what lets the engine know that a
	// file beginning with this target's name can belong to another one.
	for (const char *other : {"-1", "-2", "-win"})
		ConfMan.addGameDomain((target + other).c_str());
	const std::vector<std::pair<std::string, std::string>> theirs = {
	    {target + "-1.s01", "slot 1 of -1"},
	    {target + "-2.s01", "slot 1 of -2"},
	    {target + "-win.s02", "slot 2 of -win"},
	    {target + "-win-SCORES.DAT", "scores of -win"},
	};
	for (const auto &file : theirs)
		saves.put(file.first, file.second);

	// Joined to the target by a hyphen, "2.s01" would spell exactly the first save of the target
	// ending in -2. The write must go to a different file and still be found again under the
	// script's name.
	const int out = r.open("2.s01", 2);
	ASSERT_GE(out, 0);
	EXPECT_EQ(r.run(pushes({out, 'x', -1}) + "writeFile\n" + pushes({out}) + "closeFile"), "");
	EXPECT_EQ(r.saved("2.s01"), "x");
	// Each file is tried by the short name, which would give the other target's file once joined,
	// and by its full name in the folder.
	for (const std::string &name : {std::string("1.s01"), "c:\\" + target + "-1.s01"})
		EXPECT_EQ(r.run("deleteFile " + quoted(name)), "") << name;
	for (const std::string &name : {std::string("win.s02"), "c:\\" + target + "-win.s02"}) {
		EXPECT_EQ(r.run("rename " + quoted(name) + ", \"MINE.DAT\""), "") << name;
		EXPECT_EQ(r.open(name, 1), -1) << name;
	}
	EXPECT_EQ(r.open("win-SCORES.DAT", 1), -1);
	for (const auto &file : theirs)
		EXPECT_EQ(saves.get(file.first), file.second) << file.first;
	EXPECT_FALSE(saves.has(r.vm().convertSavePath("MINE.DAT").c_str()));
}

// A file written under the name this program gave it before, "target-NAME", is still the
// game's where no other target can own it: read, and removed or renamed with its new copy,
// so that no stale copy comes back.
TEST(HEFiles, FilesUnderTheEarlierNameStayTheGamesOwn) {
	FileRig r;
	QuarnTest::HarnessSaveFileManager &saves = r.rig.harness().saves();
	const std::string target = r.vm().getTargetName().c_str();
	// Another target whose name extends this one's is registered, but "-SCORES.DAT" does not begin
	// with "-win", so the earlier file can still be given to this target.
	ConfMan.addGameDomain((target + "-win").c_str());
	saves.put(target + "-SCORES.DAT", "old");
	int in = r.open("c:\\HE\\SCORES.DAT", 1);
	ASSERT_GE(in, 0);
	EXPECT_EQ(r.value(pushes({in, -1}) + "readFile"), 'o');
	EXPECT_EQ(r.run(pushes({in}) + "closeFile"), "");

	// Writing creates a copy under the present name while the earlier one stays, so from here two
	// files answer to SCORES.DAT and the order of the search matters: 'n' is the new copy, 'o' the
	// old.
	const int out = r.open("SCORES.DAT", 2);
	EXPECT_EQ(r.run(pushes({out, 'n', -1}) + "writeFile\n" + pushes({out}) + "closeFile"), "");
	in = r.open("SCORES.DAT", 1);
	EXPECT_EQ(r.value(pushes({in, -1}) + "readFile"), 'n') << "the new copy first";
	EXPECT_EQ(r.run(pushes({in}) + "closeFile"), "");
	// Both copies have to go. If only the new one were removed, the open below would find the
	// earlier file again and bring "old" back.
	EXPECT_EQ(r.run("deleteFile \"SCORES.DAT\""), "");
	EXPECT_FALSE(saves.has(r.vm().convertSavePath("SCORES.DAT").c_str()));
	EXPECT_FALSE(saves.has(target + "-SCORES.DAT"));
	EXPECT_EQ(r.open("SCORES.DAT", 1), -1);

	// Renamed from the earlier name alone, and from the new name with an earlier copy beside it.
	saves.put(target + "-A.DAT", "a");
	EXPECT_EQ(r.run("rename \"A.DAT\", \"B.DAT\""), "");
	EXPECT_EQ(r.saved("B.DAT"), "a");
	EXPECT_FALSE(saves.has(target + "-A.DAT"));
	// The rename must take its contents from the present copy, so C.DAT holds "a" and not "stale",
	// and it must remove this copy as well.
	saves.put(target + "-B.DAT", "stale");
	EXPECT_EQ(r.run("rename \"B.DAT\", \"C.DAT\""), "");
	EXPECT_EQ(r.saved("C.DAT"), "a");
	EXPECT_EQ(r.open("B.DAT", 1), -1) << "the stale copy went with it";
}

TEST(HEFiles, TheFatherBearGamesNegateTheirSizes) {
	const struct {
		Common::Platform platform;
		int size;       // as the script gives it
		const char *on; // what a word 0x4142 writes
	} rows[] = {
	    {Common::kPlatformDOS, 2, "BA"},
	    {Common::kPlatformDOS, 1, "B"},
	    {Common::kPlatformWindows, -2, "BA"},
	};
	for (const auto &row : rows) {
		// On DOS this game gives its sizes as positive numbers and the engine negates them, so 2
		// acts as -2 and writes a word. On Windows the script's -2 is used as it stands; negating
		// it too would turn it into a size for an array.
		FileRig r(GID_FBEAR, row.platform);
		const int slot = r.open("f.dat", 2);
		EXPECT_EQ(r.run(pushes({slot, 0x4142, row.size}) + "writeFile\n" + pushes({slot}) + "closeFile"), "");
		EXPECT_EQ(r.saved("f.dat"), row.on);
	}
}

// --- HE 70

TEST(HE70Instructions, SettingsThroughReadAndWriteINI) {
	HERig r(70);
	// "TextOn" is not looked up as a key of its own: the answer follows the subtitles setting, in
	// both directions.
	ConfMan.setBool("subtitles", true);
	EXPECT_EQ(r.value("pushByte 1\nreadINI \"TextOn\""), 1);
	ConfMan.setBool("subtitles", false);
	EXPECT_EQ(r.value("pushByte 1\nreadINI \"TextOn\""), 0);
	// Under this exact spelling the stored value is ignored and the answer is 0.
	ConfMan.setInt("NoPrinting", 5);
	EXPECT_EQ(r.value("pushByte 1\nreadINI \"NoPrinting\""), 0);
	ConfMan.setInt("noprinting", 6);
	EXPECT_EQ(r.value("pushByte 1\nreadINI \"noprinting\""), 6) << "another spelling is a key";

	EXPECT_EQ(r.run("pushWord 1234\npushByte 1\nwriteINI s:\"he_scores\""), "");
	EXPECT_EQ(r.value("pushByte 1\nreadINI \"he_scores\""), 1234);
	// Type 1 is a number and type 2 a text. The number operand is present for both, so a text is
	// written with a 0 that is not used.
	EXPECT_EQ(r.run("pushByte 0\npushByte 2\nwriteINI s:\"he_name\", s:\"Putt\""), "");
	const int id = r.value("pushByte 2\nreadINI \"he_name\"");
	EXPECT_STREQ((const char *)r.rig.vm().getResourceAddress(rtString, id) + 6, "Putt") << "with its end";
	// A key that was not set still gives a real array, holding just the closing zero, so a script
	// can read the result without a check.
	const int empty = r.value("pushByte 2\nreadINI \"he_never_set\"");
	EXPECT_EQ(r.rig.vm().getResourceAddress(rtString, empty)[6], 0);

	const Common::String path = ConfMan.get("savepath");
	EXPECT_EQ(r.run("pushByte 0\npushByte 2\nwriteINI s:\"savepath\", s:\"/tmp\""), "");
	EXPECT_EQ(r.run("pushByte 0\npushByte 1\nwriteINI s:\"path\""), "");
	EXPECT_EQ(ConfMan.get("savepath"), path);
	EXPECT_TRUE(contains(r.rig.harness().warnings().back(), "\"path\" is not the game's to change"));
	EXPECT_TRUE(contains(r.run("pushByte 3\nreadINI \"x\""), "o70_readINI: default type 3"));
}

// A script that points the program's paths (the log, screenshots, shaders, saves...) or its own
// settings elsewhere leaves the configuration as it was; its own keys and its preferences are kept.
TEST(HE70Instructions, AScriptCannotSetThePathsOrTheProgramsSettings) {
	HERig r(70);
	std::vector<std::string> refused;
	// Built from the settings table itself, so a setting added later without gameMaySet is covered
	// at once. The two names added by hand are not taken from the table: a key map, known by its
	// prefix, and a path in another letter case.
	for (uint i = 0; i < Common::Settings::kAllKeysCount; ++i)
		if (!Common::Settings::kAllKeys[i]->gameMaySet)
			refused.push_back(Common::Settings::kAllKeys[i]->name);
	refused.push_back("keymap_global_UP");
	refused.push_back("LogFile");
	const Common::String target = r.rig.vm().getTargetName();
	std::map<std::string, std::string> before;
	std::map<std::string, bool> held;
	std::string code;
	for (const std::string &key : refused) {
		before[key] = ConfMan.get(key.c_str()).c_str();
		// The value alone is not enough: a write into the target's own domain could leave the same
		// value visible. Whether the target holds the key is therefore compared as well.
		held[key] = ConfMan.hasKey(key.c_str(), target);
		code += "pushByte 0\npushByte 2\nwriteINI s:\"" + key + "\", s:\"/tmp/outside/" + key + "\"\n";
		code += "pushWord 77\npushByte 1\nwriteINI s:\"" + key + "\"\n";
	}
	const size_t warned = r.rig.harness().warnings().size();
	EXPECT_EQ(r.run(code), "");
	const std::vector<std::string> warnings = r.rig.harness().warnings();
	// Each key was written twice, as a text and as a number, and each attempt must warn. An
	// ASSERT, because warnings[warned] below needs at least one new entry.
	ASSERT_EQ(warnings.size() - warned, 2 * refused.size());
	for (const std::string &key : refused) {
		EXPECT_EQ(ConfMan.get(key.c_str()).c_str(), before[key]) << key;
		EXPECT_EQ(ConfMan.hasKey(key.c_str(), target), held[key]) << key;
	}
	// Guards the list itself: if one of these paths were marked as settable in the table, the
	// loops above would pass without trying it.
	for (const char *path : {"logfile", "screenshotpath", "shader", "controller_map_db", "browser_lastpath"})
		EXPECT_NE(std::find(refused.begin(), refused.end(), path), refused.end()) << path;
	EXPECT_TRUE(
	    contains(warnings[warned], "o70_writeINI: the setting \"" + refused[0] + "\" is not the game's to change"));

	EXPECT_EQ(r.run("pushByte 0\npushByte 1\nwriteINI s:\"subtitles\""), "");
	EXPECT_FALSE(ConfMan.getBool(Settings::kSubtitles)) << "the game's own text preference";
	EXPECT_EQ(r.run("pushWord 99\npushByte 1\nwriteINI s:\"music_volume\""), "");
	EXPECT_EQ(ConfMan.getInt(Settings::kMusicVolume), 99);
}

// The file's reader trims the keys: a script's key with white space at an end must not come
// back at the next start as one of the program's paths, settings or key maps.
TEST(HE70Instructions, APaddedKeyIsNoneOfTheProgramsAtTheNextStart) {
	TestSupport::TempTree folder;
	const Common::Path file(folder.path("vantrel.ini").c_str());
	HERig r(70);
	const Common::String target = r.rig.vm().getTargetName();
	// From here the program's configuration belongs to a file in the temporary folder, so the
	// flushes in nextStart write there.
	ASSERT_TRUE(ConfMan.loadConfigFile(file, Common::Path()));
	// What a fresh start reads from the file: the program's and the target's settings.
	auto nextStart = [&]() {
		// Writes the file and reads it back with a separate manager. Looking at ConfMan would not
		// do, as it still holds a key with its padding; only the reader's trimming could turn "
		// logfile" into "logfile".
		ConfMan.flushToDisk();
		Common::ConfigManager fresh;
		EXPECT_TRUE(fresh.loadConfigFile(file, Common::Path()));
		std::map<std::string, std::string> read;
		for (const char *domain : {Common::ConfigManager::kApplicationDomain, target.c_str()})
			if (const Common::ConfigManager::Domain *d = fresh.getDomain(domain))
				for (auto i = d->begin(); i != d->end(); ++i)
					read[std::string(domain) + ":" + i->_key.c_str()] = i->_value.c_str();
		return read;
	};
	// Taken after a flush of its own, so what the file holds in any case is in both maps and only
	// the script's writes can make a difference.
	const std::map<std::string, std::string> before = nextStart();

	std::vector<std::string> names = {"keymap_global_QUIT", "group_engine"};
	for (uint i = 0; i < Common::Settings::kAllKeysCount; ++i)
		names.push_back(Common::Settings::kAllKeys[i]->name);
	for (const std::string &name : names) {
		std::string code;
		// Space and tab, before and after the name, each written as a text and as a number: eight
		// writes for a name.
		for (const std::string &key : {" " + name, name + " ", "\t" + name, name + "\t"}) {
			code += "pushByte 0\npushByte 2\nwriteINI s:" + quoted(key) + ", s:\"/tmp/outside\"\n";
			code += "pushWord 77\npushByte 1\nwriteINI s:" + quoted(key) + "\n";
		}
		EXPECT_EQ(r.run(code), "") << name;
	}
	EXPECT_EQ(nextStart(), before);
}

// A number a script writes into one of the player's preferences is kept where the program's own
// dialogs keep it: the readers' arithmetic on a talk speed of 900,000,000 would overflow.
TEST(HE70Instructions, AScriptsNumberForAPreferenceIsKeptInTheDialogsRange) {
	HERig r(70);
	// pushWord carries only 16 bits, so the large values are made by multiplying: 30000 * 30000 =
	// 900,000,000. The talk speed is held to 0 to 255 and the volumes to 0 to 256, in any letter
	// case of the key, while the game's own he_scores keeps the full number.
	const struct {
		const char *key;
		const char *value; // the code that pushes it
		int stored;
	} rows[] = {
	    {"talkspeed", "pushWord 30000\npushWord 30000\nmul", 255},
	    {"TalkSpeed", "pushWord -30000\npushWord 30000\nmul", 0},
	    {"talkspeed", "pushWord 142", 142},
	    {"music_volume", "pushWord 30000\npushWord 30000\nmul", 256},
	    {"sfx_volume", "pushWord -1", 0},
	    {"speech_volume", "pushWord 300", 256},
	    {"he_scores", "pushWord 30000\npushWord 30000\nmul", 900000000},
	};
	for (const auto &row : rows) {
		EXPECT_EQ(r.run(std::string(row.value) + "\npushByte 1\nwriteINI s:" + quoted(row.key)), "") << row.key;
		EXPECT_EQ(ConfMan.getInt(row.key), row.stored) << row.key << " " << row.value;
	}
	EXPECT_EQ(r.run("pushWord 30000\npushWord 30000\nmul\npushByte 1\nwriteINI s:\"talkspeed\""), "");
	// The engine's getter turns the stored 255 into 9.
	EXPECT_EQ(r.rig.vm().getTalkSpeed(), 9);
}

TEST(HE70Instructions, SoundRequestsAreQueuedWithTheirParameters) {
	HERig r(70);
	QuarnEngine &vm = r.rig.vm();
	TVAR(vm, VAR_SOUND_CHANNEL) = 3;
	vm._sound->_soundQueuePos = 0;
	// The sub-ops only collect parameters; 255 sends them off as one queue entry. What is not
	// given takes the defaults checked below, and the channel comes from VAR_SOUND_CHANNEL.
	EXPECT_EQ(r.run("pushByte 7\nsoundOps70 sub:232\npushByte 100\nsoundOps70 sub:231\nsoundOps70 sub:255"), "");
	ASSERT_EQ(vm._sound->_soundQueuePos, 1);
	const Sound::SoundQueueEntry &e = vm._sound->_soundQueue[0];
	EXPECT_EQ(e.sound, 7);
	EXPECT_EQ(e.offset, 100);
	EXPECT_EQ(e.channel, 3);
	EXPECT_EQ(e.flags, 0);
	EXPECT_EQ(e.freq, 1024);
	EXPECT_EQ(e.pan, 64);
	EXPECT_EQ(e.vol, 255);
	EXPECT_EQ(r.vm70()._heSndFrequency, 11025);

	// The HE queue takes a sound once a frame: the first request no longer holds sound 7.
	vm._sound->_soundQueue[0].sound = 0;
	EXPECT_EQ(r.run("soundOps70 sub:245\nsoundOps70 sub:9\nsoundOps70 sub:255\nsoundOps70 sub:255"), "");
	// 245 and 9 do not replace each other: both go into the same flags, which come to 5.
	EXPECT_EQ(vm._sound->_soundQueue[1].flags, 5);
	EXPECT_EQ(vm._sound->_soundQueue[2].flags, 0) << "cleared once sent";
	EXPECT_TRUE(contains(r.run("soundOps70 sub:1"), "o70_soundOps invalid case 1"));
	EXPECT_TRUE(contains(r.run(pushes({1, 26, 0}) + "soundOps70 sub:23"), "sound variable 26 is out of bounds"));
}

TEST(HE70Instructions, ResourcesStringsAndSystemServices) {
	HERig r(70);
	QuarnEngine_v70he &vm = r.vm70();
	// With 200 global scripts, 250 is a local one and its lock request is ignored, while 150 is
	// locked. The table has 300 entries, so 250 is a valid index and is passed over for being
	// local, not for being out of range.
	vm._numGlobalScripts = 200;
	vm._res->allocResTypeData(rtScript, 0, 300, kResModeDynamic);
	EXPECT_EQ(r.run("pushWord 250\nresourceRoutines 108"), "");
	EXPECT_FALSE(vm._res->isLocked(rtScript, 250)) << "a local script";
	EXPECT_EQ(r.run("pushWord 150\nresourceRoutines 108"), "");
	EXPECT_TRUE(vm._res->isLocked(rtScript, 150));
	EXPECT_EQ(r.value("pushByte 9\nisResourceLoaded 228"), 100) << "never loaded";
	EXPECT_TRUE(contains(r.run("pushByte 9\nisResourceLoaded 1"), "o70_isResourceLoaded: default case 1"));

	vm.defineArray(110, QuarnEngine_v6::kStringArray, 0, 299);
	byte *text = vm.getResourceAddress(rtString, vm.readVar(110)) + 6;
	// Fills all 300 bytes and leaves no closing zero inside the array, so systemOps has to stop at
	// its own buffer's size. The zero put at index 5 afterwards gives getStringLen its 5.
	memset(text, 'a', 300);
	EXPECT_EQ(r.run("pushWordVar V110\nsystemOps sub:250"), "") << "a text longer than the buffer";
	text[5] = 0;
	EXPECT_EQ(r.value("pushWordVar V110\ngetStringLen"), 5);
	EXPECT_TRUE(contains(r.run("pushByte 19\ngetStringLen"), "Reference to zeroed array pointer (19)"));
	EXPECT_EQ(r.value("pushWord 900\ngetActorRoom"), vm.getObjectRoom(900)) << "past the actors: an object";
}

// --- packed rectangles

std::vector<byte> pack(const std::vector<byte> &row) {
	// Called first with no destination, the packer only counts, and the second call must write
	// exactly that many bytes. Callers size their buffers this way, so the two results have to
	// agree for every row.
	const int32 size = QuarnEngine_v60he::virtScreenSavePack(nullptr, row.data(), (int)row.size(), 0);
	std::vector<byte> out((size_t)size);
	EXPECT_EQ(QuarnEngine_v60he::virtScreenSavePack(out.data(), row.data(), (int)row.size(), 0), size);
	return out;
}

std::vector<byte> same(int n, byte v) {
	return std::vector<byte>((size_t)n, v);
}

std::vector<byte> counting(int n) {
	std::vector<byte> v;
	for (int i = 0; i < n; ++i)
		v.push_back((byte)i);
	return v;
}

std::vector<byte> operator+(std::vector<byte> a, const std::vector<byte> &b) {
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

TEST(HEScreenRectangles, ThePackersBlocks) {
	// Each block starts with a control byte c and covers (c >> 1) + 1 pixels. Odd means a run with
	// one value byte, even means that many literal bytes: 5, 2 is three 2s, and 4, 1, 2, 2 is the
	// three bytes 1, 2, 2. A block holds at most 128 pixels, so 130 equal ones become 255, 7 for
	// 128 and 3, 7 for the other two.
	const struct {
		const char *what;
		std::vector<byte> row, packed;
	} rows[] = {
	    {"literal, run, literal", {1, 2, 2, 2, 3}, {0, 1, 5, 2, 0, 3}},
	    {"two equal after one", {1, 2, 2}, {4, 1, 2, 2}},
	    {"two equal", {1, 1}, {3, 1}},
	    {"one byte", {9}, {0, 9}},
	    {"130 equal", same(130, 7), {255, 7, 3, 7}},
	    {"129 equal", same(129, 7), {255, 7, 0, 7}},
	    {"two runs", {1, 1, 1, 1, 2, 2}, {7, 1, 3, 2}},
	    {"130 different", counting(130), std::vector<byte>{254} + counting(128) + std::vector<byte>{2, 128, 129}},
	};
	// A pair at the start of a block is packed as a run, but after a literal it takes three equal
	// pixels to end that literal: a pair there would cost two bytes either way.
	for (const auto &row : rows)
		EXPECT_EQ(pack(row.row), row.packed) << row.what;
}

struct ScreenRig : HERig {
	// x / 3 gives groups of three equal pixels and y * 7 shifts each row, so a rectangle restored
	// at the wrong place or row does not match. The front and back buffers get the same picture.
	ScreenRig() {
		QuarnEngine &e = rig.vm();
		VirtScreen &vs = e._virtscr[kRoomScreen];
		for (int y = 0; y < vs.h; ++y)
			for (int x = 0; x < vs.w; ++x)
				*vs.getBackPixels(x, y) = *vs.getPixels(x, y) = (byte)((x / 3) ^ (y * 7));
	}
	VirtScreen &vs() { return rig.vm()._virtscr[kRoomScreen]; }
	// The list is followed by its length, 5, which counts the function number 1 as well. Both
	// corners belong to the rectangle, y counts from the top of the whole screen, and the result
	// is the array number, or 0 when the save is refused.
	int save(int x1, int y1, int x2, int y2) { return value(pushes({1, x1, y1, x2, y2, 5}) + "kernelGetFunctions"); }
	std::string load(int id, int x1, int y1, int x2, int y2) {
		return run(pushes({1, id, x1, y1, x2, y2, 6}) + "kernelSetFunctions");
	}
};

TEST(HEScreenRectangles, SavePaintOverAndLoadRestoresThePixels) {
	ScreenRig r;
	VirtScreen &vs = r.vs();
	const int top = vs.top;
	std::vector<byte> before;
	for (int y = 10; y <= 40; ++y)
		for (int x = 5; x <= 60; ++x)
			before.push_back(*vs.getBackPixels(x, y));
	const int id = r.save(5, top + 10, 60, top + 40);
	ASSERT_GT(id, 0);
	// Both buffers are painted over, so pixels that come back can only have come from the array.
	for (int y = 0; y < vs.h; ++y)
		for (int x = 0; x < vs.w; ++x)
			*vs.getBackPixels(x, y) = *vs.getPixels(x, y) = 0xEE;
	vs.clearDirty();
	EXPECT_EQ(r.load(id, 5, top + 10, 60, top + 40), "");
	EXPECT_EQ(vs.dirtyTop[1], 10) << "the rows painted are the ones to show";
	// The end of the dirty range is exclusive: the last row painted is 40.
	EXPECT_EQ(vs.dirtyBottom[1], 41);
	std::vector<byte> front, back;
	for (int y = 10; y <= 40; ++y)
		for (int x = 5; x <= 60; ++x) {
			front.push_back(*vs.getPixels(x, y));
			back.push_back(*vs.getBackPixels(x, y));
		}
	EXPECT_EQ(front, before);
	EXPECT_EQ(back, before);
	// Column 61 and row 41 are the first ones past the inclusive corners.
	EXPECT_EQ(*vs.getPixels(61, 10), 0xEE) << "nothing outside";
	EXPECT_EQ(*vs.getPixels(5, 41), 0xEE);
}

TEST(HEScreenRectangles, NarrowWideAndDamagedRectangles) {
	ScreenRig r;
	QuarnEngine_v60he &vm = r.vm();
	const int top = r.vs().top;
	// One column over 10 rows. Each row is packed on its own and starts with its own control byte,
	// here 0 and a pixel, which makes 20 bytes; the 21st is the array's spare element.
	const int narrow = r.save(7, top, 7, top + 9);
	EXPECT_EQ(r.header(narrow)[0], 10 * 2 + 1) << "a literal of 1 a row, two bytes each";
	const byte *p = vm.getResourceAddress(rtString, narrow) + 6;
	for (int row = 0; row < 10; ++row)
		EXPECT_EQ(p[2 * row], 0) << row;

	const int wide = r.save(-700, top, 2000, top + 1);
	ASSERT_GT(wide, 0) << "cut to the screen";
	// Loading with the same oversized corners must cut them in the same way as saving did, or the
	// rows would no longer line up with the data.
	EXPECT_EQ(r.load(wide, -700, top, 2000, top + 1), "");
	EXPECT_EQ(r.load(wide, 0, -50, 5000, 5000), "") << "more rectangle than data";

	vm.defineArray(110, QuarnEngine_v6::kByteArray, 0, 1);
	byte *cut = vm.getResourceAddress(rtString, vm.readVar(110)) + 6;
	// The first block promises 128 pixels and the rectangle asks for 51 rows, far more than the
	// array holds, so the loader has to stop at the end of the resource.
	cut[0] = 255; // a run of 128 whose value byte is the array's spare
	cut[1] = 9;
	EXPECT_EQ(r.load(vm.readVar(110), 0, top, 300, top + 50), "");
	EXPECT_EQ(r.load(19, 0, top, 10, top + 10), "") << "no array";

	// A noisy picture packs to more than an array's 16-bit dimension holds: refused.
	vm.initVirtScreen(kRoomScreen, 0, 640, 480, true, false);
	// Neighbouring pixels in a row differ by 3 to 11, so there are no runs. A row of 640 takes
	// five literal blocks, 5 * 129 = 645 bytes, and 480 such rows make 309,600, where a 16-bit
	// dimension ends at 65,535.
	for (int y = 0; y < 480; ++y)
		for (int x = 0; x < 640; ++x)
			*r.vs().getBackPixels(x, y) = (byte)(x * 7 + y * 13 + (x * y) % 5);
	EXPECT_EQ(r.save(0, 0, 639, 479), 0);
	EXPECT_TRUE(contains(r.rig.harness().warnings().back(), "is refused"));
	// Function 3 takes its whole list without any effect, while function 2 is unknown to both
	// instructions and is fatal.
	EXPECT_EQ(r.run(pushes({3, 1, 2, 3}) + "kernelSetFunctions"), "") << "function 3: nothing";
	EXPECT_TRUE(contains(r.run(pushes({2, 1}) + "kernelSetFunctions"), "default case 2 (param count 1)"));
	EXPECT_TRUE(contains(r.run(pushes({2, 1}) + "kernelGetFunctions"), "o60_kernelGetFunctions: default case 2"));
}

} // namespace
