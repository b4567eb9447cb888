// Provisional output until the system interface carries the log: plain stderr.
#include "common/textconsole.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void warning(const char *s, ...) {
	char buf[1024];
	va_list va;
	va_start(va, s);
	vsnprintf(buf, sizeof(buf), s, va);
	va_end(va);
	fprintf(stderr, "WARNING: %s!\n", buf);
}

void error(const char *s, ...) {
	char buf[1024];
	va_list va;
	va_start(va, s);
	vsnprintf(buf, sizeof(buf), s, va);
	va_end(va);
	fprintf(stderr, "%s!\n", buf);
	fflush(stderr);
	_exit(1);
}
