// Prepares the input as a pass's source, for a desktop and an OpenGL ES 2 context: the
// version line always fits its fixed form and the body never grows.
#include "graphics/opengl/libretro_source.h"
#include "support/fuzz_system.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	for (const bool gles2 : {false, true}) {
		OpenGL::LibRetro::PassSource source;
		OpenGL::LibRetro::ParameterValues parameters;
		Common::String error;
		if (!OpenGL::LibRetro::preparePassSource((const char *)data, size, gles2, source, parameters, 256, error))
			continue;
		if (source.versionLine.size() > 31 || source.body.size() > size || parameters.size() > 256)
			abort();
	}
	return 0;
}
