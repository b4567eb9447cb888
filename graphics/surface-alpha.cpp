/*
 * Changes colour-keyed pixels and alpha in place: each call hands the blit helpers the surface's
 * own buffer and pitch as both source and destination.
 */
#include "graphics/surface.h"

#include "graphics/blit.h"

namespace Graphics {

// Passing the key again as the new colour means no replacement colour is introduced.
bool Surface::applyColorKey(byte rKey, byte gKey, byte bKey, bool overwriteAlpha) {
	return applyColorKey(rKey, gKey, bKey, overwriteAlpha, rKey, gKey, bKey);
}

bool Surface::applyColorKey(byte rKey, byte gKey, byte bKey, bool overwriteAlpha, byte rNew, byte gNew, byte bNew) {
	return keyColorToTransparent((byte *)pixels, (const byte *)pixels, pitch, pitch, w, h, format, overwriteAlpha, rKey,
	                             gKey, bKey, rNew, gNew, bNew);
}

bool Surface::setAlpha(byte alpha, bool skipTransparent) {
	return setAlphaChannel((byte *)pixels, (const byte *)pixels, pitch, pitch, w, h, format, skipTransparent, alpha);
}

} // namespace Graphics
