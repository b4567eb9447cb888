#include "backends/mixer/sdl/sdl-mixer.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"

#include <cerrno>
#include <cstdlib>

namespace {

const int kMinBufferSize = 256;
const int kMaxBufferSize = 32768;
// Far above any device; a larger rate is a typing error.
const int kMaxOutputRate = 384000;

// The integer value of the setting in the domain (empty: the usual lookup), or false with a
// warning when it is not a number; a bad value falls back instead of ending the program.
bool readIntSetting(const Common::ConfigKey &key, const Common::String &domain, int &value) {
	const Common::String &text = domain.empty() ? ConfMan.get(key) : ConfMan.get(key, domain);
	if (text.empty())
		return false;
	errno = 0;
	char *end = nullptr;
	const long parsed = strtol(text.c_str(), &end, 0);
	if (errno || *end || parsed < INT32_MIN || parsed > INT32_MAX) {
		warning("Ignoring the setting %s: '%s' is not a number", key.name, text.c_str());
		return false;
	}
	value = (int)parsed;
	return true;
}

uint32 roundDownToPowerOfTwo(uint32 value) {
	if (value == 0)
		return 0;
	uint32 result = 1;
	while (result <= value / 2)
		result <<= 1;
	return result;
}

} // End of anonymous namespace

SdlMixerManager::SdlMixerManager() : _obtained(), _isSubsystemInitialized(false), _isAudioOpen(false) {}

SdlMixerManager::~SdlMixerManager() {
	stopAudio();
	if (_isSubsystemInitialized)
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerManager::stopAudio() {
	if (_isAudioOpen) {
		SDL_CloseAudio();
		_isAudioOpen = false;
	}
	_audioSuspended = false;
	// After the last callback, which sets the mixer ready again.
	if (_mixer)
		_mixer->setReady(false);
}

SDL_AudioSpec SdlMixerManager::getAudioSpec(uint32 outputRate) {
	uint32 freq = outputRate;
	int value;
	if (ConfMan.hasKey(Settings::kOutputRate) && readIntSetting(Settings::kOutputRate, Common::String(), value) &&
	    value != 0) {
		if (value > 0 && value <= kMaxOutputRate)
			freq = value;
		else
			warning("Ignoring the output rate %d: it must lie between 1 and %d", value, kMaxOutputRate);
	}

	int channels = 2;
	if (ConfMan.hasKey(Settings::kOutputChannels) &&
	    readIntSetting(Settings::kOutputChannels, Common::String(), value)) {
		if (value == 1 || value == 2)
			channels = value;
		else
			warning("Ignoring %d output channels: only mono and stereo are supported", value);
	}

	// About 45 ms of sound unless the user asked for a size of their own.
	uint32 samples = (uint32)(freq / (1000.0 / 45));
	if (ConfMan.hasKey(Settings::kAudioBufferSize, Common::ConfigManager::kApplicationDomain) &&
	    readIntSetting(Settings::kAudioBufferSize, Common::ConfigManager::kApplicationDomain, value)) {
		if (value >= kMinBufferSize && value <= kMaxBufferSize)
			samples = value;
		else
			warning("Ignoring the audio buffer size %d: it must lie between %d and %d", value, kMinBufferSize,
			        kMaxBufferSize);
	}
	samples = roundDownToPowerOfTwo(samples);

	SDL_AudioSpec desired;
	SDL_zero(desired);
	desired.freq = freq;
	desired.format = AUDIO_S16SYS;
	desired.channels = channels;
	desired.silence = 0;
	desired.samples = samples;
	desired.padding = 0;
	desired.size = 0;
	desired.callback = sdlCallback;
	desired.userdata = this;
	return desired;
}

void SdlMixerManager::init() {
	if (ConfMan.getBool(Settings::kDisableSdlAudio)) {
		warning("SDL audio subsystem was forcibly disabled by disable_sdl_audio option");
		return;
	}

	SDL_AudioSpec desired = getAudioSpec(44100);

	if (SDL_InitSubSystem(SDL_INIT_AUDIO) == -1) {
		warning("Could not initialize SDL audio subsystem: %s", SDL_GetError());
		return;
	}
	_isSubsystemInitialized = true;
	debug(1, "Using SDL Audio Driver \"%s\"", SDL_GetCurrentAudioDriver());

	// The device is opened later (openAudio), with no out-parameter: SDL converts to exactly
	// what is asked, so the mixer's rate is known now.
	_obtained = desired;
	debug(1, "Output sample rate: %d Hz", _obtained.freq);
	debug(1, "Output buffer size: %d samples", _obtained.samples);
	debug(1, "Output channels: %d", _obtained.channels);

	_mixer = new Audio::MixerImpl(_obtained.freq, _obtained.channels >= 2, _obtained.samples, 2, true, SDL_GetTicks);
	assert(_mixer);
	_mixer->setReady(true);
}

bool SdlMixerManager::openAudio() {
	if (!_mixer)
		return false;
	if (_isAudioOpen || _audioSuspended)
		return true;
	if (openDevice(&_obtained, nullptr) != 0) {
		warning("Could not open audio device: %s", SDL_GetError());
		return false;
	}
	_isAudioOpen = true;
	startAudio();
	return true;
}

int SdlMixerManager::openDevice(SDL_AudioSpec *desired, SDL_AudioSpec *obtained) {
	return SDL_OpenAudio(desired, obtained);
}

void SdlMixerManager::startAudio() {
	SDL_PauseAudio(0);
}

void SdlMixerManager::callbackHandler(byte *samples, int len) {
	assert(_mixer);
	_mixer->mixCallback(samples, len);
}

void SdlMixerManager::sdlCallback(void *this_, byte *samples, int len) {
	SdlMixerManager *manager = (SdlMixerManager *)this_;
	assert(manager);
	manager->callbackHandler(samples, len);
}

void SdlMixerManager::suspendAudio() {
	SDL_CloseAudio();
	_isAudioOpen = false;
	_audioSuspended = true;
}

int SdlMixerManager::resumeAudio() {
	if (!_audioSuspended)
		return -2;
	if (openDevice(&_obtained, nullptr) < 0)
		return -1;
	_isAudioOpen = true;
	SDL_PauseAudio(0);
	_audioSuspended = false;
	return 0;
}
