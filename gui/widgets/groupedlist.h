#ifndef GUI_WIDGETS_GROUPEDLIST_H
#define GUI_WIDGETS_GROUPEDLIST_H

// The list with its entries in groups of one attribute value each: a header row with a fold
// indicator before each group's entries, a click on a header folds or unfolds it, and the
// folded groups are kept in the configuration per attribute. A filter shows a flat list.
// Entries are not edited in place.

#include "common/hash-str.h"
#include "gui/widgets/list.h"

namespace GUI {

// The folded groups of a grouping live in the application domain under "group_" + the
// grouping's name: the values separated by blanks, "unnamed" for the empty one. Values map
// to group numbers through the index, and a group is folded when its flag is false.
void storeFoldedGroups(const Common::U32String &groupName, const Common::U32StringArray &values,
                       const Common::HashMap<Common::String, int> &index, const Common::Array<bool> &expanded);
// false, and nothing folded, when nothing is stored; words that name no group are skipped.
bool loadFoldedGroups(const Common::U32String &groupName, const Common::HashMap<Common::String, int> &index,
                      Common::Array<bool> &expanded);

class GroupedListWidget : public ListWidget {
public:
	GroupedListWidget(GuiObject *boss, const Common::String &name,
	                  const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0);
	GroupedListWidget(GuiObject *boss, int x, int y, int w, int h,
	                  const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0);

	void setList(const Common::U32StringArray &list) override;
	// One value per entry, or none; it takes effect at the next groupByAttribute.
	void setAttributeValues(const Common::U32StringArray &values);
	void setMetadataNames(const Common::StringMap &names) { _metadataNames = names; }
	void setGroupHeaderFormat(const Common::U32String &prefix, const Common::U32String &suffix) {
		_groupHeaderPrefix = prefix;
		_groupHeaderSuffix = suffix;
	}
	void setGroupsVisibility(bool on) { _groupsVisible = on; }
	void groupByAttribute();
	void sortGroups();
	void toggleGroup(int groupId);
	void saveClosedGroups(const Common::U32String &groupName);
	void loadClosedGroups(const Common::U32String &groupName);
	void setFilter(const Common::U32String &filter, bool redraw = true) override;
	// The data index of the selectable row nearest to a position, -1 none.
	int findSelectableItem(int pos) const;
	void setSelectedItems(const Common::Array<bool> &marks);
	int getGroupCount() const { return (int)_groupHeaders.size(); }
	bool isGroupHeader(int pos) const { return pos >= 0 && pos < (int)_indexMap.size() && _indexMap[pos] < -1; }

	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void startEditMode() override;
	bool isItemSelectable(int item) const override;

protected:
	void drawRow(int pos, int y) override;
	void clickRow(int item) override;

private:
	void init();

	Common::HashMap<Common::String, int> _groupValueIndex; // UTF-8 name -> group number
	Common::Array<bool> _groupExpanded;
	Common::U32String _groupHeaderPrefix, _groupHeaderSuffix;
	Common::U32StringArray _groupHeaders;
	Common::U32StringArray _attributeValues;
	Common::StringMap _metadataNames;
	Common::Array<Common::Array<int>> _itemsOfGroup;
	bool _groupsVisible;
};

} // namespace GUI

#endif
