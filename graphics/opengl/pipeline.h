#ifndef GRAPHICS_OPENGL_PIPELINE_H
#define GRAPHICS_OPENGL_PIPELINE_H

// Every textured quad goes through a pipeline: it owns the GL drawing state, knows the
// framebuffer it draws into, and draws a texture as a four-vertex triangle strip. At most
// one pipeline is active; activating another deactivates the current one first.

#include "graphics/opengl/framebuffer.h"
#include "graphics/opengl/opengl-sys.h"
#include "graphics/opengl/texture.h"
#include "math/matrix4.h"

namespace OpenGL {

class Shader;

class Pipeline {
public:
	Pipeline();
	virtual ~Pipeline();

	virtual void setColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) = 0;
	// Called by the framebuffer while it is being activated.
	virtual void setProjectionMatrix(const Math::Matrix4 &projectionMatrix) = 0;

	void activate();
	void deactivate();
	bool isActive() const { return activePipeline == this; }

	// Returns the framebuffer set before (not deleted).
	Framebuffer *setFramebuffer(Framebuffer *framebuffer);
	Framebuffer *getFramebuffer() const { return activeFramebuffer; }

	// Each array: four vertices of two floats in triangle-strip order.
	void drawTexture(const Texture &texture, const GLfloat *coordinates, const GLfloat *texcoords) {
		drawTextureInternal(texture, coordinates, texcoords);
	}
	void drawTexture(const Texture &texture, GLfloat x, GLfloat y, GLfloat w, GLfloat h);

	static Pipeline *getActivePipeline() { return activePipeline; }

protected:
	virtual void activateInternal();
	virtual void deactivateInternal();
	virtual void drawTextureInternal(const Texture &texture, const GLfloat *coordinates, const GLfloat *texcoords) = 0;

	Framebuffer *activeFramebuffer;

private:
	static Pipeline *activePipeline;
};

// Fixed-function OpenGL, for contexts without shaders.
class FixedPipeline : public Pipeline {
public:
	FixedPipeline() : _r(0), _g(0), _b(0), _a(0) {}
	~FixedPipeline() override {}

	void setColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
	void setProjectionMatrix(const Math::Matrix4 &projectionMatrix) override;

protected:
	void activateInternal() override;
	void drawTextureInternal(const Texture &texture, const GLfloat *coordinates, const GLfloat *texcoords) override;

private:
	GLfloat _r, _g, _b, _a;
};

// One GLSL program with position, texture-coordinate and colour attributes.
class ShaderPipeline : public Pipeline {
public:
	// Takes ownership of shader.
	explicit ShaderPipeline(Shader *shader);
	~ShaderPipeline() override;

	void setColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
	void setProjectionMatrix(const Math::Matrix4 &projectionMatrix) override;

protected:
	void activateInternal() override;
	void deactivateInternal() override;
	void drawTextureInternal(const Texture &texture, const GLfloat *coordinates, const GLfloat *texcoords) override;

	static const GLsizeiptr kCoordinatesSize = 4 * 2 * sizeof(GLfloat);

	GLuint _coordsVBO;
	GLuint _texcoordsVBO;
	GLuint _colorVBO;
	GLfloat _colorAttributes[4 * 4];
	bool colorDirty;
	Shader *const activeShader;
};

// Draws 8-bit indices through a 256 x 1 palette texture on unit 1.
class CLUT8LookUpPipeline : public ShaderPipeline {
public:
	CLUT8LookUpPipeline();

	void setPaletteTexture(const Texture *paletteTexture) { _paletteTexture = paletteTexture; }

protected:
	void drawTextureInternal(const Texture &texture, const GLfloat *coordinates, const GLfloat *texcoords) override;

private:
	const Texture *_paletteTexture;
};

// Does nothing: activates a framebuffer without its projection reaching any program.
class FakePipeline : public Pipeline {
public:
	void setColor(GLfloat, GLfloat, GLfloat, GLfloat) override {}
	void setProjectionMatrix(const Math::Matrix4 &) override {}

protected:
	void activateInternal() override {}
	void deactivateInternal() override {}
	void drawTextureInternal(const Texture &, const GLfloat *, const GLfloat *) override {}
};

} // namespace OpenGL

#endif
