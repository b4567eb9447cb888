// Fixtures: smalle.fon is a Windows 3.x font from fonts-wine, winres.exe was linked by
// mingw-w64 from winres.rc, smalle.fo_ is smalle.fon packed by mscompress; the .wrestool
// and .pefile lists were written by those tools (regen.sh beside the fixtures).
#include "common/formats/winexe.h"
#include "common/formats/winexe_ne.h"
#include "common/formats/winexe_pe.h"
#include "common/memstream.h"
#include "common/searchman.h"

#include "backends/fs/temp_tree.h"
#include "support/byte_builder.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"
#include "support/stream_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using Common::WinResourceID;
using Common::WinResources;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using TestSupport::fixtureBytes;

namespace {

// data stands before stream because members are initialised in declaration order and the stream is
// given a pointer into data's buffer. In the other order it would point into a string not yet
// built.
struct Held {
	explicit Held(const std::string &bytes) : data(bytes), stream((const byte *)data.data(), (uint32)data.size()) {}
	std::string data;
	Common::MemoryReadStream stream;
};

// The header takes 14 bytes: signature at 0, mode at 8, declared length at 10, then the body. The
// length is passed apart from the body so that a test can make the two disagree. A body with a
// zero byte needs std::string with an explicit count, as a plain literal would end there.
std::string szdd(uint32 length, const std::string &body, char mode = 'A') {
	TestSupport::ByteBuilder b;
	b.raw(0, std::string("SZDD\x88\xf0\x27\x33", 8)).u8(8, (byte)mode).u32(10, length).raw(14, body);
	return b.str();
}

// Expanded bytes, or "<null>".
std::string expand(const std::string &file) {
	Held h(file);
	std::unique_ptr<Common::SeekableReadStream> s(WinResources::expandSZDD(h.stream));
	return s ? TestSupport::streamBytes(s.get()) : "<null>";
}

} // namespace

// An id is empty, a number or a name, and the kind is part of equality: number 16 differs from the
// name "0x00000010" though both print alike, and an empty id differs from number 0.
TEST(WinResourceID, PrintsComparesAndHashes) {
	EXPECT_EQ(WinResourceID(16).toString(), "0x00000010");
	EXPECT_EQ(WinResourceID(6).toString(), "0x00000006");
	EXPECT_EQ(WinResourceID("MYCURSOR").toString(), "MYCURSOR");
	EXPECT_EQ(WinResourceID().toString(), "");
	EXPECT_EQ(WinResourceID("MYCURSOR"), WinResourceID("mycursor"));
	// Names that compare equal must hash equal too, or a map lookup in another letter case would
	// miss.
	EXPECT_EQ(Common::WinResourceID_Hash()(WinResourceID("MYCURSOR")),
	          Common::WinResourceID_Hash()(WinResourceID("mycursor")));
	// A number hashes as its text does, made without the text.
	for (uint32 n : {0u, 16u, 0xDEADBEEFu})
		EXPECT_EQ(Common::WinResourceID_Hash()(WinResourceID(n)),
		          Common::hashIgnoreCase(WinResourceID(n).toString().c_str()));
	EXPECT_NE(WinResourceID(16), WinResourceID("0x00000010"));
	EXPECT_EQ(WinResourceID(), WinResourceID());
	EXPECT_NE(WinResourceID(), WinResourceID(0u));
	EXPECT_TRUE(WinResourceID("Name") == Common::String("NAME"));
	EXPECT_FALSE(WinResourceID(5) == Common::String("0x00000005"));
	EXPECT_TRUE(WinResourceID(5) == 5u);
	EXPECT_FALSE(WinResourceID("5") == 5u);
	EXPECT_EQ(WinResourceID(7).getNumericId(), 7u);
	EXPECT_EQ(WinResourceID("x").getNumericId(), 0xFFFFFFFFu);
	EXPECT_EQ(WinResourceID("x").getNameString(), "x");
	EXPECT_EQ(WinResourceID(7).getNameString(), "");
}

TEST(WinResources, CreateFromEXEPicksTheReader) {
	// An MZ header whose offset field at 60 points to 0x40, inside the 0x80-byte file, but no NE
	// or PE header was written there. The refusal thus does not come from an offset past the end.
	std::string dos = TestSupport::ByteBuilder().raw(0, "MZ").u32(60, 0x40).resize(0x80).str();
	struct Case {
		const char *what;
		std::string bytes;
		int expected; // 0 null, 1 NE, 2 PE
	} cases[] = {
	    {"Windows 3.x font", fixtureBytes("common/formats/winexe/smalle.fon"), 1},
	    {"PE executable", fixtureBytes("common/formats/winexe/winres.exe"), 2},
	    {"plain DOS executable", dos, 0},
	    {"text file", "This is a text file, not an executable.\n", 0},
	    {"empty file", "", 0},
	    {"SZDD file", fixtureBytes("common/formats/winexe/smalle.fo_"), 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Held h(c.bytes);
		h.stream.seek(h.data.size() / 2); // both attempts start at 0 anyway
		std::unique_ptr<WinResources> res(WinResources::createFromEXE(&h.stream));
		EXPECT_EQ(res == nullptr, c.expected == 0);
		EXPECT_EQ(dynamic_cast<Common::NEResources *>(res.get()) != nullptr, c.expected == 1);
		EXPECT_EQ(dynamic_cast<Common::PEResources *>(res.get()) != nullptr, c.expected == 2);
		// The reader is destroyed before the stream is used again, so the calls below run on a
		// stream whose reader is gone.
		res.reset();
		// The caller's stream survives the reader.
		EXPECT_TRUE(h.stream.seek(0));
		EXPECT_EQ(h.stream.size(), (int64)h.data.size());
	}
}

TEST(WinResources, OpensExecutablesThroughTheSearchPath) {
	TestSupport::FsLogCapture log;
	SearchMan.addDirectory("winexe-fixtures", Common::Path(TestSupport::fixturePath("common/formats/winexe").c_str()));
	std::unique_ptr<WinResources> ne(WinResources::createFromEXE(Common::Path("SMALLE.FON")));
	EXPECT_TRUE(dynamic_cast<Common::NEResources *>(ne.get()));
	std::unique_ptr<WinResources> pe(WinResources::createFromEXE(Common::Path("winres.exe")));
	EXPECT_TRUE(dynamic_cast<Common::PEResources *>(pe.get()));
	EXPECT_EQ(WinResources::createFromEXE(Common::Path("regen.sh")), nullptr);
	EXPECT_EQ(WinResources::createFromEXE(Common::Path("absent.exe")), nullptr);

	Common::NEResources packed;
	// createFromEXE gives null for this packed file, so the packed form has an entry of its own.
	// That entry does not fall back to plain loading: the unpacked font is refused below.
	ASSERT_TRUE(packed.loadFromCompressedEXE(Common::Path("smalle.fo_")));
	EXPECT_THAT(packed.listIds(8), ElementsAre(WinResourceID(80)));
	Common::NEResources notPacked;
	EXPECT_FALSE(notPacked.loadFromCompressedEXE(Common::Path("smalle.fon")));
	EXPECT_FALSE(notPacked.loadFromCompressedEXE(Common::Path("absent.fo_")));
	SearchMan.remove("winexe-fixtures");
}

TEST(WinResources, LoadFromEXEWithAnEmptyPathFails) {
	Common::NEResources ne;
	Common::PEResources pe;
	EXPECT_FALSE(ne.loadFromEXE(Common::Path()));
	EXPECT_FALSE(pe.loadFromEXE(Common::Path()));
}

TEST(Szdd, ExpandsWhatMscompressPacked) {
	const std::string packed = fixtureBytes("common/formats/winexe/smalle.fo_");
	const std::string original = fixtureBytes("common/formats/winexe/smalle.fon");
	ASSERT_FALSE(packed.empty());
	EXPECT_EQ(expand(packed), original);
	// The expansion loads like the original.
	Held h(packed);
	Common::NEResources ne;
	// YES hands the expanded stream over to ne, which is why no owner for it is kept here.
	ASSERT_TRUE(ne.loadFromEXE(WinResources::expandSZDD(h.stream), DisposeAfterUse::YES));
	EXPECT_THAT(ne.listIds(8), ElementsAre(WinResourceID(80)));
}

// A flag byte is read from its lowest bit up: 1 means a literal, 0 a two-byte reference made of a
// 12-bit window position and a length stored less 3. Output starts at 0xFF0 in a window of 4096
// spaces. With bytes 01, 'a', F0, F3 the a lands at 0xFF0, and the reference reads 3 + 3 = 6 bytes
// from 0xFF0, copying what it has just written, so seven a's come out. With FF last the length
// would be 18, cut to the declared 4.
TEST(Szdd, DecodesLiteralsAndReferences) {
	struct Case {
		const char *what;
		std::string file;
		std::string expected;
	} cases[] = {
	    {"eight literals",
	     szdd(8, "\xff"
	             "ABCDEFGH"),
	     "ABCDEFGH"},
	    {"reference to the start of the window is spaces", szdd(3, std::string("\x00\xf0\xf0", 3)), "   "},
	    {"reference to unwritten window bytes is spaces", szdd(5, std::string("\x00\x10\x02", 3)), "     "},
	    {"overlapping reference repeats",
	     szdd(7, std::string("\x01"
	                         "a\xf0\xf3",
	                         4)),
	     "aaaaaaa"},
	    {"reference cut at the declared length",
	     szdd(4, std::string("\x01"
	                         "b\xf0\xff",
	                         4)),
	     "bbbb"},
	    {"declared length 0",
	     szdd(0, "\xff"
	             "ABC"),
	     ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(expand(c.file), c.expected);
	}
	// An empty image is no executable.
	Held h(szdd(0, ""));
	std::unique_ptr<Common::SeekableReadStream> empty(WinResources::expandSZDD(h.stream));
	ASSERT_TRUE(empty);
	EXPECT_EQ(WinResources::createFromEXE(empty.get()), nullptr);
}

TEST(Szdd, RefusesOtherFilesAndImpossibleSizes) {
	TestSupport::LogCapture log;
	EXPECT_EQ(expand(szdd(3,
	                      "\xff"
	                      "abc",
	                      'B')),
	          "<null>");
	std::string wrongSignature = szdd(3, "\xff"
	                                     "abc");
	wrongSignature[7] = 0x34;
	EXPECT_EQ(expand(wrongSignature), "<null>");
	EXPECT_EQ(expand("SZDD"), "<null>");
	// A wrong mode, a wrong signature or a short header is refused in silence. This has to be
	// checked before the next case, which does log, since log collects for the whole test.
	EXPECT_THAT(log.warnings(), IsEmpty());
	// A size far beyond what the packed bytes can give is not allocated.
	EXPECT_EQ(expand(szdd(0xFFFFFFF0u, "\xff"
	                                   "abcdefgh")),
	          "<null>");
	EXPECT_THAT(log.warnings(), ElementsAre(HasSubstr("beyond what 9 packed bytes")));
}

TEST(Szdd, TruncatedFileGetsAZeroTail) {
	// Flag 0F marks four literals, then references. Byte 10 is the first half of a reference
	// without its second, so it adds nothing: 4 bytes are real, 8 are zero, and the declared
	// length is kept.
	TestSupport::LogCapture log;
	// Declared 12, but the data stops after four literals and in the middle of a reference.
	EXPECT_EQ(expand(szdd(12, "\x0f"
	                          "abcd\x10")),
	          std::string("abcd\0\0\0\0\0\0\0\0", 12));
	EXPECT_THAT(log.warnings(), ElementsAre("SZDD: file ends after 4 of 12 bytes; the rest is zero"));
}

TEST(VersionRecord, ParsesFixedInformation) {
	TestSupport::ByteBuilder b;
	b.u32(0, 0xFEEF04BD).u32(4, 0x10000);
	// Each version is two 32-bit values with the more significant number in the high half. Stored
	// little-endian, the low half comes first, so 1.2 is written as 2 and then 1.
	b.u16(8, 2).u16(10, 1).u16(12, 4).u16(14, 3);  // 1.2.3.4
	b.u16(16, 6).u16(18, 5).u16(20, 8).u16(22, 7); // 5.6.7.8
	b.u32(24, 0x3F).u32(28, 2).u32(32, 0x40004).u32(36, 1).u32(40, 9).u32(44, 0x11).u32(48, 0x22);
	Held h(b.str());
	WinResources::VersionRecord rec;
	ASSERT_TRUE(rec.parseVersionInfo(&h.stream));
	EXPECT_THAT(rec.fileVersion, ElementsAre(1, 2, 3, 4));
	EXPECT_THAT(rec.productVersion, ElementsAre(5, 6, 7, 8));
	EXPECT_EQ(rec.fileFlagsMask, 0x3Fu);
	EXPECT_EQ(rec.fileFlags, 2u);
	EXPECT_EQ(rec.fileOS, 0x40004u);
	EXPECT_EQ(rec.fileType, 1u);
	EXPECT_EQ(rec.fileSubtype, 9u);
	EXPECT_THAT(rec.fileDate, ElementsAre(0x11u, 0x22u));
	EXPECT_EQ(rec.values["fIlE:"].encode(), "1.2.3.4");
	EXPECT_EQ(rec.values["Prod:"].encode(), "5.6.7.8");

	WinResources::VersionRecord bad;
	// 52 bytes is the full size of the record built above, so the refusal is not for a short
	// input. contains is used below because indexing would create the missing entry.
	Held wrong(std::string(52, '\x01'));
	EXPECT_FALSE(bad.parseVersionInfo(&wrong.stream));
	EXPECT_FALSE(bad.values.contains("File:"));
	EXPECT_EQ(bad.fileVersion[0], 0);
}
