// Save files: the names of slots, the header, thumbnail and information section that frame
// the serialized state, the listings that the menus and the launcher read, renaming a save,
// the queue of saves and loads with the reset and rebuild around a load, and moving a manual
// save out of the autosave slot.

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/serializer.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/metaengine.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/saveload/serializer.h"
#include "engines/quarn/sound/sound.h"
#include "engines/save_header.h"
#include "graphics/thumbnail.h"
#include "gui/message.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

enum { kSaveHeaderSize = 44, kInfoSectionSize = 26 };

const uint32 kSaveTag = 0x564E5452; // "VNTR"
const uint32 kInfoTag = 0x494E464F; // "INFO"

// All 44 bytes of a header, or false.
bool readHeaderBytes(Common::SeekableReadStream *in, byte (&header)[kSaveHeaderSize]) {
	return in->read(header, sizeof(header)) == sizeof(header) && !in->err();
}

// Saves go to slots 0 to 255; a slot beyond would name a file no menu shows.
bool isValidSlot(int slot) {
	if (slot >= 0 && slot <= QuarnEngine::kMaxSaveSlot)
		return true;
	warning("Save slot %d is out of range (0 to %d)", slot, (int)QuarnEngine::kMaxSaveSlot);
	return false;
}

// The autosave's own name: the translated word, or a long enough start of it.
bool hasAutosaveName(const Common::String &description) {
	const Common::U32String autosave = _("Autosave");
	const Common::U32String d = description.decode();
	if (d.size() >= autosave.size())
		return d.substr(0, autosave.size()) == autosave;
	if (d.size() > 13)
		return autosave.substr(0, d.size()) == d;
	return false;
}

// The slot of a save name: its last two characters as a decimal number.
int slotOfName(const Common::String &name) {
	if (name.size() < 2)
		return -1;
	return atoi(name.c_str() + name.size() - 2);
}

} // namespace

Common::String QuarnEngine::makeSavegameName(const Common::String &target, int slot, bool temporary) {
	return target + Common::String::format(".%c%02d", temporary ? 'c' : 's', slot);
}

namespace {

enum HeaderCheck { kHeaderOk, kHeaderInvalid, kHeaderBadVersion, kHeaderUnsupported };

// Reads the 44-byte header; on success the description is in it, zero-terminated.
HeaderCheck readHeader(Common::SeekableReadStream *in, byte (&header)[kSaveHeaderSize], int heversion) {
	if (!readHeaderBytes(in, header) || READ_BE_UINT32(header) != kSaveTag)
		return kHeaderInvalid;
	const uint32 version = READ_LE_UINT32(header + 8);
	if (version < QuarnEngine::kFirstSaveVersion || version > QuarnEngine::kCurrentSaveVersion)
		return kHeaderBadVersion;
	if (version <= 56 && heversion > 59)
		return kHeaderUnsupported;
	header[kSaveHeaderSize - 1] = 0;
	return kHeaderOk;
}

} // namespace

bool QuarnEngine::readSavegameDescription(Common::SeekableReadStream *in, Common::String &desc, int heversion) {
	static const char *const kWhy[] = {nullptr, "Invalid savegame", "Invalid version", "Unsupported version"};
	byte header[kSaveHeaderSize];
	const HeaderCheck check = readHeader(in, header, heversion);
	desc = check == kHeaderOk ? (const char *)header + 12 : kWhy[check];
	return check == kHeaderOk;
}

bool QuarnEngine::readSaveHeader(Common::SeekableReadStream *in, SaveGameHeader &header) {
	byte bytes[kSaveHeaderSize];
	if (!readHeaderBytes(in, bytes))
		return false;
	header.tag = READ_BE_UINT32(bytes);
	header.size = READ_LE_UINT32(bytes + 4);
	header.version = READ_LE_UINT32(bytes + 8);
	memcpy(header.description, bytes + 12, sizeof(header.description));
	return header.tag == kSaveTag;
}

void QuarnEngine::writeSaveHeader(Common::WriteStream *out, SaveGameHeader &header) {
	header.tag = kSaveTag;
	header.size = 0;
	header.version = kCurrentSaveVersion;
	out->writeUint32BE(header.tag);
	out->writeUint32LE(header.size);
	out->writeUint32LE(header.version);
	out->write(header.description, sizeof(header.description));
}

void QuarnEngine::setSaveDescription(SaveGameHeader &header, const Common::String &description) {
	const size_t field = sizeof(header.description) - 1;
	size_t n = description.size();
	if (n > field) {
		n = field;
		// A character cut in two would read back as a broken one: the cut goes before it.
		const byte *text = (const byte *)description.c_str();
		size_t lead = n;
		while (lead > 0 && n - lead < 3 && (text[lead] & 0xC0) == 0x80)
			--lead;
		if (lead < n && (text[lead] & 0xC0) == 0xC0)
			n = lead;
	}
	memset(header.description, 0, sizeof(header.description));
	memcpy(header.description, description.c_str(), n);
}

void QuarnEngine::writeInfoSection(Common::WriteStream *out) {
	TimeDate now;
	_system->getTimeAndDate(now);
	out->writeUint32BE(kInfoTag);
	out->writeUint32BE(2);
	out->writeUint32BE(kInfoSectionSize);
	out->writeUint32BE(0); // reserved
	out->writeUint32BE(getTotalPlayTime() / 1000);
	out->writeUint32BE(((uint32)now.tm_mday << 24) | (((uint32)(now.tm_mon + 1) & 0xFF) << 16) |
	                   ((uint32)(now.tm_year + 1900) & 0xFFFF));
	out->writeUint16BE((uint16)(((uint32)now.tm_hour << 8) | ((uint32)now.tm_min & 0xFF)));
}

bool QuarnEngine::readInfoSection(Common::SeekableReadStream *in, SaveStateMetaInfos &infos) {
	infos = SaveStateMetaInfos();
	if (in->readUint32BE() != kInfoTag || in->eos())
		return false;
	const uint32 version = in->readUint32BE();
	const uint32 size = in->readUint32BE();
	// Versions 0 and 1 end before the date; a section smaller than what its version holds
	// would have the state read from inside it.
	const uint32 holds = (version == 0 || version == 1) ? 20 : kInfoSectionSize;
	if (in->eos() || (version == 2 && size != kInfoSectionSize) || size < holds) {
		warning("Info section is corrupt");
		in->skip(size);
		return false;
	}
	in->readUint32BE(); // a reserved time value
	const uint32 playtime = in->readUint32BE();
	SaveStateMetaInfos read;
	if (holds == kInfoSectionSize) {
		read.date = in->readUint32BE();
		read.time = in->readUint16BE();
	}
	if (in->eos() || in->err())
		return false;
	// What a later version added lies beyond; the section's size says where it ends.
	if (size > holds) {
		if ((int64)(size - holds) > in->size() - in->pos()) {
			warning("Info section is corrupt");
			return false;
		}
		in->skip(size - holds);
	}
	read.playtime = playtime;
	infos = read;
	return true;
}

bool QuarnEngine::querySaveMetaInfos(const char *target, int slot, int heversion, Common::String &desc,
                                     Graphics::Surface *&thumbnail, SaveStateMetaInfos *&infos) {
	thumbnail = nullptr;
	if (slot < 0)
		return false;
	Common::ScopedPtr<Common::InSaveFile> in(
	    g_system->getSavefileManager()->openForLoading(makeSavegameName(target, slot, false)));
	if (!in)
		return false;
	byte header[kSaveHeaderSize];
	bool ok = readHeader(in.get(), header, heversion) == kHeaderOk;
	const uint32 version = ok ? READ_LE_UINT32(header + 8) : 0;
	if (ok)
		desc = (const char *)header + 12;
	if (ok && version > 52) {
		if (Graphics::checkThumbnailHeader(*in) && !getSaveThumbnailCodec().load(*in, thumbnail, false))
			ok = false;
		if (ok && version > 57) {
			if (infos && !readInfoSection(in.get(), *infos))
				ok = false;
		} else {
			infos = nullptr;
		}
	}
	if (!ok && thumbnail) {
		SaveThumbnailDeleter()(thumbnail);
		thumbnail = nullptr;
	}
	return ok;
}

namespace {

// The room and script of a game's own save screen, in the versions whose menus are scripts.
struct SaveScreen {
	byte id;
	int version;  // -1: any
	int platform; // -1: any
	int room, script;
};

const SaveScreen kSaveScreens[] = {
    {GID_MANIAC, 0, -1, 50, 2},   {GID_MANIAC, 1, -1, 50, 162},
    {GID_MANIAC, 2, -1, 50, 163}, {GID_ZAK, 3, Common::kPlatformFMTowns, 50, 169},
    {GID_ZAK, 1, -1, 50, 7},      {GID_ZAK, 2, -1, 50, 7},
    {GID_INDY3, -1, -1, 14, 9},   {GID_LOOM, -1, Common::kPlatformFMTowns, 70, 42},
    {GID_LOOM, -1, -1, 70, 4},
};

} // namespace

bool QuarnEngine::menuMaySaveOrLoad(bool saving, Common::U32String *msg) {
	if (!_setupIsComplete)
		return false;
	if (_game.heversion > 61) {
		if (msg)
			*msg += saving ? _("This game does not support saving from the menu. Use in-game interface")
			               : _("This game does not support loading from the menu. Use in-game interface");
		return false;
	}
	if (_game.version <= 3) {
		if (saving && _currentScript == 0xFF && _roomResource == 0 && _currentRoom == 0)
			return false;
		for (const SaveScreen &s : kSaveScreens) {
			if (s.id != _game.id || (s.version >= 0 && s.version != _game.version) ||
			    (s.platform >= 0 && s.platform != _game.platform))
				continue;
			if (_currentRoom == s.room || (_currentScript != 0xFF && _slots[_currentScript].number == s.script))
				return false;
			break;
		}
	}
	if (VAR_MAINMENU_KEY != 0xFF && (VAR(VAR_MAINMENU_KEY) == 0 || (saving && _currentRoom == 0)))
		return false;
	if (_game.version >= 4 && isUsingOriginalGUI())
		return !_gameMenuActive;
	return true;
}

bool QuarnEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	return menuMaySaveOrLoad(false, msg);
}

bool QuarnEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	return menuMaySaveOrLoad(true, msg);
}

Common::SeekableReadStream *QuarnEngine::openSaveFileForReading(int slot, bool temporary, Common::String &fileName) {
	fileName = makeSavegameName(slot, temporary);
	if (!isValidSlot(slot) || !_saveFileMan)
		return nullptr;
	return _saveFileMan->openForLoading(fileName);
}

Common::WriteStream *QuarnEngine::openSaveFileForWriting(int slot, bool temporary, Common::String &fileName) {
	fileName = makeSavegameName(slot, temporary);
	if (!isValidSlot(slot) || !_saveFileMan)
		return nullptr;
	return _saveFileMan->openForSaving(fileName, true);
}

Common::SeekableReadStream *QuarnEngine_v60he::openSaveFileForReading(int slot, bool temporary,
                                                                      Common::String &fileName) {
	if (slot != 255)
		return QuarnEngine::openSaveFileForReading(slot, temporary, fileName);
	fileName = convertSavePath(_saveLoadFileName);
	if (!_saveFileMan)
		return nullptr;
	for (const Common::String &candidate : ownSavePathsToRead(_saveLoadFileName))
		if (Common::SeekableReadStream *in = _saveFileMan->openForLoading(candidate)) {
			fileName = candidate;
			return in;
		}
	return nullptr;
}

Common::WriteStream *QuarnEngine_v60he::openSaveFileForWriting(int slot, bool temporary, Common::String &fileName) {
	if (slot != 255)
		return QuarnEngine::openSaveFileForWriting(slot, temporary, fileName);
	fileName = convertSavePath(_saveLoadFileName);
	return _saveFileMan ? _saveFileMan->openForSaving(fileName, true) : nullptr;
}

bool QuarnEngine::getSavegameName(int slot, Common::String &desc) {
	desc.clear();
	bool found = false;
	if (isValidSlot(slot) && _saveFileMan) {
		Common::ScopedPtr<Common::InSaveFile> in(_saveFileMan->openForLoading(makeSavegameName(slot, false)));
		if (in)
			found = readSavegameDescription(in.get(), desc, _game.heversion);
	}
	// The menus draw in the game's own code page.
	Common::String converted;
	desc.decode(Common::kUtf8).encodeWithReplacement(getDialogCodePage(), converted, '?');
	desc = converted;
	return found;
}

void QuarnEngine::listSavegames(bool *marks, int count) {
	assert(marks);
	Common::String pattern = makeSavegameName(99, false);
	pattern.setChar('*', pattern.size() - 2);
	pattern = Common::String(pattern.c_str(), pattern.size() - 1);

	memset(marks, 0, (size_t)count * sizeof(bool));
	if (!_saveFileMan)
		return;
	const Common::StringArray names = _saveFileMan->listSavefiles(pattern);
	for (const Common::String &name : names) {
		const int slot = slotOfName(name);
		if (slot >= 0 && slot < count)
			marks[slot] = true;
	}
}

bool QuarnEngine::changeSavegameName(int slot, const char *newDescription) {
	const Common::String fileName = makeSavegameName(slot, false);
	SaveGameHeader header;
	// Everything that can refuse the new name does so before the old file is touched.
	if (!isValidSlot(slot) || !_saveFileMan)
		return false;
	setSaveDescription(header, newDescription);

	Common::ScopedPtr<Common::InSaveFile> in(_saveFileMan->openForLoading(fileName));
	if (!in) {
		warning("QuarnEngine::changeSavegameName(): Could not open savegame '%s', aborting...", fileName.c_str());
		return false;
	}
	SaveGameHeader old;
	if (!readSaveHeader(in.get(), old)) {
		warning("QuarnEngine::changeSavegameName(): Invalid savegame '%s', aborting...", fileName.c_str());
		return false;
	}
	if (!strncmp(old.description, header.description, sizeof(old.description)))
		return true;

	const int64 restSize = in->size() - kSaveHeaderSize;
	Common::ScopedPtr<byte, Common::FreeDeleter<byte>> restHolder(
	    restSize >= 0 && restSize < 0xFFFFFFFF ? (byte *)malloc((size_t)restSize + 1) : nullptr);
	byte *rest = restHolder.get();
	if (!rest) {
		warning("QuarnEngine::changeSavegameName(): Couldn't create save buffer, aborting...");
		return false;
	}
	if (!in->seek(kSaveHeaderSize) || in->read(rest, (uint32)restSize) != (uint32)restSize || in->err()) {
		warning("QuarnEngine::changeSavegameName(): Error in input file stream, aborting...");
		return false;
	}
	in.reset();

	Common::ScopedPtr<Common::OutSaveFile> out(_saveFileMan->openForSaving(fileName, true));
	if (!out) {
		warning("QuarnEngine::changeSavegameName(): Couldn't open output file, aborting...");
		return false;
	}
	// The file keeps the version it had.
	out->writeUint32BE(kSaveTag);
	out->writeUint32LE(0);
	out->writeUint32LE(old.version);
	out->write(header.description, sizeof(header.description));
	out->write(rest, (uint32)restSize);
	if (out->err()) {
		warning("QuarnEngine::changeSavegameName(): Error in output file stream, aborting...");
		return false;
	}
	out->finalize();
	if (out->err()) {
		warning("QuarnEngine::changeSavegameName(): Error in output file stream after finalizing...");
		return false;
	}
	return true;
}

bool QuarnEngine::saveStateToStream(Common::WriteStream *out, bool writeHeader) {
	if (writeHeader) {
		SaveGameHeader header;
		setSaveDescription(header, _saveLoadDescription);
		writeSaveHeader(out, header);
	}
	const SaveThumbnailCodec &thumbnails = getSaveThumbnailCodec();
	if (isUsingOriginalGUI() && _gameMenuActive && _menuThumbnail.getPixels()) {
		thumbnails.save(*out, _menuThumbnail);
	} else {
		Graphics::Surface screen;
		if (Graphics::createScreenThumbnail(screen))
			thumbnails.save(*out, screen);
		screen.free();
	}
	writeInfoSection(out);
	Serializer s(nullptr, out);
	s.setVersion(kCurrentSaveVersion);
	saveLoadWithSerializer(s);
	return true;
}

bool QuarnEngine::saveState(int slot, bool temporary, Common::String &fileName) {
	fileName = makeSavegameName(slot, temporary);
	// What the manager reports after this save is its reason, not an older one's.
	if (_saveFileMan)
		_saveFileMan->clearError();
	if (_game.heversion && _sound)
		_sound->stopAllSounds();
	bool saved = false;
	{
		_pauseSoundsWithEngine = !temporary;
		PauseToken pause = pauseEngine();
		_pauseSoundsWithEngine = true;
		Common::ScopedPtr<Common::WriteStream> out(openSaveFileForWriting(slot, temporary, fileName));
		if (out) {
			saved = saveStateToStream(out.get(), true);
			out->finalize();
			saved = saved && !out->err();
		}
	}
	debug(1, saved ? "State saved as '%s'" : "State save as '%s' FAILED", fileName.c_str());
	return saved;
}

bool QuarnEngine::readSaveFrame(Common::SeekableReadStream *in, const Common::String &fileName, SaveFrame &frame) {
	SaveGameHeader header;
	if (!readSaveHeader(in, header)) {
		warning("Invalid savegame '%s'", fileName.c_str());
		return false;
	}
	// Some saves hold their version in the other byte order.
	if (header.version > 0xFFFFFF)
		header.version = SWAP_BYTES_32(header.version);
	if (header.version < kFirstSaveVersion || header.version > kCurrentSaveVersion) {
		warning("Invalid version of '%s'", fileName.c_str());
		return false;
	}
	if (header.version >= 52) {
		if (header.version <= 74 && !Graphics::checkThumbnailHeader(*in)) {
			warning("Can not load thumbnail");
			return false;
		}
		Graphics::skipThumbnail(*in);
	}
	frame.playTime = 0;
	if (header.version >= 56) {
		SaveStateMetaInfos infos;
		if (!readInfoSection(in, infos)) {
			warning("Info section could not be found");
			return false;
		}
		frame.playTime = infos.playtime * 1000;
	}
	frame.version = header.version == 7 ? 8 : header.version;
	header.description[sizeof(header.description) - 1] = 0;
	frame.description = header.description;
	return true;
}

bool QuarnEngine::loadState(int slot, bool temporary) {
	Common::String fileName;
	return loadStateWithDescription(slot, temporary, fileName);
}

void QuarnEngine::freeStateForLoad(bool temporary) {
	closeRoom();
	if (_inventory)
		memset(_inventory, 0, (size_t)_numInventory * sizeof(uint16));
	if (_newNames)
		memset(_newNames, 0, (size_t)_numNewNames * sizeof(uint16));
	memset(gfxUsageBits, 0, sizeof(gfxUsageBits));
	for (int type = rtFirst; type <= rtLast; ++type) {
		if (type == rtBuffer || type == rtTemp)
			continue;
		// A temporary state without the sound state keeps the sounds that play on.
		if (type == rtSound && temporary && !_saveSoundState)
			continue;
		for (int i = 0; i < (int)_res->_types[type].size(); ++i)
			_res->nukeResource((ResType)type, (ResId)i);
	}
	memset(_nesCostumeData, 0, sizeof(_nesCostumeData));
	memset(_nesCostumeDataSize, 0, sizeof(_nesCostumeDataSize));
	resetQuarnVars();
	if (_game.features & GF_OLD_BUNDLE)
		loadCharset(0);
}

bool QuarnEngine::readState(Common::SeekableReadStream *in, uint32 version, Common::String &why) {
	Serializer s(in, nullptr);
	s.setVersion(version);
	saveLoadWithSerializer(s);
	if (s.err()) {
		why = s.refusal().empty() ? Common::String("its state cannot be read whole") : s.refusal();
		return false;
	}
	// Without its room's data the game could not go on.
	if (_roomResource && !getResourceAddress(rtRoom, _roomResource)) {
		why = Common::String::format("its room %d is not in the game", _roomResource);
		return false;
	}
	// The costume set's tables went with the resources; saves before it was kept use set 0.
	if (_game.platform == Common::kPlatformNES) {
		if (version < 47)
			_nesCostumeSet = 0;
		NES_loadCostumeSet(_nesCostumeSet);
	}
	return true;
}

bool QuarnEngine::loadStateWithDescription(int slot, bool temporary, Common::String &fileName, bool beforeStart) {
	Common::ScopedPtr<Common::SeekableReadStream> in(openSaveFileForReading(slot, temporary, fileName));
	if (!in)
		return false;
	SaveFrame frame;
	if (!readSaveFrame(in.get(), fileName, frame))
		return false;

	// The running game is written aside first: a save that turns out damaged while its state
	// is read gives way to it again. The buffer stays from load to load, written over from its
	// start, so that it is not grown afresh each time; what this load wrote ends at pos().
	Common::MemoryWriteStreamDynamic &snapshot = _setAsideState;
	snapshot.seek(0);
	{
		Serializer s(nullptr, &snapshot);
		s.setVersion(kCurrentSaveVersion);
		saveLoadWithSerializer(s);
	}
	const uint32 setAsideSize = (uint32)snapshot.pos();

	if (_sound) {
		if (!temporary) {
			if (_musicEngine)
				_musicEngine->setMusicVolume(0);
			_sound->stopAllSounds();
			_sound->stopCDForLoad();
		} else if (!_game.heversion) {
			_sound->stopTalkSound();
		}
		if (!temporary)
			_sound->pauseSounds(true);
	}

	freeStateForLoad(temporary);
	Common::String why;
	const bool loaded = readState(in.get(), frame.version, why);
	in.reset();
	if (!loaded) {
		warning("Savegame '%s' is damaged (%s); the game goes on where it was", fileName.c_str(), why.c_str());
		freeStateForLoad(temporary);
		Common::MemoryReadStream back(snapshot.getData(), setAsideSize);
		Common::String again;
		if (!readState(&back, kCurrentSaveVersion, again))
			error("The running game could not be restored after a damaged save: %s", again.c_str());
		if (beforeStart) {
			// Nothing was shown yet, and the state given back is the start's own: the after-work
			// of a load (the screens made anew among it) would leave the verbs and the sentence
			// line unmade. Only the sounds the load stopped are given back.
			if (_sound)
				_sound->pauseSounds(false);
			syncSoundSettings();
			return false;
		}
	} else {
		setTotalPlayTime(frame.playTime);
		_saveLoadDescription = frame.description;
	}

	const uint32 version = loaded ? frame.version : (uint32)kCurrentSaveVersion;
	if (_viewTop < 0)
		_viewTop = 0;
	if (loaded && _game.id == GID_MONKEY_VGA)
		putState(819, 0);
	if (version <= 29)
		_defaultTextSpeed = (int16)(_defaultTextSpeed / 20);
	if (version <= 21 && _res->_types[rtScaleTable].size() > 1) {
		for (int i = 1; i < (int)_res->_types[rtScaleTable].size(); ++i)
			if (_res->isResourceLoaded(rtScaleTable, (ResId)i))
				convertScaleTableToScaleSlot(i);
	}
	resetPalette();
	if (_game.id == GID_MANIAC && _game.version <= 1 && version <= 34)
		resetV1ActorTalkColor();
	if (_roomResource)
		initRoomSubBlocks();
	_camera.lastX = _camera.curX;

	rebuildAfterLoad();
	// The loaded pointer is shown at once, not the one of before in the loaded room's colours.
	updateCursor();
	if (_macGui)
		_macGui->resetAfterLoad();
	debug(1, "State loaded from '%s'", fileName.c_str());
	if (_sound) {
		_sound->pauseSounds(false);
		_sound->restoreAfterLoad();
	}

	if (loaded && _game.id == GID_DEMAKE) {
		_currentScript = 0xFF;
		_mainMenuRequest = 0;
		killAllScriptsExceptCurrent();
		_cutsceneStackPos = 0;
		_sentenceNum = 0;
		if (VAR_OVERRIDE != 0xFF)
			VAR(VAR_OVERRIDE) = 0;
		debug(1, "GID_DEMAKE: Skripte nach dem Laden neu gestartet (boot 99)");
		int args[kNumLocals] = {99};
		runScript(1, false, false, args);
	}
	return loaded;
}

void QuarnEngine::rebuildAfterLoad() {
	// The screens are made for the whole height once so that all of it is cleared on the
	// system's screen, then with the lines the save gave (not the screens as they stand: a
	// fresh engine has its start-up screens there).
	VirtScreen &main = _virtscr[kRoomScreen];
	const int top = _roomAreaTop, bottom = _roomAreaBottom;
	initScreens(0, _screenHeight);
	// From the first visible pixel to the buffer's end, which a scrolled window shortens.
	if (main.getPixels()) {
		const size_t from = (size_t)main.scrollX * main.format.bytesPerPixel;
		const size_t all = (size_t)main.pitch * main.h;
		if (from < all)
			memset(main.getPixels(0, 0), 0, all - from);
	}
	main.setDirtyRange(0, main.h);
	updateDirtyScreen(kRoomScreen);
	updatePalette();
	initScreens(top, bottom);

	_completeScreenRedraw = true;
	if (_charset)
		_charset->_hasMask = false;
	if (_macScreen)
		_macScreen->fillRect(Common::Rect(_macScreen->w, _macScreen->h), 0);
	clearTextSurface();

	_scriptBaseCell = &kNoScriptCode;
	_drawObjectQueNr = 0;
	_verbMouseOver = 0;
	// A fresh engine that loads before entering any room has no strips yet.
	if (_gdi && !_gdi->_numStrips)
		_gdi->init();
	if (_gdi)
		cameraMoved();
	if (_roomResource)
		initBGBuffers(_roomHeight);

	if (VAR_ROOM_FLAG != 0xFF)
		VAR(VAR_ROOM_FLAG) = 1;
	if (VAR_VOICE_MODE != 0xFF)
		VAR(VAR_VOICE_MODE) = ConfMan.getBool(Settings::kSubtitles) ? 1 : 0;
}

void QuarnEngine::requestSave(int slot, const Common::String &description) {
	_saveTemporaryState = false;
	_saveLoadSlot = slot;
	_saveLoadFlag = 1;
	_saveLoadDescription = description;
}

void QuarnEngine::requestLoad(int slot) {
	_saveLoadSlot = slot;
	_saveLoadFlag = 2;
	_saveTemporaryState = slot == 100;
}

Common::Error QuarnEngine::saveGameState(int slot, const Common::String &desc, bool /*isAutosave*/) {
	requestSave(slot, desc);
	return Common::kNoError;
}

Common::Error QuarnEngine::loadGameState(int slot) {
	requestLoad(slot);
	return Common::kNoError;
}

void QuarnEngine::handleSaveLoad() {
	if (!_saveLoadFlag)
		return;
	if (_game.version == 6 && VAR_BEFORE_SAVELOAD_SCRIPT != 0xFF && _currentRoom != 0)
		runScript(VAR(VAR_BEFORE_SAVELOAD_SCRIPT), false, false, nullptr);

	const bool saving = _saveLoadFlag == 1;
	Common::String fileName;
	Common::U32String failure;
	bool done;
	if (saving) {
		done = saveState(_saveLoadSlot, _saveTemporaryState, fileName);
		if (done && _saveTemporaryState && VAR_SAVELOAD_RESULT != 0xFF)
			VAR(VAR_SAVELOAD_RESULT) = 201;
		if (!done) {
			failure = _("Failed to save game to file:\n\n%s");
			if (isUsingOriginalGUI() && VAR_SAVELOAD_RESULT != 0xFF)
				VAR(VAR_SAVELOAD_RESULT) = 202;
		}
		if (!_saveTemporaryState)
			_lastSaveTime = _system->getMillis();
	} else {
		done = loadStateWithDescription(_saveLoadSlot, _saveTemporaryState, fileName);
		if (done && _saveTemporaryState && VAR_SAVELOAD_RESULT != 0xFF)
			VAR(VAR_SAVELOAD_RESULT) = 203;
		if (!done) {
			failure = _("Failed to load saved game from file:\n\n%s");
			if (isUsingOriginalGUI() && VAR_SAVELOAD_RESULT != 0xFF)
				VAR(VAR_SAVELOAD_RESULT) = 204;
		}
	}

	if (_game.version == 6 && VAR_AFTER_SAVELOAD_SCRIPT != 0xFF && _currentRoom != 0)
		runScript(VAR(VAR_AFTER_SAVELOAD_SCRIPT), false, false, nullptr);

	if (!done && saving) {
		showMessageDialog(Common::U32String::format(failure, saveFailureText(fileName).c_str()));
	} else if (!done) {
		showMessageDialog(Common::U32String::format(failure, fileName.c_str()));
	} else if (saving) {
		if (_saveLoadSlot != 0 && !_saveTemporaryState && !isUsingOriginalGUI())
			showTimedMessage(Common::U32String::format(_("Successfully saved game in file:\n\n%s"), fileName.c_str()),
			                 1500);
	} else {
		clearInputState();
	}
	_saveLoadFlag = 0;
}

// The file with its folder, then why it could not be written: a user must know where to look.
Common::String QuarnEngine::saveFailureText(const Common::String &fileName) const {
	const Common::Path folder = Common::FSNode(ConfMan.getPath(Settings::kSavepath)).getPath();
	Common::String text = folder.join(fileName).toString('/');
	const Common::String reason = _saveFileMan ? _saveFileMan->getErrorDesc() : Common::String();
	text += "\n\n";
	text += reason.empty() ? Common::String("The file could not be written.") : reason;
	return text;
}

void QuarnEngine::showTimedMessage(const Common::U32String &message, uint32 duration) {
	_lastMessageDialogText = message;
	GUI::TimedMessageDialog dialog(message, duration);
	runDialog(dialog);
	// Said once the box is gone, so that a watcher knows when keys reach the game again.
	debug(1, "Timed message closed");
}

void QuarnEngine::loopHandleSaveLoad() {
	handleSaveLoad();
}

void QuarnEngine::correctSaveInSlotZero() {
	if (!_saveFileMan)
		return;

	Common::String description;
	Common::ScopedPtr<Common::InSaveFile> in(_saveFileMan->openForLoading(makeSavegameName(0, false)));
	if (!in)
		return;
	const bool valid = readSavegameDescription(in.get(), description, _game.heversion) && !description.empty();
	in.reset(); // closed before the saves are moved
	if (!valid)
		return;
	// Slot 0 of a meta engine that autosaves there is write-protected.
	MetaEngine *metaEngine = getMetaEngine();
	const bool writeProtected = metaEngine && metaEngine->getAutosaveSlot() == 0;
	if (writeProtected || hasAutosaveName(description))
		return;

	// Every file that holds a slot moves, readable or not, so that none is overwritten.
	const Common::StringArray names = _saveFileMan->listSavefiles(_targetName + ".s##");
	bool present[100] = {};
	int highest = -1;
	for (const Common::String &name : names) {
		const int slot = slotOfName(name);
		if (slot < 0 || slot > 99)
			continue;
		present[slot] = true;
		if (slot > highest)
			highest = slot;
	}
	if (highest < 0 || highest > 98)
		return;

	debug(1, "Save at slot 0 is not autosave, self correcting...");
	for (int slot = highest; slot >= 0; --slot) {
		if (!present[slot])
			continue;
		const Common::String from = makeSavegameName(slot, false);
		const Common::String to = makeSavegameName(slot + 1, false);
		debug(1, "Renaming %s to %s", from.c_str(), to.c_str());
		// Going on past a failed rename would move the next save onto the one that stayed.
		if (!_saveFileMan->renameSavefile(from, to)) {
			warning("Could not rename %s to %s; the saves below it stay where they are", from.c_str(), to.c_str());
			return;
		}
	}
}

} // namespace Quarn
