#include "audio/chip.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "common/timer.h"
#include "common/util.h"

namespace Audio {

namespace {

// The integer part of a 16.16 frame count; one period stays below 32768 frames.
inline int32 wholeFrames(int32 frames16) {
	return frames16 >> 16;
}

// The longest callback period the 16.16 countdown holds.
const int64 kMaxFramesPerCallback = (int64)0x7FFF << 16;

} // namespace

Chip::Chip() : _callback(nullptr) {}

Chip::~Chip() {
	delete _callback;
}

void Chip::start(Common::Functor0<void> *callback, int timerFrequency) {
	delete _callback;
	_callback = callback;
	startCallbacks(timerFrequency);
}

void Chip::stop() {
	stopCallbacks();
	delete _callback;
	_callback = nullptr;
}

void Chip::runCallback() {
	if (_callback && _callback->isValid())
		(*_callback)();
}

RealChip::RealChip() : _baseFreq(0), _tickCarry(0) {}

RealChip::~RealChip() {
	RealChip::stopCallbacks();
}

void RealChip::setCallbackFrequency(int timerFrequency) {
	stopCallbacks();
	startCallbacks(timerFrequency);
}

void RealChip::startCallbacks(int timerFrequency) {
	if (timerFrequency <= 0) {
		// A programming error; where assertions are off the chip stays stopped.
		warning("RealChip: callback frequency %d refused", timerFrequency);
		_baseFreq = 0;
		assert(_baseFreq > 0);
		return;
	}
	_baseFreq = (uint32)timerFrequency;
	_tickCarry = 0;

	const int32 interval = 1000000 / MIN<int>(timerFrequency, 100);
	if (!g_system->getTimerManager()->installTimerProc(&timerProc, interval, this, "RealChip")) {
		warning("RealChip: the timer could not be installed");
		_baseFreq = 0;
	}
}

void RealChip::stopCallbacks() {
	Common::TimerManager *timer = g_system ? g_system->getTimerManager() : nullptr;
	if (timer)
		timer->removeTimerProc(&timerProc);
	_baseFreq = 0;
	_tickCarry = 0;
}

void RealChip::timerProc(void *refCon) {
	static_cast<RealChip *>(refCon)->onTimer();
}

void RealChip::onTimer() {
	uint32 callbacks = 1;
	if (_baseFreq > 100) {
		// The timer ticks at 100 Hz: the frequency's hundredths carry over to the next tick.
		const uint32 sum = _baseFreq + _tickCarry;
		_tickCarry = sum % 100;
		callbacks = sum / 100;
	}
	for (uint32 i = 0; i < callbacks; ++i)
		runCallback();
}

EmulatedChip::EmulatedChip() : _baseFreq(0), _framesUntilCallback(0), _framesPerCallback(0) {}

EmulatedChip::~EmulatedChip() {
	EmulatedChip::stopCallbacks();
}

int EmulatedChip::getRate() const {
	return (int)g_system->getMixer()->getOutputRate();
}

void EmulatedChip::setCallbackFrequency(int timerFrequency) {
	if (timerFrequency <= 0) {
		// A programming error; where assertions are off the period stays as it was.
		warning("EmulatedChip: callback frequency %d refused", timerFrequency);
		const int32 kept = _baseFreq;
		_baseFreq = 0;
		assert(_baseFreq != 0);
		_baseFreq = kept;
		return;
	}
	_baseFreq = timerFrequency;

	// Integer part and truncated 16-bit fraction of rate / frequency; in 64 bits, since the
	// fraction's shift overflows 32 bits for frequencies above 32767 Hz.
	const int64 rate = getRate();
	int64 period = ((rate / _baseFreq) << 16) + (((rate % _baseFreq) << 16) / _baseFreq);
	if (period > kMaxFramesPerCallback) {
		warning("EmulatedChip: callback frequency %d is below what the pacing holds", timerFrequency);
		period = kMaxFramesPerCallback;
	}
	_framesPerCallback = (int32)period;
}

void EmulatedChip::startCallbacks(int timerFrequency) {
	setCallbackFrequency(timerFrequency);
	// Without a period the countdown would never move.
	if (_framesPerCallback <= 0)
		return;
	g_system->getMixer()->playStream(Mixer::kPlainSoundType, &_soundHandle, this, -1, Mixer::kMaxChannelVolume, 0,
	                                 DisposeAfterUse::NO, true, false);
}

void EmulatedChip::stopCallbacks() {
	Mixer *mixer = g_system ? g_system->getMixer() : nullptr;
	if (mixer)
		mixer->stopHandle(_soundHandle);
}

int EmulatedChip::readBuffer(int16 *buffer, const int numSamples) {
	const int channels = isStereo() ? 2 : 1;
	int frames = numSamples / channels;
	// Without a callback period the countdown never moves: the whole request is rendered.
	if (_framesPerCallback <= 0) {
		generateSamples(buffer, frames * channels);
		return numSamples;
	}

	do {
		const int32 step = MIN<int32>(frames, wholeFrames(_framesUntilCallback));
		generateSamples(buffer, step * channels);
		_framesUntilCallback -= step << 16;
		if (wholeFrames(_framesUntilCallback) == 0) {
			runCallback();
			// Read after the callback, which may have changed the frequency.
			_framesUntilCallback += _framesPerCallback;
		}
		buffer += step * channels;
		frames -= step;
	} while (frames > 0);

	return numSamples;
}

ChipSlot::ChipSlot(bool &taken, const char *whenTaken) : _taken(taken) {
	if (_taken)
		error("%s", whenTaken);
	_taken = true;
}

} // namespace Audio
