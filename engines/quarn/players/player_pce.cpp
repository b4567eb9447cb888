/*
 * Plays built-in sound effects by running six byte-code streams, one for each channel of an
 * emulated wave generator. startSound only points the channels at a sound's streams; the mixer's
 * calls to readBuffer do the rest. Whenever the buffered samples run out, tick advances streams
 * and volume envelopes, writeChannel copies the resulting periods and levels into the generator's
 * registers, and render mixes the channels to stereo. Timing therefore follows the samples asked
 * for, not a clock. Starts and ticks come from different threads and share the channel state, so
 * both hold the mutex.
 */
#include "engines/quarn/players/player_pce.h"

#include "engines/quarn/quarn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quarn {

namespace {

// A wave has 32 samples and advances by one every period of this clock, so the pitch is the clock
// over 32 times the period: period 424 gives about 263.8 Hz.
const double kPsgClock = 3579545.0;
const double kTicksPerSecond = 60.269817483836206;

using Stream = std::vector<byte>;

// Sounds 1-7 differ only in their note byte.
Stream bell0(byte note) {
	// A note starts with whatever is set when it is read, so the settings come first. With note
	// 0x07, pitch 0 on base 36 gives period 424, and length 8 times unit 15 gives 120 steps. A
	// channel steps on every second tick, so that is 240 ticks, about four seconds.
	return {0xE2, 0x0C, 0xE1, 0x02, 0xE0, 0x0F, 0xE6, 0xED, 0xD3, note, 0xFF};
}
Stream bell1(byte note) {
	// The same note an octave up: 0xD4 sets base 48, period 212. readStream drops the byte after
	// 0xF0, so 0x0C is not played as a note.
	return {0xE2, 0x06, 0xE1, 0x02, 0xE0, 0x0F, 0xE6, 0xED, 0xD4, 0xF0, 0x0C, note, 0xFF};
}

// Streams not set below keep the lone end byte, which silences their channel at its first step.
// startSound can thus hand all six channels a stream whatever the sound; sound 0 consists of
// nothing else.
struct SoundMap {
	Stream sounds[13][6];
	SoundMap() {
		const Stream end = {0xFF};
		for (auto &sound : sounds) {
			for (Stream &s : sound)
				s = end;
		}
		// The high nibbles 0, 2, 4, 5, 7, 9 and 11 are semitones of a major scale, and the low
		// nibble 7 means length 8. Sound 8 completes the octave by repeating pitch 0 one base
		// higher.
		const byte notes[7] = {0x07, 0x27, 0x47, 0x57, 0x77, 0x97, 0xB7};
		for (int n = 1; n <= 7; ++n) {
			sounds[n][0] = bell0(notes[n - 1]);
			sounds[n][1] = bell1(notes[n - 1]);
		}
		sounds[8][0] = {0xE2, 0x0C, 0xE1, 0x02, 0xE0, 0x0F, 0xE6, 0xED, 0xD4, 0x07, 0xFF};
		sounds[8][1] = {0xE2, 0x06, 0xE1, 0x02, 0xE0, 0x0F, 0xE6, 0xED, 0xD5, 0xF0, 0x0C, 0x07, 0xFF};
		for (int n : {9, 12}) {
			sounds[n][0] = {0xE2, 0x03, 0xE1, 0x01, 0xE6, 0xED, 0xE0, 0x06, 0xD6, 0x17, 0xFF};
			sounds[n][3] = {0xE2, 0x04, 0xE1, 0x04, 0xE6, 0xED, 0xE0, 0x06, 0xD5, 0xA7, 0xFF};
			sounds[n][4] = {0xE2, 0x03, 0xE1, 0x06, 0xE6, 0xED, 0xE0, 0x06, 0xD6, 0x37, 0xFF};
			sounds[n][5] = {0xE2, 0x04, 0xE1, 0x06, 0xE6, 0xED, 0xE0, 0x06, 0xD3, 0x87, 0xFF};
		}
		sounds[10][0] = {0xE2, 0x0C, 0xE1, 0x00, 0xE0, 0x04, 0xE6, 0xED, 0xD4, 0x0B, 0xE8, 0x0B, 0xFF};
		// Two pitches alternate under one envelope, since 0xE8 ties each note to the next. The 24
		// notes of 4 steps last 96 steps, as long as the two tied notes of 48 on channels 0 and 2.
		Stream trill = {0xE2, 0x0C, 0xE1, 0x03, 0xE0, 0x04, 0xE6, 0xED, 0xD4, 0xF0, 0x0C};
		for (int i = 0; i < 11; ++i)
			trill.insert(trill.end(), {0x00, 0xE8, 0x10, 0xE8});
		trill.insert(trill.end(), {0x00, 0xE8, 0x10, 0xFF});
		sounds[10][1] = trill;
		sounds[10][2] = {0xE2, 0x0C, 0xE1, 0x00, 0xE0, 0x04, 0xE6, 0xED, 0xD4, 0x1B, 0xE8, 0x1B, 0xFF};
		// All five channels play base period 3392 with detunes of 20, 50, 80, 0 and 10, so the
		// periods 3412, 3442, 3472, 3392 and 3402 beat against each other.
		sounds[11][0] = {0xE2, 0x0B, 0xE1, 0x04, 0xE6, 0xED, 0xE0, 0x0A, 0xD0, 0xDB, 0x14, 0x0E, 0xFF};
		sounds[11][1] = {0xE2, 0x0B, 0xE1, 0x04, 0xE6, 0xED, 0xE0, 0x0A, 0xD0, 0xDB, 0x32, 0x1E, 0xFF};
		sounds[11][2] = {0xE2, 0x0B, 0xE1, 0x0B, 0xE6, 0xED, 0xE0, 0x0A, 0xD0, 0xDB, 0x50, 0x1E, 0xFF};
		sounds[11][3] = {0xE2, 0x0B, 0xE1, 0x0B, 0xE6, 0xED, 0xE0, 0x0A, 0xD0, 0x0E, 0xFF};
		sounds[11][4] = {0xE2, 0x0B, 0xE1, 0x02, 0xE6, 0xED, 0xE0, 0x0A, 0xD0, 0xDB, 0x0A, 0x0E, 0xFF};
	}
};

// Built on the first call and constant afterwards, so the stream pointers the channels keep stay
// valid.
const SoundMap &soundMap() {
	static const SoundMap map;
	return map;
}

// 0xF0 sets the 16-bit volume from a low and a high byte; a byte up to 0xEF is a number of steps,
// followed by the signed amount added on each. In the fifth row the volume starts at 0xF800, level
// 31, holds for a step, then falls 7 times by 0x2000 to 0x1800, level 3. 0xFF leaves the volume
// where it is.
const Stream kEnvelopes[13] = {
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0xFF},
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0x01, 0x00, 0xF0, 0x3A, 0x00, 0xFD, 0xFF},
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0x01, 0x00, 0xF0, 0x1D, 0x00, 0xF8, 0xFF},
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0x02, 0x00, 0xF0, 0x1E, 0x00, 0xFC, 0xFF},
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0x07, 0x00, 0xE0, 0xFF},
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0x01, 0x00, 0xD8, 0xF0, 0x00, 0xD8, 0x01, 0x00, 0x00, 0x04, 0x00, 0xF0, 0xFF},
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0x03, 0x00, 0xF8, 0x6E, 0x00, 0xFF, 0xFF},
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0x08, 0x00, 0xF0, 0xF0, 0x00, 0xD0, 0x01, 0x00,
     0x00, 0x05, 0x00, 0xF0, 0xF0, 0x00, 0xB8, 0xE6, 0x80, 0xFF, 0xE6, 0x80, 0xFF, 0xFF},
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0x05, 0x00, 0xD0, 0xFF},
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0x04, 0x00, 0xF8, 0xFF},
    {0xF0, 0x00, 0xF8, 0x01, 0x00, 0x00, 0x03, 0x00, 0xF4, 0xE6, 0xC0, 0xFF, 0xE6, 0xC0, 0xFF, 0xFF},
    {0xF0, 0x00, 0xD0, 0x01, 0x00, 0x00, 0x02, 0x00, 0x10, 0x0E, 0x00, 0xFE, 0xFF},
    {0xF0, 0x00, 0xA8, 0x01, 0x00, 0x00, 0x18, 0x00, 0x02, 0xE6, 0x80, 0xFE, 0xE6, 0xC0, 0xFF, 0xFF},
};

const byte kWaveforms[7][32] = {
    {0x10, 0x19, 0x1C, 0x1D, 0x1E, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1E, 0x1D, 0x1C, 0x19,
     0x10, 0x05, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x05},
    {0x10, 0x1C, 0x1D, 0x1E, 0x1E, 0x1F, 0x1F, 0x1E, 0x1C, 0x1E, 0x1F, 0x1F, 0x1E, 0x1E, 0x1D, 0x1C,
     0x10, 0x03, 0x02, 0x01, 0x01, 0x00, 0x00, 0x01, 0x03, 0x01, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03},
    {0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E,
     0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
    {0x10, 0x0C, 0x08, 0x04, 0x01, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x18, 0x1C, 0x1F, 0x1C, 0x18, 0x14,
     0x10, 0x0C, 0x08, 0x04, 0x01, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x18, 0x1C, 0x1F, 0x1C, 0x18, 0x14},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x06, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
     0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F},
    {0x07, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x1F, 0x1F, 0x1E, 0x1D, 0x1C, 0x1B, 0x1A, 0x19,
     0x08, 0x06, 0x05, 0x03, 0x02, 0x01, 0x00, 0x00, 0x0F, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x16},
    {0x1F, 0x1E, 0x1D, 0x1D, 0x1C, 0x1A, 0x17, 0x0F, 0x0F, 0x17, 0x1A, 0x1C, 0x1D, 0x1D, 0x1E, 0x1F,
     0x00, 0x01, 0x02, 0x02, 0x03, 0x05, 0x08, 0x0F, 0x0F, 0x08, 0x05, 0x03, 0x02, 0x02, 0x01, 0x00},
};

// PSG periods, indexed by note + octave.
const uint16 kNoteFreqs[85] = {3392, 3200, 3008, 2848, 2688, 2528, 2368, 2240, 2112, 2016, 1888, 1792, 1696, 1600, 1504,
                               1424, 1344, 1264, 1184, 1120, 1056, 1008, 944,  896,  848,  800,  752,  712,  672,  632,
                               592,  560,  528,  504,  472,  448,  424,  400,  376,  356,  336,  316,  296,  280,  264,
                               252,  236,  224,  212,  200,  188,  178,  168,  158,  148,  140,  132,  126,  118,  112,
                               106,  100,  94,   89,   84,   79,   74,   70,   66,   63,   59,   56,   53,   50,   48,
                               45,   42,   40,   38,   36,   34,   32,   30,   28,   27};

// A 4-bit balance nibble as a 5-bit level.
const int kBalanceScale[16] = {0, 3, 5, 7, 9, 11, 13, 15, 16, 19, 21, 23, 25, 27, 29, 31};

} // namespace

// Each step is 1.5 dB, and 31 or more is silence. The top value keeps the mix within 16 bits: six
// channels at 341 times a sample of -16 reach -32736.
int16 PcePsg::volumeTable(int k) {
	if (k < 0 || k >= 31)
		return 0;
	return (int16)(341.328125 * pow(10.0, -1.5 * k / 20.0));
}

PcePsg::PcePsg(double clock, double rate) : _clock(clock), _rate(rate) {
	reset();
	// Steps have 12 fractional bits. Period 0 counts as 4096, for which the formula below would
	// give this same quotient.
	_phaseStep[0] = (int32)(_clock / _rate);
	for (int p = 1; p < 4096; ++p)
		_phaseStep[p] = (int32)(4096.0 * _clock / _rate / p);
}

void PcePsg::reset() {
	_select = 0;
	_globalBalance = 0xFF;
	memset(_channels, 0, sizeof(_channels));
}

void PcePsg::write(int reg, int value) {
	PcePsgChannel &ch = _channels[_select];
	value &= 0xFF;
	switch (reg) {
		case 0:
			// Select values 6 and 7 have no channel; keeping within six stays on the hardware.
			_select = std::min(value & 7, 5);
			break;
		case 1:
			_globalBalance = (byte)value;
			break;
		case 2:
			ch.frequency = (uint16)((ch.frequency & 0xF00) | value);
			break;
		case 3:
			ch.frequency = (uint16)((ch.frequency & 0x0FF) | (value & 0x0F) << 8);
			break;
		case 4:
			// Dropping bit 0x40 rewinds the waveform's write position; writeChannel relies on this
			// before it loads a wave.
			if ((ch.control & 0x40) && !(value & 0x40))
				ch.writeIndex = 0;
			ch.control = (byte)value;
			break;
		case 5:
			ch.balance = (byte)value;
			break;
		case 6:
			switch (ch.control & 0xC0) {
				case 0x00:
				case 0x80:
					ch.waveform[ch.writeIndex] = value & 0x1F;
					ch.writeIndex = (ch.writeIndex + 1) & 31;
					break;
				case 0xC0:
					ch.dda = value & 0x1F;
					break;
				default:
					break;
			}
			break;
		default:
			break;
	}
}

void PcePsg::render(int16 *buffer, int frames) {
	memset(buffer, 0, sizeof(int16) * 2 * frames);
	for (PcePsgChannel &ch : _channels) {
		if (!(ch.control & 0x80))
			continue;
		// Volume, channel balance and global balance add up as attenuations. At full volume with
		// balance 0xED and global 0xFF, left is 0 + 2 + 0, a factor of 241, and right is 0 + 4 +
		// 0, a factor of 171.
		const int a = 31 - (ch.control & 0x1F);
		const int globalLeft = 31 - kBalanceScale[_globalBalance >> 4],
		          globalRight = 31 - kBalanceScale[_globalBalance & 15];
		const int left = std::min(a + (31 - kBalanceScale[ch.balance >> 4]) + globalLeft, 31);
		const int right = std::min(a + (31 - kBalanceScale[ch.balance & 15]) + globalRight, 31);
		const int16 lv = volumeTable(left), rv = volumeTable(right);
		const bool dda = ch.control & 0x40;
		const int32 step = _phaseStep[ch.frequency & 0xFFF];
		for (int i = 0; i < frames; ++i) {
			int sample;
			if (dda) {
				sample = ch.dda - 16;
			} else {
				sample = ch.waveform[(ch.phase >> 12) & 31] - 16;
				// Five bits of sample index over twelve of fraction: the mask wraps the phase
				// after 32 samples.
				ch.phase = (uint32)(ch.phase + step) & 0x1FFFF;
			}
			buffer[2 * i] = (int16)(buffer[2 * i] + sample * lv);
			buffer[2 * i + 1] = (int16)(buffer[2 * i + 1] + sample * rv);
		}
	}
}

Player_PCE::Player_PCE(QuarnEngine *, Audio::Mixer *mixer) : _mixer(mixer), _sampleRate((int)mixer->getOutputRate()) {
	for (int k = 0; k < 6; ++k)
		_channels[k].index = k;
	// Rounded down to whole frames: 44100 Hz gives 731. At least one, or readBuffer would never
	// make progress.
	_samplesPerTick = std::max(1, (int)(_sampleRate / kTicksPerSecond));
	_tickBuffer.assign((size_t)_samplesPerTick * 2, 0);
	_psg = new PcePsg(kPsgClock, _sampleRate > 0 ? _sampleRate : 44100);
	// Comes last, because the mixer may ask for samples at once and readBuffer needs the tick
	// buffer and the generator.
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_soundHandle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
}

Player_PCE::~Player_PCE() {
	stopThenFree(_mixer, _soundHandle, [&] { delete _psg; });
}

void Player_PCE::startSound(int sound) {
	// Numbers above 12 are the CD's; none here.
	if (sound < 0 || sound > 12)
		return;
	// The audio thread ticks under the lock; a start must not land in a tick.
	Common::StackLock lock(_mutex);
	// A new sound replaces all six channels. A duration of 0 makes the next step read the stream,
	// a toggle of 0 makes the next tick such a step, and waveform 0 has bit 7 clear, so the wave
	// is loaded again.
	for (int k = 0; k < 6; ++k) {
		PceSoundChannel &ch = _channels[k];
		ch.volumeAcc = 0;
		ch.detune = 0;
		ch.envelope = 0;
		ch.duration = 0;
		ch.tie = false;
		ch.active = true;
		ch.waveform = 0;
		ch.toggle = 0;
		ch.data = &soundMap().sounds[sound][k];
		ch.pos = 0;
	}
}

int Player_PCE::getSoundStatus(int) const {
	// The stream's ticks end the channels on the audio thread.
	return readAudioState(_mixer, [&] {
		for (const PceSoundChannel &ch : _channels) {
			if (ch.active)
				return 1;
		}
		return 0;
	});
}

void Player_PCE::readStream(PceSoundChannel &ch) {
	auto end = [&]() {
		// Clearing the high byte brings the level to 0, so an ended channel goes silent although
		// its control bit stays on.
		ch.envelope &= 0x7F;
		ch.volumeAcc &= 0xFF;
		ch.active = false;
	};
	if (!ch.data) {
		end();
		return;
	}
	const Stream &s = *ch.data;
	auto next = [&]() -> int { return ch.pos < s.size() ? s[ch.pos++] : 0xFF; };
	for (;;) {
		if (ch.pos >= s.size()) {
			end();
			return;
		}
		const int c = s[ch.pos];
		if (c == 0xFF) {
			// The pointer stays on the end, so every later read ends the channel again.
			end();
			return;
		}
		++ch.pos;
		if (c <= 0xCF) {
			// 0x17 is pitch 1 with length 8. The pitch is at most 12 and the octave base at most
			// 72, so the index reaches 84, the table's last entry.
			const int pitch = c >> 4, length = (c & 0x0F) + 1;
			ch.duration = (int16)(length * ch.lengthUnit);
			ch.noteFreq = kNoteFreqs[std::min(pitch + ch.octave, 84)];
			// An untied note restarts its envelope; a tied one changes the period and lets the
			// envelope run on.
			if (!ch.tie) {
				ch.envCountdown = 0;
				ch.envelope |= 0x80;
				ch.envData = &kEnvelopes[(ch.envelope & 0x7F) % 13];
				ch.envPos = 0;
			} else {
				ch.tie = false;
			}
			return;
		}
		if (c >= 0xD0 && c <= 0xD6) {
			ch.octave = (byte)((c - 0xD0) * 12);
		} else if (c == 0xDB) {
			ch.detune = (int8)next();
		} else if (c == 0xE0) {
			ch.lengthUnit = (byte)next();
		} else if (c == 0xE1) {
			// Also clears bit 7, which makes writeChannel load the wave. Number 0x0B ends up as 11
			// % 7, wave 4.
			ch.waveform = (byte)(next() & 0x7F);
		} else if (c == 0xE2) {
			ch.envelope = (byte)(next() & 0x7F);
		} else if (c == 0xE6) {
			ch.balance = (byte)next();
		} else if (c == 0xE8) {
			ch.tie = true;
		} else if (c == 0xF0) {
			next();
		}
	}
}

void Player_PCE::stepEnvelope(PceSoundChannel &ch) {
	if (!(ch.envelope & 0x80) || !ch.envData)
		return;
	// The first addition is made when the row is read, so a row of n leaves n - 1 for here. The
	// sum wraps at 16 bits.
	if (ch.envCountdown != 0) {
		--ch.envCountdown;
		ch.volumeAcc = (uint16)(ch.volumeAcc + ch.volumeStep);
		return;
	}
	const Stream &e = *ch.envData;
	auto at = [&](size_t i) -> int { return i < e.size() ? e[i] : 0xFF; };
	for (;;) {
		const int n = at(ch.envPos);
		if (n == 0xFF) {
			ch.envelope &= 0x7F;
			return;
		}
		if (n <= 0xEF) {
			ch.envCountdown = (byte)(n - 1);
			ch.volumeStep = (int16)(uint16)(at(ch.envPos + 2) << 8 | at(ch.envPos + 1));
			ch.volumeAcc = (uint16)(ch.volumeAcc + ch.volumeStep);
			ch.envPos += 3;
			return;
		}
		// Setting the volume takes no step of its own: the loop goes on to the next row.
		if (n == 0xF0) {
			ch.volumeAcc = (uint16)(at(ch.envPos + 2) << 8 | at(ch.envPos + 1));
			ch.envPos += 3;
		} else {
			++ch.envPos;
		}
	}
}

void Player_PCE::writeChannel(const PceSoundChannel &ch) {
	// The select comes first because the writes after it go to the selected channel.
	_psg->write(0, ch.index);
	_psg->write(2, ch.finalFreq & 0xFF);
	_psg->write(3, (ch.finalFreq >> 8) & 0x0F);
	_psg->write(5, ch.balance);
	PceSoundChannel &c = _channels[ch.index];
	if (!(c.waveform & 0x80)) {
		c.waveform |= 0x80;
		// Sound 11 asks for waveforms past the seven there are.
		const byte *wave = kWaveforms[(c.waveform & 0x7F) % 7];
		// Raising and dropping bit 0x40 rewinds the write position, and control 0 is a mode in
		// which register 6 stores waveform samples. The real control value must follow the load,
		// or the channel stays off.
		_psg->write(4, 0x40);
		_psg->write(4, 0);
		for (int i = 0; i < 32; ++i)
			_psg->write(6, wave[i]);
	}
	_psg->write(4, ch.control);
}

void Player_PCE::tick() {
	for (PceSoundChannel &ch : _channels) {
		// Flips between 0xFF and 0, so a channel advances on every second tick, about 30 times a
		// second. Its registers are still written on each tick.
		ch.toggle ^= 0xFF;
		if (ch.toggle == 0)
			continue;
		if (--ch.duration <= 0)
			readStream(ch);
		ch.finalFreq = (uint16)(ch.noteFreq + ch.detune);
		stepEnvelope(ch);
		// The top five bits of the volume are the level, and 0x80 turns the channel on: 0xF800
		// gives 0x9F.
		ch.control = (byte)((ch.volumeAcc >> 11) | 0x80);
	}
	for (const PceSoundChannel &ch : _channels)
		writeChannel(ch);
}

int Player_PCE::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	const int total = _samplesPerTick * 2;
	int done = 0;
	// A tick's samples may span several calls. With 1462 values a tick, a call for 1000 leaves
	// 462, and the next call starts at offset 1000.
	int offset = total - _unread;
	while (done < numSamples) {
		if (_unread == 0) {
			tick();
			_psg->render(_tickBuffer.data(), _samplesPerTick);
			_unread = total;
			offset = 0;
		}
		const int n = std::min(_unread, numSamples - done);
		memcpy(buffer + done, _tickBuffer.data() + offset, sizeof(int16) * n);
		done += n;
		offset += n;
		_unread -= n;
	}
	return numSamples;
}

} // namespace Quarn
