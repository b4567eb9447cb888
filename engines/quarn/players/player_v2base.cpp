/*
 * Turns a sound's command bytes into a frequency and a volume for four channels, one tick at a
 * time. chainSound points the channels at their commands; nextTick then moves each busy channel
 * through nextFrequencies, which applies slides and modulation, reads new commands when the time
 * runs out and steps the hull, the volume envelope. One current and one queued sound are kept:
 * startEffect chooses between them by priority, and endSound lets the queued one follow. Apart
 * from getMusicTimer nothing here guards this state, so callers must keep the tick out while they
 * change it.
 */
#include "engines/quarn/players/player_v2base.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/players/speaker_noise.h"
#include "engines/quarn/quarn.h"

#include <cstring>

namespace Quarn {

namespace {

const uint32 kDebugSound = 7;

// Ticks by the low five bits of a short command, multiplied by the tempo: 0x2B picks entry 11, so
// at tempo 3 the length is 12 * 3 = 36. An entry of 0 leaves the channel no time, which ends it if
// the step closes there.
const byte kNoteLengths[32] = {0,  0,  0,  2,  0,  3, 4, 5, 6, 8, 9, 12, 16, 18, 24, 32,
                               36, 48, 64, 72, 96, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0};

// PIT divisors of the speaker's semitones.
const uint16 kSpeakerFrequencies[12] = {36484, 34436, 32503, 30679, 28957, 27332,
                                        25798, 24350, 22983, 21693, 20476, 19326};
// The PCjr's tone periods x 64.
const uint16 kPCjrFrequencies[12] = {65472, 61760, 58304, 55040, 52032, 49024,
                                     46272, 43648, 41216, 38912, 36736, 34624};

// Word indices of the hull curves into kHulls.
const uint16 kHullCurves[16] = {0, 12, 24, 36, 48, 60, 72, 88, 104, 120, 136, 256, 152, 164, 180, 0};

// The modulation curves: start and length.
const struct {
	// Lengths count sixteenths of a table value, since nextFrequencies shifts the position right
	// by 4: 4096 spans 256 values, 32 the two of the step, 8192 the 512 of the noise.
	uint16 start, length;
} kModulationCurves[8] = {{0, 4096}, {256, 4096}, {512, 32}, {770, 8192}, {514, 4096}, {0, 0}, {0, 0}, {0, 0}};

const uint16 S = 0xFFFF; // a count that sets the volume to the value
// Negative slides are stored modulo 65536, and the 16-bit addition in nextFrequencies wraps back:
// 60000 + 64536 gives 59000, a slide of -1000.
#define SLIDE(v) (uint16)(int16)(v)
// (value, count) pairs; other counts slide the volume by the value for count ticks.
const uint16 kHulls[344] = {
    3,
    S,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    S,
    0,
    0, // 0
    3,
    S,
    0,
    32,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 12
    3,
    S,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0, // 24
    3,
    S,
    0,
    2,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 36
    3,
    S,
    0,
    6,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 48
    3,
    S,
    0,
    16,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 60
    60000,
    S,
    SLIDE(-1000),
    20,
    0,
    0,
    0,
    0,
    40000,
    S,
    SLIDE(-5000),
    5,
    0,
    S,
    0,
    0, // 72
    50000,
    S,
    0,
    8,
    30000,
    S,
    0,
    0,
    28000,
    S,
    SLIDE(-5000),
    5,
    0,
    S,
    0,
    0, // 88
    60000,
    S,
    SLIDE(-2000),
    16,
    0,
    0,
    0,
    0,
    28000,
    S,
    SLIDE(-6000),
    5,
    0,
    S,
    0,
    0, // 104
    55000,
    S,
    0,
    8,
    35000,
    S,
    0,
    0,
    40000,
    S,
    SLIDE(-2000),
    10,
    0,
    S,
    0,
    0, // 120
    60000,
    S,
    0,
    4,
    SLIDE(-2000),
    8,
    0,
    0,
    40000,
    S,
    SLIDE(-6000),
    5,
    0,
    S,
    0,
    0, // 136
    0,
    S,
    150,
    340,
    SLIDE(-150),
    340,
    0,
    S,
    0,
    S,
    0,
    0, // 152
    20000,
    S,
    4000,
    7,
    1000,
    15,
    0,
    0,
    35000,
    S,
    SLIDE(-2000),
    15,
    0,
    S,
    0,
    0, // 164
    35000,
    S,
    500,
    20,
    0,
    0,
    0,
    0,
    45000,
    S,
    SLIDE(-500),
    60,
    0,
    S,
    0,
    0, // 180
    44000,
    S,
    SLIDE(-4400),
    10,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 196: PCjr noise
    53000,
    S,
    SLIDE(-5300),
    10,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 208
    63000,
    S,
    SLIDE(-6300),
    10,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 220
    44000,
    S,
    SLIDE(-1375),
    32,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 232
    53000,
    S,
    SLIDE(-1656),
    32,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 244
    63000,
    S,
    SLIDE(-1968),
    32,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 256
    44000,
    S,
    SLIDE(-733),
    60,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 268
    53000,
    S,
    SLIDE(-883),
    60,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 280
    63000,
    S,
    SLIDE(-1050),
    60,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 292
    44000,
    S,
    SLIDE(-488),
    90,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 304
    53000,
    S,
    SLIDE(-588),
    90,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0, // 316
    63000,
    S,
    SLIDE(-700),
    90,
    0,
    S,
    0,
    0,
    0,
    S,
    0,
    0,
    0,
    0,
    0,
    0, // 328
};
#undef SLIDE

const int kModulationValues = 1282;

// 0-255 a sine, 256-511 a sawtooth, 512-513 a step, 514-769 a square, 770-1281 noise.
const int8 *modulationValues() {
	static const struct Table {
		int8 v[kModulationValues];
		Table() {
			for (int i = 0; i < 256; ++i) {
				v[i] = speakerSine()[i];
				// The cast wraps at 128, which makes the sawtooth: 0 to 127, then -128 to -1.
				v[256 + i] = (int8)(uint8)i;
			}
			v[512] = -120;
			v[513] = 120;
			for (int i = 514; i < 642; ++i)
				v[i] = -120;
			for (int i = 642; i < 770; ++i)
				v[i] = 120;
			// The 256 noise bytes are laid down twice to fill the 512 values.
			for (int i = 0; i < 512; ++i)
				v[770 + i] = kSpeakerNoise[i & 0xFF];
		}
	} table;
	return table.v;
}

} // namespace

Player_V2Base::Player_V2Base(QuarnEngine *vm, Audio::Mixer *mixer, bool pcjr)
    : _isV3Game(vm->_game.version > 2), _vm(vm), _mixer(mixer), _pcjr(pcjr),
      _headerLength((vm->_game.features & GF_OLD_BUNDLE) ? 4 : 6),
      _freqsTable(pcjr ? kPCjrFrequencies : kSpeakerFrequencies) {
	memset(_channels, 0, sizeof(_channels));
	// Builds the table now, so that the first tick does not have to.
	modulationValues();
}

int Player_V2Base::getMusicTimer() {
	return readAudioState(_mixer, [&] { return musicTimerLocked(); });
}

void Player_V2Base::clearChannel(int channel) {
	memset(&_channels[channel], 0, sizeof(SequencerChannel));
}

// Time left, tempo, release countdown and the words from 19 up survive. The command offset does
// not: a reader that clears itself gets it back at the end of its step, while another channel
// cleared by 0xFD stops reading once its time is up.
void Player_V2Base::clearRecord(SequencerChannel &record) {
	for (int w = 1; w <= 18; ++w) {
		if (w != kTempo && w != kUntilRelease)
			record.w[w] = 0;
	}
}

// Keeps the pointer without copying, so the data must stay in place while the sound is current.
// Null data leaves the four channels idle.
void Player_V2Base::chainSound(int sound, const byte *data, uint32 size) {
	_currentNr = sound;
	_currentData = data;
	_currentSize = size;
	// Two sets of four offsets follow the priority and restart bytes: the speaker's at +2, the
	// PCjr's at +10. With a 6-byte header, PCjr channel 1 finds its offset at 6 + 10 + 2 = 18.
	const int base = _headerLength + (_pcjr ? 10 : 2);
	for (int i = 0; i < 4; ++i) {
		clearChannel(i);
		_channels[i].w[kSoundNumber] = (uint16)sound;
		if (!data)
			continue;
		const uint16 offset = READ_LE_UINT16(data + base + 2 * i);
		_channels[i].w[kCommandOffset] = offset;
		// One tick left makes the next tick count down to 0 and read the first commands. A channel
		// with offset 0 stays idle.
		if (offset)
			_channels[i].w[kTimeLeft] = 1;
	}
	_musicTimer = 0;
}

void Player_V2Base::chainNextSound() {
	if (!_nextNr)
		return;
	// Copied out because forgetNext wipes the queue, which must be empty before the sound starts
	// or it would follow itself.
	const int sound = _nextNr;
	const byte *data = _nextData;
	const uint32 size = _nextSize;
	forgetNext();
	chainSound(sound, data, size);
}

void Player_V2Base::nextTick() {
	for (int i = 0; i < 4; ++i) {
		// The order matters when a channel plays a note on another: a later channel is still to be
		// moved in this tick and starts its hull now, an earlier one starts it in the next tick.
		if (_channels[i].w[kTimeLeft])
			nextFrequencies(i);
	}
	// A sound whose channels all start silent has ended too, so the queued one follows.
	if (_currentNr && allChannelsIdle())
		endSound();
	// The count is compared before it grows, so a period of 125 moves the timer every 126 ticks.
	if (_musicTimerTicks++ >= _musicTimerPeriod) {
		_musicTimerTicks = 0;
		++_musicTimer;
	}
}

void Player_V2Base::nextFrequencies(int i) {
	SequencerChannel &ch = _channels[i];
	ch.w[kVolume] += ch.w[kVolumeSlide];
	ch.w[kBaseFrequency] += ch.w[kFrequencySlide];

	int index = 0;
	if (ch.w[kModLength]) {
		ch.w[kModPosition] = (uint16)((ch.w[kModPosition] + ch.w[kModStep]) % ch.w[kModLength]);
		index = ch.w[kModPosition] >> 4;
	} else {
		ch.w[kModPosition] = 0;
	}
	const int at = ch.w[kModCurve] + index;
	// A curve set by the data past the table's end modulates nothing.
	const int value = at < kModulationValues ? modulationValues()[at] : 0;
	// Depth is in 256ths of the table value: a value of 120 at depth 128 adds 60. The depth is
	// signed, so a negative one turns the curve over.
	ch.w[kOutputFrequency] = (uint16)(ch.w[kBaseFrequency] + value * (int16)ch.w[kModDepth] / 256);
	debugChannel(9, kDebugSound, "Freq: %d/%d, %d/%d/%d*%d %d", ch.w[kBaseFrequency], (int16)ch.w[kFrequencySlide],
	             ch.w[kModPosition], ch.w[kModStep], ch.w[kModLength], ch.w[kModDepth], ch.w[kOutputFrequency]);

	// Byte 16 of a curve is its ninth word, where the release part starts. A counter of 1 makes
	// stepHull below take it up in this same tick.
	if (ch.w[kUntilRelease] && --ch.w[kUntilRelease] == 0) {
		ch.w[kHullOffset] = 16;
		ch.w[kHullCounter] = 1;
	}
	// Commands come before the hull, so a new note's first volume is set in the tick that reads
	// it. If the sound ends here and another is chained, the record is cleared in place and its
	// hull counter of 0 makes stepHull return.
	if (--ch.w[kTimeLeft] == 0)
		executeCommands(i);
	stepHull(ch);
}

// Walks (value, count) pairs until one takes time. The curve at word 72 sets 60000, slides by
// -1000 for 20 ticks to 40000, then meets (0, 0), which leaves slide and counter at 0: the volume
// holds until the release moves the offset to byte 16. There it restarts from 40000 and falls by
// 5000 for 5 ticks before it is set to 0.
void Player_V2Base::stepHull(SequencerChannel &ch) {
	if (!ch.w[kHullCounter] || --ch.w[kHullCounter])
		return;
	for (;;) {
		// The offset counts bytes and the table holds words, hence the halving; one pair is 4
		// bytes.
		const uint at = ch.w[kHullCurve] + ch.w[kHullOffset] / 2u;
		if (at + 1 >= ARRAYSIZE(kHulls)) {
			ch.w[kHullCounter] = 0; // a curve the data set past the table stays still
			return;
		}
		ch.w[kHullOffset] += 4;
		if (kHulls[at + 1] != 0xFFFF) {
			ch.w[kVolumeSlide] = kHulls[at];
			ch.w[kHullCounter] = kHulls[at + 1];
			return;
		}
		ch.w[kVolume] = kHulls[at];
		// Silence also ends the slide, or the volume would drift away from 0.
		if (!kHulls[at])
			ch.w[kVolumeSlide] = 0;
	}
}

// The reader gets the length too, even if the note sounds on another channel, because it must wait
// before it reads on.
void Player_V2Base::playNote(SequencerChannel &reader, int target, uint16 length, int note) {
	SequencerChannel &t = _channels[target];
	reader.w[kTimeLeft] = length;
	t.w[kTimeLeft] = length;
	// A lead equal to the length gives 0, which means no release. A longer lead wraps: 4 - 10
	// becomes 65530, so the note ends before any release comes.
	t.w[kUntilRelease] = (uint16)(length - t.w[kReleaseLead]);
	note += (int16)t.w[kTranspose];
	// Notes below 0 fold into the lowest octave: -5 becomes 7. The 12 is added because the
	// remainder of a negative number is not positive in C++.
	if (note < 0)
		note = (note % 12 + 12) % 12;
	t.w[kHullOffset] = 0;
	t.w[kHullCounter] = 1;
	uint16 frequency;
	if (_pcjr && target == 3) {
		// On the PCjr's noise channel the semitone picks one of twelve hulls and the octave picks
		// the frequency: note 14 takes the curve at 196 + 24 = 220 and (6 - 1) * 64 = 320.
		t.w[kHullCurve] = (uint16)(196 + 12 * (note % 12));
		frequency = (uint16)((6 - note / 12) * 64);
	} else {
		const int octave = note / 12;
		// Each octave halves the divisor: note 33 gives 21693 >> 2 = 5423. A large transpose can
		// push the octave past the width of the shift, so 16 and above give 0.
		frequency = octave < 16 ? (uint16)(_freqsTable[note % 12] >> octave) : 0;
	}
	t.w[kBaseFrequency] = t.w[kOutputFrequency] = frequency;
}

// Runs commands from the saved offset until one ends the step, then stores where to go on. The
// position is kept in a local meanwhile, so commands that clear or overwrite the reader's offset
// word do not divert it.
void Player_V2Base::executeCommands(int i) {
	SequencerChannel &reader = _channels[i];
	uint32 pos = reader.w[kCommandOffset];
	if (!pos)
		return;
	const byte *data = _currentData;
	const uint32 size = _currentSize;
	SequencerChannel *record = &reader;
	bool ended = false; // the data ran out or looped without an end of the step
	// Comparing pos with size first keeps size - pos from wrapping below 0.
	auto has = [&](uint32 n) { return data && pos <= size && n <= size - pos; };

	for (int commands = 0;; ++commands) {
		// Commands that loop without a pause or a last note would otherwise never let the tick
		// return.
		if (commands >= kMaxCommandsPerStep) {
			warning("Player_V2: sound %d loops without a note on channel %d", _currentNr, i);
			ended = true;
			break;
		}
		if (!has(1)) {
			ended = true;
			break;
		}
		const byte command = data[pos];
		if (command < 0xF8) {
			const int target = (command >> 5) & 3;
			if (command & 0x80) {
				const bool pause = command & 0x10;
				if (!has(pause ? 2 : 3)) {
					ended = true;
					break;
				}
				// The long form has an 11-bit length: 0x91 0x2C is a pause of 0x12C = 300 ticks.
				const uint16 length = (uint16)(((command & 7) << 8) | data[pos + 1]);
				if (pause) {
					pos += 2;
					reader.w[kTimeLeft] = length;
					debugChannel(8, kDebugSound, "channels[%d]: pause %d", i, length);
					break;
				}
				const int note = data[pos + 2] & 0x7F;
				pos += 3;
				debugChannel(8, kDebugSound, "channels[%d]: @%04x note: %3d+%d len: %2d hull: %d mod: %d/%d/%d", i,
				             pos - 3, note, (int16)_channels[target].w[kTranspose], length,
				             _channels[target].w[kHullCurve], _channels[target].w[kModCurve],
				             _channels[target].w[kModLength], _channels[target].w[kModDepth]);
				playNote(reader, target, length, note);
				// A long note has no last-note flag, so reading goes on and another command must
				// end the step. This is how notes start together on several channels.
				continue;
			}
			if (!has(2)) {
				ended = true;
				break;
			}
			const int tempo = reader.w[kTempo] ? reader.w[kTempo] : 1;
			const uint16 length = (uint16)(kNoteLengths[command & 0x1F] * tempo);
			const byte noteByte = data[pos + 1];
			pos += 2;
			const int note = noteByte & 0x7F;
			if (note == 0x7F) {
				reader.w[kTimeLeft] = length;
				debugChannel(8, kDebugSound, "channels[%d]: pause %d", i, length);
				break;
			}
			debugChannel(8, kDebugSound, "channels[%d]: @%04x note: %3d+%d len: %2d hull: %d mod: %d/%d/%d %s", i,
			             pos - 2, note, (int16)_channels[target].w[kTranspose], length, _channels[target].w[kHullCurve],
			             _channels[target].w[kModCurve], _channels[target].w[kModLength],
			             _channels[target].w[kModDepth], (noteByte & 0x80) ? "last" : "");
			playNote(reader, target, length, note);
			if (noteByte & 0x80)
				break;
			continue;
		}

		// A break inside the switch leaves just the switch, so these flags carry the end of the
		// step out to the loop.
		bool endStep = false;
		switch (command) {
			case 0xF8: // hull curve
				if (!has(2)) {
					ended = true;
					break;
				}
				// Curves past the table are not in the data: ignored.
				if (data[pos + 1] / 2 < ARRAYSIZE(kHullCurves))
					record->w[kHullCurve] = kHullCurves[data[pos + 1] / 2];
				debugChannel(7, kDebugSound, "channels[%d]: hull curve %2d", i, data[pos + 1]);
				pos += 2;
				break;
			case 0xF9: // modulation curve
				if (!has(2)) {
					ended = true;
					break;
				}
				if (data[pos + 1] / 4 < ARRAYSIZE(kModulationCurves)) {
					record->w[kModCurve] = kModulationCurves[data[pos + 1] / 4].start;
					record->w[kModLength] = kModulationCurves[data[pos + 1] / 4].length;
				}
				debugChannel(7, kDebugSound, "channels[%d]: freqmod curve %2d", i, data[pos + 1]);
				pos += 2;
				break;
			case 0xFA:
				clearRecord(reader);
				debugChannel(7, kDebugSound, "clear channel");
				pos += 1;
				break;
			case 0xFB:
				debugChannel(7, kDebugSound, "ret from sub");
				pos = _retaddr;
				break;
			case 0xFC:
				if (!has(3)) {
					ended = true;
					break;
				}
				// One return address serves all channels, so a call inside a subroutine replaces
				// it. It outlives the step, which lets a subroutine contain pauses.
				_retaddr = pos + 3;
				debugChannel(7, kDebugSound, "subroutine %d", READ_LE_UINT16(data + pos + 1));
				pos = READ_LE_UINT16(data + pos + 1);
				break;
			case 0xFD: {
				if (!has(3)) {
					ended = true;
					break;
				}
				// A record is 25 words, 50 bytes, so a byte offset of 100 means channel 2.
				// Anything past channel 3 goes to the fifth record, which nextTick does not play.
				// The choice lasts until the step ends.
				const uint number = READ_LE_UINT16(data + pos + 1) / 50u;
				record = &_channels[number < 4 ? number : 4];
				clearRecord(*record);
				debugChannel(7, kDebugSound, "clear channel %d", number);
				pos += 3;
				break;
			}
			case 0xFE: {
				if (!has(4)) {
					ended = true;
					break;
				}
				const uint word = data[pos + 1] / 2u;
				const int16 jump = (int16)READ_LE_UINT16(data + pos + 2);
				pos += 4;
				debugChannel(7, kDebugSound, "loop if %d to %d", word, jump);
				// Counters past the record are not in the data: the loop is ignored.
				if (word >= kChannelWords)
					break;
				// A counter of 3 jumps twice and falls through the third time, so the body runs
				// three times. A counter of 0 jumps every time.
				uint16 &counter = record->w[word];
				if (counter && --counter == 0)
					break;
				// The jump counts from the following command. One that lands before the sound's
				// start wraps to a huge position, which has() refuses.
				pos = (uint32)((int32)pos + jump);
				break;
			}
			case 0xFF: {
				if (!has(4)) {
					ended = true;
					break;
				}
				const uint offset = data[pos + 1];
				const uint16 value = READ_LE_UINT16(data + pos + 2);
				pos += 4;
				debugChannel(7, kDebugSound, "channels[%d]: set param %2d = %5d", i, offset, value);
				if (offset / 2 >= kChannelWords)
					break;
				record->w[offset / 2] = value;
				// Byte 14 is the tempo word: setting it also starts the music timer moving at a
				// useful rate.
				if (offset == 14)
					_musicTimerPeriod = 125;
				// Byte 0 is the time left, so writing it closes the step; writing 0 to the
				// reader's own record ends the channel.
				if (offset == 0)
					endStep = true;
				break;
			}
		}
		if (ended || endStep)
			break;
	}

	// An earlier note of this step may have set a time, which would save a bad position to resume
	// from.
	if (ended)
		reader.w[kTimeLeft] = 0;
	if (reader.w[kTimeLeft]) {
		reader.w[kCommandOffset] = (uint16)pos;
		return;
	}
	reader.w[kCommandOffset] = 0;
	if (allChannelsIdle())
		endSound();
}

// Equal priority counts as stronger: only a current sound of higher priority holds the new one
// back. The queue has one place, and a sound enters it if the one waiting there has no higher
// priority. Queued sounds start again from their beginning. The caller must have checked the
// header with holdsHeader, as the priority is read straight away.
void Player_V2Base::startEffect(int sound, const byte *data, uint32 size) {
	const int priority = priorityOf(data);
	const int currentPriority = _currentData ? priorityOf(_currentData) : 0;
	const int nextPriority = _nextData ? priorityOf(_nextData) : 0;

	if (_currentNr && currentPriority > priority) {
		if (restartableOf(data) && sound != _currentNr && nextPriority <= priority) {
			_nextNr = sound;
			_nextData = data;
			_nextSize = size;
		}
		return;
	}
	if (_currentNr && restartableOf(_currentData) && _currentNr != sound && nextPriority <= currentPriority) {
		_nextNr = _currentNr;
		_nextData = _currentData;
		_nextSize = _currentSize;
	}
	chainSound(sound, data, size);
}

void Player_V2Base::stopEffect(int sound) {
	// The queue goes first: the same sound can be both current and queued, and stopping the
	// current one would start it again.
	if (_nextNr == sound)
		forgetNext();
	if (_currentNr == sound) {
		for (int i = 0; i < 4; i++)
			clearChannel(i);
		forgetCurrent();
		chainNextSound();
	}
}

bool Player_V2Base::allChannelsIdle() const {
	for (int c = 0; c < 4; ++c) {
		if (_channels[c].w[kTimeLeft])
			return false;
	}
	return true;
}

void Player_V2Base::endSound() {
	forgetCurrent();
	chainNextSound();
}

} // namespace Quarn
