// The surface manager's overlay, mouse cursor, on-screen message and activity icon.
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "backends/graphics/surfacesdl/surfacesdl-surfaces.h"

#include "common/textconsole.h"
#include "common/translation.h"
#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/scaler/aspect.h"

#include <cstring>

using namespace SurfaceSdl;

// --- Overlay

void SurfaceSdlGraphicsManager::clearOverlay() {
	// The lock is held until return, because the surfaces read and written here must not be
	// replaced or redrawn halfway through.
	Common::StackLock lock(_graphicsMutex);
	if (!_overlayVisible || !_screen || !_tmpscreen || !_overlayscreen || !_scaler)
		return;
	// An overlay smaller than the hardware size (it follows a smaller window) gets the game
	// scaled to the hardware size and then shrunk to it; the hardware surface, which the next
	// frame draws anew, holds the scaled game meanwhile.
	const bool fits =
	    _videoMode.overlayWidth == _videoMode.hardwareWidth && _videoMode.overlayHeight == _videoMode.hardwareHeight;
	SDL_Surface *target = fits ? _overlayscreen : _hwScreen;
	if (!target)
		return;
	// The game picture is placed _maxExtraPixels in from the top and left of _tmpscreen, and the
	// scaler's source pointer below starts at that same offset. A scaler that looks at
	// neighbouring pixels then still reads inside the surface.
	SDL_Rect dst = {_maxExtraPixels, _maxExtraPixels, _videoMode.screenWidth, _videoMode.screenHeight};
	blitOrDie(_screen, nullptr, _tmpscreen, &dst);
	lockOrDie(_tmpscreen);
	lockOrDie(target);
	const int bpp = _tmpscreen->format->BytesPerPixel;
	_scaler->scale((const byte *)_tmpscreen->pixels + (size_t)_maxExtraPixels * _tmpscreen->pitch +
	                   (size_t)_maxExtraPixels * bpp,
	               _tmpscreen->pitch, (byte *)target->pixels, target->pitch, _videoMode.screenWidth,
	               _videoMode.screenHeight, 0, 0);
	// The stretch works in place on the rows just scaled: 200 game rows at factor 2 fill 400 rows,
	// which become 480.
	if (_videoMode.aspectRatioCorrection)
		stretch200To240((uint8 *)target->pixels, target->pitch, _videoMode.hardwareWidth,
		                _videoMode.screenHeight * _videoMode.scaleFactor, 0, 0, 0, _videoMode.filtering,
		                _overlayFormat);
	SDL_UnlockSurface(_tmpscreen);
	SDL_UnlockSurface(target);
	// This has to follow the unlocks, since SDL does not allow blits on locked surfaces.
	if (!fits && SDL_BlitScaled(_hwScreen, nullptr, _overlayscreen, nullptr) != 0)
		error("SDL_BlitScaled failed: %s", SDL_GetError());
	// The overlay was written without any dirty rectangle, so only a full redraw brings it to the
	// window.
	_forceRedraw = true;
}

// The caller supplies a surface at least as large as the overlay and with the same pixel size.
// Rows are copied with each side's own pitch, so a wider surface is fine. Without an overlay the
// caller's surface is left untouched.
void SurfaceSdlGraphicsManager::grabOverlay(Graphics::Surface &surface) const {
	assert(_transactionMode == kTransactionNone);
	if (!_overlayscreen)
		return;
	assert(surface.w >= _videoMode.overlayWidth);
	assert(surface.h >= _videoMode.overlayHeight);
	assert(surface.format.bytesPerPixel == _overlayscreen->format->BytesPerPixel);
	lockOrDie(_overlayscreen);
	Graphics::copyBlit((byte *)surface.getPixels(), (const byte *)_overlayscreen->pixels, surface.pitch,
	                   _overlayscreen->pitch, _videoMode.overlayWidth, _videoMode.overlayHeight,
	                   _overlayscreen->format->BytesPerPixel);
	SDL_UnlockSurface(_overlayscreen);
}

void SurfaceSdlGraphicsManager::copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) {
	assert(_transactionMode == kTransactionNone);
	if (!_overlayscreen)
		return;
	const int bpp = _overlayscreen->format->BytesPerPixel;
	const byte *src = (const byte *)buf;
	// The row loop below has no bounds checks of its own and relies on this step to cut the
	// rectangle to the overlay. When nothing is left to copy, no area is marked dirty either.
	if (!clipCopy(src, pitch, bpp, x, y, w, h, _videoMode.overlayWidth, _videoMode.overlayHeight))
		return;
	addDirtyRect(x, y, w, h, true);
	lockOrDie(_overlayscreen);
	byte *dst = (byte *)_overlayscreen->pixels + (size_t)y * _overlayscreen->pitch + (size_t)x * bpp;
	// Rows are copied one at a time because the caller's pitch and the surface's pitch may differ.
	for (int row = 0; row < h; ++row) {
		memcpy(dst, src, (size_t)w * bpp);
		src += pitch;
		dst += _overlayscreen->pitch;
	}
	SDL_UnlockSurface(_overlayscreen);
}

// --- Cursor

void SurfaceSdlGraphicsManager::setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY,
                                               uint32 keycolor, const Graphics::PixelFormat *format, const byte *mask,
                                               frac_t scaleX, frac_t scaleY) {
	// Callers from outside start with the key colour in force; only the alpha conversion of a
	// masked cursor switches it off.
	setMouseCursorIntern(buf, w, h, hotspotX, hotspotY, keycolor, format, mask, scaleX, scaleY, false);
}

// A mask is first turned into a key colour or an alpha channel, and the method then calls itself
// without a mask, so everything after that block deals with plain pictures only. That part stores
// the new state, keeps the picture with a border in _mouseOrigSurface, and lets blitCursor derive
// the drawn _mouseSurface from it.
void SurfaceSdlGraphicsManager::setMouseCursorIntern(const void *buf, uint w, uint h, int hotspotX, int hotspotY,
                                                     uint32 keycolor, const Graphics::PixelFormat *format,
                                                     const byte *mask, frac_t scaleX, frac_t scaleY,
                                                     bool disableKeyColor) {
	if (mask && buf && w > 0 && h > 0) {
		if (!format || format->bytesPerPixel == 1) {
			// Counts how often each palette index occurs among the visible pixels, to find one
			// that can stand for transparency.
			uint counts[256] = {0};
			const byte *pixels = (const byte *)buf;
			for (uint i = 0; i < w * h; ++i)
				if (mask[i] == 1)
					++counts[pixels[i]];
			uint key = 0;
			// The search stops at the first unused index: with counts 5, 3, 0 for indices 0, 1, 2
			// the key moves from 0 to 1 to 2. If all 256 are in use, the least used one is taken,
			// and visible pixels of that index turn transparent.
			for (uint i = 0; i < 256; ++i) {
				if (counts[i] < counts[key])
					key = i;
				if (counts[i] == 0) {
					key = i;
					break;
				}
			}
			if (counts[key] != 0)
				warning("SurfaceSdlGraphicsManager::setMouseCursor: A mask was specified for an 8-bit cursor but "
				        "the cursor couldn't be converted to color key");
			Common::Array<byte> copy;
			copy.resize(w * h);
			// Only a mask value of 1 keeps a pixel; any other value gives it the key index.
			for (uint i = 0; i < w * h; ++i)
				copy[i] = mask[i] == 1 ? pixels[i] : (byte)key;
			setMouseCursorIntern(copy.data(), w, h, hotspotX, hotspotY, key, format, nullptr, scaleX, scaleY,
			                     disableKeyColor);
			return;
		}
		// A format that already has alpha is kept; otherwise the cursor is widened to 32 bits to
		// make room for it.
		const Graphics::PixelFormat alphaFormat =
		    format->aBits() > 0 ? *format : Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24);
		const uint inBpp = format->bytesPerPixel, outBpp = alphaFormat.bytesPerPixel;
		Common::Array<byte> converted;
		converted.resize(w * h * outBpp);
		// Zeroed pixels have alpha 0, so those the loop skips stay fully transparent.
		memset(converted.data(), 0, converted.size());
		const byte *pixels = (const byte *)buf;
		for (uint i = 0; i < w * h; ++i) {
			if (mask[i] != 1)
				continue;
			uint32 v = 0;
			memcpy(&v, pixels + i * inBpp, inBpp);
			uint8 r, g, b;
			format->colorToRGB(v, r, g, b);
			// Visible pixels become fully opaque, even when the source format carried an alpha
			// value of its own.
			const uint32 out = alphaFormat.ARGBToColor(255, r, g, b);
			memcpy(&converted[i * outBpp], &out, outBpp);
		}
		// The key colour of 0 has no effect here, because the last argument disables keying in
		// favour of alpha.
		setMouseCursorIntern(converted.data(), w, h, hotspotX, hotspotY, 0, &alphaFormat, nullptr, scaleX, scaleY,
		                     true);
		return;
	}

	// The previous state is kept for the comparison at the end, which decides whether the new
	// cursor needs a frame at all.
	const MousePos oldState = _mouseCurState;
	const frac_t oldScaleX = _cursorTargetScaleX, oldScaleY = _cursorTargetScaleY;
	const Graphics::PixelFormat newFormat = format ? *format : Graphics::PixelFormat::createFormatCLUT8();
	// The key must fit in a pixel: below 256 for one byte, below 65536 for two. Four-byte formats
	// are left out because shifting a 32-bit value by 32 is undefined.
	if (newFormat.bytesPerPixel <= 3)
		assert(keycolor < (1U << (newFormat.bytesPerPixel * 8)));
	const bool formatChanged = !(newFormat == _cursorFormat);
	if (newFormat.bytesPerPixel != _cursorFormat.bytesPerPixel) {
		// Both pointers may name the same surface. Dropping the alias first keeps it from being
		// freed here and then again through _mouseOrigSurface.
		if (_mouseSurface == _mouseOrigSurface)
			_mouseSurface = nullptr;
		freeSurface(_mouseSurface);
	}
	_cursorFormat = newFormat;

	_mouseCurState.hotX = (int16)hotspotX;
	_mouseCurState.hotY = (int16)hotspotY;
	bool keyChanged = false;
	if (keycolor != _mouseKeyColor || disableKeyColor != _disableMouseKeyColor) {
		_mouseKeyColor = keycolor;
		_disableMouseKeyColor = disableKeyColor;
		keyChanged = true;
	}
	_cursorTargetScaleX = scaleX;
	_cursorTargetScaleY = scaleY;

	// A new size or format makes the stored picture useless; it is released here and allocated
	// again further down.
	if ((int)w != _mouseCurState.w || (int)h != _mouseCurState.h || formatChanged) {
		if (_mouseSurface == _mouseOrigSurface)
			_mouseSurface = nullptr;
		freeSurface(_mouseOrigSurface);
		_mouseCurState.w = (int16)w;
		_mouseCurState.h = (int16)h;
		if (w == 0 || h == 0 || !buf) {
			// No size, no cursor: nothing is drawn until a real picture comes.
			freeSurface(_mouseSurface);
			_cursorNeedsRedraw = true;
			return;
		}
	}
	if (w == 0 || h == 0 || !buf)
		return;

	const int border = _maxExtraPixels;
	if (!_mouseOrigSurface) {
		// The border surrounds the picture on all four sides: a 16 x 16 cursor with a border of 4
		// gets a 24 x 24 surface.
		_mouseOrigSurface = createSurface((int)w + 2 * border, (int)h + 2 * border, _cursorFormat);
		if (!_mouseOrigSurface)
			error("Allocating _mouseOrigSurface failed");
		delete _mouseScaler;
		// A scaler instance is made for one pixel format, so it is replaced together with the
		// surface. The cursor has an instance apart from the game's _scaler, which lets blitCursor
		// set its factor freely.
		_mouseScaler = _scalerPlugin ? _scalerPlugin->createInstance(_cursorFormat) : nullptr;
		// A fresh surface has neither key colour nor filled border yet, so the block below must
		// run even if the key itself is unchanged.
		keyChanged = true;
	}
	if (keyChanged) {
		SDL_SetColorKey(_mouseOrigSurface, disableKeyColor ? SDL_FALSE : SDL_TRUE, _mouseKeyColor);
		SDL_SetSurfaceRLE(_mouseOrigSurface, disableKeyColor ? 0 : 1);
		// The border is filled with the key colour so that a scaler looking past the picture's
		// edge finds transparent pixels instead of leftovers.
		if (_mouseScaler && border > 0 && _cursorFormat.aBits() == 0) {
			for (int ring = 0; ring < border; ++ring) {
				const int rw = _mouseOrigSurface->w - 2 * ring, rh = _mouseOrigSurface->h - 2 * ring;
				// Each ring is a frame one pixel thick, from the outside in: on a 24 x 24 surface
				// ring 0 measures 24 x 24 at (0, 0) and ring 1 measures 22 x 22 at (1, 1).
				SDL_Rect sides[4] = {{ring, ring, rw, 1},
				                     {ring, ring + rh - 1, rw, 1},
				                     {ring, ring, 1, rh},
				                     {ring + rw - 1, ring, 1, rh}};
				SDL_FillRects(_mouseOrigSurface, sides, 4, _mouseKeyColor);
			}
		}
	}
	// A cursor replaced by one that looks the same (an animation frame in an equal colour)
	// needs no new frame on screen.
	const bool mayLookTheSame = !_cursorNeedsRedraw && _mouseSurface && !keyChanged && !formatChanged &&
	                            oldState.hotX == _mouseCurState.hotX && oldState.hotY == _mouseCurState.hotY &&
	                            oldScaleX == _cursorTargetScaleX && oldScaleY == _cursorTargetScaleY;
	// The snapshot must be taken now, because blitCursor overwrites or replaces _mouseSurface.
	Common::Array<byte> before;
	if (mayLookTheSame)
		before = surfacePixels(_mouseSurface);

	// Locking is needed before touching the pixels, since a surface with RLE enabled may be stored
	// encoded until then.
	lockOrDie(_mouseOrigSurface);
	Graphics::copyBlit((byte *)_mouseOrigSurface->pixels + border * _mouseOrigSurface->pitch +
	                       border * _cursorFormat.bytesPerPixel,
	                   (const byte *)buf, _mouseOrigSurface->pitch, w * _cursorFormat.bytesPerPixel, w, h,
	                   _cursorFormat.bytesPerPixel);
	SDL_UnlockSurface(_mouseOrigSurface);
	blitCursor();

	// Scaled size and hotspot are compared too, as the scale factor or aspect correction may have
	// changed since the last blit. Clearing the flag only undoes what blitCursor just set:
	// mayLookTheSame requires that no redraw was pending before.
	if (mayLookTheSame && _mouseSurface && _mouseCurState.rW == oldState.rW && _mouseCurState.rH == oldState.rH &&
	    _mouseCurState.rHotX == oldState.rHotX && _mouseCurState.rHotY == oldState.rHotY && cursorLooksLike(before))
		_cursorNeedsRedraw = false;
}

// Rows are packed without the pitch padding, whose bytes are not part of the picture and would
// upset a memcmp of two snapshots.
Common::Array<byte> SurfaceSdlGraphicsManager::surfacePixels(SDL_Surface *s) {
	const size_t row = (size_t)s->w * s->format->BytesPerPixel;
	Common::Array<byte> out;
	out.resize((uint)(row * s->h));
	lockOrDie(s);
	for (int y = 0; y < s->h; ++y)
		memcpy(&out[(uint)(y * row)], (const byte *)s->pixels + (size_t)y * s->pitch, row);
	SDL_UnlockSurface(s);
	return out;
}

bool SurfaceSdlGraphicsManager::cursorLooksLike(const Common::Array<byte> &before) {
	const Common::Array<byte> now = surfacePixels(_mouseSurface);
	if (now.size() != before.size())
		return false;
	if (!memcmp(now.data(), before.data(), now.size()))
		return true;
	// Paletted: other indices of the same colour look the same, unless one of them is the
	// transparent one.
	const SDL_Palette *palette = _mouseSurface->format->palette;
	if (!palette || _mouseSurface->format->BytesPerPixel != 1)
		return false;
	for (uint i = 0; i < now.size(); ++i) {
		const byte a = before[i], b = now[i];
		if (a == b)
			continue;
		// With key 9, indices 5 and 9 differ on screen even if both palette entries are white,
		// because one is drawn and the other is not.
		if (!_disableMouseKeyColor && (a == _mouseKeyColor || b == _mouseKeyColor))
			return false;
		// An index beyond the palette has no colour to compare, so the cursor counts as changed.
		if ((int)a >= palette->ncolors || (int)b >= palette->ncolors)
			return false;
		const SDL_Color &ca = palette->colors[a], &cb = palette->colors[b];
		if (ca.r != cb.r || ca.g != cb.g || ca.b != cb.b)
			return false;
	}
	return true;
}

void SurfaceSdlGraphicsManager::setCursorPalette(const byte *colors, uint start, uint num) {
	assert(colors);
	// The colours and the flag must be in place before blitCursor, which picks the cursor's or the
	// game's palette by that flag. The stored picture is reused, so the caller need not supply the
	// cursor again.
	storePalette(_cursorPalette, colors, start, num);
	_cursorPaletteDisabled = false;
	blitCursor();
}

// Rebuilds _mouseSurface from _mouseOrigSurface at the current scale, and with it the sizes and
// hotspots that updateMouseRects uses. It has to run after any change of picture, palette, scale
// factor or aspect correction for the cursor to follow.
void SurfaceSdlGraphicsManager::blitCursor() {
	if (!_mouseOrigSurface || _mouseCurState.w == 0 || _mouseCurState.h == 0)
		return;
	_cursorNeedsRedraw = true;
	_cursorTextureStale = true;
	const int w = _mouseCurState.w, h = _mouseCurState.h;
	// The scales are 16.16 fixed point. A target scale of 65536 (1.0) at factor 2 gives 131072, so
	// a cursor 16 wide becomes 32. A target scale of 0 means the cursor keeps its own size
	// whatever the factor. The products are formed in 64 bits to avoid overflow.
	const frac_t sx = _cursorTargetScaleX ? (frac_t)(((int64)_videoMode.scaleFactor * _cursorTargetScaleX)) : 65536;
	const frac_t sy = _cursorTargetScaleY ? (frac_t)(((int64)_videoMode.scaleFactor * _cursorTargetScaleY)) : 65536;
	const bool targetScale = _cursorTargetScaleX != 0 || _cursorTargetScaleY != 0;
	const int rW = (int)(((int64)w * sx) >> 16);
	const int h0 = (int)(((int64)h * sy) >> 16);
	int rH = h0;
	int rHotX = (int)(((int64)_mouseCurState.hotX * sx) >> 16);
	int rHotY = (int)(((int64)_mouseCurState.hotY * sy) >> 16);
	const bool aspect = targetScale && _videoMode.aspectRatioCorrection;
	if (aspect) {
		// Aspect correction adds a fifth to the height: 20 rows at factor 2 give h0 = 40, plus 8,
		// so rH = 48. The hotspot is moved to match, or clicks would seem to land off the
		// pointer's tip.
		rH += (int)(((int64)h * sy) / (5 * 65536));
		rHotY = real2Aspect(rHotY);
	}
	// The v fields hold the size and hotspot in game pixels, the r fields below those of the
	// scaled picture.
	_mouseCurState.vW = (int16)w;
	_mouseCurState.vH = (int16)h;
	_mouseCurState.vHotX = _mouseCurState.hotX;
	_mouseCurState.vHotY = _mouseCurState.hotY;
	if (rW <= 0 || rH <= 0)
		return;
	// The surface is reused while the scaled size stays the same.
	if (rW != _mouseCurState.rW || rH != _mouseCurState.rH || !_mouseSurface) {
		if (_mouseSurface == _mouseOrigSurface)
			_mouseSurface = nullptr;
		freeSurface(_mouseSurface);
		_mouseSurface = createSurfaceLike(rW, rH, _mouseOrigSurface);
		if (!_mouseSurface)
			error("Allocating _mouseSurface failed");
	}
	_mouseCurState.rW = (int16)rW;
	_mouseCurState.rH = (int16)rH;
	_mouseCurState.rHotX = (int16)rHotX;
	_mouseCurState.rHotY = (int16)rHotY;
	// The colours are set on every blit because either palette may have changed since the last
	// one.
	if (_mouseSurface->format->palette)
		SDL_SetPaletteColors(_mouseSurface->format->palette, _cursorPaletteDisabled ? _currentPalette : _cursorPalette,
		                     0, 256);
	SDL_SetColorKey(_mouseSurface, _disableMouseKeyColor ? SDL_FALSE : SDL_TRUE, _mouseKeyColor);
	SDL_SetSurfaceRLE(_mouseSurface, _disableMouseKeyColor ? 0 : 1);
	if (_disableMouseKeyColor)
		SDL_SetSurfaceBlendMode(_mouseSurface, SDL_BLENDMODE_BLEND);

	lockOrDie(_mouseOrigSurface);
	lockOrDie(_mouseSurface);
	const int bpp = _cursorFormat.bytesPerPixel;
	const int border = _maxExtraPixels;
	const byte *src = (const byte *)_mouseOrigSurface->pixels + border * _mouseOrigSurface->pitch + border * bpp;
	byte *dst = (byte *)_mouseSurface->pixels;
	if (!targetScale) {
		Graphics::copyBlit(dst, src, _mouseSurface->pitch, _mouseOrigSurface->pitch, w, h, bpp);
	} else {
		// The plugin scaler needs equal scales on both axes, a supported factor and enough rows. A
		// scale of 131072 can go to it as factor 2, while 98304 (1.5) has bit 0x8000 set and takes
		// the general scaleBlit.
		if (_mouseScaler && _scalerPlugin && _scalerPlugin->canDrawCursor() && h >= _extraPixels && sx == sy &&
		    !(sx & 0x8000) && !(sy & 0x8000) && _scalerPlugin->supportsFactor((uint)(sx >> 16))) {
			_mouseScaler->setFactor((uint)(sx >> 16));
			_mouseScaler->scale(src, _mouseOrigSurface->pitch, dst, _mouseSurface->pitch, w, h, 0, 0);
		} else {
			Graphics::scaleBlit(dst, src, _mouseSurface->pitch, _mouseOrigSurface->pitch, rW, h0, w, h, _cursorFormat);
		}
		// Scaling filled only h0 rows; this spreads them over the full rH. The nearest variant
		// repeats rows instead of mixing them, since mixed palette indices or key colours would
		// give wrong pixels.
		if (aspect)
			stretch200To240Nearest(dst, _mouseSurface->pitch, rW, h0, 0, 0, 0, _cursorFormat);
	}
	SDL_UnlockSurface(_mouseSurface);
	SDL_UnlockSurface(_mouseOrigSurface);
}

void SurfaceSdlGraphicsManager::updateMouseRects(bool markDirty) {
	// The former next place becomes the last one, so each call moves the cursor along by one step.
	_mouseLastRect = _mouseNextRect;
	Common::Point p(0, 0);
	if (activeAreaIsUsable())
		p = convertWindowToVirtual(_cursorX, _cursorY);
	p.x += _gameScreenShakeXOffset;
	p.y += _gameScreenShakeYOffset;
	// While the overlay is in use, positions are in overlay pixels and the scaled size applies;
	// otherwise they are in game pixels and the cursor's own size applies.
	if (!_overlayInGUI) {
		_mouseNextRect.w = _mouseCurState.vW;
		_mouseNextRect.h = _mouseCurState.vH;
		_mouseNextRect.x = p.x - _mouseCurState.vHotX;
		_mouseNextRect.y = p.y - _mouseCurState.vHotY;
	} else {
		_mouseNextRect.w = _mouseCurState.rW;
		_mouseNextRect.h = _mouseCurState.rH;
		_mouseNextRect.x = p.x - _mouseCurState.rHotX;
		_mouseNextRect.y = p.y - _mouseCurState.rHotY;
	}
	// A hidden or missing cursor gets an empty rectangle. Its old place is still marked below,
	// which wipes it from the picture.
	if (!_cursorVisible || !_mouseSurface)
		memset(&_mouseNextRect, 0, sizeof(_mouseNextRect));
	if (!markDirty)
		return;
	if (_mouseLastRect.w != 0 && _mouseLastRect.h != 0)
		addDirtyRect(_mouseLastRect.x, _mouseLastRect.y, _mouseLastRect.w, _mouseLastRect.h, _overlayInGUI);
	if (_mouseNextRect.w != 0 && _mouseNextRect.h != 0)
		addDirtyRect(_mouseNextRect.x, _mouseNextRect.y, _mouseNextRect.w, _mouseNextRect.h, _overlayInGUI);
}

// The target comes from cursorHardwareRect because _mouseNextRect may be in game pixels, while
// _hwScreen is in scaled ones.
void SurfaceSdlGraphicsManager::drawMouse() {
	SDL_Rect dst;
	if (cursorHardwareRect(dst))
		blitOrDie(_mouseSurface, nullptr, _hwScreen, &dst);
}

// --- On-screen messages

void SurfaceSdlGraphicsManager::removeOSDMessage() {
	if (_osdMessageSurface) {
		SDL_FreeSurface(_osdMessageSurface);
		// The message is part of the drawn picture, so removing it takes a full redraw to restore
		// what lay beneath.
		_forceRedraw = true;
	}
	_osdMessageSurface = nullptr;
	_osdMessageAlpha = 0;
}

void SurfaceSdlGraphicsManager::displayMessageOnOSD(const Common::U32String &msg) {
	assert(_transactionMode == kTransactionNone);
	// An empty text shows nothing; there is no surface to put it on before the first mode.
	if (msg.empty() || !_hwScreen)
		return;
	Common::StackLock lock(_graphicsMutex);
	// A new message replaces the current one at once, even in the middle of its fade.
	removeOSDMessage();

	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kUsageLocalized);
	// The text is laid out for the area the window shows, which can be smaller than the hardware
	// surface while the overlay is visible.
	const SDL_Rect area = pictureArea();
	const OSDMessageLayout layout = layOutOSDMessage(*font, msg, area.w, area.h);
	if (layout.lines.empty() || layout.width <= 0 || layout.height <= 0)
		return;

	_osdMessageSurface = createSurfaceLike(layout.width, layout.height, _hwScreen);
	if (!_osdMessageSurface)
		error("displayMessageOnOSD: allocating the message surface failed");
	if (SDL_LockSurface(_osdMessageSurface) != 0)
		error("displayMessageOnOSD: SDL_LockSurface failed: %s", SDL_GetError());
	SDL_FillRect(_osdMessageSurface, nullptr, SDL_MapRGB(_osdMessageSurface->format, 64, 64, 64));
	// dst refers to the surface's own pixels, so the drawing has to be finished before the unlock.
	Graphics::Surface dst = describe(_osdMessageSurface, convertSDLPixelFormat(_osdMessageSurface->format));
	drawOSDMessage(*font, layout, &dst, SDL_MapRGB(_osdMessageSurface->format, 255, 255, 255));
	SDL_UnlockSurface(_osdMessageSurface);

	// The message starts at 204 of 255, or 80 percent opaque, and holds that for 2000 ms before
	// updateOSD fades it.
	_osdMessageAlpha = 204;
	_osdMessageFadeStartTime = getTicks() + 2000;
	SDL_SetSurfaceAlphaMod(_osdMessageSurface, _osdMessageAlpha);
	SDL_SetSurfaceBlendMode(_osdMessageSurface, SDL_BLENDMODE_BLEND);
	SDL_SetSurfaceRLE(_osdMessageSurface, 1);
	_forceRedraw = true;
	speakOSDMessage(msg, Common::TextToSpeechManager::QUEUE);
}

void SurfaceSdlGraphicsManager::updateOSD() {
	if (_osdMessageAlpha != 0) {
		// The signed difference is negative until the fade begins, and stays right when the tick
		// counter wraps around.
		const int32 d = (int32)(getTicks() - _osdMessageFadeStartTime);
		if (d > 0) {
			// The fade lasts 500 ms: after 250 ms the alpha is 204 - 102 = 102. It is still 1 at
			// 499 ms, and reaches 0 at 500 ms, when the surface is released.
			_osdMessageAlpha = d < 500 ? (uint8)(204 - (204 * d) / 500) : 0;
			if (_osdMessageSurface) {
				SDL_SetSurfaceAlphaMod(_osdMessageSurface, _osdMessageAlpha);
				SDL_SetSurfaceBlendMode(_osdMessageSurface, SDL_BLENDMODE_BLEND);
				SDL_SetSurfaceRLE(_osdMessageSurface, 1);
			}
			if (_osdMessageAlpha == 0)
				removeOSDMessage();
		}
	}
	// Each frame is drawn whole while a message or icon is up; a translucent one blended again
	// over its own earlier pixels would grow more solid.
	if (_osdMessageSurface || _osdIconSurface)
		_forceRedraw = true;
}

void SurfaceSdlGraphicsManager::drawOSD() {
	// In the middle of what the window shows, the icon at its top right.
	const SDL_Rect area = pictureArea();
	if (_osdMessageSurface) {
		// Centred: a 200 x 40 message in a 640 x 480 area goes to (220, 220).
		SDL_Rect dst = {(area.w - _osdMessageSurface->w) / 2, (area.h - _osdMessageSurface->h) / 2,
		                _osdMessageSurface->w, _osdMessageSurface->h};
		blitOrDie(_osdMessageSurface, nullptr, _hwScreen, &dst);
	}
	if (_osdIconSurface) {
		// The icon keeps 10 pixels from the top and right edges: 32 wide in an area of 640, it
		// starts at x = 598.
		SDL_Rect dst = {area.w - _osdIconSurface->w - 10, 10, _osdIconSurface->w, _osdIconSurface->h};
		blitOrDie(_osdIconSurface, nullptr, _hwScreen, &dst);
	}
}

void SurfaceSdlGraphicsManager::displayActivityIconOnOSD(const Graphics::Surface *icon) {
	assert(_transactionMode == kTransactionNone);
	Common::StackLock lock(_graphicsMutex);
	// Once the icon is gone updateOSD no longer forces redraws on its behalf, so its removal asks
	// for the one that erases it. A new icon needs no such request.
	if (_osdIconSurface && !icon)
		_forceRedraw = true;
	freeSurface(_osdIconSurface);
	if (!icon || icon->w <= 0 || icon->h <= 0 || !icon->getPixels())
		return;
	_osdIconSurface = createSurface(icon->w, icon->h, icon->format);
	if (!_osdIconSurface)
		error("displayActivityIconOnOSD: allocating the icon surface failed");
	if (SDL_LockSurface(_osdIconSurface) != 0)
		error("displayActivityIconOnOSD: SDL_LockSurface failed: %s", SDL_GetError());
	// The pixels are copied, so the caller's icon need not outlive this call.
	Graphics::copyBlit((byte *)_osdIconSurface->pixels, (const byte *)icon->getPixels(), _osdIconSurface->pitch,
	                   icon->pitch, icon->w, icon->h, icon->format.bytesPerPixel);
	SDL_UnlockSurface(_osdIconSurface);
}
