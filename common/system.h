#ifndef COMMON_SYSTEM_H
#define COMMON_SYSTEM_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/list.h"
#include "common/noncopyable.h"
#include "common/path.h"
#include "common/rect.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "common/types.h"
#include "common/ustr.h"

namespace Audio {
class Mixer;
} // namespace Audio

namespace Graphics {
struct Mode;
struct PixelFormat;
struct Surface;
// The screen sizes a game announces before it sets one.
typedef Common::Array<Mode> ModeList;
} // namespace Graphics

namespace GUI {
class GuiObject;
class OptionsContainerWidget;
} // namespace GUI

namespace Common {
class EventManager;
class HardwareInputSet;
class Keymap;
class KeymapperDefaultBindings;
class MutexInternal;
class PrintingManager;
class SaveFileManager;
class SearchSet;
class SeekableReadStream;
class TextToSpeechManager;
class TimerManager;
class WriteStream;
typedef Array<Keymap *> KeymapArray;

// Base of the one optional manager that a backend may hand to the system object.
class OptionalManager {
public:
	virtual ~OptionalManager() {}
};

// Screen rotation in degrees.
enum RotationMode { kRotationNormal = 0, kRotation90 = 90, kRotation180 = 180, kRotation270 = 270 };
// The degrees when they are 0, 90, 180 or 270, else 0.
RotationMode validateRotationMode(int rotation);
} // namespace Common

class AudioCDManager;
class FilesystemFactory;
class PaletteManager;

// 16.16 fixed point (65536 is 1.0); the cursor scales.
typedef int32 frac_t;

// A broken-down local time, as OSystem::getTimeAndDate fills it.
struct TimeDate {
	int tm_sec;  // seconds (0 - 60)
	int tm_min;  // minutes (0 - 59)
	int tm_hour; // hours (0 - 23)
	int tm_mday; // day of month (1 - 31)
	int tm_mon;  // month of year (0 - 11)
	int tm_year; // years since 1900
	int tm_wday; // day of week (0 - 6, Sunday = 0)
};

// The one interface between the portable program and the platform. The backend creates
// the single instance at start-up and stores it in g_system; every subsystem reaches
// graphics, overlay, cursor, events, time, mutexes, mixer, managers, files and the log
// through it. The virtual operations keep this order.
class OSystem : Common::NonCopyable {
protected:
	OSystem();
	virtual ~OSystem();

public:
	// One row of a graphics- or stretch-mode list; a list ends with a row whose name is null.
	struct GraphicsMode {
		const char *name;        // the key written to the configuration
		const char *description; // shown to the user
		int32 id;                // passed to the setter
	};

	// Optional backend capabilities, for hasFeature, setFeatureState and getFeatureState.
	enum Feature {
		kFeatureFullscreen = 0,            // "fullscreen"
		kFeatureAspectCorrection = 1,      // "aspect_ratio"
		kFeatureLinearFiltering = 2,       // "filtering"
		kFeatureStretchModes = 3,          // "stretch_mode" is offered
		kFeatureVirtualKeyboard = 4,       // on-screen keyboard
		kFeatureCursorPalette = 5,         // the cursor has a palette of its own
		kFeatureCursorInOverlayFormat = 6, // cursors in the overlay's own pixel format
		kFeatureCursorMask = 7,            // cursor masks of 0 (transparent) and 1 (opaque)
		kFeatureCursorMaskInvert = 8,      // cursor mask 2: the pixel inverts the screen
		kFeatureCursorMaskOther = 9,       // cursor mask 3, drawn as the backend defines
		kFeatureOverlaySupportsAlpha = 10, // the overlay blends with alpha
		kFeatureIconifyWindow = 11,        // the window can be iconified
		kFeatureGameOpenGL = 12,           // OpenGL rendering for games
		kFeatureGameShaders = 13,          // OpenGL shaders for games
		kFeatureVerticalSync = 14,         // "vsync"
		kFeatureDisplayLogFile = 15,       // the log file can be shown to the user
		kFeatureClipboardSupport = 16,     // clipboard
		kFeatureOpenUrl = 17,              // web addresses can be opened
		kFeatureTouchpadMouse = 18,        // "touchpad_mouse_mode"
		kFeaturePointerSpeed = 19,         // "kbdmouse_speed"
		kFeatureJoystickDeadZone = 20,     // "joystick_deadzone"
		kFeatureScalerPlugins = 21,        // the scaler choice is offered
		kFeatureShaderPipeline = 22,       // shader presets
		kFeatureSystemBrowserDialog = 24,  // native file-browser dialogs
		kFeatureNoQuit = 25,               // the backend cannot quit; games return to the launcher
		kFeatureCpuNEON = 27,
		kFeatureCpuSSE2 = 28,
		kFeatureCpuSSE41 = 29,
		kFeatureCpuAVX2 = 30,
		kFeatureCpuAltivec = 31,
		kFeatureScreenRotation = 32, // "rotation_mode" is offered
		kFeatureEventSourceFlag = 33 // a flag the SDL event source keeps for the system
	};

	// Bits of the result of endGFXTransaction: the changes that did not take effect.
	enum TransactionError {
		kTransactionSuccess = 0,
		kTransactionAspectFailed = 1 << 0,
		kTransactionFullscreenFailed = 1 << 1,
		kTransactionModeFailed = 1 << 2,       // "gfx_mode" or the scaler
		kTransactionSizeChangeFailed = 1 << 3, // fatal for a game
		kTransactionFormatNotSupported = 1 << 4,
		kTransactionFilteringFailed = 1 << 5,
		kTransactionStretchFailed = 1 << 6, // "stretch_mode"
		kTransactionShaderFailed = 1 << 7,
		kTransactionVSyncFailed = 1 << 8
	};

	// Start-up and lifecycle.

	// First initialisation after construction; a backend installs its file-system factory here.
	virtual void init() {}
	// Called once after the configuration is loaded; a backend creates its managers and
	// calls this base last, which checks that they exist.
	virtual void initBackend();
	// Around each game run.
	virtual void engineInit() {}
	virtual void engineDone() {}
	// Around a long task of the program's own (reserved; nothing calls them yet).
	virtual void taskStarted() {}
	virtual void taskFinished() {}
	// The first step of the program's shutdown (its order stands with teardown in
	// base/main.cpp): stops every thread that calls back into the program, so that from then on
	// the main thread alone runs its code and nothing those threads reach can go while they do.
	// Safe to call again; destroy calls it first. The base starts no threads.
	virtual void stopThreads() {}
	// Lets the platform supply a command and arguments (the autorun file) when none was given.
	virtual void updateStartSettings(const Common::String &executable, Common::String &command,
	                                 Common::StringMap &startSettings, Common::StringArray &additionalArgs);

	// Features.
	virtual bool hasFeature(Feature /*f*/) { return false; }
	virtual void setFeatureState(Feature /*f*/, bool /*enable*/) {}
	virtual bool getFeatureState(Feature /*f*/) { return false; }

	// Graphics modes and scaling.
	virtual const GraphicsMode *getSupportedGraphicsModes() const;
	virtual int getDefaultGraphicsMode() const { return 0; }
	virtual bool setGraphicsMode(int mode, uint /*flags*/ = 0) { return mode == 0; }
	// "normal" and "default" (any case) select the default mode; other names are looked up.
	bool setGraphicsMode(const char *name);
	virtual int getGraphicsMode() const { return 0; }
	virtual Graphics::PixelFormat getScreenFormat() const = 0;
	virtual Common::List<Graphics::PixelFormat> getSupportedFormats() const = 0;
	virtual Common::Array<int32> listAntiAliasingLevels() const { return Common::Array<int32>(); }
	// 0: no OpenGL context; 1: desktop OpenGL.
	virtual int getGLContextKind() const { return 0; }
	// The address of a GL entry point of the current context, or null.
	virtual void *lookupGLFunction(const char * /*name*/) const { return nullptr; }
	virtual bool setShader(const Common::Path & /*fileName*/) { return false; }
	virtual const GraphicsMode *getSupportedStretchModes() const;
	virtual int getDefaultStretchMode() const { return 0; }
	virtual bool setStretchMode(int /*mode*/) { return false; }
	// "default" (any case) selects the default stretch mode; other names are looked up.
	bool setStretchMode(const char *name);
	virtual int getStretchMode() const { return 0; }
	virtual bool setRotationMode(Common::RotationMode /*rotation*/) { return false; }
	// By degrees: anything but 0, 90, 180 and 270 asks for no rotation.
	bool setRotationMode(int rotation);
	virtual uint getDefaultScaler() const { return 0; }
	virtual uint getDefaultScaleFactor() const { return 1; }
	virtual bool setScaler(uint /*mode*/, int /*factor*/) { return false; }
	virtual bool setScaler(const char * /*name*/, int /*factor*/) { return false; }
	virtual uint getScaler() const { return 0; }
	virtual uint getScaleFactor() const { return 1; }

	// Game screen.

	// A null format means 8-bit palette mode.
	virtual void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) = 0;
	virtual void initSizeHint(const Graphics::ModeList & /*modes*/) {}
	// Changes whenever the screen set-up changes.
	virtual int getScreenChangeID() const { return 0; }
	virtual void beginGFXTransaction() {}
	virtual TransactionError endGFXTransaction() { return kTransactionSuccess; }
	virtual int16 getHeight() = 0;
	virtual int16 getWidth() = 0;
	virtual PaletteManager *getPaletteManager() = 0;
	virtual float getDisplayScaleFactor() const { return 1.0f; }
	virtual void copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) = 0;
	virtual Graphics::Surface *lockScreen() = 0;
	virtual void unlockScreen() = 0;
	virtual void fillScreen(uint32 col) = 0;
	virtual void fillScreen(const Common::Rect &r, uint32 col) = 0;
	virtual void updateScreen() = 0;
	virtual void presentBuffer() {}
	virtual void setShakePos(int shakeXOffset, int shakeYOffset) = 0;
	virtual void setFocusRectangle(const Common::Rect & /*rect*/) {}
	virtual void clearFocusRectangle() {}
	virtual void saveScreenshot() {}

	// Overlay: the GUI's own screen layer.
	virtual void showOverlay(bool inGUI = true) = 0;
	virtual void hideOverlay() = 0;
	virtual bool isOverlayVisible() const = 0;
	virtual Graphics::PixelFormat getOverlayFormat() const = 0;
	virtual void clearOverlay() = 0;
	virtual void grabOverlay(Graphics::Surface &surface) = 0;
	virtual void copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) = 0;
	virtual int16 getOverlayHeight() = 0;
	virtual int16 getOverlayWidth() = 0;
	// The usable overlay; the size is also stored through the pointers that are not null.
	virtual Common::Rect getOverlayArea(int16 *width = nullptr, int16 *height = nullptr);

	// Cursor.

	// Returns the previous visibility.
	virtual bool showMouse(bool visible) = 0;
	// The picture is copied before the call returns; mask has one byte a pixel; a null
	// format means 8-bit palette pixels; null pixels of size 0 remove the picture.
	virtual void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                            const Graphics::PixelFormat *format = nullptr, const byte *mask = nullptr,
	                            frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16) = 0;
	virtual void setCursorPalette(const byte * /*colors*/, uint /*start*/, uint /*num*/) {}
	virtual bool lockMouse(bool /*lock*/) { return false; }
	virtual void warpMouse(int x, int y) = 0;

	// Events and time.

	// Milliseconds; 0 means unknown.
	virtual uint getDoubleClickTime() const { return 0; }
	// Milliseconds since start.
	virtual uint32 getMillis(bool skipRecord = false) = 0;
	virtual void delayMillis(uint msecs) = 0;
	virtual void getTimeAndDate(TimeDate &td, bool skipRecord = false) const = 0;
	virtual Common::TimerManager *getTimerManager() { return _timerManager; }
	virtual Common::HardwareInputSet *getHardwareInputSet() { return nullptr; }
	// The backend's own default bindings (a new object the keymapper owns), or null.
	virtual Common::KeymapperDefaultBindings *getKeymapperDefaultBindings() { return nullptr; }
	virtual Common::KeymapArray getGlobalKeymaps() { return Common::KeymapArray(); }
	// Reserved; nothing calls it yet.
	virtual void *getReservedInterface() { return nullptr; }

	// Mutexes, audio and life.
	virtual Common::MutexInternal *createMutex() = 0;
	virtual Audio::Mixer *getMixer() = 0;
	// Ends the program normally.
	virtual void quit() = 0;
	// The last step of every fatal error: ends the process with exit status 1. Not marked
	// noreturn, so that error's own exit stays in place should an override return.
	virtual void fatalError();
	virtual void setWindowCaption(const Common::U32String & /*caption*/) {}
	virtual void displayMessageOnOSD(const Common::U32String &msg) = 0;
	// Null removes the icon.
	virtual void displayActivityIconOnOSD(const Graphics::Surface *icon) = 0;

	// Managers.
	virtual Common::SaveFileManager *getSavefileManager() { return _savefileManager; }
	virtual Common::TextToSpeechManager *getTextToSpeechManager() { return _textToSpeechManager; }
	virtual Common::PrintingManager *getPrintingManager() { return _printingManager; }
	virtual Common::OptionalManager *getOptionalManager() { return _optionalManager; }

	// Files and configuration.
	virtual FilesystemFactory *getFilesystemFactory();
	virtual void addSysArchivesToSearchSet(Common::SearchSet &s, int priority = 0);
	virtual Common::SeekableReadStream *createConfigReadStream();
	virtual Common::WriteStream *createConfigWriteStream();
	virtual Common::Path getDefaultConfigFileName();
	// Empty: no log file.
	virtual Common::Path getDefaultLogFileName() { return Common::Path(); }
	// The folder font cache files are written to and read from; empty: none are written.
	virtual Common::Path getFontCacheFolder() { return Common::Path(); }
	virtual void registerBackendDefaults(const Common::String & /*target*/) {}
	// Null: the options dialogs have no "Backend" tab.
	virtual GUI::OptionsContainerWidget *createBackendOptionsWidget(GUI::GuiObject * /*boss*/,
	                                                                const Common::String & /*name*/,
	                                                                const Common::String & /*target*/) const {
		return nullptr;
	}
	// (title, image archive, markdown text) triples ended by a null title, or null.
	virtual const char *const *getBackendHelpPages() const { return nullptr; }
	virtual void applyBackendOptions() {}

	// Logging.
	virtual void logMessage(LogMessageType::Type type, const char *message) = 0;
	// Blocks until the user has seen the message.
	virtual void messageBox(LogMessageType::Type /*type*/, const char * /*message*/) {}
	virtual bool displayLogFile() { return false; }

	// Clipboard.
	virtual bool hasTextInClipboard() { return !_clipboard.empty(); }
	virtual Common::U32String getTextFromClipboard() { return _clipboard; }
	virtual bool setTextInClipboard(const Common::U32String &text) {
		_clipboard = text;
		return true;
	}

	// URLs, language, network.
	virtual bool openUrl(const Common::String & /*url*/) { return false; }
	// A locale code such as "en_US".
	virtual Common::String getSystemLanguage() const;
	virtual bool isConnectionLimited();

	// Stops the threads, tears the system object down and deletes it; g_system is null afterwards.
	void destroy();

	Common::EventManager *getEventManager() { return _eventManager; }
	AudioCDManager *getAudioCDManager() { return _audiocdManager; }

	// Set by initBackend, cleared by destroy: before it, nothing may rely on the backend's mutexes.
	bool isBackendInitialized() const { return _isInitialized; }

protected:
	// Filled by the backend while it initialises, deleted by the base destructor.
	AudioCDManager *_audiocdManager;
	Common::EventManager *_eventManager;
	Common::TimerManager *_timerManager;
	Common::SaveFileManager *_savefileManager;
	Common::TextToSpeechManager *_textToSpeechManager;
	FilesystemFactory *_fsFactory;
	Common::PrintingManager *_printingManager;
	Common::OptionalManager *_optionalManager;
	bool _isInitialized;

private:
	Common::U32String _clipboard;
};

// The system object; null before the backend creates it and after OSystem::destroy.
extern OSystem *g_system;

#endif
