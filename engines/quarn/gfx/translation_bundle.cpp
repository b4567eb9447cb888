/*
 * Parses a bundle held in memory and finds translations in it by binary search. load fills local
 * tables while checking them and swaps them in only at the end, so a failed load leaves the object
 * empty. rangeOf turns a room and script key into a span of positions for the caller to hand to
 * search, which relies on the offsets and the final 0 that load has checked.
 */
#include "engines/quarn/gfx/translation_bundle.h"

#include "common/endian.h"
#include "common/util.h"

#include <string.h>

namespace Quarn {

namespace {

const char kMagic[] = "VNTRTRS ";

// Reads little-endian fields and remembers whether one ran past the end.
struct Reader {
	const byte *data;
	uint32 size, pos = 0;
	bool overrun = false;
	// pos never passes size, so the subtraction cannot wrap. overrun is sticky: after one failed
	// read the later ones give 0 and leave pos alone, so load can test it after a run of fields.
	bool has(uint32 n) {
		if (size - pos < n)
			overrun = true;
		return !overrun;
	}
	uint8 u8() { return has(1) ? data[pos++] : 0; }
	uint16 u16() {
		if (!has(2))
			return 0;
		pos += 2;
		return READ_LE_UINT16(data + pos - 2);
	}
	uint32 u32() {
		if (!has(4))
			return 0;
		pos += 4;
		return READ_LE_UINT32(data + pos - 4);
	}
};

// A script text's length: an escape counts whole (its argument bytes may be 0) while it ends
// before end; without an end, a 0 inside an escape ends the text.
size_t textLength(const byte *p, const byte *end) {
	size_t len = 0;
	while (p[len] && (!end || p + len < end)) {
		if (p[len] != 0xFF) {
			++len;
			continue;
		}
		// With end given, the byte after 0xFF is still readable, because search passes the address
		// of the final 0 as end.
		const byte code = p[len + 1];
		// The lengths include the 0xFF and its code: FF 01 takes two bytes, FF 04 and its two
		// argument bytes take four.
		const size_t n = code == 1 || code == 2 || code == 3 || code == 8 ? 2 : 4;
		if (end) {
			if (p + len + n >= end)
				break;
		} else {
			size_t k = 1;
			while (k < n && p[len + k])
				++k;
			if (k < n)
				return len + k;
		}
		len += n;
	}
	return len;
}

} // namespace

TranslationBundle::LoadResult TranslationBundle::load(const byte *data, uint32 size) {
	_lines.clear();
	_index.clear();
	_texts.clear();
	_rooms.clear();
	if (!data || size < 8 || memcmp(data, kMagic, 8) != 0)
		return kNotABundle;

	Reader in = {data, size, 8};
	const uint16 n = in.u16();
	std::vector<Line> lines(n);
	std::vector<uint16> index(n, 0);
	std::vector<bool> taken(n, false);
	for (uint16 i = 0; i < n && !in.overrun; ++i) {
		const uint16 pos = in.u16();
		lines[i].source = in.u32();
		lines[i].translated = in.u32();
		// Distinct positions below n make index a permutation; with n = 3, the positions 2, 0, 2
		// are refused at the third entry.
		if (pos >= n || taken[pos])
			return kInvalid;
		taken[pos] = true;
		index[pos] = i;
	}
	for (bool t : taken)
		if (!t)
			return kInvalid;

	std::map<int, std::map<uint32, Range>> rooms;
	const uint8 numRooms = in.u8();
	for (int r = 0; r < numRooms && !in.overrun; ++r) {
		const uint8 room = in.u8();
		const uint16 numRanges = in.u16();
		for (int k = 0; k < numRanges && !in.overrun; ++k) {
			const uint32 key = in.u32();
			const uint16 min = in.u16(), max = in.u16();
			// Only the two ends are checked: min above max passes and is an empty range to search.
			if (min >= n || max >= n)
				return kInvalid;
			rooms[room][key] = Range{min, max};
		}
	}
	if (in.overrun)
		return kInvalid;

	// Every text must end inside the file: offsets from the text area on, and a 0 at its end.
	const uint32 start = in.pos;
	if (n && (start >= size || data[size - 1] != 0))
		return kInvalid;
	for (Line &l : lines) {
		if (l.source < start || l.source >= size || l.translated < start || l.translated >= size)
			return kInvalid;
		l.source -= start;
		l.translated -= start;
	}
	_texts.assign(data + start, data + size);
	_lines.swap(lines);
	_index.swap(index);
	_rooms.swap(rooms);
	return kLoaded;
}

const byte *TranslationBundle::search(const byte *text, Range range, bool useIndex, int *steps) const {
	int lo = MAX<int32>(range.min, 0), hi = MIN<int32>(range.max, (int32)_lines.size() - 1);
	int probes = 0;
	const size_t textLen = textLength(text, nullptr);
	const byte *end = _texts.data() + _texts.size();
	while (hi >= lo) {
		++probes;
		const int mid = (lo + hi) / 2;
		const Line &line = _lines[useIndex ? _index[mid] : mid];
		const byte *source = _texts.data() + line.source;
		// The extra byte takes in the terminator of the shorter text, so a prefix sorts first:
		// "AB" against "ABC" compares three bytes, and 0 is below C.
		const size_t n = MIN(textLen, textLength(source, end - 1)) + 1;
		const int cmp = memcmp(text, source, n);
		if (cmp == 0) {
			if (steps)
				*steps = probes;
			return _texts.data() + line.translated;
		}
		if (cmp < 0)
			hi = mid - 1;
		else
			lo = mid + 1;
	}
	if (steps)
		*steps = probes;
	return nullptr;
}

bool TranslationBundle::rangeOf(int room, uint32 key, Range &out) const {
	const auto r = _rooms.find(room);
	if (r == _rooms.end())
		return false;
	const auto k = r->second.find(key);
	if (k == r->second.end())
		return false;
	out = k->second;
	return true;
}

} // namespace Quarn
