#include "common/hash-str.h"

#include "common/textconsole.h"

namespace Common {

uint hashString(const char *p) {
	// The seed takes the first byte as signed, the loop the bytes as unsigned.
	uint hash = (uint)(int)(signed char)*p * 128u;
	uint size = 0;
	for (; *p; ++p, ++size)
		hash = (1000003 * hash) ^ (uint)(unsigned char)*p;
	return hash ^ size;
}

void unknownKeyError(const String &key) {
	error("Unknown key \"%s\"", key.c_str());
}

} // namespace Common
