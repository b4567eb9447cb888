#ifndef BACKENDS_KEYMAPPER_HARDWARE_INPUT_H
#define BACKENDS_KEYMAPPER_HARDWARE_INPUT_H

#include "common/array.h"
#include "common/events.h"
#include "common/keyboard.h"
#include "common/str.h"
#include "common/ustr.h"

namespace Common {

enum HardwareInputType {
	kHardwareInputTypeInvalid = 0,          // no input: every failed lookup
	kHardwareInputTypeKeyboard = 1,         // a key with a set of modifiers
	kHardwareInputTypeMouse = 2,            // a mouse button or wheel direction
	kHardwareInputTypeJoystickButton = 3,   // a joystick or game-controller button
	kHardwareInputTypeJoystickHalfAxis = 4, // one direction of an axis: axis * 2 + 1 positive, axis * 2 negative
	kHardwareInputTypeCustom = 5            // a backend-defined input
};

// One physical input, with its stable textual id ("C+F5", "MOUSE_LEFT", "JOY_LEFT_STICK_Y-").
struct HardwareInput {
	String id;
	U32String description;
	HardwareInputType type;
	uint32 code;       // button, half-axis or custom code; 0 for keys
	KeyState keyState; // key code and modifiers of a key (ASCII always 0)

	HardwareInput() : type(kHardwareInputTypeInvalid), code(0) {}

	static HardwareInput createKeyboard(const String &i, KeyState ky, const U32String &desc);
	static HardwareInput createJoystickButton(const String &i, uint8 button, const U32String &desc);
	static HardwareInput createJoystickHalfAxis(const String &i, uint8 axis, bool positiveHalf, const U32String &desc);
	static HardwareInput createMouse(const String &i, uint8 button, const U32String &desc);
	static HardwareInput createCustom(const String &i, uint32 customCode, const U32String &desc);
};

// Inputs are the same when type, code, key code and modifiers agree: S+C+a is C+S+a.
struct HardwareInput_EqualTo {
	bool operator()(const HardwareInput &x, const HardwareInput &y) const {
		return x.type == y.type && x.code == y.code && x.keyState.keycode == y.keyState.keycode &&
		       x.keyState.flags == y.keyState.flags;
	}
};

struct HardwareInput_Hash {
	uint operator()(const HardwareInput &x) const {
		uint32 hash = 7;
		hash = 31 * hash + (uint32)x.type;
		hash = 31 * hash + (uint32)x.keyState.keycode;
		hash = 31 * hash + (uint32)x.keyState.flags;
		hash = 31 * hash + x.code;
		return hash;
	}
};

// Table rows; each table ends with a row whose id is null.
struct KeyTableEntry {
	const char *hwId;
	KeyCode keycode;
	const char *desc;
};

struct ModifierTableEntry {
	byte flag;
	const char *id;
	const char *desc;
};

struct HardwareInputTableEntry {
	const char *hwId;
	uint32 code;
	const char *desc;
};

enum AxisKind {
	kAxisFull = 0, // two directions
	kAxisHalf = 1  // one direction only, such as a trigger
};

struct AxisTableEntry {
	const char *hwId;
	uint32 code; // the axis number
	AxisKind kind;
	const char *desc;
};

extern const KeyTableEntry kStandardKeyTable[];
extern const ModifierTableEntry kStandardModifierTable[];
extern const HardwareInputTableEntry kStandardMouseButtonTable[];
extern const HardwareInputTableEntry kStandardJoystickButtonTable[];
extern const AxisTableEntry kStandardJoystickAxisTable[];

// Mouse button codes of the mouse table.
enum {
	MOUSE_BUTTON_LEFT = 0,
	MOUSE_BUTTON_RIGHT = 1,
	MOUSE_BUTTON_MIDDLE = 2,
	MOUSE_WHEEL_UP = 3,
	MOUSE_WHEEL_DOWN = 4,
	MOUSE_BUTTON_X1 = 5,
	MOUSE_BUTTON_X2 = 6
};

// The mouse-table code of a mouse event, or -1 for events of no button.
int mouseButtonCodeOf(EventType type);

// Whether the event presses a key or a button, whose release follows.
bool isPressEventType(EventType type);

// Translates in both directions: an id to its input, an event to the input that made it.
class HardwareInputSet {
public:
	virtual ~HardwareInputSet() {}
	virtual HardwareInput findHardwareInput(const String &id) const = 0;
	virtual HardwareInput findHardwareInput(const Event &event) const = 0;
};

class KeyboardHardwareInputSet : public HardwareInputSet {
public:
	KeyboardHardwareInputSet(const KeyTableEntry *keys, const ModifierTableEntry *modifiers);

	HardwareInput findHardwareInput(const String &id) const override;
	HardwareInput findHardwareInput(const Event &event) const override;

	// Lock states dropped, and a modifier key without its own modifier bit.
	static KeyState lookupKeyState(const KeyState &normalKeyState);

private:
	const KeyTableEntry *_keys;
	const ModifierTableEntry *_modifiers;
};

class MouseHardwareInputSet : public HardwareInputSet {
public:
	explicit MouseHardwareInputSet(const HardwareInputTableEntry *buttonEntries);

	HardwareInput findHardwareInput(const String &id) const override;
	HardwareInput findHardwareInput(const Event &event) const override;

private:
	const HardwareInputTableEntry *_buttonEntries;
};

class JoystickHardwareInputSet : public HardwareInputSet {
public:
	JoystickHardwareInputSet(const HardwareInputTableEntry *buttonEntries, const AxisTableEntry *axisEntries);

	HardwareInput findHardwareInput(const String &id) const override;
	HardwareInput findHardwareInput(const Event &event) const override;

private:
	const HardwareInputTableEntry *_buttonEntries;
	const AxisTableEntry *_axisEntries;
};

class CustomHardwareInputSet : public HardwareInputSet {
public:
	explicit CustomHardwareInputSet(const HardwareInputTableEntry *hardwareEntries);

	HardwareInput findHardwareInput(const String &id) const override;
	HardwareInput findHardwareInput(const Event &event) const override;

private:
	const HardwareInputTableEntry *_hardwareEntries;
};

// Asks its member sets in the order added; owns them.
class CompositeHardwareInputSet : public HardwareInputSet {
public:
	~CompositeHardwareInputSet() override;

	HardwareInput findHardwareInput(const String &id) const override;
	HardwareInput findHardwareInput(const Event &event) const override;

	void addHardwareInputSet(HardwareInputSet *hardwareInputSet) { appendSet(hardwareInputSet); }
	void appendSet(HardwareInputSet *hardwareInputSet);

private:
	Array<HardwareInputSet *> _sets;
};

// The mouse set and the keyboard set over the standard tables, in that order: the inputs
// of a backend that names none of its own.
CompositeHardwareInputSet *createStandardHardwareInputSet(bool withJoystick = false);

} // namespace Common

#endif
