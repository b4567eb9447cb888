#ifndef ENGINES_QUARN_PLAYERS_PLAYER_MOD_H
#define ENGINES_QUARN_PLAYERS_PLAYER_MOD_H

// A small software mixer for the Amiga version-2 sounds: one stereo stream the mixer plays for
// the player's whole life, inside which up to 24 channels play signed 8-bit samples at any
// rate, volume and side. An update callback runs from inside the mixing at a fixed number of
// ticks a second, so the sounds' per-tick work lines up with the samples they make.

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/mutex.h"
#include "engines/quarn/sound/audio_thread.h"

namespace Quarn {

class Player_MOD : public Audio::AudioStream, protected AudioThreadUser {
public:
	enum { MOD_MAXCHANS = 24, kMaxFrequency = 31400 };
	typedef void (*UpdateCallback)(void *param);

	explicit Player_MOD(Audio::Mixer *mixer);
	~Player_MOD() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return true; }
	int getRate() const override { return _sampleRate; }
	bool endOfData() const override { return false; }

	virtual void setMusicVolume(int vol) { _maxvol = (uint8)vol; }
	// Takes over data (from malloc), also when the channel is refused. Frames [loopStart,
	// loopEnd) repeat for ever once the sample has played; equal values play it once.
	virtual void startChannel(int id, void *data, int size, int rate, uint8 vol, int loopStart = 0, int loopEnd = 0,
	                          int8 pan = 0);
	virtual void stopChannel(int id);
	virtual void setChannelVolume(int id, uint8 vol);
	virtual void setChannelPan(int id, int8 pan);
	virtual void setChannelFrequency(int id, int freq);
	// ticksPerSecond is kept within 1 and the output rate.
	virtual void setUpdateCallback(UpdateCallback proc, void *param, int ticksPerSecond);
	virtual void clearUpdateCallback();

	// Held while the callback runs; the sounds the callback drives change under it too.
	Common::Mutex &mutex() { return _mutex; }
	// The mixer that plays it.
	Audio::Mixer *mixer() const { return _mixer; }
	// Whether a channel with this id plays, for tests.
	bool channelPlays(int id);
	int channelFreq(int id);
	int channelVol(int id);
	int channelPan(int id);
	// Output frames a tick; 0 without a callback.
	uint32 tickLength() const { return _mixamt; }
	// Switches the AVX2 forms of the mixing off (false) or back to the processor's choice, so
	// that tests can hold the other forms on any machine.
	static void allowAvx2(bool allow);

protected:
	// Mixes frames stereo frames into data; the mutex is held.
	virtual void mix(int16 *data, uint frames);

private:
	enum { kReadAhead = 64 };
	struct ModChannel {
		int id;
		uint8 vol;
		int8 pan;
		uint16 freq;
		uint32 ctr;
		int16 pos;
		Audio::AudioStream *input;
		// Input read ahead in blocks: one virtual call a block rather than one a sample.
		int16 ahead[kReadAhead];
		uint16 aheadCount, aheadPos;
	};
	// The next input sample into ch.pos; false at the input's end.
	static bool nextSample(ModChannel &ch);
	ModChannel *find(int id);
	void mixChannel(ModChannel &ch, int16 *data, uint frames);
	// The means of up to 256 frames of a channel whose step lies in 2..65535; fewer when the
	// input ends, and then the channel's place is left as it was.
	static uint sameRateMeans(ModChannel &ch, uint32 step, uint frames, int16 *means);

	Audio::Mixer *_mixer;
	Audio::SoundHandle _soundHandle;
	Common::Mutex _mutex;
	uint32 _mixamt;
	uint32 _mixpos;
	const int _sampleRate;
	ModChannel _channels[MOD_MAXCHANS];
	uint8 _maxvol;
	UpdateCallback _playproc;
	void *_playparam;
};

} // namespace Quarn

#endif
