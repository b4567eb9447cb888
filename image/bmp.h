#ifndef IMAGE_BMP_H
#define IMAGE_BMP_H

#include "common/stream.h"
#include "graphics/surface.h"

namespace Image {

// Writes a Windows BMP: CLUT8 with its palette (3 bytes an entry), every other format as
// 24-bit blue-green-red rows, bottom-up, padded to 4 bytes.
bool writeBMP(Common::WriteStream &out, const Graphics::Surface &input, const byte *palette = nullptr,
              uint paletteCount = 256);

} // namespace Image

#endif
