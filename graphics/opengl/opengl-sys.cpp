#include "graphics/opengl/opengl-sys.h"

#include <cstring>

#define VANTREL_GL_DEFINE(name) vantrel_gl_##name##_t glad_##name = nullptr;
VANTREL_GL_FUNCTIONS(VANTREL_GL_DEFINE)
#undef VANTREL_GL_DEFINE

namespace OpenGL {

// Reads a decimal number of at most nine digits, so that no value overflows an int.
static bool readNumber(const char *&p, int &value) {
	if (*p < '0' || *p > '9')
		return false;
	value = 0;
	int digits = 0;
	while (*p >= '0' && *p <= '9') {
		if (++digits > 9)
			return false;
		value = value * 10 + (*p - '0');
		++p;
	}
	return true;
}

bool parseVersionPair(const char *text, int &major, int &minor, const char **from) {
	if (from)
		*from = nullptr;
	if (!text)
		return false;
	const char *p = text;
	while (*p && (*p < '0' || *p > '9'))
		++p;
	if (!*p)
		return false;
	if (from)
		*from = p;
	int ma, mi;
	if (!readNumber(p, ma) || *p != '.')
		return false;
	++p;
	if (!readNumber(p, mi))
		return false;
	major = ma;
	minor = mi;
	return true;
}

int loadGLFunctions(ContextType type, GLLookupFunc lookup) {
	if (type == kContextNone || !lookup)
		return 0;
#define VANTREL_GL_LOAD(name) glad_##name = reinterpret_cast<vantrel_gl_##name##_t>(lookup(#name));
	VANTREL_GL_FUNCTIONS(VANTREL_GL_LOAD)
#undef VANTREL_GL_LOAD
	if (!glad_glGetString || !glad_glGetError || !glad_glGetIntegerv)
		return 0;
	int major, minor;
	if (!parseVersionPair(reinterpret_cast<const char *>(glad_glGetString(GL_VERSION)), major, minor))
		return 0;
	// The ES profiles answer "OpenGL ES 2.0 ..."; a desktop loader handed an ES context (or the
	// reverse) loads nothing usable.
	const char *version = reinterpret_cast<const char *>(glad_glGetString(GL_VERSION));
	const bool es = !strncmp(version, "OpenGL ES", 9);
	if ((type == kContextGL) == es)
		return 0;
	if (type == kContextGLES && major != 1)
		return 0;
	if (type == kContextGLES2 && major < 2)
		return 0;
	if (major > 100 || minor > 9999)
		return 0;
	return major * 10000 + minor;
}

} // namespace OpenGL
