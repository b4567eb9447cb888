#ifndef GRAPHICS_RENDERER_H
#define GRAPHICS_RENDERER_H

// The renderer types a 3D game can ask for, their codes, and which of them the backend offers.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Graphics {

// Bits, so that a set of types is a mask.
enum RendererType : uint32 {
	kRendererTypeDefault = 0,
	kRendererTypeOpenGL = 1,
	kRendererTypeOpenGLShaders = 2,
	kRendererTypeFallback = 4 // the last resort; no code names it and no query reports it
};

// One row of the table; the table ends with a row whose code is null.
struct RendererTypeDescription {
	const char *code;
	const char *description;
	RendererType type;
};

class Renderer {
public:
	static const RendererTypeDescription *listTypes();
	// kRendererTypeDefault for a code that is not in the table (exact comparison).
	static RendererType parseTypeCode(const Common::String &code);
	// Empty for a type without a row.
	static Common::String getTypeCode(RendererType type);
	static uint32 getAvailableTypeMask();
	static Common::Array<RendererTypeDescription> getAvailableTypes();
	// The desired type when available, else the best one that is; fatal when none is.
	static RendererType getBestMatchingType(RendererType desired, uint32 available);
};

} // namespace Graphics

#endif
