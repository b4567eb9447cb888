// The drawing operations of the widgets: each picks the draw data of its state and direction,
// lays out its boxes and its label, and draws through drawDD and drawDDText. A rectangle given
// or computed with crossed edges draws nothing.
#include "common/util.h"
#include "gui/theme-engine.h"

namespace GUI {

namespace {

// A rectangle from its edges in the order (top, left, bottom, right); crossed edges are kept,
// so that the caller can test isValidRect.
Common::Rect edges(int top, int left, int bottom, int right) {
	Common::Rect r;
	r.top = (int16)top;
	r.left = (int16)left;
	r.bottom = (int16)bottom;
	r.right = (int16)right;
	return r;
}

} // namespace

void ThemeEngine::drawLabel(DrawData dd, const Common::Rect &area, const Common::U32String &text, bool restoreBg,
                            bool ellipsis, bool rtl, int deltax, TextColor colorOverride) {
	// A theme may have no entry for this draw data; then no label is drawn. kTextColorMAX as the
	// override means that the entry's own colour is used.
	const WidgetDrawData *entry = _widgets[dd];
	if (!entry || !area.isValidRect())
		return;
	drawDDText(entry->_textDataId, colorOverride != kTextColorMAX ? colorOverride : entry->_textColorId, area, text,
	           restoreBg, ellipsis, Graphics::resolveTextAlign(entry->_textAlignH, rtl), entry->_textAlignV, deltax,
	           Common::Rect());
}

// Splits r into a square box and a label beside it, both aligned to the top of r. With r from 10
// to 110, a line height of 16 and a spacing of 4, the box spans 10 to 26 and the label 30 to 110;
// right to left, the box spans 94 to 110 and the label 10 to 90. A narrow r can give a label with
// crossed edges, which callers must test.
void ThemeEngine::boxAndLabel(const Common::Rect &r, int spacing, bool rtl, Common::Rect &box,
                              Common::Rect &label) const {
	// The box is a square as high as a line of the default text, at most as high as r.
	const Graphics::Font *font = getFont(kFontStyleDefault);
	// Without a default font the box has no size.
	const int s = MIN<int>(r.height(), font ? font->getFontHeight() : 0);
	if (rtl) {
		box = edges(r.top, r.right - s, r.top + s, r.right);
		label = edges(r.top, r.left, r.top + s, r.right - s - spacing);
	} else {
		box = edges(r.top, r.left, r.top + s, r.left + s);
		label = edges(r.top, r.left + s + spacing, r.top + s, r.right);
	}
}

void ThemeEngine::drawButton(const Common::Rect &r, const Common::U32String &str, WidgetStateInfo state, uint16 hints) {
	if (!r.isValidRect())
		return;
	DrawData dd;
	switch (state) {
		case kStateHighlight:
			dd = kDDButtonHover;
			break;
		case kStateDisabled:
			dd = kDDButtonDisabled;
			break;
		case kStatePressed:
			dd = kDDButtonPressed;
			break;
		default:
			dd = kDDButtonIdle;
			break;
	}
	drawDD(dd, r, 0, (hints & kHintForceRestore) != 0);
	// The label asks for no background restore, which would wipe the button just drawn under it.
	drawLabel(dd, r, str, false, true, false);
}

// The look depends on the state and on which part is meant. Highlight and pressed need inButton or
// inDropdown and otherwise fall back to idle; if both are set, the button part wins. Disabled
// ignores both flags.
void ThemeEngine::drawDropDownButton(const Common::Rect &r, uint32 dropdownWidth, const Common::U32String &str,
                                     WidgetStateInfo state, bool inButton, bool inDropdown, bool rtl) {
	if (!r.isValidRect())
		return;
	DrawData dd;
	if (state == kStateHighlight && inButton)
		dd = rtl ? kDDDropDownButtonHoverLeftRTL : kDDDropDownButtonHoverLeft;
	else if (state == kStateHighlight && inDropdown)
		dd = rtl ? kDDDropDownButtonHoverRightRTL : kDDDropDownButtonHoverRight;
	else if (state == kStateDisabled)
		dd = rtl ? kDDDropDownButtonDisabledRTL : kDDDropDownButtonDisabled;
	else if (state == kStatePressed && inButton)
		dd = rtl ? kDDDropDownButtonPressedLeftRTL : kDDDropDownButtonPressedLeft;
	else if (state == kStatePressed && inDropdown)
		dd = rtl ? kDDDropDownButtonPressedRightRTL : kDDDropDownButtonPressedRight;
	else
		dd = rtl ? kDDDropDownButtonIdleRTL : kDDDropDownButtonIdle;
	drawDD(dd, r);

	const int width = (int)MIN<uint32>(dropdownWidth, 0x7FFF);
	// The same width is taken off both ends, so the label area is the same in either direction: r
	// from 0 to 100 with a width of 20 leaves 20 to 80.
	const Common::Rect label = edges(r.top, r.left + width, r.bottom, r.right - width);
	if (label.left > label.right)
		return;
	drawLabel(dd, label, str, false, true, rtl);
}

// Only the disabled state changes the look; highlight and pressed are drawn like the normal state.
void ThemeEngine::drawCheckbox(const Common::Rect &r, int spacing, const Common::U32String &str, bool checked,
                               WidgetStateInfo state, bool override, bool rtl) {
	if (!r.isValidRect())
		return;
	DrawData dd;
	if (checked)
		dd = state == kStateDisabled ? kDDCheckboxDisabledSelected : kDDCheckboxSelected;
	else
		dd = state == kStateDisabled ? kDDCheckboxDisabled : kDDCheckboxDefault;

	Common::Rect box, label;
	boxAndLabel(r, spacing, rtl, box, label);
	drawDD(dd, box);
	if (label.right <= label.left)
		return;
	// The label lies beside the box, where drawDD painted nothing, so it asks for the background
	// to be restored, or earlier text would show through.
	drawLabel(dd, label, str, true, false, rtl, 0, override ? kTextColorOverride : kTextColorMAX);
}

// A disabled button has one look, whether checked or not.
void ThemeEngine::drawRadiobutton(const Common::Rect &r, int spacing, const Common::U32String &str, bool checked,
                                  WidgetStateInfo state, bool rtl) {
	if (!r.isValidRect())
		return;
	DrawData dd;
	if (state == kStateDisabled)
		dd = kDDRadiobuttonDisabled;
	else
		dd = checked ? kDDRadiobuttonSelected : kDDRadiobuttonDefault;

	Common::Rect box, label;
	boxAndLabel(r, spacing, rtl, box, label);
	// Left to right the label may end where it starts, never before.
	if (!rtl)
		label.right = MAX(label.right, label.left);
	drawDD(dd, box);
	// Crossed edges can remain only right to left. Unlike in drawCheckbox, a label of zero width
	// is still passed on.
	if (label.right < label.left)
		return;
	drawLabel(dd, label, str, true, false, rtl);
}

void ThemeEngine::drawSlider(const Common::Rect &r, int width, WidgetStateInfo state, bool rtl) {
	if (!r.isValidRect())
		return;
	drawDD(kDDWidgetBackgroundSlider, r);
	// Holds the filled part inside the slider: on a width of 100, a value of 150 fills 100 and -5
	// fills nothing.
	const int filled = CLIP<int>(width, 0, r.width());
	// The filled part grows from the right edge in right-to-left layouts.
	const Common::Rect part =
	    rtl ? edges(r.top, r.right - filled, r.bottom, r.right) : edges(r.top, r.left, r.bottom, r.left + filled);
	DrawData dd = kDDSliderFull;
	if (state == kStateHighlight)
		dd = kDDSliderHover;
	else if (state == kStateDisabled)
		dd = kDDSliderDisabled;
	drawDD(dd, part);
}

// Draws the base first, then both arrow buttons and the handle over it. scrollState highlights at
// most one of these three parts.
void ThemeEngine::drawScrollbar(const Common::Rect &r, int sliderY, int sliderHeight, ScrollbarState scrollState) {
	if (!r.isValidRect())
		return;
	const int w = r.width();
	drawDD(kDDScrollbarBase, r);
	// Each button is one pixel taller than the bar is wide. For a bar 10 wide from 0 to 200, the
	// upper one spans 0 to 11 and the lower one 189 to 200.
	drawDD(scrollState == kScrollbarStateUp ? kDDScrollbarButtonHover : kDDScrollbarButtonIdle,
	       edges(r.top, r.left, r.top + w + 1, r.right), Graphics::VectorRenderer::kTriangleTop);
	drawDD(scrollState == kScrollbarStateDown ? kDDScrollbarButtonHover : kDDScrollbarButtonIdle,
	       edges(r.bottom - w - 1, r.left, r.bottom, r.right), Graphics::VectorRenderer::kTriangleBottom);
	// sliderY counts from the top of the bar, not from the end of the upper button. The handle is
	// one pixel narrower than the bar on each side.
	drawDD(scrollState == kScrollbarStateSlider ? kDDScrollbarHandleHover : kDDScrollbarHandleIdle,
	       edges(r.top + sliderY, r.left + 1, r.top + sliderY + sliderHeight, r.right - 1));
}

void ThemeEngine::drawPopUpWidget(const Common::Rect &r, const Common::U32String &sel, int deltax,
                                  WidgetStateInfo state, bool rtl) {
	if (!r.isValidRect())
		return;
	DrawData dd;
	switch (state) {
		case kStateHighlight:
			dd = rtl ? kDDPopUpHoverRTL : kDDPopUpHover;
			break;
		case kStateDisabled:
			dd = rtl ? kDDPopUpDisabledRTL : kDDPopUpDisabled;
			break;
		default:
			dd = rtl ? kDDPopUpIdleRTL : kDDPopUpIdle;
			break;
	}
	drawDD(dd, r);
	// The label gives up 3 pixels on the left and 10 on the right, so a width below 13 would cross
	// its edges.
	if (sel.empty() || r.width() < 13 || r.height() <= 0)
		return;
	drawLabel(dd, edges(r.top + 1, r.left + 3, r.bottom, r.right - 10), sel, true, false, rtl, deltax);
}

// Draws the row's background, then the inactive tabs, and the active tab last, because its drawing
// step needs its final position in the row.
void ThemeEngine::drawTab(const Common::Rect &r, int tabHeight, const Common::Array<int> &tabWidths,
                          const Common::Array<Common::U32String> &tabs, int active, bool rtl,
                          Graphics::TextAlignVertical alignV) {
	// The two arrays run in parallel: entry i of each describes the same tab.
	assert(tabs.size() == tabWidths.size());
	if (!r.isValidRect() || tabHeight < 0)
		return;
	const bool bottom = alignV == Graphics::kTextAlignVBottom;
	// With bottom alignment the row starts at the lower edge of r and extends below it.
	const int y0 = bottom ? r.bottom : r.top;
	const uint32 bottomBit = bottom ? 1u << 31 : 0;
	drawDD(kDDTabBackground, edges(y0, r.left, y0 + tabHeight, r.right));
	if (tabs.empty())
		return;

	int offset = 0;
	if (rtl) {
		int sum = 0;
		for (uint i = 0; i < tabWidths.size(); ++i)
			sum += tabWidths[i];
		// Right to left, the tabs end flush with the right edge and are placed in reverse. Widths
		// 30 and 40 in a row of 100 start at offset 30: tab 1 takes 30 to 70 and tab 0 takes 70 to
		// 100.
		offset = r.width() - sum;
	}

	int activeOffset = 0;
	bool activeFits = false;
	const int count = (int)tabs.size();
	for (int n = 0; n < count; ++n) {
		const int i = rtl ? count - 1 - n : n;
		const int width = tabWidths[i];
		const int left = r.left + offset;
		// A tab that would pass the right edge is left out whole, not cut. Its width still counts
		// towards the offset.
		if (left <= r.right && left + width <= r.right) {
			if (i == active) {
				activeOffset = offset;
				activeFits = true;
			} else {
				const Common::Rect tab = edges(y0, left, y0 + tabHeight, left + width);
				drawDD(kDDTabInactive, tab, bottomBit);
				drawLabel(kDDTabInactive, tab, tabs[i], false, false, rtl);
			}
		}
		offset += width;
	}

	// Also covers an active index that matches no tab, which keeps the array accesses below in
	// range.
	if (!activeFits)
		return;
	const int left = r.left + activeOffset;
	const Common::Rect tab = edges(y0, left, y0 + tabHeight, left + tabWidths[active]);
	// The renderer draws the base lines beside the active tab from these two lengths; a tab
	// that starts left of the row has none on its left.
	const uint32 leftLength = (uint32)MAX(activeOffset, 0) & 0x7FFF;
	const uint32 rightLength = (uint32)MAX(r.right - tab.right, 0) & 0xFFFF;
	// One number carries three values: bit 31 for a bottom row, bits 16 to 30 for the left length
	// and bits 0 to 15 for the right. In a row of 200, a top tab at offset 40 with a width of 60
	// gives 40 and 100, packed as 0x00280064.
	drawDD(kDDTabActive, tab, bottomBit | leftLength << 16 | rightLength);
	drawLabel(kDDTabActive, tab, tabs[active], false, false, rtl);
}

DrawData ThemeEngine::dialogBackgroundOf(DialogBackground kind) {
	// By kind: the tooltip and default backgrounds stand the other way round in the ids.
	static const DrawData kBackgrounds[] = {kDDMainDialogBackground, kDDSpecialColorBackground, kDDPlainColorBackground,
	                                        kDDTooltipBackground, kDDDefaultBackground};
	// The enum value is the index, so the table must follow the enum's order. A value outside it
	// gives kDDNone, for which drawDialogBackground draws nothing.
	return kind >= kDialogBackgroundMain && kind <= kDialogBackgroundDefault ? kBackgrounds[kind] : kDDNone;
}

void ThemeEngine::drawDialogBackground(const Common::Rect &r, DialogBackground kind) {
	const DrawData dd = dialogBackgroundOf(kind);
	if (dd != kDDNone)
		drawDD(dd, r);
}

// The background's value indexes the table, so a new kind needs its row at the matching place.
// Values beyond the table get the default background.
void ThemeEngine::drawWidgetBackground(const Common::Rect &r, WidgetBackground background) {
	static const DrawData kBackgrounds[] = {
	    kDDNone,                     // kWidgetBackgroundNo
	    kDDWidgetBackgroundDefault,  // kWidgetBackgroundPlain
	    kDDWidgetBackgroundDefault,  // kWidgetBackgroundBorder
	    kDDWidgetBackgroundSmall,    // kWidgetBackgroundBorderSmall
	    kDDWidgetBackgroundEditText, // kWidgetBackgroundEditText
	    kDDWidgetBackgroundSlider,   // kWidgetBackgroundSlider
	    kDDThumbnailBackground,      // kThumbnailBackground
	    kDDGridItemIdle,             // kGridItemBackground
	    kDDGridItemHover,            // kGridItemHighlight
	};
	const int index = background;
	if (index == kWidgetBackgroundNo)
		return;
	drawDD(index > 0 && index < (int)ARRAYSIZE(kBackgrounds) ? kBackgrounds[index] : kDDWidgetBackgroundDefault, r);
}

// Erasing copies from the back buffer, so text drawn to the screen alone doesn't come back under
// the caret.
void ThemeEngine::drawCaret(const Common::Rect &r, bool erase) {
	if (!_initOk || !_themeOk)
		return;
	if (erase)
		restoreBackground(r);
	else
		drawDD(kDDCaret, r);
}

void ThemeEngine::drawLineSeparator(const Common::Rect &r) {
	drawDD(kDDSeparator, r);
}

void ThemeEngine::drawText(const Common::Rect &r, const Common::U32String &str, WidgetStateInfo state,
                           Graphics::TextAlign align, TextInversionState inverted, int deltax, bool useEllipsis,
                           FontStyle font, FontColor color, bool restore, const Common::Rect &drawableTextArea) {
	if (!r.isValidRect())
		return;
	const TextData text = textDataOf(font);

	// Rows: normal, alternate, override; columns: inverted, disabled, highlight, other.
	static const TextColor kColors[3][4] = {
	    {kTextColorNormalInverted, kTextColorNormalDisabled, kTextColorNormalHover, kTextColorNormal},
	    {kTextColorAlternativeInverted, kTextColorAlternativeDisabled, kTextColorAlternativeHover,
	     kTextColorAlternative},
	    {kTextColorOverrideInverted, kTextColorAlternativeDisabled, kTextColorOverrideHover, kTextColorOverride},
	};
	// An unknown colour draws nothing; the test also keeps the row index inside the table.
	if (color < kFontColorNormal || color > kFontColorOverride)
		return;
	// Inversion comes before the state, so selected text in a disabled widget uses the inverted
	// colour.
	int column = 3;
	if (inverted == kTextInversion || inverted == kTextInversionFocus)
		column = 0;
	else if (state == kStateDisabled)
		column = 1;
	else if (state == kStateHighlight)
		column = 2;

	// The selection band covers no more than the text may draw on.
	const Common::Rect band =
	    drawableTextArea.isValidRect() && !drawableTextArea.isEmpty() ? r.findIntersectingRect(drawableTextArea) : r;
	// The band is drawn before the text, and restore is switched off because restoring the
	// background would erase the band again.
	if (inverted == kTextInversion) {
		drawDD(kDDTextSelectionBackground, band);
		restore = false;
	} else if (inverted == kTextInversionFocus) {
		drawDD(kDDTextSelectionFocusBackground, band);
		restore = false;
	}
	drawDDText(text, kColors[color][column], r, str, restore, useEllipsis, align, Graphics::kTextAlignVCenter, deltax,
	           drawableTextArea);
}

// Draws one glyph straight into _screen, whichever surface the renderer has as its target. The
// order matters: background, selection band, then glyph, each over the one before.
void ThemeEngine::drawChar(const Common::Rect &r, byte ch, const Graphics::Font *font, TextColor color,
                           TextInversionState inverted) {
	if (!_initOk || !_themeOk || !r.isValidRect() || !font)
		return;
	const Common::Rect area = clipToScreen(r);
	restoreBackground(area);
	int red, green, blue;
	textColorOf(color, red, green, blue);
	const uint32 pixel = _overlayFormat.ARGBToColor(255, (uint8)red, (uint8)green, (uint8)blue);
	if (inverted == kTextInversion)
		drawDD(kDDTextSelectionBackground, r);
	else if (inverted == kTextInversionFocus)
		drawDD(kDDTextSelectionFocusBackground, r);
	if (area.isEmpty())
		return;
	// The glyph bypasses the renderer, so this method must itself save the back buffer's tiles
	// beforehand and report the changed area afterwards.
	takeBackBufferTiles(area);
	// Through a view of the area: a glyph larger than its box stays inside it.
	Graphics::Surface view = _screen.rawSurface().getSubArea(area);
	font->drawChar(&view, ch, 0, 0, pixel);
	addDirtyRect(area);
}

void ThemeEngine::drawSurface(const Common::Point &p, const Graphics::ManagedSurface &surface, bool themeTrans) {
	drawSurface(p, surface, themeTrans ? Graphics::ALPHA_ON_OFF : Graphics::ALPHA_OPAQUE);
}

void ThemeEngine::drawSurface(const Common::Point &p, const Graphics::ManagedSurface &surface,
                              Graphics::AlphaType alpha) {
	// Surfaces are drawn in the foreground pass alone; calls during another layer are ignored.
	if (!_initOk || !_themeOk || _layerToDraw != kDrawLayerForeground || _clip.isEmpty())
		return;
	// Only the part inside the clip is saved and marked dirty. The blit still gets the full
	// position and relies on the renderer's clipping rectangle to cut it.
	const Common::Rect drawn = clipToClip(edges(p.y, p.x, p.y + surface.h, p.x + surface.w));
	takeBackBufferTiles(drawn);
	_vectorRenderer->setClippingRect(_clip);
	_vectorRenderer->blitManagedSurface(&surface, p, alpha);
	addDirtyRect(drawn);
}

// The arrow points down when expanded and right when folded.
void ThemeEngine::drawFoldIndicator(const Common::Rect &r, bool expanded) {
	if (!_initOk || !_themeOk || _layerToDraw != kDrawLayerForeground || !r.isValidRect())
		return;
	const int w = r.width(), h = r.height();
	takeBackBufferTiles(r);
	_vectorRenderer->setClippingRect(_clip);
	_vectorRenderer->setFillMode(Graphics::VectorRenderer::kFillModeForeground);
	setTextColor(kTextColorNormal);
	// The triangle takes half of each dimension and starts a quarter in: a box of 20 by 20 gives a
	// triangle of 10 by 10 at offset 5. The divisions truncate, so a width of 15 gives 7 at offset
	// 3.
	_vectorRenderer->drawTriangle(r.left + w / 4, r.top + h / 4, w / 2, h / 2,
	                              expanded ? Graphics::VectorRenderer::kTriangleBottom
	                                       : Graphics::VectorRenderer::kTriangleRight);
	addDirtyRect(r);
}

} // namespace GUI
