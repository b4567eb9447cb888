#ifndef TEST_QUARN_ENGINE_GFX_GFX_RIG_H
#define TEST_QUARN_ENGINE_GFX_GFX_RIG_H

// An engine with its virtual screens laid out and a room resource made in memory from the
// blocks a test writes, entered as a room change reads it; fatal errors come back as text.
//
//   GfxRig rig;
//   rig.enterRoom(room(320, 128, {rmim(0, image({smap({strip1, strip2})}))}));

#include "common/endian.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/resource/resource.h"
#include "script_rig.h"

#include <string>
#include <vector>

namespace QuarnTest {

typedef std::vector<byte> Bytes;

// Picture rows of a written game's description, width x height, each pixel the character f
// gives it.
inline std::string pictureRows(int width, int height, char (*f)(int x, int y)) {
	std::string out;
	for (int y = 0; y < height; ++y) {
		out += "    ";
		for (int x = 0; x < width; ++x)
			out += f(x, y);
		out += "\n";
	}
	return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
	Bytes out;
	for (const Bytes &p : parts)
		out.insert(out.end(), p.begin(), p.end());
	return out;
}

inline Bytes le16(int v) {
	return {(byte)v, (byte)(v >> 8)};
}
inline Bytes le32(uint32 v) {
	return {(byte)v, (byte)(v >> 8), (byte)(v >> 16), (byte)(v >> 24)};
}

// A block with its tag and big-endian size.
inline Bytes block(const char *tag, const Bytes &payload) {
	Bytes out(tag, tag + 4);
	const uint32 size = (uint32)payload.size() + 8;
	out.push_back((byte)(size >> 24));
	out.push_back((byte)(size >> 16));
	out.push_back((byte)(size >> 8));
	out.push_back((byte)size);
	out.insert(out.end(), payload.begin(), payload.end());
	return out;
}

// The strip table and strips: one little-endian offset per strip from the block's start.
inline Bytes smap(const std::vector<Bytes> &strips) {
	Bytes table, data;
	uint32 at = 8 + 4 * (uint32)strips.size();
	for (const Bytes &s : strips) {
		const Bytes off = le32(at);
		table.insert(table.end(), off.begin(), off.end());
		data.insert(data.end(), s.begin(), s.end());
		at += (uint32)s.size();
	}
	return block("SMAP", cat({table, data}));
}

// A z-plane: one little-endian 16-bit offset per strip, 0 for a strip without mask data.
inline Bytes zplane(int n, const std::vector<Bytes> &strips) {
	Bytes table, data;
	uint32 at = 8 + 2 * (uint32)strips.size();
	for (const Bytes &s : strips) {
		const Bytes off = le16(s.empty() ? 0 : (int)at);
		table.insert(table.end(), off.begin(), off.end());
		data.insert(data.end(), s.begin(), s.end());
		at += (uint32)s.size();
	}
	const char tag[5] = {'Z', 'P', '0', (char)('0' + n), 0};
	return block(tag, cat({table, data}));
}

// Raw strips (codec 1) of one colour each.
inline Bytes rawStrip(int colour, int height) {
	Bytes s(1 + 8 * (size_t)height, (byte)colour);
	s[0] = 1;
	return s;
}

// The object count of a room's blocks: its OBCD blocks.
inline int objectBlockCount(const std::vector<Bytes> &blocks) {
	int n = 0;
	for (const Bytes &b : blocks)
		n += b.size() >= 4 && b[0] == 'O' && b[1] == 'B' && b[2] == 'C' && b[3] == 'D';
	return n;
}

inline Bytes room(int width, int height, int objects, const std::vector<Bytes> &blocks) {
	Bytes payload = block("RMHD", cat({le16(width), le16(height), le16(objects)}));
	for (const Bytes &b : blocks)
		payload.insert(payload.end(), b.begin(), b.end());
	return block("ROOM", payload);
}

inline Bytes rmim(int zplanes, const Bytes &im00) {
	return block("RMIM", cat({block("RMIH", le16(zplanes)), block("IM00", im00)}));
}

// A version-5 object: code header (rectangle in strips and rows of 8) and its image states.
inline Bytes obcd(int number, int x8, int y8, int w8, int h8, int parent = 0, int parentState = 0) {
	Bytes cdhd = cat({le16(number),
	                  {(byte)x8, (byte)y8, (byte)w8, (byte)h8, (byte)parentState, (byte)parent},
	                  le16(0),
	                  le16(0),
	                  {0}});
	return block("OBCD", block("CDHD", cdhd));
}
inline Bytes obim(int number, const std::vector<Bytes> &states) {
	Bytes payload = block("IMHD", cat({le16(number), le16((int)states.size()), Bytes(12, 0)}));
	for (size_t i = 0; i < states.size(); ++i) {
		char tag[5];
		snprintf(tag, sizeof(tag), "IM%02X", (int)i + 1);
		payload = cat({payload, block(tag, states[i])});
	}
	return block("OBIM", payload);
}

// A small-header block: its little-endian size and two-letter tag.
inline Bytes sblock(const char *tag, const Bytes &payload) {
	return cat({le32((uint32)payload.size() + 6), {(byte)tag[0], (byte)tag[1]}, payload});
}

// A small-header image: its size, one little-endian 32-bit offset per strip from its start,
// the strips; then each z-plane with its 16-bit size and 16-bit offsets from its own start.
inline Bytes smallImage(const std::vector<Bytes> &strips, const std::vector<std::vector<Bytes>> &planes) {
	Bytes table, data;
	uint32 at = 4 + 4 * (uint32)strips.size();
	for (const Bytes &s : strips) {
		table = cat({table, le32(at)});
		data = cat({data, s});
		at += (uint32)s.size();
	}
	Bytes out = cat({le32(at), table, data});
	for (const std::vector<Bytes> &plane : planes) {
		Bytes offsets, masks;
		uint32 m = 2 + 2 * (uint32)plane.size();
		for (const Bytes &s : plane) {
			offsets = cat({offsets, le16(s.empty() ? 0 : (int)m)});
			masks = cat({masks, s});
			m += (uint32)s.size();
		}
		out = cat({out, le16((int)m), offsets, masks});
	}
	return out;
}

class GfxRig {
public:
	explicit GfxRig(int version = 5, uint32 features = 0, Common::Platform platform = Common::kPlatformDOS,
	                int enhancements = 0, byte id = Harness::kTestGameIdByte)
	    : _rig(version, features, id, platform, enhancements) {
		Quarn::QuarnEngine &v = _rig.vm();
		Quarn::ResourceManager &res = *v._res;
		res.allocResTypeData(Quarn::rtBuffer, 0, 10, Quarn::kResModeDynamic);
		res.allocResTypeData(Quarn::rtRoom, Quarn::makeTag('R', 'O', 'O', 'M'), 4, Quarn::kResModeStatic);
		res.allocResTypeData(Quarn::rtMatrix, 0, 10, Quarn::kResModeDynamic);
		res.allocResTypeData(Quarn::rtScaleTable, 0, 5, Quarn::kResModeDynamic);
		res.setHeapThreshold(400000, 16 << 20);
		v._textSurface.create((int16)v._screenWidth, (int16)v._screenHeight,
		                      Graphics::PixelFormat::createFormatCLUT8());
		v.clearTextSurface();
		v.initScreens(16, 144);
		for (int i = 0; i < 256; ++i)
			v._roomPalette[i] = (byte)i;
		v._numGlobalObjects = 300;
		v._numLocalObjects = 200;
		v._objectStateTable = (byte *)calloc(300, 1); // the engine frees it
		system().copies.clear();
	}

	Quarn::QuarnEngine &vm() { return _rig.vm(); }
	HeadlessSystem &system() { return _rig.harness().system(); }
	Harness &harness() { return _rig.harness(); }
	std::string expectFatal(const std::function<void()> &f) { return _rig.expectFatal(f); }
	Quarn::VirtScreen &roomScreen() { return vm()._virtscr[Quarn::kRoomScreen]; }

	// Enters room 1 made of these bytes as a room change reads it; "" or the fatal text.
	std::string enterRoom(const Bytes &bytes) {
		Quarn::QuarnEngine &v = vm();
		byte *r = v._res->createResource(Quarn::rtRoom, 1, (uint32)bytes.size());
		memcpy(r, bytes.data(), bytes.size());
		v._roomResource = 1;
		v._currentRoom = 1;
		return expectFatal([&] {
			v.initRoomSubBlocks();
			v.resetRoomSubBlocks();
			v.initBGBuffers(v._roomHeight);
			v.resetRoomObjects();
			v._camera.curX = v._camera.lastX = (int16)(v._screenWidth / 2);
			v.cameraMoved();
		});
	}

	// The room's picture as the back buffer holds it: room strip x, row y.
	byte back(int x, int y) { return roomScreen().backBuffer[y * roomScreen().pitch + x]; }
	byte front(int x, int y) { return ((byte *)roomScreen().pixels)[y * roomScreen().pitch + x]; }
	byte mask(int strip, int y, int plane) { return *vm()._gdi->getMaskBuffer(strip, y, plane); }

private:
	ScriptRig _rig;
};

} // namespace QuarnTest

#endif
