// Loom's Options dialog and its animated About box.

#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/macgui/macgui_loom.h"
#include "engines/quarn/quarn.h"
#include "graphics/font.h"
#include "graphics/surface.h"

namespace Quarn {

// Options.

MacLoomGui::Options MacLoomGui::readOptions() const {
	Options o;
	o.sound = !boolSetting(Settings::kMute, false);
	o.music = !boolSetting(Settings::kMusicMute, false);
	o.smoothScrolling = !_vm->_snapScroll;
	o.animation = *_vm->roleVar(_vm->VAR_MACHINE_SPEED, "VAR_MACHINE_SPEED", __FILE__, __LINE__) != 1;
	o.textSpeed = _vm->_defaultTextSpeed;
	// 0 means that no quality is chosen, and a value out of range is treated the same way.
	int quality = intSetting(Settings::kMacSndQuality, 0);
	if (quality < 0 || quality > 9) {
		warning("MacLoomGui: \"mac_snd_quality\" is out of range: %d", quality);
		quality = 0;
	}
	if (quality == 0) {
		const int card = *_vm->roleVar(_vm->VAR_SOUNDCARD, "VAR_SOUNDCARD", __FILE__, __LINE__);
		o.qualityGroup = card == 10 ? 0 : 2;
		o.qualityLevel = 1;
	} else {
		// 1 to 9 hold a group and a level of three values each: 6 gives group 1 and level 2. The
		// dialog changes the level alone and passes the group back unchanged.
		o.qualityGroup = (quality - 1) / 3;
		o.qualityLevel = (quality - 1) % 3;
	}
	return o;
}

void MacLoomGui::applyOptions(const Options &o) {
	// Scrolling and animation first: the sound's part writes the configuration.
	_vm->_snapScroll = !o.smoothScrolling;
	// 0xFF means the game has no such variable, so there is nothing to write.
	if (_vm->VAR_CAMERA_FAST_X != 0xFF)
		*_vm->roleVar(_vm->VAR_CAMERA_FAST_X, "VAR_CAMERA_FAST_X", __FILE__, __LINE__) = _vm->_snapScroll;
	*_vm->roleVar(_vm->VAR_MACHINE_SPEED, "VAR_MACHINE_SPEED", __FILE__, __LINE__) = o.animation ? 0 : 1;
	_vm->setMenuTextSpeed(o.textSpeed);
	applySoundOptions(o.sound, o.music, o.qualityGroup, o.qualityLevel);
}

bool MacLoomGui::runOptionsDialog() {
	Options o = readOptions();
	MacDialogWindow *window = createDialog(1000);
	if (!window) {
		warning("MacLoomGui::runOptionsDialog(): the game has no dialog 1000");
		return false;
	}
	MacWidget *ok = window->getWidget(kWidgetButton, 0);
	MacWidget *cancel = window->getWidget(kWidgetButton, 1);
	MacWidget *boxes[4] = {};
	const bool values[4] = {o.sound, o.music, o.smoothScrolling, o.animation};
	// A missing checkbox is tolerated: its option keeps the value that readOptions() found.
	for (int i = 0; i < 4; i++) {
		boxes[i] = window->getWidget(kWidgetCheckbox, i);
		if (boxes[i])
			boxes[i]->setValue(values[i] ? 1 : 0);
	}
	if (boxes[1] && !o.sound)
		boxes[1]->setEnabled(false);
	MacImageSlider *speed = window->addImageSlider(4, 5, true, 5, 105, 0, 9);
	if (speed)
		speed->setValue(o.textSpeed);
	MacImageSlider *quality = window->addImageSlider(8, 9, true, 5, 69, 0, 2, 6, 4);
	if (quality)
		quality->setValue(o.qualityLevel);
	window->addSubstitution(Common::String::format("%d", gameVar(53)));
	window->setDefaultWidget(ok);

	// Stays -1 if the engine quits while the dialog is open, which then counts as Cancel.
	int answer = -1; // 1 OK, 0 Cancel
	while (answer < 0 && !Engine::shouldQuit()) {
		MacDialogEvent event;
		bool any = false;
		// Takes all waiting events before the outer loop may pause. The button tests also ask for
		// a widget in the event, so a button that is missing, and thus null, cannot match an event
		// without one.
		while (answer < 0 && window->runDialog(event)) {
			any = true;
			if (event.type == kDialogValueChanged && event.widget == boxes[0] && boxes[1])
				boxes[1]->setEnabled(boxes[0]->getValue() != 0);
			else if (event.type == kDialogActivated && event.widget && event.widget == ok)
				answer = 1;
			else if (event.type == kDialogActivated && event.widget && event.widget == cancel)
				answer = 0;
		}
		if (!any && answer < 0)
			window->delayAndUpdate();
	}
	if (answer == 1) {
		// The widgets are read while the window still exists; the options are applied after it is
		// gone.
		if (speed)
			o.textSpeed = speed->getValue();
		bool *fields[4] = {&o.sound, &o.music, &o.smoothScrolling, &o.animation};
		for (int i = 0; i < 4; i++)
			if (boxes[i])
				*fields[i] = boxes[i]->getValue() != 0;
		if (quality)
			o.qualityLevel = quality->getValue();
	}
	delete window;
	if (answer != 1)
		return false;
	applyOptions(o);
	return true;
}

// About.

const Common::Array<MacLoomGui::AboutPage> &MacLoomGui::aboutPages() {
	// Built on the first call and kept for later ones.
	static Common::Array<AboutPage> pages;
	if (!pages.empty())
		return pages;
	struct Row {
		int page, x, y, style;
		bool centred;
		int string;
	};
	// Counted in ticks of 50 ms, so 60 is three seconds and 260 thirteen. Page 0 has no rows below
	// and shows a picture alone.
	static const int kTicks[9] = {60, 40, 130, 80, 80, 80, 80, 260, 0};
	static const Row kLines[] = {
	    {1, 0, 23, 6, true, 9},     {2, 1, 59, 7, true, 11},    {2, 0, 70, 7, true, -1},    {3, 1, 11, 4, true, 12},
	    {3, 0, 25, 0, true, 14},    {3, 0, 49, 4, true, 13},    {3, 1, 63, 0, true, 15},    {4, 0, 26, 4, true, 16},
	    {4, 1, 40, 0, true, 17},    {5, 1, 11, 4, true, 18},    {5, 0, 25, 0, true, 20},    {5, 0, 49, 4, true, 19},
	    {5, 1, 63, 0, true, 21},    {6, 1, 6, 4, true, 22},     {6, 1, 16, 4, true, 23},    {6, 97, 35, 0, false, 25},
	    {6, 1, 51, 4, true, 24},    {6, 122, 65, 0, false, 26}, {7, 1, 16, 4, true, 27},    {7, 76, 33, 7, false, 30},
	    {7, 150, 34, 4, false, 28}, {7, 150, 43, 7, false, 32}, {7, 80, 63, 7, false, 31},  {7, 150, 64, 4, false, 29},
	    {8, 1, 11, 4, true, 33},    {8, 81, 25, 7, false, 36},  {8, 205, 26, 4, false, 34}, {8, 137, 35, 7, false, 37},
	    {8, 205, 36, 4, false, 35}, {8, 1, 50, 7, true, 38},    {8, 1, 60, 7, true, 39},    {8, 1, 70, 7, true, 40}};
	pages.resize(9);
	for (int i = 0; i < 9; i++)
		pages[i].ticks = kTicks[i];
	for (const Row &r : kLines)
		pages[r.page].lines.push_back({r.x, r.y, r.style, r.centred, r.string});
	return pages;
}

Common::String MacLoomGui::aboutVersionText() {
	const Common::String format = _strsStrings.size() > 10 ? _strsStrings[10] : Common::String();
	const byte *name = _vm->getStringAddress(5);
	Common::Array<Common::String> args;
	args.push_back(name ? Common::String((const char *)name) : Common::String());
	args.push_back("5");
	args.push_back("1");
	args.push_back("6");
	return formatInterfaceString(format, args);
}

void MacLoomGui::runAboutDialog() {
	_aboutStep = 0;
	const Common::Array<AboutPage> &pages = aboutPages();
	// Every string a page names must be there before anything is drawn.
	for (const AboutPage &page : pages)
		for (const AboutLine &line : page.lines)
			if (line.string >= 0 && (uint)line.string >= _strsStrings.size())
				error("MacLoomGui: interface string %d is past the %u strings", line.string, _strsStrings.size());
	MacDialogWindow *window = createWindow(Common::Rect(112, 117, 528, 283), 0, 2);
	if (!window)
		return;
	Graphics::Surface *pictures[2] = {loadPict(5000), loadPict(5001)};
	const Common::String version = aboutVersionText();

	auto drawLine = [&](const Common::Rect &r, const AboutLine &line) {
		// This copy has to live until drawTexts() returns, because the line holds a pointer into
		// it.
		const Common::String text = line.string < 0 ? version : _strsStrings[line.string];
		const TextLine lines[] = {{line.x, line.y, line.style,
		                           line.centred ? Graphics::kTextAlignCenter : Graphics::kTextAlignLeft, text.c_str()},
		                          {0, 0, -1, Graphics::kTextAlignLeft, nullptr}};
		window->drawTexts(r, lines);
	};

	// Shared by all phases: the animation leaves it at the size in which the next page's text is
	// drawn.
	Common::Rect r(0, 0, 404, 154);
	int stopLine = 48, turnLine = 72;
	bool darken = false;
	bool quit = false;
	// One tick: the window on the screen, then 50 ms that a click cuts short.
	auto tick = [&](bool &fast) {
		window->update();
		// After a click the remaining steps are still drawn, but without waiting, so the rectangle
		// ends where it should.
		if (fast)
			return;
		const int ended = delay(50);
		if (ended == 2)
			quit = true;
		else if (ended == 1)
			fast = true;
	};
	// Even phases animate the rectangle and odd ones show page phase / 2, so phase 5 shows page 2.
	// fast starts anew each time, which limits a click to the current phase.
	for (int phase = 0; phase < 18 && !quit && !Engine::shouldQuit(); phase++) {
		bool fast = false;
		if (phase % 2 == 0) {
			if (phase == 4) {
				stopLine = 32;
				turnLine = 64;
			}
			bool growing = false;
			// The rectangle shrinks until its top reaches turnLine, then grows back to stopLine.
			// In phase 0 the top goes from 0 to 72 and returns to 48. It moves by 2, so stopLine
			// must be even or the equality test would not be met.
			for (bool done = false; !done && !quit;) {
				// The pattern changes with the size: top 8 gives level 4, top 10 gives level 5,
				// which ends the darkening that the page before switched on.
				const int level = (r.top / 2) % 8;
				if (level > 4)
					darken = false;
				window->drawPatternRoundRect(r, 7, (uint32)level, true, darken);
				window->markRectAsDirty(r);
				if (r.top == stopLine && growing) {
					done = true;
				} else {
					r.grow(growing ? 2 : -2);
					if (!growing && r.top >= turnLine)
						growing = true;
				}
				tick(fast);
			}
			continue;
		}
		const AboutPage &page = pages[phase / 2];
		for (const AboutLine &line : page.lines)
			drawLine(r, line);
		if (phase == 1 && pictures[0])
			window->drawSurface(pictures[0], 134, 61);
		if (phase == 5 && pictures[1])
			window->drawSurface(pictures[1], 95, 38);
		window->markRectAsDirty(r);
		darken = true;
		_aboutStep = phase / 2 + 1;
		// The last page waits for a click or a quit instead of counting ticks, and then leaves the
		// loop.
		if (page.ticks == 0) {
			window->update();
			if (delay() == 2)
				quit = true;
			break;
		}
		for (int t = 0; t < page.ticks && !quit; t++)
			tick(fast);
	}
	// Either picture may be null if it could not be loaded; its page is then shown without it.
	for (Graphics::Surface *p : pictures) {
		if (p) {
			p->free();
			delete p;
		}
	}
	delete window;
}

} // namespace Quarn
