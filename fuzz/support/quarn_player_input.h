#ifndef FUZZ_SUPPORT_QUARN_PLAYER_INPUT_H
#define FUZZ_SUPPORT_QUARN_PLAYER_INPUT_H

// A game on the tests' headless harness whose sound 1 is the fuzzer's input, for the platform
// players' targets.

#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"

#include <cstring>

namespace FuzzSupport {

class PlayerInput {
public:
	PlayerInput() {
		if (!_h)
			_h = new QuarnTest::Harness();
	}
	// The system keeps every line logged; kept across inputs they would grow without end.
	~PlayerInput() { _h->system().clearLog(); }

	// A DOS game of the version, id and features with the bytes as sound 1.
	Quarn::QuarnEngine &game(int version, byte id, uint32 features, const uint8_t *data, size_t size) {
		Quarn::QuarnEngine &vm =
		    _h->createEngine(QuarnTest::Harness::record(version, 0, Common::kPlatformDOS, features, id));
		vm._res->allocResTypeData(Quarn::rtSound, Quarn::makeTag('S', 'O', 'U', 'N'), 4, Quarn::kResModeDynamic);
		if (size)
			memcpy(vm._res->createResource(Quarn::rtSound, 1, (uint32)size), data, size);
		return vm;
	}
	Audio::Mixer *mixer() { return _h->system().getMixer(); }

private:
	static QuarnTest::Harness *_h;
};

inline QuarnTest::Harness *PlayerInput::_h = nullptr;

} // namespace FuzzSupport

#endif
