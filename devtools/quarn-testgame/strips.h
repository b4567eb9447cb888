// Encoders of the room and object image formats: one strip of 8 pixels by height rows in each
// codec family, the z-plane mask runs, and the strip tables of SMAP and ZPnn blocks.
#ifndef QUARN_TESTGAME_STRIPS_H
#define QUARN_TESTGAME_STRIPS_H

#include "bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testgame {

enum StripOrder { kColumnOrder, kRowOrder };

struct CodecInfo {
	bool known = false;
	StripOrder order = kColumnOrder;
	bool checksTransparency = false; // pixels of the transparent colour are not written
	bool answersTransparent = false; // the mask of such a strip is ORed, not replaced
	int colours = 256;               // colour numbers must lie below this
};

// The codec numbers of the version-5 and version-6 strip table (not the old 256-colour forms).
CodecInfo codecInfo(int codec);

// pixels: 8 × height colour numbers, row by row. Appends the codec byte and the strip's data.
bool encodeStrip(int codec, const uint8_t *pixels, int height, Bytes &out, std::string &error);

// A strip of a 16-colour game: the 16-colour runs alone, without a codec byte; colours below 16.
bool encodeSixteenColourStrip(const uint8_t *pixels, int height, Bytes &out, std::string &error);

// Pixels (at least one) in the major/minor bit stream: the first colour, then the codes.
void majorMinorPixels(const std::vector<uint8_t> &pixels, int shift, Bytes &out);

// One strip of a z-plane: height bytes, one a row (bit 7 the leftmost pixel), as mask runs.
void encodeMaskStrip(const uint8_t *rows, int height, Bytes &out);

} // namespace testgame

#endif
