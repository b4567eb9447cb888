// 60 s at 44100 Hz of the NES sound unit replaying the notes NSF's register table a frame at
// a time, against libgme playing the same NSF, whose 6502 routine makes the same writes.
#include "engines/quarn/players/nes_sound_unit.h"
#include "support/gme_peer.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

const int kRate = 44100;
const int kSeconds = 60;
const size_t kTableOffset = 128 + 0x100;

std::vector<uint8_t> notesNsf() {
	std::ifstream in(NES_NOTES_NSF, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_NesApu_Ours(benchmark::State &state) {
	const std::vector<uint8_t> nsf = notesNsf();
	std::vector<int16> buf(kRate / 60);
	for (auto _ : state) {
		Quarn::NesSoundUnit unit(kRate);
		size_t at = kTableOffset;
		for (int f = 0; f < kSeconds * 60; ++f) {
			for (;;) {
				if (at + 1 >= nsf.size() || nsf[at] == 0xFE) {
					at = kTableOffset;
					continue;
				}
				if (nsf[at] == 0xFF) {
					++at;
					break;
				}
				unit.write(nsf[at], nsf[at + 1]);
				at += 2;
			}
			// A frame's samples at once, as the player renders them.
			unit.render(buf.data(), (int)buf.size());
			benchmark::DoNotOptimize(buf.data());
		}
	}
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}

#ifdef HAVE_PEER_LIBGME
void BM_NesApu_Peer(benchmark::State &state) {
	const std::vector<uint8_t> nsf = notesNsf();
	BenchSupport::renderWithLibgme(state, nsf.data(), (long)nsf.size(), kRate, kSeconds, true);
}
#endif

} // namespace

BENCHMARK(BM_NesApu_Ours)->Name("nes_apu_60s/ours")->Unit(benchmark::kMillisecond);
#ifdef HAVE_PEER_LIBGME
BENCHMARK(BM_NesApu_Peer)->Name("nes_apu_60s/peer")->Unit(benchmark::kMillisecond);
#endif
