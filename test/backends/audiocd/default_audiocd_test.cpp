/*
 * Plays track files through DefaultAudioCDManager and measures what leaves the mixer. All tests
 * but the last pull a mixer by hand and judge length, pitch or status; the last sends a track
 * through SDL's disk driver and measures the written file with sox. Where several files could
 * play, the pitch heard tells which one did. Starts and durations are in CD frames, 75 a second,
 * but pulled lengths are in sample pairs, 44100 a second, so a CD frame is 588 pairs.
 */
#include "backends/audiocd/default/default-audiocd.h"
#include "backends/audiocd/track_folder.h"
#include "backends/mixer/sdl/sdl-mixer.h"
#include "backends/watched_stream.h"
#include "support/audio/zero_crossings.h"
#include "support/log_capture.h"

#include "common/config-manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using testing::Contains;
using testing::HasSubstr;
using TestSupport::PulledMixer;
using TestSupport::TrackFolder;

namespace {

bool haveTools() {
	return TestSupport::requireTool("sox") && TestSupport::requireTool("ffmpeg");
}

class DefaultAudioCDTest : public testing::Test {
protected:
	DefaultAudioCDTest() : cd(&pulled.mixer) {}
	void SetUp() override {
		if (!haveTools())
			GTEST_SKIP() << "sox or ffmpeg is not installed";
	}

	// The pitch of the next quarter second of the CD channel.
	double pitch() {
		std::vector<int16> out;
		// Pulling uses the audio up: a drain after this finds 11025 sample pairs less. out holds
		// both channels interleaved, hence the half below.
		pulled.pull(11025, &out);
		return TestSupport::crossingsHz(out, 0, out.size() / 2, 44100);
	}

	TestSupport::FsLogCapture log;
	TrackFolder folder;
	// Must stay declared before cd, which is built on its mixer: it is then constructed before cd
	// and destroyed after it.
	PulledMixer pulled;
	DefaultAudioCDManager cd;
};

TEST_F(DefaultAudioCDTest, TrackFilesAreFoundByEveryNameInOrder) {
	// Each tone tells which file played; the first listed name is the one expected.
	const struct {
		int track;
		std::vector<std::string> files; // the first is expected to play
	} rows[] = {
	    {5, {"track5.m4a", "track5.wav", "track05.wav"}},
	    {5, {"track5.wav", "track05.m4a"}},
	    {5, {"track05.m4a", "track_5.m4a"}},
	    {5, {"track05.wav", "track_5.m4a"}},
	    {5, {"track_5.m4a", "track_05.wav"}},
	    {5, {"track_5.wav", "track_05.m4a"}},
	    {5, {"track_05.m4a"}},
	    {5, {"track_05.wav"}},
	    {12, {"track12.wav", "track_12.m4a"}},
	    {12, {"track_12.m4a"}},
	};
	// The rows rank the spellings: track5, track05, track_5, track_05. Track 12 has just two,
	// since padding to two digits changes nothing.
	for (const auto &row : rows) {
		SCOPED_TRACE(row.files[0]);
		// Row 2 expects track5.wav, which track5.m4a from row 1 would beat, so a row needs a
		// folder of its own.
		TrackFolder own;
		// The other files sound two octaves higher, at 1764 Hz, far outside the 3 percent (about
		// 13 Hz) allowed around 441.
		for (size_t i = 0; i < row.files.size(); ++i)
			ASSERT_TRUE(own.addTone(row.files[i], 0.5, i == 0 ? 441 : 1764));

		EXPECT_TRUE(cd.hasTrackFiles(row.track));
		EXPECT_FALSE(cd.hasTrackFiles(row.track + 1));
		ASSERT_TRUE(cd.play(row.track, 1, 0, 0));
		EXPECT_TRUE(cd.isPlaying());
		EXPECT_NEAR(pitch(), 441, 441 * 0.03);
		cd.stop();
		EXPECT_FALSE(cd.isPlaying());
	}
}

TEST_F(DefaultAudioCDTest, LoopCountsPlayTheRangeThatOftenAndEndlessBelowOne) {
	ASSERT_TRUE(folder.addTone("track2.wav", 2, 441));
	const struct {
		int numLoops;
		long frames; // -1: still playing after ten passes
	} rows[] = {{0, 44100}, {1, 44100}, {2, 88200}, {3, 132300}, {-1, -1}, {-7, -1}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.numLoops);
		// From second 1 to the end: one second a pass.
		ASSERT_TRUE(cd.play(2, row.numLoops, 75, 0));
		// The limit lies 1024 pairs beyond ten one-second passes, so an endless loop gets past
		// 441000, while the counted ones end by themselves, the longest after 132300.
		const long played = pulled.drain(10 * 44100 + 1024);
		if (row.frames < 0) {
			EXPECT_GT(played, 10 * 44100);
			EXPECT_TRUE(cd.isPlaying());
		} else {
			EXPECT_EQ(played, row.frames);
			cd.update();
			EXPECT_FALSE(cd.isPlaying());
			EXPECT_FALSE(cd.getStatus().playing);
		}
		EXPECT_EQ(cd.getStatus().numLoops, row.numLoops);
		cd.stop();
	}
}

TEST_F(DefaultAudioCDTest, NoLoopsFromTheStartPlaysNothingAndStopsTheTrack) {
	ASSERT_TRUE(folder.addTone("track2.wav", 1, 441));
	ASSERT_TRUE(cd.play(2, 1, 0, 0));
	// With a start of 0, a count of 0 plays nothing, whereas with the start of 75 in the loop test
	// it plays one pass. The call returns false and still ends the track already playing.
	EXPECT_FALSE(cd.play(2, 0, 0, 0));
	EXPECT_FALSE(cd.isPlaying());
	EXPECT_EQ(pulled.drain(44100), 0);
}

TEST_F(DefaultAudioCDTest, StartAndDurationCutTheTrackInFrames) {
	ASSERT_TRUE(folder.addTone("track3.wav", 16, 441));
	ASSERT_TRUE(cd.play(3, 1, 750, 375));
	const AudioCDManager::TrackStatus status = cd.getStatus();
	EXPECT_TRUE(status.playing);
	EXPECT_EQ(status.track, 3);
	EXPECT_EQ(status.start, 750);
	EXPECT_EQ(status.duration, 375);
	// 750 / 75 is second 10 and 375 / 75 is five seconds. The file runs to second 16 and the limit
	// is 20 seconds, so an ignored duration would show as six seconds.
	EXPECT_EQ(pulled.drain(20 * 44100), 5 * 44100) << "seconds 10 to 15";
}

TEST_F(DefaultAudioCDTest, AStartAtOrAfterTheEndPlaysNothing) {
	// Two seconds are 150 frames, numbered 0 to 149, so the first row starts exactly at the end.
	ASSERT_TRUE(folder.addTone("track4.wav", 2, 441));
	// The last rows overflow start + duration as ints.
	const struct { int start, duration; } rows[] = {{150, 0}, {300, 0}, {150, 75}, {INT_MAX, 75}, {INT_MAX, INT_MAX}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.start);
		log.clear();
		EXPECT_FALSE(cd.play(4, 1, row.start, row.duration));
		EXPECT_FALSE(cd.isPlaying());
		EXPECT_THAT(log.warnings(), Contains(HasSubstr("makeLoopingAudioStream: start (")));
	}
	EXPECT_EQ(pulled.drain(44100), 0);
}

TEST_F(DefaultAudioCDTest, VolumeAndBalanceReachThePlayingChannel) {
	ASSERT_TRUE(folder.addTone("track1.wav", 1, 441));
	// Set while nothing plays, these values must carry over to the track started next; the second
	// pair changes them during playback.
	cd.setVolume(100);
	cd.setBalance(-50);
	ASSERT_TRUE(cd.play(1, 1, 0, 0));
	EXPECT_EQ(cd.getStatus().volume, 100);
	EXPECT_EQ(cd.getStatus().balance, -50);
	cd.setVolume(30);
	cd.setBalance(20);
	std::vector<int16> out;
	pulled.pull(1024, &out);
	EXPECT_EQ(cd.getStatus().volume, 30);
	EXPECT_EQ(cd.getStatus().balance, 20);
}

TEST_F(DefaultAudioCDTest, BrokenTrackFilesNeverPlay) {
	ASSERT_TRUE(folder.addTone("whole.wav", 1, 441));
	std::string wav;
	{
		FILE *f = fopen(folder.path("whole.wav").c_str(), "rb");
		ASSERT_NE(f, nullptr);
		std::vector<char> bytes(1 << 20);
		wav.assign(bytes.data(), fread(bytes.data(), 1, bytes.size(), f));
		fclose(f);
	}
	folder.addBytes("track6.wav", wav.substr(0, 30)); // cut inside the header
	folder.addBytes("track7.wav", "no sound in here, only text\n");
	folder.addBytes("track8.m4a", std::string(200, '\0'));
	for (int track : {6, 7, 8}) {
		SCOPED_TRACE(track);
		EXPECT_TRUE(cd.hasTrackFiles(track)) << "the file is there";
		EXPECT_FALSE(cd.play(track, 1, 0, 0));
		EXPECT_FALSE(cd.isPlaying());
	}
	EXPECT_FALSE(cd.play(9, 1, 0, 0)) << "no file at all";

	// A whole header over a tenth of the second it announces: what is there plays, then ends.
	folder.addBytes("track10.wav", wav.substr(0, 44 + 4410 * 4));
	// Refusing the file is accepted as well as playing it. 4410 * 4 bytes hold 4410 sample pairs,
	// so playback may not run longer than that, whatever length the header gives.
	if (cd.play(10, 1, 0, 0))
		EXPECT_LE(pulled.drain(10 * 44100), 4410);
	EXPECT_FALSE(cd.isPlaying());
}

TEST_F(DefaultAudioCDTest, ACueSheetPlaysTheTrackHoldingTheFrame) {
	ASSERT_TRUE(folder.addTone("track1.wav", 1, 1764));
	ASSERT_TRUE(folder.addTone("track2.wav", 6, 441));
	// Track 2 starts (index 1) at 00:10:00 = frame 750 after a pregap from 00:08:00.
	folder.addBytes("game.cue", "FILE \"game.bin\" BINARY\n"
	                            "  TRACK 01 MODE1/2352\n"
	                            "    INDEX 01 00:00:00\n"
	                            "  TRACK 02 AUDIO\n"
	                            "    INDEX 00 00:08:00\n"
	                            "    INDEX 01 00:10:00\n"
	                            "  TRACK 03 AUDIO\n"
	                            "    INDEX 01 00:20:00\n");
	folder.addBytes("index2.cue", "FILE \"game.bin\" BINARY\n"
	                              "  TRACK 01 AUDIO\n"
	                              "    INDEX 02 00:20:00\n");
	folder.addBytes("noindex.cue", "FILE \"game.bin\" BINARY\n"
	                               "  TRACK 01 AUDIO\n");

	// Frame 900 is two seconds into track 2 counted from its pregap, index 0.
	ASSERT_TRUE(cd.playFromCueSheet(900, 1, 0, false, Audio::Mixer::kMusicSoundType, "game.cue"));
	EXPECT_THAT(log.warnings(), Contains(std::string("Playing from frame 900")));
	EXPECT_EQ(cd.getStatus().track, 2);
	// Index 0 of track 2 is at 8 * 75 = 600, so the start is 900 - 600 = 300, second 4 of the
	// six-second file. Counted from index 1 it would be 150.
	EXPECT_EQ(cd.getStatus().start, 300);
	EXPECT_NEAR(pitch(), 441, 441 * 0.03);
	EXPECT_EQ(pulled.drain(10 * 44100), 2 * 44100 - 11025) << "seconds 4 to 6 of the file";

	// Frame 1600 lies past the sheet's sole index at 20 * 75 = 1500, but an index 2 gives no start
	// to count from.
	EXPECT_FALSE(cd.playFromCueSheet(1600, 1, 0, false, Audio::Mixer::kMusicSoundType, "index2.cue"))
	    << "the track has neither index 0 nor 1";
	EXPECT_FALSE(cd.playFromCueSheet(10, 1, 0, false, Audio::Mixer::kMusicSoundType, "noindex.cue"));
	EXPECT_THAT(log.warnings(), Contains(std::string("Unable to locate track for frame 10")));
	EXPECT_FALSE(cd.playFromCueSheet(10, 1, 0, false, Audio::Mixer::kMusicSoundType, "missing.cue"));
	EXPECT_FALSE(cd.isPlaying());
}

// sox's length and pitch of the raw stereo file, silence trimmed at both ends.
void soxLengthAndPitch(const std::string &file, double *seconds, double *hz) {
	// The command keeps the left channel, cuts the leading silence, reverses the sound to cut the
	// trailing silence the same way, and turns it back. stat reports on stderr, hence the
	// redirection.
	std::string output;
	TestSupport::runTool("sox -t raw -r 44100 -e signed -b 16 -c 2 " + TestSupport::shellQuote(file) +
	                         " -n remix 1 silence 1 0.001 1% reverse silence 1 0.001 1% reverse stat 2>&1",
	                     &output);
	*seconds = *hz = -1;
	// A result stays -1 if sox prints no such line, which then fails the caller's comparison. 17
	// and 18 are the lengths of the two labels.
	for (const std::string &line : TestSupport::splitLines(output)) {
		if (line.rfind("Length (seconds):", 0) == 0)
			*seconds = atof(line.c_str() + 17);
		else if (line.rfind("Rough   frequency:", 0) == 0)
			*hz = atof(line.c_str() + 18);
	}
}

TEST_F(DefaultAudioCDTest, ATrackRangePlaysThroughTheDiskDevice) {
	ASSERT_TRUE(folder.addTone("track3.wav", 16, 441));
	TestSupport::TempFile output("", ".raw");
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", output.path().c_str(), 1);
	setenv("SDL_DISKAUDIODELAY", "0", 1);
	{
		SdlMixerManager manager;
		manager.init();
		ASSERT_NE(manager.getMixer(), nullptr);
		ASSERT_TRUE(manager.openAudio());
		DefaultAudioCDManager sdlCD(manager.getMixer());
		// The track starts first: the disk driver mixes as fast as it can, so silence started
		// before it could run out while the track still played.
		ASSERT_TRUE(sdlCD.play(3, 1, 750, 375));
		// Silence beside the track, longer than it and watched: once it was taken, the track
		// played out.
		const size_t watch = 6 * 44100 * 2;
		// 6 * 44100 * 2 = 529200 samples are six seconds of stereo, one more than the track lasts.
		// The extra silence in the file doesn't disturb the measured length, as sox trims it.
		TestSupport::WatchedStream *clock =
		    new TestSupport::WatchedStream(std::vector<int16_t>(watch, 0), 44100, true, watch);
		Audio::SoundHandle handle;
		manager.getMixer()->playStream(Audio::Mixer::kPlainSoundType, &handle, clock, -1,
		                               Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::NO, false, false);
		EXPECT_TRUE(clock->waitUntilReached());
		sdlCD.stop();
		// With DisposeAfterUse::NO the stream still belongs to the test, so it has to leave the
		// mixer before it is deleted.
		manager.getMixer()->stopHandle(handle);
		manager.suspendAudio();
		delete clock;
	}
	unsetenv("SDL_DISKAUDIODELAY");
	// The environment outlives this test, so the driver is switched to dummy for whatever opens
	// audio later in the process.
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	double seconds, hz;
	soxLengthAndPitch(output.path(), &seconds, &hz);
	EXPECT_NEAR(seconds, 5.0, 0.01);
	EXPECT_NEAR(hz, 441, 441 * 0.03);
}

} // namespace
