/*
 * Checks how start settings are worked out from an autorun file, the executable's name and a given
 * command, and then some defaults of the base system. AutorunDir prepares the folders and sets
 * g_configFolder, which AutorunSystem turns into the configuration file path. runStart calls
 * updateStartSettings on such a system and copies the outcome into a StartResult. An AutorunDir
 * must live across the runStart calls that depend on it, since its destructor clears the folder
 * again.
 */
#include "common/system.h"

#include "common/fs.h"
#include "common/searchman.h"
#include "common/str-array.h"

#include "support/fs_test_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace fs = std::filesystem;

using TestSupport::DebugLevelGuard;
using TestSupport::pathOf;
using TestSupport::writeTree;

namespace {

// The configuration folder of the start-settings tests, holding an autorun file.
Common::Path g_configFolder;

class AutorunSystem : public TestSupport::PosixFsSystem {
public:
	Common::Path getDefaultConfigFileName() override { return g_configFolder.join("vantrel.ini", '/'); }
};

// A configuration folder with an autorun file, and a current folder with one that is never read.
class AutorunDir {
public:
	// A null text leaves the configuration folder without an autorun file. The decoy in the
	// current folder is written regardless, and its argument would appear in the results if that
	// file were read.
	explicit AutorunDir(const char *text) {
		if (text)
			writeTree(_dir, "vantrel-autorun", text);
		g_configFolder = pathOf(_dir.root());
		writeTree(_cwd, "vantrel-autorun", "--from-the-current-folder\n");
		_previous = fs::current_path();
		fs::current_path(_cwd.root());
		// The decoy can also be found through SearchMan, so a lookup by that route would show up
		// too.
		SearchMan.addDirectory("autorun", pathOf(_cwd.root()), 100);
	}
	// The body runs before the members are destroyed, so the process has left _cwd by the time its
	// TempTree goes.
	~AutorunDir() {
		SearchMan.remove("autorun");
		fs::current_path(_previous);
		g_configFolder = Common::Path();
	}

private:
	TestSupport::TempTree _dir, _cwd;
	fs::path _previous;
};

// Holds standard library copies, which stay valid after the system and the settings of runStart
// are gone.
struct StartResult {
	std::string command;
	std::vector<std::string> args;
	std::string path;
	std::vector<std::string> warnings;
};

// Puts a local system in g_system for the call and must restore the previous one before returning,
// or the global would point at a dead object. The path in the result stays empty if the settings
// hold none.
StartResult runStart(const char *executable, const char *command, const char *presetPath = nullptr) {
	AutorunSystem system;
	OSystem *previous = g_system;
	g_system = &system;
	Common::String cmd(command);
	Common::StringMap settings;
	// Stored as "PATH" but read back as "path": the map has to ignore case, or the "/games" check
	// below would see "." instead.
	if (presetPath)
		settings["PATH"] = presetPath;
	Common::StringArray args;
	g_system->updateStartSettings(executable, cmd, settings, args);

	StartResult r;
	r.command = cmd.c_str();
	for (uint i = 0; i < args.size(); ++i)
		r.args.push_back(args[i].c_str());
	if (settings.contains("path"))
		r.path = settings["path"].c_str();
	r.warnings = TestSupport::warningTexts(system);
	g_system = previous;
	return r;
}

} // namespace

TEST(StartSettings, AutorunFileBecomesExtraArguments) {
	TestSupport::FsLogCapture log;
	AutorunDir dir("# comment\n\n--fullscreen\r\n  monkey2 with blanks \n#last\n");
	StartResult r = runStart("vantrel", "");
	// Blank lines and lines starting with "#" are dropped and the "\r" is cut. Every other line
	// becomes one argument, with its blanks kept and no split at spaces.
	EXPECT_THAT(r.args, ElementsAre("--fullscreen", "  monkey2 with blanks "));
	EXPECT_EQ("", r.command);
	EXPECT_THAT(r.warnings, ElementsAre("Autorun file is detected",
	                                    "Autorun command: \"--fullscreen\" \"  monkey2 with blanks \" "));
}

TEST(StartSettings, EmptyAutorunFileRunsAutodetection) {
	TestSupport::FsLogCapture log;
	AutorunDir dir("# only comments\n\n#\n");
	StartResult r = runStart("vantrel", "");
	EXPECT_THAT(r.args, IsEmpty());
	EXPECT_EQ("auto-detect", r.command);
	EXPECT_EQ(".", r.path);
	EXPECT_THAT(r.warnings, ElementsAre("Autorun file is detected", "Empty autorun file", "Running autodetection"));

	// A path that is already set wins over the "." that autodetection fills in.
	StartResult kept = runStart("vantrel", "", "/games");
	EXPECT_EQ("/games", kept.path);
}

TEST(StartSettings, AutodetectionByExecutableNameAndCommandsThatSkipIt) {
	TestSupport::FsLogCapture log;
	AutorunDir dir(nullptr);
	StartResult plain = runStart("vantrel", "");
	EXPECT_EQ("", plain.command);
	EXPECT_THAT(plain.warnings, IsEmpty());

	// The "-auto" ending of the name is matched without regard to case.
	StartResult byName = runStart("VANTREL-Auto", "");
	EXPECT_EQ("auto-detect", byName.command);
	EXPECT_THAT(byName.warnings, ElementsAre("Will run in autodetection mode", "Running autodetection"));

	// An explicit command beats the executable's name: no autodetection, no warning and no path.
	StartResult withCommand = runStart("vantrel-auto", "list-games");
	EXPECT_EQ("list-games", withCommand.command);
	EXPECT_THAT(withCommand.warnings, IsEmpty());
	EXPECT_EQ("", withCommand.path);
}

TEST(SystemServices, DefaultsOfTheBase) {
	TestSupport::FsLogCapture log;
	EXPECT_FALSE(g_system->isConnectionLimited());
	EXPECT_THAT(log.warnings(), ElementsAre("OSystem::isConnectionLimited(): not limited by default"));
	EXPECT_EQ("vantrel.ini", std::string(g_system->getDefaultConfigFileName().toString('/').c_str()));

	Common::SearchSet set;
	g_system->addSysArchivesToSearchSet(set, 3);
	EXPECT_TRUE(set.hasArchive("."));
}

TEST(SystemServicesDeathTest, InitBackendWithoutManagersIsFatal) {
	// The qualified name calls the base version directly, past an override.
	EXPECT_DEATH(g_system->OSystem::initBackend(), "Backend failed to instantiate audio CD manager");
}

TEST(SystemServices, RotationByDegreesIsValidatedFirst) {
	// Declaring the override hides the base overload that takes degrees, so the using-declaration
	// has to bring it back for the calls below.
	struct RotationSystem : public TestSupport::TestSystem {
		using OSystem::setRotationMode;
		bool setRotationMode(Common::RotationMode rotation) override {
			asked.push_back(rotation);
			// Refusing the normal rotation makes 45 come back as false, since it reaches this
			// method as 0.
			return rotation != Common::kRotationNormal;
		}
		std::vector<int> asked;
	} sys;
	EXPECT_FALSE(sys.setRotationMode(45));
	EXPECT_TRUE(sys.setRotationMode(90));
	EXPECT_TRUE(sys.setRotationMode(270));
	EXPECT_FALSE(sys.setRotationMode(-90));
	// 45 and -90 both arrive as 0, so -90 is not taken for 270.
	EXPECT_THAT(sys.asked, ElementsAre(0, 90, 270, 0));
}
