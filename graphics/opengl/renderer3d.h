#ifndef GRAPHICS_OPENGL_RENDERER3D_H
#define GRAPHICS_OPENGL_RENDERER3D_H

// The place where a game draws with GL itself: the back buffer or a framebuffer object with
// an optional multisampled colour buffer. It keeps the game's GL state apart from the
// output's, and freezes the last frame while the overlay is shown over a back-buffer game.

#include "graphics/opengl/opengl-sys.h"
#include "graphics/opengl/texture.h"

namespace OpenGL {

class Renderer3D {
public:
	Renderer3D();
	~Renderer3D();

	void init(uint width, uint height, int samples, bool useFramebuffer);
	void resize(uint width, uint height);
	// Before the output draws a frame; enter3D after it, and after init.
	void leave3D();
	void enter3D();
	// Resolves the multisampled buffer for a present without redraw.
	void presentBuffer();
	void showOverlay(uint width, uint height);
	void hideOverlay();
	void destroyBuffers();

	const Texture &getGLTexture() const { return _texture; }
	bool hasTexture() const { return _texture.getGLTexture() != 0; }
	bool usesFramebuffer() const { return _useFramebuffer; }
	int getSamples() const { return _samples; }
	uint getStackLevel() const { return _stackLevel; }

private:
	void setupFramebuffer();
	// False when a framebuffer is not complete.
	bool createFramebuffer();
	void bindForDrawing();

	uint _stackLevel;
	bool _inOverlay;
	int _pendingWidth, _pendingHeight;
	bool _useFramebuffer;
	int _samples;
	Texture _texture;
	GLuint _renderBuffers[3]; // depth (or depth-stencil), stencil, multisampled colour
	GLuint _frameBuffers[2];  // the game's; the resolve target when multisampling

	// The saved state on contexts other than desktop GL.
	struct SavedState {
		GLboolean blend, cullFace, depthTest, dither, polygonOffsetFill, scissorTest, stencilTest;
		GLboolean depthWriteMask;
		GLint blendSrcRGB, blendDstRGB, blendSrcAlpha, blendDstAlpha;
		GLint scissorBox[4];
		GLint viewport[4];
	} _save;
};

} // namespace OpenGL

#endif
