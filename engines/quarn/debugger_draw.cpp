// The costume-script dump and the on-screen fills of walk boxes and object rectangles.

#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/actors/costume_akos.h"
#include "engines/quarn/debugger.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

#include <cstdlib>

namespace Quarn {

// ---- Costume-script dump ----

namespace {

// How an operand's bytes are read. kNone marks an unused slot, which prints as 0 without touching
// the payload.
enum Operand { kNone, kByte, kSigned, kUnsigned };

// One instruction of fixed length: its text and up to three values, each from an offset.
struct CosOp {
	// The two opcode bytes read high byte first, unlike the 16-bit operands, which are low byte
	// first.
	uint16 opcode;
	// A printf format: its conversions take the values in the order of kind and at, so the three
	// must change together.
	const char *text;
	// Counts the two opcode bytes too, and is what the dump advances by.
	byte length;
	Operand kind[3];
	// Offsets from the first opcode byte, so 2 is the first byte after the opcode. Each operand
	// must end within length, the only bound checked before it is read.
	byte at[3];
};

// The bytes C0 10 34 12 05 match the 0xC010 row: the byte at 4 gives 5, the signed word at 2 gives
// 0x1234, and the line reads "VAR[5] = 4660". The draws 0xC020, 0xC021, 0xC022 and 0xC025 have no
// row, as their length depends on their limb count.
const CosOp kCosOps[] = {
    {0xC001, "RETURN\n", 2, {kNone, kNone, kNone}, {0, 0, 0}},
    {0xC010, "VAR[%d] = %d\n", 5, {kByte, kSigned, kNone}, {4, 2, 0}},
    {0xC015, "START SOUND %d\n", 3, {kByte, kNone, kNone}, {2, 0, 0}},
    {0xC016, "IF SOUND RUNNING VAR[%d] GOTO [%04x]\n", 5, {kByte, kUnsigned, kNone}, {4, 2, 0}},
    {0xC017, "IF NOT SOUND RUNNING VAR[%d] GOTO [%04x]\n", 5, {kByte, kUnsigned, kNone}, {4, 2, 0}},
    {0xC018, "IF SOUND RUNNING %d GOTO [%04x]\n", 5, {kByte, kUnsigned, kNone}, {4, 2, 0}},
    {0xC019, "IF NOT SOUND RUNNING %d GOTO [%04x]\n", 5, {kByte, kUnsigned, kNone}, {4, 2, 0}},
    {0xC030, "GOTO [%04x]\n", 4, {kUnsigned, kNone, kNone}, {2, 0, 0}},
    {0xC031, "IF VAR[%d] GOTO [%04x]\n", 5, {kByte, kUnsigned, kNone}, {4, 2, 0}},
    {0xC040, "VAR[%d] += %d\n", 5, {kByte, kSigned, kNone}, {4, 2, 0}},
    {0xC042, "START SOUND %d SOFT\n", 3, {kByte, kNone, kNone}, {2, 0, 0}},
    {0xC044, "START SOUND VAR[%d] SOFT\n", 3, {kByte, kNone, kNone}, {2, 0, 0}},
    {0xC045, "USER CONDITION %d = VAR[%d] GOTO [%04x] \n", 5, {kByte, kByte, kByte}, {3, 4, 2}},
    {0xC046, "VAR[%d] = USER CONDITION %d GOTO [%04x] \n", 5, {kByte, kByte, kByte}, {4, 3, 2}},
    {0xC047, "TALK CONDITION %d SET GOTO [%04x] \n", 4, {kByte, kByte, kNone}, {3, 2, 0}},
    {0xC048, "VAR[%d] = TALK CONDITION %d GOTO [%04x] \n", 5, {kByte, kByte, kByte}, {4, 3, 2}},
    {0xC050, "IGNORE %d\n", 3, {kByte, kNone, kNone}, {2, 0, 0}},
    {0xC060, "VAR[0]++\n", 2, {kNone, kNone, kNone}, {0, 0, 0}},
    {0xC061, "START SOUND QUICK\n", 2, {kNone, kNone, kNone}, {0, 0, 0}},
    {0xC070, "IF VAR[%d] == %d GOTO [%04x]\n", 7, {kByte, kSigned, kUnsigned}, {4, 5, 2}},
    {0xC071, "IF VAR[%d] != %d GOTO [%04x]\n", 7, {kByte, kSigned, kUnsigned}, {4, 5, 2}},
    {0xC072, "IF VAR[%d] < %d GOTO [%04x]\n", 7, {kByte, kSigned, kUnsigned}, {4, 5, 2}},
    {0xC073, "IF VAR[%d] <= %d GOTO [%04x]\n", 7, {kByte, kSigned, kUnsigned}, {4, 5, 2}},
    {0xC074, "IF VAR[%d] > %d GOTO [%04x]\n", 7, {kByte, kSigned, kUnsigned}, {4, 5, 2}},
    {0xC075, "IF VAR[%d] >= %d GOTO [%04x]\n", 7, {kByte, kSigned, kUnsigned}, {4, 5, 2}},
    {0xC080, "START ANIMATION %d\n", 3, {kByte, kNone, kNone}, {2, 0, 0}},
    {0xC081, "START ANIMATION VAR[%d]\n", 3, {kByte, kNone, kNone}, {2, 0, 0}},
    {0xC082, "VAR[%d] = RANDOM BETWEEN %d AND %d\n", 7, {kByte, kSigned, kSigned}, {6, 2, 4}},
    {0xC083, "ZCLIP %d\n", 3, {kByte, kNone, kNone}, {2, 0, 0}},
    {0xC084, "START ANIMATION ACTOR VAR[%d] VAR[%d]\n", 4, {kByte, kByte, kNone}, {2, 3, 0}},
    {0xC085, "ACTOR VAR[%d] VAR[%d] = %d\n", 6, {kByte, kByte, kSigned}, {2, 3, 4}},
    {0xC086, "DESTROY ACTOR\n", 2, {kNone, kNone, kNone}, {0, 0, 0}},
    {0xC087, "SET DRAW OFFSETS %d %d\n", 6, {kSigned, kSigned, kNone}, {2, 4, 0}},
    {0xC088, "GOTO OFFSET AT VAR[%d]\n", 3, {kByte, kNone, kNone}, {2, 0, 0}},
    {0xC08D, "START SOUND VAR[%d]\n", 3, {kByte, kNone, kNone}, {2, 0, 0}},
    {0xC0A0, "START TALK %d {%d}\n", 4, {kByte, kByte, kNone}, {2, 3, 0}},
    {0xC0A1, "IF ACTOR TALKING GOTO [%04x]\n", 4, {kUnsigned, kNone, kNone}, {2, 0, 0}},
    {0xC0A2, "IF NOT ACTOR TALKING GOTO [%04x]\n", 4, {kUnsigned, kNone, kNone}, {2, 0, 0}},
    {0xC0A3, "START TALK VAR[%d]\n", 3, {kByte, kNone, kNone}, {2, 0, 0}},
    {0xC0FF, "STOP\n", 2, {kNone, kNone, kNone}, {0, 0, 0}},
};

// A linear search, so the rows need no particular order; null means an opcode of unknown length.
const CosOp *findCosOp(uint16 opcode) {
	for (const CosOp &op : kCosOps)
		if (op.opcode == opcode)
			return &op;
	return nullptr;
}

int operand(const byte *p, Operand kind) {
	switch (kind) {
		case kByte:
			return p[0];
		// The bytes FE FF give -2 here, but 65534 as kUnsigned.
		case kSigned:
			return (int16)READ_LE_UINT16(p);
		case kUnsigned:
			return READ_LE_UINT16(p);
		default:
			return 0;
	}
}

} // namespace

// Walks the payload one instruction at a time and stops at the first one it cannot measure or that
// runs past size. Every read behind pos is preceded by a holds() check, whose 64-bit sum keeps a
// large position from wrapping round to a small one.
void QuarnDebugger::dumpCostumeScript(const byte *aksq, uint32 size) {
	uint32 pos = 0;
	// The bytes from pos on; an instruction that needs more stops the dump.
	auto holds = [&](uint32 at, uint32 bytes) { return (uint64)pos + at + bytes <= size; };
	// The limbs from offset at of the instruction: false when they run past the payload.
	auto limbs = [&](uint32 at, uint32 count, uint32 &length) {
		// A limb takes 5 bytes, or 6 when the top bit of its fifth byte is set. For 0xC020 with
		// one limb of each kind, at goes from 3 to 8 to 14, and 14 becomes the instruction's
		// length. A count of 0 leaves just the header.
		for (uint32 i = 0; i < count; i++) {
			if (!holds(at, 5))
				return false;
			const byte *l = aksq + pos + at;
			const int x = (int16)READ_LE_UINT16(l), y = (int16)READ_LE_UINT16(l + 2);
			if (l[4] & 0x80) {
				if (!holds(at, 6))
					return false;
				debugPrintf("\tEXTENDED OFFSET %d POS %d,%d\n", READ_BE_UINT16(l + 4), x, y);
				at += 6;
			} else {
				debugPrintf("\tOFFSET %d POS %d,%d\n", l[4], x, y);
				at += 5;
			}
		}
		length = at;
		return true;
	};
	// The condition list of a masked draw, "n, n, ..."; false when it runs past.
	auto conditions = [&](uint32 count) {
		if (!holds(4, count))
			return false;
		for (uint32 i = 0; i < count; i++)
			debugPrintf(i ? ", %d" : "%d", aksq[pos + 4 + i]);
		return true;
	};

	while (pos < size) {
		const byte *p = aksq + pos;
		// Two endings share this branch: a byte below 0x80, which starts no instruction, and a
		// lone last byte with the top bit set, whose second opcode byte would lie outside the
		// payload.
		if (!(p[0] & 0x80) || !holds(0, 2)) {
			debugPrintf("[%04x] (%04x) ", pos, p[0]);
			if (p[0] & 0x80)
				debugPrintf("TRUNCATED\n");
			else
				warning("DEFAULT OP, breaking...");
			return;
		}
		const uint16 opcode = READ_BE_UINT16(p);
		debugPrintf("[%04x] (%04x) ", pos, opcode);
		uint32 length = 0;
		bool whole = true;
		if (opcode == 0xC020) {
			whole = holds(2, 1);
			if (whole) {
				debugPrintf("DRAW:\n");
				whole = limbs(3, p[2], length);
			}
		} else if (opcode == 0xC025) {
			whole = holds(2, 5);
			if (whole) {
				debugPrintf("DRAW AT OFFSET %d, %d:\n", (int16)READ_LE_UINT16(p + 2), (int16)READ_LE_UINT16(p + 4));
				whole = limbs(7, p[6], length);
			}
		} else if (opcode == 0xC021 || opcode == 0xC022) {
			const bool c21 = opcode == 0xC021;
			whole = holds(2, 2);
			// The count is read only once its byte is known to be there; 0 stands in otherwise,
			// and whole stays false.
			const uint32 n = whole ? p[3] : 0;
			// The offsets and the limb count of 0xC022 lie at fixed places from the count on,
			// over its conditions when it has any.
			whole = whole && (c21 ? holds(4 + n, 1) : holds(2 + n, 5));
			if (whole) {
				// The printed target is counted from the start of this instruction, not of the
				// payload.
				debugPrintf("CONDITION MASK DRAW [%04x] [", pos + p[2]);
				whole = conditions(n);
			}
			if (whole && c21) {
				debugPrintf("]\n");
				// With n = 3 the conditions lie at 4 to 6, the limb count at 7 and the limbs from
				// 8 on.
				whole = limbs(5 + n, p[4 + n], length);
			} else if (whole) {
				debugPrintf("] AT OFFSET %d, %d:\n", (int16)READ_LE_UINT16(p + 2 + n),
				            (int16)READ_LE_UINT16(p + 4 + n));
				whole = limbs(7 + n, p[6 + n], length);
			}
		} else if (const CosOp *op = findCosOp(opcode)) {
			whole = holds(0, op->length);
			if (whole) {
				int v[3];
				for (int i = 0; i < 3; i++)
					v[i] = op->kind[i] == kNone ? 0 : operand(p + op->at[i], op->kind[i]);
				// Formats with fewer than three conversions ignore the values left over.
				debugPrintf(op->text, v[0], v[1], v[2]);
				length = op->length;
			}
		} else {
			// Without a known length the next instruction cannot be found, so the dump ends here.
			warning("DEFAULT OP, breaking...");
			return;
		}
		// Limb lines printed before the payload ran out stay on the console above this word.
		if (!whole) {
			debugPrintf("TRUNCATED\n");
			return;
		}
		// Each complete instruction has a length of at least 2, so the loop always moves forward.
		pos += length;
	}
}

bool QuarnDebugger::cmdCosDump(int argc, const char **argv) {
	int costume;
	// The argument count is tested first, so argv[1] is read only when it was given.
	if (argc < 2 || !readNumber(argv[1], costume)) {
		debugPrintf("Syntax: cosdump <num>\n");
		return true;
	}
	if (costume >= _vm->_numCostumes) {
		debugPrintf("Costume %d is out of range (range: 1 - %d)\n", costume, _vm->_numCostumes);
		return true;
	}
	AkosBlocks blocks;
	// A negative number stops at the first test and never reaches locate().
	if (costume < 0 || !blocks.locate(_vm, costume) || !blocks.aksq) {
		debugPrintf("Costume %d does not have AKSQ block\n", costume);
		return true;
	}
	debugPrintf("DUMP COSTUME SCRIPT %d (size %d)\n", costume, (int)blocks.aksq.size);
	dumpCostumeScript(blocks.aksq.data, blocks.aksq.size);
	return true;
}

// ---- Fills ----

int compareCrossings(const void *a, const void *b) {
	const int x = *(const int *)a, y = *(const int *)b;
	// Compares instead of subtracting, as a difference of two ints can overflow.
	return x < y ? -1 : x > y ? 1 : 0;
}

void hlineColor(QuarnEngine *vm, int x1, int x2, int y, int color) {
	VirtScreen &vs = vm->_virtscr[kRoomScreen];
	const int row = y + vm->_viewTop;
	// The room area's buffer may hold more rows than the screen shows, and fewer.
	if (row < 0 || row >= vm->_screenHeight || row >= vs.h || !vs.getPixels())
		return;
	// The ends may come in either order, and both columns are filled. When clipping leaves left
	// beyond right, the loop below draws nothing.
	int left = MIN(x1, x2), right = MAX(x1, x2);
	left = MAX(left, vm->_firstVisibleStrip * 8);
	// The last visible strip is exclusive: with a value of 40 the rightmost column is 319.
	if (right >= vm->_lastVisibleStrip * 8)
		right = vm->_lastVisibleStrip * 8 - 1;
	const int bpp = MAX<int>(1, vs.format.bytesPerPixel);
	// The pitch is in bytes, so it is divided by the pixel size to get the columns a row can hold.
	right = MIN(right, (int)vs.pitch / bpp - 1);
	left = MAX(left, 0);
	byte *out = (byte *)vs.getPixels() + row * vs.pitch;
	for (int x = left; x <= right; x++) {
		if (bpp == 2)
			WRITE_UINT16(out + x * 2, (uint16)color);
		else
			out[x * bpp] = (byte)color;
	}
}

// Finds where each row crosses the ring's edges, sorts the crossings and fills between pairs. For
// the diamond (4,0), (8,4), (4,8), (0,4), row 2 crosses at 6 and 2, and columns 2 to 6 are filled.
void fillQuad(QuarnEngine *vm, const Common::Point (&p)[4], int color) {
	int top = p[0].y, bottom = p[0].y;
	for (const Common::Point &c : p) {
		top = MIN<int>(top, c.y);
		bottom = MAX<int>(bottom, c.y);
	}
	for (int y = top; y <= bottom; y++) {
		// Four slots are enough, because each edge adds at most one crossing per row.
		int crossings[4];
		int count = 0;
		for (int e = 0; e < 4; e++) {
			const Common::Point &a = p[e], &b = p[(e + 1) % 4];
			// Ordering the ends by height makes the interpolation independent of the ring's
			// direction.
			const Common::Point &lowEnd = b.y < a.y ? b : a;
			const Common::Point &highEnd = b.y < a.y ? a : b;
			const int low = lowEnd.y, high = highEnd.y;
			if (y < low || y > high)
				continue;
			// A level edge is drawn directly; it would divide by zero in the interpolation.
			if (low == high) {
				hlineColor(vm, a.x, b.x, y, color);
				continue;
			}
			// A corner between two edges must not count twice, so an edge leaves out its lower end
			// on screen. The bottom row is exempt, or a ring ending in a point would lose it: the
			// diamond's row 8 gets 4 twice and fills that one column.
			if (y == high && y != bottom)
				continue;
			crossings[count++] = lowEnd.x + (y - low) * (highEnd.x - lowEnd.x) / (high - low);
		}
		qsort(crossings, count, sizeof(int), compareCrossings);
		// An unpaired crossing, which only a degenerate ring gives, fills nothing.
		if (count >= 2)
			hlineColor(vm, crossings[0], crossings[1], y, color);
		// A second pair arises when a row meets all four edges, as in a ring that crosses itself.
		if (count >= 4)
			hlineColor(vm, crossings[2], crossings[3], y, color);
	}
}

// Marks the whole virtual screen found at that height as dirty, then draws and updates at once, so
// the fill appears without waiting for the game's next frame. With no such screen the marking is
// skipped, but the update still runs.
void QuarnDebugger::showFill(int cornerY) {
	if (VirtScreen *vs = _vm->findVirtScreen(cornerY))
		_vm->markRectAsDirty((VirtScreenNumber)vs->number, 0, vs->w, 0, vs->h);
	_vm->drawDirtyScreenParts();
	g_system->updateScreen();
}

void QuarnDebugger::drawBox(int box, int color) {
	const BoxCoords c = _vm->getBoxCoordinates(box);
	// The corners must follow one another round the box, since fillQuad joins each to the next and
	// the last to the first.
	Common::Point ring[4] = {c.ul, c.ur, c.lr, c.ll};
	// Box coordinates of these versions count 8 columns and 2 rows per unit: (5, 30) becomes (40,
	// 60).
	if (_vm->_game.version <= 2) {
		for (Common::Point &q : ring) {
			q.x = (int16)(q.x * 8);
			q.y = (int16)(q.y * 2);
		}
	}
	fillQuad(_vm, ring, color);
	showFill(c.ul.y);
}

void QuarnDebugger::drawRect(int x, int y, int width, int height, int color) {
	const Common::Point ring[4] = {Common::Point((int16)x, (int16)y), Common::Point((int16)(x + width), (int16)y),
	                               Common::Point((int16)(x + width), (int16)(y + height)),
	                               Common::Point((int16)x, (int16)(y + height))};
	fillQuad(_vm, ring, color);
	showFill(y);
}

} // namespace Quarn
