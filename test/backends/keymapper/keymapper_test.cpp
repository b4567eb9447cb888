/*
 * Checks which events a Keymapper lets out for the events that go in. The fixture joins a feed,
 * the keymapper and a recorder in one dispatcher; a test binds actions with keymap(), pushes
 * events with run() and compares the recorded list, mostly as short strings from names(). The
 * tests set the clock themselves: at() moves it and dispatches with nothing new, so what it
 * returns was held over from earlier input. Hardware inputs have to be registered before a keymap
 * is added for its default bindings to take hold.
 */
#include "backends/keymapper/keymapper.h"

#include "../event_feed.h"
#include "support/log_capture.h"
#include "support/null_event_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace Common;
using testing::ElementsAre;

namespace {

// Events fed in as if from the platform, through the keymapper, to a recorder; on the
// test clock of a fresh system object.
class KeymapperTest : public testing::Test {
protected:
	typedef TestSupport::EventFeed Feed;
	struct Recorder : EventObserver {
		std::vector<Event> events;
		bool notifyEvent(const Event &event) override {
			events.push_back(event);
			return true;
		}
	};

	TestSupport::LogCapture log;
	TestSupport::NullEventManager manager;
	Feed feed;
	Recorder recorder;
	Keymapper *keymapper;

	KeymapperTest() {
		// The configuration is a singleton that outlives the fixture, so bindings stored by one
		// test, such as keymap_global_ACT, would otherwise reach the next.
		ConfMan.getDomain(ConfigManager::kKeymapperDomain)->clear();
		// Not deleted by the fixture: the dispatcher is given true with it, while the feed and the
		// recorder, being members, are registered with false.
		keymapper = new Keymapper(&manager);
		manager.getDispatcher()->registerSource(&feed, false);
		manager.getDispatcher()->registerMapper(keymapper, true);
		manager.getDispatcher()->registerObserver(&recorder, 0, false);
		keymapper->registerHardwareInputSet(createStandardHardwareInputSet(true), nullptr);
	}
	~KeymapperTest() override { ConfMan.getDomain(ConfigManager::kKeymapperDomain)->clear(); }

	// A keymap of one action per entry: id, default input, the event it emits.
	Keymap *keymap(Keymap::KeymapType type, const char *id, std::vector<std::pair<const char *, Event>> actions,
	               const char *input = nullptr) {
		Keymap *k = new Keymap(type, id, id);
		for (auto &a : actions) {
			Action *action = new Action(a.first, U32String(a.first));
			// With no input given, each action's id doubles as the name of its default input; an
			// input that is given applies to every action in the keymap.
			action->addDefaultInputMapping(input ? input : a.first);
			action->event = a.second;
			k->addAction(action);
		}
		return k;
	}
	void addGame(Keymap *k) {
		// The domain has to be active before the keymap is added, because addGameKeymap() ends the
		// program when no game is loaded.
		ConfMan.addGameDomain("game");
		ConfMan.setActiveDomain("game");
		keymapper->addGameKeymap(k);
	}

	std::vector<Event> run(const std::vector<Event> &in) {
		recorder.events.clear();
		for (const Event &e : in)
			feed.events.push_back(e);
		manager.getDispatcher()->dispatch();
		return recorder.events;
	}
	std::vector<Event> run(const Event &e) { return run(std::vector<Event>{e}); }
	std::vector<Event> at(uint32 millis) {
		log.system().setMillis(millis);
		return run(std::vector<Event>());
	}

	static Event typed(EventType type) {
		Event e;
		e.type = type;
		return e;
	}
	static Event key(EventType type, KeyCode code, byte flags = 0, bool repeat = false) {
		Event e = typed(type);
		e.kbd = KeyState(code, 0, flags);
		e.kbdRepeat = repeat;
		return e;
	}
	static Event custom(uint32 code) {
		Event e = typed(EVENT_CUSTOM_ENGINE_ACTION_START);
		e.customType = code;
		return e;
	}
	static Event axis(uint8 number, int16 position) {
		Event e = typed(EVENT_JOYAXIS_MOTION);
		e.joystick.axis = number;
		e.joystick.position = position;
		return e;
	}
	// Reduces each event to its type number, with the custom code or key code appended where there
	// is one: a start of custom action 7 reads 20:7, its end 21:7, and an unmapped press of x
	// reads 1:120.
	static std::vector<std::string> names(const std::vector<Event> &events) {
		std::vector<std::string> out;
		for (const Event &e : events) {
			std::string s = std::to_string((int)e.type);
			if (e.type == EVENT_CUSTOM_ENGINE_ACTION_START || e.type == EVENT_CUSTOM_ENGINE_ACTION_END)
				s += ":" + std::to_string(e.customType);
			if (e.type == EVENT_KEYDOWN || e.type == EVENT_KEYUP)
				s += ":" + std::to_string((int)e.kbd.keycode);
			out.push_back(s);
		}
		return out;
	}
};

TEST_F(KeymapperTest, GameExactHidesGlobalAndGlobalExactBeatsGamePartial) {
	struct Case {
		const char *gameInput;
		const char *globalInput;
		byte pressedFlags;
		std::vector<std::string> fired;
	};
	const Case cases[] = {
	    {"C+s", "C+s", KBD_CTRL, {"20:1"}}, // both exact: the game's
	    {"s", "C+s", KBD_CTRL, {"20:2"}},   // game partial, global exact
	    {"s", "s", KBD_CTRL, {"20:1"}},     // both partial: the game's
	    {"F1", "s", KBD_CTRL, {"20:2"}},    // only the global matches
	    {"F1", "F2", KBD_CTRL, {"1:115"}},  // nothing: the key itself
	};
	for (const Case &c : cases) {
		// clear() drops the hardware inputs too, so they are registered again before the case's
		// keymaps are added. Without them neither default would bind and the plain key, 1:115,
		// would come out in every case.
		keymapper->cleanupGameKeymaps();
		keymapper->clear();
		keymapper->registerHardwareInputSet(createStandardHardwareInputSet(), nullptr);
		addGame(keymap(Keymap::kKeymapTypeGame, "game-keys", {{"GAME", custom(1)}}, c.gameInput));
		keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "global", {{"GLOB", custom(2)}}, c.globalInput));
		// The key pressed is always Ctrl+s. A binding to C+s matches it exactly, one to s only
		// partially since Ctrl is left over, and one to F1 or F2 not at all.
		EXPECT_EQ(names(run(key(EVENT_KEYDOWN, KEYCODE_s, c.pressedFlags))), c.fired)
		    << c.gameInput << " / " << c.globalInput;
	}
}

TEST_F(KeymapperTest, TwoExactGameKeymapsBothFireInOrderAndGuiKeymapsFollowTheType) {
	addGame(keymap(Keymap::kKeymapTypeGame, "first", {{"ONE", custom(1)}}, "F1"));
	keymapper->addGameKeymap(keymap(Keymap::kKeymapTypeGame, "second", {{"TWO", custom(2)}}, "F1"));
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGui, "gui", {{"GUI", custom(3)}}, "F1"));
	EXPECT_THAT(names(run(key(EVENT_KEYDOWN, KEYCODE_F1))), ElementsAre("20:1", "20:2"));
	keymapper->setEnabledKeymapType(Keymap::kKeymapTypeGui);
	EXPECT_THAT(names(run(key(EVENT_KEYDOWN, KEYCODE_F1))), ElementsAre("20:3"));
	keymapper->setEnabledKeymapType(Keymap::kKeymapTypeGame);
	keymapper->setKeymapEnabledById("first", false);
	EXPECT_THAT(names(run(key(EVENT_KEYDOWN, KEYCODE_F1))), ElementsAre("20:2"));
	keymapper->disableGameKeymaps();
	EXPECT_THAT(names(run(key(EVENT_KEYDOWN, KEYCODE_F1))), ElementsAre("1:282"));
	keymapper->cleanupGameKeymaps();
	EXPECT_EQ(keymapper->getKeymap("first"), nullptr);
	EXPECT_NE(keymapper->getKeymap("gui"), nullptr);
}

TEST_F(KeymapperTest, AHeldKeyStartsOnceAndEndsOnce) {
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "global", {{"ACT", custom(7)}}, "x"));
	EXPECT_THAT(names(run({key(EVENT_KEYDOWN, KEYCODE_x), key(EVENT_KEYDOWN, KEYCODE_x, 0, true),
	                       key(EVENT_KEYDOWN, KEYCODE_x, 0, true), key(EVENT_KEYUP, KEYCODE_x)})),
	            ElementsAre("20:7", "21:7"));

	// Set on the action already in place, with no reload of the bindings. The repeat then gives
	// another start, but the release still gives a single end.
	keymapper->getKeymap("global")->actionById("ACT")->triggerOnKeyRepeat = true;
	EXPECT_THAT(names(run({key(EVENT_KEYDOWN, KEYCODE_x), key(EVENT_KEYDOWN, KEYCODE_x, 0, true),
	                       key(EVENT_KEYUP, KEYCODE_x)})),
	            ElementsAre("20:7", "20:7", "21:7"));
}

TEST_F(KeymapperTest, AKeyActionCarriesTheRepeatFlag) {
	Event space = key(EVENT_KEYDOWN, KEYCODE_SPACE);
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "global", {{"SKIP", space}}, "x"));
	keymapper->getKeymap("global")->actionById("SKIP")->triggerOnKeyRepeat = true;
	// A repeat arrives with no first press before it. The template event has kbdRepeat false, so
	// the true in the result can only come from the incoming key.
	const std::vector<Event> out = run(key(EVENT_KEYDOWN, KEYCODE_x, 0, true));
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(out[0].kbd.keycode, KEYCODE_SPACE);
	EXPECT_TRUE(out[0].kbdRepeat);
	EXPECT_THAT(names(run(key(EVENT_KEYUP, KEYCODE_x))), ElementsAre("2:32"));
}

// An instant input's start goes out at once; its end follows after the hold, never first.
TEST_F(KeymapperTest, AWheelNotchHoldsTheActionForItsDelay) {
	keymapper->addGlobalKeymap(
	    keymap(Keymap::kKeymapTypeGlobal, "global", {{"KEY", key(EVENT_KEYDOWN, KEYCODE_a)}}, "MOUSE_WHEEL_UP"));
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "other", {{"ACT", custom(5)}}, "MOUSE_WHEEL_DOWN"));
	log.system().setMillis(1000);
	Event up = typed(EVENT_WHEELUP);
	up.mouse = Point(12, 34);
	EXPECT_THAT(names(run(up)), ElementsAre("3", "1:97"));
	// An action that emits a key is held for 250 ms: the notch at 1000 gives the key up at 1250
	// and not a millisecond sooner.
	EXPECT_TRUE(at(1249).empty());
	EXPECT_THAT(names(at(1250)), ElementsAre("2:97"));
	EXPECT_TRUE(at(5000).empty());

	// The clock still reads 5000 from the last at(). A custom action is held for 50 ms, so its end
	// is due at 5050.
	EXPECT_THAT(names(run(typed(EVENT_WHEELDOWN))), ElementsAre("3", "20:5"));
	EXPECT_TRUE(at(5049).empty());
	EXPECT_THAT(names(at(5050)), ElementsAre("21:5"));
}

TEST_F(KeymapperTest, DelayedEventsAreDueAcrossTheClockWrap) {
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "global", {{"ACT", custom(5)}}, "MOUSE_WHEEL_DOWN"));
	// The hold of 50 ms, 0x32, added to 0xFFFFFFF0 wraps to 0x22. Comparing the times as plain
	// unsigned numbers would find 0xFFFFFFFF past 0x22 and end the action after 15 ms; at 0x21
	// only 49 ms have passed.
	log.system().setMillis(0xFFFFFFF0u);
	EXPECT_THAT(names(run(typed(EVENT_WHEELDOWN))), ElementsAre("3", "20:5"));
	EXPECT_TRUE(at(0xFFFFFFFFu).empty());
	EXPECT_TRUE(at(0x21u).empty());
	EXPECT_THAT(names(at(0x22u)), ElementsAre("21:5"));
}

TEST_F(KeymapperTest, AClickTurnedIntoAnActionStillMovesThePointer) {
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "global", {{"ACT", custom(9)}}, "MOUSE_LEFT"));
	Event click = typed(EVENT_LBUTTONDOWN);
	click.mouse = Point(40, 50);
	const std::vector<Event> out = run(click);
	EXPECT_THAT(names(out), ElementsAre("3", "20:9"));
	EXPECT_EQ(out[0].mouse, Point(40, 50));
}

TEST_F(KeymapperTest, AKeyMadeIntoAClickUsesTheManagersPointer) {
	keymapper->addGlobalKeymap(
	    keymap(Keymap::kKeymapTypeGlobal, "global", {{"LCLK", typed(EVENT_LBUTTONDOWN)}}, "KP5"));
	// The press gives the button down, 4, and the release derives the matching button up, 5, from
	// the same action. No move comes first, as the key brings no position.
	EXPECT_THAT(names(run({key(EVENT_KEYDOWN, KEYCODE_KP5), key(EVENT_KEYUP, KEYCODE_KP5)})), ElementsAre("4", "5"));
}

TEST_F(KeymapperTest, TheAxisHysteresis) {
	keymapper->addGlobalKeymap(
	    keymap(Keymap::kKeymapTypeGlobal, "global", {{"KEY", key(EVENT_KEYDOWN, KEYCODE_UP)}}, "JOY_LEFT_STICK_Y-"));
	struct Step {
		int16 position;
		std::vector<std::string> out;
	};
	// The steps share the keymapper's held state and have to run in this order. Pressing takes
	// more than 16382 and releasing less than 8191, so a stick that wavers between the two does
	// not flicker. An empty list also means that the raw motion, 24, is not passed on. The last
	// press uses -32768, whose negation does not fit in 16 bits.
	const Step steps[] = {
	    {0, {}},             // released, both halves looked up: nothing to end
	    {-16382, {}},        // not yet past the press threshold
	    {-20000, {"1:273"}}, // pressed
	    {-9000, {}},         // between the thresholds: still held
	    {-8191, {}},
	    {-8190, {"2:273"}}, // released
	    {-8000, {}},
	    {-32768, {"1:273"}}, // full deflection the most negative way
	    {0, {"2:273"}},
	};
	for (const Step &s : steps)
		EXPECT_EQ(names(run(axis(1, s.position))), s.out) << s.position;
}

TEST_F(KeymapperTest, AxisActionsFollowEveryMotionOfTheirHalf) {
	Event vmouse = typed(EVENT_CUSTOM_BACKEND_ACTION_AXIS);
	vmouse.customType = 10003;
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "global", {{"RIGHT", vmouse}}, "JOY_LEFT_STICK_X+"));
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "buttons", {{"SLOW", vmouse}}, "JOY_A"));
	const int16 positions[] = {100, 20000, 32767, 0};
	const int expected[] = {100, 20000, 32767, 0};
	for (int i = 0; i < 4; i++) {
		// No threshold applies to an axis action: even 100 gives an event, and the final 0 is
		// delivered too, so the axis does not stay at its last deflection.
		const std::vector<Event> out = run(axis(0, positions[i]));
		ASSERT_EQ(out.size(), 1u);
		EXPECT_EQ(out[0].joystick.position, expected[i]);
	}
	// The negative half is not bound: the motion passes as it came.
	EXPECT_THAT(names(run(axis(0, -32768))), ElementsAre("24"));
	Event button = typed(EVENT_JOYBUTTON_DOWN);
	button.joystick.button = 1;
	// A button has no position of its own, so a press counts as full deflection, 32767, and a
	// release as 0.
	EXPECT_EQ(run(button).at(0).joystick.position, 32767);
	button.type = EVENT_JOYBUTTON_UP;
	EXPECT_EQ(run(button).at(0).joystick.position, 0);
}

TEST_F(KeymapperTest, AMiddlePressOfASecondOpensTheOnScreenKeyboard) {
	struct Case {
		uint32 held;
		bool keyboard;
	};
	// The release itself passes at once as 14; the keyboard event, 22, follows 100 ms later if the
	// button was held for at least 1000 ms. Pressed at 10000 and released at 11000, it comes at
	// 11100. A hold of 999 ms gives nothing.
	for (const Case &c : {Case{999, false}, Case{1000, true}}) {
		log.system().setMillis(10000);
		run(typed(EVENT_MBUTTONDOWN));
		log.system().setMillis(10000 + c.held);
		EXPECT_THAT(names(run(typed(EVENT_MBUTTONUP))), ElementsAre("14"));
		EXPECT_TRUE(at(10000 + c.held + 99).empty());
		EXPECT_EQ(names(at(10000 + c.held + 100)),
		          c.keyboard ? std::vector<std::string>{"22"} : std::vector<std::string>{})
		    << c.held;
	}
}

TEST_F(KeymapperTest, ADisabledKeymapperMapsNothingAndWatchesNoPress) {
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "global", {{"ACT", custom(7)}}, "x"));
	keymapper->setEnabled(false);
	EXPECT_THAT(names(run(key(EVENT_KEYDOWN, KEYCODE_x))), ElementsAre("1:120"));
	run(typed(EVENT_MBUTTONDOWN));
	log.system().setMillis(5000);
	run(typed(EVENT_MBUTTONUP));
	EXPECT_TRUE(at(6000).empty());
}

TEST_F(KeymapperTest, KeymapsBeforeTheInputsAreListedAndBoundOnceTheyCome) {
	keymapper->clear();
	// The keymap is kept and can be found by its id, but without inputs the name x cannot be
	// resolved, so the key passes through.
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "global", {{"ACT", custom(7)}}, "x"));
	EXPECT_THAT(log.warnings(), ElementsAre("No hardware inputs were registered yet (global)"));
	EXPECT_THAT(names(run(key(EVENT_KEYDOWN, KEYCODE_x))), ElementsAre("1:120"));
	keymapper->registerHardwareInputSet(nullptr, nullptr);
	EXPECT_THAT(log.warnings(), ElementsAre("No hardware inputs were registered yet (global)",
	                                        "No hardware input were defined, using defaults"));
	// The first input set after a clear binds nothing by itself; a reload does.
	keymapper->initKeymap(keymapper->getKeymap("global"), ConfMan.getDomain(ConfigManager::kKeymapperDomain));
	EXPECT_THAT(names(run(key(EVENT_KEYDOWN, KEYCODE_x))), ElementsAre("20:7"));
	// The fallback has no joystick.
	Event button = typed(EVENT_JOYBUTTON_DOWN);
	button.joystick.button = 1;
	EXPECT_EQ(keymapper->inputForEvent(button).type, kHardwareInputTypeInvalid);
}

TEST_F(KeymapperTest, ChangedInputsRebindEveryKeymap) {
	// A stored binding is found under keymap_, the keymap's id and the action's id, and takes the
	// place of the default x.
	ConfMan.getDomain(ConfigManager::kKeymapperDomain)->setVal("keymap_global_ACT", "JOY_A");
	keymapper->registerHardwareInputSet(createStandardHardwareInputSet(false), nullptr);
	keymapper->addGlobalKeymap(keymap(Keymap::kKeymapTypeGlobal, "global", {{"ACT", custom(7)}}, "x"));
	Event button = typed(EVENT_JOYBUTTON_DOWN);
	button.joystick.button = 1;
	EXPECT_THAT(names(run(button)), ElementsAre("25"));
	// Unlike the first set after a clear, a set that replaces another rebinds the keymaps already
	// added, so no initKeymap() call is needed here.
	keymapper->registerHardwareInputSet(createStandardHardwareInputSet(true), nullptr);
	EXPECT_THAT(names(run(button)), ElementsAre("20:7"));
}

TEST(KeymapperDeathTest, AGameKeymapWithoutAGameIsFatal) {
	EXPECT_DEATH(
	    {
		    TestSupport::NullEventManager manager;
		    ConfMan.setActiveDomain("");
		    Keymapper keymapper(&manager);
		    keymapper.registerHardwareInputSet(nullptr, nullptr);
		    keymapper.addGameKeymap(new Keymap(Keymap::kKeymapTypeGame, "game", "Game"));
	    },
	    "Call to Keymapper::addGameKeymap when no game loaded");
}

} // namespace
