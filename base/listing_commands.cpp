// Commands that print what the program knows: targets, games, engines, debug channels,
// statistics and music devices.
#include "base/game_commands.h"

#include "audio/musicplugin.h"
#include "base/commandLine.h"
#include "base/engine_manager.h"
#include "base/music_manager.h"
#include "base/plugins.h"
#include "common/algorithm.h"
#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/system.h"
#include "common/tokenizer.h"
#include "engines/metaengine.h"
#include "engines/savestate.h"
#include "gui/theme-engine.h"

#include <cstdio>

namespace Base {

namespace {

// The global channels, in the order the listing shows them.
const Common::DebugChannelDef kGlobalChannels[] = {
    {Common::kDebugGlobalEventRec, "eventrec", "Event recorder debug level"},
    {Common::kDebugGlobalDetection, "detection", "debug messages for advancedDetector"},
    {Common::kDebugGlobalMainGUI, "maingui", "debug messages for GUI"},
    {Common::kDebugGlobalMacGUI, "macgui", "debug messages for MacGUI"},
    {Common::kDebugGlobalMacToolbox, "mactoolbox", "debug messages for MacToolbox"},
    {Common::kDebugGlobalGraphics, "ggraphics", "debug messages for global graphics"},
    {Common::kDebugGlobalVideo, "gvideo", "debug messages for global video"},
    {Common::kDebugGlobalAudio, "gaudio", "debug messages for global audio"},
    {Common::kDebugGlobalImGui, "imgui", "Show ImGui debug window (if available)"},
    DEBUG_CHANNEL_END};

// The rule is kept out of this header, unlike in the games and engines headers, because
// printChannels draws it anew above each engine's block.
const char *const kFlagsHeader = "Flag name       Flag description                                           \n";
const char *const kFlagsRule = "--------------- ------------------------------------------------------\n";
const char *const kGamesHeader =
    "Game ID                        Full Title                                                 \n"
    "------------------------------ -----------------------------------------------------------\n";
const char *const kEnginesHeader = "Engine ID       Engine Name                                           \n"
                                   "--------------- ------------------------------------------------------\n";
// Column widths 15, 13, 13 and 13, which the row and total formats in printStats must match.
const char *const kStatsRule = "--------------- ------------- ------------- -------------\n";

// Splits a comma-separated list of engine IDs. An empty result means "no filter" to the callers,
// so both "" and "," select everything. Spaces are kept: "a, b" gives "a" and " b", and the second
// will not equal the ID "b".
Common::StringArray splitFilter(const Common::String &filter) {
	Common::StringArray out;
	Common::StringTokenizer tokenizer(filter, ",");
	while (!tokenizer.empty()) {
		Common::String piece = tokenizer.nextToken();
		// An empty piece would make the list non-empty and so turn filtering on, with an ID that
		// only a target of unknown engine could match.
		if (!piece.empty())
			out.push_back(piece);
	}
	return out;
}

// Returns false for an empty list, so callers test filter.empty() first; without that test an
// absent filter would hide everything.
bool inFilter(const Common::StringArray &filter, const Common::String &id) {
	for (const Common::String &f : filter) {
		if (f == id)
			return true;
	}
	return false;
}

// Writes JSON entries: the first after "\n", every later one after ",\n".
class JsonList {
public:
	void entry(const Common::String &key, const Common::String &value) {
		separator();
		printf("  \"%s\": \"%s\"", jsonEscape(key).c_str(), jsonEscape(value).c_str());
	}
	// Writes what goes before an entry, so no entry needs to know whether another follows and the
	// last one gets no trailing comma. Call it once per entry: directly when the value is a nested
	// object, through entry() when it is a string.
	void separator() {
		fputs(_first ? "\n" : ",\n", stdout);
		_first = false;
	}
	// These two hold no state, so they can run before the list object exists. With no entries
	// between them the output is "{", a newline and "}", still a valid empty object.
	static void open() { fputs("{", stdout); }
	static void close() { fputs("\n}\n", stdout); }

private:
	bool _first = true;
};

struct Target {
	Common::String name, description, engineId, gameId;
	// Name and description laid out as in the text listing: it decides the order of both outputs
	// and is itself the printed line in text mode.
	Common::String sortKey;
};

// Prints a rule, the engine's ID and name, then its channels. The loop stops at the entry whose
// channel is 0; an engine that returns a null table gets just the heading.
void printChannels(const MetaEngineDetection &engine) {
	fputs(kFlagsRule, stdout);
	printf("ID=%-12s Name=%s\n", engine.getName(), engine.getEngineName());
	for (const Common::DebugChannelDef *c = engine.getDebugChannels(); c && c->channel; ++c)
		printf("%-15s %s\n", c->name, c->description);
}

} // namespace

// Replaces control characters with '?' so that a name or description cannot break the table or
// drive the terminal: "a", tab, "b" becomes "a?b". The length in bytes stays the same.
Common::String printableText(const Common::String &text) {
	Common::String out = text;
	for (uint i = 0; i < out.size(); ++i) {
		// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
		// there, compare below 0x20 and be replaced.
		if ((byte)out[i] < 0x20 || out[i] == 0x7F)
			out.setChar('?', i);
	}
	return out;
}

// Escapes text for use inside a JSON string; the caller supplies the surrounding quotes. Bytes
// from 0x80 up pass through unchanged, so UTF-8 text stays UTF-8.
Common::String jsonEscape(const Common::String &text) {
	Common::String out;
	for (uint i = 0; i < text.size(); ++i) {
		// Unsigned for the same reason as in printableText: a negative value would pass the test
		// against 0x20 and be written as an escape.
		const byte c = text[i];
		switch (c) {
			case '"':
				out += "\\\"";
				break;
			case '\\':
				out += "\\\\";
				break;
			case '\n':
				out += "\\n";
				break;
			case '\r':
				out += "\\r";
				break;
			case '\t':
				out += "\\t";
				break;
			case '\b':
				out += "\\b";
				break;
			case '\f':
				out += "\\f";
				break;
			default:
				if (c < 0x20)
					out += Common::String::format("\\u%04x", c);
				else
					out += (char)c;
		}
	}
	return out;
}

// Works in two passes: the first completes, filters and collects the configured targets, the
// second prints them, since sorting needs the whole set.
void listTargets(const Common::String &engineFilter, bool json) {
	const Common::StringArray filter = splitFilter(engineFilter);
	if (json)
		JsonList::open();
	else
		fputs("Target               Description                                           \n"
		      "-------------------- ------------------------------------------------------\n",
		      stdout);

	Common::Array<Target> targets;
	const Common::ConfigManager::DomainMap &domains = ConfMan.getGameDomains();
	for (Common::ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it) {
		Target t;
		t.name = it->_key;
		it->_value.tryGetVal(Settings::kDescription, t.description);
		it->_value.tryGetVal(Settings::kEngineid, t.engineId);
		it->_value.tryGetVal(Settings::kGameid, t.gameId);
		// Values stored in the configuration win; the engine manager is asked only when one is
		// missing, and fills just the empty fields.
		if (t.description.empty() || t.engineId.empty() || t.gameId.empty()) {
			QualifiedGameDescriptor g = EngineMan.findTarget(t.name);
			if (t.description.empty())
				t.description = g.description;
			if (t.engineId.empty())
				t.engineId = g.engineId;
			if (t.gameId.empty())
				t.gameId = g.gameId;
		}
		if (t.description.empty())
			t.description = "<Unknown game>";
		// Must come after the lookup above, or a target whose engine ID is not stored would be
		// dropped. A target whose engine stays unknown matches no filter.
		if (!filter.empty() && !inFilter(filter, t.engineId))
			continue;
		// A name longer than 20 characters is not cut; it pushes its description to the right.
		t.sortKey = Common::String::format("%-20s %s", t.name.c_str(), t.description.c_str());
		targets.push_back(t);
	}
	// Byte order, so capitals sort before small letters. The padding puts a short name before a
	// longer one that starts with it: after "sky" comes a space (0x20), below the '-' of "sky-cd".
	Common::sort(targets.begin(), targets.end(),
	             [](const Target &a, const Target &b) { return strcmp(a.sortKey.c_str(), b.sortKey.c_str()) < 0; });

	JsonList list;
	for (const Target &t : targets) {
		if (!json) {
			// Cleaned only on output, so the sort above compares the real bytes.
			printf("%s\n", printableText(t.sortKey).c_str());
			continue;
		}
		// The value is an object here, which entry() would put in quotes, so the separator is
		// written by hand.
		list.separator();
		printf("  \"%s\": {\n", jsonEscape(t.name).c_str());
		printf("    \"description\": \"%s\",\n", jsonEscape(t.description).c_str());
		printf("    \"engineId\": \"%s\",\n", jsonEscape(t.engineId).c_str());
		printf("    \"gameId\": \"%s\"\n", jsonEscape(t.gameId).c_str());
		// No newline: the next separator() or close() begins with what ends this line.
		fputs("  }", stdout);
	}
	if (json)
		JsonList::close();
}

// Goes through the engine plugins but takes the games from the detection plugin of the same name,
// as the game tables belong to MetaEngineDetection. An engine without a detection plugin is left
// out.
void listGames(const Common::String &engineFilter, bool json) {
	const Common::StringArray filter = splitFilter(engineFilter);
	if (json)
		JsonList::open();
	else
		fputs(kGamesHeader, stdout);
	JsonList list;
	const PluginList &plugins = PluginMan.getPlugins(PLUGIN_TYPE_ENGINE);
	for (const Plugin *plugin : plugins) {
		if (!filter.empty() && !inFilter(filter, plugin->getName()))
			continue;
		const Plugin *detection = EngineMan.findDetectionPlugin(plugin->getName());
		if (!detection)
			continue;
		const MetaEngineDetection &engine = detection->get<MetaEngineDetection>();
		for (const PlainGameDescriptor &g : engine.getSupportedGames()) {
			const Common::String id = Common::String::format("%s:%s", engine.getName(), g.gameId);
			if (json)
				list.entry(id, g.description);
			else
				printf("%-30s %s\n", id.c_str(), printableText(g.description).c_str());
		}
	}
	if (json)
		JsonList::close();
}

// Walks the detection plugins directly, so unlike listGames it also shows games whose engine
// plugin is not present.
void listAllGames(const Common::String &engineFilter) {
	const Common::StringArray filter = splitFilter(engineFilter);
	fputs(kGamesHeader, stdout);
	for (const Plugin *plugin : EngineMan.getPlugins(PLUGIN_TYPE_ENGINE_DETECTION)) {
		const MetaEngineDetection &engine = plugin->get<MetaEngineDetection>();
		if (!filter.empty() && !inFilter(filter, engine.getName()))
			continue;
		// The formatted ID is a temporary; it lives until the printf statement ends, which keeps
		// its c_str() valid for the call.
		for (const PlainGameDescriptor &g : engine.getSupportedGames())
			printf("%-30s %s\n", Common::String::format("%s:%s", engine.getName(), g.gameId).c_str(),
			       printableText(g.description).c_str());
	}
}

// Lists engines that have both an engine plugin and a detection plugin; listAllEngines needs only
// the latter.
void listEngines(bool json) {
	if (json)
		JsonList::open();
	else
		fputs(kEnginesHeader, stdout);
	JsonList list;
	for (const Plugin *plugin : PluginMan.getPlugins(PLUGIN_TYPE_ENGINE)) {
		plugin->get<MetaEngine>();
		const Plugin *detection = EngineMan.findDetectionPlugin(plugin->getName());
		if (!detection)
			continue;
		const MetaEngineDetection &engine = detection->get<MetaEngineDetection>();
		if (json)
			list.entry(engine.getName(), engine.getEngineName());
		else
			printf("%-15s %s\n", engine.getName(), engine.getEngineName());
	}
	if (json)
		JsonList::close();
}

void listAllEngines() {
	fputs(kEnginesHeader, stdout);
	for (const Plugin *plugin : EngineMan.getPlugins(PLUGIN_TYPE_ENGINE_DETECTION)) {
		const MetaEngineDetection &engine = plugin->get<MetaEngineDetection>();
		printf("%-15s %s\n", engine.getName(), engine.getEngineName());
	}
}

// "global" is tested before the engines and selects the table at the top, printed without a
// header. Otherwise the ID must equal an engine's name exactly.
void listDebugFlags(const Common::String &engineId) {
	if (engineId == "global") {
		for (const Common::DebugChannelDef *c = kGlobalChannels; c->channel; ++c)
			printf("%-15s %s\n", c->name, c->description);
		return;
	}
	for (const Plugin *plugin : EngineMan.getPlugins(PLUGIN_TYPE_ENGINE_DETECTION)) {
		const MetaEngineDetection &engine = plugin->get<MetaEngineDetection>();
		if (engineId == engine.getName()) {
			// Printed once the engine is found, so an unknown ID yields just the message below.
			fputs(kFlagsHeader, stdout);
			printChannels(engine);
			return;
		}
	}
	printf("Cannot find engine %s\n", printableText(engineId).c_str());
}

void listAllDebugFlags() {
	fputs(kFlagsHeader, stdout);
	for (const Plugin *plugin : EngineMan.getPlugins(PLUGIN_TYPE_ENGINE_DETECTION))
		printChannels(plugin->get<MetaEngineDetection>());
}

void dumpAllDetectionEntries() {
	fputs("vantrel (\n", stdout);
	fputs("\tauthor \"vantrel\"\n", stdout);
	printf("\tversion \"%s\"\n", versionString().c_str());
	fputs(")\n\n", stdout);
	// Empties the stdio buffer before the engines write their entries, so the header comes first
	// whatever route their output takes.
	fflush(stdout);
	for (const Plugin *plugin : EngineMan.getPlugins(PLUGIN_TYPE_ENGINE_DETECTION))
		plugin->get<MetaEngineDetection>().dumpDetectionEntries();
}

// Three modes: an empty filter prints the totals alone, "all" a row per engine plus totals, and a
// list of IDs the rows of those engines, with totals unless the list has a single ID.
void printStats(const Common::String &engineFilter) {
	const bool totalsOnly = engineFilter.empty();
	const bool all = engineFilter == "all";
	// "all" must not reach splitFilter, where it would count as an engine ID and match no engine
	// of another name.
	const Common::StringArray filter = (totalsOnly || all) ? Common::StringArray() : splitFilter(engineFilter);
	fputs("Engines         Games         Variants      Added targets\n", stdout);
	fputs(kStatsRule, stdout);

	Common::HashMap<Common::String, int> targetCounts;
	int totalTargets = 0;
	const Common::ConfigManager::DomainMap &domains = ConfMan.getGameDomains();
	for (Common::ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it) {
		// The totals need just the number of targets, so that mode skips finding out each target's
		// engine.
		if (!totalsOnly) {
			Common::String engineId;
			it->_value.tryGetVal(Settings::kEngineid, engineId);
			if (engineId.empty())
				engineId = EngineMan.findTarget(it->_key).engineId;
			if (!filter.empty() && !inFilter(filter, engineId))
				continue;
			targetCounts[engineId]++;
		}
		// Counts targets whose engine has no detection plugin too. They get no row below, so with
		// "all" this total can exceed the sum of the column.
		++totalTargets;
	}

	int engines = 0, games = 0, variants = 0;
	bool lowerBound = false;
	for (const Plugin *plugin : EngineMan.getPlugins(PLUGIN_TYPE_ENGINE_DETECTION)) {
		const MetaEngineDetection &engine = plugin->get<MetaEngineDetection>();
		if (!filter.empty() && !inFilter(filter, engine.getName()))
			continue;
		const int g = engine.getSupportedGames().size();
		const int v = engine.getGameVariantCount();
		++engines;
		games += g;
		// -1 means the engine gives no variant count. Its games are added instead and the total is
		// marked as a minimum: 25 variants from one engine plus 4 games from such an engine print
		// as "29+".
		if (v == -1) {
			variants += g;
			lowerBound = true;
		} else {
			variants += v;
		}
		if (totalsOnly)
			continue;
		// Asking contains first gives 0 for an engine without targets and keeps the lookup from
		// adding an entry to the map.
		const int targets = targetCounts.contains(engine.getName()) ? targetCounts[engine.getName()] : 0;
		if (v == -1)
			printf("%-15s %13d %13s %13d\n", engine.getName(), g, "?", targets);
		else
			printf("%-15s %13d %13d %13d\n", engine.getName(), g, v, targets);
	}

	// With one ID the total would repeat the single row. Pieces are counted, not engines found, so
	// an unknown ID leaves just the header.
	if (filter.size() == 1)
		return;
	if (!totalsOnly)
		fputs(kStatsRule, stdout);
	// One digit narrower than the plain format, so that the "+" fits in the 13-character column.
	if (lowerBound)
		printf("%15d %13d %12d+ %13d\n", engines, games, variants, totalTargets);
	else
		printf("%15d %13d %13d %13d\n", engines, games, variants, totalTargets);
}

void listSaves(const Common::String &game, Common::Error &err) {
	// Saves are listed through the save-file manager, which the backend brings.
	g_system->initBackend();
	// The loop over the targets switches the active domain; this name is put back at the end.
	const Common::String previousDomain = ConfMan.getActiveDomainName();

	// The names are copied out first because the steps below may change the configuration's
	// domains, which must not happen while iterating over them.
	Common::StringArray names;
	if (!game.empty()) {
		names.push_back(game);
	} else {
		const Common::ConfigManager::DomainMap &domains = ConfMan.getGameDomains();
		for (Common::ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it)
			names.push_back(it->_key);
	}

	struct GameTarget {
		Common::String name, engineId, gameId, description;
	};
	Common::Array<GameTarget> targets;
	for (const Common::String &name : names) {
		GameTarget t;
		t.name = name;
		QualifiedGameDescriptor g;
		// A configured target is upgraded before it is looked up, so the lookup sees the upgraded
		// entry. Any other name is treated as a game, and a temporary target is made for it; its
		// name replaces the given one.
		if (ConfMan.hasGameDomain(name)) {
			EngineMan.upgradeTargetIfNecessary(name);
			g = EngineMan.findTarget(name);
		} else {
			g = findQualifiedGame(name);
			// Reached only for a name given by the caller, which is then the sole entry, so
			// returning here abandons no other target.
			if (g.gameId.empty()) {
				err = Common::Error(Common::kEnginePluginNotFound,
				                    Common::String::format("target '%s'", printableText(name).c_str()));
				return;
			}
			t.name = createTemporaryTarget(g.engineId, g.gameId);
		}
		t.engineId = g.engineId;
		t.gameId = g.gameId;
		t.description = g.description;
		targets.push_back(t);
	}

	// Set once a table has been printed; it decides on the blank line between tables and on the
	// closing message.
	bool printed = false;
	for (const GameTarget &t : targets) {
		// Done before the engine is asked, so that settings it reads while listing saves come from
		// this target.
		ConfMan.setActiveDomain(t.name);
		const Plugin *plugin = PluginMan.findEnginePlugin(t.engineId);
		const Common::String target = printableText(t.name);
		if (!plugin) {
			// A target asked for by name makes a failure an error for the caller; when all targets
			// are listed, one failure must not stop the rest. It breaks instead of returning so
			// that the previous domain is still restored.
			if (!game.empty()) {
				err =
				    Common::Error(Common::kEnginePluginNotFound, Common::String::format("target '%s'", target.c_str()));
				break;
			}
			printf("EnginePlugin could not be loaded for target '%s'\n", target.c_str());
			continue;
		}
		MetaEngine &metaEngine = plugin->get<MetaEngine>();
		const Common::String qualified =
		    printableText(Common::String::format("%s:%s", t.engineId.c_str(), t.gameId.c_str()));
		if (!metaEngine.hasFeature(MetaEngine::kMetaFeatureListSaves)) {
			if (!game.empty()) {
				err = Common::Error(
				    Common::kEnginePluginNotSupportSaves,
				    Common::String::format("target '%s', gameid '%s'", target.c_str(), qualified.c_str()));
				break;
			}
			// Silent when listing everything: an engine that cannot list saves is no failure
			// there.
			continue;
		}
		const SaveStateList saves = metaEngine.listSaves(t.name.c_str());
		if (saves.empty()) {
			if (!game.empty())
				printf("There are no save states for target '%s' (gameid '%s'):\n", target.c_str(), qualified.c_str());
			continue;
		}
		if (printed)
			printf("\n");
		printf("Save states for target '%s' (gameid '%s'):\n", target.c_str(), qualified.c_str());
		printf("  Slot Description                                           \n"
		       "  ---- ------------------------------------------------------\n");
		for (const SaveStateDescriptor &save : saves)
			printf("  %-4d %s\n", save.getSaveSlot(), printableText(save.getDescription()).c_str());
		printed = true;
	}

	ConfMan.setActiveDomain(previousDomain);
	// Only for a run over all targets, as a named one has already had its own message or error. It
	// relies on the caller passing err in without an error.
	if (!printed && game.empty() && err.getCode() == Common::kNoError)
		printf("No save states could be found.\n");
	fflush(stdout);
}

void listThemes() {
	GUI::ThemeEngine::ThemeDescList themes;
	GUI::ThemeEngine::listUsableThemes(themes);
	fputs("Theme          Description\n", stdout);
	fputs("-------------- ------------------------------------------------\n", stdout);
	for (const GUI::ThemeEngine::ThemeDescriptor &theme : themes)
		printf("%-14s %s\n", theme.id.c_str(), theme.name.c_str());
}

void listAudioDevices() {
	fputs("ID                             Description\n", stdout);
	fputs("------------------------------ ------------------------------------------------\n", stdout);
	for (const Plugin *plugin : MusicMan.getPlugins()) {
		// One music plugin can offer several devices, and each gets its own line. The quotes
		// around the ID count towards the 30-character column.
		const MusicPluginObject &music = plugin->get<MusicPluginObject>();
		for (const MusicDevice &device : music.getDevices())
			printf("%-30s %s\n", Common::String::format("\"%s\"", device.getCompleteId().c_str()).c_str(),
			       device.getCompleteName().c_str());
	}
}

} // namespace Base
