// CD audio: Loom's "CDDA.SOU" plays sox's samples, with every shift count, seek and short file
// the track stream meets; the CD object starts the tracks of the CD-track resources through the
// audio-CD manager, runs the music timer while they play, maps floppy Loom's sounds to the Loom
// CD's ripped tracks, keeps the overture's clock and resumes a track after a load; the Monkey
// Island edition plays its tracks from its music bank.
#include "audio/audiocd.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/cdda.h"
#include "engines/quarn/sound/sound.h"
#include "script_rig.h"
#include "support/manual_timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::ScriptRig;

std::vector<byte> fixture(const char *name, const char *folder = "cd") {
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/") + folder + "/" + name, std::ios::binary);
	return std::vector<byte>(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<CDDAStream> streamOf(const std::vector<byte> &bytes) {
	byte *copy = (byte *)malloc(bytes.size() + 1);
	if (!bytes.empty())
		memcpy(copy, bytes.data(), bytes.size());
	return std::unique_ptr<CDDAStream>(makeCDDAStream(
	    new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES), DisposeAfterUse::YES));
}

std::vector<int16> drain(Audio::AudioStream &s, int chunk) {
	std::vector<int16> out;
	std::vector<int16> buf((size_t)chunk);
	int got;
	while ((got = s.readBuffer(buf.data(), chunk)) > 0) {
		EXPECT_EQ(got % 2, 0) << "a read ends on a whole pair";
		out.insert(out.end(), buf.begin(), buf.begin() + got);
	}
	return out;
}

TEST(QuarnCDDAStream, ASoxToneComesBackAsItsSamplesShifted) {
	const std::vector<byte> raw = fixture("tone.s8");
	ASSERT_EQ(raw.size(), 8820u);
	std::vector<int16> want;
	for (byte b : raw)
		want.push_back((int16)((int8)b * 256)); // the packer's shift byte 0x88
	for (int chunk : {2, 333, 1176, 5000}) {
		SCOPED_TRACE(chunk);
		std::unique_ptr<CDDAStream> s = streamOf(fixture("CDDA.SOU"));
		ASSERT_TRUE(s);
		EXPECT_TRUE(s->isStereo());
		EXPECT_EQ(s->getRate(), 44100);
		EXPECT_EQ(s->getLength(), Audio::Timestamp(0, 4410, 44100));
		EXPECT_EQ(drain(*s, chunk), want);
		EXPECT_TRUE(s->endOfStream());
		EXPECT_TRUE(s->rewind());
		EXPECT_EQ(drain(*s, chunk).size(), want.size());
	}
}

// 80 blocks; block b has the shift byte ((b % 9) << 4) | ((b + 4) % 9), pair i of it the bytes
// (b + i, b - i).
std::vector<byte> countedBlocks(int blocks) {
	std::vector<byte> f(kCDDAHeaderSize, 0xEE);
	for (int b = 0; b < blocks; ++b) {
		f.push_back((byte)(((b % 9) << 4) | ((b + 4) % 9)));
		for (int i = 0; i < (int)kCDDAPairsPerBlock; ++i) {
			f.push_back((byte)(b + i));
			f.push_back((byte)(b - i));
		}
	}
	return f;
}

int16 expectedSample(int block, int pair, bool right) {
	const int shift = right ? (block + 4) % 9 : block % 9;
	const int8 v = (int8)(byte)(right ? block - pair : block + pair);
	return (int16)(uint16)((uint32)(int32)v << shift);
}

TEST(QuarnCDDAStream, ShiftBytesAndSeeks) {
	std::vector<byte> file = countedBlocks(80);
	// Block 0 shifts left by 8 and right by 4.
	file[kCDDAHeaderSize] = 0x84;
	file[kCDDAHeaderSize + 1] = 0xFF;
	file[kCDDAHeaderSize + 2] = 0x01;
	std::unique_ptr<CDDAStream> s = streamOf(file);
	ASSERT_TRUE(s);
	EXPECT_EQ(s->numPairs(), 80u * 588u);
	int16 pair[2];
	ASSERT_EQ(s->readBuffer(pair, 2), 2);
	EXPECT_EQ(pair[0], -256);
	EXPECT_EQ(pair[1], 16);

	const struct {
		const char *name;
		Audio::Timestamp where;
		int block, pair;
	} rows[] = {
	    {"frame 75", Audio::Timestamp(0, 75, 75), 75, 0},
	    {"pair 101 of block 3", Audio::Timestamp(0, 3 * 588 + 100, 44100), 3, 100},
	    {"the last pair", Audio::Timestamp(0, 80 * 588 - 1, 44100), 79, 587},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		ASSERT_TRUE(s->seek(r.where));
		ASSERT_EQ(s->readBuffer(pair, 2), 2);
		EXPECT_EQ(pair[0], expectedSample(r.block, r.pair, false));
		EXPECT_EQ(pair[1], expectedSample(r.block, r.pair, true));
	}
	// From pair 101 of block 3 on into block 4, whose own counts take over.
	ASSERT_TRUE(s->seek(Audio::Timestamp(0, 3 * 588 + 100, 44100)));
	std::vector<int16> run(2 * 600);
	ASSERT_EQ(s->readBuffer(run.data(), (int)run.size()), (int)run.size());
	for (int k = 0; k < 600; ++k) {
		const int at = 3 * 588 + 100 + k;
		ASSERT_EQ(run[2 * k], expectedSample(at / 588, at % 588, false)) << k;
		ASSERT_EQ(run[2 * k + 1], expectedSample(at / 588, at % 588, true)) << k;
	}
	// Past the end: nothing more to read.
	EXPECT_FALSE(s->seek(Audio::Timestamp(0, 81 * 588, 44100)));
	EXPECT_TRUE(s->endOfData());
	EXPECT_EQ(s->readBuffer(pair, 2), 0);
}

TEST(QuarnCDDAStream, ShortFilesHoldTheirWholePairsOnly) {
	const struct {
		uint32 size;
		uint32 pairs; // 0: no stream
	} rows[] = {{0, 0},   {700, 0},    {800, 0},    {801, 0},    {802, 0},
	            {803, 1}, {1977, 588}, {1978, 588}, {1979, 588}, {1980, 589}};
	const std::vector<byte> whole = countedBlocks(2);
	for (const auto &r : rows) {
		SCOPED_TRACE(r.size);
		std::unique_ptr<CDDAStream> s = streamOf(std::vector<byte>(whole.begin(), whole.begin() + r.size));
		if (!r.pairs) {
			EXPECT_FALSE(s);
			continue;
		}
		ASSERT_TRUE(s);
		EXPECT_EQ(s->numPairs(), r.pairs);
		EXPECT_EQ(s->getLength(), Audio::Timestamp(0, r.pairs, 44100));
		int16 one;
		EXPECT_EQ(s->readBuffer(&one, 1), 0) << "half a pair is never written";
		EXPECT_EQ(drain(*s, 7).size(), 2 * r.pairs);
	}
}

// A folder on the search path holding the named fixtures of a fixture folder.
class TrackFolder {
public:
	explicit TrackFolder(std::initializer_list<const char *> names, const char *from = "cd") {
		char tmpl[] = "/tmp/quarn-cd-XXXXXX";
		_dir = mkdtemp(tmpl) ? tmpl : "";
		for (const char *name : names) {
			const std::vector<byte> bytes = fixture(name, from);
			std::ofstream(_dir + "/" + name, std::ios::binary)
			    .write((const char *)bytes.data(), (std::streamsize)bytes.size());
		}
		SearchMan.addDirectory("cdtracks", Common::Path(_dir.c_str()), 20);
	}
	~TrackFolder() {
		SearchMan.remove("cdtracks");
		std::filesystem::remove_all(_dir);
	}

private:
	std::string _dir;
};

// A CD-track sound resource: track, loop count, start and end as minutes, seconds, frames.
std::vector<byte> trackResource(int track, int loops, std::vector<int> start, std::vector<int> end) {
	std::vector<byte> r(32, 0);
	memcpy(r.data(), "SOUN", 4);
	r[15] = 2;
	r[24] = (byte)track;
	r[25] = (byte)loops;
	for (int i = 0; i < 3; ++i) {
		r[26 + i] = (byte)start[i];
		r[29 + i] = (byte)end[i];
	}
	return r;
}

// A game's engine with the audio-CD manager installed, a test timer and room for 60 sounds.
class CDGame {
public:
	CDGame(int version, uint32 features, byte id, Common::Platform platform = Common::kPlatformDOS,
	       int enhancements = 0)
	    : rig(version, features, id, platform, enhancements) {
		setUp();
	}
	// The engine of the record game gives once the rig's system stands.
	explicit CDGame(const std::function<DetectorResult()> &game) : rig(game) { setUp(); }
	~CDGame() { rig.harness().system().timer = nullptr; }
	QuarnEngine &vm() { return rig.vm(); }
	Sound &sound() { return *vm()._sound; }
	AudioCDManager &cd() { return *g_system->getAudioCDManager(); }
	void put(int n, const std::vector<byte> &bytes) {
		byte *p = vm()._res->createResource(rtSound, (ResId)n, (uint32)bytes.size());
		memcpy(p, bytes.data(), bytes.size());
	}
	std::string run(const std::function<void()> &f) { return rig.expectFatal(f); }

	TestSupport::ManualTimer timer;
	ScriptRig rig;

private:
	void setUp() {
		rig.harness().system().installAudioCD();
		rig.harness().system().timer = &timer;
		vm()._res->allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), 60, kResModeDynamic);
	}
};

TEST(QuarnSoundCD, CDTrackResourcesStartTheirTracks) {
	const struct {
		const char *name;
		byte id;
		int version;
		std::vector<byte> resource;
		const char *setting, *value;
		int track, loops, start, duration;
	} rows[] = {
	    {"loop 255 loops for ever", GID_MONKEY, 5, trackResource(5, 255, {0, 2, 0}, {0, 4, 0}), nullptr, nullptr, 5, -1,
	     150, 150},
	    {"twice, from 1:02:10 to its end", GID_MONKEY, 5, trackResource(8, 2, {1, 2, 10}, {0, 0, 0}), nullptr, nullptr,
	     8, 2, 4660, 0},
	    {"track 17 from the start, the intro adjusted", GID_MONKEY, 5, trackResource(17, 1, {0, 0, 0}, {0, 9, 0}),
	     "mi1_intro_adjustment", "100", 17, 1, 75, 600},
	    {"track 17 later, the outlook adjusted", GID_MONKEY, 5, trackResource(17, 1, {0, 1, 0}, {0, 0, 0}),
	     "mi1_outlook_adjustment", "-40", 17, 1, 45, 0},
	    {"Loom's CD release plays track 1 whatever the resource says", GID_LOOM, 4,
	     trackResource(9, 3, {0, 5, 0}, {0, 6, 0}), nullptr, nullptr, 1, 0, -1, 1},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		CDGame g(r.version, GF_CD_AUDIO, r.id);
		if (r.setting)
			ConfMan.set(r.setting, r.value);
		g.put(12, r.resource);
		TVAR(g.vm(), VAR_MUSIC_TIMER) = 33;
		EXPECT_EQ(g.run([&] { g.sound().triggerSound(12); }), "");
		if (r.setting)
			ConfMan.removeKey(r.setting, ConfMan.getActiveDomainName());
		const AudioCDManager::TrackStatus st = g.cd().getStatus();
		EXPECT_EQ(st.track, r.track);
		EXPECT_EQ(st.numLoops, r.loops);
		EXPECT_EQ(st.start, r.start);
		EXPECT_EQ(st.duration, r.duration);
		EXPECT_EQ(g.sound()._currentCDSound, 12);
		EXPECT_EQ(TVAR(g.vm(), VAR_MUSIC_TIMER), 0);
	}
}

TEST(QuarnSoundCD, TheCDTimerMovesTheMusicTimerWhileATrackPlays) {
	const struct {
		const char *name;
		int version;
		byte id;
		int enhancements;
		int32 interval;
	} rows[] = {
	    {"Monkey Island", 5, GID_MONKEY, 0, 0},
	    {"Loom with its timing fix", 4, GID_LOOM, 2, 4166},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		CDGame g(r.version, GF_CD_AUDIO, r.id, Common::kPlatformDOS, r.enhancements);
		g.put(12, trackResource(5, 1, {0, 0, 1}, {0, 4, 0}));
		EXPECT_EQ(g.run([&] { g.sound().triggerSound(12); }), "");
		ASSERT_EQ(g.timer.installed.size(), 1u);
		EXPECT_EQ(g.timer.installed[0].id, "quarnCDtimer");
		EXPECT_EQ(g.timer.installed[0].interval,
		          r.interval ? r.interval : (int32)(1000000 / g.vm().getTimerFrequency()));
		// Every fourth call, the first among them.
		for (int i = 0; i < 9; ++i)
			g.timer.tick();
		g.sound().updateMusicTimer();
		EXPECT_EQ(TVAR(g.vm(), VAR_MUSIC_TIMER), 3);
		// A pause holds the clock; the resume starts it again.
		g.sound().pauseSounds(true);
		EXPECT_TRUE(g.timer.installed.empty());
		g.sound().pauseSounds(false);
		EXPECT_EQ(g.timer.installed.size(), 1u);
		// Stopping sound 0 stops nothing; stopping the sound stops the track and the clock.
		g.sound().stopSound(0);
		EXPECT_EQ(g.sound()._currentCDSound, 12);
		g.sound().stopSound(12);
		EXPECT_EQ(g.sound()._currentCDSound, 0);
		EXPECT_TRUE(g.timer.installed.empty());
		EXPECT_FALSE(g.cd().isPlaying());
	}
}

TEST(QuarnSoundCD, LoomOnThePCEngineMapsItsSoundsToTracks) {
	const struct {
		int sound, track, duration;
	} rows[] = {{13, 3, 0}, {16, 7, 0}, {17, 6, 260}, {29, 21, 0}, {30, 19, 0}, {32, 21, 0}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.sound);
		CDGame g(3, GF_CD_AUDIO, GID_LOOM, Common::kPlatformPCEngine);
		bool taken = false;
		EXPECT_EQ(g.run([&] { taken = g.sound().playCDSound(r.sound); }), "");
		EXPECT_TRUE(taken);
		EXPECT_EQ(g.cd().getStatus().track, r.track);
		EXPECT_EQ(g.cd().getStatus().duration, r.duration);
		EXPECT_EQ(g.sound()._currentCDSound, r.sound);
	}
	CDGame g(3, GF_CD_AUDIO, GID_LOOM, Common::kPlatformPCEngine);
	EXPECT_TRUE(g.sound().playCDSound(40)) << "the other sounds go to the music engine";
	EXPECT_EQ(g.sound()._currentCDSound, 0);
	CDGame mi(5, GF_CD_AUDIO, GID_MONKEY);
	EXPECT_FALSE(mi.sound().playCDSound(26));
}

TEST(QuarnSoundCD, FloppyLoomPlaysTheRippedTrackOfItsSound) {
	for (bool ripped : {true, false}) {
		SCOPED_TRACE(ripped);
		CDGame g(3, 0, GID_LOOM);
		std::unique_ptr<TrackFolder> folder(ripped ? new TrackFolder({"track3.wav"}) : nullptr);
		TVAR(g.vm(), VAR_TIMER_TOTAL) = 500;
		bool taken = false;
		EXPECT_EQ(g.run([&] { taken = g.sound().playCDSound(26); }), "");
		EXPECT_EQ(taken, ripped) << "without its track the sound goes on to the music engine";
		if (!ripped) {
			EXPECT_EQ(g.sound()._currentCDSound, 0);
			continue;
		}
		EXPECT_EQ(g.sound()._currentCDSound, 26);
		EXPECT_TRUE(g.cd().isPlaying());
		EXPECT_EQ(g.cd().getStatus().track, 3);
		EXPECT_TRUE(g.timer.installed.empty()) << "replacement tracks keep no CD timer";
		// The music timer follows the engine's clock: 40 counts a second over the overture length.
		const double f = g.vm().getTimerFrequency();
		const int later = (int)(f * 3);
		TVAR(g.vm(), VAR_TIMER_TOTAL) = 500 + later;
		EXPECT_EQ(g.run([&] { g.sound().updateMusicTimer(); }), "");
		EXPECT_EQ(TVAR(g.vm(), VAR_MUSIC_TIMER), (int)(later * 40 / f) * 204 / 1160 + 1);
		// The track has ended: the clock and the current sound are cleared.
		g.cd().stop();
		EXPECT_EQ(g.run([&] { g.sound().updateMusicTimer(); }), "");
		EXPECT_EQ(TVAR(g.vm(), VAR_MUSIC_TIMER), 0);
		EXPECT_EQ(g.sound()._currentCDSound, 0);
	}
}

TEST(QuarnSoundCD, TheRolandOvertureKeepsItsClockInStepWithItsScript) {
	const int k = 1160, l = k * 197 / 204;
	const struct {
		const char *name;
		int elapsed; // in 40ths of a second
		bool playing;
		int timer;
		bool restarted; // the start time moved back
	} rows[] = {
	    {"playing", 400, true, 400 * 204 / k + 1, false},
	    {"playing past its last note", 2000, true, 277, false},
	    {"ended before the script's last note", 100, false, l * 204 / k + 1, true},
	    {"ended after it", l + 10, false, (l + 10) * 204 / k + 1, false},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		CDGame g(3, 0, GID_LOOM);
		TrackFolder folder({"track1.wav"});
		TVAR(g.vm(), VAR_SOUNDCARD) = 4;
		TVAR(g.vm(), VAR_TIMER_TOTAL) = 10000;
		EXPECT_EQ(g.run([&] { EXPECT_TRUE(g.sound().playCDSound(56)); }), "");
		ASSERT_EQ(g.cd().getStatus().track, 1);
		if (!r.playing)
			g.cd().stop();
		const double f = g.vm().getTimerFrequency();
		TVAR(g.vm(), VAR_TIMER_TOTAL) = 10000 + (int)(r.elapsed * f / 40);
		EXPECT_EQ(g.run([&] { g.sound().updateMusicTimer(); }), "");
		EXPECT_EQ(TVAR(g.vm(), VAR_MUSIC_TIMER), r.timer);
		EXPECT_EQ(g.sound()._currentCDSound, 56);
		if (r.restarted) {
			// A frame later the clock still stands at the last note.
			EXPECT_EQ(g.run([&] { g.sound().updateMusicTimer(); }), "");
			EXPECT_EQ(TVAR(g.vm(), VAR_MUSIC_TIMER), r.timer);
		}
	}
}

TEST(QuarnSoundCD, ALoadResumesItsTrackWhereTheMusicHadGot) {
	const struct {
		const char *name;
		int version;
		uint32 features;
		byte id;
		int current;
		Sound::CDStatus saved;
		int musicTimer;
		int track, loops, start, duration;
	} rows[] = {
	    {"the current sound's resource, moved on", 5, GF_CD_AUDIO, GID_MONKEY, 12, {1, 9, 9, 9, 9}, 40, 5, 1, 200, 110},
	    {"the saved status, looping from its start", 5, GF_CD_AUDIO, GID_MONKEY, 0, {1, 7, 10, 0, 2}, 40, 7, 2, 10, 0},
	    {"floppy Loom's ripped track", 3, 0, GID_LOOM, 26, {1, 3, 0, 0, 1}, 11, 3, 1, (10 * 1160 / 204) * 75 / 10, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		CDGame g(r.version, r.features, r.id);
		std::unique_ptr<TrackFolder> folder(r.id == GID_LOOM ? new TrackFolder({"track3.wav"}) : nullptr);
		g.put(12, trackResource(5, 1, {0, 2, 0}, {0, 4, 0}));
		g.sound()._currentCDSound = (int16)r.current;
		TVAR(g.vm(), VAR_MUSIC_TIMER) = r.musicTimer;
		g.sound().resumeCD(r.saved);
		EXPECT_FALSE(g.cd().getStatus().playing) << "nothing plays before the load has ended";
		EXPECT_EQ(g.run([&] { g.sound().restoreAfterLoad(); }), "");
		const AudioCDManager::TrackStatus st = g.cd().getStatus();
		EXPECT_EQ(st.track, r.track);
		EXPECT_EQ(st.numLoops, r.loops);
		EXPECT_EQ(st.start, r.start);
		EXPECT_EQ(st.duration, r.duration);
	}
}

// The left channel the mixer gives until the CD channel has ended, at most ten seconds of it.
std::vector<int16> mixUntilSilent(CDGame &g) {
	Audio::MixerImpl &mixer = *static_cast<Audio::MixerImpl *>(g.rig.harness().system().getMixer());
	// The engine has set the music's level from settings the rig leaves empty.
	mixer.setVolumeForSoundType(Audio::Mixer::kMusicSoundType, Audio::Mixer::kMaxMixerVolume);
	std::vector<int16> left, buf(2 * 1024);
	for (int i = 0; i < 10 * 44100 / 1024 && g.sound().pollCD(); ++i) {
		mixer.mixCallback((byte *)buf.data(), (uint)(buf.size() * sizeof(int16)));
		for (size_t j = 0; j < buf.size(); j += 2)
			left.push_back(buf[j]);
	}
	return left;
}

// Sign changes in [first, first + n), zeros passed over: twice the pitch of a sine a second.
int signChanges(const std::vector<int16> &v, size_t first, size_t n) {
	int changes = 0, last = 0;
	for (size_t i = first; i < first + n && i < v.size(); ++i) {
		const int sign = v[i] > 0 ? 1 : v[i] < 0 ? -1 : 0;
		if (sign && last && sign != last)
			++changes;
		if (sign)
			last = sign;
	}
	return changes;
}

// The Monkey Island edition plays its CD tracks from its music bank, track n being the bank's
// entry n. Entry 1 holds 0.4 s at 330 Hz, then 0.6 s at 660 Hz. The bank's folder joins the
// search path once the rig's system stands: the engine indexes its banks as it is made.
TEST(QuarnSoundCD, TheSpecialEditionPlaysItsTracksFromItsMusicBank) {
	const struct {
		const char *name;
		std::vector<byte> resource;
		double seconds; // heard, loud
		int hz;         // of the first tenth of a second
	} rows[] = {
	    {"from 0:00:30 to its end", trackResource(1, 1, {0, 0, 30}, {0, 0, 0}), 0.6, 660},
	    {"its first 30 frames", trackResource(1, 1, {0, 0, 0}, {0, 0, 30}), 0.4, 330},
	    {"twice from 0:00:30", trackResource(1, 2, {0, 0, 30}, {0, 0, 0}), 1.2, 660},
	    {"a track the bank lacks", trackResource(5, 1, {0, 0, 0}, {0, 0, 0}), 0, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		std::unique_ptr<TrackFolder> bank;
		CDGame g([&] {
			bank.reset(new TrackFolder({"MusicOriginal.xwb"}, "remastered"));
			return QuarnTest::Harness::record(5, 0, Common::kPlatformDOS, GF_PAK_CONTAINER | GF_CD_AUDIO, GID_MONKEY);
		});
		g.put(12, r.resource);
		EXPECT_EQ(g.run([&] { g.sound().triggerSound(12); }), "");
		EXPECT_EQ(g.sound()._currentCDSound, 12);
		EXPECT_FALSE(g.cd().isPlaying()) << "the disc's manager is not asked";
		EXPECT_EQ(g.sound().pollCD(), r.seconds > 0);
		ASSERT_EQ(g.timer.installed.size(), 1u) << "the CD timer runs the music timer";
		for (int i = 0; i < 5; ++i)
			g.timer.tick();
		g.sound().updateMusicTimer();
		EXPECT_EQ(TVAR(g.vm(), VAR_MUSIC_TIMER), 2);

		const std::vector<int16> left = mixUntilSilent(g);
		EXPECT_FALSE(g.sound().pollCD());
		size_t first = 0, last = 0;
		for (size_t i = 0; i < left.size(); ++i)
			if (std::abs(left[i]) > 1000) {
				if (!last)
					first = i;
				last = i;
			}
		if (!r.seconds) {
			EXPECT_EQ(last, 0u) << "nothing is heard";
			continue;
		}
		// The bank's 22050 Hz doubled; a sine's loud samples end within a period of its end.
		EXPECT_NEAR((double)(last - first), 44100 * r.seconds, 44100 / 100.0);
		EXPECT_NEAR(signChanges(left, first, 4410), r.hz / 5, 3);
	}
}

} // namespace
