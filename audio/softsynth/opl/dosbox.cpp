#include "audio/softsynth/opl/dosbox.h"

#include "common/mutex.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/util.h"

#include <cstring>
#include <new>

namespace OPL {
namespace DOSBox {

namespace {

// The work buffer: 1024 mono samples or 512 stereo frames a piece.
const int kWorkSamples = 1024;

} // namespace

Emulator::Emulator() : _chip(YMF262::sharedTables()) {}

void Emulator::setup(uint32 rate) {
	// Native frames of 288 master clocks.
	_resampler.setRatio(YMF262::kMasterClock, YMF262::kClockDivider * rate);
}

uint32 Emulator::writeAddr(uint32 port, uint8 value) const {
	if ((port & 3) == 2 && (_chip.isOpl3() || value == 0x05))
		return 0x100u | value;
	return value;
}

void Emulator::generate(int32 *out, int n) {
	_resampler.run<LinearResampler::kMono>(
	    n, [this](YMF262::Frame *natives, int count) { _chip.render(natives, count); },
	    [out](int i, const YMF262::Frame &frame) { out[i] = frame.mono; });
}

void Emulator::generateStereo(int32 *out, int n) {
	_resampler.run<LinearResampler::kStereo>(
	    n, [this](YMF262::Frame *natives, int count) { _chip.render(natives, count); },
	    [out](int i, const YMF262::Frame &frame) {
		    out[2 * i] = frame.out[0];
		    out[2 * i + 1] = frame.out[1];
	    });
}

OPL::OPL(Config::OplType type) : _type(type), _rate(0), _emulator(nullptr), _latch(0), _timers() {}

OPL::~OPL() {
	stop();
	delete _emulator;
}

bool OPL::init() {
	Emulator *fresh = new (std::nothrow) Emulator();
	if (!fresh)
		return false;
	const uint32 rate = g_system->getMixer()->getOutputRate();
	fresh->setup(rate);
	// The two OPL2s of a dual chip are the two register sets of one OPL3.
	if (_type == Config::kDualOpl2)
		fresh->writeReg(0x105, 1);

	Emulator *old;
	{
		// The audio thread may be rendering the old core.
		Common::StackLock lock(g_system->getMixer()->mutex());
		old = _emulator;
		_emulator = fresh;
		_rate = rate;
		_latch = 0;
		memset(_timers, 0, sizeof(_timers));
	}
	delete old;
	return true;
}

void OPL::reset() {
	if (!init())
		warning("DOSBox OPL: no memory for a fresh chip, the old one plays on");
}

void OPL::timerWrite(int chip, uint8 reg, uint8 value) {
	TimerRegisters &t = _timers[chip];
	switch (reg) {
		case 0x02:
		case 0x03:
			t.counter[reg - 0x02] = value;
			break;
		default:
			// 0x04: bit 7 resets the overflow flags and leaves the rest alone.
			if (value & 0x80) {
				t.overflow = 0;
			} else {
				t.start = value & 0x03;
				t.mask = (value >> 5) & 0x03;
			}
			break;
	}
}

void OPL::chipWrite(int chip, uint8 reg, uint8 value) {
	if (reg >= 0x02 && reg <= 0x04) {
		timerWrite(chip, reg, value);
		return;
	}
	if (dualOpl2Value(chip, reg, value) && _emulator)
		_emulator->writeReg(reg + 0x100u * (uint32)chip, value);
}

void OPL::write(int port, int value) {
	const uint8 v = (uint8)value;
	if (port & 1) {
		switch (_type) {
			case Config::kOpl2:
			case Config::kOpl3:
				// Only the first set has timers: 0x102-0x104 are ordinary OPL3 registers.
				if (_latch >= 0x02 && _latch <= 0x04)
					timerWrite(0, (uint8)_latch, v);
				else if (_emulator)
					_emulator->writeReg(_latch, v);
				break;
			case Config::kDualOpl2:
				if (port & 8) {
					chipWrite(0, (uint8)_latch, v);
					chipWrite(1, (uint8)(_latch >> 8), v);
				} else {
					const int chip = (port >> 1) & 1;
					chipWrite(chip, (uint8)(chip ? _latch >> 8 : _latch), v);
				}
				break;
			default:
				break;
		}
		return;
	}

	const uint32 latched = _emulator ? _emulator->writeAddr((uint32)port, v) : v;
	switch (_type) {
		case Config::kOpl2:
			// An OPL2 never latches the second set.
			_latch = (uint16)(latched & 0xFF);
			break;
		case Config::kOpl3:
			_latch = (uint16)(latched & 0x1FF);
			break;
		case Config::kDualOpl2:
			if (port & 8)
				_latch = (uint16)(v | (v << 8));
			else if ((port >> 1) & 1)
				_latch = (uint16)((_latch & 0x00FF) | (v << 8));
			else
				_latch = (uint16)((_latch & 0xFF00) | v);
			break;
		default:
			break;
	}
}

void OPL::writeReg(int reg, int value) {
	if (_type != Config::kOpl2 && _type != Config::kDualOpl2 && _type != Config::kOpl3)
		return;
	const uint16 old = _latch;
	if (_type == Config::kOpl3 && reg >= 0x100) {
		write(0x222, reg);
		write(0x223, value);
	} else {
		// Port 0x388 has bit 3 set: a dual OPL2 writes both chips.
		write(0x388, reg);
		write(0x389, value);
	}
	// The latch as it was, for a driver that latched through the ports.
	if (_type == Config::kOpl3 && old >= 0x100)
		write(0x222, old - 0x100);
	else
		write(0x388, old);
}

void OPL::generateSamples(int16 *buffer, int numSamples) {
	if (!_emulator) {
		memset(buffer, 0, sizeof(int16) * (size_t)MAX(numSamples, 0));
		return;
	}

	int32 work[kWorkSamples];
	if (_type == Config::kOpl2) {
		while (numSamples > 0) {
			const int piece = MIN(numSamples, kWorkSamples);
			_emulator->generate(work, piece);
			for (int i = 0; i < piece; ++i)
				buffer[i] = clampSample(work[i]);
			buffer += piece;
			numSamples -= piece;
		}
		return;
	}

	int frames = numSamples >> 1;
	while (frames > 0) {
		const int piece = MIN(frames, kWorkSamples / 2);
		if (_emulator->isOpl3()) {
			_emulator->generateStereo(work, piece);
			for (int i = 0; i < 2 * piece; ++i)
				buffer[i] = clampSample(work[i]);
		} else {
			// An OPL3 before OPL3 mode plays its first set in mono on both sides.
			_emulator->generate(work, piece);
			for (int i = 0; i < piece; ++i)
				buffer[2 * i] = buffer[2 * i + 1] = clampSample(work[i]);
		}
		buffer += 2 * piece;
		frames -= piece;
	}
}

} // namespace DOSBox
} // namespace OPL
