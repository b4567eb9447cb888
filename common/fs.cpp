/*
 * Wraps the backend's file-system nodes in shared handles and builds a lazily filled, case-blind
 * directory cache on top of them. FSNode methods test the handle, then forward to the backend
 * node, warning where a call makes no sense for that kind of entry. FSDirectory queries go through
 * ready(), which on first use walks the tree into maps keyed by archive path. A cached entry holds
 * a name and the index of its parent directory, and nodeOf() turns that into a node when a caller
 * needs one. The maps are mutable because const queries fill them, and they do not change once the
 * walk is over.
 */
#include "common/fs.h"

#include "common/abstract-fs.h"
#include "common/debug.h"
#include "common/fs-factory.h"
#include "common/punycode.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <sys/stat.h>
#include <utility>

// stat follows symbolic links, so a link to a regular file counts as one. A path that cannot be
// examined gives false, the same answer as for a directory or device.
bool AbstractFSNode::isRegularFile() const {
	struct stat st;
	return stat(getPath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace Common {

// FSNode -------------------------------------------------------------------------------

FSNode::FSNode() {}

// Takes ownership of the backend node, which the copies of this handle then share. A null pointer
// yields the empty node, so results of backend calls can be wrapped unchecked.
FSNode::FSNode(AbstractFSNode *realNode) : _realNode(realNode) {}

FSNode::FSNode(const Path &path) {
	assert(g_system);
	FilesystemFactory *factory = g_system->getFilesystemFactory();
	AbstractFSNode *node;
	String text = path.toString('/');
	// The factory does not accept an empty path, so that case must be caught here. The current
	// directory may come back null, which leaves this handle empty.
	if (path.empty() || text == ".")
		node = factory->makeCurrentDirectoryFileNode();
	else
		node = factory->makeFileNodePath(text);
	_realNode = SharedPtr<AbstractFSNode>(node);
}

bool FSNode::operator<(const FSNode &node) const {
	// Kind is compared before name: directory "b" sorts before file "a". Names differing only in
	// case are equivalent, neither being less. Two empty nodes reach getName() and assert, so keep
	// them out of lists to be sorted.
	if (isDirectory() != node.isDirectory())
		return isDirectory();
	return getName().compareToIgnoreCase(node.getName()) < 0;
}

bool FSNode::exists() const {
	return _realNode && _realNode->exists();
}

FSNode FSNode::getChild(const String &name) const {
	if (!_realNode || !_realNode->isDirectory())
		return FSNode();
	return FSNode(_realNode->getChild(name));
}

bool FSNode::getChildren(FSList &fslist, ListMode mode, bool hidden) const {
	if (!_realNode || !_realNode->isDirectory())
		return false;
	// The backend fills a list of raw node pointers, each of which passes to the FSNode wrapped
	// around it below. Collecting them here first keeps the caller's list unchanged when the
	// listing fails.
	AbstractFSList tmp;
	if (!_realNode->getChildren(tmp, mode, hidden))
		return false;
	fslist.clear();
	fslist.reserve(tmp.size());
	for (uint32 i = 0; i < tmp.size(); ++i)
		fslist.push_back(FSNode(tmp[i]));
	return true;
}

U32String FSNode::getDisplayName() const {
	assert(_realNode);
	return _realNode->getDisplayName();
}

String FSNode::getName() const {
	assert(_realNode);
	// One named result, so that it is built in place: the walks ask every entry's name many
	// times, and few names are punycode.
	String name = _realNode->getName();
	// The tests stop at the first mismatch, so a name shorter than four characters is never read
	// past its terminator.
	const char *text = name.c_str();
	if (text[0] == 'x' && text[1] == 'n' && text[2] == '-' && text[3] == '-')
		name = punycode_decodefilename(name).encode();
	return name;
}

String FSNode::getRealName() const {
	assert(_realNode);
	return _realNode->getName();
}

Path FSNode::getPath() const {
	assert(_realNode);
	// A host path that begins with '|' is a name, not escaped text.
	return Path(_realNode->getPath(), '/');
}

// The name is passed without a separator so that it stays one path component, whatever characters
// it contains.
Path FSNode::getPathInArchive() const {
	String name = getName();
	if (name.empty())
		return Path();
	return Path(name, Path::kNoSeparator);
}

FSNode FSNode::getParent() const {
	if (!_realNode)
		return *this;
	AbstractFSNode *parent = _realNode->getParent();
	// A missing parent gives the node itself, so a loop climbing upwards must detect that the path
	// has stopped changing instead of waiting for an empty node.
	if (!parent)
		return *this;
	return FSNode(parent);
}

bool FSNode::isDirectory() const {
	return _realNode && _realNode->isDirectory();
}

bool FSNode::isRegularFile() const {
	return _realNode && _realNode->isRegularFile();
}

bool FSNode::isReadable() const {
	return _realNode && _realNode->isReadable();
}

bool FSNode::isWritable() const {
	return _realNode && _realNode->isWritable();
}

// Checks existence and kind, but not permission: a file the user may not read passes here and
// fails when it is opened.
bool FSNode::isReadableFile() const {
	if (!_realNode)
		return false;
	if (!_realNode->exists()) {
		warning("FSNode::createReadStream: '%s' does not exist", getName().c_str());
		return false;
	}
	if (_realNode->isDirectory()) {
		warning("FSNode::createReadStream: '%s' is a directory", getName().c_str());
		return false;
	}
	return true;
}

SeekableReadStream *FSNode::openFile() const {
	return _realNode && !_realNode->isDirectory() ? _realNode->createReadStream() : nullptr;
}

SeekableReadStream *FSNode::createReadStream() const {
	// A file is opened first: whether it exists is asked only to name a failure, and asking
	// before every open cost a system call a file.
	SeekableReadStream *stream = openFile();
	// An existing file that would not open returns null without a message. In the remaining cases
	// isReadableFile() is called just for the warning that fits, and its result is dropped; an
	// empty handle stays silent.
	if (stream || (_realNode && !_realNode->isDirectory() && _realNode->exists()))
		return stream;
	isReadableFile();
	return nullptr;
}

SeekableReadStream *FSNode::createReadStreamForAltStream(AltStreamType altStreamType) const {
	return isReadableFile() ? _realNode->createReadStreamForAltStream(altStreamType) : nullptr;
}

SeekableWriteStream *FSNode::createWriteStream(bool atomic) const {
	if (!_realNode)
		return nullptr;
	if (_realNode->isDirectory()) {
		warning("FSNode::createWriteStream: '%s' is a directory", getName().c_str());
		return nullptr;
	}
	return _realNode->createWriteStream(atomic);
}

bool FSNode::createDirectory() const {
	if (!_realNode)
		return false;
	// A directory that is already there counts as failure, so a caller that merely wants it to
	// exist has to test isDirectory() first.
	if (_realNode->exists()) {
		if (_realNode->isDirectory())
			warning("FSNode::createDirectory: '%s' already exists", getName().c_str());
		else
			warning("FSNode::createDirectory: '%s' is a file", getName().c_str());
		return false;
	}
	return _realNode->createDirectory();
}

void FSNode::listChildren(ArchiveMemberList &childList, const char *pattern) const {
	FSList children;
	if (!getChildren(children, kListAll, true))
		return;
	for (uint32 i = 0; i < children.size(); ++i)
		if (!pattern || children[i].getName().matchString(pattern, false))
			childList.push_back(ArchiveMemberPtr(new FSNode(children[i])));
}

void FSDirectoryFile::listChildren(ArchiveMemberList &childList, const char *pattern) const {
	FSList children;
	if (!_fsNode.getChildren(children, FSNode::kListAll, true))
		return;
	for (uint32 i = 0; i < children.size(); ++i) {
		String name = children[i].getName();
		// The child's path extends this member's own, so "data" with child "a.txt" gives
		// "data/a.txt", and deeper listings keep the full archive path.
		if (!pattern || name.matchString(pattern, true))
			childList.push_back(ArchiveMemberPtr(new FSDirectoryFile(_pathInArchive.join(name), children[i])));
	}
}

// FSDirectory ------------------------------------------------------------------------

FSDirectory::FSDirectory(const FSNode &node, int depth, bool flat, bool ignoreClashes, bool includeDirectories)
    : _node(node), _depth(depth), _flat(flat), _ignoreClashes(ignoreClashes), _includeDirectories(includeDirectories),
      _cached(false) {}

FSDirectory::FSDirectory(const Path &name, int depth, bool flat, bool ignoreClashes, bool includeDirectories)
    : FSDirectory(FSNode(name), depth, flat, ignoreClashes, includeDirectories) {}

FSDirectory::FSDirectory(const Path &prefix, const FSNode &node, int depth, bool flat, bool ignoreClashes,
                         bool includeDirectories)
    : FSDirectory(node, depth, flat, ignoreClashes, includeDirectories) {
	// A delegating constructor cannot initialise members itself, so the prefix is assigned here.
	// That is early enough, since nothing is cached before the first query.
	_prefix = prefix;
}

FSDirectory::FSDirectory(const Path &prefix, const Path &name, int depth, bool flat, bool ignoreClashes,
                         bool includeDirectories)
    : FSDirectory(prefix, FSNode(name), depth, flat, ignoreClashes, includeDirectories) {}

bool FSDirectory::ready() const {
	// The disk is asked on every call, so queries fail once the root is gone, even though its
	// cache remains.
	if (!_node.isDirectory())
		return false;
	if (!_cached) {
		if (_depth > 0)
			cacheDirectory(_node, _depth, _prefix);
		// Set whatever the walk achieved: the tree is read once, and entries added to the disk
		// later stay unknown. A depth of zero or less leaves the maps empty.
		_cached = true;
	}
	return true;
}

void FSDirectory::cacheDirectory(const FSNode &node, int depth, const Path &levelPrefix) const {
	AbstractFSNode::ListedChildren list;
	if (!node.isDirectory() || !node._realNode->getChildNames(list, FSNode::kListAll, true))
		return;
	// Entries refer to their directory by index because the recursion below appends to _listedDirs
	// and may move its elements. The index is taken before the push, so it is the slot this node
	// gets.
	const uint32 parent = _listedDirs.size();
	_listedDirs.push_back(node);
	StringArray fileNames, subDirNames;
	for (uint32 i = 0; i < list.size(); ++i) {
		String &name = list[i].name;
		// Keys include the prefix. With prefix "data", "Sub/x.txt" is stored as "data/Sub/x.txt",
		// or as "data/x.txt" in a flat cache, where levelPrefix stays the same on every level.
		Path path = levelPrefix.join(name);
		if (list[i].isDirectory) {
			if (_subDirCache.contains(path)) {
				// Keys ignore case, so "Sub" and "SUB" on a case-sensitive host collide. An
				// unflattened cache skips the second directory with its whole contents and warns
				// even when clashes are ignored; a flat one still walks it.
				if (!_flat) {
					warning("FSDirectory::cacheDirectory: name clash when building cache, ignoring sub-directory '%s'",
					        makePrintable(path.toString('/')).c_str());
					continue;
				}
				if (!_ignoreClashes)
					warning("FSDirectory::cacheDirectory: name clash when building subDirCache with subdirectory '%s'",
					        makePrintable(path.toString('/')).c_str());
			}
			FSNode child;
			if (depth > 1) {
				if (_flat) { // the sub-level's names go to the same list: keep the order
					// If the root lists a, directory D holding b, then c, flushing here gives a,
					// b, c; without it b would come first. D's own name is added after the
					// recursion, so directories nested in it precede it.
					appendNames(_fileNamesByDirectory, levelPrefix, fileNames);
					appendNames(_subDirNamesByDirectory, levelPrefix, subDirNames);
				}
				// The node is needed now to list the next level. On the last level child stays
				// empty and nodeOf() makes it on demand.
				child = FSNode(node._realNode->makeListedChild(name, true));
				cacheDirectory(child, depth - 1, _flat ? levelPrefix : path);
			}
			// After the sub-level: it may have grown the map.
			Entry &entry = _subDirCache[std::move(path)];
			// In a flat cache this slot may hold an earlier directory of the same name. All fields
			// are replaced together, even by an empty node, so that name, parent and node describe
			// the same directory.
			entry.name = name;
			entry.parent = parent;
			entry.isDirectory = true;
			entry.node = std::move(child);
			subDirNames.push_back(std::move(name));
			continue;
		}
		// One lookup: a new slot makes the map grow. The path moves into a new slot.
		const uint before = _fileCache.size();
		Entry &entry = _fileCache[std::move(path)];
		// An unchanged size means the key was already there. The first file listed keeps the slot,
		// so in a flat cache the order of the walk decides which of two equal names is served.
		if (_fileCache.size() != before) {
			entry.name = name;
			entry.parent = parent;
			fileNames.push_back(std::move(name));
		} else if (!_ignoreClashes) {
			// The key is joined afresh because path was handed over as an rvalue above; name is
			// still intact on this branch.
			warning("FSDirectory::cacheDirectory: name clash when building cache, ignoring file '%s'",
			        makePrintable(levelPrefix.join(name).toString('/')).c_str());
		}
	}
	appendNames(_fileNamesByDirectory, levelPrefix, fileNames);
	appendNames(_subDirNamesByDirectory, levelPrefix, subDirNames);
}

void FSDirectory::appendNames(NamesByDirectory &map, const Path &levelPrefix, StringArray &names) {
	// A level without names gets no map entry, so getChildren() cannot tell an empty directory
	// from an unknown one.
	if (names.empty())
		return;
	StringArray &entry = map[levelPrefix];
	if (entry.empty())
		entry.swap(names);
	else
		entry.push_back(names);
	// The caller goes on filling the same array after a flush, so leftovers would be appended
	// twice.
	names.clear();
}

const FSNode &FSDirectory::nodeOf(const Entry &entry) const {
	// The made node is kept in the entry, so later lookups share it. The returned reference points
	// into the map and holds as long as this FSDirectory does, because the maps no longer grow
	// after the walk.
	if (!entry.node._realNode)
		entry.node = FSNode(_listedDirs[entry.parent]._realNode->makeListedChild(entry.name, entry.isDirectory));
	return entry.node;
}

const FSNode *FSDirectory::lookupFile(const Path &path) const {
	NodeCache::const_iterator it = _fileCache.find(path);
	return it == _fileCache.end() ? nullptr : &nodeOf(it->_value);
}

bool FSDirectory::hasFile(const Path &path) const {
	if (!ready() || path.empty())
		return false;
	const FSNode *node = lookupFile(path);
	// The cache says the file was there during the walk; asking the node as well keeps a file
	// deleted since from being reported.
	return node && node->exists();
}

bool FSDirectory::isPathDirectory(const Path &path) const {
	if (!ready() || path.empty())
		return false;
	// Answered from the cache alone. Neither the root nor the prefix has an entry of its own, so
	// both give false.
	NodeCache::const_iterator it = _subDirCache.find(path);
	return it != _subDirCache.end() && it->_value.isDirectory;
}

int FSDirectory::listEntries(ArchiveMemberList &list, const Path *pattern, bool crossSeparators) const {
	if (!ready())
		return 0;
	String patternText;
	// Key and pattern are turned into text with the same separator, so that a wildcard may run
	// across directory levels. The pattern is converted once, outside the loop.
	if (pattern && crossSeparators)
		patternText = pattern->toString(getPathSeparator());
	int count = 0;
	for (int pass = 0; pass < (_includeDirectories ? 2 : 1); ++pass) {
		const NodeCache &cache = pass == 0 ? _fileCache : _subDirCache;
		// Members come in the map's order, not the disk's, and each one listed has its node made.
		// Existence is not checked again here.
		for (NodeCache::const_iterator it = cache.begin(); it != cache.end(); ++it) {
			if (pattern) {
				bool match = crossSeparators ? it->_key.toString(getPathSeparator()).matchString(patternText, true)
				                             : it->_key.matchPatternIgnoreCase(*pattern);
				if (!match)
					continue;
			}
			list.push_back(ArchiveMemberPtr(new FSDirectoryFile(it->_key, nodeOf(it->_value))));
			++count;
		}
	}
	return count;
}

int FSDirectory::listMatchingMembers(ArchiveMemberList &list, const Path &pattern, bool crossSeparators) const {
	return listEntries(list, &pattern, crossSeparators);
}

int FSDirectory::listMembers(ArchiveMemberList &list) const {
	return listEntries(list, nullptr, false);
}

const ArchiveMemberPtr FSDirectory::getMember(const Path &path) const {
	if (!ready() || path.empty())
		return ArchiveMemberPtr();
	const FSNode *node = lookupFile(path);
	// The disk may have changed since the walk, so existence and kind are checked anew. The member
	// keeps the path as the caller spelled it, whereas listEntries() hands out the cached key.
	if (!node || !node->exists()) {
		warning("FSDirectory::getMember: '%s' does not exist", makePrintable(path.toString('/')).c_str());
		return ArchiveMemberPtr();
	}
	if (node->isDirectory()) {
		warning("FSDirectory::getMember: '%s' is a directory", makePrintable(path.toString('/')).c_str());
		return ArchiveMemberPtr();
	}
	return ArchiveMemberPtr(new FSDirectoryFile(path, *node));
}

SeekableReadStream *FSDirectory::createReadStreamForMember(const Path &path) const {
	if (!ready() || path.empty())
		return nullptr;
	const FSNode *node = lookupFile(path);
	if (!node)
		return nullptr;
	debug(5, "FSDirectory::createReadStreamForMember('%s') -> '%s'", path.toString('/').c_str(),
	      node->getPath().toString('/').c_str());
	SeekableReadStream *stream = node->createReadStream();
	// The node may already have warned under its file name; this message adds the archive path
	// that was asked for.
	if (!stream)
		warning("FSDirectory::createReadStreamForMember: Can't create stream for file '%s'",
		        makePrintable(path.toString('/')).c_str());
	return stream;
}

SeekableReadStream *FSDirectory::createReadStreamForMemberAltStream(const Path &path,
                                                                    AltStreamType altStreamType) const {
	if (!ready() || path.empty())
		return nullptr;
	const FSNode *node = lookupFile(path);
	if (!node)
		return nullptr;
	debug(5, "FSDirectory::createReadStreamForMemberAltStream('%s', %i) -> '%s'", path.toString('/').c_str(),
	      (int)altStreamType, node->getPath().toString('/').c_str());
	SeekableReadStream *stream = node->createReadStreamForAltStream(altStreamType);
	// A missing alternate stream is just a debug message, while a missing file still warns through
	// isReadableFile().
	if (!stream)
		debug(5,
		      "FSDirectory::createReadStreamForMemberAltStream: Can't create stream for file '%s' alt stream type %i",
		      makePrintable(path.toString('/')).c_str(), (int)altStreamType);
	return stream;
}

bool FSDirectory::getChildren(const Path &path, StringArray &list, ListMode mode, bool hidden) const {
	if (!ready())
		return false;
	const Path norm = path.normalize();
	bool appended = false;
	for (int pass = 0; pass < 2; ++pass) {
		if ((pass == 0 && mode == kListFilesOnly) || (pass == 1 && mode == kListDirectoriesOnly))
			continue;
		const NamesByDirectory &names = pass == 0 ? _subDirNamesByDirectory : _fileNamesByDirectory;
		// Lists are keyed by the level's prefix. With prefix "data" the root's names are found
		// under "data" and not under the empty path. Sub-directories are appended before files.
		NamesByDirectory::const_iterator it = names.find(norm);
		if (it == names.end())
			continue;
		for (uint32 i = 0; i < it->_value.size(); ++i) {
			if (!hidden && it->_value[i].firstChar() == '.')
				continue;
			list.push_back(it->_value[i]);
			appended = true;
		}
	}
	return appended;
}

FSDirectory *FSDirectory::openSubDirectory(const Path &name, int depth, bool flat, bool ignoreClashes) {
	return openSubDirectory(Path(), name, depth, flat, ignoreClashes);
}

FSDirectory *FSDirectory::openSubDirectory(const Path &prefix, const Path &name, int depth, bool flat,
                                           bool ignoreClashes) {
	if (name.empty() || !ready())
		return nullptr;
	// The name is looked up among this directory's own keys, prefix included, and only levels
	// within the cached depth can be found. The new directory gets its own prefix and builds its
	// own cache on first use; it does not inherit includeDirectories.
	NodeCache::const_iterator it = _subDirCache.find(name);
	if (it == _subDirCache.end())
		return nullptr;
	return new FSDirectory(prefix, nodeOf(it->_value), depth, flat, ignoreClashes, false);
}

} // End of namespace Common
