/*
 * Follows the settings from the text of a file through the manager's domains and back to disk.
 * parse feeds a string to the reader without a file, while the tests about writing work in a
 * TempTree, where the path given to loadConfigFile is also the one that flushToDisk writes.
 * writtenDomains turns a manager into plain maps, so that a whole state can be compared at once.
 * Warnings are part of the expected result in many cases, so a log capture is made before the
 * manager and cleared when only later messages count.
 */
#include "common/config-manager.h"

#include "common/memstream.h"
#include "common/system.h"

#include "support/fs_test_helpers.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace fs = std::filesystem;

using TestSupport::DebugLevelGuard;
using TestSupport::pathOf;
using TestSupport::writeTree;

namespace {

// A std::map sorts its entries and tells "K" from "k", while the manager ignores case. Expected
// keys must therefore be spelled as the manager stored them, but may be listed in another order.
typedef std::map<std::string, std::string> Entries;
typedef std::map<std::string, Entries> Domains;

// Keeps empty values, unlike writtenDomains: it shows what a domain holds, not what would reach
// the file.
Entries entriesOf(const Common::ConfigManager::Domain &domain) {
	Entries out;
	for (Common::ConfigManager::Domain::const_iterator i = domain.begin(); i != domain.end(); ++i)
		out[i->_key.c_str()] = i->_value.c_str();
	return out;
}

// Every domain that the file holds, by section name (values that would not be written left out).
Domains writtenDomains(Common::ConfigManager &cfg) {
	Domains out;
	auto add = [&](const std::string &name, const Common::ConfigManager::Domain &d) {
		Entries e;
		for (Common::ConfigManager::Domain::const_iterator i = d.begin(); i != d.end(); ++i)
			if (!i->_value.empty())
				e[i->_key.c_str()] = i->_value.c_str();
		// The question is put to the domain, not to the filtered entries: a section whose values
		// are all empty still appears, with an empty map, while one without keys is left out.
		if (!d.empty())
			out[name] = e;
	};
	// Both domains are there even when the text had no such section, so the pointers can be used
	// at once; as long as they are empty they add nothing to the result.
	add("vantrel", *cfg.getDomain("vantrel"));
	add("keymapper", *cfg.getDomain("keymapper"));
	for (auto i = cfg.getMiscDomains().begin(); i != cfg.getMiscDomains().end(); ++i)
		add(i->_key.c_str(), i->_value);
	// Games marked as coming from the command line are included here although the writer leaves
	// them out. A test that compares this with a file read back has to remove them itself.
	for (auto i = cfg.getGameDomains().begin(); i != cfg.getGameDomains().end(); ++i)
		add(i->_key.c_str(), i->_value);
	return out;
}

// The length is passed along, so a zero byte inside the text reaches the reader. The answer is
// false when a line was bad, even though the good lines have been loaded.
bool parse(Common::ConfigManager &cfg, const std::string &text) {
	Common::MemoryReadStream stream((const byte *)text.data(), (uint32)text.size());
	return cfg.parseFromStream(stream);
}

// A stream that fails after a number of bytes, as a failing disk would.
class FailingReadStream : public Common::SeekableReadStream {
public:
	FailingReadStream(const std::string &text, uint32 failAt) : _text(text), _failAt(failAt), _pos(0), _err(false) {}
	uint32 read(void *ptr, uint32 len) override {
		// A request that reaches past the limit fails as a whole: it delivers nothing, leaves the
		// position where it was and sets the error for good. With a limit of 40, a first read of
		// 100 bytes gives 0 bytes, not 40.
		if (_pos + len > _failAt) {
			_err = true;
			return 0;
		}
		uint32 n = std::min<uint32>(len, (uint32)_text.size() - _pos);
		memcpy(ptr, _text.data() + _pos, n);
		_pos += n;
		return n;
	}
	bool err() const override { return _err; }
	// True as soon as the last byte has been handed out, without a further read that comes back
	// empty.
	bool eos() const override { return _pos >= _text.size(); }
	int64 pos() const override { return _pos; }
	int64 size() const override { return (int64)_text.size(); }
	bool seek(int64 offset, int whence) override {
		int64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? _pos : (int64)_text.size();
		_pos = (uint32)(base + offset);
		return true;
	}

private:
	std::string _text;
	uint32 _failAt;
	uint32 _pos;
	bool _err;
};

// Has one of each kind the writer must keep apart: the two built-in sections, [cloud], which is no
// game because it has no gameid, and two games that are not in alphabetical order. Comments stand
// before sections and before a key, so that their place can be checked after a rewrite.
const char kSample[] = "# The program's own settings\n"
                       "[vantrel]\n"
                       "gfx_mode=normal\n"
                       "# loud\n"
                       "music_volume=192\n"
                       "\n"
                       "[keymapper]\n"
                       "keymap_global_MENU=C+F5\n"
                       "\n"
                       "[cloud]\n"
                       "enabled=false\n"
                       "\n"
                       "# second game first\n"
                       "[tentacle]\n"
                       "gameid=tentacle\n"
                       "path=/games/tentacle\n"
                       "\n"
                       "[monkey2]\n"
                       "gameid=monkey2\n"
                       "description=Monkey Island 2: LeChuck's Revenge (DOS/English)\n"
                       "\n";

} // namespace

TEST(ConfigReader, ReadsKeysValuesAndComments) {
	TestSupport::LogCapture log;
	Common::ConfigManager cfg;
	ASSERT_TRUE(parse(cfg, "\xEF\xBB\xBF"
	                       "# app\n"
	                       "[vantrel]\n"
	                       "  foo  =  bar  \n"
	                       "# about k\n"
	                       "# twice\n"
	                       "key=a=b\n"
	                       "empty=\n"
	                       "[game-1]\n"
	                       "gameid=x\n"));
	// The spaces around foo and bar are trimmed and the case of the key does not matter. A line is
	// split at its first equals sign, so key=a=b gives the value a=b.
	EXPECT_EQ("bar", std::string(cfg.get("FOO").c_str()));
	EXPECT_EQ("a=b", std::string(cfg.get("key").c_str()));
	// An empty value is still a key in memory, though the writer would leave it out.
	EXPECT_TRUE(cfg.hasKey("empty"));
	const Common::ConfigManager::Domain *app = cfg.getDomain("vantrel");
	// The byte order mark is taken off before the first line is looked at; otherwise that line
	// would not begin with # and its comment would not reach the section.
	EXPECT_EQ("# app\n", std::string(app->comment().c_str()));
	EXPECT_EQ("# about k\n# twice\n", std::string(app->keyComment("key").c_str()));
	EXPECT_TRUE(cfg.hasGameDomain("GAME-1"));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(ConfigReader, ByteOrderMarkCountsOnlyOnTheFirstLine) {
	TestSupport::LogCapture log;
	Common::ConfigManager withMark, without;
	ASSERT_TRUE(parse(withMark, "\xEF\xBB\xBF[vantrel]\nx=1\n"));
	ASSERT_TRUE(parse(without, "[vantrel]\nx=1\n"));
	EXPECT_EQ(writtenDomains(without), writtenDomains(withMark));

	Common::ConfigManager second;
	// On a later line the three bytes belong to the key: y alone is not found, but the name with
	// the mark in front of it is.
	ASSERT_TRUE(parse(second, "[vantrel]\n\xEF\xBB\xBFy=2\n"));
	EXPECT_FALSE(second.hasKey("y"));
	EXPECT_EQ("2", std::string(second.get("\xEF\xBB\xBFy").c_str()));
}

TEST(ConfigReader, BadLineIsReportedSkippedAndTheRestStillLoads) {
	using namespace std::string_literals;
	// The texts carry the s suffix where they hold a zero byte: a plain literal would end there
	// when turned into a std::string, and the bad line would never be reached.
	struct Case {
		std::string text;
		std::vector<std::string> warnings;
		Domains domains;
	};
	// A bad header also ends the section before it. After "[a]", "k=v" and "[broken", the line z=1
	// is reported as outside a domain instead of slipping into [a]. An empty name "[]" brings no
	// warning itself, only the key below it does. Comments and headers count only in the first
	// column.
	const Case cases[] = {
	    // A damaged byte does not join the line to the next one, which holds a header.
	    {"[a]\nk=1\0 2\n[b]\nm=n\n"s, {"Config file buggy: Junk found in line 2: 'k=1? 2'"}, {{"b", {{"m", "n"}}}}},
	    {"[a]\ngameid=x\njunk here\nk=v\n",
	     {"Config file buggy: Junk found in line 3: 'junk here'"},
	     {{"a", {{"gameid", "x"}, {"k", "v"}}}}},
	    {"[a]\nk=v\n[broken\nz=1\n[b]\nm=n\n",
	     {"Config file buggy: missing ] in line 3",
	      "Config file buggy: Key/value pair found outside a domain in line 4"},
	     {{"a", {{"k", "v"}}}, {"b", {{"m", "n"}}}}},
	    {"[my game]\nz=1\n[b]\nm=n\n",
	     {"Config file buggy: Invalid character ' ' occurred in section name in line 1",
	      "Config file buggy: Key/value pair found outside a domain in line 2"},
	     {{"b", {{"m", "n"}}}}},
	    {"[a.b]\n[c]\nm=n\n",
	     {"Config file buggy: Invalid character '.' occurred in section name in line 1"},
	     {{"c", {{"m", "n"}}}}},
	    {"k=v\n[a]\nx=1\n",
	     {"Config file buggy: Key/value pair found outside a domain in line 1"},
	     {{"a", {{"x", "1"}}}}},
	    {"[]\nk=v\n[a]\nx=1\n",
	     {"Config file buggy: Key/value pair found outside a domain in line 2"},
	     {{"a", {{"x", "1"}}}}},
	    {"[a]\n  # indented\n  [b]\nx=1\n",
	     {"Config file buggy: Junk found in line 2: '# indented'", "Config file buggy: Junk found in line 3: '[b]'"},
	     {{"a", {{"x", "1"}}}}},
	    {"[a]\n \t \nx=1\n\n\n", {}, {{"a", {{"x", "1"}}}}},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		Common::ConfigManager cfg;
		// In these cases the reader answers true exactly when it had nothing to warn about.
		EXPECT_EQ(c.warnings.empty(), parse(cfg, c.text)) << c.text;
		EXPECT_EQ(c.warnings, log.warnings()) << c.text;
		EXPECT_EQ(c.domains, writtenDomains(cfg)) << c.text;
	}
}

TEST(ConfigReader, RepeatedSectionReplacesTheEarlierWithAWarning) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	// [G] is the same section as [g]. The later one replaces the earlier as a whole instead of
	// being merged with it, so k=1 and x=1 are gone. This counts as a warning only: the load still
	// answers true.
	writeTree(dir, "vantrel.ini", "[g]\ngameid=a\nk=1\n[m]\nx=1\n[G]\ngameid=b\n[m]\ny=2\n");
	Common::ConfigManager cfg;
	EXPECT_TRUE(cfg.loadConfigFile(pathOf(dir.path("vantrel.ini")), Common::Path()));
	EXPECT_THAT(log.warnings(), ElementsAre("Game domain G already exists in ConfigManager",
	                                        "Misc domain m already exists in ConfigManager"));
	Domains expected = {{"g", {{"gameid", "b"}}}, {"m", {{"y", "2"}}}};
	EXPECT_EQ(expected, writtenDomains(cfg));

	cfg.flushToDisk();
	// The section keeps its first spelling, g, though the warning named G. [m] is written before
	// the game even though the file had them the other way round.
	EXPECT_EQ("[m]\ny=2\n\n[g]\ngameid=b\n\n", dir.read("vantrel.ini"));
}

TEST(ConfigReader, GarbageFileNeitherCrashesNorLosesTheGoodSections) {
	std::string text = "[vantrel]\nkeep=1\n";
	// A fixed seed gives the same megabyte on each run, as the generator's output is laid down by
	// the C++ standard; a failure can be repeated.
	std::mt19937 rng(1234);
	for (int i = 0; i < 1024 * 1024; ++i)
		text += (char)(rng() & 0xFF);
	// The newline in front ends the last line of garbage, so that this header begins a line of its
	// own and must be found.
	text += "\n[after]\ngameid=x\n";

	TestSupport::LogCapture log;
	Common::ConfigManager cfg;
	EXPECT_FALSE(parse(cfg, text));
	EXPECT_FALSE(log.warnings().empty());
	EXPECT_EQ("1", std::string(cfg.get("keep").c_str()));
	EXPECT_TRUE(cfg.hasGameDomain("after"));
}

// Each section's name is looked up in the save order once: 100,000 sections take about ten
// times as long as 10,000, where a search through the order for each would take a hundred.
TEST(ConfigReader, ManySectionsReadInLinearTime) {
	// Each step adds a game section and a misc section, so the argument 5000 makes 10,000 sections
	// and 50000 makes 100,000, besides [vantrel].
	auto fileOf = [](int sections) {
		std::string text = "[vantrel]\nk=v\n";
		for (int i = 0; i < sections; ++i)
			text += "[game" + std::to_string(i) + "]\ngameid=monkey\n[misc" + std::to_string(i) + "]\nx=1\n";
		return text;
	};
	const std::string small = fileOf(5000), large = fileOf(50000);
	auto secondsToRead = [](const std::string &text, uint expectedGames) {
		Common::ConfigManager cfg;
		// The clock runs over the parsing alone: the text and the manager are made before it
		// starts, and the count of games is checked after it has stopped.
		const auto start = std::chrono::steady_clock::now();
		EXPECT_TRUE(parse(cfg, text));
		const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
		EXPECT_EQ(cfg.getGameDomains().size(), expectedGames);
		return took.count();
	};
	// The best of a few runs of each, taken in turns, so that a busy machine slows both alike.
	double smallBest = 1e9, largeBest = 1e9;
	for (int run = 0; run < 3; ++run) {
		smallBest = std::min(smallBest, secondsToRead(small, 5000));
		largeBest = std::min(largeBest, secondsToRead(large, 50000));
	}
	// Ten times the sections should take about ten times as long, and a quadratic search about a
	// hundred times. A limit of 30 lies between, with room for noise on either side.
	EXPECT_LT(largeBest, 30 * smallBest) << "10,000 sections: " << smallBest << " s; 100,000: " << largeBest << " s";
}

TEST(ConfigReader, ReadErrorBlocksWritingOverTheFile) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	writeTree(dir, "vantrel.ini", kSample);
	Common::ConfigManager cfg;
	ASSERT_TRUE(cfg.loadConfigFile(pathOf(dir.path("vantrel.ini")), Common::Path()));

	// Forty bytes are less than the sample, so this read cannot come to its end. The manager may
	// now hold only part of the settings, and writing them would cut down the good file that was
	// loaded before.
	FailingReadStream failing(kSample, 40);
	EXPECT_FALSE(cfg.parseFromStream(failing));
	// Drops what the failed read logged, so that the next check sees only the refusal to write.
	log.clear();
	cfg.set("music_volume", "10");
	cfg.flushToDisk();
	EXPECT_THAT(log.warnings(), ElementsAre(HasSubstr("Unable to write configuration file: ")));
	EXPECT_EQ(kSample, dir.read("vantrel.ini"));
}

TEST(ConfigManager, LookupChainTransientSessionGameApplicationDefaults) {
	Common::ConfigManager cfg;
	cfg.registerDefault("k", "default");
	// A registered default is not a key: hasKey says no while get still answers with it.
	EXPECT_FALSE(cfg.hasKey("k"));
	EXPECT_TRUE(cfg.hasDefault("k"));
	EXPECT_EQ("default", std::string(cfg.get("k").c_str()));

	cfg.set("k", "app");
	cfg.addGameDomain("game");
	cfg.set("k", "game", "game");
	cfg.set("k", "session", "__SESSION");
	cfg.set("k", "transient", "__TRANSIENT");
	EXPECT_EQ("transient", std::string(cfg.get("k").c_str())); // no game active yet

	cfg.setActiveDomain("game");
	// Each step erases the value that won the step before, so the next domain in the chain comes
	// to light. The rows must follow the order of the lookup, and the first erases nothing, to
	// check the full stack.
	const struct {
		const char *domainToEmpty;
		const char *expected;
	} steps[] = {
	    {nullptr, "transient"}, {"__TRANSIENT", "session"}, {"__SESSION", "game"},
	    {"game", "app"},        {"vantrel", "default"},
	};
	for (const auto &step : steps) {
		if (step.domainToEmpty)
			cfg.getDomain(step.domainToEmpty)->erase("k");
		EXPECT_EQ(step.expected, std::string(cfg.get("k").c_str())) << step.expected;
	}
	cfg.setActiveDomain("");
	EXPECT_EQ(nullptr, cfg.getActiveDomain());
	// A key found nowhere gives an empty text, not an error, unlike a domain that does not exist.
	EXPECT_EQ("", std::string(cfg.get("nowhere").c_str()));
}

TEST(ConfigManager, LookupInANamedDomain) {
	Common::ConfigManager cfg;
	cfg.registerDefault("d", "default");
	cfg.set("a", "app");
	cfg.addGameDomain("game");
	cfg.set("g", "game", "game");
	// A second value in the application domain, which must not be preferred to the game's own. The
	// key a exists only there and is found from the game as a fallback.
	cfg.set("g", "other", "vantrel");
	EXPECT_EQ("game", std::string(cfg.get("g", "game").c_str()));
	EXPECT_EQ("app", std::string(cfg.get("a", "game").c_str()));
	EXPECT_EQ("default", std::string(cfg.get("d", "game").c_str()));
	EXPECT_TRUE(cfg.hasKey("g", "game"));
	EXPECT_FALSE(cfg.hasKey("d", "game"));
	// A session value wins even when the caller names the game's domain, so naming a domain does
	// not mean reading that domain alone.
	cfg.set("g", "session", "__SESSION");
	EXPECT_EQ("session", std::string(cfg.get("g", "game").c_str()));
	EXPECT_TRUE(cfg.hasKeyInTransientOrSession("g"));
}

TEST(ConfigManager, SetWritesTheActiveDomainAndDropsTemporaryValues) {
	Common::ConfigManager cfg;
	cfg.addGameDomain("game");
	cfg.set("music_volume", "100", "__SESSION");
	cfg.set("music_volume", "50", "__TRANSIENT");
	cfg.setActiveDomain("game");
	// Without a named domain, the value goes to the active game and both temporary values are
	// dropped. If they stayed, the lookup would still find 50 from the transient domain and the
	// user's change would seem lost.
	cfg.set("music_volume", "192");
	EXPECT_FALSE(cfg.hasKeyInTransientOrSession("music_volume"));
	EXPECT_EQ("192", std::string(cfg.get("music_volume", "game").c_str()));
	EXPECT_FALSE(cfg.getDomain("vantrel")->contains("music_volume"));

	// Into a named domain: the session value goes, the transient one stays.
	cfg.set("speech_volume", "1", "__SESSION");
	cfg.set("speech_volume", "2", "__TRANSIENT");
	cfg.set("speech_volume", "3", "vantrel");
	EXPECT_FALSE(cfg.getDomain("__SESSION")->contains("speech_volume"));
	EXPECT_TRUE(cfg.getDomain("__TRANSIENT")->contains("speech_volume"));

	cfg.removeKey("music_volume", "game");
	// Nothing is left to find: the temporary values went with the set above, and the application
	// domain never had the key.
	EXPECT_FALSE(cfg.hasKey("music_volume"));
}

TEST(ConfigManager, KeysAndValuesTheFileCannotHoldAreRefused) {
	// Each row would come back from the file as something else: a line break splits the line, an
	// equals sign ends the key early, # makes a comment, [ a header, and outer white space is
	// trimmed.
	const struct {
		const char *key;
		const char *value;
	} cases[] = {
	    {"a\nb", "v"}, {"a\rb", "v"}, {"k", "line\nbreak"}, {"k", "cr\r"}, {"a=b", "v"}, {"#c", "v"},  {"[d", "v"},
	    {" k", "v"},   {"k ", "v"},   {"\tk", "v"},         {"k\t", "v"},  {"\vk", "v"}, {"k\f", "v"},
	};
	for (const auto &c : cases) {
		TestSupport::LogCapture log;
		Common::ConfigManager cfg;
		cfg.set("k", "old");
		cfg.set(c.key, c.value);
		// Both forms of set are tried, with and without a domain, hence the two warnings. A
		// refused value for k must also leave the old one in place.
		cfg.set(c.key, c.value, "vantrel");
		EXPECT_EQ(2u, log.warnings().size()) << c.key;
		EXPECT_EQ(Entries({{"k", "old"}}), entriesOf(*cfg.getDomain("vantrel"))) << c.key;
	}
}

// The reader trims keys: one with white space at an end, put straight into a domain, is not
// written either, lest the next start read it as another key.
TEST(ConfigWriter, AKeyTheReaderWouldTrimIsNotWritten) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	Common::ConfigManager cfg;
	ASSERT_TRUE(cfg.loadConfigFile(pathOf(dir.path("c.ini")), Common::Path()));
	cfg.set("k", "v");
	// setVal on the domain itself goes past the refusals in ConfigManager::set, so here it is the
	// writer that has to hold the keys back. The good key k must be written all the same.
	cfg.getDomain("vantrel")->setVal(" logfile", "/tmp/elsewhere");
	cfg.getDomain("vantrel")->setVal("savepath\t", "/tmp/elsewhere");
	cfg.flushToDisk();
	Common::ConfigManager again;
	ASSERT_TRUE(again.loadConfigFile(pathOf(dir.path("c.ini")), Common::Path()));
	EXPECT_EQ(Entries({{"k", "v"}}), entriesOf(*again.getDomain("vantrel")));
}

TEST(ConfigManager, NumbersAndBooleans) {
	// Numbers follow the C rules for prefixes: 0x1F is 31, and 010 is octal, so 8. Leading white
	// space and trailing letters are passed over, which makes "12abc" 12, and an empty text counts
	// as 0.
	const struct {
		const char *text;
		int value;
	} ints[] = {{"12abc", 12}, {"0x1F", 31}, {"010", 8}, {"", 0}, {"-5", -5}, {" 7", 7}};
	Common::ConfigManager cfg;
	for (const auto &c : ints) {
		cfg.getDomain("vantrel")->setVal("n", c.text);
		EXPECT_EQ(c.value, cfg.getInt("n")) << c.text;
	}
	cfg.setInt("i", -42);
	cfg.setBool("b", true);
	cfg.setFloat("f", 0.5f);
	EXPECT_EQ("-42", std::string(cfg.get("i").c_str()));
	EXPECT_EQ("true", std::string(cfg.get("b").c_str()));
	EXPECT_EQ("0.500000", std::string(cfg.get("f").c_str()));
	EXPECT_EQ(-42, cfg.getInt("i"));
	EXPECT_TRUE(cfg.getBool("b"));
	EXPECT_FLOAT_EQ(0.5f, cfg.getFloat("f"));
	cfg.set("b", "no");
	EXPECT_FALSE(cfg.getBool("b"));
	EXPECT_FALSE(cfg.getBool("missing"));
}

// A hand-edited value that is no number never ends the program: one warning names the key,
// its text and the file it is in, and the registered default (else 0 or false) is taken.
TEST(ConfigManager, MalformedValuesWarnOnceAndTakeTheDefault) {
	const struct {
		const char *key, *text, *registered; // registered: nullptr for none
		// The lambdas are generic only to keep the rows short; storing them here fixes their types
		// and lets each row choose its own accessor and turn the answer into text.
		std::function<std::string(Common::ConfigManager &, const char *)> read;
		// The two differ where the warning quotes the registered text: for gamma the read gives
		// 1.500000 while the message says 1.5, and for subtitles it is 1 against true.
		const char *want, *taken; // what the read answers, what the warning says it uses
	} cases[] = {
	    {"music_volume", "loud", "192", [](auto &c, auto k) { return std::to_string(c.getInt(k)); }, "192", "192"},
	    {"talkspeed", "fast", nullptr, [](auto &c, auto k) { return std::to_string(c.getInt(k)); }, "0", "0"},
	    {"subtitles", "maybe", "true", [](auto &c, auto k) { return c.getBool(k) ? "1" : "0"; }, "1", "true"},
	    {"mute", "maybe", nullptr, [](auto &c, auto k) { return c.getBool(k) ? "1" : "0"; }, "0", "false"},
	    {"gamma", "dark", "1.5", [](auto &c, auto k) { return std::to_string(c.getFloat(k)); }, "1.500000", "1.5"},
	    // A default that is itself no number gives way to 0.
	    {"output_rate", "hi", "hi", [](auto &c, auto k) { return std::to_string(c.getInt(k)); }, "0", "0"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.key);
		TestSupport::FsLogCapture log;
		TestSupport::TempTree dir;
		// The bad value has to come from a real file, as the warning must name the file where the
		// user can mend it.
		writeTree(dir, "vantrel.ini", std::string("[vantrel]\n") + c.key + "=" + c.text + "\n");
		const std::string file = dir.path("vantrel.ini");
		Common::ConfigManager cfg;
		ASSERT_TRUE(cfg.loadConfigFile(pathOf(file), Common::Path()));
		if (c.registered)
			cfg.registerDefault(c.key, c.registered);
		EXPECT_EQ(c.read(cfg, c.key), c.want);
		// The second read must give the same answer without a second warning; the count of one
		// below depends on it.
		EXPECT_EQ(c.read(cfg, c.key), c.want) << "read twice";
		ASSERT_EQ(log.warnings().size(), 1u);
		EXPECT_THAT(log.warnings()[0], HasSubstr(std::string(c.key) + "=" + c.text));
		EXPECT_THAT(log.warnings()[0], HasSubstr(file));
		EXPECT_THAT(log.warnings()[0], HasSubstr(std::string("; using ") + c.taken));
	}
}

// The same slip given on the command line is said to be so; a new bad text warns again.
TEST(ConfigManager, AMalformedValueOfThisRunIsNamedSo) {
	TestSupport::LogCapture log;
	Common::ConfigManager cfg;
	cfg.set("music_volume", "loud", Common::ConfigManager::kTransientDomain);
	EXPECT_EQ(cfg.getInt("music_volume"), 0);
	cfg.set("music_volume", "louder", Common::ConfigManager::kSessionDomain);
	// The transient value hides the session one. Clearing that domain lets "louder" through, and
	// as this is a new text for the key it is reported once more, while the read after it stays
	// silent.
	cfg.getDomain(Common::ConfigManager::kTransientDomain)->clear();
	EXPECT_EQ(cfg.getInt("music_volume"), 0);
	EXPECT_EQ(cfg.getInt("music_volume"), 0);
	ASSERT_EQ(log.warnings().size(), 2u);
	EXPECT_THAT(log.warnings()[0], HasSubstr("music_volume=loud given for this run"));
	EXPECT_THAT(log.warnings()[1], HasSubstr("music_volume=louder given for this run"));
}

// A bool that may be absent: the registered default counts as present, an absent key gives the
// caller's answer, and a named domain is read as get reads it.
TEST(ConfigManager, ABoolThatMayBeAbsentIsReadThroughTheLookup) {
	Common::ConfigManager cfg;
	cfg.addGameDomain("game");
	cfg.registerDefault("vsync", true);
	EXPECT_TRUE(cfg.getBoolOr("vsync", false)) << "the registered default";
	EXPECT_TRUE(cfg.getBoolOr("nothing", true));
	EXPECT_FALSE(cfg.getBoolOr("nothing", false));
	cfg.set("tts_enabled", "true", "vantrel");
	// The game has no value of its own yet, so the lookup goes on to the application domain. The
	// caller's false is used only when nothing at all is found.
	EXPECT_TRUE(cfg.getBoolOr("tts_enabled", false, "game")) << "the application domain under a game's";
	cfg.set("tts_enabled", "false", "game");
	EXPECT_FALSE(cfg.getBoolOr("tts_enabled", true, "game"));
	cfg.set("original_gui", "true", Common::ConfigManager::kTransientDomain);
	cfg.setActiveDomain("game");
	EXPECT_TRUE(cfg.getBoolOr("original_gui", false)) << "the command line's value for the next game";
}

TEST(ConfigManagerDeathTest, MissingDomainsAreFatal) {
	Common::ConfigManager cfg;
	// EXPECT_DEATH runs the statement in a child process, so the manager here lives on for the
	// next line. The message is a regular expression, which is why its parentheses are escaped.
	EXPECT_DEATH(cfg.get("k", "nosuch"), "ConfigManager::get\\(k,nosuch\\) called on non-existent domain");
	EXPECT_DEATH(cfg.set("k", "v", "nosuch"), "ConfigManager::set\\(k,v,nosuch\\) called on non-existent domain");
	EXPECT_DEATH(cfg.removeKey("k", "nosuch"), "ConfigManager::removeKey\\(k, nosuch\\) called on non-existent domain");
	EXPECT_DEATH(cfg.addGameDomain("bad name"), "isValidDomainName\\(domName\\)");
}

TEST(ConfigManager, DomainsAreAddedRenamedAndRemoved) {
	Common::ConfigManager cfg;
	// Asking for a name that can be no domain simply answers false; only adding one is fatal.
	EXPECT_FALSE(cfg.hasGameDomain("bad name"));
	cfg.addGameDomain("monkey");
	cfg.set("gameid", "monkey", "monkey");
	cfg.set("path", "/old", "monkey");
	cfg.addGameDomain("MONKEY"); // the same domain: kept as it is
	EXPECT_EQ(Entries({{"gameid", "monkey"}, {"path", "/old"}}), entriesOf(*cfg.getDomain("Monkey")));

	cfg.setActiveDomain("monkey");
	cfg.addGameDomain("target");
	cfg.set("path", "/new", "target");
	cfg.set("extra", "1", "target");
	// The new name is already taken, so the two are merged and the renamed domain wins: path
	// becomes /old, while extra, which only the target had, stays. The active domain follows to
	// the new name.
	cfg.renameGameDomain("monkey", "target");
	EXPECT_FALSE(cfg.hasGameDomain("monkey"));
	EXPECT_EQ(Entries({{"gameid", "monkey"}, {"path", "/old"}, {"extra", "1"}}), entriesOf(*cfg.getDomain("target")));
	EXPECT_EQ("target", std::string(cfg.getActiveDomainName().c_str()));
	// The pointers are compared, not the contents: an active domain still pointing to the removed
	// entry would be left dangling.
	EXPECT_EQ(cfg.getDomain("target"), cfg.getActiveDomain());

	// Only the case changes: the settings stay.
	cfg.renameGameDomain("target", "Target");
	ASSERT_TRUE(cfg.hasGameDomain("Target"));
	EXPECT_EQ(3u, cfg.getDomain("Target")->size());
	EXPECT_EQ(cfg.getDomain("Target"), cfg.getActiveDomain());

	cfg.addMiscDomain("misc");
	cfg.set("a", "b", "misc");
	cfg.renameMiscDomain("misc", "other");
	EXPECT_FALSE(cfg.hasMiscDomain("misc"));
	EXPECT_TRUE(cfg.hasMiscDomain("other"));
	cfg.removeMiscDomain("other");
	EXPECT_FALSE(cfg.hasMiscDomain("other"));

	// Removal ignores case as well. As this was the active domain, both its pointer and its name
	// must be cleared.
	cfg.removeGameDomain("TARGET");
	EXPECT_FALSE(cfg.hasGameDomain("Target"));
	EXPECT_EQ(nullptr, cfg.getActiveDomain());
	EXPECT_TRUE(cfg.getActiveDomainName().empty());
}

TEST(ConfigWriter, WritesSectionsInOrderAndReadsBackTheSame) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	writeTree(dir, "vantrel.ini", kSample);
	Common::ConfigManager cfg;
	ASSERT_TRUE(cfg.loadConfigFile(pathOf(dir.path("vantrel.ini")), Common::Path()));

	cfg.addGameDomain("atlantis");
	cfg.set("gameid", "atlantis", "atlantis");
	cfg.addGameDomain("cmdline");
	cfg.set("gameid", "x", "cmdline");
	// This key keeps the whole section out of the file: the game was started from the command line
	// and not added by the user.
	cfg.set("id_came_from_command_line", "1", "cmdline");
	cfg.set("dropped", "", "tentacle");
	// The three keys that must not be written share the ending _only, so one search of the text
	// below covers them all.
	cfg.set("session_only", "1", "__SESSION");
	cfg.set("transient_only", "1", "__TRANSIENT");
	cfg.registerDefault("default_only", "1");
	cfg.flushToDisk();
	EXPECT_THAT(log.warnings(), IsEmpty());

	std::string text = dir.read("vantrel.ini");
	std::vector<std::string> headers;
	std::istringstream lines(text);
	for (std::string line; std::getline(lines, line);)
		if (!line.empty() && line[0] == '[')
			headers.push_back(line);
	// The program's own sections come first, then the misc ones, then the games in the order of
	// the file; [atlantis], added since, goes to the end. [cmdline] is missing.
	EXPECT_THAT(headers, ElementsAre("[vantrel]", "[keymapper]", "[cloud]", "[tentacle]", "[monkey2]", "[atlantis]"));
	EXPECT_THAT(text, HasSubstr("# The program's own settings\n[vantrel]\n"));
	EXPECT_THAT(text, HasSubstr("# loud\nmusic_volume=192\n"));
	EXPECT_THAT(text, HasSubstr("# second game first\n[tentacle]\n"));
	EXPECT_THAT(text, HasSubstr("\n\n[keymapper]\n")); // every section ends with an empty line
	EXPECT_EQ(std::string::npos, text.find("_only"));
	EXPECT_EQ(std::string::npos, text.find("dropped"));

	Common::ConfigManager reread;
	ASSERT_TRUE(reread.loadConfigFile(pathOf(dir.path("vantrel.ini")), Common::Path()));
	Domains expected = writtenDomains(cfg);
	expected.erase("cmdline");
	EXPECT_EQ(expected, writtenDomains(reread));
	EXPECT_EQ("# loud\n", std::string(reread.getDomain("vantrel")->keyComment("music_volume").c_str()));
}

TEST(ConfigWriter, PythonConfigparserReadsTheSameDomains) {
	TestSupport::FsLogCapture log;
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 is not installed";

	TestSupport::TempTree dir;
	writeTree(dir, "vantrel.ini", kSample);
	Common::ConfigManager cfg;
	ASSERT_TRUE(cfg.loadConfigFile(pathOf(dir.path("vantrel.ini")), Common::Path()));
	// The semicolon, the colon and the %(x)s would mean something to configparser as it comes. The
	// script below turns that off, and its strict mode stops at a repeated section or key, which
	// shows as a failing exit code.
	cfg.set("odd;key", "v:1 %(x)s", "cloud");
	// The writer puts the spaces into the file and a reader trims them, so both the expected text
	// below and Python must end up with "padded value".
	cfg.set("Mixed_Case", "  padded value  ", "tentacle");
	cfg.set("utf8", "caf\xC3\xA9", "vantrel");
	cfg.flushToDisk();

	const std::string script =
	    "import configparser, json, sys\n"
	    "p = configparser.ConfigParser(interpolation=None, delimiters=('=',), comment_prefixes=('#',),\n"
	    "                              strict=True, default_section='\\x00')\n"
	    "p.optionxform = str\n"
	    "p.read(sys.argv[1], encoding='utf-8')\n"
	    "json.dump({s: dict(p.items(s)) for s in p.sections()}, sys.stdout, sort_keys=True)\n";
	writeTree(dir, "read.py", script);
	std::string cmd = "python3 " + dir.path("read.py") + " " + dir.path("vantrel.ini");
	FILE *pipe = popen(cmd.c_str(), "r");
	ASSERT_NE(nullptr, pipe);
	std::string json;
	char buf[4096];
	size_t n;
	// The output is read to its end before pclose, which waits for the script; closing early could
	// make its last writes fail.
	while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0)
		json.append(buf, n);
	ASSERT_EQ(0, pclose(pipe)) << json;

	// Our own JSON of the same domains, with the value trimmed as the reader does.
	Domains domains = writtenDomains(cfg);
	domains["tentacle"]["Mixed_Case"] = "padded value";
	// Built to match json.dump character by character, with ", " and ": " as separators. The
	// sorted maps give the same order as sort_keys.
	std::string ours = "{";
	auto quote = [](const std::string &s) {
		std::string q = "\"";
		for (unsigned char c : s) {
			if (c == '"' || c == '\\')
				q += '\\';
			// The one non-ASCII character above, as Python escapes it.
			if (c == 0xC3)
				continue;
			// Only this one character is translated: its first byte is dropped above and its
			// second becomes the whole escape. Another non-ASCII value in the test would need its
			// own case here.
			if (c == 0xA9) {
				q += "\\u00e9";
				continue;
			}
			q += (char)c;
		}
		return q + "\"";
	};
	bool firstDomain = true;
	for (const auto &d : domains) {
		ours += (firstDomain ? "" : ", ") + quote(d.first) + ": {";
		firstDomain = false;
		bool firstKey = true;
		for (const auto &e : d.second) {
			ours += (firstKey ? "" : ", ") + quote(e.first) + ": " + quote(e.second);
			firstKey = false;
		}
		ours += "}";
	}
	ours += "}";
	EXPECT_EQ(ours, json);
}

TEST(ConfigWriter, UnwritablePathWarnsAndKeepsTheSettings) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	writeTree(dir, "plain", "not a directory");
	Common::ConfigManager cfg;
	// "plain" is a file, so nothing can be made below it. Loading still answers true, as the file
	// is just missing; the failure shows only when it is written.
	Common::Path path = pathOf(dir.path("plain/vantrel.ini"));
	EXPECT_TRUE(cfg.loadConfigFile(path, Common::Path()));
	log.clear();
	cfg.set("k", "v");
	cfg.flushToDisk();
	EXPECT_THAT(log.warnings(), ElementsAre("Unable to write configuration file: " + dir.path("plain/vantrel.ini")));
	EXPECT_EQ("v", std::string(cfg.get("k").c_str()));
	EXPECT_EQ("not a directory", dir.read("plain"));
}

TEST(ConfigWriter, FileThatCannotBeReadIsNeverReplaced) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	// A folder under the file's name exists but cannot be read as a file. Unlike a missing file
	// this makes the load fail, and from then on the manager must not write there.
	fs::create_directory(dir.path("vantrel.ini"));
	writeTree(dir, "vantrel.ini/inside", "x");
	Common::ConfigManager cfg;
	EXPECT_FALSE(cfg.loadConfigFile(pathOf(dir.path("vantrel.ini")), Common::Path()));
	cfg.set("k", "v");
	cfg.flushToDisk();
	// Only the last warning is looked at, since the failed load may have logged some of its own.
	EXPECT_THAT(log.warnings().back(), HasSubstr("Unable to write configuration file: "));
	EXPECT_TRUE(fs::is_directory(dir.path("vantrel.ini")));
	EXPECT_EQ("x", dir.read("vantrel.ini/inside"));
}

TEST(ConfigFiles, MissingExplicitFileIsCreatedOnlyOnFlushAndInitialFileSeedsIt) {
	DebugLevelGuard keepDebugLevel;
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	writeTree(dir, "initial.ini", "[vantrel]\nseed=1\n");
	// The two messages about the file are debug output, and the tests set the level here so that
	// they are seen; the guard puts the old level back.
	g_debugLevel = 0;
	Common::ConfigManager cfg;
	EXPECT_TRUE(cfg.loadConfigFile(pathOf(dir.path("new.ini")), Common::Path()));
	EXPECT_THAT(log.debugLines(), ElementsAre("Creating configuration file: " + dir.path("new.ini") + "\n"));
	// Loading a missing file leaves the disk as it was. The file appears only with the first
	// flush.
	EXPECT_FALSE(fs::exists(dir.path("new.ini")));

	log.clear();
	EXPECT_TRUE(cfg.loadConfigFile(pathOf(dir.path("new.ini")), pathOf(dir.path("initial.ini"))));
	EXPECT_THAT(log.debugLines(), ElementsAre("Using initial configuration file: " + dir.path("initial.ini") + "\n"));
	EXPECT_EQ("1", std::string(cfg.get("seed").c_str()));
	cfg.flushToDisk();
	// The settings came from initial.ini but are written to new.ini: the initial file only seeds
	// the values.
	EXPECT_EQ("[vantrel]\nseed=1\n\n", dir.read("new.ini"));
}

TEST(ConfigFiles, DefaultFileIsCreatedWhenMissingAndReadWhenPresent) {
	DebugLevelGuard keepDebugLevel;
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	fs::path previous = fs::current_path();
	// The default file's name has no folder in this system, so the working folder decides where it
	// lies. It is set to the temporary one for the length of the test.
	fs::current_path(dir.root());
	{
		g_debugLevel = 0;
		Common::ConfigManager cfg;
		cfg.set("k", "v");
		EXPECT_TRUE(cfg.loadDefaultConfigFile(Common::Path()));
		EXPECT_THAT(log.debugLines(), testing::Contains("Default configuration file missing, creating a new one\n"));
		// Here the load itself creates the file, unlike a missing file that was named explicitly,
		// which waits for the flush.
		EXPECT_TRUE(fs::exists(dir.path("vantrel.ini")));

		writeTree(dir, "vantrel.ini", kSample);
		Common::ConfigManager again;
		EXPECT_TRUE(again.loadDefaultConfigFile(Common::Path()));
		EXPECT_EQ("192", std::string(again.get("music_volume").c_str()));
		again.set("music_volume", "7");
		again.flushToDisk();
		EXPECT_THAT(dir.read("vantrel.ini"), HasSubstr("music_volume=7\n"));
		EXPECT_FALSE(fs::exists(dir.path("vantrel.ini.tmp")));
	}
	// The checks since the change of folder are EXPECTs: an ASSERT that fails would return before
	// this line and leave the tests after it in the wrong folder.
	fs::current_path(previous);
}

// Like an editor's save: the link stays, and the file it names gets the settings.
TEST(ConfigFiles, AFileThatIsALinkStaysALinkAndItsTargetIsWritten) {
	const struct {
		const char *name;
		std::vector<std::pair<std::string, std::string>> links; // link, what it holds
		const char *target;                                     // the file written
	} rows[] = {
	    {"absolute", {{"vantrel.ini", "@/real/settings.ini"}}, "real/settings.ini"},
	    {"relative", {{"vantrel.ini", "real/settings.ini"}}, "real/settings.ini"},
	    {"relative from a folder", {{"conf/vantrel.ini", "../real/settings.ini"}}, "real/settings.ini"},
	    {"a link to a link",
	     {{"vantrel.ini", "conf/next.ini"}, {"conf/next.ini", "../real/settings.ini"}},
	     "real/settings.ini"},
	    {"to a file not made yet", {{"vantrel.ini", "real/new.ini"}}, "real/new.ini"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		TestSupport::FsLogCapture log;
		TestSupport::TempTree dir;
		fs::create_directory(dir.path("real"));
		fs::create_directory(dir.path("conf"));
		writeTree(dir, "real/settings.ini", "[vantrel]\nold=1\n");
		for (const auto &link : row.links) {
			// The @ stands for the temporary root, which is known only at run time, to make an
			// absolute link. Other texts go into the link as they are and are resolved from the
			// link's own folder: conf/vantrel.ini with ../real/settings.ini leads to
			// real/settings.ini.
			const std::string to = link.second[0] == '@' ? dir.root() + link.second.substr(1) : link.second;
			fs::create_symlink(to, dir.path(link.first));
		}
		const std::string first = row.links[0].first;
		Common::ConfigManager cfg;
		ASSERT_TRUE(cfg.loadConfigFile(pathOf(dir.path(first)), Common::Path()));
		cfg.set("k", "v");
		cfg.flushToDisk();
		EXPECT_THAT(log.warnings(), IsEmpty());
		// Renaming a finished temporary file onto the given path would put a plain file in place
		// of the link; each link of a chain has to survive.
		for (const auto &link : row.links)
			EXPECT_TRUE(fs::is_symlink(dir.path(link.first))) << link.first;
		EXPECT_THAT(dir.read(row.target), HasSubstr("k=v\n"));
		// No temporary file may be left beside the target either.
		EXPECT_FALSE(fs::exists(dir.path(std::string(row.target) + ".tmp")));
		Common::ConfigManager again;
		ASSERT_TRUE(again.loadConfigFile(pathOf(dir.path(first)), Common::Path()));
		EXPECT_EQ("v", std::string(again.get("k").c_str()));
	}
}

TEST(ConfigFiles, SetAndFlushWritesOnlyChanges) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	Common::ConfigManager cfg;
	ASSERT_TRUE(cfg.loadConfigFile(pathOf(dir.path("c.ini")), Common::Path()));
	cfg.setAndFlush("k", "");
	EXPECT_FALSE(fs::exists(dir.path("c.ini"))); // empty value of a missing key: nothing to do
	cfg.setAndFlush("k", "v");
	EXPECT_EQ("[vantrel]\nk=v\n\n", dir.read("c.ini"));
	// Changed behind the manager's back, so that a write would show. Setting the value it already
	// holds must not touch the file.
	writeTree(dir, "c.ini", "untouched");
	cfg.setAndFlush("k", "v");
	EXPECT_EQ("untouched", dir.read("c.ini"));
}

TEST(ConfigFiles, InitialFileThatFailsToReadStillLetsTheNewFileBeWritten) {
	// Reading this file fails with an I/O error at its very first byte.
	const char kUnreadable[] = "/proc/self/mem";
	if (!fs::exists(kUnreadable))
		GTEST_SKIP() << kUnreadable << " is not available";

	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	Common::ConfigManager cfg;
	// A read error in the file itself would block writing, but this one is in the initial file,
	// which is never written. The new file does not exist yet and has nothing to lose, so the load
	// succeeds and the flush goes through.
	EXPECT_TRUE(cfg.loadConfigFile(pathOf(dir.path("new.ini")), pathOf(kUnreadable)));
	cfg.set("k", "v");
	cfg.flushToDisk();
	EXPECT_EQ("[vantrel]\nk=v\n\n", dir.read("new.ini"));
}

// Test programs run side by side in one folder: a test system keeps the default file of that
// folder to itself, and tells of a test that did not ask for it.
TEST(ConfigFiles, DefaultFileInTheFolderTheTestsStartedInStaysInTheTestSystem) {
	ASSERT_EQ("vantrel.ini", std::string(TestSupport::TestSystem().getDefaultConfigFileName().toString('/').c_str()));
	// Static, so that the lambda below can reach it without a capture.
	static std::vector<std::string> reports;
	struct Reporter {
		decltype(TestSupport::TestSystem::reportSharedSettings) previous =
		    TestSupport::TestSystem::reportSharedSettings;
		Reporter() {
			TestSupport::TestSystem::reportSharedSettings = [](const std::string &m) { reports.push_back(m); };
		}
		// Puts the old reporter back on each way out of the test, also when an ASSERT ends it
		// early.
		~Reporter() { TestSupport::TestSystem::reportSharedSettings = previous; }
	} reporter;
	const std::string shared = (fs::current_path() / "vantrel.ini").string();
	for (bool asked : {false, true}) {
		SCOPED_TRACE(asked ? "kept on request" : "not asked");
		reports.clear();
		TestSupport::FsLogCapture log;
		TestSupport::TestSystem &system = static_cast<TestSupport::TestSystem &>(*g_system);
		// The setting only decides whether the use is reported. In both rounds the text is kept in
		// memory, and a second manager can read it from there.
		system.keepSettingsInMemory = asked;
		Common::ConfigManager cfg;
		cfg.set("k", "v");
		// No file was loaded, so the settings go to the default file, which here lies in the
		// folder the tests started in.
		cfg.flushToDisk();
		EXPECT_EQ("[vantrel]\nk=v\n\n", system.settingsInMemory());
		Common::ConfigManager again;
		EXPECT_TRUE(again.loadDefaultConfigFile(Common::Path()));
		EXPECT_EQ("v", std::string(again.get("k").c_str()));
		EXPECT_THAT(log.warnings(), IsEmpty());
		if (asked) {
			EXPECT_THAT(reports, IsEmpty());
		} else {
			// One report for the flush and one for the load after it, in this order.
			ASSERT_EQ(2u, reports.size());
			EXPECT_EQ("A test writes the settings file " + shared +
			              " in the folder its program started in, which test programs running side by side share; "
			              "its test system keeps the settings in memory only when keepSettingsInMemory is set, or "
			              "the test gives the file a folder of its own",
			          reports[0]);
			EXPECT_THAT(reports[1], testing::StartsWith("A test reads the settings file " + shared + " "));
		}
	}
}
