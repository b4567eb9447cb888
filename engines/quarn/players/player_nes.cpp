/*
 * Plays sound resources by reading their byte streams frame by frame, 60 frames a second, and
 * turning them into register writes for a sound unit whose output the mixer pulls through
 * readBuffer. The engine thread copies a sound into one of three slots, two for effects and one
 * for music, and runFrame then serves at most one effect slot and the music slot. Slots and
 * channels are shared by both threads and change under the mixer's lock; holdResources settles the
 * resource locks once that lock is let go.
 */
#include "engines/quarn/players/player_nes.h"

#include "common/mutex.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Quarn {

namespace {

enum { kSlotMusic = 2 };

// A frame reads at most this many commands: a stream that loops back without waiting goes on
// at the next frame instead of holding the audio thread.
const int kMaxCommandsPerFrame = 256;

// The channel an instrument plays on and the runState states that start and release its notes. No
// attack in the table is 0, so restartState can use 0 for no note.
struct Instrument {
	int channel, attack, release;
};

const Instrument kInstruments[16] = {
    {0, 5, 15},  // 0
    {0, 3, 0},   // 1
    {0, 6, 0},   // 2
    {0, 8, 9},   // 3
    {0, 11, 0},  // 4
    {0, 1, 20},  // 5
    {0, 1, 21},  // 6
    {1, 26, 0},  // 7
    {1, 22, 0},  // 8
    {1, 6, 0},   // 9
    {2, 4, 27},  // 10
    {2, 23, 27}, // 11
    {1, 2, 15},  // 12
    {3, 16, 15}, // 13
    {3, 14, 15}, // 14
    {3, 13, 15}, // 15
};

// A byte of the slot's stream, -1 past its end.
int streamByte(const NesSoundSlot &s, int offset) {
	const long at = (long)s.dataStart + offset;
	return at >= 0 && at < (long)s.bytes.size() ? s.bytes[at] : -1;
}

} // namespace

// Twelve entries up the period halves, 2032 at 0 and 1016 at 12, so adding 12 to a note raises it
// an octave.
const int Player_NES::kNotePeriods[64] = {2032, 1918, 1810, 1710, 1614, 1523, 1438, 1357, 1281, 1209, 1141, 1077, 1016,
                                          959,  905,  855,  807,  761,  719,  678,  640,  604,  570,  538,  508,  479,
                                          452,  427,  403,  380,  359,  338,  319,  301,  284,  268,  253,  238,  225,
                                          212,  200,  189,  178,  168,  159,  150,  141,  133,  126,  118,  112,  105,
                                          99,   94,   88,   83,   79,   74,   70,   66,   62,   58,   55,   52};

Player_NES::Player_NES(QuarnEngine *vm, Audio::Mixer *mixer)
    : _vm(vm), _mixer(mixer), _rate((int)mixer->getOutputRate()), _samplesPerFrame(std::max(1, _rate / 60)),
      _unit(_rate) {
	// Comes before playStream, since the audio thread may call readBuffer as soon as the stream is
	// registered.
	silence();
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_handle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
}

Player_NES::~Player_NES() {
	stopThenFree(_mixer, _handle, [&] {
		for (int &id : _held) {
			if (id > 0)
				_vm->_res->unlock(rtSound, (ResId)id);
			id = 0;
		}
	});
}

// readBuffer takes no lock of its own and relies on the one the mixer holds while it reads, so
// that lock guards the volume too.
void Player_NES::setMusicVolume(int vol) {
	Common::StackLock lock(_mixer->mutex());
	_volume = CLIP(vol, 0, 255);
}

void Player_NES::freeSlot(NesSoundSlot &s) {
	// The bytes stay: freeing memory is the engine thread's business.
	s.framesLeft = 0;
	s.id = -1;
	s.priority = 0;
}

// Whether a slot that goes before k still plays, in which case the callers leave the unit
// sounding. False for slot 0.
bool Player_NES::lowerSlotBusy(int k) const {
	for (int j = 0; j < k; ++j) {
		if (_slots[j].framesLeft != 0)
			return true;
	}
	return false;
}

// Brings the resource locks in line with the slots: takes a snapshot of the ids, unlocks what has
// left a slot and locks what has come in. _held lists just the locks taken here; 0 means none.
void Player_NES::holdResources() const {
	// The audio thread ends the slots' sounds.
	const std::array<int, 3> ids = readAudioState(_mixer, [&] {
		return std::array<int, 3>{_slots[0].id, _slots[1].id, _slots[2].id};
	});
	// The resource manager's lock comes before the mixer's: applied after it is let go.
	for (int k = 0; k < 3; ++k) {
		if (_held[k] == ids[k])
			continue;
		if (_held[k] > 0)
			_vm->_res->unlock(rtSound, (ResId)_held[k]);
		_held[k] = 0;
		// A resource someone else locked stays theirs to unlock.
		if (ids[k] > 0 && _vm->getResourceAddress(rtSound, ids[k]) && !_vm->_res->isLocked(rtSound, (ResId)ids[k])) {
			_vm->_res->lock(rtSound, (ResId)ids[k]);
			_held[k] = ids[k];
		}
	}
}

void Player_NES::startSound(int nr) {
	// Fetching may load and expire resources, which asks the mixer: before its lock.
	uint32 size;
	const byte *res = soundResource(_vm, nr, size);
	if (!res || size < 4)
		return;
	const int kind = res[2], priority = res[3];
	if (kind != 0 && kind != 1 && kind != 2 && kind != 4)
		return;
	std::vector<byte> bytes(res, res + size);
	int entries = 0;
	if (kind == 2) {
		// A song whose tables pass its end has nothing to play.
		entries = size > 4 ? res[4] : 0;
		// Five header bytes, then an instrument and a note byte for each entry: 3 entries need 11
		// bytes. readMusicStream indexes both tables without a check on the strength of this test.
		if ((uint32)(5 + 2 * entries) > size)
			return;
	}

	{
		Common::StackLock lock(_mixer->mutex());
		const int k = kind == 4 ? 0 : kind;
		NesSoundSlot &s = _slots[k];
		// A sound of kind 4 is refused while music plays. At equal priority the newer sound
		// replaces the older.
		if (kind == 4 && (_slots[kSlotMusic].framesLeft != 0 || priority < s.priority))
			return;
		if (s.priority > priority)
			return;
		s.priority = priority;
		s.id = nr;
		s.bytes.swap(bytes);
		// Offset 2 from dataStart 2 is byte 4, the first after the header, and also where command
		// 254 jumps back to.
		s.dataStart = 2;
		s.offset = 2;
		s.framesLeft = 1;
		if (kind == 4 || !lowerSlotBusy(k))
			silence();
		if (kind == 2) {
			_entries = entries;
			_instrumentList = 5;
			_noteList = 5 + entries;
			s.dataStart = 5 + 2 * entries;
			s.offset = 0;
			// Forgets the old song's notes, or the end of an effect would strike them up in the
			// new one.
			for (NesMusicChannel &ch : _channels)
				ch.restartState = 0;
		}
	}
	// The old bytes go here, outside the mixer's lock.
	bytes.clear();
	holdResources();
}

void Player_NES::stopSound(int nr) {
	if (nr == -1)
		return;
	{
		Common::StackLock lock(_mixer->mutex());
		for (int k = 0; k < 3; ++k) {
			if (_slots[k].id != nr)
				continue;
			freeSlot(_slots[k]);
			_effectOutput = false;
			if (!lowerSlotBusy(k))
				silence();
		}
	}
	holdResources();
}

void Player_NES::stopAllSounds() {
	{
		Common::StackLock lock(_mixer->mutex());
		_chirpHold = false;
		for (NesSoundSlot &s : _slots)
			freeSlot(s);
		_effectOutput = false;
		silence();
	}
	holdResources();
}

int Player_NES::getSoundStatus(int nr) const {
	// Free slots carry -1, which is no sound.
	if (nr == -1)
		return 0;
	const bool playing = readAudioState(_mixer, [&] {
		bool any = false;
		for (const NesSoundSlot &s : _slots)
			any = any || s.id == nr;
		return any;
	});
	// The front end asks every frame: a sound the audio thread ended lets go of its resource.
	holdResources();
	return playing ? 1 : 0;
}

// Builds an effect stream and puts it into slot 0 whatever plays there. Each record becomes a
// five-byte register command and a two-byte wait, with one 255 to end them all. The id -2 is no
// resource, so holdResources locks nothing for it.
void Player_NES::startTitleChirp(const byte *records) {
	std::vector<byte> chirp;
	chirp.reserve(kChirpRecords * 7 + 1);
	for (int r = 0; r < kChirpRecords; ++r) {
		const byte *rec = records + r * kChirpRecordSize;
		chirp.insert(chirp.end(), {rec[0], rec[1], rec[2], rec[3], rec[4], 16, rec[5]});
	}
	chirp.push_back(255);
	{
		Common::StackLock lock(_mixer->mutex());
		_chirpHold = true;
		NesSoundSlot &s = _slots[0];
		s.bytes.swap(chirp);
		s.dataStart = 0;
		s.offset = 0;
		s.priority = 10;
		s.framesLeft = 1;
		s.id = -2;
		silence();
		_effectOutput = true;
	}
	chirp.clear();
	holdResources();
}

// Rendering stops at each frame's end, so register writes fall on the same sample whatever the
// buffer size. At 44100 Hz a frame has 735 samples: a first call for 1000 renders 735, runs a
// frame and renders 265.
int Player_NES::readBuffer(int16 *buffer, const int numSamples) {
	// The unit renders up to the next frame's writes at a time.
	for (int i = 0; i < numSamples;) {
		const int n = std::min(numSamples - i, std::max(1, _samplesPerFrame - _sampleCount));
		_unit.render(buffer + i, n);
		for (int k = i; k < i + n; ++k)
			buffer[k] = (int16)((int)buffer[k] * _volume / 255);
		i += n;
		_sampleCount += n;
		if (_sampleCount >= _samplesPerFrame) {
			_sampleCount = 0;
			runFrame();
		}
	}
	return numSamples;
}

void Player_NES::runFrame() {
	// One effect slot a frame: slot 1 waits while slot 0 plays.
	if (_slots[0].framesLeft != 0)
		effectFrame(0);
	else if (_slots[1].framesLeft != 0)
		effectFrame(1);
	musicFrame();
}

// Counts the slot's wait down and at 0 runs commands up to the next wait or the end. 0 to 15 takes
// four register values, 16 to 253 a frame count, 254 starts over and 255 ends the sound. Command 5
// writes registers 4 to 7, as 5 >> 2 is channel 1.
void Player_NES::effectFrame(int k) {
	NesSoundSlot &s = _slots[k];
	// Worked out now, because freeSlot overwrites the id.
	const bool chirpHold = k == 0 && s.id == -2 && _chirpHold;
	if (--s.framesLeft != 0)
		return;
	for (int n = 0; n < kMaxCommandsPerFrame; ++n) {
		const int c = streamByte(s, s.offset);
		if (c >= 0 && c <= 15) {
			int values[4];
			bool whole = true;
			for (int i = 0; i < 4; ++i) {
				values[i] = streamByte(s, s.offset + 1 + i);
				whole = whole && values[i] >= 0;
			}
			if (whole) {
				const int channel = c >> 2;
				enableChannel(channel);
				_effectOutput = true;
				for (int i = 0; i < 4; ++i)
					_unit.write(4 * channel + i, values[i]);
				s.offset += 5;
				continue;
			}
		} else if (c == 254) {
			s.offset = 2;
			continue;
		} else if (c >= 16 && c <= 253) {
			const int wait = streamByte(s, s.offset + 1);
			if (wait >= 0) {
				s.framesLeft = wait;
				s.offset += 2;
				return;
			}
		}
		// 255, or a command cut off by the stream's end.
		freeSlot(s);
		_effectOutput = false;
		// The chirp ends without silence(), which leaves the registers as its last command set
		// them.
		if (chirpHold)
			_chirpHold = false;
		else
			silence();
		if (k == 0 && _slots[1].framesLeft != 0) {
			// Slot 1 stood still meanwhile. It reads on at the next frame instead of waiting out
			// its old count, and _effectOutput stays true so that the music does not take its
			// notes up in between.
			_slots[1].framesLeft = 1;
			_effectOutput = true;
		}
		return;
	}
	s.framesLeft = 1;
}

void Player_NES::musicFrame() {
	NesSoundSlot &m = _slots[kSlotMusic];
	if (m.framesLeft == 0)
		return;
	if (_effectOutputBefore && !_effectOutput) {
		// An effect has ended: the pulses take their notes up again.
		for (int c = 1; c >= 0; --c) {
			NesMusicChannel &ch = _channels[c];
			if (ch.restartState != 0) {
				// Set before the stream is read, so a note or release that arrives on this frame
				// overrides it.
				ch.state = ch.restartState;
				ch.frameDelay = 1;
			}
		}
	}
	_effectOutputBefore = _effectOutput;

	if (--m.framesLeft == 0)
		readMusicStream();

	const bool effectBusy = _slots[0].framesLeft != 0 || _slots[1].framesLeft != 0;
	for (int c = 3; c >= 0; --c) {
		NesMusicChannel &ch = _channels[c];
		// The song's stream runs on under an effect while its channels write nothing. restartState
		// keeps the latest note, so the pulses return at the song's present place.
		if (effectBusy) {
			ch.volume = 0;
			ch.frameDelay = 0;
			continue;
		}
		if (ch.frameDelay != 0 && --ch.frameDelay == 0 && ch.state >= 0 && ch.state <= 27)
			runState(c, ch);
		// Volume is kept in eighths: 0 to 127 shifted right by 3 gives the register 0 to 15. From
		// 111 a step of -10 reaches 0 in 12 frames.
		ch.volume = CLIP(ch.volume + ch.volumeStep, 0, 127);
		_unit.write(4 * c, (ch.volume >> 3) | ch.flags);
	}
}

// The meaning of a byte depends on the number of entries. With 10, bytes 0 to 9 start a note, 10
// to 25 release instruments 0 to 15, and 30 waits 4 frames; the entry test comes first.
void Player_NES::readMusicStream() {
	NesSoundSlot &m = _slots[kSlotMusic];
	const int n = _entries;
	for (int count = 0; count < kMaxCommandsPerFrame; ++count) {
		const int b = streamByte(m, m.offset);
		if (b < 0) {
			// A read past the song's bytes ends it.
			freeSlot(m);
			return;
		}
		++m.offset;
		if (b < n) {
			const int i = m.bytes[_instrumentList + b];
			// Instruments past the table are skipped.
			if (i > 15)
				continue;
			NesMusicChannel &ch = _channels[kInstruments[i].channel];
			ch.frameDelay = 1;
			ch.note = m.bytes[_noteList + b];
			ch.state = ch.restartState = kInstruments[i].attack;
		} else if (b < n + 16) {
			const Instrument &in = kInstruments[b - n];
			NesMusicChannel &ch = _channels[in.channel];
			ch.state = in.release;
			// A released note must not come back when an effect ends.
			ch.restartState = 0;
			ch.frameDelay = 1;
		} else if (b == 254) {
			m.offset = 0;
		} else if (b == 255) {
			freeSlot(m);
			return;
		} else {
			m.framesLeft = b - n - 16;
			return;
		}
	}
	m.framesLeft = 1;
}

void Player_NES::writePeriod(int c, int note) {
	// Notes whose period lies outside the table are skipped.
	if (note < 0 || note > 63)
		return;
	_unit.write(4 * c + 2, kNotePeriods[note] & 0xFF);
	_unit.write(4 * c + 3, kNotePeriods[note] >> 8);
}

// Runs one step of a channel's note. then() names the next state and its delay in frames; with a
// delay of 0 that state does not follow by itself, so then(0, 0) leaves the note as it is until
// the stream or an effect's end sets a new delay.
void Player_NES::runState(int c, NesMusicChannel &ch) {
	const int r0 = 4 * c, r1 = r0 + 1, r2 = r0 + 2, r3 = r0 + 3;
	// A note's start: its flags, full volume, its sweep, the channel enabled and the period.
	auto attack = [&](int flags, int sweep) {
		ch.flags = flags;
		ch.volume = 111;
		ch.volumeStep = 0;
		// Only for the moment: musicFrame writes the real volume and flags once the state is done.
		_unit.write(r0, 0);
		_unit.write(r1, sweep);
		enableChannel(c);
		writePeriod(c, ch.note);
	};
	// The noise's strike: its period index and a length restart.
	auto noise = [&](int volumeStep) {
		ch.flags = 0x30;
		ch.volume = 95;
		ch.volumeStep = volumeStep;
		_unit.write(r0, 0);
		enableChannel(c);
		_unit.write(r2, ch.note & 15);
		_unit.write(r3, 0xFF);
	};
	auto then = [&](int state, int delay) {
		ch.state = state;
		ch.frameDelay = delay;
	};

	switch (ch.state) {
		case 0:
		case 19:
			ch.volumeStep = -10;
			break;
		case 1:
		case 3:
		case 8:
			attack(0x30, 0x7F);
			then(255, 0);
			break;
		case 2:
			attack(0xB0, 0x84);
			then(255, 0);
			break;
		case 4:
			attack(0x80, 0x7F);
			then(23, 3);
			break;
		case 5:
			ch.volume = 111;
			ch.volumeStep = -15;
			ch.flags = 0xF0;
			_unit.write(r1, 0x7F);
			enableChannel(c);
			writePeriod(c, ch.note);
			then(255, 0);
			break;
		case 6:
			// Starts two octaves up and drops one after three frames. The raised note stays in
			// ch.note, from which state 7 subtracts.
			ch.note += 24;
			attack(0x80, 0x7F);
			then(7, 3);
			break;
		case 7:
			writePeriod(c, ch.note - 12);
			then(255, 0);
			break;
		case 9:
			ch.volumeStep = -2;
			_unit.write(r1, 0x7F);
			writePeriod(c, ch.note);
			then(10, 5);
			break;
		case 10:
			_unit.write(r1, 0x86);
			writePeriod(c, ch.note);
			then(9, 8);
			break;
		case 11:
			attack(0x70, 0x7F);
			then(12, 3);
			break;
		case 12:
			ch.flags = 0xB0;
			then(0, 0);
			break;
		case 13:
			noise(-22);
			then(0, 0);
			break;
		case 14:
			noise(-6);
			then(0, 0);
			break;
		case 15:
			then(0, 0);
			break;
		case 16:
			noise(-6);
			then(17, 2);
			break;
		case 17:
			_unit.write(r2, ch.note & 15);
			_unit.write(r3, 0xFF);
			then(18, 2);
			break;
		case 18:
			// States 17 and 18 swap the noise between two period indices every two frames. The
			// mask wraps the raised one: 14 gives 1.
			_unit.write(r2, (ch.note + 3) & 15);
			_unit.write(r3, 0xFF);
			then(17, 2);
			break;
		case 20:
			ch.volumeStep = -12;
			_unit.write(r1, 0x8C);
			then(255, 0);
			break;
		case 21:
			ch.volumeStep = -12;
			_unit.write(r1, 0x84);
			then(255, 0);
			break;
		case 22:
			attack(0x30, 0x7F);
			then(24, 3);
			break;
		case 23:
			ch.note += 12;
			attack(0x80, 0x7F);
			then(0, 0);
			break;
		case 24:
			ch.flags = 0x70;
			then(25, 3);
			break;
		case 25:
			ch.flags = 0xB0;
			then(0, 0);
			break;
		case 26:
			attack(0x70, 0x7F);
			then(0, 0);
			break;
		case 27:
			ch.volumeStep = -10;
			ch.flags = 0;
			break;
		default:
			break;
	}
}

} // namespace Quarn
