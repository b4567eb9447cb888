#ifndef GRAPHICS_OPENGL_TEXTURE_H
#define GRAPHICS_OPENGL_TEXTURE_H

// One GL 2D texture with the numbers needed to draw it: its formats, the size asked for and
// the size allocated (powers of two without NPOT support), the filter, and the texture
// coordinates of the used part, flipped and rotated as asked.

#include "common/rect.h"
#include "common/types.h"
#include "graphics/opengl/opengl-sys.h"
#include "graphics/surface.h"

namespace OpenGL {

// In the order shader presets name them.
enum WrapMode {
	kWrapModeBorder = 0,
	kWrapModeEdge = 1,
	kWrapModeRepeat = 2,
	kWrapModeMirroredRepeat = 3,
};

class Texture {
public:
	Texture(GLenum glIntFormat, GLenum glFormat, GLenum glType, bool autoCreate = true);
	~Texture();

	Texture(const Texture &) = delete;
	Texture &operator=(const Texture &) = delete;

	// A new GL texture, replacing an old one; storage of the allocated size, no pixels.
	void create();
	void destroy();
	bool bind() const;

	void enableLinearFiltering(bool enable);
	void setWrapMode(WrapMode mode);

	// False when the storage had to change and could not (no GL texture, or a GL error).
	bool setSize(uint width, uint height);
	// Uploads the rows area.top to area.bottom - 1 of src, whole rows.
	void updateArea(const Common::Rect &area, const Graphics::Surface &src);

	void setFlip(bool flip);
	void setRotation(int rotation);

	GLuint getGLTexture() const { return _glTexture; }
	uint getWidth() const { return _width; }
	uint getHeight() const { return _height; }
	uint getLogicalWidth() const { return _logicalWidth; }
	uint getLogicalHeight() const { return _logicalHeight; }
	const GLfloat *getTexCoords() const { return _texCoords; }
	GLenum getGLInternalFormat() const { return _glIntFormat; }
	GLenum getGLFormat() const { return _glFormat; }
	GLenum getGLType() const { return _glType; }
	GLint getFilter() const { return _glFilter; }

private:
	void computeTexCoords();

	const GLenum _glIntFormat;
	const GLenum _glFormat;
	const GLenum _glType;
	uint _width, _height;
	uint _logicalWidth, _logicalHeight;
	bool _flip;
	int _rotation;
	GLfloat _texCoords[8];
	GLint _glFilter;
	GLuint _glTexture;
};

} // namespace OpenGL

#endif
