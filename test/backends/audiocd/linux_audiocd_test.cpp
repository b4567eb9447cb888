/*
 * These tests run LinuxAudioCDManager against a fake drive, a mixer pulled by hand and a timer
 * ticked by hand, so no real disc, sound card or clock takes part. A test scripts the drive, calls
 * openWith to store the "cdrom" setting and open the manager, then calls play and lets playOut
 * alternate mixing with read-ahead ticks. What happened is judged from the frames mixed, the frame
 * numbers the drive was asked for, its count of open descriptors and the captured warnings.
 */
#include "backends/audiocd/fake_cd_drive.h"
#include "backends/audiocd/linux/linux-audiocd.h"
#include "backends/audiocd/track_folder.h"
#include "backends/fs/temp_tree.h"

#include "common/config-manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using TestSupport::FakeDrive;
using TestSupport::ManualTimer;
using TestSupport::PulledMixer;

namespace {

class LinuxAudioCDTest : public testing::Test {
protected:
	LinuxAudioCDTest() { Common::ConfigManager::destroy(); }
	// The manager goes first, while the configuration it was opened with still exists.
	~LinuxAudioCDTest() override {
		cd.reset();
		Common::ConfigManager::destroy();
	}

	void openWith(const char *cdrom) {
		ConfMan.set("cdrom", cdrom);
		// reset builds the new manager before deleting the old one, so a test that opens
		// repeatedly and counts descriptors must empty cd itself between rounds.
		cd.reset(new LinuxAudioCDManager(FakeDrive::calls(), &pulled.mixer, &timer));
		EXPECT_TRUE(cd->open()) << "open answers true, drive or not";
	}

	// Mixes until the CD channel ends (at most limit frames), ticking the read-ahead after
	// each block; answers the frames produced.
	long playOut(long limit) {
		// One pull is 588 sample frames, a single CD frame (44100 / 75). An empty pull may just
		// mean that the read-ahead has nothing ready, so the loop gives up only after 1000 empty
		// pulls in a row. The limits passed in are multiples of 588: 10 * 44100 is exactly 750
		// pulls.
		long total = 0;
		int idle = 0;
		while (total < limit && idle < 1000 && cd->isPlaying()) {
			const int produced = pulled.pull(588);
			total += produced;
			idle = produced ? 0 : idle + 1;
			timer.tick();
		}
		return total;
	}

	TestSupport::FsLogCapture log;
	ManualTimer timer;
	PulledMixer pulled;
	FakeDrive drive;
	// Declared last and therefore destroyed first, since the manager holds pointers to the timer
	// and mixer above.
	std::unique_ptr<LinuxAudioCDManager> cd;
};

TEST_F(LinuxAudioCDTest, TheTableOfContentsIsReadInFramesWithTheLeadOutLast) {
	// The debug level is global, so it is raised just for the open that logs the table and lowered
	// again at once.
	g_debugLevel = 4;
	openWith("0");
	g_debugLevel = 0;
	ASSERT_TRUE(cd->isDriveOpen());
	EXPECT_EQ(cd->tocHeader().cdth_trk0, 1);
	EXPECT_EQ(cd->tocHeader().cdth_trk1, 3);
	ASSERT_EQ(cd->tocEntries().size(), 4u);
	// Each row is track, minute, second, frame. At 75 frames a second, track 2 starts at frame
	// 150, track 3 at 9000 and the lead-out at 9750, figures the other tests build on.
	const int expected[][4] = {{1, 0, 0, 0}, {2, 0, 2, 0}, {3, 2, 0, 0}, {CDROM_LEADOUT, 2, 10, 0}};
	for (int i = 0; i < 4; ++i) {
		const cdrom_tocentry &e = cd->tocEntries()[i];
		EXPECT_EQ(e.cdte_track, expected[i][0]);
		EXPECT_EQ(e.cdte_addr.msf.minute, expected[i][1]);
		EXPECT_EQ(e.cdte_addr.msf.second, expected[i][2]);
		EXPECT_EQ(e.cdte_addr.msf.frame, expected[i][3]);
	}
	EXPECT_TRUE(cd->tocEntries()[0].cdte_ctrl & CDROM_DATA_TRACK);
	EXPECT_THAT(log.debugLines(), Contains(testing::HasSubstr("CD: Start Track: 1, End Track 3")));

	cd->close();
	EXPECT_FALSE(cd->isDriveOpen());
	EXPECT_TRUE(cd->tocEntries().empty());
	EXPECT_EQ(drive.openFds, 0);
}

TEST_F(LinuxAudioCDTest, TheDataTrackAndTracksBeyondTheDiscAreRefused) {
	openWith("0");
	// play counts tracks from 0, so index 0 is the data track, and index 3 would land on the
	// lead-out entry, which is no track.
	const struct {
		int track;
		const char *warning;
	} rows[] = {
	    {0, "Track 0 is not audio"}, {3, "No such track 3"}, {-1, "No such track -1"}, {200, "No such track 200"}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.track);
		log.clear();
		EXPECT_FALSE(cd->play(row.track, 1, 0, 0));
		EXPECT_FALSE(cd->isPlaying());
		EXPECT_THAT(log.warnings(), ElementsAre(row.warning));
	}
	EXPECT_THAT(drive.reads(), IsEmpty());
}

TEST_F(LinuxAudioCDTest, ADiscTrackIsReadFrameByFrameInOrderAtItsAddresses) {
	openWith("0");
	// Track index 1 is the disc's second track: frames 150 to 9000.
	ASSERT_TRUE(cd->play(1, 1, 0, 75));
	EXPECT_TRUE(cd->isPlaying());
	EXPECT_EQ(cd->getStatus().track, 1);
	EXPECT_EQ(playOut(10 * 44100), 75 * 588);
	// The range seeks to its start first, which reads the track's start again.
	const std::vector<int> reads = drive.reads();
	// The search starts at the second element because the first read is frame 150 too. Without a
	// second 150, restart equals reads.size() and the next assertion stops the test.
	const size_t restart = std::find(reads.begin() + 1, reads.end(), 150) - reads.begin();
	ASSERT_LT(restart, reads.size());
	EXPECT_GE(reads.size() - restart, 75u);
	EXPECT_LE(reads.size() - restart, 150u) << "at most a second read ahead of the range";
	for (size_t i = restart; i < reads.size(); ++i)
		ASSERT_EQ(reads[i], 150 + (int)(i - restart)) << i;

	// From the third track at 2 seconds: MSF 02:02:00 onward, the minute boundary crossed.
	drive.framesRead.clear();
	// Start 150 is relative to the track: 9000 + 150 = 9150 frames, or 122 seconds. The last of
	// the 30 frames is 9179.
	ASSERT_TRUE(cd->play(2, 1, 150, 30));
	EXPECT_EQ(drive.reads().front(), 9000) << "the stream reads from the track's start";
	EXPECT_EQ(playOut(10 * 44100), 30 * 588);
	EXPECT_THAT(drive.reads(), Contains(9150 + 29));
	EXPECT_FALSE(cd->isPlaying());
}

TEST_F(LinuxAudioCDTest, NoLoopsFromTheStartStillPlaysTheDiscOnceAndFilesWin) {
	openWith("0");
	ASSERT_TRUE(cd->play(1, 0, 0, 10));
	EXPECT_EQ(playOut(10 * 44100), 10 * 588);

	TestSupport::TrackFolder folder;
	if (!TestSupport::requireTool("sox"))
		GTEST_SKIP() << "sox is not installed";
	// The file's number matches the play index, not the disc's own track number, so "track1.wav"
	// replaces the track that starts at frame 150.
	ASSERT_TRUE(folder.addTone("track1.wav", 1, 441));
	drive.framesRead.clear();
	ASSERT_TRUE(cd->play(1, 1, 0, 0));
	EXPECT_THAT(drive.reads(), IsEmpty()) << "the track file plays, not the disc";
	EXPECT_EQ(playOut(10 * 44100), 44100);
	EXPECT_TRUE(cd->play(1, 1, 0, 0, true)) << "emulated play uses files too";
	cd->stop();
	EXPECT_FALSE(cd->play(2, 1, 0, 0, true)) << "but never the disc";
}

TEST_F(LinuxAudioCDTest, AReadFailureMidTrackWarnsAndEndsTheChannel) {
	openWith("0");
	// Frames 150 to 249 succeed and 250 fails. The expected length is 101 * 588 = 59388, far below
	// the limit, so the failure ends playback and not the cap.
	drive.failFrom = 150 + 100;
	ASSERT_TRUE(cd->play(1, 1, 0, 0));
	EXPECT_EQ(playOut(20 * 44100), 101 * 588) << "the silent first frame and 100 read";
	cd->update();
	EXPECT_FALSE(cd->isPlaying());
	EXPECT_THAT(log.warnings(), ElementsAre("Failed to CD read audio: Input/output error", "Failed to read CD audio"));
}

TEST_F(LinuxAudioCDTest, SeekingALoopedDiscTrackRereadsFromItsStart) {
	openWith("0");
	// The range is disc frames 225 to 239, played twice. Seeing both ends twice in the reads shows
	// that the second pass goes back to the disc.
	ASSERT_TRUE(cd->play(1, 2, 75, 15));
	EXPECT_EQ(playOut(10 * 44100), 2 * 15 * 588);
	const std::vector<int> reads = drive.reads();
	EXPECT_EQ(std::count(reads.begin(), reads.end(), 150 + 75), 2) << "read once a pass";
	EXPECT_EQ(std::count(reads.begin(), reads.end(), 150 + 89), 2);
}

TEST_F(LinuxAudioCDTest, TheCdromSettingPicksADriveOnlyWhenItIsOne) {
	// The game's folder lies on the drive at /dev/sr1, which is found first; /dev/cdrom second.
	drive.devices["/dev/sr1"] = makedev(11, 1);
	drive.devices["/dev/block/11:1"] = makedev(11, 1);
	drive.isCD[makedev(11, 1)] = true;
	drive.devices["/dev/sda"] = makedev(11, 5); // a disk: no answer to the CD query
	drive.devices["/dev/block/11:5"] = makedev(11, 5);
	drive.folders["/game"] = makedev(11, 1);
	drive.folders["/home/game"] = makedev(11, 5);
	// A number picks a drive by position, with the drive under the game's folder counted first.
	// Other text is taken as a device or as a folder lying on one. Trailing letters, negative
	// numbers and numbers too large to hold leave the drive closed.
	const struct {
		const char *cdrom;
		const char *path; // the game's folder, or null
		const char *opened;
	} rows[] = {
	    {"0", nullptr, "/dev/cdrom"},
	    {"0", "/game", "/dev/block/11:1"},
	    {"1", "/game", "/dev/cdrom"},
	    {"0x1", "/game", "/dev/cdrom"},
	    {"2", "/game", nullptr},
	    {"-1", "/game", nullptr},
	    {"/dev/sr1", nullptr, "/dev/sr1"},
	    {"/game", nullptr, "/dev/block/11:1"},
	    {"/dev/sda", nullptr, nullptr},
	    {"0", "/home/game", "/dev/cdrom"},
	    {"", nullptr, nullptr},
	    {"abc", nullptr, nullptr},
	    {"1abc", nullptr, nullptr},
	    {"/dev/null", nullptr, nullptr},
	    {"/etc/hostname", nullptr, nullptr},
	    {"99999999999999999999", nullptr, nullptr},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::string(row.cdrom) + " " + (row.path ? row.path : "-"));
		// The path stays in the configuration between rows, so rows without one must remove it.
		ConfMan.removeKey("path", ConfMan.kApplicationDomain);
		if (row.path)
			ConfMan.set("path", row.path);
		drive.opened.clear();
		openWith(row.cdrom);
		EXPECT_EQ(cd->isDriveOpen(), row.opened != nullptr);
		// The last open counts, as other candidates may have been opened and rejected before it.
		if (row.opened)
			EXPECT_EQ(drive.opened.back(), row.opened);
		// Only block devices are ever opened: never /dev/null or a plain file.
		EXPECT_THAT(drive.opened, Not(Contains("/dev/null")));
		EXPECT_THAT(drive.opened, Not(Contains("/etc/hostname")));
		cd.reset();
		EXPECT_EQ(drive.openFds, 0);
	}
}

TEST_F(LinuxAudioCDTest, AnUnreadableTableOfContentsLeavesNoDriveOpen) {
	drive.failToc = true;
	// open still answers true here. The failure shows in isDriveOpen and in the descriptor having
	// been given back.
	openWith("0");
	EXPECT_FALSE(cd->isDriveOpen());
	EXPECT_EQ(drive.openFds, 0);
	EXPECT_FALSE(cd->play(1, 1, 0, 0));
}

TEST_F(LinuxAudioCDTest, AfterCloseOnlyTrackFilesPlay) {
	openWith("0");
	ASSERT_TRUE(cd->play(1, 1, 0, 0));
	cd->close();
	EXPECT_FALSE(cd->isPlaying());
	EXPECT_EQ(drive.openFds, 0);
	drive.framesRead.clear();
	EXPECT_FALSE(cd->play(1, 1, 0, 0));
	// Ticks after close would drive any read-ahead still registered, which would show up as new
	// reads.
	timer.tick(10);
	EXPECT_THAT(drive.reads(), IsEmpty()) << "the stopped stream no longer reads";
}

} // namespace
