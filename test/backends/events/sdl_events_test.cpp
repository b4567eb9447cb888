/*
 * The first tests check the translation of SDL keys and text through static functions and tables.
 * The rest place handmade events in SDL's real queue, poll them through SdlEventSource and compare
 * the results as short strings. Only the graphics manager and the system object are fakes: the
 * first changes or refuses mouse positions and notes resizes, the second holds the screen-change
 * id that the source watches. SDL's queue and modifier state are global, so the fixture clears
 * both before a test starts.
 */
#include "backends/events/sdl/sdl-events.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Common;
using testing::ElementsAre;

namespace {

// Codes are compared as plain numbers, so a shifted value in the key enumeration fails here too.
TEST(SdlKeyTranslation, KeyCodes) {
	struct Row {
		SDL_Keycode sdl;
		int code;
	};
	// F13 to F18 continue after F12 up to 299, and F19 onwards has no code. SDL names letter keys
	// in lower case, so 'A' is not a key. Unknown and negative values must give 0 and not index
	// outside a table.
	const Row rows[] = {
	    {SDLK_BACKSPACE, 8},
	    {SDLK_TAB, 9},
	    {SDLK_RETURN, 13},
	    {SDLK_ESCAPE, 27},
	    {SDLK_SPACE, 32},
	    {SDLK_AT, 64},
	    {SDLK_LEFTBRACKET, 91},
	    {SDLK_BACKQUOTE, 96},
	    {SDLK_a, 97},
	    {SDLK_z, 122},
	    {SDLK_DELETE, 127},
	    {'A', 0},
	    {1, 0},
	    {SDLK_F1, 282},
	    {SDLK_F12, 293},
	    {SDLK_F13, 294},
	    {SDLK_F18, 299},
	    {SDLK_F19, 0},
	    {SDLK_F24, 0},
	    {SDLK_KP_0, 256},
	    {SDLK_KP_1, 257},
	    {SDLK_KP_9, 265},
	    {SDLK_KP_EQUALS, 272},
	    {SDLK_UP, 273},
	    {SDLK_PAGEDOWN, 281},
	    {SDLK_NUMLOCKCLEAR, 300},
	    {SDLK_SCROLLLOCK, 302},
	    {SDLK_LALT, 308},
	    {SDLK_LGUI, 311},
	    {SDLK_APPLICATION, 314},
	    {SDLK_HELP, 315},
	    {SDLK_MENU, 319},
	    {SDLK_PAUSE, 19},
	    {SDLK_CLEAR, 12},
	    {SDLK_MUTE, 0},
	    {SDLK_VOLUMEDOWN, 327},
	    {SDLK_AUDIOPLAY, 353},
	    {SDLK_AUDIOMUTE, 354},
	    {SDLK_AUDIOFASTFORWARD, 356},
	    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_GRAVE), 176},
	    {SDLK_UNKNOWN, 0},
	    {0x40000FFF, 0},
	    {-5, 0},
	};
	for (const Row &r : rows)
		EXPECT_EQ((int)SdlEventSource::translateKeyCode(r.sdl), r.code) << r.sdl;
}

TEST(SdlKeyTranslation, AsciiRules) {
	struct Row {
		SDL_Keycode key;
		Uint16 mod;
		// The text that came with the key, or 0 if there was none.
		uint16 unicode;
		int ascii;
	};
	// F5 has key code 286 but gives 319, and F9 goes from 290 to 323, both 33 higher, while F10
	// keeps its 291. Text is preferred if it qualifies; otherwise the key decides, with Shift
	// making a letter a capital: SDLK_a with the euro sign gives 97, or 65 with Shift.
	const Row rows[] = {
	    {SDLK_a, 0, 'a', 97},
	    {SDLK_a, KMOD_LSHIFT, 'A', 65},
	    {SDLK_a, KMOD_RSHIFT, 0, 65}, // a release has no text: the key decides
	    {SDLK_F5, 0, 0, 319},
	    {SDLK_F9, 0, 0, 323},
	    {SDLK_F10, 0, 0, 291},
	    {SDLK_F13, 0, 0, 294},    // F10 to F18 are themselves
	    {SDLK_CAPSLOCK, 0, 0, 0}, // lock, modifier and media keys give nothing
	    {SDLK_KP_7, KMOD_NUM, '7', 55},
	    {SDLK_KP_7, 0, 0, 0},
	    {SDLK_KP_ENTER, 0, '\r', 271},
	    {SDLK_UP, 0, 0, 273},
	    {SDLK_LSHIFT, KMOD_LSHIFT, 0, 0},
	    {SDLK_UNKNOWN, 0, 0x20AC, 0x20AC}, // an unknown key passes its text, above 0xFF too
	    {SDLK_UNKNOWN, KMOD_CTRL, 0x20AC, 0x20AC},
	    {SDLK_a, 0, 0x436, 0x436}, // Cyrillic
	    {SDLK_a, 0, 0x5D0, 0x5D0}, // Hebrew
	    {SDLK_a, 0, 0x20AC, 97},   // other text from 0x100: the key decides
	    {SDLK_a, KMOD_LSHIFT, 0x20AC, 65},
	    {SDLK_a, KMOD_LCTRL, 0x436, 97}, // with Ctrl or Alt only text below 0x7F counts
	    {SDLK_e, KMOD_RALT, 0xE9, 101},
	    {SDLK_e, KMOD_RALT | KMOD_LCTRL, 0xE9, 101},
	    {SDLK_q, KMOD_LCTRL, 'q', 113},
	    {SDLK_e, 0, 0xE9, 0xE9}, // below 0x100 without Ctrl or Alt
	    {SDLK_RETURN, 0, '\r', 13},
	    {SDLK_BACKSPACE, 0, 8, 8},
	};
	for (const Row &r : rows) {
		EXPECT_EQ(SdlEventSource::computeAscii(r.key, r.mod, r.unicode), r.ascii) << r.key << " " << r.unicode;
	}
}

TEST(SdlKeyTranslation, FirstCodePointOfUtf8) {
	struct Row {
		const char *text;
		uint32 cp;
	};
	// 0 stands for empty and broken text alike. Besides the marked rows, that covers a lone
	// continuation byte, the surrogate 0xD800, 0x110000 just past the last code point, and lead
	// bytes that UTF-8 does not allow. Text after the first character is ignored.
	const Row rows[] = {
	    {"", 0},
	    {"a", 'a'},
	    {"\xD0\xB6", 0x436},
	    {"\xE2\x82\xAC!", 0x20AC},
	    {"\xF0\x9F\x98\x80", 0x1F600},
	    {"\x80", 0},
	    {"\xC0\xAF", 0}, // overlong
	    {"\xED\xA0\x80", 0},
	    {"\xF4\x90\x80\x80", 0},
	    {"\xD0", 0}, // cut short
	    {"\xE2\x82", 0},
	    {"\xFF", 0},
	    {"\xF8\x88\x80\x80\x80", 0},
	};
	for (const Row &r : rows)
		EXPECT_EQ(SdlEventSource::firstCodePoint(r.text), r.cp) << r.text;
	// Null counts as empty text.
	EXPECT_EQ(SdlEventSource::firstCodePoint(nullptr), 0u);
}

// A system object whose screen-change id a test moves.
struct ScreenSystem : TestSupport::TestSystem {
	int screenId = 0;
	int getScreenChangeID() const override { return screenId; }
};

// The active graphics manager as the source sees it.
struct FakeGraphics : SdlGraphicsLink {
	SdlWindow *window = nullptr;
	bool accept = true;
	int exposes = 0;
	std::vector<std::pair<int, int>> resizes;
	ScreenSystem *system = nullptr;
	void notifyVideoExpose() override { exposes++; }
	void notifyResize(const int width, const int height) override {
		resizes.push_back(std::make_pair(width, height));
		// A resize changes the screen, so the id moves with it and the source has a change to
		// report.
		if (system)
			system->screenId++;
	}
	// Halving makes it visible that a position went through the manager: 100,60 arrives as 50,30.
	// A false answer makes the source drop the event.
	bool notifyMousePosition(Point &mouse) override {
		mouse.x /= 2;
		mouse.y /= 2;
		return accept;
	}
	SdlWindow *getWindow() const override { return window; }
};

class SdlEventSourceTest : public testing::Test {
protected:
	void SetUp() override {
		previous = g_system;
		g_system = &system;
		// SDL needs its video part running before a window can be made, and TearDown undoes the
		// two in reverse order.
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
		ASSERT_TRUE(window.createOrUpdateWindow(640, 400, 0));
		// The link is prepared here but not given to the source. Tests call setGraphicsManager
		// themselves, so the time before a manager exists can be tested too.
		graphics.window = &window;
		graphics.system = &system;
		// Creating the window queues events of its own, which would otherwise appear in the first
		// drain.
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		SDL_SetModState(KMOD_NONE);
	}
	void TearDown() override {
		// SDL keeps its modifiers across video sessions: the next test starts without them.
		SDL_SetModState(KMOD_NONE);
		window.destroyWindow();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		g_system = previous;
	}

	// SDL copies the event into its queue, so a local one is enough. An answer other than 1 means
	// that it was filtered out or failed.
	void push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }
	// The modifiers are stored in the event itself. Pushing it does not change SDL's global
	// modifier state, which tests set separately.
	void pushKey(Uint32 type, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) {
		SDL_Event ev;
		memset(&ev, 0, sizeof(ev));
		ev.type = type;
		ev.key.keysym.sym = sym;
		ev.key.keysym.mod = mod;
		ev.key.repeat = repeat;
		ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
		push(ev);
	}
	void pushText(const char *text) {
		SDL_Event ev;
		memset(&ev, 0, sizeof(ev));
		ev.type = SDL_TEXTINPUT;
		// The buffer was zeroed and its last byte is left alone, so text that is too long is cut
		// but still terminated.
		strncpy(ev.text.text, text, sizeof(ev.text.text) - 1);
		push(ev);
	}
	// The window id is a parameter so that a test can also send events for a window that is not
	// ours.
	void pushWindow(Uint8 sub, Uint32 id, int data1 = 0, int data2 = 0) {
		SDL_Event ev;
		memset(&ev, 0, sizeof(ev));
		ev.type = SDL_WINDOWEVENT;
		ev.window.event = sub;
		ev.window.windowID = id;
		ev.window.data1 = data1;
		ev.window.data2 = data2;
		push(ev);
	}
	void pushWheel(Sint32 y, int x = 10, int yPos = 20) {
		SDL_Event ev;
		memset(&ev, 0, sizeof(ev));
		ev.type = SDL_MOUSEWHEEL;
		ev.wheel.y = y;
		ev.wheel.mouseX = x;
		ev.wheel.mouseY = yPos;
		push(ev);
	}
	void pushButton(Uint32 type, Uint8 button, int x, int y) {
		SDL_Event ev;
		memset(&ev, 0, sizeof(ev));
		ev.type = type;
		ev.button.button = button;
		ev.button.x = x;
		ev.button.y = y;
		push(ev);
	}
	std::vector<Event> drain() {
		std::vector<Event> out;
		Event e;
		// Relies on the source skipping events it has no use for: false has to mean that the queue
		// is empty, or events behind an ignored one would be missed.
		while (source.pollEvent(e))
			out.push_back(e);
		return out;
	}
	// Gives the type number, then for keys the code, ascii, flags and "r" for a repeat, and for
	// mouse events the position. Shift+A pressed reads "1 k97 a65 f4"; a quit is just "10".
	static std::vector<std::string> describe(const std::vector<Event> &events) {
		std::vector<std::string> out;
		for (const Event &e : events) {
			std::string s = std::to_string((int)e.type);
			if (e.type == EVENT_KEYDOWN || e.type == EVENT_KEYUP)
				s += " k" + std::to_string((int)e.kbd.keycode) + " a" + std::to_string(e.kbd.ascii) + " f" +
				     std::to_string(e.kbd.flags) + (e.kbdRepeat ? " r" : "");
			if (isMouseEvent(e))
				s += " " + std::to_string(e.mouse.x) + "," + std::to_string(e.mouse.y);
			out.push_back(s);
		}
		return out;
	}

	OSystem *previous = nullptr;
	ScreenSystem system;
	SdlWindow window;
	FakeGraphics graphics;
	SdlEventSource source;
};

TEST_F(SdlEventSourceTest, AKeyPressTakesItsTextAndTextAloneIsAKey) {
	SDL_SetModState(KMOD_LSHIFT);
	pushKey(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT);
	pushText("A");
	pushKey(SDL_KEYUP, SDLK_a, KMOD_LSHIFT);
	pushText("\xD0\xB6");         // an input method's result, no key
	pushText("");                 // empty text: nothing
	pushText("\xC3");             // broken text: nothing
	pushText("\xF0\x9F\x98\x80"); // beyond 16 bits: no character rather than another one
	pushKey(SDL_KEYDOWN, SDLK_UNKNOWN);
	pushText("\xF0\x9F\x98\x80");
	// The "A" is merged into its key press. The Cyrillic letter (0x436 = 1078) has no key, so it
	// becomes a press and a release with code 0 and SDL's current Shift. The unknown key is still
	// reported, with its own empty modifiers and no character.
	EXPECT_THAT(describe(drain()),
	            ElementsAre("1 k97 a65 f4", "2 k97 a65 f4", "1 k0 a1078 f4", "2 k0 a1078 f4", "1 k0 a0 f0"));
}

TEST_F(SdlEventSourceTest, RepeatsAndScrollLock) {
	pushKey(SDL_KEYDOWN, SDLK_F5, 0, 1);
	pushKey(SDL_KEYDOWN, SDLK_SCROLLLOCK);
	pushKey(SDL_KEYUP, SDLK_SCROLLLOCK);
	pushKey(SDL_KEYDOWN, SDLK_x);
	pushKey(SDL_KEYDOWN, SDLK_SCROLLLOCK);
	pushKey(SDL_KEYUP, SDLK_x);
	pushKey(SDL_KEYDOWN, SDLK_F19);
	// Scroll Lock switches flag 64 on its press, and its release changes nothing. The second press
	// switches it off while x is held, so x goes down with the flag and comes up without it.
	EXPECT_THAT(describe(drain()), ElementsAre("1 k286 a319 f0 r", "1 k302 a0 f64", "2 k302 a0 f64", "1 k120 a120 f64",
	                                           "1 k302 a0 f0", "2 k120 a120 f0", "1 k0 a0 f0"));
}

// A burst of keys is read after SDL has seen all of it: each key keeps its own modifiers.
TEST_F(SdlEventSourceTest, KeysCarryTheirOwnModifiers) {
	SDL_SetModState(KMOD_NONE);
	pushKey(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
	pushKey(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL | KMOD_NUM);
	pushKey(SDL_KEYUP, SDLK_LCTRL, KMOD_NUM);
	pushKey(SDL_KEYUP, SDLK_q, KMOD_NUM | KMOD_CAPS | KMOD_RGUI | KMOD_RALT | KMOD_MODE);
	SDL_SetModState(KMOD_LSHIFT); // what text without a key gets
	pushText("x");
	// Ctrl is 1 and Num is 16, hence 17 for q. The last release has 58 = 2 + 8 + 16 + 32, four
	// bits for Alt, GUI, Num and Caps, which leaves none for KMOD_MODE.
	EXPECT_THAT(describe(drain()), ElementsAre("1 k306 a0 f1", "1 k113 a113 f17", "2 k306 a0 f16", "2 k113 a113 f58",
	                                           "1 k0 a120 f4", "2 k0 a120 f4"));
}

TEST_F(SdlEventSourceTest, WheelNotchesAndHugeAmounts) {
	pushWheel(3, 30, 40);
	pushWheel(0);
	pushWheel(-1, 2, 4);
	// The smallest 32-bit value has no positive counterpart, so turning it into a count by
	// negating it would overflow.
	pushWheel(INT32_MIN);
	pushWheel(1000000);
	// Each notch becomes an event of its own at the same position: 3 gives three times type 8, -1
	// gives one of type 9, and 0 gives nothing. The huge amounts are refused as a whole instead of
	// flooding the queue.
	EXPECT_THAT(describe(drain()), ElementsAre("8 30,40", "8 30,40", "8 30,40", "9 2,4"));
	std::vector<std::string> warnings;
	for (const TestSupport::LogLine &line : system.logLines())
		if (line.type == LogMessageType::kWarning)
			warnings.push_back(line.text);
	EXPECT_THAT(warnings, ElementsAre("WARNING: Ignoring a mouse wheel motion of -2147483648 notches!\n",
	                                  "WARNING: Ignoring a mouse wheel motion of 1000000 notches!\n"));
}

TEST_F(SdlEventSourceTest, MouseThroughTheGraphicsManager) {
	pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 100, 60);
	// Button 9 has no counterpart and disappears. Without a manager, the position of the other
	// event passes unchanged.
	pushButton(SDL_MOUSEBUTTONUP, 9, 1, 1);
	EXPECT_THAT(describe(drain()), ElementsAre("30 100,60"));
	source.setGraphicsManager(&graphics);
	pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 100, 60);
	EXPECT_THAT(describe(drain()), ElementsAre("33 50,30"));
	graphics.accept = false;
	pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 60);
	EXPECT_TRUE(drain().empty());
	// A faked warp is already in the caller's coordinates: it is neither halved nor refused,
	// although the manager still answers false.
	source.fakeWarpMouse(7, 8);
	EXPECT_THAT(describe(drain()), ElementsAre("3 7,8"));
}

TEST_F(SdlEventSourceTest, WindowEventsOfOurWindowOnly) {
	const Uint32 id = SDL_GetWindowID(window.getSDLWindow());
	pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, id, 800, 500); // no manager yet: dropped
	pushWindow(SDL_WINDOWEVENT_CLOSE, id);
	EXPECT_THAT(describe(drain()), ElementsAre("10"));
	EXPECT_TRUE(graphics.resizes.empty());

	source.setGraphicsManager(&graphics);
	// Another id must neither quit the program nor reach the manager, so just one resize is
	// recorded below.
	pushWindow(SDL_WINDOWEVENT_CLOSE, id + 100);
	pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, id + 100, 1, 1);
	pushWindow(SDL_WINDOWEVENT_EXPOSED, id);
	pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, id, 800, 500);
	pushWindow(SDL_WINDOWEVENT_MOVED, id, 5, 5);
	pushWindow(SDL_WINDOWEVENT_FOCUS_LOST, id);
	pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED, id);
	// The resize moved the screen id, which is reported as 11 ahead of the focus events queued
	// behind it. The expose and move events give the caller nothing.
	EXPECT_THAT(describe(drain()), ElementsAre("11", "37", "36"));
	EXPECT_EQ(graphics.exposes, 1);
	EXPECT_EQ(graphics.resizes, (std::vector<std::pair<int, int>>{{800, 500}}));

	// A change of screen made elsewhere is told once, on the next poll.
	system.screenId = 50;
	EXPECT_THAT(describe(drain()), ElementsAre("11"));
}

TEST_F(SdlEventSourceTest, QuitClipboardAndDroppedFiles) {
	SDL_Event ev;
	memset(&ev, 0, sizeof(ev));
	ev.type = SDL_QUIT;
	push(ev);
	ev.type = SDL_CLIPBOARDUPDATE;
	push(ev);
	ev.type = SDL_DROPFILE;
	// SDL expects the receiver of a drop event to release the name with SDL_free, so it must come
	// from SDL's allocator and not be a literal.
	ev.drop.file = SDL_strdup("/games/room.lfl");
	push(ev);
	ev.type = SDL_JOYBUTTONDOWN; // no joystick is open
	push(ev);
	const std::vector<Event> out = drain();
	// The joystick press leaves no trace, and the other three keep their order.
	EXPECT_THAT(describe(out), ElementsAre("10", "27", "23"));
	EXPECT_STREQ(out[2].path.c_str(), "/games/room.lfl");
}

} // namespace
