// Reading 5,000 game records of the launcher's metadata, as the icon packs carry them: our
// reader filling its tables, against libxml2's xmlReadMemory of the same bytes with each
// record's attributes copied out.
#include "gui/metadata.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#ifdef HAVE_PEER_LIBXML_2_0
#include <libxml/parser.h>
#endif

namespace {

// Builds one XML text in memory and has both parsers read it from the same bytes, each pass
// starting with an empty parser or list. Each side reports how many records it ended up with in
// the "games" counter, so a parser that drops some can be told from one that is merely fast.
const int kRecords = 5000;

const std::string &document() {
	static std::string doc;
	// The text is never empty once built, so this test makes later calls return the same string.
	if (doc.empty()) {
		doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<games>\n";
		for (int i = 0; i < kRecords; ++i) {
			const std::string n = std::to_string(i);
			// The remainders make records share companies, years and series: record 4999 gets
			// company39, 2004 and series49. The ampersand in the name has to be escaped for the
			// text to be well-formed.
			doc += "\t<game id=\"game" + n + "\" name=\"The Game Number " + n +
			       " &amp; Friends\" engine_id=\"quarn\" company_id=\"company" + std::to_string(i % 40) +
			       "\" moby_id=\"" + n + "\" year=\"" + std::to_string(1985 + i % 20) +
			       "\" datafiles=\"\" wikipedia_page=\"\" series_id=\"series" + std::to_string(i % 90) + "\" />\n";
		}
		doc += "</games>\n";
	}
	return doc;
}

void metadataOurs(benchmark::State &state) {
	const std::string &doc = document();
	size_t games = 0;
	for (auto _ : state) {
		GUI::MetadataParser parser;
		parser.loadBuffer((const byte *)doc.data(), (uint32)doc.size());
		if (!parser.parse())
			state.SkipWithError("parse failed");
		games = parser._games.size();
	}
	state.counters["games"] = double(games);
	state.SetBytesProcessed(state.iterations() * (int64_t)doc.size());
}
BENCHMARK(metadataOurs)->Name("metadata_5000_games/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_LIBXML_2_0
// Filled by position in metadataPeer; as all the fields are strings, a changed order would still
// compile and put values in the wrong place.
struct PeerGame {
	std::string id, name, engine, company, moby, year, datafiles, series;
};

// xmlGetProp returns an allocated copy that the caller must free, or null for a missing attribute,
// which becomes an empty string here just like an attribute present but empty.
std::string attribute(xmlNode *node, const char *name) {
	xmlChar *v = xmlGetProp(node, (const xmlChar *)name);
	std::string out = v ? (const char *)v : "";
	xmlFree(v);
	return out;
}

void metadataPeer(benchmark::State &state) {
	const std::string &doc = document();
	size_t games = 0;
	for (auto _ : state) {
		// The file name only labels the document in libxml2's messages; nothing is opened.
		xmlDoc *d = xmlReadMemory(doc.data(), (int)doc.size(), "games.xml", nullptr, XML_PARSE_NONET);
		if (!d) {
			state.SkipWithError("libxml2 refused the text");
			break;
		}
		std::vector<PeerGame> list;
		// The line breaks and tabs between records are text nodes among the root's children, so
		// only element nodes are taken.
		for (xmlNode *n = xmlDocGetRootElement(d)->children; n; n = n->next)
			if (n->type == XML_ELEMENT_NODE)
				list.push_back({attribute(n, "id"), attribute(n, "name"), attribute(n, "engine_id"),
				                attribute(n, "company_id"), attribute(n, "moby_id"), attribute(n, "year"),
				                attribute(n, "datafiles"), attribute(n, "series_id")});
		games = list.size();
		benchmark::DoNotOptimize(list.data());
		// The list holds its own copies of the strings, so the tree can go first; freeing it is
		// part of the timed pass.
		xmlFreeDoc(d);
	}
	state.counters["games"] = double(games);
	state.SetBytesProcessed(state.iterations() * (int64_t)doc.size());
}
BENCHMARK(metadataPeer)->Name("metadata_5000_games/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace
