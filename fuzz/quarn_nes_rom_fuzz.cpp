// Reads the input as an NES ROM and builds the index, every room file and the title data, and
// draws the title screens; then the costumes the index locates are loaded into an NES engine,
// which loads the common tiles and both costume sets and draws every costume's animations.
// Each built file must read back whole, and no input may end the program.
//
// The ROM is the whole input; the reader is given it as a known ROM whose tables lie in the
// input's first 132 bytes: for each resource of kResources in order, a 32-bit offset and a
// 16-bit length (little-endian). Room files 1 and 2 hold the resources listed below; the others
// only their empty room entries.
#include "common/md5.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume_nes.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"
#include "script_rig.h"
#include "test/support/memory_archive.h"

#include "fuzz/support/quarn_built_file.h"

#include <cstring>
#include <string>

namespace {

const int kKindCounts[Quarn::kNESKinds] = {0, 1, 56, 180, 84, 28, 40, 2, 2, 2, 2, 2, 2, 1, 1, 2, 1, 1};

const Quarn::NESRoomResource kResources[] = {
    {1, 0}, {2, 1},  {6, 1},  {3, 1},  {4, 1},  {5, 0},  {14, 0}, {2, 2},  {6, 2},  {4, 2},  {7, 0},
    {8, 0}, {13, 0}, {15, 0}, {15, 1}, {16, 0}, {17, 0}, {9, 0},  {10, 0}, {11, 0}, {12, 0}, {6, 0},
};
const size_t kHeaderSize = sizeof(kResources) / sizeof(kResources[0]) * 6;

const Quarn::NESRoomResource kFile1[] = {{2, 1}, {6, 1},  {3, 1},  {4, 1},  {5, 0}, {14, 0},
                                         {9, 0}, {10, 0}, {11, 0}, {12, 0}, {6, 0}, {0, 0}};
const Quarn::NESRoomResource kFile2[] = {{2, 2}, {6, 2}, {4, 2}, {7, 0}, {8, 0}, {13, 0}, {0, 0}};

// An NES engine whose costumes the input's files fill, with the NES costume pair.
struct NESEngine {
	QuarnTest::ScriptRig rig{1, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE, Quarn::GID_MANIAC, Common::kPlatformNES};
	Quarn::NESCostumeLoader *loader = nullptr;
	NESEngine() {
		Quarn::QuarnEngine &vm = rig.vm();
		rig.prepareActorsAndObjects();
		vm._res->allocResTypeData(Quarn::rtCostume, 0, 80, Quarn::kResModeDynamic);
		delete vm._costumeLoader;
		delete vm._costumeRenderer;
		vm._costumeLoader = loader = new Quarn::NESCostumeLoader(&vm);
		vm._costumeRenderer = new Quarn::NESCostumeRenderer(&vm);
		vm._actors[1]->_room = vm._currentRoom = 1;
	}
};

// Each costume slot of the index, as its room file holds it: a 16-bit size, then the data.
void loadCostumes(Quarn::QuarnNESFile &file, Quarn::QuarnEngine &vm) {
	const uint kCostumes = 165, kSlots = 80;
	Common::Array<byte> index, room;
	auto readAll = [&file](Common::Array<byte> &to) {
		to.resize(file.size());
		file.seek(0);
		file.setEnc(0xFF);
		return file.read(to.data(), to.size()) == to.size();
	};
	for (int n = 0; n < 80; ++n)
		vm._res->nukeResource(Quarn::rtCostume, (Quarn::ResId)n);
	if (!file.openSubFile(Common::Path("00.LFL")) || !readAll(index))
		return;
	const byte *dir = index.data() + 2 + 775;
	for (uint slot = 0; slot < 78; ++slot) {
		const int roomFile = dir[kCostumes + slot];
		const uint32 at = dir[kCostumes + kSlots + 2 * slot] | dir[kCostumes + kSlots + 2 * slot + 1] << 8;
		char name[16];
		snprintf(name, sizeof(name), "%02d.LFL", roomFile);
		if (!roomFile || !file.openSubFile(Common::Path(name)) || !readAll(room) || at + 2 > room.size())
			continue;
		const uint32 size = room[at] | room[at + 1] << 8;
		if (size < 2 || at + size > room.size())
			continue;
		byte *p = vm._res->createResource(Quarn::rtCostume, (Quarn::ResId)slot, size);
		memcpy(p, room.data() + at, size);
	}
}

void drawCostumeSets(NESEngine &nes) {
	Quarn::QuarnEngine &vm = nes.rig.vm();
	Quarn::Actor *actor = vm._actors[1];
	Quarn::VirtScreen &vs = vm._virtscr[Quarn::kRoomScreen];
	vm.NES_loadTiles();
	for (int set = 0; set < 2; ++set) {
		vm.NES_loadCostumeSet(set);
		// Costume 30 is past the slot table, 25 its first number beyond it.
		for (int costume : {0, 1, 24, 25, 30}) {
			actor->_costume = (uint16)costume;
			for (int frame = 0; frame < 7; ++frame) {
				for (int facing : {90, 180, 270, 0}) {
					actor->_facing = (uint16)facing;
					nes.loader->costumeDecodeData(actor, frame, 0);
					for (int step = 0; step < 2; ++step) {
						Quarn::BaseCostumeRenderer &r = *vm._costumeRenderer;
						r._actorId = 1;
						r._posX = 8 * frame + 4;
						r._posY = 40 + 8 * step;
						r._zPlane = step;
						r.setCostume(costume, 0);
						r.drawCostume(vs, vm._gdi->_numStrips, actor, false);
						nes.loader->increaseAnims(actor);
					}
				}
			}
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < kHeaderSize || size > 1024 * 1024)
		return 0;
	static TestSupport::MemoryArchive *files = [] {
		TestSupport::MemoryArchive *a = new TestSupport::MemoryArchive();
		SearchMan.add("fuzz", a, 0, true);
		return a;
	}();
	files->add("rom.prg", std::string((const char *)input, size));

	static Quarn::NESResource entries[Quarn::kNESKinds][180];
	static Quarn::NESRoomResource others[54][2];
	static Quarn::NESRoomFile roomFiles[55];
	Quarn::NESROMTables tables;
	memset(entries, 0, sizeof(entries));
	for (int k = 1; k < Quarn::kNESKinds; ++k)
		tables.kinds[k] = {entries[k], (uint)kKindCounts[k]};
	tables.kinds[0] = {nullptr, 0};
	for (size_t i = 0; i < sizeof(kResources) / sizeof(kResources[0]); ++i) {
		const uint8_t *p = input + 6 * i;
		entries[kResources[i].kind][kResources[i].number] = {
		    (uint32)(p[0] | p[1] << 8 | p[2] << 16 | (uint32)p[3] << 24), (uint16)(p[4] | p[5] << 8)};
	}
	roomFiles[0] = {1, kFile1};
	roomFiles[1] = {2, kFile2};
	for (int n = 3; n <= 54; ++n) {
		others[n - 1][0] = {2, n};
		others[n - 1][1] = {0, 0};
		roomFiles[n - 1] = {n, others[n - 1]};
	}
	roomFiles[54] = {-1, nullptr};
	tables.roomFiles = roomFiles;

	Common::MemoryReadStream whole(input, (uint32)size);
	const Common::String md5 = Common::computeStreamMD5AsString(whole);
	const Quarn::NESROM rom = {md5.c_str(), "Fuzz", 1, &tables};
	uint previousCount;
	const Quarn::NESROM *previous = Quarn::QuarnNESFile::setKnownROMs(&rom, 1, &previousCount);

	Quarn::QuarnNESFile file;
	if (file.open(Common::Path("rom.prg"))) {
		for (int n = 0; n <= 55; ++n)
			if (FuzzSupport::openAndReadWhole(file, n))
				FUZZ_CHECK(n != 0 || file.size() == Quarn::QuarnNESFile::kIndexSize);
		Quarn::QuarnNESFile::NESTitleScreen title;
		Common::Array<byte> block;
		static byte frame[Quarn::kNESTitleWidth * Quarn::kNESTitleHeight];
		for (int screen = 0; screen < 3; ++screen) {
			if (file.loadTitleScreen(screen, title)) {
				FUZZ_CHECK(title.palette.size() == 16);
				Quarn::drawNESTitleScreen(title, frame);
			}
		}
		if (file.loadTitleSprites(block))
			FUZZ_CHECK(block.size() == entries[16][0].length);
		file.loadTitlePalette(block);
		static NESEngine *nes = new NESEngine();
		loadCostumes(file, nes->rig.vm());
		drawCostumeSets(*nes);
	}
	Quarn::QuarnNESFile::setKnownROMs(previous, previousCount);
	return 0;
}
