// The replay of recorded input: reading a recording, and feeding its records to the engine's
// own event handler one frame at a time.

#include "engines/quarn/input/input_playback.h"

#include "common/config-manager.h"
#include "common/events.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"

#include <vector>

namespace Quarn {

namespace {

enum {
	kStreamEndBits = 0x0F,
	kHasKey = 0x10,
	kHasPosition = 0x20,
	kRightHeld = 0x40,
	kLeftHeld = 0x80,
};

// Counts the flags byte too, so a length is never 0 and the loops that step by it move on: flags
// 0x30 give 1 + 2 + 2 = 5, flags 0x80 give 1.
uint32 recordLength(byte flags) {
	return 1 + ((flags & kHasPosition) ? 2 : 0) + ((flags & kHasKey) ? 2 : 0);
}

// Where the stream starts: after the last marker whose records, walked to their end, make at
// least one record and stay inside the data. size when there is none.
uint32 findStreamStart(const byte *data, uint32 size) {
	// walk[q]: what a walk from q meets: 0 the end of the stream before any record, 1 at least
	// one whole record, -1 a record cut off by the end of the data. Filled from the back, so
	// that a file of many markers costs one pass.
	std::vector<signed char> walk((size_t)size + 1, 0);
	// Going from the back, the entry a record leads to is already filled in. walk[size] stays 0,
	// so a record that ends exactly with the data counts as whole.
	for (uint32 q = size; q-- > 0;) {
		const byte flags = data[q];
		if (flags & kStreamEndBits)
			continue;
		const uint32 length = recordLength(flags);
		// Compared as size - q, which cannot wrap because q is below size; q + length could.
		if (length > size - q)
			walk[q] = -1;
		else
			walk[q] = walk[q + length] < 0 ? -1 : 1;
	}
	uint32 start = size;
	// Later matches overwrite earlier ones, so the last usable marker wins. p + 2 is at most size,
	// the extra entry of walk; a marker with nothing after it finds 0 there and is passed over.
	for (uint32 p = 0; p + 1 < size; ++p)
		if (data[p] == 0x01 && data[p + 1] == 0xFF && walk[p + 2] == 1)
			start = p + 2;
	return start;
}

Common::Event mouseEvent(Common::EventType type, int16 x, int16 y) {
	Common::Event event;
	event.type = type;
	event.mouse = Common::Point(x, y);
	return event;
}

} // namespace

// The old records go before the new data is looked at, so after a failure here there is nothing
// left to replay. _streamSize runs to the end of the data, including what follows a flags byte
// that ends the stream.
bool InputPlayback::parse(const byte *data, uint32 size) {
	clearReplay();
	_events.clear();
	_loaded = false;
	const uint32 start = data ? findStreamStart(data, size) : size;
	if (size < 2 || start >= size) {
		warning("Playback: demo.rec stream marker 0x01 0xFF not found");
		return false;
	}
	_streamOffset = start;
	_streamSize = size - start;
	for (uint32 pos = start; pos < size;) {
		const byte flags = data[pos];
		// The length test comes before the reads below, which rely on the whole record lying
		// inside the data.
		if ((flags & kStreamEndBits) || recordLength(flags) > size - pos)
			break;
		FrameEvent e;
		uint32 at = pos + 1;
		if (flags & kHasPosition) {
			e.hasPosition = true;
			// x was halved to fit a byte, so a stored 100 gives 200 and replayed positions are
			// even, 510 at most.
			e.x = (int16)(data[at] * 2);
			e.y = data[at + 1];
			at += 2;
		}
		if (flags & kHasKey)
			e.key = (uint16)(data[at] | (data[at + 1] << 8));
		e.buttons = (uint16)(((flags & kLeftHeld) ? kLeftButton : 0) | ((flags & kRightHeld) ? kRightButton : 0));
		_events.push_back(e);
		pos += recordLength(flags);
	}
	_loaded = !_events.empty();
	return _loaded;
}

bool InputPlayback::load(const Common::Path &path) {
	Common::File file;
	if (!file.open(path)) {
		warning("Playback: couldn't open %s", path.toString().c_str());
		return false;
	}
	_fileName = path.toString();
	const int64 size = file.size();
	// The size is cast to uint32 from here on, so a file too large for that is refused instead of
	// being cut short.
	if (size < 0 || size > 0xFFFFFFFE) {
		warning("Playback: couldn't read %s", _fileName.c_str());
		return false;
	}
	Common::Array<byte> bytes;
	bytes.resize((uint32)size);
	if (size && file.read(bytes.data(), (uint32)size) != (uint32)size) {
		warning("Playback: couldn't read %s", _fileName.c_str());
		return false;
	}
	return parse(bytes.data(), (uint32)size);
}

void InputPlayback::tryLoadDefault(QuarnEngine &vm, const Common::Path &path) {
	if (_loaded || _loadTried)
		return;
	// Set before the load, so a recording that cannot be opened is tried once and not again on
	// each call of perFrameStart.
	_loadTried = true;
	if (!vm.getTargetName().empty())
		load(path);
}

void InputPlayback::start(QuarnEngine &vm) {
	if (_events.empty())
		return;
	clearReplay();
	_playing = true;
	// Records that come before the first one with a position replay at this point.
	_x = vm._mouse.x;
	_y = vm._mouse.y;
}

// Puts the replay back before its first record but keeps the records and the position; parse,
// start and reset share it.
void InputPlayback::clearReplay() {
	_playing = false;
	_nextEvent = 0;
	_havePrevious = false;
	_prevButtons = 0;
	_leftDownSent = _rightDownSent = false;
	_typing = false;
	_returnCount = 0;
	_typed.clear();
}

void InputPlayback::reset() {
	clearReplay();
	_events.clear();
	_loaded = false;
	_demoVarsSet = false;
	_streamOffset = _streamSize = 0;
	_x = _y = 0;
	_fileName.clear();
}

void InputPlayback::perFrameStart(QuarnEngine &vm) {
	if (!_loaded) {
		tryLoadDefault(vm, "demo.rec");
		if (!_loaded)
			return;
	}
	const int room = vm._currentRoom;
	// Room 3 matters only until the variables are set. In room 4 a replay that has run out starts
	// over, because tick clears _playing and the records are still there.
	if (!((room == 3 && !_demoVarsSet) || room == 4))
		return;
	if (room == 4 && !_playing && !_events.empty())
		start(vm);
	if (!_demoVarsSet) {
		if (vm._numVariables > 56)
			vm._quarnVars[56] = 203;
		if (vm.VAR_OVERRIDE != 0xFF)
			*vm.roleVar(vm.VAR_OVERRIDE, "VAR_OVERRIDE", __FILE__, __LINE__) = 1;
		_demoVarsSet = true;
	}
}

void InputPlayback::tick(QuarnEngine &vm) {
	if (_nextEvent >= _events.size()) {
		_playing = false;
		return;
	}
	// A press sent by the previous tick is released here, before the new position is taken, so the
	// release lands where the press did. The engine sees a one-tick click however long the
	// recording holds the button.
	if (_leftDownSent) {
		vm.parseEvent(mouseEvent(Common::EVENT_LBUTTONUP, _x, _y));
		_leftDownSent = false;
	}
	if (_rightDownSent) {
		vm.parseEvent(mouseEvent(Common::EVENT_RBUTTONUP, _x, _y));
		_rightDownSent = false;
	}

	const FrameEvent e = _events[_nextEvent];
	if (e.hasPosition) {
		_x = e.x;
		_y = e.y;
	}
	vm.parseEvent(mouseEvent(Common::EVENT_MOUSEMOVE, _x, _y));
	vm._mouse = Common::Point(_x, _y);
	g_system->warpMouse(_x, _y);
	if (vm._currentRoom == 4)
		vm._virtualMouse = vm._mouse;
	else
		vm.updateVirtualMouse();

	// Only a change from up to down sends a press: three records in a row with the left button
	// held give one EVENT_LBUTTONDOWN.
	const bool prevLeft = _havePrevious && (_prevButtons & kLeftButton);
	const bool prevRight = _havePrevious && (_prevButtons & kRightButton);
	if ((e.buttons & kLeftButton) && !prevLeft) {
		vm.parseEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, _x, _y));
		_leftDownSent = true;
	}
	if ((e.buttons & kRightButton) && !prevRight) {
		vm.parseEvent(mouseEvent(Common::EVENT_RBUTTONDOWN, _x, _y));
		_rightDownSent = true;
	}

	if (e.key) {
		// A key taken as part of a typed command leaves _inputCode as it was.
		if (!handleTypedKey(vm, e.key))
			vm._inputCode = e.key;
	} else {
		// The low 14 bits keep the key code and the two button bits come from the record: 0x4000
		// with only the left button held becomes 0x8000. Unlike the press events, this repeats for
		// each record that holds the button.
		vm._inputCode = (uint16)((vm._inputCode & 0x3FFF) | (e.buttons & (kLeftButton | kRightButton)));
	}

	++_nextEvent;
	_prevButtons = e.buttons;
	_havePrevious = true;
}

// Key 7 opens a command and a later Return runs it. With the replay's first Return inside the
// command, the keys 7, 13, a, n, c, w, 13 lead to room 47. Outside a command, keys other than 7
// are handed back to tick.
bool InputPlayback::handleTypedKey(QuarnEngine &vm, uint16 key) {
	if (key == 7) {
		_typing = true;
		_typed.clear();
		return true;
	}
	if (!_typing)
		return false;
	if (key == 13) {
		// The first Return of the replay only counts.
		if (_returnCount == 0) {
			_returnCount = 1;
			return true;
		}
		const Common::String command = _typed;
		_typing = false;
		_typed.clear();
		// Unknown text is dropped, but its Return is still taken.
		if (command.equalsIgnoreCase("ancw"))
			warpToRoom(vm, 47);
		else if (command.equalsIgnoreCase("hvks"))
			warpToRoom(vm, 27);
		return true;
	}
	if (key >= 32 && key <= 126) {
		// Characters past kMaxTyped are taken and ignored, so the command stays open.
		if (_typed.size() < kMaxTyped)
			_typed += (char)key;
		return true;
	}
	// Any other key cancels the command and is swallowed with it.
	_typing = false;
	_typed.clear();
	return true;
}

void InputPlayback::warpToRoom(QuarnEngine &vm, int room) {
	if (room <= 0)
		return;
	// A recording typed for another game must not take this one into a room it lacks.
	if (room >= vm._numRooms) {
		warning("Playback: the game has no room %d", room);
		return;
	}
	if (vm._objectRoomTable && vm._numGlobalObjects > 7)
		vm._objectRoomTable[7] = (byte)room;
	Actor *ego = vm.VAR_EGO != 0xFF
	                 ? vm.derefActorSafe(*vm.roleVar(vm.VAR_EGO, "VAR_EGO", __FILE__, __LINE__), "warpToRoom")
	                 : nullptr;
	if (ego)
		ego->_room = (byte)room;
	vm.startScene(room, nullptr, 7);
	// Cleared first, so without an ego the camera is left following no actor.
	vm._camera.follows = 0;
	if (ego)
		vm.setCameraFollows(ego);
	vm.moveCamera();
	vm._fullRedraw = true;
}

} // namespace Quarn
