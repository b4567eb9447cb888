// The installers are written by support/clickteam_writer.h after the format's layout:
// no tool on Debian produces Clickteam installers or patches.
#include "common/formats/clickteam.h"
#include "common/memstream.h"

#include "support/archive_contents.h"
#include "support/clickteam_writer.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"
#include "support/stream_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using Common::ClickteamInstaller;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using TestSupport::ClickteamWriter;
using TestSupport::MemoryArchive;

namespace {

// The copy is handed to the stream, which disposes of it. The extra byte keeps the allocation from
// being zero bytes long when the string is empty.
Common::SeekableReadStream *streamOf(const std::string &bytes) {
	byte *copy = (byte *)malloc(bytes.size() + 1);
	memcpy(copy, bytes.data(), bytes.size());
	return new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES);
}

// Opens an installer held in memory. By default there is no reference archive, references are not
// checked at opening, and missing ones would be skipped.
ClickteamInstaller *openBytes(const std::string &bytes, Common::Archive *reference = nullptr,
                              bool checkReferences = false, bool skipMissing = true) {
	Common::SeekableReadStream *s = streamOf(bytes);
	ClickteamInstaller *inst =
	    ClickteamInstaller::open(s, checkReferences, skipMissing, reference, DisposeAfterUse::YES);
	// The installer takes over the stream only when opening succeeds; after a null result it still
	// belongs to the caller.
	if (!inst)
		delete s;
	return inst;
}

// Repeatable filler bytes: the same size and seed give the same string, so a test can build its
// expected data again instead of keeping it. The unsigned arithmetic wraps at 32 bits by design,
// and bits 16 to 23 of each state become one byte.
std::string pattern(size_t n, uint32 seed) {
	std::string s(n, '\0');
	for (size_t i = 0; i < n; ++i) {
		seed = seed * 1103515245u + 12345u;
		s[i] = (char)(seed >> 16);
	}
	return s;
}

ClickteamWriter::File file(const std::string &name, const std::string &contents) {
	ClickteamWriter::File f;
	f.name = name;
	f.contents = contents;
	return f;
}

} // namespace

TEST(Clickteam, ChecksumIsRotateAndAdd) {
	// For each little-endian 32-bit word the sum is rotated left by one bit and the word is added;
	// the odd byte at the end counts as one more step. From 0 the sums are 1, then 2 + 2 = 4, then
	// 8 + 3 = 11.
	EXPECT_EQ(ClickteamInstaller::checksum(0, (const byte *)"\x01\0\0\0\x02\0\0\0\x03", 9), ((1u << 1) + 2) * 2 + 3);
	// The top bit has to come back in at the bottom: a plain shift would give 0 here, not 1.
	EXPECT_EQ(ClickteamInstaller::checksum(0x80000000u, (const byte *)"\0\0\0\0", 4), 1u);
	// Pieces of 4096 give the same as the whole.
	const std::string data = pattern(10000, 7);
	// 4096 is a multiple of the four-byte word, so no word is split between two calls and the
	// running sum can be passed on as the next start value. The pieces here are 4096, 4096 and
	// 1808 bytes.
	uint32 pieces = 0;
	for (size_t i = 0; i < data.size(); i += 4096)
		pieces = ClickteamInstaller::checksum(pieces, (const byte *)data.data() + i,
		                                      (uint32)std::min<size_t>(4096, data.size() - i));
	EXPECT_EQ(pieces, ClickteamInstaller::checksum(0, (const byte *)data.data(), (uint32)data.size()));
	// The writer has its own checksum function, which has to agree with the reader's, or the
	// stored checksums in the other tests would not match.
	EXPECT_EQ(pieces, ClickteamWriter::checksum(0, data));
}

TEST(Clickteam, ListsAndExtractsTheFirstForm) {
	for (bool compressedList : {false, true}) {
		SCOPED_TRACE(compressedList);
		ClickteamWriter w;
		w.compressFileList = compressedList;
		// dup.txt and DUP.TXT are the same name to the reader, since case is ignored. The later
		// entry replaces the earlier one, so the list shows DUP.TXT and either spelling gives
		// "second".
		w.files = {file("readme.txt", "Read me first.\n"), file("big.dat", pattern(70000, 1)), file("dup.txt", "first"),
		           file("DUP.TXT", "second"), file("empty", "")};
		ClickteamWriter::File uninstall = file("UNINSTAL.EXE", "not checked");
		// A stored checksum of 0 does not match these contents, yet the member must still be
		// readable: the uninstaller's name is exempt. The next test shows that other names are
		// not.
		uninstall.storedChecksum = 0;
		w.files.push_back(uninstall);
		std::unique_ptr<ClickteamInstaller> inst(openBytes(w.bytes()));
		ASSERT_TRUE(inst);
		EXPECT_THAT(TestSupport::memberNames(*inst),
		            UnorderedElementsAre("readme.txt", "big.dat", "DUP.TXT", "empty", "UNINSTAL.EXE"));
		EXPECT_EQ(TestSupport::memberBytes(*inst, "README.TXT"), "Read me first.\n");
		EXPECT_EQ(TestSupport::memberBytes(*inst, "big.dat"), pattern(70000, 1));
		EXPECT_EQ(TestSupport::memberBytes(*inst, "dup.txt"), "second");
		EXPECT_EQ(TestSupport::memberBytes(*inst, "empty"), "");
		EXPECT_EQ(TestSupport::memberBytes(*inst, "uninstal.exe"), "not checked");
		// "<null>" is the helper's result for a member that gives no stream, which keeps it
		// distinct from the empty string of an existing empty file.
		EXPECT_EQ(TestSupport::memberBytes(*inst, "absent"), "<null>");
		EXPECT_EQ(inst->getMember(Common::Path("absent")), nullptr);
		ASSERT_TRUE(inst->getTag(0x1237));
		// The contents are read as a C string, up to the first zero byte.
		EXPECT_EQ(std::string((const char *)inst->getTag(0x1237)->contents), "Setup text");
		EXPECT_FALSE(inst->getTag(0x4242));
	}
}

TEST(Clickteam, ChecksumMismatchMakesTheMemberMissing) {
	ClickteamWriter w;
	w.files = {file("good.txt", "good"), file("bad.txt", "bad")};
	// The stored value is the real checksum combined by exclusive or with the checksum of the
	// header, so 0x1234 makes the reader expect 0x1234 ^ hc, which "bad" does not have.
	w.files[1].storedChecksum = 0x1234;
	ClickteamWriter::File zero = file("other.exe", "zero is checked here");
	zero.storedChecksum = 0;
	w.files.push_back(zero);
	TestSupport::LogCapture log;
	std::unique_ptr<ClickteamInstaller> inst(openBytes(w.bytes()));
	ASSERT_TRUE(inst);
	EXPECT_EQ(TestSupport::memberBytes(*inst, "good.txt"), "good");
	EXPECT_EQ(TestSupport::memberBytes(*inst, "bad.txt"), "<null>");
	EXPECT_EQ(TestSupport::memberBytes(*inst, "other.exe"), "<null>");
	const uint32 hc = w.headerChecksum();
	const uint32 actual = ClickteamWriter::checksum(0, "bad");
	// other.exe is refused as well, so its warning may stand beside this one. The last value in
	// the message, actual ^ hc, is what the file would have had to store for "bad" to be accepted.
	EXPECT_THAT(log.warnings(),
	            Contains(Common::String::format("CRC mismatch for bad.txt: expected=%08x (obfuscated %08x), "
	                                            "actual=%08x (back %08x)",
	                                            0x1234 ^ hc, 0x1234, actual, actual ^ hc)
	                         .c_str()));
	// Missing once, missing for good.
	EXPECT_EQ(TestSupport::memberBytes(*inst, "bad.txt"), "<null>");
}

TEST(Clickteam, RebuildsPatchesFromTheReference) {
	const std::string oldFile = pattern(100000, 3);
	// Every distance form: short, negative short, medium both ways, long both ways, 32-bit.
	ClickteamWriter::Delta delta;
	std::string expected;
	// Adds a copy to the delta and the same bytes to the expected result, so the two cannot drift
	// apart. The numbers beside the calls are distances from the end of the previous copy: after
	// copy(0, 10) the position is 10, so copy(20, 2) is +10 and leaves it at 22, and copy(2, 5) is
	// -20.
	auto copy = [&](uint32 pos, uint32 len, bool wide = false) {
		delta.copy(pos, len, wide);
		expected += oldFile.substr(pos, len);
	};
	// A literal does not move the position in the old file: the copy after it counts from 7, where
	// the last copy ended, and 5000 - 7 = 4993.
	auto lit = [&](const std::string &s) {
		delta.literal(s);
		expected += s;
	};
	copy(0, 10); // +0
	copy(20, 2); // +10
	copy(2, 5);  // -20
	lit("new bytes in the middle, more than thirty-two of them");
	copy(5000, 300); // +4993
	copy(1000, 129); // -4300
	copy(60000, 40); // +58871
	copy(100, 128);  // -59940
	// These 1000 bytes run exactly to the end of the 100000-byte old file.
	copy(99000, 1000, true);
	copy(7, 3);
	ClickteamWriter w;
	w.secondForm = true;
	ClickteamWriter::File patch = file("GAME.DAT", expected);
	patch.patch = true;
	// This entry comes first but does not describe the file in the reference archive. The reader
	// has to pick the entry that matches; this one, with its empty delta, would produce nothing.
	patch.references.push_back({pattern(500, 9), ClickteamWriter::Delta()}); // another version
	patch.references.push_back({oldFile, delta});
	for (bool compressed : {false, true}) {
		SCOPED_TRACE(compressed);
		// Set before patch is copied into w.files, since a later change would not reach the copy
		// the writer uses.
		patch.compressBlocks = compressed;
		w.files = {file("plain.txt", "complete file"), patch};
		// Declared before the installer and so destroyed after it, because the installer reads the
		// old file from here.
		MemoryArchive reference;
		reference.add("game.dat", oldFile);
		std::unique_ptr<ClickteamInstaller> inst(openBytes(w.bytes(), &reference, true, false));
		ASSERT_TRUE(inst);
		EXPECT_THAT(TestSupport::memberNames(*inst), UnorderedElementsAre("plain.txt", "GAME.DAT"));
		EXPECT_EQ(TestSupport::memberBytes(*inst, "plain.txt"), "complete file");
		EXPECT_EQ(TestSupport::memberBytes(*inst, "game.dat"), expected);
	}
}

TEST(Clickteam, PatchWhoseReferenceIsAlreadyTheTarget) {
	ClickteamWriter w;
	w.secondForm = true;
	ClickteamWriter::File patch = file("data.bin", "the new version");
	patch.patch = true;
	// The reference archive holds the 15-byte target, not this 16-byte old version. The installer
	// must accept that even with checking on and hand out the file as it is; applying the delta
	// would give "x".
	patch.references.push_back({"the old version!", ClickteamWriter::Delta().literal("x")});
	w.files = {patch};
	MemoryArchive reference;
	reference.add("data.bin", "the new version");
	std::unique_ptr<ClickteamInstaller> inst(openBytes(w.bytes(), &reference, true, false));
	ASSERT_TRUE(inst);
	EXPECT_EQ(TestSupport::memberBytes(*inst, "data.bin"), "the new version");
}

TEST(Clickteam, PatchesWithoutTheirReference) {
	ClickteamWriter w;
	w.secondForm = true;
	ClickteamWriter::File patch = file("data.bin", "new");
	patch.patch = true;
	patch.references.push_back({"old", ClickteamWriter::Delta().literal("new")});
	// A patch after a complete file of its name is skipped; a complete file after a patch wins.
	w.files = {patch, file("other.bin", "other")};
	const std::string bytes = w.bytes();

	// No reference archive: listed as present but never handed out.
	std::unique_ptr<ClickteamInstaller> inst(openBytes(bytes));
	ASSERT_TRUE(inst);
	EXPECT_TRUE(inst->hasFile(Common::Path("data.bin")));
	// hasFile() and getMember() differ on purpose here: the name is known to the installer, but
	// without the old file there is nothing to build the member from.
	EXPECT_EQ(inst->getMember(Common::Path("data.bin")), nullptr);
	EXPECT_THAT(TestSupport::memberNames(*inst), ElementsAre("other.bin"));
	EXPECT_EQ(TestSupport::memberBytes(*inst, "data.bin"), "<null>");

	MemoryArchive empty, wrong;
	wrong.add("data.bin", "not the old one");
	{
		// Checked: missing references are skipped or refuse the installer; wrong ones refuse it.
		std::unique_ptr<ClickteamInstaller> skipped(openBytes(bytes, &empty, true, true));
		ASSERT_TRUE(skipped);
		EXPECT_THAT(TestSupport::memberNames(*skipped), ElementsAre("other.bin"));
		// With skipMissing off a single absent reference refuses the whole installer, including
		// other.bin, which needs none.
		EXPECT_EQ(openBytes(bytes, &empty, true, false), nullptr);
		// skipMissing covers absent references, not different ones, so a file with the wrong
		// contents is still refused.
		EXPECT_EQ(openBytes(bytes, &wrong, true, true), nullptr);
	}
	{
		// Unchecked: the wrong reference shows when the member is read.
		TestSupport::LogCapture log;
		std::unique_ptr<ClickteamInstaller> unchecked(openBytes(bytes, &wrong, false, true));
		ASSERT_TRUE(unchecked);
		EXPECT_EQ(TestSupport::memberBytes(*unchecked, "data.bin"), "<null>");
		std::unique_ptr<ClickteamInstaller> gone(openBytes(bytes, &empty, false, true));
		EXPECT_EQ(TestSupport::memberBytes(*gone, "data.bin"), "<null>");
		// The size in the first warning is that of the reference found, "not the old one" with 15
		// bytes, not that of the 3-byte target.
		EXPECT_THAT(log.warnings(), ElementsAre("Couldn't find matching patch entry for file data.bin size 15",
		                                        "Couldn't open reference file for data.bin. Skipping"));
	}

	// Both orders are tried, because the complete file has to win whether it comes before or after
	// the patch. The empty reference archive could not supply the patch anyway.
	w.files = {file("data.bin", "complete"), patch};
	std::unique_ptr<ClickteamInstaller> first(openBytes(w.bytes(), &empty));
	EXPECT_EQ(TestSupport::memberBytes(*first, "data.bin"), "complete");
	w.files = {patch, file("data.bin", "complete")};
	std::unique_ptr<ClickteamInstaller> second(openBytes(w.bytes(), &empty));
	EXPECT_EQ(TestSupport::memberBytes(*second, "data.bin"), "complete");
}

TEST(Clickteam, RefusesUnknownPatchBlockCodecs) {
	ClickteamWriter w;
	w.secondForm = true;
	ClickteamWriter::File patch = file("data.bin", "new");
	patch.patch = true;
	patch.references.push_back({"old", ClickteamWriter::Delta().literal("new")});
	patch.blockFlagsOverride = 4; // a 32-bit compressed size without compression
	w.files = {patch};
	MemoryArchive reference;
	reference.add("data.bin", "old");
	TestSupport::LogCapture log;
	// Opening succeeds although the block is bad: its flags come to light when the member is read,
	// and the member is then missing.
	std::unique_ptr<ClickteamInstaller> inst(openBytes(w.bytes(), &reference));
	ASSERT_TRUE(inst);
	EXPECT_EQ(TestSupport::memberBytes(*inst, "data.bin"), "<null>");
	EXPECT_THAT(log.warnings(), ElementsAre("Unknown block codec 4"));
}

TEST(Clickteam, FindsMarkersOnlyWhereItShould) {
	ClickteamWriter w;
	w.files = {file("a.txt", "a")};
	// Beyond the first 90112 bytes the markers are not looked for.
	w.stub = std::string(90112, 'x');
	// The stub stands in front of the installer data, so this one pushes the markers just past the
	// searched range.
	EXPECT_EQ(openBytes(w.bytes()), nullptr);
	// A header end before any header start is ignored.
	w.stub = "MZ wwINSE early ";
	// Member checksums depend on the header checksum. If the early marker were taken as the
	// header's end, a.txt would fail its check and read as "<null>".
	std::unique_ptr<ClickteamInstaller> inst(openBytes(w.bytes()));
	ASSERT_TRUE(inst);
	EXPECT_EQ(TestSupport::memberBytes(*inst, "a.txt"), "a"); // the checksum is the real region's
	// No markers at all.
	EXPECT_EQ(openBytes(std::string(4000, 'x')), nullptr);
	EXPECT_EQ(openBytes("wwgT\x29\x48"
	                    "short"),
	          nullptr);
}

TEST(Clickteam, RefusesDamagedBlockLists) {
	ClickteamWriter w;
	w.files = {file("a.txt", "a")};
	const std::string good = w.bytes();
	// Tag numbers are stored low byte first, so these two bytes are tag 0x123A, the file list. 7F
	// 7F below is the tag that ends the block list.
	const size_t list = good.find(std::string("\x3A\x12", 2));
	const size_t end = good.find(std::string("\x7F\x7F", 2));
	ASSERT_NE(list, std::string::npos);

	std::string zeroSize = good;
	// A tag starts with a two-byte number and two bytes of flags, so its four-byte size is at
	// offset 4.
	zeroSize.replace(list + 4, 4, std::string(4, '\0'));
	std::string cut = good.substr(0, end);
	std::string zeroValue = good;
	// The tag header takes eight bytes, so offset 12 is the second 32-bit value of the end tag's
	// contents.
	zeroValue.replace(end + 12, 4, std::string(4, '\0'));
	// Puts a file list of just three bytes in place of the real one and keeps everything from the
	// end tag on.
	std::string shortList = good.substr(0, list) + ClickteamWriter::tag(0x123A, "abc", false) + good.substr(end);
	for (const std::string &bad : {zeroSize, cut, zeroValue, shortList, good.substr(0, 22)})
		EXPECT_EQ(openBytes(bad), nullptr);

	// A compressed tag of 3 bytes is skipped quietly; one that does not decode, with a warning.
	TestSupport::LogCapture log;
	// The explicit length is needed because the data contains zero bytes: without it the string
	// would be empty. The fields are tag 0x2000, flags 1 for compressed, size 3, and then the
	// three bytes.
	std::string threeBytes = std::string("\x00\x20\x01\x00\x03\x00\x00\x00xyz", 11);
	// Tag 0x2001 is also marked compressed. Its size of 7 covers the last seven bytes, which pass
	// the length check but do not decode.
	std::string broken = std::string("\x01\x20\x01\x00\x07\x00\x00\x00\x0a\x00\x00\x00\x3d\x06\x00", 15);
	// Both tags go in just before the file list, so the reader has to step over them by their
	// sizes to reach it. That a.txt still opens shows that a bad tag does not spoil the ones
	// behind it.
	std::string withTags = good.substr(0, list) + threeBytes + broken + good.substr(list);
	std::unique_ptr<ClickteamInstaller> inst(openBytes(withTags));
	ASSERT_TRUE(inst);
	EXPECT_EQ(TestSupport::memberBytes(*inst, "a.txt"), "a");
	EXPECT_FALSE(inst->getTag(0x2000));
	EXPECT_THAT(log.warnings(), Contains("Decompression error for tag 0x2001"));
}

TEST(Clickteam, NamesStayInsideTheirFolder) {
	ClickteamWriter w;
	w.files = {file("..", "x"), file("../evil.txt", "x"), file("good.txt", "good")};
	TestSupport::LogCapture log;
	std::unique_ptr<ClickteamInstaller> inst(openBytes(w.bytes()));
	ASSERT_TRUE(inst);
	EXPECT_THAT(TestSupport::memberNames(*inst), ElementsAre("good.txt"));
	// One warning for each refused name, ".." and "../evil.txt"; the remaining file stays
	// available.
	EXPECT_EQ(log.warnings().size(), 2u);
}

TEST(Clickteam, OpensFromAMember) {
	ClickteamWriter w;
	w.files = {file("inside.txt", "inside")};
	// Declared before the installer so that it outlives it, as the installer's data comes from a
	// member of this archive.
	MemoryArchive outer;
	outer.add("setup.exe", w.bytes());
	outer.add("notes.txt", "no installer");
	std::unique_ptr<ClickteamInstaller> inst(
	    ClickteamInstaller::openFromMember(*outer.getMember(Common::Path("setup.exe"))));
	ASSERT_TRUE(inst);
	EXPECT_EQ(TestSupport::memberBytes(*inst, "inside.txt"), "inside");
	EXPECT_EQ(ClickteamInstaller::openFromMember(*outer.getMember(Common::Path("notes.txt"))), nullptr);
}

TEST(Clickteam, PatchThatGivesLessThanItsSizeIsMissing) {
	ClickteamWriter w;
	w.secondForm = true;
	ClickteamWriter::File patch = file("data.bin", "eight by");
	patch.patch = true;
	// The file is declared with the 8 bytes of "eight by", but the delta yields 5. The shortfall
	// is found while reading, so the installer opens and the member is refused rather than
	// returned cut short.
	patch.references.push_back({"old", ClickteamWriter::Delta().literal("eight")});
	w.files = {patch};
	MemoryArchive reference;
	reference.add("data.bin", "old");
	TestSupport::LogCapture log;
	std::unique_ptr<ClickteamInstaller> inst(openBytes(w.bytes(), &reference));
	ASSERT_TRUE(inst);
	EXPECT_EQ(TestSupport::memberBytes(*inst, "data.bin"), "<null>");
	EXPECT_THAT(log.warnings(), ElementsAre("Decompression error"));
}
