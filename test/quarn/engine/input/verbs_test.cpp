// Verbs: the turn of the frame's click or key into the input script's area, value and mode in
// every version's table, the verb under the mouse, drawing and highlighting through the canvas,
// image verbs, the fixed verbs, inventory and highlight boxes of versions 1 and 2, the sentences
// version 0 builds from clicks, and the verb and cursor instructions.
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"
#include "recording_verb_canvas.h"
#include "script_rig.h"

#include <gtest/gtest.h>

namespace {

using Quarn::QuarnEngine;
using Quarn::QuarnEngine_v0;
using Quarn::QuarnEngine_v2;
using Quarn::VerbSlot;
using QuarnTest::Harness;
using QuarnTest::RecordingVerbCanvas;
using QuarnTest::ScriptRig;

typedef std::vector<byte> Bytes;

int var(ScriptRig &rig, int n) {
	return rig.vm()._quarnVars[n];
}

// Verb slots and their resources, and a canvas that records what is drawn.
RecordingVerbCanvas &prepareVerbs(QuarnEngine &vm, int slots = 20) {
	// The slot count and the resource table must agree, so both come from the same number. They
	// are set before resetVerbs, and the recording canvas goes in before a test draws anything.
	// The returned reference points at the object given to the engine, so a test can read the
	// records after the engine has drawn; the tests here do not delete it themselves.
	vm._numVerbs = slots;
	vm._res->allocResTypeData(Quarn::rtVerb, 0, slots, Quarn::kResModeDynamic);
	vm.resetVerbs();
	RecordingVerbCanvas *canvas = new RecordingVerbCanvas(vm);
	vm.setVerbCanvas(canvas);
	return *canvas;
}

// An active text verb whose rectangle is given; its text is its resource.
VerbSlot &addVerb(QuarnEngine &vm, int slot, int verbid, int left, int top, int right, int bottom,
                  const char *text = "Verb") {
	// Slots are filled directly, without a verb instruction. Drawing tests pass 0 for right and
	// bottom because drawVerb fills those in from the text it has drawn; tests that look verbs up
	// by position without drawing first must give all four edges.
	VerbSlot &vs = vm._verbs[slot];
	vs.verbid = (uint16)verbid;
	vs.curmode = Quarn::kVerbActive;
	vs.curRect.left = (int16)left;
	vs.curRect.top = (int16)top;
	vs.curRect.right = (int16)right;
	vs.curRect.bottom = (int16)bottom;
	// A left edge of -1 in oldRect means that nothing of this verb is on the screen yet, so the
	// first draw has no old place to clear.
	vs.oldRect.left = -1;
	// Colour 2 is the plain colour that the drawing and highlight tests below compare against.
	vs.color = 2;
	vm.storeStringResource(Quarn::rtVerb, slot, (const byte *)text);
	return vs;
}

// The input script copies its three arguments and counts its runs.
const char *const kInputScript = "move V100, L0\nmove V101, L1\nmove V102, L2\nincrement V103\nstopObjectCode";

struct Call {
	int area, value, mode; // area -1: the input script did not run
};

Call inputScriptCall(ScriptRig &rig) {
	// The run counter decides, not the arguments: V100 to V102 may still hold the values of an
	// earlier run. A caller that uses one rig for several clicks has to set V103 back to 0 before
	// each of them.
	if (var(rig, 103) == 0)
		return {-1, 0, 0};
	return {var(rig, 100), var(rig, 101), var(rig, 102)};
}

// ---- checkExecVerbs, versions 3 to 6 ----

TEST(QuarnVerbs, ClicksAndKeysReachTheInputScript) {
	const struct {
		const char *name;
		int version;
		byte id;
		Common::Platform platform;
		// In inputCode 0x8000 is the left button and 0x4000 the right one; the smaller numbers are
		// key codes, except 600, which is neither and must reach no script. The mouse position is
		// in screen coordinates.
		int inputCode, mouseX, mouseY;
		// Expected areas are 1 for the verb screen or a verb, 2 for the room and 4 for a key. A
		// button gives mode 1 or 2 in version 5 and mode 0 in version 3. A verb's own key counts
		// as a left click on it, so 'o' gives {1, 7, 1}, while a key without a live verb passes
		// its code on as the value.
		Call expected;
	} rows[] = {
	    {"left click on a verb", 5, Harness::kTestGameIdByte, Common::kPlatformDOS, 0x8000, 20, 150, {1, 7, 1}},
	    {"right click on a verb", 5, Harness::kTestGameIdByte, Common::kPlatformDOS, 0x4000, 20, 150, {1, 7, 2}},
	    {"version 3 click on a verb", 3, Harness::kTestGameIdByte, Common::kPlatformDOS, 0x8000, 20, 150, {1, 7, 0}},
	    {"left click in the room", 5, Harness::kTestGameIdByte, Common::kPlatformDOS, 0x8000, 100, 60, {2, 0, 1}},
	    {"right click in the room", 5, Harness::kTestGameIdByte, Common::kPlatformDOS, 0x4000, 100, 60, {2, 0, 2}},
	    {"version 3 right click in the room",
	     3,
	     Harness::kTestGameIdByte,
	     Common::kPlatformDOS,
	     0x4000,
	     100,
	     60,
	     {2, 0, 0}},
	    {"click on the verb screen beside the verbs",
	     5,
	     Harness::kTestGameIdByte,
	     Common::kPlatformDOS,
	     0x8000,
	     200,
	     150,
	     {1, 0, 1}},
	    {"click on the text band", 5, Harness::kTestGameIdByte, Common::kPlatformDOS, 0x8000, 100, 5, {1, 0, 1}},
	    {"click below every screen", 5, Harness::kTestGameIdByte, Common::kPlatformDOS, 0x8000, 100, 230, {-1, 0, 0}},
	    {"Sam and Max: every click is the room's",
	     5,
	     Quarn::GID_SAMNMAX,
	     Common::kPlatformDOS,
	     0x8000,
	     20,
	     150,
	     {2, 0, 1}},
	    {"the key of a verb", 5, Harness::kTestGameIdByte, Common::kPlatformDOS, 'o', 0, 0, {1, 7, 1}},
	    {"the key of a saved verb", 5, Harness::kTestGameIdByte, Common::kPlatformDOS, 'p', 0, 0, {4, 'p', 1}},
	    {"another key", 5, Harness::kTestGameIdByte, Common::kPlatformDOS, 'x', 0, 0, {4, 'x', 1}},
	    {"Sega CD keys skip the verbs", 5, Quarn::GID_MONKEY, Common::kPlatformSegaCD, 'o', 0, 0, {4, 'o', 1}},
	    {"Atlantis digits take the keypad's layout",
	     5,
	     Quarn::GID_ATLANTIS,
	     Common::kPlatformDOS,
	     '1',
	     0,
	     0,
	     {4, 335, 1}},
	    {"Atlantis 9", 5, Quarn::GID_ATLANTIS, Common::kPlatformDOS, '9', 0, 0, {4, 329, 1}},
	    {"Atlantis 0 stays", 5, Quarn::GID_ATLANTIS, Common::kPlatformDOS, '0', 0, 0, {4, 48, 1}},
	    {"FM-Towns version 3 key 319",
	     3,
	     Harness::kTestGameIdByte,
	     Common::kPlatformFMTowns,
	     319,
	     0,
	     0,
	     {4, 0x8005, 1}},
	    {"FM-Towns Zak F2 with its verb on", 3, Quarn::GID_ZAK, Common::kPlatformFMTowns, 316, 0, 0, {1, 38, 0}},
	    {"codes between keys and clicks", 5, Harness::kTestGameIdByte, Common::kPlatformDOS, 600, 20, 150, {-1, 0, 0}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		// A fresh rig for every row keeps V103 at 0 until the row's own input script runs.
		ScriptRig rig(row.version, 0, row.id, row.platform);
		QuarnEngine &vm = rig.vm();
		prepareVerbs(vm);
		// Verb 7 covers columns 10 to 49 and rows 146 to 153, so a click at (20, 150) hits it and
		// one at (200, 150) hits the verb screen beside all three verbs.
		addVerb(vm, 3, 7, 10, 146, 50, 154).key = 'o';
		VerbSlot &saved = addVerb(vm, 4, 8, 60, 146, 90, 154);
		saved.key = 'p';
		// The nonzero save id takes verb 8 out of play although its mode is still active: its key
		// 'p' must arrive as a plain key, area 4, and not as a click on verb 8.
		saved.saveid = 1;
		addVerb(vm, 5, 36, 100, 160, 120, 168); // Zak's function-key verb
		rig.setScript(5, kInputScript);
		TVAR(vm, VAR_VERB_SCRIPT) = 5;
		// Without this the input is dropped before the script is reached, as the next test shows
		// for 0 and -1.
		vm._userPut = 1;
		vm._inputCode = (uint16)row.inputCode;
		vm._mouse = Common::Point((int16)row.mouseX, (int16)row.mouseY);
		// expectFatal returns an empty string when the call ends normally, so a fatal error shows
		// up here as its own text and not as a wrong area further down.
		EXPECT_EQ(rig.expectFatal([&] { vm.checkExecVerbs(); }), "");
		const Call got = inputScriptCall(rig);
		EXPECT_EQ(got.area, row.expected.area);
		EXPECT_EQ(got.value, row.expected.value);
		EXPECT_EQ(got.mode, row.expected.mode);
	}
}

TEST(QuarnVerbs, NothingReachesTheScriptWithoutUserInput) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	prepareVerbs(vm);
	rig.setScript(5, kInputScript);
	TVAR(vm, VAR_VERB_SCRIPT) = 5;
	vm._inputCode = 0x8000;
	vm._mouse = Common::Point(100, 60);
	// Both values run on the same rig with the same click waiting, so the counter has to stay at 0
	// through the whole loop.
	for (int userPut : {0, -1}) {
		vm._userPut = (int8)userPut;
		vm.checkExecVerbs();
		EXPECT_EQ(var(rig, 103), 0);
	}
	// Zak's function keys do nothing while the bit variable says so.
	ScriptRig zak(3, 0, Quarn::GID_ZAK, Common::kPlatformFMTowns);
	prepareVerbs(zak.vm());
	addVerb(zak.vm(), 5, 36, 100, 160, 120, 168);
	zak.setScript(5, kInputScript);
	TVAR(zak.vm(), VAR_VERB_SCRIPT) = 5;
	zak.vm()._userPut = 1;
	// The bit's number follows from the key code: for key 316 it is 316 + 0x87D4 = 0x8910. Verb 36
	// is active and user input is on, as in the Zak row of the table above, so the bit is the one
	// thing that keeps the key from the script here.
	zak.vm().writeVar(316 + 0x87D4, 1);
	zak.vm()._inputCode = 316;
	EXPECT_EQ(zak.expectFatal([&] { zak.vm().checkExecVerbs(); }), "");
	EXPECT_EQ(var(zak, 103), 0);
}

// Rectangles include their left and top edges and exclude the right and bottom ones: x 60 is
// already past slot 2 and falls to slot 6, x 90 is past slot 6, and y 158 is below both. Slot 0 is
// the answer for no verb.
TEST(QuarnVerbs, TheVerbUnderTheMouse) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	prepareVerbs(vm);
	addVerb(vm, 2, 20, 10, 150, 60, 158);
	addVerb(vm, 6, 21, 40, 150, 90, 158); // overlaps slot 2: the higher slot wins
	VerbSlot &centred = addVerb(vm, 8, 22, 200, 170, 240, 178);
	// For a centred verb the left edge is the middle of the text, and the hit area is mirrored
	// around it. With left 200 and right 240 it runs from 160 to 239, which is why x 160 finds
	// slot 8 and x 159 finds nothing.
	centred.center = true;
	VerbSlot &hidden = addVerb(vm, 9, 23, 0, 180, 320, 188);
	hidden.curmode = Quarn::kVerbHidden;
	// This verb is active and wide enough for the point (100, 195), but its save id hides it from
	// the mouse.
	addVerb(vm, 10, 24, 0, 190, 320, 198).saveid = 3;
	const struct {
		int x, y, slot;
	} rows[] = {{20, 150, 2},  {45, 157, 6},  {60, 150, 6},  {90, 150, 0},  {30, 158, 0},
	            {160, 170, 8}, {159, 170, 0}, {239, 177, 8}, {100, 185, 0}, {100, 195, 0}};
	for (const auto &row : rows)
		EXPECT_EQ(vm.findVerbAtPos(row.x, row.y), row.slot) << row.x << "," << row.y;
	// A lookup has to match both numbers: verb 24 is found under save id 3, and asking for it as a
	// live verb, save id 0, gives 0.
	EXPECT_EQ(vm.getVerbSlot(24, 3), 10);
	EXPECT_EQ(vm.getVerbSlot(24, 0), 0);
}

// ---- Drawing ----

TEST(QuarnVerbs, ATextVerbIsDrawnInTheColourOfItsState) {
	const struct {
		const char *name;
		// A highlight colour of 0 means the verb has none, so it keeps its plain colour 2 even
		// when drawn as highlighted. The dimmed mode goes before the highlight: that row asks for
		// the highlight and still expects 8.
		byte mode, hicolor;
		bool highlighted;
		byte colour;
	} rows[] = {{"normal", Quarn::kVerbActive, 14, false, 2},
	            {"highlighted", Quarn::kVerbActive, 14, true, 14},
	            {"no highlight colour", Quarn::kVerbActive, 0, true, 2},
	            {"dimmed", Quarn::kVerbDimmed, 14, true, 8}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5));
		RecordingVerbCanvas &canvas = prepareVerbs(vm);
		VerbSlot &vs = addVerb(vm, 3, 7, 16, 150, 0, 0, "Push");
		vs.curmode = row.mode;
		vs.hicolor = row.hicolor;
		vs.dimcolor = 8;
		vs.charset = 2;
		// The old rectangle differs from the new place on purpose: it starts at column 10 and the
		// text at 16, so the test can tell which of the two was cleared.
		vs.oldRect = Common::Rect(10, 150, 50, 158);
		vs.bkcolor = 4;
		vm.drawVerb(3, row.highlighted);
		ASSERT_EQ(canvas.restores.size(), 1u) << "the old place is cleared first";
		EXPECT_EQ(canvas.restores[0].rect, Common::Rect(10, 150, 50, 158));
		EXPECT_EQ(canvas.restores[0].colour, 4);
		ASSERT_EQ(canvas.texts.size(), 1u);
		const RecordingVerbCanvas::Text &t = canvas.texts[0];
		// Verbs are drawn through text slot 4, whatever their own slot number is; the verb here is
		// in slot 3.
		EXPECT_EQ(t.slot, 4);
		EXPECT_EQ(t.text, "Push");
		EXPECT_EQ(t.style.color, row.colour);
		EXPECT_EQ(t.style.charset, 2);
		EXPECT_EQ(t.style.x, 16);
		EXPECT_EQ(t.style.y, 150);
		EXPECT_EQ(t.style.right, 319);
		// The verb started with right and bottom at 0. Four characters of 8 pixels from column 16
		// end at 48, and a row of 8 pixels from 150 ends at 158. Clicks and the mouse lookup use
		// this rectangle, so a verb has to be drawn before its size is known.
		EXPECT_EQ(vs.curRect, Common::Rect(16, 150, 48, 158)) << "the drawn text's extent";
		// The same rectangle is kept as the old one, so that the next draw clears exactly what
		// this one painted.
		EXPECT_EQ(vs.oldRect, Common::Rect(16, 150, 48, 158));
	}
}

TEST(QuarnVerbs, DrawingFollowsThePlatformAndTheVerbsState) {
	// The Commodore 64 draws one pixel right and down (Zak two down); the old versions end a
	// verb after its characters.
	const struct {
		const char *name;
		int version;
		byte id;
		Common::Platform platform;
		// The right edge shows the two rules. In version 2 it is 16 + 4 * 8 = 48, counted from the
		// verb's own left edge without the pixel of offset. In version 5 the text starts at 17 and
		// its 32 pixels end at 49, and the offset is added once more, giving 50.
		int x, y, right;
	} rows[] = {
	    {"C64, ending by its length", 2, Harness::kTestGameIdByte, Common::kPlatformC64, 17, 151, 48},
	    {"C64 Zak", 2, Quarn::GID_ZAK, Common::kPlatformC64, 17, 152, 48},
	    {"version 5 ends by its text and the offset", 5, Harness::kTestGameIdByte, Common::kPlatformC64, 17, 151, 50}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(row.version, 0, row.platform, 0, row.id));
		RecordingVerbCanvas &canvas = prepareVerbs(vm);
		vm._userState = 0x80;
		addVerb(vm, 3, 7, 16, 150, 0, 0, "Push");
		vm.drawVerb(3, false);
		ASSERT_EQ(canvas.texts.size(), 1u);
		EXPECT_EQ(canvas.texts[0].style.x, row.x);
		EXPECT_EQ(canvas.texts[0].style.y, row.y);
		EXPECT_EQ(vm._verbs[3].curRect.right, row.right);
	}

	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	RecordingVerbCanvas &canvas = prepareVerbs(vm);
	VerbSlot &vs = addVerb(vm, 3, 7, 16, 150, 0, 0);
	// The rectangle only has to have a left edge other than -1, so that there is something to
	// clear.
	vs.oldRect = Common::Rect(1, 2, 3, 4);
	vs.saveid = 2;
	vm.drawVerb(3, false);
	EXPECT_TRUE(canvas.texts.empty()) << "a saved verb is only cleared";
	EXPECT_EQ(canvas.restores.size(), 1u);
	// After clearing, the left edge goes back to -1. That is what makes the second drawVerb below
	// do nothing.
	EXPECT_EQ(vs.oldRect.left, -1);
	vm.drawVerb(3, false);
	EXPECT_EQ(canvas.restores.size(), 1u) << "nothing left to clear";
	// Slot 0 stands for no verb, so drawing it must leave the canvas alone.
	vm.drawVerb(0, false);
	EXPECT_TRUE(canvas.texts.empty());

	// Killing a verb frees its text and clears it.
	vs.saveid = 0;
	// The earlier draw emptied the old rectangle; without a new one killVerb would have nothing to
	// clear and the count would stay at 1.
	vs.oldRect = Common::Rect(16, 150, 48, 158);
	vm.killVerb(3);
	EXPECT_EQ(vs.verbid, 0);
	EXPECT_EQ(vm.getResourceAddress(Quarn::rtVerb, 3), nullptr);
	EXPECT_EQ(canvas.restores.size(), 2u);
}

TEST(QuarnVerbs, TheBackgroundColourCorrections) {
	const struct {
		const char *name;
		byte id;
		Common::Platform platform;
		Common::Language language;
		// var451 goes into variable 451, the marker for the Sega CD rows, and townsColour is the
		// transparent colour that the canvas reports. A townsColour of 5 equals the verb's
		// background colour, so 5 turns into 0; with 6 they differ and 5 stays.
		int var451, townsColour;
		int left, colour;
	} rows[] = {
	    {"plain", Harness::kTestGameIdByte, Common::kPlatformDOS, Common::kLangEnglish, 0, -1, 20, 5},
	    {"FM-Towns Atlantis: the text layer's transparent colour becomes 0", Quarn::GID_ATLANTIS,
	     Common::kPlatformFMTowns, Common::kLangEnglish, 0, 5, 20, 0},
	    {"FM-Towns Atlantis, another colour", Quarn::GID_ATLANTIS, Common::kPlatformFMTowns, Common::kLangEnglish, 0, 6,
	     20, 5},
	    {"Japanese Sega CD keeps the interface's edge", Quarn::GID_MONKEY, Common::kPlatformSegaCD,
	     Common::kLangJapanese, 1, -1, 35, 5},
	    {"without its marker", Quarn::GID_MONKEY, Common::kPlatformSegaCD, Common::kLangJapanese, 0, -1, 20, 5},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Harness h;
		Quarn::DetectorResult record = Harness::record(5, 0, row.platform, 0, row.id);
		record.language = row.language;
		QuarnEngine &vm = h.createEngine(record);
		RecordingVerbCanvas &canvas = prepareVerbs(vm);
		canvas.townsTransparent = row.townsColour;
		vm._quarnVars[451] = row.var451;
		VerbSlot &vs = addVerb(vm, 3, 7, 16, 150, 0, 0);
		vs.bkcolor = 5;
		// The left edge at 20 lies to the left of column 35, so the Japanese Sega CD row has
		// something to cut off: with the marker set, clearing starts at 35, and without it at 20.
		vs.oldRect = Common::Rect(20, 150, 60, 158);
		vm.restoreVerbBackground(3);
		ASSERT_EQ(canvas.restores.size(), 1u);
		EXPECT_EQ(canvas.restores[0].rect.left, row.left);
		EXPECT_EQ(canvas.restores[0].colour, row.colour);
	}
}

TEST(QuarnVerbs, TheHighlightFollowsTheMouse) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	RecordingVerbCanvas &canvas = prepareVerbs(vm);
	addVerb(vm, 2, 20, 10, 150, 60, 158).hicolor = 14;
	addVerb(vm, 3, 21, 80, 150, 120, 158); // no highlight colour
	// Following the mouse needs a visible cursor; further down the same call with state 0 changes
	// nothing.
	vm._cursorState = 1;
	vm._mouse = Common::Point(20, 152);
	vm.handleMouseOver(false);
	EXPECT_EQ(vm._verbMouseOver, 2);
	ASSERT_EQ(canvas.texts.size(), 1u);
	EXPECT_EQ(canvas.texts[0].style.color, 14);
	vm.handleMouseOver(false);
	EXPECT_EQ(canvas.texts.size(), 1u) << "the same verb is not drawn again";

	// The mouse moves onto a verb without a highlight colour. It becomes the verb under the mouse
	// all the same, but drawing it again would change nothing, so the one text drawn is slot 2
	// going back from 14 to 2.
	vm._mouse = Common::Point(90, 152);
	canvas.clear();
	vm.handleMouseOver(false);
	EXPECT_EQ(vm._verbMouseOver, 3);
	ASSERT_EQ(canvas.texts.size(), 1u) << "only the old one, back in its colour";
	EXPECT_EQ(canvas.texts[0].style.color, 2);

	// A hidden cursor leaves the highlight; a full redraw takes it away.
	vm._cursorState = 0;
	// The mouse is moved back over slot 2 while the cursor is hidden. The position stays there to
	// the end of the test, which is why redrawVerbs finds slot 2 again.
	vm._mouse = Common::Point(20, 152);
	vm.handleMouseOver(false);
	EXPECT_EQ(vm._verbMouseOver, 3);
	// The redraw flag makes the difference here: the cursor is still hidden, and yet the verb
	// under the mouse is now forgotten.
	vm._completeScreenRedraw = true;
	vm.handleMouseOver(false);
	EXPECT_EQ(vm._verbMouseOver, 0);

	// redrawVerbs draws every slot, the one under the cursor highlighted.
	vm._completeScreenRedraw = false;
	vm._cursorState = 1;
	canvas.clear();
	vm.redrawVerbs();
	EXPECT_EQ(vm._verbMouseOver, 2);
	ASSERT_EQ(canvas.texts.size(), 2u);
	EXPECT_EQ(canvas.texts[0].style.color, 14);
	EXPECT_EQ(canvas.texts[1].style.color, 2);
}

// A room of one object with code and an image of the given strips, as the resource manager
// holds it.
void putRoomWithImage(QuarnEngine &vm, int object, int widthPx, int heightPx) {
	// Builds one block: a tag of four letters, then the size as four bytes with the highest first,
	// then the payload. The size counts the header's 8 bytes as well, so the 13 bytes of CDHD give
	// 21 and the OBCD around it 29. With an RMHD of 14 bytes and an OBIM of 56, the whole ROOM
	// block comes to 107.
	auto block = [](const char *tag, const Bytes &payload) {
		Bytes b(tag, tag + 4);
		const uint32 n = (uint32)(8 + payload.size());
		b.push_back((byte)(n >> 24));
		b.push_back((byte)(n >> 16));
		b.push_back((byte)(n >> 8));
		b.push_back((byte)n);
		b.insert(b.end(), payload.begin(), payload.end());
		return b;
	};
	// The object number, the width and the height are written as single bytes with the high byte
	// left at 0, so callers must keep all three below 256. The number stands in both headers,
	// which ties the object's code to its image.
	Bytes cdhd(13, 0), imhd(16, 0);
	cdhd[0] = imhd[0] = (byte)object;
	imhd[12] = (byte)widthPx;
	imhd[14] = (byte)heightPx;
	Bytes obim = block("IMHD", imhd);
	// The picture is 16 filler bytes and not a real strip table. That is enough because the tests
	// using it look at which strips the canvas is asked for, not at pixels.
	const Bytes im01 = block("IM01", Bytes(16, 7));
	obim.insert(obim.end(), im01.begin(), im01.end());
	Bytes rmhd(6, 0);
	rmhd[4] = 1; // its one object
	vm._numLocalObjects = 200;
	Bytes room = block("RMHD", rmhd);
	const Bytes code = block("OBCD", block("CDHD", cdhd)), image = block("OBIM", obim);
	room.insert(room.end(), code.begin(), code.end());
	room.insert(room.end(), image.begin(), image.end());
	room = block("ROOM", room);
	vm._numRooms = 4;
	// A test may call this several times on one engine: the table of rooms is allocated the first
	// time and kept, and then room 1 alone is dropped and written anew. Its 4 entries match
	// _numRooms.
	if (vm._res->_types[Quarn::rtRoom].empty())
		vm._res->allocResTypeData(Quarn::rtRoom, Quarn::makeTag('R', 'O', 'O', 'M'), 4, Quarn::kResModeStatic);
	vm._res->nukeResource(Quarn::rtRoom, 1);
	byte *dst = vm._res->createResource(Quarn::rtRoom, 1, (uint32)room.size());
	memcpy(dst, room.data(), room.size());
}

TEST(QuarnVerbs, AnImageVerbIsDrawnStripByStrip) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	RecordingVerbCanvas &canvas = prepareVerbs(vm);
	putRoomWithImage(vm, 60, 24, 16);
	VerbSlot &vs = addVerb(vm, 3, 7, 40, 152, 0, 0);
	// Grabbing replaces the text that addVerb stored in the verb's resource with a copy of the
	// object's image. The type is switched afterwards, before the draw, so that drawVerb reads the
	// resource as an image and not as a string.
	vm.grabVerbImageFromObject(1, 60, 3);
	vs.type = Quarn::kImageVerbType;
	vm.drawVerb(3, false);
	// A strip is 8 pixels wide, so a width of 24 makes three. Columns are counted in strips, 40 /
	// 8 = 5, and the row counts from the top of the verb screen, 152 - 144 = 8.
	ASSERT_EQ(canvas.strips.size(), 3u);
	for (int i = 0; i < 3; ++i) {
		EXPECT_EQ(canvas.strips[i].screen, Quarn::kLowerBand);
		EXPECT_EQ(canvas.strips[i].column, 5 + i);
		EXPECT_EQ(canvas.strips[i].row, 8);
		EXPECT_EQ(canvas.strips[i].strip, i);
		EXPECT_EQ(canvas.strips[i].width, 24);
		EXPECT_EQ(canvas.strips[i].height, 16);
	}
	EXPECT_EQ(vs.curRect, Common::Rect(40, 152, 64, 168));
	EXPECT_EQ(vs.oldRect, vs.curRect);

	// One that would reach past the verb screen is refused.
	const struct {
		const char *name;
		// Each row breaks a single limit. At x 80 the 31 whole strips of a width of 255 end at
		// column 41 of 40; 248 rows from row 8 reach 256; 296 + 48 is 344, past 320; and y 100
		// lies above row 144. Height 248 and width 255 still fit the single byte that the header
		// helper writes.
		int width, height, x, y;
	} bad[] = {{"too wide", 255, 16, 80, 152},
	           {"too tall", 24, 248, 40, 152},
	           {"past the right edge", 48, 16, 296, 152},
	           {"above the verb screen", 24, 16, 40, 100}};
	for (const auto &row : bad) {
		SCOPED_TRACE(row.name);
		putRoomWithImage(vm, 61, row.width, row.height);
		VerbSlot &b = addVerb(vm, 4, 8, row.x, row.y, 0, 0);
		vm.grabVerbImageFromObject(1, 61, 4);
		b.type = Quarn::kImageVerbType;
		// Drops the three strips of the good image, or those of a row that failed, so that an
		// empty list speaks for this draw alone.
		canvas.clear();
		vm.drawVerb(4, false);
		EXPECT_TRUE(canvas.strips.empty());
		ASSERT_FALSE(h.warnings().empty());
		EXPECT_NE(h.warnings().back().find("does not fit the verb screen"), std::string::npos);
	}
}

// ---- Versions 1 and 2 ----

class VerbsV2Test : public testing::Test {
protected:
	VerbsV2Test() : VerbsV2Test(Common::kPlatformDOS) {}
	// The platform is a parameter so that the NES fixture below can share the whole setup.
	explicit VerbsV2Test(Common::Platform platform) : rig(2, 0, Harness::kTestGameIdByte, platform) {
		QuarnEngine_v2 &vm = v2();
		// prepareVerbs allocates the verb resources, so it has to run before initVerbSlots stores
		// the fixed verbs' texts in them.
		canvas = &prepareVerbs(vm, 100);
		vm.setupV2MouseOverBoxes();
		vm.initVerbSlots();
		// Bit 0x40 shows the inventory; a later test takes it away and expects no drawing. The
		// verbs are drawn once here because drawing is what gives a verb its right and bottom
		// edges, and the click tests find verbs by those rectangles.
		vm._userState = 0xC0;
		vm.redrawVerbs();
		vm._userPut = 1;
		// The input script (4) of these versions has no locals to copy in its own code: one
		// instruction of the test's own copies the arguments.
		rig.harness().bindOpcodeHook(0xFF);
		// The arguments are the first three local variables of the running script. Copying them to
		// V100 to V102 and counting in V103 does the work of kInputScript, so inputScriptCall can
		// read the result in the same way. The script is a single byte long, and stopObjectCode
		// ends it before the interpreter would read past it.
		rig.harness().opcodeHook = [this] {
			QuarnEngine &e = rig.vm();
			for (int i = 0; i < 3; ++i)
				e._quarnVars[100 + i] = e._localVars[e._currentScript][i];
			++e._quarnVars[103];
			e.stopObjectCode();
		};
		rig.setScriptBytes(4, {0xFF});
		vm._numGlobalObjects = 64;
		vm._objectOwnerTable = (byte *)Quarn::reallocateZeroed(nullptr, 64, 1);
		vm._numInventory = 8;
		vm._inventory = (uint16 *)Quarn::reallocateZeroed(nullptr, 8, sizeof(uint16));
		TVAR(vm, VAR_EGO) = 1;
	}
	// The cast holds because the constructor builds the rig with version 2.
	QuarnEngine_v2 &v2() { return static_cast<QuarnEngine_v2 &>(rig.vm()); }
	// Gives the player's actor objects 40, 41, ... named "Item N...".
	void carry(int count, const std::string &longName = "") {
		// Items fill the inventory from its first entry, so calling carry(5) after carry(4)
		// rewrites the same four and adds one. The inventory has 8 entries and the owner table 64,
		// so count may be 8 at most, which gives objects 40 to 47.
		for (int i = 0; i < count; ++i) {
			const int object = 40 + i;
			const std::string name = longName.empty() ? "Item " + std::to_string(i + 1) : longName;
			// The block is 15 bytes of header, one zero byte and then the name at offset 16 with
			// its closing zero. Byte 0 holds the whole size: "Item 1" gives 16 + 6 + 1 = 23. The
			// object number is in byte 4.
			Bytes block(15, 0);
			block[14] = 16; // the name's offset
			block.push_back(0);
			block.insert(block.end(), name.begin(), name.end());
			block.push_back(0);
			block[0] = (byte)block.size();
			block[4] = (byte)object;
			v2()._inventory[i] = (uint16)object;
			v2()._objectOwnerTable[object] = 1;
			rig.code().put(Quarn::WIO_INVENTORY, i, block);
		}
	}
	Call click(int code, int x, int y) {
		// The counter is cleared so that a click which starts no script reads as area -1, not as
		// the result of the click before it.
		rig.vm()._quarnVars[103] = 0;
		v2()._inputCode = (uint16)code;
		v2()._mouse = Common::Point((int16)x, (int16)y);
		EXPECT_EQ(rig.expectFatal([&] { v2().checkExecVerbs(); }), "");
		return inputScriptCall(rig);
	}

	ScriptRig rig;
	// Points at the canvas that the engine holds, so it may be used as long as rig lives.
	RecordingVerbCanvas *canvas;
};

TEST_F(VerbsV2Test, TheFixedVerbsStandInTheirTable) {
	QuarnEngine_v2 &vm = v2();
	int named = 0;
	// The fixed verbs have the same number as their slot, and their texts are resources of that
	// number too.
	for (int i = 1; i <= 15; ++i)
		if (vm._verbs[i].verbid == i && vm.getResourceAddress(Quarn::rtVerb, i))
			++named;
	EXPECT_EQ(named, 15);
	const VerbSlot &open = vm._verbs[1];
	EXPECT_STREQ((const char *)vm.getResourceAddress(Quarn::rtVerb, 1), "Open");
	EXPECT_EQ(open.curRect.left, 64);
	EXPECT_EQ(open.curRect.top, 152);
	EXPECT_EQ(open.color, 5);
	EXPECT_EQ(open.hicolor, 7);
	EXPECT_EQ(open.dimcolor, 11);
	EXPECT_EQ(open.charset, 3) << "the current charset";
	EXPECT_STREQ((const char *)vm.getResourceAddress(Quarn::rtVerb, 15), "What is");
	EXPECT_EQ(vm._verbs[15].curRect.left, 120);
	EXPECT_EQ(vm._verbs[15].curRect.top, 168);
	EXPECT_EQ(vm._verbs[3].prep, 4);
	EXPECT_EQ(vm._verbs[8].prep, 2);
	EXPECT_EQ(vm._verbs[11].prep, 0xFF);
	EXPECT_EQ(vm._verbs[12].prep, 0);

	// The language has to be set before initVerbSlots, which picks the table by it, so the German
	// verbs need a rig of their own instead of the fixture's.
	ScriptRig german(2);
	german.vm()._language = Common::kLangGerman;
	prepareVerbs(german.vm(), 100);
	static_cast<QuarnEngine_v2 &>(german.vm()).initVerbSlots();
	EXPECT_STREQ((const char *)german.vm().getResourceAddress(Quarn::rtVerb, 2), "Schlie*e");
	EXPECT_EQ(german.vm()._verbs[2].curRect.left, 104);
	EXPECT_EQ(german.vm()._verbs[4].curRect.top, 160) << "Ein stands on the second row";
}

TEST_F(VerbsV2Test, ClicksByScreenAndRow) {
	// Three items leave the fourth inventory box empty, which the last inventory row relies on:
	// the click falls into a box, but no script runs.
	carry(3);
	const struct {
		const char *name;
		int code, x, y;
		// The rows are told apart by their distance from row 144, the top of the verb screen: 152
		// is row 8 and still the sentence line, 153 is row 9 and a verb, 178 is row 34 and the
		// first inventory box. For an inventory click the value is the object, not the box, and
		// the mode is 0.
		Call expected;
	} rows[] = {
	    {"a verb", 0x8000, 70, 153, {1, 1, 1}},
	    {"a verb with the right button", 0x4000, 70, 153, {1, 1, 2}},
	    {"the sentence line", 0x8000, 100, 150, {5, 0, 0}},
	    {"the sentence line's last row", 0x8000, 100, 152, {5, 0, 0}},
	    {"verb rows beside the verbs", 0x8000, 180, 160, {1, 0, 1}},
	    {"the first inventory entry", 0x8000, 10, 178, {3, 40, 0}},
	    {"the fourth inventory entry, empty", 0x8000, 200, 186, {-1, 0, 0}},
	    {"the room", 0x8000, 100, 60, {2, 0, 1}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		const Call got = click(row.code, row.x, row.y);
		EXPECT_EQ(got.area, row.expected.area);
		EXPECT_EQ(got.value, row.expected.value);
		EXPECT_EQ(got.mode, row.expected.mode);
	}
}

TEST_F(VerbsV2Test, TheInventoryKeysAndArrowsScroll) {
	QuarnEngine_v2 &vm = v2();
	// "j" scrolls down while items follow the four shown: 5 items scroll, 4 do not.
	carry(4);
	click('j', 0, 0);
	EXPECT_EQ(vm._inventoryOffset, 0);
	carry(5);
	EXPECT_EQ(click('j', 0, 0).area, -1);
	// One step moves by two items, a full line of the two columns. With five items, offset 2 shows
	// items 3 to 5 and leaves the fourth place empty.
	EXPECT_EQ(vm._inventoryOffset, 2);
	// The key picks a place on the screen, to which the offset is added: place 2 plus offset 2 is
	// index 4, object 44. At offset 0 the same key would give object 42.
	EXPECT_EQ(click('k', 0, 0).value, 44) << "the third entry shown is the fifth item";
	EXPECT_EQ(click('l', 0, 0).area, -1) << "no sixth item";
	click('u', 0, 0);
	EXPECT_EQ(vm._inventoryOffset, 0);
	// A second step up at offset 0 must not take the offset below zero.
	click('u', 0, 0);
	EXPECT_EQ(vm._inventoryOffset, 0);
	EXPECT_EQ(click('i', 0, 0).value, 40);
	const Call other = click('z', 0, 0);
	EXPECT_EQ(other.area, 4);
	EXPECT_EQ(other.value, 'z');

	// The arrows: down (box 5) then up (box 4); a click on an arrow reaches no script.
	EXPECT_EQ(click(0x8000, 160, 186).area, -1);
	EXPECT_EQ(vm._inventoryOffset, 2);
	EXPECT_EQ(click(0x4000, 160, 178).area, -1);
	EXPECT_EQ(vm._inventoryOffset, 2) << "right clicks do not scroll";
	click(0x8000, 160, 178);
	EXPECT_EQ(vm._inventoryOffset, 0);
}

TEST_F(VerbsV2Test, TheInventoryIsWrittenIntoItsBoxes) {
	QuarnEngine_v2 &vm = v2();
	carry(5, "A very long name of an item");
	// At offset 2 the five items leave three to show. Items are hidden above but none follow
	// below, so the up arrow is drawn and the down arrow is not.
	vm._inventoryOffset = 2;
	canvas->clear();
	vm.redrawV2Inventory();
	ASSERT_EQ(canvas->restores.size(), 1u);
	EXPECT_EQ(canvas->restores[0].rect, Common::Rect(0, 176, 320, 200)) << "from row 32 of the verb screen";
	ASSERT_EQ(canvas->texts.size(), 4u) << "three items and the up arrow";
	// The first box is 144 pixels wide, which holds 18 characters of 8 pixels; the rest of the 27
	// characters is dropped.
	EXPECT_EQ(canvas->texts[0].text, "A very long name o") << "cut to 18 characters";
	EXPECT_EQ(canvas->texts[0].slot, 1);
	EXPECT_EQ(canvas->texts[0].style.x, 0);
	EXPECT_EQ(canvas->texts[0].style.y, 176);
	EXPECT_EQ(canvas->texts[0].style.color, 13);
	EXPECT_EQ(canvas->texts[1].style.x, 176);
	EXPECT_EQ(canvas->texts[3].text, " \x01\x02");
	EXPECT_EQ(canvas->texts[3].style.x, 144);
	// The redraw has put the names back in their plain colour, so no box may still count as
	// highlighted. Otherwise the next mouse move would take the box for one already lit and leave
	// it plain.
	EXPECT_EQ(vm._mouseOverBoxV2, -1);

	vm._inventoryOffset = 0;
	canvas->clear();
	vm.redrawV2Inventory();
	ASSERT_EQ(canvas->texts.size(), 5u);
	EXPECT_EQ(canvas->texts[4].text, " \x03\x04") << "more items follow: the down arrow";

	vm._userState = 0x80;
	canvas->clear();
	vm.redrawV2Inventory();
	EXPECT_TRUE(canvas->restores.empty()) << "no inventory shown, nothing drawn";
}

// A game started afresh has its inventory boxes, before any save is loaded.
TEST_F(VerbsV2Test, AResetSetsUpTheInventoryBoxes) {
	QuarnEngine_v2 &vm = v2();
	// The fixture has set these boxes up already. Emptying them first makes sure that what is
	// found below comes from the reset.
	for (auto &box : vm._mouseOverBoxesV2)
		box = Quarn::V2MouseoverBox();
	vm.resetQuarn();
	// The item and the state bits are set after the reset, so the test does not depend on what the
	// reset leaves of them. The canvas pointer is the one from before it: a reset must keep the
	// canvas it was given.
	carry(1);
	vm._userState = 0xC0;
	canvas->clear();
	vm.redrawV2Inventory();
	ASSERT_EQ(canvas->texts.size(), 1u);
	EXPECT_EQ(canvas->texts[0].style.x, 0);
	EXPECT_EQ(canvas->texts[0].style.y, 176) << "the first entry's box";
	EXPECT_EQ(canvas->texts[0].style.right, 143);
	EXPECT_EQ(canvas->texts[0].style.color, 13);
}

class VerbsNesTest : public VerbsV2Test {
protected:
	VerbsNesTest() : VerbsV2Test(Common::kPlatformNES) {}
};

TEST_F(VerbsNesTest, TheLastItemsComeFirst) {
	QuarnEngine_v2 &vm = v2();
	carry(3);
	canvas->clear();
	vm.redrawV2Inventory();
	ASSERT_EQ(canvas->texts.size(), 4u);
	EXPECT_EQ(canvas->texts[0].text, "Item 3");
	EXPECT_EQ(canvas->texts[2].text, "Item 1");
	EXPECT_EQ(canvas->texts[3].text, "\x7F") << "more than two: the NES down arrow";
	EXPECT_EQ(canvas->texts[0].style.x, 16) << "the NES column";
	// The top is read from the engine and not written as 144, so the check holds wherever the
	// platform puts its verb screen. Both the first box and the cleared area start 48 rows below
	// it, where the DOS layout has 32.
	const int verbTop = vm._virtscr[Quarn::kLowerBand].top;
	EXPECT_EQ(canvas->texts[0].style.y, verbTop + 48);
	EXPECT_EQ(canvas->restores[0].rect.top, verbTop + 48);
}

TEST(QuarnVerbsV2, TheHighlightBoxesByPlatformAndRenderMode) {
	const struct {
		const char *name;
		Common::Platform platform;
		Common::RenderMode mode;
		int enhancements;
		// The order differs from that of the Common::Rect constructor, which takes left before
		// top; the comparisons below follow this one.
		int box0[4]; // top, left, bottom, right
		byte colour0, hi0, colour4, hi4;
	} rows[] = {
	    {"DOS", Common::kPlatformDOS, Common::kRenderDefault, 0, {32, 0, 40, 144}, 13, 14, 1, 14},
	    {"CGA", Common::kPlatformDOS, Common::kRenderCGA, 0, {32, 0, 40, 144}, 13, 15, 1, 14},
	    {"Hercules", Common::kPlatformDOS, Common::kRenderHercG, 0, {32, 0, 40, 144}, 13, 15, 1, 15},
	    {"CGA black and white", Common::kPlatformDOS, Common::kRenderCGA_BW, 0, {32, 0, 40, 144}, 13, 15, 1, 15},
	    {"C64, one larger", Common::kPlatformC64, Common::kRenderDefault, 0, {33, 1, 41, 145}, 16, 7, 6, 7},
	    {"Apple IIgs enhanced", Common::kPlatformApple2GS, Common::kRenderDefault, 8, {32, 0, 40, 144}, 16, 7, 6, 7},
	    {"Apple IIgs", Common::kPlatformApple2GS, Common::kRenderDefault, 0, {32, 0, 40, 144}, 1, 1, 1, 1},
	    {"NES", Common::kPlatformNES, Common::kRenderDefault, 0, {48, 16, 56, 120}, 0, 0, 0, 0},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(2, 0, Harness::kTestGameIdByte, row.platform, row.enhancements);
		QuarnEngine_v2 &vm = static_cast<QuarnEngine_v2 &>(rig.vm());
		vm._renderMode = row.mode;
		// Some box other than -1, so that the last check shows the setup forgetting the highlight.
		// The render mode above also has to be set before the setup, which chooses the colours by
		// it.
		vm._mouseOverBoxV2 = 3;
		vm.setupV2MouseOverBoxes();
		const Common::Rect &r = vm._mouseOverBoxesV2[0].rect;
		EXPECT_EQ(r.top, row.box0[0]);
		EXPECT_EQ(r.left, row.box0[1]);
		EXPECT_EQ(r.bottom, row.box0[2]);
		EXPECT_EQ(r.right, row.box0[3]);
		EXPECT_EQ(vm._mouseOverBoxesV2[0].color, row.colour0);
		EXPECT_EQ(vm._mouseOverBoxesV2[0].hicolor, row.hi0);
		EXPECT_EQ(vm._mouseOverBoxesV2[6].hicolor, row.hi0) << "the sentence line as the entries";
		// Boxes 0 to 3 are the inventory entries, 4 and 5 the up and down arrows and 6 the
		// sentence line. Arrows have colours of their own: in CGA the entries light up in 15 and
		// the arrows in 14.
		EXPECT_EQ(vm._mouseOverBoxesV2[4].color, row.colour4);
		EXPECT_EQ(vm._mouseOverBoxesV2[5].hicolor, row.hi4);
		EXPECT_EQ(vm._mouseOverBoxV2, -1);
	}
}

TEST_F(VerbsV2Test, AHighlightedBoxTurnsItsColourIntoTheHighlight) {
	QuarnEngine_v2 &vm = v2();
	Quarn::VirtScreen &vs = vm._virtscr[Quarn::kLowerBand];
	// A buffer of the test's own stands in for the verb screen, filled with 13, the plain colour
	// of the entries on DOS. Highlighting replaces pixels of that colour with 14 and leaves others
	// as they are, so the 9 in the first row of the box must survive both steps.
	std::vector<byte> pixels((size_t)(320 * vs.h), 13);
	pixels[32 * 320 + 5] = 9; // another colour stays
	vs.pixels = pixels.data();
	vs.pitch = 320;
	vm._cursorState = 1;
	// Screen row 178 is row 34 of the verb screen, inside box 0 with its rows 32 to 39 and columns
	// 0 to 143. The checks take its first and last pixel and the first one to the right of it.
	vm.highlightV2MouseOverBox(10, 144 + 34);
	EXPECT_EQ(vm._mouseOverBoxV2, 0);
	EXPECT_EQ(pixels[32 * 320 + 0], 14);
	EXPECT_EQ(pixels[39 * 320 + 143], 14);
	EXPECT_EQ(pixels[32 * 320 + 144], 13) << "outside the box";
	EXPECT_EQ(pixels[32 * 320 + 5], 9);
	ASSERT_EQ(canvas->dirty.size(), 1u);
	// The changed area is reported in the verb screen's own coordinates, so it starts at row 32
	// and not at 176.
	EXPECT_EQ(canvas->dirty[0], Common::Rect(0, 32, 144, 40));

	vm.highlightV2MouseOverBox(10, 144 + 36);
	EXPECT_EQ(canvas->dirty.size(), 1u) << "the same box again changes nothing";
	vm.highlightV2MouseOverBox(10, 144 + 44); // box 2
	EXPECT_EQ(vm._mouseOverBoxV2, 2);
	EXPECT_EQ(pixels[32 * 320 + 0], 13) << "the old box is back in its colour";
	EXPECT_EQ(pixels[40 * 320 + 0], 14);
	// Hiding the cursor takes the highlight away, though the position is still in box 2. A hidden
	// cursor works differently for verbs, whose highlight stays in handleMouseOver.
	vm._cursorState = 0;
	vm.highlightV2MouseOverBox(10, 144 + 44);
	EXPECT_EQ(vm._mouseOverBoxV2, -1);
	EXPECT_EQ(pixels[40 * 320 + 0], 13);
	// The vector is destroyed at the end of the test body, before the fixture and its engine. The
	// screen must not keep a pointer into it.
	vs.pixels = nullptr;
}

// ---- Version 0 ----

class VerbsV0Test : public testing::Test {
protected:
	VerbsV0Test() : rig(0, 0, Harness::kTestGameIdByte, Common::kPlatformC64) {
		QuarnEngine_v0 &vm = v0();
		canvas = &prepareVerbs(vm, 100);
		vm.setupV2MouseOverBoxes();
		vm.initVerbSlots();
		vm._userState = 0xC0;
		vm.redrawVerbs();
		// Choosing a kid is tested in mode 3, so that test changes the mode itself.
		vm._currentMode = 2;
		vm._numActors = 4;
		vm.resetActors();
		TVAR(vm, VAR_EGO) = 1;
		// Object 0x21 covers columns 100 to 115 and rows 40 to 55 of the room. The clicks at (105,
		// 16 + 45) below land inside it.
		Quarn::RoomObject o;
		o.number = 0x0021;
		o.xPos = 100;
		o.yPos = 40;
		o.width = 16;
		o.height = 16;
		vm._roomObjects.push_back(o);
		vm._numGlobalObjects = 256;
		vm._objectOwnerTable = (byte *)calloc(256, 1); // the engine frees it
		vm._objectOwnerTable[0x21] = Quarn::QuarnEngine::kOwnerRoom;
		vm._activeVerb = QuarnEngine_v0::kVerbWalkTo;
	}
	QuarnEngine_v0 &v0() { return static_cast<QuarnEngine_v0 &>(rig.vm()); }
	// Sets both mouse positions, as the frame would: _mouse in screen rows and _virtualMouse in
	// room rows, which are 16 less because the room starts at screen row 16. Callers therefore
	// write a room row 45 as 16 + 45. With click false the input code is 0, a frame in which the
	// mouse merely stands there.
	void clickAt(int x, int y, bool click = true) {
		QuarnEngine_v0 &vm = v0();
		vm._inputCode = click ? 0x8000 : 0;
		vm._mouse = Common::Point((int16)x, (int16)y);
		vm._virtualMouse = Common::Point((int16)x, (int16)(y - 16));
		EXPECT_EQ(rig.expectFatal([&] { vm.checkExecVerbs(); }), "");
	}

	ScriptRig rig;
	RecordingVerbCanvas *canvas;
};

// No C64 instruction makes a verb: a reset gives the game its fixed verbs, with their texts.
TEST_F(VerbsV0Test, AResetSetsUpTheFixedVerbs) {
	QuarnEngine_v0 &vm = v0();
	// Two of the fixed verbs are removed first, since the fixture has already made them; the reset
	// has to bring them back.
	vm.killVerb(13);
	vm.killVerb(9);
	vm.resetQuarn();
	for (int verb : {9, 13}) {
		SCOPED_TRACE(verb);
		EXPECT_EQ(vm._verbs[verb].verbid, verb);
		EXPECT_EQ(vm._verbs[verb].curmode, 1);
		EXPECT_NE(vm.getResourceAddress(Quarn::rtVerb, verb), nullptr);
	}
}

TEST_F(VerbsV0Test, ClickingAnObjectTwiceExecutesItsVerb) {
	QuarnEngine_v0 &vm = v0();
	clickAt(65, 153); // "Open"
	EXPECT_EQ(vm._activeVerb, 1);
	clickAt(105, 16 + 45);
	// The first click on an object only names it in the sentence. The second one on the same
	// object confirms it, and then the sentence is queued.
	EXPECT_EQ(vm._activeObject, 0x0021);
	EXPECT_EQ(vm._sentenceNum, 0);
	clickAt(105, 16 + 45);
	ASSERT_EQ(vm._sentenceNum, 1);
	EXPECT_EQ(vm._sentence[0].verb, 1);
	EXPECT_EQ(vm._sentence[0].objectA, 0x0021);
	EXPECT_EQ(vm._activeVerb, QuarnEngine_v0::kVerbWalkTo) << "the interface returns to walking";
	EXPECT_EQ(vm._activeObject, 0);
	EXPECT_FALSE(vm._redrawSentenceLine) << "the sentence line is drawn again";
}

TEST_F(VerbsV0Test, WhatIsFollowsTheMouseWithoutAClick) {
	QuarnEngine_v0 &vm = v0();
	vm._activeVerb = QuarnEngine_v0::kVerbWhatIs;
	clickAt(105, 16 + 45, false);
	EXPECT_EQ(vm._activeObject, 0x0021);
	EXPECT_EQ(vm._sentenceNum, 0) << "what-is never runs a sentence";
	// There is no object at this place. The what-is verb keeps showing the last one it found,
	// where walking would clear it.
	clickAt(10, 16 + 10, false);
	EXPECT_EQ(vm._activeObject, 0x0021) << "no candidate: only walking forgets its object";
}

TEST_F(VerbsV0Test, AWalkClickWalksAndTheSentenceLineChoosesAKid) {
	QuarnEngine_v0 &vm = v0();
	clickAt(40, 16 + 80);
	// The kid walks to the clicked point in its own units, those the variables get.
	EXPECT_EQ(vm._actors[1]->_walkdata.dest, Common::Point(40 / 8, 80 / 2));
	EXPECT_EQ(var(rig, 6), 40 / 8);
	EXPECT_EQ(var(rig, 7), 80 / 2);

	// In mode 3, "New Kid" and a click on the sentence line picks the kid under it.
	vm._currentMode = 3;
	// V98 names the kid that belongs to the part of the sentence line around column 150. It is set
	// to 2, unlike the present kid 1, so the change can be seen. Screen row 147 is row 3 of the
	// verb screen, within the sentence line.
	vm._quarnVars[98] = 2;
	vm._activeVerb = QuarnEngine_v0::kVerbNewKid;
	clickAt(150, 145 + 2);
	EXPECT_EQ(TVAR(vm, VAR_EGO), 2);
	EXPECT_EQ(vm._activeVerb, QuarnEngine_v0::kVerbWalkTo);
	EXPECT_EQ(vm._camera.follows, 2) << "the camera follows the new kid";

	// F1 to F3 choose as well.
	vm._quarnVars[99] = 3;
	vm._keyPressed = Common::KeyState(Common::KEYCODE_F3, 0);
	vm.processInput();
	EXPECT_EQ(TVAR(vm, VAR_EGO), 3);
}

TEST_F(VerbsV0Test, APrepositionWaitsForTheSecondObject) {
	QuarnEngine_v0 &vm = v0();
	vm._activeVerb = 8; // "Unlock" takes an object with it
	clickAt(105, 16 + 45);
	EXPECT_EQ(vm._activeObject, 0x0021);
	// One object is not enough for this verb, so nothing is queued yet. Clicking the same object
	// again is not what is needed here: the sentence waits for another object.
	EXPECT_FALSE(vm.isSentenceComplete());
	Quarn::RoomObject key;
	key.number = 0x0022;
	key.xPos = 200;
	key.yPos = 40;
	key.width = 8;
	key.height = 8;
	// The second object joins the room only now. It covers columns 200 to 207 and rows 40 to 47,
	// so the click at (202, 42) of the room hits it, and as it completes the sentence, one click
	// is enough to run it.
	vm._roomObjects.push_back(key);
	vm._objectOwnerTable[0x22] = Quarn::QuarnEngine::kOwnerRoom;
	clickAt(202, 16 + 42);
	ASSERT_EQ(vm._sentenceNum, 1);
	EXPECT_EQ(vm._sentence[0].verb, 8);
	EXPECT_EQ(vm._sentence[0].objectB, 0x0022);
}

TEST_F(VerbsV0Test, TheDemoScreenReplacesTheVerbs) {
	QuarnEngine_v0 &vm = v0();
	vm._game.features |= Quarn::GF_DEMO;
	vm._drawDemo = true;
	canvas->clear();
	// A frame without a click is enough: the demo text is drawn from checkExecVerbs, which removes
	// the verbs on the way.
	clickAt(10, 16 + 10, false);
	EXPECT_EQ(vm._verbs[1].verbid, 0) << "the verbs are gone";
	ASSERT_EQ(canvas->texts.size(), 6u);
	EXPECT_EQ(canvas->texts[5].text, "       Press F7 to return to menu.      ");
	EXPECT_EQ(canvas->texts[5].slot, 2);
	EXPECT_EQ(canvas->texts[5].style.color, 16);
	EXPECT_EQ(canvas->texts[5].style.x, 1);
	// The sixth line lies 5 * 8 = 40 rows below the top of the verb screen at 144. Its 40
	// characters fill the screen's 320 pixels.
	EXPECT_EQ(canvas->texts[5].style.y, 144 + 40 + 1) << "below the verb screen's top, one lower on the C64";
}

// ---- The verb and cursor instructions ----

TEST(QuarnVerbOps, ANewVerbTakesItsDefaultsAndTheScriptsSettings) {
	for (int version : {5, 3}) {
		SCOPED_TRACE(version);
		// Version 3 gets the 256-colour feature, the case in which a new verb starts with
		// highlight colour 14; in version 5 it starts with 0.
		ScriptRig rig(version, version == 3 ? Quarn::GF_V3_256COLORS : 0);
		QuarnEngine &vm = rig.vm();
		RecordingVerbCanvas &canvas = prepareVerbs(vm);
		// Set before the script runs, because the new verb takes over the charset that is current
		// at that moment. Changing it later would not reach the verb.
		canvas.charset = 4;
		// Sub-opcode 9 comes first because it makes the slot that the others fill: 2 gives the
		// text, 5 the position, 6 switches the verb on, 18 sets the key (108 is 'l'), 19 centres
		// it and 3 sets the colour. The verb is drawn with all of these settings, which the last
		// two checks read from the canvas.
		rig.setScript(1, "verbOps 30, sub:9, sub:2, s:\"Look\", sub:5, W:16, W:150, sub:6, sub:18, B:108, sub:19, "
		                 "sub:3, B:5, end\nstopObjectCode");
		EXPECT_EQ(rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); }), "");
		const int slot = vm.getVerbSlot(30, 0);
		ASSERT_EQ(slot, 1);
		const VerbSlot &vs = vm._verbs[slot];
		EXPECT_EQ(vs.color, 5);
		EXPECT_EQ(vs.hicolor, version == 3 ? 14 : 0);
		EXPECT_EQ(vs.dimcolor, 8);
		EXPECT_EQ(vs.charset, 4) << "the default charset of text slot 0";
		EXPECT_EQ(vs.curmode, Quarn::kVerbActive);
		EXPECT_EQ(vs.key, 'l');
		EXPECT_TRUE(vs.center);
		EXPECT_EQ(vs.curRect.left, 16);
		EXPECT_EQ(vs.origLeft, 16);
		EXPECT_EQ(vs.curRect.top, 150);
		EXPECT_STREQ((const char *)vm.getResourceAddress(Quarn::rtVerb, slot), "Look");
		ASSERT_FALSE(canvas.texts.empty()) << "the verb is drawn";
		EXPECT_EQ(canvas.texts.back().text, "Look");
		EXPECT_TRUE(canvas.texts.back().style.center);
	}
}

TEST(QuarnVerbOps, BadVerbInstructionsAreRefused) {
	const struct {
		const char *name;
		// Slot 0 is not given to a verb, so three slots hold two verbs and the third sub:9 fails.
		// With no slots at all the unknown verb 1 resolves to slot 0, which is itself out of
		// range.
		int slots;
		const char *source;
		const char *message;
	} rows[] = {
	    {"no slot left", 3, "verbOps 1, sub:9, end\nverbOps 2, sub:9, end\nverbOps 3, sub:9, end", "Too many verbs"},
	    {"no verbs at all", 0, "verbOps 1, sub:6, end", "new verb slot 0 is out of bounds (0,-1)"},
	    {"an unknown sub-opcode", 5, "verbOps 1, sub:10, end", "o5_verbOps: unknown subopcode 10"},
	    {"a cursor beyond the four built-in ones", 5, "cursorCommand sub:12, B:4",
	     "SO_CURSOR_SET: unsupported cursor id 4"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(5);
		prepareVerbs(rig.vm(), row.slots);
		rig.setScript(1, std::string(row.source) + "\nstopObjectCode");
		const std::string err = rig.expectFatal([&] { rig.vm().runScript(1, false, false, nullptr); });
		// The message is looked for inside the fatal text, so whatever the engine puts around it
		// does not matter.
		EXPECT_NE(err.find(row.message), std::string::npos) << err;
	}
}

// Verbs 7 to 9 live in slots 1 to 3, verb 8 parked under save id 2 in slot 4 as well.
TEST(QuarnVerbOps, SavedVerbsAreParkedRestoredAndDeleted) {
	struct Row {
		const char *name;
		const char *source;
		// Saving 7 to 8 under id 3 touches the live verbs and leaves the one parked under id 2.
		// Restoring id 2 makes slot 4 live and clears slot 2, so that verb 8 is not live twice.
		// Deleting id 2 clears slot 4 and leaves the live verb 8 in place.
		std::vector<std::pair<int, int>> after; // verb id and save id of slots 1 to 4
	} rows[] = {
	    {"save parks the live verbs of the range",
	     "saveRestoreVerbs sub:1, B:7, B:8, B:3",
	     {{7, 3}, {8, 3}, {9, 0}, {8, 2}}},
	    {"restore brings the parked verb back in place of the live one",
	     "saveRestoreVerbs sub:2, B:7, B:9, B:2",
	     {{7, 0}, {0, 0}, {9, 0}, {8, 0}}},
	    {"delete kills the parked verbs only",
	     "saveRestoreVerbs sub:3, B:7, B:9, B:2",
	     {{7, 0}, {8, 0}, {9, 0}, {0, 0}}},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(5);
		QuarnEngine &vm = rig.vm();
		RecordingVerbCanvas &canvas = prepareVerbs(vm);
		for (int i = 0; i < 3; ++i)
			addVerb(vm, 1 + i, 7 + i, 10 + 40 * i, 146, 40 + 40 * i, 154);
		// Slots 2 and 4 both hold verb 8 and differ only in the save id, which is what the three
		// operations have to tell apart.
		addVerb(vm, 4, 8, 10, 160, 40, 168).saveid = 2;
		canvas.clear();
		// The move after the tested instruction is a check on its length: had too few or too many
		// bytes been read, the interpreter would go on in the wrong place and V101 would not
		// become 1.
		rig.setScript(1, std::string(row.source) + "\nmove V101, 1\nstopObjectCode");
		EXPECT_EQ(rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); }), "");
		EXPECT_EQ(vm._quarnVars[101], 1) << "the instruction read its own operands";
		for (int slot = 1; slot <= 4; ++slot) {
			EXPECT_EQ(vm._verbs[slot].verbid, row.after[slot - 1].first) << "slot " << slot;
			EXPECT_EQ(vm._verbs[slot].saveid, row.after[slot - 1].second) << "slot " << slot;
		}
	}
	// The whole byte selects: 0x81 is no save with a variable operand.
	ScriptRig rig(5);
	prepareVerbs(rig.vm());
	rig.setScriptBytes(1, {0xAB, 0x81, 0x64, 0x00, 0x01, 0x02, 0x00});
	// 0x81 is 129. If the high bit were taken off as an operand flag, 1 would remain and the
	// instruction would pass for a save.
	EXPECT_NE(rig.expectFatal([&] { rig.vm().runScript(1, false, false, nullptr); })
	              .find("o5_saveRestoreVerbs: unknown subopcode 129"),
	          std::string::npos);
}

TEST(QuarnVerbOps, TheCursorCommandsCountAndMirror) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	prepareVerbs(vm);
	rig.setScript(1, "cursorCommand sub:1\ncursorCommand sub:6\ncursorCommand sub:6\n"
	                 "cursorCommand sub:3\ncursorCommand sub:7\ncursorCommand sub:8\ncursorCommand sub:9\n"
	                 "stopObjectCode");
	EXPECT_EQ(rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); }), "");
	// sub:1 sets the cursor state to 1 and the two sub:6 take one off each, so the count goes
	// below zero. The variables have to show the same numbers as the engine's own fields.
	EXPECT_EQ(vm._cursorState, -1);
	EXPECT_EQ(vm._userPut, 1);
	EXPECT_EQ(TVAR(vm, VAR_CURSORSTATE), -1);
	EXPECT_EQ(TVAR(vm, VAR_USERPUT), 1);
	// This script starts from the state -1 left by the first one. sub:1 brings it to 1 and not to
	// 0, so it sets the value instead of adding to it.
	rig.setScript(2, "cursorCommand sub:1\ncursorCommand sub:4\nstopObjectCode");
	EXPECT_EQ(rig.expectFatal([&] { vm.runScript(2, false, false, nullptr); }), "");
	EXPECT_EQ(vm._cursorState, 1);
	EXPECT_EQ(vm._userPut, 0);

	// The Macintosh Monkey Island keeps its cursor.
	ScriptRig mac(5, 0, Quarn::GID_MONKEY, Common::kPlatformMacintosh);
	prepareVerbs(mac.vm());
	// The cursor is switched on, and then both the switch off and the step down have to be
	// ignored. On the other platform above, sub:6 does lower the count.
	mac.setScript(1, "cursorCommand sub:1\ncursorCommand sub:2\ncursorCommand sub:6\nstopObjectCode");
	EXPECT_EQ(mac.expectFatal([&] { mac.vm().runScript(1, false, false, nullptr); }), "");
	EXPECT_EQ(mac.vm()._cursorState, 1);
}

} // namespace
