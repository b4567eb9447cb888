#ifndef COMMON_LANGUAGE_H
#define COMMON_LANGUAGE_H

#include "common/list.h"
#include "common/str.h"

namespace Common {

template<class T>
class Array;

// Game languages; the numbers are stored in configuration and detection tables.
enum Language : int8 {
	kLangArabic = 0,
	kLangBulgarian = 1,
	kLangCatalan = 2,
	kLangCzech = 3,
	kLangDanish = 4,
	kLangGerman = 5,
	kLangGreek = 6,
	kLangEnglish = 7,
	kLangEnglishGB = 8,
	kLangEnglishUS = 9,
	kLangSpanish = 10,
	kLangBasque = 11,
	kLangEstonian = 12,
	kLangPersian = 13,
	kLangFinnish = 14,
	kLangFrench = 15,
	kLangFrenchCanada = 16,
	kLangHebrew = 17,
	kLangCroatian = 18,
	kLangHungarian = 19,
	kLangItalian = 20,
	kLangJapanese = 21,
	kLangKorean = 22,
	kLangLithuanian = 23,
	kLangLatvian = 24,
	kLangFlemish = 25,
	kLangDutch = 26,
	kLangNorwegian = 27,
	kLangPolish = 28,
	kLangPortugueseBrazil = 29,
	kLangPortuguese = 30,
	kLangRussian = 31,
	kLangSwedish = 32,
	kLangSlovak = 33,
	kLangSerbian = 34,
	kLangTurkish = 35,
	kLangUkrainian = 36,
	kLangChinese = 37,
	kLangChineseSimplified = 38,
	kLangChineseTraditional = 39,
	kLangUnknown = -1
};

struct LanguageDescription {
	const char *code;
	const char *unixLocale;
	const char *description;
	Language id;
};

// Ends with a row of null texts and kLangUnknown.
extern const LanguageDescription g_languages[];
extern const LanguageDescription g_obsoleteLanguages[];

Language parseLanguage(const String &str);
Language languageFromLocale(const char *locale);
const char *getLanguageCode(Language id);
const char *getLanguageLocale(Language id);
const char *getLanguageDescription(Language id);
List<String> getLanguageList();

String getGameGUIOptionsDescriptionLanguage(Language lang);
bool checkGameGUIOptionLanguage(Language lang, const String &str);
String languageListToGUIOptions(const List<Language> &langs);
List<Language> parseGUIOptionLanguages(const String &str);

// The keys that answer yes and no in a language's prompts.
void getLanguageYesNo(Language id, int &keyYes, int &keyNo);
// The same for the GUI's current language.
void getLanguageYesNo(int &keyYes, int &keyNo);

} // namespace Common

#endif
