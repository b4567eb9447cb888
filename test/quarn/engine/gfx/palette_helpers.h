#ifndef TEST_QUARN_ENGINE_GFX_PALETTE_HELPERS_H
#define TEST_QUARN_ENGINE_GFX_PALETTE_HELPERS_H

// What the palette tests share: colours as bytes, a plain room with a palette block, and
// the look for a warning.

#include "gfx_rig.h"

#include <string>

namespace QuarnTest {

inline Bytes rgb(int r, int g, int b) {
	return {(byte)r, (byte)g, (byte)b};
}

// A plain room whose CLUT holds the colours given, the rest black.
inline Bytes paletteRoom(const Bytes &colours) {
	std::vector<Bytes> strips(40, rawStrip(0, 128));
	Bytes clut = colours;
	clut.resize(768, 0);
	return room(320, 128, 0, {rmim(0, smap(strips)), block("CLUT", clut)});
}

// Whether a warning holds the text.
inline bool warned(Harness &h, const std::string &part) {
	for (const std::string &w : h.warnings())
		if (w.find(part) != std::string::npos)
			return true;
	return false;
}

} // namespace QuarnTest

#endif
