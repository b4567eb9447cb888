#ifndef ENGINES_QUARN_PLAYERS_PLAYER_APPLEII_H
#define ENGINES_QUARN_PLAYERS_PLAYER_APPLEII_H

// The Apple II release's sounds: the game's five speaker routines re-created. Each toggles a
// one-bit speaker after counted CPU delays; the player counts those delays in cycles of the
// Apple II clock and turns the square wave into samples at the mixer's rate.

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/mutex.h"
#include "engines/quarn/sound/sound.h"

#include <memory>
#include <vector>

namespace Quarn {

class QuarnEngine;
class Player_AppleII;

// Turns cycles at a speaker level into 16-bit samples, a partly covered sample as the mean.
class SampleConverter {
public:
	void setRate(int rate) { _cyclesPerSampleFP = 130622016 / rate; }
	void reset();
	void setVolume(int volume) { _volume = volume; }
	int32 cyclesPerSampleFP() const { return _cyclesPerSampleFP; }
	void addCycles(bool level, uint32 cycles);
	int available() const { return (int)(_queue.size() - _read); }
	// Moves up to n queued samples out.
	int take(int16 *out, int n);

private:
	void emit(int32 sample);

	int32 _cyclesPerSampleFP = 0, _missingCyclesFP = 0, _sampleCyclesSumFP = 0;
	int _volume = 256;
	std::vector<int16> _queue;
	size_t _read = 0;
};

class AppleII_SoundFunction {
public:
	virtual ~AppleII_SoundFunction() {}
	// Starts a pass over the parameters from their first byte.
	void init(Player_AppleII *player, const std::vector<byte> &params) {
		_player = player;
		_params = &params;
		start();
	}
	// True when this pass is finished.
	virtual bool update() = 0;

protected:
	virtual void start() = 0;
	// The parameter byte, -1 past the resource's end.
	int param(size_t i) const { return i < _params->size() ? (*_params)[i] : -1; }
	Player_AppleII *_player = nullptr;
	const std::vector<byte> *_params = nullptr;
};

class Player_AppleII : public Audio::AudioStream, public MusicEngine {
public:
	Player_AppleII(QuarnEngine *vm, Audio::Mixer *mixer);
	~Player_AppleII() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return false; }
	int getRate() const override { return _sampleRate; }
	bool endOfData() const override { return false; }

	const char *name() const override { return "Player_AppleII"; }
	void setMusicVolume(int vol) override { _converter.setVolume(vol); }
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int getMusicTimer() override { return 0; }

	void speakerToggle() {
		_speakerState = !_speakerState;
		++_toggles;
	}
	void generateSamples(uint32 cycles) { _converter.addCycles(_speakerState, cycles); }
	const SampleConverter &converter() const { return _converter; }
	// Toggles since construction, for tests.
	uint32 toggles() const { return _toggles; }
	// The noise table's position is shared by the whole program; tests start it over.
	static void resetNoisePosition();

private:
	void reset();
	bool updateSound();
	// Whether a start's parameters are ones the routines can play.
	static bool playable(int type, int loop, const std::vector<byte> &params);

	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	Audio::SoundHandle _soundHandle;
	mutable Common::Mutex _mutex;
	int32 _soundNr = 0, _type = 0, _loop = 0;
	std::vector<byte> _params;
	bool _speakerState = false;
	std::unique_ptr<AppleII_SoundFunction> _soundFunc;
	int32 _sampleRate;
	SampleConverter _converter;
	uint32 _toggles = 0;
};

} // namespace Quarn

#endif
