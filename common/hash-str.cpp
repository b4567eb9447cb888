#include "common/hash-str.h"

#include <cctype>

namespace Common {

uint hashString(const char *p) {
	// The seed takes the first byte as signed, the loop the bytes as unsigned.
	uint hash = (uint)(int)(signed char)*p * 128u;
	uint size = 0;
	for (; *p; ++p, ++size)
		hash = (1000003 * hash) ^ (uint)(unsigned char)*p;
	return hash ^ size;
}

uint hashIgnoreCase(const char *p) {
	uint hash = (uint)tolower((signed char)*p) * 128u;
	uint size = 0;
	for (; *p; ++p, ++size)
		hash = (1000003 * hash) ^ (uint)(unsigned char)tolower((unsigned char)*p);
	return hash ^ size;
}

} // namespace Common
