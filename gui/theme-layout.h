#ifndef GUI_THEME_LAYOUT_H
#define GUI_THEME_LAYOUT_H

// The layout tree of one dialog: a main layout at the root, stacked (vertical or horizontal)
// layouts below it, widget entries and spacings at the leaves. A reflow computes every node's
// position and size from the overlay's safe area, the GUI's scale and direction and the
// minimum sizes the dialog's widgets report. Positions below the root are relative to the
// dialog; -1 in a size means automatic (the parent decides).

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/font.h"

namespace GUI {

class Widget;

class ThemeLayout {
public:
	enum LayoutType {
		kLayoutMain = 0,
		kLayoutVertical = 1,
		kLayoutHorizontal = 2,
		kLayoutWidget = 3,
		kLayoutTabWidget = 4,
		kLayoutScrollContainerWidget = 5,
		kLayoutSpacing = 6
	};

	// How a stacked layout places its children across its direction; other values act as start.
	enum ItemAlign { kItemAlignStart = 0, kItemAlignCenter = 1, kItemAlignEnd = 2, kItemAlignStretch = 3 };

	explicit ThemeLayout(ThemeLayout *parent);
	// Deletes the children.
	virtual ~ThemeLayout();

	ThemeLayout(const ThemeLayout &) = delete;
	ThemeLayout &operator=(const ThemeLayout &) = delete;

	virtual void reflowLayout(Widget *widgetChain) = 0;
	// Back to the defined sizes, recursively, before every reflow.
	virtual void resetLayout();
	virtual bool isBound(Widget *widgetChain) const {
		(void)widgetChain;
		return true;
	}
	virtual LayoutType getLayoutType() const = 0;
	// A copy of this node (and, for a stacked layout, of its subtree) under newParent.
	virtual ThemeLayout *makeClone(ThemeLayout *newParent) = 0;
	// The geometry of the entry of that name below this node, as of the last reflow.
	virtual bool getWidgetData(const Common::String &name, int16 &x, int16 &y, int16 &w, int16 &h, bool &useRTL);
	virtual Graphics::TextAlign getWidgetTextHAlign(const Common::String &name);
	virtual const char *getName() const { return "<override-me>"; }

	// Takes the child; false (the child not taken) where this node can hold no further one.
	virtual bool addChild(ThemeLayout *child);
	// Appends copies of a dialog's content (a main layout); false when this node refused them
	// (they are deleted then).
	bool importLayout(ThemeLayout *layout);

	// In the order a layout's padding is written: left, right, top, bottom.
	void setPadding(int16 left, int16 right, int16 top, int16 bottom);
	const Common::Rect &getPadding() const { return _padding; }

	// Moves this node and its whole subtree.
	void offsetX(int16 x);
	void offsetY(int16 y);

	ThemeLayout *getParent() const { return _parent; }
	const Common::Array<ThemeLayout *> &getChildren() const { return _children; }
	int16 getX() const { return _x; }
	int16 getY() const { return _y; }
	int16 getWidth() const { return _w; }
	int16 getHeight() const { return _h; }
	bool getRTL() const { return _useRTL; }
	// The sizes and alignment the theme gave, before any reflow.
	int16 getDefaultWidth() const { return _defaultW; }
	int16 getDefaultHeight() const { return _defaultH; }
	Graphics::TextAlign getTextHAlign() const { return _textHAlign; }

protected:
	// Copies the fields every node has; the children are the subclass's business.
	void copyBaseTo(ThemeLayout *clone) const;

	ThemeLayout *_parent;
	int16 _x, _y, _w, _h;
	bool _useRTL;
	Common::Rect _padding; // four signed paddings, not a rectangle
	Common::Array<ThemeLayout *> _children;
	int16 _defaultW, _defaultH;
	Graphics::TextAlign _textHAlign;

	friend class ThemeLayoutStacked;
	friend class ThemeLayoutMain;
};

// The root of a dialog's tree: placed on the overlay, over a widget or dialog of another
// layout, or centred with a size of its own.
class ThemeLayoutMain : public ThemeLayout {
public:
	ThemeLayoutMain(const Common::String &name, const Common::String &overlays, int16 width, int16 height, int inset);

	void reflowLayout(Widget *widgetChain) override;
	void resetLayout() override;
	LayoutType getLayoutType() const override { return kLayoutMain; }
	ThemeLayout *makeClone(ThemeLayout *newParent) override;
	const char *getName() const override { return _name.c_str(); }
	// A main layout holds one child.
	bool addChild(ThemeLayout *child) override;

	const Common::String &getOverlays() const { return _overlays; }
	int32 getInset() const { return _inset; }
	// A copy of the whole tree, a root of its own.
	ThemeLayoutMain *cloneTree() const;

private:
	int16 _defaultX, _defaultY;
	Common::String _name;
	Common::String _overlays;
	int32 _inset;
};

class ThemeLayoutStacked : public ThemeLayout {
public:
	ThemeLayoutStacked(ThemeLayout *parent, LayoutType type, int spacing, ItemAlign itemAlign);

	void reflowLayout(Widget *widgetChain) override;
	LayoutType getLayoutType() const override { return _type; }
	ThemeLayout *makeClone(ThemeLayout *newParent) override;

	void reflowLayoutVertical(Widget *widgetChain);
	void reflowLayoutHorizontal(Widget *widgetChain);
	// The room the ancestors leave up to the main layout.
	int16 getParentWidth();
	int16 getParentHeight();

	int8 getSpacing() const { return _spacing; }
	ItemAlign getItemAlign() const { return _itemAlign; }

private:
	int16 roomAbove(bool width);
	// Both reflows: the vertical one, or the same with the axes exchanged.
	void reflowAlong(Widget *widgetChain, bool vertical);
	// Places every child across the direction; vertical moves along x.
	void alignChildren(bool vertical);
	// Gives the automatic children the room left, in turn, and moves the children after each.
	void shareRoom(bool vertical, int room, const Common::Array<uint> &resize);

	LayoutType _type;
	ItemAlign _itemAlign;
	int8 _spacing; // only -128 to 127 of the given spacing survive
};

class ThemeLayoutWidget : public ThemeLayout {
public:
	ThemeLayoutWidget(ThemeLayout *parent, const Common::String &name, int16 w, int16 h, Graphics::TextAlign align,
	                  bool useRTL);

	void reflowLayout(Widget *widgetChain) override;
	bool isBound(Widget *widgetChain) const override;
	LayoutType getLayoutType() const override { return kLayoutWidget; }
	ThemeLayout *makeClone(ThemeLayout *newParent) override;
	bool getWidgetData(const Common::String &name, int16 &x, int16 &y, int16 &w, int16 &h, bool &useRTL) override;
	Graphics::TextAlign getWidgetTextHAlign(const Common::String &name) override;
	const char *getName() const override { return _name.c_str(); }
	bool addChild(ThemeLayout *child) override;

	// The widget of the dialog's chain this entry stands for ("Dialog.Entry"), or null.
	Widget *getWidget(Widget *widgetChain) const;

protected:
	Common::String _name;
};

// A tab widget's entry: a dialog over it gets its height less the tab row.
class ThemeLayoutTabWidget : public ThemeLayoutWidget {
public:
	ThemeLayoutTabWidget(ThemeLayout *parent, const Common::String &name, int16 w, int16 h, Graphics::TextAlign align,
	                     int tabHeight);

	void reflowLayout(Widget *widgetChain) override;
	LayoutType getLayoutType() const override { return kLayoutTabWidget; }
	ThemeLayout *makeClone(ThemeLayout *newParent) override;
	bool getWidgetData(const Common::String &name, int16 &x, int16 &y, int16 &w, int16 &h, bool &useRTL) override;

private:
	int32 _tabHeight;
};

// A scroll container's entry: a dialog over it gets its width less the scroll bar.
class ThemeLayoutScrollContainerWidget : public ThemeLayoutWidget {
public:
	ThemeLayoutScrollContainerWidget(ThemeLayout *parent, const Common::String &name, int16 w, int16 h,
	                                 Graphics::TextAlign align, int scrollWidth);

	void reflowLayout(Widget *widgetChain) override;
	LayoutType getLayoutType() const override { return kLayoutScrollContainerWidget; }
	ThemeLayout *makeClone(ThemeLayout *newParent) override;
	bool getWidgetData(const Common::String &name, int16 &x, int16 &y, int16 &w, int16 &h, bool &useRTL) override;

private:
	int32 _scrollWidth;
};

// A gap along the parent's direction; size -1 takes a share of the free room.
class ThemeLayoutSpacing : public ThemeLayout {
public:
	ThemeLayoutSpacing(ThemeLayout *parent, int size);

	void reflowLayout(Widget *widgetChain) override { (void)widgetChain; }
	LayoutType getLayoutType() const override { return kLayoutSpacing; }
	ThemeLayout *makeClone(ThemeLayout *newParent) override;
	bool getWidgetData(const Common::String &, int16 &, int16 &, int16 &, int16 &, bool &) override { return false; }
	bool addChild(ThemeLayout *child) override;
};

} // namespace GUI

#endif
