#ifndef COMMON_CONFIG_KEYS_H
#define COMMON_CONFIG_KEYS_H

#include "common/platform.h"
#include "common/str.h"

#include <cstddef>

namespace Common {

class ConfigManager;

// What a setting's text holds.
enum class ConfigType {
	kString,
	kBool,
	kInt,
	kPath,
	kEnum // a value of an enumeration, registered as its number
};

// Where the registered default comes from.
enum class ConfigDefault {
	kNone,    // nothing is registered: a reader decides what absence means
	kAtStart, // registered by the start-up code before anything reads it
	kByOwner  // registered by the part that uses it, when it starts (a value it may compute)
};

// A key's declared default, of the key's own type: a text (strings and paths), a number
// (numbers and enumerated values) or a boolean; none when it is computed or there is none.
struct ConfigDefaultValue {
	enum Kind { kNone, kText, kNumber, kFlag };
	Kind kind;
	const char *text;
	int number;
	bool flag;

	constexpr ConfigDefaultValue(std::nullptr_t) : kind(kNone), text(nullptr), number(0), flag(false) {}
	constexpr ConfigDefaultValue(const char *t) : kind(kText), text(t), number(0), flag(false) {}
	constexpr ConfigDefaultValue(int n) : kind(kNumber), text(nullptr), number(n), flag(false) {}
	constexpr ConfigDefaultValue(bool f) : kind(kFlag), text(nullptr), number(0), flag(f) {}
};

// One configuration key: its text, what it holds, its default, and whether a game's script may
// set it. Code reads a setting through its key, never by its text; read so, an absent key gives
// its declared default.
struct ConfigKey {
	const char *name;
	ConfigType type;
	ConfigDefaultValue defaultValue;
	ConfigDefault registered;
	bool gameMaySet; // a preference the games' own option screens set for their target

	constexpr bool holdsPath() const { return type == ConfigType::kPath; }
	constexpr bool hasDefault() const { return defaultValue.kind != ConfigDefaultValue::kNone; }
	// The default is of the key's type (checked for every row where the table is declared).
	constexpr bool defaultFitsType() const {
		switch (defaultValue.kind) {
			case ConfigDefaultValue::kNone:
				return true;
			case ConfigDefaultValue::kText:
				return type == ConfigType::kString || type == ConfigType::kPath;
			case ConfigDefaultValue::kNumber:
				return type == ConfigType::kInt || type == ConfigType::kEnum;
			case ConfigDefaultValue::kFlag:
				return type == ConfigType::kBool;
		}
		return false;
	}
	// The default as the settings hold it: "300", "true", the text itself; empty for none.
	String defaultText() const;
	operator String() const { return String(name); }
};

// Keys whose names are computed: a prefix and what follows it.
struct ConfigKeyFamily {
	const char *prefix;
	ConfigType type;
	const char *meaning;
};

// Every key, one a line: identifier, text, type, default (of the key's type), where it is
// registered, whether a game may set it. Types and defaults are those the readers have always
// assumed.
// clang-format off
#define COMMON_CONFIG_KEYS(KEY) \
	KEY(kAlwaysRunFallbackDetectionExtern, "always_run_fallback_detection_extern", kBool, true, kByOwner, false) /* detection of add-ons */ \
	KEY(kAmigaPalSystem, "amiga_pal_system", kBool, false, kByOwner, false) /* Amiga games at PAL speed */ \
	KEY(kAntialiasing, "antialiasing", kInt, nullptr, kNone, false) /* OpenGL multisampling */ \
	KEY(kAspectRatio, "aspect_ratio", kBool, true, kAtStart, false) /* aspect-ratio correction */ \
	KEY(kAudioBufferSize, "audio_buffer_size", kInt, nullptr, kNone, false) /* mixer buffer, in samples */ \
	KEY(kAudioOverride, "audio_override", kBool, nullptr, kNone, false) /* modded audio files */ \
	KEY(kAutosavePeriod, "autosave_period", kInt, 300, kAtStart, false) /* seconds between autosaves */ \
	KEY(kBootParam, "boot_param", kInt, 0, kAtStart, false) /* the game's boot parameter */ \
	KEY(kBrowserLastpath, "browser_lastpath", kPath, nullptr, kNone, false) /* the file browser's last folder */ \
	KEY(kC64SidType, "c64_sid_type", kString, "ntsc", kByOwner, false) /* "ntsc" or "pal" SID timing */ \
	KEY(kCdrom, "cdrom", kInt, 0, kAtStart, false) /* the CD drive to play audio from */ \
	KEY(kConfig, "config", kPath, nullptr, kNone, false) /* the configuration file given to this run */ \
	KEY(kConfirmExit, "confirm_exit", kBool, false, kAtStart, false) /* ask before quitting */ \
	KEY(kControllerMapDb, "controller_map_db", kPath, nullptr, kNone, false) /* game-controller mapping file */ \
	KEY(kDebugflags, "debugflags", kString, nullptr, kNone, false) /* debug channels to enable */ \
	KEY(kDebuglevel, "debuglevel", kInt, nullptr, kNone, false) /* debug output level */ \
	KEY(kDemoMode, "demo_mode", kBool, false, kAtStart, false) /* the game's demo mode */ \
	KEY(kDescription, "description", kString, nullptr, kNone, false) /* the target's name in the launcher */ \
	KEY(kDesiredScreenAspectRatio, "desired_screen_aspect_ratio", kString, "auto", kAtStart, false) /* screen shape */ \
	KEY(kDimuseLowLatencyMode, "dimuse_low_latency_mode", kBool, false, kByOwner, false) /* low-latency digital music */ \
	KEY(kDirtyrects, "dirtyrects", kBool, true, kAtStart, false) /* redraw changed rectangles only */ \
	KEY(kDisableAchievementUnlockedOsd, "disable_achievement_unlocked_osd", kBool, nullptr, kNone, false) /* quiet achievements */ \
	KEY(kDisableMi2NiDemo, "disable_mi2_ni_demo", kBool, nullptr, kNone, false) /* skip the MI2 non-interactive demo */ \
	KEY(kDisableSavedScreenshotOsd, "disable_saved_screenshot_osd", kBool, nullptr, kNone, false) /* quiet screenshots */ \
	KEY(kDisableSdlAudio, "disable_sdl_audio", kBool, false, kAtStart, false) /* no audio device */ \
	KEY(kDisableSdlParachute, "disable_sdl_parachute", kBool, false, kAtStart, false) /* SDL's signal handlers */ \
	KEY(kDlcspath, "dlcspath", kPath, nullptr, kByOwner, false) /* downloaded content folder */ \
	KEY(kDoubleClickTime, "double_click_time", kInt, nullptr, kNone, false) /* milliseconds of a double click */ \
	KEY(kDumpAllDialogs, "dump_all_dialogs", kBool, nullptr, kNone, false) /* write every dialog's picture */ \
	KEY(kDumpMidi, "dump_midi", kBool, false, kAtStart, false) /* write the MIDI stream to a file */ \
	KEY(kDumpScripts, "dump_scripts", kBool, false, kAtStart, false) /* write scripts as they load */ \
	KEY(kDumperForceResize, "dumper_force_resize", kBool, nullptr, kNone, false) /* dialog dumper's window size */ \
	KEY(kEasterEgg, "easter_egg", kString, nullptr, kNone, false) /* the launcher's hidden game */ \
	KEY(kEnableAmbienceSounds, "enable_ambience_sounds", kBool, nullptr, kNone, false) /* remastered ambience */ \
	KEY(kEnableCompetitiveMods, "enable_competitive_mods", kBool, nullptr, kNone, false) /* competitive mods */ \
	KEY(kEnableDemoMode, "enable_demo_mode", kBool, nullptr, kNone, false) /* Maniac Mansion kiosk mode */ \
	KEY(kEnableEnhancements, "enable_enhancements", kBool, nullptr, kNone, false) /* the old enhancements switch */ \
	KEY(kEnableGs, "enable_gs", kBool, false, kAtStart, false) /* Roland GS mode */ \
	KEY(kEnableHotspots, "enable_hotspots", kBool, nullptr, kNone, false) /* hotspot marks */ \
	KEY(kEnableSegaShadowMode, "enable_sega_shadow_mode", kBool, false, kByOwner, false) /* Sega CD shadows */ \
	KEY(kEnableSong, "enable_song", kBool, false, kByOwner, false) /* The Curse of Monkey Island's cut song */ \
	KEY(kEnableUnsupportedAddonWarning, "enable_unsupported_addon_warning", kBool, true, kAtStart, false) /* warn of add-ons */ \
	KEY(kEnableUnsupportedGameWarning, "enable_unsupported_game_warning", kBool, true, kAtStart, false) /* warn of games */ \
	KEY(kEngineSpeed, "engine_speed", kInt, 60, kAtStart, false) /* frames a second of some engines */ \
	KEY(kEngineid, "engineid", kString, nullptr, kNone, false) /* the target's engine */ \
	KEY(kEnhancements, "enhancements", kInt, 7, kByOwner, false) /* mask of enhancement classes */ \
	KEY(kExtra, "extra", kString, nullptr, kNone, false) /* the variant's detection text */ \
	KEY(kExtrapath, "extrapath", kPath, nullptr, kNone, false) /* folder of extra data files */ \
	KEY(kFiltering, "filtering", kBool, false, kAtStart, false) /* bilinear filtering */ \
	KEY(kForceFmtownsHiresMode, "force_fmtowns_hires_mode", kBool, false, kByOwner, false) /* FM-Towns at 640x480 */ \
	KEY(kForceFrameUpdate, "force_frame_update", kInt, nullptr, kNone, false) /* milliseconds between forced frames */ \
	KEY(kForcedDpiScaling, "forced_dpi_scaling", kInt, nullptr, kNone, false) /* the screen's DPI scale */ \
	KEY(kFullscreen, "fullscreen", kBool, false, kAtStart, false) /* full-screen mode */ \
	KEY(kFullscreenRes, "fullscreen_res", kString, "desktop", kByOwner, false) /* full-screen resolution */ \
	KEY(kGame, "game", kString, "", kAtStart, false) /* the game to start */ \
	KEY(kGameid, "gameid", kString, nullptr, kNone, false) /* the target's game */ \
	KEY(kGammaCorrection, "gamma_correction", kBool, true, kByOwner, false) /* Macintosh monitor gamma */ \
	KEY(kGfxMode, "gfx_mode", kString, "normal", kAtStart, false) /* graphics mode */ \
	KEY(kGmDevice, "gm_device", kString, "auto", kAtStart, false) /* General MIDI device */ \
	KEY(kGridItemsPerRow, "grid_items_per_row", kInt, 4, kAtStart, false) /* launcher grid width */ \
	KEY(kGrouping, "grouping", kString, nullptr, kNone, false) /* launcher list grouping */ \
	KEY(kGuiBrowserNative, "gui_browser_native", kBool, true, kAtStart, false) /* the system's file browser */ \
	KEY(kGuiBrowserShowHidden, "gui_browser_show_hidden", kBool, false, kAtStart, false) /* browser shows hidden files */ \
	KEY(kGuiDisableFixedFontScaling, "gui_disable_fixed_font_scaling", kBool, nullptr, kNone, false) /* font scaling */ \
	KEY(kGuiKineticScrolling, "gui_kinetic_scrolling", kBool, true, kAtStart, false) /* lists scroll on */ \
	KEY(kGuiLanguage, "gui_language", kString, nullptr, kNone, false) /* the interface's language */ \
	KEY(kGuiLauncherChooser, "gui_launcher_chooser", kString, "list", kAtStart, false) /* launcher list or grid */ \
	KEY(kGuiListMaxScanEntries, "gui_list_max_scan_entries", kInt, -1, kAtStart, false) /* mass-add limit */ \
	KEY(kGuiRenderer, "gui_renderer", kString, nullptr, kByOwner, false) /* the theme's drawing mode */ \
	KEY(kGuiReturnToLauncherAtExit, "gui_return_to_launcher_at_exit", kBool, false, kAtStart, false) /* back to launcher */ \
	KEY(kGuiSaveloadChooser, "gui_saveload_chooser", kString, "grid", kAtStart, false) /* save list or grid */ \
	KEY(kGuiSaveloadLastPos, "gui_saveload_last_pos", kString, "0", kAtStart, false) /* save list position */ \
	KEY(kGuiScale, "gui_scale", kInt, nullptr, kNone, false) /* interface scale, percent */ \
	KEY(kGuiTheme, "gui_theme", kString, "zudidadidiziraz", kByOwner, false) /* the interface's theme */ \
	KEY(kGuiUseGameLanguage, "gui_use_game_language", kBool, nullptr, kNone, false) /* interface in the game's language */ \
	KEY(kGuioptions, "guioptions", kString, nullptr, kNone, false) /* the target's option flags */ \
	KEY(kGuiRTL, "guiRTL", kBool, nullptr, kNone, false) /* right-to-left interface */ \
	KEY(kHotspotMarker, "hotspot_marker", kInt, nullptr, kNone, false) /* hotspot mark's shape */ \
	KEY(kIconspath, "iconspath", kPath, nullptr, kByOwner, false) /* folder of icon packs */ \
	KEY(kIdCameFromCommandLine, "id_came_from_command_line", kString, nullptr, kNone, false) /* a target not to write */ \
	KEY(kInitialCfg, "initial_cfg", kPath, nullptr, kNone, false) /* the configuration used when none was saved */ \
	KEY(kJoystickDeadzone, "joystick_deadzone", kInt, 3, kByOwner, false) /* joystick dead zone */ \
	KEY(kJoystickNum, "joystick_num", kInt, 0, kAtStart, false) /* the joystick to use */ \
	KEY(kKbdmouseSpeed, "kbdmouse_speed", kInt, 3, kByOwner, false) /* keyboard mouse speed */ \
	KEY(kLanguage, "language", kString, "en", kAtStart, false) /* the game's language */ \
	KEY(kLastFullscreenModeHeight, "last_fullscreen_mode_height", kInt, nullptr, kNone, false) /* last full-screen mode */ \
	KEY(kLastFullscreenModeWidth, "last_fullscreen_mode_width", kInt, nullptr, kNone, false) /* last full-screen mode */ \
	KEY(kLastWindowHeight, "last_window_height", kInt, nullptr, kNone, false) /* last window size */ \
	KEY(kLastWindowWidth, "last_window_width", kInt, nullptr, kNone, false) /* last window size */ \
	KEY(kLastselectedgame, "lastselectedgame", kString, nullptr, kNone, false) /* the launcher's selection */ \
	KEY(kLogfile, "logfile", kPath, nullptr, kNone, false) /* the log file */ \
	KEY(kLoomOvertureTicks, "loom_overture_ticks", kInt, nullptr, kNone, false) /* Loom overture timing */ \
	KEY(kLoomPlaybackAdjustment, "loom_playback_adjustment", kInt, nullptr, kNone, false) /* Loom overture timing */ \
	KEY(kMacGraphicsSmoothing, "mac_graphics_smoothing", kBool, true, kByOwner, false) /* Macintosh smoothing */ \
	KEY(kMacSndQuality, "mac_snd_quality", kInt, nullptr, kNone, false) /* Macintosh sound quality */ \
	KEY(kMacV3LowQualityMusic, "mac_v3_low_quality_music", kBool, nullptr, kNone, false) /* Macintosh simple music */ \
	KEY(kMarlockAudio, "marlock_audio", kInt, nullptr, kNone, false) /* remastered audio choice */ \
	KEY(kMi1IntroAdjustment, "mi1_intro_adjustment", kInt, nullptr, kNone, false) /* MI1 intro timing */ \
	KEY(kMi1OutlookAdjustment, "mi1_outlook_adjustment", kInt, nullptr, kNone, false) /* MI1 lookout timing */ \
	KEY(kMidiGain, "midi_gain", kInt, 100, kAtStart, false) /* MIDI gain, percent */ \
	KEY(kMmNesClassicPalette, "mm_nes_classic_palette", kBool, nullptr, kNone, false) /* NES Classic palette */ \
	KEY(kMt32Device, "mt32_device", kString, "null", kAtStart, false) /* MT-32 device */ \
	KEY(kMultiMidi, "multi_midi", kBool, false, kAtStart, false) /* MIDI and AdLib together */ \
	KEY(kMusicDriver, "music_driver", kString, "auto", kAtStart, false) /* music device */ \
	KEY(kMusicMute, "music_mute", kBool, false, kAtStart, true) /* music off */ \
	KEY(kMusicVolume, "music_volume", kInt, 192, kAtStart, true) /* music volume */ \
	KEY(kMute, "mute", kBool, false, kAtStart, false) /* all sound off */ \
	KEY(kNativeMt32, "native_mt32", kBool, false, kAtStart, false) /* true MT-32 */ \
	KEY(kNosubtitles, "nosubtitles", kBool, nullptr, kNone, false) /* the old subtitles switch */ \
	KEY(kObjectLabels, "object_labels", kBool, true, kAtStart, false) /* object names under the cursor */ \
	KEY(kOldgameid, "oldgameid", kString, nullptr, kNone, false) /* the game id an upgrade replaced */ \
	KEY(kOpenglDiscreteWindowResolutions, "opengl_discrete_window_resolutions", kBool, false, kByOwner, false) /* window sizes */ \
	KEY(kOpl2lptParport, "opl2lpt_parport", kString, "null", kAtStart, false) /* OPL2LPT parallel port */ \
	KEY(kOplDriver, "opl_driver", kString, nullptr, kNone, false) /* AdLib emulator */ \
	KEY(kOriginalGui, "original_gui", kBool, true, kByOwner, false) /* the game's own menus */ \
	KEY(kOriginalGuiTextSpeed, "original_gui_text_speed", kInt, nullptr, kNone, false) /* the game menus' text speed */ \
	KEY(kOriginalGuiTextStatus, "original_gui_text_status", kInt, nullptr, kNone, false) /* the game menus' text mode */ \
	KEY(kOutputChannels, "output_channels", kInt, nullptr, kNone, false) /* mixer channels */ \
	KEY(kOutputRate, "output_rate", kInt, nullptr, kNone, false) /* mixer rate */ \
	KEY(kParent, "parent", kString, nullptr, kNone, false) /* the target a chained game came from */ \
	KEY(kPath, "path", kPath, "", kAtStart, false) /* the game's folder */ \
	KEY(kPlatform, "platform", kEnum, int(Common::kPlatformDOS), kAtStart, false) /* the game's platform (DOS's number by default) */ \
	KEY(kRandomSeed, "random_seed", kInt, nullptr, kNone, false) /* fixed random seed */ \
	KEY(kRebel1NoDamage, "rebel1_no_damage", kBool, false, kByOwner, false) /* Rebel Assault: no damage */ \
	KEY(kRebel1RestoredContent, "rebel1_restored_content", kBool, false, kByOwner, false) /* Rebel Assault: cut chapters */ \
	KEY(kRebel1UnlockAll, "rebel1_unlock_all", kBool, false, kByOwner, false) /* Rebel Assault: every level */ \
	KEY(kRebel2Hires, "rebel2_hires", kBool, true, kByOwner, false) /* Rebel Assault II at 640x400 */ \
	KEY(kRebel2NoDamage, "rebel2_no_damage", kBool, false, kByOwner, false) /* Rebel Assault II: no damage */ \
	KEY(kRebel2RestoredContent, "rebel2_restored_content", kBool, false, kByOwner, false) /* Rebel Assault II: cut sections */ \
	KEY(kRebel2UnlockAll, "rebel2_unlock_all", kBool, false, kByOwner, false) /* Rebel Assault II: every level */ \
	KEY(kRebel2YodaMode, "rebel2_yoda_mode", kBool, false, kByOwner, false) /* Rebel Assault II: Yoda mode */ \
	KEY(kRecordFileName, "record_file_name", kString, "record.bin", kAtStart, false) /* event recording */ \
	KEY(kRecordMode, "record_mode", kString, "none", kAtStart, false) /* event recording */ \
	KEY(kRenderMode, "render_mode", kString, "default", kAtStart, false) /* the game's render mode */ \
	KEY(kRenderer, "renderer", kString, nullptr, kNone, false) /* 3D renderer */ \
	KEY(kRotationMode, "rotation_mode", kInt, nullptr, kNone, false) /* screen rotation */ \
	KEY(kSaveSlot, "save_slot", kInt, -1, kAtStart, false) /* the save to load at start */ \
	KEY(kSavepath, "savepath", kPath, nullptr, kByOwner, false) /* the save folder */ \
	KEY(kScaleFactor, "scale_factor", kInt, -1, kAtStart, false) /* the scaler's factor */ \
	KEY(kScaler, "scaler", kString, "default", kAtStart, false) /* the scaler */ \
	KEY(kScreenshotpath, "screenshotpath", kPath, nullptr, kNone, false) /* screenshot folder */ \
	KEY(kSegaCdWaitCursorWhenPaused, "sega_cd_wait_cursor_when_paused", kBool, nullptr, kNone, false) /* Sega CD pause */ \
	KEY(kSemiSmoothScroll, "semi_smooth_scroll", kBool, nullptr, kNone, false) /* FM-Towns scrolling */ \
	KEY(kSfxMute, "sfx_mute", kBool, false, kAtStart, true) /* sound effects off */ \
	KEY(kSfxVolume, "sfx_volume", kInt, 192, kAtStart, true) /* sound effects volume */ \
	KEY(kShader, "shader", kPath, "default", kAtStart, false) /* OpenGL shader preset */ \
	KEY(kShowFps, "show_fps", kBool, false, kAtStart, false) /* frame rate on screen */ \
	KEY(kShowHotspotText, "show_hotspot_text", kBool, true, kNone, false) /* hotspot names */ \
	KEY(kSmoothScroll, "smooth_scroll", kBool, true, kByOwner, false) /* FM-Towns smooth scrolling */ \
	KEY(kSoundfont, "soundfont", kPath, nullptr, kNone, false) /* SoundFont file */ \
	KEY(kSoundfontpath, "soundfontpath", kPath, nullptr, kNone, false) /* folder of SoundFonts beside the program */ \
	KEY(kSpeechMute, "speech_mute", kBool, false, kAtStart, true) /* speech off */ \
	KEY(kSpeechVolume, "speech_volume", kInt, 192, kAtStart, true) /* speech volume */ \
	KEY(kStretchMode, "stretch_mode", kString, "default", kAtStart, false) /* how the picture fills the window */ \
	KEY(kSubtitles, "subtitles", kBool, false, kAtStart, true) /* show speech as text */ \
	KEY(kTalkspeed, "talkspeed", kInt, 60, kAtStart, true) /* text speed */ \
	KEY(kTempSelection, "temp_selection", kString, nullptr, kNone, false) /* the launcher's selection for a run */ \
	KEY(kTempo, "tempo", kInt, 0, kAtStart, false) /* music tempo */ \
	KEY(kThemepath, "themepath", kPath, nullptr, kNone, false) /* folder of themes */ \
	KEY(kTouchpadMouseMode, "touchpad_mouse_mode", kBool, nullptr, kNone, false) /* touchpad moves the mouse */ \
	KEY(kTrimFmtownsTo200Pixels, "trim_fmtowns_to_200_pixels", kBool, nullptr, kNone, false) /* FM-Towns height */ \
	KEY(kTtsEnabled, "tts_enabled", kBool, false, kNone, false) /* text to speech */ \
	KEY(kTtsVoice, "tts_voice", kInt, nullptr, kNone, false) /* text-to-speech voice */ \
	KEY(kUseRemasteredAudio, "use_remastered_audio", kBool, nullptr, kNone, false) /* remastered audio */ \
	KEY(kUseSdlDebugFocusrect, "use_sdl_debug_focusrect", kBool, nullptr, kNone, false) /* SDL focus rectangle */ \
	KEY(kVersioninfo, "versioninfo", kString, nullptr, kNone, false) /* the program version that wrote the file */ \
	KEY(kVsync, "vsync", kBool, true, kAtStart, false) /* wait for the vertical blank */ \
	KEY(kWebsite, "website", kString, nullptr, kNone, false) /* the program's web page */ \
	KEY(kWindowMaximized, "window_maximized", kBool, nullptr, kNone, false) /* the window was maximised */
// clang-format on

namespace Settings {

#define COMMON_CONFIG_KEY_DECLARE(id, text, type, def, registered, gameMaySet)                                         \
	inline constexpr ConfigKey id{text, ConfigType::type, def, ConfigDefault::registered, gameMaySet};                 \
	static_assert(id.defaultFitsType(), "the default of \"" text "\" is not of its type");
COMMON_CONFIG_KEYS(COMMON_CONFIG_KEY_DECLARE)
#undef COMMON_CONFIG_KEY_DECLARE

// Every key above, in that order.
extern const ConfigKey *const kAllKeys[];
extern const uint kAllKeysCount;

// The families of computed keys.
inline constexpr ConfigKeyFamily kKeymapFamily{"keymap_", ConfigType::kString,
                                               "keymap_<keymap>_<action>: an action's keys"};
inline constexpr ConfigKeyFamily kFoldedGroupsFamily{"group_", ConfigType::kString,
                                                     "group_<grouping>: the launcher's folded groups"};
extern const ConfigKeyFamily *const kAllFamilies[];
extern const uint kAllFamiliesCount;

// The range the program's own dialogs keep a number a game may set in. A value a script or a
// hand edit put outside it is taken at the nearer end where it is read and where a script writes
// it, so that the arithmetic on it cannot overflow.
struct ConfigRange {
	const ConfigKey *key;
	int min;
	int max;
};
extern const ConfigRange kGameNumberRanges[];
extern const uint kGameNumberRangesCount;
// The value within the key's range; unchanged for a key that has none.
int clampToRange(const ConfigKey &key, int value);

// The declaration of a key text (ignoring case), or nullptr when none is declared.
const ConfigKey *findKey(const String &name);
// The family a computed key belongs to, or nullptr.
const ConfigKeyFamily *findFamily(const String &name);
// Whether a game's script may set this key: a key the program does not declare is the game's
// own, a declared one only when it holds no path and is a preference of the game's own. The key
// is judged without outer white space, as the file's reader takes it.
bool gameMaySet(const String &name);

// Registers the defaults that start-up registers (every key marked kAtStart).
void registerStartDefaults(ConfigManager &cfg);

} // namespace Settings

} // namespace Common

namespace Settings = Common::Settings;

#endif
