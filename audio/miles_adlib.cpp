/*
 * Plays packed MIDI messages on an OPL chip with instruments from a timbre bank.
 * MidiDriver_Miles_AdLib_create finds the bank, readMilesAdLibTimbres turns it into records, and
 * the driver keeps a copy. After open, send hands each message to a method that changes channel or
 * voice state, and updatePhysicalVoice turns that state into register writes. A note takes a
 * virtual voice first and then a physical one, over which prioritySort decides when none is free.
 * The two voice tables and each channel's currentActiveVoicesCount describe the same pairing, so
 * they have to change together.
 */
#include "audio/miles.h"

#include "common/endian.h"
#include "common/file.h"
#include "common/func.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"

namespace Audio {

namespace {

const int kIndexEntrySize = 6; // patch, bank, offset
const int kInstrumentSize = 14;

// Register offsets of the physical voices; 9 to 17 are the second register set of an OPL3.
const uint16 kModulatorOffset[18] = {0x000, 0x001, 0x002, 0x008, 0x009, 0x00A, 0x010, 0x011, 0x012,
                                     0x100, 0x101, 0x102, 0x108, 0x109, 0x10A, 0x110, 0x111, 0x112};
// A carrier lies 3 above the modulator of the same voice: voice 3 has 0x008 and 0x00B, so its
// level registers are 0x48 and 0x4B.
const uint16 kCarrierOffset[18] = {0x003, 0x004, 0x005, 0x00B, 0x00C, 0x00D, 0x013, 0x014, 0x015,
                                   0x103, 0x104, 0x105, 0x10B, 0x10C, 0x10D, 0x113, 0x114, 0x115};
const uint16 kChannelOffset[18] = {0x000, 0x001, 0x002, 0x003, 0x004, 0x005, 0x006, 0x007, 0x008,
                                   0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108};

// F-numbers in 1/16 semitones, a row a semitone. Bit 15 set: the entry belongs to the octave's
// own block; clear: to the block below.
const uint16 kFrequencyTable[192] = {
    0x02B2, 0x02B4, 0x02B7, 0x02B9, 0x02BC, 0x02BE, 0x02C1, 0x02C3,
    0x02C6, 0x02C9, 0x02CB, 0x02CE, 0x02D0, 0x02D3, 0x02D6, 0x02D8, // 0
    0x02DB, 0x02DD, 0x02E0, 0x02E3, 0x02E5, 0x02E8, 0x02EB, 0x02ED,
    0x02F0, 0x02F3, 0x02F6, 0x02F8, 0x02FB, 0x02FE, 0x0301, 0x0303, // 1
    0x0306, 0x0309, 0x030C, 0x030F, 0x0311, 0x0314, 0x0317, 0x031A,
    0x031D, 0x0320, 0x0323, 0x0326, 0x0329, 0x032B, 0x032E, 0x0331, // 2
    0x0334, 0x0337, 0x033A, 0x033D, 0x0340, 0x0343, 0x0346, 0x0349,
    0x034C, 0x034F, 0x0352, 0x0356, 0x0359, 0x035C, 0x035F, 0x0362, // 3
    0x0365, 0x0368, 0x036B, 0x036F, 0x0372, 0x0375, 0x0378, 0x037B,
    0x037F, 0x0382, 0x0385, 0x0388, 0x038C, 0x038F, 0x0392, 0x0395, // 4
    0x0399, 0x039C, 0x039F, 0x03A3, 0x03A6, 0x03A9, 0x03AD, 0x03B0,
    0x03B4, 0x03B7, 0x03BB, 0x03BE, 0x03C1, 0x03C5, 0x03C8, 0x03CC, // 5
    0x03CF, 0x03D3, 0x03D7, 0x03DA, 0x03DE, 0x03E1, 0x03E5, 0x03E8,
    0x03EC, 0x03F0, 0x03F3, 0x03F7, 0x03FB, 0x03FE, 0xFE01, 0xFE03, // 6
    0xFE05, 0xFE07, 0xFE08, 0xFE0A, 0xFE0C, 0xFE0E, 0xFE10, 0xFE12,
    0xFE14, 0xFE16, 0xFE18, 0xFE1A, 0xFE1C, 0xFE1E, 0xFE20, 0xFE21, // 7
    0xFE23, 0xFE25, 0xFE27, 0xFE29, 0xFE2B, 0xFE2D, 0xFE2F, 0xFE31,
    0xFE34, 0xFE36, 0xFE38, 0xFE3A, 0xFE3C, 0xFE3E, 0xFE40, 0xFE42, // 8
    0xFE44, 0xFE46, 0xFE48, 0xFE4A, 0xFE4C, 0xFE4F, 0xFE51, 0xFE53,
    0xFE55, 0xFE57, 0xFE59, 0xFE5C, 0xFE5E, 0xFE60, 0xFE62, 0xFE64, // 9
    0xFE67, 0xFE69, 0xFE6B, 0xFE6D, 0xFE6F, 0xFE72, 0xFE74, 0xFE76,
    0xFE79, 0xFE7B, 0xFE7D, 0xFE7F, 0xFE82, 0xFE84, 0xFE86, 0xFE89, // 10
    0xFE8B, 0xFE8D, 0xFE90, 0xFE92, 0xFE95, 0xFE97, 0xFE99, 0xFE9C,
    0xFE9E, 0xFEA1, 0xFEA3, 0xFEA5, 0xFEA8, 0xFEAA, 0xFEAD, 0xFEAF, // 11
};

// The share of a dual OPL2's two chips by panning: 2 × i, full from 63 on.
inline int panningScale(int i) {
	return i < 63 ? 2 * i : 127;
}

} // namespace

// Records read before a fault stay in the array, so its content counts only when the result is
// null.
const char *readMilesAdLibTimbres(const byte *data, uint32 size, Common::Array<MilesAdLibInstrument> &instruments) {
	static const char *const kEof = "MILES-ADLIB: unexpected EOF in instrument file";
	instruments.clear();
	if (!data || size < (uint32)kIndexEntrySize)
		return kEof;

	// The index ends with an entry whose first two bytes are 0xFF; every entry and every
	// instrument it points at must lie inside the data.
	uint32 count = 0;
	// A whole entry is checked before each step, so pos cannot pass size and size - pos cannot
	// wrap. The end mark needs just 2 bytes, hence the two separate checks.
	for (uint32 pos = 0;; pos += kIndexEntrySize) {
		if (size - pos < 2)
			return kEof;
		if (data[pos] == 0xFF && data[pos + 1] == 0xFF)
			break;
		if (size - pos < (uint32)kIndexEntrySize)
			return kEof;
		++count;
	}
	if (!count)
		return "MILES-ADLIB: no instruments in instrument file";

	for (uint32 i = 0; i < count; ++i) {
		const byte *entry = data + i * kIndexEntrySize;
		const uint32 offset = READ_LE_UINT32(entry + 2);
		// The first test keeps size - offset from wrapping. The length word is judged before 14
		// bytes are required, so a record of another size is reported as that and not as an early
		// end.
		if (offset > size || size - offset < 2)
			return kEof;
		if (READ_LE_UINT16(data + offset) != kInstrumentSize)
			return "MILES-ADLIB: unsupported instrument size";
		if (size - offset < (uint32)kInstrumentSize)
			return kEof;
		const byte *in = data + offset;
		MilesAdLibInstrument instrument;
		instrument.patchId = entry[0];
		instrument.bankId = entry[1];
		// Signed: 0xF4 is -12, an octave down.
		instrument.transposition = (int8)in[2];
		instrument.reg20op1 = in[3];
		instrument.reg40op1 = in[4];
		instrument.reg60op1 = in[5];
		instrument.reg80op1 = in[6];
		instrument.regE0op1 = in[7];
		instrument.regC0 = in[8];
		instrument.reg20op2 = in[9];
		instrument.reg40op2 = in[10];
		instrument.reg60op2 = in[11];
		instrument.reg80op2 = in[12];
		instrument.regE0op2 = in[13];
		instruments.push_back(instrument);
	}
	return nullptr;
}

// The instrument array must not change after this, because channels and voices hold pointers into
// it.
MidiDriver_Miles_AdLib::MidiDriver_Miles_AdLib(const Common::Array<MilesAdLibInstrument> &instruments)
    : _instruments(instruments), _opl(nullptr), _oplType(OPL::Config::kOpl2), _physicalFmVoicesCount(0),
      _virtualFmVoicesCount(0), _modeStereo(false), _milesVersion(2), _isOpen(false), _rotateVoices(true),
      _lastPhysicalVoice(0) {
	memset(_midiChannels, 0, sizeof(_midiChannels));
	memset(_virtualFmVoices, 0, sizeof(_virtualFmVoices));
	memset(_physicalFmVoices, 0, sizeof(_physicalFmVoices));
}

MidiDriver_Miles_AdLib::~MidiDriver_Miles_AdLib() {
	delete _opl;
}

int MidiDriver_Miles_AdLib::open() {
	if (_isOpen)
		return kMidiDriverAlreadyOpen;

	static const OPL::Config::OplType kTypes[] = {OPL::Config::kOpl3, OPL::Config::kDualOpl2, OPL::Config::kOpl2};
	for (OPL::Config::OplType type : kTypes) {
		_opl = createChip(type);
		if (_opl) {
			_oplType = type;
			break;
		}
	}
	if (!_opl)
		return -1;
	if (!_opl->init()) {
		delete _opl;
		_opl = nullptr;
		return -1;
	}

	const bool opl3 = _oplType == OPL::Config::kOpl3;
	// A dual OPL2 also counts 9, as its two chips play the same voices at different levels. The
	// surplus of virtual voices, 2 on an OPL3 and 7 elsewhere, lets notes wait without sounding.
	_physicalFmVoicesCount = opl3 ? 18 : 9;
	_virtualFmVoicesCount = opl3 ? 20 : 16;
	_modeStereo = opl3;
	_lastPhysicalVoice = _physicalFmVoicesCount;

	_isOpen = true;
	// The built-in values come first and the client's defaults go over them; both are in place
	// before the timer can call.
	resetData();
	applyControllerDefaults();
	_timerRate = getBaseTempo();
	// The base tempo is the timer's period in microseconds: 4000 gives 250 calls a second.
	_opl->start(new Common::Functor0Mem<void, MidiDriver_Miles_AdLib>(this, &MidiDriver_Miles_AdLib::onChipTimer),
	            (int)(1000000 / _timerRate));
	resetRegisters();
	return 0;
}

void MidiDriver_Miles_AdLib::close() {
	// The chip stops its callbacks before it goes.
	delete _opl;
	_opl = nullptr;
	// With this cleared, send and the source methods return before they reach the null chip.
	_isOpen = false;
}

void MidiDriver_Miles_AdLib::onChipTimer() {
	onTimer();
}

uint32 MidiDriver_Miles_AdLib::property(int prop, uint32 param) {
	if (prop == PROPERTY_MILES_VERSION) {
		if (param == 0xFFFF)
			return _milesVersion;
		// Any value but 3 selects version 2. open reads the version for the starting bend range,
		// so a later change affects only controller 6.
		_milesVersion = param == 3 ? 3 : 2;
		return 0;
	}
	return MidiDriver_Multisource::property(prop, param);
}

void MidiDriver_Miles_AdLib::resetData() {
	for (MilesAdLibChannel &c : _midiChannels) {
		c.bank = 0;
		c.instrument = nullptr;
		c.program = 0;
		c.pitchBend = 8192;
		// In semitones. Version 2 ignores controller 6, so there only a client default changes the
		// 12.
		c.pitchBendRange = _milesVersion == 3 ? 2 : 12;
		c.voiceProtection = 0;
		c.volume = 127;
		c.expression = 127;
		c.panning = 64;
		c.modulation = 0;
		c.sustain = 0;
		c.currentActiveVoicesCount = 0;
	}
	memset(_virtualFmVoices, 0, sizeof(_virtualFmVoices));
	memset(_physicalFmVoices, 0, sizeof(_physicalFmVoices));
}

void MidiDriver_Miles_AdLib::applyControllerDefaults() {
	// -1 means that no default was given and the channel keeps its value.
	const ControllerDefaults &d = _controllerDefaults;
	for (int i = 0; i < 16; ++i) {
		MilesAdLibChannel &c = _midiChannels[i];
		if (d.pitchBend != -1)
			c.pitchBend = (uint16)d.pitchBend;
		if (d.modulation != -1)
			c.modulation = (byte)d.modulation;
		if (d.volume != -1)
			c.volume = (byte)d.volume;
		if (d.panning != -1)
			c.panning = (byte)d.panning;
		if (d.expression != -1)
			c.expression = (byte)d.expression;
		if (d.pitchBendRange != -1)
			c.pitchBendRange = (byte)d.pitchBendRange;
		if (d.program[i] != -1)
			c.program = (byte)d.program[i];
	}
}

void MidiDriver_Miles_AdLib::resetRegisters() {
	const bool opl3 = _oplType == OPL::Config::kOpl3;
	// The mode is switched first because the second register set, used for voices 9 to 17, belongs
	// to OPL3 mode.
	if (opl3) {
		setRegister(0x105, 1); // OPL3 mode
		setRegister(0x104, 0); // no 4-operator voices
	}
	setRegister(0x01, opl3 ? 0 : 0x20); // wave select
	if (opl3)
		setRegister(0x101, 0);
	setRegister(0x02, 0);
	setRegister(0x03, 0);
	setRegister(0x04, 0x60); // timers masked
	setRegister(0x04, 0x80); // their flags reset
	setRegister(0x08, 0);
	setRegister(0xBD, 0xC0); // deep tremolo and vibrato, no rhythm

	static const struct {
		uint8 reg, value;
	} kOperatorResets[] = {{0x20, 0x01}, {0x40, 0x3F}, {0x60, 0xFF}, {0x80, 0x0F}};
	// 0x3F is the strongest attenuation, which silences the operators; the 0x60 and 0x80 values
	// set the fastest attack, decay and release. The loop after this one clears 0xB0 and with it
	// the key-on bits.
	for (const auto &r : kOperatorResets) {
		for (int p = 0; p < _physicalFmVoicesCount; ++p) {
			setRegister(r.reg + kModulatorOffset[p], r.value);
			setRegister(r.reg + kCarrierOffset[p], r.value);
		}
	}
	for (uint8 reg : {0xA0, 0xB0, 0xC0}) {
		for (int p = 0; p < _physicalFmVoicesCount; ++p)
			setRegister(reg + kChannelOffset[p], 0);
	}
	for (int p = 0; p < _physicalFmVoicesCount; ++p) {
		setRegister(0xE0 + kModulatorOffset[p], 0);
		setRegister(0xE0 + kCarrierOffset[p], 0);
	}
}

// Numbers from 0x100 go to the second port pair: 0x105 is written as register 0x05 through 0x222.
// On a dual OPL2 that pair is the second chip, which gets a copy of each write below 0x100 so that
// both stay alike.
void MidiDriver_Miles_AdLib::setRegister(int reg, int value) {
	if (reg < 0x100) {
		_opl->write(0x220, reg);
		_opl->write(0x221, value);
		if (_oplType == OPL::Config::kDualOpl2) {
			_opl->write(0x222, reg);
			_opl->write(0x223, value);
		}
	} else {
		_opl->write(0x222, reg & 0xFF);
		_opl->write(0x223, value);
	}
}

// For a dual OPL2 only, since it writes to both port pairs whatever the chip is.
void MidiDriver_Miles_AdLib::setRegisterStereo(uint8 reg, uint8 valueFirst, uint8 valueSecond) {
	_opl->write(0x220, reg);
	_opl->write(0x221, valueFirst);
	_opl->write(0x222, reg);
	_opl->write(0x223, valueSecond);
}

void MidiDriver_Miles_AdLib::send(int8 source, uint32 b) {
	if (source != -1 && source != 0)
		return;
	if (!_isOpen)
		return;

	// The status is the lowest byte: 0x00403C91 is a note on for channel 1 with note 0x3C and
	// velocity 0x40.
	const byte command = b & 0xF0;
	const byte channel = b & 0x0F;
	const byte op1 = (b >> 8) & 0xFF;
	const byte op2 = (b >> 16) & 0xFF;

	switch (command) {
		case 0x80:
			noteOff(channel, op1);
			break;
		case 0x90:
			noteOn(channel, op1, op2);
			break;
		case 0xB0:
			controlChange(channel, op1, op2);
			break;
		case 0xC0:
			programChange(channel, op1);
			break;
		case 0xE0:
			pitchBendChange(channel, op1, op2);
			break;
		// Aftertouch is accepted but has no effect.
		case 0xA0:
		case 0xD0:
			break;
		case 0xF0:
			warning("MILES-ADLIB: SysEx: %x", b);
			break;
		default:
			warning("MILES-ADLIB: Unknown event %02x", command);
			break;
	}
}

void MidiDriver_Miles_AdLib::metaEvent(int8 source, byte type, const byte *, uint16) {
	// 0x2F is the end of a track.
	if (type == 0x2F && source == 0)
		releaseSource(0);
}

void MidiDriver_Miles_AdLib::releaseSource(uint8 source) {
	// The pedals are lifted first, because with a pedal down a note off would only mark its voice
	// as sustained. The defaults come last, over whatever the source left in the channels.
	if (source == 0 && _isOpen) {
		for (byte channel = 0; channel < 16; ++channel)
			controlChange(channel, 64, 0);
	}
	MidiDriver_Multisource::releaseSource(source);
	if (source == 0)
		applyControllerDefaults();
}

void MidiDriver_Miles_AdLib::stopSourceNotes(uint8 source, uint8 channel) {
	// 0xFF stands for all sources and, below, for all channels. Voices are released directly here,
	// so a held pedal does not keep them, unlike with controller 123.
	if ((source != 0 && source != 0xFF) || !_isOpen)
		return;
	for (int v = 0; v < _virtualFmVoicesCount; ++v) {
		const MilesAdLibVirtualVoice &voice = _virtualFmVoices[v];
		if (voice.inUse && (channel == 0xFF || voice.midiChannel == channel))
			releaseVirtualVoice(v);
	}
}

void MidiDriver_Miles_AdLib::updateSourceVolume(uint8 source) {
	if ((source != 0 && source != 0xFF) || !_isOpen)
		return;
	for (int v = 0; v < _virtualFmVoicesCount; ++v) {
		// A waiting voice needs no write: its level is worked out when it gets a physical voice.
		if (_virtualFmVoices[v].inUse && _virtualFmVoices[v].isPhysical)
			updatePhysicalVoice(v, true, kGroupVolume);
	}
}

const MilesAdLibInstrument *MidiDriver_Miles_AdLib::searchInstrument(byte bank, byte patch) const {
	// If the bank lists a pair twice, the first entry wins.
	for (const MilesAdLibInstrument &i : _instruments) {
		if (i.bankId == bank && i.patchId == patch)
			return &i;
	}
	return nullptr;
}

// Going round the chip usually gives a released voice time to fade before it is used again. Voices
// that prioritySort passes on do not move the starting point.
int MidiDriver_Miles_AdLib::searchFreePhysicalVoice() {
	const int count = _physicalFmVoicesCount;
	// After the one allocated last, wrapping to 0 (also from the start value, the count).
	int p = _rotateVoices ? _lastPhysicalVoice + 1 : 0;
	for (int i = 0; i < count; ++i, ++p) {
		if (p >= count)
			p = 0;
		if (!_physicalFmVoices[p].inUse) {
			_lastPhysicalVoice = p;
			return p;
		}
	}
	return -1;
}

void MidiDriver_Miles_AdLib::noteOn(byte channel, byte note, byte velocity) {
	if (velocity == 0) {
		noteOff(channel, note);
		return;
	}

	// On channel 9 each note is an instrument of its own, with bank 127 and the note as patch. The
	// other channels use the one from their last successful program change, which is null until
	// there is one.
	const MilesAdLibInstrument *instrument =
	    channel == 9 ? searchInstrument(127, note) : _midiChannels[channel].instrument;
	if (!instrument) {
		warning("MILES-ADLIB: noteOn: invalid instrument");
		return;
	}

	int v = 0;
	while (v < _virtualFmVoicesCount && _virtualFmVoices[v].inUse)
		++v;
	if (v == _virtualFmVoicesCount)
		return; // every virtual voice is busy: the note is dropped

	MilesAdLibVirtualVoice &voice = _virtualFmVoices[v];
	voice.inUse = true;
	voice.midiChannel = channel;
	voice.instrument = instrument;
	// noteOff looks for the number as received, which for percussion differs from the note that
	// sounds.
	voice.playedNote = note;
	if (channel == 9) {
		// A percussion instrument plays its own note.
		voice.note = (byte)instrument->transposition;
		voice.transposition = 0;
	} else {
		voice.note = note;
		voice.transposition = instrument->transposition;
	}
	// Velocity counts in 16 steps of 3: 64 gives 82 + 3 * 8 = 106, and 127 gives 82 + 3 * 15 =
	// 127.
	voice.velocityLevel = (byte)(82 + 3 * (velocity >> 3));
	// A middle value: prioritySort lowers it for ordinary channels and replaces it with one near
	// 0xFFFF for protected ones.
	voice.priority = 0x7FFF;
	voice.sustained = false;
	voice.isPhysical = false;

	const int p = searchFreePhysicalVoice();
	// The sort may take a physical voice from another note. If it does not, this note stays silent
	// until a later sort favours it; a voice freed by a note off is not passed to a waiting note.
	if (p < 0) {
		prioritySort();
		return;
	}
	// The pairing is recorded before the registers are written, because updatePhysicalVoice
	// ignores a voice that is not physical.
	_midiChannels[channel].currentActiveVoicesCount++;
	voice.isPhysical = true;
	voice.physicalVoice = (byte)p;
	_physicalFmVoices[p].inUse = true;
	_physicalFmVoices[p].virtualVoice = (byte)v;
	updatePhysicalVoice(v, true, kGroupAll);
}

// Ends each voice that plays this note on the channel, so one note off ends a note struck twice.
// With the pedal at 64 or more the voices sound on until releaseSustain.
void MidiDriver_Miles_AdLib::noteOff(byte channel, byte note) {
	for (int v = 0; v < _virtualFmVoicesCount; ++v) {
		MilesAdLibVirtualVoice &voice = _virtualFmVoices[v];
		if (!voice.inUse || voice.midiChannel != channel || voice.playedNote != note)
			continue;
		if (_midiChannels[channel].sustain < 64)
			releaseVirtualVoice(v);
		else
			voice.sustained = true;
	}
}

void MidiDriver_Miles_AdLib::releaseVirtualVoice(int v) {
	MilesAdLibVirtualVoice &voice = _virtualFmVoices[v];
	// The key off has to be written while isPhysical is still set. A waiting voice has nothing on
	// the chip and is not in the channel's count, so it skips this part.
	if (voice.isPhysical) {
		updatePhysicalVoice(v, false, kGroupFrequency);
		_physicalFmVoices[voice.physicalVoice].inUse = false;
		MilesAdLibChannel &c = _midiChannels[voice.midiChannel];
		assert(c.currentActiveVoicesCount);
		c.currentActiveVoicesCount--;
	}
	voice.inUse = false;
	voice.isPhysical = false;
}

// The caller has to store a pedal value below 64 first; otherwise noteOff would just mark the
// voices as sustained again.
void MidiDriver_Miles_AdLib::releaseSustain(byte channel) {
	for (int v = 0; v < _virtualFmVoicesCount; ++v) {
		const MilesAdLibVirtualVoice &voice = _virtualFmVoices[v];
		if (voice.inUse && voice.midiChannel == channel && voice.sustained)
			noteOff(channel, voice.playedNote);
	}
}

// Brings priorities up to date and then gives physical voices to waiting notes that rank at least
// as high. An ordinary voice loses its channel's active count at each sort, so older notes and
// busy channels sink: with 5 active, 0x7FFF becomes 0x7FFA and then 0x7FF5, down to 0. A protected
// channel's value is set afresh, here to 0xFFFA, and does not sink from sort to sort.
void MidiDriver_Miles_AdLib::prioritySort() {
	int inUse = 0;
	for (int v = 0; v < _virtualFmVoicesCount; ++v) {
		MilesAdLibVirtualVoice &voice = _virtualFmVoices[v];
		if (!voice.inUse)
			continue;
		++inUse;
		const MilesAdLibChannel &c = _midiChannels[voice.midiChannel];
		if (c.voiceProtection < 64)
			voice.priority = (uint16)MAX<int>((int)voice.priority - c.currentActiveVoicesCount, 0);
		else
			voice.priority = (uint16)(0xFFFF - c.currentActiveVoicesCount);
	}

	// A pass makes one exchange or ends the sort. The voice that loses is released for good and
	// does not go back to waiting, so the number in use bounds the passes.
	for (int pass = 0; pass < inUse; ++pass) {
		int lowest = -1, highest = -1;
		for (int v = 0; v < _virtualFmVoicesCount; ++v) {
			const MilesAdLibVirtualVoice &voice = _virtualFmVoices[v];
			if (!voice.inUse)
				continue;
			// Equal priorities: the later voice wins in both searches.
			if (voice.isPhysical) {
				if (lowest < 0 || voice.priority <= _virtualFmVoices[lowest].priority)
					lowest = v;
			} else if (highest < 0 || voice.priority >= _virtualFmVoices[highest].priority) {
				highest = v;
			}
		}
		if (lowest < 0 || highest < 0)
			return;
		const uint16 highestPriority = _virtualFmVoices[highest].priority;
		// A tie goes to the waiting note, so a new note can displace one of equal priority. A
		// waiting note that has sunk to 0 gets nothing.
		if (highestPriority == 0 || highestPriority < _virtualFmVoices[lowest].priority)
			return;

		assert(_virtualFmVoices[lowest].isPhysical);
		assert(!_virtualFmVoices[highest].isPhysical);
		const byte p = _virtualFmVoices[lowest].physicalVoice;
		// This writes the key off, without which the key on below would not start a new attack.
		releaseVirtualVoice(lowest);

		MilesAdLibVirtualVoice &voice = _virtualFmVoices[highest];
		_midiChannels[voice.midiChannel].currentActiveVoicesCount++;
		voice.isPhysical = true;
		voice.physicalVoice = p;
		_physicalFmVoices[p].inUse = true;
		_physicalFmVoices[p].virtualVoice = (byte)highest;
		updatePhysicalVoice(highest, true, kGroupAll);
	}
}

// The channel's state is stored first, and the register groups it affects are rewritten at the end
// for voices that already sound. Controllers that matter only later, such as bank, protection and
// pedal, leave groups at 0.
void MidiDriver_Miles_AdLib::controlChange(byte channel, byte controller, byte value) {
	MilesAdLibChannel &c = _midiChannels[channel];
	uint16 groups = 0;
	switch (controller) {
		case 1:
			c.modulation = value;
			groups = kGroupOperator20;
			break;
		case 6:
			if (_milesVersion == 3)
				c.pitchBendRange = value;
			break;
		case 7:
			c.volume = value;
			groups = kGroupVolume;
			break;
		case 10:
			c.panning = value;
			// An OPL3 pans with the output bits beside the connection. On a dual OPL2 panning is
			// part of the level and is taken in with the next volume write.
			if (_modeStereo)
				groups = kGroupConnection;
			break;
		case 11:
			c.expression = value;
			groups = kGroupVolume;
			break;
		case 64:
			c.sustain = value;
			if (value <= 63)
				releaseSustain(channel);
			break;
		case 112:
			c.voiceProtection = value;
			break;
		// Takes effect with the next program change, which looks up the instrument.
		case 114:
			c.bank = value;
			break;
		case 121:
			// The pedal is cleared before releaseSustain, which depends on it. Volume, panning,
			// bank, program and bend range are kept.
			c.sustain = 0;
			releaseSustain(channel);
			c.modulation = 0;
			c.expression = 127;
			c.pitchBend = 8192;
			groups = kGroupOperator20 | kGroupVolume | kGroupFrequency;
			break;
		// Goes through noteOff, so notes under a held pedal sound on until it is lifted.
		case 123:
			for (int v = 0; v < _virtualFmVoicesCount; ++v) {
				const MilesAdLibVirtualVoice &voice = _virtualFmVoices[v];
				if (voice.inUse && voice.midiChannel == channel)
					noteOff(channel, voice.playedNote);
			}
			break;
		default:
			break;
	}
	if (groups)
		updateChannelVoices(channel, groups);
}

void MidiDriver_Miles_AdLib::programChange(byte channel, byte program) {
	if (channel != 9 && _programMap)
		program = _programMap[program & 0x7F];
	MilesAdLibChannel &c = _midiChannels[channel];
	const MilesAdLibInstrument *instrument = searchInstrument(c.bank, program);
	// An unknown instrument leaves the channel with the one it had. Notes already sounding also
	// keep theirs, as each voice has its own pointer.
	if (!instrument) {
		warning("MILES-ADLIB: unknown instrument requested (%d, %d)", c.bank, program);
		return;
	}
	c.instrument = instrument;
	c.program = program;
}

void MidiDriver_Miles_AdLib::pitchBendChange(byte channel, byte low, byte high) {
	if ((low & 0x80) || (high & 0x80)) {
		warning("MILES-ADLIB: invalid pitch bend change");
		return;
	}
	// Two 7-bit halves: high 64 and low 0 give 8192, the centre, and the top is 16383.
	_midiChannels[channel].pitchBend = (uint16)(high * 128 + low);
	updateChannelVoices(channel, kGroupFrequency);
}

void MidiDriver_Miles_AdLib::updateChannelVoices(byte channel, uint16 groups) {
	for (int v = 0; v < _virtualFmVoicesCount; ++v) {
		const MilesAdLibVirtualVoice &voice = _virtualFmVoices[v];
		if (voice.inUse && voice.isPhysical && voice.midiChannel == channel)
			updatePhysicalVoice(v, true, groups);
	}
}

// The low six bits attenuate, from 0 for loudest to 63 for silent, so the loudness 63 - total is
// what gets scaled. A total of 16 stays 16 at scale 127, becomes 63 - 47 * 64 / 127 = 40 at scale
// 64 and 63 at scale 0. The upper two bits, the key-scale level, pass unchanged. A scale above 127
// would spoil them.
uint8 MidiDriver_Miles_AdLib::scaledLevel(uint8 reg, int scale) const {
	const int total = reg & 0x3F;
	return (uint8)((reg & 0xC0) | (63 - (63 - total) * scale / 127));
}

// The groups are written in a fixed order with the frequency last, because its key-on bit starts
// the note and the other registers have to be ready by then.
void MidiDriver_Miles_AdLib::updatePhysicalVoice(int v, bool keyOn, uint16 groups) {
	MilesAdLibVirtualVoice &voice = _virtualFmVoices[v];
	if (!voice.isPhysical)
		return;
	PhysicalVoice &physical = _physicalFmVoices[voice.physicalVoice];
	const int mod = kModulatorOffset[voice.physicalVoice];
	const int car = kCarrierOffset[voice.physicalVoice];
	const int reg = kChannelOffset[voice.physicalVoice];
	const MilesAdLibInstrument &in = *voice.instrument;
	const MilesAdLibChannel &c = _midiChannels[voice.midiChannel];

	if (groups & kGroupOperator20) {
		// Modulation works as a switch at 64 that adds the chip's vibrato bit; an instrument with
		// that bit of its own keeps it at any value.
		const uint8 vibrato = c.modulation >= 64 ? 0x40 : 0;
		setRegister(0x20 + mod, in.reg20op1 | vibrato);
		setRegister(0x20 + car, in.reg20op2 | vibrato);
	}

	if (groups & kGroupVolume) {
		// The steps up by 1 make up for dividing by 128, so that full settings reach 127, while 0
		// stays 0. Volume 100, expression 127 and velocity level 106 give 99, then 106 * 100 >> 7
		// = 82, then 83.
		int level = (c.volume * c.expression) >> 7;
		if (level) {
			level = (voice.velocityLevel * (level + 1)) >> 7;
			if (level)
				++level;
		}
		// scaledLevel needs at most 127, whatever the source volume makes of the level.
		level = MIN<int>((int)applySourceVolume(0, (uint32)level), 127);

		// With bit 0 set the modulator is heard too and has to follow the level. Otherwise its
		// level shapes the tone, so it is written as the instrument has it.
		const bool additive = in.regC0 & 1;
		if (_oplType == OPL::Config::kDualOpl2) {
			// Each chip's share of the panning; out-of-range values pan fully.
			const int panning = MIN<int>(c.panning, 127);
			// Panning 100 at level 100 gives 127 * 100 >> 7 = 99, then 100, on the first chip, and
			// 54 * 100 >> 7 = 42, then 43, on the second. At the centre, 64, both shares are full.
			int first = panningScale(panning) * level >> 7;
			int second = panningScale(127 - panning) * level >> 7;
			if (first)
				++first;
			if (second)
				++second;
			setRegisterStereo(0x40 + car, scaledLevel(in.reg40op2, first), scaledLevel(in.reg40op2, second));
			if (additive)
				setRegisterStereo(0x40 + mod, scaledLevel(in.reg40op1, first), scaledLevel(in.reg40op1, second));
			else
				setRegister(0x40 + mod, in.reg40op1);
		} else {
			setRegister(0x40 + car, scaledLevel(in.reg40op2, level));
			setRegister(0x40 + mod, additive ? scaledLevel(in.reg40op1, level) : in.reg40op1);
		}
	}

	if (groups & kGroupEnvelope) {
		setRegister(0x60 + mod, in.reg60op1);
		setRegister(0x60 + car, in.reg60op2);
		setRegister(0x80 + mod, in.reg80op1);
		setRegister(0x80 + car, in.reg80op2);
	}

	if (groups & kGroupWaveform) {
		setRegister(0xE0 + mod, in.regE0op1);
		setRegister(0xE0 + car, in.regE0op2);
	}

	if (groups & kGroupConnection) {
		uint8 value = in.regC0;
		// An OPL3 voice needs at least one of the two output bits to be heard. Panning from 28 to
		// 99 sets both, and the values on either side set one.
		if (_modeStereo) {
			if (c.panning < 28)
				value |= 0x20;
			else if (c.panning <= 99)
				value |= 0x30;
			else
				value |= 0x10;
		}
		setRegister(0xC0 + reg, value);
	}

	if (groups & kGroupFrequency) {
		if (!keyOn) {
			// Clears just the key-on bit 0x20. The block and the upper F-number bits stay, so the
			// note fades out at its own pitch.
			setRegister(0xB0 + reg, physical.keyOnFrequencyHigh & 0x1F);
			return;
		}
		// Notes outside 0 to 95 move by whole octaves and keep their name: 5 - 12 = -7 becomes 5,
		// and 110 - 12 = 98 becomes 86.
		int note = voice.note + voice.transposition - 12;
		if (note < 0)
			note += 12 * ((-note + 11) / 12);
		if (note > 95)
			note -= 12 * ((note - 95 + 11) / 12);

		// 1/16 semitones, computed in 16 bits as the driver always did.
		const int bend = ((int)c.pitchBend - 8192) >> 5;
		const int16 sum = (int16)(uint16)(bend * c.pitchBendRange + note * 256 + 8);
		int pitch = sum >> 4;
		// Whole octaves (192 steps) up or down into the table's eight.
		if (pitch < 0)
			pitch += 192 * ((-pitch + 191) / 192);
		if (pitch > 1535)
			pitch -= 192 * ((pitch - 1535 + 191) / 192);

		// Pitch 768 is semitone 48, so octave 4, row 0, column 0. That entry, 0x02B2, has bit 15
		// clear and goes to block 3.
		const int semitones = pitch >> 4;
		const int octave = semitones / 12;
		const uint16 entry = kFrequencyTable[(semitones % 12) * 16 + (pitch & 15)];
		int fnum = entry & 0x3FF;
		int block = (entry & 0x8000) ? octave : octave - 1;
		if (block < 0) {
			// No block below 0: the F-number an octave down.
			fnum >>= 1;
			block = 0;
		}
		// Bits 0 and 1 are the top of the F-number, bits 2 to 4 the block and 0x20 the key on:
		// F-number 0x2B2 in block 3 gives 0x2E.
		const uint8 high = (uint8)(((fnum >> 8) & 0x03) | (block << 2) | 0x20);
		// The low byte goes first, so the pitch is complete when the second write keys the note
		// on.
		setRegister(0xA0 + reg, fnum & 0xFF);
		setRegister(0xB0 + reg, high);
		physical.keyOnFrequencyHigh = high;
	}
}

namespace {

// The whole of a stream from its position; false on a short read.
bool readWhole(Common::SeekableReadStream &stream, Common::Array<byte> &out) {
	const int64 size = stream.size() - stream.pos();
	// The upper limit keeps the size within what the 32-bit casts below can hold.
	if (size < 0 || size > 0x7FFFFFFF)
		return false;
	out.resize((uint32)size);
	// An empty stream counts as read; readMilesAdLibTimbres then reports the early end.
	return size == 0 || stream.read(out.data(), (uint32)size) == (uint32)size;
}

} // namespace

MidiDriver_Multisource *MidiDriver_Miles_AdLib_create(const Common::Path &filenameAdLib,
                                                      const Common::Path &filenameOPL3,
                                                      Common::SeekableReadStream *streamAdLib,
                                                      Common::SeekableReadStream *streamOPL3) {
	// Whether an OPL3 can be emulated sets the order for files and streams alike. The other bank
	// is a fallback, so either one is enough to play.
	const bool preferOpl3 = OPL::Config::detect(OPL::Config::kOpl3) != -1;

	Common::SeekableReadStream *stream;
	if (preferOpl3)
		stream = streamOPL3 ? streamOPL3 : streamAdLib;
	else
		stream = streamAdLib ? streamAdLib : streamOPL3;

	const Common::Path &preferred = preferOpl3 ? filenameOPL3 : filenameAdLib;
	const Common::Path &other = preferOpl3 ? filenameAdLib : filenameOPL3;
	const Common::Path *filename = nullptr;
	if (!preferred.empty() && Common::File::exists(preferred))
		filename = &preferred;
	else if (!other.empty() && Common::File::exists(other))
		filename = &other;

	Common::Array<byte> data;
	// A file that exists wins over a stream. The last three branches differ only in which names
	// the message gives.
	if (filename) {
		Common::File file;
		if (!file.open(*filename))
			error("MILES-ADLIB: could not open timbre file (%s)", filename->toString().c_str());
		if (!readWhole(file, data))
			error("MILES-ADLIB: error while reading timbre file (%s)", filename->toString().c_str());
	} else if (stream) {
		if (!readWhole(*stream, data))
			error("MILES-ADLIB: error while reading timbre stream");
	} else if (!filenameAdLib.empty() && !filenameOPL3.empty()) {
		error("MILES-ADLIB: could not open timbre file (%s or %s)", filenameAdLib.toString().c_str(),
		      filenameOPL3.toString().c_str());
	} else if (!filenameAdLib.empty() || !filenameOPL3.empty()) {
		error("MILES-ADLIB: could not open timbre file (%s)",
		      (filenameAdLib.empty() ? filenameOPL3 : filenameAdLib).toString().c_str());
	} else {
		error("MILES-ADLIB: timbre filenames nor timbre stream were passed");
	}

	Common::Array<MilesAdLibInstrument> instruments;
	if (const char *failure = readMilesAdLibTimbres(data.data(), data.size(), instruments))
		error("%s", failure);
	return new MidiDriver_Miles_AdLib(instruments);
}

} // namespace Audio
