// The sound resources of the small-header and old-bundle games: the part each device gets,
// the AdLib part converted or kept, and the resources that hold nothing to load.
#include "../resource_game.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Harness;
using QuarnTest::WrittenGame;
using Bytes = std::vector<byte>;

const char kGame[] = "game id=zak gid=16 version=3 features=xor|v3_256colors pattern=%02d.LFL\n"
                     "room 1\n  entry asm{ stopObjectCode }\nend\n"
                     "sound 3 room=1 hex{ 00 }\n";

Bytes block(const char *tag, const Bytes &data) {
	const uint32 size = (uint32)data.size() + 6;
	Bytes b = {(byte)size, (byte)(size >> 8), 0, 0, (byte)tag[0], (byte)tag[1]};
	b.insert(b.end(), data.begin(), data.end());
	return b;
}

// An effect of one note on a zeroed instrument, and music of no instruments.
const Bytes kEffect = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x80, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0x80};
Bytes musicData() {
	Bytes m(147, 0);
	m[2] = 0x80;
	m[3] = 1;
	m[4] = 1;
	m.insert(m.end(), {0x00, 0xFF, 0x2F, 0x00});
	return m;
}

struct SmallHeaderSounds : ::testing::Test {
	WrittenGame game{kGame};
	Harness h;
	QuarnEngine *vm = nullptr;

	void SetUp() override {
		ASSERT_TRUE(game.ok()) << game.error();
		vm = &h.createEngine(game.record());
		// No index reader for this version: the sounds' table by hand.
		vm->_res->allocResTypeData(rtSound, 0, 4, kResModeSound);
		if (!vm->_fileHandle)
			vm->_fileHandle = new QuarnFile(vm);
	}
	// Reads the bytes as sound 3 from their start; "<none>" when nothing is stored.
	std::string read(const Bytes &bytes, int musicType) {
		const std::string path = game.dir() + "/sound.bin";
		std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
		vm->_res->nukeResource(rtSound, 3);
		vm->_sound->_musicType = musicType;
		BaseQuarnFile &file = *vm->_fileHandle;
		file.close();
		EXPECT_TRUE(file.open(Common::Path("sound.bin")));
		file.setEnc(0);
		file.seek(0, SEEK_SET);
		const bool stored = vm->readSoundResourceSmallHeader(3);
		const byte *p = vm->_res->_types[rtSound][3]._address;
		EXPECT_EQ(stored, p != nullptr);
		return p ? std::string((const char *)p, vm->_res->_types[rtSound][3]._size) : std::string("<none>");
	}
	static std::string str(const Bytes &b) { return std::string(b.begin(), b.end()); }
};

TEST_F(SmallHeaderSounds, ThePartOfEachDevice) {
	const Bytes wa = block("WA", {0xA1, 0xA2, 0xA3});
	const Bytes ad = block("AD", kEffect);
	Bytes both = block("SO", {});
	both.insert(both.end(), wa.begin(), wa.end());
	both.insert(both.end(), ad.begin(), ad.end());
	both[0] = (byte)both.size();
	Bytes adlibOnly = block("SO", ad);
	Bytes music = block("SO", block("AD", musicData()));

	// The speaker part from its header on, six bytes over its size as the games store it.
	const std::string speakerPart = str(Bytes(both.begin() + 6, both.begin() + 6 + 15));
	EXPECT_EQ(read(both, MDT_PCSPK), speakerPart);
	EXPECT_EQ(read(both, MDT_PCJR), speakerPart);
	EXPECT_EQ(read(both, MDT_CMS), speakerPart) << "CMS plays the speaker part of an effect";
	EXPECT_EQ(read(both, MDT_ADLIB).substr(0, 4), "ASFX");
	EXPECT_EQ(read(adlibOnly, MDT_PCSPK).substr(0, 4), "ASFX") << "without a speaker part the AdLib one";
	EXPECT_EQ(read(music, MDT_MIDI).substr(0, 4), "ADL ");
	// CMS takes music as it stands, from four bytes before its data; the rest of the part
	// past the resource stays zero.
	const std::string cms = read(music, MDT_CMS);
	ASSERT_EQ(cms.size(), music.size() - 6 + 4);
	EXPECT_EQ(cms.substr(0, music.size() - 8), str(Bytes(music.begin() + 8, music.end())));
	EXPECT_EQ(cms.substr(music.size() - 8), std::string(6, '\0'));
}

TEST_F(SmallHeaderSounds, ResourcesWithNothingToLoad) {
	const Bytes ro = block("RO", {1, 2, 3});
	EXPECT_EQ(read(ro, MDT_ADLIB), str(Bytes(ro.begin() + 4, ro.end())));
	EXPECT_EQ(read(ro, MDT_CMS), "<none>");
	EXPECT_EQ(vm->_res->_types[rtSound][3]._roomOffset, 0xFFFFFFFFu);
	EXPECT_EQ(read(block("SO", {}), MDT_CMS), "<none>") << "a 6-byte resource";
	EXPECT_EQ(read(block("SO", block("WA", {1})), MDT_ADLIB), "<none>");
	// Parts that do not lie inside the resource end the walk.
	Bytes tooLong = block("SO", block("AD", kEffect));
	tooLong[6] = 0xFF;
	EXPECT_EQ(read(tooLong, MDT_ADLIB), "<none>");
	Bytes tooShort = block("SO", block("AD", kEffect));
	tooShort[6] = 5;
	EXPECT_EQ(read(tooShort, MDT_ADLIB), "<none>");
	// Music of no defined form.
	Bytes many = musicData();
	many[10] = 200;
	EXPECT_EQ(read(block("SO", block("AD", many)), MDT_ADLIB), "<none>");
}

TEST_F(SmallHeaderSounds, OldBundlesAndRolandLoom) {
	vm->_game.features |= GF_OLD_BUNDLE;
	// The speaker part with its 16-bit size, then the AdLib part's size, two bytes, its data.
	Bytes bundle = {5, 0, 0xB1, 0xB2, 0xB3};
	const uint32 adlibSize = (uint32)kEffect.size() + 4;
	bundle.insert(bundle.end(), {(byte)adlibSize, (byte)(adlibSize >> 8), 0, 0});
	bundle.insert(bundle.end(), kEffect.begin(), kEffect.end());
	EXPECT_EQ(read(bundle, MDT_PCSPK), str(Bytes(bundle.begin(), bundle.begin() + 5)));
	EXPECT_EQ(read(bundle, MDT_ADLIB).substr(0, 4), "ASFX");
	vm->_game.id = GID_INDY3;
	EXPECT_EQ(read(bundle, MDT_ADLIB), str(kEffect)) << "its own player reads the data as it stands";
	vm->_game.platform = Common::kPlatformAtariST;
	EXPECT_EQ(read(bundle, MDT_ADLIB), "<none>") << "no AdLib part on the Atari ST";
	vm->_game.platform = Common::kPlatformDOS;
	Bytes cut(bundle.begin(), bundle.begin() + 7);
	EXPECT_EQ(read(cut, MDT_ADLIB), "<none>") << "an AdLib part cut off by the end of the file";

	vm->_game.id = GID_LOOM;
	vm->_game.version = 3;
	ASSERT_GT(vm->_numVariables, 40);
	vm->VAR_SOUNDCARD = 40;
	vm->_quarnVars[40] = 4;
	const Bytes roland = {8, 0, 0, 0, 0xC1, 0xC2, 0xC3, 0xC4};
	const std::string got = read(roland, MDT_MIDI);
	EXPECT_EQ(got, std::string("RO\xC1\xC2\xC3\xC4\0\0\0\0", 10));
	vm->_game.version = 3;
}

} // namespace
