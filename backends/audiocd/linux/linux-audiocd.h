#ifndef BACKENDS_AUDIOCD_LINUX_LINUX_AUDIOCD_H
#define BACKENDS_AUDIOCD_LINUX_LINUX_AUDIOCD_H

#include "backends/audiocd/default/default-audiocd.h"
#include "backends/audiocd/linux/linux-cdrom-calls.h"
#include "common/array.h"

#include <linux/cdrom.h>
#include <sys/types.h>

namespace Common {
class TimerManager;
}

// Track files first; without one, the track from the disc in a CD drive.
class LinuxAudioCDManager : public DefaultAudioCDManager {
public:
	struct Device {
		Common::Path path;
		dev_t device;
	};
	typedef Common::Array<Device> DeviceList;

	// Mixer and timer are borrowed; without them, the system object's.
	explicit LinuxAudioCDManager(const CDDriveCalls &calls = systemCDDriveCalls(), Audio::Mixer *mixer = nullptr,
	                             Common::TimerManager *timer = nullptr);
	~LinuxAudioCDManager() override;

	bool open() override;
	void close() override;
	// The track is an index of the disc's tracks, 0 for the first.
	bool play(int track, int numLoops, int startFrame, int duration, bool onlyEmulate = false,
	          Audio::Mixer::SoundType soundType = Audio::Mixer::kMusicSoundType) override;
	void stop() override;
	void update() override;
	bool openDriveByIndex(int index) override;
	bool openDriveByPath(const Common::Path &path) override;

	// What was read of the disc, for the tests and the status.
	bool isDriveOpen() const { return _driveFd >= 0; }
	const cdrom_tochdr &tocHeader() const { return _tocHeader; }
	const Common::Array<cdrom_tocentry> &tocEntries() const { return _tocEntries; }

private:
	bool readTableOfContents();
	bool openDrive(const Device &drive);
	DeviceList findDrives();
	bool addDriveOfGameFolder(DeviceList &list);
	bool addDriveOfPath(DeviceList &list, const Common::Path &path);
	bool addDevicePath(DeviceList &list, const Common::Path &path);
	bool addDriveIfCD(DeviceList &list, const Common::String &path, dev_t device);

	const CDDriveCalls &_calls;
	Common::TimerManager *_timer;
	int _driveFd;
	cdrom_tochdr _tocHeader;
	Common::Array<cdrom_tocentry> _tocEntries;
};

#endif
