/*
 * Checks that the tokenizer hands out the text between delimiters, with a run of them counted as
 * one separator, both token by token and through split(), for 8-bit and 32-bit strings.
 */
#include "common/tokenizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Common::String;

namespace {

TEST(StringTokenizer, RunsOfDelimitersAreOneSeparator) {
	Common::StringTokenizer t("  a  b ");
	EXPECT_STREQ(t.nextToken().c_str(), "a");
	EXPECT_STREQ(t.delimitersAtTokenBegin().c_str(), "  ");
	EXPECT_STREQ(t.delimitersAtTokenEnd().c_str(), "  ");
	EXPECT_FALSE(t.empty());
	EXPECT_STREQ(t.nextToken().c_str(), "b");
	// The trailing blank does not announce another token: empty() is already true, and one more
	// nextToken() gives an empty string.
	EXPECT_TRUE(t.empty());
	EXPECT_STREQ(t.nextToken().c_str(), "");
	EXPECT_TRUE(t.empty());
	t.reset();
	EXPECT_STREQ(t.delimitersAtTokenBegin().c_str(), "");
	Common::StringArray parts = Common::StringTokenizer("  a  b ").split();
	ASSERT_EQ(parts.size(), 2u);
	EXPECT_STREQ(parts[0].c_str(), "a");
	EXPECT_STREQ(parts[1].c_str(), "b");
	EXPECT_EQ(Common::StringTokenizer("").split().size(), 0u);
}

TEST(StringTokenizer, AnyDelimiterOfTheSet) {
	Common::StringArray parts = Common::StringTokenizer("k=v;;x", "=;").split();
	// The two semicolons in a row leave no empty part between them, so "x" is part 2.
	ASSERT_EQ(parts.size(), 3u);
	EXPECT_STREQ(parts[2].c_str(), "x");
	Common::U32StringTokenizer u(Common::U32String(U"\u00e9 \u00e8"));
	EXPECT_EQ(u.nextToken(), Common::U32String(U"\u00e9"));
	EXPECT_EQ(u.nextToken(), Common::U32String(U"\u00e8"));
	EXPECT_TRUE(u.empty());
}

} // namespace
