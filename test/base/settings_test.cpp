// Default settings and the command processor: where options are stored, never-stored keys,
// targets named on the command line, and commands.
#include "base/commandLine.h"
#include "common/config-manager.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

// Gives each test a new configuration holding the registered defaults and the plug-ins with the
// test engine, but no target; tests add the targets they need.
class SettingsTest : public testing::Test {
protected:
	StartupTest::StartupSystem _system;
	// Must stay below _system, so that it is built after it and released before it.
	StartupTest::SystemScope _scope{&_system};

	void SetUp() override {
		// Settings are process-wide, so whatever an earlier test stored has to go before the
		// defaults are registered.
		Common::ConfigManager::destroy();
		StartupTest::loadPluginsWithTestEngine();
		Base::registerDefaults();
	}
	void TearDown() override {
		PluginManager::destroy();
		Common::ConfigManager::destroy();
	}

	// Runs the processor; the standard output is captured.
	bool process(Common::String &command, Common::StringMap &settings, Common::Error &err) {
		testing::internal::CaptureStdout();
		// True means the program should end, false that it goes on to a game or the launcher. The
		// command is passed by reference, as are the settings and the error, so callers set it
		// anew before another call.
		bool end = Base::processSettings(command, settings, err);
		_out = testing::internal::GetCapturedStdout();
		return end;
	}
	std::string _out;
};

TEST_F(SettingsTest, DefaultsAreRegisteredAsListed) {
	EXPECT_EQ(ConfMan.getInt("music_volume"), 192);
	EXPECT_EQ(ConfMan.get("language"), "en");
	EXPECT_EQ(ConfMan.getInt("platform"), 9);
	EXPECT_EQ(ConfMan.getInt("save_slot"), -1);
	EXPECT_EQ(ConfMan.get("game"), "");
	// An unknown key could also read as empty, so this shows that the empty value above is a
	// registered default.
	EXPECT_TRUE(ConfMan.hasDefault("game"));
	// The default is one path component, so the expected path is built without a separator instead
	// of being parsed.
	EXPECT_EQ(ConfMan.getPath("shader"), Common::Path("default", Common::Path::kNoSeparator));
	EXPECT_TRUE(ConfMan.getPath("path").empty());
	EXPECT_EQ(ConfMan.get("scale_factor"), "-1");
	EXPECT_EQ(ConfMan.get("gui_saveload_last_pos"), "0");
	EXPECT_FALSE(ConfMan.getBool("gui_return_to_launcher_at_exit"));
	// Defaults never count as present.
	EXPECT_FALSE(ConfMan.hasKey("music_volume"));

	const char *const keys[] = {"fullscreen",
	                            "filtering",
	                            "aspect_ratio",
	                            "gfx_mode",
	                            "render_mode",
	                            "desired_screen_aspect_ratio",
	                            "stretch_mode",
	                            "scaler",
	                            "scale_factor",
	                            "shader",
	                            "show_fps",
	                            "dirtyrects",
	                            "vsync",
	                            "music_volume",
	                            "sfx_volume",
	                            "speech_volume",
	                            "music_mute",
	                            "sfx_mute",
	                            "speech_mute",
	                            "mute",
	                            "multi_midi",
	                            "native_mt32",
	                            "dump_midi",
	                            "enable_gs",
	                            "midi_gain",
	                            "music_driver",
	                            "mt32_device",
	                            "gm_device",
	                            "opl2lpt_parport",
	                            "cdrom",
	                            "enable_unsupported_game_warning",
	                            "enable_unsupported_addon_warning",
	                            "path",
	                            "platform",
	                            "language",
	                            "subtitles",
	                            "boot_param",
	                            "dump_scripts",
	                            "save_slot",
	                            "autosave_period",
	                            "engine_speed",
	                            "object_labels",
	                            "talkspeed",
	                            "demo_mode",
	                            "tempo",
	                            "joystick_num",
	                            "confirm_exit",
	                            "disable_sdl_parachute",
	                            "disable_sdl_audio",
	                            "record_mode",
	                            "record_file_name",
	                            "gui_saveload_chooser",
	                            "gui_saveload_last_pos",
	                            "gui_browser_show_hidden",
	                            "gui_browser_native",
	                            "gui_return_to_launcher_at_exit",
	                            "gui_launcher_chooser",
	                            "grid_items_per_row",
	                            "gui_kinetic_scrolling",
	                            "gui_list_max_scan_entries",
	                            "game"};
	// Pins the length of this list: a key added or dropped above needs the number changed with it.
	EXPECT_EQ(sizeof(keys) / sizeof(keys[0]), 61u);
	for (const char *key : keys)
		EXPECT_TRUE(ConfMan.hasDefault(key)) << key;
}

TEST_F(SettingsTest, OptionsLandInTheSessionOrTransientDomain) {
	// With the target configured beforehand, the command name resolves to it and stays the active
	// domain; no temporary target is made.
	ConfMan.addGameDomain("mygame");
	ConfMan.set("engineid", "testengine", "mygame");
	ConfMan.set("gameid", "testgame", "mygame");

	Common::StringMap settings;
	// Keys are spelled as on the command line, with dashes, and are looked up below with
	// underscores: "save-slot" is found as save_slot. Fullscreen goes to the session domain, the
	// save slot and music driver to the transient one.
	settings["fullscreen"] = "true";
	settings["save-slot"] = "3";
	settings["music-driver"] = "adlib";
	settings["music-volume"] = "100";
	settings["list-debugflags"] = "global";
	settings["md5-path"] = "/x";
	settings["exit"] = "true";
	settings["recursive"] = "false";
	Common::String command = "mygame";
	Common::Error err;
	// Although "exit" is true, the result is false: the name is a target to start, not a command
	// that ends the program.
	EXPECT_FALSE(process(command, settings, err));
	EXPECT_EQ(err.getCode(), Common::kNoError);

	EXPECT_EQ(ConfMan.getActiveDomainName(), "mygame");
	EXPECT_EQ(ConfMan.get("fullscreen", Common::ConfigManager::kSessionDomain), "true");
	EXPECT_EQ(ConfMan.get("save_slot", Common::ConfigManager::kTransientDomain), "3");
	EXPECT_EQ(ConfMan.get("music_driver", Common::ConfigManager::kTransientDomain), "adlib");
	// The default is 192, so reading 100 without naming a domain shows that the option is found
	// first.
	EXPECT_EQ(ConfMan.getInt("music_volume"), 100) << "an option hides the default";
	// These steer the processor itself and must not turn up as settings; the debug flag option is
	// tried in both spellings.
	for (const char *key : {"list_debugflags", "list-debugflags", "md5_path", "exit", "recursive"})
		EXPECT_FALSE(ConfMan.hasKey(key)) << key;
}

TEST_F(SettingsTest, AGameIdOnTheCommandLineMakesATemporaryTarget) {
	for (const char *name : {"othergame", "testengine:othergame"}) {
		// Starts each round empty. Otherwise the second name would meet the target left by the
		// first and become "othergame-1".
		Common::ConfigManager::destroy();
		Common::StringMap settings;
		Common::String command = name;
		Common::Error err;
		EXPECT_FALSE(process(command, settings, err));
		// The engine prefix helps to find the game but is not part of the target's name, so both
		// spellings give the same one.
		EXPECT_EQ(ConfMan.getActiveDomainName(), "othergame") << name;
		EXPECT_EQ(ConfMan.get("engineid"), "testengine");
		EXPECT_EQ(ConfMan.get("id_came_from_command_line"), "1");
	}
	// A second temporary target of the same game gets the next free name.
	EXPECT_EQ(Base::createTemporaryTarget("testengine", "othergame"), "othergame-1");
}

TEST_F(SettingsTest, NamesThatResolveToNoGameEndWithUsage) {
	// The processor exits the process here, so it runs in a child. It is called directly and not
	// through process(), whose capture would swallow the text; EXPECT_EXIT matches standard error,
	// hence the dup2 that sends standard output there.
	EXPECT_EXIT(
	    {
		    Common::StringMap settings;
		    Common::String command = "nosuchgame";
		    Common::Error err;
		    dup2(STDERR_FILENO, STDOUT_FILENO);
		    Base::processSettings(command, settings, err);
	    },
	    testing::ExitedWithCode(1),
	    "vantrel: Unrecognized game 'nosuchgame'. Use the --list-targets and --list-games commands for a list of "
	    "accepted values.");
	// A wrong "game" setting ends the program even beside a valid command. The engine and the game
	// have to belong together: testgame is found under testengine, not under quarn. This message
	// points to the list of games only, as a target name is not accepted here.
	EXPECT_EXIT(
	    {
		    Common::StringMap settings;
		    settings["game"] = "quarn:testgame";
		    Common::String command = "version";
		    Common::Error err;
		    dup2(STDERR_FILENO, STDOUT_FILENO);
		    Base::processSettings(command, settings, err);
	    },
	    testing::ExitedWithCode(1), "Unrecognized game 'quarn:testgame'. Use the --list-games command");
	// More than two pieces is no valid name, and the result is an empty game instead of an exit.
	EXPECT_TRUE(Base::findQualifiedGame("a:b:c").gameId.empty());
	// The tokenizer skips empty pieces: ":testgame" names the game alone.
	EXPECT_EQ(Base::findQualifiedGame(":testgame").gameId, "testgame");
	// With two pieces the first selects the engine and the second the game.
	EXPECT_EQ(Base::findQualifiedGame("testengine:testgame").gameId, "testgame");
}

TEST_F(SettingsTest, CommandsEndTheProgramUnlessNoExit) {
	Common::StringMap settings;
	settings["fullscreen"] = "true";
	Common::String command = "version";
	Common::Error err;
	EXPECT_TRUE(process(command, settings, err));
	EXPECT_EQ(err.getCode(), Common::kNoError);
	EXPECT_THAT(_out, HasSubstr("Using SDL backend with SDL "));
	// The options are stored before the command's result ends the program, so they can be checked
	// even though process() returned true.
	EXPECT_EQ(ConfMan.get("fullscreen", Common::ConfigManager::kSessionDomain), "true")
	    << "a command runs with the options given with it";

	// The same map is used again, so fullscreen is still given; only the answer on whether to end
	// changes, from true to false.
	settings["exit"] = "false";
	command = "list-all-engines";
	EXPECT_FALSE(process(command, settings, err));
	// The name is padded with blanks to line up the descriptions, and the newline pins the end of
	// the row.
	EXPECT_THAT(_out, HasSubstr("quarn           QUARN [v0-v6 games]\n"));
	EXPECT_TRUE(ConfMan.hasKey("fullscreen"));
}

TEST_F(SettingsTest, DataFolderFallbacksAreNotTakenFromTheCurrentFolder) {
	char tmpl[] = "/tmp/vantrel-cwd-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	// Creates the very folder that a lookup relative to the current folder would find, so that an
	// unset themepath means something.
	const std::string themes = std::string(tmpl) + "/gui/themes";
	ASSERT_EQ(system(("mkdir -p " + themes).c_str()), 0);
	// The current folder belongs to the whole process, so it is remembered here and restored for
	// the tests that follow.
	char previous[4096];
	ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
	ASSERT_EQ(chdir(tmpl), 0);

	Common::StringMap settings;
	Common::String command;
	Common::Error err;
	// With neither a command nor settings the processor simply lets the program go on; a themepath
	// could then come only from its search for data folders.
	EXPECT_FALSE(process(command, settings, err));
	EXPECT_FALSE(ConfMan.hasKey("themepath"));

	// Leaves the temporary folder before removing it, so that the process is not left in a folder
	// that no longer exists.
	ASSERT_EQ(chdir(previous), 0);
	ASSERT_EQ(system((std::string("rm -rf ") + tmpl).c_str()), 0);
}

} // namespace
