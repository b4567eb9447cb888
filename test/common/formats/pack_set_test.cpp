/*
 * Checks in which order a search set filled by Common::generateZipSet asks its packs for a member.
 * The first test writes small ZIP files into a temporary directory and points a config key at it;
 * each valid pack holds the same member name, so the text read back tells which pack answered.
 */
#include "common/formats/pack-set.h"

#include "common/compression/crc32.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "support/fs_test_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string le16(uint16 v) {
	return std::string{(char)v, (char)(v >> 8)};
}
std::string le32(uint32 v) {
	return le16((uint16)v) + le16((uint16)(v >> 16));
}

// A ZIP file of one stored member.
std::string storedZip(const std::string &name, const std::string &data) {
	uint32 crc = Common::CRC32::crc(data.data(), data.size());
	// A stored member is not compressed, so its length serves as both sizes. Both headers hold
	// these fields in this order, hence one shared string.
	std::string sizes = le32(crc) + le32((uint32)data.size()) + le32((uint32)data.size()) + le16((uint16)name.size());
	std::string local = le32(0x04034b50) + le16(10) + le16(0) + le16(0) + le32(0) + sizes + le16(0) + name + data;
	std::string central = le32(0x02014b50) + le16(10) + le16(10) + le16(0) + le16(0) + le32(0) + sizes + le16(0) +
	                      le16(0) + le16(0) + le16(0) + le32(0) + le32(0) + name;
	// The directory starts where the local part ends: for "which.txt" holding "two", at 30 + 9 + 3
	// = 42.
	std::string end = le32(0x06054b50) + le16(0) + le16(0) + le16(1) + le16(1) + le32((uint32)central.size()) +
	                  le32((uint32)local.size()) + le16(0);
	return local + central + end;
}

std::string member(Common::SearchSet &set, const char *name) {
	std::unique_ptr<Common::SeekableReadStream> s(set.createReadStreamForMember(Common::Path(name)));
	if (!s)
		return "<null>";
	std::string out((size_t)s->size(), '\0');
	out.resize(s->read(&out[0], (uint32)out.size()));
	return out;
}

TEST(PackSet, GreatestPackNameIsAskedFirstThenTheDefault) {
	TestSupport::DebugLevelGuard keepLevel;
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	dir.file("gui-icons.dat", storedZip("which.txt", "default"));
	dir.file("gui-icons-1.dat", storedZip("which.txt", "one"));
	dir.file("gui-icons-2.dat", storedZip("which.txt", "two"));
	// Has the greatest name that fits the pattern, but being no ZIP it must neither fail the call
	// nor hide "two".
	dir.file("gui-icons-3.dat", "not a zip");
	ConfMan.setPath("iconspath", TestSupport::pathOf(dir.root()));
	g_debugLevel = 2;
	Common::SearchSet set;
	EXPECT_TRUE(Common::generateZipSet(set, "gui-icons.dat", "gui-icons*.dat", "iconspath"));
	EXPECT_EQ("two", member(set, "which.txt"));
	// Taking out the pack that just answered uncovers the next one in line.
	set.remove("gui-icons-2.dat");
	EXPECT_EQ("one", member(set, "which.txt"));
	set.remove("gui-icons-1.dat");
	EXPECT_EQ("default", member(set, "which.txt"));
	// This matcher ignores order and allows further lines; the reads above prove the order.
	EXPECT_THAT(log.debugLines(), testing::IsSupersetOf({"generateZipSet: Loaded pack file: gui-icons-2.dat\n",
	                                                     "generateZipSet: Loaded pack file: gui-icons-1.dat\n",
	                                                     "generateZipSet: Loaded pack file: gui-icons.dat\n"}));
	ConfMan.removeKey("iconspath", Common::ConfigManager::kApplicationDomain);
}

TEST(PackSet, MissingDefaultPackWarns) {
	TestSupport::FsLogCapture log;
	Common::SearchSet set;
	EXPECT_FALSE(Common::generateZipSet(set, "no-such-pack.dat", "no-such-pack*.dat", "nopackspath"));
	EXPECT_THAT(log.warnings(), testing::ElementsAre("generateZipSet: Could not find 'no-such-pack.dat'"));
}

} // namespace
