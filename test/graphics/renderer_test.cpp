// Renderer types: codes, the mask of what the backend offers, and the best match.
#include "graphics/renderer.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Backend double for tests that point g_system at it. Only the two features checked in hasFeature
// can be on; any other reads as absent.
class GLSystem : public TestSupport::TestSystem {
public:
	GLSystem(bool gl, int context, bool shaders) : _gl(gl), _context(context), _shaders(shaders) {}
	bool hasFeature(Feature f) override {
		return (f == kFeatureGameOpenGL && _gl) || (f == kFeatureGameShaders && _shaders);
	}
	int getGLContextKind() const override { return _context; }

private:
	bool _gl;
	int _context;
	bool _shaders;
};

TEST(Renderer, CodesCompareExactly) {
	EXPECT_EQ(Graphics::Renderer::parseTypeCode("opengl"), Graphics::kRendererTypeOpenGL);
	EXPECT_EQ(Graphics::Renderer::parseTypeCode("opengl_shaders"), Graphics::kRendererTypeOpenGLShaders);
	// Parsing is case-sensitive, and an unknown code gives the default type rather than an error.
	EXPECT_EQ(Graphics::Renderer::parseTypeCode("OpenGL"), Graphics::kRendererTypeDefault);
	EXPECT_EQ(Graphics::Renderer::parseTypeCode("software"), Graphics::kRendererTypeDefault);
	EXPECT_EQ(Graphics::Renderer::getTypeCode(Graphics::kRendererTypeOpenGLShaders), "opengl_shaders");
	EXPECT_EQ(Graphics::Renderer::getTypeCode(Graphics::kRendererTypeDefault), "");
	EXPECT_EQ(Graphics::Renderer::getTypeCode(Graphics::kRendererTypeFallback), "");
}

TEST(Renderer, TheMaskFollowsTheBackendsFeatures) {
	// Context kind 1 adds 1 to the mask and shaders add 2, so both give 3, while kind 2 with
	// shaders gives 2 alone. The first row has both but lacks the OpenGL feature, so its mask is
	// 0.
	struct Row {
		bool gl;
		int context;
		bool shaders;
		uint32 mask;
	} rows[] = {{false, 1, true, 0}, {true, 0, false, 0}, {true, 1, false, 1}, {true, 2, true, 2}, {true, 1, true, 3}};
	for (const Row &r : rows) {
		GLSystem system(r.gl, r.context, r.shaders);
		OSystem *previous = g_system;
		g_system = &system;
		// EXPECT rather than ASSERT: a failed ASSERT would return with g_system still pointing at
		// the local system, which is destroyed when the iteration ends.
		EXPECT_EQ(Graphics::Renderer::getAvailableTypeMask(), r.mask);
		EXPECT_EQ(Graphics::Renderer::getAvailableTypes().size(), (size_t)__builtin_popcount(r.mask));
		g_system = previous;
	}
}

TEST(Renderer, BestMatchPrefersShadersAndWarnsForAnUnavailableWish) {
	TestSupport::LogCapture log;
	using namespace Graphics;
	EXPECT_EQ(Renderer::getBestMatchingType(kRendererTypeOpenGL, kRendererTypeOpenGL), kRendererTypeOpenGL);
	EXPECT_EQ(Renderer::getBestMatchingType(kRendererTypeDefault, kRendererTypeOpenGL | kRendererTypeOpenGLShaders),
	          kRendererTypeOpenGLShaders);
	// Neither an exact match nor a default wish may warn, so the log must still be empty before
	// the unmet wishes below.
	EXPECT_THAT(log.warnings(), IsEmpty());
	EXPECT_EQ(Renderer::getBestMatchingType(kRendererTypeOpenGL, kRendererTypeOpenGLShaders),
	          kRendererTypeOpenGLShaders);
	EXPECT_EQ(Renderer::getBestMatchingType(kRendererTypeOpenGLShaders, kRendererTypeFallback), kRendererTypeFallback);
	EXPECT_THAT(log.warnings(),
	            ElementsAre("Unable to create a 'opengl' renderer", "Unable to create a 'opengl_shaders' renderer"));
	// An empty mask leaves nothing to fall back to. The death test runs the call in a child
	// process, so the test itself survives.
	EXPECT_DEATH(Renderer::getBestMatchingType(kRendererTypeDefault, 0), "Unable to create a renderer");
}

} // namespace
