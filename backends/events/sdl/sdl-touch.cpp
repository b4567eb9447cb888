// Fingers on a touch screen or touch pad, turned into SDL mouse events that then take the
// mouse's own road.
#include "backends/events/sdl/sdl-events.h"

#include "common/config-manager.h"
#include "common/system.h"

#include <cstdlib>
#include <cstring>

using Common::Event;

namespace {

// Clears the whole event union before filling it, so whatever is needed from the finger event must
// be read before this call. The arguments are evaluated first and may still use it.
void rewriteAsButton(SDL_Event &ev, Uint32 type, Uint8 button, int x, int y) {
	memset(&ev, 0, sizeof(ev));
	ev.type = type;
	ev.button.button = button;
	ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
	ev.button.clicks = 1;
	ev.button.x = x;
	ev.button.y = y;
}

// For clicks that cannot take the place of the event being handled. SDL copies the event into its
// queue, so the local one may go out of scope.
void pushMouseButton(Uint32 type, Uint8 button, int x, int y) {
	SDL_Event ev;
	rewriteAsButton(ev, type, button, x, y);
	SDL_PushEvent(&ev);
}

// SDL's 64-bit finger ids are kept as 32 bits.
int32 fingerId(SDL_FingerID id) {
	return (int32)id;
}

} // namespace

bool SdlEventSource::isTouchpadMode(SDL_TouchID /*touchId*/) {
	return g_system->getFeatureState(OSystem::kFeatureTouchpadMouse);
}

void SdlEventSource::getTouchAreaSize(int &width, int &height) const {
	// Both sizes stay 0 without a window, and touch positions then convert to 0, 0.
	width = height = 0;
	SdlWindow *window = _graphicsManager ? _graphicsManager->getWindow() : nullptr;
	if (window && window->getSDLWindow())
		SDL_GetWindowSize(window->getSDLWindow(), &width, &height);
}

void SdlEventSource::convertTouchToWindow(float x, float y, int &windowX, int &windowY) const {
	int width, height;
	getTouchAreaSize(width, height);
	// On a window 640 wide, 0.5 gives 320 and 1.0 gives 640, one past the last pixel;
	// handleFingerMotion clips that.
	windowX = (int)(x * width);
	windowY = (int)(y * height);
}

void SdlEventSource::handleFingerDown(SDL_Event &ev) {
	// The first touch on a device creates its state, so devices need no registration and their
	// gestures do not mix.
	TouchPanelState &panel = _touchPanels[ev.tfinger.touchId];
	const int32 id = fingerId(ev.tfinger.fingerId);
	int x = _mouseX, y = _mouseY;
	if (!isTouchpadMode(ev.tfinger.touchId))
		convertTouchToWindow(ev.tfinger.x, ev.tfinger.y, x, y);

	// An id that is still listed, as after a lost finger-up, gives up its old slot first;
	// otherwise one finger would be counted twice.
	for (FingerState &finger : panel.fingers) {
		if (finger.id == id)
			finger.id = -1;
	}
	// A fourth finger is not tracked.
	for (FingerState &finger : panel.fingers) {
		if (finger.id == -1) {
			finger.id = id;
			finger.timeLastDown = ev.tfinger.timestamp;
			finger.lastDownX = ev.tfinger.x;
			finger.lastDownY = ev.tfinger.y;
			finger.lastX = x;
			finger.lastY = y;
			break;
		}
	}
}

void SdlEventSource::handleFingerMotion(SDL_Event &ev) {
	TouchPanelState &panel = _touchPanels[ev.tfinger.touchId];
	const int32 id = fingerId(ev.tfinger.fingerId);
	FingerState *moving = nullptr;
	int used = 0;
	for (FingerState &finger : panel.fingers) {
		if (finger.id == -1)
			continue;
		++used;
		if (finger.id == id)
			moving = &finger;
	}
	// A finger without a slot, such as the fourth, moves nothing and its event stays a finger
	// event.
	if (used == 0 || !moving)
		return;

	int width, height;
	getTouchAreaSize(width, height);
	const int maxX = width - 1, maxY = height - 1;
	const bool touchpad = isTouchpadMode(ev.tfinger.touchId);
	int x, y;
	if (touchpad) {
		const int setting = atoi(ConfMan.get(Settings::kKbdmouseSpeed).c_str());
		// The setting runs from 0 to 7 and gives factors from 0.25 to 2.0, with 3 as the neutral
		// 1.0.
		const double speed = (CLIP(setting, 0, 7) + 1) * 0.25;
		// Movement adds up in sixteenths of a pixel. At neutral speed, dx 0.01 on a 640 wide
		// window adds 127: the pointer moves 7 pixels and 15 sixteenths stay for the next event,
		// so slow movement is not lost.
		panel.hiresDX += (int)(ev.tfinger.dx * 1.25 * speed * maxX * 16);
		panel.hiresDY += (int)(ev.tfinger.dy * 1.25 * speed * maxY * 16);
		x = _mouseX + panel.hiresDX / 16;
		y = _mouseY + panel.hiresDY / 16;
		panel.hiresDX %= 16;
		panel.hiresDY %= 16;
	} else {
		convertTouchToWindow(ev.tfinger.x, ev.tfinger.y, x, y);
	}
	// The inner MAX keeps the range valid when the window size is 0 and maxX is therefore -1.
	x = CLIP(x, 0, MAX(maxX, 0));
	y = CLIP(y, 0, MAX(maxY, 0));
	// Where the moving finger was: a drag it leads in direct mode starts there, not at
	// the pointer, which a finger going down does not move.
	const int fromX = moving->lastX, fromY = moving->lastY;
	moving->lastX = x;
	moving->lastY = y;

	if (used > 1) {
		// The finger that went down first leads; the others only count.
		const FingerState *earliest = nullptr;
		for (const FingerState &finger : panel.fingers) {
			// The signed difference orders the times correctly even when SDL's 32-bit millisecond
			// clock wraps around. The result stays null when the moving finger itself went down
			// first.
			if (finger.id != -1 && &finger != moving && (int32)(finger.timeLastDown - moving->timeLastDown) < 0 &&
			    (!earliest || (int32)(finger.timeLastDown - earliest->timeLastDown) < 0))
				earliest = &finger;
		}
		if (!panel.multiFingerDragging) {
			int held = 0;
			for (const FingerState &finger : panel.fingers) {
				// Fingers down for more than 250 ms count towards a drag; two of them hold the
				// left button, three the right one.
				if (finger.id != -1 && (int32)(ev.tfinger.timestamp - finger.timeLastDown) > kDragAfterMillis)
					++held;
			}
			if (held > 1) {
				int startX = _mouseX, startY = _mouseY;
				if (!touchpad) {
					startX = earliest ? earliest->lastX : fromX;
					startY = earliest ? earliest->lastY : fromY;
				}
				panel.multiFingerDragging = held == 2 ? 1 : 2;
				pushMouseButton(SDL_MOUSEBUTTONDOWN, held == 2 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT, startX, startY);
			}
		}
		// An earlier finger leads, so this event does not become a mouse motion.
		if (earliest)
			return;
	}

	// The copy keeps the timestamp, which the memset would erase along with the rest of the union.
	const SDL_Event finger = ev;
	memset(&ev, 0, sizeof(ev));
	ev.type = SDL_MOUSEMOTION;
	ev.motion.timestamp = finger.tfinger.timestamp;
	ev.motion.x = x;
	ev.motion.y = y;
}

// Ends a drag or recognises a tap. It returns true if it filled the program event itself, as for
// the virtual keyboard; a click is instead written into ev as an SDL mouse event, with false
// returned.
bool SdlEventSource::handleFingerUp(SDL_Event &ev, Event &event) {
	TouchPanelState &panel = _touchPanels[ev.tfinger.touchId];
	const int32 id = fingerId(ev.tfinger.fingerId);
	// Counted before the slot is freed, so the lifted finger is included and 1 means the last one.
	int used = 0;
	for (const FingerState &finger : panel.fingers)
		used += finger.id != -1;
	int x = _mouseX, y = _mouseY;
	const bool direct = !isTouchpadMode(ev.tfinger.touchId);
	bool delivered = false;

	for (FingerState &finger : panel.fingers) {
		if (finger.id != id)
			continue;
		finger.id = -1;
		if (panel.multiFingerDragging) {
			// The drag button stays held until the last finger leaves; lifting one of two changes
			// nothing but the count.
			if (used == 1) {
				if (direct)
					convertTouchToWindow(ev.tfinger.x, ev.tfinger.y, x, y);
				const Uint8 button = panel.multiFingerDragging == 1 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
				rewriteAsButton(ev, SDL_MOUSEBUTTONUP, button, x, y);
				panel.multiFingerDragging = 0;
			}
			break;
		}
		int width, height;
		getTouchAreaSize(width, height);
		const float dx = width * (ev.tfinger.x - finger.lastDownX), dy = height * (ev.tfinger.y - finger.lastDownY);
		// Lengths are compared squared, which saves the root: 6 and 8 pixels give 100, which is
		// not below 100 and so no tap.
		const bool tap = ev.tfinger.timestamp - finger.timeLastDown <= (Uint32)kTapMaxMillis && !panel.tapMade &&
		                 dx * dx + dy * dy < kTapMaxPixels * kTapMaxPixels;
		if (!tap)
			break;
		if (used == 3) {
			// Marks the gesture as used, so that the remaining fingers, lifted a moment later, do
			// not click as well. The last finger up clears it.
			panel.tapMade = true;
			event.type = Common::EVENT_VIRTUAL_KEYBOARD;
			delivered = true;
		} else if (used == 2) {
			panel.rightTapTime = ev.tfinger.timestamp;
			panel.tapMade = true;
			rewriteAsButton(ev, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, _mouseX, _mouseY);
		} else if (used == 1) {
			// Starts the wait for the release: the press goes out now, and releaseTapClicks sends
			// the button up later.
			panel.leftTapTime = ev.tfinger.timestamp;
			if (direct)
				convertTouchToWindow(ev.tfinger.x, ev.tfinger.y, x, y);
			rewriteAsButton(ev, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
		}
		break;
	}
	if (used == 1)
		panel.tapMade = false;
	return delivered;
}

void SdlEventSource::releaseTapClicks() {
	const uint32 now = getTicks();
	for (auto &entry : _touchPanels) {
		TouchPanelState &panel = entry.second;
		// A tap lifted at tick 1000 is released from tick 1050 on. Setting the time back to 0
		// keeps the release from being sent twice.
		if (panel.leftTapTime && now - panel.leftTapTime >= (uint32)kTapReleaseMillis) {
			pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, _mouseX, _mouseY);
			panel.leftTapTime = 0;
		}
		if (panel.rightTapTime && now - panel.rightTapTime >= (uint32)kTapReleaseMillis) {
			pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, _mouseX, _mouseY);
			panel.rightTapTime = 0;
		}
	}
}
