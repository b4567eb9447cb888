/*
 * Plays the About boxes of the version-5 games as timed sequences of steps. The tables give each
 * step's wait, rectangle and text; aboutSteps copies the chosen table, and runAboutSteps walks it,
 * calling drawAboutStep for background and pictures before it lays the text on top and waits. A
 * row's position in its table is the step number that drawAboutStep switches on, so rows and cases
 * must change together. Steps draw over what earlier ones left, which makes their order matter.
 * Without a window the steps only wait and are counted.
 */
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/macgui/macgui_v5.h"
#include "engines/quarn/quarn.h"

#include <initializer_list>

namespace Quarn {

// The animated About boxes of the version-5 releases.

namespace {

// Short values for the centred flag, to keep the tables narrow: L is left-aligned, M centred.
const bool L = false, M = true;

// The constant form of an AboutStep, with the same fields; aboutSteps() copies it into the array
// form.
struct Row {
	uint32 ms;
	int rect;
	std::initializer_list<MacV5Gui::AboutLine> lines;
};

// Reading a line: {0, 68, 4, M, 10} puts string 10 at x 0, y 68 of the step's rectangle, in style
// 4, centred. Rows 4 to 11 carry no text; they are the frames of the animation. The last row's 0
// waits for a click.
const Row kMonkey[] = {
    {3600, 0, {}},
    {100, 0, {}},
    {100, 0, {}},
    {2100, 0, {{0, 68, 4, M, 10}}},
    {300, 0, {}},
    {400, 0, {}},
    {400, 0, {}},
    {300, 0, {}},
    {400, 0, {}},
    {100, 0, {}},
    {100, 0, {}},
    {600, 0, {}},
    {7000, 1, {{0, 0, 2, L, 11}, {87, 13, 4, L, 13}, {40, 26, 2, L, 12}, {178, 120, 7, L, 14}, {312, 133, 7, L, 15}}},
    {4300, 2, {{0, 47, 7, M, 16}, {50, 62, 3, L, 17}}},
    {4200, 2, {{85, 32, 7, L, 18}, {60, 47, 3, L, 20}, {39, 70, 7, L, 19}, {47, 85, 3, L, 21}}},
    {4200, 2, {{59, 27, 7, L, 22}, {85, 37, 7, L, 23}, {35, 57, 3, L, 25}, {102, 72, 7, L, 24}, {59, 87, 3, L, 26}}},
    {14000,
     2,
     {{29, 37, 7, L, 27},
      {15, 55, 7, L, 30},
      {89, 55, 7, L, 28},
      {89, 65, 7, L, 32},
      {19, 85, 7, L, 31},
      {89, 85, 7, L, 29}}},
    {0,
     2,
     {{27, 32, 7, L, 33},
      {6, 47, 7, L, 36},
      {130, 47, 7, L, 34},
      {62, 57, 7, L, 37},
      {130, 57, 7, L, 35},
      {5, 72, 7, L, 38},
      {10, 82, 7, L, 39},
      {25, 92, 7, L, 40}}}};

// Text from row 6 on goes to rectangle 1, which runAboutSteps() makes the text box for this
// sequence.
const Row kMonkey2[] = {
    {2800, 0, {}},
    {100, 0, {}},
    {100, 0, {}},
    {2100, 0, {{0, 68, 4, M, 10}}},
    {500, 0, {}},
    {2800, 0, {{152, 16, 5, L, 11}, {114, 31, 1, L, 12}, {176, 125, 7, L, 14}, {310, 138, 7, L, 15}}},
    {4300, 1, {{0, 19, 7, M, 16}, {133, 34, 3, L, 17}}},
    {4300, 1, {{168, 4, 7, L, 18}, {143, 19, 3, L, 20}, {141, 42, 7, L, 19}, {127, 57, 3, L, 21}}},
    {4200,
     1,
     {{142, 4, 7, L, 22},
      {168, 14, 7, L, 23},
      {68, 28, 3, L, 25},
      {79, 43, 3, L, 26},
      {135, 60, 7, L, 24},
      {109, 58, 3, L, 27}}},
    {4200, 1, {{137, 4, 7, L, 28}, {125, 19, 3, L, 30}, {152, 42, 7, L, 29}, {144, 57, 3, L, 31}}},
    {4200, 1, {{2, 19, 7, M, 32}, {2, 39, 7, M, 33}, {2, 54, 7, M, 34}}},
    {14000,
     1,
     {{112, 9, 7, L, 35},
      {98, 27, 7, L, 38},
      {172, 27, 7, L, 36},
      {172, 37, 7, L, 40},
      {102, 57, 7, L, 39},
      {172, 57, 7, L, 37}}},
    {0,
     1,
     {{110, 4, 7, L, 41},
      {89, 19, 7, L, 44},
      {213, 19, 7, L, 42},
      {145, 29, 7, L, 45},
      {213, 29, 7, L, 43},
      {88, 44, 7, L, 46},
      {93, 54, 7, L, 47},
      {108, 64, 7, L, 48}}}};

const Row kAtlantisA[] = {
    {2800, 0, {}},
    {100, 0, {}},
    {100, 0, {}},
    {2100, 0, {{0, 68, 4, M, 10}}},
    {500, 0, {}},
    {2900, 0, {{317, 4, 7, L, 11}, {176, 125, 7, L, 12}, {310, 138, 7, L, 13}}},
    {4200, 1, {{0, 19, 7, M, 14}, {133, 34, 3, L, 15}}},
    {4300, 1, {{168, 4, 7, L, 16}, {138, 19, 3, L, 18}, {141, 42, 7, L, 17}, {127, 57, 3, L, 19}}},
    {4200,
     1,
     {{142, 4, 7, L, 20},
      {168, 14, 7, L, 21},
      {68, 28, 3, L, 23},
      {79, 43, 3, L, 24},
      {135, 60, 7, L, 22},
      {109, 58, 3, L, 25}}},
    {4200, 1, {{137, 4, 7, L, 26}, {125, 19, 3, L, 28}, {152, 42, 7, L, 27}, {144, 57, 3, L, 29}}},
    {4200, 1, {{2, 19, 7, M, 30}, {2, 39, 7, M, 31}, {2, 54, 7, M, 46}}},
    {14100,
     1,
     {{112, 9, 7, L, 32},
      {98, 27, 7, L, 35},
      {172, 27, 7, L, 33},
      {172, 37, 7, L, 37},
      {102, 57, 7, L, 36},
      {172, 57, 7, L, 34}}},
    {0,
     1,
     {{110, 4, 7, L, 38},
      {89, 19, 7, L, 41},
      {213, 19, 7, L, 39},
      {145, 29, 7, L, 42},
      {213, 29, 7, L, 40},
      {88, 44, 7, L, 43},
      {93, 54, 7, L, 44},
      {108, 64, 7, L, 45}}}};

// Rectangle 1 here is nearly the whole window and rectangle 2 the text box, unlike in kAtlantisA,
// where rectangle 1 is the box. Rows cannot be moved between the two tables without adapting them.
const Row kAtlantisB[] = {
    {3500, 0, {}},
    {100, 0, {}},
    {100, 0, {}},
    {100, 0, {}},
    {2100, 1, {{0, 68, 4, M, 10}}},
    {7000, 1, {{0, 5, 2, L, 11}, {73, 18, 4, L, 13}, {40, 31, 2, L, 12}, {178, 125, 7, L, 14}, {312, 138, 7, L, 15}}},
    {4200, 2, {{0, 47, 7, M, 16}, {50, 62, 3, L, 17}}},
    {4200, 2, {{85, 32, 7, L, 18}, {55, 47, 3, L, 20}, {58, 70, 7, L, 19}, {44, 85, 3, L, 21}}},
    {4200, 2, {{59, 27, 7, L, 22}, {85, 37, 7, L, 23}, {35, 57, 3, L, 25}, {102, 72, 7, L, 24}, {59, 87, 3, L, 26}}},
    {14100,
     2,
     {{29, 37, 7, L, 27},
      {15, 55, 7, L, 30},
      {89, 55, 7, L, 28},
      {89, 65, 7, L, 32},
      {19, 85, 7, L, 31},
      {89, 85, 7, L, 29}}},
    {0,
     2,
     {{27, 32, 7, L, 33},
      {6, 47, 7, L, 37},
      {130, 47, 7, L, 34},
      {62, 57, 7, L, 38},
      {130, 57, 7, L, 35},
      {5, 72, 7, L, 39},
      {10, 82, 7, L, 40},
      {25, 92, 7, L, 41}}}};

// The runs (offset, length) of the upper half of each grey shape, by its height.
struct Run {
	// Offset counts from the shape's left edge, length in pixels.
	int offset, length;
};
// The lower half mirrors the upper, so a shape of height h needs h / 2 runs and h must be even.
// kShape4 drawn at (67, 140) fills x 71 to 91 on rows 140 and 143, and x 67 to 96 on rows 141 and
// 142.
const Run kShape2[] = {{0, 10}};
const Run kShape4[] = {{4, 21}, {0, 30}};
const Run kShape6[] = {{13, 34}, {4, 52}, {0, 60}};
const Run kShape8[] = {{25, 50}, {10, 80}, {3, 94}, {0, 100}};
const Run kShape10[] = {{41, 67}, {21, 108}, {10, 130}, {3, 144}, {0, 150}};

} // namespace

// What one box needs while it runs.
struct MacV5Gui::AboutBox {
	// Borrowed from the caller. It may be null, and then none of the drawing helpers may be
	// called, since inner() dereferences it.
	MacDialogWindow *window;
	AboutSequence sequence;
	// Pictures 5000 and 5001, owned by runAboutSteps(), which frees them when the sequence ends.
	Graphics::Surface *pictures[2];
	// Indexed by a step's rect. Sequences that set up only two leave the third empty.
	Common::Rect rects[3];
	// Index of the rectangle whose text is drawn with drawTextBox(); text in the others goes
	// through drawTexts().
	int boxRect;
	bool inverse;

	Graphics::Surface *inner() const { return window->innerSurface(); }
	void fill(const Common::Rect &r, bool black) { fill(r.left, r.top, r.right, r.bottom, black); }
	// Edges past the surface are cut there; a span that ends before it starts fills nothing, as
	// under a picture taller than the box.
	void fill(int left, int top, int right, int bottom, bool black) {
		if (left >= right || top >= bottom)
			return;
		const Common::Rect c = orderedClippedRect(left, top, right, bottom, Common::Rect(inner()->w, inner()->h));
		inner()->fillRect(c, black ? window->black() : window->white());
	}
	// A null clip draws without a limiting rectangle.
	void picture(int which, int x, int y, const Common::Rect *clip) {
		if (clip)
			window->drawSurfaceClipped(pictures[which], x, y, *clip);
		else
			window->drawSurface(pictures[which], x, y);
	}
	// White where picture 5001 lies at a point; nothing without it.
	void clearPicture(int x, int y) {
		if (const Graphics::Surface *p = pictures[1])
			fill(x, y, x + p->w, y + p->h, false);
	}
	// Draws the grey as a checkerboard. The colour depends on the surface position, not on the
	// shape's own, so overlapping shapes agree pixel for pixel as one grows over another. Pixels
	// and rows off the surface are skipped, as setPixel() is given raw coordinates.
	void shape(const Run *runs, int height, int x, int y) {
		Graphics::Surface *s = inner();
		for (int k = 0; k < height / 2; k++) {
			for (int row : {y + k, y + height - 1 - k}) {
				if (row < 0 || row >= s->h)
					continue;
				for (int px = x + runs[k].offset; px < x + runs[k].offset + runs[k].length; px++)
					if (px >= 0 && px < s->w)
						s->setPixel(px, row, (px + row) % 2 == 0 ? window->black() : window->white());
			}
		}
	}
};

MacV5Gui::AboutSequence MacV5Gui::aboutSequence() const {
	switch (_vm->_game.id) {
		case GID_MONKEY:
			return kAboutMonkey;
		case GID_MONKEY2:
			return kAboutMonkey2;
		case GID_ATLANTIS:
			// The later release names its publisher in string 42.
			return _strsStrings.size() > 42 && !_strsStrings[42].empty() ? kAboutAtlantisB : kAboutAtlantisA;
		default:
			return kAboutNone;
	}
}

Common::Array<MacV5Gui::AboutStep> MacV5Gui::aboutSteps() const {
	// These stay null and 0 for kAboutNone, so the loop below does not run and the result is
	// empty.
	const Row *rows = nullptr;
	size_t count = 0;
	switch (aboutSequence()) {
		case kAboutMonkey:
			rows = kMonkey;
			// Counted beside each table, because ARRAYSIZE needs the array itself and rows is only
			// a pointer.
			count = ARRAYSIZE(kMonkey);
			break;
		case kAboutMonkey2:
			rows = kMonkey2;
			count = ARRAYSIZE(kMonkey2);
			break;
		case kAboutAtlantisA:
			rows = kAtlantisA;
			count = ARRAYSIZE(kAtlantisA);
			break;
		case kAboutAtlantisB:
			rows = kAtlantisB;
			count = ARRAYSIZE(kAtlantisB);
			break;
		case kAboutNone:
			break;
	}
	Common::Array<AboutStep> steps;
	for (size_t i = 0; i < count; i++) {
		AboutStep step;
		step.ms = rows[i].ms;
		step.rect = rows[i].rect;
		for (const AboutLine &line : rows[i].lines)
			step.lines.push_back(line);
		steps.push_back(step);
	}
	return steps;
}

// Prepares only the background and pictures of a step; its text follows in runAboutSteps(). Steps
// without a case keep what is on the surface and just add their text, such as step 3, whose title
// lies on the plain ground left before it.
void MacV5Gui::drawAboutStep(AboutBox &box, uint step) {
	const Common::Rect &rect0 = box.rects[0];
	const int w = box.inner()->w, h = box.inner()->h;
	// Every sequence opens on its picture over black.
	if (step == 0) {
		box.fill(rect0, true);
		box.picture(0, 64, 2, &rect0);
		return;
	}
	switch (box.sequence) {
		case kAboutMonkey:
			switch (step) {
				case 1:
					box.window->fillPattern(rect0, 0xD7D7, false, true);
					break;
				case 2:
					box.fill(rect0, false);
					break;
				case 4:
					// Wipes the title of step 3 before the animation begins.
					box.fill(rect0, false);
					// The five shapes share the centre (82, 142): 77 + 10 / 2 and 67 + 30 / 2 both
					// give 82, 141 + 2 / 2 and 140 + 4 / 2 both give 142. Growing around it, each
					// covers the one before, so nothing is cleared between them.
					box.shape(kShape2, 2, 77, 141);
					break;
				case 5:
					box.shape(kShape4, 4, 67, 140);
					break;
				case 6:
					box.shape(kShape6, 6, 52, 139);
					break;
				case 7:
					box.shape(kShape8, 8, 32, 138);
					break;
				case 8:
					box.shape(kShape10, 10, 7, 137);
					break;
				case 9:
					box.picture(1, 2, 18, nullptr);
					break;
				case 10: {
					// The picture moves down 18 rows, from y 18 to y 36. Its old place is whitened
					// first, then the strip from its new lower edge to row 146; a picture of 110
					// rows or more leaves no such strip.
					box.clearPicture(2, 18);
					if (const Graphics::Surface *p = box.pictures[1])
						box.fill(2, p->h + 36, p->w + 2, 146, false);
					box.picture(1, 2, 36, nullptr);
					break;
				}
				case 11:
					box.clearPicture(2, 36);
					// Clipped to rectangle 0, because at this height the picture may reach past
					// the lower edge.
					box.picture(1, 2, 54, &rect0);
					break;
				case 13: {
					// Covers the lower right corner, where step 12 drew strings 14 and 15: its
					// rectangle starts at (0, 7), so the line at (178, 120) landed at (178, 127).
					// The area reaches outside the text box, hence its own dirty mark.
					const Common::Rect r(178, 127, w, h);
					box.fill(r, false);
					box.window->markRectAsDirty(r);
					break;
				}
				default:
					break;
			}
			break;
		case kAboutMonkey2:
			switch (step) {
				case 1:
					box.window->fillPattern(rect0, 0xADAD, true, false);
					break;
				case 2:
				case 4:
					box.fill(rect0, true);
					break;
				case 6: {
					const Common::Rect r(178, 129, w - 2, h - 2);
					box.fill(r, true);
					box.window->markRectAsDirty(r);
					break;
				}
				default:
					break;
			}
			break;
		case kAboutAtlantisA:
			switch (step) {
				case 1:
					box.window->fillPattern(rect0, 0xD7D7, false, true);
					break;
				case 2:
					box.window->fillPattern(rect0, 0x5A5A, false, true);
					break;
				case 3:
					box.fill(rect0, false);
					break;
				case 4:
					box.fill(rect0, false);
					box.picture(1, 89, 6, nullptr);
					break;
				case 6: {
					const Common::Rect r(178, 129, w - 2, h - 2);
					box.fill(r, false);
					box.window->markRectAsDirty(r);
					break;
				}
				default:
					break;
			}
			break;
		case kAboutAtlantisB:
			switch (step) {
				case 1:
					box.window->fillPattern(rect0, 0xD7D7, false, true);
					break;
				case 2:
					box.window->fillPattern(rect0, 0x5A5A, false, true);
					break;
				case 3:
					box.fill(rect0, false);
					break;
				case 5:
					// Clears rectangle 1, into which step 4 drew its title, before the credits go
					// to the same place.
					box.fill(box.rects[1], false);
					break;
				case 6: {
					const Common::Rect r(176, 129, w - 2, h - 2);
					box.fill(r, false);
					box.window->markRectAsDirty(r);
					break;
				}
				default:
					break;
			}
			break;
		case kAboutNone:
			break;
	}
}

// Returns how many steps ended without an abort. The window stays the caller's, and the pictures
// loaded here are released before returning.
int MacV5Gui::runAboutSteps(const Common::Array<AboutStep> &steps, MacDialogWindow *window) {
	// The text box is rectangle 2 unless the switch below says otherwise. Only kAboutMonkey2 is
	// inverse, matching the black its steps fill with.
	AboutBox box = {window, aboutSequence(), {nullptr, nullptr}, {}, 2, aboutSequence() == kAboutMonkey2};
	_aboutStep = 0;
	if (window) {
		const int w = window->innerSurface()->w, h = window->innerSurface()->h;
		box.rects[0] = Common::Rect(2, 2, w - 2, h - 2);
		switch (box.sequence) {
			case kAboutMonkey:
				box.rects[1] = Common::Rect(0, 7, w, h - 2);
				box.rects[2] = Common::Rect(176, 10, 394, 144);
				break;
			case kAboutMonkey2:
			case kAboutAtlantisA:
				box.rects[1] = Common::Rect(10, 63, w - 10, h - 10);
				box.boxRect = 1;
				break;
			case kAboutAtlantisB:
				box.rects[1] = Common::Rect(0, 2, w, h - 2);
				box.rects[2] = Common::Rect(176, 10, w - 10, h - 10);
				break;
			case kAboutNone:
				break;
		}
		box.pictures[0] = loadPict(5000);
		// Only these two sequences draw picture 1; for the others the pointer stays null.
		if (box.sequence == kAboutMonkey || box.sequence == kAboutAtlantisA)
			box.pictures[1] = loadPict(5001);
		window->show();
	}

	// Monkey Island's animation runs fast to its picture after a click during it.
	const bool mayHurry = box.sequence == kAboutMonkey;
	const uint kFirstFast = 4, kLastFast = 10;
	bool fast = false;
	int ran = 0;
	for (uint i = 0; i < steps.size() && !Engine::shouldQuit(); i++) {
		const AboutStep &step = steps[i];
		Common::Array<TextLine> lines;
		for (const AboutLine &line : step.lines) {
			// Checked even without a window, so a step naming a string beyond the array stops with
			// an error in either case.
			if (line.string < 0 || (uint)line.string >= _strsStrings.size())
				error("MacV5Gui: interface string %d is past the %u strings", line.string, _strsStrings.size());
			lines.push_back({line.x, line.y, line.style,
			                 line.centred ? Graphics::kTextAlignCenter : Graphics::kTextAlignLeft,
			                 _strsStrings[line.string].c_str()});
		}
		// The draw calls receive no count; this entry with a null text ends the list.
		lines.push_back({0, 0, 0, Graphics::kTextAlignLeft, nullptr});
		if (window && step.rect >= 0 && step.rect < 3) {
			// Must precede the text, since its fills would erase it.
			drawAboutStep(box, i);
			const Common::Rect &r = box.rects[step.rect];
			if (step.lines.empty()) {
				if (step.rect != box.boxRect)
					window->markRectAsDirty(r);
			} else if (step.rect == box.boxRect) {
				window->drawTextBox(r, lines.data(), box.inverse, 9);
			} else {
				window->drawTexts(r, lines.data(), box.inverse);
				window->markRectAsDirty(r);
			}
			window->update(false);
		}
		// A click in step 5 ends that step and cuts steps 6 to 10 to 100 ms each; step 11 keeps
		// its 600.
		const uint32 ms = fast && i <= kLastFast ? 100 : step.ms;
		// Counts from 1 while steps run; 0 means that none has started.
		_aboutStep = (int)i + 1;
		const int ended = delay(ms);
		if (window && box.sequence == kAboutAtlantisB && step.rect >= 0 && step.rect < 3)
			window->markRectAsDirty(box.rects[step.rect]);
		// A result of 2 abandons the whole sequence, and the interrupted step is not counted. Any
		// other result moves on to the next step.
		if (ended == 2)
			break;
		++ran;
		if (mayHurry && ended == 1 && i >= kFirstFast && i <= kLastFast)
			fast = true;
	}
	// Reached on every way out of the loop, including an abort or the engine quitting. free()
	// releases the pixels, delete the surface object.
	for (Graphics::Surface *p : box.pictures) {
		if (p) {
			p->free();
			delete p;
		}
	}
	return ran;
}

void MacV5Gui::runAboutDialog() {
	// Tested before the window is created, so other games do not see an empty box appear.
	if (aboutSequence() == kAboutNone)
		return;
	MacDialogWindow *window = createWindow(aboutBounds(), 0, 2);
	if (!window)
		return;
	runAboutSteps(aboutSteps(), window);
	delete window;
}

} // namespace Quarn
