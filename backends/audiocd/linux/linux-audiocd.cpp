#include "backends/audiocd/linux/linux-audiocd.h"

#include "backends/audiocd/audiocd-stream.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const int kDriveFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

int msfToFrame(const cdrom_msf0 &msf) {
	return msf.minute * 4500 + msf.second * AudioCD::kFramesPerSecond + msf.frame;
}

// One track of the disc in the drive; the descriptor is the manager's, which stops and
// reaps every stream of it before it closes the drive.
class LinuxCDTrackSource : public AudioCD::TrackSource {
public:
	LinuxCDTrackSource(const CDDriveCalls &calls, int drive, const cdrom_tocentry &startEntry,
	                   const cdrom_tocentry &endEntry)
	    : _calls(calls), _drive(drive), _startEntry(startEntry), _endEntry(endEntry) {}

	int firstFrame() const override { return msfToFrame(_startEntry.cdte_addr.msf); }
	int endFrame() const override { return msfToFrame(_endEntry.cdte_addr.msf); }

	bool readRawFrame(int frame, int16 *buffer) override {
		union {
			cdrom_msf msf;
			char data[CD_FRAMESIZE_RAW];
		} request;
		memset(&request, 0, sizeof(request));
		request.msf.cdmsf_min0 = (__u8)(frame / 4500);
		request.msf.cdmsf_sec0 = (__u8)(frame / 75 - (frame / 4500) * 60);
		request.msf.cdmsf_frame0 = (__u8)(frame % 75);
		if (_calls.ioctl(_drive, CDROMREADRAW, &request) < 0) {
			char text[256];
			warning("Failed to CD read audio: %s", strerror_r(errno, text, sizeof(text)));
			return false;
		}
		// Little-endian samples, left and right interleaved, as the drive gives them.
		memcpy(buffer, request.data, CD_FRAMESIZE_RAW);
		return true;
	}

private:
	const CDDriveCalls &_calls;
	int _drive;
	cdrom_tocentry _startEntry, _endEntry; // copies: the table of contents may go first
};

} // namespace

class LinuxAudioCDStream : public AudioCDStream {
public:
	LinuxAudioCDStream(const CDDriveCalls &calls, int drive, const cdrom_tocentry &startEntry,
	                   const cdrom_tocentry &endEntry, Common::TimerManager *timer)
	    : AudioCDStream(new LinuxCDTrackSource(calls, drive, startEntry, endEntry), timer) {}
};

LinuxAudioCDManager::LinuxAudioCDManager(const CDDriveCalls &calls, Audio::Mixer *mixer, Common::TimerManager *timer)
    : DefaultAudioCDManager(mixer), _calls(calls), _timer(timer), _driveFd(-1) {
	memset(&_tocHeader, 0, sizeof(_tocHeader));
}

LinuxAudioCDManager::~LinuxAudioCDManager() {
	close();
}

bool LinuxAudioCDManager::open() {
	close();
	if (!openConfiguredDrive())
		DefaultAudioCDManager::open();
	// Without a drive, track files still play.
	return true;
}

void LinuxAudioCDManager::close() {
	DefaultAudioCDManager::close();
	if (_driveFd < 0)
		return;
	_calls.close(_driveFd);
	_driveFd = -1;
	memset(&_tocHeader, 0, sizeof(_tocHeader));
	_tocEntries.clear();
}

void LinuxAudioCDManager::stop() {
	DefaultAudioCDManager::stop();
	// No read-ahead of a stopped stream may touch the drive after this.
	AudioCDStream::reapStoppedReaders();
}

void LinuxAudioCDManager::update() {
	DefaultAudioCDManager::update();
	AudioCDStream::reapStoppedReaders();
}

bool LinuxAudioCDManager::play(int track, int numLoops, int startFrame, int duration, bool onlyEmulate,
                               Audio::Mixer::SoundType soundType) {
	// Track files win over the disc.
	if (DefaultAudioCDManager::play(track, numLoops, startFrame, duration, onlyEmulate, soundType))
		return true;
	if (onlyEmulate || _driveFd < 0)
		return false;

	// The lead-out entry closes the last track and is no track itself.
	if (track < 0 || track >= (int)_tocEntries.size() - 1) {
		warning("No such track %d", track);
		return false;
	}
	if (_tocEntries[track].cdte_ctrl & CDROM_DATA_TRACK) {
		warning("Track %d is not audio", track);
		return false;
	}

	debug(1, "Playing CD track %d", track);
	_status.track = track;
	_status.start = startFrame;
	_status.duration = duration;
	_status.numLoops = numLoops;
	AudioCDStream *stream =
	    new LinuxAudioCDStream(_calls, _driveFd, _tocEntries[track], _tocEntries[track + 1], _timer);
	// Permanent: stopping every sound leaves the disc playing.
	return playTrackStream(stream, startFrame, duration, numLoops, soundType, true);
}

bool LinuxAudioCDManager::readTableOfContents() {
	if (_driveFd < 0 || _calls.ioctl(_driveFd, CDROMREADTOCHDR, &_tocHeader) < 0)
		return false;
	debug(4, "CD: Start Track: %d, End Track %d", _tocHeader.cdth_trk0, _tocHeader.cdth_trk1);

	const auto readEntry = [this](int track) {
		cdrom_tocentry entry;
		memset(&entry, 0, sizeof(entry));
		entry.cdte_track = (__u8)track;
		entry.cdte_format = CDROM_MSF;
		if (_calls.ioctl(_driveFd, CDROMREADTOCENTRY, &entry) < 0)
			return false;
		_tocEntries.push_back(entry);
		return true;
	};
	for (int track = _tocHeader.cdth_trk0; track <= _tocHeader.cdth_trk1; ++track) {
		if (!readEntry(track))
			return false;
	}
	return readEntry(CDROM_LEADOUT);
}

bool LinuxAudioCDManager::openDrive(const Device &drive) {
	close();
	const Common::String path = drive.path.toString('/');
	_driveFd = _calls.open(path.c_str(), kDriveFlags);
	if (_driveFd < 0) {
		_driveFd = -1;
		return false;
	}
	if (readTableOfContents())
		return true;
	close();
	return false;
}

bool LinuxAudioCDManager::openDriveByIndex(int index) {
	const DeviceList drives = findDrives();
	if (index < 0 || index >= (int)drives.size())
		return false;
	return openDrive(drives[index]);
}

bool LinuxAudioCDManager::openDriveByPath(const Common::Path &path) {
	DeviceList drives;
	if (!addDevicePath(drives, path) && !addDriveOfPath(drives, path))
		return false;
	return openDrive(drives[0]);
}

LinuxAudioCDManager::DeviceList LinuxAudioCDManager::findDrives() {
	// The drive that holds the game first, then the system's default one.
	DeviceList drives;
	addDriveOfGameFolder(drives);
	addDevicePath(drives, Common::Path("/dev/cdrom"));
	return drives;
}

bool LinuxAudioCDManager::addDriveOfGameFolder(DeviceList &list) {
	if (!ConfMan.hasKey(Settings::kPath))
		return false;
	return addDriveOfPath(list, ConfMan.getPath(Settings::kPath));
}

bool LinuxAudioCDManager::addDriveOfPath(DeviceList &list, const Common::Path &path) {
	struct stat st;
	if (_calls.stat(path.toString('/').c_str(), &st) != 0)
		return false;
	const Common::String device = Common::String::format("/dev/block/%u:%u", major(st.st_dev), minor(st.st_dev));
	return addDriveIfCD(list, device, st.st_dev);
}

bool LinuxAudioCDManager::addDevicePath(DeviceList &list, const Common::Path &path) {
	struct stat st;
	const Common::String text = path.toString('/');
	// Only block devices can be CD drives: a character device such as /dev/null answers
	// CD requests with errors that would pass for an empty drive.
	if (_calls.stat(text.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
		return false;
	return addDriveIfCD(list, text, st.st_rdev);
}

bool LinuxAudioCDManager::addDriveIfCD(DeviceList &list, const Common::String &path, dev_t device) {
	for (const Device &known : list) {
		if (known.device == device)
			return true;
	}
	const int fd = _calls.open(path.c_str(), kDriveFlags);
	if (fd < 0)
		return false;
	// Checked again on the open descriptor, since the name may now stand for another file;
	// then the drive must answer the CD capability query, which a disk does not.
	struct stat st;
	const bool isCD = _calls.fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device &&
	                  _calls.ioctl(fd, CDROM_GET_CAPABILITY, nullptr) >= 0;
	_calls.close(fd);
	if (!isCD)
		return false;
	Device drive;
	drive.path = Common::Path(path);
	drive.device = device;
	list.push_back(drive);
	return true;
}
