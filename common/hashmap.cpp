/*
 * Ends a failed key lookup with a fatal message, using one overload per kind of key so that each
 * value is printed with the conversion for its own width and sign. The maps arrive here through
 * reportUnknownKey in the header, which uses the report without a value when no overload accepts
 * the key.
 */
#include "common/hashmap.h"

namespace Common {

// The key is shown as data, never used as the format.
void unknownKeyError(const char *key) {
	error("Unknown key \"%s\"", key);
}

void unknownKeyError(signed char key) {
	error("Unknown key \"%hhi\"", key);
}

void unknownKeyError(unsigned char key) {
	error("Unknown key \"%hhu\"", key);
}

void unknownKeyError(short key) {
	error("Unknown key \"%hi\"", key);
}

void unknownKeyError(unsigned short key) {
	error("Unknown key \"%hu\"", key);
}

void unknownKeyError(int key) {
	error("Unknown key \"%i\"", key);
}

void unknownKeyError(unsigned int key) {
	error("Unknown key \"%u\"", key);
}

void unknownKeyError(long key) {
	error("Unknown key \"%li\"", key);
}

void unknownKeyError(unsigned long key) {
	error("Unknown key \"%lu\"", key);
}

void unknownKeyError(long long key) {
	error("Unknown key \"%lli\"", key);
}

void unknownKeyError(unsigned long long key) {
	error("Unknown key \"%llu\"", key);
}

void unknownKeyError(const void *key) {
	error("Unknown key \"%p\"", key);
}

void unknownKeyErrorNoValue() {
	error("Unknown key");
}

} // namespace Common
