// The verb slots of versions 3 to 6: finding, highlighting, drawing and killing them, verbs made
// from object images, and the turn of the frame's click or key into a call of the input script.
// The drawing goes through the verb canvas (verbs.h).

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"
#include "graphics/surface.h"

namespace Quarn {

namespace {

const uint32 kTagIMHD = makeTag('I', 'M', 'H', 'D');
const uint32 kTagIM01 = makeTag('I', 'M', '0', '1');

bool macIndy3VerbsOwnedByGui(const QuarnEngine &vm) {
	return vm._game.id == GID_INDY3 && vm._game.platform == Common::kPlatformMacintosh && vm._macGui;
}

bool macVerbGuiActive(const QuarnEngine &vm) {
	return vm._macGui && vm._macGui->isVerbGuiActive();
}

// A rectangle from its four edges, whatever their order: the verbs keep -1 in oldRect.
Common::Rect edges(int left, int top, int right, int bottom) {
	Common::Rect r;
	r.left = (int16)left;
	r.top = (int16)top;
	r.right = (int16)right;
	r.bottom = (int16)bottom;
	return r;
}

} // namespace

void QuarnEngine::resetVerbs() {
	_verbs.clear();
	_verbs.resize(_numVerbs > 0 ? (uint)_numVerbs : 0);
	for (VerbSlot &vs : _verbs) {
		vs.curRect.right = (int16)(_screenWidth - 1);
		vs.curRect.bottom = -1;
		vs.color = 2;
		vs.hicolor = 0;
		vs.dimcolor = 1;
		vs.type = kTextVerbType;
	}
	_verbMouseOver = 0;
}

int QuarnEngine::getVerbSlot(int verbid, int saveid) const {
	for (int i = 1; i < (int)_verbs.size(); ++i)
		if (_verbs[i].verbid == verbid && _verbs[i].saveid == saveid)
			return i;
	return 0;
}

void QuarnEngine::killVerb(int slot) {
	if (slot <= 0 || slot >= (int)_verbs.size())
		return;
	VerbSlot &vs = _verbs[slot];
	vs.verbid = 0;
	vs.curmode = kVerbHidden;
	_res->nukeResource(rtVerb, (ResId)slot);
	if (_game.version <= 6 && vs.saveid == 0) {
		drawVerb(slot, false);
		verbMouseOver(0);
	}
	vs.saveid = 0;
}

int QuarnEngine::findVerbAtPos(int x, int y) const {
	for (int i = (int)_verbs.size() - 1; i > 0; --i) {
		const VerbSlot &vs = _verbs[i];
		if (vs.curmode != kVerbActive || !vs.verbid || vs.saveid || y < vs.curRect.top || y >= vs.curRect.bottom)
			continue;
		const int left = vs.center ? 2 * vs.curRect.left - vs.curRect.right : vs.curRect.left;
		if (x >= left && x < vs.curRect.right)
			return i;
	}
	return 0;
}

void QuarnEngine::verbMouseOver(int slot) {
	if (_game.version <= 2 && !(_userState & 0x80))
		return;
	if (slot == _verbMouseOver)
		return;
	const int count = (int)_verbs.size();
	if (_verbMouseOver > 0 && _verbMouseOver < count && _verbs[_verbMouseOver].type != kImageVerbType)
		drawVerb(_verbMouseOver, false);
	if (slot > 0 && slot < count && _verbs[slot].type != kImageVerbType && _verbs[slot].hicolor)
		drawVerb(slot, true);
	_verbMouseOver = (int16)slot;
}

void QuarnEngine::redrawVerbs() {
	if (_game.version <= 2 && !(_userState & 0x80))
		return;
	const int under = _cursorState > 0 ? findVerbAtPos(_mouse.x, _mouse.y) : 0;
	for (int i = 0; i < (int)_verbs.size(); ++i)
		drawVerb(i, i == under && _verbs[i].hicolor);
	_verbMouseOver = (int16)under;
}

void QuarnEngine::handleMouseOver(bool /*updateInventory*/) {
	if (_completeScreenRedraw)
		verbMouseOver(0);
	else if (_cursorState > 0)
		verbMouseOver(findVerbAtPos(_mouse.x, _mouse.y));
}

void QuarnEngine::drawVerb(int slot, bool highlighted) {
	int xoff = 0, yoff = 0;
	if (_game.platform == Common::kPlatformC64) {
		xoff = 1;
		yoff = _game.id == GID_ZAK ? 2 : 1;
	} else if (macIndy3VerbsOwnedByGui(*this)) {
		return; // the interface draws its own verbs
	}
	if (slot <= 0 || slot >= (int)_verbs.size())
		return;
	VerbSlot &vs = _verbs[slot];
	if (vs.saveid || vs.curmode == kVerbHidden || !vs.verbid) {
		restoreVerbBackground(slot);
		return;
	}
	if (vs.type == kImageVerbType) {
		drawVerbBitmap(slot, vs.curRect.left, vs.curRect.top);
		return;
	}

	restoreVerbBackground(slot);
	const bool rtlLeft = _language == Common::kLangHebrew && !vs.center;
	VerbTextStyle style;
	style.charset = vs.charset;
	style.x = (int16)((rtlLeft ? vs.origLeft : vs.curRect.left) + xoff);
	style.y = (int16)(vs.curRect.top + yoff);
	style.right = (int16)(_screenWidth + xoff - 1);
	style.center = vs.center;
	if (vs.curmode == kVerbDimmed)
		style.color = vs.dimcolor;
	else if (highlighted && vs.hicolor)
		style.color = vs.hicolor;
	else
		style.color = vs.color;

	const byte *text = getResourceAddress(rtVerb, slot);
	if (!text)
		return;
	const Common::Rect drawn = verbCanvas().drawText(4, style, text);

	vs.curRect.right = (int16)(drawn.right + xoff);
	vs.curRect.bottom = (int16)(drawn.bottom + yoff);
	if (_game.version <= 2) {
		const int byWidth = vs.curRect.left + 8 * getResourceSize(rtVerb, slot) - 8;
		vs.curRect.right = (int16)MIN(_screenWidth, byWidth);
	}
	vs.oldRect = drawn;
	if (rtlLeft)
		vs.curRect.left = drawn.left;
}

void QuarnEngine::restoreVerbBackground(int slot) {
	if (macIndy3VerbsOwnedByGui(*this) || slot < 0 || slot >= (int)_verbs.size())
		return;
	VerbSlot &vs = _verbs[slot];
	byte colour = vs.bkcolor;
	if (_game.platform == Common::kPlatformFMTowns && (_game.id == GID_MONKEY2 || _game.id == GID_ATLANTIS) &&
	    (int)colour == verbCanvas().townsTextTransparentColour())
		colour = 0;
	if (vs.oldRect.left == -1)
		return;
	// Its verbs stand over the interface's left edge; this keeps the edge from being erased.
	if (_game.id == GID_MONKEY && _game.platform == Common::kPlatformSegaCD && _language == Common::kLangJapanese &&
	    readVar(451) == 1 && vs.oldRect.left <= 34)
		vs.oldRect.left = 35;
	verbCanvas().restoreBackground(vs.oldRect, colour);
	vs.oldRect.left = -1;
}

void QuarnEngine::drawVerbBitmap(int slot, int x, int y) {
	VerbSlot &vs = _verbs[slot];
	const byte *img = getResourceAddress(rtVerb, slot);
	const uint32 size = img ? (uint32)getResourceSize(rtVerb, slot) : 0;
	const bool pce = _game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine;
	int width = 0, height = 0;
	const byte *image = nullptr;
	if (img && (_game.features & GF_OLD_BUNDLE)) {
		if (size >= 2) {
			width = img[0];
			height = img[1] / 8;
			image = img + 2;
		}
	} else if (img && (_game.features & GF_SMALL_HEADER)) {
		// The image block, then the object's code header; its offset is the image's own size.
		const uint32 header = size >= 4 ? READ_LE_UINT32(img) : size;
		const uint32 need = pce ? 16 : 18;
		if (header <= size && size - header >= need && header >= 8) {
			width = img[header + (pce ? 10 : 11)];
			height = img[header + (pce ? 15 : 17)] / 8;
			image = img + 8;
		}
	} else if (img) {
		const uint32 held = blockSize(img, size);
		const byte *imhd = findBlockWithin(kTagIMHD, img, held);
		if (imhd && READ_BE_UINT32(imhd + 4) >= 8 + 16) {
			width = READ_LE_UINT16(imhd + 8 + 12) / 8;
			height = READ_LE_UINT16(imhd + 8 + 14) / 8;
			image = findBlockWithin(kTagIM01, img, held);
		}
	}
	if (!image) {
		warning("drawVerbBitmap: verb %d has no image", vs.verbid);
		return;
	}

	VirtScreen &screen = _virtscr[kLowerBand];
	int row = y - screen.top;
	if (_game.version == 4)
		row &= ~7;
	// The strips must lie inside the verb screen: an image of another size would draw past it.
	if (x < 0 || row < 0 || x / 8 + width > _screenWidth / 8 || row + 8 * height > screen.h) {
		warning("drawVerbBitmap: verb %d's image of %dx%d strips does not fit the verb screen at (%d, %d)", vs.verbid,
		        width, height, x, y);
		return;
	}
	const uint32 imageSize = size - (uint32)(image - img);
	for (int i = 0; i < width; ++i)
		verbCanvas().drawImageStrip(screen, image, imageSize, x / 8 + i, row, 8 * width, 8 * height, i,
		                            pce && vs.verbid == 54);
	vs.curRect.right = (int16)(x + 8 * width);
	vs.curRect.bottom = (int16)(y + 8 * height);
	vs.oldRect = vs.curRect;
}

void QuarnEngine::grabVerbImageFromObject(int room, int object, int slot) {
	if (_game.heversion >= 70 && _objectRoomTable && object > 0 && object < _numGlobalObjects)
		room = _objectRoomTable[object];
	if (whereIsObject(object) == WIO_FLOBJECT)
		error("Can't grab verb image from flobject");
	if (_game.id == GID_LOOM && _game.platform == Common::kPlatformMacintosh && slot == 53 && _macScreen &&
	    _macScreen->getPixels())
		_macScreen->fillRect(Common::Rect(232, 152, 312, 192), 0);

	// A room that is not there leaves the verb as it was, as it always has.
	if (!getResourceAddress(rtRoom, room)) {
		warning("grabVerbImageFromObject: object %d has no image in room %d", object, room);
		return;
	}
	ObjectBlocks blocks;
	// Old bundles keep the image's size in the code block, small headers its width and height.
	const bool withCode = (_game.features & (GF_OLD_BUNDLE | GF_SMALL_HEADER)) != 0;
	findObjectInRoom(blocks, foImageHeader | (withCode ? foCodeHeader : 0), object, room);
	if (!blocks.image) {
		warning("grabVerbImageFromObject: object %d has no image in room %d", object, room);
		return;
	}
	// The copies: each part is taken from the room before the new resource may move it.
	Common::Array<byte> bytes;
	if (_game.features & GF_OLD_BUNDLE) {
		if (blocks.codeSize < 16) {
			warning("grabVerbImageFromObject: object %d's header is short", object);
			return;
		}
		bytes.push_back(blocks.code[9]);
		bytes.push_back(blocks.code[15]);
		bytes.resize(2 + blocks.imageSize);
		memcpy(bytes.data() + 2, blocks.image, blocks.imageSize);
	} else if (_game.features & GF_SMALL_HEADER) {
		if (!blocks.code || !blocks.headerSize) {
			warning("grabVerbImageFromObject: object %d's header is short", object);
			return;
		}
		bytes.resize(blocks.imageSize + blocks.headerSize);
		memcpy(bytes.data(), blocks.image, blocks.imageSize);
		memcpy(bytes.data() + blocks.imageSize, blocks.code, blocks.headerSize);
	} else {
		bytes.resize(blocks.imageSize);
		memcpy(bytes.data(), blocks.image, blocks.imageSize);
	}
	byte *dst = _res->createResource(rtVerb, (ResId)slot, (uint32)bytes.size());
	if (dst)
		memcpy(dst, bytes.data(), bytes.size());
}

void QuarnEngine::checkExecVerbs() {
	if (_userPut <= 0 || _inputCode == 0)
		return;

	if (_inputCode < kKeyMapSize) {
		int key = _inputCode;
		if (_game.id == GID_MONKEY && _game.platform == Common::kPlatformSegaCD) {
			runInputScript(4, key, 1);
			return;
		}
		if (!macVerbGuiActive(*this)) {
			for (int i = 1; i < (int)_verbs.size(); ++i) {
				const VerbSlot &vs = _verbs[i];
				if (vs.verbid && !vs.saveid && vs.curmode == kVerbActive && vs.key == key) {
					runInputScript(1, vs.verbid, 1);
					return;
				}
			}
		}
		if ((_game.id == GID_ATLANTIS || _game.id == GID_PASS) && key >= '1' && key <= '9') {
			// The keypad layout of the digits: 1 2 3 below, 7 8 9 above.
			static const int kDigitKeys[9] = {335, 336, 337, 331, 332, 333, 327, 328, 329};
			key = kDigitKeys[key - '1'];
		}
		if (_game.platform == Common::kPlatformFMTowns && _game.version == 3) {
			if (key == 319) {
				key = 0x8005;
				_inputCode = (uint16)key;
			} else if (_game.id == GID_ZAK && key >= 315 && key <= 318) {
				const int fslot = getVerbSlot(36, 0);
				if (fslot < (int)_verbs.size() && _verbs[fslot].curmode == kVerbActive && readVar(key + 0x87D4) == 0)
					runInputScript(1, key - 278, 0);
				return;
			}
		}
		runInputScript(4, key, 1);
		return;
	}

	if (_inputCode <= 0x3FFF)
		return;
	const int code = _game.version == 3 ? 0 : ((_inputCode & 0x8000) ? 1 : 2);
	if (_game.id == GID_SAMNMAX) {
		runInputScript(2, 0, code);
		return;
	}
	const VirtScreen *zone = verbCanvas().findVirtScreen(_mouse.y);
	if (!zone || (macVerbGuiActive(*this) && zone->number == kLowerBand))
		return;
	const int slot = findVerbAtPos(_mouse.x, _mouse.y);
	if (slot)
		runInputScript(1, _verbs[slot].verbid, code);
	else
		runInputScript(zone->number == kRoomScreen ? 2 : 1, 0, code);
}

// The canvas of the screens and the charset renderer.

VirtScreen *ScreenVerbCanvas::findVirtScreen(int y) {
	return _vm->findVirtScreen(y);
}

int ScreenVerbCanvas::townsTextTransparentColour() {
	return 0; // the FM-Towns text layer shows the picture through colour 0
}

Common::Rect ScreenVerbCanvas::drawText(int textSlot, const VerbTextStyle &style, const byte *text) {
	CharsetRenderer &cs = *_vm->_charset;
	StringTab &st = _vm->_string[checkRange(0, textSlot, kNumStringSlots - 1, "drawText: slot")];
	st.charset = (byte)(style.charset >= 0 ? style.charset : cs._curId);
	st.xpos = style.x;
	st.ypos = style.y;
	st.right = style.right;
	st.center = style.center;
	st.color = style.color;
	// Verb text cannot be taken down as a message: the message's text stays marked as it was.
	const bool hadMask = cs._hasMask;
	_vm->drawString(textSlot, text);
	cs._hasMask = hadMask;
	return edges(cs._str.left, cs._str.top, cs._str.right, cs._str.bottom);
}

void ScreenVerbCanvas::restoreBackground(const Common::Rect &rect, byte colour) {
	_vm->restoreBackground(rect, colour);
}

void ScreenVerbCanvas::drawImageStrip(VirtScreen &vs, const byte *image, uint32 imageSize, int column, int row,
                                      int width, int height, int strip, bool /*transparent*/) {
	// An image of no rows has nothing to draw; the decoder takes none.
	if (!image || height <= 0 || width <= 0)
		return;
	// The verb's copy is read only as far as its resource holds, a bound dropped however the
	// draw ends (a damaged strip leaves through the error); the strips mark the verb screen's
	// columns dirty as they go. The PC-Engine's tiles have no transparent colour, so the one
	// verb that asks for it draws as the others do.
	struct Detached {
		Gdi &gdi;
		~Detached() { gdi.setDetachedImage(nullptr, 0); }
	} detached{*_vm->_gdi};
	detached.gdi.setDetachedImage(image, imageSize);
	detached.gdi.drawBitmap(image, &vs, column, row, width, height, strip, 1, kDrawMaskOr | kDrawObjectImage);
}

void ScreenVerbCanvas::markRectAsDirty(VirtScreen &vs, const Common::Rect &rect) {
	_vm->markRectAsDirty((VirtScreenNumber)vs.number, rect.left, rect.right, rect.top, rect.bottom);
}

int ScreenVerbCanvas::defaultCharset(int textSlot) {
	return _vm->_string[checkRange(0, textSlot, kNumStringSlots - 1, "defaultCharset: slot")]._default.charset;
}

int ScreenVerbCanvas::currentCharset() {
	return _vm->_charset->_curId;
}

} // namespace Quarn
