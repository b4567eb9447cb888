#include "graphics/pixelformat.h"

namespace Graphics {

Common::String PixelFormat::toString() const {
	if (bytesPerPixel == 1)
		return Common::String("CLUT8");

	// Sorting by shift, then loss, then letter gives the order in which the channels are named.
	uint32 keys[4] = {
	    (uint32)rShift << 16 | (uint32)rLoss << 8 | 'R',
	    (uint32)gShift << 16 | (uint32)gLoss << 8 | 'G',
	    (uint32)bShift << 16 | (uint32)bLoss << 8 | 'B',
	    (uint32)aShift << 16 | (uint32)aLoss << 8 | 'A',
	};
	for (int i = 1; i < 4; ++i) {
		for (int j = i; j > 0 && keys[j - 1] < keys[j]; --j) {
			const uint32 t = keys[j];
			keys[j] = keys[j - 1];
			keys[j - 1] = t;
		}
	}

	Common::String letters, digits;
	for (uint32 key : keys) {
		const uint8 loss = (key >> 8) & 0xFF;
		if (loss == 8)
			continue;
		letters += (char)(key & 0xFF);
		digits += (char)('8' - loss);
	}
	letters += digits;
	letters += '@';
	letters += (char)('0' + bytesPerPixel);
	return letters;
}

} // namespace Graphics
