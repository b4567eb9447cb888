/*
 * These tests put DefaultEventManager between a feed of raw events and fakes for the system, the
 * engine and the exit question. Events placed in the feed pass through the keymapper, while those
 * given to pushEvent bypass it; the fixture's poll collects what the manager lets through. The
 * engine and the question record how they were called, so a test can tell an event that was
 * handled from one that was merely dropped. The manager finds the system and engine through
 * globals, which the fixture sets up and puts back.
 */
#include "backends/events/default/default-events.h"

#include "../event_feed.h"
#include "backends/events/default/virtual-mouse.h"
#include "backends/keymapper/keymap.h"
#include "backends/keymapper/keymapper.h"
#include "common/config-manager.h"
#include "engines/running-engine.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Common;
using testing::ElementsAre;

namespace {

typedef TestSupport::EventFeed Feed;

// Stands in for the running game. Requests are logged in calls in the order they arrive, and the
// pause functions keep a nesting count.
struct FakeEngine : RunningEngine {
	std::vector<int> features;
	int pauseLevel = 0;
	// The deepest nesting reached. It stays at 1 if one question pauses the game and would reach 2
	// if a second opened inside the first, even though pauseLevel is back at 0 by then.
	int maxPauseLevel = 0;
	std::vector<std::string> calls;
	bool debuggerOpens = true;
	// Runs while the menu is open, so a test can act as the user making a choice in it.
	std::function<void()> onMainMenu;

	bool hasFeature(int feature) const override {
		return std::find(features.begin(), features.end(), feature) != features.end();
	}
	bool isPaused() const override { return pauseLevel > 0; }
	void pauseEngine() override {
		pauseLevel++;
		maxPauseLevel = std::max(maxPauseLevel, pauseLevel);
	}
	void resumeEngine() override { pauseLevel--; }
	void openMainMenuDialog() override {
		calls.push_back("menu");
		if (onMainMenu)
			onMainMenu();
	}
	void flipMute() override { calls.push_back("mute"); }
	// The answer decides the event's fate: with true the manager consumes it, with false the event
	// goes on to the caller.
	bool openDebugger() override {
		calls.push_back("debugger");
		return debuggerOpens;
	}
	void toggleHotspots(bool on) override { calls.push_back(on ? "hotspots on" : "hotspots off"); }
	void handleAutoSave() override { calls.push_back("autosave"); }
};

// Answers the exit question from a script, and can push more requests while it is open.
struct ScriptedConfirmation : ExitConfirmation {
	std::deque<bool> answers;
	std::vector<std::string> asked;
	std::function<void()> whileOpen;
	// The question is recorded first, then whileOpen runs, and only then is the answer taken. Once
	// the script is exhausted the answer is false, so an unexpected question cancels the exit and
	// fails the test that expected one.
	bool confirm(const U32String &message, const U32String &defaultButton, const U32String &otherButton) override {
		// Recorded as message, default button, other button, for example "... [Quit/Cancel]".
		asked.push_back(message.encode().c_str() + std::string(" [") + defaultButton.encode().c_str() + "/" +
		                otherButton.encode().c_str() + "]");
		if (whileOpen)
			whileOpen();
		bool answer = answers.empty() ? false : answers.front();
		if (!answers.empty())
			answers.pop_front();
		return answer;
	}
};

struct FeatureSystem : TestSupport::TestSystem {
	std::vector<int> features;
	bool keyboardShown = false;
	bool hasFeature(Feature f) override {
		return std::find(features.begin(), features.end(), (int)f) != features.end();
	}
	// Only the virtual keyboard's state is kept; changes to other features are ignored.
	void setFeatureState(Feature f, bool enable) override {
		if (f == kFeatureVirtualKeyboard)
			keyboardShown = enable;
	}
	bool getFeatureState(Feature f) override { return f == kFeatureVirtualKeyboard && keyboardShown; }
	StringArray muteDefault;
	// Null means that the system has no bindings of its own, and the actions' defaults apply.
	// Otherwise each call makes a new object and keeps no pointer to it.
	KeymapperDefaultBindings *getKeymapperDefaultBindings() override {
		if (muteDefault.empty())
			return nullptr;
		KeymapperDefaultBindings *bindings = new KeymapperDefaultBindings();
		bindings->setDefaultBinding("global", "MUTE", muteDefault);
		return bindings;
	}
};

class DefaultEventManagerTest : public testing::Test {
protected:
	DefaultEventManagerTest() : previous(g_system) {
		// The fake is installed before the manager is built, so anything the manager asks of the
		// system while starting up reaches the fake.
		g_system = &system;
		// Bindings left in this domain by another test would replace the defaults that these tests
		// press.
		ConfMan.getDomain(ConfigManager::kKeymapperDomain)->clear();
		manager = new DefaultEventManager(&feed);
		manager->setExitConfirmation(&confirmation);
		// Null default bindings make the actions' own defaults apply, until an EVENT_INPUT_CHANGED
		// asks the system for its bindings.
		manager->getKeymapper()->registerHardwareInputSet(createStandardHardwareInputSet(), nullptr);
		manager->getKeymapper()->addGlobalKeymap(manager->getGlobalKeymap());
	}
	~DefaultEventManagerTest() override {
		// The manager is deleted while the fake system and engine are still reachable. Clearing
		// the application domain then removes what set() stored.
		delete manager;
		g_runningEngine = nullptr;
		ConfMan.getDomain(ConfigManager::kKeymapperDomain)->clear();
		ConfMan.getDomain(ConfigManager::kApplicationDomain)->clear();
		g_system = previous;
	}

	void set(const char *key, const char *value) { ConfMan.set(key, value, ConfigManager::kApplicationDomain); }
	// Without this call g_runningEngine is null, which is the situation with no game running.
	void runEngine() { g_runningEngine = &engine; }

	static Event typed(EventType type) {
		Event e;
		e.type = type;
		return e;
	}
	static Event key(EventType type, KeyCode code, byte flags = 0) {
		Event e = typed(type);
		e.kbd = KeyState(code, 0, flags);
		return e;
	}
	// Feeds the events and returns those that come out, in order. Called without input, it handles
	// what is already queued.
	std::vector<Event> poll(const std::vector<Event> &in = {}) {
		for (const Event &e : in)
			feed.events.push_back(e);
		// A dropped event also answers false, with more behind it: poll past every input.
		std::vector<Event> out;
		Event e;
		// The four extra rounds leave room for events that were queued beforehand or added during
		// handling. The count is fixed because false does not mean that the queue is empty: one
		// input gives five polls.
		for (size_t i = 0; i < in.size() + 4; i++) {
			if (manager->pollEvent(e))
				out.push_back(e);
		}
		return out;
	}
	static std::vector<int> types(const std::vector<Event> &events) {
		std::vector<int> out;
		for (const Event &e : events)
			out.push_back(e.type);
		return out;
	}

	OSystem *previous;
	FeatureSystem system;
	Feed feed;
	FakeEngine engine;
	ScriptedConfirmation confirmation;
	DefaultEventManager *manager;
};

TEST_F(DefaultEventManagerTest, WithoutAGameAQuitQuitsAtOnce) {
	set("confirm_exit", "true");
	EXPECT_THAT(types(poll({typed(EVENT_QUIT)})), ElementsAre(EVENT_QUIT));
	EXPECT_TRUE(manager->shouldQuit());
	EXPECT_TRUE(confirmation.asked.empty());
	manager->resetQuit();
	EXPECT_FALSE(manager->shouldQuit());
}

TEST_F(DefaultEventManagerTest, TheQuitQuestionIsAskedOnceHoweverOftenTheWindowCloses) {
	set("confirm_exit", "true");
	runEngine();
	// A single answer is scripted, and the question must be asked a single time.
	confirmation.answers = {false};
	// The user keeps closing the window while the question is open.
	confirmation.whileOpen = [this] {
		feed.events.push_back(typed(EVENT_QUIT));
		feed.events.push_back(typed(EVENT_QUIT));
		Event e;
		// Three polls for two quits: both requests are swallowed while the question is open, and
		// the third poll finds nothing.
		for (int i = 0; i < 3; i++)
			EXPECT_FALSE(manager->pollEvent(e)) << "an event came out of the nested poll: " << e.type;
	};
	// The outer poll has rounds to spare, so this also shows that the swallowed quits do not
	// return after the refusal.
	EXPECT_TRUE(types(poll({typed(EVENT_QUIT)})).empty());
	EXPECT_FALSE(manager->shouldQuit());
	ASSERT_EQ(confirmation.asked.size(), 1u);
	EXPECT_EQ(confirmation.asked[0], "Do you really want to quit?\nAny unsaved progress will be lost. [Quit/Cancel]");
	EXPECT_EQ(engine.maxPauseLevel, 1);
	EXPECT_EQ(engine.pauseLevel, 0);

	// Left in place, the callback would push quits into the next question as well.
	confirmation.whileOpen = nullptr;
	confirmation.answers = {true};
	// A refusal must not block later requests: the next quit asks again, and this time it passes.
	EXPECT_THAT(types(poll({typed(EVENT_QUIT)})), ElementsAre(EVENT_QUIT));
	EXPECT_TRUE(manager->shouldQuit());
}

// A quit waiting in the platform's queue (a signal's) or mapped from a key is seen before any
// poll, and the events stay, in order, for the poll that handles them.
TEST_F(DefaultEventManagerTest, APendingExitRequestIsSeenWithoutBeingTaken) {
	set("confirm_exit", "true");
	runEngine();
	confirmation.answers = {true};
	EXPECT_FALSE(manager->exitRequestPending());
	// An ordinary key ahead of the quit must neither count as a request nor hide the one behind
	// it.
	feed.events.push_back(key(EVENT_KEYDOWN, KEYCODE_a));
	EXPECT_FALSE(manager->exitRequestPending());
	feed.events.push_back(typed(EVENT_QUIT));
	EXPECT_TRUE(manager->exitRequestPending());
	EXPECT_TRUE(manager->exitRequestPending()) << "asking takes nothing";
	EXPECT_FALSE(manager->shouldQuit()) << "nor decides anything";
	EXPECT_TRUE(confirmation.asked.empty());
	// Looking ahead moved nothing: the key still comes out before the quit, and the question is
	// asked only now.
	EXPECT_THAT(types(poll()), ElementsAre(EVENT_KEYDOWN, EVENT_QUIT));
	EXPECT_TRUE(manager->shouldQuit());
	EXPECT_FALSE(manager->exitRequestPending());
	manager->resetQuit();
	// This is still a plain key press in the feed, so the look-ahead has to take the key mapping
	// into account.
	feed.events.push_back(key(EVENT_KEYDOWN, KEYCODE_q, KBD_CTRL));
	EXPECT_TRUE(manager->exitRequestPending()) << "the global keymap's quit";
}

TEST_F(DefaultEventManagerTest, QuitPushedTwiceIsOneQuit) {
	manager->pushEvent(typed(EVENT_QUIT));
	EXPECT_THAT(types(poll()), ElementsAre(EVENT_QUIT));
	// No resetQuit came in between, so the first quit is still in force and both further ones are
	// dropped.
	manager->pushEvent(typed(EVENT_QUIT));
	manager->pushEvent(typed(EVENT_QUIT));
	EXPECT_TRUE(poll().empty());
}

TEST_F(DefaultEventManagerTest, QuitBecomesReturnToLauncherWhereTheGameAllowsIt) {
	set("confirm_exit", "true");
	set("gui_return_to_launcher_at_exit", "true");
	runEngine();
	engine.features = {RunningEngine::kSupportsReturnToLauncher};
	confirmation.answers = {true};
	// Ctrl+Q through the global keymap.
	EXPECT_THAT(types(poll({key(EVENT_KEYDOWN, KEYCODE_q, KBD_CTRL)})), ElementsAre(EVENT_RETURN_TO_LAUNCHER));
	// Exactly one of the two exit flags may be set, as callers act on each differently.
	EXPECT_TRUE(manager->shouldReturnToLauncher());
	EXPECT_FALSE(manager->shouldQuit());
	EXPECT_THAT(
	    confirmation.asked,
	    ElementsAre("Do you really want to return to the Launcher?\nAny unsaved progress will be lost. [Yes/Cancel]"));

	// A backend that cannot quit returns to the launcher too; an engine with its own quit
	// question is not asked again.
	manager->resetReturnToLauncher();
	system.features = {OSystem::kFeatureNoQuit};
	// This replaces the list, so the engine no longer offers a return to the launcher; the
	// system's missing quit alone causes the change. The answer script is empty too, so a second
	// question would have cancelled the exit.
	engine.features = {RunningEngine::kSupportsQuitDialogOverride};
	EXPECT_THAT(types(poll({typed(EVENT_QUIT)})), ElementsAre(EVENT_RETURN_TO_LAUNCHER));
	EXPECT_EQ(confirmation.asked.size(), 1u);
}

TEST_F(DefaultEventManagerTest, TheMainMenuTurnsIntoWhatTheUserChose) {
	runEngine();
	// The nested poll takes the quit and its result is thrown away. The outer poll must then turn
	// the menu event into the decision made inside, or the caller would never receive the quit.
	engine.onMainMenu = [this] {
		manager->pushEvent(typed(EVENT_QUIT));
		poll();
	};
	std::vector<Event> out = poll({key(EVENT_KEYDOWN, KEYCODE_F5, KBD_CTRL)});
	EXPECT_THAT(types(out), ElementsAre(EVENT_QUIT));
	EXPECT_THAT(engine.calls, testing::Contains("menu"));

	// A paused engine gets no main menu.
	engine.calls.clear();
	engine.onMainMenu = nullptr;
	manager->resetQuit();
	// Set directly, as if something else had paused the game. The menu event then reaches the
	// caller unhandled.
	engine.pauseLevel = 1;
	EXPECT_THAT(types(poll({typed(EVENT_MAINMENU)})), ElementsAre(EVENT_MAINMENU));
	EXPECT_THAT(engine.calls, testing::Not(testing::Contains("menu")));
}

TEST_F(DefaultEventManagerTest, GlobalActionsReachTheEngine) {
	runEngine();
	set("enable_hotspots", "true");
	// Four requests go in, two of them as keys. The hotspot and debugger events end at the engine,
	// while mute is both carried out and passed on.
	std::vector<Event> out = poll({key(EVENT_KEYDOWN, KEYCODE_u, KBD_CTRL), typed(EVENT_HOTSPOTS_ON),
	                               typed(EVENT_HOTSPOTS_OFF), key(EVENT_KEYDOWN, KEYCODE_d, KBD_CTRL | KBD_ALT)});
	EXPECT_THAT(types(out), ElementsAre(EVENT_MUTE));
	// A superset is enough because autosave calls may be mixed in. The last check of this test
	// allows for them too, and also accepts an empty list.
	EXPECT_THAT(engine.calls, testing::IsSupersetOf({"mute", "hotspots on", "hotspots off", "debugger"}));
	engine.debuggerOpens = false;
	EXPECT_THAT(types(poll({typed(EVENT_DEBUGGER)})), ElementsAre(EVENT_DEBUGGER));

	set("enable_hotspots", "false");
	engine.calls.clear();
	EXPECT_TRUE(poll({typed(EVENT_HOTSPOTS_ON)}).empty());
	EXPECT_THAT(engine.calls, testing::Each(testing::Eq("autosave")));
}

TEST_F(DefaultEventManagerTest, BackspaceAlwaysCarriesAscii8AndTheStateIsTracked) {
	Event backspace = key(EVENT_KEYDOWN, KEYCODE_BACKSPACE, KBD_SHIFT);
	// A platform may send 127 for this key; the caller must see 8 whatever came in.
	backspace.kbd.ascii = 127;
	Event press = typed(EVENT_LBUTTONDOWN);
	press.mouse = Point(10, 20);
	Event right = typed(EVENT_RBUTTONDOWN);
	right.mouse = Point(11, 21);
	const std::vector<Event> out = poll({backspace, press, right});
	ASSERT_EQ(out.size(), 3u);
	EXPECT_EQ(out[0].kbd.ascii, 8);
	EXPECT_EQ(manager->getModifierState(), KBD_SHIFT);
	// Button presses add up, whereas the position is that of the latest mouse event.
	EXPECT_EQ(manager->getButtonState(), LBUTTON | RBUTTON);
	EXPECT_EQ(manager->getMousePos(), Point(11, 21));
}

TEST_F(DefaultEventManagerTest, PurgesKeepTheOtherEventsAndTheButtonState) {
	Event press = typed(EVENT_LBUTTONDOWN);
	poll({press});
	ASSERT_EQ(manager->getButtonState(), LBUTTON);
	Event release = typed(EVENT_LBUTTONUP);
	release.mouse = Point(5, 6);
	// The mouse events include a release, which must still clear the button and move the pointer
	// although the caller never sees it.
	feed.events = {typed(EVENT_MOUSEMOVE),    typed(EVENT_WHEELUP),   key(EVENT_KEYDOWN, KEYCODE_a, KBD_ALT), release,
	               typed(EVENT_X1BUTTONDOWN), typed(EVENT_FOCUS_LOST)};
	manager->purgeMouseEvents();
	EXPECT_EQ(manager->getButtonState(), 0);
	EXPECT_EQ(manager->getMousePos(), Point(5, 6));
	// Assigning replaces whatever the feed held. EVENT_FOCUS_LOST still comes out at the end, so
	// the first purge had already moved the survivors into the manager's own queue.
	feed.events = {key(EVENT_KEYUP, KEYCODE_a, KBD_CTRL), typed(EVENT_SCREEN_CHANGED)};
	manager->purgeKeyboardEvents();
	// The Alt press was purged as well, but the later key release carried Ctrl, and the latest key
	// decides.
	EXPECT_EQ(manager->getModifierState(), KBD_CTRL);
	EXPECT_THAT(types(poll()), ElementsAre(EVENT_FOCUS_LOST, EVENT_SCREEN_CHANGED));
}

TEST_F(DefaultEventManagerTest, TheVirtualKeyboardToggleAndTheGlobalKeymap) {
	// Each call builds a new keymap that belongs to the caller, hence the unique_ptr. Its actions
	// depend on the system's features at the time of the call.
	std::unique_ptr<Keymap> plain(manager->getGlobalKeymap());
	std::vector<std::string> ids;
	for (const Action *a : plain->getActions())
		ids.push_back(a->id);
	EXPECT_THAT(ids, ElementsAre("MENU", "MUTE", "QUIT", "DEBUGGER", "VMOUSEUP", "VMOUSEDOWN", "VMOUSELEFT",
	                             "VMOUSERIGHT", "VMOUSESLOW"));
	EXPECT_STREQ(plain->getId().c_str(), "global");

	system.features = {OSystem::kFeatureVirtualKeyboard, OSystem::kFeatureNoQuit};
	std::unique_ptr<Keymap> other(manager->getGlobalKeymap());
	ASSERT_NE(other->actionById("VIRT"), nullptr);
	EXPECT_EQ(other->actionById("QUIT"), nullptr);
	EXPECT_THAT(other->actionById("VIRT")->defaultInputs, ElementsAre("C+F7", "JOY_BACK"));

	// The manager switches the keyboard and still passes the event on.
	EXPECT_THAT(types(poll({typed(EVENT_VIRTUAL_KEYBOARD)})), ElementsAre(EVENT_VIRTUAL_KEYBOARD));
	EXPECT_TRUE(system.keyboardShown);
	poll({typed(EVENT_VIRTUAL_KEYBOARD)});
	EXPECT_FALSE(system.keyboardShown);
}

// A change of input devices registers the system's inputs again with its own default bindings.
TEST_F(DefaultEventManagerTest, TheSystemsDefaultBindingsApplyWhenTheInputsChange) {
	Keymap *global = manager->getKeymapper()->getKeymap("global");
	ASSERT_NE(global, nullptr);
	const Action *mute = global->actionById("MUTE");
	ASSERT_NE(mute, nullptr);
	// Looks the inputs up afresh on each call. The keymap and action pointers are used across
	// input changes, so registering the inputs again must keep both objects.
	auto boundIds = [&] {
		std::vector<std::string> ids;
		for (const HardwareInput &input : global->inputsOfAction(mute))
			ids.push_back(input.id.c_str());
		return ids;
	};
	const std::vector<std::string> own = boundIds();
	ASSERT_FALSE(own.empty());
	system.muteDefault = {"C+u"};
	poll({typed(EVENT_INPUT_CHANGED)});
	// The system's binding replaces the action's own instead of joining it. Once the system
	// returns null again, the original bindings are back.
	EXPECT_THAT(boundIds(), ElementsAre("C+u"));
	system.muteDefault.clear();
	poll({typed(EVENT_INPUT_CHANGED)});
	EXPECT_EQ(boundIds(), own);
}

TEST_F(DefaultEventManagerTest, PushedEventsSkipTheKeymapper) {
	// The same key in the feed would become a quit. Pushed events count as already mapped, so it
	// comes out as a key.
	manager->pushEvent(key(EVENT_KEYDOWN, KEYCODE_q, KBD_CTRL));
	const std::vector<Event> out = poll();
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(out[0].type, EVENT_KEYDOWN);
	EXPECT_FALSE(manager->shouldQuit());
}

} // namespace
