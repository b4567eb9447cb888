// Reads the input as a recording of the player's input and replays it into a version-5 engine
// to its end: the records must lie inside the input after its marker, and the replay must stop
// after the last of them, whatever the typed warp commands and keys in it.
#include "harness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static QuarnTest::Harness *harness = new QuarnTest::Harness();
	if (size > 0x10000)
		return 0;
	Quarn::InputPlayback playback;
	const bool ok = playback.parse(input, (uint32)size);
	if (ok != !playback._events.empty())
		abort();
	if (!ok)
		return 0;
	if (playback._streamOffset < 2 || input[playback._streamOffset - 2] != 0x01 ||
	    input[playback._streamOffset - 1] != 0xFF || playback._streamOffset + playback._streamSize != size ||
	    playback._events.size() > playback._streamSize)
		abort();
	for (const Quarn::InputPlayback::FrameEvent &e : playback._events)
		if (e.x < 0 || e.x > 510 || (e.x & 1) || e.y < 0 || e.y > 255 || (e.buttons & 0x3FFF))
			abort();

	Quarn::QuarnEngine &vm = harness->createEngine(QuarnTest::Harness::record(5));
	vm._playback = playback;
	vm._playback.start(vm);
	for (uint32 i = 0; i < playback._events.size(); ++i)
		vm._playback.tick(vm);
	if (vm._playback._nextEvent != playback._events.size())
		abort();
	vm._playback.tick(vm);
	if (vm._playback._playing)
		abort();
	return 0;
}
