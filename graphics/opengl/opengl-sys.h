/*
 * Turns ordinary GL calls into calls through pointers that are filled at run time. One macro list
 * drives everything: it is expanded here to declare a type and an extern pointer for each entry,
 * and again in the source file to define the pointers as null and to load them. The defines
 * further down then send each plain GL name to its pointer, so callers write normal GL code. A
 * context has to be current and loadGLFunctions must have answered a non-zero version before such
 * a call is made, because until then the pointers may be null or belong to an unsuitable context.
 */
#ifndef GRAPHICS_OPENGL_OPENGL_SYS_H
#define GRAPHICS_OPENGL_OPENGL_SYS_H

// The GL types and constants come from the system's headers; the entry points are our own
// pointers, filled by loadGLFunctions from the system object's look-up. The prototypes of
// the headers only give the pointers their types: nothing links the GL library.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// Every GL entry point the output uses, one a line: X(name).
#define VANTREL_GL_FUNCTIONS(X)                                                                                        \
	X(glGetString)                                                                                                     \
	X(glGetIntegerv)                                                                                                   \
	X(glGetBooleanv)                                                                                                   \
	X(glGetError)                                                                                                      \
	X(glEnable)                                                                                                        \
	X(glDisable)                                                                                                       \
	X(glIsEnabled)                                                                                                     \
	X(glViewport)                                                                                                      \
	X(glScissor)                                                                                                       \
	X(glClearColor)                                                                                                    \
	X(glClear)                                                                                                         \
	X(glBlendFunc)                                                                                                     \
	X(glBlendColor)                                                                                                    \
	X(glPixelStorei)                                                                                                   \
	X(glReadPixels)                                                                                                    \
	X(glGenTextures)                                                                                                   \
	X(glDeleteTextures)                                                                                                \
	X(glBindTexture)                                                                                                   \
	X(glTexParameteri)                                                                                                 \
	X(glGetTexParameteriv)                                                                                             \
	X(glTexImage2D)                                                                                                    \
	X(glTexSubImage2D)                                                                                                 \
	X(glDrawArrays)                                                                                                    \
	X(glDepthMask)                                                                                                     \
	X(glDepthFunc)                                                                                                     \
	X(glColorMask)                                                                                                     \
	X(glCullFace)                                                                                                      \
	X(glFrontFace)                                                                                                     \
	X(glStencilFunc)                                                                                                   \
	X(glStencilMask)                                                                                                   \
	X(glStencilOp)                                                                                                     \
	X(glLineWidth)                                                                                                     \
	X(glPolygonOffset)                                                                                                 \
	X(glFinish)                                                                                                        \
	X(glHint)                                                                                                          \
	X(glShadeModel)                                                                                                    \
	X(glColor4f)                                                                                                       \
	X(glMatrixMode)                                                                                                    \
	X(glLoadMatrixf)                                                                                                   \
	X(glLoadIdentity)                                                                                                  \
	X(glEnableClientState)                                                                                             \
	X(glDisableClientState)                                                                                            \
	X(glTexCoordPointer)                                                                                               \
	X(glVertexPointer)                                                                                                 \
	X(glPushAttrib)                                                                                                    \
	X(glPopAttrib)                                                                                                     \
	X(glPushClientAttrib)                                                                                              \
	X(glPopClientAttrib)                                                                                               \
	X(glPushMatrix)                                                                                                    \
	X(glPopMatrix)                                                                                                     \
	X(glAlphaFunc)                                                                                                     \
	X(glColorMaterial)                                                                                                 \
	X(glPolygonMode)                                                                                                   \
	X(glLogicOp)                                                                                                       \
	X(glPointSize)                                                                                                     \
	X(glGetTexLevelParameteriv)                                                                                        \
	X(glActiveTexture)                                                                                                 \
	X(glBlendEquation)                                                                                                 \
	X(glBlendFuncSeparate)                                                                                             \
	X(glGenBuffers)                                                                                                    \
	X(glDeleteBuffers)                                                                                                 \
	X(glBindBuffer)                                                                                                    \
	X(glBufferData)                                                                                                    \
	X(glBufferSubData)                                                                                                 \
	X(glCreateShader)                                                                                                  \
	X(glShaderSource)                                                                                                  \
	X(glCompileShader)                                                                                                 \
	X(glGetShaderiv)                                                                                                   \
	X(glGetShaderInfoLog)                                                                                              \
	X(glDeleteShader)                                                                                                  \
	X(glCreateProgram)                                                                                                 \
	X(glAttachShader)                                                                                                  \
	X(glDetachShader)                                                                                                  \
	X(glBindAttribLocation)                                                                                            \
	X(glLinkProgram)                                                                                                   \
	X(glGetProgramiv)                                                                                                  \
	X(glGetProgramInfoLog)                                                                                             \
	X(glDeleteProgram)                                                                                                 \
	X(glUseProgram)                                                                                                    \
	X(glGetAttribLocation)                                                                                             \
	X(glGetUniformLocation)                                                                                            \
	X(glUniform1i)                                                                                                     \
	X(glUniform1f)                                                                                                     \
	X(glUniform2fv)                                                                                                    \
	X(glUniformMatrix4fv)                                                                                              \
	X(glEnableVertexAttribArray)                                                                                       \
	X(glDisableVertexAttribArray)                                                                                      \
	X(glVertexAttribPointer)                                                                                           \
	X(glVertexAttrib2fv)                                                                                               \
	X(glVertexAttrib3fv)                                                                                               \
	X(glVertexAttrib4fv)                                                                                               \
	X(glGetShaderPrecisionFormat)                                                                                      \
	X(glGenFramebuffers)                                                                                               \
	X(glDeleteFramebuffers)                                                                                            \
	X(glBindFramebuffer)                                                                                               \
	X(glFramebufferTexture2D)                                                                                          \
	X(glFramebufferRenderbuffer)                                                                                       \
	X(glGenRenderbuffers)                                                                                              \
	X(glDeleteRenderbuffers)                                                                                           \
	X(glBindRenderbuffer)                                                                                              \
	X(glRenderbufferStorage)                                                                                           \
	X(glRenderbufferStorageMultisample)                                                                                \
	X(glCheckFramebufferStatus)                                                                                        \
	X(glBlitFramebuffer)                                                                                               \
	X(glGenerateMipmap)

// The pointer types are taken before the names below turn into the pointers.
#define VANTREL_GL_DECLARE(name)                                                                                       \
	typedef decltype(&::name) vantrel_gl_##name##_t;                                                                   \
	extern vantrel_gl_##name##_t glad_##name;
// For glClear this yields a typedef vantrel_gl_glClear_t, taken from the header's prototype, and
// an extern pointer glad_glClear. decltype does not evaluate its operand, so naming ::glClear here
// creates no reference for the linker. The step has to stand before the defines: after them
// ::glClear would read ::glad_glClear, which is not declared yet. The expansions in the source
// file come after the defines and still work, since they use the name only with # and ##, which
// keep the argument unexpanded. A new entry point needs a line in the list and a define, or its
// calls go to the header's prototype.
VANTREL_GL_FUNCTIONS(VANTREL_GL_DECLARE)
#undef VANTREL_GL_DECLARE

// The calls go through the loaded pointers; the names stay those of the GL documentation.
#define glGetString glad_glGetString
#define glGetIntegerv glad_glGetIntegerv
#define glGetBooleanv glad_glGetBooleanv
#define glGetError glad_glGetError
#define glEnable glad_glEnable
#define glDisable glad_glDisable
#define glIsEnabled glad_glIsEnabled
#define glViewport glad_glViewport
#define glScissor glad_glScissor
#define glClearColor glad_glClearColor
#define glClear glad_glClear
#define glBlendFunc glad_glBlendFunc
#define glBlendColor glad_glBlendColor
#define glPixelStorei glad_glPixelStorei
#define glReadPixels glad_glReadPixels
#define glGenTextures glad_glGenTextures
#define glDeleteTextures glad_glDeleteTextures
#define glBindTexture glad_glBindTexture
#define glTexParameteri glad_glTexParameteri
#define glGetTexParameteriv glad_glGetTexParameteriv
#define glTexImage2D glad_glTexImage2D
#define glTexSubImage2D glad_glTexSubImage2D
#define glDrawArrays glad_glDrawArrays
#define glDepthMask glad_glDepthMask
#define glDepthFunc glad_glDepthFunc
#define glColorMask glad_glColorMask
#define glCullFace glad_glCullFace
#define glFrontFace glad_glFrontFace
#define glStencilFunc glad_glStencilFunc
#define glStencilMask glad_glStencilMask
#define glStencilOp glad_glStencilOp
#define glLineWidth glad_glLineWidth
#define glPolygonOffset glad_glPolygonOffset
#define glFinish glad_glFinish
#define glHint glad_glHint
#define glShadeModel glad_glShadeModel
#define glColor4f glad_glColor4f
#define glMatrixMode glad_glMatrixMode
#define glLoadMatrixf glad_glLoadMatrixf
#define glLoadIdentity glad_glLoadIdentity
#define glEnableClientState glad_glEnableClientState
#define glDisableClientState glad_glDisableClientState
#define glTexCoordPointer glad_glTexCoordPointer
#define glVertexPointer glad_glVertexPointer
#define glPushAttrib glad_glPushAttrib
#define glPopAttrib glad_glPopAttrib
#define glPushClientAttrib glad_glPushClientAttrib
#define glPopClientAttrib glad_glPopClientAttrib
#define glPushMatrix glad_glPushMatrix
#define glPopMatrix glad_glPopMatrix
#define glAlphaFunc glad_glAlphaFunc
#define glColorMaterial glad_glColorMaterial
#define glPolygonMode glad_glPolygonMode
#define glLogicOp glad_glLogicOp
#define glPointSize glad_glPointSize
#define glGetTexLevelParameteriv glad_glGetTexLevelParameteriv
#define glActiveTexture glad_glActiveTexture
#define glBlendEquation glad_glBlendEquation
#define glBlendFuncSeparate glad_glBlendFuncSeparate
#define glGenBuffers glad_glGenBuffers
#define glDeleteBuffers glad_glDeleteBuffers
#define glBindBuffer glad_glBindBuffer
#define glBufferData glad_glBufferData
#define glBufferSubData glad_glBufferSubData
#define glCreateShader glad_glCreateShader
#define glShaderSource glad_glShaderSource
#define glCompileShader glad_glCompileShader
#define glGetShaderiv glad_glGetShaderiv
#define glGetShaderInfoLog glad_glGetShaderInfoLog
#define glDeleteShader glad_glDeleteShader
#define glCreateProgram glad_glCreateProgram
#define glAttachShader glad_glAttachShader
#define glDetachShader glad_glDetachShader
#define glBindAttribLocation glad_glBindAttribLocation
#define glLinkProgram glad_glLinkProgram
#define glGetProgramiv glad_glGetProgramiv
#define glGetProgramInfoLog glad_glGetProgramInfoLog
#define glDeleteProgram glad_glDeleteProgram
#define glUseProgram glad_glUseProgram
#define glGetAttribLocation glad_glGetAttribLocation
#define glGetUniformLocation glad_glGetUniformLocation
#define glUniform1i glad_glUniform1i
#define glUniform1f glad_glUniform1f
#define glUniform2fv glad_glUniform2fv
#define glUniformMatrix4fv glad_glUniformMatrix4fv
#define glEnableVertexAttribArray glad_glEnableVertexAttribArray
#define glDisableVertexAttribArray glad_glDisableVertexAttribArray
#define glVertexAttribPointer glad_glVertexAttribPointer
#define glVertexAttrib2fv glad_glVertexAttrib2fv
#define glVertexAttrib3fv glad_glVertexAttrib3fv
#define glVertexAttrib4fv glad_glVertexAttrib4fv
#define glGetShaderPrecisionFormat glad_glGetShaderPrecisionFormat
#define glGenFramebuffers glad_glGenFramebuffers
#define glDeleteFramebuffers glad_glDeleteFramebuffers
#define glBindFramebuffer glad_glBindFramebuffer
#define glFramebufferTexture2D glad_glFramebufferTexture2D
#define glFramebufferRenderbuffer glad_glFramebufferRenderbuffer
#define glGenRenderbuffers glad_glGenRenderbuffers
#define glDeleteRenderbuffers glad_glDeleteRenderbuffers
#define glBindRenderbuffer glad_glBindRenderbuffer
#define glRenderbufferStorage glad_glRenderbufferStorage
#define glRenderbufferStorageMultisample glad_glRenderbufferStorageMultisample
#define glCheckFramebufferStatus glad_glCheckFramebufferStatus
#define glBlitFramebuffer glad_glBlitFramebuffer
#define glGenerateMipmap glad_glGenerateMipmap

namespace OpenGL {

// The kinds of context; the values are those the platform probe hands over.
enum ContextType {
	// No context. loadGLFunctions answers 0 for it before it calls the look-up, so the pointers
	// keep whatever values they had.
	kContextNone = 0,
	// Accepted only when the GL_VERSION string does not begin with "OpenGL ES". No lowest version
	// is asked for: a string starting "3.3.0" is read as major 3 and minor 3, and the answer is 3
	// * 10000 + 3 = 30003. Callers that need a certain version compare against numbers of that
	// form.
	kContextGL = 1,    // desktop OpenGL
	// Needs a version string that begins with "OpenGL ES" and a major version of exactly 1.
	// "OpenGL ES-CM 1.1" passes, because only the first nine characters are compared and the
	// parser skips ahead to the first digit; it gives 10001. An ES 2 or ES 3 context under this
	// value gives 0.
	kContextGLES = 2,  // OpenGL ES 1
	// Needs the same "OpenGL ES" prefix and a major version of at least 2, so ES 3 contexts come
	// under this value too: "OpenGL ES 3.2" gives 30002. Code that has to tell ES 2 from ES 3 must
	// look at the version number, not at this type.
	kContextGLES2 = 3, // OpenGL ES 2 or later
};

// Finds the address of one GL function by its exact name, such as "glClear", and returns null when
// it has none. loadGLFunctions calls it once for each entry of the list and casts the answer to
// that entry's type without a further check, so an address of a function with another signature
// would go unnoticed. Null is accepted for most names, but without glGetString, glGetError and
// glGetIntegerv the load answers 0. It is a plain function pointer with no user argument, so any
// state that the look-up needs must be reachable from the function itself.
typedef void *(*GLLookupFunc)(const char *name);

// Fills every entry point that the look-up knows (the others stay null) and answers the
// version of the loaded context as major * 10000 + minor, 0 when nothing usable loaded.
int loadGLFunctions(ContextType type, GLLookupFunc lookup);

// Reads "major.minor" starting at the first decimal digit of text. False when text has no
// digit or the digits do not have that form; from points at the first digit (or null).
bool parseVersionPair(const char *text, int &major, int &minor, const char **from = nullptr);

} // namespace OpenGL

#endif
