#include "common/system.h"

#include "backends/fs/fs-factory.h"
#include "common/encoding.h"

#include <cstdio>
#include <unistd.h>

OSystem *g_system = nullptr;

OSystem::OSystem()
	: _audiocdManager(nullptr), _eventManager(nullptr), _timerManager(nullptr),
	  _savefileManager(nullptr), _textToSpeechManager(nullptr), _fsFactory(nullptr),
	  _printingManager(nullptr), _unusedManager(nullptr), _isInitialized(false) {
}

OSystem::~OSystem() {
	delete _fsFactory;
	_fsFactory = nullptr;
}

void OSystem::destroy() {
	_isInitialized = false;
	Common::releaseCodePageTables();
	// Output during the teardown must not reach a half-destroyed object.
	if (g_system == this)
		g_system = nullptr;
	delete this;
}

FilesystemFactory *OSystem::getFilesystemFactory() {
	assert(_fsFactory);
	return _fsFactory;
}

Common::TimerManager *OSystem::getTimerManager() {
	return _timerManager;
}

Common::SaveFileManager *OSystem::getSavefileManager() {
	return _savefileManager;
}

void OSystem::fatalError() {
	// Not through quit: a backend's quit may end the process with status 0.
	fflush(nullptr);
	_exit(1);
}
