/*
 * Plays one sound at a time by running a speaker routine on demand from the mixer's read call.
 * startSound copies the resource's parameters and picks the routine by type; readBuffer then calls
 * its update, which flips the speaker level and passes cycle counts to the converter, whose queue
 * fills the mixer's buffer. Routines make sound in uneven amounts, so what one read doesn't take
 * waits in the queue for the next. Starting, stopping and reading share the player's mutex, since
 * the mixer reads on the audio thread.
 */
#include "engines/quarn/players/player_appleII.h"

#include "common/debug.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"

#include <algorithm>

namespace Quarn {

namespace {

const uint32 kDebugSound = 7;

// The noise routine reads its delays from this table.
const byte kNoiseTable[256] = {101, 27,  218, 17,  97,  229, 119, 87,  146, 200, 81,  28,  212, 145, 98,  99,  //
                               0,   56,  87,  213, 24,  216, 220, 64,  3,   134, 211, 47,  16,  17,  216, 60,  //
                               190, 0,   25,  197, 210, 195, 202, 52,  0,   40,  191, 185, 24,  32,  1,   204, //
                               218, 8,   188, 117, 124, 176, 141, 224, 9,   24,  191, 93,  233, 140, 117, 100, //
                               229, 181, 93,  224, 183, 125, 233, 140, 85,  101, 197, 181, 93,  216, 9,   13,  //
                               100, 240, 240, 8,   99,  3,   0,   85,  53,  192, 0,   32,  116, 165, 30,  227, //
                               0,   6,   60,  82,  209, 112, 208, 87,  2,   240, 0,   182, 252, 2,   17,  154, //
                               59,  200, 56,  223, 26,  176, 209, 184, 208, 24,  138, 74,  234, 27,  18,  93,  //
                               41,  88,  216, 67,  184, 45,  210, 97,  16,  60,  12,  93,  27,  97,  16,  60,  //
                               10,  93,  29,  97,  16,  60,  11,  25,  136, 33,  192, 33,  7,   0,   101, 98,  //
                               8,   233, 54,  64,  32,  65,  6,   0,   32,  0,   0,   237, 163, 0,   136, 6,   //
                               152, 1,   93,  127, 2,   29,  120, 3,   96,  203, 58,  1,   189, 120, 2,   93,  //
                               126, 3,   29,  245, 166, 64,  129, 180, 208, 141, 211, 208, 109, 213, 97,  72,  //
                               97,  77,  209, 200, 177, 216, 105, 255, 97,  217, 237, 160, 254, 25,  145, 55,  //
                               25,  55,  0,   241, 0,   1,   31,  0,   173, 193, 1,   1,   46,  0,   64,  198, //
                               122, 155, 149, 67,  252, 24,  210, 158, 42,  90,  75,  42,  182, 135, 48,  108};

// Shared by every noise sound of the run, as the game's own pointer was.
byte g_noisePosition = 0;

// 1: a sweep of the interval by delta until it passes the limit.
class AppleII_SoundFunction1_FreqUpDown : public AppleII_SoundFunction {
public:
	// With delta 10, interval 100, limit 125 and a fifth parameter below 64, the sweep plays 100,
	// 110 and 120 and stops on reaching 130. Each interval gets count + 1 toggles.
	void start() override {
		_delta = param(0);
		_count = param(1);
		_interval = param(2);
		_limit = param(3);
		_decrease = param(4) >= 64;
	}
	// The whole sweep is generated in a single call, so the queue may end up holding far more than
	// the read asked for.
	bool update() override {
		// A byte sweep visits every value within 256 steps; more would be a wrap for ever.
		for (int step = 0; step < 256; ++step) {
			for (int i = 0; i < _count + 1; ++i) {
				_player->speakerToggle();
				_player->generateSamples(5 * _interval + 17);
			}
			_interval = (byte)(_decrease ? _interval - _delta : _interval + _delta);
			if (_decrease ? _interval < _limit : _interval >= _limit)
				break;
		}
		return true;
	}

private:
	int _delta = 0, _count = 0, _interval = 0, _limit = 0;
	bool _decrease = false;
};

// 2 and 3: a list of intervals, 254 a pause, 255 the end.
class Wave : public AppleII_SoundFunction {
public:
	explicit Wave(bool symmetric) : _symmetric(symmetric) {}
	// Parameter 0 is the repeat count, so the list of intervals begins at 1.
	void start() override { _pos = 1; }
	bool update() override {
		const int count = param(0);
		const int interval = param(_pos);
		if (_pos > 255 || interval < 0 || interval == 255)
			return true;
		if (interval == 254) {
			_player->generateSamples(_symmetric ? 12791 : 89471);
		} else if (_symmetric) {
			// A larger interval means a shorter half-wave, and the added interval / 8 makes up
			// part of the lost length: count 20 and interval 80 give 30 periods with halves of 892
			// and 887 cycles. The largest playable interval, 253, still leaves 22 cycles, so the
			// unsigned cycle count can't wrap.
			for (int i = 0; i < count + interval / 8; ++i) {
				_player->generateSamples(1292 - 5 * interval);
				_player->speakerToggle();
				_player->generateSamples(1287 - 5 * interval);
				_player->speakerToggle();
			}
		} else {
			for (int i = 0; i < count; ++i) {
				_player->generateSamples(1289 - 5 * interval);
				_player->speakerToggle();
			}
		}
		++_pos;
		return false;
	}

private:
	const bool _symmetric;
	size_t _pos = 1;
};

class AppleII_SoundFunction2_SymmetricWave : public Wave {
public:
	AppleII_SoundFunction2_SymmetricWave() : Wave(true) {}
};

class AppleII_SoundFunction3_AsymmetricWave : public Wave {
public:
	AppleII_SoundFunction3_AsymmetricWave() : Wave(false) {}
};

// 4: two counters whose underflows shift a pattern into the speaker.
class AppleII_SoundFunction4_Polyphone : public AppleII_SoundFunction {
public:
	void start() override {
		_counter1 = 80;
		_counter2 = 10;
		_duration = 0;
		_triple = 0;
	}
	// Each call advances one tick of 42 cycles. Parameters come in threes: two counter reloads and
	// a length; a first byte of 1, or the end of the data, finishes the pass.
	bool update() override {
		const int p0 = param(3 * _triple);
		if (p0 == 1 || p0 < 0)
			return true;
		if (_duration == 0) {
			const int p1 = std::max(param(3 * _triple + 1), 0), p2 = std::max(param(3 * _triple + 2), 0);
			_mask1 = 3;
			_reload2 = (byte)p0;
			// The length counts up until the 16 bits wrap to 0, which also marks the next triple
			// as due for loading. A third byte of 4 starts at 252 * 256 + 3 = 64515 and so lasts
			// 1021 ticks.
			_duration = (uint16)(((256 - p2) & 0xFF) * 256 + 3);
			_shift = 0;
			if (p0 != 0) {
				if (p1 != 0) {
					_mask2 = 3;
					_reload1 = (byte)p1;
				} else {
					// With one reload zero, both counters run but only the first may sound; with
					// both zero the triple is a rest.
					_reload1 = (byte)p0;
					_mask2 = 0;
				}
			} else {
				_mask2 = 0;
				_reload1 = (byte)p1;
				if (p1 == 0)
					_mask1 = 0;
			}
		}
		--_counter1;
		--_counter2;
		// A mask of 3 flips the speaker on this tick and, after the shift, again on the next,
		// giving a pulse one tick wide. When both counters run out together only the first mask is
		// applied, as two equal XORs would cancel out.
		if (_counter2 == 0) {
			_counter2 = _reload2;
			if (_counter1 == 0) {
				_counter1 = _reload1;
				_shift ^= _mask1;
			} else {
				_shift ^= _mask2;
			}
		} else if (_counter1 == 0) {
			_counter1 = _reload1;
			_shift ^= _mask1;
		}
		// The last 128 ticks of a triple are silent, which separates it from the next; the
		// counters keep running.
		if (_duration <= 65407 && (_shift & 1))
			_player->speakerToggle();
		_shift >>= 1;
		_player->generateSamples(42);
		if (++_duration == 0)
			++_triple;
		return false;
	}

private:
	byte _counter1 = 80, _counter2 = 10, _reload1 = 0, _reload2 = 0, _mask1 = 0, _mask2 = 0, _shift = 0;
	uint16 _duration = 0;
	size_t _triple = 0;
};

// 5: ten steps of delays from the noise table under narrowing masks.
class AppleII_SoundFunction5_Noise : public AppleII_SoundFunction {
public:
	void start() override { _step = 0; }
	bool update() override {
		static const byte kMasks[10] = {63, 63, 127, 127, 127, 127, 255, 255, 255, 15};
		if (_step > 9)
			return true;
		const int repetitions = std::max(param(0), 0);
		for (int i = 0; i < repetitions; ++i) {
			// The position is a byte, so it wraps from 255 to 0 and stays inside the table.
			const int b = kNoiseTable[g_noisePosition++] & kMasks[_step];
			// A masked value of 0 counts as 256: 5 * 256 + 10 = 1290.
			const uint32 c = b ? 5 * b + 10 : 1290;
			_player->generateSamples(c);
			_player->speakerToggle();
			_player->generateSamples(c - 5);
			_player->speakerToggle();
		}
		++_step;
		return false;
	}

private:
	int _step = 0;
};

} // namespace

// Rate and volume survive a reset.
void SampleConverter::reset() {
	_missingCyclesFP = _sampleCyclesSumFP = 0;
	_queue.clear();
	_queue.shrink_to_fit();
	_read = 0;
}

void SampleConverter::emit(int32 sample) {
	if (_read == _queue.size()) {
		_queue.clear();
		_read = 0;
	} else if (_read >= 4096 && 2 * _read >= _queue.size()) {
		// What was read goes, so a queue that never quite drains does not grow for ever.
		_queue.erase(_queue.begin(), _queue.begin() + (std::ptrdiff_t)_read);
		_read = 0;
	}
	_queue.push_back((int16)sample);
}

// Cycles are in 1/128 units. At 44100 Hz a sample is 2961 units, so 42 high cycles (5376) emit one
// full sample and leave 2415 units in the next, with 546 missing. If low cycles follow, that
// sample becomes 2415 * 65534 / 2961 - 32767 = 20682 at volume 256.
void SampleConverter::addCycles(bool level, uint32 cycles) {
	int64 cyclesFP = (int64)cycles * 128;
	if (_missingCyclesFP > 0) {
		const int64 n = std::min<int64>(cyclesFP, _missingCyclesFP);
		if (level)
			_sampleCyclesSumFP += (int32)n;
		_missingCyclesFP -= (int32)n;
		if (_missingCyclesFP > 0)
			return;
		emit((int32)(((int64)_sampleCyclesSumFP * 65534 / _cyclesPerSampleFP - 32767) * _volume / 256));
		cyclesFP -= n;
	}
	// Must be cleared here, because a low remainder below sets only the missing part and would
	// otherwise inherit the finished sample's sum.
	_sampleCyclesSumFP = 0;
	while (cyclesFP >= _cyclesPerSampleFP) {
		emit((level ? 32767 : -32767) * _volume / 256);
		cyclesFP -= _cyclesPerSampleFP;
	}
	if (cyclesFP > 0) {
		_missingCyclesFP = _cyclesPerSampleFP - (int32)cyclesFP;
		if (level)
			_sampleCyclesSumFP = (int32)cyclesFP;
	}
}

// Only advances the read position; emit discards the consumed samples later.
int SampleConverter::take(int16 *out, int n) {
	const int count = std::min(n, available());
	std::copy(_queue.begin() + (std::ptrdiff_t)_read, _queue.begin() + (std::ptrdiff_t)_read + count, out);
	_read += (size_t)count;
	return count;
}

void Player_AppleII::resetNoisePosition() {
	g_noisePosition = 0;
}

Player_AppleII::Player_AppleII(QuarnEngine *vm, Audio::Mixer *mixer)
    : _vm(vm), _mixer(mixer), _sampleRate((int32)mixer->getOutputRate()) {
	// The rate must be set before playStream, as the mixer may begin reading at once.
	_converter.setRate(_sampleRate > 0 ? _sampleRate : 44100);
	reset();
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_soundHandle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
}

Player_AppleII::~Player_AppleII() {
	// The mixer plays this object without owning it, so the stream has to be gone before the
	// members readBuffer uses are destroyed.
	stopThenFree(_mixer, _soundHandle);
}

// Callers hold the mutex, except the constructor, which runs this before the stream exists. Queued
// samples are dropped too, so a stop cuts off sound already generated.
void Player_AppleII::reset() {
	_soundNr = _type = _loop = 0;
	_params.clear();
	_speakerState = false;
	_soundFunc.reset();
	_converter.reset();
}

bool Player_AppleII::playable(int type, int loop, const std::vector<byte> &params) {
	if (loop == 0)
		return false;
	auto at = [&](size_t i) { return i < params.size() ? params[i] : -1; };
	switch (type) {
		case 1:
			return at(0) > 0 && at(1) > 0 && at(2) > 0 && at(4) >= 0;
		case 2:
		case 3:
			if (at(0) <= 0)
				return false;
			// Checks the same stretch Wave reads: up to the first 255, index 255 or the end of the
			// data.
			for (size_t i = 1; i < params.size() && i <= 255 && params[i] != 255; ++i) {
				if (params[i] == 0)
					return false;
			}
			return true;
		case 5:
			return at(0) > 0;
		default:
			return true;
	}
}

void Player_AppleII::startSound(int nr) {
	uint32 size;
	const byte *data = soundResource(_vm, nr, size);
	if (!data || size < 6)
		return;
	const int type = data[4], loop = data[5];
	std::vector<byte> params(data + 6, data + size);
	Common::StackLock lock(_mutex);
	// A refused start returns before the reset, so the sound already playing carries on. Type 0,
	// in contrast, stops it.
	if (type >= 1 && type <= 5 && !playable(type, loop, params))
		return;
	reset();
	_soundNr = nr;
	_type = type;
	_loop = loop;
	// Has to precede init: the routine keeps a pointer to _params and may read it straight away.
	_params.swap(params);
	switch (type) {
		case 1:
			_soundFunc.reset(new AppleII_SoundFunction1_FreqUpDown());
			break;
		case 2:
			_soundFunc.reset(new AppleII_SoundFunction2_SymmetricWave());
			break;
		case 3:
			_soundFunc.reset(new AppleII_SoundFunction3_AsymmetricWave());
			break;
		case 4:
			_soundFunc.reset(new AppleII_SoundFunction4_Polyphone());
			break;
		case 5:
			_soundFunc.reset(new AppleII_SoundFunction5_Noise());
			break;
		// An unknown type gets no routine; the sound counts as playing until the next read finds
		// nothing to generate and resets.
		default:
			break;
	}
	if (type == 0) {
		reset();
		return;
	}
	if (_soundFunc)
		_soundFunc->init(this, _params);
	debugChannel(4, kDebugSound, "startSound %d: type %d, loop %d", nr, type, loop);
}

void Player_AppleII::stopSound(int nr) {
	Common::StackLock lock(_mutex);
	if (nr == _soundNr)
		reset();
}

void Player_AppleII::stopAllSounds() {
	Common::StackLock lock(_mutex);
	reset();
}

int Player_AppleII::getSoundStatus(int nr) const {
	// The stream ends the sound on the audio thread.
	return readAudioState(_mixer, [&] { return nr == _soundNr ? 1 : 0; });
}

// False means no routine is left; true doesn't promise new samples. A loop value of 3 gives three
// passes, each restarted through init on the same routine object.
bool Player_AppleII::updateSound() {
	if (!_soundFunc)
		return false;
	if (!_soundFunc->update())
		return true;
	if (--_loop > 0)
		_soundFunc->init(this, _params);
	else
		_soundFunc.reset();
	return true;
}

int Player_AppleII::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	if (!_soundNr)
		return 0;
	int copied = _converter.take(buffer, numSamples);
	while (copied < numSamples && updateSound())
		copied += _converter.take(buffer + copied, numSamples - copied);
	// The sound number is kept until the queue has drained, so getSoundStatus reports the sound
	// while its tail is still waiting to be read.
	if (!_soundFunc && _converter.available() == 0)
		reset();
	return copied;
}

} // namespace Quarn
