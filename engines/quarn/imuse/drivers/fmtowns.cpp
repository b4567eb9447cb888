/*
 * Turns MIDI channel messages into register writes for six FM voices. A note takes a voice from
 * allocateVoice, joins its channel's list, has its instrument written to the chip and is pitched
 * and keyed last. The chip's timer drives the rest through timerCallback, which runs the music
 * player's callback first and then steps note lengths and effect envelopes. A voice with an owner
 * is in use and sits in that channel's list; unlink ends both together. The open flag and the
 * player's callback change under the mixer's lock.
 */
#include "engines/quarn/imuse/drivers/fmtowns.h"

#include "common/str.h"
#include "common/textconsole.h"

#include <cstring>

namespace Quarn {

namespace {

const uint32 kAdLibTag = 0x41444C20; // 'ADL '

// Velocity and volume to level: 64 steps.
const byte kLevelCurve[64] = {0,  4,  7,  11, 13, 16, 18, 20, 22, 24, 26, 27, 29, 30, 31, 33, 34, 35, 36, 37, 38, 39,
                              40, 41, 42, 43, 44, 44, 45, 46, 47, 47, 48, 49, 49, 50, 51, 51, 52, 53, 53, 54, 54, 55,
                              55, 56, 56, 57, 57, 58, 58, 59, 59, 60, 60, 60, 61, 61, 62, 62, 62, 63, 63, 63};

const byte kMultiple[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};

// F-numbers of the semitones from C.
const uint16 kFNumbers[12] = {726, 769, 815, 864, 915, 969, 1027, 1088, 1153, 1222, 1294, 1371};

// Channel codes for the key register 0x28. The chip numbers its second group of three channels
// from 4, so 3 is skipped.
const byte kKeyCodes[6] = {0, 1, 2, 4, 5, 6};

// Stage lengths in voice steps, about 60 a second: entry 20 is 100 steps, or 1.7 seconds.
const uint16 kTimeTable[32] = {1,  2,  4,  5,  6,   7,   8,   9,   10,  12,  14,  16,  18,  21,  24,   30,
                               36, 50, 64, 82, 100, 136, 160, 192, 240, 276, 340, 460, 600, 860, 1200, 1600};

// Effect kind: the type it drives and its largest level (kind 15 has none: 0).
const struct {
	byte type;
	int16 maxLevel;
} kEffectKinds[16] = {{29, 767}, {28, 31}, {27, 7},  {0, 63},  {3, 15}, {4, 15},  {7, 15},  {8, 3},
                      {13, 63},  {16, 15}, {17, 15}, {20, 15}, {21, 3}, {30, 62}, {31, 31}, {0, 0}};

// Widens the high nibble of the inverted byte to five bits by doubling it and repeating its lowest
// bit, so 0 stays 0 and 15 becomes 31. For y = 0x50 the nibble is 10 and the rate 20.
byte upperRate(byte y) {
	const byte u = (byte)(~y) >> 4;
	return (byte)(u * 2 + (u & 1));
}

// The same widening for the low nibble.
byte lowerRate(byte y) {
	const byte n = (byte)~y;
	return (byte)((((n & 0x0F) << 1) | (n & 1)) & 0x1F);
}

} // namespace

// ---- voices ----

TownsVoice::TownsVoice(IMuseDriver_FMTowns *drv, byte chipChannel) : _chipChannel(chipChannel), _drv(drv) {
	// Each effect points at its partner's envelope, which types 30 and 31 drive in place of the
	// voice itself.
	_effects[0]._other = &_envelopes[1];
	_effects[1]._other = &_envelopes[0];
}

void TownsVoice::writeRegister(byte reg, byte value) {
	_drv->writeVoiceRegister(_chipChannel, reg, value);
}

void TownsVoice::keyOn() {
	// Bits 4 to 7 of register 0x28 key one operator each, and 0x30 sets two of them.
	// writeVoiceRegister fills in the channel code below.
	writeRegister(0x28, 0x30);
}

void TownsVoice::keyOff() {
	writeRegister(0x28, 0);
}

// Touches only the list, not the chip, so callers key off first. It clears _next, so a loop over
// the list must read the next voice before calling it. The null owner is what marks the voice as
// free for allocateVoice.
void TownsVoice::unlink() {
	if (!_owner)
		return;
	if (_prev)
		_prev->_next = _next;
	else
		_owner->_voiceList = _next;
	if (_next)
		_next->_prev = _prev;
	_prev = _next = nullptr;
	_owner = nullptr;
}

void TownsVoice::setVoiceFrequency(int32 pitch) {
	const uint16 v = IMuseDriver_FMTowns::frequencyWord(pitch);
	// The high byte goes first: the chip holds it back until the low byte is written, then takes
	// both at once.
	writeRegister(0xA4, (byte)(v >> 8));
	writeRegister(0xA0, (byte)(v & 0xFF));
	keyOn();
}

// Reads instrument bytes 0 to 4 as the modulator, 5 to 9 as the carrier and 10 as feedback and
// connection. The levels come in already scaled, 0 to 63 with 63 the loudest.
void TownsVoice::programVoice(const byte *in, byte modulatorLevel, byte carrierLevel) {
	// One operator's six registers from its five instrument bytes.
	const auto op = [this](byte base, const byte *b, byte level) {
		writeRegister(base, kMultiple[b[0] & 0x0F]);
		// The chip wants attenuation, so the level is turned round: 63 gives 15 and 0 gives 78,
		// within the register's seven bits.
		writeRegister(base + 0x10, (byte)(((63 - level) & 0x3F) + 15));
		writeRegister(base + 0x20, upperRate(b[2]));
		writeRegister(base + 0x30, lowerRate(b[2]));
		// Rate of the second decay: 0 holds the tone while the key is down when bit 5 is set,
		// otherwise the low nibble of the inverted byte, doubled and made odd so it is never 0.
		// With b[3] = 0xF5 the nibble is 10 and the rate 21.
		writeRegister(base + 0x40, (b[0] & 0x20) ? 0 : (byte)((((byte)~b[3] << 1) & 0x1E) | 1));
		writeRegister(base + 0x50, (byte)~b[3]);
	};
	op(0x30, in, modulatorLevel);
	// The chip has four operators to the instrument's two, so the carrier's bytes fill the
	// remaining three.
	for (byte base : {0x34, 0x38, 0x3C})
		op(base, in + 5, carrierLevel);
	// Algorithm 5 or 7 with the feedback.
	writeRegister(0xB0, (byte)(((in[10] & 1) * 2 + 5) | ((in[10] & 0x0E) << 2)));
	// Tremolo and vibrato are set per channel on the chip, so a bit in either operator turns them
	// on for both. With bits 7 and 6 set, the register gets 0xC0 | 0x10 | 0x02 = 0xD2, where 0xC0
	// opens both stereo sides.
	const byte both = in[0] | in[5];
	writeRegister(0xB4, (byte)(0xC0 | ((both >> 3) & 0x10) | ((both >> 5) & 0x02)));
}

// Sets one effect up from its flag byte and eight envelope bytes: a total length, then the times
// and levels of four stages. The third stage holds its level, so it has a time but no level byte.
// _carrierLevel and _modulatorLevel must be set before, as types 0 and 13 start from them.
void TownsVoice::startVoiceEffect(int index, byte flags, const byte *env) {
	TownsEffect &fx = _effects[index];
	TownsEffectEnvelope &e = _envelopes[index];
	fx._value = 0;
	fx._followsWheel = (flags & 0x40) != 0;
	fx._retrigger = (flags & 0x10) != 0;
	fx._type = kEffectKinds[flags & 0x0F].type;
	e._loop = (flags & 0x20) != 0;
	e._maxLevel = kEffectKinds[flags & 0x0F].maxLevel;
	e._speed = 31;
	// The wheel's 0 to 127 becomes a depth of 0 to 31; without the wheel the depth is full.
	e._wheelLevel = fx._followsWheel && _owner ? (int8)(_owner->_modWheel >> 2) : 31;
	switch (fx._type) {
		case 0:
			e._startLevel = _carrierLevel;
			break;
		case 13:
			e._startLevel = _modulatorLevel;
			break;
		case 30:
			e._startLevel = 31;
			fx._other->_wheelLevel = 0;
			break;
		case 31:
			e._startLevel = 0;
			fx._other->_speed = 0;
			break;
		default:
			e._startLevel = 0;
			break;
	}
	e._stage = 1;
	e._level = 0;
	e._lastWheelLevel = 31;
	// Each step takes 17 off this: a byte of 10 gives 630, which runs out on the 38th step. 0
	// means no limit.
	e._length = env[0] * 63;
	e._stageTimes[0] = env[1];
	e._stageTimes[1] = env[3];
	e._stageTimes[2] = env[5];
	e._stageTimes[3] = env[6];
	e._stageLevels[0] = env[2];
	e._stageLevels[1] = env[4];
	e._stageLevels[2] = 0;
	e._stageLevels[3] = env[7];
	setupEffectStage(e);
}

// Prepares the move to the current stage's level: how many steps it takes and how much each one
// adds. _stage must be 1 to 4.
void TownsVoice::setupEffectStage(TownsEffectEnvelope &e) {
	const int i = e._stage - 1;
	const byte t = e._stageTimes[i];
	const int speed = e._speed < 0 ? 0 : e._speed > 31 ? 31 : e._speed;
	// Time bytes with bits 5 or 6 reach past the time table: its longest time.
	byte index = IMuseDriver_FMTowns::level(((uint32)(t & 0x7F) << 5) + speed);
	if (index > 31) {
		index = 31;
		_drv->warnTimePastTable(t);
	}
	uint32 d = kTimeTable[index];
	// Bit 7 makes the time random, up to the table's value. The result can round down to 0, and d
	// divides below, so it is raised to 1.
	if (t & 0x80)
		d = (d * _drv->nextRandom()) >> 8;
	if (!d)
		d = 1;
	e._stepTime = (uint16)d;
	e._stepsLeft = (int32)d;
	if (i == 2) {
		e._increment = 0;
		e._direction = 1;
		e._remainder = 0;
		e._accumulator = 0;
		return;
	}
	const byte levelByte = e._stageLevels[i];
	// Level byte 31 means no change, 62 the full maximum upwards and 0 the same downwards. With a
	// maximum of 63, byte 47 gives a target of 33.
	int32 target = IMuseDriver_FMTowns::scaleLevel(e._maxLevel, (levelByte & 0x7F) - 31);
	if (levelByte & 0x80)
		target = (_drv->nextRandom() * target) >> 8;
	const int32 s = e._startLevel;
	// Levels are offsets from the start level, and their sum must stay within 0 and the maximum: a
	// start of 50 with a target of 33 and a maximum of 63 leaves 13.
	if (s + target > e._maxLevel)
		target = e._maxLevel - s;
	else if (s + target < 0)
		target = -s;
	const int32 diff = target - e._level;
	// The division's rest is spread over the steps so the target is met exactly. A difference of
	// 10 over 4 steps adds 2 each time and 1 more on the second and fourth.
	e._increment = diff / (int32)d;
	if (diff >= 0) {
		e._direction = 1;
		e._remainder = diff % (int32)d;
	} else {
		e._direction = -1;
		e._remainder = (-diff) % (int32)d;
	}
	e._accumulator = 0;
}

// Advances an envelope by one step. Bit 0 of the result says that the scaled value changed, bit 1
// that the envelope looped.
int TownsVoice::stepEffect(TownsEffectEnvelope &e, TownsEffect &fx) {
	if (e._length) {
		e._length -= 17;
		if (e._length <= 0) {
			e._stage = 0;
			return 0;
		}
	}
	int32 next = e._level + e._increment;
	e._accumulator += e._remainder;
	if (e._accumulator >= e._stepTime) {
		e._accumulator -= e._stepTime;
		next += e._direction;
	}
	int result = 0;
	// A wheel movement alone also forces a new value, even while the level stands still.
	if (next != e._level || e._wheelLevel != e._lastWheelLevel) {
		e._level = next;
		e._lastWheelLevel = e._wheelLevel;
		const int32 value = IMuseDriver_FMTowns::scaleLevel(next, e._wheelLevel);
		if (value != fx._value) {
			fx._value = value;
			result |= 1;
		}
	}
	if (--e._stepsLeft <= 0) {
		if (++e._stage <= 4) {
			setupEffectStage(e);
		} else if (e._loop) {
			// The level is kept across the loop: the first stage runs from wherever the last one
			// ended.
			e._stage = 1;
			result |= 2;
			setupEffectStage(e);
		} else {
			e._stage = 0;
		}
	}
	return result;
}

void TownsVoice::applyVoiceEffect(int index) {
	TownsEffect &fx = _effects[index];
	const int result = stepEffect(_envelopes[index], fx);
	if (result & 1) {
		switch (fx._type) {
			case 30:
				fx._other->_wheelLevel = (int8)fx._value;
				break;
			case 31:
				fx._other->_speed = (int8)fx._value;
				break;
			case 0:
				// The value is an offset, so it is added to the level the note started with, not
				// to the last result.
				_carrierLevel = (byte)(fx._value + _envelopes[index]._startLevel);
				break;
			case 13:
				_modulatorLevel = (byte)(fx._value + _envelopes[index]._startLevel);
				break;
			default:
				break;
		}
	}
	if ((result & 2) && fx._retrigger)
		keyOn();
}

// A duration of 0 lets the note sound until its note-off. Otherwise 17 is taken off per step, so
// 1008 lasts 60 steps, about a second.
bool TownsVoice::updateVoice() {
	if (!_owner)
		return false;
	if (_duration) {
		_duration -= 17;
		if (_duration <= 0) {
			keyOff();
			unlink();
			return true;
		}
	}
	// Effect 0 runs first: what it does to its partner counts in this step, while effect 1's
	// influence on effect 0 shows in the next.
	for (int i = 0; i < 2; ++i)
		if (_envelopes[i]._stage)
			applyVoiceEffect(i);
	return false;
}

// ---- channels ----

MidiDriver *TownsMidiInputChannel::device() {
	return _drv;
}

void TownsMidiInputChannel::dispatch(MidiChannel &channel, uint32 b) {
	const byte par1 = (b >> 8) & 0xFF, par2 = (b >> 16) & 0xFF;
	switch (b & 0xF0) {
		case 0x80:
			channel.noteOff(par1);
			break;
		case 0x90:
			// A note-on with velocity 0 is a note-off, as MIDI defines it.
			if (par2)
				channel.noteOn(par1, par2);
			else
				channel.noteOff(par1);
			break;
		case 0xB0:
			channel.controlChange(par1, par2);
			break;
		case 0xE0:
			// The 14-bit bend is centred on 0x2000: data bytes 0 and 0x40 give 0, 0 and 0x50 give
			// 2048.
			channel.pitchBend((int16)(((par2 << 7) | par1) - 0x2000));
			break;
		case 0xF0:
			warning("MidiDriver_TOWNS: Receiving SysEx command on a send() call");
			break;
		default:
			break;
	}
}

void TownsMidiInputChannel::send(uint32 b) {
	dispatch(*this, b);
}

// The note is dropped when no voice can be had. The voice goes to the head of the list, so the
// tail is the oldest, which allocateVoice relies on.
void TownsMidiInputChannel::noteOn(byte note, byte velocity) {
	TownsVoice *v = _drv->allocateVoice(_priority);
	if (!v)
		return;
	v->_owner = this;
	v->_prev = nullptr;
	v->_next = _voiceList;
	if (_voiceList)
		_voiceList->_prev = v;
	_voiceList = v;
	v->_note = note;
	v->_held = false;
	v->_connection = (_instrument[10] & 1) != 0;
	v->_duration = (int16)(_instrument[29] * 63);

	// Velocity scales the operator's sensitivity, which is added to its base level. Velocity 100
	// gives 1600; with sensitivity 15 level() returns 25, and a base of 20 makes 45.
	const uint32 r = (uint32)(velocity >> 1) * 32;
	v->_modulatorLevel =
	    (byte)MIN<int>((_instrument[1] & 0x3F) + IMuseDriver_FMTowns::level(r + (_instrument[4] >> 2)), 63);
	v->_carrierLevel =
	    (byte)MIN<int>((_instrument[6] & 0x3F) + IMuseDriver_FMTowns::level(r + (_instrument[9] >> 2)), 63);
	// Channel volume comes last: level 45 at volume 64 becomes 23, which the curve turns into 41.
	// The stored _carrierLevel stays free of the volume.
	const byte b = kLevelCurve[IMuseDriver_FMTowns::level(32 * v->_carrierLevel + (_volume >> 2)) & 0x3F];
	// With the connection bit set the modulator is heard directly and must follow the volume;
	// otherwise it only shapes the tone.
	const byte a = v->_connection
	                   ? kLevelCurve[IMuseDriver_FMTowns::level(32 * v->_modulatorLevel + (_volume >> 2)) & 0x3F]
	                   : v->_modulatorLevel;
	v->programVoice(_instrument, a, b);

	v->_frequency = (int16)((((note + _transpose) & 0xFF) << 7) + _pitchOffset);
	v->_frequencyOffset = 0;
	v->setVoiceFrequency(v->_frequency + v->_frequencyOffset);

	// Bit 7 switches an effect on. When it is clear the stage has to be zeroed, or the envelope of
	// the voice's previous note would run on.
	if (_instrument[11] & 0x80)
		v->startVoiceEffect(0, _instrument[11], &_instrument[12]);
	else
		v->_envelopes[0]._stage = 0;
	if (_instrument[20] & 0x80)
		v->startVoiceEffect(1, _instrument[20], &_instrument[21]);
	else
		v->_envelopes[1]._stage = 0;
}

// While the pedal is down the voice is only marked, and controller 64 releases it later.
void TownsMidiInputChannel::noteOff(byte note) {
	for (TownsVoice *v = _voiceList; v;) {
		TownsVoice *next = v->_next;
		if (v->_note == note) {
			if (_sustain) {
				v->_held = true;
			} else {
				v->keyOff();
				v->unlink();
			}
		}
		v = next;
	}
}

void TownsMidiInputChannel::controlChange(byte control, byte value) {
	switch (control) {
		case 1:
			_modWheel = value;
			for (TownsVoice *v = _voiceList; v; v = v->_next)
				for (int i = 0; i < 2; ++i)
					if (v->_envelopes[i]._stage && v->_effects[i]._type)
						v->_envelopes[i]._wheelLevel = (int8)(value >> 2);
			break;
		case 7:
			_volume = value;
			break;
		case 64:
		case 123:
			if (control == 64)
				_sustain = value;
			// Pressing the pedal releases nothing. Lifting it ends the held voices, while
			// controller 123 ends every voice of the channel.
			if (control == 64 && value)
				break;
			for (TownsVoice *v = _voiceList; v;) {
				TownsVoice *next = v->_next;
				if (control == 123 || v->_held) {
					v->keyOff();
					v->unlink();
				}
				v = next;
			}
			break;
		default:
			break;
	}
}

// Recomputes each pitch from its note, so repeated bends do not add up. A bend of 4096 with range
// 2 gives 128, one semitone. The offset is kept for notes that start later.
void TownsMidiInputChannel::updatePitch() {
	_pitchOffset = (int16)(_detune + ((_pitchBend * _pitchBendRange) >> 6));
	for (TownsVoice *v = _voiceList; v; v = v->_next) {
		v->_frequency = (int16)((((v->_note + _transpose) & 0xFF) << 7) + _pitchOffset);
		v->setVoiceFrequency(v->_frequency + v->_frequencyOffset);
	}
}

void TownsMidiInputChannel::pitchBend(int16 bend) {
	_pitchBend = bend;
	updatePitch();
}

void TownsMidiInputChannel::pitchBendFactor(byte value) {
	_pitchBendRange = value;
	updatePitch();
}

void TownsMidiInputChannel::transpose(int8 value) {
	_transpose = value;
	updatePitch();
}

void TownsMidiInputChannel::detune(int16 value) {
	_detune = (int8)value;
	updatePitch();
}

// Any block of 30 bytes is taken, whatever its type. It counts from the next note, since the
// registers are written at note-on. AdLib data of another size is dropped without a warning.
void TownsMidiInputChannel::sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) {
	if (size == 30 && instr) {
		memcpy(_instrument, instr, 30);
		return;
	}
	if (type != kAdLibTag)
		warning("TownsMidiInputChannel: Receiving '%s' instrument data. Probably loading a savegame with that sound "
		        "setting",
		        Common::fourCCToString(type).c_str());
}

// ---- driver ----

IMuseDriver_FMTowns::IMuseDriver_FMTowns(Audio::Mixer *mixer) : _mixer(mixer) {
	_intf = new TownsAudioInterface(mixer, this, true);
	// Number 9, MIDI's percussion channel, is left out: index 9 gets number 10 and index 23 gets
	// 24.
	for (int i = 0; i < 24; ++i)
		_inputChannels[i] = new TownsMidiInputChannel(this, (byte)(i < 9 ? i : i + 1));
	for (int i = 0; i < 6; ++i)
		_voices[i] = new TownsVoice(this, (byte)i);
}

IMuseDriver_FMTowns::~IMuseDriver_FMTowns() {
	close();
	// The handle's end takes the driver off the chip under the mixer's lock (or stops the chip's
	// stream when no other player holds it): after it the audio thread no longer calls us.
	delete _intf;
	for (TownsMidiInputChannel *c : _inputChannels)
		delete c;
	for (TownsVoice *v : _voices)
		delete v;
}

int IMuseDriver_FMTowns::chipCommand(int command, int a, int b, int c) {
	return _intf->callback(command, a, b, c);
}

int IMuseDriver_FMTowns::open() {
	if (_isOpen)
		return kMidiDriverAlreadyOpen;
	if (!_intf->init())
		return kMidiDriverCannotConnect;
	chipCommand(0);
	chipCommand(21, 255, 1);
	chipCommand(21, 0, 1);
	// _baseTempo holds this same period and timerCallback counts with it, so the two must change
	// together.
	chipCommand(22, 255, 221); // timer B: 10080 microseconds
	chipCommand(33, 8);        // the PCM channels are the effects'
	_intf->setSoundEffectChanMask(-64);
	// The chip may already be playing for the effects' player: its timer reads these.
	Common::StackLock lock(_mixer->mutex());
	_roundRobin = 0;
	_isOpen = true;
	return 0;
}

void IMuseDriver_FMTowns::close() {
	if (!_isOpen)
		return;
	// The chip's stream plays on for the effects' player, so it is not stopped: its timer calls
	// timerCallback on the audio thread with the mixer's lock held, and once this holds that lock
	// no callback is running and none that follows does anything.
	Common::StackLock lock(_mixer->mutex());
	_isOpen = false;
	setTimerCallback(nullptr, nullptr);
}

// Both fields change under one lock, so the timer cannot pair a new procedure with an old
// parameter. close() calls this with the lock already held.
void IMuseDriver_FMTowns::setTimerCallback(void *timerParam, Common::TimerManager::TimerProc timerProc) {
	Common::StackLock lock(_mixer->mutex());
	_timerParam = timerParam;
	_timerProc = timerProc;
}

void IMuseDriver_FMTowns::send(uint32 b) {
	// The low nibble is an index into the channel objects, not their number: 9 reaches the one
	// numbered 10.
	if (_isOpen)
		TownsMidiInputChannel::dispatch(*_inputChannels[b & 0x0F], b);
}

// Returns null when closed or when all 24 are taken. A reused channel keeps its former instrument,
// volume and other settings.
MidiChannel *IMuseDriver_FMTowns::allocateChannel() {
	if (!_isOpen)
		return nullptr;
	for (TownsMidiInputChannel *c : _inputChannels) {
		if (!c->_allocated) {
			c->_allocated = true;
			return c;
		}
	}
	return nullptr;
}

void IMuseDriver_FMTowns::timerCallback(int timerId) {
	if (!_isOpen || timerId != 1)
		return;
	if (_timerProc)
		_timerProc(_timerParam);
	// Each call adds 10080 microseconds, and a voice step falls due per 16667. Two calls make
	// 20160: one step, with 3493 carried over.
	_tickAccumulator += _baseTempo;
	while (_tickAccumulator > 16666) {
		_tickAccumulator -= 16667;
		for (TownsVoice *v : _voices)
			if (v->updateVoice())
				return;
	}
}

// Searches in turn from the voice after the last one used, and a free voice wins at once.
// Otherwise it takes from the owner of lowest priority not above the caller's: asked with 50 among
// owners of 40, 60 and 30, it picks the 30. Null means that all rank higher.
TownsVoice *IMuseDriver_FMTowns::allocateVoice(byte priority) {
	TownsVoice *found = nullptr;
	for (int i = 0; i < 6; ++i) {
		if (++_roundRobin >= 6)
			_roundRobin = 0;
		TownsVoice *v = _voices[_roundRobin];
		if (!v->_owner)
			return v;
		// Only an owner's oldest voice may be taken.
		if (!v->_next && priority >= v->_owner->_priority) {
			found = v;
			priority = v->_owner->_priority;
		}
	}
	if (found) {
		found->keyOff();
		found->unlink();
	}
	return found;
}

// Registers from 0x30 up repeat per channel, three to each half of the chip. Channel 4 with
// register 0xA4 becomes register 0xA5 of half 1.
void IMuseDriver_FMTowns::writeVoiceRegister(byte chipChannel, byte reg, byte value) {
	if (reg == 0x28)
		chipCommand(17, 0, reg, (value & 0xF0) | kKeyCodes[chipChannel]);
	else if (reg < 0x30)
		chipCommand(17, 0, reg, value);
	else
		chipCommand(17, chipChannel / 3, (reg & ~3) | (chipChannel % 3), value);
}

void IMuseDriver_FMTowns::warnTimePastTable(byte timeByte) {
	// Once per driver: every note and every loop of such an envelope would say it again.
	if (_warnedTimePastTable.exchange(true))
		return;
	warning("IMuseDriver_FMTowns: effect time byte 0x%02X lies past the time table; playing its longest time",
	        timeByte);
}

// A shift register that starts at 1 and never reaches 0, so results run from 1 to 255.
byte IMuseDriver_FMTowns::nextRandom() {
	_randomState = (_randomState & 1) ? (byte)((_randomState >> 1) ^ 0xB8) : (byte)(_randomState >> 1);
	return _randomState;
}

// The index packs a value above bit 5 and a factor in the low five bits. The result is value *
// (factor + 1) / 32, but 0 for factor 0: 40 * 32 + 15 gives 20.
byte IMuseDriver_FMTowns::level(uint32 x) {
	if (x > 2047)
		x = 2047;
	return (x & 0x1F) ? (byte)(((x >> 5) * ((x & 0x1F) + 1)) >> 5) : 0;
}

// Scales a by c, where 31 is the whole and the signs multiply: 40 with 15 gives 20, -40 gives -20.
// Values beyond 63 do not fit level()'s index and are computed directly.
int32 IMuseDriver_FMTowns::scaleLevel(int32 a, int32 c) {
	if (c == 0)
		return 0;
	if (c == 31)
		return a;
	if (a < -63 || a > 63)
		return ((a + 1) * c) >> 5;
	const int32 t = level((uint32)(32 * (a < 0 ? -a : a) + (c < 0 ? -c : c)));
	return (a >= 0) == (c >= 0) ? t : -t;
}

uint16 IMuseDriver_FMTowns::frequencyWord(int32 pitch) {
	int32 i = pitch >> 7;
	// Note parts past the tables play as their ends.
	if (i < 0)
		i = 0;
	else if (i > 127)
		i = 127;
	// Note 60 takes entry 11 (1371) in block 3, so the word is 0x1D5B.
	const uint16 fnum = i <= 12 ? 726 : i <= 96 ? kFNumbers[(i - 13) % 12] : 1371;
	const uint16 block = i <= 24 ? 0 : i <= 96 ? (uint16)((i - 13) / 12) : 7;
	return (uint16)((block << 11) | fnum);
}

} // namespace Quarn
