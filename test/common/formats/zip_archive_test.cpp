#include "common/formats/zip-archive.h"

#include "backends/fs/temp_tree.h"
#include "common/endian.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

using Common::Path;
using Common::SeekableReadStream;
using Common::ZipArchive;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

std::string fixturePath(const std::string &name) {
	return std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/formats/zip/" + name;
}

std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

SeekableReadStream *memStream(const std::string &bytes) {
	byte *copy = (byte *)malloc(bytes.size() + 1);
	memcpy(copy, bytes.data(), bytes.size());
	return new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES);
}

std::unique_ptr<ZipArchive> openBytes(const std::string &bytes) {
	return std::unique_ptr<ZipArchive>(Common::openZipArchive(memStream(bytes)));
}

std::unique_ptr<ZipArchive> openFixture(const std::string &name) {
	return openBytes(readFile(fixturePath(name)));
}

// The member's bytes, or "<null>".
std::string member(const ZipArchive &zip, const char *path) {
	std::unique_ptr<SeekableReadStream> s(zip.createReadStreamForMember(Path(path)));
	if (!s)
		return "<null>";
	std::string out((size_t)s->size(), '\0');
	if (!out.empty())
		out.resize(s->read(&out[0], (uint32)out.size()));
	return out;
}

std::set<std::string> names(const ZipArchive &zip) {
	Common::ArchiveMemberList list;
	zip.listMembers(list);
	std::set<std::string> out;
	for (const Common::ArchiveMemberPtr &m : list)
		out.insert(m->getPathInArchive().toString().c_str());
	return out;
}

// What `unzip -p` extracts, or false when the tool is missing.
bool unzipP(const std::string &zip, const std::string &name, std::string &out) {
	std::string cmd = "unzip -p '" + fixturePath(zip) + "' '" + name + "' 2>/dev/null";
	FILE *p = popen(cmd.c_str(), "r");
	if (!p)
		return false;
	char buf[4096];
	size_t n;
	out.clear();
	while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
		out.append(buf, n);
	int rc = pclose(p);
	// unzip warns (status 1) about the bytes in front of a self-extracting file.
	return rc == 0 || (WIFEXITED(rc) && WEXITSTATUS(rc) == 1 && !out.empty());
}

TEST(ZipArchive, MembersMatchTheUnzipTool) {
	struct Case {
		const char *zip;
		std::vector<const char *> members;
	} cases[] = {
	    {"stored.zip", {"a.txt", "dir/b.bin"}},
	    {"deflated.zip", {"a.txt", "dir/b.bin"}},
	    {"comment.zip", {"a.txt"}},
	    {"descriptor.zip", {"-"}},
	    {"sfx.zip", {"a.txt", "dir/b.bin"}},
	};
	std::string probe;
	if (!TestSupport::requireTool("unzip"))
		GTEST_SKIP() << "unzip not available";
	ASSERT_TRUE(unzipP("stored.zip", "a.txt", probe));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.zip);
		std::unique_ptr<ZipArchive> zip = openFixture(c.zip);
		ASSERT_TRUE(zip);
		for (const char *name : c.members) {
			SCOPED_TRACE(name);
			std::string expected;
			ASSERT_TRUE(unzipP(c.zip, name, expected));
			EXPECT_TRUE(zip->hasFile(Path(name)));
			EXPECT_TRUE(member(*zip, name) == expected);
		}
	}
	EXPECT_EQ("Hello from a stored member.\n", probe);
}

TEST(ZipArchive, ListsMembersAndDirectories) {
	std::unique_ptr<ZipArchive> zip = openFixture("deflated.zip");
	ASSERT_TRUE(zip);
	EXPECT_EQ((std::set<std::string>{"a.txt", "dir", "dir/b.bin"}), names(*zip));
	// The directory entry (made on Unix) has no MS-DOS directory bit.
	EXPECT_FALSE(zip->isPathDirectory(Path("dir/b.bin")));
	EXPECT_FALSE(zip->getMember(Path("nothing")));
	ASSERT_TRUE(zip->getMember(Path("A.TXT")));
	EXPECT_EQ("A.TXT", zip->getMember(Path("A.TXT"))->getPathInArchive().toString());
}

TEST(ZipArchive, NamesIgnoreCaseAndUnsafeNamesAreLeftOut) {
	std::unique_ptr<ZipArchive> zip = openFixture("case.zip");
	ASSERT_TRUE(zip);
	EXPECT_TRUE(zip->hasFile(Path("data/icons.png")));
	EXPECT_EQ("icon bytes", member(*zip, "data/ICONS.png"));
	// The later of two names equal but for case wins.
	EXPECT_EQ("second", member(*zip, "TWICE.txt"));
	Common::StringArray children;
	ASSERT_TRUE(zip->getChildren(Path("data"), children));
	std::set<std::string> got;
	for (const Common::String &s : children)
		got.insert(s.c_str());
	EXPECT_EQ((std::set<std::string>{"Icons.PNG", "readme.txt"}), got);
	// Names that would climb out of the archive's folder are no members.
	EXPECT_EQ((std::set<std::string>{"DATA/Icons.PNG", "data/readme.txt", "twice.TXT", "empty.txt"}), names(*zip));
	EXPECT_EQ("", member(*zip, "empty.txt"));
}

TEST(ZipArchive, EndRecordIsFoundBehindTheLongestComment) {
	std::unique_ptr<ZipArchive> zip = openFixture("longcomment.zip");
	ASSERT_TRUE(zip);
	EXPECT_EQ("behind a long comment", member(*zip, "x.txt"));
}

TEST(ZipArchive, WhatDoesNotOpen) {
	std::string endOnly("PK\x05\x06", 4);
	endOnly.append(18, '\0');
	std::string deflated = readFile(fixturePath("deflated.zip"));
	size_t end = deflated.rfind(std::string("PK\x05\x06", 4));
	std::string cdPastEnd = deflated;
	WRITE_LE_UINT32(&cdPastEnd[end + 16], (uint32)deflated.size());
	std::string secondDisk = deflated;
	WRITE_LE_UINT16(&secondDisk[end + 4], 1);
	struct Case {
		const char *what;
		std::string bytes;
	} cases[] = {
	    {"empty", ""},
	    {"an end record only", endOnly},
	    {"no end record", deflated.substr(0, end)},
	    {"central directory past the end", cdPastEnd},
	    {"second disk", secondDisk},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_FALSE(openBytes(c.bytes));
	}
	EXPECT_FALSE(Common::openZipArchive((SeekableReadStream *)nullptr));
}

// ZIP64 is not read; an archive in it must not pass for an empty one.
TEST(ZipArchive, Zip64ArchivesAreRefusedWithAWarningNamingTheFile) {
	TestSupport::FsLogCapture log;
	for (const char *name : {"zip64.zip", "zip64-pipe.zip"}) {
		SCOPED_TRACE(name);
		const std::string path = fixturePath(name);
		log.clear();
		EXPECT_FALSE(Common::openZipArchive(Common::FSNode(Common::Path(path.c_str()))));
		EXPECT_THAT(log.warnings(),
		            ElementsAre("ZipArchive: '" + path + "' is a ZIP64 archive, which is not supported"));

		SearchMan.addDirectory("zip-fixtures", Common::Path(fixturePath("").c_str()));
		log.clear();
		EXPECT_FALSE(Common::openZipArchive(Common::Path(name)));
		EXPECT_THAT(log.warnings(),
		            ElementsAre(std::string("ZipArchive: '") + name + "' is a ZIP64 archive, which is not supported"));
		SearchMan.remove("zip-fixtures");

		log.clear();
		EXPECT_FALSE(openFixture(name));
		EXPECT_THAT(log.warnings(), ElementsAre("ZipArchive: ZIP64 archives are not supported"));
	}
	// Archives that only look alike open as before: a data descriptor, bytes in front.
	log.clear();
	for (const char *name : {"descriptor.zip", "sfx.zip"})
		EXPECT_TRUE(openFixture(name)) << name;
	EXPECT_THAT(log.warnings(), IsEmpty());
}

// The offset of the central-directory entry of `name`, and of its local header.
size_t centralEntry(const std::string &zip, const std::string &name) {
	size_t at = 0;
	while ((at = zip.find(std::string("PK\x01\x02", 4), at)) != std::string::npos) {
		if (zip.compare(at + 46, name.size(), name) == 0)
			return at;
		at += 4;
	}
	return std::string::npos;
}

TEST(ZipArchive, DamagedMembersAreMissing) {
	const std::string deflated = readFile(fixturePath("deflated.zip"));
	const std::string stored = readFile(fixturePath("stored.zip"));
	size_t cd = centralEntry(deflated, "dir/b.bin");
	size_t local = READ_LE_UINT32(&deflated[cd + 42]);
	ASSERT_NE(std::string::npos, cd);

	std::string badData = deflated;
	badData[local + 30 + 9 + READ_LE_UINT16(&deflated[local + 28]) + 200] ^= 0x55;
	std::string hugeSize = deflated; // in both headers, so only the size check stops it
	WRITE_LE_UINT32(&hugeSize[cd + 24], 0xFFFFFF00);
	WRITE_LE_UINT32(&hugeSize[local + 22], 0xFFFFFF00);
	std::string pastEnd = deflated;
	WRITE_LE_UINT32(&pastEnd[cd + 20], 0x7FFFFF00);
	WRITE_LE_UINT32(&pastEnd[local + 18], 0x7FFFFF00);
	std::string method12 = deflated;
	WRITE_LE_UINT16(&method12[cd + 10], 12);
	WRITE_LE_UINT16(&method12[local + 8], 12);
	std::string localMismatch = deflated;
	WRITE_LE_UINT32(&localMismatch[local + 14], 0x12345678);

	size_t scd = centralEntry(stored, "a.txt");
	size_t slocal = READ_LE_UINT32(&stored[scd + 42]);
	std::string storedSizes = stored;
	WRITE_LE_UINT32(&storedSizes[scd + 24], 10);
	WRITE_LE_UINT32(&storedSizes[slocal + 22], 10);

	struct Case {
		const char *what;
		std::string bytes;
		const char *name;
		std::vector<std::string> warnings;
	} cases[] = {
	    {"damaged data", badData, "dir/b.bin", {"GzioReadStream: invalid distance code"}},
	    {"size beyond what deflate can give", hugeSize, "dir/b.bin", {}},
	    {"data past the end", pastEnd, "dir/b.bin", {}},
	    {"method 12", method12, "dir/b.bin", {"ZipArchive: 'dir/b.bin' uses the unsupported compression method 12"}},
	    {"local header disagrees", localMismatch, "dir/b.bin", {}},
	    {"stored sizes differ", storedSizes, "a.txt", {"ZipArchive: stored member 'a.txt' has differing sizes"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TestSupport::LogCapture log;
		std::unique_ptr<ZipArchive> zip = openBytes(c.bytes);
		ASSERT_TRUE(zip);
		EXPECT_EQ("<null>", member(*zip, c.name));
		// Cached as missing: asked again, no second warning.
		EXPECT_EQ("<null>", member(*zip, c.name));
		if (c.warnings.empty())
			EXPECT_THAT(log.warnings(), IsEmpty());
		else if (std::string(c.what) == "damaged data")
			EXPECT_EQ(1u, log.warnings().size());
		else
			EXPECT_EQ(c.warnings, log.warnings());
	}
}

TEST(ZipArchive, CrcMismatchWarnsOnce) {
	std::string stored = readFile(fixturePath("stored.zip"));
	size_t cd = centralEntry(stored, "a.txt");
	size_t local = READ_LE_UINT32(&stored[cd + 42]);
	stored[local + 30 + 5] ^= 1;
	TestSupport::LogCapture log;
	std::unique_ptr<ZipArchive> zip = openBytes(stored);
	ASSERT_TRUE(zip);
	EXPECT_EQ("<null>", member(*zip, "a.txt"));
	EXPECT_EQ("<null>", member(*zip, "a.txt"));
	ASSERT_EQ(1u, log.warnings().size());
	EXPECT_THAT(log.warnings()[0], testing::MatchesRegex("CRC32 mismatch: [0-9a-f]{8}, [0-9a-f]{8}"));
	// The other member is unharmed.
	EXPECT_NE("<null>", member(*zip, "dir/b.bin"));
}

TEST(ZipArchive, DamagedDirectoryKeepsTheEntriesBeforeIt) {
	std::string deflated = readFile(fixturePath("deflated.zip"));
	size_t cd = centralEntry(deflated, "dir/b.bin");
	// An overlong name runs past the central directory.
	std::string longName = deflated;
	WRITE_LE_UINT16(&longName[cd + 28], 300);
	std::string badSignature = deflated;
	badSignature[cd] = 'X';
	for (const std::string &bytes : {longName, badSignature}) {
		std::unique_ptr<ZipArchive> zip = openBytes(bytes);
		ASSERT_TRUE(zip);
		EXPECT_EQ((std::set<std::string>{"a.txt", "dir"}), names(*zip));
		EXPECT_EQ("Hello from a stored member.\n", member(*zip, "a.txt"));
	}
}

TEST(ZipArchive, FlattenedTreeKeepsFileNamesOnly) {
	std::string bytes = readFile(fixturePath("deflated.zip"));
	std::unique_ptr<ZipArchive> flat(Common::openZipArchive(memStream(bytes), true));
	ASSERT_TRUE(flat);
	EXPECT_EQ((std::set<std::string>{"a.txt", "b.bin"}), names(*flat));
	EXPECT_EQ(member(*openBytes(bytes), "dir/b.bin"), member(*flat, "somewhere/B.BIN"));
}

} // namespace
