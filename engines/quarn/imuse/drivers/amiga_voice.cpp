// One of the four voices of the Amiga iMUSE driver: a note's sample on one Paula voice, its period
// for any pitch, its envelope, and the hardware's habit of starting a sample and taking its loop
// a couple of ticks apart.

#include "common/textconsole.h"
#include "engines/quarn/imuse/drivers/amiga.h"

#include <cassert>

namespace Quarn {

namespace {

// The equal-tempered ratios from 1 to 2 in 1/16384.
const uint16 kPeriodTable[13] = {16384, 17358, 18391, 19483, 20642, 21869, 23170,
                                 24548, 26008, 27554, 29193, 30928, 32768};

// Eight words of silence: the repeat of samples that do not loop.
const int8 kSilence[16] = {};

// Level 31 gives the full volume and level 0 silence: volume 40 at level 15 is 16 * 40 >> 5 = 20.
const struct VolumeTable {
	byte v[64][32];
	VolumeTable() {
		for (int vol = 0; vol < 64; ++vol) {
			v[vol][0] = 0;
			for (int j = 1; j < 32; ++j)
				v[vol][j] = (byte)(((j + 1) * vol) >> 5);
		}
	}
} kVolumeTable;

} // namespace

SoundChannel_Amiga::SoundChannel_Amiga(IMuseDriver_Amiga *driver, int id, Instrument_Amiga *bank)
    : _driver(driver), _bank(bank), _id((byte)id) {
	assert(id > -1 && id < 4);
}

byte SoundChannel_Amiga::tableVolume(byte volume, byte level) {
	return kVolumeTable.v[volume & 63][level & 31];
}

// Moves the base octave until the note lies 0 to 11 semitones above it, halving or doubling the
// period each time, then interpolates between two table ratios. For base note 60 at period 428,
// pitch 67 * 128 gives 21869 * 3424 >> 18 = 285; half a semitone higher it is 277.
uint16 SoundChannel_Amiga::periodOfPitch(int16 pitch, byte baseNote, uint16 basePeriod) {
	const int note = pitch >> 7, fraction = pitch & 127;
	int s = baseNote;
	// Eight times the period keeps three more bits through the halvings. The shift by 18 removes
	// them, the table's 14 bits and the doubling in its upper entries.
	uint16 e = (uint16)(basePeriod * 8);
	if (note >= s + 12) {
		s += 12;
		e >>= 1;
		while (note >= s + 12) {
			s += 12;
			e >>= 1;
		}
	} else {
		while (note < s) {
			s -= 12;
			e = (uint16)(e << 1);
		}
	}
	const int k = note - s;
	uint32 period = (((kPeriodTable[12 - k] * (uint32)e) >> 18) * (uint32)(128 - fraction) +
	                 ((kPeriodTable[11 - k] * (uint32)e) >> 18) * (uint32)fraction) >>
	                7;
	if (period == 0)
		return 124;
	// Periods below 124 are doubled, so a note too high sounds in a lower octave: 100 becomes 200.
	while (period < 124)
		period <<= 1;
	return (uint16)period;
}

const Instrument_Amiga::Sample &SoundChannel_Amiga::sample() const {
	return _bank[_instrument].samples[_sampleIndex];
}

void SoundChannel_Amiga::reset() {
	_driver->disableChannel(_id);
	_driver->setChannelSampleStart(_id, nullptr, 0);
	_driver->setChannelSampleLen(_id, 0);
	_driver->setChannelVolume(_id, 0);
	// Otherwise updateStart could still enable the voice or hand the chip a repeat from freed
	// data.
	_countdown = 0;
	_direction = 0;
	_decayPending = false;
	_repeat = _release = nullptr;
	_repeatWords = _releaseWords = 0;
	_instrument = 128;
	_sampleIndex = 0;
	_level = _target = 0;
}

void SoundChannel_Amiga::noteOn(byte note, byte volume, byte program, int8 transpose, int16 pitchOffset) {
	const bool own = program < 128 && _bank[program].numSamples > 0 && !_bank[program].samples[0].data.empty();
	_instrument = own ? program : 128;
	const Instrument_Amiga &ins = _bank[_instrument];
	_note = note;
	_sampleIndex = 0;
	_held = false;
	if (ins.numSamples > 1) {
		// The key includes transposition and whole semitones of bend. The first matching range
		// wins; with no match sample 0 stays.
		const int key = note + transpose + (pitchOffset >> 7);
		for (int i = 0; i < ins.numSamples; ++i) {
			if (ins.samples[i].lowKey <= key && key <= ins.samples[i].highKey) {
				_sampleIndex = (byte)i;
				break;
			}
		}
	}

	// Only silences and prepares the chip; the sound starts in updateStart.
	_driver->disableChannel(_id);
	_decayPending = false;
	_driver->setChannelVolume(_id, 0);
	_level = _target = 0;
	_volume = volume >> 1;
	_direction = 0;
	// Without this, noteOff could play the previous note's tail.
	_release = nullptr;
	_releaseWords = 0;

	const Instrument_Amiga::Sample &s = sample();
	// The voice stays silent but belongs to its channel until the note is let go.
	if (s.type > 1 || s.type < 0 || s.data.empty())
		return;
	const int8 *data = s.data.data();
	const uint16 period = periodOfPitch((int16)((note + transpose) * 128 + pitchOffset), s.baseNote, s.basePeriod);
	if (s.type == 1) {
		_driver->setChannelSampleStart(_id, data, s.length);
		_driver->setChannelSampleLen(_id, s.length / 2);
		_repeat = kSilence;
		_repeatWords = sizeof(kSilence) / 2;
	} else {
		// The loader keeps the loop inside the sample.
		const uint32 first = s.loopEnd ? s.loopEnd : s.length;
		// The first pass runs from the beginning to the loop's end. With length 1000 and loop 200
		// to 600 it plays 300 words, repeats 200 words from byte 200, and keeps the 200 words from
		// byte 600 for noteOff.
		_driver->setChannelSampleStart(_id, data, first);
		_driver->setChannelSampleLen(_id, first / 2);
		_repeat = data + s.loopStart;
		_repeatWords = (uint16)((first - s.loopStart) / 2);
		if (s.loopEnd && s.loopEnd < s.length) {
			_release = data + s.loopEnd;
			_releaseWords = (uint16)((s.length - s.loopEnd) / 2);
		}
	}
	_driver->setChannelPeriod(_id, (int16)period);
	// The chip is enabled on the second updateStart from here and given the repeat two ticks
	// later.
	_countdown = 4;
}

void SoundChannel_Amiga::noteOff() {
	_decayPending = false;
	// The tail plays once and then gives way to silence. A countdown of 2 passes over the enabling
	// step, so the attack does not begin again.
	if (_release && _releaseWords) {
		_driver->setChannelSampleStart(_id, _release, (uint32)_releaseWords * 2);
		_driver->setChannelSampleLen(_id, _releaseWords);
		_repeat = kSilence;
		_repeatWords = sizeof(kSilence) / 2;
		_countdown = 2;
	} else {
		// A note let go before its start tick is thus never enabled.
		_countdown = 0;
	}
	if (sample().releaseFlag)
		ramp(0, sample().releaseTime);
}

void SoundChannel_Amiga::setVolume(byte volume) {
	_volume = volume >> 1;
	_driver->setChannelVolume(_id, tableVolume(_volume, _level));
}

// The sample chosen at noteOn stays, even when the new pitch leaves its key range.
void SoundChannel_Amiga::transposePitchBend(int8 transpose, int16 pitchOffset) {
	const Instrument_Amiga::Sample &s = sample();
	const int16 pitch = (int16)((_note + transpose) * 128 + pitchOffset);
	_driver->setChannelPeriod(_id, (int16)periodOfPitch(pitch, s.baseNote, s.basePeriod));
}

// Spreads the level change over _rate ticks: a time of 300 gives 300 * 1024 / 5500 = 55 ticks,
// about 0.3 seconds. A time of 5 gives 0, and the ramp completes in one update.
void SoundChannel_Amiga::ramp(byte target, int16 time) {
	_decayPending = false;
	if (!time) {
		_level = target;
		_driver->setChannelVolume(_id, tableVolume(_volume, target));
		_direction = 0;
		return;
	}
	_target = target;
	_step = (byte)(_level > target ? _level - target : target - _level);
	_accumulator = _counter = 0;
	_rate = (uint16)((time * 1024) / IMuseDriver_Amiga::kTick);
	_direction = _level < target ? 1 : -1;
}

void SoundChannel_Amiga::endRamp() {
	_direction = 0;
	// ramp clears _decayPending, so the decay follows the attack just once.
	if (_decayPending)
		ramp(sustainTarget(), sample().decayTime);
}

byte SoundChannel_Amiga::sustainTarget() const {
	const int level = sample().sustainLevel / 2;
	// Levels above 31 would wrap round in tableVolume; a sustain of 64 would turn silent.
	return (byte)(level < 0 ? 0 : level > 31 ? 31 : level);
}

void SoundChannel_Amiga::updateEnvelope() {
	if (!_direction)
		return;
	// A ramp that has nowhere to go ends at once rather than never.
	if (!_step) {
		_driver->setChannelVolume(_id, tableVolume(_volume, _level));
		endRamp();
		return;
	}
	// Each tick adds the whole distance, and each level passed costs _rate. From 31 to 0 at rate
	// 55, the counter reads 31, 62, 93 and the accumulator 55, 110, 110: the level falls on the
	// first two ticks and rests on the third.
	_counter += _step;
	while (_accumulator < _counter) {
		if (_level == _target) {
			_driver->setChannelVolume(_id, tableVolume(_volume, _level));
			endRamp();
			return;
		}
		_level = (byte)(_level + _direction);
		_accumulator += _rate;
		if (_accumulator >= _counter) {
			_driver->setChannelVolume(_id, tableVolume(_volume, _level));
			if (_level == _target)
				endRamp();
			return;
		}
	}
}

void SoundChannel_Amiga::updateStart() {
	if (!_countdown)
		return;
	const byte was = _countdown--;
	if (was == 3) {
		_driver->enableChannel(_id);
		const Instrument_Amiga::Sample &s = sample();
		// With a decay time the attack rises to 31 and then falls to the sustain level; without
		// one it goes straight there.
		if (s.decayTime) {
			ramp(31, s.attackTime);
			// Set after the call, since ramp clears the flag.
			if (s.attackTime)
				_decayPending = true;
		} else {
			ramp(sustainTarget(), s.attackTime);
		}
		if (s.decayTime && !s.attackTime)
			ramp(sustainTarget(), s.decayTime);
	} else if (was == 1) {
		// Paula takes a new start and length when the running pass ends, so this becomes the loop
		// without cutting the first pass.
		_driver->setChannelSampleStart(_id, _repeat, (uint32)_repeatWords * 2);
		_driver->setChannelSampleLen(_id, _repeatWords);
	}
}

} // namespace Quarn
