#ifndef ENGINES_QUARN_PLAYERS_MAC_SOUND_H
#define ENGINES_QUARN_PLAYERS_MAC_SOUND_H

// The Macintosh sound engines as the sound front end sees them: an adapter that presents one
// shared engine as a MusicEngine, and the choice of the engine for the running game.

#include "engines/quarn/sound/sound.h"

#include <memory>

namespace Common {
class MacResManager;
} // namespace Common

namespace Quarn {

class QuarnEngine;

// Forwards every operation to the engine when there is one; without one the queries answer 0.
template<typename T>
class MusicEngineImpl : public MusicEngine {
public:
	explicit MusicEngineImpl(std::shared_ptr<T> player, const char *name) : _player(std::move(player)), _name(name) {}
	~MusicEngineImpl() override {}

	const char *name() const override { return _name; }
	void saveLoadWithSerializer(Common::Serializer &ser) override {
		if (_player)
			_player->saveLoadWithSerializer(ser);
	}
	void setMusicVolume(int vol) override {
		if (_player)
			_player->setMusicVolume(vol);
	}
	void setSfxVolume(int vol) override {
		if (_player)
			_player->setSfxVolume(vol);
	}
	void startSound(int id) override {
		if (_player)
			_player->startSound(id);
	}
	void stopSound(int id) override {
		if (_player)
			_player->stopSound(id);
	}
	void stopAllSounds() override {
		if (_player)
			_player->stopAllSounds();
	}
	int getSoundStatus(int id) const override { return _player ? _player->getSoundStatus(id) : 0; }
	int getMusicTimer() override { return _player ? _player->getMusicTimer() : 0; }
	void setQuality(int qual) override {
		if (_player)
			_player->setQuality(qual);
	}
	void toggleMusic(bool enable) override {
		if (_player)
			_player->toggleMusic(enable);
	}
	void toggleSoundEffects(bool enable) override {
		if (_player)
			_player->toggleSoundEffects(enable);
	}
	void restoreAfterLoad() override {
		if (_player)
			_player->restoreAfterLoad();
	}

	T *player() const { return _player.get(); }

private:
	std::shared_ptr<T> _player;
	const char *_name;
};

namespace MacSound {

enum { kQualityAuto = 0, kQualityLowest = 1, kQualityHighest = 9 };

// The game's Macintosh sound engine, owned by the caller, or null when the game has none built.
MusicEngine *createPlayer(QuarnEngine *vm);

// Opens the first of the files named (a null name ends the list) that has a resource fork, each
// name read as Mac Roman, then as ISO 8859-1, each as it stands and punycode-escaped.
bool openResourceFork(Common::MacResManager &rm, const char *const *names, int numNames);

} // namespace MacSound

} // namespace Quarn

#endif
