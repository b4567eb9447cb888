#ifndef AUDIO_ADLIB_H
#define AUDIO_ADLIB_H

// The General-MIDI driver of the AdLib card: 32 MIDI parts and a percussion channel on the 9
// two-operator voices of an OPL2, or of an OPL3 whose second register bank doubles every voice
// (panned). It carries its own banks, takes custom instruments from games, paces its client at
// 250 Hz and animates instrument parameters while notes sound. It has no lock: the tick runs in
// the chip's callback context, and clients calling from elsewhere serialise themselves.

#include "audio/fmopl.h"
#include "audio/mididrv.h"

class MidiDriver_ADLIB;

// 30 bytes: modulator 20/40/60/80/E0 (60 and 80 stored inverted), carrier the same, the
// connection byte, modulation slot A (flags + 8 bytes), slot B, and the note duration.
struct AdLibInstrument {
	static const int kSize = 30;
	byte data[kSize];
};

// The built-in banks: OPL2 128 programs and 39 percussion sounds, OPL3 the same in pairs of
// first-bank and second-bank instruments.
extern const AdLibInstrument g_adlibInstruments[128];
extern const AdLibInstrument g_adlibRhythmInstruments[39];
extern const AdLibInstrument g_adlibInstrumentsOPL3[128][2];
extern const AdLibInstrument g_adlibRhythmInstrumentsOPL3[39][2];
// The percussion sound of a GM key; -1: none.
int adlibPercussionSound(int key);

// A four-stage ramp of one instrument parameter.
struct AdLibModEnvelope {
	byte stage; // 0: inactive; 1..4 running
	int16 currentValue;
	int16 life; // counts down by 17 a step; 0: unlimited
	uint16 limit;
	int16 startValue;
	byte loop;
	byte stepCodes[4];
	byte targetCodes[4];
	int8 scale; // 31: full
	int8 wheel;
	int8 lastWheel;
	uint16 stepLength;
	uint16 stepsLeft;
	int16 increment;
	int8 direction;
	uint16 fraction;
	uint16 accumulator;
};

struct AdLibModTarget {
	int16 output; // the envelope's value after scaling
	byte param;   // 0..31
	byte followsWheel;
	byte retrigger;
	AdLibModEnvelope *other; // the other slot's envelope
};

class AdLibPart;

struct AdLibFmVoice {
	AdLibPart *part; // null: free
	AdLibFmVoice *next, *prev;
	bool waitForPedal;
	byte note;
	byte channel;
	byte twoChan;
	byte modLoudness, carLoudness; // 0..63, 63 loudest
	int16 duration;                // 0: until note-off
	AdLibModEnvelope envA, envB;
	AdLibModTarget targetA, targetB;
	// OPL3: the second bank's
	byte twoChanSecondary;
	byte modLoudnessSecondary, carLoudnessSecondary;
};

class AdLibPart : public MidiChannel {
	friend class MidiDriver_ADLIB;

public:
	AdLibPart();

	MidiDriver *device() override;
	byte getNumber() override { return _channel; }
	void release() override { _allocated = false; }
	void send(uint32 b) override;

	void noteOff(byte note) override;
	void noteOn(byte note, byte velocity) override;
	void programChange(byte program) override;
	void pitchBend(int16 bend) override;
	void controlChange(byte control, byte value) override;

	void modulationWheel(byte value) override;
	void volume(byte value) override;
	void panPosition(byte value) override;
	void pitchBendFactor(byte value) override;
	void transpose(int8 value) override;
	void detune(int16 value) override;
	void priority(byte value) override { _priEff = value; }
	void sustain(bool value) override;
	void effectLevel(byte) override {}
	void chorusLevel(byte) override {}
	void allNotesOff() override;

	void sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) override;

protected:
	void init(MidiDriver_ADLIB *owner, byte channel);
	// Records the operation in the MIDI dump as the channel message it stands for.
	void dump(byte status, byte first, byte second = 0);

	AdLibFmVoice *_voice; // the newest voice
	int16 _pitchBend;
	byte _pitchBendFactor;
	int8 _transposeEff;
	byte _volEff;
	int16 _detuneEff;
	byte _modWheel;
	byte _pedal;
	byte _program;
	byte _priEff;
	byte _pan;
	AdLibInstrument _partInstr;
	AdLibInstrument _partInstrSecondary;
	MidiDriver_ADLIB *_owner;
	bool _allocated;
	byte _channel;
};

class AdLibPercussionChannel : public AdLibPart {
	friend class MidiDriver_ADLIB;

public:
	AdLibPercussionChannel();
	~AdLibPercussionChannel() override;

	void noteOff(byte note) override;
	void noteOn(byte note, byte velocity) override;
	void programChange(byte) override {}
	void modulationWheel(byte) override {}
	void pitchBendFactor(byte) override {}
	void detune(int16) override {}
	void priority(byte) override {}
	void sustain(bool) override {}
	void sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) override;

private:
	void init(MidiDriver_ADLIB *owner, byte channel);

	byte _notes[256];
	AdLibInstrument *_customInstruments[256];
};

class MidiDriver_ADLIB : public MidiDriver {
	friend class AdLibPart;
	friend class AdLibPercussionChannel;

public:
	// Property 2: legacy mode (levels straight from the instrument, no stealing, the old
	// effect clock). Property 4: OPL3 mode, before open.
	static const int PROP_OLD_ADLIB = 2;
	static const int PROP_SCUMM_OPL3 = 4;

	MidiDriver_ADLIB();
	~MidiDriver_ADLIB() override;

	int open() override;
	void close() override;
	bool isOpen() const override { return _isOpen; }

	using MidiDriver_BASE::send;
	void send(uint32 b) override;
	void send(byte channel, uint32 b);
	uint32 property(int prop, uint32 param) override;
	void setPitchBendRange(byte channel, uint range) override;

	void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) override;
	uint32 getBaseTempo() override { return 4000; }

	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override { return &_percussion; }

	// One draw of the random scaling shared by every driver; the state restarts at 1.
	static int randomScale(int value);
	static void resetRandomScale();

protected:
	// Where the chip comes from.
	virtual OPL::OPL *createChip(OPL::Config::OplType type) { return OPL::Config::create(type); }

private:
	void onTimer();
	void dumpPartMessage(byte channel, byte status, byte first, byte second);

	void partKeyOn(AdLibPart *part, const AdLibInstrument *instr, byte note, byte velocity,
	               const AdLibInstrument *second, byte pan);
	void partKeyOff(AdLibPart *part, byte note);
	void partUpdateVolume(AdLibPart *part);
	void retune(AdLibPart *part);
	AdLibFmVoice *allocateVoice(byte priority);
	void linkVoice(AdLibPart *part, AdLibFmVoice *voice);
	void unlinkVoice(AdLibFmVoice *voice);
	void freeVoice(AdLibFmVoice *voice);
	void startVoice(AdLibFmVoice *voice, const AdLibInstrument *instr, byte note, byte velocity,
	                const AdLibInstrument *second, byte pan);
	void setupModSlot(AdLibFmVoice *voice, AdLibModEnvelope &env, AdLibModTarget &target, const byte *data);
	void setupStage(AdLibModEnvelope &env);
	int stepEnvelope(AdLibModEnvelope &env, AdLibModTarget &target);
	void applyModStep(AdLibFmVoice *voice, AdLibModEnvelope &env, AdLibModTarget &target, int flags);
	// A loudness through the part volume and the curve.
	int scaledLevel(const AdLibFmVoice *voice, int loudness) const;

	void adlibWriteCached(byte reg, byte value);
	void adlibWriteSecondary(byte reg, byte value);
	void adlibReleaseKey(int channel);
	void adlibKeyOnOff(int channel);
	void adlibSetParam(int channel, byte param, int value, bool primary = true);
	int adlibGetRegValueParam(int channel, byte param);
	void adlibSetupChannel(int channel, const AdLibInstrument *instr, byte modLoudness, byte carLoudness);
	void adlibSetupChannelSecondary(int channel, const AdLibInstrument *instr, byte modLoudness, byte carLoudness,
	                                byte pan);
	void writeInstrument(int channel, const AdLibInstrument *instr, byte modLoudness, byte carLoudness, bool primary,
	                     byte connection);
	void adlibNoteOn(int channel, int note, int mod);
	void adlibNoteOnEx(int channel, int note, int mod);
	void adlibPlayNote(int channel, int code);

	bool _legacyMode;
	bool _opl3Mode;
	OPL::OPL *_chip;
	byte *_registerCache;
	byte *_registerCacheSecondary;
	Common::TimerManager::TimerProc _timerProc;
	void *_timerParam;
	int32 _effectClock;
	int32 _effectClockStep;
	int32 _effectClockLimit;
	int16 _pitchOffset[9];
	int16 _noteCode[9];
	int32 _nextVoice;
	AdLibFmVoice _fmVoices[9];
	AdLibPart _midiParts[32];
	AdLibPercussionChannel _percussion;
	bool _isOpen;
};

#endif
