// Finding themes: the THEMERC header, the list of usable themes, theme ids and the archive a
// theme's files are read through.
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/formats/zip-archive.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/tokenizer.h"
#include "gui/theme-engine.h"
#include "gui/theme-version.h"

#include <climits>
#include <cstdlib>

namespace GUI {

namespace {

// Discovery gathers candidates from the configured theme folder (or gui/themes) and then from the
// search manager, and keeps one only if the first line of its THEMERC passes the header check. The
// resulting descriptors tie an id to a path, and getThemeFile and getThemeId translate between the
// two, with an empty path standing for the builtin theme. Loading is separate: openThemeArchive
// works from _themeFile, which must be set beforehand, and publishes the result through
// _themeArchive and _themeFiles. Folder themes may also pull in neighbouring folders, which are
// compared with the permitted roots after links are resolved.
const char *const kBuiltinName = "Vantrel Classic Theme (Builtin Version)";

// How many folders deep a theme scan goes below where it starts.
const int kMaxScanLevels = 16;

bool isZipName(const Common::String &name) {
	return name.matchString("*.zip", true);
}

// The id of a theme zip file: its name less the extension.
Common::String zipThemeId(const Common::String &name) {
	Common::String id = name;
	// The match ignores case, so "Modern.ZIP" becomes "modern" in neither case nor spelling but
	// plain "Modern"; a name without the extension comes back unchanged.
	if (isZipName(id))
		id.chop(4);
	return id;
}

// The first line of an open THEMERC, then the header check.
bool headerUsable(Common::SeekableReadStream *rc, Common::String &themeName) {
	// Null is accepted so that callers can pass on the result of a failed open; any other stream
	// is consumed and deleted here.
	if (!rc)
		return false;
	const Common::String line = rc->readLine();
	delete rc;
	return ThemeEngine::themeConfigParseHeader(line, themeName);
}

// The THEMERC of a zip archive over a stream (owned), read before the archive goes.
bool zipUsable(Common::SeekableReadStream *stream, Common::String &themeName) {
	Common::Archive *zip = Common::openZipArchive(stream, false);
	if (!zip)
		return false;
	Common::SeekableReadStream *rc =
	    zip->hasFile(Common::Path("THEMERC")) ? zip->createReadStreamForMember(Common::Path("THEMERC")) : nullptr;
	const bool usable = headerUsable(rc, themeName);
	delete zip;
	return usable;
}

bool hasThemeRC(const Common::FSNode &folder) {
	const Common::FSNode rc = folder.getChild("THEMERC");
	return rc.exists() && !rc.isDirectory();
}

// The folder as the file system resolves it, so that a folder reached twice (through a link)
// is known again.
Common::String canonicalFolder(const Common::FSNode &node) {
	const Common::String path = node.getPath().toString('/');
	// With a null buffer realpath allocates the result, hence the free below. It returns null when
	// the path cannot be resolved; the fallback then only tidies the path text and follows no
	// links.
	char *real = realpath(path.c_str(), nullptr);
	if (!real)
		return node.getPath().normalize().toString('/');
	const Common::String result(real);
	free(real);
	return result;
}

// Whether a folder lies inside the root folder or is the root itself, both as the file
// system resolves them.
bool folderInside(const Common::String &folder, const Common::String &root) {
	if (root.empty())
		return false;
	// The root "/" needs its own case: it already ends in the separator, so the test below would
	// look for a second one and refuse "/home".
	if (folder == root || root == "/")
		return true;
	// The prefix alone is not enough. With root "/data/themes" (12 characters), "/data/themes-old"
	// shares the prefix but has '-' at index 12, while "/data/themes/modern" has '/' there and is
	// accepted.
	return folder.hasPrefix(root) && folder.size() > root.size() && folder[root.size()] == '/';
}

// The folders a theme's "%using" lines may reach: the folder the themes are listed from and
// the theme's own parent, so that its siblings stay reachable wherever it was loaded from.
Common::Array<Common::String> usingRoots(const Common::FSNode &theme) {
	Common::Array<Common::String> roots;
	const Common::FSNode listed(ConfMan.hasKey(Settings::kThemepath) ? ConfMan.getPath(Settings::kThemepath)
	                                                                 : Common::Path("gui/themes"));
	// A folder that does not exist adds no root. If neither root can be added, the list stays
	// empty and every "%using" line is refused.
	if (listed.exists() && listed.isDirectory())
		roots.push_back(canonicalFolder(listed));
	const Common::FSNode parent = theme.getParent();
	if (parent.exists() && parent.isDirectory())
		roots.push_back(canonicalFolder(parent));
	return roots;
}

} // namespace

// Accepts "[version:name]" with an optional third field; a fourth makes the result false.
// themeName is written only once the version has matched, and can be set even when the result is
// false, so callers must look at the result first.
bool ThemeEngine::themeConfigParseHeader(Common::String header, Common::String &themeName) {
	if (header.empty()) {
		warning("Theme format is bad: empty header");
		return false;
	}
	// Tested before trimming, on the very first byte, so a file that starts with a UTF-8 byte
	// order mark (0xEF) is refused here.
	if ((byte)header[0] >= 0x80) {
		warning("Corrupted theme header found");
		return false;
	}
	header.trim();
	if (header.empty()) {
		warning("Theme format is bad: empty header");
		return false;
	}
	if (header.firstChar() != '[' || header.lastChar() != ']') {
		warning("Theme format is bad: missing square brackets");
		return false;
	}
	// The size cannot underflow: a lone "[" or "]" fails the bracket test above, so at least two
	// characters are present, and "[]" gives an empty string that fails the version comparison.
	header = Common::String(header.c_str() + 1, header.size() - 2);

	Common::StringTokenizer tokenizer(header, ":");
	const Common::String version = tokenizer.nextToken();
	if (version != kThemeVersion) {
		warning("Theme version mismatch. Expecting '%s' but got '%s'", kThemeVersion, version.c_str());
		return false;
	}
	themeName = tokenizer.nextToken();
	tokenizer.nextToken(); // a third field is allowed and ignored
	return tokenizer.empty();
}

bool ThemeEngine::themeConfigUsable(const Common::FSNode &node, Common::String &themeName) {
	// Only a plain file is opened as a zip; a folder whose name happens to end in ".zip" goes on
	// to the folder branch.
	if (isZipName(node.getName()) && !node.isDirectory())
		return zipUsable(node.createReadStream(), themeName);
	if (!node.isDirectory())
		return false;
	const Common::FSNode rc = node.getChild("THEMERC");
	if (!rc.exists() || !rc.isReadable() || rc.isDirectory())
		return false;
	return headerUsable(rc.createReadStream(), themeName);
}

bool ThemeEngine::themeConfigUsable(const Common::ArchiveMember &member, Common::String &themeName) {
	if (isZipName(member.getName()))
		return zipUsable(member.createReadStream(), themeName);
	const Common::FSNode node(Common::Path(member.getName()));
	if (!node.isDirectory() || !hasThemeRC(node))
		return false;
	return headerUsable(node.getChild("THEMERC").createReadStream(), themeName);
}

void ThemeEngine::listUsableThemes(ThemeDescList &list) {
	ThemeDescriptor builtin;
	builtin.name = kBuiltinName;
	builtin.id = "builtin";
	list.push_back(builtin);

	if (ConfMan.hasKey(Settings::kThemepath))
		listUsableThemesIn(Common::FSNode(ConfMan.getPath(Settings::kThemepath)), list, -1);
	else
		listUsableThemesIn(Common::FSNode(Common::Path("gui/themes")), list, -1);
	// Searched last on purpose of the rule below: on equal ids the entry from the theme folder
	// wins over one from the search manager, and the builtin entry, added first, wins over a
	// "builtin.zip".
	listUsableThemesIn(SearchMan, list);

	// The first of each id stays, in list order.
	Common::Array<Common::String> seen;
	for (ThemeDescList::iterator i = list.begin(); i != list.end();) {
		bool duplicate = false;
		for (uint j = 0; j < seen.size() && !duplicate; ++j)
			duplicate = seen[j] == i->id;
		if (duplicate) {
			// erase returns the following element, so the iterator is advanced only in the other
			// branch; advancing here too would skip an entry unchecked.
			i = list.erase(i);
		} else {
			seen.push_back(i->id);
			++i;
		}
	}
}

void ThemeEngine::listUsableThemesIn(const Common::FSNode &node, ThemeDescList &list, int depth) {
	Common::Array<Common::String> visited;
	listUsableThemesIn(node, list, depth, visited, 0);
}

// A depth of -1 means no limit from the caller, while level counts the folders actually descended
// and is always capped. visited is shared by the whole recursion, so each resolved folder is
// scanned at most once per scan.
void ThemeEngine::listUsableThemesIn(const Common::FSNode &node, ThemeDescList &list, int depth,
                                     Common::Array<Common::String> &visited, int level) {
	if (!node.exists() || !node.isReadable() || !node.isDirectory())
		return;
	// A folder seen before (a link back up the tree) or one too deep ends the scan there.
	const Common::String canonical = canonicalFolder(node);
	for (uint i = 0; i < visited.size(); ++i)
		if (visited[i] == canonical)
			return;
	if (level > kMaxScanLevels)
		return;
	// Recorded only after the level check, so a folder refused as too deep can still be scanned if
	// a shorter route reaches it later.
	visited.push_back(canonical);

	ThemeDescriptor desc;
	Common::String name;
	// A folder that is itself a theme yields one entry and ends the descent, so nothing inside a
	// theme is listed as a theme of its own.
	if (themeConfigUsable(node, name)) {
		desc.name = name;
		desc.id = node.getName();
		desc.filename = node.getPath();
		list.push_back(desc);
		return;
	}

	Common::FSList children;
	if (!node.getChildren(children, Common::FSNode::kListAll, true))
		return;
	// Folder themes listed here; the scan below them would list each again under a second id.
	Common::Array<Common::Path> listedFolders;
	for (uint i = 0; i < children.size(); ++i) {
		const Common::FSNode &child = children[i];
		if (isZipName(child.getPath().baseName())) {
			if (!themeConfigUsable(child, name))
				continue;
			desc.name = name;
			desc.id = zipThemeId(child.getName());
		} else {
			if (!child.isDirectory() || !hasThemeRC(child) || !themeConfigUsable(child, name))
				continue;
			desc.name = name + " (unpacked)";
			desc.id = child.getName() + "-unpacked";
			// The duplicate removal in listUsableThemes cannot catch this case, since the ids
			// would differ: "modern-unpacked" from here and "modern" from the recursive call.
			listedFolders.push_back(child.getPath());
		}
		desc.filename = child.getPath();
		list.push_back(desc);
	}

	if (depth == 0)
		return;
	Common::FSList folders;
	if (!node.getChildren(folders, Common::FSNode::kListDirectoriesOnly, true))
		return;
	// Unlimited stays -1 at every step; a depth of 2 becomes 1, then 0, where the check above
	// stops before any subfolder.
	const int below = depth == -1 ? -1 : depth - 1;
	for (uint i = 0; i < folders.size(); ++i) {
		bool listed = false;
		for (uint j = 0; j < listedFolders.size() && !listed; ++j)
			listed = listedFolders[j] == folders[i].getPath();
		if (!listed)
			listUsableThemesIn(folders[i], list, below, visited, level + 1);
	}
}

void ThemeEngine::listUsableThemesIn(Common::Archive &archive, ThemeDescList &list) {
	Common::ArchiveMemberList members;
	archive.listMatchingMembers(members, Common::Path("*.zip"));
	for (Common::ArchiveMemberList::const_iterator i = members.begin(); i != members.end(); ++i) {
		Common::String name;
		if (!themeConfigUsable(**i, name))
			continue;
		ThemeDescriptor desc;
		desc.name = name;
		desc.id = zipThemeId((*i)->getName());
		// The path is just the member's name, not a file system location, which is why
		// openThemeArchive asks the search manager before it tries the file system.
		desc.filename = Common::Path((*i)->getName());
		list.push_back(desc);
	}
}

// Returns an empty path both for the builtin theme and for an id that nothing matches; only the
// second case warns.
Common::Path ThemeEngine::getThemeFile(const Common::String &id) {
	if (id.equalsIgnoreCase("default") || id.equalsIgnoreCase("builtin"))
		return Common::Path();
	const Common::Path path(id);
	const Common::FSNode node(path);
	// An id that is itself the path of an existing folder or zip file takes precedence over the
	// listed ids, and its header is not checked here.
	if (node.exists() && (node.isDirectory() || isZipName(node.getName())))
		return path;

	ThemeDescList list;
	listUsableThemes(list);
	for (ThemeDescList::const_iterator i = list.begin(); i != list.end(); ++i)
		if (id.equalsIgnoreCase(i->id))
			return i->filename;
	warning("Could not find theme '%s' falling back to builtin", id.c_str());
	return Common::Path();
}

Common::String ThemeEngine::getThemeId(const Common::Path &filename) {
	if (filename.empty())
		return "builtin";
	// An existing path gets its id from its name alone, without a scan: "themes/modern.zip" gives
	// "modern" and the folder "themes/modern" gives "modern-unpacked".
	const Common::FSNode node(filename);
	if (node.exists()) {
		if (isZipName(node.getName()))
			return zipThemeId(node.getName());
		return node.getName() + "-unpacked";
	}
	ThemeDescList list;
	listUsableThemes(list);
	// Reached for paths the file system does not know, such as a zip found through the search
	// manager. The builtin entry has an empty filename and cannot match, as an empty argument has
	// already returned.
	for (ThemeDescList::const_iterator i = list.begin(); i != list.end(); ++i)
		if (filename.equalsIgnoreCase(i->filename))
			return i->id;
	return "builtin";
}

void ThemeEngine::openThemeArchive() {
	const Common::FSNode node(_themeFile);
	Common::Archive *archive = nullptr;
	if (node.isDirectory()) {
		debug("Loading unpacked theme from %s", node.getPath().toString('/').c_str());
		archive = openUnpackedTheme(node);
	} else if (isZipName(_themeFile.baseName())) {
		const Common::ArchiveMemberPtr member = SearchMan.getMember(_themeFile);
		if (member) {
			archive = Common::openZipArchive(member->createReadStream(), false);
			if (!archive)
				warning("Failed to open Zip archive '%s'.", member->getName().c_str());
		} else {
			archive = Common::openZipArchive(node, false);
			if (!archive)
				warning("Failed to open Zip archive '%s'.", node.getPath().toString('/').c_str());
		}
	}
	// Null after any failure, and then nothing is added to the search set. Otherwise _themeFiles
	// takes ownership through its last argument and _themeArchive is a second pointer to the same
	// object, not to be deleted separately.
	_themeArchive = archive;
	if (archive)
		_themeFiles.add("theme_archive", archive, 1, true);
}

// Returns null without a THEMERC that can be opened; otherwise the caller owns the set. The header
// line is not validated here and simply fails the "%using " test in the loop.
Common::SearchSet *ThemeEngine::openUnpackedTheme(const Common::FSNode &node) {
	const Common::FSNode rcNode = node.getChild("THEMERC");
	if (!rcNode.exists() || rcNode.isDirectory())
		return nullptr;
	Common::SeekableReadStream *rc = rcNode.createReadStream();
	if (!rc)
		return nullptr;

	Common::SearchSet *set = new Common::SearchSet();
	set->addDirectory(node.getName(), node, 0, 1, false);
	const Common::Array<Common::String> roots = usingRoots(node);
	int priority = 1;
	while (!rc->eos() && !rc->err()) {
		Common::String line = rc->readLine();
		line.trim();
		if (!line.hasPrefix("%using "))
			continue;
		// Skips the 7 characters of "%using ". The line was trimmed before the prefix test, so a
		// "%using" with no folder has lost its space and never gets here.
		Common::String folder(line.c_str() + 7);
		folder.trim();
		// Always joined to the theme's own folder, even when the name starts with a slash. For a
		// theme in "gui/themes/modern", "../common" becomes "gui/themes/common".
		const Common::Path path = Common::Path(node.getPath().toString('/') + "/" + folder).normalize();
		const Common::FSNode used(path);
		if (!used.exists() || !used.isDirectory()) {
			debug("ThemeEngine: Parsed path: %s from THEMERC doesn't exist", path.toString('/').c_str());
			continue;
		}
		// A theme from outside must not read files from anywhere else on the machine.
		const Common::String real = canonicalFolder(used);
		bool inside = false;
		for (uint i = 0; i < roots.size() && !inside; ++i)
			inside = folderInside(real, roots[i]);
		if (!inside) {
			warning("ThemeEngine: Parsed path: %s from THEMERC lies outside the theme folders, ignored",
			        path.toString('/').c_str());
			continue;
		}
		// Only accepted folders use up a priority: if the second of three lines is refused, the
		// others get 1 and 2, both above the 0 of the theme's own folder.
		set->addDirectory(used.getName(), used, priority++, 1, false);
	}
	delete rc;
	return set;
}

} // namespace GUI
