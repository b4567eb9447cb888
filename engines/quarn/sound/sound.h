#ifndef ENGINES_QUARN_SOUND_SOUND_H
#define ENGINES_QUARN_SOUND_SOUND_H

// The engine's sound front end and the music-engine base, in the least form the engine core
// needs until engine sound is built: every call is recorded, commands are queued and dropped
// by the sound pass, nothing plays.

#include "common/array.h"
#include "common/serializer.h"
#include "common/str.h"
#include "common/types.h"

namespace Audio {
class Mixer;
} // namespace Audio

namespace Common {
class Mutex;
} // namespace Common

namespace Quarn {

class QuarnEngine;

class MusicEngine : public Common::Serializable {
public:
	~MusicEngine() override {}
	// The class it is, for tests that check which player a game gets.
	virtual const char *name() const { return "MusicEngine"; }
	virtual void setMusicVolume(int /*vol*/) {}
	virtual void setSfxVolume(int /*vol*/) {}
	// The output quality of the Macintosh players.
	virtual void setQuality(int /*quality*/) {}
	virtual void toggleMusic(bool /*enable*/) {}
	virtual void toggleSoundEffects(bool /*enable*/) {}
	virtual void restoreAfterLoad() {}
	void saveLoadWithSerializer(Common::Serializer & /*s*/) override {}
};

class Sound : public Common::Serializable {
public:
	Sound(QuarnEngine *vm, Audio::Mixer *mixer, bool useCDPlayer);
	~Sound() override {}
	// Whether pauseSounds last paused them.
	bool isPaused() const { return _paused; }

	// Works off the sound queues once; once a frame.
	virtual void processSound();
	virtual void updateMusicTimer();
	// Lets CD audio advance; on every pass of the frame wait.
	void updateCD();
	virtual int isSoundRunning(int sound) const;
	// Queues a sound to start in the frame's sound pass and makes it the last sound.
	virtual void addSoundToQueue(int sound, int offset = 0, int channel = 0, int flags = 0, int freq = 0, int pan = 0,
	                             int vol = 0);
	virtual void stopSound(int sound);
	virtual void stopAllSounds();
	// Appends a count and the words to the command queue; a first word of -1 runs the sound
	// pass at once instead. A record the queue cannot hold is dropped with a warning.
	void addCommandToQueue(const int *args, int count);
	// Whether CD audio still plays: none plays until CD audio is built.
	bool pollCD() const { return false; }
	// Finds the speech and effect file of versions 5 and 6; none is looked for until speech
	// plays, so there is none.
	virtual void setupSound();
	bool hasSfxFile() const { return !_sfxFilename.empty(); }
	void pauseSounds(bool pause);
	// Appends a sound to the start queue of the next sound pass (version-6 costume marks).
	void addSoundToQueue2(int sound, int heOffset = 0, int heChannel = 0, int heFlags = 0);
	// Every sound the two queues were given, in order, until engine sound plays them.
	Common::Array<int> _queuedSounds;
	void saveLoadWithSerializer(Common::Serializer & /*s*/) override {}

	// The sound last started (the version-0 loop reads it).
	int _lastSound = 0;
	// The sound last started as CD audio.
	int _currentCDSound = 0;
	// The configured music type.
	int _musicType = 0;
	// Sounds that report themselves as running, for tests.
	int _runningSound = 0;
	// The speech file found; empty when there is none.
	Common::String _sfxFilename;
	// The command queue: records of a count and that many words, for the sound pass.
	enum { kCommandQueueSize = 256 };
	int16 _soundCommandQue[kCommandQueueSize] = {};
	int _soundCommandQuePos = 0;

protected:
	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	bool _useCDPlayer;
	bool _paused = false;
};

class SoundHE : public Sound {
public:
	SoundHE(QuarnEngine *vm, Audio::Mixer *mixer, Common::Mutex *resourceMutex);
	// The HE sound system's frame step, after each game step.
	void feedMixer();

	uint32 _oneShotFrequency = 0;
};

} // namespace Quarn

#endif
