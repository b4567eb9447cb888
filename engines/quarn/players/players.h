#ifndef ENGINES_QUARN_PLAYERS_PLAYERS_H
#define ENGINES_QUARN_PLAYERS_PLAYERS_H

// The platform music players, in the least form until they are built: one class stands for
// every player, under the player's name, and keeps what the engine set on it; it plays
// nothing. The music set-up makes them (sound/music_setup.cpp).

#include "engines/quarn/sound/sound.h"

namespace Quarn {

class PlayerStandIn : public MusicEngine {
public:
	// wrapped: the music engine this player drives (the FM-Towns player over the interactive
	// music system); owned.
	explicit PlayerStandIn(const char *name, MusicEngine *wrapped = nullptr) : _name(name), _wrapped(wrapped) {}
	~PlayerStandIn() override { delete _wrapped; }

	const char *name() const override { return _name; }
	// The FM-Towns players must start their output; the stand-in always does.
	bool init() { return true; }
	void setMusicVolume(int vol) override { _musicVolume = vol; }
	void setSfxVolume(int vol) override { _sfxVolume = vol; }
	void setQuality(int quality) override { _quality = quality; }
	void toggleMusic(bool enable) override { _musicOn = enable ? 1 : 0; }
	void toggleSoundEffects(bool enable) override { _sfxOn = enable ? 1 : 0; }

	// What the engine set; -1 until it sets it.
	int _musicVolume = -1, _sfxVolume = -1, _quality = -1, _musicOn = -1, _sfxOn = -1;
	// The PC speaker and PCjr players: whether they sound like the PCjr.
	bool _pcjr = false;
	MusicEngine *wrapped() const { return _wrapped; }

private:
	const char *_name;
	MusicEngine *_wrapped;
};

} // namespace Quarn

#endif
