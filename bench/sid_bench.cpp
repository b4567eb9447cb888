// 60 s at 44100 Hz of a register log: 64 frames of all 25 registers (three voices changing
// their notes, waveforms, gates and envelopes, the filter sweeping), written 50 times a second
// and played round. The peer is libsidplayfp's reSID (6581, PAL, fast sampling) running a PSID
// whose play routine writes the same frames.
#include "audio/softsynth/sid.h"
#include "support/audio/chip_system.h"
#include "support/audio/psid_file.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#ifdef HAVE_PEER_LIBSIDPLAYFP
#include <sidplayfp/SidConfig.h>
#include <sidplayfp/SidTune.h>
#include <sidplayfp/builders/resid.h>
#include <sidplayfp/sidplayfp.h>
#endif

namespace {

const int kRate = 44100;
const int kSeconds = 60;
const int kFrames = 64;
const int kFrameSamples = kRate / 50;

std::vector<byte> registerLog() {
	std::vector<byte> log(kFrames * 25);
	for (int f = 0; f < kFrames; ++f) {
		byte *r = &log[f * 25];
		for (int v = 0; v < 3; ++v) {
			const int n = f * 5 + v * 11;
			const uint16 frequency = (uint16)(0x0800 + ((n * 733) & 0x3FFF));
			r[v * 7 + 0] = (byte)frequency;
			r[v * 7 + 1] = (byte)(frequency >> 8);
			r[v * 7 + 2] = (byte)(n * 17);
			r[v * 7 + 3] = (byte)(n & 0x0F);
			static const byte waves[] = {0x10, 0x20, 0x40, 0x80};
			r[v * 7 + 4] = (byte)(waves[(f / 4 + v) & 3] | ((f + v) % 8 < 6 ? 1 : 0));
			r[v * 7 + 5] = (byte)(0x22 + v * 0x11);
			r[v * 7 + 6] = (byte)(0xA4 + v);
		}
		r[0x15] = (byte)(f * 3);
		r[0x16] = (byte)(f * 4);
		r[0x17] = 0x73;
		r[0x18] = 0x1F;
	}
	return log;
}

void oursSid(benchmark::State &state) {
	const std::vector<byte> log = registerLog();
	TestSupport::ChipSystem sys(kRate);
	std::vector<int16> buffer(kFrameSamples);
	for (auto _ : state) {
		std::unique_ptr<SID::SID> chip(SID::Config::create(SID::PAL));
		chip->init();
		chip->setCallbackFrequency(50);
		for (int frame = 0; frame < kSeconds * 50; ++frame) {
			const byte *r = &log[(frame % kFrames) * 25];
			for (int reg = 0; reg < 25; ++reg)
				chip->writeReg(reg, r[reg]);
			dynamic_cast<Audio::AudioStream &>(*chip).readBuffer(buffer.data(), kFrameSamples);
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(oursSid)->Name("SID_60s_register_log/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_LIBSIDPLAYFP
// A PSID loaded at $1000. play copies the 25 bytes at ($FB) into $D400.. and steps on, back to
// the first frame after the last; init only sets the pointer.
std::string psid(const std::vector<byte> &log) {
	const uint16 table = 0x102E;
	const byte code[] = {
	    0xA0, 0x00,                       // LDY #0
	    0xB1, 0xFB,                       // LDA ($FB),Y
	    0x99, 0x00,        0xD4,          // STA $D400,Y
	    0xC8,                             // INY
	    0xC0, 0x19,                       // CPY #25
	    0xD0, 0xF6,                       // BNE back to the LDA
	    0x18,                             // CLC
	    0xA5, 0xFB,        0x69, 0x19,    // LDA $FB; ADC #25
	    0x85, 0xFB,                       // STA $FB
	    0xA5, 0xFC,        0x69, 0x00,    // LDA $FC; ADC #0
	    0x85, 0xFC,                       // STA $FC
	    0xE6, 0xFD,                       // INC $FD
	    0xA5, 0xFD,        0xC9, kFrames, // LDA $FD; CMP #frames
	    0xD0, 0x0C,                       // BNE to the RTS
	    0xA9, 0x00,        0x85, 0xFD,    // $1021: LDA #0; STA $FD
	    0xA9, (byte)table, 0x85, 0xFB,    0xA9, (byte)(table >> 8), 0x85, 0xFC,
	    0x60, // RTS
	};
	return TestSupport::psidHeader(0x1021, 0x1000) + std::string((const char *)code, sizeof(code)) +
	       std::string(log.begin(), log.end());
}

void peerSid(benchmark::State &state) {
	const std::string tuneData = psid(registerLog());
	std::vector<short> buffer(kFrameSamples);
	for (auto _ : state) {
		sidplayfp engine;
		ReSIDBuilder resid("resid");
		resid.create(1);
		resid.filter(true);
		SidConfig config;
		config.frequency = kRate;
		config.playback = SidConfig::MONO;
		config.samplingMethod = SidConfig::INTERPOLATE;
		config.fastSampling = true;
		config.defaultC64Model = SidConfig::PAL;
		config.forceC64Model = true;
		config.defaultSidModel = SidConfig::MOS6581;
		config.forceSidModel = true;
		config.sidEmulation = &resid;
		SidTune tune((const uint_least8_t *)tuneData.data(), (uint_least32_t)tuneData.size());
		tune.selectSong(1);
		if (!engine.config(config) || !engine.load(&tune)) {
			state.SkipWithError("libsidplayfp refused the tune");
			return;
		}
		uint_least32_t played = 0;
		for (int frame = 0; frame < kSeconds * 50; ++frame)
			played += engine.play(buffer.data(), kFrameSamples);
		if (played != (uint_least32_t)kSeconds * 50 * kFrameSamples) {
			state.SkipWithError("libsidplayfp stopped early");
			return;
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(peerSid)->Name("SID_60s_register_log/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace
