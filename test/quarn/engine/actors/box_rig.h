#ifndef TEST_QUARN_ENGINE_ACTORS_BOX_RIG_H
#define TEST_QUARN_ENGINE_ACTORS_BOX_RIG_H

// Walk boxes and route tables laid out in memory as a room of versions 3 to 6 holds them.

#include "script_rig.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace QuarnTest {

using Common::Point;

typedef std::vector<byte> Bytes;

// A box by its corners ul, ur, lr, ll (the stored order of versions 3 to 6).
struct Box {
	Point ul, ur, lr, ll;
	byte mask = 0, flags = 0;
	uint16 scale = 255;
};

inline Box rect(int x1, int y1, int x2, int y2, byte flags = 0) {
	Box b;
	b.ul = Point((int16)x1, (int16)y1);
	b.ur = Point((int16)x2, (int16)y1);
	b.lr = Point((int16)x2, (int16)y2);
	b.ll = Point((int16)x1, (int16)y2);
	b.flags = flags;
	return b;
}

inline void putLE16(Bytes &out, int v) {
	out.push_back((byte)v);
	out.push_back((byte)(v >> 8));
}

// An engine of a version with the box and route-table resources of a room in memory.
class BoxRig {
public:
	explicit BoxRig(int version, Common::Platform platform = Common::kPlatformDOS)
	    : rig(version, 0, Harness::kTestGameIdByte, platform) {
		Quarn::ResourceManager &res = *vm()._res;
		res.allocResTypeData(Quarn::rtMatrix, 0, 10, Quarn::kResModeDynamic);
		res.allocResTypeData(Quarn::rtScaleTable, 0, 5, Quarn::kResModeDynamic);
		res.setHeapThreshold(400000, 16 << 20);
		vm()._roomResource = vm()._currentRoom = 1;
	}
	Quarn::QuarnEngine &vm() { return rig.vm(); }

	void setMatrix(int slot, const Bytes &bytes) {
		byte *p = vm()._res->createResource(Quarn::rtMatrix, (Quarn::ResId)slot, (uint32)bytes.size());
		memcpy(p, bytes.data(), bytes.size());
	}
	// The boxes as a version-3 to 6 room holds them.
	void setBoxes(const std::vector<Box> &boxes) {
		const int version = vm()._game.version;
		Bytes out;
		out.push_back((byte)boxes.size());
		if (version >= 5)
			out.push_back(0);
		for (const Box &b : boxes) {
			for (const Point &p : {b.ul, b.ur, b.lr, b.ll}) {
				putLE16(out, p.x);
				putLE16(out, p.y);
			}
			out.push_back(b.mask);
			out.push_back(b.flags);
			if (version >= 4)
				putLE16(out, b.scale);
		}
		setMatrix(2, out);
	}
	Bytes matrix(int slot) {
		const byte *p = vm().getResourceAddress(Quarn::rtMatrix, slot);
		return p ? Bytes(p, p + vm().getResourceSize(Quarn::rtMatrix, slot)) : Bytes();
	}
	std::string fatal(const std::function<void()> &f) { return rig.expectFatal(f); }
	std::vector<std::string> warnings() { return rig.harness().warnings(); }

	ScriptRig rig;
};

} // namespace QuarnTest

#endif
