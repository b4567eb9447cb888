// The help and version texts.
#include "base/commandLine.h"

#include "common/language.h"
#include "common/list.h"
#include "common/platform.h"
#include "common/version.h"

#include <SDL.h>

namespace Base {

namespace {

// One option line: the written form and the description, lines split at '\n'. A null form
// is the blank line between groups; the form "@language" and "@platform" mark the lines
// generated from the code tables.
struct HelpRow {
	// Printed as it stands after two blanks. helpText tests it for null before comparing it with
	// the markers.
	const char *form;
	// Null in the blank and marker rows, where helpText does not read it; any other row needs a
	// text.
	const char *text;
};

// The rows are printed in this order. Nothing wraps the descriptions, so a long one has to be
// split by hand: from column 27 to a width of 78 there is room for 51 characters on a line.
const HelpRow kHelpRows[] = {
    {"-v, --version", "Display Vantrel version information and exit"},
    {"-h, --help", "Display a brief help text and exit"},
    {"-z, --list-games", "Display list of supported games and exit"},
    {"--list-games-json", "List supported games in JSON format and exit"},
    {"--list-all-games", "Display list of all detected games and exit"},
    {"-t, --list-targets", "Display list of configured targets and exit"},
    {"--list-targets-json", "List configured targets in JSON format and exit"},
    {"--list-engines", "Display list of supported engines and exit"},
    {"--list-engines-json", "List supported engines in JSON format and exit"},
    {"--list-all-engines", "Display list of all detection engines and exit"},
    {"--dump-all-detection-entries", "Write a DAT file of the detection entries' MD5s"},
    {"--stats", "Display statistics about engines and games and exit"},
    {"--list-debugflags=engine", "List the debug flags of an engine and exit;\n"
                                 "\"global\" or no engine lists the global flags"},
    {"--list-all-debugflags", "List the debug flags of all engines and exit"},
    {"--list-saves", "Display the saved games of the target given with\n"
                     "--game=TARGET, or of all targets, and exit"},
    {"-a, --add", "Add all games from the current or a given folder;\n"
                  "with --game=ID only that game is added;\n"
                  "--path=PATH gives the folder"},
    {"--detect", "Display the games found in the current or a given\n"
                 "folder without adding them;\n"
                 "--path=PATH gives the folder"},
    {"--game=ID", "With --add or --detect, only add or detect the\n"
                  "game with this ID"},
    {"--engine=ID", "With the list and stats commands, only this engine;\n"
                    "several are separated by commas"},
    {"--auto-detect", "Display the games of the current or a given folder\n"
                      "and start the first one"},
    {"--recursive", "With --add or --detect, search sub-folders too"},
    {"--no-exit", "Do not exit after a command that would exit;\n"
                  "open the launcher instead"},
    {nullptr, nullptr},
    {"-c, --config=CONFIG", "Use another configuration file"},
    {"-i, --initial-cfg=CONFIG", "Load this configuration when none was saved yet"},
    {"-l, --logfile=PATH", "Use another log file"},
    {"--screenshotpath=PATH", "Folder to store screenshots in"},
    {"-p, --path=PATH", "Folder where the game is"},
    {"-x, --save-slot[=NUM]", "Saved game to load (default: autosave)"},
    {"-f, --fullscreen", "Full-screen mode"},
    {"-F, --no-fullscreen", "Windowed mode"},
    {"-g, --gfx-mode=MODE", "Select graphics mode"},
    {"--shader=PATH", "Built-in shader name or shader file (OpenGL only)"},
    {"--stretch-mode=MODE", "Stretch mode (center, pixel-perfect, even-pixels,\n"
                            "fit, stretch, fit_force_aspect)"},
    {"--scaler=MODE", "Scaler (normal, hq, edge, advmame, sai, supersai,\n"
                      "supereagle, pm, dotmatrix, tv2x)"},
    {"--scale-factor=FACTOR", "Factor of the scaler"},
    {"--filtering", "Bilinear filtering of the picture"},
    {"--no-filtering", "No filtering"},
    {"--window-size=W,H", "Window size, width and height in pixels\n"
                          "(OpenGL only)"},
    {"--gui-theme=THEME", "Select GUI theme"},
    {"--themepath=PATH", "Folder where the GUI themes are"},
    {"--list-themes", "Display list of all usable GUI themes and exit"},
    {"-e, --music-driver=MODE", "Select music device (see --list-audio-devices)"},
    {"--list-audio-devices", "List all music devices and exit"},
    {"@language", nullptr},
    {"@platform", nullptr},
    {"-m, --music-volume=NUM", "Music volume, 0-255 (default: 192)"},
    {"-s, --sfx-volume=NUM", "Sound effects volume, 0-255 (default: 192)"},
    {"-r, --speech-volume=NUM", "Speech volume, 0-255 (default: 192)"},
    {"--midi-gain=NUM", "MIDI gain, 0-1000 (default: 100)\n"
                        "(only some MIDI drivers)"},
    {"-n, --subtitles", "Show subtitles"},
    {"-b, --boot-param=NUM", "Number passed to the boot script"},
    {"-d, --debuglevel=NUM", "Debug level"},
    {"--debugflags=FLAGS", "Engine debug flags to enable,\n"
                           "separated by commas"},
    {"--debug-channels-only", "Show only the output of the enabled debug channels"},
    {"-u, --dump-scripts", "Dump the scripts when a folder \"dumps\" exists\n"
                           "in the current folder"},
    {nullptr, nullptr},
    {"--cdrom=DRIVE", "CD drive to play audio tracks from:\n"
                      "a drive name, a path or a number\n"
                      "(default: 0, the best drive)"},
    {"--joystick[=NUM]", "Use a joystick (default: 0, the first joystick)"},
    {"--savepath=PATH", "Folder where saved games are stored"},
    {"--extrapath=PATH", "Extra folder to look for game data in"},
    {"--iconspath=PATH", "Folder of the icons of the launcher's grid view"},
    {"--soundfont=FILE", "SoundFont file for MIDI playback\n"
                         "(only some MIDI drivers)"},
    {"--multi-midi", "Combine AdLib and native MIDI"},
    {"--native-mt32", "A true Roland MT-32 (no General MIDI emulation)"},
    {"--dump-midi", "Write the MIDI events to \"dump.mid\" until the game\n"
                    "is left (an existing file is overwritten)"},
    {"--enable-gs", "Roland GS mode for MIDI"},
    {"--output-channels=CHANNELS", "Number of audio channels (1 or 2)"},
    {"--output-rate=RATE", "Audio output rate in Hz"},
    {"--opl-driver=DRIVER", "OPL emulator (mame, db, nuked)"},
    {"--show-fps", "Show the frame rate on screen"},
    {"--no-show-fps", "Do not show the frame rate"},
    {"--random-seed=SEED", "Seed of the random numbers"},
    {"--renderer=RENDERER", "3D renderer (software, opengl, opengl_shaders)"},
    {"--antialiasing=SAMPLES", "Anti-aliasing samples of 3D games"},
    {"--aspect-ratio", "Correct the aspect ratio of 320x200 games"},
    {"--[no-]dirtyrects", "Redraw only the changed areas of the screen\n"
                          "(default: enabled)"},
    {"--render-mode=MODE", "Render mode (hercGreen, hercAmber, cga, ega, vga,\n"
                           "amiga, fmtowns, pc98-256c, pc98-16c, pc98-8c, 2gs,\n"
                           "atari, macintosh, macintoshbw, vgaGray)"},
    {nullptr, nullptr},
    {"--talkspeed=NUM", "Speed of the text in games (default: 60)"},
    {"--demo-mode", "Start the game's demo mode"},
    {"--tempo=NUM", "Tempo of the music in percent, 50-200,\n"
                    "for Quarn games (default: 100)"},
    {"--engine-speed=NUM", "Frames per second limit, 0-100, 0 for none\n"
                           "(default: 60)"},
    {"--md5", "Show the MD5 checksum of the file given with\n"
              "--md5-path=PATH; --md5-length=NUM hashes the\n"
              "first or last NUM bytes; --md5-engine=ENGINE_ID\n"
              "takes the length from that engine instead"},
    {"--md5mac", "Show the MD5 checksums of the resource fork and\n"
                 "the data fork of the Macintosh file given with\n"
                 "--md5-path=PATH, over --md5-length=NUM bytes or\n"
                 "the length of --md5-engine=ENGINE_ID"},
    {"--md5-path=PATH", "File to compute the checksum of with --md5\n"
                        "or --md5mac"},
    {"--md5-length=NUM", "Bytes hashed by --md5 and --md5mac;\n"
                         "a negative number hashes the tail\n"
                         "(default: the whole file)"},
    {"--md5-engine=ENGINE_ID", "Engine whose number of hashed bytes\n"
                               "--md5 and --md5mac use, overriding\n"
                               "--md5-length"},
};

// The heads for language and platform in helpText have their blanks written out to reach this same
// column, so a change here must be made there too.
const uint kDescriptionColumn = 27; // descriptions start at the 28th character
// Used only for the generated code lists, not for the descriptions of the table.
const uint kWrapWidth = 78;

// Starts a continuation line, so that its text stands under the first line of the description.
Common::String indent() {
	return Common::String((uint32)kDescriptionColumn, ' ');
}

// "  form", padded to the description column, or one blank after a long form.
Common::String formColumn(const char *form) {
	// The blanks are made a String first because two character pointers cannot be added.
	Common::String line = Common::String("  ") + form;
	// "--stats" makes a line of 9 characters and gets 18 blanks. "--dump-all-detection-entries"
	// makes one of 30, already past the column, so it gets a single blank and its description
	// starts further right than the others.
	if (line.size() < kDescriptionColumn)
		line += Common::String((uint32)(kDescriptionColumn - line.size()), ' ');
	else
		line += " ";
	return line;
}

// The codes joined by ", " after the head, wrapped at 78 characters.
Common::String codeLines(const char *head, const Common::List<Common::String> &codes) {
	Common::String out;
	Common::String line = head;
	bool first = true;
	for (Common::List<Common::String>::const_iterator it = codes.begin(); it != codes.end(); ++it) {
		// The first code follows the opening bracket directly, with no separator and no test of
		// the width.
		if (first) {
			line += *it;
			// The 2 stands for the comma and blank before the code. On a line of 70 characters a
			// code of 6 comes to 78 and stays; one of 7 comes to 79 and starts a new line.
			first = false;
		} else if (line.size() + 2 + it->size() > kWrapWidth) {
			// The comma stays at the end of the finished line, so the next one begins with the
			// code itself after the indent.
			out += line + ",\n";
			line = indent() + *it;
		} else {
			line += ", " + *it;
		}
	}
	// The last line is still pending when the loop ends, because the loop writes a line out only
	// when the next code does not fit.
	out += line + ")\n";
	return out;
}

} // namespace

// Builds the whole text and returns it without printing. Each table row becomes a blank line, a
// generated code list or an option with its description, depending on its form.
Common::String helpText() {
	Common::String text = "Vantrel - Graphical Adventure Game Interpreter\n";
	text += Common::String::format("Usage: %s [OPTIONS]... [GAME]\n", programName());
	text += "\n";
	for (const HelpRow &row : kHelpRows) {
		// This test has to come before the strcmp calls, which must not be given a null pointer.
		if (!row.form) {
			text += "\n";
		} else if (!strcmp(row.form, "@language")) {
			// The list comes from the language table at run time, so a language added there shows
			// up in the help without a change here.
			text += codeLines("  -q, --language=LANG      Select language (", Common::getLanguageList());
		} else if (!strcmp(row.form, "@platform")) {
			text += codeLines("  --platform=WORD          Specify platform of game (allowed values: ",
			                  Common::getPlatformList());
		} else {
			Common::String description = row.text;
			// Kept as a signed int so that the "not found" result of find shows as a negative
			// number, which the tests below look for.
			int newline = description.find('\n');
			text += formColumn(row.form) + (newline < 0 ? description : description.substr(0, newline)) + "\n";
			// Each pass drops the text up to and including the newline and prints the next piece
			// under the description column. For "ab\ncd" the line above prints "ab", one pass
			// prints "cd" and the loop ends. A text ending in a newline would add a line of blanks
			// only.
			while (newline >= 0) {
				description = description.substr(newline + 1);
				newline = description.find('\n');
				text += indent() + (newline < 0 ? description : description.substr(0, newline)) + "\n";
			}
		}
	}
	text += "\n";
	text += "The meaning of boolean long options can be inverted by prefixing them with\n";
	text += "\"no-\", e.g. \"--no-aspect-ratio\".\n";
	return text;
}

Common::String versionString() {
	// The Common:: prefix is needed: without it the name would mean this function itself, and the
	// call would never end.
	return Common::versionString();
}

Common::String fullVersion() {
	// Qualified for the same reason as in versionString.
	return Common::fullVersion();
}

// Puts the program's version, the SDL version and the feature list on one line each, and returns
// the text for the caller to print.
Common::String versionText() {
	SDL_version linked;
	// Asks the SDL library loaded at run time, which can be newer than the headers this was built
	// with. SDL allows the call before SDL_Init, so the version can be shown without starting any
	// subsystem.
	SDL_GetVersion(&linked);
	Common::String text = fullVersion() + "\n";
	text += Common::String::format("Using SDL backend with SDL %d.%d.%d\n", linked.major, linked.minor, linked.patch);
	// The feature list is fixed text and is not derived from the build settings, so a change in
	// features has to be entered here by hand.
	text += Common::String::format("Features compiled in: %s\n", "RGB SDL2 OpenGL (with shaders) ");
	return text;
}

} // namespace Base
