// The TFMX player against libxmp: a note of the classic fixture's tone macro, and a ProTracker
// module of the same square wave at the period that note and fine tune come to, sound at one
// pitch.
#ifdef HAVE_XMP

#include "audio/mods/tfmx.h"

#include "common/memstream.h"
#include "support/audio/chip_system.h"
#include "support/audio/protracker_module.h"
#include "support/audio/zero_crossings.h"
#include "support/fixture_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <xmp.h>

namespace {

std::vector<int16> xmpTone(const std::string &wave, uint16 period, int rate) {
	const std::string module = TestSupport::protrackerModule(
	    wave, 1, [&](int row, int channel) { return row == 0 && channel == 0 ? period : (uint16)0; });
	std::vector<int16> out(2 * rate);
	xmp_context ctx = xmp_create_context();
	EXPECT_EQ(xmp_load_module_from_memory(ctx, module.data(), (long)module.size()), 0);
	EXPECT_EQ(xmp_start_player(ctx, rate, 0), 0);
	xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
	EXPECT_EQ(xmp_play_buffer(ctx, out.data(), (int)(out.size() * sizeof(int16)), 0), 0);
	xmp_end_player(ctx);
	xmp_release_module(ctx);
	xmp_free_context(ctx);
	return out;
}

TEST(TfmxAgainstXmp, ANotesPitchIsLibxmpsAtItsPeriod) {
	const int rate = 44100;
	const std::string mdat = TestSupport::fixtureBytes("audio/tfmx/classic.mdat");
	const std::string smpl = TestSupport::fixtureBytes("audio/tfmx/classic.smpl");
	ASSERT_EQ(smpl.size(), 64u);
	const std::string wave = smpl.substr(32); // what macro 0 plays
	const struct {
		int note, fineTune;
		uint16 period;
	} rows[] = {{12, 0, 856}, {19, 0, 571}, {24, 0, 428}, {24, 16, 454}, {36, 0, 214}, {47, 0, 113}};
	for (const auto &r : rows) {
		SCOPED_TRACE(testing::Message() << "note " << r.note << " fine " << r.fineTune);
		const std::vector<int16> peer = xmpTone(wave, r.period, rate);

		TestSupport::ChipSystem sys(rate);
		Audio::Tfmx player(rate, true);
		Common::MemoryReadStream m((const byte *)mdat.data(), (uint32)mdat.size());
		Common::MemoryReadStream s((const byte *)smpl.data(), (uint32)smpl.size());
		ASSERT_TRUE(player.load(m, s));
		player.doMacro(r.note, 0, 0, r.fineTune, 0);
		std::vector<int16> ours(2 * rate);
		ASSERT_EQ(player.readBuffer(ours.data(), (int)ours.size()), (int)ours.size());

		// From a tenth of a second on, when both notes sound.
		const double peerHz = TestSupport::crossingsHz(peer, rate / 10, rate, rate);
		const double ourHz = TestSupport::crossingsHz(ours, rate / 10, rate, rate);
		ASSERT_GT(peerHz, 0);
		EXPECT_NEAR(ourHz, peerHz, peerHz * 0.005);
	}
}

} // namespace

#endif
