/*
 * Plays sounds stored as chains of chunks of 16-bit little-endian words, on either the PC speaker
 * or the PCjr's four voices. startSound weighs priorities and hands the data to chainSound, which
 * goes to the first chunk. parseChunk loads a chunk's parameters, and nextTick advances that chunk
 * until it runs out and parseChunk is called for the next. setMplex sets the time between ticks,
 * which a chunk may choose for itself. The generate methods turn the voices, or the forced level,
 * into samples.
 */
#include "engines/quarn/players/player_v1.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"

#include <cstring>

namespace Quarn {

namespace {

const uint32 kDebugSound = 7;
// Speaker divisors and tick lengths count at this rate: divisor 1193 sounds at 1000 Hz, and a tick
// length of 3000 gives about 398 ticks a second.
const int kTimerClock = 1193000;
// The PCjr's tone periods count at this rate.
const double kPCjrClock = 111860.0;

} // namespace

Player_V1::Player_V1(QuarnEngine *vm, Audio::Mixer *mixer, bool pcjr) : Player_V2(vm, mixer, pcjr, false) {
	// Samples per clock count in 16.16 fixed point. At 44100 Hz this is 2422, so a tick of 3000
	// lasts 3000 * 2422 / 65536, about 110.9 samples. The shift needs 64 bits because 44100 << 16
	// overflows an int.
	_mplexStep = (int)(((int64)_sampleRate << 16) / kTimerClock);
	for (int i = 0; i < 4; ++i)
		clearChannel(i);
	setMplex(3000);
	startStream();
}

// Volume runs backwards: an attack moves it towards 0, the loudest, and a release ends at 15. A
// cmdPtr of -1 makes pcjrTrack pass the voice over.
void Player_V1::clearChannel(int channel) {
	memset(&_voices[channel], 0, sizeof(VoiceV1));
	_voices[channel].volume = 15;
	_voices[channel].cmdPtr = -1;
}

// Finds the priority byte: at 6 for the speaker, at the offset stored in bytes 4 and 5 for the
// PCjr. A result of -1 means the data is too short to read it.
int Player_V1::priorityOffset(const byte *data, uint32 size) const {
	if (!_pcjr)
		return size >= 10 ? 6 : -1;
	if (size < 6)
		return -1;
	const uint base = READ_LE_UINT16(data + 4);
	return base + 2 <= size ? (int)base : -1;
}

void Player_V1::setMplex(int mplex) {
	// 0 from the data counts 65536; sweeps may leave the range, which the timer cannot.
	if (mplex <= 0 || mplex > 0x10000)
		mplex = 0x10000;
	_mplex = mplex;
	const uint32 length = (uint32)mplex * (uint32)_mplexStep;
	setTickLength(length ? length : 1);
}

void Player_V1::startSound(int sound) {
	// Fetching may load the sound and expire others, which asks the mixer what plays: the
	// mixer's lock comes before the player's, so not under it.
	uint32 size;
	const byte *data = soundResource(_vm, sound, size);
	if (!data)
		return;
	Common::StackLock lock(_mutex);
	const int base = priorityOffset(data, size);
	if (base < 0) {
		warning("Player_V1: sound %d is too short", sound);
		return;
	}
	const int priority = data[base] & 0x7F;
	const int currentBase = _currentNr ? priorityOffset(_currentData, _currentSize) : -1;
	const int currentPriority = currentBase >= 0 ? _currentData[currentBase] & 0x7F : 0;
	debugChannel(4, kDebugSound, "startSound %d: prio %d%s, cprio %d", sound, priority,
	             (data[base] & 0x80) ? " restartable" : "", currentPriority);
	// An equal priority replaces the current sound; only a higher current one refuses the
	// newcomer.
	if (_currentNr && currentPriority > priority)
		return;
	// Bit 7 of the priority byte lets an interrupted sound come back later. Without it, a sound
	// that was already waiting keeps its place.
	if (currentBase >= 0 && (_currentData[currentBase] & 0x80)) {
		_nextNr = _currentNr;
		_nextData = _currentData;
		_nextSize = _currentSize;
	}
	chainSound(sound, data, size);
}

void Player_V1::chainSound(int sound, const byte *data, uint32 size) {
	for (int i = 0; i < 4; ++i)
		clearChannel(i);
	_currentNr = sound;
	_currentData = data;
	_currentSize = size;
	_base = priorityOffset(data, size);
	// The speaker's first chunk lies at 6 + 4 = 10. The repeat mark starts here too, so a jump
	// back without a mark of its own replays the whole sound.
	_chunkPtr = _repeatPtr = _base + (_pcjr ? 2 : 4);
	debugChannel(4, kDebugSound, "Chaining new sound %d", sound);
	parseChunk();
}

void Player_V1::stopSound(int sound) {
	Common::StackLock lock(_mutex);
	// Cleared first, or chainNextSound below could bring back the very sound being stopped.
	if (_nextNr == sound)
		forgetNext();
	if (_currentNr == sound) {
		for (int i = 0; i < 4; ++i)
			clearChannel(i);
		forgetCurrent();
		_chunkPtr = _repeatPtr = -1;
		chainNextSound();
	}
}

void Player_V1::stopAllSounds() {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < 4; ++i)
		clearChannel(i);
	forgetCurrent();
	forgetNext();
	_chunkPtr = _repeatPtr = -1;
	_valuePtr = _valuePtr2 = nullptr;
}

void Player_V1::endSound() {
	if (_pcjr) {
		for (int i = 0; i < 4; ++i)
			clearChannel(i);
		_repeatPtr = -1;
	} else {
		_voices[0].freq = 0;
	}
	forgetCurrent();
	// A negative position makes nextTick idle. It must be set before chainNextSound, which may
	// start a sound with a position of its own.
	_chunkPtr = -1;
	_valuePtr = _valuePtr2 = nullptr;
	chainNextSound();
}

void Player_V1::brokenChunk(const char *what) {
	warning("Player_V1: sound %d: %s", _currentNr, what);
	endSound();
}

// Reads one word as 0 to 65535 and moves pos past it. On failure the sound has already been ended
// and another may have begun, so the caller must return without touching the play state. With 12
// bytes of data a read at 10 succeeds and the next, at 12, fails.
bool Player_V1::word(int &pos, int &value) {
	if (!_currentData || pos < 0 || (uint32)pos + 2 > _currentSize) {
		brokenChunk("the data ends inside a chunk");
		return false;
	}
	value = READ_LE_UINT16(_currentData + pos);
	pos += 2;
	return true;
}

void Player_V1::parseChunk() {
	int &pos = _chunkPtr;
	// Bounded because a repeat mark (0xFFFE) followed directly by a jump back (0xFFFD) would
	// otherwise loop for ever.
	for (int words = 0; words < kMaxWordsPerChunk; ++words) {
		setMplex(3000);
		_forcedLevel = 0;
		int tmp;
		if (!word(pos, tmp))
			return;
		if (tmp == 0xFFFC)
			continue;
		if (tmp == 0xFFFE) {
			_repeatPtr = pos;
			continue;
		}
		if (tmp == 0xFFFD) {
			pos = _repeatPtr;
			continue;
		}
		if (tmp == 0xFFFF) {
			endSound();
			return;
		}
		_chunkType = tmp;
		int a, b, c, d, e;
		// The level sweeps: speaker chunks 2 and 3, PCjr chunk 2.
		if (_chunkType == 2 || (_chunkType == 3 && !_pcjr)) {
			if (!word(pos, _start) || !word(pos, _end) || !word(pos, _delta))
				return;
			// Words are read unsigned; the cast restores the sign, so 0xFFF6 steps by -10.
			_delta = (int16)_delta;
			_voices[0].freq = 0;
			// Each tick flips this sign, so the tick length becomes half the wave's period.
			_forcedLevel = -1;
			return;
		}
		if (!_pcjr) {
			switch (_chunkType) {
				case 0:
					if (!word(pos, a))
						return;
					setMplex(a);
					// With one tick left, the next tick fetches the first note.
					_voices[0].timeLeft = 1;
					return;
				case 1:
					if (!word(pos, a) || !word(pos, _start) || !word(pos, _end) || !word(pos, _delta) ||
					    !word(pos, _repeatCtr))
						return;
					setMplex(a);
					_delta = (int16)_delta;
					_voices[0].freq = _start;
					return;
				default:
					return;
			}
		}
		switch (_chunkType) {
			case 0: {
				if (!word(pos, a))
					return;
				setMplex(a);
				for (int i = 0; i < 4; ++i) {
					if (!word(pos, b))
						return;
					if (b == 0xFFFF) {
						_voices[i].cmdPtr = -1;
						continue;
					}
					// Track offsets count from the priority byte. Five envelope words open a
					// track, so its notes start 10 bytes in.
					int track = _base + b;
					VoiceV1 &v = _voices[i];
					if (!word(track, v.attack) || !word(track, v.decay) || !word(track, v.level) ||
					    !word(track, v.releaseStep) || !word(track, v.releasePeriod))
						return;
					v.cmdPtr = track;
					v.volume = 15;
					v.timeLeft = 1;
				}
				return;
			}
			case 1: {
				if (!word(pos, a) || !word(pos, b) || !word(pos, c))
					return;
				setMplex(a);
				// Up to 0xDF, bits 5 and 6 select the voice whose frequency is swept: 0x40 gives
				// voice 2. Higher selectors sweep the noise volume instead.
				if (c <= 0xDF) {
					if (c & 0x10) {
						brokenChunk("a sweep's selector has bit 4 set");
						return;
					}
					_valuePtr = &_voices[(c >> 5) & 3].freq;
					_voices[(c >> 5) & 3].volume = 0;
				} else {
					_voices[3].freq = c & 0x0F;
					_valuePtr = &_voices[3].volume;
				}
				if (!word(pos, _start) || !word(pos, _delta) || !word(pos, _timeLeft))
					return;
				_delta = (int16)_delta;
				*_valuePtr = _start;
				_valuePtr2 = nullptr;
				if (b == 0xFFFF)
					return;
				_track2 = _base + b;
				if (!word(_track2, d))
					return;
				if ((d & 0x10) && _valuePtr != &_voices[3].volume) {
					brokenChunk("a second sweep's selector has bit 4 set");
					return;
				}
				if (d & 0x10) {
					_valuePtr2 = &_voices[(d >> 5) & 3].volume;
				} else {
					_valuePtr2 = &_voices[(d >> 5) & 3].freq;
					_voices[(d >> 5) & 3].volume = 0;
				}
				if (!word(_track2, _start2) || !word(_track2, _delta2) || !word(_track2, _timeLeft2))
					return;
				_delta2 = (int16)_delta2;
				*_valuePtr2 = _start2;
				return;
			}
			case 3: {
				if (!word(pos, a) || !word(pos, b))
					return;
				setMplex(a);
				if ((b & 0xF0) != 0xE0) {
					brokenChunk("a noise chunk's selector is not of the noise channel");
					return;
				}
				_voices[3].freq = b & 0x0F;
				if ((b & 3) == 3) {
					if (!word(pos, e))
						return;
					_voices[2].freq = e;
				}
				if (!word(pos, _voices[3].volume) || !word(pos, _repeatCtr) || !word(pos, _delta))
					return;
				_delta = (int16)_delta;
				return;
			}
			default:
				return;
		}
	}
	brokenChunk("its chunks repeat without a chunk");
}

void Player_V1::nextTick() {
	if (_chunkPtr < 0)
		return;
	if (_pcjr)
		nextPCjrCmd();
	else
		nextSpeakerCmd();
}

void Player_V1::nextSpeakerCmd() {
	switch (_chunkType) {
		case 0: {
			if (--_voices[0].timeLeft > 0)
				return;
			int length, divisor;
			if (!word(_chunkPtr, length))
				return;
			if (length == 0xFFFB && !word(_chunkPtr, length))
				return;
			if (length == 0) {
				parseChunk();
				return;
			}
			if (!word(_chunkPtr, divisor))
				return;
			_voices[0].timeLeft = length;
			_voices[0].freq = divisor;
			return;
		}
		case 1:
			_voices[0].freq = (_voices[0].freq + _delta) & 0xFFFF;
			// Only landing exactly on _end finishes a pass. From 1000 to 1300 by 100, the divisors
			// 1000, 1100 and 1200 sound, and the tick that reaches 1300 starts over or leaves the
			// chunk.
			if (_voices[0].freq == _end) {
				if (--_repeatCtr <= 0) {
					parseChunk();
					return;
				}
				_voices[0].freq = _start;
			}
			return;
		case 2:
		case 3:
			_start = (_start + _delta) & 0xFFFF;
			if (_start == _end) {
				parseChunk();
				return;
			}
			_forcedLevel = -_forcedLevel;
			if (_chunkType == 2) {
				setMplex(_start);
			} else {
				// Subtract, then rotate right by 3: a state of 0 becomes 0x9248, then 0x1249. With
				// _start at 0x1000 the tick length is 0x1180; the OR keeps it from falling below
				// 0x180.
				_randomState = (uint16)(_randomState - 0x6DB8);
				_randomState = (uint16)((_randomState >> 3) | (_randomState << 13));
				setMplex((_start & _randomState) | 0x180);
			}
			return;
		default:
			return;
	}
}

void Player_V1::pcjrTrack(int i) {
	VoiceV1 &v = _voices[i];
	if (v.cmdPtr < 0)
		return;
	if (--v.timeLeft <= 0) {
		int length, frequency;
		if (!word(v.cmdPtr, length))
			return;
		if (length == 0xFFFE) {
			// The whole sound again from its first chunk.
			_chunkPtr = _base + 2;
			parseChunk();
			return;
		}
		if (length == 0xFFFF) {
			// The first track to end moves the whole sound on, whatever the other voices have left
			// to play.
			parseChunk();
			return;
		}
		if (!word(v.cmdPtr, frequency))
			return;
		v.timeLeft = 4 * length;
		debugChannel(7, kDebugSound, "chunk 0: channel %d play %d for %d", i, frequency, length);
		if (frequency) {
			v.freq = frequency;
			v.envState = 1;
		} else {
			v.envState = 4;
			v.releaseCounter = v.releasePeriod;
		}
	}
	// Attack (1) lowers the volume to 0, decay (2) raises it to level, and 3 holds it. Release (4)
	// steps once every releasePeriod + 1 ticks: a period of 2 steps on each third tick.
	switch (v.envState) {
		case 1:
			v.volume -= v.attack;
			if (v.volume <= 0) {
				v.volume = 0;
				v.envState = 2;
			}
			break;
		case 2:
			v.volume += v.decay;
			if ((uint)v.volume >= (uint)v.level) {
				v.volume = v.level;
				v.envState = 3;
			}
			break;
		case 4:
			if (--v.releaseCounter < 0) {
				v.releaseCounter = v.releasePeriod;
				v.volume += v.releaseStep;
				if (v.volume >= 15) {
					v.volume = 15;
					v.envState = 5;
				}
			}
			break;
		default:
			break;
	}
}

void Player_V1::nextPCjrCmd() {
	switch (_chunkType) {
		case 0: {
			// Kept for comparison, since a track may call parseChunk; going on would tick the new
			// chunk's tracks too early.
			const int sound = _currentNr;
			const int chunk = _chunkPtr;
			for (int i = 0; i < 4; ++i) {
				pcjrTrack(i);
				// A track moved the sound on to its next chunk or ended it.
				if (_currentNr != sound || _chunkPtr != chunk || _chunkType != 0)
					return;
			}
			return;
		}
		case 1: {
			if (!_valuePtr)
				return;
			_start += _delta;
			*_valuePtr = _start;
			if (--_timeLeft <= 0) {
				if (!word(_chunkPtr, _start))
					return;
				if (_start == 0xFFFF) {
					parseChunk();
					return;
				}
				if (!word(_chunkPtr, _delta) || !word(_chunkPtr, _timeLeft))
					return;
				_delta = (int16)_delta;
				*_valuePtr = _start;
			}
			if (_valuePtr2) {
				_start2 += _delta2;
				*_valuePtr2 = _start2;
				if (--_timeLeft2 <= 0) {
					if (!word(_track2, _start2))
						return;
					if (_start2 == 0xFFFF) {
						// The next chunk is read from behind whichever sweep ends first, here the
						// second one's track.
						_chunkPtr = _track2;
						parseChunk();
						return;
					}
					if (!word(_track2, _delta2) || !word(_track2, _timeLeft2))
						return;
					_delta2 = (int16)_delta2;
				}
			}
			return;
		}
		case 2:
			_start += _delta;
			debugChannel(7, kDebugSound, "chunk 2: mplex %d  curve %d", _start, _forcedLevel);
			// Without a wrap a sweep that steps over its end would never reach it.
			if (_start == _end || (_delta > 0 && _start > _end) || (_delta < 0 && _start < _end)) {
				parseChunk();
				return;
			}
			_forcedLevel = -_forcedLevel;
			setMplex(_start);
			return;
		case 3: {
			const int v = _voices[3].volume + _delta;
			// Reaching 0 or 15 ends a leg: from 12 by 1 the volume goes 13, 14, and the third tick
			// stops at 15.
			if (v > 0 && v < 15) {
				_voices[3].volume = v;
				return;
			}
			_voices[3].volume = v <= 0 ? 0 : 15;
			if (--_repeatCtr <= 0) {
				parseChunk();
				return;
			}
			if (!word(_chunkPtr, _delta))
				return;
			return;
		}
		default:
			return;
	}
}

void Player_V1::fillForced(int16 *data, uint len) {
	const int level = _forcedLevel * _volumeTable[0];
	for (uint i = 0; i < 2 * len; ++i)
		data[i] = (int16)level;
}

void Player_V1::generateSpkSamples(int16 *data, uint len) {
	memset(data, 0, 2 * sizeof(int16) * len);
	if (_voices[0].freq) {
		debugChannel(9, kDebugSound, "speaker: %8x: freq %d %.1f", _outputBits, _voices[0].freq,
		             (double)kTimerClock / _voices[0].freq);
		squareGenerator(0, _voices[0].freq, 0, 0, data, len);
	} else if (_forcedLevel) {
		debugChannel(9, kDebugSound, "speaker: %8x: forced one", _outputBits);
		fillForced(data, len);
	} else if (!_level) {
		return;
	}
	lowPassFilter(data, len);
}

void Player_V1::generatePCjrSamples(int16 *data, uint len) {
	memset(data, 0, 2 * sizeof(int16) * len);
	bool played = false;
	if (_forcedLevel) {
		debugChannel(9, kDebugSound, "channel[4]: %8x: forced one", _outputBits);
		fillForced(data, len);
		played = true;
	}
	// Voices of equal frequency take over the earlier voice's timer and output bit, so they run in
	// phase instead of cancelling each other.
	for (int i = 1; i < 3; ++i) {
		if (!_voices[i].freq)
			continue;
		for (int j = 0; j < i; ++j) {
			if (_voices[j].freq == _voices[i].freq) {
				_timerCount[i] = _timerCount[j];
				_outputBits = (_outputBits & ~(1 << i)) | (((_outputBits >> j) & 1) << i);
			}
		}
	}
	for (int i = 0; i < 4; ++i) {
		const int volume = _voices[i].volume & 15;
		if (!_volumeTable[volume]) {
			// A silent voice's timer still runs down, in 16.16 samples, but stops at 0.
			const int64 left = (int64)_timerCount[i] - (int64)len * 0x10000;
			_timerCount[i] = left > 0 ? (int)left : 0;
			continue;
		}
		played = true;
		if (i < 3) {
			debugChannel(9, kDebugSound, "channel[%d]: %8x: freq %d %.1f ; volume %d", i, _outputBits, _voices[i].freq,
			             _voices[i].freq ? kPCjrClock / _voices[i].freq : 0.0, volume);
			squareGenerator(i, _voices[i].freq, volume, 0, data, len);
			continue;
		}
		const int mode = _voices[3].freq;
		// Modes 0 to 2 give periods of 32, 64 and 128; mode 3 follows voice 2 at twice its period.
		const int freq = (mode & 3) == 3 ? _voices[2].freq * 2 : 1 << ((mode & 3) + 5);
		debugChannel(9, kDebugSound, "channel[%d]: %x: noise freq %d %.1f ; volume %d", i, _outputBits, freq,
		             freq ? kPCjrClock / freq : 0.0, volume);
		squareGenerator(3, freq, volume, (mode & 4) ? 0x12000 : 0x8000, data, len);
	}
	if (played || _level)
		lowPassFilter(data, len);
}

} // namespace Quarn
