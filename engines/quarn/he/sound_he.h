#ifndef ENGINES_QUARN_HE_SOUND_HE_H
#define ENGINES_QUARN_HE_SOUND_HE_H

// The sound front end of the HE games: digital samples on eight channels of the HE mixer with
// their priorities, MIDI resources for the music engine, songs streamed from the music file
// (HE 70) and voice lines copied from the speech file into sound resource 1.

#include "common/file.h"
#include "engines/quarn/he/mixer_he.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

struct HESoundChannel {
	int sound = 0; // 0 idle, 1 the talkie
	int priority = 0;
	int soundVars[26] = {};
};

struct HESoundModifiers {
	int frequencyShift = 1024, pan = 64, volume = 255;
};

struct SpoolEntry {
	int song = 0, offset = 0, size = 0;
	char name[128] = {};
};

class SoundHE : public Sound {
public:
	enum { kNumChannels = 8, kChannelBase = 10000, kSoundHeaderSize = 40 };
	enum { kFlagLoop = 1, kFlagQueueTwice = 2, kFlagNow = 8 };

	SoundHE(QuarnEngine *vm, Audio::Mixer *mixer, Common::Mutex *resourceMutex);
	~SoundHE() override;

	void addSoundToQueue(int sound, int offset = 0, int channel = 0, int flags = 0, int freq = 0, int pan = 0,
	                     int vol = 0) override;
	void addSoundToQueue2(int sound, int offset, int channel, int flags, int freq, int pan, int vol) override;
	void modifySound(int, int, int, int, int, int) override {}
	int isSoundRunning(int sound) const override;
	bool isSoundInUse(int sound) const override { return isSoundRunning(sound) != 0; }
	void stopSound(int sound) override;
	void stopAllSounds() override;
	void setupSound() override;
	void pauseSounds(bool pause) override;
	void processSoundQues() override;

	void triggerSound(int sound, int offset, int channel, int flags, HESoundModifiers modifiers);
	void triggerDigitalSound(int sound, int offset, int channel, int flags);
	void triggerRIFFSound(int sound, int offset, int channel, int flags, HESoundModifiers modifiers);
	void triggerSpoolingSound(int sound, int offset, int channel, int flags, HESoundModifiers modifiers);
	void stopDigitalSound(int sound);
	// Copies a stretch of the speech file into sound resource 1 and queues it.
	void playVoice(uint32 offset, uint32 length);
	// Sets variable var (0 to 25) of the channel that plays the sound.
	void setSoundVar(int sound, int var, int value);
	// The rate of the next digital start only.
	void setOverrideFrequency(int rate) { _overrideFrequency = rate; }
	// From the HE mixer: 1 stopped, 2 ended.
	void digitalSoundCallback(int message, int channel, bool early);
	// Once a frame after the game step: ends drained channels and refills songs.
	void serviceMixer();
	// Reads the song table of the music file (HE 70).
	void setupHEMusicFile();

	HESoundChannel _channels[kNumChannels];
	HEMixer *_heMixer = nullptr;
	int _overrideFrequency = 0;
	SpoolEntry *_spoolTable = nullptr;
	int _spoolTableCount = 0;
	Common::File _musicFile;
	int _talkOffset = 0;

private:
	void hsStartDigitalSound(int sound, int offset, int sampleCount, int rate, int channel, int priority, int flags,
	                         int bits, int channels, HESoundModifiers modifiers);
	// The channel of a designator 10000 + c, fatal above 10007.
	int channelOf(int designator) const;
	void stopChannelSound(int channel);
	int talkChannel() const;
	int32 &var(byte number, const char *name) const;
	void freeSpoolTable();
};

} // namespace Quarn

#endif
