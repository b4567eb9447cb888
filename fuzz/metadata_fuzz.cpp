// Parses the input as a game metadata file, twice into the same tables (as the launcher reads
// one pack after another), and reads every record it kept.
#include "gui/metadata.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	GUI::MetadataParser parser;
	for (int pass = 0; pass < 2; ++pass) {
		parser.loadBuffer(input, (uint32)size);
		parser.parse();
		parser.close();
	}
	size_t total = 0;
	for (auto it = parser._games.begin(); it != parser._games.end(); ++it)
		total += it->_value.game_id.size() + it->_value.year.size() + it->_key.size();
	for (auto it = parser._engines.begin(); it != parser._engines.end(); ++it)
		if (!it->_value.enabled)
			abort();
	for (auto it = parser._series.begin(); it != parser._series.end(); ++it)
		total += it->_value.name.size();
	for (auto it = parser._companies.begin(); it != parser._companies.end(); ++it)
		total += it->_value.alt_name.size();
	return total == (size_t)-1;
}
