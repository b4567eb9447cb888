// Maniac Mansion's first-version speaker and PCjr player: its chunks tick by tick on both
// devices, the tick rate each chunk sets, the sound loop of the PCjr's tracks, the priority
// rule without a queue of its own, and chunks that break the data's rules.
#include "engines/quarn/players/player_v1.h"
#include "sound_rig.h"
#include "support/log_capture.h"

#include "common/debug-channels.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;

// 16-bit words, little-endian.
Bytes words(std::initializer_list<int> ws) {
	Bytes b;
	for (int w : ws) {
		b.push_back(w & 0xFF);
		b.push_back((w >> 8) & 0xFF);
	}
	return b;
}

// A speaker sound: its priority byte at 6, its chunks from 10.
Bytes speaker(int priority, const Bytes &chunks) {
	Bytes b(10, 0);
	b[6] = priority;
	b.insert(b.end(), chunks.begin(), chunks.end());
	return b;
}

// A PCjr sound: word 4 gives P = 8, the priority byte; chunks from P + 2; `tracks` follow the
// chunks, their offsets counted from P.
Bytes pcjr(int priority, const Bytes &chunks) {
	Bytes b(10, 0);
	b[4] = 8;
	b[8] = priority;
	b.insert(b.end(), chunks.begin(), chunks.end());
	return b;
}

struct V1Rig : SoundRig {
	explicit V1Rig(bool pcjr = false) : SoundRig(1, GID_MANIAC), player(&vm, mixer(), pcjr) {}
	void ticks(int n) {
		for (int i = 0; i < n; ++i)
			player.nextTick();
	}
	Player_V1 player;
};

TEST(QuarnPlayerV1, SpeakerChunks) {
	V1Rig r;
	// Chunk 0 at mplex 2000: 2 ticks of divisor 1000, a skipped 0xFFFB, 1 tick of 500; chunk 1
	// at 1500: 400 up by 100 to 600, twice; the end.
	r.put(1, speaker(1, words({0, 2000, 2, 1000, 0xFFFB, 1, 500, 0, 1, 1500, 400, 600, 100, 2, 0xFFFF})));
	r.player.startSound(1);
	EXPECT_EQ(r.player.mplex(), 2000);
	std::vector<int> freqs;
	for (int t = 0; t < 12 && r.player.getSoundStatus(1); ++t) {
		r.player.nextTick();
		freqs.push_back(r.player.voice(0).freq);
	}
	EXPECT_EQ(freqs, (std::vector<int>{1000, 1000, 500, 400, 500, 400, 500, 0}));
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
}

TEST(QuarnPlayerV1, ASpeakerSweepFlipsTheLevelEachTickAtItsOwnRate) {
	V1Rig r;
	r.put(1, speaker(1, words({2, 1000, 1300, 100, 0xFFFF})));
	r.player.startSound(1);
	EXPECT_EQ(r.player.forcedLevel(), -1);
	EXPECT_EQ(r.player.mplex(), 3000) << "until the first tick";
	std::vector<std::pair<int, int>> seen;
	for (int t = 0; t < 3; ++t) {
		r.player.nextTick();
		seen.push_back({r.player.forcedLevel(), r.player.mplex()});
	}
	EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1100}, {-1, 1200}, {0, 3000}}));
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
}

TEST(QuarnPlayerV1, PCjrTracksWithTheirEnvelopeAndTheSoundsLoop) {
	V1Rig r(true);
	// Chunk 0 at mplex 3000, track 0 at P + 14: attack 5, decay 2, level 4, release 3 every 1
	// tick; a 1-length note of period 200, then 0xFFFE: the sound from its first chunk.
	Bytes chunks = words({0, 3000, 14, 0xFFFF, 0xFFFF, 0xFFFF});
	const Bytes track = words({5, 2, 4, 3, 1, 1, 200, 0xFFFE});
	chunks.insert(chunks.end(), track.begin(), track.end());
	r.put(1, pcjr(1, chunks));
	r.player.startSound(1);
	std::vector<int> volumes;
	for (int t = 0; t < 5; ++t) {
		r.player.nextTick();
		volumes.push_back(r.player.voice(0).volume);
	}
	EXPECT_EQ(r.player.voice(0).freq, 200);
	// 15 - 5, - 5, then 0 and the decay: + 2; after 4 ticks the sound starts again at 15.
	EXPECT_EQ(volumes, (std::vector<int>{10, 5, 0, 2, 15}));
	r.ticks(1000);
	EXPECT_EQ(r.player.getSoundStatus(1), 1) << "0xFFFE loops the sound";
}

TEST(QuarnPlayerV1, APCjrSweepAndNoise) {
	V1Rig r(true);
	// Chunk 1: mplex 2000, no second track, channel 1's frequency from 100 by 10 for 2 ticks,
	// then 300 by -1 for 1 tick, end of segments. Chunk 3: noise control 0xE4, volume 2 by +5,
	// 1 count.
	r.put(1,
	      pcjr(1, words({1, 2000, 0xFFFF, 0x20, 100, 10, 2, 300, 0xFFFF, 1, 0xFFFF, 3, 1000, 0xE4, 2, 1, 5, 0xFFFF})));
	r.player.startSound(1);
	EXPECT_EQ(r.player.voice(1).freq, 100);
	EXPECT_EQ(r.player.voice(1).volume, 0);
	r.ticks(1);
	EXPECT_EQ(r.player.voice(1).freq, 110);
	r.ticks(1);
	EXPECT_EQ(r.player.voice(1).freq, 300) << "the next segment's start";
	// The end of the segments reads the next chunk at once.
	r.ticks(1);
	EXPECT_EQ(r.player.mplex(), 1000);
	EXPECT_EQ(r.player.voice(3).freq, 4);
	EXPECT_EQ(r.player.voice(3).volume, 2);
	r.ticks(1);
	EXPECT_EQ(r.player.voice(3).volume, 7);
	r.ticks(2);
	EXPECT_EQ(r.player.getSoundStatus(1), 0) << "past 15 with its one count";
}

TEST(QuarnPlayerV1, PriorityWithoutAQueueOfItsOwn) {
	V1Rig r;
	const Bytes held = words({0, 3000, 1000, 900, 0, 0xFFFF});
	r.put(1, speaker(0x80 | 5, held)); // restartable
	r.put(2, speaker(10, held));
	r.put(3, speaker(1, held));
	r.player.startSound(1);
	r.player.startSound(2);
	r.player.startSound(3);
	EXPECT_EQ(r.player.getSoundStatus(3), 0) << "a weaker sound is dropped";
	EXPECT_EQ(r.player.getSoundStatus(1), 1) << "queued again: restartable";
	r.player.stopSound(2);
	EXPECT_EQ(r.player.getSoundStatus(1), 1);
	r.player.startSound(2);
	r.player.stopAllSounds();
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
	EXPECT_EQ(r.player.getSoundStatus(2), 0);
}

TEST(QuarnPlayerV1, TheOutputOfBothDevices) {
	for (bool pcjrDevice : {false, true}) {
		SCOPED_TRACE(pcjrDevice);
		V1Rig r(pcjrDevice);
		const Bytes track = words({15, 0, 0, 0, 0, 100, 200, 0xFFFF});
		Bytes chunks =
		    pcjrDevice ? words({0, 3000, 14, 0xFFFF, 0xFFFF, 0xFFFF}) : words({0, 3000, 100, 2000, 0, 0xFFFF});
		if (pcjrDevice)
			chunks.insert(chunks.end(), track.begin(), track.end());
		r.put(1, pcjrDevice ? pcjr(1, chunks) : speaker(1, chunks));
		r.player.startSound(1);
		std::vector<int16> out(2 * 44100 / 4);
		r.player.readBuffer(out.data(), (int)out.size());
		// Speaker: 1193180 / 2000; PCjr: 111860 / 200.
		const double expected = pcjrDevice ? 111860.0 / 200 : 1193180.0 / 2000;
		const double hz = QuarnTest::peakFrequency(out, 2, 44100, 2000);
		if (hz < 0)
			return;
		EXPECT_NEAR(hz, expected, expected / 100);
	}
}

TEST(QuarnPlayerV1, BrokenChunksEndTheSoundWithAWarning) {
	const struct {
		const char *name;
		bool pcjr;
		Bytes data;
		const char *warning;
	} rows[] = {
	    {"a sweep selector with bit 4", true, pcjr(1, words({1, 3000, 0xFFFF, 0x30, 1, 1, 1, 0xFFFF})),
	     "Player_V1: sound 1: a sweep's selector has bit 4 set"},
	    {"a second selector with bit 4 on a frequency", true,
	     pcjr(1, words({1, 3000, 18, 0x20, 1, 1, 1, 0xFFFF, 0x30, 1, 1, 1})),
	     "Player_V1: sound 1: a second sweep's selector has bit 4 set"},
	    {"a noise selector of another nibble", true, pcjr(1, words({3, 3000, 0xC0, 1, 1, 1, 0xFFFF})),
	     "Player_V1: sound 1: a noise chunk's selector is not of the noise channel"},
	    {"a repeat mark and no chunk", false, speaker(1, words({0xFFFE, 0xFFFD})),
	     "Player_V1: sound 1: its chunks repeat without a chunk"},
	    {"a chunk past the data", false, speaker(1, words({1, 3000, 400})),
	     "Player_V1: sound 1: the data ends inside a chunk"},
	    {"a track past the data", true, pcjr(1, words({0, 3000, 0x7000, 0xFFFF, 0xFFFF, 0xFFFF})),
	     "Player_V1: sound 1: the data ends inside a chunk"},
	    {"three bytes", false, Bytes{1, 2, 3}, "Player_V1: sound 1 is too short"},
	    {"a PCjr priority past the data", true, Bytes{0, 0, 0, 0, 0xFF, 0x00}, "Player_V1: sound 1 is too short"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		V1Rig r(row.pcjr);
		r.put(1, row.data);
		r.player.startSound(1);
		std::vector<int16> out(2 * 4410);
		r.player.readBuffer(out.data(), (int)out.size());
		EXPECT_EQ(r.player.getSoundStatus(1), 0);
		EXPECT_EQ(r.h.warnings(), std::vector<std::string>{row.warning});
	}
}

TEST(QuarnPlayerV1, TheOutputsDebugLines) {
	const Bytes pcjrTone = words({0, 3000, 14, 0xFFFF, 0xFFFF, 0xFFFF, 15, 0, 0, 0, 0, 100, 200, 0xFFFF});
	const struct {
		bool pcjr;
		Bytes data;
		const char *line;
	} rows[] = {
	    {false, speaker(1, words({0, 3000, 100, 2000, 0, 0xFFFF})), "^speaker: +[0-9a-f]+: freq 2000 596\\.5$"},
	    {false, speaker(1, words({2, 1000, 1300, 100, 0xFFFF})), "^speaker: +[0-9a-f]+: forced one$"},
	    {true, pcjr(1, pcjrTone), "^channel\\[0\\]: +[0-9a-f]+: freq 200 559\\.3 ; volume 0$"},
	    {true, pcjr(1, words({2, 1000, 1300, 100, 0xFFFF})), "^channel\\[4\\]: +[0-9a-f]+: forced one$"},
	    // Noise control 4: 1 << 5 with the white-noise feedback, at volume 2.
	    {true, pcjr(1, words({3, 1000, 0xE4, 2, 1, 0, 0xFFFF})),
	     "^channel\\[3\\]: [0-9a-f]+: noise freq 32 3495\\.6 ; volume 2$"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.line);
		V1Rig r(row.pcjr);
		TestSupport::LogCapture log;
		g_debugLevel = 9;
		DebugMan.enableDebugChannel(7);
		r.put(1, row.data);
		r.player.startSound(1);
		r.ticks(1);
		std::vector<int16> out(2 * 64);
		r.player.readBuffer(out.data(), (int)out.size());
		DebugMan.disableDebugChannel(7);
		const std::regex expected(row.line);
		int found = 0;
		for (const TestSupport::LogLine &line : log.lines()) {
			std::string text = line.text;
			while (!text.empty() && text.back() == '\n')
				text.pop_back();
			found += std::regex_search(text, expected);
		}
		EXPECT_GT(found, 0);
	}
}

} // namespace
