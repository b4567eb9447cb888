/*
 * Generates three square-wave channels that share one noise source and one envelope, and adds
 * their sum to both sides of a stereo block. writeReg() only queues a value; tick() steps the
 * noise, tone and envelope counters and then empties the queue through applyRegister(). nextTick()
 * runs the ticks due, on average 4.5 per sample at a rateShift of 0 (432 / 96), before it looks up
 * the amplitudes. The _reg table points at fields of this same object, so a copy would write into
 * the original's registers.
 */
#include "audio/softsynth/fmtowns_pc98/towns_pc98_squarewave.h"

#include "common/textconsole.h"

#include <algorithm>

void TownsPC98_FmSynthSquareWaveSource::volumeTables(int32 *volume16, int32 *envelope32) {
	// Resistances of the output stage; each level is its share against the load.
	static const float kVolume[16] = {73770, 37586, 27458, 21451, 15864, 12371, 8922, 6796,
	                                  4763,  3521,  2403,  1737,  1123,  762,   438,  251};
	static const float kEnvelope[32] = {103350, 73770, 52657, 37586, 32125, 27458, 24269, 21451, 18447, 15864, 14009,
	                                    12371,  10506, 8922,  7787,  6796,  5689,  4763,  4095,  3521,  2909,  2403,
	                                    2043,   1737,  1397,  1123,  925,   762,   578,   438,   332,   251};
	auto level = [](float v) {
		// A smaller resistance is louder. The largest in kVolume, 73770, still gives about 196, so
		// entry 0 is quiet but not zero.
		const float a = 1.0f / v;
		const float sum = (a + 0.0012484394f) + 0.001f;
		return (int32)(a / sum * 32767.0f);
	};
	for (int i = 0; i < 16; ++i)
		volume16[i] = level(kVolume[i]);
	for (int i = 0; i < 32; ++i)
		envelope32[i] = level(kEnvelope[i]);
}

TownsPC98_FmSynthSquareWaveSource::TownsPC98_FmSynthSquareWaveSource(int rateShift)
    : _ticks((48 >> rateShift) * 9, 96) {
	volumeTables(_volumeTable, _envelopeTable);
	for (int i = 0; i < 3; ++i) {
		_reg[2 * i] = &_channels[i].fine;
		_reg[2 * i + 1] = &_channels[i].coarse;
		_reg[8 + i] = &_channels[i].volume;
	}
	_reg[6] = &_noisePeriod;
	_reg[7] = &_mixer;
	_reg[11] = &_envFine;
	_reg[12] = &_envCoarse;
	_reg[13] = &_envShape;
	reset();
}

void TownsPC98_FmSynthSquareWaveSource::reset() {
	_queued = 0;
	// The seed must not be 0: the feedback would then stay 0 and the noise would never change.
	_noiseGenerator = 1;
	_noiseOutput = 1;
	_noiseCounter = 0;
	_envState = 31;
	_envOut = 31;
	_attackInvert = 0;
	_envRunning = true;
	_envContinue = _envAlternate = false;
	_envCounter = 0;
	_ticks.accumulator = 0;
	for (Channel &c : _channels) {
		c.counter = 0;
		c.tone = c.sample = 0;
	}
	for (uint8 *r : _reg)
		*r = 0;
	// This bypasses the queue so that it holds at once. Bits 0-5 switch tone and noise off when
	// set, which leaves each channel's sample at a constant 1; the volume of 0 keeps it silent.
	applyRegister(7, 0xBF);
}

void TownsPC98_FmSynthSquareWaveSource::writeReg(uint8 address, uint8 value) {
	if (address > 13) {
		warning("TownsPC98_FmSynthSquareWaveSource: unsupported reg address: %d", address);
		return;
	}
	// Only the latest pending write to the address counts, so 1, 2, 1 keeps all three. Values
	// already applied are not compared, so writing the same shape to register 13 after a tick
	// still restarts the envelope.
	for (int i = _queued - 1; i >= 0; --i) {
		if (_queue[i].address == address) {
			if (_queue[i].value == value)
				return;
			break;
		}
	}
	if (_queued == 32) {
		warning("TownsPC98_FmSynthSquareWaveSource: event buffer overflow");
		_queued = 0;
	}
	_queue[_queued++] = {value, address};
}

void TownsPC98_FmSynthSquareWaveSource::applyRegister(uint8 address, uint8 value) {
	*_reg[address] = value;
	if (address != 13)
		return;
	_attackInvert = (value & 4) ? 31 : 0;
	_envContinue = (value & 8) && !(value & 1);
	// Without bit 3 the envelope runs once and must end at 0. A rising shape such as 4 ends with
	// _envState 0 and an output of 31, so the inversion is flipped to bring it down to 0.
	_envAlternate = (value & 8) ? (value & 2) != 0 : _attackInvert != 0;
	_envState = 31;
	_envRunning = true;
	_envOut = (value & 4) ? 0 : 31;
}

void TownsPC98_FmSynthSquareWaveSource::tick() {
	// Counters reach their period with >=: a period of 0 acts as 1 instead of never.
	if (++_noiseCounter >= (_noisePeriod & 0x1F)) {
		_noiseCounter = 0;
		// The output flips when the bit about to arrive differs from bit 0, so it stays equal to
		// bit 0 of the generator.
		if ((_noiseGenerator ^ (_noiseGenerator >> 1)) & 1)
			_noiseOutput ^= 1;
		_noiseGenerator = (_noiseGenerator >> 1) | (((_noiseGenerator ^ (_noiseGenerator >> 3)) & 1) << 16);
	}

	for (int n = 0; n < 3; ++n) {
		Channel &c = _channels[n];
		if (++c.counter >= (((c.coarse & 0x0F) << 8) | c.fine)) {
			c.counter = 0;
			c.tone ^= 1;
		}
		c.sample = (uint8)((((_mixer >> (3 + n)) & 1) | _noiseOutput) & (((_mixer >> n) & 1) | c.tone));
	}

	if (_envRunning) {
		if (++_envCounter >= ((_envCoarse << 8) | _envFine)) {
			_envCounter = 0;
			if (_envState == 0) {
				if (_envAlternate)
					_attackInvert ^= 31;
				if (_envContinue) {
					_envState = 31;
				} else {
					_envRunning = false;
				}
			} else {
				--_envState;
			}
		}
		_envOut = _attackInvert ^ _envState;
	}

	// Writes land after the counters have stepped: a new period first counts in the next tick,
	// while a new volume already applies to the sample nextTick() is about to add.
	for (int i = 0; i < _queued; ++i)
		applyRegister(_queue[i].address, _queue[i].value);
	_queued = 0;
}

void TownsPC98_FmSynthSquareWaveSource::nextTick(int32 *buffer, uint32 bufferSize) {
	for (uint32 i = 0; i < bufferSize; ++i) {
		for (int n = _ticks.advance(); n > 0; --n)
			tick();

		int32 sum = 0;
		for (int n = 0; n < 3; ++n) {
			const Channel &c = _channels[n];
			if (!c.volume)
				continue;
			int32 e;
			if (c.volume & 0x10)
				e = _envelopeTable[c.sample ? _envOut : 0];
			else
				e = _volumeTable[c.sample ? (c.volume & 0x0F) : 0];
			sum += _volume.scale(e, 1u << n);
		}
		sum = sum * _outputLevel / 256;
		buffer[2 * i] += sum;
		buffer[2 * i + 1] += sum;
	}
}
