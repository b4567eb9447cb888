/*
 * Answers archive lookups from two maps, one for file contents and one for alternate streams. Test
 * calls and archive calls both reduce a path to the same lower-case key, so "Dir/File" and
 * "dir/file" are one entry. Members refer back to the archive, which must outlive them, while
 * streams get their own copy of the bytes and are unaffected by later changes.
 */
#ifndef TEST_SUPPORT_MEMORY_ARCHIVE_H
#define TEST_SUPPORT_MEMORY_ARCHIVE_H

// An archive of named byte strings, with optional alternate streams, for readers that look
// files up through an archive:
//   TestSupport::MemoryArchive a;
//   a.add("dir/file", bytes);
//   a.addAltStream("dir/file", Common::kAltStreamResourceFork, fork);

#include "common/archive.h"
#include "common/memstream.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace TestSupport {

class MemoryArchive : public Common::Archive {
public:
	// Adding a path again, in any ASCII case, replaces both the bytes and the spelling that
	// listMembers reports.
	void add(const std::string &path, const std::string &bytes) { _files[lower(path)] = Entry{path, bytes}; }
	void addAltStream(const std::string &path, Common::AltStreamType type, const std::string &bytes) {
		_alt[std::make_pair(lower(path), (int)type)] = bytes;
	}
	// Alternate streams are kept in their own map, so they stay reachable after this.
	void remove(const std::string &path) { _files.erase(lower(path)); }
	// Members that claim alternate forks, as a host file system with forks would.
	void setMacForks(bool on) { _macForks = on; }

	bool hasFile(const Common::Path &path) const override { return _files.count(key(path)) != 0; }
	// Appends to the list without clearing it; the result counts this archive's files only.
	int listMembers(Common::ArchiveMemberList &list) const override {
		for (const auto &f : _files)
			list.push_back(Common::ArchiveMemberPtr(new Member(Common::Path(f.second.name.c_str()), *this)));
		return (int)_files.size();
	}
	const Common::ArchiveMemberPtr getMember(const Common::Path &path) const override {
		if (!hasFile(path))
			return Common::ArchiveMemberPtr();
		return Common::ArchiveMemberPtr(new Member(path, *this));
	}
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override {
		auto it = _files.find(key(path));
		return it == _files.end() ? nullptr : stream(it->second.bytes);
	}
	Common::SeekableReadStream *createReadStreamForMemberAltStream(const Common::Path &path,
	                                                               Common::AltStreamType type) const override {
		auto it = _alt.find(std::make_pair(key(path), (int)type));
		return it == _alt.end() ? nullptr : stream(it->second);
	}

private:
	struct Entry {
		std::string name;
		std::string bytes;
	};
	class Member : public Common::GenericArchiveMember {
	public:
		Member(const Common::Path &path, const MemoryArchive &parent)
		    : GenericArchiveMember(path, parent), _owner(parent) {}
		// Read from the archive at each call, so setMacForks also changes members already handed
		// out.
		bool hasMacForks() const override { return _owner._macForks; }

	private:
		const MemoryArchive &_owner;
	};

	static std::string lower(std::string s) {
		for (char &c : s)
			if (c >= 'A' && c <= 'Z')
				c = (char)(c - 'A' + 'a');
		return s;
	}
	static std::string key(const Common::Path &path) { return lower(path.toString().c_str()); }
	static Common::SeekableReadStream *stream(const std::string &bytes) {
		// The extra byte keeps the allocation non-zero for an empty file. The stream takes over
		// the buffer and frees it, hence malloc.
		byte *copy = (byte *)malloc(bytes.size() + 1);
		memcpy(copy, bytes.data(), bytes.size());
		return new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES);
	}

	std::map<std::string, Entry> _files;
	std::map<std::pair<std::string, int>, std::string> _alt;
	bool _macForks = false;
};

} // namespace TestSupport

#endif
