#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_PCM_COMMON_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_PCM_COMMON_H

#include "common/types.h"

#include <vector>

// One 8-bit sample channel of a PCM device. Positions count 1/2048 samples.
class PCMChannel_Base {
public:
	PCMChannel_Base() {}
	virtual ~PCMChannel_Base() {}

	virtual void resetChannel();
	virtual bool isSounding() const = 0;
	virtual void stopSample() = 0;

	// Plays numSamples samples from data. An end past the samples is refused: the channel is
	// left without data and answers false.
	bool setSampleData(const int8 *data, uint32 numSamples, uint32 end, uint32 start);
	// In samples. A loop that reaches past the samples becomes no loop (the sample ends).
	void setLoop(uint32 loopStart, uint32 loopLength);
	void setPanPos(uint8 pan);
	void setVolume(uint8 level) { _level = level; }
	void setStep(uint16 step) { _step = step; }
	void activate() { _active = true; }
	void deactivate() { _active = false; }

	// One hardware tick.
	void advance();

	bool isActive() const { return _active; }
	bool usesData(const int8 *data) const { return _data && _data == data; }
	int8 currentSample() const;
	uint8 panLeft() const { return _panLeft; }
	uint8 panRight() const { return _panRight; }
	uint8 level() const { return _level; }
	uint16 step() const { return _step; }
	uint32 position() const { return _pos; }

private:
	uint8 _panLeft = 7;
	uint8 _panRight = 7;
	uint8 _level = 0;
	bool _active = false;
	uint32 _loopStart = 0;
	uint32 _loopLength = 0;
	uint32 _endPos = 0;
	uint32 _pos = 0;
	uint16 _step = 0;
	const int8 *_data = nullptr;
	uint32 _numSamples = 0;
};

// Mixes up to eight sample channels, ticking them at a fixed hardware rate, into the FM
// synthesizer's internal-rate stereo blocks.
class PCMDevice_Base {
public:
	// At most eight channels.
	PCMDevice_Base(int samplingRate, int outputLevel, int numChannels);

	void assignChannel(uint8 id, PCMChannel_Base *channel);
	void setMusicVolume(uint16 vol) { _musicVolume = vol; }
	void setEffectVolume(uint16 vol) { _sfxVolume = vol; }
	void setEffectChannelMask(uint32 mask) { _sfxChanMask = mask; }

	void mixBlock(int32 *buffer, uint32 frames);

private:
	const uint32 _intRate;          // hardware tick threshold
	const uint32 _extRate = 0x4800; // 72 x 256 per internal sample
	const int _outputLevel;
	uint32 _timer = 0;
	uint16 _musicVolume = 256;
	uint16 _sfxVolume = 256;
	uint32 _sfxChanMask = 0;
	std::vector<PCMChannel_Base *> _channels;
};

#endif
