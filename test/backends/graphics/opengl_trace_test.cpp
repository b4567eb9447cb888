// The OpenGL output's GL calls as apitrace records them: a few frames of game, cursor and
// overlay drawn on a real context under Xvfb, the trace dumped, and each frame's draws read
// back with their blend functions and the size of the texture drawn, and each upload with
// its rows.

#include "backends/graphics/opengl_manager.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>

#include <map>
#include <sstream>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const Graphics::PixelFormat kRGBA(4, 8, 8, 8, 8, 0, 8, 16, 24);

// The manager whose frames end in a real swap, so that the trace splits into frames.
class SwappingManager : public TestGLManager {
public:
	explicit SwappingManager(GLWindow *win) : TestGLManager(win), _window(win->window()) {}
	void presentFrame() override {
		TestGLManager::presentFrame();
		SDL_GL_SwapWindow(_window);
	}

private:
	SDL_Window *_window;
};

// What the frames show: blend functions as "source/destination" (or "off"), textures by size.
struct Draw {
	std::string blend;
	std::string texture;
	bool operator==(const Draw &o) const { return blend == o.blend && texture == o.texture; }
};
std::ostream &operator<<(std::ostream &os, const Draw &d) {
	return os << d.blend << " " << d.texture;
}

struct Upload {
	std::string texture;
	int yoffset, width, height;
	bool operator==(const Upload &o) const {
		return texture == o.texture && yoffset == o.yoffset && width == o.width && height == o.height;
	}
};
std::ostream &operator<<(std::ostream &os, const Upload &u) {
	return os << u.texture << " rows " << u.yoffset << "+" << u.height << " width " << u.width;
}

struct Frame {
	std::vector<Draw> draws;
	std::vector<Upload> uploads;
};

// The argument of a dumped call, as written ("name = value"); args start with the first one.
std::string argument(const std::string &args, const std::string &name) {
	const std::string key = name + " = ";
	for (size_t at = args.find(key); at != std::string::npos; at = args.find(key, at + 1)) {
		if (at != 0 && args.compare(at - 2, 2, ", ") != 0)
			continue;
		const size_t begin = at + key.size();
		const size_t end = args.find_first_of(",)", begin);
		return args.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
	}
	return std::string();
}

int intArgument(const std::string &args, const char *name) {
	return atoi(argument(args, name).c_str());
}

// Follows the texture bindings and blend state through the dump; a swap ends a frame. The
// calls after the last swap make the last element.
std::vector<Frame> readFrames(const std::string &dump) {
	std::vector<Frame> frames(1);
	std::map<std::string, std::string> sizes; // texture name -> "w x h"
	std::map<std::string, std::string> bound; // unit -> texture name
	std::string unit = "GL_TEXTURE0", blend = "off", func = "GL_ONE/GL_ZERO";
	std::istringstream in(dump);
	std::string line;
	while (std::getline(in, line)) {
		// "<call number> <function>(<arguments>)..."
		const size_t space = line.find(' '), paren = line.find('(');
		if (space == std::string::npos || paren == std::string::npos || paren < space || !isdigit((byte)line[0]))
			continue;
		const std::string name = line.substr(space + 1, paren - space - 1), args = line.substr(paren + 1);
		if (name == "glActiveTexture") {
			unit = argument(args, "texture");
		} else if (name == "glBindTexture") {
			bound[unit] = argument(args, "texture");
		} else if (name == "glTexImage2D") {
			sizes[bound[unit]] = argument(args, "width") + "x" + argument(args, "height");
		} else if (name == "glTexSubImage2D") {
			frames.back().uploads.push_back({sizes[bound[unit]], intArgument(args, "yoffset"),
			                                 intArgument(args, "width"), intArgument(args, "height")});
		} else if ((name == "glEnable" || name == "glDisable") && argument(args, "cap") == "GL_BLEND") {
			blend = name == "glEnable" ? func : "off";
		} else if (name == "glBlendFunc") {
			func = argument(args, "sfactor") + "/" + argument(args, "dfactor");
			if (blend != "off")
				blend = func;
		} else if (name == "glDrawArrays") {
			frames.back().draws.push_back({blend, sizes[bound["GL_TEXTURE0"]]});
		} else if (name.find("SwapBuffers") != std::string::npos) {
			frames.emplace_back();
		}
	}
	return frames;
}

// The frames of the trace: the child draws them, the parent records and reads them.
void drawFrames() {
	GLWindow win;
	if (!win.enter(640, 400))
		return;
	SwappingManager m(&win);
	m.beginGFXTransaction();
	m.initSize(320, 200);
	m.setFeatureState(OSystem::kFeatureLinearFiltering, false);
	ASSERT_EQ(m.endGFXTransaction(), OSystem::kTransactionSuccess);
	byte pal[256 * 3];
	for (int i = 0; i < 256 * 3; ++i)
		pal[i] = (byte)(i * 7);
	m.setPalette(pal, 0, 256);
	static byte card[200][320];
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			card[y][x] = (byte)(x ^ y);
	m.copyRectToScreen(card, 320, 0, 0, 320, 200);

	// Frame 1: the game and a 16 x 12 paletted cursor with an inverting mask.
	static byte cursor[12][16], mask[12][16];
	for (int y = 0; y < 12; ++y)
		for (int x = 0; x < 16; ++x) {
			cursor[y][x] = (byte)(x + y);
			mask[y][x] = (byte)((x + y) % 3);
		}
	m.setMouseCursor(cursor, 16, 12, 0, 0, 0, nullptr, &mask[0][0], 0, 0);
	m.showMouse(true);
	m.placeCursor(100, 100);
	m.updateScreen();

	// Frame 2: a 2 x 3 change of the game.
	const byte block[6] = {1, 2, 3, 4, 5, 6};
	m.copyRectToScreen(block, 2, 100, 50, 2, 3);
	m.updateScreen();

	// Frame 3: the overlay over the game, and an 8 x 8 cursor with alpha and no mask.
	m.showOverlay(true);
	m.clearOverlay();
	std::vector<uint32> pointer(8 * 8, 0x80FFFFFF);
	m.setMouseCursor(pointer.data(), 8, 8, 0, 0, 0, &kRGBA, nullptr, 0, 0);
	m.updateScreen();

	// Then nothing changes: idle frames neither draw nor upload.
	m.updateScreen();
	m.updateScreen();
	EXPECT_EQ(m.presents, 3);
}

TEST(OpenGLTraceReal, BlendOrderAndUploadsOfTheFrames) {
	if (TestSupport::inRerun("VANTREL_GLM_CHILD")) {
		drawFrames();
		return;
	}
	if (!TestSupport::requireTool("apitrace"))
		GTEST_SKIP() << "apitrace is not installed";
	TestSupport::XvfbSession x(96, 1280, 1024);
	if (!x.ok()) {
		if (x.mayBeSkipped())
			GTEST_SKIP() << x.error();
		FAIL() << x.error();
	}
	const std::string trace = testing::TempDir() + "/vantrel-frames-" + std::to_string(getpid()) + ".trace";
	// apitrace's wrapper is preloaded ahead of the sanitizer's run-time.
	ASSERT_EQ(TestSupport::rerunCurrentTest("VANTREL_GL_DISPLAY=" + x.display() +
	                                            " LIBGL_ALWAYS_SOFTWARE=1"
	                                            " ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"
	                                            " apitrace trace --output=" +
	                                            TestSupport::shellQuote(trace),
	                                        "VANTREL_GLM_CHILD"),
	          0);
	std::string dump;
	ASSERT_EQ(TestSupport::runTool("apitrace dump --color=never " + TestSupport::shellQuote(trace), &dump), 0);
	unlink(trace.c_str());
	const std::vector<Frame> frames = readFrames(dump);
	ASSERT_EQ(frames.size(), 4u) << dump;

	const std::string opaque = "GL_CONSTANT_COLOR/GL_ONE_MINUS_CONSTANT_COLOR";
	const std::string invert = "GL_ONE_MINUS_DST_COLOR/GL_ONE_MINUS_SRC_ALPHA";
	const std::string additive = "GL_ONE/GL_ONE";
	const std::string alpha = "GL_SRC_ALPHA/GL_ONE_MINUS_SRC_ALPHA";
	const std::string premultiplied = "GL_ONE/GL_ONE_MINUS_SRC_ALPHA";
	EXPECT_THAT(frames[0].draws, ElementsAre(Draw{opaque, "320x200"}, Draw{invert, "16x12"}, Draw{additive, "16x12"}));
	// The overlay, made with the window, is uploaded once though hidden.
	EXPECT_THAT(frames[0].uploads, ElementsAre(Upload{"320x200", 0, 320, 200}, Upload{"16x12", 0, 16, 12},
	                                           Upload{"16x12", 0, 16, 12}, Upload{"640x400", 0, 640, 400}));
	EXPECT_THAT(frames[1].draws, ElementsAre(Draw{opaque, "320x200"}, Draw{invert, "16x12"}, Draw{additive, "16x12"}));
	// Whole rows of the changed area and nothing else.
	EXPECT_THAT(frames[1].uploads, ElementsAre(Upload{"320x200", 50, 320, 3}));
	EXPECT_THAT(frames[2].draws,
	            ElementsAre(Draw{opaque, "320x200"}, Draw{alpha, "640x400"}, Draw{premultiplied, "8x8"}));
	EXPECT_THAT(frames[2].uploads, ElementsAre(Upload{"8x8", 0, 8, 8}, Upload{"640x400", 0, 640, 400}));
	EXPECT_THAT(frames[3].draws, IsEmpty());
	EXPECT_THAT(frames[3].uploads, IsEmpty());
}

} // namespace
