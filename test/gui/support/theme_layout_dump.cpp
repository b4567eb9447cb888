/*
 * Turns a resolved layout tree into one line of text. dumpDialogLayout writes the dialog's head
 * and passes each child to dumpLayoutNode, which picks a form by layout type and calls itself for
 * the children of stacked layouts. Nothing in the tree is changed. The tests compare the result
 * character by character with what resolveNotation builds, so a change of blanks, punctuation or
 * value order has to be made on both sides.
 */
#include "gui/support/theme_layout_dump.h"

namespace TestSupport {

namespace {

const char *alignName(Graphics::TextAlign align) {
	switch (align) {
		case Graphics::kTextAlignStart:
			return "start";
		case Graphics::kTextAlignLeft:
			return "left";
		case Graphics::kTextAlignCenter:
			return "center";
		case Graphics::kTextAlignEnd:
			return "end";
		case Graphics::kTextAlignRight:
			return "right";
		default:
			return "invalid";
	}
}

// Start shares the default branch, so a value outside the enumeration also reads "start", unlike
// in alignName, which answers "invalid".
const char *itemAlignName(GUI::ThemeLayout::ItemAlign align) {
	switch (align) {
		case GUI::ThemeLayout::kItemAlignCenter:
			return "center";
		case GUI::ThemeLayout::kItemAlignEnd:
			return "end";
		case GUI::ThemeLayout::kItemAlignStretch:
			return "stretch";
		default:
			return "start";
	}
}

// The size the theme asks for, not the one a reflow gives: an unset size stays -1 and reads
// "-1x-1".
std::string size(const GUI::ThemeLayout &node) {
	return std::to_string(node.getDefaultWidth()) + "x" + std::to_string(node.getDefaultHeight());
}

} // namespace

std::string dumpLayoutNode(const GUI::ThemeLayout &node) {
	using GUI::ThemeLayout;
	switch (node.getLayoutType()) {
		case ThemeLayout::kLayoutVertical:
		case ThemeLayout::kLayoutHorizontal: {
			// The cast is unchecked and rests on the two case labels above.
			const auto &stacked = static_cast<const GUI::ThemeLayoutStacked &>(node);
			const Common::Rect &pad = node.getPadding();
			// In the theme's order: left, right, top, bottom.
			std::string out = node.getLayoutType() == ThemeLayout::kLayoutVertical ? "V" : "H";
			out += "[sp " + std::to_string(stacked.getSpacing()) + "; pad " + std::to_string(pad.left) + "," +
			       std::to_string(pad.right) + "," + std::to_string(pad.top) + "," + std::to_string(pad.bottom) + "; " +
			       itemAlignName(stacked.getItemAlign()) + "](";
			const auto &children = node.getChildren();
			for (uint i = 0; i < children.size(); ++i)
				out += (i ? ", " : "") + dumpLayoutNode(*children[i]);
			return out + ")";
		}
		case ThemeLayout::kLayoutWidget:
			return std::string("W ") + node.getName() + " " + size(node) + " " + alignName(node.getTextHAlign()) +
			       (node.getRTL() ? " rtl=yes" : " rtl=no");
		case ThemeLayout::kLayoutTabWidget:
			return std::string("T ") + node.getName() + " " + size(node) + " " + alignName(node.getTextHAlign());
		case ThemeLayout::kLayoutScrollContainerWidget:
			return std::string("C ") + node.getName() + " " + size(node) + " " + alignName(node.getTextHAlign());
		case ThemeLayout::kLayoutSpacing:
			// A spacer's size runs along its parent.
			return "S " + std::to_string(node.getParent() &&
			                                     node.getParent()->getLayoutType() == ThemeLayout::kLayoutHorizontal
			                                 ? node.getDefaultWidth()
			                                 : node.getDefaultHeight());
		// A main layout nested in a tree ends here too.
		default:
			return "?";
	}
}

std::string dumpDialogLayout(const GUI::ThemeLayout &node) {
	// The node must be a dialog's root; a node of another type makes this cast undefined.
	const auto &main = static_cast<const GUI::ThemeLayoutMain &>(node);
	std::string out = "dialog " + std::string(main.getOverlays().c_str()) + " inset " +
	                  std::to_string(main.getInset()) + " size " + size(main) + " |";
	for (const GUI::ThemeLayout *child : main.getChildren())
		out += " " + dumpLayoutNode(*child);
	return out;
}

} // namespace TestSupport
