/*
 * Draws one picture of the theme's widgets in many states, by calling the theme engine directly
 * and creating no widgets. A list of items is built first, each with a cell count and a function
 * that draws into a given rectangle. The drawing routine then derives the grid from the total of
 * cells, places the items from left to right and top to bottom, and adds a column of scroll bars
 * at the right. The order in which items are added is therefore their order on the sheet.
 */
#include "test/gui/sheet/widget_sheet.h"

#include "gui/theme-engine.h"

#include <functional>
#include <vector>

namespace TestSupport {

namespace {

using GUI::ThemeEngine;

// Also the largest span an item may have, since an item never continues on the next row.
const int kColumns = 5;

Common::U32String text(const char *s) {
	return Common::U32String(s);
}

// One picture of the sheet: the cells it spans and how it draws into them.
struct Item {
	// The cells are side by side in one row; the rectangle passed to draw covers them all, less
	// the margin.
	int span;
	std::function<void(ThemeEngine &, const Common::Rect &)> draw;
};

// The drawing functions run after this one has returned, so they capture by value, which copies
// the state arrays too. A capture by reference would point at dead locals.
std::vector<Item> sheetItems() {
	std::vector<Item> items;
	auto add = [&](std::function<void(ThemeEngine &, const Common::Rect &)> draw, int span = 1) {
		items.push_back(Item{span, draw});
	};
	// Runs parallel to kStateNames, so the two must keep the same order. Loops that stop at 3
	// leave out the pressed state.
	const ThemeEngine::WidgetStateInfo kStates[] = {ThemeEngine::kStateDisabled, ThemeEngine::kStateEnabled,
	                                                ThemeEngine::kStateHighlight, ThemeEngine::kStatePressed};
	const char *const kStateNames[] = {"Off", "Idle", "Hover", "Press"};

	for (int i = 0; i < 4; ++i)
		add([=](ThemeEngine &e, const Common::Rect &r) { e.drawButton(r, text(kStateNames[i]), kStates[i]); });

	// Drop-down buttons: each state with the pointer nowhere, on the button, on the arrow.
	struct DropDown {
		ThemeEngine::WidgetStateInfo state;
		bool inButton, inDropdown;
	};
	const DropDown kDropDowns[] = {
	    {ThemeEngine::kStateEnabled, false, false},  {ThemeEngine::kStateHighlight, true, false},
	    {ThemeEngine::kStateHighlight, false, true}, {ThemeEngine::kStatePressed, true, false},
	    {ThemeEngine::kStatePressed, false, true},   {ThemeEngine::kStateDisabled, false, false},
	};
	for (bool rtl : {false, true})
		for (const DropDown &d : kDropDowns)
			add([=](ThemeEngine &e, const Common::Rect &r) {
				// The arrow part grows with the cell: a height of 26 makes it 30 wide.
				e.drawDropDownButton(r, (uint32)(r.height() + 4), text("Menu"), d.state, d.inButton, d.inDropdown, rtl);
			});

	// Check boxes and radio buttons: unchecked and checked, enabled and disabled, then the
	// right-to-left and the other forms.
	for (int i = 0; i < 4; ++i) {
		// The low bit of i gives the check mark and the upper half the disabled state: i = 2 is
		// unchecked and disabled, i = 3 checked and disabled.
		const bool checked = i % 2 == 1;
		const ThemeEngine::WidgetStateInfo state = i < 2 ? ThemeEngine::kStateEnabled : ThemeEngine::kStateDisabled;
		add([=](ThemeEngine &e, const Common::Rect &r) { e.drawCheckbox(r, 4, text("Box"), checked, state); });
	}
	add([](ThemeEngine &e, const Common::Rect &r) {
		e.drawCheckbox(r, 4, text("Rtl"), true, ThemeEngine::kStateEnabled, false, true);
	});
	add([](ThemeEngine &e, const Common::Rect &r) {
		e.drawCheckbox(r, 4, text("Override"), false, ThemeEngine::kStateEnabled, true);
	});
	for (int i = 0; i < 4; ++i) {
		const bool checked = i % 2 == 1;
		const ThemeEngine::WidgetStateInfo state = i < 2 ? ThemeEngine::kStateEnabled : ThemeEngine::kStateDisabled;
		add([=](ThemeEngine &e, const Common::Rect &r) { e.drawRadiobutton(r, 4, text("Dot"), checked, state); });
	}
	add([](ThemeEngine &e, const Common::Rect &r) {
		e.drawRadiobutton(r, 4, text("Rtl"), true, ThemeEngine::kStateEnabled, true);
	});
	add([](ThemeEngine &e, const Common::Rect &r) {
		e.drawRadiobutton(r, 4, text("Lit"), false, ThemeEngine::kStateHighlight);
	});

	// Sliders half full on their background, and pop-ups, in both directions.
	for (int i = 0; i < 4; ++i)
		add([=](ThemeEngine &e, const Common::Rect &r) {
			e.drawWidgetBackground(r, ThemeEngine::kWidgetBackgroundSlider);
			// The first three are half full in the states disabled, enabled and highlighted. The
			// fourth is the right-to-left one, enabled and a third full: at a width of 120 the
			// fills are 60 and 40.
			e.drawSlider(r, r.width() / (i == 3 ? 3 : 2), i == 3 ? ThemeEngine::kStateEnabled : kStates[i], i == 3);
		});
	for (bool rtl : {false, true})
		for (int i = 0; i < 3; ++i)
			add([=](ThemeEngine &e, const Common::Rect &r) {
				e.drawPopUpWidget(r, text("Choice"), 0, kStates[i], rtl);
			});

	// Tabs, the middle one active, on a row each way.
	for (bool rtl : {false, true})
		add(
		    [=](ThemeEngine &e, const Common::Rect &r) {
			    Common::Array<int> widths;
			    Common::Array<Common::U32String> tabs;
			    for (const char *name : {"One", "Two", "Three"}) {
				    // Three tabs of a quarter each leave the last quarter of the row empty. Widths
				    // and names are filled together, so index 1 in the call below is "Two".
				    widths.push_back(r.width() / 4);
				    tabs.push_back(text(name));
			    }
			    e.drawTab(r, r.height(), widths, tabs, 1, rtl, Graphics::kTextAlignVTop);
		    },
		    kColumns);

	// Texts: the three colours in their states, the two inversions and a cut line.
	const ThemeEngine::FontColor kColors[] = {ThemeEngine::kFontColorNormal, ThemeEngine::kFontColorAlternate,
	                                          ThemeEngine::kFontColorOverride};
	// Three colours in three states make nine cells.
	for (ThemeEngine::FontColor color : kColors)
		for (int s = 0; s < 3; ++s)
			add([=](ThemeEngine &e, const Common::Rect &r) {
				e.drawText(r, text(kStateNames[s]), kStates[s], Graphics::kTextAlignLeft,
				           ThemeEngine::kTextInversionNone, 0, false, ThemeEngine::kFontStyleDefault, color);
			});
	add([](ThemeEngine &e, const Common::Rect &r) {
		e.drawText(r, text("Selected"), ThemeEngine::kStateEnabled, Graphics::kTextAlignCenter,
		           ThemeEngine::kTextInversion, 0, false);
	});
	add([](ThemeEngine &e, const Common::Rect &r) {
		e.drawText(r, text("Focused"), ThemeEngine::kStateEnabled, Graphics::kTextAlignCenter,
		           ThemeEngine::kTextInversionFocus, 0, false);
	});
	add([](ThemeEngine &e, const Common::Rect &r) {
		// The text has to be wider than its cell for the cut to show; the true in this call asks
		// for the ellipsis.
		e.drawText(r, text("A long line cut with an ellipsis"), ThemeEngine::kStateEnabled, Graphics::kTextAlignLeft,
		           ThemeEngine::kTextInversionNone, 0, true, ThemeEngine::kFontStyleNormal);
	});

	add([](ThemeEngine &e, const Common::Rect &r) {
		// A bar two pixels wide, set in four from the left edge, over the full height of the cell.
		e.drawCaret(Common::Rect(r.left + 4, r.top, r.left + 6, r.bottom), false);
	});
	add([](ThemeEngine &e, const Common::Rect &r) { e.drawLineSeparator(r); });

	const ThemeEngine::WidgetBackground kBackgrounds[] = {
	    ThemeEngine::kWidgetBackgroundPlain,       ThemeEngine::kWidgetBackgroundBorder,
	    ThemeEngine::kWidgetBackgroundBorderSmall, ThemeEngine::kWidgetBackgroundEditText,
	    ThemeEngine::kThumbnailBackground,         ThemeEngine::kGridItemBackground,
	    ThemeEngine::kGridItemHighlight,
	};
	for (ThemeEngine::WidgetBackground b : kBackgrounds)
		add([=](ThemeEngine &e, const Common::Rect &r) { e.drawWidgetBackground(r, b); });
	// (The main dialog's background fills the whole surface: it is the sheet's own.)
	const ThemeEngine::DialogBackground kDialogs[] = {
	    ThemeEngine::kDialogBackgroundDefault, ThemeEngine::kDialogBackgroundSpecial,
	    ThemeEngine::kDialogBackgroundPlain, ThemeEngine::kDialogBackgroundTooltip};
	for (ThemeEngine::DialogBackground d : kDialogs)
		add([=](ThemeEngine &e, const Common::Rect &r) { e.drawDialogBackground(r, d); });
	return items;
}

} // namespace

void drawWidgetSheet(ThemeEngine &e, const Common::Rect &area) {
	const std::vector<Item> items = sheetItems();
	int cells = 0;
	for (const Item &item : items)
		cells += item.span;
	// Rounds up, so a partly filled row counts. The items now take 73 cells: (73 + 4) / 5 = 15
	// rows. Cells skipped by wrapping are not in the sum: the two skipped before the first tab row
	// bring the end to 75, which fills the 15 rows exactly.
	const int rows = (cells + kColumns - 1) / kColumns;

	// The right fifth holds the scroll bars; the rest is a grid of cells.
	const int barsW = area.width() / 5;
	// Whole pixels only: an area of 640 by 480 gives 128 for the bars, cells of 512 / 5 = 102 by
	// 480 / 15 = 32, and an inset of 3.
	const int cellW = (area.width() - barsW) / kColumns;
	const int cellH = area.height() / rows;
	const int inset = cellH >= 24 ? 3 : 1;

	// Painted first, as everything else is drawn on top of it.
	e.drawDialogBackground(area, ThemeEngine::kDialogBackgroundMain);
	int at = 0;
	for (const Item &item : items) {
		// An item that would cross the right edge moves to the start of the next row. The first
		// tab row comes at cell 38, column 3, and 3 + 5 > 5, so it moves on by 2 to cell 40.
		if (at % kColumns + item.span > kColumns)
			at += kColumns - at % kColumns;
		const int x = area.left + (at % kColumns) * cellW, y = area.top + (at / kColumns) * cellH;
		item.draw(e, Common::Rect(x + inset, y + inset, x + item.span * cellW - inset, y + cellH - inset));
		at += item.span;
	}

	// Scroll bars: no part, the up button, the down button and the handle lit.
	const ThemeEngine::ScrollbarState kBars[] = {ThemeEngine::kScrollbarStateNo, ThemeEngine::kScrollbarStateUp,
	                                             ThemeEngine::kScrollbarStateDown, ThemeEngine::kScrollbarStateSlider};
	const int barW = barsW / 4;
	for (int i = 0; i < 4; ++i) {
		// The bars start where the grid really ends and not at area.width() - barsW: in the 640
		// example at 510, then every 32 pixels.
		const int x = area.left + kColumns * cellW + i * barW;
		// The lower end follows the rows and not the area, so the bars stop level with the last
		// row when the height does not divide evenly.
		const Common::Rect bar(x + inset, area.top + inset, x + barW - inset, area.top + rows * cellH - inset);
		// The handle starts a third of the way down and is a quarter of the bar high, so it
		// touches neither end: 158 and 118 for a bar of 474.
		e.drawScrollbar(bar, bar.height() / 3, bar.height() / 4, kBars[i]);
	}
}

} // namespace TestSupport
