// Dialogs stacked over the launcher, drawn by the GUI manager's real redraws into the test
// overlay: a dialog's inside shows nothing of the dialogs beneath it, a redraw of the top dialog
// (a tab switch) leaves the picture as a fresh opening draws it, and what lies beneath is
// dimmed once however the stack came about.
#include "gui/support/gui_test_kit.h"

#include "backends/fs/temp_tree.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "gui/browser.h"
#include "gui/launcher.h"
#include "gui/options-global.h"
#include "gui/widgets/tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const kApp = Common::ConfigManager::kApplicationDomain;

struct Picture {
	int w = 0, h = 0;
	std::vector<uint32> pixels;
};

class StackedDialogsTest : public testing::Test {
protected:
	StackedDialogsTest() {
		ConfMan.removeKey("browser_lastpath", kApp);
		// The browser lists a folder of its own.
		_tree.dir("Games");
		_tree.file("readme.txt");
		ConfMan.set("browser_lastpath", _tree.root().c_str(), kApp);
		PluginMan.loadAllPlugins();
	}
	~StackedDialogsTest() override {
		_rig.gui().closeAllDialogs();
		ConfMan.removeKey("browser_lastpath", kApp);
		PluginManager::destroy();
	}

	// What the overlay shows within r.
	Picture picture(const Common::Rect &r) {
		Picture p;
		p.w = r.width();
		p.h = r.height();
		const Graphics::Surface &overlay = _rig.system().overlay();
		for (int y = r.top; y < r.bottom; ++y)
			for (int x = r.left; x < r.right; ++x)
				p.pixels.push_back(overlay.getPixel(x, y));
		return p;
	}
	Picture whole() { return picture(Common::Rect(g_system->getOverlayWidth(), g_system->getOverlayHeight())); }
	static Common::Rect frameOf(const GUI::Dialog &d) { return Common::Rect(d._x, d._y, d._x + d._w, d._y + d._h); }
	static int differing(const Picture &a, const Picture &b) {
		if (a.w != b.w || a.h != b.h)
			return -1;
		int n = 0;
		for (size_t i = 0; i < a.pixels.size(); ++i)
			n += a.pixels[i] != b.pixels[i];
		return n;
	}
	static int tabIndex(GUI::GlobalOptionsDialog &d, const char *title) {
		for (int i = 0; i < d._tabWidget->getTabCount(); ++i)
			if (d._tabWidget->getTabTitle(i).encode() == title)
				return i;
		return -1;
	}
	// Opens the dialog and lets the manager draw it as its loop would.
	void show(GUI::Dialog &d) {
		d.open();
		_rig.gui().redraw();
	}

	TestSupport::GuiRig _rig;
	TestSupport::TempTree _tree;
};

TEST_F(StackedDialogsTest, TheGlobalOptionsAfterATabSwitchEqualThatTabOpenedFirst) {
	GUI::LauncherSimple launcher;
	show(launcher);
	Picture switched, firstOpened;
	int misc = -1;
	{
		GUI::GlobalOptionsDialog options(&launcher);
		show(options);
		const Picture opened = whole();
		misc = tabIndex(options, "Misc");
		ASSERT_GT(misc, 0);
		options._tabWidget->setActiveTab(misc);
		_rig.gui().redraw();
		switched = whole();
		// Back on the first tab it looks as it first did.
		options._tabWidget->setActiveTab(0);
		_rig.gui().redraw();
		EXPECT_EQ(differing(whole(), opened), 0);
		options.close();
	}
	{
		GUI::GlobalOptionsDialog options(&launcher);
		options.open();
		options._tabWidget->setActiveTab(misc);
		_rig.gui().redraw();
		firstOpened = whole();
		options.close();
	}
	EXPECT_EQ(differing(switched, firstOpened), 0);
	launcher.close();
}

TEST_F(StackedDialogsTest, ABrowserOverTheGlobalOptionsShowsNoneOfThemInsideItsFrame) {
	GUI::LauncherSimple launcher;
	show(launcher);
	Picture overOptions, overLauncher, afterFullRedraw, incremental;
	Common::Rect frame;
	{
		GUI::GlobalOptionsDialog options(&launcher);
		show(options);
		GUI::BrowserDialog browser(Common::U32String("Pick"), true);
		show(browser);
		frame = frameOf(browser);
		ASSERT_FALSE(frame.isEmpty());
		overOptions = picture(frame);
		incremental = whole();
		// A full redraw of the same stack gives the same picture: beneath the browser
		// everything is dimmed once.
		_rig.gui().redrawFull();
		afterFullRedraw = whole();
		browser.close();
		options.close();
	}
	{
		GUI::BrowserDialog browser(Common::U32String("Pick"), true);
		show(browser);
		EXPECT_EQ(frameOf(browser), frame);
		overLauncher = picture(frame);
		browser.close();
	}
	EXPECT_EQ(differing(overOptions, overLauncher), 0);
	EXPECT_EQ(differing(incremental, afterFullRedraw), 0);
	launcher.close();
}

// A dialog that does not shade, as a pop-up list, opened over the global options: the launcher
// beneath the options stays dimmed, and nothing outside the pop-up changes.
TEST_F(StackedDialogsTest, APopUpOverTheGlobalOptionsLeavesTheLauncherDimmed) {
	GUI::LauncherSimple launcher;
	show(launcher);
	{
		GUI::GlobalOptionsDialog options(&launcher);
		show(options);
		const Picture before = whole();
		TestSupport::RecordingDialog popUp(300, 200, 40, 40);
		show(popUp);
		const Picture after = whole();
		ASSERT_EQ(after.pixels.size(), before.pixels.size());
		// Its bevel lies just outside its frame.
		Common::Rect frame = frameOf(popUp);
		frame.grow(4);
		int changedOutside = 0;
		for (int i = 0; i < (int)after.pixels.size(); ++i)
			if (!frame.contains(i % after.w, i / after.w))
				changedOutside += after.pixels[i] != before.pixels[i];
		EXPECT_EQ(changedOutside, 0);
		popUp.close();
		_rig.gui().redraw();
		EXPECT_EQ(differing(whole(), before), 0) << "closed, the picture is as before";
		options.close();
	}
	launcher.close();
}

} // namespace
