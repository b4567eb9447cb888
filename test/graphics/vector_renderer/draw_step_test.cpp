// Draw steps: placement, radius and clipping of a step, the order in which drawStep applies
// a step's settings, the callbacks, the setters' refusals and the renderer factory.
#include "renderer_harness.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using Graphics::DrawStep;
using Graphics::PixelFormat;
using Graphics::VectorRendererSpec;
using TestSupport::FakeOverlaySystem;
using VectorTest::Open;
using VectorTest::Scene;

namespace {

// Tests how a DrawStep becomes a drawing call. A step and an area go through stepGetPositions,
// stepGetRadius and stepGetClipRect, which are tested directly, and then through drawStep, which
// applies the step's settings to the renderer and runs its callback. Recorder takes the place of a
// drawing renderer and writes the shape calls down as text, so these tests need no surface; only
// the crossed clip test looks at pixels. Settings outlive a step, which is why the order of
// drawStep calls on one Recorder matters. The last test checks which renderer class the factory
// returns.
std::string rectText(const Common::Rect &r) {
	char t[64];
	snprintf(t, sizeof(t), "(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
	return t;
}

// Records the shape calls the step callbacks make, with the settings at that moment.
class Recorder : public Open<VectorRendererSpec<uint32>> {
public:
	// No surface is ever set on a Recorder. That works because the shape methods the callbacks
	// reach are overridden below and touch no pixels.
	Recorder() : Open(PixelFormat::createFormatARGB8888()) {}
	std::vector<std::string> calls;

	void drawLine(int x1, int y1, int x2, int y2) override { add("line", {x1, y1, x2, y2}); }
	void drawCircle(int cx, int cy, int r) override { add("circle", {cx, cy, r}); }
	void drawSquare(int x, int y, int w, int h) override { add("square", {x, y, w, h}); }
	// The radius is written before the width and height, in the order of the parameters; the
	// expected texts depend on this order.
	void drawRoundedSquare(int x, int y, int r, int w, int h) override { add("roundedsq", {x, y, r, w, h}); }
	void drawTriangle(int x, int y, int w, int h, TriangleOrientation o) override {
		add("triangle", {x, y, w, h, (int)o});
	}
	void drawBeveledSquare(int x, int y, int w, int h) override { add("bevelsq", {x, y, w, h}); }
	void drawTab(int x, int y, int r, int w, int h, int s) override { add("tab", {x, y, r, w, h, s}); }
	void fillSurface() override { add("fill", {}); }
	// The surface pointer is left out of the text, since its value changes from run to run. Only
	// the position and the alpha type can be compared.
	void blitManagedSurface(const Graphics::ManagedSurface *, const Common::Point &p, Graphics::AlphaType a) override {
		add("bitmap", {p.x, p.y, (int)a});
	}

private:
	// Joins the name and the arguments with single spaces, as in "circle 15 25 5". An empty list
	// gives the bare name, as for "fill".
	void add(const char *name, std::vector<int> args) {
		std::string s = name;
		for (int v : args)
			s += " " + std::to_string(v);
		calls.push_back(s);
	}
};

// Edges set one by one: paddings and step clips need not make a valid rectangle.
Common::Rect edges(int left, int top, int right, int bottom) {
	Common::Rect r;
	r.left = (int16)left;
	r.top = (int16)top;
	r.right = (int16)right;
	r.bottom = (int16)bottom;
	return r;
}

// Automatic sizing has to be switched off, since w, h and the alignments are not used while it is
// on. The offsets x and y stay at their defaults; a manually aligned step sets them afterwards.
DrawStep fixedStep(uint16 w, uint16 h, Graphics::StepAlignment xa, Graphics::StepAlignment ya) {
	DrawStep s;
	s.autoWidth = s.autoHeight = false;
	s.w = w;
	s.h = h;
	s.xAlign = xa;
	s.yAlign = ya;
	return s;
}

} // namespace

// Cases differ in what padding does. An automatic step is shrunk by it: 101 - 3 - 8 = 90 wide. A
// step of fixed size is only moved by it. Halves are cut down, so centring 20 in 101 gives 100 +
// 50 - 10 = 140.
TEST(VectorStepGeometry, PlacesTheShapeByAlignmentPaddingAndScale) {
	Recorder r;
	const Common::Rect area(100, 50, 201, 90); // 101 x 40
	struct Case {
		const char *what;
		DrawStep step;
		int x, y, w, h;
	};
	DrawStep padded;
	padded.padding = edges(3, 1, 8, 2); // left 3, top 1, right 8, bottom 2
	// Negative manual offsets count back from the right and bottom edges, and the step's own size
	// is not subtracted: x is 201 - 10 = 191 and y is 90 - 5 = 85.
	DrawStep manualNeg = fixedStep(20, 10, Graphics::kStepAlignManual, Graphics::kStepAlignManual);
	manualNeg.x = -10;
	manualNeg.y = -5;
	// Takes over the size and the manual alignment, so only the offsets and the padding differ.
	// Positive offsets count from the near edges and add the padding: 100 + 7 + 2 = 109.
	DrawStep manualPos = manualNeg;
	manualPos.x = 7;
	manualPos.y = 4;
	manualPos.padding = edges(2, 1, 0, 0);
	// 0xFFFF is replaced by the area's size before aligning, and the padding does not reduce it.
	// The shape therefore sticks out on the left: 201 - 5 - 101 = 95, while the area begins at
	// 100.
	DrawStep fullWidth = fixedStep(0xFFFF, 0xFFFF, Graphics::kStepAlignRight, Graphics::kStepAlignBottom);
	fullWidth.padding = edges(0, 0, 5, 6);
	DrawStep scaled;
	// The scale is 16.16 fixed point, so 0x10000 is 1.0. It applies to the position as well as the
	// size, and fractions are dropped: 101 * 1.5 = 151.5 becomes 151.
	scaled.scale = 0x18000; // 1.5
	const std::vector<Case> cases = {
	    {"automatic, no padding", DrawStep(), 100, 50, 101, 40},
	    {"automatic, padded", padded, 103, 51, 101 - 3 - 8, 40 - 1 - 2},
	    {"centred", fixedStep(20, 10, Graphics::kStepAlignCenter, Graphics::kStepAlignCenter), 100 + 50 - 10,
	     50 + 20 - 5, 20, 10},
	    {"left and top", fixedStep(20, 10, Graphics::kStepAlignLeft, Graphics::kStepAlignTop), 100, 50, 20, 10},
	    {"right and bottom", fixedStep(20, 10, Graphics::kStepAlignRight, Graphics::kStepAlignBottom), 181, 80, 20, 10},
	    {"manual from the far edges", manualNeg, 191, 85, 20, 10},
	    {"manual from the near edges", manualPos, 109, 55, 20, 10},
	    {"0xFFFF takes the area's size", fullWidth, 201 - 5 - 101, 90 - 6 - 40, 101, 40},
	    {"scaled by 1.5", scaled, 150, 75, 151, 60},
	};
	for (const Case &c : cases) {
		uint16 x, y, w, h;
		r.stepGetPositions(c.step, area, x, y, w, h);
		EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({c.x, c.y, c.w, c.h})) << c.what;
	}
}

// A default step takes half of the smaller side, so 30 x 21 gives 21 / 2 = 10. A negative side
// gives 0 instead of a negative radius. A radius set in the step replaces the half, and the scale
// multiplies it: 7 at 2.0 is 14.
TEST(VectorStepGeometry, RadiusOfHalfTheSmallerSide) {
	Recorder r;
	DrawStep s;
	EXPECT_EQ(r.stepGetRadius(s, Common::Rect(0, 0, 30, 21)), 10);
	Common::Rect inverted;
	inverted.right = -8;
	inverted.bottom = -4;
	EXPECT_EQ(r.stepGetRadius(s, inverted), 0);
	s.radius = 7;
	EXPECT_EQ(r.stepGetRadius(s, Common::Rect(0, 0, 30, 21)), 7);
	s.scale = 0x20000;
	EXPECT_EQ(r.stepGetRadius(s, Common::Rect(0, 0, 30, 21)), 14);
}

TEST(VectorStepGeometry, StepClipIsCutFromTheAreaAndTheCallersClip) {
	Recorder r;
	// Step clip values are offsets from the area's matching edges, so the far ones are negative. A
	// right value of -2 means 110 - 2 = 108, which the caller's clip then cuts to 100.
	const Common::Rect area(10, 20, 110, 70);
	const Common::Rect clip(0, 0, 100, 60);
	struct Case {
		Common::Rect stepClip;
		const char *expected;
	};
	// Rect(left, top, right, bottom)
	const std::vector<Case> cases = {
	    {Common::Rect(), "(0, 0, 100, 60)"},        // no step clip: the caller's
	    {edges(2, 2, -2, -2), "(12, 22, 100, 60)"}, // area inset by 2, then cut
	    {edges(0, 5, 0, -45), "(0, 25, 100, 25)"},  // 0 keeps the caller's edge
	    {edges(50, 0, -70, 0), "(60, 0, 40, 60)"},  // crossed: inverted
	};
	for (const Case &c : cases) {
		DrawStep s;
		s.clip = c.stepClip;
		// Comparing text lets crossed results be stated too: left is 10 + 50 = 60 and right is 110
		// - 70 = 40, and the result stays inverted instead of being repaired.
		EXPECT_EQ(rectText(r.stepGetClipRect(area, clip, s)), c.expected) << rectText(c.stepClip);
	}
}

TEST(VectorDrawStep, CallbacksDrawTheirShapesFromThePositions) {
	Recorder r;
	const Common::Rect area(10, 20, 20, 40); // 10 x 20
	struct Case {
		Graphics::StepFunction f;
		std::vector<std::string> calls;
	};
	using VR = Graphics::VectorRenderer;
	// The radius is half of the width of 10. The circle's centre lies that far from the left and
	// from the top, so it is at (15, 25) and not in the middle of the taller area. Lines end on
	// the area's right and bottom values, 20 and 40.
	const std::vector<Case> cases = {
	    {&VR::stepCircle, {"circle 15 25 5"}},
	    {&VR::stepSquare, {"square 10 20 10 20"}},
	    {&VR::stepRoundedSquare, {"roundedsq 10 20 5 10 20"}},
	    {&VR::stepBevelSquare, {"bevelsq 10 20 10 20"}},
	    {&VR::stepLine, {"line 10 20 20 40"}},
	    {&VR::stepTriangle, {"triangle 10 20 10 20 3"}},
	    {&VR::stepFill, {"fill"}},
	    {&VR::stepTab, {"tab 10 20 5 10 20 4"}},
	    {&VR::stepVoid, {}},
	    {&VR::stepCross, {"line 10 20 20 40", "line 20 20 10 40"}},
	};
	for (const Case &c : cases) {
		DrawStep s;
		s.drawFunction = c.f;
		// Two different values show which field reaches which shape: 3 arrives as the triangle's
		// orientation, 4 as the last argument of the tab.
		s.extraData = 3;
		s.shadow = 4;
		r.calls.clear();
		r.drawStep(area, Common::Rect(0, 0, 100, 100), s);
		EXPECT_EQ(r.calls, c.calls);
	}
	// A bitmap step without a bitmap draws nothing; with one it blits at the position.
	DrawStep bitmap;
	bitmap.drawFunction = &VR::stepBitmap;
	bitmap.alphaType = Graphics::ALPHA_FULL;
	r.calls.clear();
	r.drawStep(area, Common::Rect(0, 0, 100, 100), bitmap);
	EXPECT_TRUE(r.calls.empty());
	// The shared pointer takes ownership of the new surface, so nothing here has to delete it.
	bitmap.blitSrc = Common::SharedPtr<Graphics::ManagedSurface>(new Graphics::ManagedSurface(4, 4));
	r.drawStep(area, Common::Rect(0, 0, 100, 100), bitmap);
	EXPECT_EQ(r.calls, std::vector<std::string>({"bitmap 10 20 2"}));
}

TEST(VectorDrawStep, AppliesSettingsAndKeepsUnsetColours) {
	Recorder r;
	DrawStep s;
	s.drawFunction = &Graphics::VectorRenderer::stepVoid;
	// The last member marks a colour as set. drawStep passes on only marked colours, which the
	// second step below relies on.
	s.fgColor = {255, 0, 0, true};
	s.bgColor = {0, 255, 0, true};
	s.gradientStart = {1, 2, 3, true};
	s.gradientEnd = {4, 5, 6, true};
	s.shadow = 3;
	s.bevel = 2;
	s.stroke = 5;
	s.factor = 4;
	s.fillMode = Graphics::VectorRenderer::kFillModeGradient;
	s.shadowIntensity = 0x8000;
	r.drawStep(Common::Rect(0, 0, 10, 10), Common::Rect(0, 0, 50, 50), s, 0xABCD);
	// The colours arrive packed for ARGB8888 with full alpha, although the step gives only red,
	// green and blue.
	EXPECT_EQ(r._fgColor, 0xFFFF0000u);
	EXPECT_EQ(r._bgColor, 0xFF00FF00u);
	EXPECT_EQ(r._gradientStart, 0xFF010203u);
	EXPECT_EQ(r._gradientEnd, 0xFF040506u);
	EXPECT_EQ(r._shadowOffset, 3);
	EXPECT_EQ(r._bevelSize, 2);
	EXPECT_EQ(r._strokeWidth, 5);
	EXPECT_EQ(r._gradientFactor, 4);
	EXPECT_EQ(r._fillMode, Graphics::VectorRenderer::kFillModeGradient);
	EXPECT_EQ(r._shadowIntensity, 0x8000u);
	EXPECT_EQ(r._dynamicData, 0xABCDu);
	EXPECT_EQ(rectText(r._clipRect), "(0, 0, 50, 50)");

	// A later step without colours, with only one gradient colour and with factor 0 keeps
	// what the first left; disabled shadows give offset 0.
	DrawStep t;
	t.drawFunction = &Graphics::VectorRenderer::stepVoid;
	// The end colour is left unset on purpose: a gradient needs both, so this start colour must
	// not replace the first step's.
	t.gradientStart = {9, 9, 9, true};
	t.factor = 0;
	t.shadow = 6;
	// The switch must be thrown before drawStep, as the offset is decided while the step's
	// settings are applied. Once shadows are enabled again the same step has to be drawn a second
	// time for its 6 to arrive.
	r.disableShadows();
	r.drawStep(Common::Rect(0, 0, 10, 10), Common::Rect(0, 0, 50, 50), t);
	EXPECT_EQ(r._fgColor, 0xFFFF0000u);
	EXPECT_EQ(r._gradientStart, 0xFF010203u);
	EXPECT_EQ(r._gradientFactor, 4);
	EXPECT_EQ(r._shadowOffset, 0);
	r.enableShadows();
	r.drawStep(Common::Rect(0, 0, 10, 10), Common::Rect(0, 0, 50, 50), t);
	EXPECT_EQ(r._shadowOffset, 6);
}

TEST(VectorDrawStep, SettersRefuseWhatTheyCannotUse) {
	Recorder r;
	// The intensity starts at 1.0 before any step sets it.
	EXPECT_EQ(r._shadowIntensity, 0x10000u);
	// The capture has to exist before the refused call. Its list is compared before the other
	// setters run, so the one warning belongs to the zero intensity.
	TestSupport::LogCapture log;
	r.setShadowIntensity(0);
	EXPECT_EQ(r._shadowIntensity, 0x10000u);
	EXPECT_EQ(log.warnings(), std::vector<std::string>({"setShadowIntensity(): zero intensity"}));
	r.setShadowOffset(-1);
	r.setBevelSize(-2);
	r.setGradientFactor(0);
	r.setGradientFactor(-3);
	EXPECT_EQ(r._shadowOffset, 0);
	EXPECT_EQ(r._bevelSize, 0);
	EXPECT_EQ(r._gradientFactor, 1);
}

TEST(VectorDrawStep, CrossedClipDrawsNothing) {
	Scene s(PixelFormat::createFormatARGB8888(), false, 20, 20);
	DrawStep step;
	step.drawFunction = &Graphics::VectorRenderer::stepFill;
	step.fillMode = Graphics::VectorRenderer::kFillModeForeground;
	// White over a zeroed surface, filling everything the clip allows, so a single pixel let
	// through would show.
	step.fgColor = {255, 255, 255, true};
	step.clip = edges(15, 0, -15, 0); // left 15, right -15 of a 20-wide area
	s.r().drawStep(Common::Rect(0, 0, 20, 20), Common::Rect(0, 0, 20, 20), step);
	for (int y = 0; y < 20; ++y) {
		for (int x = 0; x < 20; ++x)
			ASSERT_EQ(s.at(x, y), 0u) << x << "," << y;
	}
	// And so does a crossed clip from the caller.
	Common::Rect crossed;
	crossed.left = 12;
	crossed.right = 3;
	crossed.bottom = 20;
	// The step's own clip is taken away again, which leaves the caller's crossed rectangle as the
	// only reason for drawing nothing.
	step.clip = Common::Rect();
	s.r().drawStep(Common::Rect(0, 0, 20, 20), crossed, step);
	// Column 5 lies between the crossed edges, right of 3 and left of 12, where swapped edges
	// would have let the fill in.
	EXPECT_EQ(s.at(5, 5), 0u);
	EXPECT_EQ(s.surface.guardDamage(), "");
}

TEST(VectorDrawStepDeathTest, AlignmentOfTheWrongAxisIsFatal) {
	Recorder r;
	DrawStep s = fixedStep(10, 10, Graphics::kStepAlignTop, Graphics::kStepAlignTop);
	uint16 x, y, w, h;
	// The statement runs in a child process, so the fatal error ends only that process and the
	// step can be changed and used again below.
	EXPECT_DEATH(r.stepGetPositions(s, Common::Rect(0, 0, 50, 50), x, y, w, h),
	             "Vertical alignment in horizontal data!");
	s.xAlign = Graphics::kStepAlignLeft;
	s.yAlign = Graphics::kStepAlignRight;
	EXPECT_DEATH(r.stepGetPositions(s, Common::Rect(0, 0, 50, 50), x, y, w, h),
	             "Horizontal alignment in vertical data!");
	// The horizontal check comes first; automatic sizes never look at the alignment.
	s.xAlign = Graphics::kStepAlignBottom;
	EXPECT_DEATH(r.stepGetPositions(s, Common::Rect(0, 0, 50, 50), x, y, w, h),
	             "Vertical alignment in horizontal data!");
	// Both alignments are still wrong for their axis here. The call returns all the same and gives
	// the area's width.
	s.autoWidth = s.autoHeight = true;
	r.stepGetPositions(s, Common::Rect(0, 0, 50, 50), x, y, w, h);
	EXPECT_EQ(w, 50);
}

TEST(VectorRendererFactory, PicksTheClassForTheOverlayFormat) {
	struct Case {
		PixelFormat format;
		int mode;
		const char *expected; // the class, or "" for none
	};
	const std::vector<Case> cases = {
	    {PixelFormat::createFormatARGB8888(), 1, "plain32"}, {PixelFormat::createFormatRGB565(), 1, "plain16"},
	    {PixelFormat::createFormatCLUT8(), 1, "plain8"},     {PixelFormat::createFormatARGB8888(), 2, "aa32"},
	    {PixelFormat::createFormatRGB565(), 2, "aa16"},      {PixelFormat::createFormatCLUT8(), 2, "plain8"},
	    {PixelFormat::createFormatARGB8888(), 0, ""},        {PixelFormat::createFormatARGB8888(), 3, ""},
	    {PixelFormat::createFormatRGB888(), 1, ""},
	};
	for (const Case &c : cases) {
		// createRenderer receives only the mode; the format comes from this fake system, which
		// must therefore be alive before the call.
		FakeOverlaySystem sys(c.format);
		Graphics::VectorRenderer *r = Graphics::createRenderer(c.mode);
		std::string kind;
		// dynamic_cast also succeeds for a base class, so the anti-aliased types are tried before
		// the plain ones; otherwise a derived object could be reported as plain. A null renderer
		// fails every cast and leaves kind empty.
		if (dynamic_cast<Graphics::VectorRendererAA<uint32> *>(r))
			kind = "aa32";
		else if (dynamic_cast<Graphics::VectorRendererAA<uint16> *>(r))
			kind = "aa16";
		else if (dynamic_cast<Graphics::VectorRendererSpec<uint32> *>(r))
			kind = "plain32";
		else if (dynamic_cast<Graphics::VectorRendererSpec<uint16> *>(r))
			kind = "plain16";
		else if (dynamic_cast<Graphics::VectorRendererSpec<uint8> *>(r))
			kind = "plain8";
		EXPECT_EQ(kind, c.expected) << c.format.toString().c_str() << " mode " << c.mode;
		// The caller owns the renderer. For the cases that return none this deletes a null
		// pointer, which does nothing.
		delete r;
	}
}
