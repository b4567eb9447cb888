// Opening a compressed audio file by its base name through the search path.
#include "audio/audiostream.h"

#include "common/archive.h"
#include "common/debug.h"
#include "common/path.h"
#include "common/searchman.h"
#include "decoder_helpers.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Audio::SeekableAudioStream;
using Audio::Timestamp;

// The search path reaches for the file system's archives when it is first made; these tests
// have no file system, and need none.
class NoSysArchivesSystem : public TestSupport::TestSystem {
public:
	void addSysArchivesToSearchSet(Common::SearchSet &, int) override {}
};

class OpenStreamFile : public testing::Test {
protected:
	OpenStreamFile() : _previous(g_system) { g_system = &_system; }
	~OpenStreamFile() override { g_system = _previous; }
	void SetUp() override { SearchMan.add("openstreamfile", &_files, 0, false); }
	void TearDown() override { SearchMan.remove("openstreamfile"); }

	std::unique_ptr<SeekableAudioStream> open(const char *basename) {
		return std::unique_ptr<SeekableAudioStream>(SeekableAudioStream::openStreamFile(Common::Path(basename)));
	}

	// 0.3 s of QuickTime sound at 8000 Hz, and 0.1 s of WAVE.
	const std::string _m4a = TestSupport::fixtureBytes("audio/quicktime/twos16_mono.mov");
	const std::string _wav = TestSupport::fixtureBytes("audio/decoders/pcm8.wav");
	NoSysArchivesSystem _system;
	OSystem *_previous;
	TestSupport::MemoryArchive _files;
};

TEST_F(OpenStreamFile, TakesTheFormatsInOrder) {
	_files.add("music/track1.wav", _wav);
	std::unique_ptr<SeekableAudioStream> s = open("music/track1");
	ASSERT_TRUE(s);
	EXPECT_EQ(s->getLength(), Timestamp(100, 1000));
	EXPECT_EQ(DecoderTest::readAll(*s), DecoderTest::fixtureSamples("pcm8.s16"));

	_files.add("music/track1.m4a", _m4a);
	s = open("music/track1");
	ASSERT_TRUE(s);
	EXPECT_EQ(s->getLength(), Timestamp(300, 1000));
}

TEST_F(OpenStreamFile, ARefusedFileEndsTheSearch) {
	_files.add("track2.m4a", std::string(100, 'x'));
	_files.add("track2.wav", _wav);
	TestSupport::LogCapture log;
	g_debugLevel = 1;
	EXPECT_FALSE(open("track2"));
	EXPECT_EQ(
	    log.debugLines(),
	    std::vector<std::string>{"SeekableAudioStream::openStreamFile: Could not open compressed AudioFile track2\n"});
}

TEST_F(OpenStreamFile, NoFileGivesNullAndTheDebugLine) {
	TestSupport::LogCapture log;
	g_debugLevel = 1;
	EXPECT_FALSE(open("cd/track3"));
	EXPECT_EQ(log.debugLines(),
	          std::vector<std::string>{
	              "SeekableAudioStream::openStreamFile: Could not open compressed AudioFile cd/track3\n"});
	// Not printed below its level.
	log.clear();
	g_debugLevel = 0;
	EXPECT_FALSE(open("cd/track3"));
	EXPECT_TRUE(log.debugLines().empty());
}

} // namespace
