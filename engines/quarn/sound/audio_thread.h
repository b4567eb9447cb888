#ifndef ENGINES_QUARN_SOUND_AUDIO_THREAD_H
#define ENGINES_QUARN_SOUND_AUDIO_THREAD_H

// How the main thread reaches what the audio thread runs. The mixer holds its lock while it
// renders every stream, and the emulated chips call their timer callbacks from inside their
// streams, so every player's and driver's audio-thread state is written under that lock: the
// main thread reads it under the same lock, and ends a stream by stopping its mixer handle
// before it frees what the stream reads.

#include "audio/mixer.h"
#include "common/mutex.h"

namespace Quarn {

class AudioThreadUser {
protected:
	// What read() gives, read under the lock the audio thread writes it under: the mixer's, or
	// for a player clocked by an outside device's timer, the lock its timer callback takes.
	template<typename Read>
	static auto readAudioState(Common::Mutex &audioLock, Read read) -> decltype(read()) {
		Common::StackLock lock(audioLock);
		return read();
	}
	template<typename Read>
	static auto readAudioState(Audio::Mixer *mixer, Read read) -> decltype(read()) {
		return readAudioState(mixer->mutex(), read);
	}

	// Stops the stream's handle (the mixer takes its lock to do so, so once it returns the audio
	// thread has left the stream for good), then free() frees what the stream read.
	template<typename Free>
	static void stopThenFree(Audio::Mixer *mixer, Audio::SoundHandle handle, Free free) {
		mixer->stopHandle(handle);
		free();
	}
	static void stopThenFree(Audio::Mixer *mixer, Audio::SoundHandle handle) {
		stopThenFree(mixer, handle, [] {});
	}
};

} // namespace Quarn

#endif
