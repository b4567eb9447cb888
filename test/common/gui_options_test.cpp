#include "common/gui_options.h"
#include "common/language.h"
#include "common/platform.h"
#include "common/rendermode.h"
#include "common/system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace Common;

TEST(Languages, TablesAndLookups) {
	int rows = 0;
	for (const LanguageDescription *l = g_languages; l->code; ++l)
		++rows;
	EXPECT_EQ(rows, 40);
	EXPECT_EQ(parseLanguage("ZH-CN"), kLangChineseSimplified); // obsolete table, any case
	EXPECT_EQ(parseLanguage("jp"), kLangJapanese);
	EXPECT_EQ(parseLanguage("xx"), kLangUnknown);
	EXPECT_EQ(parseLanguage(""), kLangUnknown);
	EXPECT_EQ(languageFromLocale("pt_BR"), kLangPortugueseBrazil);
	EXPECT_EQ(languageFromLocale("PT_BR"), kLangUnknown); // locales compare exactly
	EXPECT_EQ(languageFromLocale(nullptr), kLangUnknown);
	EXPECT_EQ(getLanguageDescription((Language)99), nullptr);
	EXPECT_STREQ(getLanguageDescription(kLangNorwegian), "Norwegian (Bokm\xC3\xA5l)");
	EXPECT_STREQ(getLanguageCode(kLangFrenchCanada), "fr-ca");
	EXPECT_TRUE(getGameGUIOptionsDescriptionLanguage(kLangUnknown).empty());
	EXPECT_EQ(getGameGUIOptionsDescriptionLanguage(kLangGerman), "lang_German");

	const List<String> list = getLanguageList();
	EXPECT_EQ(list.size(), 40u);
	EXPECT_EQ(list.front(), "ar");
	EXPECT_EQ(list.back(), "zh");
}

TEST(Languages, GUIOptionWords) {
	List<Language> langs;
	langs.push_back(kLangGerman);
	langs.push_back(kLangUnknown);
	langs.push_back(kLangEnglishUS);
	EXPECT_EQ(languageListToGUIOptions(langs), "lang_German lang_English (US)");

	// "lang_English (US)" also begins with the description "English".
	const List<Language> parsed = parseGUIOptionLanguages("lang_German lang_English (US)");
	std::vector<int> ids;
	for (Language l : parsed)
		ids.push_back(l);
	EXPECT_EQ(ids, (std::vector<int>{kLangGerman, kLangEnglish, kLangEnglishUS}));

	EXPECT_TRUE(checkGameGUIOptionLanguage(kLangFrench, "sndNoSubs"));
	EXPECT_TRUE(checkGameGUIOptionLanguage(kLangFrench, "lang_French"));
	EXPECT_FALSE(checkGameGUIOptionLanguage(kLangFrench, "lang_German"));

	static const struct {
		Language lang;
		char yes;
	} kYes[] = {{kLangGerman, 'j'}, {kLangSpanish, 's'}, {kLangItalian, 's'}, {kLangFrench, 'o'},
	            {kLangHebrew, 'f'}, {kLangPolish, 't'},  {kLangEnglish, 'y'}, {kLangUnknown, 'y'}};
	for (const auto &c : kYes) {
		int yes, no;
		getLanguageYesNo(c.lang, yes, no);
		EXPECT_EQ(yes, c.yes) << c.lang;
		EXPECT_EQ(no, 'n');
	}
}

TEST(Platforms, TablesAndLookups) {
	EXPECT_EQ(parsePlatform("IBM"), kPlatformDOS);
	EXPECT_EQ(parsePlatform("2"), kPlatformAtariST);
	EXPECT_EQ(parsePlatform("1"), kPlatformAmiga);
	EXPECT_EQ(parsePlatform("3"), kPlatformMacintosh);
	EXPECT_EQ(parsePlatform("Towns"), kPlatformFMTowns);
	EXPECT_EQ(parsePlatform("nothing"), kPlatformUnknown);
	EXPECT_STREQ(getPlatformDescription((Platform)200), "Default");
	EXPECT_EQ(getPlatformCode((Platform)200), nullptr);
	EXPECT_STREQ(getPlatformAbbrev(kPlatformMegaDrive), "md");
	EXPECT_EQ(getPlatformList().size(), 39u);

	// macintosh2's word contains macintosh's, so both are parsed.
	const String codes = parsePlatformGUIOptions("plat_macintosh2");
	EXPECT_EQ(codes, String("\xC0\x90\xC0\xA2"));
	EXPECT_EQ(platformGUIOptionsDescription(codes), "plat_macintosh plat_macintosh2");
	EXPECT_TRUE(checkGameGUIOptionPlatform(kPlatformDOS, "noAspect"));
	EXPECT_FALSE(checkGameGUIOptionPlatform(kPlatformDOS, "plat_amiga"));
}

TEST(RenderModes, TablesAndOptionCodes) {
	EXPECT_EQ(parseRenderMode("EGA"), kRenderEGA);
	EXPECT_EQ(parseRenderMode(""), kRenderDefault);
	EXPECT_EQ(parseRenderMode("none"), kRenderDefault);
	EXPECT_EQ(getRenderModeGUIO(kRenderWin256c), String("\xC1\x94"));
	EXPECT_EQ(getRenderModeGUIO(kRenderWin16c), String("\xC1\x95"));
	EXPECT_TRUE(getRenderModeGUIO(kRenderDefault).empty());
	EXPECT_EQ(allRenderModesGUIOs().size(), 44u);
	EXPECT_STREQ(getRenderModeCode(kRenderVGAGrey), "vgaGrey");
	// The option word of the grey-scale mode is spelt "vgaGray".
	EXPECT_EQ(getGameGUIOptionsDescription(getRenderModeGUIO(kRenderVGAGrey)), "vgaGray");
	for (int r : {0, 90, 180, 270})
		EXPECT_EQ(validateRotationMode(r), r);
	EXPECT_EQ(validateRotationMode(45), 0);
}

TEST(GUIOptions, CodesAndDescriptionsRoundTrip) {
	int rows = 0;
	std::set<std::string> codes;
	for (const GameOpt *o = g_gameOptions; o->desc; ++o, ++rows)
		codes.insert(o->option);
	EXPECT_EQ(rows, 78);
	EXPECT_EQ(codes.size(), 78u);

	EXPECT_EQ(getGameGUIOptionsDescription("\x01\xC1\x84\xC0\x89"), "sndNoSubs vga plat_pc");
	EXPECT_EQ(parseGameGUIOptions("sndNoSubs vga plat_pc"), String("\x01\xC1\x84\xC0\x89"));
	EXPECT_EQ(getGameGUIOptionsDescription("\xC2\x81\xDF\x9F"), "midiCMS gameOptionW");
	// A byte that names no option is skipped.
	EXPECT_EQ(getGameGUIOptionsDescription("\x7F\x02"), "sndNoMusic");
	// Words match exactly: a prefix of a word is not the option.
	EXPECT_TRUE(parseGameGUIOptions("vgaGrayish").empty());

	EXPECT_TRUE(checkGameGUIOption(GUIO_NOSPEECH, "sndNoSpeech midiGM"));
	EXPECT_FALSE(checkGameGUIOption(GUIO_NOSPEECH, "midiGM"));
}

} // namespace
