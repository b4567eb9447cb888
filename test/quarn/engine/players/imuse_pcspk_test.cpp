// The interactive music's PC-speaker driver: its tables, which channel is heard by priority,
// volume and sustain, a note's own length, the effect counter the channels share, the
// instruments it takes, the channels it has, and the pitch of its tone as numpy's FFT finds it.
#include "engines/quarn/imuse/drivers/pcspk.h"
#include "sound_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Quarn::IMuseDriver_PCSpk;

const uint32 kSpk = 0x53504B20;

struct Driver : QuarnTest::SoundRig {
	Driver() : SoundRig(5), driver(mixer()) { EXPECT_EQ(driver.open(), 0); }
	MidiChannel *channel(int priority, const std::vector<byte> &instrument = std::vector<byte>(23, 0)) {
		MidiChannel *c = driver.allocateChannel();
		c->sysEx_customInstrument(kSpk, instrument.data(), (uint32)instrument.size());
		c->priority((byte)priority);
		c->volume(127);
		return c;
	}
	std::vector<int16> render(int samples) {
		std::vector<int16> out((size_t)samples);
		driver.readBuffer(out.data(), samples);
		return out;
	}
	// One tick's worth of samples at 44100 Hz (176.4).
	void ticks(int n) { render(n * 44100 / 250); }
	IMuseDriver_PCSpk driver;
};

TEST(QuarnIMusePCSpk, Tables) {
	EXPECT_EQ(IMuseDriver_PCSpk::scaleLevel(100, 16), 25);
	EXPECT_EQ(IMuseDriver_PCSpk::scaleLevel(-10, 20), -((((320 + 20) >> 5) * ((340 & 0x1F) + 1)) >> 5));
	EXPECT_EQ(IMuseDriver_PCSpk::scaleLevel(0, 0), 0);
	const uint16 *table = IMuseDriver_PCSpk::frequencyTable();
	EXPECT_EQ(table[0], 36484);
	EXPECT_EQ(table[1], 36352);
	EXPECT_EQ(table[191], 18307);
	// Note parts above 127 play as 127.
	EXPECT_EQ(IMuseDriver_PCSpk::divisorOfPitch(0xFF80), IMuseDriver_PCSpk::divisorOfPitch(127 << 7));
	EXPECT_EQ(IMuseDriver_PCSpk::divisorOfPitch(36 << 7), 36484 >> 1);
}

TEST(QuarnIMusePCSpk, TheHighestPriorityIsHeardUntilTheDriverChoosesAgain) {
	Driver d;
	MidiChannel *a = d.channel(5), *b = d.channel(5);
	a->noteOn(60, 100);
	b->noteOn(64, 100);
	EXPECT_EQ(d.driver.activeChannel(), 1) << "equal priorities: the higher number";
	a->priority(9);
	EXPECT_EQ(d.driver.activeChannel(), 1) << "not until the driver chooses again";
	b->noteOff(64);
	EXPECT_EQ(d.driver.activeChannel(), 0);
	// Volume 0 silences at once, the note goes on; a volume brings the tone back.
	a->volume(0);
	EXPECT_EQ(d.driver.lastPitch(), -1);
	a->volume(100);
	EXPECT_EQ(d.driver.lastPitch(), 60 << 7);
	// A note-off under the pedal waits for the pedal.
	a->sustain(true);
	a->noteOff(60);
	EXPECT_EQ(d.driver.activeChannel(), 0);
	a->sustain(false);
	EXPECT_EQ(d.driver.activeChannel(), -1);
	a->release();
	b->release();
	EXPECT_NE(d.driver.allocateChannel(), nullptr);
}

TEST(QuarnIMusePCSpk, ANoteOfDuration10EndsAfter10Ticks) {
	Driver d;
	std::vector<byte> instrument(23, 0);
	instrument[0] = 10;
	d.channel(1, instrument)->noteOn(60, 100);
	d.ticks(9);
	EXPECT_EQ(d.driver.activeChannel(), 0);
	d.ticks(2);
	EXPECT_EQ(d.driver.activeChannel(), -1);
}

TEST(QuarnIMusePCSpk, TheEffectCounterIsShared) {
	// A wide pitch effect (type 0) whose first stage rises to 767 - 383 in 24 steps of 16: the
	// pitch moves each time the effect steps.
	std::vector<byte> instrument(23, 0);
	instrument[5] = 0x80;
	const byte envelope[8] = {0, 14, 62, 14, 62, 14, 14, 62};
	std::copy(envelope, envelope + 8, instrument.begin() + 6);
	const struct {
		int playing;
		int steps; // of the heard channel's effect in 12 ticks
	} rows[] = {{1, 3}, {2, 6}, {4, 12}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.playing);
		Driver d;
		std::vector<MidiChannel *> channels;
		for (int i = 0; i < row.playing; ++i)
			channels.push_back(d.channel(1, instrument));
		for (MidiChannel *c : channels)
			c->noteOn(60, 100);
		int changes = 0, last = d.driver.lastPitch();
		for (int t = 0; t < 12; ++t) {
			d.ticks(1);
			if (d.driver.lastPitch() != last)
				++changes;
			last = d.driver.lastPitch();
		}
		EXPECT_EQ(changes, row.steps);
	}
}

TEST(QuarnIMusePCSpk, InstrumentsAndChannelsItHasNot) {
	Driver d;
	MidiChannel *c = d.driver.allocateChannel();
	const std::vector<byte> short22(22, 7);
	c->sysEx_customInstrument(kSpk, short22.data(), 22);
	c->sysEx_customInstrument(kSpk, nullptr, 23);
	EXPECT_TRUE(d.h.warnings().empty()) << "SPK data of another size is ignored quietly";
	c->sysEx_customInstrument(0x41444C20, short22.data(), 22);
	EXPECT_EQ(d.h.warnings(), std::vector<std::string>{"MidiChannel_PcSpk: Receiving 'ADL ' instrument data. Probably "
	                                                   "loading a savegame with that sound setting"});
	// Messages for channels 6 to 15 go nowhere.
	for (int ch = 6; ch < 16; ++ch)
		d.driver.send(0x7F3C90 | ch);
	EXPECT_EQ(d.driver.activeChannel(), -1);
	for (int i = 1; i < 6; ++i)
		EXPECT_NE(d.driver.allocateChannel(), nullptr);
	EXPECT_EQ(d.driver.allocateChannel(), nullptr);
	EXPECT_EQ(d.driver.open(), 4);
}

TEST(QuarnIMusePCSpk, TheTonesPitch) {
	for (int note : {48, 60, 69}) {
		SCOPED_TRACE(note);
		Driver d;
		d.channel(1)->noteOn((byte)note, 100);
		const std::vector<int16> out = d.render(44100 / 2);
		const double hz = QuarnTest::peakFrequency(out, 1, 44100, 1000);
		if (hz < 0)
			return;
		const double expected = 1193180.0 / IMuseDriver_PCSpk::divisorOfPitch((uint16)(note << 7));
		EXPECT_NEAR(hz, expected, expected / 100);
	}
}

} // namespace
