#ifndef ENGINES_QUARN_INPUT_PLAYBACK_H
#define ENGINES_QUARN_INPUT_PLAYBACK_H

// The replay of a recording of the player's mouse and keys, one record a frame, which drives
// the non-interactive DOS demo of Monkey Island 2 and any recording the user starts with a key.
//
// A recording is any leading bytes, the marker 0x01 0xFF, then one record a frame to the end:
// a flags byte (bits 0 to 3 zero, else the stream ends; bit 4 a key follows, bit 5 a position,
// bit 6 right button held, bit 7 left button held), then x / 2 and y (one byte each) when it
// has a position, then the key (16 bits, little-endian) when it has one.

#include "common/array.h"
#include "common/path.h"
#include "common/str.h"
#include "common/types.h"

namespace Quarn {

class QuarnEngine;

class InputPlayback {
public:
	struct FrameEvent {
		bool hasPosition = false;
		int16 x = 0, y = 0;
		uint16 buttons = 0; // kLeftButton, kRightButton
		uint16 key = 0;     // 0: none
	};
	enum { kLeftButton = 0x8000, kRightButton = 0x4000, kMaxTyped = 32 };

	// Reads a recording through the search path; false, with a warning, when it cannot be
	// opened or holds no stream.
	bool load(const Common::Path &path);
	// The same for a recording held in memory (a file's bytes).
	bool parse(const byte *data, uint32 size);
	// Loads the recording once, when the engine has a target and nothing was loaded or tried.
	void tryLoadDefault(QuarnEngine &vm, const Common::Path &path);
	// Replays from the first record, from where the mouse is; nothing without records.
	void start(QuarnEngine &vm);
	// Forgets the records and where the replay was; the one try at the default recording stays
	// made, so that a replay the user stopped does not start again by itself.
	void reset();
	// The demo's own start: loads "demo.rec" on first use and starts it in room 4.
	void perFrameStart(QuarnEngine &vm);
	// Replays the next record into the engine; the replay ends after its last record.
	void tick(QuarnEngine &vm);
	// The demo's typed warp commands: key 7, the text, then Return. True when the key was taken.
	bool handleTypedKey(QuarnEngine &vm, uint16 key);
	void warpToRoom(QuarnEngine &vm, int room);

	bool _loaded = false;
	bool _loadTried = false;
	bool _playing = false;
	bool _demoVarsSet = false;
	Common::Array<FrameEvent> _events;
	uint32 _streamOffset = 0, _streamSize = 0;
	uint32 _nextEvent = 0;
	bool _havePrevious = false;
	uint16 _prevButtons = 0;
	int16 _x = 0, _y = 0;
	bool _leftDownSent = false, _rightDownSent = false;
	bool _typing = false;
	uint8 _returnCount = 0;
	Common::String _typed;
	Common::String _fileName;

private:
	void clearReplay();
};

} // namespace Quarn

#endif
