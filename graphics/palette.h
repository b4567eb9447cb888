#ifndef GRAPHICS_PALETTE_H
#define GRAPHICS_PALETTE_H

#include "common/hashmap.h"
#include "common/types.h"

namespace Graphics {

enum ColorDistanceMethod {
	kColorDistanceEuclidean = 0, // dr² + dg² + db²
	kColorDistanceWeighted = 1,  // 3·dr² + 5·dg² + 2·db²
	kColorDistanceRedMean = 2    // weights that follow the mean of the two reds
};

// RGB entries, three bytes each, owned or borrowed.
class Palette {
public:
	explicit Palette(uint size);
	Palette(const byte *colors, uint size);
	// Wraps the caller's bytes without copying; frees them later (with free) only with YES.
	Palette(byte *data, uint size, DisposeAfterUse::Flag disposeAfterUse);
	Palette(const Palette &other);
	~Palette();
	Palette &operator=(const Palette &other);

	// The 16 EGA colours, as an owned copy: a borrowed built-in table could not take set().
	static Palette makeEGAPalette();

	uint size() const { return _size; }
	bool empty() const { return _size == 0; }
	const byte *data() const { return _data; }

	bool equals(const Palette &other) const;
	// True when this palette starts with all of the other's entries.
	bool contains(const Palette &other) const;

	void clear();
	// Shrinking keeps the storage; growing adds black entries, keeping the old ones on request.
	void resize(uint newSize, bool keepData);

	void set(uint entry, byte r, byte g, byte b) {
		assert(entry < _size);
		_data[entry * 3 + 0] = r;
		_data[entry * 3 + 1] = g;
		_data[entry * 3 + 2] = b;
	}
	void get(uint entry, byte &r, byte &g, byte &b) const {
		assert(entry < _size);
		r = _data[entry * 3 + 0];
		g = _data[entry * 3 + 1];
		b = _data[entry * 3 + 2];
	}

	void set(const byte *colors, uint start, uint num);
	void set(const Palette &p, uint start, uint num);
	void grab(byte *colors, uint start, uint num) const;
	void grab(Palette &p, uint start, uint num) const;

	// The index of the nearest of the first 256 entries (the ones a byte can name); the lowest
	// index among equals, 0 when empty.
	byte findBestColor(byte r, byte g, byte b, ColorDistanceMethod method = kColorDistanceRedMean) const;

	// The same over the first `count` entries (at most 256).
	byte findBestColor(uint count, byte r, byte g, byte b, ColorDistanceMethod method) const;

private:
	byte *_data;
	uint16 _size;
	DisposeAfterUse::Flag _disposeAfterUse;
};

// Maps true colours onto a palette of at most 256 entries, remembering every answer.
class PaletteLookup {
public:
	PaletteLookup();
	PaletteLookup(const byte *colors, uint count);

	// False, keeping the cache, when the palette already holds exactly these colours.
	bool setPalette(const byte *colors, uint count);

	byte findBestColor(byte r, byte g, byte b, ColorDistanceMethod method = kColorDistanceRedMean);

	// The palette index of each source colour (count entries, freed by the caller with
	// delete[]), or null when the palette already starts with these colours.
	uint32 *buildRemapTable(const byte *srcColors, uint count, ColorDistanceMethod method = kColorDistanceRedMean);

private:
	void sortByGreen();
	byte searchByGreen(byte r, byte g, byte b, ColorDistanceMethod method) const;

	Palette _palette;
	uint32 _paletteSize;
	byte _byGreen[256];
	Common::HashMap<int, byte> _cache;
};

} // namespace Graphics

#endif
