// 60 s at 44100 Hz of both SAA1099s of the card busy: twelve tones, the four noise generators
// and both envelopes of each chip, the notes changing every tenth of a second. No peer emulates
// the chip in Debian; the figure is how many times faster than real time one core renders it.
#include "audio/softsynth/cms.h"
#include "support/audio/chip_system.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int kRate = 44100;
const int kSeconds = 60;

void setUp(CMS::CMS &card) {
	for (int chip = 0; chip < 2; ++chip) {
		const int base = chip * 0x100;
		for (int ch = 0; ch < 6; ++ch)
			card.writeReg(base + ch, 0x9C + ch);
		card.writeReg(base + 0x14, 0x3F);
		card.writeReg(base + 0x15, 0x21);
		card.writeReg(base + 0x16, 0x13);
		card.writeReg(base + 0x18, 0x80 | (5 << 1));
		card.writeReg(base + 0x19, 0x80 | (3 << 1) | 0x10);
		card.writeReg(base + 0x1C, 0x01);
	}
}

void notes(CMS::CMS &card, int step) {
	for (int chip = 0; chip < 2; ++chip)
		for (int ch = 0; ch < 6; ++ch) {
			const int n = step * 7 + ch * 5 + chip * 3;
			card.writeReg(chip * 0x100 + 0x08 + ch, (n * 37) & 0xFF);
			if (ch % 2 == 0)
				card.writeReg(chip * 0x100 + 0x10 + ch / 2, ((n >> 2) & 7) | (((n >> 4) & 7) << 4));
		}
}

void cmsCard(benchmark::State &state) {
	TestSupport::ChipSystem sys(kRate);
	std::unique_ptr<CMS::CMS> card(CMS::Config::create());
	card->init();
	card->setCallbackFrequency(10);
	std::vector<int16> buffer(kRate / 10 * 2);
	for (auto _ : state) {
		setUp(*card);
		for (int step = 0; step < kSeconds * 10; ++step) {
			notes(*card, step);
			dynamic_cast<Audio::AudioStream &>(*card).readBuffer(buffer.data(), (int)buffer.size());
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(cmsCard)->Name("CMS_60s_both_chips/ours")->Unit(benchmark::kMillisecond);

} // namespace
