#include "graphics/macgui/font_manager.h"

#include "graphics/fontman.h"

namespace Graphics {

MacFontManager::MacFontManager(uint32 mode, Common::Language language) : _mode(mode), _language(language) {}

const Font *MacFontManager::getFont(const MacFont & /*request*/) const {
	return FontMan.getFontByUsage(FontManager::kUsageBigGUI);
}

const Font *MacFontManager::getFont(const MacFont *request) const {
	return getFont(request ? *request : MacFont());
}

} // namespace Graphics
