/*
 * Turns MIDI messages for six one-note channels into a single square-wave tone, made while the
 * mixer asks for samples. readBuffer counts down to the next tick; there it calls the timer
 * callback first, then onTimer, which moves vibrato and effect envelopes and sets the tone. Notes
 * and releases change a channel's state and then call updateActiveChannel, which picks the one
 * channel heard. Pitches stay in 1/128 semitones until playPitch makes a frequency of them;
 * _lastChannel and _lastPitch keep it from restarting an unchanged tone. open must precede
 * allocateChannel, since it makes the channels.
 */
#include "engines/quarn/imuse/drivers/pcspk.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/players/speaker_noise.h"

#include <cmath>
#include <cstring>

namespace Quarn {

namespace {

// The envelope steps a stage lasts, by its time index: index 10 gives 14 steps.
const int16 kTimeTable[32] = {1,  2,  4,  5,  6,   7,   8,   9,   10,  12,  14,  16,  18,  21,  24,   30,
                              36, 50, 64, 82, 100, 136, 160, 192, 240, 276, 340, 460, 600, 860, 1200, 1600};

const uint32 kSpkTag = 0x53504B20; // 'SPK '

// The vibrato waveforms: sine, sawtooth, square, noise.
const int8 *waveform(int n) {
	// Built once, on the first call. A byte phase wraps by itself over the 256 entries; the
	// sawtooth climbs from 0 to 127, then from -128 to -1.
	static const struct Tables {
		int8 v[2][256]; // sawtooth, square
		Tables() {
			for (int i = 0; i < 256; ++i) {
				v[0][i] = (int8)(i < 128 ? i : i - 256);
				v[1][i] = (int8)(i < 128 ? -120 : 120);
			}
		}
	} tables;
	return n == 0 ? speakerSine() : n < 3 ? tables.v[n - 1] : kSpeakerNoise;
}

// The right shift for a divisor table laid out for notes 24 to 35: note 60 gives 3. Notes below 24
// get no shift and those from 120 up stay at 7, so both sound in the nearest octave available.
int octaveOf(int note) {
	return note < 36 ? 0 : MIN((note - 24) / 12, 7);
}

} // namespace

// Holds one note at a time. A change of _playing must be followed by updateActiveChannel, or the
// speaker stays with a channel that has ended.
class IMuseDriver_PCSpk::MidiChannel_PcSpk : public MidiChannel {
public:
	MidiChannel_PcSpk(IMuseDriver_PCSpk *owner, byte number) : _owner(owner), _number(number) {}

	MidiDriver *device() override { return _owner; }
	byte getNumber() override { return _number; }
	void release() override {
		_playing = false;
		_allocated = false;
		_owner->updateActiveChannel();
	}
	void send(uint32 b) override {
		const byte status = b & 0xF0, a = (b >> 8) & 0xFF, v = (b >> 16) & 0xFF;
		// A note-on of velocity 0 counts as a note-off.
		if (status == 0x90 && v)
			noteOn(a, v);
		else if (status == 0x90 || status == 0x80)
			noteOff(a);
		else if (status == 0xB0)
			controlChange(a, v);
		else if (status == 0xE0)
			pitchBend((int16)((v << 7 | a) - 0x2000));
	}
	void noteOff(byte note) override {
		// The release of a note that a newer one has replaced must not cut the newer one.
		if (!_allocated || note != _note)
			return;
		if (_sustain) {
			_releasePending = true;
			return;
		}
		_playing = false;
		_owner->updateActiveChannel();
	}
	void noteOn(byte note, byte velocity) override;
	void programChange(byte) override {}
	void pitchBend(int16 bend) override {
		_pitchBend = bend;
		updatePitch();
	}
	void controlChange(byte control, byte value) override;
	// Heard from the next bend, transpose or detune on, since those recompute _pitchOffset.
	void pitchBendFactor(byte value) override { _pitchBendRange = value; }
	void transpose(int8 value) override {
		_transpose = value;
		updatePitch();
	}
	void detune(int16 value) override {
		_detune = (int8)value;
		updatePitch();
	}
	void priority(byte value) override { _priority = value; }
	void sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) override {
		if (type != kSpkTag) {
			char tag[5] = {(char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type, 0};
			warning("MidiChannel_PcSpk: Receiving '%s' instrument data. Probably loading a savegame with that sound "
			        "setting",
			        tag);
			return;
		}
		// noteOn reads up to byte 22, so data of another size is ignored and the old instrument
		// stays.
		if (instr && size == sizeof(_instrument))
			memcpy(_instrument, instr, sizeof(_instrument));
	}

	// Readies a channel for a new user. Volume, priority, sustain and the pitch settings keep
	// their former values until they are set again.
	void init() {
		_allocated = true;
		_playing = false;
		_note = 0;
		_releasePending = false;
		_noteDuration = 0;
		_modTable = nullptr;
		_modPhase = _modStep = _modDepth = 0;
		_modOutput = 0;
		memset(_envelopes, 0, sizeof(_envelopes));
		memset(_effects, 0, sizeof(_effects));
		_effectPitchOffset = 0;
		memset(_instrument, 0, sizeof(_instrument));
	}
	int16 basePitch() const { return (int16)((_note << 7) + _pitchOffset); }

	IMuseDriver_PCSpk *_owner;
	byte _number;
	bool _allocated = false, _playing = false;
	byte _note = 0;
	bool _releasePending = false;
	byte _noteDuration = 0;
	const int8 *_modTable = nullptr;
	byte _modPhase = 0, _modStep = 0, _modDepth = 0;
	int16 _modOutput = 0;
	PcSpkEnvelope _envelopes[2] = {};
	PcSpkEffect _effects[2] = {};
	int16 _effectPitchOffset = 0;
	byte _instrument[23] = {};
	byte _priority = 0, _volume = 0;
	int16 _pitchOffset = 0;
	byte _sustain = 0, _pitchBendRange = 2;
	int16 _pitchBend = 0;
	int8 _transpose = 0, _detune = 0;

private:
	// A bend of 8191 with range 2 gives 16382 >> 6 = 255, just under two semitones. Nothing is
	// played here; the next tick picks the offset up.
	void updatePitch() { _pitchOffset = (int16)((_transpose << 7) + _detune + ((_pitchBend * _pitchBendRange) >> 6)); }
};

// Instrument byte 0 is the length in ticks (0: until released), 1 to 4 are vibrato step, depth,
// velocity response and waveform, 5 and 14 the flags of the two effects, each followed by eight
// envelope bytes.
void IMuseDriver_PCSpk::MidiChannel_PcSpk::noteOn(byte note, byte velocity) {
	if (!_allocated)
		return;
	_note = note;
	_releasePending = false;
	_noteDuration = _instrument[0];
	_modTable = _instrument[4] < 4 ? waveform(_instrument[4]) : nullptr;
	_modPhase = 0;
	_modStep = _instrument[1];
	_modDepth = _instrument[2];
	_modOutput = 0;
	_effectPitchOffset = 0;
	_playing = true;
	// Forgetting the channel makes playPitch start the tone anew even if the same pitch is
	// repeated.
	if (_owner->_lastChannel == this)
		_owner->_lastChannel = nullptr;
	_owner->updateActiveChannel();

	// Velocity deepens the vibrato: with s = 0x0F, velocity 100 adds (50 * 16) >> 5 = 25. The MIN
	// stops the byte from wrapping before the cap at 63.
	const byte s = _instrument[3];
	if (s & 0x1F) {
		const int depth = _modDepth + ((((velocity >> 1) + (s >> 5)) * ((s & 0x1F) + 1)) >> 5);
		_modDepth = (byte)MIN(depth, 255);
	}
	if (_modDepth > 63)
		_modDepth = 63;
	// The effects start last, because startEffect reads the vibrato step and depth set above.
	if (_instrument[5] & 0x80)
		_owner->startEffect(*this, 0, _instrument[5], _instrument + 6);
	if (_instrument[14] & 0x80)
		_owner->startEffect(*this, 1, _instrument[14], _instrument + 15);
}

void IMuseDriver_PCSpk::MidiChannel_PcSpk::controlChange(byte control, byte value) {
	switch (control) {
		case 1:
			for (int i = 0; i < 2; ++i) {
				// The wheel's 0 to 127 becomes 0 to 31, where 31 passes the envelope unscaled.
				if (_envelopes[i].stage && _effects[i].followsWheel)
					_envelopes[i].wheelLevel = (int8)(value >> 2);
			}
			break;
		case 7:
			_volume = value;
			// Volume works as a switch: zero silences, other values play alike.
			if (_owner->_activeChannel == this) {
				if (value)
					_owner->playPitch((uint16)basePitch());
				else
					_owner->silence();
			}
			break;
		case 64:
			_sustain = value;
			if (!value && _releasePending)
				controlChange(123, 0);
			break;
		case 123:
			_playing = false;
			_owner->updateActiveChannel();
			break;
		default:
			break;
	}
}

// _rate is declared before _speaker, so it is set by the time the tone generator takes it.
IMuseDriver_PCSpk::IMuseDriver_PCSpk(Audio::Mixer *mixer)
    : _mixer(mixer), _rate((int)mixer->getOutputRate()), _speaker(_rate) {}

IMuseDriver_PCSpk::~IMuseDriver_PCSpk() {
	close();
}

int IMuseDriver_PCSpk::open() {
	if (_isOpen)
		return kMidiDriverAlreadyOpen;
	_isOpen = true;
	// Split into quotient and remainder because 44100 << 16 would overflow an int. At 22050 Hz a
	// tick is 88.2 samples, the fraction kept in the low 16 bits.
	_samplesPerTick = (uint32)(((_rate / kBaseFrequency) << 16) + (((_rate % kBaseFrequency) << 16) / kBaseFrequency));
	_untilTick = 0;
	for (int i = 0; i < kChannels; ++i) {
		delete _channels[i];
		_channels[i] = new MidiChannel_PcSpk(this, (byte)i);
	}
	_randomState = 1;
	_effectCounter = 0;
	_activeChannel = _lastChannel = nullptr;
	_lastPitch = 0;
	// Started last, since the mixer may call readBuffer at once. The driver is itself the stream,
	// so the mixer must not delete it.
	_mixer->playStream(Audio::Mixer::kMusicSoundType, &_handle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
	return 0;
}

void IMuseDriver_PCSpk::close() {
	if (!_isOpen)
		return;
	_isOpen = false;
	// readBuffer walks the channels, so they may go only once the stream no longer runs.
	stopThenFree(_mixer, _handle, [&] {
		for (MidiChannel_PcSpk *&c : _channels) {
			delete c;
			c = nullptr;
		}
		_activeChannel = _lastChannel = nullptr;
	});
}

void IMuseDriver_PCSpk::send(uint32 b) {
	// Only six channels exist.
	const int channel = b & 0x0F;
	if (channel < kChannels && _channels[channel])
		_channels[channel]->send(b);
}

MidiChannel *IMuseDriver_PCSpk::allocateChannel() {
	for (MidiChannel_PcSpk *c : _channels) {
		if (c && !c->_allocated) {
			c->init();
			return c;
		}
	}
	return nullptr;
}

int IMuseDriver_PCSpk::activeChannel() const {
	return _activeChannel ? _activeChannel->_number : -1;
}

int IMuseDriver_PCSpk::readBuffer(int16 *buffer, const int numSamples) {
	int left = numSamples;
	while (left > 0) {
		// Less than one whole sample left means a tick is due. The leftover fraction is added to
		// the next tick, so the tempo does not drift.
		if (_untilTick < 0x10000) {
			if (_timerProc)
				_timerProc(_timerParam);
			onTimer();
			_untilTick += _samplesPerTick ? _samplesPerTick : 0x10000;
		}
		const int n = MIN<int>(left, (int)(_untilTick >> 16));
		_speaker.readBuffer(buffer, n);
		buffer += n;
		left -= n;
		_untilTick -= (uint32)n << 16;
	}
	return numSamples;
}

void IMuseDriver_PCSpk::silence() {
	_speaker.stop(0);
	// With no last channel, the next playPitch is bound to sound.
	_lastChannel = nullptr;
	_lastPitch = 0;
}

void IMuseDriver_PCSpk::updateActiveChannel() {
	_activeChannel = nullptr;
	for (MidiChannel_PcSpk *c : _channels) {
		// On equal priority the higher channel number wins. A winner with volume 0 still holds the
		// speaker, which then stays silent.
		if (c && c->_allocated && c->_playing && (!_activeChannel || c->_priority >= _activeChannel->_priority))
			_activeChannel = c;
	}
	if (_activeChannel && _activeChannel->_volume)
		playPitch((uint16)_activeChannel->basePitch());
	else
		silence();
}

const uint16 *IMuseDriver_PCSpk::frequencyTable() {
	static const struct Table {
		uint16 v[192];
		Table() {
			// One octave of PIT divisors in sixteenths of a semitone, from note 24 downwards in
			// value.
			for (int k = 0; k < 192; ++k)
				v[k] = (uint16)(36484 * pow(2.0, -k / 192.0));
		}
	} table;
	return table.v;
}

// Pitch 7680 is note 60, fraction 0: 36484 >> 3 = 4560, and 1193180 / 4560 gives 261 Hz.
uint16 IMuseDriver_PCSpk::divisorOfPitch(uint16 pitch) {
	const int note = MIN(pitch >> 7, 127);
	const int fraction = (pitch >> 3) & 0xF;
	return (uint16)(frequencyTable()[(note % 12) * 16 + fraction] >> octaveOf(note));
}

void IMuseDriver_PCSpk::playPitch(uint16 pitch) {
	if (_activeChannel == _lastChannel && (int16)pitch == _lastPitch)
		return;
	_speaker.play(Audio::PCSpeaker::kWaveFormSquare, 1193180 / divisorOfPitch(pitch), -1, 20);
	_lastChannel = _activeChannel;
	_lastPitch = (int16)pitch;
}

// A shift register with feedback. From a non-zero seed it never reaches 0, so results run from 1
// to 255.
byte IMuseDriver_PCSpk::nextRandom() {
	const bool carry = _randomState & 1;
	_randomState >>= 1;
	if (carry)
		_randomState ^= 0xB8;
	return _randomState;
}

// Small levels scale by about b/32, larger ones by b/64: 40 with 15 gives (40 * 16) >> 5 = 20, 767
// with 15 gives (768 * 15) >> 6 = 180.
int16 IMuseDriver_PCSpk::scaleLevel(int16 a, int8 b) {
	if (a < -63 || a > 63)
		return (int16)(((a + 1) * b) >> 6);
	const int x = 32 * std::abs(a) + std::abs(b);
	const int h = (x & 0x1F) ? ((x >> 5) * ((x & 0x1F) + 1)) >> 5 : 0;
	return (int16)(((a < 0) != (b < 0)) ? -h : h);
}

void IMuseDriver_PCSpk::onTimer() {
	if (!_activeChannel)
		return;
	// Channels that play unheard advance too, so they are in step when they take over the speaker.
	for (MidiChannel_PcSpk *c : _channels) {
		if (!c || !c->_playing)
			continue;
		if (c->_noteDuration && --c->_noteDuration == 0) {
			c->_playing = false;
			updateActiveChannel();
			return;
		}
		if (c->_modStep && c->_modDepth) {
			// A step of 8 runs through the waveform in 32 ticks, about 7.8 times a second.
			c->_modPhase = (byte)(c->_modPhase + c->_modStep);
			if (c->_modTable)
				c->_modOutput = (int16)((c->_modTable[c->_modPhase] * c->_modDepth) >> 4);
		}
		// The count is shared by the playing channels, and the one that brings it to 4 steps its
		// effects. A channel playing alone does so every fourth tick.
		if (++_effectCounter <= 3)
			continue;
		_effectCounter = 0;
		for (int slot = 0; slot < 2; ++slot) {
			if (c->_envelopes[slot].stage)
				updateEffect(*c, slot);
		}
	}
	if (!_activeChannel)
		return;
	if (_activeChannel->_volume)
		playPitch(
		    (uint16)(_activeChannel->basePitch() + _activeChannel->_effectPitchOffset + _activeChannel->_modOutput));
	else
		silence();
}

// Flag bits: 0x40 follows the wheel, 0x20 loops, the low five choose the type. Envelope levels are
// offsets from startLevel, and the sum is held within 0 to maxLevel.
void IMuseDriver_PCSpk::startEffect(MidiChannel_PcSpk &c, int slot, byte flags, const byte *envelope) {
	PcSpkEffect &effect = c._effects[slot];
	PcSpkEnvelope &env = c._envelopes[slot];
	effect.value = 0;
	effect.followsWheel = flags & 0x40;
	effect.type = flags & 0x1F;
	env.loop = flags & 0x20;
	env.speed = 31;
	// The wheel position is not kept: an effect that follows it waits for the next controller 1.
	env.wheelLevel = effect.followsWheel ? 0 : 31;
	switch (effect.type) {
		case 0:
			env.maxLevel = 767;
			env.startLevel = 383;
			break;
		case 1:
			env.maxLevel = 31;
			env.startLevel = 15;
			break;
		case 2:
			env.maxLevel = 63;
			env.startLevel = c._modStep;
			break;
		case 3:
			env.maxLevel = 63;
			env.startLevel = c._modDepth;
			break;
		case 4:
			env.maxLevel = 3;
			env.startLevel = c._instrument[4];
			break;
		case 5:
			env.maxLevel = 62;
			env.startLevel = 31;
			env.wheelLevel = 0;
			break;
		case 6:
			env.maxLevel = 31;
			env.startLevel = 0;
			env.speed = 0;
			break;
		default:
			break;
	}
	env.stage = 1;
	env.level = 0;
	env.lastWheelLevel = 31;
	// Each step takes off 17, so a byte of 1 gives 63 and ends the effect on the fourth step; 0
	// sets no limit.
	env.length = (int16)(envelope[0] * 63);
	env.stageTimes[0] = envelope[1];
	env.stageLevels[0] = envelope[2];
	env.stageTimes[1] = envelope[3];
	env.stageLevels[1] = envelope[4];
	env.stageTimes[2] = envelope[5];
	env.stageLevels[2] = 0;
	env.stageTimes[3] = envelope[6];
	env.stageLevels[3] = envelope[7];
	setupEnvelopeStage(env);
}

void IMuseDriver_PCSpk::setupEnvelopeStage(PcSpkEnvelope &env) {
	const int i = env.stage - 1;
	const byte t = env.stageTimes[i];
	int d;
	if (!(env.speed & 0x1F)) {
		d = 1;
	} else {
		// Time bytes hold 5-bit indices; the table has 32 entries.
		const int index = (((t & 0x1F) + (env.speed >> 5)) * ((env.speed & 0x1F) + 1)) >> 5;
		d = kTimeTable[MIN(index, 31)];
	}
	// The top bit of a time or level byte scales it by a random fraction below one; a time may
	// thus fall to 0, which would divide by zero further down.
	if (t & 0x80)
		d = (d * nextRandom()) >> 8;
	if (!d)
		d = 1;
	env.stepTime = env.stepsLeft = (int16)d;
	// The third stage holds the level reached for its whole time.
	if (i == 2) {
		env.increment = 0;
		env.direction = 1;
		env.remainder = 0;
		env.accumulator = 0;
		return;
	}
	// Level byte 31 means no offset. With maxLevel 767, byte 46 gives m = 15 and a target of 180.
	const int8 m = (int8)((env.stageLevels[i] & 0x7F) - 31);
	int target = m == 0 ? 0 : m == 31 ? env.maxLevel : scaleLevel(env.maxLevel, m);
	if (env.stageLevels[i] & 0x80)
		target = (target * nextRandom()) >> 8;
	const int s = env.startLevel;
	if (s + target > env.maxLevel)
		target = env.maxLevel - s;
	else if (s + target < 0)
		target = -s;
	// The way is split into whole steps and a remainder: 180 over 14 steps is 12 each with 12
	// left, which stepEnvelope spreads as extra single units.
	const int16 diff = (int16)(target - env.level);
	env.increment = (int16)(diff / d);
	if (diff >= 0) {
		env.direction = 1;
		env.remainder = (int16)(diff % d);
	} else {
		env.direction = -1;
		env.remainder = (int16)((-diff) % d);
	}
	env.accumulator = 0;
}

// Returns bit 0 when the effect's value changed and bit 1 when the envelope looped. A loop starts
// from the level reached, not from 0.
int IMuseDriver_PCSpk::stepEnvelope(PcSpkEnvelope &env, PcSpkEffect &effect) {
	if (env.length) {
		env.length -= 17;
		if (env.length <= 0) {
			env.stage = 0;
			return 0;
		}
	}
	int result = 0;
	int16 level = (int16)(env.level + env.increment);
	env.accumulator += env.remainder;
	if (env.accumulator >= env.stepTime) {
		env.accumulator -= env.stepTime;
		level += env.direction;
	}
	if (level != env.level || env.wheelLevel != env.lastWheelLevel) {
		env.level = level;
		env.lastWheelLevel = env.wheelLevel;
		const int16 out = env.wheelLevel == 0 ? 0 : env.wheelLevel == 31 ? level : scaleLevel(level, env.wheelLevel);
		if (out != effect.value) {
			effect.value = out;
			result |= 1;
		}
	}
	if (--env.stepsLeft == 0) {
		if (++env.stage <= 4) {
			setupEnvelopeStage(env);
		} else if (env.loop) {
			env.stage = 1;
			result |= 2;
			setupEnvelopeStage(env);
		} else {
			env.stage = 0;
		}
	}
	return result;
}

// Adds the new value to the instrument's own setting, so offsets do not pile up from step to step.
void IMuseDriver_PCSpk::updateEffect(MidiChannel_PcSpk &c, int slot) {
	PcSpkEffect &effect = c._effects[slot];
	if (!(stepEnvelope(c._envelopes[slot], effect) & 1) || effect.type > 6)
		return;
	const int16 v = effect.value;
	switch (effect.type) {
		case 0:
		case 1:
			// One unit is an eighth of a semitone: type 1 reaches at most 16 * 16 = 256, two
			// semitones up.
			c._effectPitchOffset = (int16)(v * 16);
			break;
		case 2:
			c._modStep = (byte)(c._instrument[1] + v);
			break;
		case 3:
			c._modDepth = (byte)(c._instrument[2] + v);
			break;
		case 4: {
			const int n = c._instrument[4] + (v & 0xFF);
			c._modTable = n < 4 ? waveform(n) : nullptr;
			break;
		}
		case 5:
			// Types 5 and 6 steer their own envelope: its output scale, or the speed used when the
			// next stage is set up.
			c._envelopes[slot].wheelLevel = (int8)v;
			break;
		case 6:
			c._envelopes[slot].speed = (byte)v;
			break;
	}
}

} // namespace Quarn
