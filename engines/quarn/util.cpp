/*
 * Converts angles in degrees to direction codes or sector numbers and back, and checks operands,
 * save names and source paths. The direction functions have to agree: a code or sector turns into
 * an angle that lies inside its own range. No function keeps state between calls.
 */
#include "engines/quarn/util.h"

#include "common/textconsole.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Quarn {

const char *sourceFileName(const char *file) {
	// The build names the sources absolute, or from the build folder when a compiler cache
	// rewrites the paths below its base folder.
	static const char *const kRoots[] = {VANTREL_SOURCE_ROOT, VANTREL_SOURCE_FROM_BUILD};
	for (const char *root : kRoots) {
		const size_t n = strlen(root);
		// An empty root is skipped because comparing 0 characters matches any name and would end
		// the search there. The result points into file, not to a copy.
		if (n && !strncmp(file, root, n))
			return file + n;
	}
	return file;
}

int checkRange(int min, int value, int max, const char *desc) {
	if (value < min || value > max)
		error("%s %d is out of bounds (%d,%d)", desc, value, min, max);
	return value;
}

int newDirToOldDir(int dir) {
	if (dir >= 71 && dir <= 109)
		return 1;
	if (dir >= 110 && dir <= 251)
		return 2;
	if (dir >= 252 && dir <= 289)
		return 0;
	return 3;
}

int oldDirToNewDir(int dir) {
	static const int angles[4] = {270, 90, 180, 0};
	assert(0 <= dir && dir <= 3);
	return angles[dir];
}

int angleToDirIndex(int eightWay, int angle) {
	// Each range holds both of its ends; a shared boundary belongs to the lower sector.
	static const int eight[8] = {22, 72, 107, 157, 202, 252, 287, 337};
	static const int four[4] = {71, 109, 251, 289};
	const int *bounds = eightWay ? eight : four;
	const int sectors = eightWay ? 7 : 3;
	for (int i = 0; i < sectors; ++i) {
		const int low = (i == 0) ? bounds[0] : bounds[i] + 1;
		if (angle >= low && angle <= bounds[i + 1])
			return i + 1;
	}
	// Sector 0 spans the wrap at 360, so it is what the ranges leave over: 338 to 359 and 0 to 21
	// when eight-way.
	return 0;
}

int dirIndexToAngle(int eightWay, int index) {
	return eightWay ? index * 45 : index * 90;
}

int normalizeAngleToDir(int eightWay, int angle) {
	// Adding 360 first handles angles down to -360: -90 becomes 270, four-way sector 3, which
	// gives 270.
	return dirIndexToAngle(eightWay, angleToDirIndex(eightWay, (angle + 360) % 360));
}

void *reallocateZeroed(void *block, size_t count, size_t size) {
	// The old block is gone even when calloc fails, so the caller must replace its pointer.
	free(block);
	return calloc(count, size);
}

bool isPlainFileName(const Common::String &name) {
	if (name.empty() || name == "." || name.contains(".."))
		return false;
	for (uint i = 0; i < name.size(); ++i)
		if (name[i] == '/' || name[i] == '\\' || name[i] == ':')
			return false;
	return true;
}

void formatShortString(char (&buf)[32], const char *format, ...) {
	va_list va;
	va_start(va, format);
	vsnprintf(buf, sizeof(buf), format, va);
	va_end(va);
}

} // namespace Quarn
