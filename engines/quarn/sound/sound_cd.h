#ifndef ENGINES_QUARN_SOUND_SOUND_CD_H
#define ENGINES_QUARN_SOUND_SOUND_CD_H

// The music of the CD releases: tracks played through the platform's audio-CD manager, or from
// Loom's "CDDA.SOU" as a stream of our own, the music timer that runs while one plays, the
// track files of the Loom CD that replace floppy Loom's music, and the track resumed after a
// load.

#include "common/types.h"

#include <atomic>

namespace Audio {
class Mixer;
class SoundHandle;
} // namespace Audio

class AudioCDManager;

namespace Quarn {

class QuarnEngine;
class SoundSE;

class SoundCD {
public:
	// What a save keeps of the track that plays.
	struct Status {
		uint32 playing = 0, track = 0, start = 0, duration = 0, numLoops = 0;
	};

	// useReplacementAudioTracks: floppy Loom plays the Loom CD's tracks as files. soundSE (none
	// outside the remastered releases) gives the remastered Monkey Island its own track stream.
	SoundCD(QuarnEngine *vm, Audio::Mixer *mixer, SoundSE *soundSE, bool useReplacementAudioTracks);
	~SoundCD();
	SoundCD(const SoundCD &) = delete;
	SoundCD &operator=(const SoundCD &) = delete;

	void playCDTrack(int track, int numLoops, int startFrame, int duration);
	void stopCD();
	int pollCD() const;
	void updateCD();
	void stopCDSound(int sound);
	void stopAllCDSounds();
	// Starts a CD-track sound resource; returns its track.
	int playCDTrackSound(int sound);
	// The sound pass asks first: true when the sound was taken as a CD track.
	bool playCDSound(int sound);
	int getCDTrackInfo(int sound, int &numLoops, int &start, int &end) const;
	int getCurrentCDTrack() const;
	bool isRolandLoom() const;
	void updateReplacementMusicTimer();
	void startCDTimer();
	void stopCDTimer();
	void pauseCDTimer(bool pause);
	// After a load whose saved status says a track was playing; returns the track started.
	int restoreCDTrack(const Status &status);
	// Floppy Loom's track for a sound, or -1.
	int getReplacementTrack(int sound) const;

	// The track now playing, for the save.
	Status getStatus() const;
	// The audio-CD manager's or our own stream's status is known.
	bool hasStatus() const;

	bool useReplacementAudioTracks() const { return _useReplacementAudioTracks; }
	bool hasOwnTrackStream() const { return _hasOwnTrackStream; }
	int32 cdMusicTimer() const { return _cdMusicTimer; }
	int32 replacementMusicTimer() const { return _replacementMusicTimer; }
	void setPaused(bool paused) { _soundsPaused = paused; }

	// The sound whose track plays, 0 for none; saved with the game.
	int16 _currentCDSound = 0;

private:
	static void cdTimerHandler(void *refCon);
	AudioCDManager *manager() const;
	// Plays the track as playCDTrack does, without its bookkeeping.
	void startTrack(int track, int numLoops, int startFrame, int duration);
	void clearCurrent();

	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	SoundSE *_soundSE; // borrowed
	Audio::SoundHandle *_cdAudioHandle;
	bool _hasOwnTrackStream = false;
	int32 _cdTrack = 0, _cdStart = 0, _cdDuration = 0, _cdNumLoops = 0;
	int32 _cdVolume = 255, _cdBalance = 0;
	int32 _replacementMusicTimer = 0;
	bool _useReplacementAudioTracks;
	int32 _loomOvertureTicks = 0;
	int32 _replacementStartTime = 0;
	// Written by the timer thread, read once a frame by the main thread.
	std::atomic<int32> _cdTimerDivider{0};
	std::atomic<int32> _cdMusicTimer{0};
	bool _soundsPaused = false;
	bool _timerInstalled = false;
};

} // namespace Quarn

#endif
