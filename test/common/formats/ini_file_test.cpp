/*
 * Checks the INI reader and writer by feeding text in, flattening what was parsed and comparing it
 * with exact expected lists. The usual path is loadText to parse a string, dump to show sections
 * and pairs in order, and saveText to get the text written back, while a LogCapture holds the
 * warnings raised on the way. Where warnings are matched with ElementsAre, an extra or reordered
 * message fails the test. Later tests go through save files, real files and the search path, and
 * the last two exchange files with Python's configparser and crudini, skipping when the tool is
 * absent.
 */
#include "common/formats/ini-file.h"

#include "common/memstream.h"
#include "common/searchman.h"
#include "support/fs_test_helpers.h"
#include "support/log_capture.h"
#include "support/memory_savefile_manager.h"
#include "support/outside_tool.h"
#include "support/test_streams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Common::INIFile;
using testing::ElementsAre;
using testing::IsEmpty;
using TestSupport::LogCapture;

// The size is passed explicitly, so a NUL byte inside the text reaches the parser instead of
// ending the input.
bool loadText(INIFile &ini, const std::string &text) {
	Common::MemoryReadStream stream((const byte *)text.data(), (uint32)text.size());
	return ini.loadFromStream(stream);
}

// A failed save is recorded with EXPECT_TRUE and does not end the test, so the caller still gets
// whatever bytes had arrived in out.
std::string saveText(INIFile &ini) {
	std::string out;
	TestSupport::LimitedWriteStream stream(1 << 20, &out);
	EXPECT_TRUE(ini.saveToStream(stream));
	return out;
}

// "[section] key=value" for every pair, in order.
std::vector<std::string> dump(const INIFile &ini) {
	std::vector<std::string> out;
	// Held in a named local because both loops keep iterators into it.
	const INIFile::SectionList sections = ini.getSections();
	for (INIFile::SectionList::const_iterator s = sections.begin(); s != sections.end(); ++s) {
		// A section without keys still gives its header entry, which lets a test tell an empty
		// section from a missing one.
		out.push_back("[" + std::string(s->name.c_str()) + "]");
		for (INIFile::SectionKeyList::const_iterator k = s->keys.begin(); k != s->keys.end(); ++k)
			out.push_back(std::string(k->key.c_str()) + "=" + k->value.c_str());
	}
	return out;
}

// The input mixes a UTF-8 byte order mark, CRLF and LF endings, blank lines, padding and four
// comment styles. The saved text shows that comments stay in front of the key or section that
// followed them, while the mark, carriage returns, blank lines and padding are gone.
TEST(INIFileTest, LoadsSectionsKeysAndComments) {
	LogCapture log;
	INIFile ini;
	// A key ends at the first '=': with=equals=inside gives the key "with" and the value
	// "equals=inside". The second [sec] is stored as a section of its own, not merged into the
	// first.
	ASSERT_TRUE(loadText(ini, "\xEF\xBB\xBF; top\n[sec]\r\n  key = value  \n; note\nother=2\n\n# x\n// y\n( z\n"
	                          "[Sec Two]\nempty=\nwith=equals=inside\n[sec]\nagain=1\n"));
	EXPECT_THAT(dump(ini), ElementsAre("[sec]", "key=value", "other=2", "[Sec Two]", "empty=", "with=equals=inside",
	                                   "[sec]", "again=1"));
	EXPECT_EQ(saveText(ini), "; top\n[sec]\nkey=value\n; note\nother=2\n# x\n// y\n( z\n[Sec Two]\nempty=\n"
	                         "with=equals=inside\n[sec]\nagain=1\n");
	EXPECT_THAT(log.warnings(), IsEmpty());

	// Lookups ignore case and find the first of repeated names.
	Common::String value;
	EXPECT_TRUE(ini.hasKey("KEY", "SEC"));
	EXPECT_TRUE(ini.getKey("Other", "sec", value));
	EXPECT_EQ(value, "2");
	// The key stands only in the second [sec], and the lookup stops at the first one.
	EXPECT_FALSE(ini.hasKey("again", "sec"));
	// A failed getKey leaves the output string alone, so the 2 from the earlier lookup is still
	// there.
	EXPECT_FALSE(ini.getKey("missing", "sec", value));
	EXPECT_EQ(value, "2");
}

// A pair before any header has no section to go to, so by default the load fails. With an implicit
// name set before loading, the pair is filed under that name instead.
TEST(INIFileTest, ImplicitSection) {
	LogCapture log;
	INIFile plain;
	EXPECT_FALSE(loadText(plain, "a=1\n"));
	EXPECT_THAT(log.warnings(),
	            ElementsAre("INIFile::loadFromStream: Key/value pair found outside a section in line 1"));

	INIFile ini;
	ini.setImplicitSectionName("general");
	ASSERT_TRUE(loadText(ini, "a=1\n"));
	EXPECT_EQ(saveText(ini), "[general]\na=1\n");

	INIFile empty; // the implicit section is kept even without keys
	empty.setImplicitSectionName("general");
	ASSERT_TRUE(loadText(empty, "; only a comment\n"));
	EXPECT_EQ(saveText(empty), "[general]\n");
}

TEST(INIFileTest, DamagedLinesWarnAndLaterSectionsStillLoad) {
	const struct {
		const char *line;
		// Messages with a line number come from the character scan. "[]" gets past the scan and is
		// refused by the name check, whose message carries just the name, here empty. For the
		// accented name the scan reports \xC3, the first byte of the two-byte UTF-8 character.
		const char *warning;
	} rows[] = {
	    {"[]", "Invalid section name: "},
	    {"[bad/name]", "INIFile::loadFromStream: Invalid character '/' occurred in section name in line 3"},
	    {"[open", "INIFile::loadFromStream: missing ] in line 3"},
	    {"[caf\xC3\xA9]", "INIFile::loadFromStream: Invalid character '\xC3' occurred in section name in line 3"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.line);
		// Made anew for each row, so a row's warnings are compared without those of the rows
		// before.
		LogCapture log;
		INIFile ini;
		EXPECT_FALSE(loadText(ini, std::string("[first]\na=1\n") + row.line + "\nlost=1\n[later]\nb=2\n"));
		// One warning is expected in total: lost=1, which follows the bad header, is dropped
		// without a message of its own.
		EXPECT_THAT(log.warnings(), ElementsAre(row.warning));
		// The bad header's keys go nowhere; the sections around it survive.
		EXPECT_THAT(dump(ini), ElementsAre("[first]", "a=1", "[later]", "b=2"));
	}

	LogCapture log;
	INIFile ini;
	// A bad key costs only itself: good=2 stays in the same section, though the load as a whole
	// still answers false.
	EXPECT_FALSE(loadText(ini, "[s]\nbad$key=1\ngood=2\n"));
	EXPECT_THAT(log.warnings(), ElementsAre("Invalid key name: bad$key"));
	EXPECT_THAT(dump(ini), ElementsAre("[s]", "good=2"));
}

// A NUL drops its line and makes the load answer false, whether lines end in LF, CRLF or a lone
// CR, and the next line is still read. The warning prints the NUL as '?'.
TEST(INIFileTest, NulByteDamagesItsLineOnly) {
	const struct {
		std::string text;
		const char *warning;
	} rows[] = {
	    {std::string("[vantrel]\nkey=va\0lue\nnext=1\n", 28), "Config file buggy: Junk found in line 2: 'key=va?lue'"},
	    {std::string("[vantrel]\r\nkey=va\0lue\r\nnext=1\r\n", 31),
	     "Config file buggy: Junk found in line 2: 'key=va?lue'"},
	    {std::string("[vantrel]\rkey=va\0lue\rnext=1", 27), "Config file buggy: Junk found in line 2: 'key=va?lue'"},
	    {std::string("[vantrel]\n\0\nnext=1\n", 19), "Config file buggy: Junk found in line 2: '?'"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.warning);
		LogCapture log;
		INIFile ini;
		ini.suppressJunkLineWarning(); // damage is reported all the same
		EXPECT_FALSE(loadText(ini, row.text));
		EXPECT_THAT(log.warnings(), ElementsAre(row.warning));
		EXPECT_THAT(dump(ini), ElementsAre("[vantrel]", "next=1"));
		EXPECT_EQ(saveText(ini), "[vantrel]\nnext=1\n");
	}
}

// A line without '=' does not fail the load. By default it becomes a key with an empty value and
// raises a warning; skipUndelimitedLines drops it instead.
TEST(INIFileTest, JunkLines) {
	{
		LogCapture log;
		INIFile ini;
		ASSERT_TRUE(loadText(ini, "[s]\nword\n"));
		EXPECT_THAT(log.warnings(), ElementsAre("Config file buggy: Junk found in line 2: 'word'"));
		EXPECT_THAT(dump(ini), ElementsAre("[s]", "word="));
	}
	{
		LogCapture log;
		INIFile ini;
		ini.suppressJunkLineWarning();
		ini.skipUndelimitedLines();
		ASSERT_TRUE(loadText(ini, "[s]\nword\nk=v\n"));
		EXPECT_THAT(log.warnings(), IsEmpty());
		EXPECT_THAT(dump(ini), ElementsAre("[s]", "k=v"));
	}
}

TEST(INIFileTest, RelaxedNames) {
	LogCapture log;
	INIFile ini;
	ini.allowRelaxedNames();
	ASSERT_TRUE(loadText(ini, "[a/b \xC3\xA9]\nk$y=1\n"));
	EXPECT_THAT(dump(ini), ElementsAre("[a/b \xC3\xA9]", "k$y=1"));

	// Both loads share the log, which must hold a single message at the end; that also shows the
	// first load raised none.
	INIFile eq;
	eq.allowRelaxedNames();
	EXPECT_FALSE(loadText(eq, "[a=b]\n")); // passes the scan, fails the name rules
	EXPECT_THAT(log.warnings(), ElementsAre("Invalid section name: a=b"));
}

// Strict names take letters, digits, space and "-.:_"; the relaxed rules add '/', tab and
// non-ASCII bytes here. Both refuse the empty name and '#', '=', brackets, LF and CR, characters
// with a meaning of their own in INI text.
TEST(INIFileTest, NameRules) {
	INIFile strict, relaxed;
	relaxed.allowRelaxedNames();
	const struct {
		const char *name;
		bool strict;
		bool relaxed;
	} rows[] = {
	    {"", false, false},     {"Az09 -.:_", true, true}, {"a/b", false, true},  {"a#b", false, false},
	    {"a=b", false, false},  {"a[b", false, false},     {"a]b", false, false}, {"a\nb", false, false},
	    {"a\rb", false, false}, {"\xC3\xA9", false, true}, {"a\tb", false, true},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(strict.isValidName(row.name), row.strict);
		EXPECT_EQ(relaxed.isValidName(row.name), row.relaxed);
	}
}

// The steps build on each other, so their order matters: each dump shows the state left by the
// edits before it. Section and key names are matched without regard to case.
TEST(INIFileTest, EditingOperations) {
	LogCapture log;
	INIFile ini;
	ini.setKey("a", "one", "1"); // creates the section
	ini.addSection("two");
	ini.addSection("TWO"); // exists already
	ini.setKey("b", "two", "2");
	ini.setKey("B", "Two", "3"); // same key: keeps its name
	ini.setKey("c", "two", "4");
	EXPECT_THAT(dump(ini), ElementsAre("[one]", "a=1", "[two]", "b=3", "c=4"));

	ini.removeKey("B", "two");
	ini.renameSection("ONE", "first");
	EXPECT_THAT(dump(ini), ElementsAre("[first]", "a=1", "[two]", "c=4"));
	EXPECT_THAT(log.warnings(), IsEmpty());

	ini.renameSection("first", "FIRST"); // differs only in case: refused
	ini.renameSection("first", "two");
	// The name "two" is taken here as well, so the silence shows that a missing old name settles
	// the call before the new name is checked for use.
	ini.renameSection("nothing", "two"); // old name missing: silent
	EXPECT_THAT(log.warnings(), ElementsAre("INIFile::renameSection: Section name \"FIRST\" already used",
	                                        "INIFile::renameSection: Section name \"two\" already used"));
	log.clear();

	// Refused names change nothing: no section "bad]section" appears, and "two" keeps its single
	// key, as the later checks show.
	ini.setKey("bad key!", "two", "x");
	ini.setKey("k", "bad]section", "x");
	// Even a question about a section checks the name, and warns when it is not allowed.
	EXPECT_FALSE(ini.hasSection("[x"));
	ini.renameSection("two", "");
	EXPECT_THAT(log.warnings(), ElementsAre("Invalid key name: bad key!", "Invalid section name: bad]section",
	                                        "Invalid section name: [x", "Invalid section name: "));
	// An unknown section gives an empty list, so an empty result does not tell a missing section
	// from one without keys.
	EXPECT_TRUE(ini.getKeys("nope").empty());
	EXPECT_EQ(ini.getKeys("two").size(), 1u);

	ini.removeSection("TWO");
	EXPECT_THAT(dump(ini), ElementsAre("[first]", "a=1"));

	INIFile::Section *s = ini.getSection("first");
	ASSERT_TRUE(s);
	s->setKey("z", "26");
	EXPECT_EQ(s->getKey("Z")->value, "26");
	s->removeKey("z");
	EXPECT_FALSE(s->hasKey("z"));
}

// Written out, a value with a line feed would be read back as further lines, here a section
// [injected] with a key b. Setting such a value is refused with a warning, through the INIFile or
// a Section, for LF and CR alike.
TEST(INIFileTest, ValuesWithLineBreaksAreNeverWritten) {
	LogCapture log;
	INIFile ini;
	ini.setKey("a", "s", "1");
	ini.setKey("a", "s", "2\n[injected]\nb=3");
	ini.getSection("s")->setKey("c", "x\ry");
	// The key a keeps its earlier value 1, and c is not created.
	EXPECT_THAT(dump(ini), ElementsAre("[s]", "a=1"));
	EXPECT_EQ(log.warnings().size(), 2u);

	// Even a value changed in place is left out of the file.
	ini.getSection("s")->getKey("a")->value = "1\n[injected]";
	log.clear();
	// saveText also expects the save to succeed: a skipped key costs a warning, not the file, and
	// the header of its section is still written.
	EXPECT_EQ(saveText(ini), "[s]\n");
	EXPECT_THAT(log.warnings(), ElementsAre("INIFile::saveToStream: Skipping key 'a' with a line break"));
}

// A system whose save-file manager the test provides.
class SaveSystem : public TestSupport::TestSystem {
public:
	// _previous is filled in before the body replaces g_system, so it holds the system that was in
	// place until now. The manager is borrowed and has to outlive this object.
	explicit SaveSystem(Common::SaveFileManager *saves) : _previous(g_system) {
		_savefileManager = saves;
		g_system = this;
	}
	~SaveSystem() override {
		// Cleared here so that the base destructors, which run after this body, find no pointer to
		// a manager that belongs to the test.
		_savefileManager = nullptr;
		g_system = _previous;
	}

private:
	// Put back on destruction, so nested objects of this class have to go in the reverse order of
	// their making.
	OSystem *_previous;
};

TEST(INIFileTest, SaveFileForms) {
	// Declared before system and therefore destroyed after it, so the installed manager stays
	// valid for as long as system stands.
	TestSupport::MemorySaveFileManager saves;
	SaveSystem system(&saves);

	INIFile ini;
	ini.setKey("unlocked", "ACH_1", "true");
	ASSERT_TRUE(ini.saveToSaveFile("monkey-steam.dat"));
	EXPECT_EQ(saves.get("monkey-steam.dat"), "[ACH_1]\nunlocked=true\n");
	EXPECT_TRUE(saves.savedCompressed("monkey-steam.dat"));

	INIFile back;
	ASSERT_TRUE(back.loadFromSaveFile("MONKEY-STEAM.DAT"));
	EXPECT_THAT(dump(back), ElementsAre("[ACH_1]", "unlocked=true"));

	INIFile missing;
	EXPECT_FALSE(missing.loadFromSaveFile("absent.dat"));
	// The failed load leaves its code in the manager. popErrorDesc hands out the text and clears
	// the error, so the code has to be asked for first.
	EXPECT_EQ(saves.getError().getCode(), Common::kPathDoesNotExist);
	EXPECT_EQ(saves.popErrorDesc(), "Savefile 'absent.dat' does not exist");
	EXPECT_EQ(saves.getError().getCode(), Common::kNoError);

	saves.refuseSaving = true;
	EXPECT_FALSE(ini.saveToSaveFile("other.dat"));
	EXPECT_FALSE(saves.has("other.dat"));
}

TEST(INIFileTest, FileForms) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	INIFile ini;
	ini.setKey("k", "s", "v");
	ASSERT_TRUE(ini.saveToFile(TestSupport::pathOf(dir.path("out.ini"))));
	EXPECT_EQ(dir.read("out.ini"), "[s]\nk=v\n");

	SearchMan.addDirectory("ini-files", TestSupport::pathOf(dir.root()));
	INIFile back;
	EXPECT_TRUE(back.loadFromFile("OUT.INI"));
	EXPECT_FALSE(back.loadFromFile("missing.ini"));
	INIFile fork;
	EXPECT_TRUE(fork.loadFromFileOrDataFork("out.ini"));
	EXPECT_FALSE(fork.loadFromFileOrDataFork("missing.ini"));
	EXPECT_THAT(dump(fork), ElementsAre("[s]", "k=v"));
	// SearchMan is shared by the whole process, so the directory is taken out again. The loaded
	// data stays, since back holds its own sections.
	SearchMan.remove("ini-files");
	EXPECT_THAT(dump(back), ElementsAre("[s]", "k=v"));
	EXPECT_FALSE(ini.saveToFile(TestSupport::pathOf(dir.path("no/such/folder/x.ini"))));
}

// A corpus that both this reader and Python's configparser read the same way.
const char kCorpus[] = "; leading comment\n"
                       "[general]\n"
                       "name = Monkey Island\n"
                       "path=/games/monkey\n"
                       "# inner comment\n"
                       "empty=\n"
                       "url=http://x/?a=b\n"
                       "\n"
                       "[Ach 2.0]\n"
                       "With-Dash_and.dot = v a l\n";

// Prints in the same shape as dump(), so the two can be compared line by line. By default
// configparser would also split at ':', turn keys to lower case and treat '%' in values specially;
// the constructor arguments and optionxform switch these off.
const char kConfigParserDump[] = "import configparser, sys\n"
                                 "c = configparser.ConfigParser(delimiters=('=',), interpolation=None)\n"
                                 "c.optionxform = str\n"
                                 "c.read(sys.argv[1], encoding='utf-8')\n"
                                 "for s in c.sections():\n"
                                 "    print('[' + s + ']')\n"
                                 "    for k, v in c.items(s, raw=True):\n"
                                 "        print(k + '=' + v)\n";

const char kConfigParserWrite[] = "import configparser, sys\n"
                                  "c = configparser.ConfigParser(delimiters=('=',), interpolation=None)\n"
                                  "c.optionxform = str\n"
                                  "c['alpha'] = {'one': '1', 'Two Words': 'a b c', 'eq': 'x=y'}\n"
                                  "c['Beta.2'] = {'path': '/a/b:c', 'blank': ''}\n"
                                  "with open(sys.argv[1], 'w') as f:\n"
                                  "    c.write(f)\n";

TEST(INIFileTest, RoundTripsWithConfigParser) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	LogCapture log;
	TestSupport::TempFile dumpScript(kConfigParserDump, ".py");
	TestSupport::TempFile writeScript(kConfigParserWrite, ".py");

	// Ours reads what configparser reads, and configparser reads what we write.
	INIFile ini;
	ASSERT_TRUE(loadText(ini, kCorpus));
	TestSupport::TempFile source(kCorpus, ".ini");
	std::string theirs;
	ASSERT_EQ(TestSupport::runTool("python3 " + TestSupport::shellQuote(dumpScript.path()) + " " +
	                                   TestSupport::shellQuote(source.path()),
	                               &theirs),
	          0);
	EXPECT_EQ(dump(ini), TestSupport::splitLines(theirs));

	TestSupport::TempFile saved(saveText(ini), ".ini");
	std::string reread;
	ASSERT_EQ(TestSupport::runTool("python3 " + TestSupport::shellQuote(dumpScript.path()) + " " +
	                                   TestSupport::shellQuote(saved.path()),
	                               &reread),
	          0);
	// Both sides are configparser's reading, once of the corpus and once of our saved text, so the
	// saved form may differ in spacing and blank lines but not in content.
	EXPECT_EQ(reread, theirs);

	// What configparser writes (spaces around '=', blank lines) loads as it meant.
	TestSupport::TempFile written("", ".ini");
	ASSERT_EQ(TestSupport::runTool("python3 " + TestSupport::shellQuote(writeScript.path()) + " " +
	                               TestSupport::shellQuote(written.path())),
	          0);
	INIFile fromPython;
	ASSERT_TRUE(loadText(fromPython, written.read()));
	EXPECT_THAT(dump(fromPython),
	            ElementsAre("[alpha]", "one=1", "Two Words=a b c", "eq=x=y", "[Beta.2]", "path=/a/b:c", "blank="));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(INIFileTest, CrudiniReadsAndEditsOurFiles) {
	if (!TestSupport::requireTool("crudini"))
		GTEST_SKIP() << "crudini not installed";
	LogCapture log;
	INIFile ini;
	ASSERT_TRUE(loadText(ini, kCorpus));
	TestSupport::TempFile file(saveText(ini), ".ini");
	const std::string path = TestSupport::shellQuote(file.path());

	std::string value;
	// crudini ends the printed value with a line break, hence the \n in the comparison.
	ASSERT_EQ(TestSupport::runTool("crudini --get " + path + " general name", &value), 0);
	EXPECT_EQ(value, "Monkey Island\n");

	ASSERT_EQ(TestSupport::runTool("crudini --set " + path + " general added 'new value'"), 0);
	ASSERT_EQ(TestSupport::runTool("crudini --set " + path + " 'Ach 2.0' With-Dash_and.dot changed"), 0);
	INIFile edited;
	// crudini changes the file in place, so its text is read afresh. The new key lands at the end
	// of [general], while the changed one keeps its place.
	ASSERT_TRUE(loadText(edited, file.read()));
	EXPECT_THAT(dump(edited),
	            ElementsAre("[general]", "name=Monkey Island", "path=/games/monkey", "empty=", "url=http://x/?a=b",
	                        "added=new value", "[Ach 2.0]", "With-Dash_and.dot=changed"));
}

} // namespace
