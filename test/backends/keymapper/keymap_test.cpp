/*
 * Follows key bindings through a Keymap: from default ids and config values to bound inputs, from
 * events to actions, and back into the config. The fixture joins one keymap to an input set and a
 * config domain; a test adds its actions, sets config values where it needs them and then calls
 * attachAndLoad. After that it compares the ids bound to an action, or the actions an event
 * matches, in exact order. The remaining tests cover storing, backend defaults and a fatal
 * duplicate id.
 */
#include "backends/keymapper/keymap.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Common;
using testing::ElementsAre;

namespace {

Event keyEvent(KeyCode code, byte flags = 0) {
	Event e;
	e.type = EVENT_KEYDOWN;
	e.kbd = KeyState(code, 0, flags);
	return e;
}

// A keymap over every standard input, attached to its own domain.
struct KeymapFixture : testing::Test {
	// The keymap is given pointers to the input set and the domain. Members are destroyed in
	// reverse order, so it has to stay declared after both.
	std::unique_ptr<CompositeHardwareInputSet> inputs{createStandardHardwareInputSet(true)};
	ConfigManager::Domain domain;
	Keymap keymap{Keymap::kKeymapTypeGame, "engine-default", "Default game keymappings"};

	// Defaults must be in place before attachAndLoad, which turns them into bindings. The returned
	// pointer serves as the handle for later checks and is not deleted by the tests.
	Action *addAction(const char *id, std::vector<const char *> defaults) {
		Action *a = new Action(id, U32String(id));
		for (const char *d : defaults)
			a->addDefaultInputMapping(d);
		keymap.addAction(a);
		return a;
	}
	// Loading reads ids from the domain and looks them up in the input set, so both are attached
	// first.
	void attachAndLoad() {
		keymap.attachConfigDomain(&domain);
		keymap.attachHardwareInputSet(inputs.get());
		keymap.loadMappings();
	}
	std::vector<std::string> boundIds(const Action *a) const {
		std::vector<std::string> out;
		for (const HardwareInput &hw : keymap.inputsOfAction(a))
			out.push_back(hw.id.c_str());
		return out;
	}
	// Also checks the kind of match. It uses EXPECT because GoogleTest's ASSERT macros need a
	// function that returns void.
	std::vector<std::string> matched(const Event &e, Keymap::MatchKind expectedKind) const {
		Keymap::ActionArray actions;
		EXPECT_EQ(keymap.matchEvent(e, actions), expectedKind);
		std::vector<std::string> out;
		for (const Action *a : actions)
			out.push_back(a->id);
		return out;
	}
};

TEST_F(KeymapFixture, LoadingSplitsAtWhitespaceAndSkipsUnknownIds) {
	Action *skip = addAction("SKLI", {"ESCAPE"});
	Action *cleared = addAction("PAUS", {"SPACE"});
	Action *defaults = addAction("LOAD", {"C+l", "NOSUCH"});
	Action *messy = addAction("SAVE", {"F5"});
	domain.setVal("keymap_engine-default_SKLI", "C+q  \tJOY_A");
	// Config keys ignore case, so this upper-case key still reaches PAUS and its default SPACE is
	// not bound.
	domain.setVal("KEYMAP_ENGINE-DEFAULT_PAUS", "");
	domain.setVal("keymap_engine-default_SAVE", " \r\n c+a \f\v F6 +s\t");

	TestSupport::LogCapture log;
	// The messages about unknown ids are debug output, so the level is raised before loading.
	g_debugLevel = 1;
	attachAndLoad();
	EXPECT_THAT(boundIds(skip), ElementsAre("C+q", "JOY_A"));
	EXPECT_TRUE(boundIds(cleared).empty());
	EXPECT_THAT(boundIds(defaults), ElementsAre("C+l"));
	// "+s" means the s key; "c+a" is no input.
	EXPECT_THAT(boundIds(messy), ElementsAre("+s", "F6"));
	EXPECT_THAT(log.debugLines(),
	            ElementsAre("HardwareInput with ID 'NOSUCH' not known\n", "HardwareInput with ID 'c+a' not known\n"));
}

TEST_F(KeymapFixture, MalformedIdsBindNothingAndStopNothing) {
	Action *a = addAction("A", {});
	attachAndLoad();
	TestSupport::LogCapture log;
	g_debugLevel = 1;
	// Two of the seven ids bind. The other five each leave one debug line and no warning, and a
	// bad id does not stop those after it.
	keymap.registerMappings(a, StringArray{"", "c+a", "C+", "++", "JOY_", "+a", "C+S+a"});
	EXPECT_THAT(boundIds(a), ElementsAre("+a", "C+S+a"));
	EXPECT_EQ(log.debugLines().size(), 5u);
	EXPECT_TRUE(log.warnings().empty());
}

TEST_F(KeymapFixture, StoringErasesDefaultsKeepsClearedAndSortsByTypeThenId) {
	Action *same = addAction("SKLI", {"ESCAPE", "JOY_B"});
	Action *cleared = addAction("PAUS", {"SPACE"});
	Action *mixed = addAction("SAVE", {"F5"});
	Action *reordered = addAction("LOAD", {"C+S+x"});
	Action *none = addAction("NONE", {});
	// These are the default inputs in another order. Storing sees no difference from the defaults
	// and removes this key.
	domain.setVal("keymap_engine-default_SKLI", "JOY_B ESCAPE");
	attachAndLoad();

	keymap.unbindAction(cleared);
	// Drops the default F5, so that it takes no part in the list registered next.
	keymap.unbindAction(mixed);
	keymap.registerMappings(mixed, StringArray{"JOY_X", "MOUSE_RIGHT", "b", "F1", "JOY_A", "BACKSPACE"});
	keymap.unbindAction(reordered);
	keymap.registerMappings(reordered, StringArray{"S+C+x"});
	keymap.storeMappings();

	EXPECT_FALSE(domain.contains("keymap_engine-default_SKLI"));
	ASSERT_TRUE(domain.contains("keymap_engine-default_PAUS"));
	EXPECT_STREQ(domain.getVal("keymap_engine-default_PAUS").c_str(), "");
	// Keyboard comes before mouse and mouse before joystick; within a type the ids sort by
	// character code, which puts the upper-case F1 before b.
	EXPECT_STREQ(domain.getVal("keymap_engine-default_SAVE").c_str(), "BACKSPACE F1 b MOUSE_RIGHT JOY_A JOY_X");
	// The same input under another spelling differs from the default's text: written.
	EXPECT_STREQ(domain.getVal("keymap_engine-default_LOAD").c_str(), "S+C+x");
	// An action with neither defaults nor bindings does not differ from its defaults, so nothing
	// is written.
	EXPECT_FALSE(domain.contains("keymap_engine-default_NONE"));
	(void)same;
	(void)none;

	// What was written loads back to the same bindings.
	keymap.loadMappings();
	EXPECT_THAT(boundIds(mixed), ElementsAre("BACKSPACE", "F1", "b", "MOUSE_RIGHT", "JOY_A", "JOY_X"));
	EXPECT_TRUE(boundIds(cleared).empty());

	keymap.restoreDefaultMapping(cleared);
	EXPECT_THAT(boundIds(cleared), ElementsAre("SPACE"));
}

TEST_F(KeymapFixture, MatchingExactPartialAndLocks) {
	addAction("CX", {"C+x"});
	addAction("X", {"x"});
	addAction("CSY", {"C+y"});
	attachAndLoad();

	// An exact match wins: Ctrl+x gives CX alone, although x on its own would match partially.
	EXPECT_THAT(matched(keyEvent(KEYCODE_x, KBD_CTRL), Keymap::kMatchExact), ElementsAre("CX"));
	EXPECT_THAT(matched(keyEvent(KEYCODE_x), Keymap::kMatchExact), ElementsAre("X"));
	EXPECT_THAT(matched(keyEvent(KEYCODE_x, KBD_CTRL | KBD_CAPS | KBD_NUM), Keymap::kMatchExact), ElementsAre("CX"));
	// A partial match allows extra modifiers but no missing ones. Ctrl+Shift+y still reaches C+y,
	// while Alt+y below lacks Ctrl and finds nothing.
	EXPECT_THAT(matched(keyEvent(KEYCODE_y, KBD_CTRL | KBD_SHIFT), Keymap::kMatchPartial), ElementsAre("CSY"));
	EXPECT_THAT(matched(keyEvent(KEYCODE_x, KBD_ALT), Keymap::kMatchPartial), ElementsAre("X"));
	EXPECT_TRUE(matched(keyEvent(KEYCODE_y, KBD_ALT), Keymap::kMatchNone).empty());
	EXPECT_TRUE(matched(keyEvent(KEYCODE_y), Keymap::kMatchNone).empty());

	keymap.setPartialMatchAllowed(false);
	EXPECT_TRUE(matched(keyEvent(KEYCODE_y, KBD_CTRL | KBD_SHIFT), Keymap::kMatchNone).empty());
}

TEST_F(KeymapFixture, MatchingMouseJoystickAndAxes) {
	addAction("UP", {"JOY_LEFT_STICK_Y-"});
	addAction("DOWN", {"JOY_LEFT_STICK_Y+"});
	addAction("WHEEL", {"MOUSE_WHEEL_UP", "JOY_A"});
	attachAndLoad();

	Event axis;
	axis.type = EVENT_JOYAXIS_MOTION;
	axis.joystick.axis = 1;
	// With no position set the event matches both halves of the axis, the positive one first,
	// although UP was added before DOWN.
	EXPECT_THAT(matched(axis, Keymap::kMatchExact), ElementsAre("DOWN", "UP"));
	// The sign alone decides here. Looking up an input by event needs a magnitude of 16383, but
	// matching has no such threshold.
	axis.joystick.position = -1;
	EXPECT_THAT(matched(axis, Keymap::kMatchExact), ElementsAre("UP"));
	axis.joystick.position = 3;
	EXPECT_THAT(matched(axis, Keymap::kMatchExact), ElementsAre("DOWN"));

	Event wheel;
	wheel.type = EVENT_WHEELUP;
	EXPECT_THAT(matched(wheel, Keymap::kMatchExact), ElementsAre("WHEEL"));
	Event button;
	button.type = EVENT_JOYBUTTON_UP;
	button.joystick.button = 1;
	EXPECT_THAT(matched(button, Keymap::kMatchExact), ElementsAre("WHEEL"));
	Event move;
	move.type = EVENT_MOUSEMOVE;
	EXPECT_TRUE(matched(move, Keymap::kMatchNone).empty());
}

TEST_F(KeymapFixture, TwoActionsOnOneInputInBindingOrder) {
	Action *a = addAction("A", {"F1"});
	addAction("B", {"F1"});
	attachAndLoad();
	// Binding the same pair again neither lists A twice nor moves it behind B.
	keymap.bindInput(a, inputs->findHardwareInput(String("F1")));
	EXPECT_THAT(matched(keyEvent(KEYCODE_F1), Keymap::kMatchExact), ElementsAre("A", "B"));
}

TEST_F(KeymapFixture, BackendDefaultsComeBeforeTheActionsOwn) {
	Action *a = addAction("A", {"F1"});
	Action *b = addAction("B", {"F2"});
	Action *c = addAction("C", {"F3"});
	KeymapperDefaultBindings bindings;
	bindings.setDefaultBinding("engine-default", "A", StringArray{"F4"});
	// A default under standard-actions reaches this keymap too. An empty list means no binding, so
	// B does not fall back to its own F2; C has no entry here and keeps F3.
	bindings.setDefaultBinding("standard-actions", "B", StringArray());
	keymap.attachDefaultBindings(&bindings);
	attachAndLoad();
	EXPECT_THAT(boundIds(a), ElementsAre("F4"));
	EXPECT_TRUE(boundIds(b).empty());
	EXPECT_THAT(boundIds(c), ElementsAre("F3"));
}

// The keymap is built inside the statement, so the fatal error ends the child process and not the
// test run.
TEST(KeymapDeathTest, ADuplicateActionIdIsFatal) {
	EXPECT_DEATH(
	    {
		    Keymap keymap(Keymap::kKeymapTypeGlobal, "global", "Global");
		    keymap.addAction(new Action("MENU", U32String("Menu")));
		    keymap.addAction(new Action("MENU", U32String("Menu again")));
	    },
	    "Action with id MENU already in KeyMap");
}

} // namespace
