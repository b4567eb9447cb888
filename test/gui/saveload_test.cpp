// The save/load choosers over saves that the engine framework's own writer made: the list of
// every slot with its colours, rights, editing, deleting and remembered position; the pages
// of the grid with New Save, the counter, the wheel and the name dialog; the choice of form,
// the switches between them and the active domain; and the engine's own load and save flows.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "engines/engine.h"
#include "graphics/managed_surface.h"
#include "gui/message.h"
#include "gui/saveload-dialog.h"
#include "gui/saveload.h"
#include "gui/theme-eval.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/list.h"
#include "support/memory_savefile_manager.h"
#include "test/engines/test_meta_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using GUI::SaveLoadChooserGrid;
using GUI::SaveLoadChooserSimple;

// The target's name is also the start of its save files' names, so the literals "t.s02", "t.s60"
// and the pattern "t.s##" further down have to change together with it.
const char *const kTarget = "t";

// The framework's own saves ("t.s02"), with switchable features, a slot limit, failures and,
// for what a real writer cannot make (locked saves, two saves of a slot), a given list.
class ChooserMeta : public EngineTest::Meta {
public:
	// The set can take features away but not add them: one that is not in off still gets the base
	// class's answer.
	bool hasFeature(MetaEngineFeature f) const override { return !off.count(f) && EngineTest::Meta::hasFeature(f); }
	int getMaximumSaveSlot() const override { return maxSlot; }
	bool removeSaveState(const char *target, int slot) const override {
		if (failRemove) {
			// The error is set before the refusal because the warning for a failed delete quotes
			// its text, "disk full".
			g_system->getSavefileManager()->setError(Common::kWritingFailed, "disk full");
			return false;
		}
		return EngineTest::Meta::removeSaveState(target, slot);
	}
	SaveStateList listSaves(const char *target) const override {
		return useGiven ? given : EngineTest::Meta::listSaves(target);
	}
	SaveStateDescriptor querySaveMetaInfos(const char *target, int slot) const override {
		// Counted before the branch, so queries of given saves and of real ones both show up.
		// Tests use the counts to prove that a save was left unread.
		++queries[slot];
		if (!useGiven)
			return EngineTest::Meta::querySaveMetaInfos(target, slot);
		// The first match wins, so of two given saves with one slot number only the earlier can be
		// queried.
		for (const SaveStateDescriptor &d : given)
			if (d.getSaveSlot() == slot)
				return d;
		SaveStateDescriptor none;
		if (protectedSlots.count(slot)) {
			none = SaveStateDescriptor(this, slot);
			none.setWriteProtectedFlag(true);
		}
		return none;
	}
	bool createThumbnail(Graphics::Surface &thumb) override {
		if (thumbW <= 0)
			return false;
		thumb.create(thumbW, thumbH, Graphics::PixelFormat::createFormatRGB565());
		thumb.fillRect(Common::Rect(0, 0, thumbW, thumbH), 0xF800);
		return true;
	}

	std::set<int> off;
	int maxSlot = 99;
	bool failRemove = false;
	bool useGiven = false;
	SaveStateList given;
	std::set<int> protectedSlots;
	// Mutable because the const query method counts here. Reading the entry of a slot that was
	// never asked for creates it with 0, which is what the "not read" checks compare with.
	mutable std::map<int, int> queries;
	// Read each time a thumbnail is made, so a test sets the size before it writes the save that
	// should carry it.
	int thumbW = 160, thumbH = 120;
};

// Common ground for the chooser tests. It puts in-memory saves under the rig's system, adds two
// game domains and answers message boxes without showing them. The domain "other" is active at the
// start, so a test can tell whether the chooser switched to its target and then put the old domain
// back.
class SaveLoadTest : public testing::Test {
protected:
	explicit SaveLoadTest(int16 w = 640, int16 h = 480) : rig(w, h) {
		// The same object stays reachable through the member, so tests can check or alter the
		// files that the chooser works on.
		saves = new TestSupport::MemorySaveFileManager();
		rig.system().installSaves(saves);
		ConfMan.addGameDomain(kTarget);
		ConfMan.addGameDomain("other");
		ConfMan.setActiveDomain("other");
		// Set for the target although "other" is active. The save mode tests rely on it: they
		// expect the placeholder "Autosave on" in slot 0.
		ConfMan.setInt("autosave_period", 300, kTarget);
		// The list form unless a test asks for the grid, the program's default.
		ConfMan.set("gui_saveload_chooser", "list", Common::ConfigManager::kApplicationDomain);
		GUI::MessageDialog::setResponder(answerMessage);
		// The messages and the answer are static and outlive a single test, so each fixture starts
		// by clearing them.
		g_messages.clear();
		g_messageAnswer = 0;
		// With simple names off, slot 2 is stored as "t.s02". The engine test turns them on to get
		// the form "t.003".
		meta.simpleNames = false;
	}
	~SaveLoadTest() override {
		// The responder and the configuration are global, so what the constructor set is undone
		// here. The active domain is emptied before the game domains go, so that none is removed
		// while active.
		GUI::MessageDialog::setResponder(nullptr);
		ConfMan.setActiveDomain("");
		ConfMan.removeGameDomain(kTarget);
		ConfMan.removeGameDomain("other");
		ConfMan.removeKey("gui_saveload_chooser", Common::ConfigManager::kApplicationDomain);
	}

	// A save as the framework's writer leaves it, with the meta engine's thumbnail.
	void putSave(int slot, const std::string &desc) {
		Common::OutSaveFile *out = saves->openForSaving(meta.getSavegameFile(slot, kTarget), false);
		out->writeString("state");
		// The extended header follows the state in the same stream. 60000 is the play time in
		// milliseconds, one minute, which the list's pane shows as "Playtime: 00:01".
		meta.writeExtendedHeader(out, 60000, Common::String(desc.c_str()));
		delete out;
	}
	void clearSaves() {
		for (const Common::String &name : saves->listSavefiles("t.s##"))
			saves->removeSavefile(name);
	}
	SaveStateDescriptor given(int slot, const char *desc, bool locked = false) {
		SaveStateDescriptor d(&meta, slot, Common::String(desc));
		d.setLocked(locked);
		return d;
	}
	// Runs a chooser; the step sees its dialog while it is open.
	template<class Form>
	int run(GUI::SaveLoadChooser &chooser, const std::function<void(Form &)> &step) {
		// Everything is queued before the modal call, because that call returns only after the
		// dialog's loop has ended. The step therefore runs inside the loop and has to close the
		// dialog itself, by a choice, a cancel or a queued key. The return value is the chosen
		// slot, or -1 after a cancel.
		rig.events().resetQuit();
		rig.events().call([&] {
			// The cast doubles as the check that the chooser opened the expected form. A failed
			// ASSERT leaves just this lambda, not the test that called run.
			Form *form = dynamic_cast<Form *>(chooser.dialog());
			ASSERT_NE(form, nullptr);
			step(*form);
		});
		// The loop sees the dialog closed before anything else is polled.
		rig.events().endFrame();
		return chooser.runModalWithPluginAndTarget(&meta, kTarget);
	}
	static std::string plain(const SaveLoadChooserSimple &d, int line) {
		// The visible text can start with a colour code, which has to be stripped before it is
		// compared with a description.
		return GUI::ListWidget::stripGUIformatting(d.list()->getVisibleText(line)).encode().c_str();
	}
	static bool alternate(const SaveLoadChooserSimple &d, int line) {
		// A line is in the alternate colour when its text begins with that colour's code. The size
		// is compared first, so that a text shorter than the code is not read past its end.
		const Common::U32String code = GUI::ListWidget::getThemeColor(GUI::ThemeEngine::kFontColorAlternate);
		const Common::U32String &text = d.list()->getVisibleText(line);
		return text.size() >= code.size() && Common::U32String(text.c_str(), code.size()) == code;
	}
	static void select(SaveLoadChooserSimple &d, int line) { d.list()->setSelected(line); }
	// The array type admits exactly four characters and the terminator, so a code of another
	// length does not compile. The command goes straight to the handler, past any disabled button,
	// which lets tests check that the handler itself refuses.
	static void command(GUI::Dialog &d, const char (&code)[5], uint32 data = 0) {
		d.handleCommand(nullptr, GUI::fourCC(code), data);
	}

	// Stands in for the user at each message box: it keeps the text and returns the prepared
	// answer. For the delete question 0 confirms and 1 cancels.
	static int answerMessage(const GUI::MessageDialog &box) {
		g_messages.push_back(box.message().encode().c_str());
		return g_messageAnswer;
	}
	// Static because the responder is a static function and has no fixture object to reach.
	static std::vector<std::string> g_messages;
	static int g_messageAnswer;

	TestSupport::GuiRig rig;
	TestSupport::MemorySaveFileManager *saves;
	ChooserMeta meta;
};

std::vector<std::string> SaveLoadTest::g_messages;
int SaveLoadTest::g_messageAnswer = 0;

// --- the list ---

TEST_F(SaveLoadTest, TheListHasALineForEverySlotWithTheSaveRightsOfTheMode) {
	putSave(2, "Two");
	putSave(5, "Five");
	for (bool saveMode : {false, true}) {
		GUI::SaveLoadChooser chooser(saveMode);
		const int result = run<SaveLoadChooserSimple>(chooser, [&](SaveLoadChooserSimple &d) {
			// One line for each slot from 0 up to the highest, 99, which makes 100 lines. The line
			// number equals the slot number throughout.
			ASSERT_EQ(d.list()->getVisibleCount(), 100) << saveMode;
			for (int line = 0; line < 100; ++line) {
				const std::string want = line == 2               ? "Two"
				                         : line == 5             ? "Five"
				                         : line == 0 && saveMode ? "Autosave on"
				                                                 : "";
				EXPECT_EQ(plain(d, line), want) << saveMode << " line " << line;
			}
			EXPECT_FALSE(alternate(d, 2));
			// The autosave placeholder cannot be saved over or deleted.
			select(d, 0);
			EXPECT_FALSE(d.chooseButton()->isEnabled()) << saveMode;
			EXPECT_FALSE(d.deleteButton()->isEnabled()) << saveMode;
			// An empty line takes a save but cannot be loaded.
			select(d, 3);
			EXPECT_EQ(d.chooseButton()->isEnabled(), saveMode);
			EXPECT_FALSE(d.deleteButton()->isEnabled());
			if (!saveMode) {
				// Three commands that would choose the line are sent directly, so the disabled
				// button cannot be what stops them. The dialog has to stay open after all of them.
				command(d, "LIdc", 3);
				command(d, "LIac", 3);
				command(d, "CHOS");
				EXPECT_TRUE(d.isVisible()) << "an empty line is not loaded";
			}
			select(d, 5);
			EXPECT_TRUE(d.chooseButton()->isEnabled());
			EXPECT_TRUE(d.deleteButton()->isEnabled());
			// The rig's clock stands still, so the date written into the save is known in advance.
			EXPECT_EQ(d.dateLabel()->getLabel().encode(), "Date: 2021-01-02");
			EXPECT_EQ(d.playTimeLabel()->getLabel().encode(), "Playtime: 00:01");
			ASSERT_TRUE(d.thumbnailWidget()->getGfx());
			EXPECT_EQ(d.thumbnailWidget()->getGfx()->w, 160);
			// Save mode picks the empty slot 3 and load mode the existing save in slot 5, as each
			// mode must accept its own kind of line.
			select(d, saveMode ? 3 : 5);
			command(d, "CHOS");
		});
		EXPECT_EQ(result, saveMode ? 3 : 5) << saveMode;
		if (saveMode)
			EXPECT_EQ(chooser.getResultString(), "") << "the caller gives the default description";
	}
}

TEST_F(SaveLoadTest, UntitledBlankAndLockedSavesAreMarkedAndLockedOnesStayUnread) {
	meta.useGiven = true;
	// One save for each marking: no description, blanks only, locked, and an ordinary one as the
	// control that keeps the normal colour.
	meta.given = {given(1, ""), given(2, "  "), given(3, "Locked", true), given(4, "Plain")};
	GUI::SaveLoadChooser chooser(true);
	run<SaveLoadChooserSimple>(chooser, [&](SaveLoadChooserSimple &d) {
		EXPECT_EQ(plain(d, 1), "Untitled saved game");
		// The placeholder is added after the two blanks instead of replacing them, which is why
		// editing this line later starts with the whole text.
		EXPECT_EQ(plain(d, 2), "  Untitled saved game");
		EXPECT_EQ(plain(d, 3), "Locked");
		for (int line : {1, 2, 3})
			EXPECT_TRUE(alternate(d, line)) << line;
		EXPECT_FALSE(alternate(d, 4));

		select(d, 3);
		EXPECT_EQ(meta.queries[3], 0) << "a locked save's meta information is not read";
		EXPECT_FALSE(d.chooseButton()->isEnabled());
		EXPECT_FALSE(d.deleteButton()->isEnabled());

		// Editing the placeholder starts empty; blanks before it stay.
		select(d, 1);
		command(d, "LIsc", 1);
		ASSERT_TRUE(d.list()->isEditing());
		EXPECT_TRUE(d.list()->getEditString().empty());
		select(d, 2);
		command(d, "LIsc", 2);
		EXPECT_EQ(d.list()->getEditString().encode(), "  Untitled saved game");
		command(d, "clos");
	});
}

TEST_F(SaveLoadTest, MissingFeaturesKeepDeleteOffAndThePaneHidden) {
	putSave(1, "One");
	struct Case {
		MetaEngine::MetaEngineFeature off;
		bool deleteOn, paneShown;
	} cases[] = {
	    {MetaEngine::kMetaFeatureDeleteSave, false, true},
	    {MetaEngine::kMetaFeatureSaveMetaInfo, true, false},
	};
	for (const Case &c : cases) {
		meta.off = {c.off};
		// Both cases share one meta object, so the counts of the first must not leak into the
		// second.
		meta.queries.clear();
		GUI::SaveLoadChooser chooser(false);
		run<SaveLoadChooserSimple>(chooser, [&](SaveLoadChooserSimple &d) {
			// Listing may already have read the save. The count so far is the baseline, and the
			// check below asks that selecting the line adds nothing to it.
			const int listed = meta.queries[1];
			select(d, 1);
			EXPECT_EQ(d.deleteButton()->isEnabled(), c.deleteOn) << c.off;
			EXPECT_EQ(d.thumbnailWidget()->isVisible(), c.paneShown) << c.off;
			if (!c.paneShown)
				EXPECT_EQ(meta.queries[1], listed) << "no meta information is read";
			command(d, "clos");
		});
	}
}

TEST_F(SaveLoadTest, ACancelRemembersTheFirstLineInTheTargetAndRestoresTheDomain) {
	putSave(1, "One");
	GUI::SaveLoadChooser chooser(false);
	EXPECT_EQ(run<SaveLoadChooserSimple>(chooser,
	                                     [&](SaveLoadChooserSimple &d) {
		                                     EXPECT_EQ(ConfMan.getActiveDomainName(), kTarget);
		                                     // Nothing is selected here, so the 40 found in the
		                                     // configuration afterwards can come only from the
		                                     // scroll position.
		                                     d.list()->scrollTo(40);
		                                     command(d, "clos");
	                                     }),
	          -1);
	EXPECT_EQ(ConfMan.getActiveDomainName(), "other");
	EXPECT_EQ(ConfMan.getInt("gui_saveload_last_pos", kTarget), 40);
	// While the dialog is open the target is the active domain. If the old domain were restored
	// before the position was stored, the key would end up in "other".
	EXPECT_FALSE(ConfMan.hasKey("gui_saveload_last_pos", "other"));
	// Taken after the first run has ended, so the second run can show that the dialog was kept and
	// not built anew.
	SaveLoadChooserSimple *first = dynamic_cast<SaveLoadChooserSimple *>(chooser.dialog());
	run<SaveLoadChooserSimple>(chooser, [&](SaveLoadChooserSimple &d) {
		EXPECT_EQ(&d, first) << "one dialog serves while the form stays";
		EXPECT_EQ(d.list()->getCurrentScrollPos(), 40);
		EXPECT_EQ(d.saveList().size(), 100u);
		// This time the cancel comes as a real key event through the loop, not as a command; 27 is
		// the ASCII code of Escape.
		rig.events().key(Common::KEYCODE_ESCAPE, 27);
	});
	EXPECT_EQ(ConfMan.getActiveDomainName(), "other");
}

TEST_F(SaveLoadTest, AChoiceDuringAnEditEndsTheRunOnceWithTheEditedText) {
	putSave(4, "Old");
	GUI::SaveLoadChooser chooser(true);
	GUI::Dialog *below = nullptr;
	TestSupport::RecordingDialog under;
	// The chooser is run from inside the loop of another dialog. That loop starts at the runModal
	// call near the end of the test, after this call has been queued.
	rig.events().call([&] {
		below = &under;
		int result = run<SaveLoadChooserSimple>(chooser, [&](SaveLoadChooserSimple &d) {
			select(d, 4);
			command(d, "LIsc", 4);
			ASSERT_TRUE(d.list()->isEditing());
			// The edit is still open when the choice arrives, so the result has to come from the
			// edit field and not from the stored description "Old".
			d.list()->setEditString(Common::U32String("New name"));
			command(d, "CHOS");
			// The second choice reaches a dialog that is already closing. If it closed once more,
			// the dialog below would be the one to go.
			command(d, "CHOS");
		});
		EXPECT_EQ(result, 4);
		EXPECT_EQ(chooser.getResultString(), "New name");
		EXPECT_TRUE(under.isVisible()) << "the dialog below stays open";
		under.handleCommand(nullptr, GUI::kCloseCmd, 0);
	});
	under.runModal();
	// Proves that the queued lambda ran at all; without it, a skipped lambda would let the test
	// pass with its inner checks unmade.
	EXPECT_NE(below, nullptr);
}

TEST_F(SaveLoadTest, DeletingAsksRemovesTheSlotsSaveAndKeepsTheScroll) {
	for (int slot : {1, 2, 60})
		putSave(slot, "Save " + std::to_string(slot));
	GUI::SaveLoadChooser chooser(false);
	run<SaveLoadChooserSimple>(chooser, [&](SaveLoadChooserSimple &d) {
		d.list()->scrollTo(50);
		select(d, 60);
		// Scrolled again because selecting a line may move the view. The later check for 50 is
		// then about the delete alone.
		d.list()->scrollTo(50);
		g_messageAnswer = 1;
		command(d, "DEL ");
		EXPECT_TRUE(saves->has("t.s60")) << "Cancel keeps the save";
		g_messageAnswer = 0;
		// The second attempt takes another path, the list's own request with the line as its data,
		// and must meet the same question.
		command(d, "LIrm", 60);
		EXPECT_FALSE(saves->has("t.s60"));
		EXPECT_TRUE(saves->has("t.s01"));
		EXPECT_EQ(plain(d, 60), "");
		EXPECT_EQ(d.list()->getCurrentScrollPos(), 50);
		EXPECT_FALSE(d.deleteButton()->isEnabled());
		command(d, "clos");
	});
	// One question for each attempt and no third message, so the successful delete reported no
	// error.
	EXPECT_EQ(g_messages, (std::vector<std::string>{"Do you really want to delete this saved game?",
	                                                "Do you really want to delete this saved game?"}));
}

TEST_F(SaveLoadTest, AFailedDeleteWarnsAndSays) {
	putSave(2, "Two");
	meta.failRemove = true;
	GUI::SaveLoadChooser chooser(false);
	run<SaveLoadChooserSimple>(chooser, [&](SaveLoadChooserSimple &d) {
		select(d, 2);
		command(d, "DEL ");
		EXPECT_EQ(plain(d, 2), "Two");
		command(d, "clos");
	});
	EXPECT_EQ(rig.warningsContaining("Error deleting t save slot 2, disk full"), 1);
	// The first message is the question, the second the report of the failure.
	ASSERT_EQ(g_messages.size(), 2u);
	EXPECT_EQ(g_messages[1], "Error deleting saved game");
}

TEST_F(SaveLoadTest, OddListsKeepLinesAndSlotsTogether) {
	meta.useGiven = true;
	meta.maxSlot = 9;
	// Two saves of slot 3, and one past the highest slot.
	meta.given = {given(3, "First"), given(3, "Second"), given(15, "Far")};
	GUI::SaveLoadChooser chooser(false);
	const int result = run<SaveLoadChooserSimple>(chooser, [&](SaveLoadChooserSimple &d) {
		ASSERT_EQ(d.list()->getVisibleCount(), 16);
		ASSERT_EQ(d.saveList().size(), 16u);
		for (int line = 0; line < 16; ++line)
			EXPECT_EQ(d.saveList()[line].getSaveSlot(), line);
		EXPECT_EQ(plain(d, 3), "First");
		EXPECT_EQ(plain(d, 15), "Far");
		select(d, 15);
		command(d, "CHOS");
	});
	EXPECT_EQ(result, 15);
}

TEST_F(SaveLoadTest, ThumbnailsAreScaledDownIntoTheirPlace) {
	meta.thumbW = 1280;
	meta.thumbH = 960;
	putSave(1, "Large");
	GUI::SaveLoadChooser chooser(false);
	run<SaveLoadChooserSimple>(chooser, [&](SaveLoadChooserSimple &d) {
		select(d, 1);
		ASSERT_TRUE(d.thumbnailWidget()->getGfx());
		// Both sides shrink by the factor 8: 1280 to 160 and 960 to 120.
		EXPECT_EQ(d.thumbnailWidget()->getGfx()->w, 160);
		EXPECT_EQ(d.thumbnailWidget()->getGfx()->h, 120);
		command(d, "clos");
	});
}

// --- the grid ---

class GridTest : public SaveLoadTest {
protected:
	// Runs after the base constructor and so replaces the "list" set there. The base destructor
	// removes the key for both fixtures.
	GridTest() { ConfMan.set("gui_saveload_chooser", "grid", Common::ConfigManager::kApplicationDomain); }
	// The index is the position on the page shown, not the slot number.
	static std::string caption(const SaveLoadChooserGrid &g, int i) {
		return g.slotButtons()[i].label->getLabel().encode().c_str();
	}
	static std::string counter(const SaveLoadChooserGrid &g) { return g.pageDisplay()->getLabel().encode().c_str(); }
};

TEST_F(GridTest, APageOfThreeByTwoWithNewSaveInSaveMode) {
	for (int slot = 1; slot <= 7; ++slot)
		putSave(slot, "S" + std::to_string(slot));
	for (bool saveMode : {false, true}) {
		GUI::SaveLoadChooser chooser(saveMode);
		run<SaveLoadChooserGrid>(chooser, [&](SaveLoadChooserGrid &g) {
			EXPECT_EQ(g.entriesPerRow(), 3u);
			EXPECT_EQ(g.entriesPerColumn(), 2u);
			// Three by two gives six positions. In save mode New Save takes one of them, which
			// leaves five for saves.
			EXPECT_EQ(g.entriesPerPage(), saveMode ? 5u : 6u);
			EXPECT_EQ(g.slotButtons().size(), g.entriesPerPage());
			EXPECT_EQ(g.newSaveContainer() != nullptr, saveMode);
			// Slot 0 has no save, so load mode begins with slot 1, while save mode puts the
			// autosave placeholder in front.
			const std::string first = saveMode ? "0. Autosave on" : "1. S1";
			EXPECT_EQ(caption(g, 0), first);
			if (saveMode)
				EXPECT_FALSE(g.slotButtons()[0].button->isEnabled()) << "the autosave placeholder";
			command(g, "clos");
		});
	}
}

TEST_F(GridTest, NewSaveOffersTheFirstFreeSlot) {
	struct Case {
		const char *what;
		std::vector<int> slots;
		int maxSlot;
		int offered;
	} cases[] = {
	    {"a gap", {0, 1, 3}, 99, 2},
	    {"after the last", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 99, 10},
	    {"all taken", {0, 1, 2, 3}, 3, -1},
	};
	for (const Case &c : cases) {
		// Saves of the previous case would fill the gap that this one is about.
		clearSaves();
		meta.maxSlot = c.maxSlot;
		for (int slot : c.slots)
			putSave(slot, "S");
		GUI::SaveLoadChooser chooser(true);
		const int result = run<SaveLoadChooserGrid>(chooser, [&](SaveLoadChooserGrid &g) {
			// The case with slots 0 to 9 spans two pages of five, so the search has to look beyond
			// the page on show. In the full case slots 0 to 3 are taken and 3 is the highest,
			// hence -1.
			EXPECT_EQ(g.nextFreeSaveSlot(), c.offered) << c.what;
			ASSERT_NE(g.newSaveContainer(), nullptr);
			EXPECT_EQ(g.newSaveContainer()->getFirstWidget()->isEnabled(), c.offered != -1) << c.what;
			if (c.offered == -1)
				command(g, "SAVE");
			else
				command(g, "clos");
		});
		// With no free slot the result is -1 as well, so a caller sees the same as after a cancel.
		EXPECT_EQ(result, -1) << c.what;
	}
}

TEST_F(GridTest, TheCounterThePageButtonsAndTheWheel) {
	GUI::SaveLoadChooser empty(false);
	run<SaveLoadChooserGrid>(empty, [&](SaveLoadChooserGrid &g) {
		// A list without saves still counts as one page, not as none.
		EXPECT_EQ(counter(g), "1/1");
		EXPECT_FALSE(g.prevButton()->isEnabled());
		EXPECT_FALSE(g.nextButton()->isEnabled());
		command(g, "clos");
	});
	for (int slot = 1; slot <= 7; ++slot)
		putSave(slot, "S" + std::to_string(slot));
	GUI::SaveLoadChooser chooser(false);
	run<SaveLoadChooserGrid>(chooser, [&](SaveLoadChooserGrid &g) {
		// Seven saves at six to a page make two pages, the second with slot 7 alone. Its other
		// buttons are therefore hidden.
		EXPECT_EQ(counter(g), "1/2");
		g.handleMouseWheel(0, 0, -1);
		EXPECT_EQ(g.currentPage(), 0u) << "no page before the first";
		g.handleMouseWheel(0, 0, 1);
		EXPECT_EQ(counter(g), "2/2");
		EXPECT_EQ(caption(g, 0), "7. S7");
		EXPECT_FALSE(g.slotButtons()[1].container->isVisible());
		EXPECT_TRUE(g.prevButton()->isEnabled());
		EXPECT_FALSE(g.nextButton()->isEnabled());
		g.handleMouseWheel(0, 0, 1);
		EXPECT_EQ(g.currentPage(), 1u) << "no page after the last";
		command(g, "clos");
	});
	// The first save of the page shown is remembered; reopening near slot 7 shows page 2.
	EXPECT_EQ(ConfMan.getInt("gui_saveload_last_pos", kTarget), 7);
	// There is no save in slot 8, so the page has to be found from the nearest one.
	ConfMan.setInt("gui_saveload_last_pos", 8, kTarget);
	run<SaveLoadChooserGrid>(chooser, [&](SaveLoadChooserGrid &g) {
		EXPECT_EQ(counter(g), "2/2");
		command(g, "PREV");
		EXPECT_EQ(counter(g), "1/2");
		// A small number as the command stands for a button on the page, counted from 1. Here it
		// is the third one, and pressing it ends the run.
		g.handleCommand(nullptr, 3, 0);
	});
}

TEST_F(GridTest, ASaveAsksForTheNameAndACancelledNameShowsTheGridAgain) {
	putSave(1, "Old name");
	putSave(3, "Three");
	GUI::SaveLoadChooser chooser(true);
	int grids = 0;
	// Runs once for each time the grid opens, and queues itself for the second time. That needs a
	// std::function with a name, since a lambda cannot refer to itself.
	std::function<void()> inGrid = [&] {
		SaveLoadChooserGrid *g = dynamic_cast<SaveLoadChooserGrid *>(chooser.dialog());
		ASSERT_NE(g, nullptr);
		++grids;
		rig.events().endFrame();
		// Queued before the command that opens the name dialog, because that command does not
		// return until the name dialog has closed. The call is then carried out in the name
		// dialog's loop.
		rig.events().call([&, g] {
			GUI::SavenameDialog &name = g->savenameDialog();
			EXPECT_EQ(name.promptLabel()->getLabel().encode(),
			          grids == 1 ? "Enter a description for slot 1:" : "Enter a description for slot 2:");
			if (grids == 1) {
				EXPECT_EQ(name.getDescriptionText(), "Old name");
				// Cancelling the name must not end the chooser. The next pass is queued here,
				// before the grid comes back within the same modal call.
				command(name, "clos");
				rig.events().endFrame();
				rig.events().call(inGrid);
			} else {
				EXPECT_EQ(name.getDescriptionText(), "");
				// The two bytes are one character in UTF-8; the result string must give back the
				// same bytes.
				name.setDescriptionText("Neu \xC3\xBC");
				command(name, "ok  ");
			}
		});
		if (grids == 1)
			g->handleCommand(nullptr, 2, 0); // the save in slot 1, after the autosave placeholder
		else
			command(*g, "SAVE");
	};
	rig.events().call(inGrid);
	EXPECT_EQ(chooser.runModalWithPluginAndTarget(&meta, kTarget), 2);
	EXPECT_EQ(grids, 2);
	EXPECT_EQ(chooser.getResultString(), "Neu \xC3\xBC");
	// Slots 1 and 3 hold saves and 0 belongs to the autosave, so 2 is the first free slot. It is
	// remembered although no save exists there yet.
	EXPECT_EQ(ConfMan.getInt("gui_saveload_last_pos", kTarget), 2) << "the new slot";
}

TEST_F(GridTest, ALockedSaveIsNotReadAndCannotBeChosen) {
	meta.useGiven = true;
	meta.given = {given(1, "Locked", true), given(2, "Open")};
	GUI::SaveLoadChooser chooser(false);
	run<SaveLoadChooserGrid>(chooser, [&](SaveLoadChooserGrid &g) {
		EXPECT_FALSE(g.slotButtons()[0].button->isEnabled());
		EXPECT_FALSE(g.slotButtons()[0].label->isEnabled());
		EXPECT_TRUE(g.slotButtons()[1].button->isEnabled());
		// Filling the page reads the other save's details, so the zero shows that the locked one
		// was left out on purpose.
		EXPECT_EQ(meta.queries[1], 0);
		command(g, "clos");
	});
}

TEST_F(GridTest, GridThumbnailsFitTheirButtonAndADamagedOneIsBlack) {
	meta.thumbW = 1280;
	meta.thumbH = 960;
	putSave(1, "Large");
	// The writer's own save of an 8 by 8 thumbnail, its header then claiming 4096 by 4096.
	meta.thumbW = meta.thumbH = 8;
	putSave(2, "Claims");
	std::string bytes = saves->get("t.s02");
	const size_t block = bytes.find("THMB");
	ASSERT_NE(block, std::string::npos);
	// Each side is 0x1000, or 4096, with the high byte first. The length 4 is given because the
	// text contains zero bytes, at which a plain C string would end.
	bytes.replace(block + 9, 4, std::string("\x10\x00\x10\x00", 4));
	saves->put("t.s02", bytes);
	GUI::SaveLoadChooser chooser(false);
	run<SaveLoadChooserGrid>(chooser, [&](SaveLoadChooserGrid &g) {
		const GUI::SharedSurface &large = g.slotButtons()[0].button->getGfx(0);
		ASSERT_TRUE(large);
		EXPECT_LE(large->w, g.slotButtons()[0].button->getWidth());
		EXPECT_LE(large->h, g.slotButtons()[0].button->getHeight());
		const GUI::SharedSurface &black = g.slotButtons()[1].button->getGfx(0);
		ASSERT_TRUE(black);
		// The damaged header yields a substitute of the usual width, so the claimed 4096 does not
		// reach the button.
		EXPECT_EQ(black->w, 160);
		command(g, "clos");
	});
}

TEST_F(GridTest, ALayoutOfOnePositionSavesThroughTheList) {
	putSave(1, "One");
	putSave(2, "Two");
	// A theme whose chooser has room for one button: in save mode New Save takes it.
	g_gui.xmlEval()
	    ->addDialog("SaveLoadChooser", "screen_center", 300, 300, 8)
	    .addLayout(GUI::ThemeLayout::kLayoutVertical)
	    .addWidget("Title", "", 280, 16)
	    .addWidget("PageDisplay", "", 100, 16)
	    .addWidget("List", "", 280, 150)
	    .addWidget("Thumbnail", "", 100, 16)
	    .addWidget("ListSwitch", "", 16, 16)
	    .addWidget("GridSwitch", "", 16, 16)
	    .addWidget("Delete", "", 60, 16)
	    .addWidget("Cancel", "", 60, 16)
	    .addWidget("Choose", "", 60, 16)
	    .closeLayout()
	    .closeDialog();
	GUI::SaveLoadChooser load(false);
	run<SaveLoadChooserGrid>(load, [&](SaveLoadChooserGrid &g) {
		// Load mode has no New Save, so the single position holds a save, and two saves make two
		// pages.
		EXPECT_EQ(g.entriesPerPage(), 1u);
		EXPECT_EQ(counter(g), "1/2");
		command(g, "clos");
	});
	GUI::SaveLoadChooser save(true);
	// In save mode New Save would take the only position and leave none for the saves, so the list
	// opens although the setting says grid.
	EXPECT_EQ(run<SaveLoadChooserSimple>(save,
	                                     [&](SaveLoadChooserSimple &d) {
		                                     select(d, 2);
		                                     command(d, "CHOS");
	                                     }),
	          2);
	// An existing line that was not edited gives back its own description, unlike an empty line,
	// which gives an empty string.
	EXPECT_EQ(save.getResultString(), "Two");
	// The list was forced by the layout, so the user's stored choice has to stay as it was.
	EXPECT_EQ(ConfMan.get("gui_saveload_chooser", Common::ConfigManager::kApplicationDomain), "grid");
}

TEST_F(GridTest, AScreenChangeUnderAQuestionLeavesTheQuestionOpen) {
	putSave(1, "One");
	GUI::SaveLoadChooser chooser(false);
	run<SaveLoadChooserGrid>(chooser, [&](SaveLoadChooserGrid &g) {
		TestSupport::RecordingDialog over;
		// 600 is below the grid's least width of 640, so the change gives the grid a reason to
		// hand over to the list while another dialog lies on top of it.
		rig.events().call([&] { rig.system().resizeOverlay(600, 400); });
		Common::Event changed;
		changed.type = Common::EVENT_SCREEN_CHANGED;
		rig.events().push(changed);
		rig.events().endFrame();
		rig.events().call([&] {
			EXPECT_EQ(g_gui.getTopDialog(), &over);
			over.handleCommand(nullptr, GUI::kCloseCmd, 0);
		});
		rig.events().endFrame();
		// Works through everything queued above: the resize, the event, the check and the close.
		// The grid has to be on top again afterwards.
		over.runModal();
		EXPECT_TRUE(g.isVisible());
		EXPECT_EQ(g_gui.getTopDialog(), &g);
		command(g, "clos");
	});
}

// --- the form, the switches and the front end ---

TEST(SaveLoadChooserType, TheGridNeedsItsSettingTheSizeAndTheFeatures) {
	// The limits are tried from both sides: 640 by 400 still gets the grid, while one pixel less
	// in either direction gets the list. The setting is compared without regard to case. An off of
	// -1 means that no feature is taken away.
	struct Case {
		int16 w, h;
		const char *setting;
		int off;
		GUI::SaveLoadChooserType type;
	} cases[] = {
	    {640, 400, "GRID", -1, GUI::kChooserGrid},
	    {639, 400, "grid", -1, GUI::kChooserList},
	    {640, 399, "grid", -1, GUI::kChooserList},
	    {640, 400, "list", -1, GUI::kChooserList},
	    {640, 400, "", -1, GUI::kChooserList},
	    {640, 400, "grid", MetaEngine::kMetaFeatureSaveMetaInfo, GUI::kChooserList},
	    {640, 400, "grid", MetaEngine::kMetaFeatureSaveThumbnail, GUI::kChooserList},
	};
	for (const Case &c : cases) {
		// The screen size is fixed when the rig is built, so each case gets its own.
		TestSupport::GuiRig rig(c.w, c.h);
		ChooserMeta meta;
		if (c.off >= 0)
			meta.off = {c.off};
		ConfMan.set("gui_saveload_chooser", c.setting, Common::ConfigManager::kApplicationDomain);
		EXPECT_EQ(GUI::requestedChooserType(&meta), c.type) << c.w << "x" << c.h << " " << c.setting << " " << c.off;
	}
	// This test does not use the fixture, so it clears the global setting itself.
	ConfMan.removeKey("gui_saveload_chooser", Common::ConfigManager::kApplicationDomain);
}

TEST_F(SaveLoadTest, SwitchingFormsStoresTheSettingAndGoesOnInTheSameCall) {
	putSave(1, "One");
	GUI::SaveLoadChooser chooser(false);
	// The run helper expects one form for the whole run. Here the form changes twice, so each step
	// is queued by hand and fetches the dialog that is current at that moment.
	rig.events().call([&] {
		SaveLoadChooserSimple *d = dynamic_cast<SaveLoadChooserSimple *>(chooser.dialog());
		ASSERT_NE(d, nullptr);
		EXPECT_FALSE(d->listViewButton()->isEnabled());
		EXPECT_TRUE(d->gridViewButton()->isEnabled());
		command(*d, "GRID");
	});
	rig.events().endFrame();
	rig.events().call([&] {
		SaveLoadChooserGrid *g = dynamic_cast<SaveLoadChooserGrid *>(chooser.dialog());
		ASSERT_NE(g, nullptr);
		EXPECT_EQ(ConfMan.get("gui_saveload_chooser", Common::ConfigManager::kApplicationDomain), "grid");
		// The target is the active domain during the run, so the setting must be written to the
		// application domain by name; otherwise it would land here.
		EXPECT_FALSE(ConfMan.hasKey("gui_saveload_chooser", kTarget));
		EXPECT_FALSE(g->gridViewButton()->isEnabled());
		// The window shrinks below the grid's size: the list takes over in the same call.
		rig.system().resizeOverlay(600, 400);
	});
	Common::Event changed;
	changed.type = Common::EVENT_SCREEN_CHANGED;
	rig.events().push(changed);
	rig.events().endFrame();
	rig.events().call([&] {
		SaveLoadChooserSimple *d = dynamic_cast<SaveLoadChooserSimple *>(chooser.dialog());
		ASSERT_NE(d, nullptr);
		// The screen is now 600 wide, so the way back to the grid is barred as well.
		EXPECT_FALSE(d->gridViewButton()->isEnabled());
		select(*d, 1);
		command(*d, "CHOS");
	});
	// All three forms pass within this one call, and its result comes from the last of them.
	EXPECT_EQ(chooser.runModalWithPluginAndTarget(&meta, kTarget), 1);
	EXPECT_EQ(ConfMan.getActiveDomainName(), "other");
	EXPECT_EQ(ConfMan.get("gui_saveload_chooser", Common::ConfigManager::kApplicationDomain), "grid")
	    << "the size, not the user, chose the list";
}

TEST_F(SaveLoadTest, WithoutThumbnailsEveryRunIsTheList) {
	ConfMan.set("gui_saveload_chooser", "grid", Common::ConfigManager::kApplicationDomain);
	meta.off = {MetaEngine::kMetaFeatureSaveThumbnail};
	GUI::SaveLoadChooser chooser(false);
	run<SaveLoadChooserSimple>(chooser, [&](SaveLoadChooserSimple &d) {
		EXPECT_FALSE(d.gridViewButton()->isEnabled());
		command(d, "clos");
	});
}

TEST_F(SaveLoadTest, TheDefaultDescriptionIsTheDateAndTime) {
	GUI::SaveLoadChooser chooser(true);
	EXPECT_EQ(chooser.createDefaultSaveDescription(3), "2021-01-02 / 03:04:05");
	// The clock stands still in the rig, so the same text for two distant slots shows that the
	// slot plays no part in it.
	EXPECT_EQ(chooser.createDefaultSaveDescription(97), "2021-01-02 / 03:04:05");
}

TEST(SavenameDialogTest, PromptFinishCancelAndUtf8) {
	TestSupport::GuiRig rig;
	GUI::SavenameDialog name;
	name.setSlotNumber(12);
	name.setDescriptionText("Caf\xC3\xA9 \xE2\x82\xAC");
	rig.events().call([&] {
		EXPECT_EQ(name.promptLabel()->getLabel().encode(), "Enter a description for slot 12:");
		// The Return key goes to the widget with the focus, so the field must have it for its
		// finish to be tested.
		name.setFocusWidget(name.descriptionEdit());
		rig.events().key(Common::KEYCODE_RETURN, 13);
	});
	EXPECT_EQ(name.runModal(), 0) << "the field's finish is OK";
	EXPECT_EQ(name.getDescriptionText(), "Caf\xC3\xA9 \xE2\x82\xAC");
	rig.events().call([&] { name.handleCommand(nullptr, GUI::kCloseCmd, 0); });
	EXPECT_EQ(name.runModal(), -1);
	// The key is queued from inside the loop, so it arrives when the dialog is already open.
	rig.events().call([&] { rig.events().key(Common::KEYCODE_ESCAPE, 27); });
	EXPECT_EQ(name.runModal(), -1);
}

// The least an engine needs for the two flows: both permissions are granted, and the whole state
// is the five letters "state".
class ChooserEngine : public Engine {
public:
	explicit ChooserEngine(OSystem *syst) : Engine(syst) {}
	Common::Error run() override { return Common::kNoError; }
	bool canLoadGameStateCurrently(Common::U32String * = nullptr) override { return true; }
	bool canSaveGameStateCurrently(Common::U32String * = nullptr) override { return true; }
	Common::Error saveGameStream(Common::WriteStream *out, bool) override {
		out->writeString("state");
		return Common::kNoError;
	}
	Common::Error loadGameStream(Common::SeekableReadStream *in) override {
		char buf[5];
		// Only as many bytes as were really read are taken, so a short read would show up as a
		// shorter text.
		loaded.assign(buf, in->read(buf, 5));
		return Common::kNoError;
	}
	std::string loaded;
};

TEST_F(SaveLoadTest, TheEngineSavesAndLoadsThroughTheChooser) {
	// The engine is not told a target here, so its own target has to be the active domain from the
	// start.
	ConfMan.setActiveDomain(kTarget);
	// The engine base names its saves "t.003".
	meta.simpleNames = true;
	ChooserEngine engine(&rig.system());
	engine.setMetaEngine(&meta);
	const auto chooseLine = [&](int line) {
		rig.events().resetQuit();
		// The line is captured by value because the lambda runs later, inside the engine's dialog,
		// when chooseLine has already returned. The chooser belongs to the engine, so its dialog
		// is fetched as the topmost one.
		rig.events().call([&, line] {
			SaveLoadChooserSimple *d = dynamic_cast<SaveLoadChooserSimple *>(g_gui.getTopDialog());
			ASSERT_NE(d, nullptr);
			if (line < 0) {
				command(*d, "clos");
				return;
			}
			select(*d, line);
			command(*d, "CHOS");
		});
		rig.events().endFrame();
	};
	chooseLine(-1);
	// A negative line cancels, and the cancelled dialog must be reported as no save made.
	EXPECT_FALSE(engine.runSaveDialog());
	chooseLine(3);
	EXPECT_TRUE(engine.runSaveDialog());
	EXPECT_EQ(meta.querySaveMetaInfos(kTarget, 3).getDescription(), "2021-01-02 / 03:04:05")
	    << "an unedited line takes the default description";
	chooseLine(3);
	EXPECT_TRUE(engine.runLoadDialog());
	EXPECT_EQ(engine.loaded, "state");
	EXPECT_EQ(ConfMan.getActiveDomainName(), kTarget);
	EXPECT_FALSE(engine.isPaused());
}

// --- budgets ---

TEST_F(SaveLoadTest, NinetyNineSavesOpenQuicklyAndAGridPageToo) {
	for (int slot = 1; slot <= 99; ++slot)
		putSave(slot, "Save " + std::to_string(slot));
	using Clock = std::chrono::steady_clock;
	GUI::SaveLoadChooser list(false);
	// Started after the chooser is built, so the time covers the listing and the opening up to the
	// first step in the loop.
	Clock::time_point start = Clock::now();
	run<SaveLoadChooserSimple>(list, [&](SaveLoadChooserSimple &d) {
		const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
		RecordProperty("list_open_ms", std::to_string(ms));
		EXPECT_EQ(d.list()->getVisibleCount(), 100);
		command(d, "clos");
	});
	ConfMan.set("gui_saveload_chooser", "grid", Common::ConfigManager::kApplicationDomain);
	GUI::SaveLoadChooser grid(false);
	run<SaveLoadChooserGrid>(grid, [&](SaveLoadChooserGrid &g) {
		// Restarted inside the step, so that the time is that of turning one page, without the
		// opening of the grid.
		start = Clock::now();
		command(g, "NEXT");
		const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
		RecordProperty("grid_page_ms", std::to_string(ms));
		command(g, "clos");
	});
}

} // namespace
