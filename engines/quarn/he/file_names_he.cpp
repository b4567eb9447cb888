// The names of the files that the HE games' scripts read and write. Scripts name them as the
// games' DOS, Windows and Macintosh releases did; here they live in the save folder, prefixed
// with the target's name so that two games never share a file.

#include "common/debug.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

Common::Path QuarnEngine_v60he::convertFilePath(const Common::String &name) const {
	debug(2, "convertFilePath in: '%s'", name.c_str());
	const uint n = name.size();
	uint start = 0;
	if (n > 2) {
		const char first = name[0], second = name[1];
		if (first == '*')
			start = (second == '\\' || second == ':') ? 2 : 0;
		else if (first == '.')
			start = second == '\\' ? 2 : 0;
		else if (first == ':')
			start = 1;
		else if (first == 'c' && second == ':') {
			const uint32 slash = name.findLastOf('\\');
			start = slash == Common::String::npos ? 0 : slash + 1;
		} else if (first == 'u' && second == 's')
			start = 5;
	}
	Common::String path;
	for (uint i = start; i < n; ++i)
		path += (name[i] == '\\' || name[i] == ':') ? '/' : name[i];
	if (!path.empty() && path.lastChar() == '/')
		path.erase(path.size() - 1);
	debug(2, "convertFilePath out: '%s'", path.c_str());
	return Common::Path(path, '/');
}

Common::String QuarnEngine_v60he::convertSavePath(const Common::String &name) const {
	debug(2, "convertSavePath in: '%s'", name.c_str());
	const Common::String s = _targetName + "-" + convertFilePath(name).baseName();
	debug(2, "convertSavePath out: '%s'", s.c_str());
	return s;
}

Common::String QuarnEngine_v60he::convertOldSavePath(const Common::String &name) const {
	const uint n = name.size();
	if (n >= 3 && name[n - 3] == 's' && name[n - 2] == 'g')
		return _targetName + ".sg" + name[n - 1];
	if (n >= 2 && name[0] == 'u' && name[1] == 's')
		return n > 5 ? Common::String(name.c_str() + 5) : Common::String();
	if (n >= 2 && name[0] == '*' && (name[1] == '\\' || name[1] == ':'))
		return Common::String(name.c_str() + 2);
	if (n >= 2 && name[0] == 'c' && name[1] == ':') {
		const uint32 slash = name.findLastOf('\\');
		return slash == Common::String::npos ? Common::String() : Common::String(name.c_str() + slash + 1);
	}
	return Common::String();
}

// The save folder is shared by every target: an old-style name is taken only when it carries
// this target's name, as the saves of older releases of the same game do ("target.sg1"). A bare
// old name ("c:\\...\\NAME" gives NAME) may be another game's file, so it is never taken.
Common::String QuarnEngine_v60he::ownOldSavePath(const Common::String &name) const {
	const Common::String old = convertOldSavePath(name);
	const uint n = _targetName.size();
	if (n && old.size() > n && old.hasPrefix(_targetName) && (old[n] == '.' || old[n] == '-'))
		return old;
	return Common::String();
}

} // namespace Quarn
