// The test-game writer: its assemblers against hand-assembled bytes, its refusals of bad
// descriptions, and its damage directives as byte comparisons of a good and a damaged copy.
#include "assembler.h"
#include "game.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace testgame {
namespace {

// One row of the byte table below: a source text, the instruction set to assemble it for, and the
// exact bytes it must give. A new row needs nothing but these three values, since the loop treats
// the rows alike.
struct AsmCase {
	AsmFamily family;
	const char *source;
	Bytes expected;
};

// Turns bytes into text such as "1A 05 " so that a failed comparison prints both strings in hex
// and the differing byte can be seen at once.
std::string hex(const Bytes &b) {
	std::string s;
	// Two hex digits, the space and the terminating zero fill the four bytes exactly; a longer
	// format needs a larger buffer.
	char buf[4];
	for (uint8_t c : b) {
		snprintf(buf, sizeof(buf), "%02X ", c);
		s += buf;
	}
	return s;
}

// Pins the encoding of each instruction set byte by byte. In version 5 a variable operand sets a
// bit of the opcode: 0x80 for the first, 0x40 for the second, 0x20 for the third. So "putActor 1,
// V2, 100" turns 0x01 into 0x41, and three variables turn it into 0xE1. The same "move V1, ..."
// takes two bytes for its variable in version 5 but one in versions 0 and 2, so the family must
// match the row.
TEST(TestGameAssembler, MatchesHandAssembledBytes) {
	// Jumps count from the byte after the jump's operand. In "a: breakHere, jumpRelative a" the
	// label is at 0 and the jump ends at 4, so the operand is -4, stored low byte first as FC FF.
	// An indexed result carries 0x20 in its high byte and is followed by the index: V5[3] gives 05
	// 20 03 00, and V5[V7] gives 05 20 07 20, the second 20 marking the index as a variable too.
	const AsmCase cases[] = {
	    // Version 5: indexed results, parameter bits, argument lists, jumps.
	    {kAsmV5, "move V5[3], 7", {0x1A, 0x05, 0x20, 0x03, 0x00, 0x07, 0x00}},
	    {kAsmV5, "move V5[V7], 1", {0x1A, 0x05, 0x20, 0x07, 0x20, 0x01, 0x00}},
	    {kAsmV5, "move V10, V20", {0x9A, 0x0A, 0x00, 0x14, 0x00}},
	    {kAsmV5, "move B5, 1; move L2, -1", {0x1A, 0x05, 0x80, 0x01, 0x00, 0x1A, 0x02, 0x40, 0xFF, 0xFF}},
	    {kAsmV5, "putActor 255, 0, 0", {0x01, 0xFF, 0x00, 0x00, 0x00, 0x00}},
	    {kAsmV5, "putActor 1, V2, 100", {0x41, 0x01, 0x02, 0x00, 0x64, 0x00}},
	    {kAsmV5, "putActor V1, V2, V3", {0xE1, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}},
	    {kAsmV5, "startScript 5, []", {0x0A, 0x05, 0xFF}},
	    {kAsmV5, "startScript V1, [1, V3]", {0x8A, 0x01, 0x00, 0x01, 0x01, 0x00, 0x81, 0x03, 0x00, 0xFF}},
	    {kAsmV5, "startScript@0x2A 5, []", {0x2A, 0x05, 0xFF}},
	    {kAsmV5, "jumpRelative 0", {0x18, 0x00, 0x00}},
	    {kAsmV5, "a: breakHere\njumpRelative a", {0x80, 0x18, 0xFC, 0xFF}},
	    {kAsmV5, "isEqual V1, 5, x\nx: stopObjectCode", {0x48, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00}},
	    {kAsmV5, "delay 1, 2, 3", {0x2E, 0x01, 0x02, 0x03}},
	    {kAsmV5, "actorOps V1, sub:1, B:V2, end", {0x93, 0x01, 0x00, 0x81, 0x02, 0x00, 0xFF}},
	    {kAsmV5, "setObjectName 7, \"ab\"", {0x54, 0x07, 0x00, 0x61, 0x62, 0x00}},
	    {kAsmV5, "db 1 0xff \"A\"; dw 0x1234", {0x01, 0xFF, 0x41, 0x34, 0x12}},
	    // Versions 3 and 4: their replaced entries.
	    {kAsmV4, "oldRoomEffect sub:0x23 W:0x0102", {0x5C, 0x23, 0x02, 0x01}},
	    {kAsmV4, "ifNotState 5, 1, x\nx:", {0x2F, 0x05, 0x00, 0x01, 0x00, 0x00}},
	    {kAsmV4, "drawObject V1, end", {0x85, 0x01, 0x00, 0xFF}},
	    {kAsmV3, "waitForActor 1", {0x3B, 0x01}},
	    {kAsmV3, "setBoxFlags V2, 3", {0xB0, 0x02, 0x00, 0x03}},
	    // Versions 1 and 2: one-byte variables and messages.
	    // Version 0: one-byte operands, two-byte jumps, object types in the opcode bits.
	    {kAsmV0, "move V1, 200", {0x1A, 0x01, 0xC8}},
	    {kAsmV0, "isEqual V1, 5, x\nx:", {0x48, 0x01, 0x05, 0x00, 0x00}},
	    {kAsmV0, "doSentence 13, 1:9, 4", {0x83, 0x0D, 0x09, 0x04}},
	    {kAsmV0, "walkActorToObject V2, 1:7", {0xF6, 0x02, 0x07}},
	    {kAsmV0, "setStateLocked cmd", {0xF7}},
	    {kAsmV0, "setStateLocked 5", {0xB7, 0x05}},
	    {kAsmV0, "printEgo \"A\\nB\"", {0x0D, 0x41, 0x2F, 0x42, 0x00}},
	    {kAsmV0, "beginOverride 0x18, 2", {0x58, 0x18, 0x02, 0x00}},
	    {kAsmV2, "assignVarByte V5, 200", {0x2C, 0x05, 0xC8}},
	    {kAsmV2, "move V1, V2", {0x9A, 0x01, 0x02}},
	    {kAsmV2, "putActor V1, 10, 20", {0x81, 0x01, 0x0A, 0x14}},
	    {kAsmV2, "setBitVar 0x10, 2, V3", {0x5B, 0x10, 0x00, 0x02, 0x03}},
	    {kAsmV2, "print 1, \"A\"", {0x14, 0x01, 0x41, 0x00}},
	    {kAsmV2, "isEqual V5, 0, w\nw:", {0x48, 0x05, 0x00, 0x00, 0x00, 0x00}},
	    // Version 6 and HE 60: the stack machine's immediates.
	    {kAsmV6, "pushByte 255; pushWord -1", {0x00, 0xFF, 0x01, 0xFF, 0xFF}},
	    {kAsmV6, "pushWordVar L0; writeWordVar V100; pushByteVar V3", {0x03, 0x00, 0x40, 0x43, 0x64, 0x00, 0x02, 0x03}},
	    {kAsmV6, "t: dup; pop; if t", {0x0C, 0x1A, 0x5C, 0xFB, 0xFF}},
	    {kAsmV6, "talkActor \"Hi\"", {0xBA, 0x48, 0x69, 0x00}},
	    {kAsmV6, "dimArray sub:199, w:V110", {0xBC, 0xC7, 0x6E, 0x00}},
	    // Every operand of the stack machine's start comes from the stack.
	    {kAsmV6, "pushByte 1; startScript", {0x00, 0x01, 0x5E}},
	    {kAsmHE60, "openFile \"a\"; stopObjectCode@0xBD", {0xDA, 0x61, 0x00, 0xBD}},
	    {kAsmHE60, "redimArray 202, 110; soundOps 0xE0", {0xEA, 0xCA, 0x6E, 0x00, 0xE0, 0xE0}},
	    // HE 70: its sound instruction beside HE 60's, and the settings.
	    {kAsmHE70, "soundOps70 sub:232; soundOps 0xDE", {0x74, 0xE8, 0xE0, 0xDE}},
	    {kAsmHE70, "readINI \"a\"; writeINI s:\"b\", s:\"c\"", {0xF3, 0x61, 0x00, 0xF4, 0x62, 0x00, 0x63, 0x00}},
	};
	// The checks in the loop are EXPECT, not ASSERT, so one wrong row does not hide the results of
	// the rows after it.
	for (const AsmCase &c : cases) {
		Bytes out;
		Diag diag;
		// The 1 is the line number given to the first line of the source; errors in later lines
		// count on from it, as the refusals in the next test show.
		EXPECT_TRUE(assemble(c.family, c.source, 1, out, diag)) << c.source << ": " << diag.text();
		EXPECT_EQ(hex(out), hex(c.expected)) << c.source;
	}
}

// Each source must fail with the right line and reason. Names are looked up within the family:
// waitForActor assembles for kAsmV3 in the test before, but here kAsmV4 does not know it. Ranges
// follow the family as well, so V300 is refused where variables take one byte.
TEST(TestGameAssembler, RefusesWhatNoEntryTakes) {
	const struct {
		AsmFamily family;
		const char *source;
		int line;
		// Only a part of the expected message, so the wording around it can change without
		// breaking the row.
		const char *message;
	} cases[] = {
	    {kAsmV5, "stopObjectCode\nloadRoom 256", 2, "out of range"},
	    {kAsmV5, "a:\nbreakHere\na:", 3, "label 'a' used twice"},
	    {kAsmV5, "\n\njumpRelative gone", 3, "missing label 'gone'"},
	    {kAsmV5, "frob 1", 1, "unknown instruction 'frob'"},
	    {kAsmV5, "move V1", 1, "too few operands"},
	    {kAsmV5, "breakHere 1", 1, "too many operands"},
	    {kAsmV5, "move 3, 4", 1, "not a variable"},
	    {kAsmV5, "startScript 1, [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26]", 1,
	     "at most 25"},
	    {kAsmV5, "setState V1, V2@", 1, "bad operand"},
	    {kAsmV4, "getActorScale V1, 2", 1, "unknown instruction"},
	    {kAsmV4, "waitForActor 1", 1, "unknown instruction"},
	    {kAsmV2, "move L1, 2", 1, "out of range"},
	    {kAsmV2, "move V300, 2", 1, "out of range"},
	    {kAsmV6, "pushByte 256", 1, "out of range"},
	    {kAsmV6, "talkActor \"a\\x00b\"", 1, "0 byte"},
	    {kAsmHE60, "dummy", 1, "unknown instruction"},
	    {kAsmHE60, "soundKludge", 1, "unknown instruction"},
	    {kAsmHE60, "readINI \"a\"", 1, "unknown instruction"},
	};
	for (const auto &c : cases) {
		Bytes out;
		Diag diag;
		EXPECT_FALSE(assemble(c.family, c.source, 1, out, diag)) << c.source;
		// The line is checked apart from the text, because a message with the wrong line would
		// send the writer of a script to the wrong place.
		EXPECT_EQ(diag.line, c.line) << c.source;
		EXPECT_NE(diag.message.find(c.message), std::string::npos) << c.source << ": " << diag.text();
	}
}

// Guards the opcode tables as a whole: adding, losing or doubling a byte in any of the families
// listed changes the count or trips the duplicate check, even when no assembler row uses that
// instruction.
TEST(TestGameAssembler, TablesHoldTheirHandlers) {
	// Version 5 fills 244 bytes; version 4 fills its 12 empty ones and clears three; versions 0 and 2 fill all 256,
	// version 6 160.
	const struct {
		AsmFamily family;
		// How many of the 256 opcode values the family's table claims. Version 4's is written as a
		// sum, 244 + 12 - 3 = 253, to show how it derives from version 5's.
		size_t bytes;
	} cases[] = {{kAsmV5, 244}, {kAsmV4, 244 + 12 - 3}, {kAsmV2, 256}, {kAsmV6, 160}, {kAsmV0, 256}};
	for (const auto &c : cases) {
		// Starts empty for each family, since the same byte may belong to different instructions
		// in different families.
		bool used[256] = {};
		size_t n = 0;
		for (const OpcodeDef &def : opcodeTable(c.family))
			for (uint8_t b : def.bytes) {
				// A byte listed by two entries would make the instruction behind it ambiguous. The
				// duplicate is still counted below, so it also spoils the total, but this message
				// names the byte.
				EXPECT_FALSE(used[b]) << "byte " << (int)b << " twice";
				used[b] = true;
				++n;
			}
		EXPECT_EQ(n, c.bytes) << c.family;
	}
}

// Runs the whole path from text to files: the parser fills a game, and the writer turns it into
// the output. The writer is skipped when parsing fails, so the diagnostic then still holds the
// parser's error. A false result may come from either step, and callers tell them apart only by
// the message.
bool build(const std::string &text, Output &out, Diag &diag) {
	Game game;
	return parseDescription(text, game, diag) && writeGame(game, out, diag);
}

TEST(TestGameDescription, BadDescriptionsNameTheirLine) {
	const struct {
		// In the speaker rows the part starts with 2 bytes and eight 16-bit channel offsets, 18
		// bytes in all, and the offsets count from a 6-byte block header before it. So offset 22
		// means byte 16 of the part, still among the offsets. In the next row offset 25 means byte
		// 19 of a 19-byte part, one past its end, while channel 0's 24 is byte 18 and acceptable.
		const char *text;
		int line;
		const char *message;
	} cases[] = {
	    {"game version=5\nfrobnicate\n", 2, "unknown keyword 'frobnicate'"},
	    {"room 1\nend\n", 1, "'game' line comes first"},
	    {"game version=5 colour=red\n", 1, "unknown game key 'colour'"},
	    {"game version=9\n", 1, "out of range"},
	    {"game version=5\nroom 1\n  door 3\nend\n", 3, "unknown keyword 'door' in a room"},
	    {"game version=5\nroom 1\nend\nroom 1\nend\n", 4, "defined twice"},
	    {"game version=5\nroom 1\n  entry hex{ 0g }\nend\n", 3, "bad character"},
	    {"game version=5\nroom 1\n  entry hex{ 012 }\nend\n", 3, "odd number"},
	    {"game version=5\nroom 1\n  entry asm{\n\n   loadRoom 999\n  }\nend\n", 5, "out of range"},
	    {"game version=5\nroom 1\n  verb 1 asm{ }\nend\n", 3, "before any object"},
	    {"game version=5\nroom 1\n  entry asm{\n", 3, "not closed"},
	    {"game version=5\nroom 1 name=\"abc\n", 2, "unterminated"},
	    {"game version=5\nroom 1\n", 2, "no 'end'"},
	    {"game version=6\nmaxs scripts=2\nroom 1\nend\nscript 4 hex{00}\n", 2, "above the maxs limit"},
	    {"game version=5\nmaxs localobjects=2\nroom 1\n object 1\n object 2\nend\n", 3, "more objects"},
	    {"game version=5\nroom 1\nend\narray var=3\n", 4, "from version 6 on"},
	    {"game version=5\nroom 1\nend\nscript 1 room=7 hex{00}\n", 4, "room 7 is not defined"},
	    {"game version=2 id=zak\nroom 1\nend\nscript 1 zeros{70000}\n", 4, "at most 65531 bytes"},
	    {"game version=1 id=loom\nroom 1\nend\n", 1, "maniac or zak"},
	    {"game version=5\nroom 1\nend\ndamage setsize room:9 4\n", 4, "no block 'room:9'"},
	    {"game version=5\nroom 1\nend\ndamage explode\n", 4, "unknown damage"},
	    {"game version=5 pattern=x%s%d\nroom 1\nend\n", 1, "takes one number"},
	    {"game version=6 he=60 method=kGenDiskNumber\nroom 1\nend\n", 1, "HE file-name method"},
	    {"game version=6 gid=12 features=mac_container\nroom 1\nend\n", 1, "a Macintosh container holds gid 6"},
	    {"game version=4 gid=15 features=mac_container\nroom 1\nend\n", 1, "a Macintosh container holds gid 6"},
	    {"game version=6 gid=8 features=mac_executable\nroom 1\nend\n", 1, "executable is written for gid 5, 7"},
	    {"game version=5 gid=11 macfont=a.bdf\nroom 1\nend\n", 1, "cannot name the file 'a.bdf'"},
	    {"game version=5\nroom 1\n image zeros{16000000}\n palette zeros{1000000}\nend\n", 4, "pass 16 MiB"},
	    {"game version=5\nroom 1\n block LSCR asm{\n  loadRoom 999\n }\nend\n", 4, "out of range"},
	    {"game id=zak version=2\nroom 1\n block OC hex{ 00 }\nend\n", 3, "has no room blocks"},
	    {"game id=loom version=3\nroom 1\nend\ncharset 0 bpp=2\nend\n", 4, "1 bit a pixel"},
	    {"game id=loom version=3\nroom 1\nend\ncharset 0\n glyph 65 rows{ 111111111 }\nend\n", 5, "at most 8 pixels"},
	    {"game id=loom version=3\nroom 1\nend\ncharset 0\n glyph 65 x=1 rows{ 1 }\nend\n", 5, "no offsets"},
	    {"game id=maniac version=2\nroom 1\nend\ncharset 0\n glyph 65 rows{ 1 }\nend\n", 4, "versions 3 to 6"},
	    {"game version=5\nroom 1\nend\nsound 1 hex{00} adlib hex{01}\n", 4, "only in the old bundle"},
	    {"game id=loom version=3\nroom 1\nend\nsound 1 hex{00} adlib\n", 4, "adlib takes a payload"},
	    {"game version=5\nroom 1\nend\nsound 1 speaker zeros{18}\n", 4, "only with small headers"},
	    {"game version=4\nroom 1\nend\nsound 1 hex{00} speaker zeros{18}\n", 4, "its bytes or by its speaker"},
	    {"game version=4\nroom 1\nend\nsound 1 speaker zeros{17}\n", 4, "offsets of its 8 channels"},
	    // Channel 5, the PCjr's second, points into the header; channel 7 past the part.
	    {"game version=4\nroom 1\nend\nsound 1 speaker hex{ 01 00 00 00 00 00 00 00 00 00 00 00 16 00 00 00 00 00 }\n",
	     4, "channel 5's offset 22: the part holds no commands"},
	    {"game version=4\nroom 1\nend\nsound 1 speaker hex{ 01 00 18 00 00 00 00 00 00 00 00 00 00 00 00 00 19 00 "
	     "00 }\n",
	     4, "channel 7's offset 25 lies outside"},
	    // A Steam copy goes into a release's executable: its game, platform and pattern name one, and
	    // its index fits the window there with the filler block.
	    {"game id=indy3 gid=5 version=3 features=v3_256colors method=kGenRoomNumberSteam\nroom 1\nend\n", 1,
	     "a Steam copy is written for gid 5"},
	    {"game id=loom gid=7 version=3 platform=windows pattern=%03d.LFL method=kGenRoomNumberSteam\nroom 1\nend\n", 1,
	     "of versions 3 to 5"},
	    {"game id=indy3 gid=5 version=3 platform=windows features=v3_256colors method=kGenRoomNumberSteam\n"
	     "maxs globalobjects=2000\nroom 1\nend\n",
	     1, "holds 6295 with its filler"},
	    {"game version=5\nroom 1\nend\nfile audio/a.fsb hex{00}\n", 4, "not a plain file name"},
	    {"game version=5\nroom 1\nend\nfile ../a.fsb hex{00}\n", 4, "not a plain file name"},
	    {"game version=5\nroom 1\nend\nfile a.fsb hex{00}\nfile a.fsb hex{01}\n", 5, "given twice"},
	    {"game version=5\nroom 1\nend\nfile a.fsb asm{ stopObjectCode }\n", 4, "raw bytes"},
	    {"game version=5\nroom 1\nend\nfile a.fsb\n", 4, "a name and its bytes"},
	    // The Amiga shows a codec-10 strip's colour n as entry n + 16: entries below 16 cannot be stored.
	    {"game version=5 platform=amiga\npicture p key=\".=15 o=16\" rows{\n oooooooo\n ooo.oooo\n}\nroom 1 width=8 "
	     "height=2\n image picture=p codecs=10\nend\n",
	     7, "colour 15 at 3,1 is not one of the Amiga's room colours"},
	    {"game version=5\namigainstrument 1 5\n", 2, "an Amiga game (platform=amiga)"},
	    {"game version=5 platform=amiga\namigainstrument 12 5\n", 2, "out of range"},
	    {"game version=5 platform=amiga\namigainstrument 1 5 in=1\n", 2, "in its own bank file"},
	    {"game version=5 platform=amiga\namigainstrument 1 5 in=2 sine=8\n", 2, "has no samples here"},
	    {"game version=5 platform=amiga\namigainstrument 1 5 sine=1000 cycles=40\n", 2, "1 to 32766 bytes"},
	    {"game version=5 platform=amiga\namigainstrument 1 5 amplitude=128\n", 2, "out of range"},
	    {"game version=5 platform=amiga\namigainstrument 1 5 pitch=3\n", 2, "unknown amigainstrument key"},
	    {"game version=5 platform=amiga\namigainstrument 1 5\namigainstrument 1 5 in=2\n", 3, "given twice"},
	};
	// The output and the diagnostic are made anew for each row, so a line or message left by one
	// failure cannot satisfy the next.
	for (const auto &c : cases) {
		Output out;
		Diag diag;
		EXPECT_FALSE(build(c.text, out, diag)) << c.text;
		// On a mismatch the description is printed with the diagnostic, as many rows differ in a
		// single word and cannot be told apart by their line numbers.
		EXPECT_EQ(diag.line, c.line) << c.text << diag.text();
		EXPECT_NE(diag.message.find(c.message), std::string::npos) << c.text << ": " << diag.text();
	}
}

// The same text must fail without the directive and pass with it, which shows that the directive
// alone makes the difference. The directive stands after the script that breaks the limit, so the
// limit cannot be enforced while that script's line is being read.
TEST(TestGameDescription, AllowLetsTheRefusedCountThrough) {
	const std::string text = "game version=6\nmaxs scripts=2\nroom 1\nend\nscript 4 hex{00}\n";
	Output out;
	Diag diag;
	EXPECT_FALSE(build(text, out, diag));
	// A second diagnostic, because the first one already holds the refusal expected above.
	Diag again;
	EXPECT_TRUE(build(text + "damage allow dircount\n", out, again)) << again.text();
}

// ---- Damage: each directive against the same good game ----

const char *const kGoodV5 = "game id=dmg version=5 features=xor pattern=dmg.%03d\n"
                            "room 1\n entry asm{ stopObjectCode }\n exit asm{ stopObjectCode }\nend\n"
                            "room 2\n entry asm{ stopObjectCode }\nend\n"
                            "script 1 hex{ 80 00 }\n";

// Finds an output file by name among the files at the top level; members packed into a container
// are in another list and are not searched. The reference points into the output passed in, so
// that output must outlive it and its file list must stay unchanged.
const OutFile &fileOf(const Output &out, const std::string &name) {
	for (const OutFile &f : out.files)
		if (f.name == name)
			return f;
	static OutFile none;
	// Records a failure without ending the test, as a function that returns a value cannot use the
	// ASSERT macros.
	ADD_FAILURE() << "no file " << name;
	return none;
}

// Finds the writer's record of a block, which gives its file, position and size, by a path such as
// "room:1/RMHD". The first match wins. As with files, the reference is good only while the output
// lives, and a missing block yields an empty record after a recorded failure.
const BlockRecord &blockOf(const Output &out, const std::string &path) {
	for (const BlockRecord &b : out.blocks)
		if (b.path == path)
			return b;
	static BlockRecord none;
	ADD_FAILURE() << "no block " << path;
	return none;
}

// The positions where two equally long byte strings differ.
std::vector<size_t> differences(const Bytes &a, const Bytes &b) {
	std::vector<size_t> out;
	// Different lengths are reported but do not stop the comparison, so the loop below must bound
	// its index by both arrays.
	EXPECT_EQ(a.size(), b.size());
	for (size_t i = 0; i < a.size() && i < b.size(); ++i)
		if (a[i] != b[i])
			out.push_back(i);
	return out;
}

// Builds each base twice, with and without the directive, and compares the unscrambled bytes. The
// rows cover three header layouts: tag then big-endian size in version 5, little-endian size then
// tag in version 4, and a 16-bit little-endian size first in version 2. That is why 0x01020304 is
// stored as 01 02 03 04, 0x0A0B0C0D as 0D 0C 0B 0A, and 0x1234 as 34 12.
TEST(TestGameDamage, SizeAndTagDirectivesChangeOnlyTheirField) {
	const struct {
		const char *base;
		const char *directive;
		const char *path;
		size_t field; // offset of the changed field in the block
		// The field's bytes as they lie in the file; their number is also the width of the window
		// in which changes are allowed.
		Bytes value;
	} cases[] = {
	    {kGoodV5, "damage setsize room:1/RMHD 0x01020304", "room:1/RMHD", 4, {0x01, 0x02, 0x03, 0x04}},
	    {kGoodV5, "damage zerolength script:1", "script:1", 4, {0, 0, 0, 0}},
	    {kGoodV5, "damage swaptag index:DSCR DXYZ", "index:DSCR", 0, {'D', 'X', 'Y', 'Z'}},
	    {"game version=4 features=xor\nroom 1\nend\n",
	     "damage setsize room:1/HD 0x0A0B0C0D",
	     "room:1/HD",
	     0,
	     {0x0D, 0x0C, 0x0B, 0x0A}},
	    {"game version=4\nroom 1\nend\n", "damage swaptag index:0S QQ", "index:0S", 4, {'Q', 'Q'}},
	    {"game id=zak version=2\nroom 1\nend\nscript 1 hex{00}\n",
	     "damage setsize script:1 0x1234",
	     "script:1",
	     0,
	     {0x34, 0x12}},
	};
	for (const auto &c : cases) {
		Output good, bad;
		Diag d1, d2;
		ASSERT_TRUE(build(c.base, good, d1)) << d1.text();
		ASSERT_TRUE(build(std::string(c.base) + c.directive + "\n", bad, d2)) << d2.text();
		// The position comes from the good copy, so the damage itself cannot mislead the check
		// about where the block is.
		const BlockRecord &b = blockOf(good, c.path);
		const Bytes &g = fileOf(good, b.file).plain, &x = fileOf(bad, b.file).plain;
		std::vector<size_t> diff = differences(g, x);
		// Not every byte of the field has to differ: a size of 00 00 00 0A set to zero changes one
		// byte of four. So the loop only demands that no change lies outside the field.
		for (size_t i : diff)
			EXPECT_TRUE(i >= b.pos + c.field && i < b.pos + c.field + c.value.size())
			    << c.directive << " changed byte " << i;
		// Needed beside the loop above, which would also pass if the directive did nothing at all.
		EXPECT_EQ(Bytes(x.begin() + b.pos + c.field, x.begin() + b.pos + c.field + c.value.size()), c.value)
		    << c.directive;
		// The other files are compared as written, scrambling included, so a directive that
		// touched their key would show up too.
		for (const OutFile &f : good.files) {
			if (f.name != b.file) {
				EXPECT_EQ(f.data, fileOf(bad, f.name).data) << c.directive << " changed " << f.name;
			}
		}
	}
}

// Each directive is applied to the same good game, and the expected file is made by hand from the
// good copy's bytes. None of them may repair what it breaks: sizes and offsets elsewhere keep
// their old values.
TEST(TestGameDamage, FileDirectivesChangeOnlyWhatTheyName) {
	Output good;
	Diag diag;
	ASSERT_TRUE(build(kGoodV5, good, diag)) << diag.text();
	// Both are references into the good output, which therefore must not be rebuilt or changed in
	// the course of this test.
	const Bytes &disk = fileOf(good, "dmg.001").plain;
	const Bytes &index = fileOf(good, "dmg.000").plain;

	Output cut;
	ASSERT_TRUE(build(std::string(kGoodV5) + "damage truncate dmg.001 100\n", cut, diag)) << diag.text();
	EXPECT_EQ(fileOf(cut, "dmg.001").plain, Bytes(disk.begin(), disk.begin() + 100));
	// The index still describes the disk at its full length, so the offsets it gives may now lie
	// past the end of the cut file. That mismatch is the purpose of the directive.
	EXPECT_EQ(fileOf(cut, "dmg.000").data, fileOf(good, "dmg.000").data);

	Output inserted;
	ASSERT_TRUE(build(std::string(kGoodV5) + "damage insert room:2 hex{ 4A 55 4E 4B 00 00 00 08 }\n", inserted, diag))
	    << diag.text();
	// Naming a block inserts in front of it: the new bytes begin where room 2 began, and room 2
	// and all that follows move up by eight.
	size_t at = blockOf(good, "room:2").pos;
	Bytes expected(disk.begin(), disk.begin() + at);
	expected.insert(expected.end(), {0x4A, 0x55, 0x4E, 0x4B, 0x00, 0x00, 0x00, 0x08});
	expected.insert(expected.end(), disk.begin() + at, disk.end());
	EXPECT_EQ(fileOf(inserted, "dmg.001").plain, expected);

	Output atPos;
	// The form file@position counts from the start of the named file, so the new byte becomes byte
	// 3 and the old byte 3 becomes byte 4.
	ASSERT_TRUE(build(std::string(kGoodV5) + "damage insert dmg.000@3 hex{ 99 }\n", atPos, diag)) << diag.text();
	Bytes indexExpected(index);
	indexExpected.insert(indexExpected.begin() + 3, 0x99);
	EXPECT_EQ(fileOf(atPos, "dmg.000").plain, indexExpected);

	// Without XOR the files are the plain bytes; the named file only.
	Output plain;
	ASSERT_TRUE(build(std::string(kGoodV5) + "damage noxor dmg.000\n", plain, diag)) << diag.text();
	EXPECT_EQ(fileOf(plain, "dmg.000").data, index);
	// Shows that the good index really is scrambled; otherwise the line before would hold even if
	// the directive had no effect.
	EXPECT_NE(fileOf(good, "dmg.000").data, index);
	EXPECT_EQ(fileOf(plain, "dmg.001").data, fileOf(good, "dmg.001").data);
	// Both index files stand for the same plain bytes, so differing sums show that indexMd5
	// depends on the bytes as written, after scrambling.
	EXPECT_NE(plain.indexMd5, good.indexMd5);
}

// The directive takes the disk first and the room second. The list keeps its size in the file, so
// nothing after it moves; only the count and the entries change.
TEST(TestGameDamage, DropRoomTakesTheRoomOutOfItsDisksList) {
	// Room 1 leaves the list: the later entry moves up, the count drops and the freed entry is zeros.
	const struct {
		const char *text;
		const char *list;
		// The length of the block's header, after which the count byte follows: 8 bytes with a
		// four-letter tag and a size, 6 with a size and a two-letter tag.
		size_t header;
	} cases[] = {
	    {kGoodV5, "disk:dmg.001/LOFF", 8},
	    {"game version=4 features=xor\nroom 1\nend\nroom 2\nend\n", "disk:disk01.lec/FO", 6},
	};
	for (const auto &c : cases) {
		Output good, dropped;
		Diag diag;
		ASSERT_TRUE(build(c.text, good, diag)) << diag.text();
		ASSERT_TRUE(build(std::string(c.text) + "damage droproom 1 1\n", dropped, diag)) << diag.text();
		const BlockRecord &list = blockOf(good, c.list);
		const Bytes &disk = fileOf(good, list.file).plain;
		size_t count = list.pos + c.header;
		// These two checks make sure of the layout the byte moves below rely on: two entries, with
		// room 1 in the first.
		ASSERT_EQ(disk[count], 2);
		ASSERT_EQ(disk[count + 1], 1);
		Bytes expected(disk);
		expected[count] = 1;
		// An entry is 5 bytes, the room number and a 4-byte offset. With the count at c, room 1
		// lies at c + 1 to c + 5 and room 2 at c + 6 to c + 10, so the second entry is copied over
		// the first and its old place is then cleared.
		std::copy(disk.begin() + count + 6, disk.begin() + count + 11, expected.begin() + count + 1);
		std::fill(expected.begin() + count + 6, expected.begin() + count + 11, 0);
		EXPECT_EQ(fileOf(dropped, list.file).plain, expected) << c.list;
	}
	Output out;
	Diag diag;
	// Room 1 lies on disk 1, so asking disk 2 for it must fail instead of passing without effect.
	// This also catches the two numbers being read in the wrong order, which "1 1" above could
	// not.
	EXPECT_FALSE(build(std::string(kGoodV5) + "damage droproom 2 1\n", out, diag));
	EXPECT_NE(diag.message.find("lists no room 1"), std::string::npos) << diag.text();
}

// When the parser looks for the closing brace of a payload it must skip what follows a # up to the
// line's end. Counting the brace in "# wait { here" would leave the entry open, and taking the one
// in "00 # }" would end the exit code a line early.
TEST(TestGameDescription, PayloadCommentsMayHoldBraces) {
	// Only the parser runs here, so the checks below also show that an asm payload has been turned
	// into bytes by the time parsing ends.
	Game game;
	Diag diag;
	ASSERT_TRUE(parseDescription("game version=5\nroom 1\n entry asm{ breakHere # wait { here\n"
	                             "  stopObjectCode }  # } done\n exit hex{ 00 # } \n }\nend\n",
	                             game, diag))
	    << diag.text();
	// breakHere is 0x80 and stopObjectCode 0x00, so both instructions survive although a comment
	// stands between them.
	EXPECT_EQ(game.rooms[0].entry.bytes, (Bytes{0x80, 0x00}));
	EXPECT_EQ(game.rooms[0].exit.bytes, (Bytes{0x00}));
}

// A block given by its tag takes asm as well as hex, and the writer adds nothing to the code but
// the header: the leading 200 is there because the source says "db 200".
TEST(TestGameDescription, ARawBlocksCodeIsWrittenAssembled) {
	Output out;
	Diag diag;
	ASSERT_TRUE(
	    build("game version=5\nroom 1\n block LSCR asm{ db 200; move V100, 7; stopObjectCode }\nend\n", out, diag))
	    << diag.text();
	// Without this flag the test would pass when no block had the path, since the loop would then
	// skip every record.
	bool found = false;
	for (const BlockRecord &b : out.blocks) {
		if (b.path != "room:1/LSCR")
			continue;
		found = true;
		const OutFile &f = fileOf(out, b.file);
		// The record's size includes the 8-byte header, so the code runs from pos + 8 to pos +
		// size.
		EXPECT_EQ(Bytes(f.plain.begin() + b.pos + 8, f.plain.begin() + b.pos + b.size),
		          (Bytes{200, 0x1A, 0x64, 0x00, 0x07, 0x00, 0x00}));
	}
	EXPECT_TRUE(found);
}

// Checks which files are scrambled and with which byte. The choice is made for each file, not for
// the game: version 4 scrambles its disk file but leaves the index and the character set file
// plain, and 256-colour version 3 scrambles a room's file but not 97.LFL.
TEST(TestGameWriter, ScramblesWithTheFormatsXorByte) {
	const struct {
		const char *text;
		const char *file;
		// Zero stands for a file stored plain. XOR with zero changes nothing, so one loop checks
		// both kinds of row.
		uint8_t key;
	} cases[] = {
	    {kGoodV5, "dmg.001", 0x69},
	    {kGoodV5, "dmg.000", 0x69},
	    {"game version=4 features=xor\nroom 1\nend\ncharset 0 zeros{11}\n", "disk01.lec", 0x69},
	    {"game version=4 features=xor\nroom 1\nend\ncharset 0 zeros{11}\n", "000.LFL", 0},
	    {"game version=4 features=xor\nroom 1\nend\ncharset 0 zeros{11}\n", "900.LFL", 0},
	    {"game version=3 features=xor|v3_256colors\nroom 1\nend\ncharset 2 zeros{4}\n", "01.LFL", 0xFF},
	    {"game version=3 features=xor|v3_256colors\nroom 1\nend\ncharset 2 zeros{4}\n", "97.LFL", 0},
	    {"game id=zak version=2 features=xor\nroom 1\nend\n", "00.LFL", 0xFF},
	    // Versions 1 to 5 are scrambled whatever the features say; 256-colour version 3 only when asked.
	    {"game id=zak version=2\nroom 1\nend\n", "00.LFL", 0xFF},
	    {"game version=5 pattern=dmg.%03d\nroom 1\nend\n", "dmg.001", 0x69},
	    {"game version=4\nroom 1\nend\n", "disk01.lec", 0x69},
	    {"game version=3 features=v3_256colors\nroom 1\nend\n", "01.LFL", 0},
	    {"game version=6 pattern=t.%03d\nroom 1\nend\n", "t.001", 0},
	    {"game id=puttputt version=6 he=60 features=xor pattern=puttputt\nroom 1 disk=2\nend\n", "puttputt.he2", 0x69},
	};
	for (const auto &c : cases) {
		Output out;
		Diag diag;
		ASSERT_TRUE(build(c.text, out, diag)) << c.text << diag.text();
		const OutFile &f = fileOf(out, c.file);
		// Scrambling keeps the length, and the loop below reads both arrays with one index.
		ASSERT_EQ(f.data.size(), f.plain.size());
		for (size_t i = 0; i < f.data.size(); ++i)
			ASSERT_EQ(f.data[i], (uint8_t)(f.plain[i] ^ c.key)) << c.text << " " << c.file << " byte " << i;
	}
}

// The engine finds an old-bundle sound's AdLib part right after the first part, by its size.
TEST(TestGameWriter, AnOldBundleSoundsAdLibPartFollowsIt) {
	Output out;
	Diag diag;
	ASSERT_TRUE(build("game id=loom version=3\nroom 1\nend\nsound 1 hex{ 01 02 } adlib hex{ 03 04 05 }\n"
	                  "sound 2 hex{ 06 }\n",
	                  out, diag))
	    << diag.text();
	// Searched by hand and not through blockOf, so that a missing sound stops the test at the
	// ASSERT below before its position is used.
	const BlockRecord *sound = nullptr;
	for (const BlockRecord &b : out.blocks)
		if (b.path == "sound:1")
			sound = &b;
	ASSERT_NE(sound, nullptr);
	const Bytes &file = fileOf(out, sound->file).plain;
	// Sizes count their own 4-byte header. The first part is 4 + 2 = 6 bytes, the AdLib part 4 + 3
	// = 7 with zeros where the tag would be, and the second sound 4 + 1 = 5. Including the second
	// sound proves that no gap is left between them.
	const Bytes expected = {0x06, 0x00, 'S',  'O',  0x01, 0x02, 0x07, 0x00, 0x00,
	                        0x00, 0x03, 0x04, 0x05, 0x05, 0x00, 'S',  'O',  0x06};
	ASSERT_GE(file.size(), sound->pos + expected.size());
	EXPECT_EQ(Bytes(file.begin() + sound->pos, file.begin() + sound->pos + expected.size()), expected);
	// The record of sound 1 spans both parts, 6 + 7 = 13 bytes, while the size stored in the
	// file's first header covers only the first part.
	EXPECT_EQ(sound->size, 13u);
}

// A small-header sound given by its PC-speaker part: the index points at an SO block that holds the
// part as one WA block, the part's bytes after its 6-byte header; the room's next resource follows.
TEST(TestGameWriter, ASmallHeaderSoundsSpeakerPartIsAWABlockInItsSO) {
	Output out;
	Diag diag;
	ASSERT_TRUE(build("game id=monkey version=4 features=16colors\nroom 1\nend\n"
	                  "sound 1 speaker hex{ 01 00 18 00 00 00 00 00 00 00 18 00 00 00 00 00 00 00 14 A4 00 80 }\n"
	                  "sound 2 hex{ 07 }\n",
	                  out, diag))
	    << diag.text();
	// The nested block has a record of its own under the sound's path; its position counts from
	// the start of the file, not from the SO block, hence the addition in the check below.
	const BlockRecord &so = blockOf(out, "sound:1"), &wa = blockOf(out, "sound:1/WA");
	EXPECT_EQ(so.tag, "SO");
	EXPECT_EQ(wa.pos, so.pos + 6);
	const Bytes &file = fileOf(out, so.file).plain;
	const Bytes part = {0x01, 0x00, 0x18, 0, 0, 0, 0, 0, 0, 0, 0x18, 0, 0, 0, 0, 0, 0, 0, 0x14, 0xA4, 0x00, 0x80};
	// The sizes nest: the part has 22 bytes, its WA block 22 + 6 = 28, and the SO block around it
	// 28 + 6 = 34. The second sound, one byte long, has 1 + 6 = 7.
	Bytes expected = {34, 0, 0, 0, 'S', 'O', 28, 0, 0, 0, 'W', 'A'};
	expected.insert(expected.end(), part.begin(), part.end());
	expected.insert(expected.end(), {7, 0, 0, 0, 'S', 'O', 7});
	ASSERT_GE(file.size(), so.pos + expected.size());
	EXPECT_EQ(Bytes(file.begin() + so.pos, file.begin() + so.pos + expected.size()), expected);
	// The size in the record agrees with the one stored in the file, so adding it to the position
	// leads to the next resource.
	EXPECT_EQ(blockOf(out, "sound:2").pos, so.pos + so.size);
}

// A small-header object's verb table: each entry's 16-bit offset leads to its verb's code, counted
// from the code block's start, except on the PC-Engine, where it counts from the byte after the
// entry.
TEST(TestGameWriter, SmallVerbOffsetsCountFromWhereTheReleaseReadsThem) {
	const struct {
		const char *game;
		bool fromEntry;
	} rows[] = {
	    {"game id=loom gid=7 version=3 platform=pce features=33536 pattern=%02d.LFL\n", true},
	    {"game id=indy3 gid=5 version=3 features=v3_256colors pattern=%02d.LFL\n", false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.game);
		Output out;
		Diag diag;
		ASSERT_TRUE(build(std::string(row.game) +
		                      "room 1 width=320 height=128\n"
		                      "  object 30 name=\"sign\" x=64 y=16 width=16 height=16 walkx=72 walky=110\n"
		                      "    verb 20 asm{ stopObjectCode }\n"
		                      "    verb 21 asm{ breakHere; stopObjectCode }\n"
		                      "end\n",
		                  out, diag))
		    << diag.text();
		const Bytes &room = fileOf(out, "01.LFL").plain;
		// The block's tag followed by object number 30 as a 16-bit little-endian value, which
		// picks out this object's code block in the room's file.
		const Bytes tag = {'O', 'C', 30, 0};
		const auto at = std::search(room.begin(), room.end(), tag.begin(), tag.end());
		ASSERT_NE(at, room.end());
		// In a small header the 4-byte size stands before the tag, so the block begins four bytes
		// before the match.
		const size_t block = (size_t)(at - room.begin()) - 4;
		// The table after the header: 17 bytes on the PC-Engine, which has neither the byte before
		// x nor the parent; 19 elsewhere.
		const size_t table = block + (row.fromEntry ? 17 : 19);
		// Room for two entries of 3 bytes, a verb number and a 16-bit offset each, and one byte
		// more.
		ASSERT_GE(room.size(), table + 7);
		const Bytes wanted[] = {{0x00}, {0x80, 0x00}};
		for (int i = 0; i < 2; ++i) {
			const size_t entry = table + 3 * i;
			EXPECT_EQ(room[entry], 20 + i);
			const size_t offset = room[entry + 1] | room[entry + 2] << 8;
			// With the block's start taken out, the PC-Engine sum is entry + 3 + offset. For the
			// second verb the entry is at block + 20, so its offset counts from block + 23; in the
			// other release it counts from the block itself.
			const size_t code = block + offset + (row.fromEntry ? entry + 3 - block : 0);
			// The offset comes from the file under test, so the end of the code is checked before
			// the bytes there are read.
			ASSERT_LE(code + wanted[i].size(), room.size());
			EXPECT_EQ(Bytes(room.begin() + code, room.begin() + code + wanted[i].size()), wanted[i])
			    << "verb " << 20 + i;
		}
	}
}

// The names depend on the version, the naming method and the disk of each room. Version 3 writes a
// file for each room and version 4 one for each disk. A disk number without rooms gets no file:
// with both rooms on disk 2 there is an atlantis.002 but no atlantis.001.
TEST(TestGameWriter, NamesTheFilesAsTheEngineLooksThemUp) {
	const struct {
		const char *text;
		std::vector<std::string> files; // index first
	} cases[] = {
	    {"game version=4\nroom 1\nend\nroom 12 disk=2\nend\n", {"000.LFL", "disk01.lec", "disk02.lec"}},
	    {"game version=3\nroom 5\nend\n", {"00.LFL", "05.LFL"}},
	    {"game version=5 pattern=room.%02d method=kGenRoomNumber\nroom 1\nend\nroom 2\nend\n",
	     {"room.00", "room.01", "room.02"}},
	    {"game version=5 pattern=atlantis.%03d\nroom 1 disk=2\nend\nroom 2 disk=2\nend\n",
	     {"atlantis.000", "atlantis.002"}},
	    {"game version=6 he=60 pattern=puttzoo method=kGenHEPc\nroom 1\nend\n", {"puttzoo.he0", "puttzoo.he1"}},
	    {"game version=6 he=60 pattern=Putt-Putt method=kGenMacWithParens\nroom 1\nend\nroom 2 disk=3\nend\n",
	     {"Putt-Putt (0)", "Putt-Putt (1)", "Putt-Putt"}},
	    {"game version=6 he=60 pattern=Putt-Putt method=kGenMacNoParens\nroom 1\nend\n",
	     {"Putt-Putt 0", "Putt-Putt 1"}},
	};
	for (const auto &c : cases) {
		Output out;
		Diag diag;
		ASSERT_TRUE(build(c.text, out, diag)) << c.text << diag.text();
		EXPECT_EQ(out.indexFile, c.files[0]) << c.text;
		for (const std::string &name : c.files)
			EXPECT_EQ(fileOf(out, name).name, name) << c.text;
		// The loop finds missing files only; the count finds files that should not have been
		// written.
		EXPECT_EQ(out.files.size(), c.files.size()) << c.text;
	}
}

// The releases whose music is on CD tracks get a ripped track 1, so that the program does not
// stop at its question about the tracks; cdtracks=none leaves it out.
TEST(TestGameWriter, GivesTheCDReleasesARippedTrack) {
	const struct {
		const char *game;
		bool track;
	} cases[] = {
	    {"game id=monkey gid=11 version=5", true},
	    {"game id=monkey gid=11 version=5 cdtracks=none", false},
	    {"game id=monkey gid=11 version=5 platform=fmtowns", true},
	    {"game id=monkey gid=11 version=5 platform=fmtowns cdtracks=none", false},
	    {"game id=monkey2 gid=12 version=5 platform=fmtowns", false},
	    {"game id=zak gid=16 version=3 platform=fmtowns", true},
	    {"game id=loom gid=7 version=3 platform=fmtowns", true},
	    {"game id=indy3 gid=5 version=3 platform=fmtowns", true},
	    {"game id=indy3 gid=5 version=3", false},
	    {"game id=monkey gid=11 version=5 platform=segacd", false},
	};
	for (const auto &c : cases) {
		const std::string text = std::string(c.game) + "\nroom 1\nend\n";
		Output out;
		Diag diag;
		ASSERT_TRUE(build(text, out, diag)) << text << diag.text();
		// Looks at the names only; what the track contains is not checked here.
		const bool has =
		    std::any_of(out.files.begin(), out.files.end(), [](const OutFile &f) { return f.name == "track1.wav"; });
		EXPECT_EQ(has, c.track) << c.game;
	}
}

// Walks through the container as a reader would: the header leads to the directory, and each
// directory entry to a member's data. The members are also kept in out.inner, which serves as the
// reference for names, order and contents. In the last row the pattern names the container, while
// the members carry the lower-case names.
TEST(TestGameWriter, PacksTheMacintoshContainerTheReleasesShip) {
	const struct {
		const char *text;
		const char *container;
		std::vector<std::string> members;
	} cases[] = {
	    {"game version=6 gid=15 features=mac_container|xor\nroom 1 disk=1\nend\n",
	     "Day of the Tentacle Data",
	     {"tentacle.000", "tentacle.001"}},
	    {"game version=6 gid=14 features=mac_container|demo\nroom 1 disk=1\nend\n",
	     "Sam & Max Demo Data",
	     {"samdemo.000", "samdemo.001"}},
	    {"game version=5 gid=6 features=mac_container pattern=\"Atlantis\"\nroom 1 disk=1\nend\n",
	     "Atlantis",
	     {"atlantis.000", "atlantis.001"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		Output out;
		Diag diag;
		ASSERT_TRUE(build(c.text, out, diag)) << diag.text();
		// The container replaces the separate files; the index and the disk exist only inside it.
		ASSERT_EQ(out.files.size(), 1u);
		const Bytes &box = out.files[0].data;
		EXPECT_EQ(out.files[0].name, c.container);
		ASSERT_EQ(out.inner.size(), c.members.size());
		// Reads a big-endian 32-bit number. The first byte is widened before the shift because a
		// byte of 0x80 or more moved up by 24 does not fit a signed int; the other shifts stay
		// small enough.
		auto be32 = [&](size_t at) {
			return (uint32_t)box[at] << 24 | box[at + 1] << 16 | box[at + 2] << 8 | box[at + 3];
		};
		// The first word gives the directory's position and the second its length, 40 bytes for
		// each member. The directory closes the file, so position and length together must equal
		// the container's size.
		const uint32_t dir = be32(0);
		ASSERT_EQ(be32(4), 40 * c.members.size());
		ASSERT_EQ(dir + 40 * c.members.size(), box.size());
		std::vector<std::string> names;
		for (size_t i = 0; i < c.members.size(); i++) {
			const size_t entry = dir + 40 * i;
			// An entry holds the data's position at 0, its length at 4 and the name from 8 on. The
			// string is read up to the first zero byte, so the name must be terminated within the
			// entry.
			names.push_back(std::string((const char *)box.data() + entry + 8));
			EXPECT_EQ(names.back(), out.inner[i].name);
			const Bytes &want = out.inner[i].data; // as written, scrambled
			// The data must end before the directory starts. Checking this first also keeps the
			// copy in the next line inside the container.
			ASSERT_LE(be32(entry) + be32(entry + 4), dir);
			EXPECT_EQ(Bytes(box.begin() + be32(entry), box.begin() + be32(entry) + be32(entry + 4)), want);
		}
		// The expected names are listed in sorted order, so the rows do not depend on the order of
		// the members in the container.
		std::sort(names.begin(), names.end());
		EXPECT_EQ(names, c.members);
		EXPECT_NE(out.manifest.find(std::string("\"container\": \"") + c.container + "\""), std::string::npos);
	}
}

// A given file is the game's byte for byte, never scrambled: beside the game, or a member of the
// PAK container with the rest.
TEST(TestGameWriter, WritesAGivenFileByteForByte) {
	const Bytes bank = {0x46, 0x53, 0x42, 0x35, 0x00, 0xFF};
	// Both games ask for XOR, so a given file that went through the scrambling with the others
	// would no longer match.
	for (const char *text : {"game version=5 features=xor pattern=dmg.%03d\nroom 1\nend\n",
	                         "game version=6 gid=15 features=xor|pak\nroom 1\nend\n"}) {
		SCOPED_TRACE(text);
		Output out;
		Diag diag;
		ASSERT_TRUE(build(std::string(text) + "file iMUSEClient_VO.fsb hex{ 46 53 42 35 00 FF }\n", out, diag))
		    << diag.text();
		const bool packed = std::string(text).find("pak") != std::string::npos;
		// With a container the single files are listed in out.inner and out.files holds the
		// container alone, so the search must choose its list accordingly.
		const std::vector<OutFile> &files = packed ? out.inner : out.files;
		const OutFile *f = nullptr;
		for (const OutFile &o : files)
			if (o.name == "iMUSEClient_VO.fsb")
				f = &o;
		ASSERT_NE(f, nullptr);
		EXPECT_EQ(f->data, bank);
		if (packed) {
			ASSERT_EQ(out.files.size(), 1u);
			const Bytes &box = out.files[0].data;
			const std::string member = "classic/en/iMUSEClient_VO.fsb";
			// Finding the path and then the bytes as unbroken runs shows that the member is stored
			// as it is, neither scrambled nor packed smaller.
			EXPECT_NE(std::search(box.begin(), box.end(), member.begin(), member.end()), box.end());
			EXPECT_NE(std::search(box.begin(), box.end(), bank.begin(), bank.end()), box.end());
		}
	}
}

// A pattern must hold exactly one place to fill, either the number or, for %s, the name passed as
// third argument, here "g". A doubled percent sign is plain text and does not count, so "a%%b%d"
// with 7 gives "a%b7".
TEST(TestGameWriter, FormatsFileNamePatterns) {
	const struct {
		const char *pattern;
		long n;
		const char *out;
	} cases[] = {{"%02d.LFL", 5, "05.LFL"},        {"%03d.LFL", 900, "900.LFL"},
	             {"monkey.%03d", 1, "monkey.001"}, {"tentacle.%.3d", 0, "tentacle.000"},
	             {"%s.he0", 0, "g.he0"},           {"a%%b%d", 7, "a%b7"}};
	for (const auto &c : cases) {
		std::string out;
		EXPECT_TRUE(formatPattern(c.pattern, c.n, "g", out)) << c.pattern;
		EXPECT_EQ(out, c.out);
	}
	std::string out;
	// Refused in turn are two numbers, a conversion that is not supported, and a pattern with
	// nothing to fill in, which would give the index and the disks the same name.
	EXPECT_FALSE(formatPattern("%d%d", 1, "g", out));
	EXPECT_FALSE(formatPattern("%x", 1, "g", out));
	EXPECT_FALSE(formatPattern("plain", 1, "g", out));
}

// An Amiga iMUSE game's instrument bank: the program table at 16 (no instrument 0x80000000, a
// program of another file 0x80000000 | file), an instrument's ten sample offsets at 552 from 594
// (-1 ends them, the tenth the last sample's end) and each sample's 36-byte header, its data and
// two spare bytes.
TEST(TestGameAmigaBanks, TheBankHoldsItsProgramsSamplesAndReferences) {
	const std::string text = "game id=monkey2 gid=12 version=5 platform=amiga pattern=monkey2.%03d\nroom 1\nend\n"
	                         "amigainstrument 1 5 sine=32 cycles=2 attack=10 decay=300 sustain=48 high=59\n"
	                         "amigainstrument 1 5 sine=16 cycles=1 low=60 type=1\n"
	                         "amigainstrument 1 4 in=2\n";
	Output out;
	Diag diag;
	ASSERT_TRUE(build(text, out, diag)) << diag.text();
	const Bytes &b = fileOf(out, "amiga1.ims").plain;
	// Reads n bytes as a big-endian number. Bytes past the end count as zero, so a bank that is
	// too short fails a comparison instead of being read out of bounds.
	auto be = [&](size_t at, int n) {
		uint32_t v = 0;
		for (int i = 0; i < n; ++i)
			v = v << 8 | (at + i < b.size() ? b[at + i] : 0);
		return v;
	};
	// The program table takes 512 bytes after the first 16, four for each of 128 programs; an
	// instrument must follow it.
	ASSERT_GT(b.size(), 16u + 512u);
	EXPECT_EQ(be(16 + 4 * 0, 4), 0x80000000u);
	EXPECT_EQ(be(16 + 4 * 4, 4), 0x80000002u);
	// A sample's span is its header, its data and the two spare bytes. The first has 32 bytes a
	// cycle for 2 cycles, 36 + 64 + 2 = 102; the second has 16 for 1 cycle, 36 + 16 + 2 = 54.
	const uint32_t o = be(16 + 4 * 5, 4), span0 = 36 + 64 + 2, span1 = 36 + 16 + 2;
	// The one instrument closes the file, so the size also shows that the reference to the other
	// file added nothing after it.
	ASSERT_EQ(b.size(), o + 594 + span0 + span1);
	// The offsets count from the end of the instrument's 594-byte head, so the first is 0 and the
	// second 102. The third is the end mark, and the tenth, at 552 + 4 * 9 = 588, is 102 + 54 =
	// 156.
	EXPECT_EQ(be(o + 552, 4), 0u);
	EXPECT_EQ(be(o + 556, 4), span0);
	EXPECT_EQ(be(o + 560, 4), 0xFFFFFFFFu);
	EXPECT_EQ(be(o + 588, 4), span0 + span1) << "the tenth offset ends the last sample";
	const size_t s0 = o + 594, s1 = s0 + span0;
	// base period, base note, low and high key, sustain, type; loop start and end; attack,
	// release, release flag, decay.
	EXPECT_EQ((std::vector<uint32_t>{be(s0, 2), be(s0 + 2, 2), be(s0 + 4, 2), be(s0 + 6, 2), be(s0 + 8, 2),
	                                 be(s0 + 10, 2), be(s0 + 28, 2), be(s0 + 34, 2)}),
	          (std::vector<uint32_t>{428, 60, 0, 59, 48, 0, 10, 300}));
	EXPECT_EQ((std::vector<uint32_t>{be(s1 + 4, 2), be(s1 + 6, 2), be(s1 + 10, 2)}),
	          (std::vector<uint32_t>{60, 127, 1}));
	// A quarter period into the sine it is at its height.
	EXPECT_EQ(b[s0 + 36], 0);
	// With 32 bytes a cycle the top is at byte 8 and the bottom at byte 24. The description gives
	// no amplitude, so the height is the default of 100.
	EXPECT_EQ(b[s0 + 36 + 8], 100);
	// Samples are signed but the file's bytes are not: -100 is stored as 156, and the cast turns
	// it back before the comparison.
	EXPECT_EQ((int8_t)b[s0 + 36 + 24], -100);
	// A reference alone must not create the bank it points to; only programs whose samples are
	// described here get a file.
	for (const OutFile &f : out.files)
		EXPECT_NE(f.name, "amiga2.ims") << "no program lies in file 2";
}

} // namespace
} // namespace testgame
