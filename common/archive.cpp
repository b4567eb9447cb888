/*
 * Derives directory listings, wildcard matches, dumps and cached member streams from the few calls
 * that a concrete archive supplies. listMembers feeds a case-insensitive index, built on first
 * use, from which isPathDirectory and getChildren answer. GenericArchiveMember holds a path and
 * hands reads and listings back to its parent archive. MemcachingCaseInsensitiveArchive maps a
 * requested path, loads the contents through load() and serves memory streams from its cache.
 * Index and cache are mutable, so const calls change them too.
 */
#include "common/archive.h"

#include "common/debug.h"
#include "common/error.h"
#include "common/file.h"
#include "common/memstream.h"
#include "common/stream.h"

namespace Common {

// Archive's default directory index --------------------------------------------------

void Archive::addName(NamesByPath &map, const Path &dir, const String &name) {
	// Indexing creates a null pointer for a new directory, and the reference lets the set be
	// stored in place.
	SharedPtr<NameSet> &names = map[dir];
	if (!names)
		names = SharedPtr<NameSet>(new NameSet());
	(*names)[name] = true;
}

void Archive::buildIndex() const {
	if (_indexed)
		return;
	// Set before the members are visited because GenericArchiveMember::isDirectory can come back
	// here through isPathDirectory. The nested call then returns at once and answers from the
	// index as filled so far; with the flag set last it would recurse without end.
	_indexed = true;
	ArchiveMemberList members;
	listMembers(members);
	for (ArchiveMemberList::const_iterator it = members.begin(); it != members.end(); ++it) {
		Path p = (*it)->getPathInArchive().normalize();
		if (!(*it)->isDirectory()) {
			// A file a/b/c.txt puts c.txt under a/b here; the loop below then puts b under a, and
			// a under the root, so parents need no members of their own.
			Path parent = p.getParent().normalize();
			addName(_fileNamesByPath, parent, p.baseName());
			p = parent;
		}
		while (!p.empty()) {
			Path parent = p.getParent().normalize();
			addName(_subDirNamesByPath, parent, p.baseName());
			// A path that is its own parent would keep the loop running forever.
			if (parent == p)
				break;
			p = parent;
		}
	}
	// A directory wins over a file of the same name.
	for (NamesByPath::iterator dirs = _subDirNamesByPath.begin(); dirs != _subDirNamesByPath.end(); ++dirs) {
		// This also corrects members judged too early: if docs is listed before docs/x, it may
		// first be indexed as a file, and docs/x then adds it as a directory.
		NamesByPath::iterator files = _fileNamesByPath.find(dirs->_key);
		if (files == _fileNamesByPath.end())
			continue;
		for (NameSet::iterator name = dirs->_value->begin(); name != dirs->_value->end(); ++name)
			files->_value->erase(name->_key);
	}
}

bool Archive::isPathDirectory(const Path &path) const {
	buildIndex();
	Path norm = path.normalize();
	// Keys are parent paths, so a path is found once an entry has been recorded below it.
	return _subDirNamesByPath.contains(norm) || _fileNamesByPath.contains(norm);
}

bool Archive::getChildren(const Path &path, StringArray &list, ListMode mode, bool hidden) const {
	// The old contents go even when the result is false, whereas listMatchingMembers appends.
	list.clear();
	buildIndex();
	Path norm = path.normalize();
	NamesByPath::const_iterator dirs = _subDirNamesByPath.find(norm);
	NamesByPath::const_iterator files = _fileNamesByPath.find(norm);
	if (dirs == _subDirNamesByPath.end() && files == _fileNamesByPath.end())
		return false;
	if (mode != kListFilesOnly && dirs != _subDirNamesByPath.end())
		for (NameSet::const_iterator it = dirs->_value->begin(); it != dirs->_value->end(); ++it)
			if (hidden || it->_key.firstChar() != '.')
				list.push_back(it->_key);
	if (mode != kListDirectoriesOnly && files != _fileNamesByPath.end())
		for (NameSet::const_iterator it = files->_value->begin(); it != files->_value->end(); ++it)
			if (hidden || it->_key.firstChar() != '.')
				list.push_back(it->_key);
	return true;
}

int Archive::listMatchingMembers(ArchiveMemberList &list, const Path &pattern, bool crossSeparators) const {
	ArchiveMemberList all;
	listMembers(all);
	const char separator = getPathSeparator();
	const String pat = pattern.toString(separator);
	// Unless crossSeparators is set, matchString gets the archive's separator as its exclusion
	// string.
	const char exclusions[2] = {separator, '\0'};
	int matches = 0;
	for (ArchiveMemberList::const_iterator it = all.begin(); it != all.end(); ++it) {
		if ((*it)->getName().matchString(pat, true, crossSeparators ? nullptr : exclusions)) {
			list.push_back(*it);
			++matches;
		}
	}
	return matches;
}

namespace {

Error dumpStream(SeekableReadStream &stream, const Path &target) {
	DumpFile out;
	if (!out.open(target, true))
		return Error(kCreatingFileFailed, "Cannot open/create dump file " + target.toString('/'));
	// Copied in pieces: a damaged archive may claim any size.
	int64 left = stream.size();
	byte buffer[65536];
	// 150000 bytes are copied as 65536, 65536 and 18928. A short read ends the loop without an
	// error, so the file keeps what could be read; a size of zero or less gives an empty file.
	while (left > 0) {
		uint32 chunk = left > (int64)sizeof(buffer) ? (uint32)sizeof(buffer) : (uint32)left;
		uint32 got = stream.read(buffer, chunk);
		if (out.write(buffer, got) < got)
			return Error(kWritingFailed, "Not enough storage space! Please free up some storage and try again");
		if (got < chunk)
			break;
		left -= got;
	}
	out.flush();
	out.close();
	return Error(kNoError);
}

} // End of anonymous namespace

Error Archive::dumpArchive(const Path &destPath) {
	ArchiveMemberList members;
	listMembers(members);
	for (ArchiveMemberList::const_iterator it = members.begin(); it != members.end(); ++it) {
		const Path original = (*it)->getPathInArchive();
		const Path relative = original.punycodeEncodeComponents();
		debug(1, "dumpArchive(): File: %s", relative.toString('/').c_str());
		if (!relative.empty() && relative.rawString().lastChar() == '/')
			continue; // a directory entry
		// ".." would be encoded into a harmless name; still skip it, as the member meant to climb.
		Path target;
		if (!original.isSafeRelative() || !destPath.joinChecked(relative, target))
			continue;
		struct {
			SeekableReadStream *stream;
			const char *suffix;
		} parts[] = {
		    {(*it)->createReadStream(), ""},
		    {(*it)->createReadStreamForAltStream(kAltStreamFinderInfo), ".finfo"},
		    {(*it)->createReadStreamForAltStream(kAltStreamResourceFork), ".rsrc"},
		};
		Error result(kNoError);
		// The loop runs on after a failure because the three streams are already open and each
		// must still be deleted. The first error then ends the dump, and files written earlier
		// stay.
		for (auto &part : parts) {
			if (part.stream && result.getCode() == kNoError)
				result = dumpStream(*part.stream, target.append(part.suffix));
			delete part.stream;
		}
		if (result.getCode() != kNoError)
			return result;
	}
	return Error(kNoError);
}

// GenericArchiveMember ----------------------------------------------------------------

GenericArchiveMember::GenericArchiveMember(const Path &path, const Archive &parent) : _parent(parent), _path(path) {}

GenericArchiveMember::GenericArchiveMember(const String &pathStr, const Archive &parent)
    : _parent(parent), _path(pathStr, parent.getPathSeparator()) {}

SeekableReadStream *GenericArchiveMember::createReadStream() const {
	return _parent.createReadStreamForMember(_path);
}

SeekableReadStream *GenericArchiveMember::createReadStreamForAltStream(AltStreamType altStreamType) const {
	return _parent.createReadStreamForMemberAltStream(_path, altStreamType);
}

String GenericArchiveMember::getName() const {
	return _path.toString(_parent.getPathSeparator());
}

String GenericArchiveMember::getFileName() const {
	return _path.getLastComponent().toString(_parent.getPathSeparator());
}

bool GenericArchiveMember::isDirectory() const {
	// Asks the parent's index, so with the default isPathDirectory the first call may list the
	// whole archive.
	return _parent.isPathDirectory(_path);
}

void GenericArchiveMember::listChildren(ArchiveMemberList &childList, const char *pattern) const {
	// The pattern is joined to this member's path, and false passes the separator as an exclusion;
	// a null pattern becomes "*".
	_parent.listMatchingMembers(childList, _path.join(pattern ? pattern : "*"), false);
}

// Memory-caching archives ---------------------------------------------------------------

SharedArchiveContents::SharedArchiveContents(byte *contents, uint32 contentsSize)
    : strongRef(contents, ArrayDeleter<byte>()), weakRef(strongRef), size(contentsSize), missing(false),
      bypassStream(nullptr) {}

SharedArchiveContents::SharedArchiveContents(SeekableReadStream *stream)
    : size(0), missing(false), bypassStream(stream) {}

// The flag tells a failed load from an empty member, which also has size 0.
SharedArchiveContents SharedArchiveContents::makeMissing() {
	SharedArchiveContents c;
	c.missing = true;
	return c;
}

MemcachingCaseInsensitiveArchive::MemcachingCaseInsensitiveArchive(uint32 maxStronglyCachedSize)
    : _maxStronglyCachedSize(maxStronglyCachedSize) {}

SeekableReadStream *MemcachingCaseInsensitiveArchive::createReadStreamForMember(const Path &path) const {
	return createReadStreamForMemberImpl(path, 0);
}

SeekableReadStream *
MemcachingCaseInsensitiveArchive::createReadStreamForMemberAltStream(const Path &path,
                                                                     AltStreamType altStreamType) const {
	// 0 stands for the main stream in CacheKey, so letting it through would return the member's
	// ordinary data.
	if (altStreamType == 0)
		return nullptr;
	return createReadStreamForMemberImpl(path, altStreamType);
}

SharedArchiveContents MemcachingCaseInsensitiveArchive::load(const Path &translatedPath, uint32 altStreamType) const {
	if (altStreamType == 0)
		return loadMemberContents(translatedPath);
	return loadAltStreamContents(translatedPath, (AltStreamType)altStreamType);
}

SeekableReadStream *MemcachingCaseInsensitiveArchive::createReadStreamForMemberImpl(const Path &path,
                                                                                    uint32 altStreamType) const {
	// Mapping comes first so that spellings with the same mapped name share one cache entry.
	const Path translated = mapPath(path);
	const CacheKey key(translated, altStreamType);
	if (!_cache.contains(key)) {
		SharedArchiveContents contents = load(translated, altStreamType);
		// A bypass stream belongs to the caller and cannot be handed out twice, so it is not
		// cached and the next open loads again.
		if (contents.bypassStream)
			return contents.bypassStream;
		_cache[key] = contents; // a failed load is remembered too
	}
	SharedArchiveContents &entry = _cache[key];
	if (entry.missing)
		return nullptr;
	// No strong reference with a nonzero size marks a large member released after an earlier open.
	// Its buffer is taken back if a stream still holds it, otherwise the member is loaded again.
	if (!entry.strongRef && entry.size != 0) {
		SharedPtr<byte> alive = entry.weakRef.lock();
		if (alive) {
			entry.strongRef = alive;
		} else {
			SharedArchiveContents contents = load(translated, altStreamType);
			if (contents.bypassStream)
				return contents.bypassStream;
			entry = contents;
			if (entry.missing)
				return nullptr;
		}
	}
	// The stream must take its share of the buffer before the strong reference is dropped below.
	// With a limit of 512, a member of 512 bytes stays pinned and one of 513 does not.
	SeekableReadStream *stream;
	if (entry.size == 0)
		stream = new MemoryReadStream(nullptr, 0);
	else
		stream = new MemoryReadStream(entry.strongRef, entry.size);
	// Large members are never pinned, also not after a second open took them back from a
	// stream still alive: only the streams over them keep them alive.
	if (entry.size > _maxStronglyCachedSize)
		entry.strongRef.reset();
	return stream;
}

} // End of namespace Common
