// Pictures of a description: Netpbm files (PBM, PGM, PPM) or inline rows of characters, held as
// one byte a pixel until the palette or colour numbers they stand for are known.
#ifndef QUARN_TESTGAME_PICTURE_H
#define QUARN_TESTGAME_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

namespace testgame {

struct Picture {
	int width = 0, height = 0;
	std::vector<uint8_t> pixels; // row by row: colour numbers, or (PPM) nothing until mapped
	std::vector<uint8_t> rgb;    // PPM only: three bytes a pixel
	bool isRgb = false;
	int line = 0;

	uint8_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

// Reads P1 to P6. Grey and bit values are the colour numbers themselves (a set PBM bit is 1);
// PPM pixels wait for mapToPalette.
bool readNetpbm(const std::vector<uint8_t> &data, Picture &pic, std::string &error);

// Inline rows: one row a line, blanks ignored; each character a pixel through the key. The
// default key reads '.' as 0 and the hex digits as 0 to 15; key text "X=200 o=13" adds to it.
bool parseRows(const std::string &body, const std::string &key, Picture &pic, std::string &error);

// Gives every PPM pixel the first palette entry (3 bytes an entry) of its colour.
bool mapToPalette(Picture &pic, const std::vector<uint8_t> &palette, std::string &error);

// A file a description may name: relative, inside the description's folder, plain characters.
bool safeRelativePath(const std::string &path);

} // namespace testgame

#endif
