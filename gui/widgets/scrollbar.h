#ifndef GUI_WIDGETS_SCROLLBAR_H
#define GUI_WIDGETS_SCROLLBAR_H

// The vertical scroll bar of lists, grids, text and scroll containers. It knows only three
// numbers its owner sets (total entries, entries per page, first visible entry) and reports
// every change of the first visible entry with 'SETP' and the new position.

#include "gui/widget.h"

namespace GUI {

constexpr uint32 kSetPositionCmd = fourCC("SETP");

class ScrollBarWidget : public Widget, public CommandSender {
public:
	enum Part {
		kNoPart = 0,
		kUpArrowPart = 1,
		kDownArrowPart = 2,
		kSliderPart = 3,  // the handle
		kPageUpPart = 4,  // track above the handle
		kPageDownPart = 5 // track below it
	};

	ScrollBarWidget(GuiObject *boss, int x, int y, int w, int h);

	void handleMouseWheel(int x, int y, int direction) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseEntered(int button) override;
	void handleMouseLeft(int button) override;
	void handleMouseMoved(int x, int y, int button) override;
	void handleTickle() override;

	// The owner sets the four numbers below, then calls this.
	void recalc();
	// Clamps the position; a change redraws and sends 'SETP'.
	void checkBounds(int oldPos);

	Part _part;
	int _sliderHeight;
	int _sliderPos;
	Part _draggingPart;
	int _sliderDeltaMouseDownPos;
	uint32 _repeatTimer; // 0: no repeat

	int _numEntries;
	int _entriesPerPage;
	int _currentPos;
	int _singleStep;

protected:
	void drawWidget() override;

private:
	// The arrow boxes are the width plus one pixel high.
	int arrowHeight() const { return _w + 1; }
	Part partAt(int y) const;
};

} // namespace GUI

#endif
