#ifndef GRAPHICS_FONTMAN_H
#define GRAPHICS_FONTMAN_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/singleton.h"
#include "common/str.h"

namespace Graphics {

class Font;

// The registry of fonts: the three built-in fonts by usage, and fonts registered by name
// (names compared without regard to case). Every font it is given becomes its own.
class FontManager : public Common::Singleton<FontManager> {
public:
	enum FontUsage { kUsageLocalized = 0, kUsageConsole = 1, kUsageGUI = 2, kUsageBigGUI = 3 };

	FontManager();
	~FontManager() override;

	// Null for an unknown usage; the localized usage is the big GUI font while none is set.
	const Font *getFontByUsage(int usage) const;
	// The built-in names win over registered fonts.
	const Font *getFontByName(const Common::String &name) const;
	bool assignFontToName(const Common::String &name, const Font *font);
	bool setLocalizedFont(const Common::String &name);
	void removeFontName(const Common::String &name);
	// Replaces (and deletes) the font of usage 1 to 3.
	bool setFont(int usage, const Font *font);
	void deleteFontIfUnowned(const Font *font);

private:
	bool isUsageFont(const Font *font) const;
	bool isOwned(const Font *font) const;

	typedef Common::HashMap<Common::String, const Font *> FontMap;
	FontMap _fontMap;
	Common::Array<const Font *> _ownedFonts;
	Common::String _localizedFontName;
};

} // namespace Graphics

#define FontMan Graphics::FontManager::instance()

#endif
