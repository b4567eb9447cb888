// The files that the HE games' scripts open, read, write, rename and delete: written in the
// save folder under the target's name, read from there first and from the game's files second.

#include "common/debug.h"
#include "common/savefile.h"
#include "common/searchman.h"
#include "common/textconsole.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

// A path that climbs out of the game's folder, or starts at the root.
bool climbsOut(const Common::String &path) {
	// The path is refused on its spelling alone. A leading slash is enough, and so is a ".."
	// component anywhere: "a/../b" is refused although it would end up inside the folder.
	if (path.hasPrefix("/"))
		return true;
	Common::String component;
	// The loop runs one step past the last character so that the final component is tested too;
	// otherwise "a/.." would pass. Whole components are compared, so a name such as "a..b" is
	// accepted.
	for (uint i = 0; i <= path.size(); ++i) {
		if (i == path.size() || path[i] == '/') {
			if (component == "..")
				return true;
			component.clear();
		} else {
			component += path[i];
		}
	}
	return false;
}

} // namespace

Common::SeekableReadStream *QuarnEngine_v60he::openSaveFileByNameForReading(const Common::String &name) {
	if (!_saveFileMan)
		return nullptr;
	for (const Common::String &candidate : ownSavePathsToRead(name))
		if (Common::SeekableReadStream *in = _saveFileMan->openForLoading(candidate))
			return in;
	return nullptr;
}

Common::SeekableReadStream *QuarnEngine_v60he::openFileForReading(const Common::String &name) {
	// The path is checked before either place is searched, so a refused name is not looked up in
	// the save folder either. A file the script has written hides one of the same name among the
	// game's files.
	const Common::Path path = convertFilePath(name);
	if (climbsOut(path.toString('/'))) {
		warning("The file name '%s' leaves the game's folder: not opened", name.c_str());
		return nullptr;
	}
	Common::SeekableReadStream *in = openSaveFileByNameForReading(name);
	if (!in)
		in = SearchMan.createReadStreamForMember(path);
	return in;
}

Common::SeekableWriteStream *QuarnEngine_v60he::openSaveFileByNameForWriting(const Common::String &name) {
	return _saveFileMan ? _saveFileMan->openForSaving(convertSavePath(name), true) : nullptr;
}

// Appending is done by reading the whole old file, opening the name anew and writing the old bytes
// back first. The reader must be finished and deleted before the writer opens. As the old bytes
// may come from an earlier name, this also carries them over to the file's own name.
Common::SeekableWriteStream *QuarnEngine_v60he::openSaveFileByNameForAppend(const Common::String &name) {
	Common::Array<byte> old;
	if (Common::SeekableReadStream *in = openSaveFileByNameForReading(name)) {
		const int64 size = in->size();
		if (size > 0) {
			old.resize((uint)size);
			// The second resize cuts the buffer to what was really read: if 100 bytes were
			// announced and 60 arrived, 60 are written back.
			old.resize(in->read(old.data(), (uint32)size));
		}
		delete in;
	}
	Common::SeekableWriteStream *out = openSaveFileByNameForWriting(name);
	if (out && !old.empty())
		out->write(old.data(), old.size());
	return out;
}

// Removes the save file of the name when the folder lists one; whether it was listed.
bool QuarnEngine_v60he::removeListedSaveFile(const Common::String &fileName) {
	// An empty name means that no such file applies to this target. The callers must have checked
	// _saveFileMan, which is used here without a test.
	if (fileName.empty())
		return false;
	// listSavefiles() takes a pattern, so each result is compared with the full name before it
	// goes. Case is ignored, and the spelling removed is the listed one.
	for (const Common::String &listed : _saveFileMan->listSavefiles(fileName))
		if (listed.equalsIgnoreCase(fileName)) {
			_saveFileMan->removeSavefile(listed);
			return true;
		}
	return false;
}

// The file under its earlier name is the same file as under its own: both go, or a read
// would find the earlier copy again.
void QuarnEngine_v60he::deleteSaveFile(const Common::String &name) {
	if (!_saveFileMan)
		return;
	// Both results are stored before they are tested, so both removals run; joined directly in one
	// condition, the second could be skipped. The old-style name is tried only when neither file
	// was listed.
	const bool own = removeListedSaveFile(convertSavePath(name));
	const bool earlier = removeListedSaveFile(ownEarlierSavePath(name));
	if (!own && !earlier)
		removeListedSaveFile(ownOldSavePath(name));
}

void QuarnEngine_v60he::renameSaveFile(const Common::String &from, const Common::String &to) {
	if (!_saveFileMan)
		return;
	const Common::String newName = convertSavePath(to);
	const Common::String oldStyle = ownOldSavePath(from);
	if (!oldStyle.empty() && _saveFileMan->renameSavefile(oldStyle, newName, true))
		return;
	const Common::String earlier = ownEarlierSavePath(from);
	// Once the file has moved from its own name, a copy left under the earlier name goes too, or
	// reading the old name would still find it. If that rename fails, the earlier copy is the one
	// renamed.
	if (_saveFileMan->renameSavefile(convertSavePath(from), newName, true))
		removeListedSaveFile(earlier);
	else if (!earlier.empty())
		_saveFileMan->renameSavefile(earlier, newName, true);
}

void QuarnEngine_v60he::o60_openFile() {
	const InlineText name = expandInlineText(100);
	debug(1, "Trying to open file '%s'", name.c_str());
	const int mode = pop();
	int slot = 0;
	// The lowest slot with neither a reader nor a writer is taken. With all slots in use the
	// script gets -1, the same answer as for a file that cannot be opened.
	while (slot < kNumFileSlots && (_hInFileTable[slot] || _hOutFileTable[slot]))
		++slot;
	if (slot == kNumFileSlots) {
		push(-1);
		return;
	}
	if (mode == 1)
		_hInFileTable[slot] = openFileForReading(name);
	else if (mode == 2)
		_hOutFileTable[slot] = openSaveFileByNameForWriting(name);
	else
		error("o60_openFile(): wrong open file mode %d", mode);
	push(_hInFileTable[slot] || _hOutFileTable[slot] ? slot : -1);
}

// A script may pass on the -1 of a failed open: numbers out of range are ignored. A writer is
// finalized before it is deleted so that its data is completed, and clearing both pointers makes
// the slot free again.
void QuarnEngine_v60he::o60_closeFile() {
	const int slot = pop();
	if (slot < 0 || slot >= kNumFileSlots)
		return;
	if (_hOutFileTable[slot]) {
		_hOutFileTable[slot]->finalize();
		delete _hOutFileTable[slot];
		_hOutFileTable[slot] = nullptr;
	}
	delete _hInFileTable[slot];
	_hInFileTable[slot] = nullptr;
}

void QuarnEngine_v60he::o60_readFile() {
	// The size chooses the form: -1 reads a byte, -2 a word, 0 the rest of the file and a positive
	// number that many bytes into an array. The one game tested below uses the opposite sign, so
	// its 2 becomes -2, a word.
	int size = pop();
	const int slot = pop();
	if (_game.id == GID_FBEAR && _game.platform == Common::kPlatformDOS)
		size = -size;
	Common::SeekableReadStream *in = slot >= 0 && slot < kNumFileSlots ? _hInFileTable[slot] : nullptr;
	if (!in) {
		warning("o60_readFile: slot %d holds no file to read", slot);
		push(-1);
		return;
	}
	if (size == -2) {
		// The buffer starts at zero, so a read at the end of the file gives 0 rather than leftover
		// stack bytes.
		byte b[2] = {0, 0};
		in->read(b, 2);
		uint16 v;
		memcpy(&v, b, 2);
		push(v);
	} else if (size == -1) {
		byte b = 0;
		in->read(&b, 1);
		push(b);
	} else if (size < -2) {
		warning("o60_readFile: size %d", size);
		push(-1);
	} else {
		// Never more than the file still holds.
		const int64 left = MAX<int64>(0, in->size() - in->pos());
		// With 120 bytes left, a size of 500 or 0 becomes 120, and one of 50 stays.
		if (size == 0 || size > left)
			size = (int)MIN<int64>(left, INT32_MAX);
		// Variable 0 carries the new array's number from defineArray() to the push below. It is
		// cleared first so that defineArray() does not meet the number of an array from an earlier
		// read.
		writeVar(0, 0);
		byte *data = defineArray(0, kByteArray, 0, size);
		in->read(data, (uint32)size);
		push(readVar(0));
	}
}

void QuarnEngine_v60he::o60_writeFile() {
	int size = pop();
	// What this value means depends on the size: for -1 and -2 it is the number to write,
	// otherwise the number of an array. An array is written whole, without its six header bytes;
	// the size does not limit it.
	const int value = pop();
	const int slot = pop();
	if (_game.id == GID_FBEAR && _game.platform == Common::kPlatformDOS)
		size = -size;
	Common::SeekableWriteStream *out = slot >= 0 && slot < kNumFileSlots ? _hOutFileTable[slot] : nullptr;
	if (!out) {
		warning("o60_writeFile: slot %d holds no file to write", slot);
		return;
	}
	if (size == -2) {
		const uint16 v = (uint16)value;
		out->write(&v, 2);
	} else if (size == -1) {
		const byte b = (byte)value;
		out->write(&b, 1);
	} else {
		const byte *h = getResourceAddress(rtString, (uint16)value);
		if (!h) {
			warning("o60_writeFile: %d is no array", (uint16)value);
			return;
		}
		// The header's size, in the array's own element width, and never past its bytes.
		const int32 held = (int32)getResourceSize(rtString, (uint16)value) - 6;
		if (held <= 0)
			return;
		uint16 dim1, type, dim2;
		memcpy(&dim1, h, 2);
		memcpy(&type, h + 2, 2);
		memcpy(&dim2, h + 4, 2);
		const int64 bytes = (int64)dim1 * dim2 * (type == kIntArray ? 2 : 1);
		out->write(h + 6, (uint32)MIN<int64>(bytes, held));
	}
}

void QuarnEngine_v60he::o60_seekFilePos() {
	const int mode = pop();
	const int offset = pop();
	const int slot = pop();
	if (slot < 0 || slot >= kNumFileSlots)
		return;
	int whence;
	switch (mode) {
		case 1:
			whence = SEEK_SET;
			break;
		case 2:
			whence = SEEK_CUR;
			break;
		case 3:
			whence = SEEK_END;
			break;
		default:
			error("o60_seekFilePos: default case %d", mode);
	}
	// A slot holds a reader or a writer but not both, so the order of these tests does not matter.
	// An empty slot gets a warning, while a number out of range was dropped silently above.
	if (_hInFileTable[slot])
		_hInFileTable[slot]->seek(offset, whence);
	else if (_hOutFileTable[slot])
		_hOutFileTable[slot]->seek(offset, whence);
	else
		warning("o60_seekFilePos: file slot %d not loaded", slot);
}

// A position is always pushed, as the script expects a result. An empty or invalid slot gives 0,
// which looks the same as a file at its start.
void QuarnEngine_v60he::o60_readFilePos() {
	const int slot = pop();
	if (slot < 0 || slot >= kNumFileSlots) {
		push(0);
		return;
	}
	if (_hInFileTable[slot])
		push((int)_hInFileTable[slot]->pos());
	else if (_hOutFileTable[slot])
		push((int)_hOutFileTable[slot]->pos());
	else
		push(0);
}

void QuarnEngine_v60he::o60_deleteFile() {
	const InlineText name = expandInlineText(100);
	debug(1, "o60_deleteFile (\"%s\")", name.c_str());
	deleteSaveFile(name);
}

void QuarnEngine_v60he::o60_rename() {
	// The two names follow each other in the script, old one first. Separate statements fix that
	// order; as arguments of one call they could be expanded in either order.
	const InlineText from = expandInlineText(100);
	const InlineText to = expandInlineText(100);
	debug(1, "o60_rename (\"%s\" to \"%s\")", from.c_str(), to.c_str());
	renameSaveFile(from, to);
}

} // namespace Quarn
