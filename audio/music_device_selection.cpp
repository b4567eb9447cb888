// The choice of the music device for a game, from the user's "music_driver" and the kinds of
// music the game can play. A device that is missing or unusable never fails the choice: the
// user is told and the search falls back, in the end to no device (handle 0).

#include "audio/mididrv.h"
#include "audio/music_device_host.h"
#include "common/config-manager.h"
#include "common/textconsole.h"
#include "common/translation.h"

namespace {

// Set while the last choice took a preferred MT-32 device: every device then reads as one.
bool g_forcedMT32 = false;

// The flag a device of each type needs in the game's flags.
const struct {
	MusicType type;
	int flag;
} kTypeFlags[] = {
    {MT_PCSPK, kMusicFlagPCSpeaker},     // PC speaker
    {MT_PCJR, kMusicFlagPCjr},           // IBM PCjr
    {MT_CMS, kMusicFlagCMS},             // Creative Music System
    {MT_ADLIB, kMusicFlagAdLib},         // AdLib
    {MT_C64, kMusicFlagC64},             // C64
    {MT_AMIGA, kMusicFlagAmiga},         // Amiga
    {MT_APPLEIIGS, kMusicFlagAppleIIGS}, // Apple IIGS
    {MT_TOWNS, kMusicFlagTowns},         // FM-Towns
    {MT_PC98, kMusicFlagPC98},           // PC-98
    {MT_SEGACD, kMusicFlagSegaCD},       // Sega CD
    {MT_MACINTOSH, kMusicFlagMacintosh}, // Macintosh
    {MT_GM, kMusicFlagMidi},             // General MIDI
    {MT_MT32, kMusicFlagMidi},           // Roland MT-32
    {MT_GS, kMusicFlagMidi},             // Roland GS
};

// The types the automatic search tries, best first. CMS is not among them: it plays only when
// the user chooses it.
const struct {
	int flag;
	MusicType type;
} kSearchOrder[] = {
    {kMusicFlagTowns, MT_TOWNS},         // FM-Towns
    {kMusicFlagPC98, MT_PC98},           // PC-98
    {kMusicFlagSegaCD, MT_SEGACD},       // Sega CD
    {kMusicFlagMacintosh, MT_MACINTOSH}, // Macintosh
    {kMusicFlagAdLib, MT_ADLIB},         // AdLib
    {kMusicFlagPCjr, MT_PCJR},           // IBM PCjr
    {kMusicFlagPCSpeaker, MT_PCSPK},     // PC speaker
    {kMusicFlagC64, MT_C64},             // C64
    {kMusicFlagAmiga, MT_AMIGA},         // Amiga
    {kMusicFlagAppleIIGS, MT_APPLEIIGS}, // Apple IIGS
};

const int kMidiFlags = kMusicFlagMidi | kMusicFlagPreferMT32 | kMusicFlagPreferGM;

bool playsWith(MusicType type, int flags) {
	if (type == MT_NULL)
		return true;
	for (const auto &row : kTypeFlags) {
		if (row.type == type)
			return (flags & row.flag) != 0;
	}
	return false;
}

void showFallbackMessage(const Common::U32String &message, const Common::String &device) {
	Common::U32String text = Common::U32String::format(message, device.c_str());
	text += Common::U32String(" ");
	text += _("Attempting to fall back to the next available device...");
	if (const MusicDeviceHost *host = Audio::getMusicDeviceHost())
		host->showDeviceMessage(text);
}

// The first device of one of the types (in plug-in order) whose check passes; 0 when none.
MidiDriver::DeviceHandle findUsable(MusicType type, MusicType otherType, int checkFlags) {
	for (const Plugin *plugin : Audio::getMusicPlugins()) {
		const MusicPluginObject &music = plugin->get<MusicPluginObject>();
		for (const MusicDevice &device : music.getDevices()) {
			if (device.getMusicType() != type && device.getMusicType() != otherType)
				continue;
			if (music.checkDevice(device.getHandle(), checkFlags, true))
				return device.getHandle();
		}
	}
	return 0;
}

Common::String settingOr(const Common::ConfigKey &key, const char *absent) {
	return ConfMan.hasKey(key) ? ConfMan.get(key) : Common::String(absent);
}

} // namespace

MusicType MidiDriver::getMusicType(DeviceHandle handle) {
	if (g_forcedMT32)
		return MT_MT32;
	if (!handle)
		return MT_INVALID;
	for (const Plugin *plugin : Audio::getMusicPlugins()) {
		for (const MusicDevice &device : plugin->get<MusicPluginObject>().getDevices()) {
			if (device.getHandle() == handle)
				return device.getMusicType();
		}
	}
	return MT_INVALID;
}

MidiDriver::DeviceHandle MidiDriver::detectDevice(int flags) {
	// An empty setting is the automatic choice too.
	Common::String selected = settingOr(Settings::kMusicDriver, "auto");
	if (selected.empty())
		selected = "auto";
	if ((flags & kMusicFlagPreferFluid) && selected == "auto")
		selected = "fluidsynth";
	const DeviceHandle hdl = getDeviceHandle(selected);
	g_forcedMT32 = false;
	const MusicType selectedType = getMusicType(hdl);

	DeviceHandle result = playsWith(selectedType, flags) ? hdl : 0;

	int checkFlags = 0;
	if (flags & kMusicFlagSuppliedData) {
		flags &= ~kMusicFlagSuppliedData;
		checkFlags = kMusicCheckSuppliedData;
	}

	// The device reported already, so that it is not reported twice.
	Common::String failed;
	if (selectedType == MT_INVALID) {
		failed = selected;
		showFallbackMessage(
		    _("The selected audio device '%s' was not found (e.g. might be turned off or disconnected)."), failed);
	}

	MusicType type = getMusicType(result);
	if (type != MT_INVALID && type != MT_AUTO) {
		if (checkDevice(result, checkFlags, false))
			return result;
		failed = getDeviceString(hdl, kDeviceName);
		showFallbackMessage(_("The selected audio device '%s' cannot be used. See log file for more information."),
		                    failed);
	} else if (flags && selectedType != MT_INVALID && selectedType != MT_AUTO) {
		// A device the user chose for a game that plays no music of its kind: the user is told
		// as for one that fails its check, rather than hearing another without a word. A game
		// of no music kinds at all has none to fall back to.
		failed = getDeviceString(hdl, kDeviceName);
		warning("The game plays no music on the audio device '%s'", failed.c_str());
		showFallbackMessage(_("The selected audio device '%s' cannot be used. See log file for more information."),
		                    failed);
	}

	// A game that prefers a kind of MIDI device tries MIDI before its other kinds.
	bool skipMidi = !(flags & (kMusicFlagPreferMT32 | kMusicFlagPreferGM));
	while (flags) {
		if ((flags & kMusicFlagMidi) && !skipMidi) {
			Common::String device = "auto";
			if (flags & kMusicFlagPreferMT32)
				device = settingOr(Settings::kMt32Device, "null");
			else if (flags & kMusicFlagPreferGM)
				device = ConfMan.get(Settings::kGmDevice);
			if (device.empty())
				device = "auto";
			const DeviceHandle h = getDeviceHandle(device);
			const MusicType preferredType = getMusicType(h);

			if (preferredType == MT_NULL) {
				// No music on MIDI: the game's other kinds follow.
				flags &= (flags & kMusicFlagPreferMT32) ? ~kMusicFlagPreferMT32 : ~kMusicFlagPreferGM;
			} else {
				if (preferredType == MT_INVALID) {
					if (failed != device)
						showFallbackMessage(_("The preferred audio device '%s' was not found (e.g. might be turned "
						                      "off or disconnected)."),
						                    device);
				} else if (preferredType != MT_AUTO) {
					if (checkDevice(h, checkFlags, false)) {
						if (flags & kMusicFlagPreferMT32)
							g_forcedMT32 = true;
						return h;
					}
					const Common::String name = getDeviceString(h, kDeviceName);
					if (failed != name)
						showFallbackMessage(_("The preferred audio device '%s' cannot be used. See log file for "
						                      "more information."),
						                    name);
				}

				if (flags & kMusicFlagPreferMT32) {
					if (DeviceHandle found = findUsable(MT_MT32, MT_MT32, checkFlags | kMusicCheckAutoSearch))
						return found;
				}
				if (!(flags & kMusicFlagPreferMT32) || flags == (kMusicFlagMidi | kMusicFlagPreferMT32)) {
					if (DeviceHandle found = findUsable(MT_GM, MT_GS, checkFlags | kMusicCheckAutoSearch))
						return found;
				}
				flags &= ~kMidiFlags;
			}
		}

		bool picked = false;
		for (const auto &row : kSearchOrder) {
			if (flags & row.flag) {
				flags &= ~row.flag;
				type = row.type;
				picked = true;
				break;
			}
		}
		if (!picked) {
			if (flags & kMusicFlagMidi) {
				skipMidi = false;
				continue;
			}
			if (flags) {
				// Only kinds the search never picks (CMS, a prefer bit): the automatic device.
				flags = 0;
				type = MT_AUTO;
			}
		}

		if (DeviceHandle found = findUsable(type, type, checkFlags))
			return found;
	}
	return 0;
}
