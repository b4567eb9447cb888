#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_EUPHONY_DRIVERS_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_EUPHONY_DRIVERS_H

#include "audio/softsynth/fmtowns_pc98/towns_audio.h"

#include <memory>
#include <vector>

// Where the Euphony sequencer sends a part's MIDI bytes.
class EuphonyBaseDriver {
public:
	virtual ~EuphonyBaseDriver() {}
	virtual bool init() = 0;
	virtual void send(uint8 command) = 0;
};

// MIDI bytes to FM-Towns chip commands: each MIDI channel plays on a list of chip channels
// (FM 0-5, PCM 64-71), a chip channel per note, the oldest stolen when all sound.
class EuphonyDriver : public EuphonyBaseDriver {
public:
	EuphonyDriver(Audio::Mixer *mixer, TownsAudioInterfacePluginDriver *driver);
	~EuphonyDriver() override;

	bool init() override;
	void reset();

	int assignChipChannel(int chipChannel, int midiChannel);

	int loadInstrument(int chanType, int id, const uint8 *data, uint32 size);
	int setInstrument(int chan, int instrId);
	int setChannelLevel(int chan, int lvl);
	int setOutputVolume(int mode, int volLeft, int volRight);
	int setCdAudioMode(int value);
	int reserveSoundEffectChannels(int num);
	int playSoundEffect(int chan, int note, int velo, const uint8 *data, uint32 size);
	int stopSoundEffect(int chan);
	bool soundEffectIsPlaying(int chan);
	void setMusicVolume(int volume);

	void send(uint8 command) override;

	TownsAudioInterface *chip() { return _intf.get(); }

private:
	struct Channel {
		int8 chan = -1;
		int8 next = -1;
		uint8 note = 0;
		uint8 pri = 0; // age
	};

	void noteOff();
	void noteOn();
	void controlChange();
	void programChange();
	void pitchWheel();
	void sustain(int val);

	std::vector<uint8> _message;
	std::vector<Channel> _channels;
	int8 _partToChanMapping[16];
	uint8 _sustainChannels[16];
	Audio::Mixer *_mixer;
	std::unique_ptr<TownsAudioInterface> _intf;
	bool _initialized = false;
};

// Takes every byte and plays nothing.
class Type0Driver : public EuphonyBaseDriver {
public:
	bool init() override { return true; }
	void send(uint8) override {}
};

#endif
