// The MT-32 <-> General MIDI program maps: rows that must hold in each direction, the range of
// every entry, and the maps at work when the sequencer plays one device's music on the other.
#include "engines/quarn/imuse/drivers/midi.h"
#include "engines/quarn/imuse/drivers/mt32.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "harness.h"
#include "imuse_rig.h"
#include "support/audio/recording_midi_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using testing::ElementsAreArray;
using TestSupport::bytes;

const int kNone = 128;

TEST(ImuseProgramMaps, NearestSoundsInEachDirection) {
	const struct {
		const char *what;
		int mt32, gm;
	} mt32ToGm[] = {
	    {"AcouPiano1 -> Acoustic Grand Piano", 0, 0},
	    {"ElecPiano1 -> Electric Piano 1", 3, 4},
	    {"ElecPiano3 is no harpsichord", 5, 4},
	    {"Honkytonk -> Honky-tonk Piano", 7, 3},
	    {"PipeOrg1 -> Church Organ", 12, 19},
	    {"Harpsi1 -> Harpsichord", 16, 6},
	    {"Clavi1 -> Clavinet", 19, 7},
	    {"SynBrass1 -> Synth Brass 1", 24, 62},
	    {"SynBass1 -> Synth Bass 1", 28, 38},
	    {"Soundtrack -> FX 2 (soundtrack)", 36, 97},
	    {"IceRain -> FX 1 (rain)", 41, 96},
	    {"SquareWave -> Lead 1 (square)", 47, 80},
	    {"StrSect1 -> String Ensemble 1", 48, 48},
	    {"Pizzicato -> Pizzicato Strings", 51, 45},
	    {"Violin1 -> Violin", 52, 40},
	    {"Contrabass -> Contrabass", 56, 43},
	    {"Guitar1 -> Acoustic Guitar (nylon)", 59, 24},
	    {"Sitar -> Sitar", 63, 104},
	    {"Fretless1 -> Fretless Bass", 70, 35},
	    {"Flute1 -> Flute", 72, 73},
	    {"Sax3 -> Tenor Sax", 80, 66},
	    {"Trumpet1 -> Trumpet", 88, 56},
	    {"FrHorn1 -> French Horn", 92, 60},
	    {"Tuba -> Tuba", 94, 58},
	    {"BrsSect1 -> Brass Section", 95, 61},
	    {"Vibe1 -> Vibraphone", 97, 11},
	    {"TubeBell -> Tubular Bells", 102, 14},
	    {"Shakuhachi -> Shakuhachi", 107, 77},
	    {"Timpani -> Timpani", 112, 47},
	    {"MelodicTom -> Melodic Tom", 113, 117},
	    {"Taiko -> Taiko Drum", 117, 116},
	    {"Cymbal -> Reverse Cymbal", 119, 119},
	    {"OrchHit -> Orchestra Hit", 122, 55},
	    {"Telephone -> Telephone Ring", 123, 124},
	    {"BirdTweet -> Bird Tweet", 124, 123},
	    {"JungleTune, the last tone", 127, 108},
	};
	for (const auto &r : mt32ToGm)
		EXPECT_EQ(imuseMt32ToGm((byte)r.mt32), r.gm) << r.what;

	const struct {
		const char *what;
		int gm, mt32;
	} gmToMt32[] = {
	    {"Acoustic Grand Piano -> AcouPiano1", 0, 0},
	    {"Electric Piano 1 -> ElecPiano1", 4, 3},
	    {"Harpsichord -> Harpsi1", 6, 16},
	    {"Church Organ -> PipeOrg1", 19, 12},
	    {"Distortion Guitar -> ElecGtr2", 30, 62},
	    {"Violin -> Violin1", 40, 52},
	    {"String Ensemble 1 -> StrSect1", 48, 48},
	    {"Choir Aahs -> Chorale", 52, 34},
	    {"Orchestra Hit -> OrchHit", 55, 122},
	    {"Trumpet -> Trumpet1", 56, 88},
	    {"Brass Section -> BrsSect1", 61, 95},
	    {"Synth Brass 1 -> SynBrass1", 62, 24},
	    {"Lead 1 (square) -> SquareWave", 80, 47},
	    {"FX 2 (soundtrack) -> Soundtrack", 97, 36},
	    {"Timpani -> Timpani", 47, 112},
	    {"Taiko Drum -> Taiko", 116, 117},
	    {"Melodic Tom -> MelodicTom", 117, 113},
	    {"Reverse Cymbal -> Cymbal", 119, 119},
	    {"Bird Tweet -> BirdTweet", 123, 124},
	    {"Telephone Ring -> Telephone", 124, 123},
	    {"Guitar Fret Noise: none", 120, kNone},
	    {"Seashore: none", 122, kNone},
	    {"Helicopter: none", 125, kNone},
	    {"Applause: none", 126, kNone},
	    {"Gunshot: none", 127, kNone},
	};
	for (const auto &r : gmToMt32)
		EXPECT_EQ(imuseGmToMt32((byte)r.gm), r.mt32) << r.what;
}

TEST(ImuseProgramMaps, EveryEntryIsAProgramOrNone) {
	std::vector<int> gmWithoutTone;
	for (int p = 0; p < 128; ++p) {
		EXPECT_LT(imuseMt32ToGm((byte)p), 128) << "every MT-32 tone has a stand-in: " << p;
		const byte m = imuseGmToMt32((byte)p);
		EXPECT_TRUE(m < 128 || m == kNone) << p;
		if (m == kNone)
			gmWithoutTone.push_back(p);
	}
	// Only sound effects the MT-32 has nothing like.
	EXPECT_EQ(gmWithoutTone, (std::vector<int>{120, 122, 125, 126, 127}));
	for (int p : {128, 200, 255}) {
		EXPECT_EQ(imuseMt32ToGm((byte)p), kNone) << p;
		EXPECT_EQ(imuseGmToMt32((byte)p), kNone) << p;
	}
}

// A sequencer on a real output driver over a recording device, playing one song.
struct DeviceRig {
	// On an MT-32 in the new system, else on a General MIDI device in the old.
	explicit DeviceRig(bool mt32) : se(nullptr, 1024, mt32, 0) {
		MidiDriver *driver = nullptr;
		if (mt32)
			driver = new IMuseDriver_MT32(MidiDriver::getDeviceHandle("recmt32"), true);
		else
			driver = new IMuseDriver_GMidi(MidiDriver::getDeviceHandle("recgm"), false, false);
		se._soundLookup = [this](int sound, uint32 &size) -> const byte * {
			size = (uint32)sounds[sound].size();
			return (const byte *)sounds[sound].data();
		};
		se.initialize(driver, nullptr);
		se.setMusicVolume(255);
	}
	// The programs the device received, after its set-up.
	std::vector<std::string> programsOf(const char *tag, const std::string &events) {
		devices.log.clear();
		sounds[1] = ImuseRig::wrap(tag, ImuseRig::song(events));
		int args[2] = {8, 1};
		EXPECT_EQ(se.doCommand(2, args), 0);
		for (int i = 0; i < 20; ++i)
			devices.tick();
		std::vector<std::string> programs;
		for (const auto &e : devices.log.events)
			if (e.text[0] == 'C')
				programs.push_back(e.text.substr(3));
		return programs;
	}

	QuarnTest::Harness h;
	TestSupport::RecordingMidiDevices devices;
	std::map<int, std::string> sounds;
	IMuseInternal se;
};

// Program changes on channels 0 to 3, each followed by a note.
std::string programsAndNotes(std::initializer_list<int> programs) {
	std::string ev;
	int chan = 0;
	for (int p : programs) {
		ev += bytes({0x00, 0xC0 + chan, p, 0x00, 0x90 + chan, 0x3C, 0x64});
		++chan;
	}
	return ev;
}

TEST(ImuseProgramMaps, MT32MusicOnAGeneralMidiDevice) {
	DeviceRig rig(false);
	const std::string ev = programsAndNotes({16, 5, 52, 122}); // Harpsi1, ElecPiano3, Violin1, OrchHit
	EXPECT_THAT(rig.programsOf("ROL ", ev), ElementsAreArray({"06", "04", "28", "37"}));
	// General MIDI music on the same device keeps its programs.
	EXPECT_THAT(rig.programsOf("GMD ", ev), ElementsAreArray({"10", "05", "34", "7A"}));
}

TEST(ImuseProgramMaps, GeneralMidiMusicOfTheNewSystemOnAnMT32) {
	DeviceRig rig(true);
	// Harpsichord, Violin, Orchestra Hit, then Gunshot, which has no tone and is not sent.
	EXPECT_THAT(rig.programsOf("GMD ", programsAndNotes({6, 40, 55, 127})), ElementsAreArray({"10", "34", "7A"}));
}

} // namespace
