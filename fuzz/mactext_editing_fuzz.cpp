// Drives an editable rich text view with the input as a sequence of actions: keys (editing,
// arrows, shortcuts), mouse presses, drags and releases, text pasted from another program,
// selections set by index, and drawing. Seeds: short typing, selecting and pasting sessions.
#include "support/mactext_fuzz.h"

#include "common/system.h"

#include <memory>

namespace {

const Common::KeyCode kKeys[] = {
    Common::KEYCODE_BACKSPACE, Common::KEYCODE_RETURN, Common::KEYCODE_DELETE, Common::KEYCODE_UP, Common::KEYCODE_DOWN,
    Common::KEYCODE_RIGHT,     Common::KEYCODE_LEFT,   Common::KEYCODE_c,      Common::KEYCODE_x,  Common::KEYCODE_v};

Common::Event mouse(Common::EventType type, int x, int y) {
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point(x, y);
	return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	MacTextFuzz &fuzz = macTextFuzz();
	if (size < 2 || size > 2048)
		return 0;
	std::unique_ptr<Graphics::MacText> view(new Graphics::MacText(
	    nullptr, 0, 0, 120 + data[0], 80, &fuzz.wm, Common::U32String("one two\nthree"), &fuzz.font,
	    fuzz.wm._colorBlack, fuzz.wm._colorWhite, 120 + data[0], Graphics::kTextAlignLeft, 0, 1, 2, 0, 0, true, true));
	view->setEditable(true);
	fuzz.wm.setActiveWidget(view.get());
	size_t i = 1;
	auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
	while (i < size) {
		const uint8_t op = next();
		switch (op % 8) {
			case 0: { // a character, with or without a modifier
				Common::Event e;
				e.type = Common::EVENT_KEYDOWN;
				const uint8_t c = next();
				e.kbd = Common::KeyState((Common::KeyCode)c, c, (op & 0x80) ? Common::KBD_CTRL : 0);
				view->processEvent(e);
				break;
			}
			case 1: { // an editing key or a shortcut
				Common::Event e;
				e.type = Common::EVENT_KEYDOWN;
				const Common::KeyCode k = kKeys[next() % (sizeof(kKeys) / sizeof(kKeys[0]))];
				e.kbd = Common::KeyState(k, 0, (op & 0x80) ? Common::KBD_META : 0);
				view->processEvent(e);
				break;
			}
			case 2:
			case 3: { // press, move, release
				static const Common::EventType types[] = {Common::EVENT_LBUTTONDOWN, Common::EVENT_MOUSEMOVE,
				                                          Common::EVENT_LBUTTONUP, Common::EVENT_WHEELDOWN,
				                                          Common::EVENT_WHEELUP};
				Common::Event e = mouse(types[next() % 5], (int8_t)next() * 2, (int8_t)next() * 2);
				view->processEvent(e);
				break;
			}
			case 4: { // another program's text on the clipboard, then pasted
				const size_t n = next() % 16;
				Common::U32String text;
				for (size_t k = 0; k < n; k++)
					text += (Common::U32String::value_type)next();
				g_system->setTextInClipboard(text);
				Common::Event e;
				e.type = Common::EVENT_KEYDOWN;
				e.kbd = Common::KeyState(Common::KEYCODE_v, 'v', Common::KBD_CTRL);
				view->processEvent(e);
				break;
			}
			case 5: // a selection by index, -1 ends included
				view->setSelection((int)(int8_t)next(), true);
				view->setSelection((int)(int8_t)next(), false);
				break;
			case 6:
				view->draw(op & 0x80);
				break;
			default:
				(void)view->getSelection(true, true);
				(void)view->cutSelection();
				break;
		}
	}
	fuzz.wm.setActiveWidget(nullptr);
	return 0;
}
