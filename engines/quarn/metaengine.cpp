/*
 * Turns a configured game folder into a running engine and answers for its saved games.
 * createInstance lets chooseGame detect the candidates, narrow them by the target's settings and
 * apply the overrides, then gives the resulting record to constructEngine, which picks the engine
 * class by version. The order in chooseGame matters: the checks for damaged or patched data and
 * the GUI options use the record as detected, while the choice of music and the last refusal use
 * it with the overrides applied. The save methods work apart from this path.
 */
#include "engines/quarn/metaengine.h"

#include "common/algorithm.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/gui_options.h"
#include "common/md5.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/game.h"
#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/detection/detection_tables.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "gui/message.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

using Quarn::DetectorResult;
using Quarn::DetectorResultList;

bool extraIs(const DetectorResult &dr, const char *text) {
	// A record without extra text has a null pointer here and matches nothing.
	return dr.extra && !strcmp(dr.extra, text);
}

bool extraContains(const DetectorResult &dr, const char *word) {
	return dr.extra && strstr(dr.extra, word);
}

// Keeps the candidates that pass, unless none does: then all stay and the warning is logged.
template<class Keep>
void narrow(DetectorResultList &candidates, Keep keep, const char *warningText) {
	DetectorResultList kept;
	for (const DetectorResult &dr : candidates) {
		if (keep(dr))
			kept.push_back(dr);
	}
	if (kept.empty())
		warning("%s", warningText);
	else
		candidates = kept;
}

// Step 4 of creation: the target's own settings pick among variants of one folder.
void narrowCandidates(DetectorResultList &candidates) {
	// The settings are asked only while several candidates remain; a single one is kept even if it
	// contradicts them.
	if (candidates.size() > 1 && ConfMan.hasKey(Settings::kPlatform)) {
		const Common::Platform platform = Common::parsePlatform(ConfMan.get(Settings::kPlatform));
		narrow(
		    candidates, [platform](const DetectorResult &dr) { return dr.game.platform == platform; },
		    "Engine_QUARN_create: Game data inconsistent with platform override");
	}
	if (candidates.size() > 1 && ConfMan.hasKey(Settings::kExtra)) {
		const Common::String extra = ConfMan.get(Settings::kExtra);
		// A variant named exactly by the setting wins before the demo rule is asked.
		DetectorResultList same;
		for (const DetectorResult &dr : candidates) {
			if (dr.extra && extra.equalsIgnoreCase(dr.extra))
				same.push_back(dr);
		}
		if (!same.empty())
			candidates = same;
		if (candidates.size() > 1) {
			// With the setting "EGA Demo" and the variants "Demo" and "VGA" no name is equal, but
			// the setting and the first variant both contain "Demo", so that variant stays. This
			// test is case-sensitive, unlike the comparison above.
			const bool wantsDemo = extra.contains("Demo");
			narrow(
			    candidates, [wantsDemo](const DetectorResult &dr) { return wantsDemo && extraContains(dr, "Demo"); },
			    "Engine_QUARN_create: Game data inconsistent with extra metadata settings");
		}
	}
	if (candidates.size() > 1)
		warning("Engine_QUARN_create: No unique game candidate found, using first one");
}

// The 1 MiB checksum of the folder's "07.LFL"; empty when there is none.
Common::String digestOfRoom7(const Common::FSList &files) {
	Common::FSNode node;
	Common::File file;
	if (!Quarn::searchFileList(files, "07.LFL", node) || !file.open(node))
		return Common::String();
	return Common::computeStreamMD5AsString(file, 1024 * 1024);
}

bool isPatchedSteamSportsGame(const DetectorResult &dr) {
	static const char *const kGames[] = {"baseball", "soccer", "baseball2001", "basketball", "football"};
	if (!dr.game.heversion || !extraIs(dr, "Steam"))
		return false;
	for (const char *id : kGames) {
		if (!strcmp(dr.game.gameid, id))
			return true;
	}
	return false;
}

// Called before the overrides are applied, so the file name is built for the platform that was
// detected.
void reportUnknownVersion(const DetectorResult &dr) {
	Common::String text("Your game version appears to be unknown. Please, report the following data to the\n"
	                    "Vantrel team along with the name of the game you tried to add and its version,\n"
	                    "language, etc.:\n");
	const Common::String file = Quarn::generateFilenameForDetection(dr.fp.pattern, dr.fp.genMethod, dr.game.platform);
	text += Common::String::format("  QUARN gameid '%s', file '%s', MD5 '%s'\n\n", dr.game.gameid, file.c_str(),
	                               dr.md5.c_str());
	g_system->logMessage(LogMessageType::kWarning, text.c_str());
}

// The engine of the version class that runs the record, or an error naming the refusal.
Common::Error constructEngine(OSystem *syst, const DetectorResult &dr, Engine **engine) {
	using namespace Quarn;
	const Common::Error refused(Common::kUnsupportedGameidError);
	// The pointer is set in the branches that end without an error; refusals leave it null, as
	// createInstance set it.
	switch (dr.game.version) {
		case 0:
			*engine = new QuarnEngine_v0(syst, dr);
			break;
		case 1:
		case 2:
			*engine = new QuarnEngine_v2(syst, dr);
			break;
		case 3:
			if (dr.game.features & GF_V3_256COLORS)
				*engine = new QuarnEngine_v3(syst, dr);
			else
				*engine = new QuarnEngine_v3old(syst, dr);
			break;
		case 4:
			*engine = new QuarnEngine_v4(syst, dr);
			break;
		case 5:
			*engine = new QuarnEngine_v5(syst, dr);
			break;
		case 6: {
			// A number that fits none of the tests, 0 included, gets the plain version 6 engine,
			// while a listed one such as 72 is refused. A newly supported number therefore needs a
			// test of its own before the last else.
			const int he = dr.game.heversion;
			if (he >= 60 && he <= 62)
				*engine = new QuarnEngine_v60he(syst, dr);
			else if (he == 70)
				*engine = new QuarnEngine_v70he(syst, dr);
			else if ((he >= 71 && he <= 74) || he == 80 || he == 85 || he == 90 || he == 95 ||
			         (he >= 98 && he <= 101) || he == 200)
				return Common::Error(Common::kUnsupportedGameidError, "HE v71+ support is not compiled in");
			else
				*engine = new QuarnEngine_v6(syst, dr);
			break;
		}
		case 7:
		case 8:
			return Common::Error(Common::kUnsupportedGameidError, "QUARN v7-8 support is not compiled in");
		default:
			return refused;
	}
	return Common::kNoError;
}

} // namespace

// A null table falls back to Quarn::md5Table.
QuarnMetaEngine::QuarnMetaEngine(const Quarn::MD5Table *table) : _table(table ? table : &Quarn::md5Table) {}

bool QuarnMetaEngine::hasFeature(MetaEngineFeature f) const {
	// Relies on the order of the enumerators: whatever lies between these two counts as supported.
	return f >= kMetaFeatureListSaves && f <= kMetaFeatureSavePlayTime;
}

SaveStateList QuarnMetaEngine::listSaves(const char *target) const {
	Common::SaveFileManager *saveFileMan = g_system->getSavefileManager();
	const Common::StringArray names = saveFileMan->listSavefiles(Common::String(target) + ".s##");
	SaveStateList saves;
	for (const Common::String &name : names) {
		// The pattern ends in two digits, so the last two characters are the slot: "indy3.s07"
		// gives 7.
		const int slot = atoi(name.c_str() + name.size() - 2);
		if (slot < 0 || slot > getMaximumSaveSlot())
			continue;
		Common::InSaveFile *in = saveFileMan->openForLoading(name);
		if (!in)
			continue;
		Common::String description;
		// A file of a version this engine cannot read is no save of it.
		if (Quarn::QuarnEngine::readSavegameDescription(in, description, 0))
			saves.push_back(SaveStateDescriptor(this, slot, description));
		// The stream is the caller's to delete, whether or not the description could be read.
		delete in;
	}
	// Gives the slots in ascending order, whatever order the files were listed in.
	Common::sort(saves.begin(), saves.end(), [](const SaveStateDescriptor &a, const SaveStateDescriptor &b) {
		return a.getSaveSlot() < b.getSaveSlot();
	});
	return saves;
}

bool QuarnMetaEngine::removeSaveState(const char *target, int slot) const {
	return g_system->getSavefileManager()->removeSavefile(Quarn::QuarnEngine::makeSavegameName(target, slot, false));
}

SaveStateDescriptor QuarnMetaEngine::querySaveMetaInfos(const char *target, int slot) const {
	Common::String description;
	Graphics::Surface *thumbnail = nullptr;
	Quarn::QuarnEngine::SaveStateMetaInfos infos;
	// Handed over as a pointer and tested again after the call; if it has become null, the date,
	// time and play time are left unset.
	Quarn::QuarnEngine::SaveStateMetaInfos *found = &infos;
	if (!Quarn::QuarnEngine::querySaveMetaInfos(target, slot, 0, description, thumbnail, found))
		return SaveStateDescriptor();
	SaveStateDescriptor desc(this, slot, description);
	desc.setThumbnail(thumbnail);
	if (found) {
		// The date is packed with the year in the low 16 bits, then the month, then the day.
		desc.setSaveDate(infos.date & 0xFFFF, (infos.date >> 16) & 0xFF, (infos.date >> 24) & 0xFF);
		// Hours sit above minutes: 0x0E1E gives 14 and 30, that is 14:30.
		desc.setSaveTime((infos.time >> 8) & 0xFF, infos.time & 0xFF);
		// setPlayTime takes milliseconds, so the stored seconds are scaled up.
		desc.setPlayTime(infos.playtime * 1000);
	}
	return desc;
}

// The digest comes as a function and is asked for last, so the file is read and hashed only when
// the other tests have passed.
bool QuarnMetaEngine::isBrokenFanTranslation(const Quarn::DetectorResult &dr,
                                             const std::function<Common::String()> &digestOfRoom7) {
	// A fan translation of Indiana Jones 3 whose resources are damaged past playing.
	return dr.md5 == "1875b90fade138c9253a8e967007031a" && !strcmp(dr.game.gameid, "indy3") &&
	       (dr.game.features & Quarn::GF_V3_256COLORS) && dr.game.platform == Common::kPlatformDOS &&
	       digestOfRoom7() == "0f08943f6cda84ae4fb9b1b1af4f3c58";
}

// A failure leaves chosen untouched, as the work is done on a local copy that is assigned at the
// end.
Common::Error QuarnMetaEngine::chooseGame(DetectorResult &chosen) const {
	// Must come before the id is read, since it may replace an old id in the configuration with
	// the current one.
	Engines::upgradeObsoleteGameId(Quarn::obsoleteGameIDsTable);
	const Common::String gameid = ConfMan.get(Settings::kGameid);

	const Common::FSNode dir(Common::Path::fromConfig(ConfMan.get(Settings::kPath)));
	if (!dir.isDirectory())
		return Common::kPathNotDirectory;
	Common::FSList files;
	if (!dir.getChildren(files, Common::FSNode::kListAll, true))
		return Common::kNoGameDataFoundError;

	DetectorResultList candidates;
	Quarn::DetectionNotes notes;
	Quarn::detectGames(files, candidates, gameid.c_str(), *_table, &notes);
	// A game whose files are there but cannot be read says so, not only that none was found.
	if (candidates.empty())
		return notes.unusableFiles.empty() ? Common::Error(Common::kNoGameDataFoundError)
		                                   : Common::Error(Common::kNoGameDataFoundError, notes.unusableFiles[0]);
	narrowCandidates(candidates);

	DetectorResult dr = candidates.front();
	debug(1, "Using gameid %s, variant %s, extra %s", dr.game.gameid, dr.game.variant ? dr.game.variant : "",
	      dr.extra ? dr.extra : "");
	debug(1, "  QUARN version %d, HE version %d", dr.game.version, dr.game.heversion);

	// An unknown checksum is reported, but the start goes on.
	if (_table->find(dr.md5.c_str()))
		debug(1, "Using MD5 '%s'", dr.md5.c_str());
	else
		reportUnknownVersion(dr);

	if (isBrokenFanTranslation(dr, [&files]() { return digestOfRoom7(files); })) {
		GUI::displayErrorDialog(_("This fan-made translation is not supported, because it is known to contain\n"
		                          "corrupted resources that might make it crash or seriously misbehave."));
		return Common::kUnsupportedGameidError;
	}
	if (isPatchedSteamSportsGame(dr)) {
		GUI::MessageDialog(_("Warning: this re-release version contains patched game scripts,\n"
		                     "and therefore it might crash or not work properly for the time being."))
		    .runModal();
	}

	// The options describe the data as detected, before the target's overrides.
	Common::updateGameGUIOptions(Quarn::buildGuiOptions(dr), Common::getGameGUIOptionsDescriptionLanguage(dr.language),
	                             Common::getGameGUIOptionsDescriptionPlatform(dr.game.platform));
	// Runs after the narrowing, so the stored text cannot affect this choice but is there for the
	// next start; a text already set is kept.
	if (dr.game.variant && *dr.game.variant && !ConfMan.hasKey(Settings::kExtra))
		ConfMan.set(Settings::kExtra, dr.game.variant);
	if (ConfMan.hasKey(Settings::kPlatform))
		dr.game.platform = Common::parsePlatform(ConfMan.get(Settings::kPlatform));
	if (ConfMan.hasKey(Settings::kLanguage))
		dr.language = Common::parseLanguage(ConfMan.get(Settings::kLanguage));

	// From here on the platform may be the overridden one: a version 3 record detected for DOS but
	// set to FM Towns gets the Towns music.
	if (dr.game.platform == Common::kPlatformFMTowns && dr.game.version == 3)
		dr.game.midi = Quarn::MDT_TOWNS;
	// Steam releases and records with an HE version keep the music type they were detected with,
	// even when the platform is Macintosh.
	if (dr.game.platform == Common::kPlatformMacintosh && dr.game.version <= 6 && dr.game.heversion == 0 &&
	    !extraIs(dr, "Steam"))
		dr.game.midi = Quarn::MDT_MACINTOSH;
	if (dr.game.id == Quarn::GID_REBEL2 && dr.game.platform == Common::kPlatformPSX)
		return Common::Error(Common::kUnsupportedGameidError,
		                     "Rebel Assault II PlayStation support is not compiled in");

	chosen = dr;
	return Common::kNoError;
}

Common::Error QuarnMetaEngine::createInstance(OSystem *syst, Engine **engine, const DetectedGame &, const void *) {
	assert(syst);
	assert(engine);
	*engine = nullptr;
	DetectorResult dr;
	// The DetectedGame argument is ignored and detection runs again from the configuration.
	// *engine was cleared first, so a failure leaves no stale pointer behind.
	Common::Error err = chooseGame(dr);
	if (err.getCode() != Common::kNoError)
		return err;
	return constructEngine(syst, dr, engine);
}
