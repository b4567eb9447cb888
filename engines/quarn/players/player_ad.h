#ifndef ENGINES_QUARN_PLAYERS_PLAYER_AD_H
#define ENGINES_QUARN_PLAYERS_PLAYER_AD_H

// The AdLib music and effects of the DOS Indiana Jones 3 and Loom on one OPL2: one music piece
// and up to three effects share the chip's nine channels by priority, all clocked by the chip's
// own timer at 472 calls a second.

#include "audio/fmopl.h"
#include "common/mutex.h"
#include "engines/quarn/sound/sound.h"

#include <vector>

namespace Quarn {

class QuarnEngine;

class Player_AD : public MusicEngine {
public:
	// mutex: the mixer's, shared with the audio thread. chip: an uninitialised OPL to use in place
	// of the configured emulator (owned); null for the configured one.
	Player_AD(QuarnEngine *vm, Common::Mutex &mutex, OPL::OPL *chip = nullptr);
	~Player_AD() override;

	const char *name() const override { return "Player_AD"; }
	void saveLoadWithSerializer(Common::Serializer &s) override;
	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int getMusicTimer() override;

	// The last value written to each register (unscaled), for tests.
	byte cachedRegister(int reg) const { return _registerCache[reg & 0xFF]; }

private:
	enum {
		kMaxCommandsPerTick = 64, // effect commands of one channel in one tick
		kEventsStart = 147,       // the music's event stream
		kMaxInstruments = 8
	};

	struct SfxSlot;

	struct HWChannel {
		bool allocated;
		int priority;
		SfxSlot *owner;
	};

	struct VoiceChannel {
		uint lastEvent; // the note-on command byte; 0 free
		uint note;
		uint b0Reg;
	};

	struct SfxNote {
		int state; // -1 before start, 0-3 phases, 4 finished
		int playTime, sustainTimer, value, bias;
		bool preIncrease;
		int increment, remainder, steps, stepCounter, timer;
	};

	struct SfxChannel {
		int state;     // 0 off, 1 parse commands, 2 playing a note
		uint32 offset; // into the slot's resource
		uint32 startOffset;
		byte instrument[7];
		SfxNote notes[2];
		int hardwareChannel; // -1 none
	};

	struct SfxSlot {
		int resource; // -1 free
		int priority;
		const byte *data;
		uint32 size;
		SfxChannel channels[3];
	};

	void onTimer();
	// Under the lock: the sound's resource is to be locked (hold) or unlocked.
	void holdResource(int sound, bool hold);
	// Without the lock: locks and unlocks the resources as held since the last call.
	void applyResourceHolds();
	void writeRegister(int reg, int value);
	void setupVolume();
	int allocateHWChannel(int priority, SfxSlot *owner);
	void freeHWChannel(int channel);
	void setupInstrument(int channel, const byte *instrument);
	void limitHWChannels(int newCount);

	// Music.
	void startMusic(int sound, const byte *data, uint32 size);
	void stopMusic();
	void updateMusic();
	// False at the end of the track (or of the data).
	bool parseEvent();
	// Skips the delay bytes; false when they run past the data.
	bool readDelay(uint &value);
	void noteOffOn(uint command, uint note, bool on);
	void noteOn(int channel, uint note);
	void freeVoiceChannel(int voice);
	void playDrum(int type, uint32 instrument);
	void musicStopped(const char *why);
	// Parses without sound up to the offset a save left the music at.
	void seekTo(uint target);
	bool musicHas(uint32 offset, uint32 count) const { return offset <= _musicSize && count <= _musicSize - offset; }

	// Effects.
	void startSfx(int sound, const byte *data, uint32 size);
	void stopSfx(SfxSlot *slot);
	void updateSfx();
	void parseSlot(SfxSlot *slot);
	void parseChannel(SfxSlot *slot, SfxChannel *channel);
	void updateChannel(SfxSlot *slot, SfxChannel *channel);
	void noteOffOnChannel(int hw);
	bool initNextEnvelopeState(SfxChannel *channel, SfxNote *note, const byte *descriptor);
	bool processEnvelope(SfxNote *note);
	int readParameter(int hw, int value, int parameter) const;
	void writeParameter(int hw, int parameter, int value);
	int parameterRegister(int hw, int parameter) const;
	uint8 nextRandom();

	QuarnEngine *_vm;
	Common::Mutex &_mutex;
	int _musicVolume = 255, _sfxVolume = 255;
	OPL::OPL *_opl;
	int _soundPlaying = -1;
	int _engineMusicTimer = 0;
	HWChannel _hwChannels[9];
	int _numHWChannels = 9;
	byte _registerCache[256];
	bool _isSeeking = false;

	const byte *_musicData = nullptr;
	uint32 _musicSize = 0;
	uint _timerLimit = 256, _musicTicks = 0, _musicTimer = 0, _internalMusicTimer = 0;
	bool _loopFlag = false;
	uint _musicLoopStart = 0;
	uint _instrumentOffset[16];
	VoiceChannel _voiceChannels[9];
	uint _mdvdrState = 0;
	uint _curOffset = 0, _nextEventTimer = 0;

	struct ResourceHold {
		int sound;
		bool hold;
	};
	std::vector<ResourceHold> _resourceHolds;

	SfxSlot _sfx[3];
	int _sfxTimer = 4;
	uint8 _rndSeed = 1;
};

} // namespace Quarn

#endif
