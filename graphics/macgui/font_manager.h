#ifndef GRAPHICS_MACGUI_FONT_MANAGER_H
#define GRAPHICS_MACGUI_FONT_MANAGER_H

// The least font manager the toolkit needs until Macintosh fonts are read: it is always in
// built-in mode and answers every request with the big GUI font.

#include "common/language.h"
#include "common/types.h"

namespace Graphics {

class Font;

// A font request: font id, size, style bits, and the font to fall back on.
class MacFont {
public:
	MacFont(int id = 0, int size = 12, int slant = 0) : _id(id), _size(size), _slant(slant) {}
	int getId() const { return _id; }
	int getSize() const { return _size; }
	int getSlant() const { return _slant; }

private:
	int _id;
	int _size;
	int _slant;
};

class MacFontManager {
public:
	MacFontManager(uint32 mode, Common::Language language);

	const Font *getFont(const MacFont &request) const;
	const Font *getFont(const MacFont *request) const;
	uint32 getMode() const { return _mode; }
	Common::Language getLanguage() const { return _language; }
	bool hasBuiltInFonts() const { return true; }
	void forceBuiltinFonts() {}

private:
	uint32 _mode;
	Common::Language _language;
};

} // namespace Graphics

#endif
