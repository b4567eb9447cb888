#ifndef GRAPHICS_OSD_MESSAGE_QUEUE_H
#define GRAPHICS_OSD_MESSAGE_QUEUE_H

#include "common/events.h"
#include "common/list.h"
#include "common/mutex.h"
#include "common/singleton.h"
#include "common/ustr.h"

namespace Graphics {
struct Surface;
}

namespace Common {

// Messages and activity icons queued from any thread, handed to the platform one at a time
// and at least a second apart from the main thread's event dispatch.
class OSDMessageQueue : public Singleton<OSDMessageQueue>, public EventSource {
public:
	OSDMessageQueue();
	~OSDMessageQueue() override;

	// Lets every dispatch pass of the system's event manager run the pacing step.
	void registerEventSource();

	void addMessage(const U32String &msg);
	// Queues a private copy of the image; null queues an entry that is dropped in its turn.
	void addImage(const Graphics::Surface *surface);

	// The pacing step; it never produces an event.
	bool pollEvent(Event &event) override;

private:
	struct OSDQueueEntry {
		U32String *text;          // owned, or null
		Graphics::Surface *image; // owned, or null

		OSDQueueEntry() : text(nullptr), image(nullptr) {}
	};

	static void deleteEntry(OSDQueueEntry *entry);

	Mutex _mutex;
	List<OSDQueueEntry *> _messages;
	uint32 _lastUpdate;
	bool _imageActive;
};

} // namespace Common

#endif
