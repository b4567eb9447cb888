// The version-5 instructions that start, stop and ask after sounds and music, and hand raw
// commands to the sound system. Versions 0 to 4 keep several of them.

#include "common/debug.h"
#include "engines/quarn/players/player_towns.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

void QuarnEngine_v5::o5_startSound() {
	const uint32 afterOpcode = codeOffset();
	const int sound = getVarOrDirectByte(0x80);

	// Monkey Island 2 lets Largo's theme end before the next music starts.
	if (_game.id == GID_MONKEY2 && _game.platform != Common::kPlatformAmiga && (sound == 103 || sound == 110) &&
	    _sound->isSoundRunning(151)) {
		debug(1, "Delaying music until Largo's theme has finished");
		rewindAndBreak(afterOpcode);
		return;
	}

	if (VAR_MUSIC_TIMER != 0xFF)
		VAR(VAR_MUSIC_TIMER) = 0;
	_sound->addSoundToQueue(sound);

	// The FM-Towns Indiana Jones 3: the lamp of room 12 flickers with its sound.
	if (_game.id == GID_INDY3 && _game.platform == Common::kPlatformFMTowns && _language != Common::kLangJapanese &&
	    _currentRoom == 12 && currentSlotNumber() == 132 && enhancementEnabled(0x8) && sound == 58 &&
	    whereIsObject(947) == WIO_ROOM && _objectStateTable && _numGlobalObjects > 947) {
		const int state = _objectStateTable[947];
		if (state == 0 && _localVars[_currentScript][12] >= _localVars[_currentScript][0])
			return;
		_objectStateTable[947] = state == 0 ? 1 : 0;
		markObjectRectAsDirty(947);
		if (_bgNeedsRedraw)
			clearDrawObjectQue();
	}
}

void QuarnEngine_v5::o5_stopSound() {
	const int sound = getVarOrDirectByte(0x80);
	const int slot = currentSlotNumber();
	// The CD Monkey Island keeps the music of room 43 playing into room 76.
	if (_game.id == GID_MONKEY && (_game.features & GF_CD_AUDIO) && sound == 126 && slot == 10001 &&
	    VAR(VAR_ROOM) == 43 && VAR(VAR_NEW_ROOM) == 76 && enhancementEnabled(0x10))
		return;
	// The NES Maniac Mansion forgets the stopped sound, so that it is not started again.
	if (_game.id == GID_MANIAC && _game.platform == Common::kPlatformNES && sound == 75 && slot == 50 &&
	    VAR(VAR_EGO) == 6 && readVar(224) == 75 && enhancementEnabled(0x10))
		writeVar(224, 0);
	_sound->stopSound(sound);
}

void QuarnEngine_v5::o5_startMusic() {
	if (!(_game.platform == Common::kPlatformFMTowns && _game.version == 3)) {
		_sound->addSoundToQueue(getVarOrDirectByte(0x80));
		return;
	}
	// The FM-Towns version 3 asks the CD player instead.
	getResultPos();
	const int query = getVarOrDirectByte(0x80);
	int result = 0;
	switch (query) {
		case 0:
			result = _sound->pollCD() ? 0 : 1;
			break;
		case 254:
			result = _sound->_currentCDSound;
			break;
		case 255:
			result = _townsPlayer ? _townsPlayer->getCdaVolume() : 0;
			break;
		default:
			break;
	}
	debug(1, "o5_startMusic(%d)", query);
	setResult(result);
}

void QuarnEngine_v5::o5_stopMusic() {
	_sound->stopAllSounds();
}

void QuarnEngine_v5::o5_isSoundRunning() {
	getResultPos();
	const int sound = getVarOrDirectByte(0x80);
	setResult(sound != 0 && _sound->isSoundRunning(sound) ? 1 : 0);
}

void QuarnEngine_v5::o5_soundKludge() {
	int items[kNumLocals];
	const int count = readArgumentList(items);
	_sound->addCommandToQueue(items, count);
}

} // namespace Quarn
