/*
 * Gives tests a system whose clock, date, log and shared settings are held in memory. One mutex
 * guards these and the quit count, so other threads may call in; it is not recursive, so a method
 * holding it must not call another that locks. For the settings file both create methods first ask
 * defaultSettingsShared: true uses the text held here, false passes the request on to OSystem.
 * Written text arrives only when its write stream is destroyed, so the system must outlive that
 * stream.
 */
#include "support/test_system.h"

#include "common/memstream.h"
#include "common/mutex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace TestSupport {

namespace {

// A thread may lock again while it holds the mutex, and must unlock once for each lock.
class RecursiveMutex : public Common::MutexInternal {
public:
	bool lock() override {
		_mutex.lock();
		return true;
	}
	bool unlock() override {
		_mutex.unlock();
		return true;
	}

private:
	std::recursive_mutex _mutex;
};

// Taken before main, before any test can move the current folder.
std::filesystem::path currentFolder() {
	// With an error code a failure does not throw, which before main would end the program. The
	// empty path returned instead makes defaultSettingsShared answer false.
	std::error_code error;
	std::filesystem::path folder = std::filesystem::current_path(error);
	return error ? std::filesystem::path() : folder;
}
const std::filesystem::path g_startFolder = currentFolder();

// Committed when the stream closes, as a file is.
class SettingsWriteStream : public Common::MemoryWriteStreamDynamic {
public:
	explicit SettingsWriteStream(TestSystem &owner) : MemoryWriteStreamDynamic(DisposeAfterUse::YES), _owner(owner) {}
	~SettingsWriteStream() override {
		// A stream in error stores nothing, so the earlier settings stay. An empty one stores an
		// empty text, which still counts as written.
		if (!err())
			_owner.storeSettings(size() ? std::string((const char *)getData(), (size_t)size()) : std::string());
	}

private:
	TestSystem &_owner;
};

} // namespace

void (*TestSystem::reportSharedSettings)(const std::string &message) = nullptr;

TestSystem::TestSystem()
    : _millis(0), _width(320), _height(200), _overlayVisible(false), _mouseVisible(false), _timeDate(), _quitCount(0) {
	// It stands for a backend that is up: its mutexes may be used from any thread.
	_isInitialized = true;
	// A fixed, plausible date: Saturday 2 January 2021, 03:04:05.
	_timeDate.tm_sec = 5;
	_timeDate.tm_min = 4;
	_timeDate.tm_hour = 3;
	_timeDate.tm_mday = 2;
	// Months count from 0 and years from 1900, so 0 and 121 give January 2021.
	_timeDate.tm_mon = 0;
	_timeDate.tm_year = 121;
	_timeDate.tm_wday = 6;
}

TestSystem::~TestSystem() {}

uint32 TestSystem::getMillis(bool) {
	std::lock_guard<std::mutex> guard(_lock);
	return _millis;
}

void TestSystem::delayMillis(uint msecs) {
	advanceMillis(msecs);
}

void TestSystem::setMillis(uint32 millis) {
	std::lock_guard<std::mutex> guard(_lock);
	_millis = millis;
}

void TestSystem::advanceMillis(uint32 millis) {
	std::lock_guard<std::mutex> guard(_lock);
	// Wraps as 32-bit arithmetic does: 4294967290 advanced by 10 gives 4.
	_millis += millis;
}

void TestSystem::getTimeAndDate(TimeDate &td, bool) const {
	std::lock_guard<std::mutex> guard(_lock);
	td = _timeDate;
}

void TestSystem::setTimeAndDate(const TimeDate &td) {
	std::lock_guard<std::mutex> guard(_lock);
	_timeDate = td;
}

Common::MutexInternal *newRecursiveMutex() {
	return new RecursiveMutex();
}

Common::MutexInternal *TestSystem::createMutex() {
	return newRecursiveMutex();
}

Graphics::PixelFormat TestSystem::getScreenFormat() const {
	return Graphics::PixelFormat::createFormatCLUT8();
}

Common::List<Graphics::PixelFormat> TestSystem::getSupportedFormats() const {
	Common::List<Graphics::PixelFormat> formats;
	formats.push_back(Graphics::PixelFormat::createFormatCLUT8());
	return formats;
}

// The format is ignored, so the screen stays 8-bit; the sizes must fit an int16, at most 32767.
void TestSystem::initSize(uint width, uint height, const Graphics::PixelFormat *) {
	_width = (int16)width;
	_height = (int16)height;
}

Graphics::PixelFormat TestSystem::getOverlayFormat() const {
	return Graphics::PixelFormat::createFormatCLUT8();
}

bool TestSystem::showMouse(bool visible) {
	bool previous = _mouseVisible;
	_mouseVisible = visible;
	return previous;
}

void TestSystem::quit() {
	std::lock_guard<std::mutex> guard(_lock);
	++_quitCount;
}

int TestSystem::quitCount() const {
	std::lock_guard<std::mutex> guard(_lock);
	return _quitCount;
}

bool TestSystem::defaultSettingsShared(const char *use) {
	Common::Path name = getDefaultConfigFileName();
	if (name.empty() || g_startFolder.empty())
		return false;
	std::error_code error;
	// A relative name is resolved against the folder that is current now, so a test that has moved
	// to its own folder gets false. Normalizing lets the parents compare as text: from /work,
	// "sub/../a.ini" becomes /work/a.ini, whose parent is /work.
	std::filesystem::path file = std::filesystem::absolute(name.toString('/').c_str(), error).lexically_normal();
	if (error || file.parent_path() != g_startFolder)
		return false;
	// The flag silences only the report; the answer is true either way, and the settings stay in
	// memory.
	if (!keepSettingsInMemory && reportSharedSettings)
		reportSharedSettings(std::string("A test ") + use + " the settings file " + file.string() +
		                     " in the folder its program started in, which test programs running side by side "
		                     "share; its test system keeps the settings in memory only when keepSettingsInMemory "
		                     "is set, or the test gives the file a folder of its own");
	return true;
}

Common::SeekableReadStream *TestSystem::createConfigReadStream() {
	if (!defaultSettingsShared("reads"))
		return OSystem::createConfigReadStream();
	// Locked only after the check, so that a report callback which logs through this system does
	// not wait for its own lock.
	std::lock_guard<std::mutex> guard(_lock);
	// Null means that nothing was ever stored; a stored empty text gives an empty stream.
	if (!_hasSettings)
		return nullptr;
	// The extra byte keeps the request above zero for an empty text, as malloc(0) may answer null.
	// The stream owns this copy, so later writes do not change what it reads.
	byte *copy = (byte *)malloc(_settings.size() + 1);
	if (!copy)
		return nullptr;
	memcpy(copy, _settings.data(), _settings.size());
	return new Common::MemoryReadStream(copy, (uint32)_settings.size(), DisposeAfterUse::YES);
}

Common::WriteStream *TestSystem::createConfigWriteStream() {
	if (!defaultSettingsShared("writes"))
		return OSystem::createConfigWriteStream();
	return new SettingsWriteStream(*this);
}

std::string TestSystem::settingsInMemory() const {
	std::lock_guard<std::mutex> guard(_lock);
	return _settings;
}

void TestSystem::storeSettings(const std::string &text) {
	std::lock_guard<std::mutex> guard(_lock);
	_settings = text;
	_hasSettings = true;
}

void TestSystem::logMessage(LogMessageType::Type type, const char *message) {
	// Held through the echo, so that lines from several threads are printed in the order they are
	// kept.
	std::lock_guard<std::mutex> guard(_lock);
	_log.push_back({type, message});
	// Echoed as the real backend writes it, so that death tests see the text of an error.
	FILE *out = (type == LogMessageType::kError || type == LogMessageType::kWarning) ? stderr : stdout;
	fputs(message, out);
	// Flushed at once, since a process that aborts loses what is still buffered.
	fflush(out);
}

void TestSystem::messageBox(LogMessageType::Type type, const char *message) {
	std::lock_guard<std::mutex> guard(_lock);
	// Boxes have a list of their own and do not appear in logLines.
	_boxes.push_back({type, message});
	// Marked, so that a death test can tell whether the box was shown.
	fprintf(stderr, "[messageBox] %s", message);
	fflush(stderr);
}

std::vector<LogLine> TestSystem::logLines() const {
	// The caller gets a copy, which it can walk while other threads go on logging.
	std::lock_guard<std::mutex> guard(_lock);
	return _log;
}

std::vector<LogLine> TestSystem::messageBoxes() const {
	std::lock_guard<std::mutex> guard(_lock);
	return _boxes;
}

void TestSystem::clearLog() {
	std::lock_guard<std::mutex> guard(_lock);
	_log.clear();
	_boxes.clear();
}

} // namespace TestSupport
