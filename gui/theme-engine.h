#ifndef GUI_THEME_ENGINE_H
#define GUI_THEME_ENGINE_H

// The theme engine: the one object through which the GUI draws. It loads a theme (the
// built-in one, or a folder or zip file of XML theme texts) into draw data, text styles,
// fonts, bitmaps and a cursor, keeps the screen and back-buffer surfaces of the GUI, draws
// every widget part on request and copies the changed rectangles to the overlay.
//
// Theme files are outside data: whatever is wrong with them makes the load fail with a
// warning (init answers false) and the GUI keeps the engine it has.
//
//   GUI::ThemeEngine *theme = new GUI::ThemeEngine(id, GUI::ThemeEngine::kGfxAntialias);
//   theme->setBaseResolution(640, 480, 1.0f);
//   if (!theme->init()) { delete theme; ... keep the old engine ... }
//   theme->enable();
//   ... clearAll, drawToBackbuffer, drawDialogBackground ..., drawToScreen,
//       copyBackBufferToScreen, drawButton ..., updateScreen ...

#include "common/archive.h"
#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/language.h"
#include "common/list.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/searchman.h"
#include "common/str.h"
#include "common/ustr.h"
#include "graphics/font.h"
#include "graphics/managed_surface.h"
#include "graphics/pixelformat.h"
#include "graphics/vector_renderer/vector_renderer.h"

class OSystem;

namespace Common {
class FSNode;
}

namespace GUI {

class ThemeEval;
class ThemeParser;

// The fixed draw-data ids, in the order of their theme names (kDrawDataDefaults).
enum DrawData {
	kDDNone = -1,
	kDDMainDialogBackground = 0,
	kDDSpecialColorBackground,
	kDDPlainColorBackground,
	kDDDefaultBackground,
	kDDTooltipBackground,
	kDDTextSelectionBackground,
	kDDTextSelectionFocusBackground,
	kDDThumbnailBackground,
	kDDGridItemIdle,
	kDDGridItemHover,
	kDDWidgetBackgroundDefault,
	kDDWidgetBackgroundSmall,
	kDDWidgetBackgroundEditText,
	kDDWidgetBackgroundSlider,
	kDDButtonIdle,
	kDDButtonHover,
	kDDButtonDisabled,
	kDDButtonPressed,
	kDDDropDownButtonIdle,
	kDDDropDownButtonHoverLeft,
	kDDDropDownButtonHoverRight,
	kDDDropDownButtonDisabled,
	kDDDropDownButtonPressedLeft,
	kDDDropDownButtonPressedRight,
	kDDDropDownButtonIdleRTL,
	kDDDropDownButtonHoverLeftRTL,
	kDDDropDownButtonHoverRightRTL,
	kDDDropDownButtonDisabledRTL,
	kDDDropDownButtonPressedLeftRTL,
	kDDDropDownButtonPressedRightRTL,
	kDDSliderFull,
	kDDSliderHover,
	kDDSliderDisabled,
	kDDCheckboxDefault,
	kDDCheckboxDisabled,
	kDDCheckboxSelected,
	kDDCheckboxDisabledSelected,
	kDDRadiobuttonDefault,
	kDDRadiobuttonDisabled,
	kDDRadiobuttonSelected,
	kDDTabActive,
	kDDTabInactive,
	kDDTabBackground,
	kDDScrollbarBase,
	kDDScrollbarButtonIdle,
	kDDScrollbarButtonHover,
	kDDScrollbarHandleIdle,
	kDDScrollbarHandleHover,
	kDDPopUpIdle,
	kDDPopUpHover,
	kDDPopUpDisabled,
	kDDPopUpIdleRTL,
	kDDPopUpHoverRTL,
	kDDPopUpDisabledRTL,
	kDDCaret,
	kDDSeparator,
	kDrawDataMAX
};

enum DrawLayer { kDrawLayerBackground = 0, kDrawLayerForeground = 1 };

enum TextData {
	kTextDataNone = -1,
	kTextDataDefault = 0,
	kTextDataButton = 1,
	kTextDataNormalFont = 2,
	kTextDataTooltip = 3,
	kTextDataConsole = 4,
	kTextDataExtraLang = 5,
	kTextDataMAX = 6
};

enum TextColor {
	kTextColorNormal = 0,
	kTextColorNormalInverted,
	kTextColorNormalHover,
	kTextColorNormalDisabled,
	kTextColorAlternative,
	kTextColorAlternativeInverted,
	kTextColorAlternativeHover,
	kTextColorAlternativeDisabled,
	kTextColorOverride,
	kTextColorOverrideInverted,
	kTextColorOverrideHover,
	kTextColorOverrideDisabled,
	kTextColorButton,
	kTextColorButtonHover,
	kTextColorButtonDisabled,
	kTextColorMAX // none
};

// One row of the draw-data table: the theme name, the layer and the entry drawn beneath.
struct DrawDataInfo {
	DrawData id;
	const char *name;
	DrawLayer layer;
	DrawData parent;
};
extern const DrawDataInfo kDrawDataDefaults[kDrawDataMAX];

struct TextDataInfo {
	TextData id;
	const char *name;
};
extern const TextDataInfo kTextDataDefaults[kTextDataMAX];

struct TextColorDataInfo {
	TextColor id;
	const char *name;
};
extern const TextColorDataInfo kTextColorDefaults[kTextColorMAX];

// The id whose theme name equals name ignoring case: the first row in id order; none gives
// kDDNone, kTextDataNone or kTextColorMAX.
DrawData drawDataIdByName(const Common::String &name);
TextData textDataIdByName(const Common::String &name);
TextColor textColorIdByName(const Common::String &name);

struct TextDrawData {
	const Graphics::Font *_fontPtr; // the font manager's or the engine's
};

struct TextColorData {
	int r, g, b;
};

// The steps and label of one draw-data id.
struct WidgetDrawData {
	Common::List<Graphics::DrawStep> _steps;
	TextData _textDataId;
	TextColor _textColorId;
	Graphics::TextAlign _textAlignH;
	Graphics::TextAlignVertical _textAlignV;
	uint16 _bevelExtent;
	uint16 _shadowExtent;
	uint16 _restoreMarginTopLeft;
	uint16 _restoreMarginBottomRight;
	DrawLayer _layer;

	explicit WidgetDrawData(DrawLayer layer);
	// The largest bevel of the bevelled squares, the largest shadow of the steps of automatic
	// size; the restore margins start again at 0.
	void calcExtents();
};

// For a group of languages, the font files a theme names per text data.
struct LangExtraFont {
	Common::Array<Common::Language> _langs;
	Common::String _fontFiles[kTextDataMAX];
	Common::String _scalableFontFiles[kTextDataMAX];
	int _fontSizes[kTextDataMAX];

	explicit LangExtraFont(const Common::Array<Common::Language> &langs);
	void storeFileNames(TextData textId, const Common::String &file, const Common::String &scalableFile, int pointSize);
};

class ThemeEngine {
public:
	const Graphics::PixelFormat &getOverlayFormat() const { return _overlayFormat; }
	enum GraphicsMode { kGfxDisabled = 0, kGfxStandard = 1, kGfxAntialias = 2 };

	struct Renderer {
		const char *name;
		const char *shortname;
		const char *cfg; // the value of "gui_renderer"
		GraphicsMode mode;
	};
	static const Renderer _rendererModes[];
	static const uint _rendererModesSize;

	enum DialogBackground {
		kDialogBackgroundMain = 0,
		kDialogBackgroundSpecial = 1,
		kDialogBackgroundPlain = 2,
		kDialogBackgroundTooltip = 3,
		kDialogBackgroundDefault = 4
	};
	enum WidgetBackground {
		kWidgetBackgroundNo = 0,
		kWidgetBackgroundPlain = 1,
		kWidgetBackgroundBorder = 2,
		kWidgetBackgroundBorderSmall = 3,
		kWidgetBackgroundEditText = 4,
		kWidgetBackgroundSlider = 5,
		kThumbnailBackground = 6,
		kGridItemBackground = 7,
		kGridItemHighlight = 8
	};
	enum WidgetStateInfo { kStateDisabled = 0, kStateEnabled = 1, kStateHighlight = 2, kStatePressed = 3 };
	enum TextInversionState { kTextInversionNone = 0, kTextInversion = 1, kTextInversionFocus = 2 };
	enum FontStyle {
		kFontStyleDefault = 0,
		kFontStyleNormal = 1,
		kFontStyleTooltip = 6,
		kFontStyleConsole = 7,
		kFontStyleLangExtra = 8
	};
	enum FontColor { kFontColorNormal = 0, kFontColorAlternate = 1, kFontColorOverride = 2 };
	enum ScrollbarState {
		kScrollbarStateNo = 0,
		kScrollbarStateUp = 1,
		kScrollbarStateDown = 2,
		kScrollbarStateSlider = 3,
		kScrollbarStateSinglePage = 4 // nothing highlighted: all entries fit
	};
	enum ShadingStyle {
		kShadingNone = Graphics::VectorRenderer::kShadingNone,
		kShadingDim = Graphics::VectorRenderer::kShadingDim,
		kShadingLuminance = Graphics::VectorRenderer::kShadingLuminance
	};
	// Bits of drawButton's hints.
	enum { kHintForceRestore = 16 };

	struct ThemeDescriptor {
		Common::String name;
		Common::String id;
		Common::Path filename; // empty for the built-in theme
	};
	typedef Common::List<ThemeDescriptor> ThemeDescList;

	struct ThemeCursor {
		Common::SharedPtr<Graphics::ManagedSurface> surface; // null when none
		int32 hotspotX, hotspotY;
		ThemeCursor() : hotspotX(0), hotspotY(0) {}
	};

	// id is a theme id or the path of a theme zip file or folder.
	ThemeEngine(const Common::String &id, GraphicsMode mode);
	~ThemeEngine();

	ThemeEngine(const ThemeEngine &) = delete;
	ThemeEngine &operator=(const ThemeEngine &) = delete;

	// --- lifecycle ---

	void setBaseResolution(int16 width, int16 height, float scale);
	// True when both surfaces exist and the theme loaded.
	bool init();
	// As init, with the theme that loaded, an engine of the same theme and base resolution
	// whose init succeeded, holds copied instead of read again.
	bool initFrom(const ThemeEngine &loaded);
	// After a screen change: surfaces, renderer and theme again at the overlay's size.
	void refresh();
	void enable();
	void disable();
	void clearAll();

	Common::Rect swapClipRect(const Common::Rect &rect);
	Common::Rect getClipRect() const { return _clip; }
	void resetClipRect();

	static GraphicsMode findMode(const Common::String &cfg);
	static const char *findModeConfigName(GraphicsMode mode);

	void storeLangExtraFont(TextData textId, const Common::String &languages, const Common::String &file,
	                        const Common::String &scalableFile, int pointSize);
	static int getDrawDataId(const Common::String &name) { return drawDataIdByName(name); }

	void showCursor();
	void drawDebugFrame(const char *name, const Common::Rect &r);

	const Common::String &getThemeName() const { return _themeName; }
	const Common::String &getThemeId() const { return _themeId; }
	const Common::Path &themeFile() const { return _themeFile; }
	GraphicsMode getGraphicsMode() const { return _graphicsMode; }
	bool isThemeLoaded() const { return _themeOk; }
	bool isEnabled() const { return _enabled; }
	int16 getBaseWidth() const { return _baseWidth; }
	int16 getBaseHeight() const { return _baseHeight; }
	float getScaleFactor() const { return _scaleFactor; }
	ThemeEval *getEvaluator() { return _themeEval; }
	ThemeParser *getParser() { return _parser; }
	const Graphics::ManagedSurface &getScreenSurface() const { return _screen; }
	// With every pixel in place: its tiles are taken back from the screen first (see
	// _backInScreen).
	const Graphics::ManagedSurface &getBackBuffer();
	const Common::List<Common::Rect> &getDirtyRects() const { return _dirtyScreen; }

	// --- draw data and text data, registered while a theme loads ---

	bool addDrawData(const Common::String &name, bool cached);
	void addDrawStep(const Common::String &name, const Graphics::DrawStep &step);
	bool addTextData(const Common::String &name, TextData textId, TextColor colorId, Graphics::TextAlign alignH,
	                 Graphics::TextAlignVertical alignV);
	bool addTextColor(int colorId, int r, int g, int b);
	void unloadTheme();

	// An entry the theme defined; null for none.
	const WidgetDrawData *getDrawData(DrawData dd) const {
		return dd >= 0 && dd < kDrawDataMAX ? _widgets[dd] : nullptr;
	}
	TextData getDrawDataTextDataId(DrawData dd) const;
	TextColor getDrawDataTextColorId(DrawData dd) const;
	// The record of an id (of text colour 0 for ids out of range); null when the theme has none.
	const TextColorData *getTextColorData(int colorId) const;
	bool getDrawDataTextColor(int dd, int &r, int &g, int &b) const;
	Common::Rect getDialogBackgroundArea(DialogBackground kind, const Common::Rect &r) const;

	// The font of a style's text data; the engine's own font where the theme gave the style none.
	const Graphics::Font *getFont(FontStyle style = kFontStyleDefault) const;
	int getFontHeight(FontStyle style = kFontStyleDefault) const;
	int getStringWidth(const Common::U32String &str, FontStyle style = kFontStyleDefault) const;
	int getCharWidth(uint32 c, FontStyle style = kFontStyleDefault) const;
	int getKerningOffset(uint32 left, uint32 right, FontStyle style = kFontStyleDefault) const;

	void drawDD(DrawData dd, const Common::Rect &r, uint32 dynamic = 0, bool forceRestore = false);
	void drawDDText(TextData textId, TextColor colorId, const Common::Rect &r, const Common::U32String &text,
	                bool restoreBg, bool ellipsis, Graphics::TextAlign alignH, Graphics::TextAlignVertical alignV,
	                int deltax, const Common::Rect &drawableTextArea);

	// --- fonts, bitmaps and the cursor ---

	bool loadFont(TextData textId, const Common::String &language, const Common::String &file,
	              const Common::String &scalableFile, int pointSize);
	const Graphics::Font *loadAndRegisterFont(const Common::String &file, const Common::String &scalableFile,
	                                          int pointSize, bool makeLocalizedFont);
	const Graphics::Font *loadFontFromThemeFiles(const Common::String &file, Common::String &name);
	static Common::String getFontCacheFilename(const Common::String &file);
	bool loadExtraFont(FontStyle style, Common::Language language);
	void unloadExtraFont();
	static Common::Array<Common::Language> parseLanguageCodes(const Common::String &text);

	bool addBitmap(const Common::String &filename, const Common::String &scalableFile, int width, int height);
	// The loaded bitmap of that exact file name, or null.
	Common::SharedPtr<Graphics::ManagedSurface> getBitmap(const Common::String &filename) const;

	bool createCursor(const Common::String &filename, int hotspotX, int hotspotY, int type);
	void setUpCursor();
	void setActiveCursor(int type);
	const ThemeCursor &getCursor(int type) const { return _cursors[type == 1 ? 1 : 0]; }
	bool usesCursor() const { return _useCursor; }

	// --- screen buffers ---

	void drawToBackbuffer();
	void drawToScreen();
	void copyBackBufferToScreen();
	void restoreBackground(Common::Rect r);
	// The area r of the active surface gets back what lay behind the whole GUI when it was last
	// cleared: a dialog's background then darkens that, not the dialogs beneath it, nor its
	// own picture of the last redraw.
	void restoreDesk(Common::Rect r);
	void addDirtyRect(Common::Rect r);
	void updateScreen();
	void applyScreenShading(ShadingStyle shading);
	void setLayerToDraw(DrawLayer layer) { _layerToDraw = layer; }
	DrawLayer getLayerToDraw() const { return _layerToDraw; }

	// --- widget drawing ---

	void drawButton(const Common::Rect &r, const Common::U32String &str, WidgetStateInfo state = kStateEnabled,
	                uint16 hints = 0);
	void drawDropDownButton(const Common::Rect &r, uint32 dropdownWidth, const Common::U32String &str,
	                        WidgetStateInfo buttonState, bool inButton, bool inDropdown, bool rtl = false);
	void drawCheckbox(const Common::Rect &r, int spacing, const Common::U32String &str, bool checked,
	                  WidgetStateInfo state = kStateEnabled, bool override = false, bool rtl = false);
	void drawRadiobutton(const Common::Rect &r, int spacing, const Common::U32String &str, bool checked,
	                     WidgetStateInfo state = kStateEnabled, bool rtl = false);
	void drawSlider(const Common::Rect &r, int width, WidgetStateInfo state = kStateEnabled, bool rtl = false);
	void drawScrollbar(const Common::Rect &r, int sliderY, int sliderHeight, ScrollbarState scrollState);
	void drawPopUpWidget(const Common::Rect &r, const Common::U32String &sel, int deltax,
	                     WidgetStateInfo state = kStateEnabled, bool rtl = false);
	void drawTab(const Common::Rect &r, int tabHeight, const Common::Array<int> &tabWidths,
	             const Common::Array<Common::U32String> &tabs, int active, bool rtl,
	             Graphics::TextAlignVertical alignV);
	void drawDialogBackground(const Common::Rect &r, DialogBackground kind);
	void drawWidgetBackground(const Common::Rect &r, WidgetBackground background);
	void drawCaret(const Common::Rect &r, bool erase);
	void drawLineSeparator(const Common::Rect &r);
	void drawText(const Common::Rect &r, const Common::U32String &str, WidgetStateInfo state, Graphics::TextAlign align,
	              TextInversionState inverted, int deltax, bool useEllipsis, FontStyle font = kFontStyleDefault,
	              FontColor color = kFontColorNormal, bool restore = true,
	              const Common::Rect &drawableTextArea = Common::Rect());
	void drawChar(const Common::Rect &r, byte ch, const Graphics::Font *font, TextColor color,
	              TextInversionState inverted = kTextInversionNone);
	void drawSurface(const Common::Point &p, const Graphics::ManagedSurface &surface, bool themeTrans = false);
	void drawSurface(const Common::Point &p, const Graphics::ManagedSurface &surface, Graphics::AlphaType alpha);
	void drawFoldIndicator(const Common::Rect &r, bool expanded);

	// --- the theme list ---

	static bool themeConfigParseHeader(Common::String header, Common::String &themeName);
	static bool themeConfigUsable(const Common::FSNode &node, Common::String &themeName);
	static bool themeConfigUsable(const Common::ArchiveMember &member, Common::String &themeName);
	static void listUsableThemes(ThemeDescList &list);
	static void listUsableThemesIn(const Common::FSNode &node, ThemeDescList &list, int depth = -1);
	static void listUsableThemesIn(Common::Archive &archive, ThemeDescList &list);
	static Common::Path getThemeFile(const Common::String &id);
	static Common::String getThemeId(const Common::Path &filename);
	static Common::SearchSet *openUnpackedTheme(const Common::FSNode &node);

private:
	friend class ThemeParser;

	void setGraphicsMode(GraphicsMode mode);
	void loadTheme(const Common::String &themeId);
	bool loadThemeXML(const Common::String &themeId);
	bool loadDefaultXML();
	void restoreCursor();
	// The active theme cursor (with its palette) pushed on the cursor stack, or put in place of
	// its top.
	void passActiveCursor(bool push);
	// The surfaces, renderer and font of init; the theme is left as it is.
	void initSurfaces();
	void openThemeArchive();
	// The extents of every entry and the restore margins of their parents.
	void calcDrawDataExtents(const Common::String &themeId);
	// Before either surface changes inside r: the back buffer takes its tiles there back from
	// the screen (see _backInScreen).
	void takeBackBufferTiles(const Common::Rect &r);
	// All tiles the back buffer's own again: both surfaces were just made.
	void resetBackBufferTiles();
	// Draws nothing outside the screen: r with each edge clamped into it.
	Common::Rect clipToScreen(const Common::Rect &r) const;
	Common::Rect clipToClip(const Common::Rect &r) const;
	// The renderer's foreground colour becomes text colour colorId (black, once warned, when
	// the theme has none).
	void setTextColor(TextColor colorId);
	bool textColorOf(TextColor colorId, int &r, int &g, int &b);
	// drawDDText with the entry's font, colour and alignment.
	void drawLabel(DrawData dd, const Common::Rect &area, const Common::U32String &text, bool restoreBg, bool ellipsis,
	               bool rtl, int deltax = 0, TextColor colorOverride = kTextColorMAX);
	// The box of a check box or radio button and the area of its label.
	void boxAndLabel(const Common::Rect &r, int spacing, bool rtl, Common::Rect &box, Common::Rect &label) const;
	// The text data a font style draws with; text_button is reached only through draw data.
	static TextData textDataOf(FontStyle style);
	// The draw data of a dialog background kind; kDDNone for other kinds.
	static DrawData dialogBackgroundOf(DialogBackground kind);
	void dropBitmapsAndCursors();

	// visited holds the folders scanned so far; level counts the folders below the first.
	static void listUsableThemesIn(const Common::FSNode &node, ThemeDescList &list, int depth,
	                               Common::Array<Common::String> &visited, int level);

	ThemeCursor _cursors[2];
	int32 _activeCursor;
	bool _useCursor;

	OSystem *_system;
	Graphics::VectorRenderer *_vectorRenderer;
	ThemeParser *_parser;
	ThemeEval *_themeEval;

	Graphics::ManagedSurface _screen;
	Graphics::ManagedSurface _backBuffer;
	// What clearAll grabbed of the overlay: the picture behind every dialog.
	Graphics::ManagedSurface _desk;
	// The copy of the back buffer to the screen trades the two surfaces' pixels instead of
	// copying them: afterwards the back buffer's pixels of a tile are those the screen holds,
	// until the first change of either surface in that tile takes them back. A full redraw then
	// copies only the tiles the foreground pass draws on (the next clear grabs the whole back
	// buffer anew). One flag per tile of kBackTileW x kBackTileH pixels, row by row.
	enum { kBackTileW = 64, kBackTileH = 16 };
	Common::Array<byte> _backInScreen;
	uint _backTilesInScreen;
	int _backTilesX;
	DrawLayer _layerToDraw;
	int32 _bytesPerPixel;
	GraphicsMode _graphicsMode;
	int16 _baseWidth, _baseHeight;
	float _scaleFactor;
	bool _scaleChanged;

	const Graphics::Font *_font;
	WidgetDrawData *_widgets[kDrawDataMAX];
	TextDrawData *_texts[kTextDataMAX];
	TextColorData *_textColors[kTextColorMAX];
	uint32 _missingColorWarned; // a bit per text colour id

	Common::Array<LangExtraFont> _langExtraFonts;
	typedef Common::HashMap<Common::String, Common::SharedPtr<Graphics::ManagedSurface>> ImagesMap;
	ImagesMap _bitmaps;
	Graphics::PixelFormat _overlayFormat;
	Common::List<Common::Rect> _dirtyScreen;

	bool _initOk;
	bool _themeOk;
	bool _enabled;

	Common::String _themeName;
	Common::String _themeId;
	Common::Path _themeFile;
	Common::Archive *_themeArchive; // owned by _themeFiles
	Common::SearchSet _themeFiles;

	Common::Rect _clip;
};

} // namespace GUI

#endif
