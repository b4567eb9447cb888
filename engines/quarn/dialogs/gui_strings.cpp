// The texts of the games' own menus and prompts by number, and the formatter their values go
// through.

#include "engines/quarn/dialogs/gui_strings.h"

#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

bool variantIs(const GameSettings &game, const char *variant) {
	return game.variant && !strcmp(game.variant, variant);
}

// Each table has six entries, for string numbers 1 to 6. A language without a table, Japanese
// among them, gets English.
const ResString *languageRow(Common::Language language) {
	switch (language) {
		case Common::kLangFrench:
			return kFrenchStrings;
		case Common::kLangGerman:
			return kGermanStrings;
		case Common::kLangItalian:
			return kItalianStrings;
		case Common::kLangSpanish:
			return kSpanishStrings;
		case Common::kLangRussian:
			return kRussianStrings;
		case Common::kLangSwedish:
			return kSwedishStrings;
		case Common::kLangCatalan:
			return kCatalanStrings;
		default:
			return kEnglishStrings;
	}
}

const ResString *tentacleRow(Common::Language language) {
	switch (language) {
		case Common::kLangFrench:
			return kTentacleFrench;
		case Common::kLangGerman:
			return kTentacleGerman;
		case Common::kLangItalian:
			return kTentacleItalian;
		case Common::kLangSpanish:
			return kTentacleSpanish;
		default:
			return kTentacleEnglish;
	}
}

const ResString &v3Quit(Common::Language language) {
	switch (language) {
		case Common::kLangFrench:
			return kV3QuitFrench;
		case Common::kLangGerman:
			return kV3QuitGerman;
		case Common::kLangItalian:
			return kV3QuitItalian;
		case Common::kLangSpanish:
			return kV3QuitSpanish;
		case Common::kLangRussian:
			return kV3QuitRussian;
		case Common::kLangSwedish:
			return kV3QuitSwedish;
		case Common::kLangJapanese:
			return kV3QuitJapanese;
		case Common::kLangCatalan:
			return kV3QuitCatalan;
		default:
			return kV3QuitEnglish;
	}
}

// The game's string resource n, read no further than the resource; false when it has none.
bool gameString(QuarnEngine &vm, int n, Common::String &out) {
	out.clear();
	// A number of 0, which marks a built-in text with no game string, ends here, as does one past
	// the resource table.
	if (!vm._res || n <= 0 || (uint)n >= vm._res->_types[rtString].size())
		return false;
	const byte *text = vm.getStringAddress(n);
	if (!text)
		return false;
	const byte *base = vm.getResourceAddress(rtString, n);
	// The text may start some way into its resource, so the bytes before it are taken off: 20
	// bytes with the text at offset 6 leave 14 to read, even if no zero byte ends them.
	const int size = vm.getResourceSize(rtString, n) - (int)(text - base);
	int length = 0;
	while (length < size && text[length])
		++length;
	out = Common::String((const char *)text, (uint32)length);
	// An empty string still counts as found. getPlainEngineString then returns it empty, while
	// lookUpGuiMessage ignores the result and tests the text itself.
	return true;
}

// The game's string whose number the script variable holds (version 6).
bool gameStringVar(QuarnEngine &vm, int var, Common::String &out) {
	out.clear();
	if (var <= 0 || !vm._quarnVars || var >= vm._numVariables)
		return false;
	return gameString(vm, vm._quarnVars[var] & 0xFFFF, out);
}

} // namespace

void mapLegacyAccents(Common::Language language, Common::String &text) {
	static const byte kGermanAccentMap[][2] = {{'[', 0x81}, {'\\', 0x84}};
	static const byte kFrenchAccentMap[][2] = {{'[', 0x82}, {'<', 0x85}, {'~', 0x96}};
	const byte(*map)[2] = nullptr;
	int pairs = 0;
	if (language == Common::kLangGerman) {
		map = kGermanAccentMap;
		pairs = ARRAYSIZE(kGermanAccentMap);
	} else if (language == Common::kLangFrench) {
		map = kFrenchAccentMap;
		pairs = ARRAYSIZE(kFrenchAccentMap);
	}
	// The pairs run one after another over the whole text. The new bytes are all above 0x7F and so
	// never match a later pair; other languages have no pairs and stay as they are.
	for (int p = 0; p < pairs; ++p)
		for (uint i = 0; i < text.size(); ++i)
			if ((byte)text[i] == map[p][0])
				text.setChar((char)map[p][1], i);
}

Common::String formatGuiText(const char *text, std::initializer_list<GuiTextArg> args, uint maxLength) {
	Common::String out;
	const GuiTextArg *next = args.begin();
	for (const char *p = text; *p && out.size() < maxLength; ++p) {
		if (*p != '%' || !p[1]) {
			out += *p;
			continue;
		}
		const char kind = p[1];
		const bool fits = next != args.end() && ((kind == 'd' && next->kind == GuiTextArg::kNumber) ||
		                                         (kind == 's' && next->kind == GuiTextArg::kText && next->text) ||
		                                         (kind == 'c' && next->kind == GuiTextArg::kChar));
		if (!fits) {
			// Only the '%' is copied here and the value is kept for a later conversion. "%d%s"
			// with the single text "a" gives "%da", and "%%" stays two signs.
			out += *p;
			continue;
		}
		if (kind == 'd')
			out += Common::String::format("%d", next->number);
		else if (kind == 's')
			out += next->text;
		else
			out += (char)next->number;
		++next;
		++p;
	}
	// The loop checks the length only between steps, so a filled-in value can run past the limit
	// and is cut here.
	if (out.size() > maxLength)
		out = Common::String(out.c_str(), maxLength);
	return out;
}

// Takes an index from 0, one less than the string number. The special cases come before the
// general tables because they share their indexes. Indexes 6 to 45 map to strMap2 0 to 39, and 0
// to 5 to the language's table.
const ResString &InfoDialog::getStaticResString(Common::Language language, int index) {
	const GameSettings &game = _vm->_game;
	if (index == 5 && game.version == 3 && game.id != GID_LOOM)
		return v3Quit(language);
	if (index >= 21 && index <= 26 && game.id == GID_TENTACLE)
		return tentacleRow(language)[index - 21];
	if (index > 5) {
		// A caller asking past the tables is the program's fault, not the game's.
		if (index > 45)
			error("getStaticResString: string %d has no built-in text", index + 1);
		return strMap2[index - 6];
	}
	if (index < 0)
		error("getStaticResString: string %d has no built-in text", index + 1);
	if (language == Common::kLangItalian && game.id == GID_ZAK && game.version == 2 && (index == 3 || index == 4))
		return kZakItalianStrings[index - 3];
	return languageRow(language)[index];
}

// Returns the raw bytes, without the translation, control code removal or decoding that
// lookUpGuiMessage does. From version 6 on the game's string comes first, then the Tentacle texts,
// then the version 6 table; forceBuiltIn matters only below version 6.
Common::String InfoDialog::getPlainEngineString(int stringNo, bool forceBuiltIn) {
	if (stringNo == 0)
		return Common::String();
	QuarnEngine &vm = *_vm;
	const GameSettings &game = vm._game;
	Common::String text;
	if (game.version >= 6) {
		if (stringNo < 1 || stringNo > (int)ARRAYSIZE(string_map_table_v6))
			error("getPlainEngineString: string %d has no built-in text", stringNo);
		const ResString &entry = string_map_table_v6[stringNo - 1];
		if (gameStringVar(vm, entry.num, text))
			return text;
		if (stringNo >= 22 && stringNo <= 27 && game.id == GID_TENTACLE && vm.enhancementEnabled(4) &&
		    !variantIs(game, "Floppy"))
			return tentacleRow(vm._language)[stringNo - 22].string;
		return entry.string;
	}
	const ResString &builtIn = getStaticResString(vm._language, stringNo - 1);
	if (game.version <= 2 || forceBuiltIn)
		return builtIn.string;
	// The Sega CD version numbers its strings just as the callers do, so the number in the table
	// is not used.
	const int number = game.platform == Common::kPlatformSegaCD ? stringNo : builtIn.num;
	if (gameString(vm, number, text))
		return text;
	return builtIn.string;
}

// Builds the text for the dialogs in a fixed order: find the string, translate it, reorder it for
// bidirectional text, drop control codes and at signs, map accents, decode.
Common::U32String InfoDialog::lookUpGuiMessage(int stringNo) {
	if (stringNo == 0)
		return Common::U32String();
	QuarnEngine &vm = *_vm;
	const GameSettings &game = vm._game;
	Common::String raw;
	if (game.version >= 6) {
		if (stringNo < 1 || stringNo > (int)ARRAYSIZE(string_map_table_v6))
			error("lookUpGuiMessage: string %d has no built-in text", stringNo);
		gameStringVar(vm, string_map_table_v6[stringNo - 1].num, raw);
	} else if (game.version >= 3) {
		gameString(vm, getStaticResString(vm._language, stringNo - 1).num, raw);
	}
	// This covers a missing string, an empty one, and versions up to 2, for which no game string
	// is looked up. For version 6 the text comes from the language tables, not from
	// string_map_table_v6.
	if (raw.empty())
		raw = getStaticResString(vm._language, stringNo - 1).string;
	// A leading slash marks a text to be translated. If nothing comes back, the built-in text
	// takes its place.
	if (raw.firstChar() == '/') {
		byte translated[256];
		translated[0] = 0;
		vm.translateText((const byte *)raw.c_str(), translated, sizeof(translated));
		translated[sizeof(translated) - 1] = 0;
		raw = translated[0] ? Common::String((const char *)translated)
		                    : Common::String(getStaticResString(vm._language, stringNo - 1).string);
	}
	byte bidi[256] = {};
	if (vm.prepareBidiGuiText(raw.c_str(), bidi, sizeof(bidi))) {
		bidi[sizeof(bidi) - 1] = 0;
		raw = (const char *)bidi;
	}

	Common::String text;
	for (uint i = 0; i < raw.size(); ++i) {
		const byte c = (byte)raw[i];
		if (c == 0xFF)
			i += 3; // a control code and its three bytes; the loop stops at the text's end
		else if (c != '@')
			text += (char)c;
	}
	// This must come before the decoding, as it writes code page bytes, not Unicode characters.
	if (game.version <= 2)
		mapLegacyAccents(vm._language, text);
	return text.decode(vm.getDialogCodePage());
}

} // namespace Quarn
