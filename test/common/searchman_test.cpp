#include "common/searchman.h"

#include "common/fs.h"
#include "common/memstream.h"
#include "common/system.h"

#include "support/fs_test_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace fs = std::filesystem;

using TestSupport::DebugLevelGuard;
using TestSupport::pathOf;
using TestSupport::writeTree;

namespace {

// An archive of named files and directories that logs every question it is asked.
class FakeArchive : public Common::Archive {
public:
	FakeArchive(const std::string &name, std::vector<std::string> &log, std::set<std::string> files = {},
	            std::set<std::string> dirs = {}, int *deleted = nullptr)
	    : _name(name), _log(log), _files(files), _dirs(dirs), _deleted(deleted) {}
	~FakeArchive() override {
		if (_deleted)
			++*_deleted;
	}

	bool hasFile(const Common::Path &path) const override {
		_log.push_back(_name);
		return _files.count(path.toString('/').c_str()) > 0;
	}
	bool isPathDirectory(const Common::Path &path) const override {
		return _dirs.count(path.toString('/').c_str()) > 0;
	}
	int listMembers(Common::ArchiveMemberList &list) const override {
		for (const std::string &f : _files)
			list.push_back(Common::ArchiveMemberPtr(new Common::GenericArchiveMember(Common::Path(f.c_str()), *this)));
		return (int)_files.size();
	}
	const Common::ArchiveMemberPtr getMember(const Common::Path &path) const override {
		if (!_files.count(path.toString('/').c_str()))
			return Common::ArchiveMemberPtr();
		return Common::ArchiveMemberPtr(new Common::GenericArchiveMember(path, *this));
	}
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override {
		_log.push_back(_name);
		if (!_files.count(path.toString('/').c_str()))
			return nullptr;
		// The content names the archive that answered.
		return new Common::MemoryReadStream((const byte *)_name.c_str(), (uint32)_name.size());
	}
	bool getChildren(const Common::Path &, Common::StringArray &list, ListMode, bool) const override {
		list.clear();
		for (const std::string &f : _files)
			list.push_back(f.c_str());
		return !_files.empty();
	}

private:
	std::string _name;
	std::vector<std::string> &_log;
	std::set<std::string> _files, _dirs;
	int *_deleted;
};

std::string contentOf(Common::SeekableReadStream *stream) {
	if (!stream)
		return "(none)";
	std::string out((size_t)stream->size(), '\0');
	stream->read(&out[0], (uint32)out.size());
	delete stream;
	return out;
}

// The order in which the set asks its archives.
std::vector<std::string> lookupOrder(Common::SearchSet &set, std::vector<std::string> &log) {
	log.clear();
	EXPECT_FALSE(set.hasFile("absent"));
	return log;
}

} // namespace

TEST(SearchSet, AsksArchivesByPriorityThenOrderOfAddition) {
	std::vector<std::string> log;
	Common::SearchSet set;
	set.add("P", new FakeArchive("P", log), 0);
	set.add("Q", new FakeArchive("Q", log), 0);
	set.add("R", new FakeArchive("R", log), 5);
	EXPECT_THAT(lookupOrder(set, log), ElementsAre("R", "P", "Q"));

	set.setPriority("P", 0); // unchanged priority: stays in place
	EXPECT_THAT(lookupOrder(set, log), ElementsAre("R", "P", "Q"));
	set.setPriority("R", 0); // goes behind the archives that already have priority 0
	EXPECT_THAT(lookupOrder(set, log), ElementsAre("P", "Q", "R"));
	set.setPriority("Q", -3);
	EXPECT_THAT(lookupOrder(set, log), ElementsAre("P", "R", "Q"));

	set.remove("R");
	set.remove("nothing");
	EXPECT_THAT(lookupOrder(set, log), ElementsAre("P", "Q"));
	EXPECT_FALSE(set.hasArchive("R"));
	EXPECT_TRUE(set.hasArchive("Q"));
	EXPECT_FALSE(set.hasArchive("q"));
	EXPECT_NE(nullptr, set.getArchive("P"));
	EXPECT_EQ(nullptr, set.getArchive("p"));

	TestSupport::LogCapture capture;
	set.setPriority("missing", 1);
	EXPECT_THAT(capture.warnings(), ElementsAre("SearchSet::setPriority: archive 'missing' is not present"));
}

TEST(SearchSet, FirstArchiveThatHasTheFileAnswers) {
	std::vector<std::string> log;
	Common::SearchSet set;
	set.add("low", new FakeArchive("low", log, {"a", "b"}), 0);
	set.add("high", new FakeArchive("high", log, {"a"}), 10);

	EXPECT_EQ("high", contentOf(set.createReadStreamForMember("a")));
	EXPECT_EQ("low", contentOf(set.createReadStreamForMember("b")));
	EXPECT_EQ("(none)", contentOf(set.createReadStreamForMember("c")));
	EXPECT_EQ(nullptr, set.createReadStreamForMember(Common::Path()));
	EXPECT_FALSE(set.hasFile(Common::Path()));

	Common::Archive *container = nullptr;
	EXPECT_TRUE(set.getMember("b", &container));
	EXPECT_EQ(set.getArchive("low"), container);
	EXPECT_FALSE(set.getMember("c"));

	EXPECT_EQ("low", contentOf(set.createReadStreamForMemberAfter("a", set.getArchive("high"))));
	EXPECT_EQ("(none)", contentOf(set.createReadStreamForMemberAfter("a", set.getArchive("low"))));

	Common::ArchiveMemberDetailsList details;
	EXPECT_EQ(3, set.listMatchingMembers(details, "*"));
	std::vector<std::string> names;
	for (const Common::ArchiveMemberDetails &d : details)
		names.push_back(std::string(d.archiveName.c_str()) + ":" + d.member->getName().c_str());
	EXPECT_THAT(names, ElementsAre("high:a", "low:a", "low:b"));

	Common::StringArray children;
	children.push_back("stale");
	EXPECT_TRUE(set.getChildren(Common::Path(), children));
	EXPECT_EQ(3u, children.size()); // duplicates across archives stay
}

TEST(SearchSet, NestedSetReportsItsDirectChild) {
	std::vector<std::string> log;
	Common::SearchSet *inner = new Common::SearchSet();
	inner->add("deep", new FakeArchive("deep", log, {"f"}));
	Common::SearchSet outer;
	outer.add("inner", inner);
	Common::Archive *container = nullptr;
	EXPECT_TRUE(outer.getMember("f", &container));
	EXPECT_EQ(inner, container);
}

TEST(SearchSet, FileInAPreferredArchiveHidesADirectoryOfTheSameName) {
	std::vector<std::string> log;
	Common::SearchSet fileFirst;
	fileFirst.add("dirs", new FakeArchive("dirs", log, {}, {"music"}), 0);
	fileFirst.add("files", new FakeArchive("files", log, {"music"}), 5);
	EXPECT_FALSE(fileFirst.isPathDirectory("music"));

	Common::SearchSet dirFirst;
	dirFirst.add("dirs", new FakeArchive("dirs", log, {}, {"music"}), 5);
	dirFirst.add("files", new FakeArchive("files", log, {"music"}), 0);
	EXPECT_TRUE(dirFirst.isPathDirectory("music"));
	EXPECT_FALSE(dirFirst.isPathDirectory(Common::Path()));
	EXPECT_FALSE(dirFirst.isPathDirectory("sound"));
}

TEST(SearchSet, DuplicateNameIsRefusedAndAnOwnedArchiveDeleted) {
	std::vector<std::string> log;
	int deleted = 0;
	TestSupport::LogCapture capture;
	{
		Common::SearchSet set;
		set.add("x", new FakeArchive("first", log, {"f"}, {}, &deleted));
		set.add("x", new FakeArchive("second", log, {"f"}, {}, &deleted));
		EXPECT_EQ(1, deleted);
		FakeArchive borrowed("borrowed", log, {}, {}, &deleted);
		set.add("x", &borrowed, 0, false); // not owned: refused but left alone
		EXPECT_EQ(1, deleted);
		set.add("X", new FakeArchive("upper", log, {}, {}, &deleted)); // the name is compared exactly
		EXPECT_THAT(capture.warnings(), ElementsAre("SearchSet::add: archive 'x' already present",
		                                            "SearchSet::add: archive 'x' already present"));
		EXPECT_EQ("first", contentOf(set.createReadStreamForMember("f")));
		set.remove("X");
		EXPECT_EQ(2, deleted);
		set.add("keep", &borrowed, 0, false);
		set.clear();
		EXPECT_EQ(3, deleted); // only the owned one
		EXPECT_FALSE(set.hasArchive("keep"));
		set.add("again", new FakeArchive("again", log, {}, {}, &deleted));
	}
	EXPECT_EQ(5, deleted); // the set's destruction, then the borrowed archive's own
}

TEST(SearchManager, ClearBringsTheSystemArchivesBack) {
	TestSupport::FsLogCapture capture;
	Common::SearchManager &search = SearchMan;
	EXPECT_TRUE(search.hasArchive("."));
	std::vector<std::string> log;
	search.add("extra", new FakeArchive("extra", log));
	search.remove(".");
	search.clear();
	EXPECT_TRUE(search.hasArchive("."));
	EXPECT_FALSE(search.hasArchive("extra"));
}

TEST(SearchSet, AddDirectoryChecksTheNode) {
	TestSupport::FsLogCapture capture;
	TestSupport::TempTree dir;
	writeTree(dir, "file.txt", "x");
	writeTree(dir, "sub/inside.dat", "y");

	Common::SearchSet set;
	set.addDirectory("missing", Common::FSNode(pathOf(dir.path("nope"))));
	set.addDirectory("file", Common::FSNode(pathOf(dir.path("file.txt"))));
	EXPECT_THAT(capture.warnings(), ElementsAre("SearchSet::addDirectory: missing does not exist.",
	                                            "SearchSet::addDirectory: file is not a directory."));
	EXPECT_FALSE(set.hasArchive("missing"));
	EXPECT_FALSE(set.hasArchive("file"));

	set.addDirectory(Common::FSNode(pathOf(dir.path("sub"))));
	std::string subPath = dir.path("sub");
	EXPECT_TRUE(set.hasArchive(subPath.c_str()));
	EXPECT_TRUE(set.hasFile("INSIDE.DAT"));
	set.addDirectory(pathOf(dir.root()), 0, 2);
	EXPECT_TRUE(set.hasArchive(dir.root().c_str()));
	EXPECT_TRUE(set.hasFile("sub/inside.dat"));
}

TEST(SearchSet, SubDirectoryMatchingReportsCaseClashesAndAddsBoth) {
	TestSupport::FsLogCapture capture;
	TestSupport::TempTree dir;
	fs::create_directories(dir.path("Data1"));
	fs::create_directories(dir.path("DATA1"));
	fs::create_directories(dir.path("other"));

	Common::SearchSet set;
	set.addSubDirectoryMatching(Common::FSNode(pathOf(dir.root())), "data*", true);
	EXPECT_TRUE(set.hasArchive("Data1"));
	EXPECT_TRUE(set.hasArchive("DATA1"));
	EXPECT_FALSE(set.hasArchive("other"));
	std::string prefix = "Clash in case for match of pattern \"data*\" found in directory \"" + dir.root() + "\": ";
	EXPECT_THAT(capture.warnings(), UnorderedElementsAre(prefix + "\"Data1\"", prefix + "\"DATA1\""));

	Common::SearchSet exact;
	exact.addSubDirectoryMatching(Common::FSNode(pathOf(dir.root())), "data*", false);
	EXPECT_FALSE(exact.hasArchive("Data1"));
}

TEST(SearchSet, SubDirectoriesOfTheSameNameInDifferentParentsBothArrive) {
	TestSupport::FsLogCapture capture;
	TestSupport::TempTree dir;
	writeTree(dir, "data1/sub/one.dat", "1");
	writeTree(dir, "data2/sub/two.dat", "2");

	Common::SearchSet set;
	set.addSubDirectoryMatching(Common::FSNode(pathOf(dir.root())), "data*/sub");
	EXPECT_THAT(capture.warnings(), IsEmpty());
	EXPECT_TRUE(set.hasArchive("sub"));
	EXPECT_TRUE(set.hasFile("one.dat"));
	EXPECT_TRUE(set.hasFile("two.dat"));
}
