// The capability rules on a fake driver, and the record filled from real Mesa contexts.

#include "graphics/opengl/context.h"
#include "graphics/opengl/debug.h"

#include "gl_harness.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Gives a test a fresh fake driver behind OpenGLContext. The driver is one shared object, so
// leftovers of the last test or table row are overwritten first, and function look-ups are then
// sent to it. The destructor body runs before the scope member goes, so the context is reset while
// its system still exists.
struct FakeScope {
	TestGL::SystemScope scope;
	FakeScope() {
		TestGL::FakeDriver::get() = TestGL::FakeDriver();
		scope.system().lookup = &TestGL::FakeDriver::lookup;
	}
	~FakeScope() { OpenGLContext.reset(); }
	TestGL::FakeDriver &driver() { return TestGL::FakeDriver::get(); }
};

// The version is read from the first digit up to the next blank and stored as major * 100 + minor,
// so "4.60 NVIDIA via Cg compiler" gives 460. Text without a full pair gives 0 and a warning that
// quotes the piece found, as with '1x.junk' from 'v1x.junk'.
TEST(GLContextRules, ShadingLanguageStrings) {
	struct Row {
		OpenGL::ContextType type;
		const char *version;
		const char *glsl; // null: the query answers nothing
		int expected;
		const char *warning; // null: none
	} rows[] = {
	    {OpenGL::kContextGLES2, "OpenGL ES 2.0", "OpenGL ES GLSL ES 1.00", 100, nullptr},
	    {OpenGL::kContextGL, "4.6 Fake", "4.60 NVIDIA via Cg compiler", 460, nullptr},
	    {OpenGL::kContextGL, "2.1 Fake", "1.20", 120, nullptr},
	    {OpenGL::kContextGL, "2.1 Fake", "no digits", 0, "Could not parse GLSL version '' extracted from 'no digits'"},
	    {OpenGL::kContextGL, "2.1 Fake", "v1x.junk", 0,
	     "Could not parse GLSL version '1x.junk' extracted from 'v1x.junk'"},
	    {OpenGL::kContextGL, "2.1 Fake", "1.", 0, "Could not parse GLSL version '1.' extracted from '1.'"},
	    {OpenGL::kContextGL, "2.1 Fake", nullptr, 0, "Could not get GLSL version"},
	    // Desktop 1.x and ES 1 have no shading language and are not asked.
	    {OpenGL::kContextGL, "1.5 Fake", "1.10", 0, nullptr},
	    {OpenGL::kContextGLES, "OpenGL ES-CM 1.1", "1.10", 0, nullptr},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.glsl ? r.glsl : "(null)");
		FakeScope fake;
		fake.driver().version = r.version;
		fake.driver().hasGLSL = r.glsl != nullptr;
		fake.driver().glsl = r.glsl ? r.glsl : "";
		OpenGLContext.initialize(r.type);
		EXPECT_EQ(OpenGLContext.glslVersion, r.expected);
		if (r.warning)
			EXPECT_THAT(fake.scope.system().warnings(), ElementsAre(r.warning));
		else
			EXPECT_THAT(fake.scope.system().warnings(), IsEmpty());
	}
}

// On desktop GL, shader support hangs on a readable language version, and 1.20 is enough for
// engine shaders where 1.10 is not. An ES 2 context has shaders even when the version text is
// unreadable, but engine shaders still need the version.
TEST(GLContextRules, ShadersFollowTheLanguageVersion) {
	struct Row {
		OpenGL::ContextType type;
		const char *version, *glsl;
		bool shaders, engineShaders;
	} rows[] = {
	    {OpenGL::kContextGL, "2.0 Fake", "1.10", true, false},
	    {OpenGL::kContextGL, "2.1 Fake", "1.20", true, true},
	    {OpenGL::kContextGL, "2.1 Fake", "junk", false, false},
	    {OpenGL::kContextGLES2, "OpenGL ES 2.0", "OpenGL ES GLSL ES 1.00", true, true},
	    {OpenGL::kContextGLES2, "OpenGL ES 2.0", "junk", true, false},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(std::string(r.version) + " / " + r.glsl);
		FakeScope fake;
		fake.driver().version = r.version;
		fake.driver().glsl = r.glsl;
		OpenGLContext.initialize(r.type);
		EXPECT_EQ(OpenGLContext.shadersSupported, r.shaders);
		EXPECT_EQ(OpenGLContext.enginesShadersSupported, r.engineShaders);
	}
}

// Every extension row sets its flag (on desktop 1.1, where no version rule sets any).
TEST(GLContextRules, ExtensionRows) {
	typedef bool OpenGL::Context::*Flag;
	struct Row {
		const char *name;
		Flag flag;
	} rows[] = {
	    {"GL_ARB_texture_non_power_of_two", &OpenGL::Context::NPOTSupported},
	    {"GL_OES_texture_npot", &OpenGL::Context::NPOTSupported},
	    {"GL_ARB_imaging", &OpenGL::Context::imagingSupported},
	    {"GL_ARB_multitexture", &OpenGL::Context::multitextureSupported},
	    {"GL_ARB_framebuffer_object", &OpenGL::Context::framebufferObjectSupported},
	    {"GL_EXT_bgra", &OpenGL::Context::bgraSupported},
	    {"GL_EXT_texture_format_BGRA8888", &OpenGL::Context::bgraSupported},
	    {"GL_EXT_packed_pixels", &OpenGL::Context::packedPixelsSupported},
	    {"GL_APPLE_packed_pixels", &OpenGL::Context::packedPixelsSupported},
	    {"GL_EXT_packed_depth_stencil", &OpenGL::Context::packedDepthStencilSupported},
	    {"GL_OES_packed_depth_stencil", &OpenGL::Context::packedDepthStencilSupported},
	    {"GL_OES_depth24", &OpenGL::Context::OESDepth24},
	    {"GL_SGIS_texture_edge_clamp", &OpenGL::Context::textureEdgeClampSupported},
	    {"GL_ARB_texture_border_clamp", &OpenGL::Context::textureBorderClampSupported},
	    {"GL_SGIS_texture_border_clamp", &OpenGL::Context::textureBorderClampSupported},
	    {"GL_OES_texture_border_clamp", &OpenGL::Context::textureBorderClampSupported},
	    {"GL_EXT_texture_border_clamp", &OpenGL::Context::textureBorderClampSupported},
	    {"GL_NV_texture_border_clamp", &OpenGL::Context::textureBorderClampSupported},
	    {"GL_ARB_texture_mirrored_repeat", &OpenGL::Context::textureMirrorRepeatSupported},
	    {"GL_OES_texture_mirrored_repeat", &OpenGL::Context::textureMirrorRepeatSupported},
	    {"GL_IBM_texture_mirrored_repeat", &OpenGL::Context::textureMirrorRepeatSupported},
	    {"GL_SGIS_texture_lod", &OpenGL::Context::textureMaxLevelSupported},
	    {"GL_APPLE_texture_max_level", &OpenGL::Context::textureMaxLevelSupported},
	};
	// Each row is checked against this whole list, so an extension that set a second flag would
	// fail as well. A flag used by a new row has to be added here too, or that row would pass
	// without its flag being looked at.
	const Flag all[] = {&OpenGL::Context::NPOTSupported,
	                    &OpenGL::Context::imagingSupported,
	                    &OpenGL::Context::multitextureSupported,
	                    &OpenGL::Context::framebufferObjectSupported,
	                    &OpenGL::Context::bgraSupported,
	                    &OpenGL::Context::packedPixelsSupported,
	                    &OpenGL::Context::packedDepthStencilSupported,
	                    &OpenGL::Context::OESDepth24,
	                    &OpenGL::Context::textureEdgeClampSupported,
	                    &OpenGL::Context::textureBorderClampSupported,
	                    &OpenGL::Context::textureMirrorRepeatSupported,
	                    &OpenGL::Context::textureMaxLevelSupported};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.name);
		FakeScope fake;
		fake.driver().version = "1.1 Fake";
		// Names compare whole: a longer or shorter name beside it sets nothing.
		fake.driver().extensions =
		    std::string("  GL_fake ") + r.name + "X " + std::string(r.name).substr(1) + " " + r.name + " ";
		// For GL_EXT_bgra the driver now lists GL_fake, GL_EXT_bgraX, L_EXT_bgra and GL_EXT_bgra,
		// with blanks at both ends, so the search has to get past empty pieces and two near
		// misses.
		OpenGLContext.initialize(OpenGL::kContextGL);
		for (Flag f : all)
			EXPECT_EQ(OpenGLContext.*f, f == r.flag);
	}
}

// With no extension string to read, these flags can come just from the version. At 1.3 that covers
// edge and border clamping, imaging and sub-image unpacking, but not NPOT textures, framebuffer
// objects or mirrored repeat.
TEST(GLContextRules, NullExtensionStringKeepsVersionRules) {
	FakeScope fake;
	fake.driver().version = "1.3 Fake";
	fake.driver().hasExtensions = false;
	OpenGLContext.initialize(OpenGL::kContextGL);
	EXPECT_FALSE(OpenGLContext.NPOTSupported);
	EXPECT_FALSE(OpenGLContext.framebufferObjectSupported);
	EXPECT_FALSE(OpenGLContext.textureMirrorRepeatSupported);
	EXPECT_TRUE(OpenGLContext.textureEdgeClampSupported);
	EXPECT_TRUE(OpenGLContext.imagingSupported);
	EXPECT_TRUE(OpenGLContext.textureBorderClampSupported);
	EXPECT_TRUE(OpenGLContext.unpackSubImageSupported);
	EXPECT_EQ(OpenGLContext.textureLookupPrecision, -1);
	EXPECT_EQ(OpenGLContext.maxTextureSize, 2048);
}

// Both the blit and the multisample extension are needed, and GL_ARB_framebuffer_object does not
// stand in for either. Without support the sample limit stays at -1, the value reset() gives it.
TEST(GLContextRules, MultisampleNeedsBothExtensionsOnDesktop) {
	struct Row {
		const char *extensions;
		bool supported;
		int maxSamples;
	} rows[] = {
	    {"GL_ARB_framebuffer_object GL_EXT_framebuffer_multisample", false, -1},
	    {"GL_ARB_framebuffer_object GL_EXT_framebuffer_blit", false, -1},
	    {"GL_EXT_framebuffer_blit GL_EXT_framebuffer_multisample", true, 4},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.extensions);
		FakeScope fake;
		fake.driver().extensions = r.extensions;
		OpenGLContext.initialize(OpenGL::kContextGL);
		EXPECT_EQ(OpenGLContext.framebufferObjectMultisampleSupported, r.supported);
		EXPECT_EQ(OpenGLContext.multisampleMaxSamples, r.maxSamples);
	}
}

// At ES 3.1, 24-bit depth and multisampling come with the version, while on 2.0 the depth flag
// needs its extension. Border clamping needs 3.2 or an extension: 3.1 alone does not have it.
TEST(GLContextRules, EsVersions) {
	struct Row {
		const char *version;
		const char *extensions;
		bool border, depth24, multisample;
	} rows[] = {
	    {"OpenGL ES 2.0", "", false, false, false}, {"OpenGL ES 2.0", "GL_OES_depth24", false, true, false},
	    {"OpenGL ES 3.1", "", false, true, true},   {"OpenGL ES 3.1", "GL_EXT_texture_border_clamp", true, true, true},
	    {"OpenGL ES 3.2", "", true, true, true},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.version);
		FakeScope fake;
		fake.driver().version = r.version;
		fake.driver().glsl = "OpenGL ES GLSL ES 3.00";
		fake.driver().extensions = r.extensions;
		OpenGLContext.initialize(OpenGL::kContextGLES2);
		EXPECT_EQ(OpenGLContext.textureBorderClampSupported, r.border);
		EXPECT_EQ(OpenGLContext.OESDepth24, r.depth24);
		EXPECT_EQ(OpenGLContext.framebufferObjectMultisampleSupported, r.multisample);
		EXPECT_TRUE(OpenGLContext.NPOTSupported);
		EXPECT_EQ(OpenGLContext.textureLookupPrecision, 23);
	}
	// Has to come after the loop: the driver is shared, and the scopes of the rows would overwrite
	// settings made earlier.
	FakeScope fake;
	fake.driver().version = "OpenGL ES-CM 1.1";
	OpenGLContext.initialize(OpenGL::kContextGLES);
	EXPECT_FALSE(OpenGLContext.shadersSupported);
	EXPECT_TRUE(OpenGLContext.textureEdgeClampSupported);
	EXPECT_FALSE(OpenGLContext.NPOTSupported);
}

TEST(GLContextRules, ResetEmptiesTheRecord) {
	FakeScope fake;
	// These two extensions raise the multisample flag and the sample limit, so reset() has values
	// to clear that differ from the empty record.
	fake.driver().extensions = "GL_EXT_framebuffer_blit GL_EXT_framebuffer_multisample";
	OpenGLContext.initialize(OpenGL::kContextGL);
	EXPECT_EQ(OpenGLContext.type, OpenGL::kContextGL);
	OpenGLContext.reset();
	EXPECT_EQ(OpenGLContext.type, OpenGL::kContextNone);
	EXPECT_EQ(OpenGLContext.majorVersion, 0);
	EXPECT_EQ(OpenGLContext.multisampleMaxSamples, -1);
	EXPECT_FALSE(OpenGLContext.framebufferObjectMultisampleSupported);
	// No context: nothing is loaded, nothing asked.
	OpenGLContext.initialize(OpenGL::kContextNone);
	EXPECT_EQ(OpenGLContext.type, OpenGL::kContextNone);
}

// EXPECT_DEATH runs its block in a child process, so the fatal exit and the changes made to the
// shared driver stay out of this one. The text is matched against the child's error output.
TEST(GLContextRulesDeathTest, LoaderFailureIsFatal) {
	EXPECT_DEATH(
	    {
		    FakeScope fake;
		    fake.driver().version = "not a version";
		    OpenGLContext.initialize(OpenGL::kContextGL);
	    },
	    "Couldn't initialize OpenGL!");
	EXPECT_DEATH(
	    {
		    FakeScope fake;
		    OpenGLContext.initialize(static_cast<OpenGL::ContextType>(7));
	    },
	    "Couldn't initialize OpenGL!");
	// A desktop loader cannot load an ES context.
	EXPECT_DEATH(
	    {
		    FakeScope fake;
		    fake.driver().version = "OpenGL ES 3.2";
		    OpenGLContext.initialize(OpenGL::kContextGL);
	    },
	    "Couldn't initialize OpenGL!");
}

// Text before the first digit is skipped and anything after the pair is ignored. Both numbers are
// required, so "4" and "4.x" fail, and 9999999999 is refused because it does not fit in a 32-bit
// int.
TEST(GLVersionParse, Pairs) {
	struct Row {
		const char *text;
		bool ok;
		int major, minor;
	} rows[] = {
	    {"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5},
	    {"OpenGL ES 3.2 Mesa", true, 3, 2},
	    {"OpenGL ES-CM 1.1", true, 1, 1},
	    {"", false, 0, 0},
	    {"4", false, 0, 0},
	    {"4.x", false, 0, 0},
	    {"9999999999.1", false, 0, 0},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.text);
		int major = 0, minor = 0;
		EXPECT_EQ(OpenGL::parseVersionPair(r.text, major, minor), r.ok);
		if (r.ok) {
			EXPECT_EQ(major, r.major);
			EXPECT_EQ(minor, r.minor);
		}
	}
	int major, minor;
	EXPECT_FALSE(OpenGL::parseVersionPair(nullptr, major, minor));
}

// Pending errors are kept as a stack: popError() takes the last one stored and answers GL_NO_ERROR
// once the count is 0, as glGetError() does when nothing is left.
GLenum g_errors[4];
int g_errorCount;
GLenum popError() {
	return g_errorCount ? g_errors[--g_errorCount] : GL_NO_ERROR;
}

TEST(GLErrors, EveryPendingErrorIsReportedWithItsName) {
	TestGL::SystemScope scope;
	// The loaded function pointer is shared by the whole process and is put back below; otherwise
	// later GL checks would read from this stack.
	const auto saved = glad_glGetError;
	glad_glGetError = &popError;
	g_errors[0] = 0x0507;
	g_errors[1] = 0x0506;
	g_errors[2] = GL_INVALID_ENUM;
	g_errorCount = 3;
	// One call drains the stack, last entry first, and writes a warning for each: GL_INVALID_ENUM,
	// then 0x0506 by its name, then 0x0507 as a bare number. The next call finds nothing left and
	// gives false.
	EXPECT_TRUE(OpenGL::checkGLError("glad_glBindTexture(0x0DE1, _glTexture)", "texture.cpp", 12));
	EXPECT_FALSE(OpenGL::checkGLError("glad_glFinish()", "texture.cpp", 13));
	g_errorCount = 2;
	OpenGL::clearGLErrors();
	EXPECT_EQ(g_errorCount, 0);
	glad_glGetError = saved;
	EXPECT_THAT(scope.system().warnings(),
	            ElementsAre("GL ERROR: GL_INVALID_ENUM on glad_glBindTexture(0x0DE1, _glTexture) (texture.cpp:12)",
	                        "GL ERROR: GL_INVALID_FRAMEBUFFER_OPERATION on glad_glBindTexture(0x0DE1, _glTexture) "
	                        "(texture.cpp:12)",
	                        "GL ERROR: (Unknown GL error code 0x507) on glad_glBindTexture(0x0DE1, _glTexture) "
	                        "(texture.cpp:12)"));
}

// The call text names the loaded pointer and the constants' values.
TEST(GLErrors, CallTextIsTheExpandedCall) {
	// _glTexture is not declared here and need not be, because the macro turns its argument into
	// text and makes no call. The argument is expanded first, which is how GL_TEXTURE_2D comes to
	// read 0x0DE1.
	EXPECT_STREQ(VANTREL_GL_EXPANDED(glBindTexture(GL_TEXTURE_2D, _glTexture)),
	             "glad_glBindTexture(0x0DE1, _glTexture)");
}

TEST(GLRealContext, DesktopDefault) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	EXPECT_EQ(OpenGLContext.type, OpenGL::kContextGL);
	EXPECT_GE(OpenGLContext.majorVersion, 3);
	EXPECT_GE(OpenGLContext.glslVersion, 130);
	EXPECT_TRUE(OpenGLContext.shadersSupported);
	EXPECT_TRUE(OpenGLContext.NPOTSupported);
	EXPECT_TRUE(OpenGLContext.framebufferObjectSupported);
	EXPECT_GE(OpenGLContext.maxTextureSize, 2048);
	EXPECT_EQ(OpenGLContext.textureLookupPrecision, -1);
	const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
	// llvmpipe is Mesa's software renderer, so its name shows that the run does not depend on a
	// graphics card. glGetString() can return null, and an empty string is searched then.
	EXPECT_NE(std::string(renderer ? renderer : "").find("llvmpipe"), std::string::npos) << renderer;
}

// Mesa 22 answers no shading-language string for a GLSL override of 110: the 2.0 row shows
// the missing-string path on a real driver (the 110 rule itself is a fake-driver row above).
TEST(GLRealContext, DesktopVersionOverrides) {
	struct Row {
		const char *env;
		int major, minor, glsl;
		bool shaders, engineShaders;
	} rows[] = {
	    {"MESA_GL_VERSION_OVERRIDE=2.0 MESA_GLSL_VERSION_OVERRIDE=110", 2, 0, 0, false, false},
	    {"MESA_GL_VERSION_OVERRIDE=2.0", 2, 0, 450, true, true},
	    {"MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120", 2, 1, 120, true, true},
	};
	// The test has two roles. Without the variable it hands enter() an environment for each row
	// and expects false, so nothing more is checked in that run. With the variable set it takes
	// that one row and checks it. Mesa reads the overrides from the environment, so they must be
	// set before the context is created.
	const char *row = getenv("VANTREL_GL_ROW");
	if (!row) {
		for (int i = 0; i < 3; ++i) {
			TestGL::RealContext gl;
			EXPECT_FALSE(
			    gl.enter(OpenGL::kContextGL, std::string("VANTREL_GL_ROW=") + char('0' + i) + " " + rows[i].env));
		}
		return;
	}
	const Row &r = rows[atoi(row)];
	TestGL::RealContext gl;
	ASSERT_TRUE(gl.enter(OpenGL::kContextGL));
	EXPECT_EQ(OpenGLContext.majorVersion, r.major);
	EXPECT_EQ(OpenGLContext.minorVersion, r.minor);
	EXPECT_EQ(OpenGLContext.glslVersion, r.glsl);
	EXPECT_EQ(OpenGLContext.shadersSupported, r.shaders);
	EXPECT_EQ(OpenGLContext.enginesShadersSupported, r.engineShaders);
	// A row with language version 0 had no version string to read, so one warning is expected;
	// shaders are then off although GL is 2.0.
	if (!r.glsl)
		EXPECT_THAT(gl.system().warnings(), ElementsAre("Could not get GLSL version"));
}

// Uses the same two roles as the test above, but here the variable carries the ES major version to
// ask for, 2 or 3, and not a row number.
TEST(GLRealContext, Es2AndEs3ThroughEgl) {
	const char *row = getenv("VANTREL_GL_ROW");
	if (!row) {
		for (int major = 2; major <= 3; ++major) {
			TestGL::RealContext gl;
			EXPECT_FALSE(gl.enter(OpenGL::kContextGLES2, std::string("VANTREL_GL_ROW=") + char('0' + major)));
		}
		return;
	}
	const int major = atoi(row);
	TestGL::RealContext gl;
	ASSERT_TRUE(gl.enter(OpenGL::kContextGLES2, std::string(), major));
	EXPECT_EQ(OpenGLContext.type, OpenGL::kContextGLES2);
	// A driver may answer a request for ES 2 with a newer compatible context, so the version can
	// be higher than asked.
	EXPECT_GE(OpenGLContext.majorVersion, major);
	EXPECT_GE(OpenGLContext.glslVersion, 100);
	EXPECT_TRUE(OpenGLContext.shadersSupported);
	EXPECT_TRUE(OpenGLContext.enginesShadersSupported);
	EXPECT_TRUE(OpenGLContext.framebufferObjectSupported);
	EXPECT_GT(OpenGLContext.textureLookupPrecision, 8);
	// Packed depth and stencil is part of ES 3 itself; on ES 2 it hangs on an extension, so
	// nothing is expected there.
	if (OpenGLContext.majorVersion >= 3)
		EXPECT_TRUE(OpenGLContext.packedDepthStencilSupported);
}

} // namespace
