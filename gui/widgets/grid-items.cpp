/*
 * Draws one grid entry per cell and pops up a tray of buttons under a clicked one. A cell keeps no
 * click state: it passes mouse events to the grid in grid coordinates, and the grid calls
 * handleClick() back once a release proves to be a click. That updates the shared selection and
 * sends kItemClicked to the grid, which opens the tray. The tray closes itself before it reports
 * the chosen command with its entry's id.
 */
#include "common/system.h"
#include "common/translation.h"
#include "gui/gui-manager.h"
#include "gui/widgets/grid.h"

namespace GUI {

// --- the cell ---

GridItemWidget::GridItemWidget(GridWidget *grid)
    : ContainerWidget(grid, 0, 0, 0, 0), CommandSender(grid), _thumbAlpha(Graphics::ALPHA_OPAQUE),
      _activeEntry(nullptr), _grid(grid), _isHighlighted(false) {
	setFlags(kWidgetEnabled | kWidgetClearBackground | kWidgetTracksMouse);
}

// The old picture is dropped first because cells are reused for other entries. The grid must have
// run reloadThumbnails() for this entry before, since looking up an unknown path adds an empty
// surface that later counts as already loaded.
void GridItemWidget::updateThumb() {
	_thumbGfx.reset();
	if (_activeEntry && !_activeEntry->thumbPath.empty())
		_thumbGfx = _grid->_loadedSurfaces[_activeEntry->thumbPath];
	if (_thumbGfx)
		_thumbAlpha = _thumbGfx->rawSurface().detectAlpha();
}

void GridItemWidget::update() {
	if (!_activeEntry)
		return;
	updateThumb();
	setTooltip(_activeEntry->description.decode());
	markAsDirty();
}

void GridItemWidget::move(int dx, int dy) {
	setPos(_x + dx, _y + dy);
}

// The cell's own position is added to get grid coordinates: a press at (5, 10) in a cell at (120,
// 80) reaches the grid as (125, 90).
void GridItemWidget::handleMouseDown(int x, int y, int button, int clickCount) {
	_grid->handleMouseDown(x + _x, y + _y, button, clickCount);
}

void GridItemWidget::handleMouseUp(int x, int y, int button, int clickCount) {
	_grid->handleMouseUp(x + _x, y + _y, button, clickCount);
}

void GridItemWidget::handleMouseMoved(int x, int y, int button) {
	// A move can come without an enter event, for instance after the wheel cleared the highlight,
	// and handleClick() ignores an entry whose cell is not highlighted.
	if (!_isHighlighted)
		handleMouseEntered(button);
	_grid->handleMouseMoved(x + _x, y + _y, button);
}

void GridItemWidget::handleMouseEntered(int) {
	if (_isHighlighted)
		return;
	_isHighlighted = true;
	_grid->_hoveredItem = this;
	markAsDirty();
}

void GridItemWidget::handleMouseLeft(int) {
	if (!_isHighlighted)
		return;
	_isHighlighted = false;
	// Another cell may have been entered before this one is left; its claim on _hoveredItem must
	// stay.
	if (_grid->_hoveredItem == this)
		_grid->_hoveredItem = nullptr;
	markAsDirty();
}

// The coordinates go on untranslated because the grid's wheel handler does not use them. The
// highlight is dropped as scrolling puts other content under the pointer; the next move sets it
// again.
void GridItemWidget::handleMouseWheel(int x, int y, int direction) {
	_grid->handleMouseWheel(x, y, direction);
	_isHighlighted = false;
}

void GridItemWidget::handleClick() {
	if (!_activeEntry)
		return;
	GridWidget &g = *_grid;
	if (_activeEntry->isHeader) {
		// With no selected entry, the reflow in toggleGroup() does not scroll away to an old
		// selection.
		g._selectedEntry = nullptr;
		g.toggleGroup(_activeEntry->entryID);
		// toggleGroup() reflows the grid, which deletes its cells, this one included, so no member
		// may be touched after it.
		return;
	}
	if (!_isHighlighted || !isVisible())
		return;
	g._selectedEntry = _activeEntry;
	const int id = _activeEntry->entryID;
	// Without multi-selection the modifiers read as 0, and a click takes the last branch and
	// replaces the marks.
	const int mods = g._multiSelectEnabled ? g_system->getEventManager()->getModifierState() : 0;
	if (mods & Common::KBD_CTRL) {
		if (id >= 0 && g.isMarkedSelected(id)) {
			g.markSelected(id, false);
		} else {
			g.markSelected(id, true);
			g._lastSelectedEntryID = id;
		}
	} else if ((mods & Common::KBD_SHIFT) && g._lastSelectedEntryID >= 0) {
		// Positions count the listed entries without headers and are -1 for one that is not
		// listed. With the last click at position 2 and this one at 5, positions 2 to 5 are marked
		// on top of the marks already there.
		const int from = g.getVisualPos(g._lastSelectedEntryID), to = g.getVisualPos(id);
		if (from >= 0 && to >= 0)
			g.selectRange(from, to);
		g._lastSelectedEntryID = id;
	} else {
		g.clearSelection();
		g.markSelected(id, true);
		g._lastSelectedEntryID = id;
	}
	// The receiver is the grid itself, whose handler scrolls the entry into view and runs the tray
	// modally before this call returns.
	sendCommand(kItemClicked, (uint32)id);
}

void GridItemWidget::drawWidget() {
	if (!_activeEntry)
		return;
	ThemeEngine *theme = g_gui.theme();
	const GridWidget &g = *_grid;
	const int x = _x, y = _y, w = _w, h = _h;
	if (_activeEntry->isHeader) {
		// The fold indicator is a square as wide as the column gap, but no larger than the header;
		// the title starts right after it.
		const int s = MIN<int>(g._itemXGap, MIN(w, h));
		bool open = true;
		if (_activeEntry->entryID >= 0 && _activeEntry->entryID < (int)g._groupExpanded.size())
			open = g._groupExpanded[_activeEntry->entryID];
		theme->drawFoldIndicator(Common::Rect(x, y, x + s, y + s), open);
		theme->drawText(Common::Rect(x + s, y, x + w, y + h), _activeEntry->title.decode(), ThemeEngine::kStateEnabled,
		                Graphics::kTextAlignLeft, ThemeEngine::kTextInversionFocus, h, false,
		                ThemeEngine::kFontStyleDefault, ThemeEngine::kFontColorNormal, true);
		return;
	}

	const int t = g._thumbnailWidth, th = g._thumbnailHeight;
	const int fh = theme->getFontHeight(ThemeEngine::kFontStyleDefault);
	Common::Array<Common::U32String> lines;
	theme->getFont(ThemeEngine::kFontStyleDefault)->wordWrapText(_activeEntry->title.decode(), t, lines, 0, 2);

	// The plain background reaches twice as far as the highlight, so it also paints over an
	// earlier one: with gaps of 12 the highlight extends 4 pixels and the background 8.
	const int a = g._itemXGap / 3, d = g._itemYGap / 3;
	if (g.isMarkedSelected(_activeEntry->entryID) || (_isHighlighted && !g._isMouseDown))
		theme->drawWidgetBackground(Common::Rect(x - a, y - d, x + w + a, y + h + d), ThemeEngine::kGridItemHighlight);
	else
		theme->drawWidgetBackground(Common::Rect(x - 2 * a, y - 2 * d, x + w + 2 * a, y + h + 2 * d),
		                            ThemeEngine::kGridItemBackground);
	theme->drawWidgetBackground(Common::Rect(x, y, x + t, y + th), ThemeEngine::kThumbnailBackground);

	if (_thumbGfx) {
		theme->drawSurface(Common::Point(x + g._thumbnailMargin, y + g._thumbnailMargin), *_thumbGfx, _thumbAlpha);
	} else {
		// Without a picture the title is centred in the thumbnail box. For a box of 100 and a font
		// height of 14, six lines of 16 fit; two lines start at (100 - 32) / 2 = 34.
		const int n = MIN<int>(lines.size(), th / (fh + 2));
		const int offset = (th - n * (fh + 2)) / 2;
		for (int i = 0; i < n; ++i) {
			const int top = y + offset + i * (fh + 2);
			theme->drawText(Common::Rect(x, top, x + t, top + fh + 2), lines[i], ThemeEngine::kStateEnabled,
			                Graphics::kTextAlignCenter, ThemeEngine::kTextInversionNone, 0, true,
			                ThemeEngine::kFontStyleNormal, ThemeEngine::kFontColorAlternate, false);
		}
	}

	GridWidget &grid = *_grid;
	Graphics::AlphaType alpha;
	if (SharedSurface p = grid.getPlatformIcon(_activeEntry->platform, alpha))
		theme->drawSurface(Common::Point(x + t - p->w, y + th - p->h), *p, alpha);
	if (SharedSurface f = grid.getLanguageIcon(_activeEntry->language, alpha))
		theme->drawSurface(Common::Point(x + t - t / 5, y + 5), *f, alpha);
	if (SharedSurface e = grid.getExtraIcon(_activeEntry->extra, alpha))
		theme->drawSurface(Common::Point(x, y), *e, alpha);
	// Drawn after the icons so that it covers them too. The title below is not covered and shows
	// an invalid entry by its colour instead.
	if (!_activeEntry->isValid && g._disabledIconOverlay)
		theme->drawSurface(Common::Point(x, y), *g._disabledIconOverlay, Graphics::ALPHA_FULL);

	if (g._isTitlesVisible) {
		// Only two lines have room, so a longer title loses three characters of its second line to
		// the dots: "abcdefgh" becomes "abcde...". This changes lines, so it has to follow the
		// placeholder drawing above.
		if (lines.size() > 2) {
			Common::U32String &second = lines[1];
			for (int i = 0; i < 3 && !second.empty(); ++i)
				second.deleteChar(second.size() - 1);
			second += Common::U32String("...");
		}
		const int n = MIN<int>(2, lines.size());
		for (int i = 0; i < n; ++i) {
			const int top = y + th + i * (fh + 2);
			theme->drawText(
			    Common::Rect(x, top, x + t, top + fh + 2), lines[i], ThemeEngine::kStateEnabled,
			    Graphics::kTextAlignCenter, ThemeEngine::kTextInversionNone, 0, true, ThemeEngine::kFontStyleDefault,
			    _activeEntry->isValid ? ThemeEngine::kFontColorNormal : ThemeEngine::kFontColorAlternate, true);
		}
	}
}

// --- the tray ---

GridItemTray::GridItemTray(GuiObject *boss, int x, int y, int w, int h, int entryID, GridWidget *grid)
    : Dialog(x, y, w, h, false), CommandSender(dynamic_cast<CommandReceiver *>(boss)), _entryID(entryID), _grid(grid),
      _mouseOutside(false) {
	// The buttons sit on a grid of ninths. For 90 by 90, Play covers 10 to 80 across and 10 to 40
	// down; the other two cover 10 to 40 and 50 to 80 across, both 50 to 80 down.
	_playButton = new PicButtonWidget(this, w / 9, h / 9, w / 9 + 2 * (w / 3), h / 3, false, _("Play"), kPlayButtonCmd);
	_loadButton =
	    new PicButtonWidget(this, w / 9, h / 3 + 2 * (h / 9), w / 3, h / 3, false, _("Saves"), kLoadButtonCmd);
	_editButton = new PicButtonWidget(this, w / 3 + 2 * (w / 9), h / 3 + 2 * (h / 9), w / 3, h / 3, false, _("Edit"),
	                                  kEditButtonCmd);
}

void GridItemTray::reflowLayout() {
	// The tray keeps the geometry it was made with.
	_playButton->setGfxFromTheme("button_play.bmp");
	_loadButton->setGfxFromTheme("button_load.bmp");
	_editButton->setGfxFromTheme("button_options.bmp");
}

void GridItemTray::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kPlayButtonCmd:
		case kLoadButtonCmd:
		case kEditButtonCmd:
			// Closing first ends the modal run before the receiver acts. The tray object still
			// exists here, as openTray() deletes it after runModal() returns.
			close();
			sendCommand(cmd, (uint32)_entryID);
			break;
		case kCloseCmd:
			close();
			break;
		default:
			(void)data;
			Dialog::handleCommand(sender, cmd, 0);
	}
}

// The cell above the tray counts as inside: with a cell height of 150 and a tray height of 50, y
// runs from -150 to 50.
bool GridItemTray::isInside(int x, int y) const {
	return x >= 0 && x <= (int)_w && y >= -_grid->_gridItemHeight && y <= (int)_h;
}

void GridItemTray::handleMouseDown(int x, int y, int button, int clickCount) {
	Dialog::handleMouseDown(x, y, button, clickCount);
	if (!isInside(x, y))
		close();
}

void GridItemTray::handleMouseMoved(int x, int y, int button) {
	Dialog::handleMouseMoved(x, y, button);
	if (isInside(x, y)) {
		_mouseOutside = false;
		return;
	}
	// Only the step from inside to outside closes the tray. One that opened with the pointer
	// elsewhere stays until the pointer has been in and leaves again.
	if (!_mouseOutside)
		close();
	_mouseOutside = true;
}

void GridItemTray::receivedFocus(int x, int y) {
	if (x < 0 || y < 0)
		return;
	Dialog::handleMouseMoved(x, y, 0);
	_mouseOutside = x > (int)_w || y > (int)_h || y < -_grid->_gridItemHeight;
}

void GridItemTray::handleMouseUp(int x, int y, int button, int clickCount) {
	Dialog::handleMouseUp(x, y, button, clickCount);
	// A negative y lies above the tray, over the cell, so the second click of a double click on
	// the cell arrives here and not at the grid.
	if (y < 0 && clickCount >= 2) {
		close();
		sendCommand(kItemDoubleClickedCmd, (uint32)_entryID);
	}
}

void GridItemTray::handleMouseWheel(int, int, int) {
	close();
}

} // namespace GUI
