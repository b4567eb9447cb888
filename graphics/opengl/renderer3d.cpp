/*
 * Switches the GL context between a game's own 3D drawing and the output that shows it. The game
 * draws into the back buffer or into a framebuffer built around a texture; when multisampling, a
 * blit first resolves its colours into a second framebuffer that holds the texture. Around an
 * output frame leave3D saves the game's state and enter3D restores it, with _stackLevel counting
 * the saves still open. A resize that arrives while the overlay is shown waits until it is hidden.
 */
#include "graphics/opengl/renderer3d.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/pipeline.h"

#include <cassert>
#include <cstring>

namespace OpenGL {

Renderer3D::Renderer3D()
    : _stackLevel(0), _inOverlay(false), _pendingWidth(-1), _pendingHeight(-1), _useFramebuffer(false), _samples(0),
      _texture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, false), _renderBuffers(), _frameBuffers(), _save() {
	_texture.enableLinearFiltering(true);
	// GL keeps rows from the bottom up, both in a rendered texture and in what glReadPixels
	// returns, so the texture is marked as flipped.
	_texture.setFlip(true);
}

Renderer3D::~Renderer3D() {
	// Without a context its objects are gone already.
	if (OpenGLContext.type != kContextNone)
		destroyBuffers();
}

void Renderer3D::init(uint width, uint height, int samples, bool useFramebuffer) {
	_samples = samples;
	_useFramebuffer = useFramebuffer;
	if (_useFramebuffer) {
		// The size is set first because createFramebuffer reads width and height back from the
		// texture.
		_texture.setSize(width, height);
		setupFramebuffer();
	} else {
		destroyBuffers();
		_texture.setSize(0, 0);
	}
}

// Drops the old objects, then fits the sample count to the context: with a limit of 4, a request
// for 8 becomes 4, and a request for 1 ends up as 0.
void Renderer3D::setupFramebuffer() {
	destroyBuffers();
	if (!_useFramebuffer)
		return;
	if (_samples >= 2) {
		if (!OpenGLContext.framebufferObjectMultisampleSupported) {
			warning("The current OpenGL context does not support multisample framebuffer objects");
			_samples = 0;
		} else if (OpenGLContext.multisampleMaxSamples < _samples) {
			warning("Requested anti-aliasing with '%d' samples, but the current OpenGL context supports '%d' samples "
			        "at most",
			        _samples, OpenGLContext.multisampleMaxSamples);
			_samples = OpenGLContext.multisampleMaxSamples;
		}
	}
	if (_samples < 2)
		_samples = 0;
	if (!createFramebuffer()) {
		// Drawing goes on into the back buffer.
		destroyBuffers();
		_useFramebuffer = false;
		_texture.setSize(0, 0);
	}
	_stackLevel = 0;
}

// Also runs on a resize, where existing names are kept and get new storage and attachments. It
// leaves framebuffer 0 bound on success and on failure, so bindForDrawing or enter3D has to follow
// before the game draws into the new buffers.
bool Renderer3D::createFramebuffer() {
	const GLsizei w = _texture.getLogicalWidth(), h = _texture.getLogicalHeight();
	const bool multisample = _samples > 1;
	if (!_texture.getGLTexture())
		_texture.create();
	glBindTexture(GL_TEXTURE_2D, 0);

	if (!_frameBuffers[0]) {
		glGenFramebuffers(multisample ? 2 : 1, _frameBuffers);
		glGenRenderbuffers(multisample ? 3 : 2, _renderBuffers);
	}
	glBindFramebuffer(GL_FRAMEBUFFER, multisample ? _frameBuffers[1] : _frameBuffers[0]);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture.getGLTexture(), 0);

	if (multisample) {
		// The multisampled framebuffer stays bound up to the first status check, so depth and
		// stencil below are attached to it and not to the resolve target.
		glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffers[0]);
		glBindRenderbuffer(GL_RENDERBUFFER, _renderBuffers[2]);
		glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, w, h);
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _renderBuffers[2]);
	}

	// The attachments of one framebuffer need equal sample counts to be complete, so depth and
	// stencil follow the colour buffer.
	auto storage = [this, multisample, w, h](GLenum format) {
		if (multisample)
			glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, format, w, h);
		else
			glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
	};
	// One packed buffer is attached to both points separately, because OpenGL ES 2 has no combined
	// depth-stencil attachment point. _renderBuffers[1] then stays without storage.
	if (OpenGLContext.packedDepthStencilSupported) {
		glBindRenderbuffer(GL_RENDERBUFFER, _renderBuffers[0]);
		storage(GL_DEPTH24_STENCIL8);
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _renderBuffers[0]);
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _renderBuffers[0]);
	} else {
		glBindRenderbuffer(GL_RENDERBUFFER, _renderBuffers[0]);
		storage(OpenGLContext.OESDepth24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16);
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _renderBuffers[0]);
		glBindRenderbuffer(GL_RENDERBUFFER, _renderBuffers[1]);
		storage(GL_STENCIL_INDEX8);
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _renderBuffers[1]);
	}
	glBindRenderbuffer(GL_RENDERBUFFER, 0);

	GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
	if (status != GL_FRAMEBUFFER_COMPLETE) {
		warning("Framebuffer is not complete! status: %d", status);
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		return false;
	}
	if (multisample) {
		glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffers[1]);
		status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
		if (status != GL_FRAMEBUFFER_COMPLETE) {
			warning("Target framebuffer is not complete! status: %d", status);
			glBindFramebuffer(GL_FRAMEBUFFER, 0);
			return false;
		}
	}
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	return true;
}

// GL refuses glReadPixels on a multisampled framebuffer, so reads are bound to the resolved copy,
// which is as old as the last resolve.
void Renderer3D::bindForDrawing() {
	if (_samples > 1) {
		glBindFramebuffer(GL_READ_FRAMEBUFFER, _frameBuffers[1]);
		glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _frameBuffers[0]);
	} else if (_frameBuffers[0]) {
		glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffers[0]);
	}
}

// Must not run between leave3D and enter3D, since it ends by binding the game's framebuffer. While
// the overlay is shown the size is just remembered, a later one replacing an earlier one.
void Renderer3D::resize(uint width, uint height) {
	assert(!_stackLevel);
	if (!_useFramebuffer)
		return;
	if (_inOverlay) {
		_pendingWidth = width;
		_pendingHeight = height;
		return;
	}
	_texture.setSize(width, height);
	if (!createFramebuffer()) {
		destroyBuffers();
		_useFramebuffer = false;
		_texture.setSize(0, 0);
		return;
	}
	bindForDrawing();
}

// Saves the state before the resolve below, which turns the scissor test off. Desktop GL has
// attribute and matrix stacks for this; for other contexts the values are queried into _save,
// which holds one set.
void Renderer3D::leave3D() {
	if (OpenGLContext.type == kContextGL) {
		glPushAttrib(GL_PIXEL_MODE_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT |
		             GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_SCISSOR_BIT);
		glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT | GL_CLIENT_VERTEX_ARRAY_BIT);
		glMatrixMode(GL_PROJECTION);
		glPushMatrix();
		glMatrixMode(GL_MODELVIEW);
		glPushMatrix();
		glMatrixMode(GL_TEXTURE);
		glPushMatrix();
	} else {
		_save.blend = glIsEnabled(GL_BLEND);
		_save.cullFace = glIsEnabled(GL_CULL_FACE);
		_save.depthTest = glIsEnabled(GL_DEPTH_TEST);
		_save.dither = glIsEnabled(GL_DITHER);
		_save.polygonOffsetFill = glIsEnabled(GL_POLYGON_OFFSET_FILL);
		_save.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
		_save.stencilTest = glIsEnabled(GL_STENCIL_TEST);
		glGetBooleanv(GL_DEPTH_WRITEMASK, &_save.depthWriteMask);
		glGetIntegerv(GL_BLEND_SRC_RGB, &_save.blendSrcRGB);
		glGetIntegerv(GL_BLEND_DST_RGB, &_save.blendDstRGB);
		glGetIntegerv(GL_BLEND_SRC_ALPHA, &_save.blendSrcAlpha);
		glGetIntegerv(GL_BLEND_DST_ALPHA, &_save.blendDstAlpha);
		glGetIntegerv(GL_SCISSOR_BOX, _save.scissorBox);
		glGetIntegerv(GL_VIEWPORT, _save.viewport);
	}
	++_stackLevel;

	if (_samples > 1) {
		const GLint w = _texture.getLogicalWidth(), h = _texture.getLogicalHeight();
		// The scissor box clips a blit, so a small box set by the game would leave the rest of the
		// texture stale.
		glDisable(GL_SCISSOR_TEST);
		glBindFramebuffer(GL_READ_FRAMEBUFFER, _frameBuffers[0]);
		glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _frameBuffers[1]);
		glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
	} else if (_frameBuffers[0]) {
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
	}
}

static void setEnabled(GLenum cap, GLboolean on) {
	if (on)
		glEnable(cap);
	else
		glDisable(cap);
}

// With a save open, this restores it and closes it. With none, as on the first call after init, it
// sets a fixed starting state and leaves _stackLevel at 0.
void Renderer3D::enter3D() {
	bindForDrawing();
	glBindTexture(GL_TEXTURE_2D, 0);
	// The pipeline is switched off before the restore, so its deactivation cannot disturb the
	// values put back below.
	if (Pipeline *active = Pipeline::getActivePipeline())
		active->deactivate();

	if (_stackLevel) {
		if (OpenGLContext.type == kContextGL) {
			// Undoes leave3D in reverse: selecting the matrix stacks changes the matrix mode,
			// which glPopAttrib puts back at the end.
			glMatrixMode(GL_TEXTURE);
			glPopMatrix();
			glMatrixMode(GL_MODELVIEW);
			glPopMatrix();
			glMatrixMode(GL_PROJECTION);
			glPopMatrix();
			glPopClientAttrib();
			glPopAttrib();
		} else {
			setEnabled(GL_BLEND, _save.blend);
			setEnabled(GL_CULL_FACE, _save.cullFace);
			setEnabled(GL_DEPTH_TEST, _save.depthTest);
			setEnabled(GL_DITHER, _save.dither);
			setEnabled(GL_POLYGON_OFFSET_FILL, _save.polygonOffsetFill);
			setEnabled(GL_SCISSOR_TEST, _save.scissorTest);
			setEnabled(GL_STENCIL_TEST, _save.stencilTest);
			glDepthMask(_save.depthWriteMask);
			glBlendFuncSeparate(_save.blendSrcRGB, _save.blendDstRGB, _save.blendSrcAlpha, _save.blendDstAlpha);
			glScissor(_save.scissorBox[0], _save.scissorBox[1], _save.scissorBox[2], _save.scissorBox[3]);
			glViewport(_save.viewport[0], _save.viewport[1], _save.viewport[2], _save.viewport[3]);
		}
		--_stackLevel;
		return;
	}

	// The game's starting state.
	const GLsizei width = (uint16)g_system->getWidth(), height = (uint16)g_system->getHeight();
	glDisable(GL_BLEND);
	if (OpenGLContext.imagingSupported) {
		glBlendEquation(GL_FUNC_ADD);
		glBlendFunc(GL_ONE, GL_ZERO);
	}
	glDisable(GL_CULL_FACE);
	glCullFace(GL_BACK);
	glFrontFace(GL_CCW);
	glDisable(GL_DEPTH_TEST);
	glDepthFunc(GL_LESS);
	glEnable(GL_DITHER);
	glDisable(GL_POLYGON_OFFSET_FILL);
	glPolygonOffset(0, 0);
	glDisable(GL_SCISSOR_TEST);
	glScissor(0, 0, width, height);
	glDisable(GL_STENCIL_TEST);
	glStencilFunc(GL_ALWAYS, 0, ~0u);
	glStencilMask(~0u);
	glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glLineWidth(1.0f);
	glViewport(0, 0, width, height);
	if (OpenGLContext.type != kContextGL)
		return;
	glDisable(GL_ALPHA_TEST);
	glAlphaFunc(GL_ALWAYS, 0);
	glDisable(GL_COLOR_MATERIAL);
	glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
	glDisable(GL_FOG);
	glDisable(GL_LIGHTING);
	glDisable(GL_LINE_SMOOTH);
	glEnable(GL_MULTISAMPLE);
	glDisable(GL_NORMALIZE);
	glDisable(GL_POLYGON_OFFSET_FILL);
	glDisable(GL_POLYGON_SMOOTH);
	glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
	glDisable(GL_TEXTURE_1D);
	glDisable(GL_TEXTURE_2D);
	glDisable(GL_TEXTURE_3D);
	glDisable(GL_TEXTURE_CUBE_MAP);
	glDisable(GL_TEXTURE_GEN_Q);
	glDisable(GL_TEXTURE_GEN_R);
	glDisable(GL_TEXTURE_GEN_S);
	glDisable(GL_TEXTURE_GEN_T);
	glDisableClientState(GL_COLOR_ARRAY);
	glDisableClientState(GL_EDGE_FLAG_ARRAY);
	glDisableClientState(GL_FOG_COORD_ARRAY);
	glDisableClientState(GL_INDEX_ARRAY);
	glDisableClientState(GL_NORMAL_ARRAY);
	glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	glDisableClientState(GL_VERTEX_ARRAY);
	glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_DONT_CARE);
	glLogicOp(GL_COPY);
	glPointSize(1.0f);
	glShadeModel(GL_SMOOTH);
}

// Resolves without leave3D, so no state is saved and the scissor setting has to be kept by hand.
// The framebuffers end up bound as bindForDrawing binds them.
void Renderer3D::presentBuffer() {
	if (_samples < 2)
		return;
	assert(!_stackLevel);
	const GLint w = _texture.getLogicalWidth(), h = _texture.getLogicalHeight();
	const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
	glDisable(GL_SCISSOR_TEST);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, _frameBuffers[0]);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _frameBuffers[1]);
	glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, _frameBuffers[1]);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _frameBuffers[0]);
	setEnabled(GL_SCISSOR_TEST, scissor);
}

// With a framebuffer the texture already holds the last frame. Without one, the pixels are read
// back into memory and uploaded to the texture.
void Renderer3D::showOverlay(uint width, uint height) {
	_inOverlay = true;
	if (_useFramebuffer)
		return;
	_texture.create();
	_texture.setSize(width, height);
	// Sized from what the texture holds: a size the texture refused reads nothing.
	const uint w = _texture.getLogicalWidth(), h = _texture.getLogicalHeight();
	if (!w || !h || w > 0x7FFF || h > 0x7FFF)
		return;
	Graphics::Surface frame;
	// Red sits at bit 0 and alpha at bit 24, which in little-endian memory is the R, G, B, A byte
	// order that glReadPixels delivers.
	frame.create(w, h, Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24));
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, frame.getPixels());
	_texture.updateArea(Common::Rect(w, h), frame);
	frame.free();
}

void Renderer3D::hideOverlay() {
	_inOverlay = false;
	if (!_useFramebuffer) {
		_texture.destroy();
		return;
	}
	// A size of -1 means no resize is waiting. _inOverlay is already false here; otherwise resize
	// would just store the size again.
	if (_pendingWidth >= 0 && _pendingHeight >= 0) {
		resize(_pendingWidth, _pendingHeight);
		_pendingWidth = _pendingHeight = -1;
	}
}

// Open saves are closed first, while the framebuffers that enter3D binds still exist. Each call
// lowers _stackLevel by one, so the loop ends.
void Renderer3D::destroyBuffers() {
	while (_stackLevel)
		enter3D();
	if (_frameBuffers[0]) {
		// The fixed counts also cover names that were not generated, as GL ignores zeros here.
		// Clearing the arrays makes createFramebuffer generate new names.
		glDeleteFramebuffers(2, _frameBuffers);
		glDeleteRenderbuffers(3, _renderBuffers);
		memset(_frameBuffers, 0, sizeof(_frameBuffers));
		memset(_renderBuffers, 0, sizeof(_renderBuffers));
	}
	_texture.destroy();
}

} // namespace OpenGL
