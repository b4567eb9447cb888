// Labels and push buttons: the static text, the button with its hotkey and low-resolution
// label, the picture button and the drop-down button.
#include "common/system.h"
#include "common/textconsole.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "gui/widgets/popup.h"

namespace GUI {

// Null until the GuiManager singleton exists, so code that may run earlier, such as setFont from a
// constructor, has to test the result. The drawWidget methods use it unchecked because
// Widget::draw calls them only when it has a theme.
static ThemeEngine *currentTheme() {
	return GuiManager::hasInstance() ? g_gui.theme() : nullptr;
}

// --- StaticTextWidget ---

StaticTextWidget::StaticTextWidget(GuiObject *boss, int x, int y, int w, int h, bool scale,
                                   const Common::U32String &text, Graphics::TextAlign align,
                                   const Common::U32String &tooltip, ThemeEngine::FontStyle font, Common::Language lang,
                                   bool useEllipsis)
    : Widget(boss, x, y, w, h, scale, tooltip), _label(text), _align(Graphics::kTextAlignInvalid), _font(font),
      _fontColor(ThemeEngine::kFontColorNormal), _useEllipsis(useEllipsis) {
	setFlags(kWidgetEnabled);
	_type = kStaticTextWidget;
	_align = Graphics::resolveTextAlign(align, drawsRTL());
	setFont(font, lang);
}

StaticTextWidget::StaticTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &text,
                                   Graphics::TextAlign align, const Common::U32String &tooltip,
                                   ThemeEngine::FontStyle font, Common::Language lang, bool useEllipsis)
    : StaticTextWidget(boss, x, y, w, h, false, text, align, tooltip, font, lang, useEllipsis) {}

// A widget placed by name keeps _align at kTextAlignInvalid, which reflowLayout takes as the sign
// to ask the theme layout. Setting the enabled flag also matters for drawing: the named Widget
// constructor starts in the disabled state, and setFlags recomputes it.
StaticTextWidget::StaticTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &text,
                                   const Common::U32String &tooltip, ThemeEngine::FontStyle font, Common::Language lang,
                                   bool useEllipsis)
    : Widget(boss, name, tooltip), _label(text), _align(Graphics::kTextAlignInvalid), _font(font),
      _fontColor(ThemeEngine::kFontColorNormal), _useEllipsis(useEllipsis) {
	setFlags(kWidgetEnabled | kWidgetClearBackground);
	_type = kStaticTextWidget;
	setFont(font, lang);
}

void StaticTextWidget::setValue(int value) {
	_label = Common::U32String(Common::String::format("%d", value));
}

void StaticTextWidget::setLabel(const Common::U32String &label) {
	if (_label == label)
		return;
	_label = label;
	markAsDirty();
}

// Resolves first and compares afterwards, because _align holds the resolved form and not the raw
// request.
void StaticTextWidget::setAlign(Graphics::TextAlign align) {
	align = Graphics::resolveTextAlign(align, drawsRTL());
	if (align == _align)
		return;
	_align = align;
	markAsDirty();
}

// The requested style stays in force unless a language is given and the theme manages to load an
// extra font for it. Without a theme the language is ignored.
void StaticTextWidget::setFont(ThemeEngine::FontStyle font, Common::Language lang) {
	_font = font;
	ThemeEngine *theme = currentTheme();
	if (lang != Common::kLangUnknown && theme && theme->loadExtraFont(font, lang))
		_font = ThemeEngine::kFontStyleLangExtra;
}

void StaticTextWidget::reflowLayout() {
	Widget::reflowLayout();
	// Asks only while no alignment is known, so one chosen through setAlign before the first
	// layout survives and later reflows do not overwrite it.
	if (_align == Graphics::kTextAlignInvalid && g_gui.xmlEval())
		setAlign(g_gui.xmlEval()->getWidgetTextHAlign(_name));
}

void StaticTextWidget::drawWidget() {
	currentTheme()->drawText(Common::Rect(_x, _y, _x + _w, _y + _h), _label, _state, _align,
	                         ThemeEngine::kTextInversionNone, 0, _useEllipsis, _font, _fontColor, true,
	                         _textDrawableArea);
}

// --- ButtonWidget ---

ButtonWidget::ButtonWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &label,
                           const Common::U32String &tooltip, uint32 cmd, uint8 hotkey,
                           const Common::U32String &lowresLabel)
    : StaticTextWidget(boss, x, y, w, h, scale, cleanupHotkey(label), Graphics::kTextAlignCenter, tooltip),
      CommandSender(boss), _cmd(cmd), _hotkey(hotkey), _normalHotkey(hotkey), _lowresHotkey(hotkey),
      _lowresLabel(cleanupHotkey(lowresLabel)), _duringPress(false) {
	if (!hotkey) {
		// Parsed from the raw parameters, since _label and _lowresLabel had their tildes stripped
		// in the initialiser list. A non-zero hotkey argument skips this and serves both labels.
		_hotkey = _normalHotkey = parseHotkey(label);
		_lowresHotkey = parseHotkey(lowresLabel);
	}
	setFlags(kWidgetEnabled | kWidgetClearBackground);
	_type = kButtonWidget;
}

ButtonWidget::ButtonWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &label,
                           const Common::U32String &tooltip, uint32 cmd, uint8 hotkey,
                           const Common::U32String &lowresLabel)
    : ButtonWidget(boss, x, y, w, h, false, label, tooltip, cmd, hotkey, lowresLabel) {}

ButtonWidget::ButtonWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
                           const Common::U32String &tooltip, uint32 cmd, uint8 hotkey,
                           const Common::U32String &lowresLabel)
    : StaticTextWidget(boss, name, cleanupHotkey(label), tooltip), CommandSender(boss), _cmd(cmd), _hotkey(hotkey),
      _normalHotkey(hotkey), _lowresHotkey(hotkey), _lowresLabel(cleanupHotkey(lowresLabel)), _duringPress(false) {
	if (!hotkey) {
		_hotkey = _normalHotkey = parseHotkey(label);
		_lowresHotkey = parseHotkey(lowresLabel);
	}
	setFlags(kWidgetEnabled | kWidgetClearBackground);
	_type = kButtonWidget;
}

// Returns the first single character enclosed in tildes, or 0 if there is none. In "~S~tart" the S
// is remembered after the first tilde and returned at the second. In "~Qu~it" the u breaks the
// first pair and the t breaks the one begun before i, so the result is 0.
uint8 ButtonWidget::parseHotkey(const Common::U32String &label) {
	enum { kOutside, kAfterTilde, kAfterChar } state = kOutside;
	uint32 remembered = 0;
	for (uint i = 0; i < label.size(); ++i) {
		const uint32 c = label[i];
		switch (state) {
			case kOutside:
				if (c == '~')
					state = kAfterTilde;
				break;
			case kAfterTilde:
				if (c == '~') {
					state = kOutside;
				} else {
					remembered = c;
					state = kAfterChar;
				}
				break;
			case kAfterChar:
				if (c == '~')
					return (uint8)remembered;
				state = kOutside;
				break;
		}
	}
	return 0;
}

Common::U32String ButtonWidget::cleanupHotkey(const Common::U32String &label) {
	Common::U32String res;
	for (uint i = 0; i < label.size(); ++i)
		if (label[i] != '~')
			res += label[i];
	return res;
}

// Replaces the full-size label alone; the hotkeys and the low-resolution label keep what the
// constructor gave them.
void ButtonWidget::setLabel(const Common::U32String &label) {
	StaticTextWidget::setLabel(cleanupHotkey(label));
}

// Picking the label also picks the matching _hotkey, so the active key follows the text last
// handed out. The low-resolution pair needs a GUI width of 320 or less and a label that is not
// empty. drawWidget calls this, so a changed GUI width takes effect at the next draw.
const Common::U32String &ButtonWidget::getLabel() {
	const bool lowres = !_lowresLabel.empty() && GuiManager::hasInstance() && g_gui.getGUIWidth() <= 320;
	_hotkey = lowres ? _lowresHotkey : _normalHotkey;
	return lowres ? _lowresLabel : _label;
}

// Measures the full label even where the low-resolution one would be shown. Without a theme both
// sizes are -1, which DropdownButtonWidget::getMinSize checks before it adds to the width.
void ButtonWidget::getMinSize(int &w, int &h) {
	ThemeEngine *theme = currentTheme();
	w = theme ? theme->getStringWidth(_label, _font) : -1;
	h = theme ? theme->getFontHeight(_font) : -1;
}

void ButtonWidget::setHighLighted(bool on) {
	if (on)
		_flags |= kWidgetHighlighted;
	else
		_flags &= ~kWidgetHighlighted;
	if (!isEnabled())
		_state = ThemeEngine::kStateDisabled;
	else if (_flags & kWidgetPressed)
		_state = ThemeEngine::kStatePressed;
	else
		_state = on ? ThemeEngine::kStateHighlight : ThemeEngine::kStateEnabled;
	markAsDirty();
}

// Pressing removes the highlight, so a later setUnpressedState ends at kStateEnabled unless the
// highlight was set again in between.
void ButtonWidget::setPressedState() {
	_flags |= kWidgetPressed;
	_flags &= ~kWidgetHighlighted;
	_state = isEnabled() ? ThemeEngine::kStatePressed : ThemeEngine::kStateDisabled;
	markAsDirty();
}

void ButtonWidget::setUnpressedState() {
	_flags &= ~kWidgetPressed;
	if (!isEnabled())
		_state = ThemeEngine::kStateDisabled;
	else
		_state = (_flags & kWidgetHighlighted) ? ThemeEngine::kStateHighlight : ThemeEngine::kStateEnabled;
	markAsDirty();
}

void ButtonWidget::handleMouseDown(int, int, int, int) {
	_duringPress = true;
	setPressedState();
}

void ButtonWidget::handleMouseUp(int x, int y, int, int) {
	const bool inside = x >= 0 && x < _w && y >= 0 && y < _h;
	if (isEnabled() && _duringPress && inside) {
		_duringPress = false;
		setUnpressedState();
		// The command may close the dialog and trash this button: nothing of it is used after.
		sendCommand(_cmd, 0);
		return;
	}
	_duringPress = false;
}

void ButtonWidget::handleMouseEntered(int) {
	read(_label);
	// handleMouseLeft clears the pressed flag but not _duringPress. Coming back with the mouse
	// button still held therefore restores the pressed look, and a release inside still counts as
	// a click.
	if (_duringPress) {
		_flags |= kWidgetPressed;
		_state = isEnabled() ? ThemeEngine::kStatePressed : ThemeEngine::kStateDisabled;
	} else {
		_flags |= kWidgetHighlighted;
		if (!isEnabled())
			_state = ThemeEngine::kStateDisabled;
		else
			_state = (_flags & kWidgetPressed) ? ThemeEngine::kStatePressed : ThemeEngine::kStateHighlight;
	}
	markAsDirty();
}

void ButtonWidget::handleMouseLeft(int) {
	_flags &= ~(kWidgetHighlighted | kWidgetPressed);
	_state = isEnabled() ? ThemeEngine::kStateEnabled : ThemeEngine::kStateDisabled;
	markAsDirty();
}

void ButtonWidget::drawWidget() {
	const Common::U32String label = getLabel();
	currentTheme()->drawButton(Common::Rect(_x, _y, _x + _w, _y + _h), label, _state, _flags);
}

// --- PicButtonWidget ---

PicButtonWidget::PicButtonWidget(GuiObject *boss, int x, int y, int w, int h, bool scale,
                                 const Common::U32String &tooltip, uint32 cmd, uint8 hotkey)
    : ButtonWidget(boss, x, y, w, h, scale, Common::U32String(), tooltip, cmd, hotkey) {
	for (Graphics::AlphaType &a : _alphaType)
		a = Graphics::ALPHA_OPAQUE;
}

PicButtonWidget::PicButtonWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip,
                                 uint32 cmd, uint8 hotkey)
    : PicButtonWidget(boss, x, y, w, h, false, tooltip, cmd, hotkey) {}

PicButtonWidget::PicButtonWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip,
                                 uint32 cmd, uint8 hotkey)
    : ButtonWidget(boss, name, Common::U32String(), tooltip, cmd, hotkey) {
	for (Graphics::AlphaType &a : _alphaType)
		a = Graphics::ALPHA_OPAQUE;
}

// The surface and theme variants end here. The slot is emptied first, so a null or pixel-less
// picture clears it. A picture offered while the button or its boss is hidden is dropped, not kept
// for later.
void PicButtonWidget::setGfx(const SharedSurface &gfx, int statenum) {
	if (statenum < 0 || statenum >= kPicButtonStateMax)
		return;
	_gfx[statenum].reset();
	if (!gfx || !gfx->getPixels() || !isVisible() || !_boss->isVisible())
		return;
	// Worked out once here, so that drawing need not scan the pixels for transparency.
	_alphaType[statenum] = gfx->rawSurface().detectAlpha();
	_gfx[statenum] = gfx;
}

// Gives the button pixels of its own, so the caller may free its surface afterwards. Scaled sizes
// are truncated: 15 pixels at a factor of 1.5 give 22. Without a GuiManager the factor is 1 and a
// plain copy is made.
SharedSurface copyForWidget(const Graphics::Surface &gfx, bool scale) {
	const float factor = GuiManager::hasInstance() ? g_gui.getScaleFactor() : 1.0f;
	SharedSurface copy(new Graphics::ManagedSurface());
	if (scale && factor != 1.0f) {
		Graphics::Surface *scaled = gfx.scale((int16)(gfx.w * factor), (int16)(gfx.h * factor), false);
		copy->copyFrom(*scaled);
		// The scaled surface belongs to this function: free releases its pixels, delete the object
		// itself.
		scaled->free();
		delete scaled;
	} else {
		copy->copyFrom(gfx);
	}
	return copy;
}

void PicButtonWidget::setGfx(const Graphics::Surface *gfx, int statenum, bool scale) {
	if (!gfx || !gfx->getPixels()) {
		setGfx(SharedSurface(), statenum);
		return;
	}
	// A paletted surface is refused before the slot is touched, so the earlier picture stays,
	// whereas a null surface clears it.
	if (gfx->format.isCLUT8()) {
		warning("PicButtonWidget::setGfx got paletted surface passed");
		return;
	}
	setGfx(copyForWidget(*gfx, scale), statenum);
}

// Expects positive sizes, which setGfx checks beforehand. Alpha is fixed at 255, so the caller can
// record ALPHA_OPAQUE without detection.
SharedSurface colourPicture(int w, int h, int r, int g, int b) {
	const Graphics::PixelFormat format = g_system->getOverlayFormat();
	SharedSurface s(new Graphics::ManagedSurface(w, h, format));
	s->rawSurface().fillRect(Common::Rect(0, 0, w, h), format.ARGBToColor(255, (uint8)r, (uint8)g, (uint8)b));
	return s;
}

void PicButtonWidget::setGfx(int w, int h, int r, int g, int b, int statenum) {
	if (statenum < 0 || statenum >= kPicButtonStateMax)
		return;
	// Cleared ahead of the remaining checks, so a hidden button or an unusable size leaves the
	// slot empty. A size of -1 stands for the widget's own width or height.
	_gfx[statenum].reset();
	if (!isVisible() || !_boss->isVisible())
		return;
	if (w == -1)
		w = _w;
	if (h == -1)
		h = _h;
	if (w <= 0 || h <= 0)
		return;
	_gfx[statenum] = colourPicture(w, h, r, g, b);
	_alphaType[statenum] = Graphics::ALPHA_OPAQUE;
}

void PicButtonWidget::setGfxFromTheme(const char *name, int statenum) {
	ThemeEngine *theme = currentTheme();
	setGfx(theme ? theme->getBitmap(name) : SharedSurface(), statenum);
}

void PicButtonWidget::drawWidget() {
	ThemeEngine *theme = currentTheme();
	theme->drawButton(Common::Rect(_x, _y, _x + _w, _y + _h), Common::U32String(), _state, _flags);
	int slot = kPicButtonStateEnabled;
	switch (_state) {
		case ThemeEngine::kStateHighlight:
			slot = kPicButtonHighlight;
			break;
		case ThemeEngine::kStateDisabled:
			slot = kPicButtonStateDisabled;
			break;
		case ThemeEngine::kStatePressed:
			slot = kPicButtonStatePressed;
			break;
		default:
			break;
	}
	// A state without its own picture borrows the enabled one. The slot variable itself changes,
	// so that the alpha type used below belongs to the picture drawn.
	if (!_gfx[slot])
		slot = kPicButtonStateEnabled;
	const SharedSurface &gfx = _gfx[slot];
	if (!gfx)
		return;
	// Centred: a 24 pixel picture on a 40 pixel button starts 8 pixels in. A larger picture gets a
	// negative offset.
	theme->drawSurface(Common::Point(_x + (_w - gfx->w) / 2, _y + (_h - gfx->h) / 2), *gfx,
	                   _alphaType[slot] != Graphics::ALPHA_OPAQUE);
}

// --- DropdownButtonWidget ---

DropdownButtonWidget::DropdownButtonWidget(GuiObject *boss, int x, int y, int w, int h, bool scale,
                                           const Common::U32String &label, const Common::U32String &tooltip, uint32 cmd,
                                           uint8 hotkey, const Common::U32String &lowresLabel)
    : ButtonWidget(boss, x, y, w, h, scale, label, tooltip, cmd, hotkey, lowresLabel) {
	setFlags(kWidgetTracksMouse);
	reset();
}

DropdownButtonWidget::DropdownButtonWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
                                           const Common::U32String &tooltip, uint32 cmd, uint8 hotkey,
                                           const Common::U32String &lowresLabel)
    : ButtonWidget(boss, name, label, tooltip, cmd, hotkey, lowresLabel) {
	setFlags(kWidgetTracksMouse);
	reset();
}

// Runs at construction and again after each reflow, because a new layout may define another strip
// width. The default of 13 covers both a missing evaluator and a missing variable.
void DropdownButtonWidget::reset() {
	_inDropdown = _inButton = false;
	ThemeEval *eval = GuiManager::hasInstance() ? g_gui.xmlEval() : nullptr;
	_dropdownWidth = eval ? eval->getVar("Globals.DropdownButton.Width", 13) : 13;
}

// The strip is the right edge of the button: with a width of 100 and a strip of 13 it covers x 87
// to 99.
bool DropdownButtonWidget::isInDropDown(int x, int y) const {
	return x >= _w - _dropdownWidth && x < _w && y >= 0 && y < _h;
}

void DropdownButtonWidget::reflowLayout() {
	StaticTextWidget::reflowLayout();
	reset();
}

void DropdownButtonWidget::getMinSize(int &w, int &h) {
	ButtonWidget::getMinSize(w, h);
	// Leaves the -1 of a missing theme alone. Otherwise twice the strip is added, so a 60 pixel
	// label with a strip of 13 needs 86.
	if (w >= 0)
		w += 2 * _dropdownWidth;
}

// The two zones never overlap, since the strip is excluded from inButton. A redraw is requested
// only when the pointer crosses a zone border, not at each move.
void DropdownButtonWidget::handleMouseMoved(int x, int y, int) {
	if (_entries.empty())
		return;
	const bool inDropdown = isInDropDown(x, y);
	const bool inButton = x >= 0 && x < _w && y >= 0 && y < _h && !inDropdown;
	if (inDropdown != _inDropdown) {
		_inDropdown = inDropdown;
		markAsDirty();
	}
	if (inButton != _inButton) {
		_inButton = inButton;
		markAsDirty();
	}
}

void DropdownButtonWidget::handleMouseUp(int x, int y, int button, int clickCount) {
	// The list opens only if the press began on this button and ended on the strip. Everything
	// else, including a button without entries, goes to the base class as an ordinary click.
	if (isEnabled() && !_entries.empty() && _duringPress && isInDropDown(x, y)) {
		PopUpDialog popup(this, "DropdownDialog", getAbsX() + x, getAbsY() + y);
		popup.setPosition(getAbsX(), getAbsY() + _h);
		popup.setLineHeight(_h);
		popup.setPadding(_dropdownWidth, _dropdownWidth);
		// Appended in the order of _entries, so the index from runModal can be used on _entries
		// directly. A result outside the list sends no command.
		for (const Entry &e : _entries)
			popup.appendEntry(e.label);
		const int chosen = popup.runModal();
		setUnpressedState();
		_duringPress = false;
		// The command may close the dialog and trash this button: nothing of it is used after.
		if (chosen >= 0 && chosen < (int)_entries.size())
			sendCommand(_entries[chosen].cmd, 0);
		return;
	}
	ButtonWidget::handleMouseUp(x, y, button, clickCount);
}

void DropdownButtonWidget::drawWidget() {
	ThemeEngine *theme = currentTheme();
	const Common::U32String label = getLabel();
	const Common::Rect r(_x, _y, _x + _w, _y + _h);
	if (_entries.empty())
		theme->drawButton(r, label, _state, 0);
	else
		theme->drawDropDownButton(r, (uint32)_dropdownWidth, label, _state, _inButton, _inDropdown, drawsRTL());
}

} // namespace GUI
