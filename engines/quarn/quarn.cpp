/*
 * Builds and tears down the engine object of a game. The base constructor copies the detection
 * record, then runs the helpers above it in a fixed order: platform settings, subtitles, render
 * mode, screen size, buffers, each reading what the earlier ones left in the engine. The version
 * constructors run afterwards, from base to derived, and adjust feature bits, header size and
 * palette use, so a later class overrides an earlier one. The destructors undo this from derived
 * to base. The remaining methods answer queries about features and menus, look up role variables
 * and prefix error messages.
 */
#include "engines/quarn/quarn.h"

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/gui_options.h"
#include "common/system.h"
#include "common/text-util.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "common/util.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume.h"
#include "engines/quarn/debugger.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/towns_screen.h"
#include "engines/quarn/gfx/translation_bundle.h"
#include "engines/quarn/he/cursor_he.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"
#include "graphics/sjis.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Quarn {

// Set in the base constructor, before the version constructors run, and cleared by the destructor
// only while it still points to the object being destroyed.
QuarnEngine *g_quarn = nullptr;

namespace {

// Whether a render mode can be shown by the game; the others fall back to the default.
bool renderModeAllowed(const QuarnEngine &vm, Common::RenderMode mode) {
	// Reads _supportsEGADithering, so chooseRenderMode settles that flag before it calls this.
	const GameSettings &game = vm._game;
	const bool dos = game.platform == Common::kPlatformDOS;
	// Three conditions must hold. A version 5 DOS game without GF_16COLORS fails the second one
	// unless it supports dithering; a version 2 DOS game passes all three; off DOS, dithering
	// support is needed in every case.
	const bool cgaAllowed = !(game.features & GF_V3_256COLORS) &&
	                        !(game.version >= 4 && !(game.features & GF_16COLORS) && !vm._supportsEGADithering) &&
	                        (dos || vm._supportsEGADithering);
	switch (mode) {
		case Common::kRenderEGA:
			// The exception is needed because cgaAllowed asks for dithering support off DOS, and
			// chooseRenderMode raises that flag for games of version 4 and above only on DOS or in
			// version 6.
			if (game.id == GID_MONKEY_VGA && game.platform == Common::kPlatformAmiga)
				return true;
			return cgaAllowed;
		case Common::kRenderCGA:
			return cgaAllowed;
		case Common::kRenderHercG:
		case Common::kRenderHercA:
			return (dos && game.version < 3) || (game.id == GID_MONKEY_EGA && dos);
		case Common::kRenderAmiga:
			// The options string may be null, so an empty one stands in for it.
			return Common::checkGameGUIOption(GUIO_RENDERAMIGA, game.guioptions ? game.guioptions : "") ||
			       game.platform == Common::kPlatformAmiga;
		case Common::kRenderFMTowns:
			return game.platform == Common::kPlatformFMTowns;
		case Common::kRenderMacintosh:
			return game.platform == Common::kPlatformMacintosh;
		case Common::kRenderMacintoshBW:
			return game.platform == Common::kPlatformMacintosh && (game.id == GID_INDY3 || game.id == GID_LOOM);
		case Common::kRenderCGAComp:
		case Common::kRenderCGA_BW:
			return dos && game.version < 2;
		default:
			// The default, vga, pc98-256c, pc98-16c, 2gs, atari and every mode from cpc on.
			return true;
	}
}

// A setting that only the target itself may hold.
bool targetHas(const Common::String &target, const Common::ConfigKey &key) {
	// Asks the target's own section, so a registered default or a value set elsewhere does not
	// count. Without a target name the answer is false.
	return !target.empty() && ConfMan.hasKey(key, target);
}

// The graphics decoder of the game's kind.
Gdi *createGdi(QuarnEngine &vm) {
	const GameSettings &game = vm._game;
	const bool he = game.heversion != 0;
	// The order of the tests decides. A 16-bit game that is neither PC Engine nor HE falls through
	// to the tests below, and a PC Engine game without the 16-bit flag does too.
	if (game.features & GF_16BIT_COLOR) {
		if (game.platform == Common::kPlatformPCEngine)
			return new GdiPCEngine(&vm);
		if (he)
			return new GdiHE16bit(&vm);
	}
	if (he)
		return new GdiHE(&vm);
	// Tested ahead of the version, or a NES game of version 1 or lower would get GdiV1.
	if (game.platform == Common::kPlatformNES)
		return new GdiNES(&vm);
	if (game.version <= 1)
		return new GdiV1(&vm);
	if (game.version == 2)
		return new GdiV2(&vm);
	return new Gdi(&vm);
}

// The 32 hexadecimal digits of the detection record, two at a time.
void parseGameMD5(const Common::String &md5, byte (&out)[16]) {
	// A candidate whose checksum was never computed carries none; that is not a broken record.
	if (md5.empty())
		return;
	// The loop reads characters 0 to 31, so any other length is a broken record.
	assert(md5.size() == 32);
	for (int i = 0; i < 16; ++i) {
		// The third character ends the string for sscanf. The digits "a3" at positions 0 and 1
		// give out[0] = 0xA3, which is 163.
		char pair[3] = {md5[2 * i], md5[2 * i + 1], 0};
		unsigned int value = 0;
		const int parsed = sscanf(pair, "%x", &value);
		assert(parsed == 1);
		(void)parsed;
		out[i] = (byte)value;
	}
}

// The settings of the game's platform, each registered with its default first.
void readPlatformSettings(QuarnEngine &vm, const Common::String &target) {
	// The members are passed as their own fallback values, so the constructor has to set their
	// defaults before this runs.
	switch (vm._game.platform) {
		case Common::kPlatformAmiga:
			ConfMan.registerDefault(Settings::kAmigaPalSystem);
			vm._useAmigaPALSystem = ConfMan.getBoolOr(Settings::kAmigaPalSystem, vm._useAmigaPALSystem);
			break;
		case Common::kPlatformC64:
			ConfMan.registerDefault(Settings::kC64SidType);
			// Without the setting in the target itself, _useC64PALSystem stays as it was. A value
			// other than "pal" or "ntsc" is fatal.
			if (targetHas(target, Settings::kC64SidType)) {
				const Common::String sidType = ConfMan.get(Settings::kC64SidType);
				if (sidType == "pal")
					vm._useC64PALSystem = true;
				else if (sidType == "ntsc")
					vm._useC64PALSystem = false;
				else
					error("parseSidType: Unknown SID type '%s'", sidType.c_str());
			}
			break;
		case Common::kPlatformMacintosh:
			ConfMan.registerDefault(Settings::kMacGraphicsSmoothing);
			vm._useMacGraphicsSmoothing =
			    ConfMan.getBoolOr(Settings::kMacGraphicsSmoothing, vm._useMacGraphicsSmoothing);
			ConfMan.registerDefault(Settings::kGammaCorrection);
			break;
		case Common::kPlatformSegaCD:
			ConfMan.registerDefault(Settings::kEnableSegaShadowMode);
			vm._enableSegaShadowMode = ConfMan.getBoolOr(Settings::kEnableSegaShadowMode, vm._enableSegaShadowMode);
			break;
		default:
			break;
	}
	// Read on every platform, though the default is registered for the Macintosh alone; elsewhere
	// the fallback is the member's present value.
	vm._enableGammaCorrection = ConfMan.getBoolOr(Settings::kGammaCorrection, vm._enableGammaCorrection);
}

// "subtitles" from its old negated form, and the voice mode the settings give.
void readSubtitleSettings(QuarnEngine &vm) {
	// Converted before anything below reads "subtitles". An existing "subtitles" key wins;
	// otherwise nosubtitles = true is stored as subtitles = false.
	if (ConfMan.hasKey(Settings::kNosubtitles)) {
		debug("Configuration key 'nosubtitles' is deprecated. Converting to 'subtitles'");
		if (!ConfMan.hasKey(Settings::kSubtitles))
			ConfMan.setBool(Settings::kSubtitles, !ConfMan.getBool(Settings::kNosubtitles));
	}
	// With speech muted and subtitles off, the game's talk would be neither heard nor read, so
	// subtitles are switched on.
	if (ConfMan.getBool(Settings::kSpeechMute) && !ConfMan.getBool(Settings::kSubtitles))
		ConfMan.setBool(Settings::kSubtitles, true);
	if (!vm.isUsingOriginalGUI()) {
		// Voice mode 2 is muted speech, 1 is speech with subtitles and 0 is speech alone. Muting
		// takes precedence over the subtitle setting.
		if (ConfMan.getBool(Settings::kSpeechMute))
			vm._voiceMode = 2;
		else
			vm._voiceMode = ConfMan.getBool(Settings::kSubtitles) ? 1 : 0;
	}
}

// The render mode asked for, when the game can show it.
void chooseRenderMode(QuarnEngine &vm) {
	const GameSettings &game = vm._game;
	vm._renderMode = ConfMan.hasKey(Settings::kRenderMode) ? Common::parseRenderMode(ConfMan.get(Settings::kRenderMode))
	                                                       : Common::kRenderDefault;
	// Up to version 3 the flag is forced off, even for a listed game such as Loom. Above that,
	// only the listed games on DOS or in version 6 turn it on, and the others keep the value it
	// had.
	if (game.version <= 3) {
		vm._supportsEGADithering = false;
	} else if (game.version == 6 || game.platform == Common::kPlatformDOS) {
		static const byte ditherGames[] = {GID_SAMNMAX,    GID_TENTACLE, GID_LOOM,   GID_MONKEY,
		                                   GID_MONKEY_VGA, GID_ATLANTIS, GID_MONKEY2};
		for (byte id : ditherGames)
			if (game.id == id)
				vm._supportsEGADithering = true;
	}
	// This only informs the player: neither the aspect ratio nor the trim setting is changed here.
	if (game.platform == Common::kPlatformFMTowns && game.version == 3 && game.id != GID_LOOM &&
	    ConfMan.getBoolOr(Settings::kAspectRatio, false) && !ConfMan.getBool(Settings::kTrimFmtownsTo200Pixels)) {
		vm.showMessageDialog(_("You have enabled 'aspect ratio correction'. However, FM-TOWNS' natural resolution is "
		                       "320x240, which doesn't allow aspect ratio correction.\nAspect ratio correction can be "
		                       "achieved by trimming the resolution to 320x200, under 'engine' tab."));
	}
	// Has to follow the dithering choice above, which decides whether EGA and CGA are accepted.
	if (!renderModeAllowed(vm, vm._renderMode))
		vm._renderMode = Common::kRenderDefault;
}

// The screen's size, and the FM-Towns settings that go with it.
void chooseScreenSize(QuarnEngine &vm) {
	const GameSettings &game = vm._game;
	vm._screenWidth = 320;
	vm._screenHeight = 200;
	if (game.platform == Common::kPlatformNES) {
		vm._screenWidth = 256;
		vm._screenHeight = 240;
	} else if (game.platform == Common::kPlatformFMTowns && game.version == 3) {
		// Version 3 FM-Towns games show 240 lines unless trimming is on; Loom keeps 240 even then.
		if (game.id == GID_LOOM || !ConfMan.getBool(Settings::kTrimFmtownsTo200Pixels))
			vm._screenHeight = 240;
	}

	// Unlike the height above, these settings apply to FM-Towns games of every version.
	if (game.platform == Common::kPlatformFMTowns) {
		ConfMan.registerDefault(Settings::kForceFmtownsHiresMode);
		ConfMan.registerDefault(Settings::kSmoothScroll);
		vm._forceFMTownsHiResMode = ConfMan.getBoolOr(Settings::kForceFmtownsHiresMode, vm._forceFMTownsHiResMode);
		vm._enableSmoothScrolling = ConfMan.getBoolOr(Settings::kSmoothScroll, vm._enableSmoothScrolling);
	}
}

// The composition buffer, and the buffer of the Hercules and dithered modes.
void allocateScreenBuffers(QuarnEngine &vm) {
	const uint32 features = vm._game.features;
	vm._bytesPerPixel = (features & GF_16BIT_COLOR) ? 2 : 1;
	// Differs from _bytesPerPixel on FM-Towns, where the buffer is doubled although a pixel may
	// still be one byte. A 320x200 game with neither trait gets 64000 bytes; a 320x240 FM-Towns
	// game gets 153600.
	const uint32 factor = ((features & GF_16BIT_COLOR) || vm._game.platform == Common::kPlatformFMTowns) ? 2 : 1;
	vm._compositeBufSize = (uint32)vm._screenWidth * vm._screenHeight * factor;
	vm._compositeBuf = (byte *)malloc(vm._compositeBufSize);

	const Common::RenderMode mode = vm._renderMode;
	// Hercules takes a fixed size, while the other two modes take four bytes for each screen
	// pixel: 320x200 gives 256000. Any other mode leaves the size at its initial value.
	if (mode == Common::kRenderHercA || mode == Common::kRenderHercG)
		vm._hercCGAScaleBufSize = 252000;
	else if (mode == Common::kRenderCGA_BW || (mode == Common::kRenderEGA && vm._supportsEGADithering))
		vm._hercCGAScaleBufSize = (uint32)vm._screenWidth * vm._screenHeight * 4;
	if (vm._hercCGAScaleBufSize)
		vm._hercCGAScaleBuf = (byte *)malloc(vm._hercCGAScaleBufSize);
}

} // namespace

// While this runs, _game.features holds the detection record's bits and perhaps GF_DEMO. Bits that
// the version constructors add, such as GF_OLD_BUNDLE or GF_NEW_COSTUMES, are not there yet, so
// the helpers called here cannot test for them.
QuarnEngine::QuarnEngine(OSystem *syst, const DetectorResult &dr)
    : Engine(syst), _game(dr.game), _language(dr.language), _filenamePattern(dr.fp), _rnd("quarn") {
	// Everything not named here starts cleared by its member initialiser.
	memset(_gameMD5, 0, sizeof(_gameMD5));
	memset(_menuColors, 0, sizeof(_menuColors));
	memset(_currentPalette, 0, sizeof(_currentPalette));
	memset(_lastUpdateTimes, 0, sizeof(_lastUpdateTimes));
	memset(_cutsceneOffset, 0, sizeof(_cutsceneOffset));
	memset(_cutsceneSlot, 0, sizeof(_cutsceneSlot));
	memset(_cutsceneData, 0, sizeof(_cutsceneData));
	memset(gfxUsageBits, 0, sizeof(gfxUsageBits));
	memset(_roomLocalScripts, 0, sizeof(_roomLocalScripts));
	memset(_roomPalette, 0, sizeof(_roomPalette));
	// Both tables start as the identity, so each colour maps to itself until something fills them.
	for (int i = 0; i < 256; ++i)
		_heRoomRemap[i] = _heActorColorMap[i] = (byte)i;
	_codeSource = &_resourceCode;
	// 0xFF marks a role the running version does not have; roleVar() stops with an error when such
	// a role is used.
	VAR_KEYPRESS = VAR_EGO = VAR_CAMERA_POS_X = VAR_HAVE_MSG = VAR_ROOM = VAR_OVERRIDE = VAR_MACHINE_SPEED = 0xFF;
	VAR_TMR_1 = VAR_TMR_2 = VAR_TMR_3 = VAR_MUSIC_TIMER = VAR_TIMER_NEXT = VAR_VIRT_MOUSE_X = VAR_VIRT_MOUSE_Y = 0xFF;
	VAR_ROOM_RESOURCE = VAR_LAST_SOUND = VAR_MOUSE_X = VAR_MOUSE_Y = VAR_TIMER = VAR_TIMER_TOTAL = 0xFF;
	VAR_DEBUGMODE = VAR_QUIT_SCRIPT = VAR_CURSORSTATE = 0xFF;
	// The value for versions 5 and up; the version 4 constructor lowers it to 6 and the old
	// version 3 one to 4.
	_resourceHeaderSize = 8;
	_useMacGraphicsSmoothing = true;
	_enableGammaCorrection = true;
	_pauseSoundsWithEngine = true;
	_soundEnabled = 1;
	_macScreenDrawOffset = 20;

	_gdi = createGdi(*this);
	_res = new ResourceManager(this, &_resourceAccessMutex);
	_verbCanvas.reset(new ScreenVerbCanvas(this));
	parseGameMD5(dr.md5, _gameMD5);
	readPlatformSettings(*this, _targetName);
	setTimerFrequency();

	// Placed before chooseScreenSize, which uses this value as the fallback for the player's
	// smooth scrolling setting.
	_enableSmoothScrolling = _game.platform == Common::kPlatformFMTowns;
	// The game id may be null, which strcmp must not be given; catch-up is then on.
	_smoothScrollCatchUp = !_game.gameid || strcmp(_game.gameid, "indyzak") != 0;
	_debugMode = g_debugLevel >= 1;
	g_quarn = this;

	_dumpScripts = ConfMan.getBool(Settings::kDumpScripts);
	_bootParam = ConfMan.getInt(Settings::kBootParam);
	if (_bootParam)
		_debugMode = true;
	// Comes before readSubtitleSettings, whose call to isUsingOriginalGUI() looks at GF_DEMO for
	// Monkey Island 2.
	if (ConfMan.getBool(Settings::kDemoMode) || ConfMan.getBool(Settings::kEnableDemoMode))
		_game.features |= GF_DEMO;

	readSubtitleSettings(*this);
	chooseRenderMode(*this);
	chooseScreenSize(*this);
	// Needs both the render mode and the screen size, hence its place after the two helpers that
	// choose them.
	allocateScreenBuffers(*this);
	setV1ColorTable(_renderMode);

	_isRTL = _language == Common::kLangHebrew && !_game.heversion &&
	         (_game.id == GID_MANIAC || (_game.version >= 4 && _game.version <= 6)) &&
	         !(_game.features & GF_NO_HEBREW_RTL);

	_isIndy4Japanese = _game.id == GID_ATLANTIS && _language == Common::kLangJapanese &&
	                   (_game.platform == Common::kPlatformMacintosh || _game.platform == Common::kPlatformDOS);
	_enableCompetitiveMods = ConfMan.getBool(Settings::kEnableCompetitiveMods);
}

GUI::Dialog *QuarnEngine::makeMainMenuDialog() {
	// Made when first opened, not with the engine: its texts read the translations. The
	// engine framework owns and runs it.
	_quarnMenuDialog = new QuarnMenuDialog(this);
	return _quarnMenuDialog;
}

QuarnEngine::~QuarnEngine() {
	// Made by the start, whether or not the GUI's dialogs are there to take it.
	if (QuarnDebugger *own = dynamic_cast<QuarnDebugger *>(getDebugger())) {
		releaseDebugger();
		delete own;
	}
	// Both pointers may name one object. The alias is cleared first so that it does not dangle
	// after the delete.
	if (_imuse == _musicEngine)
		_imuse = nullptr;
	delete _musicEngine;
	_musicEngine = nullptr;
	// HE games lose their sound object before the mixer is stopped, the others further down.
	// Nulling the pointer turns the later delete into a no-op.
	if (_game.heversion) {
		delete _sound;
		_sound = nullptr;
	}
	if (_mixer)
		_mixer->stopAll();

	if (_actors) {
		for (int i = 0; i < _actorSlots; ++i)
			delete _actors[i];
	}
	delete[] _actors;
	// Frees the array alone; the actors themselves were deleted through _actors.
	delete[] _sortedActors;

	delete _charset;
	delete _cjkFont;
	delete _infoDialog;
	delete _pauseDialog;
	delete _sound;
	delete _costumeLoader;
	delete _costumeRenderer;

	_textSurface.free();
	_menuThumbnail.free();
	// These blocks come from the C allocator, so they take free() and not delete. The Hercules and
	// dithering buffer may be null, which free() accepts.
	free(_shadowPalette);
	free(_quarnVars);
	free(_bitVars);
	free(_compositeBuf);
	free(_hercCGAScaleBuf);

	if (_macScreen) {
		_macScreen->free();
		delete _macScreen;
	}
	delete _macGui;
	delete _townsScreen;
	delete _languageBundle;

	freeResourceTables();
	delete _res;
	delete _gdi;

	// An engine created before this one was destroyed has already taken over the pointer and must
	// keep it.
	if (g_quarn == this)
		g_quarn = nullptr;
}

void QuarnEngine::decorateErrorMessage(const char *msg, char *buf, size_t bufSize) {
	// A _currentScript of 0xFF means that no script runs and the message is copied unchanged.
	// Otherwise it is a slot index, and the prefix gives room, script number and code offset:
	// script 45 in room 12 at offset 0x1F3 yields "(12:45:0x1F3): " before the message. Both
	// branches cut the text to bufSize.
	if (_currentScript != 0xFF) {
		const long offset = (_scriptPointer && _scriptBase) ? (long)(_scriptPointer - _scriptBase) : 0;
		snprintf(buf, bufSize, "(%d:%d:0x%lX): %s", _roomResource, _slots[_currentScript].number, offset, msg);
	} else {
		Common::strlcpy(buf, msg, bufSize);
	}
}

int32 *QuarnEngine::roleVar(byte var, const char *name, const char *file, int line) {
	// 0xFF is tested on its own because a game with more than 255 variables would let it pass the
	// range check. The returned pointer leads into the variable table, which is why VAR() can be
	// assigned to.
	if (var == 0xFF || !_quarnVars || var >= _numVariables)
		error("Illegal access to variable %s in file %s, line %d", name, sourceFileName(file), line);
	return &_quarnVars[var];
}

bool QuarnEngine::hasFeature(EngineFeature f) const {
	switch (f) {
		case kSupportsSubtitleOptions:
		case kSupportsReturnToLauncher:
		case kSupportsLoadingDuringRuntime:
		case kSupportsSavingDuringRuntime:
		case kSupportsHelp:
			return true;
		case kSupportsChangingOptionsDuringRuntime: {
			// Options can be changed during play only when the game lists one of these two option
			// codes.
			const Common::String codes(_game.guioptions ? _game.guioptions : "");
			return codes.contains(GUIO_GAMEOPTIONS3) || codes.contains(GUIO_GAMEOPTIONS6);
		}
		case kSupportsQuitDialogOverride:
			// Besides the original menus, a queue of chained games also calls for the engine's own
			// handling of quitting.
			return (isUsingOriginalGUI() && _game.platform != Common::kPlatformNES &&
			        _game.platform != Common::kPlatformSegaCD) ||
			       !ChainedGamesMan.empty();
		default:
			return false;
	}
}

bool QuarnEngine::isUsingOriginalGUI() const {
	// The remake uses its own menus when its data bring their texts.
	if (_game.id == GID_DEMAKE) {
		// The size check keeps the access to string 21 in range. The answer depends on that string
		// being loaded and not empty, whatever _useOriginalGUI says.
		if (!_res || _res->_types[rtString].size() <= 21)
			return false;
		const ResourceManager::Resource &strings = _res->_types[rtString][21];
		return strings._address && strings._size > 0;
	}
	// This test and the next overrule the player's setting; only games that pass both get
	// _useOriginalGUI.
	if (_game.id == GID_MONKEY2 && (_game.features & GF_DEMO))
		return false;
	if (_game.platform == Common::kPlatformPCEngine || _game.heversion >= 70)
		return false;
	return _useOriginalGUI;
}

// Version classes: each constructor runs its base's first.

QuarnEngine_v5::QuarnEngine_v5(OSystem *syst, const DetectorResult &dr) : QuarnEngine(syst, dr) {
	// The test matters because the version 4 and 3 classes derive from this one: 256-colour
	// version 3 games go without the key flag.
	if (!(_game.features & GF_V3_256COLORS))
		_game.features |= GF_XOR_KEY;
	resetCursors();
	_flashlight.xStrips = 7;
	_flashlight.yStrips = 7;
}

QuarnEngine_v4::QuarnEngine_v4(OSystem *syst, const DetectorResult &dr) : QuarnEngine_v5(syst, dr) {
	static const byte menuColors[26] = {0, 1, 11, 3, 0, 11, 11, 3,  1, 0, 1,  11, 9,
	                                    0, 3, 11, 3, 0, 11, 11, 15, 3, 0, 11, 11, 5};
	_game.features |= GF_SMALL_HEADER;
	_resourceHeaderSize = 6;
	memcpy(_menuColors, menuColors, sizeof(_menuColors));
	// _renderMode is already final here, since the base constructor has replaced any mode the game
	// cannot show.
	_applyShadowPalette =
	    _renderMode != Common::kRenderCGA && _renderMode != Common::kRenderHercG && _renderMode != Common::kRenderHercA;
	if (_game.id == GID_MONKEY_VGA && _game.platform == Common::kPlatformAmiga)
		_applyShadowPalette = false;
}

QuarnEngine_v3::QuarnEngine_v3(OSystem *syst, const DetectorResult &dr) : QuarnEngine_v4(syst, dr) {
	if (!(_game.features & GF_V3_256COLORS))
		_game.features |= GF_16COLORS;
	// Assigned afresh over the version 4 result, with the black-and-white Macintosh mode added to
	// the exclusions.
	_applyShadowPalette = _renderMode != Common::kRenderCGA && _renderMode != Common::kRenderHercG &&
	                      _renderMode != Common::kRenderHercA && _renderMode != Common::kRenderMacintoshBW;
}

QuarnEngine_v3old::QuarnEngine_v3old(OSystem *syst, const DetectorResult &dr) : QuarnEngine_v3(syst, dr) {
	_resourceHeaderSize = 4;
	_game.features |= GF_OLD_BUNDLE;
}

QuarnEngine_v2::QuarnEngine_v2(OSystem *syst, const DetectorResult &dr) : QuarnEngine_v3old(syst, dr) {
	_flashlight.xStrips = 6;
	_flashlight.yStrips = 4;
	// Overrides the version 3 choice: from version 2 down it is off in every render mode.
	_applyShadowPalette = false;
	memset(_sentenceBuf, 0, sizeof(_sentenceBuf));
	VAR_SENTENCE_VERB = VAR_SENTENCE_OBJECT1 = VAR_SENTENCE_OBJECT2 = VAR_SENTENCE_PREPOSITION = 0xFF;
	VAR_BACKUP_VERB = VAR_CLICK_AREA = VAR_CLICK_VERB = VAR_CLICK_OBJECT = 0xFF;
}

QuarnEngine_v0::QuarnEngine_v0(OSystem *syst, const DetectorResult &dr) : QuarnEngine_v2(syst, dr) {
	_byteOperandWords = true;
	// The pattern may be null, so it is checked before a string is made of it. The flag is added
	// after the base constructors have run, so their demo tests did not see it.
	if (dr.fp.pattern && Common::String(dr.fp.pattern).equalsIgnoreCase("maniacdemo.d64"))
		_game.features |= GF_DEMO;
}

QuarnEngine_v6::QuarnEngine_v6(OSystem *syst, const DetectorResult &dr) : QuarnEngine(syst, dr) {}

QuarnEngine_v60he::QuarnEngine_v60he(OSystem *syst, const DetectorResult &dr) : QuarnEngine_v6(syst, dr) {
	memset(_hInFileTable, 0, sizeof(_hInFileTable));
	memset(_hOutFileTable, 0, sizeof(_hOutFileTable));
	memset(_heTimers, 0, sizeof(_heTimers));
	_heDrawWidth = 640;
	_heDrawHeight = 480;
	// Every HE version this program runs dresses its actors in AKOS costumes, HE 60 with rules
	// of its own (its scale table, its sound numbers, its transparent colour).
	_game.features |= GF_NEW_COSTUMES;
	_defaultActorClipRect = Common::Rect(0, 0, 640, 480);
}

QuarnEngine_v60he::~QuarnEngine_v60he() {
	// A file a script left open keeps what it wrote.
	for (int i = 0; i < kNumFileSlots; ++i) {
		delete _hInFileTable[i];
		// Deleting an empty slot does nothing, but finalize() needs an object, hence the check. It
		// must come before the delete that ends the file.
		if (_hOutFileTable[i])
			_hOutFileTable[i]->finalize();
		delete _hOutFileTable[i];
	}
}

QuarnEngine_v70he::QuarnEngine_v70he(OSystem *syst, const DetectorResult &dr) : QuarnEngine_v60he(syst, dr) {
	// Growing from null makes a new zeroed block, which the destructor gives back with free().
	_storedRecords = (byte *)reallocateZeroed(nullptr, kNumStoredRecords, kStoredRecordSize);
	_resExtractor = new Win32ResExtractor(this);
}

QuarnEngine_v70he::~QuarnEngine_v70he() {
	// Runs before the base destructors, so the engine the extractor was given still has its
	// resources at this point.
	delete _resExtractor;
	free(_heRoomDiskTable);
	free(_heV7RoomOffsets);
	free(_heRoomOffsetTable);
	free(_storedRecords);
}

} // namespace Quarn
