#ifndef ENGINES_QUARN_PLAYERS_PLAYERS_H
#define ENGINES_QUARN_PLAYERS_PLAYERS_H

// The platform music players, in the least form until they are built: one class stands for
// every player, under the player's name, and keeps what the engine set on it; it plays
// nothing. The music set-up makes them (sound/music_setup.cpp).

#include "engines/quarn/players/player_towns.h"
#include "engines/quarn/sound/music_stand_in.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

// Any player not yet built, with the FM-Towns operations too, so tests can stand it in for them.
class PlayerStandIn : public Player_Towns {
public:
	// wrapped: the music engine this player drives (the FM-Towns player over the interactive
	// music system); owned.
	explicit PlayerStandIn(const char *name, MusicEngine *wrapped = nullptr) : _name(name), _wrapped(wrapped) {}
	~PlayerStandIn() override { delete _wrapped; }

	const char *name() const override { return _name; }
	// The FM-Towns players must start their output; the stand-in always does.
	bool init() override { return true; }
	int getCdaVolume() override { return (_cdVolumeLeft + _cdVolumeRight + 1) >> 1; }
	void setVolumeCD(int left, int right) override {
		_cdVolumeLeft = left;
		_cdVolumeRight = right;
	}
	void setSoundVolume(int sound, int left, int right) override {
		if (sound > 0 && sound < kNumSoundOverrides) {
			_soundOverride[sound][0] = (byte)left;
			_soundOverride[sound][1] = (byte)right;
		}
	}
	void setSoundNote(int sound, int note) override {
		if (sound > 0 && sound < kNumSoundOverrides)
			_soundOverride[sound][2] = (byte)note;
	}
	void setMusicVolume(int vol) override { _musicVolume = vol; }
	void setSfxVolume(int vol) override { _sfxVolume = vol; }
	void startSound(int sound) override { _started.start(sound); }
	void stopSound(int sound) override { _started.stop(sound); }
	void stopAllSounds() override { _started.stopAll(); }
	int getSoundStatus(int sound) const override { return _started.has(sound) ? 1 : 0; }
	int getMusicTimer() override { return _musicTimer; }
	int getCurrentCdaSound() override { return _currentCdaSound; }
	int32 doCommand(int, int[]) override { return _commandResult; }
	void setQuality(int quality) override { _quality = quality; }
	void toggleMusic(bool enable) override { _musicOn = enable ? 1 : 0; }
	void toggleSoundEffects(bool enable) override { _sfxOn = enable ? 1 : 0; }

	// What the engine set; -1 until it sets it.
	int _musicVolume = -1, _sfxVolume = -1, _quality = -1, _musicOn = -1, _sfxOn = -1;
	// The PC speaker and PCjr players: whether they sound like the PCjr.
	bool _pcjr = false;
	// The FM-Towns CD volume pair, and each sound's volume pair and note.
	enum { kNumSoundOverrides = 256 };
	int _cdVolumeLeft = 0, _cdVolumeRight = 0;
	byte _soundOverride[kNumSoundOverrides][3] = {};
	MusicEngine *wrapped() const { return _wrapped; }
	// What the stand-in answers, for tests.
	int _musicTimer = 0, _currentCdaSound = 0;
	int32 _commandResult = 0;

private:
	StartedSounds _started;
	const char *_name;
	MusicEngine *_wrapped;
};

} // namespace Quarn

#endif
