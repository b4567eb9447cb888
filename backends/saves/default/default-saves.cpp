/*
 * Finds, opens, copies and deletes saves by way of a cached map from file name to file node.
 * Operations that touch the folder first run assureCached on the current save path, which resets
 * the error state and lists the folder if the cache does not match, so they must test getError
 * before using the map. Copying is built from openForLoading and openForSaving, and renaming from
 * copying and removing. Streams handed out belong to the caller, and a write counts as complete
 * only after finalize and deletion.
 */
#include "backends/saves/default/default-saves.h"

#include "common/compression/deflate.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A save name is one component of the save folder.
bool isValidSaveName(const Common::String &name) {
	// Without this check a name such as "a/b" or ".." would be joined to the save path and lead
	// outside the flat folder.
	return !name.empty() && !name.contains('/') && name != "." && name != "..";
}

} // End of anonymous namespace

DefaultSaveFileManager::DefaultSaveFileManager() : _cacheValid(false) {}

DefaultSaveFileManager::DefaultSaveFileManager(const Common::Path &defaultSavepath) : _cacheValid(false) {
	ConfMan.registerDefault(Settings::kSavepath, defaultSavepath);
}

// A value of "None" in the active domain is deleted and the configuration written out, then the
// setting is read again so that another domain or the registered default can supply the folder.
// With no active domain the value is returned as it stands. Despite being const, the call can
// therefore change the stored configuration.
Common::Path DefaultSaveFileManager::getSavePath() const {
	Common::Path dir = ConfMan.getPath(Settings::kSavepath);
	if (dir.toString() == "None" && !ConfMan.getActiveDomainName().empty()) {
		ConfMan.removeKey(Settings::kSavepath, ConfMan.getActiveDomainName());
		ConfMan.flushToDisk();
		dir = ConfMan.getPath(Settings::kSavepath);
	}
	return dir;
}

// Reports only through the error state: it is cleared first, so kNoError afterwards means the
// folder was there or has just been created.
void DefaultSaveFileManager::checkPath(const Common::FSNode &dir) {
	clearError();
	const Common::String path = dir.getPath().toString('/');
	if (dir.exists()) {
		if (!dir.isDirectory())
			setError(Common::kPathNotDirectory,
			         Common::String::format("The savepath '%s' is not a directory", path.c_str()));
	} else if (!dir.createDirectory()) {
		setError(Common::kPathDoesNotExist, Common::String::format("Failed to create directory '%s'", path.c_str()));
	}
}

void DefaultSaveFileManager::assureCached(const Common::Path &savePathName) {
	// Runs even when the cache is still good, because callers read the error state it leaves to
	// decide whether to go on.
	checkPath(Common::FSNode(savePathName));

	// Only the path is compared, so files that something else puts into the folder stay unseen
	// until updateSavefilesList drops the cache or the path changes.
	if (_cacheValid && _cachedPath == savePathName)
		return;

	_nameCache.clear();
	_cacheValid = false;
	_cachedPath.clear();

	if (getError().getCode() != Common::kNoError) {
		warning("DefaultSaveFileManager::assureCached: Can not cache path '%s': '%s'",
		        savePathName.toString('/').c_str(), getErrorDesc().c_str());
		return;
	}

	// The cache was marked invalid above, so if the listing fails it stays empty and the next call
	// tries again.
	Common::FSList children;
	if (!Common::FSNode(savePathName).getChildren(children, Common::FSNode::kListFilesOnly, true))
		return;

	for (Common::FSList::const_iterator file = children.begin(); file != children.end(); ++file) {
		const Common::String name = file->getName();
		// The map ignores case, so on a case-sensitive file system "Game.s01" and "game.S01"
		// collide; the one listed first keeps the entry.
		if (_nameCache.contains(name)) {
			warning("DefaultSaveFileManager::assureCached: Name clash when building cache, ignoring file '%s'",
			        name.c_str());
			continue;
		}
		_nameCache[name] = *file;
	}

	_cachedPath = savePathName;
	_cacheValid = true;
}

bool DefaultSaveFileManager::isLocked(const Common::String &name) const {
	for (Common::StringArray::const_iterator i = _lockedNames.begin(); i != _lockedNames.end(); ++i) {
		if (*i == name)
			return true;
	}
	return false;
}

// Replaces the whole set of locked names rather than adding to it, and drops the cache so that the
// next operation lists the folder afresh.
void DefaultSaveFileManager::updateSavefilesList(Common::StringArray &lockedFiles) {
	_cacheValid = false;
	_cachedPath.clear();
	_lockedNames = lockedFiles;
}

Common::StringArray DefaultSaveFileManager::listSavefiles(const Common::String &pattern) {
	Common::StringArray results;
	assureCached(getSavePath());
	if (getError().getCode() != Common::kNoError)
		return results;

	// Names come out in the order of the hash map, so a caller that needs them sorted must sort
	// them.
	for (SaveFileCache::const_iterator file = _nameCache.begin(); file != _nameCache.end(); ++file) {
		if (!isLocked(file->_key) && file->_key.matchString(pattern, true))
			results.push_back(file->_key);
	}
	return results;
}

// Returns the bytes as stored, without decompression, and does not consult the locked names. An
// unknown name gives null with no error set, unlike in openForLoading.
Common::InSaveFile *DefaultSaveFileManager::openRawFile(const Common::String &filename) {
	assureCached(getSavePath());
	if (getError().getCode() != Common::kNoError)
		return nullptr;

	SaveFileCache::const_iterator file = _nameCache.find(filename);
	if (file == _nameCache.end())
		return nullptr;
	return file->_value.createReadStream();
}

Common::InSaveFile *DefaultSaveFileManager::openForLoading(const Common::String &filename) {
	assureCached(getSavePath());
	if (getError().getCode() != Common::kNoError)
		return nullptr;

	// Tested before the lookup, so a locked name is reported as locked whether or not the folder
	// holds it.
	if (isLocked(filename)) {
		setError(Common::kReadingFailed,
		         Common::String::format("Savefile '%s' is locked and cannot be loaded", filename.c_str()));
		return nullptr;
	}

	SaveFileCache::const_iterator file = _nameCache.find(filename);
	if (file == _nameCache.end()) {
		setError(Common::kPathDoesNotExist, Common::String::format("Savefile '%s' does not exist", filename.c_str()));
		return nullptr;
	}
	Common::SeekableReadStream *stream = file->_value.createReadStream();
	if (!stream) {
		setError(Common::kReadingFailed, Common::String::format("Failed to open savefile '%s'", filename.c_str()));
		return nullptr;
	}
	// Too short to hold a compression header: read as it is.
	if (stream->size() < 2)
		return stream;
	return Common::makeDecompressingStream(stream);
}

Common::OutSaveFile *DefaultSaveFileManager::openForSaving(const Common::String &filename, bool compress) {
	const Common::Path savePath = getSavePath();
	assureCached(savePath);
	if (getError().getCode() != Common::kNoError)
		return nullptr;

	if (!isValidSaveName(filename)) {
		setError(Common::kCreatingFileFailed, Common::String::format("Invalid savefile name '%s'", filename.c_str()));
		return nullptr;
	}
	if (isLocked(filename)) {
		setError(Common::kWritePermissionDenied,
		         Common::String::format("Savefile '%s' is locked and cannot be saved", filename.c_str()));
		return nullptr;
	}

	// A name that differs only in case from a saved one overwrites it under its own name.
	SaveFileCache::const_iterator cached = _nameCache.find(filename);
	const Common::FSNode fileNode =
	    cached != _nameCache.end() ? cached->_value : Common::FSNode(savePath).getChild(filename);

	// Written beside the old save and renamed over it when complete, so a failed write
	// keeps the old save.
	errno = 0;
	Common::WriteStream *stream = fileNode.createWriteStream(true);
	if (!stream) {
		// Saved at once, since later calls may overwrite errno. It was zeroed before the attempt,
		// so 0 here means that no cause was given.
		const int cause = errno;
		setError(cause == EACCES || cause == EPERM || cause == EROFS ? Common::kWritePermissionDenied
		                                                             : Common::kCreatingFileFailed,
		         Common::String::format("Failed to create savefile '%s': %s", filename.c_str(),
		                                cause ? strerror(cause) : "unknown cause"));
		return nullptr;
	}
	if (compress)
		stream = Common::makeCompressingWriteStream(stream);

	// The name is entered as soon as the stream is open, so later calls find the save without
	// listing the folder again. An existing entry keeps its spelling: saving "GAME.S01" over
	// "Game.s01" leaves the key "Game.s01".
	const Common::String key = cached != _nameCache.end() ? cached->_key : filename;
	_nameCache[key] = Common::FSNode(fileNode.getPath());
	return new Common::OutSaveFile(stream);
}

// A name that is not in the cache returns false without setting an error; a failed deletion sets
// one.
bool DefaultSaveFileManager::removeSavefile(const Common::String &filename) {
	assureCached(getSavePath());
	if (getError().getCode() != Common::kNoError)
		return false;

	SaveFileCache::iterator file = _nameCache.find(filename);
	if (file == _nameCache.end())
		return false;

	// A copy, because erasing the entry destroys the node in the map while the error message below
	// may still need its name.
	const Common::FSNode fileNode = file->_value;
	const Common::ErrorCode result = removeFileNode(fileNode);
	// A save that is still there stays listed; one that is gone leaves the cache.
	if (result == Common::kNoError || result == Common::kPathDoesNotExist)
		_nameCache.erase(file);
	if (result != Common::kNoError) {
		setError(result, "Failed to remove savefile '" + fileNode.getName() + "': " + Common::Error(result).getDesc());
		return false;
	}
	return true;
}

// Copies, then removes the old save, so a failed copy leaves the old one in place, and a failed
// removal returns false with both names present. If the names differ only in case, nothing on disk
// changes and the result just tells whether the save exists.
bool DefaultSaveFileManager::renameSavefile(const Common::String &oldName, const Common::String &newName,
                                            bool compress) {
	// Names that differ only in case name the same file: copying it onto itself and
	// removing the old name would lose it.
	if (oldName.equalsIgnoreCase(newName)) {
		assureCached(getSavePath());
		if (getError().getCode() != Common::kNoError)
			return false;
		if (!_nameCache.contains(oldName)) {
			setError(Common::kPathDoesNotExist,
			         Common::String::format("Savefile '%s' does not exist", oldName.c_str()));
			return false;
		}
		return true;
	}
	if (!copySavefile(oldName, newName, compress))
		return false;
	return removeSavefile(oldName);
}

// Loading decompresses, so the flag alone decides whether the copy is compressed, whatever the
// form of the source.
bool DefaultSaveFileManager::copySavefile(const Common::String &oldName, const Common::String &newName, bool compress) {
	Common::InSaveFile *in = openForLoading(oldName);
	if (!in)
		return false;

	// The whole save is read before the new one is opened, so a failed read never touches
	// an existing save of the new name.
	Common::Array<byte> buffer;
	byte chunk[4096];
	bool readFailed = false;
	// A short read marks the end: 10000 bytes arrive as 4096, 4096 and 1808. A length of exactly
	// 8192 needs a third read that returns 0.
	while (true) {
		const uint32 got = in->read(chunk, sizeof(chunk));
		const uint32 used = buffer.size();
		buffer.resize(used + got);
		if (got)
			memcpy(buffer.data() + used, chunk, got);
		if (in->err()) {
			readFailed = true;
			break;
		}
		if (got < sizeof(chunk))
			break;
	}
	delete in;
	if (readFailed) {
		setError(Common::kReadingFailed, Common::String::format("Failed to read savefile '%s'", oldName.c_str()));
		return false;
	}

	Common::OutSaveFile *out = openForSaving(newName, compress);
	if (!out)
		return false;
	const uint32 length = buffer.size();
	const uint32 written = length ? out->write(buffer.data(), length) : 0;
	// Finalizing comes before the error check so that a failure while the last data is written out
	// counts as well.
	out->finalize();
	const bool success = written == length && !out->err();
	// Deleting the stream renames the complete copy over the new name, or drops a broken one.
	delete out;
	if (!success) {
		setError(Common::kWritingFailed, Common::String::format("Failed to write savefile '%s'", newName.c_str()));
		return false;
	}
	return true;
}

// A locked name counts as existing without a look at the folder, and the error state is then left
// as it was.
bool DefaultSaveFileManager::exists(const Common::String &filename) {
	if (isLocked(filename))
		return true;
	assureCached(getSavePath());
	if (getError().getCode() != Common::kNoError)
		return false;
	return _nameCache.contains(filename);
}

// Translates errno straight after the failed call; causes other than the two tested become
// kUnknownError.
Common::ErrorCode DefaultSaveFileManager::removeFileNode(const Common::FSNode &fileNode) {
	if (remove(fileNode.getPath().toString('/').c_str()) == 0)
		return Common::kNoError;
	if (errno == EACCES)
		return Common::kWritePermissionDenied;
	if (errno == ENOENT)
		return Common::kPathDoesNotExist;
	return Common::kUnknownError;
}

Common::Path saveFilePathFor(const Common::String &name) {
	Common::Path path;
	// The cast gives null for any other kind of manager, and then the setting is used as it is,
	// without the treatment of "None" in getSavePath.
	DefaultSaveFileManager *manager = dynamic_cast<DefaultSaveFileManager *>(g_system->getSavefileManager());
	if (manager)
		path = manager->getSavePath();
	else
		path = ConfMan.getPath(Settings::kSavepath);
	return path.joinInPlace(name);
}
