// The serialized engine state after the scale slots: resources, object tables, palettes,
// variables, locks, the audio-CD status, the sound block and the charset, and the fields the
// version classes append.
//
// Loading refuses what would make the engine write past a table or trust data it does not
// hold: the reader warns, sets the serializer's error state and stops, and the caller keeps
// the running game.

#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/serializer.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/saveload/serializer.h"
#include "engines/quarn/sound/sound.h"

#include <cstdarg>
#include <cstring>

namespace Quarn {

namespace {

// Ends each index list and then the list of types. One type with slots 3 and 7 filled is stored as
// type, 3, entry, 7, entry, 0xFFFF, and a second 0xFFFF closes the section.
const uint16 kEndOfList = 0xFFFF;
const byte kEndOfLocks = 0xFF;

// Gives 0 when there is no load stream or its position is at or past the end, so a size check
// against it refuses anything but an empty payload.
uint32 bytesLeft(const Common::Serializer &s) {
	const Common::SeekableReadStream *in = s.getLoadStream();
	if (!in || in->pos() >= in->size())
		return 0;
	return (uint32)(in->size() - in->pos());
}

const char *soundDeviceName(int value) {
	switch (value) {
		case 0:
			return "PC Speaker";
		case 1:
			return "IBM PCjr/Tandy";
		case 2:
			return "Creative Music System";
		case 3:
			return "AdLib";
		case 4:
			return "Roland MT-32/CM-32L";
		default:
			return "invalid";
	}
}

// Row 109's size at a save version.
int charsetStateSize(uint32 version) {
	// Must match what saveLoadCharsetState reads at each version: a 4-byte number and a color byte
	// from 74, one byte of each at 73, the number alone at 72. Sound data without a stored length
	// is measured with this.
	if (version >= 74)
		return 5;
	if (version == 73)
		return 2;
	return version == 72 ? 1 : 0;
}

} // namespace

bool QuarnEngine::loadSavedPayload(Common::Serializer &s, ResType type, ResId index, uint32 size) {
	// The size comes from the file, so it is checked before createResource is asked for that much
	// memory. A claim of 5000 bytes with 300 left stops here and creates nothing.
	if (size > bytesLeft(s)) {
		refuseLoad(s, "%s %d claims %u bytes, the file holds %u more", nameOfResType(type), (int)index, size,
		           bytesLeft(s));
		return false;
	}
	byte *ptr = _res->createResource(type, index, size);
	if (!ptr) {
		refuseLoad(s, "%s %d cannot be made", nameOfResType(type), (int)index);
		return false;
	}
	s.syncBytes(ptr, size);
	return !s.err();
}

void QuarnEngine::refuseLoad(Common::Serializer &s, const char *format, ...) {
	va_list args;
	va_start(args, format);
	const Common::String msg = Common::String::vformat(format, args);
	va_end(args);
	// The qualified name picks the namespace function; a plain refuseLoad here would mean this
	// member, which hides it.
	Quarn::refuseLoad(s, msg);
}

void QuarnEngine::saveResource(Common::Serializer &s, ResType type, ResId index) {
	ResourceManager::TypeTable &table = _res->_types[type];
	// For the other modes the index already written by the caller is the whole entry, and
	// loadResource reads no payload for them.
	if (table._mode != kResModeDynamic)
		return;
	ResourceManager::Resource &res = table[index];
	uint32 size = res._size;
	s.syncAsUint32LE(size);
	s.syncBytes(res._address, size);
	uint16 extra = 0;
	if (type == rtInventory) {
		// An index outside the table still writes a 0, because the reader takes these two bytes
		// for each inventory or object name entry.
		extra = index < _numInventory ? _inventory[index] : 0;
		s.syncAsUint16LE(extra);
	} else if (type == rtObjectName) {
		extra = index < _numNewNames ? _newNames[index] : 0;
		s.syncAsUint16LE(extra);
	}
}

bool QuarnEngine::loadResource(Common::Serializer &s, ResType type, ResId index) {
	const uint32 version = s.getVersion();
	const ResTypeMode mode = _res->_types[type]._mode;
	// Reads a size and that payload into a new slot; false once refused.
	auto readPayload = [&]() -> bool {
		uint32 size = 0;
		s.syncAsUint32LE(size);
		if (s.err())
			return false;
		// The writer leaves out empty dynamic resources, so a size of 0 here means a damaged file
		// and not an empty slot.
		if (size == 0) {
			refuseLoad(s, "%s %d has no data", nameOfResType(type), (int)index);
			return false;
		}
		return loadSavedPayload(s, type, index, size);
	};

	// Up to format 65, HE games from 60 on stored the bytes of sound 1 and of the spool buffer.
	// They have to be consumed here, or the next index would be read from the middle of that data.
	if (_game.heversion >= 60 && version <= 65 && ((type == rtSound && index == 1) || type == rtSpoolBuffer))
		return readPayload();
	// Sounds are fetched again from the game's data by number. Sound 1 of HE games from 60 on is
	// left out, and its entry has no payload to read in formats after 65.
	if (type == rtSound) {
		if (!(_game.heversion >= 60 && index == 1))
			ensureResourceLoaded(rtSound, index);
	} else if (mode == kResModeDynamic) {
		if (!readPayload())
			return false;
		uint16 extra = 0;
		if (type == rtInventory || type == rtObjectName)
			s.syncAsUint16LE(extra);
		if (type == rtInventory && index < _numInventory)
			_inventory[index] = extra;
		else if (type == rtObjectName && index < _numNewNames)
			_newNames[index] = extra;
	}
	applyWorkaroundIfNeeded(type, index);
	return !s.err();
}

bool QuarnEngine::saveLoadResourceSection(Common::Serializer &s) {
	if (s.isSaving()) {
		// The type tag and its closing 0xFFFF are written even when no slot of the type is filled;
		// the reader then finds an empty list and goes on.
		for (int t = rtFirst; t <= rtLast; ++t) {
			const ResType type = (ResType)t;
			ResourceManager::TypeTable &table = _res->_types[type];
			if (type == rtBuffer || type == rtTemp || table._mode == kResModeStatic)
				continue;
			uint16 tag = (uint16)type;
			s.syncAsUint16LE(tag);
			for (uint i = 0; i < table.size(); ++i) {
				// An empty payload restores nothing, and the reader refuses it.
				if (!table[i]._address || (table._mode == kResModeDynamic && table[i]._size == 0))
					continue;
				uint16 idx = (uint16)i;
				s.syncAsUint16LE(idx);
				saveResource(s, type, (ResId)i);
			}
			uint16 end = kEndOfList;
			s.syncAsUint16LE(end);
		}
		uint16 end = kEndOfList;
		s.syncAsUint16LE(end);
		return true;
	}

	for (;;) {
		uint16 type = 0;
		s.syncAsUint16LE(type);
		if (s.err())
			return false;
		if (type == kEndOfList)
			return true;
		// The buffer and temporary slots are never saved: the screens live in them.
		if (type < rtFirst || type > rtLast || type == rtBuffer || type == rtTemp) {
			refuseLoad(s, "resource type %d is not saved", type);
			return false;
		}
		for (;;) {
			uint16 idx = 0;
			s.syncAsUint16LE(idx);
			if (s.err())
				return false;
			if (idx == kEndOfList)
				break;
			// Checked before loadResource, which uses the index to create or load the slot. With
			// 200 slots, 199 is the last index accepted.
			if (idx >= _res->_types[type].size()) {
				refuseLoad(s, "%s %d is beyond the %d slots of its type", nameOfResType(type), idx,
				           (int)_res->_types[type].size());
				return false;
			}
			if (!loadResource(s, (ResType)type, (ResId)idx))
				return false;
		}
	}
}

// Formats 8 to 25 have no tags or indices: the slots follow one another from 1 up, type by type.
// Reading stays in step only if the skipped types and the table sizes agree with those of the game
// that saved.
bool QuarnEngine::loadResourcesOldForm(Common::Serializer &s) {
	const uint32 version = s.getVersion();
	for (int t = rtFirst; t <= rtLast; ++t) {
		const ResType type = (ResType)t;
		ResourceManager::TypeTable &table = _res->_types[type];
		if (type == rtBuffer || type == rtTemp || table._mode == kResModeStatic ||
		    (type == rtObjectName && _game.version <= 5))
			continue;
		for (uint i = 1; i < table.size(); ++i) {
			const ResId idx = (ResId)i;
			if (table._mode == kResModeSound) {
				// Before format 23 sounds have no entry at all. From 23 on each slot has a 16-bit
				// flag, and a nonzero one asks for the sound to be loaded from the game's data.
				if (version < 23)
					continue;
				uint16 flag = 0;
				s.syncAsUint16LE(flag);
				if (s.err())
					return false;
				if (flag)
					ensureResourceLoaded(type, idx);
				continue;
			}
			uint32 size = 0;
			s.syncAsUint32LE(size);
			if (s.err())
				return false;
			// An empty slot is stored as its zero size alone, with no payload and no extra number
			// after it.
			if (size == 0)
				continue;
			if (!loadSavedPayload(s, type, idx, size))
				return false;
			uint16 extra = 0;
			if (type == rtInventory) {
				s.syncAsUint16LE(extra);
				if (idx < _numInventory)
					_inventory[idx] = extra;
			} else if (type == rtObjectName && version >= 25 && idx < _numNewNames) {
				s.syncAsUint16LE(extra);
				_newNames[idx] = extra;
			}
			if (s.err())
				return false;
		}
	}
	return true;
}

// Which parts a file holds depends on its version, on the platform and on fields already restored,
// such as _palManipCounter. The conditions must give the same answer as when the file was written,
// since most parts have no marker and a wrong guess shifts everything after them.
bool QuarnEngine::saveLoadPalettes(Common::Serializer &s) {
	const bool loading = s.isLoading();
	const uint32 version = s.getVersion();
	const Common::Platform platform = _game.platform;
	const bool towns = platform == Common::kPlatformFMTowns;

	// Row 94: the whole table of 512 entries.
	const bool has16BitPalette = (_game.features & GF_16BIT_COLOR) || towns;
	// Other 16-bit games have the table in each version. FM-Towns has it only from 82 to 87, and
	// the PC Engine only up to 87.
	bool palette16Present = true;
	if (towns)
		palette16Present = version >= 82 && version <= 87;
	else if (platform == Common::kPlatformPCEngine)
		palette16Present = version <= 87;
	if (has16BitPalette && palette16Present) {
		s.syncArrayAsUint16LE(_16BitPalette, ARRAYSIZE(_16BitPalette));
	}

	// Rows 95 and 96: the FM-Towns screen state.
	bool townsBlock = false;
	if (towns) {
		// Formats 82 to 87 hold the block without a flag; from 88 a byte tells whether it follows.
		// A missing block only brings a warning, and the current screen state stays.
		townsBlock = version >= 82 && version <= 87;
		if (version >= 88) {
			byte flag = 1;
			s.syncAsByte(flag);
			townsBlock = flag != 0;
			if (loading && !s.err() && !townsBlock)
				warning("Save file is missing FM-Towns specific graphic data (game was apparently saved on another "
				        "platform)");
		}
	} else {
		// In these formats the block is in the files of other platforms too, so it must be read to
		// reach what follows. The range ends at 86 here but at 87 for FM-Towns.
		townsBlock = version >= 82 && version <= 86;
	}
	if (townsBlock) {
		s.syncBytes(_textPalette, sizeof(_textPalette));
		for (Common::Rect &r : _cyclRects)
			syncRect(s, r);
		syncRect(s, _curStringRect);
		s.syncBytes(_townsCharsetColorMap, sizeof(_townsCharsetColorMap));
		s.syncAsByte(_townsDarkestTextColor);
		// The count goes through a local, so a number larger than the rectangle array is refused
		// before it can reach _numCyclRects. A count equal to kNumCyclRects is accepted.
		int numRects = _numCyclRects;
		s.syncAsByte(numRects);
		s.syncAsByte(_townsPaletteFlags);
		s.syncAsByte(_townsOverrideShadowColor);
		s.syncAsByte(_townsActiveLayerFlags);
		if (s.err())
			return false;
		if (numRects > kNumCyclRects) {
			refuseLoad(s, "%d FM-Towns rectangles in use, the screen has %d", numRects, (int)kNumCyclRects);
			return false;
		}
		_numCyclRects = numRects;
	}

	// Rows 97 and 98.
	if (_shadowPalette) {
		// Nothing in the file tells whether this palette is present; it is read if the running
		// engine has one allocated.
		s.syncBytes(_shadowPalette, 256);
		if (_game.version <= 4)
			s.syncBytes(_roomPalette, sizeof(_roomPalette), 21);
	}

	// Row 99.
	if (version >= 10 && _palManipCounter != 0) {
		// The running game may not have needed these buffers yet, so they are grown to 256 colors
		// of three components before the data is read into them.
		if (_palManipPalette.size() < 768)
			_palManipPalette.resize(768, 0);
		if (_palManipIntermediatePal.size() < 768)
			_palManipIntermediatePal.resize(768, 0);
		s.syncBytes(_palManipPalette.data(), 768);
		s.syncArrayAsUint16LE(_palManipIntermediatePal.data(), 768);
	}
	if (loading && version <= 9)
		_palManipCounter = 0;

	// Rows 100 and 101.
	if (isAmigaAtlantis()) {
		s.syncBytes(_roomPalette, sizeof(_roomPalette), 85);
		s.syncBytes(_verbColorMap, 256, 85);
		s.syncBytes(_amigaPalette, sizeof(_amigaPalette), 85);
		s.syncAsSint16LE(_amigaFirstUsedColor, 86);
		if (loading && !s.err()) {
			// Up to 84 the file has no Amiga palette, so it is rebuilt from the current one.
			// Format 85 has the palette but not the first used color, which is worked out; from 86
			// both are read.
			if (version <= 84) {
				warning("Save with old Indiana Jones 4 Amiga palette handling detected");
				setAmigaPaletteFromPtr(_currentPalette);
			} else if (version == 85) {
				updateAmigaFirstUsedColor();
			}
		}
	}

	if (loading && !s.err() && _game.version == 4 && (_game.id == GID_LOOM || _game.id == GID_MONKEY_VGA) &&
	    version <= 108) {
		// The color cycles are set up again from the CYCL block of the current room. This needs
		// the room resource, which the resource section has brought back by now; without the room
		// or the block the cycles stay as they are.
		const byte *room = getResourceAddress(rtRoom, _roomResource);
		const byte *cycl = room ? findResourceData(makeTag('C', 'Y', 'C', 'L'), room) : nullptr;
		if (cycl)
			initColorCycles(cycl, payloadSize(cycl));
	}
	return !s.err();
}

// Each lock takes three bytes, the type and a 16-bit index, so slot 5 is stored as the type
// followed by 05 00. Loading only adds locks and clears none, and it must come after the resources
// are restored.
bool QuarnEngine::saveLoadLocks(Common::Serializer &s) {
	if (s.isSaving()) {
		for (int t = rtFirst; t <= rtLast; ++t) {
			const ResourceManager::TypeTable &table = _res->_types[t];
			for (uint i = 1; i < table.size(); ++i) {
				if (!table[i].isLocked())
					continue;
				byte type = (byte)t;
				uint16 idx = (uint16)i;
				s.syncAsByte(type);
				s.syncAsUint16LE(idx);
			}
		}
		byte end = kEndOfLocks;
		s.syncAsByte(end);
		return true;
	}
	for (;;) {
		byte type = 0;
		s.syncAsByte(type);
		if (s.err())
			return false;
		if (type == kEndOfLocks)
			return true;
		uint16 idx = 0;
		s.syncAsUint16LE(idx);
		if (s.err())
			return false;
		// Both values are checked before lock is called, because they select a table and a slot in
		// it.
		if (type < rtFirst || type > rtLast || idx >= _res->_types[type].size()) {
			refuseLoad(s, "a lock of %s %d, which has no slot", nameOfResType(type), idx);
			return false;
		}
		_res->lock((ResType)type, (ResId)idx);
	}
}

// Saving and loading both come through here, so the two engines keep the same order in the block.
// When _musicEngine is the iMUSE object itself it is not synced a second time. A temporary save
// leaves iMUSE out unless _saveSoundState is set.
void QuarnEngine::syncMusicState(Common::Serializer &s) {
	// iMUSE keeps its players in the block too, through its own save entry point.
	if (_imuse && (_saveSoundState != 0 || !_saveTemporaryState))
		_imuse->saveLoadIMuse(s, this);
	if (_musicEngine && _musicEngine != _imuse)
		_musicEngine->saveLoadWithSerializer(s);
}

bool QuarnEngine::saveLoadSoundBlock(Common::Serializer &s) {
	const uint32 version = s.getVersion();
	if (s.isSaving()) {
		// The length stands before the data, so the state is first written to memory to learn its
		// size.
		Common::MemoryWriteStreamDynamic buffer(DisposeAfterUse::YES);
		Serializer block(nullptr, &buffer);
		block.setVersion(kCurrentSaveVersion);
		syncMusicState(block);
		uint32 size = buffer.size();
		s.syncAsUint32BE(size);
		s.syncBytes(buffer.getData(), size);
		return true;
	}

	// Signed and 64 bits wide, so it can hold both a full 32-bit stored length and a negative
	// result from saveLoadVersionExtras.
	int64 size = 0;
	if (version >= 124) {
		uint32 stored = 0;
		s.syncAsUint32BE(stored);
		if (s.err())
			return false;
		size = stored;
	} else if (_game.version <= 6 && _game.heversion == 0) {
		// Before 124 no length was stored, so it is worked out from the bytes left in the file.
		// Newer games and HE games keep a size of 0 here and skip the music state.
		size = saveLoadVersionExtras(s);
	}
	if (size <= 0)
		return true;
	const uint32 held = bytesLeft(s);
	if (size > (int64)held) {
		refuseLoad(s, "the sound data claims %u bytes, the file holds %u more", (uint32)size, held);
		return false;
	}
	// The engines read from a copy of the block, so that one reading too much or too little
	// leaves the rest of the file where it is.
	Common::Array<byte> data;
	data.resize((uint)size);
	s.syncBytes(data.data(), (uint32)size);
	if (s.err())
		return false;
	Common::MemoryReadStream in(data.data(), (uint32)size);
	Serializer block(&in, nullptr);
	block.setVersion(version);
	syncMusicState(block);
	// A music state the engines refuse refuses the whole save.
	if (!block.refusal().empty()) {
		if (Serializer *qs = dynamic_cast<Serializer *>(&s))
			qs->refuse(block.refusal());
		else
			s.setError();
		return false;
	}
	// Reading too much or too little does not fail the load: the outer stream has already moved
	// past exactly size bytes. Only Sega CD games warn about it.
	const bool overRead = block.err();
	if ((overRead || in.pos() != size) && _game.platform == Common::kPlatformSegaCD) {
		const Common::String what =
		    overRead ? Common::String::format("more than the %d bytes contained in the savegame", (int)size)
		             : Common::String::format("%d bytes, savegame has %d bytes", (int)in.pos(), (int)size);
		warning("Savegame sound data mismatch (sound engine tried to read %s). \r\nAdjusting file read position. "
		        "Sound might start up with glitches...",
		        what.c_str());
	}
	return true;
}

bool QuarnEngine::saveLoadCharsetState(Common::Serializer &s) {
	const uint32 version = s.getVersion();
	if (s.isSaving() || version > 72) {
		if (s.isLoading()) {
			// The charset's own reader takes a number it cannot use as fatal: look first.
			Common::SeekableReadStream *in = s.getLoadStream();
			// The number is read straight from the stream and the position put back, so the
			// charset's reader starts at the same byte. The error state is cleared before seeking
			// because a short read would leave it set.
			const int64 at = in->pos();
			int32 id = version >= 74 ? (int32)in->readUint32LE() : in->readByte();
			const bool shortRead = in->eos() || in->err();
			in->clearErr();
			in->seek(at, SEEK_SET);
			if (shortRead) {
				s.setError();
				return false;
			}
			// Only the local number changes, so that the checks below test the default charset
			// instead; the bytes in the stream stay as they are.
			if (version < 80 && id >= _numCharsets)
				id = _string[0]._default.charset;
			// -1 passes as no charset, which is also what is written when there is no charset
			// object.
			if (id != -1 && (id < 0 || id >= _numCharsets)) {
				refuseLoad(s, "charset %d, the game has %d", id, _numCharsets);
				return false;
			}
			// A number the index leaves without room or offset would be read from the start of
			// the current room, whose tag ends the game.
			const ResourceManager::TypeTable &charsets = _res->_types[rtCharset];
			if (id >= 0 && (uint)id < charsets.size() && !(_game.features & (GF_SMALL_HEADER | GF_OLD_BUNDLE)) &&
			    _game.heversion < 70 && !charsets[(ResId)id]._address && charsets[(ResId)id]._roomNumber == 0 &&
			    charsets[(ResId)id]._roomOffset == 0) {
				refuseLoad(s, "charset %d, which the game does not hold", id);
				return false;
			}
		}
		if (_charset) {
			_charset->saveLoadWithSerializer(s);
		} else {
			// Without a charset object the same bytes are still written or skipped, 5 in the
			// current format, so the version classes' fields begin at the right place.
			int32 id = -1;
			byte color = 0;
			s.syncAsSint32LE(id, 74);
			s.syncAsByte(id, 73, 73);
			s.syncAsByte(color, 73);
		}
		return !s.err();
	}
	// Up to format 71 the file has no charset number and the default of the first string slot is
	// used; format 72 replaces it with a stored byte.
	int32 id = _string[0]._default.charset;
	if (version == 72) {
		s.syncAsByte(id);
		if (s.err())
			return false;
		if (id >= _numCharsets) {
			refuseLoad(s, "charset %d, the game has %d", id, _numCharsets);
			return false;
		}
	}
	if (_charset)
		_charset->setCurID(id);
	return true;
}

// The rows have to keep this order, as the file is one unbroken stream. Later rows also depend on
// earlier ones: locks need the resources, and the sound card check needs the variables. Each step
// ends the load on an error, so later fixups do not run on half-read data.
void QuarnEngine::saveLoadResourcesAndVariables(Common::Serializer &s) {
	const bool loading = s.isLoading();
	const uint32 version = s.getVersion();
	if (loading && s.err())
		return;

	// Rows 90 and 90a.
	if (version >= 26) {
		if (!saveLoadResourceSection(s))
			return;
	} else if (loading && version >= 8) {
		if (!loadResourcesOldForm(s))
			return;
	}

	// Rows 91 to 93.
	if (_numGlobalObjects > 0) {
		// The file stores no object count, so the length comes from the running game, and the save
		// must belong to the same game data.
		s.syncBytes(_objectOwnerTable, (uint32)_numGlobalObjects);
		s.syncBytes(_objectStateTable, (uint32)_numGlobalObjects);
		if (_objectRoomTable)
			s.syncBytes(_objectRoomTable, (uint32)_numGlobalObjects);
	}
	if (loading && s.err())
		return;

	// Rows 94 to 101.
	if (!saveLoadPalettes(s))
		return;

	// Row 102.
	if (_numGlobalObjects > 0)
		s.syncArrayAsUint32LE(_classData, (uint32)_numGlobalObjects);

	// Rows 103 and 104, with the variables two games keep through a load.
	int32 keptTentacle[5] = {};
	int32 keptAtlantis = 0;
	const bool tentacle = _game.id == GID_TENTACLE && _numVariables > 124;
	const bool atlantis = _game.id == GID_ATLANTIS && _numVariables > 98;
	// Variables 120 to 124 are copied before the array is read over them and put back afterwards,
	// hence the test for more than 124 variables.
	if (tentacle)
		memcpy(keptTentacle, _quarnVars + 120, sizeof(keptTentacle));
	if (atlantis)
		keptAtlantis = _quarnVars[98];
	const bool checkSoundCard = loading && _game.platform == Common::kPlatformDOS && _game.version <= 6 &&
	                            _game.heversion <= 69 && VAR_SOUNDCARD != 0xFF && VAR_SOUNDCARD < _numVariables;
	// Taken before the variables are read, since the saved value then replaces it. If the two
	// differ the player is told, and loading goes on.
	const int soundCardBefore = checkSoundCard ? _quarnVars[VAR_SOUNDCARD] : 0;
	if (_numRoomVariables > 0)
		s.syncArrayAsSint32LE(_roomVars, (uint32)_numRoomVariables, 38);
	if (_numVariables > 0) {
		// The two version ranges do not overlap, so one of the calls does nothing. With 800
		// variables, formats 8 to 14 take 1600 bytes and later ones 3200.
		s.syncArrayAsSint16LE(_quarnVars, (uint32)_numVariables, 8, 14);
		s.syncArrayAsSint32LE(_quarnVars, (uint32)_numVariables, 15);
	}
	if (loading && s.err())
		return;
	if (tentacle) {
		memcpy(_quarnVars + 120, keptTentacle, sizeof(keptTentacle));
		_quarnVars[70] = 1;
	}
	if (atlantis)
		_quarnVars[98] = keptAtlantis;
	if (checkSoundCard && _quarnVars[VAR_SOUNDCARD] != soundCardBefore) {
		const int saved = _quarnVars[VAR_SOUNDCARD];
		displayMessage("Warning: incompatible sound settings detected between the current configuration and this "
		               "saved game.\n\nCurrent music device: %s (id %d)\nSave file music device: %s (id "
		               "%d)\n\nLoading will be attempted, but the game may behave incorrectly or crash.\nPlease change "
		               "the audio configuration accordingly in order to properly load this save file.",
		               soundDeviceName(soundCardBefore), soundCardBefore, soundDeviceName(saved), saved);
	}

	// Row 105.
	if (_numBitVariables >= 8)
		s.syncBytes(_bitVars, (uint32)(_numBitVariables / 8));
	if (loading && s.err())
		return;
	if (loading && _game.heversion == 0 && VAR_VIDEOMODE != 0xFF && VAR_VIDEOMODE < _numVariables) {
		// The current setting wins over the saved one. The saved value is kept just long enough to
		// tell whether the render mode differs.
		const int saved = _quarnVars[VAR_VIDEOMODE];
		_quarnVars[VAR_VIDEOMODE] = videoModeSetting();
		_renderModeChangedOnLoad = saved != _quarnVars[VAR_VIDEOMODE];
	}

	// Row 106.
	if (!saveLoadLocks(s))
		return;

	if (loading && _game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns) {
		const int slot = getVerbSlot(116, 0);
		const bool trim = ConfMan.getBool(Settings::kTrimFmtownsTo200Pixels);
		// The verb's top edge depends on the current trim setting and not on the one in use when
		// saving: 208 would lie below a picture cut to 200 lines, so 190 is used there.
		if (slot > 0)
			_verbs[slot].curRect.top = trim ? 190 : 208;
		if (trim && _numVariables > 111)
			for (int v = 108; v <= 111; ++v)
				_quarnVars[v] = 0;
		if (_currentRoom != 50)
			runInventoryScript(0);
	}

	// Row 107.
	Sound::CDStatus cd = _sound ? _sound->getCDStatus() : Sound::CDStatus();
	s.syncAsUint32LE(cd.playing, 24);
	s.syncAsUint32LE(cd.track, 24);
	s.syncAsUint32LE(cd.start, 24);
	s.syncAsUint32LE(cd.duration, 24);
	s.syncAsUint32LE(cd.numLoops, 24);
	if (loading && s.err())
		return;
	if (loading && version >= 24 && cd.playing && _sound)
		_sound->resumeCD(cd);

	// Row 108.
	if (!saveLoadSoundBlock(s))
		return;
	// Done only now so that the saved card number could be compared and shown above; from here on
	// scripts see the configured device.
	if (loading && _game.version <= 6 && _game.heversion <= 69 && VAR_SOUNDCARD != 0xFF &&
	    VAR_SOUNDCARD < _numVariables)
		_quarnVars[VAR_SOUNDCARD] = soundCardSetting();

	// Row 109.
	saveLoadCharsetState(s);
}

// Counts the bytes of an old save that belong to the sound data. It must be called just before
// that data, when only sound, charset state and version fields remain. The overrides take off the
// size of their own fields: a v5 save of format 100 with 5000 bytes left gives 5000 - 5 - 136 =
// 4859. The result can be negative.
int QuarnEngine::saveLoadVersionExtras(Common::Serializer &s) {
	if (!s.isLoading())
		return 0;
	return (int)bytesLeft(s) - charsetStateSize(s.getVersion());
}

// Row 110 of each version class.

void QuarnEngine_v5::saveLoadWithSerializer(Common::Serializer &s) {
	QuarnEngine::saveLoadWithSerializer(s);
	// After a failed load the stream position means nothing, so the fields and the fixups that
	// follow them are left out.
	if (!(s.isLoading() && s.err()))
		saveLoadVersionFields(s);
}

void QuarnEngine_v5::saveLoadVersionFields(Common::Serializer &s) {
	for (auto &image : _cursorImages)
		s.syncArrayAsUint16LE(image, 16, 44);
	s.syncBytes(_cursorHotspots, sizeof(_cursorHotspots), 44);
	if (!s.isLoading() || s.err())
		return;
	const uint32 version = s.getVersion();
	// For these saves the cursors just read are replaced by freshly built ones.
	if (_game.platform == Common::kPlatformFMTowns && _bytesPerPixel == 2 && version <= 81) {
		if (_game.id == GID_LOOM) {
			redefineBuiltinCursorFromChar(1, 1);
			redefineBuiltinCursorHotspot(1, 0, 0);
		} else {
			resetCursors();
		}
	}
	if (_game.platform == Common::kPlatformMacintosh &&
	    (_macGui || _game.version == 5 || (_game.id == GID_LOOM && !_macCursorFile.empty())))
		setBuiltinCursor(0);
	// From format 88 on PC Engine saves have no 16-bit table, so it is computed from the 8-bit
	// palette, three components to a color.
	if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine)
		for (int i = 0; i < 256; ++i)
			_16BitPalette[i] =
			    rgbToNativeColor(_currentPalette[3 * i], _currentPalette[3 * i + 1], _currentPalette[3 * i + 2]);
}

int QuarnEngine_v5::saveLoadVersionExtras(Common::Serializer &s) {
	const int extras = QuarnEngine::saveLoadVersionExtras(s);
	// 136 is the size of the cursor images and hotspots synced above, both present from format 44.
	// The two places must change together.
	return s.isLoading() && s.getVersion() >= 44 ? extras - 136 : extras;
}

void QuarnEngine_v2::saveLoadVersionFields(Common::Serializer &s) {
	s.syncAsUint16LE(_inventoryOffset, 79);
	s.syncAsByte(_flashlight.xStrips, 99);
	s.syncAsByte(_flashlight.yStrips, 99);
	// Formats after 105 need none of the fixups below.
	if (!s.isLoading() || s.err() || s.getVersion() > 105)
		return;
	// The offset is not in these files, and the running game's scroll position would not fit the
	// loaded inventory.
	if (s.getVersion() < 79)
		_inventoryOffset = 0;
	if (_game.platform == Common::kPlatformDOS) {
		setupV2MouseOverBoxes();
		// Slots with verbid 0 are unused. The others get fixed colors in place of those from the
		// save.
		for (VerbSlot &vs : _verbs) {
			if (!vs.verbid)
				continue;
			vs.color = 2;
			vs.hicolor = 7; // the DOS verb highlight
			vs.dimcolor = 8;
		}
	}
}

int QuarnEngine_v2::saveLoadVersionExtras(Common::Serializer &s) {
	// Starts from the count of QuarnEngine and takes no 136 off, because the v2 fields hold no
	// cursor images. Its own are a 16-bit offset from 79 and two strip bytes from 99.
	int extras = QuarnEngine::saveLoadVersionExtras(s);
	if (!s.isLoading())
		return extras;
	if (s.getVersion() >= 79)
		extras -= 2;
	if (s.getVersion() >= 99)
		extras -= 2;
	return extras;
}

void QuarnEngine_v0::saveLoadVersionFields(Common::Serializer &s) {
	// The v2 fields come first in the file. Those below add 2 bytes from format 78 and 13 from 92,
	// the sums saveLoadVersionExtras takes off.
	QuarnEngine_v2::saveLoadVersionFields(s);
	s.syncAsByte(_currentMode, 78);
	s.syncAsByte(_currentLights, 78);
	s.syncAsByte(_activeVerb, 92);
	s.syncAsUint16LE(_activeObject, 92);
	s.syncAsUint16LE(_activeObject2, 92);
	s.syncAsByte(_cmdVerb, 92);
	s.syncAsUint16LE(_cmdObject, 92);
	s.syncAsUint16LE(_cmdObject2, 92);
	s.syncAsUint16LE(_walkToObject, 92);
	s.syncAsByte(_walkToObjectState, 92);
}

int QuarnEngine_v0::saveLoadVersionExtras(Common::Serializer &s) {
	int extras = QuarnEngine_v2::saveLoadVersionExtras(s);
	if (!s.isLoading())
		return extras;
	if (s.getVersion() >= 78)
		extras -= 2;
	// Three verb or state bytes and five 16-bit object numbers: 3 + 10 = 13.
	if (s.getVersion() >= 92)
		extras -= 13;
	return extras;
}

void QuarnEngine_v60he::saveLoadWithSerializer(Common::Serializer &s) {
	QuarnEngine::saveLoadWithSerializer(s);
	if (!(s.isLoading() && s.err()))
		saveLoadVersionFields(s);
}

void QuarnEngine_v60he::saveLoadVersionFields(Common::Serializer &s) {
	// One byte for each array, with neither a count nor a version limit, so _numArray must be what
	// it was when saving.
	if (_arraySlot && _numArray > 0)
		s.syncBytes(_arraySlot, (uint32)_numArray);
}

void QuarnEngine_v70he::saveLoadVersionFields(Common::Serializer &s) {
	QuarnEngine_v60he::saveLoadVersionFields(s);
	// These 16 bytes need no saveLoadVersionExtras override, because sound data is not measured
	// from the bytes left in HE games.
	s.syncAsUint32LE(_heSndSoundId, 51);
	s.syncAsUint32LE(_heSndOffset, 51);
	s.syncAsUint32LE(_heSndChannel, 51);
	s.syncAsUint32LE(_heSndFlags, 51);
}

} // namespace Quarn
