// The Macintosh Indiana Jones: its two synthesizers, the songs' byte code, the engine's songs
// and effects with their counters, quality changes and saved state, damaged songs and effects,
// and the music engine the game gets.
#include "common/memstream.h"
#include "engines/quarn/players/mac_indy3.h"
#include "engines/quarn/players/mac_sound.h"
#include "sound_rig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const int kIndy3 = 5;

// ---- The synthesizers ----

struct SynthRig {
	Common::Mutex mutex;
	std::vector<int16> feed(LegacyMusicDriver &d, uint32 n) {
		std::vector<int16> b(n, 0);
		d.feed((int8 *)b.data(), n * 2, Audio::Mixer::kMusicSoundType, false);
		return b;
	}
};

TEST(QuarnIndy3MacSynth, FourToneRatesAndFrames) {
	SynthRig r;
	FourToneSynthDriver d(Audio::Mixer::kMusicSoundType, r.mutex, true);
	// A period jumps by about four across 1600: 1599 >> 4 is 99, 1600 >> 6 is 25.
	const struct {
		int period;
		uint32 rate;
	} rows[] = {{0, 0}, {1599, 0x5060000 / 99}, {1600, 0x5060000 / 25}, {16, 0x5060000}, {15, 0}};
	for (const auto &row : rows) {
		d.send(LegacyMusicDriver::kChannelRate, 0, row.period);
		EXPECT_EQ(d.voiceRate(0), row.rate) << row.period;
	}
	// The other types serve nothing: the engine finds this driver only for music.
	EXPECT_TRUE(d.getStatus(Audio::Mixer::kSFXSoundType).flags & MacSoundDriver::kStatusDisabled);
	EXPECT_EQ(d.getStatus(Audio::Mixer::kMusicSoundType).streamDivisor, 4);

	// A voice of rate 0 adds the sample its phase points at: 10 frames give 9 and one sample.
	byte wave[256];
	memset(wave, 128 + 64, sizeof(wave));
	d.start();
	d.send(LegacyMusicDriver::kChannelWaveform, 0, (const byte *)wave, (uint32)256);
	d.send(LegacyMusicDriver::kChannelRate, 0, 0);
	d.send(LegacyMusicDriver::kDuration, 10);
	std::vector<int16> out = r.feed(d, 370 * 12);
	int sounding = 0;
	for (int16 s : out)
		sounding += s == 64;
	EXPECT_EQ(sounding, 9 * 370 + 1);
	// A voice without a wave adds nothing.
	d.send(LegacyMusicDriver::kChannelWaveform, 0, (const byte *)nullptr, (uint32)0);
	d.send(LegacyMusicDriver::kDuration, 2);
	out = r.feed(d, 740);
	EXPECT_EQ(std::count(out.begin(), out.end(), 0), 740);
}

TEST(QuarnIndy3MacSynth, FourToneVoicesSoundAtTheirPeriodsPitch) {
	SynthRig r;
	FourToneSynthDriver d(Audio::Mixer::kMusicSoundType, r.mutex, true);
	byte sine[256];
	for (int i = 0; i < 256; ++i)
		sine[i] = (byte)(128 + std::lround(100 * std::sin(2 * M_PI * i / 256)));
	d.send(LegacyMusicDriver::kChannelWaveform, 1, (const byte *)sine, (uint32)256);
	for (int period : {2046, 4092}) {
		d.send(LegacyMusicDriver::kChannelRate, 1, period);
		d.send(LegacyMusicDriver::kDuration, 61);
		std::vector<int16> out = r.feed(d, 22254);
		const double f = QuarnTest::peakFrequency(out, 1, 22254);
		if (f < 0)
			return;
		const double expected = (0x5060000 / (period >> (period < 1600 ? 4 : 6))) / 16777216.0 * 22254.5454;
		EXPECT_NEAR(f, expected, expected / 100) << period;
	}
}

TEST(QuarnIndy3MacSynth, SquareWaveTriplets) {
	SynthRig r;
	SquareWaveSynthDriver d(Audio::Mixer::kMusicSoundType, r.mutex, true);
	d.start();
	// Leading silence is not queued while the skip bit is set.
	for (int f : {0, 1, 2})
		d.send(LegacyMusicDriver::kSquareWaveTriplet, f, 255);
	// The same note in consecutive frames is one triplet: the first frame counts as the note
	// becomes pending and again as it repeats; values that differ in the low three bits only agree.
	for (int f : {300, 300, 303, 304, 305, 0})
		d.send(LegacyMusicDriver::kSquareWaveTriplet, f, 255);
	ASSERT_EQ(d.queue().size(), 2u);
	// Two thirds of the value, rounded down to an even number.
	const struct { uint16 freq, frames; } rows[] = {{200, 4}, {202, 2}};
	for (size_t i = 0; i < 2; ++i) {
		EXPECT_EQ(d.queue()[i].freq, rows[i].freq) << i;
		EXPECT_EQ(d.queue()[i].frames, rows[i].frames) << i;
		EXPECT_EQ(d.queue()[i].amp, 255);
	}
	EXPECT_FALSE(d.flags() & LegacyMusicDriver::kStatusFed);
	EXPECT_FALSE(d.flags() & MacSoundDriver::kStatusDone);
	// The queue plays out and raises the done bit; an idle driver writes nothing.
	r.feed(d, 370 * 8);
	EXPECT_TRUE(d.flags() & MacSoundDriver::kStatusDone);
	std::vector<int16> idle = r.feed(d, 100);
	EXPECT_EQ(std::count(idle.begin(), idle.end(), 0), 100);
	// More than 175 queued: the driver is fed and takes no more.
	d.start();
	for (int i = 0; i < 400; ++i)
		d.send(LegacyMusicDriver::kSquareWaveTriplet, 100 + 8 * (i % 2), 255);
	EXPECT_EQ(d.queue().size(), 176u);
	EXPECT_TRUE(d.flags() & LegacyMusicDriver::kStatusFed);
}

// ---- The engine ----

// Room for Indy3's sound numbers.
void allSoundIds(SoundRig &r) {
	r.vm._res->allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), 128, kResModeDynamic);
}

// An Indy3 of version 3 with its Macintosh sound engine, rendered by hand.
struct Indy3Rig {
	explicit Indy3Rig(int quality = Indy3MacSnd::kQualityHighest) : rig(3, (byte)kIndy3) {
		allSoundIds(rig);
		snd = Indy3MacSnd::open(&rig.vm, rig.mixer());
		snd->setQuality(quality);
		// The effects group is silent until the front end sets its volume.
		snd->setMusicVolume(255);
		snd->setSfxVolume(255);
	}
	~Indy3Rig() { snd.reset(); }
	void put(int id, const Bytes &b) { rig.put(id, b); }
	// Whole vertical blanks of mono output.
	std::vector<int16> render(int frames) {
		std::vector<int16> out(frames);
		Common::StackLock lock(rig.mixer()->mutex());
		snd->stream()->readBuffer(out.data(), frames);
		return out;
	}
	void vbl(int n) {
		Common::StackLock lock(rig.mixer()->mutex());
		for (int i = 0; i < n; ++i)
			snd->onVblTick();
	}
	SoundRig rig;
	std::shared_ptr<Indy3MacSnd> snd;
};

void be16(Bytes &b, size_t at, int v) {
	b[at] = (v >> 8) & 0xFF;
	b[at + 1] = v & 0xFF;
}

// An effect whose description B plays len - 22 bytes of a sine from offset 62.
Bytes effect(int len, int divisor = 128, int priority = 1, bool continuous = false, int repeat = 0) {
	Bytes b(40 + len, 0);
	b[0] = b.size() & 0xFF;
	b[1] = (b.size() >> 8) & 0xFF;
	be16(b, 4, priority);
	be16(b, 6, continuous ? 1 : 0);
	be16(b, 10, 40);
	be16(b, 14, len);
	be16(b, 22, divisor);
	b[27] = repeat & 0xFF;
	for (int i = 0; i < len - 22; ++i)
		b[62 + i] = (int8)std::lround(100 * std::sin(2 * M_PI * i / 20.0)) & 0xFF;
	return b;
}

// A song whose channels start at the given offsets of the code that follows the 22-byte header;
// the four-tone and square-wave offsets are the same.
Bytes song(const Bytes &code, std::vector<int> starts, int length = -1) {
	Bytes b(22, 0);
	b.insert(b.end(), code.begin(), code.end());
	const int l = length < 0 ? (int)b.size() : length;
	b[0] = l & 0xFF;
	b[1] = (l >> 8) & 0xFF;
	for (size_t i = 0; i < starts.size(); ++i) {
		const int at = starts[i] < 0 ? 0 : 22 + starts[i];
		b[6 + 2 * i] = b[14 + 2 * i] = at & 0xFF;
		b[7 + 2 * i] = b[15 + 2 * i] = (at >> 8) & 0xFF;
	}
	return b;
}

// A long note on channel 0 (length 96 ticks, note 60), then the end.
const Bytes kLongNote = {0x14, 0x80 | 60, 0x14, 0x80 | 60, 0xFF, 0, 0, 0};

TEST(QuarnIndy3MacSnd, SongsEffectsAndOutOfRangeIds) {
	Indy3Rig r;
	r.put(83, song(kLongNote, {0}));
	r.put(84, effect(2000));
	r.snd->startSound(83);
	EXPECT_EQ(r.snd->currentSong(), 83);
	EXPECT_EQ(r.snd->getSoundStatus(83), 1);
	// Refused under a song, though a song stops an effect.
	r.snd->startSound(84);
	EXPECT_EQ(r.snd->getSoundStatus(84), 0);
	r.snd->stopSound(83);
	EXPECT_EQ(r.snd->getSoundStatus(83), 0);
	r.snd->startSound(84);
	EXPECT_EQ(r.snd->getSoundStatus(84), 1);
	r.snd->startSound(83);
	EXPECT_EQ(r.snd->getSoundStatus(84), 1) << "a song leaves the counters of effects";
	EXPECT_EQ(r.snd->currentSong(), 83);
	r.snd->stopAllSounds();
	r.snd->startSound(86);
	EXPECT_EQ(r.snd->getSoundStatus(86), 0);
	r.snd->stopSound(-1);
	EXPECT_THAT(r.rig.h.warnings(), ElementsAre("Indy3MacSnd::getSoundStatus(): sound id '86' out of range (0 - 85)",
	                                            "Indy3MacSnd::stopSound(): sound id '-1' out of range (0 - 85)"));
}

TEST(QuarnIndy3MacSnd, AnEffectRepeatsItsCountAndSounds) {
	// 20000 Hz samples for 1978 bytes: about 6 vertical blanks a play.
	const struct { int repeat, plays; } rows[] = {{0, 1}, {2, 3}};
	int lengths[2];
	for (int i = 0; i < 2; ++i) {
		Indy3Rig r;
		r.put(10, effect(2000, 128, 1, false, rows[i].repeat));
		r.snd->startSound(10);
		int blanks = 0;
		while (r.snd->getSoundStatus(10) && blanks < 200) {
			r.render(733);
			++blanks;
		}
		lengths[i] = blanks;
	}
	EXPECT_LT(lengths[0], 12);
	// Two more plays of 1977 bytes at 20000 Hz, 5.95 vertical blanks each.
	EXPECT_NEAR(lengths[1] - lengths[0], 2 * 5.95, 1.5);
}

TEST(QuarnIndy3MacSnd, AContinuousEffectReturnsAfterALouderOne) {
	Indy3Rig r;
	r.put(10, effect(2000, 128, 1, true));
	r.put(11, effect(2000, 128, 5));
	r.snd->startSound(10);
	r.render(733 * 3);
	r.snd->startSound(11);
	EXPECT_EQ(r.snd->getSoundStatus(10), 1);
	EXPECT_EQ(r.snd->getSoundStatus(11), 1);
	// A lower priority is refused while the louder one plays.
	r.put(12, effect(2000, 128, 0));
	r.snd->startSound(12);
	EXPECT_EQ(r.snd->getSoundStatus(12), 0);
	int blanks = 0;
	while (r.snd->getSoundStatus(11) && blanks < 100) {
		r.render(733);
		++blanks;
	}
	EXPECT_EQ(r.snd->getSoundStatus(11), 0);
	// It starts again, counted once more, and so plays until it is stopped.
	EXPECT_EQ(r.snd->getSoundStatus(10), 2);
	std::vector<int16> out = r.render(733 * 4);
	EXPECT_GT(*std::max_element(out.begin(), out.end()), 1000);
}

TEST(QuarnIndy3MacSnd, EffectsSwitchedOffStillCount) {
	Indy3Rig r;
	r.put(10, effect(2000));
	r.snd->toggleSoundEffects(false);
	r.snd->startSound(10);
	EXPECT_EQ(r.snd->getSoundStatus(10), 1);
	std::vector<int16> out = r.render(733 * 20);
	EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
	EXPECT_EQ(r.snd->getSoundStatus(10), 1);
}

TEST(QuarnIndy3MacSnd, QualityChoosesTheSynthesizer) {
	Indy3Rig r(Indy3MacSnd::kQualityLowest);
	EXPECT_FALSE(r.snd->isHiQualityInUse());
	EXPECT_NE(dynamic_cast<SquareWaveSynthDriver *>(r.snd->synth()), nullptr);
	r.snd->setQuality(Indy3MacSnd::kQualityHighest);
	EXPECT_NE(dynamic_cast<FourToneSynthDriver *>(r.snd->synth()), nullptr);
	r.snd->setQuality(5);
	EXPECT_THAT(r.rig.h.warnings(),
	            ElementsAre("Indy3MacSnd::setQuality(): Indy 3 supports only the following quality settings: "
	                        "kQualityAuto, kQualityLowest and kQualityHighest. Setting is now changed to "
	                        "kQualityAuto"));
	// Automatic: the four-tone synthesizer unless the sound card variable says otherwise.
	r.put(83, song(kLongNote, {0}));
	r.snd->startSound(83);
	const bool noVariable = r.rig.vm.VAR_SOUNDCARD == 0xFF || !r.rig.vm._quarnVars;
	EXPECT_EQ(r.snd->isHiQualityInUse(),
	          noVariable || *r.rig.vm.roleVar(r.rig.vm.VAR_SOUNDCARD, "", __FILE__, __LINE__) == 11);
}

// A song's note 69 in each quality, as the output stream plays it: the four-tone voice gets the
// rate of its period, and the square wave sounds at its triplet's pitch.
TEST(QuarnIndy3MacSnd, ASongNoteReachesTheSynthesizerInBothQualities) {
	const Bytes code = {0x14, 0x80 | 69, 0x14, 0x80 | 69, 0x14, 0x80 | 69, 0x14, 0x80 | 69, 0xFF, 0, 0, 0};
	{
		Indy3Rig r(Indy3MacSnd::kQualityHighest);
		r.put(83, song(code, {0}));
		r.snd->startSound(83);
		r.render(733 * 3);
		const int period = 38912 >> 5;
		EXPECT_EQ(static_cast<FourToneSynthDriver *>(r.snd->synth())->voiceRate(0), 0x5060000u / (period >> 4));
		std::vector<int16> out = r.render(733 * 2);
		EXPECT_GT(*std::max_element(out.begin(), out.end()), 1000);
	}
	Indy3Rig r(Indy3MacSnd::kQualityLowest);
	r.put(83, song(code, {0}));
	r.snd->startSound(83);
	r.render(733 * 10);
	std::vector<int16> out = r.render(44100);
	const double f = QuarnTest::peakFrequency(out, 1, 44100);
	if (f < 0)
		return;
	const int period = 21693 >> 5;
	const double inc = 0x58000000 / (5.0 * (2 * (period / 3)));
	const double expected = std::floor(inc) * 22254.5454 / 16777216.0;
	EXPECT_NEAR(f, expected, expected / 100);
}

// ---- The byte code ----

// Runs a song's channels for n vertical blanks (four sequencer ticks each).
struct SongRig : Indy3Rig {
	explicit SongRig(const Bytes &code, std::vector<int> starts = {0}, int length = -1) {
		put(83, song(code, starts, length));
		snd->startSound(83);
	}
	const Indy3MacSnd::MusicChannel &ch(int i) const { return snd->musicChannel(i); }
};

const int kPeriod60 = 65472 >> 5, kPeriod64 = 52032 >> 5;

TEST(QuarnIndy3MacMusic, ChordsAndTheOtherChannel) {
	{
		// A chord: bit 7 clear keeps reading notes, for channel 1 here.
		SongRig r({0x09, 60, 0x29, 0x80 | 64, 0xFF, 0, 0, 0});
		r.vbl(1);
		EXPECT_EQ(r.ch(0).var(2), kPeriod60);
		EXPECT_EQ(r.ch(1).var(2), kPeriod64);
		// Its frame of 8 ticks, four of them run.
		EXPECT_EQ(r.ch(1).var(0), 4);
	}
	{
		// Inside a chord a byte of 0xF8 or more is a note, whose length index is out of range.
		SongRig r({0x09, 60, 0xF8, 0x80 | 64});
		r.vbl(1);
		EXPECT_THAT(r.rig.h.warnings(),
		            ElementsAre("Indy3MacSnd::MusicChannel::setFrameLen(): Out of range (val 24, range 0 - 21)"));
		EXPECT_EQ(r.snd->currentSong(), 0);
		EXPECT_EQ(r.snd->getSoundStatus(83), 0);
	}
	{
		// After FD the frame length goes to channel 1; channel 0 runs out and ends.
		SongRig r({0xFD, 50, 0, 0x49, 0x80 | 60, 0xFF, 0, 0, 0});
		r.vbl(1);
		EXPECT_EQ(r.ch(1).var(0), 8);
		EXPECT_EQ(r.ch(2).var(2), kPeriod60);
		EXPECT_EQ(r.ch(0).var(1), 0);
	}
}

TEST(QuarnIndy3MacMusic, ACountedJumpFallsThroughThenJumps) {
	// var 19 = preset; A: note 60 (2 ticks); FE var 19 back to A; note 64; end.
	const struct { int preset, secondPeriod, counter; } rows[] = {{1, kPeriod64, 0}, {0, kPeriod60, 0}};
	for (const auto &row : rows) {
		SongRig r(
		    {0xFF, 38, (int)row.preset, 0, 0x03, 0x80 | 60, 0xFE, 38, 0xFA, 0xFF, 0x03, 0x80 | 64, 0xFF, 0, 0, 0});
		r.vbl(1); // four ticks: the first step, and the second after two
		EXPECT_EQ(r.ch(0).var(2), row.secondPeriod) << row.preset;
		EXPECT_EQ(r.ch(0).var(19), row.counter);
	}
}

TEST(QuarnIndy3MacMusic, FrameLengthZeroAndTransposition) {
	{
		// Length index 0: the frame length is 0 and the channel ends after its step.
		SongRig r({0x00, 0x80 | 60, 0x14, 0x80 | 60});
		r.vbl(1);
		EXPECT_EQ(r.ch(0).var(0), 0);
		EXPECT_EQ(r.ch(0).var(1), 0);
		EXPECT_EQ(r.snd->currentSong(), 0);
	}
	{
		// Transposed below the lowest octave, note 0 becomes the highest semitone of octave 0.
		SongRig r({0xFF, 18, 0xFF, 0xFF, 0x14, 0x80 | 0, 0xFF, 0, 0, 0});
		r.vbl(1);
		EXPECT_EQ(r.ch(0).var(2), 34624);
	}
}

TEST(QuarnIndy3MacMusic, DamagedSongsStopWithAWarning) {
	const struct {
		const char *what;
		Bytes code;
		int length;
		const char *warning;
	} rows[] = {
	    {"a jump past the end",
	     {0xFC, 0x00, 0x10, 0x14, 0x80 | 60},
	     -1,
	     "Indy3MacSnd::MusicChannel::ctrl_jumpToSubroutine(): invalid address"},
	    {"shape 40", {0xF8, 40, 0x14, 0x80 | 60}, -1, "Indy3MacSnd::MusicChannel::ctrl_setShape(): data error"},
	    {"an odd modulation", {0xF9, 3, 0x14, 0x80 | 60}, -1, "Indy3MacSnd::MusicChannel::ctrl_modPara(): data error"},
	    {"FD 51", {0xFD, 51, 0, 0x14, 0x80 | 60}, -1, "Indy3MacSnd::MusicChannel::ctrl_initOther(): data error"},
	    {"FD channel 8",
	     {0xFD, 0x90, 0x01, 0x14, 0x80 | 60},
	     -1,
	     "Indy3MacSnd::MusicChannel::ctrl_initOther(): invalid channel"},
	    {"variable 24",
	     {0xFF, 48, 1, 0, 0x14, 0x80 | 60},
	     -1,
	     "Indy3MacSnd::MusicChannel::getMemberRef(): attempting invalid access (var: 24, valid range: 0 - 23)"},
	    {"a backward jump before the start",
	     {0xFE, 38, 0x00, 0x80, 0x14, 0x80 | 60},
	     -1,
	     "Indy3MacSnd::MusicChannel::ctrl_decrJumpIf(): invalid address"},
	    {"a start past the length", {0x14, 0x80 | 60}, 10, "Indy3MacSnd::MusicChannel::parseNext(): playback error"},
	    {"a jump to itself",
	     {0xFE, 38, 0xFC, 0xFF, 0x14, 0x80 | 60},
	     -1,
	     "Indy3MacSnd::MusicChannel::parseNext(): endless step"},
	    // Bounded by the resource, the song plays to its end.
	    {"a length larger than the resource", {0x14, 0x80 | 60, 0x14}, 5000, nullptr},
	};
	for (const auto &row : rows) {
		SongRig r(row.code, {0}, row.length);
		r.vbl(30);
		if (row.warning)
			EXPECT_THAT(r.rig.h.warnings(), ElementsAre(row.warning)) << row.what;
		else
			EXPECT_THAT(r.rig.h.warnings(), IsEmpty()) << row.what;
		EXPECT_EQ(r.snd->currentSong(), 0) << row.what;
		EXPECT_EQ(r.snd->getSoundStatus(83), 0) << row.what;
	}
}

// A note held for ever never fills the square wave's queue: the vertical blank computes a
// bounded stretch of it ahead and returns.
TEST(QuarnIndy3MacMusic, ASongHoldingOneNoteForEverKeepsTheAudioThreadGoing) {
	// A: the note; FE var 19 (0) back to A.
	Indy3Rig r(Indy3MacSnd::kQualityLowest);
	r.put(83, song({0x14, 0x80 | 60, 0xFE, 38, 0xFA, 0xFF}, {0}));
	r.snd->startSound(83);
	r.render(733 * 3);
	EXPECT_EQ(r.snd->currentSong(), 83);
}

TEST(QuarnIndy3MacSnd, DamagedEffectsPlayNothing) {
	Bytes window = effect(2000);
	be16(window, 14, 4000);
	const struct {
		const char *what;
		Bytes bytes;
		const char *warning;
	} rows[] = {
	    {"27 bytes", Bytes(27, 0), "Indy3MacSnd::startSoundEffect(10): invalid resource"},
	    {"divisor 100", effect(2000, 100), "Indy3MacSnd::startSoundEffect(10): rate divisor 100 too small"},
	    {"a window past the resource", window, "Indy3MacSnd::startSoundEffect(10): sample data outside the resource"},
	};
	for (const auto &row : rows) {
		Indy3Rig r;
		r.put(10, row.bytes);
		r.snd->startSound(10);
		std::vector<int16> out = r.render(733 * 4);
		EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0) << row.what;
		EXPECT_THAT(r.rig.h.warnings(), ElementsAre(row.warning)) << row.what;
	}
	// A missing effect is ignored.
	Indy3Rig r;
	r.snd->startSound(12);
	EXPECT_EQ(r.snd->getSoundStatus(12), 0);
}

TEST(QuarnIndy3MacSnd, CountersAreSavedFromVersion113AndTheSongRestarts) {
	const struct {
		int version;
		uint32 size;
		int restored;
	} rows[] = {{112, 0, 0}, {113, 86, 1}};
	for (const auto &row : rows) {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		{
			Indy3Rig r;
			r.put(83, song(kLongNote, {0}));
			r.snd->startSound(83);
			Common::Serializer s(nullptr, &out);
			s.setVersion(row.version);
			r.snd->saveLoadWithSerializer(s);
		}
		EXPECT_EQ(out.size(), row.size) << row.version;
		Indy3Rig r;
		r.put(83, song(kLongNote, {0}));
		Common::MemoryReadStream in(out.getData(), (uint32)out.size());
		Common::Serializer s(&in, nullptr);
		s.setVersion(row.version);
		r.snd->saveLoadWithSerializer(s);
		r.snd->restoreAfterLoad();
		EXPECT_EQ(r.snd->getSoundStatus(83), row.restored) << row.version;
		EXPECT_EQ(r.snd->currentSong(), row.restored ? 83 : 0) << row.version;
	}
}

// ---- The music engine the game gets ----

TEST(QuarnMacSound, CreatePlayerByGame) {
	const struct {
		int game;
		const char *name;
	} rows[] = {{kIndy3, "Indy3MacSnd"}, {9, nullptr}, {6, nullptr}};
	// Loom's and Monkey Island's engine needs their forks: its own tests make it.
	for (const auto &row : rows) {
		SoundRig r(3, (byte)row.game);
		allSoundIds(r);
		std::unique_ptr<MusicEngine> e(MacSound::createPlayer(&r.vm));
		if (!row.name) {
			EXPECT_EQ(e, nullptr) << row.game;
			continue;
		}
		ASSERT_NE(e, nullptr);
		EXPECT_STREQ(e->name(), row.name);
		// The adapter forwards: a song it starts counts.
		r.put(83, song(kLongNote, {0}));
		e->setQuality(9);
		e->startSound(83);
		EXPECT_EQ(e->getSoundStatus(83), 1);
	}
	// Without an engine the adapter answers 0 and ignores the rest.
	MusicEngineImpl<Indy3MacSnd> empty(nullptr, "Indy3MacSnd");
	empty.startSound(83);
	empty.setQuality(1);
	empty.toggleMusic(false);
	empty.restoreAfterLoad();
	EXPECT_EQ(empty.getSoundStatus(83), 0);
	EXPECT_EQ(empty.getMusicTimer(), 0);
}

} // namespace
