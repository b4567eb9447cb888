#ifndef GRAPHICS_MACGUI_FONT_MANAGER_H
#define GRAPHICS_MACGUI_FONT_MANAGER_H

// The toolkit's registry of Macintosh fonts: the classic font ids and names, the bitmap
// fonts of "classicmacfonts.dat" and of a game's resource fork, sizes and styles built by
// scaling and cached, and Windows raster fonts. Without Macintosh fonts every request ends
// at its fallback, the program's big GUI font.

#include "common/archive.h"
#include "common/array.h"
#include "common/encoding.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/language.h"
#include "common/path.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/fonts/macfont.h"

namespace Common {
class MacResManager;
class SeekableReadStream;
} // namespace Common

namespace Graphics {

class Font;

enum { kMacFontRegular = 0 };

// A font request and, once registered, a registry entry.
class MacFont {
public:
	MacFont(int id = 0, int size = 12, int slant = 0);

	void setName(const Common::String &name) { _name = name; }
	void setFallback(const Font *font, const Common::String &name) {
		_fallback = font;
		_fallbackName = name;
	}
	void setFont(const Font *font, bool truetype) {
		_font = font;
		_truetype = truetype;
	}

	int _id;
	int _size;
	int _slant;
	bool _truetype;
	Common::String _name;
	const Font *_fallback;
	Common::String _fallbackName;
	bool _generated;
	const Font *_font;
};

struct FontInfo {
	Common::Language lang = Common::kLangUnknown;
	Common::CodePage encoding = Common::kCodePageInvalid;
	int aliasForId = -1;
	Common::String name;
};

struct TTFFontEntry {
	const char *name;
	uint16 idOffset;
};

class MacFontManager {
public:
	MacFontManager(uint32 mode, Common::Language language);
	~MacFontManager();
	MacFontManager(const MacFontManager &) = delete;
	MacFontManager &operator=(const MacFontManager &) = delete;

	void loadFonts();
	void loadFonts(const Common::Path &path);
	// A MacBinary file; the stream becomes the manager's.
	void loadFonts(Common::SeekableReadStream *stream);
	void loadFonts(Common::MacResManager *fontFile);
	void loadFontsBDF();
	void loadWindowsFont(const Common::Path &path);
	void forceBuiltinFonts() { _builtInFonts = true; }

	int registerFontName(const Common::String &name, int preferredId = -1);
	int registerTTFFont(const TTFFontEntry *list);

	// Updates the request in place: its alias id, its registry name, and the fallback's id
	// when nothing else is found.
	const Font *getFont(MacFont &request);
	const Font *getFont(MacFont *request) { return getFont(*request); }

	Common::String getFontName(uint16 id);
	Common::String getFontName(uint16 id, int size, int slant = kMacFontRegular);
	Common::String getFontName(const MacFont &font);
	int getFontIdByName(const Common::String &name) const;
	Common::CodePage getFontEncoding(uint16 id) const;
	Common::Language getFontLanguage(uint16 id) const;
	int getFontAliasForId(uint16 id) const;
	int getFamilyId(int id, int slant) const;

	bool hasBuiltInFonts() const { return _builtInFonts; }
	const Common::Array<MacFontFamily *> &getFontFamilies() const { return _fontFamilies; }
	void printFontRegistry(int debugLevel, uint32 channel) const;

	static Common::String cleanFontName(const Common::String &name);
	static int familySlantFromName(const Common::String &name);
	static int parseSlantFromName(const Common::String &text);
	static int parseFontSlant(const Common::String &slant);
	static Common::String slantToName(int slant);

private:
	void addFontInfo(int id, Common::Language lang, Common::CodePage encoding, int alias, const Common::String &name);
	// Null, with the warning and built-in mode, when the file is missing.
	Common::Archive *openBundle(Common::ArchiveMemberList &members);
	void loadFamily(Common::MacResManager &fork, const Common::String &name, Common::SeekableReadStream &stream);
	void registerFont(MacFont *record);
	// The entry an id stands for, id updated along the way; null when an id is unknown.
	const FontInfo *followAliases(uint16 &id) const;
	const MacFont *findSource(const Common::String &name) const;
	void generateFontSubstitute(MacFont &request);
	void generateFont(MacFont &toFont, const MacFont &fromFont);

	bool _builtInFonts;
	bool _japaneseFontsLoaded;
	uint32 _mode;
	Common::Language _language;
	Common::HashMap<int, FontInfo *> _fontInfo;
	Common::HashMap<Common::String, int> _fontIds;
	Common::HashMap<Common::String, MacFont *> _fontRegistry;
	Common::HashMap<Common::String, Font *> _winFontRegistry;
	Common::Array<MacFontFamily *> _fontFamilies;
};

} // namespace Graphics

#endif
