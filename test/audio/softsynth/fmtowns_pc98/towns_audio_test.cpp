#include "audio/softsynth/fmtowns_pc98/towns_audio.h"

#include "audio/audiocd.h"
#include "support/audio/chip_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using TestSupport::ChipSystem;

// Notes what the chip hands the CD audio.
class RecordingCd : public AudioCDManager {
public:
	bool open() override { return true; }
	void close() override {}
	bool play(int, int, int, int, bool, Audio::Mixer::SoundType) override { return false; }
	bool isPlaying() const override { return false; }
	void setVolume(byte v) override { volume = v; }
	void setBalance(int8 b) override { balance = b; }
	void stop() override {}
	void update() override {}
	TrackStatus getStatus() const override { return TrackStatus(); }
	int volume = -1, balance = -1;
};

class CdSystem : public ChipSystem {
public:
	CdSystem() { _audiocdManager = cd = new RecordingCd(); }
	RecordingCd *cd;
};

class CountingDriver : public TownsAudioInterfacePluginDriver {
public:
	void timerCallback(int timerId) override { ++calls[timerId]; }
	int calls[2] = {0, 0};
};

// A wave block: header then sign-magnitude samples.
std::vector<uint8> waveBlock(int32 id, uint32 size, uint32 loopStart = 0, uint32 loopLen = 0, uint32 dataBytes = ~0u) {
	std::vector<uint8> b(32 + std::min(size, dataBytes), 0xC0);
	auto le32 = [&](int at, uint32 v) {
		for (int i = 0; i < 4; ++i)
			b[(size_t)at + i] = (uint8)(v >> (8 * i));
	};
	std::memcpy(b.data(), "WAVE    ", 8);
	le32(8, (uint32)id);
	le32(12, size);
	le32(16, loopStart);
	le32(20, loopLen);
	le32(24, 2048);
	le32(28, 60);
	return b;
}

class TownsAudio : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(chip->init()); }

	int reg(int part, int r) {
		uint8 v = 0xEE;
		EXPECT_EQ(chip->callback(20, part, r, &v), 0);
		return v;
	}
	int frequency(int chan) {
		const int part = chan > 2 ? 1 : 0, i = chan % 3;
		return reg(part, 0xA4 + i) << 8 | reg(part, 0xA0 + i);
	}
	int peak(size_t frames) {
		int p = 0;
		for (int16 v : system.mix(frames))
			p = std::max(p, std::abs((int)v));
		return p;
	}

	CdSystem system;
	CountingDriver driver;
	std::unique_ptr<TownsAudioInterface> chip{new TownsAudioInterface(&system.mixer(), &driver)};
};

TEST_F(TownsAudio, CommandNumbersOutsideTheTable) {
	struct Row {
		int command, code;
	} rows[] = {{82, 4}, {200, 4}, {-1, 4}, {6, 4}, {73, 0}, {74, 0}, {75, 0}, {81, 4}};
	for (const Row &row : rows)
		EXPECT_EQ(chip->callback(row.command), row.code) << row.command;
	EXPECT_TRUE(chip->init()); // a second time changes nothing
}

TEST_F(TownsAudio, FmKeyOnWritesTheNotesFrequency) {
	EXPECT_EQ(chip->callback(1, 3, 61, 127), 0);
	EXPECT_EQ(reg(1, 0xA4), 0x22);
	EXPECT_EQ(reg(1, 0xA0), 0x8C);
	EXPECT_EQ(reg(1, 0xE0), 127); // velocity volume
	EXPECT_EQ(reg(0, 0x28), 0xF4);
	// A second key on is refused and writes nothing.
	EXPECT_EQ(chip->callback(1, 3, 40, 127), 2);
	EXPECT_EQ(frequency(3), 0x228C);
	struct Bad {
		int chan, note, velo, code;
	} bad[] = {{6, 60, 1, 1}, {0, 11, 1, 3}, {0, 108, 1, 3}, {0, 60, 128, 3}, {72, 60, 1, 1}};
	for (const Bad &b : bad)
		EXPECT_EQ(chip->callback(1, b.chan, b.note, b.velo), b.code) << b.chan << " " << b.note;
	EXPECT_EQ(chip->callback(50, 6, 60, 1), 1);
}

TEST_F(TownsAudio, FmPitchBends) {
	struct Row {
		int command, note, pitch, frequency;
	} rows[] = {
	    {7, 61, -8192, 0x1A8C}, // clamped to 616: an octave down, same F-number
	    {7, 72, -8192, 0x2268}, // F-number 1232 drops to 616 in its own block
	    {7, 13, -8192, 0x0268}, // block 0 has no octave below
	    {7, 61, -1, 0x228C},    // command 7 reads a signed pitch: -1 bends by nothing
	    {56, 61, -1, 0x2A8C},   // command 56 reads it unsigned: 65535, the whole upward range
	    {7, 107, 8191, 0x3C8C}, // past the top of block 7
	    {7, 61, 0, 0x228C},
	};
	for (const Row &row : rows) {
		ASSERT_EQ(chip->callback(58), 0);
		ASSERT_EQ(chip->callback(1, 0, row.note, 100), 0);
		EXPECT_EQ(chip->callback(row.command, 0, row.pitch), 0);
		EXPECT_EQ(frequency(0), row.frequency) << row.command << " " << row.note << " " << row.pitch;
	}
	// The offset holds for the next key on: note 107 with the whole upward bend.
	chip->callback(2, 0);
	chip->callback(1, 0, 107, 100);
	EXPECT_EQ(frequency(0), 0x3C8C);
}

TEST_F(TownsAudio, FmCarrierLevelsAndPan) {
	// The default instrument's algorithm 4 has carriers at 0x48 and 0x4C (TL 0x05 and 0x00);
	// before any key on the velocity volume is 0 and they get 126.
	EXPECT_EQ(reg(0, 0x4C), 126);
	EXPECT_EQ(reg(0, 0x48), 126);
	EXPECT_EQ(reg(0, 0x40), 0x1E); // modulators keep their own
	chip->callback(1, 0, 60, 127);
	EXPECT_EQ(reg(0, 0x4C), 0);
	EXPECT_EQ(chip->callback(8, 0, 128), 3);

	// Instrument byte 33 at most 0x3F keeps the channel's sides; 0x40 sets right only.
	uint8 instrument[48];
	std::memset(instrument, 0, sizeof(instrument));
	EXPECT_EQ(chip->callback(3, 1, 127), 0);
	EXPECT_EQ(reg(0, 0xB5), 0x40);
	chip->callback(3, 1, 0);
	EXPECT_EQ(chip->callback(5, 1, 5, instrument, (uint32)sizeof(instrument)), 0);
	chip->callback(4, 1, 5);
	EXPECT_EQ(reg(0, 0xB5), 0x80);
	instrument[33] = 0x40;
	EXPECT_EQ(chip->callback(54, 5, instrument, (uint32)sizeof(instrument)), 0);
	chip->callback(53, 1, 5);
	EXPECT_EQ(reg(0, 0xB5), 0x40);
	EXPECT_EQ(chip->callback(4, 1, 128), 3);
}

TEST_F(TownsAudio, SavedRegisterCommands) {
	uint8 v = 0xEE;
	EXPECT_EQ(chip->callback(20, 1, 40, &v), 3);
	EXPECT_EQ(v, 0); // the refusal still stores 0
	EXPECT_EQ(chip->callback(20, 0, 240, &v), 3);
	EXPECT_EQ(chip->callback(20, 0, 32, nullptr), 3);
	EXPECT_EQ(chip->callback(19, 1, 0xE5, 9), 0);
	EXPECT_EQ(reg(1, 0xE5), 9);
	EXPECT_EQ(chip->callback(17, 0, 183, 1), 3);
	EXPECT_EQ(chip->callback(17, 2, 0xB4, 0x40), 0); // any part above 0 is part 1
	EXPECT_EQ(reg(1, 0xB4), 0x40);
}

TEST_F(TownsAudio, OutputLevelsDriveTheCdAudio) {
	EXPECT_EQ(chip->callback(67, 1, 127, 127), 0);
	int left = -1, right = -1;
	EXPECT_EQ(chip->callback(69, 1, &left, &right), 0);
	EXPECT_EQ(left, 63);
	EXPECT_EQ(right, 63);
	system.mix(2048); // the next rendered block applies them
	EXPECT_EQ(system.cd->volume, 255);
	EXPECT_EQ(system.cd->balance, 0);
	chip->callback(67, 1, 0, 127);
	system.mix(2048);
	EXPECT_EQ(system.cd->balance, 127);
	EXPECT_EQ(chip->callback(67, 1, 128, 0), 3);
	// Bit 1 mutes levels 12 to 15, bit 5 hears 12 again; 13 stays muted.
	chip->callback(67, 1, 127, 127);
	EXPECT_EQ(chip->callback(70, 0x22), 0);
	system.mix(2048);
	EXPECT_EQ(system.cd->balance, -127);
	chip->callback(68);
	system.mix(2048);
	EXPECT_EQ(system.cd->volume, 0);
	chip.reset();
	EXPECT_EQ(system.cd->volume, 255);
}

TEST_F(TownsAudio, TimersReachTheDriverUntilItsHandleGoes) {
	std::unique_ptr<TownsAudioInterface> other(new TownsAudioInterface(&system.mixer(), nullptr));
	chip->callback(1, 0, 60, 127);
	EXPECT_EQ(chip->callback(21, 1, 1000), 0);
	EXPECT_EQ(chip->callback(22, 1, 250), 0);
	system.mix(4410);
	EXPECT_GT(driver.calls[0], 10);
	EXPECT_GT(driver.calls[1], 10);
	const int a = driver.calls[0];
	chip.reset();
	EXPECT_GT(peak(4410), 0); // the other handle keeps the chip playing
	EXPECT_EQ(driver.calls[0], a);
	// The same driver may come back through another handle.
	chip.reset(new TownsAudioInterface(&system.mixer(), &driver));
	system.mix(4410);
	EXPECT_GT(driver.calls[0], a);
	EXPECT_EQ(chip->callback(21, 0, 0), 0);
	EXPECT_EQ(reg(0, 0x27) & 0x05, 0);
}

// Handles with the same driver or none share the chip; a different one ends the program.
void fourHandles() {
	ChipSystem system;
	CountingDriver a, b;
	TownsAudioInterface first(&system.mixer(), &a);
	TownsAudioInterface same(&system.mixer(), &a);
	TownsAudioInterface none(&system.mixer(), nullptr);
	TownsAudioInterface second(&system.mixer(), &b);
}

// A driver with a lock of its own, as the engine's players have: the chip calls it from the
// audio thread with its own holds given up, while another thread sends commands and reads
// the driver's state under that lock.
class LockingDriver : public TownsAudioInterfacePluginDriver {
public:
	void timerCallback(int timerId) override {
		std::lock_guard<std::mutex> lock(mutex);
		++calls[timerId];
	}
	std::mutex mutex;
	int calls[2] = {0, 0};
};

TEST(TownsAudioThreads, ExternalMutexDriverBesideAnotherThread) {
	ChipSystem system;
	LockingDriver driver;
	TownsAudioInterface chip(&system.mixer(), &driver, true);
	ASSERT_TRUE(chip.init());
	ASSERT_EQ(chip.callback(21, 1, 1000), 0);
	std::thread audio([&] {
		for (int i = 0; i < 40; ++i)
			system.mix(1024);
	});
	int seen = 0;
	for (int i = 0; i < 200; ++i) {
		chip.callback(1, i % 6, 40 + i % 40, 100);
		chip.callback(2, i % 6);
		std::lock_guard<std::mutex> lock(driver.mutex);
		seen = std::max(seen, driver.calls[0]);
	}
	audio.join();
	std::lock_guard<std::mutex> lock(driver.mutex);
	EXPECT_GE(driver.calls[0], seen);
	EXPECT_GT(driver.calls[0], 100); // 40 x 1024 frames of a 48-sample timer
}

TEST(TownsAudioDeathTest, SecondDriverConflicts) {
	EXPECT_EXIT(fourHandles(), testing::ExitedWithCode(1),
	            "TownsAudioInterfaceInternal::addNewRef\\(\\): Plugin driver conflict!");
}

// A PCM instrument 0 whose one split covers every note with wave 1 and the given envelope.
void pcmInstrument(TownsAudioInterface &chip, uint8 attack, uint8 highest = 127, int32 waveId = 1) {
	uint8 instrument[128] = {};
	for (int k = 0; k < 8; ++k)
		instrument[16 + 2 * k] = highest;
	std::memcpy(instrument + 32, &waveId, 4);
	const uint8 envelope[8] = {127, attack, 0, 127, 127, 0, 0, 0};
	std::memcpy(instrument + 64, envelope, 8);
	ASSERT_EQ(chip.callback(5, 0x40, 0, instrument, (uint32)sizeof(instrument)), 0);
	ASSERT_EQ(chip.callback(4, 0x40, 0), 0);
}

TEST_F(TownsAudio, PcmNotesThroughInstrumentsAndWaves) {
	const std::vector<uint8> block = waveBlock(1, 4000, 0, 4000);
	pcmInstrument(*chip, 0, 50);
	EXPECT_EQ(chip->callback(1, 0x40, 60, 127), 8); // no split reaches note 60
	pcmInstrument(*chip, 0, 127, 7);
	EXPECT_EQ(chip->callback(1, 0x40, 60, 127), 9); // wave 7 is not loaded
	EXPECT_EQ(chip->callback(34, block.data(), (uint32)block.size()), 0);
	pcmInstrument(*chip, 0);
	EXPECT_EQ(chip->callback(1, 0x40, 60, 127), 0);
	EXPECT_EQ(chip->callback(1, 0x40, 60, 127), 2);
	EXPECT_EQ(chip->callback(22, 1, 200), 0); // timer B steps the envelopes
	EXPECT_GT(peak(2048), 1000);
	EXPECT_EQ(chip->callback(9, 0x40), 0);
	peak(64);
	EXPECT_EQ(peak(2048), 0);

	// Attack rate 127 stays silent.
	pcmInstrument(*chip, 127);
	EXPECT_EQ(chip->callback(1, 0x40, 60, 127), 0);
	EXPECT_EQ(peak(4096), 0);
	EXPECT_EQ(chip->callback(4, 0x40, 32), 3);
	EXPECT_EQ(chip->callback(3, 0x40, 128), 3);
	EXPECT_EQ(chip->callback(7, 0x40, 8192), 3);
	EXPECT_EQ(chip->callback(8, 0x40, 128), 3);
}

// New samples for a wave that a channel plays stop that channel instead of leaving it on
// the old, freed ones.
TEST_F(TownsAudio, ReplacedSamplesStopTheirChannels) {
	const std::vector<uint8> block = waveBlock(1, 4000, 0, 4000);
	ASSERT_EQ(chip->callback(34, block.data(), (uint32)block.size()), 0);
	pcmInstrument(*chip, 0);
	ASSERT_EQ(chip->callback(22, 1, 200), 0);
	ASSERT_EQ(chip->callback(1, 0x40, 60, 127), 0);
	EXPECT_GT(peak(2048), 1000);
	const uint8 samples[4] = {0xFF, 0xFF, 0xFF, 0xFF};
	EXPECT_EQ(chip->callback(32, 0u, 4u, samples), 0);
	EXPECT_EQ(peak(4096), 0);
	EXPECT_EQ(chip->callback(1, 0x40, 60, 127), 0); // the key was released with the stop
}

TEST_F(TownsAudio, WaveMemoryAccounting) {
	const std::vector<uint8> big = waveBlock(1, 0xFFE1);
	EXPECT_EQ(chip->callback(34, big.data(), (uint32)big.size()), 5);
	const std::vector<uint8> w = waveBlock(2, 100);
	EXPECT_EQ(chip->callback(34, w.data(), (uint32)w.size()), 0);
	EXPECT_EQ(chip->callback(34, w.data(), (uint32)w.size()), 10);
	EXPECT_EQ(chip->callback(35, 3), 9);
	EXPECT_EQ(chip->callback(35, 2), 0);
	EXPECT_EQ(chip->callback(35, 2), 9);

	struct Bad {
		std::vector<uint8> block;
		uint32 size;
		int code;
	} bad[] = {
	    {waveBlock(3, 0), 32, 6},
	    {waveBlock(3, 100, 50, 51), 132, 13},
	    {waveBlock(3, 100, 0xFFFFFFF0u, 0x20), 132, 13}, // a sum that wraps
	    {waveBlock(3, 100), 131, 3},                     // shorter than its size
	    {waveBlock(3, 100), 31, 3},                      // shorter than its header
	};
	for (const Bad &b : bad)
		EXPECT_EQ(chip->callback(34, b.block.data(), b.size), b.code) << b.code;
	EXPECT_EQ(chip->callback(34, nullptr, 0u), 3);

	for (int i = 0; i < 128; ++i) {
		const std::vector<uint8> one = waveBlock(100 + i, 1);
		ASSERT_EQ(chip->callback(34, one.data(), (uint32)one.size()), 0) << i;
	}
	const std::vector<uint8> last = waveBlock(999, 1);
	EXPECT_EQ(chip->callback(34, last.data(), (uint32)last.size()), 3);
	EXPECT_EQ(chip->callback(35, -1), 0);
	EXPECT_EQ(chip->callback(34, last.data(), (uint32)last.size()), 0);

	const uint8 samples[4] = {0xFF, 0xFF, 0xFF, 0xFF};
	EXPECT_EQ(chip->callback(32, 0x10000u, 4u, samples), 3);
	EXPECT_EQ(chip->callback(32, 0u, 0u, samples), 3);
	EXPECT_EQ(chip->callback(32, 0u, 4u, nullptr), 3);
	EXPECT_EQ(chip->callback(32, 0xFFFEu, 4u, samples), 0);
}

TEST_F(TownsAudio, EffectChannelsAndTheirReserve) {
	const std::vector<uint8> effect = waveBlock(1, 2000);
	EXPECT_EQ(chip->callback(37, 0x47, 60, 64, effect.data(), (uint32)effect.size()), 7);
	EXPECT_EQ(chip->callback(33, 9), 3);
	EXPECT_EQ(chip->callback(33, 2), 0);
	EXPECT_EQ(chip->callback(37, 0x45, 60, 64, effect.data(), (uint32)effect.size()), 7);
	EXPECT_EQ(chip->callback(37, 0x46, 60, 64, effect.data(), (uint32)effect.size()), 0);
	EXPECT_EQ(chip->callback(37, 0x47, 60, 64, effect.data(), (uint32)effect.size()), 0);
	EXPECT_EQ(chip->callback(37, 0x47, 60, 64, effect.data(), (uint32)effect.size()), 2);
	EXPECT_EQ(chip->callback(40, 0x47), 1);
	EXPECT_EQ(chip->callback(40, 0x48), 1);
	EXPECT_GT(peak(256), 1000);

	const std::vector<uint8> loop = waveBlock(1, 100, 60, 41);
	EXPECT_EQ(chip->callback(33, 1), 0);
	EXPECT_EQ(chip->callback(37, 0x47, 60, 64, loop.data(), (uint32)loop.size()), 2);
	EXPECT_EQ(chip->callback(33, 0), 0);
	EXPECT_EQ(chip->callback(40, 0x46), 0);
	EXPECT_EQ(chip->callback(40, 0x47), 0);
	EXPECT_EQ(chip->callback(33, 2), 0);
	EXPECT_EQ(chip->callback(37, 0x47, 60, 64, loop.data(), (uint32)loop.size()), 13);
	EXPECT_EQ(chip->callback(37, 0x47, 60, 64, nullptr, 0u), 3);
	EXPECT_EQ(chip->callback(37, 0x47, 60, 64, effect.data(), 100u), 3);
	EXPECT_EQ(chip->callback(39, 0x99), 0);

	// Eight reserved channels count 65536 bytes: no room beside a wave.
	const std::vector<uint8> w = waveBlock(5, 10);
	EXPECT_EQ(chip->callback(33, 0), 0);
	EXPECT_EQ(chip->callback(34, w.data(), (uint32)w.size()), 0);
	EXPECT_EQ(chip->callback(33, 8), 5);
}

} // namespace
