/*
 * Builds a translations file with the real generator from two .po fixtures in a temporary folder
 * and reads it back through the translation manager. The fixture class makes the folder, points
 * the theme path at it and removes both afterwards. Tests of bad input rewrite bytes of that file,
 * either before the manager is built or behind its back. Lookups are compared with Python's
 * gettext, so python3 and msgfmt must be on the machine.
 */
#include "common/config-manager.h"
#include "common/translation.h"

#include "backends/fs/temp_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const std::string kFixtures = std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/po/";
const std::string kGenerator = std::string(VANTREL_SOURCE_DIR) + "/devtools/create_translations.py";

// Returns standard output only. The exit status is dropped and a failed popen also gives "", so
// callers judge success by the output or by the file the command leaves.
std::string run(const std::string &cmd) {
	std::string out;
	FILE *p = popen(cmd.c_str(), "r");
	if (!p)
		return out;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
		out.append(buf, n);
	pclose(p);
	return out;
}

std::string hex(const std::string &text) {
	static const char kDigits[] = "0123456789abcdef";
	std::string out;
	// The unsigned type matters: a negative char would index before the digit table. 0xC3 becomes
	// "c3", the form Python's bytes.hex() prints.
	for (unsigned char c : text) {
		out += kDigits[c >> 4];
		out += kDigits[c & 15];
	}
	return out;
}

// A file that cannot be opened reads as "", which is how SetUp() notices that the generator
// produced nothing.
std::string readFile(const std::string &path) {
	std::ifstream f(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &data) {
	// The stream closes on return, so the bytes are in the file before a manager opens it.
	std::ofstream f(path, std::ios::binary);
	f << data;
}

// A folder holding a translations file built by the generator from the two fixtures,
// set as the theme path so the manager finds it there.
class TranslationsTest : public testing::Test {
protected:
	// The manager finds its files through the real file system.
	TestSupport::FsLogCapture log;

	void SetUp() override {
		// mkdtemp() writes the final name into this array, so it must be writable and is copied to
		// _dir only afterwards.
		char dir[] = "/tmp/vantrel-trans-XXXXXX";
		ASSERT_TRUE(mkdtemp(dir));
		_dir = dir;
		_dat = _dir + "/translations.dat";
		run("python3 " + kGenerator + " -o " + _dat + " " + kFixtures + "pt_BR.po " + kFixtures + "pt_PT.po");
		ASSERT_FALSE(readFile(_dat).empty());
		ConfMan.set("themepath", _dir.c_str(), Common::ConfigManager::kTransientDomain);
	}
	void TearDown() override {
		// Without this, later tests in the process would keep a theme path to a deleted folder.
		ConfMan.removeKey("themepath", Common::ConfigManager::kTransientDomain);
		run("rm -rf " + _dir);
	}

	std::string _dir, _dat;
};

std::string tr(const Common::TranslationManager &tm, const char *msg, const char *ctx = nullptr) {
	// Without a context the one-argument overload is called, which is a different lookup from one
	// with an empty context.
	return (ctx ? tm.getTranslation(msg, ctx) : tm.getTranslation(msg)).encode().c_str();
}

TEST_F(TranslationsTest, LanguagesAreMatchedByCodeAndPrefix) {
	Common::TranslationManager tm("translations.dat");
	static const struct {
		const char *request;
		const char *current;
	} kCases[] = {
	    {"pt", "pt_BR"}, {"pt_PT", "pt_PT"}, {"PT_br", "pt_BR"}, {"pt_PT_x", "pt_PT"}, {"xx_YY", "en"}, {"en", "en"},
	};
	// Case is ignored, "pt" settles on the first of the two Portuguese entries, "pt_PT_x" is cut
	// back to "pt_PT", and a code that matches nothing gives English.
	for (const auto &c : kCases) {
		tm.setLanguage(c.request);
		EXPECT_EQ(tm.currentLanguageCode(), c.current) << c.request;
	}
	// The last row asked for "en", so the built-in language is the active one here.
	EXPECT_TRUE(tm.isBuiltinLanguageActive());
	// Id 1000 is the built-in English, 0 names no language, and the languages of the file count
	// from 1.
	EXPECT_EQ(tm.getLangById(1000), "en");
	EXPECT_EQ(tm.getLangById(0), "");
	EXPECT_EQ(tm.getLangById(2), "pt_PT");
	EXPECT_EQ(tm.findLanguageId("pt_BR"), 1);
	EXPECT_EQ(tm.findLanguageId("pt_br"), 1000); // exact codes only
	// The built-in English is not in the list, hence two entries and not three.
	const Common::TLangArray langs = tm.listLanguages();
	ASSERT_EQ(langs.size(), 2u);
	EXPECT_EQ(langs[0].name.encode(), "Portugu\xC3\xAAs (Brasil)");
	EXPECT_EQ(langs[0].id, 1);
	{
		log.clear();
		EXPECT_EQ(tm.getLangById(7), "");
		EXPECT_THAT(log.warnings(), ElementsAre("Invalid language id 7 passed to TranslationManager::getLangById"));
	}
}

// Python's gettext on the compiled catalogue is the oracle; where it answers the English
// text for an unknown context, the program falls back to the translation without context.
TEST_F(TranslationsTest, LookupsAgreeWithGettext) {
	const std::string mo = _dir + "/pt_BR.mo";
	ASSERT_EQ(system(("msgfmt --check -o " + mo + " " + kFixtures + "pt_BR.po").c_str()), 0);
	static const struct {
		const char *msg;
		const char *ctx;
		bool documentedFallback;
	} kQueries[] = {
	    {"Open", nullptr, false},    {"Open", "door", false},          {"Open", "lid", false},
	    {"Open", "jar", true},       {"Quit", nullptr, false},         {"Quit", "menu", true},
	    {"Options", nullptr, false}, {"Untranslated", nullptr, false}, {"Missing", nullptr, false},
	    {"Long", nullptr, false},
	};
	// The script prints one line of hex per query, in the order of kQueries, so its whole output
	// can be compared with ours in one go. The texts go into Python quotes unescaped: keep quotes
	// and backslashes out of the table.
	std::string script = "import gettext\nt = gettext.GNUTranslations(open('" + mo + "', 'rb'))\n";
	for (const auto &q : kQueries) {
		if (q.ctx)
			script += std::string("print(t.pgettext('") + q.ctx + "', '" + q.msg + "').encode().hex())\n";
		else
			script += std::string("print(t.gettext('") + q.msg + "').encode().hex())\n";
	}
	const std::string scriptPath = _dir + "/oracle.py";
	writeFile(scriptPath, script);
	const std::string oracle = run("python3 " + scriptPath);

	// The second pass works from a folder that has po/pt_BR.po in it and must give the same
	// answers. The manager is built after the chdir, so it starts in that folder.
	for (bool poMode : {false, true}) {
		char cwd[4096];
		// The working directory belongs to the whole process, and TearDown() deletes the temporary
		// one, so the old one is restored below.
		ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
		if (poMode) {
			mkdir((_dir + "/po").c_str(), 0755);
			writeFile(_dir + "/po/pt_BR.po", readFile(kFixtures + "pt_BR.po"));
			ASSERT_EQ(chdir(_dir.c_str()), 0);
		}
		Common::TranslationManager tm("translations.dat");
		tm.setLanguage("pt_BR");
		std::string ours;
		for (const auto &q : kQueries) {
			const std::string got = tr(tm, q.msg, q.ctx);
			if (q.documentedFallback) {
				EXPECT_EQ(got, tr(tm, q.msg)) << q.msg << " in " << q.ctx;
			}
			// For an unknown context gettext prints the message itself, so that text takes the
			// place of our answer in the comparison. The answer was checked against the lookup
			// without context just above.
			const std::string comparable = q.documentedFallback ? std::string(q.msg) : got;
			ours += hex(comparable) + "\n";
		}
		EXPECT_EQ(ours, oracle) << (poMode ? "po mode" : "file mode");
		// The size is in UTF-8 bytes; 256 is the smallest length that no longer fits in one byte.
		EXPECT_EQ(tr(tm, "Long").size(), 256u);
		// In a gettext catalogue the empty message holds the header, which must not come out as a
		// translation.
		EXPECT_EQ(tr(tm, ""), "");
		if (poMode) {
			ASSERT_EQ(chdir(cwd), 0);
		}
	}
}

TEST_F(TranslationsTest, DamagedOrForeignFilesAreSkipped) {
	const std::string good = readFile(_dat);
	struct Case {
		std::string data;
		const char *warning;
	};
	std::string oldVersion = good;
	// The version byte follows the 12 letters of the file mark, at offsets 0 to 11.
	oldVersion[12] = 3;
	std::string badMagic = good;
	badMagic[0] = 'X';
	const Case kCases[] = {
	    {oldVersion, "has a mismatching version, expected was 4 but you got 3. Skipping this file"},
	    {badMagic, "is not a valid translations data file. Skipping this file"},
	    {good.substr(0, 40), "is damaged"},
	};
	for (const Case &c : kCases) {
		writeFile(_dat, c.data);
		// Cleared before the manager is built, so that a warning from its constructor counts too.
		log.clear();
		Common::TranslationManager tm("translations.dat");
		EXPECT_TRUE(tm.listLanguages().empty());
		tm.setLanguage("pt_BR");
		EXPECT_EQ(tm.currentLanguageCode(), "en");
		EXPECT_EQ(tr(tm, "Open"), "Open");
		bool seen = false;
		// One warning holding the expected words is enough; others may stand beside it.
		for (const std::string &w : log.warnings())
			seen = seen || w.find(c.warning) != std::string::npos;
		EXPECT_TRUE(seen) << c.warning;
	}
}

TEST_F(TranslationsTest, AFileChangedSinceStartIsNotClaimedAsCurrent) {
	Common::TranslationManager tm("translations.dat");
	// The manager has already read the file with its two languages. Now the count says three, so
	// setLanguage() must notice the difference when it goes back to the file.
	std::string changed = readFile(_dat);
	changed[14] = 3; // the language count
	writeFile(_dat, changed);
	log.clear();
	tm.setLanguage("pt_BR");
	EXPECT_EQ(tm.currentLanguageCode(), "en");
	EXPECT_EQ(tr(tm, "Open"), "Open");
	EXPECT_THAT(log.warnings(), testing::Contains(HasSubstr("has changed since starting Vantrel")));
}

TEST_F(TranslationsTest, AnIndexBeyondTheMessagesRejectsTheLanguage) {
	std::string data = readFile(_dat);
	// The first record of the first language block names a message index far out of range.
	Common::TranslationManager probe("translations.dat");
	(void)probe;
	// Twelve letters, one version byte and two bytes of language count come first: 12 + 1 + 2 =
	// 15.
	const size_t sizes = 15;
	uint32 b0 = 0, b1 = 0;
	for (int i = 0; i < 4; ++i) {
		// The sizes are big-endian. The cast to byte keeps a char of 0x80 or more from being
		// sign-extended over the bits gathered so far.
		b0 = (b0 << 8) | (byte)data[sizes + i];
		b1 = (b1 << 8) | (byte)data[sizes + 4 + i];
	}
	// Four sizes of 4 bytes each stand before the blocks, and two blocks before the wanted one.
	// With b0 = 100 and b1 = 200 it starts at 15 + 16 + 300 = 331.
	const size_t block2 = sizes + 4 * 4 + b0 + b1;
	// As the high byte of the index, 0x7F makes it at least 32512 whatever follows.
	data[block2 + 2] = (char)0x7F; // record count is 2 bytes, then the index
	writeFile(_dat, data);
	Common::TranslationManager tm("translations.dat");
	tm.setLanguage("pt_BR");
	// One bad record refuses the whole language; the other messages are not used either.
	EXPECT_EQ(tm.currentLanguageCode(), "en");
	EXPECT_EQ(tr(tm, "Open"), "Open");
}

TEST(Translations, MissingFileMeansBuiltinEnglish) {
	TestSupport::FsLogCapture log;
	Common::TranslationManager tm("no-such-translations.dat");
	EXPECT_THAT(log.warnings(), ElementsAre("You are missing a valid 'no-such-translations.dat' file. GUI translation "
	                                        "will not be available"));
	tm.setLanguage("fr_FR");
	EXPECT_TRUE(tm.isBuiltinLanguageActive());
	EXPECT_EQ(tm.getTranslation("Open").encode(), "Open");
}

TEST(Translations, ShippedFileHasNoLanguagesYet) {
	const std::string data = readFile(std::string(VANTREL_SOURCE_DIR) + "/dists/translations.dat");
	ASSERT_GE(data.size(), 15u);
	EXPECT_EQ(data.substr(0, 12), "TRANSLATIONS");
	EXPECT_EQ(data[12], 4);
	// Bytes 13 and 14 are the language count, so both must be zero.
	EXPECT_EQ(data[13], 0);
	EXPECT_EQ(data[14], 0);
}

} // namespace
