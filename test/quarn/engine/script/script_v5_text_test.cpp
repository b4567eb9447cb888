// The version-5 text instructions on the script rig: the text settings and their defaults by
// version, the slot an actor number picks, Loom's CD speech, each text correction once firing
// and once not, the string resources and their safety area, the charset colours, and the
// sub-opcodes that end the game.

#include "../gfx/text_rig.h"
#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/resource/resource.h"
#include "script_rig.h"
#include "script_v5_rows.h"

#include <gtest/gtest.h>

#include <string>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

using QuarnTest::contains;
using QuarnTest::runThenMark;

// Runs text instructions on rigs of different versions and games and checks the string slots,
// messages, resources and warnings they leave. Rig tests call prepare first, because it makes the
// string table that stringOps needs, and usually run their source through runThenMark, which also
// shows that the operands were read to their exact end. Corrections are tested in two ways: by
// calling correctScriptText directly on bytes, and through the print instruction itself. In both,
// one pass fires and one misses, and the miss must leave its input as it was. The last test uses a
// whole game on a TextRig instead.
const uint32 kSETalkie = 0x40000;

// Makes a string table of 50 entries, so numbers 0 to 49 can hold a string and 200 is beyond it.
// It also serves as the prepare step handed to runCorrections.
void prepare(ScriptRig &rig) {
	rig.prepareActorsAndObjects();
	rig.vm()._res->allocResTypeData(rtString, 0, 50, kResModeDynamic);
}

TEST(ScriptV5Text, TheTextInstructionsAreInTheTable) {
	QuarnTest::expectFamilyBuilt({"o5_print", "o5_printEgo", "o5_stringOps", "o5_getStringWidth", "o5_cursorCommand"});
}

TEST(ScriptV5Text, SettingsBecomeDefaultsUnlessTheTextEndsTheList) {
	for (int version : {5, 3}) {
		SCOPED_TRACE(version);
		ScriptRig rig(version, version == 3 ? GF_SMALL_HEADER : 0);
		prepare(rig);
		QuarnEngine &vm = rig.vm();
		// The actor 255 picks slot 0. The list closes with end and holds no text, so its settings
		// are kept as that slot's defaults. Order matters within it: sub:7 sets overhead and the
		// later sub:4 clears it again.
		EXPECT_EQ(runThenMark(rig, "print 255, sub:0, W:10, W:20, sub:1, B:5, sub:7, sub:4, end"), "");
		EXPECT_EQ(vm._string[0]._default.xpos, 10);
		EXPECT_EQ(vm._string[0]._default.ypos, 20);
		EXPECT_EQ(vm._string[0]._default.color, 5);
		EXPECT_TRUE(vm._string[0]._default.center);
		EXPECT_FALSE(vm._string[0]._default.overhead) << "centring after overhead takes it back";

		// Only a text this time, with no settings, so position and colour can come only from the
		// defaults stored just before.
		EXPECT_EQ(runThenMark(rig, "print 255, sub:15, s:\"Hi\""), "");
		EXPECT_EQ(vm._string[0].xpos, 10) << "the defaults come back first";
		EXPECT_EQ(vm._string[0].color, 5);
		EXPECT_NE(vm._haveMsg, 0) << "the narrator talks";
		EXPECT_STREQ((const char *)vm._charsetBuffer, "Hi");

		// Version 3 gets one more setting, sub:6, whose word ends up as the height. The version 5
		// list leaves it out, so its default height is expected to stay 0.
		const std::string moved = version == 3
		                              ? "print 255, sub:0, W:30, W:40, sub:6, W:9, sub:1, B:7, sub:15, s:\"Hi\""
		                              : "print 255, sub:0, W:30, W:40, sub:1, B:7, sub:15, s:\"Hi\"";
		EXPECT_EQ(runThenMark(rig, moved), "");
		// The list ends with a text. Version 3 stores the new settings as defaults all the same,
		// while version 5 uses them for this text only and keeps 10, 20 and colour 5.
		EXPECT_EQ(vm._string[0]._default.xpos, version == 3 ? 30 : 10);
		EXPECT_EQ(vm._string[0]._default.ypos, version == 3 ? 40 : 20);
		EXPECT_EQ(vm._string[0]._default.color, version == 3 ? 7 : 5);
		EXPECT_EQ(vm._string[0]._default.height, version == 3 ? 9 : 0);
	}
}

// A variable escape of a variable below 256 holds a 0; the text still ends only at its own 0.
TEST(ScriptV5Text, ATextWithAVariableIsPassedOverWhole) {
	ScriptRig rig(5);
	prepare(rig);
	rig.vm()._quarnVars[0x12] = 7;
	// The bytes are A, the escape 0xFF 0x04 with the variable word 0x12 0x00, B, and the closing
	// 0. Stopping at the high byte of the variable would lose the B, and the rest would then be
	// run as instructions.
	EXPECT_EQ(runThenMark(rig, "print 255, sub:15\ndb 0x41, 0xFF, 0x04, 0x12, 0x00, 0x42, 0x00"), "");
	EXPECT_STREQ((const char *)rig.vm()._charsetBuffer, "A7B") << "the whole text is spoken";
}

TEST(ScriptV5Text, ActorNumbersAbove251PickTheirSlot) {
	// From 252 up the slot is 255 minus the actor number: 252 gives 3 and 254 gives 1. 251 lies
	// just below that range and uses slot 0, as 255 does.
	const struct { int actor, slot; } rows[] = {{252, 3}, {253, 2}, {254, 1}, {251, 0}, {255, 0}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.actor);
		ScriptRig rig(5);
		prepare(rig);
		EXPECT_EQ(runThenMark(rig, "print " + std::to_string(r.actor) + ", sub:2, W:77, end"), "");
		// All four slots are looked at, so a setting that lands in a second slot as well is
		// noticed.
		for (int s = 0; s < 4; ++s)
			EXPECT_EQ(rig.vm()._string[s]._default.right, s == r.slot ? 77 : 0) << "slot " << s;
	}
	// The ego's number picks the slot as well.
	ScriptRig rig(5);
	prepare(rig);
	// 255 - 253 is 2, so printEgo must write to slot 2.
	TVAR(rig.vm(), VAR_EGO) = 253;
	EXPECT_EQ(runThenMark(rig, "printEgo sub:2, W:66, end"), "");
	EXPECT_EQ(rig.vm()._string[2]._default.right, 66);
}

TEST(ScriptV5Text, LoomPlaysItsSpeechFromTheCD) {
	// Offset 3100 comes to frame 600. The adjustment 200 moves the start 150 frames later, to 750;
	// at that rate -1000 would give 600 - 750 = -150, and the start is held at 0. The length stays
	// at 755 frames throughout.
	const struct {
		const char *name;
		int offset, delay;
		const char *adjustment; // the setting, or null when it is absent
		int start;              // the frame track 1 plays from, 755 frames long, once
	} rows[] = {
	    {"no adjustment", 3100, 100, nullptr, 600},
	    {"adjusted later", 3100, 100, "200", 750},
	    {"adjusted before the start", 3100, 100, "-1000", 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		ScriptRig rig(4, GF_SMALL_HEADER, GID_LOOM);
		// The speech is checked through the system's CD manager, so one has to be installed before
		// the script plays anything.
		rig.harness().system().installAudioCD();
		prepare(rig);
		// The setting lives in the global configuration and not in the rig, so the row without one
		// has to remove the key instead of relying on a new rig.
		if (r.adjustment)
			ConfMan.set("loom_playback_adjustment", r.adjustment);
		else
			ConfMan.removeKey("loom_playback_adjustment", ConfMan.getActiveDomainName());
		// Starting the speech has to set this back to 0, which only shows from another value.
		TVAR(rig.vm(), VAR_MUSIC_TIMER) = 9;
		EXPECT_EQ(runThenMark(rig, "print 255, sub:8, W:" + std::to_string(r.offset) +
		                               ", W:" + std::to_string(r.delay) + ", end"),
		          "");
		const AudioCDManager::TrackStatus st = g_system->getAudioCDManager()->getStatus();
		EXPECT_EQ(st.track, 1);
		EXPECT_EQ(st.numLoops, 1);
		EXPECT_EQ(st.start, r.start);
		EXPECT_EQ(st.duration, 755);
		EXPECT_EQ(TVAR(rig.vm(), VAR_MUSIC_TIMER), 0);
		// Left in place, the adjustment would carry over into rigs built later.
		ConfMan.removeKey("loom_playback_adjustment", ConfMan.getActiveDomainName());
	}
	// Offset and delay 0 stop the speech; nothing new starts.
	ScriptRig rig(4, GF_SMALL_HEADER, GID_LOOM);
	rig.harness().system().installAudioCD();
	prepare(rig);
	TVAR(rig.vm(), VAR_MUSIC_TIMER) = 9;
	EXPECT_EQ(runThenMark(rig, "print 255, sub:8, W:0, W:0, end"), "");
	EXPECT_FALSE(g_system->getAudioCDManager()->isPlaying());
	EXPECT_EQ(g_system->getAudioCDManager()->getStatus().track, 0);
	EXPECT_EQ(TVAR(rig.vm(), VAR_MUSIC_TIMER), 0);
}

TEST(ScriptV5Text, UnhandledSubOpcodesEndTheGame) {
	// An id of 0 stands for the rig's own test game. Besides unknown sub-opcodes the rows hold
	// operands that end the script: cursor 200, reading, writing or measuring string 7, which was
	// never made, and copying string 4 onto itself. With version 5, Loom's sub:8 counts as
	// unhandled too.
	const struct {
		int version;
		byte id;
		const char *source, *message;
	} rows[] = {
	    {5, 0, "print 255, sub:3, W:1, W:2, end", "QuarnEngine_v5::decodeParseString: Unhandled case 3: 1, 2"},
	    {5, 0, "print 255, sub:5, end", "QuarnEngine_v5::decodeParseString: Unhandled case 5"},
	    {5, 0, "print 255, sub:14, end", "QuarnEngine_v5::decodeParseString: Unhandled case 14"},
	    {5, GID_LOOM, "print 255, sub:8, W:1, W:1, end", "QuarnEngine_v5::decodeParseString: Unhandled case 8"},
	    {5, 0, "cursorCommand sub:12, B:200", "SO_CURSOR_SET: unsupported cursor id 200"},
	    {5, 0, "stringOps sub:3, B:7, B:0, B:1", "String 7 does not exist"},
	    {5, 0, "stringOps sub:4, r:V5, B:7, B:0", "String 7 does not exist"},
	    {5, 0, "stringOps sub:2, B:4, B:4", "a != b"},
	    {5, 0, "getStringWidth V5, 7", "ptr"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.source);
		ScriptRig rig(r.version, 0, r.id ? r.id : QuarnTest::Harness::kTestGameIdByte);
		prepare(rig);
		// runThenMark hands back the fatal error's text. Only a part of it is compared, so
		// whatever stands around the message does not matter.
		EXPECT_TRUE(contains(runThenMark(rig, r.source), r.message)) << r.message;
	}
	ScriptRig rig(5);
	prepare(rig);
	// The same sub-opcode that refuses cursor 200 takes cursor 3 and makes it the current one.
	EXPECT_EQ(runThenMark(rig, "cursorCommand sub:12, B:3"), "");
	EXPECT_EQ(rig.vm()._currentCursor, 3);

	// Loom redefines its built-in cursors: a hotspot, read from its operands; other games
	// keep theirs.
	for (byte id : {(byte)Quarn::GID_LOOM, QuarnTest::Harness::kTestGameIdByte}) {
		ScriptRig game(4, 0, id);
		prepare(game);
		// Hotspots are stored as pairs, so cursor 2 has its two values at indexes 4 and 5. The
		// first is saved here to show that a game other than Loom keeps it.
		const byte before = game.vm()._cursorHotspots[2 * 2];
		// The operands are the cursor, 2, and its hotspot, 5 and 6. Both games have to read all
		// three, since the mark after the instruction must still run even where the values are
		// ignored.
		EXPECT_EQ(runThenMark(game, "cursorCommand sub:11, B:2, B:5, B:6"), "");
		const bool loom = id == Quarn::GID_LOOM;
		EXPECT_EQ(game.vm()._cursorHotspots[2 * 2], loom ? 5 : before);
		EXPECT_EQ(game.vm()._cursorHotspots[2 * 2 + 1], loom ? 6 : game.vm()._cursorHotspots[2 * 2 + 1]);
		EXPECT_EQ(runThenMark(game, "cursorCommand sub:10, B:1, B:65"), "") << "the character's cursor";
	}
}

// One correction: the game, the script's place and the text before and after.
struct TextRow {
	const char *name;
	int version;
	byte id;
	Common::Platform platform;
	uint32 features;
	Common::Language language;
	const char *variant;
	int enhancements; // 0: the correction needs none, and misses on another slot number
	// The room, the running script's number, the actor the text is for and the colour of slot 0
	// before the call.
	int room, slotNr, actor, color;
	std::string text, printed;
	// The colour of slot 0 after the correction; it equals color in rows that change the text
	// alone.
	int newColor;
};

// The length is passed because the bytes contain zeros; built from the literal alone, the string
// would end at the first one.
const std::string kAtlantisSample("\xFF\x0A\x5D\x8E\xFF\x0A\x63\x08\xFF\x0A\x0E\x00\xFF\x0A\x00\x00", 16);
const std::string kAtlantisOther("\xFF\x0A\xCE\x3B\xFF\x0A\x01\x05\xFF\x0A\x0E\x00\xFF\x0A\x00\x00", 16);
// Sixteen bytes ahead of the text that the Atlantis corrections must carry over unchanged while
// they replace what follows.
const std::string kHead16 = "0123456789abcdef";

TEST(ScriptV5Text, TextCorrectionsAreByteExact) {
	const Common::Language en = Common::kLangEnglish, de = Common::kLangGerman;
	const Common::Platform dos = Common::kPlatformDOS;
	// Some texts are split into two literals because a hex escape takes in every hex digit after
	// it: \x03 followed directly by b would be read as one longer escape. The credit note row
	// names its placeholder twice to show that only the first is replaced. The German row has xyz
	// after its marker, and the whole text gives way to the new lines. Where text and printed are
	// equal, the row is about the colour.
	const TextRow rows[] = {
	    {"loom: Chaos", 4, GID_LOOM, dos, GF_SMALL_HEADER, en, nullptr, 0x4, 1, 95, 255, 3, "I am Choas.",
	     "I am Chaos.", 3},
	    {"loom: the colour of room 90", 4, GID_LOOM, dos, GF_SMALL_HEADER, en, nullptr, 0x40, 90, 203, 255, 15, "x",
	     "x", 10},
	    {"indy3 towns: Junior's colour", 5, GID_INDY3, Common::kPlatformFMTowns, 0, en, nullptr, 0x40, 80, 201, 255, 3,
	     "Hi Junior", "Hi Junior", 10},
	    {"indy3 towns: two lines", 5, GID_INDY3, Common::kPlatformFMTowns, 0, en, nullptr, 0x40, 80, 201, 255, 3,
	     "a\xFF\x03"
	     "b",
	     "a\xFF\x03"
	     "b",
	     10},
	    {"indy3 towns: the others", 5, GID_INDY3, Common::kPlatformFMTowns, 0, en, nullptr, 0x40, 80, 201, 255, 3, "a",
	     "a", 14},
	    {"atlantis: the page 18", 5, GID_ATLANTIS, dos, 0, en, nullptr, 0x4, 23, 167, 255, 3, kHead16 + "pregod8.",
	     kHead16 + "^18^", 3},
	    {"atlantis: the page 19", 5, GID_ATLANTIS, dos, 0, en, nullptr, 0x4, 23, 167, 255, 3, kHead16 + "pregod9.",
	     kHead16 + "^19^", 3},
	    {"atlantis: Dr. Ubermann", 5, GID_ATLANTIS, dos, 0, en, nullptr, 0x40, 10, 209, 4, 3,
	     kHead16 + "Fritz^ Fantastic\x10news!\xFF\x03I think we've found the treasure we\x10seek.",
	     kHead16 + "Dr. Ubermann^ Fantastic\x10news!\xFF\x03We've found the treasure we\x10seek.", 3},
	    {"atlantis: the other sample", 5, GID_ATLANTIS, dos, 0, de, nullptr, 0x10, 1, 161, 2, 3,
	     kAtlantisSample + "Ja.", kAtlantisOther + "Ja.", 3},
	    {"monkey ega: the credit note", 5, GID_MONKEY_EGA, dos, 0, en, nullptr, 0x4, 30, 411, 255, 3,
	     "It says NCREDIT-NOTE-AMOUNT pieces, NCREDIT-NOTE-AMOUNT.", "It says 5000 pieces, NCREDIT-NOTE-AMOUNT.", 3},
	    {"monkey: the narrator of room 78", 5, GID_MONKEY, dos, 0, en, nullptr, 0x40, 78, 201, 255, 3, "x", "x", 249},
	    {"monkey towns: the narrator of room 78", 5, GID_MONKEY, Common::kPlatformFMTowns, 0, en, nullptr, 0x40, 78,
	     201, 255, 3, "x", "x", 10},
	    {"monkey: the narrator of room 45", 5, GID_MONKEY, dos, 0, en, nullptr, 0x40, 45, 200, 255, 3, "x", "x", 249},
	    {"monkey: the colour 6 of script 294", 5, GID_MONKEY, dos, 0, en, nullptr, 0x40, 1, 294, 255, 6, "x", "x", 234},
	    {"monkey towns: the colour 6 of script 140", 5, GID_MONKEY, Common::kPlatformFMTowns, 0, en, nullptr, 0x40, 1,
	     140, 255, 6, "x", "x", 12},
	    {"monkey: the English lines", 5, GID_MONKEY, dos, 0, en, nullptr, 0, 25, 205, 255, 3, "/LH.ENG/",
	     "Oooh, that's nice.\xFF\x03Simple.  Just like one of mine.\xFF\x03"
	     "And little.  Like mine.",
	     3},
	    {"monkey: the German lines", 5, GID_MONKEY, dos, kSETalkie, de, nullptr, 0, 25, 205, 255, 3, "/LH.DEU/xyz",
	     "Oooh, das ist nett.\xFF\x03"
	     "Einfach.  Wie eines von meinen.\xFF\x03Und klein.  Wie meine.",
	     3},
	    {"monkey: the Italian lines", 5, GID_MONKEY, dos, 0, en, nullptr, 0, 25, 205, 255, 3, "/LH.ITA/",
	     "Oooh, che bello.\xFF\x03Semplice.  Proprio come uno dei miei.\xFF\x03"
	     "E piccolo.  Come il mio.",
	     3},
	    {"monkey: the Spanish lines", 5, GID_MONKEY, dos, 0, en, nullptr, 0, 25, 205, 255, 3, "/LH.ESP/",
	     "Oooh, qu\x82 bonito.\xFF\x03Simple.  Como uno de los m\xA1os.\xFF\x03Y peque\xA4o, como los m\xA1os.", 3},
	};
	for (const TextRow &r : rows) {
		for (bool fire : {true, false}) {
			SCOPED_TRACE(std::string(r.name) + (fire ? ": fires" : ": does not fire"));
			// A row with an enhancement misses by having it switched off. A row without one keeps
			// its 0 in both passes and misses through the slot number below, which is then one too
			// high.
			ScriptRig rig(r.version, r.features, r.id, r.platform, fire || !r.enhancements ? r.enhancements : 0);
			prepare(rig);
			QuarnEngine_v5 &vm = rig.v5();
			vm._language = r.language;
			vm._game.variant = r.variant;
			// Corrections may look at either room field, so both get the row's room.
			vm._roomResource = vm._currentRoom = (byte)r.room;
			// The correction finds its script through the current slot. No script runs here, so
			// slot 1 is made current by hand and given the row's number.
			vm._currentScript = 1;
			vm._slots[1].number = (uint16)(r.slotNr + (fire || r.enhancements ? 0 : 1));
			vm._actorToPrintStrFor = r.actor;
			// Actor 10 shares the script's room only in the firing pass, so a correction that
			// looks for it there finds it in that pass alone.
			vm._actors[10]->_room = fire ? vm._currentRoom : 0;
			vm._string[0].color = (byte)r.color;
			// The bytes are copied by length and not as a C string, since the Atlantis samples
			// contain zeros; the result is turned back into a string in the same way.
			const Common::Array<byte> in(reinterpret_cast<const byte *>(r.text.data()), r.text.size());
			const Common::Array<byte> out = vm.correctScriptText(0, in);
			const std::string printed(reinterpret_cast<const char *>(out.data()), out.size());
			EXPECT_EQ(printed, fire ? r.printed : r.text);
			// A miss has to keep the colour as well as the text.
			EXPECT_EQ(vm._string[0].color, fire ? r.newColor : r.color);
			// Takes back the slot made current by hand before the rig goes away.
			vm._currentScript = 0xFF;
		}
	}
}

// The colour corrections of the colour sub-opcode, and one text correction through the
// instruction itself.
TEST(ScriptV5Text, ColourCorrectionsRunThroughThePrintInstruction) {
	const QuarnTest::Correction rows[] = {
	    {"indy3 mac: colour 143 of script 134", 5, GID_INDY3, Common::kPlatformMacintosh, 0, 0, 134,
	     "print 255, sub:1, B:143, end",
	     [](ScriptRig &rig, bool met) {
		     // The row needs no enhancement, so the miss comes from changing the platform after
		     // the rig is built.
		     if (!met)
			     rig.vm()._game.platform = Common::kPlatformDOS;
	     },
	     [](ScriptRig &rig, bool met, const std::string &) {
		     // The list ends without a text, so the colour is found in the defaults.
		     EXPECT_EQ(rig.vm()._string[0]._default.color, met ? 135 : 143);
	     }},
	    {"monkey: the green of room 36", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x8, 201, "print 255, sub:1, B:2, end",
	     [](ScriptRig &rig, bool) {
		     rig.vm()._currentRoom = 36;
		     // With every other entry black, entry 77 is the only one with any green. Each colour
		     // takes three bytes, so its green is at 3 * 77 + 1 = 232. The corrected colour 77 is
		     // therefore found by searching the palette and is not a fixed number.
		     memset(rig.vm()._currentPalette, 0, sizeof(rig.vm()._currentPalette));
		     rig.vm()._currentPalette[3 * 77 + 1] = 171;
	     },
	     [](ScriptRig &rig, bool met, const std::string &) {
		     EXPECT_EQ(rig.vm()._string[0]._default.color, met ? 77 : 2);
	     }},
	    {"loom: the colour of room 90 as it prints", 4, GID_LOOM, Common::kPlatformDOS, GF_SMALL_HEADER, 0x40, 203,
	     "print 255, sub:1, B:15, sub:15, s:\"x\"", [](ScriptRig &rig, bool) { rig.vm()._roomResource = 90; },
	     [](ScriptRig &rig, bool met, const std::string &) {
		     // A version 4 list that ends in a text leaves its colour in the slot itself, so the
		     // correction is read there and not in the defaults.
		     EXPECT_EQ(rig.vm()._string[0].color, met ? 10 : 15);
		     EXPECT_EQ(rig.vm()._string[0]._default.color, 0) << "a text that ends the list keeps the defaults";
	     }},
	};
	QuarnTest::runCorrections(rows, prepare);
}

TEST(ScriptV5Text, MonkeyWaitsForTheLineBeforeIt) {
	ScriptRig rig(5, kSETalkie, GID_MONKEY);
	prepare(rig);
	QuarnEngine &vm = rig.vm();
	vm._currentRoom = 25;
	// A message is still up, which is what the print has to wait for.
	TVAR(vm, VAR_HAVE_MSG) = 1;
	// Run with runAs because runThenMark would report the unreached move as an error, and here
	// that is the expected result.
	EXPECT_EQ(rig.runAs(205, "print 255, sub:15, s:\"x\"\nmove V100, 1\nstopObjectCode"), "");
	EXPECT_EQ(vm._quarnVars[100], 0) << "the instruction waits";
	EXPECT_NE(vm._charsetBuffer[0], 'x') << "nothing spoken yet";
}

TEST(ScriptV5Text, StringsStayInsideTheirBuffers) {
	ScriptRig rig(5);
	prepare(rig);
	QuarnEngine &vm = rig.vm();
	EXPECT_EQ(runThenMark(rig, "stringOps sub:5, B:3, B:10"), "");
	ASSERT_EQ(vm.getResourceSize(rtString, 3), 10);
	const struct {
		// The string has 10 bytes and the two positions after it are still accepted, so 0 to 11
		// work. 12 and -1 lie just outside on either side.
		int pos;
		bool allowed;
	} writes[] = {{0, true}, {9, true}, {10, true}, {11, true}, {12, false}, {-1, false}};
	for (const auto &w : writes) {
		SCOPED_TRACE(w.pos);
		const size_t warned = rig.harness().warnings().size();
		// The position goes through V7 because a direct byte operand could not hold -1.
		vm._quarnVars[7] = w.pos;
		EXPECT_EQ(runThenMark(rig, "stringOps sub:3, B:3, B:V7, B:65"), "");
		// One refused write gives one warning. The read below adds its own, which the next pass
		// takes into its starting count.
		EXPECT_EQ(rig.harness().warnings().size(), warned + (w.allowed ? 0 : 1));
		// A refused read must store 0 and not merely leave V5 alone; 99 tells the two apart.
		vm._quarnVars[5] = 99;
		EXPECT_EQ(runThenMark(rig, "stringOps sub:4, r:V5, B:3, B:V7"), "");
		EXPECT_EQ(vm._quarnVars[5], w.allowed ? 65 : 0);
	}
	const std::vector<std::string> warnings = rig.harness().warnings();
	EXPECT_TRUE(contains(warnings.back(), "o5_stringOps: Denying OOB read string-3[-1] (size 10)"));
	// Positions 12 and -1 each warn twice, first for the write and then for the read. The last
	// four warnings are thus write 12, read 12, write -1, read -1, and the fourth from the end is
	// the write at 12.
	EXPECT_TRUE(contains(warnings[warnings.size() - 4], "o5_stringOps: Denying OOB write string-3[12] = 65 (size 10)"));

	// Text from the code, a copy of it, and a size of 0 that only frees.
	EXPECT_EQ(runThenMark(rig, "stringOps sub:1, B:4, s:\"Hello\"\nstringOps sub:2, B:6, B:4"), "");
	// String 6 did not exist before, so the copy makes it. String 4 stays as it was and is freed
	// on its own further down.
	EXPECT_STREQ((const char *)vm.getResourceAddress(rtString, 6), "Hello");
	EXPECT_EQ(runThenMark(rig, "stringOps sub:2, B:6, B:9"), "") << "copying a string that does not exist frees";
	EXPECT_EQ(vm.getResourceAddress(rtString, 6), nullptr);
	EXPECT_EQ(runThenMark(rig, "stringOps sub:5, B:4, B:0"), "");
	EXPECT_EQ(vm.getResourceAddress(rtString, 4), nullptr);
	// A string number beyond the table stores nothing and the script goes on after its text.
	EXPECT_EQ(runThenMark(rig, "stringOps sub:1, B:200, s:\"Lost\""), "");
	EXPECT_EQ(runThenMark(rig, "stringOps sub:31"), "") << "other sub-opcodes do nothing";
}

TEST(ScriptV5Text, CharsetColoursComeFromTheList) {
	// The list fills sixteen colours from the front and the rest become 0. Only a value's low byte
	// counts, so 257 gives 1. Monkey on the FM-Towns takes every other value, 1, 3, 5 out of 1 to
	// 6, unless enhancement 0x8 is on, when it takes them all.
	const struct {
		const char *name;
		byte id;
		Common::Platform platform;
		int enhancements;
		std::vector<int> list;
		std::vector<int> map;
	} rows[] = {
	    {"sixteen values",
	     0,
	     Common::kPlatformDOS,
	     0,
	     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
	     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
	    {"a shorter list", 0, Common::kPlatformDOS, 0, {5, 6, 7}, {5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	    {"the low byte", 0, Common::kPlatformDOS, 0, {257}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	    {"monkey towns: every other value",
	     GID_MONKEY,
	     Common::kPlatformFMTowns,
	     0,
	     {1, 2, 3, 4, 5, 6},
	     {1, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	    {"monkey towns with its correction",
	     GID_MONKEY,
	     Common::kPlatformFMTowns,
	     0x8,
	     {1, 2, 3},
	     {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		ScriptRig rig(5, 0, r.id ? r.id : QuarnTest::Harness::kTestGameIdByte, r.platform, r.enhancements);
		prepare(rig);
		QuarnEngine &vm = rig.vm();
		// The default charset of slot 1 chooses which row of _charsetData receives the colours,
		// hence the checks on row 2.
		vm._string[1]._default.charset = 2;
		// The argument list as the game holds it: a direct word each, then its end.
		std::string list = "cursorCommand sub:14\ndb ";
		// Each value becomes three bytes, 0x01, the low byte and the high byte, so 257 is written
		// as 0x01, 1, 1. The 0xFF added afterwards closes the list.
		for (int v : r.list)
			list += "0x01, " + std::to_string(v & 0xFF) + ", " + std::to_string(v >> 8) + ", ";
		EXPECT_EQ(runThenMark(rig, list + "0xFF"), "");
		for (int i = 0; i < 16; ++i) {
			// The colours have to arrive both in the map in use and in the stored copy for charset
			// 2.
			EXPECT_EQ(vm._charsetColorMap[i], r.map[i]) << i;
			EXPECT_EQ(vm._charsetData[2][i], r.map[i]) << i;
		}
	}
}

// v5_play standing in its room: the look-at verb of the shell prints its description for the
// narrator with the position and colour its print instruction gives.
TEST(ScriptV5Text, TheShellsDescriptionIsPrintedInV5Play) {
	QuarnTest::TextRig rig(QuarnTest::v5PlayPath());
	ASSERT_EQ(rig.start(), "");
	QuarnEngine &vm = *rig.vm;
	// The verb's script sets this to 1 after its print, so it has to start from another value.
	vm._quarnVars[104] = 0;
	// A copy, taken before the script runs, since the defaults are compared with it afterwards.
	const StringSlot before = vm._string[0]._default;
	vm.runObjectScript(100, 22, false, false, nullptr);
	EXPECT_EQ(vm._quarnVars[104], 1) << "the verb's script ran past its print";
	EXPECT_STREQ((const char *)vm._charsetBuffer, "A shell.") << "the narrator speaks the description";
	EXPECT_EQ(vm._actorToPrintStrFor, 255);
	EXPECT_EQ(vm._string[0].xpos, 8);
	EXPECT_EQ(vm._string[0].ypos, 2);
	EXPECT_EQ(vm._string[0].color, 15);
	// The text ends the list: the defaults stay.
	EXPECT_EQ(vm._string[0]._default.xpos, before.xpos);
	EXPECT_EQ(vm._string[0]._default.ypos, before.ypos);

	// The width of a string resource is that of its text in the current charset.
	vm._res->allocResTypeData(rtString, 0, 10, kResModeDynamic);
	const byte text[] = "A shell.";
	vm.storeStringResource(rtString, 2, text);
	vm.useCharset(1);
	// The expected width is measured by the charset itself, so no number tied to a particular font
	// is written here. useCharset has to come first, because the instruction measures with the
	// current charset.
	const int expected = vm._charset->getStringWidth(0, text, sizeof(text));
	EXPECT_GT(expected, 0);
	// getStringWidth V5, 2 as the machine would fetch it.
	static const byte code[] = {0x67, 0x05, 0x00, 0x02, 0x00};
	const byte *cell = code;
	// The cell set next is a local variable, so the engine's own pointer is kept and put back
	// after the call; otherwise it would point to a variable that no longer exists.
	const byte *const *savedCell = vm._scriptBaseCell;
	vm._scriptBaseCell = &cell;
	vm._scriptBase = code;
	vm._scriptEnd = code + sizeof(code);
	// The machine has already fetched the opcode when it calls an instruction, so the pointer
	// starts at the first operand.
	vm._scriptPointer = code + 1;
	vm._opcode = 0x67;
	// No width can be -1, so an instruction that stored nothing would show.
	vm._quarnVars[5] = -1;
	static_cast<QuarnEngine_v5 &>(vm).o5_getStringWidth();
	vm._scriptBaseCell = savedCell;
	EXPECT_EQ(vm._quarnVars[5], expected);
	// One opcode byte, two for the variable and one for the string number make 4; the last byte
	// was not touched.
	EXPECT_EQ(vm._scriptPointer, code + 4);
}

} // namespace
