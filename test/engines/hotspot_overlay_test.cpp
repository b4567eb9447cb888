// The engine's hotspot overlay: the pointer hidden while the markers show and given back
// after, and the markers drawn onto the overlay only when there is something to mark.
#include "common/config-manager.h"
#include "engines/engine.h"
#include "graphics/cursorman.h"
#include "graphics/surface.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An overlay that holds its pixels, so the drawing can be seen.
class OverlaySystem : public StartupTest::StartupSystem {
public:
	OverlaySystem() : pixels(640 * 480, 0x1234) {}
	Graphics::PixelFormat getOverlayFormat() const override {
		return Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0);
	}
	void clearOverlay() override {
		++clears;
		std::fill(pixels.begin(), pixels.end(), 0);
	}
	void grabOverlay(Graphics::Surface &s) override {
		for (int y = 0; y < 480; ++y)
			memcpy(s.getBasePtr(0, y), &pixels[y * 640], 640 * 2);
	}
	void copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) override {
		++copies;
		ASSERT_EQ(x, 0);
		ASSERT_EQ(y, 0);
		ASSERT_EQ(w, 640);
		ASSERT_EQ(h, 480);
		for (int row = 0; row < h; ++row)
			memcpy(&pixels[row * 640], (const byte *)buf + row * pitch, 640 * 2);
	}
	std::vector<uint16> pixels;
	int clears = 0, copies = 0;
};

class SpotEngine : public Engine {
public:
	explicit SpotEngine(OSystem *syst) : Engine(syst) {}
	Common::Error run() override { return Common::kNoError; }
	void collectHotspots(Common::Array<Graphics::HotspotInfo> &hotspots) override {
		++collected;
		for (const Graphics::HotspotInfo &h : spots)
			hotspots.push_back(h);
	}
	bool hotspotsAvailable() override { return available; }
	std::vector<Graphics::HotspotInfo> spots;
	bool available = true;
	int collected = 0;
};

class HotspotOverlayTest : public testing::Test {
protected:
	void SetUp() override { Common::ConfigManager::destroy(); }
	void TearDown() override {
		Common::ConfigManager::destroy();
		Graphics::CursorManager::destroy();
	}
	int changedPixels() const {
		int n = 0;
		for (uint16 p : _system.pixels)
			n += p != 0;
		return n;
	}

	OverlaySystem _system;
	StartupTest::SystemScope _scope{&_system};
};

TEST_F(HotspotOverlayTest, ThePointerIsHiddenWhileTheMarkersShow) {
	SpotEngine engine(&_system);
	const byte pointer = 1;
	CursorMan.pushCursor(&pointer, 1, 1, 0, 0, 0);
	CursorMan.showMouse(true);
	engine.toggleHotspots(true);
	EXPECT_FALSE(CursorMan.isVisible());
	engine.toggleHotspots(true); // already on: the remembered visibility stays
	_system.showOverlay(false);
	engine.toggleHotspots(false);
	EXPECT_TRUE(CursorMan.isVisible());
	EXPECT_FALSE(_system.isOverlayVisible());

	// Switching off when it was never on leaves the pointer alone.
	CursorMan.showMouse(false);
	engine.toggleHotspots(false);
	EXPECT_FALSE(CursorMan.isVisible());
}

TEST_F(HotspotOverlayTest, MarkersAreDrawnOnlyWhenSomethingIsToMark) {
	SpotEngine engine(&_system);
	engine.drawHotspots();
	EXPECT_EQ(engine.collected, 0) << "off";

	engine.toggleHotspots(true);
	engine.drawHotspots();
	EXPECT_EQ(engine.collected, 1);
	EXPECT_EQ(_system.clears, 0) << "no hotspots: the overlay is untouched";
	EXPECT_FALSE(_system.isOverlayVisible());

	engine.spots.push_back({Common::Point(160, 100), Common::U32String()});
	engine.drawHotspots();
	EXPECT_TRUE(_system.isOverlayVisible());
	EXPECT_EQ(_system.copies, 1);
	EXPECT_GT(changedPixels(), 0);
	EXPECT_NE(_system.pixels[240 * 640 + 320], 0) << "the marker sits at the scaled position";

	// An engine that says its hotspots are not available draws again only when asked to.
	engine.available = false;
	engine.drawHotspots();
	EXPECT_EQ(engine.collected, 2);
	engine.toggleHotspots(true);
	engine.drawHotspots();
	EXPECT_EQ(engine.collected, 3);
}

} // namespace
