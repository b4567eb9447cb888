/*
 * Keeps three usage fonts in global pointers and other fonts in a map keyed by lowercased name. A
 * font can be held by a usage slot, by the owned list or by both, so the code that frees one first
 * looks at the other holder. Lookups by name try the built-in names, which lead to the slots, and
 * then the map. The constructor needs an empty g_sysfont, so a second manager can be built only
 * once the first is destroyed.
 */
#include "graphics/fontman.h"

#include "common/textconsole.h"
#include "graphics/fonts/bdf.h"
#include "graphics/fonts/builtin-fonts.h"

namespace Graphics {

// The usage fonts live outside the manager object, as the rest of the program expects.
const Font *g_consoleFont = nullptr;
const Font *g_sysfont = nullptr;
const Font *g_bigGuiFont = nullptr;

namespace {

struct BuiltinName {
	const char *name;
	int usage;
};

const BuiltinName kBuiltinNames[] = {
    {"builtinConsole", FontManager::kUsageConsole},
    {"fixed5x8.bdf", FontManager::kUsageConsole},
    {"clR6x12.bdf", FontManager::kUsageGUI},
    {"helvB12.bdf", FontManager::kUsageBigGUI},
};

// The map keys and _localizedFontName both come from here, which is why removeFontName can compare
// them with a plain ==.
Common::String lowered(const Common::String &name) {
	Common::String key = name;
	key.toLowercase();
	return key;
}

} // namespace

FontManager::FontManager() {
	assert(!g_sysfont);
	g_sysfont = new BdfFont(kGuiFontData, DisposeAfterUse::NO);
	g_bigGuiFont = new BdfFont(kBigGuiFontData, DisposeAfterUse::NO);
	g_consoleFont = new BdfFont(kConsoleFontData, DisposeAfterUse::NO);
}

FontManager::~FontManager() {
	// This loop must run while the slots still point at their fonts: a font held by a slot and by
	// the list is skipped here and freed through the slot below.
	for (uint i = 0; i < _ownedFonts.size(); ++i)
		if (_ownedFonts[i] && !isUsageFont(_ownedFonts[i]))
			delete _ownedFonts[i];
	delete g_sysfont;
	g_sysfont = nullptr;
	delete g_bigGuiFont;
	g_bigGuiFont = nullptr;
	delete g_consoleFont;
	g_consoleFont = nullptr;
}

bool FontManager::isUsageFont(const Font *font) const {
	return font == g_consoleFont || font == g_sysfont || font == g_bigGuiFont;
}

const Font *FontManager::getFontByUsage(int usage) const {
	switch (usage) {
		case kUsageLocalized:
			if (_localizedFontName.empty())
				return g_bigGuiFont;
			{
				// The name is resolved again on each call, so giving it another font changes the
				// localized font too.
				FontMap::const_iterator it = _fontMap.find(_localizedFontName);
				return it != _fontMap.end() ? it->_value : g_bigGuiFont;
			}
		case kUsageConsole:
			return g_consoleFont;
		case kUsageGUI:
			return g_sysfont;
		case kUsageBigGUI:
			return g_bigGuiFont;
		default:
			return nullptr;
	}
}

const Font *FontManager::getFontByName(const Common::String &name) const {
	for (const BuiltinName &builtin : kBuiltinNames)
		if (name.equalsIgnoreCase(builtin.name))
			return getFontByUsage(builtin.usage);
	FontMap::const_iterator it = _fontMap.find(lowered(name));
	return it != _fontMap.end() ? it->_value : nullptr;
}

bool FontManager::assignFontToName(const Common::String &name, const Font *font) {
	_fontMap[lowered(name)] = font;
	// A font registered under two names enters the owned list once and is thus deleted once.
	if (!isOwned(font))
		_ownedFonts.push_back(font);
	return true;
}

bool FontManager::setLocalizedFont(const Common::String &name) {
	const Common::String key = lowered(name);
	FontMap::const_iterator it = _fontMap.find(key);
	if (it == _fontMap.end() || !it->_value)
		return false;
	_localizedFontName = key;
	return true;
}

void FontManager::removeFontName(const Common::String &name) {
	const Common::String key = lowered(name);
	FontMap::iterator it = _fontMap.find(key);
	if (it == _fontMap.end())
		return;
	const Font *font = it->_value;
	_fontMap.erase(it);

	// With one font under names a and b, removing a leaves the font alone; removing b takes it off
	// the list and deletes it, unless a usage slot still holds it.
	bool stillHasFont = false;
	for (FontMap::const_iterator i = _fontMap.begin(); i != _fontMap.end(); ++i)
		if (i->_value == font) {
			stillHasFont = true;
			break;
		}
	if (!stillHasFont) {
		// Every mapped font is owned; one that is not is left alone rather than freed twice.
		for (uint i = 0; i < _ownedFonts.size(); ++i) {
			if (_ownedFonts[i] == font) {
				_ownedFonts.remove_at(i);
				if (!isUsageFont(font))
					delete font;
				break;
			}
		}
	}
	if (_localizedFontName == key)
		_localizedFontName.clear();
}

bool FontManager::setFont(int usage, const Font *font) {
	const Font **slot;
	switch (usage) {
		case kUsageConsole:
			slot = &g_consoleFont;
			break;
		case kUsageGUI:
			slot = &g_sysfont;
			break;
		case kUsageBigGUI:
			slot = &g_bigGuiFont;
			break;
		// The localized usage has no slot and ends here; setLocalizedFont chooses that font by
		// name.
		default:
			return false;
	}
	// A font that is also registered by name stays: its name still maps to it, and the owned
	// list deletes it at the end.
	if (*slot != font && !isOwned(*slot))
		delete *slot;
	*slot = font;
	return true;
}

bool FontManager::isOwned(const Font *font) const {
	for (uint i = 0; i < _ownedFonts.size(); ++i)
		if (_ownedFonts[i] == font)
			return true;
	return false;
}

void FontManager::deleteFontIfUnowned(const Font *font) {
	if (!font || isUsageFont(font) || isOwned(font))
		return;
	delete font;
}

} // namespace Graphics
