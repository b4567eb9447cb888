#ifndef ENGINES_QUARN_IMUSE_DRIVERS_AMIGA_H
#define ENGINES_QUARN_IMUSE_DRIVERS_AMIGA_H

// The interactive music on the Amiga: 24 MIDI channels share the four voices of an emulated
// Paula by priority, each note a sample of an instrument from the game's "amigaN.ims" banks
// with a three-stage envelope. The chip's interrupt is the driver's clock.

#include "audio/mididrv.h"
#include "audio/mixer.h"
#include "audio/mods/paula.h"
#include "engines/quarn/sound/audio_thread.h"

#include <vector>

namespace Quarn {

class IMuseDriver_Amiga;
class IMusePart_Amiga;

struct Instrument_Amiga {
	enum { kMaxSamples = 8 };
	struct Sample {
		uint16 basePeriod = 0;
		byte baseNote = 0;
		int16 lowKey = 0, highKey = 0;
		int16 sustainLevel = 0;
		int16 type = 0; // 0 looped, 1 one-shot, else silent
		uint32 length = 0;
		uint32 loopStart = 0, loopEnd = 0; // a loop end of 0 loops to the end
		int16 attackTime = 0, releaseTime = 0, releaseFlag = 0, decayTime = 0;
		std::vector<int8> data;
	};
	Sample samples[kMaxSamples];
	int numSamples = 0;

	void clear() {
		for (Sample &s : samples)
			s = Sample();
		numSamples = 0;
	}
};

class SoundChannel_Amiga {
public:
	SoundChannel_Amiga(IMuseDriver_Amiga *driver, int id, Instrument_Amiga *bank);

	// The chip period of a pitch in 1/128 semitones for a sample sounding baseNote at basePeriod.
	static uint16 periodOfPitch(int16 pitch, byte baseNote, uint16 basePeriod);
	// The chip volume of a voice volume 0..63 at envelope level 0..31.
	static byte tableVolume(byte volume, byte level);

	void noteOn(byte note, byte volume, byte program, int8 transpose, int16 pitchOffset);
	void noteOff();
	void setVolume(byte volume);
	void transposePitchBend(int8 transpose, int16 pitchOffset);
	void updateEnvelope();
	void updateStart();
	// Forgets what the chip was told, before its samples are freed.
	void reset();

	IMusePart_Amiga *_assign = nullptr;
	SoundChannel_Amiga *_prev = nullptr, *_next = nullptr;
	byte _note = 0;
	bool _held = false;

	byte number() const { return _id; }
	byte envelopeLevel() const { return _level; }
	byte startCountdown() const { return _countdown; }

private:
	const Instrument_Amiga::Sample &sample() const;
	void ramp(byte target, int16 time);
	void endRamp();
	// The level a note holds: half the sample's sustain level.
	byte sustainTarget() const;

	IMuseDriver_Amiga *_driver;
	Instrument_Amiga *_bank;
	const byte _id;
	byte _instrument = 128, _sampleIndex = 0;
	byte _volume = 63, _level = 0, _target = 0, _step = 0;
	uint16 _rate = 0;
	int8 _direction = 0;
	bool _decayPending = false;
	uint32 _accumulator = 0, _counter = 0;
	const int8 *_repeat = nullptr;
	uint16 _repeatWords = 0;
	const int8 *_release = nullptr;
	uint16 _releaseWords = 0;
	byte _countdown = 0;
};

class IMusePart_Amiga : public MidiChannel {
public:
	IMusePart_Amiga(IMuseDriver_Amiga *driver, int number) : _driver(driver), _number((byte)number) {}

	MidiDriver *device() override;
	byte getNumber() override { return _number; }
	void release() override;
	void send(uint32 b) override;
	void noteOff(byte note) override;
	void noteOn(byte note, byte velocity) override;
	void programChange(byte program) override { _program = program; }
	void pitchBend(int16 bend) override;
	void controlChange(byte control, byte value) override;
	void pitchBendFactor(byte value) override;
	void transpose(int8 value) override;
	void detune(int16 value) override;
	void priority(byte value) override { _priority = value; }
	void sysEx_customInstrument(uint32, const byte *, uint32) override {}

	bool allocate();
	// Takes a voice out of this channel's list.
	void unlink(SoundChannel_Amiga *voice);
	void releaseVoices();
	int16 pitchOffset() const { return (int16)(_detune + ((_pitchBend * _pitchBendRange) >> 6)); }

	byte _priority = 0, _program = 0, _modulation = 0;
	int8 _transpose = 0, _detune = 0;
	int16 _pitchBend = 0;
	byte _pitchBendRange = 2, _volume = 0;
	bool _sustain = false, _allocated = false;
	SoundChannel_Amiga *_out = nullptr; // newest first

private:
	void updatePitch();

	IMuseDriver_Amiga *_driver;
	const byte _number;
};

class IMuseDriver_Amiga : public MidiDriver, public Audio::Paula, protected AudioThreadUser {
public:
	enum { kChannels = 24, kVoices = 4, kTick = 5500, kMaxBankFiles = 11 };

	explicit IMuseDriver_Amiga(Audio::Mixer *mixer);
	~IMuseDriver_Amiga() override;

	int open() override;
	bool isOpen() const override { return _isOpen; }
	void close() override;
	void send(uint32 b) override;
	void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) override {
		_timerParam = param;
		_timerProc = proc;
	}
	uint32 getBaseTempo() override { return kTick; }
	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override { return nullptr; }

	// A voice for a note of a channel of this priority; null when every voice belongs to a
	// channel of higher priority.
	SoundChannel_Amiga *allocateVoice(byte priority);

	// The bank files of the last open that could not be opened (bit n - 1 for file n).
	uint16 missingFiles() const { return _missingFiles; }
	const Instrument_Amiga &instrument(int program) const { return _bank[program]; }
	SoundChannel_Amiga *voiceNumber(int n) { return _voices[n]; }

	// What the chip was told, for the voices and the tests.
	using Paula::disableChannel;
	using Paula::enableChannel;
	using Paula::setChannelPeriod;
	using Paula::setChannelSampleLen;
	using Paula::setChannelSampleStart;
	using Paula::setChannelVolume;
	using Paula::voice;

protected:
	void interrupt() override;

private:
	struct BankFiles;
	void loadInstrument(int program, BankFiles &files);

	Audio::Mixer *_mixer;
	Audio::SoundHandle _handle;
	bool _isOpen = false;
	void *_timerParam = nullptr;
	Common::TimerManager::TimerProc _timerProc = nullptr;
	uint16 _missingFiles = 0;
	uint32 _ticker = 0;
	Instrument_Amiga *_bank;
	IMusePart_Amiga *_parts[kChannels];
	SoundChannel_Amiga *_voices[kVoices];
};

} // namespace Quarn

#endif
