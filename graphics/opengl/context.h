#ifndef GRAPHICS_OPENGL_CONTEXT_H
#define GRAPHICS_OPENGL_CONTEXT_H

// What the current GL context is and can do. Filled once a context exists; every GL-using
// class reads it to choose texture sizes, wrap modes, framebuffer formats and pipelines.

#include "common/singleton.h"
#include "graphics/opengl/opengl-sys.h"

namespace OpenGL {

class Context : public Common::Singleton<Context> {
public:
	Context();
	~Context() override {}

	// Every field to its empty value.
	void reset();
	// Resets, loads the entry points for type and fills the record; an unknown type or a
	// loader that loads nothing ends the program.
	void initialize(ContextType type);
	// The shading-language version as major * 100 + minor, or 0.
	int getGLSLVersion() const;

	// The loader's look-up: asks the system object for each entry point.
	static void *loadGLFunction(const char *name);

	ContextType type;
	int majorVersion;
	int minorVersion;
	int glslVersion;
	int maxTextureSize;
	bool NPOTSupported;
	bool imagingSupported;
	bool shadersSupported;
	bool enginesShadersSupported;
	bool multitextureSupported;
	bool framebufferObjectSupported;
	bool framebufferObjectMultisampleSupported;
	int multisampleMaxSamples;
	bool bgraSupported;
	bool packedPixelsSupported;
	bool packedDepthStencilSupported;
	bool unpackSubImageSupported;
	bool OESDepth24;
	bool textureEdgeClampSupported;
	bool textureBorderClampSupported;
	bool textureMirrorRepeatSupported;
	bool textureMaxLevelSupported;
	int textureLookupPrecision;
};

} // namespace OpenGL

#define OpenGLContext (::OpenGL::Context::instance())

#endif
