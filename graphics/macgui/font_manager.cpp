/*
 * Loads classic Mac bitmap fonts, gives families their ids, and finds or builds a font for a
 * request. The constructor fills the id and name tables first and loads the font archive last,
 * because loaded families are checked against those names. A Mac font is recorded in _fontRegistry
 * under a name made of family, slant and size, and given to FontMan under the same name. getFont
 * tries the registry, then Windows fonts, then a scaled or restyled copy of a loaded font, and
 * last the system font and the request's fallback.
 */
#include "graphics/macgui/font_manager.h"

#include "common/archive.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/formats/macresman.h"
#include "common/formats/zip-archive.h"
#include "common/str-array.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "graphics/fontman.h"
#include "graphics/fonts/bdf.h"
#include "graphics/fonts/winfont.h"

#include <memory>

namespace Graphics {

namespace {

const uint32 kChannel = Common::kDebugGlobalMacGUI;
const uint32 kModeForceBuiltinFonts = 8;
const char *const kBundleName = "classicmacfonts.dat";
const uint32 kTypeFOND = 0x464F4E44; // 'FOND'
const uint32 kTypeNFNT = 0x4E464E54; // 'NFNT'
const uint32 kTypeFONT = 0x464F4E54; // 'FONT'

struct FontRow {
	int id;
	const char *name;
	Common::Language lang;
	Common::CodePage encoding;
};

// Registered in this order; a row adds an id or a name only when it is not known yet.
const FontRow kBuiltInFonts[] = {
    {2, "New York", Common::kLangUnknown, Common::kMacRoman},
    {3, "Geneva", Common::kLangUnknown, Common::kMacRoman},
    {4, "Monaco", Common::kLangUnknown, Common::kMacRoman},
    {5, "Venice", Common::kLangUnknown, Common::kMacRoman},
    {6, "London", Common::kLangUnknown, Common::kMacRoman},
    {7, "Athens", Common::kLangUnknown, Common::kMacRoman},
    {8, "San Francisco", Common::kLangUnknown, Common::kMacRoman},
    {9, "Toronto", Common::kLangUnknown, Common::kMacRoman},
    {11, "Cairo", Common::kLangUnknown, Common::kMacRoman},
    {12, "Los Angeles", Common::kLangUnknown, Common::kMacRoman},
    {13, "Zapf Dingbats", Common::kLangUnknown, Common::kMacRoman},
    {14, "Bookman", Common::kLangUnknown, Common::kMacRoman},
    {15, "Helvetica Narrow", Common::kLangUnknown, Common::kMacRoman},
    {16, "Palatino", Common::kLangUnknown, Common::kMacRoman},
    {18, "Zapf Chancery", Common::kLangUnknown, Common::kMacRoman},
    {20, "Times", Common::kLangUnknown, Common::kMacRoman},
    {21, "Helvetica", Common::kLangUnknown, Common::kMacRoman},
    {22, "Courier", Common::kLangUnknown, Common::kMacRoman},
    {23, "Symbol", Common::kLangUnknown, Common::kMacRoman},
    {24, "Taliesin", Common::kLangUnknown, Common::kMacRoman},
    {33, "Avant Garde", Common::kLangUnknown, Common::kMacRoman},
    {34, "New Century Schoolbook", Common::kLangUnknown, Common::kMacRoman},
    {0x3FFF, "Chicago", Common::kLangUnknown, Common::kMacRoman},
    {0x4000, "Osaka", Common::kLangJapanese, Common::kUtf8},
    {0x4034, "Osaka\x81\x7C\x93\x99\x95\x9D", Common::kLangJapanese, Common::kUtf8}, // Osaka, full-width hyphen, 等幅
};

// An extra Japanese name, where alias is the id whose entry is used in its place. The row for
// 0x4034 names itself, but that id is already known from kBuiltInFonts, so only its name is added
// and no alias loop arises.
struct JapaneseRow {
	int id;
	int alias;
	const char *name; // Shift_JIS
};

const JapaneseRow kJapaneseNames[] = {
    {0x4034, 0x4034, "OsakaMono"},
    {0x400C, 0x4000, "\x96\x7B\x96\xBE\x92\xA9\x81\x7C\x82\x6C"},                 // 本明朝－Ｍ
    {0x4031, 0x4034, "\x93\x99\x95\x9D\x83\x53\x83\x56\x83\x62\x83\x4E"},         // 等幅ゴシック
    {0x4033, 0x4034, "\x93\x99\x95\x9D\x96\xBE\x92\xA9"},                         // 等幅明朝
    {0x4100, 0x4000, "\x92\x86\x83\x53\x83\x56\x83\x62\x83\x4E\x91\xCC"},         // 中ゴシック体
    {0x4101, 0x4000, "\x8D\xD7\x96\xBE\x92\xA9\x91\xCC"},                         // 細明朝体
    {0x413C, 0x4000, "\x95\xBD\x90\xAC\x96\xBE\x92\xA9"},                         // 平成明朝
    {0x413D, 0x4000, "\x95\xBD\x90\xAC\x8A\x70\x83\x53\x83\x56\x83\x62\x83\x4E"}, // 平成角ゴシック
};

// The style words of a list, with their bits; slantToName walks them in this order.
struct StyleWord {
	const char *word;
	int bit;
};
const StyleWord kStyleWords[] = {
    {"bold", kMacFontBold},     {"italic", kMacFontItalic},   {"underline", kMacFontUnderline},
    {"shadow", kMacFontShadow}, {"outline", kMacFontOutline}, {"condense", kMacFontCondense},
    {"extend", kMacFontExtend},
};

// Makes the key used in both _fontRegistry and FontMan: Geneva, slant 0, size 12 gives
// "Geneva-0-12". The slant is printed as a number, so a lookup must carry the same style bits.
Common::String registryName(const Common::String &family, int slant, int size) {
	return Common::String::format("%s-%d-%d", family.c_str(), slant, size);
}

const char *yesNo(bool b) {
	return b ? "y" : "n";
}

} // namespace

// A size of 0 means 12. The fallback is the program's big GUI font; its name is kept only when
// that is a BDF font with a family name, and is empty otherwise.
MacFont::MacFont(int id, int size, int slant)
    : _id(id), _size(size ? size : 12), _slant(slant), _truetype(false), _fallback(nullptr), _generated(false),
      _font(nullptr) {
	const Font *big = FontMan.getFontByUsage(FontManager::kUsageBigGUI);
	const BdfFont *bdf = dynamic_cast<const BdfFont *>(big);
	setFallback(big, bdf && bdf->getFamilyName() ? bdf->getFamilyName() : "");
}

MacFontManager::MacFontManager(uint32 mode, Common::Language language)
    : _builtInFonts(false), _japaneseFontsLoaded(false), _mode(mode), _language(language) {
	for (const FontRow &row : kBuiltInFonts) {
		if (!_fontInfo.contains(row.id))
			addFontInfo(row.id, row.lang, row.encoding, -1, row.name);
		if (!_fontIds.contains(row.name))
			_fontIds[row.name] = row.id;
	}
	for (const JapaneseRow &row : kJapaneseNames) {
		if (!_fontInfo.contains(row.id))
			addFontInfo(row.id, Common::kLangUnknown, Common::kCodePageInvalid, row.alias, row.name);
		if (!_fontIds.contains(row.name))
			_fontIds[row.name] = row.id;
	}

	const bool japanese = _language == Common::kLangJapanese;
	if (japanese && !_japaneseFontsLoaded) {
		warning("Japanese fonts require FreeType");
		_japaneseFontsLoaded = true;
	}
	// System and Application are aliases, not fonts of their own: 0 leads to Chicago and 1 to
	// Geneva, or both to 0x4000 in Japanese.
	const struct {
		int id;
		const char *name;
		int alias;
	} aliases[] = {{0, "System", japanese ? 0x4000 : 0x3FFF}, {1, "Application", japanese ? 0x4000 : 3}};
	for (const auto &a : aliases) {
		addFontInfo(a.id, Common::kLangUnknown, Common::kCodePageInvalid, a.alias, a.name);
		_fontIds[a.name] = a.id;
	}

	if (_mode & kModeForceBuiltinFonts) {
		_builtInFonts = true;
		return;
	}
	loadFonts();
}

MacFontManager::~MacFontManager() {
	for (auto &i : _fontInfo)
		delete i._value;
	// The fonts given to the program's font manager go with this manager: they point at its
	// families, and a later manager in built-in mode must not find them by name.
	for (auto &i : _fontRegistry) {
		// The name may have been given to another font since, and is then left alone. The test
		// reads the record, so it has to come before the delete.
		if (FontMan.getFontByName(i._key) == i._value->_font)
			FontMan.removeFontName(i._key);
		delete i._value;
	}
	for (auto &i : _winFontRegistry)
		delete i._value;
	// Families go after the records, whose fonts point at them.
	for (MacFontFamily *family : _fontFamilies)
		delete family;
}

// An existing entry for the id is deleted first, so name must not refer to that entry's own name.
// alias is an id to follow, or negative for none.
void MacFontManager::addFontInfo(int id, Common::Language lang, Common::CodePage encoding, int alias,
                                 const Common::String &name) {
	// A family may bring an id that a name of the table already holds: the newer entry wins.
	delete _fontInfo.getValOrDefault(id, nullptr);
	FontInfo *info = new FontInfo;
	info->lang = lang;
	info->encoding = encoding;
	info->aliasForId = alias;
	info->name = name;
	_fontInfo[id] = info;
}

// Returns the font archive, which the caller owns, and adds its members to the list. On failure it
// sets _builtInFonts, and the callers stop at the null.
Common::Archive *MacFontManager::openBundle(Common::ArchiveMemberList &members) {
	Common::Archive *bundle = Common::openZipArchive(Common::Path(kBundleName));
	if (!bundle) {
		warning("Could not find %s. Falling back to built-in fonts", kBundleName);
		_builtInFonts = true;
		return nullptr;
	}
	bundle->listMembers(members);
	return bundle;
}

void MacFontManager::loadFonts() {
	Common::ArchiveMemberList members;
	std::unique_ptr<Common::Archive> bundle(openBundle(members));
	if (!bundle)
		return;
	// loadFonts(stream) takes the stream over, so it is not deleted here.
	for (const Common::ArchiveMemberPtr &member : members)
		if (Common::SeekableReadStream *stream = bundle->createReadStreamForMember(member->getPathInArchive()))
			loadFonts(stream);
	_builtInFonts = false;
}

void MacFontManager::loadFonts(const Common::Path &path) {
	Common::MacResManager fork;
	if (!fork.open(path) || !fork.hasResFork())
		return;
	loadFonts(&fork);
}

void MacFontManager::loadFonts(Common::SeekableReadStream *stream) {
	Common::MacResManager fork;
	// A fork that reads the stream keeps it.
	if (fork.loadFromMacBinary(stream))
		loadFonts(&fork);
	else
		delete stream;
}

// A FOND resource describes one family. The fonts themselves are other resources of the same file,
// so the file must stay open until loadFamily returns.
void MacFontManager::loadFonts(Common::MacResManager *fontFile) {
	const uint32 fond = kTypeFOND;
	for (uint16 id : fontFile->listResourceIds(fond)) {
		std::unique_ptr<Common::SeekableReadStream> stream(fontFile->getResource(fond, id));
		if (!stream)
			continue;
		loadFamily(*fontFile, fontFile->getResName(fond, id), *stream);
	}
}

void MacFontManager::loadFamily(Common::MacResManager &fork, const Common::String &name,
                                Common::SeekableReadStream &stream) {
	// Style words in the family's name become slant bits and leave the name: "Foo Bold" is stored
	// as "Foo", with the bold bit added to each of its fonts.
	const int familySlant = familySlantFromName(name);
	MacFontFamily *family = new MacFontFamily(cleanFontName(name));
	if (!family->load(stream)) {
		delete family;
		return;
	}
	// A loaded font points at its family, so the family must be kept once one font has loaded.
	// With none it can be deleted at the end.
	bool used = false;
	for (const MacFontFamily::AsscEntry &entry : family->getAssocTable()) {
		const int slant = familySlant | entry._fontStyle;
		debugChannel(5, kChannel, "size: %d style: %d id: %d", entry._fontSize, slant, entry._fontID);

		// NFNT is tried before FONT, so it wins when both hold the id.
		Common::SeekableReadStream *res = fork.getResource(kTypeNFNT, entry._fontID);
		if (!res)
			res = fork.getResource(kTypeFONT, entry._fontID);
		if (!res) {
			if (entry._fontSize == 0)
				warning("MacFontManager: Detected possible TrueType FontID %d, but no TrueType support detected",
				        entry._fontID);
			else
				warning("MacFontManager: Unknown FontId: %d", entry._fontID);
			continue;
		}
		MacFONTFont *font = new MacFONTFont;
		const bool loaded = font->loadFont(*res, family, entry._fontSize, slant);
		delete res;
		if (!loaded) {
			delete font;
			continue;
		}

		const Common::String &familyName = family->getName();
		// Only a new name brings in the family's own id. A known name keeps its listed id, and the
		// record below takes that one, so that requests by id find it. New families with ids above
		// 0x3FFF are treated as Japanese.
		if (!_fontIds.contains(familyName)) {
			const bool cjk = family->getFontFamilyId() > 0x3FFF;
			addFontInfo(family->getFontFamilyId(), cjk ? Common::kLangJapanese : Common::kLangUnknown,
			            cjk ? Common::kWindows932 : Common::kMacRoman, -1, familyName);
			_fontIds[familyName] = family->getFontFamilyId();
		}
		MacFont *record = new MacFont(_fontIds.getValOrDefault(familyName, -1), entry._fontSize, slant);
		record->setName(registryName(familyName, slant, entry._fontSize));
		record->setFont(font, false);
		FontMan.assignFontToName(record->_name, font);
		registerFont(record);
		used = true;
	}
	if (used)
		_fontFamilies.push_back(family);
	else
		delete family;
}

// Takes ownership of the record. A record already under the name is deleted, so pointers to
// records must not be kept across a load.
void MacFontManager::registerFont(MacFont *record) {
	MacFont *old = _fontRegistry.getValOrDefault(record->_name, nullptr);
	if (old) {
		warning("MacFontManager: Overwriting font %s", record->_name.c_str());
		delete old;
	}
	_fontRegistry[record->_name] = record;
	debugChannel(5, kChannel, " %s", record->_name.c_str());
}

void MacFontManager::loadFontsBDF() {
	Common::ArchiveMemberList members;
	std::unique_ptr<Common::Archive> bundle(openBundle(members));
	if (!bundle)
		return;
	for (const Common::ArchiveMemberPtr &member : members) {
		std::unique_ptr<Common::SeekableReadStream> stream(
		    bundle->createReadStreamForMember(member->getPathInArchive()));
		if (!stream)
			continue;
		BdfFont *font = BdfFont::loadFont(*stream);
		if (!font)
			continue;
		Common::String name;
		MacFont *record;
		const char *family = font->getFamilyName();
		// The name carries the font's slant text, while the record holds the bits parseFontSlant
		// makes of it. A family not in the tables gets id -1.
		if (family && *family) {
			const char *slant = font->getFontSlant() ? font->getFontSlant() : "";
			name = Common::String::format("%s-%s-%d", family, slant, font->getFontSize());
			record = new MacFont(_fontIds.getValOrDefault(family, -1), font->getFontSize(), parseFontSlant(slant));
		} else {
			// Without a family the file name up to its last dot is the key, with id -1 and size
			// 12.
			name = member->getFileName();
			const size_t dot = name.findLastOf('.');
			if (dot != Common::String::npos)
				name = Common::String(name.c_str(), dot);
			record = new MacFont(-1, 12, 0);
		}
		record->setName(name);
		record->setFont(font, false);
		FontMan.assignFontToName(name, font);
		registerFont(record);
	}
	_builtInFonts = false;
}

// The font is kept by its plain name in _winFontRegistry, whose values the destructor deletes, and
// a record under name, style and size goes into _fontRegistry. getFont uses the first to make
// other sizes.
void MacFontManager::loadWindowsFont(const Common::Path &path) {
	WinFont *font = new WinFont;
	if (!font->loadFromEXE(path, WinFontFace())) {
		warning("MacFontManager::loadWindowsFont(): Windows Font data from file %s not loaded",
		        path.toString('/').c_str());
		delete font;
		return;
	}
	delete _winFontRegistry.getValOrDefault(font->getName(), nullptr);
	_winFontRegistry[font->getName()] = font;
	MacFont *record = new MacFont;
	record->setName(registryName(font->getName(), font->getStyle(), font->getScaledSize(72)));
	record->setFont(font, false);
	// The same name loaded again replaces the record, never the Windows font it points at.
	MacFont *old = _fontRegistry.getValOrDefault(record->_name, nullptr);
	delete old;
	_fontRegistry[record->_name] = record;
	debugChannel(1, kChannel, "MacFontManager::loadWindowsFont(): Loaded font %s", record->_name.c_str());
}

// Returns the id for a name, making one if needed. An empty name gives 1, the Application font,
// and a known name gives its id whatever was preferred. With preferredId 3 held by Geneva, a new
// name gets the first free id from 100 up.
int MacFontManager::registerFontName(const Common::String &name, int preferredId) {
	if (name.empty())
		return 1;
	if (_fontIds.contains(name))
		return _fontIds[name];
	debugChannel(1, kChannel, "MacFontManager::registerFontName('%s', %d)", Common::makePrintable(name).c_str(),
	             preferredId);
	int id = preferredId;
	if (id < 0 || _fontInfo.contains(id)) {
		id = 100;
		while (_fontInfo.contains(id))
			id++;
	}
	// The language follows the preferred id, not the one given out: asking for 0x4000 when it is
	// taken may yield 100, still marked Japanese.
	const bool cjk = preferredId > 0x3FFF;
	addFontInfo(id, cjk ? Common::kLangJapanese : Common::kLangUnknown, cjk ? Common::kWindows932 : Common::kMacRoman,
	            -1, name);
	_fontIds[name] = id;
	return id;
}

// The list ends at an entry with a null name. New names get ids from one common base plus their
// idOffset, and the result is the first id found other than 1, or 1 if there is none.
int MacFontManager::registerTTFFont(const TTFFontEntry *list) {
	if (!list || !list[0].name)
		return 1;
	int base = 100;
	// Moves the base up until no entry collides, starting again at the first entry after each
	// step. With offsets 0 and 1 and only 101 taken, bases 100 and 101 fail and 102 is used.
	for (bool taken = true; taken;) {
		taken = false;
		for (const TTFFontEntry *e = list; e->name; e++)
			if (_fontInfo.contains(base + e->idOffset)) {
				taken = true;
				base++;
				break;
			}
	}
	int result = 1;
	for (const TTFFontEntry *e = list; e->name; e++) {
		const Common::String name(e->name);
		int id;
		if (name.empty()) {
			id = base;
		} else if (_fontIds.contains(name)) {
			id = _fontIds[name];
		} else {
			id = base + e->idOffset;
			addFontInfo(id, Common::kLangUnknown, Common::kCodePageInvalid, -1, name);
			_fontIds[name] = id;
		}
		if (result == 1)
			result = id;
	}
	return result;
}

// Follows aliases first, so outside Japanese id 0 gives "Chicago". An unknown id or an alias loop
// gives an empty string.
Common::String MacFontManager::getFontName(uint16 id) {
	const FontInfo *info = followAliases(id);
	if (!info) {
		warning("MacFontManager::getFontName: No _fontInfo entry for font ID %d", id);
		return "";
	}
	return info->name;
}

Common::String MacFontManager::getFontName(uint16 id, int size, int slant) {
	const Common::String raw = getFontName(id);
	// Style words in the family name move into the slant, to match how loadFamily stores fonts: a
	// family listed as "Foo Bold" gives "Foo" with the bold bit added.
	Common::String family = cleanFontName(raw);
	int extra = parseFontSlant(raw);
	if (!extra)
		extra = parseSlantFromName(raw);
	if (family.empty()) {
		warning("MacFontManager: Requested font ID %d not found. Falling back to Geneva", id);
		family = "Geneva";
	}
	return registryName(family, slant | extra, size);
}

Common::String MacFontManager::getFontName(const MacFont &font) {
	return getFontName((uint16)font._id, font._size, font._slant);
}

// An exact match wins over one that ignores case. An unknown name gives 1, the Application font,
// so a result of 1 does not prove that the name is known.
int MacFontManager::getFontIdByName(const Common::String &name) const {
	if (_fontIds.contains(name))
		return _fontIds.getValOrDefault(name, 1);
	for (const auto &i : _fontIds)
		if (i._key.equalsIgnoreCase(name))
			return i._value;
	return 1;
}

const FontInfo *MacFontManager::followAliases(uint16 &id) const {
	// Every step follows a known id; a chain longer than the table has come back on itself.
	for (size_t steps = 0; steps <= _fontInfo.size(); steps++) {
		const FontInfo *info = _fontInfo.getValOrDefault(id, nullptr);
		if (!info || info->aliasForId < 0)
			return info;
		id = (uint16)info->aliasForId;
	}
	return nullptr;
}

Common::CodePage MacFontManager::getFontEncoding(uint16 id) const {
	if (const FontInfo *info = followAliases(id))
		return info->encoding;
	warning("MacFontManager::getFontEncoding: No _fontInfo entry for font ID %d", id);
	return Common::kCodePageInvalid;
}

Common::Language MacFontManager::getFontLanguage(uint16 id) const {
	if (const FontInfo *info = followAliases(id))
		return info->lang;
	warning("MacFontManager::getFontLanguage: No _fontInfo entry for font ID %d", id);
	return Common::kLangUnknown;
}

// Takes one step only, unlike followAliases. -1 stands both for no alias and for an unknown id.
int MacFontManager::getFontAliasForId(uint16 id) const {
	const FontInfo *info = _fontInfo.getValOrDefault(id, nullptr);
	if (!info) {
		warning("MacFontManager::getFontAliasForId: No _fontInfo entry for font ID %d", id);
		return -1;
	}
	return info->aliasForId;
}

// A styled variant is looked for at id plus the style bits. Only the id table is asked, not
// whether a font with that id is loaded.
int MacFontManager::getFamilyId(int id, int slant) const {
	if (_fontInfo.contains(id + slant))
		return id + slant;
	warning("MacFontManager::getFamilyId(): No font with slant %d found, setting to kMacFontRegular", slant);
	return id;
}

// The request is changed on the way: its id may move to an alias or to the fallback's family, its
// name is filled in, and a generated font is stored in it.
const Font *MacFontManager::getFont(MacFont &request) {
	// The name is made only for the line: a request found in the registry costs no formatting.
	if (debugChannelEnabled(2, kChannel))
		debugChannel(2, kChannel, "MacFontManager::getFont(%s), id: %d",
		             getFontName((uint16)request._id, request._size, request._slant).c_str(), request._id);

	const int alias = getFontAliasForId((uint16)request._id);
	if (alias >= 0)
		request._id = alias;

	printFontRegistry(3, kChannel);

	if (!_builtInFonts && getFontLanguage((uint16)request._id) == Common::kLangJapanese && !_japaneseFontsLoaded) {
		warning("Japanese fonts require FreeType");
		_japaneseFontsLoaded = true;
	}

	// A name already present is looked up as it stands, so a request reused with a new size or
	// style needs its name cleared first.
	if (request._name.empty())
		request.setName(getFontName(request));

	if (const MacFont *record = _fontRegistry.getValOrDefault(request._name, nullptr))
		return record->_font;

	const FontInfo *info = _fontInfo.getValOrDefault(request._id & 0xFFFF, nullptr);
	// Windows fonts are matched by family name alone. Another size is scaled once and kept under a
	// name with that size; if scaling fails, the search goes on below.
	if (info && _winFontRegistry.contains(info->name)) {
		const WinFont *win = dynamic_cast<const WinFont *>(_winFontRegistry[info->name]);
		if (win) {
			if (win->getScaledSize(72) == request._size)
				return win;
			const Common::String name2 = registryName(win->getName(), win->getStyle(), request._size);
			if (_winFontRegistry.contains(name2))
				return _winFontRegistry[name2];
			if (WinFont *scaled = WinFont::scaleFont(win, request._size)) {
				debugChannel(1, kChannel, "MacFontManager::getFont(): Generated scaled winFont %s",
				             Common::makePrintable(name2).c_str());
				_winFontRegistry[name2] = scaled;
				return scaled;
			}
		}
	}

	if (!_fontRegistry.contains(request._name)) {
		// A styled request gets its name rebuilt from id, size and slant, since generateFont
		// stores the copy under this name.
		if (request._slant != 0)
			request.setName(getFontName(request));
		if (!_fontRegistry.contains(request._name))
			generateFontSubstitute(request);
	}

	// generateFont has given its result to FontMan, so this finds a fresh copy as well as fonts
	// registered there by others.
	if (const Font *font = FontMan.getFontByName(request._name))
		return font;

	debugChannel(1, kChannel, "Cannot load font '%s'", request._name.c_str());
	if (const Font *system = FontMan.getFontByName(getFontName(0, 12, kMacFontRegular)))
		return system;

	// The id moves to the family named like the fallback, if there is one, so that the request
	// describes the font it gets.
	for (const auto &i : _fontInfo)
		if (i._value->name == request._fallbackName)
			request._id = i._key;
	return request._fallback;
}

// Generated fonts are refused, so that copies are made from loaded fonts and not from other
// copies.
const MacFont *MacFontManager::findSource(const Common::String &name) const {
	const MacFont *record = _fontRegistry.getValOrDefault(name, nullptr);
	return record && !record->_generated ? record : nullptr;
}

void MacFontManager::generateFontSubstitute(MacFont &request) {
	const uint16 id = (uint16)request._id;
	if (request._slant != 0)
		if (const MacFont *src = findSource(getFontName(id, request._size, kMacFontRegular))) {
			generateFont(request, *src);
			return;
		}
	// Twice and half the size come before the wider search: 24 and 6 for a request of 12, 26 and 6
	// for 13.
	for (int size : {request._size * 2, request._size / 2})
		if (const MacFont *src = findSource(getFontName(id, size, request._slant))) {
			generateFont(request, *src);
			return;
		}

	// Registry iteration order is a hash order: ties go by the registry name, so a run
	// chooses the same source every time.
	auto collect = [&](int slant) {
		Common::Array<const MacFont *> out;
		for (const auto &i : _fontRegistry) {
			const MacFont *r = i._value;
			if (!r->_generated && r->_id == request._id && r->_slant == slant)
				out.push_back(r);
		}
		for (size_t a = 1; a < out.size(); a++)
			for (size_t b = a; b > 0 && out[b]->_name < out[b - 1]->_name; b--)
				SWAP(out[b], out[b - 1]);
		return out;
	};
	// The same slant is tried first. Only a styled request may fall back to regular fonts, to
	// which generateFont then adds the style.
	Common::Array<const MacFont *> candidates = collect(request._slant);
	if (candidates.empty()) {
		if (request._slant == 0) {
			debugChannel(1, kChannel, "No viable substitute found (1) for font %s",
			             Common::makePrintable(getFontName(id, request._size, request._slant)).c_str());
			return;
		}
		candidates = collect(0);
		if (candidates.empty()) {
			debugChannel(1, kChannel, "No viable substitute found (2) for font %s",
			             Common::makePrintable(getFontName(id, request._size, request._slant)).c_str());
			return;
		}
	}
	// Prefers the exact size, then the nearest larger, then the largest there is. With 9, 14 and
	// 18 loaded, a request for 12 takes 14 and one for 20 takes 18. candidates is not empty here,
	// so largest is set.
	const MacFont *exact = nullptr, *above = nullptr, *largest = nullptr;
	for (const MacFont *c : candidates) {
		if (c->_size == request._size && !exact)
			exact = c;
		if (c->_size > request._size && (!above || c->_size < above->_size))
			above = c;
		if (!largest || c->_size > largest->_size)
			largest = c;
	}
	generateFont(request, *(exact ? exact : above ? above : largest));
}

void MacFontManager::generateFont(MacFont &toFont, const MacFont &fromFont) {
	const Common::String toName = Common::makePrintable(toFont._name);
	const Common::String fromName = Common::makePrintable(fromFont._name);
	if (fromFont._truetype) {
		warning("Cannot generate FONT font '%s' from TTF font '%s'", toName.c_str(), fromName.c_str());
		return;
	}
	debugChannel(1, kChannel, "Found font substitute for font '%s' as '%s'", toName.c_str(), fromName.c_str());
	// Only a MacFONTFont can be scaled. A record holding another kind of font gives a warning and
	// leaves toFont as it was.
	const MacFONTFont *src = dynamic_cast<const MacFONTFont *>(fromFont._font);
	// The slant is applied only to a regular source; a source with a style already shows it and
	// would get it twice.
	MacFONTFont *font =
	    src ? MacFONTFont::scaleFont(src, toFont._size, fromFont._slant == 0 ? toFont._slant : 0) : nullptr;
	if (!font) {
		warning("Failed to generate font '%s'", toName.c_str());
		return;
	}
	// Set before the copy goes into the registry, so that the stored record carries the mark
	// findSource checks. getFont gets here only for a name not yet registered, so no record is
	// overwritten.
	toFont._generated = true;
	toFont.setFont(font, false);
	FontMan.assignFontToName(toFont._name, font);
	_fontRegistry[toFont._name] = new MacFont(toFont);
	debugChannel(1, kChannel, "Generated font '%s'", toName.c_str());
}

void MacFontManager::printFontRegistry(int debugLevel, uint32 channel) const {
	if (!debugChannelEnabled(debugLevel, channel))
		return;
	debugChannel(debugLevel, channel, "Font Registry: %d items", (int)_fontRegistry.size());
	for (const auto &i : _fontRegistry) {
		const MacFont *f = i._value;
		debugChannel(debugLevel, channel, "name: '%s' gen:%s ttf:%s ID: %d size: %d slant: %d fallback: '%s'",
		             Common::makePrintable(f->_name).c_str(), yesNo(f->_generated), yesNo(f->_truetype), f->_id,
		             f->_size, f->_slant, Common::makePrintable(f->_fallbackName).c_str());
	}
}

// Cuts the name at a style word, dropping hyphens before it and everything after: "Foo-Bold" and
// "Foo Bold Italic" both give "Foo". Case matters, and a name that starts with such a word comes
// back empty.
Common::String MacFontManager::cleanFontName(const Common::String &name) {
	static const char *const kWords[] = {"Regular", "Bold", "Italic", "Underline", "Outline", "Shadow", "Condense"};
	Common::String res = name;
	for (const char *word : kWords) {
		const size_t pos = res.find(word);
		if (pos == Common::String::npos)
			continue;
		size_t end = pos;
		while (end > 0 && res[end - 1] == '-')
			end--;
		res = Common::String(res.c_str(), end);
	}
	res.trim();
	return res;
}

int MacFontManager::familySlantFromName(const Common::String &name) {
	static const StyleWord kFamilyWords[] = {{"Bold", kMacFontBold},           {"Italic", kMacFontItalic},
	                                         {"Underline", kMacFontUnderline}, {"Outline", kMacFontOutline},
	                                         {"Shadow", kMacFontShadow},       {"Condense", kMacFontCondense}};
	int slant = 0;
	for (const StyleWord &w : kFamilyWords)
		if (name.contains(w.word))
			slant |= w.bit;
	return slant;
}

int MacFontManager::parseSlantFromName(const Common::String &text) {
	Common::StringArray tokens;
	Common::String cur;
	for (const char c : text) {
		if (c == ' ' || c == ',') {
			if (!cur.empty())
				tokens.push_back(cur);
			cur.clear();
		} else {
			cur += c;
		}
	}
	if (!cur.empty())
		tokens.push_back(cur);

	int slant = 0;
	// Read from last to first, so "plain" clears the words after it while those before it still
	// count: "bold,plain,italic" gives bold.
	for (size_t i = tokens.size(); i-- > 0;) {
		if (tokens[i].equalsIgnoreCase("plain")) {
			slant = 0;
			continue;
		}
		for (const StyleWord &w : kStyleWords)
			if (tokens[i].equalsIgnoreCase(w.word))
				slant |= w.bit;
	}
	return slant;
}

// Only a lone "I" or "B", in either case, sets a style; other text counts as regular.
int MacFontManager::parseFontSlant(const Common::String &slant) {
	if (slant.equalsIgnoreCase("I"))
		return kMacFontItalic;
	if (slant.equalsIgnoreCase("B"))
		return kMacFontBold;
	return 0;
}

// Writes a list that parseSlantFromName can read back: bold and italic together give
// "bold,italic".
Common::String MacFontManager::slantToName(int slant) {
	if (slant == 0)
		return "plain";
	Common::String res;
	for (const StyleWord &w : kStyleWords)
		if (slant & w.bit) {
			if (!res.empty())
				res += ",";
			res += w.word;
		}
	return res;
}

} // namespace Graphics
