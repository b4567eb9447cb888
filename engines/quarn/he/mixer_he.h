#ifndef ENGINES_QUARN_HE_MIXER_HE_H
#define ENGINES_QUARN_HE_MIXER_HE_H

// The eight sample channels of the HE games. Each channel feeds a queuing stream of the
// program's mixer: a sample from a sound resource (faded in, looped, or with its tail queued
// apart so that its end is reported early), a WAVE resource through the WAVE decoder, a song
// spooled from an open file in chunks, or a replacement WAVE file from the game's folder. The
// owner hears of every channel that stops or ends through its callback. All of it runs on the
// engine's main thread; the audio thread only reads the queues.

#include "audio/mixer.h"
#include "common/path.h"
#include "common/types.h"

#include <functional>

namespace Common {
class SeekableReadStream;
}

namespace Audio {
class QueuingAudioStream;
class SeekableAudioStream;
} // namespace Audio

namespace Quarn {

class QuarnEngine;

struct HEMixerChannel {
	Audio::SoundHandle handle;
	Audio::QueuingAudioStream *stream = nullptr;
	Common::SeekableReadStream *file = nullptr;
	int number = 0;
	int volume = 0;
	int frequency = 0;
	int resourceType = 0;
	int resourceNumber = 0;
	int callbackId = 0;
	int lastPartSize = 0;
	int filePosition = 0;
	int fileStart = 0;
	int sampleSize = 0;
	int sampleOffset = 0;
	int flags = 0;
	bool endPending = false;
	bool usesOverride = false;
	// A looping sample keeps its resource locked while it loops.
	bool locked = false;
};

class HEMixer {
public:
	enum {
		kFlagActive = 1,
		kFlagEnded = 2,
		kFlagLoop = 4,
		kFlagLastPart = 8,
		kFlagSpooled = 16,
		kFlagEarlyCallback = 128
	};
	enum { kNumChannels = 8, kSpoolChunk = 8192, kRate = 11025 };
	enum { kMsgStopped = 1, kMsgEnded = 2 };

	// Messages go to callback (message, callback id, early).
	HEMixer(Audio::Mixer *mixer, QuarnEngine *vm, std::function<void(int, int, bool)> callback);
	~HEMixer();
	HEMixer(const HEMixer &) = delete;
	HEMixer &operator=(const HEMixer &) = delete;

	// Plays size bytes of sound resource number from dataOffset on the channel; flags 0
	// stops it. False for a channel above 7, a start the resource cannot hold, or a failed
	// allocation.
	bool startChannel(int channel, int resourceType, int resourceNumber, int dataOffset, int size, int frequency,
	                  int volume, int callbackId, int flags, int earlySize = 0);
	// Streams size bytes of the open file, from its position, on the channel; the file stays
	// the caller's.
	bool startSpoolingChannel(int channel, int song, Common::SeekableReadStream *file, int size, int frequency,
	                          int volume, int callbackId, int flags);
	void stopChannel(int channel);
	void stopAllChannels();
	// Pauses or resumes the whole program mixer.
	void pauseMixer(bool paused);
	bool isPaused() const { return _paused; }
	// Once a frame: reports drained channels and refills spooled ones.
	void serviceChannels();
	// Whether a replacement WAVE file exists for the sound ("speech" with the talk offset for
	// sound 1); its length in milliseconds and, unless only the information is wanted, its
	// stream are handed out.
	bool audioOverrideExists(int number, bool onlyInformation, int *duration = nullptr,
	                         Audio::SeekableAudioStream **stream = nullptr);

	const HEMixerChannel &channel(int c) const { return _channels[c]; }
	// The talk offset of the current voice line, for the replacement's name.
	int _talkOffset = 0;

private:
	bool mixerStartChannel(int channel, int resourceType, int resourceNumber, int dataOffset, int size, int frequency,
	                       int volume, int callbackId, int flags, int earlySize);
	bool mixerStartSpoolingChannel(int channel, int song, Common::SeekableReadStream *file, int size, int frequency,
	                               int volume, int callbackId, int flags);
	// A channel's fields for a new start (or a stop, with flags 0).
	void resetChannel(HEMixerChannel &ch, int flags, int frequency, int volume, int callbackId, int resourceType,
	                  int resourceNumber);
	// Stops a channel that plays and has not ended, reporting it stopped.
	void stopPlaying(HEMixerChannel &ch);
	// Ends the channel's stream: it plays what it holds, then the mixer disposes of it.
	void finishStream(HEMixerChannel &ch);
	void releaseLock(HEMixerChannel &ch);
	Audio::QueuingAudioStream *playNewStream(HEMixerChannel &ch, int rate, bool stereo, Audio::Mixer::SoundType type);
	bool startOverride(HEMixerChannel &ch, int number);
	bool startWave(HEMixerChannel &ch, const byte *data, uint32 size);
	void refill(HEMixerChannel &ch);

	Audio::Mixer *_mixer;
	QuarnEngine *_vm;
	std::function<void(int, int, bool)> _callback;
	bool _paused = false;
	HEMixerChannel _channels[kNumChannels];
	// The sample of a channel that has a tail queued separately.
	bool _hasTail[kNumChannels] = {};
};

} // namespace Quarn

#endif
