/*
 * Stores RGB tables and finds the entry nearest to a colour. Palette works on a block of three
 * bytes per entry that it owns or borrows, and its plain search walks the entries in index order.
 * PaletteLookup sits on top: it sorts the indices by green, searches outwards from the wanted
 * green and caches the answers. Its setPalette() has to refresh colours, order and cache together,
 * as an answer holds for just one set of colours. Both searches share colorDistance() and break
 * ties towards the lower index.
 */
#include "graphics/palette.h"

#include "common/textconsole.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Graphics {

namespace {

const byte kEGAPalette[16 * 3] = {
    0,   0,   0,   // black
    0,   0,   170, // blue
    0,   170, 0,   // green
    0,   170, 170, // cyan
    170, 0,   0,   // red
    170, 0,   170, // magenta
    170, 85,  0,   // brown
    170, 170, 170, // light grey
    85,  85,  85,  // dark grey
    85,  85,  255, // light blue
    85,  255, 85,  // light green
    85,  255, 255, // light cyan
    255, 85,  85,  // light red
    255, 85,  255, // light magenta
    255, 255, 85,  // yellow
    255, 255, 255, // white
};

// calloc zeroes the entries, so new ones are black, and it pairs with the free() that releases
// palette data. The callers pass a size above zero, since calloc(0, 3) may return null and trip
// the assert.
byte *allocateEntries(uint size) {
	byte *data = (byte *)calloc(size, 3);
	assert(data);
	return data;
}

} // namespace

Palette::Palette(uint size) : _data(nullptr), _size(0), _disposeAfterUse(DisposeAfterUse::YES) {
	assert(size <= 65535);
	_size = (uint16)size;
	if (_size)
		_data = allocateEntries(_size);
}

Palette::Palette(const byte *colors, uint size) : _data(nullptr), _size(0), _disposeAfterUse(DisposeAfterUse::YES) {
	assert(size <= 65535);
	if (colors && size) {
		_size = (uint16)size;
		_data = allocateEntries(_size);
		memcpy(_data, colors, (size_t)_size * 3);
	}
}

Palette::Palette(byte *data, uint size, DisposeAfterUse::Flag disposeAfterUse)
    : _data(data), _size(0), _disposeAfterUse(disposeAfterUse) {
	assert(size <= 65535);
	_size = (uint16)size;
}

Palette::Palette(const Palette &other) : _data(nullptr), _size(other._size), _disposeAfterUse(DisposeAfterUse::YES) {
	if (_size) {
		_data = allocateEntries(_size);
		memcpy(_data, other._data, (size_t)_size * 3);
	}
}

Palette::~Palette() {
	if (_disposeAfterUse == DisposeAfterUse::YES)
		::free(_data);
}

// The self test matters because the old block is freed before the copy is made. A palette that
// borrowed its bytes owns them after copying a non-empty one.
Palette &Palette::operator=(const Palette &other) {
	if (this == &other)
		return *this;
	if (_disposeAfterUse == DisposeAfterUse::YES)
		::free(_data);
	_data = nullptr;
	_size = other._size;
	if (_size) {
		_data = allocateEntries(_size);
		memcpy(_data, other._data, (size_t)_size * 3);
		_disposeAfterUse = DisposeAfterUse::YES;
	}
	return *this;
}

Palette Palette::makeEGAPalette() {
	return Palette(kEGAPalette, 16);
}

bool Palette::equals(const Palette &other) const {
	return _size == other._size && (_size == 0 || memcmp(_data, other._data, (size_t)_size * 3) == 0);
}

bool Palette::contains(const Palette &other) const {
	return _size >= other._size && (other._size == 0 || memcmp(_data, other._data, (size_t)other._size * 3) == 0);
}

void Palette::clear() {
	if (_disposeAfterUse == DisposeAfterUse::YES)
		::free(_data);
	_data = nullptr;
	_size = 0;
}

// Cut-off entries do not come back: going from 256 to 16 and then to 32 copies 16 entries and
// leaves 16 to 31 black. Growing a borrowed palette moves it to a block of its own, so later
// changes no longer reach the caller's bytes.
void Palette::resize(uint newSize, bool keepData) {
	assert(newSize <= 65535);
	if (newSize <= _size) {
		_size = (uint16)newSize;
		return;
	}
	byte *data = allocateEntries(newSize);
	if (_size && keepData)
		memcpy(data, _data, (size_t)_size * 3);
	if (_disposeAfterUse == DisposeAfterUse::YES)
		::free(_data);
	_data = data;
	_size = (uint16)newSize;
	_disposeAfterUse = DisposeAfterUse::YES;
}

// start must name an existing entry even when num is 0, so an empty palette fails the assert.
void Palette::set(const byte *colors, uint start, uint num) {
	assert(start < _size && (start + num) <= _size);
	memcpy(_data + (size_t)start * 3, colors, (size_t)num * 3);
}

void Palette::set(const Palette &p, uint start, uint num) {
	assert(num <= p._size);
	set(p._data, start, num);
}

void Palette::grab(byte *colors, uint start, uint num) const {
	assert(start < _size && (start + num) <= _size);
	memcpy(colors, _data + (size_t)start * 3, (size_t)num * 3);
}

// Fills p from its entry 0 and does not enlarge it, so p must already hold num entries.
void Palette::grab(Palette &p, uint start, uint num) const {
	assert(num <= p._size);
	grab(p._data, start, num);
}

namespace {

uint32 colorDistance(ColorDistanceMethod method, const byte *entry, byte r, byte g, byte b) {
	const int dr = entry[0] - r;
	const int dg = entry[1] - g;
	const int db = entry[2] - b;
	switch (method) {
		case kColorDistanceEuclidean:
			return dr * dr + dg * dg + db * db;
		case kColorDistanceWeighted:
			return 3 * dr * dr + 5 * dg * dg + 2 * db * db;
		default: {
			// The red and blue weights follow the mean red and are scaled by 256. At mean 0 red
			// counts 512/256 = 2 and blue 767/256, almost 3; at mean 255 it is the other way
			// round. Shifting after the multiplication keeps the fraction of the weight.
			const int mean = (entry[0] + r) >> 1;
			return (((512 + mean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - mean) * db * db) >> 8);
		}
	}
}

// The green term alone, which no measure's distance falls below.
uint32 greenBound(ColorDistanceMethod method, int dg) {
	// These weights must match the green terms in colorDistance(): a larger one would make
	// searchByGreen() stop before a nearer entry.
	switch (method) {
		case kColorDistanceEuclidean:
			return dg * dg;
		case kColorDistanceWeighted:
			return 5 * dg * dg;
		default:
			return 4 * dg * dg;
	}
}

} // namespace

byte Palette::findBestColor(byte r, byte g, byte b, ColorDistanceMethod method) const {
	return findBestColor(_size, r, g, b, method);
}

byte Palette::findBestColor(uint count, byte r, byte g, byte b, ColorDistanceMethod method) const {
	if (count > _size)
		count = _size;
	// A byte can only name the first 256 entries.
	if (count > 256)
		count = 256;
	if (count == 0 || method < kColorDistanceEuclidean || method > kColorDistanceRedMean)
		return 0;

	uint32 bestDistance = 0xFFFFFFFF;
	uint bestIndex = 0;
	const byte *entry = _data;
	for (uint i = 0; i < count; ++i, entry += 3) {
		if (entry[0] == r && entry[1] == g && entry[2] == b)
			return (byte)i;
		const uint32 distance = colorDistance(method, entry, r, g, b);
		if (distance < bestDistance) {
			bestDistance = distance;
			bestIndex = i;
		}
	}
	return (byte)bestIndex;
}

PaletteLookup::PaletteLookup() : _palette(256), _paletteSize(0) {}

PaletteLookup::PaletteLookup(const byte *colors, uint count) : _palette(256), _paletteSize(0) {
	assert(count <= 256);
	if (count) {
		_palette.set(colors, 0, count);
		_paletteSize = count;
	}
	sortByGreen();
}

// Has to run after a change of _palette or _paletteSize, since searchByGreen() bisects this order.
void PaletteLookup::sortByGreen() {
	for (uint i = 0; i < _paletteSize; ++i)
		_byGreen[i] = (byte)i;
	const byte *data = _palette.data();
	std::stable_sort(_byGreen, _byGreen + _paletteSize,
	                 [data](byte a, byte b) { return data[3 * a + 1] < data[3 * b + 1]; });
}

// The entries in green order, searched outwards from the colour's green: a side stops once its
// green term alone passes the best distance. Ties go to the lower index, as the plain search's.
byte PaletteLookup::searchByGreen(byte r, byte g, byte b, ColorDistanceMethod method) const {
	const byte *data = _palette.data();
	const int count = (int)_paletteSize;
	// hi is the first entry with at least the wanted green, lo the one before it. Searching
	// (0,0,0), (0,90,0), (0,170,0) for (0,100,0) with the Euclidean measure, hi gives 4900, lo
	// gives 100, and the next lo is dropped unmeasured because its green term is 10000.
	int hi = (int)(std::lower_bound(_byGreen, _byGreen + count, g,
	                                [data](byte index, byte green) { return data[3 * index + 1] < green; }) -
	               _byGreen);
	int lo = hi - 1;
	uint32 bestDistance = 0xFFFFFFFF;
	uint bestIndex = 0;
	const auto consider = [&](int at) {
		const byte index = _byGreen[at];
		const uint32 distance = colorDistance(method, data + 3 * index, r, g, b);
		if (distance < bestDistance || (distance == bestDistance && index < bestIndex)) {
			bestDistance = distance;
			bestIndex = index;
		}
	};
	while (lo >= 0 || hi < count) {
		if (hi < count) {
			// An equal bound goes on, because an entry at the same distance may have a lower
			// index.
			if (greenBound(method, data[3 * _byGreen[hi] + 1] - g) > bestDistance)
				hi = count;
			else
				consider(hi++);
		}
		if (lo >= 0) {
			if (greenBound(method, data[3 * _byGreen[lo] + 1] - g) > bestDistance)
				lo = -1;
			else
				consider(lo--);
		}
	}
	return (byte)bestIndex;
}

bool PaletteLookup::setPalette(const byte *colors, uint count) {
	assert(count <= 256);
	if (count == _paletteSize && (count == 0 || memcmp(_palette.data(), colors, (size_t)count * 3) == 0))
		return false;
	_paletteSize = count;
	// A shorter palette leaves old colours behind it in _palette; _paletteSize keeps them out of
	// the search and the comparisons.
	if (count)
		_palette.set(colors, 0, count);
	sortByGreen();
	_cache.clear();
	return true;
}

byte PaletteLookup::findBestColor(byte r, byte g, byte b, ColorDistanceMethod method) {
	if (_paletteSize == 0) {
		warning("PaletteLookup::findBestColor(): Palette was not set");
		return 0;
	}
	// The method is part of the key: one colour may have a different nearest entry per measure.
	const int key = ((int)(method & 3) << 24) | (r << 16) | (g << 8) | b;
	// The key gives method, red, green and blue a byte each: method 2 with (1, 2, 3) is
	// 0x02010203.
	if (_cache.contains(key))
		return _cache.getVal(key);
	// Only the entries of the palette that was set: the rest are not the caller's colours.
	const byte index = method >= kColorDistanceEuclidean && method <= kColorDistanceRedMean
	                       ? searchByGreen(r, g, b, method)
	                       : _palette.findBestColor(_paletteSize, r, g, b, method);
	_cache[key] = index;
	return index;
}

uint32 *PaletteLookup::buildRemapTable(const byte *srcColors, uint count, ColorDistanceMethod method) {
	// Null also comes back for a count of 0. A source longer than the palette gets a table even if
	// it starts with the same colours.
	if (count <= _paletteSize && (count == 0 || memcmp(_palette.data(), srcColors, (size_t)count * 3) == 0))
		return nullptr;
	uint32 *map = new uint32[count];
	for (uint i = 0; i < count; ++i)
		map[i] = findBestColor(srcColors[i * 3], srcColors[i * 3 + 1], srcColors[i * 3 + 2], method);
	return map;
}

} // namespace Graphics
