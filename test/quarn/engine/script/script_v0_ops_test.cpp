// The version-0 instruction set on the script rig: the table against its transcription, the
// one-byte decoders, each handler family's edge cases as rows, the bad input they stop at, and
// every instruction reading exactly its operands.

#include "opcode_names.h"
#include "opcodes.h"
#include "script_rig.h"
#include "script_v5_rows.h"

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/resource/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using QuarnTest::contains;
using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

// The cast is unchecked, so the rig must hold a version-0 engine. V0Rig guarantees that by
// constructing its base with version 0.
QuarnEngine_v0 &v0(ScriptRig &rig) {
	return static_cast<QuarnEngine_v0 &>(rig.vm());
}

// Reads the variable array directly, so a check sees the stored number without going through the
// interpreter's own operand decoding.
int var(ScriptRig &rig, int n) {
	return rig.vm()._quarnVars[n];
}

// Actor n in `room`, the current room being 1.
Actor *inRoom(ScriptRig &rig, int n, int room) {
	rig.vm()._currentRoom = 1;
	// The room is written straight into the actor, so nothing is loaded or shown by the move. Rows
	// pass 1 to have the actor present and another number to have it away.
	rig.vm()._actors[n]->_room = (byte)room;
	return rig.vm()._actors[n];
}

// A C64 rig with actors and objects; V100 marks that the code went on past the instruction.
struct V0Rig : ScriptRig {
	explicit V0Rig(Common::Platform platform = Common::kPlatformC64) : ScriptRig(0, 0, GID_MANIAC, platform) {
		prepareActorsAndObjects();
	}
	// Runs the code as script 1 and returns the fatal message, or an empty string when there was
	// none. V100 is cleared first, so one rig can be run several times and a mark left by an
	// earlier run cannot count for a later one.
	std::string runMarked(const std::string &code) {
		vm()._quarnVars[100] = 0;
		return runAs(1, code + "\nmove V100, 1\nstopObjectCode");
	}
};

// ---- The table and the decoders ----

TEST(ScriptV0Table, EveryByteHasItsTranscribedHandler) {
	V0Rig rig;
	QuarnTest::expectTableMatches(rig.vm(), VANTREL_OPCODE_NAMES_V0, 256);
	std::map<std::string, int> counts;
	for (int b = 0; b < 256; ++b)
		++counts[rig.vm().getOpcodeName(b)];
	// These totals stand apart from the transcription: the same slip in both tables would pass the
	// comparison above, but would change a count here if it touched either handler.
	EXPECT_EQ(counts["o_stopCurrentScript"], 46);
	EXPECT_EQ(counts["o_nop"], 5);
}

TEST(ScriptV0Decoders, OperandsAreBytesAndJumpsStaySixteenBits) {
	V0Rig rig;
	QuarnEngine &vm = rig.vm();
	// 0x1A V20 0xC8: a word operand is the byte, zero-extended.
	EXPECT_EQ(rig.runMarked("db 0x1A, 20, 0xC8"), "");
	// 0xC8 is 200. A sign-extended byte would give -56 instead.
	EXPECT_EQ(var(rig, 20), 200);
	EXPECT_EQ(var(rig, 100), 1);
	// A backward jump of 0xFFF9 (-7) from a conditional test: it reads two bytes and loops until
	// V21 passes 3.
	vm._quarnVars[21] = 0;
	// The jump is taken while 3 is not less than V21. The increments give 1, 2 and 3, each jumping
	// back to top, then 4, which falls through to the mark.
	EXPECT_EQ(rig.runMarked("top: increment V21\nisLess V21, 3, top"), "");
	EXPECT_EQ(var(rig, 21), 4);
	EXPECT_EQ(var(rig, 100), 1);
	const std::vector<byte> back = ScriptRig::assemble(0, "top: increment V21\nisLess V21, 3, top");
	// Two bytes for increment (opcode, variable) and five for isLess (opcode, variable, one-byte
	// operand, two-byte jump). The distance counts from the end of the instruction, offset 7, back
	// to offset 0, and is stored low byte first in bytes 5 and 6.
	ASSERT_EQ(back.size(), 2u + 5u);
	EXPECT_EQ(back[5] | back[6] << 8, 0x10000 - 7);
}

TEST(ScriptV0Decoders, BitSixtyFourNamesTheNumberOfTheSentencesObject) {
	// The high byte is the object's type and the low byte its number. The state table is indexed
	// by the number alone, so both types must lock entry 5.
	for (int cmdObject : {0x105, 0x205}) {
		SCOPED_TRACE(cmdObject);
		V0Rig rig;
		v0(rig)._cmdObject = cmdObject;
		rig.vm()._objectStateTable[5] = 0;
		EXPECT_EQ(rig.runMarked("setStateLocked cmd"), "");
		EXPECT_EQ(rig.vm()._objectStateTable[5], 0x04);
		EXPECT_EQ(var(rig, 100), 1);
	}
	// Without the bit the object is the next byte; a locked object takes the jump.
	V0Rig rig;
	// V30 stays 0 only if the jump passes over the move, so this checks the lock being written and
	// then being read back.
	EXPECT_EQ(rig.runMarked("setStateLocked 7\nifStateLocked 7, skip\nmove V30, 1\nskip:"), "");
	EXPECT_EQ(rig.vm()._objectStateTable[7], 0x04);
	EXPECT_EQ(var(rig, 30), 0);
}

TEST(ScriptV0Decoders, MessagesBreakAtSlashesAndSpaceAfterBitSeven) {
	const struct {
		Common::Platform platform;
		int xpos, right;
	} platforms[] = {{Common::kPlatformC64, 1, 320}, {Common::kPlatformApple2, 0, 319}};
	for (const auto &p : platforms) {
		SCOPED_TRACE(p.xpos);
		V0Rig rig(p.platform);
		// 0x14 is print and 0xFF its actor. 0xC1 is 'A' with bit seven set, giving "A" and a
		// space; 0x42 is a plain "B"; 0xAF is a slash with bit seven set, giving a line break and
		// then a space; 0x43 is "C" and 0 ends the message.
		EXPECT_EQ(rig.runMarked("db 0x14, 0xFF, 0xC1, 0x42, 0xAF, 0x43, 0"), "");
		EXPECT_STREQ((const char *)rig.vm()._charsetBuffer, "A B\r C");
		EXPECT_EQ(rig.vm()._string[0].xpos, p.xpos);
		EXPECT_EQ(rig.vm()._string[0].right, p.right);
		EXPECT_EQ(rig.vm()._string[0].color, 14) << "narration";
	}
}

// The message buffer holds 520 bytes, but the talk buffer only 512: a message is cut to what both
// hold.
TEST(ScriptV0Decoders, ALongMessageStopsAtItsBuffer) {
	V0Rig rig;
	// 600 letters exceed both buffers. What is kept is 511 characters and the terminator, but the
	// reader must still consume the rest up to the closing zero, or the leftover letters would run
	// as opcodes and V100 would not be set.
	EXPECT_EQ(rig.runMarked("print 255, \"" + std::string(600, 'A') + "\""), "");
	EXPECT_EQ(var(rig, 100), 1) << "the whole message is read";
	bool warned = false;
	for (const std::string &w : rig.harness().warnings())
		warned = warned || contains(w, "message longer than 511 bytes");
	EXPECT_TRUE(warned);
}

// ---- The handlers ----

struct V0Row {
	const char *name;
	std::string code;
	std::function<void(ScriptRig &)> setup;
	std::function<void(ScriptRig &)> check;
};

TEST(ScriptV0Handlers, EdgeCases) {
	// The ifEqual and ifNotEqual rows fall through when their test holds and jump to skip when it
	// fails, so V30 is 1 for a true test. Comparing 3 with 0x203 gives 1 through 0xE4, which
	// matches on the number, and 0 through 0x64, which compares the type as well.
	const V0Row rows[] = {
	    {"setMode 0 hides the interface", "setMode 0", [](ScriptRig &) {},
	     [](ScriptRig &r) {
		     EXPECT_EQ(v0(r)._currentMode, 0);
		     EXPECT_EQ(r.vm()._userState & 0x20, 0);
	     }},
	    {"setMode 1 freezes the others", "setMode 1", [](ScriptRig &) {},
	     [](ScriptRig &r) { EXPECT_EQ(v0(r)._currentMode, 1); }},
	    {"setMode 2 and 3 show the sentence line", "setMode 3", [](ScriptRig &) {},
	     [](ScriptRig &r) {
		     EXPECT_EQ(v0(r)._currentMode, 3);
		     EXPECT_NE(r.vm()._userState & 0x20, 0);
	     }},
	    {"doSentence 0xFE 0xFF swaps the command's objects", "doSentence 5, 0xFE, 0xFF",
	     [](ScriptRig &r) {
		     v0(r)._cmdObject = 0x107;
		     v0(r)._cmdObject2 = 0x203;
	     },
	     [](ScriptRig &r) {
		     // 0xFE stands for _cmdObject and 0xFF for _cmdObject2, so 0x107 arrives as objectA
		     // and 0x203 as objectB, types included.
		     ASSERT_EQ(r.vm()._sentenceNum, 1);
		     EXPECT_EQ(r.vm()._sentence[0].verb, 5);
		     EXPECT_EQ(r.vm()._sentence[0].objectA, 0x107);
		     EXPECT_EQ(r.vm()._sentence[0].objectB, 0x203);
	     }},
	    {"doSentence's bits give object types", "doSentence 5, 1:9, 4", [](ScriptRig &) {},
	     [](ScriptRig &r) {
		     ASSERT_EQ(r.vm()._sentenceNum, 1);
		     // 1:9 is type 1, number 9, stored as 1 * 256 + 9 = 0x109. The plain 4 has type 0 and
		     // stays 4.
		     EXPECT_EQ(r.vm()._sentence[0].objectA, 0x109);
		     EXPECT_EQ(r.vm()._sentence[0].objectB, 4);
	     }},
	    {"0xE4 matches a typed second object", "ifEqualActiveObject2@0xE4 3, skip\nmove V30, 1\nskip:",
	     [](ScriptRig &r) { v0(r)._cmdObject2 = 0x203; }, [](ScriptRig &r) { EXPECT_EQ(var(r, 30), 1); }},
	    {"0x64 does not", "ifEqualActiveObject2 3, skip\nmove V30, 1\nskip:",
	     [](ScriptRig &r) { v0(r)._cmdObject2 = 0x203; }, [](ScriptRig &r) { EXPECT_EQ(var(r, 30), 0); }},
	    {"ifNotEqual with a plain match", "ifNotEqualActiveObject2 3, skip\nmove V30, 1\nskip:",
	     [](ScriptRig &r) { v0(r)._cmdObject2 = 3; }, [](ScriptRig &r) { EXPECT_EQ(var(r, 30), 0); }},
	    {"putActorAtObject of a missing object: (30, 60)", "putActorAtObject 2, 77",
	     [](ScriptRig &r) { r.vm()._actors[2]->_room = 1; },
	     [](ScriptRig &r) {
		     EXPECT_EQ(r.vm()._actors[2]->_pos, Common::Point(30, 60));
		     EXPECT_EQ(r.vm()._actors[2]->_room, 1);
	     }},
	    {"getClosestActor 0x26 looks at actors 7..1, the higher on a tie", "getClosestActor V30, 2",
	     [](ScriptRig &r) {
		     // Kids together in a room other than the current one are all at distance 0.
		     r.vm()._currentRoom = 1;
		     for (int i = 1; i < r.vm()._numActors; ++i)
			     r.vm()._actors[i]->_room = 2;
	     },
	     [](ScriptRig &r) { EXPECT_EQ(var(r, 30), 7); }},
	    {"setBitVar with bit 9 changes nothing", "setBitVar 4, 9, 1\nsetBitVar 5, 3, 1\ngetBitVar V30, 5, 3",
	     [](ScriptRig &) {},
	     [](ScriptRig &r) {
		     // Each entry is one byte, so bit 9 has no place in it and the write is dropped. Bit 3
		     // of entry 5 is 1 << 3 = 0x08, and reading it back gives 1.
		     EXPECT_EQ(r.vm()._bitVars[4], 0);
		     EXPECT_EQ(r.vm()._bitVars[5], 0x08);
		     EXPECT_EQ(var(r, 30), 1);
	     }},
	    {"getBitVar of bit 9 reads 0", "getBitVar V30, 5, 9", [](ScriptRig &r) { r.vm()._bitVars[5] = 0xFF; },
	     [](ScriptRig &r) { EXPECT_EQ(var(r, 30), 0); }},
	    {"lights 3 makes the room dark", "lights 3", [](ScriptRig &r) { v0(r)._currentLights = 11; },
	     [](ScriptRig &r) {
		     // The setup starts from 11, the lit value, so the 0 here can only come from the
		     // instruction.
		     EXPECT_EQ(v0(r)._currentLights, 0);
		     EXPECT_TRUE(r.vm()._fullRedraw);
	     }},
	    {"lights 1 and 2", "lights 1\nmove V30, 0\nlights 2", [](ScriptRig &) {},
	     [](ScriptRig &r) { EXPECT_EQ(v0(r)._currentLights, 11); }},
	    {"setActorBitVar 0x40 freezes and stops the kid", "setActorBitVar 3, 0x40, 1\ngetActorBitVar V30, 3, 0x40",
	     [](ScriptRig &r) { r.vm()._actors[3]->_moving = 1; },
	     [](ScriptRig &r) {
		     EXPECT_EQ(r.vm()._actors[3]->_stateFlags & 0x40, 0x40);
		     // The flag alone would leave the walk running: _moving was 1 before the instruction
		     // and must have become 2.
		     EXPECT_EQ(r.vm()._actors[3]->_moving, 2) << "standing";
		     EXPECT_EQ(var(r, 30), 1);
	     }},
	    {"setActorBitVar past the actors is ignored", "setActorBitVar 200, 0x40, 1", [](ScriptRig &) {},
	     [](ScriptRig &) {}},
	    {"animateActor 0xFE and 0xFD set the talk state", "animateActor 3, 0xFE, 2", [](ScriptRig &) {},
	     [](ScriptRig &r) {
		     auto *a = static_cast<Actor_v0 *>(r.vm()._actors[3]);
		     EXPECT_EQ(a->_talkFlags, 0x80);
		     EXPECT_EQ(a->_frameRepeat, 2);
	     }},
	    // Any other animation is a costume command: in the room it goes to the loader and the
	    // walk and stand commands face their way; away from it only a stand command turns.
	    {"animateActor 5 in the room: stand facing right", "animateActor 3, 5, 2",
	     [](ScriptRig &r) { inRoom(r, 3, 1); },
	     [](ScriptRig &r) {
		     auto *a = static_cast<Actor_v0 *>(r.vm()._actors[3]);
		     EXPECT_EQ(a->_pendingCommand, 5);
		     EXPECT_EQ(a->_facing, 90);
		     EXPECT_EQ(a->_frameRepeat, 2) << "the repeat count is the operand's, not a restart";
	     }},
	    {"animateActor 14 in the room: a head command keeps the facing", "animateActor 3, 14, 4",
	     [](ScriptRig &r) { inRoom(r, 3, 1)->_facing = 270; },
	     [](ScriptRig &r) {
		     auto *a = static_cast<Actor_v0 *>(r.vm()._actors[3]);
		     EXPECT_EQ(a->_pendingCommand, 14);
		     EXPECT_EQ(a->_facing, 270);
		     EXPECT_EQ(a->_frameRepeat, 4);
	     }},
	    {"animateActor 1 away from the room changes nothing", "animateActor 3, 1, 2",
	     [](ScriptRig &r) { inRoom(r, 3, 2)->_facing = 180; },
	     [](ScriptRig &r) {
		     auto *a = static_cast<Actor_v0 *>(r.vm()._actors[3]);
		     // 255 means that no command is waiting, so this shows the loader was given nothing.
		     EXPECT_EQ(a->_pendingCommand, 255);
		     EXPECT_EQ(a->_facing, 180);
	     }},
	    {"animateActor 6 away from the room still turns", "animateActor 3, 6, 2",
	     [](ScriptRig &r) { inRoom(r, 3, 2)->_facing = 90; },
	     [](ScriptRig &r) {
		     auto *a = static_cast<Actor_v0 *>(r.vm()._actors[3]);
		     EXPECT_EQ(a->_pendingCommand, 255);
		     EXPECT_EQ(a->_facing, 180);
	     }},
	    {"animateActor 0xFF stops the kid", "animateActor 3, 0xFF, 1",
	     [](ScriptRig &r) { r.vm()._actors[3]->_moving = 1; },
	     [](ScriptRig &r) { EXPECT_EQ(r.vm()._actors[3]->_moving & 0x7F, 2) << "standing"; }},
	    {"setOwnerOf 0 is the command's object", "setOwnerOf 0, 4", [](ScriptRig &r) { v0(r)._cmdObject = 12; },
	     [](ScriptRig &r) { EXPECT_EQ(r.vm()._objectOwnerTable[12], 4); }},
	    {"getObjectOwner", "getObjectOwner V30, 12", [](ScriptRig &r) { r.vm()._objectOwnerTable[12] = 6; },
	     [](ScriptRig &r) { EXPECT_EQ(var(r, 30), 6); }},
	    {"stopCurrentScript ends the script", "stopCurrentScript\nmove V30, 1", [](ScriptRig &) {},
	     [](ScriptRig &r) { EXPECT_EQ(var(r, 30), 0); }},
	};
	for (const V0Row &row : rows) {
		SCOPED_TRACE(row.name);
		V0Rig rig;
		row.setup(rig);
		// rfind with position 0 is a starts-with test. A row that begins by ending its script
		// never reaches the move, so V100 must stay 0 for it; any other row must set it.
		const bool ends = row.code.rfind("stopCurrentScript", 0) == 0;
		EXPECT_EQ(rig.runMarked(row.code), "");
		EXPECT_EQ(var(rig, 100), ends ? 0 : 1);
		row.check(rig);
	}
}

TEST(ScriptV0Handlers, CutsceneKeepsTheModeAndRoomAndItsEndReturns) {
	V0Rig rig;
	QuarnEngine_v0 &vm = v0(rig);
	vm._currentRoom = 1;
	vm._quarnVars[vm.VAR_EGO] = 3;
	EXPECT_EQ(rig.runMarked("setMode 3\ncutscene"), "");
	EXPECT_EQ(vm._currentMode, 0);
	// Slot 0 holds the mode from before the cutscene and slot 2 the room. The mode itself has
	// already dropped to 0, so these slots are what the end has to restore from.
	EXPECT_EQ(vm._cutsceneData[0], 3);
	EXPECT_EQ(vm._cutsceneData[2], 1);
	EXPECT_EQ(vm._activeVerb, 13);
	// This is a separate run on the same rig: the saved values live in the engine, not in the
	// script that opened the cutscene.
	EXPECT_EQ(rig.runMarked("endCutscene"), "");
	EXPECT_EQ(vm._currentMode, 3);
	EXPECT_TRUE(vm._redrawSentenceLine);
}

TEST(ScriptV0Handlers, TheSentenceLineShowsFortyCountedCharacters) {
	V0Rig rig;
	QuarnEngine_v0 &vm = v0(rig);
	// drawSentenceLine is called directly here, so the interface bit that setMode 3 would turn on
	// is set by hand.
	vm._userState = 0x20;
	// Verb 13's text: ten fillers and 50 letters.
	const std::string text = std::string(10, '@') + std::string(50, 'x');
	// Slot 13 must exist before a resource can be created in it, so the verb table is allocated
	// only if it is still too short.
	if (vm._res->_types[rtVerb].size() <= 13)
		vm._res->allocResTypeData(rtVerb, 0, 100, kResModeDynamic);
	vm._res->createResource(rtVerb, 13, (uint32)text.size() + 1);
	memcpy(vm.getResourceAddress(rtVerb, 13), text.c_str(), text.size() + 1);
	vm._activeVerb = 13;
	vm._activeObject = 0;
	vm.drawSentenceLine();
	// The sentence buffer keeps all 60 characters. The cut to forty is made later, by
	// sentenceLineText.
	EXPECT_EQ(std::string(vm._sentenceBuf), text);
	byte line[88];
	QuarnEngine_v0::sentenceLineText(vm._sentenceBuf, line);
	// Fillers are copied but not counted, so ten of them and forty letters give a line of 50
	// characters, and the last ten letters are dropped.
	EXPECT_STREQ((const char *)line, (std::string(10, '@') + std::string(40, 'x')).c_str());
	// Fillers beyond what the buffer holds are cut at its end.
	QuarnEngine_v0::sentenceLineText(std::string(200, '@').c_str(), line);
	// 200 fillers never reach the count of forty, so only the size of the buffer stops the copy:
	// 87 characters and the terminator fill its 88 bytes.
	EXPECT_EQ(strlen((const char *)line), 87u);
	EXPECT_FALSE(vm._redrawSentenceLine);
	EXPECT_EQ(vm._string[2].xpos, 1);
	EXPECT_EQ(vm._string[2].color, 16);
	// A verb without its text draws the rest and warns.
	vm._activeVerb = 5;
	vm.drawSentenceLine();
	bool warned = false;
	for (const std::string &w : rig.harness().warnings())
		warned = warned || contains(w, "verb 5 has no text");
	EXPECT_TRUE(warned);
}

TEST(ScriptV0Handlers, BadInputIsRefused) {
	const struct {
		const char *name;
		const char *code;
		const char *fatal;
	} rows[] = {
	    {"setMode 4", "setMode 4", "Invalid mode: 4"},
	    {"a bit-variable byte past the table", "setBitVar V30, 1, 1", "bit variable byte 3000 is out of bounds"},
	    {"a bit-variable byte read past the table", "getBitVar V31, V30, 1", "bit variable byte 3000 is out of bounds"},
	    {"a bad actor", "getActorMoving V30, 200", "Invalid actor 200 in o_getActorMoving"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		V0Rig rig;
		// An operand in the code is a single byte, so an index as large as 3000 can only arrive
		// through a variable. Rows that use V30 as a destination are not affected.
		rig.vm()._quarnVars[30] = 3000;
		const std::string fatal = rig.runMarked(row.code);
		EXPECT_TRUE(contains(fatal, row.fatal)) << fatal;
	}
}

// ---- Operand lengths ----

// Every byte, its operands of value 1 in the forms its parameter bits give, then a move of 1
// into V100: the move runs only when the instruction read exactly its operands.
std::vector<byte> sweepInstruction(const testgame::OpcodeDef &def, byte opcode) {
	std::vector<byte> out = {opcode};
	int bit = 0;
	for (const char *c = def.sig; *c; ++c) {
		switch (*c) {
			case 'B':
			case 'W':
			case 'T':
				++bit;
				// One byte serves both forms: it is either the value 1 or the number of variable
				// V1, which the sweep sets to 1.
				out.push_back(1);
				break;
			case 'A':
				// With bit 0x40 set the object comes from the sentence and no byte follows. Adding
				// one would leave a stray 1 to be run as an opcode.
				if (!(opcode & 0x40))
					out.push_back(1);
				break;
			case 'r':
			case 'v':
			case 'b':
				out.push_back(1);
				break;
			case 'j':
				// A distance of zero lands on the next instruction, so the mark is reached whether
				// or not the jump is taken.
				out.push_back(0);
				out.push_back(0);
				break;
			case 'm':
			case 's':
				out.push_back('A');
				out.push_back(0);
				break;
			default:
				return {};
		}
	}
	(void)bit;
	return out;
}

TEST(ScriptV0Table, EveryInstructionReadsExactlyItsOperands) {
	// These leave the sweep's reach: rooms and sounds the rig lacks, the yields and waits, the cutscene's
	// freezing, the override's jump taken as its own, the script's own end.
	const std::set<std::string> elsewhere = {
	    "loadRoom",     "loadRoomWithEgo", "restart",           "cutscene",     "endCutscene",   "breakHere",
	    "delay",        "stopObjectCode",  "stopCurrentScript", "saveLoadGame", "beginOverride", "setMode",
	    "pickupObject", "setObjectName",   "loadRoomResource",  "loadSound",    "loadCostume",   "loadScript"};
	int swept = 0;
	for (const testgame::OpcodeDef &def : testgame::opcodeTable(testgame::kAsmV0)) {
		if (elsewhere.count(def.name))
			continue;
		for (byte opcode : def.bytes) {
			std::vector<byte> code = sweepInstruction(def, opcode);
			ASSERT_FALSE(code.empty()) << def.name;
			SCOPED_TRACE(std::string(def.name) + " " + std::to_string(opcode));
			V0Rig rig;
			QuarnEngine &vm = rig.vm();
			vm._quarnVars[1] = 1;
			vm._numVerbs = 30;
			vm._verbs.resize(30);
			// Operands of 1 can name script 1, so it exists and ends at once. The instruction
			// under test runs as script 3 and does not overwrite it.
			rig.setScript(1, "stopObjectCode");
			// move V100, 1 and then stopObjectCode. If the instruction reads a byte too few, its
			// last operand runs as an opcode; if it reads one too many, it swallows the 0x1A and
			// 100 runs as one.
			const std::vector<byte> mark = {0x1A, 100, 1, 0x00};
			code.insert(code.end(), mark.begin(), mark.end());
			rig.setScriptBytes(3, code);
			vm._quarnVars[100] = 0;
			const std::string fatal = rig.expectFatal([&] {
				vm.runScript(3, false, false, nullptr);
				// An instruction may give up its turn before the mark is reached, so the scripts
				// get up to three more frames, stopping as soon as V100 is set.
				for (int frame = 0; frame < 3 && vm._quarnVars[100] == 0; ++frame)
					vm.runAllScripts();
			});
			EXPECT_EQ(fatal, "");
			EXPECT_EQ(vm._quarnVars[100], 1);
			++swept;
		}
	}
	// A floor on the count: with an empty table or an exclusion list that caught too much, the
	// loops would otherwise pass without testing anything.
	EXPECT_GT(swept, 150);
}

} // namespace
