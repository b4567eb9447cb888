#ifndef AUDIO_MODS_PAULA_H
#define AUDIO_MODS_PAULA_H

// The Amiga's four-voice DMA sound chip as an audio stream: each voice plays signed 8-bit
// samples at the rate of its hardware period, and a subclass advances its music in
// `interrupt`, called at a fixed interval of output frames from inside readBuffer.

#include "audio/audiostream.h"
#include "audio/null.h"
#include "common/mutex.h"

#include <vector>

namespace Audio {

class Paula : public AudioStream {
public:
	enum { NUM_VOICES = 4 };
	enum FilterMode { kFilterModeNone = 0, kFilterModeA500 = 1, kFilterModeA1200 = 2 };

	// An interrupt interval of 0 means one interrupt a second.
	Paula(bool stereo = false, int rate = 44100, uint interruptFreq = 0, FilterMode filterMode = kFilterModeA1200,
	      int periodScaleDivisor = 1);
	~Paula() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _end; }

	bool playing() const { return _playing; }

protected:
	struct Channel {
		const int8 *data;
		const int8 *dataRepeat;
		uint32 length;
		uint32 lengthRepeat;
		uint32 repeatSize; // bytes the repeat buffer holds: a repeat length never passes it
		int16 period;
		byte volume;
		uint32 offsetWhole;
		uint16 offsetFraction;
		byte panning;
		int32 dmaCount;
		bool interrupt;
	};

	virtual void interrupt() = 0;
	virtual void interruptChannel(byte) {}

	void clearVoice(byte voice);
	void clearVoices() {
		for (int i = 0; i < NUM_VOICES; ++i)
			clearVoice((byte)i);
	}

	void startPlay() {
		_playing = true;
		_end = false;
	}
	void stopPlay() {
		_playing = false;
		_end = true;
	}
	void setAudioFilter(bool enable) { _filterLed = enable; }
	bool getAudioFilter() const { return _filterLed; }
	void setInterruptFreq(uint32 frames) { _intFreq = frames ? frames : (uint32)_rate; }
	// In ticks of the timer base; the next interrupt then comes at once.
	void setInterruptFreqUnscaled(uint32 ticks);
	void setTimerBaseValue(uint32 ticksPerSecond) { _timerBase = ticksPerSecond ? ticksPerSecond : 1; }
	uint32 getTimerBaseValue() const { return _timerBase; }

	void setChannelPeriod(byte channel, int16 period);
	void setChannelVolume(byte channel, byte volume);
	// The repeat data and the size of the buffer it points into.
	void setChannelSampleStart(byte channel, const int8 *data, uint32 bufferSize);
	// In 16-bit words, as the hardware counts.
	void setChannelSampleLen(byte channel, uint32 length);
	void setChannelDmaCount(byte channel, int32 count = 0);
	int32 getChannelDmaCount(byte channel) const;
	void disableChannel(byte channel);
	void enableChannel(byte channel);
	// Lengths in bytes: the data the caller holds from each pointer.
	void setChannelData(byte channel, const int8 *data, const int8 *dataRepeat, uint32 length, uint32 lengthRepeat,
	                    int32 offset = 0);
	void setChannelInterrupt(byte channel, bool on);

	Channel &voice(byte channel);
	const Channel &voice(byte channel) const;

private:
	// Where a voice's state changes within the interval being mixed.
	struct Span {
		int from;
		uint8 state;
	};

	// A voice's input over the next frames, with the LED of each run of it (the voice's interrupt
	// may switch it); its filter and output come after, four voices at a time.
	void readVoice(int frames, byte v);
	// Calls f(from, to, states) for each run of frames over which no voice's state changes.
	template<typename F>
	void forEachSpan(int frames, F f) const;
	// The input, times each voice's volume, into the samples: the filters do the same on the way.
	void scaleVoices(int frames);
	template<FilterMode Mode>
	void filterVoices(int frames);
	template<bool Stereo>
	void addVoices(int16 *out, int frames);

	Common::Mutex &_mutex;
	Channel _voice[NUM_VOICES];
	const bool _stereo;
	const int _rate;
	const double _periodScale;
	uint32 _intFreq;
	uint32 _curInt;
	uint32 _timerBase;
	bool _playing;
	bool _end;
	const FilterMode _filterMode;
	bool _filterLed;
	float _a0[3];                      // 6200, 20000 and 7000 Hz
	float _filterState[5][NUM_VOICES]; // by stage, then voice
	// By frame of the interval being mixed, then voice: the sample data a voice reads, then what
	// it gives at its volume and through its filter.
	std::vector<int8> _input;
	std::vector<int16> _sample;
	int16 _gain[NUM_VOICES];
	// By voice, from frame 0: 0 when the voice is silent, else kPlays, with kLed when the LED is on.
	std::vector<Span> _spans[NUM_VOICES];
	int _pan[NUM_VOICES];
	enum { kPlays = 1, kLed = 2 };
};

} // namespace Audio

class AmigaMusicPlugin : public NullDriverMusicPlugin {
public:
	AmigaMusicPlugin() : NullDriverMusicPlugin("Amiga Audio emulator", "amiga", MT_AMIGA) {}
};

#endif
