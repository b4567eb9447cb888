/*
 * Probes the current GL context and records its version, limits and features in one shared record.
 * initialize() clears the record, loads the entry points, splits the version, scans the extension
 * names and then adds what the context type and version guarantee. The order matters: no GL call
 * can be made before loading, getGLSLVersion() reads the type and major version, and the
 * multisample decision needs the finished extension scan.
 */
#include "graphics/opengl/context.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cstring>

namespace OpenGL {

Context::Context() {
	reset();
}

void Context::reset() {
	type = kContextNone;
	majorVersion = 0;
	minorVersion = 0;
	glslVersion = 0;
	maxTextureSize = 0;
	NPOTSupported = false;
	imagingSupported = false;
	shadersSupported = false;
	enginesShadersSupported = false;
	multitextureSupported = false;
	framebufferObjectSupported = false;
	framebufferObjectMultisampleSupported = false;
	// Stays -1 unless multisampled framebuffers turn out to be supported.
	multisampleMaxSamples = -1;
	bgraSupported = false;
	packedPixelsSupported = false;
	packedDepthStencilSupported = false;
	unpackSubImageSupported = false;
	OESDepth24 = false;
	textureEdgeClampSupported = false;
	textureBorderClampSupported = false;
	textureMirrorRepeatSupported = false;
	textureMaxLevelSupported = false;
	textureLookupPrecision = 0;
}

void *Context::loadGLFunction(const char *name) {
	if (!g_system)
		return nullptr;
	return g_system->lookupGLFunction(name);
}

// Needs type and majorVersion to be set. Contexts without a core shading language give 0 without a
// query, and so does a missing or unreadable string; on desktop GL a 0 then switches shader
// support off.
int Context::getGLSLVersion() const {
	if (type == kContextGLES || (type == kContextGL && majorVersion < 2))
		return 0;
	const char *text = reinterpret_cast<const char *>(glGetString(GL_SHADING_LANGUAGE_VERSION));
	if (!text) {
		warning("Could not get GLSL version");
		return 0;
	}
	int major, minor;
	const char *from;
	// "1.20" splits into 1 and 20 and becomes 120. The limits keep the minor part within two
	// digits, so it cannot spill into the major part.
	if (!parseVersionPair(text, major, minor, &from) || major > 100 || minor > 99) {
		warning("Could not parse GLSL version '%s' extracted from '%s'", from ? from : "", text);
		return 0;
	}
	return major * 100 + minor;
}

// glGetString() may return null, which must not reach a %s in the log.
static const char *glString(GLenum name) {
	const char *text = reinterpret_cast<const char *>(glGetString(name));
	return text ? text : "<none>";
}

void Context::initialize(ContextType contextType) {
	reset();
	// Asking for no context is valid and leaves the cleared record.
	if (contextType == kContextNone)
		return;

	int loaded = 0;
	switch (contextType) {
		case kContextGL:
		case kContextGLES:
		case kContextGLES2:
			// The result packs the version as major * 10000 + minor, so 30002 means 3.2; 0 means
			// that nothing was loaded.
			loaded = loadGLFunctions(contextType, loadGLFunction);
			break;
		default:
			break;
	}
	if (!loaded)
		error("Couldn't initialize OpenGL");
	type = contextType;
	majorVersion = loaded / 10000;
	minorVersion = loaded % 10000;

	glslVersion = getGLSLVersion();
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);

	// Desktop multisampling needs both extensions, which may come in either order, so they are
	// combined after the scan.
	bool multisampleSeen = false, blitSeen = false;
	const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
	// A null list counts as empty: the scan is skipped and the version rules below still apply.
	if (!extensions)
		extensions = "";
	// Walks a space-separated list. Trailing spaces give one last word of length 0, which matches
	// no name.
	for (const char *p = extensions; *p;) {
		while (*p == ' ')
			++p;
		const char *end = p;
		while (*end && *end != ' ')
			++end;
		const size_t len = end - p;
		// Compares whole words: the length test keeps GL_EXT_framebuffer_blit from matching the
		// longer GL_EXT_framebuffer_blit_layers. strncmp() is needed because the word ends at a
		// space, not at a terminator.
		auto is = [p, len](const char *name) { return strlen(name) == len && !strncmp(p, name, len); };
		if (is("GL_ARB_texture_non_power_of_two") || is("GL_OES_texture_npot"))
			NPOTSupported = true;
		else if (is("GL_ARB_imaging"))
			imagingSupported = true;
		else if (is("GL_ARB_multitexture"))
			multitextureSupported = true;
		else if (is("GL_ARB_framebuffer_object"))
			framebufferObjectSupported = true;
		else if (is("GL_EXT_bgra") || is("GL_EXT_texture_format_BGRA8888"))
			bgraSupported = true;
		else if (is("GL_EXT_packed_pixels") || is("GL_APPLE_packed_pixels"))
			packedPixelsSupported = true;
		else if (is("GL_EXT_packed_depth_stencil") || is("GL_OES_packed_depth_stencil"))
			packedDepthStencilSupported = true;
		else if (is("GL_EXT_unpack_subimage"))
			unpackSubImageSupported = true;
		else if (is("GL_EXT_framebuffer_multisample"))
			multisampleSeen = true;
		else if (is("GL_EXT_framebuffer_blit"))
			blitSeen = true;
		else if (is("GL_OES_depth24"))
			OESDepth24 = true;
		else if (is("GL_SGIS_texture_edge_clamp"))
			textureEdgeClampSupported = true;
		else if (is("GL_ARB_texture_border_clamp") || is("GL_SGIS_texture_border_clamp") ||
		         is("GL_OES_texture_border_clamp") || is("GL_EXT_texture_border_clamp") ||
		         is("GL_NV_texture_border_clamp"))
			textureBorderClampSupported = true;
		else if (is("GL_ARB_texture_mirrored_repeat") || is("GL_OES_texture_mirrored_repeat") ||
		         is("GL_IBM_texture_mirrored_repeat"))
			textureMirrorRepeatSupported = true;
		else if (is("GL_SGIS_texture_lod") || is("GL_APPLE_texture_max_level"))
			textureMaxLevelSupported = true;
		// end is on a space or the terminator, so the next pass starts past this word.
		p = end;
	}

	// The branches below mostly raise flags, so a feature found by extension name is kept even if
	// the version alone would not grant it.
	if (type == kContextGLES2) {
		shadersSupported = true;
		enginesShadersSupported = glslVersion >= 100;
		NPOTSupported = imagingSupported = multitextureSupported = framebufferObjectSupported = true;
		packedPixelsSupported = textureEdgeClampSupported = textureMirrorRepeatSupported = true;
		// These features joined the core in ES 3.0; border clamping followed in 3.2, hence the
		// inner test.
		if (majorVersion >= 3) {
			framebufferObjectMultisampleSupported = textureMaxLevelSupported = true;
			packedDepthStencilSupported = unpackSubImageSupported = OESDepth24 = true;
			if (majorVersion >= 4 || minorVersion >= 2)
				textureBorderClampSupported = true;
		}
		GLint range[2] = {0, 0};
		GLint precision = 0;
		// The entry point may be absent, in which case the precision stays 0. Otherwise it is the
		// number of precision bits, 23 for a 32-bit float.
		if (glGetShaderPrecisionFormat)
			glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
		textureLookupPrecision = precision;
		debug(5, "OpenGL: GLES2 context initialized");
	} else if (type == kContextGLES) {
		framebufferObjectMultisampleSupported = false;
		imagingSupported = packedPixelsSupported = textureEdgeClampSupported = true;
		debug(5, "OpenGL: GLES context initialized");
	} else {
		unpackSubImageSupported = true;
		// Engines need a higher language version than the basic flag: GLSL 1.10 sets
		// shadersSupported but not enginesShadersSupported.
		shadersSupported = glslVersion >= 110;
		enginesShadersSupported = glslVersion >= 120;
		framebufferObjectMultisampleSupported = multisampleSeen && blitSeen;
		if (majorVersion >= 2) {
			textureMaxLevelSupported = imagingSupported = bgraSupported = packedPixelsSupported = true;
			textureEdgeClampSupported = textureBorderClampSupported = textureMirrorRepeatSupported = true;
		} else {
			// The 1.x tests add up: GL 1.3 passes the first two, while mirrored repeat needs 1.4
			// or one of its extensions.
			if (minorVersion >= 2)
				textureEdgeClampSupported = bgraSupported = packedPixelsSupported = textureMaxLevelSupported = true;
			if (minorVersion >= 3)
				imagingSupported = textureBorderClampSupported = true;
			if (minorVersion >= 4)
				textureMirrorRepeatSupported = true;
		}
		// Desktop GL is not queried for precision; -1 marks that.
		textureLookupPrecision = -1;
		debug(5, "OpenGL: GL context initialized");
	}

	if (framebufferObjectMultisampleSupported)
		glGetIntegerv(GL_MAX_SAMPLES, &multisampleMaxSamples);

	debug(5, "OpenGL version: %s", glString(GL_VERSION));
	debug(5, "OpenGL vendor: %s", glString(GL_VENDOR));
	debug(5, "OpenGL renderer: %s", glString(GL_RENDERER));
	debug(5, "OpenGL: version %d.%d", majorVersion, minorVersion);
	// Version 0 logs an empty string, as older contexts do not know this query.
	debug(5, "OpenGL: GLSL version string: %s", glslVersion ? glString(GL_SHADING_LANGUAGE_VERSION) : "");
	debug(5, "OpenGL: GLSL version: %d", glslVersion);
	debug(5, "OpenGL: Max texture size: %d", maxTextureSize);
	debug(5, "OpenGL: NPOT texture support: %d", NPOTSupported);
	debug(5, "OpenGL: Imaging support: %d", imagingSupported);
	debug(5, "OpenGL: Shader support: %d", shadersSupported);
	debug(5, "OpenGL: Shader support for engines: %d", enginesShadersSupported);
	debug(5, "OpenGL: Multitexture support: %d", multitextureSupported);
	debug(5, "OpenGL: FBO support: %d", framebufferObjectSupported);
	debug(5, "OpenGL: Multisample FBO support: %d", framebufferObjectMultisampleSupported);
	debug(5, "OpenGL: Multisample max number: %d", multisampleMaxSamples);
	debug(5, "OpenGL: BGRA support: %d", bgraSupported);
	debug(5, "OpenGL: Packed pixels support: %d", packedPixelsSupported);
	debug(5, "OpenGL: Packed depth stencil support: %d", packedDepthStencilSupported);
	debug(5, "OpenGL: Unpack subimage support: %d", unpackSubImageSupported);
	debug(5, "OpenGL: OpenGL ES depth 24 support: %d", OESDepth24);
	debug(5, "OpenGL: Texture edge clamping support: %d", textureEdgeClampSupported);
	debug(5, "OpenGL: Texture border clamping support: %d", textureBorderClampSupported);
	debug(5, "OpenGL: Texture mirror repeat support: %d", textureMirrorRepeatSupported);
	debug(5, "OpenGL: Texture max level support: %d", textureMaxLevelSupported);
	debug(5, "OpenGL: Texture lookup precision: %d", textureLookupPrecision);
}

} // namespace OpenGL
