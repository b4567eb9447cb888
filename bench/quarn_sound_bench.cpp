// A game step's sound pass with both queues full: ten starts of loaded sounds and sixteen
// records of fifteen words, each a command the interactive music system takes.
#include "common/config-manager.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "harness.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void fullSoundPass(benchmark::State &state) {
	QuarnTest::Harness h;
	ConfMan.set("music_driver", "adlib");
	Quarn::QuarnEngine &vm = h.createEngine(QuarnTest::Harness::record(5));
	vm.setupMusic(Quarn::MDT_ADLIB | Quarn::MDT_MIDI, Common::Path());
	vm._res->allocResTypeData(Quarn::rtSound, 0, 11, Quarn::kResModeDynamic);
	for (int n = 1; n <= 10; ++n) {
		byte *p = vm._res->createResource(Quarn::rtSound, n, 10);
		memcpy(p, "ADL \0\0\0\2\1\1", 10);
	}
	// The result variable, whose number the harness's game leaves undefined.
	if (vm.VAR_SOUNDRESULT == 0xFF)
		vm.VAR_SOUNDRESULT = 56;
	Quarn::Sound &sound = *vm._sound;
	// A script's usual asks of the playing sounds; none of them prints, as the volume asks do.
	const int kCommands[16][15] = {
	    {13, 1},             // status of sound 1
	    {13, 5},             // status of sound 5
	    {0x102, 1, 100},     // player volume
	    {0x104, 2, 0, 1},    // player transpose
	    {0x10A, 3},          // clear the player's loop
	    {0x10C, 4, 0, 1, 0}, // player hook
	    {0x10D, 5, 64, 30},  // volume fade
	    {0x100, 6, 0, 0},    // player parameter
	    {18, 2, 90},         // channel volume table
	    {0x10E, 7, 1},       // trigger queued on a marker
	    {0x117, 7},          // queue asked
	    {0x110},             // queue cleared
	    {2},                 // no effect
	    {3},                 // no effect
	    {13, 9},             // status of sound 9
	    {0x102, 10, 127},    // player volume
	};
	for (auto _ : state) {
		for (int n = 1; n <= 10; ++n)
			sound.addSoundToQueue2(n, 0, 0, 0, 0, 0, 0);
		for (const int *words : kCommands)
			sound.addCommandToQueue(words, 15);
		sound.processSoundQues();
		benchmark::DoNotOptimize(sound._soundCommandQuePos);
	}
}
BENCHMARK(fullSoundPass)->Name("quarn_sound_pass/full_queues")->Unit(benchmark::kMicrosecond);

} // namespace
