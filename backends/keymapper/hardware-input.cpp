/*
 * Turns a configured id such as "C+a", or an incoming event, into a HardwareInput, so that a
 * binding stored as text and the press that triggers it can be matched. The keyboard, mouse,
 * joystick and custom sets each walk tables that end in an entry with a null id, and a composite
 * asks its sets in turn until one knows the input. A failed lookup gives a default-constructed
 * HardwareInput, told apart by its type. The two lookups of a set have to agree on id and code,
 * which is why key states are normalized and stick directions become part of the id.
 */
#include "backends/keymapper/hardware-input.h"

#include "common/tokenizer.h"
#include "common/translation.h"

#include <cassert>

namespace Common {

// Id, key code, description.
const KeyTableEntry kStandardKeyTable[] = {{"BACKSPACE", KEYCODE_BACKSPACE, _s("Backspace")},
                                           {"TAB", KEYCODE_TAB, _s("Tab")},
                                           {"CLEAR", KEYCODE_CLEAR, _s("Clear")},
                                           {"RETURN", KEYCODE_RETURN, _s("Return")},
                                           {"PAUSE", KEYCODE_PAUSE, _s("Pause")},
                                           {"ESCAPE", KEYCODE_ESCAPE, _s("Esc")},
                                           {"SPACE", KEYCODE_SPACE, _s("Space")},
                                           {"EXCLAIM", KEYCODE_EXCLAIM, _s("!")},
                                           {"QUOTEDBL", KEYCODE_QUOTEDBL, _s("\"")},
                                           {"HASH", KEYCODE_HASH, _s("#")},
                                           {"DOLLAR", KEYCODE_DOLLAR, _s("$")},
                                           {"PERCENT", KEYCODE_PERCENT, _s("%")},
                                           {"AMPERSAND", KEYCODE_AMPERSAND, _s("&")},
                                           {"QUOTE", KEYCODE_QUOTE, _s("'")},
                                           {"LEFTPAREN", KEYCODE_LEFTPAREN, _s("(")},
                                           {"RIGHTPAREN", KEYCODE_RIGHTPAREN, _s(")")},
                                           {"ASTERISK", KEYCODE_ASTERISK, _s("*")},
                                           {"PLUS", KEYCODE_PLUS, _s("+")},
                                           {"COMMA", KEYCODE_COMMA, _s(",")},
                                           {"MINUS", KEYCODE_MINUS, _s("-")},
                                           {"PERIOD", KEYCODE_PERIOD, _s(".")},
                                           {"SLASH", KEYCODE_SLASH, _s("/")},
                                           {"0", KEYCODE_0, _s("0")},
                                           {"1", KEYCODE_1, _s("1")},
                                           {"2", KEYCODE_2, _s("2")},
                                           {"3", KEYCODE_3, _s("3")},
                                           {"4", KEYCODE_4, _s("4")},
                                           {"5", KEYCODE_5, _s("5")},
                                           {"6", KEYCODE_6, _s("6")},
                                           {"7", KEYCODE_7, _s("7")},
                                           {"8", KEYCODE_8, _s("8")},
                                           {"9", KEYCODE_9, _s("9")},
                                           {"COLON", KEYCODE_COLON, _s(":")},
                                           {"SEMICOLON", KEYCODE_SEMICOLON, _s(";")},
                                           {"LESS", KEYCODE_LESS, _s("<")},
                                           {"EQUALS", KEYCODE_EQUALS, _s("=")},
                                           {"GREATER", KEYCODE_GREATER, _s(">")},
                                           {"QUESTION", KEYCODE_QUESTION, _s("?")},
                                           {"AT", KEYCODE_AT, _s("@")},
                                           {"LEFTBRACKET", KEYCODE_LEFTBRACKET, _s("[")},
                                           {"BACKSLASH", KEYCODE_BACKSLASH, _s("\\")},
                                           {"RIGHTBRACKET", KEYCODE_RIGHTBRACKET, _s("]")},
                                           {"CARET", KEYCODE_CARET, _s("^")},
                                           {"UNDERSCORE", KEYCODE_UNDERSCORE, _s("_")},
                                           {"BACKQUOTE", KEYCODE_BACKQUOTE, _s("`")},
                                           {"a", KEYCODE_a, _s("a")},
                                           {"b", KEYCODE_b, _s("b")},
                                           {"c", KEYCODE_c, _s("c")},
                                           {"d", KEYCODE_d, _s("d")},
                                           {"e", KEYCODE_e, _s("e")},
                                           {"f", KEYCODE_f, _s("f")},
                                           {"g", KEYCODE_g, _s("g")},
                                           {"h", KEYCODE_h, _s("h")},
                                           {"i", KEYCODE_i, _s("i")},
                                           {"j", KEYCODE_j, _s("j")},
                                           {"k", KEYCODE_k, _s("k")},
                                           {"l", KEYCODE_l, _s("l")},
                                           {"m", KEYCODE_m, _s("m")},
                                           {"n", KEYCODE_n, _s("n")},
                                           {"o", KEYCODE_o, _s("o")},
                                           {"p", KEYCODE_p, _s("p")},
                                           {"q", KEYCODE_q, _s("q")},
                                           {"r", KEYCODE_r, _s("r")},
                                           {"s", KEYCODE_s, _s("s")},
                                           {"t", KEYCODE_t, _s("t")},
                                           {"u", KEYCODE_u, _s("u")},
                                           {"v", KEYCODE_v, _s("v")},
                                           {"w", KEYCODE_w, _s("w")},
                                           {"x", KEYCODE_x, _s("x")},
                                           {"y", KEYCODE_y, _s("y")},
                                           {"z", KEYCODE_z, _s("z")},
                                           {"DELETE", KEYCODE_DELETE, _s("Del")},
                                           {"KP0", KEYCODE_KP0, _s("KP0")},
                                           {"KP1", KEYCODE_KP1, _s("KP1")},
                                           {"KP2", KEYCODE_KP2, _s("KP2")},
                                           {"KP3", KEYCODE_KP3, _s("KP3")},
                                           {"KP4", KEYCODE_KP4, _s("KP4")},
                                           {"KP5", KEYCODE_KP5, _s("KP5")},
                                           {"KP6", KEYCODE_KP6, _s("KP6")},
                                           {"KP7", KEYCODE_KP7, _s("KP7")},
                                           {"KP8", KEYCODE_KP8, _s("KP8")},
                                           {"KP9", KEYCODE_KP9, _s("KP9")},
                                           {"KP_PERIOD", KEYCODE_KP_PERIOD, _s("KP.")},
                                           {"KP_DIVIDE", KEYCODE_KP_DIVIDE, _s("KP/")},
                                           {"KP_MULTIPLY", KEYCODE_KP_MULTIPLY, _s("KP*")},
                                           {"KP_MINUS", KEYCODE_KP_MINUS, _s("KP-")},
                                           {"KP_PLUS", KEYCODE_KP_PLUS, _s("KP+")},
                                           {"KP_ENTER", KEYCODE_KP_ENTER, _s("KP enter")},
                                           {"KP_EQUALS", KEYCODE_KP_EQUALS, _s("KP=")},
                                           {"UP", KEYCODE_UP, _s("Up")},
                                           {"DOWN", KEYCODE_DOWN, _s("Down")},
                                           {"RIGHT", KEYCODE_RIGHT, _s("Right")},
                                           {"LEFT", KEYCODE_LEFT, _s("Left")},
                                           {"INSERT", KEYCODE_INSERT, _s("Insert")},
                                           {"HOME", KEYCODE_HOME, _s("Home")},
                                           {"END", KEYCODE_END, _s("End")},
                                           {"PAGEUP", KEYCODE_PAGEUP, _s("PgUp")},
                                           {"PAGEDOWN", KEYCODE_PAGEDOWN, _s("PgDn")},
                                           {"F1", KEYCODE_F1, _s("F1")},
                                           {"F2", KEYCODE_F2, _s("F2")},
                                           {"F3", KEYCODE_F3, _s("F3")},
                                           {"F4", KEYCODE_F4, _s("F4")},
                                           {"F5", KEYCODE_F5, _s("F5")},
                                           {"F6", KEYCODE_F6, _s("F6")},
                                           {"F7", KEYCODE_F7, _s("F7")},
                                           {"F8", KEYCODE_F8, _s("F8")},
                                           {"F9", KEYCODE_F9, _s("F9")},
                                           {"F10", KEYCODE_F10, _s("F10")},
                                           {"F11", KEYCODE_F11, _s("F11")},
                                           {"F12", KEYCODE_F12, _s("F12")},
                                           {"F13", KEYCODE_F13, _s("F13")},
                                           {"F14", KEYCODE_F14, _s("F14")},
                                           {"F15", KEYCODE_F15, _s("F15")},
                                           {"F16", KEYCODE_F16, _s("F16")},
                                           {"F17", KEYCODE_F17, _s("F17")},
                                           {"F18", KEYCODE_F18, _s("F18")},
                                           {"HELP", KEYCODE_HELP, _s("Help")},
                                           {"PRINT", KEYCODE_PRINT, _s("Print")},
                                           {"SYSREQ", KEYCODE_SYSREQ, _s("SysRq")},
                                           {"BREAK", KEYCODE_BREAK, _s("Break")},
                                           {"MENU", KEYCODE_MENU, _s("Menu")},
                                           {"POWER", KEYCODE_POWER, _s("Power")},
                                           {"EURO", KEYCODE_EURO, _s("Euro")},
                                           {"UNDO", KEYCODE_UNDO, _s("Undo")},
                                           {"SLEEP", KEYCODE_SLEEP, _s("Sleep")},
                                           {"MUTE", KEYCODE_MUTE, _s("Mute")},
                                           {"EJECT", KEYCODE_EJECT, _s("Eject")},
                                           {"VOLUMEUP", KEYCODE_VOLUMEUP, _s("Volume up")},
                                           {"VOLUMEDOWN", KEYCODE_VOLUMEDOWN, _s("Volume down")},
                                           {"LEFTSOFT", KEYCODE_LEFTSOFT, _s("Left soft")},
                                           {"RIGHTSOFT", KEYCODE_RIGHTSOFT, _s("Right soft")},
                                           {"CALL", KEYCODE_CALL, _s("Call")},
                                           {"HANGUP", KEYCODE_HANGUP, _s("Hang up")},
                                           {"CAMERA", KEYCODE_CAMERA, _s("Camera")},
                                           {"WWW", KEYCODE_WWW, _s("WWW")},
                                           {"MAIL", KEYCODE_MAIL, _s("Mail")},
                                           {"CALCULATOR", KEYCODE_CALCULATOR, _s("Calculator")},
                                           {"CUT", KEYCODE_CUT, _s("Cut")},
                                           {"COPY", KEYCODE_COPY, _s("Copy")},
                                           {"PASTE", KEYCODE_PASTE, _s("Paste")},
                                           {"SELECT", KEYCODE_SELECT, _s("Select")},
                                           {"CANCEL", KEYCODE_CANCEL, _s("Cancel")},
                                           {"AC_SEARCH", KEYCODE_AC_SEARCH, _s("AC search")},
                                           {"AC_HOME", KEYCODE_AC_HOME, _s("AC home")},
                                           {"AC_BACK", KEYCODE_AC_BACK, _s("AC back")},
                                           {"AC_FORWARD", KEYCODE_AC_FORWARD, _s("AC forward")},
                                           {"AC_STOP", KEYCODE_AC_STOP, _s("AC stop")},
                                           {"AC_REFRESH", KEYCODE_AC_REFRESH, _s("AC refresh")},
                                           {"AC_BOOKMARKS", KEYCODE_AC_BOOKMARKS, _s("AC bookmarks")},
                                           {"AUDIONEXT", KEYCODE_AUDIONEXT, _s("Audio next")},
                                           {"AUDIOPREV", KEYCODE_AUDIOPREV, _s("Audio previous")},
                                           {"AUDIOSTOP", KEYCODE_AUDIOSTOP, _s("Audio stop")},
                                           {"AUDIOPLAY", KEYCODE_AUDIOPLAY, _s("Audio play")},
                                           {"AUDIOPAUSE", KEYCODE_AUDIOPAUSE, _s("Audio pause")},
                                           {"AUDIOPLAYPAUSE", KEYCODE_AUDIOPLAYPAUSE, _s("Audio play/pause")},
                                           {"AUDIOMUTE", KEYCODE_AUDIOMUTE, _s("Audio mute")},
                                           {"AUDIOREWIND", KEYCODE_AUDIOREWIND, _s("Audio rewind")},
                                           {"AUDIOFASTFORWARD", KEYCODE_AUDIOFASTFORWARD, _s("Audio fast-forward")},
                                           {"SCROLLOCK", KEYCODE_SCROLLOCK, _s("Scroll lock")},
                                           {"CAPSLOCK", KEYCODE_CAPSLOCK, _s("Caps lock")},
                                           {"NUMLOCK", KEYCODE_NUMLOCK, _s("Num lock")},
                                           {"LSHIFT", KEYCODE_LSHIFT, _s("Left shift")},
                                           {"RSHIFT", KEYCODE_RSHIFT, _s("Right shift")},
                                           {"LALT", KEYCODE_LALT, _s("Left alt")},
                                           {"RALT", KEYCODE_RALT, _s("Right alt")},
                                           {"LCTRL", KEYCODE_LCTRL, _s("Left control")},
                                           {"RCTRL", KEYCODE_RCTRL, _s("Right control")},
                                           {"LMETA", KEYCODE_LMETA, _s("Left Meta")},
                                           {"RMETA", KEYCODE_RMETA, _s("Right Meta")},
                                           {nullptr, KEYCODE_INVALID, nullptr}};

// In the order of the ids that lookups by event build: C+S+A+M+key.
const ModifierTableEntry kStandardModifierTable[] = {{KBD_CTRL, "C", _s("Ctrl+")},
                                                     {KBD_SHIFT, "S", _s("Shift+")},
                                                     {KBD_ALT, "A", _s("Alt+")},
                                                     {KBD_META, "M", _s("Meta+")},
                                                     {0, nullptr, nullptr}};

// The codes are the ones mouseButtonCodeOf() returns, so a button added here also needs its events
// there. The last entry's null id ends the walk; its code is not looked at.
const HardwareInputTableEntry kStandardMouseButtonTable[] = {
    {"MOUSE_LEFT", MOUSE_BUTTON_LEFT, _s("Left mouse button")},
    {"MOUSE_RIGHT", MOUSE_BUTTON_RIGHT, _s("Right mouse button")},
    {"MOUSE_MIDDLE", MOUSE_BUTTON_MIDDLE, _s("Middle mouse button")},
    {"MOUSE_WHEEL_UP", MOUSE_WHEEL_UP, _s("Mouse wheel up")},
    {"MOUSE_WHEEL_DOWN", MOUSE_WHEEL_DOWN, _s("Mouse wheel down")},
    {"MOUSE_X1", MOUSE_BUTTON_X1, _s("X1 mouse button")},
    {"MOUSE_X2", MOUSE_BUTTON_X2, _s("X2 mouse button")},
    {nullptr, 0, nullptr}};

// The button numbers that the joystick events carry, from 1.
const HardwareInputTableEntry kStandardJoystickButtonTable[] = {{"JOY_A", 1, _s("Joy A")},
                                                                {"JOY_B", 2, _s("Joy B")},
                                                                {"JOY_X", 3, _s("Joy X")},
                                                                {"JOY_Y", 4, _s("Joy Y")},
                                                                {"JOY_BACK", 5, _s("Joy back")},
                                                                {"JOY_GUIDE", 6, _s("Joy guide")},
                                                                {"JOY_START", 7, _s("Joy start")},
                                                                {"JOY_LEFT_STICK", 8, _s("Left stick")},
                                                                {"JOY_RIGHT_STICK", 9, _s("Right stick")},
                                                                {"JOY_LEFT_SHOULDER", 10, _s("Left shoulder")},
                                                                {"JOY_RIGHT_SHOULDER", 11, _s("Right shoulder")},
                                                                {"JOY_UP", 12, _s("D-pad up")},
                                                                {"JOY_DOWN", 13, _s("D-pad down")},
                                                                {"JOY_LEFT", 14, _s("D-pad left")},
                                                                {"JOY_RIGHT", 15, _s("D-pad right")},
                                                                {"JOY_CENTER", 16, _s("D-pad center")},
                                                                {nullptr, 0, nullptr}};

// The triggers first: they are used in one direction only.
const AxisTableEntry kStandardJoystickAxisTable[] = {{"JOY_LEFT_TRIGGER", 4, kAxisHalf, _s("Left trigger")},
                                                     {"JOY_RIGHT_TRIGGER", 5, kAxisHalf, _s("Right trigger")},
                                                     {"JOY_LEFT_STICK_X", 0, kAxisFull, _s("Left stick X")},
                                                     {"JOY_LEFT_STICK_Y", 1, kAxisFull, _s("Left stick Y")},
                                                     {"JOY_RIGHT_STICK_X", 2, kAxisFull, _s("Right stick X")},
                                                     {"JOY_RIGHT_STICK_Y", 3, kAxisFull, _s("Right stick Y")},
                                                     {"JOY_HAT_X", 6, kAxisFull, _s("Hat X")},
                                                     {"JOY_HAT_Y", 7, kAxisFull, _s("Hat Y")},
                                                     {nullptr, 0, kAxisFull, nullptr}};

// Fills the part common to all input types. The code has a meaning only together with the type: 1
// is JOY_A as a joystick button but the positive half of axis 0 as a half axis. The key state
// stays at its default; createKeyboard() sets it afterwards.
static HardwareInput makeInput(const String &id, const U32String &desc, HardwareInputType type, uint32 code) {
	HardwareInput hw;
	hw.id = id;
	hw.description = desc;
	hw.type = type;
	hw.code = code;
	return hw;
}

// A key is identified by its key state, so the code stays 0 and cannot tell two keyboard inputs
// apart.
HardwareInput HardwareInput::createKeyboard(const String &i, KeyState ky, const U32String &desc) {
	HardwareInput hw = makeInput(i, desc, kHardwareInputTypeKeyboard, 0);
	hw.keyState = ky;
	return hw;
}

HardwareInput HardwareInput::createJoystickButton(const String &i, uint8 button, const U32String &desc) {
	return makeInput(i, desc, kHardwareInputTypeJoystickButton, button);
}

// Packs the axis and its direction into one code, two codes per axis, so the halves can be bound
// separately. Axis 1 gives 2 for its negative half and 3 for its positive half; a trigger on axis
// 4, looked up as positive, gives 9.
HardwareInput HardwareInput::createJoystickHalfAxis(const String &i, uint8 axis, bool positiveHalf,
                                                    const U32String &desc) {
	return makeInput(i, desc, kHardwareInputTypeJoystickHalfAxis, axis * 2u + (positiveHalf ? 1u : 0u));
}

HardwareInput HardwareInput::createMouse(const String &i, uint8 button, const U32String &desc) {
	return makeInput(i, desc, kHardwareInputTypeMouse, button);
}

HardwareInput HardwareInput::createCustom(const String &i, uint32 customCode, const U32String &desc) {
	return makeInput(i, desc, kHardwareInputTypeCustom, customCode);
}

// True for the start of something that can be held: a key, a mouse button or a joystick button.
// Releases, wheel steps, axis motion and custom hardware events fall to the default and count as
// no press, so a caller that wants those has to test for them itself.
bool isPressEventType(EventType type) {
	switch (type) {
		case EVENT_KEYDOWN:
		case EVENT_LBUTTONDOWN:
		case EVENT_RBUTTONDOWN:
		case EVENT_MBUTTONDOWN:
		case EVENT_JOYBUTTON_DOWN:
		case EVENT_X1BUTTONDOWN:
		case EVENT_X2BUTTONDOWN:
			return true;
		default:
			return false;
	}
}

// Press and release of a button share one code, so both find the same input. Wheel steps are
// treated as buttons of their own. Other events give -1, which callers must test before using the
// result as an unsigned code.
int mouseButtonCodeOf(EventType type) {
	switch (type) {
		case EVENT_LBUTTONDOWN:
		case EVENT_LBUTTONUP:
			return MOUSE_BUTTON_LEFT;
		case EVENT_RBUTTONDOWN:
		case EVENT_RBUTTONUP:
			return MOUSE_BUTTON_RIGHT;
		case EVENT_MBUTTONDOWN:
		case EVENT_MBUTTONUP:
			return MOUSE_BUTTON_MIDDLE;
		case EVENT_WHEELUP:
			return MOUSE_WHEEL_UP;
		case EVENT_WHEELDOWN:
			return MOUSE_WHEEL_DOWN;
		case EVENT_X1BUTTONDOWN:
		case EVENT_X1BUTTONUP:
			return MOUSE_BUTTON_X1;
		case EVENT_X2BUTTONDOWN:
		case EVENT_X2BUTTONUP:
			return MOUSE_BUTTON_X2;
		default:
			return -1;
	}
}

// Keeps the two pointers without copying the tables, so both must outlive the set and end in an
// entry with a null id. Null tables are refused by the asserts here, since the lookups read the
// first entry without a check.
KeyboardHardwareInputSet::KeyboardHardwareInputSet(const KeyTableEntry *keys, const ModifierTableEntry *modifiers)
    : _keys(keys), _modifiers(modifiers) {
	assert(_keys);
	assert(_modifiers);
}

// Reads the id from left to right as any number of modifiers followed by exactly one key. "C+S+a"
// collects the Ctrl and Shift flags, then finds the key "a", and is described as "Ctrl+Shift+a"
// when untranslated. Since "+" separates the pieces, the plus key has to be written "PLUS".
HardwareInput KeyboardHardwareInputSet::findHardwareInput(const String &id) const {
	StringTokenizer tokenizer(id, "+");
	byte modifierFlags = 0;
	U32String description;

	while (!tokenizer.empty()) {
		const String piece = tokenizer.nextToken();

		const ModifierTableEntry *modifier = nullptr;
		// Case decides between modifier and key: "A" is Alt while "a" is the letter, so "A+a"
		// means Alt with a. Without a match the loop stops on the end entry, whose null id is what
		// the test below checks.
		for (modifier = _modifiers; modifier->id; modifier++) {
			if (piece == modifier->id)
				break;
		}
		if (modifier->id) {
			// Flags and description grow together, piece by piece, so the text names the modifiers
			// in the order in which the id lists them.
			modifierFlags |= modifier->flag;
			description += _(modifier->desc);
			continue;
		}

		// The first piece that is not a modifier must be the key, and the last piece.
		if (!tokenizer.empty())
			return HardwareInput();
		// Modifiers have been ruled out and no piece is left, so this one has to be in the key
		// table; an unknown name makes the whole id invalid, even after valid modifiers.
		for (const KeyTableEntry *key = _keys; key->hwId; key++) {
			if (piece == key->hwId) {
				description += _(key->desc);
				// The id is kept as it was given, so it equals the one built from an event when
				// its modifiers stand in table order. The character value is set to 0, as in the
				// lookup by event, so that what a key types plays no part in a comparison.
				return HardwareInput::createKeyboard(id, KeyState(key->keycode, 0, modifierFlags), description);
			}
		}
		return HardwareInput();
	}
	// Reached when the pieces ran out before a key came, as with an empty id or a lone "C":
	// modifiers by themselves are no input. A modifier key bound on its own uses its key name,
	// such as "LCTRL".
	return HardwareInput();
}

// Builds the id from the key state instead of parsing it, and ends with the same kind of input as
// the lookup by id. Press and release are handled alike, so a release can be traced to the binding
// its press triggered as long as the modifiers are unchanged.
HardwareInput KeyboardHardwareInputSet::findHardwareInput(const Event &event) const {
	if (event.type != EVENT_KEYDOWN && event.type != EVENT_KEYUP)
		return HardwareInput();

	// Has to come before the flags are read below; otherwise lock states or a modifier key's own
	// flag would end up in the id and no longer match the configured one.
	const KeyState normalizedKeystate = lookupKeyState(event.kbd);

	const KeyTableEntry *key = nullptr;
	// Matches on the key code alone. The modifiers are added afterwards, so the table needs one
	// entry per key and not one per combination.
	for (key = _keys; key->hwId; key++) {
		if (normalizedKeystate.keycode == key->keycode)
			break;
	}
	// The loop ended on the closing entry: the table has no name for this key, so there is no id
	// under which it could be bound.
	if (!key->hwId)
		return HardwareInput();

	String id;
	U32String description;
	byte modifierFlags = 0;
	// Walking the table, and not the flags, fixes the order of the prefixes. Ctrl and Shift held
	// with a give "C+S+a" whichever was pressed first, so reordering the table would change the
	// ids that events produce and break stored bindings.
	for (const ModifierTableEntry *modifier = _modifiers; modifier->id; modifier++) {
		if (normalizedKeystate.flags & modifier->flag) {
			id += modifier->id;
			id += "+";
			description += _(modifier->desc);
			// Collects just the flags that have a table entry. Any other flag in the event is left
			// out of the resulting key state, as it is left out of the id, so the state equals the
			// one the lookup by id makes.
			modifierFlags |= modifier->flag;
		}
	}
	// The key name comes last because the lookup by id accepts nothing after the key.
	id += key->hwId;
	description += _(key->desc);
	return HardwareInput::createKeyboard(id, KeyState(key->keycode, 0, modifierFlags), description);
}

// Reduces a key state to what identifies a binding. The key code and the character stay as they
// are; only flags are removed.
KeyState KeyboardHardwareInputSet::lookupKeyState(const KeyState &normalKeyState) {
	KeyState ks = normalKeyState;
	// Bindings do not depend on these flags. Left in, they would make the same key compare as
	// different depending on the keyboard's state.
	ks.flags &= ~KBD_STICKY;

	// A modifier key may report its own flag while it is pressed. Without this step left Shift
	// could come out as "S+LSHIFT" and miss a binding to "LSHIFT". Just its own flag goes: left
	// Ctrl pressed with Shift held stays "S+LCTRL". Left and right keys clear the same flag
	// because the flags do not tell the sides apart.
	switch (ks.keycode) {
		case KEYCODE_RSHIFT:
		case KEYCODE_LSHIFT:
			ks.flags &= ~KBD_SHIFT;
			break;
		case KEYCODE_RCTRL:
		case KEYCODE_LCTRL:
			ks.flags &= ~KBD_CTRL;
			break;
		case KEYCODE_RALT:
		case KEYCODE_LALT:
			ks.flags &= ~KBD_ALT;
			break;
		case KEYCODE_RMETA:
		case KEYCODE_LMETA:
			ks.flags &= ~KBD_META;
			break;
		default:
			break;
	}
	return ks;
}

// The table is referenced, not copied, so it must outlive the set. Its codes have to fit in 8
// bits, as the lookups narrow them to uint8 when they create the input.
MouseHardwareInputSet::MouseHardwareInputSet(const HardwareInputTableEntry *buttonEntries)
    : _buttonEntries(buttonEntries) {
	assert(_buttonEntries);
}

// Compares the whole id, including case; there are no modifiers for mouse buttons, so
// "C+MOUSE_LEFT" finds nothing.
HardwareInput MouseHardwareInputSet::findHardwareInput(const String &id) const {
	for (const HardwareInputTableEntry *hw = _buttonEntries; hw->hwId; hw++) {
		if (id == hw->hwId)
			return HardwareInput::createMouse(hw->hwId, (uint8)hw->code, _(hw->desc));
	}
	return HardwareInput();
}

// Goes from the event type to a button code and from there to the table entry. The result carries
// the table's id, the same one the lookup by id returns, so a left press and a left release both
// give "MOUSE_LEFT".
HardwareInput MouseHardwareInputSet::findHardwareInput(const Event &event) const {
	const int code = mouseButtonCodeOf(event.type);
	// Must precede the comparison below: cast to unsigned, -1 would turn into a large code and not
	// a sign of failure.
	if (code < 0)
		return HardwareInput();
	for (const HardwareInputTableEntry *hw = _buttonEntries; hw->hwId; hw++) {
		if (hw->code == (uint32)code)
			return HardwareInput::createMouse(hw->hwId, (uint8)hw->code, _(hw->desc));
	}
	return HardwareInput();
}

// Both tables are referenced, not copied, and must outlive the set. Button and axis codes are
// narrowed to uint8 by the lookups and so have to fit in 8 bits. The two tables may reuse the same
// numbers, because buttons and axes become inputs of different types.
JoystickHardwareInputSet::JoystickHardwareInputSet(const HardwareInputTableEntry *buttonEntries,
                                                   const AxisTableEntry *axisEntries)
    : _buttonEntries(buttonEntries), _axisEntries(axisEntries) {
	assert(_buttonEntries);
	assert(_axisEntries);
}

// Tries the id as a button first and then as an axis, whose direction is written as a trailing
// sign. "JOY_LEFT_STICK" is thus the stick's button, while "JOY_LEFT_STICK_X+" is the stick pushed
// along its X axis.
HardwareInput JoystickHardwareInputSet::findHardwareInput(const String &id) const {
	for (const HardwareInputTableEntry *hw = _buttonEntries; hw->hwId; hw++) {
		if (id == hw->hwId)
			return HardwareInput::createJoystickButton(hw->hwId, (uint8)hw->code, _(hw->desc));
	}

	// Works on a copy because the full id, sign included, is still needed for the result.
	String axisId = id;
	char suffix = 0;
	// Splits "JOY_LEFT_STICK_Y-" into "JOY_LEFT_STICK_Y" and '-'. An id without a sign keeps
	// suffix 0, which the checks below read as no direction given.
	if (!axisId.empty() && (axisId.lastChar() == '+' || axisId.lastChar() == '-')) {
		suffix = axisId.lastChar();
		axisId.deleteChar(axisId.size() - 1);
	}

	for (const AxisTableEntry *hw = _axisEntries; hw->hwId; hw++) {
		if (axisId != hw->hwId)
			continue;
		// A half axis has one direction, so its id takes no sign: "JOY_LEFT_TRIGGER" is found and
		// "JOY_LEFT_TRIGGER+" is refused. This leaves one spelling per input, the one the lookup
		// by event produces.
		if (hw->kind == kAxisHalf) {
			if (suffix)
				return HardwareInput();
			return HardwareInput::createJoystickHalfAxis(hw->hwId, (uint8)hw->code, true, _(hw->desc));
		}
		// A full axis without a sign does not say which half is meant, so "JOY_LEFT_STICK_X" alone
		// is refused.
		if (!suffix)
			return HardwareInput();
		U32String description = _(hw->desc);
		description += (char32_t)suffix;
		// Passes the caller's id and not the table's name, which lacks the sign; otherwise both
		// halves would share one id. "JOY_LEFT_STICK_Y-" is axis 1, negative, and gets code 2.
		return HardwareInput::createJoystickHalfAxis(id, (uint8)hw->code, suffix == '+', description);
	}
	return HardwareInput();
}

// Buttons are matched by number, for press and release alike. Axis motion is turned into a
// press-like input once the axis is far enough from the centre, with the sign of the position
// choosing the half.
HardwareInput JoystickHardwareInputSet::findHardwareInput(const Event &event) const {
	switch (event.type) {
		case EVENT_JOYBUTTON_DOWN:
		case EVENT_JOYBUTTON_UP:
			for (const HardwareInputTableEntry *hw = _buttonEntries; hw->hwId; hw++) {
				if (event.joystick.button == hw->code)
					return HardwareInput::createJoystickButton(hw->hwId, (uint8)hw->code, _(hw->desc));
			}
			return HardwareInput();
		case EVENT_JOYAXIS_MOTION: {
			// The magnitude in 32 bits: -32768 counts as 32768.
			const int32 position = event.joystick.position;
			const int32 magnitude = position < 0 ? -position : position;
			// Positions from -16382 to 16382 name no input, so small movements trigger nothing;
			// 16383 and -16383 are the first that count. An axis that returns to the centre
			// therefore gives an invalid input, and its release cannot be found through this
			// lookup.
			if (magnitude <= 16382)
				return HardwareInput();
			for (const AxisTableEntry *hw = _axisEntries; hw->hwId; hw++) {
				if (event.joystick.axis != hw->code)
					continue;
				// For a half axis the sign of the position is not looked at: whatever passed the
				// threshold maps to the one positive half, in line with the lookup by id.
				if (hw->kind == kAxisHalf)
					return HardwareInput::createJoystickHalfAxis(hw->hwId, (uint8)hw->code, true, _(hw->desc));
				// Zero cannot get here, as the threshold has already turned it away, so this
				// splits the positions cleanly into two directions.
				const bool positive = position >= 0;
				// Appends the sign to the table's name to get the spelling that the lookup by id
				// accepts: axis 0 at -20000 becomes "JOY_LEFT_STICK_X-" with code 0, and at 20000
				// "JOY_LEFT_STICK_X+" with code 1.
				String id = hw->hwId;
				id += positive ? '+' : '-';
				U32String description = _(hw->desc);
				description += (char32_t)(positive ? '+' : '-');
				return HardwareInput::createJoystickHalfAxis(id, (uint8)hw->code, positive, description);
			}
			return HardwareInput();
		}
		default:
			return HardwareInput();
	}
}

// References the table without copying it, so it must outlive the set and end in an entry with a
// null id. Unlike button codes, these keep their full 32 bits.
CustomHardwareInputSet::CustomHardwareInputSet(const HardwareInputTableEntry *hardwareEntries)
    : _hardwareEntries(hardwareEntries) {
	assert(_hardwareEntries);
}

// The first entry with the id wins, so ids should be unique within the table.
HardwareInput CustomHardwareInputSet::findHardwareInput(const String &id) const {
	for (const HardwareInputTableEntry *hw = _hardwareEntries; hw->hwId; hw++) {
		if (id == hw->hwId)
			return HardwareInput::createCustom(hw->hwId, hw->code, _(hw->desc));
	}
	return HardwareInput();
}

// Matches the number the event carries against the table's codes, and returns the same input as
// the lookup by id.
HardwareInput CustomHardwareInputSet::findHardwareInput(const Event &event) const {
	// The type has to be checked first, because action events use customType too, for numbers of
	// their own; one of those could equal a hardware code by chance.
	if (event.type != EVENT_CUSTOM_BACKEND_HARDWARE)
		return HardwareInput();
	for (const HardwareInputTableEntry *hw = _hardwareEntries; hw->hwId; hw++) {
		if (event.customType == hw->code)
			return HardwareInput::createCustom(hw->hwId, hw->code, _(hw->desc));
	}
	return HardwareInput();
}

// The composite owns its sets. Each one must have been created with new and be given to a single
// composite, or it would be deleted twice.
CompositeHardwareInputSet::~CompositeHardwareInputSet() {
	for (HardwareInputSet *set : _sets)
		delete set;
}

// The first set that returns a valid input wins, so where two sets know the same id the one
// appended earlier hides the later one. With no sets, or none that knows the id, the result is
// invalid.
HardwareInput CompositeHardwareInputSet::findHardwareInput(const String &id) const {
	for (HardwareInputSet *set : _sets) {
		HardwareInput hw = set->findHardwareInput(id);
		if (hw.type != kHardwareInputTypeInvalid)
			return hw;
	}
	return HardwareInput();
}

// Follows the same order and the same rule as the lookup by id, so both prefer the same set when
// several could answer.
HardwareInput CompositeHardwareInputSet::findHardwareInput(const Event &event) const {
	for (HardwareInputSet *set : _sets) {
		HardwareInput hw = set->findHardwareInput(event);
		if (hw.type != kHardwareInputTypeInvalid)
			return hw;
	}
	return HardwareInput();
}

// Takes ownership of the set, which the destructor deletes. Its place in the list is its priority:
// it is asked after those already there. A null pointer must not be passed, since the lookups call
// each set unchecked.
void CompositeHardwareInputSet::appendSet(HardwareInputSet *hardwareInputSet) {
	_sets.push_back(hardwareInputSet);
}

// The caller owns the returned composite, and deleting it deletes the sets in it. The standard
// tables share no ids and their sets react to different event types, so the order here does not
// change what is found.
CompositeHardwareInputSet *createStandardHardwareInputSet(bool withJoystick) {
	CompositeHardwareInputSet *set = new CompositeHardwareInputSet();
	set->appendSet(new MouseHardwareInputSet(kStandardMouseButtonTable));
	set->appendSet(new KeyboardHardwareInputSet(kStandardKeyTable, kStandardModifierTable));
	// Without this set, ids such as "JOY_A" and all joystick events come back as invalid.
	if (withJoystick)
		set->appendSet(new JoystickHardwareInputSet(kStandardJoystickButtonTable, kStandardJoystickAxisTable));
	return set;
}

} // namespace Common
