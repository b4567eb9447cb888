// The stack machine's arrays: their layout and type per version, element access and its bounds,
// the header's byte-order repair, the index's predefined arrays and the array instructions.

#include "script_rig.h"

#include "common/endian.h"
#include "common/memstream.h"
#include "common/random.h"
#include "engines/quarn/quarn_v6.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

// A rig of the version (and HE version) with a String table of `arrays` numbers.
struct ArrayRig {
	explicit ArrayRig(int heversion = 0, int arrays = 10)
	    : rig(6, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS, 0, heversion) {
		vm()._numArray = arrays;
		vm()._res->allocResTypeData(rtString, 0, arrays, kResModeDynamic);
		if (heversion >= 60) {
			vm()._arraySlot = (byte *)calloc((size_t)arrays, 1); // the engine frees it
		}
	}
	QuarnEngine_v6 &vm() { return static_cast<QuarnEngine_v6 &>(rig.vm()); }
	std::string fatal(const std::function<void()> &f) { return rig.expectFatal(f); }
	// Runs stack code as global script 1 to its last byte on a stack holding `below`.
	std::string run(const std::string &source, const std::vector<int32> &below = {}) {
		QuarnEngine &e = rig.vm();
		e._quarnStackPos = 0;
		for (int32 v : below)
			e.push(v);
		rig.setScript(1, source);
		std::string fatal = rig.expectFatal([&] {
			rig.enterScript(1);
			while (e._scriptPointer != e._scriptEnd) {
				e._opcode = e.fetchScriptByte();
				e.executeOpcode(e._opcode);
			}
		});
		// Without the room, script and offset put before it while a script runs.
		const size_t cut = fatal.find("): ");
		return fatal.empty() || fatal[0] != '(' || cut == std::string::npos ? fatal : fatal.substr(cut + 3);
	}
	std::vector<int32> stack() { return std::vector<int32>(vm()._vmStack, vm()._vmStack + vm()._quarnStackPos); }
	// dim1, type, dim2 and the resource's size of the variable's array.
	std::vector<int> layout(int var) {
		const byte *h = vm().lookUpArray(var);
		if (!h)
			return {};
		return {READ_UINT16(h), READ_UINT16(h + 2), READ_UINT16(h + 4),
		        vm().getResourceSize(rtString, vm().readVar((uint)var))};
	}
	std::vector<int32> row0(int var, int count) {
		std::vector<int32> v;
		for (int i = 0; i < count; ++i)
			v.push_back(vm().readArray(var, 0, i));
		return v;
	}
	ScriptRig rig;
};

TEST(V6Arrays, TheLayoutAndTheTypeOfEachVersion) {
	const struct {
		int heversion;
		const char *source;
		std::vector<int32> below;
		std::vector<int> layout; // dim1, type, dim2, resource size
	} rows[] = {
	    // A byte array of a version-6 game becomes an int array of 10 cells: 2 * 10 + 7 bytes.
	    {0, "dimArray sub:202 w:110", {9}, {10, 5, 1, 27}},
	    {0, "dimArray sub:200 w:110", {9}, {10, 5, 1, 27}},
	    {0, "dimArray sub:203 w:110", {9}, {10, 4, 1, 17}},
	    {60, "dimArray sub:201 w:110", {9}, {10, 5, 1, 27}},
	    {61, "dimArray sub:202 w:110", {9}, {10, 3, 1, 17}},
	    {61, "dimArray sub:200 w:110", {9}, {10, 3, 1, 17}},
	    {61, "dimArray sub:201 w:110", {9}, {10, 3, 1, 17}},
	    {61, "dimArray sub:199 w:110", {9}, {10, 5, 1, 27}},
	    {61, "dimArray sub:203 w:110", {9}, {10, 4, 1, 17}},
	    // first dimension 2, second 3: three rows of four.
	    {0, "dim2dimArray sub:199 w:110", {2, 3}, {4, 5, 3, 31}},
	    // -1 makes an array without cells.
	    {0, "dimArray sub:199 w:110", {-1}, {0, 5, 1, 7}},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::to_string(r.heversion) + " " + r.source);
		ArrayRig a(r.heversion);
		ASSERT_EQ(a.run(r.source, r.below), "");
		EXPECT_TRUE(a.stack().empty());
		EXPECT_EQ(a.layout(110), r.layout);
	}

	// Cell (row 2, column 3) of three rows of four is cell 11, the last.
	ArrayRig a;
	byte *cells = a.vm().defineArray(110, QuarnEngine_v6::kIntArray, 2, 3);
	a.vm().writeArray(110, 2, 3, 0x1234);
	EXPECT_EQ(READ_UINT16(cells + 2 * 11), 0x1234);
	EXPECT_EQ(a.fatal([&] { a.vm().readArray(110, 2, 4); }), "readArray: array 110 out of bounds: [4,2] exceeds [4,3]");
	// A column past the row's end reaches into the next row, as the scripts count cells.
	EXPECT_EQ(a.vm().readArray(110, 1, 7), 0x1234);
}

TEST(V6Arrays, ValuesAreCutToTheirCells) {
	const struct {
		int heversion, type;
		int32 value, read;
	} rows[] = {
	    {0, QuarnEngine_v6::kIntArray, 70000, 4464},   {0, QuarnEngine_v6::kIntArray, -1, -1},
	    {0, QuarnEngine_v6::kIntArray, 40000, -25536}, {61, QuarnEngine_v6::kByteArray, 300, 44},
	    {61, QuarnEngine_v6::kByteArray, -1, 255},     {0, QuarnEngine_v6::kStringArray, 0x141, 0x41},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::to_string(r.heversion) + " " + std::to_string(r.value));
		ArrayRig a(r.heversion);
		a.vm().defineArray(110, r.type, 0, 9);
		a.vm().writeArray(110, 0, 9, r.value);
		EXPECT_EQ(a.vm().readArray(110, 0, 9), r.read);
	}
}

// No access reaches outside the cells: not through either sign, a row that would wrap in 32
// bits, nor a header that claims more than the resource holds.
TEST(V6Arrays, AccessOutsideTheArrayIsRefused) {
	ArrayRig a;
	QuarnEngine_v6 &vm = a.vm();
	vm.defineArray(110, QuarnEngine_v6::kIntArray, 0, 9);
	const struct {
		int index, base;
		const char *message;
	} rows[] = {
	    {0, 10, "readArray: array 110 out of bounds: [10,0] exceeds [10,1]"},
	    {0, -1, "readArray: array 110 out of bounds: [-1,0] exceeds [10,1]"},
	    {1, 0, "readArray: array 110 out of bounds: [0,1] exceeds [10,1]"},
	    {-1, 9, "readArray: array 110 out of bounds: [9,-1] exceeds [10,1]"},
	    // 429496730 * 10 wraps to 4 in 32 bits.
	    {429496730, 0, "readArray: array 110 out of bounds: [0,429496730] exceeds [10,1]"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.message);
		EXPECT_EQ(a.fatal([&] { vm.readArray(110, r.index, r.base); }), r.message);
		std::string write = r.message;
		write.replace(0, 4, "write");
		EXPECT_EQ(a.fatal([&] { vm.writeArray(110, r.index, r.base, 1); }), write);
	}

	// A header that claims 256 rows of 256 cells over a resource of 10.
	byte *h = vm.lookUpArray(110);
	WRITE_UINT16(h, 0x100);
	WRITE_UINT16(h + 4, 0x100);
	EXPECT_EQ(vm.readArray(110, 0, 9), 0);
	EXPECT_EQ(a.fatal([&] { vm.readArray(110, 0, 10); }),
	          "readArray: array 110 out of bounds: [10,0] exceeds [256,256]");

	// A variable that holds no array: reading is fatal, writing does nothing.
	EXPECT_EQ(a.fatal([&] { vm.readArray(111, 0, 0); }), "readArray: invalid array 111 (0)");
	EXPECT_EQ(a.fatal([&] { vm.writeArray(111, 0, 0, 5); }), "");
	vm.writeVar(112, 70000); // no array number: not taken for 70000 & 0xFFFF
	EXPECT_EQ(a.fatal([&] { vm.readArray(112, 0, 0); }), "readArray: invalid array 112 (70000)");
}

TEST(V6Arrays, DimensionsOutsideTheHeaderOrMemoryAreRefusedBeforeAnythingChanges) {
	ArrayRig a;
	QuarnEngine_v6 &vm = a.vm();
	vm.defineArray(110, QuarnEngine_v6::kIntArray, 0, 3);
	const struct {
		int dim2, dim1;
		const char *message;
	} rows[] = {
	    {0, 65535, "defineArray: dimension 65535 is out of range (-1 to 65534)"},
	    {-2, 0, "defineArray: dimension -2 is out of range (-1 to 65534)"},
	    {0, INT_MAX, "defineArray: dimension 2147483647 is out of range (-1 to 65534)"},
	    {65534, 65534, "defineArray: an array of 65535 by 65535 elements of type 5 is too large"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.message);
		EXPECT_EQ(a.fatal([&] { vm.defineArray(110, QuarnEngine_v6::kIntArray, r.dim2, r.dim1); }), r.message);
		EXPECT_EQ(a.layout(110), (std::vector<int>{4, 5, 1, 15})) << "the old array stays";
	}
	EXPECT_EQ(a.fatal([&] { vm.defineArray(110, 6, 0, 3); }), "Assertion failed: 0 <= type && type <= 5 (type 6)");
	EXPECT_EQ(a.fatal([&] { vm.defineArray(0x8005, QuarnEngine_v6::kIntArray, 0, 3); }),
	          "Can't define bit variable as array pointer");
}

TEST(V6Arrays, NumbersAreFoundFreedAndRunOut) {
	ArrayRig a(0, 6);
	QuarnEngine_v6 &vm = a.vm();
	for (int var = 101; var <= 105; ++var)
		vm.defineArray(var, QuarnEngine_v6::kIntArray, 0, 1);
	EXPECT_EQ(vm.readVar(101), 1);
	EXPECT_EQ(vm.readVar(105), 5);
	EXPECT_EQ(a.fatal([&] { vm.defineArray(106, QuarnEngine_v6::kIntArray, 0, 1); }), "Out of array pointers, 6 max");
	ASSERT_EQ(a.run("dimArray sub:204 w:103"), "");
	EXPECT_EQ(vm.readVar(103), 0);
	EXPECT_FALSE(vm._res->isResourceLoaded(rtString, 3));
	EXPECT_EQ(vm.findFreeArraySlot(), 3);
	// Redefining frees the old array first, so the variable keeps its number.
	vm.defineArray(101, QuarnEngine_v6::kIntArray, 0, 7);
	EXPECT_EQ(vm.readVar(101), 1);

	// HE games forget the slot that owned the array.
	ArrayRig he(61);
	he.vm().defineArray(101, QuarnEngine_v6::kIntArray, 0, 1);
	he.vm()._arraySlot[1] = 7;
	he.vm().freeArray(101);
	EXPECT_EQ(he.vm()._arraySlot[1], 0);
}

TEST(V6Arrays, AHeaderInTheOtherByteOrderIsRepairedOnItsFirstLookUp) {
	const struct {
		int heversion, cells;
		uint16 stored[3], seen[3];
	} rows[] = {
	    {0, 10, {0x0A00, 0x0500, 0x0100}, {10, 5, 1}},
	    {0, 10, {0x0A00, 4, 0x0100}, {0x0A00, 4, 0x0100}}, // neither test fires
	    // Swapped, its 2,560 by 256 cells would not fit the 20 bytes: it is left as it is.
	    {0, 10, {0x0A, 0x0500, 0x01}, {0x0A, 0x0500, 0x01}},
	    {0, 5000, {0x8813, 0x0500, 0x0100}, {5000, 5, 1}},
	    {61, 10, {0x0A00, 0x0500, 0x0100}, {0x0A00, 0x0500, 0x0100}}, // HE headers are taken as they are
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::to_string(r.heversion) + " " + std::to_string(r.stored[0]) + " " +
		             std::to_string(r.stored[1]));
		ArrayRig a(r.heversion);
		byte *h = a.vm().defineArray(110, QuarnEngine_v6::kIntArray, 0, r.cells - 1) - 6;
		for (int i = 0; i < 3; ++i)
			WRITE_UINT16(h + 2 * i, r.stored[i]);
		for (int lookUps = 1; lookUps <= 2; ++lookUps) {
			a.vm().lookUpArray(110);
			for (int i = 0; i < 3; ++i)
				EXPECT_EQ(READ_UINT16(h + 2 * i), r.seen[i]) << i << " after " << lookUps << " look-ups";
		}
	}
}

// An array of 4,096 cells or more has a header word above 0x0FFF, as a header stored in the
// other byte order has, and so does its swapped header: a look-up that swapped it each time
// made the cells alternate between two bytes and one, and a shuffle checked its ends in one
// view and swapped cells in the other, past the resource's end.
TEST(V6Arrays, ALargeArrayKeepsItsHeaderOverEveryLookUp) {
	for (int cells : {4095, 4096, 5000, 65535}) {
		for (int lookUps : {1, 2}) {
			SCOPED_TRACE(std::to_string(cells) + " cells, " + std::to_string(lookUps) + " look-ups");
			ArrayRig a;
			QuarnEngine_v6 &vm = a.vm();
			const byte *h = vm.defineArray(110, QuarnEngine_v6::kIntArray, 0, cells - 1) - 6;
			const std::vector<int> header = {cells, 5, 1};
			auto stored = [&] { return std::vector<int>{READ_UINT16(h), READ_UINT16(h + 2), READ_UINT16(h + 4)}; };
			std::vector<int32> values;
			for (int i = 0; i < cells; ++i) {
				vm.writeArray(110, 0, i, i);
				values.push_back((int16)i);
			}
			ASSERT_EQ(a.row0(110, cells), values);
			for (int k = 0; k < lookUps; ++k)
				vm.lookUpArray(110);
			EXPECT_EQ(stored(), header);
			ASSERT_EQ(a.run("shuffle 110", {0, cells - 1}), "");
			EXPECT_EQ(stored(), header);
			std::vector<int32> row = a.row0(110, cells);
			std::sort(row.begin(), row.end());
			std::sort(values.begin(), values.end());
			EXPECT_EQ(row, values) << "the shuffle moved the values only";
			const std::string past = std::to_string(cells + 4000);
			EXPECT_EQ(a.run("shuffle 110", {0, cells + 4000}),
			          "readArray: array 110 out of bounds: [" + past + ",0] exceeds [" + std::to_string(cells) + ",1]");
		}
	}
}

// The script's view of 5,000 cells: a value written into one reads back, and a shuffle past the
// end is refused after an even and an odd number of look-ups, touching no cell outside.
TEST(V6Arrays, AScriptsLargeArrayReadsBackWhatItWroteAndRefusesAShufflePastItsEnd) {
	ArrayRig a;
	ASSERT_EQ(a.run("dimArray sub:199 w:110\npushWord 10\npushWord 1234\nwordArrayWrite 110\npushWord 10\n"
	                "wordArrayRead 110",
	                {4999}),
	          "");
	EXPECT_EQ(a.stack(), (std::vector<int32>{1234}));
	for (int more : {0, 1}) {
		for (int k = 0; k < more; ++k)
			a.vm().lookUpArray(110);
		EXPECT_EQ(a.run("shuffle 110", {0, 9000}), "readArray: array 110 out of bounds: [9000,0] exceeds [5000,1]");
	}
}

TEST(V6Arrays, TheIndexDeclaresArrays) {
	auto records = [](std::vector<uint16> words) {
		std::vector<byte> bytes;
		for (uint16 w : words) {
			bytes.push_back((byte)w);
			bytes.push_back((byte)(w >> 8));
		}
		return bytes;
	};
	const struct {
		int heversion;
		std::vector<uint16> words;
		std::vector<int> layout5, layout6;
		const char *warning;
	} rows[] = {
	    {0, {5, 0, 9, 1, 0}, {10, 5, 1, 27}, {}, nullptr},
	    {61, {5, 0, 9, 1, 0}, {10, 3, 1, 17}, {}, nullptr},
	    {0, {5, 2, 3, 0, 6, 0, 0, 1, 0}, {4, 5, 3, 31}, {1, 5, 1, 9}, nullptr},
	    // The records before a cut are kept.
	    {0, {5, 0, 9, 1, 6, 1}, {10, 5, 1, 27}, {}, "The index's array record of variable 6 is cut short"},
	    {0, {5, 0, 9, 1}, {10, 5, 1, 27}, {}, "The index's array block ends without its end mark"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::to_string(r.heversion) + " " + std::to_string(r.words.size()));
		ArrayRig a(r.heversion);
		const std::vector<byte> bytes = records(r.words);
		Common::MemoryReadStream in(bytes.data(), (uint32)bytes.size());
		ASSERT_EQ(a.fatal([&] { a.vm().readArrayFromIndexFile(in); }), "");
		EXPECT_EQ(a.layout(5), r.layout5);
		EXPECT_EQ(a.layout(6), r.layout6);
		const std::vector<std::string> w = a.rig.harness().warnings();
		if (r.warning)
			EXPECT_NE(std::find(w.begin(), w.end(), r.warning), w.end());
		else
			EXPECT_TRUE(w.empty());
	}
}

TEST(V6Arrays, ArrayOpsAssignStringsListsAndRows) {
	ArrayRig a;
	QuarnEngine_v6 &vm = a.vm();
	// A string: one row of its bytes, its end and a spare zero; the code goes on after it.
	ASSERT_EQ(a.run("arrayOps sub:205 w:110 s:\"hello\"\npushByte 7", {0}), "");
	EXPECT_EQ(a.layout(110), (std::vector<int>{7, 4, 1, 14}));
	EXPECT_EQ(a.row0(110, 7), (std::vector<int32>{'h', 'e', 'l', 'l', 'o', 0, 0}));
	EXPECT_EQ(a.stack(), std::vector<int32>{7});
	EXPECT_EQ(a.run("arrayOps sub:205 w:110 s:\"hello\"", {1}),
	          "o6_arrayOps: a string is assigned from column 0, not 1 (array 110)");
	EXPECT_EQ(a.run("arrayOps sub:205 w:110 s:\"hello\"", {-1}),
	          "o6_arrayOps: a string is assigned from column 0, not -1 (array 110)");

	// A list: count values, then the count and the start; the value pushed first lands at start.
	ASSERT_EQ(a.run("arrayOps sub:208 w:111", {10, 20, 30, 3, 2}), "");
	EXPECT_EQ(a.layout(111), (std::vector<int>{6, 5, 1, 19}));
	EXPECT_EQ(a.row0(111, 6), (std::vector<int32>{0, 0, 10, 20, 30, 0}));
	// An existing array is written, not redefined.
	ASSERT_EQ(a.run("arrayOps sub:208 w:111", {40, 1, 5}), "");
	EXPECT_EQ(a.row0(111, 6), (std::vector<int32>{0, 0, 10, 20, 30, 40}));
	EXPECT_EQ(a.run("arrayOps sub:208 w:111", {40, 1, 6}), "writeArray: array 111 out of bounds: [6,0] exceeds [6,1]");

	// A row: the row, the list, then the start.
	EXPECT_EQ(a.run("arrayOps sub:212 w:112", {1, 7, 8, 2, 1}), "Must DIM a two dimensional array before assigning");
	vm.defineArray(112, QuarnEngine_v6::kIntArray, 2, 3);
	ASSERT_EQ(a.run("arrayOps sub:212 w:112", {1, 7, 8, 2, 1}), "");
	EXPECT_EQ(vm.readArray(112, 1, 1), 7);
	EXPECT_EQ(vm.readArray(112, 1, 2), 8);
	EXPECT_EQ(vm.readArray(112, 1, 3), 0);
	EXPECT_TRUE(a.stack().empty());

	EXPECT_EQ(a.run("arrayOps sub:206 w:110"), "o6_arrayOps: default case 206 (array 110)");
	EXPECT_EQ(a.run("dimArray sub:198 w:110", {3}), "o6_dimArray: default case 198");
	EXPECT_EQ(a.run("dim2dimArray sub:204 w:110", {3, 3}), "o6_dim2dimArray: default case 204");
}

TEST(V6Arrays, ShuffleKeepsTheValuesAndItsRange) {
	ArrayRig a;
	QuarnEngine_v6 &vm = a.vm();
	vm.defineArray(110, QuarnEngine_v6::kIntArray, 0, 9);
	for (int i = 0; i < 10; ++i)
		vm.writeArray(110, 0, i, i);
	ASSERT_EQ(a.run("shuffle 110", {2, 7}), "");
	std::vector<int32> row = a.row0(110, 10);
	EXPECT_EQ(row[0], 0);
	EXPECT_EQ(row[1], 1);
	EXPECT_EQ(row[8], 8);
	EXPECT_EQ(row[9], 9);
	std::sort(row.begin(), row.end());
	EXPECT_EQ(row, (std::vector<int32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
	// Reversed or empty ranges do nothing and draw nothing; a range past the array is refused.
	Common::RandomSource same("test");
	same.setSeed(7);
	vm._rnd.setSeed(7);
	ASSERT_EQ(a.run("shuffle 110", {7, 2}), "");
	ASSERT_EQ(a.run("shuffle 110", {4, 4}), "");
	EXPECT_EQ(vm._rnd.getRandomNumber(1000), same.getRandomNumber(1000));
	EXPECT_EQ(a.run("shuffle 110", {5, 10}), "readArray: array 110 out of bounds: [10,0] exceeds [10,1]");
	EXPECT_EQ(a.run("shuffle 110", {-1, 3}), "readArray: array 110 out of bounds: [-1,0] exceeds [10,1]");
}

// A range across a whole array of 4 MB would take 4 million rounds inside one instruction: the
// shuffle does the rounds of a row's widest range, and still only moves values about.
TEST(V6Arrays, AShuffleAcrossAHugeArrayIsBounded) {
	ArrayRig a;
	QuarnEngine_v6 &vm = a.vm();
	vm.defineArray(110, QuarnEngine_v6::kIntArray, 1999, 999);
	const int last = 2000 * 1000 - 1;
	vm.writeArray(110, 0, last, 7);
	Common::RandomSource same("test");
	same.setSeed(7);
	vm._rnd.setSeed(7);
	ASSERT_EQ(a.run("shuffle 110", {0, last}), "");
	for (int draw = 0; draw < 2 * 2 * 0xFFFF; ++draw)
		same.getRandomNumber((uint32)last);
	EXPECT_EQ(vm._rnd.getRandomNumber(1000), same.getRandomNumber(1000)) << "the draws of 2 x 65535 rounds";
	int sevens = 0;
	for (int i = 0; i <= last; ++i)
		sevens += vm.readArray(110, 0, i) == 7;
	EXPECT_EQ(sevens, 1);
}

// The fuzz input's form: the widest range shuffled whole (65,535 cells of a 64 by 1,024 array,
// from row 0 on), instruction after instruction. Each takes 131,070 swaps; made on the cells
// rather than through four array look-ups each, eight of them take a fraction of a second
// instead of seconds, and the cells keep their values.
TEST(V6Arrays, TheWidestRangeShuffledAgainAndAgainKeepsItsValues) {
	ArrayRig a;
	QuarnEngine_v6 &vm = a.vm();
	vm.defineArray(110, QuarnEngine_v6::kIntArray, 63, 1023);
	for (int i = 0; i <= 65534; ++i)
		vm.writeArray(110, 0, i, i);
	for (int n = 0; n < 8; ++n)
		ASSERT_EQ(a.run("shuffle 110", {0, 65534}), "");
	std::vector<int32> row = a.row0(110, 65535), values;
	EXPECT_FALSE(row[0] == 0 && row[1] == 1 && row[2] == 2) << "moved";
	for (int i = 0; i <= 65534; ++i)
		values.push_back((int16)i); // the cells hold 16 bits
	std::sort(row.begin(), row.end());
	std::sort(values.begin(), values.end());
	EXPECT_EQ(row, values);
}

// Three values dealt one per call: the first three calls deal each once, and no value comes
// twice in a row, not even across a reshuffle.
TEST(V6Arrays, PickVarRandomDealsEachValueOnceWithoutRepeatingAcrossRounds) {
	for (uint32 seed = 1; seed <= 40; ++seed) {
		SCOPED_TRACE(seed);
		ArrayRig a;
		a.vm()._rnd.setSeed(seed);
		std::vector<int32> dealt;
		for (int call = 0; call < 12; ++call) {
			// The list is read on the first call only.
			ASSERT_EQ(a.run("pickVarRandom 110", call ? std::vector<int32>{1, 1} : std::vector<int32>{7, 8, 9, 3}), "");
			ASSERT_EQ(a.stack().size(), 1u);
			dealt.push_back(a.stack()[0]);
		}
		std::vector<int32> first(dealt.begin(), dealt.begin() + 3);
		std::sort(first.begin(), first.end());
		EXPECT_EQ(first, (std::vector<int32>{7, 8, 9}));
		for (size_t i = 1; i < dealt.size(); ++i) {
			EXPECT_TRUE(dealt[i] >= 7 && dealt[i] <= 9) << i;
			EXPECT_NE(dealt[i], dealt[i - 1]) << i;
		}
	}
	// An empty list on first use makes an array of one cell and is refused at the deal.
	ArrayRig a;
	EXPECT_EQ(a.run("pickVarRandom 110", {0}), "readArray: array 110 out of bounds: [1,0] exceeds [1,1]");
}

TEST(V6Arrays, FindAllObjectsListsTheRoomsObjects) {
	ArrayRig a;
	QuarnEngine_v6 &vm = a.vm();
	vm._currentRoom = 4;
	vm._numLocalObjects = 5;
	// Slots 1 to 3 of the room's list hold objects 100, 101 and 102; slot 4 is empty.
	vm._roomObjects.resize(4);
	vm._roomObjects[0].number = 100;
	vm._roomObjects[1].number = 101;
	vm._roomObjects[2].number = 102;
	vm.defineArray(0, QuarnEngine_v6::kIntArray, 0, 1);
	ASSERT_EQ(a.run("findAllObjects", {4}), "");
	EXPECT_EQ(a.stack(), std::vector<int32>{2});
	EXPECT_EQ(a.row0(0, 7), (std::vector<int32>{5, 100, 101, 102, 0, 0, 0}));
	EXPECT_TRUE(vm._res->isResourceLoaded(rtString, 1)) << "the array variable 0 held is left allocated";
	EXPECT_EQ(a.run("findAllObjects", {3}), "o6_findAllObjects: current room is not 3");
}

} // namespace
