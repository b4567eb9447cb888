// The renderers of a game's text and costumes, chosen once at start-up from the game's
// version, platform and language.

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume_akos.h"
#include "engines/quarn/actors/costume_classic.h"
#include "engines/quarn/actors/costume_nes.h"
#include "engines/quarn/actors/costume_v0.h"
#include "engines/quarn/gfx/charset_mac.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

// Decides by version first and platform second, and changes nothing in the engine. verticalOffset
// is written on every path, so the caller may pass it uninitialised; it stays 0 unless the last
// return is reached for a game with _isIndy4Japanese set.
CharsetRendererKind QuarnEngine::charsetRendererKind(bool hasMacFontFile, int &verticalOffset) const {
	verticalOffset = 0;
	const Common::Platform platform = _game.platform;
	// Versions 0 to 2 leave here, so an FM-Towns or Macintosh platform has no effect on them; only
	// the NES is told apart.
	if (_game.version <= 2)
		return platform == Common::kPlatformNES ? kCharsetRendererNES : kCharsetRendererV2;
	if (_game.version == 3) {
		if (platform == Common::kPlatformPCEngine)
			return kCharsetRendererPCE;
		if (platform == Common::kPlatformFMTowns)
			return kCharsetRendererTownsV3;
		// Without a font file a Macintosh game falls through to the plain version-3 renderer, so
		// version 3 on that platform can give either kind.
		if (platform == Common::kPlatformMacintosh && hasMacFontFile)
			return kCharsetRendererMac;
		return kCharsetRendererV3;
	}
	// Reached from version 4 up. This return comes before the offset is set, so the FM-Towns
	// renderer goes with offset 0 even for the Japanese game.
	if (platform == Common::kPlatformFMTowns)
		return kCharsetRendererTownsClassic;
	// The Japanese Fate of Atlantis draws its text a little higher.
	if (_isIndy4Japanese)
		verticalOffset = -3;
	return kCharsetRendererClassic;
}

// The order of the tests sets the priority: the feature flag wins over version and platform, and
// version 0 wins over the NES. A version-0 game on the NES platform would get kCostumeV0.
CostumeKind QuarnEngine::costumeKind() const {
	if (_game.features & GF_NEW_COSTUMES)
		return kCostumeAkos;
	if (_game.version == 0)
		return kCostumeV0;
	if (_game.platform == Common::kPlatformNES)
		return kCostumeNES;
	if (_game.platform == Common::kPlatformPCEngine)
		return kCostumePCEngine;
	return kCostumeClassic;
}

// Gives string literals, which the caller must not free; a value outside the enumeration gives an
// empty string, not null.
const char *QuarnEngine::charsetRendererName(CharsetRendererKind kind) {
	switch (kind) {
		case kCharsetRendererClassic:
			return "CharsetRendererClassic";
		case kCharsetRendererV3:
			return "CharsetRendererV3";
		case kCharsetRendererV2:
			return "CharsetRendererV2";
		case kCharsetRendererNES:
			return "CharsetRendererNES";
		case kCharsetRendererPCE:
			return "CharsetRendererPCE";
		case kCharsetRendererTownsV3:
			return "CharsetRendererTownsV3";
		case kCharsetRendererTownsClassic:
			return "CharsetRendererTownsClassic";
		case kCharsetRendererMac:
			return "CharsetRendererMac";
	}
	return "";
}

// The pairs must match those that setupCostumeRenderer creates. The loader is preset to the
// classic one, which the PC Engine and classic cases keep; renderer is written only inside a case.
void QuarnEngine::costumeClassNames(CostumeKind kind, const char *&renderer, const char *&loader) {
	loader = "ClassicCostumeLoader";
	switch (kind) {
		case kCostumeAkos:
			renderer = "AkosRenderer";
			loader = "AkosCostumeLoader";
			return;
		case kCostumeV0:
			renderer = "V0CostumeRenderer";
			loader = "V0CostumeLoader";
			return;
		case kCostumeNES:
			renderer = "NESCostumeRenderer";
			loader = "NESCostumeLoader";
			return;
		case kCostumePCEngine:
			renderer = "PCEngineCostumeRenderer";
			return;
		case kCostumeClassic:
			renderer = "ClassicCostumeRenderer";
			return;
	}
}

void QuarnEngine::setupCharsetRenderer(const Common::Path &macFontFile) {
	int verticalOffset;
	// The Macintosh fonts come through the interface, which may have failed to start.
	const CharsetRendererKind kind = charsetRendererKind(!macFontFile.empty() && _macGui, verticalOffset);
	delete _charset;
	// Cleared so that the member doesn't point at the deleted renderer while the new one is being
	// constructed.
	_charset = nullptr;
	switch (kind) {
		case kCharsetRendererClassic:
			_charset = new CharsetRendererClassic(this, verticalOffset);
			break;
		case kCharsetRendererV3:
			_charset = new CharsetRendererV3(this);
			break;
		case kCharsetRendererV2:
			_charset = new CharsetRendererV2(this, _language);
			break;
		case kCharsetRendererNES:
			_charset = new CharsetRendererNES(this);
			break;
		case kCharsetRendererPCE:
			_charset = new CharsetRendererPCE(this);
			break;
		case kCharsetRendererTownsV3:
			_charset = new CharsetRendererTownsV3(this);
			break;
		case kCharsetRendererTownsClassic:
			_charset = new CharsetRendererTownsClassic(this);
			break;
		case kCharsetRendererMac:
			_charset = new CharsetRendererMac(this);
			break;
	}
}

// Replaces loader and renderer as a pair, since the costume format read and the drawing code
// depend on the same kind. costumeKind returns only the five kinds handled here, so both members
// are always set again after the deletes.
void QuarnEngine::setupCostumeRenderer() {
	delete _costumeLoader;
	delete _costumeRenderer;
	switch (costumeKind()) {
		case kCostumeAkos:
			_costumeLoader = new AkosCostumeLoader(this);
			_costumeRenderer = new AkosRenderer(this);
			return;
		case kCostumeNES:
			_costumeLoader = new NESCostumeLoader(this);
			_costumeRenderer = new NESCostumeRenderer(this);
			return;
		case kCostumeV0:
			_costumeLoader = new V0CostumeLoader(this);
			_costumeRenderer = new V0CostumeRenderer(this);
			return;
		case kCostumePCEngine:
			// The PC Engine shares the classic loader and differs only in its renderer.
			_costumeLoader = new ClassicCostumeLoader(this);
			_costumeRenderer = new PCEngineCostumeRenderer(this);
			return;
		case kCostumeClassic:
			_costumeLoader = new ClassicCostumeLoader(this);
			_costumeRenderer = new ClassicCostumeRenderer(this);
			return;
	}
}

} // namespace Quarn
