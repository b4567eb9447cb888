/*
 * Plays sounds on the FM-Towns: PCM samples in eight channel slots shared by both players, Euphony
 * tracks and CD audio in the first player, voice blocks and iMuse music in the second. A PCM start
 * checks the resource, walks its chunks, claims a slot and then keys the chip, so a damaged sound
 * is dropped before it disturbs a channel. The slot table also drives stopping, status queries,
 * pausing and saving. Volume and note settings made ahead of a start wait in a table of three
 * bytes per sound and are used up by that start. After a load, the serialized state must be in
 * place before restoreAfterLoad starts the sounds again.
 */
#include "engines/quarn/players/player_towns.h"

#include "audio/softsynth/fmtowns_pc98/euphony.h"
#include "audio/softsynth/fmtowns_pc98/towns_audio.h"
#include "common/endian.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/quarn.h"

#include <algorithm>
#include <cstring>

namespace Quarn {

namespace {

// Chip PCM channel of slot n.
int pcmChannel(int slot) {
	// Slots run from 1 to 8, so the chip channels are 0x40 to 0x47; slot 0 is kept free because
	// allocatePcmChannel returns 0 for a refusal.
	return slot + 0x3F;
}

// Bytes in front of a chunk's samples. The length stored at byte 12 of a chunk leaves them out, so
// both the walk and the chip call add them back.
const uint32 kChunkHeader = 32;

// Scripts may pass fewer arguments than a command takes; a missing one reads as 0.
int argOf(int numargs, const int args[], int i) {
	return i < numargs ? args[i] : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Shared

Player_Towns::Player_Towns(QuarnEngine *vm, Audio::Mixer *mixer, bool v2, int numOverrides)
    : _intf(new TownsAudioInterface(mixer, nullptr, v2)), _vm(vm), _numSoundMax(numOverrides), _v2(v2) {}

Player_Towns::Player_Towns() {}

Player_Towns::~Player_Towns() {}

// Returns the sound's three bytes, or null when the number is outside the table or the player
// keeps no table. What the bytes mean differs between the two players.
const byte *Player_Towns::soundOverride(int sound) const {
	if (sound <= 0 || sound >= _numSoundMax || _soundOverride.empty())
		return nullptr;
	return &_soundOverride[(size_t)sound * 3];
}

void Player_Towns::setSfxVolume(int vol) {
	if (_intf)
		_intf->setSoundEffectVolume(vol);
}

// Looks the resource up and fills out only on success, so a caller's value survives a failure.
// Offsets read through the result count from the header at hOffset, not from the start of the
// resource; headerLength is what the caller needs to be present there.
bool Player_Towns::soundOf(int sound, uint32 hOffset, uint32 headerLength, TownsSound &out) const {
	if (!_vm || sound <= 0)
		return false;
	const byte *ptr = _vm->getResourceAddress(rtSound, sound);
	if (!ptr)
		return false;
	const int held = _vm->getResourceSize(rtSound, sound);
	TownsSound snd;
	snd.ptr = ptr;
	// A zero or negative size becomes 0, so that it cannot turn into a huge unsigned number and
	// pass the bounds checks.
	snd.size = held > 0 ? (uint32)held : 0;
	snd.h = hOffset;
	if (!snd.has(0, headerLength)) {
		damaged(sound, "its header");
		return false;
	}
	out = snd;
	return true;
}

void Player_Towns::damaged(int sound, const char *what) const {
	warning("Player_Towns: sound %d is damaged: %s lies past its end", sound, what);
}

// Chunks lie back to back from byte 16 of the header, each giving its own length, so reaching one
// means walking all before it. A chunk at 16 holding 100 bytes ends at 16 + 32 + 100 = 148, where
// the next begins. On failure the list may hold the chunks found so far, so callers must test the
// result.
bool Player_Towns::pcmChunks(int sound, const TownsSound &snd, int count, std::vector<uint32> &offsets) const {
	offsets.clear();
	// Kept in 64 bits because a length from the resource can be close to 4 GB, and a 32-bit sum
	// would wrap round and pass the end test.
	uint64 offset = 16;
	for (int i = 0; i < count; ++i) {
		const Common::String what = Common::String::format("PCM chunk %d", i);
		if (offset > snd.size || !snd.has((uint32)offset, kChunkHeader)) {
			damaged(sound, what.c_str());
			return false;
		}
		const uint32 length = READ_LE_UINT32(snd.ptr + snd.h + offset + 12);
		const uint64 end = offset + kChunkHeader + length;
		if (end > (uint64)snd.size - snd.h) {
			damaged(sound, what.c_str());
			return false;
		}
		offsets.push_back((uint32)offset);
		offset = end;
	}
	return true;
}

// Index 0xFFFF marks a voice block from playVocTrack, which has no sound number to stop, so just
// its channel is silenced. Other sounds are stopped by number through the engine's sound object,
// or directly by stopPcmTrack when there is none.
void Player_Towns::stopSlotSound(int slot) {
	const int sound = _pcmCurrentSound[slot].index;
	if (sound == 0xFFFF)
		_intf->callback(39, pcmChannel(slot));
	else if (_vm && _vm->_sound)
		_vm->_sound->stopSound(sound);
	else
		stopPcmTrack(sound);
}

// Claims a slot and returns its number, 1 to 8, or 0 when each slot is playing something of higher
// priority. Only index, chunk and priority are filled in here; the caller sets the rest.
int Player_Towns::allocatePcmChannel(int sound, int chunk, uint32 priority) {
	if (!_intf)
		return 0;
	int chan = 0;
	// In the second player a priority above 255 goes straight to slot 8 and silences what plays
	// there. Sounds with the TOWS tag take their priority from one byte, so they cannot get this
	// treatment.
	if (_v2 && priority > 255) {
		chan = 8;
		if (_intf->callback(40, pcmChannel(8)))
			_intf->callback(39, pcmChannel(8));
	} else {
		// Counts down without stopping at the first hit, so the lowest usable slot wins: with 3
		// and 6 empty the result is 3. Slots whose sample has ended are cleaned up on the way.
		for (int i = 8; i; --i) {
			if (!_pcmCurrentSound[i].index) {
				chan = i;
				continue;
			}
			if (_intf->callback(40, pcmChannel(i)))
				continue;
			chan = i;
			stopSlotSound(i);
		}
		if (!chan) {
			// With all eight busy, the last slot whose priority does not exceed the new one is
			// taken. An equal priority is enough to displace, and the slot chosen need not be the
			// one with the lowest priority.
			for (int i = 1; i < 9; ++i) {
				if (priority >= _pcmCurrentSound[i].priority)
					chan = i;
			}
			if (!chan)
				return 0;
			stopSlotSound(chan);
		}
	}
	// Filled in after the stop above, since stopping a sound may clear its slot.
	PcmSlot &s = _pcmCurrentSound[chan];
	s.index = (uint16)sound;
	s.chunk = (uint16)chunk;
	s.priority = priority;
	return chan;
}

// Starts the sound's chunks, each in its own slot; the second player uses just the first chunk.
// All chunks are checked before one is started, but if the slots run out midway, those already
// started go on playing.
void Player_Towns::playPcmTrack(int sound, const TownsSound &snd, int velocity, int pan, int note, uint32 priority) {
	if (!_intf)
		return;
	const int count = _v2 ? 1 : snd.at(14);
	std::vector<uint32> offsets;
	if (!snd.has(0, 16)) {
		damaged(sound, "its header");
		return;
	}
	if (!pcmChunks(sound, snd, count, offsets))
		return;
	for (int i = 0; i < count; ++i) {
		const int chan = allocatePcmChannel(sound, i, priority);
		if (!chan)
			return;
		const byte *chunk = snd.ptr + snd.h + offsets[(size_t)i];
		const uint32 length = READ_LE_UINT32(chunk + 12);
		_intf->callback(70, _unkFlags);
		_intf->callback(3, pcmChannel(chan), pan);
		// The chip is given the chunk with its header, hence the 32 bytes on top of the sample
		// length.
		_intf->callback(37, pcmChannel(chan), note, velocity, chunk, length + kChunkHeader);
		PcmSlot &s = _pcmCurrentSound[chan];
		s.note = (byte)note;
		s.velocity = (byte)velocity;
		s.pan = (byte)pan;
		s.paused = 0;
		// A nonzero dword at byte 20 of the chunk marks a loop. stopLoopingSound relies on this to
		// choose between pausing a slot and freeing it.
		s.looping = READ_LE_UINT32(chunk + 20) ? 1 : 0;
	}
}

// Sound 0 means all eight slots, voice blocks included. A sound may hold several slots, so the
// loop goes on after a match.
void Player_Towns::stopPcmTrack(int sound) {
	if (!_intf)
		return;
	for (int i = 1; i < 9; ++i) {
		if (sound == 0 || _pcmCurrentSound[i].index == sound) {
			_intf->callback(39, pcmChannel(i));
			_pcmCurrentSound[i] = PcmSlot();
		}
	}
}

int Player_Towns::getSoundStatusPcm(int sound) const {
	if (!_intf)
		return 0;
	for (int i = 1; i < 9; ++i) {
		if (_pcmCurrentSound[i].index == sound)
			return _intf->callback(40, pcmChannel(i)) ? 1 : 0;
	}
	return 0;
}

void Player_Towns::syncPcmSlots(Common::Serializer &s) {
	// Before saving, slots whose sample has ended are freed, or the load would start finished
	// sounds again.
	if (_intf && s.isSaving()) {
		for (int i = 1; i < 9; ++i) {
			if (_pcmCurrentSound[i].index && !_intf->callback(40, pcmChannel(i))) {
				_intf->callback(39, pcmChannel(i));
				_pcmCurrentSound[i] = PcmSlot();
			}
		}
	}
	// The order and widths of these fields are the saved format, 13 bytes a slot. The array's
	// unused entry 0 is saved too.
	for (PcmSlot &slot : _pcmCurrentSound) {
		s.syncAsUint16LE(slot.index);
		s.syncAsUint16LE(slot.chunk);
		s.syncAsByte(slot.note);
		s.syncAsByte(slot.velocity);
		s.syncAsByte(slot.pan);
		s.syncAsByte(slot.paused);
		s.syncAsByte(slot.looping);
		s.syncAsUint32LE(slot.priority);
	}
}

void Player_Towns::restoreAfterLoad() {
	if (!_vm || !_intf)
		return;
	const uint32 hOffset = (!_v2 && _vm->_game.version == 3) ? 6 : 8;
	std::vector<int> restarted;
	for (int i = 1; i < 9; ++i) {
		// A copy, because playPcmTrack rewrites the slot table while this loop reads it. Voice
		// blocks are skipped: 0xFFFF names no resource to play from.
		const PcmSlot slot = _pcmCurrentSound[i];
		if (!slot.index || slot.index == 0xFFFF)
			continue;
		// The first player starts all chunks of a sound in one call, so a sound that held three
		// slots must be restarted once, not three times.
		if (!_v2) {
			if (std::find(restarted.begin(), restarted.end(), slot.index) != restarted.end())
				continue;
			restarted.push_back(slot.index);
		}
		TownsSound snd;
		if (!soundOf(slot.index, hOffset, 16, snd) || snd.at(7) != 0)
			continue;
		playPcmTrack(slot.index, snd, slot.velocity, slot.pan, slot.note, slot.priority);
	}
}

// ---------------------------------------------------------------------------------------
// Player_Towns_v1

Player_Towns_v1::Player_Towns_v1(QuarnEngine *vm, Audio::Mixer *mixer)
    : Player_Towns(vm, mixer, false, 200), _player(new EuphonyPlayer(mixer)) {
	// Only version 3 games get the table here. Without it soundOverride returns null and
	// setSoundVolume and setSoundNote do nothing.
	if (_vm->_game.version == 3)
		_soundOverride.assign((size_t)_numSoundMax * 3, 0);
}

Player_Towns_v1::~Player_Towns_v1() {
	// The Euphony player goes first: its clock must not run on a track that is gone.
	_player.reset();
}

uint32 Player_Towns_v1::headerOffset() const {
	return _vm->_game.version == 3 ? 6 : 8;
}

bool Player_Towns_v1::init() {
	if (!_player || !_player->init())
		return false;
	// Eight channels match the eight PCM slots. This needs the driver, so it comes after the
	// player's own init.
	_player->driver()->reserveSoundEffectChannels(8);
	_intf->setSoundEffectChanMask(-1);
	setVolumeCD(255, 255);
	return true;
}

void Player_Towns_v1::setMusicVolume(int vol) {
	if (_player && _player->driver())
		_player->driver()->setMusicVolume(vol);
}

bool Player_Towns_v1::euphonyPlays() const {
	return _player && _player->isPlaying();
}

// Byte 7 of the header picks the player: 0 for PCM, 1 for Euphony, 2 for CD. Sound 40 of Indy 3
// can be sent to Euphony despite its byte when the enhancement is on.
void Player_Towns_v1::startSound(int sound) {
	TownsSound snd;
	if (!soundOf(sound, headerOffset(), 8, snd))
		return;
	const byte kind = snd.at(7);
	byte *override = _soundOverride.empty() || sound >= _numSoundMax ? nullptr : &_soundOverride[(size_t)sound * 3];
	if (kind == 0) {
		int velocity = (snd.at(8) >> 1) & 0x7F;
		int note = snd.has(44, 1) ? snd.at(44) : 60;
		// In version 3 the note is byte 44 after a 6-byte offset, so the sound must be 51 bytes
		// long to hold it. A first word of 48 gives 50, which is too short, and note 60 is used.
		if (_vm->_game.version == 3 && READ_LE_UINT16(snd.ptr) + 2 < 51)
			note = 60;
		if (override) {
			// Left and right are 0 to 255 each, and a quarter of their sum gives a velocity of 0
			// to 127: 200 and 200 make 100. A sum of 0 means nothing was set, and the header's
			// velocity stays.
			const int sum = override[0] + override[1];
			if (sum)
				velocity = sum >> 2;
			if (override[2])
				note = override[2];
		}
		playPcmTrack(sound, snd, velocity, 64, note, snd.has(4, 2) ? READ_LE_UINT16(snd.ptr + snd.h + 4) : 0);
	} else if (kind == 1) {
		playEuphonyTrack(sound, snd);
	} else if (_vm->_game.id == GID_INDY3 && sound == 40 && _vm->enhancementEnabled(16)) {
		playEuphonyTrack(sound, snd);
	} else if (kind == 2) {
		playCdaTrack(sound, snd, false);
	}
	// The settings hold for one start. They are cleared last because the Euphony and CD paths read
	// them too.
	if (override)
		override[0] = override[1] = override[2] = 0;
}

// Sound 0 stops the CD and all PCM slots but leaves a Euphony track running.
void Player_Towns_v1::stopSound(int sound) {
	if (sound == 0 || sound == _cdaCurrentSound) {
		_vm->_sound->_soundCD->stopCD();
		_vm->_sound->_soundCD->stopCDTimer();
		_cdaCurrentSound = 0;
	}
	if (sound != 0 && sound == _eupCurrentSound) {
		if (_player)
			_player->stop();
		_eupCurrentSound = 0;
	}
	stopPcmTrack(sound);
}

void Player_Towns_v1::stopAllSounds() {
	_vm->_sound->_soundCD->stopCD();
	_vm->_sound->_soundCD->stopCDTimer();
	if (_player)
		_player->stop();
	stopPcmTrack(0);
}

int Player_Towns_v1::getSoundStatus(int sound) const {
	if (sound == _cdaCurrentSound)
		return _vm->_sound->pollCD() ? 1 : 0;
	if (sound == _eupCurrentSound)
		return euphonyPlays() ? 1 : 0;
	return getSoundStatusPcm(sound);
}

int32 Player_Towns_v1::doCommand(int numargs, int args[]) {
	const int command = argOf(numargs, args, 0);
	switch (command) {
		case 2:
			_intf->callback(73, 0);
			break;
		case 3:
			// Command 3 brings back the loops that command 15 paused.
			restartLoopingSounds();
			_intf->callback(73, 1);
			break;
		case 8:
			startSound(argOf(numargs, args, 1));
			break;
		case 9:
			_vm->_sound->stopSound(argOf(numargs, args, 1));
			break;
		case 11:
			stopPcmTrack(0);
			break;
		case 14:
			setSoundParams(argOf(numargs, args, 1), argOf(numargs, args, 2), argOf(numargs, args, 3),
			               argOf(numargs, args, 4));
			break;
		case 15:
			stopLoopingSound(argOf(numargs, args, 1));
			break;
		default:
			warning("Player_Towns_v1::doCommand: Unknown command %d", command);
			break;
	}
	return 0;
}

void Player_Towns_v1::setVolumeCD(int left, int right) {
	_cdaVolLeft = (byte)left;
	_cdaVolRight = (byte)right;
	// The stored volumes keep their full 0 to 255 for the save; the driver gets half, 0 to 127.
	if (_player && _player->driver())
		_player->driver()->setOutputVolume(1, (left & 0xFF) >> 1, (right & 0xFF) >> 1);
}

void Player_Towns_v1::setSoundVolume(int sound, int left, int right) {
	if (!_soundOverride.empty() && sound > 0 && sound < _numSoundMax) {
		_soundOverride[(size_t)sound * 3] = (byte)left;
		_soundOverride[(size_t)sound * 3 + 1] = (byte)right;
	}
}

void Player_Towns_v1::setSoundNote(int sound, int note) {
	if (!_soundOverride.empty() && sound > 0 && sound < _numSoundMax)
		_soundOverride[(size_t)sound * 3 + 2] = (byte)note;
}

// The set-up block of 150 bytes follows the 16-byte header and 48 bytes per instrument, and the
// track follows the block. With 10 instruments the block is at 16 + 480 = 496 and the track at
// 646. Both are checked before the player's settings are touched.
void Player_Towns_v1::playEuphonyTrack(int sound, const TownsSound &snd) {
	if (!_player || !_player->driver())
		return;
	const uint32 instruments = snd.at(14);
	const uint32 p = 16 + 48 * instruments;
	if (!snd.has(p, 150)) {
		damaged(sound, "its Euphony set-up");
		return;
	}
	const byte *h = snd.ptr + snd.h;
	const uint32 length = READ_LE_UINT32(h + p + 142);
	if (!snd.has(p + 150, length)) {
		damaged(sound, "its Euphony track");
		return;
	}
	EuphonyDriver *drv = _player->driver();
	for (int i = 0; i < 32; ++i) {
		_player->setPartEnable(i, h[p + i]);
		_player->setPartType(i, 0xFF);
		_player->setPartChannel(i, h[p + 32 + i]);
		// Volume and transpose are signed bytes: 0xFF is -1, not 255.
		_player->setPartVolume(i, (int8)h[p + 64 + i]);
		_player->setPartTranspose(i, (int8)h[p + 96 + i]);
	}
	for (int i = 0; i < 6; ++i)
		drv->assignChipChannel(i, h[p + 136 + i]);
	for (uint32 i = 0; i < instruments; ++i) {
		drv->loadInstrument(0, (int)i, h + 16 + 48 * i, 48);
		drv->setInstrument((int)i, (int)i);
	}
	const byte *override = soundOverride(sound);
	// Volumes set beforehand win over header bytes 8 and 9. The pair in use is kept in members so
	// that a save can carry it.
	_eupVolLeft = override ? override[0] : 0;
	_eupVolRight = override ? override[1] : 0;
	if (!(_eupVolLeft + _eupVolRight)) {
		_eupVolLeft = h[8];
		_eupVolRight = h[9];
	}
	const int volume = _eupVolLeft + _eupVolRight;
	for (int i = 0; i < 6; ++i)
		drv->setChannelLevel(i, volume >> 2);
	_player->setTempo(h[p + 147]);
	// A track that plays keeps its data: the new one is refused as the player refuses it.
	if (!_player->isPlaying()) {
		_eupTrack.assign(h + p + 150, h + p + 150 + length);
		_player->startTrack(_eupTrack.data(), (int)std::min<uint32>(length, 0x7FFFFFFF), h[p + 146]);
	}
	// Only the value 1 means play once; any other value loops.
	_eupLooping = h[p + 148] != 1 ? 1 : 0;
	_player->setLooping(_eupLooping != 0);
	_eupCurrentSound = (byte)sound;
}

// skipTrackVelo keeps the CD volume the caller has just set, instead of taking it from the table
// or the header.
void Player_Towns_v1::playCdaTrack(int sound, const TownsSound &snd, bool skipTrackVelo) {
	if (!snd.has(16, 8)) {
		damaged(sound, "its CD track");
		return;
	}
	const byte *h = snd.ptr + snd.h;
	if (!skipTrackVelo) {
		const byte *override = _vm->_game.version == 3 ? soundOverride(sound) : nullptr;
		if (override && override[0] + override[1])
			setVolumeCD(override[0], override[1]);
		else
			setVolumeCD(h[8], h[9]);
	}
	// If this sound is already on the CD, the call ends with the volume change and the track is
	// not restarted.
	if (sound == _cdaCurrentSound && _vm->_sound->pollCD())
		return;
	// Minutes, seconds and frames at 75 frames a second: 1, 2 and 10 give 4500 + 150 + 10 = 4660.
	// An end that is not after the start gives a duration of 0.
	const int start = h[18] * 4500 + h[19] * 75 + h[20];
	const int end = h[21] * 4500 + h[22] * 75 + h[23];
	const int duration = end > start ? end - start : 0;
	_vm->_sound->_soundCD->playCDTrack(h[16], h[17] == 0xFF ? -1 : h[17], start, duration);
	_cdaCurrentSound = (byte)sound;
	_cdaNumLoops = h[17];
	_cdaForceRestart = 0;
}

void Player_Towns_v1::setSoundParams(int sound, int velo, int pan, int note) {
	TownsSound snd;
	if (!soundOf(sound, 8, 10, snd))
		return;
	const byte *h = snd.ptr + snd.h;
	int v = h[8];
	// velo is a percentage of the header's volume, rounded: 50 of 200 gives (10000 + 50) / 100 =
	// 100. Zero keeps the header's volume.
	if (velo)
		v = (velo * h[8] + 50) / 100;
	v = std::min(std::max(v, 1), 255);
	const int m = std::min(std::max(pan, 0), 99);
	if (h[7] == 0) {
		const int n = note ? note : (snd.has(44, 1) ? h[44] : 60);
		playPcmTrack(sound, snd, std::max(v >> 1, 1), pan ? (m * 127 + 50) / 100 : 64, n, READ_LE_UINT16(h + 4));
	} else if (h[7] == 2) {
		int left = v, right = v;
		// Pan lowers the far side and leaves the near one at full volume. With v at 200, pan 25
		// gives right (200 * 51 + 50) / 100 = 102, and pan 75 gives left 98.
		if (m < 50)
			right = (v * (m * 2 + 1) + 50) / 100;
		else if (m > 50)
			left = (((99 - m) * 2 + 1) * v + 50) / 100;
		setVolumeCD(left, right);
		// A track already current just changes volume, unless restartLoopingSounds has asked for a
		// restart.
		if (_cdaForceRestart || sound != _cdaCurrentSound)
			playCdaTrack(sound, snd, true);
	}
}

// A looping slot keeps its contents and is marked paused, so restartLoopingSounds can start it
// again with the same note and velocity. A slot that does not loop is freed.
void Player_Towns_v1::stopLoopingSound(int sound) {
	if (!sound || sound == _cdaCurrentSound || !_player || !_player->driver())
		return;
	for (int i = 1; i < 9; ++i) {
		PcmSlot &slot = _pcmCurrentSound[i];
		if (slot.index != sound || !_player->driver()->soundEffectIsPlaying(pcmChannel(i)))
			continue;
		_player->driver()->stopSoundEffect(pcmChannel(i));
		if (slot.looping)
			slot.paused = 1;
		else
			slot = PcmSlot();
	}
}

void Player_Towns_v1::restartLoopingSounds() {
	// The CD is not restarted here; the flag makes the next setSoundParams for the sound do it,
	// and playCdaTrack clears it.
	if (_cdaNumLoops && !_cdaForceRestart)
		_cdaForceRestart = 1;
	if (!_player || !_player->driver())
		return;
	for (int i = 1; i < 9; ++i) {
		PcmSlot &slot = _pcmCurrentSound[i];
		if (!slot.paused)
			continue;
		// Cleared before the checks, so a sound that can no longer be read is not tried again at
		// the next restart.
		slot.paused = 0;
		TownsSound snd;
		std::vector<uint32> offsets;
		// Asking for chunk + 1 chunks makes the last offset the slot's own: chunk 2 needs three
		// offsets.
		if (!soundOf(slot.index, 8, 16, snd) || !pcmChunks(slot.index, snd, slot.chunk + 1, offsets))
			continue;
		const byte *chunk = snd.ptr + snd.h + offsets.back();
		_player->driver()->playSoundEffect(pcmChannel(i), slot.note, slot.velocity, chunk,
		                                   READ_LE_UINT32(chunk + 12) + kChunkHeader);
	}
}

void Player_Towns_v1::saveLoadWithSerializer(Common::Serializer &s) {
	if (s.getVersion() < 81)
		return;
	if (s.isSaving()) {
		// A CD sound is saved for resuming only while it plays with more than one loop; otherwise
		// 0 is written and nothing resumes. A Euphony track that has ended and does not loop is
		// forgotten likewise.
		_cdaCurrentSoundTemp = (_vm->_sound->pollCD() && _cdaNumLoops > 1) ? _cdaCurrentSound : 0;
		_cdaNumLoopsTemp = _cdaNumLoops;
		if (!_eupLooping && !euphonyPlays())
			_eupCurrentSound = 0;
	}
	s.syncAsByte(_cdaCurrentSoundTemp);
	s.syncAsByte(_cdaNumLoopsTemp);
	s.syncAsByte(_cdaVolLeft);
	s.syncAsByte(_cdaVolRight);
	s.syncAsByte(_eupCurrentSound);
	s.syncAsByte(_eupLooping);
	s.syncAsByte(_eupVolLeft);
	s.syncAsByte(_eupVolRight);
	syncPcmSlots(s);
}

void Player_Towns_v1::restoreAfterLoad() {
	setVolumeCD(_cdaVolLeft, _cdaVolRight);
	TownsSound snd;
	if (_cdaCurrentSoundTemp && soundOf(_cdaCurrentSoundTemp, headerOffset(), 8, snd) && snd.at(7) == 2) {
		playCdaTrack(_cdaCurrentSoundTemp, snd, true);
		_cdaCurrentSound = _cdaCurrentSoundTemp;
		// playCdaTrack took the loop count from the resource, so the saved one is put back.
		_cdaNumLoops = _cdaNumLoopsTemp;
	}
	if (_eupCurrentSound && soundOf(_eupCurrentSound, headerOffset(), 8, snd) &&
	    (snd.at(7) == 1 || (_vm->_game.id == GID_INDY3 && _eupCurrentSound == 40))) {
		// Goes through the table because playEuphonyTrack looks there first for its volume.
		setSoundVolume(_eupCurrentSound, _eupVolLeft, _eupVolRight);
		playEuphonyTrack(_eupCurrentSound, snd);
	}
	Player_Towns::restoreAfterLoad();
}

// ---------------------------------------------------------------------------------------
// Player_Towns_v2

Player_Towns_v2::Player_Towns_v2(QuarnEngine *vm, Audio::Mixer *mixer, IMuse *imuse, bool disposeIMuse)
    : Player_Towns(vm, mixer, true, 256), _imuse(imuse), _imuseDispose(disposeIMuse) {
	// Here the bytes are volume + 1, pan + 1 and the kind of sound, with 0 meaning not set. Kind 7
	// is a TOWS sample, 5 a voice block and 3 music for iMuse.
	_soundOverride.assign((size_t)_numSoundMax * 3, 0);
}

Player_Towns_v2::~Player_Towns_v2() {
	// iMuse belongs to this player only if the constructor was told so.
	if (_imuseDispose)
		delete _imuse;
}

bool Player_Towns_v2::init() {
	if (!_intf || !_intf->init())
		return false;
	_intf->callback(33, 8);
	_intf->setSoundEffectChanMask(~0x3F);
	return true;
}

void Player_Towns_v2::setMusicVolume(int vol) {
	if (_imuse)
		_imuse->setMusicVolume(vol);
}

byte Player_Towns_v2::kindOf(int sound) const {
	const byte *o = soundOverride(sound);
	return o ? o[2] : 0;
}

int Player_Towns_v2::getSoundStatus(int sound) const {
	if (kindOf(sound) == 7)
		return getSoundStatusPcm(sound);
	return _imuse ? _imuse->getSoundStatus(sound) : 0;
}

void Player_Towns_v2::stopSound(int sound) {
	if (kindOf(sound) == 7)
		stopPcmTrack(sound);
	else if (_imuse)
		_imuse->stopSound(sound);
}

void Player_Towns_v2::stopAllSounds() {
	stopPcmTrack(0);
	if (_imuse)
		_imuse->stopAllSounds();
}

// The resource's first four bytes choose the path, and the kind is noted so that later stop and
// status calls reach the right player. Sounds from 256 up still play, but have no entry and so
// count as kind 0.
void Player_Towns_v2::startSound(int sound) {
	if (!_vm || sound <= 0)
		return;
	const byte *ptr = _vm->getResourceAddress(rtSound, sound);
	if (!ptr)
		return;
	const int held = _vm->getResourceSize(rtSound, sound);
	const uint32 size = held > 0 ? (uint32)held : 0;
	byte *override = sound < _numSoundMax ? &_soundOverride[(size_t)sound * 3] : nullptr;
	const uint32 tag = size >= 4 ? READ_BE_UINT32(ptr) : 0;
	if (tag == makeTag('T', 'O', 'W', 'S')) {
		if (override)
			override[2] = 7;
		TownsSound snd;
		if (!soundOf(sound, 8, 16, snd))
			return;
		const byte *h = snd.ptr + snd.h;
		// A stored 101 means volume 100. With nothing stored, header bytes 2 and 3 are averaged,
		// rounding up: 100 and 101 give 101.
		const int velocity = override && override[0] ? override[0] - 1 : (h[2] + h[3] + 1) >> 1;
		const int pan = override && override[1] ? override[1] - 1 : 64;
		if (override)
			override[0] = override[1] = 0;
		playPcmTrack(sound, snd, velocity, pan, snd.has(44, 1) ? h[44] : 60, h[1]);
	} else if (tag == makeTag('S', 'B', 'L', ' ')) {
		if (override)
			override[2] = 5;
		playVocTrack(sound, ptr, size);
	} else {
		if (override)
			override[2] = 3;
		if (_imuse)
			_imuse->startSound(sound);
	}
}

// Repacks the voice block at byte 27 into a chunk with a 32-byte header that the chip call
// accepts. The block's first dword holds its type in the low byte and its length in the upper
// three; two more bytes come before the samples.
void Player_Towns_v2::playVocTrack(int sound, const byte *ptr, uint32 size) {
	if (!_intf)
		return;
	const uint32 block = 27;
	if (size < block + 4) {
		damaged(sound, "its sound block");
		return;
	}
	const uint32 length = READ_LE_UINT32(ptr + block) >> 8;
	if (length < 2) {
		warning("Player_Towns_v2: sound %d is damaged: its sound block holds %u bytes", sound, length);
		return;
	}
	if ((uint64)block + 4 + length > size) {
		damaged(sound, "its sound block");
		return;
	}
	// Priority 0x1000 takes slot 8 at once. This must come before _sblData is refilled, as an
	// earlier voice block in that slot may still be playing from the buffer.
	const int chan = allocatePcmChannel(0xFFFF, 0, 0x1000);
	if (!chan)
		return;
	const uint32 samples = length - 2;
	// The length counts the two bytes before the samples, so length + 30 is the 32-byte header
	// plus the samples: 4098 gives 4096 samples and 4128 bytes.
	_sblData.assign((size_t)length + 30, 0);
	byte *out = _sblData.data();
	memcpy(out, "Talkie  ", 8);
	WRITE_LE_UINT32(out + 8, 0x12345678);
	WRITE_LE_UINT32(out + 12, samples);
	WRITE_LE_UINT32(out + 16, 0);
	WRITE_LE_UINT32(out + 20, 0);
	WRITE_LE_UINT16(out + 24, 0x0436);
	out[28] = 60;
	const byte *in = ptr + block + 6;
	for (uint32 i = 0; i < samples; ++i) {
		const byte s = in[i];
		// Turns unsigned samples centred on 0x80 into a sign bit and a magnitude: 0xFF becomes
		// 0x7F, 0x80 becomes 0, and 0x7F, one below the centre, becomes 0x81.
		out[32 + i] = (s & 0x80) ? (byte)(s & 0x7F) : (byte)-s;
	}
	_intf->callback(37, pcmChannel(chan), 60, 127, out, (uint32)_sblData.size());
	_pcmCurrentSound[chan].paused = 0;
}

// Lets volume and pan be set before the first start, by looking at the tag and noting kind 7. True
// also means the number is inside the table, so doCommand can index it without a test of its own.
bool Player_Towns_v2::isTowsSound(int sound) {
	if (sound <= 0 || sound >= _numSoundMax)
		return false;
	byte &kind = _soundOverride[(size_t)sound * 3 + 2];
	if (kind == 7)
		return true;
	if (kind != 0 || !_vm)
		return false;
	const byte *ptr = _vm->getResourceAddress(rtSound, sound);
	if (!ptr || _vm->getResourceSize(rtSound, sound) < 4 || READ_BE_UINT32(ptr) != makeTag('T', 'O', 'W', 'S'))
		return false;
	kind = 7;
	return true;
}

int32 Player_Towns_v2::doCommand(int numargs, int args[]) {
	const int a1 = argOf(numargs, args, 1), a2 = argOf(numargs, args, 2);
	switch (argOf(numargs, args, 0)) {
		case 8:
			startSound(a1);
			return 0;
		case 9:
		case 15:
			stopSound(a1);
			return 0;
		case 11:
			// Unlike the cases that return, this one goes on to iMuse, so the command reaches both
			// sides.
			stopPcmTrack(0);
			break;
		case 13: {
			const int status = getSoundStatus(a1);
			if (status != -1)
				return status;
			break;
		}
		case 0x102:
			if (isTowsSound(a1)) {
				// Stored one higher so that volume 0 differs from no setting; startSound takes the
				// 1 off again.
				_soundOverride[(size_t)a1 * 3] = (byte)(a2 + 1);
				return 0;
			}
			break;
		case 0x103:
			if (isTowsSound(a1)) {
				_soundOverride[(size_t)a1 * 3 + 1] = (byte)std::min(std::max(64 - a2, -63), 63);
				return 0;
			}
			break;
		default:
			break;
	}
	// Commands not settled above, including volume and pan for sounds that are not TOWS samples,
	// are left to iMuse.
	return _imuse ? _imuse->doCommand(numargs, args) : 0;
}

void Player_Towns_v2::saveLoadWithSerializer(Common::Serializer &s) {
	// Older saves hold no slot data here; reading it would consume bytes that belong to what
	// follows.
	if (s.getVersion() < 83)
		return;
	syncPcmSlots(s);
}

} // namespace Quarn
