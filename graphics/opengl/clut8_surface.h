#ifndef GRAPHICS_OPENGL_CLUT8_SURFACE_H
#define GRAPHICS_OPENGL_CLUT8_SURFACE_H

// A paletted picture whose colour look-up runs on the GPU: the indices go into a one-channel
// texture, the palette into a 256 x 1 texture, and the look-up pipeline draws them into a
// texture target whose texture is what the output shows.

#include "graphics/opengl/texture_surface.h"

namespace OpenGL {

class CLUT8LookUpPipeline;
class TextureTarget;

class TextureSurfaceCLUT8GPU : public Surface {
public:
	TextureSurfaceCLUT8GPU();
	~TextureSurfaceCLUT8GPU() override;

	void destroy() override;
	void recreate() override;
	void enableLinearFiltering(bool enable) override;
	void setRotation(int rotation) override;
	void allocate(uint width, uint height) override;
	bool isDirty() const override { return _paletteDirty || Surface::isDirty(); }
	uint getWidth() const override { return _userPixelData.w; }
	uint getHeight() const override { return _userPixelData.h; }
	Graphics::PixelFormat getFormat() const override { return Graphics::PixelFormat::createFormatCLUT8(); }
	Graphics::Surface *getSurface() override { return &_userPixelData; }
	const Graphics::Surface *getSurface() const override { return &_userPixelData; }
	bool hasPalette() const override { return true; }
	void setColorKey(uint colorKey) override;
	void setPalette(uint start, uint colors, const byte *palData) override;
	void updateGLTexture() override;
	const Texture &getGLTexture() const override;

private:
	void makePipeline();

	Texture _clut8Texture;
	Texture _paletteTexture;
	TextureTarget *_target;
	CLUT8LookUpPipeline *_clut8Pipeline;
	GLfloat _clut8Vertices[4 * 2];
	Graphics::Surface _clut8Data;
	Graphics::Surface _userPixelData;
	byte _palette[256 * 4];
	bool _paletteDirty;
};

} // namespace OpenGL

#endif
