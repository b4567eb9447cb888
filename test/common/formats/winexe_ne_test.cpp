// smalle.fon comes from fonts-wine; smalle.fon.wrestool lists its resources as wrestool
// (icoutils) extracted them. The other executables are built here byte by byte.
#include "common/formats/winexe_ne.h"
#include "common/md5.h"
#include "common/memstream.h"

#include "support/byte_builder.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"
#include "support/resource_id.h"
#include "support/stream_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

using Common::NEResources;
using Common::WinResourceID;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using TestSupport::ByteBuilder;

namespace {

std::string md5Of(Common::SeekableReadStream &s) {
	return Common::computeStreamMD5AsString(s).c_str();
}

// An NE image whose resource table, starting at offset 128, is `table`.
const size_t kTable = 128;
ByteBuilder neImage() {
	ByteBuilder b;
	b.raw(0, "MZ").u16(60, 64).raw(64, "NE").u16(64 + 36, kTable - 64);
	return b;
}

// Loads over a copy kept alive by the reader.
bool load(NEResources &ne, const std::string &bytes) {
	byte *copy = (byte *)malloc(bytes.size() + 1);
	memcpy(copy, bytes.data(), bytes.size());
	return ne.loadFromEXE(new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES));
}

// Shift 4; an icon at units 3/2; a named type with a named resource; a string block; a
// name table naming rc_data 5 "NAMED"; then the end.
std::string sampleImage() {
	ByteBuilder b = neImage();
	size_t p = kTable;
	b.u16(p, 4);
	p += 2;
	// type 3 (icon), one entry
	b.u16(p, 0x8003).u16(p + 2, 1).u16(p + 8, 3).u16(p + 10, 2).u16(p + 14, 0x8001);
	p += 8 + 12;
	// named type "MyType" with a resource named "Hello"
	b.u16(p, 0x200 - kTable).u16(p + 2, 1).u16(p + 8, 0x30).u16(p + 10, 1).u16(p + 14, 0x210 - kTable);
	p += 20;
	// strings 0x20-0x2F (block 3)
	b.u16(p, 0x8006).u16(p + 2, 1).u16(p + 8, 0x40).u16(p + 10, 2).u16(p + 14, 0x8003);
	p += 20;
	// rc_data 5
	b.u16(p, 0x800A).u16(p + 2, 1).u16(p + 8, 0x50).u16(p + 10, 1).u16(p + 14, 0x8005);
	p += 20;
	// the name table
	b.u16(p, 0x800F).u16(p + 2, 1).u16(p + 8, 0x60).u16(p + 10, 1).u16(p + 14, 0x8001);
	p += 20;
	b.u16(p, 0);

	b.raw(0x200, std::string("\x06MyType", 7)).raw(0x210, std::string("\x05Hello", 6));
	b.raw(0x300, "named type data");
	std::string strings;
	strings += '\0'; // 0x20: empty
	for (const char *s : {"one", "two", "three", "four"}) {
		strings += (char)strlen(s);
		strings += s;
	}
	strings += "\x05sixth";
	b.raw(0x400, strings);
	b.raw(0x500, "rc data five");
	// name table: length, type 10 (kept whole), id 5 | 0x8000, empty type name, "NAMED"
	b.u16(0x600, 13).u16(0x602, 10).u16(0x604, 0x8005).u8(0x606, 0).raw(0x607, std::string("NAMED", 6));
	b.u16(0x600 + 13, 0);
	b.resize(0x700);
	return b.str();
}

} // namespace

TEST(NEResources, ResourcesEqualWrestool) {
	const auto rows = TestSupport::fixtureRows("common/formats/winexe/smalle.fon.wrestool");
	ASSERT_EQ(rows.size(), 2u);
	NEResources ne;
	ASSERT_TRUE(load(ne, TestSupport::fixtureBytes("common/formats/winexe/smalle.fon")));
	for (const auto &row : rows) {
		SCOPED_TRACE(row[0] + " " + row[1]);
		const WinResourceID type = TestSupport::resourceId(row[0]), name = TestSupport::resourceId(row[1]);
		EXPECT_THAT(ne.listIds(type), Contains(name));
		std::unique_ptr<Common::SeekableReadStream> res(ne.getResource(type, name));
		ASSERT_TRUE(res);
		EXPECT_EQ(std::to_string(res->size()), row[3]);
		EXPECT_EQ(md5Of(*res), row[4]);
		// NE knows no languages: any language gives the same bytes.
		EXPECT_THAT(ne.listLanguagesOf(type, name), IsEmpty());
		std::unique_ptr<Common::SeekableReadStream> again(ne.getResource(type, name, 1033));
		ASSERT_TRUE(again);
		EXPECT_EQ(md5Of(*again), row[4]);
	}
	// The font directory is asked for by its name in any case.
	std::unique_ptr<Common::SeekableReadStream> dir(ne.getResource(7, "fontdir"));
	EXPECT_TRUE(dir);
}

TEST(NEResources, ReadsTheResourceTable) {
	TestSupport::LogCapture log;
	g_debugLevel = 2;
	NEResources ne;
	const std::string image = sampleImage();
	ASSERT_TRUE(load(ne, image));

	// Units of 2^4: offset word 3 and length word 2 give 48 and 32.
	std::unique_ptr<Common::SeekableReadStream> icon(ne.getResource(3, 1));
	ASSERT_TRUE(icon);
	EXPECT_EQ(TestSupport::streamBytes(icon.get()), image.substr(48, 32));
	EXPECT_THAT(log.debugLines(), Contains(HasSubstr("Found resource icon 0x00000001")));
	EXPECT_THAT(log.debugLines(), Contains(HasSubstr("Found resource MyType Hello")));

	// Names from the table match in any case.
	std::unique_ptr<Common::SeekableReadStream> named(ne.getResource("mytype", "HELLO"));
	ASSERT_TRUE(named);
	EXPECT_EQ(TestSupport::streamBytes(named.get()).substr(0, 15), "named type data");

	// A name from the name table matches only in its own case.
	std::unique_ptr<Common::SeekableReadStream> five(ne.getResource(10, "NAMED"));
	ASSERT_TRUE(five);
	EXPECT_EQ(TestSupport::streamBytes(five.get()).substr(0, 12), "rc data five");
	EXPECT_EQ(ne.getResource(10, "named"), nullptr);
	EXPECT_EQ(ne.getResource(10, 6), nullptr);
	EXPECT_EQ(ne.getResource(4, 1), nullptr);

	EXPECT_THAT(ne.listIds(10), ElementsAre(WinResourceID(5)));
	EXPECT_THAT(ne.listIds(99), IsEmpty());
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(NEResources, LoadsStrings) {
	NEResources ne;
	ASSERT_TRUE(load(ne, sampleImage()));
	EXPECT_EQ(ne.loadString(0x25), "sixth");
	EXPECT_EQ(ne.loadString(0x21), "one");
	EXPECT_EQ(ne.loadString(0x20), "");
	EXPECT_EQ(ne.loadString(0x10), ""); // block 2 is absent
}

TEST(NEResources, ExecutableWithoutResourceTable) {
	NEResources ne;
	ASSERT_TRUE(load(ne, neImage().u16(64 + 36, 0).resize(0x100).str()));
	EXPECT_THAT(ne.listIds(8), IsEmpty());
	EXPECT_EQ(ne.getResource(8, 1), nullptr);
	EXPECT_EQ(ne.loadString(1), "");
}

TEST(NEResources, RefusesOtherFiles) {
	struct Case {
		const char *what;
		std::string bytes;
	} cases[] = {
	    {"PE executable", TestSupport::fixtureBytes("common/formats/winexe/winres.exe")},
	    {"no MZ", "ZM"},
	    {"NE header past the end", ByteBuilder().raw(0, "MZ").u16(60, 0xF000).resize(64).str()},
	    {"empty", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		NEResources ne;
		EXPECT_FALSE(load(ne, c.bytes));
		EXPECT_THAT(ne.listIds(8), IsEmpty());
	}
	NEResources ne;
	EXPECT_FALSE(ne.loadFromEXE(nullptr, DisposeAfterUse::NO));
}

TEST(NEResources, TypeOverTheCapSkipsItsRemainingEntries) {
	TestSupport::LogCapture log;
	ByteBuilder b = neImage();
	size_t p = kTable;
	b.u16(p, 0);
	p += 2;
	b.u16(p, 0x8002).u16(p + 2, 258);
	p += 8;
	for (uint32 i = 0; i < 258; ++i, p += 12)
		b.u16(p, 1).u16(p + 2, 1).u16(p + 6, 0x8000 | (i + 1));
	b.u16(p, 0x8004).u16(p + 2, 1).u16(p + 8, 2).u16(p + 10, 1).u16(p + 14, 0x8007);
	b.u16(p + 20, 0);
	NEResources ne;
	ASSERT_TRUE(load(ne, b.str()));
	EXPECT_THAT(log.warnings(),
	            ElementsAre("NEResources::readResourceTable(): resource table looks malformed, 258 entries > 256"));
	EXPECT_EQ(ne.listIds(2).size(), 256u);
	// The type after the long one is read as a type, not made of its left-over entries.
	EXPECT_THAT(ne.listIds(4), ElementsAre(WinResourceID(7)));
}

TEST(NEResources, NameTableEntryOfWrongLengthIsKept) {
	TestSupport::LogCapture log;
	std::string image = sampleImage();
	image[0x600] = 14; // one more than "NAMED" needs
	NEResources ne;
	ASSERT_TRUE(load(ne, image));
	EXPECT_THAT(log.warnings(), ElementsAre("NEResources::readNameTable(): unexpected string length in name table "
	                                        "(expected = 7, found = 6, string = NAMED)"));
	std::unique_ptr<Common::SeekableReadStream> five(ne.getResource(10, "NAMED"));
	EXPECT_TRUE(five);
}

TEST(NEResources, ReadsVersionInformation) {
	ByteBuilder b;
	b.u16(0, 80).u16(2, 52).raw(4, std::string("VS_VERSION_INFO", 16));
	b.u32(20, 0xFEEF04BD).u16(28, 2).u16(30, 1).u16(32, 4).u16(34, 3);
	b.raw(72, std::string(8, '\0'));
	Common::MemoryReadStream s((const byte *)b.str().data(), (uint32)b.size());
	NEResources ne;
	std::unique_ptr<Common::WinResources::VersionRecord> rec(ne.readVersionInfo(&s));
	ASSERT_TRUE(rec);
	EXPECT_THAT(rec->fileVersion, ElementsAre(1, 2, 3, 4));
	EXPECT_EQ(rec->values["File:"].encode(), "1.2.3.4");
	EXPECT_EQ(rec->values.size(), 2u);
}
