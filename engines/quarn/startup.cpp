// Start-up: finding and opening the game's data, the screen, the second stage that builds the
// engine's parts, the index, and the reset of the interpreter that a restart repeats.

#include "audio/audiocd.h"
#include "backends/keymapper/keymap.h"
#include "backends/keymapper/keymapper.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/formats/clickteam.h"
#include "common/formats/macresman.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/quarn/debugger.h"
#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/detection/detection_tables.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/data_file.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"
#include "engines/util.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

struct InstallerPack {
	byte id;
	const char *variant; // "" for a game without a variant
	const char *file;
};

const InstallerPack kInstallerPacks[] = {
    {GID_MANIAC, "V2", "mm_ega_rus_1.0.exe"},
    {GID_MANIAC, "V2", "mm_ega_rus_1.1.exe"},
    {GID_INDY3, "VGA", "indy3vga_rus_1.01_final.exe"},
    {GID_ATLANTIS, "", "indy_atlantis_rus_v1.0_cd.exe"},
    {GID_LOOM, "EGA", "loom_ega_1.0_rus.exe"},
    {GID_LOOM, "EGA", "loom_ega_1.1_rus.exe"},
    {GID_LOOM, "FM-TOWNS", "loom_fm_1.0_rus.exe"},
    {GID_ZAK, "V2", "zak_ega_rus_1.0.exe"},
    {GID_TENTACLE, "", "xn-- . -. .1.0.exe-vtlacb4b3avgf1ea6cs7c2brf8abfez6ajun7b8d6byezgg"},
};

bool variantMatches(const GameSettings &game, const char *variant) {
	const char *own = game.variant ? game.variant : "";
	return !strcmp(own, variant);
}

// The translated releases that come as installers: their contents join the search path.
void addInstallerPack(const GameSettings &game) {
	for (const InstallerPack &p : kInstallerPacks) {
		if (p.id != game.id || !variantMatches(game, p.variant))
			continue;
		Common::File *file = new Common::File();
		if (!file->open(Common::Path(p.file))) {
			delete file;
			continue;
		}
		Common::ClickteamInstaller *archive = Common::ClickteamInstaller::open(file, DisposeAfterUse::YES);
		if (!archive) {
			delete file;
			continue;
		}
		SearchMan.add("ruquarn", archive, 3);
		return;
	}
}

// A charset that the index places in no room is not in the game; loading it would read
// whatever lies at the start of the index file.
bool charsetListed(QuarnEngine &vm, int no) {
	const ResourceManager::TypeTable &charsets = vm._res->_types[rtCharset];
	if (no >= (int)charsets.size())
		return false;
	return no == 0 || charsets[no]._roomNumber != 0 || (vm._game.features & GF_SMALL_HEADER);
}

// The first of the game's Macintosh executables that exists; empty when none does.
Common::Path findMacExecutable(byte id) {
	for (const Common::String &name : macApplicationNames(id)) {
		// One component: a slash in the name is part of it.
		const Common::Path path(name, Common::Path::kNoSeparator);
		if (Common::File::exists(path))
			return path;
	}
	return Common::Path();
}

void tellMissingMacExecutable(QuarnEngine &vm) {
	const struct {
		byte id;
		const char *executable;
	} fonts[] = {{GID_INDY3, "Indiana Jones and the Last Crusade"}};
	const struct {
		byte id;
		const char *executable;
	} music[] = {{GID_LOOM, "Loom"},
	             {GID_ATLANTIS, "Indiana Jones and the Fate of Atlantis"},
	             {GID_TENTACLE, "The Day of the Tentacle"},
	             {GID_SAMNMAX, "Sam & Max Hit the Road"}};
	for (const auto &f : fonts)
		if (f.id == vm._game.id) {
			vm.showMessageDialog(Common::U32String(Common::String::format(
			    _("This game requires the '%s' Macintosh executable for its fonts.").encode().c_str(), f.executable)));
			return;
		}
	for (const auto &f : music)
		if (f.id == vm._game.id) {
			vm.showMessageDialog(Common::U32String(Common::String::format(
			    _("This game requires the '%s' Macintosh executable for its music and fonts.").encode().c_str(),
			    f.executable)));
			return;
		}
	const char *title = nullptr;
	if (vm._game.id == GID_MONKEY)
		title = "The Secret of Monkey Island";
	else if (vm._game.id == GID_MANIAC && !vm.isUsingOriginalGUI())
		title = "Maniac Mansion";
	else if (vm._game.id == GID_MONKEY2)
		title = "Monkey Island 2: LeChuck's Revenge";
	else if (vm._game.id > GID_TENTACLE)
		title = "Unknown";
	if (title)
		vm.showMessageDialog(Common::U32String(Common::String::format(
		    _("Could not find the '%s' Macintosh executable to read resources from. %s will be disabled.")
		        .encode()
		        .c_str(),
		    title, _("The music and the Mac GUI").encode().c_str())));
}

// The application bundle's folders, where the Macintosh releases sold as bundles keep their files.
void addBundleFolders() {
	if (ConfMan.getPath(Settings::kPath).empty())
		return;
	const Common::FSNode gameDataDir(ConfMan.getPath(Settings::kPath));
	for (const char *dir : {"Contents", "Contents/MacOS", "Contents/Resources", "Contents/Resources/video"})
		SearchMan.addSubDirectoryMatching(gameDataDir, dir);
}

} // namespace

// The Steam releases read their index out of the executable and their other files from a folder
// of their own; the data is the DOS release's. False when no executable of this game is known by
// the platform and pattern.
static bool openSteamIndex(QuarnEngine &vm) {
	static const struct {
		byte id;
		const char *folder;
	} kWindowsFolders[] = {{GID_ATLANTIS, "atlantis"}, {GID_LOOM, "loom"}, {GID_INDY3, "indy3"}};
	const char *folder = nullptr;
	for (const auto &f : kWindowsFolders)
		if (vm._game.platform == Common::kPlatformWindows && f.id == vm._game.id)
			folder = f.folder;
	if (!folder)
		addBundleFolders();
	else if (!ConfMan.getPath(Settings::kPath).empty())
		SearchMan.addSubDirectoryMatching(Common::FSNode(ConfMan.getPath(Settings::kPath)), folder);

	const char *pattern = vm._filenamePattern.pattern ? vm._filenamePattern.pattern : "";
	const SteamIndexEntry *entry = nullptr;
	for (const SteamIndexEntry *s = steamIndexTable; s->len && !entry; ++s)
		if (s->platform == vm._game.platform && !Common::stricmp(s->pattern, pattern))
			entry = s;
	if (!entry || entry->id != vm._game.id)
		return false;
	delete vm._fileHandle;
	vm._fileHandle = new QuarnSteamFile(&vm, *entry);
	vm._game.platform = Common::kPlatformDOS;
	return true;
}

// The floppy images of the Commodore 64 and Apple II releases hold the game's files; a damaged
// pair ends the start with a message rather than part-way into the game.
Common::Error QuarnEngine::openDiskImages() {
	const char *disk1, *disk2;
	if (_game.platform == Common::kPlatformApple2GS) {
		disk1 = "maniac1.dsk";
		disk2 = "maniac2.dsk";
	} else if (_game.id == GID_MANIAC && (_game.features & GF_DEMO)) {
		disk1 = disk2 = "maniacdemo.d64";
	} else if (_game.id == GID_MANIAC) {
		disk1 = "maniac1.d64";
		disk2 = "maniac2.d64";
	} else {
		disk1 = "zak1.d64";
		disk2 = "zak2.d64";
	}
	delete _fileHandle;
	_fileHandle = new QuarnDiskImage(disk1, disk2, _game);
	_containerFile = Common::Path(disk1);
	_filenamePattern.pattern = "%.2d.LFL";
	_filenamePattern.genMethod = kGenRoomNumber;
	if (!_fileHandle->open(_containerFile))
		return Common::Error(Common::kReadingFailed,
		                     Common::String::format("The disk images of this game (%s) cannot be read", disk1));
	_fileHandle->close();
	return Common::kNoError;
}

// The NES release's files are built from its ROM, once it is identified and its tables are known.
Common::Error QuarnEngine::openNESROM() {
	delete _fileHandle;
	QuarnNESFile *rom = new QuarnNESFile();
	_fileHandle = rom;
	_containerFile = Common::Path(_filenamePattern.pattern ? _filenamePattern.pattern : "");
	const Common::String name = _containerFile.toString('/');
	_filenamePattern.pattern = "%.2d.LFL";
	_filenamePattern.genMethod = kGenRoomNumber;
	if (!rom->open(_containerFile))
		return Common::Error(Common::kReadingFailed,
		                     Common::String::format("The NES ROM of this game (%s) cannot be read", name.c_str()));
	const bool playable = rom->hasTables();
	rom->close();
	if (!playable)
		return Common::Error(Common::kUnsupportedGameidError,
		                     "This NES release cannot be played yet: the tables of its ROM are not known");
	return Common::kNoError;
}

// The remastered releases keep every data file in one PAK container, the pattern's file; the
// pattern then names the members. A fault's text goes into fault as for openMacContainer.
static void openPAKContainer(QuarnEngine &vm, char (&fault)[256]) {
	fault[0] = 0;
	static const struct {
		byte id;
		const char *members;
		FileNameMethod method;
	} kMembers[] = {{GID_MANIAC, "%.2d.LFL", kGenRoomNumber},
	                {GID_MONKEY, "monkey1.%03d", kGenDiskNumber},
	                {GID_MONKEY2, "monkey2.%03d", kGenDiskNumber},
	                {GID_TENTACLE, "tentacle.%03d", kGenDiskNumber}};
	const char *members = nullptr;
	FileNameMethod method = kGenDiskNumber;
	for (const auto &m : kMembers)
		if (m.id == vm._game.id) {
			members = m.members;
			method = m.method;
		}
	if (!members) {
		snprintf(fault, sizeof(fault), "Unsupported Doublefine packed game");
		return;
	}
	addBundleFolders();
	const Common::Path container(vm._filenamePattern.pattern ? vm._filenamePattern.pattern : "",
	                             Common::Path::kNoSeparator);
	{
		Common::File probe;
		if (!probe.open(container)) {
			snprintf(fault, sizeof(fault), "Couldn't open container file '%s'", container.toString('/').c_str());
			return;
		}
	}
	vm._containerFile = container;
	delete vm._fileHandle;
	vm._fileHandle = vm.instantiateFile();
	vm._filenamePattern.pattern = members;
	vm._filenamePattern.genMethod = method;
}

// The Macintosh releases of versions 5 and 6 keep their data files in one container; the
// pattern then names its members, and a container holding only the demo's files is the demo.
// A fault's text goes into fault ("" when the container opened): the caller raises it once no
// string of this function is alive, since a fatal error does not unwind.
static void openMacContainer(QuarnEngine &vm, char (&fault)[256]) {
	fault[0] = 0;
	static const struct {
		byte id;
		const char *members, *demoMembers;
	} kMembers[] = {{GID_ATLANTIS, "atlantis.%03d", nullptr},
	                {GID_SAMNMAX, "samnmax.%03d", "samdemo.%03d"},
	                {GID_TENTACLE, "tentacle.%03d", "dottdemo.%03d"}};
	delete vm._fileHandle;
	vm._fileHandle = new QuarnFile(&vm);
	vm._containerFile =
	    Common::Path(vm._filenamePattern.pattern ? vm._filenamePattern.pattern : "", Common::Path::kNoSeparator);
	const Common::String name = vm._containerFile.toString('/');
	if (!vm._fileHandle->open(vm._containerFile)) {
		snprintf(fault, sizeof(fault), "Couldn't open container file '%s'", name.c_str());
		return;
	}
	const char *members = nullptr;
	for (const auto &m : kMembers) {
		if (m.id != vm._game.id)
			continue;
		if (vm._fileHandle->openSubFile(Common::Path(Common::String::format(m.members, 0)))) {
			members = m.members;
		} else if (m.demoMembers &&
		           vm._fileHandle->openSubFile(Common::Path(Common::String::format(m.demoMembers, 0)))) {
			members = m.demoMembers;
			vm._game.features |= GF_DEMO;
		}
	}
	vm._fileHandle->close();
	if (!members) {
		snprintf(fault, sizeof(fault), "Couldn't find known subfile inside container file '%s'", name.c_str());
		return;
	}
	vm._filenamePattern.pattern = members;
	vm._filenamePattern.genMethod = kGenDiskNumber;
}

Common::Error QuarnEngine::run() {
	const Common::Error err = init();
	if (err.getCode() != Common::kNoError)
		return err;
	return go();
}

Common::Error QuarnEngine::init() {
	_codeSource = &_resourceCode;

	addInstallerPack(_game);

	// The games' own interface unless the command line, the target or the application turns it
	// off: the registered default is what the options dialog's box shows.
	ConfMan.registerDefault(Settings::kOriginalGui);
	_useOriginalGUI = ConfMan.getBool(Settings::kOriginalGui);
	_enableAudioOverride = ConfMan.getBool(Settings::kAudioOverride);

	if (!ConfMan.getPath(Settings::kPath).empty()) {
		const Common::FSNode gameDataDir(ConfMan.getPath(Settings::kPath));
		if ((_game.platform == Common::kPlatformAmiga || _game.platform == Common::kPlatformAtariST) &&
		    _game.version <= 4)
			SearchMan.addSubDirectoryMatching(gameDataDir, "rooms");
		if ((_game.id == GID_MONKEY || _game.id == GID_MONKEY2) && (_game.features & 0x100000))
			SearchMan.addSubDirectoryMatching(gameDataDir, "audio");
		if (_game.platform == Common::kPlatformMacintosh && _game.version == 3) {
			SearchMan.addSubDirectoryMatching(gameDataDir, "rooms 1");
			SearchMan.addSubDirectoryMatching(gameDataDir, "rooms 2");
			SearchMan.addSubDirectoryMatching(gameDataDir, "rooms 3");
		}
	}

	switch (_filenamePattern.genMethod) {
		case kGenDiskNumberSteam:
		case kGenRoomNumberSteam:
			if (!openSteamIndex(*this))
				error("Couldn't find index file description for Steam version");
			break;
		case kGenUnchanged:
			if (_game.features & 0x100000) {
				char fault[256];
				openPAKContainer(*this, fault);
				if (fault[0])
					error("%s", fault);
				break;
			}
			switch (_game.platform) {
				case Common::kPlatformNES:
					if (_game.id != GID_MANIAC)
						error("Only Maniac Mansion was released for the NES, not game %d", _game.id);
					{
						const Common::Error err = openNESROM();
						if (err.getCode() != Common::kNoError)
							return err;
						break;
					}
				case Common::kPlatformC64:
				case Common::kPlatformApple2GS: {
					const bool apple = _game.platform == Common::kPlatformApple2GS;
					if (!apple && _game.id != GID_MANIAC && _game.id != GID_ZAK)
						error("Only Maniac Mansion and Zak McKracken were released for the C64, not game %d", _game.id);
					if (apple && _game.id != GID_MANIAC)
						error("Only Maniac Mansion was released for the Apple II, not game %d", _game.id);
					const Common::Error err = openDiskImages();
					if (err.getCode() != Common::kNoError)
						return err;
					break;
				}
				case Common::kPlatformMacintosh:
					if (_game.version < 5 || _game.heversion != 0)
						error("A Macintosh container holds games of version 5 and 6 only, not version %d (HE %d)",
						      _game.version, _game.heversion);
					{
						char fault[256];
						openMacContainer(*this, fault);
						if (fault[0])
							error("%s", fault);
						break;
					}
				default:
					error("kGenUnchanged used with unsupported platform");
			}
			break;
		default:
			delete _fileHandle;
			_fileHandle = instantiateFile();
			break;
	}

	loadCJKFont();
	if (_game.platform == Common::kPlatformFMTowns && _forceFMTownsHiResMode)
		_textSurfaceMultiplier = 2;

	Common::Path macExecutable;
	if (_game.platform == Common::kPlatformMacintosh && _game.heversion == 0) {
		if ((isUsingOriginalGUI() || _game.version == 3) && !_macScreen) {
			_macScreen = new Graphics::Surface();
			// The menu bar's offset puts the game picture 2 × 20 rows down: the screen grows to hold
			// it and what the interfaces draw below it, and the interface's window manager is told.
			_macScreenHas480Lines = _macScreenDrawOffset != 0;
			_macScreen->create(640, _macScreenHas480Lines ? 480 : 400, Graphics::PixelFormat::createFormatCLUT8());
		}
		macExecutable = findMacExecutable(_game.id);
		if (macExecutable.empty()) {
			tellMissingMacExecutable(*this);
		} else {
			Common::MacResManager resources;
			const Common::String name = macExecutable.toString();
			if (!resources.open(macExecutable))
				return Common::Error(Common::kReadingFailed,
				                     Common::String::format("Could not open Macintosh resource file %s", name.c_str()));
			if (!resources.hasResFork())
				return Common::Error(
				    Common::kReadingFailed,
				    Common::String::format("Could not find resource fork in Macintosh resource file %s", name.c_str()));
			if (_game.id == GID_INDY3 || _game.id == GID_LOOM || isUsingOriginalGUI()) {
				_hasMacMenuBar = resources.getResLength(makeTag('M', 'B', 'A', 'R'), 128) > 0;
				_macGui = new MacGui(this, macExecutable);
				if (!_macGui->initialize()) {
					delete _macGui;
					_macGui = nullptr;
				}
			}
			if (_game.id == GID_INDY3 || _game.id == GID_LOOM || (_game.id == GID_MANIAC && _macGui))
				_textSurfaceMultiplier = 2;
		}
	}

	// The screen.
	int width = _screenWidth * _textSurfaceMultiplier, height = _screenHeight * _textSurfaceMultiplier;
	Graphics::PixelFormat format = Graphics::PixelFormat::createFormatCLUT8();
	bool sixteen = false;
	if (_renderMode == Common::kRenderHercA || _renderMode == Common::kRenderHercG) {
		width = 720;
		height = 350;
	} else if (_renderMode == Common::kRenderCGA_BW || (_renderMode == Common::kRenderEGA && _supportsEGADithering)) {
		width = _screenWidth * 2;
		height = _screenHeight * 2;
	} else if (_game.platform == Common::kPlatformMacintosh && _macScreen) {
		width = _screenWidth * 2;
		height = _screenHeight * 2 + 80;
	} else if ((_game.features & GF_16BIT_COLOR) || _game.platform == Common::kPlatformFMTowns) {
		format = Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0);
		sixteen = true;
	}
	initGraphics(width, height, &format);
	if (sixteen && !(_system->getScreenFormat() == format))
		return Common::Error(Common::kUnsupportedColorMode);
	if (_game.platform == Common::kPlatformNES)
		_system->fillScreen(29);
	_outputPixelFormat = format;

	setupQuarn(macExecutable);
	readIndexFile();

	if (!getDebugger())
		setDebugger(new QuarnDebugger(this));
	Common::Keymapper *keymapper = _eventMan ? _eventMan->getKeymapper() : nullptr;
	if (Common::Keymap *insane = keymapper ? keymapper->getKeymap("quarn-insane") : nullptr)
		insane->setEnabled(false);

	resetQuarn();
	resetQuarnVars();

	if (_game.version >= 5) {
		_sound->setupSound();
		// Without speech the text is all there is.
		if (!_sound->hasSfxFile() && !ConfMan.getBool(Settings::kSubtitles))
			ConfMan.setBool(Settings::kSubtitles, true);
	}
	if (_targetName.empty() || !ConfMan.hasKey(Settings::kTalkspeed, _targetName))
		setTalkSpeed(_defaultTextSpeed);
	// A second start in the same process must not find the last game's menu controls.
	for (GuiControl &c : _guiControls) {
		c.left = -1;
		c.label.clear();
	}

	_setupIsComplete = true;
	syncSoundSettings();
	return Common::kNoError;
}

void QuarnEngine::setupCDAudio() {
	AudioCDManager *cd = _system->getAudioCDManager();
	if ((_game.features & GF_CD_AUDIO) && !Common::File::exists("CDDA.SOU")) {
		const char *pack = _game.gameid ? _game.gameid : "";
		const int track = !strcmp(pack, "indyzak") ? 17 : !strcmp(pack, "zakloom") ? 15 : 1;
		// The remastered Monkey Island brings its music in its own banks.
		const bool ownMusic = _game.id == GID_MONKEY && (_game.features & (0x40000 | GF_PAK_CONTAINER));
		if (!hasExtractedCDAudioTrack(track) && !checkCD() && !ownMusic)
			warnAboutCDAudio();
		if (cd)
			cd->open();
	} else if (_game.id == GID_LOOM && !(_game.features & GF_CD_AUDIO) && cd) {
		// For the replacement tracks.
		cd->open();
	}
}

void QuarnEngine::setupQuarn(const Common::Path &macExecutable) {
	if (ConfMan.hasKey(Settings::kEnableEnhancements) && !ConfMan.hasKey(Settings::kEnhancements)) {
		ConfMan.setInt(Settings::kEnhancements, ConfMan.getBool(Settings::kEnableEnhancements) ? 7 : 0);
		ConfMan.removeKey(Settings::kEnableEnhancements, ConfMan.getActiveDomainName());
		ConfMan.flushToDisk();
	}
	if (_game.version >= 5 && !_targetName.empty() && ConfMan.hasKey(Settings::kSubtitles, _targetName) &&
	    ConfMan.hasKey(Settings::kSpeechMute, _targetName)) {
		const int status = ConfMan.getBool(Settings::kSpeechMute) ? 2 : ConfMan.getBool(Settings::kSubtitles) ? 1 : 0;
		ConfMan.setInt(Settings::kOriginalGuiTextStatus, status);
		ConfMan.flushToDisk();
		if (_setupIsComplete)
			syncSoundSettings();
	}

	setupCDAudio();
	createSoundFrontEnd();
	const bool macInstruments = _game.id == GID_LOOM || _game.id == GID_MONKEY;
	setupMusic(_game.midi, macInstruments ? macExecutable : Common::Path());
	loadLanguageBundle();
	if (_game.id == GID_LOOM)
		_macCursorFile = macExecutable;
	const bool macFonts = _game.id == GID_INDY3 || _game.id == GID_LOOM;
	setupCharsetRenderer(macFonts ? macExecutable : Common::Path());
	_textSurface.free();
	_textSurface.create((int16)(_screenWidth * _textSurfaceMultiplier), (int16)(_screenHeight * _textSurfaceMultiplier),
	                    Graphics::PixelFormat::createFormatCLUT8());
	clearTextSurface();

	setupCostumeRenderer();

	// The command line and a chained game give the slot for this run only, outside the target's domain.
	if (!_targetName.empty() && ConfMan.hasKey(Settings::kSaveSlot)) {
		_saveLoadFlag = 2;
		_saveLoadSlot = ConfMan.getInt(Settings::kSaveSlot);
		_saveTemporaryState = false;
	} else if (!ConfMan.hasKey(Settings::kBootParam) && _game.id == GID_LOOM &&
	           _game.platform == Common::kPlatformFMTowns) {
		LoomTownsDifficultyDialog difficulty;
		runDialog(difficulty);
		if (difficulty.getSelectedDifficulty() != -1)
			_bootParam = difficulty.getSelectedDifficulty();
	}

	_res->allocResTypeData(rtBuffer, 0, 10, kResModeDynamic);

	setupQuarnVars();
	setupOpcodes();

	_numActors = _game.id == GID_MANIAC ? 25 : _game.id == GID_SAMNMAX ? 30 : 13;

	const int maxHeap = (_game.features & GF_16BIT_COLOR) ? 12582912 : (_game.features & 0x4) ? 6291456 : 550000;
	_res->setHeapThreshold(400000, maxHeap);

	const uint32 bpp = _outputPixelFormat.bytesPerPixel ? _outputPixelFormat.bytesPerPixel : 1;
	const uint32 size = (uint32)_screenWidth * _textSurfaceMultiplier * _screenHeight * _textSurfaceMultiplier * bpp;
	free(_compositeBuf);
	_compositeBuf = (byte *)malloc(size);
	_compositeBufSize = _compositeBuf ? size : 0;

	if (_game.id == GID_MONKEY2 && (_game.features & GF_DEMO) && _game.platform == Common::kPlatformDOS &&
	    !ConfMan.getBool(Settings::kDisableMi2NiDemo))
		_playback.tryLoadDefault(*this, "demo.rec");
}

void QuarnEngine::resetQuarn() {
	if ((_game.features & GF_16BIT_COLOR) || _game.platform == Common::kPlatformFMTowns)
		memset(_16BitPalette, 0, sizeof(_16BitPalette));
	if (_game.platform == Common::kPlatformFMTowns) {
		_scrollRefreshCount = 0;
		towns_setupLayers();
	}
	// The Amiga Atlantis builds its lower band's colour map from its palettes; until then the
	// map is blank, and a restart keeps what the palettes built.
	if (_game.platform == Common::kPlatformAmiga && _game.id == GID_ATLANTIS && !_verbColorMapCleared) {
		memset(_verbColorMap.entries, 0, sizeof(_verbColorMap.entries));
		_verbColorMapCleared = true;
	}
	if (_macScreen && _macScreen->getPixels())
		memset(_macScreen->getPixels(), 0, (size_t)_macScreen->pitch * _macScreen->h);
	if (_macGui) {
		_macGui->clearTextArea();
		_macGui->reset();
	}

	// The main area's top and bottom line.
	int top = 16, bottom = 144;
	if (_game.id == GID_MANIAC) {
		if (_game.platform == Common::kPlatformC64) {
			top = 9;
			bottom = 145;
		} else if (_game.version == 0) {
			top = 8;
		} else if (_game.version == 1 && _game.platform != Common::kPlatformNES) {
			bottom = 152;
		}
	} else if (_game.version == 0) {
		top = 8;
	} else if (_game.id == GID_ZAK && _game.platform == Common::kPlatformC64) {
		top = 17;
		bottom = 145;
	}
	initScreens(top, bottom);

	for (int i = 0; i < 256; ++i)
		_roomPalette[i] = (byte)i;
	_palManipCounter = 0;
	resetPalette();
	if (_game.version != 1) {
		if ((_game.features & GF_16COLORS) && _shadowPalette)
			for (int i = 0; i < 16; ++i)
				_shadowPalette[i] = (byte)i;
		// A game whose index lists no charset 1 has none to load.
		if (_game.version >= 4 && _game.version <= 6 && charsetListed(*this, 1))
			loadCharset(1);
	}
	if ((_game.features & GF_OLD_BUNDLE) && charsetListed(*this, 0))
		loadCharset(0);

	_shakeEnabled = false;

	resetActors();

	resetVerbs();
	_camera.mode = 1;
	_camera.follows = 0;
	if (_game.platform == Common::kPlatformNES) {
		_camera.leftTrigger = 6;
		_camera.rightTrigger = 21;
	} else {
		_camera.leftTrigger = 10;
		_camera.rightTrigger = 30;
	}

	_currentScript = 0xFF;
	_currentRoom = 0;
	// Without a room there is no room code: a restart must not run the old room's exit code.
	_roomResource = 0;
	_roomEntryCodeOffset = _roomExitCodeOffset = 0;
	memset(_roomLocalScripts, 0, sizeof(_roomLocalScripts));
	_numNestedScripts = 0;
	_sentenceNum = 0;
	_cutsceneStackPos = 0;
	memset(_cutsceneOffset, 0, sizeof(_cutsceneOffset));
	memset(_cutsceneSlot, 0, sizeof(_cutsceneSlot));
	memset(_cutsceneData, 0, sizeof(_cutsceneData));
	_cutsceneStartSlot = 0xFF;
	_varWatch = -1;
	_haveMsg = 0;
	_haveActorSpeechMsg = false;
	_defaultTextSpeed = 6;
	_talkDelay = 0;
	_cursorState = (_game.id == GID_MONKEY && _game.platform == Common::kPlatformMacintosh) ? 1 : 0;
	_cursor.animate = 1;
	_newEffect = 129;
	_fullRedraw = true;
	clearDrawObjectQue();

	if (_game.platform == Common::kPlatformNES)
		NES_loadTiles();
	else
		resetTextSlots();
	memset(_charsetBuffer, 0, sizeof(_charsetBuffer));
	_charsetBufPos = 0;
	_mouse = Common::Point(104, 56);
	_lastSaveTime = _system->getMillis();
}

void QuarnEngine_v6::resetQuarn() {
	QuarnEngine::resetQuarn();
	setDefaultCursor();
}

void QuarnEngine_v60he::resetQuarn() {
	QuarnEngine_v6::resetQuarn();
	if (_game.id == GID_FUNPACK)
		setCursorHotspot(16, 16);
}

void QuarnEngine_v4::resetQuarn() {
	QuarnEngine_v5::resetQuarn();
	// Loom's string 12 starts empty again on every reset.
	if (_game.id == GID_LOOM)
		_res->createResource(rtString, 12, 1);
	// The PC-Engine Loom keeps a second tile set, with its palette, in room 90.
	if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine && (int)_res->_types[rtRoom].size() > 90) {
		ensureResourceLoaded(rtRoom, 90);
		if (const byte *room = getResourceAddress(rtRoom, 90)) {
			if (const byte *clut = findResourceData(makeTag('C', 'L', 'U', 'T'), room))
				setPCEPaletteFromPtr(clut, (uint32)payloadSize(clut));
			_gdi->_useAltTileSet = true;
			_gdi->loadTiles(room);
			_gdi->_useAltTileSet = false;
		}
	}
}

void QuarnEngine_v2::resetQuarn() {
	QuarnEngine_v3old::resetQuarn();
	resetSentence();
	// The inventory and sentence-line boxes: else only a loaded save would give a game its
	// inventory's places and colours.
	setupV2MouseOverBoxes();
}

void QuarnEngine_v2::resetSentence() {
	VAR(VAR_SENTENCE_VERB) = VAR(VAR_BACKUP_VERB);
	VAR(VAR_SENTENCE_OBJECT1) = 0;
	VAR(VAR_SENTENCE_OBJECT2) = 0;
	VAR(VAR_SENTENCE_PREPOSITION) = 0;
}

void QuarnEngine::runBootScript() {
	int args[kNumLocals] = {};
	args[0] = _bootParam;
	if (_game.id == GID_MANIAC && (_game.features & GF_DEMO) && _game.platform != Common::kPlatformC64)
		runScript(9, false, false, args);
	else
		runScript(ConfMan.getBool(Settings::kEnableDemoMode) ? 9 : 1, false, false, args);
}

void QuarnEngine::restart() {
	_currentRoom = 0;
	_currentScript = 0xFF;
	killAllScriptsExceptCurrent();

	// Clears the text layer with the surface.
	if (_game.id == GID_MONKEY && _game.platform == Common::kPlatformFMTowns)
		clearTextSurface();

	_shakeEnabled = false;
	if (_sound)
		_sound->stopAllSounds();

	if (_quarnVars)
		memset(_quarnVars, 0, sizeof(int32) * (size_t)_numVariables);
	for (int i = 1; i < _numGlobalObjects && _objectOwnerTable; ++i)
		_objectOwnerTable[i] = 0;

	readIndexFile();
	resetQuarn();
	resetQuarnVars();

	if (_game.version >= 5)
		_sound->setupSound();
	runBootScript();
}

} // namespace Quarn
