// The real program on a virtual X server, as a user starts it on a desktop: a written game
// given on the command line opens the window, shows the splash and then the game's screen at
// the size of its scaler and aspect setting, quits on Ctrl+Q, and a fatal error asks its
// message box before the program ends with status 1.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "common/memstream.h"
#include "engines/logo_data.h"
#include "graphics/surface.h"
#include "image/bmp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "test/base/program_on_x.h"

namespace {

using ProgramOnX::Clock;
using ProgramOnX::kDeadline;
using testing::HasSubstr;
using TestSupport::RunningProgram;

const uint32_t kSplashBackground = 0xCC6600; // red 204, green 102, blue 0
const uint32_t kBlack = 0x000000;
// RGB565 on the way to the window costs up to 7 in a channel; the GL renderer may round.
const int kTolerance = 10;

// The program's logo as the splash shows it: centred in the window, its colours on the way
// through the 16-bit screen.
class Logo {
public:
	Logo() {
		Common::MemoryReadStream stream(kLogoBmp, kLogoBmpSize);
		if (!_decoder.loadStream(stream) || !_decoder.getSurface())
			return;
		_surface = _decoder.getSurface();
	}
	bool ok() const { return _surface != nullptr; }

	// Whether the grab shows the logo where the splash puts it; every fourth pixel is compared.
	bool shownIn(const TestSupport::XImageGrab &img) const {
		if (!_surface || img.width < _surface->w || img.height < _surface->h)
			return false;
		const int x0 = (img.width - _surface->w) / 2, y0 = (img.height - _surface->h) / 2;
		const Graphics::Palette &palette = _decoder.getPalette();
		for (int y = 0; y < _surface->h; y += 4)
			for (int x = 0; x < _surface->w; x += 4) {
				const byte index = *(const byte *)_surface->getBasePtr(x, y);
				byte r, g, b;
				palette.get(index, r, g, b);
				const uint32_t want = ((uint32_t)r << 16) | ((uint32_t)g << 8) | b;
				if (!TestSupport::closeColour(img.at(x0 + x, y0 + y), want, kTolerance))
					return false;
			}
		return true;
	}

private:
	Image::BitmapDecoder _decoder;
	const Graphics::Surface *_surface = nullptr;
};

bool uniform(const TestSupport::XImageGrab &img, uint32_t colour) {
	if (img.empty())
		return false;
	for (uint32_t p : img.pixels)
		if (!TestSupport::closeColour(p, colour, kTolerance))
			return false;
	return true;
}

// What the test saw of the program's window.
struct WindowLife {
	std::string name;
	int width = 0, height = 0;
	unsigned long id = 0;
	bool sawSplash = false;
	bool sawGameAfterSplash = false;
};

class ProgramOnXTest : public ProgramOnX::Fixture {
protected:
	ProgramOnXTest() : Fixture("xe2e") {}
	void SetUp() override {
		Fixture::SetUp();
		if (!ready())
			return;
		ASSERT_EQ(mkdir((_root + "/game").c_str(), 0755), 0);
		copyDist("translations.dat", _root + "/translations.dat");
		_game = _root + "/game/v5";
		writeGame("v5_two_rooms.txt", _game);
	}

	std::unique_ptr<RunningProgram> start(const std::vector<std::string> &args) {
		std::vector<std::string> all = {"--path=" + _game};
		all.insert(all.end(), args.begin(), args.end());
		all.push_back("monkey");
		return run(all);
	}

	// Watches the program's window until it has shown the splash and then the game's screen,
	// the program ends, or the deadline passes.
	WindowLife watch(RunningProgram &program, const Logo &logo) {
		WindowLife life;
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (Clock::now() < deadline && program.running()) {
			program.pump(10);
			for (Window w : _probe->windowsOfClass("vantrel")) {
				const TestSupport::XImageGrab img = _probe->grab(w);
				if (img.empty())
					continue;
				life.id = w;
				life.name = _probe->nameOf(w);
				life.width = img.width;
				life.height = img.height;
				if (TestSupport::closeColour(img.at(1, 1), kSplashBackground, kTolerance) && logo.shownIn(img))
					life.sawSplash = true;
				else if (life.sawSplash && expectGameScreen(img))
					life.sawGameAfterSplash = true;
			}
			if (life.sawGameAfterSplash)
				break;
		}
		return life;
	}

	// The engine's own message box comes first, drawn in the game's window: Return answers it,
	// and then the fatal error's console shows its text. Return in the console only prints a
	// new prompt.
	bool answerGameBoxThenWaitForConsole(RunningProgram &program, const std::string &text, Clock::time_point deadline) {
		while (program.running() && Clock::now() < deadline) {
			if (program.output().find(text) != std::string::npos)
				return true;
			_x->run("xdotool key Return");
			program.pump(200);
		}
		return program.output().find(text) != std::string::npos;
	}

	// The game's screen. The written game draws no room yet: the screen stays cleared to the
	// game's first palette entry, black. A game with a room picture compares its golden here.
	static bool expectGameScreen(const TestSupport::XImageGrab &img) { return uniform(img, kBlack); }

	std::string _game;
};

TEST_F(ProgramOnXTest, AWrittenGameOpensItsWindowShowsTheSplashThenItsScreenAndQuitsOnCtrlQ) {
	Logo logo;
	ASSERT_TRUE(logo.ok());
	std::unique_ptr<RunningProgram> program = start({});
	ASSERT_TRUE(program->started());
	const WindowLife life = watch(*program, logo);
	EXPECT_THAT(life.name, testing::StartsWith("The Secret of Monkey Island")) << program->output();
	// A 320 x 200 game at the default factor 2, aspect-ratio correction on.
	EXPECT_EQ(640, life.width);
	EXPECT_EQ(480, life.height);
	EXPECT_TRUE(life.sawSplash) << program->output();
	EXPECT_TRUE(life.sawGameAfterSplash) << program->output();
	ASSERT_NE(0u, life.id);

	// The global keymap reaches the real window's keys: Ctrl+Q ends the game and the program.
	char id[32];
	snprintf(id, sizeof(id), "%lu", life.id);
	EXPECT_EQ(0, _x->run(std::string("xdotool windowactivate --sync ") + id + " key ctrl+q"));
	EXPECT_EQ(0, program->waitForExit(Clock::now() + kDeadline)) << program->output();
	EXPECT_THAT(program->output(), testing::Not(HasSubstr("Error running game")));
}

// A run on X with leak checking on (in a sanitizer build) ends with status 0: the GL driver's
// and the other system libraries' own leaks are in the program's suppression list.
TEST_F(ProgramOnXTest, AWindowedRunWithLeakCheckingEndsCleanly) {
	Logo logo;
	std::unique_ptr<RunningProgram> program =
	    run({"--path=" + _game, "monkey"}, {"ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"});
	ASSERT_TRUE(program->started());
	const WindowLife life = watch(*program, logo);
	ASSERT_TRUE(life.sawGameAfterSplash) << program->output();
	char id[32];
	snprintf(id, sizeof(id), "%lu", life.id);
	EXPECT_EQ(0, _x->run(std::string("xdotool windowactivate --sync ") + id + " key ctrl+q"));
	EXPECT_EQ(0, program->waitForExit(Clock::now() + kDeadline)) << program->output();
	EXPECT_THAT(program->output(), testing::Not(HasSubstr("LeakSanitizer")));
}

// Alt+S puts the screenshot into the desktop's pictures folder that user-dirs.dirs names, not
// into the working folder.
TEST_F(ProgramOnXTest, AltSWritesTheScreenshotIntoThePicturesFolder) {
	ASSERT_EQ(0, mkdir((_root + "/home/Pictures").c_str(), 0755));
	std::ofstream(_root + "/config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
	                                                << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
	Logo logo;
	std::unique_ptr<RunningProgram> program = start({});
	ASSERT_TRUE(program->started());
	const WindowLife life = watch(*program, logo);
	ASSERT_TRUE(life.sawGameAfterSplash) << program->output();

	const std::string shot = _root + "/home/Pictures/Vantrel Screenshots/vantrel-monkey-00000.bmp";
	char id[32];
	snprintf(id, sizeof(id), "%lu", life.id);
	EXPECT_EQ(0, _x->run(std::string("xdotool windowactivate --sync ") + id + " key alt+s"));
	const Clock::time_point deadline = Clock::now() + kDeadline;
	struct stat st;
	while (stat(shot.c_str(), &st) != 0 && program->running() && Clock::now() < deadline)
		program->pump(50);
	EXPECT_EQ(0, stat(shot.c_str(), &st)) << program->output();
	EXPECT_NE(0, stat((_root + "/vantrel-monkey-00000.bmp").c_str(), &st)) << "written into the working folder";
	program->signal(SIGTERM);
	EXPECT_EQ(0, program->waitForExit(Clock::now() + kDeadline)) << program->output();
}

TEST_F(ProgramOnXTest, TheWindowHasTheSizeOfTheScalerAndTheAspectSetting) {
	Logo logo;
	struct Case {
		std::vector<std::string> args;
		int width, height;
	};
	const Case cases[] = {
	    {{"--scale-factor=1"}, 320, 240},
	    {{"--scaler=advmame", "--scale-factor=2"}, 640, 480}, // twice the window of factor 1
	    {{"--scaler=normal", "--scale-factor=3", "--no-aspect-ratio"}, 960, 600},
	    {{"--scaler=advmame", "--scale-factor=3"}, 960, 720},
	    {{"--scaler=hq", "--scale-factor=2"}, 640, 480},
	    {{"--scaler=hq", "--scale-factor=3", "--no-aspect-ratio"}, 960, 600},
	};
	for (const Case &c : cases) {
		std::string label;
		for (const std::string &a : c.args)
			label += a + " ";
		SCOPED_TRACE(label);
		std::unique_ptr<RunningProgram> program = start(c.args);
		ASSERT_TRUE(program->started());
		const WindowLife life = watch(*program, logo);
		EXPECT_TRUE(life.sawGameAfterSplash) << program->output();
		EXPECT_EQ(c.width, life.width);
		EXPECT_EQ(c.height, life.height);
		EXPECT_THAT(program->output(), testing::Not(HasSubstr("is not available"))) << program->output();
		program->signal(SIGTERM);
		EXPECT_EQ(0, program->waitForExit(Clock::now() + kDeadline)) << program->output();
	}
}

// A fatal error while the game runs opens the debugger's console with the error's text, and
// the program waits in it: left with Escape, the program ends with status 1.
TEST_F(ProgramOnXTest, AFatalErrorOpensTheConsoleWithItsTextAndLeavingItEndsWithStatusOne) {
	ASSERT_EQ(0, unlink((_game + "/monkey.001").c_str()));
	const std::string shown = "ERROR: Cannot find file: 'monkey.001'!";
	std::unique_ptr<RunningProgram> program = start({});
	ASSERT_TRUE(program->started());
	const Clock::time_point deadline = Clock::now() + kDeadline;
	ASSERT_TRUE(answerGameBoxThenWaitForConsole(*program, shown, deadline)) << program->output();
	EXPECT_TRUE(program->running()) << "the program waits in the console";
	// Keys are ignored while the console slides in; an Escape that came too early is sent again.
	while (program->running() && Clock::now() < deadline) {
		_x->run("xdotool key Escape");
		program->endsBefore(std::min(deadline, Clock::now() + std::chrono::seconds(2)));
	}
	EXPECT_EQ(1, program->waitForExit(deadline)) << program->output();
	EXPECT_THAT(program->output(), HasSubstr("Cannot find file: 'monkey.001'!"));

	// Nobody answers: a termination signal still ends the program.
	program = start({});
	ASSERT_TRUE(program->started());
	ASSERT_TRUE(answerGameBoxThenWaitForConsole(*program, shown, Clock::now() + kDeadline)) << program->output();
	program->signal(SIGTERM);
	EXPECT_TRUE(program->endsBefore(Clock::now() + kDeadline));
}

// SDL's dummy driver with an X display at hand: the fatal error shows no box (its window is
// none X has) and the program ends with status 1 and the error's text.
TEST_F(ProgramOnXTest, AFatalErrorOnTheDummyDriverEndsWithStatusOneAndNoBox) {
	ASSERT_EQ(0, unlink((_game + "/monkey.001").c_str()));
	std::unique_ptr<RunningProgram> program = run({"--path=" + _game, "monkey"}, {"SDL_VIDEODRIVER=dummy"});
	ASSERT_TRUE(program->started());
	EXPECT_EQ(1, program->waitForExit(Clock::now() + kDeadline)) << program->output();
	EXPECT_THAT(program->output(), HasSubstr("Cannot find file: 'monkey.001'!"));
	// An AddressSanitizer build ends a crash with status 1 too.
	EXPECT_THAT(program->output(), testing::Not(HasSubstr("SEGV")));
}

// A target whose folder holds no game: the error is shown in a real box in the program's
// window; Escape closes it, the program goes back to the launcher, and Escape there quits with
// the failure's status.
TEST_F(ProgramOnXTest, AFailedStartShowsItsErrorInABoxThenTheLauncher) {
	std::unique_ptr<RunningProgram> program = start({"--path=" + _root + "/home"});
	ASSERT_TRUE(program->started());
	const Clock::time_point deadline = Clock::now() + kDeadline;
	bool boxShown = false;
	Window window = 0;
	while (!boxShown && Clock::now() < deadline && program->running()) {
		program->pump(20);
		for (Window w : _probe->windowsOfClass("vantrel")) {
			const TestSupport::XImageGrab img = _probe->grab(w);
			// The box draws over the cleared screen: the window is no longer one colour.
			if (!img.empty() && !uniform(img, img.at(0, 0))) {
				boxShown = true;
				window = w;
			}
		}
	}
	ASSERT_TRUE(boxShown) << program->output();
	EXPECT_THAT(program->output(), HasSubstr("Error running game: Game data not found"));
	EXPECT_TRUE(program->running()) << "the program waits for the box";
	char id[32];
	snprintf(id, sizeof(id), "%lu", window);
	while (program->running() && Clock::now() < deadline) {
		// Escape closes the box, then quits the launcher: a lost key is sent again.
		_x->run(std::string("xdotool windowactivate --sync ") + id + " key Escape");
		program->endsBefore(std::min(deadline, Clock::now() + std::chrono::seconds(2)));
	}
	EXPECT_EQ(1, program->waitForExit(deadline)) << program->output();
	EXPECT_THAT(program->output(), testing::Not(HasSubstr("the launcher needs a window")));
}

} // namespace

#endif
