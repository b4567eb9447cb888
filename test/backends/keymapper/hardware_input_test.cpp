/*
 * Checks how hardware inputs are named, found and compared. The first tests go through the
 * standard key table, then look inputs up by textual id and by event, and expect both routes to
 * agree on type, code, modifier flags and description. The later ones cover a custom table, the
 * hash and equality that treat differently spelled ids as one input, and the default ids an Action
 * collects. A lookup that finds nothing gives an input of the invalid type, so the tests check the
 * type rather than a null result.
 */
#include "backends/keymapper/action.h"
#include "backends/keymapper/hardware-input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Common;

namespace {

// The ASCII value stays 0, so the lookups below have to work from the key code and the flags.
Event keyEvent(EventType type, KeyCode code, byte flags = 0) {
	Event e;
	e.type = type;
	e.kbd = KeyState(code, 0, flags);
	return e;
}

Event axisEvent(uint8 axis, int16 position) {
	Event e;
	e.type = EVENT_JOYAXIS_MOTION;
	e.joystick.axis = axis;
	e.joystick.position = position;
	return e;
}

// The factory returns a raw pointer that the caller has to delete, hence the unique_ptr.
std::unique_ptr<CompositeHardwareInputSet> allInputs() {
	return std::unique_ptr<CompositeHardwareInputSet>(createStandardHardwareInputSet(true));
}

// The encoded string is a temporary; its characters are copied into the std::string before it goes
// away.
std::string text(const U32String &s) {
	return s.encode().c_str();
}

TEST(HardwareInputTables, CountsAndSpotRows) {
	int keys = 0;
	// The table ends with a row whose id is null, which is not counted.
	while (kStandardKeyTable[keys].hwId)
		keys++;
	EXPECT_EQ(keys, 169);
	EXPECT_STREQ(kStandardKeyTable[0].hwId, "BACKSPACE");
	EXPECT_EQ(kStandardKeyTable[8].keycode, KEYCODE_QUOTEDBL);
	EXPECT_STREQ(kStandardKeyTable[8].desc, "\"");
	EXPECT_STREQ(kStandardKeyTable[keys - 1].hwId, "RMETA");
	EXPECT_EQ(kStandardKeyTable[keys - 1].keycode, KEYCODE_RMETA);

	// The codes are written as numbers, so a change to a key code's value fails here even if the
	// name stays the same.
	struct Row {
		const char *id;
		int code;
		const char *desc;
	};
	const Row rows[] = {{"AT", 64, "@"},
	                    {"BACKSLASH", 92, "\\"},
	                    {"KP_ENTER", 271, "KP enter"},
	                    {"PAGEDOWN", 281, "PgDn"},
	                    {"F18", 299, "F18"},
	                    {"AUDIOPLAYPAUSE", 353, "Audio play/pause"},
	                    {"SCROLLOCK", 302, "Scroll lock"},
	                    {"z", 122, "z"},
	                    {"AUDIOFASTFORWARD", 356, "Audio fast-forward"}};
	for (const Row &row : rows) {
		const KeyTableEntry *e = kStandardKeyTable;
		while (e->hwId && strcmp(e->hwId, row.id) != 0)
			e++;
		// Stops the test before the terminating row's null strings are compared.
		ASSERT_NE(e->hwId, nullptr) << row.id;
		EXPECT_EQ(e->keycode, row.code) << row.id;
		EXPECT_STREQ(e->desc, row.desc) << row.id;
	}
	// Codes without a row: capitals, the GUI keys, anything past the last.
	for (int code : {65, 90, 311, 314, 357}) {
		KeyboardHardwareInputSet set(kStandardKeyTable, kStandardModifierTable);
		EXPECT_EQ(set.findHardwareInput(keyEvent(EVENT_KEYDOWN, (KeyCode)code)).type, kHardwareInputTypeInvalid)
		    << code;
	}
}

TEST(HardwareInputLookup, ById) {
	struct Case {
		const char *id;
		HardwareInputType type;
		uint32 code;
		int keycode;
		int flags;
		const char *description;
	};
	// An id is split at the plus signs: modifiers first, then exactly one key. The flags add up,
	// Ctrl 1, Alt 2 and Shift 4, so C+A+d has 3 in either order, while C+C+a stays at 1. Stray
	// plus signs are ignored, but case counts: C is Ctrl and c is a key, so c+a names two keys and
	// is invalid. A half axis has code axis * 2, plus 1 for the positive side: stick Y is axis 1
	// and gives 2 and 3; the trigger on axis 4 has one direction, 4 * 2 + 1 = 9.
	const Case cases[] = {
	    {"C+A+d", kHardwareInputTypeKeyboard, 0, 100, 3, "Ctrl+Alt+d"},
	    {"A+C+d", kHardwareInputTypeKeyboard, 0, 100, 3, "Alt+Ctrl+d"},
	    {"S+END", kHardwareInputTypeKeyboard, 0, 279, 4, "Shift+End"},
	    {"C+A+KP_PLUS", kHardwareInputTypeKeyboard, 0, 270, 3, "Ctrl+Alt+KP+"},
	    {"C+C+a", kHardwareInputTypeKeyboard, 0, 97, 1, "Ctrl+Ctrl+a"},
	    {"+a", kHardwareInputTypeKeyboard, 0, 97, 0, "a"},
	    {"a+", kHardwareInputTypeKeyboard, 0, 97, 0, "a"},
	    {"c+a", kHardwareInputTypeInvalid, 0, 0, 0, ""},
	    {"C+S", kHardwareInputTypeInvalid, 0, 0, 0, ""},
	    {"", kHardwareInputTypeInvalid, 0, 0, 0, ""},
	    {"+", kHardwareInputTypeInvalid, 0, 0, 0, ""},
	    {"A", kHardwareInputTypeInvalid, 0, 0, 0, ""},
	    {"a+b", kHardwareInputTypeInvalid, 0, 0, 0, ""},
	    {"MOUSE_WHEEL_DOWN", kHardwareInputTypeMouse, 4, 0, 0, "Mouse wheel down"},
	    {"JOY_A", kHardwareInputTypeJoystickButton, 1, 0, 0, "Joy A"},
	    {"JOY_LEFT_STICK_Y-", kHardwareInputTypeJoystickHalfAxis, 2, 0, 0, "Left stick Y-"},
	    {"JOY_LEFT_STICK_Y+", kHardwareInputTypeJoystickHalfAxis, 3, 0, 0, "Left stick Y+"},
	    {"JOY_LEFT_TRIGGER", kHardwareInputTypeJoystickHalfAxis, 9, 0, 0, "Left trigger"},
	    {"JOY_LEFT_TRIGGER+", kHardwareInputTypeInvalid, 0, 0, 0, ""},
	    {"JOY_LEFT_STICK_X", kHardwareInputTypeInvalid, 0, 0, 0, ""},
	    {"-", kHardwareInputTypeInvalid, 0, 0, 0, ""},
	};
	auto set = allInputs();
	for (const Case &c : cases) {
		const HardwareInput hw = set->findHardwareInput(String(c.id));
		EXPECT_EQ(hw.type, c.type) << c.id;
		EXPECT_EQ(hw.code, c.code) << c.id;
		EXPECT_EQ((int)hw.keyState.keycode, c.keycode) << c.id;
		EXPECT_EQ(hw.keyState.flags, c.flags) << c.id;
		EXPECT_EQ(text(hw.description), c.description) << c.id;
		// A found input keeps the id as it was asked for, so +a stays +a although its description
		// is just a. Half axes are left out of this comparison.
		if (c.type != kHardwareInputTypeInvalid && c.type != kHardwareInputTypeJoystickHalfAxis) {
			EXPECT_STREQ(hw.id.c_str(), c.id);
		}
	}
	// Equality looks at the key and its flags, not at the spelling: both ids come to d with flags
	// 3.
	EXPECT_TRUE(
	    HardwareInput_EqualTo()(set->findHardwareInput(String("C+A+d")), set->findHardwareInput(String("A+C+d"))));
	EXPECT_TRUE(
	    HardwareInput_EqualTo()(set->findHardwareInput(String("S+C+a")), set->findHardwareInput(String("C+S+a"))));
}

TEST(HardwareInputLookup, ByEvent) {
	struct Case {
		Event event;
		const char *id;
		HardwareInputType type;
		uint32 code;
		int flags;
		const char *description;
	};
	Event wheel, move, x2;
	wheel.type = EVENT_WHEELDOWN;
	move.type = EVENT_MOUSEMOVE;
	x2.type = EVENT_X2BUTTONUP;
	Event button;
	button.type = EVENT_JOYBUTTON_DOWN;
	button.joystick.button = 11;
	Event custom;
	custom.type = EVENT_CUSTOM_BACKEND_HARDWARE;
	// An id made from an event lists the modifiers in the fixed order C, S, A, M, whatever the
	// order of the flags. Caps and Num Lock are dropped, and so is a modifier key's own flag: left
	// Shift with Shift and Ctrl held gives C+LSHIFT, not C+S+LSHIFT. An axis counts from a
	// magnitude of 16383, so -16382 finds nothing. The position -32768 has no positive counterpart
	// in 16 bits, so its magnitude needs a wider type. Releases find the same input as presses.
	const Case cases[] = {
	    {keyEvent(EVENT_KEYDOWN, KEYCODE_q, KBD_CTRL | KBD_CAPS), "C+q", kHardwareInputTypeKeyboard, 0, 1, "Ctrl+q"},
	    {keyEvent(EVENT_KEYUP, KEYCODE_a, KBD_SHIFT | KBD_CTRL | KBD_META | KBD_ALT), "C+S+A+M+a",
	     kHardwareInputTypeKeyboard, 0, 15, "Ctrl+Shift+Alt+Meta+a"},
	    {keyEvent(EVENT_KEYDOWN, KEYCODE_LCTRL, KBD_CTRL), "LCTRL", kHardwareInputTypeKeyboard, 0, 0, "Left control"},
	    {keyEvent(EVENT_KEYDOWN, KEYCODE_LSHIFT, KBD_SHIFT | KBD_CTRL), "C+LSHIFT", kHardwareInputTypeKeyboard, 0, 1,
	     "Ctrl+Left shift"},
	    {keyEvent(EVENT_KEYDOWN, KEYCODE_RMETA, KBD_META | KBD_NUM), "RMETA", kHardwareInputTypeKeyboard, 0, 0,
	     "Right Meta"},
	    {keyEvent(EVENT_MOUSEMOVE, KEYCODE_a), "", kHardwareInputTypeInvalid, 0, 0, ""},
	    {axisEvent(1, -20000), "JOY_LEFT_STICK_Y-", kHardwareInputTypeJoystickHalfAxis, 2, 0, "Left stick Y-"},
	    {axisEvent(1, -16382), "", kHardwareInputTypeInvalid, 0, 0, ""},
	    {axisEvent(1, 16383), "JOY_LEFT_STICK_Y+", kHardwareInputTypeJoystickHalfAxis, 3, 0, "Left stick Y+"},
	    {axisEvent(1, -32768), "JOY_LEFT_STICK_Y-", kHardwareInputTypeJoystickHalfAxis, 2, 0, "Left stick Y-"},
	    {axisEvent(4, 20000), "JOY_LEFT_TRIGGER", kHardwareInputTypeJoystickHalfAxis, 9, 0, "Left trigger"},
	    {axisEvent(4, -20000), "JOY_LEFT_TRIGGER", kHardwareInputTypeJoystickHalfAxis, 9, 0, "Left trigger"},
	    {axisEvent(9, 30000), "", kHardwareInputTypeInvalid, 0, 0, ""},
	    {button, "JOY_RIGHT_SHOULDER", kHardwareInputTypeJoystickButton, 11, 0, "Right shoulder"},
	    {wheel, "MOUSE_WHEEL_DOWN", kHardwareInputTypeMouse, 4, 0, "Mouse wheel down"},
	    {x2, "MOUSE_X2", kHardwareInputTypeMouse, 6, 0, "X2 mouse button"},
	    {move, "", kHardwareInputTypeInvalid, 0, 0, ""},
	    {custom, "", kHardwareInputTypeInvalid, 0, 0, ""},
	};
	auto set = allInputs();
	for (const Case &c : cases) {
		const HardwareInput hw = set->findHardwareInput(c.event);
		EXPECT_EQ(hw.type, c.type) << c.id;
		EXPECT_STREQ(hw.id.c_str(), c.id);
		EXPECT_EQ(hw.code, c.code) << c.id;
		EXPECT_EQ(hw.keyState.flags, c.flags) << c.id;
		EXPECT_EQ(text(hw.description), c.description) << c.id;
	}
}

TEST(HardwareInputLookup, CustomTable) {
	// The null row ends the table. The number 42 is matched against the event's customType and
	// comes back as the input's code.
	static const HardwareInputTableEntry table[] = {{"PEDAL", 42, "Pedal"}, {nullptr, 0, nullptr}};
	CustomHardwareInputSet set(table);
	Event e;
	e.type = EVENT_CUSTOM_BACKEND_HARDWARE;
	e.customType = 42;
	EXPECT_EQ(set.findHardwareInput(e).type, kHardwareInputTypeCustom);
	EXPECT_STREQ(set.findHardwareInput(e).id.c_str(), "PEDAL");
	EXPECT_EQ(set.findHardwareInput(String("PEDAL")).code, 42u);
	e.customType = 41;
	EXPECT_EQ(set.findHardwareInput(e).type, kHardwareInputTypeInvalid);
}

TEST(HardwareInputIdentity, HashFoldsTypeKeyFlagsAndCode) {
	HardwareInput hw = HardwareInput::createKeyboard("C+a", KeyState(KEYCODE_a, 65, KBD_CTRL), U32String());
	// Starting from 7, each step multiplies by 31 and adds the next field: type 1, key 97, flags
	// 1, code 0. That makes 6587686, with no overflow.
	const uint32 expected = 7u * 31 * 31 * 31 * 31 + 1u * 31 * 31 * 31 + 97u * 31 * 31 + 1u * 31 + 0u;
	EXPECT_EQ(HardwareInput_Hash()(hw), expected);
	// ASCII, id and description take no part.
	HardwareInput other = HardwareInput::createKeyboard("x", KeyState(KEYCODE_a, 0, KBD_CTRL), U32String("y"));
	// Equal inputs must hash alike, or a hash map would file one binding under two keys. Both
	// functions therefore have to use the same fields.
	EXPECT_TRUE(HardwareInput_EqualTo()(hw, other));
	EXPECT_EQ(HardwareInput_Hash()(hw), HardwareInput_Hash()(other));
}

TEST(ActionDefaults, NoEmptyAndNoDuplicateIds) {
	Action action("LCLK", U32String("Left click"));
	action.addDefaultInputMapping("JOY_A");
	action.addDefaultInputMapping("JOY_A");
	action.addDefaultInputMapping("");
	action.addDefaultInputMapping("MOUSE_LEFT");
	// Four calls leave two entries, in the order they were first added; the second JOY_A is
	// dropped.
	ASSERT_EQ(action.defaultInputs.size(), 2u);
	EXPECT_STREQ(action.defaultInputs[0].c_str(), "JOY_A");
	EXPECT_STREQ(action.defaultInputs[1].c_str(), "MOUSE_LEFT");
	EXPECT_EQ(action.event.type, EVENT_INVALID);
	EXPECT_FALSE(action.triggerOnKeyRepeat);
}

} // namespace
