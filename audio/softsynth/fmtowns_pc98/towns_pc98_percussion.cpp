/*
 * Mixes six ADPCM percussion samples into a stereo block, the same value on both sides. writeReg()
 * starts or stops instruments and sets levels, nextTick() works out how many clock ticks are due
 * with each output sample, and tick() scales the current decoded sample and fetches a new byte on
 * every second tick. The instruments point into the caller's data and copy nothing, so that block
 * must outlive the object.
 */
#include "audio/softsynth/fmtowns_pc98/towns_pc98_percussion.h"

#include <algorithm>

const int16 TownsPC98_RhythmAdpcm::kStep[49] = {16,  17,  19,  21,  23,  25,   28,   31,   34,   37,  41,  45,  50,
                                                55,  60,  66,  73,  80,  88,   97,   107,  118,  130, 143, 157, 173,
                                                190, 209, 230, 253, 279, 307,  337,  371,  408,  449, 494, 544, 598,
                                                658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};

const int8 TownsPC98_RhythmAdpcm::kAdjust[8] = {-1, -1, -1, -1, 2, 5, 7, 9};

int16 TownsPC98_RhythmAdpcm::decode(uint8 nibble) {
	// The factor is an odd number from 1 to 15, so even low bits of 0 give a step. At stepIndex 0,
	// low bits of 7 give 16 * 15 >> 3 = 30, and the index then rises to 9.
	const int32 d = (kStep[stepIndex] * (2 * (nibble & 7) + 1)) >> 3;
	int32 s = (nibble & 8) ? sample + d : sample - d;
	sample = (int16)std::max(-2048, std::min(2047, s));
	stepIndex = (uint8)std::max(0, std::min(48, stepIndex + kAdjust[nibble & 7]));
	return sample;
}

TownsPC98_FmSynthPercussionSource::TownsPC98_FmSynthPercussionSource(const uint8 *data, uint32 dataSize, int rateShift)
    : _ticks(48 >> rateShift, 144) {
	for (int i = 0; i < 6; ++i) {
		Instrument &r = _rhythm[i];
		if (!data || dataSize < 24) {
			r.start = r.end = r.pos = nullptr;
			continue;
		}
		// Clamping the offset first keeps the unsigned dataSize - offset from wrapping: in an
		// 8216-byte block, offset 8000 with size 500 is cut to 216.
		const uint32 offset = std::min<uint32>((uint32)(data[4 * i] << 8 | data[4 * i + 1]), dataSize);
		const uint32 size = std::min<uint32>((uint32)(data[4 * i + 2] << 8 | data[4 * i + 3]), dataSize - offset);
		r.start = data + offset;
		r.end = r.start + size;
	}
	reset();
}

void TownsPC98_FmSynthPercussionSource::reset() {
	_totalLevel = 63;
	_ticks.accumulator = 0;
	for (Instrument &r : _rhythm) {
		r.pos = r.start;
		r.playing = false;
		r.level = 0;
		r.adpcm = TownsPC98_RhythmAdpcm();
		r.samples[0] = r.samples[1] = 0;
		r.toggle = 0;
		r.out = 0;
	}
}

void TownsPC98_FmSynthPercussionSource::writeReg(uint8 address, uint8 value) {
	if (address == 0) {
		for (int i = 0; i < 6; ++i) {
			if (!(value & (1 << i)))
				continue;
			Instrument &r = _rhythm[i];
			if (value & 0x80) {
				r.playing = false;
				continue;
			}
			r.pos = r.start;
			r.adpcm = TownsPC98_RhythmAdpcm();
			r.samples[0] = r.samples[1] = 0;
			r.toggle = 0;
			r.out = 0;
			// An empty entry must not start, because tick() reads a byte before it compares pos
			// with end.
			r.playing = r.start != r.end;
		}
	} else if (address == 1) {
		_totalLevel = (uint8)(~value & 0x3F);
	} else if (address >= 8 && address <= 0x0D) {
		_rhythm[address - 8].level = (uint8)(~value & 0x1F);
	}
}

void TownsPC98_FmSynthPercussionSource::tick() {
	for (Instrument &r : _rhythm) {
		if (!r.playing)
			continue;
		const int a = _totalLevel + r.level;
		const int32 current = r.samples[r.toggle];
		// Both levels are attenuations, and 8 steps halve the output: a sample of 1000 gives 7500
		// at a = 0 and 3748 at a = 8. The total level of 63 set by reset() mutes everything.
		r.out = a > 62 ? 0 : (int16)((((15 - (a & 7)) * current) >> ((a >> 3) + 1)) & ~3);
		if (r.toggle) {
			const uint8 byte = *r.pos++;
			r.samples[0] = r.adpcm.decode(byte & 0x0F);
			r.samples[1] = r.adpcm.decode(byte >> 4);
			if (r.pos >= r.end)
				r.playing = false;
		}
		r.toggle ^= 1;
	}
}

void TownsPC98_FmSynthPercussionSource::nextTick(int32 *buffer, uint32 bufferSize) {
	for (uint32 i = 0; i < bufferSize; ++i) {
		for (int n = _ticks.advance(); n > 0; --n)
			tick();
		int32 sum = 0;
		for (const Instrument &r : _rhythm)
			if (r.playing)
				sum += r.out;
		sum = _volume.scale(sum * 2, 1);
		buffer[2 * i] += sum;
		buffer[2 * i + 1] += sum;
	}
}
