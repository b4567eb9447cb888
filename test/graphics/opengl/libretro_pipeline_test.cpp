// Shader presets run on a real context: pass sizes, pixels read back through nearest
// filtering, earlier frames, the frame counter, parameters, rotation, the program's own pack,
// and presets that must be refused.

#include "backends/graphics/opengl/libretro-pipeline.h"

#include "common/formats/zip-archive.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "graphics/surface.h"
#include "support/memory_archive.h"
#include "test/backends/fs/temp_tree.h"

#include "gl_harness.h"
#include "uncounted_driver.h"

#include <gmock/gmock.h>

#include <functional>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

struct ShaderContext {
	ShaderContext() { ShaderMan.notifyCreate(); }
	~ShaderContext() { ShaderMan.notifyDestroy(); }
};

// A pass program around a fragment body; the body sees vTex, Texture and whatever it declares.
std::string passSource(const std::string &declarations, const std::string &body,
                       const std::string &vertexExtra = std::string()) {
	return "#if defined(VERTEX)\n"
	       "attribute vec2 VertexCoord;\nattribute vec2 TexCoord;\nvarying vec2 vTex;\nuniform mat4 MVPMatrix;\n" +
	       vertexExtra +
	       "void main() { gl_Position = MVPMatrix * vec4(VertexCoord, 0.0, 1.0); vTex = TexCoord; }\n"
	       "#elif defined(FRAGMENT)\n"
	       "#ifdef GL_ES\nprecision mediump float;\n#endif\n"
	       "varying vec2 vTex;\nuniform sampler2D Texture;\n" +
	       declarations + "void main() { " + body + " }\n#endif\n";
}

const std::string kCopy = passSource("", "gl_FragColor = texture2D(Texture, vTex);");

// A picture of w x h pixels, each from a function of its position (RGBA).
struct Picture {
	OpenGL::Texture texture{GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
	int w, h;
	Picture(int width, int height, const std::function<uint32(int, int)> &colour) : w(width), h(height) {
		EXPECT_TRUE(texture.setSize(w, h));
		Graphics::Surface s;
		s.create(w, h, Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24));
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) {
				const uint32 c = colour(x, y);
				uint8 *p = (uint8 *)s.getBasePtr(x, y);
				p[0] = c >> 24, p[1] = c >> 16, p[2] = c >> 8, p[3] = c;
			}
		texture.updateArea(Common::Rect(0, 0, w, h), s);
		s.free();
	}
};

// One pipeline with its presets in a memory pack, drawing into a texture of the output size.
struct Rig {
	ShaderContext shaders;
	// Made before the pipeline, so that it outlives it.
	OpenGL::TextureTarget output;
	OpenGL::LibRetroPipeline pipeline;
	Common::SearchSet set;
	TestSupport::MemoryArchive *pack = new TestSupport::MemoryArchive();
	int outW, outH;

	Rig(int w, int h) : outW(w), outH(h) {
		set.add("shaders.dat", pack);
		EXPECT_TRUE(output.setSize(w, h));
		pipeline.setFramebuffer(&output);
	}
	bool open(const std::string &preset, const std::string &name = "p.glslp") {
		pack->add(name, preset);
		return pipeline.open(Common::Path(name.c_str()), set);
	}
	// The frame as the output manager draws it: the picture over the whole output.
	void frame(const Picture &picture) {
		pipeline.beginScaling();
		pipeline.setColor(1, 1, 1, 1);
		pipeline.activate();
		pipeline.drawTexture(picture.texture, 0, 0, outW, outH);
		pipeline.finishScaling();
	}
	std::vector<uint8_t> read() { return TestGL::readTexture(output.getTexture().getGLTexture(), outW, outH); }
	uint32 at(int x, int y) { return TestGL::pixelAt(read(), outW, x, y); }
};

TEST(LibRetroPipelineReal, PassSizesFollowTheirScalesFromTheUnroundedSize) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	Rig rig(642, 400);
	rig.pack->add("copy.glsl", kCopy);
	ASSERT_TRUE(rig.open("shaders = 3\nshader0 = copy.glsl\nscale0 = 1.5\nshader1 = copy.glsl\nscale1 = 0.5\n"
	                     "shader2 = copy.glsl\n"));
	rig.pipeline.setDisplaySizes(321, 200, Common::Rect(0, 0, 642, 400));
	ASSERT_EQ(3u, rig.pipeline.numPasses());
	EXPECT_EQ(481u, rig.pipeline.passTexture(0).getLogicalWidth());
	EXPECT_EQ(300u, rig.pipeline.passTexture(0).getLogicalHeight());
	EXPECT_EQ(240u, rig.pipeline.passTexture(1).getLogicalWidth());
	EXPECT_EQ(150u, rig.pipeline.passTexture(1).getLogicalHeight());
	// The last pass takes the output's size.
	EXPECT_EQ(642u, rig.pipeline.passTexture(2).getLogicalWidth());
	EXPECT_EQ(400u, rig.pipeline.passTexture(2).getLogicalHeight());
	EXPECT_FALSE(rig.pipeline.isAnimated());
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

// Opened while the display's sizes are known, the passes are sized for them at once; passes
// that cannot take them fail the preset instead of leaving it sized for something else.
TEST(LibRetroPipelineReal, OpeningSizesThePassesForTheDisplay) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	Rig rig(8, 4);
	rig.pack->add("copy.glsl", kCopy);
	const std::string preset = "shaders = 2\nshader0 = copy.glsl\nscale_type0 = viewport\nshader1 = copy.glsl\n";
	if (OpenGLContext.maxTextureSize > 8192) {
		// One viewport pass of 9000 x 9000 is more than all passes together may take.
		rig.pipeline.setDisplaySizes(4, 2, Common::Rect(0, 0, 9000, 9000));
		EXPECT_FALSE(rig.open(preset, "large.glslp"));
		EXPECT_FALSE(rig.pipeline.hasPreset());
		EXPECT_THAT(gl.system().warnings(), Contains(HasSubstr("the passes cannot be sized for 4x2")));
		gl.system().clearLog();
	}
	rig.pipeline.setDisplaySizes(4, 2, Common::Rect(0, 0, 8, 4));
	ASSERT_TRUE(rig.open(preset));
	EXPECT_EQ(8u, rig.pipeline.passTexture(0).getLogicalWidth());
	EXPECT_EQ(4u, rig.pipeline.passTexture(0).getLogicalHeight());
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(LibRetroPipelineReal, APlainPassShowsThePictureTexelForTexelAndRotated) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	Rig rig(8, 4);
	rig.pack->add("copy.glsl", kCopy);
	// The first pass's picture is read as well: the last one draws straight into the output.
	ASSERT_TRUE(rig.open("shaders = 2\nshader0 = copy.glsl\nfilter_linear0 = false\nscale_type0 = viewport\n"
	                     "shader1 = copy.glsl\nfilter_linear1 = false\n"));
	rig.pipeline.setDisplaySizes(4, 2, Common::Rect(0, 0, 8, 4));
	// Every pixel of its own colour: red by column, green by row.
	const Picture picture(4, 2,
	                      [](int x, int y) { return (uint32)(0x40 * x) << 24 | (uint32)(0x80 * y) << 16 | 0xFF; });
	rig.frame(picture);
	const std::vector<uint8_t> upright = rig.read();
	// Each picture pixel covers 2 x 2 output pixels, the picture's rows in one order or the
	// other along the output's.
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(TestGL::pixelAt(upright, 8, x & ~1, y & ~1), TestGL::pixelAt(upright, 8, x, y)) << x << "," << y;
	EXPECT_EQ(0x000000FFu | (uint32)0x40 << 24, TestGL::pixelAt(upright, 8, 2, 0) & 0xFF0000FF);
	const uint32 rowA = TestGL::pixelAt(upright, 8, 0, 0) & 0x00FF0000,
	             rowB = TestGL::pixelAt(upright, 8, 0, 2) & 0x00FF0000;
	EXPECT_NE(rowA, rowB);

	const std::vector<uint8_t> passUpright = TestGL::readTexture(rig.pipeline.passTexture(0).getGLTexture(), 8, 4);

	// Turned half round: the picture the manager drew lands in the input turned, the passes
	// work on it turned, and the last one is drawn turned back, so the window shows the same.
	rig.pipeline.setRotation(180);
	rig.frame(picture);
	const std::vector<uint8_t> passTurned = TestGL::readTexture(rig.pipeline.passTexture(0).getGLTexture(), 8, 4);
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(TestGL::pixelAt(passUpright, 8, x, y), TestGL::pixelAt(passTurned, 8, 7 - x, 3 - y))
			    << x << "," << y;
	EXPECT_EQ(upright, rig.read());
	// Any other angle is no turn.
	rig.pipeline.setRotation(45);
	rig.frame(picture);
	EXPECT_EQ(upright, rig.read());
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

// A last pass of the output's size draws straight into the output; one of another size is drawn
// into its target and copied there. Both show the same picture, upright and turned half round.
TEST(LibRetroPipelineReal, TheLastPassShowsTheSameDrawnStraightOrCopied) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	const Picture picture(
	    4, 2, [](int x, int y) { return (uint32)(0x40 * x + 0x10) << 24 | (uint32)(0x80 * y) << 16 | 0xFF; });
	for (int rotation : {0, 180}) {
		SCOPED_TRACE(rotation);
		std::vector<uint8_t> shown[2];
		for (int copied = 0; copied < 2; ++copied) {
			Rig rig(8, 4);
			rig.pack->add("copy.glsl", kCopy);
			ASSERT_TRUE(rig.open(copied ? "shaders = 1\nshader0 = copy.glsl\nscale_type0 = source\n"
			                            : "shaders = 1\nshader0 = copy.glsl\n"));
			rig.pipeline.setDisplaySizes(4, 2, Common::Rect(0, 0, 8, 4));
			rig.pipeline.setRotation(rotation);
			EXPECT_EQ(copied ? 4u : 8u, rig.pipeline.passTexture(0).getLogicalWidth());
			rig.frame(picture);
			shown[copied] = rig.read();
			// What the target holds is the picture only when it is copied from there.
			const uint32 corner =
			    TestGL::pixelAt(TestGL::readTexture(rig.pipeline.passTexture(0).getGLTexture(), 1, 1), 1, 0, 0);
			if (copied)
				EXPECT_NE(0u, corner & 0xFF);
		}
		EXPECT_EQ(shown[1], shown[0]);
		// Each picture pixel covers 2 x 2 output pixels, no two alike.
		for (int y = 0; y < 4; y += 2)
			for (int x = 0; x < 8; x += 2) {
				EXPECT_EQ(TestGL::pixelAt(shown[0], 8, x, y), TestGL::pixelAt(shown[0], 8, x + 1, y + 1));
				EXPECT_NE(TestGL::pixelAt(shown[0], 8, x, y), TestGL::pixelAt(shown[0], 8, (x + 2) % 8, y));
			}
	}
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(LibRetroPipelineReal, EarlierFramesAndTheFrameCounter) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	Rig rig(2, 2);
	// The earlier frame alone, in red; the counter modulo 3 in green.
	rig.pack->add("prev.glsl", passSource("uniform sampler2D PrevTexture;\nuniform int FrameCount;\n",
	                                      "gl_FragColor = vec4(texture2D(PrevTexture, vTex).r, "
	                                      "float(FrameCount) / 255.0, 0.0, 1.0);"));
	rig.pack->add("prev6.glsl",
	              passSource("uniform sampler2D Prev6Texture;\n", "gl_FragColor = texture2D(Prev6Texture, vTex);"));
	ASSERT_TRUE(rig.open("shaders = 1\nshader0 = prev.glsl\nframe_count_mod0 = 3\n"));
	rig.pipeline.setDisplaySizes(2, 2, Common::Rect(0, 0, 2, 2));
	EXPECT_TRUE(rig.pipeline.isAnimated());
	EXPECT_EQ(2u, rig.pipeline.numInputTargets());
	const auto red = [](uint8 level) {
		return Picture(2, 2, [level](int, int) { return (uint32)level << 24 | 0xFF; });
	};
	const uint8 levels[] = {10, 20, 30, 40, 50};
	std::vector<uint32> seen;
	for (uint8 level : levels) {
		const Picture p = red(level);
		rig.frame(p);
		seen.push_back(rig.at(0, 0));
	}
	// Frame n shows frame n - 1's red and the count n mod 3.
	EXPECT_EQ(0x0A0100FFu, seen[1]);
	EXPECT_EQ(0x140200FFu, seen[2]);
	EXPECT_EQ(0x1E0000FFu, seen[3]);
	EXPECT_EQ(0x280100FFu, seen[4]);
	EXPECT_EQ(5u, rig.pipeline.frameCount());

	ASSERT_TRUE(rig.open("shaders = 1\nshader0 = prev6.glsl\n", "six.glslp"));
	EXPECT_EQ(7u, rig.pipeline.prevCount(0));
	EXPECT_EQ(8u, rig.pipeline.numInputTargets());
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(LibRetroPipelineReal, PresetParametersOverrideTheShaders) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	Rig rig(2, 2);
	rig.pack->add("gain.glsl", "#pragma parameter GAIN \"Gain\" 0.25 0.0 1.0 0.05\n" +
	                               passSource("uniform float GAIN;\n", "gl_FragColor = vec4(GAIN, 0.0, 0.0, 1.0);"));
	const Picture black(2, 2, [](int, int) { return 0xFFu; });
	ASSERT_TRUE(rig.open("shaders = 1\nshader0 = gain.glsl\n"));
	rig.pipeline.setDisplaySizes(2, 2, Common::Rect(0, 0, 2, 2));
	rig.frame(black);
	EXPECT_EQ(0x40u, rig.at(0, 0) >> 24);
	ASSERT_TRUE(rig.open("shaders = 1\nshader0 = gain.glsl\nparameters = GAIN\nGAIN = 0.5\n", "q.glslp"));
	rig.pipeline.setDisplaySizes(2, 2, Common::Rect(0, 0, 2, 2));
	rig.frame(black);
	EXPECT_EQ(0x80u, rig.at(0, 0) >> 24);
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

// On OpenGL ES the version line is rewritten (120 becomes 100 on an ES 2 context, 130 becomes
// 300 es on an ES 3 one) and the pass compiles and draws there.
void drawsOnOpenGLES(int esMajor, const std::string &source) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGLES2, "", esMajor))
		return;
	Rig rig(4, 4);
	rig.pack->add("es.glsl", source);
	ASSERT_TRUE(rig.open("shaders = 1\nshader0 = es.glsl\nfilter_linear0 = false\n"));
	rig.pipeline.setDisplaySizes(2, 2, Common::Rect(0, 0, 4, 4));
	const Picture green(2, 2, [](int, int) { return 0x00FF00FFu; });
	rig.frame(green);
	EXPECT_EQ(0x00FF00FFu, rig.at(1, 1));
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(LibRetroPipelineReal, Version120IsCompiledAs100OnOpenGLES2) {
	drawsOnOpenGLES(2, "#version 120\n" + passSource("", "gl_FragColor = texture2D(Texture, vTex);"));
}

TEST(LibRetroPipelineReal, Version130IsCompiledAs300esOnOpenGLES3) {
	drawsOnOpenGLES(3, "#version 130\n"
	                   "#if defined(VERTEX)\n"
	                   "in vec2 VertexCoord;\nin vec2 TexCoord;\nout vec2 vTex;\nuniform mat4 MVPMatrix;\n"
	                   "void main() { gl_Position = MVPMatrix * vec4(VertexCoord, 0.0, 1.0); vTex = TexCoord; }\n"
	                   "#elif defined(FRAGMENT)\n"
	                   "precision mediump float;\nin vec2 vTex;\nuniform sampler2D Texture;\nout vec4 FragColor;\n"
	                   "void main() { FragColor = texture(Texture, vTex); }\n"
	                   "#endif\n");
}

TEST(LibRetroPipelineReal, ThePacksPresetsLoadAndTheScanlinesShow) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	TestSupport::FsLogCapture fs;
	ShaderContext shaders;
	const std::string pack = std::string(VANTREL_TEST_DATA_DIR) + "/../dists/shaders.dat";
	Common::SearchSet set;
	set.add("shaders.dat", Common::openZipArchive(Common::FSNode(Common::Path(pack.c_str()))));
	OpenGL::TextureTarget output, small;
	ASSERT_TRUE(output.setSize(8, 8));
	ASSERT_TRUE(small.setSize(64, 40));
	for (const char *name :
	     {"passthrough.glslp", "scanlines.glslp", "phosphor.glslp", "bright-sharp.glslp", "amber.glslp"}) {
		SCOPED_TRACE(name);
		OpenGL::LibRetroPipeline p;
		p.setFramebuffer(&output);
		EXPECT_TRUE(p.open(Common::Path(name), set));
		if (std::string(name) != "scanlines.glslp")
			continue;
		// A white 4 x 4 picture on 8 x 8: doubled to 8 x 8, then every other output line darkened.
		p.setDisplaySizes(4, 4, Common::Rect(0, 0, 8, 8));
		const Picture white(4, 4, [](int, int) { return 0xFFFFFFFFu; });
		p.beginScaling();
		p.setColor(1, 1, 1, 1);
		p.activate();
		p.drawTexture(white.texture, 0, 0, 8, 8);
		p.finishScaling();
		const std::vector<uint8_t> px = TestGL::readTexture(output.getTexture().getGLTexture(), 8, 8);
		int dark = 0, bright = 0;
		for (int y = 0; y < 8; ++y) {
			const uint32 c = TestGL::pixelAt(px, 8, 0, y);
			(c >> 24) == 0xFF ? ++bright : ++dark;
			for (int x = 1; x < 8; ++x)
				EXPECT_EQ(c, TestGL::pixelAt(px, 8, x, y));
		}
		EXPECT_EQ(4, dark);
		EXPECT_EQ(4, bright);

		// Shown at the picture's own size the doubled lines are sampled exactly between two:
		// every pixel alike, not one triangle of the quad dark and the other bright.
		const Picture big(64, 40, [](int, int) { return 0xFFFFFFFFu; });
		p.setFramebuffer(&small);
		p.setDisplaySizes(64, 40, Common::Rect(0, 0, 64, 40));
		p.beginScaling();
		p.activate();
		p.drawTexture(big.texture, 0, 0, 64, 40);
		p.finishScaling();
		const std::vector<uint8_t> half = TestGL::readTexture(small.getTexture().getGLTexture(), 64, 40);
		for (int y = 0; y < 40; ++y)
			for (int x = 0; x < 64; ++x)
				ASSERT_EQ(TestGL::pixelAt(half, 64, 0, 0), TestGL::pixelAt(half, 64, x, y)) << x << "," << y;
	}
	EXPECT_THAT(fs.warnings(), IsEmpty());
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

// Once the caches and the ring of earlier frames have settled, a frame through any preset of
// the pack allocates nothing of ours; what the driver allocates inside its calls is left out.
TEST(LibRetroPipelineReal, FramesAfterWarmUpAllocateNothing) {
	if (!TestSupport::AllocationProbe::available()) {
		GTEST_SKIP() << "allocations are counted through the sanitizer runtime";
	}
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	TestSupport::FsLogCapture fs;
	{
		// The counter sees our allocations and not those inside an excluded scope.
		TestSupport::AllocationCounter counter;
		delete new int(1);
		{
			TestSupport::AllocationCounter::Excluded driver;
			delete new int(2);
		}
		EXPECT_EQ(1u, counter.count());
	}
	ShaderContext shaders;
	const std::string pack = std::string(VANTREL_TEST_DATA_DIR) + "/../dists/shaders.dat";
	Common::SearchSet set;
	set.add("shaders.dat", Common::openZipArchive(Common::FSNode(Common::Path(pack.c_str()))));
	OpenGL::TextureTarget output;
	ASSERT_TRUE(output.setSize(640, 400));
	const Picture picture(320, 200, [](int x, int y) { return (uint32)(x * 0x10203 + y * 0x30201) << 8 | 0xFF; });
	for (const char *name :
	     {"passthrough.glslp", "scanlines.glslp", "phosphor.glslp", "bright-sharp.glslp", "amber.glslp"}) {
		SCOPED_TRACE(name);
		OpenGL::LibRetroPipeline p;
		p.setFramebuffer(&output);
		ASSERT_TRUE(p.open(Common::Path(name), set));
		p.setDisplaySizes(320, 200, Common::Rect(0, 0, 640, 400));
		const auto frame = [&] {
			p.beginScaling();
			p.setColor(1, 1, 1, 1);
			p.activate();
			p.drawTexture(picture.texture, 0, 0, 640, 400);
			p.finishScaling();
		};
		for (int i = 0; i < 10; ++i)
			frame();
		size_t allocations;
		{
			TestGL::DriverUncounted driver;
			TestSupport::AllocationCounter counter;
			for (int i = 0; i < 20; ++i)
				frame();
			allocations = counter.count();
		}
		EXPECT_EQ(0u, allocations);
		EXPECT_EQ(30u, p.frameCount());
	}
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(LibRetroPipelineReal, PresetsThatCannotLoadLeaveNoPreset) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	TestSupport::FsLogCapture fs;
	Rig rig(4, 4);
	rig.pack->add("copy.glsl", kCopy);
	rig.pack->add("lut.jpeg", "not really");
	rig.pack->add("lut.png", "not a png");
	ASSERT_TRUE(rig.open("shaders = 1\nshader0 = copy.glsl\n"));
	const struct {
		const char *preset, *warning;
	} cases[] = {
	    {"shaders = 1\nshader0 = missing.glsl\n", "LibRetroPipeline::loadPasses: Invalid file path 'missing.glsl'"},
	    {"shaders = 1\nshader0 = ../../x\n", "LibRetroPipeline::loadPasses: Invalid file path '../../x'"},
	    {"shaders = 1\nshader0 = /etc/hostname\n", "LibRetroPipeline::loadPasses: Invalid file path '/etc/hostname'"},
	    {"textures = L\nL = lut.jpeg\nshaders = 1\nshader0 = copy.glsl\n",
	     "LibRetroPipeline::loadTexture: No loader for file 'lut.jpeg' present"},
	    {"textures = L\nL = lut.png\nshaders = 1\nshader0 = copy.glsl\n",
	     "LibRetroPipeline::loadTexture: Loader for 'png' could not load file 'lut.png'"},
	    {"textures = L\nL = lut\nshaders = 1\nshader0 = copy.glsl\n",
	     "LibRetroPipeline::loadTexture: File name 'lut' misses extension"},
	    {"shaders = 0\n", nullptr},
	};
	int n = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.preset);
		fs.clear();
		EXPECT_FALSE(rig.open(c.preset, "bad" + std::to_string(n++) + ".glslp"));
		EXPECT_FALSE(rig.pipeline.hasPreset());
		if (c.warning)
			EXPECT_THAT(fs.warnings(), Contains(HasSubstr(c.warning)));
	}
	// Without a preset the picture is drawn as it is, with nothing to scale.
	const Picture blue(4, 4, [](int, int) { return 0x0000FFFFu; });
	rig.frame(blue);
	EXPECT_EQ(0x0000FFFFu, rig.at(1, 1));
}

} // namespace
