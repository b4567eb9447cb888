// The grouped list: headers and their order, folding by a click, the folded groups in the
// configuration, the flat filtered view and the keys that pass over headers.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "gui/widgets/groupedlist.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using TestSupport::RecordedCommand;
using TestSupport::RecordingDialog;

namespace {

Common::U32String u(const char *s) {
	return Common::U32String(s);
}

Common::U32StringArray strings(std::initializer_list<const char *> items) {
	Common::U32StringArray out;
	for (const char *s : items)
		out.push_back(u(s));
	return out;
}

// Members are built in the order written and destroyed in reverse, so the GUI rig stands before
// the dialog and outlasts it. The dialog still has to be closed by hand in the destructor.
struct GroupRig {
	TestSupport::GuiRig rig;
	RecordingDialog dialog{0, 0, 400, 400};
	GUI::GroupedListWidget *list;

	GroupRig() {
		dialog.open();
		list = new GUI::GroupedListWidget(&dialog, 10, 10, 200, 300);
		list->setTarget(&dialog);
		list->setNumberingMode(-1);
		list->reflowLayout();
		dialog.setFocusWidget(list);
	}
	~GroupRig() {
		dialog.close();
		// ConfMan outlives the rig, so folds saved by one test would otherwise be loaded by the
		// next.
		ConfMan.removeKey("group_engine", Common::ConfigManager::kApplicationDomain);
	}
	// Entries e0.. with these group names.
	void group(std::initializer_list<const char *> names) {
		Common::U32StringArray entries, values;
		int i = 0;
		for (const char *n : names) {
			entries.push_back(Common::U32String(Common::String::format("e%d", i++)));
			values.push_back(u(n));
		}
		// The values are matched to the entries by position, so the list is set first, then one
		// value per entry, and grouping comes last because it needs both.
		list->setList(entries);
		list->setAttributeValues(values);
		list->groupByAttribute();
	}
	std::vector<std::string> rows() const {
		std::vector<std::string> out;
		for (int i = 0; i < list->getVisibleCount(); ++i)
			out.push_back(list->getVisibleText(i).encode().c_str());
		return out;
	}
	// The middle of a row, in dialog coordinates.
	int rowY(int row) const {
		// Scans down from the top of the list, so the first hit is the row's top pixel; half a row
		// more gives its middle. The 10 is the list's own offset in the dialog, and -1 means the
		// row is not on display.
		for (int y = 0; y < list->getHeight(); ++y)
			if (list->findItem(50, y) == row)
				return 10 + y + list->getRowHeight() / 2;
		return -1;
	}
	void click(int row, int clicks = 1) {
		dialog.handleMouseDown(60, rowY(row), 1, clicks);
		dialog.handleMouseUp(60, rowY(row), 1, clicks);
	}
};

TEST(GroupedListTest, WithoutValuesOneHeaderHoldsEverything) {
	GroupRig r;
	r.list->setGroupHeaderFormat(u("["), u("]"));
	r.list->setList(strings({"one", "two"}));
	EXPECT_THAT(r.rows(), ElementsAre("[ALL]", "one", "two"));
	EXPECT_FALSE(r.list->isItemSelectable(0));
	EXPECT_EQ(r.list->findSelectableItem(0), 0);
}

// Groups are kept apart by the raw name and headers show it in upper case, so "A" and "a" give two
// headers reading A. Bytes decide the order: 'A' is 65, 'a' 97, 'b' 98. Inside a group the entries
// keep their list order, e0 before e4.
TEST(GroupedListTest, GroupsSortByteWiseWithTheUnnamedLast) {
	GroupRig r;
	r.group({"b", "A", "", "a", "b"});
	EXPECT_THAT(r.rows(), ElementsAre("A", "e1", "A", "e3", "B", "e0", "e4", "", "e2"));
}

TEST(GroupedListTest, ClickingAHeaderFoldsTheGroupAndDropsItsSelection) {
	GroupRig r;
	r.group({"x", "x", "y"});
	// The rows are X, e0, e1, Y, e2. Clicks go by row, while getSelected() answers with the
	// entry's index, so row 2 gives 1.
	r.click(2); // e1
	ASSERT_EQ(r.list->getSelected(), 1);
	r.dialog.commands.clear();
	r.click(0);
	EXPECT_THAT(r.rows(), ElementsAre("X", "Y", "e2"));
	EXPECT_EQ(r.list->getSelected(), -1);
	EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{GUI::kListCmdSelectionChanged, (uint32)-1}));
	// A selection outside the group follows its row.
	r.click(2);
	// Opening X again puts e0 and e1 back above Y, so e2 moves from row 2 to row 4 while its entry
	// index stays 2.
	r.click(0);
	EXPECT_EQ(r.list->getSelected(), 2);
	EXPECT_TRUE(r.list->isItemSelected(4));
	// A double click on a header only folds it.
	r.dialog.commands.clear();
	r.click(0, 2);
	EXPECT_THAT(r.rows(), ElementsAre("X", "Y", "e2"));
	for (const RecordedCommand &c : r.dialog.commands)
		EXPECT_NE(c.cmd, GUI::kListCmdDoubleClicked);
}

TEST(GroupedListTest, FoldedGroupsAreSavedAndLoaded) {
	GroupRig r;
	r.group({"A", "", "B"});
	r.list->toggleGroup(0);
	// Groups are numbered by first appearance, not by their sorted place: 1 is the unnamed group
	// here, although it is shown last. It is saved under the word "unnamed".
	r.list->toggleGroup(1);
	r.list->saveClosedGroups(u("engine"));
	EXPECT_EQ(ConfMan.get("group_engine", Common::ConfigManager::kApplicationDomain), "A unnamed ");
	// Grouping anew opens all groups: three headers and three entries make 6 rows.
	r.list->groupByAttribute();
	EXPECT_EQ(r.list->getVisibleCount(), 6);
	// Repeated blanks and tabs separate names just as one space does, and a name that no group
	// bears is passed over.
	ConfMan.set("group_engine", "A  unnamed\tnothing", Common::ConfigManager::kApplicationDomain);
	r.list->loadClosedGroups(u("engine"));
	EXPECT_THAT(r.rows(), ElementsAre("A", "B", "e2", ""));
	// No key: everything stays as it is.
	r.list->loadClosedGroups(u("year"));
	EXPECT_EQ(r.list->getVisibleCount(), 4);
}

TEST(GroupedListTest, AFilterIsFlatAndClearingItBringsTheFoldsBack) {
	GroupRig r;
	r.group({"A", "B", "B"});
	r.list->toggleGroup(0);
	r.list->setFilter(u("e"));
	EXPECT_THAT(r.rows(), ElementsAre("e0", "e1", "e2"));
	r.list->setSelected(0);
	EXPECT_EQ(r.list->getSelected(), 0);
	// The flat view let e0 be selected although its group is folded. With the filter gone the fold
	// hides e0 again, so the selection has to go too.
	r.list->setFilter(Common::U32String());
	EXPECT_THAT(r.rows(), ElementsAre("A", "B", "e1", "e2"));
	EXPECT_EQ(r.list->getSelected(), -1);
}

TEST(GroupedListTest, DownPassesOverAHeader) {
	GroupRig r;
	r.group({"A", "B"});
	r.list->setSelected(0); // row 1
	// The rows are A, e0, B, e1: from row 1 the key skips the header in row 2 and lands on row 3,
	// which is entry 1.
	r.list->handleKeyDown(Common::KeyState(Common::KEYCODE_DOWN));
	EXPECT_EQ(r.list->getSelected(), 1);
	EXPECT_TRUE(r.list->isItemSelected(3));
	// Return activates instead of editing.
	r.dialog.commands.clear();
	r.list->handleKeyDown(Common::KeyState(Common::KEYCODE_RETURN, 13));
	// The command carries the row, 3, and not the entry index, 1.
	EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{GUI::kListCmdActivated, 3}));
}

TEST(GroupedListTest, AWrongCountOfValuesGroupsNothing) {
	GroupRig r;
	r.list->setList(strings({"one", "two"}));
	r.list->setAttributeValues(strings({"x"}));
	// One value cannot be matched to two entries, so grouping warns and leaves the rows under the
	// single header that setList() made.
	r.list->groupByAttribute();
	EXPECT_EQ(r.rig.warningsContaining("1 values for 2 entries"), 1);
	EXPECT_THAT(r.rows(), ElementsAre("ALL", "one", "two"));
}

} // namespace
