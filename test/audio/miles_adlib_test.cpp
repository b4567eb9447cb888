// The Miles AdLib driver on a chip that writes down its registers: pitches, levels, the voices
// of each chip kind and their stealing, and the timbre banks it reads.
#include "audio/miles.h"
#include "common/memstream.h"
#include "support/audio/chip_system.h"
#include "support/audio/zero_crossings.h"
#include "support/log_capture.h"
#include "test/audio/midi_test_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// Registers as the ports set them: 0x000-0x0FF through 0x220/0x221, 0x100-0x1FF through
// 0x222/0x223 (the second chip of a dual OPL2).
class RecordingOpl : public OPL::OPL {
public:
	bool init() override { return true; }
	void reset() override {}
	void write(int port, int value) override {
		const int set = (port & 2) ? 0x100 : 0;
		if (port & 1) {
			regs[set | _latched[set >> 8]] = value;
			writes.push_back({set | _latched[set >> 8], value});
		} else {
			_latched[set >> 8] = value & 0xFF;
		}
	}
	void writeReg(int reg, int value) override { regs[reg] = value; }
	void setCallbackFrequency(int f) override { frequency = f; }
	void tick() { runCallback(); }

	std::map<int, int> regs;
	std::vector<std::pair<int, int>> writes;
	int frequency = 0;

protected:
	void startCallbacks(int f) override { frequency = f; }
	void stopCallbacks() override { frequency = 0; }

private:
	int _latched[2] = {0, 0};
};

class TestDriver : public Audio::MidiDriver_Miles_AdLib {
public:
	// Without a chip when present is false.
	TestDriver(const Common::Array<Audio::MilesAdLibInstrument> &instruments, ::OPL::Config::OplType type,
	           bool present = true)
	    : MidiDriver_Miles_AdLib(instruments), _type(type), _present(present) {}
	RecordingOpl *chip = nullptr;

protected:
	::OPL::OPL *createChip(::OPL::Config::OplType type) override {
		if (type != _type || !_present)
			return nullptr;
		chip = new RecordingOpl();
		return chip;
	}

private:
	::OPL::Config::OplType _type;
	bool _present;
};

// A bank entry: patch, bank, then the 12 instrument bytes from the transposition on.
struct Timbre {
	int patch, bank;
	std::vector<int> data;
};

std::string bank(const std::vector<Timbre> &timbres, int size = 14) {
	std::string index, bodies;
	const uint32 first = (uint32)(timbres.size() * 6 + 2);
	for (const Timbre &t : timbres) {
		const uint32 offset = first + (uint32)bodies.size();
		index += (char)t.patch;
		index += (char)t.bank;
		for (int i = 0; i < 4; ++i)
			index += (char)(offset >> (8 * i));
		bodies += (char)size;
		bodies += (char)(size >> 8);
		for (int b : t.data)
			bodies += (char)b;
	}
	return index + "\xFF\xFF" + bodies;
}

// Modulator 20 40 60 80 E0, connection, carrier 20 40 60 80 E0.
const std::vector<int> kPiano = {0, 0x01, 0x10, 0xF1, 0x53, 0x00, 0x00, 0x21, 0x00, 0xF2, 0x74, 0x01};

Common::Array<Audio::MilesAdLibInstrument> instruments(const std::string &file) {
	Common::Array<Audio::MilesAdLibInstrument> out;
	EXPECT_EQ(Audio::readMilesAdLibTimbres((const byte *)file.data(), (uint32)file.size(), out), nullptr);
	return out;
}

uint32 msg(int status, int a, int b = 0) {
	return (uint32)status | (uint32)a << 8 | (uint32)b << 16;
}

struct Fixture {
	explicit Fixture(::OPL::Config::OplType type, const std::vector<Timbre> &timbres = {{0, 0, kPiano}})
	    : driver(instruments(bank(timbres)), type) {
		EXPECT_EQ(driver.open(), 0);
		driver.chip->writes.clear();
	}
	RecordingOpl &chip() { return *driver.chip; }
	TestSupport::LogCapture log;
	TestDriver driver;
};

TEST(MilesAdLibPitch, NotesFindTheirFNumberAndBlock) {
	const struct {
		int note;
		int bend; // 14 bits
		int a0, b0;
	} cases[] = {
	    {60, 0x2000, 0xB2, 0x2E}, // entry 02B2 of the block below octave 4
	    {67, 0x2000, 0x05, 0x32}, // entry FE05: its own block, 4, and F-number 0x205
	    {71, 0x2000, 0x8B, 0x32}, // FE8B
	    {12, 0x2000, 0x59, 0x21}, // octave 0: half of 02B2, block 0
	    {5, 0x2000, 0xCC, 0x21},  // below 0 it goes up an octave: half of 0399, block 0
	    {72, 0x3FFF, 0xAF, 0x36}, // a full bend up, 12 semitones wide: the last entry, FEAF
	};
	for (const auto &c : cases) {
		Fixture f(::OPL::Config::kOpl2);
		f.driver.send(msg(0xC0, 0));
		f.driver.send(msg(0xE0, c.bend & 0x7F, c.bend >> 7));
		f.driver.send(msg(0x90, c.note, 100));
		EXPECT_EQ(f.chip().regs[0xA0], c.a0) << c.note;
		EXPECT_EQ(f.chip().regs[0xB0], c.b0) << c.note;
		f.driver.send(msg(0x80, c.note));
		EXPECT_EQ(f.chip().regs[0xB0], c.b0 & 0x1F) << "key off " << c.note;
	}
}

TEST(MilesAdLibLevels, VelocityVolumeAndExpressionScaleTheTotalLevels) {
	// An additive instrument: the modulator is scaled too.
	std::vector<int> additive = kPiano;
	additive[6] = 0x01;
	additive[2] = 0x40 | 0x10; // key-scale bits kept, total level 16
	additive[8] = 0x00;
	Fixture f(::OPL::Config::kOpl2, {{0, 0, additive}});
	f.driver.send(msg(0xC0, 0));
	f.driver.send(msg(0x90, 60, 127));
	EXPECT_EQ(f.chip().regs[0x43], 0x00); // level 127: carrier level 0 stays 0
	EXPECT_EQ(f.chip().regs[0x40], 0x50);
	f.driver.send(msg(0xB0, 7, 0)); // volume 0 silences
	EXPECT_EQ(f.chip().regs[0x43], 0x3F);
	EXPECT_EQ(f.chip().regs[0x40], 0x7F);
	f.driver.send(msg(0xB0, 7, 127));
	f.driver.setSourceVolume(0, 0); // the source's volume applies too
	EXPECT_EQ(f.chip().regs[0x43], 0x3F);
}

TEST(MilesAdLibLevels, DualOpl2PansByTheShareOfEachChip) {
	Fixture f(::OPL::Config::kDualOpl2);
	f.driver.send(msg(0xC0, 0));
	f.driver.send(msg(0xB0, 10, 0));
	f.driver.send(msg(0x90, 60, 127));
	EXPECT_EQ(f.chip().regs[0x043], 0x3F); // the first chip: silent
	EXPECT_EQ(f.chip().regs[0x143], 0x00); // the second: full
	EXPECT_EQ(f.chip().regs[0x1A0], 0xB2); // both chips play the note
	EXPECT_EQ(f.chip().regs[0x0A0], 0xB2);
	EXPECT_EQ(f.chip().regs[0x040], 0x10); // a modulator that is not heard keeps its level
	EXPECT_EQ(f.chip().regs[0x140], 0x10);
}

TEST(MilesAdLibVoices, Opl3StealsForTheNineteenthNoteUnlessProtectedAndDropsTheTwentyFirst) {
	for (const bool protect : {false, true}) {
		Fixture f(::OPL::Config::kOpl3);
		f.driver.send(msg(0xC0, 0));
		f.driver.send(msg(0xC1, 0));
		f.driver.send(msg(0xB0, 10, 0)); // left only: the output bits of 0xC0
		f.driver.send(msg(0xB0, 112, protect ? 127 : 0));
		for (int n = 0; n < 18; ++n)
			f.driver.send(msg(0x90, 30 + n, 100));
		EXPECT_EQ(f.chip().regs[0x1B8] & 0x20, 0x20); // the eighteenth voice is the second set's last
		EXPECT_EQ(f.chip().regs[0x1C8], 0x20);

		// Equal priorities: the sort gives the newest note the last voice it found. A protected
		// channel keeps its voices, and the new note waits unvoiced.
		f.chip().writes.clear();
		f.driver.send(msg(0x91, 80, 100));
		EXPECT_EQ(f.chip().writes.empty(), protect);
		if (!protect) {
			// The eighteenth note's key off, then the new note's key on in its place.
			EXPECT_THAT(f.chip().writes, Contains(std::make_pair(0x1B8, 0x0A)));
			EXPECT_EQ(f.chip().regs[0x1B8] & 0x20, 0x20);
			continue;
		}
		f.driver.send(msg(0x91, 81, 100));
		f.driver.send(msg(0x91, 82, 100)); // the twenty-first: no virtual voice is left
		EXPECT_THAT(f.chip().writes, IsEmpty());
		f.driver.send(msg(0x81, 82)); // never played: nothing to end
		EXPECT_THAT(f.chip().writes, IsEmpty());
		f.driver.send(msg(0x81, 80)); // waiting: ended without a write
		EXPECT_THAT(f.chip().writes, IsEmpty());
		f.driver.send(msg(0x80, 30)); // sounding: its key off
		EXPECT_FALSE(f.chip().writes.empty());
	}
}

TEST(MilesAdLibVoices, SustainHoldsNotesUntilReleased) {
	Fixture f(::OPL::Config::kOpl2);
	f.driver.send(msg(0xC0, 0));
	f.driver.send(msg(0xB0, 64, 64));
	f.driver.send(msg(0x90, 60, 100));
	f.driver.send(msg(0x80, 60));
	EXPECT_EQ(f.chip().regs[0xB0], 0x2E);
	f.driver.send(msg(0xB0, 64, 0));
	EXPECT_EQ(f.chip().regs[0xB0], 0x0E);

	// Controller 123 ends the channel's notes (sustain applies); 121 resets and releases.
	// The voices rotate: the next note takes the second.
	f.driver.send(msg(0xB0, 64, 127));
	f.driver.send(msg(0x90, 60, 100));
	f.driver.send(msg(0xB0, 123, 0));
	EXPECT_EQ(f.chip().regs[0xB1], 0x2E);
	f.driver.send(msg(0xB0, 121, 0));
	EXPECT_EQ(f.chip().regs[0xB1], 0x0E);
}

TEST(MilesAdLibMessages, PercussionProgramsAndRefusedMessages) {
	std::vector<int> drum = kPiano;
	drum[0] = 60; // the note a drum plays
	Fixture f(::OPL::Config::kOpl2, {{0, 0, kPiano}, {36, 127, drum}});
	f.driver.send(msg(0x99, 36, 100));
	EXPECT_EQ(f.chip().regs[0xA0], 0xB2);
	f.driver.send(msg(0x99, 37, 100));
	f.driver.send(msg(0x90, 60, 100)); // no program yet
	f.driver.send(msg(0xC1, 9));
	f.driver.send(msg(0xE1, 0x80, 0));
	f.driver.send(msg(0xF0, 0));
	f.driver.send(msg(0x30, 0));
	f.driver.send(3, msg(0x91, 60, 100)); // only source 0 plays
	EXPECT_THAT(f.log.warnings(),
	            ElementsAre("MILES-ADLIB: noteOn: invalid instrument", "MILES-ADLIB: noteOn: invalid instrument",
	                        "MILES-ADLIB: unknown instrument requested (0, 9)",
	                        "MILES-ADLIB: invalid pitch bend change", "MILES-ADLIB: SysEx: f0",
	                        "MILES-ADLIB: Unknown event 30"));

	EXPECT_EQ(f.driver.property(Audio::MidiDriver_Miles_AdLib::PROPERTY_MILES_VERSION, 0xFFFF), 2u);
	f.driver.property(Audio::MidiDriver_Miles_AdLib::PROPERTY_MILES_VERSION, 3);
	EXPECT_EQ(f.driver.property(Audio::MidiDriver_Miles_AdLib::PROPERTY_MILES_VERSION, 0xFFFF), 3u);
	f.driver.property(Audio::MidiDriver_Miles_AdLib::PROPERTY_MILES_VERSION, 7);
	EXPECT_EQ(f.driver.property(Audio::MidiDriver_Miles_AdLib::PROPERTY_MILES_VERSION, 0xFFFF), 2u);
}

int g_clientTicks = 0;
void clientTick(void *) {
	++g_clientTicks;
}

TEST(MilesAdLibOpen, TheChipTimesTheClientAt250HzAndNoChipIsAnError) {
	Fixture f(::OPL::Config::kOpl2);
	EXPECT_EQ(f.chip().frequency, 250);
	g_clientTicks = 0;
	f.driver.setTimerCallback(&f, clientTick);
	f.chip().tick();
	f.chip().tick();
	EXPECT_EQ(g_clientTicks, 2);
	f.driver.close();
	EXPECT_FALSE(f.driver.isOpen());

	TestDriver none(instruments(bank({{0, 0, kPiano}})), ::OPL::Config::kOpl2, false);
	EXPECT_EQ(none.open(), -1);
	EXPECT_FALSE(none.isOpen());
	none.send(msg(0x90, 60, 100)); // nothing to play on, and no crash
}

TEST(MilesAdLibBanks, DamagedBanksGiveTheirFaults) {
	const std::string good = bank({{0, 0, kPiano}});
	std::string offsetPast = good;
	offsetPast[2] = (char)0xF0;
	std::string offsetNearEnd = good;
	offsetNearEnd[2] = (char)(good.size() - 1);
	const struct {
		const char *name;
		std::string file;
		const char *fault;
	} cases[] = {
	    {"good", good, nullptr},
	    {"five bytes", good.substr(0, 5), "MILES-ADLIB: unexpected EOF in instrument file"},
	    {"no end of the index", std::string(12, '\x01'), "MILES-ADLIB: unexpected EOF in instrument file"},
	    {"an index cut inside an entry", good.substr(0, 4) + "\x00\x00\x00",
	     "MILES-ADLIB: unexpected EOF in instrument file"},
	    {"no instruments", std::string("\xFF\xFF\x00\x00\x00\x00", 6),
	     "MILES-ADLIB: no instruments in instrument file"},
	    {"an offset past the end", offsetPast, "MILES-ADLIB: unexpected EOF in instrument file"},
	    {"an offset at the last byte", offsetNearEnd, "MILES-ADLIB: unexpected EOF in instrument file"},
	    {"an instrument cut short", good.substr(0, good.size() - 1), "MILES-ADLIB: unexpected EOF in instrument file"},
	    {"another instrument size", bank({{0, 0, kPiano}}, 16), "MILES-ADLIB: unsupported instrument size"},
	};
	for (const auto &c : cases) {
		// Of exactly the file's size, so that a read past its end is an overflow the sanitizer sees.
		std::vector<byte> data(c.file.begin(), c.file.end());
		Common::Array<Audio::MilesAdLibInstrument> out;
		const char *fault =
		    Audio::readMilesAdLibTimbres(data.empty() ? nullptr : data.data(), (uint32)data.size(), out);
		if (c.fault)
			EXPECT_STREQ(fault, c.fault) << c.name;
		else
			EXPECT_EQ(fault, nullptr) << c.name;
	}
}

TEST(MilesAdLibBanksDeathTest, AStreamedBankWithAFaultEndsTheProgram) {
	const std::string wrong = bank({{0, 0, kPiano}}, 15);
	EXPECT_DEATH(
	    {
		    TestSupport::LogCapture log;
		    Common::MemoryReadStream stream((const byte *)wrong.data(), (uint32)wrong.size());
		    delete Audio::MidiDriver_Miles_AdLib_create(Common::Path(), Common::Path(), &stream);
	    },
	    "MILES-ADLIB: unsupported instrument size");
	EXPECT_DEATH(
	    {
		    TestSupport::LogCapture log;
		    delete Audio::MidiDriver_Miles_AdLib_create(Common::Path(), Common::Path());
	    },
	    "MILES-ADLIB: timbre filenames nor timbre stream were passed");
	EXPECT_DEATH(
	    {
		    TestSupport::MidiTestSystem system; // with a file system
		    delete Audio::MidiDriver_Miles_AdLib_create(Common::Path("none.ad"), Common::Path("none.opl"));
	    },
	    "MILES-ADLIB: could not open timbre file \\(none.ad or none.opl\\)");
}

// The driver on each emulator that has the chip kind, paced by the mixer.
class EmulatedDriver : public Audio::MidiDriver_Miles_AdLib {
public:
	EmulatedDriver(const Common::Array<Audio::MilesAdLibInstrument> &instruments, ::OPL::Config::DriverId emulator,
	               ::OPL::Config::OplType type)
	    : MidiDriver_Miles_AdLib(instruments), _emulator(emulator), _type(type) {}

protected:
	::OPL::OPL *createChip(::OPL::Config::OplType type) override {
		return type == _type ? ::OPL::Config::create(_emulator, type) : nullptr;
	}

private:
	::OPL::Config::DriverId _emulator;
	::OPL::Config::OplType _type;
};

int g_clientCalls = 0;
void countClient(void *) {
	++g_clientCalls;
}

TEST(MilesAdLibOnEmulators, Note69SoundsAt440HzAndTheClientRuns250TimesASecond) {
	// Two held sines of multiple 1, both heard.
	const std::vector<int> sine = {0, 0x21, 0x00, 0xF0, 0x00, 0x00, 0x01, 0x21, 0x00, 0xF0, 0x00, 0x00};
	const ::OPL::Config::OplType types[] = {::OPL::Config::kOpl2, ::OPL::Config::kDualOpl2, ::OPL::Config::kOpl3};
	int measured = 0;
	for (const ::OPL::Config::DriverEntry *e = ::OPL::Config::getAvailable(); e->name; ++e) {
		for (const ::OPL::Config::OplType type : types) {
			if (!(e->flags & (1u << type)) || !strcmp(e->name, "null") || !strcmp(e->name, "auto"))
				continue;
			TestSupport::ChipSystem system(44100, true);
			EmulatedDriver driver(instruments(bank({{0, 0, sine}})), e->id, type);
			ASSERT_EQ(driver.open(), 0) << e->name << " " << type;
			g_clientCalls = 0;
			driver.setTimerCallback(&driver, countClient);
			driver.send(msg(0xC0, 0));
			driver.send(msg(0x90, 69, 127));
			const std::vector<int16> out = system.mix(44100);
			// A second of output, and what the mixer's converter reads ahead (up to 512 frames).
			EXPECT_GE(g_clientCalls, 250) << e->name << " " << type;
			EXPECT_LE(g_clientCalls, 253) << e->name << " " << type;

			const double hz = TestSupport::crossingsHz(out, 4410, 44100, 44100.0);
			ASSERT_GT(hz, 0) << e->name << " " << type;
			EXPECT_NEAR(1200 * std::log2(hz / 440.0), 0, 10) << e->name << " " << type << ": " << hz << " Hz";
			driver.close();
			++measured;
		}
	}
	EXPECT_GE(measured, 3);
}

} // namespace
