// Paula against libxmp: a 4-channel ProTracker module holding one looped square wave, played by
// libxmp at a period, and the same wave played by Paula at that period, sound at one pitch.
#ifdef HAVE_XMP

#include "audio/mods/paula.h"

#include "support/audio/chip_system.h"
#include "support/audio/zero_crossings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <xmp.h>

namespace {

class TonePaula : public Audio::Paula {
public:
	TonePaula(int rate, const std::string &wave, int16 period) : Paula(true, rate, 0, kFilterModeNone) {
		const int8 *data = (const int8 *)wave.data();
		setChannelData(0, data, data, (uint32)wave.size(), (uint32)wave.size());
		setChannelPeriod(0, period);
		setChannelVolume(0, 64);
		startPlay();
	}

protected:
	void interrupt() override {}
};

// 32 bytes: one period of a square wave.
std::string squareWave() {
	return std::string(16, (char)64) + std::string(16, (char)-64);
}

// Title, sample 1 (the wave, looped whole, volume 64), an order of one pattern, "M.K.", the
// pattern with the note on channel 0, then the sample data.
std::string protrackerModule(const std::string &wave, uint16 period) {
	std::string m(20, '\0');
	for (int s = 0; s < 31; ++s) {
		std::string header(30, '\0');
		if (s == 0) {
			const uint16 words = (uint16)(wave.size() / 2);
			header[22] = (char)(words >> 8);
			header[23] = (char)words;
			header[25] = 64;
			header[28] = (char)(words >> 8);
			header[29] = (char)words;
		}
		m += header;
	}
	m += (char)1;
	m += (char)127;
	m += std::string(128, '\0');
	m += "M.K.";
	std::string pattern(64 * 4 * 4, '\0');
	pattern[0] = (char)(period >> 8);
	pattern[1] = (char)period;
	pattern[2] = 0x10; // sample 1, no effect
	m += pattern;
	return m + wave;
}

TEST(PaulaAgainstXmp, AToneOfAPeriodHasLibxmpsPitch) {
	const int rate = 44100;
	const std::string wave = squareWave();
	for (uint16 period : {856, 428, 214, 113}) {
		SCOPED_TRACE(period);
		const std::string module = protrackerModule(wave, period);
		xmp_context ctx = xmp_create_context();
		ASSERT_EQ(xmp_load_module_from_memory(ctx, module.data(), (long)module.size()), 0);
		ASSERT_EQ(xmp_start_player(ctx, rate, 0), 0);
		xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
		std::vector<int16> peer(2 * rate);
		ASSERT_EQ(xmp_play_buffer(ctx, peer.data(), (int)(peer.size() * sizeof(int16)), 0), 0);
		xmp_end_player(ctx);
		xmp_release_module(ctx);
		xmp_free_context(ctx);

		TestSupport::ChipSystem sys;
		TonePaula paula(rate, wave, (int16)period);
		std::vector<int16> ours(2 * rate);
		ASSERT_EQ(paula.readBuffer(ours.data(), (int)ours.size()), (int)ours.size());

		// Both from a tenth of a second on, when the note has started in the module.
		const double peerHz = TestSupport::crossingsHz(peer, rate / 10, rate, rate);
		const double ourHz = TestSupport::crossingsHz(ours, rate / 10, rate, rate);
		const double expected = 3546895.0 / (period * (double)wave.size());
		EXPECT_NEAR(peerHz, expected, expected * 0.01);
		EXPECT_NEAR(ourHz, peerHz, peerHz * 0.005);
	}
}

} // namespace

#endif
