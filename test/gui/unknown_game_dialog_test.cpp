// The unknown-game dialog: its buttons by what the game and the system allow, its results,
// the report's lines and their rebuild, the wheel, Copy, and the report's web address.
#include "gui/support/gui_test_kit.h"

#include "engines/game.h"
#include "gui/unknown-game-dialog.h"
#include "gui/widgets/scrollbar.h"
#include "gui/widgets/scrollcontainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Drives the unknown-game dialog with made-up games and checks its buttons, results, report lines
// and the address it opens. unknownGame() builds a game with a chosen number of files, and
// DialogRig sets what the system offers before a dialog is made, since the buttons present depend
// on it. The tests then send the dialog commands, a key or a wheel turn, and read back its labels,
// the clipboard and the opened addresses.
DetectedGame unknownGame(int files, bool addable) {
	DetectedGame game("quarn", "tinlantern", "The Tin Lantern");
	game.hasUnknownFiles = true;
	game.canBeAdded = addable;
	game.suggestedTarget = "tinlantern";
	// The space, the ampersand and the two-byte é matter to the address test, which looks for them
	// percent-encoded.
	game.path = Common::Path("/games/tin lantern & co/é");
	game.displayPath = "tin lantern & co/é";
	for (int i = 0; i < files; ++i) {
		FileProperties p;
		p.size = 1000 + i;
		p.md5 = "0123456789abcdef0123456789abcdef";
		game.matchedFiles[Common::Path(Common::String::format("data/file%04d.dat", i))] = p;
	}
	return game;
}

struct DialogRig {
	TestSupport::GuiRig rig;
	DialogRig(bool clipboard = true, bool urls = true) {
		GUI::GuiManager::setWindowAvailable(true);
		rig.system().setFeature(OSystem::kFeatureClipboardSupport, clipboard);
		rig.system().setFeature(OSystem::kFeatureOpenUrl, urls);
	}
	// The flag is static and would outlive the rig, so it is turned off again for the tests that
	// follow.
	~DialogRig() { GUI::GuiManager::setWindowAvailable(false); }
};

bool hasWidget(GUI::Dialog &d, const char *name) {
	return d.findWidget(name) != nullptr;
}

TEST(UnknownGameDialogTest, ButtonsFollowWhatTheGameAndTheSystemAllow) {
	struct Case {
		bool addable, clipboard, urls;
		const char *closeLabel;
	} cases[] = {{true, true, true, "Cancel"}, {false, true, false, "Close"}, {false, false, true, "Close"}};
	for (const Case &c : cases) {
		DialogRig r(c.clipboard, c.urls);
		const DetectedGame game = unknownGame(1, c.addable);
		GUI::UnknownGameDialog d(game);
		EXPECT_EQ(hasWidget(d, "UnknownGameDialog.Add"), c.addable);
		EXPECT_EQ(hasWidget(d, "UnknownGameDialog.Copy"), c.clipboard);
		EXPECT_EQ(hasWidget(d, "UnknownGameDialog.Report"), c.urls);
		GUI::ButtonWidget *close = (GUI::ButtonWidget *)d.findWidget("UnknownGameDialog.Close");
		ASSERT_NE(close, nullptr);
		EXPECT_EQ(close->getLabel(), Common::U32String(c.closeLabel));
	}
}

TEST(UnknownGameDialogTest, AddAnywayAnswers0AndEscapeOrCloseMinus1) {
	struct Case {
		const char *what;
		uint32 cmd; // 0: Escape
		int result;
	} cases[] = {{"add", GUI::fourCC("adda"), 0}, {"close", GUI::fourCC("clse"), -1}, {"escape", 0, -1}};
	for (const Case &c : cases) {
		DialogRig r;
		const DetectedGame game = unknownGame(1, true);
		GUI::UnknownGameDialog d(game);
		// The answer is queued before runModal() starts, as that call returns only once the dialog
		// has closed and so has to meet the event in its own loop.
		if (c.cmd)
			r.rig.events().call([&] { d.handleCommand(nullptr, c.cmd, 0); });
		else
			r.rig.events().key(Common::KEYCODE_ESCAPE, 27);
		EXPECT_EQ(d.runModal(), c.result) << c.what;
	}
}

TEST(UnknownGameDialogTest, ReportsOfAnySizeAreShownOnceAndCopiedWhole) {
	struct Case {
		int files;
		bool capped;
	} cases[] = {{0, false}, {1, false}, {5000, true}};
	for (const Case &c : cases) {
		DialogRig r;
		const DetectedGame game = unknownGame(c.files, true);
		GUI::UnknownGameDialog d(game);
		d.open();
		const size_t lines = d.textLines().size();
		EXPECT_GT(lines, 3u) << c.files;
		// A capped report shows at most kMaxReportLabels lines and one more, the last, that begins
		// with dots.
		EXPECT_LE(lines, (size_t)GUI::kMaxReportLabels + 1) << c.files;
		const Common::U32String last = d.textLines().back()->getLabel();
		EXPECT_EQ(Common::String(last.encode()).hasPrefix("... "), c.capped) << c.files;

		// A new layout builds the lines again, never beside the old ones.
		d.reflowLayout();
		d.reflowLayout();
		EXPECT_EQ(d.textLines().size(), lines) << c.files;
		int children = 0;
		for (GUI::Widget *w = d.textContainer()->getFirstWidget(); w; w = w->_next)
			++children;
		EXPECT_EQ(children, (int)lines + 1) << c.files; // and the scroll bar

		d.handleCommand(nullptr, GUI::fourCC("cpcl"), 0);
		// The clipboard gets the full report, also when the 5000 files are capped on screen.
		EXPECT_EQ(r.rig.system().getTextFromClipboard(), generateUnknownGameReport(game, false, false)) << c.files;
		d.drawDialog(GUI::kDrawLayerForeground);
		d.close();
	}
}

TEST(UnknownGameDialogTest, TheWheelScrollsTheReportFromAnywhereInTheDialog) {
	DialogRig r;
	ConfMan.set("gui_kinetic_scrolling", "false", Common::ConfigManager::kTransientDomain);
	const DetectedGame game = unknownGame(200, true);
	GUI::UnknownGameDialog d(game);
	d.open();
	ASSERT_TRUE(d.textContainer()->scrollBar()->isVisible());
	GUI::Widget *close = d.findWidget("UnknownGameDialog.Close");
	// The wheel position is relative to the dialog, so the dialog's own origin is taken off; 2
	// more pixels land inside the Close button, outside the report.
	d.handleMouseWheel(close->getAbsX() - d._x + 2, close->getAbsY() - d._y + 2, 1);
	for (int i = 0; i < 3; ++i)
		d.handleTickle();
	EXPECT_GT(d.textContainer()->scrolledY(), 0);
	d.close();
}

TEST(UnknownGameDialogTest, TheReportAddressIsPercentEncodedAndCutAtALineEnd) {
	struct Case {
		const char *text, *encoded;
	} cases[] = {{"a b", "a%20b"},         {"&", "%26"}, {"/", "%2F"}, {"\xC3\xA9", "%C3%A9"},
	             {"Az09-._~", "Az09-._~"}, {"\n", "%0A"}};
	for (const Case &c : cases)
		EXPECT_EQ(GUI::UnknownGameDialog::encodeUrlString(c.text), Common::String(c.encoded)) << c.text;

	DialogRig r;
	// The small and the very large report must both keep within the length limit.
	for (int files : {1, 5000}) {
		const DetectedGame game = unknownGame(files, true);
		GUI::UnknownGameDialog d(game);
		d.handleCommand(nullptr, GUI::fourCC("ourl"), 0);
		ASSERT_FALSE(r.rig.system().openedUrls().empty());
		const std::string url = r.rig.system().openedUrls().back();
		// rfind() from position 0 can match only at the start, so this tests the prefix.
		EXPECT_EQ(url.rfind("https://www.vantrel.org/unknowngame?engine=quarn&description=", 0), 0u) << url;
		EXPECT_LE(url.size(), (size_t)GUI::kMaxReportUrlLength);
		EXPECT_NE(url.find("tin%20lantern%20%26%20co%2F%C3%A9"), std::string::npos);
		// Ending in an encoded newline shows that the cut falls after a whole line, not inside one
		// or inside a three-character escape.
		EXPECT_EQ(url.substr(url.size() - 3), "%0A");
	}
}

} // namespace
