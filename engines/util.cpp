/*
 * Brings up the game screen and draws what the engine layer puts over it. Each set-up opens a
 * graphics transaction, applies the target's settings, asks for a size and, on closing, gets a bit
 * mask of refusals that becomes dialogs or ends the program. The splash runs between the closing
 * and the reporting, and a flag shared by the whole file keeps it to one showing. The error screen
 * makes its own transaction, so it works when the game's mode was refused. Hotspot markers use the
 * same overlay as the splash, switched on and off by the engine's toggle.
 */
#include "engines/util.h"

#include "common/config-manager.h"
#include "common/events.h"
#include "common/memstream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "common/version.h"
#include "engines/engine.h"
#include "engines/logo_data.h"
#include "graphics/cursorman.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"
#include "gui/gui-manager.h"
#include "gui/message.h"
#include "image/bmp.h"

#include <cstdarg>

namespace {

// Once per run of the program.
bool g_splashShown = false;

// Copies a surface to the overlay at (x, y), cut to what fits.
void copyToOverlay(const Graphics::Surface &src, int x, int y, int overlayWidth, int overlayHeight) {
	// The source is read from its top left corner, so only the right and bottom are cut: 50 pixels
	// wide at x = 300 on a 320 wide overlay leaves 20. Callers keep x and y at zero or above.
	const int w = MIN<int>(src.w, overlayWidth - x);
	const int h = MIN<int>(src.h, overlayHeight - y);
	if (w > 0 && h > 0)
		g_system->copyRectToOverlay(src.getPixels(), src.pitch, x, y, w, h);
}

// The splash is drawn at first graphics set-up of a game started directly, not from the launcher.
// One event from the event manager, discarded.
void pollOneEvent() {
	Common::Event event;
	if (Common::EventManager *events = g_system->getEventManager())
		events->pollEvent(event);
}

// The splash of a game started directly; a new 3D window is mapped only once an event was polled.
void maybeShowSplash(bool mapWindowFirst = false) {
	// Every set-up comes through here, also each retry with another mode, so the flag is what
	// stops a second showing.
	if (g_splashShown || GUI::GuiManager::launched())
		return;
	if (mapWindowFirst)
		pollOneEvent();
	showSplashScreen();
}

// Only a key of the target's own domain counts; its value comes through the normal lookup.
bool targetHas(const Common::ConfigKey &key) {
	const Common::ConfigManager::Domain *domain = ConfMan.getActiveDomain();
	return domain && domain->contains(key);
}

void showMessage(const Common::U32String &text) {
	GUI::MessageDialog(text).runModal();
}

} // namespace

void applyTargetGraphicsSettings(bool is3D) {
	// Without an active target nothing is touched. Each setting below is sent only if the target
	// itself holds the key, so a value found merely in the general settings does not replace what
	// the backend already uses.
	if (!ConfMan.getActiveDomain())
		return;
	if (targetHas(Settings::kAspectRatio))
		g_system->setFeatureState(OSystem::kFeatureAspectCorrection, ConfMan.getBoolOr(Settings::kAspectRatio, false));
	if (targetHas(Settings::kFullscreen))
		g_system->setFeatureState(OSystem::kFeatureFullscreen, ConfMan.getBool(Settings::kFullscreen));
	if (targetHas(Settings::kVsync))
		g_system->setFeatureState(OSystem::kFeatureVerticalSync, ConfMan.getBoolOr(Settings::kVsync, false));
	if (targetHas(Settings::kStretchMode))
		g_system->setStretchMode(ConfMan.get(Settings::kStretchMode).c_str());
	if (targetHas(Settings::kRotationMode))
		g_system->setRotationMode(ConfMan.getInt(Settings::kRotationMode));
	if (targetHas(Settings::kShader))
		g_system->setShader(ConfMan.getPath(Settings::kShader));
	// Filtering and scalers are left alone for 3D screens.
	if (is3D)
		return;
	if (targetHas(Settings::kFiltering))
		g_system->setFeatureState(OSystem::kFeatureLinearFiltering, ConfMan.getBool(Settings::kFiltering));
	// Either key is enough to send both values; the one the target lacks comes from the normal
	// lookup.
	if (targetHas(Settings::kScaler) || targetHas(Settings::kScaleFactor))
		g_system->setScaler(ConfMan.get(Settings::kScaler).c_str(), ConfMan.getInt(Settings::kScaleFactor));
}

void reportGraphicsTransactionErrors(int result, int width, int height) {
	// The size is tested first because its branch does not return: error() ends the program after
	// the error screen, and the remaining bits are not reported. Without that bit, each of the
	// others gets its own dialog, several in a row if need be.
	if (result & OSystem::kTransactionSizeChangeFailed) {
		const Common::U32String message =
		    Common::U32String::format(_("Could not switch to resolution '%dx%d'."), width, height);
		Engine::GUIErrorMessage(message);
		error("%s", message.encode().c_str());
	}
	if (result & OSystem::kTransactionFormatNotSupported)
		showMessage(_("Could not initialize color format."));
	if (result & OSystem::kTransactionModeFailed)
		showMessage(Common::U32String::format(_("Could not switch to video mode '%s'."),
		                                      ConfMan.get(Settings::kGfxMode).c_str()));
	if (result & OSystem::kTransactionStretchFailed)
		showMessage(Common::U32String::format(_("Could not switch to stretch mode '%s'."),
		                                      ConfMan.get(Settings::kStretchMode).c_str()));
	if (result & OSystem::kTransactionAspectFailed)
		showMessage(_("Could not apply aspect ratio setting."));
	if (result & OSystem::kTransactionFullscreenFailed)
		showMessage(_("Could not apply fullscreen setting."));
	if (result & OSystem::kTransactionFilteringFailed)
		showMessage(_("Could not apply filtering setting."));
	if (result & OSystem::kTransactionShaderFailed)
		showMessage(_("Could not apply shader setting."));
}

int initGraphicsFromModes(const Common::Array<Graphics::ModeWithFormat> &modes, int start, Common::Error *error) {
	// Starts as a refusal so that an empty list, or a start past its end, is reported as a failed
	// size instead of passing for success.
	int flags = OSystem::kTransactionSizeChangeFailed;
	int width = 0, height = 0;
	int i = start < 0 ? 0 : start;
	for (; i < (int)modes.size(); ++i) {
		const Graphics::ModeWithFormat &mode = modes[i];
		// Each candidate gets a whole transaction of its own, with the settings applied again, so
		// its result says nothing about the candidates before it.
		g_system->beginGFXTransaction();
		applyTargetGraphicsSettings(false);
		if (mode.hasFormat) {
			g_system->initSize(mode.width, mode.height, &mode.format);
		} else {
			const Common::List<Graphics::PixelFormat> formats = g_system->getSupportedFormats();
			const Graphics::PixelFormat first =
			    formats.empty() ? Graphics::PixelFormat::createFormatCLUT8() : formats.front();
			g_system->initSize(mode.width, mode.height, &first);
		}
		const int result = g_system->endGFXTransaction();
		width = mode.width;
		height = mode.height;
		maybeShowSplash();
		if (result == OSystem::kTransactionSuccess) {
			if (error)
				*error = Common::kNoError;
			return i;
		}
		flags = result;
		// Only a refused size or format is worth another candidate. If 640x480 is refused and
		// 320x200 then loses only its shader, the loop stops at index 1 and the shader alone is
		// reported.
		if (!(result & (OSystem::kTransactionSizeChangeFailed | OSystem::kTransactionFormatNotSupported)))
			break;
	}
	// When the loop ran out, i is one past the end: three refused modes give 3, brought back to 2,
	// the last one tried.
	if (i >= (int)modes.size())
		i = (int)modes.size() - 1;
	reportGraphicsTransactionErrors(flags, width, height);
	// A refused size has ended the program in the report.
	if (error)
		*error = (flags & OSystem::kTransactionFormatNotSupported) ? Common::Error(Common::kUnsupportedColorMode)
		                                                           : Common::Error(Common::kNoError);
	return i;
}

Common::Error initGraphics(int width, int height, const Graphics::PixelFormat *format) {
	Common::Array<Graphics::ModeWithFormat> modes;
	modes.push_back(
	    Graphics::ModeWithFormat(width, height, format ? *format : Graphics::PixelFormat::createFormatCLUT8()));
	Common::Error error;
	initGraphicsFromModes(modes, 0, &error);
	return error;
}

Common::Error initGraphics(int width, int height, const Common::List<Graphics::PixelFormat> &formats) {
	Graphics::PixelFormat chosen = Graphics::PixelFormat::createFormatCLUT8();
	bool found = false;
	// The backend's list is the outer loop, so its order decides: with backend formats A, B and
	// engine formats B, A the choice is A. No common format leaves the palette format.
	for (const Graphics::PixelFormat &backend : g_system->getSupportedFormats()) {
		for (const Graphics::PixelFormat &mine : formats) {
			if (backend == mine) {
				chosen = backend;
				found = true;
				break;
			}
		}
		// The inner break leaves only the engine's list; without this one a later backend format
		// could replace the better match.
		if (found)
			break;
	}
	return initGraphics(width, height, &chosen);
}

Common::Error initGraphics3DMode(int width, int height) {
	g_system->beginGFXTransaction();
	g_system->setGraphicsMode(0, 1);
	applyTargetGraphicsSettings(true);
	g_system->initSize(width, height);
	const int result = g_system->endGFXTransaction();
	maybeShowSplash(true);
	reportGraphicsTransactionErrors(result, width, height);
	return Common::kNoError;
}

bool showSplashScreen(const byte *bmp, uint32 size) {
	Common::MemoryReadStream stream(bmp, size);
	Image::BitmapDecoder decoder;
	// Decoding comes before the overlay is shown, so an unreadable picture leaves the screen as it
	// was and the shown flag unset.
	if (!decoder.loadStream(stream) || !decoder.getSurface()) {
		warning("Error loading logo file");
		return false;
	}

	g_system->showOverlay(true);
	float scale = g_system->getDisplayScaleFactor();
	// Written as a negation so that a NaN falls back to 1 as well as zero and negative factors.
	if (!(scale > 0.0f))
		scale = 1.0f;
	const int width = g_system->getOverlayWidth();
	const int height = g_system->getOverlayHeight();
	const Graphics::PixelFormat format = g_system->getOverlayFormat();

	// The background and the version banner at the display's own scale.
	const int bgWidth = (int)(width / scale), bgHeight = (int)(height / scale);
	// An overlay of 1920x1080 at scale 2 gets a 960x540 background that is then enlarged, which
	// makes the banner's text twice its font size. A background with no area is skipped.
	if (bgWidth > 0 && bgHeight > 0) {
		Graphics::ManagedSurface background(bgWidth, bgHeight, format);
		background.clear(format.ARGBToColor(255, 204, 102, 0));
		if (const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kUsageConsole)) {
			const Common::String banner = Common::fullVersion();
			const int x = bgWidth - font->getStringWidth(banner) - 5;
			font->drawString(&background, banner, x, bgHeight - font->getFontHeight() - 5, bgWidth - x,
			                 format.ARGBToColor(255, 0, 0, 0));
		}
		if (bgWidth != width) {
			Graphics::ManagedSurface *scaled = background.scale(width, height, false);
			copyToOverlay(scaled->rawSurface(), 0, 0, width, height);
			delete scaled;
		} else {
			copyToOverlay(background.rawSurface(), 0, 0, width, height);
		}
	}

	// The logo in the overlay's format, centred.
	const Graphics::Palette &palette = decoder.getPalette();
	// A picture without a palette passes null and a size of 0. The converted surface belongs to
	// this function and is freed once copied.
	Graphics::Surface *converted =
	    decoder.getSurface()->convertTo(format, palette.size() ? palette.data() : nullptr, palette.size());
	if (converted) {
		Graphics::ManagedSurface logo;
		logo.copyFrom(*converted);
		converted->free();
		delete converted;
		if (scale != 1.0f) {
			Graphics::ManagedSurface *scaled = logo.scale((int16)(logo.w * scale), (int16)(logo.h * scale), true);
			logo.copyFrom(*scaled);
			delete scaled;
		}
		// A 600 wide logo on a 1920 wide overlay starts at 660. One larger than the overlay would
		// start at a negative position, so it is held at 0 and cut at the right and bottom.
		copyToOverlay(logo.rawSurface(), MAX(0, (width - logo.w) / 2), MAX(0, (height - logo.h) / 2), width, height);
	}

	g_system->updateScreen();
	const uint32 until = g_system->getMillis() + 600;
	pollOneEvent();
	// The signed difference keeps the wait right when the 32-bit counter wraps: with until at
	// 0x100 and the clock at 0xFFFFFF00 it is -512, so the wait goes on.
	while ((int32)(g_system->getMillis() - until) < 0)
		g_system->delayMillis(10);
	g_system->hideOverlay();
	g_splashShown = true;
	return true;
}

void showSplashScreen() {
	showSplashScreen(kLogoBmp, kLogoBmpSize);
}

bool splashScreenShown() {
	return g_splashShown;
}

void resetSplashScreenForTests() {
	g_splashShown = false;
}

void hintGraphicsModes(const Graphics::ModeList &modes) {
	g_system->initSizeHint(modes);
}

void Engine::GUIErrorMessage(const Common::U32String &msg, const char *url) {
	g_system->setWindowCaption(_("Error"));
	// The dialog gets a small palette screen of its own, whatever mode the game had or failed to
	// get. The result is not passed to the transaction report, which itself calls this function
	// for a refused size; on anything but success the text goes to error() instead.
	g_system->beginGFXTransaction();
	applyTargetGraphicsSettings(false);
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	g_system->initSize(320, 200, &clut8);
	if (g_system->endGFXTransaction() != OSystem::kTransactionSuccess)
		error("%s", msg.encode().c_str());
	if (url)
		GUI::MessageDialogWithURL(msg, url).runModal();
	else
		GUI::MessageDialog(msg).runModal();
}

void Engine::GUIErrorMessage(const Common::String &msg, const char *url) {
	GUIErrorMessage(msg.decode(), url);
}

void Engine::GUIErrorMessageFormatted(const char *fmt, ...) {
	va_list args;
	va_start(args, fmt);
	// The finished text is passed on as plain data, so a percent sign in it is not formatted
	// again.
	const Common::String msg = Common::String::vformat(fmt, args);
	va_end(args);
	GUIErrorMessage(msg);
}

void Engine::toggleHotspots(bool on) {
	const bool wasOn = _showHotspots;
	_showHotspots = on;
	if (on) {
		// Forces one drawing even if no hotspots are available at that moment. The pointer's state
		// is saved only on the change from off to on; a repeated call would otherwise save the
		// hidden state, and switching off would leave the pointer hidden.
		_hotspotsDirty = true;
		// The markers stand in for the pointer while they show.
		if (!wasOn)
			_cursorVisibleBeforeHotspots = CursorMan.showMouse(false);
		return;
	}
	if (wasOn)
		CursorMan.showMouse(_cursorVisibleBeforeHotspots);
	// Done even if the markers were already off, so this call hides any overlay that is visible.
	if (_system->isOverlayVisible())
		_system->hideOverlay();
}

void Engine::drawHotspots() {
	// While the markers are on, each call redraws as long as hotspots are available; otherwise
	// only the first call after switching on gets past this line.
	if (!_showHotspots || (!hotspotsAvailable() && !_hotspotsDirty))
		return;
	_hotspotsDirty = false;
	Common::Array<Graphics::HotspotInfo> hotspots;
	collectHotspots(hotspots);
	if (hotspots.empty())
		return;

	const int gameWidth = _system->getWidth();
	const int gameHeight = _system->getHeight();
	const int overlayWidth = _system->getOverlayWidth();
	const int overlayHeight = _system->getOverlayHeight();
	const Graphics::PixelFormat format = _system->getOverlayFormat();
	if (!_system->isOverlayVisible())
		_system->showOverlay(false);
	// Cleared before it is grabbed, so that markers from the previous drawing do not come back
	// with the copy that the new ones are painted on.
	_system->clearOverlay();

	Graphics::Surface surface;
	surface.create(overlayWidth, overlayHeight, format);
	_system->grabOverlay(surface);
	const bool showText = ConfMan.getBool(Settings::kShowHotspotText);
	Graphics::HotspotOverlay painter;
	painter.draw(&surface, hotspots, gameWidth, gameHeight, overlayWidth, overlayHeight, format,
	             ConfMan.getInt(Settings::kHotspotMarker), showText);
	_system->copyRectToOverlay(surface.getPixels(), surface.pitch, 0, 0, overlayWidth, overlayHeight);
	surface.free();
}
