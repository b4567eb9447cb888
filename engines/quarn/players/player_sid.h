#ifndef ENGINES_QUARN_PLAYERS_PLAYER_SID_H
#define ENGINES_QUARN_PLAYERS_PLAYER_SID_H

// The C64 releases' effects and music on one SID. Seven logical channels (three voices, the
// filter cutoff and the three pulse widths) each run a small command program; effects claim
// voices by priority, a song drives the voices from note tracks through three built-in voice
// templates, and the effect of priority 1 may be suspended and come back. Everything advances
// on the chip's timer, 50 times a second on PAL and 60 on NTSC.

#include "audio/sid.h"
#include "common/mutex.h"
#include "engines/quarn/sound/sound.h"

#include <map>
#include <vector>

namespace Audio {
class Mixer;
}

namespace Quarn {

class QuarnEngine;

class Player_SID : public MusicEngine {
public:
	enum { kChannels = 7, kTemplateSize = 45, kMaxCommandsPerTick = 256 };
	enum StopMode { kStopOrdinary = -1, kStopDisplace = 1 };

	// chip: a SID to use in place of the emulated one (owned); null for the emulated one.
	Player_SID(QuarnEngine *vm, Audio::Mixer *mixer, SID::SID *chip = nullptr);
	~Player_SID() override;

	const char *name() const override { return "Player_SID"; }
	void setMusicVolume(int vol) override { _musicVolume = vol; }
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int getMusicTimer() override;

	// The timer's work, public for tests that clock the chip by hand.
	void onTimer();
	// Places an effect: its number when placed, -1 refused, -2 refused under a full song, 1 for
	// a sound without data. Under the lock.
	int claimChannels(int sound);

	static uint16 frequencyOf(int note);
	uint16 noteLength(int code) const { return _noteLength[code]; }
	const byte *voiceTemplate(int i) const { return _templates[i]; }
	int usedVoiceMask() const { return _usedVoiceMask; }
	int activeMask() const { return _activeMask; }
	bool songPlaying() const { return _songPlaying; }
	bool voiceSaved() const { return _voiceSaved; }

private:
	// What a suspension exchanges.
	struct ChannelState {
		byte attackDecay = 0, sustainRelease = 0, priority = 0, loopCounter = 0, control = 0;
		int activeSound = 0;
		uint16 commandOffset = 0, value = 0;
		int duration = 0;
		int16 delta = 0;
	};
	struct SidChannel {
		int pendingSound = -1;
		uint16 startOffset = 0;
		ChannelState s;
	};
	// A sound's bytes, copied on the engine's thread so the timer never reaches the resources.
	struct SoundData {
		const byte *data = nullptr;
		uint32 size = 0;
	};

	void createChip(SID::SID *chip);
	void resetChip();
	void resetState();
	void writeReg(int reg, int value);
	void writeChannelRegisters(int c);
	// Copies the sound's resource on the engine's thread; its byte 4, -1 when it has none.
	int fetchSound(int sound);
	SoundData soundData(int sound) const;
	bool resolveChannelData(int c, SoundData &out);
	void tickChannel(int c);
	void launchChannel(int c);
	void runCommands(int c);
	void beginSong(int sound);
	void startSongVoice(int i);
	void songStep();
	void endSongVoice(int i);
	void stopSong();
	bool validHeader(int flags, uint32 size) const;
	void findLowestPriorityVoice(int p);
	int nextFreeVoice() const;
	void assignChannel(int c, int p);
	void recountFreeVoices();
	void readVec6Data(int c, int &pos, const byte *data, int sound);
	void endSound(int sound);
	void endChannel(int c);
	void vacateChannel(int c);
	void clearSlots();
	void suspendChannel(int c);
	void resumeSuspended(int v);
	static int voiceBase(int c) { return 7 * c; }

	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	SID::SID *_sid = nullptr;
	mutable Common::Mutex _mutex;
	int _musicVolume = 0;
	std::map<int, std::vector<byte>> _sounds;

	SidChannel _channels[kChannels];
	int _musicTimer = 0;

	int _songSound = 0;
	int _songVoiceMask = 0, _runningMask = 0, _headerMask = 0;
	uint16 _trackOffset[3] = {};
	byte _waveform[3] = {};
	bool _rest[3] = {};
	bool _songPlaying = false;

	uint16 _noteLength[33] = {};
	byte _templates[3][kTemplateSize] = {};

	int _activeMask = 0;
	byte _reg23 = 0, _savedReg23 = 0, _reg24 = 15;
	int _usedVoiceMask = 0, _freeVoices = 3;
	bool _filterHeld = false;

	int _lowerCount = 0, _lowestPriority = 0x7F, _lowestVoice = -1;
	bool _filterSteal = false;

	int _specialSound = 0;
	ChannelState _slots[3];
	bool _voiceSaved = false, _pulseSaved = false, _filterSaved = false, _slotsPrepared = false;
	byte _savedModeBits = 0;

	bool _busy = false, _restartPending = false, _voiceFlag = false, _background = false;
	int _stopMode = 0;
};

} // namespace Quarn

#endif
