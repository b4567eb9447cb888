// winres.exe was linked by mingw-w64 from winres.rc; winres.exe.wrestool and
// winres.exe.pefile list its resources as wrestool (icoutils) and Python's pefile read
// them (regen.sh beside the fixtures). The damaged executables are built byte by byte.
#include "common/formats/winexe_pe.h"
#include "common/md5.h"
#include "common/memstream.h"

#include "support/byte_builder.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"
#include "support/resource_id.h"
#include "support/stream_bytes.h"
#include "support/test_streams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

using Common::PEResources;
using Common::WinResourceID;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using TestSupport::ByteBuilder;

namespace {

// The bytes are copied because callers pass temporaries such as the result of peImage(), which die
// when the call ends, while getResource() still reads from the stream later. DisposeAfterUse::YES
// hands the malloc'd copy to the stream. The extra byte keeps the allocation size above zero for
// empty input.
bool load(PEResources &pe, const std::string &bytes) {
	byte *copy = (byte *)malloc(bytes.size() + 1);
	memcpy(copy, bytes.data(), bytes.size());
	return pe.loadFromEXE(new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES));
}

const std::string kFixture = "common/formats/winexe/winres.exe";

// A PE image with one section of the given name at file offset 0x200, virtual address
// 0x1000, holding `section`.
std::string peImage(const char *name, const std::string &section, uint32 sectionCount = 1) {
	// The PE signature sits at 0x40, so the file header fills 0x44 to 0x57 and, with an optional
	// header size of 0, the section table starts at 0x58. One section header is written whatever
	// sectionCount claims, which lets a test declare more sections than exist. A virtual address
	// maps to the file as address - 0x1000 + 0x200, so 0x1080 is file offset 0x280.
	ByteBuilder b;
	b.raw(0, "MZ").u32(60, 0x40).raw(0x40, std::string("PE\0\0", 4)).u16(0x44, 0x14C).u16(0x46, sectionCount);
	b.u16(0x54, 0); // no optional header
	b.raw(0x58, name).u32(0x58 + 12, 0x1000).u32(0x58 + 16, (uint32)section.size()).u32(0x58 + 20, 0x200);
	b.raw(0x200, section);
	return b.str();
}

// Resource directory with `entries` (name-or-number, target) pairs at `at`.
void directory(ByteBuilder &b, size_t at, std::initializer_list<std::pair<uint32, uint32>> entries) {
	// The high bit of an entry's first word marks a name offset rather than a number, and the two
	// kinds are counted separately at +12 and +14. Entries are written in the order given, so a
	// caller mixing both must list the named ones first. A high bit in the target means a
	// sub-directory, otherwise a data entry; both are offsets from the section start. A directory
	// with one entry takes 16 + 8 = 0x18 bytes, hence the offsets 0x18, 0x30 and 0x48 in the
	// tests.
	uint32 named = 0;
	for (const auto &e : entries)
		named += (e.first & 0x80000000) ? 1 : 0;
	b.u16(at + 12, named).u16(at + 14, (uint32)entries.size() - named);
	size_t p = at + 16;
	for (const auto &e : entries) {
		b.u32(p, e.first).u32(p + 4, e.second);
		p += 8;
	}
}

} // namespace

TEST(PEResources, ResourcesEqualWrestoolAndPefile) {
	for (const char *list : {"common/formats/winexe/winres.exe.wrestool", "common/formats/winexe/winres.exe.pefile"}) {
		SCOPED_TRACE(list);
		const auto rows = TestSupport::fixtureRows(list);
		// Fixing the row count keeps an empty or shortened list from passing with few or no
		// comparisons. The columns used below are type, name, language, size and MD5.
		ASSERT_EQ(rows.size(), 8u);
		PEResources pe;
		ASSERT_TRUE(load(pe, TestSupport::fixtureBytes(kFixture)));
		for (const auto &row : rows) {
			SCOPED_TRACE(row[0] + " " + row[1] + " " + row[2]);
			const WinResourceID type = TestSupport::resourceId(row[0]), name = TestSupport::resourceId(row[1]),
			                    lang = TestSupport::resourceId(row[2]);
			EXPECT_THAT(pe.listTypes(), Contains(type));
			EXPECT_THAT(pe.listIds(type), Contains(name));
			EXPECT_THAT(pe.listLanguagesOf(type, name), Contains(lang));
			std::unique_ptr<Common::SeekableReadStream> res(pe.getResource(type, name, lang));
			ASSERT_TRUE(res);
			EXPECT_EQ(std::to_string(res->size()), row[3]);
			EXPECT_EQ(Common::computeStreamMD5AsString(*res).c_str(), row[4]);
		}
	}
}

TEST(PEResources, PicksLanguages) {
	PEResources pe;
	ASSERT_TRUE(load(pe, TestSupport::fixtureBytes(kFixture)));
	// The query is in lower case while the lookups below use upper case; both must reach the same
	// resource.
	EXPECT_THAT(pe.listLanguagesOf(10, "mydata"), UnorderedElementsAre(WinResourceID(1031), WinResourceID(1033)));
	std::unique_ptr<Common::SeekableReadStream> en(pe.getResource(10, "MYDATA", 1033));
	std::unique_ptr<Common::SeekableReadStream> de(pe.getResource(10, "MYDATA", 1031));
	ASSERT_TRUE(en && de);
	EXPECT_EQ(TestSupport::streamBytes(en.get()), "english");
	EXPECT_EQ(TestSupport::streamBytes(de.get()), "deutsch");
	// Without a language: the first in the language table.
	std::unique_ptr<Common::SeekableReadStream> first(pe.getResource(10, "MYDATA"));
	ASSERT_TRUE(first);
	// The order of the language table is not assumed: the expected text follows from whichever
	// language is listed first.
	EXPECT_EQ(TestSupport::streamBytes(first.get()),
	          pe.listLanguagesOf(10, "MYDATA")[0] == 1033u ? "english" : "deutsch");
	// A language that is asked for but absent gives null; there is no fallback to 1033 or 1031.
	EXPECT_EQ(pe.getResource(10, "MYDATA", 1036), nullptr);
	EXPECT_EQ(pe.getResource(10, "OTHER"), nullptr);
	EXPECT_EQ(pe.getResource(11, 1), nullptr);
	EXPECT_THAT(pe.listLanguagesOf(10, "OTHER"), IsEmpty());
	EXPECT_THAT(pe.listIds(11), IsEmpty());
}

TEST(PEResources, LoadsStrings) {
	PEResources pe;
	ASSERT_TRUE(load(pe, TestSupport::fixtureBytes(kFixture)));
	// Strings are stored in blocks of 16, block number id / 16 + 1. Id 37 is therefore index 5,
	// the sixth string, of block 3, and id 40 is index 8 of the same block, reached by stepping
	// over the strings before it.
	EXPECT_EQ(pe.loadString(1), "First string");
	EXPECT_EQ(pe.loadString(37), "Block three, sixth");
	EXPECT_EQ(pe.loadString(38), "ABA"); // U+0141 gives its low byte
	Common::String longString = pe.loadString(40);
	// 300 characters do not fit a one-byte length, so this fails if the 16-bit count of a PE
	// string is cut down.
	EXPECT_EQ(longString.size(), 300u);
	EXPECT_TRUE(longString.hasPrefix("0123456789"));
	// Id 2 shares block 1 with id 1, so this is an empty slot in a block that exists; id 500
	// belongs to block 32.
	EXPECT_EQ(pe.loadString(2), "");
	EXPECT_EQ(pe.loadString(500), "");
}

TEST(PEResources, ReadsTheVersionResource) {
	PEResources pe;
	ASSERT_TRUE(load(pe, TestSupport::fixtureBytes(kFixture)));
	std::unique_ptr<Common::WinResources::VersionRecord> rec(pe.loadVersionInfo(1));
	ASSERT_TRUE(rec);
	EXPECT_THAT(rec->fileVersion, ElementsAre(1, 2, 3, 4));
	EXPECT_THAT(rec->productVersion, ElementsAre(5, 6, 7, 8));
	EXPECT_EQ(rec->fileFlagsMask, 0x3Fu);
	EXPECT_EQ(rec->fileFlags, 2u);
	EXPECT_EQ(rec->fileOS, 0x40004u);
	EXPECT_EQ(rec->fileType, 1u);
	// "file:" and "Prod:" are built from the numeric versions checked above, while "CompanyName"
	// and "FileVersion" come from the resource's text. The key is also written "File:" in the NE
	// test, so lookup must ignore case.
	EXPECT_EQ(rec->values["file:"].encode(), "1.2.3.4");
	EXPECT_EQ(rec->values["Prod:"].encode(), "5.6.7.8");
	EXPECT_EQ(rec->values["CompanyName"].encode(), "Vantrel Tests");
	EXPECT_EQ(rec->values["FileVersion"].encode(), "1.2.3.4");
	EXPECT_TRUE(rec->values.contains("StringFileInfo"));
	EXPECT_EQ(pe.loadVersionInfo(2), nullptr);
}

TEST(PEResources, ReadsNamesAndTheSectionInAnyCase) {
	ByteBuilder s;
	// The three levels are type (0), name (0x18) and language (0x30), followed by the data entry
	// at 0x48, the name string at 0x60 and the data at 0x80.
	directory(s, 0, {{10, 0x80000018}});
	directory(s, 0x18, {{0x80000060, 0x80000030}});
	directory(s, 0x30, {{1033, 0x48}});
	// Unlike the directory offsets, the data entry holds a virtual address: 0x1080 less the
	// section's 0x1000 gives offset 0x80, where "DATA" is written.
	s.u32(0x48, 0x1080).u32(0x4C, 4);
	// The first unit is the character count. The last character, U+0141, is reduced to its low
	// byte 0x41, so the name reads "ABCA".
	s.u16(0x60, 4).u16(0x62, 0x41).u16(0x64, 0x42).u16(0x66, 0x43).u16(0x68, 0x141);
	s.raw(0x80, "DATA");
	PEResources pe;
	ASSERT_TRUE(load(pe, peImage(".RSRC", s.str())));
	EXPECT_THAT(pe.listIds(10), ElementsAre(WinResourceID("ABCA")));
	std::unique_ptr<Common::SeekableReadStream> res(pe.getResource(10, "abca"));
	ASSERT_TRUE(res);
	EXPECT_EQ(TestSupport::streamBytes(res.get()), "DATA");
}

// Named entries that share one long name: the name is read once, in one piece, and the
// walk's reads grow with the entries, not with the entries times the name.
TEST(PEResources, SharedNamesAreReadOnce) {
	const uint32 kEntries = 300, kNameUnits = 4000;
	// The terms follow the layout: the root directory with its one entry (0x10 + 8), the name
	// directory (16 + 8 per entry), a 24-byte language directory per entry, and 16 bytes for the
	// shared data entry. That puts the name at 9656, right behind the data entry at 9640.
	const uint32 nameAt = 0x10 + 8 + 16 + 8 * kEntries + 24 * kEntries + 16;
	ByteBuilder s;
	directory(s, 0, {{10, 0x80000018}});
	const uint32 names = 0x18, leaves = names + 16 + 8 * kEntries;
	s.u16(names + 14, 0).u16(names + 12, kEntries);
	for (uint32 i = 0; i < kEntries; ++i) {
		// Every entry points at the same name but at its own language directory, and each of those
		// holds a different language, 1033 + i, so that none of them hides another when they are
		// merged.
		s.u32(names + 16 + 8 * i, 0x80000000 | nameAt).u32(names + 20 + 8 * i, 0x80000000 | (leaves + 24 * i));
		directory(s, leaves + 24 * i, {{1033 + i, leaves + 24 * kEntries}});
	}
	s.u32(leaves + 24 * kEntries, 0x1000).u32(leaves + 24 * kEntries + 4, 4);
	s.u16(nameAt, kNameUnits);
	for (uint32 i = 0; i < kNameUnits; ++i)
		s.u16(nameAt + 2 + 2 * i, 'a' + i % 26);

	TestSupport::LogCapture log;
	TestSupport::CountingReadStream exe(peImage(".rsrc", s.str()));
	PEResources pe;
	// The stream lives on the stack, so the reader must not delete it. It is declared before pe
	// and so outlives it.
	ASSERT_TRUE(pe.loadFromEXE(&exe, DisposeAfterUse::NO));
	const Common::Array<WinResourceID> ids = pe.listIds(10);
	// The 300 entries have equal names and merge into one id that carries all 300 languages.
	ASSERT_EQ(ids.size(), 1u);
	EXPECT_EQ(ids[0].toString().size(), kNameUnits);
	EXPECT_EQ(pe.listLanguagesOf(10, ids[0]).size(), kEntries);
	// The limit is 3600 reads, less than the 4000 that fetching the name one character at a time
	// would take even once.
	EXPECT_LT(exe.reads, (int)(12 * kEntries));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(PEResources, NamesStayInsideTheResourceSection) {
	// Counts that run past the section stop at its end, though the file goes on; a zero
	// character ends a name, without a warning.
	const struct {
		const char *what;
		// In the second case 0x0100 is not a zero unit, but its low byte is zero, and since names
		// keep just the low byte it ends the name after "A".
		std::vector<uint16> units; // the count first
		const char *name;
	} cases[] = {
	    {"count past the section", {0xFFFF, 'A', 'B'}, "AB"},
	    {"zero character", {4, 'A', 0x0100, 'C', 'D'}, "A"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ByteBuilder s;
		directory(s, 0, {{10, 0x80000018}});
		directory(s, 0x18, {{0x80000060, 0x80000030}});
		directory(s, 0x30, {{1033, 0x48}});
		s.u32(0x48, 0x1000).u32(0x4C, 4);
		for (size_t i = 0; i < c.units.size(); ++i)
			s.u16(0x60 + 2 * i, c.units[i]);
		ByteBuilder file;
		file.raw(0, peImage(".rsrc", s.str()));
		// The section of the first case ends right after 'B'. A reader bounded by the file alone
		// would take the following "ZZ" pairs as more characters and return a longer name.
		file.append(std::string(64, 'Z')); // beyond the section
		TestSupport::LogCapture log;
		PEResources pe;
		ASSERT_TRUE(load(pe, file.str()));
		EXPECT_THAT(pe.listIds(10), ElementsAre(WinResourceID(c.name)));
		EXPECT_THAT(log.warnings(), IsEmpty());
	}
}

TEST(PEResources, SurvivesDamagedDirectories) {
	struct Case {
		const char *what;
		std::string section;
		bool resourceExpected;
		// Null means that no particular warning is checked, not that the log must be empty.
		const char *warning;
	};
	ByteBuilder selfLoop, innerLoop, truncated, pastEnd, hugeCount;
	// Target 0x80000000 is a sub-directory at offset 0, the root itself. Warnings give file
	// offsets, so the root appears as 0x200 = 512 and a directory at 0x18 as 536.
	directory(selfLoop, 0, {{1, 0x80000000}});
	directory(innerLoop, 0, {{1, 0x80000018}});
	// One entry leads back to this directory and the other to the root, so loops of both one and
	// two levels are covered.
	directory(innerLoop, 0x18, {{2, 0x80000018}, {3, 0x80000000}});
	// The data entry lies beyond the file.
	directory(truncated, 0, {{1, 0x80000018}});
	directory(truncated, 0x18, {{2, 0x80000030}});
	directory(truncated, 0x30, {{1033, 0x100000}});
	// The data entry is there, the data is not.
	directory(pastEnd, 0, {{1, 0x80000018}});
	directory(pastEnd, 0x18, {{2, 0x80000030}});
	directory(pastEnd, 0x30, {{1033, 0x48}});
	// The address 0x900000 lies far outside the section mapped at 0x1000, so the entry can be read
	// but its data cannot.
	pastEnd.u32(0x48, 0x900000).u32(0x4C, 0x10000);
	// The section is just the 16-byte header: both counts claim 65535 entries and there is room
	// for none.
	hugeCount.u16(12, 0xFFFF).u16(14, 0xFFFF);
	// Sub-directories that start inside the entries, each seeing the next entries as its own:
	// the 4 KB section holds 512 entries, and no more are walked.
	ByteBuilder overlapping;
	overlapping.u16(14, 500);
	// Entry k points to a directory at 8 + 8k, whose count fields fall on entry k's own target
	// word. For k = 0 the directory starts at 8, reads its counts at 20 and 22 as 8 named and
	// 0x8000 numbered entries, and finds its first entry at 24, which is entry 1. Each start
	// offset is new, so the check for directories reached twice does not stop this; the limit on
	// entries must.
	for (uint32 k = 0; k < 500; ++k)
		overlapping.u32(16 + 8 * k, k).u32(20 + 8 * k, 0x80000000u | (8 + 8 * k));
	// Writing the last word stretches the section to 4096 bytes, and 4096 / 8 gives the 512 in the
	// expected warning.
	overlapping.u32(4096 - 4, 0);
	Case cases[] = {
	    {"directory points at itself", selfLoop.str(), false,
	     "PEResources: resource directory at 512 is reached twice; skipped"},
	    {"sub-directory points back", innerLoop.str(), false,
	     "PEResources: resource directory at 536 is reached twice; skipped"},
	    {"data entry past the end", truncated.str(), true, nullptr},
	    {"data past the end", pastEnd.str(), true, nullptr},
	    {"counts beyond the file", hugeCount.str(), false, nullptr},
	    {"more entries than the section holds", overlapping.str(), false,
	     "PEResources: more than 512 resource directory entries; the rest is skipped"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TestSupport::LogCapture log;
		PEResources pe;
		ASSERT_TRUE(load(pe, peImage(".rsrc", c.section)));
		if (c.warning) {
			// Contains is used because a damaged tree may log more than one warning, as innerLoop
			// has two entries that point back.
			EXPECT_THAT(log.warnings(), Contains(c.warning));
		}
		std::unique_ptr<Common::SeekableReadStream> res(pe.getResource(1, 2, 1033));
		EXPECT_EQ(res != nullptr, c.resourceExpected);
		if (res) {
			EXPECT_EQ(res->size(), 0); // empty, not refused
		}
	}
}

TEST(PEResources, RefusesOtherFiles) {
	std::string noSig = peImage(".rsrc", std::string(16, '\0'));
	noSig[0x41] = 'X';
	std::string pastEnd = peImage(".rsrc", std::string(16, '\0'));
	// Together with the next line this makes the little-endian header offset 0xFFF0, while the
	// file is 0x210 bytes long.
	pastEnd[60] = (char)0xF0;
	pastEnd[61] = (char)0xFF;
	std::string zero = peImage(".rsrc", std::string(16, '\0'));
	// The offset is 0x40, so clearing its low byte makes it 0, and the signature would be looked
	// for on top of "MZ".
	zero[60] = 0;
	struct Case {
		const char *what;
		std::string bytes;
	} cases[] = {
	    {"NE font", TestSupport::fixtureBytes("common/formats/winexe/smalle.fon")},
	    {"no resource section", peImage(".text", std::string(16, '\0'))},
	    {"no PE signature", noSig},
	    {"PE offset past the end", pastEnd},
	    {"PE offset 0", zero},
	    {"many sections, no room", peImage(".text", std::string(16, '\0'), 0xFFFF)},
	    {"text", "MZ but nothing more"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		PEResources pe;
		EXPECT_FALSE(load(pe, c.bytes));
		// After a refused load the object must still answer queries, with empty lists and null.
		EXPECT_THAT(pe.listIds(10), IsEmpty());
		EXPECT_THAT(pe.listTypes(), IsEmpty());
		EXPECT_EQ(pe.getResource(10, 1), nullptr);
	}
}
