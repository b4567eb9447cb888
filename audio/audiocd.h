#ifndef AUDIO_AUDIOCD_H
#define AUDIO_AUDIOCD_H

#include "audio/mixer.h"
#include "common/noncopyable.h"
#include "common/path.h"

// Plays the audio tracks of a game disc, from copied track files or from a drive.
class AudioCDManager : Common::NonCopyable {
public:
	struct TrackStatus {
		bool playing;
		int track;
		int start;    // frames of 1/75 s
		int duration; // frames; 0 to the end of the track
		int numLoops;
		int volume;  // 0 to 255
		int balance; // -127 to 127
		TrackStatus() : playing(false), track(0), start(0), duration(0), numLoops(0), volume(255), balance(0) {}
	};

	virtual ~AudioCDManager() {}

	virtual bool open() = 0;
	virtual void close() = 0;
	// True when the track started.
	virtual bool play(int track, int numLoops, int startFrame, int duration, bool onlyEmulate = false,
	                  Audio::Mixer::SoundType soundType = Audio::Mixer::kMusicSoundType) = 0;
	// Plays the track of the cue sheet that holds startFrame, a frame of the whole disc.
	virtual bool playFromCueSheet(int /*startFrame*/, int /*numLoops*/, int /*duration*/, bool /*onlyEmulate*/,
	                              Audio::Mixer::SoundType /*soundType*/, const char * /*cuesheet*/) {
		return false;
	}
	virtual bool isPlaying() const = 0;
	virtual void setVolume(byte volume) = 0;
	virtual void setBalance(int8 balance) = 0;
	virtual void stop() = 0;
	virtual void update() = 0;
	virtual TrackStatus getStatus() const = 0;
	// Whether the track was ripped to a file the manager plays.
	virtual bool hasTrackFiles(int /*track*/) { return false; }
	// Whether the game's data and its audio tracks come from the disc in the drive.
	virtual bool dataAndAudioShareDisc() { return false; }
	virtual bool openDriveByIndex(int /*drive*/) { return false; }
	virtual bool openDriveByPath(const Common::Path & /*path*/) { return false; }
};

#endif
