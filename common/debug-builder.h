#ifndef COMMON_DEBUG_BUILDER_H
#define COMMON_DEBUG_BUILDER_H

// Builds one debug message stream-style:  Common::Debug(3) << "x" << 5;
// The text is printed, as one message at the level, when the last copy goes away.

#include "common/str.h"

namespace Common {

class Debug {
public:
	explicit Debug(int level = 0);
	Debug(const Debug &other);
	Debug &operator=(const Debug &other);
	~Debug();

	// Turns automatic spaces on, writing one if they were off.
	Debug &space();
	Debug &nospace();
	Debug &maybeSpace();

	Debug &operator<<(const String &s);
	Debug &operator<<(const char *s);
	Debug &operator<<(char c);
	Debug &operator<<(int32 n);
	Debug &operator<<(uint32 n);
	Debug &operator<<(float f);
	Debug &operator<<(double d);
	Debug &operator<<(bool b);
	Debug &operator<<(const void *p);

private:
	struct Record {
		String text;
		int refCount;
		bool autoSpace;
		int level;
	};
	void release();
	Debug &append(const String &s);

	Record *_record;
};

} // End of namespace Common

#endif
