/*
 * Measures an open file with fstat, or by seeking if that fails.
 */
#include "backends/fs/posix/posix-iostream.h"

#include <sys/stat.h>

int64 PosixIoStream::size() const {
	int fd = fileno(_handle);
	struct stat st;
	if (fd == -1 || fstat(fd, &st) != 0)
		return StdioStream::size();
	return st.st_size;
}
