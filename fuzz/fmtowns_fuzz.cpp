// Drives the FM-Towns chip with any bytes: the first picks a Euphony song (the rest is the
// track, played for a few seconds of its ticks with some mixing between, with looping and part
// settings from its first bytes) or a script of chip commands, whose data arguments point into
// the script with a size taken from it.
#include "audio/mixer.h"
#include "audio/softsynth/fmtowns_pc98/euphony.h"
#include "audio/softsynth/fmtowns_pc98/towns_audio.h"
#include "fuzz/support/fuzz_script.h"
#include "fuzz/support/fuzz_system.h"

#include <memory>
#include <vector>

namespace {

uint32 zeroClock() {
	return 0;
}

void mix(Audio::MixerImpl &mixer, int frames) {
	std::vector<int16> out((size_t)frames * 2);
	mixer.mixCallback((byte *)out.data(), (uint)(out.size() * sizeof(int16)));
}

void playSong(Audio::MixerImpl &mixer, FuzzSupport::Script &script) {
	EuphonyPlayer player(&mixer);
	FUZZ_CHECK(player.init());
	const byte options = script.next();
	player.setLooping(options & 1);
	player.setTempo(script.next());
	player.setPartTranspose(script.next() & 31, (int8)script.next());
	player.setPartEnable(script.next() & 31, (options & 2) ? 0 : 0xFF);
	// The track is copied so that a read past it is seen.
	std::unique_ptr<uint8[]> track(new uint8[script.size ? script.size : 1]);
	std::copy(script.data, script.data + script.size, track.get());
	player.startTrack(track.get(), (int)script.size, 0x33);
	// A few seconds of the song's ticks, run straight from here: rendering the seconds they stand
	// for is the synthesizer's work, which a short stretch of mixing after each burst reaches.
	for (int i = 0; i < 24; ++i) {
		for (int tick = 0; tick < 8; ++tick)
			player.timerCallback(0);
		mix(mixer, 48);
	}
	player.stop();
}

void runCommands(Audio::MixerImpl &mixer, FuzzSupport::Script &script) {
	TownsAudioInterface chip(&mixer, nullptr);
	FUZZ_CHECK(chip.init());
	while (script.size) {
		const int command = script.next() % 84;
		const int a = (int8)script.next(), b = (int)script.next(), c = (int)script.next16();
		// Data arguments: a copy of the next bytes of the script, of a size it gives.
		const uint32 asked = script.next16();
		const uint32 size = std::min<uint32>(asked, (uint32)script.size);
		std::unique_ptr<uint8[]> data(new uint8[size ? size : 1]);
		std::copy(script.data, script.data + size, data.get());
		script.data += size;
		script.size -= size;
		int left = 0, right = 0;
		uint8 byteOut = 0;
		switch (command) {
			case 5:
				chip.callback(5, b | (a & 0x40), c & 0x7F, data.get(), size);
				break;
			case 20:
				chip.callback(20, a, b, &byteOut);
				break;
			case 32:
				chip.callback(32, (uint32)c, size, data.get());
				break;
			case 34:
				chip.callback(34, data.get(), size);
				break;
			case 37:
				chip.callback(37, 0x40 | (a & 7), b, c & 0x7F, data.get(), size);
				break;
			case 54:
				chip.callback(54, b, data.get(), size);
				break;
			case 69:
				chip.callback(69, a, &left, &right);
				break;
			case 82:
				chip.setSoundEffectChanMask(c);
				break;
			case 83:
				mix(mixer, 32 + c % 256);
				break;
			default:
				chip.callback(command, (a & 1) ? 0x40 | (b & 7) : b % 6, c & 0xFF, (c >> 8) & 0xFF);
				break;
		}
	}
	mix(mixer, 256);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	FuzzSystem::install();
	if (!size)
		return 0;
	Audio::MixerImpl mixer(44100, true, 512, 2, true, &zeroClock);
	mixer.setReady(true);
	FuzzSupport::Script script = {input, size};
	if (script.next() & 1)
		playSong(mixer, script);
	else
		runCommands(mixer, script);
	return 0;
}
