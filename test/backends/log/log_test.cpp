/*
 * Drives the log writer with streams that write into strings the tests keep, then splits the text
 * into lines and compares them. The writer owns a stream from open() on and deletes it when it is
 * closed or opened again. Its time comes from the captured system object, which gives the fixed
 * stamp in kStamp.
 */
#include "backends/log/log.h"
#include "support/log_capture.h"

#include "common/stream.h"
#include "common/version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

using testing::ElementsAre;
using testing::StartsWith;

namespace {

// Collects what is written into a text the test keeps; notes when it is deleted.
class TextStream : public Common::WriteStream {
public:
	// Both references have to outlive the stream. Setting the flag here lets a test declare it
	// without a value.
	TextStream(std::string &text, bool &deleted) : _text(text), _deleted(deleted) { _deleted = false; }
	~TextStream() override { _deleted = true; }
	uint32 write(const void *data, uint32 size) override {
		_text.append(static_cast<const char *>(data), size);
		return size;
	}
	int64 pos() const override { return (int64)_text.size(); }

private:
	std::string &_text;
	bool &_deleted;
};

std::vector<std::string> linesOf(const std::string &text) {
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

const char kStamp[] = "[2021-01-02 03:04:05] ";

TEST(LogFile, StampsEveryLineBetweenTheBannerAndTheClosingLine) {
	TestSupport::LogCapture capture;
	std::string text;
	bool deleted;
	Backends::Log::Log log(&capture.system());
	log.open(new TextStream(text, deleted));
	log.print("a\nb");
	// The b of the call before has not ended its line, so c continues it without a second stamp,
	// giving bc.
	log.print("c\n");
	log.print("plain\n", false);
	log.close();
	EXPECT_TRUE(deleted);
	const std::string s = kStamp;
	EXPECT_THAT(linesOf(text),
	            ElementsAre(s + Common::fullVersion().c_str(), s + "RGB SDL2 OpenGL (with shaders) ",
	                        s + "--- Log opened.", s + "a", s + "bc", "plain", s + "--- Log closed successfully."));
	// The version that "--version" prints, the one the project's version names.
	EXPECT_THAT(Common::fullVersion().c_str(), StartsWith("Vantrel 2026.4.0"));
}

TEST(LogFile, ReopeningClosesTheOldFileAndANullStreamLeavesTheWriterClosed) {
	TestSupport::LogCapture capture;
	std::string first, second;
	bool firstDeleted, secondDeleted;
	Backends::Log::Log log(&capture.system());
	log.open(new TextStream(first, firstDeleted));
	log.open(new TextStream(second, secondDeleted));
	EXPECT_TRUE(firstDeleted);
	EXPECT_EQ(linesOf(first).back(), std::string(kStamp) + "--- Log closed successfully.");
	// Closes the second file and opens none, so the print and the close that follow have to do
	// nothing.
	log.open(nullptr);
	EXPECT_TRUE(secondDeleted);
	log.print("dropped\n");
	log.close();
	EXPECT_EQ(second.find("dropped"), std::string::npos);
}

TEST(LogFile, LinesFromSeveralThreadsStayWhole) {
	TestSupport::LogCapture capture;
	std::string text;
	bool deleted;
	Backends::Log::Log log(&capture.system());
	log.open(new TextStream(text, deleted));
	const int kLines = 500;
	auto writer = [&log](char c) {
		const std::string line = std::string(40, c) + "\n";
		for (int i = 0; i < kLines; ++i)
			log.print(line.c_str());
	};
	std::thread audio(writer, 'a'), timer(writer, 't');
	writer('m');
	audio.join();
	timer.join();
	log.close();
	int whole = 0;
	for (const std::string &line : linesOf(text)) {
		// A whole line is the 22 characters of the stamp and 40 equal letters. The size is tested
		// first because line[22] need not exist in a shorter one; the banner and closing lines are
		// not counted.
		if (line.size() == 22 + 40 && line.compare(22, 40, std::string(40, line[22])) == 0)
			++whole;
	}
	EXPECT_EQ(whole, 3 * kLines);
}

} // namespace
