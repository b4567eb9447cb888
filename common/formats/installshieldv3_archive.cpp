/*
 * Opens an archive by checking its signature and reading the directory and file lists once into
 * _map, then unpacks a member on demand from the stream it keeps. The open() forms differ in how
 * they get that stream; each ends in read(), which closes again on a wrong signature or a
 * directory count of zero. Member data is not touched until createReadStreamForMember(), which
 * moves the position of the shared stream, so calls on one archive must not overlap.
 */
#include "common/formats/installshieldv3_archive.h"

#include "common/compression/dcl.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/memstream.h"
#include "common/substream.h"
#include "common/textconsole.h"

namespace Common {

InstallShieldV3::InstallShieldV3() : _stream(nullptr) {}

InstallShieldV3::~InstallShieldV3() {
	close();
}

bool InstallShieldV3::open(const Path &filename) {
	close();
	File *file = new File();
	if (!file->open(filename)) {
		delete file;
		return false;
	}
	_stream = file;
	return read();
}

bool InstallShieldV3::open(const FSNode &node) {
	close();
	if (!node.exists() || node.isDirectory())
		return false;
	_stream = node.createReadStream();
	if (!_stream)
		return false;
	return read();
}

// Once stored, the stream belongs to the archive even when opening fails: read() then calls
// close(), which deletes it.
bool InstallShieldV3::open(SeekableReadStream *stream) {
	close();
	if (!stream)
		return false;
	_stream = stream;
	return read();
}

void InstallShieldV3::close() {
	delete _stream;
	_stream = nullptr;
	_map.clear();
}

bool InstallShieldV3::hasFile(const Path &path) const {
	return _map.contains(path);
}

int InstallShieldV3::listMembers(ArchiveMemberList &list) const {
	for (FileMap::const_iterator it = _map.begin(); it != _map.end(); ++it)
		list.push_back(ArchiveMemberPtr(new GenericArchiveMember(it->_key, *this)));
	return _map.size();
}

// Does not consult the map: a path the archive lacks still gets a member, so test with hasFile()
// first.
const ArchiveMemberPtr InstallShieldV3::getMember(const Path &path) const {
	return ArchiveMemberPtr(new GenericArchiveMember(path, *this));
}

SeekableReadStream *InstallShieldV3::createReadStreamForMember(const Path &path) const {
	if (!_stream || !_map.contains(path))
		return nullptr;
	const FileEntry &entry = _map.getVal(path);
	// Widened to 64 bits because the sum of two 32-bit fields can wrap: offset 0xFFFFFF00 with
	// 0x200 packed bytes would come out as 0x100 and pass.
	if ((int64)entry.offset + entry.compressedSize > _stream->size()) {
		warning("InstallShieldV3: data of '%s' lies beyond the end of the archive", path.toString('/').c_str());
		return nullptr;
	}
	// The decoder sees the member's own bytes only.
	SeekableSubReadStream packed(_stream, entry.offset, entry.offset + entry.compressedSize);
	return decompressDCL(&packed, entry.compressedSize, entry.uncompressedSize);
}

bool InstallShieldV3::read() {
	if (_stream->readUint32LE() != 0x8C655D13) {
		close();
		return false;
	}
	_stream->seek(41);
	const uint32 directoryTableOffset = _stream->readUint32LE();
	_stream->skip(4);
	const uint32 directoryCount = _stream->readUint16LE();
	_stream->skip(8);
	if (directoryCount == 0 || _stream->eos()) {
		close();
		return false;
	}

	struct Directory {
		String name;
		uint32 fileCount;
	};
	Array<Directory> directories;
	_stream->seek(directoryTableOffset);
	for (uint32 i = 0; i < directoryCount && !_stream->eos(); ++i) {
		Directory dir;
		dir.fileCount = _stream->readUint16LE();
		const uint32 recordSize = _stream->readUint16LE();
		const uint32 nameLength = _stream->readUint16LE();
		dir.name = _stream->readString(0, nameLength);
		if (_stream->eos())
			break;
		// A record is three 16-bit fields, the name and a tail: a record size of 20 with a 9-byte
		// name leaves 5 bytes to skip.
		if (recordSize > nameLength + 6)
			_stream->skip(recordSize - nameLength - 6);
		debug(2, "Directory = %s, file count = %d", dir.name.c_str(), (int)dir.fileCount);
		directories.push_back(dir);
	}

	// There is no seek here: the file list is taken to start where the last directory record
	// ended, grouped in directory order. Each record takes 43 bytes plus its name.
	for (uint32 d = 0; d < directories.size(); ++d) {
		for (uint32 i = 0; i < directories[d].fileCount; ++i) {
			FileEntry entry;
			_stream->skip(3);
			entry.uncompressedSize = _stream->readUint32LE();
			entry.compressedSize = _stream->readUint32LE();
			entry.offset = _stream->readUint32LE();
			_stream->skip(14);
			const uint32 nameLength = _stream->readByte();
			const String name = _stream->readString(0, nameLength);
			// Seeking clears the end flag: test before stepping over the record's tail.
			if (_stream->eos() || _stream->pos() + 13 > _stream->size()) {
				warning("InstallShieldV3: the file list ends early");
				return true;
			}
			_stream->skip(13);
			const String fullName = directories[d].name.empty() ? name : directories[d].name + "\\" + name;
			const Path path(fullName, '\\');
			if (!path.isSafeRelative()) {
				warning("InstallShieldV3: skipping the member '%s', whose name leaves its folder", fullName.c_str());
				continue;
			}
			_map.setVal(path, entry);
			debug(3, "Found file '%s' at 0x%08x (Comp: 0x%08x, Uncomp: 0x%08x)", fullName.c_str(), entry.offset,
			      entry.compressedSize, entry.uncompressedSize);
		}
	}
	return true;
}

} // namespace Common
