#ifndef ENGINES_QUARN_SAVELOAD_SAVELOAD_REQUESTS_H
#define ENGINES_QUARN_SAVELOAD_SAVELOAD_REQUESTS_H

// The saving and loading the frame loop has been asked for, and what a save carries beside
// the engine's state. The engine object holds it as a part; its members keep their names
// there.

#include "common/types.h"
#include "graphics/surface.h"

namespace Quarn {

struct SaveLoadRequests {
	byte _saveLoadFlag = 0;
	int _saveLoadSlot = 0;
	bool _saveTemporaryState = false;
	// Whether a temporary save keeps the sound state with it.
	int32 _saveSoundState = 0;
	bool _loadedFromSave = false;
	// A flag that saves from format 108 on carry; nothing reads it.
	bool _savedStateFlag = false;
	// While the game's own menu is open its saves carry the picture taken before it opened.
	Graphics::Surface _menuThumbnail;
};

} // namespace Quarn

#endif
