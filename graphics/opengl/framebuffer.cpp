/*
 * Stores render state per destination and sends it to GL while a pipeline is attached. A non-null
 * _pipeline marks the destination as active: setters store first and call the matching apply
 * method only in that case, and activate() replays everything stored before binding the buffer.
 * setSize() belongs before the first activation, since the viewport starts out as zeros.
 */
#include "graphics/opengl/framebuffer.h"

#include "graphics/opengl/context.h"
#include "graphics/opengl/debug.h"
#include "graphics/opengl/pipeline.h"

#include <cassert>
#include <cstring>

namespace OpenGL {

Framebuffer::Framebuffer()
    : _viewport(), _pipeline(nullptr), _clearColor(), _blendState(kBlendOff), _scissorTestState(false), _scissorBox() {}

void Framebuffer::activate(Pipeline *pipeline) {
	assert(pipeline);
	// Must be set before the apply calls, because the projection is handed to this pipeline.
	_pipeline = pipeline;
	applyViewport();
	applyProjectionMatrix();
	applyClearColor();
	applyBlendState();
	applyScissorTest();
	applyScissorBox();
	activateInternal();
}

void Framebuffer::deactivate() {
	deactivateInternal();
	_pipeline = nullptr;
}

void Framebuffer::setClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
	_clearColor[0] = r;
	_clearColor[1] = g;
	_clearColor[2] = b;
	_clearColor[3] = a;
	if (isActive())
		applyClearColor();
}

void Framebuffer::setBlendMode(BlendMode mode) {
	// The cast turns a negative value into a huge one, so one comparison rejects both ends.
	if ((uint)mode > kBlendMaskInvert)
		return;
	_blendState = mode;
	if (isActive())
		applyBlendState();
}

void Framebuffer::enableScissorTest(bool enable) {
	_scissorTestState = enable;
	if (isActive())
		applyScissorTest();
}

void Framebuffer::setScissorBox(GLint x, GLint y, GLsizei w, GLsizei h) {
	_scissorBox[0] = x;
	_scissorBox[1] = y;
	_scissorBox[2] = w;
	_scissorBox[3] = h;
	if (isActive())
		applyScissorBox();
}

void Framebuffer::copyRenderStateFrom(const Framebuffer &other, uint copyMask) {
	if (copyMask & kCopyMaskClearColor)
		memcpy(_clearColor, other._clearColor, sizeof(_clearColor));
	if (copyMask & kCopyMaskBlendState)
		_blendState = other._blendState;
	if (copyMask & kCopyMaskScissorState)
		_scissorTestState = other._scissorTestState;
	if (copyMask & kCopyMaskScissorBox)
		memcpy(_scissorBox, other._scissorBox, sizeof(_scissorBox));
	if (isActive()) {
		applyClearColor();
		applyBlendState();
		applyScissorTest();
		applyScissorBox();
	}
}

void Framebuffer::applyViewport() {
	GL_CALL(glViewport(_viewport[0], _viewport[1], _viewport[2], _viewport[3]));
}

void Framebuffer::applyProjectionMatrix() {
	assert(_pipeline);
	_pipeline->setProjectionMatrix(_projectionMatrix);
}

// Maps pixels to the -1..1 clip range, in column-major order with the offsets in m[12] and m[13].
// For a width of 640, x = 0 gives -1 and x = 640 gives 640 * 2 / 640 - 1 = 1. For a height of 480,
// y = 0 gives 1 on the back buffer and -1 in a texture. Both sizes must be non-zero, as they are
// divisors.
void Framebuffer::setOrthographic(uint width, uint height, bool backBuffer) {
	float *m = _projectionMatrix.getData();
	for (int i = 0; i < 16; ++i)
		m[i] = 0.0f;
	m[0] = 2.0f / width;
	m[5] = (backBuffer ? -2.0f : 2.0f) / height;
	m[10] = 0.0f;
	m[12] = -1.0f;
	m[13] = backBuffer ? 1.0f : -1.0f;
	m[15] = 1.0f;
}

void Framebuffer::applyClearColor() {
	GL_CALL(glClearColor(_clearColor[0], _clearColor[1], _clearColor[2], _clearColor[3]));
}

void Framebuffer::applyBlendState() {
	if (_blendState == kBlendOff) {
		GL_CALL(glDisable(GL_BLEND));
		return;
	}
	GL_CALL(glEnable(GL_BLEND));
	switch (_blendState) {
		case kBlendOpaque:
			// Older drivers lack constant colours: plain replacement is the nearest.
			if (!glBlendColor) {
				GL_CALL(glDisable(GL_BLEND));
				break;
			}
			// The constant is 1 for colour and 0 for alpha, so colour is source * 1 + destination
			// * 0 and alpha is source * 0 + destination * 1.
			GL_CALL(glBlendColor(1.0f, 1.0f, 1.0f, 0.0f));
			GL_CALL(glBlendFunc(GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR));
			break;
		case kBlendAlpha:
			GL_CALL(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
			break;
		case kBlendPremultiplied:
			// The source colour already contains its alpha, so it is not multiplied again.
			GL_CALL(glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA));
			break;
		case kBlendAdditive:
			GL_CALL(glBlendFunc(GL_ONE, GL_ONE));
			break;
		case kBlendMaskInvert:
			// For opaque white over d this gives (1 - d) * 1 + d * 0 = 1 - d; a source of all
			// zeros leaves d as it was.
			GL_CALL(glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA));
			break;
		default:
			break;
	}
}

void Framebuffer::applyScissorTest() {
	if (_scissorTestState)
		GL_CALL(glEnable(GL_SCISSOR_TEST));
	else
		GL_CALL(glDisable(GL_SCISSOR_TEST));
}

void Framebuffer::applyScissorBox() {
	GL_CALL(glScissor(_scissorBox[0], _scissorBox[1], _scissorBox[2], _scissorBox[3]));
}

bool Backbuffer::setSize(uint width, uint height) {
	_viewport[0] = 0;
	_viewport[1] = 0;
	_viewport[2] = width;
	_viewport[3] = height;
	setOrthographic(width, height, true);
	if (isActive()) {
		applyViewport();
		applyProjectionMatrix();
	}
	return true;
}

void Backbuffer::activateInternal() {
	// Binding 0 selects the window's buffer. Without framebuffer objects no other buffer can be
	// bound, so there is nothing to undo.
	if (OpenGLContext.framebufferObjectSupported)
		GL_CALL(glBindFramebuffer(GL_FRAMEBUFFER, 0));
}

TextureTarget::TextureTarget() : _texture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE), _glFBO(0), _needUpdate(true) {}

TextureTarget::~TextureTarget() {
	// With no context recorded there is nothing to delete from, and GL must not be called.
	if (_glFBO && OpenGLContext.type != kContextNone)
		GL_CALL(glDeleteFramebuffers(1, &_glFBO));
}

void TextureTarget::destroy() {
	if (_glFBO)
		GL_CALL(glDeleteFramebuffers(1, &_glFBO));
	// Zero makes the next activation generate a new object.
	_glFBO = 0;
	_texture.destroy();
}

void TextureTarget::create() {
	_texture.create();
	_needUpdate = true;
}

bool TextureTarget::setSize(uint width, uint height) {
	if (!_texture.setSize(width, height))
		return false;
	// Reads the size back, as the texture may be larger than requested; viewport and projection
	// then cover the whole texture.
	const uint w = _texture.getWidth(), h = _texture.getHeight();
	_viewport[0] = 0;
	_viewport[1] = 0;
	_viewport[2] = w;
	_viewport[3] = h;
	setOrthographic(w, h, false);
	// The storage may be new: the framebuffer object attaches it again.
	_needUpdate = true;
	if (isActive()) {
		applyViewport();
		applyProjectionMatrix();
	}
	return true;
}

void TextureTarget::activateInternal() {
	if (!_glFBO) {
		GL_CALL(glGenFramebuffers(1, &_glFBO));
		_needUpdate = true;
	}
	GL_CALL(glBindFramebuffer(GL_FRAMEBUFFER, _glFBO));
	// Attaching acts on the bound framebuffer, so it follows the bind, and it is repeated only
	// after the texture or the object may have changed.
	if (_needUpdate) {
		GL_CALL(
		    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture.getGLTexture(), 0));
		_needUpdate = false;
	}
}

} // namespace OpenGL
