#include "common/config-keys.h"

#include "common/config-manager.h"
#include "common/path.h"
#include "common/platform.h"

#include <gtest/gtest.h>

#include <cctype>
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

struct Row {
	const char *id;
	const ConfigKey *key;
};

#define ROW(id, text, type, def, registered, gameMaySet) {#id, &Common::Settings::id},
const Row kRows[] = {COMMON_CONFIG_KEYS(ROW)};
#undef ROW

TEST(ConfigKeys, EachKeyIsDeclaredOnceUnderItsOwnIdentifier) {
	ASSERT_EQ(Common::Settings::kAllKeysCount, sizeof(kRows) / sizeof(kRows[0]));
	std::set<std::string> seen;
	for (const Row &row : kRows) {
		std::string lower = row.key->name;
		for (char &c : lower)
			c = (char)tolower((unsigned char)c);
		EXPECT_TRUE(seen.insert(lower).second) << row.key->name << " is declared twice";
		EXPECT_EQ(row.id, identifierOf(row.key->name));
		EXPECT_EQ(Common::Settings::findKey(row.key->name), row.key);
		EXPECT_EQ(Common::Settings::findFamily(row.key->name), nullptr) << row.key->name << " looks computed";
		if (row.key->registered == Common::ConfigDefault::kAtStart) {
			EXPECT_NE(row.key->defaultValue, nullptr) << row.key->name;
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
	for (const auto &row : rows)
		EXPECT_EQ(Common::Settings::gameMaySet(row.key), row.maySet) << row.key;
	for (const Row &row : kRows) {
		if (row.key->holdsPath()) {
			EXPECT_FALSE(Common::Settings::gameMaySet(row.key->name)) << row.key->name;
		}
	}
}

TEST(ConfigKeys, StartUpRegistersTheDeclaredDefaults) {
	Common::ConfigManager cfg;
	Common::Settings::registerStartDefaults(cfg);
	for (const Row &row : kRows) {
		const bool atStart = row.key->registered == Common::ConfigDefault::kAtStart;
		EXPECT_EQ(cfg.hasDefault(row.key->name), atStart) << row.key->name;
		if (atStart) {
			EXPECT_EQ(cfg.get(*row.key), row.key->defaultValue) << row.key->name;
		}
	}
	// The texts the typed registrations gave before the table held them.
	EXPECT_EQ(cfg.get(Common::Settings::kPlatform), Common::String::format("%i", (int)Common::kPlatformDOS));
	EXPECT_EQ(cfg.getPath(Common::Settings::kShader), Common::Path("default", Common::Path::kNoSeparator));
	EXPECT_TRUE(cfg.getPath(Common::Settings::kPath).empty());
	EXPECT_EQ(cfg.getInt(Common::Settings::kMusicVolume), 192);
}

TEST(ConfigKeys, ABoolIsReadOneWayThroughItsDeclaration) {
	Common::ConfigManager cfg;
	EXPECT_TRUE(cfg.getBool(Common::Settings::kShowHotspotText)) << "declared true, nothing registered";
	EXPECT_FALSE(cfg.getBool(Common::Settings::kTtsEnabled));
	EXPECT_FALSE(cfg.getBool(Common::Settings::kAudioOverride)) << "no declared default";
	cfg.registerDefault(Common::Settings::kGammaCorrection);
	EXPECT_TRUE(cfg.getBool(Common::Settings::kGammaCorrection));
	cfg.setBool("show_hotspot_text", false);
	EXPECT_FALSE(cfg.getBool(Common::Settings::kShowHotspotText));
	cfg.set("show_hotspot_text", "maybe");
	EXPECT_TRUE(cfg.getBool(Common::Settings::kShowHotspotText)) << "not a bool: the declared default";
}

// The calls that read or write a setting as a path, and whether the key is their last text.
const struct PathCall {
	const char *name;
	bool lastArgument;
} kPathCalls[] = {
    {"ConfMan.getPath(", false}, {"ConfMan.setPath(", false}, {"readPath(", false},      {"writePath(", false},
    {"loadPathSetting(", false}, {"savePathSetting(", false}, {"generateZipSet(", true},
};
const char kIdentifierChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

// Every key that a getPath or setPath call of the program (or one of the helpers that read and
// write paths) names, by its text or its identifier, is declared as a path.
TEST(ConfigKeys, EveryKeyReadAsAPathIsDeclaredAsOne) {
	std::map<std::string, const ConfigKey *> byId;
	for (const Row &row : kRows)
		byId[row.id] = row.key;
	int calls = 0;
	for (const char *area : {"audio", "backends", "base", "common", "engines", "graphics", "gui", "image", "math"}) {
		const fs::path root = fs::path(VANTREL_SOURCE_ROOT) / area;
		if (!fs::exists(root))
			continue;
		for (const fs::directory_entry &e : fs::recursive_directory_iterator(root)) {
			const std::string ext = e.path().extension().string();
			if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
				continue;
			std::ifstream in(e.path());
			std::stringstream text;
			text << in.rdbuf();
			const std::string s = text.str();
			for (const PathCall &call : kPathCalls) {
				for (size_t at = s.find(call.name); at != std::string::npos; at = s.find(call.name, at + 1)) {
					if (at > 0 && (isalnum((unsigned char)s[at - 1]) || s[at - 1] == '_'))
						continue;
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
						const size_t id = arg + 10;
						named = args.substr(id, args.find_first_not_of(kIdentifierChars, id) - id);
						key = byId.count(named) ? byId[named] : nullptr;
					}
					++calls;
					ASSERT_NE(key, nullptr) << e.path() << ": " << named << " is no declared key";
					EXPECT_TRUE(key->holdsPath()) << e.path() << ": " << key->name << " is read as a path";
				}
			}
		}
	}
	EXPECT_GT(calls, 20) << "the scan found the program's path reads";
}

} // namespace
