/*
 * Tests which files and folders the POSIX system object and the save file manager choose from
 * environment variables and existing folders, and with what permissions they create them. Most
 * tests give check() a table: for each row it builds a new temporary tree, prepares it, sets the
 * variables, drops the old settings and only then asks a new system object. Expected paths write
 * "@" for the tree's root, which is known only at run time.
 */
#include "backends/fs/temp_tree.h"
#include "backends/platform/sdl/posix/posix.h"
#include "backends/saves/posix/posix-saves.h"
#include "support/saved_environment.h"
#include "support/unprivileged.h"

#include "common/config-manager.h"
#include "common/searchman.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Sets the variables of one case, "@" standing for the temporary root; every other one
// of the location variables is unset. Restores the old values when it goes.
class Environment {
public:
	Environment(const std::string &root, const std::vector<std::pair<const char *, std::string>> &values)
	    : _saved({"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "VANTREL_SAVEPATH"}) {
		for (const auto &v : values)
			setenv(v.first, expand(root, v.second).c_str(), 1);
	}
	static std::string expand(const std::string &root, std::string text) {
		// With the root /tmp/t, "@/home" becomes "/tmp/t/home". The search starts over after each
		// replacement, so the root itself must not contain "@".
		for (size_t at; (at = text.find('@')) != std::string::npos;)
			text.replace(at, 1, root);
		return text;
	}

private:
	TestSupport::SavedEnvironment _saved;
};

typedef std::vector<std::pair<const char *, std::string>> Vars;

struct PathCase {
	const char *what;
	Vars vars;
	// May be null. It runs once "home" exists and before the variables are set.
	std::function<void(TestSupport::TempTree &)> setup;
	std::string expected; // "@" is the root
};

class PosixPathsTest : public testing::Test {
protected:
	PosixPathsTest() { Common::ConfigManager::destroy(); }
	~PosixPathsTest() override { Common::ConfigManager::destroy(); }

	void check(const std::vector<PathCase> &cases, const std::function<Common::Path(OSystem_POSIX &)> &ask) {
		for (const PathCase &c : cases) {
			TestSupport::TempTree tree;
			tree.dir("home");
			if (c.setup)
				c.setup(tree);
			Environment env(tree.root(), c.vars);
			// The singleton outlives a row, so a path registered by the row before would otherwise
			// be found again here.
			Common::ConfigManager::destroy();
			OSystem_POSIX system;
			EXPECT_EQ(std::string(ask(system).toString('/').c_str()), Environment::expand(tree.root(), c.expected))
			    << c.what;
		}
	}

	TestSupport::FsLogCapture _log;
};

// Longer than the 255 bytes that common file systems allow for one name.
const std::string kLong(260, 'p');

// The rows fix the order: an existing ~/.vantrelrc, then a non-empty XDG_CONFIG_HOME, then
// ~/.config, and at last the bare file name. Where "@/afile/x" cannot be made because "afile" is a
// plain file, the "vantrel" folder is left out of the path but the prefix stays.
TEST_F(PosixPathsTest, ConfigurationFile) {
	check(
	    {
	        {"legacy file wins",
	         {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "@/x"}},
	         [](TestSupport::TempTree &t) { t.file("home/.vantrelrc"); },
	         "@/home/.vantrelrc"},
	        {"home's .config", {{"HOME", "@/home"}}, nullptr, "@/home/.config/vantrel/vantrel.ini"},
	        {"XDG_CONFIG_HOME",
	         {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "@/x"}},
	         [](TestSupport::TempTree &t) { t.dir("x"); },
	         "@/x/vantrel/vantrel.ini"},
	        {"empty XDG_CONFIG_HOME counts as unset",
	         {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", ""}},
	         nullptr,
	         "@/home/.config/vantrel/vantrel.ini"},
	        {"a missing XDG folder is made",
	         {{"XDG_CONFIG_HOME", "@/missing/x"}},
	         nullptr,
	         "@/missing/x/vantrel/vantrel.ini"},
	        {"an XDG folder that cannot be made keeps the prefix",
	         {{"XDG_CONFIG_HOME", "@/afile/x"}},
	         [](TestSupport::TempTree &t) { t.file("afile"); },
	         "@/afile/x/vantrel.ini"},
	        {"nothing set", {}, nullptr, "vantrel.ini"},
	        {"empty HOME", {{"HOME", ""}}, nullptr, "vantrel.ini"},
	        {"overlong prefix", {{"XDG_CONFIG_HOME", "@/" + kLong}}, nullptr, "vantrel.ini"},
	        {"overlong legacy name is not tried", {{"HOME", "@/" + kLong}}, nullptr, "vantrel.ini"},
	    },
	    [](OSystem_POSIX &s) { return s.getDefaultConfigFileName(); });
}

TEST_F(PosixPathsTest, ConfigurationFoldersAreMadePrivate) {
	// Keeps only the permission bits. A missing path gives -1, which equals no mode, so a folder
	// that was not made fails the comparison.
	auto mode = [](const std::string &path) {
		struct stat st;
		return stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
	};
	// A fixed mask gives the check its meaning: a folder made with the usual 0777 would come out
	// as 0755 here, while under a stricter mask such as 077 it would pass for private.
	const mode_t oldMask = umask(022);
	{
		TestSupport::TempTree tree;
		tree.dir("home");
		Environment env(tree.root(), {{"HOME", "@/home"}});
		// Only the side effect counts: asking for the name creates the folders.
		OSystem_POSIX().getDefaultConfigFileName();
		EXPECT_EQ(mode(tree.path("home/.config")), 0700);
		EXPECT_EQ(mode(tree.path("home/.config/vantrel")), 0700);
	}
	{
		TestSupport::TempTree tree;
		tree.dir("home");
		tree.dir("shared"); // made by someone else: left as it is
		// Two missing levels below an existing folder: "a" and "b" must both become private, not
		// just the last one.
		Environment env(tree.root(), {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "@/shared/a/b"}});
		OSystem_POSIX().getDefaultConfigFileName();
		EXPECT_EQ(mode(tree.path("shared")), 0755);
		for (const char *made : {"shared/a", "shared/a/b", "shared/a/b/vantrel"})
			EXPECT_EQ(mode(tree.path(made)), 0700) << made;
		EXPECT_FALSE(tree.exists("home/.config"));
	}
	umask(oldMask);
}

// The save, cache and log folders hold the user's own files, as the configuration's does.
TEST_F(PosixPathsTest, DataAndCacheFoldersAreMadePrivate) {
	const mode_t oldMask = umask(022);
	TestSupport::TempTree tree;
	tree.dir("home");
	tree.dir("shared"); // made by someone else: left as it is
	Environment env(tree.root(),
	                {{"HOME", "@/home"}, {"XDG_DATA_HOME", "@/shared/d"}, {"XDG_CACHE_HOME", "@/shared/c"}});
	OSystem_POSIX system;
	// This call makes the cache and log folders; building the save file manager below makes the
	// data and save folders.
	system.getDefaultLogFileName();
	{ POSIXSaveFileManager saves; }
	// The mask belongs to the whole process, so it is put back before the first ASSERT, which
	// could leave the test early.
	umask(oldMask);
	struct stat st;
	ASSERT_EQ(stat(tree.path("shared").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0755u);
	for (const char *made : {"shared/d", "shared/d/vantrel", "shared/d/vantrel/saves", "shared/c", "shared/c/vantrel",
	                         "shared/c/vantrel/logs"}) {
		ASSERT_EQ(stat(tree.path(made).c_str(), &st), 0) << made;
		EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
	}
}

TEST_F(PosixPathsTest, CacheFoldersAndLogFile) {
	// Without a usable folder the log file has an empty path, unlike the configuration file, which
	// falls back to a bare name. A missing XDG_CACHE_HOME is created, but a missing HOME is not.
	const std::vector<PathCase> logCases = {
	    {"XDG_CACHE_HOME",
	     {{"HOME", "@/home"}, {"XDG_CACHE_HOME", "@/c"}},
	     [](TestSupport::TempTree &t) { t.dir("c"); },
	     "@/c/vantrel/logs/vantrel.log"},
	    {"empty XDG_CACHE_HOME",
	     {{"HOME", "@/home"}, {"XDG_CACHE_HOME", ""}},
	     nullptr,
	     "@/home/.cache/vantrel/logs/vantrel.log"},
	    {"a missing XDG_CACHE_HOME is made",
	     {{"XDG_CACHE_HOME", "@/gone/c"}},
	     nullptr,
	     "@/gone/c/vantrel/logs/vantrel.log"},
	    {"nothing set", {}, nullptr, ""},
	    {"home that does not exist", {{"HOME", "@/nowhere"}}, nullptr, ""},
	};
	check(logCases, [](OSystem_POSIX &s) { return s.getDefaultLogFileName(); });
	check({{"icons", {{"HOME", "@/home"}}, nullptr, "@/home/.cache/vantrel/icons"}, {"none", {}, nullptr, ""}},
	      [](OSystem_POSIX &s) { return s.getDefaultIconsPath(); });
	check({{"dlcs", {{"XDG_CACHE_HOME", "@/home"}}, nullptr, "@/home/vantrel/dlcs"}},
	      [](OSystem_POSIX &s) { return s.getDefaultDLCsPath(); });
}

// In the overlong row, 250 characters still make a valid folder name, so the folder exists and
// only the length of the whole path can rule it out.
TEST_F(PosixPathsTest, DefaultSaveFolder) {
	check(
	    {
	        {"~/.vantrel wins",
	         {{"HOME", "@/home"}, {"XDG_DATA_HOME", "@/d"}},
	         [](TestSupport::TempTree &t) {
		         // Both candidates exist in this row, so the result shows their order and not just
		         // which one was found.
		         t.dir("home/.vantrel");
		         t.dir("d");
	         },
	         "@/home/.vantrel"},
	        {"XDG_DATA_HOME",
	         {{"HOME", "@/home"}, {"XDG_DATA_HOME", "@/d"}},
	         [](TestSupport::TempTree &t) { t.dir("d"); },
	         "@/d/vantrel/saves"},
	        {"a missing XDG_DATA_HOME is made",
	         {{"HOME", "@/home"}, {"XDG_DATA_HOME", "@/gone/d"}},
	         nullptr,
	         "@/gone/d/vantrel/saves"},
	        {"home's .local/share", {{"HOME", "@/home"}}, nullptr, "@/home/.local/share/vantrel/saves"},
	        {"nothing set", {}, nullptr, ""},
	        {"overlong folder is not registered",
	         {{"XDG_DATA_HOME", "@/" + std::string(250, 'd')}},
	         [](TestSupport::TempTree &t) { t.dir(std::string(250, 'd')); },
	         ""},
	    },
	    [](OSystem_POSIX &) {
		    // The system object is not asked here: building the manager registers the save folder
		    // in the settings, and it is read back from there.
		    POSIXSaveFileManager saves;
		    return ConfMan.getPath("savepath");
	    });
}

TEST_F(PosixPathsTest, SavePathFromTheEnvironment) {
	TestSupport::TempTree tree;
	tree.dir("home");
	tree.dir("run");
	// An existing folder is used, and a missing one is replaced by the default with a warning. An
	// overlong value also falls back to the default, but without a warning.
	const struct {
		std::string value;
		std::string expected;
		std::string warning;
	} cases[] = {
	    {"@/run", "@/run", ""},
	    {"@/missing", "@/home/.local/share/vantrel/saves", "Ignoring non-existent VANTREL_SAVEPATH '@/missing'"},
	    {"@/" + kLong, "@/home/.local/share/vantrel/saves", ""},
	};
	for (const auto &c : cases) {
		Environment env(tree.root(), {{"HOME", "@/home"}, {"VANTREL_SAVEPATH", c.value}});
		Common::ConfigManager::destroy();
		// Each case must see its own warnings only.
		_log.clear();
		POSIXSaveFileManager saves;
		EXPECT_EQ(std::string(ConfMan.getPath("savepath").toString().c_str()),
		          Environment::expand(tree.root(), c.expected));
		if (c.warning.empty())
			EXPECT_THAT(_log.warnings(), IsEmpty());
		else
			EXPECT_THAT(_log.warnings(), ElementsAre(Environment::expand(tree.root(), c.warning)));
	}
	// A folder given for the run on the command line is kept.
	Environment env(tree.root(), {{"HOME", "@/home"}, {"VANTREL_SAVEPATH", "@/run"}});
	Common::ConfigManager::destroy();
	// Must be set before the manager is built. The variable names a usable folder at this point,
	// so "/given" stays only because the transient setting comes first.
	ConfMan.set("savepath", "/given", Common::ConfigManager::kTransientDomain);
	POSIXSaveFileManager saves;
	EXPECT_EQ(std::string(ConfMan.get("savepath").c_str()), "/given");
}

// Run from its build tree, with nothing installed, the program finds its own data files.
TEST_F(PosixPathsTest, TheBuildTreeSearchesTheDataFilesOfItsSourceTree) {
	// Either variable would move the data folder under another root, so both are cleared for the
	// test and restored at its end.
	TestSupport::SavedEnvironment saved({"SNAP", "APPDIR"});
	unsetenv("SNAP");
	unsetenv("APPDIR");
	OSystem_POSIX system;
	Common::SearchSet set;
	system.addSysArchivesToSearchSet(set, 0);
	// The two literals are joined at compile time, so the build must define the macro as a quoted
	// string.
	EXPECT_TRUE(set.hasArchive(VANTREL_SOURCE_DIR "/dists"));
	for (const char *file : {"translations.dat", "encoding.dat", "shaders.dat"})
		EXPECT_TRUE(set.hasFile(Common::Path(file))) << file;
}

TEST_F(PosixPathsTest, DataFolderUnderASnapOrAppImageRoot) {
	TestSupport::TempTree tree;
	tree.dir("usr");
	tree.dir("usr/local");
	tree.dir("usr/local/share");
	tree.dir("usr/local/share/vantrel");
	tree.file("usr/local/share/vantrel/translations.dat");
	// The variable's value is put in front of the data folder, so the search leads into the
	// temporary tree.
	const std::string data = tree.path("usr/local/share/vantrel");
	for (const char *variable : {"SNAP", "APPDIR"}) {
		// Both are cleared in each round, so the folder is found through the one variable under
		// test.
		unsetenv("SNAP");
		unsetenv("APPDIR");
		setenv(variable, tree.root().c_str(), 1);
		OSystem_POSIX system;
		Common::SearchSet set;
		system.addSysArchivesToSearchSet(set, 0);
		EXPECT_TRUE(set.hasArchive(data.c_str())) << variable;
		EXPECT_TRUE(set.hasFile(Common::Path("translations.dat"))) << variable;
		EXPECT_TRUE(set.hasArchive(".")) << variable;
	}
	unsetenv("SNAP");
	unsetenv("APPDIR");
}

TEST_F(PosixPathsTest, ANonWritableSavePathFromTheEnvironmentIsIgnored) {
	TestSupport::TempTree tree;
	tree.dir("home");
	tree.dir("locked");
	// Everyone may read and enter the folder but not write to it. Root ignores these bits, so the
	// check below has to run without privileges.
	ASSERT_EQ(chmod(tree.path("locked").c_str(), 0555), 0);
	TestSupport::openToEveryone(tree.root());
	Environment env(tree.root(), {{"HOME", "@/home"}, {"VANTREL_SAVEPATH", "@/locked"}});
	TestSupport::runUnprivileged([&] {
		POSIXSaveFileManager saves;
		// No save path is registered at all here, while the missing folder in
		// SavePathFromTheEnvironment was replaced by the default.
		EXPECT_FALSE(ConfMan.hasKey("savepath"));
		EXPECT_THAT(_log.warnings(),
		            ElementsAre("Ignoring non-writable VANTREL_SAVEPATH '" + tree.path("locked") + "'"));
	});
}

TEST_F(PosixPathsTest, ScreenshotFolderFromTheUserDirectories) {
	// The pictures folder exists; the screenshot folder is made inside it.
	auto userDirs = [](const std::string &line) {
		// Returns the setup step for a row. The line is captured by value because the step runs
		// later, inside check(), when the string passed to userDirs is gone.
		return [line](TestSupport::TempTree &t) {
			t.dir("home/Pictures");
			t.dir("pics");
			t.dir("cfg");
			// The comment line, the carriage return and the blanks around the entry are there on
			// purpose: the reader has to get past them all to find the value.
			t.file("cfg/user-dirs.dirs",
			       "# written by xdg-user-dirs-update\r\n  " + Environment::expand(t.root(), line) + "  \n");
		};
	};
	const Vars vars = {{"HOME", "@/home"}, {"XDG_CONFIG_HOME", "@/cfg"}};
	// Only a quoted value that is absolute or starts with $HOME is accepted. The lone quote is
	// both first and last character of its value and must not pass for a quoted one.
	check(
	    {
	        {"$HOME expands", vars, userDirs("XDG_PICTURES_DIR=\"$HOME/Pictures\""),
	         "@/home/Pictures/Vantrel Screenshots"},
	        {"absolute folder", vars, userDirs("XDG_PICTURES_DIR=\"@/pics\""), "@/pics/Vantrel Screenshots"},
	        {"no quotes", vars, userDirs("XDG_PICTURES_DIR=$HOME/Pictures"), ""},
	        {"a lone quote", vars, userDirs("XDG_PICTURES_DIR=\""), ""},
	        {"relative folder", vars, userDirs("XDG_PICTURES_DIR=\"Pictures\""), ""},
	        {"another folder only", vars, userDirs("XDG_MUSIC_DIR=\"$HOME/Music\""), ""},
	        {"no file", vars, nullptr, ""},
	        {"a folder in place of the file", vars,
	         [](TestSupport::TempTree &t) {
		         // On Linux a folder can be opened for reading like a file and fails only at the
		         // first read, so this differs from the row without a file.
		         t.dir("cfg");
		         t.dir("cfg/user-dirs.dirs");
	         },
	         ""},
	        {"nothing set", {}, nullptr, ""},
	    },
	    [](OSystem_POSIX &s) { return s.getScreenshotsPath(); });

	TestSupport::TempTree tree;
	// A configured folder comes back as it is, with no "Vantrel Screenshots" added.
	ConfMan.set("screenshotpath", "/shots");
	OSystem_POSIX system;
	EXPECT_EQ(std::string(system.getScreenshotsPath().toString().c_str()), "/shots");
}

} // namespace
