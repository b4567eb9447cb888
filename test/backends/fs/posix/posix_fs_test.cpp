/*
 * Checks the POSIX node layer directly: how paths are normalised, what a listing returns, and how
 * folders are created. Most tests build a temporary tree, make nodes from its real paths and
 * compare them with the disk. Nodes come back as raw pointers that the caller must free, so they
 * are put into a unique_ptr or passed to a helper that deletes them. HOME is changed only through
 * a guard object that restores it.
 */
#include "backends/fs/posix/posix-fs.h"

#include "backends/fs/temp_tree.h"
#include "support/unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// Frees each node once its name is copied, so the list holds dangling pointers afterwards and must
// be cleared before it is used again.
std::vector<std::string> names(const AbstractFSList &list) {
	std::vector<std::string> out;
	for (AbstractFSNode *n : list) {
		out.push_back(n->getName().c_str());
		delete n;
	}
	std::sort(out.begin(), out.end());
	return out;
}

// Sets a variable for the length of a scope, or removes it when the value is null, and puts the
// old state back at the end. The name is kept as a pointer, so it must outlive the object.
class EnvVar {
public:
	EnvVar(const char *name, const char *value) : _name(name) {
		const char *old = getenv(name);
		// Kept apart from the text so that a variable that was set but empty is restored as empty
		// instead of being removed.
		_had = old != nullptr;
		if (old)
			_old = old;
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~EnvVar() {
		if (_had)
			setenv(_name, _old.c_str(), 1);
		else
			unsetenv(_name);
	}

private:
	const char *_name;
	bool _had;
	std::string _old;
};

TEST(PosixFilesystemNode, PathsAreNormalisedAndHomeIsExpanded) {
	// Set before any node is made, because "~" is expanded from HOME.
	EnvVar home("HOME", "/home/tester");
	struct Case {
		// In the first case the double slash, "." and the last slash drop out and ".." removes x,
		// leaving /a/b/d. Only a "~" that stands alone or before a slash is expanded, so "~user/x"
		// stays as it is.
		const char *in, *path, *name;
	} cases[] = {
	    {"/a//b/./x/../d/", "/a/b/d", "d"},
	    {"~", "/home/tester", "tester"},
	    {"~/saves", "/home/tester/saves", "saves"},
	    {"~user/x", "~user/x", "x"},
	    {"/", "/", ""},
	    {"games", "games", "games"},
	};
	for (const Case &c : cases) {
		POSIXFilesystemNode node(c.in);
		EXPECT_STREQ(node.getPath().c_str(), c.path) << c.in;
		EXPECT_STREQ(node.getName().c_str(), c.name) << c.in;
	}
}

TEST(PosixFilesystemNode, HomeThatIsUnsetOrTooLongGivesAnEmptyPath) {
	std::string longHome(256, 'h');
	// The cast gives both list elements the same type; a bare nullptr would keep the list's type
	// from being deduced.
	for (const char *value : {(const char *)nullptr, longHome.c_str()}) {
		EnvVar home("HOME", value);
		POSIXFilesystemNode node("~/x");
		EXPECT_STREQ(node.getPath().c_str(), "");
		EXPECT_FALSE(node.exists());
	}
}

TEST(PosixFilesystemNode, Parents) {
	std::unique_ptr<AbstractFSNode> root(POSIXFilesystemNode("/").getParent());
	EXPECT_EQ(root, nullptr);
	std::unique_ptr<AbstractFSNode> usr(POSIXFilesystemNode("/usr/share").getParent());
	ASSERT_NE(usr, nullptr);
	EXPECT_STREQ(usr->getPath().c_str(), "/usr");
	std::unique_ptr<AbstractFSNode> top(POSIXFilesystemNode("/usr").getParent());
	EXPECT_STREQ(top->getPath().c_str(), "/");
	// A relative name without a slash has no parent to give, so the result is null, as for "/".
	EXPECT_EQ(POSIXFilesystemNode("games").getParent(), nullptr);
}

TEST(PosixFilesystemNode, ListingSkipsDotEntriesAndHonoursTheMode) {
	TestSupport::TempTree tree;
	tree.file(".hidden");
	// The name begins with two dots but is an ordinary hidden file. It must appear when hidden
	// entries are asked for, so only the exact names "." and ".." may be skipped.
	tree.file("..x");
	tree.file("a");
	tree.dir("sub");
	tree.link("missing-target", "dangling");
	tree.link("sub", "linkdir");
	POSIXFilesystemNode dir(tree.root().c_str());

	AbstractFSList list;
	ASSERT_TRUE(dir.getChildren(list, AbstractFSNode::kListAll, false));
	EXPECT_THAT(names(list), ElementsAre("a", "dangling", "linkdir", "sub"));
	// The nodes were freed by names(), so their pointers are dropped before the next listing.
	list.clear();
	ASSERT_TRUE(dir.getChildren(list, AbstractFSNode::kListAll, true));
	EXPECT_THAT(names(list), ElementsAre("..x", ".hidden", "a", "dangling", "linkdir", "sub"));
	list.clear();
	// A dangling link counts as a file; a link to a folder as a folder.
	ASSERT_TRUE(dir.getChildren(list, AbstractFSNode::kListFilesOnly, false));
	EXPECT_THAT(names(list), ElementsAre("a", "dangling"));
	list.clear();
	ASSERT_TRUE(dir.getChildren(list, AbstractFSNode::kListDirectoriesOnly, false));
	EXPECT_THAT(names(list), ElementsAre("linkdir", "sub"));
}

// The listing by name takes the same entries as the listing of nodes, and the node made for
// an entry later equals the listed one without a look at the disk.
TEST(PosixFilesystemNode, ListingByNameAgreesWithTheNodes) {
	TestSupport::TempTree tree;
	tree.file(".hidden");
	tree.file("a");
	tree.dir("sub");
	tree.link("missing-target", "dangling");
	tree.link("sub", "linkdir");
	POSIXFilesystemNode dir(tree.root().c_str());
	for (int mode : {AbstractFSNode::kListAll, AbstractFSNode::kListFilesOnly, AbstractFSNode::kListDirectoriesOnly}) {
		for (bool hidden : {false, true}) {
			AbstractFSList nodes;
			AbstractFSNode::ListedChildren listed;
			ASSERT_TRUE(dir.getChildren(nodes, mode, hidden));
			ASSERT_TRUE(dir.getChildNames(listed, mode, hidden));
			// Stops the test on a mismatch, since the loop below uses one index for both lists.
			ASSERT_EQ(listed.size(), nodes.size()) << mode << hidden;
			for (uint i = 0; i < nodes.size(); ++i) {
				// Takes over the listed node, so each one is freed at the end of its turn. The
				// comparison by index also requires both listings to come in the same order.
				std::unique_ptr<AbstractFSNode> listedNode(nodes[i]);
				EXPECT_STREQ(listed[i].name.c_str(), listedNode->getName().c_str());
				EXPECT_EQ(listed[i].isDirectory, listedNode->isDirectory());
				std::unique_ptr<AbstractFSNode> made(dir.makeListedChild(listed[i].name, listed[i].isDirectory));
				EXPECT_STREQ(made->getName().c_str(), listedNode->getName().c_str());
				EXPECT_STREQ(made->getPath().c_str(), listedNode->getPath().c_str());
				EXPECT_EQ(made->isDirectory(), listedNode->isDirectory());
			}
		}
	}
	// Made from what was listed, even when the disk has changed since.
	std::unique_ptr<AbstractFSNode> gone(dir.makeListedChild("gone", true));
	// The kind is what the caller passed in, while exists asks the disk, so the two may disagree.
	EXPECT_TRUE(gone->isDirectory());
	EXPECT_FALSE(gone->exists());
	EXPECT_EQ(std::string(gone->getPath().c_str()), tree.path("gone"));
}

// Root reads every folder: the listing is tried as an unprivileged user.
TEST(PosixFilesystemNode, UnreadableFolderFailsToList) {
	TestSupport::TempTree tree;
	TestSupport::openToEveryone(tree.root());
	tree.dir("locked");
	tree.file("locked/inside");
	ASSERT_EQ(chmod(tree.path("locked").c_str(), 0), 0);
	const bool ran = TestSupport::runUnprivileged([&] {
		POSIXFilesystemNode dir(tree.path("locked").c_str());
		AbstractFSList list;
		// Failure is told by the return value, with the list left empty, so a caller can tell an
		// unreadable folder from an empty one.
		EXPECT_FALSE(dir.getChildren(list, AbstractFSNode::kListAll, true));
		EXPECT_TRUE(list.empty());
		AbstractFSNode::ListedChildren names;
		EXPECT_FALSE(dir.getChildNames(names, AbstractFSNode::kListAll, true));
		EXPECT_TRUE(names.empty());
	});
	if (!ran)
		GTEST_SKIP() << "cannot drop root";
}

TEST(PosixFilesystemNode, ChildNamesWithASlashGiveNoNode) {
	TestSupport::TempTree tree;
	POSIXFilesystemNode dir(tree.root().c_str());
	// A child name must be a single component; one with a slash gives null. A plain name gives a
	// node even if nothing of that name exists, as "x" shows.
	EXPECT_EQ(dir.getChild("a/../../etc"), nullptr);
	std::unique_ptr<AbstractFSNode> child(dir.getChild("x"));
	EXPECT_EQ(std::string(child->getPath().c_str()), tree.path("x"));
}

TEST(PosixFilesystemNode, CreateDirectoryAndFlags) {
	TestSupport::TempTree tree;
	POSIXFilesystemNode made(tree.path("new").c_str());
	EXPECT_FALSE(made.isDirectory());
	EXPECT_TRUE(made.createDirectory());
	// The node was made before the folder existed, so createDirectory has to refresh its flag.
	EXPECT_TRUE(made.isDirectory());
	// Success here means that the folder is there, not that this call made it. FSNode is stricter
	// and refuses an existing folder with a warning.
	EXPECT_TRUE(POSIXFilesystemNode(tree.path("new").c_str()).createDirectory()); // already there
	// Only the last component is created; missing parents make the call fail, unlike
	// createDirectoryTree.
	EXPECT_FALSE(POSIXFilesystemNode(tree.path("no/such/parent").c_str()).createDirectory());
	// The flag stays as taken; exists asks again.
	ASSERT_EQ(rmdir(tree.path("new").c_str()), 0);
	EXPECT_TRUE(made.isDirectory());
	EXPECT_FALSE(made.exists());
}

TEST(PosixFilesystemNode, CreateDirectoryTree) {
	TestSupport::TempTree tree;
	EXPECT_TRUE(createDirectoryTree("x/y/z", tree.root().c_str()));
	EXPECT_TRUE(tree.exists("x/y/z"));
	EXPECT_TRUE(createDirectoryTree("x/y/z", tree.root().c_str())); // existing is fine
	// The levels below the prefix are created, but the prefix itself must already exist.
	EXPECT_FALSE(createDirectoryTree("q", tree.path("nope").c_str()));
	EXPECT_FALSE(tree.exists("nope"));
	EXPECT_FALSE(createDirectoryTree("q", ""));
	tree.file("afile");
	// A plain file stands where a folder is needed, so the tree can't be built. With a null prefix
	// the path is used as given.
	EXPECT_FALSE(createDirectoryTree(tree.path("afile/sub").c_str(), nullptr));
	EXPECT_TRUE(createDirectoryTree(tree.path("abs/path").c_str(), nullptr));
	EXPECT_TRUE(tree.exists("abs/path"));
}

TEST(PosixFilesystemFactory, MakesNodes) {
	POSIXFilesystemFactory factory;
	std::unique_ptr<AbstractFSNode> root(factory.makeRootFileNode());
	EXPECT_STREQ(root->getPath().c_str(), "/");
	std::unique_ptr<AbstractFSNode> cwd(factory.makeCurrentDirectoryFileNode());
	char buf[4096];
	ASSERT_NE(getcwd(buf, sizeof(buf)), nullptr);
	// A longer working directory is not compared.
	if (strlen(buf) < 256) {
		EXPECT_STREQ(cwd->getPath().c_str(), buf);
	}
	// The pattern is the text of a failed assert with its parentheses escaped, so this needs a
	// build with asserts enabled.
	EXPECT_DEATH(factory.makeFileNodePath(""), "!path.empty\\(\\)");
}

TEST(AbstractFSNode, LastComponentOf) {
	EXPECT_STREQ(AbstractFSNode::lastComponentOf("a/b/c", '/'), "c");
	// A separator at the very end does not start a new component, so "a/b/" gives "b/" with the
	// slash kept.
	EXPECT_STREQ(AbstractFSNode::lastComponentOf("a/b/", '/'), "b/");
	EXPECT_STREQ(AbstractFSNode::lastComponentOf("abc", '/'), "abc");
	EXPECT_STREQ(AbstractFSNode::lastComponentOf("", '/'), "");
}

} // namespace
