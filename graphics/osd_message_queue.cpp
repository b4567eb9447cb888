/*
 * Collects texts and icons under a mutex and hands them to the platform from pollEvent(), which
 * takes at most one entry from the front per call. Polling starts with registerEventSource().
 * _lastUpdate, the time of the last hand-over, governs both the gap between entries and the
 * removal of an icon.
 */
#include "graphics/osd_message_queue.h"

#include "common/system.h"
#include "graphics/surface.h"

namespace Common {

namespace {

// A message stays at least this long before the next one replaces it.
const uint32 kMinimumDelay = 1000;
// An icon disappears this long after the last hand-over when nothing follows it.
const uint32 kIconTimeout = 2000;

} // namespace

OSDMessageQueue::OSDMessageQueue() : _lastUpdate(0), _imageActive(false) {}

OSDMessageQueue::~OSDMessageQueue() {
	// Unregistered before the entries go, so that the dispatcher does not poll a queue being
	// destroyed.
	if (g_system && g_system->getEventManager())
		g_system->getEventManager()->getDispatcher()->unregisterSource(this);
	StackLock lock(_mutex);
	while (!_messages.empty()) {
		deleteEntry(_messages.front());
		_messages.pop_front();
	}
}

void OSDMessageQueue::registerEventSource() {
	g_system->getEventManager()->getDispatcher()->registerSource(this, false);
}

void OSDMessageQueue::addMessage(const U32String &msg) {
	OSDQueueEntry *entry = new OSDQueueEntry();
	entry->text = new U32String(msg);
	StackLock lock(_mutex);
	_messages.push_back(entry);
}

void OSDMessageQueue::addImage(const Graphics::Surface *surface) {
	OSDQueueEntry *entry = new OSDQueueEntry();
	if (surface) {
		entry->image = new Graphics::Surface();
		entry->image->copyFrom(*surface);
	}
	StackLock lock(_mutex);
	_messages.push_back(entry);
}

void OSDMessageQueue::deleteEntry(OSDQueueEntry *entry) {
	if (entry->image)
		entry->image->free();
	delete entry->image;
	delete entry->text;
	delete entry;
}

bool OSDMessageQueue::pollEvent(Event &) {
	StackLock lock(_mutex);
	const uint32 now = g_system->getMillis(true);
	if (_messages.empty()) {
		// Texts restart this countdown too: an icon shown at 5000 and a text at 6000 leave the
		// icon up until 8000.
		if (now - _lastUpdate >= kIconTimeout && _imageActive) {
			g_system->displayActivityIconOnOSD(nullptr);
			_imageActive = false;
		}
		return false;
	}
	// The unsigned difference survives a wrap of the clock: from 0xFFFFFF00 to 0x300 it is 0x400,
	// or 1024 ms.
	if (now - _lastUpdate >= kMinimumDelay) {
		OSDQueueEntry *entry = _messages.front();
		_messages.pop_front();
		_lastUpdate = now;
		if (entry->image) {
			g_system->displayActivityIconOnOSD(entry->image);
			_imageActive = true;
		} else if (entry->text) {
			g_system->displayMessageOnOSD(*entry->text);
		}
		deleteEntry(entry);
	}
	return false;
}

} // namespace Common
