#ifndef ENGINES_QUARN_PLAYERS_PLAYER_V4A_H
#define ENGINES_QUARN_PLAYERS_PLAYER_V4A_H

// The Amiga Monkey Island's music and most of its effects: one TFMX module in "music.dat" and
// "sample.dat", played by two TFMX players sharing its data, one for songs and one for
// effects. A sound resource only names which subsong or effect it stands for.

#include "audio/mixer.h"
#include "engines/quarn/sound/sound.h"

namespace Audio {
class Tfmx;
}

namespace Quarn {

class QuarnEngine;

class Player_V4A : public MusicEngine {
public:
	Player_V4A(QuarnEngine *vm, Audio::Mixer *mixer);
	~Player_V4A() override;

	const char *name() const override { return "Player_V4A"; }

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int getMusicTimer() override;
	void restoreAfterLoad() override;
	void saveLoadWithSerializer(Common::Serializer &s) override;

	// For tests: the players, and the sound a load restarts.
	Audio::Tfmx *musicPlayer() { return _tfmxMusic; }
	Audio::Tfmx *sfxPlayer() { return _tfmxSfx; }
	int16 soundToRestore() const { return _musicLastSound; }

private:
	bool init();
	int effectSlot(int sound) const;

	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	Audio::Tfmx *_tfmxMusic;
	Audio::Tfmx *_tfmxSfx;
	Audio::SoundHandle _musicHandle;
	Audio::SoundHandle _sfxHandle;
	int _musicId;
	int16 _musicLastSound;
	uint16 _signal;
	int _sfxSlots[4];
	int8 _initState;
	// The game is not the one whose module this plays: nothing plays.
	bool _wrongGame;
};

} // namespace Quarn

#endif
