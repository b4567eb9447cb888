/*
 * Steps and mixes 8-bit sample channels. setSampleData and setLoop fix the range a channel reads,
 * advance moves through it one hardware tick at a time, and mixBlock works out how many ticks fall
 * into each output frame and adds the panned, scaled samples to the caller's buffer. The loop
 * start doubles as an end marker, so setLoop has to fit the end given to setSampleData.
 */
#include "audio/softsynth/fmtowns_pc98/pcm_common.h"

#include <algorithm>

void PCMChannel_Base::resetChannel() {
	_panLeft = _panRight = 7;
	_level = 0;
	_active = false;
	_loopStart = _loopLength = _endPos = _pos = 0;
	_step = 0;
	_data = nullptr;
	_numSamples = 0;
}

bool PCMChannel_Base::setSampleData(const int8 *data, uint32 numSamples, uint32 end, uint32 start) {
	if (!data || (uint64)end > (uint64)numSamples << 11 || start > end) {
		_data = nullptr;
		_numSamples = 0;
		_endPos = _pos = 0;
		return false;
	}
	_data = data;
	_numSamples = numSamples;
	_endPos = end;
	_pos = start;
	return true;
}

void PCMChannel_Base::setLoop(uint32 loopStart, uint32 loopLength) {
	if (loopStart > _numSamples || loopLength > _numSamples - loopStart) {
		loopStart = _numSamples;
		loopLength = 0;
	}
	_loopStart = loopStart << 11;
	_loopLength = loopLength << 11;
}

void PCMChannel_Base::setPanPos(uint8 pan) {
	_panLeft = pan & 0x0F;
	_panRight = pan >> 4;
}

int8 PCMChannel_Base::currentSample() const {
	const uint32 i = _pos >> 11;
	return _data && i < _numSamples ? _data[i] : 0;
}

void PCMChannel_Base::advance() {
	if (!isSounding())
		return;
	_pos += _step;
	if (_pos < _endPos)
		return;
	// A refused loop starts at the end of the samples, so an end position equal to the loop start
	// means stop. Otherwise play returns to the loop start and the end becomes the loop's own:
	// setLoop(100, 50) repeats samples 100 to 149.
	if (_endPos == _loopStart) {
		_pos = 0;
		stopSample();
	} else {
		_pos = _loopStart;
		_endPos = _loopStart + _loopLength;
	}
}

PCMDevice_Base::PCMDevice_Base(int samplingRate, int outputLevel, int numChannels)
    : _intRate(1963636224u / (uint32)samplingRate), _outputLevel(outputLevel),
      _channels((size_t)std::max(0, std::min(numChannels, 8)), nullptr) {}

void PCMDevice_Base::assignChannel(uint8 id, PCMChannel_Base *channel) {
	if (id < _channels.size())
		_channels[id] = channel;
}

void PCMDevice_Base::mixBlock(int32 *buffer, uint32 frames) {
	// Whether a channel sounds changes only with its ticks within a block: asked after them.
	bool sounding[8] = {};
	const size_t count = _channels.size();
	auto refresh = [&] {
		for (size_t n = 0; n < count; ++n)
			sounding[n] = _channels[n] && _channels[n]->isSounding();
	};
	refresh();
	for (uint32 f = 0; f < frames; ++f) {
		_timer += _extRate;
		// A samplingRate of 19300 makes _intRate 101742, so with 18432 added per frame a tick
		// falls due about every 5.5 frames; the remainder stays in _timer.
		if (_timer >= _intRate) {
			while (_timer >= _intRate) {
				_timer -= _intRate;
				for (PCMChannel_Base *c : _channels)
					if (c)
						c->advance();
			}
			refresh();
		}

		int32 left = 0, right = 0;
		for (size_t n = 0; n < count; ++n) {
			PCMChannel_Base *c = _channels[n];
			if (!c || !c->isActive())
				continue;
			const int32 s = c->currentSample() * c->level();
			int32 l = c->panLeft() ? (s * c->panLeft()) >> 3 : 0;
			int32 r = c->panRight() ? (s * c->panRight()) >> 3 : 0;
			const uint16 vol = (_sfxChanMask & (1u << n)) ? _sfxVolume : _musicVolume;
			l = l * vol / 256;
			r = r * vol / 256;
			// A channel found stopped is heard this one last frame.
			if (!sounding[n])
				c->deactivate();
			left += l;
			right += r;
		}
		buffer[2 * f] += (left * _outputLevel) >> 7;
		buffer[2 * f + 1] += (right * _outputLevel) >> 7;
	}
}
