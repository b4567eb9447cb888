#include "common/archive.h"

#include "common/punycode.h"

#include "backends/fs/temp_tree.h"
#include "common/error.h"
#include "common/memstream.h"
#include "common/stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

using Common::ArchiveMemberList;
using Common::Path;
using Common::SharedArchiveContents;
using testing::ElementsAre;

namespace {

// Sorting keeps the expectations independent of the order in which children are listed.
std::vector<std::string> sorted(const Common::StringArray &a) {
	std::vector<std::string> out;
	for (const Common::String &s : a)
		out.push_back(s.c_str());
	std::sort(out.begin(), out.end());
	return out;
}

// Keeps the list's own order, unlike sorted(). The names are those of getName(), which for these
// archives is the whole path and not just the last component.
std::vector<std::string> names(const ArchiveMemberList &list) {
	std::vector<std::string> out;
	for (const Common::ArchiveMemberPtr &m : list)
		out.push_back(m->getName().c_str());
	return out;
}

// An archive of named members only, with the default directory index and matching.
class NameArchive : public Common::Archive {
public:
	NameArchive(std::vector<std::string> members, char separator = '/') : _members(members), _separator(separator) {}
	bool hasFile(const Path &path) const override {
		// The path is written out with the archive's own separator before the comparison, since
		// the members are stored in that form. The comparison is exact, so case matters here;
		// matching that ignores case has to come from the base class.
		return std::find(_members.begin(), _members.end(), path.toString(_separator).c_str()) != _members.end();
	}
	int listMembers(ArchiveMemberList &list) const override {
		for (const std::string &m : _members)
			list.push_back(
			    Common::ArchiveMemberPtr(new Common::GenericArchiveMember(Common::String(m.c_str()), *this)));
		return (int)_members.size();
	}
	const Common::ArchiveMemberPtr getMember(const Path &path) const override {
		// Gives a member for whatever path is asked, without checking that it is in the list.
		return Common::ArchiveMemberPtr(new Common::GenericArchiveMember(path, *this));
	}
	Common::SeekableReadStream *createReadStreamForMember(const Path &) const override { return nullptr; }
	char getPathSeparator() const override { return _separator; }

private:
	std::vector<std::string> _members;
	char _separator;
};

TEST(Archive, DefaultDirectoryIndex) {
	// The one file implies the folders "a" and "a/b" and the root, which is the empty path. No
	// folder is listed as a member of its own.
	NameArchive a({"a/b/f.txt"});
	EXPECT_TRUE(a.isPathDirectory(Path("a")));
	EXPECT_TRUE(a.isPathDirectory(Path("A/B")));
	EXPECT_TRUE(a.isPathDirectory(Path("")));
	EXPECT_FALSE(a.isPathDirectory(Path("a/b/f.txt")));
	EXPECT_FALSE(a.isPathDirectory(Path("x")));
	Common::StringArray list;
	EXPECT_TRUE(a.getChildren(Path("a"), list, Common::Archive::kListAll));
	EXPECT_THAT(sorted(list), ElementsAre("b"));
	// The list still holds "b" from the call before, so expecting a single "b" also shows that
	// getChildren replaces the contents and does not append.
	EXPECT_TRUE(a.getChildren(Path("a"), list, Common::Archive::kListDirectoriesOnly));
	EXPECT_THAT(sorted(list), ElementsAre("b"));
	EXPECT_TRUE(a.getChildren(Path("a/b/"), list, Common::Archive::kListAll));
	EXPECT_THAT(sorted(list), ElementsAre("f.txt"));
	// A folder without subfolders succeeds with an empty list, whereas an unknown folder returns
	// false.
	EXPECT_TRUE(a.getChildren(Path("a/b"), list, Common::Archive::kListDirectoriesOnly));
	EXPECT_TRUE(list.empty());
	EXPECT_FALSE(a.getChildren(Path("nope"), list));
}

TEST(Archive, DirectoryWinsOverFileAndHiddenNamesAreOptional) {
	// "x" is both a file and, through "x/inner", a folder. It counts as the folder: it is left out
	// when only files are wanted, and appears once when everything is.
	NameArchive a({"x", "x/inner", ".cfg"});
	Common::StringArray list;
	EXPECT_TRUE(a.getChildren(Path(""), list, Common::Archive::kListFilesOnly, true));
	EXPECT_THAT(sorted(list), ElementsAre(".cfg"));
	EXPECT_TRUE(a.getChildren(Path(""), list, Common::Archive::kListAll, false));
	EXPECT_THAT(sorted(list), ElementsAre("x"));
}

TEST(Archive, MatchingMembersAndGenericMembers) {
	NameArchive a({"Dir/One.TXT", "dir/sub/two.txt", "three.dat"});
	ArchiveMemberList list;
	// The star stops at a separator, so "dir/sub/two.txt" is not matched, while the difference in
	// case is ignored. With true as the third argument the star crosses separators and both files
	// match.
	EXPECT_EQ(a.listMatchingMembers(list, Path("dir/*.txt")), 1);
	EXPECT_THAT(names(list), ElementsAre("Dir/One.TXT"));
	list.clear();
	EXPECT_EQ(a.listMatchingMembers(list, Path("dir/*.txt"), true), 2);

	// Members of an archive with another separator.
	NameArchive colon({"Disk:Folder:File"}, ':');
	ArchiveMemberList members;
	colon.listMembers(members);
	Common::ArchiveMemberPtr m = members.front();
	// The member was made from one string, which is split at the archive's colon into three
	// components.
	EXPECT_THAT(m->getPathInArchive().splitComponents().size(), 3u);
	EXPECT_STREQ(m->getName().c_str(), "Disk:Folder:File");
	EXPECT_STREQ(m->getFileName().c_str(), "File");
	EXPECT_FALSE(m->isDirectory());
	// This path is written with slashes, yet it finds its child in the colon archive, because
	// components are compared and not the written form.
	Common::GenericArchiveMember folder(Path("Disk/Folder"), colon);
	EXPECT_TRUE(folder.isDirectory());
	ArchiveMemberList children;
	folder.listChildren(children);
	EXPECT_THAT(names(children), ElementsAre("Disk:Folder:File"));
	EXPECT_EQ(m->getDisplayName(), Common::U32String("Disk:Folder:File"));
}

// Hands out members of the given sizes and counts how often each was loaded.
class CountingArchive : public Common::MemcachingCaseInsensitiveArchive {
public:
	explicit CountingArchive(uint32 limit) : MemcachingCaseInsensitiveArchive(limit) {}
	std::map<std::string, uint32> sizes;
	mutable std::map<std::string, int> loads;

	bool hasFile(const Path &path) const override { return sizes.count(path.toString().c_str()) != 0; }
	int listMembers(ArchiveMemberList &) const override { return 0; }
	const Common::ArchiveMemberPtr getMember(const Path &) const override { return Common::ArchiveMemberPtr(); }
	SharedArchiveContents loadMemberContents(const Path &path) const override {
		std::string key = path.toString().c_str();
		// Counted before the lookup, so that a request for a missing member counts as well.
		++loads[key];
		auto it = sizes.find(key);
		if (it == sizes.end())
			return SharedArchiveContents::makeMissing();
		byte *data = new byte[it->second + 1];
		memset(data, 'z', it->second);
		return SharedArchiveContents(data, it->second);
	}
};

TEST(MemcachingArchive, SmallMembersStayLargeOnesAreReloadedMissingOnesStayMissing) {
	CountingArchive a(512);
	a.sizes = {{"small", 100}, {"large", 4096}, {"empty", 0}};

	// This stream is deleted at once, so only the cache can still hold the bytes. The request in
	// capitals must be answered from it: a new load would look for the key "SMALL", which sizes
	// does not have.
	delete a.createReadStreamForMember(Path("small"));
	std::unique_ptr<Common::SeekableReadStream> s(a.createReadStreamForMember(Path("SMALL")));
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->size(), 100);
	EXPECT_EQ(a.loads["small"], 1);

	// While a stream over the large member lives, it is shared; once gone, it is loaded again.
	std::unique_ptr<Common::SeekableReadStream> l1(a.createReadStreamForMember(Path("large")));
	std::unique_ptr<Common::SeekableReadStream> l2(a.createReadStreamForMember(Path("large")));
	EXPECT_EQ(a.loads["large"], 1);
	EXPECT_EQ(l2->size(), 4096);
	l1.reset();
	l2.reset();
	// The second load is counted under "large", so the leading "./" was removed before the member
	// was loaded.
	std::unique_ptr<Common::SeekableReadStream> l3(a.createReadStreamForMember(Path("./large")));
	EXPECT_EQ(a.loads["large"], 2);
	char c;
	EXPECT_EQ(l3->read(&c, 1), 1u);
	EXPECT_EQ(c, 'z');

	EXPECT_EQ(a.createReadStreamForMember(Path("missing")), nullptr);
	EXPECT_EQ(a.createReadStreamForMember(Path("missing")), nullptr);
	// Two requests but one load: the absence itself is remembered.
	EXPECT_EQ(a.loads["missing"], 1);

	// A member of no bytes still gives a stream, unlike a missing one.
	std::unique_ptr<Common::SeekableReadStream> e(a.createReadStreamForMember(Path("empty")));
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->size(), 0);

	EXPECT_EQ(a.createReadStreamForMemberAltStream(Path("small"), (Common::AltStreamType)0), nullptr);
	EXPECT_EQ(a.createReadStreamForMemberAltStream(Path("small"), Common::kAltStreamResourceFork), nullptr);
}

TEST(MemcachingArchive, CacheKeyIgnoresCaseAndSeparatesStreams) {
	using Key = Common::MemcachingCaseInsensitiveArchive::CacheKey;
	Common::MemcachingCaseInsensitiveArchive::CacheKey_Hash hash;
	Common::MemcachingCaseInsensitiveArchive::CacheKey_EqualTo eq;
	EXPECT_TRUE(eq(Key(Path("A/B"), 0), Key(Path("a/b"), 0)));
	EXPECT_FALSE(eq(Key(Path("a/b"), 0), Key(Path("a/b"), 2)));
	// Keys that compare equal must hash alike, or a lookup with other capitals would miss the
	// cached entry.
	EXPECT_EQ(hash(Key(Path("A/B"), 1)), hash(Key(Path("a/b"), 1)));
	EXPECT_EQ(hash(Key(Path("a"), 2)), (Path("a").hashIgnoreCase() * 1000003u) ^ 2u);
}

// Members with contents, and a resource fork for the names that end in ".mac".
class ContentArchive : public Common::Archive {
public:
	std::map<std::string, std::string> members;
	bool hasFile(const Path &path) const override { return members.count(path.toString().c_str()) != 0; }
	int listMembers(ArchiveMemberList &list) const override {
		for (const auto &m : members)
			list.push_back(Common::ArchiveMemberPtr(new Common::GenericArchiveMember(Path(m.first.c_str()), *this)));
		return (int)members.size();
	}
	const Common::ArchiveMemberPtr getMember(const Path &path) const override {
		return Common::ArchiveMemberPtr(new Common::GenericArchiveMember(path, *this));
	}
	Common::SeekableReadStream *createReadStreamForMember(const Path &path) const override {
		auto it = members.find(path.toString().c_str());
		if (it == members.end())
			return nullptr;
		return new Common::MemoryReadStream((const byte *)it->second.data(), (uint32)it->second.size());
	}
	Common::SeekableReadStream *createReadStreamForMemberAltStream(const Path &path,
	                                                               Common::AltStreamType type) const override {
		// A null result means that the member has no such stream; in the dump below only "app.mac"
		// gets a ".rsrc" file beside it.
		if (type != Common::kAltStreamResourceFork || !path.baseName().hasSuffix(".mac"))
			return nullptr;
		return new Common::MemoryReadStream((const byte *)"fork", 4);
	}
};

TEST(Archive, DumpWritesMembersAndNothingOutsideTheDestination) {
	TestSupport::TempTree tree;
	TestSupport::FsLogCapture log;
	tree.dir("dest");
	ContentArchive a;
	// One ordinary nested file, then paths that climb out at once, climb out after going down
	// ("x/../../evil2.txt" ends one level above the destination) or start at the root, then a bare
	// folder name, a name with a colon, and a file with a resource fork.
	a.members = {{"a/b.txt", "hello"}, {"../evil.txt", "bad"}, {"x/../../evil2.txt", "bad"}, {"/abs.txt", "bad"},
	             {"dir/", ""},         {"odd:name", "colon"},  {"app.mac", "data"}};
	Common::Error result = a.dumpArchive(Path(tree.path("dest").c_str()));
	// The members that are left out do not turn the dump into a failure.
	EXPECT_EQ(result.getCode(), Common::kNoError);
	EXPECT_EQ(tree.read("dest/a/b.txt"), "hello");
	EXPECT_EQ(tree.read("dest/" + std::string(Common::punycode_encodefilename(Common::U32String("odd:name")).c_str())),
	          "colon");
	EXPECT_EQ(tree.read("dest/app.mac"), "data");
	EXPECT_EQ(tree.read("dest/app.mac.rsrc"), "fork");
	EXPECT_FALSE(tree.exists("evil.txt"));
	EXPECT_FALSE(tree.exists("evil2.txt"));
	// The absolute path is not moved under the destination either.
	EXPECT_FALSE(tree.exists("dest/abs.txt"));
	EXPECT_FALSE(tree.exists("dest/dir"));
	// Nor may a ".." component turn into a folder with an encoded name.
	EXPECT_FALSE(tree.exists("dest/xn--..-"));
}

TEST(Archive, DumpReportsTheFirstFileItCannotCreate) {
	TestSupport::TempTree tree;
	TestSupport::FsLogCapture log;
	// The destination is an ordinary file, so creating anything beneath it fails whatever rights
	// the test runs with.
	tree.file("blocker", "a file where a folder should be");
	ContentArchive a;
	a.members = {{"inside.txt", "x"}};
	Common::Error result = a.dumpArchive(Path(tree.path("blocker").c_str()));
	EXPECT_EQ(result.getCode(), Common::kCreatingFileFailed);
	// The description joins the general text of the error code with the full path of the file in
	// parentheses.
	EXPECT_STREQ(result.getDesc().c_str(),
	             ("Cannot create file (Cannot open/create dump file " + tree.path("blocker/inside.txt") + ")").c_str());
}

} // namespace
