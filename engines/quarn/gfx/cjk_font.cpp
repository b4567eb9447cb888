// The double-byte fonts of the Japanese, Korean and Chinese releases: loaded once at start-up
// from the game's font files, a ROM font or the game's own charset 5, and the glyph of a
// double-byte character found in them. Every glyph handed out lies whole inside its font.

#include "common/debug.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"
#include "graphics/sjis.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Quarn {

namespace {

enum {
	// 25 rows of 94 glyphs, for lead bytes 0xB0 to 0xC8.
	kKoreanGlyphs = 2350,
	// 87 rows of 94 glyphs, for lead bytes 0xA1 to 0xF7.
	kChineseGlyphs = 8178,
	kRawJapaneseBuffer = 48000, // the Sega CD's and the Japanese Atlantis's glyphs from charset 5
	kRawJapaneseGlyphBytes = 32,
	kRawJapaneseCharsetHeader = 14,
	// Serves only as the limit for a warning; the copy itself is bounded by kRawJapaneseBuffer.
	kMaxRawJpCharNum = 48045
};

// Rows are padded to whole bytes, so a 12 x 12 glyph takes 2 * 12 = 24.
uint32 glyphBytes(int width, int height) {
	return (uint32)((width + 7) / 8) * (uint32)height;
}

// Reads a font file's glyphs after its header; false when the file is not there. A file too
// short for its glyphs is refused with a warning.
bool readFontFile(QuarnEngine &vm, const char *name, uint32 headerSize, uint32 glyphs,
                  QuarnEngine::KoreanFontSet &set) {
	std::unique_ptr<BaseQuarnFile> file(vm.instantiateFile());
	if (!file || !vm.openFile(*file, Common::Path(name)))
		return false;
	// headerSize has to lie between 2 and 4: the buffer holds 4 bytes, and the last two read are
	// the width and the height.
	byte header[4] = {};
	if (file->read(header, headerSize) != headerSize) {
		warning("%s holds no font header", name);
		return false;
	}
	set.shadow = headerSize == 4 ? header[1] : 0;
	set.width = header[headerSize - 2];
	set.height = header[headerSize - 1];
	// At 16 x 16 the 2350 Korean glyphs need 75200 bytes. A width or height of 0 makes the size 0
	// and is refused too.
	const uint32 size = glyphs * glyphBytes(set.width, set.height);
	const int64 have = file->size() - (int64)headerSize;
	if (!size || have < (int64)size) {
		warning("%s holds %lld bytes of glyphs, %u needed for its %u glyphs of %d x %d", name, (long long)have, size,
		        glyphs, set.width, set.height);
		return false;
	}
	set.glyphs.resize(size);
	if (file->read(set.glyphs.data(), size) != size) {
		warning("%s could not be read", name);
		// An empty glyph array is how selectKoreanFontSet() recognises a set that is not there.
		set.glyphs.clear();
		return false;
	}
	return true;
}

} // namespace

// Resets the font state, then takes the first branch that fits language, platform and game. When
// none fits, CJK mode stays off and text is drawn with the charsets alone.
void QuarnEngine::loadCJKFont() {
	_newLineCharacter = 0;
	_useCJKMode = _useMultiFont = false;
	_textSurfaceMultiplier = 1;
	_2byteFontPtr = nullptr;
	_2byteGlyphCount = 0;
	delete _cjkFont;
	_cjkFont = nullptr;

	if (_language == Common::kLangKorean) {
		loadKoreanFonts();
		return;
	}
	const Common::Platform platform = _game.platform;
	if (platform == Common::kPlatformFMTowns && _game.version <= 5 && _language == Common::kLangJapanese) {
		_cjkFont = Graphics::FontSJIS::createFont(platform);
		if (!_cjkFont)
			error("QUARN::Font: Could not open file 'FMT_FNT.ROM'");
		// Text is drawn at twice the game's resolution, which printChar() allows for. No font
		// pointer is set, because the ROM font draws the characters itself.
		_textSurfaceMultiplier = 2;
		_useCJKMode = true;
		return;
	}
	if (_game.id == GID_LOOM && platform == Common::kPlatformPCEngine && _language == Common::kLangJapanese) {
		_cjkFont = Graphics::FontSJIS::createFont(platform);
		if (!_cjkFont)
			error("QUARN::Font: Could not open file 'pce.cdbios'");
		_cjkFont->setDrawingMode(2);
		_2byteWidth = _2byteHeight = 12;
		_useCJKMode = true;
		return;
	}
	if (_language == Common::kLangJapanese &&
	    ((_game.id == GID_MONKEY && platform == Common::kPlatformSegaCD) ||
	     (_game.id == GID_ATLANTIS && (platform == Common::kPlatformDOS || platform == Common::kPlatformMacintosh)))) {
		_useCJKMode = true;
		_newLineCharacter = '_';
		_2byteWidth = _2byteHeight = 16;
		// The glyphs come from charset 5 on first use.
		_2byteFontData.resize(kRawJapaneseBuffer);
		// Glyphs that charset 5 does not reach stay blank. On a second call resize() would keep
		// the old contents, so they are cleared explicitly.
		memset(_2byteFontData.data(), 0, kRawJapaneseBuffer);
		_rawJapaneseCopied = false;
		_2byteFontPtr = _2byteFontData.data();
		// 48000 / 32 = 1500, so glyphs 0 to 1499 can be asked for.
		_2byteGlyphCount = kRawJapaneseBuffer / kRawJapaneseGlyphBytes;
		return;
	}
	if (_language == Common::kLangChineseSimplified && _game.version >= 3) {
		// The ids are stored as bytes for memchr. From version 3 on, a game outside this list ends
		// with an error; below it, CJK mode simply stays off.
		static const byte withFont[] = {GID_FT,     GID_INDY3,   GID_ATLANTIS, GID_LOOM,
		                                GID_MONKEY, GID_MONKEY2, GID_TENTACLE};
		if (!memchr(withFont, _game.id, sizeof(withFont)))
			error("QUARN::Font: Could not load any font");
		debug(2, "Loading CJK Font");
		const uint32 size = kChineseGlyphs * glyphBytes(12, 12);
		bool opened = false, read = false;
		{
			// The file is closed before a fatal error ends the game.
			std::unique_ptr<BaseQuarnFile> file(instantiateFile());
			opened = file && openFile(*file, Common::Path("chinese_gb16x12.fnt"));
			if (opened) {
				_2byteFontData.resize(size);
				// The file has no header: its glyphs start at byte 0 and take 8178 * 24 = 196272
				// bytes.
				read = file->size() >= (int64)size && file->read(_2byteFontData.data(), size) == size;
			}
		}
		if (!opened)
			error("QUARN::Font: Could not open %s", "chinese_gb16x12.fnt");
		if (!read)
			error("QUARN::Font: %s holds fewer than its %d glyphs", "chinese_gb16x12.fnt", (int)kChineseGlyphs);
		_useCJKMode = true;
		_newLineCharacter = '!';
		_2byteWidth = _2byteHeight = 12;
		_2byteFontPtr = _2byteFontData.data();
		_2byteGlyphCount = kChineseGlyphs;
	}
}

// Tries the numbered fonts first and falls back on the single korean.fnt when none of them loads;
// if that fails as well, the game ends.
void QuarnEngine::loadKoreanFonts() {
	_useCJKMode = true;
	_useMultiFont = true;
	debug("Loading Korean Multi Font System");
	_numLoadedFont = 0;
	_2byteFontPtr = nullptr;
	for (int i = 0; i < 20; ++i) {
		KoreanFontSet &set = _koreanFontSets[i];
		// Drops what an earlier load left, so that a missing file leaves an empty set. Gaps in the
		// numbering are allowed.
		set = KoreanFontSet();
		const Common::String name = Common::String::format("korean%02d.fnt", i);
		if (!readFontFile(*this, name.c_str(), 4, kKoreanGlyphs, set))
			continue;
		++_numLoadedFont;
		warning("#%d, size %d, height =%d", i, (int)set.glyphs.size(), set.height);
		// The first set found is current until a charset is selected. The pointer leads into the
		// set's own array, which must not be resized while in use.
		if (!_2byteFontPtr) {
			_2byteFontPtr = set.glyphs.data();
			_2byteGlyphCount = kKoreanGlyphs;
			_2byteWidth = set.width;
			_2byteHeight = set.height;
			_2byteShadow = set.shadow;
		}
	}
	if (_numLoadedFont) {
		debug("%d fonts are loaded", _numLoadedFont);
		return;
	}
	warning("Cannot load any font for multi font");
	// This makes selectKoreanFontSet() return at once, so the single font stays selected for every
	// charset.
	_useMultiFont = false;
	debug("Loading Korean Single Font System");
	KoreanFontSet single;
	if (!readFontFile(*this, "korean.fnt", 4, kKoreanGlyphs, single))
		error("Couldn't load any font: %s", "korean.fnt");
	single.shadow = 0;
	// The glyphs move into the engine before the local set is destroyed; the pointer is taken
	// after the swap for that reason.
	_2byteFontData.swap(single.glyphs);
	_2byteFontPtr = _2byteFontData.data();
	_2byteGlyphCount = kKoreanGlyphs;
	_2byteWidth = single.width;
	_2byteHeight = single.height;
}

// Pointer, count and size change together, since get2byteCharPtr() computes offsets from all of
// them.
void QuarnEngine::selectKoreanFontSet(int charset, int fontHeight) {
	if (!_useMultiFont || !_numLoadedFont)
		return;
	// Charset 6 shares the font of charset 0.
	int id = charset == 6 ? 0 : charset;
	if (id < 0 || id >= 20 || _koreanFontSets[id].glyphs.empty()) {
		debug(7, "Cannot find matching font set for charset #%d, use nearest font set", charset);
		int best = -1;
		for (int i = 0; i < 20; ++i) {
			if (_koreanFontSets[i].glyphs.empty())
				continue;
			// The nearest height wins and a tie goes to the higher number: for a height of 14,
			// with set 1 at 12 and set 3 at 16, set 3 is taken.
			if (best < 0 ||
			    abs(_koreanFontSets[i].height - fontHeight) <= abs(_koreanFontSets[best].height - fontHeight))
				best = i;
		}
		debug(7, "Found #%d", best);
		// best is no longer -1 here, because a nonzero _numLoadedFont means that at least one set
		// has glyphs.
		id = best;
	}
	const KoreanFontSet &set = _koreanFontSets[id];
	_2byteFontPtr = set.glyphs.data();
	_2byteGlyphCount = kKoreanGlyphs;
	_2byteWidth = set.width;
	_2byteHeight = set.height;
	_2byteShadow = set.shadow;
}

// The lead byte is the low byte of idx and the trail byte the high one. Null means there is no
// glyph to copy from, which for the ROM fonts is the normal answer.
const byte *QuarnEngine::get2byteCharPtr(int idx) {
	const int lead = idx & 0xFF, trail = (idx >> 8) & 0xFF;
	int glyph = 0;
	switch (_language) {
		case Common::kLangKorean:
			// Lead 0xB0 with trail 0xA1 is glyph 0; lead 0xB1 with trail 0xA2 is 94 + 1 = 95.
			glyph = (lead - 0xB0) * 94 + (trail - 0xA1);
			break;
		case Common::kLangChineseSimplified:
			glyph = (lead - 0xA1) * 94 + (trail - 0xA1);
			break;
		default:
			if (_game.platform == Common::kPlatformFMTowns || _game.platform == Common::kPlatformPCEngine)
				return nullptr;
			if (_language != Common::kLangJapanese || _2byteFontData.size() != kRawJapaneseBuffer)
				break;
			// Copied once after each loadCJKFont(), on the first character asked for.
			if (!_rawJapaneseCopied) {
				_rawJapaneseCopied = true;
				const byte *charset = getResourceAddress(rtCharset, 5);
				if (!charset)
					error("QuarnEngine::get2byteCharPtr: charset %d not found", 5);
				uint32 size = (uint32)getResourceSize(rtCharset, 5);
				if (size > kMaxRawJpCharNum)
					warning("get2byteCharPtr: charset 5 holds %u bytes, more than the %d of its glyphs", size,
					        (int)kMaxRawJpCharNum);
				const uint32 bytes = size > kRawJapaneseCharsetHeader ? size - kRawJapaneseCharsetHeader : 0;
				// Only whole glyphs are copied: a charset of 40030 bytes has 40016 after its
				// header, which makes 1250 glyphs and leaves out the last 16 bytes.
				const uint32 whole = MIN<uint32>(bytes, kRawJapaneseBuffer) / kRawJapaneseGlyphBytes;
				memcpy(_2byteFontData.data(), charset + kRawJapaneseCharsetHeader, whole * kRawJapaneseGlyphBytes);
			}
			// Here the lead byte becomes the high one and bit 15 is dropped: lead 0x81 with trail
			// 0x05 gives 0x0105, glyph 261.
			glyph = ((lead << 8) | trail) & 0x7FFF;
			break;
	}
	// Bytes below the start of a table can make the index negative, so it is tested before the
	// unsigned comparison.
	if (!_2byteFontPtr || glyph < 0 || (uint32)glyph >= _2byteGlyphCount)
		return nullptr;
	return _2byteFontPtr + glyph * glyphBytes(_2byteWidth, _2byteHeight);
}

} // namespace Quarn
