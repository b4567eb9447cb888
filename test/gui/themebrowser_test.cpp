// The theme browser: the themes found, the one in use preselected (row 0 when it is gone),
// names shown as they stand, and Choose without a row.
#include "gui/support/gui_test_kit.h"

#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "gui/chooser.h"
#include "gui/theme-default-layouts.h"
#include "gui/themebrowser.h"
#include "gui/widgets/list.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

namespace {

const char *const kTransient = Common::ConfigManager::kTransientDomain;

struct ThemeRig {
	TestSupport::GuiRig rig;
	TestSupport::TempTree tree;
	ThemeRig() {
		tree.dir("themes");
		ConfMan.set("themepath", tree.path("themes").c_str(), kTransient);
	}
	~ThemeRig() { ConfMan.removeKey("themepath", kTransient); }
	void theme(const std::string &folder, const std::string &name) {
		TestSupport::writeFile(tree.path("themes/" + folder + "/THEMERC"), "[VANTREL_STX0.9.24:" + name + "]\n");
		TestSupport::writeFile(tree.path("themes/" + folder + "/theme.stx"), TestSupport::renderInfo(""));
		// The built-in layouts, so that dialogs can be laid out in it.
		TestSupport::writeFile(tree.path("themes/" + folder + "/layout.stx"),
		                       std::string("<?xml version='1.0'?>\n") + GUI::defaultLayoutText());
	}
	bool use(const char *id) {
		return g_gui.loadNewTheme(id, GUI::ThemeEngine::kGfxStandard) && g_gui.theme()->getThemeId() == id;
	}
};

TEST(ThemeBrowserTest, TheThemeInUseIsPreselected) {
	{
		ThemeRig r;
		GUI::ThemeBrowser b;
		b.open();
		EXPECT_EQ(b.list()->getList().size(), 1u);
		EXPECT_EQ(b.list()->getSelected(), 0);
		b.handleCommand(nullptr, GUI::kChooseCmd, 0);
		EXPECT_EQ(b.getResult(), 1);
		EXPECT_EQ(b.getSelected(), "builtin");
	}
	{
		ThemeRig r;
		r.theme("plain", "Plain \001 one");
		ASSERT_TRUE(r.use("plain-unpacked"));
		// A second folder with the same id: the theme list keeps only the first.
		r.theme("zz/plain", "Plain two");
		GUI::ThemeBrowser b;
		b.open();
		ASSERT_EQ(b.list()->getList().size(), 2u);
		EXPECT_EQ(b.list()->getList()[1], Common::U32String("Plain \001 one (unpacked)"));
		EXPECT_EQ(b.list()->getSelected(), 1);
		b.close();
	}
	{
		ThemeRig r;
		r.theme("gone", "Gone");
		ASSERT_TRUE(r.use("gone-unpacked"));
		ASSERT_EQ(TestSupport::runTool("rm -rf " + TestSupport::shellQuote(r.tree.path("themes/gone"))), 0);
		GUI::ThemeBrowser b;
		b.open();
		EXPECT_EQ(b.list()->getSelected(), 0);
		b.close();
	}
}

TEST(ThemeBrowserTest, ChooseWithoutARowStaysOpen) {
	ThemeRig r;
	GUI::ThemeBrowser b;
	b.open();
	b.list()->setSelected(-1);
	b.setResult(0);
	b.handleCommand(nullptr, GUI::kChooseCmd, 0);
	EXPECT_EQ(b.getResult(), 0);
	EXPECT_EQ(r.rig.gui().getTopDialog(), &b);
	b.close();
}

} // namespace
