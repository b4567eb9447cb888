/*
 * Runs the Macintosh Loom's menus, fonts and cursor, its list of drafts and the small practice box
 * that shows up to four notes. The box follows game variable 50: update() creates it, redraws it
 * when the notes change and deletes it when they become 0. It is copied straight to the system's
 * screen and not into _surface, so _surface can restore what was under it when it moves or goes. A
 * press on the box passes from handleEvent() to dragPracticeBox(), which keeps control until the
 * button is released and tells a click from a drag.
 */
#include "engines/quarn/macgui/macgui_loom.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/input/verbs.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/quarn.h"
#include "graphics/font.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/surface.h"

namespace Quarn {

namespace {

const int kBoxWidth = 64, kBoxHeight = 24;
const int32 kUIEnhancements = 0x100;
// The verb that a click on the practice box sends to the input script; resetAfterLoad() removes it
// from a loaded game.
const int kPracticeVerb = 53;

// Copies the part of a surface's rectangle that lies on the system's screen.
void copyClippedToScreen(const Graphics::Surface &from, int fromX, int fromY, int x, int y, int w, int h) {
	if (!g_system || !from.getPixels())
		return;
	Common::Rect r((int16)x, (int16)y, (int16)(x + w), (int16)(y + h));
	r.clip(Common::Rect(g_system->getWidth(), g_system->getHeight()));
	// The second clip keeps to the pixels the source has, expressed in screen coordinates. The
	// copy then starts as far into the source as the clipping moved the corner: with y = -4 the
	// first row taken is fromY + 4.
	r.clip(
	    Common::Rect((int16)(x - fromX), (int16)(y - fromY), (int16)(x - fromX + from.w), (int16)(y - fromY + from.h)));
	if (r.isEmpty())
		return;
	g_system->copyRectToScreen(from.getBasePtr(fromX + r.left - x, fromY + r.top - y), from.pitch, r.left, r.top,
	                           r.width(), r.height());
}

} // namespace

MacLoomGui::MacLoomGui(QuarnEngine *vm, const Common::Path &resourceFile)
    : MacGuiImpl(vm, resourceFile), _practiceBoxPos(215, (int16)(376 + 2 * vm->_macScreenDrawOffset)) {}

MacLoomGui::~MacLoomGui() {
	if (_practiceBox) {
		_practiceBox->free();
		delete _practiceBox;
	}
}

bool MacLoomGui::getFontParams(int fontNumber, int &fontId, int &size, int &slant) const {
	if (MacGuiImpl::getFontParams(fontNumber, fontId, size, slant))
		return true;
	// The game's own family in three sizes; 17 is the game's text.
	if (fontNumber < 15 || fontNumber > 17)
		error("MacLoomGui: getFontParams: Unknown font id %d", fontNumber);
	// Indexed from font 15, so 16 gives size 12 and 17 gives 13.
	static const int kSizes[] = {9, 12, 13};
	fontId = _gameFontId;
	size = kSizes[fontNumber - 15];
	slant = 0;
	return true;
}

const Graphics::Font *MacLoomGui::getFontByQuarnId(int id) {
	if (id != 0)
		error("MacLoomGui::getFontByQuarnId: Invalid font id %d", id);
	return getFont(17);
}

bool MacLoomGui::handleMenu(int id, const Common::String &name) {
	if (MacGuiImpl::handleMenu(id, name))
		return true;
	switch (id) {
		case 101:
			runDraftsInventory();
			return true;
		case 204:
			runOptionsDialog();
			return true;
		case 205:
			if (runQuitDialog())
				_vm->quitGame();
			return true;
		default:
			warning("Unknown menu command: %d", id);
			return false;
	}
}

void MacLoomGui::updateMenus() {
	Graphics::MacMenu *menu = _windowManager ? _windowManager->getMenu() : nullptr;
	// Loading and saving both need bit 0x4000 of variable 221 clear, verb script 5 in place and
	// user input switched on; the engine's own check is added per entry.
	const bool allowed = !(gameVar(221) & 0x4000) &&
	                     *_vm->roleVar(_vm->VAR_VERB_SCRIPT, "VAR_VERB_SCRIPT", __FILE__, __LINE__) == 5 &&
	                     _vm->_userPut > 0;
	Graphics::MacMenuItem *file = menu ? menu->getMenuItem(1) : nullptr;
	if (!file || !file->submenu)
		return;
	const Common::Array<Graphics::MacMenuItem *> &items = file->submenu->items;
	if (items.size() > 0)
		items[0]->enabled = allowed && _vm->canLoadGameStateCurrently();
	if (items.size() > 1)
		items[1]->enabled = allowed && _vm->canSaveGameStateCurrently();
}

void MacLoomGui::resetAfterLoad() {
	reset();
	for (int slot = 1; slot < (int)_vm->_verbs.size(); slot++)
		if (_vm->_verbs[slot].verbid == kPracticeVerb)
			_vm->killVerb(slot);
}

void MacLoomGui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	// A release without its cursor gets the arrow rather than no cursor at all.
	if (!loadCursor(1000, width, height, hotspotX, hotspotY, animate))
		arrowCursor(width, height, hotspotX, hotspotY, animate);
}

int MacLoomGui::gameVar(int var) const {
	return _vm->_quarnVars && var >= 0 && var < _vm->_numVariables ? _vm->_quarnVars[var] : 0;
}

// The practice box.

void MacLoomGui::copyBoxToScreen(const Common::Point &at) const {
	if (_practiceBox)
		copyClippedToScreen(*_practiceBox, 0, 0, at.x, at.y, kBoxWidth, kBoxHeight);
}

void MacLoomGui::restoreUnderBox(const Common::Point &at) const {
	if (_surface)
		copyClippedToScreen(*_surface, at.x, at.y, at.x, at.y, kBoxWidth, kBoxHeight);
}

void MacLoomGui::update(int /*delta*/) {
	// While variable 128 is set the box is left as it is, neither redrawn nor deleted.
	if (gameVar(128) != 0)
		return;
	const int notes = gameVar(50);
	if (notes == 0) {
		if (_practiceBox) {
			debug(1, "MacLoomGui: Deleting practice mode box");
			// The game's picture goes back first, then the box is freed. The pointer must become
			// null, as handleEvent() and the next update() take it to mean that a box exists.
			restoreUnderBox(_practiceBoxPos);
			_practiceBox->free();
			delete _practiceBox;
			_practiceBox = nullptr;
		}
		return;
	}
	const bool blackAndWhite = _vm->_renderMode == Common::kRenderMacintoshBW;
	if (!_practiceBox) {
		debug(1, "MacLoomGui: Creating practice mode box");
		_practiceBox = new Graphics::Surface();
		_practiceBox->create(kBoxWidth, kBoxHeight, Graphics::PixelFormat::createFormatCLUT8());
		_practiceBox->fillRect(Common::Rect(kBoxWidth, kBoxHeight), 0);
		const uint32 frame = blackAndWhite ? 15 : 7;
		_practiceBox->hLine(2, 1, 61, frame);
		_practiceBox->hLine(2, 22, 61, frame);
		_practiceBox->vLine(1, 2, 21, frame);
		_practiceBox->vLine(62, 2, 21, frame);
		_practiceBoxNotes = 0;
	} else if (notes == _practiceBoxNotes) {
		// Even with the same notes the box is copied again on each update, since _surface does not
		// contain it and game drawing can cover it.
		copyBoxToScreen(_practiceBoxPos);
		return;
	}
	debug(1, "MacLoomGui: Drawing practice mode notes");
	_practiceBoxNotes = notes;
	// Clears the inside alone, so the frame drawn at creation stays.
	_practiceBox->fillRect(Common::Rect(2, 2, 62, 22), 0);
	static const byte kNoteColors[] = {4, 12, 14, 10, 11, 3, 9, 15};
	const Graphics::Font *font = getFont(17);
	for (int k = 0; k < 4 && font; k++) {
		// Each note takes four bits, lowest first, and values outside 2 to 9 leave a gap. For 0x32
		// the first note is 2, character 16 in colour 4 at x = 9; the second is 3, character 17 in
		// colour 12 at x = 22.
		const int note = (notes >> (4 * k)) & 15;
		if (note < 2 || note > 9)
			continue;
		font->drawChar(_practiceBox, (uint32)(note + 14), 9 + 13 * k, 5, blackAndWhite ? 15 : kNoteColors[note - 2]);
	}
	copyBoxToScreen(_practiceBoxPos);
}

bool MacLoomGui::handleEvent(Common::Event event) {
	if (MacGuiImpl::handleEvent(event))
		return true;
	if (_vm->isPaused() || !_practiceBox || _vm->_userPut <= 0 || event.type != Common::EVENT_LBUTTONDOWN)
		return false;
	if (!Common::Rect(_practiceBoxPos.x, _practiceBoxPos.y, _practiceBoxPos.x + kBoxWidth,
	                  _practiceBoxPos.y + kBoxHeight)
	         .contains(event.mouse))
		return false;
	return dragPracticeBox(event);
}

// Runs its own event loop until the button is up or the engine quits. The pointer has to travel
// more than 2 pixels from the press on either axis to start a drag; a shorter one counts as a
// click and runs the input script.
bool MacLoomGui::dragPracticeBox(const Common::Event &press) {
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	if (!events)
		return false;
	const Common::Point start = _practiceBoxPos;
	const int screenWidth = g_system->getWidth(), screenHeight = g_system->getHeight();
	const int offset = 2 * _vm->_macScreenDrawOffset;
	int top = offset;
	if (_vm->isUsingOriginalGUI() && top < 23)
		top = 23;
	const int bottom = screenHeight - kBoxHeight - offset;
	bool dragging = false;
	while (!Engine::shouldQuit()) {
		bool moved = false;
		Common::Point pointer;
		bool released = false;
		Common::Event event;
		while (events->pollEvent(event)) {
			if (event.type == Common::EVENT_MOUSEMOVE) {
				if (!dragging && (ABS(event.mouse.x - press.mouse.x) > 2 || ABS(event.mouse.y - press.mouse.y) > 2))
					dragging = true;
				if (dragging) {
					moved = true;
					pointer = event.mouse;
				}
			} else if (event.type == Common::EVENT_LBUTTONUP) {
				released = true;
				break;
			}
		}
		// A release the window never saw (let go outside it) shows in the button state.
		if (!released && !(events->getButtonState() & Common::LBUTTON))
			released = true;
		if (released) {
			if (!dragging)
				_vm->runInputScript(1, kPracticeVerb, 1);
			return true;
		}
		if (moved) {
			// The position is worked out from the start and the whole travel since the press, so
			// rounding does not add up. Without the enhancement x drops to a multiple of 16: 221
			// becomes 208.
			int x = start.x + pointer.x - press.mouse.x, y = start.y + pointer.y - press.mouse.y;
			x = CLIP(x, 0, MAX(0, screenWidth - kBoxWidth));
			if (!_vm->enhancementEnabled(kUIEnhancements))
				x &= ~15;
			y = CLIP(y, top, MAX(top, bottom));
			const Common::Point to((int16)x, (int16)y);
			if (to != _practiceBoxPos) {
				// The old place must be restored before the box is copied to the new one; where
				// the two overlap, the other order would wipe part of the box.
				restoreUnderBox(_practiceBoxPos);
				copyBoxToScreen(to);
				_practiceBoxPos = to;
			}
		}
		g_system->delayMillis(20);
		g_system->updateScreen();
	}
	return true;
}

// The drafts inventory.

Common::String MacLoomGui::draftName(int draft, int value) {
	static const char *const kNames[16] = {
	    "Opening:",  "Straw Into Gold:", "Dyeing:",   "Night Vision:", "Twisting:",   "Sleep:",
	    "Emptying:", "Invisibility:",    "Terror:",   "Sharpening:",   "Reflection:", "Healing:",
	    "Silence:",  "Shaping:",         "Unmaking:", "Transcendence:"};
	// Bit 0x2000 marks a draft whose name and notes may be shown; draftNotes() tests the same bit.
	if (!(value & 0x2000) || draft < 0 || draft > 15)
		return "Unknown:";
	return kNames[draft];
}

Common::String MacLoomGui::draftNotes(int value) {
	if (!(value & 0x2000))
		return "????";
	static const char kNotes[] = "cdefgabC";
	// Three bits per note, lowest first: 0x2688 has the known bit and the values 0, 1, 2, 3, which
	// gives "cdef".
	return Common::String::format("%c%c%c%c", kNotes[value & 7], kNotes[(value >> 3) & 7], kNotes[(value >> 6) & 7],
	                              kNotes[(value >> 9) & 7]);
}

void MacLoomGui::runDraftsInventory() {
	MacDialogWindow *window = createWindow(Common::Rect(110, 20, 540, 252), 0, 2);
	if (!window)
		return;
	const int width = window->innerSurface()->w;
	const int lineHeight = getFont(0) ? getFont(0)->getFontHeight() : 12;
	auto text = [&](int x, int y, const Common::String &s, Graphics::TextAlign align) {
		window->addStaticText(Common::Rect((int16)x, (int16)y, (int16)width, (int16)(y + lineHeight)), s, true, align)
		    ->setWordWrap(false);
	};
	text(0, 4, "Drafts", Graphics::kTextAlignCenter);
	for (int i = 0; i < 16; i++) {
		const int value = _vm->draftValue(i);
		// Two columns of eight: draft 9 is in the right one at y = 48.
		const int y = 24 + 24 * (i % 8);
		text(i < 8 ? 20 : 240, y, draftName(i, value), Graphics::kTextAlignLeft);
		text(i < 8 ? 140 : 360, y, draftNotes(value), Graphics::kTextAlignLeft);
	}
	window->show();
	window->innerSurface()->vLine(210, 44, 184, window->black());
	// The line is drawn directly on the window's surface, so its area has to be marked by hand for
	// update() to show it.
	window->markRectAsDirty(Common::Rect(210, 44, 211, 185));
	window->update();
	delay();
	delete window;
}

} // namespace Quarn
