// The adventure engine's extra options: which apply to a target, their defaults, and which
// options tab a target gets.
#include "common/config-manager.h"
#include "common/gui_options.h"
#include "common/language.h"
#include "common/platform.h"
#include "common/translation.h"
#include "engines/quarn/dialogs/options_widgets.h"
#include "engines/quarn/metaengine.h"

#include <cstring>

namespace {

using Common::String;

const ExtraGuiOption kOptions[] = {
    {"Restored content", "Play extra chapters included in the demo's game data but omitted from its original sequence",
     "rebel1_restored_content", false, 0, 0},
    {"No damage", "Disable player damage", "rebel1_no_damage", false, 0, 0},
    {"Unlock all levels", "All levels will be available without requiring passwords", "rebel1_unlock_all", false, 0, 0},
    {"Restored content",
     "Play additional sections included in the demo's game data but omitted from its original sequence",
     "rebel2_restored_content", false, 0, 0},
    {"Yoda mode", "Enable original Yoda mode shortcuts, including movie mode and auto play", "rebel2_yoda_mode", false,
     0, 0},
    {"No damage", "Disable player damage", "rebel2_no_damage", false, 0, 0},
    {"Unlock all levels", "All levels will be available without requiring passwords", "rebel2_unlock_all", false, 0, 0},
    {"High resolution mode", "Run the game in 640x400 high resolution mode instead of 320x200", "rebel2_hires", true, 0,
     0},
    {"Use remastered audio", "Use the remastered speech and sound effects.", "use_remastered_audio", true, 0, 0},
    {"Disable Playback",
     "Disable the scripted part of the demo (dangerous!). This makes it interactive, but as this was never intended, "
     "expect frequent crashes!",
     "disable_mi2_ni_demo", false, 0, 0},
    {"Enable demo/kiosk mode", "Enable demo/kiosk mode in the full retail version of Maniac Mansion.",
     "enable_demo_mode", false, 0, 0},
    {"Enable the \"A Pirate I Was Meant To Be\" song",
     "Enable the song at the beginning of Part 3 of the game, \"A Pirate I Was Meant To Be\", which was cut in "
     "international releases. Beware though: subtitles may not be fully translated.",
     "enable_song", false, 0, 0},
    {"Enable low latency audio mode",
     "Allows the game to use low latency audio, at the cost of sound accuracy. It is recommended to enable this "
     "feature only if you incur in audio latency issues during normal gameplay.",
     "dimuse_low_latency_mode", false, 0, 0},
    {"Enable gamma correction", "Brighten the graphics to simulate a Macintosh monitor.", "gamma_correction", true, 0,
     0},
    {"Enable the original GUI and Menu",
     "Allow the game to use the in-engine graphical interface and the original save/load menu. Use it together with "
     "the \"Ask for confirmation on exit\" for a more complete experience.",
     "original_gui", true, 0, 0},
    {"Load modded audio", "Replace music, sound effects, and speech clips with modded audio files, if available.",
     "audio_override", true, 0, 0},
    {"", "", "enhancements", true, 0, 0},
    {"Allow semi-smooth scrolling", "Allow scrolling to be less smooth during the fast camera movement in the intro.",
     "semi_smooth_scroll", false, 0, 0},
    {"Enable smooth scrolling", "(instead of the normal 8-pixels steps scrolling)", "smooth_scroll", true, 0, 0},
    {"Play simplified music", "This music was intended for low-end Macs, and uses only one channel.",
     "mac_v3_low_quality_music", false, 0, 0},
    {"Run in original 640 x 480 resolution",
     "This allows more accurate pause/restart banners, but might impact performance or shader/scaler usage.",
     "force_fmtowns_hires_mode", false, 0, 0},
    {"Trim FM-TOWNS games to 200 pixels height",
     "Cut the extra 40 pixels at the bottom of the screen, to make it standard 200 pixels height, allowing using "
     "'aspect ratio correction'",
     "trim_fmtowns_to_200_pixels", false, 0, 0},
    {"Use PAL timing for SID audio",
     "This lowers the pitch and slows down playback compared to the original NTSC timing.", "c64_sid_type", false, 0,
     0},
    {"Use NES Classic Palette", "Use a more neutral color palette that closely emulates the NES Classic",
     "mm_nes_classic_palette", false, 0, 0},
    {"Show Object Line", "Show the names of objects at the bottom of the screen", "object_labels", true, 0, 0},
};

const ExtraGuiOption &option(const char *key) {
	for (const ExtraGuiOption &o : kOptions) {
		if (!strcmp(o.configKey, key))
			return o;
	}
	return kOptions[0]; // every key asked for is in the table
}

} // namespace

ExtraGuiOptions QuarnMetaEngine::getExtraGuiOptions(const Common::String &target) const {
	const bool all = target.empty(); // the options of no target: every one that may apply
	const String guiText = all ? String() : ConfMan.get(Settings::kGuioptions, target);
	const String codes = Common::parseGameGUIOptions(guiText);
	const String gameid = all ? String() : ConfMan.get(Settings::kGameid, target);
	const String extra = all ? String() : ConfMan.get(Settings::kExtra, target);
	const Common::Platform platform = Common::parsePlatform(all ? String() : ConfMan.get(Settings::kPlatform, target));
	const String language = all ? String() : ConfMan.get(Settings::kLanguage, target);
	auto has = [&codes](const char *code) { return codes.contains(code); };

	ExtraGuiOptions out;
	auto add = [&out](const char *key) { out.push_back(option(key)); };
	if (all || has(GUIO_GAMEOPTIONS4)) {
		add("original_gui");
		if (platform == Common::kPlatformMacintosh)
			add("gamma_correction");
	}
	if (all || has(GUIO_GAMEOPTIONS2))
		add("enhancements");
	if (all || has(GUIO_GAMEOPTIONS5))
		add("dimuse_low_latency_mode");
	if (all || has(GUIO_GAMEOPTIONS3))
		add("audio_override");
	if (all || has(GUIO_GAMEOPTIONS8))
		add("use_remastered_audio");
	static const struct {
		const char *key, *code;
	} kRebel[] = {{"rebel2_hires", GUIO_GAMEOPTIONSA},
	              {"rebel2_unlock_all", GUIO_GAMEOPTIONSB},
	              {"rebel2_no_damage", GUIO_GAMEOPTIONSD},
	              {"rebel2_yoda_mode", GUIO_GAMEOPTIONSE},
	              {"rebel2_restored_content", GUIO_GAMEOPTIONSH},
	              {"rebel1_unlock_all", GUIO_GAMEOPTIONSC},
	              {"rebel1_no_damage", GUIO_GAMEOPTIONSF},
	              {"rebel1_restored_content", GUIO_GAMEOPTIONSG}};
	for (const auto &r : kRebel) {
		if (all || has(r.code))
			add(r.key);
	}
	if (all || gameid == "comi") {
		add("object_labels");
		if (language != "en")
			add("enable_song");
	}
	if (all || platform == Common::kPlatformNES)
		add("mm_nes_classic_palette");
	if (all || platform == Common::kPlatformC64)
		add("c64_sid_type");
	if (all || platform == Common::kPlatformFMTowns) {
		add("smooth_scroll");
		if (all || gameid == "loom")
			add("semi_smooth_scroll");
		if (has(GUIO_GAMEOPTIONS1))
			add("trim_fmtowns_to_200_pixels");
		if (platform == Common::kPlatformFMTowns && Common::parseLanguage(language) != Common::kLangJapanese)
			add("force_fmtowns_hires_mode");
	}
	const bool demoPlatform =
	    platform == Common::kPlatformAmiga || platform == Common::kPlatformAtariST || platform == Common::kPlatformDOS;
	if ((all || (gameid == "maniac" && !extra.contains("Demo") && demoPlatform)) && !guiText.contains("lang_Italian"))
		add("enable_demo_mode");
	if (all || (platform == Common::kPlatformMacintosh && gameid == "indy3" && extra != "Steam"))
		add("mac_v3_low_quality_music");
	if ((all || gameid == "monkey2") && platform == Common::kPlatformDOS && extra.contains("Demo"))
		add("disable_mi2_ni_demo");
	return out;
}

void QuarnMetaEngine::registerDefaultSettings(const Common::String &) const {
	for (const ExtraGuiOption &o : getExtraGuiOptions(Common::String())) {
		if (!strcmp(o.configKey, "c64_sid_type"))
			ConfMan.registerDefault(o.configKey, "ntsc");
		else if (!strcmp(o.configKey, "enhancements"))
			ConfMan.registerDefault(o.configKey, 7);
		else
			ConfMan.registerDefault(o.configKey, o.defaultState);
	}
	ConfMan.registerDefault(Settings::kGammaCorrection);
}

GUI::OptionsContainerWidget *QuarnMetaEngine::buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                                                       const Common::String &target) const {
	const String gameid = ConfMan.get(Settings::kGameid, target);
	const String extra = ConfMan.get(Settings::kExtra, target);
	const Common::Platform platform = Common::parsePlatform(ConfMan.get(Settings::kPlatform, target));
	const bool mac = platform == Common::kPlatformMacintosh;

	if (gameid == "loom" && (platform == Common::kPlatformDOS || mac || platform == Common::kPlatformUnknown)) {
		if (extra == "VGA")
			return new Quarn::LoomVgaGameOptionsWidget(boss, name, target);
		if (extra == "Steam") {
			if (!mac)
				return MetaEngine::buildEngineOptionsWidget(boss, name, target);
		} else if (mac) {
			return new Quarn::MacGameOptionsWidget(boss, name, target, Quarn::GID_LOOM, extra);
		} else {
			return new Quarn::LoomEgaGameOptionsWidget(boss, name, target);
		}
	} else if (gameid == "monkey") {
		if (mac && extra != "Steam")
			return new Quarn::MacGameOptionsWidget(boss, name, target, Quarn::GID_MONKEY, extra);
		if (!mac && (extra == "CD" || platform == Common::kPlatformFMTowns || platform == Common::kPlatformSegaCD))
			return new Quarn::MI1CdGameOptionsWidget(boss, name, target);
	} else if (mac && gameid == "monkey2") {
		return new Quarn::MacGameOptionsWidget(boss, name, target, Quarn::GID_MONKEY2, extra);
	} else if (mac && gameid == "atlantis") {
		return new Quarn::MacGameOptionsWidget(boss, name, target, Quarn::GID_ATLANTIS, extra);
	}

	const ExtraGuiOptions options = getExtraGuiOptions(target);
	if (options.empty())
		return nullptr;
	return new Quarn::QuarnGameOptionsWidget(boss, name, target, options);
}
