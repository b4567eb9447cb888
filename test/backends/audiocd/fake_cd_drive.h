#ifndef TEST_BACKENDS_AUDIOCD_FAKE_CD_DRIVE_H
#define TEST_BACKENDS_AUDIOCD_FAKE_CD_DRIVE_H

// A disc behind the CD manager's table of system calls: block devices by path, a table of
// contents, frames whose right channel carries their own frame number and whose left one a
// sine running over the whole disc, a read that fails from a chosen frame on, and a gate
// that holds reads back, for a slow drive.

#include "backends/audiocd/audiocd-stream.h"
#include "backends/audiocd/linux/linux-cdrom-calls.h"
#include "backends/timer/default/default-timer.h"
#include "support/test_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <vector>

namespace TestSupport {

// The samples of absolute frame f of the disc.
inline void fakeDiscFrame(int f, int16 *samples) {
	for (int i = 0; i < AudioCD::kSamplesPerFrame / 2; ++i) {
		const long t = (long)f * (AudioCD::kSamplesPerFrame / 2) + i;
		samples[2 * i] = (int16)lrint(10000 * sin(2 * M_PI * 441 * t / 44100.0));
		samples[2 * i + 1] = (int16)(f & 0x7fff);
	}
}

struct FakeTrack {
	int startFrame;
	bool data;
};

class FakeDrive {
public:
	// The disc; the lead-out follows the last track.
	std::vector<FakeTrack> tracks = {{0, true}, {150, false}, {9000, false}};
	int leadOut = 9750;
	int firstTrackNumber = 1;
	int failFrom = -1;    // reads of this frame and later fail with EIO
	bool failToc = false; // the header request fails
	// Block devices: path -> device number; one more path may stand for the same device.
	std::map<std::string, dev_t> devices = {{"/dev/cdrom", makedev(11, 0)}};
	std::map<dev_t, bool> isCD = {{makedev(11, 0), true}};
	// Folders on a device: path -> the device that holds it.
	std::map<std::string, dev_t> folders;

	// What happened, under the lock.
	std::vector<std::string> opened;
	std::vector<int> framesRead; // absolute frames, in order of the requests
	int openFds = 0;

	FakeDrive() { current() = this; }
	~FakeDrive() { current() = nullptr; }

	static FakeDrive *&current() {
		static FakeDrive *drive = nullptr;
		return drive;
	}

	static const CDDriveCalls &calls() {
		static const CDDriveCalls table = {fakeOpen, fakeClose, fakeIoctl, fakeStat, fakeFstat};
		return table;
	}

	// Holds every read back until released (a slow drive); answers when a read waits.
	void closeGate() {
		std::lock_guard<std::mutex> guard(lock);
		gateOpen = false;
	}
	void openGate() {
		std::lock_guard<std::mutex> guard(lock);
		gateOpen = true;
		changed.notify_all();
	}
	bool waitUntilAReadWaits() {
		std::unique_lock<std::mutex> guard(lock);
		return changed.wait_for(guard, std::chrono::seconds(60), [this] { return readsWaiting > 0; });
	}
	bool waitForReads(size_t n) {
		std::unique_lock<std::mutex> guard(lock);
		return changed.wait_for(guard, std::chrono::seconds(60), [&] { return framesRead.size() >= n; });
	}
	std::vector<int> reads() {
		std::lock_guard<std::mutex> guard(lock);
		return framesRead;
	}

	std::mutex lock;
	std::condition_variable changed;
	bool gateOpen = true;
	int readsWaiting = 0;

private:
	// Descriptors are 1000 + the device's minor number.
	static int fakeOpen(const char *path, int flags) {
		FakeDrive *d = current();
		std::lock_guard<std::mutex> guard(d->lock);
		d->opened.push_back(path);
		const auto it = d->devices.find(path);
		EXPECT_EQ(flags & (O_ACCMODE | O_NONBLOCK | O_CLOEXEC), O_RDONLY | O_NONBLOCK | O_CLOEXEC) << path;
		if (it == d->devices.end()) {
			errno = ENOENT;
			return -1;
		}
		++d->openFds;
		return 1000 + (int)minor(it->second);
	}
	static int fakeClose(int) {
		FakeDrive *d = current();
		std::lock_guard<std::mutex> guard(d->lock);
		--d->openFds;
		return 0;
	}
	static dev_t deviceOf(int fd) { return makedev(11, (unsigned)(fd - 1000)); }
	static int fakeStat(const char *path, struct stat *st) {
		FakeDrive *d = current();
		std::lock_guard<std::mutex> guard(d->lock);
		const auto folder = d->folders.find(path);
		if (folder != d->folders.end()) {
			memset(st, 0, sizeof(*st));
			st->st_mode = S_IFDIR | 0755;
			st->st_dev = folder->second;
			return 0;
		}
		const auto it = d->devices.find(path);
		if (it == d->devices.end())
			return ::stat(path, st);
		memset(st, 0, sizeof(*st));
		st->st_mode = S_IFBLK | 0660;
		st->st_rdev = it->second;
		return 0;
	}
	static int fakeFstat(int fd, struct stat *st) {
		memset(st, 0, sizeof(*st));
		st->st_mode = S_IFBLK | 0660;
		st->st_rdev = deviceOf(fd);
		return 0;
	}
	static void toMsf(int frame, cdrom_msf0 *msf) {
		msf->minute = (__u8)(frame / 4500);
		msf->second = (__u8)(frame / 75 % 60);
		msf->frame = (__u8)(frame % 75);
	}
	static int fakeIoctl(int fd, unsigned long request, void *arg) {
		FakeDrive *d = current();
		std::unique_lock<std::mutex> guard(d->lock);
		if (!d->isCD[deviceOf(fd)]) {
			errno = ENOTTY;
			return -1;
		}
		switch (request) {
			case CDROM_GET_CAPABILITY:
				return CDC_PLAY_AUDIO;
			case CDROMREADTOCHDR: {
				if (d->failToc) {
					errno = EIO;
					return -1;
				}
				cdrom_tochdr *hdr = (cdrom_tochdr *)arg;
				hdr->cdth_trk0 = (__u8)d->firstTrackNumber;
				hdr->cdth_trk1 = (__u8)(d->firstTrackNumber + d->tracks.size() - 1);
				return 0;
			}
			case CDROMREADTOCENTRY: {
				cdrom_tocentry *entry = (cdrom_tocentry *)arg;
				EXPECT_EQ(entry->cdte_format, CDROM_MSF);
				int frame;
				bool data = false;
				if (entry->cdte_track == CDROM_LEADOUT) {
					frame = d->leadOut;
				} else {
					const int index = entry->cdte_track - d->firstTrackNumber;
					if (index < 0 || index >= (int)d->tracks.size()) {
						errno = EINVAL;
						return -1;
					}
					frame = d->tracks[index].startFrame;
					data = d->tracks[index].data;
				}
				entry->cdte_ctrl = data ? CDROM_DATA_TRACK : 0;
				toMsf(frame, &entry->cdte_addr.msf);
				return 0;
			}
			case CDROMREADRAW: {
				const cdrom_msf *msf = (const cdrom_msf *)arg;
				const int frame = msf->cdmsf_min0 * 4500 + msf->cdmsf_sec0 * 75 + msf->cdmsf_frame0;
				++d->readsWaiting;
				d->changed.notify_all();
				d->changed.wait(guard, [d] { return d->gateOpen; });
				--d->readsWaiting;
				if (d->failFrom >= 0 && frame >= d->failFrom) {
					errno = EIO;
					return -1;
				}
				d->framesRead.push_back(frame);
				d->changed.notify_all();
				fakeDiscFrame(frame, (int16 *)arg);
				return 0;
			}
			default:
				errno = EINVAL;
				return -1;
		}
	}
};

// A timer manager whose ticks the test gives: each moves the test clock by 10 ms and runs
// what is due.
class ManualTimer : public DefaultTimerManager {
public:
	void tick(int times = 1) {
		for (int i = 0; i < times; ++i) {
			TestSystem *system = static_cast<TestSystem *>(g_system);
			system->advanceMillis(10);
			runDue(system->getMillis() + 1);
		}
	}
};

} // namespace TestSupport

#endif
