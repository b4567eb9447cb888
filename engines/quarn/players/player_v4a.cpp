/*
 * Maps a sound number through its resource to a subsong or an effect and starts it on one of two
 * TFMX players, each a mixer stream of its own. The module is loaded on the first valid
 * startSound(), and _initState keeps the outcome (0 untried, 1 ready, -1 failed), so a failed load
 * is not repeated. _musicId and _sfxSlots record which sound plays where, so that stopSound() can
 * find it. _signal is shared with the audio thread, and getSoundStatus() reports it for the
 * current song.
 */
#include "engines/quarn/players/player_v4a.h"

#include "audio/mods/tfmx.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/serializer.h"
#include "common/textconsole.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

// A resource's byte 9 names a subsong (v >= 0) or the effect ~v.
const int8 kSongTable[52] = {-1,  -2,  -3,  -4,  -5,  -6,  -7,  -8,  -9,  -10, -11, -12, -13, -14, 18,  17, -17, -18,
                             -19, -20, -21, -22, -23, -24, -25, -26, -27, -28, -29, -30, -31, -32, -33, 16, -35, 0,
                             1,   2,   3,   7,   8,   10,  11,  4,   5,   14,  15,  12,  6,   13,  9,   19};

// Saves below this version do not hold the sound to restart.
const uint32 kSaveVersionOfRestore = 118;

} // namespace

Player_V4A::Player_V4A(QuarnEngine *vm, Audio::Mixer *mixer)
    : _vm(vm), _mixer(mixer), _tfmxMusic(new Audio::Tfmx((int)mixer->getOutputRate(), true)),
      _tfmxSfx(new Audio::Tfmx((int)mixer->getOutputRate(), true)), _musicId(0), _musicLastSound(-1),
      _signal(0), _sfxSlots{0, 0, 0, 0}, _initState(0), _wrongGame(vm->_game.id != GID_MONKEY_VGA) {
	if (_wrongGame)
		warning("player_v4a - game %d has no TFMX music: no sound plays", vm->_game.id);
}

Player_V4A::~Player_V4A() {
	// Both streams must be off the mixer before either player is deleted, as they share one
	// module.
	stopThenFree(_mixer, _musicHandle);
	stopThenFree(_mixer, _sfxHandle, [&] {
		// The effects player borrows the music player's data.
		delete _tfmxSfx;
		delete _tfmxMusic;
	});
}

bool Player_V4A::init() {
	if (_wrongGame)
		return false;
	Common::File musicFile, sampleFile;
	const bool opened = musicFile.open(Common::Path("music.dat")) && sampleFile.open(Common::Path("sample.dat"));
	if (!opened) {
		warning("player_v4a: couldnt load one of the music resources: music.dat, sample.dat");
		return false;
	}
	if (!_tfmxMusic->load(musicFile, sampleFile))
		return false;
	// The module has to be loaded by now, since the effects player takes its data from the music
	// player.
	_tfmxSfx->setModuleData(*_tfmxMusic);
	_tfmxMusic->setSignalPtr(&_signal, 1);
	return true;
}

void Player_V4A::setMusicVolume(int vol) {
	debug(5, "player_v4a: setMusicVolume %i", vol);
}

// A slot's index is the TFMX channel its effect plays on. 0 marks an empty slot, so callers must
// not look up sound 0.
int Player_V4A::effectSlot(int sound) const {
	for (int i = 0; i < 4; ++i)
		if (_sfxSlots[i] == sound)
			return i;
	return -1;
}

void Player_V4A::startSound(int sound) {
	uint32 size;
	const byte *ptr = soundResource(_vm, sound, size);
	if (!ptr || size < 10) {
		warning("player_v4a: sound %d is missing or too short", sound);
		return;
	}
	const int index = ptr[9];
	const byte type = ptr[6];
	if (index > 51) {
		warning("player_v4a: illegal Songnumber %i", index);
		return;
	}
	if (!_initState)
		_initState = init() ? 1 : -1;
	if (_initState < 0)
		return;

	// Index 0 holds -1 and gives effect 0, index 16 holds -17 and gives effect 16, and index 35
	// holds 0 and gives subsong 0.
	const int val = kSongTable[index];
	if (val < 0) {
		const int effect = -val - 1;
		debug(3, "player_v4a: play %d: custom %i - %02X", sound, effect, type);
		if (_tfmxSfx->getSongIndex() < 0)
			_tfmxSfx->doSong(0x18);
		const int channel = _tfmxSfx->doSfx((uint16)effect);
		if (channel >= 0 && channel < 4)
			_sfxSlots[channel] = sound;
		else
			warning("player_v4a: custom %i is not of required type", effect);
		if (!_mixer->isSoundHandleActive(_sfxHandle))
			_mixer->playStream(Audio::Mixer::kSFXSoundType, &_sfxHandle, _tfmxSfx, -1, Audio::Mixer::kMaxChannelVolume,
			                   0, DisposeAfterUse::NO);
		_musicLastSound = -1;
	} else {
		debug(3, "player_v4a: play %d: song %i - %02X", sound, val, type);
		if (type != 0x7F)
			warning("player_v4a: Song has wrong type");
		{
			// The song's signals come from the audio thread.
			Common::StackLock lock(_mixer->mutex());
			// Under one lock, the song cannot signal between these two lines and have its value
			// overwritten by the starting 2.
			_tfmxMusic->doSong(val);
			_signal = 2;
		}
		if (!_mixer->isSoundHandleActive(_musicHandle))
			_mixer->playStream(Audio::Mixer::kMusicSoundType, &_musicHandle, _tfmxMusic, -1,
			                   Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::NO);
		_musicLastSound = (int16)sound;
		_musicId = (int16)sound;
	}
}

void Player_V4A::stopSound(int sound) {
	debug(5, "player_v4a: stopSound %d", sound);
	if (sound == 0)
		return;
	if (sound == _musicId) {
		_musicId = 0;
		if (_initState > 0)
			_tfmxMusic->stopSong(true);
		else
			_mixer->stopHandle(_musicHandle);
		_musicLastSound = -1;
		Common::StackLock lock(_mixer->mutex());
		// Cleared after the song has been stopped, so that a late signal from it does not remain.
		_signal = 0;
	} else {
		const int i = effectSlot(sound);
		if (i >= 0) {
			_sfxSlots[i] = 0;
			_tfmxSfx->stopMacroEffect(i);
			_musicLastSound = -1;
		}
	}
}

void Player_V4A::stopAllSounds() {
	debug(5, "player_v4a: stopAllSounds");
	if (_initState > 0) {
		{
			Common::StackLock lock(_mixer->mutex());
			_tfmxMusic->stopSong(true);
			_signal = 0;
		}
		_musicId = 0;
		_tfmxSfx->stopSong(true);
		for (int &slot : _sfxSlots)
			slot = 0;
	} else {
		_mixer->stopHandle(_musicHandle);
	}
	_musicLastSound = -1;
}

// Only the current song can report a nonzero status; effects give 0 even while they play.
int Player_V4A::getSoundStatus(int sound) const {
	// The song's signal is set on the audio thread.
	return sound && sound == _musicId ? readAudioState(_mixer, [&] { return (int)_signal; }) : 0;
}

int Player_V4A::getMusicTimer() {
	// Without music data the timer stands at 2000, so a wait for any value up to that still ends.
	if (_initState < 0)
		return 2000;
	if (!_musicId)
		return 0;
	// Elapsed milliseconds become units of 357 ms: 3570 ms gives 10.
	return (int)(_mixer->getSoundElapsedTime(_musicHandle) / 357);
}

void Player_V4A::restoreAfterLoad() {
	// Copied first, because stopAllSounds() resets the member to -1.
	const int16 restore = _musicLastSound;
	stopAllSounds();
	if (restore != -1)
		startSound(restore);
}

void Player_V4A::saveLoadWithSerializer(Common::Serializer &s) {
	if (s.getVersion() >= kSaveVersionOfRestore) {
		// One big-endian word.
		byte b[2] = {(byte)((uint16)_musicLastSound >> 8), (byte)_musicLastSound};
		// Saving writes the bytes prepared above and loading replaces them. Sound 300 is stored as
		// 01 2C, and -1 as FF FF, which the int16 cast turns back into -1.
		s.syncBytes(b, 2);
		if (s.isLoading())
			_musicLastSound = (int16)(b[0] << 8 | b[1]);
	} else if (s.isLoading()) {
		_musicLastSound = -1;
	}
}

} // namespace Quarn
