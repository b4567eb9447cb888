#ifndef GRAPHICS_OPENGL_DEBUG_H
#define GRAPHICS_OPENGL_DEBUG_H

// Checked GL calls: pending errors are drained, the call is made, and every error it raised
// is reported as "GL ERROR: <name> on <call> (<file>:<line>)". The call text is the
// expanded one, so it names the loaded pointer and the constants' values.

namespace OpenGL {

void clearGLErrors();
// Reports every pending error; true when there was at least one.
bool checkGLError(const char *callText, const char *file, int line);
// The name of a GL error code, or "(Unknown GL error code 0x%X)".
const char *getGLErrStr(unsigned int error, char *buffer, unsigned int size);

} // namespace OpenGL

#define VANTREL_GL_TEXT(x) #x
#define VANTREL_GL_EXPANDED(x) VANTREL_GL_TEXT(x)

// Statement form.
#define GL_CALL(x)                                                                                                     \
	do {                                                                                                               \
		OpenGL::clearGLErrors();                                                                                       \
		(x);                                                                                                           \
		OpenGL::checkGLError(VANTREL_GL_EXPANDED(x), __FILE__, __LINE__);                                              \
	} while (false)

// Expression form: true when the call raised an error.
#define GL_CALL_FAILED(x)                                                                                              \
	(OpenGL::clearGLErrors(), (x), OpenGL::checkGLError(VANTREL_GL_EXPANDED(x), __FILE__, __LINE__))

// Assigns the call's result to var.
#define GL_ASSIGN(var, x)                                                                                              \
	do {                                                                                                               \
		OpenGL::clearGLErrors();                                                                                       \
		(var) = (x);                                                                                                   \
		OpenGL::checkGLError(VANTREL_GL_EXPANDED(x), __FILE__, __LINE__);                                              \
	} while (false)

#endif
