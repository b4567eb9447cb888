/*
 * Declares a verb band built from widgets that mirror the engine's verb slots. Widget holds what
 * they have in common: bounds inside the band, an enabled flag, a redraw mark and a press timer.
 * VerbWidget ties one to a verb slot, and Button and Inventory are its two forms; Inventory
 * forwards events, timers and drawing to its own slots, scroll bar and arrows. The gui binds
 * widgets to verbs on each update and then draws them, and widgets call back into it for the
 * surface, the background, the dirty list and the scroll variable.
 */
#ifndef ENGINES_QUARN_MACGUI_MACGUI_INDY3_H
#define ENGINES_QUARN_MACGUI_MACGUI_INDY3_H

// The Macintosh Last Crusade: the verb and inventory band below the room, the text area above
// it, its fonts, crosshair cursor and dialogs.

#include "common/array.h"
#include "common/hashmap.h"
#include "common/rect.h"
#include "common/str.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "graphics/surface.h"

namespace Quarn {

// Owns the widgets and the text area surface. Drawing goes to the band and shows on the screen
// only after flushDirtyRects().
class MacIndy3Gui : public MacGuiImpl {
public:
	class Widget;
	class VerbWidget;
	class Button;
	class Inventory;

	enum { kBandWidth = 640, kBandHeight = 112, kTextAreaWidth = 448, kTextAreaHeight = 47 };
	// Jiffies a pressed look lasts before its verb runs, and between repeats of a held arrow.
	enum { kPressJiffies = 12, kRepeatJiffies = 18 };

	MacIndy3Gui(QuarnEngine *vm, const Common::Path &resourceFile);
	~MacIndy3Gui() override;

	bool handleMenu(int id, const Common::String &name) override;
	void runAboutDialog() override;
	bool runOpenDialog(int &slot) override;
	bool runSaveDialog(int &slot, Common::String &name) override;
	bool runOptionsDialog() override;
	bool runIqPointsDialog();
	int getNumColors() const override { return 16; }
	const Common::String name() const override { return "Indy"; }
	bool handleEvent(Common::Event event) override;
	void updateMenus() override;
	bool getFontParams(int fontNumber, int &fontId, int &size, int &slant) const override;
	const Graphics::Font *getFontByQuarnId(int id) override;
	bool isVerbGuiActive() const override;
	void reset() override;
	void resetAfterLoad() override;
	void update(int delta) override;
	void setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) override;
	// The surface stays owned by this object, so callers must not free it.
	Graphics::Surface *getTextAreaSurface() override { return &_textArea; }
	void clearTextArea() override;
	void initTextAreaForActor(int actor, byte color) override;
	void printCharToTextArea(int chr, int x, int y, int color) override;

	// What the widgets share.
	void markDirty(const Common::Rect &r);
	void flushDirtyRects();
	void fillBackground(const Common::Rect &r);
	int getInventoryOffsetVar() const;
	void setInventoryOffsetVar(int n);
	// The game shows its verbs in the verb screen this band replaces.
	bool bandAllowed() const;
	Graphics::Surface &band() { return _band; }
	int bandTop() const { return _bandTop; }
	bool bandVisible() const { return _visible; }
	// Gives null for an id without a widget, which callers have to check.
	VerbWidget *widget(int verbId) const;
	// The About box's version line: interface string 11 with string 24 and "5", "1", "6".
	Common::String aboutVersionLine();
	const Common::Array<Common::Rect> &dirtyRects() const { return _dirtyRects; }

private:
	bool syncVerbs(int delta);
	void repeatHeldButton(int delta);
	void redrawWidgets();
	void showBand();
	void hideBand();
	void drawTextAreaChar(const Graphics::Font *font, int chr, int x, int y, int color);
	Common::String verbText(int slot) const;

	bool _visible = false;
	bool _leftButtonDown = false;
	Common::Point _downPoint, _heldPoint;
	// Jiffies until a held button acts again; it counts only while the left button is down.
	int _repeatTimer = 0;
	int _bandTop;
	// A view into either the screen surface or _ownBand, so it is not freed itself.
	Graphics::Surface _band;
	Graphics::Surface _ownBand;           // when the screen is missing or too short for the band
	Common::Array<VerbWidget *> _widgets; // ascending verb id: the first takes overlapping clicks
	Common::HashMap<int, bool> _warnedVerbs;
	// In band coordinates, already clipped; cleared by each flush.
	Common::Array<Common::Rect> _dirtyRects;
	Graphics::Surface _textArea;
};

// Base for whatever is painted in the band. A change marks the widget, and a later draw() paints
// it and clears the mark.
class MacIndy3Gui::Widget : public MacGuiImpl::MacGuiObject {
public:
	Widget(MacIndy3Gui *gui, int x, int y, int w, int h);
	// Virtual because a widget with parts has to pass the mark on to them.
	virtual void markForRedraw(bool redraw) { _redraw = redraw; }
	virtual void reset();
	virtual bool handleEvent(const Common::Event &event) = 0;
	virtual bool handleButtonHeld(const Common::Point & /*pressed*/, const Common::Point & /*held*/) { return false; }
	virtual void tickTimer(int delta);
	virtual void onTimerEnd() {}
	virtual void draw() = 0;
	// Paints background over the bounds; it does not unbind the widget, so a caller that wants it
	// gone resets it as well.
	virtual void undraw();

	void setEnabled(bool enabled);
	bool needsRedraw() const { return _redraw; }
	int timer() const { return _timer; }

protected:
	void beginDraw();
	void drawShadedFrame(const Common::Rect &r, int shadow, int fill);
	void drawRaisedBox(const Common::Rect &r);
	Graphics::Surface &band() const { return _gui->band(); }

	MacIndy3Gui *_gui;
	QuarnEngine *_vm;
	// Above 0 while the pressed look lasts, in jiffies.
	int _timer = 0;
};

// The verb id names the widget for good, while the slot changes with the game's verb table and is
// -1 when unbound.
class MacIndy3Gui::VerbWidget : public MacIndy3Gui::Widget {
public:
	using Widget::Widget;
	void reset() override;
	void undraw() override;
	virtual void bindVerb(int verbSlot);

	int verbId() const { return _verbId; }
	void setVerbId(int id) { _verbId = id; }
	int verbSlot() const { return _verbSlot; }
	bool isStale() const { return _stale; }
	// Set before the verb slots are read and cleared by bindVerb(). A visible widget that keeps
	// the mark is erased.
	void setStale() { _stale = true; }

protected:
	void beginVerbDraw();

	int _verbId = 0;
	int _verbSlot = -1;
	bool _stale = false;
};

// Keeps its own copy of the label so that binding can tell whether the verb's text changed.
class MacIndy3Gui::Button : public MacIndy3Gui::VerbWidget {
public:
	using VerbWidget::VerbWidget;
	void reset() override;
	void bindVerb(int verbSlot) override;
	bool handleEvent(const Common::Event &event) override;
	void onTimerEnd() override;
	void draw() override;
	const Common::String &text() const { return _text; }

private:
	Common::String _text;
};

// One verb widget that shows six objects at a time. It creates its parts in the constructor and
// deletes them in the destructor; the gui's widget list does not hold them.
class MacIndy3Gui::Inventory : public MacIndy3Gui::VerbWidget {
public:
	class Slot;
	class ScrollBar;
	class ScrollButton;

	Inventory(MacIndy3Gui *gui, int x, int y, int w, int h);
	~Inventory() override;
	void markForRedraw(bool redraw) override;
	void reset() override;
	void bindVerb(int verbSlot) override;
	bool handleEvent(const Common::Event &event) override;
	bool handleButtonHeld(const Common::Point &pressed, const Common::Point &held) override;
	void tickTimer(int delta) override;
	void draw() override;

	Slot *slot(int i) const { return _slots[i]; }
	ScrollBar *scrollBar() const { return _scrollBar; }
	// Takes 0 for up or 1 for down; the value is used as an array index without a check.
	ScrollButton *scrollButton(int direction) const { return _buttons[direction]; }

private:
	Slot *_slots[6];
	ScrollBar *_scrollBar;
	ScrollButton *_buttons[2];
};

// One line of the list. It is enabled while it has a name to show, and lights up for the length of
// its timer after a click.
class MacIndy3Gui::Inventory::Slot : public MacIndy3Gui::Widget {
public:
	Slot(MacIndy3Gui *gui, int x, int y, int w, int h, int index) : Widget(gui, x, y, w, h), _slotIndex(index) {}
	void reset() override;
	bool handleEvent(const Common::Event &event) override;
	void onTimerEnd() override;
	void draw() override;
	void setObject(int obj);
	void clearObject();
	int object() const { return _obj; }
	const Common::String &name() const { return _name; }

private:
	int _slotIndex;
	Common::String _name;
	// -1 while the slot is empty.
	int _obj = -1;
};

// Holds the list position between updates and writes each move to the script variable, from which
// the next binding refills the slots.
class MacIndy3Gui::Inventory::ScrollBar : public MacIndy3Gui::Widget {
public:
	using Widget::Widget;
	void reset() override;
	bool handleEvent(const Common::Event &event) override;
	void draw() override;
	void setRange(int count, int offset);
	int handleOffset() const;
	void scroll(int direction);
	int count() const { return _invCount; }
	int offset() const { return _invOffset; }

private:
	int _invCount = 0;
	// Index of the first item shown, from 0 to the item count minus 6, or 0 when everything fits.
	int _invOffset = 0;
};

// An arrow that reports presses but does not scroll; Inventory reads its direction and moves the
// bar.
class MacIndy3Gui::Inventory::ScrollButton : public MacIndy3Gui::Widget {
public:
	ScrollButton(MacIndy3Gui *gui, int x, int y, int w, int h, int direction)
	    : Widget(gui, x, y, w, h), _direction(direction) {}
	bool handleEvent(const Common::Event &event) override;
	bool handleButtonHeld(const Common::Point &pressed, const Common::Point &held) override;
	// No script runs here; the end of the timer only brings back the released look.
	void onTimerEnd() override { markForRedraw(true); }
	void draw() override;
	int direction() const { return _direction; }

private:
	// 0 is up and 1 is down, matching the arrow's index in Inventory and the argument of
	// ScrollBar::scroll().
	int _direction;
};

} // namespace Quarn

#endif
