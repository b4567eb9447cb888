#ifndef ENGINES_QUARN_ACTORS_ACTORS_STATE_H
#define ENGINES_QUARN_ACTORS_ACTORS_STATE_H

// The state of the room's actors and objects: the actor slots, the NES costume set, the
// objects' draw queue, the blast objects, the AKOS command queue, the boxes' forced directions
// and the camera. The engine object derives from it, so its members keep their names there.

#include "common/rect.h"
#include "common/types.h"
#include "engines/quarn/actors/actor.h"

namespace Quarn {

struct ActorsState {
	// The actor slots (actors.cpp).
	Actor **_actors = nullptr;
	Actor **_sortedActors = nullptr;
	// Version 0: how often a talking actor's blink was drawn.
	uint32 _talkRedrawCounter = 0;
	byte _numActors = 0;
	// The slots resetActors made: freed by this count, whatever _numActors says later.
	int _actorSlots = 0;
	// The talk colours of the NES (actor_talk.cpp); the message state that talk starts
	// stands with the message printer's.
	int _NES_lastTalkingActor = 0, _NES_talkColor = 0;
	// The NES costume set the room loaded.
	int32 _nesCostumeSet = 0;
	// The NES pictures: pattern table 0 holds the sprite tiles, 1 the background tiles, 16
	// bytes a tile (plane 0 rows, then plane 1 rows, bit 7 leftmost).
	byte _nesPatternTables[2][4096] = {};
	uint8 _nesBaseTiles = 0;
	byte _nesRoomPalette[16] = {};
	byte _nesSpritePalette[16] = {};
	// The costume set's four tables, past their resources' size words, and the bytes each holds.
	const byte *_nesCostumeData[4] = {};
	uint32 _nesCostumeDataSize[4] = {};
	// The objects to draw again this frame: slots of the room's list, 0 a removed entry.
	enum { kMaxDrawObjects = 200, kMaxBlastObjects = 200 };
	byte _drawObjectQue[kMaxDrawObjects] = {};
	int _drawObjectQueNr = 0;
	// Calls of markObjectRectAsDirty and the strips they marked; the frame loop reads them.
	uint32 _drawWorkCounters[2] = {};
	// Version 6's blast objects: BOMP images over the finished frame, erased before the next.
	struct BlastObject {
		uint16 number = 0;
		Common::Rect rect;
		uint16 scaleX = 255, scaleY = 255;
		uint16 image = 0;
		uint16 mode = 0;
	};
	BlastObject _blastObjectQueue[kMaxBlastObjects];
	int _blastObjectQueuePos = 0;
	// The AKOS command queue (akos_sequencer.cpp): effects the costume programs ask
	// for, run newest first when the frame's actor pass empties it. Entry 0 never holds one;
	// a 32nd entry in one frame is fatal.
	struct AkosQueueEntry {
		int16 cmd = 0, actor = 0, param1 = 0, param2 = 0;
	};
	AkosQueueEntry _akosQueue[32];
	int16 _akosQueuePos = 0;
	// The HE actors' default clipping rectangle (actor_he.cpp).
	Common::Rect _defaultActorClipRect;
	// Walk boxes (boxes.cpp): per box, a forced direction (bit 15: exactly that one; else it
	// or its opposite).
	uint16 _extraBoxFlags[65] = {};
	// The camera (camera.cpp).
	Camera _camera;
};

} // namespace Quarn

#endif
