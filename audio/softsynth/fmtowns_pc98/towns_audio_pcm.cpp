/*
 * Plays signed 8-bit waves on one PCM channel, as notes shaped by a software envelope or as
 * effects at a fixed volume. A key-on loads the envelope record, points the base channel at the
 * wave and starts the attack; calls to updateEnvelopeGenerator then move the level through decay,
 * sustain and release until it reaches zero. The samples are held by bare pointer, so a wave has
 * to outlive its use or be dropped with forgetData first.
 */
#include "audio/softsynth/fmtowns_pc98/towns_audio_pcm.h"

#include <algorithm>
#include <cstring>

namespace {

// Step factors for 1 to 11 semitones, in 1/65536.
const uint16 kIntervalDown[11] = {61856, 58385, 55108, 52015, 49095, 46340, 43746, 41284, 38951, 36780, 34715};
// Only the part above 1 is stored, since a whole upward factor would not fit 16 bits; noteStep
// adds the product to the step, whereas with kIntervalDown the product replaces it.
const uint16 kIntervalUp[11] = {3895, 8024, 12398, 17032, 21942, 27144, 32655, 38494, 44680, 51330, 58177};

uint32 readLE32(const uint8 *p) {
	return (uint32)p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16 | (uint32)p[3] << 24;
}

uint16 readLE16(const uint8 *p) {
	return (uint16)(p[0] | p[1] << 8);
}

int16 narrow16(int32 v) {
	return (int16)std::max<int32>(-32768, std::min<int32>(32767, v));
}

} // namespace

void TownsAudio_WaveTable::clear() {
	*this = TownsAudio_WaveTable();
}

void TownsAudio_WaveTable::readHeader(const uint8 *buffer) {
	std::memcpy(name, buffer, 8);
	name[8] = 0;
	id = (int32)readLE32(buffer + 8);
	size = readLE32(buffer + 12);
	loopStart = readLE32(buffer + 16);
	loopLen = readLE32(buffer + 20);
	rate = readLE16(buffer + 24);
	rateOffs = readLE16(buffer + 26);
	baseNote = readLE16(buffer + 28);
}

void TownsAudio_WaveTable::readData(const uint8 *buffer, uint32 bytes) {
	std::vector<int8> samples(bytes);
	for (uint32 i = 0; i < bytes; ++i) {
		const uint8 b = buffer[i];
		// A set top bit means positive: 0x85 becomes 5 and 0x05 becomes -5, while 0x80 and 0x00
		// both give 0.
		samples[i] = (int8)((b & 0x80) ? (b & 0x7F) : -(int)b);
	}
	size = bytes;
	data.swap(samples);
}

void TownsAudio_PCMChannel::resetChannel() {
	PCMChannel_Base::resetChannel();
	_keyPressed = _reserved = _keyActive = _effectActive = false;
	_instrument = nullptr;
	_note = _velo = _level = 0;
	_stepNote = _stepPitch = 0x4000;
	_envTotalLevel = _envAttackRate = _envDecayRate = _envSustainLevel = _envSustainRate = _envReleaseRate = 0;
	_envStep = _envCurrentLevel = 0;
	_envState = kEnvReady;
	_effect.clear();
}

// Whole octaves are shifts and the remaining semitones use the tables. With rate plus offset at
// 4096 and a note 13 above baseNote, the octave gives 8192 and the semitone adds 486, so the step
// is 8678.
uint16 TownsAudio_PCMChannel::noteStep(uint8 note, const TownsAudio_WaveTable &wave) {
	uint32 s = (uint16)(wave.rate + wave.rateOffs);
	const int d = (int8)(uint8)(note - (uint8)wave.baseNote);
	if (d < 0) {
		s >>= (-d) / 12;
		if (const int r = (-d) % 12)
			s = (s * kIntervalDown[r - 1]) >> 16;
	} else if (d > 0) {
		s = (uint16)(s << (d / 12));
		if (const int r = d % 12)
			s += (s * kIntervalUp[r - 1]) >> 16;
	}
	return (uint16)s;
}

void TownsAudio_PCMChannel::applyStep(bool stepLimit) {
	uint32 step = ((uint32)_stepNote * _stepPitch) >> 14;
	if (stepLimit)
		step = std::min<uint32>(step, 0x800);
	setStep((uint16)step);
}

void TownsAudio_PCMChannel::setupSample(const TownsAudio_WaveTable &wave, uint8 note, bool stepLimit) {
	setSampleData(wave.data.data(), (uint32)wave.data.size(), wave.size << 11, 0);
	setLoop(wave.loopLen ? wave.loopStart : wave.size, wave.loopLen);
	_note = note;
	_stepNote = noteStep(note, wave);
	applyStep(stepLimit);
}

void TownsAudio_PCMChannel::keyOn(uint8 note, uint8 velo, const uint8 *envelope, const TownsAudio_WaveTable &wave) {
	// envAttack scales the total and sustain levels in place, so both are reloaded from the record
	// at each key-on, before setVelocity starts the attack.
	_envTotalLevel = envelope[0];
	_envAttackRate = envelope[1];
	_envDecayRate = envelope[2];
	_envSustainLevel = envelope[3];
	_envSustainRate = envelope[4];
	_envReleaseRate = envelope[5];
	_envStep = 0;
	setupSample(wave, (uint8)(note + envelope[6]), _reserved);
	setVelocity(velo);
	_keyActive = _keyPressed = true;
	activate();
}

void TownsAudio_PCMChannel::playEffect(uint8 note, uint8 velo, TownsAudio_WaveTable &&wave) {
	// The move comes first so that the base channel points at samples this channel owns, not at
	// the caller's wave.
	_effect = std::move(wave);
	setupSample(_effect, note, true);
	setVolume((uint8)(velo << 1));
	_effectActive = true;
	activate();
}

void TownsAudio_PCMChannel::stop() {
	_keyActive = _effectActive = _keyPressed = false;
	deactivate();
}

void TownsAudio_PCMChannel::forgetData(const int8 *data) {
	if (!usesData(data))
		return;
	stop();
	setSampleData(nullptr, 0, 0, 0);
}

void TownsAudio_PCMChannel::setVelocity(uint8 velo) {
	_velo = velo;
	if (_reserved) {
		setVolume((uint8)(velo << 1));
		return;
	}
	envAttack();
}

// Scales the levels by channel level and velocity: 127 with both at 127 becomes 125. Rate 0 skips
// the ramp, 127 leaves the level at zero so that the next tick ends the note, and other rates
// spread the rise over that many ticks: total 100 at rate 10 gives steps of 2560.
void TownsAudio_PCMChannel::envAttack() {
	_envState = kEnvAttacking;
	const int32 lv = _level * _velo;
	_envTotalLevel = (uint8)((_envTotalLevel * lv) >> 14);
	_envSustainLevel = (uint8)((_envSustainLevel * lv) >> 14);
	if (_envAttackRate == 127) {
		_envStep = 0;
		_envCurrentLevel = 0;
		setVolume(0);
	} else if (_envAttackRate == 0) {
		_envCurrentLevel = (int16)(_envTotalLevel << 8);
		envDecay();
	} else {
		_envStep = (int16)((_envTotalLevel << 8) / _envAttackRate);
		// Starts at 1 because updateEnvelopeGenerator takes a level of 0 as the end of the note.
		_envCurrentLevel = 1;
		setVolume(0);
	}
}

void TownsAudio_PCMChannel::envDecay() {
	_envState = kEnvDecaying;
	if (_envTotalLevel - _envSustainLevel < 0 || _envDecayRate == 127) {
		_envStep = 0;
	} else if (_envDecayRate == 0) {
		_envCurrentLevel = (int16)(_envSustainLevel << 8);
		envSustain();
	} else {
		_envStep = (int16)(((_envTotalLevel - _envSustainLevel) << 8) / _envDecayRate);
	}
}

void TownsAudio_PCMChannel::envSustain() {
	_envState = kEnvSustaining;
	if (_envSustainLevel == 0 || _envSustainRate == 0) {
		// Level and step of 1 bring the level to zero on the next tick, and the tick after that
		// clears _keyActive.
		_envCurrentLevel = 1;
		_envStep = 1;
	} else if (_envSustainRate == 127) {
		_envStep = 0;
	} else {
		_envStep = (int16)((_envCurrentLevel / _envSustainRate) >> 1);
	}
}

// _keyActive stays set, so the channel counts as sounding until the level has run down; rate 127
// freezes the level instead.
void TownsAudio_PCMChannel::envRelease() {
	_keyPressed = false;
	_envState = kEnvReleasing;
	if (_envReleaseRate == 127) {
		_envStep = 0;
	} else if (_envReleaseRate == 0) {
		_envCurrentLevel = 1;
		_envStep = 1;
	} else {
		_envStep = (int16)(_envCurrentLevel / _envReleaseRate);
	}
}

void TownsAudio_PCMChannel::updateEnvelopeGenerator() {
	if (_envCurrentLevel == 0) {
		_keyActive = false;
		_envState = kEnvReady;
		return;
	}
	if (!_keyActive)
		return;

	switch (_envState) {
		case kEnvAttacking:
			if (((_envCurrentLevel + _envStep) >> 8) > _envTotalLevel) {
				envDecay();
				return;
			}
			_envCurrentLevel = narrow16(_envCurrentLevel + _envStep);
			break;
		case kEnvDecaying:
			if (((_envCurrentLevel - _envStep) >> 8) < _envSustainLevel) {
				envSustain();
				return;
			}
			_envCurrentLevel = narrow16(_envCurrentLevel - _envStep);
			break;
		case kEnvSustaining:
		case kEnvReleasing:
			_envCurrentLevel = narrow16(_envCurrentLevel - _envStep);
			if (_envCurrentLevel <= 0)
				_envCurrentLevel = 0;
			break;
		default:
			return;
	}
	setVolume((uint8)(((_envCurrentLevel >> 8) << 1) & 0xFF));
}

void TownsAudio_PCMChannel::setLevel(uint8 level) {
	if (_reserved) {
		_velo = level;
		setVolume((uint8)(level << 1));
		return;
	}
	// Rescales the running envelope by new over old level: going from 100 to 50 turns level 20000
	// and step 400 into 10000 and 200. An old level of 0 skips the division.
	int32 step = _envStep * level, current = _envCurrentLevel * level;
	if (_level) {
		step /= _level;
		current /= _level;
	}
	_envStep = narrow16(step);
	_envCurrentLevel = narrow16(current);
	_level = level;
	setVolume((uint8)(_envCurrentLevel >> 8));
}

// 0x4000 is the unchanged pitch in applyStep's 14-bit fraction. -8192 gives 8191, about an octave
// down, and 8191 gives 32768, an octave up.
void TownsAudio_PCMChannel::setPitch(int32 pitch) {
	if (pitch < 0)
		_stepPitch = (uint16)((0x20000000 / (8193 - pitch)) >> 2);
	else if (pitch == 0)
		_stepPitch = 0x4000;
	else
		_stepPitch = (uint16)((pitch + 8193) << 1);
	applyStep(_effectActive);
}

void TownsAudio_PCMChannel::setBalance(uint8 pan) {
	uint8 value;
	if (pan == 64) {
		value = 0x77;
	} else if (pan > 64) {
		const int e = pan - 64;
		value = (uint8)((((e >> 3) ^ 0x77) + (e << 4)) & 0xFF);
	} else {
		const int x = (pan >> 3) ^ 7;
		value = (uint8)(((0x77 + x) ^ (x << 4)) & 0xFF);
	}
	setPanPos(value);
}
