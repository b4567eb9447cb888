/*
 * Translates old one-word graphics modes into a scaler name plus a factor, and answers questions
 * about the loaded scaler plug-ins. A fixed table drives the translation: the check for an old
 * setting and the conversion use the same lookup, so they agree on what counts as old. The
 * conversion rewrites the configuration domains in place and needs no plug-ins loaded, since it
 * works with names only.
 */
#include "base/scaler_manager.h"

#include "common/config-manager.h"
#include "common/textconsole.h"
#include "graphics/scalerplugin.h"

// Several old names may share a result: "2x" and "normal2x" both give normal at factor 2. The row
// with the null name ends the search and must stay last.
static const ScalerManager::LegacyGraphicsMode kLegacyGraphicsModes[] = {
    {"1x", "normal", 1}, // plain replication
    {"2x", "normal", 2},
    {"3x", "normal", 3},
    {"normal1x", "normal", 1},
    {"normal2x", "normal", 2},
    {"normal3x", "normal", 3},
    {"normal4x", "normal", 4},
    {"hq2x", "hq", 2}, // high-quality interpolation
    {"hq3x", "hq", 3},
    {"edge2x", "edge", 2}, // edge-directed
    {"edge3x", "edge", 3},
    {"advmame2x", "advmame", 2}, // AdvanceMAME
    {"advmame3x", "advmame", 3},
    {"advmame4x", "advmame", 4},
    {"2xsai", "sai", 2}, // 2xSaI
    {"sai2x", "sai", 2},
    {"super2xsai", "supersai", 2}, // Super 2xSaI
    {"supersai2x", "supersai", 2},
    {"supereagle", "supereagle", 2}, // Super Eagle
    {"supereagle2x", "supereagle", 2},
    {"pm2x", "pm", 2},             // PM
    {"dotmatrix", "dotmatrix", 2}, // dot matrix
    {"dotmatrix2x", "dotmatrix", 2},
    {"tv2x", "tv", 2}, // TV lines
    {nullptr, nullptr, 0}};

const ScalerManager::LegacyGraphicsMode *ScalerManager::legacyGraphicsModes() {
	return kLegacyGraphicsModes;
}

const ScalerManager::LegacyGraphicsMode *ScalerManager::findLegacyGraphicsMode(const Common::String &gfxMode) {
	for (const LegacyGraphicsMode *row = kLegacyGraphicsModes; row->oldName; ++row) {
		if (gfxMode == row->oldName)
			return row;
	}
	return nullptr;
}

const PluginList &ScalerManager::getPlugins() const {
	return PluginMan.getPlugins(PLUGIN_TYPE_SCALER);
}

// The largest margin that a listed scaler asks for, or 0 when none is listed.
uint ScalerManager::getMaxExtraPixels() const {
	PluginList plugins = getPlugins();
	uint maxPixels = 0;
	for (uint i = 0; i < plugins.size(); ++i) {
		uint pixels = plugins[i]->get<ScalerPluginObject>().extraPixels();
		if (pixels > maxPixels)
			maxPixels = pixels;
	}
	return maxPixels;
}

uint ScalerManager::findScalerPluginIndex(const char *name) const {
	const PluginList &plugins = getPlugins();
	for (uint i = 0; i < plugins.size(); ++i) {
		if (!strcmp(plugins[i]->get<ScalerPluginObject>().getName(), name))
			return i;
	}
	// An unknown name gives 0 too, so the result alone doesn't tell it from a match on the first
	// plug-in.
	return 0;
}

bool ScalerManager::isOldGraphicsSetting(const Common::String &gfxMode) const {
	return findLegacyGraphicsMode(gfxMode) != nullptr;
}

// Every domain is converted where it stands: a value of the command line stays for the run,
// one of the file is replaced in the file.
void ScalerManager::updateOldSettings() {
	auto convert = [](const Common::String &name, Common::ConfigManager::Domain *domain, bool report) {
		Common::String gfxMode;
		// Domains that are absent or have no graphics mode are left alone, as are modes the table
		// doesn't know.
		if (!domain || !domain->tryGetVal(Settings::kGfxMode, gfxMode))
			return;
		const LegacyGraphicsMode *row = findLegacyGraphicsMode(gfxMode);
		if (!row)
			return;
		if (report)
			warning("%s: %s -> %s@%dx", name.c_str(), gfxMode.c_str(), row->scaler, row->factor);
		// For "hq3x" this stores scaler "hq" and factor "3", replacing values the domain already
		// had for them. Erasing the old key afterwards means a second run finds nothing to convert
		// here.
		domain->setVal(Settings::kScaler, row->scaler);
		domain->setVal(Settings::kScaleFactor, Common::String::format("%d", row->factor));
		domain->erase(Settings::kGfxMode);
	};

	// These two are converted without a warning; the application and game domains report each
	// change.
	for (const char *name : {Common::ConfigManager::kTransientDomain, Common::ConfigManager::kSessionDomain})
		convert(name, ConfMan.getDomain(name), false);
	convert(Common::ConfigManager::kApplicationDomain, ConfMan.getDomain(Common::ConfigManager::kApplicationDomain),
	        true);
	const Common::ConfigManager::DomainMap &domains = ConfMan.getGameDomains();
	// Only settings inside a domain change, no domain is added or removed, so the iterator stays
	// valid.
	for (Common::ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it)
		convert(it->_key, ConfMan.getDomain(it->_key), true);
}
