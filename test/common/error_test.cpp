/*
 * Checks the text an error gives for its code, with and without a detail string, in both the plain
 * and the translated form.
 */
#include "common/error.h"

#include "backends/fs/temp_tree.h"

#include <gtest/gtest.h>

namespace {

TEST(Error, DescriptionsOfCodesWithAndWithoutDetail) {
	TestSupport::FsLogCapture fs; // the translation manager looks for its file
	// Codes are plain integers so that 99 and -1, which have no text of their own, can be tried;
	// both must give the unknown-error text.
	static const struct {
		int code;
		const char *detail;
		const char *want;
	} kCases[] = {
	    {0, "", "No error"},
	    {1, "", "Game data not found"},
	    {11, "disk full", "Reading data failed (disk full)"},
	    {13, "", "Could not find suitable engine plugin"},
	    {14, "target 'x'", "Could not find suitable engine plugin (target 'x')"},
	    {15, "", "Engine plugin does not support saved games"},
	    {16, "", "User canceled"},
	    {99, "", "Unknown error"},
	    {-1, "", "Unknown error"},
	};
	for (const auto &c : kCases) {
		const Common::Error e((Common::ErrorCode)c.code, c.detail);
		// A detail is added in parentheses after the text; an empty one adds nothing, not even the
		// parentheses.
		EXPECT_EQ(e.getDesc(), c.want) << c.code;
		// Without a translation the GUI text is the English one.
		EXPECT_EQ(e.getTranslatedDesc().encode(), c.want) << c.code;
	}
	EXPECT_EQ(Common::Error(Common::kReadingFailed).getDesc(), "Reading data failed");
}

} // namespace
