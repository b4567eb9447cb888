// The resources a theme brings besides draw data: the fonts of its text data (with their cache
// files and the fonts of other languages), its bitmaps and its mouse cursor.
#include "common/config-manager.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/system.h"
#include "common/text-to-speech.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "graphics/cursorman.h"
#include "graphics/fontman.h"
#include "graphics/fonts/bdf.h"
#include "graphics/svg.h"
#include "gui/theme-engine.h"
#include "image/bmp.h"

namespace GUI {

namespace {

// Pairs a code, searched for as plain text, with one language it stands for. A code may fill
// several rows.
struct LanguageCode {
	const char *code;
	Common::Language language;
};

// parseLanguageCodes walks these rows in order. The three "zh" rows make one "zh" in a theme cover
// Chinese and both of its written forms.
const LanguageCode kLanguageCodes[] = {
    {"ja", Common::kLangJapanese},
    {"ko", Common::kLangKorean},
    {"zh", Common::kLangChinese},
    {"zh", Common::kLangChineseSimplified},
    {"zh", Common::kLangChineseTraditional},
};

// Scaled sizes of bitmaps: a single-precision product, truncated toward zero.
int scaleSize(int v, float factor) {
	// 15 at a factor of 1.5 is 22.5 and gives 22; 1 at 0.5 gives 0, which addBitmap refuses for
	// scalable images.
	return (int)((float)v * factor);
}

// The name a font scaled to a pixel size is kept under: every theme load at the same size
// finds it again instead of scaling once more.
Common::String sizedFontName(const Common::String &name, int pointSize) {
	// "a.bdf" at size 18 becomes "a.bdf@18". The unscaled font stays registered under the plain
	// file name, so the two never replace each other.
	return Common::String::format("%s@%d", name.c_str(), pointSize);
}

// Writes a font's cache file below the system's font cache folder; false when it cannot. A
// system without such a folder keeps no caches, which is no failure.
bool writeFontCache(const Graphics::BdfFont &font, const Common::String &cacheName) {
	const Common::Path folder = g_system ? g_system->getFontCacheFolder() : Common::Path();
	if (folder.empty())
		return true;
	// The name comes from the theme: it must stay below the folder.
	Common::Path target;
	if (!folder.joinChecked(Common::Path(cacheName), target))
		return false;
	// Creates the folders the name passes through, leaving out the last component, which is the
	// file itself: "x/y/a.fcc" makes x, then x/y. Parents come first, because each folder is
	// created inside the one before it.
	const Common::StringArray parts = Common::Path(cacheName).splitComponents();
	Common::Path dir = folder;
	for (uint i = 0; i + 1 < parts.size(); ++i) {
		dir = dir.join(parts[i]);
		const Common::FSNode node(dir);
		if (!node.exists() && !node.createDirectory())
			return false;
	}
	return Graphics::BdfFont::cacheFontData(font, target);
}

} // namespace

// --- fonts ---

Common::String ThemeEngine::getFontCacheFilename(const Common::String &file) {
	// Searches from the end for the last dot, keeps the text up to and including it and adds the
	// new extension: "helvb12.bdf" gives "helvb12.fcc". A name without a dot gives an empty
	// string, which loadFontFromThemeFiles takes to mean that the font has no cache file.
	for (int i = (int)file.size() - 1; i >= 0; --i)
		if (file[i] == '.')
			return Common::String(file.c_str(), i + 1) + "fcc";
	return Common::String();
}

// Tests whether the text contains each code, so separators don't matter and the result follows the
// table's order, not the text's. "ko, ja" gives Japanese, then Korean; a text with no known code
// gives an empty array.
Common::Array<Common::Language> ThemeEngine::parseLanguageCodes(const Common::String &text) {
	Common::Array<Common::Language> langs;
	for (const LanguageCode &row : kLanguageCodes)
		if (text.contains(row.code))
			langs.push_back(row.language);
	return langs;
}

// Fills one text slot. With a language given, the key is a condition: a key that doesn't apply
// leaves the slot alone and still returns true, so false means a bad slot number or a font that
// could not be loaded. An empty language makes the load unconditional and replaces whatever the
// slot held.
bool ThemeEngine::loadFont(TextData textId, const Common::String &language, const Common::String &file,
                           const Common::String &scalableFile, int pointSize) {
	if (textId < 0 || textId >= kTextDataMAX)
		return false;
	if (!language.empty()) {
		// The first language key that matches the GUI's language wins.
		if (!TransMan.currentLanguageCode().matchString(language.c_str(), true) || _texts[textId])
			return true;
	}

	delete _texts[textId];
	_texts[textId] = new TextDrawData{nullptr};
	// The word "default" is no file name: the slot borrows the engine's own _font and nothing is
	// searched or scaled.
	if (file == "default") {
		_texts[textId]->_fontPtr = _font;
		return true;
	}

	const Graphics::Font *font = loadAndRegisterFont(file, scalableFile, pointSize, textId == kTextDataDefault);
	if (font) {
		_texts[textId]->_fontPtr = font;
		return true;
	}

	warning("Couldn't load font '%s'/'%s'", file.c_str(), scalableFile.empty() ? "(none)" : scalableFile.c_str());
	// After a failed load the interface and the speech both switch to English, so that the spoken
	// language stays in step with the displayed one.
	TransMan.setLanguage("en");
	Common::TextToSpeechManager *tts = _system ? _system->getTextToSpeechManager() : nullptr;
	if (tts)
		tts->setSpeechLanguage("en");
	// Emptying the slot matters beyond freeing it: a null entry is how the language test above
	// recognises a slot that is still open.
	delete _texts[textId];
	_texts[textId] = nullptr;
	return false;
}

// Gets the font by file name, then swaps it for a copy scaled to pointSize if it is a BDF font of
// another size and the setting allows scaling. Null means the file could not be loaded or the
// scaling failed.
const Graphics::Font *ThemeEngine::loadAndRegisterFont(const Common::String &file, const Common::String &scalableFile,
                                                       int pointSize, bool makeLocalizedFont) {
	(void)scalableFile;
	// Fonts load whether or not a translation is active: the GUI stays in its language.
	Common::String name;
	const Graphics::Font *font = loadFontFromThemeFiles(file, name);
	if (!font)
		return nullptr;

	Graphics::FontManager &fonts = FontMan;
	Common::String registered = name;
	if (!ConfMan.getBool(Settings::kGuiDisableFixedFontScaling)) {
		// The cast gives null for other kinds of font, which are then used at their own size.
		const Graphics::BdfFont *bdf = dynamic_cast<const Graphics::BdfFont *>(font);
		if (bdf && bdf->getFontSize() != pointSize) {
			registered = sizedFontName(name, pointSize);
			const Graphics::Font *sized = fonts.getFontByName(registered);
			if (!sized) {
				sized = Graphics::BdfFont::scaleFont(bdf, pointSize);
				if (!sized)
					return nullptr;
				// Registering comes before setLocalizedFont, which is given the name and not the
				// font.
				fonts.assignFontToName(registered, sized);
			}
			font = sized;
		}
	}
	if (makeLocalizedFont)
		fonts.setLocalizedFont(registered);
	return font;
}

// Looks in the font manager first, then in the theme files. The name is set on entry, so it holds
// the plain file name even when no font is found.
const Graphics::Font *ThemeEngine::loadFontFromThemeFiles(const Common::String &file, Common::String &name) {
	name = file;
	Graphics::FontManager &fonts = FontMan;
	if (const Graphics::Font *known = fonts.getFontByName(file))
		return known;

	// The cache file is listed ahead of the font file, so it is tried first. If it cannot be read,
	// the loop goes on to the font file.
	const Common::String cacheName = getFontCacheFilename(file);
	Common::ArchiveMemberList members;
	if (!cacheName.empty())
		_themeFiles.listMatchingMembers(members, Common::Path(cacheName));
	_themeFiles.listMatchingMembers(members, Common::Path(file));

	Graphics::BdfFont *font = nullptr;
	for (Common::ArchiveMemberList::const_iterator i = members.begin(); i != members.end() && !font; ++i) {
		Common::SeekableReadStream *stream = (*i)->createReadStream();
		if (!stream)
			continue;
		// The member's path decides which reader is used, since both kinds share one list. A font
		// read from its source also writes the cache; a failed write only warns, and the font is
		// still used.
		if (!cacheName.empty() && (*i)->getPathInArchive().equalsIgnoreCase(Common::Path(cacheName))) {
			font = Graphics::BdfFont::loadFromCache(*stream);
		} else {
			font = Graphics::BdfFont::loadFont(*stream);
			if (font && !cacheName.empty() && !writeFontCache(*font, cacheName))
				warning("Couldn't create cache file for font '%s'", file.c_str());
		}
		delete stream;
	}
	// The font manager keeps it, so that the next theme load starts from it.
	if (font)
		fonts.assignFontToName(name, font);
	return font;
}

// Finds the first record that lists the language and loads its font into the kTextDataExtraLang
// slot. The style picks which of the record's files and sizes is used, not which slot is filled.
// Without a matching record it returns false and keeps the slot as it was.
bool ThemeEngine::loadExtraFont(FontStyle style, Common::Language language) {
	if (style > kFontStyleLangExtra)
		return false;
	const LangExtraFont *record = nullptr;
	for (uint i = 0; i < _langExtraFonts.size() && !record; ++i)
		for (uint j = 0; j < _langExtraFonts[i]._langs.size(); ++j)
			if (_langExtraFonts[i]._langs[j] == language) {
				record = &_langExtraFonts[i];
				break;
			}
	if (!record)
		return false;

	const TextData text = textDataOf(style);
	// Copied: loading may grow the table the record lives in.
	const Common::String file = record->_fontFiles[text], scalable = record->_scalableFontFiles[text];
	const int size = record->_fontSizes[text];
	// The empty language skips loadFont's condition, so an extra font loaded earlier is replaced.
	return loadFont(kTextDataExtraLang, Common::String(), file, scalable, size);
}

// Setting the slot to null lets this be called twice in a row, as deleting null does nothing.
void ThemeEngine::unloadExtraFont() {
	delete _texts[kTextDataExtraLang];
	_texts[kTextDataExtraLang] = nullptr;
}

// --- bitmaps ---

Common::SharedPtr<Graphics::ManagedSurface> ThemeEngine::getBitmap(const Common::String &filename) const {
	ImagesMap::const_iterator it = _bitmaps.find(filename);
	return it == _bitmaps.end() ? Common::SharedPtr<Graphics::ManagedSurface>() : it->_value;
}

// Stores the image under filename even when its pixels come from scalableFile, so later lookups
// use one name. A name already present returns true without reading anything. Width and height
// count only for a scalable image.
bool ThemeEngine::addBitmap(const Common::String &filename, const Common::String &scalableFile, int width, int height) {
	if (getBitmap(filename))
		return true;

	Common::ArchiveMemberList members;
	if (!scalableFile.empty()) {
		const int w = scaleSize(width, _scaleFactor), h = scaleSize(height, _scaleFactor);
		if (w <= 0 || h <= 0)
			return false;
		_themeFiles.listMatchingMembers(members, Common::Path(scalableFile));
		// The first member that opens decides the result: if its image is unreadable, the
		// remaining matches are not tried.
		for (Common::ArchiveMemberList::const_iterator i = members.begin(); i != members.end(); ++i) {
			Common::SeekableReadStream *stream = (*i)->createReadStream();
			if (!stream)
				continue;
			Graphics::SVGBitmap *image = new Graphics::SVGBitmap(stream, w, h);
			delete stream;
			// An unreadable image has no pixels: nothing to draw with.
			if (!image->getPixels()) {
				delete image;
				return false;
			}
			_bitmaps[filename] = Common::SharedPtr<Graphics::ManagedSurface>(image);
			return true;
		}
		return false;
	}

	// No PNG reader is built in; such a bitmap needs a scalable file beside it.
	if (filename.hasSuffix(".png"))
		return false;

	_themeFiles.listMatchingMembers(members, Common::Path(filename));
	// Declared outside the loop because picture points to a surface the decoder owns; it must live
	// until convertFrom has copied the pixels.
	Image::BitmapDecoder decoder;
	const Graphics::Surface *picture = nullptr;
	for (Common::ArchiveMemberList::const_iterator i = members.begin(); i != members.end() && !picture; ++i) {
		Common::SeekableReadStream *stream = (*i)->createReadStream();
		if (!stream)
			continue;
		if (decoder.loadStream(*stream))
			picture = decoder.getSurface();
		delete stream;
	}
	// Pictures with one byte per pixel are refused; the others are converted to the overlay's
	// format.
	if (!picture || picture->format.bytesPerPixel == 1)
		return false;

	Graphics::ManagedSurface *surface = new Graphics::ManagedSurface();
	surface->convertFrom(*picture, _overlayFormat);
	if (_scaleFactor != 1.0f) {
		Graphics::ManagedSurface *scaled = surface->scale((int16)scaleSize(surface->w, _scaleFactor),
		                                                  (int16)scaleSize(surface->h, _scaleFactor), false);
		delete surface;
		surface = scaled;
	}
	// Opaque magenta (255, 0, 255) marks transparent pixels. It is set last because scaling yields
	// a new surface, and it is computed in the overlay format so that it compares equal to
	// converted pixels.
	surface->_transColor = _overlayFormat.ARGBToColor(255, 255, 0, 255);
	surface->_hasTransColor = true;
	_bitmaps[filename] = Common::SharedPtr<Graphics::ManagedSurface>(surface);
	return true;
}

// --- the cursor ---

bool ThemeEngine::createCursor(const Common::String &filename, int hotspotX, int hotspotY, int type) {
	// The bitmap must have been added before. The slot is written only once the cursor is
	// complete, so a failure leaves the earlier cursor in place.
	const Common::SharedPtr<Graphics::ManagedSurface> bitmap = getBitmap(filename);
	if (!bitmap || type < 0 || type > 1)
		return false;
	ThemeCursor &slot = _cursors[type];

	if (_system->hasFeature(OSystem::kFeatureCursorInOverlayFormat)) {
		slot.hotspotX = hotspotX;
		slot.hotspotY = hotspotY;
		slot.surface = bitmap;
		_useCursor = true;
		return true;
	}
	// A system with neither feature gets no theme cursor. That counts as success, and _useCursor
	// is not touched.
	if (!_system->hasFeature(OSystem::kFeatureCursorPalette))
		return true;

	// A palette-indexed copy: index 255 is transparent, the colours take 0 to 254.
	const Graphics::ManagedSurface &src = *bitmap;
	Graphics::ManagedSurface *cursor =
	    new Graphics::ManagedSurface(src.w, src.h, Graphics::PixelFormat::createFormatCLUT8());
	// Filling with 255 first lets the loop simply skip transparent pixels.
	cursor->clear(255);
	cursor->_transColor = 255;
	cursor->_hasTransColor = true;

	Common::HashMap<uint32, int> indexes;
	byte palette[256 * 3];
	int count = 0;
	const bool hasAlpha = src.format.aLoss < 8;
	for (int y = 0; y < src.h; ++y) {
		for (int x = 0; x < src.w; ++x) {
			const uint32 pixel = src.getPixel(x, y);
			if (src._hasTransColor && pixel == src._transColor)
				continue;
			uint8 a, r, g, b;
			src.format.colorToARGB(pixel, a, r, g, b);
			// Alpha is cut at half: 127 counts as transparent, 128 as solid.
			if (hasAlpha && !(a & 0x80))
				continue;
			// Alpha is left out of the key, so pixels that differ only in alpha share an index.
			// Red 255, green 128, blue 0 gives 0xFF8000.
			const uint32 key = (uint32)r << 16 | (uint32)g << 8 | b;
			Common::HashMap<uint32, int>::const_iterator known = indexes.find(key);
			int index;
			if (known != indexes.end()) {
				index = known->_value;
			} else {
				// Indexes 0 to 254 are taken at this point; another colour would need 255, which
				// marks transparency.
				if (count == 255) {
					warning("Cursor contains too many colors (%d, but only %d are allowed)", 255, 255);
					delete cursor;
					return false;
				}
				index = count++;
				indexes[key] = index;
				palette[index * 3] = r;
				palette[index * 3 + 1] = g;
				palette[index * 3 + 2] = b;
			}
			cursor->setPixel(x, y, (uint32)index);
		}
	}
	if (count)
		cursor->setPalette(palette, 0, count);

	slot.hotspotX = hotspotX;
	slot.hotspotY = hotspotY;
	slot.surface = Common::SharedPtr<Graphics::ManagedSurface>(cursor);
	_useCursor = true;
	return true;
}

namespace {

// The cursor's palette as the cursor manager takes it: every entry from 0.
uint grabCursorPalette(const Graphics::ManagedSurface &surface, byte *palette) {
	// _palette is dereferenced here, so the caller tests hasPalette first. The buffer needs three
	// bytes per entry.
	const uint count = surface._palette->size();
	surface.grabPalette(palette, 0, count);
	return count;
}

} // namespace

// Hands the active cursor to the cursor manager, as a new entry or in place of the current one.
// setUpCursor pushes; setActiveCursor replaces, so switching between cursors doesn't pile up
// entries.
void ThemeEngine::passActiveCursor(bool push) {
	const ThemeCursor &cursor = _cursors[_activeCursor];
	if (!cursor.surface)
		return;
	Graphics::CursorManager &cursors = CursorMan;
	if (cursor.surface->hasPalette()) {
		byte palette[256 * 3];
		const uint count = grabCursorPalette(*cursor.surface, palette);
		if (push)
			cursors.pushCursorPalette(palette, 0, count);
		else
			cursors.replaceCursorPalette(palette, 0, count);
	}
	const Graphics::Surface &image = cursor.surface->rawSurface();
	if (push)
		cursors.pushCursor(image, cursor.hotspotX, cursor.hotspotY, cursor.surface->_transColor);
	else
		cursors.replaceCursor(image, cursor.hotspotX, cursor.hotspotY, cursor.surface->_transColor);
}

void ThemeEngine::setUpCursor() {
	if (!_cursors[_activeCursor].surface)
		return;
	passActiveCursor(true);
	CursorMan.showMouse(true);
}

void ThemeEngine::setActiveCursor(int type) {
	if (type < 0 || type > 1)
		return;
	if (!_cursors[type].surface) {
		// Type 1 falls back to cursor 0 when the theme defines no second cursor. Otherwise a
		// missing cursor leaves the active one unchanged.
		if (type == 1 && _cursors[0].surface)
			type = 0;
		else
			return;
	}
	_activeCursor = type;
	if (_useCursor)
		passActiveCursor(false);
}

} // namespace GUI
