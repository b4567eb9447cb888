// The second section of the saved state: a round trip at the current version, saves of older
// versions written here byte by byte from the format's layout, the HE rules, the repairs a load
// makes, and the refusal of counts, sizes and indexes that the engine's tables cannot hold.

#include "../actors/written_room.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/saveload/serializer.h"
#include "engines/quarn/sound/sound.h"
#include "gui/message.h"
#include "recording_imuse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;
using Quarn::QuarnEngine;

// Little-endian bytes, as the format lays them out.
struct Bytes {
	std::string b;
	Bytes &u8(uint32 v) {
		b += (char)v;
		return *this;
	}
	Bytes &u16(uint32 v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
	Bytes &u32(uint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
	Bytes &be32(uint32 v) { return u8(v >> 24).u8((v >> 16) & 0xFF).u8((v >> 8) & 0xFF).u8(v & 0xFF); }
	Bytes &fill(size_t n, byte v = 0) {
		b.append(n, (char)v);
		return *this;
	}
	Bytes &raw(const std::string &s) {
		b += s;
		return *this;
	}
};

// What a hand-written save holds beyond the engine's tables.
struct Layout {
	std::string resources = std::string("\xFF\xFF", 2); // the current form: no types
	std::string oldResources;                           // the old form, as the test's tables ask
	bool townsFlag = true;
	int numCyclRects = 3;
	std::string soundBlock;    // version 124: its bytes after the size
	std::string oldSoundBlock; // older saves: the bytes before the charset state
	uint32 charsetId = 2;
	uint32 soundCard = 0xFFFFFFFF; // the saved VAR_SOUNDCARD; all ones: the engine's value
	uint32 videoMode = 0xFFFFFFFF;
	uint32 cdPlaying = 0, cdTrack = 0;
	std::string locks = std::string("\xFF", 1);
};

const byte kObjectOwner = 0x20, kObjectState = 0x40;
const uint32 kClassBase = 0x01000000, kLastVarMarker = 1234;

// The section after the scale slots for this engine, in the layout of that save version. The
// values are markers that the loaded engine must show.
std::string writeSection(const QuarnEngine &vm, uint32 v, const Layout &l) {
	const Quarn::GameSettings &g = vm._game;
	const bool towns = g.platform == Common::kPlatformFMTowns;
	Bytes out;
	if (v >= 26)
		out.raw(l.resources);
	else
		out.raw(l.oldResources);
	for (int i = 0; i < vm._numGlobalObjects; ++i)
		out.u8(kObjectOwner + i);
	for (int i = 0; i < vm._numGlobalObjects; ++i)
		out.u8(kObjectState + i);
	if (vm._objectRoomTable)
		out.fill(vm._numGlobalObjects, 7);
	const bool has16 = (g.features & Quarn::GF_16BIT_COLOR) || towns;
	bool pal16 = true;
	if (towns)
		pal16 = v >= 82 && v <= 87;
	else if (g.platform == Common::kPlatformPCEngine)
		pal16 = v <= 87;
	if (has16 && pal16)
		out.u16(0x1234).fill(510 * 2).u16(0x4321); // the first and the last of the 512 entries
	bool block = towns ? (v >= 82 && v <= 87) : (v >= 82 && v <= 86);
	if (towns && v >= 88) {
		out.u8(l.townsFlag);
		block = l.townsFlag;
	}
	if (block) {
		out.fill(48, 9);
		for (int r = 0; r < 11; ++r) // ten rectangles and the text area
			out.u16(r).u16(r + 1).u16(r + 2).u16(r + 3);
		out.fill(16, 3).u8(7).u8(l.numCyclRects).u8(1).u8(0).u8(3); // 7: the darkest text colour
	}
	if (vm._shadowPalette) {
		out.fill(256, 0x5A);
		if (g.version <= 4 && v >= 21)
			out.fill(256, 0x6B);
	}
	if (v >= 10 && vm._palManipCounter != 0)
		out.fill(768, 0x11).fill(1536, 0x22);
	if (vm.isAmigaAtlantis()) {
		if (v >= 85)
			out.fill(256, 1).fill(256, 2).fill(192, 3);
		if (v >= 86)
			out.u16(97);
	}
	for (int i = 0; i < vm._numGlobalObjects; ++i)
		out.u32(kClassBase + i);
	if (v >= 38)
		for (int i = 0; i < vm._numRoomVariables; ++i)
			out.u32(100 + i);
	for (int i = 0; i < vm._numVariables; ++i) {
		uint32 value = i == vm._numVariables - 1 ? kLastVarMarker : vm._quarnVars[i];
		if (i == vm.VAR_SOUNDCARD && l.soundCard != 0xFFFFFFFF)
			value = l.soundCard;
		if (i == vm.VAR_VIDEOMODE && l.videoMode != 0xFFFFFFFF)
			value = l.videoMode;
		if (v <= 14)
			out.u16(value);
		else
			out.u32(value);
	}
	out.fill(vm._numBitVariables / 8, 0xA5);
	out.raw(l.locks);
	if (v >= 24)
		out.u32(l.cdPlaying).u32(l.cdTrack).u32(5).u32(6).u32(7);
	if (v >= 124)
		out.be32((uint32)l.soundBlock.size()).raw(l.soundBlock);
	else
		out.raw(l.oldSoundBlock);
	if (v == 72)
		out.u8(l.charsetId);
	else if (v == 73)
		out.u8(l.charsetId).u8(4);
	else if (v >= 74)
		out.u32(l.charsetId).u8(4);
	return out.b;
}

// The version-5 class's cursor images and hotspots, 136 bytes.
std::string cursorFields() {
	Bytes out;
	for (int i = 0; i < 4 * 16; ++i)
		out.u16(0x8000 | i);
	for (int i = 0; i < 8; ++i)
		out.u8(i + 1);
	return out.b;
}

// Small tables: four objects, two room variables, the harness's variables, four charsets.
QuarnEngine &makeEngine(Harness &h, int version, Common::Platform platform = Common::kPlatformDOS, int heversion = 0,
                        byte id = Harness::kTestGameIdByte) {
	QuarnEngine &vm = h.createEngine(Harness::record(version, heversion, platform, 0, id));
	vm._numGlobalObjects = 4;
	vm._numRoomVariables = 2;
	vm._objectOwnerTable = (byte *)calloc(4, 1);
	vm._objectStateTable = (byte *)calloc(4, 1);
	vm._classData = (uint32 *)calloc(4, sizeof(uint32));
	vm._roomVars = (int32 *)calloc(2, sizeof(int32));
	vm._numCharsets = 4;
	return vm;
}

struct Loaded {
	bool ok;
	int64 left; // bytes the reader did not take
};

// Loads the section, and the version class's fields, from bytes at a save version.
Loaded loadSection(QuarnEngine &vm, const std::string &bytes, uint32 version, bool versionFields = true) {
	Common::MemoryReadStream in((const byte *)bytes.data(), (uint32)bytes.size());
	Quarn::Serializer s(&in, nullptr);
	s.setVersion(version);
	vm.saveLoadResourcesAndVariables(s);
	if (versionFields && !s.err())
		vm.saveLoadVersionFields(s);
	return {!s.err(), in.size() - in.pos()};
}

std::string saveSection(QuarnEngine &vm) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Quarn::Serializer s(nullptr, &out);
	s.setVersion(QuarnEngine::kCurrentSaveVersion);
	vm.saveLoadResourcesAndVariables(s);
	vm.saveLoadVersionFields(s);
	return std::string((const char *)out.getData(), out.size());
}

bool hasWarning(Harness &h, const std::string &text) {
	for (const std::string &w : h.warnings())
		if (w.find(text) != std::string::npos)
			return true;
	return false;
}

void expectMarkers(const QuarnEngine &vm, uint32 version) {
	for (int i = 0; i < 4; ++i) {
		EXPECT_EQ(vm._objectOwnerTable[i], kObjectOwner + i);
		EXPECT_EQ(vm._objectStateTable[i], kObjectState + i);
		EXPECT_EQ(vm._classData[i], kClassBase + i);
	}
	EXPECT_EQ(vm._roomVars[1], version >= 38 ? 101 : 0);
	EXPECT_EQ(vm._quarnVars[vm._numVariables - 1], (int32)kLastVarMarker);
	EXPECT_EQ(vm._bitVars[0], 0xA5);
}

// Every row at the current version: a written game with resources of each form, tables,
// variables, locks, the CD track and the version-5 cursors comes back the same in a fresh
// engine, and saving that engine again gives the same bytes.
TEST(QuarnSaveResources, EveryRowRoundTripsAtTheCurrentVersion) {
	// A sound that every music device but the speaker keeps.
	WrittenGame game(readGameText("v5_two_rooms.txt") + "\nsound 2 room=2 hex{ 4d 49 44 49 00 00 00 03 e1 e2 e3 }\n");
	ASSERT_TRUE(game.ok()) << game.error();
	std::string saved;
	{
		Harness h;
		QuarnEngine &vm = h.createEngine(game.record());
		vm.readIndexFile();
		// As start-up sets it: a fresh harness frees every loaded sound on the next allocation.
		vm._res->setHeapThreshold(400000, 1000000);
		ASSERT_GT(vm._numGlobalObjects, 0);
		ASSERT_GT(vm._numInventory, 1);
		byte *str = vm._res->createResource(Quarn::rtString, 2, 5);
		memcpy(str, "hello", 5);
		byte *inv = vm._res->createResource(Quarn::rtInventory, 1, 3);
		memcpy(inv, "inv", 3);
		vm._inventory[1] = 77;
		byte *name = vm._res->createResource(Quarn::rtObjectName, 1, 4);
		memcpy(name, "name", 4);
		vm._newNames[1] = 88;
		vm._sound->_musicType = Quarn::MDT_ADLIB;
		vm.ensureResourceLoaded(Quarn::rtSound, 2);
		ASSERT_TRUE(vm._res->isResourceLoaded(Quarn::rtSound, 2));
		vm._res->lock(Quarn::rtString, 2);
		for (int i = 0; i < vm._numGlobalObjects; ++i) {
			vm._objectOwnerTable[i] = (byte)(i + 1);
			vm._objectStateTable[i] = (byte)(i * 3);
			vm._classData[i] = 0x80000000u | (uint32)i;
		}
		for (int i = 0; i < vm._numRoomVariables; ++i)
			vm._roomVars[i] = -i;
		vm._quarnVars[vm._numVariables - 1] = -99999;
		vm._bitVars[3] = 0x81;
		ASSERT_NE(vm._shadowPalette, nullptr);
		vm._shadowPalette[5] = 6;
		vm._palManipCounter = 3;
		vm._palManipPalette.resize(768, 0);
		vm._palManipIntermediatePal.resize(768, 0);
		vm._palManipPalette[767] = 9;
		vm._palManipIntermediatePal[767] = 0xABCD;
		vm._sound->_cdStatus = {1, 4, 100, 200, 2};
		vm._cursorImages[3][15] = 0x1234;
		vm._cursorHotspots[7] = 11;
		saved = saveSection(vm);
	}
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	vm.readIndexFile();
	vm._res->setHeapThreshold(400000, 1000000);
	vm._sound->_musicType = Quarn::MDT_ADLIB;
	vm._palManipCounter = 3; // the first section carries the counter
	const Loaded r = loadSection(vm, saved, QuarnEngine::kCurrentSaveVersion);
	ASSERT_TRUE(r.ok) << testing::PrintToString(h.warnings());
	EXPECT_EQ(r.left, 0);
	EXPECT_EQ(std::string((const char *)vm.getResourceAddress(Quarn::rtString, 2), 5), "hello");
	EXPECT_EQ(std::string((const char *)vm.getResourceAddress(Quarn::rtInventory, 1), 3), "inv");
	EXPECT_EQ(vm._inventory[1], 77);
	EXPECT_EQ(std::string((const char *)vm.getResourceAddress(Quarn::rtObjectName, 1), 4), "name");
	EXPECT_EQ(vm._newNames[1], 88);
	EXPECT_TRUE(vm._res->isResourceLoaded(Quarn::rtSound, 2)) << "the sound comes back from the game files";
	EXPECT_TRUE(vm._res->isLocked(Quarn::rtString, 2));
	EXPECT_FALSE(vm._res->isLocked(Quarn::rtInventory, 1));
	EXPECT_EQ(vm._objectOwnerTable[1], 2);
	EXPECT_EQ(vm._classData[vm._numGlobalObjects - 1], 0x80000000u | (uint32)(vm._numGlobalObjects - 1));
	if (vm._numRoomVariables > 0) {
		EXPECT_EQ(vm._roomVars[vm._numRoomVariables - 1], -(vm._numRoomVariables - 1));
	}
	EXPECT_EQ(vm._quarnVars[vm._numVariables - 1], -99999);
	EXPECT_EQ(vm._bitVars[3], 0x81);
	EXPECT_EQ(vm._shadowPalette[5], 6);
	EXPECT_EQ(vm._palManipPalette[767], 9);
	EXPECT_EQ(vm._palManipIntermediatePal[767], 0xABCD);
	EXPECT_EQ(vm._cursorImages[3][15], 0x1234);
	EXPECT_EQ(vm._cursorHotspots[7], 11);
	EXPECT_EQ(vm._sound->_cdStatus.track, 4u);
	EXPECT_EQ(vm._sound->_cdStatus.start, 100u);
	EXPECT_EQ(vm._sound->_cdStatus.duration, 200u);
	EXPECT_EQ(vm._sound->_cdStatus.numLoops, 2u);
	EXPECT_EQ(saveSection(vm), saved);
}

// With nothing loaded, each written type is its number and the group's end, then the end of
// the types: the dynamic and sound types, never the buffers, the temporary slots or the types
// read from the game files.
TEST(QuarnSaveResources, AnEmptyResourceSectionListsTheWrittenTypes) {
	WrittenGame game(readGameText("v5_two_rooms.txt"));
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	vm.readIndexFile();
	for (int t = Quarn::rtFirst; t <= Quarn::rtLast; ++t)
		for (uint i = 0; i < vm._res->_types[t].size(); ++i)
			if (vm._res->_types[t]._mode != Quarn::kResModeStatic)
				vm._res->nukeResource((Quarn::ResType)t, (Quarn::ResId)i);
	Bytes expected;
	for (int type : {4, 5, 7, 8, 9, 11, 13, 14, 15, 16, 21})
		expected.u16(type).u16(0xFFFF);
	expected.u16(0xFFFF);
	EXPECT_EQ(saveSection(vm).substr(0, expected.b.size()), expected.b);
}

// The layout at each version boundary: a save written from the layout loads whole, and every
// marker lands where it belongs.
TEST(QuarnSaveResources, SavesOfEachVersionBoundaryLoadWhole) {
	const struct {
		int gameVersion;
		Common::Platform platform;
		uint32 features;
		uint32 version;
		bool shadow;
	} cases[] = {
	    {5, Common::kPlatformDOS, 0, 8, false},
	    {5, Common::kPlatformDOS, 0, 9, false},
	    {5, Common::kPlatformDOS, 0, 14, false},
	    {5, Common::kPlatformDOS, 0, 15, true},
	    {4, Common::kPlatformDOS, 0, 20, true},
	    {4, Common::kPlatformDOS, 0, 21, true},
	    {5, Common::kPlatformDOS, 0, 23, false},
	    {5, Common::kPlatformDOS, 0, 24, false},
	    {5, Common::kPlatformDOS, 0, 26, false},
	    {5, Common::kPlatformDOS, 0, 37, false},
	    {5, Common::kPlatformDOS, 0, 38, false},
	    {5, Common::kPlatformDOS, 0, 43, false},
	    {5, Common::kPlatformDOS, 0, 44, false},
	    {5, Common::kPlatformDOS, 0, 71, false},
	    {5, Common::kPlatformDOS, 0, 72, false},
	    {5, Common::kPlatformDOS, 0, 73, false},
	    {5, Common::kPlatformDOS, 0, 74, false},
	    {5, Common::kPlatformDOS, 0, 81, false},
	    {5, Common::kPlatformDOS, 0, 82, false},
	    {5, Common::kPlatformAmiga, 0, 86, false},
	    {5, Common::kPlatformDOS, 0, 87, false},
	    {5, Common::kPlatformFMTowns, 0, 81, false},
	    {5, Common::kPlatformFMTowns, 0, 82, false},
	    {5, Common::kPlatformFMTowns, 0, 87, false},
	    {5, Common::kPlatformFMTowns, 0, 88, false},
	    {5, Common::kPlatformFMTowns, 0, 124, false},
	    {4, Common::kPlatformPCEngine, Quarn::GF_16BIT_COLOR, 87, false},
	    {4, Common::kPlatformPCEngine, Quarn::GF_16BIT_COLOR, 88, false},
	    {5, Common::kPlatformDOS, Quarn::GF_16BIT_COLOR, 88, false},
	    {5, Common::kPlatformDOS, 0, 108, false},
	    {5, Common::kPlatformDOS, 0, 123, false},
	    {5, Common::kPlatformDOS, 0, 124, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "game version " << c.gameVersion << ", platform " << (int)c.platform
		                                << ", save version " << c.version);
		Harness h;
		QuarnEngine &vm = makeEngine(h, c.gameVersion, c.platform);
		vm._game.features |= c.features;
		if (c.shadow)
			vm._shadowPalette = (byte *)calloc(256, 1);
		vm._roomPalette[0] = 0;
		vm._palManipCounter = 1;
		Layout l;
		// Old saves find the sound block's end by measuring: what the music engines do not read
		// is skipped.
		l.oldSoundBlock = "junk";
		const std::string bytes = writeSection(vm, c.version, l) + (c.version >= 44 ? cursorFields() : "");
		const Loaded r = loadSection(vm, bytes, c.version);
		ASSERT_TRUE(r.ok) << testing::PrintToString(h.warnings());
		EXPECT_EQ(r.left, 0);
		expectMarkers(vm, c.version);
		EXPECT_EQ(vm._palManipCounter, c.version <= 9 ? 0 : 1);
		if (c.version >= 10) {
			EXPECT_EQ(vm._palManipPalette[0], 0x11);
		}
		if (c.shadow) {
			EXPECT_EQ(vm._shadowPalette[0], 0x5A);
			EXPECT_EQ(vm._roomPalette[0], c.version >= 21 ? 0x6B : 0);
		}
		const bool towns = c.platform == Common::kPlatformFMTowns;
		const bool block = towns ? c.version >= 82 : (c.version >= 82 && c.version <= 86);
		EXPECT_EQ(vm._numCyclRects, block ? 3 : 0);
		EXPECT_EQ(vm._textPalette[0], block ? 9 : 0);
		if (block) {
			EXPECT_EQ(vm._curStringRect, Common::Rect(10, 11, 12, 13));
			EXPECT_EQ(vm._townsDarkestTextColor, 7);
		}
		const bool pal16 = towns ? (c.version >= 82 && c.version <= 87)
		                         : ((c.features & Quarn::GF_16BIT_COLOR) &&
		                            (c.platform != Common::kPlatformPCEngine || c.version <= 87));
		EXPECT_EQ(vm._16BitPalette[0], pal16 ? 0x1234 : 0);
		EXPECT_EQ(vm._16BitPalette[511], pal16 ? 0x4321 : 0);
		EXPECT_EQ(vm._cursorHotspots[7], c.version >= 44 ? 8 : 0);
	}
}

// Saves up to 25 list no types: each slot of each saved type has its entry, sounds a flag from
// version 23, and the object names only in games above version 5 (their extra word from 25).
TEST(QuarnSaveResources, TheOldResourceFormLoadsBySlotOrder) {
	const struct {
		int gameVersion;
		uint32 version;
	} cases[] = {{5, 22}, {5, 23}, {5, 25}, {6, 24}, {6, 25}};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "game version " << c.gameVersion << ", save " << c.version);
		Harness h;
		QuarnEngine &vm = makeEngine(h, c.gameVersion);
		vm._res->allocResTypeData(Quarn::rtSound, 0, 3, Quarn::kResModeSound);
		vm._res->allocResTypeData(Quarn::rtInventory, 0, 3, Quarn::kResModeDynamic);
		vm._res->allocResTypeData(Quarn::rtString, 0, 2, Quarn::kResModeDynamic);
		vm._res->allocResTypeData(Quarn::rtObjectName, 0, 3, Quarn::kResModeDynamic);
		vm._numInventory = vm._numNewNames = 3;
		vm._inventory = (uint16 *)calloc(3, 2);
		vm._newNames = (uint16 *)calloc(3, 2);
		Bytes res;
		if (c.version >= 23)
			res.u16(0).u16(0);
		res.u32(3).raw("abc").u16(77).u32(0); // inventory 1 and 2
		res.u32(2).raw("hi");                 // string 1
		if (c.gameVersion > 5) {
			res.u32(4).raw("name");
			if (c.version >= 25)
				res.u16(88);
			res.u32(0);
		}
		Layout l;
		l.oldResources = res.b;
		const Loaded r = loadSection(vm, writeSection(vm, c.version, l), c.version, false);
		ASSERT_TRUE(r.ok) << testing::PrintToString(h.warnings());
		EXPECT_EQ(r.left, 0);
		EXPECT_EQ(std::string((const char *)vm.getResourceAddress(Quarn::rtInventory, 1), 3), "abc");
		EXPECT_EQ(vm._inventory[1], 77);
		EXPECT_FALSE(vm._res->isResourceLoaded(Quarn::rtInventory, 2));
		EXPECT_EQ(std::string((const char *)vm.getResourceAddress(Quarn::rtString, 1), 2), "hi");
		if (c.gameVersion > 5) {
			EXPECT_EQ(vm._newNames[1], c.version >= 25 ? 88 : 0);
		}
		expectMarkers(vm, c.version);
	}
}

// HE games: saves up to 65 carry sound 1 and the spool buffers with their data; later ones
// skip sound 1; the version classes append the arrays' owners and, from HE 70, the sound set-up.
TEST(QuarnSaveResources, TheHEFormsKeepTheirData) {
	for (uint32 version : {65u, 66u}) {
		SCOPED_TRACE(version);
		Harness h;
		QuarnEngine &vm = makeEngine(h, 6, Common::kPlatformWindows, 70);
		vm._res->allocResTypeData(Quarn::rtSound, 0, 3, Quarn::kResModeSound);
		vm._res->allocResTypeData(Quarn::rtSpoolBuffer, 0, 9, Quarn::kResModeStatic);
		vm._numArray = 3;
		vm._arraySlot = (byte *)calloc(3, 1);
		Bytes res;
		res.u16(Quarn::rtSound).u16(1);
		if (version <= 65)
			res.u32(2).raw("s1");
		res.u16(0xFFFF).u16(Quarn::rtSpoolBuffer).u16(4);
		if (version <= 65)
			res.u32(3).raw("spl");
		res.u16(0xFFFF).u16(0xFFFF);
		Layout l;
		l.resources = res.b;
		const std::string fields = Bytes().u8(1).u8(2).u8(3).u32(10).u32(11).u32(12).u32(13).b;
		const Loaded r = loadSection(vm, writeSection(vm, version, l) + fields, version);
		ASSERT_TRUE(r.ok) << testing::PrintToString(h.warnings());
		EXPECT_EQ(r.left, 0);
		EXPECT_EQ(vm._res->isResourceLoaded(Quarn::rtSound, 1), version <= 65);
		EXPECT_EQ(vm._res->isResourceLoaded(Quarn::rtSpoolBuffer, 4), version <= 65);
		EXPECT_EQ(vm._arraySlot[2], 3);
		auto &he = static_cast<Quarn::QuarnEngine_v70he &>(vm);
		EXPECT_EQ(he._heSndSoundId, 10u);
		EXPECT_EQ(he._heSndFlags, 13u);
	}
	// HE 60 appends only the owners, and keeps none of the sound set-up before version 51.
	Harness h;
	QuarnEngine &vm = makeEngine(h, 6, Common::kPlatformWindows, 60);
	vm._numArray = 2;
	vm._arraySlot = (byte *)calloc(2, 1);
	const Loaded r = loadSection(vm, writeSection(vm, 124, Layout()) + "\x05\x06", 124);
	ASSERT_TRUE(r.ok);
	EXPECT_EQ(r.left, 0);
	EXPECT_EQ(vm._arraySlot[1], 6);
}

// The version classes' fields by version, and where a measured sound block of an old save ends.
TEST(QuarnSaveResources, VersionClassFieldsAndTheMeasuredSoundBlock) {
	const struct {
		int gameVersion;
		uint32 version;
		int tailSize; // rows 109 and 110
	} cases[] = {
	    {5, 123, 5 + 136}, {5, 43, 0},     {5, 72, 1 + 136},        {5, 73, 2 + 136},
	    {6, 123, 5},       {2, 78, 5},     {2, 79, 5 + 2},          {2, 99, 5 + 4},
	    {0, 77, 5},        {0, 78, 5 + 2}, {0, 92, 5 + 2 + 2 + 13},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "game version " << c.gameVersion << ", save " << c.version);
		Harness h;
		QuarnEngine &vm = makeEngine(h, c.gameVersion);
		const std::string rest(100, 'x');
		Common::MemoryReadStream in((const byte *)rest.data(), (uint32)rest.size());
		Quarn::Serializer s(&in, nullptr);
		s.setVersion(c.version);
		EXPECT_EQ(vm.saveLoadVersionExtras(s), 100 - c.tailSize);
		EXPECT_EQ(in.pos(), 0);
	}

	// The version-0 class: the version-2 fields, then its own.
	Harness h;
	QuarnEngine &vm = makeEngine(h, 0);
	auto &v0 = static_cast<Quarn::QuarnEngine_v0 &>(vm);
	const std::string fields =
	    Bytes().u16(6).u8(2).u8(3).u8(1).u8(4).u8(9).u16(300).u16(301).u8(8).u16(302).u16(303).u16(304).u8(2).b;
	const Loaded r = loadSection(vm, writeSection(vm, 124, Layout()) + fields, 124);
	ASSERT_TRUE(r.ok) << testing::PrintToString(h.warnings());
	EXPECT_EQ(r.left, 0);
	EXPECT_EQ(v0._inventoryOffset, 6);
	EXPECT_EQ(v0._flashlight.yStrips, 3);
	EXPECT_EQ(v0._currentLights, 4);
	EXPECT_EQ(v0._activeObject, 300);
	EXPECT_EQ(v0._walkToObject, 304);
	EXPECT_EQ(v0._walkToObjectState, 2);
}

// Versions 1 and 2 on DOS, saves up to 105: the verbs get the colours of that time back, and
// saves before the inventory offset start at the top of the inventory.
TEST(QuarnSaveResources, OldVersion2SavesGetTheirVerbColoursBack) {
	Harness h;
	QuarnEngine &vm = makeEngine(h, 2);
	auto &v2 = static_cast<Quarn::QuarnEngine_v2 &>(vm);
	v2._inventoryOffset = 4;
	vm._verbs.resize(3);
	vm._verbs[1].verbid = 1;
	vm._verbs[1].color = 5;
	vm._verbs[2].verbid = 0;
	vm._verbs[2].color = 5;
	const Loaded r = loadSection(vm, writeSection(vm, 78, Layout()), 78);
	ASSERT_TRUE(r.ok) << testing::PrintToString(h.warnings());
	EXPECT_EQ(v2._inventoryOffset, 0);
	EXPECT_EQ(vm._verbs[1].color, 2);
	EXPECT_EQ(vm._verbs[1].hicolor, 7);
	EXPECT_EQ(vm._verbs[1].dimcolor, 8);
	EXPECT_EQ(vm._verbs[2].color, 5) << "an empty slot keeps its colours";
}

int g_answered = 0;
std::vector<std::string> *g_texts = nullptr;
int recordBox(const GUI::MessageDialog &dialog) {
	++g_answered;
	if (g_texts)
		g_texts->push_back(dialog.message().encode().c_str());
	return 0;
}

// The repairs of the variables: Day of the Tentacle keeps 120 to 124 and sets 70, Atlantis keeps
// 98, a save of another sound device warns and loads, and a save of another video mode says so.
TEST(QuarnSaveResources, LoadedVariablesAreRepaired) {
	{
		Harness h;
		QuarnEngine &vm = makeEngine(h, 6, Common::kPlatformDOS, 0, Quarn::GID_TENTACLE);
		for (int v = 120; v <= 124; ++v)
			vm._quarnVars[v] = v;
		ASSERT_TRUE(loadSection(vm, writeSection(vm, 124, Layout()), 124).ok);
		for (int v = 120; v <= 124; ++v)
			EXPECT_EQ(vm._quarnVars[v], v);
		EXPECT_EQ(vm._quarnVars[70], 1);
	}
	{
		Harness h;
		QuarnEngine &vm = makeEngine(h, 5, Common::kPlatformDOS, 0, Quarn::GID_ATLANTIS);
		vm._quarnVars[98] = 42;
		ASSERT_TRUE(loadSection(vm, writeSection(vm, 124, Layout()) + cursorFields(), 124).ok);
		EXPECT_EQ(vm._quarnVars[98], 42);
	}

	std::vector<std::string> texts;
	g_texts = &texts;
	GUI::MessageDialog::setResponder(recordBox);
	Harness h;
	QuarnEngine &vm = makeEngine(h, 5);
	vm.VAR_SOUNDCARD = 48;
	vm.VAR_VIDEOMODE = 49;
	vm._quarnVars[vm.VAR_SOUNDCARD] = 4;
	Layout l;
	l.soundCard = 3;
	l.videoMode = 77;
	const Loaded r = loadSection(vm, writeSection(vm, 124, l) + cursorFields(), 124);
	GUI::MessageDialog::setResponder(nullptr);
	g_texts = nullptr;
	ASSERT_TRUE(r.ok);
	ASSERT_EQ(texts.size(), 1u);
	EXPECT_EQ(texts[0], "Warning: incompatible sound settings detected between the current configuration and this "
	                    "saved game.\n\nCurrent music device: Roland MT-32/CM-32L (id 4)\nSave file music device: "
	                    "AdLib (id 3)\n\nLoading will be attempted, but the game may behave incorrectly or "
	                    "crash.\nPlease change the audio configuration accordingly in order to properly load this save "
	                    "file.");
	EXPECT_EQ(vm._quarnVars[vm.VAR_SOUNDCARD], vm.soundCardSetting()) << "the configured device again";
	EXPECT_EQ(vm._quarnVars[vm.VAR_VIDEOMODE], vm.videoModeSetting());
	EXPECT_TRUE(vm._renderModeChangedOnLoad);

	l.soundCard = 0xFFFFFFFF;
	l.videoMode = (uint32)vm.videoModeSetting();
	vm._quarnVars[vm.VAR_SOUNDCARD] = vm.soundCardSetting();
	EXPECT_TRUE(loadSection(vm, writeSection(vm, 124, l) + cursorFields(), 124).ok);
	EXPECT_FALSE(vm._renderModeChangedOnLoad);
}

// The Amiga Atlantis: saves before its palettes rebuild them from the current palette, saves
// of 85 work out the first used colour, later ones carry it.
TEST(QuarnSaveResources, TheAmigaAtlantisPalettesByVersion) {
	for (uint32 version : {84u, 85u, 86u}) {
		SCOPED_TRACE(version);
		Harness h;
		QuarnEngine &vm = makeEngine(h, 5, Common::kPlatformAmiga, 0, Quarn::GID_ATLANTIS);
		ASSERT_TRUE(vm.isAmigaAtlantis());
		memset(vm._currentPalette, 0, sizeof(vm._currentPalette));
		const Loaded r = loadSection(vm, writeSection(vm, version, Layout()) + cursorFields(), version);
		ASSERT_TRUE(r.ok) << testing::PrintToString(h.warnings());
		EXPECT_EQ(r.left, 0);
		EXPECT_EQ(hasWarning(h, "Save with old Indiana Jones 4 Amiga palette handling detected"), version <= 84);
		if (version >= 85) {
			EXPECT_EQ(vm._verbColorMap.entries[0], 2);
			// Every current colour is black: the first colour from 80 on that is not white is 80.
			EXPECT_EQ(vm._amigaFirstUsedColor, version >= 86 ? 97 : 80);
		}
	}
}

// Zak McKracken on the FM-Towns: the verb line moves with the 200-line setting, which also
// clears the variables of the lines it trims.
TEST(QuarnSaveResources, ZakOnTheFMTownsPlacesItsVerbLineByTheSetting) {
	for (bool trim : {true, false}) {
		SCOPED_TRACE(trim);
		Harness h;
		QuarnEngine &vm = makeEngine(h, 3, Common::kPlatformFMTowns, 0, Quarn::GID_ZAK);
		ConfMan.setBool("trim_fmtowns_to_200_pixels", trim);
		vm._verbs.resize(3);
		vm._verbs[2].verbid = 116;
		vm._currentRoom = 50;
		for (int v = 108; v <= 111; ++v)
			vm._quarnVars[v] = 5;
		const std::string bytes = writeSection(vm, 124, Layout()) + cursorFields();
		ASSERT_TRUE(loadSection(vm, bytes, 124).ok) << testing::PrintToString(h.warnings());
		EXPECT_EQ(vm._verbs[2].curRect.top, trim ? 190 : 208);
		EXPECT_EQ(vm._quarnVars[109], trim ? 0 : 5);
	}
}

// The version-5 class's repairs: the FM-Towns 16-bit screen's saves up to 81 get the default
// cursors back, and Loom on the PC-Engine rebuilds its 16-bit palette from the current one.
TEST(QuarnSaveResources, TheVersion5ClassRepairsItsCursorsAndPalette) {
	{
		Harness h;
		QuarnEngine &vm = makeEngine(h, 5, Common::kPlatformFMTowns);
		vm._bytesPerPixel = 2;
		ASSERT_TRUE(loadSection(vm, writeSection(vm, 81, Layout()) + cursorFields(), 81).ok);
		uint16 loaded[4][17];
		memcpy(loaded, vm._cursorImages, sizeof(loaded));
		EXPECT_NE(loaded[0][0], 0x8000) << "not the saved image";
		vm.resetCursors();
		EXPECT_EQ(memcmp(loaded, vm._cursorImages, sizeof(loaded)), 0);
	}
	Harness h;
	QuarnEngine &vm = makeEngine(h, 4, Common::kPlatformPCEngine, 0, Quarn::GID_LOOM);
	vm._game.features |= Quarn::GF_16BIT_COLOR;
	vm._currentPalette[3] = 255;
	vm._currentPalette[4] = 0;
	vm._currentPalette[5] = 0;
	ASSERT_TRUE(loadSection(vm, writeSection(vm, 88, Layout()) + cursorFields(), 88).ok);
	ASSERT_NE(vm.rgbToNativeColor(255, 0, 0), 0);
	EXPECT_EQ(vm._16BitPalette[1], vm.rgbToNativeColor(255, 0, 0));
}

// A Macintosh Loom whose interface did not come up still has its cursor file: a load gives it
// the built-in arrow again; without the file the cursor is left as it was.
TEST(QuarnSaveResources, MacintoshLoomWithItsCursorFileGetsItsCursorBackAfterALoad) {
	for (bool cursorFile : {true, false}) {
		SCOPED_TRACE(cursorFile ? "with the cursor file" : "without");
		Harness h;
		QuarnEngine &vm = makeEngine(h, 3, Common::kPlatformMacintosh, 0, Quarn::GID_LOOM);
		ASSERT_EQ(vm._macGui, nullptr);
		if (cursorFile)
			vm._macCursorFile = Common::Path("Loom");
		vm._cursor.width = vm._cursor.height = 0;
		const int before = h.system().cursorCount;
		ASSERT_TRUE(loadSection(vm, writeSection(vm, 124, Layout()) + cursorFields(), 124).ok);
		EXPECT_EQ(vm._cursor.width, cursorFile ? 16 : 0);
		EXPECT_EQ(h.system().cursorCount > before, cursorFile);
	}
}

// An FM-Towns save without the FM-Towns block keeps the screen state and says so.
TEST(QuarnSaveResources, AnFMTownsSaveWithoutItsBlockWarns) {
	Harness h;
	QuarnEngine &vm = makeEngine(h, 5, Common::kPlatformFMTowns);
	vm._numCyclRects = 2;
	Layout l;
	l.townsFlag = false;
	const Loaded r = loadSection(vm, writeSection(vm, 124, l) + cursorFields(), 124);
	ASSERT_TRUE(r.ok);
	EXPECT_EQ(r.left, 0);
	EXPECT_EQ(vm._numCyclRects, 2);
	EXPECT_TRUE(hasWarning(h, "Save file is missing FM-Towns specific graphic data (game was apparently saved on "
	                          "another platform)"));
}

// Damaged saves: each is refused with a message, the serializer in error, and no table written
// past its end.
TEST(QuarnSaveResources, BadCountsSizesAndIndexesAreRefused) {
	auto group = [](uint16 type, const std::string &entries) {
		return Bytes().u16(type).raw(entries).u16(0xFFFF).u16(0xFFFF).b;
	};
	const struct {
		const char *what;
		std::string resources;
		std::string locks;
		int numCyclRects;
		std::string soundSize; // replaces the sound block's size and bytes
		uint32 charsetId;
		const char *message;
	} cases[] = {
	    {"unknown type", group(30, ""), "", 3, "", 2, "resource type 30"},
	    {"the screen buffers", group(Quarn::rtBuffer, ""), "", 3, "", 2, "resource type 10"},
	    {"index past the slots", group(Quarn::rtString, Bytes().u16(5).u32(1).raw("x").b), "", 3, "", 2,
	     "beyond the 5 slots"},
	    {"size past the file", group(Quarn::rtString, Bytes().u16(1).u32(0x7FFFFFF0).b), "", 3, "", 2, "claims"},
	    {"empty payload", group(Quarn::rtString, Bytes().u16(1).u32(0).b), "", 3, "", 2, "has no data"},
	    {"lock past the slots", "", Bytes().u8(Quarn::rtString).u16(9).u8(0xFF).b, 3, "", 2, "a lock of"},
	    {"lock of no type", "", Bytes().u8(64).u16(1).u8(0xFF).b, 3, "", 2, "a lock of rt64 1, which has no slot"},
	    {"too many rectangles", "", "", 11, "", 2, "FM-Towns rectangles"},
	    {"sound block past the file", "", "", 3, Bytes().be32(5000).b, 2, "the sound data claims"},
	    {"charset out of range", "", "", 3, "", 9, "charset 9"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Harness h;
		QuarnEngine &vm = makeEngine(h, 5, Common::kPlatformFMTowns);
		vm._res->allocResTypeData(Quarn::rtString, 0, 5, Quarn::kResModeDynamic);
		Layout l;
		if (!c.resources.empty())
			l.resources = c.resources;
		if (!c.locks.empty())
			l.locks = c.locks;
		l.numCyclRects = c.numCyclRects;
		l.charsetId = c.charsetId;
		std::string bytes = writeSection(vm, 124, l) + cursorFields();
		if (!c.soundSize.empty()) {
			// The block's size sits after the CD status, before the charset state and the cursors.
			const size_t at = bytes.size() - cursorFields().size() - 5 - 4;
			bytes.replace(at, 4, c.soundSize);
		}
		const Loaded r = loadSection(vm, bytes, 124);
		EXPECT_FALSE(r.ok);
		EXPECT_TRUE(hasWarning(h, c.message)) << testing::PrintToString(h.warnings());
		EXPECT_TRUE(hasWarning(h, "Saved game refused")) << testing::PrintToString(h.warnings());
		EXPECT_LE(vm._numCyclRects, (int)QuarnEngine::kNumCyclRects);
	}

	// A save cut anywhere ends the load in error, never past the data.
	Harness h;
	QuarnEngine &vm = makeEngine(h, 5);
	vm._res->allocResTypeData(Quarn::rtString, 0, 5, Quarn::kResModeDynamic);
	Layout l;
	l.resources = group(Quarn::rtString, Bytes().u16(1).u32(3).raw("abc").b);
	const std::string whole = writeSection(vm, 124, l) + cursorFields();
	for (size_t cut = 0; cut < whole.size(); cut += 97) {
		SCOPED_TRACE(cut);
		EXPECT_FALSE(loadSection(vm, whole.substr(0, cut), 124).ok);
	}
	EXPECT_TRUE(loadSection(vm, whole, 124).ok);
}

// A charset number in range whose index entry names no room and no offset would be read from
// the start of the current room, which ends the game: the save is refused instead.
TEST(QuarnSaveResources, ACharsetTheGameDoesNotHoldIsRefused) {
	for (uint32 id : {0u, 2u}) {
		SCOPED_TRACE(id);
		Harness h;
		QuarnEngine &vm = makeEngine(h, 5);
		vm._res->allocResTypeData(Quarn::rtString, 0, 5, Quarn::kResModeDynamic);
		vm._res->allocResTypeData(Quarn::rtCharset, Quarn::makeTag('C', 'H', 'A', 'R'), 4, Quarn::kResModeStatic);
		vm._numCharsets = 4;
		vm._res->_types[Quarn::rtCharset][(Quarn::ResId)2]._roomNumber = 1;
		vm._res->_types[Quarn::rtCharset][(Quarn::ResId)2]._roomOffset = 100;
		Layout l;
		l.charsetId = id;
		const Loaded r = loadSection(vm, writeSection(vm, 124, l) + cursorFields(), 124);
		if (id == 0) {
			EXPECT_FALSE(r.ok);
			EXPECT_TRUE(hasWarning(h, "Saved game refused: charset 0, which the game does not hold"))
			    << testing::PrintToString(h.warnings());
		} else {
			EXPECT_FALSE(hasWarning(h, "which the game does not hold")) << testing::PrintToString(h.warnings());
		}
	}
}

// The sound block: written through a serializer of its own with its size in front; on the Sega
// CD a block the engines do not read exactly is reported, and the rest of the file still loads.
TEST(QuarnSaveResources, TheSoundBlockIsSkippedToItsEnd) {
	for (Common::Platform platform : {Common::kPlatformDOS, Common::kPlatformSegaCD}) {
		Harness h;
		QuarnEngine &vm = makeEngine(h, 5, platform);
		Layout l;
		l.soundBlock = "abcdef";
		const Loaded r = loadSection(vm, writeSection(vm, 124, l) + cursorFields(), 124);
		ASSERT_TRUE(r.ok);
		EXPECT_EQ(r.left, 0);
		EXPECT_EQ(vm._cursorHotspots[7], 8);
		EXPECT_EQ(hasWarning(h, "Savegame sound data mismatch (sound engine tried to read 0 bytes, savegame has 6 "
		                        "bytes). \r\nAdjusting file read position. Sound might start up with glitches..."),
		          platform == Common::kPlatformSegaCD);
	}
}

// iMUSE's part of the sound block goes through its own save entry point, given the engine so the
// parts can take their channels again; a temporary save leaves it out unless the game asked.
TEST(QuarnSaveResources, TheMusicStateGoesThroughTheIMuseEntryPoint) {
	struct Recording : QuarnTest::RecordingIMuse {
		QuarnEngine *vm = nullptr;
		bool fix = false;
		void saveLoadIMuse(Common::Serializer &s, QuarnEngine *engine, bool fixAfterLoad) override {
			byte mark = 0x5A;
			s.syncAsByte(mark);
			vm = engine;
			fix = fixAfterLoad;
		}
	};
	const struct {
		int saveSoundState;
		bool temporary, saved;
	} cases[] = {{0, false, true}, {1, false, true}, {1, true, true}, {0, true, false}};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.saveSoundState << " " << c.temporary);
		Harness h;
		QuarnEngine &vm = makeEngine(h, 5, Common::kPlatformDOS);
		Recording imuse;
		Quarn::IMuse *was = vm._imuse;
		vm._imuse = &imuse;
		vm._saveSoundState = c.saveSoundState;
		vm._saveTemporaryState = c.temporary;
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::Serializer save(nullptr, &out);
		vm.syncMusicState(save);
		vm._imuse = was;
		EXPECT_EQ(out.size(), c.saved ? 1u : 0u);
		EXPECT_EQ(imuse.vm, c.saved ? &vm : nullptr);
		EXPECT_EQ(imuse.fix, c.saved);
	}
}

// A music state the sequencer refuses refuses the whole save, with its reason.
TEST(QuarnSaveResources, ARefusedMusicStateRefusesTheSave) {
	struct Refusing : QuarnTest::RecordingIMuse {
		void saveLoadIMuse(Common::Serializer &s, QuarnEngine *, bool) override {
			byte mark = 0;
			s.syncAsByte(mark);
			if (s.isLoading())
				Quarn::refuseLoad(s, "an instrument of type 9");
		}
	};
	Harness h;
	QuarnEngine &vm = makeEngine(h, 5, Common::kPlatformDOS);
	Refusing imuse;
	Quarn::IMuse *was = vm._imuse;
	vm._imuse = &imuse;
	Layout l;
	l.soundBlock = "m";
	const Loaded r = loadSection(vm, writeSection(vm, 124, l) + cursorFields(), 124);
	vm._imuse = was;
	EXPECT_FALSE(r.ok);
	EXPECT_TRUE(hasWarning(h, "Saved game refused: an instrument of type 9")) << testing::PrintToString(h.warnings());
}

} // namespace
