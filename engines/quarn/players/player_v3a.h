#ifndef ENGINES_QUARN_PLAYERS_PLAYER_V3A_H
#define ENGINES_QUARN_PLAYERS_PLAYER_V3A_H

// The Amiga sound of the version-3 games (Indy3, Loom): an emulated Paula whose interrupt
// drives two-voice effects with a period slide and a loop count, and songs of notes played with
// a bank of sampled instruments that the game keeps in one more sound resource.

#include "audio/mixer.h"
#include "audio/mods/paula.h"
#include "engines/quarn/sound/sound.h"

#include <memory>
#include <vector>

namespace Quarn {

class QuarnEngine;

class Player_V3A : public MusicEngine, public Audio::Paula {
public:
	enum { kNumPeriods = 48, kOctaveRanges = 6 };

	Player_V3A(QuarnEngine *vm, Audio::Mixer *mixer);
	~Player_V3A() override;

	const char *name() const override { return "Player_V3A"; }

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int getMusicTimer() override;

	// For tests: a voice's record and what its chip voice holds.
	struct VoiceRecord {
		int32 period;
		int32 volume;
		int32 loopCount;
		int32 periodSlide;
		int32 duration;
		int32 release;
		int32 sound;
		int32 priority;
		int32 instrument;
		int32 fresh;
	};
	const VoiceRecord &voiceRecord(int v) const { return _voices[v]; }
	int16 chipPeriod(int v) const { return voice((byte)v).period; }
	byte chipVolume(int v) const { return voice((byte)v).volume; }
	bool chipPlays(int v) const { return voice((byte)v).data != nullptr; }
	int currentSong() const { return _curSong; }
	int bankState() const { return _bankState; }
	void tick() { interrupt(); }

protected:
	void interrupt() override;
	void interruptChannel(byte channel) override;

private:
	struct OctaveRange {
		uint16 start, length, repeatStart, repeatLength;
		int16 octave;
	};
	struct Instrument {
		OctaveRange range[kOctaveRanges];
		int16 transpose;
		int16 release;
	};
	bool loadBank();
	void freeVoice(int v);
	void stopAllLocked();
	void stopSoundLocked(int sound);
	void songTick();
	void startNote(int v, int instrument, int note, byte volume, int duration);
	bool isLoom() const;

	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	Audio::SoundHandle _soundHandle;
	VoiceRecord _voices[4];
	// The effect bytes each voice plays from, held while it may play them.
	std::shared_ptr<std::vector<byte>> _voiceData[4];
	int _curSong;
	std::vector<byte> _songData;
	uint16 _songPos;
	uint16 _songDelay;
	int _musicTimer;
	int _bankState;
	std::vector<byte> _wavetable;
	std::vector<Instrument> _instruments;
	bool _knownGame;
};

} // namespace Quarn

#endif
