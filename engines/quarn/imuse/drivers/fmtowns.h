#ifndef ENGINES_QUARN_IMUSE_DRIVERS_FMTOWNS_H
#define ENGINES_QUARN_IMUSE_DRIVERS_FMTOWNS_H

// The interactive music on the FM-Towns chip: iMUSE's two-operator AdLib instruments played on
// the chip's six four-operator FM channels, for 24 MIDI channels, each voice with two effect
// envelopes stepped 60 times a second on the chip's timer B.

#include "audio/mididrv.h"
#include "audio/mixer.h"
#include "audio/softsynth/fmtowns_pc98/towns_audio.h"

#include <atomic>

namespace Quarn {

class IMuseDriver_FMTowns;
class TownsMidiInputChannel;

// The running state of one effect.
struct TownsEffectEnvelope {
	byte _stage = 0; // 1..4 running, 0 off
	int32 _level = 0, _length = 0, _maxLevel = 0, _startLevel = 0;
	bool _loop = false;
	byte _stageTimes[4] = {}, _stageLevels[4] = {};
	int8 _speed = 31, _wheelLevel = 0, _lastWheelLevel = 31;
	uint16 _stepTime = 0;
	int32 _stepsLeft = 0, _increment = 0;
	int8 _direction = 1;
	int32 _remainder = 0, _accumulator = 0;
};

// What one effect drives.
struct TownsEffect {
	int32 _value = 0;
	byte _type = 0;
	bool _followsWheel = false, _retrigger = false;
	TownsEffectEnvelope *_other = nullptr; // the other effect's envelope of the same voice
};

// One FM channel of the chip.
class TownsVoice {
public:
	TownsVoice(IMuseDriver_FMTowns *drv, byte chipChannel);

	void keyOn();
	void keyOff();
	// Off its owner's list; no owner afterwards.
	void unlink();
	void setVoiceFrequency(int32 pitch);
	void programVoice(const byte *instrument, byte modulatorLevel, byte carrierLevel);
	void startVoiceEffect(int index, byte flags, const byte *envelope);
	// One voice step; true when the note ended.
	bool updateVoice();

	TownsEffectEnvelope _envelopes[2];
	TownsEffect _effects[2];
	TownsMidiInputChannel *_owner = nullptr;
	TownsVoice *_prev = nullptr, *_next = nullptr;
	bool _connection = false;
	const byte _chipChannel;
	byte _note = 0;
	byte _carrierLevel = 0, _modulatorLevel = 0;
	bool _held = false;
	int16 _duration = 0;
	int16 _frequency = 0, _frequencyOffset = 0;

private:
	void writeRegister(byte reg, byte value);
	void setupEffectStage(TownsEffectEnvelope &e);
	int stepEffect(TownsEffectEnvelope &e, TownsEffect &fx);
	void applyVoiceEffect(int index);

	IMuseDriver_FMTowns *_drv;
};

class TownsMidiInputChannel : public MidiChannel {
public:
	TownsMidiInputChannel(IMuseDriver_FMTowns *drv, byte number) : _channelNumber(number), _drv(drv) {}

	MidiDriver *device() override;
	byte getNumber() override { return _channelNumber; }
	void release() override { _allocated = false; }
	// Reaches this channel only, whatever its number.
	void send(uint32 b) override;
	void noteOff(byte note) override;
	void noteOn(byte note, byte velocity) override;
	void programChange(byte /*program*/) override {}
	void pitchBend(int16 bend) override;
	void controlChange(byte control, byte value) override;
	void pitchBendFactor(byte value) override;
	void transpose(int8 value) override;
	void detune(int16 value) override;
	void priority(byte value) override { _priority = value; }
	void sysEx_customInstrument(uint32 type, const byte *instr, uint32 size) override;

	// Decodes one channel message for a channel object.
	static void dispatch(MidiChannel &channel, uint32 b);

	TownsVoice *_voiceList = nullptr; // newest first
	const byte _channelNumber;
	byte _instrument[30] = {};
	byte _priority = 0, _volume = 0;
	int8 _transpose = 0, _detune = 0;
	byte _modWheel = 0, _sustain = 0, _pitchBendRange = 0;
	int16 _pitchBend = 0, _pitchOffset = 0;
	bool _allocated = false;

private:
	void updatePitch();
	IMuseDriver_FMTowns *_drv;
};

class IMuseDriver_FMTowns : public MidiDriver, public TownsAudioInterfacePluginDriver {
	friend class TownsVoice;
	friend class TownsMidiInputChannel;

public:
	explicit IMuseDriver_FMTowns(Audio::Mixer *mixer);
	~IMuseDriver_FMTowns() override;

	using MidiDriver_BASE::send;
	void send(uint32 b) override;
	int open() override;
	bool isOpen() const override { return _isOpen; }
	void close() override;
	// Under the mixer's lock: the chip's timer calls it on the audio thread.
	void setTimerCallback(void *timerParam, Common::TimerManager::TimerProc timerProc) override;
	uint32 getBaseTempo() override { return _baseTempo; }
	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override { return nullptr; }

	void timerCallback(int timerId) override;

	static int32 scaleLevel(int32 a, int32 c);
	// The level table's entry, indexes past its end taken as its last.
	static byte level(uint32 index);
	// F-number and block of a pitch in 1/128 semitones.
	static uint16 frequencyWord(int32 pitch);

	TownsMidiInputChannel *channel(int index) { return _inputChannels[index]; }
	TownsVoice *voice(int index) { return _voices[index]; }

protected:
	// One command of the chip; tests look at them here.
	virtual int chipCommand(int command, int a = 0, int b = 0, int c = 0);

private:
	TownsVoice *allocateVoice(byte priority);
	void writeVoiceRegister(byte chipChannel, byte reg, byte value);
	byte nextRandom();
	void warnTimePastTable(byte timeByte);

	Audio::Mixer *_mixer;
	TownsMidiInputChannel *_inputChannels[24];
	TownsVoice *_voices[6];
	Common::TimerManager::TimerProc _timerProc = nullptr;
	void *_timerParam = nullptr;
	TownsAudioInterface *_intf;
	uint32 _tickAccumulator = 0;
	byte _roundRobin = 0;
	byte _randomState = 1;
	bool _isOpen = false;
	std::atomic<bool> _warnedTimePastTable{false};
	const uint16 _baseTempo = 10080;
};

} // namespace Quarn

#endif
