// The shader browser over the program's own pack and a written one with sub-folders: the
// order, the filter, the preset extension, reopening, and a file pick that is cancelled.
#include "gui/support/gui_test_kit.h"

#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "gui/chooser.h"
#include "gui/shaderbrowser.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/list.h"
#include "support/outside_tool.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// Set and removed under the same domain, so the override never reaches the other configuration
// domains.
const char *const kTransient = Common::ConfigManager::kTransientDomain;

// The members are built in order, GUI rig first and folder tree second, and torn down in reverse
// after the destructor has dropped the key. A test declares its dialog after the rig, so the
// dialog goes first.
struct ShaderRig {
	TestSupport::GuiRig rig;
	TestSupport::TempTree tree;
	explicit ShaderRig(bool packs = true) {
		tree.dir("packs");
		tree.dir("big");
		if (packs) {
			std::ifstream in(VANTREL_SOURCE_DIR "/dists/shaders.dat", std::ios::binary);
			std::ofstream(tree.path("packs/shaders.dat"), std::ios::binary) << in.rdbuf();
			// The three presets cover a top-level name, a nested folder and an upper-case
			// extension; notes.txt must not show up in the list. The names in the archive are
			// relative to "more", hence the row "sub/deep/crt.glslp".
			for (const char *f :
			     {"more/Zeta.glslp", "more/sub/deep/crt.glslp", "more/upper/Loud.GLSLP", "more/notes.txt"})
				TestSupport::writeFile(tree.path(f), "shaders = 0\n");
			EXPECT_TRUE(TestSupport::zipFolder(tree.path("more"), tree.path("packs/shaders-more.dat")));
		}
		ConfMan.set("iconspath", tree.path("packs").c_str(), kTransient);
	}
	~ShaderRig() { ConfMan.removeKey("iconspath", kTransient); }
	static std::vector<std::string> rows(const GUI::ShaderBrowserDialog &d) {
		std::vector<std::string> out;
		// Reads the rows left by the filter, by visible position. Selection uses another
		// numbering, see the search test.
		for (int i = 0; i < d.list()->getVisibleCount(); ++i)
			out.push_back(d.list()->getVisibleText(i).encode().c_str());
		return out;
	}
};

bool cancelledPick(Common::Path &) {
	return false;
}

TEST(ShaderBrowserTest, PresetsOfEveryPackSortedByteWiseOnceEachOpening) {
	ShaderRig r;
	GUI::ShaderBrowserDialog d{Common::Path()};
	d.open();
	const std::vector<std::string> first = ShaderRig::rows(d);
	// Byte order puts "Zeta" first, as 'Z' (0x5A) is below 'a' (0x61). The second opening must
	// give the same eight rows, so the list has to be refilled and not appended to.
	EXPECT_THAT(first, ElementsAre("Zeta.glslp", "amber.glslp", "bright-sharp.glslp", "passthrough.glslp",
	                               "phosphor.glslp", "scanlines.glslp", "sub/deep/crt.glslp", "upper/Loud.GLSLP"));
	d.close();
	d.open();
	EXPECT_EQ(ShaderRig::rows(d), first);
	d.close();
}

TEST(ShaderBrowserTest, TheSearchNarrowsAndARowGivesItsOwnPreset) {
	ShaderRig r;
	GUI::ShaderBrowserDialog d{Common::Path()};
	d.open();
	// Two words in mixed case with a double space between them: each word must occur, in any case,
	// and the gap adds no condition. The extension already gives every name an "s", so the "h"
	// does the narrowing here.
	d.searchField()->setEditString(Common::U32String("S  h"));
	d.handleCommand(nullptr, GUI::kShaderSearchCmd, 0);
	EXPECT_THAT(ShaderRig::rows(d), ElementsAre("bright-sharp.glslp", "passthrough.glslp", "phosphor.glslp"));
	// Indexes refer to the full sorted list, not to the visible rows: 7 is upper/Loud.GLSLP, and 4
	// is phosphor.glslp although it is the third row shown.
	d.list()->setSelected(7); // filtered out: the path stays
	EXPECT_TRUE(d.getPath().empty());
	d.list()->setSelected(4); // phosphor
	EXPECT_EQ(d.getPath().toString('/'), "phosphor.glslp");
	d.handleCommand(nullptr, GUI::kListCmdDoubleClicked, 0);
	EXPECT_EQ(d.getResult(), 1);
	EXPECT_EQ(d.getPath().toString('/'), "phosphor.glslp");

	d.open();
	d.handleCommand(nullptr, GUI::kShaderSearchClearCmd, 0);
	EXPECT_EQ(ShaderRig::rows(d).size(), 8u);
	d.close();
}

TEST(ShaderBrowserTest, ChooseAddsTheExtensionUnlessItIsThereInAnyCase) {
	struct Case {
		const char *current, *chosen;
	} cases[] = {{"my/preset", "my/preset.glslp"}, {"my/LOUD.GLSLP", "my/LOUD.GLSLP"}, {"", ""}};
	for (const Case &c : cases) {
		ShaderRig r(false);
		GUI::ShaderBrowserDialog d(Common::Path(c.current));
		d.open();
		EXPECT_TRUE(ShaderRig::rows(d).empty());
		// Cleared so that a 1 below can only come from the choose command. The empty path must
		// leave it at 0 and the dialog open, which is why only that case calls close().
		d.setResult(0);
		d.handleCommand(nullptr, GUI::kChooseCmd, 0);
		EXPECT_EQ(d.getResult(), *c.chosen ? 1 : 0) << c.current;
		EXPECT_EQ(d.getPath().toString('/'), c.chosen) << c.current;
		if (!*c.chosen)
			d.close();
	}
}

TEST(ShaderBrowserTest, AFilePickThatIsCancelledChangesNothing) {
	ShaderRig r(false);
	// The picker is static and would outlive this test, so the old one is kept and put back at the
	// end. The checks between are EXPECTs, which do not return early and skip that.
	GUI::ShaderBrowserDialog::FilePicker old = GUI::ShaderBrowserDialog::setFilePicker(cancelledPick);
	GUI::ShaderBrowserDialog d(Common::Path("keep.glslp"));
	d.open();
	d.setResult(0);
	d.handleCommand(nullptr, GUI::kShaderPickFileCmd, 0);
	EXPECT_EQ(d.getResult(), 0);
	EXPECT_EQ(d.getPath().toString('/'), "keep.glslp");
	EXPECT_EQ(r.rig.gui().getTopDialog(), &d);
	d.close();
	GUI::ShaderBrowserDialog::setFilePicker(old);
}

TEST(ShaderBrowserTest, APackOfFiveThousandPresetsListsEveryOneOnce) {
	ShaderRig r(false);
	// Counting from 10000 keeps every number at five digits, so byte order equals numeric order;
	// with plain numbers "p10" would sort before "p2".
	for (int i = 0; i < 5000; ++i)
		std::ofstream(r.tree.path("big/p" + std::to_string(10000 + i) + ".glslp")) << "shaders = 0\n";
	ASSERT_TRUE(TestSupport::zipFolder(r.tree.path("big"), r.tree.path("packs/shaders-big.dat")));
	GUI::ShaderBrowserDialog d{Common::Path()};
	d.open();
	// Fatal on a wrong size, because the next checks index entries 0 and 4999.
	ASSERT_EQ(d.list()->getList().size(), 5000u);
	EXPECT_EQ(d.list()->getList()[0], Common::U32String("p10000.glslp"));
	EXPECT_EQ(d.list()->getList()[4999], Common::U32String("p14999.glslp"));
	d.close();
}

} // namespace
