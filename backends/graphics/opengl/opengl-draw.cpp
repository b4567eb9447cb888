// The OpenGL output's per-frame side: game screen and palette, overlay, cursor, on-screen
// messages, the drawing of a frame with its blend states, and screenshots.
#include "backends/graphics/opengl/opengl-graphics.h"

#include "backends/graphics/opengl/libretro-pipeline.h"

#include "common/config-manager.h"
#include "common/file.h"
#include "common/text-to-speech.h"
#include "common/textconsole.h"
#include "graphics/font.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/debug.h"
#include "graphics/opengl/pipeline.h"
#include "graphics/opengl/renderer3d.h"
#include "graphics/opengl/texture_surface.h"
#include "image/bmp.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace OpenGL {

namespace {

// Goes through memcpy because a cursor row can start at any byte address, where reading through a
// wider pointer would not be portable. The value keeps the machine's byte order. Any size other
// than 2 reads four bytes, so callers must pass 2 or 4.
uint32 readPixel(const byte *p, uint bpp) {
	if (bpp == 2) {
		uint16 v;
		memcpy(&v, p, 2);
		return v;
	}
	uint32 v;
	memcpy(&v, p, 4);
	return v;
}

// Counterpart of readPixel for a surface. With 2 bytes per pixel the upper half of color is
// dropped; with a pixel size other than 2 or 4 nothing is written.
void writePixel(Graphics::Surface *s, int x, int y, uint32 color) {
	byte *p = (byte *)s->getBasePtr(x, y);
	if (s->format.bytesPerPixel == 2) {
		const uint16 v = (uint16)color;
		memcpy(p, &v, 2);
	} else if (s->format.bytesPerPixel == 4) {
		memcpy(p, &color, 4);
	}
}

// True for the quarter turns, where a picture's width runs along the window's height. Callers use
// it to swap width and height.
bool swapsSides(int rotation) {
	return rotation == Common::kRotation90 || rotation == Common::kRotation270;
}

} // namespace

// --- Game screen

void OpenGLGraphicsManager::copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) {
	assert(_gameScreen);
	_gameScreen->copyRectToTexture(x, y, w, h, buf, pitch);
}

void OpenGLGraphicsManager::fillScreen(uint32 col) {
	assert(_gameScreen);
	_gameScreen->fill(col);
}

void OpenGLGraphicsManager::fillScreen(const Common::Rect &r, uint32 col) {
	assert(_gameScreen);
	_gameScreen->fill(r, col);
}

// With a 3D renderer there is no pixel surface to hand out, so callers must be ready for null.
// unlockScreen asserts a game screen and must not follow a null result.
Graphics::Surface *OpenGLGraphicsManager::lockScreen() {
	if (_renderer3d)
		return nullptr;
	assert(_gameScreen);
	return _gameScreen->getSurface();
}

// Writes through the pointer from lockScreen go unnoticed by the texture. Without this flag
// updateScreen could find nothing changed and skip the frame.
void OpenGLGraphicsManager::unlockScreen() {
	assert(_gameScreen);
	_gameScreen->flagDirty();
}

void OpenGLGraphicsManager::setPalette(const byte *colors, uint start, uint num) {
	assert(_gameScreen);
	assert(_gameScreen->hasPalette());
	// Entries past the table are dropped rather than written beyond it.
	if (start >= 256)
		return;
	// Clamping needs start below 256, or the unsigned subtraction would wrap. For example, start
	// 250 with num 10 leaves 6 entries, which are 18 bytes at offset 750.
	num = MIN(num, 256 - start);
	memcpy(_gamePalette + start * 3, colors, num * 3);
	_gameScreen->setPalette(start, num, colors);
	// A cursor without a palette of its own is shown in the game's colours, so it has to follow
	// this change.
	updateCursorPalette();
}

void OpenGLGraphicsManager::grabPalette(byte *colors, uint start, uint num) const {
	assert(_gameScreen);
	assert(_gameScreen->hasPalette());
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	memcpy(colors, _gamePalette + start * 3, num * 3);
}

void OpenGLGraphicsManager::presentBuffer() {
	assert(_renderer3d);
	_renderer3d->presentBuffer();
}

// --- Overlay

int16 OpenGLGraphicsManager::getOverlayWidth() const {
	return _overlay ? (int16)_overlay->getWidth() : 0;
}

int16 OpenGLGraphicsManager::getOverlayHeight() const {
	return _overlay ? (int16)_overlay->getHeight() : 0;
}

// Before an overlay exists this answers with the default alpha format, so callers get a usable
// format in either case.
Graphics::PixelFormat OpenGLGraphicsManager::getOverlayFormat() const {
	return _overlay ? _overlay->getFormat() : _defaultFormatAlpha;
}

void OpenGLGraphicsManager::clearOverlay() {
	if (_overlay)
		_overlay->fill(0);
}

void OpenGLGraphicsManager::copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) {
	assert(_overlay);
	_overlay->copyRectToTexture(x, y, w, h, buf, pitch);
}

// The caller provides the memory: at least as large as the overlay and with the same bytes per
// pixel. Only the pixel size is checked, not the channel layout. Rows are copied one by one
// because the two surfaces may have different pitches.
void OpenGLGraphicsManager::grabOverlay(Graphics::Surface &surface) const {
	assert(_overlay);
	const Graphics::Surface *overlayData = _overlay->getSurface();
	assert(surface.w >= overlayData->w);
	assert(surface.h >= overlayData->h);
	assert(surface.format.bytesPerPixel == overlayData->format.bytesPerPixel);
	const uint rowBytes = overlayData->w * overlayData->format.bytesPerPixel;
	for (int y = 0; y < overlayData->h; ++y)
		memcpy(surface.getBasePtr(0, y), overlayData->getBasePtr(0, y), rowBytes);
}

void OpenGLGraphicsManager::showOverlay(bool inGUI) {
	// The flag is tested before the base class is called, so the renderer is told only when the
	// overlay was hidden until now, not on repeated calls.
	if (!_overlayVisible && _renderer3d)
		_renderer3d->showOverlay(getOverlayWidth(), getOverlayHeight());
	WindowedGraphicsManager::showOverlay(inGUI);
}

void OpenGLGraphicsManager::hideOverlay() {
	if (!_overlayVisible)
		return;
	if (_renderer3d)
		_renderer3d->hideOverlay();
	WindowedGraphicsManager::hideOverlay();
}

// --- Cursor

void OpenGLGraphicsManager::setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
                                           const Graphics::PixelFormat *format, const byte *mask, frac_t scaleX,
                                           frac_t scaleY) {
	// Transparency comes either from the key colour or from the mask, not from both. With a mask
	// the previous key colour stays stored but is not applied.
	_cursorKeyEnabled = mask == nullptr;
	if (!mask)
		_cursorKeyColor = keycolor;
	_cursorHotX = hotspotX;
	_cursorHotY = hotspotY;
	// The scales are 16.16 fixed point: 0x18000 becomes 1.5. Zero on both axes means that the
	// cursor keeps its own pixel size whatever the size of the game picture.
	_cursorScaleX = scaleX / 65536.0f;
	_cursorScaleY = scaleY / 65536.0f;

	if (w == 0 || h == 0 || !buf) {
		// The frame must go again, or the old cursor stays on the screen.
		if (_cursor)
			_cursorNeedsRedraw = true;
		delete _cursor;
		_cursor = nullptr;
		delete _cursorMask;
		_cursorMask = nullptr;
		return;
	}

	// Textures need a context: before the first mode there is nothing to draw into.
	if (!_pipeline)
		return;

	// Without a format the pixels are palette indices, one byte each.
	const Graphics::PixelFormat inputFormat = format ? *format : Graphics::PixelFormat::createFormatCLUT8();
	const bool scaled = _cursorScaleX != 0 || _cursorScaleY != 0;
	// The scaler plugin is asked last, only when a scale factor above 1 and a scaled cursor make
	// the answer matter.
	const bool wantScaler =
	    _currentState.scaleFactor > 1 && scaled && scalerPluginAt(_currentState.scalerIndex)->canDrawCursor();

	GLenum intFormat, glFormat, glType;
	Graphics::PixelFormat textureFormat = _defaultFormatAlpha;
	// The input format is kept for palette images and for formats that have alpha and a matching
	// GL format. Others are converted to the default alpha format, since transparent pixels need
	// an alpha channel to be stored in.
	if (inputFormat.bytesPerPixel == 1 ||
	    (inputFormat.aBits() > 0 && getGLPixelFormat(inputFormat, intFormat, glFormat, glType)))
		textureFormat = inputFormat;

	auto setUp = [&](Surface *s) {
		s->enableLinearFiltering(_currentState.filtering);
		s->setRotation(_rotationMode);
		if (wantScaler)
			s->setScaler(_currentState.scalerIndex, _currentState.scaleFactor);
	};
	// The presence of a mask is part of what createSurface is told, so a surface cannot be kept
	// when a mask appears or goes away. _cursorMask still reflects the earlier cursor here, which
	// is why this test comes before the mask surface is created or deleted below.
	if (!_cursor || _cursor->getFormat() != inputFormat || (_cursorMask != nullptr) != (mask != nullptr)) {
		delete _cursor;
		_cursor = createSurface(textureFormat, true, wantScaler, mask != nullptr);
		assert(_cursor);
		setUp(_cursor);
	}
	if (!mask) {
		delete _cursorMask;
		_cursorMask = nullptr;
	} else if (!_cursorMask) {
		_cursorMask = createSurface(_defaultFormatAlpha, true, wantScaler);
		assert(_cursorMask);
		setUp(_cursorMask);
	}

	// A scaled cursor keeps a transparent border so that filtering does not cut its edge.
	const uint border = scaled ? 1 : 0;
	// The image moves one pixel right and down inside its border, and the hotspot moves with it. A
	// 16x16 cursor with hotspot (0, 0) becomes 18x18 with hotspot (1, 1).
	if (scaled) {
		_cursorHotX += 1;
		_cursorHotY += 1;
	}
	const uint fullW = w + 2 * border, fullH = h + 2 * border;
	_cursor->allocate(fullW, fullH);
	if (_cursorMask)
		_cursorMask->allocate(fullW, fullH);

	const byte *src = (const byte *)buf;
	if (inputFormat.bytesPerPixel == 1) {
		// The border takes the key index, which is transparent when the key is in use. With a
		// mask, the visible array below leaves the border at 0 instead.
		if (border)
			_cursor->fill(keycolor);
		_cursor->copyRectToTexture(border, border, w, h, buf, w);
		if (mask) {
			// The mask given by the caller covers only w by h pixels, while setMask gets one that
			// includes the border. Only value 1 counts as visible; inverting pixels, value 2, are
			// left to _cursorMask.
			std::vector<byte> visible(fullW * fullH, 0);
			for (uint y = 0; y < h; ++y)
				for (uint x = 0; x < w; ++x)
					visible[(y + border) * fullW + x + border] = mask[y * w + x] == 1 ? 1 : 0;
			_cursor->setMask(visible.data());
		} else {
			_cursor->setMask(nullptr);
		}
	} else {
		const uint bpp = inputFormat.bytesPerPixel;
		Graphics::Surface *dst = _cursor->getSurface();
		const Graphics::PixelFormat &dstFormat = dst->format;
		if (border)
			_cursor->fill(0);
		if ((bpp == 2 || bpp == 4) && (dstFormat.bytesPerPixel == 2 || dstFormat.bytesPerPixel == 4)) {
			for (uint y = 0; y < h; ++y) {
				for (uint x = 0; x < w; ++x) {
					const uint32 pixel = readPixel(src + (y * w + x) * bpp, bpp);
					uint32 out = 0;
					// The key is compared with the raw input pixel, before conversion could change
					// its value. A match stays 0, fully transparent.
					if (!(_cursorKeyEnabled && pixel == keycolor)) {
						uint8 a, r, g, b;
						inputFormat.colorToARGB(pixel, a, r, g, b);
						// Colours are multiplied by alpha here because drawCursor blends them as
						// premultiplied. Red 200 with alpha 128 becomes 200 * 128 / 255 = 100.
						if (a != 255) {
							r = (uint8)(r * a / 255);
							g = (uint8)(g * a / 255);
							b = (uint8)(b * a / 255);
						}
						out = dstFormat.ARGBToColor(a, r, g, b);
					}
					// Zero colour here means that the additive draw in drawCursor contributes
					// nothing where the mask is not 1.
					if (mask && mask[y * w + x] != 1)
						out = 0;
					writePixel(dst, x + border, y + border, out);
				}
			}
		}
		_cursor->flagDirty();
	}

	// Mask value 0 gives a transparent pixel, 2 an opaque white one, and others black. The black
	// ones take their alpha from the cursor surface, so this has to run after the cursor pixels
	// have been written.
	if (_cursorMask) {
		_cursorMask->fill(0);
		Graphics::Surface *m = _cursorMask->getSurface();
		const Graphics::PixelFormat &mf = m->format;
		const Graphics::Surface *c = _cursor->getSurface();
		// Palette cursors hold indices rather than colours, so there is no alpha to read from them
		// and their mask pixels stay at 255.
		const bool cursorAlpha = inputFormat.bytesPerPixel != 1 && c->format.aBits() > 0;
		for (uint y = 0; y < h; ++y) {
			for (uint x = 0; x < w; ++x) {
				const byte value = mask[y * w + x];
				uint32 color;
				if (value == 0) {
					color = mf.ARGBToColor(0, 0, 0, 0);
				} else if (value == 2) {
					color = mf.ARGBToColor(255, 255, 255, 255);
				} else {
					uint8 a = 255, r, g, b;
					if (cursorAlpha)
						c->format.colorToARGB(
						    readPixel((const byte *)c->getBasePtr(x + border, y + border), c->format.bytesPerPixel), a,
						    r, g, b);
					color = mf.ARGBToColor(a, 0, 0, 0);
				}
				writePixel(m, x + border, y + border, color);
			}
		}
		_cursorMask->flagDirty();
	}
	// The surface may be new and lack colours, so the stored palette and key are loaded again.
	if (inputFormat.bytesPerPixel == 1)
		updateCursorPalette();
	recalculateCursorScaling();
	_cursorNeedsRedraw = true;
}

void OpenGLGraphicsManager::setCursorPalette(const byte *colors, uint start, uint num) {
	// From here on the cursor uses its own palette, even if start is out of range and no entry is
	// stored.
	_cursorPaletteOn = true;
	if (start < 256) {
		num = MIN(num, 256 - start);
		memcpy(_cursorPalette + start * 3, colors, num * 3);
	}
	updateCursorPalette();
}

// Both palettes are kept in arrays, so colours set while there is no cursor are not lost:
// setMouseCursor calls this again once the surface exists. The key is set after the palette is
// loaded.
void OpenGLGraphicsManager::updateCursorPalette() {
	if (!_cursor || !_cursor->hasPalette())
		return;
	_cursor->setPalette(0, 256, _cursorPaletteOn ? _cursorPalette : _gamePalette);
	if (_cursorKeyEnabled)
		_cursor->setColorKey(_cursorKeyColor);
}

// Works from the unscaled hotspot and surface size, so it can be repeated without errors adding
// up. The size and hotspot are first scaled in the game's orientation, then turned into the
// window's.
void OpenGLGraphicsManager::recalculateCursorScaling() {
	if (!_cursor || (!_gameScreen && !_renderer3d))
		return;
	_cursorHotXScaled = _cursorHotX;
	_cursorHotYScaled = _cursorHotY;
	_cursorDrawWidth = (float)_cursor->getWidth();
	_cursorDrawHeight = (float)_cursor->getHeight();

	// The game size is a divisor below, so it must not be zero. Without a game screen, as with a
	// 3D renderer alone, the cursor keeps its pixel size.
	if ((_cursorScaleX != 0 || _cursorScaleY != 0) && _gameScreen && _gameScreen->getWidth() &&
	    _gameScreen->getHeight()) {
		const bool swap = swapsSides(_rotationMode);
		const int w = swap ? _gameDrawRect.height() : _gameDrawRect.width();
		const int h = swap ? _gameDrawRect.width() : _gameDrawRect.height();
		// For a 320 pixel wide game drawn 960 wide at cursor scale 1, fx is 3: an 18 pixel wide
		// cursor is drawn 54 wide and hotspot 1 moves to 3.
		const float fx = (float)w / _gameScreen->getWidth() * _cursorScaleX;
		const float fy = (float)h / _gameScreen->getHeight() * _cursorScaleY;
		_cursorDrawWidth *= fx;
		_cursorDrawHeight *= fy;
		_cursorHotXScaled = (int)(_cursorHotXScaled * fx);
		_cursorHotYScaled = (int)(_cursorHotYScaled * fy);
	}

	const float W = _cursorDrawWidth, H = _cursorDrawHeight;
	const int x = _cursorHotXScaled, y = _cursorHotYScaled;
	// Turns the hotspot with the image. A 30x20 cursor with hotspot (5, 4) gets (25, 16) at 180
	// degrees, (16, 5) at 90 and (4, 25) at 270; the quarter turns also make it 20x30.
	switch (_rotationMode) {
		case Common::kRotation180:
			_cursorHotXScaled = (int)(W - x);
			_cursorHotYScaled = (int)(H - y);
			break;
		case Common::kRotation90:
			_cursorDrawWidth = H;
			_cursorDrawHeight = W;
			_cursorHotXScaled = (int)(H - y);
			_cursorHotYScaled = x;
			break;
		case Common::kRotation270:
			_cursorDrawWidth = H;
			_cursorDrawHeight = W;
			_cursorHotXScaled = y;
			_cursorHotYScaled = (int)(W - x);
			break;
		default:
			break;
	}
}

// --- Messages

void OpenGLGraphicsManager::displayMessageOnOSD(const Common::U32String &msg) {
	// Only stores the text; updateScreen builds the surface. A second message before that replaces
	// the first.
	_osdMessageText = msg;
	_osdMessagePending = true;
}

void OpenGLGraphicsManager::buildOSDMessage() {
	// A copy is needed because the member is cleared at once, while the text is still laid out and
	// spoken below. Clearing the pending flag before the early returns keeps a message that cannot
	// be shown from being tried again on the next update.
	const Common::U32String text = _osdMessageText;
	_osdMessageText.clear();
	_osdMessagePending = false;

	const Graphics::Font *font = getOsdFont();
	if (!font)
		return;
	const OSDMessageLayout layout =
	    layOutOSDMessage(*font, text, (int)_gameDrawRect.width(), (int)_gameDrawRect.height());

	delete _osdMessageSurface;
	_osdMessageSurface = nullptr;
	// Before the first mode there is nowhere to show it.
	if (layout.width <= 0 || layout.height <= 0)
		return;
	_osdMessageSurface = createSurface(_defaultFormatAlpha);
	assert(_osdMessageSurface);
	_osdMessageSurface->enableLinearFiltering(true);
	_osdMessageSurface->setRotation(_rotationMode);
	_osdMessageSurface->allocate(layout.width, layout.height);
	const Graphics::PixelFormat &f = _osdMessageSurface->getFormat();
	_osdMessageSurface->fill(f.ARGBToColor(255, 40, 40, 40));
	drawOSDMessage(*font, layout, _osdMessageSurface->getSurface(), f.ARGBToColor(255, 255, 255, 255));
	_osdMessageSurface->flagDirty();

	// Opacity is in percent, so the message starts at 0.8. The fade start lies two seconds ahead,
	// and until then drawFrame leaves the value alone.
	_osdMessageOpacity = 80;
	_osdMessageFadeStart = (int32)(g_system->getMillis() + 2000);

	speakOSDMessage(text, Common::TextToSpeechManager::INTERRUPT);
}

void OpenGLGraphicsManager::displayActivityIconOnOSD(const Graphics::Surface *icon) {
	// While an icon exists updateScreen redraws anyway. Once it is gone nothing else would ask for
	// a frame, so removal forces one to clear it from the screen.
	if (_osdIconSurface) {
		delete _osdIconSurface;
		_osdIconSurface = nullptr;
		_forceRedraw = true;
	}
	if (!icon || icon->w <= 0 || icon->h <= 0 || !icon->getPixels() || !_pipeline)
		return;
	Graphics::Surface *converted = icon->convertTo(_defaultFormatAlpha);
	if (!converted)
		return;
	_osdIconSurface = createSurface(_defaultFormatAlpha);
	assert(_osdIconSurface);
	_osdIconSurface->enableLinearFiltering(true);
	_osdIconSurface->setRotation(_rotationMode);
	_osdIconSurface->allocate(converted->w, converted->h);
	_osdIconSurface->copyRectToTexture(0, 0, converted->w, converted->h, converted->getPixels(), converted->pitch);
	// The conversion result belongs to this method: free releases the pixels and delete the
	// surface object.
	converted->free();
	delete converted;
}

// --- The frame

void OpenGLGraphicsManager::updateScreen() {
	// Cleared first, so that the early returns below report that no frame was drawn.
	_lastUpdateDrew = false;
	if (!_pipeline || (!_gameScreen && !_renderer3d))
		return;

	// Built before the checks for changes, because a message surface is itself a reason to draw.
	if (_osdMessagePending)
		buildOSDMessage();
	// drawFrame draws the icon but does not upload it, so its texture is brought up to date here.
	if (_osdIconSurface)
		_osdIconSurface->updateGLTexture();
	runEngineDebuggerFrame();

	if (!_renderer3d) {
		// A hidden cursor does not count: drawFrame uploads it only when visible, so its dirty
		// flag would otherwise cause a redraw on each call.
		const bool cursorChanged =
		    _cursorVisible && ((_cursor && _cursor->isDirty()) || (_cursorMask && _cursorMask->isDirty()));
		// A message, an icon or an animated preset keeps frames coming even when no surface has
		// changed.
		if (!_forceRedraw && !_cursorNeedsRedraw && !_gameScreen->isDirty() &&
		    !(_overlayVisible && _overlay && _overlay->isDirty()) && !cursorChanged && !_osdMessageSurface &&
		    !_osdIconSurface && !(_libretroPipeline && _libretroPipeline->isAnimated()))
			return;
	} else {
		// A 3D game is drawn on each call without checking for changes. The 2D drawing and the
		// presenting happen between leave3D and enter3D.
		_renderer3d->leave3D();
	}
	drawFrame();
	_forceRedraw = false;
	_cursorNeedsRedraw = false;
	_lastUpdateDrew = true;
	presentFrame();
	if (_renderer3d)
		_renderer3d->enter3D();
}

void OpenGLGraphicsManager::drawFrame() {
	if (_gameScreen)
		_gameScreen->updateGLTexture();
	if (_cursorVisible) {
		if (_cursor)
			_cursor->updateGLTexture();
		if (_cursorMask)
			_cursorMask->updateGLTexture();
	}
	if (_overlay)
		_overlay->updateGLTexture();
	if (_libretroPipeline)
		_libretroPipeline->beginScaling();
	_pipeline->activate();

	// A 3D renderer without a texture gives this method no picture to draw, so clearing would wipe
	// what is already in the buffer.
	if (!_renderer3d || _renderer3d->hasTexture())
		GL_CALL(glClear(GL_COLOR_BUFFER_BIT));

	if (!_overlayVisible)
		_targetBuffer->enableScissorTest(true);
	// Tracks whether the cursor still has to be drawn, so that one sent through the preset is not
	// drawn a second time.
	bool cursorToDraw = _cursorVisible && _cursor;

	_targetBuffer->setBlendMode(Framebuffer::kBlendOpaque);
	const Common::Rect &g = _gameDrawRect;
	if (_gameScreen)
		_pipeline->drawTexture(_gameScreen->getGLTexture(), g.left, g.top, g.width(), g.height());
	else if (_renderer3d && _renderer3d->hasTexture())
		_pipeline->drawTexture(_renderer3d->getGLTexture(), g.left, g.top, g.width(), g.height());

	if (_libretroPipeline) {
		// Over the game the cursor goes through the preset's passes with the picture.
		if (!_overlayVisible && cursorToDraw) {
			drawCursor();
			_targetBuffer->enableScissorTest(false);
			cursorToDraw = false;
		}
		_libretroPipeline->finishScaling();
	}

	if (_overlayVisible) {
		// The overlay is blended over the game and centred: 1200 pixels in a 1280 pixel window
		// start at x = 40. The cursor follows it so that it stays on top.
		_targetBuffer->setBlendMode(Framebuffer::kBlendAlpha);
		const int ow = _overlayDrawRect.width(), oh = _overlayDrawRect.height();
		_pipeline->drawTexture(_overlay->getGLTexture(), (_windowWidth - ow) / 2, (_windowHeight - oh) / 2, ow, oh);
		if (cursorToDraw)
			drawCursor();
	} else {
		if (cursorToDraw)
			drawCursor();
		_targetBuffer->enableScissorTest(false);
	}

	if (_osdMessageSurface || _osdIconSurface) {
		_targetBuffer->setBlendMode(Framebuffer::kBlendAlpha);
		if (_osdMessageSurface) {
			// Negative until the fade starts, then it falls to zero within 500 ms: at t = 250 the
			// opacity is 80 - 40 = 40.
			const int32 t = (int32)g_system->getMillis() - _osdMessageFadeStart;
			if (t > 0)
				_osdMessageOpacity = t < 500 ? (uint8)(80 - t * 80 / 500) : 0;
			_pipeline->setColor(1.0f, 1.0f, 1.0f, _osdMessageOpacity / 100.0f);
			const bool swap = swapsSides(_rotationMode);
			const int w = swap ? _osdMessageSurface->getHeight() : _osdMessageSurface->getWidth();
			const int h = swap ? _osdMessageSurface->getWidth() : _osdMessageSurface->getHeight();
			_osdMessageSurface->updateGLTexture();
			_pipeline->drawTexture(_osdMessageSurface->getGLTexture(), (_windowWidth - w) / 2, (_windowHeight - h) / 2,
			                       w, h);
			// The colour stays in force for later draws, so without this reset the icon would fade
			// along with the message.
			_pipeline->setColor(1.0f, 1.0f, 1.0f, 1.0f);
			// Deleted only after it was drawn at zero opacity, so the frame just drawn no longer
			// shows the message.
			if (_osdMessageOpacity == 0) {
				delete _osdMessageSurface;
				_osdMessageSurface = nullptr;
			}
		}
		if (_osdIconSurface) {
			const int iw = _osdIconSurface->getWidth(), ih = _osdIconSurface->getHeight();
			int x, y, w = iw, h = ih;
			// The icon sits 10 pixels from the corner that is the top right of the rotated
			// picture. In a 640x480 window a 32x16 icon at 90 degrees is drawn 16x32 at (614,
			// 438), the bottom right of the window.
			switch (_rotationMode) {
				case Common::kRotation90:
					x = _windowWidth - ih - 10;
					y = _windowHeight - iw - 10;
					w = ih;
					h = iw;
					break;
				case Common::kRotation180:
					x = 10;
					y = _windowHeight - ih - 10;
					break;
				case Common::kRotation270:
					x = 10;
					y = 10;
					w = ih;
					h = iw;
					break;
				default:
					x = _windowWidth - iw - 10;
					y = 10;
					break;
			}
			_pipeline->drawTexture(_osdIconSurface->getGLTexture(), x, y, w, h);
		}
	}
}

// Requires a cursor surface. The hotspot is subtracted so that it, not the image corner, lands on
// the pointer position, and the shake offset moves the cursor along with the game picture. The
// blend mode is left changed, so later draws must set their own.
void OpenGLGraphicsManager::drawCursor() {
	const float x = _cursorX + _shakeOffsetScaledX - _cursorHotXScaled;
	const float y = _cursorY + _shakeOffsetScaledY - _cursorHotYScaled;
	// The mask goes first to prepare the background, and the cursor's colours are then added on
	// top.
	if (_cursorMask) {
		_targetBuffer->setBlendMode(Framebuffer::kBlendMaskInvert);
		_pipeline->drawTexture(_cursorMask->getGLTexture(), x, y, _cursorDrawWidth, _cursorDrawHeight);
		_targetBuffer->setBlendMode(Framebuffer::kBlendAdditive);
	} else {
		_targetBuffer->setBlendMode(Framebuffer::kBlendPremultiplied);
	}
	_pipeline->drawTexture(_cursor->getGLTexture(), x, y, _cursorDrawWidth, _cursorDrawHeight);
}

bool OpenGLGraphicsManager::saveScreenshot(const Common::Path &filename) const {
	const int width = _windowWidth, height = _windowHeight;
	// Nothing can be read back from a window without area.
	if (width <= 0 || height <= 0 || !_pipeline)
		return false;
	Common::DumpFile out;
	if (!out.open(filename))
		return false;

	// The back buffer is undefined after a swap: the frame is drawn again, not presented.
	OpenGLGraphicsManager *self = const_cast<OpenGLGraphicsManager *>(this);
	// Uses the same condition as updateScreen: without a game screen or 3D renderer there is no
	// frame to draw again.
	if (_gameScreen || _renderer3d)
		self->drawFrame();

	// Rounds rows up to a multiple of 4 bytes, the default GL pack alignment. A width of 101 needs
	// 303 bytes and gets 304.
	const uint pitch = ((uint)width * 3 + 3) & ~3u;
	std::vector<byte> pixels((size_t)pitch * height, 0);
	GL_CALL(glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data()));

	Graphics::Surface shot;
	// The shot only wraps the vector's memory, which must outlive it. The shifts 0, 8 and 16 put
	// red in the lowest byte.
	shot.init(width, height, pitch, pixels.data(), Graphics::PixelFormat(3, 8, 8, 8, 0, 0, 8, 16, 0));
	// GL returns the bottom row first, while the surface expects the top row first.
	shot.flipVertical(Common::Rect(0, 0, width, height));
	const bool ok = Image::writeBMP(out, shot);
	// Finalizing comes before err(), so that a failure while finishing the file also makes the
	// result false.
	out.finalize();
	return ok && !out.err();
}

} // namespace OpenGL
