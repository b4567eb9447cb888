/*
 * Checks the mouse cursor, the on-screen message and the screenshots of the SDL surface manager
 * without a game. A test first runs a transaction through start(), which makes the surfaces, then
 * hands over a cursor, a message or an event, and calls updateScreen() where a drawn frame
 * matters. Results are read back from the manager's surfaces and state, from the system's log
 * through warnings(), or from files on disk. The log gathers over a whole test, so a check of
 * warnings() covers the steps before it as well.
 */
#include "backends/graphics/surface_manager.h"

#include "support/outside_tool.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using testing::Contains;
using testing::HasSubstr;

TEST_F(SurfaceManagerTest, MaskedEightBitCursorGetsAFreeKey) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	byte image[16 * 16], mask[16 * 16];
	for (int i = 0; i < 256; ++i) {
		image[i] = (byte)(1 + i % 7);
		mask[i] = (i % 3) ? 1 : 0;
	}
	// The key passed in, 5, cannot stay: pixel 4 has colour 1 + 4 % 7 = 5 and mask 1, so it would
	// vanish. The picture uses only indices 1 to 7, which leaves 0 as the lowest free index, and
	// nothing is lost or warned about.
	m.setMouseCursor(image, 16, 16, 0, 0, 5, nullptr, mask);
	EXPECT_EQ(0u, m.getMouseKeyColor());
	EXPECT_TRUE(warnings().empty());

	// Every index in use: the least used becomes the key, with a warning.
	for (int i = 0; i < 256; ++i) {
		image[i] = (byte)i;
		mask[i] = 1;
	}
	image[17] = 16; // index 17 unused: it is free
	m.setMouseCursor(image, 16, 16, 0, 0, 0, nullptr, mask);
	EXPECT_EQ(17u, m.getMouseKeyColor());
	for (int i = 0; i < 256; ++i)
		image[i] = (byte)i;
	image[200] = 3; // 200 unused: the free one wins
	m.setMouseCursor(image, 16, 16, 0, 0, 0, nullptr, mask);
	EXPECT_EQ(200u, m.getMouseKeyColor());
	for (int i = 0; i < 256; ++i)
		image[i] = (byte)i;
	// 256 pixels with 256 different indices leave no free key. Index 0 is given up, so the one
	// visible pixel drawn with it turns transparent; the warning reports that loss.
	m.setMouseCursor(image, 16, 16, 0, 0, 0, nullptr, mask);
	EXPECT_EQ(0u, m.getMouseKeyColor()) << "all used once: the lowest";
	EXPECT_THAT(warnings(), Contains(HasSubstr("A mask was specified for an 8-bit cursor but the cursor couldn't "
	                                           "be converted to color key")));
}

TEST_F(SurfaceManagerTest, MaskedSixteenBitCursorBecomesAlpha) {
	ASSERT_EQ(0, start(320, 200, 1, false));
	TestSurfaceManager &m = manager();
	const Graphics::PixelFormat f565 = Graphics::PixelFormat::createFormatRGB565();
	uint16 image[4 * 4];
	byte mask[4 * 4];
	for (int i = 0; i < 16; ++i) {
		image[i] = 0xF800;
		// The first two rows are opaque (1); the last two carry mask value 2, which must come out
		// fully transparent here.
		mask[i] = i < 8 ? 1 : 2;
	}
	m.setMouseCursor(image, 4, 4, 1, 1, 0, &f565, mask);
	const Graphics::PixelFormat &cf = m.getCursorFormat();
	// The 565 format has no alpha bits, so the mask can only survive in a converted cursor: 4
	// bytes per pixel, with no bits lost from an 8-bit alpha.
	EXPECT_EQ(4, cf.bytesPerPixel);
	EXPECT_EQ(0, cf.aLoss);
	SDL_Surface *s = m.getMouseSurface();
	ASSERT_NE(nullptr, s);
	SDL_LockSurface(s);
	const uint32 opaque = *(const uint32 *)s->pixels;
	// The first pixel of row 3 is image[12], where the mask is 2. The whole word must be 0, colour
	// included, although the source pixel was red.
	const uint32 clear = *(const uint32 *)((const byte *)s->pixels + 3 * s->pitch);
	SDL_UnlockSurface(s);
	uint8 a, r, g, b;
	cf.colorToARGB(opaque, a, r, g, b);
	EXPECT_EQ(255, a);
	EXPECT_EQ(255, r);
	EXPECT_EQ(0, g);
	EXPECT_EQ(0u, clear);
}

TEST_F(SurfaceManagerTest, CursorScaling) {
	struct Case {
		int factor;
		bool aspect;
		// A 16.16 fixed-point number: 1 << 16 is 1.0 and 1 << 15 is 0.5. Zero means the cursor is
		// not scaled at all.
		frac_t scale;
		int rW, rH, rHotX, rHotY;
	};
	// The sizes follow 16 * factor * scale: 16 * 3 * 1.0 = 48 and 16 * 2 * 0.5 = 16. Aspect
	// correction stretches heights by 6/5, rounded down: 32 becomes 38 (38.4) and the hotspot 16
	// becomes 19 (19.2). A scale of 0 ignores both factor and aspect.
	const Case cases[] = {{3, false, 0, 16, 16, 8, 8},         {3, false, 1 << 16, 48, 48, 24, 24},
	                      {2, false, 1 << 16, 32, 32, 16, 16}, {2, true, 1 << 16, 32, 38, 16, 19},
	                      {2, false, 1 << 15, 16, 16, 8, 8},   {1, true, 0, 16, 16, 8, 8}};
	for (const Case &c : cases) {
		ASSERT_EQ(0, start(320, 200, c.factor, c.aspect));
		TestSurfaceManager &m = manager();
		byte image[16 * 16];
		for (int i = 0; i < 256; ++i)
			image[i] = (byte)(i & 15);
		m.setMouseCursor(image, 16, 16, 8, 8, 0, nullptr, nullptr, c.scale, c.scale);
		ASSERT_NE(nullptr, m.getMouseSurface());
		EXPECT_EQ(c.rW, m.getMouseSurface()->w) << c.factor << " " << c.aspect << " " << c.scale;
		EXPECT_EQ(c.rH, m.getMouseSurface()->h) << c.factor << " " << c.aspect << " " << c.scale;
		EXPECT_EQ(c.rHotX, m.mouseState().rHotX);
		EXPECT_EQ(c.rHotY, m.mouseState().rHotY);
	}
}

TEST_F(SurfaceManagerTest, CursorIsDrawnAtItsHotspot) {
	ASSERT_EQ(0, start(320, 240, 2, false));
	TestSurfaceManager &m = manager();
	byte pal[3 * 256] = {0};
	// Three bytes per colour, so this is the red part of index 5; the other entries stay black,
	// which makes the cursor stand out from the empty screen.
	pal[3 * 5] = 255;
	m.setPalette(pal, 0, 256);
	byte image[4 * 4];
	memset(image, 5, sizeof(image));
	m.setMouseCursor(image, 4, 4, 2, 2, 0, nullptr, nullptr, 0, 0);
	m.showMouse(true);
	// Game pixel (100, 50) in window pixels.
	const Common::Point w = m.convertVirtualToWindow(100, 50);
	m.setCursorPos(w.x, w.y);
	m.updateScreen();
	// The rectangle is in game pixels: the position less the hotspot, 100 - 2 = 98 and 50 - 2 =
	// 48. The hardware surface is twice as large, so the cursor starts at (196, 96) there.
	EXPECT_EQ(98, m.getMouseNextRect().x);
	EXPECT_EQ(48, m.getMouseNextRect().y);
	EXPECT_EQ(0xF800, hwPixel(98 * 2, 48 * 2));
	EXPECT_EQ(0xF800, hwPixel(98 * 2 + 3, 48 * 2 + 3)) << "unscaled cursor: 4 hardware pixels";
	// One pixel past the corner is background again. A cursor scaled with the game would be 8
	// hardware pixels wide and still cover this spot.
	EXPECT_EQ(0, hwPixel(98 * 2 + 4, 48 * 2 + 4));
}

TEST_F(SurfaceManagerTest, ZeroSizeCursorIsNoCursor) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	byte image[4] = {1, 1, 1, 1};
	m.setMouseCursor(image, 2, 2, 0, 0, 0);
	ASSERT_NE(nullptr, m.getMouseSurface());
	m.setMouseCursor(nullptr, 0, 0, 0, 0, 0);
	EXPECT_EQ(nullptr, m.getMouseSurface());
	// With the mouse shown but no surface to draw, a frame must simply leave the cursor out. The
	// second call gives a real image with only the width at zero; neither update has a result to
	// check beyond coming back.
	m.showMouse(true);
	m.updateScreen();
	m.setMouseCursor(image, 0, 2, 0, 0, 0);
	m.updateScreen();
}

TEST_F(SurfaceManagerTest, MessageFadesOnTheTestClock) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	// The clock is set before the message, because the fade is timed from the moment of display.
	m.ticks = 1000;
	m.displayMessageOnOSD(Common::U32String("Hello"));
	ASSERT_NE(nullptr, m.getOSDMessageSurface());
	struct Step {
		uint32 ticks;
		int alpha;
	};
	// Alpha holds at 204 (80 % of 255) for 2000 ms, then falls to 0 over 500 ms. At 3250 half the
	// fade is gone: 102. At 3400 a fifth is left: 40.8, rounded to 41. The frame at 3500 is still
	// presented, since it has to take the message off the screen.
	for (const Step &s : {Step{1000, 204}, Step{3000, 204}, Step{3250, 102}, Step{3400, 41}, Step{3500, 0}}) {
		m.ticks = s.ticks;
		m.updateScreen();
		EXPECT_EQ(s.alpha, m.getOSDMessageAlpha()) << s.ticks;
		EXPECT_TRUE(m.lastUpdatePresented()) << "a shown message redraws every frame";
		EXPECT_EQ(640 * 400, m.lastRenderedArea()) << "whole, the message over it";
	}
	EXPECT_EQ(nullptr, m.getOSDMessageSurface());
	m.updateScreen();
	// Only the second frame after the message is required to be idle; the result of the first is
	// not looked at.
	m.updateScreen();
	EXPECT_FALSE(m.lastUpdatePresented()) << "gone: frames are idle again";
}

// Keeps each spoken text with its action appended, so that one comparison checks wording, order
// and queueing together.
class RecordingSpeech : public Common::TextToSpeechManager {
public:
	bool speak(const Common::U32String &text, Action action) override {
		said.push_back(std::string(text.encode().c_str()) + (action == QUEUE ? " (queued)" : " (other)"));
		return true;
	}
	std::vector<std::string> said;
};

// A message is read aloud, queued, only while text-to-speech is on for the whole program.
TEST_F(SurfaceManagerTest, MessagesAreSpokenWhenTextToSpeechIsOn) {
	RecordingSpeech *speech = new RecordingSpeech();
	// The system owns the object from here and deletes it; the pointer kept in the test is for
	// reading only.
	_system.installSpeech(speech);
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	m.displayMessageOnOSD(Common::U32String("Unheard"));
	ConfMan.setBool("tts_enabled", true, Common::ConfigManager::kApplicationDomain);
	m.displayMessageOnOSD(Common::U32String("Two\nlines"));
	m.displayMessageOnOSD(Common::U32String(""));
	// One entry proves three things: the message before the setting was silent, the empty one was
	// skipped, and the line break reached the speech manager unchanged.
	EXPECT_EQ(std::vector<std::string>{"Two\nlines (queued)"}, speech->said);
}

TEST_F(SurfaceManagerTest, MessageSizeAndEmptyText) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	m.displayMessageOnOSD(Common::U32String("One\nTwo lines"));
	SDL_Surface *s = m.getOSDMessageSurface();
	ASSERT_NE(nullptr, s);
	// The localized font is the built-in bold Helvetica while none is set: lines 12 + 2 high,
	// "Two lines" advancing 8 + 11 + 7 + 4 + 3 + 3 + 7 + 7 + 7.
	EXPECT_EQ(2 * (12 + 2) + 12, s->h);
	EXPECT_EQ(57 + 14, s->w);
	m.displayMessageOnOSD(Common::U32String("One\nTwo lines\n"));
	// A new message makes a new surface, so the pointer is fetched again. The check after the
	// empty text relies on that: the same pointer means nothing was rebuilt.
	s = m.getOSDMessageSurface();
	EXPECT_EQ(2 * (12 + 2) + 12, s->h) << "a closing newline adds no line";
	m.displayMessageOnOSD(Common::U32String(""));
	EXPECT_EQ(s, m.getOSDMessageSurface()) << "an empty text changes nothing";
	m.displayMessageOnOSD(Common::U32String(std::string(500, 'x').c_str()));
	EXPECT_EQ(640, m.getOSDMessageSurface()->w) << "cut to the screen";
	m.updateScreen();
}

namespace {

// A new folder for one test, removed with its contents when the object goes out of scope.
struct TempDir {
	std::string path;
	TempDir() {
		// mkdtemp() writes the chosen name over the six X's, so this has to be a writable array
		// and not a pointer to a literal.
		char tmpl[] = "/tmp/vantrel-shots-XXXXXX";
		path = mkdtemp(tmpl);
	}
	~TempDir() { TestSupport::runTool("rm -rf " + TestSupport::shellQuote(path)); }
	bool has(const std::string &name) const {
		struct stat st;
		return stat((path + "/" + name).c_str(), &st) == 0;
	}
};

} // namespace

TEST_F(SurfaceManagerTest, ScreenshotHotkeyNamesAndSizes) {
	TempDir dir;
	setting("screenshotpath", dir.path.c_str());
	ConfMan.addGameDomain("demo");
	ConfMan.setActiveDomain("demo");
	ASSERT_EQ(0, start(320, 200, 2, true));
	TestSurfaceManager &m = manager();
	m.updateScreen();
	Common::Event e;
	e.type = Common::EVENT_CUSTOM_BACKEND_ACTION_START;
	e.customType = kActionSaveScreenshot;
	EXPECT_TRUE(m.notifyEvent(e));
	EXPECT_TRUE(m.notifyEvent(e));
	EXPECT_TRUE(dir.has("vantrel-demo-00000.bmp"));
	EXPECT_TRUE(dir.has("vantrel-demo-00001.bmp"));
	ASSERT_NE(nullptr, m.getOSDMessageSurface()) << "told on screen";
	// The picture size is checked only where the tool is installed. The file holds the scaled and
	// corrected picture: 320 * 2 = 640 and 200 * 2 * 6/5 = 480.
	if (TestSupport::toolAvailable("identify")) {
		std::string out;
		ASSERT_EQ(0,
		          TestSupport::runTool(
		              "identify -format %w,%h " + TestSupport::shellQuote(dir.path + "/vantrel-demo-00000.bmp"), &out));
		EXPECT_EQ("640,480", out);
	}

	// Without an active game the name loses its middle part, and numbering starts at 00000 again
	// because numbers are counted per name.
	ConfMan.setActiveDomain("");
	EXPECT_TRUE(m.notifyEvent(e));
	EXPECT_TRUE(dir.has("vantrel-00000.bmp"));
	ConfMan.removeGameDomain("demo");
	for (const std::string &w : warnings())
		EXPECT_THAT(w, testing::Not(HasSubstr("screenshot")));
	// A slash in a domain name names the file, never a folder.
	const Common::String name = SdlGraphicsManager::nextScreenshotName(Common::Path(dir.path.c_str()), "../a/b", true);
	EXPECT_STREQ("vantrel-.._a_b-00000.bmp", name.c_str());
}

TEST_F(SurfaceManagerTest, ScreenshotFolderThatCannotBeWritten) {
	setting("screenshotpath", "/nonexistent/vantrel-shots");
	ASSERT_EQ(0, start(320, 200, 1, false));
	TestSurfaceManager &m = manager();
	m.updateScreen();
	m.saveScreenshot();
	// The failure is not returned to the caller; the warning with the folder's name is the only
	// trace checked.
	EXPECT_THAT(warnings(), Contains(HasSubstr("Could not save screenshot in directory '/nonexistent/vantrel-shots'")));
}

// A cursor replaced by one that draws the same (other indices of an equal colour) asks for
// no new frame; any visible change does.
TEST_F(SurfaceManagerTest, ACursorThatLooksTheSameIsNotDrawnAgain) {
	ASSERT_EQ(0, start(320, 200, 2, false));
	TestSurfaceManager &m = manager();
	// Indices 0 and 1 white, 2 grey, 3 white again; 255 is the key.
	const byte palette[] = {255, 255, 255, 255, 255, 255, 171, 171, 171, 255, 255, 255};
	m.setCursorPalette(palette, 0, 4);
	// Draws a cross in row 7 and column 7 on a ground of index 255, which is transparent as long
	// as 255 is the key.
	auto cross = [&](byte colour, int hotspot, byte key) {
		byte image[16 * 16];
		memset(image, 255, sizeof(image));
		for (int i = 0; i < 16; ++i)
			image[16 * 7 + i] = image[16 * i + 7] = colour;
		m.setMouseCursor(image, 16, 16, hotspot, hotspot, key, nullptr, nullptr, 0, 0);
	};
	m.showMouse(true);
	cross(0, 7, 255);
	m.updateScreen();
	// The first cursor must be drawn and settled before the table starts, or its pending redraw
	// would be taken for one asked for by the first row.
	ASSERT_FALSE(m.cursorNeedsRedraw());

	const struct {
		byte colour;
		int hotspot;
		byte key;
		bool redraw;
		const char *what;
	} cases[] = {
	    {1, 7, 255, false, "white as white"},
	    {3, 7, 255, false, "white again"},
	    {2, 7, 255, true, "grey"},
	    {0, 7, 255, true, "back to white"},
	    {0, 7, 255, false, "the very same"},
	    {0, 6, 255, true, "another hotspot"},
	    {0, 6, 0, true, "another key"},
	    {255, 6, 0, true, "the key's index drawn"},
	};
	// Each row is compared with the cursor the row before it left, so the order of the table
	// matters. The flag is read before updateScreen(), which clears it.
	for (const auto &c : cases) {
		cross(c.colour, c.hotspot, c.key);
		EXPECT_EQ(c.redraw, m.cursorNeedsRedraw()) << c.what;
		m.updateScreen();
		EXPECT_EQ(c.redraw, m.lastUpdatePresented()) << c.what;
	}

	// A new palette shows the other index as it is.
	const byte split[] = {255, 255, 255, 0, 0, 0};
	m.setCursorPalette(split, 0, 2);
	cross(0, 7, 255);
	m.updateScreen();
	cross(1, 7, 255);
	// The same swap from index 0 to 1 asked for nothing in the first row of the table. Now 0 is
	// white and 1 black, so the comparison must go by the colours of the current palette and not
	// by indices or an older result.
	EXPECT_TRUE(m.cursorNeedsRedraw());
}
