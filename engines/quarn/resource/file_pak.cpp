// The PAK container of the remastered releases: an index of members with a packed name table,
// of which only the members under the game's own folders are kept.
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/resource/file.h"

#include <cstring>

namespace Quarn {

namespace {

const uint32 kPakHeaderSize = 32;

// The folders whose members the engine reads.
const char *const kIndexedFolders[] = {
    "classic/", "maniac/", "data/", "video/", "audio/", "en/data/", "en/video/",
};

bool isIndexedMember(const Common::String &name) {
	for (const char *folder : kIndexedFolders)
		if (name.hasPrefixIgnoreCase(folder))
			return true;
	return false;
}

// Lower case and '/' separators make lookups independent of case. Storing and finding must both go
// through this function, or a member would not be found.
Common::String keyOf(const Common::Path &path) {
	Common::String key = path.toString('/');
	key.toLowercase();
	return key;
}

} // namespace

QuarnPAKFile::QuarnPAKFile(Common::Platform platform) : QuarnFile(platform) {}

// When the container cannot be opened the object still exists, with an empty index.
QuarnPAKFile::QuarnPAKFile(Common::Platform platform, const Common::Path &container, EntryForm form)
    : QuarnFile(platform) {
	if (open(container))
		readIndex(form);
}

QuarnPAKFile::EntryForm QuarnPAKFile::entryFormFor(byte gameId) {
	return gameId == GID_FT ? kEntry24 : kEntry20;
}

void QuarnPAKFile::readIndex(EntryForm form) {
	if (!_baseStream)
		return;
	resetSubfile();
	Common::SeekableReadStream &in = *_baseStream;
	const uint64 total = (uint64)in.size();
	byte head[kPakHeaderSize];
	in.seek(0);
	if (in.read(head, sizeof(head)) != sizeof(head) || memcmp(head, "KAPL", 4) != 0) {
		warning("QuarnPAKFile: invalid PAK file");
		return;
	}
	// The two forms keep the offset of the index in different header fields; the remaining fields
	// are shared.
	const uint64 indexOffset = READ_LE_UINT32(head + (form == kEntry24 ? 8 : 12));
	const uint64 namesOffset = READ_LE_UINT32(head + 16);
	const uint64 dataOffset = READ_LE_UINT32(head + 20);
	const uint64 indexSize = READ_LE_UINT32(head + 28);
	// A form's value is also its entry size in bytes, so 240 bytes of index in the 24-byte form
	// make 10 entries.
	const uint64 count = indexSize / (uint64)form;

	// This only warns. The loop below stops at the first entry that does not fit and keeps the
	// members found before it.
	if (count && indexOffset + count * (uint64)form > total)
		warning("QuarnPAKFile: the index of %s runs past its end", _fileName.c_str());

	uint64 namePos = namesOffset;
	for (uint64 k = 0; k < count; ++k) {
		const uint64 at = indexOffset + k * (uint64)form;
		byte entry[kEntry24];
		if (at + (uint64)form > total || !in.seek((int64)at) || in.read(entry, form) != (uint32)form)
			break;

		// The name: NUL-terminated, in entry order from the name table.
		Common::String name;
		bool terminated = false;
		if (namePos < total && in.seek((int64)namePos)) {
			char buf[256];
			// Names are read in pieces of 256 bytes until a NUL appears, so a longer name is
			// joined from several pieces.
			while (!terminated) {
				const uint32 got = in.read(buf, sizeof(buf));
				if (!got)
					break;
				const void *nul = memchr(buf, 0, got);
				const uint32 used = nul ? (uint32)((const char *)nul - buf) : got;
				name += Common::String(buf, used);
				terminated = nul != nullptr;
			}
		}
		if (!terminated) {
			warning("QuarnPAKFile: the name table of %s runs past its end", _fileName.c_str());
			break;
		}
		// Entries do not say where their name lies, so this must advance before any entry is
		// skipped, or the names after it would go to the wrong members.
		namePos += name.size() + 1;

		if (!isIndexedMember(name))
			continue;
		// The 24-byte form has a 64-bit offset and its length at byte 12; the 20-byte form has a
		// 32-bit offset and its length at byte 8.
		const uint64 offset = form == kEntry24 ? READ_LE_UINT64(entry) : READ_LE_UINT32(entry);
		const uint64 len = READ_LE_UINT32(entry + (form == kEntry24 ? 12 : 8));
		// Each term is checked before the sum so that nothing wraps.
		if (dataOffset > total || offset > total || len > 0x7FFFFFFF || dataOffset + offset + len > total) {
			warning("QuarnPAKFile: member %s lies past the end of %s", name.c_str(), _fileName.c_str());
			continue;
		}
		PAKFile file;
		file.start = (int64)(dataOffset + offset);
		file.len = (int32)len;
		// Only the last part of the name is the key, so of two members with the same file name in
		// different folders the later one stays.
		setPAKFileIndex(Common::Path(name).baseName(), file);
	}
	close();
}

bool QuarnPAKFile::openSubFile(const Common::Path &path) {
	if (!_baseStream)
		return false;
	const Common::String key = keyOf(path);
	if (!_pakIndex.contains(key))
		return false;
	const PAKFile &file = _pakIndex[key];
	// The member becomes a range of the container's stream, which is why the container must be
	// open before this call.
	return setSubfileRange(file.start, file.len);
}

bool QuarnPAKFile::hasPAKFileIndex(const Common::String &name) const {
	return _pakIndex.contains(keyOf(Common::Path(name)));
}

// An unknown name gives a default entry; hasPAKFileIndex() tells the two cases apart.
PAKFile QuarnPAKFile::getPAKFileIndex(const Common::String &name) const {
	const Common::String key = keyOf(Common::Path(name));
	return _pakIndex.getValOrDefault(key);
}

void QuarnPAKFile::setPAKFileIndex(const Common::String &name, const PAKFile &entry) {
	_pakIndex[keyOf(Common::Path(name))] = entry;
}

} // namespace Quarn
