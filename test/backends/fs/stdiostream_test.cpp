/*
 * Runs StdioStream against real files, each test in its own temporary folder. An atomic write
 * collects its bytes in a ".tmp" sibling and gives them the real name only when the stream is
 * destroyed, so the tests look at the folder both before and after reset(). Plain reads and
 * writes, size reporting and the bare rename are covered too. Where a refusal or a failed save is
 * expected, the log capture is set up before the open, so that warnings from the whole life of the
 * stream are caught.
 */
#include "backends/fs/stdiostream.h"

#include "backends/fs/posix/posix-iostream.h"
#include "backends/fs/temp_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using testing::ElementsAre;

namespace {

// The caller owns the result, which is null when the open is refused. Tests either wrap it in a
// unique_ptr at once or, where they expect a refusal, compare it with null directly.
StdioStream *open(const std::string &path, StdioStream::OpenMode mode) {
	return StdioStream::openFromPath(path.c_str(), mode, PosixIoStream::makeFromHandle);
}

TEST(StdioStream, AtomicWriteReplacesTheTargetOnlyWhenClosed) {
	TestSupport::TempTree tree;
	tree.file("settings.ini", "old");
	std::unique_ptr<StdioStream> s(open(tree.path("settings.ini"), StdioStream::kOpenWriteAtomic));
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->write("new contents", 12), 12u);
	EXPECT_TRUE(s->flush());
	// The flush matters here: without it the twelve bytes could still sit in the stdio buffer, and
	// the check of the temporary file would depend on buffering.
	EXPECT_EQ(tree.read("settings.ini"), "old");
	EXPECT_EQ(tree.read("settings.ini.tmp"), "new contents");
	s.reset();
	EXPECT_EQ(tree.read("settings.ini"), "new contents");
	EXPECT_FALSE(tree.exists("settings.ini.tmp"));
}

// A record with nothing in it may hand over no buffer at all.
TEST(StdioStream, EmptyTransfersWithoutABufferMoveNothing) {
	TestSupport::TempTree tree;
	std::unique_ptr<StdioStream> s(open(tree.path("empty.dat"), StdioStream::kOpenWriteAtomic));
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->write(nullptr, 0), 0u);
	EXPECT_FALSE(s->err());
	EXPECT_TRUE(s->flush());
	s.reset();
	std::unique_ptr<StdioStream> in(open(tree.path("empty.dat"), StdioStream::kOpenRead));
	// The reopen also proves that the file was created; tree.read() alone could not, as it gives
	// "" for a missing file as well.
	ASSERT_NE(in, nullptr);
	EXPECT_EQ(in->read(nullptr, 0), 0u);
	EXPECT_FALSE(in->err());
	EXPECT_EQ(tree.read("empty.dat"), "");
}

TEST(StdioStream, FailedAtomicWriteKeepsTheGoodFile) {
	// /dev/full accepts the open and fails every flush, like a full disk.
	if (access("/dev/full", W_OK) != 0)
		GTEST_SKIP() << "no /dev/full";
	TestSupport::TempTree tree;
	tree.file("save.dat", "good");
	// The link sits at the name the stream picks for its temporary file, so opening that name
	// leads to the device.
	ASSERT_EQ(symlink("/dev/full", tree.path("save.dat.tmp").c_str()), 0);
	TestSupport::FsLogCapture log;
	std::unique_ptr<StdioStream> s(open(tree.path("save.dat"), StdioStream::kOpenWriteAtomic));
	ASSERT_NE(s, nullptr);
	// The result is not checked: three bytes fit in a stdio buffer, so the error is sure to show
	// only at the flush.
	s->write("bad", 3);
	EXPECT_FALSE(s->flush());
	s.reset();
	EXPECT_EQ(tree.read("save.dat"), "good");
	// exists() follows links and /dev/full is there, so false means that the link itself was
	// removed.
	EXPECT_FALSE(tree.exists("save.dat.tmp"));
	EXPECT_THAT(log.warnings(), ElementsAre("Couldn't save file " + tree.path("save.dat")));
}

// A link replaced by an atomic write stays a link: the file it names gets the contents.
TEST(StdioStream, AtomicWriteThroughALinkReplacesTheLinksTarget) {
	TestSupport::TempTree tree;
	tree.dir("real");
	tree.file("real/save.dat", "old");
	// A relative target is resolved from the folder that holds the link, here the root of the
	// tree.
	tree.link("real/save.dat", "save.dat");
	std::unique_ptr<StdioStream> s(open(tree.path("save.dat"), StdioStream::kOpenWriteAtomic));
	ASSERT_NE(s, nullptr);
	s->write("new", 3);
	// A rename cannot cross file systems, and a link may lead to another one, so the temporary
	// file has to lie next to the link's target.
	EXPECT_TRUE(tree.exists("real/save.dat.tmp")) << "beside the target, on its file system";
	s.reset();
	EXPECT_EQ(tree.read("real/save.dat"), "new");
	struct stat st;
	// lstat() describes the link itself; stat() would follow it and report a regular file in
	// either case.
	ASSERT_EQ(lstat(tree.path("save.dat").c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));

	// Links that lead round in a circle name no file: nothing is written.
	tree.link("b", "a");
	// Now "a" leads to "b" and "b" back to "a", so following them never ends at a file.
	tree.link("a", "b");
	TestSupport::FsLogCapture log;
	EXPECT_EQ(open(tree.path("a"), StdioStream::kOpenWriteAtomic), nullptr);
	EXPECT_THAT(log.warnings(), ElementsAre("StdioStream::openFromPath: '" + tree.path("a") + "' is a loop of links"));
	EXPECT_FALSE(tree.exists("a.tmp"));
	EXPECT_FALSE(tree.exists("b.tmp"));
}

TEST(StdioStream, RenameOntoAFolderFailsTwiceAndWarns) {
	TestSupport::TempTree tree;
	tree.dir("target");
	// A file inside keeps the folder from being removed as an empty one, which would clear the way
	// for the rename.
	tree.file("target/keep");
	TestSupport::FsLogCapture log;
	std::unique_ptr<StdioStream> s(open(tree.path("target"), StdioStream::kOpenWriteAtomic));
	ASSERT_NE(s, nullptr);
	s->write("data", 4);
	// Closing is where the rename is tried. Unlike after a failed flush, the temporary file holds
	// complete data, so it is kept.
	s.reset();
	// The folder could not be removed, so the new contents stay in the temporary file.
	EXPECT_EQ(tree.read("target.tmp"), "data");
	EXPECT_TRUE(tree.exists("target/keep"));
	EXPECT_THAT(log.warnings(), ElementsAre("Couldn't save file " + tree.path("target")));
}

TEST(StdioStream, OnlyRegularFilesAreOpenedForReading) {
	TestSupport::TempTree tree;
	tree.file("data.bin", "data");
	tree.link(tree.path("data.bin"), "link.bin");
	tree.dir("folder");
	ASSERT_EQ(mkfifo(tree.path("pipe").c_str(), 0600), 0);
	// A writer holds the FIFO open, so that a blocking open returns and the test fails
	// instead of hanging.
	const int writer = ::open(tree.path("pipe").c_str(), O_RDWR);
	ASSERT_GE(writer, 0);

	TestSupport::FsLogCapture log;
	for (const std::string &path : {tree.path("pipe"), tree.path("folder"), std::string("/dev/null")}) {
		std::unique_ptr<StdioStream> s(open(path, StdioStream::kOpenRead));
		EXPECT_EQ(s, nullptr) << path;
		// The log grows over the three paths and is not cleared between them, so each pass looks
		// for its own line instead of comparing the whole list.
		EXPECT_THAT(log.warnings(),
		            testing::Contains("StdioStream::openFromPath: '" + path + "' is not a regular file"));
	}
	close(writer);

	// A link to a regular file is read.
	std::unique_ptr<StdioStream> s(open(tree.path("link.bin"), StdioStream::kOpenRead));
	ASSERT_NE(s, nullptr);
	char buf[8];
	// Asking for 8 bytes of a 4-byte file gives a short count of 4, not a failure.
	EXPECT_EQ(s->read(buf, sizeof(buf)), 4u);
	EXPECT_EQ(std::string(buf, 4), "data");
	EXPECT_EQ(s->size(), 4);
}

TEST(StdioStream, SizeSeekAndEndOfStream) {
	TestSupport::TempTree tree;
	tree.file("f", "0123456789");
	std::unique_ptr<StdioStream> s(open(tree.path("f"), StdioStream::kOpenRead));
	ASSERT_NE(s, nullptr);
	EXPECT_TRUE(s->seek(3));
	EXPECT_EQ(s->size(), 10);
	EXPECT_EQ(s->pos(), 3);
	// The qualified call runs the base class's own size() without virtual dispatch. Both ways of
	// measuring must leave the position at 3.
	EXPECT_EQ(s->StdioStream::size(), 10);
	EXPECT_EQ(s->pos(), 3);
	// Seeking beyond the 10 bytes succeeds, as it does in stdio. Only the read that then finds
	// nothing raises the end-of-stream state, so eos() is checked after it.
	EXPECT_TRUE(s->seek(100));
	char buf[4];
	EXPECT_EQ(s->read(buf, 4), 0u);
	EXPECT_TRUE(s->eos());
	EXPECT_EQ(open(tree.path("missing"), StdioStream::kOpenRead), nullptr);
}

TEST(StdioStream, SizeOfAWriteStreamCountsFlushedBytes) {
	TestSupport::TempTree tree;
	std::unique_ptr<StdioStream> s(open(tree.path("w"), StdioStream::kOpenWrite));
	ASSERT_NE(s, nullptr);
	// Set before the first write, as stdio requires. The 4096-byte buffer holds all six bytes, so
	// size() stays 0 until the flush passes them to the file.
	EXPECT_TRUE(s->setBuffering(4096));
	s->write("abcdef", 6);
	EXPECT_EQ(s->size(), 0);
	s->flush();
	EXPECT_EQ(s->size(), 6);
}

TEST(StdioStream, ReplaceByRename) {
	TestSupport::TempTree tree;
	tree.file("a", "new");
	tree.file("b", "old");
	EXPECT_TRUE(StdioStream::replaceByRename(tree.path("a").c_str(), tree.path("b").c_str()));
	EXPECT_EQ(tree.read("b"), "new");
	// The first call moved "a" away, so the same call now has no source and must report failure.
	EXPECT_FALSE(StdioStream::replaceByRename(tree.path("a").c_str(), tree.path("b").c_str()));
}

} // namespace
