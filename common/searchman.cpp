/*
 * Looks up files across a list of named archives kept in descending priority, so that a walk from
 * the front meets the preferred archive first. Folders are wrapped as FSDirectory archives and
 * handed to add(), which places them through insert(); the lookups rely on that order and do no
 * sorting of their own. A node marked autoFree owns its archive, which is deleted when the node is
 * removed or the set is cleared. SearchManager is such a set that asks the system for its archives
 * at construction and again after clear().
 */
#include "common/searchman.h"

#include "common/fs.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cstring>

namespace Common {

// A linear search that returns _list.end() for an unknown name. With clashes ignored, several
// nodes may share a name; the one nearest the front is found, so remove(), getArchive() and
// setPriority() act on that one alone.
SearchSet::ArchiveNodeList::iterator SearchSet::find(const String &name) {
	ArchiveNodeList::iterator it = _list.begin();
	for (; it != _list.end(); ++it) {
		if (it->name == name)
			break;
	}
	return it;
}

SearchSet::ArchiveNodeList::const_iterator SearchSet::find(const String &name) const {
	ArchiveNodeList::const_iterator it = _list.begin();
	for (; it != _list.end(); ++it) {
		if (it->name == name)
			break;
	}
	return it;
}

void SearchSet::insert(const Node &node) {
	ArchiveNodeList::iterator it = _list.begin();
	for (; it != _list.end(); ++it) {
		// The strict comparison puts the new node behind those of equal priority: adding 0 to 5,
		// 0, -1 gives 5, 0, 0, -1 with the new one third.
		if (it->priority < node.priority)
			break;
	}
	_list.insert(it, node);
}

void SearchSet::add(const String &name, Archive *archive, int priority, bool autoFree) {
	if (find(name) == _list.end() || _ignoreClashes) {
		insert(Node(priority, name, archive, autoFree));
	} else {
		if (autoFree)
			delete archive;
		warning("SearchSet::add: archive '%s' already present", name.c_str());
	}
}

void SearchSet::addDirectory(const String &name, const Path &directory, int priority, int depth, bool flat) {
	addDirectory(name, FSNode(directory), priority, depth, flat);
}

void SearchSet::addDirectory(const Path &directory, int priority, int depth, bool flat) {
	addDirectory(directory.toString('/'), FSNode(directory), priority, depth, flat);
}

void SearchSet::addDirectory(const FSNode &directory, int priority, int depth, bool flat) {
	addDirectory(directory.getPath().toString('/'), directory, priority, depth, flat);
}

void SearchSet::addDirectory(const String &name, const FSNode &dir, int priority, int depth, bool flat) {
	if (!dir.exists()) {
		warning("SearchSet::addDirectory: %s does not exist.", name.c_str());
		return;
	}
	if (!dir.isDirectory()) {
		warning("SearchSet::addDirectory: %s is not a directory.", name.c_str());
		return;
	}

	// The set owns the new FSDirectory, since add() defaults autoFree to true; if the name is
	// taken, add() deletes it.
	add(name, new FSDirectory(dir, depth, flat, _ignoreClashes, false), priority);
}

void SearchSet::addSubDirectoryMatching(const FSNode &directory, const String &origPattern, bool ignoreCase,
                                        int priority, int depth, bool flat) {
	FSList subDirs;
	if (!directory.getChildren(subDirs, FSNode::kListDirectoriesOnly, true))
		return;

	// The part before the first '/' is matched here, the rest one level down.
	String nextPattern, pattern;
	const char *sep = strchr(origPattern.c_str(), '/');
	if (sep) {
		pattern = String(origPattern.c_str(), sep);
		nextPattern = String(sep + 1);
	} else {
		pattern = origPattern;
	}

	// Names matched so far, folded; the value says whether the clash was already reported.
	HashMap<String, bool, IgnoreCase_Hash, IgnoreCase_EqualTo> matched;
	HashMap<String, String, IgnoreCase_Hash, IgnoreCase_EqualTo> firstSpelling;

	for (FSList::const_iterator i = subDirs.begin(); i != subDirs.end(); ++i) {
		String name = i->getName();

		if (!name.matchString(pattern, ignoreCase))
			continue;

		// A clash is only reported; the folder is still added or descended into below. For Data,
		// DATA and data, the second prints two warnings, the first spelling and its own, and the
		// third prints one.
		if (matched.contains(name)) {
			String dirPath = directory.getPath().toString('/');
			if (!matched[name]) {
				warning("Clash in case for match of pattern \"%s\" found in directory \"%s\": \"%s\"", pattern.c_str(),
				        dirPath.c_str(), firstSpelling[name].c_str());
				matched[name] = true;
			}
			warning("Clash in case for match of pattern \"%s\" found in directory \"%s\": \"%s\"", pattern.c_str(),
			        dirPath.c_str(), name.c_str());
		} else {
			matched[name] = false;
			firstSpelling[name] = name;
		}

		if (nextPattern.empty()) {
			// Named by its own name, or by its full path when that name is taken, so
			// that folders of the same name in different parents do not refuse each other.
			String archiveName = name;
			if (hasArchive(archiveName))
				archiveName = i->getPath().toString('/');
			addDirectory(archiveName, *i, priority, depth, flat);
		} else {
			addSubDirectoryMatching(*i, nextPattern, ignoreCase, priority, depth, flat);
		}
	}
}

void SearchSet::remove(const String &name) {
	ArchiveNodeList::iterator it = find(name);
	if (it != _list.end()) {
		if (it->autoFree)
			delete it->archive;
		_list.erase(it);
	}
}

bool SearchSet::hasArchive(const String &name) const {
	return find(name) != _list.end();
}

Archive *SearchSet::getArchive(const String &name) const {
	ArchiveNodeList::const_iterator it = find(name);
	if (it == _list.end())
		return nullptr;
	// Ownership does not pass to the caller: the pointer to an autoFree archive is dead after
	// remove() or clear().
	return it->archive;
}

void SearchSet::clear() {
	for (ArchiveNodeList::iterator i = _list.begin(); i != _list.end(); ++i) {
		if (i->autoFree)
			delete i->archive;
	}
	_list.clear();
}

void SearchSet::setPriority(const String &name, int priority) {
	ArchiveNodeList::iterator it = find(name);
	if (it == _list.end()) {
		warning("SearchSet::setPriority: archive '%s' is not present", name.c_str());
		return;
	}

	// Returning early keeps the node's place among its equals; going on would move it behind them.
	if (priority == it->priority)
		return;

	// The copy must be taken before erase() destroys the node. Erasing does not delete the
	// archive, so the copied pointer stays usable, and insert() finds the place for the new
	// priority.
	Node node(*it);
	_list.erase(it);
	node.priority = priority;
	insert(node);
}

bool SearchSet::hasFile(const Path &path) const {
	if (path.empty())
		return false;

	for (ArchiveNodeList::const_iterator it = _list.begin(); it != _list.end(); ++it) {
		if (it->archive->hasFile(path))
			return true;
	}
	return false;
}

bool SearchSet::isPathDirectory(const Path &path) const {
	if (path.empty())
		return false;

	// A file in a preferred archive hides a directory of the same name further down.
	for (ArchiveNodeList::const_iterator it = _list.begin(); it != _list.end(); ++it) {
		if (it->archive->isPathDirectory(path))
			return true;
		if (it->archive->hasFile(path))
			return false;
	}
	return false;
}

int SearchSet::listMatchingMembers(ArchiveMemberList &list, const Path &pattern, bool crossSeparators) const {
	int matches = 0;
	for (ArchiveNodeList::const_iterator it = _list.begin(); it != _list.end(); ++it)
		matches += it->archive->listMatchingMembers(list, pattern, crossSeparators);
	return matches;
}

int SearchSet::listMatchingMembers(ArchiveMemberDetailsList &list, const Path &pattern, bool crossSeparators) const {
	int matches = 0;
	for (ArchiveNodeList::const_iterator it = _list.begin(); it != _list.end(); ++it) {
		// Collecting each archive's matches in a separate list lets them be tagged with its name;
		// in a shared list the borders between archives would be lost.
		ArchiveMemberList matchingMembers;
		matches += it->archive->listMatchingMembers(matchingMembers, pattern, crossSeparators);
		for (ArchiveMemberList::const_iterator member = matchingMembers.begin(); member != matchingMembers.end();
		     ++member)
			list.push_back(ArchiveMemberDetails(*member, it->name));
	}
	return matches;
}

int SearchSet::listMembers(ArchiveMemberList &list) const {
	int matches = 0;
	for (ArchiveNodeList::const_iterator it = _list.begin(); it != _list.end(); ++it)
		matches += it->archive->listMembers(list);
	return matches;
}

const ArchiveMemberPtr SearchSet::getMember(const Path &path) const {
	return getMember(path, nullptr);
}

const ArchiveMemberPtr SearchSet::getMember(const Path &path, Archive **container) const {
	if (path.empty())
		return ArchiveMemberPtr();

	for (ArchiveNodeList::const_iterator it = _list.begin(); it != _list.end(); ++it) {
		// The first archive that reports the file decides, and no later one is asked. container is
		// written only on a hit, so the caller has to preset it to recognise a miss that way.
		if (it->archive->hasFile(path)) {
			if (container)
				*container = it->archive;
			return it->archive->getMember(path);
		}
	}
	return ArchiveMemberPtr();
}

SeekableReadStream *SearchSet::createReadStreamForMember(const Path &path) const {
	if (path.empty())
		return nullptr;

	for (ArchiveNodeList::const_iterator it = _list.begin(); it != _list.end(); ++it) {
		// Unlike getMember(), this moves on when an archive yields no stream, so a file that one
		// archive cannot open may still come from a lower one.
		SeekableReadStream *stream = it->archive->createReadStreamForMember(path);
		if (stream)
			return stream;
	}
	return nullptr;
}

SeekableReadStream *SearchSet::createReadStreamForMemberAltStream(const Path &path, AltStreamType altStreamType) const {
	if (path.empty())
		return nullptr;

	for (ArchiveNodeList::const_iterator it = _list.begin(); it != _list.end(); ++it) {
		SeekableReadStream *stream = it->archive->createReadStreamForMemberAltStream(path, altStreamType);
		if (stream)
			return stream;
	}
	return nullptr;
}

SeekableReadStream *SearchSet::createReadStreamForMemberAfter(const Path &path, Archive *starter) const {
	if (path.empty())
		return nullptr;

	// The starter is found by pointer, not by name, and one that is not in this set gives null.
	// The search resumes behind it, which reaches a file hidden by the starter's own.
	ArchiveNodeList::const_iterator it = _list.begin();
	for (; it != _list.end(); ++it) {
		if (it->archive == starter)
			break;
	}
	if (it == _list.end())
		return nullptr;

	for (++it; it != _list.end(); ++it) {
		SeekableReadStream *stream = it->archive->createReadStreamForMember(path);
		if (stream)
			return stream;
	}
	return nullptr;
}

bool SearchSet::getChildren(const Path &path, StringArray &list, ListMode mode, bool hidden) const {
	bool hasAny = false;
	// The caller's list is emptied even when no archive knows the path. The archives' entries then
	// follow one another in priority order, and duplicates stay.
	list.clear();

	for (ArchiveNodeList::const_iterator it = _list.begin(); it != _list.end(); ++it) {
		StringArray tmpList;
		if (it->archive->getChildren(path, tmpList, mode, hidden)) {
			hasAny = true;
			for (uint i = 0; i < tmpList.size(); ++i)
				list.push_back(tmpList[i]);
		}
	}
	return hasAny;
}

SearchManager::SearchManager() {
	// The system archives are there from the start.
	if (g_system)
		g_system->addSysArchivesToSearchSet(*this, -1);
}

SearchManager::~SearchManager() {
	// The qualified call only empties the set; a plain clear() would run SearchManager's version
	// and add the system archives again during destruction.
	SearchSet::clear();
}

void SearchManager::clear() {
	SearchSet::clear();

	if (g_system)
		g_system->addSysArchivesToSearchSet(*this, -1);
}

} // namespace Common
