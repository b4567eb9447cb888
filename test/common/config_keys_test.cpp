/*
 * Holds the table of declared settings against itself, against the config manager and against the
 * program's own source text. COMMON_CONFIG_KEYS is expanded into kRows, and the tests that loop
 * over these rows take in a new key without a line added here. Two tests scan the sources through
 * forEachProductSource, which hands over each file as one string: one looks for calls that read or
 * write paths, the other cuts out the literals with stringLiterals and compares them with the
 * declared keys. The lists written out by hand, of path keys and of allowed texts, must be kept in
 * step with the table.
 */
#include "common/config-keys.h"

#include "common/config-manager.h"
#include "common/path.h"
#include "common/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Common::ConfigKey;
using Common::ConfigType;

namespace {

// The identifier a key's text gets: "speech_mute" is kSpeechMute. The conversion of bare
// strings relies on it.
std::string identifierOf(const std::string &name) {
	std::string id = "k";
	// Starting with up set makes the first letter a capital after the k. An underscore is dropped
	// and sets it again, so "tts_enabled" becomes kTtsEnabled. A capital inside a word stays as it
	// is, since letters are raised but never lowered.
	bool up = true;
	for (char c : name) {
		if (c == '_') {
			up = true;
			continue;
		}
		id += up ? (char)toupper((unsigned char)c) : c;
		up = false;
	}
	return id;
}

// One declared key seen from both sides: the identifier as the code spells it, and the declaration
// that this identifier names.
struct Row {
	const char *id;
	const ConfigKey *key;
};

// The # operator turns the identifier itself into text, so the first test can compare the spelling
// in the list with the one that identifierOf derives from the key's text. The other arguments are
// dropped here; the tests read them from the ConfigKey instead.
#define ROW(id, text, type, def, registered, gameMaySet) {#id, &Common::Settings::id},
const Row kRows[] = {COMMON_CONFIG_KEYS(ROW)};
#undef ROW

TEST(ConfigKeys, EachKeyIsDeclaredOnceUnderItsOwnIdentifier) {
	ASSERT_EQ(Common::Settings::kAllKeysCount, sizeof(kRows) / sizeof(kRows[0]));
	std::set<std::string> seen;
	for (const Row &row : kRows) {
		// Keys are compared in lower case because findKey ignores case: "Path" and "path" would be
		// two rows but one setting, and a lookup could reach only one of them.
		std::string lower = row.key->name;
		for (char &c : lower)
			c = (char)tolower((unsigned char)c);
		EXPECT_TRUE(seen.insert(lower).second) << row.key->name << " is declared twice";
		EXPECT_EQ(row.id, identifierOf(row.key->name));
		EXPECT_EQ(Common::Settings::findKey(row.key->name), row.key);
		EXPECT_EQ(Common::Settings::findFamily(row.key->name), nullptr) << row.key->name << " looks computed";
		// A key registered at start-up needs a value to register. Keys registered in another way
		// may go without a declared default.
		if (row.key->registered == Common::ConfigDefault::kAtStart) {
			EXPECT_TRUE(row.key->hasDefault()) << row.key->name;
		}
	}
	EXPECT_EQ(Common::Settings::findKey("SUBTITLES"), &Common::Settings::kSubtitles) << "keys ignore case";
	EXPECT_EQ(Common::Settings::findKey("he_scores"), nullptr);
}

TEST(ConfigKeys, TheKeysThatHoldPaths) {
	std::vector<std::string> paths;
	for (const Row &row : kRows)
		if (row.key->holdsPath())
			paths.push_back(row.key->name);
	// The vectors are compared element by element, so the order counts: it is the order of the
	// rows in the table. A new path key has to be added here at the place its row has there.
	const std::vector<std::string> expected = {
	    "browser_lastpath", "config",      "controller_map_db", "dlcspath",      "extrapath",
	    "iconspath",        "initial_cfg", "logfile",           "path",          "savepath",
	    "screenshotpath",   "shader",      "soundfont",         "soundfontpath", "themepath"};
	EXPECT_EQ(paths, expected);
}

TEST(ConfigKeys, AGameMaySetOnlyItsOwnKeysAndItsPreferences) {
	const struct {
		const char *key;
		bool maySet;
	} rows[] = {
	    {"he_scores", true},          {"NoPrinting", true},        {"subtitles", true}, {"music_volume", true},
	    {"logfile", false},           {"LogFile", false},          {"savepath", false}, {"shader", false},
	    {"controller_map_db", false}, {"browser_lastpath", false}, {"gfx_mode", false}, {"fullscreen", false},
	    {"keymap_global_UP", false},  {"group_engine", false},
	};
	// The first test shows that "he_scores" is no declared key, and still it is allowed: being
	// unknown to the table does not by itself bar a name. "LogFile" is refused like "logfile", so
	// the answer does not depend on case.
	for (const auto &row : rows)
		EXPECT_EQ(Common::Settings::gameMaySet(row.key), row.maySet) << row.key;
	for (const Row &row : kRows) {
		if (row.key->holdsPath()) {
			EXPECT_FALSE(Common::Settings::gameMaySet(row.key->name)) << row.key->name;
		}
	}
	// A key is judged as the file's reader takes it back: without its outer white space.
	std::vector<std::string> names = {"keymap_global_QUIT", "group_engine", "he_scores"};
	for (const Row &row : kRows)
		names.push_back(row.key->name);
	// If " savepath" were taken for an unknown name and allowed, the file's reader would trim it
	// and the next start would find savepath set by a game. Both allowed and refused names are
	// padded, since the answer must stay the same either way.
	for (const std::string &name : names)
		for (const std::string &padded : {" " + name, name + " ", "\t" + name, name + "\t", " \t" + name + "\f"})
			EXPECT_EQ(Common::Settings::gameMaySet(padded.c_str()), Common::Settings::gameMaySet(name.c_str()))
			    << "'" << padded << "'";
}

TEST(ConfigKeys, EveryNumberAGameMaySetIsKeptInTheDialogsRange) {
	for (const Row &row : kRows) {
		if (!row.key->gameMaySet || row.key->type != ConfigType::kInt)
			continue;
		// One past the last range, which is what find_if returns when no entry belongs to the key.
		// Only keys of type kInt that a game may set are held to this; the loop passes over kEnum
		// keys.
		const auto *end = Common::Settings::kGameNumberRanges + Common::Settings::kGameNumberRangesCount;
		EXPECT_NE(std::find_if(Common::Settings::kGameNumberRanges, end,
		                       [&](const Common::Settings::ConfigRange &r) { return r.key == row.key; }),
		          end)
		    << row.key->name << " has no range";
	}
	// The rows stand on and just beyond each limit: talkspeed keeps 255 and turns 256 into 255,
	// while a volume keeps 256 and turns 257 into 256. INT_MIN and INT_MAX must end at the limits
	// too, without overflow on the way. The tempo row shows a large number that comes back
	// unchanged.
	const struct {
		const ConfigKey &key;
		int value, kept;
	} rows[] = {
	    {Common::Settings::kTalkspeed, 900000000, 255},
	    {Common::Settings::kTalkspeed, INT_MAX, 255},
	    {Common::Settings::kTalkspeed, 256, 255},
	    {Common::Settings::kTalkspeed, 255, 255},
	    {Common::Settings::kTalkspeed, 0, 0},
	    {Common::Settings::kTalkspeed, -1, 0},
	    {Common::Settings::kTalkspeed, INT_MIN, 0},
	    {Common::Settings::kMusicVolume, 256, 256},
	    {Common::Settings::kMusicVolume, 257, 256},
	    {Common::Settings::kSfxVolume, -900000000, 0},
	    {Common::Settings::kSpeechVolume, 900000000, 256},
	    {Common::Settings::kTempo, 900000000, 900000000},
	};
	for (const auto &row : rows)
		EXPECT_EQ(Common::Settings::clampToRange(row.key, row.value), row.kept) << row.key.name << " " << row.value;
}

TEST(ConfigKeys, StartUpRegistersTheDeclaredDefaults) {
	Common::ConfigManager cfg;
	Common::Settings::registerStartDefaults(cfg);
	for (const Row &row : kRows) {
		// Checked in both directions: a key marked kAtStart must have a registered default, and a
		// key marked otherwise must have none after start-up.
		const bool atStart = row.key->registered == Common::ConfigDefault::kAtStart;
		EXPECT_EQ(cfg.hasDefault(row.key->name), atStart) << row.key->name;
		if (atStart) {
			EXPECT_EQ(cfg.get(*row.key), row.key->defaultText()) << row.key->name;
		}
	}
	// The texts the typed registrations gave before the table held them.
	EXPECT_EQ(cfg.get(Common::Settings::kPlatform), Common::String::format("%i", (int)Common::kPlatformDOS));
	EXPECT_EQ(cfg.getPath(Common::Settings::kShader), Common::Path("default", Common::Path::kNoSeparator));
	EXPECT_TRUE(cfg.getPath(Common::Settings::kPath).empty());
	EXPECT_EQ(cfg.getInt(Common::Settings::kMusicVolume), 192);
}

// Held nowhere, every declared key read through its declaration gives its declared default, of
// its type, through each accessor its type allows; registered at start-up it reads the same.
TEST(ConfigKeys, EveryKeyReadAbsentGivesItsDeclaredDefault) {
	// With nothing registered, the value can come only from the declaration that is passed in. The
	// second manager answers from its registered defaults. Both must give the same, so that a
	// reader need not know whether start-up has run.
	Common::ConfigManager bare, registered;
	Common::Settings::registerStartDefaults(registered);
	for (const Row &row : kRows) {
		const ConfigKey &key = *row.key;
		if (key.registered == Common::ConfigDefault::kByOwner && !key.hasDefault())
			continue; // computed by its owner
		for (const Common::ConfigManager *cfg : {&bare, &registered}) {
			SCOPED_TRACE(std::string(key.name) + (cfg == &bare ? " (nothing registered)" : " (registered)"));
			const Common::ConfigDefaultValue &def = key.defaultValue;
			switch (key.type) {
				case ConfigType::kBool:
					// A key without a declared default has another kind than kFlag and must read
					// as false; the flag is looked at only once the kind says that it holds one.
					EXPECT_EQ(cfg->getBool(key), def.kind == Common::ConfigDefaultValue::kFlag && def.flag);
					break;
				case ConfigType::kInt:
				case ConfigType::kEnum:
					// A number without a declared default reads as 0, as antialiasing does below.
					// An enum is kept as its number, so both types go through getInt and must also
					// match the text form.
					EXPECT_EQ(cfg->getInt(key), def.number);
					EXPECT_EQ(cfg->get(key), key.defaultText());
					break;
				case ConfigType::kString:
					EXPECT_EQ(cfg->get(key), key.defaultText());
					break;
				case ConfigType::kPath:
					EXPECT_EQ(cfg->getPath(key), Common::Path::fromConfig(key.defaultText()));
					EXPECT_EQ(cfg->get(key), key.defaultText());
					break;
			}
		}
	}
	// A few rows as their readers take them.
	EXPECT_EQ(bare.getInt(Common::Settings::kTalkspeed), 60);
	EXPECT_EQ(bare.getInt(Common::Settings::kPlatform), (int)Common::kPlatformDOS);
	EXPECT_EQ(bare.get(Common::Settings::kGuiTheme), "zudidadidiziraz");
	EXPECT_EQ(bare.getInt(Common::Settings::kScaleFactor), -1);
	EXPECT_EQ(bare.getInt(Common::Settings::kAntialiasing), 0) << "declares none";
	EXPECT_EQ(bare.get(Common::Settings::kDescription), "") << "declares none";
}

TEST(ConfigKeys, ABoolIsReadOneWayThroughItsDeclaration) {
	Common::ConfigManager cfg;
	EXPECT_TRUE(cfg.getBool(Common::Settings::kShowHotspotText)) << "declared true, nothing registered";
	EXPECT_FALSE(cfg.getBool(Common::Settings::kTtsEnabled));
	EXPECT_FALSE(cfg.getBool(Common::Settings::kAudioOverride)) << "no declared default";
	cfg.registerDefault(Common::Settings::kGammaCorrection);
	EXPECT_TRUE(cfg.getBool(Common::Settings::kGammaCorrection));
	// Set by its text and read through its declaration, the setting is the same one. The stored
	// false has to win over the declared true; only then does the malformed text that follows
	// prove a return to the default.
	cfg.setBool("show_hotspot_text", false);
	EXPECT_FALSE(cfg.getBool(Common::Settings::kShowHotspotText));
	cfg.set("show_hotspot_text", "maybe");
	EXPECT_TRUE(cfg.getBool(Common::Settings::kShowHotspotText)) << "not a bool: the declared default";
}

// The calls that read or write a setting as a path, and whether the key is their last text.
const struct PathCall {
	// Kept with its opening parenthesis, so that the arguments begin right after the match and a
	// longer name with the same beginning does not match.
	const char *name;
	// When set, the scan keeps the last key it meets among the arguments instead of the first.
	bool lastArgument;
} kPathCalls[] = {
    {"ConfMan.getPath(", false}, {"ConfMan.setPath(", false}, {"readPath(", false},      {"writePath(", false},
    {"loadPathSetting(", false}, {"savePathSetting(", false}, {"generateZipSet(", true},
};
const char kIdentifierChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

// Calls visit(path below the source root, text) for every source file of the program.
template<typename Visit>
void forEachProductSource(Visit visit) {
	const fs::path top(VANTREL_SOURCE_ROOT);
	for (const char *area : {"audio", "backends", "base", "common", "engines", "graphics", "gui", "image", "math"}) {
		const fs::path root = top / area;
		// A missing folder is passed over without a word. The tests therefore check afterwards
		// that they saw enough calls or files, or a wrong root would let them pass on nothing.
		if (!fs::exists(root))
			continue;
		for (const fs::directory_entry &e : fs::recursive_directory_iterator(root)) {
			const std::string ext = e.path().extension().string();
			if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
				continue;
			std::ifstream in(e.path());
			std::stringstream text;
			text << in.rdbuf();
			// generic_string gives forward slashes on each platform. The paths in kKeyTexts, such
			// as "gui/options.h", are compared with this text exactly.
			visit(e.path().lexically_relative(top).generic_string(), text.str());
		}
	}
}

// Every key that a getPath or setPath call of the program (or one of the helpers that read and
// write paths) names, by its text or its identifier, is declared as a path.
TEST(ConfigKeys, EveryKeyReadAsAPathIsDeclaredAsOne) {
	std::map<std::string, const ConfigKey *> byId;
	for (const Row &row : kRows)
		byId[row.id] = row.key;
	int calls = 0;
	forEachProductSource([&](const std::string &file, const std::string &s) {
		for (const PathCall &call : kPathCalls) {
			for (size_t at = s.find(call.name); at != std::string::npos; at = s.find(call.name, at + 1)) {
				// The match must begin a name of its own: "spreadPath(" contains "readPath(" but
				// is another function.
				if (at > 0 && (isalnum((unsigned char)s[at - 1]) || s[at - 1] == '_'))
					continue;
				// The arguments are cut at the first closing parenthesis. For
				// ConfMan.setPath("path", dir.child()) that leaves "path", dir.child( which still
				// holds the key, as it comes first.
				const size_t open = at + strlen(call.name), close = s.find(')', open);
				const std::string args = s.substr(open, close - open);
				// The key is a text or a declaration among the arguments.
				size_t arg = std::string::npos;
				for (size_t i = 0; i < args.size(); ++i)
					if (args[i] == '"' || args.compare(i, 11, "Settings::k") == 0) {
						if (arg == std::string::npos || call.lastArgument)
							arg = i;
						if (args[i] == '"')
							i = args.find('"', i + 1);
					}
				if (arg == std::string::npos)
					continue; // a key handed in by the caller
				const ConfigKey *key = nullptr;
				std::string named;
				if (args[arg] == '"') {
					named = args.substr(arg + 1, args.find('"', arg + 1) - arg - 1);
					key = Common::Settings::findKey(named.c_str());
				} else {
					// Ten characters are "Settings::", so the name starts at its k and has the
					// same form as the ids in byId, such as kSavepath.
					const size_t id = arg + 10;
					named = args.substr(id, args.find_first_not_of(kIdentifierChars, id) - id);
					key = byId.count(named) ? byId[named] : nullptr;
				}
				++calls;
				// ASSERT returns from the lambda, not from the test: the rest of this file is left
				// out, and the scan goes on with the next one.
				ASSERT_NE(key, nullptr) << file << ": " << named << " is no declared key";
				EXPECT_TRUE(key->holdsPath()) << file << ": " << key->name << " is read as a path";
			}
		}
	});
	EXPECT_GT(calls, 20) << "the scan found the program's path reads";
}

// The string literals of a C++ source, with their lines; comments and character literals are
// skipped, a raw string is taken whole.
std::vector<std::pair<int, std::string>> stringLiterals(const std::string &s) {
	std::vector<std::pair<int, std::string>> out;
	int line = 1;
	for (size_t i = 0; i < s.size(); ++i) {
		const char c = s[i];
		if (c == '\n') {
			++line;
		} else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
			// One short of the line's end, so that the loop steps onto the newline and counts it.
			// In a last line without a newline, npos - 1 is stepped up to npos and the loop ends.
			i = s.find('\n', i) - 1;
		} else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
			const size_t end = s.find("*/", i + 2);
			if (end == std::string::npos)
				break;
			line += (int)std::count(s.begin() + i, s.begin() + end, '\n');
			i = end + 1;
		} else if (c == '\'' && !(i > 0 && isxdigit((unsigned char)s[i - 1]))) { // not a digit separator
			for (++i; i < s.size() && s[i] != '\''; ++i)
				if (s[i] == '\\')
					++i;
		} else if (c == '"') {
			// Walks back over the letters before the quote to find a prefix. Only the five with an
			// R make a raw string; after L or u8 alone the text is read as an ordinary one.
			size_t word = i;
			while (word > 0 && (isalnum((unsigned char)s[word - 1]) || s[word - 1] == '_'))
				--word;
			const std::string prefix = s.substr(word, i - word);
			const bool raw = prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR";
			std::string text;
			const int at = line;
			if (raw) {
				const size_t open = s.find('(', i);
				// A raw string ends at its own delimiter: for R"x(raw "one")x" the closing mark is
				// )x" and the quotes inside do not count.
				const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
				const size_t end = open == std::string::npos ? open : s.find(close, open);
				if (end == std::string::npos)
					break;
				text = s.substr(open + 1, end - open - 1);
				line += (int)std::count(text.begin(), text.end(), '\n');
				i = end + close.size() - 1;
			} else {
				// A backslash is stored together with the character behind it, so an escaped quote
				// does not end the text. What comes out is the spelling in the source, not the
				// value the compiler would make of it.
				for (++i; i < s.size() && s[i] != '"'; ++i) {
					if (s[i] == '\\')
						text += s[i++];
					text += s[i];
				}
			}
			out.emplace_back(at, text);
		}
	}
	return out;
}

// The places where a key's text is no key, or must stay a text.
const struct KeyText {
	// Written as forEachProductSource gives it. An entry covers the text everywhere in that file,
	// not at one place only.
	const char *file;
	const char *text;
	// For the reader of the list; no test looks at it.
	const char *reason;
} kKeyTexts[] = {
    {"base/commandLine.cpp", "antialiasing", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "cdrom", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "config", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "debugflags", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "debuglevel", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "dirtyrects", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "extrapath", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "filtering", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "fullscreen", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "game", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "iconspath", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "language", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "logfile", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "path", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "platform", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "renderer", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "savepath", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "scaler", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "screenshotpath", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "shader", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "soundfont", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "subtitles", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "talkspeed", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "tempo", "the option's long name, the same word as the key it stores"},
    {"base/commandLine.cpp", "themepath", "the option's long name, the same word as the key it stores"},
    {"audio/fmopl.cpp", "game", "a word of a warning's text"},
    {"engines/achievements.cpp", "platform", "a key of the achievements file, not of the configuration"},
    {"engines/advancedDetector.cpp", "game", "a file name that detection does not take for a game's own"},
    {"engines/quarn/detection/detection_tables.cpp", "game", "a game's file name and a variant's name"},
    {"graphics/opengl/shader_preset.cpp", "shader", "a key of a shader preset file (shaderN)"},
    {"gui/debugger.cpp", "debuglevel", "the name of the debugger's command"},
    {"gui/editgamedialog.cpp", "path", "a translation's context"},
    {"gui/options-global-tabs.cpp", "path", "a translation's context"},
    {"gui/options-tabs.cpp", "shader", "a translation's context"},
    {"gui/options-tabs.cpp", "soundfont", "a translation's context"},
    {"gui/launcher.cpp", "language", "a value of the grouping setting"},
    {"gui/launcher.cpp", "platform", "a value of the grouping setting"},
    {"gui/metadata.cpp", "game", "an element of the games' metadata file"},
    {"gui/theme-parser.cpp", "language", "an element of a theme's layout file"},
    {"gui/options.h", "mute", "the letters of a command code"},
};

// Code names a setting through its declaration: a declared key's text appears as a string only
// in the table, or where it is listed above as no key.
TEST(ConfigKeys, EveryKeyIsNamedThroughItsDeclaration) {
	std::set<std::string> declared;
	for (const Row &row : kRows)
		declared.insert(row.key->name);
	// Collects the entries of the list that a file really held. What is allowed but not used at
	// the end is out of date and fails below, so the list cannot outlive the code it excuses.
	std::set<std::pair<std::string, std::string>> allowed, used;
	for (const KeyText &k : kKeyTexts) {
		EXPECT_TRUE(declared.count(k.text)) << k.file << ": \"" << k.text << "\" is no declared key";
		allowed.insert({k.file, k.text});
	}
	int files = 0;
	forEachProductSource([&](const std::string &file, const std::string &s) {
		++files;
		if (file == "common/config-keys.h" || file == "common/config-keys.cpp")
			return;
		for (const auto &literal : stringLiterals(s)) {
			// The whole literal has to equal a key, case included: "shader" is caught, while a
			// longer text that merely contains the word is not.
			if (!declared.count(literal.second))
				continue;
			if (allowed.count({file, literal.second})) {
				used.insert({file, literal.second});
				continue;
			}
			ADD_FAILURE() << file << ":" << literal.first << ": \"" << literal.second
			              << "\" is a setting's key: name it through Settings::" << identifierOf(literal.second);
		}
	});
	EXPECT_GT(files, 500) << "the scan found the program's sources";
	for (const KeyText &k : kKeyTexts) {
		EXPECT_TRUE(used.count({k.file, k.text}))
		    << k.file << " no longer holds \"" << k.text << "\": take it off the list";
	}
}

// The scanner finds the strings the test needs and nothing else.
TEST(ConfigKeys, TheSourceScanReadsStringsOnly) {
	const std::string source = "// \"subtitles\" in a comment\n"
	                           "/* \"subtitles\"\n also */ int a = 1'000; char q = '\"';\n"
	                           "f(\"sub\\\"titles\", R\"x(raw \"one\")x\");\n"
	                           "g(\"last\");\n";
	const std::vector<std::pair<int, std::string>> expected = {{4, "sub\\\"titles"}, {4, "raw \"one\""}, {5, "last"}};
	EXPECT_EQ(stringLiterals(source), expected);
}

} // namespace
