// A game step's sound pass with both queues full: ten starts of loaded sounds and sixteen
// commands of sixteen words for the interactive music system's stand-in.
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
	vm._callLog.setEnabled(false);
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
	int words[15];
	for (int i = 0; i < 15; ++i)
		words[i] = i;
	for (auto _ : state) {
		for (int n = 1; n <= 10; ++n)
			sound.addSoundToQueue2(n, 0, 0, 0, 0, 0, 0);
		for (int r = 0; r < 16; ++r)
			sound.addCommandToQueue(words, 15);
		sound.processSoundQues();
		benchmark::DoNotOptimize(sound._soundCommandQuePos);
	}
}
BENCHMARK(fullSoundPass)->Name("quarn_sound_pass/full_queues")->Unit(benchmark::kMicrosecond);

} // namespace
