// The surface manager's frame: screen copies, palette, dirty rectangles, scaling into the
// hardware surface, presenting through the renderer, and screenshots.
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "backends/graphics/surfacesdl/surfacesdl-surfaces.h"

#include "common/file.h"
#include "common/textconsole.h"
#include "graphics/scaler/aspect.h"
#include "image/bmp.h"

#include <cstring>

using namespace SurfaceSdl;

namespace {

bool contains(const SDL_Rect &outer, const SDL_Rect &inner) {
	return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
	       inner.y + inner.h <= outer.y + outer.h;
}

} // namespace

// --- Screen and palette

void SurfaceSdlGraphicsManager::copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) {
	assert(_transactionMode == kTransactionNone);
	assert(buf);
	if (!_screen) {
		warning("SurfaceSdlGraphicsManager::copyRectToScreen: _screen == NULL");
		return;
	}
	Common::StackLock lock(_graphicsMutex);
	const int bpp = _screen->format->BytesPerPixel;
	const byte *src = (const byte *)buf;
	// Parts outside the screen are cut off, not written past it.
	if (!clipCopy(src, pitch, bpp, x, y, w, h, _videoMode.screenWidth, _videoMode.screenHeight))
		return;
	addDirtyRect(x, y, w, h, false, false);
	lockOrDie(_screen);
	byte *dst = (byte *)_screen->pixels + (size_t)y * _screen->pitch + (size_t)x * bpp;
	if (w == _videoMode.screenWidth && pitch == _screen->pitch) {
		memcpy(dst, src, (size_t)h * pitch);
	} else {
		for (int row = 0; row < h; ++row) {
			memcpy(dst, src, (size_t)w * bpp);
			src += pitch;
			dst += _screen->pitch;
		}
	}
	SDL_UnlockSurface(_screen);
}

Graphics::Surface *SurfaceSdlGraphicsManager::lockScreen() {
	assert(_transactionMode == kTransactionNone);
	assert(!_screenIsLocked);
	if (!_screen)
		return nullptr;
	_graphicsMutex.lock();
	_screenIsLocked = true;
	lockOrDie(_screen);
	_framebuffer.init((int16)_screen->w, (int16)_screen->h, (int16)_screen->pitch, _screen->pixels, _screenFormat);
	return &_framebuffer;
}

void SurfaceSdlGraphicsManager::unlockScreen() {
	assert(_transactionMode == kTransactionNone);
	assert(_screenIsLocked);
	_screenIsLocked = false;
	SDL_UnlockSurface(_screen);
	_forceRedraw = true;
	_graphicsMutex.unlock();
}

void SurfaceSdlGraphicsManager::fillScreen(uint32 col) {
	Graphics::Surface *s = lockScreen();
	if (!s)
		return;
	s->fillRect(Common::Rect(s->w, s->h), col);
	unlockScreen();
}

void SurfaceSdlGraphicsManager::fillScreen(const Common::Rect &r, uint32 col) {
	Graphics::Surface *s = lockScreen();
	if (!s)
		return;
	Common::Rect clipped = r;
	if (clipped.isValidRect()) {
		clipped.clip(Common::Rect(s->w, s->h));
		s->fillRect(clipped, col);
	}
	unlockScreen();
}

void SurfaceSdlGraphicsManager::setPalette(const byte *colors, uint start, uint num) {
	assert(colors);
	assert(_screenFormat.bytesPerPixel == 1);
	if (!_screen)
		warning("SurfaceSdlGraphicsManager::setPalette: _screen == NULL");
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	storePalette(_currentPalette, colors, start, num);
	_paletteDirtyStart = MIN(start, _paletteDirtyStart);
	_paletteDirtyEnd = MAX(start + num, _paletteDirtyEnd);
	if (_cursorPaletteDisabled)
		blitCursor();
}

void SurfaceSdlGraphicsManager::grabPalette(byte *colors, uint start, uint num) const {
	assert(colors);
	assert(_screenFormat.bytesPerPixel == 1);
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	for (uint i = 0; i < num; ++i) {
		colors[i * 3] = _currentPalette[start + i].r;
		colors[i * 3 + 1] = _currentPalette[start + i].g;
		colors[i * 3 + 2] = _currentPalette[start + i].b;
	}
}

void SurfaceSdlGraphicsManager::addDirtyRect(int x, int y, int w, int h, bool inOverlay, bool realCoordinates) {
	if (_forceRedraw)
		return;
	if (_numDirtyRects == kMaxDirtyRects) {
		_forceRedraw = true;
		return;
	}
	const bool overlayBounds = inOverlay || realCoordinates;
	const int width = overlayBounds ? _videoMode.overlayWidth : _videoMode.screenWidth;
	const int height = overlayBounds ? _videoMode.overlayHeight : _videoMode.screenHeight;
	if (!realCoordinates) {
		const int e = MAX(_extraPixels, 1);
		x -= e;
		y -= e;
		w += 2 * e;
		h += 2 * e;
	}
	if (x < 0) {
		w += x;
		x = 0;
	}
	if (y < 0) {
		h += y;
		y = 0;
	}
	w = MIN(w, width - x);
	h = MIN(h, height - y);
	if (_videoMode.aspectRatioCorrection && !inOverlay && !realCoordinates)
		makeRectStretchable(x, y, w, h, _videoMode.filtering);
	if (x == 0 && y == 0 && w == width && h == height) {
		_forceRedraw = true;
		return;
	}
	if (w > 0 && h > 0) {
		SDL_Rect &r = _dirtyRectList[_numDirtyRects++];
		r.x = x;
		r.y = y;
		r.w = w;
		r.h = h;
	}
}

void SurfaceSdlGraphicsManager::setFocusRectangle(const Common::Rect &rect) {
	if (!_enableFocusRectDebugCode)
		return;
	_enableFocusRect = true;
	_focusRect = rect;
	const Common::Rect screen(getWidth(), getHeight());
	if (rect.left < 0 || rect.top < 0 || rect.right > screen.right || rect.bottom > screen.bottom) {
		warning("SurfaceSdlGraphicsManager::setFocusRectangle: Got a rect which does not fit inside the screen "
		        "bounds: %d,%d,%d,%d",
		        rect.left, rect.top, rect.right, rect.bottom);
		_focusRect.clip(screen);
	}
	addDirtyRect(_focusRect.left, _focusRect.top, _focusRect.width(), _focusRect.height());
}

void SurfaceSdlGraphicsManager::clearFocusRectangle() {
	if (!_enableFocusRectDebugCode)
		return;
	_enableFocusRect = false;
	addDirtyRect(_focusRect.left, _focusRect.top, _focusRect.width(), _focusRect.height());
}

// --- The frame

void SurfaceSdlGraphicsManager::updateScreen() {
	assert(_transactionMode == kTransactionNone);
	Common::StackLock lock(_graphicsMutex);
	internUpdateScreen();
}

void SurfaceSdlGraphicsManager::internUpdateScreen() {
	_lastUpdatePresented = false;
	if (!_screen || !_hwScreen || !_tmpscreen || !_tmpscreen2 || !_scaler)
		return;

	if (_paletteDirtyEnd != 0) {
		if (_screen->format->palette)
			SDL_SetPaletteColors(_screen->format->palette, _currentPalette + _paletteDirtyStart, _paletteDirtyStart,
			                     _paletteDirtyEnd - _paletteDirtyStart);
		_paletteDirtyEnd = 0;
		_forceRedraw = true;
	}

	SDL_Surface *srcSurf, *origSurf;
	int width, height, scale;
	uint oldFactor = 0;
	const bool overlay = _overlayVisible;
	if (!overlay) {
		origSurf = _screen;
		srcSurf = _tmpscreen;
		width = _videoMode.screenWidth;
		height = _videoMode.screenHeight;
		scale = _videoMode.scaleFactor;
		if (_overlayWasVisibleForOldSource) {
			_scaler->setSource((const byte *)_tmpscreen->pixels, _tmpscreen->pitch, width, height, _maxExtraPixels);
			_overlayWasVisibleForOldSource = false;
		}
	} else {
		origSurf = _overlayscreen;
		srcSurf = _tmpscreen2;
		width = _videoMode.overlayWidth;
		height = _videoMode.overlayHeight;
		scale = 1;
		oldFactor = _scaler->setFactor(1);
		_overlayWasVisibleForOldSource = _useOldSrc;
	}

	// Nothing but the cursor may change the picture this frame.
	const bool othersClean = !_forceRedraw && _numDirtyRects == 0;
	if (_cursorNeedsRedraw || _cursorFormat.aBits() > 1)
		updateMouseRects();
	updateOSD();
	const bool cursorOnly = othersClean && !_forceRedraw && _textureCurrent;

	bool drawPicture = true;
	if (_forceRedraw) {
		_numDirtyRects = 1;
		_dirtyRectList[0].x = 0;
		_dirtyRectList[0].y = 0;
		_dirtyRectList[0].w = width;
		_dirtyRectList[0].h = height;
	} else if (_numDirtyRects == 0) {
		if (!_cursorNeedsRedraw) {
			if (overlay)
				_scaler->setFactor(oldFactor);
			_numDirtyRects = 0;
			_cursorNeedsRedraw = false;
			return;
		}
		drawPicture = false;
	}

	if (drawPicture) {
		const int border = _maxExtraPixels;
		for (int i = 0; i < _numDirtyRects; ++i) {
			SDL_Rect src = _dirtyRectList[i];
			SDL_Rect dst = {src.x + border, src.y + border, src.w, src.h};
			blitOrDie(origSurf, &src, srcSurf, &dst);
		}
		lockOrDie(srcSurf);
		lockOrDie(_hwScreen);
		const int srcPitch = srcSurf->pitch, dstPitch = _hwScreen->pitch;
		const int bpp = _hwScreen->format->BytesPerPixel;
		const bool aspect = _videoMode.aspectRatioCorrection && !overlay;
		const Graphics::PixelFormat hwFormat = convertSDLPixelFormat(_hwScreen->format);
		for (int i = 0; i < _numDirtyRects; ++i) {
			SDL_Rect &r = _dirtyRectList[i];
			if (r.x >= width || r.y >= height || r.w <= 0 || r.h <= 0)
				continue;
			const int w = MIN(r.w, width - r.x), h = MIN(r.h, height - r.y);
			const int dx = r.x * scale, dy = r.y * scale;
			const int cy = aspect ? real2Aspect(dy) : dy;
			const byte *srcPtr =
			    (const byte *)srcSurf->pixels + (size_t)(r.y + border) * srcPitch + (size_t)(r.x + border) * bpp;
			byte *dstPtr = (byte *)_hwScreen->pixels + (size_t)cy * dstPitch + (size_t)dx * bpp;
			_scaler->scale(srcPtr, srcPitch, dstPtr, dstPitch, w, h, r.x, r.y);
			r.x = dx;
			r.y = cy;
			r.w = w * scale;
			r.h = h * scale;
			if (aspect)
				r.h = stretch200To240((uint8 *)_hwScreen->pixels, dstPitch, r.w, r.h, dx, cy, dy, _videoMode.filtering,
				                      hwFormat);
		}
		SDL_UnlockSurface(_hwScreen);
		SDL_UnlockSurface(srcSurf);
	}

	const SDL_Rect mouse = drawMouse();
	drawOSD();
	if (_enableFocusRect && !_overlayInGUI)
		drawFocusRect(width, height, scale);

	if (cursorOnly) {
		// The texture already holds the rest: upload what the cursor's rectangles and the
		// cursor itself touched.
		SDL_Rect changed[kMaxDirtyRects + 1];
		int n = 0;
		for (int i = 0; drawPicture && i < _numDirtyRects; ++i)
			changed[n++] = _dirtyRectList[i];
		if (mouse.w > 0 && mouse.h > 0) {
			bool covered = false;
			for (int i = 0; i < n && !covered; ++i)
				covered = contains(changed[i], mouse);
			if (!covered)
				changed[n++] = mouse;
		}
		presentFrame(changed, n);
	} else {
		presentFrame();
	}
	if (overlay)
		_scaler->setFactor(oldFactor);
	_numDirtyRects = 0;
	_forceRedraw = false;
	_cursorNeedsRedraw = false;
	SDL_RenderPresent(_renderer);
	_lastUpdatePresented = true;
}

void SurfaceSdlGraphicsManager::presentFrame(const SDL_Rect *changed, int count) {
	if (!changed) {
		SDL_UpdateTexture(_screenTexture, nullptr, _hwScreen->pixels, _hwScreen->pitch);
		_lastUploadPixels = _hwScreen->w * _hwScreen->h;
		_textureCurrent = true;
	} else {
		const SDL_Rect bounds = {0, 0, _hwScreen->w, _hwScreen->h};
		const int bpp = _hwScreen->format->BytesPerPixel;
		_lastUploadPixels = 0;
		for (int i = 0; i < count; ++i) {
			SDL_Rect r;
			if (!SDL_IntersectRect(&changed[i], &bounds, &r))
				continue;
			const byte *from = (const byte *)_hwScreen->pixels + (size_t)r.y * _hwScreen->pitch + (size_t)r.x * bpp;
			SDL_UpdateTexture(_screenTexture, &r, from, _hwScreen->pitch);
			_lastUploadPixels += r.w * r.h;
		}
	}
	SDL_RenderClear(_renderer);
	const Common::Rect &r = _overlayVisible ? _overlayDrawRect : _gameDrawRect;
	SDL_Rect dst = {r.left, r.top, r.width(), r.height()};
	if (_rotationMode == 0) {
		SDL_RenderCopy(_renderer, _screenTexture, nullptr, &dst);
	} else if (_rotationMode == 180) {
		SDL_RenderCopyEx(_renderer, _screenTexture, nullptr, &dst, 180, nullptr, SDL_FLIP_NONE);
	} else {
		const int d = (r.height() - r.width()) / 2;
		SDL_Rect turned = {r.left - d, r.top + d, r.height(), r.width()};
		SDL_RenderCopyEx(_renderer, _screenTexture, nullptr, &turned, _rotationMode, nullptr, SDL_FLIP_NONE);
	}
}

void SurfaceSdlGraphicsManager::drawFocusRect(int width, int height, int scale) {
	Common::Rect r = _focusRect;
	r.clip(Common::Rect((int16)width, (int16)height));
	if (r.isEmpty())
		return;
	const int bpp = _hwScreen->format->BytesPerPixel;
	if (bpp != 2 && bpp != 4)
		return;
	int x = r.left * scale, y = r.top * scale, w = r.width() * scale, h = r.height() * scale;
	if (_videoMode.aspectRatioCorrection && !_overlayVisible) {
		const int bottom = real2Aspect(y + h - 1) + 1;
		y = real2Aspect(y);
		h = bottom - y;
	}
	const uint32 white = SDL_MapRGB(_hwScreen->format, 255, 255, 255);
	lockOrDie(_hwScreen);
	Graphics::Surface s = describe(_hwScreen, convertSDLPixelFormat(_hwScreen->format));
	Common::Rect frame((int16)x, (int16)y, (int16)MIN(x + w, (int)s.w), (int16)MIN(y + h, (int)s.h));
	if (frame.isValidRect() && !frame.isEmpty())
		s.frameRect(frame, white);
	SDL_UnlockSurface(_hwScreen);
}

bool SurfaceSdlGraphicsManager::saveScreenshot(const Common::Path &filename) const {
	assert(_hwScreen);
	Common::StackLock lock(const_cast<Common::Mutex &>(_graphicsMutex));
	Common::DumpFile out;
	if (!out.open(filename))
		return false;
	if (SDL_LockSurface(_hwScreen) != 0) {
		warning("Could not lock RGB surface");
		return false;
	}
	const Graphics::Surface s = describe(_hwScreen, convertSDLPixelFormat(_hwScreen->format));
	const bool ok = Image::writeBMP(out, s, nullptr, 256);
	SDL_UnlockSurface(_hwScreen);
	out.finalize();
	return ok && !out.err();
}
