/*
 * Builds the table of real system calls once, on first use, and hands out the same instance from
 * then on.
 */
#include "backends/audiocd/linux/linux-cdrom-calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// open and ioctl are variadic, so wrappers give them the table's fixed signatures.
int systemOpen(const char *path, int flags) {
	return ::open(path, flags);
}

int systemIoctl(int fd, unsigned long request, void *arg) {
	return ::ioctl(fd, request, arg);
}

} // namespace

const CDDriveCalls &systemCDDriveCalls() {
	static const CDDriveCalls calls = {systemOpen, ::close, systemIoctl, ::stat, ::fstat};
	return calls;
}
