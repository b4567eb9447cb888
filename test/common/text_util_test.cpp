/*
 * Checks small text helpers: parsing booleans, hex dumps, byte sizes, date conversion and the
 * debug message builder. Most tests run a table of inputs against exact expected text or values.
 * Those that print use a LogCapture, which collects the debug lines and also provides the system
 * clock that currentUnixTime reads. The last test dumps from a stream instead of a buffer and
 * checks that its position is kept.
 */
#include "common/memstream.h"
#include "common/text-util.h"

#include "common/debug-builder.h"
#include "common/timedate.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

TEST(ParseBool, AcceptedSpellings) {
	struct Case {
		const char *text;
		bool ok, value;
	} cases[] = {
	    {"true", true, true}, {"YES", true, true}, {"1", true, true},   {"False", true, false}, {"no", true, false},
	    {"0", true, false},   {"", true, false},   {"2", false, false}, {"yes ", false, false}, {"on", false, false},
	};
	for (const Case &c : cases) {
		// Starts as the opposite of the table's value, so a successful parse must really write.
		// For a refused text such as "2" it starts as true and has to stay true.
		bool value = !c.value;
		bool before = value;
		EXPECT_EQ(Common::parseBool(c.text, value), c.ok) << c.text;
		EXPECT_EQ(value, c.ok ? c.value : before) << c.text;
	}
}

TEST(Hexdump, ExactLines) {
	TestSupport::LogCapture log;
	g_debugLevel = 0;
	byte data[20];
	// The bytes climb in steps of 7 from ">" and leave the printable range on the way: byte 9 is
	// 0x7d, shown as "}", and byte 10 is 0x84, shown as a dot.
	for (int i = 0; i < 20; ++i)
		data[i] = (byte)(0x3E + i * 7);
	// The last argument only shifts the printed addresses. Bytes 16 to 19 form a short second row,
	// padded so that its text column lines up with the first.
	Common::hexdump(data, 20, 16, 0x100);
	EXPECT_THAT(log.debugLines(),
	            ElementsAre("000100: 3e 45 4c 53  5a 61 68 6f  76 7d 84 8b  92 99 a0 a7   |>ELSZahov}......|\n",
	                        "000110: ae b5 bc c3                                          |....            |\n"));
	log.clear();
	Common::hexdump(data, 3, 2);
	EXPECT_THAT(log.debugLines(), ElementsAre("000000: 3e 45  |>E|\n", "000002: 4c     |L |\n"));
	log.clear();
	Common::hexdump(data, 0);
	EXPECT_TRUE(log.debugLines().empty());
}

TEST(HexdumpDeathTest, LineWidthIsChecked) {
	byte b = 0;
	// 33 is the first width above the limit of 32.
	EXPECT_DEATH(Common::hexdump(&b, 1, 33), "bytesPerLine <= 32");
}

TEST(HumanReadableBytes, Units) {
	struct Case {
		uint64 bytes;
		const char *text, *unit;
	} cases[] = {
	    {1023, "1023", "B"},       {1536, "1.5", "KB"},          {1048576, "1.0", "MB"},
	    {5ULL << 30, "5.0", "GB"}, {3ULL << 50, "3072.0", "TB"}, {0, "0", "B"},
	};
	for (const Case &c : cases) {
		const char *unit = nullptr;
		EXPECT_STREQ(Common::getHumanReadableBytes(c.bytes, unit).c_str(), c.text);
		EXPECT_STREQ(unit, c.unit);
	}
}

// Expected seconds from Python: calendar.timegm of the same dates.
TEST(TimeDate, ConversionsAgreeWithPython) {
	// Months count from 0, so {2000, 2, 1} is 1 March. The row after it is one second earlier, on
	// the leap day. 2100 has no leap day, and the 2038 row equals 2 to the power of 31, which a
	// signed 32-bit value cannot hold.
	struct Case {
		int year, mon, mday, hour, min, sec;
		int64 unix;
	} cases[] = {
	    {1970, 0, 1, 0, 0, 0, 0LL},
	    {2000, 2, 1, 0, 0, 0, 951868800LL},
	    {2000, 1, 29, 23, 59, 59, 951868799LL},
	    {1999, 11, 31, 12, 34, 56, 946643696LL},
	    {2024, 1, 29, 6, 7, 8, 1709186828LL},
	    {2038, 0, 19, 3, 14, 8, 2147483648LL},
	    {2100, 2, 1, 0, 0, 0, 4107542400LL},
	    {1972, 11, 31, 23, 59, 59, 94694399LL},
	};
	for (const Case &c : cases) {
		// Years are stored as offsets from 1900. The last field is left at 0 and is not compared
		// after the way back.
		TimeDate td = {c.sec, c.min, c.hour, c.mday, c.mon, c.year - 1900, 0};
		EXPECT_EQ(Common::convertTimeDateToUnixTime(td), c.unix) << c.year;
		TimeDate back = Common::convertUnixTimeToTimeDate(c.unix);
		EXPECT_EQ(back.tm_year, c.year - 1900);
		EXPECT_EQ(back.tm_mon, c.mon);
		EXPECT_EQ(back.tm_mday, c.mday);
		EXPECT_EQ(back.tm_hour, c.hour);
		EXPECT_EQ(back.tm_min, c.min);
		EXPECT_EQ(back.tm_sec, c.sec);
	}
	// Nine hours and five minutes past midnight on 1 March 2000. The hour is padded to two digits,
	// the day is not.
	EXPECT_STREQ(Common::formatUnixTimeShort(951868800LL + 9 * 3600 + 5 * 60).c_str(), "Mar 1 at 09:05");
}

TEST(TimeDate, CurrentTimeComesFromTheSystem) {
	TestSupport::LogCapture log;
	// Month 2 and year 100 stand for 1 March 2000, the same moment as in the table above.
	TimeDate td = {0, 0, 0, 1, 2, 100, 0};
	log.system().setTimeAndDate(td);
	EXPECT_EQ(Common::currentUnixTime(), 951868800LL);
}

TEST(DebugBuilder, OneMessageWhenTheLastCopyGoes) {
	TestSupport::LogCapture log;
	g_debugLevel = 2;
	{
		Common::Debug d(2);
		d << "x" << 5;
		// Both objects add to one message, which is printed only when the inner block ends and the
		// last of them is destroyed.
		Common::Debug copy = d;
		// Without spacing, "true" and "c" run together. Turning it on again adds the blank before
		// 1.5, which gives "truec 1.5 ".
		copy.nospace() << true << 'c';
		copy.space() << 1.5;
		EXPECT_TRUE(log.debugLines().empty());
	}
	EXPECT_THAT(log.debugLines(), ElementsAre("x 5 truec 1.5 \n"));
	log.clear();
	{ Common::Debug(3) << "hidden"; }
	EXPECT_TRUE(log.debugLines().empty());
}

} // namespace

TEST(Hexdump, StreamPrintsFromItsPositionAndComesBack) {
	TestSupport::LogCapture log;
	g_debugLevel = 0;
	const byte data[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
	Common::MemoryReadStream stream(data, sizeof(data));
	stream.seek(2);
	stream.hexdump(100, 4); // more than is left: only the rest
	// The addresses count from the start of the dump, not of the stream: "c" at offset 2 is listed
	// under 000000.
	EXPECT_THAT(log.debugLines(), ElementsAre("000000: 63 64 65 66   |cdef|\n"));
	EXPECT_EQ(stream.pos(), 2);
	log.clear();
	// At the end of the stream there is nothing to dump, and the position must still be 6
	// afterwards.
	stream.seek(6);
	stream.hexdump(4);
	EXPECT_TRUE(log.debugLines().empty());
	EXPECT_EQ(stream.pos(), 6);
}
