// A message shown by the printer with the v5_play game's own charset: the band holds the same
// pixels as the reference renderer's golden of that line.

#include "text_rig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace QuarnTest;

TEST(QuarnMessagePicture, APrintedMessageEqualsItsGolden) {
	TextRig rig(v5PlayPath());
	ASSERT_EQ(rig.start(), "");
	Quarn::QuarnEngine &vm = *rig.vm;
	// The pen as the golden's: charset 1 at the band's top left, 64 columns, colour 25.
	rig.pen(1, 25, 0, 64);
	Quarn::VirtScreen &band = vm._virtscr[Quarn::kLowerBand];
	Quarn::StringTab &st = vm._string[0];
	st.xpos = 0;
	st.ypos = (int16)(band.top - vm._viewTop);
	st.right = 63;
	st.charset = 1;
	st.center = st.overhead = false;
	st.saveDefault();
	vm._charsetColor = 25;
	TVAR(vm, VAR_TALK_ACTOR) = 255;

	const char text[] = "Walk to";
	vm.convertMessageToString((const byte *)text, vm._charsetBuffer, sizeof(vm._charsetBuffer));
	vm._charsetBufPos = 0;
	vm._haveMsg = 0xFF;
	vm._talkDelay = 0;
	vm._keepText = false;
	vm._haveActorSpeechMsg = true;
	vm._camera.lastX = vm._camera.curX;
	vm._camera.destX = vm._camera.curX;
	vm.displayDialog();
	EXPECT_EQ(vm._haveMsg, 1);

	RGBPicture want;
	std::string error;
	ASSERT_TRUE(readPPM(goldenPath("v5_play", "text_walk_to.ppm"), want, &error)) << error;
	EXPECT_EQ(firstDifference(rig.picture(64), want), "");
}

} // namespace
