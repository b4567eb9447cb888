// Sentences and verb entry points: the stack and the sentence script, every layout of an
// object's verb table with its bounds, the start of object code (runObjectScript and
// startObject), and the version-0 sentences the engine runs itself.
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/util.h"
#include "script_rig.h"

#include <gtest/gtest.h>

namespace {

using Quarn::QuarnEngine;
using Quarn::QuarnEngine_v0;
using QuarnTest::Harness;
using QuarnTest::ScriptRig;

typedef std::vector<byte> Bytes;

int var(ScriptRig &rig, int n) {
	return rig.vm()._quarnVars[n];
}

// Writes four bytes, highest first, over bytes that must already exist: the vector is not grown,
// so the caller sizes it to at least at + 4.
void put32be(Bytes &b, size_t at, uint32 v) {
	b[at] = (byte)(v >> 24);
	b[at + 1] = (byte)(v >> 16);
	b[at + 2] = (byte)(v >> 8);
	b[at + 3] = (byte)v;
}

// The size field counts the 8 header bytes as well as the payload, so a 13-byte payload is stored
// with size 21. Blocks nest by passing one finished block as the payload of another.
Bytes bigBlock(const char *tag, const Bytes &payload) {
	Bytes b(tag, tag + 4);
	b.resize(8);
	put32be(b, 4, (uint32)(8 + payload.size()));
	b.insert(b.end(), payload.begin(), payload.end());
	return b;
}

// A version-5 code block: CDHD (21 bytes, so the VERB block starts at 29), then VERB with the
// table and code given. Offsets in the table count from the VERB block.
const int kVerbBlockAt = 29;
// The VERB block starts at 8 (OBCD header) + 21 (CDHD) = 29, which is what kVerbBlockAt states.
// The object number goes low byte first into the start of the CDHD payload. A table offset of 0x10
// therefore means byte 29 + 16 = 45 of the whole block.
Bytes v5CodeBlock(int object, const Bytes &verbPayload) {
	// 13 bytes and the 8-byte header make the 21 that kVerbBlockAt relies on; another length here
	// moves the VERB block and every expected entry point with it.
	Bytes cdhd(13, 0);
	cdhd[0] = (byte)object;
	cdhd[1] = (byte)(object >> 8);
	Bytes obcd = bigBlock("CDHD", cdhd);
	const Bytes verb = bigBlock("VERB", verbPayload);
	obcd.insert(obcd.end(), verb.begin(), verb.end());
	return bigBlock("OBCD", obcd);
}

// A small-header or old-bundle code block: its size field, zeros up to the table, the table
// and what follows.
Bytes smallCodeBlock(int sizeBytes, int tableAt, int numberAt, int object, const Bytes &tail) {
	// numberAt must lie after the size field and at least two bytes before tableAt, or the object
	// number would overwrite the size or the table.
	Bytes b((size_t)tableAt, 0);
	b.insert(b.end(), tail.begin(), tail.end());
	// The size is taken after the tail is in, so it covers the whole block, and it is stored low
	// byte first: a table at 17 with a 4-byte tail gives 21, stored as 21, 0 in a two-byte field.
	for (int i = 0; i < sizeBytes; ++i)
		b[i] = (byte)(b.size() >> (8 * i));
	b[numberAt] = (byte)object;
	b[numberAt + 1] = (byte)(object >> 8);
	return b;
}

void giveObjectTable(QuarnEngine &vm);

// Makes the owner table and the eight inventory slots on first use, so slot must be 0 to 7. The
// object's owner is not set here; a test that depends on it writes the table itself. An empty
// block leaves the slot naming an object that has no code, which one of the damaged rows needs.
void putInInventory(ScriptRig &rig, int slot, int object, const Bytes &block) {
	QuarnEngine &vm = rig.vm();
	if (!vm._objectOwnerTable)
		giveObjectTable(vm);
	if (!vm._inventory) {
		vm._numInventory = 8;
		vm._inventory = (uint16 *)Quarn::reallocateZeroed(nullptr, 8, sizeof(uint16));
	}
	vm._inventory[slot] = (uint16)object;
	if (!block.empty())
		rig.code().put(Quarn::WIO_INVENTORY, slot, block);
}

// All owners start as 0, and 1100 entries leave room for the highest object used here, 1047. Call
// it before setting owners: a second call puts a fresh table in place and the owners already
// written are lost.
void giveObjectTable(QuarnEngine &vm) {
	vm._numGlobalObjects = 1100;
	vm._objectOwnerTable = (byte *)Quarn::reallocateZeroed(nullptr, 1100, 1);
}

// ---- Verb entry points ----

TEST(QuarnVerbEntrypoint, EveryTableLayout) {
	// Each row gives a table, the verb asked for and the offset expected from the start of the
	// code block. In the PC-Engine row the entry for verb 5 is the second of two three-byte
	// entries, so it ends at 17 + 6 = 23 and the answer is 0x40 + 23 = 87. The two version-0 rows
	// belong together: 0x0F answers for verb 5, while 0xFF does not.
	const struct {
		const char *name;
		int version;
		uint32 features;
		byte id;
		Common::Platform platform;
		Bytes block;
		int entry, expected;
	} rows[] = {
	    {"version 5, the verb's entry", 5, 0, Harness::kTestGameIdByte, Common::kPlatformDOS,
	     v5CodeBlock(100, {2, 0x10, 0x00, 0xFF, 0x20, 0x00, 0}), 2, 0x10 + kVerbBlockAt},
	    {"version 5, the wildcard answers other verbs", 5, 0, Harness::kTestGameIdByte, Common::kPlatformDOS,
	     v5CodeBlock(100, {2, 0x10, 0x00, 0xFF, 0x20, 0x00, 0}), 7, 0x20 + kVerbBlockAt},
	    {"version 5, a sixteen-bit offset", 5, 0, Harness::kTestGameIdByte, Common::kPlatformDOS,
	     v5CodeBlock(100, {3, 0x34, 0x12, 0}), 3, 0x1234 + kVerbBlockAt},
	    {"version 5, no such verb", 5, 0, Harness::kTestGameIdByte, Common::kPlatformDOS,
	     v5CodeBlock(100, {2, 0x10, 0x00, 0}), 3, 0},
	    {"version 4, the small header's table at 19", 4, 0, Harness::kTestGameIdByte, Common::kPlatformDOS,
	     smallCodeBlock(4, 19, 6, 100, {5, 0x40, 0x00, 0}), 5, 0x40},
	    {"old version 3, the table at 17", 3, 0, Harness::kTestGameIdByte, Common::kPlatformDOS,
	     smallCodeBlock(2, 17, 4, 100, {5, 0x40, 0x01, 0}), 5, 0x140},
	    {"PC-Engine Loom counts from the entry's end", 4, 0, Quarn::GID_LOOM, Common::kPlatformPCEngine,
	     smallCodeBlock(4, 17, 6, 100, {9, 0x05, 0x00, 5, 0x40, 0x00, 0}), 5, 0x40 + 17 + 6},
	    {"version 2, two-byte entries at 15", 2, 0, Harness::kTestGameIdByte, Common::kPlatformDOS,
	     smallCodeBlock(2, 15, 4, 100, {8, 0x33, 11, 0x44, 0}), 11, 0x44},
	    {"version 2, the wildcard", 2, 0, Harness::kTestGameIdByte, Common::kPlatformDOS,
	     smallCodeBlock(2, 15, 4, 100, {8, 0x33, 0xFF, 0x44, 0}), 3, 0x44},
	    {"version 0, table at 14 and wildcard 0x0F", 0, 0, Harness::kTestGameIdByte, Common::kPlatformC64,
	     smallCodeBlock(2, 14, 4, 100, {8, 0x33, 0x0F, 0x22, 0}), 5, 0x22},
	    {"version 0, 0xFF is an ordinary verb", 0, 0, Harness::kTestGameIdByte, Common::kPlatformC64,
	     smallCodeBlock(2, 14, 4, 100, {0xFF, 0x33, 0}), 5, 0},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(row.version, row.features, row.id, row.platform);
		putInInventory(rig, 2, 100, row.block);
		// Starts at -1 because 0 is a real answer (no code for this verb); a call cut short by a
		// fatal error then cannot pass for one.
		int got = -1;
		EXPECT_EQ(rig.expectFatal([&] { got = rig.vm().getVerbEntrypoint(100, row.entry); }), "");
		EXPECT_EQ(got, row.expected);
	}
}

// A bad table must cost a warning and the answer 0, not a fatal error. The rows break the block in
// different places: the end marker, the last entry, the VERB block itself, the outer size, or the
// whole code block.
TEST(QuarnVerbEntrypoint, DamagedTablesAnswerNoCode) {
	const struct {
		const char *name;
		int version;
		Bytes block;
		const char *warning;
	} rows[] = {
	    {"a version-5 table without its end", 5, v5CodeBlock(100, {2, 0x10, 0x00, 3, 0x11, 0x00}),
	     "getVerbEntrypoint: the verb table of object 100 has no end"},
	    {"an entry cut by the block's end", 5, v5CodeBlock(100, {2, 0x10}),
	     "getVerbEntrypoint: the verb table of object 100 has no end"},
	    {"no verb block", 5, bigBlock("OBCD", bigBlock("CDHD", Bytes(13, 0))),
	     "getVerbEntrypoint: object 100 has no verb table"},
	    {"a block that claims more than it holds", 5,
	     [] {
		     Bytes b = v5CodeBlock(100, {2, 0x10, 0x00});
		     // Overwrites the size of the outer OBCD block only; the VERB block inside keeps its
		     // true size, and the table still lacks its closing 0.
		     put32be(b, 4, 5000);
		     return b;
	     }(),
	     "getVerbEntrypoint: the verb table of object 100 has no end"},
	    {"a small table without its end", 4, smallCodeBlock(4, 19, 6, 100, {2, 0x10, 0x00, 3, 0x11, 0x00}),
	     "getVerbEntrypoint: the verb table of object 100 has no end"},
	    {"an inventory entry without code", 5, Bytes(), "getVerbEntrypoint: object 100 has no code block"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(row.version);
		putInInventory(rig, 2, 100, row.block);
		int got = -1;
		// Verb 5 is in none of the tables, so the search cannot stop early at a match and has to
		// reach the damaged part.
		EXPECT_EQ(rig.expectFatal([&] { got = rig.vm().getVerbEntrypoint(100, 5); }), "");
		EXPECT_EQ(got, 0);
		const std::vector<std::string> w = rig.harness().warnings();
		// An assertion that ends the test, because back() on an empty vector is undefined.
		ASSERT_FALSE(w.empty());
		EXPECT_EQ(w.back(), row.warning);
	}
}

// The two rigs differ only in the last constructor argument, 1 or 0, which switches the
// correction. With the same object, slot and block, the first answers 0 and the second 16 + 29 =
// 45.
TEST(QuarnVerbEntrypoint, ObjectsNotFoundAndTheMonkey2Correction) {
	ScriptRig rig(5, 0, Quarn::GID_MONKEY2, Common::kPlatformDOS, 1);
	EXPECT_EQ(rig.vm().getVerbEntrypoint(55, 2), 0) << "an object nowhere has no code";
	putInInventory(rig, 0, 1047, v5CodeBlock(1047, {6, 0x10, 0x00, 0}));
	EXPECT_EQ(rig.vm().getVerbEntrypoint(1047, 6), 0) << "while carried it has none for verb 6";
	ScriptRig plain(5, 0, Quarn::GID_MONKEY2, Common::kPlatformDOS, 0);
	putInInventory(plain, 0, 1047, v5CodeBlock(1047, {6, 0x10, 0x00, 0}));
	EXPECT_EQ(plain.vm().getVerbEntrypoint(1047, 6), 0x10 + kVerbBlockAt);
}

// ---- Object code ----

// A VERB payload whose one entry, verb 4, runs the code right after the table.
Bytes verb4Table(const char *source) {
	// The entry is verb 4 with offset 12, low byte first, then the closing 0. The 12 is 8 header
	// bytes plus these 4, so one more three-byte entry would make it 15. Within the code block the
	// code starts at 29 + 12 = 41.
	Bytes table = {4, 12, 0, 0}; // 12: the VERB header and the table
	const Bytes code = ScriptRig::assemble(5, source);
	table.insert(table.end(), code.begin(), code.end());
	return table;
}

TEST(QuarnObjectScript, AnObjectsVerbCodeRunsInAFreeSlot) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	const Bytes table = verb4Table("move V100, L0\nmove V101, 7\nstopObjectCode");
	putInInventory(rig, 1, 300, v5CodeBlock(300, table));

	// startObject 300, verb 4, with one local.
	rig.setScript(1, "startObject 300, 4, [42]\nstopObjectCode");
	// Script 1 passes 42 as the first local and the object's code copies it to V100. The 7 in V101
	// shows that the code went on past its first instruction.
	EXPECT_EQ(rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); }), "");
	EXPECT_EQ(var(rig, 100), 42);
	EXPECT_EQ(var(rig, 101), 7);

	// In the room: the offset counts from the room resource, past the code block's position.
	ScriptRig room(5);
	QuarnEngine &rv = room.vm();
	// The 40 leading bytes keep the block away from the room's start, so an offset counted from
	// the block alone would miss: the code is at 40 + 29 + 12 = 81. obcdOffset below must equal
	// this length.
	Bytes roomBytes(40, 0);
	const Bytes block = v5CodeBlock(301, table);
	roomBytes.insert(roomBytes.end(), block.begin(), block.end());
	room.setRoom(roomBytes, {});
	Quarn::RoomObject o;
	o.number = 301;
	o.obcdOffset = 40;
	rv._roomObjects.push_back(o);
	giveObjectTable(rv);
	// The owner decides where the code is looked for. With the table's initial 0 the object would
	// not count as lying in the room.
	rv._objectOwnerTable[301] = Quarn::QuarnEngine::kOwnerRoom;
	int locals[Quarn::kNumLocals] = {9};
	EXPECT_EQ(room.expectFatal([&] { rv.runObjectScript(301, 4, false, false, locals); }), "");
	EXPECT_EQ(var(room, 100), 9);
	EXPECT_EQ(var(room, 101), 7);
}

// Object 0 and a verb without an entry are passed over quietly, an object found nowhere gives a
// warning, and a slot number out of range is fatal.
TEST(QuarnObjectScript, NothingStartsWithoutCode) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	putInInventory(rig, 1, 300, v5CodeBlock(300, {4, 12, 0, 0, 0x00}));
	vm.runObjectScript(0, 4, false, false, nullptr);
	vm.runObjectScript(300, 9, false, false, nullptr);
	for (const Quarn::ScriptSlot &s : vm._slots)
		EXPECT_EQ(s.status, Quarn::ssDead) << "no entry: the slot stays free";
	vm.runObjectScript(555, 4, false, false, nullptr);
	ASSERT_FALSE(rig.harness().warnings().empty());
	EXPECT_EQ(rig.harness().warnings().back(), "Code for object 555 not in room 1");
	// Verb 4 does have an entry, so the slot number is the only thing wrong with this call.
	EXPECT_EQ(rig.expectFatal([&] { vm.runObjectScript(300, 4, false, false, nullptr, 80); }),
	          "runObjectScript: slot 80 is out of range");
}

TEST(QuarnObjectScript, ANewStartStopsTheRunningOneUnlessRecursive) {
	for (bool recursive : {false, true}) {
		SCOPED_TRACE(recursive ? "recursive" : "not recursive");
		ScriptRig rig(5);
		QuarnEngine &vm = rig.vm();
		// The loop gives up control on every pass and never ends, so the first start is still
		// alive when the second comes.
		putInInventory(rig, 1, 300, v5CodeBlock(300, verb4Table("again:\nbreakHere\njumpRelative again")));
		EXPECT_EQ(rig.expectFatal([&] { vm.runObjectScript(300, 4, false, false, nullptr); }), "");
		EXPECT_EQ(rig.expectFatal([&] { vm.runObjectScript(300, 4, false, recursive, nullptr); }), "");
		int live = 0;
		for (const Quarn::ScriptSlot &s : vm._slots)
			if (s.status != Quarn::ssDead && s.number == 300)
				++live;
		// Without the recursive flag the second start ends the first, leaving one live slot for
		// object 300; with it both stay.
		EXPECT_EQ(live, recursive ? 2 : 1);
		EXPECT_EQ(vm._slots[1].where, Quarn::WIO_INVENTORY);
		// The code runs inside runObjectScript up to its first breakHere, which takes one byte: 29
		// + 12 + 1 = 42 is where it will resume.
		EXPECT_EQ(vm._slots[1].offset, (uint32)(kVerbBlockAt + 12 + 1)) << "past its first breakHere";
	}
}

// ---- The sentence stack ----

class SentenceTest : public testing::Test {
protected:
	// Script 6 stands in as the sentence script. It copies the verb and both objects to V100, V101
	// and V102 and adds one to V103, so V103 counts how many sentences have run.
	SentenceTest() : rig(5) {
		TVAR(rig.vm(), VAR_SENTENCE_SCRIPT) = 6;
		rig.setScript(6, "move V100, L0\nmove V101, L1\nmove V102, L2\nincrement V103\nstopObjectCode");
	}
	std::string run() {
		return rig.expectFatal([&] { rig.vm().checkAndRunSentenceScript(); });
	}
	ScriptRig rig;
};

// Each run takes one sentence off the top of the stack. The script finishes within the call, so it
// does not hold back the next one.
TEST_F(SentenceTest, TheNewestSentenceRunsFirst) {
	QuarnEngine &vm = rig.vm();
	vm.doSentence(5, 10, 0);
	vm.doSentence(7, 11, 12);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(var(rig, 100), 7);
	EXPECT_EQ(var(rig, 101), 11);
	EXPECT_EQ(var(rig, 102), 12);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(var(rig, 100), 5);
	// V102 held 12 from the sentence before; 0 shows that the absent second object is passed on as
	// 0 rather than left over.
	EXPECT_EQ(var(rig, 102), 0);
	EXPECT_EQ(vm._sentenceNum, 0);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(var(rig, 103), 2) << "one sentence a frame, none when empty";
}

TEST_F(SentenceTest, ASentenceWaitsForTheScriptAndForItsFreeze) {
	QuarnEngine &vm = rig.vm();
	vm.doSentence(5, 10, 0);
	// Slot 7 is filled in by hand with the sentence script's number, 6, so that it looks busy
	// without any code behind it.
	vm._slots[7].status = Quarn::ssRunning;
	vm._slots[7].number = 6;
	EXPECT_EQ(run(), "");
	EXPECT_EQ(var(rig, 103), 0) << "the sentence script still runs";
	vm._slots[7].freezeCount = 1;
	vm._slots[7].status = Quarn::ssRunning | 0x80;
	// The script in slot 7 is frozen by now and no longer blocks, so the sentence's own freeze
	// count is all that can hold it back here.
	vm._sentence[0].freezeCount = 1;
	EXPECT_EQ(run(), "");
	EXPECT_EQ(var(rig, 103), 0) << "a frozen sentence waits";
	vm._sentence[0].freezeCount = 0;
	EXPECT_EQ(run(), "");
	EXPECT_EQ(var(rig, 103), 1) << "a frozen script no longer holds it back";
}

TEST_F(SentenceTest, ASentenceWithTheSameObjectTwiceIsDropped) {
	QuarnEngine &vm = rig.vm();
	vm.doSentence(2, 10, 10);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(var(rig, 103), 0);
	// The sentence has left the stack although the script never ran, so it is discarded and not
	// kept for a later frame.
	EXPECT_EQ(vm._sentenceNum, 0);
	// The same object given without a preposition is no preposition at all.
	vm.doSentence(2, 0, 0);
	// Both objects are 0 and thus equal, yet this sentence runs: the check for equal objects
	// leaves out 0.
	EXPECT_EQ(run(), "");
	EXPECT_EQ(var(rig, 103), 1);
}

// Nothing is run between the calls, so all six places are taken. The overflow is caught before the
// count changes, which is why it still reads 6.
TEST_F(SentenceTest, ASeventhSentenceIsFatal) {
	QuarnEngine &vm = rig.vm();
	for (int i = 0; i < 6; ++i)
		vm.doSentence(1, i, 0);
	EXPECT_EQ(rig.expectFatal([&] { vm.doSentence(1, 9, 0); }), "Sentence stack overflow (6 sentences)");
	EXPECT_EQ(vm._sentenceNum, 6);
}

TEST(QuarnSentence, TheOldVersionsTellTheScriptThroughVariables) {
	ScriptRig rig(2);
	QuarnEngine &vm = rig.vm();
	rig.setScript(2, "stopObjectCode");
	// The table has an entry for verb 8 and none for verb 9; that turns VAR_VERB_ALLOWED from 1 to
	// 0 between the two sentences.
	putInInventory(rig, 0, 40, smallCodeBlock(2, 15, 4, 40, {8, 0x20, 0}));
	vm.doSentence(8, 40, 41);
	EXPECT_EQ(rig.expectFatal([&] { vm.checkAndRunSentenceScript(); }), "");
	EXPECT_EQ(TVAR(vm, VAR_ACTIVE_VERB), 8);
	EXPECT_EQ(TVAR(vm, VAR_ACTIVE_OBJECT1), 40);
	EXPECT_EQ(TVAR(vm, VAR_ACTIVE_OBJECT2), 41);
	EXPECT_EQ(TVAR(vm, VAR_VERB_ALLOWED), 1);
	vm.doSentence(9, 40, 0);
	EXPECT_EQ(rig.expectFatal([&] { vm.checkAndRunSentenceScript(); }), "");
	EXPECT_EQ(TVAR(vm, VAR_VERB_ALLOWED), 0);
}

TEST(QuarnSentence, MonkeyIslandsLockedObjectsBecomeTheOtherVerb) {
	// runsVerb is the verb the sentence script should receive and queued the verb of the sentence
	// left on the stack; -1 in either means none. In each row exactly one of the two happens: the
	// sentence is replaced or it runs as given.
	const struct {
		const char *name;
		byte id;
		int enhancements, verb, objectA, owner;
		int runsVerb, queued;
	} rows[] = {
	    {"EGA", Quarn::GID_MONKEY_EGA, 2, 3, 27, QuarnEngine::kOwnerRoom, -1, 11},
	    {"CD", Quarn::GID_MONKEY, 2, 4, 545, QuarnEngine::kOwnerRoom, -1, 9},
	    {"without the correction", Quarn::GID_MONKEY, 0, 4, 545, QuarnEngine::kOwnerRoom, 4, -1},
	    {"carried", Quarn::GID_MONKEY, 2, 4, 545, 1, 4, -1},
	    {"another object", Quarn::GID_MONKEY, 2, 4, 544, QuarnEngine::kOwnerRoom, 4, -1},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(5, 0, row.id, Common::kPlatformDOS, row.enhancements);
		QuarnEngine &vm = rig.vm();
		giveObjectTable(vm);
		vm._objectOwnerTable[row.objectA] = (byte)row.owner;
		TVAR(vm, VAR_SENTENCE_SCRIPT) = 6;
		rig.setScript(6, "move V100, L0\nstopObjectCode");
		// The second object is 7 so that the 0 expected in a replacing sentence shows that it was
		// dropped and not merely copied.
		vm.doSentence(row.verb, row.objectA, 7);
		EXPECT_EQ(rig.expectFatal([&] { vm.checkAndRunSentenceScript(); }), "");
		// V100 is 0 until the script writes it, and no row uses verb 0, so 0 means that the script
		// did not run.
		EXPECT_EQ(var(rig, 100), row.runsVerb < 0 ? 0 : row.runsVerb);
		if (row.queued < 0) {
			EXPECT_EQ(vm._sentenceNum, 0);
		} else {
			ASSERT_EQ(vm._sentenceNum, 1);
			EXPECT_EQ(vm._sentence[0].verb, row.queued);
			EXPECT_EQ(vm._sentence[0].objectA, row.objectA);
			EXPECT_EQ(vm._sentence[0].objectB, 0);
		}
	}
}

// ---- Version 0 ----

class SentenceV0Test : public testing::Test {
protected:
	// Order matters: the owner table must exist before addRoomObject writes to it, and both
	// objects must be in the room before it is padded to 0x60, where their verbs point. The player
	// is actor 1, so owner 1 means held by the player in the tests below.
	SentenceV0Test() : rig(0, 0, Harness::kTestGameIdByte, Common::kPlatformC64) {
		QuarnEngine_v0 &vm = v0();
		giveObjectTable(vm);
		vm._numActors = 8;
		vm.resetActors();
		TVAR(vm, VAR_EGO) = 1;
		vm._currentMode = 2;
		// The room's code: objects 0x0010 (open, pick-up and read code) and 0x0011 (open only).
		room.assign(20, 0);
		addRoomObject(0x0010, {1, 0x20, 14, 0x20, 12, 0x20, 0});
		addRoomObject(0x0011, {1, 0x20, 0});
		// The code is one instruction of the test's own, which notes the slot's number and stops.
		rig.harness().bindOpcodeHook(kHook);
		// Both the objects' code and script 3 consist of this one instruction, so ran lists object
		// numbers for object code and 3 for the default script, in the order they ran.
		rig.harness().opcodeHook = [this] {
			QuarnEngine &vm = rig.vm();
			ran.push_back(vm._slots[vm._currentScript].number);
			vm.stopObjectCode();
		};
		// The objects take the room to 20 + 21 + 17 = 58 bytes, and padding to 96 puts the hook at
		// exactly 0x60. Objects that went past 96 would be cut off by this resize.
		room.resize(0x60, 0);
		room.push_back(kHook);
		rig.setRoom(room, {});
		rig.setScriptBytes(3, {kHook});
	}
	static constexpr byte kHook = 0xFF;
	// The cast holds because the constructor builds the rig for version 0.
	QuarnEngine_v0 &v0() { return static_cast<QuarnEngine_v0 &>(rig.vm()); }
	// A version-0 code block in the room whose verbs all run the code at room offset 0x60.
	void addRoomObject(int id, Bytes table) {
		// Offsets count from the object's own block, so the distance to 0x60 differs: the first
		// object starts at 20 and gets 76, the second at 41 and gets 55. The object must start
		// below 0x60 for the distance to be positive.
		const uint32 at = (uint32)room.size();
		// Entries are two bytes, verb then offset, so the odd places hold the offsets; whatever
		// the caller wrote there is replaced, and the closing 0 at an even place is left alone.
		for (size_t i = 1; i < table.size(); i += 2)
			table[i] = (byte)(0x60 - at);
		const Bytes block = smallCodeBlock(2, 14, 4, id, table);
		room.insert(room.end(), block.begin(), block.end());
		Quarn::RoomObject o;
		o.number = (uint16)id;
		o.obcdOffset = at;
		v0()._roomObjects.push_back(o);
		// Version 0 looks up owners by the low byte of the number, so two objects that share it
		// would share an owner.
		v0()._objectOwnerTable[id & 0xFF] = Quarn::QuarnEngine::kOwnerRoom;
	}
	std::string run() {
		return rig.expectFatal([&] { v0().checkAndRunSentenceScript(); });
	}

	ScriptRig rig;
	Bytes room;
	std::vector<int> ran; // the numbers of the slots whose code ran
};

TEST_F(SentenceV0Test, TwoObjectsNeitherHeldQueueAPickUpFirst) {
	QuarnEngine_v0 &vm = v0();
	vm.doSentence(11, 0x0011, 0x0010);
	EXPECT_EQ(run(), "");
	// The pick-up goes on top of the original sentence, and since the newest runs first the object
	// is fetched before verb 11 is tried again.
	ASSERT_EQ(vm._sentenceNum, 2);
	EXPECT_EQ(vm._sentence[1].verb, 14) << "the second object is the one with pick-up code";
	EXPECT_EQ(vm._sentence[1].objectA, 0x0010);
	EXPECT_EQ(vm._sentence[0].verb, 11) << "the sentence stays underneath";

	// Held by the player's actor: the sentence goes on (here to a walk to the first object).
	vm._sentenceNum = 0;
	// Owner 1 is the player's actor, so no pick-up is needed; the sentence leaves the stack and
	// carries on as a walk.
	vm._objectOwnerTable[0x10] = 1;
	vm.doSentence(11, 0x0011, 0x0010);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(vm._sentenceNum, 0);
	EXPECT_EQ(vm._walkToObjectState, QuarnEngine_v0::kWalkToObjectStateWalk);
	EXPECT_EQ(vm._walkToObject, 0x0011);
}

TEST_F(SentenceV0Test, TheSeventhSentenceInARowClearsTheStack) {
	QuarnEngine_v0 &vm = v0();
	vm._currentMode = 1; // no walking
	// Six are counted as already run, so the next is the seventh. Two are queued to show that the
	// whole stack is cleared, not just its top.
	vm._sentenceNestedCount = 6;
	vm.doSentence(1, 0x0010, 0);
	vm.doSentence(1, 0x0010, 0);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(vm._sentenceNum, 0);
	EXPECT_EQ(vm._sentenceNestedCount, 0);
	EXPECT_TRUE(ran.empty()) << "nothing ran";
}

TEST_F(SentenceV0Test, WithoutCodeTheGameDecides) {
	QuarnEngine_v0 &vm = v0();
	vm._currentMode = 1;
	vm._objectOwnerTable[0x10] = vm._objectOwnerTable[0x11] = 1; // the player holds both
	// Give without give code to an actor: the actor owns it.
	vm.doSentence(QuarnEngine_v0::kVerbGive, 0x0011, 0x0203);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(vm.getObjectOwner(0x11), 3);
	EXPECT_TRUE(ran.empty());
	// Walk to: nothing more.
	vm.doSentence(QuarnEngine_v0::kVerbWalkTo, 0x0011, 0);
	EXPECT_EQ(run(), "");
	EXPECT_TRUE(ran.empty());
	// Any other verb: the default script with the verb.
	vm.doSentence(6, 0x0011, 0);
	// Object 0x0011 has code for verb 1 only, so verb 6 falls through to script 3.
	EXPECT_EQ(run(), "");
	EXPECT_EQ(ran, std::vector<int>({3}));
	EXPECT_EQ(TVAR(vm, VAR_ACTIVE_VERB), 6);
	// With code: the object's code (which only an object in the room or the inventory has),
	// the second object held.
	vm._objectOwnerTable[0x10] = Quarn::QuarnEngine::kOwnerRoom;
	// Were the second object not held, the sentence could turn into a pick-up first, as in the
	// test of two objects above.
	vm._objectOwnerTable[0x11] = 1;
	vm.doSentence(1, 0x0010, 0x0011);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(ran, std::vector<int>({3, 0x0010}));
	EXPECT_EQ(TVAR(vm, VAR_ACTIVE_OBJECT2), 0x11);
	// Reading needs light: in the dark the default script runs instead of the read code.
	vm.doSentence(QuarnEngine_v0::kVerbRead, 0x0010, 0);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(ran.back(), 0x0010);
	// The same sentence as before with only the light changed; the last entry in ran goes from the
	// object's number to 3.
	vm._currentLights = 0;
	vm.doSentence(QuarnEngine_v0::kVerbRead, 0x0010, 0);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(ran.back(), 3);
}

TEST_F(SentenceV0Test, AWalkEndsBeforeTheCodeRuns) {
	QuarnEngine_v0 &vm = v0();
	// Nothing moves the actor in this test. Its _moving and _pos are set by hand between the runs,
	// each of which stands for one frame.
	Quarn::Actor *ego = vm._actors[1];
	// Walk points are pixels; the scripts see columns of 8 and rows of 2. Direction code 3
	// (away from the viewer) keeps the walk point rather than the object's centre.
	vm._roomObjects[0].walkX = 40 * 8;
	vm._roomObjects[0].walkY = 60 * 2;
	vm._roomObjects[0].actorDir = 3;
	vm.doSentence(1, 0x0010, 0);
	EXPECT_EQ(run(), "");
	EXPECT_EQ(vm._walkToObjectState, QuarnEngine_v0::kWalkToObjectStateWalk);
	EXPECT_EQ(var(rig, 6), 40);
	EXPECT_EQ(var(rig, 7), 60);

	ego->_moving = 1;
	EXPECT_EQ(run(), "");
	EXPECT_EQ(vm._walkToObjectState, QuarnEngine_v0::kWalkToObjectStateWalk) << "still walking";
	ego->_moving = 2;
	// The walk point is column 40, row 60. Being 4 columns and 8 rows away still counts as
	// arrived.
	ego->_pos.x = 44;
	ego->_pos.y = 52;
	EXPECT_EQ(run(), "");
	EXPECT_EQ(vm._walkToObjectState, QuarnEngine_v0::kWalkToObjectStateTurn) << "arrived: it turns";
	EXPECT_EQ(ego->_targetFacing, 0) << "to the object's direction";
	EXPECT_TRUE(ran.empty());
	// Arriving and running the code take separate frames: the run before this one only began the
	// turn.
	EXPECT_EQ(run(), "");
	EXPECT_EQ(ran, std::vector<int>({0x0010})) << "the next frame runs the code";
	EXPECT_EQ(vm._walkToObjectState, QuarnEngine_v0::kWalkToObjectStateDone);

	// Stopped too far away: the walk failed and nothing runs.
	ran.clear();
	vm.doSentence(1, 0x0010, 0);
	EXPECT_EQ(run(), "");
	// One column further, 5 from the walk point with the row unchanged, is already too far.
	ego->_pos.x = 45;
	EXPECT_EQ(run(), "");
	EXPECT_EQ(vm._walkToObjectState, QuarnEngine_v0::kWalkToObjectStateDone);
	// A further frame is run because after a successful walk the code comes one frame late; only
	// now is an empty ran proof that the sentence was given up.
	EXPECT_EQ(run(), "");
	EXPECT_TRUE(ran.empty());
}

} // namespace
