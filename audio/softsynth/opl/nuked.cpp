#include "audio/softsynth/opl/nuked.h"

#include "common/mutex.h"
#include "common/system.h"

#include <cstring>

namespace OPL {
namespace NUKED {

ChipState::ChipState() : _chip(YMF262::sharedTables()), _queue(), _head(0), _count(0), _samples(0), _lastDue(0) {}

void ChipState::reset(uint32 rate) {
	_chip.reset();
	_resampler.setRatio(1024, (uint32)(((uint64)rate << 10) / kNativeRate));
	_head = _count = 0;
	_samples = 0;
	_lastDue = -kWriteSpacing;
}

void ChipState::applyOldest() {
	const PendingWrite &w = _queue[_head];
	_chip.writeReg(w.reg, w.value);
	_head = (_head + 1) % kQueueSize;
	--_count;
}

void ChipState::writeQueued(uint32 reg, uint8 value) {
	// A full queue gives up its oldest write at once: the order stays.
	if (_count == kQueueSize)
		applyOldest();
	int64 due = _lastDue + kWriteSpacing;
	if (due < _samples)
		due = _samples;
	_lastDue = due;
	PendingWrite &w = _queue[(_head + _count) % kQueueSize];
	w.reg = (uint16)(reg & 0x1FF);
	w.value = value;
	w.due = due;
	++_count;
}

void ChipState::renderNative(YMF262::Frame *frames, int count) {
	while (count > 0) {
		while (_count > 0 && _queue[_head].due <= _samples)
			applyOldest();
		// Up to the next write that falls due.
		int run = count;
		if (_count > 0 && _queue[_head].due - _samples < run)
			run = (int)(_queue[_head].due - _samples);
		_chip.render(frames, run);
		for (int i = 0; i < run; ++i) {
			frames[i].mono = clampSample(frames[i].mono);
			for (int k = 0; k < 4; ++k)
				frames[i].out[k] = clampSample(frames[i].out[k]);
		}
		frames += run;
		count -= run;
		_samples += run;
	}
}

void ChipState::generateResampled(int16 *stereo, int frames) {
	_resampler.run<LinearResampler::kFourOutputs>(
	    frames, [this](YMF262::Frame *natives, int count) { renderNative(natives, count); },
	    [stereo](int i, const YMF262::Frame &frame) {
		    // CHA left, CHB right; CHC and CHD are not wired.
		    stereo[2 * i] = (int16)frame.out[0];
		    stereo[2 * i + 1] = (int16)frame.out[1];
	    });
}

OPL::OPL(Config::OplType type) : _type(type), _rate(0), _address() {}

OPL::~OPL() {
	stop();
}

bool OPL::init() {
	_rate = (int32)g_system->getMixer()->getOutputRate();
	Common::StackLock lock(g_system->getMixer()->mutex());
	_chip.reset((uint32)_rate);
	// The two OPL2s of a dual chip are the two register sets of one OPL3.
	if (_type == Config::kDualOpl2)
		_chip.writeImmediate(0x105, 1);
	return true;
}

void OPL::reset() {
	Common::StackLock lock(g_system->getMixer()->mutex());
	_chip.reset((uint32)_rate);
	if (_type == Config::kDualOpl2)
		_chip.writeImmediate(0x105, 1);
}

void OPL::chipWrite(int chip, uint8 reg, uint8 value) {
	// The timer registers reach the core, which ignores them.
	if (dualOpl2Value(chip, reg, value))
		_chip.writeQueued(reg + 0x100u * (uint32)chip, value);
}

void OPL::write(int port, int value) {
	const uint8 v = (uint8)value;
	if (port & 1) {
		switch (_type) {
			case Config::kOpl2:
			case Config::kOpl3:
				_chip.writeQueued(_address[0], v);
				break;
			case Config::kDualOpl2:
				if (port & 8) {
					chipWrite(0, (uint8)_address[0], v);
					chipWrite(1, (uint8)_address[1], v);
				} else {
					const int chip = (port >> 1) & 1;
					chipWrite(chip, (uint8)_address[chip], v);
				}
				break;
			default:
				break;
		}
		return;
	}

	switch (_type) {
		case Config::kOpl2:
			_address[0] = v;
			break;
		case Config::kOpl3:
			// Port 0x222 reaches the second set whether or not OPL3 mode is on.
			_address[0] = v | ((port & 2) ? 0x100u : 0u);
			break;
		case Config::kDualOpl2:
			if (port & 8)
				_address[0] = _address[1] = v;
			else
				_address[(port >> 1) & 1] = v;
			break;
		default:
			break;
	}
}

void OPL::writeReg(int reg, int value) {
	_chip.writeQueued((uint32)reg, (uint8)value);
}

void OPL::generateSamples(int16 *buffer, int numSamples) {
	// Before the first init there is no rate to resample to.
	if (!_chip.ready()) {
		memset(buffer, 0, sizeof(int16) * (size_t)(numSamples > 0 ? numSamples : 0));
		return;
	}
	_chip.generateResampled(buffer, numSamples / 2);
}

} // namespace NUKED
} // namespace OPL
