/*
 * Gives the system interface its base behaviour: a manager check at start-up, mode lookup by name,
 * plain defaults and the teardown. The constructor leaves the manager pointers null; a backend
 * fills them and then calls initBackend, which raises the initialized flag once the required ones
 * exist. destroy stops the threads, clears the flag and g_system, and deletes the object, whose
 * destructor deletes the managers.
 */
#include "common/system.h"

#include "audio/audiocd.h"
#include "common/alloc.h"
#include "common/encoding.h"
#include "common/events.h"
#include "common/fs-factory.h"
#include "common/printman.h"
#include "common/savefile.h"
#include "common/str.h"
#include "common/text-to-speech.h"
#include "common/timer.h"

#include <cstdio>
#include <unistd.h>

OSystem *g_system = nullptr;

static const OSystem::GraphicsMode kNoGraphicsModes[] = {{"NONE", "Normal", 0}, {nullptr, nullptr, 0}};

OSystem::OSystem()
    : _audiocdManager(nullptr), _eventManager(nullptr), _timerManager(nullptr), _savefileManager(nullptr),
      _textToSpeechManager(nullptr), _fsFactory(nullptr), _printingManager(nullptr), _optionalManager(nullptr),
      _isInitialized(false) {
	Common::installAllocationFailureHandler();
}

OSystem::~OSystem() {
	// Whatever manager the backend left installed goes with the object.
	delete _audiocdManager;
	// Nulled at once, so a getter called while a later manager is being destroyed returns null
	// instead of a dangling pointer.
	_audiocdManager = nullptr;
	delete _eventManager;
	_eventManager = nullptr;
	delete _timerManager;
	_timerManager = nullptr;
	delete _printingManager;
	_printingManager = nullptr;
	delete _textToSpeechManager;
	_textToSpeechManager = nullptr;
	delete _savefileManager;
	_savefileManager = nullptr;
	delete _fsFactory;
	_fsFactory = nullptr;
	delete _optionalManager;
	_optionalManager = nullptr;
}

void OSystem::initBackend() {
	if (!_audiocdManager)
		error("Backend failed to instantiate audio CD manager");
	if (!_eventManager)
		error("Backend failed to instantiate event manager");
	// Asked through the virtual getter, so a backend that overrides it passes without filling
	// _timerManager.
	if (!getTimerManager())
		error("Backend failed to instantiate timer manager");
	if (!_savefileManager)
		error("Backend failed to instantiate savefile manager");
	_isInitialized = true;
}

const OSystem::GraphicsMode *OSystem::getSupportedGraphicsModes() const {
	return kNoGraphicsModes;
}

const OSystem::GraphicsMode *OSystem::getSupportedStretchModes() const {
	return kNoGraphicsModes;
}

// The id of the row of that name (any case) in a list, or false.
static bool findMode(const OSystem::GraphicsMode *modes, const char *name, int &id) {
	// A null list counts as empty; id is written only on a match.
	for (const OSystem::GraphicsMode *mode = modes; mode && mode->name; ++mode) {
		if (!Common::stricmp(mode->name, name)) {
			id = mode->id;
			return true;
		}
	}
	return false;
}

bool OSystem::setGraphicsMode(const char *name) {
	if (!name)
		return false;
	if (!Common::stricmp(name, "normal") || !Common::stricmp(name, "default"))
		return setGraphicsMode(getDefaultGraphicsMode(), 0);
	int id;
	// With the base list, "none" matches the row "NONE" and gives id 0, which the base setter
	// accepts; "2x" matches nothing and gives false.
	if (findMode(getSupportedGraphicsModes(), name, id))
		return setGraphicsMode(id, 0);
	return false;
}

bool OSystem::setStretchMode(const char *name) {
	if (!name)
		return false;
	if (!Common::stricmp(name, "default"))
		return setStretchMode(getDefaultStretchMode());
	int id;
	// The base setter refuses every mode, so even a name found here gives false unless a backend
	// overrides it.
	if (findMode(getSupportedStretchModes(), name, id))
		return setStretchMode(id);
	return false;
}

Common::Rect OSystem::getOverlayArea(int16 *width, int16 *height) {
	int16 w = getOverlayWidth();
	int16 h = getOverlayHeight();
	if (width)
		*width = w;
	if (height)
		*height = h;
	return Common::Rect(w, h);
}

void OSystem::fatalError() {
	// Not through quit: a backend's quit may end the process with status 0.
	fflush(nullptr);
	// _exit flushes no stdio buffers and runs no exit handlers or static destructors, hence the
	// flush before it.
	_exit(1);
}

FilesystemFactory *OSystem::getFilesystemFactory() {
	assert(_fsFactory);
	return _fsFactory;
}

Common::Path OSystem::getDefaultConfigFileName() {
	return Common::Path("vantrel.ini");
}

Common::String OSystem::getSystemLanguage() const {
	return "en_US";
}

bool OSystem::isConnectionLimited() {
	warning("OSystem::isConnectionLimited(): not limited by default");
	return false;
}

void OSystem::destroy() {
	// The audio and timer threads read the object and its managers.
	stopThreads();
	_isInitialized = false;
	Common::releaseCodePageTables();
	// Output during the teardown must not reach a half-destroyed object.
	if (g_system == this)
		g_system = nullptr;
	// The object must have come from new, and no member may be touched after this.
	delete this;
}
