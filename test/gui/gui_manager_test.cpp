// The GUI manager: its scale, theme and keymap set-up, the dialog stack, the loop, clicks,
// tooltips and the trash.
#include "gui/support/gui_test_kit.h"

#include "backends/keymapper/keymap.h"
#include "common/config-manager.h"
#include "graphics/macgui/window_manager.h"
#include "gui/tooltip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using TestSupport::ProbeWidget;
using TestSupport::RecordingDialog;

namespace {

// The factor is the display scale times gui_scale / 100, cut down when a side would fall below its
// minimum. 640 x 300 at 2.0 would leave 150 rows, so the factor becomes 300 / 200 = 1.5 and the
// width 640 / 1.5 = 426, truncated. 400 x 600 at 1.5 is held by its width instead: 400 / 320 =
// 1.25, which leaves 480 rows.
TEST(GuiScaleTest, TheLayoutsNeverGetLessThan320By200) {
	struct Case {
		int16 w, h;
		float display;
		const char *guiScale; // null: no key
		int16 baseW, baseH;
		float factor;
	} cases[] = {
	    {640, 400, 1.0f, nullptr, 640, 400, 1.0f},
	    {640, 400, 1.0f, "200", 320, 200, 2.0f},
	    {640, 300, 2.0f, nullptr, 426, 200, 1.5f},
	    {400, 600, 1.5f, nullptr, 320, 480, 1.25f},
	    {1280, 800, 1.0f, "50", 2560, 1600, 0.5f},
	    // Values that would divide by zero or turn the layout over read as 100.
	    {640, 400, 1.0f, "0", 640, 400, 1.0f},
	    {640, 400, 1.0f, "-50", 640, 400, 1.0f},
	    {640, 400, 1.0f, "-1", 640, 400, 1.0f},
	    {640, 400, 1.0f, "abc", 640, 400, 1.0f},
	};
	for (const Case &c : cases) {
		TestSupport::GuiRig rig(c.w, c.h);
		rig.system().setDisplayScale(c.display);
		if (c.guiScale)
			ConfMan.set("gui_scale", c.guiScale, Common::ConfigManager::kTransientDomain);
		// Called by hand because the display scale and gui_scale were set after the rig had
		// already made its manager.
		rig.gui().computeScaleFactor();
		EXPECT_EQ(rig.gui().getGUIWidth(), c.baseW) << c.w << "x" << c.h << " " << (c.guiScale ? c.guiScale : "");
		EXPECT_EQ(rig.gui().getGUIHeight(), c.baseH) << c.w << "x" << c.h;
		EXPECT_FLOAT_EQ(rig.gui().getScaleFactor(), c.factor) << c.w << "x" << c.h;
		if (c.guiScale && !strcmp(c.guiScale, "abc"))
			EXPECT_THAT(rig.warnings(), Contains("Malformed gui_scale 'abc', using 100"));
	}
}

TEST(GuiScaleTest, TheFirstDialogIsScaledByGuiScale) {
	// 200 on 640 x 480 is a factor of 2, whether the dialog makes the manager or finds it
	// with a screen change pending.
	for (bool managerFirst : {false, true}) {
		// A fresh rig for each run, since one run destroys the manager and the other keeps it and
		// only marks the screen as changed.
		TestSupport::GuiRig rig;
		GUI::GuiManager::setWindowAvailable(true);
		ConfMan.set("gui_scale", "200", Common::ConfigManager::kTransientDomain);
		if (managerFirst)
			rig.system().bumpScreenChange();
		else
			GUI::GuiManager::destroy();
		// The first dialog built after the change, so its constructor is where the manager has to
		// be made or brought up to date. Its own size stays 100 because it does not ask for
		// scaling; the next one passes true and gets 100 * 2 by 50 * 2.
		RecordingDialog d(10, 20, 100, 50);
		GUI::Dialog scaled(10, 20, 100, 50, true);
		// The flag is static and outlives the rig. It is put back before the ASSERT below, which
		// leaves the test at once on failure and would otherwise hand the flag on to later tests.
		GUI::GuiManager::setWindowAvailable(false);
		ASSERT_TRUE(GUI::GuiManager::hasInstance()) << managerFirst;
		EXPECT_FLOAT_EQ(rig.gui().getScaleFactor(), 2.0f) << managerFirst;
		EXPECT_EQ(scaled.getWidth(), 200) << managerFirst;
		EXPECT_EQ(scaled.getHeight(), 100) << managerFirst;
		EXPECT_EQ(d.getWidth(), 100) << "unscaled " << managerFirst;
	}
}

TEST(GuiThemeTest, AnUnknownThemeFallsBackAndTheSameThemeIsNotReloaded) {
	// Set before the rig exists, because the rig's constructor makes the manager and loads the
	// theme. The unknown name then has to fall back during that first load.
	ConfMan.set("gui_theme", "no-such-theme", Common::ConfigManager::kTransientDomain);
	TestSupport::GuiRig rig;
	ASSERT_NE(rig.gui().theme(), nullptr);
	EXPECT_EQ(rig.gui().theme()->getThemeId(), "builtin");
	GUI::ThemeEngine *before = rig.gui().theme();
	// Same id and same graphics mode count as success without any work, so the engine pointer must
	// not change.
	EXPECT_TRUE(rig.gui().loadNewTheme("builtin", before->getGraphicsMode()));
	EXPECT_EQ(rig.gui().theme(), before);

	RecordingDialog d;
	d.open();
	// The last argument forces the reload, even for the same id and with a dialog open. The old
	// engine's mode is read before the call starts; after it the old pointer is only compared, not
	// followed.
	EXPECT_TRUE(rig.gui().loadNewTheme("builtin", before->getGraphicsMode(), true));
	EXPECT_NE(rig.gui().theme(), before);
	d.close();
}

TEST(GuiThemeTest, AMissingIconPackOnlyWarns) {
	TestSupport::GuiRig rig;
	// Makes the manager again, so that its set-up runs once more without the icon file. The
	// warning is the only trace: the new manager still answers, with an empty stack.
	rig.recreate();
	EXPECT_THAT(rig.warnings(), Contains("generateZipSet: Could not find 'gui-icons.dat'"));
	EXPECT_EQ(rig.gui().getStackSize(), 0);
}

// The second call has to return the pointer of the first. The pixel format must equal the theme's
// overlay format.
TEST(GuiThemeTest, TheWindowManagerIsMadeOnceInTheOverlayFormat) {
	TestSupport::GuiRig rig;
	Graphics::MacWindowManager *wm = rig.gui().getWindowManager();
	ASSERT_NE(wm, nullptr);
	EXPECT_EQ(rig.gui().getWindowManager(), wm);
	EXPECT_EQ(wm->getMode(), 0x801u);
	EXPECT_EQ(wm->getLanguage(), Common::kLangUnknown);
	EXPECT_EQ(wm->getPixelFormat(), rig.gui().theme()->getOverlayFormat());
}

TEST(GuiThemeDeathTest, NoThemeAtAllEndsTheProgram) {
	// In this style the child process starts the test binary anew and runs only this test up to
	// the death statement, so it does not inherit threads or state from tests that ran before.
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// An overlay of no pixels gives the theme engine nothing to load into.
	EXPECT_DEATH({ TestSupport::GuiRig rig(0, 0); }, "Failed to load any GUI theme, aborting");
}

TEST(GuiRtlTest, LanguageAndSettingDecide) {
	TestSupport::GuiRig rig;
	// updateRTL() is called after each change of the setting, and the second round shows that it
	// can also turn the mode off again.
	ConfMan.set("guiRTL", "true", Common::ConfigManager::kTransientDomain);
	rig.gui().updateRTL();
	EXPECT_TRUE(rig.gui().useRTL());
	ConfMan.set("guiRTL", "false", Common::ConfigManager::kTransientDomain);
	rig.gui().updateRTL();
	EXPECT_FALSE(rig.gui().useRTL());
}

TEST(GuiStackTest, AnEleventhDialogIsRefused) {
	TestSupport::GuiRig rig;
	// Declared after the rig, so the dialogs are destroyed while the rig still exists.
	std::vector<std::unique_ptr<RecordingDialog>> dialogs;
	for (int i = 0; i < 11; ++i) {
		dialogs.emplace_back(new RecordingDialog());
		dialogs.back()->open();
	}
	// Ten fit, so the eleventh open() changes nothing but the warnings: the dialog stays invisible
	// and index 9 remains on top.
	EXPECT_EQ(rig.gui().getStackSize(), 10);
	EXPECT_FALSE(dialogs.back()->isVisible());
	EXPECT_THAT(rig.warnings(), Contains("Too many open dialogs: refusing to open more than 10"));
	EXPECT_EQ(rig.gui().getTopDialog(), dialogs[9].get());
	RecordingDialog twelfth;
	// runModal() has to notice that its open() was refused. If it entered the loop anyway, it
	// would wait for a dialog that is not on the stack.
	EXPECT_EQ(twelfth.runModal(), -1);
	EXPECT_EQ(rig.events().quitsForExhaustion(), 0) << "no loop ran";
	rig.gui().closeAllDialogs();
	EXPECT_EQ(rig.gui().getStackSize(), 0);
}

TEST(GuiStackTest, TwoOpeningsBeforeOneRedrawRedrawEverything) {
	TestSupport::GuiRig rig;
	RecordingDialog a, b, c;
	a.open();
	// Clears what the opening of a left pending, so that b is the first opening since a redraw and
	// c the second. Only the second raises the status from kRedrawOpenDialog to kRedrawFull.
	rig.gui().redraw();
	b.open();
	EXPECT_EQ(rig.gui().getRedrawStatus(), GUI::GuiManager::kRedrawOpenDialog);
	c.open();
	EXPECT_EQ(rig.gui().getRedrawStatus(), GUI::GuiManager::kRedrawFull);
	rig.gui().redraw();
	EXPECT_EQ(rig.gui().getRedrawStatus(), GUI::GuiManager::kRedrawNone);
	rig.gui().closeAllDialogs();
}

TEST(GuiStackTest, EventsWithAnEmptyStackAreDropped) {
	TestSupport::GuiRig rig;
	// With no dialog there is nothing to run for, so the loop must return by itself: no event is
	// queued here that could end it.
	rig.gui().runLoop(); // returns at once
	rig.gui().redraw();
	rig.gui().processEventIfDialog(Common::Event(), nullptr);
	EXPECT_FALSE(rig.events().scriptDone() && rig.events().quitsForExhaustion());
}

TEST(GuiTrashTest, TwiceGivesOneDeletionAndStrangersGoNextFrame) {
	TestSupport::GuiRig rig;
	RecordingDialog d;
	d.open();
	RecordingDialog notOpen;
	GUI::ContainerWidget *w = new GUI::ContainerWidget(&d, 0, 0, 10, 10);
	// Unlinked before it goes to the trash. A dialog deletes the widgets still in its chain, so a
	// widget that was in both places would be deleted twice.
	d.removeWidget(w);
	rig.gui().addToTrash(w, &d);
	rig.gui().addToTrash(w, &d);
	EXPECT_EQ(rig.gui().trashSize(), 1);
	GUI::ContainerWidget *other = new GUI::ContainerWidget(&d, 0, 0, 10, 10);
	d.removeWidget(other);
	rig.gui().addToTrash(other, &notOpen); // not on the stack: any loop deletes it
	RecordingDialog *third = new RecordingDialog();
	third->open();
	// The trash now holds two widgets. The one of d is kept because d is still on the stack below
	// the new dialog and may be in the middle of using it; it goes when d itself is passed in.
	rig.gui().emptyTrash(third); // the one of d waits, the stranger goes
	EXPECT_EQ(rig.gui().trashSize(), 1);
	third->close();
	delete third;
	rig.gui().emptyTrash(&d);
	EXPECT_EQ(rig.gui().trashSize(), 0);
	d.close();
}

// A dialog that opens another from its handler of GUI::fourCC("open").
class Nester : public RecordingDialog {
public:
	explicit Nester(int depth) : _depth(depth) {}
	void handleCommand(GUI::CommandSender *s, uint32 cmd, uint32 data) override {
		if (cmd == GUI::fourCC("open") && _depth > 1) {
			// Lives on the handler's stack, which works because runModal() returns only after the
			// inner loop has ended. The outer dialog's loop stands still until then.
			Nester inner(_depth - 1);
			inner.setResult(0);
			innerResult = inner.runModal();
			return;
		}
		RecordingDialog::handleCommand(s, cmd, data);
	}
	// Adds the button on each opening, so a second open() of the same object would give it two.
	// The dialog owns the button.
	void open() override {
		RecordingDialog::open();
		new GUI::ButtonWidget(this, 0, 0, 10, 10, Common::U32String("~o~pen"), Common::U32String(),
		                      GUI::fourCC("open"));
	}
	// Written only when the inner runModal() returns; -99 means that no inner dialog ever ran.
	int innerResult = -99;

private:
	int _depth;
};

TEST(GuiLoopTest, QuitWithThreeStackedDialogsClosesEachInTurn) {
	TestSupport::GuiRig rig;
	// The first 'o' presses the button of the outer dialog, whose handler starts a nested loop.
	// That loop reads the second 'o' and opens the third dialog, so the call below runs three
	// loops deep.
	rig.events().key(Common::KEYCODE_o, 'o');
	rig.events().endFrame();
	rig.events().key(Common::KEYCODE_o, 'o');
	rig.events().endFrame();
	rig.events().call([&] {
		EXPECT_EQ(rig.gui().getStackSize(), 3);
		rig.events().requestQuit();
	});
	Nester outer(3);
	// One quit request has to end all three loops, innermost first. GUI mode may end only with the
	// last of them.
	EXPECT_EQ(outer.runModal(), 0);
	EXPECT_EQ(outer.innerResult, 0);
	EXPECT_EQ(rig.gui().getStackSize(), 0);
	EXPECT_FALSE(rig.gui().isGuiModeActive());
}

TEST(GuiLoopTest, TheGuiKeymapIsRegisteredOnceAndGuiModeComesAndGoes) {
	TestSupport::GuiRig rig;
	Common::Keymapper *mapper = rig.events().getKeymapper();
	for (int run = 0; run < 2; ++run) {
		RecordingDialog d;
		// Script entries are queued before runModal(), which does not return until the dialog
		// closes. The checks in this call therefore run inside the loop, while the GUI keymaps are
		// enabled.
		rig.events().call([&] {
			EXPECT_EQ(mapper->enabledKeymapType(), Common::Keymap::kKeymapTypeGui);
			EXPECT_TRUE(rig.gui().isGuiModeActive());
		});
		rig.events().key(Common::KEYCODE_ESCAPE, 27);
		d.runModal();
		// Clears any quit state, so that the second run starts its loop like the first. That run
		// is what would register a second "gui" keymap.
		rig.events().resetQuit();
	}
	int guiMaps = 0;
	for (Common::Keymap *k : mapper->getKeymaps())
		if (k->getId() == "gui")
			++guiMaps;
	EXPECT_EQ(guiMaps, 1);
	EXPECT_EQ(mapper->enabledKeymapType(), Common::Keymap::kKeymapTypeGame);
}

// The script idles for 180 ms, so the frame length decides how many updates fit: 180 / 16 gives 11
// whole frames, 180 / 18 gives 10. The upper bounds leave room for a few frames at the start and
// the end.
TEST(GuiLoopTest, FramesLastSixteenMillisecondsUnlessThePresentWaited) {
	struct Case {
		bool vsync;
		uint32 presentMs;
		int minFrames, maxFrames;
	} cases[] = {
	    {false, 0, 11, 14}, // 16 ms a frame
	    {true, 0, 11, 14},  // nothing presented, nothing waited: still 16 ms, not 1
	    {true, 17, 10, 13}, // the present waited: 1 ms of sleep and 17 of present
	};
	for (const Case &c : cases) {
		TestSupport::GuiRig rig;
		rig.system().setFeature(OSystem::kFeatureVerticalSync, c.vsync);
		rig.system().setPresentMillis(c.presentMs);
		RecordingDialog d;
		rig.events().idle(180);
		rig.events().key(Common::KEYCODE_ESCAPE, 27);
		// Taken just before the loop, so that updates made during set-up do not count as frames.
		const int before = rig.system().updates();
		d.runModal();
		const int frames = rig.system().updates() - before;
		EXPECT_GE(frames, c.minFrames) << c.vsync << " " << c.presentMs;
		EXPECT_LE(frames, c.maxFrames) << c.vsync << " " << c.presentMs;
	}
}

TEST(GuiLoopTest, ClicksCountWithin499MsAndTwoPixels) {
	struct Case {
		uint32 gap;
		int dx, dy;
		int secondCount;
	} cases[] = {{499, 2, 2, 2}, {500, 0, 0, 1}, {100, 3, 0, 1}, {100, 0, 3, 1}};
	for (const Case &c : cases) {
		// A new rig and dialog for each case keep the click count of one case from running into
		// the next.
		TestSupport::GuiRig rig;
		RecordingDialog d;
		ProbeWidget *w = new ProbeWidget(&d, 0, 0, 100, 100);
		d.open();
		Common::Event e;
		e.type = Common::EVENT_LBUTTONDOWN;
		e.mouse = Common::Point(10, 10);
		rig.gui().processEvent(e, &d);
		// Events go straight to processEvent() without a loop, so the test has to move the clock
		// itself.
		rig.clock().advance(c.gap);
		e.mouse = Common::Point((int16)(10 + c.dx), (int16)(10 + c.dy));
		rig.gui().processEvent(e, &d);
		// The last number is the click count. 499 ms and (2, 2) away gives "down 12,12,1,2"; one
		// more millisecond, or a third pixel on either axis, starts again at 1.
		EXPECT_EQ(w->calls.back(), "down " + std::to_string(10 + c.dx) + "," + std::to_string(10 + c.dy) + ",1," +
		                               std::to_string(c.secondCount))
		    << c.gap << " ms, " << c.dx << "," << c.dy;
		d.close();
	}
}

TEST(GuiLoopTest, RightToLeftMirrorsTheClick) {
	TestSupport::GuiRig rig(640, 480);
	rig.gui().setRTL(true);
	RecordingDialog d(0, 0, 640, 480);
	// Drawn at the left edge when mirrored. The click at x = 10 becomes 640 - 10 = 630, which is
	// 630 - 620 = 10 inside the widget; unmirrored it would miss.
	ProbeWidget *w = new ProbeWidget(&d, 620, 0, 20, 20);
	d.open();
	Common::Event e;
	e.type = Common::EVENT_LBUTTONDOWN;
	e.mouse = Common::Point(10, 5);
	rig.gui().processEvent(e, &d);
	EXPECT_EQ(w->calls.back(), "down 10,5,1,1");
	d.close();
}

TEST(GuiTooltipTest, ShownAfterTheRestAndAgainOnlyAfterSevenSeconds) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 640, 480);
	GUI::ButtonWidget *b = new GUI::ButtonWidget(&d, 100, 100, 80, 20, Common::U32String("B"),
	                                             Common::U32String("Help text"), GUI::fourCC("BTN1"));
	(void)b;
	std::vector<uint32> shownAt;
	rig.events().move(110, 110);
	rig.events().idle(1200);
	rig.events().call([&] { EXPECT_EQ(rig.gui().getTooltip(), nullptr); });
	rig.events().idle(100);
	rig.events().call([&] {
		// A failing ASSERT leaves only this lambda, not the test, so the time is stored after it.
		// The size check at the end then also shows that the lambda got this far.
		ASSERT_NE(rig.gui().getTooltip(), nullptr);
		shownAt.push_back(rig.clock().getMillis());
		// Inside the screen, below and right of the mouse.
		GUI::Tooltip *t = rig.gui().getTooltip();
		EXPECT_GT(t->_x, 110);
		EXPECT_LE(t->_x + t->_w, 640);
	});
	rig.events().move(111, 110); // closes it
	// 1300 ms were enough for the first tooltip but not for the next one. The 6000 ms that follow
	// bring the rest to 7300 ms, past the seven seconds.
	rig.events().idle(1300);
	rig.events().call([&] { EXPECT_EQ(rig.gui().getTooltip(), nullptr); });
	rig.events().idle(6000);
	rig.events().call([&] { EXPECT_NE(rig.gui().getTooltip(), nullptr); });
	rig.events().key(Common::KEYCODE_ESCAPE, 27); // closes the tooltip, then reaches nobody
	rig.events().key(Common::KEYCODE_ESCAPE, 27);
	EXPECT_EQ(d.runModal(), -1);
	EXPECT_EQ(shownAt.size(), 1u);
}

TEST(GuiTooltipTest, ATooltipAtTheBottomRightCornerStaysInsideTheWindow) {
	for (const int16 height : {480, 200}) {
		SCOPED_TRACE(height);
		TestSupport::GuiRig rig(height == 480 ? 640 : 320, height);
		const int w = g_system->getOverlayWidth(), h = g_system->getOverlayHeight();
		RecordingDialog d(0, 0, w, h);
		new GUI::ButtonWidget(&d, w - 60, h - 20, 60, 20, Common::U32String("B"),
		                      Common::U32String("A tooltip long enough to be wrapped onto a few lines of its own"));
		// Filled from inside the loop, because the tooltip is gone by the time runModal() returns.
		// It starts out empty, and an empty area would pass the contains() check, hence the
		// isEmpty() check before it.
		Common::Rect area;
		rig.events().move(w - 2, h - 2);
		rig.events().idle(1300);
		rig.events().call([&] {
			ASSERT_NE(rig.gui().getTooltip(), nullptr);
			area = static_cast<GUI::Dialog *>(rig.gui().getTooltip())->getBackgroundArea();
		});
		rig.events().key(Common::KEYCODE_ESCAPE, 27);
		rig.events().key(Common::KEYCODE_ESCAPE, 27);
		d.runModal();
		EXPECT_FALSE(area.isEmpty());
		EXPECT_TRUE(Common::Rect(w, h).contains(area))
		    << area.left << "," << area.top << " " << area.right << "," << area.bottom;
	}
}

TEST(GuiTooltipTest, AClickOnTheShownTooltipStillClicksTheWidget) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 640, 480);
	new GUI::ButtonWidget(&d, 100, 100, 80, 20, Common::U32String("B"), Common::U32String("Help"), GUI::fourCC("BTN1"));
	rig.events().move(110, 110);
	rig.events().idle(1300);
	rig.events().call([&] { ASSERT_NE(rig.gui().getTooltip(), nullptr); });
	rig.events().down(110, 110);
	rig.events().up(110, 110);
	// One Escape is enough here, since the click has already closed the tooltip. The same click
	// must also reach the button, and only once.
	rig.events().key(Common::KEYCODE_ESCAPE, 27);
	EXPECT_EQ(d.runModal(), -1);
	ASSERT_EQ(d.commands.size(), 1u);
	EXPECT_EQ(d.commands[0].cmd, GUI::fourCC("BTN1"));
}

TEST(GuiTooltipTest, NoneOverAPressedWidget) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 640, 480);
	new GUI::ButtonWidget(&d, 100, 100, 80, 20, Common::U32String("B"), Common::U32String("Help"), GUI::fourCC("BTN1"));
	rig.events().move(110, 110);
	rig.events().down(110, 110);
	// Well past the 1300 ms after which a resting mouse gets its tooltip. The button is never
	// released, so the widget stays pressed all the while.
	rig.events().idle(3000);
	rig.events().call([&] { EXPECT_EQ(rig.gui().getTooltip(), nullptr); });
	rig.events().key(Common::KEYCODE_ESCAPE, 27);
	d.runModal();
}

TEST(GuiTooltipTest, ItsSizeAndPlaceFollowTheFontAndTheEdges) {
	TestSupport::GuiRig rig(640, 480);
	RecordingDialog d(0, 0, 640, 480);
	d.open();
	GUI::ButtonWidget *b =
	    new GUI::ButtonWidget(&d, 600, 100, 40, 20, Common::U32String("B"), Common::U32String("abcd"));
	GUI::Tooltip t;
	// Set up directly, without opening it or running a loop. At x = 635 there is no room to the
	// right, so the box is pushed back: a text 20 wide would give a width of 24 and a left edge of
	// 636 - 24 = 612.
	t.setup(b, 635, 110);
	GUI::ThemeEngine *theme = rig.gui().theme();
	const int width = theme->getStringWidth(Common::U32String("abcd"), GUI::ThemeEngine::kFontStyleTooltip);
	EXPECT_EQ(t._w, width + 4);
	EXPECT_EQ(t._h, theme->getFontHeight(GUI::ThemeEngine::kFontStyleTooltip) + 2 + 4);
	// Pushed back so that its right edge keeps twice the padding from the screen's.
	EXPECT_EQ(t._x + t._w, 640 - 4);
	ASSERT_EQ(t.lines().size(), 1u);
	d.close();
}

} // namespace
