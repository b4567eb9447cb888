// The generic version-2 Amiga sound kinds (one-shot, looped, two-voice and pitch-bent samples),
// the music sequencer, and the recognition table of every known resource.

#include "engines/quarn/players/player_v2a_sounds.h"

#include "common/textconsole.h"
#include "engines/quarn/players/player_v2a_special.h"

namespace Quarn {

// Plays one sample once and ends by counting ticks, without asking the mixer whether the channel
// has finished.
class V2A_Sound_Single : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Single(uint16 offset, uint16 size, uint16 period, uint8 vol)
	    : V2A_Sound_Base<1>(offset, size), _period(period), _vol(vol) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		play(0, data, _offset, _size, periodRate(_period), fullScale(_vol), false, 0);
		// A sample lasts _period clocks, so this is the playing time in sixtieths of a second. The
		// added 1 covers the fraction cut off and keeps the count above zero. The product stays
		// within 32 bits while size times period is below about 71 million; the largest row, 10248
		// by 1100, gives about 11 million.
		_ticks = (uint32)_size * _period * 60 / kAmigaClock + 1;
	}
	// Relies on start having set at least 1: a count of 0 would wrap round instead of ending. A
	// count of 3 returns true twice, then false.
	bool update() override { return --_ticks != 0; }

private:
	const uint16 _period;
	const uint8 _vol;
	uint32 _ticks = 0;
};

// Plays the whole sample once, then repeats its loop part until the sound is stopped from outside,
// since update never returns false.
class V2A_Sound_SingleLooped : public V2A_Sound_Base<1> {
public:
	V2A_Sound_SingleLooped(uint16 offset, uint16 size, uint16 loopOffset, uint16 loopSize, uint16 period, uint8 vol)
	    : V2A_Sound_Base<1>(offset, size), _loopOffset(loopOffset), _loopSize(loopSize), _period(period), _vol(vol) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		// The loop is given as start and end within the sample, not as start and length. The row
		// with size 10684, loop offset 7124 and loop size 3560 plays from 0 to 10684, then repeats
		// 7124 to 10684.
		_mod->startChannel(voice(0), sampleCopy(data, _offset, _size), _size, periodRate(_period), fullScale(_vol),
		                   _loopOffset, _loopOffset + _loopSize);
	}
	bool update() override { return true; }

private:
	const uint16 _loopOffset, _loopSize, _period;
	const uint8 _vol;
};

// A looped sample whose period moves by _step each tick from _period1 to _period2, up or down, and
// then holds until the sound is stopped. A smaller period is a higher pitch.
class V2A_Sound_SingleLoopedPitchbend : public V2A_Sound_Base<1> {
public:
	V2A_Sound_SingleLoopedPitchbend(uint16 offset, uint16 size, uint16 period1, uint16 period2, uint8 vol, uint8 step)
	    : V2A_Sound_Base<1>(offset, size), _period1(period1), _period2(period2), _vol(vol), _step(step) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		play(0, data, _offset, _size, periodRate(_period1), fullScale(_vol), true, 0);
		_current = _period1;
	}
	bool update() override {
		if (_period1 < _period2) {
			_current += _step;
			if (_current > _period2) {
				_current = _period2;
				return true;
			}
		} else {
			// From 1000 to 400 in steps of 5, the 120th tick sends 400. The next step would give
			// 395, so it is set back to 400 and the method returns without another call to the
			// channel; the same happens on every later tick.
			_current -= _step;
			if (_current < _period2) {
				_current = _period2;
				return true;
			}
		}
		_mod->setChannelFrequency(voice(0), periodRate(_current));
		return true;
	}
	int current() const { return _current; }

private:
	const uint16 _period1, _period2;
	const uint8 _vol, _step;
	// Signed and wider than the periods, so that a step below a small _period2 goes negative and
	// is caught by the comparison instead of wrapping.
	int _current = 0;
};

// Plays the same sample on two voices at slightly or widely different periods, at opposite ends of
// the stereo field and each at half scale. It runs until stopped from outside.
class V2A_Sound_MultiLooped : public V2A_Sound_Base<2> {
public:
	V2A_Sound_MultiLooped(uint16 offset, uint16 size, uint16 period1, uint8 vol1, uint16 period2, uint8 vol2)
	    : V2A_Sound_Base<2>(offset, size), _period1(period1), _period2(period2), _vol1(vol1), _vol2(vol2) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		play(0, data, _offset, _size, periodRate(_period1), halfScale(_vol1), true, -127);
		play(1, data, _offset, _size, periodRate(_period2), halfScale(_vol2), true, 127);
	}
	bool update() override { return true; }

private:
	const uint16 _period1, _period2;
	const uint8 _vol1, _vol2;
};

// The two-voice loop with a time limit.
class V2A_Sound_MultiLoopedDuration : public V2A_Sound_MultiLooped {
public:
	V2A_Sound_MultiLoopedDuration(uint16 offset, uint16 size, uint16 period1, uint8 vol1, uint16 period2, uint8 vol2,
	                              uint16 duration)
	    : V2A_Sound_MultiLooped(offset, size, period1, vol1, period2, vol2), _duration(duration) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		V2A_Sound_MultiLooped::start(mod, id, data, size);
		_ticks = 0;
	}
	// Counts before comparing, so a duration of 30 returns true 29 times and ends the sound on the
	// 30th tick, half a second at the 60 ticks a second that V2A_Sound_Single reckons with.
	bool update() override { return ++_ticks < _duration; }

private:
	const uint16 _duration;
	uint16 _ticks = 0;
};

// Four note lists played with instruments of an attack and a loop part and volume envelopes;
// every read stays inside the copy, and a read past it ends the sound with a warning.
class V2A_Sound_Music : public V2A_SoundKind {
public:
	// The first seven arguments are offsets from the start of the resource, header included,
	// because start copies it from offset 0.
	V2A_Sound_Music(uint16 instoff, uint16 voloff, uint16 chan1, uint16 chan2, uint16 chan3, uint16 chan4,
	                uint16 sampoff, bool looped)
	    : _instoff(instoff), _voloff(voloff), _chanoff{chan1, chan2, chan3, chan4}, _sampoff(sampoff), _looped(looped) {
	}
	// stop sets _data to null after freeing it, so the usual stop then delete does not free it
	// twice.
	~V2A_Sound_Music() override { free(_data); }
	uint32 extent() const override { return 0; }

	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		_mod = mod;
		_id = id;
		_dataLen = ownLength(data, size);
		_data = (byte *)sampleCopy(data, 0, _dataLen);
		for (int i = 0; i < 4; ++i) {
			_chan[i] = Channel();
			// dataptr moves through the note list, while dataptr_i keeps its start for the rewind
			// of a looped tune.
			_chan[i].dataptr_i = _chan[i].dataptr = _chanoff[i];
		}
		// Runs tick 0 at once, so notes due at 0 sound without waiting for the callback. The
		// result can be dropped: a failed read sets _broken, and the next update then ends the
		// sound.
		update();
	}

	// For each list, first ages the note that is sounding, then starts the next one if it is due.
	// The tune ends when all four lists have run out, and stop then silences any note still held.
	bool update() override {
		if (_broken)
			return false;
		int finished = 0;
		for (Channel &ch : _chan) {
			if (ch.dur) {
				if (!--ch.dur) {
					_mod->stopChannel(voice(ch.chan));
				} else {
					uint16 env;
					// An envelope is 256 words, of which the low byte is the volume. playNote has
					// used word 0, so this goes on from word 1; after word 255 the pointer wraps
					// to 0 and the note is cut, however much of its duration remains.
					if (!word(ch.volbase + (uint32)(ch.volptr & 0xFF) * 2, env))
						return fail();
					_mod->setChannelVolume(voice(ch.chan), (uint8)(env & 0xFF));
					ch.volptr = (ch.volptr + 1) & 0xFF;
					if (ch.volptr == 0) {
						_mod->stopChannel(voice(ch.chan));
						ch.dur = 0;
					}
				}
			}
			// An offset of 0 marks a list that has run out.
			if (!ch.dataptr) {
				++finished;
				continue;
			}
			uint16 startTick, period;
			if (!word(ch.dataptr, startTick))
				return fail();
			// ticks counts updates since the list began, and start times are absolute within the
			// list. A note with start time 10 waits through ten updates and plays on the one that
			// finds ticks at 10. At most one note per list starts in an update.
			if (ch.ticks < startTick) {
				++ch.ticks;
				continue;
			}
			if (!word(ch.dataptr + 2, period))
				return fail();
			// A period of 0xFFFF ends the list.
			if (period == 0xFFFF) {
				if (!_looped) {
					ch.dataptr = 0;
					++finished;
					continue;
				}
				ch.dataptr = ch.dataptr_i;
				ch.ticks = 0;
				if (!word(ch.dataptr, startTick) || !word(ch.dataptr + 2, period))
					return fail();
				// The rewind uses this same update as tick 0 of the new pass. If the first note is
				// due later, tick 0 is already spent and ticks becomes 1; if it is due at 0, it is
				// played below and ticks reaches 1 there.
				if (startTick > 0) {
					ch.ticks = 1;
					continue;
				}
				if (period == 0xFFFF) {
					// A looped list without a note never plays one.
					ch.dataptr = 0;
					++finished;
					continue;
				}
			}
			if (!playNote(ch, period))
				return fail();
			// A note record is 16 bytes: start time at 0, period at 2, duration at 4, voice at 7
			// and instrument at 8.
			ch.dataptr += 16;
			++ch.ticks;
		}
		return finished < 4;
	}

	// The channels must be stopped before _id is cleared, because their handles are built from it.
	void stop() override {
		for (Channel &ch : _chan)
			if (ch.dur && _id)
				_mod->stopChannel(voice(ch.chan));
		free(_data);
		_data = nullptr;
		_id = 0;
	}

private:
	struct Channel {
		uint16 dataptr_i = 0, dataptr = 0, volbase = 0, volptr = 0, chan = 0, dur = 0, ticks = 0;
	};
	// The voice number sits above the low 8 bits: voice 2 of sound 5 is 0x205. An id above 255
	// would overlap those bits.
	int voice(int v) const { return _id | (v << 8); }
	bool word(uint32 at, uint16 &v) const {
		if (at + 2 > _dataLen)
			return false;
		v = READ_BE_UINT16(_data + at);
		return true;
	}
	// Returns false so that update can pass it straight on; _broken makes every later update
	// return false too.
	bool fail() {
		warning("player_v2a - music of sound %d reads past its data", _id);
		_broken = true;
		return false;
	}
	// Checks every offset the note uses before it stops or starts a channel, and returns false if
	// one lies outside the copy.
	bool playNote(Channel &ch, uint16 period) {
		uint16 dur, inst, envnum, loopLen, attackOff, loopOff, attackLen, env;
		if (ch.dataptr + 16u > _dataLen)
			return false;
		const byte voiceByte = _data[ch.dataptr + 7];
		if (!word(ch.dataptr + 4, dur) || !word(ch.dataptr + 8, inst))
			return false;
		// Instrument records are 32 bytes long, so with _instoff at 50 instrument 2 is at 114. The
		// attack and loop offsets in a record count from _sampoff.
		const uint32 instbase = _instoff + (uint32)inst * 32;
		if (!word(instbase, envnum) || !word(instbase + 16, loopLen) || !word(instbase + 20, attackOff) ||
		    !word(instbase + 22, loopOff) || !word(instbase + 24, attackLen))
			return false;
		const uint32 attackAt = (uint32)_sampoff + attackOff, loopAt = (uint32)_sampoff + loopOff;
		if (attackAt + attackLen > _dataLen || loopAt + loopLen > _dataLen)
			return false;
		ch.volbase = (uint16)(envnum * 512 + _voloff);
		if (!word(ch.volbase, env))
			return false;
		const uint16 newVoice = voiceByte & 3;
		if (ch.dur)
			_mod->stopChannel(voice(newVoice));
		ch.chan = newVoice;
		ch.dur = dur;
		ch.volptr = 1;
		const int total = attackLen + loopLen;
		// With no sample bytes or a period of 0 no channel is started, but the duration set above
		// still runs and the list goes on.
		if (total == 0 || period == 0)
			return true;
		// Attack and loop may lie apart in the resource, so they are joined in one buffer. An
		// attack of 100 bytes and a loop of 32 give 132 bytes that play once and then repeat from
		// 100 to 132. The buffer goes to startChannel and is not freed here.
		byte *buf = (byte *)malloc(total);
		memcpy(buf, _data + attackAt, attackLen);
		memcpy(buf + attackLen, _data + loopAt, loopLen);
		// Voices 0 and 3 go to one side and 1 and 2 to the other, as on the Amiga's hardware.
		const int8 pan = (newVoice == 0 || newVoice == 3) ? -127 : 127;
		_mod->startChannel(voice(newVoice), buf, total, periodRate(period), (uint8)(env & 0xFF), attackLen, total, pan);
		return true;
	}

	const uint16 _instoff, _voloff, _chanoff[4], _sampoff;
	const bool _looped;
	Player_MOD *_mod = nullptr;
	int _id = 0;
	byte *_data = nullptr;
	uint32 _dataLen = 0;
	bool _broken = false;
	Channel _chan[4];
};

namespace {

// Holds a function instead of an object, so each start of a sound gets a fresh object with its own
// counters.
struct Row {
	uint32 crc;
	V2A_SoundKind *(*make)();
};

#define ROW(key, ...)                                                                                                  \
	{                                                                                                                  \
		key, []() -> V2A_SoundKind * { return new __VA_ARGS__; }                                                       \
	}

// The search takes the first match, so a key must appear once only. The first row plays 1848 bytes
// from offset 118 at period 508 and volume 63.
const Row kRows[] = {
    ROW(0x754D75EF, V2A_Sound_Single(118, 1848, 508, 63)),
    ROW(0x6E3454AF, V2A_Sound_Single(118, 1290, 380, 63)),
    ROW(0x92F0BBB6, V2A_Sound_Single(118, 12936, 302, 63)),
    ROW(0x1B52280C, V2A_Sound_Single(152, 2648, 127, 50)),
    ROW(0x38D4A810, V2A_Sound_Single(152, 12092, 600, 50)),
    ROW(0x09F98FC2, V2A_Sound_Single(152, 2646, 300, 50)),
    ROW(0x90440A65, V2A_Sound_Single(152, 520, 120, 40)),
    ROW(0x985C76EF, V2A_Sound_Single(152, 3438, 200, 50)),
    ROW(0x76156137, V2A_Sound_Single(152, 9744, 380, 57)),
    ROW(0x5D95F88C, V2A_Sound_Single(152, 2648, 127, 30)),
    ROW(0x92F5513C, V2A_Sound_Single(158, 3540, 500, 63)),
    ROW(0xCC2F3B5A, V2A_Sound_Single(158, 222, 428, 63)),
    ROW(0x153207D3, V2A_Sound_Single(158, 3590, 680, 63)),
    ROW(0xC4F370CE, V2A_Sound_Single(174, 816, 428, 63)),
    ROW(0x928C4BAC, V2A_Sound_Single(174, 2262, 428, 63)),
    ROW(0x62D5B11F, V2A_Sound_Single(174, 5724, 459, 63)),
    ROW(0x3AB22CB5, V2A_Sound_Single(174, 10574, 298, 63)),
    ROW(0xEDFF3D41, V2A_Sound_Single(248, 10974, 504, 63)),
    ROW(0x01508B48, V2A_Sound_Single(118, 3468, 380, 63)),
    ROW(0x9C18DC46, V2A_Sound_Single(118, 3468, 350, 63)),
    ROW(0xF98F7EAC, V2A_Sound_Single(118, 3468, 320, 63)),
    ROW(0xA31FE4FD, V2A_Sound_Single(148, 874, 225, 63)),
    ROW(0x0A1AE0F5, V2A_Sound_Single(158, 2166, 360, 63)),
    ROW(0xD01A66CB, V2A_Sound_Single(158, 1192, 360, 63)),
    ROW(0x5497B912, V2A_Sound_Single(158, 408, 500, 63)),
    ROW(0x2B50362F, V2A_Sound_Single(158, 2486, 573, 63)),
    ROW(0x7BFB6E72, V2A_Sound_Single(158, 3348, 120, 63)),
    ROW(0xB803A792, V2A_Sound_Single(158, 8962, 700, 63)),
    ROW(0x28057CEC, V2A_Sound_Single(152, 4076, 320, 50)),
    ROW(0x1180A2FC, V2A_Sound_Single(152, 3846, 400, 50)),
    ROW(0x12616755, V2A_Sound_Single(152, 5320, 572, 20)),
    ROW(0xDEE56848, V2A_Sound_Single(154, 3974, 256, 63)),
    ROW(0xC73487B2, V2A_Sound_Single(176, 6330, 1144, 63)),
    ROW(0x32D8F925, V2A_Sound_Single(176, 11846, 240, 63)),
    ROW(0x988C83A5, V2A_Sound_Single(176, 3552, 603, 63)),
    ROW(0x8F1E3B3D, V2A_Sound_Single(176, 1534, 1250, 63)),
    ROW(0x0A2A7646, V2A_Sound_Single(176, 14078, 366, 63)),
    ROW(0x6F1FC435, V2A_Sound_Single(176, 10248, 1100, 63)),

    ROW(0x8FAB08C4, V2A_Sound_SingleLooped(108, 11096, 0, 11096, 366, 63)),
    ROW(0xB673160A, V2A_Sound_SingleLooped(108, 7800, 0, 7800, 450, 30)),
    ROW(0x92D704EA, V2A_Sound_SingleLooped(156, 10684, 7124, 3560, 300, 63)),
    ROW(0x8E2C8AB3, V2A_Sound_SingleLooped(92, 3878, 0, 3878, 360, 60)),
    ROW(0x3792071F, V2A_Sound_SingleLooped(96, 6680, 0, 6680, 1700, 63)),
    ROW(0xF192EDE9, V2A_Sound_SingleLooped(98, 84, 0, 84, 508, 30)),
    ROW(0xCEB51670, V2A_Sound_SingleLooped(172, 9948, 0, 9948, 300, 63)),
    ROW(0x10347B51, V2A_Sound_SingleLooped(108, 224, 0, 224, 1428, 63)),
    ROW(0x7AB82E39, V2A_Sound_SingleLooped(160, 10812, 4120, 6692, 366, 63)),

    ROW(0x2D70BBE9, V2A_Sound_SingleLoopedPitchbend(180, 5890, 1000, 400, 63, 5)),
    ROW(0x870EFC29, V2A_Sound_SingleLoopedPitchbend(186, 256, 1000, 200, 63, 3)),

    ROW(0x4DB1D0B2, V2A_Sound_MultiLooped(114, 7112, 573, 63, 548, 63)),
    ROW(0x9D2FADC0, V2A_Sound_MultiLooped(114, 8136, 362, 63, 462, 63)),
    ROW(0xFAD2C676, V2A_Sound_MultiLooped(118, 16, 128, 63, 144, 59)),

    ROW(0xE1B13982, V2A_Sound_MultiLoopedDuration(120, 64, 124, 63, 123, 63, 30)),
    ROW(0x288B16CF, V2A_Sound_MultiLoopedDuration(122, 64, 124, 63, 123, 63, 10)),
    ROW(0xA7565268, V2A_Sound_MultiLoopedDuration(122, 64, 248, 63, 247, 63, 10)),
    ROW(0x7D419BFC, V2A_Sound_MultiLoopedDuration(126, 64, 300, 63, 329, 63, 30)),
    ROW(0xC925FBEF, V2A_Sound_MultiLoopedDuration(128, 16, 128, 63, 144, 59, 360)),

    ROW(0xB1AB065C, V2A_Sound_Music(50, 178, 2226, 4642, 6738, 9154, 12404, false)),
    ROW(0x091F5D9C, V2A_Sound_Music(50, 306, 2354, 6146, 9170, 16034, 20228, false)),
    ROW(0x42F9469F, V2A_Sound_Music(1526, 1590, 1110, 1302, 1494, 1510, 2614, true)),
    ROW(0x038BBD78, V2A_Sound_Music(1358, 1486, 1102, 1214, 1326, 1342, 3022, true)),
    ROW(0x06FFADC5, V2A_Sound_Music(1574, 1670, 1094, 1270, 1542, 1558, 3206, true)),
    ROW(0xCE20ECF0, V2A_Sound_Music(1590, 1686, 1094, 1398, 1558, 1574, 3734, true)),
    ROW(0xBDA01BB6, V2A_Sound_Music(1656, 1720, 1112, 1608, 1624, 1640, 3768, false)),
    ROW(0x59976529, V2A_Sound_Music(2190, 2350, 1166, 1518, 1870, 2030, 4398, true)),
    ROW(0xED1EED02, V2A_Sound_Music(2256, 2384, 1088, 2016, 2224, 2240, 4944, false)),
    ROW(0x5A16C037, V2A_Sound_Music(25418, 25802, 1178, 6394, 14730, 20762, 27850, false)),
};

#undef ROW

} // namespace

// Looks in the table first, then among the special sounds. The caller owns the object returned,
// and extent is set on every path, to 0 for an unknown key.
V2A_Sound *makeV2ASound(uint32 crc, uint32 &extent) {
	for (const Row &row : kRows) {
		if (row.crc == crc) {
			V2A_SoundKind *sound = row.make();
			extent = sound->extent();
			return sound;
		}
	}
	if (V2A_SoundKind *sound = makeV2ASpecialSound(crc)) {
		extent = sound->extent();
		return sound;
	}
	extent = 0;
	return nullptr;
}

} // namespace Quarn
