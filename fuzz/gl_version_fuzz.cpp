// The GL and shading-language version strings and the extension list as a driver might answer
// them: the input's three NUL-separated parts go through the version parser and the whole
// capability detection on a fake driver.
#include "graphics/opengl/context.h"
#include "graphics/opengl/opengl-sys.h"

#include "support/test_system.h"

#include <cstdint>
#include <string>

namespace {

std::string g_parts[3];

const GLubyte *getString(GLenum name) {
	switch (name) {
		case GL_VERSION:
			return reinterpret_cast<const GLubyte *>(g_parts[0].c_str());
		case GL_SHADING_LANGUAGE_VERSION:
			return reinterpret_cast<const GLubyte *>(g_parts[1].c_str());
		case GL_EXTENSIONS:
			return reinterpret_cast<const GLubyte *>(g_parts[2].c_str());
		default:
			return nullptr;
	}
}

void getIntegerv(GLenum, GLint *v) {
	*v = 64;
}

GLenum getError() {
	return GL_NO_ERROR;
}

void precisionFormat(GLenum, GLenum, GLint *range, GLint *precision) {
	range[0] = range[1] = 0;
	*precision = 16;
}

void *lookup(const char *name) {
	const std::string n = name;
	if (n == "glGetString")
		return reinterpret_cast<void *>(&getString);
	if (n == "glGetIntegerv")
		return reinterpret_cast<void *>(&getIntegerv);
	if (n == "glGetError")
		return reinterpret_cast<void *>(&getError);
	if (n == "glGetShaderPrecisionFormat")
		return reinterpret_cast<void *>(&precisionFormat);
	return nullptr;
}

class FuzzSystem : public TestSupport::TestSystem {
public:
	void *lookupGLFunction(const char *name) const override { return lookup(name); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem *system = new FuzzSystem();
	g_system = system;
	system->clearLog();
	const std::string input(reinterpret_cast<const char *>(data), size);
	size_t start = 0;
	for (int i = 0; i < 3; ++i) {
		const size_t end = input.find('\0', start);
		g_parts[i] = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
		start = end == std::string::npos ? input.size() : end + 1;
	}
	int major = 0, minor = 0;
	const char *from = nullptr;
	if (OpenGL::parseVersionPair(g_parts[0].c_str(), major, minor, &from) && (!from || *from < '0' || *from > '9'))
		__builtin_trap();
	// A version the loader refuses ends the program by design: only loadable ones go on.
	for (OpenGL::ContextType type : {OpenGL::kContextGL, OpenGL::kContextGLES, OpenGL::kContextGLES2}) {
		if (!OpenGL::loadGLFunctions(type, &lookup))
			continue;
		OpenGLContext.initialize(type);
		if (OpenGLContext.glslVersion < 0 || OpenGLContext.majorVersion < 0)
			__builtin_trap();
	}
	OpenGLContext.reset();
	return 0;
}
