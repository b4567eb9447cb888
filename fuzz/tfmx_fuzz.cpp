// Loads any bytes as a TFMX module (the first two bytes give the length of the sample file
// that follows it) and plays the subsong the next byte picks for 2 seconds of ticks, with a
// sound effect and a macro on top; each file is copied to a buffer of exactly its size.
#include "audio/mixer.h"
#include "audio/mods/tfmx.h"
#include "common/memstream.h"
#include "fuzz/support/fuzz_script.h"
#include "fuzz/support/fuzz_system.h"

#include <cstdlib>
#include <cstring>

namespace {

uint32 zeroClock() {
	return 0;
}

// The player locks the system mixer's mutex.
class TfmxFuzzSystem : public FuzzSystem {
public:
	Audio::Mixer *getMixer() override { return mixer; }
	Audio::MixerImpl *mixer = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static TfmxFuzzSystem *system = nullptr;
	if (!system) {
		system = new TfmxFuzzSystem();
		g_system = system;
		system->mixer = new Audio::MixerImpl(11025, false, 512, 2, true, &zeroClock);
		system->mixer->setReady(true);
	}
	if (size < 4)
		return 0;
	FuzzSupport::Script script = {input, size};
	const byte options = script.next();
	const uint32 sampleSize = script.next16() % (uint32)(size - 2);
	const byte *rest = script.data;
	const uint32 restSize = (uint32)script.size;
	const uint32 moduleSize = restSize - MIN(sampleSize, restSize);
	byte *module = (byte *)malloc(moduleSize ? moduleSize : 1);
	byte *samples = (byte *)malloc(sampleSize ? sampleSize : 1);
	memcpy(module, rest, moduleSize);
	memcpy(samples, rest + moduleSize, MIN(sampleSize, restSize));
	{
		Common::MemoryReadStream m(module, moduleSize), s(samples, MIN(sampleSize, restSize));
		Audio::Tfmx player(11025, (options & 0x80) != 0);
		if (player.load(m, s)) {
			uint16 signals[4] = {};
			player.setSignalPtr(signals, 4);
			player.doSong(options & 31);
			if (options & 0x40)
				player.doSfx((uint16)(options % 128));
			if (options & 0x20)
				player.doMacro(options % 0xC0, options % 128, options & 15, 0, options & 3);
			int16 out[2 * 1024];
			const int channels = player.isStereo() ? 2 : 1;
			for (int done = 0; done < 2 * 11025; done += 1024)
				FUZZ_CHECK(player.readBuffer(out, 1024 * channels) == 1024 * channels);
		}
	}
	free(module);
	free(samples);
	return 0;
}
