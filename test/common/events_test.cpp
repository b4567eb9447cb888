/*
 * Checks the event dispatcher and the key-repeat source with small fakes. A queue source hands out
 * prepared events, mappers may replace them, and observers write what reaches them into a shared
 * log whose order is then compared. The fakes also count polls, mapped events and deletions, which
 * shows what the dispatcher skipped and what it owned. Sources, mappers and observers registered
 * without auto-free are declared in the test and stay its property. The key-repeat tests poll the
 * source directly, with a clock set by hand.
 */
#include "common/events.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Only the type and key code are set; the other fields rely on a new event being all zero.
Common::Event makeEvent(Common::EventType type, Common::KeyCode key = Common::KEYCODE_INVALID) {
	Common::Event ev;
	ev.type = type;
	ev.kbd.keycode = key;
	return ev;
}

// First-in, first-out source of prepared events. The optional counter goes up when the source is
// destroyed and must outlive it.
class QueueSource : public Common::EventSource {
public:
	explicit QueueSource(bool mappable = true, int *deleted = nullptr) : _mappable(mappable), _deleted(deleted) {}
	~QueueSource() override {
		if (_deleted)
			++*_deleted;
	}
	void push(const Common::Event &ev) { _queue.push_back(ev); }
	bool pollEvent(Common::Event &ev) override {
		// Empty polls count too, so zero means the source was never asked.
		++polls;
		if (_queue.empty())
			return false;
		ev = _queue.front();
		_queue.pop_front();
		return true;
	}
	bool mayBeMapped() const override { return _mappable; }
	int polls = 0;

private:
	std::deque<Common::Event> _queue;
	bool _mappable;
	int *_deleted;
};

// Records what it sees in a shared log under its name.
class RecordingObserver : public Common::EventObserver {
public:
	// The log is held by reference, so it must outlive the observer; several observers share one
	// log to show their relative order.
	RecordingObserver(std::vector<std::string> &log, const char *name, bool consume = false, int *deleted = nullptr)
	    : _log(log), _name(name), _consume(consume), _deleted(deleted) {}
	~RecordingObserver() override {
		if (_deleted)
			++*_deleted;
	}
	bool notifyEvent(const Common::Event &ev) override {
		// The log holds the number of the event type, such as 3 for a mouse move. It is written
		// before the consume answer, so a consuming observer still shows up.
		_log.push_back(_name + ":" + std::to_string(ev.type));
		return _consume;
	}
	void onPoll() override { _log.push_back(_name + ":poll"); }

private:
	std::vector<std::string> &_log;
	std::string _name;
	bool _consume;
	int *_deleted;
};

// Maps the key-down of one key to the given events; leaves every other event alone.
class KeyMapper : public Common::EventMapper {
public:
	KeyMapper(Common::KeyCode key, std::vector<Common::Event> out, int *deleted = nullptr)
	    : _key(key), _out(out), _deleted(deleted) {}
	~KeyMapper() override {
		if (_deleted)
			++*_deleted;
	}
	bool mapEvent(const Common::Event &ev, Common::List<Common::Event> &mapped) override {
		++seen;
		// Each mapper must be handed an empty list, not the output of an earlier one.
		EXPECT_TRUE(mapped.empty());
		if (ev.type != Common::EVENT_KEYDOWN || ev.kbd.keycode != _key)
			return false;
		for (const Common::Event &e : _out)
			mapped.push_back(e);
		// True with nothing added to the list means the event is swallowed.
		return true;
	}
	int seen = 0;

private:
	Common::KeyCode _key;
	std::vector<Common::Event> _out;
	int *_deleted;
};

Common::Event action(Common::EventType type, uint32 id) {
	Common::Event ev = makeEvent(type);
	ev.customType = id;
	return ev;
}

} // namespace

TEST(EventDispatcher, ObserversGetEventsByDescendingPriorityThenRegistration) {
	std::vector<std::string> log;
	RecordingObserver first(log, "first"), second(log, "second"), high(log, "high"), low(log, "low");
	QueueSource source;
	source.push(makeEvent(Common::EVENT_MOUSEMOVE));

	Common::EventDispatcher dispatcher;
	dispatcher.registerSource(&source, false);
	dispatcher.registerObserver(&first, 10, false);
	dispatcher.registerObserver(&second, 10, false);
	dispatcher.registerObserver(&high, 20, false);
	dispatcher.registerObserver(&low, 0, false);
	dispatcher.dispatch();

	EXPECT_THAT(log, ElementsAre("high:3", "first:3", "second:3", "low:3"));
}

TEST(EventDispatcher, ConsumingObserverHidesEventsOnlyFromLaterObservers) {
	std::vector<std::string> log;
	RecordingObserver before(log, "before"), eater(log, "eater", true), after(log, "after");
	Common::EventDispatcher dispatcher;
	// Registered in the reverse of priority order, so the log order can only come from the
	// priorities.
	dispatcher.registerObserver(&after, 1, false);
	dispatcher.registerObserver(&eater, 5, false);
	dispatcher.registerObserver(&before, 9, false);

	// deliverEvent needs no source here; the event goes to the observers directly.
	dispatcher.deliverEvent(makeEvent(Common::EVENT_KEYDOWN));
	dispatcher.deliverEvent(makeEvent(Common::EVENT_KEYUP));

	EXPECT_THAT(log, ElementsAre("before:1", "eater:1", "before:2", "eater:2"));
}

TEST(EventDispatcher, OnPollReachesOnlyObserversThatAskedForItOncePerPass) {
	std::vector<std::string> log;
	RecordingObserver polled(log, "polled"), quiet(log, "quiet");
	Common::EventDispatcher dispatcher;
	// The last argument asks for onPoll. The quiet observer has the higher priority but did not
	// ask, so it must log nothing.
	dispatcher.registerObserver(&quiet, 5, false, false);
	dispatcher.registerObserver(&polled, 1, false, true);

	dispatcher.dispatch();
	dispatcher.dispatch();

	EXPECT_THAT(log, ElementsAre("polled:poll", "polled:poll"));
}

TEST(EventDispatcher, MapperRules) {
	const Common::Event start = action(Common::EVENT_CUSTOM_ENGINE_ACTION_START, 7);
	const Common::Event end = action(Common::EVENT_CUSTOM_ENGINE_ACTION_END, 7);
	const Common::Event backend = action(Common::EVENT_CUSTOM_BACKEND_ACTION_START, 3);

	std::vector<std::string> log;
	RecordingObserver obs(log, "obs");
	QueueSource source;
	Common::EventDispatcher dispatcher;
	dispatcher.registerSource(&source, false);
	dispatcher.registerObserver(&obs, 0, false);

	KeyMapper swallow(Common::KEYCODE_s, {});        // maps to nothing: the event vanishes
	KeyMapper twoA(Common::KEYCODE_a, {start, end}); // both outputs, in list order
	KeyMapper secondA(Common::KEYCODE_a, {backend}); // a later mapper still sees the event
	dispatcher.registerMapper(&swallow, false);
	dispatcher.registerMapper(&twoA, false);
	dispatcher.registerMapper(&secondA, false);

	source.push(makeEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_s));
	source.push(makeEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_a));
	source.push(makeEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_x)); // nobody maps it
	dispatcher.dispatch();

	// The s key vanishes. The a key becomes 20 and 21 from one mapper and 18 from the next, and
	// its own key-down is not delivered. The x key passes through as 1.
	EXPECT_THAT(log, ElementsAre("obs:20", "obs:21", "obs:18", "obs:1"));
	// Three source events give three calls per mapper: handling by an earlier mapper does not stop
	// a later one, and mapped events are not mapped again.
	EXPECT_EQ(3, swallow.seen);
	EXPECT_EQ(3, secondA.seen);
}

TEST(EventDispatcher, UnmappableSourceBypassesMappersAndMayCarryActions) {
	std::vector<std::string> log;
	RecordingObserver obs(log, "obs");
	QueueSource source(false);
	source.push(action(Common::EVENT_CUSTOM_BACKEND_ACTION_START, 1));
	source.push(makeEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_s));
	KeyMapper swallow(Common::KEYCODE_s, {});

	Common::EventDispatcher dispatcher;
	dispatcher.registerSource(&source, false);
	dispatcher.registerMapper(&swallow, false);
	dispatcher.registerObserver(&obs, 0, false);
	dispatcher.dispatch();

	// The key-down arrives although a mapper would swallow it, and the custom action is accepted
	// because this source is not mappable.
	EXPECT_THAT(log, ElementsAre("obs:18", "obs:1"));
	EXPECT_EQ(0, swallow.seen);
}

TEST(EventDispatcherDeathTest, MappableSourceProducingCustomActionIsAProgrammingError) {
	struct Case {
		Common::EventType type;
		const char *assertion;
	};
	const Case cases[] = {
	    {Common::EVENT_CUSTOM_BACKEND_ACTION_START, "event.type != EVENT_CUSTOM_BACKEND_ACTION_START"},
	    {Common::EVENT_CUSTOM_BACKEND_ACTION_END, "event.type != EVENT_CUSTOM_BACKEND_ACTION_END"},
	    {Common::EVENT_CUSTOM_ENGINE_ACTION_START, "event.type != EVENT_CUSTOM_ENGINE_ACTION_START"},
	    {Common::EVENT_CUSTOM_ENGINE_ACTION_END, "event.type != EVENT_CUSTOM_ENGINE_ACTION_END"},
	};
	for (const Case &c : cases) {
		// The statement runs in a child process, so everything it needs is built inside it and the
		// abort leaves the test running. The assertion text is matched as a regular expression.
		EXPECT_DEATH(
		    {
			    QueueSource source;
			    source.push(action(c.type, 1));
			    Common::EventDispatcher dispatcher;
			    dispatcher.registerSource(&source, false);
			    dispatcher.dispatch();
		    },
		    c.assertion);
	}
}

TEST(EventDispatcher, IgnoredSourcesAreNotPolledAndDrainingDropsEvents) {
	std::vector<std::string> log;
	RecordingObserver obs(log, "obs");
	QueueSource ignored, live;
	ignored.push(makeEvent(Common::EVENT_KEYDOWN));
	live.push(makeEvent(Common::EVENT_KEYUP));

	Common::EventDispatcher dispatcher;
	dispatcher.registerSource(&ignored, false);
	dispatcher.registerObserver(&obs, 0, false);
	// The setting applies to sources registered at this moment, so the order of these calls
	// matters.
	dispatcher.setSourcesIgnored(true);
	dispatcher.registerSource(&live, false); // registered later: not ignored
	dispatcher.dispatch();
	dispatcher.drainSources();
	// Still zero after both a dispatch and a drain: draining skips ignored sources as well.
	EXPECT_EQ(0, ignored.polls);
	EXPECT_THAT(log, ElementsAre("obs:2"));

	dispatcher.setSourcesIgnored(false);
	// The source is polled again now, but its waiting key-down is thrown away, leaving nothing for
	// the dispatch.
	dispatcher.drainSources();
	dispatcher.dispatch();
	EXPECT_THAT(log, ElementsAre("obs:2")); // the drained event never arrives
}

TEST(EventDispatcher, AutoFreeEntriesAreDeletedOnUnregisterAndDestruction) {
	int deleted = 0;
	std::vector<std::string> log;
	// Declared outside the dispatcher's scope so that it outlives it.
	QueueSource borrowedSource;
	{
		Common::EventDispatcher dispatcher;
		QueueSource *source = new QueueSource(true, &deleted);
		dispatcher.registerSource(source, true);
		dispatcher.registerSource(&borrowedSource, false);
		dispatcher.registerMapper(new KeyMapper(Common::KEYCODE_a, {}, &deleted), true);
		dispatcher.registerObserver(new RecordingObserver(log, "o", false, &deleted), 0, true);
		RecordingObserver *dropped = new RecordingObserver(log, "d", false, &deleted);
		dispatcher.registerObserver(dropped, 0, true);

		// Unregistering an auto-free observer deletes it at once, so the pointer must not be used
		// afterwards.
		dispatcher.unregisterObserver(dropped);
		EXPECT_EQ(1, deleted);
		dispatcher.unregisterSource(&borrowedSource); // not owned: left alone
		dispatcher.unregisterSource(nullptr);         // unknown: ignored
		EXPECT_EQ(1, deleted);
	}
	// One deletion came from unregistering; the dispatcher's destructor adds the source, the
	// mapper and the remaining observer.
	EXPECT_EQ(4, deleted);
}

TEST(KeyRepeat, HeldKeyRepeatsAfter400ThenEvery100Milliseconds) {
	TestSupport::LogCapture capture;
	TestSupport::TestSystem &sys = capture.system();
	// Time moves only when the test sets it, so the key-down below happens at exactly 1000.
	sys.setMillis(1000);

	QueueSource source;
	Common::EventSource *repeat = Common::createKeyRepeatSource(&source);
	ASSERT_NE(nullptr, repeat);
	EXPECT_EQ(nullptr, Common::createKeyRepeatSource(nullptr));

	Common::Event ev;
	Common::Event down = makeEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_a);
	down.kbd.ascii = 'a';
	down.kbd.flags = Common::KBD_SHIFT;
	source.push(down);
	ASSERT_TRUE(repeat->pollEvent(ev));
	EXPECT_FALSE(ev.kbdRepeat);

	// Times after the key-down at which a poll produces a repeat.
	std::vector<uint32> repeats;
	// Polling every 10 milliseconds finds each repeat at its due time. The loop ends at 650,
	// before the next one at 700.
	for (uint32 t = 0; t <= 650; t += 10) {
		sys.setMillis(1000 + t);
		if (t == 450)
			source.push(makeEvent(Common::EVENT_KEYUP, Common::KEYCODE_b)); // another key: no effect
		// At 450 the poll returns the other key's key-up, which is not a repeat and so is not
		// counted.
		if (repeat->pollEvent(ev) && ev.kbdRepeat) {
			EXPECT_EQ(Common::EVENT_KEYDOWN, ev.type);
			// A repeat carries the character and modifier flags of the original key-down, not only
			// its key code.
			EXPECT_EQ(Common::KeyState(Common::KEYCODE_a, 'a', Common::KBD_SHIFT), ev.kbd);
			repeats.push_back(t);
		}
	}
	EXPECT_THAT(repeats, ElementsAre(400, 500, 600));

	// Events of the wrapped source come first; the key-up of the held key ends the repeat.
	sys.setMillis(5000);
	// A repeat has been due since 1700, yet the waiting mouse move must be returned first; the
	// overdue repeat follows on the next poll.
	source.push(makeEvent(Common::EVENT_MOUSEMOVE));
	ASSERT_TRUE(repeat->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_MOUSEMOVE, ev.type);
	ASSERT_TRUE(repeat->pollEvent(ev));
	EXPECT_TRUE(ev.kbdRepeat);
	source.push(makeEvent(Common::EVENT_KEYUP, Common::KEYCODE_a));
	ASSERT_TRUE(repeat->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_KEYUP, ev.type);
	// Far past any due time, so an empty answer shows that the key-up ended the repeat.
	sys.setMillis(9000);
	EXPECT_FALSE(repeat->pollEvent(ev));

	delete repeat; // the wrapped source is not owned
	// Polling the source after the wrapper is gone shows that it is still alive, with its queue
	// used up.
	EXPECT_FALSE(source.pollEvent(ev));
}

TEST(KeyRepeat, WrapperAnswersMayBeMappedOfItsSource) {
	QueueSource mappable(true), unmappable(false);
	Common::EventSource *a = Common::createKeyRepeatSource(&mappable);
	Common::EventSource *b = Common::createKeyRepeatSource(&unmappable);
	EXPECT_TRUE(a->mayBeMapped());
	EXPECT_FALSE(b->mayBeMapped());
	// The caller owns the wrappers and must delete them; the sources are locals.
	delete a;
	delete b;
}

TEST(Events, IsMouseEvent) {
	std::vector<int> mouse;
	// Going through the numbers 0 to 40 also shows which types are not mouse events, so
	// renumbering the types changes the expected list.
	for (int type = 0; type <= 40; ++type) {
		Common::Event ev = makeEvent((Common::EventType)type);
		if (Common::isMouseEvent(ev))
			mouse.push_back(type);
	}
	EXPECT_THAT(mouse, ElementsAre(3, 4, 5, 6, 7, 8, 9, 13, 14, 30, 31, 32, 33));
}

TEST(Events, NewEventIsAllZero) {
	Common::Event ev;
	EXPECT_EQ(Common::EVENT_INVALID, ev.type);
	EXPECT_FALSE(ev.kbdRepeat);
	EXPECT_EQ(Common::KeyState(), ev.kbd);
	EXPECT_EQ(Common::Point(0, 0), ev.mouse);
	EXPECT_EQ(0u, ev.customType);
	EXPECT_TRUE(ev.path.empty());
}
