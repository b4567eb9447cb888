// The printing service's page as a BMP file, beside the BMP writer it uses.
#include "common/printman.h"
#include "graphics/managed_surface.h"
#include "image/bmp.h"

namespace Common {

bool PrintingManager::saveAsImage(Graphics::ManagedSurface &surf, const String &fileName) {
	byte palette[256 * 3] = {0};
	surf.grabPalette(palette, 0, 256);
	return savePage(surf.rawSurface(), palette, fileName, &Image::writeBMP);
}

} // namespace Common
