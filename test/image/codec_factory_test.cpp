/*
 * Runs the two codec factories, one for bitmap/AVI tags and one for QuickTime tags, over tables of
 * four-byte tags and checks which decoder class comes back and what gets logged. A shared template
 * walks each table, captures the log per row and identifies the result by its run-time type, so a
 * row needs only a tag, a kind and an optional warning. Both tables go through it with fixed
 * picture sizes. A last test decodes raw pixels, because there the two factories give the same
 * class with different settings, which a type check can't tell apart.
 */
#include "image/codecs/bmp_raw.h"
#include "image/codecs/cinepak.h"
#include "image/codecs/codec.h"
#include "image/codecs/msrle.h"
#include "image/codecs/msvideo1.h"
#include "image/codecs/qtrle.h"
#include "image/codecs/rpza.h"
#include "image/codecs/smc.h"

#include "codec_test_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Packs the first character into the top byte, so "cvid" becomes 0x63766964. The array reference
// of five chars counts the terminating zero, so a literal of another length doesn't compile. The
// cast to byte keeps a negative char from spreading its sign into the higher bytes.
constexpr uint32 tag(const char (&s)[5]) {
	return ((uint32)(byte)s[0] << 24) | ((uint32)(byte)s[1] << 16) | ((uint32)(byte)s[2] << 8) | (uint32)(byte)s[3];
}

enum Kind { kNone, kRaw, kRle8, kRle4, kVideo1, kQtRle, kRpza, kSmc, kCinepak };

Kind kindOf(const Image::Codec *codec) {
	// This check has to come first: typeid of a dereferenced null pointer throws std::bad_typeid.
	if (!codec)
		return kNone;
	// Compares exact dynamic types, so a subclass of a listed decoder wouldn't match. A decoder
	// without a branch here ends as kNone, just like null; a new one needs both an enumerator and
	// a branch.
	const std::type_info &t = typeid(*codec);
	if (t == typeid(Image::BitmapRawDecoder))
		return kRaw;
	if (t == typeid(Image::MSRLEDecoder))
		return kRle8;
	if (t == typeid(Image::MSRLE4Decoder))
		return kRle4;
	if (t == typeid(Image::MSVideo1Decoder))
		return kVideo1;
	if (t == typeid(Image::QTRLEDecoder))
		return kQtRle;
	if (t == typeid(Image::RPZADecoder))
		return kRpza;
	if (t == typeid(Image::SMCDecoder))
		return kSmc;
	if (t == typeid(Image::CinepakDecoder))
		return kCinepak;
	return kNone;
}

struct Case {
	uint32 tag;
	Kind kind;
	const char *warning; // null when none is expected
};

// Each tag gives its kind of codec and exactly the expected warning.
template<size_t N, typename Factory>
void expectCases(const Case (&cases)[N], Factory factory) {
	for (const Case &c : cases) {
		SCOPED_TRACE(Common::fourCCToString(c.tag).c_str());
		// Created before the factory runs and anew for each row, so a warning counts for the tag
		// that caused it.
		TestSupport::LogCapture log;
		std::unique_ptr<Image::Codec> codec(factory(c.tag));
		EXPECT_EQ(kindOf(codec.get()), c.kind);
		if (c.warning) {
			EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
		} else {
			EXPECT_THAT(log.warnings(), IsEmpty());
		}
	}
}

TEST(CodecFactory, BitmapTagsGiveTheirCodecOrNameWhatIsMissing) {
	// Plain compression numbers sit in the top byte here: 0x04000000 is reported as format 4. Case
	// matters per tag: "CRAM" and "Xxan" are known while "cram" and "XXAN" are not, yet "MJPG" and
	// "mjpg" both are.
	const Case cases[] = {
	    {0, kRaw, nullptr},
	    {0x03000000, kRaw, nullptr},
	    {0x01000000, kRle8, nullptr},
	    {0x02000000, kRle4, nullptr},
	    {tag("CRAM"), kVideo1, nullptr},
	    {tag("msvc"), kVideo1, nullptr},
	    {tag("WHAM"), kVideo1, nullptr},
	    {tag("cvid"), kCinepak, nullptr},
	    {tag("cram"), kNone, "Unknown BMP/AVI compression format 'cram'"},
	    {0x04000000, kNone, "Unknown BMP/AVI compression format 4"},
	    {0x05000000, kNone, "Unknown BMP/AVI compression format 5"},
	    {tag("IV40"), kNone, "Unknown BMP/AVI compression format 'IV40'"},
	    {tag("IV32"), kNone, "createBitmapCodec(): Indeo 3 codec is not compiled"},
	    {tag("IV41"), kNone, "createBitmapCodec(): Indeo 4 codec is not compiled"},
	    {tag("IV42"), kNone, "createBitmapCodec(): Indeo 4 codec is not compiled"},
	    {tag("IV50"), kNone, "createBitmapCodec(): Indeo 5 codec is not compiled"},
	    {tag("MJPG"), kNone, "createBitmapCodec(): MJPEG codec is not compiled"},
	    {tag("mjpg"), kNone, "createBitmapCodec(): MJPEG codec is not compiled"},
	    {tag("MP43"), kNone, "createBitmapCodec(): Microsoft MPEG-4 v3 codec is not compiled"},
	    {tag("mp43"), kNone, "createBitmapCodec(): Microsoft MPEG-4 v3 codec is not compiled"},
	    {tag("DIV3"), kNone, "createBitmapCodec(): Microsoft MPEG-4 v3 codec is not compiled"},
	    {tag("div3"), kNone, "createBitmapCodec(): Microsoft MPEG-4 v3 codec is not compiled"},
	    {tag("Xxan"), kNone, "createBitmapCodec(): Xan codec is not compiled"},
	    {tag("XXAN"), kNone, "Unknown BMP/AVI compression format 'XXAN'"},
	    {tag("DUCK"), kNone, "createBitmapCodec(): TrueMotion1 codec is not compiled"},
	    {tag("duck"), kNone, "createBitmapCodec(): TrueMotion1 codec is not compiled"},
	    {tag("mpg2"), kNone, "createBitmapCodec(): MPEG2 codec is not compiled"},
	    // A QuickTime-only name means nothing to a bitmap.
	    {tag("rle "), kNone, "Unknown BMP/AVI compression format 'rle '"},
	};
	expectCases(cases, [](uint32 t) { return Image::createBitmapCodec(t, 16, 8, 8); });
}

TEST(CodecFactory, QuickTimeTagsGiveTheirCodecOrNameWhatIsMissing) {
	// Clearing the low byte turns the space of "rle " into a zero, 0x726C6500, which must neither
	// match nor cut the message short: it's printed as the escape \000. Zero, raw for a bitmap, is
	// unsupported here.
	const Case cases[] = {
	    {tag("rle "), kQtRle, nullptr},
	    {tag("raw "), kRaw, nullptr},
	    {tag("rpza"), kRpza, nullptr},
	    {tag("smc "), kSmc, nullptr},
	    {tag("cvid"), kCinepak, nullptr},
	    {tag("IV32"), kNone, "createBitmapCodec(): Indeo 3 codec is not compiled"},
	    {tag("QkBk"), kNone, "createBitmapCodec(): CDToons codec is not compiled"},
	    {tag("SVQ1"), kNone, "createBitmapCodec(): Sorenson Video 1 codec is not compiled"},
	    {tag("jpeg"), kNone, "createBitmapCodec(): JPEG codec is not compiled"},
	    {tag("SVQ3"), kNone, "Sorenson Video 3 not yet supported"},
	    {tag("rle ") & 0xFFFFFF00u, kNone, "Unsupported QuickTime codec 'rle\\000'"},
	    {tag("CRAM"), kNone, "Unsupported QuickTime codec 'CRAM'"},
	    {0, kNone, "Unsupported QuickTime codec '\\000\\000\\000\\000'"},
	};
	expectCases(cases, [](uint32 t) { return Image::createQuickTimeCodec(t, 16, 8, 16); });
}

// The bitmap raw codec keeps alpha and bottom-up 8-bit rows; QuickTime's drops the alpha and
// reads 8-bit rows top first.
TEST(CodecFactory, RawCodecsDifferInAlphaAndRowOrder) {
	std::unique_ptr<Image::Codec> bmp32(Image::createBitmapCodec(0, 2, 2, 32));
	std::unique_ptr<Image::Codec> bmpFields(Image::createBitmapCodec(0x03000000, 2, 2, 32));
	std::unique_ptr<Image::Codec> qt32(Image::createQuickTimeCodec(tag("raw "), 2, 2, 32));
	// A loss of 0 means all eight alpha bits are kept, 8 that there is no alpha.
	EXPECT_EQ(bmp32->getPixelFormat().aLoss, 0);
	EXPECT_EQ(bmpFields->getPixelFormat().aLoss, 0);
	EXPECT_EQ(qt32->getPixelFormat().aLoss, 8);

	// Two pixels and two padding bytes a row, as rows are padded to four bytes. The bitmap codec
	// puts the first stored row, 1 2, at the bottom.
	const CodecTest::Bytes rows8 = {1, 2, 0, 0, 3, 4, 0, 0};
	std::unique_ptr<Image::Codec> bmp8(Image::createBitmapCodec(0, 2, 2, 8));
	std::unique_ptr<Image::Codec> qt8(Image::createQuickTimeCodec(tag("raw "), 2, 2, 8));
	EXPECT_THAT(CodecTest::rows(CodecTest::decode(*bmp8, rows8)), ElementsAre("0304", "0102"));
	EXPECT_THAT(CodecTest::rows(CodecTest::decode(*qt8, rows8)), ElementsAre("0102", "0304"));
}

} // namespace
