#include "common/formats/unicode-bidi.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Common::BidiText;
using TestSupport::LogCapture;

TEST(BidiTextTest, VisualTextIsTheLogicalTextAndPositionsMapToThemselves) {
	LogCapture log;
	const Common::U32String texts[] = {
	    Common::U32String(""), Common::U32String("plain text"),
	    Common::U32String("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc", Common::kUtf8), // Hebrew and Latin
	};
	for (const Common::U32String &text : texts) {
		BidiText bidi(text, 1);
		EXPECT_EQ(bidi.visual(), text);
		EXPECT_EQ(bidi.logical(), text);
		EXPECT_EQ(bidi.paragraphDirection(), 0u); // the direction argument has no effect
		for (uint32 pos : {0u, 1u, text.size(), text.size() + 5, 0xFFFFFFFFu}) {
			EXPECT_EQ(bidi.getVisualPosition(pos), pos);
			EXPECT_EQ(bidi.getLogicalPosition(pos), pos);
		}
	}
}

TEST(BidiTextTest, FromBytesInACodePage) {
	LogCapture log;
	// "shalom" in Windows-1255.
	const Common::String bytes("\xF9\xEC\xE5\xED");
	uint32 dir = 7;
	BidiText bidi(bytes, Common::kWindows1255, &dir);
	EXPECT_EQ(dir, 7u); // carried through
	EXPECT_EQ(bidi.visual(), bytes.decode(Common::kWindows1255));
	// The logical text is the bytes read as UTF-8 (invalid here), as the holder keeps it.
	EXPECT_EQ(bidi.logical(), bytes.decode(Common::kUtf8));
}

TEST(BidiTextTest, ByteConversionsReencode) {
	LogCapture log;
	const Common::String hebrew("\xF9\xEC\xE5\xED \xE0");
	EXPECT_EQ(Common::toVisualOrder(hebrew, Common::kWindows1255), hebrew);
	EXPECT_EQ(Common::toVisualOrderByLines("one\n\xF9\xEC\n\nlast", Common::kWindows1255), "one\n\xF9\xEC\n\nlast");
	// What the code page cannot hold comes back as it would from any encode.
	const Common::String undefined("a\xFF");
	EXPECT_EQ(Common::toVisualOrder(undefined, Common::kWindows1255),
	          undefined.decode(Common::kWindows1255).encode(Common::kWindows1255));
	EXPECT_EQ(Common::toVisualOrder("\xC3\xA9", Common::kUtf8), "\xC3\xA9");

	// By language: Hebrew through Windows-1255, Persian through Windows-1256, others untouched.
	EXPECT_EQ(Common::toVisualOrderForLanguage(undefined, Common::kLangArabic), undefined);
	EXPECT_EQ(Common::toVisualOrderForLanguage(hebrew, Common::kLangHebrew), hebrew);
	EXPECT_EQ(Common::toVisualOrderForLanguage(undefined, Common::kLangHebrew),
	          Common::toVisualOrder(undefined, Common::kWindows1255));
	EXPECT_EQ(Common::toVisualOrderForLanguage(undefined, Common::kLangPersian),
	          Common::toVisualOrder(undefined, Common::kWindows1256));
}

TEST(BidiTextTest, WarnsOnceAProcess) {
	// A fresh process, so that no earlier holder has used up the warning.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
	    {
		    LogCapture log;
		    BidiText first(Common::U32String("a"));
		    BidiText second(Common::String("b"), Common::kUtf8, nullptr);
		    Common::toVisualOrder("c", Common::kUtf8);
		    const bool once =
		        log.warnings() == std::vector<std::string>{"initWithU32String: Fribidi not available, will use input "
		                                                   "strings as fallback."};
		    exit(once ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "");
}

} // namespace
