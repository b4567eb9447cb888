#ifndef ENGINES_QUARN_GFX_TRANSLATION_BUNDLE_H
#define ENGINES_QUARN_GFX_TRANSLATION_BUNDLE_H

// The Korean fan translation: a bundle of source texts and their translations, sorted by
// source text, with the ranges of sorted positions that each script of each room prints.

#include "common/types.h"

#include <map>
#include <vector>

namespace Quarn {

class TranslationBundle {
public:
	enum LoadResult { kNotABundle, kInvalid, kLoaded };
	struct Range {
		int32 min, max; // sorted positions, inclusive
	};

	// Reads a whole bundle file. kNotABundle: the magic is not there; kInvalid: a count,
	// position, range or offset points past what the file holds.
	LoadResult load(const byte *data, uint32 size);
	bool loaded() const { return !_lines.empty(); }
	int numLines() const { return (int)_lines.size(); }

	// The translation of text among the sorted positions of range (by the index, or taking
	// positions as line numbers); null when it is not there. steps counts the probes.
	const byte *search(const byte *text, Range range, bool useIndex, int *steps = nullptr) const;
	// The range a script key of a room prints; false when the bundle has none.
	bool rangeOf(int room, uint32 key, Range &out) const;

private:
	struct Line {
		uint32 source, translated; // offsets into _texts
	};
	std::vector<Line> _lines;
	std::vector<uint16> _index; // per sorted position, its line
	std::vector<byte> _texts;   // every text ends in a 0 inside
	std::map<int, std::map<uint32, Range>> _rooms;
};

} // namespace Quarn

#endif
