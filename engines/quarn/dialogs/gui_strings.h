#ifndef ENGINES_QUARN_DIALOGS_GUI_STRINGS_H
#define ENGINES_QUARN_DIALOGS_GUI_STRINGS_H

// The texts of the games' own menus and prompts: the game's string where it has one, else the
// built-in tables by language and version, in the bytes the games keep them in.

#include "common/language.h"
#include "common/str.h"
#include "common/types.h"

#include <initializer_list>

namespace Quarn {

// A built-in text; num names the game's string that replaces it (version 6: the variable that
// holds that string's number), 0 for none.
struct ResString {
	int32 num;
	char string[80];
};

extern const ResString kEnglishStrings[6], kFrenchStrings[6], kGermanStrings[6], kItalianStrings[6], kSpanishStrings[6],
    kRussianStrings[6], kSwedishStrings[6], kCatalanStrings[6];
extern const ResString strMap2[40];
extern const ResString kTentacleEnglish[6], kTentacleFrench[6], kTentacleGerman[6], kTentacleItalian[6],
    kTentacleSpanish[6];
extern const ResString kV3QuitEnglish, kV3QuitFrench, kV3QuitGerman, kV3QuitItalian, kV3QuitSpanish, kV3QuitRussian,
    kV3QuitSwedish, kV3QuitJapanese, kV3QuitCatalan;
extern const ResString kZakItalianStrings[2];
extern const ResString string_map_table_v6[39];

// The old games' placeholders for accented letters turned into code page 437, in place: '[' and
// '\' in German, '[', '<' and '~' in French.
void mapLegacyAccents(Common::Language language, Common::String &text);

// One value for a game text's conversion: a number (%d), a text (%s) or a character (%c).
struct GuiTextArg {
	enum Kind { kNumber, kText, kChar } kind;
	int number;
	const char *text;
	GuiTextArg(int n) : kind(kNumber), number(n), text(nullptr) {}
	GuiTextArg(const char *s) : kind(kText), number(0), text(s) {}
	static GuiTextArg character(char c) {
		GuiTextArg a(0);
		a.kind = kChar;
		a.number = (byte)c;
		return a;
	}
};

// Fills a game text's conversions with the values, in order. Game texts are data, never a
// format: only a %d, %s or %c whose value is there and of its kind is filled; every other '%'
// stays as it stands (a "%n" too), and the result is cut at maxLength bytes.
Common::String formatGuiText(const char *text, std::initializer_list<GuiTextArg> args, uint maxLength = 511);

} // namespace Quarn

#endif
