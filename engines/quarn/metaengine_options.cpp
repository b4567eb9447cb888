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

// Holds the definitions of the extra options and decides which of them a target is offered.
// getExtraGuiOptions tests the target's configured codes, game id, platform, language and extra
// text, and copies matching rows out of this table through option(). registerDefaultSettings asks
// it for the list of an empty target and registers a default for what comes back.
// buildEngineOptionsWidget first looks for a tab made for the particular game and otherwise shows
// the target's list in a general one. A row gives label, tooltip, configuration key and default
// state, so a new option needs a row here as well as a condition in getExtraGuiOptions.
const ExtraGuiOption kOptions[] = {
    {"Restored content", "Play extra chapters included in the demo's game data but omitted from its original sequence",
     Settings::kRebel1RestoredContent.name, false, 0, 0},
    {"No damage", "Disable player damage", Settings::kRebel1NoDamage.name, false, 0, 0},
    {"Unlock all levels", "All levels will be available without requiring passwords", Settings::kRebel1UnlockAll.name,
     false, 0, 0},
    {"Restored content",
     "Play additional sections included in the demo's game data but omitted from its original sequence",
     Settings::kRebel2RestoredContent.name, false, 0, 0},
    {"Yoda mode", "Enable original Yoda mode shortcuts, including movie mode and auto play",
     Settings::kRebel2YodaMode.name, false, 0, 0},
    {"No damage", "Disable player damage", Settings::kRebel2NoDamage.name, false, 0, 0},
    {"Unlock all levels", "All levels will be available without requiring passwords", Settings::kRebel2UnlockAll.name,
     false, 0, 0},
    {"High resolution mode", "Run the game in 640x400 high resolution mode instead of 320x200",
     Settings::kRebel2Hires.name, true, 0, 0},
    {"Use remastered audio", "Use the remastered speech and sound effects.", Settings::kUseRemasteredAudio.name, true,
     0, 0},
    {"Disable Playback",
     "Disable the scripted part of the demo (dangerous!). This makes it interactive, but as this was never intended, "
     "expect frequent crashes!",
     Settings::kDisableMi2NiDemo.name, false, 0, 0},
    {"Enable demo/kiosk mode", "Enable demo/kiosk mode in the full retail version of Maniac Mansion.",
     Settings::kEnableDemoMode.name, false, 0, 0},
    {"Enable the \"A Pirate I Was Meant To Be\" song",
     "Enable the song at the beginning of Part 3 of the game, \"A Pirate I Was Meant To Be\", which was cut in "
     "international releases. Beware though: subtitles may not be fully translated.",
     Settings::kEnableSong.name, false, 0, 0},
    {"Enable low latency audio mode",
     "Allows the game to use low latency audio, at the cost of sound accuracy. It is recommended to enable this "
     "feature only if you incur in audio latency issues during normal gameplay.",
     Settings::kDimuseLowLatencyMode.name, false, 0, 0},
    {"Enable gamma correction", "Brighten the graphics to simulate a Macintosh monitor.",
     Settings::kGammaCorrection.name, true, 0, 0},
    {"Enable the original GUI and Menu",
     "Allow the game to use the in-engine graphical interface and the original save/load menu. Use it together with "
     "the \"Ask for confirmation on exit\" for a more complete experience.",
     Settings::kOriginalGui.name, true, 0, 0},
    {"Load modded audio", "Replace music, sound effects, and speech clips with modded audio files, if available.",
     Settings::kAudioOverride.name, true, 0, 0},
    {"", "", Settings::kEnhancements.name, true, 0, 0},
    {"Allow semi-smooth scrolling", "Allow scrolling to be less smooth during the fast camera movement in the intro.",
     Settings::kSemiSmoothScroll.name, false, 0, 0},
    {"Enable smooth scrolling", "(instead of the normal 8-pixels steps scrolling)", Settings::kSmoothScroll.name, true,
     0, 0},
    {"Play simplified music", "This music was intended for low-end Macs, and uses only one channel.",
     Settings::kMacV3LowQualityMusic.name, false, 0, 0},
    {"Run in original 640 x 480 resolution",
     "This allows more accurate pause/restart banners, but might impact performance or shader/scaler usage.",
     Settings::kForceFmtownsHiresMode.name, false, 0, 0},
    {"Trim FM-TOWNS games to 200 pixels height",
     "Cut the extra 40 pixels at the bottom of the screen, to make it standard 200 pixels height, allowing using "
     "'aspect ratio correction'",
     Settings::kTrimFmtownsTo200Pixels.name, false, 0, 0},
    {"Use PAL timing for SID audio",
     "This lowers the pitch and slows down playback compared to the original NTSC timing.", Settings::kC64SidType.name,
     false, 0, 0},
    {"Use NES Classic Palette", "Use a more neutral color palette that closely emulates the NES Classic",
     Settings::kMmNesClassicPalette.name, false, 0, 0},
    {"Show Object Line", "Show the names of objects at the bottom of the screen", Settings::kObjectLabels.name, true, 0,
     0},
};

// The table stores just the key's name, so the lookup compares strings. The reference points into
// a static table and stays valid. A key without a row would yield the first entry, an option of
// another game, so add the row before asking for the key.
const ExtraGuiOption &option(const Common::ConfigKey &key) {
	for (const ExtraGuiOption &o : kOptions) {
		if (!strcmp(o.configKey, key.name))
			return o;
	}
	return kOptions[0]; // every key asked for is in the table
}

} // namespace

// Options appear in the order of the add calls below, so moving a block also moves its entries in
// the list. The result can be empty for a target that meets none of the conditions.
ExtraGuiOptions QuarnMetaEngine::getExtraGuiOptions(const Common::String &target) const {
	const bool all = target.empty(); // the options of no target: every one that may apply
	const String guiText = all ? String() : ConfMan.get(Settings::kGuioptions, target);
	// The stored text is converted to the short codes that has() searches for. The raw text is
	// kept as well, because the Italian test further down looks for a language name in it.
	const String codes = Common::parseGameGUIOptions(guiText);
	const String gameid = all ? String() : ConfMan.get(Settings::kGameid, target);
	const String extra = all ? String() : ConfMan.get(Settings::kExtra, target);
	// An empty string parses as the unknown platform, so for an empty target a platform test
	// succeeds only where it is joined with "all".
	const Common::Platform platform = Common::parsePlatform(all ? String() : ConfMan.get(Settings::kPlatform, target));
	const String language = all ? String() : ConfMan.get(Settings::kLanguage, target);
	auto has = [&codes](const char *code) { return codes.contains(code); };

	ExtraGuiOptions out;
	auto add = [&out](const Common::ConfigKey &key) { out.push_back(option(key)); };
	if (all || has(GUIO_GAMEOPTIONS4)) {
		add(Settings::kOriginalGui);
		// Gamma correction needs both the option code and a Macintosh target. It is therefore
		// absent from the empty target's list, and registerDefaultSettings handles it separately.
		if (platform == Common::kPlatformMacintosh)
			add(Settings::kGammaCorrection);
	}
	if (all || has(GUIO_GAMEOPTIONS2))
		add(Settings::kEnhancements);
	if (all || has(GUIO_GAMEOPTIONS5))
		add(Settings::kDimuseLowLatencyMode);
	if (all || has(GUIO_GAMEOPTIONS3))
		add(Settings::kAudioOverride);
	if (all || has(GUIO_GAMEOPTIONS8))
		add(Settings::kUseRemasteredAudio);
	// Pairs an option with the code that enables it. The options are independent of each other: a
	// target carrying two of these codes gets exactly those two, in table order.
	static const struct {
		const Common::ConfigKey &key;
		const char *code;
	} kRebel[] = {
	    {Settings::kRebel2Hires, GUIO_GAMEOPTIONSA},           {Settings::kRebel2UnlockAll, GUIO_GAMEOPTIONSB},
	    {Settings::kRebel2NoDamage, GUIO_GAMEOPTIONSD},        {Settings::kRebel2YodaMode, GUIO_GAMEOPTIONSE},
	    {Settings::kRebel2RestoredContent, GUIO_GAMEOPTIONSH}, {Settings::kRebel1UnlockAll, GUIO_GAMEOPTIONSC},
	    {Settings::kRebel1NoDamage, GUIO_GAMEOPTIONSF},        {Settings::kRebel1RestoredContent, GUIO_GAMEOPTIONSG}};
	for (const auto &r : kRebel) {
		if (all || has(r.code))
			add(r.key);
	}
	if (all || gameid == "comi") {
		add(Settings::kObjectLabels);
		// A target with language "de" is offered both options, one with "en" just the object line.
		// The empty target has no language and so gets both.
		if (language != "en")
			add(Settings::kEnableSong);
	}
	if (all || platform == Common::kPlatformNES)
		add(Settings::kMmNesClassicPalette);
	if (all || platform == Common::kPlatformC64)
		add(Settings::kC64SidType);
	if (all || platform == Common::kPlatformFMTowns) {
		add(Settings::kSmoothScroll);
		// Within the FM-TOWNS options, semi-smooth scrolling is further limited to one game, while
		// plain smooth scrolling is offered for all of them.
		if (all || gameid == "loom")
			add(Settings::kSemiSmoothScroll);
		if (has(GUIO_GAMEOPTIONS1))
			add(Settings::kTrimFmtownsTo200Pixels);
		// The platform is tested again because this block also runs for an empty target, whose
		// platform is unknown. A target with no language set does not count as Japanese and is
		// offered the option.
		if (platform == Common::kPlatformFMTowns && Common::parseLanguage(language) != Common::kLangJapanese)
			add(Settings::kForceFmtownsHiresMode);
	}
	const bool demoPlatform =
	    platform == Common::kPlatformAmiga || platform == Common::kPlatformAtariST || platform == Common::kPlatformDOS;
	// The extra text is searched for "Demo" anywhere in it, so any demo variant is left out, not
	// just an exact match. The Italian test stands outside the parentheses and applies to the
	// empty target too, which passes it because its text is empty.
	if ((all || (gameid == "maniac" && !extra.contains("Demo") && demoPlatform)) && !guiText.contains("lang_Italian"))
		add(Settings::kEnableDemoMode);
	// Here the extra text is compared as a whole: only the exact value "Steam" excludes a
	// Macintosh target of this game.
	if (all || (platform == Common::kPlatformMacintosh && gameid == "indy3" && extra != "Steam"))
		add(Settings::kMacV3LowQualityMusic);
	if ((all || gameid == "monkey2") && platform == Common::kPlatformDOS && extra.contains("Demo"))
		add(Settings::kDisableMi2NiDemo);
	return out;
}

// The target is ignored: defaults are registered per key and do not depend on the game, so the
// list of the empty target is used.
void QuarnMetaEngine::registerDefaultSettings(const Common::String &) const {
	for (const ExtraGuiOption &o : getExtraGuiOptions(Common::String())) {
		// This setting is stored as text although its table row has a true/false default, so the
		// row's value must not be registered for it.
		if (!strcmp(o.configKey, Settings::kC64SidType.name))
			ConfMan.registerDefault(o.configKey, "ntsc");
		else if (!strcmp(o.configKey, Settings::kEnhancements.name))
			ConfMan.registerDefault(o.configKey, 7);
		else
			ConfMan.registerDefault(o.configKey, o.defaultState);
	}
	// This call passes the key alone, so the default comes from the key itself and not from the
	// option table.
	ConfMan.registerDefault(Settings::kGammaCorrection);
}

// A branch that finds no special tab falls through to the general one at the end. The order of the
// tests matters, as the same game and platform can lead to different tabs depending on the extra
// text.
GUI::OptionsContainerWidget *QuarnMetaEngine::buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                                                       const Common::String &target) const {
	const String gameid = ConfMan.get(Settings::kGameid, target);
	const String extra = ConfMan.get(Settings::kExtra, target);
	const Common::Platform platform = Common::parsePlatform(ConfMan.get(Settings::kPlatform, target));
	const bool mac = platform == Common::kPlatformMacintosh;

	// Releases of this game on other platforms, such as FM-TOWNS, skip the whole branch and get
	// the general tab.
	if (gameid == "loom" && (platform == Common::kPlatformDOS || mac || platform == Common::kPlatformUnknown)) {
		// Tested before the platform, so a VGA target gets this tab on any platform admitted
		// above.
		if (extra == "VGA")
			return new Quarn::LoomVgaGameOptionsWidget(boss, name, target);
		if (extra == "Steam") {
			// A Steam target that is not Macintosh takes the base class's tab, while a Macintosh
			// one leaves the chain and reaches the general tab below.
			if (!mac)
				return MetaEngine::buildEngineOptionsWidget(boss, name, target);
		} else if (mac) {
			return new Quarn::MacGameOptionsWidget(boss, name, target, Quarn::GID_LOOM, extra);
		} else {
			// What remains is a DOS or unknown platform whose extra text is neither "VGA" nor
			// "Steam".
			return new Quarn::LoomEgaGameOptionsWidget(boss, name, target);
		}
	} else if (gameid == "monkey") {
		if (mac && extra != "Steam")
			return new Quarn::MacGameOptionsWidget(boss, name, target, Quarn::GID_MONKEY, extra);
		// A Macintosh Steam target matches neither test and gets the general tab, as does a DOS
		// target whose extra text is not "CD".
		if (!mac && (extra == "CD" || platform == Common::kPlatformFMTowns || platform == Common::kPlatformSegaCD))
			return new Quarn::MI1CdGameOptionsWidget(boss, name, target);
	} else if (mac && gameid == "monkey2") {
		return new Quarn::MacGameOptionsWidget(boss, name, target, Quarn::GID_MONKEY2, extra);
	} else if (mac && gameid == "atlantis") {
		return new Quarn::MacGameOptionsWidget(boss, name, target, Quarn::GID_ATLANTIS, extra);
	}

	const ExtraGuiOptions options = getExtraGuiOptions(target);
	// With nothing to show, no widget is created and the caller receives null.
	if (options.empty())
		return nullptr;
	return new Quarn::QuarnGameOptionsWidget(boss, name, target, options);
}
