// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class.
// The screens' operations of the engine object: the virtual screens, the room picture, the
// palettes, the FM-Towns and Macintosh screens, the screen effects and the cursor.
//
// Its members are QuarnEngine's: it includes nothing and declares no type, so the order in which
// quarn.h includes the parts means nothing; what they name stands before the class.
#ifndef QUARN_ENGINE_CLASS_BODY
#error "a part of QuarnEngine's class body: only engines/quarn/quarn.h includes it"
#endif

// The banner of the games shown on a Macintosh screen (drawn by the Macintosh interface), and
// the swap of the banner strip with the FM-Towns text layer.
Common::KeyState mac_showBannerAndPause(const char *msg, int32 waitTime);
void towns_swapVirtScreenArea(VirtScreen *vs);

// Virtual screens and the screen update (gfx/screen.cpp).
void initScreens(int b, int h);
void initVirtScreen(VirtScreenNumber slot, int top, int width, int height, bool twoBuffers, bool scrollable);
VirtScreen *findVirtScreen(int y);
// Columns relative to the visible window, rows relative to the virtual screen.
void markRectAsDirty(VirtScreenNumber virt, int left, int right, int top, int bottom, int dirtybit = 0);
void updateDirtyScreen(VirtScreenNumber slot);
void drawStripToScreen(VirtScreen *vs, int x, int width, int top, int bottom);
virtual void drawDirtyScreenParts();
// Widens the one word per strip of saves before format 14 to three.
void upgradeGfxUsageBits();
void clearTextSurface();

// The room picture (gfx/room_image.cpp).
void redrawBgStrip(int start, int num);
virtual void redrawBgStrips();
// The mask byte of screen column x (pixels), row y, plane z.
byte *getMaskBuffer(int x, int y, int z);
virtual int getCurrentLights();

// The game palette and its entry operations (gfx/palette.cpp).
virtual void setPaletteFromPtr(const byte *ptr, int numcolor = -1);
// Null, with a warning, while the room is not loaded.
const byte *getPalettePtr(int palIndex, int room);
const byte *findPalInPals(const byte *pal, int idx);
void setRoomPalette(int palIndex, int room);
// An index above 255 is refused with a warning.
virtual void setPalColor(int idx, int r, int g, int b);
void copyPalColor(int dst, int src);
virtual void darkenPalette(int redScale, int greenScale, int blueScale, int startColor, int endColor);
void applyGrayscaleToPaletteRange(int min, int max);
// Widens the range of entries to send at the next update (kept inside the palette).
void setDirtyColors(int min, int max);
virtual void updatePalette();
uint16 rgbToNativeColor(int r, int g, int b) const;
bool isMonkeyRoom36PaletteFixed() const;

// Colour cycles and the palette fade (gfx/palette_cycle.cpp).
void cyclePalette();
virtual void palManipulateInit(int resID, int start, int end, int time);
void palManipulate();

// The start-up palettes of the platforms and render modes (gfx/platform_palettes.cpp).
void resetPalette(bool reinit = false);
void setV1ColorTable(int renderMode);
// size: the bytes the block holds from ptr.
void setPCEPaletteFromPtr(const byte *ptr, uint32 size);
// count 9-bit colours from src (advanced past them) as RGB into dst (advanced).
static void readPCEPalette(const byte *&src, byte *&dst, int count);
void setPCETextPalette(int color);
void setAmigaPaletteFromPtr(const byte *ptr);
void mapRoomPalette(int idx);
void mapVerbPalette(int idx);
int findNearestAmigaRoomColor(int r, int g, int b) const;
int findNearestAmigaVerbColor(int r, int g, int b) const;
void updateAmigaFirstUsedColor();
bool isAmigaAtlantis() const;

// Shadow tables and colour matching (gfx/shadow_palette.cpp).
void setShadowPalette(int redScale, int greenScale, int blueScale, int startColor, int endColor, int start, int end);
int remapPaletteColor(int r, int g, int b, int threshold);
void swapPalColors(int a, int b);
// The EGA pair (first colour in the high nibble) whose mix comes nearest the colour.
static byte findEGADitherPair(int r, int g, int b);
int findPaletteColorFromRGB(const byte *pal, int r, int g, int b);
int findBestPaletteColor(const byte *pal, int count, int r, int g, int b);

// Drawing primitives (gfx/primitives.cpp). Rectangles are in screen rows and room-area
// columns.
void restoreBackground(Common::Rect rect, byte backColor = 0);
void restoreCharsetBg();
void clearRoomAreaText();
void clearCharsetMask();
void drawBox(int x, int y, int x2, int y2, int color);
void drawPixel(VirtScreen *vs, int x, int y, int16 color, bool toBackBuffer = false);
void drawLine(int x1, int y1, int x2, int y2, int color);
// Fills a rectangle of the text surface (its own pixels), cut to the surface.
void fillTextSurface(int left, int top, int right, int bottom, byte value);

// The FM-Towns layers (gfx/towns_gfx.cpp): made at reset, composed once a frame; layer 0
// scrolls smoothly towards the column the camera asked for.
void towns_setupLayers();
// The FM-Towns repaint rectangles (room coordinates), marked dirty every frame so that the
// cycled colours reach the layers; at most ten.
void towns_addRepaintRect(int left, int top, int right, int bottom);
void towns_markRepaintRects();
void towns_clearRepaintRects();
// Removes the text kept across message parts and puts the next text at print slot 0.
void towns_restoreSavedTextRect();
void towns_updateGfx();
void towns_fillTextLayer(int x, int y, int w, int h, int colour);
// The strip a one-strip camera move uncovers (direction -1: the camera moved right).
void towns_feedScrollStrip(int direction);
void towns_clearLayerColumn(int strip);
void towns_awaitScrollPosition(int direction, int limit);
void towns_scrollTransition(int direction);
// The NES cartridge's two title screens, before the scripts start (gfx/nes_title.cpp).
void showNESTitleScreens();

// Screen effects: room transitions, the shake and the flashlight (gfx/transitions.cpp).
void fadeIn(int effect);
void fadeOut(int effect);
void transitionEffect(int row);
void dissolveEffect(int blockWidth, int blockHeight);
void scrollEffect(int direction);
void unkindEffect();
// A block of the room area straight to the system screen at (dx, dy), dithered and doubled
// as the rest of the screen when EGA dithering is on.
void copyRoomAreaToScreen(int sx, int sy, int dx, int dy, int w, int h);
void moveScreen(int dx, int dy, int height);
void setShake(bool on);
void updateScreenShake();
void drawFlashlight();
// The quarter ticks between the steps of an effect.
int effectDelay(bool scroll) const;

// The mouse cursor (cursor.cpp). The operations are virtual; a version without its own
// form of one leaves the cursor alone.
void updateCursor();
virtual void animateCursor() {}
virtual void setDefaultCursor() {}
virtual void setCursorTransparency(int /*color*/) {}
virtual void resetCursors() {}
virtual void setCursorHotspot(int /*x*/, int /*y*/) {}
virtual void grabCursor(const byte * /*src*/, int /*width*/, int /*height*/, int /*pitch*/, bool /*force*/) {}
virtual void setBuiltinCursor(int /*index*/) {}
// The wait cursor the old-style pause banner shows (versions 0 to 2). That banner is not
// built yet: only tests call this.
virtual void buildCursorImage() {}
virtual void setCursorFromImg(int /*object*/, int /*room*/, int /*state*/) {}
void grabCursorFromScreen(int x, int y, int width, int height);
void useBompCursor(const byte *bomp, int width, int height);
void setCursorFromObjectStrips(const byte *image, int width, int height);
void ditherCursor();
void redefineBuiltinCursorFromChar(int index, int chr);
void redefineBuiltinCursorHotspot(int index, int x, int y);
// Sets the record's picture from the wait animation's frame (the Sega CD).
void buildSegaWaitFrame(int frame);
// The FM-Towns layers' share of the screen update (gfx/towns_gfx.cpp).
void towns_drawStripToScreen(VirtScreen *vs, int dstX, int dstY, int srcX, int srcY, int width, int height);
// The Macintosh surface (gfx/mac_screen.cpp): strips of version 3 doubled under the text,
// those of later versions through the game-resolution composite, doubled or smoothed.
void mac_drawStripToScreen(VirtScreen *vs, int top, int x, int y, int width, int height);
void mac_drawComposite(const byte *buf, int pitch, int x, int y, int width, int height);
void mac_outputStripDoubled(VirtScreen *vs, int top, int x, int dy, int width, int height);
void mac_updateCompositeBuffer(const byte *buffer, int pitch, int x, int y, int width, int height, bool expand);
// A rectangle of the Macintosh surface marked dirty on the room area.
void mac_markSurfaceRectDirty(int x, int y, int w, int h);
// Smoothing on or off, written to the configuration at once.
void mac_toggleSmoothing();
// The Last Crusade's text area shown over the picture's top, and taken away again.
void mac_showIndy3TextBox();
void mac_hideIndy3TextBox();
void mac_clearIndy3CreditsBox();
const byte *convertForRenderMode(VirtScreen *vs, int &pitch, int &x, int &y, int &width, int &height);
const byte *ditherEGA(int &pitch, int &x, int &y, int &width, int &height);

// The NES tiles (gfx/nes_tiles.cpp).
// Loads the common background tiles (costume resource 37) at reset.
void NES_loadTiles();
// Loads costume set n: its four tables, the sprite tiles and the sprite palette.
void NES_loadCostumeSet(int n);
// An NES costume resource and its size, or null when the ROM's tables list none of that
// number (a written ROM holds only the ones its game names).
const byte *NES_costumeResource(int n, uint32 &size);
// Decodes the tile-data costume resource into pattern table 'table' from tile 'first';
// answers the tiles it holds, -1 when it cannot be had.
int NES_decodeTileData(int costume, int table, int first);

// The FM-Towns layers the version-5 room instructions switch (gfx/towns_gfx.cpp).
void towns_refreshLayers();
void towns_toggleLayers(int mask);
void towns_clearLayer(int layer);

// What a room change sets up of the screens: the colour cycles, the background buffers and
// the palette.
void initColorCycles(const byte *ptr, int size);
void stopCycle(int i);
void initBGBuffers(int height);
void setCurrentPalette(int palette);
