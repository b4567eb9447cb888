// The FM-Towns output driver on the chip, its commands written down: the open sequence, the
// register mapping, F-numbers and blocks, an instrument's registers, voice stealing, note
// durations, effects and the level scaling.
#include "engines/quarn/imuse/drivers/fmtowns.h"
#include "harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Harness;
using testing::ElementsAre;
using testing::IsEmpty;

class RecordingTownsDriver : public IMuseDriver_FMTowns {
public:
	using IMuseDriver_FMTowns::IMuseDriver_FMTowns;
	std::vector<std::string> log;

protected:
	int chipCommand(int command, int a, int b, int c) override {
		char text[48];
		if (command == 17)
			snprintf(text, sizeof(text), "17 %d %02X %02X", a, b, c);
		else
			snprintf(text, sizeof(text), "%d %d %d", command, a, b);
		log.push_back(text);
		return IMuseDriver_FMTowns::chipCommand(command, a, b, c);
	}
};

struct TownsRig {
	TownsRig() : drv(h.system().getMixer()) {
		EXPECT_EQ(drv.open(), 0);
		opened = drv.log;
		drv.log.clear();
	}
	// Voice steps of the driver's clock; timer B calls until n steps have run.
	void steps(int n) {
		for (int i = 0; i < n; ++i) {
			const uint32 before = stepsRun;
			while (stepsRun == before) {
				drv.timerCallback(1);
				accumulated += 10080;
				while (accumulated > 16666) {
					accumulated -= 16667;
					++stepsRun;
				}
			}
		}
	}
	// A channel whose instrument runs one effect (0 or 1) of the flags and envelope given.
	MidiChannel *channelWithEffect(int effect, byte flags, const byte (&envelope)[8]) {
		MidiChannel *c = drv.allocateChannel();
		byte instrument[30] = {};
		instrument[11 + 9 * effect] = flags;
		memcpy(&instrument[12 + 9 * effect], envelope, 8);
		c->sysEx_customInstrument(0x41444C20, instrument, 30);
		return c;
	}
	std::vector<std::string> keys() const {
		std::vector<std::string> out;
		for (const std::string &t : drv.log)
			if (t.compare(0, 8, "17 0 28 ") == 0)
				out.push_back(t.substr(8));
		return out;
	}
	Harness h;
	RecordingTownsDriver drv;
	std::vector<std::string> opened;
	uint32 stepsRun = 0, accumulated = 0;
};

TEST(IMuseTownsDriver, OpenAndClose) {
	TownsRig rig;
	EXPECT_THAT(rig.opened, ElementsAre("0 0 0", "21 255 1", "21 0 1", "22 255 221", "33 8 0"));
	EXPECT_EQ(rig.drv.open(), 4);
	EXPECT_EQ(rig.drv.getBaseTempo(), 10080u);
	EXPECT_EQ(rig.drv.getPercussionChannel(), nullptr);
	int ticks = 0;
	rig.drv.setTimerCallback(&ticks, [](void *p) { ++*static_cast<int *>(p); });
	const uint32 before = rig.h.system().getMillis();
	rig.drv.close();
	// No pause: the close holds the mixer's lock, which keeps the chip's timer out.
	EXPECT_EQ(rig.h.system().getMillis() - before, 0u);
	EXPECT_FALSE(rig.drv.isOpen());
	EXPECT_EQ(rig.drv.allocateChannel(), nullptr);
	rig.drv.timerCallback(1);
	EXPECT_EQ(ticks, 0) << "the timer procedure went with the close";
}

TEST(IMuseTownsDriver, FrequencyWordsAndRegisterMapping) {
	const struct {
		int note;
		int block, fnum;
	} rows[] = {{-1, 0, 726},  {0, 0, 726},   {12, 0, 726},  {13, 0, 726},  {24, 0, 1371},  {25, 1, 726},
	            {60, 3, 1371}, {69, 4, 1153}, {96, 6, 1371}, {97, 7, 1371}, {127, 7, 1371}, {200, 7, 1371}};
	for (const auto &r : rows) {
		const uint16 v = IMuseDriver_FMTowns::frequencyWord(r.note * 128 + 100);
		EXPECT_EQ(v >> 11, r.block) << r.note;
		EXPECT_EQ(v & 0x7FF, r.fnum) << r.note;
	}
	TownsRig rig;
	rig.drv.voice(4)->setVoiceFrequency(69 << 7);
	rig.drv.voice(2)->keyOff();
	EXPECT_THAT(rig.drv.log, ElementsAre("17 1 A5 24", "17 1 A1 81", "17 0 28 35", "17 0 28 02"));
}

TEST(IMuseTownsDriver, AnInstrumentsRegisters) {
	TownsRig rig;
	MidiChannel *c = rig.drv.allocateChannel();
	ASSERT_NE(c, nullptr);
	byte instrument[30] = {0xE1, 0x4F, 0x12, 0x34, 0x00, 0x21, 0x10, 0xF0, 0x5A, 0x00, 0x07};
	c->sysEx_customInstrument(0x41444C20, instrument, 30);
	c->volume(127);
	c->noteOn(60, 127);
	// Modulator level 0x0F + T[63·32] = 15, carrier 0x10 + T[63·32] = 16; the carrier goes by the
	// curve of T[32·16 + 31] = 16 (34), and with the connection set the modulator too, by
	// T[32·15 + 31] = 15 (33). The round robin starts after voice 0: chip channel 1.
	EXPECT_THAT(rig.drv.log,
	            ElementsAre("17 0 31 01", "17 0 41 2D", "17 0 51 1C", "17 0 61 1B", "17 0 71 00", "17 0 81 CB",
	                        "17 0 35 01", "17 0 45 2C", "17 0 55 00", "17 0 65 1F", "17 0 75 00", "17 0 85 A5",
	                        "17 0 39 01", "17 0 49 2C", "17 0 59 00", "17 0 69 1F", "17 0 79 00", "17 0 89 A5",
	                        "17 0 3D 01", "17 0 4D 2C", "17 0 5D 00", "17 0 6D 1F", "17 0 7D 00", "17 0 8D A5",
	                        "17 0 B1 1F", "17 0 B5 D2", "17 0 A5 1D", "17 0 A1 5B", "17 0 28 31"));
}

TEST(IMuseTownsDriver, SixVoicesAndWhoLosesOne) {
	for (int priority : {10, 9}) {
		SCOPED_TRACE(priority);
		TownsRig rig;
		std::vector<MidiChannel *> c;
		for (int i = 0; i < 7; ++i) {
			c.push_back(rig.drv.allocateChannel());
			c.back()->priority(i < 6 ? 10 : (byte)priority);
		}
		for (int i = 0; i < 6; ++i)
			c[i]->noteOn((byte)(40 + i), 100);
		rig.drv.log.clear();
		c[6]->noteOn(70, 100);
		int owners = 0;
		for (int v = 0; v < 6; ++v)
			owners += rig.drv.voice(v)->_owner == c[6];
		EXPECT_EQ(owners, priority == 10 ? 1 : 0);
		EXPECT_EQ(rig.drv.log.empty(), priority != 10);
	}
	// A channel of two voices can lose only the older one.
	TownsRig rig;
	MidiChannel *a = rig.drv.allocateChannel(), *b = rig.drv.allocateChannel();
	a->priority(10);
	b->priority(10);
	for (int i = 0; i < 6; ++i)
		a->noteOn((byte)(40 + i), 100);
	b->noteOn(70, 100);
	int stillPlaying = 0;
	for (int v = 0; v < 6; ++v)
		if (rig.drv.voice(v)->_owner == a)
			stillPlaying |= 1 << (rig.drv.voice(v)->_note - 40);
	EXPECT_EQ(stillPlaying, 0x3E) << "note 40, the first, was taken";
}

TEST(IMuseTownsDriver, ChannelNumbersAndWhatSendReaches) {
	TownsRig rig;
	std::vector<int> numbers;
	while (MidiChannel *c = rig.drv.allocateChannel())
		numbers.push_back(c->getNumber());
	ASSERT_EQ(numbers.size(), 24u);
	EXPECT_EQ(numbers[8], 8);
	EXPECT_EQ(numbers[9], 10);
	EXPECT_EQ(numbers[23], 24);
	// The driver's send picks by index; a channel's own send reaches that channel only.
	rig.drv.send(0x6407BA); // index 10: channel 11
	EXPECT_EQ(rig.drv.channel(10)->_volume, 0x64) << "controller 7 went by index";
	TownsMidiInputChannel *c20 = rig.drv.channel(19);
	c20->send(0x5007B1);
	EXPECT_EQ(c20->_volume, 0x50);
	EXPECT_EQ(rig.drv.channel(1)->_volume, 0);
}

TEST(IMuseTownsDriver, BendsAreCutToSemitones) {
	TownsRig rig;
	MidiChannel *c = rig.drv.allocateChannel();
	c->pitchBendFactor(2);
	c->noteOn(69, 100);
	const auto pitchWord = [&] {
		std::string hi, lo;
		for (const std::string &t : rig.drv.log) {
			if (t.compare(0, 8, "17 0 A5 ") == 0)
				hi = t.substr(8);
			if (t.compare(0, 8, "17 0 A1 ") == 0)
				lo = t.substr(8);
		}
		return hi + lo;
	};
	const std::string plain = pitchWord();
	c->pitchBend(2000); // under a semitone up
	EXPECT_EQ(pitchWord(), plain);
	c->pitchBend(-10); // any amount down: a semitone lower
	const uint16 lower = IMuseDriver_FMTowns::frequencyWord(68 << 7);
	char want[8];
	snprintf(want, sizeof(want), "%02X%02X", lower >> 8, lower & 0xFF);
	EXPECT_EQ(pitchWord(), want);
}

TEST(IMuseTownsDriver, DurationsAndRetriggeringEffects) {
	{
		SCOPED_TRACE("byte 29 of 3: 12 steps");
		TownsRig rig;
		MidiChannel *c = rig.drv.allocateChannel();
		byte instrument[30] = {};
		instrument[29] = 3;
		c->sysEx_customInstrument(0x41444C20, instrument, 30);
		c->noteOn(60, 100);
		rig.drv.log.clear();
		rig.steps(11);
		EXPECT_THAT(rig.keys(), IsEmpty());
		rig.steps(1);
		EXPECT_THAT(rig.keys(), ElementsAre("01"));
		EXPECT_EQ(rig.drv.voice(1)->_owner, nullptr);
	}
	{
		SCOPED_TRACE("an effect with bits 7, 5 and 4 re-keys at each loop");
		TownsRig rig;
		// On, loop, re-key; kind 4. Unlimited; stage times 0 (one step each); levels 31.
		MidiChannel *c = rig.channelWithEffect(0, 0xB0 | 4, {0, 0, 31 + 31, 0, 31, 0, 0, 31});
		c->noteOn(60, 100);
		rig.drv.log.clear();
		rig.steps(8);
		EXPECT_THAT(rig.keys(), ElementsAre("31", "31")) << "four one-step stages a loop";
	}
}

// Time bytes whose bits 5 or 6 reach past the time table play its longest time, and the driver
// says so once, however many notes and loops use them.
TEST(IMuseTownsDriver, TimeBytesPastTheTable) {
	const std::string warned =
	    "IMuseDriver_FMTowns: effect time byte 0x40 lies past the time table; playing its longest time";
	const struct {
		byte time;
		int steps;
		bool warns;
	} rows[] = {{0x1E, 1200, false}, {0x1F, 1600, false}, {0x20, 1600, true},
	            {0x40, 1600, true},  {0x60, 1600, true},  {0x7F, 1600, true}};
	for (const auto &r : rows) {
		SCOPED_TRACE(testing::Message() << "time byte " << (int)r.time);
		TownsRig rig;
		// The second effect: on, kind 4.
		MidiChannel *c = rig.channelWithEffect(1, 0x80 | 4, {0, r.time, 31 + 31, 0, 31, 0, 0, 31});
		c->noteOn(60, 100);
		const TownsVoice *v = nullptr;
		for (int i = 0; i < 6; ++i)
			if (rig.drv.voice(i)->_owner == c)
				v = rig.drv.voice(i);
		ASSERT_NE(v, nullptr);
		EXPECT_EQ(v->_envelopes[1]._stage, 1);
		EXPECT_EQ(v->_envelopes[1]._stepTime, r.steps);
		EXPECT_EQ(rig.h.warnings().size(), r.warns ? 1u : 0u);
	}

	// A looping, re-keying effect whose first stage is such a time: 1600 steps, then three of one.
	TownsRig rig;
	MidiChannel *c = rig.channelWithEffect(0, 0xB0 | 4, {0, 0x40, 31 + 31, 0, 31, 0, 0, 31});
	c->noteOn(60, 100);
	rig.drv.log.clear();
	rig.steps(1602);
	EXPECT_THAT(rig.keys(), IsEmpty());
	rig.steps(1);
	EXPECT_THAT(rig.keys(), ElementsAre("31"));
	rig.steps(1603);
	EXPECT_THAT(rig.keys(), ElementsAre("31", "31")) << "and again after each loop";
	c->noteOff(60);
	for (int i = 0; i < 20; ++i) {
		const byte note = (byte)(50 + i % 6);
		c->noteOn(note, 100);
		rig.steps(2);
		c->noteOff(note);
	}
	EXPECT_THAT(rig.h.warnings(), ElementsAre(warned));
}

TEST(IMuseTownsDriver, LevelScaling) {
	const struct {
		int a, c, scaled;
	} rows[] = {{100, 16, 50}, {-10, 16, -5}, {10, -16, -5},   {-10, -16, 5},
	            {5, 0, 0},     {7, 31, 7},    {-100, 16, -50}, {63, 96, 63}};
	for (const auto &r : rows)
		EXPECT_EQ(IMuseDriver_FMTowns::scaleLevel(r.a, r.c), r.scaled) << r.a << " " << r.c;
	EXPECT_EQ(IMuseDriver_FMTowns::level(32 * 10 + 16), 5);
	EXPECT_EQ(IMuseDriver_FMTowns::level(32 * 10), 0);
	EXPECT_EQ(IMuseDriver_FMTowns::level(5000), IMuseDriver_FMTowns::level(2047));
}

} // namespace
