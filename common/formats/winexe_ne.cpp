#include "common/formats/winexe_ne.h"

#include "common/debug.h"
#include "common/textconsole.h"

namespace Common {

namespace {

// Short names of the numbered resource types, for the debug output.
const char *const kTypeNames[25] = {
    nullptr,        // 0
    "cursor",       // 1
    "bitmap",       // 2
    "icon",         // 3
    "menu",         // 4
    "dialog",       // 5
    "string",       // 6
    "font_dir",     // 7
    "font",         // 8
    "accelerator",  // 9
    "rc_data",      // 10
    "msg_table",    // 11
    "group_cursor", // 12
    nullptr,        // 13
    "group_icon",   // 14
    "name_table",   // 15
    "version",      // 16
    "dlg_include",  // 17
    nullptr,        // 18
    "plug_play",    // 19
    "vxd",          // 20
    "ani_cursor",   // 21
    "ani_icon",     // 22
    "html",         // 23
    "manifest"      // 24
};

String typeName(const WinResourceID &type) {
	const uint32 n = type.getNumericId();
	if (type.getType() == WinResourceID::kIdTypeNumeric && n < 25 && kTypeNames[n])
		return kTypeNames[n];
	return type.toString();
}

} // namespace

NEResources::NEResources() : _exe(nullptr), _disposeFileHandle(DisposeAfterUse::YES) {}

NEResources::~NEResources() {
	clear();
}

void NEResources::clear() {
	if (_exe) {
		if (_disposeFileHandle == DisposeAfterUse::YES)
			delete _exe;
		_exe = nullptr;
	}
	_resources.clear();
	_nameTable.clear();
}

bool NEResources::loadFromEXE(SeekableReadStream *stream, DisposeAfterUse::Flag disposeFileHandle) {
	clear();
	if (!stream)
		return false;
	_exe = stream;
	_disposeFileHandle = disposeFileHandle;

	const uint32 offset = getResourceTableOffset();
	if (offset == 0xFFFFFFFF)
		return false;
	if (offset == 0)
		return true;
	if (!_exe->seek(offset))
		return false;
	return readResourceTable(offset);
}

uint32 NEResources::getResourceTableOffset() {
	if (!_exe)
		return 0xFFFFFFFF;
	if (!_exe->seek(0) || _exe->readUint16LE() != 0x5A4D)
		return 0xFFFFFFFF;
	if (!_exe->seek(60))
		return 0xFFFFFFFF;
	const uint32 neOffset = _exe->readUint16LE();
	if (!_exe->seek(neOffset) || _exe->readUint16LE() != 0x454E)
		return 0xFFFFFFFF;
	if (!_exe->seek(neOffset + 36))
		return 0xFFFFFFFF;
	const uint32 tableOffset = _exe->readUint16LE();
	if (tableOffset == 0)
		return 0;
	if (!_exe->seek(neOffset + tableOffset))
		return 0xFFFFFFFF;
	return neOffset + tableOffset;
}

bool NEResources::readResourceTable(uint32 offset) {
	const uint32 shift = _exe->readUint16LE() & 31;
	uint16 typeId = _exe->readUint16LE();
	while (typeId != 0 && !_exe->eos()) {
		const WinResourceID type = (typeId & 0x8000) ? WinResourceID(typeId & 0x7FFF)
		                                             : WinResourceID(readResourceString(*_exe, offset + typeId));
		const uint32 count = _exe->readUint16LE();
		debug(2, "%d resources in table", (int)count);
		_exe->skip(4);

		uint32 taken = count;
		if (count > kMaxResourcesPerType) {
			warning("NEResources::readResourceTable(): resource table looks malformed, %d entries > %d", (int)count,
			        (int)kMaxResourcesPerType);
			taken = kMaxResourcesPerType;
		}
		for (uint32 i = 0; i < taken; ++i) {
			Resource res;
			res.type = type;
			res.offset = (uint32)_exe->readUint16LE() << shift;
			res.size = (uint32)_exe->readUint16LE() << shift;
			res.flags = _exe->readUint16LE();
			const uint16 idWord = _exe->readUint16LE();
			res.handle = _exe->readUint16LE();
			res.usage = _exe->readUint16LE();
			res.id = (idWord & 0x8000) ? WinResourceID(idWord & 0x7FFF)
			                           : WinResourceID(readResourceString(*_exe, offset + idWord));
			debug(2, "Found resource %s %s", typeName(type).c_str(), res.id.toString().c_str());
			_resources.push_back(res);
			if (type == 15)
				readNameTable(res.offset, res.size);
		}
		// The entries past the cap are no type records: step over them.
		if (taken < count)
			_exe->skip((count - taken) * 12);
		typeId = _exe->readUint16LE();
	}
	return true;
}

String NEResources::readResourceString(SeekableReadStream &stream, uint32 offset) {
	const int64 back = stream.pos();
	if (!stream.seek(offset)) {
		stream.seek(back);
		return String();
	}
	const uint32 length = stream.readByte();
	String s;
	for (uint32 i = 0; i < length; ++i) {
		const byte c = stream.readByte();
		if (c == 0 || stream.eos())
			break;
		s += (char)c;
	}
	stream.seek(back);
	return s;
}

bool NEResources::readNameTable(uint32 offset, uint32 size) {
	if (!_exe)
		return false;
	const int64 back = _exe->pos();
	if (!_exe->seek(offset)) {
		_exe->seek(back);
		return false;
	}
	const int64 end = (int64)offset + size;
	while (_exe->pos() < end) {
		const uint16 length = _exe->readUint16LE();
		if (length == 0 || _exe->eos())
			break;
		const uint16 type = _exe->readUint16LE();
		const uint16 id = _exe->readUint16LE() & 0x7FFF;
		_exe->skip(1);
		const String name = _exe->readString(0, length > 7 ? length - 7 : 0);
		if (name.size() + 8 != length)
			warning("NEResources::readNameTable(): unexpected string length in name table (expected = %d, found = "
			        "%d, string = %s)",
			        (int)length - 7, (int)name.size() + 1, name.c_str());
		debug(2, "NEResources::readNameTable(): resourceType = %d, resourceId = %d, name = %s", type, id, name.c_str());
		SharedPtr<IdNameMap> &names = _nameTable[WinResourceID(type)];
		if (!names)
			names.reset(new IdNameMap());
		(*names)[WinResourceID(id)] = name;
	}
	_exe->seek(back);
	return true;
}

const NEResources::Resource *NEResources::lookupResource(const WinResourceID &type, const WinResourceID &id) const {
	for (const Resource &res : _resources) {
		if (res.type != type)
			continue;
		if (res.id == id)
			return &res;
		if (_nameTable.empty() || !_nameTable.contains(res.type))
			continue;
		const IdNameMap &names = *_nameTable.getVal(res.type);
		if (names.contains(res.id) && names.getVal(res.id) == id.toString())
			return &res;
	}
	return nullptr;
}

const Array<WinResourceID> NEResources::listIds(const WinResourceID &type) const {
	Array<WinResourceID> ids;
	for (const Resource &res : _resources)
		if (res.type == type)
			ids.push_back(res.id);
	return ids;
}

SeekableReadStream *NEResources::getResource(const WinResourceID &type, const WinResourceID &id) {
	const Resource *res = lookupResource(type, id);
	if (!res || !_exe->seek(res->offset))
		return nullptr;
	return _exe->readStream(res->size);
}

String NEResources::loadString(uint32 stringID) {
	SeekableReadStream *stream = getResource(6, (stringID >> 4) + 1);
	if (!stream)
		return String();
	for (uint32 i = 0; i < (stringID & 15); ++i)
		stream->skip(stream->readByte());
	const uint32 length = stream->readByte();
	String s;
	for (uint32 i = 0; i < length; ++i) {
		const byte c = stream->readByte();
		if (stream->eos())
			break;
		s += (char)c;
	}
	delete stream;
	return s;
}

WinResources::VersionRecord *NEResources::readVersionInfo(SeekableReadStream *stream) {
	VersionRecord *record = new VersionRecord();
	while (stream->pos() < stream->size() && !stream->eos()) {
		skipToAlignment(*stream);
		stream->readUint16LE(); // block length
		stream->readUint16LE(); // value length
		String key;
		for (;;) {
			const byte c = stream->readByte();
			if (c == 0 || stream->eos())
				break;
			key += (char)c;
		}
		skipToAlignment(*stream);
		if (stream->eos())
			break;
		if (key == "VS_VERSION_INFO" && !record->parseVersionInfo(stream))
			break;
	}
	return record;
}

} // namespace Common
