#ifndef ENGINES_QUARN_SOUND_MUSIC_STAND_IN_H
#define ENGINES_QUARN_SOUND_MUSIC_STAND_IN_H

// What the music-engine stand-ins share until the players are built: the sounds they were
// told to start and not yet to stop.

#include "common/array.h"

namespace Quarn {

class StartedSounds {
public:
	void start(int sound) {
		if (!has(sound))
			_sounds.push_back(sound);
	}
	void stop(int sound) {
		for (uint i = 0; i < _sounds.size(); ++i) {
			if (_sounds[i] == sound) {
				_sounds.remove_at(i);
				break;
			}
		}
	}
	void stopAll() { _sounds.clear(); }
	bool has(int sound) const {
		for (uint i = 0; i < _sounds.size(); ++i)
			if (_sounds[i] == sound)
				return true;
		return false;
	}

private:
	Common::Array<int> _sounds;
};

} // namespace Quarn

#endif
