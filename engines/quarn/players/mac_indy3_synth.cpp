/*
 * Two software synthesizers that add their samples to the caller's buffer, both controlled through
 * send() and drained by feed(). The first sums up to four looping wave tables, each with its own
 * phase, for a set number of frames. The second plays one square wave from a queue: send() merges
 * repeated values into notes measured in frames, and feed() takes the next note at a frame
 * boundary. Its start() must come first, or values are not queued. Changes made by start(), stop()
 * and send() happen under _mixerLock.
 */
#include "engines/quarn/players/mac_indy3_synth.h"

#include "common/util.h"
#include <cstdarg>

namespace Quarn {

const byte kIndy3DefaultWaveform[256] = {
    0x80, 0x7A, 0x74, 0x6E, 0x69, 0x63, 0x5D, 0x57, 0x52, 0x4C, 0x47, 0x42, 0x3E, 0x3B, 0x38, 0x35, 0x34, 0x33, 0x34,
    0x35, 0x37, 0x3A, 0x3E, 0x43, 0x49, 0x4E, 0x54, 0x5B, 0x61, 0x67, 0x6C, 0x71, 0x75, 0x78, 0x7A, 0x7C, 0x7C, 0x7B,
    0x79, 0x76, 0x73, 0x6F, 0x6B, 0x66, 0x62, 0x5E, 0x5B, 0x58, 0x56, 0x56, 0x57, 0x59, 0x5C, 0x61, 0x67, 0x6E, 0x77,
    0x80, 0x8A, 0x95, 0xA0, 0xAC, 0xB7, 0xC2, 0xCC, 0xD6, 0xDF, 0xE7, 0xEE, 0xF4, 0xF8, 0xFB, 0xFE, 0xFF, 0xFF, 0xFE,
    0xFD, 0xFB, 0xF9, 0xF6, 0xF3, 0xF0, 0xEC, 0xE9, 0xE6, 0xE3, 0xE0, 0xDD, 0xDA, 0xD7, 0xD4, 0xD1, 0xCE, 0xCA, 0xC6,
    0xC2, 0xBD, 0xB8, 0xB3, 0xAD, 0xA7, 0xA1, 0x9A, 0x93, 0x8D, 0x86, 0x7F, 0x79, 0x73, 0x6D, 0x68, 0x63, 0x5F, 0x5C,
    0x5A, 0x58, 0x57, 0x57, 0x58, 0x5A, 0x5C, 0x5F, 0x63, 0x67, 0x6B, 0x70, 0x75, 0x7B, 0x80, 0x85, 0x8B, 0x90, 0x95,
    0x99, 0x9D, 0xA1, 0xA4, 0xA6, 0xA8, 0xA9, 0xA9, 0xA8, 0xA6, 0xA4, 0xA1, 0x9D, 0x98, 0x93, 0x8D, 0x87, 0x81, 0x7A,
    0x73, 0x6D, 0x66, 0x5F, 0x59, 0x53, 0x4D, 0x48, 0x43, 0x3E, 0x3A, 0x36, 0x32, 0x2F, 0x2C, 0x29, 0x26, 0x23, 0x20,
    0x1D, 0x1A, 0x17, 0x14, 0x10, 0x0D, 0x0A, 0x07, 0x05, 0x03, 0x02, 0x01, 0x01, 0x02, 0x05, 0x08, 0x0C, 0x12, 0x19,
    0x21, 0x2A, 0x34, 0x3E, 0x49, 0x54, 0x60, 0x6B, 0x76, 0x80, 0x89, 0x92, 0x99, 0x9F, 0xA4, 0xA7, 0xA9, 0xAA, 0xAA,
    0xA8, 0xA5, 0xA2, 0x9E, 0x9A, 0x95, 0x91, 0x8D, 0x8A, 0x87, 0x85, 0x84, 0x84, 0x86, 0x88, 0x8B, 0x8F, 0x94, 0x99,
    0x9F, 0xA5, 0xAC, 0xB2, 0xB7, 0xBD, 0xC2, 0xC6, 0xC9, 0xCB, 0xCC, 0xCD, 0xCC, 0xCB, 0xC8, 0xC5, 0xC2, 0xBE, 0xB9,
    0xB4, 0xAE, 0xA9, 0xA3, 0x9D, 0x97, 0x92, 0x8C, 0x86};

namespace {

const int kFrameSamples = 370;

} // namespace

LegacyMusicDriver::LegacyMusicDriver(Audio::Mixer::SoundType type, Common::Mutex &mutex, bool internal16Bit,
                                     int32 streamDivisor)
    : MacSoundDriver(mutex, internal16Bit), _type(type) {
	for (int i = 0; i < 4; ++i) {
		_status[i].deviceRate = kMacRate;
		_status[i].interpolationAllowed = false;
		_status[i].streamDivisor = streamDivisor;
		_status[i].flags = i == (type & 3) ? 0 : kStatusDisabled;
	}
}

// In 16-bit mode feed() writes the plain sum of the four voices and the stream gets a divisor of
// 4; in 8-bit mode feed() divides by four itself, so the divisor is 1.
FourToneSynthDriver::FourToneSynthDriver(Audio::Mixer::SoundType type, Common::Mutex &mutex, bool internal16Bit)
    : LegacyMusicDriver(type, mutex, internal16Bit, internal16Bit ? 4 : 1) {}

void FourToneSynthDriver::feed(int8 *dst, uint32 byteSize, Audio::Mixer::SoundType type, bool expandStereo) {
	if (!dst || type != _type || !_duration)
		return;
	const uint32 step = (uint32)_smpSize * (expandStereo ? 2 : 1);
	for (uint32 at = 0; at + step <= byteSize && _duration; at += step) {
		if (!_frameCount)
			--_duration;
		int16 sum = 0;
		for (Voice &v : _voices) {
			v.phase += v.rate;
			if (!v.wave.empty())
				sum = (int16)(sum + v.wave[(v.phase >> 16) & 0xFF]);
		}
		for (uint32 k = 0; k < (expandStereo ? 2u : 1u); ++k) {
			if (_smpSize == 2) {
				int16 *d = (int16 *)(dst + at) + k;
				*d = (int16)(uint16)((uint16)*d + (uint16)CLIP<int32>(sum, _smpMin, _smpMax));
			} else {
				int8 *d = dst + at + k;
				*d = (int8)(uint8)((uint8)*d + (uint8)CLIP<int32>(sum / 4, _smpMin, _smpMax));
			}
		}
		if (++_frameCount == kFrameSamples) {
			_frameCount = 0;
			if (!_duration)
				_status[0].flags |= kStatusDone;
		}
	}
}

void FourToneSynthDriver::setWaveForm(uint8 chan, const byte *data, uint32 length) {
	assert(chan < kNumChan);
	Voice &v = _voices[chan];
	v.wave.clear();
	if (!data || !length)
		return;
	// The table has 256 entries however short the data is, because feed() masks its index to 0-255
	// without looking at the size. Entries past the data stay at zero, the silent level; an input
	// byte of 128 also becomes 0.
	v.wave.assign(256, 0);
	for (uint32 i = 0; i < MIN<uint32>(length, 256); ++i)
		v.wave[i] = (int8)(data[i] - 128);
}

void FourToneSynthDriver::setRate(uint8 chan, uint16 period) {
	assert(chan < kNumChan);
	uint32 rate = 0;
	if (period) {
		const uint32 div = period < 1600 ? (uint32)(period >> 4) : (uint32)(period >> 6);
		// A period from 1 to 15 shifts down to zero, so the division is guarded. A rate of zero
		// stops the phase, and the voice then repeats one value of its wave.
		rate = div ? 0x5060000 / div : 0;
	}
	_voices[chan].rate = rate;
}

void FourToneSynthDriver::start() {
	Common::StackLock lock(_mixerLock);
	stop();
	_duration = 50;
	_frameCount = 0;
}

void FourToneSynthDriver::stop() {
	Common::StackLock lock(_mixerLock);
	for (Voice &v : _voices)
		v.rate = v.phase = 0;
	_status[0].flags &= ~kStatusDone;
	_duration = 0;
	_frameCount = 0;
}

void FourToneSynthDriver::send(int dataType, ...) {
	Common::StackLock lock(_mixerLock);
	va_list arg;
	va_start(arg, dataType);
	if (dataType == kDuration) {
		_duration = (uint16)va_arg(arg, int);
		_frameCount = 0;
		_status[0].flags &= ~kStatusDone;
	} else if (dataType == kChannelRate) {
		// The arguments are read one per statement, as C++ does not fix the order in which call
		// arguments are evaluated. Callers must pass matching types: int for the voice, a byte
		// pointer, and a uint32 for the length.
		const int chan = va_arg(arg, int);
		setRate((uint8)chan, (uint16)va_arg(arg, int));
	} else if (dataType == kChannelWaveform) {
		const int chan = va_arg(arg, int);
		const byte *data = va_arg(arg, const byte *);
		setWaveForm((uint8)chan, data, va_arg(arg, uint32));
	}
	va_end(arg);
	_status[0].flags |= kStatusFed;
}

SquareWaveSynthDriver::SquareWaveSynthDriver(Audio::Mixer::SoundType type, Common::Mutex &mutex, bool internal16Bit)
    : LegacyMusicDriver(type, mutex, internal16Bit, 1) {}

// Counts how long a value is repeated and queues it only when a different one arrives, so the run
// in progress is not in the queue yet. Frequencies count as equal when they agree above their low
// three bits: 296 to 303 are one note. A run of 300 for three calls, begun by a change, is queued
// as frequency 200 with 3 frames.
void SquareWaveSynthDriver::addTriplet(uint16 freq, uint16 amp) {
	uint8 &fl = _status[0].flags;
	// After start(), leading values of 0 to 2 are dropped until the first larger one clears the
	// flag.
	if ((fl & kStatusSkip) && freq <= 2)
		return;
	fl &= ~kStatusSkip;
	if (_lastFreq == 0xFFFF)
		_lastFreq = freq;
	if (_lastAmp == 0xFFFF)
		_lastAmp = amp;
	if (!(fl & kStatusAccepting) || _tripletsQueue.size() > 175) {
		fl |= kStatusFed;
		return;
	}
	if ((freq >> 3) == (_lastFreq >> 3) && amp == _lastAmp) {
		++_count;
	} else {
		uint16 frames = _count & 0xFF;
		if (!frames)
			frames = 1;
		_tripletsQueue.push_back(Triplet{(uint16)(2 * (_lastFreq / 3)), _lastAmp, frames});
		_lastFreq = freq;
		_lastAmp = amp;
		_count = 1;
		fl &= ~kStatusDone;
	}
	if (!(fl & kStatusAccepting) || _tripletsQueue.size() > 175)
		fl |= kStatusFed;
}

void SquareWaveSynthDriver::takeTriplet() {
	const Triplet t = _tripletsQueue.front();
	_tripletsQueue.erase(_tripletsQueue.begin());
	_inc = t.freq ? 0x58000000 / (5 * (uint32)t.freq) : 0;
	_phase = 2 * _inc;
	_amp = (uint8)((t.amp & 0xFF) >> 1);
	_framesLeft = t.frames;
}

void SquareWaveSynthDriver::feed(int8 *dst, uint32 byteSize, Audio::Mixer::SoundType type, bool expandStereo) {
	if (!dst || type != _type)
		return;
	const uint32 step = (uint32)_smpSize * (expandStereo ? 2 : 1);
	for (uint32 at = 0; at + step <= byteSize; at += step) {
		// 0xFFFF marks an idle voice. No note can produce it as a step: 4505 gives 65544 and 4506
		// gives 65530. stop() does not reset _frameCount, so a note queued in mid-frame waits for
		// the next frame boundary.
		if (_inc == 0xFFFF) {
			if (_tripletsQueue.empty())
				return;
			if (_frameCount)
				_phase += 0xFFFF;
			else
				takeTriplet();
		} else if (_frameCount) {
			_phase += _inc;
		} else {
			if (_framesLeft)
				--_framesLeft;
			if (_framesLeft) {
				_phase += _inc;
			} else if (!_tripletsQueue.empty()) {
				takeTriplet();
			} else {
				_status[0].flags |= kStatusDone;
				_inc = 0xFFFF;
				_framesLeft = 1;
				return;
			}
		}
		int32 v = 0;
		if (_phase)
			v = (_phase & 0x800000) ? -(int32)_amp - 1 : (int32)_amp;
		for (uint32 k = 0; k < (expandStereo ? 2u : 1u); ++k) {
			if (_smpSize == 2) {
				int16 *d = (int16 *)(dst + at) + k;
				*d = (int16)(uint16)((uint16)*d + (uint16)CLIP<int32>(v, _smpMin, _smpMax));
			} else {
				int8 *d = dst + at + k;
				*d = (int8)(uint8)((uint8)*d + (uint8)CLIP<int32>(v, _smpMin, _smpMax));
			}
		}
		if (++_frameCount == kFrameSamples)
			_frameCount = 0;
	}
}

void SquareWaveSynthDriver::stop() {
	Common::StackLock lock(_mixerLock);
	_count = 1;
	_lastFreq = _lastAmp = 0xFFFF;
	_inc = 0xFFFF;
	_framesLeft = 1;
	std::vector<Triplet>().swap(_tripletsQueue);
	_status[0].flags &= ~kStatusAccepting;
	_status[0].flags |= kStatusDone;
}

void SquareWaveSynthDriver::start() {
	Common::StackLock lock(_mixerLock);
	stop();
	_status[0].flags |= kStatusAccepting | kStatusSkip;
}

void SquareWaveSynthDriver::send(int dataType, ...) {
	Common::StackLock lock(_mixerLock);
	va_list arg;
	va_start(arg, dataType);
	if (dataType == kSquareWaveTriplet) {
		const int f = va_arg(arg, int);
		addTriplet((uint16)f, (uint16)va_arg(arg, int));
	}
	va_end(arg);
}

} // namespace Quarn
