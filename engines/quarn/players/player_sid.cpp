/*
 * Plays effects and songs on the C64's SID chip as small command programs, advanced from the
 * chip's timer callback. Channels 0 to 2 are the voices, 3 is the filter and 4 to 6 are the
 * voices' pulse widths. startSound copies the resource, then claims channels by priority for an
 * effect or starts a song, whose notes are patched into templates that play as sounds 3 to 5.
 * onTimer launches pending channels, ticks the active ones through runCommands and feeds the song.
 * A displaced sound of priority 1 is parked in slots and runs on unheard until a voice is free.
 * Callers that need both locks take the mixer's before _mutex.
 */
#include "engines/quarn/players/player_sid.h"

#include "audio/mixer.h"
#include "common/func.h"
#include "common/textconsole.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"

#include <cmath>
#include <cstring>

namespace Quarn {

namespace {

// The voice templates' common layout; byte 19 and 30 differ per template.
const byte kTemplate[Player_SID::kTemplateSize] = {
    0,    0,    0,    0, // not read
    127,                 // priority
    0x01,                // one pulse-width part
    25,   0,             // its offset
    0,    0,             // voice prefix
    0x2D,                // note: gate, value with duration and delta, envelope, waveform
    0,    0,             // frequency
    0,    0,             // duration
    0,    0,             // delta
    0x00,                // attack/decay
    0xF0,                // sustain/release
    0x40,                // waveform
    0x10, 0x04, 0,    0, // extension: a duration of 0
    0x00,                // end
    0x04, 0x27, 0x03,    // pulse program: value 807,
    0xFF, 0xFF, 1,    0, // duration 0xFFFF, delta 1
    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Only the top octave is computed; each lower note is half of the one twelve above, rounded down:
// 64814 at 96, 32407 at 84, 16203 at 72. Hence the second loop must run downwards.
struct FrequencyTable {
	uint16 entry[97];
	FrequencyTable() {
		entry[0] = 0;
		for (int n = 85; n <= 96; ++n)
			entry[n] = (uint16)lround(64814.0 * pow(2.0, (n - 96) / 12.0));
		for (int n = 84; n >= 1; --n)
			entry[n] = entry[n + 12] / 2;
	}
};

// A byte or a little-endian word at pos, when the data hold it.
bool readByte(const byte *data, uint32 size, uint32 pos, int &out) {
	if (!data || pos >= size)
		return false;
	out = data[pos];
	return true;
}

bool readWord(const byte *data, uint32 size, uint32 pos, int &out) {
	if (!data || pos + 1 >= size)
		return false;
	out = data[pos] | data[pos + 1] << 8;
	return true;
}

} // namespace

uint16 Player_SID::frequencyOf(int note) {
	static const FrequencyTable table;
	return note >= 0 && note <= 96 ? table.entry[note] : 0;
}

Player_SID::Player_SID(QuarnEngine *vm, Audio::Mixer *mixer, SID::SID *chip) : _vm(vm), _mixer(mixer) {
	// Each voice needs a copy of its own because songStep writes the notes into it. Byte 19 is the
	// waveform, pulse for voice 0 and sawtooth for the others; byte 30 is how far the pulse width
	// moves each tick.
	for (int i = 0; i < 3; ++i) {
		memcpy(_templates[i], kTemplate, kTemplateSize);
		_templates[i][19] = i == 0 ? 0x40 : 0x20;
		_templates[i][30] = i == 0 ? 1 : 2;
	}
	createChip(chip);
	resetChip();
}

Player_SID::~Player_SID() {
	// Not under our lock: stopping waits for the mixer, whose thread takes it in the callback.
	_sid->stop();
	delete _sid;
	_sid = nullptr;
}

// Takes ownership of a chip passed in; the destructor deletes it.
void Player_SID::createChip(SID::SID *chip) {
	_sid = chip ? chip : SID::Config::create(_vm->_useC64PALSystem ? SID::PAL : SID::NTSC);
	if (!_sid || !_sid->init())
		error("Failed to initialise SID emulator");
	// Setting and clearing the test bit resets the three oscillators.
	for (int reg : {4, 11, 18})
		_sid->writeReg(reg, 8);
	for (int reg : {4, 11, 18})
		_sid->writeReg(reg, 0);
	_sid->start(new Common::Functor0Mem<void, Player_SID>(this, &Player_SID::onTimer), _vm->_useC64PALSystem ? 50 : 60);
}

void Player_SID::resetChip() {
	Common::StackLock lock(_mutex);
	_reg24 = 15;
	for (int reg : {4, 11, 18, 23, 21, 22})
		_sid->writeReg(reg, 0);
	_sid->writeReg(24, 15);
	resetState();
}

void Player_SID::resetState() {
	for (int c = kChannels - 1; c >= 0; --c)
		endChannel(c);
	_songPlaying = false;
	_songVoiceMask = _runningMask = 0;
	_freeVoices = 3;
	_voiceSaved = _pulseSaved = _filterSaved = false;
}

void Player_SID::writeReg(int reg, int value) {
	// A suspended sound runs on without being heard.
	if (!_background)
		_sid->writeReg(reg, value & 0xFF);
}

// The control register is left out: onTimer writes it after all channels have run.
void Player_SID::writeChannelRegisters(int c) {
	const ChannelState &s = _channels[c].s;
	int lo, hi;
	if (c < 3) {
		lo = voiceBase(c);
		hi = lo + 1;
	} else if (c == 3) {
		lo = 21;
		hi = 22;
	} else {
		lo = voiceBase(c - 4) + 2;
		hi = lo + 1;
	}
	writeReg(lo, s.value & 0xFF);
	writeReg(hi, s.value >> 8);
	if (c < 3) {
		writeReg(voiceBase(c) + 5, s.attackDecay);
		writeReg(voiceBase(c) + 6, s.sustainRelease);
	}
}

// Returns the resource's byte 4, or -1 without a resource. That byte is a priority for an effect
// and the voice mask for a song; startSound takes 7 as a song.
int Player_SID::fetchSound(int sound) {
	uint32 size;
	const byte *data = soundResource(_vm, sound, size);
	if (!data)
		return -1;
	const int kind = size > 4 ? data[4] : 0;
	// The templates stand for their numbers; only the resource's byte 4 is read.
	if (sound >= 3 && sound <= 5)
		return kind;
	Common::StackLock lock(_mutex);
	// Copies of sounds nothing plays any more go; the timer only reads under the lock.
	for (auto it = _sounds.begin(); it != _sounds.end();) {
		// A sound still needed may be waiting, playing, parked in a slot or the current song.
		// Dropping its copy would make resolveChannelData end it at its next command.
		bool used = it->first == sound || it->first == _songSound;
		for (const SidChannel &ch : _channels)
			used = used || ch.pendingSound == it->first || ch.s.activeSound == it->first;
		for (const ChannelState &s : _slots)
			used = used || s.activeSound == it->first;
		it = used ? std::next(it) : _sounds.erase(it);
	}
	_sounds[sound].assign(data, data + size);
	return kind;
}

// The result points into the template or the stored copy, so use it under the lock and fetch it
// again after fetchSound, which may replace or erase the copy.
Player_SID::SoundData Player_SID::soundData(int sound) const {
	SoundData d;
	if (sound >= 3 && sound <= 5) {
		d.data = _templates[sound - 3];
		d.size = kTemplateSize;
		return d;
	}
	auto it = _sounds.find(sound);
	if (it != _sounds.end() && !it->second.empty()) {
		d.data = it->second.data();
		d.size = (uint32)it->second.size();
	}
	return d;
}

// Without data the channel and its sound are ended and the caller must stop. The special sound is
// forgotten first, so that vacateChannel does not bring it back.
bool Player_SID::resolveChannelData(int c, SoundData &out) {
	const int sound = _channels[c].s.activeSound;
	out = sound ? soundData(sound) : SoundData();
	if (out.data)
		return true;
	_stopMode = kStopOrdinary;
	if (sound == _specialSound)
		_specialSound = 0;
	endChannel(c);
	if (sound)
		endSound(sound);
	return false;
}

void Player_SID::startSound(int sound) {
	// Fetching may load and expire resources, which asks the mixer: before its lock.
	const int kind = fetchSound(sound);
	if (kind < 0)
		return;
	// The chip renders under the mixer's lock; our register writes wait for it.
	Common::StackLock mixerLock(_mixer->mutex());
	Common::StackLock lock(_mutex);
	if (kind == 7) {
		beginSong(sound);
		return;
	}
	// A sound started again restarts: its waiting channels are cancelled and its playing ones
	// ended before it claims channels anew.
	for (SidChannel &ch : _channels) {
		if (ch.pendingSound == sound)
			ch.pendingSound = -1;
	}
	_stopMode = kStopOrdinary;
	endSound(sound);
	claimChannels(sound);
}

void Player_SID::stopSound(int sound) {
	if (sound == -1)
		return;
	Common::StackLock mixerLock(_mixer->mutex());
	Common::StackLock lock(_mutex);
	for (SidChannel &ch : _channels) {
		if (ch.pendingSound == sound)
			ch.pendingSound = -1;
	}
	_stopMode = kStopOrdinary;
	endSound(sound);
	// The song's voices play its templates, not its number.
	if (sound == _songSound && _songPlaying)
		stopSong();
}

void Player_SID::stopSong() {
	for (int i = 2; i >= 0; --i) {
		if (_songVoiceMask & (1 << i)) {
			endChannel(i);
			endSongVoice(i);
		}
	}
	_songPlaying = false;
}

void Player_SID::stopAllSounds() {
	Common::StackLock mixerLock(_mixer->mutex());
	Common::StackLock lock(_mutex);
	// A sound waiting for its first tick would otherwise start after the stop.
	for (SidChannel &ch : _channels)
		ch.pendingSound = -1;
	resetState();
}

int Player_SID::getSoundStatus(int sound) const {
	// The chip's timer ends sounds on the audio thread.
	return readAudioState(_mixer, [&] {
		if (sound == _songSound && _songPlaying)
			return 1;
		// Pulse-width channels do not count, nor does a sound parked in the slots. Number 0 marks
		// an idle channel, so it must not match.
		for (int c = 0; c < 4; ++c) {
			if (sound != 0 && (_channels[c].pendingSound == sound || _channels[c].s.activeSound == sound))
				return 1;
		}
		return 0;
	});
}

int Player_SID::getMusicTimer() {
	return readAudioState(_mixer, [&] {
		// Reading clears the value, so each cue found by songStep is reported once.
		const int t = _musicTimer;
		_musicTimer = 0;
		return t;
	});
}

void Player_SID::onTimer() {
	// The lock keeps stops and starts out of a tick; busy keeps a tick out of a placement.
	Common::StackLock lock(_mutex);
	if (_busy)
		return;
	// Channels launched here are also ticked below, so their first duration begins to count in
	// this same tick.
	if (_restartPending) {
		for (int c = kChannels - 1; c >= 0; --c) {
			if (_channels[c].pendingSound != -1)
				launchChannel(c);
		}
		_restartPending = false;
	}
	if (!_activeMask)
		return;
	for (int c = kChannels - 1; c >= 0; --c) {
		if (_activeMask & (1 << c))
			tickChannel(c);
	}
	if (_voiceSaved) {
		// The suspended sound runs in channel 0's place, unheard; the real channels keep
		// their running bits.
		const int mask = _activeMask;
		const int pulses[2][2] = {{0, 0}, {4, 1}};
		for (const auto &ps : pulses) {
			if (ps[0] == 4 && !_pulseSaved)
				break;
			const int c = ps[0];
			// The slot's state trades places with the channel so that runCommands can work on it
			// unchanged. The swap back and the restored mask undo what ending a command program
			// would do to the real channel.
			std::swap(_channels[c].s, _slots[ps[1]]);
			_background = true;
			_voiceFlag = c == 0;
			if (--_channels[c].s.duration < 0)
				runCommands(c);
			else
				_channels[c].s.value = (uint16)(_channels[c].s.value + _channels[c].s.delta);
			std::swap(_channels[c].s, _slots[ps[1]]);
			_activeMask = mask;
			if (!_voiceSaved)
				break;
		}
		if (!_voiceSaved)
			clearSlots();
		_background = false;
	}
	// Written last, because runCommands may have dropped the gate to set a new envelope; raising
	// it again here restarts that envelope.
	for (int c = 2; c >= 0; --c) {
		if (_activeMask & (1 << c))
			writeReg(voiceBase(c) + 4, _channels[c].s.control);
	}
	if (_songPlaying)
		songStep();
}

void Player_SID::tickChannel(int c) {
	_voiceFlag = c < 3;
	ChannelState &s = _channels[c].s;
	// A duration of n gives n ticks of adding delta before the next command is read on tick n + 1.
	if (--s.duration < 0)
		runCommands(c);
	else
		s.value = (uint16)(s.value + s.delta);
	if (!_background && (_activeMask & (1 << c)))
		writeChannelRegisters(c);
}

void Player_SID::launchChannel(int c) {
	SidChannel &ch = _channels[c];
	ch.s.activeSound = ch.pendingSound;
	ch.pendingSound = -1;
	ch.s.loopCounter = 0;
	_voiceFlag = c < 3;
	ch.s.commandOffset = ch.startOffset;
	SoundData d;
	if (!resolveChannelData(c, d))
		return;
	int b0 = 0, b1 = 0;
	// A song voice skips its two prefix bytes unread: the template has zeros there, which would
	// clear the control value and the filter routing.
	const bool songVoice = c < 3 && (_songVoiceMask & (1 << c));
	if (c <= 3 && !songVoice &&
	    (!readByte(d.data, d.size, ch.s.commandOffset, b0) || !readByte(d.data, d.size, ch.s.commandOffset + 1u, b1))) {
		_stopMode = kStopOrdinary;
		endChannel(c);
		return;
	}
	if (c == 3) {
		_reg23 |= (byte)b0;
		writeReg(23, _reg23);
		_reg24 = (byte)b1;
		writeReg(24, _reg24);
		ch.s.commandOffset += 2;
	} else if (c < 3) {
		if (!songVoice) {
			ch.s.control = (byte)b0;
			if (b1 & 0x0F)
				_reg23 |= (byte)(1 << c);
			else
				_reg23 &= (byte) ~(1 << c);
			writeReg(23, _reg23);
		}
		ch.s.commandOffset += 2;
	}
	// Set before the first commands run, since those may end the channel and clear the bit again.
	_activeMask |= 1 << c;
	runCommands(c);
}

// Reads commands until one without a loop, which then holds for its duration. The flag byte
// selects the fields that follow, in the order tested here; a field cut off by the end of the data
// ends the channel.
void Player_SID::runCommands(int c) {
	const bool voice = c < 3;
	for (int n = 0; n < kMaxCommandsPerTick; ++n) {
		ChannelState &s = _channels[c].s;
		SoundData d;
		if (!resolveChannelData(c, d))
			return;
		const uint32 start = s.commandOffset;
		uint32 pos = start;
		int flags;
		bool ok = readByte(d.data, d.size, pos++, flags);
		if (ok && flags == 0) {
			s.loopCounter = 0;
			_stopMode = kStopOrdinary;
			endChannel(c);
			return;
		}
		if (ok && (flags & 0x02)) {
			_stopMode = kStopOrdinary;
			endChannel(c);
			return;
		}
		if (ok && voice)
			s.control = (byte)((s.control & ~1) | (flags & 1));
		int a = 0, b = 0;
		// A command that sets no duration lasts one tick, as the next decrement goes below zero.
		s.duration = 0;
		s.delta = 0;
		if (ok && (flags & 0x04)) {
			ok = readWord(d.data, d.size, pos, a);
			pos += 2;
			s.value = (uint16)a;
			if (ok && !(flags & 0x40)) {
				ok = readWord(d.data, d.size, pos, a) && readWord(d.data, d.size, pos + 2, b);
				pos += 4;
				s.duration = a;
				s.delta = (int16)(uint16)b;
			}
		}
		if (ok && voice && (flags & 0x08)) {
			ok = readByte(d.data, d.size, pos, a) && readByte(d.data, d.size, pos + 1, b);
			pos += 2;
			// The gate goes off before the envelope changes, so the gate written at the end of a
			// tick triggers it afresh.
			writeReg(voiceBase(c) + 4, s.control & ~1);
			s.attackDecay = (byte)a;
			s.sustainRelease = (byte)b;
		}
		if (ok && (flags & 0x10)) {
			int e = 0;
			ok = readByte(d.data, d.size, pos++, e);
			if (ok && voice && (e & 1)) {
				ok = readByte(d.data, d.size, pos, a) && readByte(d.data, d.size, pos + 1, b);
				pos += 2;
				if (ok) {
					writeReg(voiceBase(c) + 2, a);
					writeReg(voiceBase(c) + 3, b);
				}
			}
			if (ok && (e & 2)) {
				int f[4];
				for (int i = 0; i < 4 && ok; ++i)
					ok = readByte(d.data, d.size, pos++, f[i]);
				if (ok) {
					_reg23 |= (byte)f[0];
					writeReg(23, _reg23);
					_reg24 = (byte)f[1];
					writeReg(24, _reg24);
					writeReg(21, f[2]);
					writeReg(22, f[3]);
				}
			}
			if (ok && (e & 4)) {
				ok = readWord(d.data, d.size, pos, a);
				pos += 2;
				s.duration = a;
				s.delta = 0;
			}
		}
		if (ok && (flags & 0x20)) {
			ok = readByte(d.data, d.size, pos++, a);
			// Replaces the waveform bits and keeps the low four, among them the gate set above.
			s.control = (byte)((s.control & 0x0F) | a);
		}
		int back = 0, count = 0;
		if (ok && (flags & 0x80)) {
			ok = readByte(d.data, d.size, pos, back) && readByte(d.data, d.size, pos + 1, count);
			pos += 2;
			// A loop back past the part's data would run commands from nowhere.
			ok = ok && (uint32)back <= start;
		}
		if (!ok) {
			_stopMode = kStopOrdinary;
			endChannel(c);
			return;
		}
		if (!(flags & 0x80)) {
			s.commandOffset = (uint16)pos;
			return;
		}
		// The part before a loop runs count + 1 times. With count 2 the counter goes from 0 to 2
		// and jumps, from 2 to 1 and jumps, then at 1 carries on. A count of 0 leaves the counter
		// at 0, so it repeats until the sound is stopped.
		if (s.loopCounter == 1) {
			s.loopCounter = 0;
			s.commandOffset = (uint16)pos;
		} else {
			s.commandOffset = (uint16)(start - back);
			s.loopCounter = s.loopCounter == 0 ? (byte)count : (byte)(s.loopCounter - 1);
		}
	}
	// Loops that take no time would hold the tick for ever: the rest waits for the next one.
}

void Player_SID::beginSong(int sound) {
	_songSound = sound;
	const SoundData d = sound ? soundData(sound) : SoundData();
	if (!d.data)
		return;
	_busy = true;
	_songPlaying = false;
	for (int c = kChannels - 1; c >= 0; --c)
		endChannel(c);
	_songVoiceMask = _runningMask = 0;
	_freeVoices = 3;
	_voiceSaved = _pulseSaved = _filterSaved = false;
	const int tempo = d.size > 5 ? d.data[5] : 0;
	_noteLength[0] = 0;
	// A note takes two ticks beyond its duration: one for the template's gate-off command and one
	// to reach its end, when songStep loads the next. With tempo 6 and length 4, 22 + 2 makes the
	// 24 ticks wanted.
	for (int k = 1; k <= 32; ++k)
		_noteLength[k] = (uint16)(k * tempo - 2);
	_headerMask = d.data[4];
	for (int i = 2; i >= 0; --i) {
		if (_headerMask & (1 << i))
			startSongVoice(i);
	}
	// Must precede songStep, whose endSongVoice clears it again if no voice has a note.
	_songPlaying = true;
	_reg23 &= 0xF0;
	writeReg(23, _reg23);
	songStep();
	_busy = false;
	_restartPending = true;
}

void Player_SID::startSongVoice(int i) {
	const SoundData d = soundData(_songSound);
	int offset = 0;
	readWord(d.data, d.size, 6 + 2 * i, offset);
	_trackOffset[i] = (uint16)offset;
	_rest[i] = false;
	// These are the template's offsets of the voice prefix and the pulse program. Priority 127
	// keeps the voice from being displaced, because findLowestPriorityVoice picks only voices
	// below 127.
	_channels[i].startOffset = 8;
	_channels[i + 4].startOffset = 25;
	assignChannel(i, 127);
	_runningMask |= 1 << i;
	_songVoiceMask |= 1 << i;
	_channels[i].s.control = 0;
}

// Gives each song voice whose channel has ended its next record: a note, a length code and up to
// two more bytes. Bit 7 of the second or third byte marks the last one; bit 6 of an extra byte
// makes it a cue instead of an instrument. So 0x30 0x04 0x85 is note 48, length 4, instrument 5,
// three bytes in all.
void Player_SID::songStep() {
	for (int i = 2; i >= 0; --i) {
		if (!(_songVoiceMask & (1 << i)) || (_activeMask & (1 << i)))
			continue;
		const SoundData d = soundData(_songSound);
		if (!d.data) {
			for (int v = 2; v >= 0; --v) {
				if (_headerMask & (1 << v))
					endSongVoice(v);
			}
			return;
		}
		const uint32 off = _trackOffset[i];
		int note = 0, b1 = 0;
		if (!readByte(d.data, d.size, off, note) || note == 0 || !readByte(d.data, d.size, off + 1, b1)) {
			endSongVoice(i);
			if (!_songPlaying)
				return;
			continue;
		}
		uint32 length = 2;
		int instrument = 0, b;
		if (!(b1 & 0x80)) {
			if (!readByte(d.data, d.size, off + 2, b)) {
				endSongVoice(i);
				if (!_songPlaying)
					return;
				continue;
			}
			length = 3;
			if (b & 0x40)
				_musicTimer = b & 0x3F;
			else
				instrument = b & 0x3F;
			if (!(b & 0x80)) {
				if (!readByte(d.data, d.size, off + 3, b)) {
					endSongVoice(i);
					if (!_songPlaying)
						return;
					continue;
				}
				length = 4;
				if (b & 0x40)
					_musicTimer = b & 0x3F;
				else
					instrument = b & 0x3F;
			}
		}
		_trackOffset[i] = (uint16)(off + length);
		const int code = b1 & 0x7F;
		const bool rest = note == 0xFF;
		// The offset has already moved on, so a record out of range is passed over and the voice
		// reads the next one on a later tick.
		if ((!rest && note > 96) || code > 32)
			continue;
		byte *t = _templates[i];
		int instOffset = 0;
		// An instrument is 22 bytes: five for the template's delta, envelope and waveform, then 17
		// for its pulse program. Number 0 keeps the current instrument.
		if (instrument && readWord(d.data, d.size, 12 + 2 * instrument, instOffset) &&
		    (uint32)instOffset + 22 <= d.size) {
			const byte *inst = d.data + instOffset;
			memcpy(t + 15, inst, 5);
			_waveform[i] = inst[4];
			memcpy(t + 25, inst + 5, 17);
		}
		// A rest is played as a note with the gate off, so it takes its full length while the last
		// sound fades.
		if (rest) {
			t[10] &= (byte)~1;
		} else {
			if (_rest[i]) {
				t[10] |= 1;
				t[19] = _waveform[i];
			}
			const uint16 f = frequencyOf(note);
			t[11] = f & 0xFF;
			t[12] = f >> 8;
		}
		_rest[i] = rest;
		t[13] = _noteLength[code] & 0xFF;
		t[14] = _noteLength[code] >> 8;
		// The voice and its pulse width both play the patched template, and are launched at once
		// so the next tick already counts.
		_channels[i].pendingSound = 3 + i;
		_channels[i + 4].pendingSound = 3 + i;
		launchChannel(i);
		launchChannel(i + 4);
	}
}

void Player_SID::endSongVoice(int i) {
	// The song is over when its last voice ends, and callers test _songPlaying after this for that
	// reason.
	_runningMask &= ~(1 << i);
	if (!_runningMask)
		_songPlaying = false;
	_songVoiceMask &= ~(1 << i);
	_waveform[i] = 0;
	vacateChannel(i);
}

// A pulse-width part must directly follow a voice. Flags 0x05 ask for two in a row, which would
// move the cursor in claimChannels from v + 4 to v + 8, past the channels. The size must also
// leave at least one byte for the main part.
bool Player_SID::validHeader(int flags, uint32 size) const {
	// Where each part goes: a voice, a pulse-width channel or the filter.
	enum { kVoice, kPulse, kFilter } cursor = (flags & 0x40) ? kFilter : kVoice;
	int parts = 0;
	for (int bit = 0; bit < 6; ++bit) {
		if (!(flags & (1 << bit)))
			continue;
		++parts;
		if (bit == 0 || bit == 2 || bit == 4) {
			if (cursor != kVoice)
				return false;
			cursor = kPulse;
		} else if (bit != 5) {
			cursor = kVoice;
		}
	}
	return 6u + 2u * parts < size;
}

void Player_SID::findLowestPriorityVoice(int p) {
	_lowerCount = 0;
	_lowestPriority = 0x7F;
	_lowestVoice = -1;
	for (int v = 2; v >= 0; --v) {
		if (!(_usedVoiceMask & (1 << v)))
			continue;
		const int prio = _channels[v].s.priority;
		if (prio < p)
			++_lowerCount;
		// Strictly lower, so among equals the highest-numbered voice is chosen. If no voice is
		// below 127, _lowestVoice stays -1.
		if (prio < _lowestPriority) {
			_lowestPriority = prio;
			_lowestVoice = v;
		}
	}
	if (_lowerCount)
		_filterSteal = p >= _channels[3].s.priority;
}

int Player_SID::nextFreeVoice() const {
	for (int v = 2; v >= 0; --v) {
		if (!(_usedVoiceMask & (1 << v)))
			return v;
	}
	return -1;
}

void Player_SID::recountFreeVoices() {
	_freeVoices = 0;
	for (int v = 0; v < 3; ++v)
		_freeVoices += (_usedVoiceMask & (1 << v)) ? 0 : 1;
}

void Player_SID::assignChannel(int c, int p) {
	if (c == 3) {
		_filterHeld = true;
	} else if (c < 3) {
		_usedVoiceMask |= 1 << c;
		recountFreeVoices();
	}
	_channels[c].s.priority = (byte)p;
}

void Player_SID::readVec6Data(int c, int &pos, const byte *data, int sound) {
	if (c >= kChannels)
		return;
	_channels[c].startOffset = (uint16)(data[pos] | data[pos + 1] << 8);
	_channels[c].pendingSound = sound;
	pos += 2;
}

// Returns the sound once placed, 1 when there is nothing to play, -2 when a song holds all three
// voices and -1 when refused. Placing only marks channels and leaves the sound pending; the next
// tick launches them.
int Player_SID::claimChannels(int sound) {
	struct BusyScope {
		bool &busy;
		explicit BusyScope(bool &b) : busy(b) { busy = true; }
		~BusyScope() { busy = false; }
	} busy(_busy);
	const SoundData d = soundData(sound);
	if (!sound || !d.data || d.size < 6)
		return 1;
	if (_songPlaying && (_songVoiceMask & 7) == 7)
		return -2;
	const int p = d.data[4];
	if (p == 1)
		_specialSound = sound;
	const int f = d.data[5];
	if (!validHeader(f, d.size))
		return -1;
	const bool filterLed = f & 0x40, wantsFilter = f & 0x20;
	int needed = 0;
	bool admitted = false;
	auto stealFilter = [&]() {
		if (!_filterSteal || p < _channels[3].s.priority)
			return false;
		_stopMode = kStopDisplace;
		endSound(_channels[3].s.activeSound);
		return true;
	};
	// A filter-led sound has the filter as its main channel and needs voices only for bits 1 and
	// 3. Other sounds need one voice more. Flags 0x22 thus ask for two voices and the filter.
	if (filterLed) {
		needed = ((f >> 1) & 1) + ((f >> 3) & 1);
		if (!_filterHeld || !wantsFilter) {
			admitted = true;
		} else {
			findLowestPriorityVoice(p);
			if (!stealFilter())
				return -1;
		}
	} else {
		needed = 1 + ((f >> 1) & 1) + ((f >> 3) & 1);
		if (wantsFilter && _filterHeld) {
			findLowestPriorityVoice(p);
			if (_freeVoices + _lowerCount < needed || !stealFilter())
				return -1;
		} else if (_freeVoices < needed) {
			findLowestPriorityVoice(p);
			if (_freeVoices + _lowerCount < needed)
				return -1;
		}
	}
	if (!admitted) {
		// Each round ends one sound; a round that frees nothing refuses.
		for (int round = 0; _freeVoices < needed || (wantsFilter && _filterHeld); ++round) {
			// Only a voice of strictly lower priority gives way; equal priority refuses the new
			// sound. The filter, by contrast, may also be taken at equal priority.
			findLowestPriorityVoice(p);
			if (round >= 8 || _lowestVoice < 0 || _lowestPriority >= p)
				return -1;
			const int used = _usedVoiceMask, held = _filterHeld;
			// Under this mode a displaced sound of priority 1 is parked instead of dropped.
			_stopMode = kStopDisplace;
			const int victim = _channels[_lowestVoice].s.activeSound;
			if (victim)
				endSound(victim);
			else
				vacateChannel(_lowestVoice);
			if (used == _usedVoiceMask && held == _filterHeld)
				return -1;
		}
	}
	if (_freeVoices < needed)
		return -1;
	_stopMode = kStopOrdinary;
	int cursor = filterLed ? 3 : nextFreeVoice();
	const int main = cursor;
	// The main channel is marked first so that nextFreeVoice does not hand it out again. With all
	// voices free and flags 0x22, main is voice 2, bit 1 gets voice 1 and bit 5 the filter; their
	// offsets are at 6 and 8, and the main part begins at 10.
	assignChannel(main, p);
	int pos = 6;
	for (int bit = 0; bit < 6; ++bit) {
		if (!(f & (1 << bit)))
			continue;
		int c;
		if (bit == 5) {
			c = 3;
			assignChannel(3, p);
		} else if (bit == 1 || bit == 3) {
			c = cursor = nextFreeVoice();
			assignChannel(c, p);
		} else {
			c = cursor = cursor + 4;
		}
		readVec6Data(c, pos, d.data, sound);
	}
	_channels[main].startOffset = (uint16)pos;
	_channels[main].pendingSound = sound;
	_restartPending = true;
	return sound;
}

void Player_SID::endSound(int sound) {
	// Idle channels hold 0, so ending sound 0 would match them all.
	if (!sound)
		return;
	// The filter goes before the voices: when parking, suspendChannel(3) clears the slots and must
	// not wipe a voice already saved, and when ending, a parked sound that needs the filter can
	// resume once a voice is vacated.
	for (int c = 3; c >= 0; --c) {
		if (_channels[c].s.activeSound == sound)
			endChannel(c);
	}
	// Stopping the special sound for good also discards its parked state, or it would resume
	// later.
	if (sound == _specialSound && _stopMode == kStopOrdinary) {
		_specialSound = 0;
		_voiceSaved = _pulseSaved = false;
		clearSlots();
	}
}

void Player_SID::endChannel(int c) {
	ChannelState &s = _channels[c].s;
	s.loopCounter = 0;
	// Cleared before vacateChannel, which may put the parked sound into this channel and set the
	// bit again.
	_activeMask &= ~(1 << c);
	if (c >= 4) {
		s.activeSound = 0;
		return;
	}
	if (c == 3) {
		vacateChannel(3);
		return;
	}
	if (_background) {
		vacateChannel(c);
		return;
	}
	_savedReg23 = _reg23;
	// Drops gate and waveform so the voice falls silent. A displaced voice is left alone.
	if (!_songPlaying && _stopMode == kStopOrdinary)
		writeReg(voiceBase(c) + 4, s.control & 0x0E);
	vacateChannel(c);
	// A resumed sound may have changed the routing. If no voice goes through the filter any more,
	// the filter is released too.
	if (_reg23 != _savedReg23 && !(_reg23 & 7) && _filterHeld) {
		vacateChannel(3);
		_channels[3].s.loopCounter = 0;
		_activeMask &= ~(1 << 3);
	}
	ChannelState &pulse = _channels[c + 4].s;
	pulse.loopCounter = 0;
	_activeMask &= ~(1 << (c + 4));
	pulse.activeSound = 0;
}

void Player_SID::vacateChannel(int c) {
	ChannelState &s = _channels[c].s;
	// The state being ended is the parked sound's, swapped in by onTimer, so only the saved marks
	// change and the voice bookkeeping stays.
	if (_background) {
		if (c == 0)
			_voiceSaved = false;
		_pulseSaved = false;
		s.activeSound = 0;
		return;
	}
	if (c == 3) {
		_filterHeld = false;
		if (s.priority == 1 && _stopMode == kStopDisplace)
			suspendChannel(3);
		_channels[3].s.priority = 0;
		_channels[3].s.activeSound = 0;
		return;
	}
	if (c > 3)
		return;
	if (s.priority == 1 && _stopMode == kStopDisplace) {
		suspendChannel(c);
	} else if (s.priority == 1) {
		if (!_songPlaying) {
			s.control &= (byte)~1;
			writeReg(voiceBase(c) + 4, s.control);
		}
	} else if (_specialSound && _voiceSaved && (!_filterSaved || !_filterHeld)) {
		resumeSuspended(c);
		return;
	}
	_channels[c].s.priority = 0;
	_usedVoiceMask &= ~(1 << c);
	recountFreeVoices();
	_channels[c].s.activeSound = 0;
}

void Player_SID::clearSlots() {
	for (ChannelState &slot : _slots)
		slot = ChannelState();
}

// Slot 0 takes the voice, slot 1 its pulse width if that is running, and slot 2 the filter. The
// swap leaves the channel with the slot's old state, which vacateChannel then marks as free.
void Player_SID::suspendChannel(int c) {
	if (c == 3) {
		_savedModeBits = _reg24 & 0x70;
		clearSlots();
		_slotsPrepared = true;
		std::swap(_channels[3].s, _slots[2]);
		_filterSaved = _voiceSaved = true;
		return;
	}
	// If the filter was parked just before, the slots are already prepared and slot 2 must
	// survive.
	if (!_slotsPrepared)
		clearSlots();
	std::swap(_channels[c].s, _slots[0]);
	if (_activeMask & (1 << (c + 4))) {
		std::swap(_channels[c + 4].s, _slots[1]);
		_pulseSaved = true;
	}
	_voiceSaved = true;
}

// The voice may differ from the one the sound was parked from, so registers and routing are set
// for v.
void Player_SID::resumeSuspended(int v) {
	std::swap(_channels[v].s, _slots[0]);
	_activeMask |= 1 << v;
	writeChannelRegisters(v);
	// The gate goes on again so the envelope starts from its attack.
	_channels[v].s.control |= 1;
	writeReg(voiceBase(v) + 4, _channels[v].s.control);
	if (_pulseSaved) {
		std::swap(_channels[v + 4].s, _slots[1]);
		writeChannelRegisters(v + 4);
	}
	if (_filterSaved) {
		std::swap(_channels[3].s, _slots[2]);
		// Resonance is kept and only this voice is routed: a saved 0xF4 with v = 1 becomes 0xF2.
		// Below, the current volume is kept and the saved filter mode put back, so volume 15 with
		// mode 0x10 gives 0x1F.
		_reg23 = (byte)((_savedReg23 & 0xF0) | (1 << v));
		writeReg(23, _reg23);
		_reg24 = (byte)((_reg24 & 0x0F) | _savedModeBits);
		writeReg(24, _reg24);
		writeReg(21, _channels[3].s.value & 0xFF);
		writeReg(22, _channels[3].s.value >> 8);
	} else {
		_reg23 = (byte)(_savedReg23 & ~(1 << v));
		writeReg(23, _reg23);
	}
	_voiceSaved = _pulseSaved = _filterSaved = _slotsPrepared = false;
}

} // namespace Quarn
