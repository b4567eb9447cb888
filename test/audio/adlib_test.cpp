// The AdLib General-MIDI driver on a chip that writes down its registers: pitches, voice
// allocation and stealing, custom instruments, controllers, the effect clock and the
// modulation slots of custom instruments.
#include "audio/adlib.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

class RecordingOpl : public OPL::OPL {
public:
	bool init() override { return true; }
	void reset() override {}
	void write(int, int) override {}
	void writeReg(int reg, int value) override {
		regs[reg] = value;
		writes.push_back({reg, value});
	}
	void setCallbackFrequency(int f) override { frequency = f; }
	void tick() { runCallback(); }
	// The values written to one register, in order.
	std::vector<int> writesTo(int reg) const {
		std::vector<int> out;
		for (const auto &w : writes)
			if (w.first == reg)
				out.push_back(w.second);
		return out;
	}

	std::map<int, int> regs;
	std::vector<std::pair<int, int>> writes;
	int frequency = 0;

protected:
	void startCallbacks(int f) override { frequency = f; }
	void stopCallbacks() override { frequency = 0; }
};

class TestDriver : public MidiDriver_ADLIB {
public:
	bool opl3Available = true;
	bool chipAvailable = true;
	RecordingOpl *chip = nullptr;

protected:
	::OPL::OPL *createChip(::OPL::Config::OplType type) override {
		if (!chipAvailable || (type == ::OPL::Config::kOpl3 && !opl3Available))
			return nullptr;
		chip = new RecordingOpl();
		return chip;
	}
};

uint32 msg(int status, int a, int b = 0) {
	return (uint32)status | (uint32)a << 8 | (uint32)b << 16;
}

struct Fixture {
	explicit Fixture(bool opl3 = false, bool legacy = false) {
		if (opl3)
			driver.property(MidiDriver_ADLIB::PROP_SCUMM_OPL3, 1);
		if (legacy)
			driver.property(MidiDriver_ADLIB::PROP_OLD_ADLIB, 1);
		EXPECT_EQ(driver.open(), 0);
		chip().writes.clear();
	}
	RecordingOpl &chip() { return *driver.chip; }
	void ticks(int n) {
		for (int i = 0; i < n; ++i)
			chip().tick();
	}
	TestSupport::LogCapture log;
	TestDriver driver;
};

// An instrument that sounds: both operators with a level, and the given extra bytes.
AdLibInstrument instrument(std::map<int, int> bytes = {}) {
	AdLibInstrument instr = {{0x01, 0x10, 0x0F, 0x0F, 0x00, 0x01, 0x3F, 0x0F, 0x0F, 0x00, 0x00}};
	for (const auto &b : bytes)
		instr.data[b.first] = (byte)b.second;
	return instr;
}

void useInstrument(MidiChannel *part, const AdLibInstrument &instr) {
	part->sysEx_customInstrument(0x41444C20, instr.data, AdLibInstrument::kSize);
}

TEST(AdLibDriver, OpensOnTheChipAndPacesItsClient) {
	TestSupport::LogCapture log;
	TestDriver driver;
	EXPECT_EQ(driver.open(), 0);
	EXPECT_TRUE(driver.isOpen());
	EXPECT_EQ(driver.open(), kMidiDriverAlreadyOpen);
	EXPECT_EQ(driver.chip->frequency, 250);
	// 0xBD is already 0 in the cache: no write.
	EXPECT_THAT(driver.chip->writes, ElementsAre(std::make_pair(0x08, 0x40), std::make_pair(0x01, 0x20)));
	EXPECT_EQ(driver.getBaseTempo(), 4000u);

	int calls = 0;
	driver.setTimerCallback(&calls, [](void *p) { ++*(int *)p; });
	for (int i = 0; i < 3; ++i)
		driver.chip->tick();
	EXPECT_EQ(calls, 3);
	driver.close();
	EXPECT_FALSE(driver.isOpen());
	EXPECT_EQ(driver.open(), 0); // a closed driver opens again
}

TEST(AdLibDriver, NoChipIsDeviceNotAvailable) {
	TestSupport::LogCapture log;
	TestDriver driver;
	driver.chipAvailable = false;
	EXPECT_EQ(driver.open(), kMidiDriverDeviceNotAvailable);
	EXPECT_FALSE(driver.isOpen());
	driver.send(msg(0x90, 60, 100)); // harmless while closed
}

TEST(AdLibDriver, Opl3FallsBackToOpl2) {
	TestSupport::LogCapture log;
	TestDriver driver;
	driver.opl3Available = false;
	driver.property(MidiDriver_ADLIB::PROP_SCUMM_OPL3, 1);
	EXPECT_EQ(driver.open(), 0);
	EXPECT_EQ(driver.chip->regs.count(0x105), 0u);
	EXPECT_EQ(driver.chip->regs[0x01], 0x20);
}

TEST(AdLibDriver, NotesFindTheirFrequency) {
	const struct {
		bool opl3;
		int note;
		int a0, b0;
	} cases[] = {
	    {false, 60, 171, 0x30},  // step 11, octave 4
	    {false, 12, 171, 0x20},  // the lowest notes share octave 0
	    {false, 127, 128, 0x3C}, // n > 95: octave field 28
	    {true, 60, 171, 0x30},   // d = 53
	    {true, 0, 90, 0x20},     // d < 0 takes the table's first entry, octave 0
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.note);
		Fixture f(c.opl3);
		f.driver.send(msg(0xB0, 7, 127));
		f.driver.send(msg(0x90, c.note, 100));
		EXPECT_EQ(f.chip().regs[0xA0], c.a0);
		EXPECT_EQ(f.chip().regs[0xB0], c.b0);
		if (c.opl3) {
			EXPECT_EQ(f.chip().regs[0x1A0], f.chip().regs[0xA0]);
			EXPECT_EQ(f.chip().regs[0x1B0], c.b0);
		}
	}
}

TEST(AdLibDriver, VelocityZeroStartsAVoiceAndNoteOffReleasesIt) {
	Fixture f;
	f.driver.send(msg(0x90, 60, 0));
	EXPECT_EQ(f.chip().regs[0xB0] & 0x20, 0x20);
	f.driver.send(msg(0x80, 60, 0));
	EXPECT_EQ(f.chip().regs[0xB0] & 0x20, 0);
}

TEST(AdLibDriver, TheTenthNoteStealsTheOldestVoiceExceptInLegacyMode) {
	for (bool legacy : {false, true}) {
		SCOPED_TRACE(legacy);
		Fixture f(false, legacy);
		for (int i = 0; i < 9; ++i)
			f.driver.send(msg(0x90, 40 + i, 100));
		for (int ch = 0; ch < 9; ++ch)
			EXPECT_EQ(f.chip().regs[0xB0 + ch] & 0x20, 0x20);
		f.chip().writes.clear();
		f.driver.send(msg(0x91, 80, 100));
		if (legacy) {
			EXPECT_THAT(f.chip().writes, IsEmpty());
		} else {
			// Voice 0 carries the oldest note of part 0: released, then played anew.
			EXPECT_THAT(f.chip().writesTo(0xB0), ElementsAre(0x0C, 0x38));
			// The stolen note's note-off no longer touches the voice.
			f.chip().writes.clear();
			f.driver.send(msg(0x80, 40, 0));
			EXPECT_THAT(f.chip().writesTo(0xB0), IsEmpty());
		}
	}
}

TEST(AdLibDriver, AThirtyThirdChannelIsNull) {
	TestSupport::LogCapture log;
	TestDriver driver;
	std::vector<MidiChannel *> parts;
	for (int i = 0; i < 32; ++i) {
		parts.push_back(driver.allocateChannel());
		ASSERT_NE(parts.back(), nullptr);
	}
	EXPECT_EQ(parts[8]->getNumber(), 8);
	EXPECT_EQ(parts[9]->getNumber(), 10);
	EXPECT_EQ(parts[31]->getNumber(), 32);
	EXPECT_EQ(driver.getPercussionChannel()->getNumber(), 9);
	EXPECT_EQ(driver.allocateChannel(), nullptr);
	parts[5]->release();
	EXPECT_EQ(driver.allocateChannel(), parts[5]);
}

TEST(AdLibDriver, CustomInstruments) {
	Fixture f;
	MidiChannel *part = f.driver.allocateChannel();
	// 'ADL ' of 29 bytes is ignored: program 0 of the bank stays.
	AdLibInstrument instr = instrument({{0, 0x2A}});
	part->sysEx_customInstrument(0x41444C20, instr.data, 29);
	part->volume(127);
	part->noteOn(60, 100);
	EXPECT_EQ(f.chip().regs[0x20], 0xC2);
	part->allNotesOff();
	useInstrument(part, instr);
	part->noteOn(60, 100);
	EXPECT_EQ(f.chip().regs[0x21], 0x2A); // on the next voice
	EXPECT_THAT(f.log.warnings(), IsEmpty());

	part->sysEx_customInstrument(0x524F4C20, instr.data, 30); // 'ROL '
	EXPECT_THAT(f.log.warnings(), ElementsAre("AdLibPart: Receiving 'ROL ' instrument data. Probably loading a "
	                                          "savegame with that sound setting"));
}

TEST(AdLibDriver, PercussionKeysMapToTheirOwnSounds) {
	Fixture f;
	MidiChannel *perc = f.driver.getPercussionChannel();
	// Key 20 has no bank sound: nothing sounds.
	perc->noteOn(20, 100);
	EXPECT_THAT(f.chip().writes, IsEmpty());

	// An 'ADLP' record: key 20 plays note 72 with its own first 11 bytes.
	const byte record[13] = {20, 72, 0x33, 0x10, 0x0F, 0x0F, 0, 0x01, 0, 0x0F, 0x0F, 0, 0};
	perc->sysEx_customInstrument(0x41444C50, record, 5);
	EXPECT_THAT(f.log.warnings(), ElementsAre("AdLibPercussionChannel: 'ADLP' record of 5 bytes is too short"));
	perc->noteOn(20, 100);
	EXPECT_THAT(f.chip().writes, IsEmpty());

	perc->sysEx_customInstrument(0x41444C50, record, 13);
	perc->noteOn(20, 100);
	EXPECT_EQ(f.chip().regs[0x20], 0x33);
	EXPECT_EQ(f.chip().regs[0xB0], 0x20 | 20); // note 72: octave 5
	perc->noteOff(20);
	EXPECT_EQ(f.chip().regs[0xB0] & 0x20, 0);

	// Key 35 is bank sound 0, on the next voice.
	perc->noteOn(35, 100);
	EXPECT_EQ(f.chip().regs[0x21], 0x1A);
}

TEST(AdLibDriver, Opl3RefusesCustomInstrumentsAndDoublesVoices) {
	Fixture f(true);
	EXPECT_EQ(f.chip().regs[0x105], 1); // written at open
	MidiChannel *part = f.driver.allocateChannel();
	useInstrument(part, instrument());
	f.driver.getPercussionChannel()->sysEx_customInstrument(0x41444C50, (const byte *)"0123456789abc", 13);
	EXPECT_THAT(f.log.warnings(), ElementsAre("AdLibPart::sysEx_customInstrument: Used in OPL3 mode",
	                                          "AdLibPercussionChannel::sysEx_customInstrument: Used in OPL3 mode"));
	part->programChange(0);
	part->volume(127);
	part->panPosition(100);
	part->noteOn(60, 100);
	EXPECT_EQ(f.chip().regs[0x20], 0xC2);
	EXPECT_EQ(f.chip().regs[0x120], 0x02);
	EXPECT_EQ(f.chip().regs[0xC0], 0x0A | 0x30);
	EXPECT_EQ(f.chip().regs[0x1C0], 0x04 | 0x20);
}

TEST(AdLibDriver, ControllersAndMessages) {
	Fixture f;
	// Controller 121 resets wheel, range and detune and releases the pedal.
	f.driver.send(msg(0xB0, 7, 127));
	f.driver.send(msg(0xB0, 64, 1));
	f.driver.send(msg(0x90, 60, 100));
	f.driver.send(msg(0x80, 60, 0));
	EXPECT_EQ(f.chip().regs[0xB0] & 0x20, 0x20); // held by the pedal
	f.driver.send(msg(0xE0, 0x7F, 0x7F));        // a bend up of two semitones
	EXPECT_EQ(f.chip().regs[0xA0], 190);         // step 12, fine 7
	f.driver.send(msg(0xB0, 121, 0));
	EXPECT_EQ(f.chip().regs[0xB0] & 0x20, 0);
	f.driver.send(msg(0x90, 60, 100));
	EXPECT_EQ(f.chip().regs[0xA1], 171); // range 0: the bend no longer counts

	f.driver.send(msg(0xB0, 99, 5));
	f.driver.send(msg(0xF0, 0));
	f.driver.send(msg(0x30, 0));
	f.driver.send(msg(0xA0, 60, 1));
	EXPECT_THAT(f.log.warnings(), ElementsAre("AdLib: Unknown control change message 99 (5)",
	                                          "MidiDriver_ADLIB: Receiving SysEx command on a send() call",
	                                          "MidiDriver_ADLIB: Unknown send() command 0x30"));
}

// The tick on which a note of duration byte 1 (63) ends: after four effect steps.
TEST(AdLibDriver, DurationEndsOnTheEffectClock) {
	const struct {
		std::vector<int> legacy; // property 2 values, in order
		int lastTick;
	} cases[] = {
	    {{}, 20},     // four steps of 3433/16667 need 20 ticks
	    {{1}, 9},     // of 473/1000, 9
	    {{1, 0}, 20}, // cleared again
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.lastTick);
		TestSupport::LogCapture log;
		TestDriver driver;
		for (int v : c.legacy)
			EXPECT_EQ(driver.property(MidiDriver_ADLIB::PROP_OLD_ADLIB, v), 1u);
		ASSERT_EQ(driver.open(), 0);
		MidiChannel *part = driver.allocateChannel();
		useInstrument(part, instrument({{29, 1}}));
		part->noteOn(60, 100);
		for (int t = 1; t < c.lastTick; ++t)
			driver.chip->tick();
		EXPECT_EQ(driver.chip->regs[0xB0] & 0x20, 0x20);
		driver.chip->tick();
		EXPECT_EQ(driver.chip->regs[0xB0] & 0x20, 0);
	}
	TestDriver driver;
	EXPECT_EQ(driver.property(99, 1), 0u);
}

TEST(AdLibBanks, RowZeroIsTheDriversOwnAndEverySoundIsAudible) {
	const auto bytes = [](const AdLibInstrument &i) { return std::vector<int>(i.data, i.data + 11); };
	EXPECT_THAT(bytes(g_adlibInstruments[0]),
	            ElementsAre(0xC2, 0xC5, 0x2B, 0x99, 0x58, 0xC2, 0x1F, 0x1E, 0xC8, 0x7C, 0x0A));
	EXPECT_THAT(bytes(g_adlibRhythmInstruments[0]),
	            ElementsAre(0x1A, 0x3F, 0x15, 0x05, 0x7C, 0x02, 0x21, 0x2B, 0xE4, 0x7C, 0x0E));
	EXPECT_THAT(bytes(g_adlibInstrumentsOPL3[0][0]),
	            ElementsAre(0xC2, 0xC2, 0x0A, 0x6B, 0xA0, 0xC2, 0x08, 0x0D, 0x88, 0xC8, 0x0A));
	EXPECT_THAT(bytes(g_adlibInstrumentsOPL3[0][1]),
	            ElementsAre(0x02, 0x00, 0x0C, 0x78, 0x61, 0x04, 0x4C, 0x0B, 0x9A, 0xC8, 0x04));
	EXPECT_THAT(bytes(g_adlibRhythmInstrumentsOPL3[0][0]),
	            ElementsAre(0x1A, 0x3F, 0x15, 0x05, 0xF8, 0x02, 0x21, 0x2B, 0xE4, 0xF8, 0x0E));
	EXPECT_THAT(bytes(g_adlibRhythmInstrumentsOPL3[0][1]),
	            ElementsAre(0x11, 0x18, 0x15, 0x00, 0xF8, 0x12, 0x00, 0x2B, 0x03, 0xF8, 0x06));
	EXPECT_EQ(g_adlibInstruments[0].data[29], 0x23);
	EXPECT_EQ(g_adlibRhythmInstruments[0].data[29], 0x06);
	const auto timed = [](const AdLibInstrument *bank, int n) {
		return std::count_if(bank, bank + n, [](const AdLibInstrument &i) { return i.data[29] != 0; });
	};
	EXPECT_EQ(timed(g_adlibInstruments, 128), 37);
	EXPECT_EQ(timed(g_adlibRhythmInstruments, 39), 37);

	// No sound is silent at full velocity, and none uses the modulation slots.
	const auto check = [](const AdLibInstrument &i, int index) {
		const int loudest = (i.data[6] & 0x3F) + (((63 * ((i.data[9] >> 2) + 1)) >> 5));
		EXPECT_GT(loudest, 0) << index;
		for (int b = 11; b < 29; ++b)
			EXPECT_EQ(i.data[b], 0) << index;
	};
	for (int p = 0; p < 128; ++p) {
		check(g_adlibInstruments[p], p);
		check(g_adlibInstrumentsOPL3[p][0], p);
		check(g_adlibInstrumentsOPL3[p][1], p);
	}
	for (int s = 0; s < 39; ++s) {
		check(g_adlibRhythmInstruments[s], 200 + s);
		check(g_adlibRhythmInstrumentsOPL3[s][1], 200 + s);
	}
}

// The generator needs freedoom, a regeneration tool only: elsewhere the test skips itself.
TEST(AdLibBanks, TheGeneratorReproducesTheTable) {
	const std::string wad = "/usr/share/games/doom/freedoom2.wad";
	const std::string top = std::string(VANTREL_TEST_DATA_DIR) + "/..";
	if (TestSupport::runTool("test -r " + TestSupport::shellQuote(wad)) != 0)
		GTEST_SKIP() << "freedoom not installed";
	std::string generated;
	ASSERT_EQ(TestSupport::runTool("python3 " + TestSupport::shellQuote(top + "/devtools/make-adlib-banks.py") + " " +
	                                   TestSupport::shellQuote(wad),
	                               &generated),
	          0);
	std::string table;
	ASSERT_EQ(TestSupport::runTool("cat " + TestSupport::shellQuote(top + "/audio/adlib_banks.cpp"), &table), 0);
	EXPECT_TRUE(generated == table) << "audio/adlib_banks.cpp differs from the generator's output";
}

// Modulation slots

// Effect steps of the normal clock after t ticks.
int stepsAfter(int ticks) {
	return ticks * 3433 / 16667;
}

struct ModFixture : Fixture {
	// Runs effect steps up to the step number given.
	void stepTo(int step) {
		while (stepsAfter(tick) < step) {
			++tick;
			chip().tick();
		}
	}
	MidiChannel *play(const AdLibInstrument &instr, int note = 60) {
		MidiChannel *part = driver.allocateChannel();
		useInstrument(part, instr);
		part->volume(127);
		part->noteOn(note, 127);
		return part;
	}
	int tick = 0;
};

TEST(AdLibModulation, CarrierLevelRampsToSilenceAndStageThreeHolds) {
	ModFixture f;
	// Flags 0x83: output level. Stage 1 goes to loudness 0 in one step, stage 2 back up to the
	// limit in one step, stage 3 holds for 7 steps, stage 4 goes to 0 again in one step.
	f.play(instrument({{11, 0x83}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 62}, {17, 5}, {18, 0}, {19, 0}}));
	EXPECT_EQ(f.chip().regs[0x43] & 0x3F, 0); // loudest
	f.stepTo(1);
	EXPECT_EQ(f.chip().regs[0x43] & 0x3F, 63); // silent
	f.stepTo(2);
	EXPECT_EQ(f.chip().regs[0x43] & 0x3F, 0); // loudest
	f.chip().writes.clear();
	f.stepTo(9);
	EXPECT_THAT(f.chip().writesTo(0x43), IsEmpty());
	f.stepTo(10);
	EXPECT_THAT(f.chip().writesTo(0x43), ElementsAre(63));
	f.chip().writes.clear();
	f.stepTo(20);
	EXPECT_THAT(f.chip().writes, IsEmpty()); // the envelope stopped
}

TEST(AdLibModulation, FinePitchMovesAroundItsNeutralValue) {
	ModFixture f;
	// Flags 0x80: fine pitch, limit 767, from 383. Target code 35 is 4/32 of the limit: 96,
	// an octave in 1/128-semitone steps of 16.
	f.play(instrument({{11, 0x80}, {12, 0}, {13, 0}, {14, 35}}));
	EXPECT_EQ(f.chip().regs[0xB0], 0x30);
	f.stepTo(1);
	EXPECT_EQ(f.chip().regs[0xA0], 171);
	EXPECT_EQ(f.chip().regs[0xB0], 0x34); // octave 5
}

TEST(AdLibModulation, LoopingEnvelopesRetriggerUntilTheirLifeEnds) {
	const struct {
		int life;
		int retriggers; // in 12 steps
	} cases[] = {
	    {0, 3}, // no limit: a restart after every fourth step
	    {1, 0}, // 63: stops at step 4, before its restart
	    {2, 1}, // 126: stops at step 8
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.life);
		ModFixture f;
		// 0xB3: output level, looping (bit 5), retriggering (bit 4).
		f.play(instrument({{11, 0xB3}, {12, c.life}, {14, 20}}));
		f.chip().writes.clear();
		f.stepTo(12);
		int offs = 0;
		for (int v : f.chip().writesTo(0xB0))
			offs += (v & 0x20) == 0;
		EXPECT_EQ(offs, c.retriggers);
	}
	ModFixture f;
	// Without the retrigger flag the key stays down.
	f.play(instrument({{11, 0xA3}, {14, 20}}));
	f.chip().writes.clear();
	f.stepTo(12);
	EXPECT_THAT(f.chip().writesTo(0xB0), IsEmpty());
}

TEST(AdLibModulation, AValuePastItsFieldLeavesTheNeighbouringBits) {
	ModFixture f;
	// Slot A ramps the carrier's multiple (from 1) up by 13 and holds it; slot B, on slot A's
	// wheel, turns that wheel to -31 at the first step, so that the second step writes 1 - 14.
	f.play(instrument({{5, 0x01}, {11, 0x84}, {14, 62}, {16, 62}, {20, 0x8D}}));
	EXPECT_EQ(f.chip().regs[0x23], 0x01);
	f.stepTo(2);
	// Only the multiple's four bits change: no tremolo, vibrato, sustain or key scaling.
	EXPECT_EQ(f.chip().regs[0x23], 0x03);
}

TEST(AdLibModulation, RandomScalingIsTheSharedShiftRegister) {
	MidiDriver_ADLIB::resetRandomScale();
	std::vector<int> states;
	for (int i = 0; i < 6; ++i)
		states.push_back(MidiDriver_ADLIB::randomScale(256));
	EXPECT_THAT(states, ElementsAre(0xB8, 0x5C, 0x2E, 0x17, 0xB3, 0xE1));
	MidiDriver_ADLIB::resetRandomScale();
	EXPECT_EQ(MidiDriver_ADLIB::randomScale(100), 100 * 0xB8 >> 8);
}

} // namespace
