/*
 * Keeps saves in a map keyed by lower-cased name. openForSaving returns a stream over a
 * MemorySaveStream, which gathers bytes in its own buffer and calls store from its destructor;
 * until then, loads see the previous contents. Loading copies the stored bytes into a new stream,
 * so later saves do not disturb it. The manager must outlive its save streams, because they write
 * back through a plain pointer.
 */
#include "support/memory_savefile_manager.h"

#include "common/memstream.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace TestSupport {

// Collects the bytes and hands them to the manager when deleted.
class MemorySaveStream : public Common::SeekableWriteStream {
public:
	MemorySaveStream(MemorySaveFileManager *owner, const std::string &name, bool compressed)
	    : _owner(owner), _name(name), _compressed(compressed) {}
	~MemorySaveStream() override {
		// One failed write discards the whole save and leaves the earlier contents in place. A
		// stream that was never written to stores an empty save.
		if (!_failed)
			_owner->store(_name, _bytes, _compressed);
	}
	uint32 write(const void *dataPtr, uint32 dataSize) override {
		if (_owner->failWriting) {
			_failed = true;
			return 0;
		}
		// A seek past the end only moves the position; the gap is filled with zero bytes at the
		// next write.
		if (_pos > _bytes.size())
			_bytes.resize(_pos);
		// Overwrites what lies under the position and appends the rest: with 6 bytes stored and
		// position 4, writing 3 replaces 2 and leaves 7.
		_bytes.replace(_pos, std::min<size_t>(dataSize, _bytes.size() - _pos), (const char *)dataPtr, dataSize);
		_pos += dataSize;
		return dataSize;
	}
	bool err() const override { return _failed; }
	int64 pos() const override { return (int64)_pos; }
	int64 size() const override { return (int64)_bytes.size(); }
	bool seek(int64 offset, int whence = SEEK_SET) override {
		int64 target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? (int64)_pos + offset : size() + offset;
		// A target before the start is refused and the position stays where it was.
		if (target < 0)
			return false;
		_pos = (size_t)target;
		return true;
	}

private:
	MemorySaveFileManager *_owner;
	std::string _name;
	bool _compressed;
	std::string _bytes;
	size_t _pos = 0;
	bool _failed = false;
};

std::string MemorySaveFileManager::fold(const std::string &name) {
	std::string out = name;
	for (char &c : out)
		if (c >= 'A' && c <= 'Z')
			c = (char)(c - 'A' + 'a');
	return out;
}

// Locks are compared byte for byte, whereas saves are looked up by folded name.
bool MemorySaveFileManager::isLocked(const Common::String &name) const {
	for (const std::string &locked : _locked)
		if (locked == name.c_str())
			return true;
	return false;
}

void MemorySaveFileManager::store(const std::string &name, const std::string &bytes, bool compressed) {
	// An existing entry keeps its first spelling: storing "GAME.S01" over "Game.s01" changes the
	// bytes and the compression flag, not the listed name.
	std::map<std::string, Entry>::iterator it = _files.find(fold(name));
	if (it == _files.end())
		it = _files.insert(std::make_pair(fold(name), Entry{name, std::string(), false})).first;
	it->second.bytes = bytes;
	it->second.compressed = compressed;
}

Common::OutSaveFile *MemorySaveFileManager::openForSaving(const Common::String &name, bool compress) {
	// Checked before refuseSaving, so a locked name returns null without an error being set here.
	if (isLocked(name))
		return nullptr;
	if (refuseSaving) {
		setError(Common::kWritePermissionDenied,
		         Common::String::format("Failed to create savefile '%s': Permission denied", name.c_str()));
		return nullptr;
	}
	std::map<std::string, Entry>::const_iterator it = _files.find(fold(name.c_str()));
	const std::string stored = it == _files.end() ? std::string(name.c_str()) : it->second.name;
	return new Common::OutSaveFile(new MemorySaveStream(this, stored, compress));
}

Common::InSaveFile *MemorySaveFileManager::openForLoading(const Common::String &name) {
	// Counted before any check, so locked and missing names count too, each under the exact
	// spelling asked for.
	++loadsOpened[name.c_str()];
	if (isLocked(name)) {
		setError(Common::kReadingFailed,
		         Common::String::format("Savefile '%s' is locked and cannot be loaded", name.c_str()));
		return nullptr;
	}
	std::map<std::string, Entry>::const_iterator it = _files.find(fold(name.c_str()));
	if (it == _files.end()) {
		setError(Common::kPathDoesNotExist, Common::String::format("Savefile '%s' does not exist", name.c_str()));
		return nullptr;
	}
	return openRawFile(name);
}

// Looks at neither locks nor the load counter, and a missing name gives null without setting an
// error.
Common::InSaveFile *MemorySaveFileManager::openRawFile(const Common::String &name) {
	std::map<std::string, Entry>::const_iterator it = _files.find(fold(name.c_str()));
	if (it == _files.end())
		return nullptr;
	const std::string &bytes = it->second.bytes;
	byte *copy = (byte *)malloc(bytes.size() + 1);
	memcpy(copy, bytes.data(), bytes.size());
	return new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES);
}

bool MemorySaveFileManager::removeSavefile(const Common::String &name) {
	return _files.erase(fold(name.c_str())) > 0;
}

// Names come out in the order of their folded keys but with their stored spelling, which is also
// the one tested against the locks.
Common::StringArray MemorySaveFileManager::listSavefiles(const Common::String &pattern) {
	Common::StringArray out;
	for (const auto &file : _files) {
		Common::String name(file.second.name.c_str());
		if (!isLocked(name) && name.matchString(pattern, true))
			out.push_back(name);
	}
	return out;
}

void MemorySaveFileManager::updateSavefilesList(Common::StringArray &lockedFiles) {
	// The new list replaces the old one, so a name left out of it is unlocked.
	_locked.clear();
	for (uint i = 0; i < lockedFiles.size(); ++i)
		_locked.push_back(lockedFiles[i].c_str());
}

// A locked name counts as existing even when no bytes are stored for it.
bool MemorySaveFileManager::exists(const Common::String &name) {
	return isLocked(name) || _files.count(fold(name.c_str())) > 0;
}

void MemorySaveFileManager::put(const std::string &name, const std::string &bytes) {
	store(name, bytes, false);
}

bool MemorySaveFileManager::has(const std::string &name) const {
	return _files.count(fold(name)) > 0;
}

// A missing save and an empty one both give an empty string; has tells them apart.
std::string MemorySaveFileManager::get(const std::string &name) const {
	std::map<std::string, Entry>::const_iterator it = _files.find(fold(name));
	return it == _files.end() ? std::string() : it->second.bytes;
}

bool MemorySaveFileManager::savedCompressed(const std::string &name) const {
	std::map<std::string, Entry>::const_iterator it = _files.find(fold(name));
	return it != _files.end() && it->second.compressed;
}

} // namespace TestSupport
