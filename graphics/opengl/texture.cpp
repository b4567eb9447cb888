/*
 * Wraps one 2D GL texture: its storage, sampling state and the coordinates used to draw it. The
 * logical size is what the caller asked for, while the allocated size may be rounded up to powers
 * of two, so the coordinates cover just the used part and are recomputed when size, flip or
 * rotation change. The size and filter are recorded even while no GL texture exists, and create
 * applies them, so they may be set before or after it. Methods that change the texture leave it
 * bound.
 */
#include "graphics/opengl/texture.h"

#include "common/util.h"

#include "graphics/opengl/context.h"
#include "graphics/opengl/debug.h"

#include <cassert>
#include <cstring>

namespace OpenGL {

// Smallest power of two not below v. The shifts copy the highest set bit of v - 1 into all lower
// bits: 300 becomes 299, then 511, then 512. Subtracting first keeps 256 at 256.
static uint nextHigher2(uint v) {
	if (v == 0)
		return 1;
	--v;
	v |= v >> 1;
	v |= v >> 2;
	v |= v >> 4;
	v |= v >> 8;
	v |= v >> 16;
	return v + 1;
}

Texture::Texture(GLenum glIntFormat, GLenum glFormat, GLenum glType, bool autoCreate)
    : _glIntFormat(glIntFormat), _glFormat(glFormat), _glType(glType), _width(0), _height(0), _logicalWidth(0),
      _logicalHeight(0), _flip(false), _rotation(0), _texCoords(), _glFilter(GL_NEAREST), _glTexture(0) {
	if (autoCreate)
		create();
}

Texture::~Texture() {
	if (OpenGLContext.type != kContextNone && _glTexture)
		GL_CALL(glDeleteTextures(1, &_glTexture));
}

// Replaces an existing texture, whose contents are lost. The wrap mode is not recorded anywhere,
// so it starts again at clamping and setWrapMode must be repeated.
void Texture::create() {
	if (_glTexture) {
		GL_CALL(glDeleteTextures(1, &_glTexture));
		_glTexture = 0;
	}
	GL_CALL(glGenTextures(1, &_glTexture));
	if (_glTexture)
		GL_CALL(glBindTexture(GL_TEXTURE_2D, _glTexture));
	GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _glFilter));
	GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _glFilter));
	const GLint wrap = OpenGLContext.textureEdgeClampSupported ? GL_CLAMP_TO_EDGE : GL_CLAMP;
	GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap));
	GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap));
	// Without a size yet, the storage is left to setSize.
	if (_width && _height)
		GL_CALL(glTexImage2D(GL_TEXTURE_2D, 0, _glIntFormat, _width, _height, 0, _glFormat, _glType, nullptr));
}

void Texture::destroy() {
	if (!_glTexture)
		return;
	GL_CALL(glDeleteTextures(1, &_glTexture));
	// The size stays recorded, so a later create allocates the same storage again.
	_glTexture = 0;
}

bool Texture::bind() const {
	if (!_glTexture)
		return false;
	GL_CALL(glBindTexture(GL_TEXTURE_2D, _glTexture));
	return true;
}

void Texture::enableLinearFiltering(bool enable) {
	_glFilter = enable ? GL_LINEAR : GL_NEAREST;
	if (!bind())
		return;
	GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _glFilter));
	GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _glFilter));
}

void Texture::setWrapMode(WrapMode mode) {
	GLint wrap;
	// A mode the context lacks falls back to the nearest one: border to edge and then to GL_CLAMP,
	// mirrored to plain repeat.
	switch (mode) {
		case kWrapModeBorder:
			wrap = OpenGLContext.textureBorderClampSupported ? GL_CLAMP_TO_BORDER
			       : OpenGLContext.textureEdgeClampSupported ? GL_CLAMP_TO_EDGE
			                                                 : GL_CLAMP;
			break;
		case kWrapModeEdge:
			wrap = OpenGLContext.textureEdgeClampSupported ? GL_CLAMP_TO_EDGE : GL_CLAMP;
			break;
		case kWrapModeMirroredRepeat:
			wrap = OpenGLContext.textureMirrorRepeatSupported ? GL_MIRRORED_REPEAT : GL_REPEAT;
			break;
		case kWrapModeRepeat:
		default:
			wrap = GL_REPEAT;
			break;
	}
	if (!bind())
		return;
	GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap));
	GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap));
}

bool Texture::setSize(uint width, uint height) {
	const uint oldWidth = _width, oldHeight = _height;
	_logicalWidth = width;
	_logicalHeight = height;
	if (OpenGLContext.NPOTSupported) {
		_width = width;
		_height = height;
	} else {
		_width = nextHigher2(width);
		_height = nextHigher2(height);
	}
	if (!width || !height)
		return true;
	// Comes before the early return because the logical size can change while the allocated one
	// does not. Without NPOT support 300x200 and 310x210 both use 512x256, but the first ends at
	// 300/512 and the second at 310/512.
	computeTexCoords();
	if (_width == oldWidth && _height == oldHeight)
		return true;
	// Reports failure without a texture, though the new size is kept for create.
	if (!bind())
		return false;
	return !GL_CALL_FAILED(
	    glTexImage2D(GL_TEXTURE_2D, 0, _glIntFormat, _width, _height, 0, _glFormat, _glType, nullptr));
}

// Only the top and bottom of the area count; rows go up at the full width of src, to the same row
// numbers in the texture. The pixels of src must match the format and type given to the
// constructor.
void Texture::updateArea(const Common::Rect &area, const Graphics::Surface &src) {
	if (!bind() || area.isEmpty() || !src.getPixels())
		return;
	// Whole rows of the area, clipped to what the source holds.
	const int top = MAX<int>(area.top, 0), bottom = MIN<int>(area.bottom, src.h);
	if (top >= bottom)
		return;
	const int bpp = src.format.bytesPerPixel ? src.format.bytesPerPixel : 1;
	const bool tight = src.pitch == src.w * bpp;
	// Rows may end at any byte, while GL by default expects each to start at a multiple of four.
	GL_CALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
	// A view into a larger buffer has a longer pitch than its width: the row length tells GL.
	if (!tight) {
		// The row length is counted in pixels, so the pitch must divide evenly: 1280 bytes at 2
		// bytes per pixel is 640.
		assert(OpenGLContext.unpackSubImageSupported && src.pitch % bpp == 0);
		GL_CALL(glPixelStorei(GL_UNPACK_ROW_LENGTH, src.pitch / bpp));
	}
	GL_CALL(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, src.w, bottom - top, _glFormat, _glType, src.getBasePtr(0, top)));
	// The row length is context state and would skew later uploads of other textures.
	if (!tight)
		GL_CALL(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
}

void Texture::setFlip(bool flip) {
	if (flip == _flip)
		return;
	_flip = flip;
	computeTexCoords();
}

// Only 90, 180 and 270 turn the image; other values draw it upright.
void Texture::setRotation(int rotation) {
	if (rotation == _rotation)
		return;
	_rotation = rotation;
	computeTexCoords();
}

void Texture::computeTexCoords() {
	if (!_width || !_height)
		return;
	const GLfloat sx = (GLfloat)_logicalWidth / (GLfloat)_width;
	const GLfloat sy = (GLfloat)_logicalHeight / (GLfloat)_height;
	// The flip swaps the top and bottom coordinates before the rotation is applied.
	const GLfloat a = _flip ? sy : 0.0f, b = _flip ? 0.0f : sy;
	// Top-left, top-right, bottom-left, bottom-right of the drawn rectangle.
	GLfloat *t = _texCoords;
	switch (_rotation) {
		// The top-left corner takes the image's bottom-left and the top-right its top-left, a
		// clockwise quarter turn.
		case 90: {
			const GLfloat c[8] = {0, b, 0, a, sx, b, sx, a};
			memcpy(t, c, sizeof(c));
			break;
		}
		case 180: {
			const GLfloat c[8] = {sx, b, 0, b, sx, a, 0, a};
			memcpy(t, c, sizeof(c));
			break;
		}
		case 270: {
			const GLfloat c[8] = {sx, a, sx, b, 0, a, 0, b};
			memcpy(t, c, sizeof(c));
			break;
		}
		default: {
			const GLfloat c[8] = {0, a, sx, a, 0, b, sx, b};
			memcpy(t, c, sizeof(c));
			break;
		}
	}
}

} // namespace OpenGL
