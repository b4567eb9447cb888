/*
 * Checks how a screen or surface is reduced to an RGB565 thumbnail, and how that thumbnail is
 * written to and read from a tagged block in a stream. The reduction tests put known or seeded
 * pixels on a RecordingSystem's screen, or hand a surface straight to the scaler, and compare the
 * result with means worked out here. The block tests save a thumbnail or build a header byte by
 * byte, patch fields by offset, then check the return value, the stream position and the exact
 * warnings. A Surface does not release its pixels when destroyed, so tests that fill one free it
 * by hand, while a ManagedSurface looks after its own.
 */
#include "graphics/thumbnail.h"

#include "common/memstream.h"
#include "graphics/managed_surface.h"
#include "graphics/scaler/thumbnail_intern.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"
#include "support/recording_system.h"
#include "support/test_streams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::RecordingSystem;

namespace {

const Graphics::PixelFormat kRGB565 = Graphics::PixelFormat::createFormatRGB565();

// Cuts the pixel value to 16 bits, so it suits two-byte formats such as the thumbnails; a 32-bit
// screen pixel would lose its upper half.
uint16 px(const Graphics::Surface &s, int x, int y) {
	return (uint16)s.getPixel(x, y);
}

// The floor of the mean of each channel, as the reduction promises.
uint16 meanOf(const std::vector<uint16> &p) {
	uint32 r = 0, g = 0, b = 0;
	for (uint16 v : p) {
		r += v >> 11;
		g += (v >> 5) & 0x3F;
		b += v & 0x1F;
	}
	// Each channel is divided before it is shifted into place, so no remainder spills into the
	// channel below. The vector must not be empty, as n is the divisor; callers pass four pixels.
	const uint32 n = (uint32)p.size();
	return (uint16)(((r / n) << 11) | ((g / n) << 5) | (b / n));
}

// The standard fixes the sequence of mt19937, so a seed gives the same picture on every platform
// and a failure can be repeated. The mask keeps 16 bits, which fills an RGB565 pixel completely.
void fillRandom(Graphics::Surface &s, uint32 seed) {
	std::mt19937 rng(seed);
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			s.setPixel(x, y, rng() & 0xFFFF);
}

// Three white pixels and one that stays as create() left it, counted as 0. Red and blue give 3 *
// 31 / 4 = 23 and green 3 * 63 / 4 = 47, which pack to 0xBDF7; rounding to nearest would give
// green the same 47 but is told apart by other values, so the random pictures below cover more.
TEST(Thumbnail, TwoByTwoMeanIsTheFloorOfEachChannel) {
	Graphics::Surface in, out;
	in.create(2, 2, kRGB565);
	in.setPixel(0, 0, 0xFFFF);
	in.setPixel(1, 0, 0xFFFF);
	in.setPixel(0, 1, 0xFFFF);
	out.create(1, 1, kRGB565);
	// The copy shares its pixels with the original, which keeps its own size fields and is the one
	// to free.
	Graphics::Surface view = in; // the reduction shrinks the view it is given
	scaleThumbnail(view, out);
	EXPECT_EQ(px(out, 0, 0), 0xBDF7);
	in.free();
	out.free();
}

// Covers sizes that fill the thumbnail and sizes that need a border. 1280 x 800 shrinks to 160 x
// 100, centred in 120 rows with 10 black ones above and below; 200 x 200 becomes 120 x 120, with
// 20 black columns on each side.
TEST(Thumbnail, ScreenSizesGiveTheirThumbnailsAndBorders) {
	struct Case {
		int w, h;
		int outH;
		int top, left; // black border: rows above and below, columns left and right
	} cases[] = {
	    {320, 200, 100, 0, 0},   {640, 400, 100, 0, 0},  {640, 480, 120, 0, 0},
	    {1280, 800, 120, 10, 0}, {200, 200, 120, 0, 20},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
		RecordingSystem sys;
		sys.screen().create((int16)c.w, (int16)c.h, kRGB565);
		// With a white screen a black pixel can only be border, so position alone tells what each
		// pixel should be.
		sys.screen().fillRect(Common::Rect(c.w, c.h), 0xFFFF);
		Graphics::Surface thumb;
		ASSERT_TRUE(createThumbnailFromScreen(&thumb));
		// The screen has to be unlocked again by the time the call returns.
		EXPECT_FALSE(sys.screenLocked());
		EXPECT_EQ(thumb.w, 160);
		EXPECT_EQ(thumb.h, c.outH);
		EXPECT_TRUE(thumb.format == kRGB565);
		int wrong = 0;
		for (int y = 0; y < thumb.h; y++) {
			for (int x = 0; x < thumb.w; x++) {
				// With a margin of 0 both tests of that direction are false, so no row or column
				// counts as border.
				const bool border = y < c.top || y >= thumb.h - c.top || x < c.left || x >= thumb.w - c.left;
				const uint16 v = px(thumb, x, y);
				if (border ? v != 0 : v == 0)
					wrong++;
			}
		}
		EXPECT_EQ(wrong, 0);
		thumb.free();
	}
}

TEST(Thumbnail, BoxStagesAreExactMeans) {
	// 320 x 200 takes one 2:1 step, 640 x 480 one 4:1 step (a mean of 2 x 2 means).
	for (int factor : {2, 4}) {
		SCOPED_TRACE(factor);
		RecordingSystem sys;
		// Both sizes divide exactly by the factor, to 160 x 100 and 160 x 120, so no border or
		// uneven step disturbs the comparison.
		const int w = 160 * factor, h = factor == 2 ? 200 : 480;
		sys.screen().create((int16)w, (int16)h, kRGB565);
		fillRandom(sys.screen(), 7);
		Graphics::Surface thumb;
		ASSERT_TRUE(createThumbnailFromScreen(&thumb));
		int wrong = 0;
		for (int y = 0; y < thumb.h; y++) {
			for (int x = 0; x < thumb.w; x++) {
				// The 4:1 case takes the floor twice, which can differ from one mean of 16 pixels:
				// channel sums of 7, 7, 7 and 11 in the four quads give 1, 1, 1 and 2, then 5 / 4
				// = 1, while 32 / 16 is 2.
				auto quad = [&](int qx, int qy) {
					return meanOf({px(sys.screen(), qx, qy), px(sys.screen(), qx + 1, qy), px(sys.screen(), qx, qy + 1),
					               px(sys.screen(), qx + 1, qy + 1)});
				};
				// The last block ends at row 99 * 2 + 1 = 199 or 119 * 4 + 3 = 479, the last row
				// of the screen.
				const int sx = x * factor, sy = y * factor;
				const uint16 want =
				    factor == 2 ? quad(sx, sy)
				                : meanOf({quad(sx, sy), quad(sx + 2, sy), quad(sx, sy + 2), quad(sx + 2, sy + 2)});
				wrong += px(thumb, x, y) != want;
			}
		}
		EXPECT_EQ(wrong, 0);
		thumb.free();
	}
}

// Entry 5 has red 255, blue 8 and green left at its initial value, expected to be 0. In 565 that
// is 31 << 11 plus 8 >> 3 = 1, hence 0xF801.
TEST(Thumbnail, EightBitScreenGoesThroughTheGamePalette) {
	RecordingSystem sys;
	sys.screen().create(320, 200, Graphics::PixelFormat::createFormatCLUT8());
	sys.screen().fillRect(Common::Rect(320, 200), 5);
	sys.gamePalette()[5 * 3 + 0] = 255;
	sys.gamePalette()[5 * 3 + 2] = 8;
	Graphics::Surface thumb;
	ASSERT_TRUE(createThumbnailFromScreen(&thumb));
	EXPECT_EQ(px(thumb, 0, 0), 0xF801);
	EXPECT_EQ(px(thumb, 159, 99), 0xF801);
	thumb.free();
}

TEST(Thumbnail, OtherScreenFormatsAreConverted) {
	const Graphics::PixelFormat formats[] = {Graphics::PixelFormat::createFormatXRGB8888(),
	                                         Graphics::PixelFormat::createFormatRGBA8888(),
	                                         Graphics::PixelFormat::createFormatRGB555()};
	for (const Graphics::PixelFormat &f : formats) {
		SCOPED_TRACE(f.toString().c_str());
		RecordingSystem sys;
		sys.screen().create(320, 240, f);
		// These channels pass through RGB555 without loss: 0x84 keeps 16 in five bits, which
		// expands back to 0x84, and 0x10 keeps 2, which expands to 0x10. One expected value
		// therefore holds for all three formats.
		sys.screen().fillRect(Common::Rect(320, 240), f.RGBToColor(0x84, 0xFF, 0x10));
		Graphics::Surface thumb;
		ASSERT_TRUE(createThumbnailFromScreen(&thumb));
		EXPECT_EQ(thumb.h, 120);
		EXPECT_EQ(px(thumb, 80, 60), kRGB565.RGBToColor(0x84, 0xFF, 0x10));
		thumb.free();
	}
}

TEST(Thumbnail, NoScreenMakesNoThumbnail) {
	RecordingSystem sys;
	sys.giveScreen(false);
	Graphics::Surface thumb;
	// The surface starts with pixels so that the null check after the failed call shows they were
	// dropped, not merely that nothing was ever there.
	thumb.create(4, 4, kRGB565);
	EXPECT_FALSE(Graphics::createScreenThumbnail(thumb));
	EXPECT_EQ(thumb.getPixels(), nullptr);
	std::string written;
	TestSupport::LimitedWriteStream out(1 << 20, &written);
	EXPECT_FALSE(Graphics::saveScreenThumbnail(out));
	EXPECT_TRUE(written.empty());
	EXPECT_THAT(TestSupport::warningTexts(sys),
	            ElementsAre("Couldn't create thumbnail from screen, aborting thumbnail save",
	                        "Couldn't create thumbnail from screen, aborting thumbnail save"));
}

// The limit of 16 MiB is far above a block of 38422 bytes, so the write cannot fail for lack of
// room.
std::string saved(const Graphics::Surface &s) {
	std::string bytes;
	TestSupport::LimitedWriteStream out(1 << 24, &bytes);
	EXPECT_TRUE(Graphics::saveThumbnail(out, s));
	return bytes;
}

TEST(ThumbnailBlock, RoundTripsInEveryForm) {
	Graphics::Surface thumb;
	thumb.create(160, 120, kRGB565);
	fillRandom(thumb, 3);
	const std::string block = saved(thumb);
	// 22 bytes of header plus 160 * 120 * 2 = 38400 bytes of pixels. The size field at offset 4
	// counts the header too.
	ASSERT_EQ(block.size(), 38422u);
	EXPECT_EQ(block.substr(0, 4), "THMB");
	EXPECT_EQ(READ_BE_UINT32(block.data() + 4), 38422u);
	EXPECT_EQ(block[8], 2);
	EXPECT_EQ(READ_BE_UINT16(block.data() + 22), thumb.getPixel(0, 0)); // big-endian pixels

	// The same pixels with the tag reversed, and in the 14-byte header of versions 0 and 1.
	std::string reversed = block;
	reversed.replace(0, 4, "BMHT");
	// Drops bytes 14 to 21, the pixel format that only version 2 stores. The version and the size,
	// now 38414, must be patched to match, and the loader has to assume RGB565.
	std::string old = block.substr(0, 14) + block.substr(22);
	old[8] = 1;
	WRITE_BE_UINT32(&old[4], (uint32)old.size());

	// The casts give all three pointers one type; without them the braced list could not be
	// deduced, since only block is const.
	for (const std::string *form : {&block, (const std::string *)&reversed, (const std::string *)&old}) {
		Common::MemoryReadStream in((const byte *)form->data(), (uint32)form->size());
		Graphics::Surface *loaded = nullptr;
		ASSERT_TRUE(Graphics::loadThumbnail(in, loaded));
		std::unique_ptr<Graphics::Surface, void (*)(Graphics::Surface *)> owner(loaded, [](Graphics::Surface *s) {
			s->free();
			delete s;
		});
		EXPECT_EQ(in.pos(), (int64)form->size());
		ASSERT_EQ(loaded->w, 160);
		ASSERT_EQ(loaded->h, 120);
		EXPECT_TRUE(loaded->format == kRGB565);
		// Comparing in one go relies on rows of 320 bytes with no padding, and shows that the
		// big-endian pixels came back in native order.
		EXPECT_EQ(memcmp(loaded->getPixels(), thumb.getPixels(), 160 * 120 * 2), 0);
	}

	Common::MemoryReadStream in((const byte *)block.data(), (uint32)block.size());
	Graphics::ManagedSurface *managed = nullptr;
	ASSERT_TRUE(Graphics::loadThumbnail(in, managed));
	EXPECT_EQ(managed->w, 160);
	EXPECT_EQ(memcmp(managed->getPixels(), thumb.getPixels(), 160 * 120 * 2), 0);
	delete managed;
	thumb.free();
}

TEST(ThumbnailBlock, AbsentNewerAndSkippedBlocks) {
	TestSupport::LogCapture log;
	// Starting at offset 5 tells a return to the block's start from a plain rewind to 0.
	const std::string prefix = "12345";
	const std::string foreign = prefix + "NOPE and more bytes after it";
	// The block is 4 + 4 + 1 + 20 = 29 bytes, the size written below. The text after it separates
	// stopping at the block's end from running to the end of the stream.
	std::string newer = prefix + "THMB" + std::string(4, '\0') + "\3" + std::string(20, 'x') + "after";
	WRITE_BE_UINT32(&newer[prefix.size() + 4], 29);

	Common::MemoryReadStream in((const byte *)foreign.data(), (uint32)foreign.size());
	Graphics::Surface sentinel;
	Graphics::Surface *thumb = &sentinel; // must stay untouched
	in.seek(5);
	EXPECT_FALSE(Graphics::checkThumbnailHeader(in));
	EXPECT_EQ(in.pos(), 5);
	EXPECT_FALSE(Graphics::skipThumbnail(in));
	EXPECT_EQ(in.pos(), 5);
	EXPECT_FALSE(Graphics::loadThumbnail(in, thumb));
	EXPECT_EQ(in.pos(), 5);
	EXPECT_EQ(thumb, &sentinel);
	// The three refusals above leave one warning between them, so probing for a block that may be
	// absent does not fill the log.
	EXPECT_THAT(log.warnings(), ElementsAre("couldn't find thumbnail header type"));

	log.clear();
	Common::MemoryReadStream n((const byte *)newer.data(), (uint32)newer.size());
	n.seek(5);
	// A newer version still counts as a thumbnail, so the check accepts it; loading refuses it but
	// moves past it, leaving the stream at the data that follows.
	EXPECT_TRUE(Graphics::checkThumbnailHeader(n));
	EXPECT_EQ(n.pos(), 5);
	EXPECT_FALSE(Graphics::loadThumbnail(n, thumb));
	EXPECT_EQ(n.pos(), 5 + 29);
	EXPECT_THAT(log.warnings(), ElementsAre("trying to load a newer thumbnail version: 3 instead of 2"));

	// Skipping sets the surface to null and steps over the block.
	n.seek(5);
	EXPECT_TRUE(Graphics::loadThumbnail(n, thumb, true));
	EXPECT_EQ(thumb, nullptr);
	EXPECT_EQ(n.pos(), 5 + 29);
}

TEST(ThumbnailBlock, DamagedBlocksAreRefusedBeforeAllocation) {
	// A header of version 2 with the given sizes and depth, then `pixels` bytes.
	auto block = [](uint32 size, uint16 w, uint16 h, byte bpp, size_t pixels, byte shift = 11) {
		// Offsets: tag 0, size 4, version 8, width 9, height 11, depth 13, pixel format 14, pixels
		// 22. The zero bytes are added as counted strings because a literal would end at the first
		// one.
		std::string b = "THMB" + std::string(4, '\0') + "\2" + std::string(5, '\0');
		WRITE_BE_UINT32(&b[4], size);
		WRITE_BE_UINT16(&b[9], w);
		WRITE_BE_UINT16(&b[11], h);
		b[13] = (char)bpp;
		// RGB565 as bits lost from eight per channel (3, 2, 3, 8), then the shifts (11, 5, 0, 0).
		b += std::string{3, 2, 3, 8, (char)shift, 5, 0, 0};
		return b + std::string(pixels, '\x55');
	};
	// The first case needs 65535 * 65535 * 2 = 8589672450 bytes, which would wrap to 4294705154 in
	// 32 bits and seem to fit the claimed size. The short one claims 30 bytes but the stream holds
	// 29. The bad shift has sizes that agree, yet gets the same warning.
	struct Case {
		const char *name;
		std::string bytes;
		const char *warning;
		int64 endPos; // where the stream is left
	} cases[] = {
	    {"65535 x 65535", block(0xFFFFFFFF, 65535, 65535, 2, 64),
	     "thumbnail of 65535 x 65535 pixels does not fit its block of 4294967295 bytes", 22},
	    {"3 bytes a pixel", block(22 + 12, 2, 2, 3, 12), "trying to load thumbnail with unsupported bit depth 3", 22},
	    {"a size smaller than the pixels", block(22 + 4, 2, 2, 2, 8),
	     "thumbnail of 2 x 2 pixels does not fit its block of 26 bytes", 22},
	    {"pixels cut short", block(22 + 8, 2, 2, 2, 7), "thumbnail of 2 x 2 pixels does not fit its block of 30 bytes",
	     22},
	    {"a shift of 40", block(22 + 8, 2, 2, 2, 8, 40), "thumbnail of 2 x 2 pixels does not fit its block of 30 bytes",
	     22},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh capture for each case keeps earlier warnings out of the exact match below.
		TestSupport::LogCapture log;
		Common::MemoryReadStream in((const byte *)c.bytes.data(), (uint32)c.bytes.size());
		Graphics::Surface *thumb = nullptr;
		EXPECT_FALSE(Graphics::loadThumbnail(in, thumb));
		EXPECT_EQ(thumb, nullptr);
		EXPECT_EQ(in.pos(), c.endPos);
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
	}

	// A header cut short after its version is there but cannot be loaded.
	const std::string cut = block(100, 2, 2, 2, 0).substr(0, 12);
	// Twelve bytes hold the version at offset 8 but only half of the height at 11. The size field
	// still claims 100, more than the stream has, so the later skip must fail and return to the
	// start.
	Common::MemoryReadStream in((const byte *)cut.data(), (uint32)cut.size());
	Graphics::ThumbnailBlockHeader header;
	EXPECT_EQ(Graphics::loadHeader(in, header, false), Graphics::kThumbnailSkippable);
	// A size that reaches past the stream cannot be stepped over.
	in.seek(0);
	EXPECT_FALSE(Graphics::skipThumbnail(in));
	EXPECT_EQ(in.pos(), 0);
}

TEST(ThumbnailBlock, SavingRefusesOtherDepthsAndReportsWriteErrors) {
	TestSupport::LogCapture log;
	Graphics::Surface clut;
	clut.create(4, 4, Graphics::PixelFormat::createFormatCLUT8());
	std::string written;
	TestSupport::LimitedWriteStream all(1 << 20, &written);
	// CLUT8 has one byte a pixel and is refused before the tag goes out, so the stream stays
	// empty.
	EXPECT_FALSE(Graphics::saveThumbnail(all, clut));
	EXPECT_TRUE(written.empty());
	clut.free();

	Graphics::Surface thumb;
	thumb.create(160, 120, kRGB565);
	// Room for the header and some pixels but not for all 38422 bytes, so the failure comes
	// partway and has to reach the return value.
	TestSupport::LimitedWriteStream full(1000);
	EXPECT_FALSE(Graphics::saveThumbnail(full, thumb));
	EXPECT_THAT(log.warnings(), ElementsAre("trying to save thumbnail with bpp 1", "Writing the thumbnail failed"));
	thumb.free();
}

TEST(Thumbnail, PalettedManagedSurfaceIsReadRowByRow) {
	// A view into a wider surface: its rows are further apart than its width.
	Graphics::ManagedSurface parent;
	parent.create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
	parent.rawSurface().fillRect(Common::Rect(640, 400), 1);
	parent.rawSurface().fillRect(Common::Rect(0, 0, 320, 200), 2);
	const byte palette[9] = {0, 0, 0, 255, 0, 0, 0, 0, 255};
	parent.setPalette(palette, 0, 3);
	Graphics::ManagedSurface view;
	// The view's rows are 640 bytes apart though it is 320 wide. Code that took the width as the
	// distance would read the parent's columns from 320 on as the second row, and their red entry
	// 1 would taint the pure blue expected here.
	view.create(parent, Common::Rect(0, 0, 320, 200));
	view.setPalette(palette, 0, 3);
	Graphics::Surface thumb;
	ASSERT_TRUE(createThumbnail(&thumb, &view));
	EXPECT_EQ(thumb.h, 100);
	EXPECT_EQ(px(thumb, 0, 0), 0x001F);
	EXPECT_EQ(px(thumb, 159, 99), 0x001F);
	thumb.free();
}

// ImageMagick's box filter at 50% agrees with the 2:1 stage within one step of each channel.
TEST(Thumbnail, HalvingAgreesWithImageMagick) {
	if (!TestSupport::requireTool("convert"))
		GTEST_SKIP() << "ImageMagick not installed";
	Graphics::Surface in;
	in.create(64, 48, kRGB565);
	fillRandom(in, 11);
	// A binary PPM: a text header, then three bytes a pixel. Each triple is appended by length, so
	// zero bytes survive.
	std::string ppm = "P6\n64 48\n255\n";
	for (int y = 0; y < 48; y++) {
		for (int x = 0; x < 64; x++) {
			byte r, g, b;
			kRGB565.colorToRGB(px(in, x, y), r, g, b);
			ppm += std::string{(char)r, (char)g, (char)b};
		}
	}
	TestSupport::TempFile file(ppm, ".ppm");
	std::string out;
	// The rgb: output is bare triples without a header, so its size must be exactly 32 * 24 * 3 =
	// 2304 bytes.
	ASSERT_EQ(TestSupport::runTool(
	              "convert " + TestSupport::shellQuote(file.path()) + " -filter box -resize 50% -depth 8 rgb:-", &out),
	          0);
	ASSERT_EQ(out.size(), 32u * 24 * 3);

	Graphics::Surface half, view = in;
	half.create(32, 24, kRGB565);
	scaleThumbnail(view, half);
	int worst = 0;
	for (int y = 0; y < 24; y++) {
		for (int x = 0; x < 32; x++) {
			const byte *im = (const byte *)out.data() + (y * 32 + x) * 3;
			const uint16 ours = px(half, x, y);
			// ImageMagick's channels, scaled back to 5, 6 and 5 bits.
			const int d[3] = {(int)(ours >> 11) - (int)((im[0] * 31 + 127) / 255),
			                  (int)((ours >> 5) & 0x3F) - (int)((im[1] * 63 + 127) / 255),
			                  (int)(ours & 0x1F) - (int)((im[2] * 31 + 127) / 255)};
			for (int c : d)
				worst = std::max(worst, std::abs(c));
		}
	}
	// One step is allowed because the scaler floors while the conversion above rounds. Red values
	// 1, 1, 1, 0 give 0 here, but as bytes 8, 8, 8, 0 they average 6, and (6 * 31 + 127) / 255 is
	// 1.
	EXPECT_LE(worst, 1);
	in.free();
	half.free();
}

} // namespace
