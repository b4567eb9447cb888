// 60 s at 44100 Hz of the FM-Towns chip with its six FM channels (the four-operator default
// instrument) and its eight PCM channels all busy, notes every 1/8 s, against libgme's
// YM2612 rendering a VGM of six channels with the same notes and length.
#include "audio/softsynth/fmtowns_pc98/towns_audio.h"
#include "support/audio/chip_system.h"
#include "support/audio/vgm_writer.h"
#include "support/gme_peer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const int kRate = 44100;
const int kSeconds = 60;
const int kStep = kRate / 8;

// A looping wave of 2000 samples for the PCM channels, and an instrument that plays it.
std::vector<uint8> waveBlock() {
	std::vector<uint8> b(32 + 2000, 0);
	b[8] = 1;
	b[12] = 2000 & 0xFF;
	b[13] = 2000 >> 8;
	b[20] = 2000 & 0xFF; // loop length: all of it
	b[21] = 2000 >> 8;
	b[25] = 8;  // rate 2048
	b[28] = 60; // base note
	for (int i = 0; i < 2000; ++i)
		b[32 + (size_t)i] = (uint8)((i / 20) % 2 ? 0x80 | 90 : 90);
	return b;
}

void BM_Towns_Ours(benchmark::State &state) {
	TestSupport::ChipSystem system(kRate, true);
	const std::vector<uint8> wave = waveBlock();
	uint8 instrument[128] = {};
	for (int k = 0; k < 8; ++k)
		instrument[16 + 2 * k] = 127;
	instrument[32] = 1;
	const uint8 envelope[8] = {127, 0, 0, 127, 127, 0, 0, 0};
	std::copy(envelope, envelope + 8, instrument + 64);
	for (auto _ : state) {
		TownsAudioInterface chip(&system.mixer(), nullptr);
		chip.init();
		chip.callback(34, wave.data(), (uint32)wave.size());
		chip.callback(5, 0x40, 0, instrument, (uint32)sizeof(instrument));
		chip.callback(22, 1, 200); // the PCM envelopes' clock
		for (int c = 0; c < 8; ++c) {
			chip.callback(4, 0x40 + c, 0);
			chip.callback(1, 0x40 + c, 48 + 3 * c, 100);
		}
		for (int n = 0; n < kSeconds * 8; ++n) {
			const int ch = n % 6;
			chip.callback(2, ch);
			chip.callback(1, ch, 36 + (n * 7) % 48, 110);
			system.mix(kStep);
		}
	}
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}

#ifdef HAVE_PEER_LIBGME
// The same notes for a YM2612 at the FM-Towns clock: the default instrument's registers.
std::string vgm() {
	TestSupport::VgmWriter v;
	static const uint8 kOps[26] = {0x01, 0x0A, 0x02, 0x01, 0x1E, 0x32, 0x05, 0x00, 0x9C, 0xDC, 0x9C, 0xDC, 0x07,
	                               0x03, 0x14, 0x08, 0x00, 0x03, 0x05, 0x05, 0x55, 0x45, 0x27, 0xA7, 0x04, 0xC0};
	for (int ch = 0; ch < 6; ++ch) {
		const int part = ch / 3, i = ch % 3;
		for (int r = 0; r < 24; ++r)
			v.write(part, 0x30 + 4 * r + i, kOps[r]);
		v.write(part, 0xB0 + i, kOps[24]);
		v.write(part, 0xB4 + i, kOps[25]);
	}
	static const int kFnum[12] = {652, 692, 732, 778, 824, 872, 924, 980, 1038, 1098, 1164, 1232};
	for (int n = 0; n < kSeconds * 8; ++n) {
		const int ch = n % 6, key = ch < 3 ? ch : ch + 1, note = 36 + (n * 7) % 48 - 13;
		v.write(0, 0x28, key);
		v.write(ch / 3, 0xA4 + ch % 3, ((note / 12) << 3) | (kFnum[note % 12] >> 8));
		v.write(ch / 3, 0xA0 + ch % 3, kFnum[note % 12] & 0xFF);
		v.write(0, 0x28, key | 0xF0);
		v.wait(kStep);
	}
	return v.file(7670454);
}

void BM_Towns_Peer(benchmark::State &state) {
	const std::string file = vgm();
	BenchSupport::renderWithLibgme(state, file.data(), (long)file.size(), kRate, kSeconds);
}
#endif

} // namespace

BENCHMARK(BM_Towns_Ours)->Name("towns_6fm_8pcm_60s/ours")->Unit(benchmark::kMillisecond);
#ifdef HAVE_PEER_LIBGME
BENCHMARK(BM_Towns_Peer)->Name("towns_6fm_8pcm_60s/peer")->Unit(benchmark::kMillisecond);
#endif
