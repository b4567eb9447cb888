#include "base/commandLine.h"

#include "base/engine_manager.h"
#include "common/config-manager.h"
#include "common/language.h"
#include "common/platform.h"
#include "common/rendermode.h"
#include "common/system.h"
#include "common/tokenizer.h"
#include "graphics/renderer.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

static Common::String s_programName = "vantrel";

NORETURN_PRE void usage(const char *s, ...) {
	char buf[1024];
	va_list va;
	va_start(va, s);
	vsnprintf(buf, sizeof(buf), s, va);
	va_end(va);
	const char *name = s_programName.c_str();
	printf("%s: %s\nUsage: %s [OPTIONS]... [GAME]\n\nTry '%s --help' for more options.\n", name, buf, name, name);
	fflush(stdout);
	exit(1);
}

namespace Base {

const char *programName() {
	return s_programName.c_str();
}

namespace {

enum OptionKind {
	kCommand,  // no value; sets the command
	kText,     // stored as given
	kNumber,   // a whole number
	kSwitch,   // "true", or "false" with "no-" or an upper-case letter
	kFolder,   // an existing readable folder (a file stands for its folder)
	kCode,     // a language, platform, render mode or renderer code
	kOptional, // a missing or empty value is "0"
	kSpecial   // "window-size" and "soundfont"
};

struct OptionDef {
	const char *name; // the long name and the key
	char letter;      // 0: no short form
	OptionKind kind;
};

// Every option of the command line, with the short letters.
const OptionDef kOptions[] = {
    {"help", 'h', kCommand},                     // the help text
    {"version", 'v', kCommand},                  // the version text
    {"list-targets", 't', kCommand},             // configured targets
    {"list-targets-json", 0, kCommand},          // the same in JSON
    {"list-games", 'z', kCommand},               // supported games
    {"list-games-json", 0, kCommand},            // the same in JSON
    {"list-all-games", 0, kCommand},             // games of every detection plug-in
    {"list-all-debugflags", 0, kCommand},        // debug flags of every engine
    {"list-debugflags", 0, kCommand},            // debug flags of one engine ("=engine")
    {"list-engines", 0, kCommand},               // engines
    {"list-engines-json", 0, kCommand},          // the same in JSON
    {"list-all-engines", 0, kCommand},           // detection engines
    {"dump-all-detection-entries", 0, kCommand}, // detection entries as a DAT file
    {"stats", 0, kCommand},                      // statistics of engines and games
    {"add", 'a', kCommand},                      // adds the games of a folder
    {"detect", 0, kCommand},                     // lists the games of a folder
    {"auto-detect", 0, kCommand},                // starts the first game of a folder
    {"md5", 0, kCommand},                        // MD5 of a file
    {"md5mac", 0, kCommand},                     // MD5 of a Macintosh file's forks
    {"test-detector", 0, kCommand},              // detection over every target
    {"upgrade-targets", 0, kCommand},            // re-detects every target
    {"list-saves", 0, kCommand},                 // saves of a target or all targets
    {"list-audio-devices", 0, kCommand},         // music devices
    {"list-themes", 0, kCommand},                // GUI themes
    {"config", 'c', kText},                      // other configuration file
    {"initial-cfg", 'i', kText},                 // configuration used when none was saved
    {"logfile", 'l', kText},                     // log file
    {"debugflags", 0, kText},                    // engine debug channels
    {"debug-flags", 0, kText},                   // second name of "debugflags"
    {"music-driver", 'e', kText},                // music device
    {"opl-driver", 0, kText},                    // OPL emulator
    {"gfx-mode", 'g', kText},                    // graphics mode
    {"stretch-mode", 0, kText},                  // stretch mode
    {"scaler", 0, kText},                        // scaler
    {"shader", 0, kText},                        // shader
    {"gamma", 0, kText},                         // gamma
    {"md5-path", 0, kText},                      // file of "md5"
    {"md5-engine", 0, kText},                    // engine whose length "md5" takes
    {"gui-theme", 0, kText},                     // GUI theme
    {"game", 0, kText},                          // game id for "add", "detect", "list-saves"
    {"engine", 0, kText},                        // engine ids for the listings
    {"target-md5", 0, kText},                    // checksum a target must match
    {"boot-param", 'b', kNumber},                // number for the boot script
    {"output-channels", 0, kNumber},             // audio channels
    {"output-rate", 0, kNumber},                 // audio rate
    {"scale-factor", 0, kNumber},                // scale factor
    {"music-volume", 'm', kNumber},              // music volume
    {"sfx-volume", 's', kNumber},                // effects volume
    {"speech-volume", 'r', kNumber},             // speech volume
    {"midi-gain", 0, kNumber},                   // MIDI gain
    {"cdrom", 0, kNumber},                       // CD drive
    {"antialiasing", 0, kNumber},                // anti-aliasing samples
    {"talkspeed", 0, kNumber},                   // text speed
    {"random-seed", 0, kNumber},                 // random seed
    {"tempo", 0, kNumber},                       // music tempo
    {"engine-speed", 0, kNumber},                // frames per second limit
    {"md5-length", 0, kNumber},                  // bytes "md5" hashes
    {"debug-channels-only", 0, kSwitch},         // only channel debug output
    {"fullscreen", 'f', kSwitch},                // full screen
    {"filtering", 0, kSwitch},                   // bilinear filtering
    {"subtitles", 'n', kSwitch},                 // subtitles
    {"dump-scripts", 'u', kSwitch},              // dumps scripts
    {"disable-sdl-parachute", 0, kSwitch},       // SDL's signal handlers off
    {"disable-sdl-audio", 0, kSwitch},           // no SDL audio
    {"multi-midi", 0, kSwitch},                  // AdLib and native MIDI
    {"native-mt32", 0, kSwitch},                 // a true MT-32
    {"dump-midi", 0, kSwitch},                   // MIDI events to dump.mid
    {"enable-gs", 0, kSwitch},                   // Roland GS mode
    {"aspect-ratio", 0, kSwitch},                // aspect-ratio correction
    {"dirtyrects", 0, kSwitch},                  // dirty rectangles
    {"show-fps", 0, kSwitch},                    // frame rate on screen
    {"recursive", 0, kSwitch},                   // sub-folders for "add" and "detect"
    {"exit", 0, kSwitch},                        // "--no-exit": the launcher after a command
    {"dump-all-dialogs", 0, kSwitch},            // dumps every dialog
    {"demo-mode", 0, kSwitch},                   // a game's demo mode
    {"screenshotpath", 0, kFolder},              // screenshot folder
    {"path", 'p', kFolder},                      // game folder
    {"savepath", 0, kFolder},                    // save folder
    {"extrapath", 0, kFolder},                   // extra data folder
    {"iconspath", 0, kFolder},                   // launcher icons
    {"themepath", 0, kFolder},                   // GUI themes
    {"language", 'q', kCode},                    // game language
    {"platform", 0, kCode},                      // game platform
    {"render-mode", 0, kCode},                   // render mode
    {"renderer", 0, kCode},                      // 3D renderer
    {"debuglevel", 'd', kOptional},              // debug level
    {"save-slot", 'x', kOptional},               // save to load
    {"joystick", 0, kOptional},                  // joystick number
    {"window-size", 0, kSpecial},                // "W,H"
    {"soundfont", 0, kSpecial},                  // SoundFont file
};

const int kOptionCount = sizeof(kOptions) / sizeof(kOptions[0]);

const OptionDef *findLong(const Common::String &name) {
	for (int i = 0; i < kOptionCount; ++i) {
		if (name == kOptions[i].name)
			return &kOptions[i];
	}
	return nullptr;
}

const OptionDef *findShort(char letter) {
	const char lower = (char)tolower((unsigned char)letter);
	for (int i = 0; i < kOptionCount; ++i) {
		if (kOptions[i].letter && kOptions[i].letter == lower)
			return &kOptions[i];
	}
	return nullptr;
}

// The whole text is one number that fits in 64 bits.
bool parseWholeNumber(const Common::String &value, long long &out) {
	const char *text = value.c_str();
	char *end = nullptr;
	errno = 0;
	out = strtoll(text, &end, 0);
	return end != text && *end == 0 && errno != ERANGE;
}

struct NumberRange {
	const char *name;
	long long low, high;
};

// Numbers that have a meaning only in a range.
const NumberRange kNumberRanges[] = {
    {"music-volume", 0, 255},      // mixer volume
    {"sfx-volume", 0, 255},        // mixer volume
    {"speech-volume", 0, 255},     // mixer volume
    {"midi-gain", 0, 1000},        // percent
    {"output-rate", 8000, 192000}, // samples a second the audio device can take
    {"output-channels", 1, 2},     // mono or stereo
    {"scale-factor", 1, 5},        // the largest factor a scaler offers
};

// The key under which an option stores its value.
const char *keyOf(const OptionDef &option) {
	if (!strcmp(option.name, "debug-flags"))
		return Settings::kDebugflags.name;
	if (!strcmp(option.name, "joystick"))
		return Settings::kJoystickNum.name;
	return option.name;
}

// Files the program writes or hashes: a FIFO or a device there would block or be destroyed.
bool mustBeRegularFile(const OptionDef &option) {
	return !strcmp(option.name, "config") || !strcmp(option.name, "logfile") || !strcmp(option.name, "md5-path");
}

void checkRegularFile(const OptionDef &option, const Common::String &value) {
	struct stat st;
	if (stat(value.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
		usage("--%s: '%s' is not a regular file", option.name, value.c_str());
}

void checkValue(const OptionDef &option, const Common::String &value, bool shortForm, Common::StringMap &settings) {
	const char *prefix = shortForm ? "-" : "--";
	const char letter = shortForm ? option.letter : option.name[0];
	const char *rest = shortForm ? "" : option.name + 1;

	switch (option.kind) {
		case kNumber: {
			long long number;
			if (!parseWholeNumber(value, number))
				usage("--%s: Invalid number '%s'", option.name, value.c_str());
			for (const NumberRange &range : kNumberRanges) {
				if (!strcmp(range.name, option.name) && (number < range.low || number > range.high))
					usage("--%s: Invalid number '%s'", option.name, value.c_str());
			}
			break;
		}
		case kText:
			if (mustBeRegularFile(option))
				checkRegularFile(option, value);
			break;
		case kFolder: {
			Common::FSNode node((Common::Path(value)));
			if (!node.exists())
				usage("Non-existent path '%s' for option %s%c%s", value.c_str(), prefix, letter, rest);
			if (!isUsableFolder(node, false, true, true))
				usage("Non-readable path '%s' for option %s%c%s", value.c_str(), prefix, letter, rest);
			settings[option.name] = node.getPath().toConfig();
			break;
		}
		case kCode:
			if (!strcmp(option.name, "language") && Common::parseLanguage(value) == Common::kLangUnknown)
				usage("Unrecognized language '%s'", value.c_str());
			if (!strcmp(option.name, "platform") && Common::parsePlatform(value) == Common::kPlatformUnknown)
				usage("Unrecognized platform '%s'", value.c_str());
			if (!strcmp(option.name, "render-mode") && Common::parseRenderMode(value) == Common::kRenderDefault)
				usage("Unrecognized render mode '%s'", value.c_str());
			if (!strcmp(option.name, "renderer") &&
			    Graphics::Renderer::parseTypeCode(value) == Graphics::kRendererTypeDefault)
				usage("Unrecognized renderer type '%s'", value.c_str());
			break;
		case kSpecial:
			if (!strcmp(option.name, "soundfont")) {
				Common::FSNode node((Common::Path(value)));
				if (!node.exists())
					usage("Non-existent soundfont path '%s'", value.c_str());
				if (!node.isReadable())
					usage("Non-readable soundfont path '%s'", value.c_str());
				settings[Settings::kSoundfont] = node.getPath().toConfig();
			} else {
				// "W,H": two whole numbers of 1 to 16384; a third is ignored.
				Common::StringTokenizer tokenizer(value, ",");
				Common::String width = tokenizer.nextToken();
				Common::String height = tokenizer.nextToken();
				for (const Common::String *token : {&width, &height}) {
					bool digits = !token->empty() && token->size() <= 5;
					for (uint i = 0; digits && i < token->size(); ++i)
						digits = (*token)[i] >= '0' && (*token)[i] <= '9';
					const long number = digits ? strtol(token->c_str(), nullptr, 10) : 0;
					if (number < 1 || number > 16384)
						usage("Invalid window format specified: %s", value.c_str());
				}
				settings.erase("window-size");
				settings[Settings::kLastWindowWidth] = width;
				settings[Settings::kLastWindowHeight] = height;
			}
			break;
		default:
			break;
	}
}

} // namespace

Common::String parseCommandLine(Common::StringMap &settings, int argc, const char *const *argv) {
	Common::String command;

	if (argc > 0 && argv && argv[0]) {
		const char *slash = strrchr(argv[0], '/');
		s_programName = slash ? slash + 1 : argv[0];
	}

	for (int i = 1; i < argc; ++i) {
		const char *arg = argv[i];
		if (arg[0] != '-') {
			if (i != argc - 1)
				usage("Stray argument '%s'", arg);
			return arg;
		}

		const bool longForm = arg[1] == '-';
		const OptionDef *option = nullptr;
		Common::String value;
		bool hasValue = false;
		bool switchOn = true;

		if (longForm) {
			Common::String name(arg + 2);
			int eq = name.find('=');
			Common::String key = eq < 0 ? name : name.substr(0, eq);
			option = findLong(key);
			if (option && option->kind == kSwitch && eq >= 0)
				option = nullptr;
			if (!option && eq < 0 && key.hasPrefix("no-")) {
				option = findLong(key.substr(3));
				if (option && option->kind != kSwitch)
					option = nullptr;
				switchOn = false;
			}
			if (option && option->kind == kCommand && eq >= 0 && strcmp(option->name, "list-debugflags"))
				option = nullptr;
			if (eq >= 0) {
				value = name.substr(eq + 1);
				hasValue = true;
			}
		} else if (arg[1]) {
			option = findShort(arg[1]);
			if (option && (option->kind == kCommand || option->kind == kSwitch) && arg[2])
				option = nullptr;
			if (option && option->kind == kSwitch)
				switchOn = islower((unsigned char)arg[1]) != 0;
			if (option && option->kind != kCommand && option->kind != kSwitch) {
				if (arg[2]) {
					value = arg + 2;
				} else if (i + 1 < argc) {
					value = argv[++i];
				}
			}
		}

		if (!option)
			usage("Unrecognized option '%s'", arg);

		switch (option->kind) {
			case kCommand:
				if (!strcmp(option->name, "list-debugflags"))
					settings["list-debugflags"] = hasValue && !value.empty() ? value : Common::String("global");
				if (!command.empty())
					usage("--%s: Cannot accept more than one command (already found --%s).", option->name,
					      command.c_str());
				command = option->name;
				break;
			case kSwitch:
				settings[option->name] = switchOn ? "true" : "false";
				break;
			case kOptional:
				settings[keyOf(*option)] = value.empty() ? Common::String("0") : value;
				if (!value.empty()) {
					long long number;
					if (!parseWholeNumber(value, number))
						usage("--%s: Invalid number '%s'", option->name, value.c_str());
				}
				break;
			default:
				if (value.empty())
					usage("Option '%s' requires an argument", arg);
				settings[keyOf(*option)] = value;
				checkValue(*option, value, !longForm, settings);
				break;
		}
	}

	return command;
}

bool isUsableFolder(Common::FSNode &node, bool needWritable, bool needReadable, bool isDirectoryOptional) {
	if (!node.isDirectory()) {
		if (!isDirectoryOptional)
			return false;
		node = node.getParent();
		return isUsableFolder(node, needWritable, needReadable, false);
	}
	if (needWritable && needReadable)
		return node.isWritable() && node.isReadable();
	if (needWritable)
		return node.isWritable();
	if (needReadable)
		return node.isReadable();
	return false;
}

} // namespace Base
