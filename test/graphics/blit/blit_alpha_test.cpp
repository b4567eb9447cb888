/*
 * Pins down the alpha blits, which draw pixels of one format or of a colour map onto another
 * buffer in plain, keyed and masked kinds, and the functions that rewrite a buffer's alpha. Small
 * tables fix the rounding and the choice between skipping, copying and blending; random images are
 * then compared with the same arithmetic written out per pixel. Tests that use withEachForm run
 * their calls with vector code allowed and then forbidden, through a shared switch that is left on
 * afterwards.
 */
#include "graphics/blit.h"

#include "graphics/blit/cpu_features.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using Graphics::PixelFormat;

namespace {

const PixelFormat kARGB8888 = PixelFormat::createFormatARGB8888();
const PixelFormat kRGBA8888 = PixelFormat::createFormatRGBA8888();
const PixelFormat kABGR8888 = PixelFormat::createFormatABGR8888();
// A format without an alpha channel, such as this one, has its source pixels treated as opaque.
// kRGB888 is served as a source but refused as a destination, and kCLUT8 is refused by the
// direct-colour blits.
const PixelFormat kRGB565 = PixelFormat::createFormatRGB565();
const PixelFormat kARGB1555 = PixelFormat::createFormatARGB1555();
const PixelFormat kRGB888 = PixelFormat::createFormatRGB888();
const PixelFormat kCLUT8 = PixelFormat::createFormatCLUT8();

template<class Body>
void withEachForm(Body body) {
	// The body runs twice, so it must set up its own destination, or the second run would blend
	// onto the result of the first. An ASSERT inside a lambda returns from that lambda alone, so
	// the second run and the reset after the loop still take place.
	for (bool vector : {true, false}) {
		SCOPED_TRACE(vector ? "vector forms allowed" : "plain forms");
		Graphics::Internal::allowVectorBlits(vector);
		body();
	}
	// Other tests call the blits without choosing a form and would stay on the plain ones if the
	// switch were left off.
	Graphics::Internal::allowVectorBlits(true);
}

byte *bytes(std::vector<uint32> &v) {
	return (byte *)v.data();
}
const byte *bytes(const std::vector<uint32> &v) {
	return (const byte *)v.data();
}

} // namespace

TEST(AlphaBlitFlip, FlipFlagsPlaceEachSourcePixel) {
	// A 3 x 2 source of opaque pixels 1..6, copied raw between identical formats.
	const std::vector<uint32> src = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
	struct Case {
		byte flip;
		uint32 expected[6];
	};
	const Case cases[] = {
	    {0, {1, 2, 3, 4, 5, 6}},
	    {Graphics::kFlipHorizontal, {3, 2, 1, 6, 5, 4}},
	    {Graphics::kFlipVertical, {4, 5, 6, 1, 2, 3}},
	    {Graphics::kFlipHorizontal | Graphics::kFlipVertical, {6, 5, 4, 3, 2, 1}},
	    {0xFC, {1, 2, 3, 4, 5, 6}}, // other bits are ignored
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flip);
		// Direct-colour and indexed forms, into 4 and 2 bytes.
		std::vector<uint32> dst(6, 0);
		// Opaque pixels at constant alpha 255 are copied unchanged, so the low byte tells which
		// source pixel landed where. Pitches are in bytes: 3 pixels of 4 bytes make 12.
		ASSERT_TRUE(Graphics::alphaCrossBlit(bytes(dst), bytes(src), 12, 12, 3, 2, kARGB8888, kARGB8888, c.flip, 255));
		for (int i = 0; i < 6; ++i)
			EXPECT_EQ(dst[i], 0xFF000000 | c.expected[i]) << i;

		const byte indexes[6] = {1, 2, 3, 4, 5, 6};
		uint32 map[256];
		// The offset tells a looked-up entry from a raw index: index 3 must arrive as 0x103.
		for (int i = 0; i < 256; ++i)
			map[i] = 0x100 + i;
		uint16 dst16[6] = {};
		ASSERT_TRUE(Graphics::alphaCrossBlitMap((byte *)dst16, indexes, 6, 3, 3, 2, kRGB565, map, c.flip, 255));
		for (int i = 0; i < 6; ++i)
			EXPECT_EQ(dst16[i], 0x100 + c.expected[i]) << i;
	}

	// A single pixel stays in place under both flips.
	std::vector<uint32> one(1, 0), px(1, 0xFF010203);
	Graphics::alphaCrossBlit(bytes(one), bytes(px), 4, 4, 1, 1, kARGB8888, kARGB8888, 3, 255);
	EXPECT_EQ(one[0], 0xFF010203u);
}

TEST(AlphaBlitFlip, MirrorsWithinALargerDestinationUsingItsPitch) {
	// The destination rectangle sits inside a wider buffer: only its own columns change.
	const std::vector<uint32> src = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
	std::vector<uint32> dst(4 * 3, 0xEE);
	// The pointer is moved by one row of 16 bytes and one pixel of 4, to (1, 1) in a buffer of 4 x
	// 3. Mirroring must turn within the 2 x 2 rectangle and not within the whole row: source pixel
	// 4 lands at index 5 and pixel 1 at index 10.
	Graphics::alphaCrossBlit(bytes(dst) + 4 * 4 + 4, bytes(src), 16, 8, 2, 2, kARGB8888, kARGB8888, 3, 255);
	const std::vector<uint32> expected = {0xEE,       0xEE, 0xEE, 0xEE,       0xEE,       0xFF000004,
	                                      0xFF000003, 0xEE, 0xEE, 0xFF000002, 0xFF000001, 0xEE};
	EXPECT_EQ(dst, expected);
}

TEST(AlphaBlitRules, EachKindSkipsCopiesOrBlendsAsItsRuleSays) {
	enum Kind { kPlain, kKey, kMask };
	struct Case {
		const char *what;
		Kind kind;
		PixelFormat dstFmt, srcFmt;
		uint32 src, dst;
		byte mask, alpha;
		// Compared with the raw source pixel, alpha bits included, and not with a converted
		// colour. The plain and masked rows don't use it.
		uint32 key;
		uint32 expected;
	};
	// The weight W depends on the kind. Plain takes the pixel's alpha times the constant: 128 *
	// 255 >> 8 = 127, and red becomes 255 * 127 >> 8 = 126, 0x7E. Masked does the same with the
	// mask byte and ignores the pixel's alpha. Keyed uses the constant itself, so 128 gives 255 *
	// 128 >> 8 = 127, 0x7F. Blending loses a little even between equal colours: white over white
	// is (127 * 255 + 128 * 255) >> 8 = 254.
	const Case cases[] = {
	    {"plain, alpha 0 leaves the destination", kPlain, kARGB8888, kARGB8888, 0x00FFFFFF, 0x11223344, 0, 255, 0,
	     0x11223344},
	    {"plain, opaque copies bit for bit", kPlain, kARGB8888, kARGB8888, 0xFF123456, 0, 0, 255, 0, 0xFF123456},
	    {"plain, alpha 128: W 127, 255 over 0 gives 126", kPlain, kARGB8888, kARGB8888, 0x80FF0000, 0xFF000000, 0, 255,
	     0, 0xFF7E0000},
	    {"plain, the destination's alpha is neither read nor kept", kPlain, kARGB8888, kARGB8888, 0x80FF0000,
	     0x00000000, 0, 255, 0, 0xFF7E0000},
	    {"plain, 254 at constant 255 gives W 253", kPlain, kARGB8888, kARGB8888, 0xFEFF0000, 0xFF000000, 0, 255, 0,
	     0xFFFC0000},
	    {"plain, white over white gives 254", kPlain, kARGB8888, kARGB8888, 0x80FFFFFF, 0xFFFFFFFF, 0, 255, 0,
	     0xFFFEFEFE},
	    {"plain, no alpha channel at constant 128: W 127", kPlain, kARGB8888, kRGB565, 0xF800, 0xFF000000, 0, 128, 0,
	     0xFF7E0000},
	    {"plain, converted opaque pixel", kPlain, kRGB565, kARGB8888, 0xFFFF0000, 0, 0, 255, 0, 0xF800},
	    {"plain, 1-bit alpha off skips", kPlain, kRGB565, kARGB1555, 0x7C00, 0x1234, 0, 255, 0, 0x1234},
	    {"keyed, the key is left out", kKey, kARGB8888, kARGB8888, 0xFF00FF00, 0x55, 0, 255, 0xFF00FF00, 0x55},
	    {"keyed, constant 128: 255 over 0 gives 127", kKey, kARGB8888, kARGB8888, 0xFFFF0000, 0xFF000000, 0, 128, 0,
	     0xFF7F0000},
	    {"keyed, alpha 0 that is not the key copies raw", kKey, kARGB8888, kARGB8888, 0x00123456, 0, 0, 255, 1,
	     0x00123456},
	    {"keyed, alpha 0 converts to opaque", kKey, kRGB565, kARGB8888, 0x00FF0000, 0, 0, 255, 1, 0xF800},
	    {"keyed, a 3-byte key with a top byte never matches", kKey, kARGB8888, kRGB888, 0x123456, 0, 0, 255, 0x01123456,
	     0xFF123456},
	    {"keyed, a 3-byte key without one matches", kKey, kARGB8888, kRGB888, 0x123456, 7, 0, 255, 0x123456, 7},
	    {"masked, 255 at 255 copies", kMask, kARGB8888, kARGB8888, 0x00123456, 0, 255, 255, 0, 0x00123456},
	    {"masked, 128 gives W 127", kMask, kARGB8888, kARGB8888, 0xFFFF0000, 0xFF000000, 128, 255, 0, 0xFF7E0000},
	    {"masked, 255 at 254 gives W 253", kMask, kARGB8888, kARGB8888, 0xFFFF0000, 0xFF000000, 255, 254, 0,
	     0xFFFC0000},
	    {"masked, 0 skips", kMask, kARGB8888, kARGB8888, 0xFFFF0000, 0x42, 0, 255, 0, 0x42},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		withEachForm([&] {
			// Fresh buffers for each form. The copies take the first bytes of each 32-bit value,
			// which are its low ones on a little-endian machine, so 0xF800 arrives whole in a
			// 2-byte pixel.
			byte src[4] = {}, dst[4] = {};
			memcpy(src, &c.src, c.srcFmt.bytesPerPixel);
			memcpy(dst, &c.dst, c.dstFmt.bytesPerPixel);
			bool ok = false;
			switch (c.kind) {
				case kPlain:
					ok = Graphics::alphaCrossBlit(dst, src, 4, 4, 1, 1, c.dstFmt, c.srcFmt, 0, c.alpha);
					break;
				case kKey:
					ok = Graphics::alphaCrossKeyBlit(dst, src, 4, 4, 1, 1, c.dstFmt, c.srcFmt, c.key, 0, c.alpha);
					break;
				case kMask:
					ok = Graphics::alphaCrossMaskBlit(dst, src, &c.mask, 4, 4, 1, 1, 1, c.dstFmt, c.srcFmt, 0, c.alpha);
					break;
			}
			EXPECT_TRUE(ok);
			// Starts at 0 so that the upper half stays clear when the destination has only 2
			// bytes.
			uint32 out = 0;
			memcpy(&out, dst, c.dstFmt.bytesPerPixel);
			EXPECT_EQ(out, c.expected) << std::hex << out;
		});
	}
}

TEST(AlphaBlitRules, IndexedFormsReadTheMapEntry) {
	uint32 map[256] = {};
	map[1] = 0xFFFF0000; // opaque red
	map[2] = 0x80FF0000; // half-transparent red
	map[3] = 0x00FF0000; // transparent red
	const byte src[3] = {1, 2, 3};
	std::vector<uint32> dst(3, 0xFF000000);
	Graphics::alphaCrossBlitMap(bytes(dst), src, 12, 3, 3, 1, kARGB8888, map, 0, 255);
	EXPECT_EQ(dst, (std::vector<uint32>{0xFFFF0000, 0xFF7E0000, 0xFF000000}));

	std::vector<uint32> keyed(3, 0xFF000000);
	// The key 2 is an index and not a map colour. The entry's alpha plays no part: the opaque
	// index 1 and the transparent index 3 both end at 255 * 128 >> 8 = 127, 0x7F.
	Graphics::alphaCrossKeyBlitMap(bytes(keyed), src, 12, 3, 3, 1, kARGB8888, map, 2, 0, 128);
	EXPECT_EQ(keyed, (std::vector<uint32>{0xFF7F0000, 0xFF000000, 0xFF7F0000}));

	const byte mask[3] = {0, 255, 128};
	std::vector<uint32> masked(3, 0xFF000000);
	// Mask 255 copies entry 2 bit for bit, with its alpha of 0x80. Mask 128 blends entry 3
	// although that entry is transparent.
	Graphics::alphaCrossMaskBlitMap(bytes(masked), src, mask, 12, 3, 3, 3, 1, kARGB8888, map, 0, 255);
	EXPECT_EQ(masked, (std::vector<uint32>{0xFF000000, 0x80FF0000, 0xFF7E0000}));
}

TEST(AlphaBlitRules, UnservedSizesRefuseAndEmptyWorkSucceeds) {
	std::vector<uint32> dst(4, 0xAB), src(4, 0xFFFFFFFF);
	uint32 map[256] = {};
	const byte mask[4] = {255, 255, 255, 255};
	// A 3-byte destination, a 1-byte direct-colour source, a 1-byte map destination.
	EXPECT_FALSE(Graphics::alphaCrossBlit(bytes(dst), bytes(src), 16, 16, 2, 2, kRGB888, kARGB8888, 0, 255));
	EXPECT_FALSE(Graphics::alphaCrossKeyBlit(bytes(dst), bytes(src), 16, 16, 2, 2, kARGB8888, kCLUT8, 0, 0, 255));
	EXPECT_FALSE(
	    Graphics::alphaCrossMaskBlit(bytes(dst), bytes(src), mask, 16, 16, 2, 2, 2, kCLUT8, kARGB8888, 0, 255));
	EXPECT_FALSE(Graphics::alphaCrossBlitMap(bytes(dst), bytes(src), 16, 16, 2, 2, kCLUT8, map, 0, 255));
	EXPECT_FALSE(Graphics::alphaCrossBlitMap(bytes(dst), bytes(src), 16, 16, 2, 2, kRGB888, map, 0, 255));
	// Constant alpha 0 and empty rectangles draw nothing but succeed.
	EXPECT_TRUE(Graphics::alphaCrossBlit(bytes(dst), bytes(src), 16, 16, 2, 2, kARGB8888, kARGB8888, 0, 0));
	EXPECT_TRUE(Graphics::alphaCrossBlit(bytes(dst), bytes(src), 16, 16, 0, 2, kARGB8888, kARGB8888, 0, 255));
	EXPECT_TRUE(Graphics::alphaCrossKeyBlit(bytes(dst), bytes(src), 16, 16, 2, 0, kARGB8888, kARGB8888, 0, 0, 255));
	// One check covers the refused calls as well as the empty ones: none of them may have written
	// a pixel.
	EXPECT_EQ(dst, std::vector<uint32>(4, 0xAB));
}

TEST(AlphaBlitVector, EqualsTheDocumentedArithmeticOnRandomPixels) {
	// Wide and odd sizes reach the vector body and its tail, under every flip.
	const uint w = 37, h = 5, pitch = (w + 3) * 4;
	std::mt19937 rng(7);
	// A row has 40 pixels, of which 37 are drawn. The 3 spare ones hold random destination values
	// that must survive.
	std::vector<uint32> src(pitch / 4 * h), dst0(pitch / 4 * h);
	for (size_t i = 0; i < src.size(); ++i) {
		const uint32 pick = rng() % 4;
		// In kARGB8888 the top byte is the alpha, so at least about a quarter of the pixels are
		// skipped and another quarter are opaque, cases that plain chance would rarely give.
		const uint32 a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
		src[i] = (rng() & 0x00FFFFFF) | a << 24;
		dst0[i] = rng();
	}
	for (const PixelFormat &fmt : {kARGB8888, kRGBA8888, kABGR8888}) {
		for (byte flip = 0; flip < 4; ++flip) {
			for (uint constAlpha : {255u, 200u, 1u}) {
				// The rule per pixel, with the alpha wherever the format keeps it.
				std::vector<uint32> expected = dst0;
				for (uint y = 0; y < h; ++y) {
					for (uint x = 0; x < w; ++x) {
						const uint32 s = src[y * pitch / 4 + x];
						// The source is walked in order and the target position is mirrored. This
						// pairs the same pixels as reading the source backwards, so the order in
						// which a blit works does not matter here.
						const uint dx = (flip & 1) ? w - 1 - x : x, dy = (flip & 2) ? h - 1 - y : y;
						uint32 &d = expected[dy * pitch / 4 + dx];
						uint8 a, sr, sg, sb, da, dr, dg, db;
						fmt.colorToARGB(s, a, sr, sg, sb);
						fmt.colorToARGB(d, da, dr, dg, db);
						if (a == 0)
							continue;
						if (a == 255 && constAlpha == 255) {
							d = s;
							continue;
						}
						// Alpha 255 at constant 200 weighs 255 * 200 >> 8 = 199. At constant 1 the
						// weight is 0 for every alpha, yet the pixel is still rewritten: a
						// destination channel of 200 drops to 255 * 200 >> 8 = 199. A shortcut
						// that skips weight 0 would fail here.
						const uint wgt = (a * constAlpha) >> 8;
						d = fmt.RGBToColor((wgt * sr + (255 - wgt) * dr) >> 8, (wgt * sg + (255 - wgt) * dg) >> 8,
						                   (wgt * sb + (255 - wgt) * db) >> 8);
					}
				}
				withEachForm([&] {
					std::vector<uint32> dst = dst0;
					ASSERT_TRUE(Graphics::alphaCrossBlit(bytes(dst), bytes(src), pitch, pitch, w, h, fmt, fmt, flip,
					                                     (byte)constAlpha));
					EXPECT_EQ(dst, expected)
					    << fmt.toString().c_str() << " flip " << (int)flip << " alpha " << constAlpha;
				});
			}
		}
	}
}

// Sub-areas and packed buffers can start at any byte: a destination and a source one byte
// off alignment give the same pixels as aligned ones.
TEST(AlphaBlitVector, MisalignedBuffersGiveTheAlignedResult) {
	const uint w = 19, h = 3, pitch = (w + 1) * 4;
	std::mt19937 rng(11);
	std::vector<uint32> src(pitch / 4 * h), dst0(pitch / 4 * h);
	for (uint32 &p : src)
		p = rng();
	for (uint32 &p : dst0)
		p = rng();
	for (byte flip = 0; flip < 4; ++flip) {
		for (uint constAlpha : {255u, 128u}) {
			SCOPED_TRACE("flip " + std::to_string(flip) + " alpha " + std::to_string(constAlpha));
			withEachForm([&] {
				std::vector<uint32> aligned = dst0;
				ASSERT_TRUE(Graphics::alphaCrossBlit(bytes(aligned), bytes(src), pitch, pitch, w, h, kARGB8888,
				                                     kARGB8888, flip, (byte)constAlpha));
				// The extra byte makes room for the shift. Starting at data() + 1 puts every
				// 4-byte pixel off its natural boundary, in the source and the destination alike.
				std::vector<byte> offSrc(pitch * h + 1), offDst(pitch * h + 1);
				memcpy(offSrc.data() + 1, src.data(), pitch * h);
				memcpy(offDst.data() + 1, dst0.data(), pitch * h);
				ASSERT_TRUE(Graphics::alphaCrossBlit(offDst.data() + 1, offSrc.data() + 1, pitch, pitch, w, h,
				                                     kARGB8888, kARGB8888, flip, (byte)constAlpha));
				// The spare column is compared too. This test shows only that alignment makes no
				// difference; whether the pixels are right is left to the random comparison with
				// the written-out rule.
				EXPECT_EQ(0, memcmp(offDst.data() + 1, aligned.data(), pitch * h));
			});
		}
	}
}

TEST(KeyColorToTransparent, MatchesByColourAndClearsAlpha) {
	// ARGB1555: key magenta matches whatever the alpha bit; the others are made opaque on request.
	uint16 px[3] = {0xFC1F, 0x7C1F, 0x0001};
	// Works in place, with one buffer as source and destination. The first three colour values are
	// the key and the last three its replacement. They are given in 8 bits, so 255, 0, 255 has to
	// match the 5-bit magenta 0x7C1F.
	EXPECT_TRUE(Graphics::keyColorToTransparent((byte *)px, (const byte *)px, 6, 6, 3, 1, kARGB1555, true, 255, 0, 255,
	                                            255, 0, 255));
	EXPECT_EQ(px[0], 0x7C1F);
	EXPECT_EQ(px[1], 0x7C1F);
	EXPECT_EQ(px[2], 0x8001);

	// A new colour replaces the key; without overwriteAlpha other pixels are untouched; no
	// match returns false even though pixels were made opaque.
	uint32 q[2] = {0xFFFF00FF, 0x00000001};
	EXPECT_TRUE(Graphics::keyColorToTransparent((byte *)q, (const byte *)q, 8, 8, 2, 1, kARGB8888, false, 255, 0, 255,
	                                            1, 2, 3));
	EXPECT_EQ(q[0], 0x00010203u);
	EXPECT_EQ(q[1], 0x00000001u);
	EXPECT_FALSE(
	    Graphics::keyColorToTransparent((byte *)q, (const byte *)q, 8, 8, 2, 1, kARGB8888, true, 9, 9, 9, 9, 9, 9));
	EXPECT_EQ(q[1], 0xFF000001u);

	// No alpha channel, or 3 bytes: refused, unchanged.
	uint16 plain = 0xF81F;
	EXPECT_FALSE(Graphics::keyColorToTransparent((byte *)&plain, (const byte *)&plain, 2, 2, 1, 1, kRGB565, true, 255,
	                                             0, 255, 255, 0, 255));
	EXPECT_EQ(plain, 0xF81F);
	// Four channels of 6 bits in 3 bytes: this format does have an alpha, so the pixel size alone
	// causes the refusal.
	const PixelFormat rgba888(3, 6, 6, 6, 6, 18, 12, 6, 0);
	byte three[3] = {1, 2, 3};
	EXPECT_FALSE(Graphics::setAlphaChannel(three, three, 3, 3, 1, 1, rgba888, false, 255));
	EXPECT_EQ(three[0], 1);
}

TEST(SetAlphaChannel, SetsTruncatedAlphaAndClearsSpareBits) {
	// 24-bit colour with a 1-bit alpha at the top; bits 24..30 belong to no channel.
	const PixelFormat fmt(4, 8, 8, 8, 1, 16, 8, 0, 31);
	uint32 px[3] = {0x7F123456, 0x00ABCDEF, 0x80000001};
	// With true, pixels whose alpha is 0 are passed over. px[2] is not, but its single alpha bit
	// is already set, so it looks the same afterwards.
	EXPECT_TRUE(Graphics::setAlphaChannel((byte *)px, (const byte *)px, 12, 12, 3, 1, fmt, true, 200));
	EXPECT_EQ(px[0], 0x7F123456u); // alpha bits 0: skipped, written back as it was
	EXPECT_EQ(px[1], 0x00ABCDEFu);
	EXPECT_EQ(px[2], 0x80000001u);
	// The 8-bit alpha is cut to its top bit: 200 >> 7 is 1, while the 127 used further down gives
	// 0. Rebuilding the pixel from its channels drops bits 24 to 30, so 0x7F123456 becomes
	// 0x80123456.
	EXPECT_TRUE(Graphics::setAlphaChannel((byte *)px, (const byte *)px, 12, 12, 3, 1, fmt, false, 200));
	EXPECT_EQ(px[0], 0x80123456u);
	EXPECT_EQ(px[1], 0x80ABCDEFu);
	EXPECT_TRUE(Graphics::setAlphaChannel((byte *)px, (const byte *)px, 12, 12, 3, 1, fmt, false, 127));
	EXPECT_EQ(px[0], 0x00123456u);
	uint16 noAlpha = 1;
	EXPECT_FALSE(Graphics::setAlphaChannel((byte *)&noAlpha, (const byte *)&noAlpha, 2, 2, 1, 1, kRGB565, false, 0));
}
