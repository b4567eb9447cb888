/*
 * Keeps a paletted picture in system memory and draws it through a palette look-up into an RGBA
 * texture. Callers write indices through getSurface() and flag the changed area, or change palette
 * entries; updateGLTexture() uploads whichever part changed and redraws the target. allocate()
 * gives the picture its storage, and destroy() with recreate() carries it across the loss of the
 * GL objects.
 */
#include "graphics/opengl/clut8_surface.h"

#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/opengl/framebuffer.h"
#include "graphics/opengl/pipeline.h"

#include <cstring>

namespace OpenGL {

TextureSurfaceCLUT8GPU::TextureSurfaceCLUT8GPU()
    : _clut8Texture(GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE), _paletteTexture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE),
      _target(new TextureTarget()), _clut8Pipeline(nullptr), _clut8Vertices(), _palette(), _paletteDirty(false) {
	_paletteTexture.setSize(256, 1);
	makePipeline();
}

TextureSurfaceCLUT8GPU::~TextureSurfaceCLUT8GPU() {
	// The pipeline holds a raw pointer to the target, so it goes first.
	delete _clut8Pipeline;
	delete _target;
	_clut8Data.free();
}

void TextureSurfaceCLUT8GPU::makePipeline() {
	_clut8Pipeline = new CLUT8LookUpPipeline();
	_clut8Pipeline->setFramebuffer(_target);
	_clut8Pipeline->setPaletteTexture(&_paletteTexture);
	_clut8Pipeline->setColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// Only GL-side objects go; the indices and the palette stay in memory for recreate() to upload
// again.
void TextureSurfaceCLUT8GPU::destroy() {
	_clut8Texture.destroy();
	_paletteTexture.destroy();
	_target->destroy();
	delete _clut8Pipeline;
	_clut8Pipeline = nullptr;
}

void TextureSurfaceCLUT8GPU::recreate() {
	_clut8Texture.create();
	_paletteTexture.create();
	_target->create();
	if (_clut8Data.getPixels()) {
		flagDirty();
		_paletteDirty = true;
	}
	if (!_clut8Pipeline)
		makePipeline();
}

void TextureSurfaceCLUT8GPU::enableLinearFiltering(bool enable) {
	// Filtering acts on resolved colours; blending indices 10 and 20 would give 15, an unrelated
	// entry.
	_target->getTexture().enableLinearFiltering(enable);
}

void TextureSurfaceCLUT8GPU::setRotation(int rotation) {
	_target->getTexture().setRotation(rotation);
}

void TextureSurfaceCLUT8GPU::allocate(uint width, uint height) {
	if (width > 0x7FFF || height > 0x7FFF) {
		warning("OpenGL: surface size %ux%u is too large", width, height);
		return;
	}
	_clut8Texture.setSize(width, height);
	_target->setSize(width, height);
	// The texture can be larger than requested: if 320x200 yields 512x256, the storage is 512x256
	// and the view handed to callers stays 320x200.
	const uint texWidth = _clut8Texture.getWidth(), texHeight = _clut8Texture.getHeight();
	if (texWidth != (uint)_clut8Data.w || texHeight != (uint)_clut8Data.h) {
		_clut8Data.free();
		_clut8Data.create(texWidth, texHeight, Graphics::PixelFormat::createFormatCLUT8());
	}
	_userPixelData = _clut8Data;
	_userPixelData.w = MIN<uint>(width, _clut8Data.w);
	_userPixelData.h = MIN<uint>(height, _clut8Data.h);
	flagDirty();
	const GLfloat vertices[8] = {0, 0, (GLfloat)width, 0, 0, (GLfloat)height, (GLfloat)width, (GLfloat)height};
	memcpy(_clut8Vertices, vertices, sizeof(vertices));
}

void TextureSurfaceCLUT8GPU::setColorKey(uint colorKey) {
	if (colorKey >= 256)
		return;
	// Alpha 0 makes the entry transparent; a later setPalette() over it makes it opaque again.
	memset(_palette + colorKey * 4, 0, 4);
	_paletteDirty = true;
}

void TextureSurfaceCLUT8GPU::setPalette(uint start, uint colors, const byte *palData) {
	if (start >= 256)
		return;
	// With start 250 and 10 colours, 6 are copied; the check above keeps the subtraction from
	// wrapping.
	colors = MIN<uint>(colors, 256 - start);
	for (uint i = 0; i < colors; ++i) {
		byte *entry = _palette + (start + i) * 4;
		entry[0] = palData[i * 3];
		entry[1] = palData[i * 3 + 1];
		entry[2] = palData[i * 3 + 2];
		entry[3] = 255;
	}
	_paletteDirty = true;
}

void TextureSurfaceCLUT8GPU::updateGLTexture() {
	bool redraw = false;
	// The base check is named because the override also counts palette changes, which need no new
	// indices.
	if (Surface::isDirty()) {
		_clut8Texture.updateArea(getDirtyArea(), _clut8Data);
		clearDirty();
		redraw = true;
	}
	if (_paletteDirty) {
		Graphics::Surface palette;
		palette.w = 256;
		palette.h = 1;
		palette.pitch = 256 * 4;
		palette.format = Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24);
		palette.setPixels(_palette);
		_paletteTexture.updateArea(Common::Rect(256, 1), palette);
		_paletteDirty = false;
		redraw = true;
	}
	if (!redraw || !_clut8Pipeline)
		return;
	_clut8Pipeline->activate();
	_clut8Pipeline->drawTexture(_clut8Texture, _clut8Vertices, _clut8Texture.getTexCoords());
	_clut8Pipeline->deactivate();
}

const Texture &TextureSurfaceCLUT8GPU::getGLTexture() const {
	return _target->getTexture();
}

} // namespace OpenGL
