/*
 * Plays a small written game through the real program in a child process and judges the run by its
 * exit status and its output. The test writes the game, a MacBinary executable and a configuration
 * file to disk, starts the program with its home, configuration, data and cache directories under
 * a temporary root, and has SIGTERM sent once "WM mode:" shows in the output. The files must be
 * complete before the child starts, since the program finds them by path. Without VANTREL_PROGRAM
 * defined there is no test here.
 */
#include "../resource_game.h"
#include "common/formats/macresman.h"
#include "common/memstream.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "mac_resource_file.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

#ifdef VANTREL_PROGRAM
// The real program plays a written version-5 game as its Macintosh release: the interface's
// window manager is made (its mode line is in the log), and a user's SIGTERM ends the run.
TEST(QuarnMacGuiProgram, TheMacintoshReleaseMakesItsWindowManagerAndEndsOnSigterm) {
	QuarnTest::WrittenGame game("game id=monkey gid=11 version=5 pattern=monkey.%03d\n"
	                            "room 1\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	                            "script 1 asm{ loadRoom 1; stopObjectCode }\n");
	ASSERT_TRUE(game.ok()) << game.error();
	// The executable the interface reads its resources from: Monkey Island's strings and a
	// File menu.
	{
		int count = 0;
		// The rows come from the interface's own table for this size, so the STRS resource written
		// below has the layout the program expects of a 5986-byte one.
		const Quarn::MacGuiImpl::ParsingMethod *table = Quarn::MacGuiImpl::stringsTable(Quarn::GID_MONKEY, 5986, count);
		std::vector<QuarnTest::StrsRow> rows;
		for (int i = 0; i < count; i++)
			rows.push_back({table[i].strId, table[i].parsingMethod, table[i].numStrings});
		const std::string fork = QuarnTest::resourceFork(
		    {{"STRS", 0, QuarnTest::strsResource(rows, 5986, {{1, "About ^3..."}, {5, "Monkey"}})},
		     {"MENU", 129, QuarnTest::menuResource(129, 0xFFFFFFFF, "File", {{"Open", 'O'}, {"Save", 'S'}})}});
		Common::MemoryReadStream data((const byte *)"", 0), rsrc((const byte *)fork.data(), fork.size());
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::FinderInfo info;
		Common::MacResManager::writeMacBinary(&out, &data, &rsrc, "Monkey Island", info, nullptr, nullptr);
		// The stream is a temporary, closed at the end of the statement, so the file is whole
		// before the program looks for it.
		std::ofstream(game.dir() + "/Monkey Island", std::ios::binary)
		    .write((const char *)out.getData(), (std::streamsize)out.size());
	}
	char tmpl[] = "/tmp/vantrel-macgui-run-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	// Copied after mkdtemp, which replaces the X's of the template in place.
	const std::string root = tmpl;
	for (const char *dir : {"/home", "/config", "/data", "/cache"})
		std::filesystem::create_directories(root + dir);
	// The games' own interface is chosen for every game, in the application's own section.
	std::ofstream(root + "/vantrel.ini")
	    << "[vantrel]\noriginal_gui=true\n[monkey]\nengineid=quarn\ngameid=monkey\npath=" << game.dir()
	    << "\nplatform=macintosh\n";
	const StartupTest::ChildResult r = StartupTest::runInChildSignalledAt(
	    [&] {
		    if (chdir(root.c_str()) != 0)
			    _exit(97);
		    // A run that hangs gets SIGTERM from timeout after 120 seconds and SIGKILL 10 seconds
		    // later; timeout then reports a status other than 0, so the check below fails.
		    StartupTest::execProgram("/usr/bin/timeout",
		                             {"timeout", "--kill-after=10", "120", VANTREL_PROGRAM, "-d1",
		                              "--config=" + root + "/vantrel.ini", "--platform=macintosh", "monkey"},
		                             {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config",
		                              "XDG_DATA_HOME=" + root + "/data", "XDG_CACHE_HOME=" + root + "/cache",
		                              "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"});
	    },
	    "WM mode:", SIGTERM);
	const std::string &out = r.out;
	EXPECT_EQ(r.status, 0) << out;
	EXPECT_NE(out.find("WM mode: kWMModeNoDesktop kWMModeAutohideMenu kWMModalMenuMode !kWMModeFullscreen"),
	          std::string::npos)
	    << out;
	EXPECT_EQ(out.find("Couldn't load data bundle"), std::string::npos) << "the program finds macgui.dat\n" << out;
	EXPECT_EQ(out.find("Could not find classicmacfonts.dat"), std::string::npos)
	    << "the program finds its Macintosh fonts\n"
	    << out;
	// Catches the report of a program built with a sanitizer, whatever its exit status.
	EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
	std::filesystem::remove_all(root);
}
#endif

} // namespace
