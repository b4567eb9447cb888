/*
 * Implements the graphics and mixer parts of the system interface on top of two replaceable
 * managers. The graphics calls go straight to the graphics manager with their arguments unchanged,
 * and its answers come back as they are; only warpMouse does work of its own first. The mixer half
 * hands out the mixer manager and the mixer it holds. Each class deletes its manager when it is
 * destroyed.
 */
#include "backends/modular-backend.h"

#include "audio/audiocd.h"
#include "backends/graphics/graphics.h"
#include "backends/mixer/mixer.h"
#include "common/events.h"

// No manager exists yet. The calls below follow this pointer without a test, so it must be set
// before the first of them.
ModularGraphicsBackend::ModularGraphicsBackend() : _graphicsManager(nullptr) {}

ModularGraphicsBackend::~ModularGraphicsBackend() {
	// The backend owns the manager, so nobody else may delete it. Destroying a backend that never
	// got one is fine, since deleting null does nothing.
	delete _graphicsManager;
	_graphicsManager = nullptr;
}

// Answers for the graphics manager alone. A derived class with features of its own has to handle
// those itself and pass the rest on to here, likewise in the two methods that follow.
bool ModularGraphicsBackend::hasFeature(Feature f) {
	return _graphicsManager->hasFeature(f);
}

void ModularGraphicsBackend::setFeatureState(Feature f, bool enable) {
	_graphicsManager->setFeatureState(f, enable);
}

bool ModularGraphicsBackend::getFeatureState(Feature f) {
	return _graphicsManager->getFeatureState(f);
}

const OSystem::GraphicsMode *ModularGraphicsBackend::getSupportedGraphicsModes() const {
	return _graphicsManager->getSupportedGraphicsModes();
}

int ModularGraphicsBackend::getDefaultGraphicsMode() const {
	return _graphicsManager->getDefaultGraphicsMode();
}

// The mode number is not checked here; the manager judges it, and its result is the only sign of a
// refusal.
bool ModularGraphicsBackend::setGraphicsMode(int mode, uint flags) {
	return _graphicsManager->setGraphicsMode(mode, flags);
}

int ModularGraphicsBackend::getGraphicsMode() const {
	return _graphicsManager->getGraphicsMode();
}

Graphics::PixelFormat ModularGraphicsBackend::getScreenFormat() const {
	return _graphicsManager->getScreenFormat();
}

Common::List<Graphics::PixelFormat> ModularGraphicsBackend::getSupportedFormats() const {
	return _graphicsManager->getSupportedFormats();
}

bool ModularGraphicsBackend::setShader(const Common::Path &fileName) {
	return _graphicsManager->setShader(fileName);
}

const OSystem::GraphicsMode *ModularGraphicsBackend::getSupportedStretchModes() const {
	return _graphicsManager->getSupportedStretchModes();
}

int ModularGraphicsBackend::getDefaultStretchMode() const {
	return _graphicsManager->getDefaultStretchMode();
}

bool ModularGraphicsBackend::setStretchMode(int mode) {
	return _graphicsManager->setStretchMode(mode);
}

int ModularGraphicsBackend::getStretchMode() const {
	return _graphicsManager->getStretchMode();
}

bool ModularGraphicsBackend::setRotationMode(Common::RotationMode rotation) {
	return _graphicsManager->setRotationMode(rotation);
}

uint ModularGraphicsBackend::getDefaultScaler() const {
	return _graphicsManager->getDefaultScaler();
}

uint ModularGraphicsBackend::getDefaultScaleFactor() const {
	return _graphicsManager->getDefaultScaleFactor();
}

bool ModularGraphicsBackend::setScaler(uint mode, int factor) {
	return _graphicsManager->setScaler(mode, factor);
}

uint ModularGraphicsBackend::getScaler() const {
	return _graphicsManager->getScaler();
}

uint ModularGraphicsBackend::getScaleFactor() const {
	return _graphicsManager->getScaleFactor();
}

// The format pointer is passed on even when null, so what a missing format means is up to the
// manager.
void ModularGraphicsBackend::initSize(uint width, uint height, const Graphics::PixelFormat *format) {
	_graphicsManager->initSize(width, height, format);
}

void ModularGraphicsBackend::initSizeHint(const Graphics::ModeList &modes) {
	_graphicsManager->initSizeHint(modes);
}

int ModularGraphicsBackend::getScreenChangeID() const {
	return _graphicsManager->getScreenChangeID();
}

// The beginning and the end of a transaction must reach the same manager, so it must not be
// replaced in between.
void ModularGraphicsBackend::beginGFXTransaction() {
	_graphicsManager->beginGFXTransaction();
}

// Nothing here reacts to a failure: the caller has to look at the returned errors to learn that a
// change was refused.
OSystem::TransactionError ModularGraphicsBackend::endGFXTransaction() {
	return _graphicsManager->endGFXTransaction();
}

int16 ModularGraphicsBackend::getHeight() {
	return _graphicsManager->getHeight();
}

int16 ModularGraphicsBackend::getWidth() {
	return _graphicsManager->getWidth();
}

// The graphics manager is itself the palette manager, so this is the same object seen through its
// base class. It stays owned by the backend and dies with the graphics manager.
PaletteManager *ModularGraphicsBackend::getPaletteManager() {
	return _graphicsManager;
}

float ModularGraphicsBackend::getDisplayScaleFactor() const {
	return _graphicsManager->getHiDPIScreenFactor();
}

// Neither the rectangle nor the pitch is checked or clipped here, so they must already suit the
// manager.
void ModularGraphicsBackend::copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) {
	_graphicsManager->copyRectToScreen(buf, pitch, x, y, w, h);
}

// The surface comes from the manager, so unlockScreen must reach that same manager before it is
// replaced.
Graphics::Surface *ModularGraphicsBackend::lockScreen() {
	return _graphicsManager->lockScreen();
}

void ModularGraphicsBackend::unlockScreen() {
	_graphicsManager->unlockScreen();
}

void ModularGraphicsBackend::fillScreen(uint32 col) {
	_graphicsManager->fillScreen(col);
}

void ModularGraphicsBackend::fillScreen(const Common::Rect &r, uint32 col) {
	_graphicsManager->fillScreen(r, col);
}

void ModularGraphicsBackend::updateScreen() {
	_graphicsManager->updateScreen();
}

void ModularGraphicsBackend::presentBuffer() {
	_graphicsManager->presentBuffer();
}

void ModularGraphicsBackend::setShakePos(int shakeXOffset, int shakeYOffset) {
	_graphicsManager->setShakePos(shakeXOffset, shakeYOffset);
}

void ModularGraphicsBackend::setFocusRectangle(const Common::Rect &rect) {
	_graphicsManager->setFocusRectangle(rect);
}

void ModularGraphicsBackend::clearFocusRectangle() {
	_graphicsManager->clearFocusRectangle();
}

void ModularGraphicsBackend::saveScreenshot() {
	_graphicsManager->saveScreenshot();
}

void ModularGraphicsBackend::showOverlay(bool inGUI) {
	_graphicsManager->showOverlay(inGUI);
}

void ModularGraphicsBackend::hideOverlay() {
	_graphicsManager->hideOverlay();
}

bool ModularGraphicsBackend::isOverlayVisible() const {
	return _graphicsManager->isOverlayVisible();
}

Graphics::PixelFormat ModularGraphicsBackend::getOverlayFormat() const {
	return _graphicsManager->getOverlayFormat();
}

void ModularGraphicsBackend::clearOverlay() {
	_graphicsManager->clearOverlay();
}

void ModularGraphicsBackend::grabOverlay(Graphics::Surface &surface) {
	_graphicsManager->grabOverlay(surface);
}

void ModularGraphicsBackend::copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) {
	_graphicsManager->copyRectToOverlay(buf, pitch, x, y, w, h);
}

int16 ModularGraphicsBackend::getOverlayHeight() {
	return _graphicsManager->getOverlayHeight();
}

int16 ModularGraphicsBackend::getOverlayWidth() {
	return _graphicsManager->getOverlayWidth();
}

// Asks for the safe area, while getOverlayWidth and getOverlayHeight ask for the overlay's size,
// so a caller should not take one for the other.
Common::Rect ModularGraphicsBackend::getOverlayArea(int16 *width, int16 *height) {
	return _graphicsManager->getSafeOverlayArea(width, height);
}

bool ModularGraphicsBackend::showMouse(bool visible) {
	return _graphicsManager->showMouse(visible);
}

void ModularGraphicsBackend::warpMouse(int x, int y) {
	// Mouse events still waiting hold positions from before the warp and would take the pointer
	// back if handled after it. Purging comes first so that events caused by the warp itself are
	// not thrown away. Without an event manager there is nothing to purge.
	if (_eventManager)
		_eventManager->purgeMouseEvents();
	_graphicsManager->warpMouse(x, y);
}

void ModularGraphicsBackend::setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY,
                                            uint32 keycolor, const Graphics::PixelFormat *format, const byte *mask,
                                            frac_t scaleX, frac_t scaleY) {
	// Buffer, format and mask go on as bare pointers with no copy made here, so they must stay
	// valid during the call.
	_graphicsManager->setMouseCursor(buf, w, h, hotspotX, hotspotY, keycolor, format, mask, scaleX, scaleY);
}

void ModularGraphicsBackend::setCursorPalette(const byte *colors, uint start, uint num) {
	_graphicsManager->setCursorPalette(colors, start, num);
}

bool ModularGraphicsBackend::lockMouse(bool lock) {
	return _graphicsManager->lockMouse(lock);
}

void ModularGraphicsBackend::displayMessageOnOSD(const Common::U32String &msg) {
	_graphicsManager->displayMessageOnOSD(msg);
}

void ModularGraphicsBackend::displayActivityIconOnOSD(const Graphics::Surface *icon) {
	_graphicsManager->displayActivityIconOnOSD(icon);
}

ModularMixerBackend::ModularMixerBackend() : _mixerManager(nullptr) {}

ModularMixerBackend::~ModularMixerBackend() {
	// The CD player plays through the mixer, so it goes first.
	delete _audiocdManager;
	// This member is inherited, so it is cleared to keep the base destructor, which runs next,
	// from finding a deleted object.
	_audiocdManager = nullptr;
	// Deleting the manager also deletes the mixer it still holds, so whatever plays through that
	// mixer must be gone by now.
	delete _mixerManager;
	_mixerManager = nullptr;
}

MixerManager *ModularMixerBackend::getMixerManager() {
	// Catches a call made before the backend has set up its mixer manager.
	assert(_mixerManager);
	return _mixerManager;
}

Audio::Mixer *ModularMixerBackend::getMixer() {
	assert(_mixerManager);
	// Can be null although the manager exists: the mixer is made by the manager's init, which may
	// fail, and releaseMixer gives it away.
	return getMixerManager()->getMixer();
}
