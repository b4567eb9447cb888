/*
 * Checks MD5 digests of streams against fixed vectors, against the md5sum tool and under a length
 * limit, then the chunked reading and its progress callback. md5Of wraps a string in a memory
 * stream and returns the hex digest, so the digest cases can compare text with text. The md5sum
 * case writes its input to a file under /tmp and runs the tool through a shell, so it needs a
 * POSIX host that has it.
 */
#include "common/md5.h"
#include "common/memstream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string md5Of(const std::string &text, uint32 length = 0) {
	Common::MemoryReadStream stream(reinterpret_cast<const byte *>(text.data()), (uint32)text.size());
	return Common::computeStreamMD5AsString(stream, length).c_str();
}

TEST(MD5, MatchesTheReferenceSuite) {
	// The test suite of RFC 1321, appendix A.5.
	static const struct {
		const char *text;
		const char *digest;
	} kCases[] = {
	    {"", "d41d8cd98f00b204e9800998ecf8427e"},
	    {"a", "0cc175b9c0f1b6a831c399e269772661"},
	    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
	    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
	    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
	    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
	    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
	     "57edf4a22be3c955ac49da2e2107b67a"},
	};
	for (const auto &c : kCases)
		EXPECT_EQ(md5Of(c.text), c.digest) << c.text;
}

TEST(MD5, AgreesWithMd5sumAcrossBlockAndChunkBoundaries) {
	// MD5 pads with one byte and an 8-byte length to full 64-byte blocks: 55 bytes still fit in
	// one block (55 + 1 + 8 = 64), while 56 need a second. 999 to 1001 straddle the 1000-byte read
	// chunk.
	for (size_t size : {55u, 56u, 63u, 64u, 65u, 999u, 1000u, 1001u, 4096u, 100000u}) {
		std::string data(size, '\0');
		// i * 131 alone repeats every 256 bytes; adding i >> 8 makes each such run differ, so a
		// block hashed twice or skipped changes the digest.
		for (size_t i = 0; i < size; ++i)
			data[i] = (char)(i * 131 + (i >> 8));
		char path[] = "/tmp/vantrel-md5-XXXXXX";
		const int fd = mkstemp(path);
		ASSERT_GE(fd, 0);
		ASSERT_EQ(write(fd, data.data(), data.size()), (ssize_t)data.size());
		close(fd);
		const std::string cmd = std::string("md5sum ") + path;
		FILE *p = popen(cmd.c_str(), "r");
		ASSERT_TRUE(p);
		// md5sum prints the 32 hex digits before the file name; the 33rd byte stays zero and ends
		// the string.
		char out[33] = {};
		ASSERT_EQ(fread(out, 1, 32, p), 32u);
		pclose(p);
		unlink(path);
		EXPECT_EQ(md5Of(data), out) << size;
	}
}

TEST(MD5, LengthLimitStopsAfterThePrefix) {
	const std::string text = "abcdef";
	Common::MemoryReadStream stream(reinterpret_cast<const byte *>(text.data()), 6);
	EXPECT_EQ(std::string(Common::computeStreamMD5AsString(stream, 3).c_str()), md5Of("abc"));
	EXPECT_EQ(stream.pos(), 3);
	// A stream shorter than the limit gives the digest of all its bytes.
	EXPECT_EQ(md5Of("abc", 100), md5Of("abc"));
}

struct Progress {
	std::vector<int> counts;
	bool abortFirst = false;
};

// bytesRead is the size of the latest chunk, not a running total; returning false stops the
// computation.
bool recordProgress(void *param, int bytesRead) {
	Progress *p = static_cast<Progress *>(param);
	p->counts.push_back(bytesRead);
	return !p->abortFirst;
}

TEST(MD5, ReadsInThousandByteChunksAndCanBeAborted) {
	std::vector<byte> data(2500, 0x5A);
	{
		Common::MemoryReadStream stream(data.data(), (uint32)data.size());
		Progress progress;
		byte digest[16];
		EXPECT_TRUE(Common::computeStreamMD5(stream, digest, 0, recordProgress, &progress));
		EXPECT_EQ(progress.counts, (std::vector<int>{1000, 1000, 500}));
	}
	{
		// With a limit below one chunk the read asks for exactly the limit; then the rest.
		Common::MemoryReadStream stream(data.data(), (uint32)data.size());
		Progress progress;
		byte digest[16];
		EXPECT_TRUE(Common::computeStreamMD5(stream, digest, 1200, recordProgress, &progress));
		EXPECT_EQ(progress.counts, (std::vector<int>{1000, 200}));
	}
	{
		Common::MemoryReadStream stream(data.data(), (uint32)data.size());
		Progress progress;
		progress.abortFirst = true;
		// An aborted run gives an empty string, not the digest of the bytes read so far.
		EXPECT_TRUE(Common::computeStreamMD5AsString(stream, 0, recordProgress, &progress).empty());
		EXPECT_EQ(progress.counts.size(), 1u);
	}
}

} // namespace
