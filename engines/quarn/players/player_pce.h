#ifndef ENGINES_QUARN_PLAYERS_PLAYER_PCE_H
#define ENGINES_QUARN_PLAYERS_PLAYER_PCE_H

// The PC-Engine Loom's synthesized effects: thirteen built-in sounds of six byte-code streams,
// sequenced at about 60.27 ticks a second onto an emulation of the console's six-channel wave
// generator (the HuC6280 PSG, without its noise and LFO). Its music comes from CD.

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/mutex.h"
#include "engines/quarn/sound/sound.h"

#include <vector>

namespace Quarn {

class QuarnEngine;

class PcePsg {
public:
	PcePsg(double clock, double rate);
	void reset();
	void write(int reg, int value);
	// Stereo frames, interleaved left and right.
	void render(int16 *buffer, int frames);
	static int16 volumeTable(int k);

private:
	struct PcePsgChannel {
		uint16 frequency;
		byte control, balance;
		byte waveform[32];
		byte writeIndex, dda;
		uint32 phase;
	};
	double _clock, _rate;
	int _select = 0;
	byte _globalBalance = 0xFF;
	PcePsgChannel _channels[6];
	int32 _phaseStep[4096];
};

class Player_PCE : public Audio::AudioStream, public MusicEngine {
public:
	// The engine is not read: the sounds are built in.
	Player_PCE(QuarnEngine *vm, Audio::Mixer *mixer);
	~Player_PCE() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return true; }
	int getRate() const override { return _sampleRate; }
	bool endOfData() const override { return false; }

	const char *name() const override { return "Player_PCE"; }
	void setMusicVolume(int vol) override { _musicVolume = vol; }
	void startSound(int sound) override;
	// A sound plays to its end.
	void stopSound(int) override {}
	void stopAllSounds() override {}
	int getSoundStatus(int sound) const override;
	int getMusicTimer() override { return 0; }

	int samplesPerTick() const { return _samplesPerTick; }
	// For tests: runs one sequencer tick without rendering.
	void tickForTest() {
		Common::StackLock lock(_mutex);
		tick();
	}
	uint16 channelFrequency(int k) const { return _channels[k].finalFreq; }
	int channelVolume(int k) const { return _channels[k].volumeAcc >> 11; }
	bool channelActive(int k) const { return _channels[k].active; }
	bool envelopeRunning(int k) const { return (_channels[k].envelope & 0x80) != 0; }

private:
	struct PceSoundChannel {
		int index = 0;
		const std::vector<byte> *data = nullptr;
		size_t pos = 0;
		int16 duration = 0;
		byte octave = 0, lengthUnit = 0;
		uint16 noteFreq = 0;
		int16 detune = 0;
		uint16 finalFreq = 0;
		byte envelope = 0;
		const std::vector<byte> *envData = nullptr;
		size_t envPos = 0;
		byte envCountdown = 0;
		int16 volumeStep = 0;
		uint16 volumeAcc = 0;
		byte waveform = 0, balance = 0, control = 0;
		bool tie = false, active = false;
		byte toggle = 0;
	};

	void tick();
	void readStream(PceSoundChannel &ch);
	void stepEnvelope(PceSoundChannel &ch);
	void writeChannel(const PceSoundChannel &ch);

	Audio::Mixer *_mixer;
	Audio::SoundHandle _soundHandle;
	int _sampleRate;
	int _musicVolume = 0;
	PcePsg *_psg;
	PceSoundChannel _channels[6];
	mutable Common::Mutex _mutex;
	int _samplesPerTick;
	std::vector<int16> _tickBuffer;
	int _unread = 0;
};

} // namespace Quarn

#endif
