/*
 * Fills four lookup tables with game, engine, series and company records read from XML files in
 * the icon packs. loadIconPacks feeds one file after another to the inherited XML parser, which
 * follows the layout set up by defineLayout and reports finished keys to onKeyClosed, where the
 * records are stored. The tables carry over from file to file, so a later record replaces an
 * earlier one with the same key.
 */
#include "gui/metadata.h"

#include "common/archive.h"
#include "common/mutex.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "gui/gui-manager.h"

namespace GUI {

// Each record key opens inside its list key, so two endKey calls are needed to get back to the top
// level before the next list is declared.
void MetadataParser::defineLayout() {
	beginLayout();
	declareKey("games", &MetadataParser::handleKey_games);
	declareKey("game", &MetadataParser::handleKey_game);
	for (const char *name : {"id", "name", "engine_id", "company_id", "moby_id"})
		declareProperty(name, true);
	declareProperty("year", false);
	declareProperty("datafiles", true);
	declareProperty("wikipedia_page", true);
	declareProperty("series_id", true);
	for (const char *name : {"steam_id", "gog_id", "zoom_id", "additional_stores"})
		declareProperty(name, false);
	endKey();
	endKey();

	declareKey("engines", &MetadataParser::handleKey_engines);
	declareKey("engine", &MetadataParser::handleKey_engine);
	for (const char *name : {"id", "name", "alt_name", "enabled"})
		declareProperty(name, true);
	endKey();
	endKey();

	declareKey("series", &MetadataParser::handleKey_series);
	declareKey("serie", &MetadataParser::handleKey_serie);
	declareProperty("id", true);
	declareProperty("name", true);
	endKey();
	endKey();

	declareKey("companies", &MetadataParser::handleKey_companies);
	declareKey("company", &MetadataParser::handleKey_company);
	for (const char *name : {"id", "name", "alt_name"})
		declareProperty(name, true);
	endKey();
	endKey();
	endLayout();
}

bool MetadataParser::isValidNameChar(char c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool MetadataParser::onKeyClosed(ParserNode *node) {
	const Common::StringMap &v = node->values;
	auto get = [&v](const char *name) {
		Common::String out;
		v.tryGetVal(name, out);
		return out;
	};
	if (node->name == "game") {
		// The initialisers go by position and must follow the field order of MetadataGame; two
		// swapped strings would still compile. A property the node lacks becomes an empty string.
		MetadataGame g{get("id"),      get("name"), get("engine_id"), get("company_id"), get("moby_id"),
		               get("zoom_id"), get("year"), get("datafiles"), get("series_id")};
		// Engine id "scumm" and game id "monkey" give the key "scumm:monkey", so equal game ids of
		// two engines do not collide.
		_games.setVal(Common::String::format("%s:%s", g.engine_id.c_str(), g.game_id.c_str()), g);
	} else if (node->name == "engine") {
		MetadataEngine e{get("id"), get("name"), get("alt_name"), true};
		_engines.setVal(e.engine_id, e);
	} else if (node->name == "serie") {
		MetadataSeries s{get("id"), get("name")};
		_series.setVal(s.series_id, s);
	} else if (node->name == "company") {
		MetadataCompany c{get("id"), get("name"), get("alt_name")};
		_companies.setVal(c.company_id, c);
	}
	return true;
}

void MetadataParser::loadIconPacks() {
	Common::StackLock lock(g_gui.getIconsMutex());
	Common::ArchiveMemberList members;
	g_gui.getIconsSet().listMatchingMembers(members, Common::Path("*.xml"), false);
	for (const Common::ArchiveMemberPtr &member : members) {
		const Common::String name = member->getDisplayName().encode();
		if (!loadStream(member->createReadStream(), "File Stream")) {
			warning("Failed to load XML file '%s'", name.c_str());
			close();
			continue;
		}
		// Records are stored as soon as their key closes, so those read before a parse error stay
		// in the tables.
		if (!parse())
			warning("Failed to parse XML file '%s'", name.c_str());
		close();
	}
}

} // namespace GUI
