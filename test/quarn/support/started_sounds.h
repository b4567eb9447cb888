#ifndef TEST_QUARN_SUPPORT_STARTED_SOUNDS_H
#define TEST_QUARN_SUPPORT_STARTED_SOUNDS_H

// What the music doubles share: the sounds they were told to start and not yet to stop.

#include <algorithm>
#include <vector>

namespace QuarnTest {

class StartedSounds {
public:
	void start(int sound) {
		if (!has(sound))
			_sounds.push_back(sound);
	}
	void stop(int sound) {
		auto at = std::find(_sounds.begin(), _sounds.end(), sound);
		if (at != _sounds.end())
			_sounds.erase(at);
	}
	void stopAll() { _sounds.clear(); }
	bool has(int sound) const { return std::find(_sounds.begin(), _sounds.end(), sound) != _sounds.end(); }

private:
	std::vector<int> _sounds;
};

} // namespace QuarnTest

#endif
