/*
 * Turns an engine's samples into 16-bit output. readBuffer counts each output frame towards the
 * next vertical blank, runs the callback there, mixes the current frame of each volume group and
 * then steps that group's buffer, which generateData refills when it runs out. readMono16 and
 * mixRun take the same steps in blocks for mono 16-bit data without interpolation. Before the
 * first read, initBuffers must come first and addVolumeGroup second, as the latter sets the rates
 * through initDrivers. A group's position, step and volume live in its SmpBuffer.
 */
#include "engines/quarn/players/mac_audio_stream.h"

#include "common/textconsole.h"
#include "common/util.h"

#include <cmath>
#include <cstring>

namespace Quarn {

MacPlayerAudioStream::MacPlayerAudioStream(VblTaskClientDriver *drv, uint32 outputRate, bool stereo, bool interpolate,
                                           bool internal16Bit)
    : _drv(drv), _outputRate(outputRate), _frameSize((uint8)((stereo ? 2 : 1) * (internal16Bit ? 2 : 1))),
      _interpolate(interpolate), _sampleSize(internal16Bit ? 2 : 1), _isStereo(stereo) {
	assert(_drv);
	// Frames per vertical blank, with the remainder kept: at 44100 Hz, 2890137600 / 3941821 gives
	// 733 frames and 782807 over. countDownVbl carries the remainder on, so the tick rate does not
	// drift.
	_vblSamples = (uint32)(((uint64)outputRate << 16) / kVblRate);
	_vblSamplesRem = (uint32)(((uint64)outputRate << 16) % kVblRate);
	_vblCountDown = _vblSamples ? _vblSamples : 1;
}

MacPlayerAudioStream::~MacPlayerAudioStream() {}

void MacPlayerAudioStream::initBuffers(uint32 feedSize) {
	for (SmpBuffer &b : _buffers) {
		b.size = feedSize / _frameSize;
		// int16 elements keep the 16-bit samples aligned.
		b.block.assign((b.size + kReserve + 1) / 2, 0);
		// Taken after assign, which may move the block. The kReserve bytes behind size take the
		// overshoot of a step past the end.
		b.start = (int8 *)b.block.data();
	}
	clearBuffers();
	// Reaches only a group still of the plain type, so it must run before addVolumeGroup retypes
	// the first one. That group then starts at full volume, while the second stays at 0 until its
	// own setMasterVolume.
	setMasterVolume(Audio::Mixer::kPlainSoundType, 256);
}

void MacPlayerAudioStream::clearBuffers() {
	for (SmpBuffer &b : _buffers) {
		if (!b.start)
			continue;
		// The first pass through the buffer therefore plays silence before any refill is asked
		// for.
		memset(b.start, 0, b.size + kReserve);
		b.pos = b.start;
		b.end = b.start + b.size;
	}
}

void MacPlayerAudioStream::addVolumeGroup(Audio::Mixer::SoundType type) {
	if (type == Audio::Mixer::kPlainSoundType) {
		warning("%s(): Group %s", "addVolumeGroup",
		        "'kPlainSoundType' cannot be added, since this is the default, when no groups are defined");
		return;
	}
	if (type == Audio::Mixer::kSpeechSoundType) {
		warning("%s(): Group %s", "addVolumeGroup", "'kSpeechSoundType' is not supported.");
		return;
	}
	for (int i = 0; i < _numGroups; ++i)
		if (_buffers[i].group == type)
			return;
	// The first type takes over the default group and keeps its volume, the second gets a slot of
	// its own, and a third is not stored.
	if (_buffers[0].group == Audio::Mixer::kPlainSoundType)
		_buffers[0].group = type;
	else if (_numGroups < 2)
		_buffers[_numGroups++].group = type;
	initDrivers();
}

void MacPlayerAudioStream::initDrivers() {
	for (int i = 0; i < _numGroups; ++i) {
		if (!_drv)
			error("MacPlayerAudioStream::initDrivers(): Failed to query device rate for device %d", i);
		SmpBuffer &b = _buffers[i];
		// deviceRate is 16.16, so the quotient has 40 fraction bits: whole source frames per
		// output frame on top, then the 24 bits kept as the fraction. 22050 Hz played at 44100 Hz
		// gives rateInt 0 and rateFrac 0x800000.
		const uint64 ratio = ((uint64)_drv->getDriverStatus(b.group).deviceRate << 24) / _outputRate;
		b.rateInt = (uint32)(ratio >> 40);
		b.rateFrac = (uint32)((ratio >> 16) & 0xFFFFFF);
		// Leaving -1 also tells readBuffer that the rates are set.
		b.rateAcc = 0;
	}
}

void MacPlayerAudioStream::setMasterVolume(Audio::Mixer::SoundType type, uint16 volume) {
	if (volume > 256) {
		warning("%s(): Volume %d out of range (%d, %d)", "setMasterVolume", volume, 0, 256);
		volume = 256;
	}
	// A curve, not a straight line: 256 becomes 1024 and 128 becomes 430.
	const int32 v = (int32)powf((float)volume, 1.25f);
	for (int i = 0; i < _numGroups; ++i)
		if (_buffers[i].group == type)
			_buffers[i].volume = v;
}

int MacPlayerAudioStream::readBuffer(int16 *buffer, const int numSamples) {
	for (int i = 0; i < _numGroups; ++i) {
		if (!_buffers[i].size)
			error("%s(): init%s() must be called before playback", "readBuffer", "Buffers");
		if (_buffers[i].rateAcc == -1)
			error("%s(): init%s() must be called before playback", "readBuffer", "Drivers");
	}
	if (!_isStereo && _sampleSize == 2 && !_interpolate)
		return readMono16(buffer, numSamples);
	const int channels = _isStereo ? 2 : 1;
	const int frames = numSamples / channels;
	for (int f = 0; f < frames; ++f) {
		// Comes before the mixing, so what the task changes in a driver's status already holds for
		// this frame.
		countDownVbl();

		int64 sum[2] = {0, 0};
		for (int g = 0; g < _numGroups; ++g) {
			SmpBuffer &b = _buffers[g];
			const MacSoundDriver::Status &st = _drv->getDriverStatus(b.group);
			// The group adds nothing but still steps on below, so it does not fall behind.
			if (!st.streamDivisor)
				continue;
			const bool interp = _interpolate && st.interpolationAllowed;
			const int32 v = groupFactor(b, st.streamDivisor);
			for (int ch = 0; ch < channels; ++ch) {
				int32 s = sampleAt(b.pos, ch);
				if (s != b.last[ch] && b.rateAcc && interp)
					s = b.last[ch] + (int32)(((int64)(s - b.last[ch]) * b.rateAcc) >> 24);
				sum[ch] += (int64)s * v;
			}
		}

		for (int g = 0; g < _numGroups; ++g) {
			SmpBuffer &b = _buffers[g];
			b.rateAcc += (int32)b.rateFrac;
			uint32 step = _frameSize * b.rateInt;
			if (b.rateAcc > 0xFFFFFF) {
				step += _frameSize;
				b.rateAcc &= 0xFFFFFF;
			}
			if (!step)
				continue;
			b.pos += step;
			// Found before a refill moves pos. At the very start of the block there is no earlier
			// frame, so the current one is used.
			const int8 *prev = b.pos < b.start + _frameSize ? b.pos : b.pos - _frameSize;
			for (int ch = 0; ch < channels; ++ch)
				b.last[ch] = sampleAt(prev, ch);
			if (b.pos >= b.end) {
				// No refill asks for more frames than are left in the countdown. With a size of
				// 512, two-byte frames and equal rates, a countdown of 733 gives refills of 512,
				// 512 and 442 bytes; the next one is made just after the task has run.
				const uint32 refresh = MIN<uint32>(b.size, _frameSize * _vblCountDown);
				// generateData writes up to the old pos, so a larger overshoot would run out of
				// the block.
				assert(b.pos < b.end + kReserve);
				b.pos -= refresh;
				_drv->generateData(b.pos, refresh, b.group, _isStereo);
			}
		}

		for (int ch = 0; ch < channels; ++ch) {
			// Two groups are averaged. The division rounds towards 0 and the shift rounds down, so
			// readMono16 and mixRun must keep both operations to give the same samples.
			const int64 out = (_numGroups == 2 ? sum[ch] / 2 : sum[ch]) >> (_outputShift + 2);
			*buffer++ = (int16)CLIP<int64>(out, -32768, 32767);
		}
	}
	return numSamples;
}

// The volume shift is not compared here, which is why setShifts resets cachedVolume to -1.
int32 MacPlayerAudioStream::groupFactor(SmpBuffer &b, int32 divisor) {
	// The division only when the volume or the divisor changed.
	if (b.volume != b.cachedVolume || divisor != b.cachedDivisor) {
		b.cachedVolume = b.volume;
		b.cachedDivisor = divisor;
		b.cachedFactor = (int32)((uint32)(b.volume << _volumeShift) / (uint32)divisor);
	}
	return b.cachedFactor;
}

void MacPlayerAudioStream::countDownVbl() {
	if (--_vblCountDown)
		return;
	_vblCountDown = _vblSamples;
	_vblCountDownRem += _vblSamplesRem;
	// At 44100 Hz five remainders make 3914035, still short of kVblRate; the sixth passes it, so
	// that period has 734 frames instead of 733.
	while (_vblCountDownRem >= kVblRate) {
		_vblCountDownRem -= kVblRate;
		++_vblCountDown;
	}
	// A count of 0 would wrap at the next decrement and put off the tick by 2^32 frames.
	if (!_vblCountDown)
		_vblCountDown = 1;
	if (_vblCallback && _vblCallback->isValid())
		(*_vblCallback)();
}

// The caller has made sure that no pos reaches its end within these frames and that the status
// holds for all of them; neither is checked here.
template<int kGroups>
void MacPlayerAudioStream::mixRun(int16 *buffer, uint32 frames, const MacSoundDriver::Status *const *status) {
	const int8 *pos[kGroups];
	int32 factor[kGroups], acc[kGroups];
	uint32 frac[kGroups], step[kGroups];
	for (int g = 0; g < kGroups; ++g) {
		SmpBuffer &b = _buffers[g];
		pos[g] = b.pos;
		acc[g] = b.rateAcc;
		frac[g] = b.rateFrac;
		step[g] = 2 * b.rateInt;
		factor[g] = 0;
		const int32 divisor = status[g]->streamDivisor;
		if (!divisor)
			continue;
		// A group without a divisor adds nothing: a factor of 0 does the same.
		factor[g] = groupFactor(b, divisor);
	}
	const int shift = _outputShift + 2;
	bool wholeFrames = true, smallFactors = true;
	for (int g = 0; g < kGroups; ++g) {
		wholeFrames = wholeFrames && step[g] == 2 && !frac[g];
		// Two products of at most 32768 * 32767 add up to 2147418112, just inside int32. A larger
		// or negative factor takes the 64-bit loop.
		smallFactors = smallFactors && factor[g] >= 0 && factor[g] <= 32767;
	}
	if (wholeFrames && smallFactors) {
		// Frame for frame, as when the drivers run at the output rate: 16-bit products whose sum
		// fits 32 bits, a loop the compiler widens.
		const int16 *src[kGroups];
		int16 f16[kGroups];
		for (int g = 0; g < kGroups; ++g) {
			src[g] = (const int16 *)pos[g];
			f16[g] = (int16)factor[g];
		}
		for (uint32 f = 0; f < frames; ++f) {
			int32 sum = 0;
			for (int g = 0; g < kGroups; ++g)
				sum += (int32)src[g][f] * f16[g];
			const int32 out = (kGroups == 2 ? sum / 2 : sum) >> shift;
			buffer[f] = (int16)CLIP<int32>(out, -32768, 32767);
		}
		// The fraction is 0 on this path, so rateAcc needs no update.
		for (int g = 0; g < kGroups; ++g)
			_buffers[g].pos += 2 * frames;
		return;
	}
	for (uint32 f = 0; f < frames; ++f) {
		int64 sum = 0;
		for (int g = 0; g < kGroups; ++g)
			sum += (int64) * (const int16 *)pos[g] * factor[g];
		for (int g = 0; g < kGroups; ++g) {
			acc[g] += (int32)frac[g];
			const uint32 carry = acc[g] > 0xFFFFFF ? 1 : 0;
			acc[g] &= 0xFFFFFF;
			pos[g] += step[g] + 2 * carry;
		}
		const int64 out = (kGroups == 2 ? sum / 2 : sum) >> shift;
		buffer[f] = (int16)CLIP<int64>(out, -32768, 32767);
	}
	for (int g = 0; g < kGroups; ++g) {
		_buffers[g].pos = (int8 *)pos[g];
		_buffers[g].rateAcc = acc[g];
	}
}

int MacPlayerAudioStream::readMono16(int16 *buffer, const int numSamples) {
	// The drivers' states are asked for again only after they may have changed: after the
	// vertical-blank task and after the drivers fed a buffer.
	const MacSoundDriver::Status *status[2] = {nullptr, nullptr};
	auto askStatus = [&]() {
		for (int g = 0; g < _numGroups; ++g)
			status[g] = &_drv->getDriverStatus(_buffers[g].group);
	};
	askStatus();
	for (int f = 0; f < numSamples; ++f) {
		// The frames before the next vertical blank and before any buffer ends, at once.
		uint32 run = MIN<uint32>((uint32)(numSamples - f), _vblCountDown - 1);
		for (int g = 0; g < _numGroups && run; ++g) {
			const SmpBuffer &b = _buffers[g];
			const uint32 maxStep = 2 * (b.rateInt + (b.rateFrac ? 1 : 0));
			const ptrdiff_t left = b.end - b.pos;
			// The - 1 keeps pos short of end: with 512 bytes left and 2 per frame, 255 frames are
			// mixed at once and the single-frame path takes the 256th and refills. The MAX avoids
			// a division by 0 when the rate is 0.
			run = left <= 0 ? 0 : MIN<uint32>(run, (uint32)(left - 1) / MAX<uint32>(maxStep, 1));
		}
		if (run) {
			if (_numGroups == 2)
				mixRun<2>(buffer + f, run, status);
			else
				mixRun<1>(buffer + f, run, status);
			_vblCountDown -= run;
			// The loop's own ++f adds the last frame.
			f += (int)run - 1;
			continue;
		}
		// The run was cut to _vblCountDown - 1, so the frame on which the task is due always comes
		// through here.
		if (_vblCountDown == 1) {
			countDownVbl();
			askStatus();
		} else {
			--_vblCountDown;
		}
		int64 sum = 0;
		for (int g = 0; g < _numGroups; ++g) {
			SmpBuffer &b = _buffers[g];
			const int32 divisor = status[g]->streamDivisor;
			if (!divisor)
				continue;
			sum += (int64) * (const int16 *)b.pos * groupFactor(b, divisor);
		}
		bool fed = false;
		for (int g = 0; g < _numGroups; ++g) {
			SmpBuffer &b = _buffers[g];
			b.rateAcc += (int32)b.rateFrac;
			uint32 step = 2 * b.rateInt;
			if (b.rateAcc > 0xFFFFFF) {
				step += 2;
				b.rateAcc &= 0xFFFFFF;
			}
			if (!step)
				continue;
			// Without interpolation the last frame is never read.
			b.pos += step;
			if (b.pos >= b.end) {
				const uint32 refresh = MIN<uint32>(b.size, 2 * _vblCountDown);
				assert(b.pos < b.end + kReserve);
				b.pos -= refresh;
				_drv->generateData(b.pos, refresh, b.group, false);
				fed = true;
			}
		}
		if (fed)
			askStatus();
		const int64 out = (_numGroups == 2 ? sum / 2 : sum) >> (_outputShift + 2);
		buffer[f] = (int16)CLIP<int64>(out, -32768, 32767);
	}
	return numSamples;
}

void playMacEngineStream(Audio::Mixer *mixer, MacPlayerAudioStream *stream, uint32 feedBufferSize,
                         const MacPlayerAudioStream::CallbackProc *vbl, Audio::SoundHandle *handle) {
	// The mixer comes last, because readBuffer ends the program when it finds a group without a
	// size or a rate.
	stream->initBuffers(feedBufferSize);
	stream->addVolumeGroup(Audio::Mixer::kMusicSoundType);
	stream->addVolumeGroup(Audio::Mixer::kSFXSoundType);
	stream->setVblCallback(vbl);
	mixer->playStream(Audio::Mixer::kPlainSoundType, handle, stream, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                  DisposeAfterUse::NO, true);
}

void setMacEngineVolume(Audio::Mixer *mixer, MacPlayerAudioStream *stream, Audio::Mixer::SoundType type, int vol) {
	Common::StackLock lock(mixer->mutex());
	// Without the clip, 65536 would wrap to 0 and mute the group; setMasterVolume then cuts the
	// value to 256.
	if (stream)
		stream->setMasterVolume(type, (uint16)CLIP(vol, 0, 0xFFFF));
}

} // namespace Quarn
