/*
 * Keeps a palette and a screen surface in memory and shows neither. initSize chooses the pixel
 * format and makes the surface, which the copy and fill methods then write to within its bounds.
 * The palette is held apart from the surface, so a new size leaves it as it was.
 */
#include "backends/null-graphics.h"

#include <cstring>

NullGraphicsManager::NullGraphicsManager()
    : _format(Graphics::PixelFormat::createFormatCLUT8()), _screenChangeID(0), _overlayVisible(false),
      _mouseVisible(false) {
	memset(_palette, 0, sizeof(_palette));
}

NullGraphicsManager::~NullGraphicsManager() {
	_screen.free();
}

void NullGraphicsManager::setPalette(const byte *colors, uint start, uint num) {
	if (start >= 256)
		return;
	// Comparing with 256 - start avoids the wrap that start + num could have. Start 250 with num
	// 10 copies 6 entries, 18 bytes from offset 750.
	if (num > 256 - start)
		num = 256 - start;
	memcpy(_palette + start * 3, colors, num * 3);
}

void NullGraphicsManager::grabPalette(byte *colors, uint start, uint num) const {
	if (start >= 256)
		return;
	if (num > 256 - start)
		num = 256 - start;
	memcpy(colors, _palette + start * 3, num * 3);
}

Common::List<Graphics::PixelFormat> NullGraphicsManager::getSupportedFormats() const {
	Common::List<Graphics::PixelFormat> formats;
	formats.push_back(Graphics::PixelFormat::createFormatCLUT8());
	return formats;
}

void NullGraphicsManager::initSize(uint width, uint height, const Graphics::PixelFormat *format) {
	_format = format ? *format : Graphics::PixelFormat::createFormatCLUT8();
	_screen.free();
	// The sizes are 16-bit on the interface.
	if (width > 0x7FFF || height > 0x7FFF)
		width = height = 0;
	_screen.create((int16)width, (int16)height, _format);
	++_screenChangeID;
}

void NullGraphicsManager::copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) {
	// A rectangle that does not fit is dropped whole, not clipped as in fillScreen: on a 320 wide
	// screen, x 300 with w 21 draws nothing.
	if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > _screen.w || y + h > _screen.h)
		return;
	_screen.copyRectToSurface(buf, pitch, x, y, w, h);
}

void NullGraphicsManager::fillScreen(uint32 col) {
	_screen.fillRect(Common::Rect(_screen.w, _screen.h), col);
}

void NullGraphicsManager::fillScreen(const Common::Rect &r, uint32 col) {
	if (!r.isValidRect())
		return;
	Common::Rect clipped(r);
	clipped.clip(Common::Rect(_screen.w, _screen.h));
	if (clipped.isValidRect() && !clipped.isEmpty())
		_screen.fillRect(clipped, col);
}

bool NullGraphicsManager::showMouse(bool visible) {
	const bool last = _mouseVisible;
	_mouseVisible = visible;
	return last;
}
