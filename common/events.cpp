/*
 * Moves input events from the registered sources through the mappers to the observers, and adds
 * key repeat to a source that lacks it. A dispatch pass first polls the observers that asked for
 * it, then empties the sources in registration order. Mapped or unmapped, an event ends in
 * deliverEvent, which offers it down the observer list until one consumes it. The repeat wrapper
 * is itself a source, so its synthetic key-downs take the same path.
 */
#include "common/events.h"

#include "common/system.h"

namespace Common {

bool isMouseEvent(const Event &event) {
	switch (event.type) {
		case EVENT_MOUSEMOVE:
		case EVENT_LBUTTONDOWN:
		case EVENT_LBUTTONUP:
		case EVENT_RBUTTONDOWN:
		case EVENT_RBUTTONUP:
		case EVENT_WHEELUP:
		case EVENT_WHEELDOWN:
		case EVENT_MBUTTONDOWN:
		case EVENT_MBUTTONUP:
		case EVENT_X1BUTTONDOWN:
		case EVENT_X1BUTTONUP:
		case EVENT_X2BUTTONDOWN:
		case EVENT_X2BUTTONUP:
			return true;
		default:
			return false;
	}
}

// Drops the first entry holding object, deleting the object when the entry owns it.
template<class EntryT, class ObjectT>
static void removeEntry(List<EntryT> &list, ObjectT *object, ObjectT *EntryT::*member) {
	for (typename List<EntryT>::iterator i = list.begin(); i != list.end(); ++i) {
		// The member pointer lets one function serve the mapper, source and observer lists.
		if ((*i).*member == object) {
			if (i->autoFree)
				delete object;
			// Erasing invalidates the iterator, so the loop must end here; a further entry for the
			// same object would stay in the list.
			list.erase(i);
			return;
		}
	}
}

EventDispatcher::EventDispatcher() {}

EventDispatcher::~EventDispatcher() {
	for (List<MapperEntry>::iterator i = _mappers.begin(); i != _mappers.end(); ++i) {
		if (i->autoFree)
			delete i->mapper;
	}
	for (List<SourceEntry>::iterator i = _sources.begin(); i != _sources.end(); ++i) {
		if (i->autoFree)
			delete i->source;
	}
	for (List<ObserverEntry>::iterator i = _observers.begin(); i != _observers.end(); ++i) {
		if (i->autoFree)
			delete i->observer;
	}
}

void EventDispatcher::dispatchPoll() {
	for (List<ObserverEntry>::iterator i = _observers.begin(); i != _observers.end(); ++i) {
		if (i->poll)
			i->observer->onPoll();
	}
}

void EventDispatcher::dispatch() {
	Event event;

	dispatchPoll();

	for (List<SourceEntry>::iterator i = _sources.begin(); i != _sources.end(); ++i) {
		if (i->ignore)
			continue;

		while (i->source->pollEvent(event)) {
			// Events of such a source bypass both the mappers and the asserts below, so it may
			// deliver custom action events itself.
			if (!i->source->mayBeMapped()) {
				deliverEvent(event);
				continue;
			}

			// Custom actions come from the mappers alone.
			assert(event.type != EVENT_CUSTOM_BACKEND_ACTION_START);
			assert(event.type != EVENT_CUSTOM_BACKEND_ACTION_END);
			assert(event.type != EVENT_CUSTOM_ENGINE_ACTION_START);
			assert(event.type != EVENT_CUSTOM_ENGINE_ACTION_END);

			if (_mappers.empty()) {
				deliverEvent(event);
				continue;
			}

			bool mapped = false;
			for (List<MapperEntry>::iterator m = _mappers.begin(); m != _mappers.end(); ++m) {
				// Mappers append to the list, so without this the output of one mapper would be
				// delivered again with that of the next.
				_mappedEvents.clear();
				// Each mapper gets the original event, not the output of an earlier one; when two
				// accept it, the observers receive both sets of replacements.
				if (!m->mapper->mapEvent(event, _mappedEvents))
					continue;
				// Set even if the mapper appended nothing, so a mapper can swallow an event by
				// answering true with an empty list.
				mapped = true;
				for (List<Event>::iterator e = _mappedEvents.begin(); e != _mappedEvents.end(); ++e)
					deliverEvent(*e);
			}
			_mappedEvents.clear();

			if (!mapped)
				deliverEvent(event);
		}
	}
}

void EventDispatcher::deliverEvent(const Event &event) {
	for (List<ObserverEntry>::iterator i = _observers.begin(); i != _observers.end(); ++i) {
		if (i->observer->notifyEvent(event))
			break;
	}
}

void EventDispatcher::registerMapper(EventMapper *mapper, bool autoFree) {
	MapperEntry newEntry;
	newEntry.mapper = mapper;
	newEntry.autoFree = autoFree;
	_mappers.push_back(newEntry);
}

void EventDispatcher::unregisterMapper(EventMapper *mapper) {
	removeEntry(_mappers, mapper, &MapperEntry::mapper);
}

void EventDispatcher::registerSource(EventSource *source, bool autoFree) {
	SourceEntry newEntry;
	newEntry.source = source;
	newEntry.autoFree = autoFree;
	newEntry.ignore = false;
	_sources.push_back(newEntry);
}

void EventDispatcher::unregisterSource(EventSource *source) {
	removeEntry(_sources, source, &SourceEntry::source);
}

void EventDispatcher::registerObserver(EventObserver *obs, uint priority, bool autoFree, bool notifyPoll) {
	ObserverEntry newEntry;
	newEntry.observer = obs;
	newEntry.priority = priority;
	newEntry.autoFree = autoFree;
	newEntry.poll = notifyPoll;

	for (List<ObserverEntry>::iterator i = _observers.begin(); i != _observers.end(); ++i) {
		// The strict comparison places a new entry behind those of equal priority: with 10 and 5
		// listed, a 7 goes between them and another 5 goes last.
		if (i->priority < priority) {
			_observers.insert(i, newEntry);
			return;
		}
	}
	_observers.push_back(newEntry);
}

void EventDispatcher::unregisterObserver(EventObserver *obs) {
	removeEntry(_observers, obs, &ObserverEntry::observer);
}

// Affects the sources registered at this moment; one registered later starts out not ignored.
void EventDispatcher::setSourcesIgnored(bool ignored) {
	for (List<SourceEntry>::iterator i = _sources.begin(); i != _sources.end(); ++i)
		i->ignore = ignored;
}

void EventDispatcher::drainSources() {
	Event event;
	for (List<SourceEntry>::iterator i = _sources.begin(); i != _sources.end(); ++i) {
		if (i->ignore)
			continue;
		while (i->source->pollEvent(event)) {
		}
	}
}

EventManager::~EventManager() {}

KeyboardRepeatEventSourceWrapper::KeyboardRepeatEventSourceWrapper(EventSource *delegate)
    : _delegate(delegate), _keyRepeatTime(0) {
	assert(_delegate);
}

bool KeyboardRepeatEventSourceWrapper::pollEvent(Event &event) {
	uint32 time = g_system->getMillis(true);

	if (_delegate->pollEvent(event)) {
		switch (event.type) {
			case EVENT_KEYDOWN:
				_currentKeyDown = event.kbd;
				// Another key-down replaces the held key and restarts the delay, so the latest key
				// pressed is the one that repeats.
				_keyRepeatTime = time + kKeyRepeatInitialDelay;
				break;
			case EVENT_KEYUP:
				// Releasing some other key leaves the repeat running.
				if (event.kbd.keycode == _currentKeyDown.keycode)
					_currentKeyDown.keycode = KEYCODE_INVALID;
				break;
			default:
				break;
		}
		return true;
	}

	// Reached when the wrapped source has nothing to give, so real events go ahead of repeats.
	if (_currentKeyDown.keycode != KEYCODE_INVALID && _keyRepeatTime <= time) {
		// The repeat is a fresh event: nothing of the last polled one leaks into it.
		event = Event();
		event.type = EVENT_KEYDOWN;
		event.kbdRepeat = true;
		event.kbd = _currentKeyDown;
		// Counted from now, not from the missed due time, so late polling causes no burst: a key
		// pressed at 1000 is due at 1400, and if polled at 1450 it is next due at 1550. This also
		// lets a loop that polls until false come to an end.
		_keyRepeatTime = time + kKeyRepeatSustainDelay;
		return true;
	}

	return false;
}

EventSource *createKeyRepeatSource(EventSource *source) {
	if (!source)
		return nullptr;
	return new KeyboardRepeatEventSourceWrapper(source);
}

} // namespace Common
