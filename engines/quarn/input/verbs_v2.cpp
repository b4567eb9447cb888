// The verb interface of versions 1 and 2 (version 0 shares most of it): the fixed verbs, the
// four-line inventory with its scroll arrows, the seven highlight boxes, and the turn of a click
// or key into a call of the input script.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

// Slot = verb number; x in characters, y in text rows below the sentence line.
struct FixedVerb {
	const char *text;
	int x, y;
	const char *german; // "$", "*" and "<" are the charset's umlaut and sharp-s glyphs
	int gx, gy;
};

// The order is binding: entry i - 1 fills slot i, and i also becomes the verbid, the string
// resource number and the index into kVerbPrepositions.
const FixedVerb kFixedVerbs[15] = {
    {"Open", 8, 0, "$ffne", 7, 0},            // 1
    {"Close", 8, 1, "Schlie*e", 13, 1},       // 2
    {"Give", 0, 2, "Gebe", 0, 2},             // 3
    {"Turn on", 32, 0, "Ein", 37, 1},         // 4
    {"Turn off", 32, 1, "Aus", 37, 0},        // 5
    {"Fix", 32, 2, "Repariere", 23, 1},       // 6
    {"New Kid", 24, 0, "Person", 34, 2},      // 7
    {"Unlock", 24, 1, "Schlie*e auf", 23, 0}, // 8
    {"Push", 0, 0, "Dr<cke", 0, 0},           // 9
    {"Pull", 0, 1, "Ziehe", 0, 1},            // 10
    {"Use", 24, 2, "Benutz", 23, 2},          // 11
    {"Read", 8, 2, "Lese", 7, 2},             // 12
    {"Walk to", 15, 0, "Gehe zu", 13, 0},     // 13
    {"Pick up", 15, 1, "Nimm", 7, 1},         // 14
    {"What is", 15, 2, "Was ist", 13, 2},     // 15
};

// The preposition kind by verb number: 0xFF takes it from the object, other non-zero values
// need a second object.
const byte kVerbPrepositions[16] = {0, 0, 0, 4, 0, 0, 2, 0, 2, 0, 0, 0xFF, 0, 0, 0, 0};

// Top, left, bottom, right, relative to the verb screen: inventory entries 1 to 4, scroll up,
// scroll down, the sentence line.
const int16 kBoxesDos[7][4] = {{32, 0, 40, 144},   {32, 176, 40, 320}, {40, 0, 48, 144}, {40, 176, 48, 320},
                               {32, 144, 40, 176}, {40, 144, 48, 176}, {0, 0, 8, 320}};
const int16 kBoxesNes[7][4] = {{48, 16, 56, 120},  {48, 152, 56, 256}, {56, 16, 64, 120}, {56, 152, 64, 256},
                               {48, 128, 56, 136}, {48, 136, 56, 144}, {0, 16, 8, 256}};

// Positions in the two box tables. Entries 0 to 3 must stay first, because the inventory loops
// count from 0 and use the counter as the box number.
enum { kBoxScrollUp = 4, kBoxScrollDown = 5 };

bool isNES(const QuarnEngine &vm) {
	return vm._game.platform == Common::kPlatformNES;
}

// Must match the smallest top among the inventory boxes of the same table; clicks above it are
// never tested against those boxes.
int inventoryTop(const QuarnEngine &vm) {
	return isNES(vm) ? 48 : 32;
}

} // namespace

// Negative for a point above the verb screen, so a comparison with inventoryTop also rejects
// clicks in the room.
int QuarnEngine_v2::verbScreenRow(int y) {
	return y - _virtscr[kLowerBand].top;
}

void QuarnEngine_v2::initVerbSlots() {
	for (int i = 1; i <= 15; ++i)
		killVerb(i);
	// Slot 0 carries no verb, so fifteen fixed verbs need at least sixteen slots.
	if (_verbs.size() <= 15)
		error("initVerbSlots: %d verb slots hold no fixed verbs", (int)_verbs.size());
	const bool german = _language == Common::kLangGerman;
	const bool plainIIgs = _game.platform == Common::kPlatformApple2GS && !enhancementEnabled(0x8);
	const int top = _virtscr[kLowerBand].top;
	for (int i = 1; i <= 15; ++i) {
		const FixedVerb &fv = kFixedVerbs[i - 1];
		VerbSlot &vs = _verbs[i];
		vs.verbid = (uint16)i;
		vs.color = plainIIgs ? 1 : 5;
		vs.hicolor = plainIIgs ? 1 : 7;
		vs.dimcolor = plainIIgs ? 1 : 11;
		vs.type = kTextVerbType;
		// Takes whichever charset is in use at the time of the call, so the right one has to be
		// current before the slots are filled.
		vs.charset = (byte)verbCanvas().currentCharset();
		vs.curmode = kVerbActive;
		vs.saveid = 0;
		vs.key = 0;
		vs.center = false;
		vs.imgindex = 0;
		vs.prep = kVerbPrepositions[i];
		// Characters and rows are 8 pixels, and the last 8 skip the sentence line. "Unlock" at
		// (24, 1) gets left 192 and top + 16; its German text at (23, 0) gets left 184 and top +
		// 8.
		vs.curRect.left = vs.origLeft = (int16)(8 * (german ? fv.gx : fv.x));
		vs.curRect.top = (int16)(top + 8 * (german ? fv.gy : fv.y) + 8);
		storeStringResource(rtVerb, i, (const byte *)(german ? fv.german : fv.text));
	}
}

void QuarnEngine_v2::setupV2MouseOverBoxes() {
	const bool nes = isNES(*this), c64 = _game.platform == Common::kPlatformC64;
	byte hi1 = 14, hi2 = 14;
	// hi1 goes to the arrows and hi2 to the text boxes, so the two plain CGA modes change only the
	// text highlight. The platform cases further down override both.
	if (_renderMode == Common::kRenderCGA || _renderMode == Common::kRenderCGAComp)
		hi2 = 15;
	else if (_renderMode == Common::kRenderHercA || _renderMode == Common::kRenderHercG ||
	         _renderMode == Common::kRenderCGA_BW)
		hi1 = hi2 = 15;
	// (colour, highlight) of the text boxes and of the two arrows.
	byte textColor = 13, textHi = hi2, arrowColor = 1, arrowHi = hi1;
	if (nes) {
		// With equal colour and highlight, recolouring a box changes no pixel.
		textColor = textHi = arrowColor = arrowHi = 0;
	} else if (c64 || (_game.platform == Common::kPlatformApple2GS && enhancementEnabled(0x8))) {
		textColor = 16;
		textHi = 7;
		arrowColor = 6;
		arrowHi = 7;
	} else if (_game.platform == Common::kPlatformApple2GS) {
		textColor = textHi = arrowColor = arrowHi = 1;
	}
	const int16(*table)[4] = nes ? kBoxesNes : kBoxesDos;
	// The C64 boxes sit one pixel right and down: the first becomes top 33, left 1, bottom 41,
	// right 145.
	const int shift = c64 ? 1 : 0;
	for (int i = 0; i < kNumV2MouseOverBoxes; ++i) {
		V2MouseoverBox &box = _mouseOverBoxesV2[i];
		box.rect.top = (int16)(table[i][0] + shift);
		box.rect.left = (int16)(table[i][1] + shift);
		box.rect.bottom = (int16)(table[i][2] + shift);
		box.rect.right = (int16)(table[i][3] + shift);
		const bool arrow = i == kBoxScrollUp || i == kBoxScrollDown;
		box.color = arrow ? arrowColor : textColor;
		box.hicolor = arrow ? arrowHi : textHi;
	}
	_mouseOverBoxV2 = -1;
}

// Works on pixels already drawn: it swaps a box's normal colour for its highlight and back,
// without drawing the text again. Text in a box must therefore be drawn in that box's own colour.
void QuarnEngine_v2::highlightV2MouseOverBox(int x, int y) {
	if (!(_userState & 0x40)) {
		_mouseOverBoxV2 = -1;
		return;
	}
	int found = -1;
	// With the cursor off, found stays -1, which still lets the box lit before return to its
	// normal colour.
	if (_cursorState > 0) {
		const int row = verbScreenRow(y);
		for (int i = 0; i < kNumV2MouseOverBoxes; ++i)
			if (_mouseOverBoxesV2[i].rect.contains((int16)x, (int16)row)) {
				found = i;
				break;
			}
	}
	// Version 0 carries on even when the box is the same, and so recolours it on every call.
	if (found == _mouseOverBoxV2 && _game.version != 0)
		return;

	VirtScreen &vs = _virtscr[kLowerBand];
	// Turns the pixels of one colour in a box into another, inside the verb screen only.
	auto recolour = [&](int box, bool on) {
		const V2MouseoverBox &b = _mouseOverBoxesV2[box];
		const byte from = on ? b.color : b.hicolor, to = on ? b.hicolor : b.color;
		// The loop below writes straight into the screen's memory, so the box has to be clipped to
		// the screen first.
		Common::Rect r = b.rect.findIntersectingRect(Common::Rect(vs.w, vs.h));
		if (r.isEmpty())
			return;
		if (vs.pixels && vs.format.bytesPerPixel == 1) {
			for (int yy = r.top; yy < r.bottom; ++yy) {
				byte *row = (byte *)vs.pixels + yy * vs.pitch;
				for (int xx = r.left; xx < r.right; ++xx)
					if (row[xx] == from)
						row[xx] = to;
			}
		}
		verbCanvas().markRectAsDirty(vs, r);
	};
	// The old box goes off before the new one goes on. In version 0 both can be the same box, and
	// the reverse order would leave it unlit.
	if (_mouseOverBoxV2 >= 0 && _mouseOverBoxV2 < kNumV2MouseOverBoxes)
		recolour(_mouseOverBoxV2, false);
	if (found >= 0)
		recolour(found, true);
	_mouseOverBoxV2 = (int8)found;
}

void QuarnEngine_v2::redrawV2Inventory() {
	// The text is about to be drawn in normal colours, so no box counts as lit; the next highlight
	// call then finds the box under the mouse as new.
	_mouseOverBoxV2 = -1;
	if (!(_userState & 0x40))
		return;
	const bool nes = isNES(*this);
	VirtScreen &vs = _virtscr[kLowerBand];
	Common::Rect area;
	area.top = (int16)(vs.top + inventoryTop(*this));
	area.left = 0;
	area.bottom = (int16)(vs.top + vs.h);
	area.right = (int16)_screenWidth;
	verbCanvas().restoreBackground(area, 0);

	auto write = [&](int box, const byte *text) {
		const V2MouseoverBox &b = _mouseOverBoxesV2[box];
		VerbTextStyle style;
		style.x = b.rect.left;
		style.y = (int16)(b.rect.top + vs.top);
		style.right = (int16)(b.rect.right - 1);
		style.color = b.color;
		verbCanvas().drawText(1, style, text);
	};

	const int ego = VAR(VAR_EGO);
	const int count = getInventoryCount(ego);
	// At 8 pixels a character, 18 fill an entry box 144 wide and 13 fill the NES box 104 wide. The
	// buffer below holds the longer length plus its terminator.
	const uint maxChars = nes ? 13 : 18;
	for (int i = 0; i < 4; ++i) {
		const int n = nes ? count - _inventoryOffset - i : _inventoryOffset + i + 1;
		const int object = findInventory(ego, n);
		// The first missing object ends the list, while an object without a name only leaves its
		// own box blank.
		if (!object)
			break;
		const byte *name = getObjOrActorName(object);
		if (!name) {
			warning("redrawV2Inventory: inventory object %d has no name", object);
			continue;
		}
		byte cut[19];
		uint len = 0;
		while (len < maxChars && name[len]) {
			cut[len] = name[len];
			++len;
		}
		cut[len] = 0;
		write(i, cut);
	}
	if (_inventoryOffset != 0)
		write(kBoxScrollUp, (const byte *)(nes ? "~" : " \x01\x02"));
	if (_inventoryOffset + (nes ? 2 : 4) < count)
		write(kBoxScrollDown, (const byte *)(nes ? "\x7F" : " \x03\x04"));
}

// Answers the object in the clicked box, or 0. A click on an arrow scrolls and also answers 0, so
// a caller that must tell the cases apart compares _inventoryOffset before and after.
int QuarnEngine_v2::findV2InventoryClick(int x, int y) {
	const int row = verbScreenRow(y);
	if (row < inventoryTop(*this) || (_inputCode & 0x4000))
		return 0;
	const int count = getInventoryCount(VAR(VAR_EGO));
	if (_mouseOverBoxesV2[kBoxScrollUp].rect.contains((int16)x, (int16)row)) {
		// Scrolling moves by two entries, one row of the two columns, and this test keeps the
		// offset from dropping below zero.
		if (_inventoryOffset >= 2) {
			_inventoryOffset -= 2;
			redrawV2Inventory();
		}
		return 0;
	}
	if (_mouseOverBoxesV2[kBoxScrollDown].rect.contains((int16)x, (int16)row)) {
		if ((isNES(*this) ? (int)_inventoryOffset - 2 : _inventoryOffset + 4) < count) {
			_inventoryOffset += 2;
			redrawV2Inventory();
		}
		return 0;
	}
	for (int i = 0; i < 4; ++i)
		if (_mouseOverBoxesV2[i].rect.contains((int16)x, (int16)row))
			return findInventory(VAR(VAR_EGO), i + 1 + _inventoryOffset);
	return 0;
}

void QuarnEngine_v2::handleMouseOver(bool updateInventory) {
	if (_cursorState > 0) {
		// During a complete redraw no verb counts as being under the mouse.
		verbMouseOver(_completeScreenRedraw ? 0 : findVerbAtPos(_mouse.x, _mouse.y));
		if (updateInventory) {
			_inventoryOffset = 0;
			redrawV2Inventory();
		} else if (_completeScreenRedraw) {
			redrawV2Inventory();
		}
	} else if (updateInventory) {
		_inventoryOffset = 0;
		redrawV2Inventory();
	}
	// Has to come last, since redrawing the inventory forgets the lit box and paints its text in
	// the normal colour.
	highlightV2MouseOverBox(_mouse.x, _mouse.y);
}

// Turns one input into at most one script call. The first argument gives the kind: 1 verb, 2 room,
// 3 inventory object, 4 key, 5 sentence line.
void QuarnEngine_v2::checkExecVerbs() {
	if (_userPut <= 0 || _inputCode == 0)
		return;

	// Values from 0x4000 up are mouse buttons, passed on as code 1 or 2; smaller ones are keys.
	if (_inputCode > 0x3FFF) {
		const int code = (_inputCode & 0x8000) ? 1 : 2;
		const VirtScreen *zone = verbCanvas().findVirtScreen(_mouse.y);
		if (!zone)
			return;
		const int row = _mouse.y - zone->top;
		if (zone->number == kLowerBand && row <= 8) {
			runInputScript(5, 0, 0); // the sentence line
		} else if (zone->number != kLowerBand || row < inventoryTop(*this)) {
			const int slot = findVerbAtPos(_mouse.x, _mouse.y);
			if (slot)
				runInputScript(1, _verbs[slot].verbid, code);
			else
				runInputScript(zone->number == kRoomScreen ? 2 : 1, 0, code);
		} else {
			// Zero after a scroll or on an empty box, and then no script runs.
			const int object = findV2InventoryClick(_mouse.x, _mouse.y);
			if (object > 0)
				runInputScript(3, object, 0);
		}
		return;
	}
	if (_inputCode >= kKeyMapSize)
		return;

	const int key = _inputCode;
	// Verb keys come before the inventory keys below, and the first matching slot wins. A slot
	// whose key is 0 cannot match, because input 0 has already returned.
	for (int i = 1; i < (int)_verbs.size(); ++i) {
		const VerbSlot &vs = _verbs[i];
		if (vs.verbid && !vs.saveid && vs.curmode == kVerbActive && vs.key == key) {
			runInputScript(1, vs.verbid, 1);
			return;
		}
	}
	static const char kEntryKeys[] = "iokl";
	// strchr narrows its argument to a char, so without the upper limit a code such as 0x169 would
	// pass for 'i'.
	if (const char *k = key > 0 && key < 128 ? strchr(kEntryKeys, key) : nullptr) {
		// With an offset of 2, 'k' is at index 2 and asks for entry 5.
		const int object = findInventory(VAR(VAR_EGO), (int)(k - kEntryKeys) + 1 + _inventoryOffset);
		if (object > 0)
			runInputScript(3, object, 0);
		// An entry key is used up even when its place is empty, and does not reach the script as a
		// plain key.
		return;
	}
	if (key == 'u') {
		if (_inventoryOffset >= 2)
			_inventoryOffset -= 2;
		redrawV2Inventory();
		return;
	}
	if (key == 'j') {
		if (_inventoryOffset + 4 < getInventoryCount(VAR(VAR_EGO)))
			_inventoryOffset += 2;
		redrawV2Inventory();
		return;
	}
	runInputScript(4, key, 1);
}

} // namespace Quarn
