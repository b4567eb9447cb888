// The help dialog: one tab per page, the platform's pages after the built-in one, image
// packs, translated pages, and the Close button.
#include "gui/support/gui_test_kit.h"
#include "gui/support/translation_fixture.h"

#include "gui/browser.h"
#include "gui/help.h"
#include "gui/theme-eval.h"
#include "gui/widgets/richtext.h"
#include "gui/widgets/tab.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stands in for a platform that brings its own help pages. The array is borrowed, so it must
// outlive the dialog; null, the default, means the platform adds none.
class HelpPagesSystem : public TestSupport::GuiTestSystem {
public:
	HelpPagesSystem() : TestSupport::GuiTestSystem(640, 480) {}
	const char *const *getBackendHelpPages() const override { return pages; }
	const char *const *pages = nullptr;
};

// Finds the page by making its tab the active one first, since the search starts from the tab
// widget's current first child. The dialog is left on that tab. Null when the chain holds no rich
// text widget.
GUI::RichTextWidget *pageOfTab(GUI::HelpDialog &help, int tab) {
	help.tabs()->setActiveTab(tab);
	return static_cast<GUI::RichTextWidget *>(
	    GUI::Widget::findWidgetInChainByType(help.tabs()->getFirstWidget(), GUI::kRichTextWidget));
}

TEST(HelpDialogTest, OneTabPerPageWithThePlatformsAfterTheBuiltInOne) {
	// A flat run of title, image pack and text, closed by a null title: six strings make two
	// pages.
	static const char *const keyboard[] = {
	    "Keyboard",    "",     "| Key | Does |\n|---|---|\n| Ctrl+F5 | Menu |\n", "Pictures", "|pack|\\one",
	    "![a](a.png)", nullptr};
	struct Case {
		const char *const *platform;
		std::vector<std::string> titles;
	} cases[] = {{nullptr, {"General"}}, {keyboard, {"General", "Keyboard", "Pictures"}}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.titles.size());
		auto system = std::make_unique<HelpPagesSystem>();
		// Set before the system moves into the rig, and before the dialog, whose constructor
		// already builds the tabs.
		system->pages = c.platform;
		TestSupport::GuiRig rig(std::move(system));
		GUI::HelpDialog help;
		ASSERT_EQ(help.tabs()->getTabCount(), (int)c.titles.size());
		// Checked before the loop because pageOfTab changes the active tab.
		EXPECT_EQ(help.tabs()->getActiveTab(), 0);
		for (size_t i = 0; i < c.titles.size(); ++i) {
			EXPECT_EQ(help.tabs()->getTabTitle((int)i).encode(), c.titles[i].c_str());
			ASSERT_NE(pageOfTab(help, (int)i), nullptr) << i;
		}
		// No pack, and an escaped pack name taken as the path it stands for.
		EXPECT_TRUE(pageOfTab(help, 0)->imageArchive().empty());
		if (c.platform) {
			EXPECT_TRUE(pageOfTab(help, 1)->imageArchive().empty());
			EXPECT_EQ(pageOfTab(help, 2)->imageArchive(), Common::Path("pack/one", Common::Path::kNoSeparator));
		}
	}
}

TEST(HelpDialogTest, TheGeneralPageIsAboutTwoKilobytesInTwoSectionsWithTheProjectsLinks) {
	const std::string text = GUI::kHelpPages[0].text;
	EXPECT_STREQ(GUI::kHelpPages[0].title, "General");
	EXPECT_GT(text.size(), 1400u);
	EXPECT_LT(text.size(), 2200u);
	size_t sections = 0;
	// Counts only headings that start a line. In "### x" the match lies at offset 1 after a '#',
	// so it is not counted; at offset 0 the first test keeps text[-1] from being read.
	for (size_t at = 0; (at = text.find("## ", at)) != std::string::npos; at += 3)
		sections += at == 0 || text[at - 1] == '\n';
	EXPECT_EQ(sections, 2u);
	for (size_t at = 0; (at = text.find("](", at)) != std::string::npos; at += 2)
		EXPECT_EQ(text.compare(at + 2, 8, "https://"), 0) << text.substr(at, 40);
	EXPECT_EQ(GUI::kHelpPages[1].title, nullptr);
}

TEST(HelpDialogTest, ATranslatedPageIsReplacedWholeAndAnUntranslatedOneStaysEnglish) {
	TestSupport::GuiRig rig;
	// The whole page text is the key, so it must equal the text in the table below to the last
	// newline.
	TestSupport::TranslationFixture de("de", {{"Title", "Titel"}, {"## One\n\nA page.\n", "## Eins\n\nEine Seite.\n"}});
	if (!de.ready())
		GTEST_SKIP() << "python3 not installed";
	static const GUI::HelpMessage pages[] = {
	    {"Title", "", "## One\n\nA page.\n"}, {"Other", nullptr, "Untranslated."}, {nullptr, nullptr, nullptr}};
	GUI::HelpDialog help;
	// The added pages follow those already there, so the old count is the first new tab's index.
	const int first = help.tabs()->getTabCount();
	help.addTabs(pages);
	EXPECT_EQ(help.tabs()->getTabTitle(first).encode(), "Titel");
	EXPECT_EQ(pageOfTab(help, first)->getText().encode(), "## Eins\n\nEine Seite.\n");
	EXPECT_EQ(pageOfTab(help, first + 1)->getText().encode(), "Untranslated.");
}

TEST(HelpDialogTest, ItDrawsItsPagesAndOnlyCloseClosesIt) {
	TestSupport::GuiRig rig;
	GUI::HelpDialog help;
	help.open();
	help.reflowLayout();
	g_gui.redrawFull();
	GUI::RichTextWidget *page = pageOfTab(help, 0);
	ASSERT_NE(page, nullptr);
	page->markAsDirty();
	page->draw();
	EXPECT_GT(page->textHeight(), 0);
	EXPECT_EQ(g_gui.getTopDialog(), &help);
	// A command the dialog does not know must leave it open; only then is the close command tried
	// on the same dialog.
	help.handleCommand(nullptr, GUI::fourCC("OTHR"), 0);
	EXPECT_EQ(g_gui.getTopDialog(), &help);
	help.handleCommand(nullptr, GUI::kCloseCmd, 0);
	EXPECT_NE(g_gui.getTopDialog(), &help);
}

} // namespace

namespace {

// The file browser's Help runs the help over it; Escape brings the browser back.
TEST(HelpDialogTest, TheBrowsersHelpButtonRunsTheHelpOverIt) {
	TestSupport::GuiRig rig;
	GUI::BrowserDialog browser(Common::U32String("Pick"), true);
	GUI::ButtonWidget *help = static_cast<GUI::ButtonWidget *>(browser.findWidget("Browser.Help"));
	ASSERT_NE(help, nullptr);
	EXPECT_EQ(help->getCmd(), GUI::kBrowserHelpCmd);
	browser.open();
	bool helpOnTop = false;
	// Both events are queued ahead because handleCommand returns only once the help has closed:
	// the callback looks at the top dialog while the help runs, then Escape ends it.
	rig.events().call([&]() { helpOnTop = dynamic_cast<GUI::HelpDialog *>(g_gui.getTopDialog()) != nullptr; });
	rig.events().key(Common::KEYCODE_ESCAPE, 27);
	browser.handleCommand(help, help->getCmd(), 0);
	EXPECT_TRUE(helpOnTop);
	EXPECT_EQ(g_gui.getTopDialog(), &browser);
	browser.close();
}

} // namespace
