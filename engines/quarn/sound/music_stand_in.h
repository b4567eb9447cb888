#ifndef ENGINES_QUARN_SOUND_MUSIC_STAND_IN_H
#define ENGINES_QUARN_SOUND_MUSIC_STAND_IN_H

// What the music-engine stand-ins share until the players are built: the sounds they were
// told to start and not yet to stop, and the calls they record for tests.

#include "common/array.h"
#include "engines/quarn/call_log.h"

namespace Quarn {

class StartedSounds {
public:
	// The names the calls are recorded under; literals.
	explicit StartedSounds(const char *startName, const char *stopName, const char *stopAllName)
	    : _startName(startName), _stopName(stopName), _stopAllName(stopAllName) {}

	void start(int sound) {
		record(_startName, sound);
		if (!has(sound))
			_sounds.push_back(sound);
	}
	void stop(int sound) {
		record(_stopName, sound);
		for (uint i = 0; i < _sounds.size(); ++i) {
			if (_sounds[i] == sound) {
				_sounds.remove_at(i);
				break;
			}
		}
	}
	void stopAll() {
		if (_log)
			_log->record(_stopAllName, {});
		_sounds.clear();
	}
	bool has(int sound) const {
		for (uint i = 0; i < _sounds.size(); ++i)
			if (_sounds[i] == sound)
				return true;
		return false;
	}

	CallLog *_log = nullptr;

private:
	void record(const char *name, int sound) {
		if (_log)
			_log->record(name, {sound});
	}

	const char *_startName, *_stopName, *_stopAllName;
	Common::Array<int> _sounds;
};

} // namespace Quarn

#endif
