// Walk boxes and path finding: the nearest point of a line, the scale slots, the box records of
// every version, point-in-box, adjacency, the route table built from it and the next-box lookup,
// with boxes and route tables laid out in memory; the v5_play room's boxes as the writer wrote
// them; damaged counts and tables refused with a message.

#include "../resource_game.h"
#include "box_rig.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace QuarnTest;
using Quarn::BoxCoords;

TEST(QuarnBoxes, TheNearestPointOfALine) {
	struct Row {
		Point s, e, p, want;
	};
	const Row rows[] = {
	    {{0, 0}, {10, 5}, {3, 9}, {6, 3}},         // the worked example: |dx| > |dy|
	    {{0, 0}, {5, 10}, {9, 3}, {3, 6}},         // steep: the same with x and y exchanged
	    {{4, 0}, {4, 20}, {9, 7}, {4, 7}},         // vertical
	    {{0, 8}, {20, 8}, {5, 1}, {5, 8}},         // horizontal
	    {{0, 0}, {10, 5}, {-9, -9}, {0, 0}},       // before the start: the start
	    {{0, 0}, {10, 5}, {30, 20}, {10, 5}},      // beyond the end: the end
	    {{10, 5}, {0, 0}, {30, 20}, {10, 5}},      // reversed: the start is the near end
	    {{4, 20}, {4, 0}, {9, 30}, {4, 20}},       // vertical, reversed, beyond the start
	    {{7, 7}, {7, 7}, {1, 2}, {7, 7}},          // a point
	    {{0, 0}, {-10, 5}, {-3, 9}, {-6, 3}},      // leftwards
	    {{0, 0}, {1000, 3}, {500, 900}, {502, 1}}, // long and flat: the products stay exact
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(testing::Message() << r.s.x << "," << r.s.y << " " << r.e.x << "," << r.e.y << " " << r.p.x << ","
		                                << r.p.y);
		const Point got = Quarn::closestPtOnLine(r.s, r.e, r.p);
		EXPECT_EQ(got.x, r.want.x);
		EXPECT_EQ(got.y, r.want.y);
	}
}

TEST(QuarnBoxes, ScaleSlotsRampAndClamp) {
	BoxRig b(5);
	Quarn::QuarnEngine &vm = b.vm();
	vm.setScaleSlot(1, 0, 100, 50, 0, 200, 150);
	vm.setScaleSlot(2, 100, 0, 50, 200, 0, 150);  // along x
	vm.setScaleSlot(3, 0, 0, 100, 100, 100, 200); // both: the mean
	const struct {
		int slot, x, y, want;
	} rows[] = {
	    {1, 0, 150, 100}, {1, 0, 250, 200}, {1, 0, 400, 255}, {1, 0, 10, 1},    {1, 0, -30, 1},
	    {1, 77, 100, 50}, {2, 150, 9, 100}, {2, 0, 9, 1},     {3, 50, 50, 150},
	};
	for (const auto &r : rows)
		EXPECT_EQ(vm.getScaleFromSlot(r.slot, r.x, r.y), r.want) << r.slot << " at " << r.x << "," << r.y;

	EXPECT_EQ(b.fatal([&] { vm.getScaleFromSlot(4, 0, 0); }), "Invalid scale slot 4");
	// A slot number no slot has, as a box's scale word 0xFFFF asks for: full size.
	EXPECT_EQ(vm.getScaleFromSlot(32768, 0, 0), 255);
	EXPECT_EQ(b.warnings().back(), "Scale slot 32768 does not exist: drawn at full size");

	Box slotted = rect(0, 0, 100, 100);
	slotted.scale = 0x8000; // slot 1
	Box broken = rect(0, 0, 100, 100);
	broken.scale = 0xFFFF;
	b.setBoxes({rect(0, 0, 0, 0, 0x80), slotted, broken});
	EXPECT_EQ(vm.getScale(1, 0, 150), 100);
	EXPECT_EQ(vm.getScale(2, 0, 150), 255);
	EXPECT_EQ(vm.getBoxScale(2), 0xFFFF);
}

TEST(QuarnBoxes, OldScaleTablesBecomeSlots) {
	BoxRig b(5);
	Quarn::QuarnEngine &vm = b.vm();
	auto table = [&](int slot, const std::function<int(int)> &rowScale) {
		byte *t = vm._res->createResource(Quarn::rtScaleTable, (Quarn::ResId)slot, 200);
		for (int i = 0; i < 200; ++i)
			t[i] = (byte)rowScale(i);
	};
	table(1, [](int) { return 90; });
	table(2, [](int i) { return 50 + i / 2; });
	// Rows 0 to 9 at the smallest scale, then the ramp: the bend is found at row 9.
	table(3, [](int i) { return i < 10 ? 1 : i; });
	for (int slot = 1; slot <= 3; ++slot)
		vm.convertScaleTableToScaleSlot(slot);
	const struct { int y1, scale1, y2, scale2; } want[] = {{0, 255, 199, 255}, {0, 50, 199, 149}, {9, 1, 199, 199}};
	for (int i = 0; i < 3; ++i) {
		const Quarn::ScaleSlot &s = vm._scaleSlots[i];
		EXPECT_EQ(s.x1, 0);
		EXPECT_EQ(s.x2, 0);
		EXPECT_EQ(s.y1, want[i].y1) << "slot " << i + 1;
		EXPECT_EQ(s.scale1, want[i].scale1) << "slot " << i + 1;
		EXPECT_EQ(s.y2, want[i].y2) << "slot " << i + 1;
		EXPECT_EQ(s.scale2, want[i].scale2) << "slot " << i + 1;
	}
}

TEST(QuarnBoxes, TheRouteTableOfThreeBoxesInARow) {
	BoxRig b(4);
	Quarn::QuarnEngine &vm = b.vm();
	b.setBoxes({rect(0, 0, 10, 10), rect(10, 0, 20, 10), rect(20, 0, 30, 10)});
	vm.createBoxMatrix();
	const Bytes want = {0xFF, 0, 0, 0, 1, 2, 1, 0xFF, 0, 0, 0, 1, 1, 1, 2, 2, 2, 0xFF, 0, 1, 1, 2, 2, 2, 0xFF};
	const Bytes got = b.matrix(1);
	ASSERT_EQ(got.size(), 2000u);
	EXPECT_EQ(Bytes(got.begin(), got.begin() + want.size()), want);
	EXPECT_EQ(got[want.size()], 0);
	EXPECT_EQ(vm.getNextBox(0, 2), 1);
	EXPECT_EQ(vm.getNextBox(2, 0), 1);
	EXPECT_EQ(vm.getNextBox(1, 0), 0);
}

TEST(QuarnBoxes, AGameWithoutRouteTableSlotsBuildsNone) {
	// A bare engine, as a script alone meets it: no boxes and no slot for a route table.
	ScriptRig rig(5);
	rig.vm().createBoxMatrix();
	EXPECT_EQ(rig.vm().getResourceAddress(Quarn::rtMatrix, 1), nullptr);
}

TEST(QuarnBoxes, NeighboursShareAnEdgeNotAPoint) {
	BoxRig b(5);
	Quarn::QuarnEngine &vm = b.vm();
	b.setBoxes({
	    rect(0, 0, 0, 0, 0x80), rect(60, 10, 100, 50), // 1
	    rect(100, 10, 140, 50),                        // 2: shares x = 100 from y 10 to 50 with box 1
	    rect(100, 50, 140, 90),                        // 3: meets box 1 only at (100, 50)
	    rect(60, 50, 100, 90),                         // 4: below box 1, sharing y = 50
	    rect(100, 30, 100, 30),                        // 5: a point on box 1's edge
	    rect(140, 10, 180, 50, 0x80),                  // 6: beside box 2, but invisible
	});
	const struct {
		int a, b;
		bool want;
	} rows[] = {{1, 2, true}, {2, 1, true}, {1, 3, false}, {1, 4, true},
	            {3, 4, true}, {1, 5, true}, {2, 6, false}, {6, 2, false}};
	for (const auto &r : rows)
		EXPECT_EQ(vm.areBoxesNeighbors(r.a, r.b), r.want) << r.a << " and " << r.b;
}

TEST(QuarnBoxes, PointsInsideBoxesAndFoldedBoxes) {
	for (int version : {4, 5}) {
		SCOPED_TRACE(version);
		BoxRig b(version);
		Quarn::QuarnEngine &vm = b.vm();
		Box line;
		line.ul = line.ur = Point(0, 0);
		line.lr = line.ll = Point(10, 10);
		Box slanted;
		slanted.ul = Point(10, 0);
		slanted.ur = Point(30, 0);
		slanted.lr = Point(40, 20);
		slanted.ll = Point(0, 20);
		b.setBoxes({rect(0, 0, 0, 0, 0x80), rect(10, 10, 50, 30), line, slanted});
		const struct {
			int box, x, y;
			bool want;
		} rows[] = {
		    {1, 10, 10, true},
		    {1, 50, 30, true},
		    {1, 30, 30, true},
		    {1, 51, 20, false},
		    {1, 30, 9, false},
		    {3, 5, 10, true},
		    {3, 1, 1, false},
		    {3, 35, 10, true},
		    {3, 39, 5, false},
		    {-1, 0, 0, false},
		    // On the folded line itself every version takes the point.
		    {2, 5, 5, true},
		};
		for (const auto &r : rows)
			EXPECT_EQ(vm.checkXYInBoxBounds(r.box, r.x, r.y), r.want) << r.box << " at " << r.x << "," << r.y;
		// Beside the folded line (squared distance 2): only version 5 takes it.
		EXPECT_EQ(vm.checkXYInBoxBounds(2, 5, 7), version == 5);
		EXPECT_FALSE(vm.checkXYInBoxBounds(2, 2, 8)) << "squared distance 18";
		EXPECT_EQ(vm.checkXYInBoxBounds(vm.invalidBox(), 0, 0), false);
	}
}

TEST(QuarnBoxes, TheClosestPointOfABoxAndTheBoxAtAPoint) {
	BoxRig b(5);
	Quarn::QuarnEngine &vm = b.vm();
	b.setBoxes({rect(0, 0, 0, 0, 0x80), rect(10, 10, 50, 30), rect(40, 20, 90, 40), rect(200, 0, 220, 5, 0x20)});
	const BoxCoords box = vm.getBoxCoordinates(1);
	int16 x = -1, y = -1;
	EXPECT_EQ(vm.getClosestPtOnBox(box, 60, 20, x, y), 100u);
	EXPECT_EQ(x, 50);
	EXPECT_EQ(y, 20);
	x = y = -1;
	EXPECT_EQ(vm.getClosestPtOnBox(box, 30, 6000, x, y), 0xFFFFFFu) << "every edge too far";
	EXPECT_EQ(x, -1);

	// The last box first; a player-only box ends the search.
	EXPECT_EQ(vm.findBoxAtPoint(45, 25), -1);
	b.setBoxes({rect(0, 0, 0, 0, 0x80), rect(10, 10, 50, 30), rect(40, 20, 90, 40), rect(200, 0, 220, 5, 0xA0)});
	EXPECT_EQ(vm.findBoxAtPoint(45, 25), 2);
	EXPECT_EQ(vm.findBoxAtPoint(15, 15), 1);
	EXPECT_EQ(vm.findBoxAtPoint(300, 300), -1);
}

TEST(QuarnBoxes, TheNextBoxOnTheWay) {
	BoxRig v4(4);
	Quarn::QuarnEngine &vm = v4.vm();
	EXPECT_EQ(vm.getNextBox(3, 3), 3) << "no table is needed";
	EXPECT_EQ(vm.getNextBox(2, 255), -1);
	EXPECT_EQ(vm.getNextBox(255, 2), 2);

	std::vector<Box> six(6, rect(0, 0, 10, 10));
	v4.setBoxes(six);
	// Box 5's list: the runs (0, 2, 1) and (1, 1, 4); the last run that matches wins.
	v4.setMatrix(1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 1, 1, 1, 4, 0xFF});
	const struct { int to, want; } rows[] = {{1, 4}, {0, 1}, {2, 1}, {3, -1}};
	for (const auto &r : rows)
		EXPECT_EQ(vm.getNextBox(5, (byte)r.to), r.want) << "to " << r.to;

	// A table that ends inside the list answers from what it holds.
	v4.setMatrix(1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 1, 1, 1});
	EXPECT_EQ(vm.getNextBox(5, 2), 1);
	v4.setMatrix(1, {0xFF, 0xFF});
	EXPECT_EQ(vm.getNextBox(5, 2), -1);

	// Boxes outside the room: refused with a message.
	EXPECT_EQ(vm.getNextBox(9, 2), -1);
	EXPECT_EQ(v4.warnings().back(), "getNextBox: box 9 or 2 is not one of the room's 6 boxes");

	// In version 5 box 0 is the invalid box.
	BoxRig v5(5);
	Quarn::QuarnEngine &vm5 = v5.vm();
	EXPECT_EQ(vm5.getNextBox(2, 0), -1);
	EXPECT_EQ(vm5.getNextBox(0, 2), 2);
}

TEST(QuarnBoxes, TheRouteTablesOfTheOldVersions) {
	// Version 0: lists of neighbours, each ended by 0xFF.
	BoxRig v0(0, Common::kPlatformC64);
	v0.setMatrix(2, {3, 0, 8, 0, 8, 0, 8, 16, 0, 8, 0, 16, 24, 0, 8, 0});
	v0.setMatrix(1, {1, 0xFF, 0, 2, 0xFF, 1, 0xFF});
	Quarn::QuarnEngine &vm0 = v0.vm();
	EXPECT_TRUE(vm0.areBoxesNeighbors(1, 2));
	EXPECT_FALSE(vm0.areBoxesNeighbors(0, 2));
	EXPECT_FALSE(vm0.areBoxesNeighbors(0, 5));
	EXPECT_EQ(v0.warnings().back(), "areBoxesNeighbors: box 0 or 5 is not one of the room's 3 boxes");
	EXPECT_EQ(vm0.getNextBox(1, 0), 0);
	EXPECT_EQ(vm0.getNextBox(0, 2), 255);

	// Versions 1 and 2: row offsets, then the rows of signed bytes.
	BoxRig v2(2);
	v2.setMatrix(2, Bytes(1 + 3 * 8, 0));
	v2.vm().getResourceAddress(Quarn::rtMatrix, 2)[0] = 3;
	v2.setMatrix(1, {0, 3, 6, 0, 1, 1, 0, 1, 2, 1, 1, 2});
	Quarn::QuarnEngine &vm2 = v2.vm();
	EXPECT_EQ(vm2.getNextBox(0, 2), 1);
	EXPECT_EQ(vm2.getNextBox(1, 2), 2);
	EXPECT_EQ(vm2.getNextBox(2, 0), 1);
	v2.setMatrix(1, {0, 3, 60, 0, 1, 1});
	EXPECT_EQ(vm2.getNextBox(2, 0), -1) << "a row beyond the table";
}

TEST(QuarnBoxes, TheRecordsOfEveryVersion) {
	// Version 0: x1, x2, y1, y2, mask; mask 0x88 narrows the top to one point.
	BoxRig v0(0, Common::kPlatformC64);
	v0.setMatrix(2, {2, 4, 9, 20, 30, 0x01, 4, 9, 20, 30, 0x8C});
	BoxCoords c = v0.vm().getBoxCoordinates(0);
	EXPECT_EQ(c.ul, Point(4, 20));
	EXPECT_EQ(c.ur, Point(9, 20));
	EXPECT_EQ(c.ll, Point(4, 30));
	EXPECT_EQ(c.lr, Point(9, 30));
	c = v0.vm().getBoxCoordinates(1);
	EXPECT_EQ(c.ul, Point(4, 20));
	EXPECT_EQ(c.ur, Point(4, 20));
	EXPECT_EQ(v0.vm().getMaskFromBox(0), 1);
	EXPECT_EQ(v0.vm().getBoxFlags(0), 0);

	// Version 2: top y, bottom y, four x, mask, flags.
	BoxRig v2(2);
	v2.setMatrix(2, {1, 10, 40, 3, 30, 1, 33, 2, 0x41});
	Quarn::QuarnEngine &vm2 = v2.vm();
	c = vm2.getBoxCoordinates(0);
	EXPECT_EQ(c.ul, Point(3, 10));
	EXPECT_EQ(c.ur, Point(30, 10));
	EXPECT_EQ(c.ll, Point(1, 40));
	EXPECT_EQ(c.lr, Point(33, 40));
	EXPECT_EQ(vm2.getMaskFromBox(0), 2);
	EXPECT_EQ(vm2.getBoxFlags(0), 0x41);
	EXPECT_EQ(vm2.getBoxScale(0), 255);
	EXPECT_EQ(vm2.getMaskFromBox(255), 1);
	EXPECT_EQ(v2.fatal([&] { vm2.setBoxScale(0, 100); }), "This should not ever be called");

	// Version 3: no scale in the record, so setting one is refused instead of changing the
	// next box.
	BoxRig v3(3);
	Quarn::QuarnEngine &vm3 = v3.vm();
	v3.setBoxes({rect(1, 2, 3, 4), rect(5, 6, 7, 8)});
	const Bytes before = v3.matrix(2);
	vm3.setBoxScale(0, 100);
	EXPECT_EQ(v3.matrix(2), before);
	EXPECT_EQ(v3.warnings().back(), "setBoxScale: version-3 boxes hold no scale");
	EXPECT_EQ(vm3.getBoxCoordinates(1).lr, Point(7, 8));

	// Version 4: box count stands for the last box; beyond it is fatal.
	BoxRig v4(4);
	Quarn::QuarnEngine &vm4 = v4.vm();
	Box scaled = rect(10, 20, 30, 40);
	scaled.mask = 3;
	scaled.flags = 0x10;
	scaled.scale = 120;
	v4.setBoxes({rect(0, 0, 1, 1), scaled});
	EXPECT_EQ(vm4.getBoxBaseAddr(2), vm4.getBoxBaseAddr(1));
	EXPECT_EQ(v4.fatal([&] { vm4.getBoxBaseAddr(3); }), "box 3 is out of bounds (0,1)");
	EXPECT_EQ(vm4.getBoxBaseAddr(255), nullptr);
	EXPECT_EQ(vm4.getMaskFromBox(1), 3);
	EXPECT_EQ(vm4.getBoxFlags(1), 0x10);
	EXPECT_EQ(vm4.getBoxScale(1), 120);
	EXPECT_EQ(vm4.getScale(1, 0, 0), 120);
	vm4.setBoxScale(1, 77);
	vm4.setBoxFlags(1, 0x80);
	EXPECT_EQ(vm4.getBoxScale(1), 77);
	EXPECT_EQ(vm4.getBoxFlags(1), 0x80);
	vm4.setBoxFlags(7, 0x8000 | 90);
	EXPECT_EQ(vm4._extraBoxFlags[7], 0x8000 | 90);
	EXPECT_EQ(v4.fatal([&] { vm4.setBoxFlags(65, 0x4000); }), "setBoxFlags: box 65 is out of bounds (0,64)");

	// A count above the records held counts only those.
	Bytes cut = v4.matrix(2);
	cut[0] = 9;
	v4.setMatrix(2, cut);
	EXPECT_EQ(vm4.getNumBoxes(), 2);

	// Version 5: two count bytes.
	BoxRig v5(5);
	v5.setBoxes({rect(0, 0, 0, 0, 0x80), scaled});
	EXPECT_EQ(v5.vm().getNumBoxes(), 2);
	EXPECT_EQ(v5.vm().getBoxCoordinates(1).ll, Point(10, 40));
	EXPECT_EQ(v5.vm().getMaskFromBox(1), 3);
}

TEST(QuarnBoxes, TheNesManiacHasNoBoxBeyondItsCount) {
	BoxRig b(1, Common::kPlatformNES);
	b.vm()._game.id = Quarn::GID_MANIAC;
	b.setMatrix(2, {1, 10, 40, 3, 30, 1, 33, 2, 0x41});
	EXPECT_EQ(b.vm().getBoxBaseAddr(1), nullptr);
	EXPECT_EQ(b.vm().getMaskFromBox(1), 0);
}

std::string v5PlayText() {
	std::ifstream in(std::string(QUARN_TESTGAME_GAMES_DIR) + "/v5_play.txt");
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(QuarnBoxes, TheV5PlayRoomsRouteTablesAreRebuiltAsWritten) {
	WrittenGame game(v5PlayText(), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(vm.init().getCode(), Common::kNoError);
	for (int room : {1, 2}) {
		SCOPED_TRACE(room);
		vm.startScene(room, nullptr, 0);
		const byte *written = vm.getResourceAddress(Quarn::rtMatrix, 1);
		ASSERT_NE(written, nullptr);
		const Bytes before(written, written + vm.getResourceSize(Quarn::rtMatrix, 1));
		vm.createBoxMatrix();
		const byte *rebuilt = vm.getResourceAddress(Quarn::rtMatrix, 1);
		EXPECT_EQ(Bytes(rebuilt, rebuilt + before.size()), before);
	}

	// Room 1: the two halves of the beach side by side, the strip in front below both.
	vm.startScene(1, nullptr, 0);
	EXPECT_EQ(vm.getNumBoxes(), 4);
	EXPECT_EQ(vm.getNextBox(1, 2), 2);
	EXPECT_EQ(vm.getNextBox(2, 3), 3);
	EXPECT_EQ(vm.findBoxAtPoint(160, 120), 1);
	EXPECT_EQ(vm.findBoxAtPoint(400, 120), 2);
	EXPECT_EQ(vm.getMaskFromBox(3), 3);
	EXPECT_EQ(vm.getBoxFlags(0), 0x80);
}

TEST(QuarnBoxesDeathTest, MoreThanSixtyFourBoxesCannotBeRouted) {
	const std::string text = v5PlayText() + "damage boxcount room:1 100\n";
	EXPECT_DEATH(
	    {
		    WrittenGame game(text, QUARN_TESTGAME_GAMES_DIR);
		    if (!game.ok())
			    abort();
		    Harness h;
		    Quarn::QuarnEngine &vm = h.createEngine(game.record());
		    if (vm.init().getCode() != Common::kNoError)
			    abort();
		    vm.startScene(1, nullptr, 0);
		    if (vm.getNumBoxes() != 100)
			    abort();
		    vm.createBoxMatrix();
	    },
	    "createBoxMatrix: room 1 has 100 boxes; at most 64 can be routed!");
}

} // namespace
