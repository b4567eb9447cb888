#ifndef ENGINES_QUARN_IMUSE_DRIVERS_PCSPK_H
#define ENGINES_QUARN_IMUSE_DRIVERS_PCSPK_H

// The interactive music on the PC speaker: six MIDI channels of which the one of highest
// priority is heard, its pitch shaped by a vibrato and two effect envelopes from a 23-byte
// instrument. It is itself a stream on the mixer that ticks 250 times a second of output and
// plays the tone through the speaker's tone generator.

#include "audio/audiostream.h"
#include "audio/mididrv.h"
#include "audio/mixer.h"
#include "audio/softsynth/pcspk.h"
#include "engines/quarn/sound/audio_thread.h"

namespace Quarn {

class IMuseDriver_PCSpk : public MidiDriver, public Audio::AudioStream, protected AudioThreadUser {
public:
	explicit IMuseDriver_PCSpk(Audio::Mixer *mixer);
	~IMuseDriver_PCSpk() override;

	int open() override;
	bool isOpen() const override { return _isOpen; }
	void close() override;
	void send(uint32 b) override;
	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override { return nullptr; }
	void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) override {
		_timerParam = param;
		_timerProc = proc;
	}
	uint32 getBaseTempo() override { return 1000000 / kBaseFrequency; }

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return false; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return false; }

	// One driver tick.
	void onTimer();

	static int16 scaleLevel(int16 a, int8 b);
	// The PIT divisor of a pitch in 1/128 semitones; note parts above 127 play as 127.
	static uint16 divisorOfPitch(uint16 pitch);
	static const uint16 *frequencyTable(); // 192 entries

	// The pitch the tone generator plays now; -1 when silent.
	int lastPitch() const { return _lastChannel ? _lastPitch : -1; }
	// The number of the channel heard; -1 none.
	int activeChannel() const;

private:
	enum { kBaseFrequency = 250, kChannels = 6 };

	struct PcSpkEnvelope {
		byte stage;
		int16 level, length, maxLevel, startLevel;
		bool loop;
		byte stageTimes[4], stageLevels[4];
		byte speed;
		int8 wheelLevel, lastWheelLevel;
		int16 stepTime, stepsLeft, increment;
		int8 direction;
		int16 remainder, accumulator;
	};
	struct PcSpkEffect {
		int16 value;
		byte type;
		bool followsWheel;
	};

	class MidiChannel_PcSpk;

	void updateActiveChannel();
	void playPitch(uint16 pitch);
	void silence();
	byte nextRandom();
	void startEffect(MidiChannel_PcSpk &c, int slot, byte flags, const byte *envelope);
	void setupEnvelopeStage(PcSpkEnvelope &env);
	int stepEnvelope(PcSpkEnvelope &env, PcSpkEffect &effect);
	void updateEffect(MidiChannel_PcSpk &c, int slot);

	Audio::Mixer *_mixer;
	const int _rate;
	Audio::PCSpeakerStream _speaker;
	Audio::SoundHandle _handle;
	bool _isOpen = false;
	void *_timerParam = nullptr;
	Common::TimerManager::TimerProc _timerProc = nullptr;
	uint32 _samplesPerTick = 0, _untilTick = 0; // 16.16 samples

	int32 _effectCounter = 0;
	byte _randomState = 1;
	MidiChannel_PcSpk *_channels[kChannels] = {};
	MidiChannel_PcSpk *_activeChannel = nullptr;
	MidiChannel_PcSpk *_lastChannel = nullptr;
	int16 _lastPitch = 0;

	friend class MidiChannel_PcSpk;
};

} // namespace Quarn

#endif
