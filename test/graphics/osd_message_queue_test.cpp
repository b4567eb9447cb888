#include "graphics/osd_message_queue.h"

#include "common/events.h"
#include "graphics/surface.h"
#include "support/null_event_manager.h"
#include "support/test_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Records what reaches the screen: "text:..." for messages, "icon:WxH:first pixel" for
// icons and "icon:none" for their removal.
class OSDSystem : public TestSupport::TestSystem {
public:
	OSDSystem() : _previous(g_system) { g_system = this; }
	~OSDSystem() override {
		g_system = _previous;
		_eventManager = nullptr;
	}

	void displayMessageOnOSD(const Common::U32String &msg) override {
		std::string text;
		for (uint i = 0; i < msg.size(); ++i)
			text += (char)msg[i];
		record("text:" + text);
	}
	void displayActivityIconOnOSD(const Graphics::Surface *icon) override {
		if (!icon) {
			record("icon:none");
			return;
		}
		record("icon:" + std::to_string(icon->w) + "x" + std::to_string(icon->h) + ":" +
		       std::to_string(icon->getPixel(0, 0)));
	}

	std::vector<std::string> shown() {
		std::lock_guard<std::mutex> lock(_lock);
		return _shown;
	}
	void setEventManager(Common::EventManager *manager) { _eventManager = manager; }

private:
	void record(const std::string &what) {
		std::lock_guard<std::mutex> lock(_lock);
		_shown.push_back(what);
	}

	OSystem *_previous;
	std::mutex _lock;
	std::vector<std::string> _shown;
};

void pollAt(OSDSystem &system, Common::OSDMessageQueue &queue, uint32 millis) {
	system.setMillis(millis);
	Common::Event event;
	EXPECT_FALSE(queue.pollEvent(event));
}

} // namespace

TEST(OSDMessageQueue, HandsMessagesOverAtLeastASecondApart) {
	OSDSystem system;
	Common::OSDMessageQueue queue;
	queue.addMessage(Common::U32String(U"one"));
	queue.addMessage(Common::U32String(U"two"));
	queue.addMessage(Common::U32String(U"three"));

	const struct {
		uint32 millis;
		std::vector<std::string> shown;
	} steps[] = {
	    {999, {}}, // the first hand-over waits until the clock is past a second
	    {1000, {"text:one"}},
	    {1999, {"text:one"}},
	    {2000, {"text:one", "text:two"}},
	    {2500, {"text:one", "text:two"}},
	    {3000, {"text:one", "text:two", "text:three"}},
	    {9000, {"text:one", "text:two", "text:three"}}, // a text leaves no icon to remove
	};
	for (const auto &step : steps) {
		pollAt(system, queue, step.millis);
		EXPECT_EQ(system.shown(), step.shown) << step.millis;
	}
}

TEST(OSDMessageQueue, AnIconReplacesTheMessageAndGoesTwoSecondsLater) {
	OSDSystem system;
	Common::OSDMessageQueue queue;
	queue.addMessage(Common::U32String(U"saving"));
	{
		Graphics::Surface icon;
		icon.create(3, 2, Graphics::PixelFormat::createFormatRGB565());
		icon.setPixel(0, 0, 0xF800);
		queue.addImage(&icon);
		icon.free(); // the queue keeps its own copy
	}
	pollAt(system, queue, 1000);
	pollAt(system, queue, 2000);
	EXPECT_THAT(system.shown(), ElementsAre("text:saving", "icon:3x2:63488"));
	pollAt(system, queue, 3999);
	EXPECT_EQ(system.shown().size(), 2u);
	pollAt(system, queue, 4000);
	pollAt(system, queue, 7000);
	EXPECT_THAT(system.shown(), ElementsAre("text:saving", "icon:3x2:63488", "icon:none"));
}

TEST(OSDMessageQueue, ANullImageTakesItsTurnSilently) {
	OSDSystem system;
	Common::OSDMessageQueue queue;
	queue.addImage(nullptr);
	queue.addMessage(Common::U32String(U"after"));
	pollAt(system, queue, 1000);
	EXPECT_THAT(system.shown(), IsEmpty());
	pollAt(system, queue, 1999);
	EXPECT_THAT(system.shown(), IsEmpty());
	pollAt(system, queue, 2000);
	EXPECT_THAT(system.shown(), ElementsAre("text:after"));
}

namespace {
// Reads how many strings share a heap text, through the template's protected members.
struct SharingProbe : Common::BaseString<char32_t> {
	static int owners(const Common::BaseString<char32_t> &s) {
		const int *cell = (s.*(&SharingProbe::_extern))._refCount;
		return cell ? __atomic_load_n(cell, __ATOMIC_ACQUIRE) : 1;
	}
};
} // namespace

TEST(OSDMessageQueue, EntriesLeftAtTheEndAreReleased) {
	OSDSystem system;
	// Long enough for the heap: the queue's copy shares it, and the count shows its release.
	const Common::U32String text(U"a message long enough to live on the heap");
	{
		Common::OSDMessageQueue queue;
		Graphics::Surface icon;
		icon.create(4, 4, Graphics::PixelFormat::createFormatCLUT8());
		queue.addImage(&icon);
		queue.addMessage(text);
		icon.free();
		EXPECT_EQ(SharingProbe::owners(text), 2);
	}
	EXPECT_EQ(SharingProbe::owners(text), 1);
	EXPECT_THAT(system.shown(), IsEmpty());
	// The leak checker fails the run if the destructor keeps the icon's copy.
}

// The producer runs freely on its own thread; the consumer waits for it, through a condition
// variable, only when everything queued so far has been shown, so no load can make it give up.
TEST(OSDMessageQueue, MessagesFromAnotherThreadKeepTheirOrderAndPace) {
	OSDSystem system;
	Common::OSDMessageQueue queue;
	const size_t kCount = 40;
	std::mutex lock;
	std::condition_variable queued;
	size_t produced = 0;
	std::thread producer([&] {
		for (size_t i = 0; i < kCount; ++i) {
			const std::string name = "m" + std::to_string(i);
			queue.addMessage(Common::U32String(std::u32string(name.begin(), name.end()).c_str()));
			std::lock_guard<std::mutex> guard(lock);
			++produced;
			queued.notify_one();
		}
	});

	std::vector<uint32> handOvers;
	uint32 clock = 0;
	size_t seen = 0;
	bool twoAtOnce = false;
	while (seen < kCount && !twoAtOnce) {
		{
			std::unique_lock<std::mutex> guard(lock);
			queued.wait(guard, [&] { return produced > seen; });
		}
		// A message is waiting: it is handed over within a second of the test clock.
		clock += 250;
		pollAt(system, queue, clock);
		const size_t now = system.shown().size();
		twoAtOnce = now > seen + 1;
		if (now > seen)
			handOvers.push_back(clock);
		seen = now;
	}
	producer.join();
	EXPECT_FALSE(twoAtOnce) << "two hand-overs in one poll";
	const std::vector<std::string> shown = system.shown();
	ASSERT_EQ(shown.size(), kCount);
	for (size_t i = 0; i < kCount; ++i)
		EXPECT_EQ(shown[i], "text:m" + std::to_string(i));
	ASSERT_EQ(handOvers.size(), kCount);
	for (size_t i = 1; i < handOvers.size(); ++i)
		EXPECT_EQ(handOvers[i] - handOvers[i - 1], 1000u);
}

TEST(OSDMessageQueue, RunsFromTheEventDispatchOnceRegistered) {
	OSDSystem system;
	TestSupport::NullEventManager events;
	system.setEventManager(&events);
	{
		Common::OSDMessageQueue queue;
		queue.registerEventSource();
		queue.addMessage(Common::U32String(U"hello"));
		system.setMillis(1000);
		events.getDispatcher()->dispatch();
		EXPECT_THAT(system.shown(), ElementsAre("text:hello"));
	}
	// The destroyed queue has left the dispatcher.
	system.setMillis(5000);
	events.getDispatcher()->dispatch();
	EXPECT_EQ(system.shown().size(), 1u);
}
