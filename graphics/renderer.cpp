/*
 * Maps renderer types to their text codes and chooses one that the running system can provide. The
 * types serve as bits: getAvailableTypeMask collects those the system reports, and
 * getBestMatchingType tests a wish against such a mask. The lookups share one static table.
 */
#include "graphics/renderer.h"

#include "common/system.h"
#include "common/textconsole.h"

namespace Graphics {

// The entry with a null code ends the table, and the loops below stop only there, so it must stay
// last. getAvailableTypes returns its results in this order.
static const RendererTypeDescription kRendererTypes[] = {
    {"opengl", "OpenGL", kRendererTypeOpenGL},                             // fixed-function OpenGL
    {"opengl_shaders", "OpenGL with shaders", kRendererTypeOpenGLShaders}, // programmable OpenGL
    {nullptr, nullptr, kRendererTypeDefault}};

const RendererTypeDescription *Renderer::listTypes() {
	return kRendererTypes;
}

RendererType Renderer::parseTypeCode(const Common::String &code) {
	for (const RendererTypeDescription *t = kRendererTypes; t->code; ++t) {
		if (code == t->code)
			return t->type;
	}
	return kRendererTypeDefault;
}

Common::String Renderer::getTypeCode(RendererType type) {
	for (const RendererTypeDescription *t = kRendererTypes; t->code; ++t) {
		if (t->type == type)
			return t->code;
	}
	// A type without a table entry gives an empty string.
	return Common::String();
}

uint32 Renderer::getAvailableTypeMask() {
	uint32 available = 0;
	if (!g_system || !g_system->hasFeature(OSystem::kFeatureGameOpenGL))
		return available;
	if (g_system->getGLContextKind() == 1)
		available |= kRendererTypeOpenGL;
	if (g_system->hasFeature(OSystem::kFeatureGameShaders))
		available |= kRendererTypeOpenGLShaders;
	return available;
}

Common::Array<RendererTypeDescription> Renderer::getAvailableTypes() {
	const uint32 available = getAvailableTypeMask();
	Common::Array<RendererTypeDescription> types;
	for (const RendererTypeDescription *t = kRendererTypes; t->code; ++t) {
		if (available & t->type)
			types.push_back(*t);
	}
	return types;
}

RendererType Renderer::getBestMatchingType(RendererType desired, uint32 available) {
	if (desired & available)
		return desired;
	if (desired != kRendererTypeDefault)
		warning("Unable to create a '%s' renderer", getTypeCode(desired).c_str());
	// Shaders are preferred to the fixed pipeline, and the fallback is taken only when neither bit
	// is set.
	if (available & kRendererTypeOpenGLShaders)
		return kRendererTypeOpenGLShaders;
	if (available & kRendererTypeOpenGL)
		return kRendererTypeOpenGL;
	if (available & kRendererTypeFallback)
		return kRendererTypeFallback;
	// No return follows, so this relies on error() not coming back.
	error("Unable to create a renderer");
}

} // namespace Graphics
