// Paula against libxmp: a 4-channel ProTracker module holding one looped square wave, played by
// libxmp at a period, and the same wave played by Paula at that period, sound at one pitch.
#ifdef HAVE_XMP

#include "audio/mods/paula.h"

#include "support/audio/chip_system.h"
#include "support/audio/protracker_module.h"
#include "support/audio/zero_crossings.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The root mean square of both sides from frame `from` on.
double rms(const std::vector<int16> &v, size_t from) {
	double sum = 0;
	for (size_t i = 2 * from; i < v.size(); ++i)
		sum += (double)v[i] * v[i];
	return std::sqrt(sum / (double)(v.size() - 2 * from));
}

TEST(PaulaAgainstXmp, AToneOfAPeriodHasLibxmpsPitchAndLevel) {
	const int rate = 44100;
	const std::string wave = squareWave();
	double firstRatio = 0;
	for (uint16 period : {856, 428, 214, 113}) {
		SCOPED_TRACE(period);
		const std::string module = TestSupport::protrackerModule(
		    wave, 1, [&](int row, int channel) { return row == 0 && channel == 0 ? period : (uint16)0; });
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
		// The two scale a voice's output each their own way, but by the same factor at every
		// period: a square wave played without interpolation keeps its level.
		const double ratio = rms(ours, rate / 10) / rms(peer, rate / 10);
		if (firstRatio == 0)
			firstRatio = ratio;
		EXPECT_NEAR(ratio, firstRatio, firstRatio * 0.02);
		RecordProperty("level_ratio_" + std::to_string(period), std::to_string(ratio));
	}
}

} // namespace

#endif
