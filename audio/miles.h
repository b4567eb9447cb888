#ifndef AUDIO_MILES_H
#define AUDIO_MILES_H

// The Miles sound system's AdLib driver: General-MIDI-like messages on an emulated OPL chip,
// with instruments from a Miles timbre bank, a virtual FM voice per note mapped onto the
// chip's voices, and a priority sort that decides which notes sound when the chip runs out.

#include "audio/fmopl.h"
#include "audio/mididrv_ms.h"
#include "common/array.h"
#include "common/path.h"
#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

// A driver that takes the instrument lists ("TIMB" chunks) of XMIDI tracks as they start.
class MidiDriver_Miles_Xmidi_Timbres {
public:
	virtual ~MidiDriver_Miles_Xmidi_Timbres() {}
	virtual void processXMIDITimbreChunk(const byte *timbreListPtr, uint32 timbreListSize) = 0;
};

struct MilesAdLibInstrument {
	byte bankId;
	byte patchId;
	int16 transposition; // for percussion, the note to play
	byte reg20op1;       // modulator: tremolo, vibrato, sustain, key scaling, multiplier
	byte reg40op1;       // modulator: key-scale level, total level
	byte reg60op1;       // modulator: attack, decay
	byte reg80op1;       // modulator: sustain level, release
	byte regE0op1;       // modulator: waveform
	byte regC0;          // feedback, connection (bit 0: both operators audible)
	byte reg20op2;       // the same for the carrier
	byte reg40op2;
	byte reg60op2;
	byte reg80op2;
	byte regE0op2;
};

// Reads a timbre bank: an index of {patch, bank, offset (LE32)} entries ended by 0xFF 0xFF,
// each offset pointing at a 14-byte instrument whose first two bytes (LE16) say 14. Every
// entry and offset is checked against the data. Answers null, or the fatal text of the fault.
const char *readMilesAdLibTimbres(const byte *data, uint32 size, Common::Array<MilesAdLibInstrument> &instruments);

class MidiDriver_Miles_AdLib : public MidiDriver_Multisource {
public:
	// The Miles version: 2 or 3; property parameter 0xFFFF asks it.
	static const int PROPERTY_MILES_VERSION = 9;

	explicit MidiDriver_Miles_AdLib(const Common::Array<MilesAdLibInstrument> &instruments);
	~MidiDriver_Miles_AdLib() override;

	int open() override;
	void close() override;
	bool isOpen() const override { return _isOpen; }

	using MidiDriver_Multisource::send;
	// Plays sources -1 and 0 only.
	void send(int8 source, uint32 b) override;
	using MidiDriver_BASE::metaEvent;
	void metaEvent(int8 source, byte type, const byte *data, uint16 length) override;

	uint32 property(int prop, uint32 param) override;
	uint32 getBaseTempo() override { return 4000; }
	// Clients send packed messages.
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	void releaseSource(uint8 source) override;
	void stopSourceNotes(uint8 source, uint8 channel) override;
	void updateSourceVolume(uint8 source) override;

protected:
	// Where the chip comes from; open tries OPL3, dual OPL2 and OPL2 in turn.
	virtual OPL::OPL *createChip(OPL::Config::OplType type) { return OPL::Config::create(type); }

private:
	static const int kMaxPhysicalVoices = 18;
	static const int kMaxVirtualVoices = 20;

	struct MilesAdLibChannel {
		byte bank;
		const MilesAdLibInstrument *instrument;
		byte program;
		uint16 pitchBend; // 8192: centred
		byte pitchBendRange;
		byte voiceProtection;
		byte volume;
		byte expression;
		byte panning;
		byte modulation;
		byte sustain;
		byte currentActiveVoicesCount;
	};
	struct MilesAdLibVirtualVoice {
		bool inUse;
		byte midiChannel;
		const MilesAdLibInstrument *instrument;
		bool isPhysical;
		byte physicalVoice;
		uint16 priority;
		byte playedNote; // as received
		byte note;       // the pitch's
		int16 transposition;
		byte velocityLevel;
		bool sustained;
	};
	struct PhysicalVoice {
		bool inUse;
		byte virtualVoice;
		byte keyOnFrequencyHigh; // the last 0xB0 value, for the key off
	};

	// What programming a voice writes.
	enum RegisterGroup {
		kGroupOperator20 = 1 << 0,
		kGroupVolume = 1 << 1,
		kGroupEnvelope = 1 << 2,
		kGroupWaveform = 1 << 3,
		kGroupConnection = 1 << 4,
		kGroupFrequency = 1 << 5,
		kGroupAll = 0x3F
	};

	void resetData();
	void applyControllerDefaults();
	void resetRegisters();
	void onChipTimer();

	void setRegister(int reg, int value);
	// A register of both chips of a dual OPL2, each with its value.
	void setRegisterStereo(uint8 reg, uint8 valueFirst, uint8 valueSecond);

	void noteOn(byte channel, byte note, byte velocity);
	void noteOff(byte channel, byte note);
	void controlChange(byte channel, byte controller, byte value);
	void programChange(byte channel, byte program);
	void pitchBendChange(byte channel, byte low, byte high);

	const MilesAdLibInstrument *searchInstrument(byte bank, byte patch) const;
	int searchFreePhysicalVoice();
	void releaseVirtualVoice(int virtualVoice);
	void releaseSustain(byte channel);
	void prioritySort();
	// Writes the groups of a voice that sounds on the chip; keyOn only matters for the
	// frequency group.
	void updatePhysicalVoice(int virtualVoice, bool keyOn, uint16 groups);
	void updateChannelVoices(byte channel, uint16 groups);
	uint8 scaledLevel(uint8 reg, int scale) const;

	Common::Array<MilesAdLibInstrument> _instruments;

	OPL::OPL *_opl;
	OPL::Config::OplType _oplType;
	int _physicalFmVoicesCount;
	int _virtualFmVoicesCount;
	bool _modeStereo; // OPL3: panning by the output bits
	byte _milesVersion;
	bool _isOpen;
	bool _rotateVoices;
	int _lastPhysicalVoice; // the one allocated last

	MilesAdLibChannel _midiChannels[16];
	MilesAdLibVirtualVoice _virtualFmVoices[kMaxVirtualVoices];
	PhysicalVoice _physicalFmVoices[kMaxPhysicalVoices];
};

// The driver over a timbre bank: a file of one of the two names (the OPL3 one first when an
// OPL3 can be emulated; a name is taken only when its file exists), else one of the streams
// (which stay the caller's). Bad or missing banks are fatal. The caller owns the driver.
MidiDriver_Multisource *MidiDriver_Miles_AdLib_create(const Common::Path &filenameAdLib,
                                                      const Common::Path &filenameOPL3,
                                                      Common::SeekableReadStream *streamAdLib = nullptr,
                                                      Common::SeekableReadStream *streamOPL3 = nullptr);

} // namespace Audio

#endif
