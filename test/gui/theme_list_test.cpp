// Finding themes: THEMERC headers, the list over folders and zips, ids, and the search set of a
// folder theme.
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "gui/support/theme_test_kit.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace {

using GUI::ThemeEngine;
using testing::ElementsAre;
using testing::IsEmpty;

// Writes theme folders and zips into a temporary tree, lets the engine find, name and open them,
// and compares ids, paths and warnings. The header checks need no files and only parse strings.
// The other tests share a rig with the tree and a log, and mostly set "themepath" to the tree's
// "themes" folder before asking the engine anything. Listing and id lookup work from that setting
// and, for listing, from the global search path. The last two tests open a folder theme directly
// and look at which folders its THEMERC lets into the search set.
std::string header(const std::string &name) {
	return "[VANTREL_STX0.9.24:" + name + "]";
}

// Outer blanks and a carriage return are dropped, empty fields between colons are skipped and a
// third field is ignored. A fourth makes the header unusable without a warning. The tag is
// compared with its case.
TEST(ThemeHeaderTest, HeadersOfThemeFiles) {
	struct Case {
		const char *text;
		bool usable;
		const char *name;
		const char *warning; // empty for none
	};
	const Case cases[] = {
	    {"[VANTREL_STX0.9.24:Name]", true, "Name", ""},
	    {" \t[VANTREL_STX0.9.24:Name] \r", true, "Name", ""},
	    {"[VANTREL_STX0.9.24:Name:third]", true, "Name", ""},
	    {"[VANTREL_STX0.9.24::Name]", true, "Name", ""},
	    {"[VANTREL_STX0.9.24:A:B:C]", false, "A", ""},
	    {"[VANTREL_STX0.9.24]", true, "", ""},
	    {"[vantrel_stx0.9.24:Name]", false, "",
	     "Theme version mismatch. Expecting 'VANTREL_STX0.9.24' but got 'vantrel_stx0.9.24'"},
	    {"", false, "", "Theme format is bad: empty header"},
	    {"  \t ", false, "", "Theme format is bad: empty header"},
	    {"\xEF\xBB\xBF[VANTREL_STX0.9.24:Name]", false, "", "Corrupted theme header found"},
	    {"VANTREL_STX0.9.24:Name", false, "", "Theme format is bad: missing square brackets"},
	    {"[VANTREL_STX0.9.24:Name", false, "", "Theme format is bad: missing square brackets"},
	};
	for (const Case &c : cases) {
		// A new capture for each row, so that a warning can't be credited to the wrong header.
		TestSupport::LogCapture log;
		Common::String name;
		EXPECT_EQ(ThemeEngine::themeConfigParseHeader(c.text, name), c.usable) << c.text;
		// An unusable header may still have written a name: the row with A, B and C is refused but
		// leaves "A". The other refused rows leave the name unchecked.
		if (c.usable || *c.name) {
			EXPECT_EQ(name, c.name) << c.text;
		}
		if (*c.warning) {
			EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.text;
		} else {
			EXPECT_THAT(log.warnings(), IsEmpty()) << c.text;
		}
	}
}

class ThemeListTest : public testing::Test {
protected:
	ThemeListTest() : rig(Graphics::PixelFormat::createFormatRGB565()) {}

	std::string themes() const { return rig.tree().path("themes"); }

	// A header and one .stx file are enough for a folder to be listed as a theme. The directories
	// needn't exist beforehand.
	void folderTheme(const std::string &dir, const std::string &name) {
		TestSupport::writeFile(dir + "/THEMERC", header(name) + "\n");
		TestSupport::writeFile(dir + "/theme.stx", TestSupport::renderInfo(""));
	}

	// The folder to be zipped is staged beside "themes", not in it, or the scan would list it as a
	// theme of its own. It is named after the theme, so two zips in a test need different names.
	// The ASSERT leaves only this helper; the calling test goes on.
	void zipTheme(const std::string &zipPath, const std::string &name) {
		const std::string staging = rig.tree().path("staging-" + name);
		folderTheme(staging, name);
		ASSERT_TRUE(TestSupport::zipFolder(staging, zipPath)) << zipPath;
	}

	// Copied into a vector because the tests compare positions, which the engine's list doesn't
	// offer by index.
	std::vector<ThemeEngine::ThemeDescriptor> list() {
		ThemeEngine::ThemeDescList found;
		ThemeEngine::listUsableThemes(found);
		std::vector<ThemeEngine::ThemeDescriptor> out;
		for (ThemeEngine::ThemeDescList::const_iterator i = found.begin(); i != found.end(); ++i)
			out.push_back(*i);
		return out;
	}

	// Gives -1 for an unknown id, so callers that use the result as an index first have to make
	// sure the id is there.
	static int indexOf(const std::vector<ThemeEngine::ThemeDescriptor> &list, const char *id) {
		for (size_t i = 0; i < list.size(); ++i)
			if (list[i].id == id)
				return (int)i;
		return -1;
	}

	TestSupport::ThemeRig rig;
};

TEST_F(ThemeListTest, IdsNamesDuplicatesAndOrderOverAFolderTree) {
	if (!TestSupport::requireTool("zip"))
		GTEST_SKIP() << "zip not installed";
	folderTheme(themes() + "/alpha", "Alpha");
	zipTheme(themes() + "/beta.zip", "Beta");
	// The extension is matched in any case, and the id keeps the file's own spelling: "Gamma".
	zipTheme(themes() + "/Gamma.ZIP", "Gamma");
	folderTheme(themes() + "/sub/delta", "Delta");
	TestSupport::writeFile(themes() + "/plain/readme.txt", "no theme here");
	// Like the folder without a THEMERC, this file must leave no entry in the list.
	TestSupport::writeFile(themes() + "/broken.zip", "this is no zip");
	// A link back up the tree: the scan must end.
	rig.tree().link(themes(), "themes/sub/loop");
	// The same zip on the search path is listed once, as found in the folder.
	SearchMan.addDirectory("theme-list-test", Common::FSNode(Common::Path(themes().c_str())), 0, 1, false);
	// This zip lies outside "themes" and can be found only through the search path.
	zipTheme(rig.tree().path("elsewhere/epsilon.zip"), "Epsilon");
	SearchMan.addDirectory("theme-list-test-2", Common::FSNode(Common::Path(rig.tree().path("elsewhere").c_str())), 0,
	                       1, false);
	ConfMan.set("themepath", themes().c_str(), Common::ConfigManager::kTransientDomain);

	const std::vector<ThemeEngine::ThemeDescriptor> found = list();
	// The search manager is global to the process. Its entries are taken out before the first
	// ASSERT, which could otherwise leave the test early and pass them on to the next one.
	SearchMan.remove("theme-list-test");
	SearchMan.remove("theme-list-test-2");

	std::vector<std::string> ids;
	for (const auto &d : found)
		ids.push_back(d.id.c_str());
	ASSERT_FALSE(found.empty());
	EXPECT_EQ(found[0].id, "builtin");
	EXPECT_EQ(found[0].name, "Vantrel Classic Theme (Builtin Version)");
	EXPECT_TRUE(found[0].filename.empty());
	// The order within a folder is up to the file system, so the ids after the built-in theme are
	// sorted first. Byte order puts the capital G in front.
	std::vector<std::string> sorted(ids.begin() + 1, ids.end());
	std::sort(sorted.begin(), sorted.end());
	// A folder theme is listed once, under the id that names it as a folder.
	ASSERT_THAT(sorted, ElementsAre("Gamma", "alpha-unpacked", "beta", "delta-unpacked", "epsilon"));

	// The ASSERT above has shown that these ids are present, so indexOf can't hand back -1 here.
	const auto &alpha = found[indexOf(found, "alpha-unpacked")];
	EXPECT_EQ(alpha.name, "Alpha (unpacked)");
	EXPECT_EQ(std::string(alpha.filename.toString().c_str()), themes() + "/alpha");
	EXPECT_EQ(found[indexOf(found, "Gamma")].name, "Gamma");
	EXPECT_EQ(std::string(found[indexOf(found, "beta")].filename.toString().c_str()), themes() + "/beta.zip");
	// A theme from the search path carries its bare member name, not a full path like those from
	// the folder.
	EXPECT_EQ(std::string(found[indexOf(found, "epsilon")].filename.toString().c_str()), "epsilon.zip");
	// The folder's own entries come before the scans below it, the search path last.
	EXPECT_LT(indexOf(found, "beta"), indexOf(found, "delta-unpacked"));
	EXPECT_EQ(indexOf(found, "epsilon"), (int)found.size() - 1);
}

TEST_F(ThemeListTest, AThemePathThatIsItselfAThemeAndOneThatIsMissing) {
	folderTheme(themes(), "Self");
	ConfMan.set("themepath", themes().c_str(), Common::ConfigManager::kTransientDomain);
	std::vector<ThemeEngine::ThemeDescriptor> found = list();
	ASSERT_EQ(found.size(), 2u);
	// When the theme path is itself the theme, neither the id nor the name gets the unpacked
	// marking that folders below it get.
	EXPECT_EQ(found[1].id, "themes");
	EXPECT_EQ(found[1].name, "Self");

	ConfMan.set("themepath", rig.tree().path("missing").c_str(), Common::ConfigManager::kTransientDomain);
	// A missing folder is no error: the built-in theme alone remains.
	EXPECT_EQ(list().size(), 1u);
}

TEST_F(ThemeListTest, ThemeIdsAndFiles) {
	if (!TestSupport::requireTool("zip"))
		GTEST_SKIP() << "zip not installed";
	folderTheme(themes() + "/alpha", "Alpha");
	zipTheme(themes() + "/Beta.zip", "Beta");
	ConfMan.set("themepath", themes().c_str(), Common::ConfigManager::kTransientDomain);

	// Both names of the built-in theme are matched in any case. The empty path is the normal
	// answer for them, and no warning goes with it.
	for (const char *id : {"builtin", "BuiltIn", "default", "DEFAULT"}) {
		EXPECT_TRUE(ThemeEngine::getThemeFile(id).empty()) << id;
		ThemeEngine engine(id, ThemeEngine::kGfxStandard);
		EXPECT_EQ(engine.getThemeId(), "builtin") << id;
	}
	EXPECT_THAT(rig.warnings(), IsEmpty());

	// Ids are compared without regard to case, but the path returned keeps the spelling on disk. A
	// full path is accepted in place of an id.
	EXPECT_EQ(std::string(ThemeEngine::getThemeFile("beta").toString().c_str()), themes() + "/Beta.zip");
	EXPECT_EQ(std::string(ThemeEngine::getThemeFile("ALPHA-unpacked").toString().c_str()), themes() + "/alpha");
	EXPECT_EQ(std::string(ThemeEngine::getThemeFile((themes() + "/alpha").c_str()).toString().c_str()),
	          themes() + "/alpha");
	EXPECT_EQ(ThemeEngine::getThemeId(Common::Path((themes() + "/alpha").c_str())), "alpha-unpacked");
	EXPECT_EQ(ThemeEngine::getThemeId(Common::Path((themes() + "/Beta.zip").c_str())), "Beta");
	// Going from a path back to an id falls back to the built-in theme silently; the two warnings
	// expected at the end belong to the two uses of "nosuch".
	EXPECT_EQ(ThemeEngine::getThemeId(Common::Path("/no/such/theme")), "builtin");
	// A theme named by its path and by its id is the same theme.
	ThemeEngine byPath((themes() + "/alpha").c_str(), ThemeEngine::kGfxStandard);
	ThemeEngine byId("alpha-unpacked", ThemeEngine::kGfxStandard);
	EXPECT_EQ(byPath.getThemeId(), byId.getThemeId());

	EXPECT_TRUE(ThemeEngine::getThemeFile("nosuch").empty());
	ThemeEngine unknown("nosuch", ThemeEngine::kGfxStandard);
	EXPECT_EQ(unknown.getThemeId(), "builtin");
	EXPECT_THAT(rig.warnings(), ElementsAre("Could not find theme 'nosuch' falling back to builtin",
	                                        "Could not find theme 'nosuch' falling back to builtin"));
}

TEST_F(ThemeListTest, UsingFoldersJoinAFolderThemeByPriority) {
	const std::string main = themes() + "/main";
	// Blanks around a directive are allowed, but the keyword has to be in lower case, so "ignored"
	// never joins. No theme path is set in this test: the folders are accepted as siblings of
	// "main".
	TestSupport::writeFile(main + "/THEMERC", header("Main") + "\n  %using ../shared  \n%USING ../ignored\n"
	                                                           "%using ../missing\n%using ./../extra\n");
	for (const char *dir : {"main", "shared", "ignored", "extra"}) {
		// Each file holds the name of its folder, so the text read back tells which folder
		// answered.
		TestSupport::writeFile(themes() + "/" + dir + "/everywhere.txt", dir);
		// Left out of "extra" so that the next folder in line becomes visible.
		if (std::string(dir) != "extra")
			TestSupport::writeFile(themes() + "/" + dir + "/notextra.txt", dir);
	}
	TestSupport::writeFile(main + "/own.txt", "main");
	// Set before the theme is opened, because the message about the missing folder is looked for
	// in the log further down.
	g_debugLevel = 0;

	std::unique_ptr<Common::SearchSet> set(ThemeEngine::openUnpackedTheme(Common::FSNode(Common::Path(main.c_str()))));
	ASSERT_TRUE(set);
	auto read = [&](const char *file) {
		std::unique_ptr<Common::SeekableReadStream> s(set->createReadStreamForMember(Common::Path(file)));
		return s ? std::string(s->readLine().c_str()) : std::string("(none)");
	};
	// A folder named later wins over one named earlier, and both win over the theme's own files:
	// extra, then shared, then main.
	EXPECT_EQ(read("everywhere.txt"), "extra");
	EXPECT_EQ(read("notextra.txt"), "shared");
	EXPECT_EQ(read("own.txt"), "main");
	bool missingNamed = false;
	for (const TestSupport::LogLine &line : rig.system().logLines())
		missingNamed |= line.text.find("ThemeEngine: Parsed path: " + themes() +
		                               "/missing from THEMERC doesn't exist") != std::string::npos;
	EXPECT_TRUE(missingNamed);

	// A folder without a THEMERC gives no search set at all.
	EXPECT_EQ(ThemeEngine::openUnpackedTheme(Common::FSNode(Common::Path(themes().c_str()))), nullptr);
}

TEST_F(ThemeListTest, UsingFoldersStayInsideTheThemeFolders) {
	// Below "themepath" a theme may join any folder of it; outside it only its own siblings.
	// Folders elsewhere, also through a link, are refused with a warning.
	const std::string outside = rig.tree().path("outside");
	// This file marks the outside folder: if it turns up in a set, the folder has joined.
	TestSupport::writeFile(outside + "/secret.txt", "outside");
	TestSupport::writeFile(themes() + "/common/common.txt", "common");
	// By its spelling the link lies within "themes"; only its target doesn't, so comparing path
	// text alone would accept it.
	ASSERT_EQ(symlink(outside.c_str(), (themes() + "/link").c_str()), 0);
	const std::string deep = themes() + "/set/deep";
	// The same outside folder is approached three ways: by a relative path, through the link, and
	// by a long climb followed by its absolute path less the leading slash. Between them, "common"
	// has to join all the same.
	TestSupport::writeFile(deep + "/THEMERC", header("Deep") +
	                                              "\n%using ../../../outside\n%using ../../common\n"
	                                              "%using ../../link\n%using ../../../../../../../../" +
	                                              outside.substr(1) + "\n");
	ConfMan.set("themepath", themes().c_str(), Common::ConfigManager::kTransientDomain);
	// A theme loaded by its path from a folder of its own.
	const std::string loose = rig.tree().path("elsewhere/loose");
	// "elsewhere" isn't below the theme path, so only folders next to "loose" may join: "sibling"
	// does, "outside" doesn't.
	TestSupport::writeFile(rig.tree().path("elsewhere/sibling/sibling.txt"), "sibling");
	TestSupport::writeFile(loose + "/THEMERC", header("Loose") + "\n%using ../sibling\n%using ../../outside\n");

	struct Case {
		std::string folder;
		std::vector<std::string> found, refused;
	};
	const std::vector<Case> cases = {
	    {deep, {"common.txt"}, {"secret.txt"}},
	    {loose, {"sibling.txt"}, {"secret.txt"}},
	};
	for (const Case &c : cases) {
		// The log belongs to the rig and lasts for the whole test; cleared here, it holds the
		// warnings of this theme alone.
		rig.system().clearLog();
		std::unique_ptr<Common::SearchSet> set(
		    ThemeEngine::openUnpackedTheme(Common::FSNode(Common::Path(c.folder.c_str()))));
		ASSERT_TRUE(set) << c.folder;
		for (const std::string &f : c.found)
			EXPECT_TRUE(set->hasFile(Common::Path(f.c_str()))) << c.folder << " " << f;
		for (const std::string &f : c.refused)
			EXPECT_FALSE(set->hasFile(Common::Path(f.c_str()))) << c.folder << " " << f;
		const std::vector<std::string> warnings = TestSupport::warningTexts(rig.system());
		// Without this check the loop below would pass on an empty list. That loop also rules out
		// a warning of another kind, such as one about the accepted folder.
		EXPECT_FALSE(warnings.empty()) << c.folder;
		for (const std::string &w : warnings)
			EXPECT_THAT(w, testing::HasSubstr("from THEMERC lies outside the theme folders, ignored")) << c.folder;
	}
}

} // namespace
