#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_PC98_FMSYNTH_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_PC98_FMSYNTH_H

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "audio/softsynth/fmtowns_pc98/fmsynth_operator.h"
#include "audio/softsynth/fmtowns_pc98/towns_pc98_percussion.h"
#include "audio/softsynth/fmtowns_pc98/towns_pc98_squarewave.h"
#include "common/func.h"
#include "common/mutex.h"

#include <memory>
#include <vector>

// Register-level emulation of the four-operator FM chip of the FM-Towns and of the PC-98's two
// sound chips. It renders at the chip's own rate (clock / 72), counts its two timers in those
// samples, and holds each internal sample until the mixer's rate has caught up with it.
class TownsPC98_FmSynth : public Audio::AudioStream {
public:
	enum EmuType {
		kTypeTowns = 0, // six FM channels
		kType26 = 1,    // PC-98: three FM channels, three square-wave channels
		kType86 = 2     // PC-98: six FM channels, square wave and rhythm
	};

	TownsPC98_FmSynth(Audio::Mixer *mixer, EmuType type);
	~TownsPC98_FmSynth() override;

	virtual bool init();
	virtual void reset();

	void writeReg(uint8 part, uint8 regAddress, uint8 value);

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return true; }
	int getRate() const override { return (int)_mixer->getOutputRate(); }
	bool endOfData() const override { return false; }

	// Music and effect volumes, 0 to 256, and which channels each applies to (bit n = FM
	// channel n, then the square-wave channels, then the rhythm part).
	void setVolumeIntern(int volA, int volB);
	void setVolumeChannelMasks(int channelMaskA, int channelMaskB);

	int numFmChannels() const { return _numChan; }
	float ratio() const { return _ratio; }
	// Timer periods in internal samples, as the register values give them.
	int timerAPeriod() const;
	int timerBPeriod() const;
	bool timerAEnabled() const { return _timers[0].enabled; }

protected:
	// Adds the client's own output (the FM-Towns PCM part) to a rendered block.
	virtual void nextTickEx(int32 * /*buffer*/, uint32 /*bufferSize*/) {}
	virtual void onTimerA() = 0;
	virtual void onTimerB() = 0;

	// Takes the synthesizer off the mixer, so a derived chip can free its own parts first.
	void stopPlaying();

	const TownsPC98_FmSynthOperator &fmOperator(int channel, int op) const { return *_channels[channel].ops[op]; }
	const TownsPC98_FmSynthSquareWaveSource *squareWave() const { return _ssg.get(); }
	const TownsPC98_FmSynthPercussionSource *percussion() const { return _prc.get(); }

	Common::Mutex &_mutex;
	// How often the audio thread holds the lock while rendering, so a timer client can give
	// it up around a call of its own.
	int _mixerThreadLockCounter = 0;
	bool _ready = false;

private:
	struct Channel {
		bool enableLeft = true;
		bool enableRight = true;
		bool updateEnvelopeParameters = false;
		int32 feedbuf[2] = {0, 0};
		int32 delay = 0;
		uint8 algorithm = 0;
		int frqTemp = 0; // 0xB4 bits 0-1 and 4-5: kept, no effect
		int ams = 0;
		std::unique_ptr<TownsPC98_FmSynthOperator> ops[4]; // S1, S2, S3, S4
	};

	struct Timer {
		bool enabled = false;
		uint16 value = 0;
		int32 smpTillCb = 0;
		int32 smpPerCb = 0;
		Common::Functor0<void> *cb = nullptr;
	};

	void writeRegInternal(uint8 part, uint8 regAddress, uint8 value);
	void writeFrequency(uint8 part, uint8 regAddress, uint8 value);
	void keyOnOff(uint8 value);
	void startTimers(uint8 value);
	void expireTimer(int timer);
	int timerPeriod(int timer) const;

	void renderChunk(int32 *buffer, int length);
	void renderChannel(Channel &channel, int index, int32 *buffer, int length);
	template<int kAlgorithm>
	void renderAlgorithm(Channel &channel, int index, int32 *buffer, int length);
	// Emits pending internal samples at the output rate; answers the frames written.
	int emitPending(int16 *out, int frames);

	const int _numChan;
	const int _numSSG;
	const bool _hasPercussion;
	const int _rateShift;
	const int _clock;
	const int _outputRate;
	const int _stepFactor;      // output rate x 72, taken off per internal sample
	int _counter;               // the output counter; a frame is due when it falls to 0
	bool _counterTaken = false; // the pending sample at _renderPos has already been taken off
	const float _ratio;

	std::unique_ptr<TownsPC98_FmSynthSquareWaveSource> _ssg;
	std::unique_ptr<TownsPC98_FmSynthPercussionSource> _prc;
	std::unique_ptr<TownsPC98_FmSynthTables> _tables;
	std::vector<Channel> _channels;

	Common::Functor0Mem<void, TownsPC98_FmSynth> _timerIdle;
	Common::Functor0Mem<void, TownsPC98_FmSynth> _timerCbA;
	Common::Functor0Mem<void, TownsPC98_FmSynth> _timerCbB;
	Timer _timers[2];

	TownsPC98_VolumeControl _volume;

	std::vector<int32> _renderBuffer; // interleaved stereo internal samples
	int _pending = 0;                 // rendered internal samples not yet emitted
	int _renderPos = 0;               // the first of them

	uint8 _registers[256][2];

	Audio::Mixer *_mixer;
	Audio::SoundHandle _soundHandle;

	void idleTimerCallback() {}
};

#endif
