#ifndef BACKENDS_MIXER_SDL_SDL_MIXER_H
#define BACKENDS_MIXER_SDL_SDL_MIXER_H

#include "backends/mixer/mixer.h"

#include <SDL.h>

// The SDL audio output: init starts SDL's audio and makes the mixer, openAudio opens the
// device, whose thread then pulls the mixed sound through the callback. Without a mixer after
// init, audio was disabled or SDL's audio could not start.
class SdlMixerManager : public MixerManager {
public:
	SdlMixerManager();
	~SdlMixerManager() override;

	void init() override;
	// Opens the device and starts playback; false, with a warning, when it cannot be opened.
	// The device's thread reads SDL's hints as it starts: opened once the window and its
	// renderer exist, it cannot meet their making.
	bool openAudio();
	void suspendAudio() override;
	int resumeAudio() override;
	// Closing the device joins SDL's audio thread.
	void stopAudio() override;

	// What init asks SDL for at the given rate, after the settings.
	virtual SDL_AudioSpec getAudioSpec(uint32 outputRate);

protected:
	// SDL_OpenAudio: without obtained, SDL converts to exactly what was desired.
	virtual int openDevice(SDL_AudioSpec *desired, SDL_AudioSpec *obtained);
	virtual void startAudio();
	// Not virtual: the device thread may call it while a destructor runs, before the
	// destructor closes the device, and must not read the object's vtable then.
	void callbackHandler(byte *samples, int len);

	SDL_AudioSpec _obtained;
	bool _isSubsystemInitialized;
	bool _isAudioOpen;

private:
	static void sdlCallback(void *this_, byte *samples, int len);
};

#endif
