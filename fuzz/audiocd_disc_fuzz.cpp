// A disc whose table of contents and raw frames come from the input, behind the CD
// manager's system calls: opening it, playing any track with any range and mixing a few
// seconds never crashes and never reads outside a frame.
#include "audio/mixer.h"
#include "backends/audiocd/audiocd-stream.h"
#include "backends/audiocd/linux/linux-audiocd.h"
#include "backends/timer/default/default-timer.h"
#include "common/config-manager.h"
#include "fuzz/support/fuzz_script.h"
#include "support/fuzz_system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace {

const uint8_t *g_data;
size_t g_size;

uint8_t byteAt(size_t i) {
	return g_size ? g_data[i % g_size] : 0;
}

int fakeOpen(const char *path, int) {
	if (strcmp(path, "/dev/cdrom") != 0) {
		errno = ENOENT;
		return -1;
	}
	return 1000;
}

int fakeClose(int) {
	return 0;
}

int fakeStat(const char *path, struct stat *st) {
	memset(st, 0, sizeof(*st));
	if (strcmp(path, "/dev/cdrom") != 0) {
		errno = ENOENT;
		return -1;
	}
	st->st_mode = S_IFBLK | 0660;
	st->st_rdev = makedev(11, 0);
	return 0;
}

int fakeFstat(int, struct stat *st) {
	return fakeStat("/dev/cdrom", st);
}

// Bytes 0 and 1: first and last track; from byte 8, four bytes an entry: control, minute,
// second, frame; a frame's bytes start at its number's offset, and fail when byte 2 says so.
int fakeIoctl(int, unsigned long request, void *arg) {
	switch (request) {
		case CDROM_GET_CAPABILITY:
			return 0;
		case CDROMREADTOCHDR: {
			cdrom_tochdr *hdr = (cdrom_tochdr *)arg;
			hdr->cdth_trk0 = byteAt(0) % 8;
			hdr->cdth_trk1 = byteAt(1) % 12;
			return 0;
		}
		case CDROMREADTOCENTRY: {
			cdrom_tocentry *entry = (cdrom_tocentry *)arg;
			const size_t at = 8 + 4 * (entry->cdte_track == CDROM_LEADOUT ? 12 : entry->cdte_track);
			entry->cdte_ctrl = byteAt(at) & 0x0f;
			entry->cdte_addr.msf.minute = byteAt(at + 1);
			entry->cdte_addr.msf.second = byteAt(at + 2);
			entry->cdte_addr.msf.frame = byteAt(at + 3);
			return 0;
		}
		case CDROMREADRAW: {
			const cdrom_msf *msf = (const cdrom_msf *)arg;
			const int frame = msf->cdmsf_min0 * 4500 + msf->cdmsf_sec0 * 75 + msf->cdmsf_frame0;
			if ((byteAt(2) & 0x80) && frame % 64 == byteAt(3) % 64) {
				errno = EIO;
				return -1;
			}
			uint8_t *out = (uint8_t *)arg;
			for (int i = 0; i < CD_FRAMESIZE_RAW; ++i)
				out[i] = byteAt((size_t)frame + (size_t)i);
			return 0;
		}
		default:
			errno = EINVAL;
			return -1;
	}
}

const CDDriveCalls kCalls = {fakeOpen, fakeClose, fakeIoctl, fakeStat, fakeFstat};

class FuzzTimer : public DefaultTimerManager {
public:
	void tick(uint32 now) { runDue(now); }
};

uint32 stillClock() {
	return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	if (size < 64)
		return 0;
	g_data = input;
	g_size = size;
	FuzzSupport::Script script = {input + 4, 4};
	ConfMan.set("cdrom", "0");
	{
		Audio::MixerImpl mixer(44100, true, 1024, 2, true, stillClock);
		mixer.setReady(true);
		FuzzTimer timer;
		LinuxAudioCDManager cd(kCalls, &mixer, &timer);
		cd.open();
		const int track = (int8)script.next() % 16;
		const int loops = (int8)script.next() % 4;
		const int start = script.next() * 10;
		const int duration = script.next() * 3;
		cd.play(track, loops, start, duration);
		std::vector<int16> buffer(2048 + 8);
		uint32 now = 0;
		for (int round = 0; round < 150 && cd.isPlaying(); ++round) {
			buffer[2048] = 0x5A5A;
			mixer.mixCallback((byte *)buffer.data(), 2048 * sizeof(int16));
			FUZZ_CHECK(buffer[2048] == 0x5A5A);
			now += 11;
			timer.tick(now);
		}
		cd.update();
	}
	return 0;
}
