/*
 * Finds out which GL call raised an error. The checking macros run clearGLErrors() before the
 * call, so that older errors are not blamed on it, and checkGLError() after it to log what the
 * call left pending.
 */
#include "graphics/opengl/debug.h"

#include "common/textconsole.h"
#include "graphics/opengl/opengl-sys.h"

#include <cstdio>

namespace OpenGL {

const char *getGLErrStr(unsigned int error, char *buffer, unsigned int size) {
	switch (error) {
		case GL_INVALID_ENUM:
			return "GL_INVALID_ENUM";
		case GL_INVALID_VALUE:
			return "GL_INVALID_VALUE";
		case GL_INVALID_OPERATION:
			return "GL_INVALID_OPERATION";
		case GL_STACK_OVERFLOW:
			return "GL_STACK_OVERFLOW";
		case GL_STACK_UNDERFLOW:
			return "GL_STACK_UNDERFLOW";
		case GL_OUT_OF_MEMORY:
			return "GL_OUT_OF_MEMORY";
		case GL_INVALID_FRAMEBUFFER_OPERATION:
			return "GL_INVALID_FRAMEBUFFER_OPERATION";
		default:
			// The text is in the caller's buffer and lives only as long as it does; with eight hex
			// digits it takes 35 bytes, terminator included.
			snprintf(buffer, size, "(Unknown GL error code 0x%X)", error);
			return buffer;
	}
}

void clearGLErrors() {
	if (!glad_glGetError)
		return;
	// A lost context may answer an error for ever; a bounded drain cannot hang.
	for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
	}
}

bool checkGLError(const char *callText, const char *file, int line) {
	// The pointer is null until the GL functions are loaded.
	if (!glad_glGetError)
		return false;
	bool any = false;
	for (int i = 0; i < 64; ++i) {
		const GLenum error = glGetError();
		if (error == GL_NO_ERROR)
			break;
		char buffer[48];
		warning("GL ERROR: %s on %s (%s:%d)", getGLErrStr(error, buffer, sizeof(buffer)), callText, file, line);
		any = true;
	}
	return any;
}

} // namespace OpenGL
