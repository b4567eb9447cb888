// The version-5 room instructions built so far: roomOps' screen split lays the screens out, and
// a split outside the screen, an unknown sub-opcode and one not built yet are refused.

#include "engines/quarn/gfx/screen.h"
#include "script_rig.h"

#include <gtest/gtest.h>

namespace {

using QuarnTest::ScriptRig;

TEST(QuarnRoomOps, TheScreenSplitLaysTheScreensOut) {
	ScriptRig rig(5);
	Quarn::QuarnEngine &vm = rig.vm();
	// The top edge is a literal and the bottom edge comes through V100, so one run reads both
	// operand forms.
	rig.setScript(1, "move V100, 160\nroomOps sub:3, W:16, W:V100\nstopObjectCode");
	EXPECT_EQ(rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); }), "");
	EXPECT_EQ(vm._roomAreaTop, 16);
	EXPECT_EQ(vm._roomAreaBottom, 160);
	EXPECT_EQ(vm._virtscr[Quarn::kRoomScreen].top, 16);
	// Heights are differences of edges: 160 - 16 = 144 here, and the lower band below gets what is
	// left of 200 rows, 200 - 160 = 40.
	EXPECT_EQ(vm._virtscr[Quarn::kRoomScreen].h, 144);
	EXPECT_EQ(vm._virtscr[Quarn::kUpperBand].h, 16);
	EXPECT_EQ(vm._virtscr[Quarn::kLowerBand].top, 160);
	EXPECT_EQ(vm._virtscr[Quarn::kLowerBand].h, 40);
}

TEST(QuarnRoomOps, BadRoomInstructionsAreRefused) {
	const struct {
		const char *name;
		const char *source;
		// Matched as a substring, so a row may give only the start of the text; W:201 is one past
		// the 200 rows.
		const char *message;
	} rows[] = {
	    {"a split upside down", "roomOps sub:3, W:100, W:50",
	     "the screen split 100 to 50 leaves the screen of 200 rows"},
	    {"a split above the screen", "roomOps sub:3, W:-8, W:50", "the screen split -8 to 50 leaves"},
	    {"a split below the screen", "roomOps sub:3, W:16, W:201", "the screen split 16 to 201 leaves"},
	    {"an unknown sub-opcode", "roomOps sub:17", "o5_roomOps: unknown subopcode 17"},
	    {"a sub-opcode not built yet", "roomOps sub:1, W:0, W:320", "o5_roomOps: sub-opcode 1 is not built"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		// A new rig per row keeps the state a refused script leaves out of the next row.
		ScriptRig rig(5);
		rig.setScript(1, std::string(row.source) + "\nstopObjectCode");
		const std::string err = rig.expectFatal([&] { rig.vm().runScript(1, false, false, nullptr); });
		// A script that runs through gives an empty err, which fails here too.
		EXPECT_NE(err.find(row.message), std::string::npos) << err;
	}
}

} // namespace
