/*
 * Converts between language ids, short codes, locale names and descriptions by linear search
 * through one table, with a second table for outdated codes. On top of the descriptions it builds
 * and reads the "lang_" words in GUI option texts, so a changed description also changes which
 * stored texts match. The yes and no keys for a language are chosen here as well, from a given id
 * or from the current translation.
 */
#include "common/language.h"

#include "common/algorithm.h"
#include "common/translation.h"

#include <cstring>

namespace Common {

// The final row's null code ends each search, so it has to stay last. Row order matters too:
// findLanguage returns the first row with the id, and parseGUIOptionLanguages adds ids in this
// order. The Norwegian name holds the UTF-8 bytes of one accented letter.
const LanguageDescription g_languages[] = {{"ar", "ar", "Arabic", kLangArabic},
                                           {"bg", "bg_BG", "Bulgarian", kLangBulgarian},
                                           {"ca", "ca_ES", "Catalan", kLangCatalan},
                                           {"zh", "zh", "Chinese", kLangChinese},
                                           {"cn", "zh_CN", "Chinese (Simplified)", kLangChineseSimplified},
                                           {"tw", "zh_TW", "Chinese (Traditional)", kLangChineseTraditional},
                                           {"hr", "hr_HR", "Croatian", kLangCroatian},
                                           {"cs", "cs_CZ", "Czech", kLangCzech},
                                           {"da", "da_DK", "Danish", kLangDanish},
                                           {"nl", "nl_NL", "Dutch", kLangDutch},
                                           {"en", "en", "English", kLangEnglish},
                                           {"gb", "en_GB", "English (GB)", kLangEnglishGB},
                                           {"us", "en_US", "English (US)", kLangEnglishUS},
                                           {"et", "et_EE", "Estonian", kLangEstonian},
                                           {"fi", "fi_FI", "Finnish", kLangFinnish},
                                           {"be", "nl_BE", "Flemish", kLangFlemish},
                                           {"fr", "fr_FR", "French", kLangFrench},
                                           {"fr-ca", "fr_CA", "French (Canada)", kLangFrenchCanada},
                                           {"de", "de_DE", "German", kLangGerman},
                                           {"el", "el_GR", "Greek", kLangGreek},
                                           {"he", "he_IL", "Hebrew", kLangHebrew},
                                           {"hu", "hu_HU", "Hungarian", kLangHungarian},
                                           {"it", "it_IT", "Italian", kLangItalian},
                                           {"ja", "ja_JP", "Japanese", kLangJapanese},
                                           {"ko", "ko_KR", "Korean", kLangKorean},
                                           {"lt", "lt_LT", "Lithuanian", kLangLithuanian},
                                           {"lv", "lv_LV", "Latvian", kLangLatvian},
                                           {"nb", "nb_NO", "Norwegian (Bokm\xC3\xA5l)", kLangNorwegian},
                                           {"fa", "fa_IR", "Persian", kLangPersian},
                                           {"pl", "pl_PL", "Polish", kLangPolish},
                                           {"br", "pt_BR", "Portuguese (Brazil)", kLangPortugueseBrazil},
                                           {"pt", "pt_PT", "Portuguese (Portugal)", kLangPortuguese},
                                           {"ru", "ru_RU", "Russian", kLangRussian},
                                           {"sr", "sr_RS", "Serbian", kLangSerbian},
                                           {"sk", "sk_SK", "Slovak", kLangSlovak},
                                           {"es", "es_ES", "Spanish", kLangSpanish},
                                           {"eu", "eu_ES", "Basque", kLangBasque},
                                           {"sv", "sv_SE", "Swedish", kLangSwedish},
                                           {"tr", "tr_TR", "Turkish", kLangTurkish},
                                           {"uk", "uk_UA", "Ukrainian", kLangUkrainian},
                                           {nullptr, nullptr, nullptr, kLangUnknown}};

// Codes older configurations may still hold; only parseLanguage reads them.
const LanguageDescription g_obsoleteLanguages[] = {
    {"cz", "cs_CZ", "Czech", kLangCzech},     {"gr", "el_GR", "Greek", kLangGreek},
    {"hb", "he_IL", "Hebrew", kLangHebrew},   {"jp", "ja_JP", "Japanese", kLangJapanese},
    {"kr", "ko_KR", "Korean", kLangKorean},   {"nz", "zh", "Chinese", kLangChinese},
    {"se", "sv_SE", "Swedish", kLangSwedish}, {"zh-cn", "zh_CN", "Chinese (Simplified)", kLangChineseSimplified},
    {nullptr, nullptr, nullptr, kLangUnknown}};

namespace {

// Returns null for an id without a row, including kLangUnknown, because the loop stops before
// testing the final row. The getters below pass that null on to their callers.
const LanguageDescription *findLanguage(Language id) {
	for (const LanguageDescription *l = g_languages; l->code; ++l) {
		if (l->id == id)
			return l;
	}
	return nullptr;
}

} // namespace

// Ignores case and tries the current codes first. "JP" has no current row, so it is found among
// the obsolete ones and gives kLangJapanese.
Language parseLanguage(const String &str) {
	if (str.empty())
		return kLangUnknown;
	for (const LanguageDescription *l = g_languages; l->code; ++l) {
		if (str.equalsIgnoreCase(l->code))
			return l->id;
	}
	for (const LanguageDescription *l = g_obsoleteLanguages; l->code; ++l) {
		if (str.equalsIgnoreCase(l->code))
			return l->id;
	}
	return kLangUnknown;
}

// The whole name must match, case included: "de_DE" gives German, while "de" and "de_DE.UTF-8"
// give kLangUnknown.
Language languageFromLocale(const char *locale) {
	if (!locale || !*locale)
		return kLangUnknown;
	for (const LanguageDescription *l = g_languages; l->code; ++l) {
		if (!strcmp(locale, l->unixLocale))
			return l->id;
	}
	return kLangUnknown;
}

const char *getLanguageCode(Language id) {
	const LanguageDescription *l = findLanguage(id);
	return l ? l->code : nullptr;
}

const char *getLanguageLocale(Language id) {
	const LanguageDescription *l = findLanguage(id);
	return l ? l->unixLocale : nullptr;
}

const char *getLanguageDescription(Language id) {
	const LanguageDescription *l = findLanguage(id);
	return l ? l->description : nullptr;
}

// Sorted by code, whereas the table roughly follows the descriptions: the list begins "ar", "be",
// "bg".
List<String> getLanguageList() {
	Array<String> codes;
	for (const LanguageDescription *l = g_languages; l->code; ++l)
		codes.push_back(l->code);
	sort(codes.begin(), codes.end());
	List<String> list;
	for (const String &code : codes)
		list.push_back(code);
	return list;
}

// The description is used unchanged, blanks included, so one entry can span several words, as in
// "lang_French (Canada)". An id that has no row gives just the prefix.
String getGameGUIOptionsDescriptionLanguage(Language lang) {
	if (lang == kLangUnknown)
		return String();
	const char *desc = getLanguageDescription(lang);
	return String("lang_") + (desc ? desc : "");
}

// A text that names no language at all places no limit, so it accepts each one.
bool checkGameGUIOptionLanguage(Language lang, const String &str) {
	if (!str.contains("lang_"))
		return true;
	return str.contains(getGameGUIOptionsDescriptionLanguage(lang));
}

String languageListToGUIOptions(const List<Language> &langs) {
	String result;
	for (const Language lang : langs) {
		if (lang == kLangUnknown)
			continue;
		// The separator depends on what has been written, not on the position in the list, so
		// skipped unknown ids leave no stray blanks: unknown, German, French gives "lang_German
		// lang_French".
		if (!result.empty())
			result += ' ';
		result += getGameGUIOptionsDescriptionLanguage(lang);
	}
	return result;
}

// Descriptions contain blanks, so the text is searched for the prefix instead of being split into
// words. Each row whose full description follows the prefix adds its id, and the scan goes on
// after a hit: "lang_French (Canada)" yields both French and French (Canada).
List<Language> parseGUIOptionLanguages(const String &str) {
	List<Language> result;
	static const char kPrefix[] = "lang_";
	const char *text = str.c_str();
	for (const char *at = strstr(text, kPrefix); at; at = strstr(at + 1, kPrefix)) {
		const char *rest = at + strlen(kPrefix);
		for (const LanguageDescription *l = g_languages; l->code; ++l) {
			if (!strncmp(rest, l->description, strlen(l->description)))
				result.push_back(l->id);
		}
	}
	return result;
}

void getLanguageYesNo(Language id, int &keyYes, int &keyNo) {
	// Set before the switch so that languages without a case keep 'y' and 'n'. The cases change
	// only the yes key.
	keyYes = 'y';
	keyNo = 'n';
	switch (id) {
		case kLangGerman:
			keyYes = 'j';
			break;
		case kLangSpanish:
		case kLangItalian:
			keyYes = 's';
			break;
		case kLangFrench:
			keyYes = 'o';
			break;
		case kLangHebrew:
			keyYes = 'f';
			break;
		case kLangPolish:
			keyYes = 't';
			break;
		default:
			break;
	}
}

// Looks up the current translation's code as a locale name, so "de_DE" gives 'j' and 'n'. A code
// that matches no row becomes kLangUnknown and keeps the defaults.
void getLanguageYesNo(int &keyYes, int &keyNo) {
	const String code = TransMan.currentLanguageCode();
	getLanguageYesNo(languageFromLocale(code.c_str()), keyYes, keyNo);
}

} // namespace Common
