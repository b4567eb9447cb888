// The cabinet sets are written by fixtures/common/formats/installshield_cab/make_cabinets.py
// after the format's layout (no tool on Debian creates them), with Python's zlib for the
// deflated members; plain/ holds what each member must give, and Debian's unshield, which
// lists and extracts them, is the outside check.
#include "common/formats/installshield_cab.h"
#include "common/searchman.h"

#include "backends/fs/temp_tree.h"
#include "support/archive_contents.h"
#include "support/byte_builder.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"
#include "support/outside_tool.h"
#include "support/stream_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using TestSupport::fixtureBytes;
using TestSupport::MemoryArchive;

namespace {

const std::string kDir = "common/formats/installshield_cab/";

// Where make_cabinets.py puts things in the header files.
const size_t kV5Descriptor = 0x200, kV13Descriptor = 0x100;
// Works out as 512 + 1024 + 40 = 1576, so record n, counted from 0, starts at 1576 + 58 * n.
// Adding a folder or a file to the v5 set changes the factor 10 and moves every record.
const size_t kV5Records = kV5Descriptor + 0x400 + 4 * 10; // after the offsets of 1 folder and 9 files
const size_t kV5Record = 58;

// The files of a set by name, to change before they go into an archive.
typedef std::map<std::string, std::string> Files;

// A name whose bytes come back empty is left out of the map, so the archive built from it lacks
// that file instead of holding an empty one. Tests that then use at() on such a name get an
// exception.
Files set(const char *version) {
	Files f;
	for (const char *name : {"data1.hdr", "data1.cab", "data2.cab"}) {
		std::string bytes = fixtureBytes(kDir + version + "/" + name);
		if (!bytes.empty())
			f[name] = bytes;
	}
	return f;
}

// An archive of the files; it lives to the end of the tests, beyond any cabinet over it.
MemoryArchive &archiveOf(const Files &files) {
	// Each archive has its own heap allocation, so the returned reference stays valid while later
	// calls add more. Cabinets go back to their archive when a member is read, which is why it may
	// not die before them.
	static std::deque<std::unique_ptr<MemoryArchive>> kept;
	kept.emplace_back(new MemoryArchive());
	for (const auto &f : files)
		kept.back()->add(f.first, f.second);
	return *kept.back();
}

std::string plain(const char *name) {
	return fixtureBytes(kDir + "plain/" + name);
}

// Overwrites four bytes, lowest byte first, as the header fields are stored: 0x0100C000 becomes 00
// C0 00 01. Nothing checks the range, so at + 4 must not exceed the size of s.
void put32(std::string &s, size_t at, uint32 v) {
	for (int i = 0; i < 4; ++i)
		s[at + i] = (char)(v >> (8 * i));
}

} // namespace

TEST(InstallShieldCabinet, ListsAndExtractsAVersion5Set) {
	Files files = set("v5");
	std::unique_ptr<Common::Archive> cab(Common::openInstallShieldCabinet(Common::Path("data1.hdr"), archiveOf(files)));
	ASSERT_TRUE(cab);
	EXPECT_THAT(TestSupport::memberNames(*cab),
	            UnorderedElementsAre("readme.txt", "data/packed.bin", "data/chunked.bin", "secret.dat",
	                                 "data/secret.bin", "split.bin", "second.txt"));
	struct Case {
		// The first name is looked up in the cabinet and the second names the file under plain/,
		// where '_' stands for the folder separator. README.TXT is asked for in upper case to show
		// that lookups ignore case.
		const char *member, *plain;
	} cases[] = {
	    {"README.TXT", "readme.txt"},           // raw
	    {"data/packed.bin", "data_packed.bin"}, // one deflate stream
	    {"data/chunked.bin", "data_chunked.bin"},
	    {"secret.dat", "secret.dat"},           // obfuscated
	    {"data/secret.bin", "data_secret.bin"}, // obfuscated and deflated
	    {"split.bin", "split.bin"},             // deflated, split over volumes 1 and 2
	    {"second.txt", "second.txt"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.member);
		EXPECT_EQ(TestSupport::memberBytes(*cab, c.member), plain(c.plain));
	}
	EXPECT_FALSE(cab->hasFile(Common::Path("skipped.bin")));
	EXPECT_FALSE(cab->hasFile(Common::Path("zero_offset.bin")));
	// An absent name still gives a member object; the absence shows only when its stream is asked
	// for, which is null.
	Common::ArchiveMemberPtr absent = cab->getMember(Common::Path("absent.txt"));
	ASSERT_TRUE(absent);
	EXPECT_EQ(absent->createReadStream(), nullptr);
}

// What unshield makes of a set: the members it lists and the bytes of those it extracts,
// by path with '/' between folders (its listing puts the file group's name in front).
struct UnshieldView {
	// Taken from the listing alone, so it also holds members that unshield then fails to extract.
	std::set<std::string> listed;
	std::map<std::string, std::string> extracted;
};

// Runs unshield twice, once to list and once to extract into a temporary folder, and brings both
// results to the same '/' form so that they can be compared with our member names.
UnshieldView unshieldView(const std::string &cabinet) {
	UnshieldView view;
	const std::string cab = TestSupport::shellQuote(TestSupport::fixturePath(kDir + cabinet));
	std::string listing;
	EXPECT_EQ(TestSupport::runTool("unshield l " + cab + " 2>/dev/null", &listing), 0);
	const std::string group = "Files\\";
	for (std::string line : TestSupport::splitLines(listing)) {
		const size_t at = line.find(group);
		// Keeps a line only if nothing but spaces and digits stands before "Files\". A line such
		// as "  120  Files\data\a.bin" passes, because the first other character is the F at the
		// found position, and it ends up as "data/a.bin". Headings and totals are passed over.
		if (at == std::string::npos || line.find_first_not_of(" 0123456789") != at)
			continue;
		line = line.substr(at + group.size());
		for (char &c : line)
			if (c == '\\')
				c = '/';
		view.listed.insert(line);
	}
	TestSupport::TempTree out;
	// It answers 1 when a member fails; the members it did extract still count.
	TestSupport::runTool("unshield -d " + TestSupport::shellQuote(out.root()) + " x " + cab + " >/dev/null 2>&1");
	std::string found;
	// The exit status is not looked at: if nothing was extracted the folder is missing, cd fails,
	// and found stays empty.
	TestSupport::runTool("cd " + TestSupport::shellQuote(out.path("Files")) + " && find . -type f", &found);
	for (const std::string &file : TestSupport::splitLines(found)) {
		// find puts "./" in front of each path, and these two characters are cut off.
		std::string name = file.substr(2);
		// Read before the separators are changed, because on disk the name may really contain a
		// backslash, which is an ordinary character in a file name there.
		const std::string bytes = out.read("Files/" + name);
		for (char &c : name)
			if (c == '\\')
				c = '/';
		view.extracted[name] = bytes;
	}
	return view;
}

TEST(InstallShieldCabinet, AgreesWithUnshield) {
	if (!TestSupport::requireTool("unshield"))
		GTEST_SKIP() << "unshield not installed";
	struct Case {
		const char *set, *cabinet;
		// Members that unshield is expected to list but not extract. The set is compared exactly,
		// so a member that starts or stops being extracted is noticed either way.
		std::set<std::string> notExtracted; // by unshield
	} cases[] = {
	    // unshield reads deflated data only as length-prefixed chunks, not as one stream.
	    {"v5", "v5/data1.hdr", {"data/packed.bin"}},
	    {"v13", "v13/data1.cab", {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.set);
		const UnshieldView view = unshieldView(c.cabinet);
		std::unique_ptr<Common::Archive> cab(
		    Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(set(c.set))));
		ASSERT_TRUE(cab);
		const std::vector<std::string> ours = TestSupport::memberNames(*cab);
		// Compared as sets, since the two listings need not come in the same order.
		EXPECT_EQ(std::set<std::string>(ours.begin(), ours.end()), view.listed);
		std::set<std::string> notExtracted;
		for (const std::string &name : view.listed) {
			SCOPED_TRACE(name);
			auto it = view.extracted.find(name);
			if (it == view.extracted.end())
				notExtracted.insert(name);
			else
				EXPECT_EQ(TestSupport::memberBytes(*cab, name.c_str()), it->second);
		}
		EXPECT_EQ(notExtracted, c.notExtracted);
	}
}

TEST(InstallShieldCabinet, NamesTheSameSetManyWays) {
	Files files = set("v5");
	for (const char *name : {"data1.hdr", "data1.cab", "data"}) {
		SCOPED_TRACE(name);
		std::unique_ptr<Common::Archive> cab(Common::openInstallShieldCabinet(Common::Path(name), archiveOf(files)));
		ASSERT_TRUE(cab);
		EXPECT_EQ(TestSupport::memberNames(*cab).size(), 7u);
	}
	// Upper case is no suffix: the set would be DATA1.CAB1.cab and so on.
	EXPECT_EQ(Common::openInstallShieldCabinet(Common::Path("DATA1.CAB"), archiveOf(files)), nullptr);
	// The same bytes under the names that follow from the base "DATA1.CAB" make the open succeed,
	// so the refusal above came from the names alone. Adding entries to a std::map leaves the
	// strings returned by at() in place while they are copied.
	files["DATA1.CAB1.cab"] = (files.at("data1.cab"));
	files["DATA1.CAB1.hdr"] = (files.at("data1.hdr"));
	files["DATA1.CAB2.cab"] = (files.at("data2.cab"));
	std::unique_ptr<Common::Archive> upper(
	    Common::openInstallShieldCabinet(Common::Path("DATA1.CAB"), archiveOf(files)));
	EXPECT_TRUE(upper);
}

// Each read runs to the end of the member, so every seek after the first goes backwards. The bytes
// from any offset must equal the tail of a read from the start, for the raw and for the deflated
// member.
TEST(InstallShieldCabinet, ObfuscatedMemberReadsAlikeFromAnyPosition) {
	Files files = set("v5");
	std::unique_ptr<Common::Archive> cab(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)));
	ASSERT_TRUE(cab);
	for (const char *name : {"secret.dat", "data/secret.bin"}) {
		SCOPED_TRACE(name);
		const std::string whole = TestSupport::memberBytes(*cab, name);
		std::unique_ptr<Common::SeekableReadStream> s(cab->createReadStreamForMember(Common::Path(name)));
		ASSERT_TRUE(s);
		// Each offset must lie within the member, since substr throws beyond the end of the
		// string.
		for (uint32 at : {10u, 70u, 71u, 100u}) {
			ASSERT_TRUE(s->seek(at));
			EXPECT_EQ(TestSupport::streamBytes(s.get()), whole.substr(at));
		}
	}
}

// The set holds dup.txt in more than one volume. It is listed once, and its bytes come from volume
// one.
TEST(InstallShieldCabinet, Version13SetPrefersTheLowerVolume) {
	Files files = set("v13");
	std::unique_ptr<Common::Archive> cab(Common::openInstallShieldCabinet(Common::Path("data1.cab"), archiveOf(files)));
	ASSERT_TRUE(cab);
	EXPECT_THAT(TestSupport::memberNames(*cab), UnorderedElementsAre("dup.txt", "big.bin"));
	EXPECT_EQ(TestSupport::memberBytes(*cab, "dup.txt"), "from volume one\n");
	EXPECT_EQ(TestSupport::memberBytes(*cab, "big.bin"), plain("big.bin"));
}

TEST(InstallShieldCabinet, OpensFromNodesAndTheSearchPath) {
	TestSupport::FsLogCapture log;
	const std::string dir = TestSupport::fixturePath(kDir + "v5");
	std::unique_ptr<Common::Archive> byNode(
	    Common::openInstallShieldCabinet(Common::FSNode(Common::Path((dir + "/data1.cab").c_str()))));
	ASSERT_TRUE(byNode);
	// This member runs over volumes 1 and 2, so reading it shows that the second volume is found
	// beside the node that was given.
	EXPECT_EQ(TestSupport::memberBytes(*byNode, "split.bin"), plain("split.bin"));

	SearchMan.addDirectory("cab-fixtures", Common::Path(dir.c_str()));
	// Without an archive argument the set is looked up through SearchMan, so the folder has to be
	// registered before this call.
	std::unique_ptr<Common::Archive> bySearch(Common::openInstallShieldCabinet(Common::Path("data")));
	ASSERT_TRUE(bySearch);
	EXPECT_EQ(TestSupport::memberBytes(*bySearch, "second.txt"), plain("second.txt"));
	SearchMan.remove("cab-fixtures");
	EXPECT_EQ(Common::openInstallShieldCabinet(Common::Path("nothing")), nullptr);
}

TEST(InstallShieldCabinet, ReadsTheVersionWord) {
	struct Case {
		const char *set;
		// With a top byte of 1 the version sits from bit 12 up: 0x0100E000 gives 14, and no bits
		// there mean 5. The plain decimal words are divided by 100 with the rest dropped, so 500
		// gives 5, 1400 gives 14 and 399 gives 3.
		uint32 word;
		bool opens;
		// Null means that the log is not checked for that row.
		const char *warning;
	} cases[] = {
	    {"v13", 0x0100C000, true, nullptr},
	    {"v13", 0x01000000 | (14 << 12), false, "Unsupported CAB version 14, magic bytes 0100e000"},
	    {"v5", 500, true, nullptr},
	    {"v5", 0x01000000, true, nullptr}, // top byte 1, no version bits: 5
	    {"v5", 1400, false, "Unsupported CAB version 14, magic bytes 00000578"},
	    {"v5", 399, false, "Unsupported CAB version 3, magic bytes 0000018f"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.word);
		TestSupport::LogCapture log;
		Files files = set(c.set);
		// The v5 set keeps its header in a file of its own, while the v13 set has it at the start
		// of the first volume.
		std::string &header = files.at(std::string(c.set) == "v5" ? "data1.hdr" : "data1.cab");
		put32(header, 4, c.word);
		std::unique_ptr<Common::Archive> cab(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)));
		EXPECT_EQ(cab != nullptr, c.opens);
		if (c.warning) {
			EXPECT_THAT(log.warnings(), Contains(c.warning));
		}
	}
}

TEST(InstallShieldCabinet, RefusesDamagedHeaders) {
	TestSupport::LogCapture log;
	Files files = set("v5");
	// The signature is read lowest byte first, so changing the first byte from 'I' (0x49) to 'X'
	// (0x58) turns 28635349 into 28635358 in the message.
	files.at("data1.hdr")[0] = 'X';
	EXPECT_EQ(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)), nullptr);
	EXPECT_THAT(log.warnings(),
	            ElementsAre("InstallShieldCabinet signature doesn't match: expecting 28635349 but got 28635358"));

	log.clear();
	files = set("v5");
	// 0x10000000 files with 4-byte offsets would need a table of 1 GiB. The open has to refuse the
	// count by comparing it with the header's size.
	put32(files.at("data1.hdr"), kV5Descriptor + 40, 0x10000000); // file count
	EXPECT_EQ(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)), nullptr);
	EXPECT_THAT(log.warnings(), ElementsAre("InstallShieldCabinet: the file table lies beyond the header file"));

	log.clear();
	files = set("v13");
	put32(files.at("data1.cab"), kV13Descriptor + 40, 0x10000000);
	EXPECT_EQ(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)), nullptr);
	EXPECT_THAT(log.warnings(), ElementsAre("InstallShieldCabinet: the file table lies beyond the header file"));

	// Differing table sizes are only reported.
	log.clear();
	files = set("v5");
	put32(files.at("data1.hdr"), kV5Descriptor + 24, 1);
	std::unique_ptr<Common::Archive> cab(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)));
	EXPECT_TRUE(cab);
	EXPECT_THAT(log.warnings(), ElementsAre("file table sizes do not match"));
}

TEST(InstallShieldCabinet, MissingVolumes) {
	TestSupport::LogCapture log;
	Files files = set("v5");
	files.erase("data2.cab");
	// second.txt has no volume to live in.
	EXPECT_EQ(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)), nullptr);
	EXPECT_THAT(log.warnings(), ElementsAre("Couldn't find the volume for file second.txt"));

	// A volume that goes away after the open.
	log.clear();
	// The reference is kept so that a volume can be taken away while the cabinet is open. Volumes
	// are looked up again when a member is read, so the removal takes effect at once.
	MemoryArchive &live = archiveOf(set("v5"));
	std::unique_ptr<Common::Archive> cab(Common::openInstallShieldCabinet(Common::Path("data"), live));
	ASSERT_TRUE(cab);
	live.remove("data2.cab");
	EXPECT_EQ(TestSupport::memberBytes(*cab, "split.bin"), "<null>");
	EXPECT_EQ(TestSupport::memberBytes(*cab, "second.txt"), "<null>");
	EXPECT_EQ(TestSupport::memberBytes(*cab, "readme.txt"), plain("readme.txt"));
	// The messages come in the order of the reads; readme.txt lies in the first volume and adds
	// none.
	EXPECT_THAT(log.warnings(),
	            ElementsAre("Failed to read split file split.bin", "Failed to open volume for file 'second.txt'"));
	// With no header file the first volume is read instead; without either nothing opens.
	files = set("v13");
	files.erase("data1.cab");
	EXPECT_EQ(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)), nullptr);
}

TEST(InstallShieldCabinet, DamagedMembersGiveNull) {
	TestSupport::LogCapture log;
	Files files = set("v5");
	// The data of packed.bin begins right after the raw text of readme.txt, so searching for that
	// text gives the position. A deflate block starting with 0xFF has type 3, which the format
	// reserves, so inflating fails. vol1 refers into files and may not be used once files is
	// assigned again.
	std::string &vol1 = files.at("data1.cab");
	// Break the deflate stream of the first compressed member.
	vol1[vol1.find(plain("readme.txt")) + plain("readme.txt").size()] = (char)0xFF;
	std::unique_ptr<Common::Archive> cab(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)));
	// Opening reads the header and not the packed data, so the damage comes to light only when the
	// member is read.
	ASSERT_TRUE(cab);
	EXPECT_EQ(TestSupport::memberBytes(*cab, "data/packed.bin"), "<null>");
	EXPECT_THAT(log.warnings(), Contains("failed to inflate CAB file 'data/packed.bin'"));

	// Sizes the packed data cannot give: from nothing, and beyond what deflate reaches.
	log.clear();
	files = set("v5");
	// Within a record the unpacked size is at offset 10 and the packed size at 14. The two writes
	// therefore go to 1576 + 58 + 14 = 1648 and 1576 + 116 + 10 = 1702.
	put32(files.at("data1.hdr"), kV5Records + kV5Record * 1 + 14, 0);           // packed.bin: no packed bytes
	put32(files.at("data1.hdr"), kV5Records + kV5Record * 2 + 10, 0xFFFFFF00u); // chunked.bin: 4 GiB
	cab.reset(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)));
	ASSERT_TRUE(cab);
	EXPECT_EQ(TestSupport::memberBytes(*cab, "data/packed.bin"), "<null>");
	EXPECT_EQ(TestSupport::memberBytes(*cab, "data/chunked.bin"), "<null>");
	EXPECT_THAT(log.warnings(), ElementsAre("failed to inflate CAB file 'data/packed.bin'",
	                                        "failed to inflate CAB file 'data/chunked.bin'"));

	// Cut the first volume inside the raw and the chunked members.
	log.clear();
	files = set("v5");
	// Leaves just the first ten bytes of readme.txt in the volume; everything stored behind them
	// is gone.
	const size_t cut = files.at("data1.cab").find(plain("readme.txt")) + 10;
	files.at("data1.cab").resize(cut);
	cab.reset(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)));
	ASSERT_TRUE(cab);
	EXPECT_EQ(TestSupport::memberBytes(*cab, "readme.txt"), "<null>");
	EXPECT_EQ(TestSupport::memberBytes(*cab, "data/chunked.bin"), "<null>");
	EXPECT_THAT(log.warnings(), ElementsAre("InstallShieldCabinet: data of 'readme.txt' lies beyond its volume",
	                                        "InstallShieldCabinet: data of 'data/chunked.bin' lies beyond its volume"));
}

TEST(InstallShieldCabinet, NamesStayInsideTheirFolder) {
	TestSupport::LogCapture log;
	Files files = set("v5");
	std::string &hdr = files.at("data1.hdr");
	// The new name takes exactly the ten bytes of the old one, with a NUL to end it early, so
	// nothing behind it in the header moves and the stored offsets still hold.
	hdr.replace(hdr.find("readme.txt"), 10, std::string("..\\readme\0", 10));
	std::unique_ptr<Common::Archive> cab(Common::openInstallShieldCabinet(Common::Path("data"), archiveOf(files)));
	ASSERT_TRUE(cab);
	// One fewer than the seven members of the unchanged set: a single bad name costs that member,
	// not the open.
	EXPECT_EQ(TestSupport::memberNames(*cab).size(), 6u);
	EXPECT_THAT(log.warnings(),
	            ElementsAre("InstallShieldCabinet: skipping the member '..\\readme', whose name leaves its folder"));
	// The later members keep their volumes: the skipped one still counts.
	EXPECT_EQ(TestSupport::memberBytes(*cab, "second.txt"), plain("second.txt"));
}
