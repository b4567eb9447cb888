// The renderers of a game's text and costumes, chosen once at start-up from the game's
// version, platform and language. The chosen classes are named for the tests.

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume_akos.h"
#include "engines/quarn/actors/costume_classic.h"
#include "engines/quarn/actors/costume_nes.h"
#include "engines/quarn/actors/costume_v0.h"
#include "engines/quarn/gfx/charset_mac.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

#include <cstring>

namespace Quarn {

const char *QuarnEngine::charsetRendererName(bool hasMacFontFile, int &verticalOffset) const {
	verticalOffset = 0;
	const Common::Platform platform = _game.platform;
	if (_game.version <= 2)
		return platform == Common::kPlatformNES ? "CharsetRendererNES" : "CharsetRendererV2";
	if (_game.version == 3) {
		if (platform == Common::kPlatformPCEngine)
			return "CharsetRendererPCE";
		if (platform == Common::kPlatformFMTowns)
			return "CharsetRendererTownsV3";
		if (platform == Common::kPlatformMacintosh && hasMacFontFile)
			return "CharsetRendererMac";
		return "CharsetRendererV3";
	}
	if (platform == Common::kPlatformFMTowns)
		return "CharsetRendererTownsClassic";
	// The Japanese Fate of Atlantis draws its text a little higher.
	if (_isIndy4Japanese)
		verticalOffset = -3;
	return "CharsetRendererClassic";
}

void QuarnEngine::costumeRendererNames(const char *&renderer, const char *&loader) const {
	loader = "ClassicCostumeLoader";
	if (_game.features & GF_NEW_COSTUMES) {
		renderer = "AkosRenderer";
		loader = "AkosCostumeLoader";
	} else if (_game.version == 0) {
		renderer = "V0CostumeRenderer";
		loader = "V0CostumeLoader";
	} else if (_game.platform == Common::kPlatformNES) {
		renderer = "NESCostumeRenderer";
		loader = "NESCostumeLoader";
	} else if (_game.platform == Common::kPlatformPCEngine) {
		renderer = "PCEngineCostumeRenderer";
	} else {
		renderer = "ClassicCostumeRenderer";
	}
}

void QuarnEngine::setupCharsetRenderer(const Common::Path &macFontFile) {
	int verticalOffset;
	// The Macintosh fonts come through the interface, which may have failed to start.
	const char *name = charsetRendererName(!macFontFile.empty() && _macGui, verticalOffset);
	delete _charset;
	_charset = nullptr;
	if (!strcmp(name, "CharsetRendererV3"))
		_charset = new CharsetRendererV3(this);
	else if (!strcmp(name, "CharsetRendererV2"))
		_charset = new CharsetRendererV2(this, _language);
	else if (!strcmp(name, "CharsetRendererNES"))
		_charset = new CharsetRendererNES(this);
	else if (!strcmp(name, "CharsetRendererPCE"))
		_charset = new CharsetRendererPCE(this);
	else if (!strcmp(name, "CharsetRendererTownsV3"))
		_charset = new CharsetRendererTownsV3(this);
	else if (!strcmp(name, "CharsetRendererTownsClassic"))
		_charset = new CharsetRendererTownsClassic(this);
	else if (!strcmp(name, "CharsetRendererMac"))
		_charset = new CharsetRendererMac(this);
	else
		_charset = new CharsetRendererClassic(this, verticalOffset);
}

void QuarnEngine::setupCostumeRenderer() {
	const char *renderer, *loader;
	costumeRendererNames(renderer, loader);
	delete _costumeLoader;
	delete _costumeRenderer;
	if (!strcmp(loader, "AkosCostumeLoader")) {
		_costumeLoader = new AkosCostumeLoader(this);
		_costumeRenderer = new AkosRenderer(this);
		return;
	}
	if (!strcmp(loader, "NESCostumeLoader")) {
		_costumeLoader = new NESCostumeLoader(this);
		_costumeRenderer = new NESCostumeRenderer(this);
		return;
	}
	if (!strcmp(loader, "V0CostumeLoader")) {
		_costumeLoader = new V0CostumeLoader(this);
		_costumeRenderer = new V0CostumeRenderer(this);
		return;
	}
	// The classic format, drawn with the PC-Engine's tiles or its own.
	_costumeLoader = new ClassicCostumeLoader(this);
	if (!strcmp(renderer, "PCEngineCostumeRenderer"))
		_costumeRenderer = new PCEngineCostumeRenderer(this);
	else
		_costumeRenderer = new ClassicCostumeRenderer(this);
}

} // namespace Quarn
