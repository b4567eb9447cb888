/*
 * Gives callers a complete CD manager whose open, play and isPlaying answer false, so the backend
 * can install it where it has no real one. play, setVolume and setBalance each write their own
 * fields of one status record; stop and update leave it alone, so getStatus reports the last
 * request even after a stop.
 */
#ifndef BACKENDS_AUDIOCD_NULL_NULL_AUDIOCD_H
#define BACKENDS_AUDIOCD_NULL_NULL_AUDIOCD_H

#include "audio/audiocd.h"

// A CD player without tracks: nothing plays, the requests are remembered for getStatus.
class NullAudioCDManager : public AudioCDManager {
public:
	bool open() override { return false; }
	void close() override {}
	bool play(int track, int numLoops, int startFrame, int duration, bool /*onlyEmulate*/ = false,
	          Audio::Mixer::SoundType /*soundType*/ = Audio::Mixer::kMusicSoundType) override {
		_status.track = track;
		_status.numLoops = numLoops;
		_status.start = startFrame;
		_status.duration = duration;
		return false;
	}
	bool isPlaying() const override { return false; }
	void setVolume(byte volume) override { _status.volume = volume; }
	void setBalance(int8 balance) override { _status.balance = balance; }
	void stop() override {}
	void update() override {}
	TrackStatus getStatus() const override { return _status; }

private:
	TrackStatus _status;
};

#endif
