#ifndef ENGINES_QUARN_SOUND_SOUND_H
#define ENGINES_QUARN_SOUND_SOUND_H

// The engine's sound front end and the music-engine base, in the least form the engine core
// needs until engine sound is built: every call is recorded, nothing plays.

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
	virtual void stopAllSounds();
	// Finds the speech and effect file of versions 5 and 6; none is looked for until speech
	// plays, so there is none.
	virtual void setupSound();
	bool hasSfxFile() const { return !_sfxFilename.empty(); }
	void pauseSounds(bool pause);
	// The sound queues, recorded until engine sound is built: each sound asked for is appended
	// to _queuedSounds.
	void addSoundToQueue(int sound, int heOffset = 0, int heChannel = 0, int heFlags = 0);
	void addSoundToQueue2(int sound, int heOffset = 0, int heChannel = 0, int heFlags = 0);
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
