#ifndef GRAPHICS_FONTMAN_H
#define GRAPHICS_FONTMAN_H

#include "common/singleton.h"

namespace Graphics {

class Font;

// The registry of fonts by usage. Until font files are loaded every usage is served by the
// built-in font.
class FontManager : public Common::Singleton<FontManager> {
public:
	enum FontUsage { kLocalizedFont = 0, kConsoleFont = 1, kGUIFont = 2, kBigGUIFont = 3 };
	const Font *getFontByUsage(FontUsage usage) const;
};

} // namespace Graphics

#define FontMan Graphics::FontManager::instance()

#endif
