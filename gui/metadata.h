#ifndef GUI_METADATA_H
#define GUI_METADATA_H

// The game metadata that the icon packs carry: publishers, series and years of games and the
// display names of engines, series and publishers, read from their XML files for the
// launcher's grouping. Tables only grow; nothing is written back.

#include "common/formats/xmlparser.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/str.h"

namespace GUI {

struct MetadataGame {
	Common::String game_id, name, engine_id, company_id, moby_id, zoom_id, year, datafiles, series_id;
};

struct MetadataEngine {
	Common::String engine_id, name, alt_name;
	bool enabled = false;
};

struct MetadataSeries {
	Common::String series_id, name;
};

struct MetadataCompany {
	Common::String company_id, name, alt_name;
};

class MetadataParser : public Common::XMLParser {
public:
	template<class T>
	using Table = Common::HashMap<Common::String, T, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo>;

	MetadataParser() {}
	~MetadataParser() override {}

	// Reads every "*.xml" member at the top of the GUI's icon packs, under its icons lock.
	void loadIconPacks();

	Table<MetadataGame> _games; // "engine_id:id"
	Table<MetadataEngine> _engines;
	Table<MetadataSeries> _series;
	Table<MetadataCompany> _companies;

protected:
	void defineLayout() override;
	bool onKeyRead(ParserNode *node) override { return runLayoutCallback(node); }
	bool onKeyClosed(ParserNode *node) override;
	bool onText(Common::String &) override { return true; }
	bool isValidNameChar(char c) override;
	void cleanup() override {}
	bool onUnknownKey(ParserNode *) override { return false; }

private:
	bool handleKey_games(ParserNode *) { return true; }
	bool handleKey_game(ParserNode *) { return true; }
	bool handleKey_engines(ParserNode *) { return true; }
	bool handleKey_engine(ParserNode *) { return true; }
	bool handleKey_series(ParserNode *) { return true; }
	bool handleKey_serie(ParserNode *) { return true; }
	bool handleKey_companies(ParserNode *) { return true; }
	bool handleKey_company(ParserNode *) { return true; }
};

} // namespace GUI

#endif
