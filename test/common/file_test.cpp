/*
 * Checks Common::File and Common::DumpFile against real files in temporary folders. A test lays
 * out its files, opens them by name in an archive, by name through SearchMan, or by node, and
 * compares the outcome with the lines the log capture collected. The capture has to exist before
 * the calls under test, because warnings and debug lines are part of the expected result. Tests
 * that change g_debugLevel, which is global, create a guard first.
 */
#include "common/file.h"

#include "common/archive.h"
#include "common/fs.h"
#include "common/searchman.h"

#include "support/fs_test_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using testing::ElementsAre;
using testing::IsEmpty;

namespace fs = std::filesystem;

using TestSupport::DebugLevelGuard;
using TestSupport::pathOf;
using TestSupport::writeTree;

namespace {

// Reads size() bytes from the current position, so the stream must be freshly opened. A short read
// fails the test but still returns the whole buffer.
std::string readAll(Common::SeekableReadStream &stream) {
	std::string out((size_t)stream.size(), '\0');
	EXPECT_EQ(out.size(), stream.read(&out[0], (uint32)out.size()));
	return out;
}

} // namespace

TEST(File, NameWithoutTheTrailingDotFindsTheMember) {
	DebugLevelGuard keepDebugLevel;
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	writeTree(dir, "README.", "dotted");
	writeTree(dir, "plain.txt", "plain");
	Common::FSDirectory archive(pathOf(dir.root()));

	g_debugLevel = 8;
	Common::File file;
	// The folder holds "README." with the dot, so this open succeeds only by falling back to the
	// dotted name, which is also the name in the debug line checked below.
	ASSERT_TRUE(file.open("README", archive));
	EXPECT_EQ("dotted", readAll(file));
	file.close();
	EXPECT_FALSE(file.isOpen());
	ASSERT_TRUE(file.open("plain.txt", archive));
	EXPECT_EQ("plain", readAll(file));
	file.close();
	EXPECT_THAT(log.debugLines(), testing::IsSupersetOf({"Opening hashed: README.\n", "Opening hashed: plain.txt\n"}));

	// SearchMan is shared by the whole process, so the folder is removed from it again at the end
	// of the test.
	SearchMan.addDirectory("files", pathOf(dir.root()));
	EXPECT_TRUE(Common::File::exists("README"));
	EXPECT_TRUE(Common::File::exists("readme."));
	EXPECT_FALSE(Common::File::exists("nothing"));
	ASSERT_TRUE(file.open("PLAIN.TXT"));
	EXPECT_EQ(5, file.size());
	// In "plain" offset 2 is the 'a' that the one-byte read below must return.
	EXPECT_TRUE(file.seek(2, SEEK_SET));
	EXPECT_EQ(2, file.pos());
	char c;
	EXPECT_EQ(1u, file.read(&c, 1));
	EXPECT_EQ('a', c);
	SearchMan.remove("files");
}

TEST(File, MissingFileIsOnlyADebugMessage) {
	DebugLevelGuard keepDebugLevel;
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	Common::FSDirectory archive(pathOf(dir.root()));
	g_debugLevel = 8;
	Common::File file;
	EXPECT_FALSE(file.open("absent.dat", archive));
	EXPECT_FALSE(file.isOpen());
	EXPECT_THAT(log.warnings(), IsEmpty());
	EXPECT_THAT(log.debugLines(), ElementsAre("File::open: opening 'absent.dat' failed\n"));
}

TEST(File, NodeThatIsMissingOrADirectoryIsWarnedAbout) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	fs::create_directory(dir.path("sub"));
	writeTree(dir, "f.bin", "abc");
	writeTree(dir, "gone.bin", "x");
	Common::File file;
	EXPECT_FALSE(file.open(Common::FSNode(pathOf(dir.path("nope")))));
	EXPECT_FALSE(file.open(Common::FSNode(pathOf(dir.path("sub")))));
	// A node made while its file was there: the open fails first, then names the cause.
	const Common::FSNode gone(pathOf(dir.path("gone.bin")));
	fs::remove(dir.path("gone.bin"));
	EXPECT_FALSE(file.open(gone));
	// One warning for each refused open, in call order: the absent path, the folder, then the file
	// deleted after its node was made.
	EXPECT_THAT(log.warnings(),
	            ElementsAre("File::open: node does not exist", "File::open: '" + dir.path("sub") + "' is a directory",
	                        "File::open: node does not exist"));
	// The same File object is used after three refused opens, without a close() between them.
	ASSERT_TRUE(file.open(Common::FSNode(pathOf(dir.path("f.bin")))));
	EXPECT_EQ("abc", readAll(file));
	EXPECT_EQ(dir.path("f.bin"), file.getName());
}

TEST(FileDeathTest, CallerErrors) {
	TestSupport::FsLogCapture log; // the search path starts with the current folder
	Common::File file;
	// EXPECT_DEATH runs its statement in a child process, so file is still unopened for the next
	// check. The pattern is a regular expression, hence the escaped parentheses.
	EXPECT_DEATH(file.open(Common::Path()), "!filename.empty\\(\\)");
	EXPECT_DEATH(file.size(), "_handle");
	Common::DumpFile dump;
	EXPECT_DEATH(dump.write("x", 1), "_handle");
}

TEST(DumpFile, CreatesMissingParentDirectories) {
	DebugLevelGuard keepDebugLevel;
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	fs::create_directory(dir.path("x"));
	Common::DumpFile dump;
	ASSERT_TRUE(dump.open(pathOf(dir.path("x/y/z/file.txt")), true));
	EXPECT_EQ(5u, dump.write("hello", 5));
	EXPECT_TRUE(dump.flush());
	EXPECT_EQ(5, dump.pos());
	dump.close();
	EXPECT_EQ("hello", dir.read("x/y/z/file.txt"));

	Common::DumpFile noParents;
	g_debugLevel = 2;
	// Without the second argument parent folders are not created, and the debug line gives just
	// the last part of the path.
	EXPECT_FALSE(noParents.open(pathOf(dir.path("q/r/file.txt"))));
	EXPECT_THAT(log.debugLines(), ElementsAre("File file.txt not found\n"));
	EXPECT_FALSE(fs::exists(dir.path("q")));
}

TEST(DumpFile, DirectoryNodeIsRefusedAndAClosedFileHasNoSize) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	Common::DumpFile dump;
	EXPECT_FALSE(dump.open(Common::FSNode(pathOf(dir.root()))));
	EXPECT_THAT(log.warnings(), ElementsAre("DumpFile::open: FSNode is a directory"));
	EXPECT_FALSE(dump.isOpen());
	// On a closed DumpFile seek() and size() report failure by their result, whereas write() ends
	// the process.
	EXPECT_FALSE(dump.seek(0, SEEK_SET));
	EXPECT_EQ(-1, dump.size());
}

TEST(DumpFile, ParentDirectoryThatCannotBeMadeIsWarnedAbout) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	// A regular file takes the place of a parent folder, so blocker/sub cannot be created.
	writeTree(dir, "blocker", "file in the way");
	Common::DumpFile dump;
	EXPECT_FALSE(dump.open(pathOf(dir.path("blocker/sub/file.txt")), true));
	ASSERT_FALSE(log.warnings().empty());
	EXPECT_THAT(log.warnings(), testing::Contains("DumpFile: unable to create directories from path prefix (" +
	                                              dir.path("blocker/sub/") + ")"));
}
