#ifndef FUZZ_SUPPORT_QUARN_PLAYER_INPUT_H
#define FUZZ_SUPPORT_QUARN_PLAYER_INPUT_H

// A game on the tests' headless harness whose sound 1 is the fuzzer's input, for the platform
// players' targets.

#include "audio/mixer.h"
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
	// What the input made goes with it: the system keeps every line logged, which kept across
	// inputs would grow without end, and an engine or log kept to the next input makes the leak
	// check walk them after every input.
	~PlayerInput() {
		_h->destroyEngine();
		_h->system().clearLog();
	}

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
	// A stereo mixer at kLowRate, for the players that render at the mixer's rate: a second of
	// song is a fifth of the samples it is at 44.1 kHz, and every tick of it still runs.
	static const int kLowRate = 8000;
	static Audio::Mixer *lowRateMixer() {
		static Audio::MixerImpl *mixer = nullptr;
		if (!mixer) {
			mixer = new Audio::MixerImpl(kLowRate, true, 512, 2, true, &stillClock);
			mixer->setReady(true);
		}
		return mixer;
	}

private:
	static uint32 stillClock() { return 0; }
	static QuarnTest::Harness *_h;
};

inline QuarnTest::Harness *PlayerInput::_h = nullptr;

} // namespace FuzzSupport

#endif
