#ifndef COMMON_SYSTEM_H
#define COMMON_SYSTEM_H

#include "common/noncopyable.h"
#include "common/textconsole.h"
#include "common/types.h"

namespace Common {
class EventManager;
class MutexInternal;
class PrintingManager;
class SaveFileManager;
class TextToSpeechManager;
class TimerManager;
} // namespace Common

class AudioCDManager;
class FilesystemFactory;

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

// The one interface between the portable program and the platform.
class OSystem : Common::NonCopyable {
protected:
	OSystem();
	virtual ~OSystem();

public:
	virtual void init() {}
	virtual void initBackend();

	// Tears the system object down and deletes it.
	void destroy();

	virtual uint32 getMillis(bool skipRecord = false) = 0;
	virtual void delayMillis(uint msecs) = 0;
	virtual void getTimeAndDate(TimeDate &td, bool skipRecord = false) const = 0;
	virtual Common::TimerManager *getTimerManager();

	virtual Common::MutexInternal *createMutex() = 0;
	// Ends the program normally.
	virtual void quit() = 0;
	// The last step of every fatal error: ends the process with exit status 1. Not marked
	// noreturn, so that error's own exit stays in place should an override return.
	virtual void fatalError();

	virtual Common::SaveFileManager *getSavefileManager();

	virtual void logMessage(LogMessageType::Type type, const char *message) = 0;
	virtual void messageBox(LogMessageType::Type, const char *) {}

	Common::EventManager *getEventManager() { return _eventManager; }
	AudioCDManager *getAudioCDManager() { return _audiocdManager; }

protected:
	AudioCDManager *_audiocdManager;
	Common::EventManager *_eventManager;
	Common::TimerManager *_timerManager;
	Common::SaveFileManager *_savefileManager;
	Common::TextToSpeechManager *_textToSpeechManager;
	FilesystemFactory *_fsFactory;
	Common::PrintingManager *_printingManager;
	void *_unusedManager;

private:
	bool _isInitialized;
};

// The system object; null before the backend creates it and after OSystem::destroy.
extern OSystem *g_system;

#endif
