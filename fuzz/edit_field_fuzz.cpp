// Drives a text field with a script of keys, clicks, drags, editing actions and clipboard text
// read from the input, over the built-in theme; after every step the caret and the selection
// must lie within the text.
#include "common/events.h"
#include "gui/dialog.h"
#include "gui/gui-manager.h"
#include "gui/widgets/edittext.h"
#include "support/fuzz_script.h"
#include "support/theme_fuzz_system.h"

namespace {

class FuzzClock : public GUI::GuiClock {
public:
	uint32 getMillis() override { return now; }
	void delayMillis(uint ms) override { now += ms; }
	uint32 now = 1000;
};

class FieldFuzzSystem : public ThemeFuzzSystem {
public:
	bool hasFeature(Feature f) override { return f == kFeatureClipboardSupport || ThemeFuzzSystem::hasFeature(f); }
};

// Keys that edit, move or confirm, and a few that only type.
const Common::KeyCode kKeys[] = {
    Common::KEYCODE_BACKSPACE, Common::KEYCODE_DELETE, Common::KEYCODE_LEFT,   Common::KEYCODE_RIGHT,
    Common::KEYCODE_HOME,      Common::KEYCODE_END,    Common::KEYCODE_UP,     Common::KEYCODE_DOWN,
    Common::KEYCODE_RETURN,    Common::KEYCODE_ESCAPE, Common::KEYCODE_KP4,    Common::KEYCODE_KP6,
    Common::KEYCODE_KP_PERIOD, Common::KEYCODE_INSERT, Common::KEYCODE_PAGEUP, Common::KEYCODE_a};

void checkField(const GUI::EditTextWidget &f) {
	const int len = (int)f.getEditString().size();
	FUZZ_CHECK(f.getCaretPos() >= 0 && f.getCaretPos() <= len);
	FUZZ_CHECK(f.getSelectionAnchor() >= -1 && f.getSelectionAnchor() <= len);
	if (f.getSelectionAnchor() >= 0) {
		const int end = f.getSelectionAnchor() + f.getSelectionOffset();
		FUZZ_CHECK(end >= 0 && end <= len);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FieldFuzzSystem fuzzSystem;
	static FuzzClock clock;
	static bool ready = false;
	if (!ready) {
		GUI::GuiManager::setClock(&clock);
		g_gui;
		ready = true;
	}
	FuzzSupport::Script script{data, size};
	{
		GUI::Dialog dialog(0, 0, 320, 200);
		dialog.open();
		GUI::EditTextWidget *field = new GUI::EditTextWidget(&dialog, 10, 10, 20 + script.next() % 200, 20,
		                                                     Common::U32String("start"), Common::U32String(), 1, 2);
		dialog.setFocusWidget(field);
		field->reflowLayout();
		for (int step = 0; step < 200 && script.size; ++step) {
			const byte op = script.next();
			const byte arg = script.next();
			switch (op % 8) {
				case 0:
				case 1: {
					const Common::KeyCode code = kKeys[arg % 16];
					field->handleKeyDown(Common::KeyState(code, code == Common::KEYCODE_a ? 'a' : 0, script.next()));
					break;
				}
				case 2:
					// Any character, control and high ones included.
					field->handleKeyDown(Common::KeyState(Common::KEYCODE_INVALID, (uint16)script.next16(), 0));
					break;
				case 3:
					field->handleMouseDown((int)arg - 40, 5, 1, 1 + script.next() % 3);
					break;
				case 4:
					field->handleMouseMoved((int)arg - 100, 5, 1);
					break;
				case 5:
					field->handleMouseUp((int)arg, 5, 1, 1);
					break;
				case 6: {
					Common::Event e;
					e.type = Common::EVENT_CUSTOM_ENGINE_ACTION_START;
					e.customType = arg % 8;
					field->handleOtherEvent(e);
					break;
				}
				default: {
					// Clipboard text of the next bytes, read as code points of 1 or 2 bytes.
					Common::U32String text;
					for (int n = arg % 64; n > 0 && script.size; --n)
						text += (char32_t)((script.next() & 1) ? script.next16() : script.next());
					fuzzSystem.setTextInClipboard(text);
					clock.now += arg;
					field->handleTickle();
					break;
				}
			}
			checkField(*field);
			if (!field->_hasFocus)
				dialog.setFocusWidget(field);
		}
		field->markAsDirty();
		dialog.drawWidgets();
		dialog.close();
	}
	fuzzSystem.endInput();
	return 0;
}
