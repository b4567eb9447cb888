/*
 * Renders the speaker and PCjr waves as a stereo stream that never ends. The mixer calls
 * readBuffer, which cuts time into ticks, runs nextTick at each boundary and has one of the two
 * generators fill the frames between. Both generators add square waves into the first sample of
 * each frame, then lowPassFilter smooths it and copies it to the second. The calls that change the
 * channels from outside take the same _mutex as readBuffer.
 */
#include "engines/quarn/players/player_v2.h"

#include "common/textconsole.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <climits>
#include <cstring>

namespace Quarn {

namespace {

const int kSpeakerClock = 2386000; // twice the PIT's, since a divisor counts a whole wave
const int kPCjrClock = 223720;
const int kTicksPerSecond = 236;

} // namespace

Player_V2::Player_V2(QuarnEngine *vm, Audio::Mixer *mixer, bool pcjr, bool startStream)
    : Player_V2Base(vm, mixer, pcjr), _sampleRate((int)mixer->getOutputRate()) {
	// Half a wave, in 16.16 samples, for each unit of divisor. At 44100 Hz the speaker gets 1211,
	// so divisor 1000 flips every 18.5 samples, about 1193 Hz.
	_freqStep = (int)(((int64)_sampleRate << 16) / (pcjr ? kPCjrClock : kSpeakerClock));
	_decay = 0xA000;
	// The factor is squared once for each doubling the rate needs to reach 30000 Hz: 22050 Hz
	// squares it once, from 0xA000 to 0x6400.
	for (int k = 0; ((int64)_sampleRate << k) < 30000; ++k)
		_decay = (int)(((int64)_decay * _decay) >> 16);
	_nextTickLength = (uint32)(((int64)_sampleRate << 16) / kTicksPerSecond);
	setMusicVolume(255);
	// Last, because the mixer's thread may call readBuffer at once and needs the fields above set.
	if (startStream)
		this->startStream();
}

void Player_V2::startStream() {
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_soundHandle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
}

Player_V2::~Player_V2() {
	stopStream();
}

void Player_V2::setMusicVolume(int vol) {
	Common::StackLock lock(_mutex);
	if (vol > 255)
		vol = 255;
	if (vol < 0)
		vol = 0;
	// Index 0 is the loudest, and volume 255 makes it 10880. That is a swing of 5440 either way,
	// so four full channels still fit 16 bits.
	double out = vol * 128 / 3.0;
	for (int i = 0; i < 15; i++) {
		_volumeTable[i] = out > 0xFFFF ? 0xFFFF : (int)out;
		out /= 1.258925412; // 2 dB
	}
	_volumeTable[15] = 0;
}

void Player_V2::startSound(int sound) {
	// Fetching may load the sound and expire others, which asks the mixer what plays: the
	// mixer's lock comes before the player's, so not under it.
	uint32 size;
	const byte *data = soundResource(_vm, sound, size);
	if (!data)
		return;
	Common::StackLock lock(_mutex);
	if (!holdsHeader(size)) {
		warning("Player_V2: sound %d is too short", sound);
		return;
	}
	startEffect(sound, data, size);
}

void Player_V2::stopSound(int sound) {
	Common::StackLock lock(_mutex);
	stopEffect(sound);
}

void Player_V2::stopAllSounds() {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < 4; i++)
		clearChannel(i);
	forgetCurrent();
	forgetNext();
}

int Player_V2::getSoundStatus(int sound) const {
	// The stream ends sounds on the audio thread.
	return readAudioState(_mixer, [&] { return sound && (_currentNr == sound || _nextNr == sound); });
}

int Player_V2::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	uint frames = (uint)numSamples / 2;
	while (frames) {
		// _nextTick counts the 16.16 frames left to the next tick and keeps the fraction: at 44100
		// Hz a tick is 186.86 frames, so the first covers 186 and the second 187. The length is
		// added before nextTick runs, so a new length set there counts from the following tick.
		if (_nextTick < 0x10000) {
			_nextTick += _nextTickLength;
			nextTick();
		}
		uint n = _nextTick >> 16;
		if (n > frames)
			n = frames;
		if (_pcjr)
			generatePCjrSamples(buffer, n);
		else
			generateSpkSamples(buffer, n);
		buffer += 2 * n;
		frames -= n;
		_nextTick -= n << 16;
	}
	return numSamples;
}

void Player_V2::squareGenerator(int channel, int freq, int vol, int noiseFeedback, int16 *sample, uint len) {
	// A wide frequency word times the PCjr's step passes an int: such a wave is slower than
	// anything audible anyway.
	const int64 wide = (int64)freq * _freqStep;
	int period = wide > INT_MAX ? INT_MAX : (int)wide;
	// A period of zero would never leave the inner loop below.
	if (period <= 0)
		period = _freqStep > 0 ? _freqStep : 1;
	const int amplitude = _volumeTable[vol & 15];
	const int bit = 1 << channel;

	for (uint i = 0; i < len; i++) {
		int counter = _timerCount[channel];
		int64 contribution;
		const int old = counter;
		counter -= 0x10000;
		if (counter > 0) {
			contribution = (_outputBits & bit) ? 0x8000 : -0x8000;
		} else {
			// The wave flips within this sample, and high sums the part of it spent high. With
			// 0x4000 left of a high half and a period of 0x20000, high stays 0x4000 and the
			// contribution is -0x4000: a quarter of the sample is high.
			int64 high = (_outputBits & bit) ? old : 0;
			while (counter <= 0) {
				if (!noiseFeedback) {
					_outputBits ^= bit;
				} else if (_randomState & 1) {
					_outputBits ^= bit;
					_randomState ^= (uint)noiseFeedback;
				}
				if (noiseFeedback)
					_randomState >>= 1;
				if (_outputBits & bit)
					high += period;
				counter += period;
			}
			// If the wave ends high, the last period added reaches past the sample by counter,
			// which is taken off again.
			contribution = (_outputBits & bit) ? high - 0x8000 - counter : high - 0x8000;
		}
		_timerCount[channel] = counter;
		const int64 v = sample[2 * i] + ((contribution * amplitude) >> 16);
		sample[2 * i] = (int16)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
	}
}

void Player_V2::lowPassFilter(int16 *sample, uint len) {
	for (uint i = 0; i < len; i++) {
		_level = (int)(((int64)_level * _decay + (int64)sample[2 * i] * (0x10000 - _decay)) >> 16);
		sample[2 * i] = sample[2 * i + 1] = (int16)_level;
	}
}

void Player_V2::generateSpkSamples(int16 *data, uint len) {
	memset(data, 0, 2 * sizeof(int16) * len);
	int winner = -1;
	for (int i = 0; i < 4; i++) {
		if (_channels[i].w[kTimeLeft] && _channels[i].w[kVolume]) {
			winner = i;
			break;
		}
	}
	if (winner >= 0)
		squareGenerator(0, _channels[winner].w[kOutputFrequency], 0, 0, data, len);
	else if (_level == 0)
		return;
	lowPassFilter(data, len);
}

void Player_V2::generatePCjrSamples(int16 *data, uint len) {
	memset(data, 0, 2 * sizeof(int16) * len);
	bool active[4];
	for (int i = 0; i < 4; i++)
		active[i] = _channels[i].w[kTimeLeft] && _channels[i].w[kVolume];

	// Channels of one pitch stay in phase.
	for (int i = 1; i < 3; ++i) {
		if (!active[i])
			continue;
		for (int j = 0; j < i; ++j) {
			if (active[j] && (_channels[j].w[kOutputFrequency] >> 6) == (_channels[i].w[kOutputFrequency] >> 6)) {
				_timerCount[i] = _timerCount[j];
				_outputBits = (_outputBits & ~(1 << i)) | (((_outputBits >> j) & 1) << i);
			}
		}
	}

	bool played = false;
	for (int i = 0; i < 4; i++) {
		if (!active[i]) {
			const int64 left = (int64)_timerCount[i] - (int64)len * 0x10000;
			_timerCount[i] = left > 0 ? (int)left : 0;
			continue;
		}
		played = true;
		// 0xFFFF gives index 0, the loudest, 0x8000 gives 7, and anything below 0x1000 gives 15,
		// silence.
		const int vol = (0xFFFF - _channels[i].w[kVolume]) >> 12;
		if (i < 3) {
			squareGenerator(i, _channels[i].w[kOutputFrequency] >> 6, vol, 0, data, len);
			continue;
		}
		const int mode = _channels[3].w[kOutputFrequency] >> 6;
		const int feedback = (mode & 4) ? 0x12000 : 0x8000;
		const int freq = (mode & 3) == 3 ? (_channels[2].w[kOutputFrequency] >> 6) * 2 : 1 << ((mode & 3) + 5);
		squareGenerator(3, freq, vol, feedback, data, len);
	}
	if (played || _level)
		lowPassFilter(data, len);
}

} // namespace Quarn
