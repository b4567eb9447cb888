// The version-6 cursor, system, date, printing, talking and kernel instructions on the script
// rig: each as a row followed by a mark that shows it took exactly its own operands, the waits
// of the talk instruction, the fatal cases with their texts, and the sweep of the whole table.

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/input/verbs.h"
#include "engines/quarn/quarn_v6.h"
#include "least_charset.h"
#include "recording_imuse.h"
#include "script_rig.h"
#include "script_v6_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

// Tests compare only the end of a fatal text, so whatever stands before the tail stays free. The
// size test comes first because the unsigned subtraction would wrap for a text shorter than the
// tail. An empty text, meaning no fatal error, therefore fails against a non-empty tail.
bool endsWith(const std::string &text, const std::string &tail) {
	return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The cast is unchecked, so the rig must have been built for version 6, as each rig handed in here
// is.
QuarnEngine_v6 &v6(ScriptRig &rig) {
	return static_cast<QuarnEngine_v6 &>(rig.vm());
}

// Returns "" when the code ran and the mark was reached with nothing amiss, otherwise the error
// text. Tests therefore compare with "" for success and use endsWith for a failure.
std::string runThenMark(ScriptRig &rig, const std::string &code) {
	return QuarnTest::runThenMarkV6(rig, code);
}

using QuarnTest::pushes;

// An argument list as the scripts push it: the values, then their count.
std::string list(std::initializer_list<int> values) {
	// The count goes on last and so lies on top, where the instruction finds it before the values.
	// list({5, 260}) ends in "pushByte 2", and list({}) pushes just a count of 0.
	return pushes(values) + "pushByte " + std::to_string(values.size()) + "\n";
}

TEST(ScriptV6Kernel, EveryVersion6InstructionHasItsHandler) {
	const std::set<std::string> family = {
	    "o6_cursorCommand", "o6_systemOps",   "o6_getDateTime",        "o6_printLine",         "o6_printText",
	    "o6_printDebug",    "o6_printSystem", "o6_printActor",         "o6_printEgo",          "o6_talkActor",
	    "o6_talkEgo",       "o6_stopTalking", "o6_kernelGetFunctions", "o6_kernelSetFunctions"};
	ScriptRig rig(6);
	std::set<std::string> seen;
	for (int b = 0; b < 256; ++b) {
		const OpcodeEntry &e = rig.vm()._opcodes[b];
		// The null test has to come first, since count() builds a std::string from the pointer.
		if (e.desc && family.count(e.desc))
			seen.insert(e.desc);
	}
	// Only names of the family were collected, so a difference here means a name that no table
	// entry carries. A handler entered under several opcodes counts once.
	EXPECT_EQ(seen, family);
}

TEST(ScriptV6Kernel, CursorCommands) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	// Each row gives both states before and after, so a command that touches the wrong one shows.
	// The rows that end at -1 are there for the signed mirror in the script variables.
	const struct {
		const char *code;
		int8 cursorBefore, userPutBefore, cursor, userPut;
	} rows[] = {
	    {"cursorCommand sub:144", 0, 0, 1, 0}, {"cursorCommand sub:145", 1, 0, 0, 0},
	    {"cursorCommand sub:146", 0, 0, 0, 1}, {"cursorCommand sub:147", 0, 1, 0, 0},
	    {"cursorCommand sub:148", 0, 0, 1, 0}, {"cursorCommand sub:149", 0, 0, -1, 0},
	    {"cursorCommand sub:150", 0, 1, 0, 2}, {"cursorCommand sub:151", 0, 0, 0, -1},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.code);
		// The rows share one engine, so both states are set afresh or the result of the row before
		// would carry over.
		vm._cursorState = r.cursorBefore;
		vm._userPut = r.userPutBefore;
		ASSERT_EQ(runThenMark(rig, r.code), "");
		EXPECT_EQ(vm._cursorState, r.cursor);
		EXPECT_EQ(vm._userPut, r.userPut);
		// The int8 state -1 must arrive in the wider variable as -1, not as 255.
		EXPECT_EQ(TVAR(vm, VAR_CURSORSTATE), r.cursor) << "mirrored, sign-extended";
		EXPECT_EQ(TVAR(vm, VAR_USERPUT), r.userPut);
	}

	// Shown twice from hidden: the second is a script fault.
	vm._cursorState = 0;
	// The first 148 takes the state from 0 to 1 and the second would make it 2. The user-put state
	// has no such limit at 1: row 150 above goes from 1 to 2 without a fault.
	EXPECT_TRUE(endsWith(runThenMark(rig, "cursorCommand sub:148\ncursorCommand sub:148"),
	                     "): Cursor state greater than 1 in script"));

	ASSERT_EQ(runThenMark(rig, pushes({7, 9}) + "cursorCommand sub:154"), "");
	EXPECT_EQ(vm._cursor.hotspotX, 7);
	EXPECT_EQ(vm._cursor.hotspotY, 9);

	// This text gives the sub-opcode in hexadecimal: 155 is 9b.
	EXPECT_TRUE(endsWith(runThenMark(rig, "cursorCommand sub:155"), "): o6_cursorCommand: default case 9b"));
}

TEST(ScriptV6Kernel, CharsetColoursTakeTheListsLowBytes) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	// Charset 2 is chosen here so that the copy can be looked for in _charsetData[2] below.
	vm._string[1]._default.charset = 2;
	// Filling the map with 9 proves that the entries past the list are written as 0, not merely
	// left alone.
	memset(vm._charsetColorMap, 9, sizeof(vm._charsetColorMap));
	// 260 is 0x104, so its low byte is 4.
	ASSERT_EQ(runThenMark(rig, list({5, 260}) + "cursorCommand sub:157"), "");
	byte want[16] = {5, 4};
	EXPECT_EQ(0, memcmp(vm._charsetColorMap, want, 16)) << "260 is colour 4, the others 0";
	EXPECT_EQ(0, memcmp(vm._charsetData[2], want, 16)) << "kept for text slot 1's charset";
	EXPECT_TRUE(endsWith(
	    runThenMark(rig, list({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) + "cursorCommand sub:157"),
	    "Too many items 17 in stack list, max 16"));
}

TEST(ScriptV6Kernel, SystemOperations) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	// The invalid case runs before the quit, while the flag can still be seen to be unset.
	EXPECT_TRUE(endsWith(runThenMark(rig, "systemOps 161"), "): o6_systemOps invalid case 161"));
	EXPECT_FALSE(vm._quitByScript);
	vm._quarnVars[100] = 0;
	EXPECT_EQ(rig.runAs(1, "systemOps 160\nstopObjectCode"), "");
	EXPECT_TRUE(vm._quitByScript);
	EXPECT_TRUE(vm.shouldQuit());
}

// Years count from 1900 and months from 0, as in struct tm, so 121 and 0 stand for January 2021.
// Days count from 1.
void expectDate(QuarnEngine &vm, int year, int month, int day, int hour, int minute) {
	EXPECT_EQ(TVAR(vm, VAR_TIMEDATE_YEAR), year);
	EXPECT_EQ(TVAR(vm, VAR_TIMEDATE_MONTH), month);
	EXPECT_EQ(TVAR(vm, VAR_TIMEDATE_DAY), day);
	EXPECT_EQ(TVAR(vm, VAR_TIMEDATE_HOUR), hour);
	EXPECT_EQ(TVAR(vm, VAR_TIMEDATE_MINUTE), minute);
}

TEST(ScriptV6Kernel, TheDateOfTheClock) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	// The harness's fixed date: 2 January 2021, 03:04:05.
	ASSERT_EQ(runThenMark(rig, "getDateTime"), "");
	expectDate(vm, 121, 0, 2, 3, 4);

	// 2 March 2025, 14:07. A second date shows that the instruction reads the clock on each run
	// and does not keep the first answer.
	TimeDate t = {};
	t.tm_year = 125;
	t.tm_mon = 2;
	t.tm_mday = 2;
	t.tm_hour = 14;
	t.tm_min = 7;
	rig.harness().system().setTimeAndDate(t);
	ASSERT_EQ(runThenMark(rig, "getDateTime"), "");
	expectDate(vm, 125, 2, 2, 14, 7);
}

TEST(ScriptV6Kernel, APrintSequenceSetsPrintsAndKeepsItsDefaults) {
	ScriptRig rig(6);
	rig.prepareActorsAndObjects();
	QuarnEngine &vm = rig.vm();
	vm._charset = new QuarnTest::LeastCharsetRenderer(&vm); // the engine deletes it
	vm._string[1]._default.xpos = 3;
	vm._string[1].xpos = 60;
	// An actor number that none of the following steps should produce, so any change to it would
	// show.
	vm._actorToPrintStrFor = 7;
	// 254 opens the sequence, 66 takes colour 4, 65 takes the position 20, 100, 75 draws its
	// inline text and 255 stores the settings as the slot's defaults.
	ASSERT_EQ(runThenMark(rig, "printText sub:254\n" + pushes({4}) + "printText sub:66\n" + pushes({20, 100}) +
	                               "printText sub:65\nprintText sub:75, s:\"Hi\"\nprintText sub:255"),
	          "");
	const StringTab &st = vm._string[1];
	// The pen's end stands in x once the line is drawn.
	EXPECT_EQ(st._default.xpos, st.xpos);
	EXPECT_EQ(st._default.ypos, 100);
	EXPECT_EQ(st._default.color, 4);
	// Drawing has moved xpos on, so the 20 that was set can only be checked where the renderer
	// began.
	EXPECT_EQ(vm._charset->_startLeft, 20) << "printed at the settings";
	EXPECT_EQ(vm._charset->_color, 4);
	EXPECT_EQ(vm._actorToPrintStrFor, 7) << "254 of the text slot pops no actor";

	// The actor forms take it; the line is nobody's.
	ASSERT_EQ(runThenMark(rig, pushes({0x305}) + "printActor sub:254"), "");
	// 0x305 is cut to its low byte, 5.
	EXPECT_EQ(vm._actorToPrintStrFor, 5);
	TVAR(vm, VAR_EGO) = 3;
	// Nothing is pushed here: the actor number comes from VAR_EGO.
	ASSERT_EQ(runThenMark(rig, "printEgo sub:254"), "");
	EXPECT_EQ(vm._actorToPrintStrFor, 3);
	ASSERT_EQ(runThenMark(rig, "printLine sub:255"), "");
	EXPECT_EQ(vm._actorToPrintStrFor, 0xFF);

	// The ego is not left behind by a sub-opcode that takes no actor, nor taken as its operand.
	ASSERT_EQ(runThenMark(rig, "printEgo sub:74\n" + pushes({9}) + "printEgo sub:66"), "");
	// VAR_EGO is still 3, so a colour of 3 here would mean that the ego's number was taken in
	// place of the pushed 9.
	EXPECT_EQ(vm._string[0].color, 9);
	EXPECT_TRUE(vm._string[0].no_talk_anim);

	EXPECT_TRUE(endsWith(runThenMark(rig, "printDebug sub:64"), "): decodeParseString: default case 0x40"));
}

TEST(ScriptV6Kernel, TheTextFlagsOfTheSubOpcodes) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	StringTab &st = vm._string[3];
	// Flags are first set to the opposite of what the next sub-opcode leaves, so that each change
	// can be seen.
	st.overhead = true;
	ASSERT_EQ(runThenMark(rig, "printSystem sub:69"), "");
	EXPECT_TRUE(st.center);
	EXPECT_FALSE(st.overhead);
	st.no_talk_anim = true;
	ASSERT_EQ(runThenMark(rig, "printSystem sub:72"), "");
	EXPECT_TRUE(st.overhead);
	EXPECT_FALSE(st.no_talk_anim);
	ASSERT_EQ(runThenMark(rig, "printSystem sub:71\n" + pushes({200}) + "printSystem sub:67"), "");
	EXPECT_FALSE(st.center);
	EXPECT_FALSE(st.overhead);
	EXPECT_EQ(st.right, 200);
	// The check below depends on this rig having no renderer. The print test above installs one
	// itself.
	ASSERT_EQ(vm._charset, nullptr);
	EXPECT_EQ(runThenMark(rig, "printText sub:75, s:\"Hi\""), "") << "nothing to draw with yet: nothing drawn";
}

// The talk instruction in a frame: its slot runs up to it, then to the end when it goes on.
class TalkRig {
public:
	// The initialiser list builds the rig before the body calls vm(). The actors and the 50 string
	// entries are then in place before a test runs a talk instruction.
	TalkRig() : rig(6) {
		rig.prepareActorsAndObjects();
		vm()._res->allocResTypeData(rtString, 0, 50, kResModeDynamic);
	}
	QuarnEngine_v6 &vm() { return v6(rig); }
	ScriptRig rig;
};

TEST(ScriptV6Kernel, TalkingStepsOverTheTextAndTheEgoWaitsWithoutLeavingItsNumber) {
	TalkRig t;
	QuarnEngine_v6 &vm = t.vm();
	ASSERT_EQ(runThenMark(t.rig, pushes({255}) + "talkActor \"Hello\""), "");
	EXPECT_EQ(vm._actorToPrintStrFor, 0xFF);
	EXPECT_STREQ((const char *)vm._charsetBuffer, "Hello");
	EXPECT_NE(vm._haveMsg, 0);

	// A text that ends inside an escape: its copy reads as ended there, never beyond.
	t.rig.setScriptBytes(
	    1, {0x00, 0xFF, 0xBA, 'H', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x07, 0x00, 0x65});
	ASSERT_EQ(t.rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); }), "");
	EXPECT_EQ(vm._charsetBuffer[0], 'H');

	// Waiting for the message shown: every turn runs the instruction again and pops nothing.
	for (const char *code : {"pushByte 255\ntalkActor \"Bye\"", "talkEgo \"Bye\""}) {
		SCOPED_TRACE(code);
		// Set by hand, as if a line had already been spoken; VAR_HAVE_MSG at 1 then keeps the
		// instruction waiting.
		vm._talkWaitPending = true;
		TVAR(vm, VAR_HAVE_MSG) = 1;
		// With the ego at 255, both forms of the instruction name the same speaker.
		TVAR(vm, VAR_EGO) = 255;
		vm._quarnVars[100] = 0;
		vm._quarnStackPos = 0;
		// A value lying beneath the script's own operands, so that a pop too many shows in the
		// depth instead of meeting an empty stack.
		vm.push(77);
		t.rig.setScript(1, std::string(code) + "\npushByte 1\nwriteWordVar V100\nstopObjectCode");
		ASSERT_EQ(t.rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); }), "");
		// The depth is taken after the first run, whatever that run did with the actor number. It
		// must then hold through the waiting turns and still be the same when the wait ends.
		const int pushed = vm._quarnStackPos;
		// Several turns, because an error of one value per turn adds up.
		for (int turn = 0; turn < 3; ++turn) {
			ASSERT_EQ(t.rig.expectFatal([&] { vm.runAllScripts(); }), "");
			EXPECT_EQ(vm._quarnStackPos, pushed) << "turn " << turn;
			EXPECT_EQ(vm._quarnVars[100], 0);
		}
		TVAR(vm, VAR_HAVE_MSG) = 0;
		ASSERT_EQ(t.rig.expectFatal([&] { vm.runAllScripts(); }), "");
		EXPECT_EQ(vm._quarnVars[100], 1) << "past the text once the message ended";
		EXPECT_FALSE(vm._talkWaitPending);
		EXPECT_EQ(vm._quarnStackPos, pushed);
		vm._quarnStackPos = 0;
	}

	// Day of the Tentacle's script 9 says the line, then waits for it in the same instruction.
	ScriptRig dott(6, 0, GID_TENTACLE, Common::kPlatformDOS, 0x80);
	dott.prepareActorsAndObjects();
	QuarnEngine_v6 &d = v6(dott);
	TVAR(d, VAR_EGO) = 1;
	// The first argument is 216 and the other 25 are 0.
	int args[26] = {216};
	dott.setScript(9, pushes({4}) + "talkActor \"Hm\"\npushByte 1\nwriteWordVar V100\nstopObjectCode");
	ASSERT_EQ(dott.expectFatal([&] { d.runScript(9, false, false, args); }), "");
	// On the plain rig above, the same kind of talk instruction ran straight on to the mark. Here
	// it stops at once, so V100 stays 0.
	EXPECT_TRUE(d._talkWaitPending);
	EXPECT_EQ(d._quarnVars[100], 0);
}

TEST(ScriptV6Kernel, KernelSetFunctions) {
	ScriptRig rig(6);
	rig.prepareActorsAndObjects();
	QuarnEngine_v6 &vm = v6(rig);

	// With an empty list the function number reads as 0, and the error gives the count as well.
	EXPECT_TRUE(endsWith(runThenMark(rig, list({}) + "kernelSetFunctions"),
	                     "): o6_kernelSetFunctions: default case 0 (param count 0)"));

	vm._actors[2]->_scaley = 90;
	ASSERT_EQ(runThenMark(rig, list({107, 2, 0x1C8}) + "kernelSetFunctions"), "");
	// 0x1C8 is cut to its low byte, 0xC8. Only the horizontal scale changes, which is why _scaley
	// was given a value of its own first.
	EXPECT_EQ(vm._actors[2]->_scalex, 0xC8);
	EXPECT_EQ(vm._actors[2]->_scaley, 90);
	EXPECT_TRUE(vm._actors[2]->_needRedraw);
	ASSERT_EQ(runThenMark(rig, list({111, 3, 200, 100}) + "kernelSetFunctions"), "");
	// The two values are added and kept in a byte: 200 + 100 = 300, and 300 - 256 = 44.
	EXPECT_EQ(vm._actors[3]->_shadowMode, 44);
	ASSERT_EQ(runThenMark(rig, list({124, 5}) + "kernelSetFunctions"), "");
	EXPECT_EQ(vm._saveSoundState, 5);

	free(vm._shadowPalette);
	// The engine keeps this buffer, so it comes from the same allocator family as the one just
	// freed.
	vm._shadowPalette = (byte *)calloc(256, 1);
	// The expected 6 includes the function number: 108 and five values. One more value makes the 7
	// of the error below.
	ASSERT_EQ(runThenMark(rig, list({108, 0, 255, 256, 256, 256}) + "kernelSetFunctions"), "");
	EXPECT_TRUE(endsWith(runThenMark(rig, list({108, 0, 255, 256, 256, 256, 0}) + "kernelSetFunctions"),
	                     "): o6_kernelSetFunctions sub op 108: expected 6 params but got 7"));
	EXPECT_TRUE(endsWith(runThenMark(rig, list({114}) + "kernelSetFunctions"), "): stub o6_kernelSetFunctions_114()"));

	// The palette holds three bytes per colour, so colour 7 starts at byte 21 and colour 8 at byte
	// 24. Only the first component is compared.
	vm._currentPalette[3 * 7] = 11;
	vm._currentPalette[3 * 8] = 22;
	ASSERT_EQ(runThenMark(rig, list({123, 7, 8}) + "kernelSetFunctions"), "");
	EXPECT_EQ(vm._currentPalette[3 * 8], 11) << "from the first to the second";

	// The music command goes to the music system; its answer is a signed 16-bit result.
	QuarnTest::RecordingIMuse imuse;
	// The low 16 bits of 0x18000 are 0x8000, which reads as -32768 when signed.
	imuse._commandResult = 0x18000;
	vm._imuse = &imuse;
	ASSERT_EQ(runThenMark(rig, list({122, 4, 9, -1}) + "kernelSetFunctions"), "");
	// The recorder is a local object, so the engine must not keep its address past this test. The
	// next case also needs the music system absent.
	vm._imuse = nullptr;
	// The function number 122 is not passed on, and -1 keeps its sign.
	EXPECT_TRUE(imuse.log().hasCall("imuse.doCommand(4,9,-1)"));
	EXPECT_EQ(TVAR(vm, VAR_SOUNDRESULT), -32768);
	// Without the music system the command answers 0.
	ASSERT_EQ(runThenMark(rig, list({122, 4}) + "kernelSetFunctions"), "");
	// The -32768 of the call before must be overwritten, not left standing.
	EXPECT_EQ(TVAR(vm, VAR_SOUNDRESULT), 0);
}

// One query as a script asks it; the value pushed, or the fatal error.
struct Query {
	// Meaningful only while fatal is empty, since a script that stops early does not store a new
	// answer.
	int32 value = 0;
	std::string fatal;
};

Query ask(ScriptRig &rig, const std::string &listCode) {
	QuarnEngine &vm = rig.vm();
	// A query that ended in a fatal error may leave values behind, so each one starts from an
	// empty stack.
	vm._quarnStackPos = 0;
	Query q;
	q.fatal = rig.runAs(1, listCode + "kernelGetFunctions\nwriteWordVar V101\nstopObjectCode");
	q.value = vm._quarnVars[101];
	// writeWordVar takes one value, so a level stack proves that the query took its whole list and
	// pushed exactly one answer. The test is skipped after a fatal error so as not to replace its
	// text.
	if (q.fatal.empty() && vm._quarnStackPos != 0)
		q.fatal = "the stack keeps values";
	return q;
}

TEST(ScriptV6Kernel, KernelGetFunctions) {
	ScriptRig rig(6);
	rig.prepareActorsAndObjects();
	QuarnEngine_v6 &vm = v6(rig);

	vm._roomObjects.resize(2);
	vm._roomObjects[1].number = 300;
	// The four values differ, so swapped queries would show. -8 must keep its sign and the width
	// of 300 must not be cut to a byte.
	vm._roomObjects[1].xPos = -8;
	vm._roomObjects[1].yPos = 16;
	vm._roomObjects[1].width = 300;
	vm._roomObjects[1].height = 40;
	EXPECT_EQ(ask(rig, list({207, 300})).value, -8);
	EXPECT_EQ(ask(rig, list({208, 300})).value, 16);
	EXPECT_EQ(ask(rig, list({209, 300})).value, 300);
	EXPECT_EQ(ask(rig, list({210, 300})).value, 40);
	EXPECT_TRUE(endsWith(ask(rig, list({207, 301})).fatal, "): Assertion failed: i (object 301 is not in the room)"));

	vm._actors[6]->_frame = 12;
	EXPECT_EQ(ask(rig, list({212, 6})).value, 12);

	// More than a byte holds: cut to eight bits it would read 0xC0.
	vm._extraBoxFlags[5] = 0x12C0;
	EXPECT_EQ(ask(rig, list({215, 5})).value, 0x12C0);

	EXPECT_TRUE(endsWith(ask(rig, list({})).fatal, "): o6_kernelGetFunctions: default case 0"));
	EXPECT_TRUE(endsWith(ask(rig, list({1})).fatal, "): o6_kernelGetFunctions: default case 1"));
}

TEST(ScriptV6Kernel, TheMainScreensPixels) {
	ScriptRig rig(6);
	QuarnEngine_v6 &vm = v6(rig);
	VirtScreen &vs = vm._virtscr[kRoomScreen];
	ASSERT_NE(vs.getPixels(), nullptr) << "the rig's screens are made";
	vs.scrollX = 8;
	*((byte *)vs.getPixels() + 2 * vs.pitch + 8 + 5) = 77;
	EXPECT_EQ(ask(rig, list({113, 5, 2})).value, 77) << "the scroll added to the column";
	// The scroll of 8 counts in the bounds too: column w - 8 becomes w, the first past the right
	// edge, and -9 becomes -1. Row h is the first below the screen. Each of these answers 0.
	EXPECT_EQ(ask(rig, list({113, vs.w - 8, 2})).value, 0);
	EXPECT_EQ(ask(rig, list({113, 5, vs.h})).value, 0);
	EXPECT_EQ(ask(rig, list({113, -9, 0})).value, 0);
}

TEST(ScriptV6Kernel, KeysAndKeyGroups) {
	ScriptRig rig(6);
	QuarnEngine_v6 &vm = v6(rig);
	// Each row gives the code asked for, the keys held and the answer. 336 answers to 274, 258 or
	// 50, but 274 does not answer to 336, so the grouping runs one way. 327 and 337 do not answer
	// to 55 and 51. The last two rows ask for 600 and -1, which give 0 even with key 511 or key 0
	// held.
	const struct {
		int code;
		std::vector<int> held;
		int down;
	} rows[] = {
	    {336, {274}, 1}, {336, {258}, 1}, {336, {50}, 1},  {336, {273}, 0}, {328, {56}, 1},
	    {328, {264}, 1}, {331, {52}, 1},  {333, {275}, 1}, {327, {278}, 1}, {327, {55}, 0},
	    {329, {280}, 1}, {335, {257}, 1}, {337, {281}, 1}, {337, {51}, 0},  {97, {97}, 1},
	    {97, {98}, 0},   {274, {336}, 0}, {600, {511}, 0}, {-1, {0}, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.code);
		// Without this, a key held in one row would still be down in the next.
		memset(vm._keyDownMap, 0, sizeof(vm._keyDownMap));
		for (int k : r.held)
			vm._keyDownMap[k] = true;
		EXPECT_EQ(ask(rig, list({211, r.code})).value, r.down);
	}
}

} // namespace
