// Reads the input as a 'snd ' resource and as a bare sound header, then plays what it holds on a
// sampled channel of the Macintosh low-level driver for a moment. Any read outside the data is
// a fault.
#include "common/memstream.h"
#include "engines/quarn/players/mac_sound_driver.h"
#include "support/fuzz_system.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	using Drv = Quarn::MacLowLevelPCMDriver;
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	Common::MemoryReadStream in(input, (uint32)size);
	Quarn::MacSndResource snd(1, in, "fuzz");
	Quarn::MacSndResource bare(2, input, (uint32)size);
	static Common::Mutex *mutex = new Common::Mutex();
	Drv drv(*mutex, 44100u << 16, size & 1);
	const Drv::ChanHandle ch = drv.createChannel(Audio::Mixer::kSFXSoundType, Drv::kSampledSynth, 0, nullptr);
	std::vector<int16> buffer(4096);
	for (const Quarn::MacSndResource *r : {&snd, &bare}) {
		if (!r->data())
			continue;
		drv.playSamples(ch, false, r->data());
		drv.playNote(ch, true, size ? input[0] : 60, 100);
		for (int i = 0; i < 4; ++i)
			drv.feed((int8 *)buffer.data(), (uint32)buffer.size() * 2, Audio::Mixer::kSFXSoundType, i & 1);
	}
	return 0;
}
