// The extended save header: round trips through a memory stream, the older block versions,
// and the damaged trailers and blocks that must read as "no header" without moving the stream.
#include "common/memstream.h"
#include "engines/metaengine.h"
#include "engines/save_header.h"
#include "engines/savestate.h"
#include "graphics/surface.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Engine data and an extended header block are written to memory, then read back through
// MetaEngine to check what survives. The block carries an id, version, date, time, play time,
// description, autosave flag and optional thumbnail; four closing bytes hold its start position,
// and the reader finds it from those. The fixture's helpers do the round trips, while oldBlock
// lays out bytes by hand for older or damaged input. The thumbnail codec is a shared setting, so
// the fixture restores the default after each test.
class PlainMetaEngine : public MetaEngine {
public:
	const char *getName() const override { return "plain"; }
	Common::Error createInstance(OSystem *, Engine **, const DetectedGame &, const void *) override {
		return Common::kNoError;
	}
};

// A thumbnail codec that writes a fixed block and counts what it was asked to read.
struct FakeCodec {
	static int loads;
	// Without skip, success hands the caller a new surface to own; with skip the tag is still
	// consumed but thumb stays untouched.
	static bool load(Common::SeekableReadStream &in, Graphics::Surface *&thumb, bool skip) {
		++loads;
		byte tag[4];
		if (in.read(tag, 4) != 4 || memcmp(tag, "FAKE", 4) != 0)
			return false;
		if (!skip) {
			thumb = new Graphics::Surface();
			thumb->create(2, 1, Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0));
		}
		return true;
	}
	static bool save(Common::WriteStream &out, const Graphics::Surface &) {
		out.write("FAKE", 4);
		return true;
	}
};
int FakeCodec::loads = 0;

class ThumbnailMetaEngine : public PlainMetaEngine {
public:
	bool createThumbnail(Graphics::Surface &thumb) override {
		thumb.create(2, 1, Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0));
		*(uint16 *)thumb.getBasePtr(0, 0) = 0x07E0;
		*(uint16 *)thumb.getBasePtr(1, 0) = 0xF81F;
		return true;
	}
};

class SaveHeaderTest : public testing::Test {
protected:
	// A fixed clock lets the header's date be compared exactly; tm_year counts from 1900, so 124
	// is 2024.
	void SetUp() override {
		TimeDate td = {};
		td.tm_mday = 7;
		td.tm_mon = 2; // March
		td.tm_year = 124;
		td.tm_hour = 9;
		td.tm_min = 5;
		_log.system().setTimeAndDate(td);
	}
	void TearDown() override { setSaveThumbnailCodec(defaultSaveThumbnailCodec()); }

	// Engine data, then a block written by the meta engine.
	std::string save(MetaEngine &me, const std::string &engineData, const Common::String &desc, bool autosave = false) {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		out.write(engineData.data(), (uint32)engineData.size());
		me.writeExtendedHeader(&out, 3723000, desc, autosave);
		return std::string((const char *)out.getData(), out.size());
	}

	// Reads back and checks the position is kept.
	bool read(const std::string &bytes, ExtendedSaveHeader &h, bool skipThumbnail = true, int64 at = 1) {
		Common::MemoryReadStream in((const byte *)bytes.data(), (uint32)bytes.size());
		// Starting at byte 1 by default catches a reader that merely rewinds to 0; the modulo
		// keeps the start inside short input, and empty input starts at 0.
		const int64 start = bytes.empty() ? 0 : at % (int64)bytes.size();
		in.seek(start);
		const bool ok = MetaEngine::readExtendedHeader(&in, &h, skipThumbnail);
		EXPECT_EQ(in.pos(), start);
		// A short read while looking for the block can set the end-of-stream flag, so restoring
		// the position alone is not enough.
		EXPECT_FALSE(in.eos());
		return ok;
	}

	TestSupport::LogCapture _log;
	PlainMetaEngine _me;
};

// A block of an older version, laid out by hand.
std::string oldBlock(const std::string &engineData, int version, const std::string &desc) {
	std::string b = engineData;
	// The explicit length keeps the zero byte that ends the id; a plain C string append would drop
	// it.
	b.append("QLTRX\0", 6);
	b += (char)version;
	b.append("\xE8\x07\x03\x07", 4); // 2024-03-07
	b.append("\x05\x09", 2);         // 09:05
	b.append("\x10\x27\x00\x00", 4); // 10 s
	// Version 1 stops after the play time; later versions add a length byte and the text, and
	// version 4 the autosave flag.
	if (version > 1) {
		b += (char)desc.size();
		b += desc;
	}
	if (version > 3)
		b += '\x01';
	const uint32 at = (uint32)engineData.size();
	b.append((const char *)&at, 4); // little-endian host in tests
	return b;
}

TEST_F(SaveHeaderTest, RoundTrip) {
	const std::string bytes = save(_me, "engine state", "In the kitchen", true);
	ExtendedSaveHeader h;
	ASSERT_TRUE(read(bytes, h));
	EXPECT_EQ(std::string(h.id, 5), "QLTRX");
	EXPECT_EQ(h.version, kExtendedSaveVersion);
	EXPECT_EQ(h.description, "In the kitchen");
	EXPECT_EQ(h.saveName, "2024-03-07 09:05");
	EXPECT_EQ(h.date, 0x070307E8u);
	EXPECT_EQ(h.time, 0x0905);
	EXPECT_EQ(h.playtime, 3723000u);
	EXPECT_TRUE(h.isAutosave);
	EXPECT_EQ(h.thumbnail.get(), nullptr);

	SaveStateDescriptor d;
	MetaEngine::applyExtendedHeader(h, d);
	EXPECT_EQ(d.getSaveDate(), "2024-03-07");
	EXPECT_EQ(d.getSaveTime(), "09:05");
	EXPECT_EQ(d.getPlayTime(), "01:02");
	EXPECT_EQ(d.getDescription(), "In the kitchen");
}

TEST_F(SaveHeaderTest, LongDescriptionIsCutAndEmptyOneReadsAsTheDate) {
	ExtendedSaveHeader h;
	const std::string bytes = save(_me, "x", Common::String(std::string(300, 'd').c_str()));
	// One byte of engine data and 17 of fixed fields (6 id, 1 version, 4 date, 2 time, 4 play
	// time) precede the length byte, whose limit of 255 is why 300 characters are cut.
	EXPECT_EQ((byte)bytes[1 + 17], 255);
	ASSERT_TRUE(read(bytes, h));
	EXPECT_EQ(h.description.size(), 255u);

	ASSERT_TRUE(read(save(_me, "x", ""), h));
	EXPECT_EQ(h.description, "2024-03-07 09:05");
	EXPECT_FALSE(h.isAutosave);
}

TEST_F(SaveHeaderTest, OlderVersionsAndCarriageReturns) {
	ExtendedSaveHeader h;
	// Preset to true because a version 3 block has no autosave byte: the reader must clear the
	// flag itself.
	h.isAutosave = true;
	ASSERT_TRUE(read(oldBlock("data", 3, "one\rtwo"), h));
	EXPECT_EQ(h.description, "one\ntwo");
	EXPECT_FALSE(h.isAutosave);
	EXPECT_EQ(h.playtime, 10000u);

	ASSERT_TRUE(read(oldBlock("data", 1, ""), h));
	EXPECT_EQ(h.version, 1);
	EXPECT_EQ(h.description, "2024-03-07 09:05");

	ASSERT_TRUE(read(oldBlock("data", 4, "auto"), h));
	EXPECT_TRUE(h.isAutosave);
}

TEST_F(SaveHeaderTest, BlockAtTheStartOfTheStreamIsFound) {
	ExtendedSaveHeader h;
	// With no engine data the trailer holds 0, a valid position that must not be taken for a
	// missing block.
	ASSERT_TRUE(read(save(_me, "", "first"), h, true, 0));
	EXPECT_EQ(h.description, "first");
}

TEST_F(SaveHeaderTest, BlockWrittenInsideALargerFileKeepsItsBase) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	out.write("abc", 3);
	// Three bytes are already written and the base is 100, so the trailer must hold 103, the
	// block's position in the outer file.
	_me.writeExtendedHeaderAt(&out, 0, "inner", false, 100);
	const std::string bytes((const char *)out.getData(), out.size());
	EXPECT_EQ(READ_LE_UINT32(bytes.data() + bytes.size() - 4), 103u);
}

TEST_F(SaveHeaderTest, DamagedTrailersAndBlocksReadAsNoHeader) {
	// The good stream is 33 bytes: engine data at 0 to 5, the block from 6, its description length
	// at 23 and the trailer at 29.
	const std::string good = oldBlock("engine", 4, "desc");
	std::string pastEnd = good;
	pastEnd.replace(pastEnd.size() - 4, 4, "\xF0\x00\x00\x00", 4);
	std::string negative = good;
	negative.replace(negative.size() - 4, 4, "\xFF\xFF\xFF\xFF", 4);
	std::string atTrailer = good;
	const uint32 trailerPos = (uint32)good.size() - 4;
	atTrailer.replace(atTrailer.size() - 4, 4, (const char *)&trailerPos, 4);
	std::string badMagic = good;
	badMagic[6] = 'Z';
	// The description's length runs into the trailer.
	std::string longDesc = good;
	longDesc[6 + 17] = (char)200;
	const std::string rows[] = {
	    "",
	    "ab",
	    good.substr(good.size() - 4),
	    pastEnd,
	    negative,
	    atTrailer,
	    badMagic,
	    longDesc,
	    good.substr(0, good.size() - 2),                       // trailer cut short
	    good.substr(0, 6 + 10) + good.substr(good.size() - 4), // block cut before its fields end
	};
	// In the row cut by two bytes, the last four are 'c', 1, 6 and 0, so the position reads as
	// 0x00060163, far past the end.
	for (const std::string &bytes : rows) {
		ExtendedSaveHeader h;
		// The seeded play time shows that a failed read resets the field; the date and time must
		// hold fixed values, 20 September 2016, 09:56.
		h.playtime = 77;
		EXPECT_FALSE(read(bytes, h)) << bytes.size();
		EXPECT_EQ(h.date, 0x140907E0u);
		EXPECT_EQ(h.time, 0x0938);
		EXPECT_EQ(h.playtime, 0u);
	}
}

TEST_F(SaveHeaderTest, ThumbnailThroughTheCodecAndWithoutIt) {
	const SaveThumbnailCodec fake = {FakeCodec::load, FakeCodec::save};
	setSaveThumbnailCodec(fake);
	ThumbnailMetaEngine me;
	const std::string bytes = save(me, "state", "pic");
	ExtendedSaveHeader h;
	ASSERT_TRUE(read(bytes, h, false));
	ASSERT_NE(h.thumbnail.get(), nullptr);
	EXPECT_EQ(h.thumbnail->w, 2);
	// The header is reused, so a skipping read must also drop the thumbnail left by the read
	// before.
	ASSERT_TRUE(read(bytes, h, true));
	EXPECT_EQ(h.thumbnail.get(), nullptr);

	// A block the codec cannot read leaves the header valid, without a thumbnail.
	setSaveThumbnailCodec(defaultSaveThumbnailCodec());
	ASSERT_TRUE(read(bytes, h, false));
	EXPECT_EQ(h.description, "pic");
	EXPECT_EQ(h.thumbnail.get(), nullptr);
}

TEST_F(SaveHeaderTest, DefaultCodecRoundTripsTheThumbnailBlock) {
	// The graphics library's block: the pixels come back, and a skip lands on the trailer.
	ThumbnailMetaEngine me;
	const std::string bytes = save(me, "state", "pic");
	ExtendedSaveHeader h;
	ASSERT_TRUE(read(bytes, h, false));
	ASSERT_NE(h.thumbnail.get(), nullptr);
	EXPECT_EQ(h.thumbnail->w, 2);
	EXPECT_EQ(h.thumbnail->h, 1);
	EXPECT_EQ(*(const uint16 *)h.thumbnail->getBasePtr(1, 0), 0xF81F);
	ASSERT_TRUE(read(bytes, h, true));
	EXPECT_EQ(h.thumbnail.get(), nullptr);
	EXPECT_EQ(h.description, "pic");

	// A block whose size runs past the end gives no thumbnail and leaves the stream where it was.
	const std::string tooLong("THMB\x00\x00\x01\x00\x02", 9);
	// The size field claims at least 256 bytes in either byte order, but the data is only nine
	// bytes long.
	Common::MemoryReadStream in((const byte *)tooLong.data(), (uint32)tooLong.size());
	Graphics::Surface *thumb = nullptr;
	EXPECT_FALSE(defaultSaveThumbnailCodec().load(in, thumb, false));
	EXPECT_EQ(thumb, nullptr);
	EXPECT_EQ(in.pos(), 0);
}

// 0x14 is day 20, 0x09 month 9 and 0x07E0 year 2016; in the time, 0x09 is the hour and 0x38 is 56
// minutes.
TEST(SaveHeaderPacking, DateAndTimeUnpack) {
	uint16 year;
	uint8 month, day, hour, minutes;
	MetaEngine::getExtendedHeaderDate(0x140907E0, year, month, day);
	MetaEngine::getExtendedHeaderTime(0x0938, hour, minutes);
	EXPECT_EQ(year, 2016);
	EXPECT_EQ(month, 9);
	EXPECT_EQ(day, 20);
	EXPECT_EQ(hour, 9);
	EXPECT_EQ(minutes, 56);
}

} // namespace
