#ifndef ENGINES_QUARN_SAVELOAD_SAVELOAD_REQUESTS_H
#define ENGINES_QUARN_SAVELOAD_SAVELOAD_REQUESTS_H

// The save and load state: the frame loop's queue of save and load requests, what a load
// writes aside and leaves to do, and the records of a save file's header, information section
// and frame. The engine object derives from it, so its members keep their names there.

#include "common/memstream.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/surface.h"

namespace Quarn {

struct SaveLoadRequests {
	// The formats this engine reads and writes, and the records of a save file (saveload.cpp).
	enum { kFirstSaveVersion = 7, kCurrentSaveVersion = 124, kSaveDescriptionSize = 32, kMaxSaveSlot = 255 };
	// The 44 bytes at the start of a save.
	struct SaveGameHeader {
		uint32 tag = 0;     // "VNTR", read as a big-endian number
		uint32 size = 0;    // always 0
		uint32 version = 0; // little-endian on disk
		char description[kSaveDescriptionSize] = {};
	};
	// What the information section of a save holds; all 0 when it has no date.
	struct SaveStateMetaInfos {
		uint32 date = 0;     // day << 24 | month << 16 | year
		uint16 time = 0;     // hour << 8 | minutes
		uint32 playtime = 0; // seconds
	};
	// What the frame of a save tells before its state.
	struct SaveFrame {
		uint32 version = 0;  // 7 already read as 8
		uint32 playTime = 0; // milliseconds
		Common::String description;
	};
	// The running game as a load writes it aside (saveload.cpp).
	Common::MemoryWriteStreamDynamic _setAsideState{DisposeAfterUse::YES};
	// A load outside the frame loop's save step; the next step does the after-load work.
	bool _afterLoadFixupPending = false;
	// The loaded save was made with another render mode.
	bool _renderModeChangedOnLoad = false;
	// The requests the frame loop carries out (handleSaveLoad).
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
