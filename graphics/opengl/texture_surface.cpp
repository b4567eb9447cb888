/*
 * Keeps pictures in ordinary memory, remembers which part changed and uploads that part to a GL
 * texture in updateGLTexture(). Writes go to the surface from getSurface() and must be reported
 * through addDirtyArea() or flagDirty(), since an upload returns at once when nothing is dirty.
 * The plain kind uploads its pixels as they are, the second converts them from another format
 * first, and the third also enlarges them. allocate() has to come before drawing, and again after
 * setScaler(), because it sizes the buffers.
 */
#include "graphics/opengl/texture_surface.h"

#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/scalerplugin.h"

#include <cassert>
#include <cstring>

namespace OpenGL {

// Surfaces keep 16-bit sizes.
static const uint kMaxSide = 0x7FFF;

Surface::Surface() : _allDirty(false) {}

// x and y are unsigned, so a block can stick out only to the right or below. Clipping therefore
// shortens w and h and leaves srcPtr and srcPitch as they are: on a surface 320 wide, x = 300 and
// w = 40 give right = 340, and w becomes 20.
void Surface::copyRectToTexture(uint x, uint y, uint w, uint h, const void *srcPtr, uint srcPitch) {
	Graphics::Surface *dst = getSurface();
	// Added in 64 bits because x + w could wrap in 32 bits and then pass for a block that fits.
	const uint64 right = (uint64)x + w, bottom = (uint64)y + h;
#ifndef NDEBUG
	assert(right <= (uint64)dst->w && bottom <= (uint64)dst->h);
#endif
	// Release builds copy what lies inside.
	if (x >= (uint)dst->w || y >= (uint)dst->h)
		return;
	if (right > (uint64)dst->w)
		w = dst->w - x;
	if (bottom > (uint64)dst->h)
		h = dst->h - y;
	if (!w || !h)
		return;
	addDirtyArea(Common::Rect(x, y, x + w, y + h));
	const byte *src = static_cast<const byte *>(srcPtr);
	byte *out = static_cast<byte *>(dst->getBasePtr(x, y));
	// With equal pitches and full-width rows the block is contiguous on both sides, so one copy
	// does. It includes the padding after the last row, so the source must hold h whole pitches.
	if (srcPitch == (uint)dst->pitch && w == (uint)dst->w && x == 0) {
		memcpy(out, src, (size_t)h * srcPitch);
		return;
	}
	const size_t rowBytes = (size_t)w * dst->format.bytesPerPixel;
	for (uint row = 0; row < h; ++row, src += srcPitch, out += dst->pitch)
		memcpy(out, src, rowBytes);
}

void Surface::fill(uint32 color) {
	Graphics::Surface *dst = getSurface();
	dst->fillRect(Common::Rect(dst->w, dst->h), color);
	flagDirty();
}

void Surface::fill(const Common::Rect &r, uint32 color) {
	Graphics::Surface *dst = getSurface();
	dst->fillRect(r, color);
	Common::Rect clipped = r;
	clipped.clip(Common::Rect(dst->w, dst->h));
	if (!clipped.isEmpty())
		addDirtyArea(clipped);
}

// Keeps one bounding box, not a list: (0,0)-(10,10) joined with (100,100)-(110,110) gives
// (0,0)-(110,110). An empty box is replaced, not joined, or its zero corner would pull the union
// to the origin.
void Surface::addDirtyArea(const Common::Rect &r) {
	if (_dirtyArea.isEmpty()) {
		_dirtyArea = r;
		return;
	}
	_dirtyArea.left = MIN(_dirtyArea.left, r.left);
	_dirtyArea.top = MIN(_dirtyArea.top, r.top);
	_dirtyArea.right = MAX(_dirtyArea.right, r.right);
	_dirtyArea.bottom = MAX(_dirtyArea.bottom, r.bottom);
}

Common::Rect Surface::getDirtyArea() const {
	if (_allDirty)
		return Common::Rect(getWidth(), getHeight());
	return _dirtyArea;
}

TextureSurface::TextureSurface(GLenum glIntFormat, GLenum glFormat, GLenum glType, const Graphics::PixelFormat &format)
    : _format(format), _glTexture(glIntFormat, glFormat, glType) {}

TextureSurface::~TextureSurface() {
	_textureData.free();
}

// Drops the GL texture alone; the pixels stay in memory, and recreate() relies on them to fill the
// new texture.
void TextureSurface::destroy() {
	_glTexture.destroy();
}

void TextureSurface::recreate() {
	_glTexture.create();
	if (_textureData.getPixels())
		flagDirty();
}

void TextureSurface::enableLinearFiltering(bool enable) {
	_glTexture.enableLinearFiltering(enable);
}

void TextureSurface::setRotation(int rotation) {
	_glTexture.setRotation(rotation);
}

void TextureSurface::allocate(uint width, uint height) {
	if (width > kMaxSide || height > kMaxSide) {
		warning("OpenGL: surface size %ux%u is too large", width, height);
		return;
	}
	_glTexture.setSize(width, height);
	const uint texWidth = _glTexture.getWidth(), texHeight = _glTexture.getHeight();
	// The texture may be larger than asked for. Without NPOT support a width of 20000 passes the
	// first test but becomes 32768, one more than the limit.
	if (texWidth > kMaxSide || texHeight > kMaxSide) {
		warning("OpenGL: surface size %ux%u is too large", width, height);
		return;
	}
	if (texWidth != (uint)_textureData.w || texHeight != (uint)_textureData.h) {
		_textureData.free();
		_textureData.create(texWidth, texHeight, _format);
	}
	// Both surfaces share the same pixels and pitch. _userPixelData is a view with the size asked
	// for; _textureData has the texture's size and is the one to free.
	_userPixelData = _textureData;
	_userPixelData.w = MIN<uint>(width, _textureData.w);
	_userPixelData.h = MIN<uint>(height, _textureData.h);
	flagDirty();
}

void TextureSurface::updateGLTexture() {
	if (!isDirty())
		return;
	uploadArea(getDirtyArea());
}

void TextureSurface::uploadArea(Common::Rect area) {
	area.clip(Common::Rect(_textureData.w, _textureData.h));
	// Linear sampling at the edge of the used part must see the image's own last pixels.
	if (_glTexture.getFilter() == GL_LINEAR && !area.isEmpty()) {
		const int bpp = _format.bytesPerPixel;
		// The column goes first, and area.right grows with it, so the row copied below takes the
		// corner along. For a whole 320x200 image in a 512x256 texture, column 320 repeats column
		// 319, then row 200 repeats the 321 pixels of row 199.
		if (area.right == _userPixelData.w && _userPixelData.w < _textureData.w) {
			for (int y = area.top; y < area.bottom; ++y)
				memcpy(_textureData.getBasePtr(area.right, y), _textureData.getBasePtr(area.right - 1, y), bpp);
			++area.right;
		}
		if (area.bottom == _userPixelData.h && _userPixelData.h < _textureData.h) {
			memcpy(_textureData.getBasePtr(area.left, area.bottom), _textureData.getBasePtr(area.left, area.bottom - 1),
			       (size_t)area.width() * bpp);
			++area.bottom;
		}
	}
	_glTexture.updateArea(area, _textureData);
	clearDirty();
}

FakeTextureSurface::FakeTextureSurface(GLenum glIntFormat, GLenum glFormat, GLenum glType,
                                       const Graphics::PixelFormat &format, const Graphics::PixelFormat &fakeFormat)
    : TextureSurface(glIntFormat, glFormat, glType, format), _fakeFormat(fakeFormat), _blitFunc(nullptr),
      _palette(nullptr), _mask(nullptr) {
	if (_fakeFormat.isCLUT8())
		_palette = new uint32[256]();
	else
		_blitFunc = Graphics::findFastConversion(format, fakeFormat);
}

FakeTextureSurface::~FakeTextureSurface() {
	delete[] _palette;
	delete[] _mask;
	_rgbData.free();
}

void FakeTextureSurface::allocate(uint width, uint height) {
	TextureSurface::allocate(width, height);
	if (width > kMaxSide || height > kMaxSide)
		return;
	if (width != (uint)_rgbData.w || height != (uint)_rgbData.h) {
		_rgbData.free();
		_rgbData.create(width, height, _fakeFormat);
		// A mask of the old size would be read past its end.
		delete[] _mask;
		_mask = nullptr;
	}
}

// The mask is copied and must hold one byte for each pixel of _rgbData, with no padding between
// rows. It has to be set again after allocate() changes the size, which drops it.
void FakeTextureSurface::setMask(const byte *mask) {
	if (mask) {
		const size_t size = (size_t)_rgbData.w * _rgbData.h;
		if (!_mask)
			_mask = new byte[size ? size : 1];
		memcpy(_mask, mask, size);
	} else {
		delete[] _mask;
		_mask = nullptr;
	}
	flagDirty();
}

// The key colour becomes an all-zero pixel. setPalette() overwrites entries with alpha 255, so
// loading a range that contains the key undoes this, and the key must be set afterwards.
void FakeTextureSurface::setColorKey(uint colorKey) {
	if (!_palette || colorKey >= 256)
		return;
	_palette[colorKey] = 0;
	flagDirty();
}

void FakeTextureSurface::setPalette(uint start, uint colors, const byte *palData) {
	if (!_palette || start >= 256)
		return;
	// Entries past 255 are dropped: start = 250 with 10 colours stores 6. The test above keeps the
	// subtraction from wrapping.
	colors = MIN<uint>(colors, 256 - start);
	for (uint i = 0; i < colors; ++i)
		_palette[start + i] = _format.ARGBToColor(255, palData[i * 3], palData[i * 3 + 1], palData[i * 3 + 2]);
	flagDirty();
}

// dst and src already point at the top left pixel of area, while the mask covers the whole
// picture, so area.top and area.left enter the mask address alone. Blanking comes after the
// conversion, which would otherwise overwrite it.
void FakeTextureSurface::applyPaletteAndMask(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint maskPitch,
                                             const Common::Rect &area, const Graphics::PixelFormat &dstFormat,
                                             const Graphics::PixelFormat &srcFormat) const {
	const uint w = area.width(), h = area.height();
	if (!w || !h)
		return;
	if (_palette)
		Graphics::crossBlitMap(dst, src, dstPitch, srcPitch, w, h, dstFormat.bytesPerPixel, _palette);
	else if (_blitFunc)
		_blitFunc(dst, src, dstPitch, srcPitch, w, h);
	else
		Graphics::crossBlit(dst, src, dstPitch, srcPitch, w, h, dstFormat, srcFormat);
	if (!_mask)
		return;
	for (uint y = 0; y < h; ++y) {
		const byte *mask = _mask + (size_t)(area.top + y) * maskPitch + area.left;
		byte *row = dst + (size_t)y * dstPitch;
		for (uint x = 0; x < w; ++x) {
			if (mask[x])
				continue;
			if (dstFormat.bytesPerPixel == 2)
				memset(row + x * 2, 0, 2);
			else if (dstFormat.bytesPerPixel == 4)
				memset(row + x * 4, 0, 4);
		}
	}
}

void FakeTextureSurface::updateGLTexture() {
	if (!isDirty())
		return;
	Common::Rect area = getDirtyArea();
	area.clip(Common::Rect(_rgbData.w, _rgbData.h));
	applyPaletteAndMask(static_cast<byte *>(_userPixelData.getBasePtr(area.left, area.top)),
	                    static_cast<const byte *>(_rgbData.getBasePtr(area.left, area.top)), _userPixelData.pitch,
	                    _rgbData.pitch, _rgbData.w, area, _format, _fakeFormat);
	uploadArea(area);
}

ScaledTextureSurface::ScaledTextureSurface(GLenum glIntFormat, GLenum glFormat, GLenum glType,
                                           const Graphics::PixelFormat &format, const Graphics::PixelFormat &fakeFormat)
    : FakeTextureSurface(glIntFormat, glFormat, glType, format, fakeFormat), _convData(nullptr), _scaler(nullptr),
      _scalerIndex(0), _extraPixels(0), _scaleFactor(1) {}

ScaledTextureSurface::~ScaledTextureSurface() {
	delete _scaler;
	if (_convData) {
		_convData->free();
		delete _convData;
	}
}

void ScaledTextureSurface::allocate(uint width, uint height) {
	// Dividing the limit avoids an overflow in width * _scaleFactor. With a factor of 3 the widest
	// picture is 32767 / 3 = 10922 pixels, and scaled coordinates still fit 16 bits.
	if (width > kMaxSide / _scaleFactor || height > kMaxSide / _scaleFactor) {
		warning("OpenGL: surface size %ux%u is too large", width, height);
		return;
	}
	TextureSurface::allocate(width * _scaleFactor, height * _scaleFactor);
	if (width != (uint)_rgbData.w || height != (uint)_rgbData.h) {
		_rgbData.free();
		_rgbData.create(width, height, _fakeFormat);
		delete[] _mask;
		_mask = nullptr;
	}
	// Rebuilt each time because setScaler() may have changed the margin while the size stayed the
	// same. The margin of _extraPixels on each side gives the scaler something to read around
	// border pixels.
	if (_convData) {
		_convData->free();
		delete _convData;
		_convData = nullptr;
	}
	if (!(_fakeFormat == _format) || _extraPixels) {
		_convData = new Graphics::Surface();
		_convData->create(width + 2 * _extraPixels, height + 2 * _extraPixels, _format);
	}
}

void ScaledTextureSurface::setScaler(uint scalerIndex, int scaleFactor) {
	const ScalerPluginArray &plugins = getScalerPlugins();
	if (scalerIndex >= plugins.size())
		error("OpenGL: scaler %u does not exist", scalerIndex);
	const ScalerPluginObject *plugin = plugins[scalerIndex];
	if (_scaler && _scalerIndex != scalerIndex) {
		delete _scaler;
		_scaler = nullptr;
	}
	// A scaler is reused when just the factor changes. If the plug-in gives none, the old factor
	// stays and updateGLTexture() enlarges with scaleBlit().
	if (!_scaler)
		_scaler = plugin->isAvailable() ? plugin->createInstance(_format) : nullptr;
	if (!_scaler) {
		warning("The scaler '%s' is not available yet", plugin->getName());
		return;
	}
	_scaler->setFactor(scaleFactor);
	_scalerIndex = scalerIndex;
	_scaleFactor = _scaler->getFactor();
	_extraPixels = plugin->extraPixels();
}

void ScaledTextureSurface::updateGLTexture() {
	if (!isDirty())
		return;
	const Common::Rect area = getDirtyArea();
	const int e = _extraPixels;
	// A changed pixel can alter the scaled output of neighbours up to e pixels away, so the area
	// grows before it is clipped. With e = 2 and a factor of 3, a change at (10,10)-(20,20) scales
	// (8,8)-(22,22) and uploads (24,24)-(66,66).
	Common::Rect srcArea(area.left - e, area.top - e, area.right + e, area.bottom + e);
	srcArea.clip(Common::Rect(_rgbData.w, _rgbData.h));
	if (srcArea.isEmpty()) {
		clearDirty();
		return;
	}
	const byte *src = static_cast<const byte *>(_rgbData.getBasePtr(srcArea.left, srcArea.top));
	uint srcPitch = _rgbData.pitch;
	if (_convData) {
		// Shifted by e so that source pixel (0,0) lies inside the margin; reading e pixels to the
		// left of it or above it stays within the buffer.
		byte *conv = static_cast<byte *>(_convData->getBasePtr(srcArea.left + e, srcArea.top + e));
		applyPaletteAndMask(conv, src, _convData->pitch, _rgbData.pitch, _rgbData.w, srcArea, _format, _fakeFormat);
		src = conv;
		srcPitch = _convData->pitch;
	}
	const uint f = _scaleFactor;
	byte *dst = static_cast<byte *>(_userPixelData.getBasePtr(srcArea.left * f, srcArea.top * f));
	if (_scaler && srcArea.height() >= e)
		_scaler->scale(src, srcPitch, dst, _userPixelData.pitch, srcArea.width(), srcArea.height(), srcArea.left,
		               srcArea.top);
	else
		Graphics::scaleBlit(dst, src, _userPixelData.pitch, srcPitch, srcArea.width() * f, srcArea.height() * f,
		                    srcArea.width(), srcArea.height(), _format);
	uploadArea(Common::Rect(srcArea.left * f, srcArea.top * f, srcArea.right * f, srcArea.bottom * f));
}

} // namespace OpenGL
