#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_AUDIO_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_AUDIO_H

#include "audio/mixer.h"

class TownsAudioInterfaceInternal;

// What the FM-Towns chip calls on every expiry of its timers: 0 for timer A, 1 for timer B.
class TownsAudioInterfacePluginDriver {
public:
	virtual ~TownsAudioInterfacePluginDriver() {}
	virtual void timerCallback(int timerId) = 0;
};

// A client's handle on the one FM-Towns sound chip of the process: the first handle creates
// it, the last destroys it. Commands go through callback (number, then arguments) and return
// the chip's codes: 0 done, 1 bad channel or not ready, 2 busy, 3 out of range, 4 not
// implemented, 5 wave memory full, 6 empty wave, 7 not an effect channel, 8 no split,
// 9 no such wave, 10 wave id exists, 13 loop outside the wave.
//
// Data handed in goes with its size in bytes: command 5 takes (channel, instrument, data,
// size), 34 (data, size) and 37 (channel, note, velocity, data, size); command 32 reads the
// size bytes its own arguments give.
//
// With externalMutex set the chip gives up its lock while it calls the driver, for drivers
// with a lock of their own that also call the chip from another thread.
class TownsAudioInterface {
public:
	TownsAudioInterface(Audio::Mixer *mixer, TownsAudioInterfacePluginDriver *driver, bool externalMutex = false);
	~TownsAudioInterface();
	TownsAudioInterface(const TownsAudioInterface &) = delete;
	TownsAudioInterface &operator=(const TownsAudioInterface &) = delete;

	bool init();
	int callback(int command, ...);

	void setMusicVolume(int volume);
	void setSoundEffectVolume(int volume);
	// Bits 0-5 FM channels, bits 6-13 PCM channels that play effects.
	void setSoundEffectChanMask(int mask);

private:
	TownsAudioInterfaceInternal *_intf;
};

#endif
