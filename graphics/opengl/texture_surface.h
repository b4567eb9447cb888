#ifndef GRAPHICS_OPENGL_TEXTURE_SURFACE_H
#define GRAPHICS_OPENGL_TEXTURE_SURFACE_H

// A CPU-side picture (game screen, overlay, cursor) that the program writes into, the union
// of what changed since the last upload, and the GL texture that receives the changed rows.

#include "common/rect.h"
#include "graphics/blit.h"
#include "graphics/opengl/texture.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

class Scaler;

namespace OpenGL {

class Surface {
public:
	Surface();
	virtual ~Surface() {}

	virtual void destroy() = 0;
	// After a new GL context: the texture again, and everything uploaded again.
	virtual void recreate() = 0;
	virtual void enableLinearFiltering(bool enable) = 0;
	virtual void setRotation(int rotation) = 0;
	virtual void allocate(uint width, uint height) = 0;
	// A byte per pixel; 0 makes the pixel transparent.
	virtual void setMask(const byte * /*mask*/) {}
	virtual bool isDirty() const { return _allDirty || !_dirtyArea.isEmpty(); }
	virtual uint getWidth() const = 0;
	virtual uint getHeight() const = 0;
	virtual Graphics::PixelFormat getFormat() const = 0;
	virtual Graphics::Surface *getSurface() = 0;
	virtual const Graphics::Surface *getSurface() const = 0;
	virtual bool hasPalette() const { return false; }
	virtual void setColorKey(uint /*colorKey*/) {}
	virtual void setPalette(uint /*start*/, uint /*colors*/, const byte * /*palData*/) {}
	virtual void setScaler(uint /*scalerIndex*/, int /*scaleFactor*/) {}
	virtual void updateGLTexture() = 0;
	virtual const Texture &getGLTexture() const = 0;

	// A block past the surface is a caller error; what lies inside is still copied.
	void copyRectToTexture(uint x, uint y, uint w, uint h, const void *srcPtr, uint srcPitch);
	void fill(uint32 color);
	void fill(const Common::Rect &r, uint32 color);
	void addDirtyArea(const Common::Rect &r);
	Common::Rect getDirtyArea() const;
	void flagDirty() { _allDirty = true; }

protected:
	void clearDirty() {
		_allDirty = false;
		_dirtyArea = Common::Rect();
	}

	bool _allDirty;
	Common::Rect _dirtyArea;
};

// Pixels kept in the texture's own format.
class TextureSurface : public Surface {
public:
	TextureSurface(GLenum glIntFormat, GLenum glFormat, GLenum glType, const Graphics::PixelFormat &format);
	~TextureSurface() override;

	void destroy() override;
	void recreate() override;
	void enableLinearFiltering(bool enable) override;
	void setRotation(int rotation) override;
	void allocate(uint width, uint height) override;
	uint getWidth() const override { return _userPixelData.w; }
	uint getHeight() const override { return _userPixelData.h; }
	Graphics::PixelFormat getFormat() const override { return _format; }
	Graphics::Surface *getSurface() override { return &_userPixelData; }
	const Graphics::Surface *getSurface() const override { return &_userPixelData; }
	void updateGLTexture() override;
	const Texture &getGLTexture() const override { return _glTexture; }

protected:
	// Replicates the edge for linear filtering, uploads area and clears the dirty state.
	void uploadArea(Common::Rect area);

	const Graphics::PixelFormat _format;
	Texture _glTexture;
	Graphics::Surface _textureData;
	Graphics::Surface _userPixelData;
};

// Pixels kept in another format (CLUT8 with a palette, or one GL cannot take) and converted
// on upload, with an optional transparency mask.
class FakeTextureSurface : public TextureSurface {
public:
	FakeTextureSurface(GLenum glIntFormat, GLenum glFormat, GLenum glType, const Graphics::PixelFormat &format,
	                   const Graphics::PixelFormat &fakeFormat);
	~FakeTextureSurface() override;

	void allocate(uint width, uint height) override;
	void setMask(const byte *mask) override;
	Graphics::PixelFormat getFormat() const override { return _fakeFormat; }
	Graphics::Surface *getSurface() override { return &_rgbData; }
	const Graphics::Surface *getSurface() const override { return &_rgbData; }
	bool hasPalette() const override { return _palette != nullptr; }
	void setColorKey(uint colorKey) override;
	void setPalette(uint start, uint colors, const byte *palData) override;
	void updateGLTexture() override;

protected:
	// Converts area (width x height pixels from src) into dst, then blanks masked pixels.
	void applyPaletteAndMask(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint maskPitch,
	                         const Common::Rect &area, const Graphics::PixelFormat &dstFormat,
	                         const Graphics::PixelFormat &srcFormat) const;

	Graphics::Surface _rgbData;
	const Graphics::PixelFormat _fakeFormat;
	Graphics::FastBlitFunc _blitFunc;
	uint32 *_palette;
	byte *_mask;
};

// A fake surface that also runs a scaler plug-in over the changed area before upload.
class ScaledTextureSurface : public FakeTextureSurface {
public:
	ScaledTextureSurface(GLenum glIntFormat, GLenum glFormat, GLenum glType, const Graphics::PixelFormat &format,
	                     const Graphics::PixelFormat &fakeFormat);
	~ScaledTextureSurface() override;

	void allocate(uint width, uint height) override;
	uint getWidth() const override { return _rgbData.w; }
	uint getHeight() const override { return _rgbData.h; }
	void setScaler(uint scalerIndex, int scaleFactor) override;
	void updateGLTexture() override;

	bool hasConversionBuffer() const { return _convData != nullptr; }
	uint getScaleFactor() const { return _scaleFactor; }

private:
	Graphics::Surface *_convData;
	Scaler *_scaler;
	uint _scalerIndex;
	uint _extraPixels;
	uint _scaleFactor;
};

} // namespace OpenGL

#endif
