/*
 * Brings a theme engine up, reloads it, switches it on and off and tears it down. init and
 * initFrom both make the surfaces and renderer first. init then parses theme texts, while initFrom
 * copies the draw data of an engine that has already loaded them. Two flags record the outcome:
 * _initOk for the surfaces and _themeOk for the theme. refresh runs init again after a screen or
 * scale change and turns to the built-in theme if that fails. enable and disable form a pair
 * around the overlay and the cursor stack.
 */
#include "gui/theme-engine.h"

#include "common/debug.h"
#include "common/fs.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/cursorman.h"
#include "graphics/fontman.h"
#include "gui/theme-default-layouts.h"
#include "gui/theme-default.h"
#include "gui/theme-eval.h"
#include "gui/theme-parser.h"

#include <cstdlib>
#include <cstring>

namespace GUI {

// findMode looks a row up by its third column and findModeConfigName goes the other way. Row 0 is
// also the answer of findModeConfigName for a mode not in the table, so it must stay first.
const ThemeEngine::Renderer ThemeEngine::_rendererModes[] = {
    {"Disabled GFX", "Disabled GFX", "none", kGfxDisabled},
    {"Standard renderer", "Standard", "normal", kGfxStandard},
    {"Antialiased renderer", "Antialiased", "antialias", kGfxAntialias},
};
const uint ThemeEngine::_rendererModesSize = ARRAYSIZE(ThemeEngine::_rendererModes);

// Loads nothing yet. The parser and evaluator are made here because setBaseResolution, which is
// called before init, writes to both.
ThemeEngine::ThemeEngine(const Common::String &id, GraphicsMode mode)
    : _activeCursor(0), _useCursor(false), _system(g_system), _vectorRenderer(nullptr), _parser(nullptr),
      _themeEval(nullptr), _backTilesInScreen(0), _backTilesX(0), _layerToDraw(kDrawLayerBackground), _bytesPerPixel(0),
      _graphicsMode(mode), _baseWidth(640), _baseHeight(480), _scaleFactor(1.0f), _scaleChanged(false), _font(nullptr),
      _missingColorWarned(0), _initOk(false), _themeOk(false), _enabled(false), _themeArchive(nullptr) {
	memset(_widgets, 0, sizeof(_widgets));
	memset(_texts, 0, sizeof(_texts));
	memset(_textColors, 0, sizeof(_textColors));

	_parser = new ThemeParser(this);
	_themeEval = new ThemeEval();
	_themeEval->setScaleFactor(_scaleFactor);

	_themeFile = getThemeFile(id);
	_themeId = getThemeId(_themeFile);

	_themeFiles.add("default", &SearchMan, 0, false);
	// Font caches of earlier runs are found beside the theme's own files.
	const Common::Path cacheFolder = _system ? _system->getFontCacheFolder() : Common::Path();
	if (!cacheFolder.empty()) {
		const Common::FSNode node(cacheFolder);
		if (node.exists() && node.isDirectory())
			_themeFiles.addDirectory("font_cache", node, 0, 8, false);
	}
}

// Neither hides the overlay nor pops the cursor: disable does that and has to come first. The
// archive behind _themeArchive belongs to _themeFiles and goes with its clear at the end.
ThemeEngine::~ThemeEngine() {
	delete _vectorRenderer;
	_vectorRenderer = nullptr;
	_screen.free();
	_backBuffer.free();
	_desk.free();
	unloadTheme();
	delete _texts[kTextDataExtraLang];
	_texts[kTextDataExtraLang] = nullptr;
	_bitmaps.clear();
	delete _parser;
	delete _themeEval;
	_themeFiles.clear();
}

void ThemeEngine::setBaseResolution(int16 width, int16 height, float scale) {
	_baseWidth = width;
	_baseHeight = height;
	// A NaN on either side counts as a change.
	if (!(scale == _scaleFactor))
		_scaleChanged = true;
	_scaleFactor = scale;
	_parser->_baseWidth = width;
	_parser->_baseHeight = height;
	_parser->_scaleFactor = scale;
	_themeEval->setScaleFactor(scale);
}

// The theme is loaded even when the surfaces could not be made, but the answer is true only when
// both worked. An archive that is already open is used again.
bool ThemeEngine::init() {
	initSurfaces();
	if (!_themeArchive && !_themeFile.empty())
		openThemeArchive();

	loadTheme(_themeFile.empty() ? _themeId : _themeFile.toString('/'));
	return _initOk ? _themeOk : false;
}

// _overlayFormat has to be set before setGraphicsMode, which creates all three surfaces in that
// format. The font comes last because it depends on the size of the new screen: 400x300 gets the
// big font, 399x300 the smaller one.
void ThemeEngine::initSurfaces() {
	_initOk = false;
	_overlayFormat = _system->getOverlayFormat();
	setGraphicsMode(_graphicsMode);
	_initOk = _screen.getPixels() && _backBuffer.getPixels();

	Graphics::FontManager &fonts = FontMan;
	_font = fonts.getFontByUsage(_screen.w > 399 && _screen.h > 299 ? Graphics::FontManager::kUsageBigGUI
	                                                                : Graphics::FontManager::kUsageGUI);
}

// Draw data, text styles and colours are copied one by one, because each engine deletes its own.
// The result reports the surfaces alone, as the theme is known to be good from the assertion.
bool ThemeEngine::initFrom(const ThemeEngine &loaded) {
	assert(loaded._themeId == _themeId && loaded._themeOk);
	initSurfaces();
	if (_themeOk)
		unloadTheme();
	for (int i = 0; i < kDrawDataMAX; ++i)
		_widgets[i] = loaded._widgets[i] ? new WidgetDrawData(*loaded._widgets[i]) : nullptr;
	// The fonts are the font manager's, shared by both engines.
	for (int i = 0; i < kTextDataMAX; ++i) {
		delete _texts[i];
		_texts[i] = loaded._texts[i] ? new TextDrawData(*loaded._texts[i]) : nullptr;
	}
	for (int i = 0; i < kTextColorMAX; ++i)
		_textColors[i] = loaded._textColors[i] ? new TextColorData(*loaded._textColors[i]) : nullptr;
	_langExtraFonts = loaded._langExtraFonts;
	// Nothing draws into a bitmap or cursor after loading: the surfaces are shared.
	_bitmaps = loaded._bitmaps;
	for (int i = 0; i < 2; ++i)
		_cursors[i] = loaded._cursors[i];
	_useCursor = loaded._useCursor;
	_themeEval->copyFrom(*loaded._themeEval);
	_themeName = loaded._themeName;
	_missingColorWarned = 0;
	_themeOk = true;
	return _initOk;
}

// kGfxDisabled is rejected here, and error does not return. Overlays of 1, 2 or 4 bytes per pixel
// pass; 3 does not.
void ThemeEngine::setGraphicsMode(GraphicsMode mode) {
	if (mode != kGfxStandard && mode != kGfxAntialias)
		error("Invalid graphics mode");
	const int bpp = _system->getOverlayFormat().bytesPerPixel;
	if (bpp == 4 || bpp == 2 || bpp == 1)
		_bytesPerPixel = bpp;
	else
		error("Invalid graphics mode");

	const int16 width = _system->getOverlayWidth();
	const int16 height = _system->getOverlayHeight();
	_backBuffer.free();
	_backBuffer.create(width, height, _overlayFormat);
	_screen.free();
	_screen.create(width, height, _overlayFormat);
	_desk.free();
	_desk.create(width, height, _overlayFormat);
	// Until clearAll grabs the overlay, the desk is plain zero bytes. The cast makes the product a
	// size_t.
	if (_desk.getPixels())
		memset(_desk.getPixels(), 0, (size_t)_desk.h * _desk.pitch);
	// The tile flags and the dirty list describe the surfaces just freed, so both start again with
	// the new ones.
	resetBackBufferTiles();

	delete _vectorRenderer;
	_vectorRenderer = Graphics::createRenderer(mode);
	if (_vectorRenderer)
		_vectorRenderer->setSurface(&_screen);
	_dirtyScreen.clear();
}

void ThemeEngine::loadTheme(const Common::String &themeId) {
	if (_themeOk)
		unloadTheme();
	debug(6, "Loading theme %s", themeId.c_str());
	_themeOk = themeId == "builtin" ? loadDefaultXML() : loadThemeXML(themeId);
	if (!_themeOk) {
		warning("Failed to load theme '%s'", themeId.c_str());
		return;
	}
	calcDrawDataExtents(themeId);
	debug(6, "Finished loading theme %s", themeId.c_str());
}

// Needs an open archive. The first line of THEMERC must yield a name that is not empty, and at
// least one STX file must exist; the first file that fails to load or parse ends the whole load.
bool ThemeEngine::loadThemeXML(const Common::String &themeId) {
	if (!_themeArchive)
		return false;
	_themeName.clear();

	Common::SeekableReadStream *rc = _themeArchive->createReadStreamForMember(Common::Path("THEMERC"));
	if (!rc) {
		warning("Theme '%s' contains no 'THEMERC' file.", themeId.c_str());
		return false;
	}
	const Common::String header = rc->readLine();
	// Freed before the header is checked, so that neither failure below has to do it.
	delete rc;
	if (!themeConfigParseHeader(header, _themeName) || _themeName.empty()) {
		warning("Corrupted 'THEMERC' file in theme '%s'", themeId.c_str());
		return false;
	}
	// The mark is decided by the path text alone: "themes/a.zip" keeps the name from the header,
	// "themes/a" gets the suffix.
	if (!themeId.contains(".zip") && !themeId.contains(".ZIP"))
		_themeName += " (unpacked)";

	Common::ArchiveMemberList members;
	if (_themeArchive->listMatchingMembers(members, Common::Path("*.stx")) == 0) {
		warning("Found no STX files for theme '%s'.", themeId.c_str());
		return false;
	}
	// One parser serves all files in turn, so it is closed on every way out of a round, failures
	// included.
	for (Common::ArchiveMemberList::const_iterator i = members.begin(); i != members.end(); ++i) {
		const Common::String name = (*i)->getName();
		if (!_parser->loadStream((*i)->createReadStream())) {
			warning("Failed to load STX file '%s'", name.c_str());
			_parser->close();
			return false;
		}
		if (!_parser->parse()) {
			warning("Failed to parse STX file '%s'", name.c_str());
			_parser->close();
			return false;
		}
		_parser->close();
	}
	return true;
}

// The parser is given text's own characters, so parse and close both happen while text is in
// scope. Id and file are set before parsing: even after a failure the engine counts as built-in,
// and refresh does not try the same theme twice.
bool ThemeEngine::loadDefaultXML() {
	const Common::String text = Common::String("<?xml version = '1.0'?>") + defaultThemeText() + defaultLayoutText();
	if (!_parser->loadBuffer((const byte *)text.c_str(), text.size()))
		return false;
	_themeName = "Vantrel Classic Theme (Builtin Version)";
	_themeId = "builtin";
	_themeFile.clear();
	const bool result = _parser->parse();
	_parser->close();
	return result;
}

// The guard makes a second call do nothing, so the cursor is set up once for the one pop in
// disable.
void ThemeEngine::enable() {
	if (_enabled)
		return;
	if (_useCursor)
		setUpCursor();
	_system->showOverlay(true);
	clearAll();
	_enabled = true;
}

void ThemeEngine::disable() {
	if (!_enabled)
		return;
	_system->hideOverlay();
	restoreCursor();
	_enabled = false;
}

void ThemeEngine::clearAll() {
	if (!_initOk)
		return;
	_system->clearOverlay();
	// The grab fills the whole back buffer: no tile of it is in the screen any more.
	_system->grabOverlay(_backBuffer.rawSurface());
	resetBackBufferTiles();
	// A single memcpy is right only when both surfaces have the same row length and height;
	// otherwise the desk keeps its former picture.
	if (_desk.getPixels() && _desk.pitch == _backBuffer.pitch && _desk.h == _backBuffer.h)
		memcpy(_desk.getPixels(), _backBuffer.getPixels(), (size_t)_desk.h * _desk.pitch);
}

// Gives up this engine's references only. Surfaces that initFrom shared with another engine live
// on there.
void ThemeEngine::dropBitmapsAndCursors() {
	_bitmaps.clear();
	for (int i = 0; i < 2; ++i)
		_cursors[i] = ThemeCursor();
	_useCursor = false;
	_scaleChanged = false;
}

void ThemeEngine::refresh() {
	// This must come before init, which overwrites _overlayFormat; afterwards a change of format
	// could no longer be seen.
	if (_system->getOverlayFormat() != _overlayFormat || _scaleChanged)
		dropBitmapsAndCursors();

	if (!init() && _themeId != "builtin") {
		// A theme that loaded once and fails now leaves the GUI with the built-in one, not with
		// nothing to draw.
		warning("Reloading theme '%s' failed, falling back to builtin", _themeId.c_str());
		// Removing the entry frees the archive, so the pointer is cleared at once. With no archive
		// and an empty file path, init skips opening one and loads by id, here "builtin".
		_themeFiles.remove("theme_archive");
		_themeArchive = nullptr;
		_themeFile.clear();
		_themeId = "builtin";
		init();
	}

	// The overlay is shown again without going through enable. Passing false replaces the top of
	// the cursor stack instead of pushing, which keeps disable's single pop in balance.
	if (_enabled) {
		_system->showOverlay(true);
		if (_useCursor)
			passActiveCursor(false);
	}
}

// Returns the former clip so that a caller can put it back with a second swap.
Common::Rect ThemeEngine::swapClipRect(const Common::Rect &rect) {
	const Common::Rect old = _clip;
	_clip = rect;
	return old;
}

void ThemeEngine::resetClipRect() {
	_clip.top = 0;
	_clip.left = 0;
	_clip.bottom = _screen.h;
	_clip.right = _screen.w;
}

// Case is ignored, so "AntiAlias" finds kGfxAntialias. Unknown or empty text gives kGfxDisabled,
// which init cannot run with: the caller has to choose another mode first.
ThemeEngine::GraphicsMode ThemeEngine::findMode(const Common::String &cfg) {
	for (uint i = 0; i < _rendererModesSize; ++i)
		if (cfg.equalsIgnoreCase(_rendererModes[i].cfg))
			return _rendererModes[i].mode;
	return kGfxDisabled;
}

const char *ThemeEngine::findModeConfigName(GraphicsMode mode) {
	for (uint i = 0; i < _rendererModesSize; ++i)
		if (_rendererModes[i].mode == mode)
			return _rendererModes[i].cfg;
	return _rendererModes[0].cfg;
}

// Fonts for the same languages gather in one record, found by the first language code. A further
// text data id fills its own slot there, and a repeated id replaces the earlier names. Ids out of
// range, kTextDataNone (-1) among them, are turned away before they can index the arrays.
void ThemeEngine::storeLangExtraFont(TextData textId, const Common::String &languages, const Common::String &file,
                                     const Common::String &scalableFile, int pointSize) {
	if (languages.empty() || textId < 0 || textId >= kTextDataMAX)
		return;
	const Common::Array<Common::Language> langs = parseLanguageCodes(languages);
	if (langs.empty())
		return;
	for (uint i = 0; i < _langExtraFonts.size(); ++i) {
		const Common::Array<Common::Language> &have = _langExtraFonts[i]._langs;
		for (uint j = 0; j < have.size(); ++j) {
			if (have[j] == langs[0]) {
				_langExtraFonts[i].storeFileNames(textId, file, scalableFile, pointSize);
				return;
			}
		}
	}
	LangExtraFont record(langs);
	record.storeFileNames(textId, file, scalableFile, pointSize);
	_langExtraFonts.push_back(record);
}

LangExtraFont::LangExtraFont(const Common::Array<Common::Language> &langs) : _langs(langs) {
	// The strings start out empty by themselves, but plain ints do not start at 0.
	for (int i = 0; i < kTextDataMAX; ++i)
		_fontSizes[i] = 0;
}

void LangExtraFont::storeFileNames(TextData textId, const Common::String &file, const Common::String &scalableFile,
                                   int pointSize) {
	assert(textId < kTextDataMAX);
	_fontFiles[textId] = file;
	_scalableFontFiles[textId] = scalableFile;
	_fontSizes[textId] = pointSize;
}

void ThemeEngine::showCursor() {
	if (_useCursor)
		setUpCursor();
}

// Cursor and palette are popped separately: a cursor without a palette must leave the palette
// stack alone. The cursor active now decides this.
void ThemeEngine::restoreCursor() {
	if (!_useCursor)
		return;
	const ThemeCursor &cursor = _cursors[_activeCursor];
	if (cursor.surface && cursor.surface->hasPalette())
		CursorMan.popCursorPalette();
	CursorMan.popCursor();
}

void ThemeEngine::drawDebugFrame(const char *name, const Common::Rect &r) {
	if (!_screen.getPixels() || !r.isValidRect())
		return;
	// The name is a line of the font high, which may reach below a flat frame.
	const int textBottom = _font ? r.top + _font->getFontHeight() : r.top;
	// Has to precede the drawing, since the back buffer's pixels may still be those in the screen.
	// The 1 is added because the lines include their end coordinates. For a flat frame at y 20 and
	// a font 12 high, the area runs to 32 instead of 21.
	takeBackBufferTiles(Common::Rect(r.left, r.top, r.right + 1, (int16)MAX<int>(r.bottom + 1, textBottom)));
	if (_font)
		_font->drawString(&_screen, Common::String(name), r.left, r.top, r.width(), 0xFFFF, Graphics::kTextAlignRight,
		                  0, true);
	// Lines drawn on the raw surface bypass the managed surface's own tracking, so each one is
	// reported as dirty by hand.
	Graphics::Surface &s = _screen.rawSurface();
	s.hLine(r.left, r.top, r.right, 0xFFFF);
	_screen.addDirtyRect(Common::Rect(r.left, r.top, r.right + 1, r.top + 1));
	s.hLine(r.left, r.bottom, r.right, 0xFFFF);
	_screen.addDirtyRect(Common::Rect(r.left, r.bottom, r.right + 1, r.bottom + 1));
	s.vLine(r.left, r.top, r.bottom, 0xFFFF);
	_screen.addDirtyRect(Common::Rect(r.left, r.top, r.left + 1, r.bottom + 1));
	s.vLine(r.right, r.top, r.bottom, 0xFFFF);
	_screen.addDirtyRect(Common::Rect(r.right, r.top, r.right + 1, r.bottom + 1));
}

} // namespace GUI
