// The names of the files that the HE games' scripts read and write. Scripts name them as the
// games' DOS, Windows and Macintosh releases did; here they live in the save folder, prefixed
// with the target's name so that two games never share a file.

#include "common/config-manager.h"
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
	const Common::String s = _targetName + kSaveNameSeparator + convertFilePath(name).baseName();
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

// The save folder is shared by every target, and a target's name may extend another's
// ("puttputt" and "puttputt-win"): an old-style name is taken only when the target's name and
// a '.', which no target name holds, start it, as in the saves of older releases of the same
// game ("target.sg1"). Any other bare old name ("c:\\...\\NAME" gives NAME) may be another
// game's file, or another target's ("puttputt-win.s02"), and is never taken.
Common::String QuarnEngine_v60he::ownOldSavePath(const Common::String &name) const {
	const Common::String old = convertOldSavePath(name);
	const uint n = _targetName.size();
	if (n && old.size() > n && old.hasPrefix(_targetName) && old[n] == '.')
		return old;
	return Common::String();
}

namespace {

bool isTargetNameChar(char c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// Earlier this program named the files "target-NAME", and "puttputt-win-X" could be the file
// "win-X" of puttputt as well as "X" of puttputt-win. Such a file is read as the game's own
// only while no other target's name followed by '-' or a character no name holds starts it.
Common::String QuarnEngine_v60he::ownEarlierSavePath(const Common::String &name) const {
	const Common::String earlier = _targetName + "-" + convertFilePath(name).baseName();
	for (const auto &domain : ConfMan.getGameDomains()) {
		const Common::String &other = domain._key;
		const uint n = other.size();
		if (n && earlier.size() > n && !other.equalsIgnoreCase(_targetName) && earlier.hasPrefixIgnoreCase(other) &&
		    !isTargetNameChar(earlier[n]))
			return Common::String();
	}
	return earlier;
}

Common::StringArray QuarnEngine_v60he::ownSavePathsToRead(const Common::String &name) const {
	Common::StringArray names(1, convertSavePath(name));
	for (const Common::String &more : {ownEarlierSavePath(name), ownOldSavePath(name)})
		if (!more.empty())
			names.push_back(more);
	return names;
}

} // namespace Quarn
