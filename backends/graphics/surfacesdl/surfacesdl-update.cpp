// The surface manager's frame: screen copies, palette, dirty rectangles, scaling into the
// hardware surface, presenting through the renderer, and screenshots.
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"

#include "backends/graphics/running-engine.h"
#include "backends/graphics/surfacesdl/surfacesdl-surfaces.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/textconsole.h"
#include "graphics/scaler/aspect.h"
#include "image/bmp.h"

#include <cmath>
#include <cstring>

using namespace SurfaceSdl;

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

void SurfaceSdlGraphicsManager::markPaletteUsers(const bool *changed) {
	if (_forceRedraw)
		return;
	const int w = MIN(_videoMode.screenWidth, _screen->w), h = MIN(_videoMode.screenHeight, _screen->h);
	int lo = 0, hi = 255;
	while (!changed[lo])
		++lo;
	while (!changed[hi])
		--hi;
	const uint8 span = (uint8)(hi - lo);
	lockOrDie(_screen);
	// Rows that hold a changed entry become dirty in bands, each as wide as its rows' uses.
	int bandTop = -1, bandLeft = w, bandRight = -1;
	for (int y = 0; y <= h && !_forceRedraw; ++y) {
		int left = w, right = -1;
		if (y < h) {
			const byte *row = (const byte *)_screen->pixels + (size_t)y * _screen->pitch;
			// Most rows hold nothing of the changed range: a test without branches passes them fast.
			uint8 inRange = 0;
			for (int x = 0; x < w; ++x)
				inRange |= (uint8)(row[x] - lo) <= span;
			if (!inRange)
				left = 0;
			while (left > 0 && !changed[row[w - left]])
				--left;
			if (left > 0) {
				left = w - left;
				right = w - 1;
				while (!changed[row[right]])
					--right;
			}
		}
		if (right >= 0) {
			if (bandTop < 0)
				bandTop = y;
			bandLeft = MIN(bandLeft, left);
			bandRight = MAX(bandRight, right);
		} else if (bandTop >= 0) {
			addDirtyRect(bandLeft, bandTop, bandRight - bandLeft + 1, y - bandTop);
			bandTop = -1;
			bandLeft = w;
			bandRight = -1;
		}
	}
	SDL_UnlockSurface(_screen);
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
	// Here, once per frame the engine asks for, and not in the update that a transaction's end
	// runs too: a console opened there would draw its frames inside the open transaction.
	if (_screen)
		runEngineDebuggerFrame();
	Common::StackLock lock(_graphicsMutex);
	internUpdateScreen();
}

void SurfaceSdlGraphicsManager::internUpdateScreen() {
	_lastUpdatePresented = false;
	if (!_screen || !_hwScreen || !_tmpscreen || !_tmpscreen2 || !_scaler)
		return;

	if (_paletteDirtyEnd != 0) {
		SDL_Palette *palette = _screen->format->palette;
		// Only the pixels of entries whose colour changed need converting again (a colour cycle
		// moves a few entries every frame); while the overlay covers the game it is redrawn whole.
		bool changed[256] = {};
		bool anyChanged = false;
		if (palette) {
			for (uint i = _paletteDirtyStart; i < _paletteDirtyEnd && i < (uint)palette->ncolors; ++i) {
				const SDL_Color &was = palette->colors[i], &now = _currentPalette[i];
				changed[i] = was.r != now.r || was.g != now.g || was.b != now.b || was.a != now.a;
				anyChanged |= changed[i];
			}
			SDL_SetPaletteColors(palette, _currentPalette + _paletteDirtyStart, _paletteDirtyStart,
			                     _paletteDirtyEnd - _paletteDirtyStart);
		}
		_paletteDirtyEnd = 0;
		if (!palette || _overlayVisible)
			_forceRedraw = true;
		else if (anyChanged)
			markPaletteUsers(changed);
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

	updateOSD();
	// The unscaled output draws the cursor over the picture: its places need no redrawing. It
	// leaves the hardware surface behind; the scaled output then starts whole.
	bool unscaled = !overlay && canPresentUnscaled();
	if (_cursorNeedsRedraw || _cursorFormat.aBits() > 1)
		updateMouseRects(!unscaled);
	if (unscaled && !prepareUnscaled()) {
		unscaled = false;
		_forceRedraw = true;
	}
	if (!unscaled && _hwScreenStale)
		_forceRedraw = true;

	bool drawPicture = true;
	const bool wholeFrame = _forceRedraw;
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

	// The game-screen areas of this frame, for the unscaled output.
	SDL_Rect gameAreas[kMaxDirtyRects];
	int gameCount = 0;
	if (drawPicture) {
		const int border = _maxExtraPixels;
		for (int i = 0; i < _numDirtyRects; ++i) {
			SDL_Rect src = _dirtyRectList[i];
			SDL_Rect dst = {src.x + border, src.y + border, src.w, src.h};
			blitOrDie(origSurf, &src, srcSurf, &dst);
		}
	}
	if (drawPicture && unscaled) {
		for (int i = 0; i < _numDirtyRects; ++i) {
			const SDL_Rect &r = _dirtyRectList[i];
			if (r.x < width && r.y < height && r.w > 0 && r.h > 0)
				gameAreas[gameCount++] = {r.x, r.y, MIN(r.w, width - r.x), MIN(r.h, height - r.y)};
		}
	} else if (drawPicture) {
		const int border = _maxExtraPixels;
		lockOrDie(srcSurf);
		lockOrDie(_hwScreen);
		const int srcPitch = srcSurf->pitch, dstPitch = _hwScreen->pitch;
		const int bpp = _hwScreen->format->BytesPerPixel;
		const bool aspect = _videoMode.aspectRatioCorrection && !overlay;
		const Graphics::PixelFormat hwFormat = convertSDLPixelFormat(_hwScreen->format);
		for (int i = 0; i < _numDirtyRects; ++i) {
			SDL_Rect &r = _dirtyRectList[i];
			if (r.x >= width || r.y >= height || r.w <= 0 || r.h <= 0) {
				r.w = 0; // nothing of it reaches the hardware surface
				continue;
			}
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

	if (unscaled) {
		if (!_lastFrameUnscaled)
			debug(1, "The game goes to the renderer unscaled: %dx%d into %dx%d", width, height, _gameDrawRect.width(),
			      _gameDrawRect.height());
		presentUnscaled(wholeFrame ? nullptr : gameAreas, gameCount);
		SDL_Rect cursor;
		_cursorHwRect = cursorHardwareRect(cursor) ? cursor : SDL_Rect{0, 0, 0, 0};
		_hwScreenStale = true;
		_lastFrameUnscaled = true;
		_numDirtyRects = 0;
		_forceRedraw = false;
		_cursorNeedsRedraw = false;
		SDL_RenderPresent(_renderer);
		_lastUpdatePresented = true;
		return;
	}

	drawMouse();
	drawOSD();
	if (_enableFocusRect && !_overlayInGUI)
		drawFocusRect(width, height, scale);

	// Only what changed goes on to the texture and the window: the scaled rectangles and the
	// cursor's old and new places. A frame drawn whole (every frame is while a message shows:
	// updateOSD forces it), or with the focus frame drawn over it, goes whole.
	SDL_Rect areas[kMaxDirtyRects + 2];
	int count = 0;
	SDL_Rect cursor = {0, 0, 0, 0};
	const bool cursorDrawn = cursorHardwareRect(cursor);
	// A texture or window just made holds nothing to build on (no picture rect yet).
	// A frame in which only the cursor changed takes the cursor's old and new places.
	bool whole = wholeFrame || _enableFocusRect || _windowPictureRect.isEmpty();
	if (!whole) {
		const SDL_Rect bounds = pictureArea();
		int64 area = 0;
		const auto add = [&](const SDL_Rect &r) {
			SDL_Rect c;
			if (r.w > 0 && r.h > 0 && SDL_IntersectRect(&r, &bounds, &c)) {
				areas[count++] = c;
				area += (int64)c.w * c.h;
			}
		};
		for (int i = 0; i < _numDirtyRects; ++i)
			add(_dirtyRectList[i]);
		add(_cursorHwRect);
		if (cursorDrawn)
			add(cursor);
		whole = area >= (int64)bounds.w * bounds.h;
	}
	_cursorHwRect = cursorDrawn ? cursor : SDL_Rect{0, 0, 0, 0};
	presentFrame(whole ? nullptr : areas, count);
	// The game texture no longer holds what _tmpscreen does, nor the window what it shows.
	_gameTextureCurrent = false;
	_lastFrameUnscaled = false;
	_hwScreenStale = false;
	if (overlay)
		_scaler->setFactor(oldFactor);
	_numDirtyRects = 0;
	_forceRedraw = false;
	_cursorNeedsRedraw = false;
	SDL_RenderPresent(_renderer);
	_lastUpdatePresented = true;
}

SDL_Rect SurfaceSdlGraphicsManager::pictureArea() const {
	if (!_hwScreen)
		return SDL_Rect{0, 0, 0, 0};
	if (_overlayVisible)
		return SDL_Rect{0, 0, MIN(_videoMode.overlayWidth, _hwScreen->w), MIN(_videoMode.overlayHeight, _hwScreen->h)};
	return SDL_Rect{0, 0, _hwScreen->w, _hwScreen->h};
}

bool SurfaceSdlGraphicsManager::cursorHardwareRect(SDL_Rect &r) const {
	if (!_cursorVisible || !_mouseSurface || _mouseCurState.w == 0 || _mouseCurState.h == 0)
		return false;
	int x = _mouseNextRect.x, y = _mouseNextRect.y;
	if (!_overlayInGUI) {
		if (_videoMode.aspectRatioCorrection)
			y = real2Aspect(y);
		x *= _videoMode.scaleFactor;
		y *= _videoMode.scaleFactor;
	}
	r = {x, y, _mouseSurface->w, _mouseSurface->h};
	return true;
}

void SurfaceSdlGraphicsManager::presentFrame(const SDL_Rect *areas, int count) {
	const Common::Rect &r = _overlayVisible ? _overlayDrawRect : _gameDrawRect;
	const int pitch = _hwScreen->pitch, bpp = _hwScreen->format->BytesPerPixel;
	// An overlay smaller than the hardware surface (a window smaller than the mode) fills its
	// top left; the rest is not shown.
	const SDL_Rect source = pictureArea();
	int outW = 0, outH = 0;
	SDL_GetRendererOutputSize(_renderer, &outW, &outH);
	if (areas) {
		int uploaded = 0;
		for (int i = 0; i < count; ++i) {
			const SDL_Rect &a = areas[i];
			SDL_UpdateTexture(_screenTexture, &a,
			                  (const byte *)_hwScreen->pixels + (size_t)a.y * pitch + (size_t)a.x * bpp, pitch);
			uploaded += a.w * a.h;
		}
		_lastUploadPixels = uploaded;
		// Converting only the changed areas into the window needs the last frame still there, drawn
		// at the same place and size, unstretched and unturned.
		if (_rendererKeepsFrame && _rotationMode == 0 && r == _windowPictureRect && outW == _windowOutputWidth &&
		    outH == _windowOutputHeight && r.width() == source.w && r.height() == source.h) {
			for (int i = 0; i < count; ++i) {
				const SDL_Rect &a = areas[i];
				const SDL_Rect dst = {a.x + r.left, a.y + r.top, a.w, a.h};
				SDL_RenderCopy(_renderer, _screenTexture, &a, &dst);
			}
			_lastRenderedArea = uploaded;
			return;
		}
	} else {
		SDL_UpdateTexture(_screenTexture, &source, _hwScreen->pixels, pitch);
		_lastUploadPixels = source.w * source.h;
	}
	SDL_RenderClear(_renderer);
	SDL_Rect dst = {r.left, r.top, r.width(), r.height()};
	if (_rotationMode == 0) {
		SDL_RenderCopy(_renderer, _screenTexture, &source, &dst);
	} else if (_rotationMode == 180) {
		SDL_RenderCopyEx(_renderer, _screenTexture, &source, &dst, 180, nullptr, SDL_FLIP_NONE);
	} else {
		const int d = (r.height() - r.width()) / 2;
		SDL_Rect turned = {r.left - d, r.top + d, r.height(), r.width()};
		SDL_RenderCopyEx(_renderer, _screenTexture, &source, &turned, _rotationMode, nullptr, SDL_FLIP_NONE);
	}
	_lastRenderedArea = r.width() * r.height();
	_windowPictureRect = r;
	_windowOutputWidth = outW;
	_windowOutputHeight = outH;
}

bool SurfaceSdlGraphicsManager::canPresentUnscaled() const {
	// The software renderer draws only the changed areas into a window that keeps its pixels:
	// there the scaled picture costs less than a renderer scaling the whole of it.
	return _renderer && !_rendererKeepsFrame && !_overlayVisible && _rotationMode == 0 &&
	       !_videoMode.aspectRatioCorrection && !_videoMode.filtering && !_enableFocusRect && !_osdMessageSurface &&
	       !_osdIconSurface && _scalerPlugin && !strcmp(_scalerPlugin->getName(), "normal") && _tmpscreen &&
	       _hwScreen && _hwScreen->format->format == SDL_PIXELFORMAT_RGB565 && _cursorFormat.aBits() == 0 &&
	       !_disableMouseKeyColor;
}

bool SurfaceSdlGraphicsManager::prepareUnscaled() {
	const int w = _videoMode.screenWidth, h = _videoMode.screenHeight;
	int tw = 0, th = 0;
	if (_gameTexture && (SDL_QueryTexture(_gameTexture, nullptr, nullptr, &tw, &th) != 0 || tw != w || th != h)) {
		SDL_DestroyTexture(_gameTexture);
		_gameTexture = nullptr;
	}
	if (!_gameTexture) {
		_gameTexture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h);
		if (!_gameTexture)
			return false;
		SDL_SetTextureScaleMode(_gameTexture, SDL_ScaleModeNearest);
		_gameTextureCurrent = false;
	}
	SDL_Rect cursor;
	return !cursorHardwareRect(cursor) || updateCursorTexture();
}

void SurfaceSdlGraphicsManager::presentUnscaled(const SDL_Rect *areas, int count) {
	const int w = _videoMode.screenWidth, h = _videoMode.screenHeight;
	SDL_Rect cursor;
	const bool cursorDrawn = cursorHardwareRect(cursor);
	const int border = _maxExtraPixels, pitch = _tmpscreen->pitch, bpp = _tmpscreen->format->BytesPerPixel;
	const byte *origin = (const byte *)_tmpscreen->pixels + (size_t)border * pitch + (size_t)border * bpp;
	int uploaded = 0;
	if (!areas || !_gameTextureCurrent) {
		SDL_UpdateTexture(_gameTexture, nullptr, origin, pitch);
		uploaded = w * h;
	} else {
		for (int i = 0; i < count; ++i) {
			const SDL_Rect &a = areas[i];
			SDL_UpdateTexture(_gameTexture, &a, origin + (size_t)a.y * pitch + (size_t)a.x * bpp, pitch);
			uploaded += a.w * a.h;
		}
	}
	_gameTextureCurrent = true;

	// The picture fills the same place as the scaled one would, and the cursor lands where it
	// lands on the scaled picture.
	const Common::Rect &r = _gameDrawRect;
	// A picture that covers the window leaves nothing to clear: clearing would be a second
	// pass over every pixel for a renderer that draws on the processor.
	int outW = 0, outH = 0;
	SDL_GetRendererOutputSize(_renderer, &outW, &outH);
	if (r.left > 0 || r.top > 0 || r.right < outW || r.bottom < outH)
		SDL_RenderClear(_renderer);
	const SDL_Rect dst = {r.left, r.top, r.width(), r.height()};
	SDL_RenderCopy(_renderer, _gameTexture, nullptr, &dst);
	if (cursorDrawn && _hwScreen->w > 0 && _hwScreen->h > 0) {
		const auto place = [](int v, int from, int to) { return (int)std::floor((double)v * to / from); };
		const int x0 = place(cursor.x, _hwScreen->w, r.width()),
		          x1 = place(cursor.x + cursor.w, _hwScreen->w, r.width());
		const int y0 = place(cursor.y, _hwScreen->h, r.height()),
		          y1 = place(cursor.y + cursor.h, _hwScreen->h, r.height());
		const SDL_Rect c = {r.left + x0, r.top + y0, x1 - x0, y1 - y0};
		SDL_RenderCopy(_renderer, _cursorTexture, nullptr, &c);
	}
	_lastUploadPixels = uploaded;
	_lastRenderedArea = r.width() * r.height();
	// The hardware texture missed this frame: the scaled output starts whole again.
	_windowPictureRect = Common::Rect();
}

void SurfaceSdlGraphicsManager::redrawHardwareSurface() {
	if (!_hwScreenStale || !_tmpscreen || !_hwScreen || !_scaler)
		return;
	const int border = _maxExtraPixels, bpp = _tmpscreen->format->BytesPerPixel;
	const uint oldFactor = _scaler->setFactor((uint)_videoMode.scaleFactor);
	lockOrDie(_tmpscreen);
	lockOrDie(_hwScreen);
	_scaler->scale((const byte *)_tmpscreen->pixels + (size_t)border * _tmpscreen->pitch + (size_t)border * bpp,
	               _tmpscreen->pitch, (byte *)_hwScreen->pixels, _hwScreen->pitch, _videoMode.screenWidth,
	               _videoMode.screenHeight, 0, 0);
	SDL_UnlockSurface(_hwScreen);
	SDL_UnlockSurface(_tmpscreen);
	_scaler->setFactor(oldFactor);
	drawMouse();
	_hwScreenStale = false;
}

bool SurfaceSdlGraphicsManager::updateCursorTexture() {
	if (_cursorTexture && !_cursorTextureStale)
		return true;
	if (_cursorTexture)
		SDL_DestroyTexture(_cursorTexture);
	_cursorTexture = nullptr;
	SDL_Surface *s = _mouseSurface;
	if (!s || s->w <= 0 || s->h <= 0)
		return false;
	const int w = s->w, h = s->h, bpp = s->format->BytesPerPixel;
	// The colours go through RGB565 and back as SDL converts them, so that the cursor shows the
	// colours it had when blitted into the 16-bit picture; the key colour becomes transparent.
	Common::Array<uint16> rgb565((uint)(w * h));
	Common::Array<uint32> argb((uint)(w * h));
	Common::Array<bool> keyed((uint)(w * h));
	const uint32 rgbMask = ~s->format->Amask;
	lockOrDie(s);
	for (int y = 0; y < h; ++y) {
		const byte *row = (const byte *)s->pixels + (size_t)y * s->pitch;
		for (int x = 0; x < w; ++x) {
			uint32 raw = 0;
			memcpy(&raw, row + (size_t)x * bpp, (size_t)bpp);
			if (bpp == 1)
				raw &= 0xFF;
			Uint8 cr, cg, cb;
			SDL_GetRGB(raw, s->format, &cr, &cg, &cb);
			rgb565[(uint)(y * w + x)] = (uint16)SDL_MapRGB(_hwScreen->format, cr, cg, cb);
			keyed[(uint)(y * w + x)] = (raw & rgbMask) == (_mouseKeyColor & rgbMask);
		}
	}
	SDL_UnlockSurface(s);
	if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB565, rgb565.data(), w * 2, SDL_PIXELFORMAT_ARGB8888, argb.data(),
	                      w * 4) != 0)
		return false;
	for (uint i = 0; i < argb.size(); ++i)
		if (keyed[i])
			argb[i] = 0;
	_cursorTexture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
	if (!_cursorTexture)
		return false;
	SDL_UpdateTexture(_cursorTexture, nullptr, argb.data(), w * 4);
	SDL_SetTextureBlendMode(_cursorTexture, SDL_BLENDMODE_BLEND);
	SDL_SetTextureScaleMode(_cursorTexture, SDL_ScaleModeNearest);
	_cursorTextureStale = false;
	return true;
}

void SurfaceSdlGraphicsManager::destroyOwnTextures() {
	if (_gameTexture)
		SDL_DestroyTexture(_gameTexture);
	if (_cursorTexture)
		SDL_DestroyTexture(_cursorTexture);
	_gameTexture = _cursorTexture = nullptr;
	_gameTextureCurrent = false;
	_cursorTextureStale = true;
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
	// The unscaled output leaves the picture to the renderer: the file gets it scaled as shown.
	const_cast<SurfaceSdlGraphicsManager *>(this)->redrawHardwareSurface();
	Common::DumpFile out;
	if (!out.open(filename))
		return false;
	if (SDL_LockSurface(_hwScreen) != 0) {
		warning("Could not lock RGB surface");
		return false;
	}
	// The picture the window shows: the overlay's part of the surface while it is visible.
	const SDL_Rect area = pictureArea();
	const Graphics::Surface s = describe(_hwScreen, convertSDLPixelFormat(_hwScreen->format))
	                                .getSubArea(Common::Rect((int16)area.w, (int16)area.h));
	const bool ok = Image::writeBMP(out, s, nullptr, 256);
	SDL_UnlockSurface(_hwScreen);
	out.finalize();
	return ok && !out.err();
}
