#ifndef GRAPHICS_OPENGL_FRAMEBUFFER_H
#define GRAPHICS_OPENGL_FRAMEBUFFER_H

// A render destination: viewport, projection, clear colour, blending and scissor, applied
// when a pipeline activates it (while inactive, changes are only recorded). The back buffer
// is the window's own; the texture target renders into a texture of its own.

#include "graphics/opengl/opengl-sys.h"
#include "graphics/opengl/texture.h"
#include "math/matrix4.h"

namespace OpenGL {

class Pipeline;

class Framebuffer {
public:
	enum BlendMode {
		kBlendOff = 0,
		// Colour from the source, alpha kept from the destination.
		kBlendOpaque = 1,
		kBlendAlpha = 2,
		kBlendPremultiplied = 3,
		kBlendAdditive = 4,
		// Inverts the destination where the source is white.
		kBlendMaskInvert = 5,
	};

	// Bits of copyRenderStateFrom.
	enum CopyMask {
		kCopyMaskClearColor = 1,
		kCopyMaskBlendState = 2,
		kCopyMaskScissorState = 4,
		kCopyMaskScissorBox = 16,
	};

	Framebuffer();
	virtual ~Framebuffer() {}

	// Binds this destination for pipeline (which must not be null) and applies its state.
	void activate(Pipeline *pipeline);
	void deactivate();
	bool isActive() const { return _pipeline != nullptr; }

	void setClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
	// A value past kBlendMaskInvert changes nothing.
	void setBlendMode(BlendMode mode);
	void enableScissorTest(bool enable);
	void setScissorBox(GLint x, GLint y, GLsizei w, GLsizei h);
	// Takes the states of the mask from other; while active, re-applies all four.
	void copyRenderStateFrom(const Framebuffer &other, uint copyMask);
	const Math::Matrix4 &getProjectionMatrix() const { return _projectionMatrix; }
	const GLint *getViewport() const { return _viewport; }
	BlendMode getBlendMode() const { return _blendState; }
	bool getScissorTest() const { return _scissorTestState; }
	const GLint *getScissorBox() const { return _scissorBox; }
	const GLfloat *getClearColor() const { return _clearColor; }

	virtual bool setSize(uint width, uint height) = 0;

protected:
	virtual void activateInternal() = 0;
	virtual void deactivateInternal() {}

	void applyViewport();
	void applyProjectionMatrix();
	// The orthographic projection of a w x h destination; y grows downwards on the window's
	// back buffer and upwards in a texture.
	void setOrthographic(uint width, uint height, bool backBuffer);

	GLint _viewport[4];
	Math::Matrix4 _projectionMatrix;
	Pipeline *_pipeline;

private:
	void applyClearColor();
	void applyBlendState();
	void applyScissorTest();
	void applyScissorBox();

	GLfloat _clearColor[4];
	BlendMode _blendState;
	bool _scissorTestState;
	GLint _scissorBox[4];
};

// The window's buffer: window pixels with the origin at the top left.
class Backbuffer : public Framebuffer {
public:
	bool setSize(uint width, uint height) override;

protected:
	void activateInternal() override;
};

// Renders into its own RGBA texture through a framebuffer object made on first activation.
class TextureTarget : public Framebuffer {
public:
	TextureTarget();
	~TextureTarget() override;

	// Drops the GL objects (after a context loss); create() makes them again.
	void destroy();
	void create();

	bool setSize(uint width, uint height) override;
	const Texture &getTexture() const { return _texture; }
	Texture &getTexture() { return _texture; }

protected:
	void activateInternal() override;

private:
	Texture _texture;
	GLuint _glFBO;
	bool _needUpdate;
};

} // namespace OpenGL

#endif
