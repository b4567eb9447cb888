// The event source and the event manager on a real window: input made by xdotool under a
// virtual X server with a window manager.
#include "backends/events/default/default-events.h"
#include "backends/events/sdl/sdl-events.h"
#include "backends/keymapper/keymapper.h"
#include "common/config-manager.h"
#include "engines/running-engine.h"
#include "support/test_system.h"
#include "support/xvfb_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL_syswm.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Common;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// The screen change ID is a counter that Graphics::notifyResize raises, so a resize notice shows
// up as a new ID.
struct ScreenSystem : TestSupport::TestSystem {
	int screenId = 0;
	int getScreenChangeID() const override { return screenId; }
};

// A graphics link that draws nothing and accepts mouse positions unchanged. Both pointers must be
// set before a source uses it, as notifyResize follows system without a check; SetUp does that.
struct Graphics : SdlGraphicsLink {
	SdlWindow *window = nullptr;
	ScreenSystem *system = nullptr;
	void notifyVideoExpose() override {}
	void notifyResize(const int, const int) override { system->screenId++; }
	bool notifyMousePosition(Point &) override { return true; }
	SdlWindow *getWindow() const override { return window; }
};

class SdlOnX : public testing::Test {
protected:
	void SetUp() override {
		// The display comes first: if it cannot start, SetUp returns with previous still null and
		// videoUp false, and TearDown then leaves g_system and SDL's video alone.
		x.reset(new TestSupport::XvfbSession(96));
		if (!x->ok()) {
			if (x->mayBeSkipped())
				GTEST_SKIP() << x->error();
			FAIL() << x->error();
		}
		previous = g_system;
		g_system = &system;
		// SDL reads both variables when its video starts, so they must be set before
		// SDL_InitSubSystem.
		setenv("DISPLAY", x->display().c_str(), 1);
		setenv("SDL_VIDEODRIVER", "x11", 1);
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
		videoUp = true;
		ASSERT_TRUE(window.createOrUpdateWindow(640, 400, SDL_WINDOW_RESIZABLE));
		graphics.window = &window;
		graphics.system = &system;
		SDL_SysWMinfo info;
		// SDL_GetWindowWMInfo checks this version and fails if it is not filled in.
		SDL_VERSION(&info.version);
		ASSERT_TRUE(SDL_GetWindowWMInfo(window.getSDLWindow(), &info));
		id = std::to_string((unsigned long)info.info.x11.window);
		// With --sync xdotool returns once the window is active. The pointer is put inside the
		// window so that later clicks land on it.
		ASSERT_EQ(x->run("xdotool windowactivate --sync " + id + " mousemove --window " + id + " 1 1"), 0);
		// The window manager hands over the focus in its own time.
		waitFor([] { return SDL_GetKeyboardFocus() != nullptr; });
		// The result of the wait is dropped above, so this is where a timeout ends the test.
		ASSERT_NE(SDL_GetKeyboardFocus(), nullptr);
		// Events from creating and activating the window are gathered and thrown away, or they
		// would turn up in the first list a test compares.
		SDL_PumpEvents();
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}
	void TearDown() override {
		// The window has to go while SDL's video is still up.
		window.destroyWindow();
		if (videoUp)
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
		// Tests run later in this process get SDL's dummy driver, since x goes away with the
		// fixture.
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		if (previous)
			g_system = previous;
	}

	// Waits for an outside process's effect, at most a bounded time.
	template<class Pred>
	static bool waitFor(Pred done) {
		// Generous: on a loaded machine the window manager can take long to act on a key.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		// The condition is tried before the deadline, so one that is already met returns at once.
		// It may have effects of its own, such as reading events.
		while (!done()) {
			if (std::chrono::steady_clock::now() > deadline)
				return false;
			SDL_PumpEvents();
			// With a null event SDL leaves the queue untouched: this sleeps until something
			// arrives or 50 ms pass, and the condition does the reading.
			SDL_WaitEventTimeout(nullptr, 50);
		}
		return true;
	}

	// Runs the xdotool commands and then a Pause key, and collects what the source makes up
	// to the Pause key's release, without the Pause key.
	std::vector<std::string> input(const std::string &commands, EventSource &source) {
		// Pause goes into the same xdotool call and so follows the events of the commands. Its
		// arrival shows that they are all in, which lets a test expect an empty list without a
		// fixed delay.
		EXPECT_EQ(x->run("xdotool " + commands + " key Pause"), 0) << commands;
		std::vector<std::string> out;
		bool done = false;
		waitFor([&] {
			Event e;
			// Polling stops at the release of Pause, so whatever follows it stays for the next
			// call.
			while (!done && source.pollEvent(e)) {
				if (e.kbd.keycode == KEYCODE_PAUSE && (e.type == EVENT_KEYDOWN || e.type == EVENT_KEYUP)) {
					done = e.type == EVENT_KEYUP;
					continue;
				}
				out.push_back(describe(e));
			}
			return done;
		});
		EXPECT_TRUE(done) << commands;
		return out;
	}

	// Event types are written as numbers, so a changed enum value fails the tests too. "1 k97 a65
	// f4" is a key press with keycode 97, ascii 65 ("A") and flags 4 (Shift).
	static std::string describe(const Event &e) {
		std::string s = std::to_string((int)e.type);
		if (e.type == EVENT_KEYDOWN || e.type == EVENT_KEYUP)
			s += " k" + std::to_string((int)e.kbd.keycode) + " a" + std::to_string(e.kbd.ascii) + " f" +
			     std::to_string(e.kbd.flags);
		if (isMouseEvent(e))
			s += " " + std::to_string(e.mouse.x) + "," + std::to_string(e.mouse.y);
		return s;
	}

	// Declared first and so destroyed last: the session outlives the window and the graphics link.
	std::unique_ptr<TestSupport::XvfbSession> x;
	OSystem *previous = nullptr;
	ScreenSystem system;
	bool videoUp = false;
	SdlWindow window;
	Graphics graphics;
	std::string id;
};

TEST_F(SdlOnX, KeysMakeExactlyTheirEvents) {
	SdlEventSource source;
	struct Row {
		const char *commands;
		std::vector<std::string> events;
	};
	// The numbers pin down keycode and ascii separately: F5 gives 286 and 319, F10 gives 291 for
	// both. Ctrl+Q must stay a plain key with flag 1, and F13 and F19 must give nothing.
	const Row rows[] = {
	    {"key F5", {"1 k286 a319 f0", "2 k286 a319 f0"}},
	    {"key F10", {"1 k291 a291 f0", "2 k291 a291 f0"}},
	    {"key KP_Enter", {"1 k271 a271 f0", "2 k271 a271 f0"}},
	    {"key KP_Home", {"1 k263 a0 f0", "2 k263 a0 f0"}}, // keypad 7 without Num Lock
	    {"key a", {"1 k97 a97 f0", "2 k97 a97 f0"}},
	    // xdotool lets the modifier go first.
	    {"key shift+a", {"1 k304 a0 f4", "1 k97 a65 f4", "2 k304 a0 f0", "2 k97 a97 f0"}},
	    {"keydown shift key a keyup shift", {"1 k304 a0 f4", "1 k97 a65 f4", "2 k97 a65 f4", "2 k304 a0 f0"}},
	    {"keydown ctrl key q keyup ctrl", {"1 k306 a0 f1", "1 k113 a113 f1", "2 k113 a113 f1", "2 k306 a0 f0"}},
	    {"key F13 key F19", {}},
	    {"key BackSpace", {"1 k8 a8 f0", "2 k8 a8 f0"}},
	    {"key Scroll_Lock key x key Scroll_Lock",
	     {"1 k302 a0 f64", "2 k302 a0 f64", "1 k120 a120 f64", "2 k120 a120 f64", "1 k302 a0 f0", "2 k302 a0 f0"}},
	};
	// The rows share one source and one server, so each must end with its keys up and its locks
	// off. A lock left on would show in the flags of the next row.
	for (const Row &row : rows)
		EXPECT_THAT(input(row.commands, source), ElementsAreArray(row.events)) << row.commands;
}

TEST_F(SdlOnX, LettersOfOtherScriptsAndTextAlone) {
	SdlEventSource source;
	// The semicolon key of a Russian layout; SDL names the key by its letter.
	ASSERT_EQ(x->run("xmodmap -e 'keycode 47 = Cyrillic_zhe Cyrillic_ZHE'"), 0);
	// 1078 is U+0436, the letter itself. The keycode is 0, and the release carries no letter.
	EXPECT_THAT(input("key Cyrillic_zhe", source), ElementsAre("1 k0 a1078 f0", "2 k0 a0 f0"));
}

TEST_F(SdlOnX, KeypadSevenWithAndWithoutNumLock) {
	SdlEventSource source;
	// The keypad 7 key always writes "7": only Num Lock decides.
	ASSERT_EQ(x->run("xmodmap -e 'keycode 79 = KP_7 KP_7'"), 0);
	EXPECT_THAT(input("key KP_7", source), ElementsAre("1 k263 a0 f0", "2 k263 a0 f0"));
	// From here flag 16 is set, and the same key gives ascii 55, the digit "7". The second
	// Num_Lock clears the flag before the text event is tried.
	EXPECT_THAT(input("key Num_Lock", source), ElementsAre("1 k300 a0 f16", "2 k300 a0 f16"));
	EXPECT_THAT(input("key KP_7", source), ElementsAre("1 k263 a55 f16", "2 k263 a55 f16"));
	EXPECT_THAT(input("key Num_Lock", source), ElementsAre("1 k300 a0 f0", "2 k300 a0 f0"));
	// An input method's result comes as text without a key.
	SDL_Event text;
	memset(&text, 0, sizeof(text));
	text.type = SDL_TEXTINPUT;
	// Three UTF-8 bytes for one character, U+20AC, which is the 8364 in both events below.
	strcpy(text.text.text, "\xE2\x82\xAC");
	SDL_PushEvent(&text);
	// The pushed event is already queued when Pause is pressed, so it is read first. One text
	// event makes a press and a release.
	EXPECT_THAT(input("", source), ElementsAre("1 k0 a8364 f0", "2 k0 a8364 f0"));
}

TEST_F(SdlOnX, MouseWheelAndExtraButtons) {
	SdlEventSource source;
	struct Row {
		// A string rather than a pointer, because the first row is joined from id at run time.
		std::string commands;
		std::vector<std::string> events;
	};
	// The first row places the pointer for the others. X buttons 4 and 5 are the wheel and give
	// one event a click, without a release; 8 and 9 are the extra buttons and give pairs.
	const Row rows[] = {
	    {"mousemove --window " + id + " 100 50", {"3 100,50"}},
	    {"click 1", {"4 100,50", "5 100,50"}},
	    {"click 3", {"6 100,50", "7 100,50"}},
	    {"click 2", {"13 100,50", "14 100,50"}},
	    {"click 4", {"8 100,50"}},
	    {"click --repeat 3 5", {"9 100,50", "9 100,50", "9 100,50"}},
	    {"click 8", {"30 100,50", "31 100,50"}},
	    {"click 9", {"32 100,50", "33 100,50"}},
	};
	for (const Row &row : rows)
		EXPECT_THAT(input(row.commands, source), ElementsAreArray(row.events)) << row.commands;
}

TEST_F(SdlOnX, ResizingChangesTheScreen) {
	SdlEventSource source;
	source.setGraphicsManager(&graphics);
	// The size must differ from the 640 x 400 of SetUp, or there is no resize to report.
	const std::vector<std::string> events = input("windowsize --sync " + id + " 500 300", source);
	// Contains prints the whole list when the screen change is absent; the count then rules out a
	// second one.
	EXPECT_THAT(events, testing::Contains("11"));
	EXPECT_EQ(std::count(events.begin(), events.end(), "11"), 1);
}

struct Engine : RunningEngine {
	bool hasFeature(int) const override { return false; }
	bool isPaused() const override { return false; }
	void pauseEngine() override {}
	void resumeEngine() override {}
	void openMainMenuDialog() override {}
	void flipMute() override {}
	bool openDebugger() override { return false; }
	void toggleHotspots(bool) override {}
	void handleAutoSave() override {}
};

// Like the real message dialog, it keeps polling while it is open.
struct ModalConfirmation : ExitConfirmation {
	DefaultEventManager *manager = nullptr;
	bool answer = false;
	int asked = 0;
	bool confirm(const U32String &, const U32String &, const U32String &) override {
		// Counted before the nested polls: if one of them met the other event of the same closing
		// and asked again, asked would reach 2.
		asked++;
		Event e;
		for (int i = 0; i < 4; i++)
			manager->pollEvent(e);
		return answer;
	}
};

TEST_F(SdlOnX, ClosingThroughTheWindowManagerAsksOnce) {
	SdlEventSource source;
	source.setGraphicsManager(&graphics);
	DefaultEventManager manager(&source);
	manager.getKeymapper()->registerHardwareInputSet(createStandardHardwareInputSet(), nullptr);
	ModalConfirmation confirmation;
	confirmation.manager = &manager;
	manager.setExitConfirmation(&confirmation);
	Engine engine;
	g_runningEngine = &engine;
	ConfMan.set("confirm_exit", "true", ConfigManager::kApplicationDomain);

	// Lets input() read through the manager instead of the bare source, with the same Pause
	// marker.
	struct ManagerSource : EventSource {
		DefaultEventManager *m;
		bool pollEvent(Event &e) override { return m->pollEvent(e); }
	} polled;
	polled.m = &manager;
	// The refusal has to come first, since shouldQuit() is expected to be true once an exit is
	// confirmed.
	for (bool answer : {false, true}) {
		confirmation.asked = 0;
		confirmation.answer = answer;
		// Openbox closes the active window on Alt+F4; SDL makes a window close and a quit of it.
		ASSERT_EQ(x->run("xdotool key alt+F4"), 0);
		std::vector<std::string> events;
		EXPECT_TRUE(waitFor([&] {
			Event e;
			while (manager.pollEvent(e))
				events.push_back(describe(e));
			return confirmation.asked > 0;
		}));
		// Reads on up to a Pause key, so that a late second question or quit event is counted as
		// well.
		for (const std::string &e : input("", polled))
			events.push_back(e);
		EXPECT_EQ(confirmation.asked, 1) << answer;
		// The quit event, type 10, reaches the caller when the answer is yes and is held back when
		// it is no.
		EXPECT_EQ(std::count(events.begin(), events.end(), "10"), answer ? 1 : 0) << answer;
		EXPECT_EQ((bool)manager.shouldQuit(), answer);
	}
	// The global points at a local object and must be cleared before that goes.
	g_runningEngine = nullptr;
	ConfMan.getDomain(ConfigManager::kApplicationDomain)->erase("confirm_exit");
}

} // namespace
