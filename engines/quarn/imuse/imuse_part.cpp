// One MIDI channel of a playing sound, and the instruments it plays.

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/saveload/serializer.h"

#include <cstring>

namespace Quarn {

// Instruments.

namespace {

// Turns the state of one MIDI channel into calls on a driver channel. An Instrument owns one
// object of the classes below, with _type telling which, and that object can send itself to a
// channel or rebuild itself in another Instrument. A Part stores its own settings beside effective
// ones that fold in the player's, so a setter stores, recomputes and then forwards if _mc is set.
// Without a channel the values just wait, and sendAll() pushes the whole state later. A part needs
// init(), then _chan, then setup(), and uninit() gives its channel back and unlinks it.
class Instrument_Program : public InstrumentInternal {
public:
	Instrument_Program(byte program, byte bank, bool mt32, bool nativeMT32)
	    : _program(program), _bank(bank), _mt32(mt32), _nativeMT32(nativeMT32) {}
	void send(MidiChannel *mc) override {
		if (_program > 127)
			return;
		// An MT-32 program bound for a device that is not an MT-32 is translated first; a result
		// of 128 or more means no counterpart, and no program change goes out.
		byte program = _program;
		if (!_nativeMT32 && _mt32)
			program = imuseMt32ToGm(program);
		// The bank must be selected before the program change to apply to it, and it goes back to
		// 0 afterwards so that later program changes on this channel do not inherit it.
		if (_bank)
			mc->selectBank(_bank);
		if (program < 128)
			mc->programChange(program);
		if (_bank)
			mc->selectBank(0);
	}
	void copy_to(Instrument *dest) override {
		if (_program > 127) {
			dest->clear();
			return;
		}
		dest->program(_program, _bank, _mt32);
	}
	// When sound and device are of the same kind the number is usable as it is. Otherwise it
	// counts as valid only if the translation table yields a number below 128.
	bool is_valid() override {
		if (_program > 127)
			return false;
		if (_mt32 == _nativeMT32)
			return true;
		if (_nativeMT32)
			return imuseGmToMt32(_program) < 128;
		return imuseMt32ToGm(_program) < 128;
	}

	byte _program, _bank;
	bool _mt32, _nativeMT32;
};

// A fixed-size instrument block that is passed to the driver unread, with kTag naming its format.
// The constructor copies kSize bytes, so the source must hold at least that many.
template<uint32 kTag, int kSize>
class InstrumentData : public InstrumentInternal {
public:
	explicit InstrumentData(const byte *data) { memcpy(_data, data, kSize); }
	void send(MidiChannel *mc) override { mc->sysEx_customInstrument(kTag, _data, kSize); }
	void copy_to(Instrument *dest) override {
		if (kTag == makeTag('A', 'D', 'L', ' '))
			dest->adlib(_data);
		else
			dest->pcspk(_data);
	}
	bool is_valid() override { return true; }

	byte _data[kSize];
};

typedef InstrumentData<makeTag('A', 'D', 'L', ' '), 30> Instrument_AdLib;
typedef InstrumentData<makeTag('S', 'P', 'K', ' '), 23> Instrument_PcSpk;

// Maps a timbre name to a substitute program. Names are padded with spaces to ten characters
// because the lookup compares exactly ten bytes.
struct TimbreProgram {
	const char name[11];
	byte program;
};

const TimbreProgram kRolandTimbres[] = {
    {"badspit   ", 62}, {"Big Drum  ", 116}, {"burp      ", 58}, {"foghorn   ", 60}, {"glop      ", 39},
    {"LeshBass  ", 33}, {"ML explosn", 127}, {"ReggaeBass", 32}, {"rumble    ", 89}, {"SdTrk Bend", 97},
    {"spitting  ", 62}, {"Swell 1   ", 95},  {"Swell 2   ", 95}, {"thnderclap", 127}};

// Returns 255 for an unknown name; callers test against 128, so the programs in the table must
// stay below that.
int timbreProgram(const char *name) {
	for (const TimbreProgram &t : kRolandTimbres)
		if (!memcmp(t.name, name, 10))
			return t.program;
	return 255;
}

// Keeps the raw message for a real MT-32 and the timbre name for other devices, which get the
// substitute program from the table instead. An empty _name marks a timbre that cannot be played
// there.
class Instrument_Roland : public InstrumentInternal {
public:
	enum { kSize = 254 };
	// loaded: the message comes from a saved game, which reports an unknown timbre quietly.
	Instrument_Roland(const byte *message, uint32 length, bool nativeMT32, bool loaded = false)
	    : _nativeMT32(nativeMT32) {
		// Whatever the message holds, up to 254 bytes; the rest reads as zeros.
		memset(_data, 0, sizeof(_data));
		memcpy(_data, message, MIN<uint32>(length, kSize));
		// The name is the ten bytes from offset 7 of the message. _data is zeroed beforehand, so a
		// short message gives a short or empty name, not stray memory.
		memcpy(_name, _data + 7, 10);
		_name[10] = 0;
		if (!_nativeMT32 && timbreProgram(_name) >= 128) {
			if (loaded)
				debug(2, "MT-32 custom instrument \"%s\" not supported", _name);
			else
				debug(0, "MT-32 instrument \"%s\" not supported yet", _name);
			// Only the separate copy of the name is blanked. _data stays whole, so copying or
			// saving the instrument still passes on the full message.
			_name[0] = 0;
		}
	}
	void send(MidiChannel *mc) override {
		if (_nativeMT32) {
			mc->sysEx_customInstrument(makeTag('R', 'O', 'L', ' '), _data, kSize);
			return;
		}
		if (!_name[0])
			return;
		const int program = timbreProgram(_name);
		if (program < 128)
			mc->programChange((byte)program);
	}
	void copy_to(Instrument *dest) override { dest->roland(_data, kSize); }
	bool is_valid() override { return _nativeMT32 || _name[0]; }

	byte _data[kSize];
	char _name[11];
	bool _nativeMT32;
};

// Reads exactly as many bytes as the type's _data holds, the same size the saving branch writes.
// The caller owns the new object.
template<typename T>
T *loadData(Common::Serializer &s) {
	byte data[sizeof(T::_data)] = {};
	s.syncBytes(data, sizeof(data));
	return new T(data);
}

} // namespace

// Writes a type byte followed by a body whose layout depends on it. Loading must read the same
// fields in the same order, or everything after this instrument in the stream shifts.
bool Instrument::saveLoad(Common::Serializer &s) {
	if (s.isSaving()) {
		s.syncAsByte(_type);
		if (_type == itOldProgram) {
			// Its own one-byte form, so that it reads back as it was written.
			s.syncAsByte(static_cast<Instrument_Program *>(_instrument)->_program);
		} else if (_type == itProgram) {
			Instrument_Program *p = static_cast<Instrument_Program *>(_instrument);
			s.syncAsByte(p->_program);
			s.syncAsByte(p->_bank);
			s.syncAsByte(p->_mt32);
			s.syncAsByte(p->_nativeMT32);
		} else if (_type == itAdLib) {
			s.syncBytes(static_cast<Instrument_AdLib *>(_instrument)->_data, sizeof(Instrument_AdLib::_data));
		} else if (_type == itRoland) {
			s.syncBytes(static_cast<Instrument_Roland *>(_instrument)->_data, Instrument_Roland::kSize);
		} else if (_type == itPcSpk) {
			s.syncBytes(static_cast<Instrument_PcSpk *>(_instrument)->_data, sizeof(Instrument_PcSpk::_data));
		}
		return true;
	}

	// Leaves _type at itNone while the body is read, so an unknown type leaves an empty instrument
	// behind. _type is set at the end, once the object exists.
	clear();
	byte type = itNone;
	s.syncAsByte(type);
	switch (type) {
		case itNone:
			break;
		case itProgram: {
			byte program = 0, bank = 0;
			bool mt32 = false;
			s.syncAsByte(program);
			s.syncAsByte(bank, 123);
			s.syncAsByte(mt32);
			// Starts out equal to mt32, so a sync that leaves the value untouched means that sound
			// and device are of the same kind.
			bool nativeMT32 = mt32;
			s.syncAsByte(nativeMT32, 122);
			_instrument = new Instrument_Program(program, bank, mt32, nativeMT32);
			break;
		}
		case itAdLib:
			_instrument = loadData<Instrument_AdLib>(s);
			break;
		case itRoland: {
			byte data[Instrument_Roland::kSize] = {};
			s.syncBytes(data, sizeof(data));
			_instrument = new Instrument_Roland(data, sizeof(data), _nativeMT32, true);
			break;
		}
		case itPcSpk:
			_instrument = loadData<Instrument_PcSpk>(s);
			break;
		// The short form holds only the program number; bank 1 and the two false flags are
		// supplied here. _type stays itOldProgram, which makes the next save use the short form
		// again.
		case itOldProgram: {
			byte program = 0;
			s.syncAsByte(program);
			_instrument = new Instrument_Program(program, 1, false, false);
			break;
		}
		default:
			refuseLoad(s, Common::String::format("an instrument of type %d", type));
			return false;
	}
	_type = type;
	return true;
}

// Frees the object but leaves _nativeMT32 alone, so the device kind given in Part::init() holds
// for each later instrument.
void Instrument::clear() {
	delete _instrument;
	_instrument = nullptr;
	_type = itNone;
}

// A number above 127 still removes the old instrument and leaves none in its place.
void Instrument::program(byte program, byte bank, bool mt32) {
	clear();
	if (program > 127)
		return;
	_type = itProgram;
	_instrument = new Instrument_Program(program, bank, mt32, _nativeMT32);
}

// The old instrument is deleted before data is read, so data must not point into this same
// instrument. Null just clears it. pcspk() and roland() follow the same rules.
void Instrument::adlib(const byte *data) {
	clear();
	if (!data)
		return;
	_type = itAdLib;
	_instrument = new Instrument_AdLib(data);
}

void Instrument::pcspk(const byte *data) {
	clear();
	if (!data)
		return;
	_type = itPcSpk;
	_instrument = new Instrument_PcSpk(data);
}

void Instrument::roland(const byte *message, uint32 length) {
	clear();
	if (!message)
		return;
	_type = itRoland;
	_instrument = new Instrument_Roland(message, length, _nativeMT32);
}

// Parts.

void Part::init(bool nativeMT32) {
	_player = nullptr;
	_next = _prev = nullptr;
	_mc = nullptr;
	_instrument.setNativeMT32(nativeMT32);
}

// Resets the part to defaults under the given player. _chan has to be set already, because the
// percussion test reads it.
void Part::setup(Player *player) {
	_player = player;
	// Channels count from 0, so 9 is MIDI channel 10, the General MIDI drum channel.
	_percussion = player->isMIDI() && _chan == 9;
	_on = true;
	_pri = 0;
	_priEff = player->_priority;
	_vol = 127;
	// Equals what updateVolume() would give for _vol 127: the factor 128 is cancelled by the shift
	// of 7.
	_volEff = player->_volumeEff;
	_pan = (int8)CLIP<int>(player->_pan, -64, 63);
	_transpose = 0;
	_transposeEff = player->_transpose;
	_detune = 0;
	_detuneEff = player->_detune;
	_polyphony = 1;
	_pitchBend = 0;
	_pitchBendFactor = 2;
	_volumeSensitivity = 127;
	_effectLevel = _se->isNativeMT32() ? 127 : 64;
	_instrument.clear();
	_unassignedInstrument = true;
	_chorus = 0;
	_modWheel = 0;
	_pedal = false;
	_bank = 0;
	_mc = nullptr;
}

// Without a player the part is already detached, so a second call does nothing.
void Part::uninit() {
	if (!_player)
		return;
	// Silences the notes but keeps the channel, which is first offered to the engine and released
	// only if the engine does not take it.
	off(false);
	if (_mc) {
		MidiChannel *mc = _mc;
		_mc = nullptr;
		if (!_se->handOverChannel(mc))
			mc->release();
	}
	if (_next)
		_next->_prev = _prev;
	if (_prev)
		_prev->_next = _next;
	else
		_player->_parts = _next;
	_next = _prev = nullptr;
	_se->removeSuspendedPart(this);
	_player = nullptr;
}

void Part::off(bool release) {
	if (!_mc)
		return;
	_mc->sustain(false);
	_mc->allNotesOff();
	if (release) {
		_mc->release();
		_mc = nullptr;
	}
}

// With dynamic channels, a part switched off gives up its channel. The reassignment comes after
// that so it sees the channel free, and it also runs when a part comes back on.
void Part::setOnOff(bool on) {
	if (_on == on)
		return;
	_on = on;
	if (!on)
		off(_se->dynamicChannels());
	if (!_percussion && _se->dynamicChannels() && _player && _player->getMidiDriver())
		_se->reassignChannels(_player->getMidiDriver());
}

// Returns true only if a channel was held on entry. When a reassignment is requested the answer is
// still false, so callers do not send on this call.
bool Part::clearToTransmit() {
	if (_mc)
		return true;
	if (_instrument.isValid() && _se->dynamicChannels() && _player && _player->getMidiDriver())
		_se->reassignChannels(_player->getMidiDriver());
	return false;
}

// Brings a channel fully up to this part's state. The bend range goes out before the bend, which
// is scaled by it.
void Part::sendAll() {
	if (!_mc)
		return;
	_mc->pitchBendFactor(_pitchBendFactor);
	_mc->transpose(_transposeEff);
	_mc->detune(_detuneEff);
	// Here the bend acts on the volume: pitchBend() recomputes _volEff, which the volume call
	// below then sends.
	if (_se->samnmaxRules() && _pitchBendFactor == 0)
		pitchBend(_pitchBend);
	else
		_mc->pitchBend(_pitchBend);
	_mc->volume(_volEff);
	_mc->sustain(_pedal);
	_mc->modulationWheel(_modWheel);
	sendPan();
	if (_se->samnmaxRules())
		_mc->controlChange(17, _polyphony);
	if (_instrument.isValid())
		_instrument.send(_mc);
	_mc->effectLevel(_effectLevel);
	_mc->chorusLevel(_chorus);
	_mc->priority(_priEff);
}

// A part with its own channel and a valid instrument plays there. Other melodic notes only ask for
// a channel and are not played, while percussion falls back to the driver's shared drum channel.
void Part::noteOn(byte note, byte velocity) {
	if (!_on)
		return;
	// Checked for the first note only, so a missing instrument is logged once and not for each
	// note.
	if (_unassignedInstrument && !_percussion) {
		_unassignedInstrument = false;
		if (!_instrument.isValid()) {
			debug(0, "[%02d] No instrument specified", _chan);
			return;
		}
	}
	if (_mc && _instrument.isValid()) {
		_mc->noteOn(note, velocity);
		return;
	}
	if (!_percussion) {
		clearToTransmit();
		return;
	}
	MidiDriver *drv = _player ? _player->getMidiDriver() : nullptr;
	MidiChannel *mc = drv ? drv->getPercussionChannel() : nullptr;
	if (!mc)
		return;
	// The drum channel is shared by parts, so the engine remembers what was last sent to it and
	// values go out only on a change.
	if (_volEff != _se->_percVolume) {
		mc->volume(_volEff);
		_se->_percVolume = _volEff;
	}
	if (_se->samnmaxRules()) {
		if (_priEff != _se->_percPriority) {
			mc->priority(_priEff);
			_se->_percPriority = _priEff;
		}
		if (_polyphony != _se->_percPolyphony) {
			mc->controlChange(17, _polyphony);
			_se->_percPolyphony = _polyphony;
		}
	} else if (!_se->isNativeMT32() && note < 35) {
		static const byte map[11] = {36, 37, 38, 39, 40, 41, 66, 47, 65, 48, 56};
		// The table covers notes 24 to 34: note 30 reads map[6] and becomes 66. Anything lower
		// becomes 0.
		note = note < 24 ? 0 : map[note - 24];
	}
	mc->noteOn(note, velocity);
}

void Part::noteOff(byte note) {
	if (!_on)
		return;
	if (_mc) {
		_mc->noteOff(note);
		return;
	}
	if (_percussion) {
		MidiDriver *drv = _player ? _player->getMidiDriver() : nullptr;
		MidiChannel *mc = drv ? drv->getPercussionChannel() : nullptr;
		if (mc)
			mc->noteOff(note);
	}
}

void Part::sendInstrument() {
	if (clearToTransmit())
		_instrument.send(_mc);
}

void Part::programChange(byte program) {
	_bank = 0;
	_instrument.program(program, 0, _player && _player->isMT32());
	sendInstrument();
}

// The high byte is the bank and the low byte the program: 0x0105 is program 5 in bank 1.
void Part::programChangeWithBank(uint16 value) {
	byte bank = value >> 8;
	const int game = _se->gameId();
	if (_se->soundType() == kIMuseTypeMacintosh && (game == GID_MONKEY2 || game == GID_ATLANTIS))
		bank = 1;
	_bank = bank;
	_instrument.program(value & 0xFF, bank, _player && _player->isMT32());
	sendInstrument();
}

void Part::loadGlobalInstrument(byte slot) {
	if (slot >= 32)
		return;
	_se->copyGlobalInstrument(slot, &_instrument);
	sendInstrument();
}

// Carries no length: data must hold 23 bytes for the PC speaker and 30 otherwise.
void Part::setInstrumentData(const byte *data) {
	if (_se->soundType() == kIMuseTypePCSpeaker)
		_instrument.pcspk(data);
	else
		_instrument.adlib(data);
	sendInstrument();
}

// Scales by the player's effective volume, the + 1 making 127 neutral. With _vol 100 and a player
// volume of 64, 101 * 64 = 6464, and 6464 >> 7 = 50. Under samnmaxRules() a sensitivity of 63
// halves that to 25. Without a player the result is 0.
void Part::updateVolume(int correction) {
	uint16 v = (uint16)((_vol + correction + 1) * (_player ? _player->_volumeEff : 0));
	if (_se->samnmaxRules())
		v = (uint16)((v * (_volumeSensitivity + 1)) >> 7);
	_volEff = (byte)(v >> 7);
}

void Part::sendVolume(int correction) {
	updateVolume(correction);
	if (_mc)
		_mc->volume(_volEff);
}

void Part::setVolume(byte vol) {
	_vol = vol;
	sendVolume();
}

void Part::setVolumeSensitivity(byte vol) {
	if (vol > 127)
		return;
	_volumeSensitivity = vol;
	sendVolume();
}

// The sum saturates: a player priority of 250 and a part priority of 10 give 255, where a plain
// byte would wrap to 4.
void Part::updatePri() {
	_priEff = (byte)CLIP<int>(_pri + (_player ? _player->_priority : 0), 0, 255);
}

void Part::setPri(int8 pri) {
	_pri = pri;
	updatePri();
	if (_mc)
		_mc->priority(_priEff);
}

void Part::updatePan() {
	_panEff = (int8)CLIP<int>(_pan + (_player ? _player->_pan : 0), -64, 63);
}

void Part::sendPan() {
	if (!_mc)
		return;
	// Moves -64..63 to the controller range 0..127. On a native MT-32 the direction is mirrored,
	// so -64 is sent as 127.
	int pan = _panEff + 64;
	if (_se->isNativeMT32())
		pan = 127 - pan;
	_mc->panPosition((byte)pan);
}

void Part::setPan(int8 pan) {
	_pan = pan;
	updatePan();
	sendPan();
}

// Under samnmaxRules() the part's own detune is stored but has no effect; only the player's
// counts.
void Part::updateDetune() {
	if (_se->samnmaxRules())
		_detuneEff = _player ? _player->_detune : 0;
	else
		_detuneEff = (int16)CLIP<int>(_detune + (_player ? _player->_detune : 0), -128, 127);
}

void Part::sendDetune() {
	if (_mc)
		_mc->detune(_detuneEff);
}

void Part::setDetune(int8 detune) {
	_detune = detune;
	updateDetune();
	sendDetune();
}

// Brings the sum into low..high by whole octaves, which keeps the pitch class. With high at 24, a
// sum of 30 gives (6 + 11) / 12 = 1 octave down, so 18. The range must span at least 11 semitones
// for a fold to land inside it.
void Part::updateTranspose(int8 low, int8 high) {
	int s = _transpose + (_player ? _player->_transpose : 0);
	if (s < low)
		s += ((low - s + 11) / 12) * 12;
	if (s > high)
		s -= ((s - high + 11) / 12) * 12;
	_transposeEff = (int8)s;
}

void Part::setTranspose(int8 transpose, int8 low, int8 high) {
	if (_se->gameId() == GID_TENTACLE) {
		if (transpose < -24 || transpose > 24)
			return;
		_transpose = transpose;
		updateTranspose(low, high);
	} else {
		_transpose = transpose;
		// On sound types other than Amiga, -128 switches transposition off, the player's included.
		// It stays in _transpose, so a later Player::setTranspose() keeps the effective value at
		// 0.
		if (transpose == -128 && _se->soundType() != kIMuseTypeAmiga)
			_transposeEff = 0;
		else
			updateTranspose(low, high);
	}
	if (_mc)
		_mc->transpose(_transposeEff);
}

void Part::setPolyphony(byte value) {
	if (!_se->samnmaxRules())
		return;
	_polyphony = value;
	if (_mc)
		_mc->controlChange(17, value);
}

void Part::setPedal(bool on) {
	_pedal = on;
	if (_mc)
		_mc->sustain(on);
}

void Part::setModWheel(byte value) {
	_modWheel = value;
	if (_mc)
		_mc->modulationWheel(value);
}

void Part::setChorus(byte value) {
	_chorus = value;
	if (_mc)
		_mc->chorusLevel(value);
}

void Part::setEffectLevel(byte value) {
	_effectLevel = value;
	if (_mc)
		_mc->effectLevel(value);
}

void Part::pitchBend(int16 value) {
	_pitchBend = value;
	if (_se->samnmaxRules() && _pitchBendFactor == 0) {
		// A downward bend is scaled by the volume there is to lose, an upward one by the room left
		// above it. The result is a temporary correction and _vol itself stays unchanged.
		const int factor = value < 0 ? _vol + 1 : 128 - _vol;
		const int8 x = (int8)(byte)((value * factor) >> 7);
		sendVolume(x);
		return;
	}
	if (_mc)
		_mc->pitchBend(value);
}

void Part::setPitchBendFactor(byte value) {
	if (value > 12)
		return;
	// The bend is cleared under the old factor, since that decides whether it acted on pitch or
	// volume. With an old factor of 0 under samnmaxRules(), this restores the plain volume.
	pitchBend(0);
	_pitchBendFactor = value;
	if (_mc)
		_mc->pitchBendFactor(value);
}

void Part::allNotesOff() {
	if (_mc)
		_mc->allNotesOff();
}

} // namespace Quarn
