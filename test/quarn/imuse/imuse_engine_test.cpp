// The sequencer inside an engine: its sounds come from the resource table, never loaded by it.
#include "engines/quarn/imuse/imuse_internal.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "recording_imuse_driver.h"
#include "script_rig.h"
#include "support/audio/smf_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Quarn;
using TestSupport::bytes;

TEST(ImuseEngineSounds, OnlyLoadedSoundsPlay) {
	QuarnTest::ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	vm._res->allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), 4, kResModeDynamic);
	const std::string smf = TestSupport::smfFile(
	    0, 480,
	    {bytes({0x00, 0xC0, 0x01, 0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x80, 0x3C, 0x00}) + TestSupport::endOfTrack()});
	const std::string sound = "MIDI" + TestSupport::be32((uint32)smf.size()) + smf;
	byte *res = vm._res->createResource(rtSound, 1, (uint32)sound.size());
	ASSERT_TRUE(res);
	memcpy(res, sound.data(), sound.size());

	TestSupport::RecordingIMuseDriver *drv = new TestSupport::RecordingIMuseDriver(4);
	IMuseInternal se(&vm, 1024, false);
	se.initialize(drv, nullptr);
	se.setMusicVolume(255);
	EXPECT_EQ(se.doCommand(8, 1, 0, 0, 0, 0, 0, 0), 0);
	EXPECT_EQ(se.getSoundStatus(1), 1);
	// Sound 2 exists in the table but is not loaded; 9 is past its end.
	EXPECT_EQ(se.doCommand(8, 2, 0, 0, 0, 0, 0, 0), -1);
	EXPECT_EQ(se.doCommand(8, 9, 0, 0, 0, 0, 0, 0), -1);
	EXPECT_FALSE(vm._res->isResourceLoaded(rtSound, 2));
	drv->tick(60);
	EXPECT_EQ(drv->tickOf("c0 noteOn 60"), 1);
}
