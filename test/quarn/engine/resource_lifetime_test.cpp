// What the engine still reads is never expired: the current charset, the costumes worn in the
// room and a song that fades out survive a heap pressed far past its ceiling, and are read
// afterwards (AddressSanitizer sees any read of a freed buffer).
#include "actors/written_room.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "game_folder.h"
#include "support/audio/smf_bytes.h"
#include "support/fixture_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::WrittenRoom;

// Every loaded resource made old enough to go, then a heap ceiling of one byte and an allocation
// that runs the expiry.
void pressTheHeap(QuarnEngine &vm) {
	for (int type = rtFirst; type <= rtLast; ++type)
		for (uint i = 0; i < vm._res->_types[type].size(); ++i)
			if (vm._res->_types[type][i]._address)
				vm._res->setResourceCounter((ResType)type, (ResId)i, 100);
	vm._res->setHeapThreshold(0, 1);
	vm._res->_expireTick = 255;
	vm._res->createResource(rtTemp, 1, 16);
}

TEST(QuarnResourceLifetime, TheCurrentCharsetAndWornCostumesSurviveExpiry) {
	WrittenRoom room("v5_play.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	QuarnEngine &vm = room.enter();
	vm._charset->setCurID(1);
	const byte walkTo[] = "Walk to";
	const int width = vm._charset->getStringWidth(0, walkTo, sizeof(walkTo));
	ASSERT_GT(width, 0);
	QuarnTest::standActor(vm, 1, 1, 160, 120);
	room.step();
	ASSERT_TRUE(vm._res->isResourceLoaded(rtCostume, 1));

	pressTheHeap(vm);
	EXPECT_TRUE(vm._res->isResourceLoaded(rtCharset, 1));
	EXPECT_TRUE(vm._res->isResourceLoaded(rtCostume, 1));
	EXPECT_EQ(vm._charset->getStringWidth(0, walkTo, sizeof(walkTo)), width);
	room.step(); // draws the actor from its costume again
	EXPECT_TRUE(vm.isCostumeInUse(1));

	// Out of the room the costume is no one's: it may go.
	vm._actors[1]->_room = 2;
	EXPECT_FALSE(vm.isCostumeInUse(1));
	pressTheHeap(vm);
	EXPECT_FALSE(vm._res->isResourceLoaded(rtCostume, 1));
	EXPECT_TRUE(vm._res->isResourceLoaded(rtCharset, 1));
	// With no room loaded nothing is worn.
	vm._actors[1]->_room = vm._currentRoom;
	vm._roomResource = 0;
	EXPECT_FALSE(vm.isCostumeInUse(1));
}

// Monkey Island 2's status ignores a song that fades to silence; it still plays, so it stays.
TEST(QuarnResourceLifetime, AFadingMonkeyIsland2SongSurvivesExpiry) {
	const std::string smf = TestSupport::fixtureBytes("quarn/imuse/song.mid");
	ASSERT_FALSE(smf.empty());
	const std::string sound = "MIDI" + TestSupport::be32((uint32)smf.size()) + smf;
	QuarnTest::WrittenGame game(
	    "game id=atlantis gid=6 version=5 features=xor pattern=atlantis.%03d method=kGenDiskNumber\n"
	    "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
	    "room 1 name=lab disk=1\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	    "sound 1 room=1 hex{" +
	    QuarnTest::hexPayload(sound) + " }\nscript 1 room=1 asm{ stopObjectCode }\n");
	ASSERT_TRUE(game.ok()) << game.error();
	QuarnTest::Harness h;
	ConfMan.set("music_driver", "adlib");
	Quarn::DetectorResult record = game.record();
	record.game.id = GID_MONKEY2;
	record.game.midi = MDT_ADLIB;
	QuarnEngine &vm = h.createEngine(record);
	ASSERT_EQ(vm.init().getCode(), Common::kNoError);
	ASSERT_NE(vm._imuse, nullptr);
	IMuseInternal &se = *static_cast<IMuseInternal *>(vm._imuse);
	vm._sound->addSoundToQueue(1);
	vm._sound->processSound();
	ASSERT_EQ(se.getSoundStatus(1), 1);
	ASSERT_EQ(se.doCommand(14, 1, 0, ParameterFader::pfVolume, 0, 600, 0, 0), 0); // to silence in 6 s
	ASSERT_EQ(se.getSoundStatus(1), 0) << "the game's own status leaves the fading song out";

	Audio::Mixer &mixer = *h.system().getMixer();
	std::vector<int16> buffer(2 * 2940);
	for (int round = 0; round < 3; ++round) {
		EXPECT_TRUE(vm.isResourceInUse(rtSound, 1));
		pressTheHeap(vm);
		EXPECT_TRUE(vm._res->isResourceLoaded(rtSound, 1)) << "round " << round;
		static_cast<Audio::MixerImpl &>(mixer).mixCallback((byte *)buffer.data(),
		                                                   (uint)(buffer.size() * sizeof(int16)));
	}
	EXPECT_TRUE(se.isSoundActive(1));
}

} // namespace
