// Draw data, text data and text colours: how the theme's descriptions are stored, and how one
// entry and one label are drawn.
#include "common/textconsole.h"
#include "common/util.h"
#include "gui/theme-engine.h"
#include "gui/theme-eval.h"

namespace GUI {

// Each row gives an entry's id, its name in a theme, the layer it is drawn on and the entry drawn
// beneath it. The code also reads rows by using the id as index, so the order must follow the
// DrawData enum. A row left out would leave a null name at the end for drawDataIdByName to read.
// Parents must not form a cycle, since drawDD follows them recursively; here no parent has a
// parent itself.
const DrawDataInfo kDrawDataDefaults[kDrawDataMAX] = {
    {kDDMainDialogBackground, "mainmenu_bg", kDrawLayerBackground, kDDNone},
    {kDDSpecialColorBackground, "special_bg", kDrawLayerBackground, kDDNone},
    {kDDPlainColorBackground, "plain_bg", kDrawLayerBackground, kDDNone},
    {kDDDefaultBackground, "default_bg", kDrawLayerBackground, kDDNone},
    {kDDTooltipBackground, "tooltip_bg", kDrawLayerForeground, kDDNone},
    {kDDTextSelectionBackground, "text_selection", kDrawLayerForeground, kDDNone},
    {kDDTextSelectionFocusBackground, "text_selection_focus", kDrawLayerForeground, kDDNone},
    {kDDThumbnailBackground, "thumb_bg", kDrawLayerForeground, kDDNone},
    {kDDGridItemIdle, "griditem_bg", kDrawLayerForeground, kDDNone},
    {kDDGridItemHover, "griditem_hover_bg", kDrawLayerForeground, kDDNone},
    {kDDWidgetBackgroundDefault, "widget_default", kDrawLayerBackground, kDDNone},
    {kDDWidgetBackgroundSmall, "widget_small", kDrawLayerBackground, kDDNone},
    {kDDWidgetBackgroundEditText, "widget_textedit", kDrawLayerBackground, kDDNone},
    {kDDWidgetBackgroundSlider, "widget_slider", kDrawLayerBackground, kDDNone},
    {kDDButtonIdle, "button_idle", kDrawLayerBackground, kDDNone},
    {kDDButtonHover, "button_hover", kDrawLayerForeground, kDDButtonIdle},
    {kDDButtonDisabled, "button_disabled", kDrawLayerForeground, kDDButtonIdle},
    {kDDButtonPressed, "button_pressed", kDrawLayerForeground, kDDButtonIdle},
    {kDDDropDownButtonIdle, "dropdown_button_idle", kDrawLayerBackground, kDDNone},
    {kDDDropDownButtonHoverLeft, "dropdown_button_hover_left", kDrawLayerForeground, kDDDropDownButtonIdle},
    {kDDDropDownButtonHoverRight, "dropdown_button_hover_right", kDrawLayerForeground, kDDDropDownButtonIdle},
    {kDDDropDownButtonDisabled, "dropdown_button_disabled", kDrawLayerForeground, kDDDropDownButtonIdle},
    {kDDDropDownButtonPressedLeft, "dropdown_button_pressed_left", kDrawLayerForeground, kDDDropDownButtonIdle},
    {kDDDropDownButtonPressedRight, "dropdown_button_pressed_right", kDrawLayerForeground, kDDDropDownButtonIdle},
    {kDDDropDownButtonIdleRTL, "dropdown_button_idle_rtl", kDrawLayerBackground, kDDNone},
    {kDDDropDownButtonHoverLeftRTL, "dropdown_button_hover_left_rtl", kDrawLayerForeground, kDDDropDownButtonIdleRTL},
    {kDDDropDownButtonHoverRightRTL, "dropdown_button_hover_right_rtl", kDrawLayerForeground, kDDDropDownButtonIdleRTL},
    {kDDDropDownButtonDisabledRTL, "dropdown_button_disabled_rtl", kDrawLayerForeground, kDDDropDownButtonIdleRTL},
    {kDDDropDownButtonPressedLeftRTL, "dropdown_button_pressed_left_rtl", kDrawLayerForeground,
     kDDDropDownButtonIdleRTL},
    {kDDDropDownButtonPressedRightRTL, "dropdown_button_pressed_right_rtl", kDrawLayerForeground,
     kDDDropDownButtonIdleRTL},
    {kDDSliderFull, "slider_full", kDrawLayerForeground, kDDNone},
    {kDDSliderHover, "slider_hover", kDrawLayerForeground, kDDNone},
    {kDDSliderDisabled, "slider_disabled", kDrawLayerForeground, kDDNone},
    {kDDCheckboxDefault, "checkbox_default", kDrawLayerBackground, kDDNone},
    {kDDCheckboxDisabled, "checkbox_disabled", kDrawLayerBackground, kDDNone},
    {kDDCheckboxSelected, "checkbox_selected", kDrawLayerForeground, kDDCheckboxDefault},
    {kDDCheckboxDisabledSelected, "checkbox_disabled_selected", kDrawLayerForeground, kDDCheckboxDisabled},
    {kDDRadiobuttonDefault, "radiobutton_default", kDrawLayerBackground, kDDNone},
    {kDDRadiobuttonDisabled, "radiobutton_disabled", kDrawLayerBackground, kDDNone},
    {kDDRadiobuttonSelected, "radiobutton_selected", kDrawLayerForeground, kDDRadiobuttonDefault},
    {kDDTabActive, "tab_active", kDrawLayerForeground, kDDTabInactive},
    {kDDTabInactive, "tab_inactive", kDrawLayerBackground, kDDNone},
    {kDDTabBackground, "tab_background", kDrawLayerBackground, kDDNone},
    {kDDScrollbarBase, "scrollbar_base", kDrawLayerBackground, kDDNone},
    {kDDScrollbarButtonIdle, "scrollbar_button_idle", kDrawLayerBackground, kDDNone},
    {kDDScrollbarButtonHover, "scrollbar_button_hover", kDrawLayerForeground, kDDScrollbarButtonIdle},
    {kDDScrollbarHandleIdle, "scrollbar_handle_idle", kDrawLayerForeground, kDDNone},
    {kDDScrollbarHandleHover, "scrollbar_handle_hover", kDrawLayerForeground, kDDScrollbarBase},
    {kDDPopUpIdle, "popup_idle", kDrawLayerBackground, kDDNone},
    {kDDPopUpHover, "popup_hover", kDrawLayerForeground, kDDPopUpIdle},
    {kDDPopUpDisabled, "popup_disabled", kDrawLayerBackground, kDDNone},
    {kDDPopUpIdleRTL, "popup_idle_rtl", kDrawLayerBackground, kDDNone},
    {kDDPopUpHoverRTL, "popup_hover_rtl", kDrawLayerForeground, kDDPopUpIdleRTL},
    {kDDPopUpDisabledRTL, "popup_disabled_rtl", kDrawLayerBackground, kDDNone},
    {kDDCaret, "caret", kDrawLayerForeground, kDDNone},
    {kDDSeparator, "separator", kDrawLayerBackground, kDDNone},
};

const TextDataInfo kTextDataDefaults[kTextDataMAX] = {
    {kTextDataDefault, "text_default"},   {kTextDataButton, "text_button"}, {kTextDataNormalFont, "text_normal"},
    {kTextDataTooltip, "tooltip_normal"}, {kTextDataConsole, "console"},    {kTextDataExtraLang, "extra_lang"},
};

// textColorOf looks up the name for its warning with the colour's id as index, so these rows must
// stay in the order of the TextColor enum.
const TextColorDataInfo kTextColorDefaults[kTextColorMAX] = {
    {kTextColorNormal, "color_normal"},
    {kTextColorNormalInverted, "color_normal_inverted"},
    {kTextColorNormalHover, "color_normal_hover"},
    {kTextColorNormalDisabled, "color_normal_disabled"},
    {kTextColorAlternative, "color_alternative"},
    {kTextColorAlternativeInverted, "color_alternative_inverted"},
    {kTextColorAlternativeHover, "color_alternative_hover"},
    {kTextColorAlternativeDisabled, "color_alternative_disabled"},
    {kTextColorOverride, "color_override"},
    {kTextColorOverrideInverted, "color_override_inverted"},
    {kTextColorOverrideHover, "color_override_hover"},
    {kTextColorOverrideDisabled, "color_override_disabled"},
    {kTextColorButton, "color_button"},
    {kTextColorButtonHover, "color_button_hover"},
    {kTextColorButtonDisabled, "color_button_disabled"},
};

// Case is ignored, and an unknown name gives kDDNone, which callers have to test before they use
// the result as an index.
DrawData drawDataIdByName(const Common::String &name) {
	for (int i = 0; i < kDrawDataMAX; ++i)
		if (name.equalsIgnoreCase(kDrawDataDefaults[i].name))
			return kDrawDataDefaults[i].id;
	return kDDNone;
}

TextData textDataIdByName(const Common::String &name) {
	for (int i = 0; i < kTextDataMAX; ++i)
		if (name.equalsIgnoreCase(kTextDataDefaults[i].name))
			return kTextDataDefaults[i].id;
	return kTextDataNone;
}

// kTextColorMAX stands for "no such colour" here. addTextData refuses it, and textColorOf treats
// it as a missing colour.
TextColor textColorIdByName(const Common::String &name) {
	for (int i = 0; i < kTextColorMAX; ++i)
		if (name.equalsIgnoreCase(kTextColorDefaults[i].name))
			return kTextColorDefaults[i].id;
	return kTextColorMAX;
}

namespace {

// Keeps the low 16 bits for a rectangle's edge and does not clamp: -5 stays -5, but 32768 wraps to
// -32768.
inline int16 to16(int v) {
	return (int16)(uint16)(v & 0xFFFF);
}

// Each edge of r clamped into the range of the bounds' edges.
Common::Rect clampInto(const Common::Rect &r, const Common::Rect &bounds) {
	// A rectangle wholly outside collapses onto the nearest edge instead of turning inside out: 50
	// to 80 within 0 to 40 becomes 40 to 40, which isEmpty() reports. One that overlaps is cut, so
	// 30 to 80 becomes 30 to 40.
	Common::Rect out;
	out.left = CLIP(r.left, bounds.left, bounds.right);
	out.right = CLIP(r.right, bounds.left, bounds.right);
	out.top = CLIP(r.top, bounds.top, bounds.bottom);
	out.bottom = CLIP(r.bottom, bounds.top, bounds.bottom);
	return out;
}

} // namespace

// Styles without a text entry of their own share the default one.
TextData ThemeEngine::textDataOf(FontStyle style) {
	switch (style) {
		case kFontStyleNormal:
			return kTextDataNormalFont;
		case kFontStyleTooltip:
			return kTextDataTooltip;
		case kFontStyleConsole:
			return kTextDataConsole;
		case kFontStyleLangExtra:
			return kTextDataExtraLang;
		default:
			return kTextDataDefault;
	}
}

// --- entries ---

WidgetDrawData::WidgetDrawData(DrawLayer layer)
    : _textDataId(kTextDataNone), _textColorId(kTextColorMAX), _textAlignH(Graphics::kTextAlignInvalid),
      _textAlignV(Graphics::kTextAlignVInvalid), _bevelExtent(0), _shadowExtent(0), _restoreMarginTopLeft(0),
      _restoreMarginBottomRight(0), _layer(layer) {}

// Finds how far the entry's steps can reach past its area, taking the largest value and not the
// sum. A bevel counts for square bevel steps only, and a shadow only for steps that size
// themselves to the area in at least one direction. The restore margins go back to zero here
// because calcDrawDataExtents then raises them from the children.
void WidgetDrawData::calcExtents() {
	uint16 bevel = 0, shadow = 0;
	for (Common::List<Graphics::DrawStep>::const_iterator s = _steps.begin(); s != _steps.end(); ++s) {
		if (s->drawFunction == &Graphics::VectorRenderer::stepBevelSquare && s->bevel > bevel)
			bevel = s->bevel;
		if ((s->autoWidth || s->autoHeight) && s->shadow > shadow)
			shadow = s->shadow;
	}
	_bevelExtent = bevel;
	_shadowExtent = shadow;
	_restoreMarginTopLeft = 0;
	_restoreMarginBottomRight = 0;
}

// Call this once all steps are in, because the extents are computed from them. A missing entry
// gives a warning and no failure; drawDD later skips it.
void ThemeEngine::calcDrawDataExtents(const Common::String &themeId) {
	for (int i = 0; i < kDrawDataMAX; ++i) {
		if (_widgets[i])
			_widgets[i]->calcExtents();
		else
			warning("Missing data asset: '%s' in theme '%s", kDrawDataDefaults[i].name, themeId.c_str());
	}
	// This needs a loop of its own: calcExtents zeroes the margins, and a child can stand before
	// its parent in the table, as kDDTabActive does. The parent's margins grow to cover what its
	// children paint outside the area, so that drawing the parent again also wipes their overhang.
	// A hover entry with bevel 2 and shadow 3 gives its idle parent at least 2 at the top and left
	// and 2 + 3 + 1 = 6 at the bottom and right.
	for (int i = 0; i < kDrawDataMAX; ++i) {
		const DrawData parent = kDrawDataDefaults[i].parent;
		if (parent == kDDNone || parent == i || !_widgets[i] || !_widgets[parent])
			continue;
		WidgetDrawData &p = *_widgets[parent];
		const WidgetDrawData &c = *_widgets[i];
		p._restoreMarginTopLeft = MAX(p._restoreMarginTopLeft, c._bevelExtent);
		p._restoreMarginBottomRight =
		    MAX<uint16>(p._restoreMarginBottomRight, (uint16)(c._bevelExtent + c._shadowExtent + 1));
	}
}

// Starts the entry afresh: a second call for the same name throws away the steps and text settings
// collected so far. It must therefore come before addDrawStep and addTextData for that name. The
// cached argument has no effect.
bool ThemeEngine::addDrawData(const Common::String &name, bool cached) {
	(void)cached;
	const DrawData id = drawDataIdByName(name);
	if (id == kDDNone)
		return false;
	delete _widgets[id];
	_widgets[id] = new WidgetDrawData(kDrawDataDefaults[id].layer);
	return true;
}

void ThemeEngine::addDrawStep(const Common::String &name, const Graphics::DrawStep &step) {
	const DrawData id = drawDataIdByName(name);
	// The entry must have been made by addDrawData; an unknown name is a caller's error here,
	// whereas addDrawData and addTextData report it by returning false.
	assert(id != kDDNone && _widgets[id] != nullptr);
	_widgets[id]->_steps.push_back(step);
}

bool ThemeEngine::addTextData(const Common::String &name, TextData textId, TextColor colorId,
                              Graphics::TextAlign alignH, Graphics::TextAlignVertical alignV) {
	const DrawData id = drawDataIdByName(name);
	// All conditions are checked before anything is stored, so a refused call leaves the entry's
	// text settings as they were.
	if (id == kDDNone || textId == kTextDataNone || colorId == kTextColorMAX || !_widgets[id])
		return false;
	_widgets[id]->_textDataId = textId;
	_widgets[id]->_textColorId = colorId;
	_widgets[id]->_textAlignH = alignH;
	_widgets[id]->_textAlignV = alignV;
	return true;
}

bool ThemeEngine::addTextColor(int colorId, int r, int g, int b) {
	if (colorId < 0 || colorId >= kTextColorMAX)
		return false;
	// The engine owns the colour data, and setting a colour again replaces it; a pointer from
	// getTextColorData is dead after that.
	delete _textColors[colorId];
	_textColors[colorId] = new TextColorData{r, g, b};
	return true;
}

// Pointers are nulled as they are deleted, so a second call finds nothing to free. The text loop
// stops before kTextDataExtraLang, and that entry stays loaded. Clearing _missingColorWarned lets
// the next theme warn about its own missing colours, and with _themeOk false the drawing calls and
// font measures return early.
void ThemeEngine::unloadTheme() {
	for (int i = 0; i < kDrawDataMAX; ++i) {
		delete _widgets[i];
		_widgets[i] = nullptr;
	}
	for (int i = 0; i < kTextDataExtraLang; ++i) {
		delete _texts[i];
		_texts[i] = nullptr;
	}
	for (int i = 0; i < kTextColorMAX; ++i) {
		delete _textColors[i];
		_textColors[i] = nullptr;
	}
	_missingColorWarned = 0;
	_themeEval->reset();
	_themeOk = false;
}

// --- queries ---

TextData ThemeEngine::getDrawDataTextDataId(DrawData dd) const {
	return dd >= 0 && dd < kDrawDataMAX && _widgets[dd] ? _widgets[dd]->_textDataId : kTextDataNone;
}

TextColor ThemeEngine::getDrawDataTextColorId(DrawData dd) const {
	return dd >= 0 && dd < kDrawDataMAX && _widgets[dd] ? _widgets[dd]->_textColorId : kTextColorMAX;
}

const TextColorData *ThemeEngine::getTextColorData(int colorId) const {
	// An id out of range gets the normal text colour, but a valid id that the theme did not define
	// gives null, as does the fallback when the normal colour is missing.
	return colorId >= 0 && colorId < kTextColorMAX ? _textColors[colorId] : _textColors[kTextColorNormal];
}

bool ThemeEngine::getDrawDataTextColor(int dd, int &r, int &g, int &b) const {
	if (dd < 0 || dd >= kDrawDataMAX || !_widgets[dd] || _widgets[dd]->_steps.empty())
		return false;
	// The answer is the background colour of the entry's first draw step, not the colour its text
	// is drawn in. When it returns false, r, g and b are left unchanged.
	const Graphics::DrawStep &first = _widgets[dd]->_steps.front();
	if (!first.bgColor.set)
		return false;
	r = first.bgColor.r;
	g = first.bgColor.g;
	b = first.bgColor.b;
	return true;
}

Common::Rect ThemeEngine::clipToScreen(const Common::Rect &r) const {
	return clampInto(r, Common::Rect(_screen.w, _screen.h));
}

Common::Rect ThemeEngine::clipToClip(const Common::Rect &r) const {
	return clampInto(r, _clip);
}

Common::Rect ThemeEngine::getDialogBackgroundArea(DialogBackground kind, const Common::Rect &r) const {
	const DrawData dd = dialogBackgroundOf(kind);
	if (!_initOk || !_themeOk || dd == kDDNone || !r.isValidRect())
		return Common::Rect();
	const WidgetDrawData *entry = _widgets[dd];
	if (!entry)
		return Common::Rect();
	// This is the same reckoning as in drawDD and has to change together with it. With bevel 2 and
	// shadow 4, an area from 100 to 200 across extends from 98 to 207. The area is clipped to the
	// screen before it is extended, so the result may reach a little beyond the screen's edge.
	const Common::Rect area = clipToScreen(r);
	Common::Rect extended;
	extended.top = to16(area.top - entry->_bevelExtent);
	extended.left = to16(area.left - entry->_bevelExtent);
	extended.bottom = to16(area.bottom + entry->_bevelExtent + entry->_shadowExtent + 1);
	extended.right = to16(area.right + entry->_bevelExtent + entry->_shadowExtent + 1);
	return extended;
}

const Graphics::Font *ThemeEngine::getFont(FontStyle style) const {
	// A style without a loaded font falls back to the engine's own _font, which can be null. The
	// measuring methods below test for that, and they answer 0 as long as no theme is in use.
	const TextDrawData *text = _texts[textDataOf(style)];
	return text && text->_fontPtr ? text->_fontPtr : _font;
}

int ThemeEngine::getFontHeight(FontStyle style) const {
	const Graphics::Font *font = _initOk && _themeOk ? getFont(style) : nullptr;
	return font ? font->getFontHeight() : 0;
}

int ThemeEngine::getStringWidth(const Common::U32String &str, FontStyle style) const {
	const Graphics::Font *font = _initOk && _themeOk ? getFont(style) : nullptr;
	return font ? font->getStringWidth(str) : 0;
}

int ThemeEngine::getCharWidth(uint32 c, FontStyle style) const {
	const Graphics::Font *font = _initOk && _themeOk ? getFont(style) : nullptr;
	return font ? font->getCharWidth(c) : 0;
}

int ThemeEngine::getKerningOffset(uint32 left, uint32 right, FontStyle style) const {
	const Graphics::Font *font = _initOk && _themeOk ? getFont(style) : nullptr;
	return font ? font->getKerningOffset(left, right) : 0;
}

// --- drawing ---

bool ThemeEngine::textColorOf(TextColor colorId, int &r, int &g, int &b) {
	const TextColorData *color = colorId >= 0 && colorId < kTextColorMAX ? _textColors[colorId] : nullptr;
	if (color) {
		r = color->r;
		g = color->g;
		b = color->b;
		return true;
	}
	// Black is drawn in place of a missing colour, and each id has one bit so that repeated
	// drawing warns only once. Ids out of range share the bit at kTextColorMAX, which must
	// therefore stay below 32 for the shift.
	r = g = b = 0;
	const uint32 bit = colorId >= 0 && colorId < kTextColorMAX ? 1u << colorId : 1u << kTextColorMAX;
	if (!(_missingColorWarned & bit)) {
		_missingColorWarned |= bit;
		warning("Missing text color '%s' in theme '%s', drawing it black",
		        colorId >= 0 && colorId < kTextColorMAX ? kTextColorDefaults[colorId].name : "(none)",
		        _themeId.c_str());
	}
	return false;
}

void ThemeEngine::setTextColor(TextColor colorId) {
	int r, g, b;
	textColorOf(colorId, r, g, b);
	_vectorRenderer->setForegroundColor((uint8)r, (uint8)g, (uint8)b);
}

// Draws an entry in whichever pass is running. The parent comes first so that the entry lies on
// top of it, and it decides by its own layer whether to restore the background. Drawing
// kDDButtonHover in the foreground pass thus lets kDDButtonIdle put back the background under the
// button without painting itself, and then paints the hover look over it.
void ThemeEngine::drawDD(DrawData dd, const Common::Rect &r, uint32 dynamic, bool forceRestore) {
	if (!_initOk || !_themeOk || dd < 0 || dd >= kDrawDataMAX || !_widgets[dd] || !r.isValidRect())
		return;
	const DrawData parent = kDrawDataDefaults[dd].parent;
	if (parent != kDDNone && parent != dd)
		drawDD(parent, r, dynamic, false);

	const WidgetDrawData &entry = *_widgets[dd];
	const Common::Rect area = clipToScreen(r);
	if (_clip.isEmpty())
		return;

	// The area grows by what bevels and shadows paint outside it, plus one pixel at the bottom and
	// right, and is then cut to the clip. Entries without any visible part end here, before any
	// background is touched.
	Common::Rect extended;
	extended.top = to16(area.top - entry._bevelExtent);
	extended.left = to16(area.left - entry._bevelExtent);
	extended.bottom = to16(area.bottom + entry._bevelExtent + entry._shadowExtent + 1);
	extended.right = to16(area.right + entry._bevelExtent + entry._shadowExtent + 1);
	const Common::Rect dirty = clipToClip(extended);
	if (dirty.isEmpty())
		return;

	// This must come before the layer test below: a background entry restores its surroundings in
	// the foreground pass too, although it does not paint there. Its margins come from its
	// children, so what a hover or pressed look left outside the area disappears as well. A
	// foreground entry restores nothing unless it is told to.
	if (forceRestore) {
		restoreBackground(dirty);
	} else if (entry._layer == kDrawLayerBackground) {
		Common::Rect restore;
		restore.top = to16(area.top - entry._restoreMarginTopLeft);
		restore.left = to16(area.left - entry._restoreMarginTopLeft);
		restore.bottom = to16(area.bottom + entry._restoreMarginBottomRight);
		restore.right = to16(area.right + entry._restoreMarginBottomRight);
		restoreBackground(clipToClip(restore));
	}

	if (entry._layer != _layerToDraw)
		return;

	// A fill covers the whole clipping rectangle and a bitmap may reach past the area.
	Common::Rect changed = dirty;
	for (Common::List<Graphics::DrawStep>::const_iterator step = entry._steps.begin(); step != entry._steps.end();
	     ++step)
		if (step->drawFunction == &Graphics::VectorRenderer::stepFill || step->blitSrc)
			changed = _clip;
	// The tiles are taken before the first step paints, and over the region the steps may change,
	// which can be larger than the dirty rectangle.
	takeBackBufferTiles(changed);
	for (Common::List<Graphics::DrawStep>::const_iterator step = entry._steps.begin(); step != entry._steps.end();
	     ++step)
		_vectorRenderer->drawStep(area, _clip, *step, dynamic);
	addDirtyRect(dirty);
}

void ThemeEngine::drawDDText(TextData textId, TextColor colorId, const Common::Rect &r, const Common::U32String &text,
                             bool restoreBg, bool ellipsis, Graphics::TextAlign alignH,
                             Graphics::TextAlignVertical alignV, int deltax, const Common::Rect &drawableTextArea) {
	if (!_initOk || !_themeOk || textId < 0 || textId >= kTextDataMAX || !_texts[textId] || !r.isValidRect())
		return;
	// Text belongs to the foreground, so a call in the background pass changes nothing, not even
	// the background it was asked to restore.
	if (_layerToDraw == kDrawLayerBackground)
		return;

	const Common::Rect area = clipToScreen(r);
	Common::Rect dirty = area;
	// An empty drawableTextArea means no further limit; otherwise the text may show only where
	// that rectangle and the area overlap.
	if (drawableTextArea.right > drawableTextArea.left && drawableTextArea.bottom > drawableTextArea.top)
		dirty = clampInto(drawableTextArea, area);
	dirty = clipToClip(dirty);
	if (dirty.isEmpty())
		return;

	if (restoreBg)
		restoreBackground(dirty);
	takeBackBufferTiles(dirty);
	setTextColor(colorId);
	// Alignment and ellipsis work with the full area while dirty merely limits the pixels, so a
	// partly covered label keeps its text in the same place.
	_vectorRenderer->drawString(_texts[textId]->_fontPtr, text, area, alignH, alignV, deltax, ellipsis, dirty);
	addDirtyRect(dirty);
}

} // namespace GUI
