/*
 * Plays AdLib music and sound effects on an OPL2 chip. Callers start and stop sounds under the
 * mixer's lock, and a timer callback then advances first the music's event stream and then the
 * effects' command lists. Both sides draw on one pool of hardware channels, which a request of
 * higher priority can take over. Writes to the chip go through a register cache that holds
 * unscaled values, so volume changes, envelopes and seeking can rebuild what the chip should hold.
 * Locks on sound resources are only queued under the mixer's lock and are applied once it is
 * released.
 */
#include "engines/quarn/players/player_ad.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/func.h"
#include "common/textconsole.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

const uint32 kDebugSound = 7;

// The modulator and carrier operator of each channel.
const byte kOperatorOffsets[9][2] = {{0, 3}, {1, 4}, {2, 5}, {8, 11}, {9, 12}, {10, 13}, {16, 19}, {17, 20}, {18, 21}};

// The channel of each level register 0x40-0x55; -1 for the gaps.
const int8 kLevelRegisterChannel[22] = {0, 1, 2, 0, 1, 2, -1, -1, 3, 4, 5, 3, 4, 5, -1, -1, 6, 7, 8, 6, 7, 8};

// F-numbers for the twelve semitones of one octave; noteOn picks the octave with the block bits.
// They all lie between 512 and 967, so the two high bits are 2 or 3.
const uint16 kNoteFrequencies[12] = {512, 542, 575, 609, 645, 683, 724, 768, 814, 862, 912, 967};

// Lengths of envelope phases in effect updates, indexed by a nibble of a note descriptor.
const uint16 kEnvelopeSteps[16] = {1, 4, 6, 8, 10, 14, 18, 24, 36, 64, 100, 160, 240, 340, 600, 1200};

// Each effect parameter's register mask, shift, bias and scale; parameter 6 has no register.
const struct {
	// A nonzero bias marks a level register, where 0 is loudest: envelopes work on bias minus the
	// register, so a larger value is louder. The scale is the factor for an envelope's target
	// level.
	byte mask, shift, bias, scale;
} kParameters[7] = {
    {0xFF, 0, 0, 255}, // frequency low
    {0x0E, 1, 0, 7},   // feedback
    {0x3F, 0, 63, 63}, // carrier level
    {0x0F, 0, 0, 15},  // carrier multiple
    {0x3F, 0, 63, 63}, // modulator level
    {0x0F, 0, 0, 15},  // modulator multiple
    {0x00, 0, 0, 63},  // none
};

// The drums: their operator, channel and bit of register 0xBD, by drum type 1-5.
const struct {
	byte op, channel, bit;
} kDrums[6] = {{0, 0, 0}, {0x13, 6, 0x10}, {0x14, 7, 0x08}, {0x12, 8, 0x04}, {0x15, 8, 0x02}, {0x11, 7, 0x01}};

// In the order in which an instrument stores its five bytes for an operator.
const byte kOperatorRegisters[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};

// Spreads a nibble over 16 bits: 15 gives 65535. Multiplied by a scale and shifted down 16, index
// 15 with scale 63 gives 62 and index 8 gives 33.
int levelOfIndex(int i) {
	return i * 4369;
}

} // namespace

// The chip is set up before the callback starts, so the first tick finds empty slots and a cleared
// cache. A chip passed in is owned from here on and deleted by the destructor.
Player_AD::Player_AD(QuarnEngine *vm, Common::Mutex &mutex, OPL::OPL *chip) : _vm(vm), _mutex(mutex) {
	_opl = chip ? chip : OPL::Config::create(OPL::Config::kOpl2);
	if (!_opl || !_opl->init())
		error("Could not initialize OPL2 emulator");
	_opl->writeReg(0x01, 0x00);
	memset(_registerCache, 0, sizeof(_registerCache));
	writeRegister(0xBD, 0x00);
	writeRegister(0x08, 0x00);
	// Bit 5 enables waveform selection, without which the OPL2 ignores the 0xE0 registers of the
	// instruments.
	writeRegister(0x01, 0x20);

	for (HWChannel &hw : _hwChannels)
		hw = HWChannel{false, 0, nullptr};
	memset(_instrumentOffset, 0, sizeof(_instrumentOffset));
	memset(_voiceChannels, 0, sizeof(_voiceChannels));
	for (SfxSlot &slot : _sfx) {
		memset(&slot, 0, sizeof(slot));
		// A resource of -1 marks an empty slot, and a hardware channel of -1 one that was not
		// obtained. Zero would not do, since channel 0 is real.
		slot.resource = -1;
		for (SfxChannel &channel : slot.channels)
			channel.hardwareChannel = -1;
	}
	// Gives the queue room in advance, because the audio thread appends to it when a sound ends.
	_resourceHolds.reserve(16);
	// Asks for 472 callbacks a second; music tempo and effect timing are both derived from this
	// rate.
	_opl->start(new Common::Functor0Mem<void, Player_AD>(this, &Player_AD::onTimer), 472);
}

// Sounds are stopped while the chip still exists, because silencing them writes to its registers.
Player_AD::~Player_AD() {
	stopAllSounds();
	{
		Common::StackLock lock(_mutex);
		delete _opl;
		_opl = nullptr;
	}
	// The chip's last callback may have ended a sound after the stop.
	applyResourceHolds();
}

// The argument is not used: setupVolume takes both volumes from the settings.
void Player_AD::setMusicVolume(int /*vol*/) {
	Common::StackLock lock(_mutex);
	setupVolume();
}

void Player_AD::startSound(int sound) {
	// Fetching may load the sound and expire others, which asks the mixer what plays: so not
	// under the mixer's lock.
	uint32 size;
	const byte *data = soundResource(_vm, sound, size);
	if (!data)
		return;
	// The third byte tells music from effects, so at least three bytes are needed before looking
	// at it.
	if (size < 3) {
		warning("Player_AD: sound %d is too short", sound);
		return;
	}
	{
		Common::StackLock lock(_mutex);
		setupVolume();
		if (data[2] == 0x80)
			startMusic(sound, data, size);
		else
			startSfx(sound, data, size);
	}
	applyResourceHolds();
}

// A sound may occupy several effect slots at once, so the search goes on after a match.
void Player_AD::stopSound(int sound) {
	if (sound == -1)
		return;
	{
		Common::StackLock lock(_mutex);
		if (sound == _soundPlaying) {
			stopMusic();
		} else {
			for (SfxSlot &slot : _sfx) {
				if (slot.resource == sound)
					stopSfx(&slot);
			}
		}
	}
	applyResourceHolds();
}

void Player_AD::stopAllSounds() {
	{
		Common::StackLock lock(_mutex);
		stopMusic();
		for (SfxSlot &slot : _sfx) {
			if (slot.resource != -1)
				stopSfx(&slot);
		}
	}
	applyResourceHolds();
}

// Queues a lock or unlock of a sound's resource. The callers hold the mixer's lock, which guards
// the queue.
void Player_AD::holdResource(int sound, bool hold) {
	_resourceHolds.push_back({sound, hold});
}

void Player_AD::applyResourceHolds() {
	// The resource manager's lock comes before the mixer's: the holds are taken under the
	// mixer's and applied, in order, after it is let go.
	std::vector<ResourceHold> holds;
	{
		Common::StackLock lock(_mutex);
		holds = _resourceHolds;
		_resourceHolds.clear(); // keeps its room, so the audio thread's stops need none
	}
	for (const ResourceHold &h : holds) {
		if (h.hold)
			_vm->_res->lock(rtSound, (ResId)h.sound);
		else
			_vm->_res->unlock(rtSound, (ResId)h.sound);
	}
}

int Player_AD::getSoundStatus(int sound) const {
	if (sound == -1)
		return 0;
	// The audio thread ends sounds.
	return readAudioState(_mutex, [&] {
		if (sound == _soundPlaying)
			return 1;
		for (const SfxSlot &slot : _sfx) {
			if (slot.resource == sound)
				return 1;
		}
		return 0;
	});
}

int Player_AD::getMusicTimer() {
	const int timer = readAudioState(_mutex, [&] { return _engineMusicTimer; });
	// Read every frame, so a song the audio thread ended lets its resource go soon after.
	applyResourceHolds();
	return timer;
}

// Runs under the mixer's lock. An offset of 0 means no music, as events begin after the header.
void Player_AD::onTimer() {
	Common::StackLock lock(_mutex);
	if (_curOffset)
		updateMusic();
	updateSfx();
}

// Caches the value as given and sends the chip a version adjusted for volume. Since the cache is
// never scaled, rewriting a cached value after a volume change does not scale it twice.
void Player_AD::writeRegister(int reg, int value) {
	if (reg > 0xFF) {
		_opl->writeReg(reg, value);
		return;
	}
	value &= 0xFF;
	_registerCache[reg] = (byte)value;

	if (reg >= 0x40 && reg <= 0x55) {
		const int channel = kLevelRegisterChannel[reg - 0x40];
		if (channel >= 0) {
			// Bit 0 of 0xC0 makes both operators audible; otherwise the modulator only shapes the
			// tone and must keep its level. The bit comes from the cache, so 0xC0 has to be
			// written before the level registers.
			const bool connection = _registerCache[0xC0 + channel] & 1;
			const bool carrier = reg - 0x40 == kOperatorOffsets[channel][1];
			if (connection || carrier) {
				const int volume = _hwChannels[channel].owner ? _sfxVolume : _musicVolume;
				// The low six bits are attenuation, so loudness is 63 minus them. With volume 128
				// and attenuation 15, 128 * 48 / 255 is 24 and the chip gets 39. The top two bits,
				// key scaling, pass unchanged.
				value = (value & 0xC0) | (63 - volume * (63 - (value & 0x3F)) / 255);
			}
		}
	} else if (reg >= 0xB0 && reg <= 0xB8) {
		const int channel = reg - 0xB0;
		const bool effect = _hwChannels[channel].owner != nullptr;
		// At volume 0, or for music during a seek, the key-on bit is withheld from the chip but
		// stays in the cache, so writing the cached value again later starts the held note.
		if ((effect && _sfxVolume == 0) || (!effect && (_musicVolume == 0 || _isSeeking)))
			value &= ~0x20;
	}
	_opl->writeReg(reg, value);
}

// Reads the volumes and sends the cached levels and key-on registers through writeRegister again,
// so sounding notes follow the change. The clipping to 0..255 keeps the attenuation within its six
// bits.
void Player_AD::setupVolume() {
	_musicVolume = CLIP<int>(ConfMan.getInt(Settings::kMusicVolume), 0, 255);
	_sfxVolume = CLIP<int>(ConfMan.getInt(Settings::kSfxVolume), 0, 255);
	if (ConfMan.getBool(Settings::kMute))
		_musicVolume = _sfxVolume = 0;

	for (const auto &ops : kOperatorOffsets) {
		writeRegister(0x40 + ops[0], _registerCache[0x40 + ops[0]]);
		writeRegister(0x40 + ops[1], _registerCache[0x40 + ops[1]]);
	}
	for (int reg = 0xB0; reg <= 0xB8; ++reg)
		writeRegister(reg, _registerCache[reg]);
}

// Returns a free channel, or takes the one with the lowest priority not above the request, or
// gives -1. Channels of the same owner are passed over, so an effect cannot take its own and
// music, whose owner is null, cannot take another music note's.
int Player_AD::allocateHWChannel(int priority, SfxSlot *owner) {
	if (_numHWChannels == 0)
		return -1;
	int channel = -1, weakest = -1, weakestPriority = priority;
	for (int i = 0; i < _numHWChannels; ++i) {
		if (!_hwChannels[i].allocated) {
			channel = i;
			break;
		}
		// Ties go to the later channel.
		if (_hwChannels[i].priority <= weakestPriority && _hwChannels[i].owner != owner) {
			weakest = i;
			weakestPriority = _hwChannels[i].priority;
		}
	}
	if (channel == -1) {
		if (weakest == -1)
			return -1;
		channel = weakest;
		// An effect that loses one channel is stopped as a whole, which also frees its other
		// channels. This must come before the new owner is entered below.
		SfxSlot *holder = _hwChannels[channel].owner;
		if (holder && holder->resource != -1)
			stopSfx(holder);
	}
	_hwChannels[channel] = HWChannel{true, priority, owner};
	return channel;
}

void Player_AD::freeHWChannel(int channel) {
	// Drum mode may have taken the channel already; freeing it again is harmless.
	_hwChannels[channel] = HWChannel{false, 0, nullptr};
}

// Keeps the channels below newCount for melodic notes and effects and clears the rest for the
// drums.
void Player_AD::limitHWChannels(int newCount) {
	// The effects on the channels drum mode takes stop, so none writes to a channel it lost.
	for (int i = newCount; i < 9; ++i) {
		SfxSlot *holder = _hwChannels[i].owner;
		if (holder && holder->resource != -1)
			stopSfx(holder);
		freeHWChannel(i);
	}
	_numHWChannels = newCount;
}

// Loads a two-operator instrument: byte 2 is feedback and connection, bytes 3-7 the modulator and
// 8-12 the carrier. The connection goes first because writeRegister consults it when scaling the
// levels.
void Player_AD::setupInstrument(int channel, const byte *instrument) {
	writeRegister(0xC0 + channel, instrument[2]);
	for (int op = 0; op < 2; ++op) {
		for (int r = 0; r < 5; ++r)
			writeRegister(kOperatorRegisters[r] + kOperatorOffsets[channel][op], instrument[3 + 5 * op + r]);
	}
}

// Music

void Player_AD::startMusic(int sound, const byte *data, uint32 size) {
	stopMusic();
	if (size < kEventsStart) {
		warning("Player_AD: music %d is too short for its header", sound);
		return;
	}
	_soundPlaying = sound;
	holdResource(sound, true);
	_musicData = data;
	_musicSize = size;

	memset(_instrumentOffset, 0, sizeof(_instrumentOffset));
	bool drums = false;
	const int instruments = MIN<int>(data[10], kMaxInstruments);
	for (int j = 0; j < instruments; ++j) {
		// Each 16-byte instrument record names its MIDI channel, 1 to 16, in the list at byte 11.
		// If two name the same channel, the later one wins.
		const int channel = data[11 + j];
		if (channel < 1 || channel > 16)
			continue;
		// An offset of 0 means the channel has no instrument. Record 1 starts at 35, and its byte
		// 13, at 48, holds the drum type, 0 for a melodic instrument.
		_instrumentOffset[channel - 1] = 19 + 16 * j;
		if (data[19 + 16 * j + 13] != 0)
			drums = true;
	}
	if (drums) {
		// Bit 5 of 0xBD switches on the chip's rhythm mode, in which channels 6 to 8 sound the
		// drums, so only six remain to be allocated.
		_mdvdrState = 0x20;
		limitHWChannels(6);
	} else {
		_mdvdrState = 0;
		_numHWChannels = 9;
	}
	writeRegister(0xBD, _mdvdrState);

	_engineMusicTimer = 0;
	_musicTimer = 0;
	_internalMusicTimer = 0;
	_curOffset = kEventsStart;
	// The first event is due on the fortieth music tick.
	_nextEventTimer = 40;
	if (_vm->_game.id == GID_LOOM) {
		_timerLimit = 473;
		_musicTicks = data[3] * 2;
	} else {
		_timerLimit = 256;
		// A music tick passes whenever the sum of _musicTicks reaches _timerLimit: 128 against 256
		// gives one every second callback, 236 a second.
		_musicTicks = data[3];
	}
	_loopFlag = data[4] == 0;
	_musicLoopStart = kEventsStart + READ_LE_UINT16(data + 5);
}

// Does nothing when no music plays, so the resource is released once for each time it was held.
// Clearing _curOffset also tells the parsing loops up the call chain that the song is over.
void Player_AD::stopMusic() {
	if (_soundPlaying == -1)
		return;
	holdResource(_soundPlaying, false);
	_soundPlaying = -1;
	_curOffset = 0;
	for (int i = 0; i < 9; ++i) {
		if (_voiceChannels[i].lastEvent)
			freeVoiceChannel(i);
	}
	writeRegister(0xBD, 0x00);
	// Leaving rhythm mode gives channels 6 to 8 back to the pool.
	_numHWChannels = 9;
	_musicData = nullptr;
	_musicSize = 0;
}

// Ends a song whose data cannot be played on. The warning comes first because stopMusic clears the
// sound number.
void Player_AD::musicStopped(const char *why) {
	warning("Player_AD: music %d %s", _soundPlaying, why);
	stopMusic();
}

// Turns callbacks into music ticks and, when the current delay has run out, plays events until one
// is followed by a delay.
void Player_AD::updateMusic() {
	_musicTimer += _musicTicks;
	if (_musicTimer < _timerLimit)
		return;
	_musicTimer -= _timerLimit;

	// The timer the engine reads advances once every 121 music ticks.
	if (++_internalMusicTimer > 120) {
		_internalMusicTimer = 0;
		++_engineMusicTimer;
	}
	// A delay of 3 is counted down to 2 and then to 1, and the third tick plays the event.
	if (_nextEventTimer > 1) {
		--_nextEventTimer;
		return;
	}
	_nextEventTimer = 0;

	// A loop of events without a delay would never give the tick back.
	int loops = 0;
	while (_curOffset) {
		if (!parseEvent()) {
			if (!_curOffset)
				return;
			// One jump back in a tick is normal at the end of a looping song. A second means the
			// whole loop went by without a delay.
			if (++loops > 1) {
				musicStopped("loops without a delay");
				return;
			}
			continue;
		}
		if (!_curOffset)
			return;
		uint delay;
		if (!readDelay(delay)) {
			musicStopped("ends inside a delay");
			return;
		}
		if (delay) {
			_nextEventTimer = delay;
			return;
		}
	}
}

// Reads the delay after an event; false means the data ended. A single 0 byte means no delay, and
// a first byte of 0x80 or more brings in a second one.
bool Player_AD::readDelay(uint &value) {
	if (!musicHas(_curOffset, 1))
		return false;
	const uint first = _musicData[_curOffset++];
	if (first == 0) {
		value = 0;
		return true;
	}
	uint delay = first;
	if (first >= 0x80) {
		if (!musicHas(_curOffset, 1))
			return false;
		delay = ((first - 0x80) << 7) | _musicData[_curOffset++];
	}
	// The bytes 0x81 0x10 make 144, which becomes 72 ticks, or 36 in Loom. A delay that rounds
	// down to 0 is raised to 1, so only the single 0 byte chains events within a tick.
	delay >>= _vm->_game.id == GID_LOOM ? 2 : 1;
	value = delay ? delay : 1;
	return true;
}

// Handles one event at _curOffset. True means it was consumed and a delay follows. False means
// either a jump to the loop start, where another event follows directly, or a stopped song, which
// the caller recognises by _curOffset being 0.
bool Player_AD::parseEvent() {
	if (!musicHas(_curOffset, 1)) {
		musicStopped("runs past its data");
		return false;
	}
	const uint command = _musicData[_curOffset];
	if (command == 0xFF) {
		if (!musicHas(_curOffset, 2)) {
			musicStopped("runs past its data");
			return false;
		}
		const uint type = _musicData[_curOffset + 1];
		if (type == 0x2F) {
			if (_loopFlag) {
				_nextEventTimer = 0;
				_curOffset = _musicLoopStart;
			} else {
				stopMusic();
			}
			return false;
		}
		uint32 length;
		if (type == 0x58) {
			// A time signature takes seven bytes in all; its length byte is not consulted.
			length = 7;
		} else {
			if (!musicHas(_curOffset, 3)) {
				musicStopped("runs past its data");
				return false;
			}
			// Two bytes of marker and type, the length byte itself, and the payload it counts.
			length = 3 + _musicData[_curOffset + 2];
		}
		if (!musicHas(_curOffset, length)) {
			musicStopped("has a meta event past its data");
			return false;
		}
		if (type == 0x51 && length >= 5) {
			const uint tempo = _musicData[_curOffset + 3] * 256 + _musicData[_curOffset + 4];
			// A tempo of 0 has no length of tick; the old one stays.
			if (tempo)
				_musicTicks = 471040 / tempo;
		}
		_curOffset += length;
		return true;
	}
	if (command < 0x80 || command > 0x9F) {
		musicStopped("holds an unknown event");
		return false;
	}
	if (!musicHas(_curOffset, 3)) {
		musicStopped("runs past its data");
		return false;
	}
	// Note events are always three bytes, with no running status; the velocity is skipped.
	noteOffOn(command, _musicData[_curOffset + 1], command >= 0x90);
	_curOffset += 3;
	return true;
}

// Plays or ends a note on a MIDI channel. Melodic notes get a hardware channel of their own, while
// drums switch a bit of 0xBD.
void Player_AD::noteOffOn(uint command, uint note, bool on) {
	const uint musicChannel = command & 0x0F;
	const uint offset = _instrumentOffset[musicChannel];
	if (!on) {
		for (int i = 0; i < 9; ++i) {
			// A voice remembers its note-on command, 0x10 above the matching note-off: 0x82 ends a
			// note begun by 0x92.
			if (_voiceChannels[i].lastEvent == command + 0x10 && _voiceChannels[i].note == note) {
				freeVoiceChannel(i);
				return;
			}
		}
		if (offset) {
			const int type = _musicData[offset + 13];
			if (type >= 1 && type <= 5) {
				_mdvdrState &= ~kDrums[type].bit;
				writeRegister(0xBD, _mdvdrState);
			}
		}
		return;
	}
	if (!offset)
		return;
	const int type = _musicData[offset + 13];
	if (type != 0) {
		if (type <= 5)
			playDrum(type, offset);
		return;
	}
	// Effect priorities are single bytes, so 256 outranks them all: music can take an effect's
	// channel, but never the reverse.
	const int channel = allocateHWChannel(256, nullptr);
	if (channel == -1)
		return;
	setupInstrument(channel, _musicData + offset);
	_voiceChannels[channel].lastEvent = command;
	_voiceChannels[channel].note = note;
	noteOn(channel, note);
}

// Note 60 gives n = 29, so block 2 and table entry 5, 683 or 0x2AB. Register 0xA0 gets 0xAB and
// 0xB0 gets 0x2A: key-on, block 2 and the high bits 2. Notes below 31 are played as 31.
void Player_AD::noteOn(int channel, uint note) {
	int n = (int8)(note - 31);
	if (n < 0)
		n = 0;
	const uint block = (uint)n / 12, frequency = kNoteFrequencies[n % 12];
	writeRegister(0xA0 + channel, frequency & 0xFF);
	const uint b0 = ((block << 2) | (frequency >> 8) | 0x20) & 0xFF;
	_voiceChannels[channel].b0Reg = b0;
	writeRegister(0xB0 + channel, b0);
}

void Player_AD::freeVoiceChannel(int voice) {
	VoiceChannel &v = _voiceChannels[voice];
	// Only the key-on bit is cleared, so the note fades out at its own pitch.
	writeRegister(0xB0 + voice, v.b0Reg & 0xDF);
	freeHWChannel(voice);
	v = VoiceChannel{0, 0, 0};
}

// Loads a drum's instrument and then sets its bit in 0xBD. The channel's own key-on bit stays
// clear, since in rhythm mode the drum bits start the sound.
void Player_AD::playDrum(int type, uint32 offset) {
	const byte *instrument = _musicData + offset;
	const int channel = kDrums[type].channel;
	// The bass drum uses both operators of channel 6; the other drums have a single operator,
	// loaded from the carrier half of the instrument.
	if (type == 1) {
		writeRegister(0xC6, instrument[2]);
		for (int r = 0; r < 5; ++r) {
			writeRegister(kOperatorRegisters[r] + 0x10, instrument[3 + r]);
			writeRegister(kOperatorRegisters[r] + 0x13, instrument[8 + r]);
		}
		writeRegister(0xA6, instrument[0]);
		writeRegister(0xB6, instrument[1] & 0xDF);
	} else {
		for (int r = 0; r < 5; ++r)
			writeRegister(kOperatorRegisters[r] + kDrums[type].op, instrument[8 + r]);
		writeRegister(0xA0 + channel, instrument[0]);
		writeRegister(0xB0 + channel, instrument[1] & 0xDF);
		writeRegister(0xC0 + channel, instrument[2]);
	}
	_mdvdrState |= kDrums[type].bit;
	writeRegister(0xBD, _mdvdrState);
}

// Effects

void Player_AD::startSfx(int sound, const byte *data, uint32 size) {
	const int priority = data[0];
	SfxSlot *slot = nullptr;
	for (SfxSlot &s : _sfx) {
		if (s.resource == -1) {
			slot = &s;
			break;
		}
	}
	if (!slot) {
		int weakest = priority;
		for (SfxSlot &s : _sfx) {
			// Without an empty slot, the effect of lowest priority gives way, provided it does not
			// outrank the new one; among equals the later slot is taken.
			if (s.priority <= weakest) {
				slot = &s;
				weakest = s.priority;
			}
		}
	}
	if (!slot) {
		debugChannel(3, kDebugSound, "AdLib: No free sfx slot for sound %d", sound);
		return;
	}
	if (slot->resource != -1)
		stopSfx(slot);

	slot->resource = sound;
	slot->priority = priority;
	slot->data = data;
	slot->size = size;
	writeRegister(0xBD, 0x00);
	for (SfxChannel &channel : slot->channels) {
		channel.state = 0;
		channel.hardwareChannel = -1;
	}

	int count = 0;
	uint32 pos = 2;
	bool refused = false;
	slot->channels[0].startOffset = slot->channels[0].offset = pos;
	slot->channels[0].state = 1;
	slot->channels[0].hardwareChannel = allocateHWChannel(priority, slot);
	// The scan only steps over commands by their sizes: 15 bytes for an instrument, 11 for a note,
	// 1 for a loop. Another byte, short of the final 0xFF, separates two parts, and the next part
	// begins right after it.
	while (pos < size && data[pos] != 0xFF) {
		switch (data[pos]) {
			case 0x01:
				pos += 15;
				break;
			case 0x02:
				pos += 11;
				break;
			case 0x80:
				pos += 1;
				break;
			default:
				++pos;
				if (++count >= 3) {
					warning("AD SFX resource %d uses more than 3 channels", sound);
					refused = true;
					break;
				}
				slot->channels[count].startOffset = slot->channels[count].offset = pos;
				slot->channels[count].state = 1;
				slot->channels[count].hardwareChannel = allocateHWChannel(priority, slot);
				break;
		}
		if (refused)
			break;
	}

	bool channelMissing = false;
	for (const SfxChannel &channel : slot->channels) {
		if (channel.state && channel.hardwareChannel == -1)
			channelMissing = true;
	}
	if (channelMissing)
		debugChannel(3, kDebugSound, "AD No hardware channel available");
	if (refused || channelMissing) {
		// Undone by hand rather than by stopSfx, which would queue the release of a resource not
		// yet held.
		for (SfxChannel &channel : slot->channels) {
			if (channel.hardwareChannel != -1)
				freeHWChannel(channel.hardwareChannel);
			channel.hardwareChannel = -1;
			channel.state = 0;
		}
		slot->resource = -1;
		return;
	}
	holdResource(sound, true);
}

// Silences the effect's channels, returns them to the pool and queues the release of its resource.
// Writing 0 also clears the cached key-on bit, so a later volume change does not start the note
// again.
void Player_AD::stopSfx(SfxSlot *slot) {
	if (slot->resource == -1)
		return;
	for (SfxChannel &channel : slot->channels) {
		if (channel.state && channel.hardwareChannel != -1) {
			writeRegister(0xA0 + channel.hardwareChannel, 0x00);
			writeRegister(0xB0 + channel.hardwareChannel, 0x00);
		}
		channel.state = 0;
		if (channel.hardwareChannel != -1)
			freeHWChannel(channel.hardwareChannel);
		channel.hardwareChannel = -1;
	}
	holdResource(slot->resource, false);
	slot->resource = -1;
}

void Player_AD::updateSfx() {
	if (--_sfxTimer)
		return;
	// Effects advance on every fourth callback, 118 times a second.
	_sfxTimer = 4;
	for (SfxSlot &slot : _sfx) {
		if (slot.resource == -1)
			continue;
		bool running = false;
		for (SfxChannel &channel : slot.channels) {
			if (channel.state == 1)
				parseChannel(&slot, &channel);
			else if (channel.state == 2)
				updateChannel(&slot, &channel);
			if (slot.resource == -1)
				break;
			if (channel.state == 1 || channel.state == 2)
				running = true;
		}
		// The slot is given up once none of its channels is parsing (state 1) or playing a note
		// (state 2).
		if (slot.resource != -1 && !running)
			stopSfx(&slot);
	}
}

// Runs a channel's commands until a note starts, which sets state 2. An end mark, an unknown
// command or one cut off by the end of the data silences the channel instead.
void Player_AD::parseChannel(SfxSlot *slot, SfxChannel *channel) {
	const int hw = channel->hardwareChannel;
	const byte *data = slot->data;
	const uint32 size = slot->size;
	for (int commands = 0;; ++commands) {
		if (commands >= kMaxCommandsPerTick) {
			warning("Player_AD: effect %d loops without a note", slot->resource);
			break;
		}
		const uint32 pos = channel->offset;
		const uint command = pos < size ? data[pos] : 0xFF;
		if (command == 0x01 && size - pos >= 15) {
			const byte *b = data + pos;
			// In the order of kParameters, so that a later note's envelope can start from the
			// instrument's values instead of what the previous envelope left in the registers.
			const byte values[7] = {b[1], b[3], b[10], b[9], b[5], b[4], 0};
			memcpy(channel->instrument, values, sizeof(values));
			setupInstrument(hw, b + 1);
			writeRegister(0xA0 + hw, b[1]);
			writeRegister(0xB0 + hw, b[2] & 0xDF);
			channel->offset += 15;
		} else if (command == 0x80) {
			// Each part of an effect loops to its own start. The command limit above ends a part
			// that loops without reaching a note.
			channel->offset = channel->startOffset;
		} else if (command == 0x02 && size - pos >= 11) {
			channel->state = 2;
			noteOffOnChannel(hw);
			for (int i = 0; i < 2; ++i) {
				const byte *descriptor = data + pos + 1 + 5 * i;
				if (!(descriptor[0] & 0x80))
					continue;
				SfxNote &note = channel->notes[i];
				// Set one before the first phase, because initNextEnvelopeState advances the state
				// on entry.
				note.state = -1;
				initNextEnvelopeState(channel, &note, descriptor);
				// The high nibble counts seconds of 118 updates and the low one steps of 8: 0x23
				// gives 236 + 24 = 260 updates. A 0 here means no time limit is set.
				note.playTime = (descriptor[0] & 0x20) ? (descriptor[4] >> 4) * 118 + (descriptor[4] & 0x0F) * 8 : 0;
			}
			return;
		} else {
			break;
		}
	}
	writeRegister(0xA0 + hw, 0x00);
	writeRegister(0xB0 + hw, 0x00);
	channel->state = 0;
}

// Lowering and raising key-on restarts the operators' envelopes; the cached value supplies the
// block and frequency bits.
void Player_AD::noteOffOnChannel(int hw) {
	writeRegister(0xB0 + hw, _registerCache[0xB0 + hw] & ~0x20);
	writeRegister(0xB0 + hw, _registerCache[0xB0 + hw] | 0x20);
}

// Advances the note's two optional envelopes, each moving one chip parameter as its five-byte
// descriptor says. In state 2 the value is held, so only the timer runs and nothing is written.
void Player_AD::updateChannel(SfxSlot *slot, SfxChannel *channel) {
	const int hw = channel->hardwareChannel;
	const uint32 pos = channel->offset;
	// The command was whole when it started playing.
	const byte *command = slot->data + pos;
	for (int i = 0; i < 2; ++i) {
		const byte *descriptor = command + 1 + 5 * i;
		if (!(descriptor[0] & 0x80))
			continue;
		SfxNote &note = channel->notes[i];
		const int parameter = descriptor[0] & 0x07;
		bool moveOn;
		if (note.state == 2) {
			moveOn = --note.sustainTimer <= 0;
		} else {
			moveOn = processEnvelope(&note);
			writeParameter(hw, parameter, note.bias ? (note.bias - note.value) & 0xFF : note.value & 0xFF);
		}
		if (moveOn && initNextEnvelopeState(channel, &note, descriptor)) {
			// Without bit 3 a finished envelope ends the note. With it the envelope starts over
			// from its first phase, striking the note again if bit 4 is set.
			if (!(descriptor[0] & 0x08)) {
				channel->offset += 11;
				channel->state = 1;
				continue;
			}
			if (descriptor[0] & 0x10)
				noteOffOnChannel(hw);
			note.state = -1;
			initNextEnvelopeState(channel, &note, descriptor);
		}
		if ((descriptor[0] & 0x20) && --note.playTime == 0) {
			channel->offset += 11;
			channel->state = 1;
		}
	}
}

// Enters the next envelope phase and returns true when none is left. Phases 0 and 1 move to the
// levels in descriptor bytes 1 and 2, phase 2 holds, and phase 3 falls to 0.
bool Player_AD::initNextEnvelopeState(SfxChannel *channel, SfxNote *note, const byte *descriptor) {
	if (++note->state == 4)
		return true;
	const int parameter = descriptor[0] & 0x07;
	const int hw = channel->hardwareChannel;
	note->bias = parameter < 7 ? kParameters[parameter].bias : 0;
	// The first phase starts from the instrument's value, the later ones from wherever the
	// register now stands.
	const int read = note->state == 0 ? readParameter(hw, parameter < 7 ? channel->instrument[parameter] : 0, parameter)
	                                  : readParameter(hw, 0, parameter);
	note->value = note->bias ? (note->bias - read) & 0xFF : read;

	if (note->state == 2) {
		note->sustainTimer = kEnvelopeSteps[descriptor[3] >> 4];
		if (descriptor[0] & 0x40)
			note->sustainTimer = ((nextRandom() * 256 * note->sustainTimer) >> 16) + 1;
		return false;
	}
	int levelIndex, stepsIndex;
	if (note->state == 3) {
		levelIndex = 0;
		stepsIndex = descriptor[3] & 0x0F;
	} else {
		const byte phase = descriptor[1 + note->state];
		levelIndex = phase & 0x0F;
		stepsIndex = phase >> 4;
	}
	const int scale = parameter < 7 ? kParameters[parameter].scale : 0;
	const int target = (levelOfIndex(levelIndex) * scale) >> 16;
	const int delta = target - note->value;
	const int steps = kEnvelopeSteps[stepsIndex];
	note->steps = steps;
	// Splits the change so that it comes out exactly after the given steps. A delta of 35 in 8
	// steps adds 4 each time and carries the remaining 3 in the counter. A delta of 3 in 8 steps
	// moves by 1 at steps 3, 6 and 8, and the increment then only gives the direction.
	if (steps < abs(delta)) {
		note->preIncrease = true;
		note->increment = delta / steps;
		note->remainder = abs(delta % steps);
	} else {
		note->preIncrease = false;
		note->increment = delta;
		note->remainder = abs(delta);
	}
	note->stepCounter = 0;
	note->timer = steps;
	return false;
}

// Takes one step and returns true on the last. The counter collects the remainder and moves the
// value by one extra unit each time it fills a whole step count.
bool Player_AD::processEnvelope(SfxNote *note) {
	if (note->preIncrease)
		note->value += note->increment;
	note->stepCounter += note->remainder;
	if (note->stepCounter >= note->steps) {
		note->stepCounter -= note->steps;
		note->value += note->increment < 0 ? -1 : 1;
	}
	return --note->timer == 0;
}

// Gives -1 for parameters 6 and 7, which have no register: reads then yield 0 and writes are
// dropped, while the envelope still takes its time.
int Player_AD::parameterRegister(int hw, int parameter) const {
	switch (parameter) {
		case 0:
			return 0xA0 + hw;
		case 1:
			return 0xC0 + hw;
		case 2:
			return 0x40 + kOperatorOffsets[hw][1];
		case 3:
			return 0x20 + kOperatorOffsets[hw][1];
		case 4:
			return 0x40 + kOperatorOffsets[hw][0];
		case 5:
			return 0x20 + kOperatorOffsets[hw][0];
		default:
			return -1;
	}
}

int Player_AD::readParameter(int hw, int value, int parameter) const {
	const int reg = parameterRegister(hw, parameter);
	if (reg < 0)
		return 0;
	// A value of 0 stands for none given, and the cached register is used.
	if (!value)
		value = _registerCache[reg];
	return (value & kParameters[parameter].mask) >> kParameters[parameter].shift;
}

void Player_AD::writeParameter(int hw, int parameter, int value) {
	const int reg = parameterRegister(hw, parameter);
	if (reg < 0)
		return;
	const byte mask = kParameters[parameter].mask;
	// The register's other bits come from the cache, so a level envelope leaves the key scaling
	// alone and works on levels without the volume applied.
	writeRegister(reg, ((_registerCache[reg] & ~mask) | (value << kParameters[parameter].shift)) & 0xFF);
}

// An 8-bit shift register with feedback. From a nonzero seed it never reaches 0, where it would
// stay.
uint8 Player_AD::nextRandom() {
	const bool carry = _rndSeed & 1;
	_rndSeed >>= 1;
	if (carry)
		_rndSeed ^= 0xB8;
	return _rndSeed;
}

// Saved games

void Player_AD::saveLoadWithSerializer(Common::Serializer &s) {
	if (s.getVersion() < 95) {
		// The interactive music system played these games then; its state is read and dropped.
		if (s.isLoading()) {
			IMuse *dummy = IMuse::create(_vm, nullptr, nullptr, MDT_ADLIB, false);
			dummy->saveLoadIMuse(s, _vm, false);
			delete dummy;
		}
		return;
	}
	if (s.getVersion() == 95)
		return;

	// Starting a sound fetches it, which is not done under the mixer's lock; the state is
	// read and set under it.
	int32 sounds[4];
	{
		Common::StackLock lock(_mutex);
		sounds[0] = _soundPlaying;
		for (int i = 0; i < 3; ++i)
			sounds[i + 1] = _sfx[i].resource;
	}
	for (int32 &sound : sounds)
		s.syncAsSint32LE(sound);
	if (s.isLoading()) {
		// The song has to be running before its position can be restored, as the seek replays its
		// events.
		stopAllSounds();
		if (sounds[0] != -1)
			startSound(sounds[0]);
	}
	int32 timers[5];
	{
		Common::StackLock lock(_mutex);
		timers[0] = _engineMusicTimer;
		timers[1] = (int32)_musicTimer;
		timers[2] = (int32)_internalMusicTimer;
		timers[3] = (int32)_curOffset;
		timers[4] = (int32)_nextEventTimer;
	}
	for (int32 &value : timers)
		s.syncAsSint32LE(value);
	if (!s.isLoading())
		return;

	{
		Common::StackLock lock(_mutex);
		if (_curOffset && sounds[0] != -1) {
			seekTo((uint)timers[3]);
			if (_curOffset) {
				_engineMusicTimer = timers[0];
				// The remainders bring saved counters back into the ranges updateMusic keeps,
				// whatever the save holds.
				_musicTimer = (uint)timers[1] % (_timerLimit ? _timerLimit : 1);
				_internalMusicTimer = (uint)timers[2] % 121;
				_nextEventTimer = (uint)timers[4];
			}
		}
	}
	applyResourceHolds(); // a seek may end the song
	// Effects start after the seek, whose replayed notes could otherwise take their channels.
	for (int i = 1; i < 4; ++i) {
		if (sounds[i] != -1)
			startSound(sounds[i]);
	}
}

// Replays the song's events up to the target without waiting for delays, which rebuilds the tempo,
// the instruments on the channels and the held notes. The target must be the start of an event, as
// a saved position is; reaching the song's end or loop first gives up the seek.
void Player_AD::seekTo(uint target) {
	_isSeeking = true;
	while (_curOffset && _curOffset != target) {
		if (!parseEvent()) {
			debugChannel(3, kDebugSound, "AD illegal seek to %u", target);
			break;
		}
		if (!_curOffset)
			break;
		uint delay;
		if (!readDelay(delay)) {
			musicStopped("ends inside a delay");
			break;
		}
	}
	// Must be cleared before the loop below, which sends the held notes' cached key-on bits to the
	// chip now that they are no longer withheld.
	_isSeeking = false;
	for (int i = 0; i < 9; ++i) {
		if (_voiceChannels[i].lastEvent)
			writeRegister(0xB0 + i, _registerCache[0xB0 + i]);
	}
}

} // namespace Quarn
