// The AdLib driver on every real OPL emulator: a General MIDI song through the Standard MIDI
// File parser sounds the same whatever the size of the mixer's buffers, a held note has the
// pitch its F-number gives, and every melodic program of the built-in banks sounds the note
// it is given, as numpy's FFT measures it.
#include "audio/adlib.h"
#include "audio/midiparser.h"
#include "softsynth/opl/opl_render.h"
#include "support/audio/chip_system.h"
#include "support/audio/zero_crossings.h"
#include "support/fixture_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class EmulatedDriver : public MidiDriver_ADLIB {
public:
	explicit EmulatedDriver(::OPL::Config::DriverId emulator) : _emulator(emulator) {}

protected:
	::OPL::OPL *createChip(::OPL::Config::OplType type) override { return ::OPL::Config::create(_emulator, type); }

private:
	::OPL::Config::DriverId _emulator;
};

struct Emulator {
	const ::OPL::Config::DriverEntry *entry;
	bool opl3;
	std::string name() const { return std::string(entry->name) + (opl3 ? " OPL3" : " OPL2"); }
};

std::vector<Emulator> emulators() {
	std::vector<Emulator> out;
	for (const ::OPL::Config::DriverEntry *e = ::OPL::Config::getAvailable(); e->name; ++e) {
		if (!strcmp(e->name, "null") || !strcmp(e->name, "auto"))
			continue;
		out.push_back({e, false});
		if (e->flags & 4)
			out.push_back({e, true});
	}
	return out;
}

void parserTimer(void *parser) {
	static_cast<MidiParser *>(parser)->onTimer();
}

// FNV-1a of the song's first 2.5 s of output, rendered in buffers of the given frames.
uint64 songHash(const Emulator &emulator, size_t chunk) {
	TestSupport::ChipSystem system(44100, true);
	EmulatedDriver driver(emulator.entry->id);
	driver.property(MidiDriver_ADLIB::PROP_SCUMM_OPL3, emulator.opl3);
	EXPECT_EQ(driver.open(), 0);
	const std::string song = TestSupport::fixtureBytes("audio/midi/gm_song.mid");
	std::unique_ptr<MidiParser> parser(MidiParser::createParser_SMF());
	parser->setMidiDriver(&driver);
	parser->setTimerRate(driver.getBaseTempo());
	EXPECT_TRUE(parser->loadMusic((const byte *)song.data(), (uint32)song.size()));
	driver.setTimerCallback(parser.get(), parserTimer);

	uint64 hash = 14695981039346656037ull;
	int loud = 0;
	for (size_t done = 0; done < 110250; done += chunk) {
		for (int16 s : system.mix(std::min(chunk, 110250 - done))) {
			hash = (hash ^ (uint16)s) * 1099511628211ull;
			loud += std::abs(s) > 1000;
		}
	}
	EXPECT_GT(loud, 10000) << emulator.name(); // the song is heard
	driver.setTimerCallback(nullptr, nullptr);
	parser->unloadMusic();
	driver.close();
	return hash;
}

TEST(AdLibOnEmulators, AGmSongSoundsTheSameInBuffersOfAnySize) {
	for (const Emulator &e : emulators()) {
		SCOPED_TRACE(e.name());
		const uint64 reference = songHash(e, 512);
		EXPECT_EQ(songHash(e, 512), reference);
		for (size_t chunk : {1, 7, 511, 4096})
			EXPECT_EQ(songHash(e, chunk), reference) << chunk;
	}
}

TEST(AdLibOnEmulators, Note69HasItsFNumbersPitch) {
	// One sine carrier of multiple 2, held; the modulator silent.
	const AdLibInstrument sine = {{0x22, 0x00, 0x0F, 0xFF, 0x00, 0x22, 0x3F, 0x0F, 0xFF, 0x00, 0x00}};
	int measured = 0;
	// OPL3 mode takes no custom instruments.
	for (const Emulator &e : emulators()) {
		if (e.opl3)
			continue;
		SCOPED_TRACE(e.name());
		TestSupport::ChipSystem system(44100, true);
		EmulatedDriver driver(e.entry->id);
		ASSERT_EQ(driver.open(), 0);
		MidiChannel *part = driver.allocateChannel();
		part->sysEx_customInstrument(0x41444C20, sine.data, AdLibInstrument::kSize);
		part->volume(127);
		part->noteOn(69, 127);
		const std::vector<int16> out = system.mix(44100);

		const double hz = TestSupport::crossingsHz(out, 4410, 44100, 44100.0);
		ASSERT_GT(hz, 0);
		// Entry 64 of the frequency table, F-number 143 in block 5, at multiple 2: 433.9 Hz.
		const double expected = 2 * 143 * 49716.0 / (1 << 15);
		EXPECT_NEAR(1200 * std::log2(hz / expected), 0, 10) << hz << " Hz";
		++measured;
		driver.close();
	}
	EXPECT_GE(measured, 3);
}

// The lowest strong partial of each line of opl_partials.py, 0 for a silent segment.
std::vector<double> fundamentals(const std::vector<int16> &mono, int segment, int skip) {
	const std::string bytes((const char *)mono.data(), mono.size() * sizeof(int16));
	TestSupport::TempFile file(bytes, ".raw");
	std::vector<double> out;
	for (const std::string &line : TestSupport::runOplScript(
	         "opl_partials.py", file.path() + " 44100 " + std::to_string(segment) + " " + std::to_string(skip)))
		out.push_back(std::atof(line.c_str()));
	return out;
}

// The programs without a pitch to measure: noise, or a sound gone within 0.1 s.
const std::set<int> kUnpitched = {
    113, // agogo: dies away in 0.1 s
    118, // synth drum: noise
    121, // breath noise
    122, // seashore: noise
    125, // helicopter: dies away in 0.1 s
    126, // applause: noise
};

TEST(AdLibBanks, EveryMelodicProgramSoundsNote69At440Hz) {
	if (!TestSupport::requireNumpy())
		GTEST_SKIP() << "python3 with numpy not installed";
	const int kSegment = 16384, kSkip = 4096;
	for (bool opl3 : {false, true}) {
		SCOPED_TRACE(opl3 ? "OPL3 bank" : "OPL2 bank");
		std::vector<int16> mono;
		for (int program = 0; program < 128; ++program) {
			TestSupport::ChipSystem system(44100, false);
			EmulatedDriver driver(::OPL::Config::parse("db"));
			driver.property(MidiDriver_ADLIB::PROP_SCUMM_OPL3, opl3);
			ASSERT_EQ(driver.open(), 0);
			MidiChannel *part = driver.allocateChannel();
			part->volume(127);
			part->programChange((byte)program);
			part->noteOn(69, 127);
			const std::vector<int16> out = system.mix(kSegment);
			mono.insert(mono.end(), out.begin(), out.end());
			driver.close();
		}
		const std::vector<double> hz = fundamentals(mono, kSegment, kSkip);
		ASSERT_EQ(hz.size(), 128u);
		for (int program = 0; program < 128; ++program) {
			if (kUnpitched.count(program))
				continue;
			const double cents = hz[(size_t)program] > 0 ? 1200 * std::log2(hz[(size_t)program] / 440.0) : 99999;
			EXPECT_LT(std::fabs(cents), 50.0) << "program " << program << ": " << hz[(size_t)program] << " Hz";
		}
	}
}

} // namespace
