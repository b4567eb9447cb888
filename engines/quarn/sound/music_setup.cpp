// The music set-up: which music device a game gets (the device choice of the MIDI layer), which
// output kind the sound front end then drives, the known releases whose MIDI music cannot
// play, and the music engine made for the game. The FM-Towns players wrap the interactive music
// system or play the Euphony music and CD tracks themselves; of the interactive music system's
// drivers the AdLib, PC speaker, General MIDI, MT-32, FM-Towns, Amiga and Macintosh ones exist.

#include "audio/audiocd.h"
#include "audio/mididrv.h"
#include "audio/mixer.h"
#include "audio/musicplugin.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/quarn/he/player_he.h"
#include "engines/quarn/imuse/drivers/amiga.h"
#include "engines/quarn/imuse/drivers/fmtowns.h"
#include "engines/quarn/imuse/drivers/macintosh.h"
#include "engines/quarn/imuse/drivers/midi.h"
#include "engines/quarn/imuse/drivers/mt32.h"
#include "engines/quarn/imuse/drivers/pcspk.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/players/mac_sound.h"
#include "engines/quarn/players/player_ad.h"
#include "engines/quarn/players/player_appleII.h"
#include "engines/quarn/players/player_nes.h"
#include "engines/quarn/players/player_pce.h"
#include "engines/quarn/players/player_sid.h"
#include "engines/quarn/players/player_towns.h"
#include "engines/quarn/players/player_v1.h"
#include "engines/quarn/players/player_v2.h"
#include "engines/quarn/players/player_v2a.h"
#include "engines/quarn/players/player_v2cms.h"
#include "engines/quarn/players/player_v3a.h"
#include "engines/quarn/players/player_v4a.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/sound/sound.h"

#include <cstring>

namespace Quarn {

namespace {

// The output kind of the sound front end for each device music type; every type not listed
// (none detected, PC-98, Sega CD, General MIDI, MT-32) is MIDI.
const struct {
	MusicType device;
	int musicType;
} kOutputOfDevice[] = {
    {MT_NULL, MDT_NONE},           // no music
    {MT_PCSPK, MDT_PCSPK},         // PC speaker
    {MT_CMS, MDT_CMS},             // Creative Music System
    {MT_PCJR, MDT_PCJR},           // PCjr
    {MT_ADLIB, MDT_ADLIB},         // AdLib
    {MT_C64, MDT_C64},             // Commodore 64 SID
    {MT_AMIGA, MDT_AMIGA},         // Amiga
    {MT_APPLEIIGS, MDT_APPLEIIGS}, // Apple IIgs
    {MT_TOWNS, MDT_TOWNS},         // FM-Towns
    {MT_MACINTOSH, MDT_MACINTOSH}, // Macintosh
};

bool fileMissing(const char *name) {
	return !Common::File::exists(Common::Path(name));
}

Common::String hexOf(const byte (&md5)[16]) {
	Common::String hex;
	for (byte b : md5)
		hex += Common::String::format("%02x", b);
	return hex;
}

// The sequencer, which takes over the drivers made for the choices.
IMuse *makeSequencer(QuarnEngine *vm, IMuseDriverChoice &native, IMuseDriverChoice &adlib, int soundType,
                     bool nativeMT32) {
	MidiDriver *nativeDriver = native.driver, *adlibDriver = adlib.driver;
	native.driver = adlib.driver = nullptr;
	return IMuse::create(vm, nativeDriver, adlibDriver, soundType, nativeMT32);
}

// The device of the AdLib side: the one chosen already when it is the AdLib, else the AdLib
// device found quietly, since a second choice would tell the user again of the device the
// first has reported.
MidiDriver::DeviceHandle adlibDevice(MidiDriver::DeviceHandle chosen, int chosenType) {
	if (chosenType == MT_ADLIB)
		return chosen;
	const MidiDriver::DeviceHandle adlib = MidiDriver::getDeviceHandle("adlib");
	return adlib && MidiDriver::checkDevice(adlib, 0, true) ? adlib : 0;
}

// The General MIDI or MT-32 driver over the chosen device; none when no driver can be made for
// it, so a game without a MIDI device plays its other outputs only.
MidiDriver *midiDeviceDriver(const IMuseDriverChoice &choice, bool mt32, bool newSystem) {
	if (!choice.device)
		return nullptr;
	IMuseDriver_GMidi *driver = mt32 ? new IMuseDriver_MT32(choice.device, newSystem)
	                                 : new IMuseDriver_GMidi(choice.device, choice.enableGS, newSystem);
	if (driver->hasDevice())
		return driver;
	delete driver;
	return nullptr;
}

} // namespace

int QuarnEngine::musicTypeOfDevice(int deviceMusicType) {
	for (const auto &row : kOutputOfDevice) {
		if (row.device == deviceMusicType)
			return row.musicType;
	}
	return MDT_MIDI;
}

void QuarnEngine::checkMidiDefects() {
	if (_sound->_musicType != MDT_MIDI)
		return;
	const char *missing = nullptr;
	if (_game.id == GID_MONKEY_EGA && _game.platform == Common::kPlatformDOS && fileMissing("DISK09.LEC"))
		missing = "DISK09.LEC";
	if (_game.id == GID_LOOM && _game.version == 3 && _game.platform == Common::kPlatformDOS &&
	    !(_game.features & GF_DEMO)) {
		static const char *const kRolandFiles[] = {"82.LFL", "83.LFL", "84.LFL", "85.LFL"};
		for (const char *file : kRolandFiles) {
			if (fileMissing(file)) {
				missing = file;
				break;
			}
		}
	}
	if (missing) {
		showMessageDialog(Common::U32String::format(
		    _("Native MIDI support requires the Roland Upgrade,\nbut %s is missing. Using AdLib instead."), missing));
		_sound->_musicType = MDT_ADLIB;
	}
	if (_game.id == GID_MONKEY_VGA && _language == Common::kLangFrench && _sound->_musicType == MDT_MIDI &&
	    hexOf(_gameMD5) == "a01fab4a64d47b96e2e58e6b0f825cc7") {
		showMessageDialog(_("This particular version of Monkey Island 1 is known to miss some\n"
		                    "required resources for MT-32. Using AdLib instead."));
		_sound->_musicType = MDT_ADLIB;
	}
}

void QuarnEngine::setupMusic(uint32 midiFlags, const Common::Path &macInstrumentFile) {
	// One music engine a run: the FM-Towns player owns the system it wraps.
	delete _musicEngine;
	_musicEngine = nullptr;
	_imuse = nullptr;
	_townsPlayer = nullptr;

	// The game's device flags are the device choice's flags.
	MidiDriver::DeviceHandle device = MidiDriver::detectDevice((int)midiFlags);
	MusicType deviceType = MidiDriver::getMusicType(device);
	_nativeMT32 = deviceType == MT_MT32 || ConfMan.getBool(Settings::kNativeMt32);
	int &musicType = _sound->_musicType;
	musicType = musicTypeOfDevice(deviceType);
	checkMidiDefects();

	if (!_mixer || !_mixer->isReady()) {
		warning("Sound mixer initialization failed");
		if (musicType == MDT_PCSPK || musicType == MDT_CMS || musicType == MDT_PCJR || musicType == MDT_ADLIB) {
			musicType = MDT_NONE;
			device = 0;
			deviceType = MT_INVALID;
			warning("MIDI driver depends on sound mixer, switching to null MIDI driver");
		}
	}

	const Common::Platform platform = _game.platform;
	const int version = _game.version;
	// The PC speaker players sound like the PCjr unless the PC speaker itself was chosen.
	const bool pcjr = deviceType != MT_PCSPK;
	MusicEngine *engine = nullptr;
	if (platform == Common::kPlatformC64 && version <= 1) {
		if (_mixer)
			engine = new Player_SID(this, _mixer);
	} else if (platform == Common::kPlatformNES && version == 1) {
		if (_mixer)
			engine = new Player_NES(this, _mixer);
	} else if (platform == Common::kPlatformAmiga && version == 2) {
		if (_mixer)
			engine = new Player_V2A(this, _mixer);
	} else if (platform == Common::kPlatformAmiga && version == 3) {
		if (_mixer)
			engine = new Player_V3A(this, _mixer);
	} else if (platform == Common::kPlatformAmiga && (version == 0 || version == 1 || version == 4)) {
		if (_mixer)
			engine = new Player_V4A(this, _mixer);
	} else if (platform == Common::kPlatformPCEngine && version == 3) {
		if (_mixer)
			engine = new Player_PCE(this, _mixer);
	} else if (platform == Common::kPlatformMacintosh &&
	           (_game.id == GID_INDY3 || _game.id == GID_LOOM || _game.id == GID_MONKEY)) {
		// Loom's and Monkey Island's instruments are in their application: without it the start
		// has told the user that the music is disabled.
		const bool instruments = _game.id == GID_INDY3 || !macInstrumentFile.empty();
		if (_mixer && instruments) {
			engine = MacSound::createPlayer(this);
			applyMacPlayerSettings(engine);
		}
		musicType = MDT_MACINTOSH;
	} else if (platform == Common::kPlatformApple2GS && version == 0) {
		if (_mixer)
			engine = new Player_AppleII(this, _mixer);
	} else if (_game.id == GID_MANIAC && version == 1) {
		if (_mixer)
			engine = new Player_V1(this, _mixer, pcjr);
	} else if (version <= 2 || ((musicType == MDT_PCSPK || musicType == MDT_PCJR) && (version == 3 || version == 4))) {
		if (_mixer)
			engine = new Player_V2(this, _mixer, pcjr);
	} else if (musicType == MDT_CMS) {
		engine = new Player_V2CMS(this);
	} else if (platform == Common::kPlatform3DO || platform == Common::kPlatformSegaCD) {
		// These releases play their music from CD.
	} else if (platform == Common::kPlatformFMTowns && (version == 3 || _game.id == GID_MONKEY)) {
		if (_mixer) {
			Player_Towns_v1 *towns = new Player_Towns_v1(this, _mixer);
			if (!towns->init())
				error("Failed to initialize FM-Towns audio driver");
			engine = _townsPlayer = towns;
		}
	} else if (platform == Common::kPlatformDOS && musicType == MDT_ADLIB &&
	           (_game.id == GID_INDY3 || _game.id == GID_LOOM)) {
		// It shares the mixer's lock.
		engine = new Player_AD(this, _mixer->mutex());
	} else if (platform == Common::kPlatformDOS && musicType == MDT_ADLIB && _game.heversion >= 60) {
		engine = new Player_HE(this);
	} else if (_game.heversion > 62) {
		// The HE sound system plays the music.
	} else {
		setupIMuse(midiFlags, device, deviceType);
	}
	if (engine)
		_musicEngine = engine;

	if (musicType != MDT_TOWNS && (_game.features & GF_CD_AUDIO) && _system->getAudioCDManager()) {
		_system->getAudioCDManager()->setVolume(255);
		_system->getAudioCDManager()->setBalance(0);
	}
}

void QuarnEngine::setupIMuse(uint32 midiFlags, uint32 device, int deviceType) {
	const int musicType = _sound->_musicType;
	const bool multiMidi =
	    ConfMan.getBool(Settings::kMultiMidi) && musicType > (int)MDT_PCSPK && (midiFlags & MDT_ADLIB);
	const bool enableGS = ConfMan.getBool(Settings::kEnableGs) && deviceType != MT_MT32 && _game.id != GID_SAMNMAX &&
	                      _game.id != GID_TENTACLE;
	const bool towns = _game.platform == Common::kPlatformFMTowns;

	IMuseDriverChoice native, adlib;
	if (musicType == MDT_AMIGA) {
		native.name = "IMuseDriver_Amiga";
		if (_mixer)
			native.driver = new IMuseDriver_Amiga(_mixer);
		_nativeMT32 = false;
	} else if (musicType == MDT_MACINTOSH) {
		native.name = "IMuseDriver_Macintosh";
		// The driver serves the four games that have sampled instruments; any other plays none.
		const bool served =
		    _game.id == GID_MONKEY2 || _game.id == GID_ATLANTIS || _game.id == GID_TENTACLE || _game.id == GID_SAMNMAX;
		if (_mixer && served)
			native.driver = new IMuseDriver_Macintosh(this, _mixer, _game.id);
		_nativeMT32 = false;
	} else if (musicType != MDT_PCSPK && musicType != MDT_ADLIB && musicType != MDT_TOWNS) {
		native.name = _nativeMT32 ? "IMuseDriver_MT32" : "IMuseDriver_GMidi";
		native.enableGS = !_nativeMT32 && enableGS;
		native.towns = towns;
		native.device = device;
		// "No music" plays nothing: it gets no driver to tick the sequencer. Without a mixer the
		// emulated devices could not stream: none then either.
		if (deviceType != MT_NULL && _mixer && _mixer->isReady())
			native.driver = midiDeviceDriver(native, _nativeMT32, _game.id == GID_SAMNMAX);
	}
	if (musicType == MDT_ADLIB || multiMidi) {
		adlib.name = "MidiDriver_ADLIB";
		adlib.device = adlibDevice(device, deviceType);
		adlib.driver = MidiDriver::createMidi(adlib.device);
		adlib.oldAdLibFormat = (_game.features & GF_SMALL_HEADER) != 0;
		adlib.samnmax = _game.id == GID_SAMNMAX;
		if (adlib.driver) {
			adlib.driver->property(2, adlib.oldAdLibFormat);
			adlib.driver->property(4, adlib.samnmax);
		}
	} else if (musicType == MDT_TOWNS) {
		adlib.name = "IMuseDriver_FMTowns";
		if (_mixer)
			adlib.driver = new IMuseDriver_FMTowns(_mixer);
	} else if (musicType == MDT_PCSPK) {
		adlib.name = "IMuseDriver_PCSpk";
		if (_mixer)
			adlib.driver = new IMuseDriver_PCSpk(_mixer);
	}

	// The device codes are the sequencer's sound types.
	_imuse = (_imuseFactory ? _imuseFactory : makeSequencer)(this, native, adlib, musicType, _nativeMT32);
	_musicEngine = _imuse;
	if (musicType == MDT_TOWNS) {
		Player_Towns_v2 *towns = _mixer ? new Player_Towns_v2(this, _mixer, _imuse, true) : nullptr;
		if (!towns || !towns->init())
			error("QuarnEngine::setupMusic(): Failed to initialize FM-Towns audio driver");
		_musicEngine = _townsPlayer = towns;
	} else if (musicType == MDT_MACINTOSH && ConfMan.hasKey(Settings::kMacSndQuality)) {
		_musicEngine->setQuality(ConfMan.getInt(Settings::kMacSndQuality));
	}

	_imuse->setSysexHandler(0x7D, _game.id == GID_SAMNMAX ? sysexHandlerSamnmax : sysexHandlerGeneric);
	// Through the whole lookup: "--tempo" is a setting of this run only.
	if (ConfMan.hasKey(Settings::kTempo))
		_imuse->property(0, (uint32)ConfMan.getInt(Settings::kTempo));
	if (_game.heversion >= 60) {
		_imuse->property(1, 1);
		_imuse->property(2, 1);
	}
}

void QuarnEngine::applyMacPlayerSettings(MusicEngine *player) {
	if (ConfMan.getBool(Settings::kMacV3LowQualityMusic))
		player->setQuality(1);
	else if (ConfMan.hasKey(Settings::kMacSndQuality))
		player->setQuality(ConfMan.getInt(Settings::kMacSndQuality));
	player->toggleMusic(!ConfMan.getBool(Settings::kMusicMute));
	player->toggleSoundEffects(!ConfMan.getBool(Settings::kMute));
}

} // namespace Quarn
