#ifndef BACKENDS_AUDIOCD_LINUX_LINUX_CDROM_CALLS_H
#define BACKENDS_AUDIOCD_LINUX_LINUX_CDROM_CALLS_H

// The system calls the CD manager makes on drives, as a table, so that a disc can be put
// behind it where there is no drive.

struct stat;

struct CDDriveCalls {
	int (*open)(const char *path, int flags);
	int (*close)(int fd);
	int (*ioctl)(int fd, unsigned long request, void *arg);
	int (*stat)(const char *path, struct stat *st);
	int (*fstat)(int fd, struct stat *st);
};

// The real calls.
const CDDriveCalls &systemCDDriveCalls();

#endif
