#ifndef GRAPHICS_OPENGL_LIBRETRO_SOURCE_H
#define GRAPHICS_OPENGL_LIBRETRO_SOURCE_H

// The source of one pass of a shader preset as the compiler gets it: its "#version" taken out
// into a line of its own (rewritten for OpenGL ES 2 contexts), its "#pragma parameter" lines
// read for their initial values and blanked, and the defines that tell the compatibility
// blocks what the source already has.

#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/str.h"

namespace OpenGL {
namespace LibRetro {

// Larger pass sources are refused before they are read.
enum { kMaxPassSourceSize = 1 << 20 };

struct PassSource {
	Common::String versionLine; // "#version N[ es]\n", or empty
	Common::String body;        // from right after the version number
	Common::String compatDefines;
};

typedef Common::HashMap<Common::String, float> ParameterValues;

// Prepares size bytes of source. Initial values of declared parameters go into parameters (a
// later declaration wins); at most limit names are kept. False, with error set, for a source
// that is too large or a version number of more than three digits.
bool preparePassSource(const char *data, size_t size, bool gles2, PassSource &out, ParameterValues &parameters,
                       uint limit, Common::String &error);

} // namespace LibRetro
} // namespace OpenGL

#endif
