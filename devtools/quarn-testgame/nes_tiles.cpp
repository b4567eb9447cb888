/*
 * Cuts pictures of palette entries into 8 x 8 tiles and writes the byte blocks of rooms, objects,
 * title screens and sparkles. The room, object and title builders run checkPicture first; tileOf
 * then numbers each cell, adding a pattern to NESTiles only when it is not there yet. A room and
 * its objects share tiles by passing the same NESTiles, and nesTileData belongs after the last of
 * them because it writes the patterns gathered so far. Builders that fail return false with the
 * reason in error.
 */
#include "nes_tiles.h"

namespace testgame {

namespace {

const int kRows = 16;
const int kMaxWidth = 60;

// Literal runs of at most 127 bytes.
void literalRuns(const uint8_t *p, size_t n, Bytes &out) {
	while (n) {
		const size_t k = n < 127 ? n : 127;
		// Bit 7 marks a literal run and the low seven bits hold its length: 200 bytes become 0xFF
		// with 127 bytes, then 0xC9 with 73.
		out.push_back((uint8_t)(0x80 | k));
		out.insert(out.end(), p, p + k);
		p += k;
		n -= k;
	}
}

// The one sub-palette of the 16 x 16 square at pixel (x, y), or -1 when its pixels mix them.
int squareSubPalette(const Picture &pic, int x, int y) {
	// The upper two bits of an entry choose the sub-palette, the lower two the colour: 13 is
	// colour 1 of sub-palette 3.
	const int sub = pic.at(x, y) >> 2;
	for (int j = 0; j < 16; ++j)
		for (int i = 0; i < 16; ++i)
			if (pic.at(x + i, y + j) >> 2 != sub)
				return -1;
	return sub;
}

// The two bit planes of the 8 x 8 cell at pixel (x, y), the leftmost pixel in bit 7.
Bytes pattern(const Picture &pic, int x, int y) {
	Bytes t(16, 0);
	for (int r = 0; r < 8; ++r)
		for (int c = 0; c < 8; ++c) {
			const int v = pic.at(x + c, y + r) & 3;
			// The low bit goes to the first eight bytes and the high bit to the last eight, so a
			// leftmost pixel of value 2 sets only bit 7 of t[r + 8].
			t[r] |= (uint8_t)((v & 1) << (7 - c));
			t[r + 8] |= (uint8_t)((v >> 1) << (7 - c));
		}
	return t;
}

// The tile number of the 8 x 8 cell at pixel (x, y), adding its pattern when new.
int tileOf(const Picture &pic, int x, int y, NESTiles &tiles, std::string &error) {
	const Bytes t = pattern(pic, x, y);
	for (size_t i = 0; i < tiles.patterns.size(); ++i)
		if (tiles.patterns[i] == t)
			return tiles.first + (int)i;
	// Tile numbers are written as single bytes, so 255 is the last one. A repeated pattern returns
	// above and still works when the table is full.
	if (tiles.first + tiles.patterns.size() >= 256) {
		error = "the tiles do not fit the 256 of the pattern table";
		return -1;
	}
	tiles.patterns.push_back(t);
	return tiles.first + (int)tiles.patterns.size() - 1;
}

// The picture's tile numbers, each row of tiles one run-length stream.
bool tileRows(const Picture &pic, NESTiles &tiles, Bytes &out, std::string &error) {
	for (int r = 0; r < pic.height / 8; ++r) {
		Bytes row;
		for (int c = 0; c < pic.width / 8; ++c) {
			const int t = tileOf(pic, 8 * c, 8 * r, tiles, error);
			if (t < 0)
				return false;
			row.push_back((uint8_t)t);
		}
		literalRuns(row.data(), row.size(), out);
	}
	return true;
}

bool checkPicture(const Picture &pic, std::string &error) {
	if (pic.isRgb) {
		error = "an NES picture holds room palette entries, not colours";
		return false;
	}
	// Larger entries would give a sub-palette above 3, which would spill out of its two-bit
	// attribute field.
	for (uint8_t p : pic.pixels)
		if (p > 15) {
			error = "an NES picture holds room palette entries 0 to 15";
			return false;
		}
	// This comes before the loop over squares, which reads 16 x 16 pixels at a time and would
	// otherwise run past the edge.
	if (pic.width % 16 || pic.height % 16 || !pic.width || !pic.height) {
		error = "an NES picture is a whole number of 16 x 16 squares";
		return false;
	}
	for (int y = 0; y < pic.height; y += 16)
		for (int x = 0; x < pic.width; x += 16)
			if (squareSubPalette(pic, x, y) < 0) {
				error = "the square at (" + std::to_string(x) + ", " + std::to_string(y) + ") mixes sub-palettes";
				return false;
			}
	return true;
}

} // namespace

bool buildNESRoom(const Picture &pic, const Picture *mask, int tileSet, const Bytes &palette, NESTiles &tiles,
                  NESRoomBlocks &out, std::string &error) {
	if (!checkPicture(pic, error))
		return false;
	const int width = pic.width / 8;
	if (pic.height != 8 * kRows || width > kMaxWidth) {
		error = "an NES room is 128 pixels high and at most 480 wide";
		return false;
	}
	if (palette.size() != 16) {
		error = "an NES room has a palette of 16 colour numbers";
		return false;
	}
	if (mask && (mask->width != pic.width || mask->height != pic.height)) {
		error = "the mask is not the room's size";
		return false;
	}
	out.graphics = {(uint8_t)tileSet};
	out.graphics.insert(out.graphics.end(), palette.begin(), palette.end());
	if (!tileRows(pic, tiles, out.graphics, error))
		return false;
	// The tables' columns stand two to the right of the room's.
	uint8_t attributes[64] = {};
	// Each byte covers 4 x 4 tiles with two bits a square. The square at row 2, column 4 has col
	// 6, so it lands in byte 1 at shift 6. At the full width of 60 the last col is 60, still
	// within the 16 bytes of a row.
	for (int r = 0; r < kRows; r += 2)
		for (int c = 0; c < width; c += 2) {
			const int col = c + 2;
			const int sub = pic.at(8 * c, 8 * r) >> 2;
			attributes[((r * 4) & 0x30) | ((col >> 2) & 15)] |= (uint8_t)(sub << ((r & 2) * 2 + (col & 2)));
		}
	out.attributes.clear();
	literalRuns(attributes, 64, out.attributes);
	out.mask.clear();
	if (!mask) {
		out.mask.push_back(0);
		return true;
	}
	out.mask = {1, 8};
	for (int r = 0; r < kRows; ++r) {
		uint8_t bits[8] = {};
		for (int c = 0; c < width; ++c) {
			bool set = false;
			for (int j = 0; j < 8 && !set; ++j)
				for (int i = 0; i < 8 && !set; ++i)
					set = mask->at(8 * c + i, 8 * r + j) != 0;
			// Here the leftmost tile is the lowest bit, the reverse of the tile patterns: column
			// 10 sets bit 2 of byte 1.
			if (set)
				bits[c >> 3] |= (uint8_t)(1 << (c & 7));
		}
		literalRuns(bits, 8, out.mask);
	}
	return true;
}

bool buildNESObject(const Picture &pic, int x, bool hasMask, NESTiles &tiles, Bytes &out, std::string &error) {
	if (!checkPicture(pic, error))
		return false;
	// x counts tiles, and the room's squares start on even columns, so an odd x would lay each
	// object square across two of the room's.
	if (x & 1) {
		error = "an NES object stands on an even tile column";
		return false;
	}
	const int columns = pic.width / 8, rows = pic.height / 8;
	out.clear();
	if (!tileRows(pic, tiles, out, error))
		return false;
	// A sub-palette a square, four to a byte from the low bits up.
	int have = 0;
	for (int r = 0; r < rows; r += 2)
		for (int c = 0; c < columns; c += 2) {
			// have counts the squares already in the last byte and wraps to 0 after four, which
			// opens a new one. Sub-palettes 1, 2, 3, 0 pack to 0x39.
			if (!have)
				out.push_back(0);
			out.back() |= (uint8_t)((pic.at(8 * c, 8 * r) >> 2) << (2 * have));
			have = (have + 1) & 3;
		}
	if (hasMask) {
		// One byte a row that keeps every bit of the room's mask.
		out.insert(out.end(), {(uint8_t)((x >> 3) & 7), 1, 0xFF, 0xFF});
		out.insert(out.end(), (size_t)rows, 0);
	}
	return true;
}

bool buildNESTitle(const Picture &pic, const Bytes &palette, Bytes &out, std::string &error) {
	if (!checkPicture(pic, error))
		return false;
	if (pic.width != 256 || pic.height != 240 || palette.size() != 16) {
		error = "an NES title screen is 256 x 240 with 16 palette bytes";
		return false;
	}
	// A title has its own table starting at tile 0, so it may use all 256 patterns.
	NESTiles tiles;
	Bytes names;
	for (int r = 0; r < 30; ++r)
		for (int c = 0; c < 32; ++c) {
			const int t = tileOf(pic, 8 * c, 8 * r, tiles, error);
			if (t < 0)
				return false;
			names.push_back((uint8_t)t);
		}
	// One byte for each 4 x 4 tiles, eight to a row. The 30 tile rows end halfway through the last
	// row of bytes, whose upper four bits stay 0.
	uint8_t attributes[64] = {};
	for (int r = 0; r < 30; r += 2)
		for (int c = 0; c < 32; c += 2)
			attributes[(r / 4) * 8 + c / 4] |=
			    (uint8_t)((pic.at(8 * c, 8 * r) >> 2) << (2 * ((r & 2) + (c & 2 ? 1 : 0))));
	Bytes flat;
	for (const Bytes &t : tiles.patterns)
		flat.insert(flat.end(), t.begin(), t.end());
	// The count is stored less one so that 256 patterns fit the byte as 255. The later headers do
	// the same with their sizes: 31 and 29 for 32 x 30 tile numbers, 7 and 7 for 8 x 8 attributes.
	out = {0, 0, 0, 0, (uint8_t)(tiles.patterns.size() - 1)};
	literalRuns(flat.data(), flat.size(), out);
	out.insert(out.end(), {0, 0, 0, 31, 29});
	literalRuns(names.data(), names.size(), out);
	out.insert(out.end(), {0, 0, 0, 7, 7});
	literalRuns(attributes, 64, out);
	out.push_back(0);
	out.insert(out.end(), palette.begin(), palette.end());
	out.push_back(0);
	return true;
}

bool buildNESSparkles(const Picture &pic, Bytes &out, std::string &error) {
	// checkPicture is not used here because it would refuse a height of 8. pattern keeps just the
	// low two bits of each pixel, and the 96 bytes are stored without run headers.
	if (pic.isRgb || pic.width != 48 || pic.height != 8) {
		error = "the sparkles are six 8 x 8 tiles side by side, 48 x 8";
		return false;
	}
	out.clear();
	for (int i = 0; i < 6; ++i) {
		const Bytes t = pattern(pic, 8 * i, 0);
		out.insert(out.end(), t.begin(), t.end());
	}
	return true;
}

// tiles.first is not written: the count covers the patterns added here, not the common tiles
// before them.
Bytes nesTileData(const NESTiles &tiles) {
	Bytes flat;
	for (const Bytes &t : tiles.patterns)
		flat.insert(flat.end(), t.begin(), t.end());
	Bytes out = {(uint8_t)tiles.patterns.size()};
	literalRuns(flat.data(), flat.size(), out);
	return out;
}

} // namespace testgame
