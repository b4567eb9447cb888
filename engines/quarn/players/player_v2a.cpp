/*
 * Matches a requested sound to a sound object by the checksum of its payload and keeps that object
 * in a slot while it plays. startSound checks the resource and fills a slot; from then on the
 * update callback of the shared Player_MOD ticks every used slot and frees those whose update
 * returns false. Slots are touched both by callers and by the callback, so all changes happen
 * under the mutex of _mod.
 */
#include "engines/quarn/players/player_v2a.h"

#include "audio/mixer.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/players/player_mod.h"
#include "engines/quarn/players/player_v2a_sounds.h"
#include "engines/quarn/players/sound_resource.h"

namespace Quarn {

Player_V2A::Player_V2A(QuarnEngine *vm, Audio::Mixer *mixer) : _vm(vm) {
	for (uint32 i = 0; i < 256; ++i) {
		uint32 c = i;
		for (int k = 0; k < 8; ++k)
			c = (c & 1) ? 0xEDB88320 ^ (c >> 1) : c >> 1;
		_crcTable[i] = c;
	}
	for (Slot &slot : _slot)
		slot = Slot{0, nullptr};
	// The slots are emptied first, because the callback set here walks them.
	_mod = new Player_MOD(mixer);
	_mod->setUpdateCallback(&Player_V2A::updateProc, this, (int)(_vm->getMusicTimerFrequency() * 0.25));
}

Player_V2A::~Player_V2A() {
	{
		// With the callback cleared under the lock, no tick can reach a slot being freed. The
		// block ends before _mod is deleted, since the lock is on its mutex.
		Common::StackLock lock(_mod->mutex());
		_mod->clearUpdateCallback();
		for (Slot &slot : _slot)
			if (slot.id)
				freeSlot(slot);
	}
	delete _mod;
}

uint32 Player_V2A::crc(const byte *data, uint32 len) const {
	uint32 c = 0xFFFFFFFF;
	for (uint32 i = 0; i < len; ++i)
		c = _crcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
	return ~c;
}

void Player_V2A::setMusicVolume(int vol) {
	_mod->setMusicVolume(vol);
}

void Player_V2A::updateProc(void *param) {
	static_cast<Player_V2A *>(param)->updateSound();
}

void Player_V2A::updateSound() {
	// The mixer object's lock is held: the callback runs inside its mixing.
	for (Slot &slot : _slot) {
		if (slot.id && !slot.sound->update())
			freeSlot(slot);
	}
}

void Player_V2A::freeSlot(Slot &slot) {
	slot.sound->stop();
	delete slot.sound;
	slot = Slot{0, nullptr};
}

void Player_V2A::stopSlotsOf(int sound) {
	for (Slot &slot : _slot) {
		if (slot.id == sound) {
			freeSlot(slot);
			return;
		}
	}
}

void Player_V2A::startSound(int sound) {
	uint32 size;
	const byte *data = soundResource(_vm, sound, size);
	if (!data) {
		warning("player_v2a - sound %d does not exist", sound);
		return;
	}
	// The payload's length is the big-endian word at offset 8 and the payload starts at 10, so a
	// length of 2000 needs a resource of at least 2010 bytes.
	const uint32 len = size >= 10 ? READ_BE_UINT16(data + 8) : 0;
	if (len == 0) {
		warning("player_v2a - sound %i not recognized yet (crc %08X)", sound, 0u);
		return;
	}
	if (10 + len > size) {
		warning("player_v2a - sound %d holds %u bytes, not the %u its length word asks", sound, size, 10 + len);
		return;
	}
	const uint32 key = crc(data + 10, len);
	uint32 extent = 0;
	V2A_Sound *snd = makeV2ASound(key, extent);
	if (!snd) {
		warning("player_v2a - sound %i not recognized yet (crc %08X)", sound, key);
		return;
	}
	// Music reports an extent of 0 and passes here; it checks its own reads while playing.
	if (extent > ownLength(data, size)) {
		warning("player_v2a - sound %d is too short for its samples (%u of %u bytes)", sound, ownLength(data, size),
		        extent);
		delete snd;
		return;
	}
	Common::StackLock lock(_mod->mutex());
	// Ending an earlier run of the same sound first keeps one slot per id, and lets a restart
	// succeed even with all slots taken.
	stopSlotsOf(sound);
	for (Slot &slot : _slot) {
		if (!slot.id) {
			slot.id = sound;
			slot.sound = snd;
			snd->start(_mod, sound, data, size);
			return;
		}
	}
	warning("player_v2a - out of sound slots");
	delete snd;
}

void Player_V2A::stopSound(int sound) {
	// 0 is the id of a free slot, whose null object stopSlotsOf would otherwise use.
	if (!sound)
		return;
	Common::StackLock lock(_mod->mutex());
	stopSlotsOf(sound);
}

void Player_V2A::stopAllSounds() {
	Common::StackLock lock(_mod->mutex());
	for (Slot &slot : _slot)
		if (slot.id)
			freeSlot(slot);
}

int Player_V2A::getSoundStatus(int sound) const {
	// The sample stream's tick ends sounds on the audio thread.
	return readAudioState(_mod->mixer(), [&] {
		for (const Slot &slot : _slot)
			if (sound && slot.id == sound)
				return 1;
		return 0;
	});
}

} // namespace Quarn
