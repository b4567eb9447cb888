// The real program's OpenGL output with a shader preset of the program's pack, on a virtual X
// server: the written v5_play's beach, run through "scanlines.glslp", shows every other line of
// the window at half brightness; a preset that cannot be loaded leaves the plain picture and
// says so.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "test/base/program_on_x.h"

namespace {

using ProgramOnX::Clock;
using ProgramOnX::kDeadline;
using testing::HasSubstr;
using TestSupport::RunningProgram;

// Window pixels inside flat areas of the beach that neither the colour cycle (the sea), the
// ego nor the cursor reach: sky and sand. At scale factor 1 the 320 x 200 screen is drawn at
// 640 x 400 from row 40 of the 640 x 480 window, so every probe and the row below it show the
// same game pixel.
struct Probe {
	int x, y;
};
const Probe kProbes[] = {{100, 80}, {500, 90}, {20, 300}, {600, 300}, {560, 330}};
// The sand at the fourth probe, as the plain picture shows it: the room is there (not the
// splash, not a black screen).
const uint32_t kSand = 0xC8AA64;

uint32_t halved(uint32_t c) {
	return ((c >> 17) & 0x7F) << 16 | ((c >> 9) & 0x7F) << 8 | ((c >> 1) & 0x7F);
}

// What the probes saw of one picture of the window.
struct Lines {
	bool shown = false;  // the room is there
	bool plain = true;   // each probe's row and the one below are alike
	bool scanned = true; // the probe rows of one parity are plain, the others half as bright
	std::string seen;
};

Lines look(const TestSupport::XImageGrab &img) {
	Lines l;
	if (img.empty() || img.width != 640 || img.height != 480)
		return l;
	l.shown =
	    TestSupport::closeColour(img.at(600, 300), kSand, 2) || TestSupport::closeColour(img.at(600, 301), kSand, 2);
	// The dark rows are those of one parity of the window, the same for every probe.
	int darkParity = -1;
	for (const Probe &p : kProbes) {
		for (int y = p.y; y < p.y + 4; ++y) {
			const uint32_t a = img.at(p.x, y), b = img.at(p.x, y + 1);
			char text[64];
			snprintf(text, sizeof(text), "(%d,%d) %06X/%06X ", p.x, y, a, b);
			l.seen += text;
			if (!TestSupport::closeColour(a, b, 2))
				l.plain = false;
			int dark;
			if (TestSupport::closeColour(b, halved(a), 2) && !TestSupport::closeColour(a, b, 2))
				dark = (y + 1) & 1;
			else if (TestSupport::closeColour(a, halved(b), 2) && !TestSupport::closeColour(a, b, 2))
				dark = y & 1;
			else
				dark = -2;
			if (dark < 0 || (darkParity >= 0 && dark != darkParity))
				l.scanned = false;
			darkParity = dark;
		}
	}
	return l;
}

class ShaderPresetOnXTest : public ProgramOnX::Fixture {
protected:
	ShaderPresetOnXTest() : Fixture("shader") {}
	void SetUp() override {
		Fixture::SetUp();
		if (!ready())
			return;
		ASSERT_EQ(mkdir((_root + "/icons").c_str(), 0755), 0);
		copyDist("shaders.dat", _root + "/icons/shaders.dat");
		_game = _root + "/game";
		writeGame("v5_play.txt", _game);
	}

	std::unique_ptr<RunningProgram> start(const std::string &shader) {
		// Scale factor 1: the passes get the game's own 320 x 200, the first doubles it to the
		// 640 x 400 of the picture in the window, so the second darkens whole window rows.
		return run({"--path=" + _game, "--gfx-mode=opengl", "--scale-factor=1", "--no-aspect-ratio",
		            "--iconspath=" + _root + "/icons", "--shader=" + shader, "monkey"},
		           {"LIBGL_ALWAYS_SOFTWARE=1"});
	}

	// Pictures of the program's window until the room shows and want says yes about it, or the
	// deadline passes; the last look.
	template<class Want>
	Lines watch(RunningProgram &program, const Want &want) {
		Lines last;
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (Clock::now() < deadline && program.running()) {
			program.pump(20);
			for (Window w : _probe->windowsOfClass("vantrel")) {
				last = look(_probe->grab(w));
				if (last.shown && want(last))
					return last;
			}
		}
		return last;
	}

	std::string _game;
};

TEST_F(ShaderPresetOnXTest, TheScanlinesPresetDarkensEveryOtherRowOfTheWindow) {
	std::unique_ptr<RunningProgram> program = start("scanlines.glslp");
	ASSERT_TRUE(program->started());
	const Lines l = watch(*program, [](const Lines &l) { return l.scanned; });
	EXPECT_TRUE(l.shown) << program->output();
	EXPECT_TRUE(l.scanned) << l.seen << "\n" << program->output();
	EXPECT_THAT(program->output(), testing::Not(HasSubstr("Failed to load shader")));
	EXPECT_THAT(program->output(), testing::Not(HasSubstr("GL ERROR")));
	program->signal(SIGTERM);
	EXPECT_EQ(0, program->waitForExit(Clock::now() + kDeadline)) << program->output();
}

// A preset whose pass lies outside its folder is refused: the warning, and the picture as it is
// without a preset.
TEST_F(ShaderPresetOnXTest, ARefusedPresetLeavesThePlainPictureAndAWarning) {
	const std::string preset = _root + "/icons/bad.glslp";
	std::ofstream(preset) << "shaders = 1\nshader0 = ../../x.glsl\n";
	std::unique_ptr<RunningProgram> program = start(preset);
	ASSERT_TRUE(program->started());
	const Lines l = watch(*program, [](const Lines &l) { return l.plain; });
	EXPECT_TRUE(l.shown) << program->output();
	EXPECT_TRUE(l.plain) << l.seen << "\n" << program->output();
	EXPECT_THAT(program->output(), HasSubstr("WARNING: Failed to load shader " + preset + "!"));
	program->signal(SIGTERM);
	EXPECT_EQ(0, program->waitForExit(Clock::now() + kDeadline)) << program->output();
}

} // namespace

#endif
