// The archives are written by support/installshield_v3_writer.h after the format's
// layout: no tool on Debian produces InstallShield 3 archives.
#include "common/formats/installshieldv3_archive.h"
#include "common/memstream.h"
#include "common/searchman.h"

#include "backends/fs/temp_tree.h"
#include "support/archive_contents.h"
#include "support/installshield_v3_writer.h"
#include "support/log_capture.h"
#include "support/stream_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using TestSupport::InstallShieldV3Writer;

namespace {

// The stream owns a malloc copy of the bytes and frees it, so the argument may be a temporary. The
// extra byte keeps the allocation from being zero-sized for empty input; the stream length stays
// bytes.size().
Common::SeekableReadStream *streamOf(const std::string &bytes) {
	byte *copy = (byte *)malloc(bytes.size() + 1);
	memcpy(copy, bytes.data(), bytes.size());
	return new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES);
}

std::string text(int n) {
	std::string s;
	for (int i = 0; i < n; ++i)
		s += "line " + std::to_string(i % 17) + " of the member\n";
	return s;
}

// Covers a plain folder, a file at the top level through an empty directory name, and a nested
// folder holding an empty file. Tests below depend on these names and on their order.
InstallShieldV3Writer sample() {
	InstallShieldV3Writer w;
	// The explicit length of 8 is needed because the data starts with a zero byte; built from the
	// bare literal the string would be empty.
	w.directories.push_back({"DATA", {{"A.BIN", std::string("\0\1\2\3\0\1\2\3", 8)}, {"README.TXT", text(200)}}});
	w.directories.push_back({"", {{"SETUP.INI", "[setup]\nname=test\n"}}});
	w.directories.push_back({"SUB\\DEEP", {{"EMPTY.DAT", ""}}, 5});
	return w;
}

} // namespace

TEST(InstallShieldV3, ListsAndExtracts) {
	Common::InstallShieldV3 arc;
	ASSERT_TRUE(arc.open(streamOf(sample().bytes())));
	Common::ArchiveMemberList list;
	EXPECT_EQ(arc.listMembers(list), 4);
	std::vector<std::string> names;
	for (const auto &m : list)
		names.push_back(m->getName().c_str());
	EXPECT_THAT(names, UnorderedElementsAre("DATA\\A.BIN", "DATA\\README.TXT", "SETUP.INI", "SUB\\DEEP\\EMPTY.DAT"));

	// Lookup splits on the separator given to Path and ignores case, but it needs the whole path:
	// A.BIN without its folder is not found.
	EXPECT_TRUE(arc.hasFile(Common::Path("DATA\\A.BIN", '\\')));
	EXPECT_TRUE(arc.hasFile(Common::Path("data/a.bin")));
	EXPECT_FALSE(arc.hasFile(Common::Path("A.BIN")));
	EXPECT_EQ(TestSupport::memberBytes(arc, "data/a.bin"), std::string("\0\1\2\3\0\1\2\3", 8));
	EXPECT_EQ(TestSupport::memberBytes(arc, "DATA/README.TXT"), text(200));
	EXPECT_EQ(TestSupport::memberBytes(arc, "setup.ini"), "[setup]\nname=test\n");
	EXPECT_EQ(TestSupport::memberBytes(arc, "sub/deep/empty.dat"), "");
	// The path is not checked by getMember; its stream is.
	Common::ArchiveMemberPtr absent = arc.getMember(Common::Path("nothing.txt"));
	ASSERT_TRUE(absent);
	EXPECT_EQ(absent->createReadStream(), nullptr);
	EXPECT_TRUE(arc.isPathDirectory(Common::Path("sub/deep")));
}

TEST(InstallShieldV3, LaterRecordOfAPathWins) {
	// X and x are the same path once case is ignored, so the two records collapse into one member
	// and the data of the second is what is read.
	InstallShieldV3Writer w;
	w.directories.push_back({"D", {{"X", "first"}, {"x", "second"}}});
	Common::InstallShieldV3 arc;
	ASSERT_TRUE(arc.open(streamOf(w.bytes())));
	Common::ArchiveMemberList list;
	EXPECT_EQ(arc.listMembers(list), 1);
	EXPECT_EQ(TestSupport::memberBytes(arc, "D/X"), "second");
}

TEST(InstallShieldV3, OpensByPathAndNodeAndReopens) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	dir.file("data.z", sample().bytes());
	InstallShieldV3Writer other;
	other.directories.push_back({"", {{"ONLY.TXT", "only"}}});
	dir.file("other.z", other.bytes());

	Common::InstallShieldV3 arc;
	ASSERT_TRUE(arc.open(Common::FSNode(Common::Path(dir.path("data.z").c_str()))));
	EXPECT_EQ(TestSupport::memberBytes(arc, "setup.ini"), "[setup]\nname=test\n");
	// A failed open also empties the archive: setup.ini from data.z is gone afterwards.
	EXPECT_FALSE(arc.open(Common::FSNode(Common::Path(dir.path("missing.z").c_str()))));
	EXPECT_FALSE(arc.hasFile(Common::Path("setup.ini")));

	SearchMan.addDirectory("isv3", Common::Path(dir.root().c_str()));
	// A Path is looked up through SearchMan, so the directory must be registered first; OTHER.Z
	// finds other.z despite the different case.
	ASSERT_TRUE(arc.open(Common::Path("OTHER.Z")));
	EXPECT_EQ(TestSupport::memberBytes(arc, "only.txt"), "only");
	EXPECT_FALSE(arc.hasFile(Common::Path("setup.ini")));
	EXPECT_FALSE(arc.open(Common::Path("absent.z")));
	SearchMan.remove("isv3");
}

TEST(InstallShieldV3, RefusesArchivesWithoutSignatureOrDirectories) {
	std::string wrong = sample().bytes();
	wrong[0] ^= 1;
	InstallShieldV3Writer none;
	Common::InstallShieldV3 arc;
	EXPECT_FALSE(arc.open(streamOf(wrong)));
	EXPECT_FALSE(arc.open(streamOf(none.bytes())));
	EXPECT_FALSE(arc.open(streamOf("")));
	// The cast names the stream overload; open also takes a node or a path.
	EXPECT_FALSE(arc.open((Common::SeekableReadStream *)nullptr));
	EXPECT_EQ(arc.createReadStreamForMember(Common::Path("x")), nullptr);
}

TEST(InstallShieldV3, DamagedMembersGiveNull) {
	InstallShieldV3Writer w;
	// Bad offsets and sizes do not stop the archive from opening; they surface when the member is
	// read. The offset of 1 MiB is past the end of this small archive, size 4 asks for one byte
	// more than abc unpacks to, and 0xFFFFFF00 is the 4294967040 in the last warning.
	InstallShieldV3Writer::File beyond{"BEYOND", "data"}, tooLong{"LONG", "abc"}, huge{"HUGE", "abc"};
	beyond.declaredOffset = 0x100000;
	tooLong.declaredSize = 4;
	huge.declaredSize = 0xFFFFFF00u;
	w.directories.push_back({"", {beyond, tooLong, huge, {"GOOD", "good"}}});
	TestSupport::LogCapture log;
	Common::InstallShieldV3 arc;
	ASSERT_TRUE(arc.open(streamOf(w.bytes())));
	EXPECT_EQ(TestSupport::memberBytes(arc, "BEYOND"), "<null>");
	EXPECT_EQ(TestSupport::memberBytes(arc, "LONG"), "<null>");
	EXPECT_EQ(TestSupport::memberBytes(arc, "HUGE"), "<null>");
	EXPECT_EQ(TestSupport::memberBytes(arc, "GOOD"), "good");
	EXPECT_THAT(log.warnings(),
	            ElementsAre("InstallShieldV3: data of 'BEYOND' lies beyond the end of the archive",
	                        "DCL-IMPLODE Error: Inconsistent bytes written (3) and target buffer size (4)",
	                        HasSubstr("Unpacked size 4294967040 is beyond what")));
}

TEST(InstallShieldV3, NamesStayInsideTheirFolder) {
	InstallShieldV3Writer w;
	// Three ways out of the folder are tried: a parent directory, a file name with parent steps,
	// and a directory that starts at the root. Each is refused with a warning, while GOOD.TXT in
	// the same DATA folder stays.
	w.directories.push_back({"..", {{"EVIL.EXE", "x"}}});
	w.directories.push_back({"DATA", {{"..\\..\\EVIL.EXE", "x"}, {"GOOD.TXT", "fine"}}});
	w.directories.push_back({"\\ROOT", {{"EVIL.EXE", "x"}}});
	TestSupport::LogCapture log;
	Common::InstallShieldV3 arc;
	ASSERT_TRUE(arc.open(streamOf(w.bytes())));
	Common::ArchiveMemberList list;
	EXPECT_EQ(arc.listMembers(list), 1);
	EXPECT_EQ(TestSupport::memberBytes(arc, "data/good.txt"), "fine");
	EXPECT_EQ(log.warnings().size(), 3u);
	EXPECT_THAT(log.warnings(),
	            Contains("InstallShieldV3: skipping the member '..\\EVIL.EXE', whose name leaves its folder"));
}

TEST(InstallShieldV3, TruncatedFileListKeepsWhatWasRead) {
	std::string bytes = sample().bytes();
	// Cut inside the third file record (the records follow the directory list).
	const size_t cut = bytes.find("SETUP.INI") + 4;
	TestSupport::LogCapture log;
	Common::InstallShieldV3 arc;
	// The cut leaves just SETU of the third name. Opening still succeeds with the two complete
	// records before it.
	ASSERT_TRUE(arc.open(streamOf(bytes.substr(0, cut))));
	EXPECT_THAT(log.warnings(), ElementsAre("InstallShieldV3: the file list ends early"));
	EXPECT_TRUE(arc.hasFile(Common::Path("data/readme.txt")));
	EXPECT_FALSE(arc.hasFile(Common::Path("setup.ini")));
	EXPECT_EQ(TestSupport::memberBytes(arc, "data/a.bin"), "<null>"); // its data was cut off too
}
