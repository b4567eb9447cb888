#ifndef BACKENDS_AUDIOCD_DEFAULT_DEFAULT_AUDIOCD_H
#define BACKENDS_AUDIOCD_DEFAULT_DEFAULT_AUDIOCD_H

#include "audio/audiocd.h"
#include "common/str-array.h"

namespace Audio {
class SeekableAudioStream;
}

// Plays tracks from files the user copied beside the game: track5.m4a, track05.wav,
// track_5.wav and so on, through one mixer channel.
class DefaultAudioCDManager : public AudioCDManager {
public:
	// The mixer is borrowed; without one given, the system object's.
	explicit DefaultAudioCDManager(Audio::Mixer *mixer = nullptr);
	~DefaultAudioCDManager() override;

	bool open() override;
	void close() override;
	bool play(int track, int numLoops, int startFrame, int duration, bool onlyEmulate = false,
	          Audio::Mixer::SoundType soundType = Audio::Mixer::kMusicSoundType) override;
	bool playFromCueSheet(int startFrame, int numLoops, int duration, bool onlyEmulate,
	                      Audio::Mixer::SoundType soundType, const char *cuesheet) override;
	bool isPlaying() const override;
	void setVolume(byte volume) override;
	void setBalance(int8 balance) override;
	void stop() override;
	void update() override;
	TrackStatus getStatus() const override;
	bool hasTrackFiles(int track) override;

protected:
	// The base names a track file of the track may have, in the order they are tried.
	static Common::StringArray collectTrackFileNames(int track);
	// The drive the "cdrom" setting names: an index of the found drives or a device path.
	bool openConfiguredDrive();
	// Starts the stream on the CD channel, the mixer owning it; start and duration in
	// frames, duration 0 meaning to the end. False, the stream deleted, when the start lies
	// at or after the end.
	bool playTrackStream(Audio::SeekableAudioStream *stream, int startFrame, int duration, int numLoops,
	                     Audio::Mixer::SoundType soundType, bool permanent);

	// The FM-Towns chip sets the volume and balance from its output levels as it renders, on the
	// audio thread: these three change under the mixer's lock, and the status is read under it.
	Audio::SoundHandle _soundHandle;
	bool _streaming;
	TrackStatus _status;
	Audio::Mixer *_mixer;
};

#endif
