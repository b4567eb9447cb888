/*
 * Checks the path class: its stored text, conversion to and from separators, joining, normalizing,
 * prefix matching, the config and Punycode forms, and comparison. Many cases compare the raw
 * stored text, because a path has a plain form and an escaped one, and each operation must choose
 * the right one. In the escaped form a leading bar is the marker, "||" stands for a bar and "|\"
 * for a '/' that belongs to a name. Conversions that lose this distinction log a warning, which
 * the death tests check in child processes.
 */
#include "common/path.h"

#include "common/hashmap.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using Common::Path;
using Common::String;
using testing::ElementsAre;

namespace {

std::string raw(const Path &p) {
	return p.rawString().c_str();
}

std::string str(const Path &p, char sep = '/') {
	return p.toString(sep).c_str();
}

// The components come back unescaped, and a leading or trailing separator shows as an empty string
// at that end.
std::vector<std::string> comps(const Path &p) {
	std::vector<std::string> out;
	for (const String &c : p.splitComponents())
		out.push_back(c.c_str());
	return out;
}

// The collision warning is printed once per run, so each check runs in a child process of
// its own; the child exits 0 when it saw exactly the expected warnings.
template<class F>
void expectWarningsInFreshProcess(F body, std::vector<std::string> expected) {
	// The whole list is compared, so a missing, extra or reordered warning makes the child exit
	// with 1. An empty list demands silence.
	EXPECT_EXIT(
	    {
		    TestSupport::LogCapture log;
		    body();
		    std::exit(log.warnings() == expected ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "");
}

TEST(Path, ConstructionChoosesThePlainOrTheEscapedForm) {
	struct Case {
		const char *text;
		char sep;
		const char *raw;
		std::vector<std::string> components;
	} cases[] = {
	    {"a/b", '/', "a/b", {"a", "b"}},
	    {"a|b", '/', "a|b", {"a|b"}},
	    {"|ab", '/', "|||ab", {"|ab"}},
	    {"x:y/z", ':', "|x/y|\\z", {"x", "y/z"}},
	    {"x:y", ':', "x/y", {"x", "y"}},
	    {"a\\b", '\\', "a/b", {"a", "b"}},
	    {"a/b", Path::kNoSeparator, "|a|\\b", {"a/b"}},
	    {"/abs/", '/', "/abs/", {"", "abs", ""}},
	    {"", '/', "", {""}},
	};
	// "x:y/z" split at ':' has the components "x" and "y/z". The '/' in the second would read as a
	// separator, so the text becomes the marker, "x", '/', "y", "|\" and "z". "a|b" stays plain,
	// since only a bar in first place could be taken for the marker.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		Path p(c.text, c.sep);
		EXPECT_EQ(raw(p), c.raw);
		EXPECT_EQ(comps(p), c.components);
		EXPECT_EQ(raw(Path::joinComponents(p.splitComponents())), c.raw);
	}
	EXPECT_EQ(raw(Path::fromString("|lit")), "|||lit");
	EXPECT_EQ(raw(Path::fromString("a/b")), "a/b");
}

TEST(Path, ConvertingBackGivesTheTextAgain) {
	TestSupport::LogCapture log;
	EXPECT_EQ(str(Path("x:y/z", ':'), ':'), "x:y/z");
	EXPECT_EQ(str(Path("|ab")), "|ab");
	EXPECT_EQ(str(Path("a/b"), '\\'), "a\\b");
	EXPECT_EQ(str(Path()), "");
	EXPECT_TRUE(log.warnings().empty());
}

TEST(PathDeathTest, SeparatorCollisionsWarnOncePerRun) {
	// Written with '/', the result "x/y/z" no longer tells that "y/z" was one name. The message
	// quotes the stored text without its leading marker.
	expectWarningsInFreshProcess(
	    [] {
		    Path p("x:y/z", ':');
		    p.toString('/');
		    p.toString('/'); // reported once only
	    },
	    {"Collision 2 while unescaping in path part \"x/y|\\z\" with separator /"});
	expectWarningsInFreshProcess(
	    [] {
		    // The Path constructor splits at '/' by default, but join with a bare string takes it
		    // as one component. Pass a separator to have it split.
		    Path p = Path("a").join("x/y");
		    EXPECT_THAT(comps(p), ElementsAre("a", "x/y"));
		    p.toString('/');
	    },
	    {"Collision 2 while unescaping in path part \"a/x|\\y\" with separator /"});
	expectWarningsInFreshProcess([] { Path("a:b").toString(':'); },
	                             {"Collision 3 while unescaping path \"a:b\" with separator :"});
	// No component holds a bar, so "x|y/z" can be split again without doubt and nothing is logged.
	expectWarningsInFreshProcess([] { Path("x:y/z", ':').toString('|'); }, {});
	expectWarningsInFreshProcess([] { Path("a|b/c", Path::kNoSeparator).toString('|'); },
	                             {"Collision 1 while unescaping in path part \"a||b|\\c\" with separator |"});
	expectWarningsInFreshProcess([] { Path("|a/b:c").toString(':'); },
	                             {"Collision in path \"||a/b:c\" with separator :"});
}

TEST(PathDeathTest, InvalidEscapesAreInternalErrors) {
	EXPECT_DEATH(Path::unescape('/', "a|xb"), "Invalid escape character 'x' in path part \"a\\|xb\"");
	EXPECT_DEATH(Path::unescape(Path::kNoSeparator, "a/b"), "Separator in a single path component");
	// Matching a prefix names the whole path, not the component.
	Path broken("x");
	// Text passed to a constructor has its bars escaped, so malformed stored text has to be
	// written in directly.
	const_cast<String &>(broken.rawString()) = "|a/b|xc";
	EXPECT_DEATH(broken.matchPrefix(Path("a")), "Invalid escape character 'x' in path \"\\|a/b\\|xc\"");
}

TEST(Path, ComponentOperations) {
	// The parent keeps its trailing separator, and a separator at the end counts with the name
	// before it: the last component of "x/y/" is "y/" and its parent "x/".
	EXPECT_EQ(raw(Path("x/y/z").getParent()), "x/y/");
	EXPECT_EQ(raw(Path("x/y/").getParent()), "x/");
	EXPECT_EQ(raw(Path("x").getParent()), "");
	EXPECT_EQ(raw(Path("x/y/").getLastComponent()), "y/");
	EXPECT_EQ(raw(Path("x/y/z").getLastComponent()), "z");
	EXPECT_STREQ(Path("x/y/").baseName().c_str(), "y");
	// The empty piece after the last separator counts, giving "x", "y" and "". The default path
	// has no components at all.
	EXPECT_EQ(Path("x/y/").numComponents(), 3);
	EXPECT_EQ(Path().numComponents(), 0);
	// Sub-ranges of an escaped text drop the escaping when they no longer need it.
	Path escaped = Path("a/b", Path::kNoSeparator).join("c");
	EXPECT_EQ(raw(escaped), "|a|\\b/c");
	EXPECT_EQ(raw(escaped.getLastComponent()), "c");
	EXPECT_EQ(raw(escaped.getParent()), "|a|\\b/");
	EXPECT_STREQ(escaped.baseName().c_str(), "c");
	EXPECT_STREQ(Path("x/y", Path::kNoSeparator).baseName().c_str(), "x/y");
}

TEST(Path, JoiningAndAppendingKeepOneCanonicalText) {
	EXPECT_EQ(raw(Path("a").join("b")), "a/b");
	// A separator is added only where none stands yet and the left side is not empty.
	EXPECT_EQ(raw(Path("a/").join("b")), "a/b");
	EXPECT_EQ(raw(Path().join("|b")), "|||b");
	EXPECT_EQ(raw(Path("a").join("")), "a");
	// The bar needs no escape here, as it does not come first in the joined text.
	EXPECT_EQ(raw(Path("a").join("|b")), "a/|b");
	EXPECT_EQ(raw(Path("a").join(Path("b/c"))), "a/b/c");
	// A leading separator on the right does not restart at the root.
	EXPECT_EQ(raw(Path("a").join(Path("/c"))), "a/c");
	EXPECT_EQ(raw(Path("a").join("b:c", ':')), "a/b/c");
	// One escaped piece turns the whole result into the escaped form, so the marker moves to the
	// front. In the next line the left side is already escaped, and the plain bar of "b|c" must be
	// doubled.
	EXPECT_EQ(raw(Path("a").join(Path("x/y", Path::kNoSeparator))), "|a/x|\\y");
	EXPECT_EQ(raw(Path("|a", Path::kNoSeparator).join("b|c")), "|||a/b||c");

	Path p("dir/file");
	p.appendInPlace(".txt");
	EXPECT_EQ(raw(p), "dir/file.txt");
	// An escaped piece whose only escape is a bar goes in plainly.
	EXPECT_EQ(raw(Path("a").appendComponentsOf(Path("|b", Path::kNoSeparator))), "a|b");
	// Appending adds no separator: "|a" and "b|c" merge into the single name "|ab|c", whose first
	// bar forces the escaped form.
	EXPECT_EQ(raw(Path("|a", Path::kNoSeparator).appendComponentsOf(Path("b|c"))), "|||ab||c");
	Path q("a");
	q.joinInPlace("b", '/').joinInPlace("", '/');
	EXPECT_EQ(raw(q), "a/b");
}

TEST(Path, NormalizeRemoveExtensionAndTrailingSeparators) {
	struct Case {
		const char *in, *out;
	} normalize[] = {
	    {"p//q/./r/../s", "p/q/s"},
	    {"../x/..", ".."},
	    {"/p/", "/p"},
	    {"../../a", "../../a"},
	    {"a/..", ""},
	    {"/", "/"},
	    {"./", ""},
	    {"", ""},
	};
	// Empty and "." components vanish and ".." cancels the name before it, as r does in the first
	// row. A ".." with nothing to cancel stays, and the root keeps its separator while other
	// trailing ones go.
	for (const Case &c : normalize)
		EXPECT_EQ(raw(Path(c.in).normalize()), c.out) << c.in;

	EXPECT_EQ(raw(Path("dir/file.tar.gz").removeExtension()), "dir/file.tar");
	// Cutting an encoded name at a dot would change what it decodes to, so this one is left whole.
	EXPECT_EQ(raw(Path("dir/xn--abq.txt").removeExtension()), "dir/xn--abq.txt");
	EXPECT_EQ(raw(Path("dir/file.tar.gz").removeExtension(".gz")), "dir/file.tar");
	// The extension is looked for in the last name, before any trailing separator. A dot in a
	// directory name, as in the next line, does not count.
	EXPECT_EQ(raw(Path("dir/file.gz/").removeExtension(".gz")), "dir/file/");
	EXPECT_EQ(raw(Path("dir.d/file").removeExtension()), "dir.d/file");
	EXPECT_EQ(raw(Path("a/b.c").removeExtension(".d")), "a/b.c");

	EXPECT_EQ(raw(Path("a//").removeTrailingSeparators()), "a");
	EXPECT_EQ(raw(Path("/").removeTrailingSeparators()), "/");
}

TEST(Path, RelativeToAndMatchPrefix) {
	struct Case {
		const char *path, *parent, *relative;
	} cases[] = {
	    {"a/b/c", "a", "b/c"}, {"a/b/c", "a/", "b/c"},          {"a/b/c", "a/b/c", ""}, {"a/bc", "a/b", "a/bc"},
	    {"a/b", "x", "a/b"},   {"/usr/share", "/usr", "share"}, {"a/b", "", "a/b"},
	};
	// Only whole components match: "a/bc" is not below "a/b". A path that is not below the parent
	// comes back unchanged, while one equal to it gives the empty path.
	for (const Case &c : cases)
		EXPECT_EQ(raw(Path(c.path).relativeTo(Path(c.parent))), c.relative) << c.path << " below " << c.parent;
	// Escaped and plain texts match by their characters.
	Path escaped = Path("x/y", Path::kNoSeparator).join("z");
	EXPECT_EQ(raw(escaped.relativeTo(Path("x/y", Path::kNoSeparator))), "z");
	// The first component is the single name "x/y", so "x" matches no whole component and the
	// result is null.
	EXPECT_EQ(escaped.matchPrefix(Path("x")), nullptr);
}

TEST(Path, SafeRelativeRefusesClimbingAndAbsolutePaths) {
	struct Case {
		Path path;
		bool safe;
	} cases[] = {
	    {Path("a/b.txt"), true},
	    {Path(""), true},
	    {Path("a/../b"), false},
	    {Path(".."), false},
	    {Path("/etc/x"), false},
	    {Path("a/..b"), true},
	    {Path("..a/b"), true},
	    {Path("a/./b"), true},
	    // A '/' inside a component turns into a separator on the host.
	    {Path("../x", Path::kNoSeparator), false},
	    {Path("/x", Path::kNoSeparator), false},
	    {Path("a/b", Path::kNoSeparator), true},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.path.isSafeRelative(), c.safe) << raw(c.path);
		// The preset text shows that a refused join leaves the output argument untouched. Any ".."
		// component is refused, even in "a/../b", which would not climb out; names that merely
		// start with two dots pass.
		Path joined("unchanged");
		EXPECT_EQ(Path("dest").joinChecked(c.path, joined), c.safe) << raw(c.path);
		if (!c.safe) {
			EXPECT_EQ(raw(joined), "unchanged");
		}
	}
	Path joined;
	ASSERT_TRUE(Path("dest").joinChecked(Path("a/b.txt"), joined));
	EXPECT_EQ(raw(joined), "dest/a/b.txt");
}

TEST(Path, ConfigFormRoundTripsAnyName) {
	// The list holds a byte sequence that is not valid UTF-8, a name that already looks encoded
	// and one with a trailing dot; each must come back exactly.
	const char *names[] = {
	    "games/Monkey Island", "a:b/c", "trailing./x", "xn--abc/y", "|bar", "caf\xe9", "/abs/dir", "sp /q", "100%"};
	for (const char *name : names) {
		SCOPED_TRACE(name);
		Path p(name);
		String config = p.toConfig();
		// Without the cast, a byte above 127 would be negative where char is signed and would pass
		// the check.
		for (uint32 i = 0; i < config.size(); ++i)
			EXPECT_LT((byte)config[i], 0x80);
		EXPECT_EQ(Path::fromConfig(config), p) << config.c_str();
	}
	EXPECT_STREQ(Path("plain/name").toConfig().c_str(), "plain/name");
	// The trailing dot forces the encoding although the name is pure ASCII. Punycode writes the
	// ASCII characters, then a '-', and here nothing has to follow.
	EXPECT_STREQ(Path("x/dot.").toConfig().c_str(), "x/xn--dot.-");
	// A component holding '/' survives too.
	Path slash = Path("a").join("b/c");
	EXPECT_EQ(Path::fromConfig(slash.toConfig()), slash);
}

TEST(Path, PunycodeComponents) {
	Path p("dir/caf\xc3\xa9.txt");
	EXPECT_TRUE(p.punycodeNeedsEncode());
	Path enc = p.punycodeEncodeComponents();
	EXPECT_TRUE(enc.hasPunycodeComponent());
	// The ASCII characters "caf.txt" come first, and "dya" after the last '-' encodes which
	// character is missing and where. "dir" needs no encoding and stays.
	EXPECT_EQ(raw(enc), "dir/xn--caf.txt-dya");
	EXPECT_EQ(enc.punycodeDecodeComponents(), p);
	EXPECT_FALSE(Path("a/b").hasPunycodeComponent());
}

TEST(Path, ComparisonAndHashing) {
	Path::IgnoreCaseAndMac_EqualTo macEq;
	Path::IgnoreCaseAndMac_Hash macHash;
	EXPECT_TRUE(macEq(Path("A/B"), Path("a/b")));
	// Paths that compare equal must hash alike, or a hash map would look for them in the wrong
	// place.
	EXPECT_EQ(macHash(Path("A/B")), macHash(Path("a/b")));
	EXPECT_FALSE(macEq(Path("a/b"), Path("a/b/")));
	EXPECT_TRUE(macEq(Path(), Path()));
	EXPECT_FALSE(macEq(Path(), Path("a")));
	EXPECT_EQ(macHash(Path()), 3430008u);
	// The values themselves order the hash maps that list directories: pinned, empty
	// components, a first byte above 127 and a near-punycode component included.
	const std::pair<const char *, uint> kHashes[] = {
	    {"a", 1083629320u},          {"Data/File.BIN", 690166649u}, {"DATA/file.bin", 690166649u},
	    {"\xc3\xa9/b", 4203478903u}, {"/a//b/", 3540881615u},       {"xn/-y", 44482512u}};
	for (const auto &row : kHashes)
		EXPECT_EQ(macHash(Path(row.first)), row.second) << row.first;
	// A punycode component equals its decoded name; a '/' inside a name equals ':'.
	Path decoded("dir/caf\xc3\xa9");
	Path encoded = decoded.punycodeEncodeComponents();
	EXPECT_TRUE(macEq(decoded, encoded));
	EXPECT_EQ(macHash(decoded), macHash(encoded));
	// join keeps "a/b" as one name, which must match the name "a:b".
	Path macName = Path("dir").join("a/b");
	EXPECT_TRUE(macEq(macName, Path("dir/a:b")));
	EXPECT_EQ(macHash(macName), macHash(Path("dir/A:B")));

	Path::IgnoreCase_EqualTo eq;
	EXPECT_TRUE(eq(Path("ABC"), Path("abc")));
	EXPECT_EQ(Path::IgnoreCase_Hash()(Path("ABC")), Path::IgnoreCase_Hash()(Path("abc")));

	EXPECT_TRUE(Path() < Path("a"));
	EXPECT_FALSE(Path("a") < Path());
	EXPECT_TRUE(Path("a") < Path("b"));
	// Plain against escaped: the plain text is escaped first, so "b" sorts as "|b".
	EXPECT_TRUE(Path("a/b", Path::kNoSeparator) < Path("b"));
	// The comparison is between "|a|\b" and "|b", decided by 'a' before 'b'. Comparing the stored
	// texts directly would put "b" first, since 'b' is below '|'.
	EXPECT_FALSE(Path("b") < Path("a/b", Path::kNoSeparator));

	EXPECT_TRUE(Path("Dir/File.TXT").matchPatternIgnoreCase(Path("dir/*.txt")));
	// The star does not reach across a separator.
	EXPECT_FALSE(Path("dir/sub/file.txt").matchPatternIgnoreCase(Path("dir/*.txt")));

	Common::HashMap<Path, int, Path::IgnoreCaseAndMac_Hash, Path::IgnoreCaseAndMac_EqualTo> map;
	map[Path("Data/File.BIN")] = 1;
	EXPECT_TRUE(map.contains(Path("data/file.bin")));
}

} // namespace
