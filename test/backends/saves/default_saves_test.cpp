/*
 * Checks the default save-file manager against real files in a temporary folder: finding names
 * whatever their case, locking, compressed saves, copying and renaming, and what remains after a
 * failure. The tests work through the manager and then look at the folder directly, so a wrong
 * cache and a wrong file both show. They also read the manager's last error, as code and as text.
 * Some need special surroundings: an unprivileged user, a file-size limit set by running the test
 * again in a child process, or a small mounted file system.
 */
#include "backends/fs/temp_tree.h"
#include "backends/rerun_self.h"
#include "backends/saves/default/default-saves.h"
#include "support/unprivileged.h"

#include "common/config-manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/mount.h>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

// Listings come in no promised order, so they are sorted before being compared. The sort is by
// byte value, which puts "GAME.S01" before "other.s02".
std::vector<std::string> sorted(const Common::StringArray &names) {
	std::vector<std::string> out;
	for (const Common::String &name : names)
		out.push_back(name.c_str());
	std::sort(out.begin(), out.end());
	return out;
}

// Takes ownership of the stream and deletes it. A null stream gives the text "<null>", so a failed
// open shows up as a readable mismatch instead of a crash.
std::string readAll(Common::SeekableReadStream *stream) {
	std::string text;
	if (!stream)
		return "<null>";
	char buffer[256];
	uint32 got;
	while ((got = stream->read(buffer, sizeof(buffer))) > 0)
		text.append(buffer, got);
	delete stream;
	return text;
}

// Returns true only if the save was opened, written and completed without an error.
bool save(Common::SaveFileManager &saves, const char *name, const std::string &contents) {
	Common::OutSaveFile *out = saves.openForSaving(name);
	if (!out)
		return false;
	out->write(contents.data(), contents.size());
	// Completes the save before err() is asked, so that a failure in the last step counts as well.
	// After the delete there would be nothing left to ask.
	out->finalize();
	const bool ok = !out->err();
	delete out;
	return ok;
}

// A save folder in a fresh temporary tree, named by "savepath".
class SaveManagerTest : public testing::Test {
protected:
	SaveManagerTest() {
		Common::ConfigManager::destroy();
		_tree.dir("saves");
		// _saves already exists at this point; it looks the setting up when used, which is why
		// tests can change the folder later.
		ConfMan.setPath("savepath", Common::Path(_tree.path("saves").c_str()));
	}
	~SaveManagerTest() override { Common::ConfigManager::destroy(); }

	// The general text for an error code, which the manager appends to some of its own messages.
	std::string code(Common::ErrorCode c) { return Common::Error(c).getDesc().c_str(); }

	// Declared first, so it is capturing before the manager is built and until after it is gone.
	TestSupport::FsLogCapture _log;
	TestSupport::TempTree _tree;
	DefaultSaveFileManager _saves;
};

TEST_F(SaveManagerTest, NamesAreFoundIgnoringCaseAndKeptAsStored) {
	_tree.file("saves/GAME.S01", "one");
	_tree.file("saves/other.s02", "two");
	EXPECT_TRUE(_saves.exists("game.s01"));
	EXPECT_EQ(readAll(_saves.openForLoading("game.s01")), "one");
	EXPECT_THAT(sorted(_saves.listSavefiles("*.s0#")), ElementsAre("GAME.S01", "other.s02"));
	// The pattern ignores case as well: "game" matches "GAME" and the question mark stands for the
	// "S".
	EXPECT_THAT(sorted(_saves.listSavefiles("game.?01")), ElementsAre("GAME.S01"));
	// Saving under another capitalisation overwrites the file under its own name.
	ASSERT_TRUE(save(_saves, "Game.s01", "new"));
	EXPECT_EQ(_tree.read("saves/GAME.S01"), "new");
	EXPECT_FALSE(_tree.exists("saves/Game.s01"));
}

TEST_F(SaveManagerTest, TwoNamesDifferingOnlyInCaseKeepTheFirstListed) {
	_tree.file("saves/Game.s01", "a");
	_tree.file("saves/game.s01", "b");
	const Common::StringArray names = _saves.listSavefiles("*");
	ASSERT_EQ(names.size(), 1u);
	// Which of the two is listed first depends on the directory, so the test works out the loser.
	// If "Game.s01" was kept, the warning has to name "game.s01".
	const std::string other = names[0] == "Game.s01" ? "game.s01" : "Game.s01";
	EXPECT_THAT(_log.warnings(),
	            ElementsAre("DefaultSaveFileManager::assureCached: Name clash when building cache, ignoring file '" +
	                        other + "'"));
}

TEST_F(SaveManagerTest, LockedNamesAreHiddenAndRefusedExactlyAsGiven) {
	_tree.file("saves/slot.1", "x");
	_tree.file("saves/slot.2", "y");
	Common::StringArray locked;
	locked.push_back("slot.1");
	// No such file exists, yet exists() has to say yes below: a locked name counts as taken even
	// without a file.
	locked.push_back("ghost");
	_saves.updateSavefilesList(locked);
	EXPECT_THAT(sorted(_saves.listSavefiles("slot.*")), ElementsAre("slot.2"));
	EXPECT_TRUE(_saves.exists("slot.1"));
	EXPECT_TRUE(_saves.exists("ghost"));
	EXPECT_EQ(_saves.openForLoading("slot.1"), nullptr);
	EXPECT_EQ(_saves.getError().getCode(), Common::kReadingFailed);
	EXPECT_EQ(std::string(_saves.getErrorDesc().c_str()), "Savefile 'slot.1' is locked and cannot be loaded");
	EXPECT_EQ(_saves.openForSaving("slot.1"), nullptr);
	EXPECT_EQ(std::string(_saves.getErrorDesc().c_str()), "Savefile 'slot.1' is locked and cannot be saved");
	// The refused save must not have touched the file.
	EXPECT_EQ(_tree.read("saves/slot.1"), "x");
	// Another capitalisation is not locked.
	EXPECT_EQ(readAll(_saves.openForLoading("SLOT.1")), "x") << _saves.getErrorDesc().c_str();
}

TEST_F(SaveManagerTest, CompressedSavesMadeByGzipLoadDecompressed) {
	const std::string fixtures = VANTREL_TEST_DATA_DIR "/fixtures/backends/saves/";
	std::ifstream gz(fixtures + "compressed.s01", std::ios::binary), plain(fixtures + "plain.s01", std::ios::binary);
	const std::string gzBytes((std::istreambuf_iterator<char>(gz)), std::istreambuf_iterator<char>());
	const std::string plainBytes((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
	// Without this a missing fixture would go unnoticed, as empty strings could compare equal
	// below.
	ASSERT_FALSE(gzBytes.empty());
	_tree.file("saves/game.s01", gzBytes);
	EXPECT_EQ(readAll(_saves.openForLoading("game.s01")), plainBytes);
	// openRawFile() hands out the stored bytes, where openForLoading() unpacks them.
	EXPECT_EQ(readAll(_saves.openRawFile("game.s01")), gzBytes);
	// Saving compressed writes the bytes as they are.
	ASSERT_TRUE(save(_saves, "game.s02", plainBytes));
	EXPECT_EQ(_tree.read("saves/game.s02"), plainBytes);
}

TEST_F(SaveManagerTest, MissingSavesAndBadNamesGiveErrorsWithTexts) {
	EXPECT_EQ(_saves.openForLoading("none"), nullptr);
	EXPECT_EQ(_saves.getError().getCode(), Common::kPathDoesNotExist);
	// popErrorDesc() also resets the error, which the next line checks; getErrorDesc() leaves it
	// in place.
	EXPECT_EQ(std::string(_saves.popErrorDesc().c_str()), "Savefile 'none' does not exist");
	EXPECT_EQ(_saves.getError().getCode(), Common::kNoError);
	EXPECT_EQ(_saves.openRawFile("none"), nullptr);
	EXPECT_FALSE(_saves.removeSavefile("none"));
	EXPECT_FALSE(_saves.copySavefile("none", "copy"));
	// A copy whose source is missing must not leave an empty target behind.
	EXPECT_FALSE(_tree.exists("saves/copy"));
	// An empty name, names with a separator and the two dot names are refused, since a save has to
	// be a plain file inside the save folder.
	for (const char *bad : {"", "../escape", "a/b", ".", ".."}) {
		EXPECT_EQ(_saves.openForSaving(bad), nullptr) << bad;
		EXPECT_EQ(_saves.getError().getCode(), Common::kCreatingFileFailed) << bad;
		EXPECT_EQ(std::string(_saves.getErrorDesc().c_str()), std::string("Invalid savefile name '") + bad + "'");
	}
	// "../escape" would have landed here, one level above the save folder.
	EXPECT_FALSE(_tree.exists("escape"));
}

TEST_F(SaveManagerTest, CopyRenameAndRemove) {
	ASSERT_TRUE(save(_saves, "a.s01", "alpha"));
	ASSERT_TRUE(save(_saves, "b.s01", "beta"));
	EXPECT_TRUE(_saves.copySavefile("a.s01", "c.s01"));
	EXPECT_EQ(_tree.read("saves/c.s01"), "alpha");
	// Renaming over an existing save replaces it and drops the old name.
	EXPECT_TRUE(_saves.renameSavefile("c.s01", "b.s01"));
	// b.s01 held "beta" until the rename.
	EXPECT_EQ(_tree.read("saves/b.s01"), "alpha");
	EXPECT_FALSE(_tree.exists("saves/c.s01"));
	// A rename that only changes case names the same file: it must survive.
	EXPECT_TRUE(_saves.renameSavefile("a.s01", "A.S01"));
	EXPECT_EQ(readAll(_saves.openForLoading("a.s01")), "alpha");
	// A third spelling, neither the old name nor the new one, still finds the file.
	EXPECT_TRUE(_saves.removeSavefile("A.s01"));
	EXPECT_FALSE(_tree.exists("saves/a.s01"));
	EXPECT_THAT(sorted(_saves.listSavefiles("*")), ElementsAre("b.s01"));
	// The working file used while replacing a save must not stay behind.
	EXPECT_FALSE(_tree.exists("saves/b.s01.tmp"));
}

TEST_F(SaveManagerTest, ASaveDeletedBehindTheCacheLeavesItWithAnError) {
	ASSERT_TRUE(save(_saves, "gone", "x"));
	// Deletes the file without telling the manager, whose cache still lists it.
	ASSERT_EQ(remove(_tree.path("saves/gone").c_str()), 0);
	EXPECT_FALSE(_saves.removeSavefile("gone"));
	EXPECT_EQ(_saves.getError().getCode(), Common::kPathDoesNotExist);
	EXPECT_EQ(std::string(_saves.getErrorDesc().c_str()),
	          "Failed to remove savefile 'gone': " + code(Common::kPathDoesNotExist));
	// The failed removal also drops the stale name from the cache, so the manager agrees with the
	// folder again.
	EXPECT_FALSE(_saves.exists("gone"));
}

TEST_F(SaveManagerTest, AnUnfinishedSaveLeavesTheOldOneInPlace) {
	ASSERT_TRUE(save(_saves, "slot", "old"));
	Common::OutSaveFile *out = _saves.openForSaving("slot");
	ASSERT_NE(out, nullptr);
	out->write("new", 3);
	// Flushing pushes the bytes out but does not publish them: "slot" still reads "old".
	out->flush();
	EXPECT_EQ(_tree.read("saves/slot"), "old") << "readers see the old save until the new one is complete";
	// Deleting the stream without calling finalize() completes the save too, and only then is the
	// old file replaced.
	delete out;
	EXPECT_EQ(_tree.read("saves/slot"), "new");
}

TEST_F(SaveManagerTest, SaveFolderThatIsAFileOrCannotBeMadeIsReported) {
	_tree.file("plainfile");
	ConfMan.setPath("savepath", Common::Path(_tree.path("plainfile").c_str()));
	EXPECT_THAT(_saves.listSavefiles("*"), IsEmpty());
	EXPECT_EQ(_saves.getError().getCode(), Common::kPathNotDirectory);
	EXPECT_EQ(std::string(_saves.getErrorDesc().c_str()),
	          "The savepath '" + _tree.path("plainfile") + "' is not a directory");
	EXPECT_THAT(_log.warnings(),
	            Contains("DefaultSaveFileManager::assureCached: Can not cache path '" + _tree.path("plainfile") +
	                     "': 'The savepath '" + _tree.path("plainfile") + "' is not a directory'"));

	// Several levels are missing here, and the manager doesn't build a whole chain of folders; a
	// single missing level, as in the last case, is made.
	ConfMan.setPath("savepath", Common::Path(_tree.path("no/such/folder").c_str()));
	EXPECT_EQ(_saves.openForSaving("x"), nullptr);
	EXPECT_EQ(_saves.getError().getCode(), Common::kPathDoesNotExist);
	EXPECT_EQ(std::string(_saves.getErrorDesc().c_str()),
	          "Failed to create directory '" + _tree.path("no/such/folder") + "'");

	// 5000 characters are more than Linux allows for a file name or a path, so the folder can
	// neither be found nor made.
	const std::string overlong = _tree.path(std::string(5000, 'l'));
	ConfMan.setPath("savepath", Common::Path(overlong.c_str()));
	EXPECT_EQ(_saves.openForSaving("x"), nullptr);
	EXPECT_EQ(_saves.getError().getCode(), Common::kPathDoesNotExist);

	// One missing level is made.
	ConfMan.setPath("savepath", Common::Path(_tree.path("fresh").c_str()));
	EXPECT_TRUE(save(_saves, "x", "1"));
	EXPECT_EQ(_tree.read("fresh/x"), "1");
}

TEST_F(SaveManagerTest, WithoutASaveFolderTheWorkingDirectoryIsUsed) {
	// Forgets the "savepath" set by the fixture, so that getSavePath() is empty.
	Common::ConfigManager::destroy();
	_tree.file("saves/here.s01", "x");
	char old[4096];
	ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
	ASSERT_EQ(chdir(_tree.path("saves").c_str()), 0);
	EXPECT_TRUE(_saves.getSavePath().empty());
	EXPECT_THAT(sorted(_saves.listSavefiles("*.s01")), ElementsAre("here.s01"));
	EXPECT_TRUE(save(_saves, "new.s02", "y"));
	EXPECT_EQ(_tree.read("saves/new.s02"), "y");
	// The working directory belongs to the whole process, so it is put back for later tests and
	// before the tree is removed.
	EXPECT_EQ(chdir(old), 0);
}

TEST_F(SaveManagerTest, NoneInTheGameDomainFallsBackAndIsWrittenAway) {
	TestSupport::TempTree configDir;
	// Gives the settings a file of their own, so the test can see what is written to it.
	ConfMan.loadConfigFile(Common::Path(configDir.path("vantrel.ini").c_str()), Common::Path());
	ConfMan.setPath("savepath", Common::Path(_tree.path("saves").c_str()), Common::ConfigManager::kApplicationDomain);
	ConfMan.addGameDomain("game");
	ConfMan.set("savepath", "None", "game");
	ConfMan.setActiveDomain("game");
	// Asking for the path has a side effect: "None" in the game's domain is skipped in favour of
	// the application's folder, and the key is removed and the file rewritten, as the next two
	// checks show.
	EXPECT_EQ(std::string(_saves.getSavePath().toString().c_str()), _tree.path("saves"));
	EXPECT_FALSE(ConfMan.hasKey("savepath", "game"));
	EXPECT_EQ(configDir.read("vantrel.ini").find("None"), std::string::npos);
}

TEST_F(SaveManagerTest, ReadOnlyFolderRefusesSavingAndRemovalAndKeepsTheListing) {
	_tree.file("saves/kept", "x");
	_tree.file("saves/unreadable", "y");
	ASSERT_EQ(chmod(_tree.path("saves/unreadable").c_str(), 0), 0);
	// Mode 0555 lets the folder be listed and entered, but no file in it can be created or
	// removed.
	ASSERT_EQ(chmod(_tree.path("saves").c_str(), 0555), 0);
	TestSupport::openToEveryone(_tree.root());
	// Root ignores permission bits, so the checks have to run as an ordinary user, who first needs
	// access to the tree.
	TestSupport::runUnprivileged([this] {
		EXPECT_EQ(_saves.openForSaving("new"), nullptr);
		EXPECT_EQ(_saves.getError().getCode(), Common::kWritePermissionDenied);
		EXPECT_EQ(std::string(_saves.getErrorDesc().c_str()), "Failed to create savefile 'new': Permission denied");
		EXPECT_FALSE(_saves.removeSavefile("kept"));
		EXPECT_EQ(_saves.getError().getCode(), Common::kWritePermissionDenied);
		EXPECT_EQ(std::string(_saves.getErrorDesc().c_str()),
		          "Failed to remove savefile 'kept': " + code(Common::kWritePermissionDenied));
		// Listing needs only the folder, so the unreadable file appears too. The refused removal
		// keeps "kept" in the cache, unlike the removal of a file that is already gone.
		EXPECT_THAT(sorted(_saves.listSavefiles("*")), ElementsAre("kept", "unreadable"));
		EXPECT_TRUE(_saves.exists("kept"));
		EXPECT_EQ(_saves.openForLoading("unreadable"), nullptr);
		EXPECT_EQ(_saves.getError().getCode(), Common::kReadingFailed);
		EXPECT_EQ(std::string(_saves.getErrorDesc().c_str()), "Failed to open savefile 'unreadable'");
		// Nor may a copy replace a save there.
		EXPECT_FALSE(_saves.copySavefile("kept", "kept2"));
	});
	// Makes the folder writable again, so that its files can be deleted with the tree.
	chmod(_tree.path("saves").c_str(), 0755);
}

TEST_F(SaveManagerTest, AWriteBeyondTheFileSizeLimitKeepsTheOldSave) {
	// The limit would hold for the whole test program, so only a child process gets it; the parent
	// starts the child and returns.
	if (!TestSupport::inRerun("VANTREL_FILE_LIMIT")) {
		if (!TestSupport::requireTool("bash"))
			GTEST_SKIP() << "bash is not installed";
		// 8 KiB a file; the signal is ignored so that the write fails with EFBIG instead.
		TestSupport::rerunCurrentTest("bash -c 'ulimit -f 8; trap \"\" XFSZ; exec \"$@\"' limit", "VANTREL_FILE_LIMIT");
		return;
	}
	ASSERT_TRUE(save(_saves, "slot", "old save"));
	// 64 KiB is eight times the limit, so the write fails partway and save() returns false.
	EXPECT_FALSE(save(_saves, "slot", std::string(64 * 1024, 'n')));
	EXPECT_EQ(_tree.read("saves/slot"), "old save");
	EXPECT_FALSE(_tree.exists("saves/slot.tmp"));
	// A copy that cannot be written keeps the save it would have replaced.
	ASSERT_TRUE(save(_saves, "small", "small save"));
	_tree.file("saves/big", std::string(7 * 1024, 'b'));
	Common::StringArray none;
	// An empty list locks nothing; the call is made because it refreshes the cache.
	_saves.updateSavefilesList(none); // sees the file made behind its back
	EXPECT_TRUE(_saves.copySavefile("big", "small"));
	EXPECT_EQ(_tree.read("saves/small").size(), 7u * 1024);
}

TEST_F(SaveManagerTest, AFullDiskKeepsTheOldSave) {
	if (geteuid() != 0)
		GTEST_SKIP() << "mounting a small file system needs root";
	// The mount covers the empty "saves" folder with a file system of 64 KiB. The short first save
	// fits, while the 256 KiB of the second can't.
	if (mount("tmpfs", _tree.path("saves").c_str(), "tmpfs", 0, "size=64k") != 0)
		GTEST_SKIP() << "no tmpfs can be mounted here";
	ASSERT_TRUE(save(_saves, "slot", "old save"));
	EXPECT_FALSE(save(_saves, "slot", std::string(256 * 1024, 'n')));
	EXPECT_EQ(_tree.read("saves/slot"), "old save");
	EXPECT_FALSE(_tree.exists("saves/slot.tmp"));
	// Has to be unmounted before the tree goes, because a folder with a file system mounted on it
	// can't be removed.
	EXPECT_EQ(umount(_tree.path("saves").c_str()), 0);
}

} // namespace
