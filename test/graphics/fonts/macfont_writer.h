#ifndef TEST_GRAPHICS_FONTS_MACFONT_WRITER_H
#define TEST_GRAPHICS_FONTS_MACFONT_WRITER_H

// Writes small 'NFNT' and 'FOND' resources by the published layouts, for the font tests: a
// glyph is drawn as rows of '#' (ink) and '.', all rows of a font the same height.

#include <cstdint>
#include <string>
#include <vector>

namespace MacFontWriter {

struct Glyph {
	std::vector<std::string> rows; // bitmap, one string per strike row
	int width = 0;                 // advance
	int offset = 0;                // offset byte: kerning offset = kernMax + offset
	bool missing = false;          // written as 0xFF 0xFF
};

struct Nfnt {
	uint16_t fontType = 0x9000;
	uint16_t firstChar = 0, lastChar = 0;
	uint16_t widMax = 0;
	int16_t kernMax = 0;
	int16_t nDescent = 0;
	uint16_t fRectWidth = 0, fRectHeight = 0;
	uint16_t ascent = 0, descent = 0, leading = 0;
	std::vector<Glyph> glyphs; // firstChar .. lastChar
	Glyph missingGlyph;
	// Bytes put between the location table and the offset/width table.
	size_t gap = 0;
	// Where the offset/width-table word offset's high word goes (into nDescent) when set.
	bool highWordInDescent = false;
	uint16_t widthWords = 0, heightWords = 0; // values of the optional tables
};

inline void put16(std::string &out, uint32_t v) {
	out += (char)(v >> 8);
	out += (char)v;
}

inline void put32(std::string &out, uint32_t v) {
	put16(out, v >> 16);
	put16(out, v);
}

inline void set16(std::string &out, size_t at, uint32_t v) {
	out[at] = (char)(v >> 8);
	out[at + 1] = (char)v;
}

// Header field offsets, for tests that damage a resource after writing it.
enum NfntField {
	kFontType = 0,
	kFirstChar = 2,
	kLastChar = 4,
	kNDescent = 10,
	kFRectHeight = 14,
	kOWTLoc = 16,
	kRowWords = 24,
	kStrike = 26
};

inline std::string writeNfnt(const Nfnt &f) {
	std::vector<const Glyph *> all;
	for (const Glyph &g : f.glyphs)
		all.push_back(&g);
	all.push_back(&f.missingGlyph);
	std::vector<uint16_t> loc;
	uint32_t bits = 0;
	for (const Glyph *g : all) {
		loc.push_back((uint16_t)bits);
		bits += g->rows.empty() ? 0 : (uint32_t)g->rows[0].size();
	}
	loc.push_back((uint16_t)bits);
	const uint32_t rowWords = (bits + 15) / 16;

	std::string strike(rowWords * 2 * f.fRectHeight, '\0');
	for (size_t i = 0; i < all.size(); ++i)
		for (size_t y = 0; y < all[i]->rows.size() && y < f.fRectHeight; ++y)
			for (size_t x = 0; x < all[i]->rows[y].size(); ++x)
				if (all[i]->rows[y][x] == '#') {
					const uint32_t bit = loc[i] + (uint32_t)x;
					strike[y * rowWords * 2 + bit / 8] |= (char)(0x80 >> (bit % 8));
				}

	std::string out;
	put16(out, f.fontType);
	put16(out, f.firstChar);
	put16(out, f.lastChar);
	put16(out, f.widMax);
	put16(out, (uint16_t)f.kernMax);
	put16(out, (uint16_t)f.nDescent);
	put16(out, f.fRectWidth);
	put16(out, f.fRectHeight);
	put16(out, 0); // owTLoc, below
	put16(out, f.ascent);
	put16(out, f.descent);
	put16(out, f.leading);
	put16(out, rowWords);
	out += strike;
	for (uint16_t l : loc)
		put16(out, l);
	out += std::string(f.gap, '\0');
	const uint32_t words = (uint32_t)(out.size() - 16) / 2;
	set16(out, kOWTLoc, words & 0xFFFF);
	if (f.highWordInDescent)
		set16(out, kNDescent, words >> 16);
	for (const Glyph *g : all) {
		if (g->missing) {
			put16(out, 0xFFFF);
		} else {
			out += (char)g->offset;
			out += (char)g->width;
		}
	}
	put16(out, 0xFFFF);
	if (f.fontType & 2)
		for (size_t i = 0; i + 1 < all.size(); ++i)
			put16(out, f.widthWords);
	if (f.fontType & 1)
		for (size_t i = 0; i + 1 < all.size(); ++i)
			put16(out, f.heightWords);
	return out;
}

struct Kern {
	uint16_t style = 0;
	struct Pair {
		uint8_t first, second;
		int16_t distance;
	};
	std::vector<Pair> pairs;
};

struct StyleWidths {
	uint16_t style = 0;
	std::vector<uint16_t> widths; // lastChar - firstChar + 3 of them
};

struct Fond {
	uint16_t famID = 0;
	uint16_t firstChar = 0, lastChar = 255;
	int16_t ascent = 0, descent = 0;
	struct Assoc {
		uint16_t size, style, id;
	};
	std::vector<Assoc> assoc;
	std::vector<StyleWidths> styleWidths;
	std::vector<Kern> kerns;
	bool tables = true; // false: the resource ends after the association table
};

// Header field offsets of a FOND.
enum FondField { kFfFirstChar = 4, kFfLastChar = 6, kFfWTabOff = 16, kFfKernOff = 20, kFfNumAssoc = 52 };

inline std::string writeFond(const Fond &f) {
	std::string out;
	put16(out, 0x9000);
	put16(out, f.famID);
	put16(out, f.firstChar);
	put16(out, f.lastChar);
	put16(out, (uint16_t)f.ascent);
	put16(out, (uint16_t)f.descent);
	put16(out, 0); // leading
	put16(out, 0x1000);
	put32(out, 0); // width-table offset, below
	put32(out, 0); // kerning offset, below
	put32(out, 0); // style-mapping offset: none
	for (int i = 0; i < 9 + 2; ++i)
		put16(out, 0);
	put16(out, 2); // version
	put16(out, (uint16_t)(f.assoc.size() - 1));
	for (const Fond::Assoc &a : f.assoc) {
		put16(out, a.size);
		put16(out, a.style);
		put16(out, a.id);
	}
	if (!f.tables)
		return out;
	put16(out, 0); // one offset
	put32(out, 6);
	put16(out, 0); // one bounding box
	for (int i = 0; i < 5; ++i)
		put16(out, 0);
	if (!f.styleWidths.empty()) {
		const uint32_t at = (uint32_t)out.size();
		out[16] = (char)(at >> 24);
		out[17] = (char)(at >> 16);
		set16(out, 18, at);
		put16(out, (uint16_t)(f.styleWidths.size() - 1));
		for (const StyleWidths &s : f.styleWidths) {
			put16(out, s.style);
			for (uint16_t w : s.widths)
				put16(out, w);
		}
	}
	if (!f.kerns.empty()) {
		const uint32_t at = (uint32_t)out.size();
		out[20] = (char)(at >> 24);
		out[21] = (char)(at >> 16);
		set16(out, 22, at);
		put16(out, (uint16_t)(f.kerns.size() - 1));
		for (const Kern &k : f.kerns) {
			put16(out, k.style);
			put16(out, (uint16_t)k.pairs.size());
			for (const Kern::Pair &p : k.pairs) {
				out += (char)p.first;
				out += (char)p.second;
				put16(out, (uint16_t)p.distance);
			}
		}
	}
	return out;
}

} // namespace MacFontWriter

#endif
