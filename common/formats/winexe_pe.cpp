#include "common/formats/winexe_pe.h"

#include "common/array.h"
#include "common/debug.h"
#include "common/memstream.h"
#include "common/textconsole.h"

namespace Common {

PEResources::PEResources()
    : _exe(nullptr), _disposeFileHandle(DisposeAfterUse::YES), _entriesWalked(0), _entryLimit(0) {}

PEResources::~PEResources() {
	clear();
}

void PEResources::clear() {
	_sections.clear();
	_resources.clear();
	if (_exe) {
		if (_disposeFileHandle == DisposeAfterUse::YES)
			delete _exe;
		_exe = nullptr;
	}
}

bool PEResources::loadFromEXE(SeekableReadStream *stream, DisposeAfterUse::Flag disposeFileHandle) {
	clear();
	_exe = stream;
	_disposeFileHandle = disposeFileHandle;
	if (!stream)
		return false;

	if (stream->readUint16LE() != 0x5A4D)
		return false;
	stream->skip(58);
	const uint32 peOffset = stream->readUint32LE();
	if (peOffset == 0 || (int64)peOffset >= stream->size())
		return false;
	stream->seek(peOffset);
	if (stream->readUint32LE() != 0x00004550)
		return false;

	stream->skip(2);
	uint32 sectionCount = stream->readUint16LE();
	stream->skip(12);
	const uint32 optionalHeaderSize = stream->readUint16LE();
	stream->skip(optionalHeaderSize + 2);

	// No more section headers than the file has room for.
	const int64 room = stream->size() - stream->pos();
	if (room < 0 || (int64)sectionCount * 40 > room)
		sectionCount = room < 0 ? 0 : (uint32)(room / 40);
	for (uint32 i = 0; i < sectionCount; ++i) {
		char name[9];
		stream->read(name, 8);
		name[8] = 0;
		Section section;
		stream->skip(4);
		section.virtualAddress = stream->readUint32LE();
		section.size = stream->readUint32LE();
		section.offset = stream->readUint32LE();
		stream->skip(16);
		_sections[name] = section;
	}

	if (!_sections.contains(".rsrc")) {
		clear();
		return false;
	}

	const Section &resSection = _sections[".rsrc"];
	_visitedDirectories.clear();
	_names.clear();
	_entriesWalked = 0;
	// The tables of a resource directory lie side by side in the section, 8 bytes an entry: more
	// entries than the section's bytes can hold are tables read over and over.
	const int64 fileSize = _exe->size();
	const uint64 held =
	    fileSize > (int64)resSection.offset ? MIN<uint64>(resSection.size, (uint64)fileSize - resSection.offset) : 0;
	_entryLimit = (uint32)MIN<uint64>(kMaxDirectoryEntries, held / 8);
	readResourceDirectoryLevel(resSection, resSection.offset, 0);
	_visitedDirectories.clear();
	_names.clear();
	return true;
}

String PEResources::readResourceName(const Section &section, uint32 nameOffset) {
	HashMap<uint32, String>::const_iterator known = _names.find(nameOffset);
	if (known != _names.end())
		return known->_value;

	String name;
	// The name lies inside the section: its count is bounded by what follows it there.
	uint64 sectionEnd = section.size;
	const int64 fileSize = _exe->size();
	if (fileSize < (int64)section.offset)
		sectionEnd = 0;
	else if ((uint64)fileSize - section.offset < sectionEnd)
		sectionEnd = (uint64)fileSize - section.offset;
	if ((uint64)nameOffset + 2 <= sectionEnd && _exe->seek((int64)section.offset + nameOffset)) {
		uint32 length = _exe->readUint16LE();
		const uint64 room = (sectionEnd - nameOffset - 2) / 2;
		if (length > room)
			length = (uint32)room;
		Array<byte> units;
		units.resize(2 * length);
		const uint32 got = length ? _exe->read(units.data(), 2 * length) / 2 : 0;
		for (uint32 i = 0; i < got; ++i) {
			// Only the low byte is kept; a zero one ends the name as text.
			const char c = (char)units[2 * i];
			if (!c)
				break;
			name += c;
		}
	}
	_names[nameOffset] = name;
	return name;
}

void PEResources::readResourceDirectoryLevel(const Section &section, uint32 offset, int level) {
	// A directory reached twice would make the walk go round for ever.
	if (_visitedDirectories.contains(offset)) {
		warning("PEResources: resource directory at %u is reached twice; skipped", offset);
		return;
	}
	_visitedDirectories[offset] = true;

	if (!_exe->seek((int64)offset + 12))
		return;
	uint32 entryCount = _exe->readUint16LE();
	entryCount += _exe->readUint16LE();
	const int64 room = _exe->size() - _exe->pos();
	if ((int64)entryCount * 8 > room)
		entryCount = room < 0 ? 0 : (uint32)(room / 8);

	for (uint32 i = 0; i < entryCount; ++i) {
		if (_entriesWalked >= _entryLimit) {
			warning("PEResources: more than %u resource directory entries; the rest is skipped", _entryLimit);
			return;
		}
		++_entriesWalked;

		const uint32 value = _exe->readUint32LE();
		WinResourceID resId;
		if (value & 0x80000000) {
			const int64 back = _exe->pos();
			resId = WinResourceID(readResourceName(section, value & 0x7FFFFFFF));
			_exe->seek(back);
		} else {
			resId = WinResourceID(value);
		}

		const uint32 target = _exe->readUint32LE();
		const int64 next = _exe->pos();

		if (level == 0)
			_curType = resId;
		else if (level == 1)
			_curName = resId;
		else
			_curLang = resId;

		if (level < 2) {
			readResourceDirectoryLevel(section, section.offset + (target & 0x7FFFFFFF), level + 1);
		} else {
			_exe->seek((int64)section.offset + target);
			const uint32 virtualAddress = _exe->readUint32LE();
			Resource res;
			res.size = _exe->readUint32LE();
			res.offset = virtualAddress + section.offset - section.virtualAddress;
			// The names are made only for a line that is printed: a directory has thousands.
			if (debugLevelEnabled(4))
				debug(4, "Found resource '%s' '%s' '%s' at %d of size %d", _curType.toString().c_str(),
				      _curName.toString().c_str(), _curLang.toString().c_str(), (int)res.offset, (int)res.size);
			SharedPtr<NameMap> &names = _resources[_curType];
			if (!names)
				names.reset(new NameMap());
			SharedPtr<LangMap> &langs = (*names)[_curName];
			if (!langs)
				langs.reset(new LangMap());
			(*langs)[_curLang] = res;
		}
		_exe->seek(next);
	}
}

const Array<WinResourceID> PEResources::listTypes() const {
	Array<WinResourceID> array;
	if (!_exe)
		return array;
	for (TypeMap::const_iterator it = _resources.begin(); it != _resources.end(); ++it)
		array.push_back(it->_key);
	return array;
}

const Array<WinResourceID> PEResources::listIds(const WinResourceID &type) const {
	Array<WinResourceID> array;
	if (!_exe || !_resources.contains(type))
		return array;
	const NameMap &names = *_resources.getVal(type);
	for (NameMap::const_iterator it = names.begin(); it != names.end(); ++it)
		array.push_back(it->_key);
	return array;
}

const Array<WinResourceID> PEResources::listLanguagesOf(const WinResourceID &type, const WinResourceID &id) const {
	Array<WinResourceID> array;
	if (!_exe || !_resources.contains(type))
		return array;
	const NameMap &names = *_resources.getVal(type);
	if (!names.contains(id))
		return array;
	const LangMap &langs = *names.getVal(id);
	for (LangMap::const_iterator it = langs.begin(); it != langs.end(); ++it)
		array.push_back(it->_key);
	return array;
}

SeekableReadStream *PEResources::getResource(const WinResourceID &type, const WinResourceID &id) {
	const Array<WinResourceID> langs = listLanguagesOf(type, id);
	if (langs.empty())
		return nullptr;
	return getResource(type, id, langs[0]);
}

SeekableReadStream *PEResources::getResource(const WinResourceID &type, const WinResourceID &id,
                                             const WinResourceID &lang) {
	if (!_exe || !_resources.contains(type))
		return nullptr;
	const NameMap &names = *_resources.getVal(type);
	if (!names.contains(id))
		return nullptr;
	const LangMap &langs = *names.getVal(id);
	if (!langs.contains(lang))
		return nullptr;
	const Resource &res = langs.getVal(lang);
	// A resource the file does not hold (a truncated directory) is empty.
	if (res.size == 0 || (int64)res.offset >= _exe->size() || !_exe->seek(res.offset))
		return new MemoryReadStream(nullptr, 0);
	return _exe->readStream(res.size);
}

String PEResources::loadString(uint32 stringID) {
	SeekableReadStream *stream = getResource(6, (stringID >> 4) + 1);
	if (!stream)
		return String();
	for (uint32 i = 0; i < (stringID & 15); ++i)
		stream->skip(stream->readUint16LE() * 2);
	const uint32 length = stream->readUint16LE();
	String s;
	for (uint32 i = 0; i < length; ++i) {
		const uint16 unit = stream->readUint16LE();
		if (stream->eos())
			break;
		s += (char)(unit & 0xFF);
	}
	delete stream;
	return s;
}

WinResources::VersionRecord *PEResources::readVersionInfo(SeekableReadStream *stream) {
	VersionRecord *record = new VersionRecord();
	while (stream->pos() < stream->size() && !stream->eos()) {
		skipToAlignment(*stream);
		stream->readUint16LE(); // block length
		const uint32 valueLength = stream->readUint16LE();
		const uint16 valueType = stream->readUint16LE();
		if (stream->eos())
			break;
		U32String key;
		for (;;) {
			const uint16 unit = stream->readUint16LE();
			if (unit == 0 || stream->eos())
				break;
			key += (U32String::value_type)unit;
		}
		skipToAlignment(*stream);
		if (stream->eos())
			break;
		if (valueType != 0) {
			U32String text;
			for (uint32 i = 0; i < valueLength; ++i) {
				const uint16 unit = stream->readUint16LE();
				if (stream->eos())
					break;
				if (unit)
					text += (U32String::value_type)unit;
			}
			record->values[key.encode()] = text;
		} else if (key == U32String("VS_VERSION_INFO")) {
			if (!record->parseVersionInfo(stream))
				break;
		}
	}
	return record;
}

} // namespace Common
