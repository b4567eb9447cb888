/*
 * Declares what a dialog is built from: the Widget base with its flags, position, input hooks and
 * chain links, and the concrete controls from plain text to containers. Input arrives through
 * virtual handle... methods that do nothing in Widget, and drawing ends in drawWidget(), which
 * Widget leaves pure. ButtonWidget extends StaticTextWidget and is in turn the base of the
 * picture, drop-down, check box and radio buttons, so all of these share its label, hotkey and
 * command. Controls that report a change also derive from CommandSender and keep the number to
 * send in _cmd. Coordinates are relative to _boss; absolute ones are worked out on demand.
 */
#ifndef GUI_WIDGET_H
#define GUI_WIDGET_H

// The element of a dialog: everything drawn inside a dialog and receiving input. A widget
// links itself at the head of its boss's child chain, so the chain runs newest first; the
// chain owns its members.

#include "common/array.h"
#include "common/events.h"
#include "common/keyboard.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/ustr.h"
#include "graphics/font.h"
#include "graphics/managed_surface.h"
#include "gui/object.h"
#include "gui/theme-engine.h"

namespace GUI {

// One bit each, so flags combine with |: kWidgetEnabled | kWidgetTracksMouse is 1 + 64 = 65. They
// are stored in the uint16 _flags, so a new flag must stay at or below 1 << 15.
enum {
	kWidgetEnabled = 1 << 0,
	// The sense is inverted compared with kWidgetEnabled: with no flags set a widget is visible
	// but disabled.
	kWidgetInvisible = 1 << 1,
	kWidgetHighlighted = 1 << 2,
	kWidgetPressed = 1 << 3,
	kWidgetClearBackground = 1 << 4,
	kWidgetWantsTickle = 1 << 5,
	kWidgetTracksMouse = 1 << 6,
	kWidgetInterceptsChildMouse = 1 << 7,
	kWidgetDynamicTooltip = 1 << 8
};

// Kinds of handleChildMouseEvent.
enum { kChildMouseCancel = -2, kChildMouseUp = -1, kChildMouseMoved = 0, kChildMouseDown = 1 };

// Used here only through a pointer and a reference, so a declaration is enough and the headers
// need not include one another.
class Dialog;
class ThemeEval;

// Abstract base of the controls. Position and size come from GuiObject; this class adds the link
// to the boss, the state flags and the hooks. A subclass has to supply drawWidget() and overrides
// only the hooks it reacts to, since the others have empty bodies or answer "not handled".
class Widget : public GuiObject {
public:
	Widget(GuiObject *boss, int x, int y, int w, int h, bool scale,
	       const Common::U32String &tooltip = Common::U32String());
	Widget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip = Common::U32String());
	Widget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String());
	~Widget() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	// Worked out at each call: with _x = 10 and the boss placing its children from 100, the result
	// is 110. Nothing is cached, so a moved boss carries its widgets along without touching them.
	// _boss must be set, as it is followed without a test.
	int16 getAbsX() const override { return _x + _boss->getChildX(); }
	int16 getAbsY() const override { return _y + _boss->getChildY(); }
	// Answers for this widget's own flag only. A visible widget may sit in a hidden boss, so code
	// that draws outside the normal pass has to ask the boss as well.
	bool isVisible() const override { return !(_flags & kWidgetInvisible); }
	void handleMouseWheel(int x, int y, int direction) override;
	void releaseFocus() override;
	void registerTickleWidget(Widget *widget) override;
	void unregisterTickleWidget(Widget *widget) override;

	// Stores the position and nothing more; no redraw is requested here. The value is narrowed to
	// 16 bits, so it has to lie between -32768 and 32767.
	virtual void setPos(int x, int y) {
		_x = (int16)x;
		_y = (int16)y;
	}
	// The cast to uint16 turns a negative size into a huge one: -1 becomes 65535. The -1 that
	// getMinSize() gives for "no minimum" must therefore be replaced before it is passed on to
	// here.
	virtual void setSize(int w, int h) {
		_w = (uint16)w;
		_h = (uint16)h;
	}
	// Both stay -1 when the widget has no minimum.
	virtual void getMinSize(int &w, int &h) {
		w = -1;
		h = -1;
	}

	// Empty defaults let a passive widget ignore the mouse. A control overrides the ones it needs,
	// usually as a set, because a press that starts something needs its release to end it.
	virtual void handleMouseDown(int, int, int, int) {}
	virtual void handleMouseUp(int, int, int, int) {}
	virtual void handleMouseEntered(int) {}
	virtual void handleMouseLeft(int) {}
	virtual void handleMouseMoved(int, int, int) {}
	// False tells the caller that the key was not used. An override should return true only for
	// keys it consumed, or keys meant for others get lost.
	virtual bool handleKeyDown(Common::KeyState) { return false; }
	virtual bool handleKeyUp(Common::KeyState) { return false; }
	virtual void handleOtherEvent(const Common::Event &) {}
	virtual void handleTooltipUpdate(int, int) {}
	virtual void handleTickle() {}
	// x, y relative to this widget; true takes the press over.
	virtual bool handleChildMouseEvent(Widget *, int, int, int, int) { return false; }
	virtual void handleDragCancel() {}
	virtual void handleTickleCancel() {}

	virtual void markAsDirty();
	virtual void draw();
	virtual bool wantsFocus() { return false; }
	// A widget without children contains nothing. Classes that hold children have to override this
	// together with findWidget(), or their children stay unknown to the search.
	virtual bool containsWidget(Widget *) const { return false; }
	virtual void receivedFocusWidget() {}
	virtual void lostFocusWidget() {}
	// The coordinates are ignored: a widget without children is itself the innermost hit, and
	// whether the point lies inside it is not tested here.
	virtual Widget *findWidget(int, int) { return this; }

	void setFlags(int flags);
	void clearFlags(int flags);
	int getFlags() const { return _flags; }
	void setEnabled(bool e);
	bool isEnabled() const { return (_flags & kWidgetEnabled) != 0; }
	void setVisible(bool e);
	bool needsRedraw() const { return _needsRedraw; }
	uint32 getType() const { return _type; }
	const Common::U32String &getTooltip() const { return _tooltip; }
	// Only replaces the text. The reference getTooltip() handed out earlier refers to the same
	// member and so shows the new text.
	void setTooltip(const Common::U32String &tooltip) { _tooltip = tooltip; }
	GuiObject *getBoss() const { return _boss; }
	ThemeEngine::WidgetStateInfo getState() const { return _state; }

	// Back at the head of the boss's chain, after the boss rebuilt its list.
	void linkToBoss();
	// Speaks the text when speech is on.
	void read(const Common::U32String &text);

	// The chain is singly linked through _next, so a search reaches only the widgets from first
	// onward. Pass the head of the chain to cover all of it.
	static Widget *findWidgetInChainAt(Widget *first, int x, int y);
	static Widget *findWidgetInChain(Widget *first, const char *name);
	static Widget *findWidgetInChainByType(Widget *first, uint32 type);
	static bool containsWidgetInChain(Widget *first, Widget *search);

	// The key findWidgetInChainByType() is given to look for; a subclass that wants to be found
	// that way needs its own value here.
	uint32 _type;
	// A plain pointer that getAbsX() and getAbsY() follow at each call, so the boss has to exist
	// for as long as the widget is asked for its place.
	GuiObject *_boss;
	Widget *_next;
	bool _hasFocus;

protected:
	// Paints the widget's own content. A class with nothing of its own to paint still has to
	// define it, with an empty body, to be instantiable.
	virtual void drawWidget() = 0;
	// The draw state the flags give.
	void updateState();
	// Whether this widget draws mirrored in a right-to-left GUI.
	bool drawsRTL() const;

	// Handed to the theme when text is drawn, so it has to agree with _flags; updateState() is
	// what derives it from them.
	ThemeEngine::WidgetStateInfo _state;
	Common::U32String _tooltip;
	uint16 _flags;
	bool _needsRedraw;
};

// Text with its alignment, font and colour. setLabel() and getLabel() are not virtual, and
// subclasses declare their own under the same names, so which one runs depends on the static type
// of the pointer or reference, not on the object.
class StaticTextWidget : public Widget {
public:
	StaticTextWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &text,
	                 Graphics::TextAlign align, const Common::U32String &tooltip = Common::U32String(),
	                 ThemeEngine::FontStyle font = ThemeEngine::kFontStyleDefault,
	                 Common::Language lang = Common::kLangUnknown, bool useEllipsis = true);
	StaticTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &text,
	                 Graphics::TextAlign align, const Common::U32String &tooltip = Common::U32String(),
	                 ThemeEngine::FontStyle font = ThemeEngine::kFontStyleDefault,
	                 Common::Language lang = Common::kLangUnknown, bool useEllipsis = true);
	StaticTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &text,
	                 const Common::U32String &tooltip = Common::U32String(),
	                 ThemeEngine::FontStyle font = ThemeEngine::kFontStyleDefault,
	                 Common::Language lang = Common::kLangUnknown, bool useEllipsis = true);

	void setValue(int value);
	void setLabel(const Common::U32String &label);
	const Common::U32String &getLabel() const { return _label; }
	void setAlign(Graphics::TextAlign align);
	Graphics::TextAlign getAlign() const { return _align; }
	void setFont(ThemeEngine::FontStyle font, Common::Language lang);
	ThemeEngine::FontStyle getFontStyle() const { return _font; }
	// Takes effect at the next draw, as nothing is marked dirty here. A caller changing the colour
	// of a widget already on screen has to ask for the redraw itself.
	void setFontColor(ThemeEngine::FontColor color) { _fontColor = color; }
	ThemeEngine::FontColor getFontColor() const { return _fontColor; }

	void reflowLayout() override;
	// Hovering passes the label to read(). ButtonWidget overrides this hook, so a button does not
	// get this behaviour by inheritance alone.
	void handleMouseEntered(int) override { read(_label); }

protected:
	void drawWidget() override;

	Common::U32String _label;
	Graphics::TextAlign _align;
	ThemeEngine::FontStyle _font;
	ThemeEngine::FontColor _fontColor;
	bool _useEllipsis;
};

// A text widget that can also send a command. Through StaticTextWidget it is a Widget and belongs
// to a chain; CommandSender is a separate second base that adds only the sending. The defaults for
// command and hotkey are 0.
class ButtonWidget : public StaticTextWidget, public CommandSender {
public:
	ButtonWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &label,
	             const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0,
	             const Common::U32String &lowresLabel = Common::U32String());
	ButtonWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &label,
	             const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0,
	             const Common::U32String &lowresLabel = Common::U32String());
	ButtonWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
	             const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0,
	             const Common::U32String &lowresLabel = Common::U32String());

	// The one character between two '~', or 0.
	static uint8 parseHotkey(const Common::U32String &label);
	static Common::U32String cleanupHotkey(const Common::U32String &label);

	void setCmd(uint32 cmd) { _cmd = cmd; }
	uint32 getCmd() const { return _cmd; }
	// Hides the setLabel() of StaticTextWidget instead of overriding it. Through a
	// StaticTextWidget pointer the base version runs, and what the button does with its label is
	// bypassed.
	void setLabel(const Common::U32String &label);
	// Decodes the byte string to code points and then goes through the overload above, so both
	// forms are treated alike.
	void setLabel(const Common::String &label) { setLabel(label.decode()); }
	// The text is cleaned of its hotkey marks before it is kept, so _lowresLabel can be drawn as
	// it stands.
	void setLowresLabel(const Common::U32String &label) { _lowresLabel = cleanupHotkey(label); }
	// The label on screen, which also puts its hotkey in force.
	const Common::U32String &getLabel();
	uint8 getHotkey() const { return _hotkey; }

	void setHighLighted(bool on);
	void setPressedState();
	void setUnpressedState();

	void getMinSize(int &w, int &h) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseEntered(int button) override;
	void handleMouseLeft(int button) override;

protected:
	void drawWidget() override;
	// Of the check box and the radio button: a release ends the press (true when it clicked
	// the widget), and hover and leave keep the pressed flag, unlike the push button's.
	bool releaseToggle(int x, int y);
	void hoverToggle(bool entered);

	uint32 _cmd;
	// getHotkey() reports _hotkey alone. The other two belong to the normal and the low-resolution
	// label, and getLabel() brings the matching one into force along with the label it returns.
	uint8 _hotkey, _normalHotkey, _lowresHotkey;
	Common::U32String _lowresLabel;
	bool _duringPress;
};

// Reference counted, so one picture can serve several widgets or button states and is freed when
// the last holder lets go.
typedef Common::SharedPtr<Graphics::ManagedSurface> SharedSurface;

// A managed copy of a surface, scaled by the GUI factor (no filtering) when asked.
SharedSurface copyForWidget(const Graphics::Surface &surface, bool scale);
// A picture of one colour in the overlay's format.
SharedSurface colourPicture(int w, int h, int r, int g, int b);

// A button showing a picture per state. The pictures sit in slots numbered by PictureState, and
// the setGfx() overloads differ only in where the picture comes from; without a state they fill
// the enabled slot.
class PicButtonWidget : public ButtonWidget {
public:
	enum PictureState {
		kPicButtonStateEnabled = 0,
		kPicButtonHighlight = 1,
		kPicButtonStateDisabled = 2,
		kPicButtonStatePressed = 3,
		// The number of slots, not a state: it sizes _gfx and _alphaType, whose valid indexes are
		// 0 to 3. A new state goes before it and raises it by one.
		kPicButtonStateMax = 4
	};

	PicButtonWidget(GuiObject *boss, int x, int y, int w, int h, bool scale,
	                const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0);
	PicButtonWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip = Common::U32String(),
	                uint32 cmd = 0, uint8 hotkey = 0);
	PicButtonWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String(),
	                uint32 cmd = 0, uint8 hotkey = 0);

	void setGfx(const SharedSurface &gfx, int statenum = kPicButtonStateEnabled);
	// Paletted surfaces are refused with a warning.
	void setGfx(const Graphics::Surface *gfx, int statenum = kPicButtonStateEnabled, bool scale = false);
	void setGfx(int w, int h, int r, int g, int b, int statenum = kPicButtonStateEnabled);
	void setGfxFromTheme(const char *name, int statenum = kPicButtonStateEnabled);
	// Indexes the array directly, so statenum must be one of the four real states;
	// kPicButtonStateMax already lies past the end.
	const SharedSurface &getGfx(int statenum) const { return _gfx[statenum]; }

protected:
	void drawWidget() override;

	SharedSurface _gfx[kPicButtonStateMax];
	// Runs parallel to _gfx: entry n describes picture n. Replacing a picture means updating both
	// under the same index, or it is drawn with the blending of its predecessor.
	Graphics::AlphaType _alphaType[kPicButtonStateMax];
};

class DropdownButtonWidget : public ButtonWidget {
public:
	// One choice of the list, with a command of its own beside the _cmd of the button.
	struct Entry {
		Common::U32String label;
		uint32 cmd;
	};

	DropdownButtonWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &label,
	                     const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0,
	                     const Common::U32String &lowresLabel = Common::U32String());
	DropdownButtonWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
	                     const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0,
	                     const Common::U32String &lowresLabel = Common::U32String());

	// Entries keep the order in which they were added, and equal labels or commands are not
	// filtered out. No redraw or new layout is requested here.
	void appendEntry(const Common::U32String &label, uint32 cmd) { _entries.push_back(Entry{label, cmd}); }
	void clearEntries() { _entries.clear(); }
	// Refers to the live list, so appendEntry() and clearEntries() change what the caller sees and
	// may invalidate iterators or element references taken from it.
	const Common::Array<Entry> &entries() const { return _entries; }
	bool isInDropDown(int x, int y) const;

	void reflowLayout() override;
	void getMinSize(int &w, int &h) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseMoved(int x, int y, int button) override;

protected:
	void drawWidget() override;
	void reset();

	Common::Array<Entry> _entries;
	int _dropdownWidth;
	bool _inDropdown, _inButton;
};

class CheckboxWidget : public ButtonWidget {
public:
	CheckboxWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &label,
	               const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0);
	CheckboxWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &label,
	               const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0);
	CheckboxWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
	               const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0);

	// Sends the command with the state even when it did not change.
	void setState(bool state);
	// Goes through setState() rather than flipping _checked, so the command is sent here too: from
	// false this is setState(true).
	void toggleState() { setState(!_checked); }
	bool getState() const { return _checked; }
	void setOverride(bool enable) { _overrideState = enable; }

	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseEntered(int button) override;
	void handleMouseLeft(int button) override;

protected:
	void drawWidget() override;

	bool _checked;
	bool _overrideState;
	int _spacing;
};

// The group keeps pointers to its buttons and each button a pointer to its group, so one of the
// two has to be announced before the other is defined.
class RadiobuttonWidget;

// Ties radio buttons together and sends one command for all of them. It is not a Widget: no chain
// links it, draws it or deletes it, so its lifetime has to be arranged separately from that of its
// buttons.
class RadiobuttonGroup : public CommandSender {
public:
	RadiobuttonGroup(GuiObject *boss, uint32 cmd = 0);

	// Keeps the bare pointer, without a check for duplicates, and there is no method to take a
	// button out again. Buttons therefore have to stay alive for as long as the group is used.
	void addButton(RadiobuttonWidget *button) { _buttons.push_back(button); }
	const Common::Array<RadiobuttonWidget *> &getButtonList() const { return _buttons; }
	// Sent even when unchanged; a value no member has deselects them all.
	void setValue(int value);
	int getValue() const { return _value; }
	void setEnabled(bool ena);
	void setCmd(uint32 cmd) { _cmd = cmd; }

private:
	Common::Array<RadiobuttonWidget *> _buttons;
	int _value;
	uint32 _cmd;
};

class RadiobuttonWidget : public ButtonWidget {
public:
	RadiobuttonWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, RadiobuttonGroup *group, int value,
	                  const Common::U32String &label, const Common::U32String &tooltip = Common::U32String(),
	                  uint8 hotkey = 0);
	RadiobuttonWidget(GuiObject *boss, int x, int y, int w, int h, RadiobuttonGroup *group, int value,
	                  const Common::U32String &label, const Common::U32String &tooltip = Common::U32String(),
	                  uint8 hotkey = 0);
	RadiobuttonWidget(GuiObject *boss, const Common::String &name, RadiobuttonGroup *group, int value,
	                  const Common::U32String &label, const Common::U32String &tooltip = Common::U32String(),
	                  uint8 hotkey = 0);

	void setState(bool state, bool setGroup = true);
	bool getState() const { return _selected; }
	int getValue() const { return _value; }

	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseEntered(int button) override;
	void handleMouseLeft(int button) override;

protected:
	void drawWidget() override;

	bool _selected;
	int _spacing;
	// The number by which the group knows this button. setValue() of the group is given nothing
	// else to choose by, so the buttons of one group need distinct values.
	int _value;
	RadiobuttonGroup *_group;
};

class SliderWidget : public Widget, public CommandSender {
public:
	SliderWidget(GuiObject *boss, int x, int y, int w, int h, bool scale,
	             const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0);
	SliderWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip = Common::U32String(),
	             uint32 cmd = 0);
	SliderWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String(),
	             uint32 cmd = 0);

	void setCmd(uint32 cmd) { _cmd = cmd; }
	// Stores the number as given: with a range of 0 to 10, setValue(12) makes getValue() return
	// 12. Neither a command nor a redraw follows, so the caller keeps the value in range and marks
	// the widget dirty.
	void setValue(int value) { _value = value; }
	int getValue() const { return _value; }
	// Changing either limit leaves _value alone, so limits and value can be set in whichever order
	// suits, provided they agree before the slider is used.
	void setMinValue(int value) { _valueMin = value; }
	int getMinValue() const { return _valueMin; }
	void setMaxValue(int value) { _valueMax = value; }
	int getMaxValue() const { return _valueMax; }

	// The two directions of the mapping between values and pixels. Both rest on _valueMin and
	// _valueMax, so the range has to be set up before positions mean anything.
	int valueToPos(int value);
	int posToValue(int pos);

	void handleMouseWheel(int x, int y, int direction) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseEntered(int button) override;
	void handleMouseLeft(int button) override;
	void handleMouseMoved(int x, int y, int button) override;

	int _value, _valueMin, _valueMax;

protected:
	void drawWidget() override;
	// A range the mapping cannot divide by, or a width too small, warns once per call.
	bool rangeUsable();

	uint32 _cmd;
	bool _isDragging;
};

// Shows a single picture, unlike PicButtonWidget with its slot per state, and sends no command.
class GraphicsWidget : public Widget {
public:
	GraphicsWidget(GuiObject *boss, int x, int y, int w, int h, bool scale,
	               const Common::U32String &tooltip = Common::U32String());
	GraphicsWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip = Common::U32String());
	GraphicsWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String());

	void setGfx(const SharedSurface &gfx);
	void setGfx(const Graphics::Surface *gfx, bool scale = false);
	void setGfx(int w, int h, int r, int g, int b);
	void setGfxFromTheme(const char *name);
	const SharedSurface &getGfx() const { return _gfx; }

protected:
	void drawWidget() override;

	SharedSurface _gfx;
	Graphics::AlphaType _alphaType;
};

// Groups widgets under a common background. Because it has children it replaces the answers Widget
// gives for a childless widget: containsWidget() and findWidget() have to look into the chain, and
// removeWidget() has to unlink from it.
class ContainerWidget : public Widget {
public:
	ContainerWidget(GuiObject *boss, int x, int y, int w, int h, bool scale = false);
	ContainerWidget(GuiObject *boss, const Common::String &name);
	~ContainerWidget() override;

	void setBackgroundType(ThemeEngine::WidgetBackground type) { _backgroundType = type; }

	void removeWidget(Widget *widget) override;
	bool containsWidget(Widget *widget) const override;
	Widget *findWidget(int x, int y) override;

protected:
	void drawWidget() override;

	ThemeEngine::WidgetBackground _backgroundType;
};

// Base of a tab of options. It holds the domain its settings belong to, and subclasses supply the
// widgets and override load() and save(); the defaults let a tab without settings exist unchanged.
class OptionsContainerWidget : public Widget {
public:
	OptionsContainerWidget(GuiObject *boss, const Common::String &name, const Common::String &dialogLayout,
	                       const Common::String &domain);
	// A tab whose children place themselves.
	OptionsContainerWidget(GuiObject *boss, const Common::String &name, const Common::String &domain)
	    : OptionsContainerWidget(boss, name, Common::String(), domain) {}
	~OptionsContainerWidget() override;

	// The engines' tabs that have no settings of their own yet keep these: nothing is read,
	// and nothing written.
	virtual void load() {}
	// The default answer is false, in keeping with a tab that wrote nothing.
	virtual bool save() { return false; }
	virtual bool hasKeys() { return true; }
	// Hides the setEnabled() of Widget, which is not declared virtual there. Only calls through
	// this class or its subclasses reach an override; a call through a Widget pointer changes the
	// enabled flag instead.
	virtual void setEnabled(bool) {}
	// A tab with a layout of its own adds it to the evaluator here.
	virtual void defineLayout(ThemeEval &, const Common::String &, const Common::String &) const {}

	void setParentDialog(Dialog *parent) { _parentDialog = parent; }
	// A game renamed in its options dialog: the settings go to the new domain.
	void setDomain(const Common::String &domain) { _domain = domain; }
	const Common::String &getDomain() const { return _domain; }
	const Common::String &domain() const { return _domain; }
	const Common::String &layoutName() const { return _name; }
	GuiObject *boss() const { return _boss; }

	void reflowLayout() override;
	void removeWidget(Widget *widget) override;
	// Reports the area of the boss and not the tab's own _x, _y, _w and _h, so whoever measures
	// against the tab gets the surface it sits on.
	Common::Rect getRect() const override { return _boss->getRect(); }
	bool containsWidget(Widget *widget) const override;
	Widget *findWidget(int x, int y) override;

protected:
	// Satisfies the pure method of Widget. The tab paints nothing itself; what is seen comes from
	// its children.
	void drawWidget() override {}

	Common::String _domain;
	Common::String _dialogLayout;
	Dialog *_parentDialog;
};

// A text widget for a path. _path keeps the path itself while _label keeps the text shown, so a
// caller gets the path back without parsing displayed text.
class PathWidget : public StaticTextWidget {
public:
	PathWidget(GuiObject *boss, const Common::String &name, const Common::Path &path,
	           const Common::U32String &placeholder, const Common::U32String &tooltip = Common::U32String());

	void setLabel(const Common::Path &path);
	// Hides the getLabel() of StaticTextWidget and returns another type. Through a
	// StaticTextWidget reference the same call gives the shown text, which getLabelText() offers
	// here.
	const Common::Path &getLabel() const { return _path; }
	Common::U32String getLabelText() const { return _label; }

protected:
	Common::Path _path;
	Common::U32String _placeholder;
};

// The small button that clears a field: a picture button when the theme shows pictures there.
ButtonWidget *addClearButton(GuiObject *boss, const Common::String &name, uint32 cmd, int x = 0, int y = 0, int w = 0,
                             int h = 0, bool scale = false);

} // namespace GUI

#endif
