/*
 * Emulates an FM sound chip, with optional square wave and rhythm sources, as a mixer stream.
 * Register writes store a value and change operators, channels or timers; readBuffer then renders
 * chunks at the chip's own rate of _clock / 72, adds the other sources and picks samples for the
 * output rate. Chunks end where a timer expires, so what a timer callback writes takes effect from
 * that sample on. Writes and rendering share the mixer's mutex, and init has to come first: until
 * then writes are dropped and readBuffer returns 0.
 */
#include "audio/softsynth/fmtowns_pc98/towns_pc98_fmsynth.h"

#include "common/textconsole.h"

#include <algorithm>
#include <cstring>

namespace {

// rateShift goes with the clock: 7670454 / 72 is about 106534 samples a second, and a shift of 1
// doubles the timer periods, which are counted in those samples.
struct ChipType {
	int channels;
	int squareWaveChannels;
	bool percussion;
	int clock;
	int rateShift;
};

// Indexed directly by EmuType, so the rows have to stay in the order of that enum.
const ChipType kChipTypes[3] = {
    {6, 0, false, 7670454, 1}, // FM-Towns
    {3, 3, false, 3993600, 0}, // PC-98, three channels
    {6, 3, true, 7987000, 1},  // PC-98, six channels with rhythm
};

// Register offsets 0, 4, 8 and 12 of an operator group address S1, S3, S2 and S4.
const int kOperatorOrder[4] = {0, 2, 1, 3};

} // namespace

TownsPC98_FmSynth::TownsPC98_FmSynth(Audio::Mixer *mixer, EmuType type)
    : _mutex(mixer->mutex()), _numChan(kChipTypes[type].channels), _numSSG(kChipTypes[type].squareWaveChannels),
      _hasPercussion(kChipTypes[type].percussion), _rateShift(kChipTypes[type].rateShift),
      _clock(kChipTypes[type].clock), _outputRate((int)mixer->getOutputRate()), _stepFactor(_outputRate * 72),
      _counter(_stepFactor), _ratio((float)((double)_clock / 72.0 / _outputRate)),
      _timerIdle(this, &TownsPC98_FmSynth::idleTimerCallback), _timerCbA(this, &TownsPC98_FmSynth::onTimerA),
      _timerCbB(this, &TownsPC98_FmSynth::onTimerB), _mixer(mixer) {
	_timers[0].cb = _timers[1].cb = &_timerIdle;
	std::memset(_registers, 0, sizeof(_registers));
	_volume.setVolumes(255, 255);
}

TownsPC98_FmSynth::~TownsPC98_FmSynth() {
	stopPlaying();
	Common::StackLock lock(_mutex);
	_channels.clear();
	_ssg.reset();
	_prc.reset();
	_tables.reset();
	_renderBuffer.clear();
}

void TownsPC98_FmSynth::stopPlaying() {
	if (!_ready)
		return;
	_mixer->stopHandle(_soundHandle);
	_ready = false;
	_timers[0].cb = _timers[1].cb = &_timerIdle;
}

bool TownsPC98_FmSynth::init() {
	if (_ready) {
		reset();
		return true;
	}
	{
		Common::StackLock lock(_mutex);
		_tables.reset(new TownsPC98_FmSynthTables(_rateShift, _numChan == 6));
		_channels.resize(_numChan);
		for (Channel &c : _channels)
			for (std::unique_ptr<TownsPC98_FmSynthOperator> &op : c.ops)
				op.reset(new TownsPC98_FmSynthOperator(*_tables, _rateShift));
		if (_numSSG)
			_ssg.reset(new TownsPC98_FmSynthSquareWaveSource(_rateShift));
		if (_hasPercussion)
			_prc.reset(new TownsPC98_FmSynthPercussionSource(kPC98RhythmData, kPC98RhythmDataSize, _rateShift));
		_timers[0].cb = &_timerCbA;
		_timers[1].cb = &_timerCbB;
		_ready = true;
	}
	// Started after _ready is set and the lock released, so the first render finds a complete
	// chip. DisposeAfterUse::NO because the stream is this object, which the mixer must not
	// delete.
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_soundHandle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
	return true;
}

void TownsPC98_FmSynth::reset() {
	Common::StackLock lock(_mutex);
	if (!_ready)
		return;
	for (Channel &c : _channels) {
		for (std::unique_ptr<TownsPC98_FmSynthOperator> &op : c.ops)
			op->reset();
		c.feedbuf[0] = c.feedbuf[1] = 0;
		c.delay = 0;
		c.algorithm = 0;
		c.enableLeft = c.enableRight = true;
		c.updateEnvelopeParameters = false;
	}
	std::memset(_registers, 0, sizeof(_registers));
	// Bits 0 to 3 and 6 are clear here, which stops both timers, keeps them from being rearmed and
	// turns off the per-operator frequencies.
	writeRegInternal(0, 0x27, 0x30);
	if (_ssg)
		_ssg->reset();
	if (_prc)
		_prc->reset();
}

void TownsPC98_FmSynth::writeReg(uint8 part, uint8 regAddress, uint8 value) {
	Common::StackLock lock(_mutex);
	if (!_ready)
		return;
	if (part > (_numChan >> 2)) {
		warning("TownsPC98_FmSynth::writeReg(): invalid part argument '%d'", part);
		return;
	}
	writeRegInternal(part, regAddress, value);
}

void TownsPC98_FmSynth::writeRegInternal(uint8 part, uint8 reg, uint8 value) {
	// Stored before anything acts on it, because writeFrequency and expireTimer read register 0x27
	// back from here.
	_registers[reg][part] = value;

	if (reg == 0x28) {
		if (part == 0)
			keyOnOff(value);
		return;
	}

	if (reg < 0x30) {
		if (part != 0)
			return;
		if (reg < 0x10) {
			if (_ssg)
				_ssg->writeReg(reg & 0x0F, value);
			return;
		}
		if (reg < 0x20) {
			if (_prc)
				_prc->writeReg(reg & 0x0F, value);
			return;
		}
		Timer &a = _timers[0];
		switch (reg) {
			case 0x22:
				if (value & 8)
					warning("TownsPC98_FmSynth: TRYING TO USE LFO (NOT SUPPORTED)");
				break;
			case 0x24:
				// Timer A has ten bits, the upper eight here and the lower two in 0x25: 200 and
				// then 2 give 802. A running timer takes up the new value when it next expires.
				a.value = (uint16)((a.value & 3) | (value << 2));
				break;
			case 0x25:
				a.value = (uint16)((a.value & 0x3FC) | (value & 3));
				break;
			case 0x26:
				_timers[1].value = value;
				break;
			case 0x27:
				startTimers(value);
				break;
			case 0x2B:
				if (value & 0x80)
					warning("TownsPC98_FmSynth: TRYING TO USE DAC (NOT SUPPORTED)");
				break;
			default:
				break;
		}
		return;
	}

	if (reg >= 0xC0) {
		warning("TownsPC98_FmSynth: UNKNOWN ADDRESS %d", reg);
		return;
	}
	// There is no fourth channel in a part.
	if ((reg & 3) == 3) {
		warning("TownsPC98_FmSynth::writeReg(): invalid write attempt at reg address 0x%2x", reg);
		return;
	}

	if (reg >= 0xA0 && reg < 0xB0) {
		writeFrequency(part, reg, value);
		return;
	}

	// Register 0x44 in part 1 reaches channel 3 and, as operator group 1, S3.
	Channel &c = _channels[part * 3 + (reg & 3)];
	if (reg < 0xA0) {
		TownsPC98_FmSynthOperator &op = *c.ops[kOperatorOrder[(reg >> 2) & 3]];
		switch (reg & 0xF0) {
			case 0x30:
				op.detuneMultiple(value);
				// Recalculation waits for the next renderChannel, so a run of writes costs one
				// pass.
				c.updateEnvelopeParameters = true;
				break;
			case 0x40:
				op.totalLevel(value);
				break;
			case 0x50:
				if (op.keyScaleAttack(value))
					c.updateEnvelopeParameters = true;
				break;
			case 0x60:
				op.decayRate(value);
				break;
			case 0x70:
				op.sustainRate(value);
				break;
			case 0x80:
				op.sustainLevelRelease(value);
				break;
			default:
				op.ssgEnvelope(value);
				break;
		}
	} else if (reg < 0xB4) {
		c.ops[0]->feedbackLevel((value >> 3) & 7);
		c.algorithm = value & 7;
	} else if (reg < 0xB8) {
		c.enableLeft = (value & 0x80) != 0;
		c.enableRight = (value & 0x40) != 0;
		c.ams = value & 3;
		c.frqTemp = (value >> 4) & 3;
	}
}

// With bit 6 of register 0x27 set, the third channel takes one frequency per operator; otherwise
// the four operators share one. Only a low byte marks the channel for recalculation, so write the
// high byte first.
void TownsPC98_FmSynth::writeFrequency(uint8 part, uint8 reg, uint8 value) {
	const bool special = (_registers[0x27][0] & 0x40) != 0;
	const int slot = reg & 0x0F;
	if (special && ((slot & 3) == 2 || slot >= 8)) {
		// One frequency per operator on the third channel of the part.
		Channel &c = _channels[part * 3 + 2];
		static const int kSpecialOperator[4] = {3, 2, 1, 0}; // 0xA2/A6: S4, A8/AC: S3, A9/AD: S2, AA/AE: S1
		const int which = slot == 2 || slot == 6 ? 0 : (slot & 3) + 1;
		TownsPC98_FmSynthOperator &op = *c.ops[kSpecialOperator[which]];
		if (slot == 2 || (slot >= 8 && slot < 0x0C)) {
			op.frequencyLow(value);
			c.updateEnvelopeParameters = true;
		} else {
			op.frequencyHigh(value);
		}
		return;
	}
	if (slot >= 8)
		return;
	Channel &c = _channels[part * 3 + (slot & 3)];
	for (std::unique_ptr<TownsPC98_FmSynthOperator> &op : c.ops) {
		if (slot < 4)
			op->frequencyLow(value);
		else
			op->frequencyHigh(value);
	}
	if (slot < 4)
		c.updateEnvelopeParameters = true;
}

// Bits 0 and 1 pick the channel, bit 2 adds 3, and bits 4 to 7 give the new state of S1 to S4,
// where a clear bit is a key-off: 0xF6 keys on all four operators of channel 5. Keying on S1 also
// wipes the feedback and the delayed sample left from earlier sound.
void TownsPC98_FmSynth::keyOnOff(uint8 value) {
	const int ch = (value & 3) + ((value & 4) ? 3 : 0);
	if (ch >= _numChan)
		return;
	Channel &c = _channels[ch];
	if (value & 0x10) {
		c.feedbuf[0] = c.feedbuf[1] = 0;
		c.delay = 0;
	}
	for (int k = 0; k < 4; ++k) {
		if (value & (0x10 << k))
			c.ops[k]->keyOn();
		else
			c.ops[k]->keyOff();
	}
}

// Counted in chip samples. On the FM-Towns a timer B value of 200 gives 56 * 16 * 2 = 1792
// samples, about 17 ms.
int TownsPC98_FmSynth::timerPeriod(int timer) const {
	return timer == 0 ? (1024 - _timers[0].value) << _rateShift : ((256 - _timers[1].value) << 4) << _rateShift;
}

int TownsPC98_FmSynth::timerAPeriod() const {
	return timerPeriod(0);
}

int TownsPC98_FmSynth::timerBPeriod() const {
	return timerPeriod(1);
}

void TownsPC98_FmSynth::startTimers(uint8 value) {
	for (int t = 0; t < 2; ++t) {
		Timer &timer = _timers[t];
		if (!(value & (1 << t))) {
			timer.enabled = false;
			continue;
		}
		if (timer.enabled)
			continue;
		timer.smpPerCb = timerPeriod(t);
		if (timer.smpPerCb < 1) {
			warning(t == 0 ? "TownsPC98_FmSynth: Invalid Timer A setting: %d"
			               : "TownsPC98_FmSynth: Invalid Timer B setting: %d",
			        timer.value);
			timer.smpPerCb = 1;
		}
		timer.smpTillCb = timer.smpPerCb;
		timer.enabled = true;
	}
}

void TownsPC98_FmSynth::expireTimer(int t) {
	Timer &timer = _timers[t];
	if (!timer.enabled || timer.smpTillCb != 0)
		return;
	// The period is fixed before the callback, so a value the callback writes to the running timer
	// counts from the expiry after this one. Bits 2 and 3 of 0x27 are read after it, so the
	// callback's own write decides whether the timer goes on.
	timer.smpPerCb = std::max(1, timerPeriod(t));
	(*timer.cb)();
	timer.smpTillCb = timer.smpPerCb;
	timer.enabled = (_registers[0x27][0] & (4 << t)) != 0;
}

void TownsPC98_FmSynth::setVolumeIntern(int volA, int volB) {
	Common::StackLock lock(_mutex);
	_volume.setVolumes(volA, volB);
	if (_ssg)
		_ssg->setVolumeIntern(volA, volB);
	if (_prc)
		_prc->setVolumeIntern(volA, volB);
}

void TownsPC98_FmSynth::setVolumeChannelMasks(int channelMaskA, int channelMaskB) {
	Common::StackLock lock(_mutex);
	_volume.setMasks(channelMaskA, channelMaskB);
	// Mask bits run on from the FM channels to the square waves and then to the rhythm: with six
	// channels, bits 0 to 5, 6 to 8 and 9 upwards.
	if (_ssg)
		_ssg->setVolumeChannelMasks(channelMaskA >> _numChan, channelMaskB >> _numChan);
	if (_prc)
		_prc->setVolumeChannelMasks(channelMaskA >> (_numChan + _numSSG), channelMaskB >> (_numChan + _numSSG));
}

namespace {

// Counts the audio thread's hold on the lock for the scope of one render.
class RenderHold {
public:
	explicit RenderHold(int &counter) : _counter(counter) { ++_counter; }
	~RenderHold() { --_counter; }

private:
	int &_counter;
};

int16 clampSample(int32 v) {
	return (int16)std::max(-32767, std::min(32767, v));
}

} // namespace

int TownsPC98_FmSynth::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	RenderHold hold(_mixerThreadLockCounter);
	if (!_ready)
		return 0;

	// numSamples counts both stereo sides. At 44100 Hz on the FM-Towns, 2048 need 4949 values,
	// room for 2474 chip frames, which is what the 1024 output frames ask for below.
	const size_t needed = (size_t)std::max(numSamples, (int)(numSamples * _ratio) + 2);
	if (_renderBuffer.size() < needed) {
		// Samples rendered for the last call but not yet heard move into the new buffer.
		std::vector<int32> grown(needed, 0);
		std::copy(_renderBuffer.begin() + 2 * _renderPos, _renderBuffer.begin() + 2 * (_renderPos + _pending),
		          grown.begin());
		_renderBuffer.swap(grown);
		_renderPos = 0;
	}
	const int capacity = (int)(_renderBuffer.size() / 2);

	int frames = numSamples / 2;
	int16 *out = buffer;
	while (frames > 0 && _ready) {
		// Leftover samples go out before a timer may expire, so a callback does not run ahead of
		// sound that precedes it.
		if (_pending) {
			const int n = emitPending(out, frames);
			out += 2 * n;
			frames -= n;
			continue;
		}

		expireTimer(0);
		expireTimer(1);

		int chunk = std::min(capacity, (int)(frames * _ratio) + 1);
		// No chunk runs past an expiry, so smpTillCb lands exactly on the 0 that expireTimer tests
		// for.
		for (const Timer &t : _timers)
			if (t.enabled)
				chunk = std::min(chunk, t.smpTillCb);
		for (Timer &t : _timers)
			if (t.enabled)
				t.smpTillCb -= chunk;
		if (chunk <= 0)
			continue;

		renderChunk(_renderBuffer.data(), chunk);
		_renderPos = 0;
		_pending = chunk;
		_counterTaken = false;
	}
	// If a timer callback stops playback in mid-buffer, the rest is silence.
	std::fill(out, out + 2 * frames, (int16)0);
	return numSamples;
}

// Resamples by dropping or repeating chip samples, without interpolation. Each chip sample takes
// _stepFactor off _counter once, and each output frame adds _clock: on the FM-Towns at 44100 Hz,
// -3175200 against +7670454 sends out samples 0, 3, 5 and so on. When the output fills while a
// sample is still owed frames, _counterTaken keeps the next call from charging it again.
int TownsPC98_FmSynth::emitPending(int16 *out, int frames) {
	int n = 0;
	while (_pending > 0 && n < frames) {
		if (!_counterTaken) {
			_counter -= _stepFactor;
			_counterTaken = true;
		}
		const int32 *s = &_renderBuffer[2 * _renderPos];
		while (_counter <= 0 && n < frames) {
			_counter += _clock;
			out[2 * n] = clampSample(s[0]);
			out[2 * n + 1] = clampSample(s[1]);
			++n;
		}
		if (_counter <= 0)
			break; // the output is full and this sample is owed another frame
		_counterTaken = false;
		++_renderPos;
		--_pending;
	}
	return n;
}

void TownsPC98_FmSynth::renderChunk(int32 *buffer, int length) {
	std::fill(buffer, buffer + 2 * length, 0);
	for (int i = 0; i < _numChan; ++i)
		renderChannel(_channels[i], i, buffer, length);
	if (_ssg)
		_ssg->nextTick(buffer, (uint32)length);
	if (_prc)
		_prc->nextTick(buffer, (uint32)length);
	nextTickEx(buffer, (uint32)length);
}

void TownsPC98_FmSynth::renderChannel(Channel &c, int index, int32 *buffer, int length) {
	if (c.updateEnvelopeParameters) {
		c.updateEnvelopeParameters = false;
		for (std::unique_ptr<TownsPC98_FmSynthOperator> &op : c.ops)
			op->recalculate();
	}
	// One loop per algorithm, so the choice is made once a chunk.
	switch (c.algorithm) {
		case 0:
			renderAlgorithm<0>(c, index, buffer, length);
			break;
		case 1:
			renderAlgorithm<1>(c, index, buffer, length);
			break;
		case 2:
			renderAlgorithm<2>(c, index, buffer, length);
			break;
		case 3:
			renderAlgorithm<3>(c, index, buffer, length);
			break;
		case 4:
			renderAlgorithm<4>(c, index, buffer, length);
			break;
		case 5:
			renderAlgorithm<5>(c, index, buffer, length);
			break;
		case 6:
			renderAlgorithm<6>(c, index, buffer, length);
			break;
		default:
			renderAlgorithm<7>(c, index, buffer, length);
			break;
	}
}

template<int kAlgorithm>
void TownsPC98_FmSynth::renderAlgorithm(Channel &c, int index, int32 *buffer, int length) {
	TownsPC98_FmSynthOperator &s1 = *c.ops[0], &s2 = *c.ops[1], &s3 = *c.ops[2], &s4 = *c.ops[3];
	// 1 for the FM-Towns and the three-channel PC-98, 2 for the six-channel PC-98 with its square
	// waves: (3 + 6 - 3) / 3.
	const int32 divisor = (_numSSG + _numChan - 3) / 3;
	const uint32 bit = 1u << index;
	// generate adds to its target, and S3 runs before S2, so modulation that reaches S3 through z
	// is one sample old. Algorithms without a delayed path set z to 0, so a later change of
	// algorithm finds no stale value.
	int32 &z = c.delay;
	for (int i = 0; i < length; ++i) {
		int32 a = 0, b = 0, o = 0;
		switch (kAlgorithm) {
			case 0:
				s1.generate(0, c.feedbuf, &a);
				s3.generate(z, nullptr, &b);
				// S1 drives S2, S2 drives S3 a sample later, and S3 drives S4, the only one heard;
				// z is emptied first because S2 adds to it.
				z = 0;
				s2.generate(a, nullptr, &z);
				s4.generate(b, nullptr, &o);
				break;
			case 1:
				s1.generate(0, c.feedbuf, &a);
				s3.generate(z, nullptr, &b);
				s2.generate(0, nullptr, &a);
				s4.generate(b, nullptr, &o);
				z = a;
				break;
			case 2:
				s1.generate(0, c.feedbuf, &b);
				s3.generate(z, nullptr, &b);
				s2.generate(0, nullptr, &a);
				s4.generate(b, nullptr, &o);
				z = a;
				break;
			case 3:
				// S4 hears the last sample's S2 and this sample's S3 together.
				s1.generate(0, c.feedbuf, &b);
				s3.generate(0, nullptr, &z);
				s2.generate(b, nullptr, &a);
				s4.generate(z, nullptr, &o);
				z = a;
				break;
			case 4:
				s1.generate(0, c.feedbuf, &a);
				s3.generate(0, nullptr, &b);
				s2.generate(a, nullptr, &o);
				s4.generate(b, nullptr, &o);
				z = 0;
				break;
			case 5:
				// S1 modulates the other three, S3 a sample late, and those three are heard.
				s1.generate(0, c.feedbuf, &a);
				s3.generate(z, nullptr, &o);
				s2.generate(a, nullptr, &o);
				s4.generate(a, nullptr, &o);
				z = a;
				break;
			case 6:
				s1.generate(0, c.feedbuf, &a);
				s3.generate(0, nullptr, &o);
				s2.generate(a, nullptr, &o);
				s4.generate(0, nullptr, &o);
				z = 0;
				break;
			default:
				s1.generate(0, c.feedbuf, &o);
				s3.generate(0, nullptr, &o);
				s2.generate(0, nullptr, &o);
				s4.generate(0, nullptr, &o);
				z = 0;
				break;
		}

		const int32 s = _volume.scale((o * 4) / divisor, bit);
		if (c.enableLeft)
			buffer[2 * i] += s;
		if (c.enableRight)
			buffer[2 * i + 1] += s;
	}
}
