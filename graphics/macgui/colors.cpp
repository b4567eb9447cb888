/*
 * Keeps the palette and the colours derived from it in step. A new palette is copied, given to the
 * lookup and only then used to find the toolkit's fixed colours again, because findBestColor asks
 * the lookup on 8-bit screens. In other formats a colour is packed from its components and the
 * palette plays no part in the search.
 */
#include "common/textconsole.h"
#include "graphics/macgui/window_manager.h"

namespace Graphics {

void MacWindowManager::passPalette(const byte *colors, uint count) {
	// The old copy is freed before colors is read, so colors must not point into _palette.
	delete[] _palette;
	_palette = nullptr;
	if (count > 0) {
		_palette = new byte[count * 3];
		memcpy(_palette, colors, count * 3);
	}
	_paletteSize = count;
	_paletteLookup.setPalette(_palette, count);
	// Inversions found in the old palette would name the wrong entries now.
	_invertColorCache.clear();
	recomputeColors();
	// The Mac interface passes its palette every frame while colours cycle: without a
	// desktop there is nothing to redraw.
	if (!(_mode & MacGUIConstants::kWMModeNoDesktop))
		drawDesktop();
	_fullRefresh = true;
}

void MacWindowManager::recomputeColors() {
	_colorWhite = findBestColor(255, 255, 255);
	_colorGray80 = findBestColor(128, 128, 128);
	_colorGray88 = findBestColor(136, 136, 136);
	_colorGrayEE = findBestColor(238, 238, 238);
	_colorBlack = findBestColor(0, 0, 0);
	_colorGreen = findBestColor(0, 255, 0);
	_colorGreen2 = findBestColor(0, 207, 0);
}

uint32 MacWindowManager::findBestColor(byte r, byte g, byte b) {
	if (isClut8())
		return _paletteLookup.findBestColor(r, g, b, kColorDistanceRedMean);
	const PixelFormat &f = _pixelFormat;
	// In a 5-6-5 format without alpha, 128, 128, 128 becomes 16, 32, 16, packed as 0x8410; an
	// alpha loss of 8 leaves no alpha bits.
	return ((255u >> f.aLoss) << f.aShift) | ((uint32)(r >> f.rLoss) << f.rShift) |
	       ((uint32)(g >> f.gLoss) << f.gShift) | ((uint32)(b >> f.bLoss) << f.bShift);
}

byte MacWindowManager::invertColor(byte color) {
	auto it = _invertColorCache.find(color);
	if (it != _invertColorCache.end())
		return (byte)(it->_value & 0xFF);
	uint32 value;
	if (isClut8()) {
		byte r, g, b;
		decomposeColor(color, r, g, b);
		// An entry of 255, 255, 0 asks for the palette's nearest to 0, 0, 255.
		value = findBestColor(255 - r, 255 - g, 255 - b);
	} else {
		const PixelFormat &f = _pixelFormat;
		const uint32 rgbMask =
		    ((255u >> f.rLoss) << f.rShift) | ((255u >> f.gLoss) << f.gShift) | ((255u >> f.bLoss) << f.bShift);
		value = (~(uint32)color & rgbMask) | ((255u >> f.aLoss) << f.aShift);
	}
	_invertColorCache[color] = value;
	return (byte)(value & 0xFF);
}

void MacWindowManager::decomposeColor(uint32 color, byte &r, byte &g, byte &b) {
	const uint32 index = color % 256;
	// Past the palette there is nothing to read: black.
	if (index >= _paletteSize || !_palette) {
		r = g = b = 0;
		return;
	}
	r = _palette[3 * index];
	g = _palette[3 * index + 1];
	b = _palette[3 * index + 2];
}

// Can return null after the warning, so callers must check the result.
Primitives *MacWindowManager::getDrawInvertPrimitives() const {
	if (!_macDrawInvertPrimitives)
		warning("function of drawing invert pixel for default palette has not implemented yet");
	return _macDrawInvertPrimitives;
}

} // namespace Graphics
