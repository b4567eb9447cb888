// The real program on a virtual X server: its launcher in a window made smaller than 640 x 480
// is laid out anew for the window's size, and the window shows it unscaled: a screenshot (the
// GUI's own picture) has the window's size and shows what the window shows. Made 640 x 480
// again, the window shows the launcher as first drawn.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "test/base/program_on_x.h"

namespace {

using ProgramOnX::Clock;
using ProgramOnX::kDeadline;
using TestSupport::RunningProgram;
using TestSupport::XImageGrab;

class SmallWindowOnXTest : public ProgramOnX::Fixture {
protected:
	SmallWindowOnXTest() : ProgramOnX::Fixture("small-x") {}

	// The settled picture of the window once it has the size; empty at the deadline.
	XImageGrab settledAt(RunningProgram &program, Window w, int width, int height, Clock::time_point deadline) {
		while (program.running() && Clock::now() < deadline) {
			const XImageGrab now = settled(program, w, deadline);
			if (now.width == width && now.height == height)
				return now;
		}
		return XImageGrab();
	}

	// A picture file as RGB pixels (0xRRGGBB) through ImageMagick; empty when it cannot be read.
	static XImageGrab readPicture(const std::string &path) {
		const std::string ppm = path + ".ppm";
		XImageGrab img;
		if (TestSupport::runTool("convert " + TestSupport::shellQuote(path) +
		                         " -depth 8 ppm:" + TestSupport::shellQuote(ppm)) != 0)
			return img;
		std::ifstream in(ppm, std::ios::binary);
		std::stringstream bytes;
		bytes << in.rdbuf();
		const std::string s = bytes.str();
		int w = 0, h = 0, max = 0, used = 0;
		if (sscanf(s.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 ||
		    (size_t)used + 1 + (size_t)w * h * 3 > s.size())
			return img;
		img.width = w;
		img.height = h;
		for (size_t i = 0; i < (size_t)w * h; ++i) {
			const size_t at = (size_t)used + 1 + i * 3;
			img.pixels.push_back((uint32_t)(uint8_t)s[at] << 16 | (uint32_t)(uint8_t)s[at + 1] << 8 |
			                     (uint8_t)s[at + 2]);
		}
		return img;
	}

	// How many pixels differ in the top bits of the 16-bit picture's channels (5, 6 and 5: the
	// window's widening of them to 8 bits rounds otherwise than the screenshot's).
	static int differing565(const XImageGrab &a, const XImageGrab &b) {
		if (a.width != b.width || a.height != b.height)
			return a.width * a.height + 1;
		int n = 0;
		for (size_t i = 0; i < a.pixels.size(); ++i)
			n += (a.pixels[i] & 0xF8FCF8) != (b.pixels[i] & 0xF8FCF8);
		return n;
	}
};

TEST_F(SmallWindowOnXTest, TheLauncherInASmallerWindowIsLaidOutForItsSizeAndComesBackWhole) {
	if (!TestSupport::requireTool("xdotool") || !TestSupport::requireTool("convert"))
		GTEST_SKIP() << "xdotool or ImageMagick not installed";
	const std::string shots = _root + "/shots";
	ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
	std::ofstream(_root + "/vantrel.ini")
	    << "[vantrel]\nscreenshotpath=" << shots << "\ndisable_saved_screenshot_osd=true\n";
	std::unique_ptr<RunningProgram> program = run({"--config=" + _root + "/vantrel.ini"});
	const Clock::time_point deadline = Clock::now() + kDeadline;
	Window window = 0;
	XImageGrab launcher;
	ASSERT_NO_FATAL_FAILURE(showLauncher(*program, deadline, window, launcher));
	const std::string id = std::to_string(window);

	ASSERT_EQ(_x->run("xdotool windowsize --sync " + id + " 420 300"), 0);
	const XImageGrab small = settledAt(*program, window, 420, 300, deadline);
	ASSERT_FALSE(small.empty()) << program->output();
	ASSERT_EQ(_x->run("xdotool windowactivate --sync " + id + " key alt+s"), 0);
	const std::string shot = shots + "/vantrel-00000.bmp";
	XImageGrab picture;
	while (picture.empty() && program->running() && Clock::now() < deadline) {
		program->pump(100);
		struct stat st;
		if (stat(shot.c_str(), &st) == 0 && st.st_size > 0)
			picture = readPicture(shot);
	}
	ASSERT_FALSE(picture.empty()) << "no screenshot\n" << program->output();
	EXPECT_EQ(picture.width, 420);
	EXPECT_EQ(picture.height, 300);
	// The window shows the GUI's picture unscaled (once it shows the frame of the screenshot:
	// the search field's caret blinks).
	int differing = differing565(picture, small);
	while (differing != 0 && program->running() && Clock::now() < deadline) {
		program->pump(50);
		differing = differing565(picture, _probe->grab(window));
	}
	EXPECT_EQ(differing, 0);

	ASSERT_EQ(_x->run("xdotool windowsize --sync " + id + " 640 480"), 0);
	const XImageGrab back = settledAt(*program, window, 640, 480, deadline);
	ASSERT_FALSE(back.empty()) << program->output();
	EXPECT_TRUE(samePicture(back, launcher)) << "the normal layout again";
	_x->run("xdotool windowactivate --sync " + id + " key ctrl+q");
	EXPECT_EQ(program->waitForExit(Clock::now() + kDeadline), 0) << program->output();
}

} // namespace

#endif
