/*
 * Draws textured rectangles through either the fixed-function GL or a shader, behind one
 * interface. At most one pipeline is active at a time, and a static pointer records which;
 * activating another first deactivates the current one. Activation brings in the pipeline's
 * framebuffer and then sets the GL state that drawing relies on, so the drawing and projection
 * methods assert that the pipeline is active. Colour and framebuffer may be set at any time: while
 * the pipeline is inactive they are only stored, and they take effect later. A draw turns a
 * rectangle into four corners, which the derived class passes to GL as a triangle strip.
 */
#include "graphics/opengl/pipeline.h"

#include "graphics/opengl/context.h"
#include "graphics/opengl/debug.h"
#include "graphics/opengl/shader.h"

#include <cassert>
#include <cstring>

namespace OpenGL {

// Null when no pipeline is active. The pointer does not own its target: switching pipelines
// deactivates the old one but does not delete it.
Pipeline *Pipeline::activePipeline = nullptr;

Pipeline::Pipeline() : activeFramebuffer(nullptr) {}

Pipeline::~Pipeline() {
	// The derived part is gone: only the framebuffer and the bookkeeping are left to undo.
	if (isActive()) {
		// A virtual call would also end here by now, because the derived object is already
		// destroyed; the qualified name makes that plain. Derived state has to be undone in the
		// derived destructor, as ShaderPipeline does.
		Pipeline::deactivateInternal();
		// Otherwise the next activate() would call deactivate() on a destroyed object.
		activePipeline = nullptr;
	}
}

void Pipeline::activate() {
	// Activating the active pipeline again does nothing, so it does not restore GL state that
	// other code has changed in the meantime.
	if (isActive())
		return;
	// This has to run before the pointer changes, since deactivate() asserts that its own pipeline
	// is still the active one.
	if (activePipeline)
		activePipeline->deactivate();
	// Set first: activating the framebuffer calls back setProjectionMatrix, which needs it.
	activePipeline = this;
	activateInternal();
}

void Pipeline::deactivate() {
	assert(isActive());
	// Runs while the pipeline still counts as active; the pointer is cleared only afterwards.
	deactivateInternal();
	activePipeline = nullptr;
}

// Returns the previous framebuffer so that the caller can put it back later. Null is allowed and
// means that none is activated. On an inactive pipeline the pointer is only stored, and
// activateInternal() uses it later. Passing the current framebuffer again on an active pipeline
// deactivates and reactivates it.
Framebuffer *Pipeline::setFramebuffer(Framebuffer *framebuffer) {
	Framebuffer *old = activeFramebuffer;
	if (isActive() && activeFramebuffer)
		activeFramebuffer->deactivate();
	activeFramebuffer = framebuffer;
	if (isActive() && activeFramebuffer)
		activeFramebuffer->activate(this);
	return old;
}

void Pipeline::drawTexture(const Texture &texture, GLfloat x, GLfloat y, GLfloat w, GLfloat h) {
	// Corners in strip order: top row, then bottom row if y grows downwards. With x = 10, y = 20,
	// w = 100 and h = 50 they are (10,20), (110,20), (10,70) and (110,70), and the strip's two
	// triangles share the edge between the middle two. The array lives only for this call, so
	// implementations must not keep the pointer.
	const GLfloat coordinates[4 * 2] = {x, y, x + w, y, x, y + h, x + w, y + h};
	drawTextureInternal(texture, coordinates, texture.getTexCoords());
}

void Pipeline::activateInternal() {
	if (activeFramebuffer)
		activeFramebuffer->activate(this);
}

void Pipeline::deactivateInternal() {
	if (activeFramebuffer)
		activeFramebuffer->deactivate();
}

void FixedPipeline::activateInternal() {
	// The framebuffer comes first; its activation can call back setProjectionMatrix, which changes
	// the matrix mode.
	Pipeline::activateInternal();
	GL_CALL(glDisable(GL_CULL_FACE));
	GL_CALL(glDisable(GL_DEPTH_TEST));
	GL_CALL(glDisable(GL_DITHER));
	GL_CALL(glDisable(GL_LIGHTING));
	GL_CALL(glDisable(GL_FOG));
	GL_CALL(glShadeModel(GL_FLAT));
	GL_CALL(glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST));
	// With these two arrays enabled, glDrawArrays reads the pointers that drawTextureInternal
	// sets.
	GL_CALL(glEnableClientState(GL_VERTEX_ARRAY));
	GL_CALL(glEnableClientState(GL_TEXTURE_COORD_ARRAY));
	if (OpenGLContext.multitextureSupported)
		GL_CALL(glActiveTexture(GL_TEXTURE0));
	GL_CALL(glEnable(GL_TEXTURE_2D));
	// Applies a colour that setColor stored while the pipeline was inactive.
	GL_CALL(glColor4f(_r, _g, _b, _a));
}

void FixedPipeline::setColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
	_r = r;
	_g = g;
	_b = b;
	_a = a;
	if (isActive())
		GL_CALL(glColor4f(r, g, b, a));
}

void FixedPipeline::setProjectionMatrix(const Math::Matrix4 &projectionMatrix) {
	assert(isActive());
	GL_CALL(glMatrixMode(GL_PROJECTION));
	GL_CALL(glLoadMatrixf(projectionMatrix.getData()));
	// Modelview and texture matrices become identity, so the projection alone transforms the
	// corners and texture coordinates pass unchanged. The texture matrix is still selected on
	// return, so later matrix code must choose its own mode.
	GL_CALL(glMatrixMode(GL_MODELVIEW));
	GL_CALL(glLoadIdentity());
	GL_CALL(glMatrixMode(GL_TEXTURE));
	GL_CALL(glLoadIdentity());
}

void FixedPipeline::drawTextureInternal(const Texture &texture, const GLfloat *coordinates, const GLfloat *texcoords) {
	assert(isActive());
	texture.bind();
	// Stride 0 means tightly packed pairs of floats. Both pointers are client memory, which GL
	// reads during glDrawArrays, so they need to stay valid only until that call returns.
	GL_CALL(glTexCoordPointer(2, GL_FLOAT, 0, texcoords));
	GL_CALL(glVertexPointer(2, GL_FLOAT, 0, coordinates));
	GL_CALL(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
}

// Takes ownership of the shader, which the destructor deletes. The three buffers are created
// without data and tied to the shader's inputs by name. colorDirty starts true so that the first
// draw fills the colour buffer even if setColor was never called; the colour is then all zeros.
ShaderPipeline::ShaderPipeline(Shader *shader) : _colorAttributes(), colorDirty(true), activeShader(shader) {
	_coordsVBO = Shader::createBuffer(GL_ARRAY_BUFFER, kCoordinatesSize, nullptr, GL_STATIC_DRAW);
	activeShader->enableVertexAttribute("position", _coordsVBO, 2, GL_FLOAT, GL_FALSE, 0, 0);
	_texcoordsVBO = Shader::createBuffer(GL_ARRAY_BUFFER, kCoordinatesSize, nullptr, GL_STATIC_DRAW);
	activeShader->enableVertexAttribute("texCoordIn", _texcoordsVBO, 2, GL_FLOAT, GL_FALSE, 0, 0);
	_colorVBO = Shader::createBuffer(GL_ARRAY_BUFFER, sizeof(_colorAttributes), nullptr, GL_DYNAMIC_DRAW);
	activeShader->enableVertexAttribute("blendColorIn", _colorVBO, 4, GL_FLOAT, GL_FALSE, 0, 0);
}

ShaderPipeline::~ShaderPipeline() {
	// Done here, while the virtual call still reaches this class's deactivateInternal and the
	// shader still exists. The base destructor would only undo the framebuffer.
	if (isActive())
		deactivate();
	delete activeShader;
	Shader::freeBuffer(_coordsVBO);
	Shader::freeBuffer(_texcoordsVBO);
	Shader::freeBuffer(_colorVBO);
}

void ShaderPipeline::activateInternal() {
	Pipeline::activateInternal();
	GL_CALL(glDisable(GL_CULL_FACE));
	GL_CALL(glDisable(GL_DEPTH_TEST));
	GL_CALL(glDisable(GL_DITHER));
	if (OpenGLContext.multitextureSupported)
		GL_CALL(glActiveTexture(GL_TEXTURE0));
	activeShader->use();
}

void ShaderPipeline::deactivateInternal() {
	// The reverse of activation: the shader goes first, then the framebuffer.
	Shader::unbind();
	Pipeline::deactivateInternal();
}

void ShaderPipeline::setColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
	// The colour is a vertex attribute, so each of the four corners needs its own copy: corner 2
	// fills elements 8 to 11.
	for (int i = 0; i < 4; ++i) {
		_colorAttributes[i * 4 + 0] = r;
		_colorAttributes[i * 4 + 1] = g;
		_colorAttributes[i * 4 + 2] = b;
		_colorAttributes[i * 4 + 3] = a;
	}
	// No GL call is made here, so this also works on an inactive pipeline. Several changes between
	// two draws cost one upload.
	colorDirty = true;
}

void ShaderPipeline::setProjectionMatrix(const Math::Matrix4 &projectionMatrix) {
	assert(isActive());
	activeShader->setUniform("projection", projectionMatrix);
}

void ShaderPipeline::drawTextureInternal(const Texture &texture, const GLfloat *coordinates, const GLfloat *texcoords) {
	assert(isActive());
	texture.bind();
	if (colorDirty) {
		GL_CALL(glBindBuffer(GL_ARRAY_BUFFER, _colorVBO));
		// Overwrites the storage in place, which relies on the constructor having created the
		// buffer with this same size.
		GL_CALL(glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(_colorAttributes), _colorAttributes));
		colorDirty = false;
	}
	GL_CALL(glBindBuffer(GL_ARRAY_BUFFER, _coordsVBO));
	// Gives the buffer new storage for each draw, so the driver need not wait for an earlier draw
	// that still reads the old contents. The attribute refers to the buffer object, so it stays
	// valid.
	GL_CALL(glBufferData(GL_ARRAY_BUFFER, kCoordinatesSize, coordinates, GL_STATIC_DRAW));
	GL_CALL(glBindBuffer(GL_ARRAY_BUFFER, _texcoordsVBO));
	GL_CALL(glBufferData(GL_ARRAY_BUFFER, kCoordinatesSize, texcoords, GL_STATIC_DRAW));
	// The draw below still works, because each attribute remembers the buffer it was set up with.
	// Leaving one bound would make GL take FixedPipeline's client pointers as offsets into it.
	GL_CALL(glBindBuffer(GL_ARRAY_BUFFER, 0));
	GL_CALL(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
}

// The base class owns the queried shader and deletes it. There is no palette at first.
CLUT8LookUpPipeline::CLUT8LookUpPipeline() : ShaderPipeline(ShaderMan.query(kCLUT8LookUp)), _paletteTexture(nullptr) {}

void CLUT8LookUpPipeline::drawTextureInternal(const Texture &texture, const GLfloat *coordinates,
                                              const GLfloat *texcoords) {
	assert(isActive());
	// The look-up shader reads its palette on unit 1.
	GL_CALL(glActiveTexture(GL_TEXTURE1));
	// Without a palette, unit 1 keeps whatever texture was bound there.
	if (_paletteTexture)
		_paletteTexture->bind();
	// The base method binds the texture on the active unit, so unit 0 must be selected again or
	// the texture would replace the palette on unit 1.
	GL_CALL(glActiveTexture(GL_TEXTURE0));
	ShaderPipeline::drawTextureInternal(texture, coordinates, texcoords);
}

} // namespace OpenGL
