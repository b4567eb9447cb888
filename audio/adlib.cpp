/*
 * Turns MIDI channel messages into register writes for an OPL chip. A message goes from send to a
 * part, which holds the controller state and an instrument copy and asks the driver for a voice;
 * startVoice then works out the levels, loads the operators and keys the note. The chip's timer
 * drives the client callback and, on OPL2, the envelopes that go on changing a sounding voice.
 * These paths meet in the register cache, which supplies the neighbouring bits when one field of a
 * register changes. Notes need a successful open, and close releases the voices while chip and
 * cache still exist.
 */
#include "audio/adlib.h"

#include "common/debug.h"
#include "common/func.h"
#include "common/textconsole.h"
#include "common/util.h"

#include <atomic>
#include <cassert>
#include <cstring>

namespace {

// Register offsets of each channel's two operators. The carrier lies 3 past its modulator: channel
// 3 uses 8 and 11.
const byte kModulatorOperator[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
const byte kCarrierOperator[9] = {3, 4, 5, 11, 12, 13, 19, 20, 21};

// Indexed by a loudness of 0..63 after volume scaling. It lifts the quiet end most: 8 becomes 22,
// 31 becomes 47 and 63 stays 63.
const byte kVolumeCurve[64] = {0,  4,  7,  11, 13, 16, 18, 20, 22, 24, 26, 27, 29, 30, 31, 33, 34, 35, 36, 37, 38, 39,
                               40, 41, 42, 43, 44, 44, 45, 46, 47, 47, 48, 49, 49, 50, 51, 51, 52, 53, 53, 54, 54, 55,
                               55, 56, 56, 57, 57, 58, 58, 59, 59, 60, 60, 60, 61, 61, 62, 62, 62, 63, 63, 63};

// Read as 18 semitone rows of 8 fine steps, at step * 8 + fine. An octave takes 12 rows; the extra
// ones let adlibPlayNote write a pitch in the neighbouring block. The entries fit register 0xA0
// alone, so the high frequency bits in 0xB0 stay 0.
const byte kFrequencyTable[144] = {
    90,  91,  92,  92,  93,  94,  94,  95,  96,  96,  97,  98,  98,  99,  100, 101, 101, 102, 103, 104, 104,
    105, 106, 107, 107, 108, 109, 110, 111, 111, 112, 113, 114, 115, 115, 116, 117, 118, 119, 120, 121, 121,
    122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141,
    142, 143, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 157, 158, 159, 160, 161, 162, 163, 165,
    166, 167, 168, 169, 171, 172, 173, 174, 176, 177, 178, 180, 181, 182, 184, 185, 186, 188, 189, 190, 192,
    193, 194, 196, 197, 199, 200, 202, 203, 205, 206, 208, 209, 211, 212, 214, 215, 217, 218, 220, 222, 223,
    225, 226, 228, 230, 231, 233, 235, 236, 238, 240, 242, 243, 245, 247, 249, 251, 252, 254};

// Places a parameter in its register: the value is shifted left by shift and confined to mask. A
// nonzero invert stores invert - value, which lets a larger loudness become a smaller attenuation
// on the chip.
struct ParamRow {
	byte reg, shift, mask, invert;
};

const ParamRow kParams[15] = {{0x40, 0, 0x3F, 63}, {0xE0, 2, 0x00, 0},  {0x40, 6, 0xC0, 0},  {0x20, 0, 0x0F, 0},
                              {0x60, 4, 0xF0, 15}, {0x60, 0, 0x0F, 15}, {0x80, 4, 0xF0, 15}, {0x80, 0, 0x0F, 15},
                              {0xE0, 0, 0x03, 0},  {0x20, 7, 0x80, 0},  {0x20, 6, 0x40, 0},  {0x20, 5, 0x20, 0},
                              {0x20, 4, 0x10, 0},  {0xC0, 0, 0x01, 0},  {0xC0, 1, 0x0E, 0}};

// Lengths of an envelope stage, counted in effect steps and not in timer ticks.
const uint16 kStepLengths[32] = {1,  2,  4,  5,  6,   7,   8,   9,   10,  12,  14,  16,  18,  21,  24,   30,
                                 36, 50, 64, 82, 100, 136, 160, 192, 240, 276, 340, 460, 600, 860, 1200, 1600};

struct ModTargetRow {
	byte param;
	uint16 limit;
};

// Picked by the low four bits of a slot's flags. The limit is the top of the range in which
// setupStage keeps start value plus goal. Parameters 28 and 29 bend the pitch, 30 and 31 act on
// the voice's other slot, and the rest are register fields.
const ModTargetRow kModTargets[16] = {{29, 767}, {28, 31}, {27, 7},  {0, 63},  {3, 15}, {4, 15},  {7, 15},  {8, 3},
                                      {13, 63},  {16, 15}, {17, 15}, {20, 15}, {21, 3}, {30, 62}, {31, 31}, {0, 0}};

// The 64 × 32 scaling table, built at compile time so every driver shares it safely.
struct ScalingTable {
	byte entry[64][32];
	constexpr ScalingTable() : entry() {
		for (int i = 0; i < 64; ++i) {
			// Starts at 1 so that column 0 stays zero, meaning no share at all, while column 31
			// gives i back: (63 * 32) >> 5 is 63.
			for (int j = 1; j < 32; ++j)
				entry[i][j] = (byte)((i * (j + 1)) >> 5);
		}
	}
};
constexpr ScalingTable kScaling;

// An entry of the scaling table; indices past it (instrument bytes and codes can reach them)
// follow the table's own rule instead of reading beyond it.
int scaledEntry(int i, int j) {
	if (i >= 0 && i < 64 && j >= 0 && j < 32)
		return kScaling.entry[i][j];
	// Results here can exceed 63: i = 63 and j = 63 give 126. startVoice caps the sum it adds this
	// to.
	return j == 0 ? 0 : (i * (j + 1)) >> 5;
}

// Scales a by b/31, roughly, with b = 31 as exactly one and b = 0 as nothing. The sign of either
// argument carries through: 63 by -16 is (63 * 17) >> 5 = 33, returned as -33.
int scaledLookup(int a, int b) {
	if (b == 0)
		return 0;
	if (b == 31)
		return a;
	// Pitch limits such as 767 are too large for the table, so they are computed directly: 767 by
	// 10 is (10 * 768) >> 5 = 240.
	if (a < -63 || a > 63 || b < -31 || b > 31)
		return (b * (a + 1)) >> 5;
	// The table holds magnitudes only, so the lookup drops both signs and the next line restores
	// them.
	const int value = kScaling.entry[a < 0 ? -a : a][b < 0 ? -b : b];
	return ((a < 0) != (b < 0)) ? -value : value;
}

int curve(int loudness) {
	return kVolumeCurve[CLIP(loudness, 0, 63)];
}

// The register and row of parameters 0..27: the carrier's, the modulator's, the channel's.
byte paramRegister(int channel, byte param, const ParamRow *&row) {
	if (param <= 12) {
		row = &kParams[param];
		return (byte)(row->reg + kCarrierOperator[channel]);
	}
	// Subtracting 13 sends 13..25 back to the operator rows and 26 and 27 on to the channel rows.
	// Callers must have handled 28 and above, which have no row.
	row = &kParams[param - 13];
	if (param <= 25)
		return (byte)(row->reg + kModulatorOperator[channel]);
	return (byte)(row->reg + channel);
}

// State of an 8-bit shift register shared by all drivers, hence atomic. It must not be 0, because
// 0 would only step to 0; from 1 the steps in randomScale cannot reach it.
std::atomic<byte> g_randomState(1);

const uint32 kTagADL = 0x41444C20;  // 'ADL '
const uint32 kTagADLP = 0x41444C50; // 'ADLP'

Common::String tagText(uint32 tag) {
	char text[5] = {(char)(tag >> 24), (char)(tag >> 16), (char)(tag >> 8), (char)tag, 0};
	return text;
}

} // namespace

int adlibPercussionSound(int key) {
	// Each range of keys maps to a consecutive run of sounds, and the runs follow one another
	// through 0..38, the size of the rhythm banks. Key 62 falls in the second range and gives 23 +
	// 62 - 60 = 25.
	const struct {
		int first, last, sound;
	} ranges[] = {{35, 57, 0}, {60, 69, 23}, {75, 77, 33}, {80, 81, 36}, {85, 85, 38}};
	for (const auto &r : ranges) {
		if (key >= r.first && key <= r.last)
			return r.sound + key - r.first;
	}
	return -1;
}

// Parts

AdLibPart::AdLibPart()
    : _voice(nullptr), _pitchBend(0), _pitchBendFactor(2), _transposeEff(0), _volEff(0), _detuneEff(0), _modWheel(0),
      _pedal(0), _program(0), _priEff(127), _pan(64), _partInstr(g_adlibInstruments[0]), _partInstrSecondary(),
      _owner(nullptr), _allocated(false), _channel(0) {}

void AdLibPart::init(MidiDriver_ADLIB *owner, byte channel) {
	_owner = owner;
	_channel = channel;
}

MidiDriver *AdLibPart::device() {
	return _owner;
}

void AdLibPart::send(uint32 b) {
	_owner->send(_channel, b);
}

// The owner is unset until init, so a part without one records nothing.
void AdLibPart::dump(byte status, byte first, byte second) {
	if (_owner)
		_owner->dumpPartMessage(_channel, status, first, second);
}

void AdLibPart::noteOff(byte note) {
	dump(0x80, note);
	_owner->partKeyOff(this, note);
}

void AdLibPart::noteOn(byte note, byte velocity) {
	dump(0x90, note, velocity);
	_owner->partKeyOn(this, &_partInstr, note, velocity, &_partInstrSecondary, _pan);
}

void AdLibPart::programChange(byte program) {
	if (program > 127)
		return;
	dump(0xC0, program);
	_program = program;
	// The instrument is copied into the part, so a later custom instrument changes this copy and
	// not the bank. Notes already sounding keep their old sound, since the data is read when a
	// note starts.
	if (_owner && _owner->_opl3Mode) {
		_partInstr = g_adlibInstrumentsOPL3[program][0];
		_partInstrSecondary = g_adlibInstrumentsOPL3[program][1];
	} else {
		_partInstr = g_adlibInstruments[program];
	}
}

void AdLibPart::pitchBend(int16 bend) {
	_pitchBend = bend;
	// The bend is signed around 0, while the message carries 14 bits around 0x2000, low seven bits
	// first: a bend of 0 is recorded as 0x00, 0x40.
	dump(0xE0, (bend + 0x2000) & 0x7F, ((bend + 0x2000) >> 7) & 0x7F);
	_owner->retune(this);
}

void AdLibPart::controlChange(byte control, byte value) {
	switch (control) {
		case 0:
		case 32:
		case 91:
		case 93:
		case 119:
			break;
		case 1:
			modulationWheel(value);
			break;
		case 7:
			volume(value);
			break;
		case 10:
			panPosition(value);
			break;
		case 16:
			pitchBendFactor(value);
			break;
		case 17:
			detune(value);
			break;
		case 18:
			priority(value);
			break;
		case 64:
			sustain(value != 0);
			break;
		// Resets through the virtual setters, so the percussion channel, which overrides these
		// four with empty bodies, is left as it was. On other parts the bend range becomes 0, and
		// bends have no effect until it is set again.
		case 121:
			modulationWheel(0);
			pitchBendFactor(0);
			detune(0);
			sustain(false);
			break;
		case 123:
			allNotesOff();
			break;
		default:
			warning("AdLib: Unknown control change message %d (%d)", (int)control, (int)value);
	}
}

void AdLibPart::modulationWheel(byte value) {
	_modWheel = value;
	dump(0xB0, 1, value);
	// Only running slots that follow the wheel are touched. The value 0..127 becomes 0..31 to suit
	// scaledLookup, and stepEnvelope sees the difference from lastWheel at its next step, so
	// nothing is written to the chip here.
	for (AdLibFmVoice *voice = _voice; voice; voice = voice->next) {
		if (voice->envA.stage && voice->targetA.followsWheel)
			voice->envA.wheel = (int8)(value >> 2);
		if (voice->envB.stage && voice->targetB.followsWheel)
			voice->envB.wheel = (int8)(value >> 2);
	}
}

// A part starts at volume 0, so outside legacy mode its notes play at the lowest level until a
// volume arrives.
void AdLibPart::volume(byte value) {
	_volEff = value;
	dump(0xB0, 7, value);
	_owner->partUpdateVolume(this);
}

// Takes effect from the next note: the position is handed over at note-on and sounding voices are
// not moved.
void AdLibPart::panPosition(byte value) {
	_pan = value;
	dump(0xB0, 10, value);
}

void AdLibPart::pitchBendFactor(byte value) {
	_pitchBendFactor = value;
	_owner->retune(this);
}

void AdLibPart::transpose(int8 value) {
	_transposeEff = value;
	_owner->retune(this);
}

void AdLibPart::detune(int16 value) {
	_detuneEff = value;
	_owner->retune(this);
}

void AdLibPart::sustain(bool value) {
	_pedal = value;
	dump(0xB0, 64, value ? 127 : 0);
	if (value)
		return;
	// Lifting the pedal releases the voices whose note-off came while it was down; keys still held
	// keep sounding. The next pointer is taken first because freeVoice clears the links.
	for (AdLibFmVoice *voice = _voice; voice;) {
		AdLibFmVoice *next = voice->next;
		if (voice->waitForPedal)
			_owner->freeVoice(voice);
		voice = next;
	}
}

void AdLibPart::allNotesOff() {
	dump(0xB0, 123, 0);
	// Ends because freeVoice unlinks the head of the list each time. Held and pedalled notes are
	// both released.
	while (_voice)
		_owner->freeVoice(_voice);
}

void AdLibPart::sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) {
	if (_owner && _owner->_opl3Mode) {
		warning("AdLibPart::sysEx_customInstrument: Used in OPL3 mode");
		return;
	}
	if (type == kTagADL) {
		// Only a complete 30-byte record is accepted; another size leaves the instrument unchanged
		// without a warning. The next note-on uses the new data.
		if (instr && size == (uint32)AdLibInstrument::kSize)
			memcpy(_partInstr.data, instr, AdLibInstrument::kSize);
		return;
	}
	warning("AdLibPart: Receiving '%s' instrument data. Probably loading a savegame with that sound setting",
	        tagText(type).c_str());
}

AdLibPercussionChannel::AdLibPercussionChannel() : _notes(), _customInstruments() {
	// Priority 0 makes drum voices the preferred ones to steal, and the empty priority override
	// keeps it there. The volume starts full, unlike that of a melodic part.
	_priEff = 0;
	_volEff = 127;
}

AdLibPercussionChannel::~AdLibPercussionChannel() {
	for (AdLibInstrument *instr : _customInstruments)
		delete instr;
}

void AdLibPercussionChannel::init(MidiDriver_ADLIB *owner, byte channel) {
	AdLibPart::init(owner, channel);
}

void AdLibPercussionChannel::noteOff(byte note) {
	dump(0x80, note);
	// A custom drum sounds at its own stored note, and partKeyOff compares that note, so the key
	// has to be translated as in noteOn.
	if (_customInstruments[note])
		note = _notes[note];
	_owner->partKeyOff(this, note);
}

void AdLibPercussionChannel::noteOn(byte note, byte velocity) {
	dump(0x90, note, velocity);
	// A custom instrument takes precedence over the built-in sound, and also works for keys that
	// have no built-in one.
	if (!_owner->_opl3Mode && _customInstruments[note]) {
		_owner->partKeyOn(this, _customInstruments[note], _notes[note], velocity, nullptr, _pan);
		return;
	}
	const int sound = adlibPercussionSound(note);
	if (sound < 0) {
		debug(2, "No instrument FM definition for GM percussion key %d", (int)note);
		return;
	}
	if (_owner->_opl3Mode)
		_owner->partKeyOn(this, &g_adlibRhythmInstrumentsOPL3[sound][0], note, velocity,
		                  &g_adlibRhythmInstrumentsOPL3[sound][1], _pan);
	else
		_owner->partKeyOn(this, &g_adlibRhythmInstruments[sound], note, velocity, nullptr, _pan);
}

void AdLibPercussionChannel::sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) {
	if (_owner && _owner->_opl3Mode) {
		warning("AdLibPercussionChannel::sysEx_customInstrument: Used in OPL3 mode");
		return;
	}
	if (type == kTagADLP) {
		if (!instr || !size)
			return;
		// The record is the key, its note and the first 11 instrument bytes.
		if (size < 13) {
			warning("AdLibPercussionChannel: 'ADLP' record of %u bytes is too short", (unsigned)size);
			return;
		}
		const byte key = instr[0];
		_notes[key] = instr[1];
		// Allocated once per key and reused by later records; the destructor frees it. The new
		// instrument is zeroed and the copy covers just the operators and the connection byte, so
		// both modulation slots stay off and the duration stays unlimited.
		if (!_customInstruments[key])
			_customInstruments[key] = new AdLibInstrument();
		memcpy(_customInstruments[key]->data, instr + 2, 11);
		return;
	}
	warning("AdLibPercussionChannel: Receiving '%s' instrument data. Probably loading a savegame with that sound "
	        "setting",
	        tagText(type).c_str());
}

// The driver

MidiDriver_ADLIB::MidiDriver_ADLIB()
    : _legacyMode(false), _opl3Mode(false), _chip(nullptr), _registerCache(nullptr), _registerCacheSecondary(nullptr),
      _timerProc(nullptr), _timerParam(nullptr), _effectClock(0), _effectClockStep(3433), _effectClockLimit(16667),
      _pitchOffset(), _noteCode(), _nextVoice(-1), _fmVoices(), _isOpen(false) {
	// Channel number 9 is skipped because the percussion channel has it: the tenth part gets 10
	// and the last one 32.
	for (int i = 0; i < 32; ++i)
		_midiParts[i].init(this, (byte)(i < 9 ? i : i + 1));
	_percussion.init(this, 9);
}

MidiDriver_ADLIB::~MidiDriver_ADLIB() {
	// The chip calls back into this object: it must not outlive it.
	close();
}

int MidiDriver_ADLIB::open() {
	if (_isOpen)
		return kMidiDriverAlreadyOpen;

	// Starts every voice free and ties its two slots together, so that one envelope can steer the
	// other. The pointers lead into the voice itself, so a copied voice would still point at the
	// original's envelopes.
	for (int i = 0; i < 9; ++i) {
		AdLibFmVoice &voice = _fmVoices[i];
		voice = AdLibFmVoice();
		voice.channel = (byte)i;
		voice.targetA.other = &voice.envB;
		voice.targetB.other = &voice.envA;
	}

	_chip = nullptr;
	if (_opl3Mode)
		_chip = createChip(OPL::Config::kOpl3);
	// Without an OPL3 the driver falls back to OPL2. The flag has to be cleared too, since it
	// selects the formulas, the second bank and whether envelopes run.
	if (!_chip) {
		_opl3Mode = false;
		_chip = createChip(OPL::Config::kOpl2);
	}
	if (!_chip)
		return kMidiDriverDeviceNotAvailable;
	if (!_chip->init()) {
		delete _chip;
		_chip = nullptr;
		return kMidiDriverDeviceNotAvailable;
	}
	_isOpen = true;

	// Zeroed because adlibWriteCached compares against it: a register is taken to hold 0 until
	// something else is written.
	_registerCache = new byte[256]();
	adlibWriteCached(0x08, 0x40);
	adlibWriteCached(0xBD, 0x00);
	if (_opl3Mode) {
		_registerCacheSecondary = new byte[256]();
		// Register 0x105 turns on the OPL3 features; without it the second bank would not work as
		// one. On OPL2, the write to 0x01 below enables the selectable waveforms instead.
		adlibWriteSecondary(0x05, 0x01);
	} else {
		adlibWriteCached(0x01, 0x20);
	}

	// Started last, since the callback may use the voices and caches at once. The rate of 250 Hz
	// matches the 4000 microseconds reported by getBaseTempo.
	_chip->start(new Common::Functor0Mem<void, MidiDriver_ADLIB>(this, &MidiDriver_ADLIB::onTimer), 250);
	return 0;
}

void MidiDriver_ADLIB::close() {
	if (!_isOpen)
		return;
	// Cleared before the chip stops, so that a tick runs no more effects and new notes are
	// refused. The voices are then released while the chip and caches exist, because each release
	// may write a key-off.
	_isOpen = false;
	_chip->stop();
	for (AdLibFmVoice &voice : _fmVoices) {
		if (voice.part)
			freeVoice(&voice);
	}
	delete _chip;
	_chip = nullptr;
	delete[] _registerCache;
	_registerCache = nullptr;
	delete[] _registerCacheSecondary;
	_registerCacheSecondary = nullptr;
}

// Parts past channel 15 share the channel numbers of the first ones in the dump.
void MidiDriver_ADLIB::dumpPartMessage(byte channel, byte status, byte first, byte second) {
	dumpSentMessage((uint32)(status | (channel & 0x0F)) | (uint32)first << 8 | (uint32)second << 16);
}

void MidiDriver_ADLIB::send(uint32 b) {
	send((byte)(b & 0x0F), b & 0xFFFFFFF0);
}

// Channel 9 goes to percussion and other numbers are cut to four bits, so this route addresses the
// first 16 parts. Parts beyond them are reached through the objects from allocateChannel.
void MidiDriver_ADLIB::send(byte channel, uint32 b) {
	const byte status = (byte)(b & 0xF0);
	const byte data1 = (byte)((b >> 8) & 0xFF);
	const byte data2 = (byte)((b >> 16) & 0xFF);
	AdLibPart *part = channel == 9 ? &_percussion : &_midiParts[channel & 0x0F];

	switch (status) {
		case 0x80:
			part->noteOff(data1);
			break;
		case 0x90:
			part->noteOn(data1, data2);
			break;
		case 0xA0:
		case 0xD0:
			break;
		case 0xB0:
			part->controlChange(data1, data2);
			break;
		case 0xC0:
			part->programChange(data1);
			break;
		case 0xE0:
			// Joins the two 7-bit halves and centres them: data bytes 0x00 and 0x40 give 0x2000,
			// hence a bend of 0.
			part->pitchBend((int16)(((data2 << 7) | data1) - 0x2000));
			break;
		case 0xF0:
			warning("MidiDriver_ADLIB: Receiving SysEx command on a send() call");
			break;
		default:
			warning("MidiDriver_ADLIB: Unknown send() command 0x%02X", (unsigned)status);
	}
}

uint32 MidiDriver_ADLIB::property(int prop, uint32 param) {
	switch (prop) {
		case PROP_OLD_ADLIB:
			_legacyMode = param != 0;
			// Sets the rate of the effect steps out of 250 ticks a second: 250 * 473 / 1000 is
			// about 118 steps, and 250 * 3433 / 16667 about 51.
			_effectClockStep = _legacyMode ? 473 : 3433;
			_effectClockLimit = _legacyMode ? 1000 : 16667;
			return 1;
		case PROP_SCUMM_OPL3:
			// open reads the flag to pick the chip and to allocate the second register cache, so
			// it has to be settled by then.
			_opl3Mode = param != 0;
			return 1;
		default:
			return 0;
	}
}

void MidiDriver_ADLIB::setPitchBendRange(byte channel, uint range) {
	if (channel >= 16)
		return;
	_midiParts[channel]._pitchBendFactor = (byte)range;
	retune(&_midiParts[channel]);
}

void MidiDriver_ADLIB::setTimerCallback(void *param, Common::TimerManager::TimerProc proc) {
	_timerProc = proc;
	_timerParam = param;
}

MidiChannel *MidiDriver_ADLIB::allocateChannel() {
	// Hands out the first part not in use, or null when all 32 are taken. release just clears the
	// flag, so a reused part still has its former volume, program and other settings.
	for (AdLibPart &part : _midiParts) {
		if (!part._allocated) {
			part._allocated = true;
			return &part;
		}
	}
	return nullptr;
}

int MidiDriver_ADLIB::randomScale(int value) {
	// Steps the shift register once and returns the given fraction of value. After a reset the
	// state 1 becomes 0xB8, or 184, so a value of 100 gives 18400 >> 8 = 71. As the state is at
	// most 255, a positive value never comes back whole.
	byte state = g_randomState.load();
	byte next;
	do {
		next = (byte)(state >> 1);
		if (state & 1)
			next ^= 0xB8;
	} while (!g_randomState.compare_exchange_weak(state, next));
	return (value * next) >> 8;
}

void MidiDriver_ADLIB::resetRandomScale() {
	g_randomState.store(1);
}

void MidiDriver_ADLIB::onTimer() {
	// The client runs first so that notes it starts can take part in this tick's effects. It may
	// also close the driver, which is why the loop below tests _isOpen.
	if (_timerProc)
		(*_timerProc)(_timerParam);

	// Carries the remainder between ticks to keep the average rate exact. With 3433 and 16667, the
	// fifth tick reaches 17165, runs one step and keeps 498.
	_effectClock += _effectClockStep;
	while (_effectClock >= _effectClockLimit) {
		_effectClock -= _effectClockLimit;
		if (_opl3Mode || !_isOpen)
			continue;
		for (AdLibFmVoice &voice : _fmVoices) {
			if (!voice.part)
				continue;
			if (voice.duration) {
				// The same unit of 17 a step is used for envelope life. A duration byte of 1 is
				// stored as 63 and runs out at the fourth step: 46, 29, 12, -5.
				voice.duration -= 17;
				if (voice.duration <= 0) {
					freeVoice(&voice);
					return;
				}
			}
			// Slot A is applied before slot B is stepped, so a change A makes to B's wheel counts
			// in the same step, while one from B reaches A in the next.
			if (voice.envA.stage)
				applyModStep(&voice, voice.envA, voice.targetA, stepEnvelope(voice.envA, voice.targetA));
			if (voice.envB.stage)
				applyModStep(&voice, voice.envB, voice.targetB, stepEnvelope(voice.envB, voice.targetB));
		}
	}
}

// Voices

void MidiDriver_ADLIB::partKeyOn(AdLibPart *part, const AdLibInstrument *instr, byte note, byte velocity,
                                 const AdLibInstrument *second, byte pan) {
	// A closed driver, or no voice that may be taken, drops the note silently. Linking comes
	// before startVoice, which reads the volume, bend and transposition through voice->part.
	if (!_isOpen)
		return;
	AdLibFmVoice *voice = allocateVoice(part->_priEff);
	if (!voice)
		return;
	linkVoice(part, voice);
	startVoice(voice, instr, note, velocity, second, pan);
}

void MidiDriver_ADLIB::partKeyOff(AdLibPart *part, byte note) {
	for (AdLibFmVoice *voice = part->_voice; voice;) {
		AdLibFmVoice *next = voice->next;
		// Compares the note as played, before transposition, and releases every voice of the part
		// that has it. With the pedal down they are just marked, and sustain frees them later.
		if (voice->note == note) {
			if (part->_pedal)
				voice->waitForPedal = true;
			else
				freeVoice(voice);
		}
		voice = next;
	}
}

// Searches round-robin from the voice after the last one looked at and takes the first free one.
// Failing that, it steals from a part whose priority is no higher than the caller's, preferring
// the lowest; among equals the last one examined wins. Returns null if nothing qualifies, and in
// legacy mode whenever all voices are busy.
AdLibFmVoice *MidiDriver_ADLIB::allocateVoice(byte priority) {
	AdLibFmVoice *candidate = nullptr;
	int best = priority;
	for (int i = 0; i < 9; ++i) {
		if (++_nextVoice >= 9)
			_nextVoice = 0;
		AdLibFmVoice *voice = &_fmVoices[_nextVoice];
		if (!voice->part)
			return voice;
		// New voices are linked at the head, so one without a next is the oldest of its part. Only
		// that one may be stolen, which protects a part's newer notes.
		if (!voice->next && voice->part->_priEff <= best) {
			best = voice->part->_priEff;
			candidate = voice;
		}
	}
	if (_legacyMode || !candidate)
		return nullptr;
	// The key is released so the new note starts with a fresh attack, and the voice leaves its old
	// part because linkVoice expects an unlinked one.
	adlibReleaseKey(candidate->channel);
	unlinkVoice(candidate);
	return candidate;
}

void MidiDriver_ADLIB::linkVoice(AdLibPart *part, AdLibFmVoice *voice) {
	voice->part = part;
	voice->prev = nullptr;
	voice->next = part->_voice;
	if (part->_voice)
		part->_voice->prev = voice;
	part->_voice = voice;
}

void MidiDriver_ADLIB::unlinkVoice(AdLibFmVoice *voice) {
	AdLibPart *part = voice->part;
	if (!part)
		return;
	if (voice->next)
		voice->next->prev = voice->prev;
	// No predecessor means the voice is the head, so the part's own pointer has to move on.
	// Clearing part afterwards is what marks the voice free.
	if (voice->prev)
		voice->prev->next = voice->next;
	else
		part->_voice = voice->next;
	voice->part = nullptr;
	voice->next = voice->prev = nullptr;
}

void MidiDriver_ADLIB::freeVoice(AdLibFmVoice *voice) {
	if (!voice->part)
		return;
	// close clears _isOpen before it frees the voices, so the chip pointer is tested as well to
	// let those key-offs through.
	if (_isOpen || _chip)
		adlibReleaseKey(voice->channel);
	voice->envA.stage = 0;
	voice->envB.stage = 0;
	unlinkVoice(voice);
}

void MidiDriver_ADLIB::startVoice(AdLibFmVoice *voice, const AdLibInstrument *instr, byte note, byte velocity,
                                  const AdLibInstrument *second, byte pan) {
	const byte *b = instr->data;
	AdLibPart *part = voice->part;
	voice->note = note;
	voice->waitForPedal = false;
	// Bit 0 of the connection byte makes both operators audible. The modulator's level then has to
	// follow the volume as the carrier's does; otherwise it shapes the timbre and is left alone.
	voice->twoChan = b[10] & 1;
	voice->duration = (int16)(b[29] * 63);

	// The loudness that velocity adds, weighted by the upper bits of the operator's fifth byte.
	// With velocity 100 and a byte of 0x40, OPL2 gives (50 * 17) >> 5 = 26 and OPL3 gives (9 *
	// 100) >> 6 = 14.
	auto share = [&](int sensitivity) {
		return _opl3Mode ? ((((sensitivity >> 3) + 1) * velocity) >> 6) : scaledEntry(velocity >> 1, sensitivity >> 2);
	};
	if (_legacyMode) {
		// Legacy mode reads the field as attenuation and ignores velocity and volume, so
		// writeInstrument ends up sending the instrument's own level byte. The other modes read
		// the same field as a base loudness.
		voice->modLoudness = (byte)(63 - (b[1] & 0x3F));
		voice->carLoudness = (byte)(63 - (b[6] & 0x3F));
	} else {
		voice->modLoudness = (byte)MIN(63, (b[1] & 0x3F) + share(b[4]));
		voice->carLoudness = (byte)MIN(63, (b[6] & 0x3F) + share(b[9]));
	}

	const byte *s = second ? second->data : nullptr;
	if (_opl3Mode && s) {
		voice->twoChanSecondary = s[10] & 1;
		voice->modLoudnessSecondary = (byte)MIN(63, (s[1] & 0x3F) + ((((s[4] >> 3) + 1) * velocity) >> 6));
		voice->carLoudnessSecondary = (byte)MIN(63, (s[6] & 0x3F) + ((((s[9] >> 3) + 1) * velocity) >> 6));
	}

	int mod = voice->modLoudness, car = voice->carLoudness;
	int mod2 = voice->modLoudnessSecondary, car2 = voice->carLoudnessSecondary;
	// The voice keeps its loudness from before the volume, so partUpdateVolume can rescale it
	// later without adding up losses; the local copies are what the chip gets. On OPL2 a loudness
	// of 40 at volume 100 gives (40 * 26) >> 5 = 32, which the curve turns into 48.
	if (!_legacyMode) {
		const int v = part->_volEff;
		if (_opl3Mode) {
			car = curve(((car + 1) * v) >> 7);
			car2 = curve(((car2 + 1) * v) >> 7);
			if (voice->twoChan)
				mod = curve(((mod + 1) * v) >> 7);
			if (voice->twoChanSecondary)
				mod2 = curve(((mod2 + 1) * v) >> 7);
		} else {
			car = curve(scaledEntry(car, v >> 2));
			if (voice->twoChan)
				mod = curve(scaledEntry(mod, v >> 2));
		}
	}

	const int channel = voice->channel;
	// The operators are loaded before the key goes on, so the attack already has the new sound.
	adlibSetupChannel(channel, instr, (byte)mod, (byte)car);
	if (_opl3Mode) {
		if (s)
			adlibSetupChannelSecondary(channel, second, (byte)mod2, (byte)car2, pan);
		// The bend is shifted by 5 here and by 6 on OPL2 because a semitone is 256 units in one
		// and 128 in the other. A full bend with factor 2 is two semitones in both.
		adlibNoteOnEx(channel, note + part->_transposeEff,
		              part->_detuneEff + ((part->_pitchBendFactor * part->_pitchBend) >> 5));
		return;
	}
	adlibNoteOnEx(channel, note + part->_transposeEff,
	              part->_detuneEff + ((part->_pitchBendFactor * part->_pitchBend) >> 6));

	// Bit 7 enables a slot. This must follow the channel setup, since a slot may take its start
	// value from the registers just written. An unused slot is switched off explicitly, as a
	// stolen voice can still have a running envelope.
	if (b[11] & 0x80)
		setupModSlot(voice, voice->envA, voice->targetA, b + 11);
	else
		voice->envA.stage = 0;
	if (b[20] & 0x80)
		setupModSlot(voice, voice->envB, voice->targetB, b + 20);
	else
		voice->envB.stage = 0;
}

int MidiDriver_ADLIB::scaledLevel(const AdLibFmVoice *voice, int loudness) const {
	const int v = voice->part->_volEff;
	if (_opl3Mode)
		return curve(((loudness + 1) * v) >> 7);
	return curve(scaledEntry(loudness, v >> 2));
}

void MidiDriver_ADLIB::partUpdateVolume(AdLibPart *part) {
	if (!_isOpen)
		return;
	for (AdLibFmVoice *voice = part->_voice; voice; voice = voice->next) {
		const int channel = voice->channel;
		// Rescales from the loudness stored in the voice, which includes any change made by an
		// envelope. The modulator is left alone unless it is audible itself.
		adlibSetParam(channel, 0, scaledLevel(voice, voice->carLoudness));
		if (voice->twoChan)
			adlibSetParam(channel, 13, scaledLevel(voice, voice->modLoudness));
		if (_opl3Mode) {
			adlibSetParam(channel, 0, scaledLevel(voice, voice->carLoudnessSecondary), false);
			if (voice->twoChanSecondary)
				adlibSetParam(channel, 13, scaledLevel(voice, voice->modLoudnessSecondary), false);
		}
	}
}

void MidiDriver_ADLIB::retune(AdLibPart *part) {
	if (!_isOpen)
		return;
	const int shift = _opl3Mode ? 5 : 6;
	for (AdLibFmVoice *voice = part->_voice; voice; voice = voice->next)
		adlibNoteOn(voice->channel, part->_transposeEff + voice->note,
		            part->_detuneEff + ((part->_pitchBendFactor * part->_pitchBend) >> shift));
}

// Modulation

void MidiDriver_ADLIB::setupModSlot(AdLibFmVoice *voice, AdLibModEnvelope &env, AdLibModTarget &target,
                                    const byte *data) {
	// The low four bits choose the target, bit 4 retriggers the key on a loop, bit 5 loops and bit
	// 6 follows the wheel. The data bytes after it are the life, then the step and target codes of
	// the stages.
	const byte flags = data[0];
	const byte *d = data + 1;
	const ModTargetRow &row = kModTargets[flags & 15];
	target.param = row.param;
	target.followsWheel = (flags >> 6) & 1;
	target.retrigger = (flags >> 4) & 1;
	target.output = 0;
	env.loop = (flags >> 5) & 1;
	env.limit = row.limit;
	// 31 passes a value through scaledLookup unchanged, so it is the neutral setting for both
	// scale and wheel.
	env.scale = 31;
	env.wheel = target.followsWheel ? (int8)(voice->part->_modWheel >> 2) : 31;

	// The two levels start from the voice's loudness and not the register, because the register
	// already includes the volume, which applyModStep applies again.
	int start;
	switch (target.param) {
		case 0:
			start = voice->carLoudness;
			break;
		case 13:
			start = voice->modLoudness;
			break;
		// The start of 31 in a range of 62 only centres the ramp: the output handed to the other
		// slot's wheel can then run from -31 to 31.
		case 30:
			start = 31;
			target.other->wheel = 0;
			break;
		case 31:
			start = 0;
			target.other->scale = 0;
			break;
		default:
			start = adlibGetRegValueParam(voice->channel, target.param);
	}

	env.stage = 1;
	// Legacy mode ramps the absolute value, so the wheel scales all of it. Otherwise the ramp is
	// an offset from the start value, and a wheel at 0 leaves the parameter where it began.
	if (_legacyMode) {
		env.currentValue = (int16)start;
		env.startValue = 0;
	} else {
		env.currentValue = 0;
		env.startValue = (int16)start;
	}
	env.lastWheel = 31;
	env.life = (int16)(d[0] * 63);
	env.stepCodes[0] = d[1];
	env.stepCodes[1] = d[3];
	env.stepCodes[2] = d[5];
	env.stepCodes[3] = d[6];
	env.targetCodes[0] = d[2];
	env.targetCodes[1] = d[4];
	env.targetCodes[2] = 0;
	env.targetCodes[3] = d[7];
	setupStage(env);
}

// Prepares the ramp for the current stage, which must be 1..4. The step code gives its length and
// the target code its goal; bit 7 of either one asks for a random share of it.
void MidiDriver_ADLIB::setupStage(AdLibModEnvelope &env) {
	const int k = env.stage - 1;
	const byte code = env.stepCodes[k];
	// Codes of 32 and more point past the step lengths: they take the longest.
	int length = kStepLengths[CLIP(scaledLookup(code & 0x7F, env.scale), 0, 31)];
	if (code & 0x80)
		length = randomScale(length);
	// A random draw can yield 0, but length is the divisor below and the countdown must start at 1
	// or more.
	if (length < 1)
		length = 1;
	env.stepLength = env.stepsLeft = (uint16)length;

	// The third stage has no target code and holds the value for its length.
	if (env.stage == 3) {
		env.increment = 0;
		env.fraction = 0;
		env.direction = 1;
		return;
	}
	const byte targetCode = env.targetCodes[k];
	// A code of 31 means no change, with lower codes going down and higher ones up. For a limit of
	// 63, code 46 gives (63 * 16) >> 5 = 31.
	int t = scaledLookup(env.limit, (targetCode & 0x7F) - 31);
	if (targetCode & 0x80)
		t = randomScale(t);
	int goal;
	// Keeps start plus goal within 0..limit by shortening the goal.
	if (env.startValue + t > env.limit)
		goal = env.limit - env.startValue;
	else if (env.startValue + t < 0)
		goal = -env.startValue;
	else
		goal = t;
	const int delta = goal - env.currentValue;
	// Splits the distance into whole steps and a remainder, so the ramp lands exactly on the goal.
	// A delta of 10 over 4 steps gives an increment of 2 and a fraction of 2; the accumulator adds
	// one extra unit on steps 2 and 4.
	env.increment = (int16)(delta / length);
	env.direction = delta < 0 ? -1 : 1;
	env.fraction = (uint16)((delta < 0 ? -delta : delta) % length);
	env.accumulator = 0;
}

// Advances the envelope by one effect step. Bit 0 of the result says the scaled output changed,
// bit 1 that the envelope wrapped round to its first stage.
int MidiDriver_ADLIB::stepEnvelope(AdLibModEnvelope &env, AdLibModTarget &target) {
	if (env.life) {
		env.life -= 17;
		if (env.life <= 0) {
			env.stage = 0;
			return 0;
		}
	}
	int result = 0;
	int value = env.currentValue + env.increment;
	env.accumulator += env.fraction;
	if (env.accumulator >= env.stepLength) {
		env.accumulator -= env.stepLength;
		value += env.direction;
	}
	// A wheel movement alone is enough to recompute the output, which makes it audible during a
	// hold stage too.
	if (value != env.currentValue || env.wheel != env.lastWheel) {
		env.currentValue = (int16)value;
		env.lastWheel = env.wheel;
		const int output = scaledLookup(value, env.wheel);
		if (output != target.output) {
			target.output = (int16)output;
			result |= 1;
		}
	}
	if (!--env.stepsLeft) {
		if (++env.stage <= 4) {
			setupStage(env);
		} else if (env.loop) {
			// A loop starts over from the value reached, not from the initial one. Without a loop
			// the envelope stops and the parameter stays as last written.
			env.stage = 1;
			setupStage(env);
			result |= 2;
		} else {
			env.stage = 0;
		}
	}
	return result;
}

void MidiDriver_ADLIB::applyModStep(AdLibFmVoice *voice, AdLibModEnvelope &env, AdLibModTarget &target, int flags) {
	const int channel = voice->channel;
	if (flags & 1) {
		const int value = env.startValue + target.output;
		switch (target.param) {
			case 0:
				// Stored back in the voice so that a later volume change starts from the modulated
				// loudness.
				voice->carLoudness = (byte)CLIP(value, 0, 63);
				adlibSetParam(channel, 0, _legacyMode ? voice->carLoudness : scaledLevel(voice, voice->carLoudness));
				break;
			case 13:
				voice->modLoudness = (byte)CLIP(value, 0, 63);
				adlibSetParam(channel, 13,
				              (voice->twoChan && !_legacyMode) ? scaledLevel(voice, voice->modLoudness)
				                                               : voice->modLoudness);
				break;
			case 30:
				// Targets 30 and 31 write no register. They use the bare output, without the start
				// value, as the other slot's wheel or scale.
				target.other->wheel = (int8)target.output;
				break;
			case 31:
				target.other->scale = (int8)target.output;
				break;
			default:
				adlibSetParam(channel, target.param, value);
		}
	}
	if ((flags & 2) && target.retrigger)
		adlibKeyOnOff(channel);
}

// Registers

void MidiDriver_ADLIB::adlibWriteCached(byte reg, byte value) {
	// Repeated values are not sent to the chip. The cache exists only while the driver is open, so
	// callers must make sure of that.
	if (_registerCache[reg] == value)
		return;
	_registerCache[reg] = value;
	_chip->writeReg(reg, value);
}

void MidiDriver_ADLIB::adlibWriteSecondary(byte reg, byte value) {
	if (!_opl3Mode || _registerCacheSecondary[reg] == value)
		return;
	_registerCacheSecondary[reg] = value;
	// Bit 8 of the address selects the second register bank, whose layout repeats the first.
	_chip->writeReg(reg | 0x100, value);
}

void MidiDriver_ADLIB::adlibReleaseKey(int channel) {
	assert(channel >= 0 && channel < 9);
	const byte reg = (byte)(0xB0 + channel);
	// Clears only the key bit; block and frequency stay, so the note fades out at its own pitch.
	if (_registerCache[reg] & 0x20)
		adlibWriteCached(reg, _registerCache[reg] & ~0x20);
	if (_opl3Mode && (_registerCacheSecondary[reg] & 0x20))
		adlibWriteSecondary(reg, _registerCacheSecondary[reg] & ~0x20);
}

void MidiDriver_ADLIB::adlibKeyOnOff(int channel) {
	assert(channel >= 0 && channel < 9);
	const byte reg = (byte)(0xB0 + channel);
	const byte value = _registerCache[reg];
	// The chip restarts an attack when the key goes from off to on. Without the first write, the
	// second would equal the cached value and be skipped.
	if (value & 0x20)
		adlibWriteCached(reg, value & ~0x20);
	adlibWriteCached(reg, value | 0x20);
}

void MidiDriver_ADLIB::adlibSetParam(int channel, byte param, int value, bool primary) {
	assert(channel >= 0 && channel < 9);
	assert(!_opl3Mode || param == 0 || param == 13);
	if (param == 28 || param == 29) {
		// The centres 15 and 383 mean no offset, and one unit is an eighth of a semitone, or 16 of
		// the 128 units in a note code. A value of 23 for parameter 28 gives 8 * 16 = 128, one
		// semitone up.
		_pitchOffset[channel] = (int16)((value - (param == 28 ? 15 : 383)) * 16);
		adlibPlayNote(channel, _noteCode[channel] + _pitchOffset[channel]);
		return;
	}
	if (param > 29)
		return;

	const ParamRow *row;
	const byte reg = paramRegister(channel, param, row);
	// Shifted unsigned: modulation can bring a value below 0. A value past its field stays in it
	// rather than changing the neighbouring bits.
	uint32 v = (uint32)(row->invert ? row->invert - value : value) << row->shift;
	if (row->mask)
		v &= row->mask;
	const byte *cache = primary ? _registerCache : _registerCacheSecondary;
	// Merges the field with the other bits from the cache. A loudness of 40 for parameter 0 is
	// stored as 63 - 40 = 23, with the top two bits of the register kept.
	const byte out = (byte)(v | (cache[reg] & ~row->mask));
	if (primary)
		adlibWriteCached(reg, out);
	else
		adlibWriteSecondary(reg, out);
}

// The inverse of adlibSetParam, read from the first bank's cache. Parameters 28 and 29 return
// their centres, so a pitch envelope starts from no offset.
int MidiDriver_ADLIB::adlibGetRegValueParam(int channel, byte param) {
	assert(channel >= 0 && channel < 9);
	if (param == 28)
		return 15;
	if (param == 29)
		return 383;
	if (param > 29)
		return 0;
	const ParamRow *row;
	const byte reg = paramRegister(channel, param, row);
	const int value = (_registerCache[reg] & row->mask) >> row->shift;
	return row->invert ? row->invert - value : value;
}

void MidiDriver_ADLIB::adlibSetupChannel(int channel, const AdLibInstrument *instr, byte modLoudness,
                                         byte carLoudness) {
	// On OPL3, bits 4 and 5 switch on the left and right outputs, so the first bank plays on both
	// sides.
	writeInstrument(channel, instr, modLoudness, carLoudness, true, (byte)(instr->data[10] | (_opl3Mode ? 0x30 : 0)));
}

void MidiDriver_ADLIB::adlibSetupChannelSecondary(int channel, const AdLibInstrument *instr, byte modLoudness,
                                                  byte carLoudness, byte pan) {
	// The second bank sounds on one side only: left up to position 64, which includes the default,
	// and right from 65.
	writeInstrument(channel, instr, modLoudness, carLoudness, false,
	                (byte)(instr->data[10] | (pan < 65 ? 0x10 : 0x20)));
}

void MidiDriver_ADLIB::writeInstrument(int channel, const AdLibInstrument *instr, byte modLoudness, byte carLoudness,
                                       bool primary, byte connection) {
	assert(channel >= 0 && channel < 9);
	auto write = [&](int reg, byte value) {
		if (primary)
			adlibWriteCached((byte)reg, value);
		else
			adlibWriteSecondary((byte)reg, value);
	};
	const byte *b = instr->data;
	const byte ops[2] = {kModulatorOperator[channel], kCarrierOperator[channel]};
	const byte loudness[2] = {modLoudness, carLoudness};
	for (int i = 0; i < 2; ++i) {
		const byte *o = b + 5 * i;
		write(0x20 + ops[i], o[0]);
		// Sets the low six bits to 63 - loudness and keeps the top two. A loudness of at most 63
		// cannot borrow from them: 0x80 with loudness 40 gives 0xBF - 0x28 = 0x97.
		write(0x40 + ops[i], (byte)((o[1] | 0x3F) - loudness[i]));
		write(0x60 + ops[i], (byte)~o[2]);
		write(0x80 + ops[i], (byte)~o[3]);
		write(0xE0 + ops[i], o[4]);
	}
	write(0xC0 + channel, connection);
}

void MidiDriver_ADLIB::adlibNoteOn(int channel, int note, int mod) {
	assert(channel >= 0 && channel < 9);
	if (_opl3Mode) {
		adlibNoteOnEx(channel, note, mod);
		return;
	}
	// A note code counts 128 units to a semitone. It is remembered so that adlibSetParam can add a
	// new pitch offset without knowing the note.
	_noteCode[channel] = (int16)(note * 128 + mod);
	adlibPlayNote(channel, _noteCode[channel] + _pitchOffset[channel]);
}

void MidiDriver_ADLIB::adlibNoteOnEx(int channel, int note, int mod) {
	assert(channel >= 0 && channel < 9);
	if (_opl3Mode) {
		// The whole semitones of mod move the note and the next three bits choose the fine step.
		// Note 60 without a bend gives d = 53, so row 11 and block 4, the same as adlibPlayNote
		// finds.
		const int d = note + (mod >> 8) - 7;
		// Notes below the table take its first entry.
		const int index = d < 0 ? 0 : (d % 12 + 6) * 8 + ((mod >> 5) & 7);
		const byte block = (byte)((CLIP(d / 12, 0, 7) << 2) | 0x20);
		adlibWriteCached(0xA0 + channel, kFrequencyTable[index]);
		adlibWriteSecondary(0xA0 + channel, kFrequencyTable[index]);
		adlibWriteCached(0xB0 + channel, block);
		adlibWriteSecondary(0xB0 + channel, block);
		return;
	}
	_noteCode[channel] = (int16)(note * 128 + mod);
	// A new note drops the offset that a pitch envelope left on this channel.
	_pitchOffset[channel] = 0;
	adlibPlayNote(channel, _noteCode[channel]);
}

void MidiDriver_ADLIB::adlibPlayNote(int channel, int code) {
	int n = (int8)((code >> 7) - 4);
	if (n < 0)
		n = 0;
	// The octave is already in place for register 0xB0, whose block field starts at bit 2, so 4 is
	// one block and 28 the highest. Rows 3..14 are the normal ones: code 60 * 128 gives n = 56,
	// octave 16 and row 11.
	int octave = n > 95 ? 28 : (n / 12) * 4;
	int step = n % 12 + 3;
	const int fine = (code >> 4) & 7;

	const byte keyOn = _registerCache[0xB0 + channel];
	// While the key is on, a pitch just across an octave boundary is moved one block towards the
	// sounding one. With block bits 16 sounding, octave 20 and row 3 become octave 16 and row 15.
	// The tests keep the row within 0..17 and the octave within 0..28.
	if (keyOn & 0x20) {
		const int cachedOctave = keyOn & 0x1C;
		if (cachedOctave < octave && step <= 5) {
			step += 12;
			octave -= 4;
		} else if (step > 11 && cachedOctave > octave) {
			step -= 12;
			octave += 4;
		}
	}
	adlibWriteCached(0xA0 + channel, kFrequencyTable[step * 8 + fine]);
	adlibWriteCached(0xB0 + channel, (byte)(octave | 0x20));
}
