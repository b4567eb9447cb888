#ifndef BASE_SCALER_MANAGER_H
#define BASE_SCALER_MANAGER_H

// Typed access to the scaler plug-ins, and the conversion of the old single graphics-mode
// setting ("2x", "hq3x") into "scaler" and "scale_factor".

#include "base/plugins.h"
#include "common/singleton.h"
#include "common/str.h"

class ScalerManager : public Common::Singleton<ScalerManager> {
public:
	// The scaler plug-ins; a scaler's index is its position here, "normal" being 0.
	const PluginList &getPlugins() const;
	// The widest border any scaler reads around a rectangle.
	uint getMaxExtraPixels() const;
	// The index of the scaler of that name; 0 ("normal") for a name no scaler has.
	uint findScalerPluginIndex(const char *name) const;
	// Whether the text is an old graphics-mode name (exact comparison).
	bool isOldGraphicsSetting(const Common::String &gfxMode) const;
	// Converts old graphics modes in the settings; nothing is written to disk.
	void updateOldSettings();

	struct LegacyGraphicsMode {
		const char *oldName;
		const char *scaler;
		int factor;
	};
	// The legacy names in search order; ends with a row whose name is null.
	static const LegacyGraphicsMode *legacyGraphicsModes();
	// The row of an old name, or null.
	static const LegacyGraphicsMode *findLegacyGraphicsMode(const Common::String &gfxMode);
};

#define ScalerMan ScalerManager::instance()

#endif
