#include "support/test_system.h"

#include "common/mutex.h"

#include <cstdio>

namespace TestSupport {

namespace {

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

} // namespace

TestSystem::TestSystem()
    : _millis(0), _width(320), _height(200), _overlayVisible(false), _mouseVisible(false), _timeDate(), _quitCount(0) {
	// It stands for a backend that is up: its mutexes may be used from any thread.
	_isInitialized = true;
	// A fixed, plausible date: Saturday 2 January 2021, 03:04:05.
	_timeDate.tm_sec = 5;
	_timeDate.tm_min = 4;
	_timeDate.tm_hour = 3;
	_timeDate.tm_mday = 2;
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

void TestSystem::logMessage(LogMessageType::Type type, const char *message) {
	std::lock_guard<std::mutex> guard(_lock);
	_log.push_back({type, message});
	// Echoed as the real backend writes it, so that death tests see the text of an error.
	FILE *out = (type == LogMessageType::kError || type == LogMessageType::kWarning) ? stderr : stdout;
	fputs(message, out);
	fflush(out);
}

void TestSystem::messageBox(LogMessageType::Type type, const char *message) {
	std::lock_guard<std::mutex> guard(_lock);
	_boxes.push_back({type, message});
	// Marked, so that a death test can tell whether the box was shown.
	fprintf(stderr, "[messageBox] %s", message);
	fflush(stderr);
}

std::vector<LogLine> TestSystem::logLines() const {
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
