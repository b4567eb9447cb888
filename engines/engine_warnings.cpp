// The fixed messages shown before or while a game starts.
#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/engine-dialogs.h"
#include "engines/engine.h"

namespace {

// A boolean setting that nothing sets reads as on.
bool warningsWanted() {
	return ConfMan.getBool(Settings::kEnableUnsupportedGameWarning);
}

void tell(const Common::U32String &text) {
	showEngineMessage(text);
}

// The speech object is declared before the message so that it stays alive until the message
// returns.
void tellAloud(const Common::U32String &text) {
	EngineDialogSpeech speech;
	tell(text);
}

} // namespace

// True means that the start may go on. With the warnings switched off nothing is shown and the
// answer is true at once.
bool Engine::confirmUnsupportedGameStart(const Common::String &reason) {
	if (!warningsWanted())
		return true;
	Common::U32String text;
	if (reason.empty()) {
		text =
		    _("WARNING: The game you are about to start is not yet fully supported by Vantrel. As such, it is likely "
		      "to be unstable, and any saved game you make might not work in future versions of Vantrel.");
	} else {
		// The reason stands between two separately translated pieces, so the question at the end
		// follows whatever text the caller gave.
		text = _("WARNING: ");
		text += reason.decode();
		text += _(" Shall we still run the game?");
	}
	Common::Array<Common::U32String> alternatives;
	alternatives.push_back(_("Cancel"));
	EngineDialogSpeech speech;
	// Result 0 is the default button, here "Start anyway", and the alternatives count from 1.
	// Cancel and any other result therefore refuse the start.
	return showEngineMessage(text, _("Start anyway"), alternatives) == 0;
}

void Engine::warnTestingGame() {
	if (warningsWanted())
		tellAloud(_("WARNING: The game you are about to start is newly supported and is in testing mode.\n"
		            "If you encounter any bugs or oddities, please report them to our bugtracker."));
}

// Unlike the two warnings above, this one ignores the setting, since it reports an error and asks
// nothing.
void Engine::showUnsupportedGameError(const Common::String &reason) {
	Common::U32String text = reason.empty() ? _("This game is not supported.")
	                                        : _("This game is not supported for the following reason:\n\n");
	// The reason is looked up as a translatable text of its own and goes after the heading, which
	// already ends in a blank line.
	if (!reason.empty())
		text += _(reason);
	text += Common::U32String("\n\n");
	tellAloud(text);
}

void Engine::errorAddOnNotRunnable(const Common::String &addOnName, const Common::String &gameName) {
	tellAloud(
	    Common::U32String::format(_("The game \"%s\" you are trying to add is an add-on for \"%s\" that cannot be run "
	                                "independently. Please copy the add-on contents into a subdirectory of the base "
	                                "game, and start the base game itself."),
	                              addOnName.c_str(), gameName.c_str()));
}

bool Engine::checkCD() {
	AudioCDManager *cd = _system->getAudioCDManager();
	// The null test has to come first. Track files already on disk, or a disc that does not hold
	// both data and audio, make the warning pointless, and false tells the caller that none was
	// shown.
	if (!cd || cd->hasTrackFiles(1) || !cd->dataAndAudioShareDisc())
		return false;
	tell(_("You appear to be playing this game directly\nfrom the CD. This is known to cause problems,\nand it is "
	       "therefore recommended that you copy\nthe data files to your hard disk instead.\nSee the documentation (CD "
	       "audio) for details."));
	return true;
}

// There is no test here of the disc or the settings: the caller decides when the message applies.
void Engine::warnAboutCDAudio() {
	tell(_("This game has audio tracks on its CD. These\ntracks need to be ripped from the CD using\nan appropriate CD "
	       "audio extracting tool in\norder to listen to the game's music.\nSee the documentation (CD audio) for "
	       "details."));
}
