// Common::FSNode and Common::FSDirectory over the POSIX file system.

#include "common/fs.h"

#include "backends/fs/temp_tree.h"
#include "common/stream.h"
#include "support/unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>

using Common::FSDirectory;
using Common::FSNode;
using Common::Path;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// Directory order is up to the system, so names are sorted before they are compared. The order is
// by byte value: a dot comes before capitals, and capitals before small letters.
std::vector<std::string> sorted(const Common::StringArray &a) {
	std::vector<std::string> out;
	for (const Common::String &s : a)
		out.push_back(s.c_str());
	std::sort(out.begin(), out.end());
	return out;
}

// Takes the path each member has inside the archive, not its bare name, so the results also show
// which folder a member was found in. Sorted for the same reason as above.
std::vector<std::string> memberPaths(const Common::ArchiveMemberList &list) {
	std::vector<std::string> out;
	for (const Common::ArchiveMemberPtr &m : list)
		out.push_back(m->getPathInArchive().toString().c_str());
	std::sort(out.begin(), out.end());
	return out;
}

// Each test gets a new fixture, and with it its own tree and its own captured warnings. Tests that
// end by expecting no warnings therefore cover every call they made.
class FsTest : public testing::Test {
protected:
	TestSupport::TempTree tree;
	TestSupport::FsLogCapture log;
	Path root() const { return Path(tree.root().c_str()); }
};

TEST_F(FsTest, NodeQueriesAndNames) {
	tree.file("Data.BIN", "abc");
	tree.file("xn--caf-dma", "z");
	FSNode dir(root());
	EXPECT_TRUE(dir.isDirectory());
	FSNode file = dir.getChild("Data.BIN");
	EXPECT_TRUE(file.exists());
	EXPECT_FALSE(file.isDirectory());
	EXPECT_STREQ(file.getName().c_str(), "Data.BIN");
	EXPECT_EQ(file.getPath(), root().join("Data.BIN"));
	EXPECT_EQ(file.getParent().getPath(), root());
	// The folder of a node that exists is one, listed or named; that of a missing one is not.
	tree.dir("sub");
	tree.file("sub/inner.txt", "x");
	Common::FSList listed;
	ASSERT_TRUE(dir.getChild("sub").getChildren(listed, FSNode::kListFilesOnly));
	ASSERT_EQ(listed.size(), 1u);
	// The same file reached in two ways, from a listing and from a full path, must give the same
	// parent.
	for (const FSNode &child : {listed[0], FSNode(root().join("sub").join("inner.txt"))}) {
		EXPECT_TRUE(child.getParent().isDirectory());
		EXPECT_TRUE(child.getParent().exists());
		EXPECT_EQ(child.getParent().getPath(), root().join("sub"));
		EXPECT_STREQ(child.getParent().getName().c_str(), "sub");
	}
	const FSNode lost(root().join("nothing").join("here"));
	EXPECT_FALSE(lost.getParent().isDirectory());
	EXPECT_FALSE(lost.getParent().exists());
	// Regular files, listed or named, and what is none: a folder, a FIFO, nothing, no node.
	ASSERT_EQ(mkfifo(tree.path("sub/pipe").c_str(), 0600), 0);
	listed.clear();
	ASSERT_TRUE(dir.getChild("sub").getChildren(listed, FSNode::kListAll));
	for (const FSNode &n : listed)
		EXPECT_EQ(n.isRegularFile(), n.getName() == "inner.txt") << n.getName().c_str();
	EXPECT_TRUE(FSNode(root().join("sub").join("inner.txt")).isRegularFile());
	EXPECT_FALSE(dir.getChild("sub").isRegularFile());
	EXPECT_FALSE(lost.isRegularFile());
	EXPECT_FALSE(FSNode().isRegularFile());
	// A punycode name on disk reads as its decoded form; the real name stays available.
	FSNode puny = dir.getChild("xn--caf-dma");
	// The expected bytes are "caf" followed by an accented e in UTF-8.
	EXPECT_STREQ(puny.getName().c_str(), "caf\xc3\xa9");
	EXPECT_STREQ(puny.getRealName().c_str(), "xn--caf-dma");
	// Children of a file and the root's parent.
	EXPECT_FALSE(file.getChild("x").exists());
	FSNode top(Path("/"));
	// The parent of the root is the root itself at this level, while the POSIX node underneath
	// gives a null parent for "/".
	EXPECT_EQ(top.getParent().getPath(), Path("/"));
	EXPECT_EQ(FSNode(Path("")).getPath(), FSNode(Path(".")).getPath());
	// The empty node answers false or null.
	FSNode empty;
	EXPECT_FALSE(empty.exists());
	EXPECT_FALSE(empty.isDirectory());
	EXPECT_EQ(empty.createReadStream(), nullptr);
	EXPECT_FALSE(empty.createDirectory());
	Common::FSList list;
	EXPECT_FALSE(empty.getChildren(list));
	// Asking about missing or empty nodes is silent, even createReadStream on the empty node. A
	// named node that is missing does warn when a stream is asked of it, as the next test shows.
	EXPECT_TRUE(log.warnings().empty());
}

TEST_F(FsTest, NodeStreamsAndTheirWarnings) {
	tree.dir("sub");
	tree.file("f", "hello");
	FSNode dir(root());
	std::unique_ptr<Common::SeekableReadStream> s(dir.getChild("f").createReadStream());
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->size(), 5);
	EXPECT_EQ(dir.getChild("missing").createReadStream(), nullptr);
	// Listed while the file was there, opened after it went.
	tree.file("gone", "x");
	// These nodes were made while the file still existed, so a null stream for "gone" shows that
	// opening looks at the disk again instead of relying on the listing.
	Common::FSList listed;
	ASSERT_TRUE(dir.getChildren(listed, FSNode::kListFilesOnly));
	ASSERT_EQ(unlink(tree.path("gone").c_str()), 0);
	for (const FSNode &n : listed)
		if (n.getName() == "gone")
			EXPECT_EQ(n.createReadStream(), nullptr);
	EXPECT_EQ(dir.getChild("sub").createReadStream(), nullptr);
	EXPECT_EQ(dir.getChild("sub").createWriteStream(), nullptr);
	EXPECT_FALSE(dir.getChild("sub").createDirectory());
	EXPECT_FALSE(dir.getChild("f").createDirectory());
	// The warnings must come in the order of the calls above, one for each refused call, and they
	// give the node's name without its folder.
	EXPECT_THAT(log.warnings(),
	            ElementsAre("FSNode::createReadStream: 'missing' does not exist",
	                        "FSNode::createReadStream: 'gone' does not exist",
	                        "FSNode::createReadStream: 'sub' is a directory",
	                        "FSNode::createWriteStream: 'sub' is a directory",
	                        "FSNode::createDirectory: 'sub' already exists", "FSNode::createDirectory: 'f' is a file"));
	EXPECT_TRUE(dir.getChild("newdir").createDirectory());
	std::unique_ptr<Common::SeekableWriteStream> w(dir.getChild("out").createWriteStream());
	ASSERT_NE(w, nullptr);
	w->write("data", 4);
	// The stream is destroyed before the file is read back, so that nothing written is still held
	// in a buffer.
	w.reset();
	EXPECT_EQ(tree.read("out"), "data");
}

TEST_F(FsTest, NodeOrderPutsDirectoriesFirst) {
	tree.dir("zeta");
	tree.file("alpha.txt");
	tree.file("B");
	tree.file("a");
	FSNode dir(root());
	// By name alone "zeta" would come last, so this holds only if the kind is compared before the
	// name.
	EXPECT_TRUE(dir.getChild("zeta") < dir.getChild("alpha.txt"));
	EXPECT_FALSE(dir.getChild("alpha.txt") < dir.getChild("zeta"));
	// By byte value "B" (66) comes before "a" (97); the expected order needs a comparison that
	// ignores case.
	EXPECT_TRUE(dir.getChild("a") < dir.getChild("B"));
}

TEST_F(FsTest, DirectoryFindsNamesRegardlessOfCase) {
	tree.file("Data.BIN", "abc");
	tree.file(".hidden");
	tree.dir("Sub");
	tree.file("Sub/inner.txt");
	// Depth counts the root's own entries as level 1, so 2 is the least that reaches
	// Sub/inner.txt.
	FSDirectory d(root(), 2);
	EXPECT_TRUE(d.hasFile(Path("data.bin")));
	EXPECT_TRUE(d.hasFile(Path("SUB/INNER.TXT")));
	EXPECT_TRUE(d.hasFile(Path(".hidden")));
	EXPECT_FALSE(d.hasFile(Path("")));
	EXPECT_TRUE(d.isPathDirectory(Path("sub")));
	Common::ArchiveMemberPtr m = d.getMember(Path("data.bin"));
	ASSERT_TRUE(m);
	// The member keeps the path as it was asked for, while its name is the spelling on disk.
	EXPECT_EQ(m->getPathInArchive(), Path("data.bin"));
	EXPECT_STREQ(m->getName().c_str(), "Data.BIN");
	std::unique_ptr<Common::SeekableReadStream> s(d.createReadStreamForMember(Path("DATA.bin")));
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->size(), 3);

	Common::StringArray names;
	// The last argument asks for hidden entries. Without it ".hidden" is left out here, although
	// hasFile finds it and listMembers returns it.
	EXPECT_TRUE(d.getChildren(Path(""), names, Common::Archive::kListAll, false));
	EXPECT_THAT(sorted(names), ElementsAre("Data.BIN", "Sub"));
	names.clear();
	EXPECT_TRUE(d.getChildren(Path("sub"), names, Common::Archive::kListFilesOnly, true));
	EXPECT_THAT(sorted(names), ElementsAre("inner.txt"));

	Common::ArchiveMemberList all;
	// The three are the files; the folder Sub is not counted because this directory was not asked
	// to include folders.
	EXPECT_EQ(d.listMembers(all), 3);
	EXPECT_THAT(memberPaths(all), ElementsAre(".hidden", "Data.BIN", "Sub/inner.txt"));
	Common::ArchiveMemberList matched;
	EXPECT_EQ(d.listMatchingMembers(matched, Path("*.bin")), 1);
	Common::ArchiveMemberList crossing;
	// With the third argument set, "*" may match across a slash and reach Sub/inner.txt. Without
	// it the pattern covers only the root's level, which has no .txt file.
	EXPECT_EQ(d.listMatchingMembers(crossing, Path("*.txt"), true), 1);
	Common::ArchiveMemberList notCrossing;
	EXPECT_EQ(d.listMatchingMembers(notCrossing, Path("*.txt")), 0);
	EXPECT_TRUE(log.warnings().empty());
}

TEST_F(FsTest, DirectoryMissingMembersAndDirectories) {
	tree.dir("sub");
	// The last argument makes listMembers return folders too; the two before it are flat and
	// ignoreClashes.
	FSDirectory d(root(), 1, false, false, true);
	EXPECT_FALSE(d.getMember(Path("nothing")));
	EXPECT_EQ(d.createReadStreamForMember(Path("nothing")), nullptr);
	Common::ArchiveMemberList all;
	EXPECT_EQ(d.listMembers(all), 1); // the sub-directory, asked for
	// Only getMember warns about the missing name; the stream request for it returns null without
	// a word.
	EXPECT_THAT(log.warnings(), ElementsAre("FSDirectory::getMember: 'nothing' does not exist"));
}

TEST_F(FsTest, DirectoryNameClashes) {
	// The clashing pairs can exist side by side only on a file system that tells case apart.
	tree.file("a.txt", "1");
	tree.file("A.TXT", "2");
	tree.dir("d");
	tree.dir("D");
	for (bool ignore : {false, true}) {
		log.clear();
		FSDirectory d(root(), 1, false, ignore);
		EXPECT_TRUE(d.hasFile(Path("a.txt")));
		std::vector<std::string> w = log.warnings();
		// Without ignoreClashes there is one warning for the file pair and one for the folder
		// pair; with it only the folder warning is left.
		ASSERT_EQ(w.size(), ignore ? 1u : 2u);
		// Which one the system lists first is its own choice; the sub-directory warning comes
		// whatever ignoreClashes says.
		for (const std::string &line : w) {
			bool file = line.find("ignoring file '") != std::string::npos;
			bool dir = line.find("ignoring sub-directory '") != std::string::npos;
			// A file warning is accepted only when clashes are not ignored, and any other line
			// must be the sub-directory warning.
			EXPECT_TRUE(file ? !ignore : dir) << line;
		}
	}
}

TEST_F(FsTest, DirectoryDepthAndFlat) {
	tree.dir("sub");
	tree.file("sub/x.dat");
	tree.dir("sub/deeper");
	tree.file("sub/deeper/y.dat");
	FSDirectory shallow(root(), 1);
	EXPECT_FALSE(shallow.hasFile(Path("sub/x.dat")));
	// At depth 1 the folder itself is known, but nothing inside it is.
	EXPECT_TRUE(shallow.isPathDirectory(Path("sub")));

	// With flat, files are known by their bare names: sub/x.dat on level 2 becomes "x.dat".
	FSDirectory flat(root(), 2, true);
	EXPECT_TRUE(flat.hasFile(Path("x.dat")));
	EXPECT_FALSE(flat.hasFile(Path("y.dat"))); // level 3
	Common::StringArray names;
	flat.getChildren(Path(""), names, Common::Archive::kListFilesOnly);
	EXPECT_THAT(sorted(names), ElementsAre("x.dat"));

	FSDirectory none(root(), 0);
	EXPECT_FALSE(none.hasFile(Path("sub")));
	Common::ArchiveMemberList all;
	EXPECT_EQ(none.listMembers(all), 0);

	// The prefix goes in front of each path, so sub/x.dat is found as pre/sub/x.dat.
	FSDirectory prefixed(Path("pre"), root(), 2);
	EXPECT_TRUE(prefixed.hasFile(Path("pre/sub/x.dat")));
	std::unique_ptr<FSDirectory> sub(shallow.openSubDirectory(Path("SUB")));
	ASSERT_NE(sub, nullptr);
	// The sub-directory makes its own listing, so it finds x.dat although the depth 1 parent could
	// not. The caller owns the returned object.
	EXPECT_TRUE(sub->hasFile(Path("x.dat")));
	EXPECT_EQ(shallow.openSubDirectory(Path("nope")), nullptr);
}

// Takes ownership of the stream. A null stream gives a marker text, so that a failed open can't be
// mistaken for an empty file.
std::string readAll(Common::SeekableReadStream *stream) {
	std::unique_ptr<Common::SeekableReadStream> owned(stream);
	if (!owned)
		return "<no stream>";
	std::string text(owned->size(), '\0');
	owned->read(&text[0], text.size());
	return text;
}

// Entries keep what the listing found: the node a member gets is made for the folder it was
// listed in, with the kind seen then, and outlives the directory.
TEST_F(FsTest, DirectoryMembersAreTheListedEntries) {
	tree.file("Top.dat", "top");
	tree.file("later.dat", "was a file");
	tree.dir("Sub");
	tree.file("Sub/Inner.txt", "inner");
	tree.link("Sub", "linkdir");
	tree.link("missing-target", "dangling");
	// Declared outside the block so that the members are still held after the directory is
	// destroyed.
	Common::ArchiveMemberList all;
	{
		FSDirectory d(root(), 2, false, false, true);
		EXPECT_TRUE(d.hasFile(Path("sub/inner.txt")));
		// Changes after the listing are not seen: a file that became a folder is still a file.
		ASSERT_EQ(unlink(tree.path("later.dat").c_str()), 0);
		tree.dir("later.dat");
		Common::ArchiveMemberPtr later = d.getMember(Path("LATER.DAT"));
		ASSERT_TRUE(later);
		EXPECT_FALSE(later->isDirectory());

		EXPECT_TRUE(d.isPathDirectory(Path("LINKDIR")));
		EXPECT_EQ(readAll(d.createReadStreamForMember(Path("linkdir/inner.txt"))), "inner");
		// The dangling link can't be fetched as a member, yet listMembers below still counts it.
		EXPECT_FALSE(d.getMember(Path("dangling")));
		Common::ArchiveMemberPtr inner = d.getMember(Path("SUB/INNER.TXT"));
		ASSERT_TRUE(inner);
		EXPECT_STREQ(inner->getName().c_str(), "Inner.txt");
		// A member fetched by name carries the spelling of the request; those from listMembers
		// carry the spelling on disk, as the map below shows.
		EXPECT_EQ(inner->getPathInArchive(), Path("SUB/INNER.TXT"));
		std::unique_ptr<FSDirectory> sub(d.openSubDirectory(Path("sub")));
		ASSERT_NE(sub, nullptr);
		EXPECT_EQ(readAll(sub->createReadStreamForMember(Path("inner.txt"))), "inner");
		// At the root: Top.dat, later.dat, Sub, linkdir and dangling. Inside: Inner.txt, once
		// through Sub and once through linkdir.
		EXPECT_EQ(d.listMembers(all), 7); // five files and folders at the root, two inside
	}
	// The directory is gone by now, so each stream is opened by the member alone. later.dat is
	// left out because it still passes for a file while the disk has a folder there.
	std::map<std::string, std::string> contents;
	for (const Common::ArchiveMemberPtr &m : all)
		if (!m->isDirectory() && m->getName() != "later.dat")
			contents[m->getPathInArchive().toString().c_str()] = readAll(m->createReadStream());
	EXPECT_EQ(contents, (std::map<std::string, std::string>{{"Sub/Inner.txt", "inner"},
	                                                        {"Top.dat", "top"},
	                                                        {"dangling", "<no stream>"},
	                                                        {"linkdir/Inner.txt", "inner"}}));
}

// With flat, a folder name met again on a deeper level replaces the first one, and the
// entry then leads into the later folder (one that was itself never listed).
TEST_F(FsTest, FlatDirectoryTakesTheLaterOfTwoFolders) {
	tree.dir("one");
	tree.dir("one/data");
	tree.file("one/data/first.dat");
	tree.dir("two");
	tree.dir("two/DATA");
	tree.file("two/DATA/second.dat");
	std::vector<std::string> order; // the folders in the order the system lists them
	Common::FSList top;
	// Which folder wins depends on the order of the listing, so the test reads that order first
	// instead of assuming one.
	ASSERT_TRUE(FSNode(root()).getChildren(top));
	for (const FSNode &n : top)
		order.push_back(n.getName().c_str());
	ASSERT_EQ(order.size(), 2u);

	// Depth 2 lists the entries of one and two, which makes the data folders known without looking
	// into them. Clashes are ignored, but the later folder still replaces the first.
	FSDirectory d(root(), 2, true, true);
	EXPECT_TRUE(d.isPathDirectory(Path("data")));
	std::unique_ptr<FSDirectory> data(d.openSubDirectory(Path("Data")));
	ASSERT_NE(data, nullptr);
	// If the system lists one and then two, "data" leads into two/DATA: second.dat is found and
	// first.dat is not. The other order gives the reverse.
	EXPECT_EQ(data->hasFile(Path("first.dat")), order.back() == "one");
	EXPECT_EQ(data->hasFile(Path("second.dat")), order.back() == "two");
}

TEST_F(FsTest, DirectoryOverSomethingElseAnswersNothing) {
	tree.file("plain");
	// A plain file and a missing path must behave alike, as an empty directory.
	for (const std::string &p : {tree.path("plain"), tree.path("missing")}) {
		FSDirectory d(Path(p.c_str()));
		Common::ArchiveMemberList all;
		Common::StringArray names;
		EXPECT_FALSE(d.hasFile(Path("x")));
		EXPECT_FALSE(d.isPathDirectory(Path("x")));
		EXPECT_EQ(d.listMembers(all), 0);
		EXPECT_FALSE(d.getMember(Path("x")));
		EXPECT_EQ(d.createReadStreamForMember(Path("x")), nullptr);
		EXPECT_FALSE(d.getChildren(Path(""), names));
	}
	// Even getMember is silent here, unlike in a directory that exists but lacks the name.
	EXPECT_TRUE(log.warnings().empty());
}

TEST_F(FsTest, DirectoryWithUnreadableFolderAndSymlinkLoops) {
	tree.file("top.txt");
	tree.dir("locked");
	tree.file("locked/secret");
	tree.link(".", "loop");    // a folder that contains itself
	tree.link("self", "self"); // a link that never resolves
	// Locked only after the file inside was made, since creating it needs access to the folder.
	ASSERT_EQ(chmod(tree.path("locked").c_str(), 0), 0);
	TestSupport::openToEveryone(tree.root());
	// Root reads every folder: the directory is searched as an unprivileged user.
	const bool ran = TestSupport::runUnprivileged([&] {
		// The root is level 1 and each "loop" adds one, so loop/loop/loop/top.txt is on level 4
		// and still found, while a fourth "loop" would need level 5.
		FSDirectory d(root(), 4);
		EXPECT_TRUE(d.hasFile(Path("top.txt")));
		// The unreadable folder adds nothing, and it does not stop the rest of the tree from being
		// listed.
		EXPECT_FALSE(d.hasFile(Path("locked/secret")));
		// The loop is followed only as deep as asked, and the unresolvable link is no file.
		EXPECT_TRUE(d.hasFile(Path("loop/loop/loop/top.txt")));
		EXPECT_FALSE(d.hasFile(Path("loop/loop/loop/loop/top.txt")));
		EXPECT_FALSE(d.hasFile(Path("self")));
	});
	if (!ran)
		GTEST_SKIP() << "cannot drop root";
}

TEST_F(FsTest, ChildrenAsMembers) {
	tree.dir("Dir");
	tree.file("Dir/One.txt");
	tree.file("Dir/two.dat");
	FSNode dir(root().join("Dir"));
	Common::ArchiveMemberList list;
	dir.listChildren(list, "*.txt");
	EXPECT_EQ(list.size(), 1u);
	list.clear();
	dir.listChildren(list, "one.*"); // the node's own listing keeps case
	EXPECT_EQ(list.size(), 0u);
	FSDirectory d(root(), 1);
	// Wraps the node as a member whose path in the archive is "Dir". Listed this way, the pattern
	// ignores case, and the children's paths start with that folder.
	Common::ArchiveMemberPtr member = Common::ArchiveMemberPtr(new Common::FSDirectoryFile(Path("Dir"), dir));
	member->listChildren(list, "one.*");
	EXPECT_THAT(memberPaths(list), ElementsAre("Dir/One.txt"));
}

} // namespace
