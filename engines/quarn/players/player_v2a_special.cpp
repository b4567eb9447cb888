// The scripted effects of the version-2 Amiga games: bells, sirens, a phone, a typewriter and a
// tentacle for Maniac Mansion, engines, an airplane, stereo bells and drones for Zak McKracken.
// Each sweeps periods, shapes volumes or switches samples tick by tick with its own constants.

#include "engines/quarn/players/player_v2a_special.h"

namespace Quarn {

namespace {

int minOf(int a, int b) {
	return a < b ? a : b;
}

} // namespace

// Samples of its own at two places; the base's are 0.
template<int numChan>
class V2A_TwoSamples : public V2A_Sound_Base<numChan> {
public:
	V2A_TwoSamples(uint16 offset1, uint16 size1, uint16 offset2, uint16 size2)
	    : _offset1(offset1), _size1(size1), _offset2(offset2), _size2(size2) {}
	// The farther end of the two samples counts, whichever order they lie in: 380 + 16 and 396 +
	// 32 give 428. The base's version would give 0 here, because its own offset and size stay at
	// their defaults.
	uint32 extent() const override { return reach({{_offset1, _size1}, {_offset2, _size2}}); }

protected:
	const uint16 _offset1, _size1, _offset2, _size2;
};

// Four looping voices whose periods bounce between two limits, each with its own step. Nothing
// here ends the effect: update() always returns true, so it sounds until stop() is called.
class V2A_Sound_Special_Maniac32 : public V2A_TwoSamples<4> {
public:
	V2A_Sound_Special_Maniac32(uint16 offset1, uint16 size1, uint16 offset2, uint16 size2, uint8 vol)
	    : V2A_TwoSamples<4>(offset1, size1, offset2, size2), _vol(vol) {}
	// No keepCopy() is needed: all four loops start here, play() copies the bytes it is given, and
	// update() touches only the rates.
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		// The starting periods lie outside the ranges update() enforces, so the first tick pulls
		// them in. Voice 0 goes 720 - 10 = 710, is clamped to 250 and turns to +10; the next tick
		// gives 260, clamps to 250 again and turns back to -10; only then does it descend, to 240.
		const int periods[4] = {720, 290, 700, 270}, steps[4] = {-10, 10, -5, 7};
		for (int v = 0; v < 4; ++v) {
			_period[v] = periods[v];
			_step[v] = steps[v];
			const bool first = v == 0 || v == 2;
			play(v, data, first ? _offset1 : _offset2, first ? _size1 : _size2, periodRate(_period[v]), _vol, true,
			     (v == 0 || v == 3) ? -127 : 127);
		}
	}
	bool update() override {
		for (int v = 0; v < 4; ++v) {
			const int n = (uint16)(_period[v] + _step[v]);
			const bool low = v == 0 || v == 2;
			const int bottom = low ? 170 : 410, top = low ? 250 : 950;
			// Reaching or passing a limit puts the period exactly on it before the step turns
			// round. Without the clamp, steps such as 7 that don't divide the range would drift
			// past the limits.
			if (n <= bottom) {
				_period[v] = bottom;
				_step[v] = -_step[v];
			} else if (n < top) {
				_period[v] = n;
			} else {
				_period[v] = top;
				_step[v] = -_step[v];
			}
		}
		// Rates are sent only after all four periods have moved, so each tick sets the channels
		// from one consistent set of values.
		for (int v = 0; v < 4; ++v)
			_mod->setChannelFrequency(voice(v), periodRate(_period[v]));
		return true;
	}

private:
	const uint8 _vol;
	int _period[4] = {}, _step[4] = {};
};

// Sweeps two slightly detuned voices from _period1 down past _period2 six times, mostly faster
// each time, then switches to the second sample for one long final sweep. _stage runs from 1 to 7
// and selects the step.
class V2A_Sound_Special_Maniac44 : public V2A_TwoSamples<2> {
public:
	V2A_Sound_Special_Maniac44(uint16 offset1, uint16 size1, uint16 offset2, uint16 size2, uint16 period1,
	                           uint16 period2, uint8 vol)
	    : V2A_TwoSamples<2>(offset1, size1, offset2, size2), _period1(period1), _period2(period2), _vol(vol) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		// update() has to start the second sample long after this call, so the resource is kept.
		// startVoices() reads both _data and _current, which is why it comes last.
		keepCopy(data, size);
		_current = _period1;
		_stage = 1;
		_step = 2;
		startVoices(_offset1, _size1);
	}
	bool update() override {
		_mod->setChannelFrequency(voice(0), periodRate(_current));
		// The second voice stays 3 periods above the first, which makes it slightly lower: at 200
		// the rates are 17897 and 17633.
		_mod->setChannelFrequency(voice(1), periodRate(_current + 3));
		_current -= _step;
		// The last stage ignores _period2 and runs until the rate would no longer fit in 16 bits.
		// From 200 in steps of 2, period 56 is still played, and 54 would give 66287, so the sound
		// ends. Testing for a positive period first keeps the division from meeting zero.
		if (_stage == 7)
			return _current > 0 && kAmigaClock / _current <= 65535;
		// A period equal to _period2 is still played. With 200 and 128 at step 2, the first sweep
		// takes 37 updates before 126 falls below the limit.
		if (_current >= _period2)
			return true;
		// Indexed by the stage just entered, so only entries 2 to 7 are read; stage 1 gets its
		// step from start().
		static const int kSteps[8] = {0, 2, 2, 3, 4, 8, 15, 2};
		++_stage;
		_current = _period1;
		_step = kSteps[_stage];
		if (_stage == 7) {
			// Both voices are endless loops of the first sample, so they are stopped before the
			// same channels take the second one. _current is already back at _period1, so the new
			// loops begin at the top of the sweep.
			_mod->stopChannel(voice(0));
			_mod->stopChannel(voice(1));
			startVoices(_offset2, _size2);
		}
		return true;
	}
	int current() const { return _current; }

private:
	void startVoices(uint16 offset, uint16 size) {
		// The volume is halved for each of the two voices: a level of 63 becomes 127, where
		// fullScale() would give 255.
		play(0, _data, offset, size, periodRate(_current), halfScale(_vol), true, -127);
		play(1, _data, offset, size, periodRate(_current + 3), halfScale(_vol), true, 127);
	}
	const uint16 _period1, _period2;
	const uint8 _vol;
	int _current = 0, _stage = 0, _step = 0;
};

// Strikes one unlooped sample a fixed number of times at even intervals, then ends.
class V2A_Sound_Special_Maniac46 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Maniac46(uint16 offset, uint16 size, uint16 period, uint8 vol, uint8 interval, uint8 repeats)
	    : V2A_Sound_Base<1>(offset, size), _period(period), _vol(vol), _interval(interval), _repeats(repeats) {}
	// The strike made here counts as the first of _repeats. With interval 40 and 3 repeats,
	// strikes fall at ticks 0, 40 and 80, and the sound ends at 120, leaving the last strike a
	// full interval to ring.
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		strike();
		_ticks = _loops = 0;
	}
	bool update() override {
		// The count is raised before the comparison, so the interval must be at least 1 for a
		// match to occur.
		if (++_ticks == _interval) {
			_ticks = 0;
			if (++_loops == _repeats)
				return false;
			_mod->stopChannel(voice(0));
			strike();
		}
		return true;
	}

private:
	void strike() { play(0, _data, _offset, _size, periodRate(_period), fullScale(_vol), false, 0); }
	const uint16 _period;
	const uint8 _vol, _interval, _repeats;
	int _ticks = 0, _loops = 0;
};

// Bends a loop's period up to _period2 and back once, which lowers the pitch and raises it again.
// Afterwards the loop holds at _period1 until it is stopped from outside.
class V2A_Sound_Special_Maniac59 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Maniac59(uint16 offset, uint16 size, uint16 period1, uint16 period2, uint16 step, uint8 vol)
	    : V2A_Sound_Base<1>(offset, size), _period1(period1), _period2(period2), _step(step), _vol(vol) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		play(0, data, _offset, _size, periodRate(_period1), fullScale(_vol), true, 0);
		_current = _period1;
		_phase = 0;
	}
	bool update() override {
		// Returning true without touching the channel keeps the loop alive at its last rate;
		// returning false would report the sound as finished.
		if (_phase == 2)
			return true;
		if (_phase == 0) {
			_current += _step;
			// Only a period past the limit turns the sweep, so the limit itself lasts two ticks.
			// From 233 to 273 in steps of 4, ten updates reach 273, and the eleventh computes 277,
			// clamps it and switches to falling.
			if (_current > _period2) {
				_current = _period2;
				_phase = 1;
			}
		} else {
			_current -= _step;
			if (_current < _period1) {
				_current = _period1;
				_phase = 2;
			}
		}
		_mod->setChannelFrequency(voice(0), periodRate(_current));
		return true;
	}

private:
	const uint16 _period1, _period2, _step;
	const uint8 _vol;
	int _current = 0, _phase = 0; // rising, falling, done
};

// Lowers the pitch by one period a tick while fading by one level each time the period is a
// multiple of 4. Whichever runs out first, period or level, ends it.
class V2A_Sound_Special_Maniac61 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Maniac61(uint16 offset, uint16 size, uint16 period1, uint16 period2)
	    : V2A_Sound_Base<1>(offset, size), _period1(period1), _period2(period2) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		play(0, data, _offset, _size, periodRate(_period1), 255, true, 0);
		_current = _period1;
		_level = 63;
	}
	bool update() override {
		++_current;
		if (_current % 4 == 0)
			--_level;
		// The equality test relies on _period1 starting below _period2 and on the step of 1, which
		// cannot jump over the target. From 200 to 450 the level has dropped 62 times, to 1, when
		// the period ends the sound on update 250.
		if (_current == _period2 || _level == 0)
			return false;
		_mod->setChannelFrequency(voice(0), periodRate(_current));
		_mod->setChannelVolume(voice(0), fullScale(_level));
		return true;
	}

private:
	const uint16 _period1, _period2;
	int _current = 0, _level = 0;
};

// A loop that sinks in pitch by 2 periods a tick while its volume fades to nothing. The fade alone
// decides the length.
class V2A_Sound_Special_Maniac69 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Maniac69(uint16 offset, uint16 size, uint16 period, uint8 vol)
	    : V2A_Sound_Base<1>(offset, size), _period(period), _vol(vol) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		// Spreads a 6-bit volume over 9 bits, so that halving it gives the 8-bit channel volume
		// and each volume step lasts two ticks. 63 becomes 504 | 7 = 511, heard as 255, and the
		// sound lasts 511 updates.
		_level = (_vol << 3) | (_vol >> 3);
		_current = _period;
		play(0, data, _offset, _size, periodRate(_current), (uint8)((_level >> 1) & 255), true, 0);
	}
	bool update() override {
		_current += 2;
		_mod->setChannelFrequency(voice(0), periodRate(_current));
		// Compares the level before lowering it, so the tick that would reach 0 ends the sound. A
		// start level of 0 would miss this test, hence the volume must be nonzero.
		if (_level-- == 1)
			return false;
		_mod->setChannelVolume(voice(0), (uint8)((_level >> 1) & 255));
		return true;
	}

private:
	const uint16 _period;
	const uint8 _vol;
	int _current = 0, _level = 0;
};

// A bell envelope on a fixed-pitch loop: the level climbs quickly by _rise to 63, then drops by
// _fall until it is gone.
class V2A_Sound_Special_ManiacDing : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_ManiacDing(uint16 offset, uint16 size, uint16 period, uint8 rise, uint8 fall)
	    : V2A_Sound_Base<1>(offset, size), _period(period), _rise(rise), _fall(fall) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		_level = 1;
		_falling = false;
		play(0, data, _offset, _size, periodRate(_period), 1, true, 0);
	}
	bool update() override {
		if (!_falling) {
			const int n = _level + _rise;
			// An overshoot is cut to 63, the top of the 6-bit scale, and starts the decay. With
			// rise 16 the levels go 1, 17, 33, 49, then 65 becomes 63; 255 is what fullScale(63)
			// gives.
			if (n > 63) {
				_level = 63;
				_falling = true;
				_mod->setChannelVolume(voice(0), 255);
			} else {
				_level = n;
				_mod->setChannelVolume(voice(0), fullScale(n));
			}
			return true;
		}
		_level -= _fall;
		// The level may step over 0, so the test is for below 1, not for equality. Falling by 2
		// from 63 reaches 1 and then -1, which ends the sound before a negative level is scaled.
		if (_level < 1)
			return false;
		_mod->setChannelVolume(voice(0), fullScale(_level));
		return true;
	}

private:
	const uint16 _period;
	const uint8 _rise, _fall;
	int _level = 0;
	bool _falling = false;
};

// Rings two loops of nearly the same period, one on each side, cutting them briefly in every cycle
// until the total duration is over.
class V2A_Sound_Special_ManiacPhone : public V2A_Sound_Base<2> {
public:
	V2A_Sound_Special_ManiacPhone(uint16 offset, uint16 size, uint16 period1, uint8 vol1, uint16 period2, uint8 vol2,
	                              uint16 duration, uint8 offTick, uint8 restartTick)
	    : V2A_Sound_Base<2>(offset, size), _period1(period1), _period2(period2), _vol1(vol1), _vol2(vol2),
	      _duration(duration), _offTick(offTick), _restartTick(restartTick) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		ring();
		_cycle = _total = 0;
	}
	bool update() override {
		// With off tick 5 and restart tick 6, the sixth update silences both voices and the
		// seventh rings them again, so the pattern repeats every six updates with one tick of
		// silence. The off tick must not lie beyond the restart tick, or the count would be reset
		// before reaching it.
		if (_cycle == _offTick) {
			_mod->stopChannel(voice(0));
			_mod->stopChannel(voice(1));
		}
		if (_cycle == _restartTick) {
			_cycle = 0;
			ring();
		}
		// The increment also follows a restart, so the update that rings again already counts as
		// tick 0 of the new cycle. _total is not reset, and a duration of 60 ends the sound on the
		// 60th update, even in the middle of a ring.
		++_cycle;
		return ++_total < _duration;
	}

private:
	void ring() {
		play(0, _data, _offset, _size, periodRate(_period1), halfScale(_vol1), true, -127);
		play(1, _data, _offset, _size, periodRate(_period2), halfScale(_vol2), true, 127);
	}
	const uint16 _period1, _period2;
	const uint8 _vol1, _vol2;
	const uint16 _duration;
	const uint8 _offTick, _restartTick;
	int _cycle = 0, _total = 0;
};

// Sinks steadily in pitch at full volume, then keeps sinking while it fades. _period2 marks the
// start of the fade, not the end of the sweep.
class V2A_Sound_Special_ManiacTentacle : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_ManiacTentacle(uint16 offset, uint16 size, uint16 period1, uint16 period2, uint16 step)
	    : V2A_Sound_Base<1>(offset, size), _period1(period1), _period2(period2), _step(step) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		_current = _period1;
		_level = 63;
		play(0, data, _offset, _size, periodRate(_period1), 255, true, 0);
	}
	bool update() override {
		// Past _period2 the level falls by one for each period gone beyond it, so _step sets the
		// speed of the fade too. With _period2 at 365, period 366 gives 62 and 428 gives 0. A step
		// of 7 from 124 passes 425 with level 3, then ends at 432.
		if (_current > _period2)
			_level = _period2 - _current + 63;
		if (_level < 1)
			return false;
		_current += _step;
		_mod->setChannelFrequency(voice(0), periodRate(_current));
		_mod->setChannelVolume(voice(0), fullScale(_level));
		return true;
	}

private:
	const uint16 _period1, _period2, _step;
	int _current = 0, _level = 0;
};

// Repeats an unlooped sample after a list of uneven delays, either once through the list or round
// and round.
class V2A_Sound_Special_ManiacTypewriter : public V2A_Sound_Base<1> {
public:
	// Only the pointer to the delays is kept, so the table must outlive the sound, and numDelays
	// must match its length.
	V2A_Sound_Special_ManiacTypewriter(uint16 offset, uint16 size, uint16 period, uint8 vol, const uint8 *delays,
	                                   int numDelays, bool looped)
	    : V2A_Sound_Base<1>(offset, size), _period(period), _vol(vol), _delays(delays), _numDelays(numDelays),
	      _looped(looped) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		strike();
		// One strike belongs to each delay, and the strike above uses entry 0, so _index already
		// points at the next one.
		_wait = _delays[0];
		_index = 1;
	}
	bool update() override {
		// Counts down to the next strike; each delay must be at least 1, since a wait of 0 would
		// step past the value tested here.
		if (_wait-- != 1)
			return true;
		// Reached only after the last delay has run out, so that delay is the tail of the final
		// strike. Delays of 20 and 17 strike at ticks 0 and 20 and end at 37. A looped list wraps
		// to entry 0 and strikes again instead.
		if (_index == _numDelays) {
			if (!_looped)
				return false;
			_index = 0;
		}
		_mod->stopChannel(voice(0));
		strike();
		_wait = _delays[_index++];
		return true;
	}

private:
	void strike() { play(0, _data, _offset, _size, periodRate(_period), fullScale(_vol), false, 0); }
	const uint16 _period;
	const uint8 _vol;
	const uint8 *const _delays;
	const int _numDelays;
	const bool _looped;
	int _wait = 0, _index = 0;
};

// Swings two detuned loops up and down in pitch six times, then changes to the second sample for
// one rising run that ends the sound.
class V2A_Sound_Special_Zak32 : public V2A_TwoSamples<2> {
public:
	// Takes both offsets first and then both sizes, while the base takes offset and size in pairs;
	// rows for this class must keep to this order.
	V2A_Sound_Special_Zak32(uint16 offset1, uint16 offset2, uint16 size1, uint16 size2)
	    : V2A_TwoSamples<2>(offset1, size1, offset2, size2) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		_stage = 1;
		_step = -4;
		_period = 200;
		startVoices(_offset1, _size1);
	}
	bool update() override {
		if (_stage < 7) {
			setRates();
			_period += _step;
			// One swing goes from 200 down to 128 and back in steps of 4, 36 updates in all.
			// Turning at the bottom makes the step positive, and turning at the top makes it
			// negative again and counts the swing, so six swings take 216 updates.
			if (_period <= 128) {
				_step = -_step;
			} else if (_period > 199) {
				_step = -_step;
				if (++_stage == 7) {
					// The later stages subtract the step where the swings add it, so a positive 2
					// still lowers the period.
					_step = 2;
					_period = 200;
				}
			}
			return true;
		}
		// Stage 7 lasts a single update, just long enough to replace the first sample's loops;
		// stage 8 then only moves the rates.
		if (_stage == 7) {
			_mod->stopChannel(voice(0));
			_mod->stopChannel(voice(1));
			startVoices(_offset2, _size2);
			_stage = 8;
		} else {
			setRates();
		}
		_period -= _step;
		// The exact test for 0 works because 200 is a multiple of the step 2, so the run takes 100
		// updates. It ends the sound before a period of 0 would be turned into a rate.
		return _period != 0;
	}

private:
	void setRates() {
		_mod->setChannelFrequency(voice(0), periodRate(_period));
		_mod->setChannelFrequency(voice(1), periodRate(_period + 3));
	}
	void startVoices(uint16 offset, uint16 size) {
		play(0, _data, offset, size, periodRate(_period), 127, true, -127);
		play(1, _data, offset, size, periodRate(_period + 3), 127, true, 127);
	}
	int _stage = 0, _step = 0, _period = 0;
};

// A loop at constant pitch whose volume drops by one each tick until it is gone.
class V2A_Sound_Special_Zak37 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Zak37(uint16 offset, uint16 size, uint16 period, uint8 vol)
	    : V2A_Sound_Base<1>(offset, size), _period(period), _vol(vol) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		// The level is held on the 8-bit channel scale, so it needs no scaling later. A volume of
		// 63 starts at 252 and lasts 252 updates.
		_level = _vol * 4;
		play(0, data, _offset, _size, periodRate(_period), (uint8)((_vol << 2) & 252), true, 0);
	}
	bool update() override {
		if (_level-- == 1)
			return false;
		_mod->setChannelVolume(voice(0), (uint8)_level);
		return true;
	}

private:
	const uint16 _period;
	const uint8 _vol;
	int _level = 0;
};

// One loop, panned to one side, that rises in pitch from period 786 and grows quieter toward the
// end.
class V2A_Sound_Special_Zak52 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Zak52(uint16 offset, uint16 size) : V2A_Sound_Base<1>(offset, size) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		_period = 786;
		play(0, _data, _offset, _size, periodRate(_period), 255, true, -127);
	}
	bool update() override {
		_mod->setChannelFrequency(voice(0), periodRate(_period));
		// The volume follows the period: (786 - 200) >> 3 is 73 and is capped at 63, so the fade
		// begins only below period 704. The last period played is 263, which gives level 7.
		_mod->setChannelVolume(voice(0), fullScale(minOf((_period - 200) >> 3, 63)));
		return --_period > 262;
	}

private:
	int _period = 0;
};

// Plays the first sample for about one pass, then loops the second while fading it out.
class V2A_Sound_Special_Zak54 : public V2A_TwoSamples<1> {
public:
	// Offsets come before sizes, so in a row of 212, 7710, 6693, 2944 the first sample is 6693
	// bytes at 212.
	V2A_Sound_Special_Zak54(uint16 offset1, uint16 offset2, uint16 size1, uint16 size2, uint16 period)
	    : V2A_TwoSamples<1>(offset1, size1, offset2, size2), _period(period) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		_level = 252;
		play(0, _data, _offset1, _size1, periodRate(_period), 252, true, 0);
		// The length of one pass in sixtieths of a second: bytes times period over the clock. 6693
		// * 500 * 60 / 3579545 gives 56, rounded down, so the looping first sample is cut just
		// before it would wrap. The product must fit in 32 bits. A result of 0 makes update() go
		// straight to the fade with the first sample still playing.
		_ticks = (uint32)_size1 * _period * 60 / kAmigaClock;
	}
	bool update() override {
		if (_ticks) {
			if (--_ticks == 0) {
				_mod->stopChannel(voice(0));
				play(0, _data, _offset2, _size2, periodRate(_period), (uint8)_level, true, 0);
			}
			return true;
		}
		if (_level-- == 1)
			return false;
		_mod->setChannelVolume(voice(0), (uint8)_level);
		return true;
	}

private:
	const uint16 _period;
	uint32 _ticks = 0;
	int _level = 0;
};

// Zak61 falls from 500, Zak62 rises from 128.
class V2A_Sound_Special_Zak6x : public V2A_Sound_Base<2> {
public:
	// The direction picks both the starting period and the end condition, and both directions
	// share the four-tick cycle in update().
	V2A_Sound_Special_Zak6x(uint16 offset, uint16 size, bool rising)
	    : V2A_Sound_Base<2>(offset, size), _rising(rising) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		_phase = 1;
		_base = _rising ? 128 : 500;
		play(0, _data, _offset, _size, periodRate(_base), 127, true, -127);
		// Voice 1 starts silent at the same period as voice 0; the first update, with _phase at 1,
		// gives it its own period and volume.
		play(1, _data, _offset, _size, periodRate(_base), 0, true, 127);
	}
	bool update() override {
		// Phase 0 serves voice 0 at the base period and phase 1 serves voice 1 at 16 above it.
		// Phases 2 and 3 only let time pass, so each voice changes once every four ticks.
		const int p = _phase * 16 + _base;
		// Fades near the end of the sweep. Falling, the level drops below 63 once p is under 181,
		// with 14 at 132. Rising, it drops once p is above 449 and reaches exactly 0 for voice 1
		// at base 496, so it does not go negative before the end test.
		const int level = _rising ? minOf(512 - p, 63) : minOf(p - 118, 63);
		if (_phase < 2) {
			_mod->setChannelFrequency(voice(_phase), periodRate(p));
			_mod->setChannelVolume(voice(_phase), halfScale(level));
		}
		_phase = (_phase + 1) % 4;
		if (_phase)
			return true;
		// The base moves only when the phase wraps to 0, so both voices of a cycle share one base.
		_base += _rising ? 4 : -4;
		return _rising ? _base <= 499 : _base > 128;
	}

private:
	const bool _rising;
	int _phase = 0, _base = 0;
};

class V2A_Sound_Special_Zak61 : public V2A_Sound_Special_Zak6x {
public:
	V2A_Sound_Special_Zak61(uint16 offset, uint16 size) : V2A_Sound_Special_Zak6x(offset, size, false) {}
};

class V2A_Sound_Special_Zak62 : public V2A_Sound_Special_Zak6x {
public:
	V2A_Sound_Special_Zak62(uint16 offset, uint16 size) : V2A_Sound_Special_Zak6x(offset, size, true) {}
};

// Four loops of one sample at four fixed periods, two on each side, held until stop() is called.
class V2A_Sound_Special_Zak70 : public V2A_Sound_Base<4> {
public:
	V2A_Sound_Special_Zak70(uint16 offset, uint16 size, uint16 p1, uint16 p2, uint16 p3, uint16 p4, uint8 vol)
	    : V2A_Sound_Base<4>(offset, size), _periods{p1, p2, p3, p4}, _vol(vol) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		const int8 pans[4] = {-127, 127, 127, -127};
		for (int v = 0; v < 4; ++v)
			play(v, data, _offset, _size, periodRate(_periods[v]), _vol, true, pans[v]);
	}
	bool update() override { return true; }

protected:
	const uint16 _periods[4];
	const uint8 _vol;
};

// The same four-voice drone with a time limit and a linear fade at the end.
class V2A_Sound_Special_Zak101 : public V2A_Sound_Special_Zak70 {
public:
	V2A_Sound_Special_Zak101(uint16 offset, uint16 size, uint16 p1, uint16 p2, uint16 p3, uint16 p4, uint8 vol,
	                         uint16 duration)
	    : V2A_Sound_Special_Zak70(offset, size, p1, p2, p3, p4, vol), _duration(duration) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		// The base start must run, as it records the mixer and id that voice() and update() depend
		// on.
		V2A_Sound_Special_Zak70::start(mod, id, data, size);
		_countdown = _duration;
	}
	bool update() override {
		if (_countdown-- == 1)
			return false;
		// The remaining ticks serve as the volume, so the fade joins the steady part without a
		// jump. With duration 300 and volume 63, it begins at 62 on update 238, and update 300
		// ends the sound.
		if (_countdown < _vol)
			for (int v = 0; v < 4; ++v)
				_mod->setChannelVolume(voice(v), (uint8)_countdown);
		return true;
	}

private:
	const uint16 _duration;
	int _countdown = 0;
};

// Four loops an octave apart that all sink in pitch, each by its own amount, and fade together
// over 120 ticks.
class V2A_Sound_Special_Zak71 : public V2A_Sound_Base<4> {
public:
	V2A_Sound_Special_Zak71(uint16 offset, uint16 size) : V2A_Sound_Base<4>(offset, size) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		const int periods[4] = {200, 400, 800, 1600};
		const int8 pans[4] = {-127, 127, 127, -127};
		_ticks = 120;
		for (int v = 0; v < 4; ++v) {
			_period[v] = periods[v];
			play(v, data, _offset, _size, periodRate(_period[v]), v ? (uint8)minOf(_ticks / 2 + 3, 50) : 50, true,
			     pans[v]);
		}
	}
	bool update() override {
		const int grow[4] = {20, 30, 50, 80};
		for (int v = 0; v < 4; ++v) {
			// The periods grow by fixed amounts, not in proportion, so the voices lose their
			// octave spacing: after one tick they stand at 220, 430, 850 and 1680.
			_period[v] += grow[v];
			_mod->setChannelFrequency(voice(v), periodRate(_period[v]));
		}
		_ticks = (uint8)(_ticks - 1);
		if (_ticks == 0)
			return false;
		// The cap of 50 holds the volume until _ticks falls below 94, where 93 / 2 + 3 gives 49.
		// From there it drops every second tick, down to 3 on the last one before the end.
		for (int v = 0; v < 4; ++v)
			_mod->setChannelVolume(voice(v), (uint8)minOf(_ticks / 2 + 3, 50));
		return true;
	}

private:
	int _period[4] = {};
	uint8 _ticks = 0;
};

// A timed sequence of overlapping loops cut from one resource. _delay counts to the next stage,
// while the _timer entries count to the moment particular voices are silenced.
class V2A_Sound_Special_Zak82 : public V2A_Sound_Base<4> {
public:
	V2A_Sound_Special_Zak82(uint16 offset, uint16 size) : V2A_Sound_Base<4>(offset, size) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		_stage = 0;
		_delay = 240;
		_timer[0] = 76;
		// 10000 parks a timer: the stages last 240 + 10 + 20 + 120 = 390 updates, so a parked
		// timer cannot run out before the sound ends.
		_timer[1] = _timer[2] = _timer[3] = 10000;
		// This effect passes rates directly to play(), without periodRate(). The pieces at 0, 2000
		// and 8300 have fixed lengths that together make 14592 bytes, so the size given to the
		// constructor must cover that much for extent() to be right.
		play(0, _data, _offset, 2000, 3126, 255, true, 0);
	}
	bool update() override {
		// Timers are handled before the stages, so one set by a stage below starts counting on the
		// next update. Timer 3, set to 101 on update 270, silences voices 1 and 3 on update 371.
		if (_timer[0]-- == 1) {
			_timer[0] = 10000;
			_mod->stopChannel(voice(0));
		} else if (_timer[1]-- == 1) {
			_timer[1] = 10000;
			_mod->stopChannel(voice(0));
		} else if (_timer[2]-- == 1) {
			_timer[2] = 10000;
			_mod->stopChannel(voice(2));
		} else if (_timer[3] == 1) {
			_timer[3] = 10000;
			_mod->stopChannel(voice(1));
			_mod->stopChannel(voice(3));
		} else {
			--_timer[3];
		}
		// Stages start on updates 240, 250 and 270, and the default case ends the sound on update
		// 390.
		if (_delay-- != 1)
			return true;
		switch (_stage++) {
			case 0:
				play(0, _data, _offset + 2000, 6300, 3126, 127, true, -127);
				_timer[1] = 241;
				_delay = 10;
				break;
			case 1:
				play(2, _data, _offset + 8300, 6292, 3977, 127, true, 127);
				_timer[2] = 189;
				_delay = 20;
				break;
			case 2:
				play(1, _data, _offset + 2000, 6300, 7457, 127, true, 127);
				play(3, _data, _offset + 2000, 6300, 7457, 127, true, -127);
				_timer[3] = 101;
				_delay = 120;
				break;
			default:
				return false;
		}
		return true;
	}

private:
	int _stage = 0, _delay = 0, _timer[4] = {};
};

// Alternates without end between a short loop that swells and fades and a longer sample played
// once.
class V2A_Sound_Special_Zak86 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Zak86(uint16 offset, uint16 size) : V2A_Sound_Base<1>(offset, size) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		hum();
	}
	bool update() override {
		// The level is sent before it is changed, so the swell is heard as 0, 16, 32, 48, 63 and
		// then falls by 4 to 3. That takes 20 updates, after which the single sample gets 100.
		if (_mode == 0) {
			_mod->setChannelVolume(voice(0), fullScale(_level));
			// Tests the next level before storing it, so _level stays positive once the swell has
			// begun and is not scaled as a negative number.
			if (_level + _step > 0) {
				_level += _step;
				if (_level >= 63) {
					_level = 63;
					_step = -4;
				}
			} else {
				_mod->stopChannel(voice(0));
				_mode = 1;
				play(0, _data, _offset, 11150, 10590, 63, false, 0);
				_timer = 100;
			}
		} else if (_timer-- == 1) {
			hum();
		}
		return true;
	}

private:
	// Resets the whole swell, so start() and the end of each cycle share it. The loop is the 32
	// bytes right after the 11150 of the single sample, so the constructor's size must be at least
	// 11182.
	void hum() {
		_mode = 0;
		_level = 0;
		_step = 16;
		play(0, _data, _offset + 11150, 32, 23863, 0, true, 0);
	}
	int _mode = 0, _level = 0, _step = 0, _timer = 0;
};

// A continuous drone of two voice pairs: voices 0 and 2 sweep together in pitch, 1 and 3 keep
// theirs, and each pair wavers in volume at its own speed.
class V2A_Sound_Special_Zak98 : public V2A_Sound_Base<4> {
public:
	V2A_Sound_Special_Zak98(uint16 offset, uint16 size) : V2A_Sound_Base<4>(offset, size) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		const int periods[4] = {480, 1000, 512, 1032};
		const int8 pans[4] = {-127, 127, 127, -127};
		for (int v = 0; v < 4; ++v) {
			_period[v] = periods[v];
			_level[v] = 63;
			play(v, _data, _offset, _size, periodRate(_period[v]), 63, true, pans[v]);
		}
		_periodStep = 4;
		_levelStep[0] = -2;
		_levelStep[1] = -1;
	}
	bool update() override {
		// Sends the values worked out on the previous tick, so the first update repeats the
		// starting state.
		for (int v = 0; v < 4; ++v) {
			_mod->setChannelFrequency(voice(v), periodRate(_period[v]));
			_mod->setChannelVolume(voice(v), (uint8)_level[v]);
		}
		const int bottom[2] = {46, 50};
		for (int v = 0; v < 2; ++v) {
			_level[v] += _levelStep[v];
			// Limits are clamped and the direction flips, with a separate floor for each pair.
			// Voice 0 falls by 2 from 63 to 47, then 45 becomes 46 and it climbs again; voice 1
			// falls by 1 and turns at 50.
			if (_level[v] > 63) {
				_level[v] = 63;
				_levelStep[v] = -_levelStep[v];
			} else if (_level[v] < bottom[v]) {
				_level[v] = bottom[v];
				_levelStep[v] = -_levelStep[v];
			}
		}
		_level[2] = _level[0];
		_level[3] = _level[1];
		// The sweep runs between 480 and 700 in steps of 4. Passing either end, at 704 or 476,
		// puts it back on the limit and reverses it.
		_period[0] += _periodStep;
		if (_period[0] > 700) {
			_period[0] = 700;
			_periodStep = -_periodStep;
		} else if (_period[0] <= 479) {
			_period[0] = 480;
			_periodStep = -_periodStep;
		}
		// Derived from voice 0 after its clamp, so the gap of 32 set by the starting periods 480
		// and 512 is kept through every turn.
		_period[2] = _period[0] + 32;
		return true;
	}

private:
	int _period[4] = {}, _level[4] = {}, _periodStep = 0, _levelStep[2] = {};
};

// Raises a loop's pitch from a long period toward a short one, then holds the last rate for a
// short while before ending.
class V2A_Sound_Special_Zak99 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Zak99(uint16 offset, uint16 size, uint16 period1, uint16 period2, uint8 vol)
	    : V2A_Sound_Base<1>(offset, size), _period1(period1), _period2(period2), _vol(vol) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		_current = _period1;
		_step = 8;
		_stepCountdown = 100;
		_endCountdown = 30;
		play(0, data, _offset, _size, periodRate(_period1), fullScale(_vol), true, 0);
	}
	bool update() override {
		if (_current >= _period2) {
			_mod->setChannelFrequency(voice(0), periodRate(_current));
			_current -= _step;
			if (--_stepCountdown == 0)
				_step = _step - 1 > 2 ? _step - 1 : 2;
			return true;
		}
		// Reached once the period has dropped below _period2, which is therefore not sent to the
		// channel. The loop keeps its last rate for the hold, and the 30th update here ends it.
		return _endCountdown-- != 1;
	}
	int step() const { return _step; }

private:
	const uint16 _period1, _period2;
	const uint8 _vol;
	int _current = 0, _step = 0, _stepCountdown = 0, _endCountdown = 0;
};

// Two pulsing loops with different rhythms under one shared volume that swells, sinks part of the
// way back and then holds. It goes on until stopped from outside.
class V2A_Sound_Special_Zak110 : public V2A_TwoSamples<2> {
public:
	V2A_Sound_Special_Zak110(uint16 offset1, uint16 size1, uint16 offset2, uint16 size2, uint16 period1, uint16 period2)
	    : V2A_TwoSamples<2>(offset1, size1, offset2, size2), _period1(period1), _period2(period2) {}
	// Nothing is played here: the first update raises _counter to 1, which starts both voices. The
	// copy is needed because update() starts them again in every pulse.
	void start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		begin(mod, id);
		keepCopy(data, size);
		_mode = 0;
		_level = 0x1500;
		_counter = 0;
	}
	bool update() override {
		// Takes the volume from the upper bits of the level and clears its lowest bit, so it moves
		// in steps of 2. 0x1500 gives 42, 0x3F80 gives 126 and 0x2000 gives 64.
		const uint8 v = (uint8)(((_level >> 7) & 126) | (_level >> 15));
		++_counter;
		// Voice 0 starts on counts 1, 5, 9 and stops on multiples of 4, so it sounds for three
		// ticks of every four. The volume is set only on the counts between, while the loop is
		// running.
		switch (_counter % 4) {
			case 0:
				_mod->stopChannel(voice(0));
				break;
			case 1:
				play(0, _data, _offset1, _size1, periodRate(_period1), v, true, -127);
				break;
			default:
				_mod->setChannelVolume(voice(0), v);
		}
		// The same scheme over eight ticks, so voice 1 pulses at half the speed of voice 0.
		switch (_counter % 8) {
			case 0:
				_mod->stopChannel(voice(1));
				break;
			case 1:
				play(1, _data, _offset2, _size2, periodRate(_period2), v, true, 127);
				break;
			default:
				_mod->setChannelVolume(voice(1), v);
		}
		if (_mode == 0) {
			// Both turning points are tested for equality, so they must be whole steps away from
			// where each run begins: 85 steps of 0x80 lead from 0x1500 to 0x3F80, and 248 steps of
			// 0x20 from 0x3F00 to 0x2000. Mode 2 then leaves the level alone.
			if (_level == 0x3F80) {
				_mode = 1;
				_level = 0x3F00;
			} else {
				_level += 0x80;
			}
		} else if (_mode == 1) {
			_level -= 0x20;
			if (_level == 0x2000)
				_mode = 2;
		}
		return true;
	}

private:
	const uint16 _period1, _period2;
	int _mode = 0, _counter = 0;
	uint16 _level = 0;
};

// Glides slowly from one period to another, in either direction, then fades out at the final
// pitch.
class V2A_Sound_Special_ZakAirplane : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_ZakAirplane(uint16 offset, uint16 size, uint16 period1, uint16 period2)
	    : V2A_Sound_Base<1>(offset, size), _period1(period1), _period2(period2) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		_current = _period1;
		_level = 63;
		_counter = 0;
		play(0, data, _offset, _size, periodRate(_period1), 255, true, 0);
	}
	bool update() override {
		// Three updates out of four only count, so the glide and the fade both move once every
		// four ticks. From 275 to 551, the glide takes 276 * 4 = 1104 updates and the fade another
		// 252.
		if (_counter < 3) {
			++_counter;
			return true;
		}
		_counter = 0;
		if (_current == _period2) {
			if (_level-- == 1)
				return false;
			_mod->setChannelVolume(voice(0), fullScale(_level));
			return true;
		}
		// Single steps land exactly on _period2 from either side, which the equality test above
		// depends on.
		_current += _current < _period2 ? 1 : -1;
		_mod->setChannelFrequency(voice(0), periodRate(_current));
		return true;
	}

private:
	const uint16 _period1, _period2;
	int _current = 0, _level = 0, _counter = 0;
};

// The bell envelope on two loops of neighbouring periods, one on each side, at half volume each.
class V2A_Sound_Special_ZakStereoDing : public V2A_Sound_Base<2> {
public:
	V2A_Sound_Special_ZakStereoDing(uint16 offset, uint16 size, uint16 period1, uint16 period2, uint8 rise, uint8 fall)
	    : V2A_Sound_Base<2>(offset, size), _period1(period1), _period2(period2), _rise(rise), _fall(fall) {}
	void start(Player_MOD *mod, int id, const byte *data, uint32) override {
		begin(mod, id);
		_level = 1;
		_falling = false;
		play(0, data, _offset, _size, periodRate(_period1), 1, true, -127);
		play(1, data, _offset, _size, periodRate(_period2), 1, true, 127);
	}
	bool update() override {
		if (!_falling) {
			const int n = _level + _rise;
			// With rise 8 the level passes 57, and 65 is cut to 63 on the eighth update; falling
			// by 1 then takes 63 more updates to the end. The literal 127 equals halfScale(63), so
			// voice 1 below gets the same volume.
			if (n > 63) {
				_level = 63;
				_falling = true;
				_mod->setChannelVolume(voice(0), 127);
			} else {
				_level = n;
				_mod->setChannelVolume(voice(0), halfScale(n));
			}
		} else {
			_level -= _fall;
			if (_level < 1)
				return false;
			_mod->setChannelVolume(voice(0), halfScale(_level));
		}
		// Shared by both branches, so the two voices stay at the same volume throughout. When the
		// fade ends, the early return skips this for both.
		_mod->setChannelVolume(voice(1), halfScale(_level));
		return true;
	}

private:
	const uint16 _period1, _period2;
	const uint8 _rise, _fall;
	int _level = 0;
	bool _falling = false;
};

namespace {

// Delays in ticks between strikes. Their lengths of 8, 2 and 7 are repeated by hand in the rows
// that use them, so a change here must be made there too.
const uint8 kTypewriterLooped[] = {32, 65, 4, 33, 8, 16, 19, 7};
const uint8 kTypewriterShort[] = {20, 17};
const uint8 kTypewriterLong[] = {15, 11, 4, 15, 30, 15, 102};

// Pairs a checksum with a function that builds the sound, so the table creates no sound objects
// until one is asked for.
struct SpecialRow {
	uint32 crc;
	V2A_SoundKind *(*make)();
};

// The commas between constructor arguments split the macro's arguments, so the whole expression is
// taken as variadic and joined again after new. The lambda captures nothing, which lets it convert
// to the plain function pointer in SpecialRow.
#define ROW(key, ...)                                                                                                  \
	{                                                                                                                  \
		key, []() -> V2A_SoundKind * { return new __VA_ARGS__; }                                                       \
	}

// The offsets and sizes are positions within the resource with that checksum. play() copies them
// without a bounds check of its own, so extent() must cover whatever a row makes its class read.
const SpecialRow kSpecialRows[] = {
    ROW(0x15606D06, V2A_Sound_Special_Maniac32(328, 32, 360, 32, 63)),
    ROW(0x753EAFE3, V2A_Sound_Special_Maniac44(380, 16, 396, 32, 200, 128, 63)),
    ROW(0x639D72C2, V2A_Sound_Special_Maniac46(208, 4260, 128, 63, 40, 3)),
    ROW(0x28895106, V2A_Sound_Special_Maniac59(192, 254, 233, 273, 4, 10)),
    ROW(0xB641ACF6, V2A_Sound_Special_Maniac61(200, 256, 200, 450)),
    ROW(0xFA4C1B1C, V2A_Sound_Special_Maniac69(178, 5890, 400, 63)),
    ROW(0x19D50D67, V2A_Sound_Special_ManiacDing(182, 32, 200, 16, 2)),
    ROW(0xED773699, V2A_Sound_Special_ManiacDing(180, 32, 300, 8, 4)),
    ROW(0xE1A91583, V2A_Sound_Special_ManiacPhone(208, 64, 124, 63, 123, 63, 60, 5, 6)),
    ROW(0x64816ED5, V2A_Sound_Special_ManiacPhone(208, 64, 190, 55, 189, 55, 60, 5, 6)),
    ROW(0x3E6FBE15, V2A_Sound_Special_ManiacTentacle(178, 16, 124, 365, 1)),
    ROW(0x5305753C, V2A_Sound_Special_ManiacTentacle(178, 16, 124, 365, 7)),
    ROW(0xE8826D92, V2A_Sound_Special_ManiacTypewriter(236, 602, 572, 63, kTypewriterLooped, 8, true)),
    ROW(0x1304CF20, V2A_Sound_Special_ManiacTypewriter(220, 1572, 572, 60, kTypewriterShort, 2, false)),
    ROW(0xD473AB86, V2A_Sound_Special_ManiacTypewriter(290, 1000, 190, 63, kTypewriterLong, 7, false)),

    ROW(0x92680D9F, V2A_Sound_Special_Zak32(320, 336, 16, 16)),
    ROW(0x642723AA, V2A_Sound_Special_Zak37(162, 5890, 500, 63)),
    ROW(0xF9BE27B8, V2A_Sound_Special_Zak37(284, 5892, 552, 63)),
    ROW(0xB0F77006, V2A_Sound_Special_Zak52(176, 444)),
    ROW(0xAE68ED91, V2A_Sound_Special_Zak54(212, 7710, 6693, 2944, 500)),
    ROW(0xA4F40F97, V2A_Sound_Special_Zak61(228, 32)),
    ROW(0x348F85CE, V2A_Sound_Special_Zak62(228, 32)),
    ROW(0xC43B0245, V2A_Sound_Special_Zak70(108, 5742, 200, 400, 800, 1600, 50)),
    ROW(0x788CC749, V2A_Sound_Special_Zak71(200, 2871)),
    ROW(0xC8EEBD34, V2A_Sound_Special_Zak82(422, 14592)),
    ROW(0xABFFDB02, V2A_Sound_Special_Zak86(418, 11182)),
    ROW(0x41045447, V2A_Sound_Special_Zak98(378, 32)),
    ROW(0x2E2AB1FA, V2A_Sound_Special_Zak99(212, 1264, 4067, 128, 63)),
    ROW(0xCAB35257, V2A_Sound_Special_Zak101(218, 16988, 572, 2288, 1600, 1144, 63, 300)),
    ROW(0x84A0BA90, V2A_Sound_Special_Zak110(294, 64, 310, 128, 124, 135)),
    ROW(0x5AE9D6A7, V2A_Sound_Special_ZakAirplane(202, 8868, 275, 551)),
    ROW(0xABE0D3B0, V2A_Sound_Special_ZakAirplane(206, 8868, 551, 275)),
    ROW(0x0BF59774, V2A_Sound_Special_ZakStereoDing(190, 32, 248, 247, 8, 1)),
    ROW(0x656FFEDE, V2A_Sound_Special_ZakStereoDing(190, 32, 196, 195, 8, 1)),
    ROW(0xFC4D41E5, V2A_Sound_Special_ZakStereoDing(190, 32, 165, 164, 8, 1)),
    ROW(0xC0DD2089, V2A_Sound_Special_ZakStereoDing(190, 32, 156, 155, 8, 1)),
    ROW(0x627DFD92, V2A_Sound_Special_ZakStereoDing(190, 32, 139, 138, 8, 1)),
    ROW(0x703E05C1, V2A_Sound_Special_ZakStereoDing(190, 32, 124, 123, 8, 1)),
};

#undef ROW

} // namespace

// Each match builds a new object, which the caller then owns; two calls with the same checksum
// give independent sounds. A checksum not in the table gives nullptr, so the result must be tested
// before use.
V2A_SoundKind *makeV2ASpecialSound(uint32 crc) {
	for (const SpecialRow &row : kSpecialRows)
		if (row.crc == crc)
			return row.make();
	return nullptr;
}

} // namespace Quarn
