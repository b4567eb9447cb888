// The editable base and the text field: deleting, typing over selections, the keypad, the
// mouse, the clipboard and its filter, scrolling, and the field's backup, focus and commands.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "gui/widgets/edittext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using TestSupport::RecordedCommand;
using TestSupport::RecordingDialog;

namespace {

// The tests tell the field's two notices apart by these: kChangedCmd follows an edit of the text
// and is what changes() counts, kFinishCmd follows Return.
const uint32 kChangedCmd = GUI::fourCC("CHNG");
const uint32 kFinishCmd = GUI::fourCC("DONE");

Common::U32String u(const char *s) {
	return Common::U32String(s);
}

// The tests hand this event straight to handleOtherEvent; the code travels in customType, so no
// key binding takes part.
Common::Event action(uint32 code) {
	Common::Event e;
	e.type = Common::EVENT_CUSTOM_ENGINE_ACTION_START;
	e.customType = code;
	return e;
}

// These must equal the action codes that the field's handleOtherEvent reacts to. Nothing checks
// that at compile time: a changed code there shows up only as failing clipboard tests.
enum { kCopy = 4, kCut = 5, kPaste = 6 };

// Member order matters: rig is built before the dialog and destroyed after it. The field is
// created with the dialog as its parent and is not deleted here.
struct FieldRig {
	TestSupport::GuiRig rig;
	RecordingDialog dialog{0, 0, 400, 300};
	GUI::EditTextWidget *field;

	// A new field has its caret behind the last character, 5 in "hello", and several tests start
	// from there without setting it. A finish of 0 means that Return sends no command.
	explicit FieldRig(const char *text = "hello", int w = 200, uint32 finish = kFinishCmd) {
		dialog.open();
		field = new GUI::EditTextWidget(&dialog, 10, 10, w, 20, u(text), Common::U32String(), kChangedCmd, finish);
		dialog.setFocusWidget(field);
	}
	~FieldRig() { dialog.close(); }
	bool key(Common::KeyCode code, uint16 ascii = 0, byte flags = 0) {
		return field->handleKeyDown(Common::KeyState(code, ascii, flags));
	}
	// Selects from anchor to anchor + offset through real key presses and leaves the caret at the
	// far end. select(1, 3) puts the caret at 4, walks it back to 1 with plain Left, then presses
	// Shift+Right three times: anchor 1, offset 3, caret 4. A negative offset mirrors this. Both
	// ends must lie inside the text, or setCaretPos warns and clamps.
	void select(int anchor, int offset) {
		field->setCaretPos(anchor + offset);
		// The anchor and its extent, as Shift and the arrows leave them.
		for (int i = 0; i < (offset < 0 ? -offset : offset); ++i)
			key(offset < 0 ? Common::KEYCODE_RIGHT : Common::KEYCODE_LEFT);
		field->setCaretPos(anchor);
		// Shift has to be down for each press: the first sets the anchor, and each one moves the
		// free end by one character.
		for (int i = 0; i < (offset < 0 ? -offset : offset); ++i)
			key(offset < 0 ? Common::KEYCODE_LEFT : Common::KEYCODE_RIGHT, 0, Common::KBD_SHIFT);
	}
	Common::U32String text() const { return field->getEditString(); }
	// Adds up the matches over the whole command list, so the result covers everything since the
	// dialog was made.
	int changes() const {
		int n = 0;
		for (const RecordedCommand &c : dialog.commands)
			n += c.cmd == kChangedCmd;
		return n;
	}
};

TEST(EditableTest, DeletingKeysAtTheEdgesAndOverSelections) {
	struct Case {
		const char *what;
		// In the row that presses Backspace over a selection, select() places the caret and this
		// value is not used.
		int caret, anchor, offset; // anchor -1: no selection
		Common::KeyCode key;
		const char *text;
		int caretAfter;
	} cases[] = {
	    {"backspace at 0", 0, -1, 0, Common::KEYCODE_BACKSPACE, "hello", 0},
	    {"backspace over a selection ending at 0", 0, 3, -3, Common::KEYCODE_BACKSPACE, "lo", 0},
	    {"backspace in the middle", 2, -1, 0, Common::KEYCODE_BACKSPACE, "hllo", 1},
	    {"delete with a selection: only the next one", 1, 1, 3, Common::KEYCODE_DELETE, "hllo", 1},
	    {"delete at the end", 5, -1, 0, Common::KEYCODE_DELETE, "hello", 5},
	};
	for (const Case &c : cases) {
		FieldRig r;
		if (c.anchor >= 0)
			r.select(c.anchor, c.offset);
		else
			r.field->setCaretPos(c.caret);
		// select(1, 3) leaves the caret at 4, so it is moved back to 1 here. Delete then takes
		// only the 'e', giving "hllo"; removing the selection would have given "ho".
		if (c.anchor >= 0 && c.key == Common::KEYCODE_DELETE)
			r.field->setCaretPos(c.caret);
		// The key counts as handled even where there is nothing to delete.
		EXPECT_TRUE(r.key(c.key)) << c.what;
		EXPECT_EQ(r.text(), u(c.text)) << c.what;
		EXPECT_EQ(r.field->getSelectionOffset(), 0) << c.what;
		EXPECT_EQ(r.field->getCaretPos(), c.caretAfter) << c.what;
		EXPECT_TRUE(r.field->isCaretVisible()) << c.what;
		// A key that removes nothing sends nothing, and a whole selection removed at once is one
		// change.
		EXPECT_EQ(r.changes(), r.text() == u("hello") ? 0 : 1) << c.what;
	}
}

TEST(EditableTest, TypingReplacesASelectionAndARefusedKeyIsLeftToTheDialog) {
	FieldRig r;
	r.select(1, 3);
	// Character 1 is a control character. It has to be refused before the selection is touched, or
	// an unusable key would erase text.
	EXPECT_FALSE(r.key(Common::KEYCODE_INVALID, 1));
	EXPECT_EQ(r.field->getSelectionOffset(), 3);
	EXPECT_TRUE(r.key(Common::KEYCODE_x, 'x'));
	EXPECT_EQ(r.text(), u("hxo"));
	EXPECT_EQ(r.field->getCaretPos(), 2);
	// Removing "ell" and inserting 'x' is reported as one change, not two.
	EXPECT_EQ(r.changes(), 1);
}

TEST(EditableTest, TheKeypadIsACursorBlockWithoutNumLock) {
	FieldRig r;
	// The character '4' is passed both times, so only the KBD_NUM flag decides between moving the
	// caret and typing.
	EXPECT_TRUE(r.key(Common::KEYCODE_KP4, '4'));
	EXPECT_EQ(r.field->getCaretPos(), 4);
	EXPECT_EQ(r.text(), u("hello"));
	// The middle key has no cursor meaning, so without Num Lock it is left unhandled.
	EXPECT_FALSE(r.key(Common::KEYCODE_KP5, '5'));
	EXPECT_TRUE(r.key(Common::KEYCODE_KP4, '4', Common::KBD_NUM));
	EXPECT_EQ(r.text(), u("hell4o"));
}

TEST(EditableTest, ShiftLeftAtTheStartAnchorsWithoutSelectingAndAClickDropsTheAnchor) {
	FieldRig r;
	r.field->setCaretPos(0);
	r.key(Common::KEYCODE_LEFT, 0, Common::KBD_SHIFT);
	EXPECT_EQ(r.field->getSelectionAnchor(), 0);
	EXPECT_EQ(r.field->getSelectionOffset(), 0);
	EXPECT_EQ(r.field->getCaretPos(), 0);
	r.field->handleKeyUp(Common::KeyState(Common::KEYCODE_LSHIFT));
	// Had the anchor at 0 survived, this click would have selected 0 to 5; an offset of 0 shows
	// that it was dropped.
	r.field->handleMouseDown(150, 5, 1, 1); // past the text: the end
	EXPECT_EQ(r.field->getCaretPos(), 5);
	EXPECT_EQ(r.field->getSelectionOffset(), 0);

	// The last argument is the click count: a double click selects, here the single word that is
	// the entire text.
	r.field->handleMouseDown(3, 5, 1, 2);
	EXPECT_EQ(r.field->getSelectionAnchor(), 0);
	EXPECT_EQ(r.field->getSelectionOffset(), 5);
	EXPECT_EQ(r.field->getCaretPos(), 5);
	r.dialog.drawDialog(GUI::kDrawLayerForeground);
}

TEST(EditableTest, WithSelectionOffRightToLeftNeitherKeysNorDragsSelect) {
	TestSupport::GuiRig rig;
	// The setting goes in before recreate(), so that the GUI built there starts with it.
	ConfMan.set("guiRTL", "true", Common::ConfigManager::kTransientDomain);
	rig.recreate();
	RecordingDialog d(0, 0, 400, 300);
	d.open();
	GUI::EditTextWidget *f = new GUI::EditTextWidget(&d, 10, 10, 60, 20, u("a text wider than the field"));
	f->reflowLayout();
	EXPECT_TRUE(f->handleKeyDown(Common::KeyState(Common::KEYCODE_LEFT, 0, Common::KBD_SHIFT)));
	f->handleMouseDown(5, 5, 1, 1);
	f->handleMouseMoved(30, 5, 1);
	EXPECT_EQ(f->getSelectionOffset(), 0);
	// -1 means no anchor at all, unlike the anchor with offset 0 that Shift leaves at the edge of
	// the text.
	EXPECT_EQ(f->getSelectionAnchor(), -1);
	f->makeCaretVisible();
	d.drawDialog(GUI::kDrawLayerForeground);
	d.close();
}

TEST(EditableTest, CopyCutAndPaste) {
	FieldRig r;
	// "old" is a marker. Without a selection, copy replaces it with an empty string, while cut
	// leaves it alone, which is why it is set again in between.
	r.rig.system().setTextInClipboard(u("old"));
	r.field->handleOtherEvent(action(kCopy));
	EXPECT_EQ(r.rig.system().getTextFromClipboard(), Common::U32String());
	r.rig.system().setTextInClipboard(u("old"));
	r.field->handleOtherEvent(action(kCut));
	EXPECT_EQ(r.rig.system().getTextFromClipboard(), u("old"));
	EXPECT_EQ(r.text(), u("hello"));

	r.select(1, 3);
	r.field->handleOtherEvent(action(kCut));
	EXPECT_EQ(r.rig.system().getTextFromClipboard(), u("ell"));
	EXPECT_EQ(r.text(), u("ho"));
	EXPECT_EQ(r.field->getCaretPos(), 1);
	r.field->handleOtherEvent(action(kPaste));
	EXPECT_EQ(r.text(), u("hello"));
	EXPECT_EQ(r.field->getCaretPos(), 4);
	// Cut and paste both altered the text, yet neither sent kChangedCmd, unlike typing.
	EXPECT_EQ(r.changes(), 0);
}

TEST(EditableTest, PastedTextPassesTheTypingFilterOverASelectionTooAndIsCut) {
	struct Case {
		const char *what;
		Common::U32String clip;
		bool overSelection;
		Common::U32String text;
	};
	// Every third character is a control character from 1 to 31, the others are letters.
	Common::U32String huge;
	for (int i = 0; i < 1024 * 1024; ++i)
		huge += (char32_t)(i % 3 == 0 ? 1 + i % 31 : 'a' + i % 26);
	// The limit of 4096 counts characters that pass the filter. Two of three pass, so they come
	// from the first 6144 of the clipboard; cutting before filtering would keep fewer.
	Common::U32String kept;
	for (uint i = 0; i < huge.size() && kept.size() < 4096; ++i)
		if (huge[i] >= 32)
			kept += huge[i];
	const Case cases[] = {
	    {"a line feed over a selection", u("x\ny\x01z"), true, u("hxyzo")},
	    {"a line feed at the caret", u("x\ny"), false, u("helloxy")},
	    {"1 MB with control characters", huge, false, u("hello") + kept},
	};
	for (const Case &c : cases) {
		FieldRig r;
		r.rig.system().setTextInClipboard(c.clip);
		if (c.overSelection)
			r.select(1, 3);
		r.field->handleOtherEvent(action(kPaste));
		EXPECT_EQ(r.text(), c.text) << c.what;
		// Over the selection the final 'o' stays behind the caret, hence one less; the other rows
		// end at the caret.
		EXPECT_EQ(r.field->getCaretPos(), (int)c.text.size() - (c.overSelection ? 1 : 0)) << c.what;
	}
}

TEST(EditableTest, APasteAfterAnAnchorWithoutExtentSelectsFromTheMovedCaret) {
	FieldRig r;
	r.key(Common::KEYCODE_HOME);
	r.key(Common::KEYCODE_LEFT, 0, Common::KBD_SHIFT); // an anchor at 0, nothing selected
	r.rig.system().setTextInClipboard(u("ab"));
	r.field->handleOtherEvent(action(kPaste));
	EXPECT_EQ(r.text(), u("abhello"));
	// The caret stands at 2 after the paste. The selection must start there; with the old anchor
	// at 0 it would cover the wrong characters.
	r.key(Common::KEYCODE_LEFT, 0, Common::KBD_SHIFT);
	EXPECT_EQ(r.field->getCaretPos(), 1);
	EXPECT_EQ(r.field->getSelectionAnchor(), 2);
	EXPECT_EQ(r.field->getSelectionOffset(), -1);
}

TEST(EditableTest, ALongTextShowsItsEndAndDeletingFromTheEndSlidesTheViewBack) {
	FieldRig r("a text far wider than the narrow field", 60);
	r.field->reflowLayout();
	const int offset = r.field->getEditScrollOffset();
	EXPECT_GT(offset, 0);
	for (int i = 0; i < 5; ++i)
		r.key(Common::KEYCODE_BACKSPACE);
	// Without sliding back, the shortened text would leave empty room at the right of the field.
	EXPECT_LT(r.field->getEditScrollOffset(), offset);
	EXPECT_GE(r.field->getCaretOffset(), 0);
	EXPECT_LE(r.field->getCaretOffset(), r.field->getEditRect().width());
	r.dialog.drawDialog(GUI::kDrawLayerForeground);
}

TEST(EditableTest, CaretPositionsOutsideTheTextWarnAndAreClamped) {
	FieldRig r;
	r.field->setCaretPos(-1);
	EXPECT_EQ(r.field->getCaretPos(), 0);
	r.field->setCaretPos(99);
	EXPECT_EQ(r.field->getCaretPos(), 5);
	// One warning for each bad position; 5, behind the last character, is still valid.
	EXPECT_EQ(r.rig.warningsContaining("setCaretPos"), 2);
}

TEST(EditTextTest, AKeystrokeRedrawsTheFieldAlone) {
	// The text overflows the field, so the typed character also moves the visible part.
	FieldRig r(std::string(200, 'w').c_str(), 300);
	GUI::ButtonWidget *neighbour = new GUI::ButtonWidget(&r.dialog, 10, 50, 80, 20, u("OK"));
	// Drawing clears the redraw marks. The assertions make sure of that, since a mark left over
	// would make the later checks meaningless.
	r.dialog.drawDialog(GUI::kDrawLayerForeground);
	ASSERT_FALSE(neighbour->needsRedraw());
	ASSERT_FALSE(r.field->needsRedraw());
	const GUI::GuiManager::RedrawStatus before = r.rig.gui().getRedrawStatus();
	r.key(Common::KEYCODE_x, 'x');
	EXPECT_TRUE(r.field->needsRedraw());
	EXPECT_FALSE(neighbour->needsRedraw());
	EXPECT_EQ(r.rig.gui().getRedrawStatus(), before) << "no redraw of the dialog asked for";
}

TEST(EditTextTest, EscapeReturnsToTheBackupSendsTheChangeAndLosesFocus) {
	FieldRig r;
	r.key(Common::KEYCODE_x, 'x');
	r.key(Common::KEYCODE_ESCAPE, 27);
	EXPECT_EQ(r.text(), u("hello"));
	// One change for the 'x' and one for restoring the text.
	EXPECT_EQ(r.changes(), 2);
	EXPECT_EQ(r.dialog.getFocusWidget(), nullptr);

	// Typed, then left and entered again: the typed text is the backup now.
	r.dialog.setFocusWidget(r.field);
	r.key(Common::KEYCODE_y, 'y');
	r.dialog.setFocusWidget(nullptr);
	r.dialog.setFocusWidget(r.field);
	r.key(Common::KEYCODE_ESCAPE, 27);
	EXPECT_EQ(r.text(), u("helloy"));

	// Setting the text from code renews the backup too, so Escape no longer brings back "helloy".
	r.field->setEditString(u("set"));
	r.key(Common::KEYCODE_ESCAPE, 27);
	EXPECT_EQ(r.text(), u("set"));
}

TEST(EditTextTest, ReturnSendsTheFinishCommandAfterTheFocusWentAndZeroSendsNothing) {
	for (uint32 finish : {kFinishCmd, 0u}) {
		FieldRig r("hello", 200, finish);
		r.key(Common::KEYCODE_RETURN, 13);
		EXPECT_EQ(r.dialog.getFocusWidget(), nullptr);
		// The exact list also shows that Return sends no change command. The focus goes in both
		// runs.
		if (finish)
			EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{kFinishCmd, 0}));
		else
			EXPECT_TRUE(r.dialog.commands.empty());
	}
}

TEST(EditTextTest, AFieldNarrowerThanItsPaddingsHasNoEditArea) {
	FieldRig r("hello", 4);
	r.field->reflowLayout();
	// The width stops at 0 instead of going negative, and typing and drawing still work.
	EXPECT_EQ(r.field->getEditRect().width(), 0);
	r.key(Common::KEYCODE_a, 'a');
	r.dialog.drawDialog(GUI::kDrawLayerForeground);
	EXPECT_EQ(r.text(), u("helloa"));
}

} // namespace
