// Save slots as the frame loop meets them: slot names, reading a save's description, the
// queued save or load (in its least form until saving is built), and moving a manual save
// out of the autosave slot.

#include "common/debug.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/metaengine.h"
#include "engines/quarn/quarn.h"
#include "engines/save_header.h"
#include "graphics/thumbnail.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

enum { kSaveHeaderSize = 44, kFirstSaveVersion = 7, kCurrentSaveVersion = 124 };

const uint32 kSaveTag = 0x564E5452; // "VNTR"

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
	const uint32 got = in->read(header, sizeof(header));
	if (got != sizeof(header) || in->err() || READ_BE_UINT32(header) != kSaveTag)
		return kHeaderInvalid;
	const uint32 version = READ_LE_UINT32(header + 8);
	if (version < kFirstSaveVersion || version > kCurrentSaveVersion)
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

bool QuarnEngine::readInfoSection(Common::SeekableReadStream *in, SaveStateMetaInfos &infos) {
	infos = SaveStateMetaInfos();
	if (in->readUint32BE() != 0x494E464F /* INFO */)
		return false;
	const uint32 version = in->readUint32BE();
	const uint32 size = in->readUint32BE();
	if (version == 2 && size != 26) {
		warning("Info section is corrupt");
		in->skip(size);
		return false;
	}
	in->readUint32BE(); // a reserved time value
	infos.playtime = in->readUint32BE();
	if (version != 0 && version != 1) {
		infos.date = in->readUint32BE();
		infos.time = in->readUint16BE();
	}
	if (size > 26)
		in->skip(size - 26);
	return !in->err();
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

bool QuarnEngine::loadState(int slot, bool /*compat*/) {
	// Loading arrives with the state serializer; until then a queued load finds nothing.
	_callLog.record("saveload.loadState");
	warning("Loading slot %d is not available yet", slot);
	return false;
}

void QuarnEngine::loopHandleSaveLoad() {
	if (_saveLoadFlag) {
		_callLog.record(_saveLoadFlag == 1 ? "saveload.save" : "saveload.load");
		if (_saveLoadFlag == 2)
			loadState(_saveLoadSlot, _saveTemporaryState);
		_saveLoadFlag = 0;
	}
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
