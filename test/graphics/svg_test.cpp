// SVG images rendered into surfaces: the fit into the requested size, the pixel layout, empty
// and bad documents, references outside the document, a helper killed amid a batch, and the
// theme icons against rsvg-convert.
#include "graphics/svg.h"

#include "common/memstream.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"
#include "support/test_streams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Graphics;
using ::testing::ElementsAre;

namespace {

struct Rgba {
	int r, g, b, a;
};

// Reads the four bytes in memory order, not through the pixel format, so the byte layout itself is
// tested. The surface must have 4 bytes per pixel.
Rgba pixelAt(const ManagedSurface &s, int x, int y) {
	const byte *p = (const byte *)s.getBasePtr(x, y);
	return {p[0], p[1], p[2], p[3]};
}

// The document rendered from a stream over exactly its bytes (no terminating zero).
struct Rendered {
	// Members are built in the order they are declared: the stream needs the bytes, and the bitmap
	// reads the stream while it is being constructed. Reordering them would use a member before it
	// exists.
	std::string bytes;
	TestSupport::CountingReadStream stream;
	SVGBitmap bitmap;
	Rendered(const std::string &svg, int w, int h) : bytes(svg), stream(bytes), bitmap(&stream, w, h) {}
};

const char *const kWideRed = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
                             "<rect width='100' height='50' fill='#ff0000'/></svg>";

TEST(SVGBitmapTest, WideImageFillsTheTopRowsAndLeavesTheRestTransparent) {
	Rendered r(kWideRed, 64, 64);
	ASSERT_EQ(r.bitmap.w, 64);
	ASSERT_EQ(r.bitmap.h, 64);
	EXPECT_EQ(r.bitmap.format, PixelFormat::createFormatABGR8888());
	for (int y = 0; y < 64; ++y)
		for (int x = 0; x < 64; ++x) {
			const Rgba p = pixelAt(r.bitmap, x, y);
			// The scale is the smaller of 64 / 100 and 64 / 50, so the picture becomes 64 x 32 and
			// rows 32 to 63 stay transparent.
			if (y < 32) {
				ASSERT_EQ(p.a, 255) << x << "," << y;
				ASSERT_EQ(p.r, 255) << x << "," << y;
			} else {
				ASSERT_EQ(p.a, 0) << x << "," << y;
			}
		}
}

TEST(SVGBitmapTest, TallImageIsAnchoredLeft) {
	Rendered r("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='40'>"
	           "<rect width='10' height='40' fill='#0000ff'/></svg>",
	           32, 32);
	// 10 x 40 is scaled by 32 / 40 = 0.8 to 8 x 32. Column 7 is the last one drawn, and the
	// picture is not centred.
	EXPECT_EQ(pixelAt(r.bitmap, 7, 31).a, 255);
	EXPECT_EQ(pixelAt(r.bitmap, 7, 31).b, 255);
	EXPECT_EQ(pixelAt(r.bitmap, 8, 0).a, 0);
	EXPECT_EQ(pixelAt(r.bitmap, 31, 31).a, 0);
}

TEST(SVGBitmapTest, SizeFallsBackToTheViewBox) {
	Rendered r("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10'>"
	           "<rect width='20' height='10' fill='#00ff00'/></svg>",
	           64, 64);
	// Without width and height the 20 x 10 view box gives the proportions, scaled by 3.2 to 64 x
	// 32. This is the bottom right pixel of that area.
	EXPECT_EQ(pixelAt(r.bitmap, 63, 31).a, 255);
	EXPECT_EQ(pixelAt(r.bitmap, 63, 31).g, 255);
	EXPECT_EQ(pixelAt(r.bitmap, 0, 32).a, 0);
}

TEST(SVGBitmapTest, LengthsAreTakenAt96Dpi) {
	// One inch is 96 pixels: a 1in x 0.5in image fills 96 x 48.
	Rendered r("<svg xmlns='http://www.w3.org/2000/svg' width='1in' height='0.5in' viewBox='0 0 2 1'>"
	           "<rect width='1' height='1' fill='#ffffff'/></svg>",
	           96, 96);
	// The view box is 2 units wide over 96 pixels, so the 1 x 1 square covers 48 x 48 and ends at
	// pixel 47 both ways.
	EXPECT_EQ(pixelAt(r.bitmap, 47, 47).a, 255);
	EXPECT_EQ(pixelAt(r.bitmap, 48, 47).a, 0);
	EXPECT_EQ(pixelAt(r.bitmap, 47, 48).a, 0);
}

TEST(SVGBitmapTest, PixelsAreStraightAlphaInRedGreenBlueAlphaOrder) {
	Rendered r("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
	           "<rect width='4' height='4' fill='#ff8040' fill-opacity='0.5'/></svg>",
	           4, 4);
	const Rgba p = pixelAt(r.bitmap, 1, 1);
	// Half opacity must change only the alpha. Premultiplied colours would read about 128, 64 and
	// 32 here. The tolerances leave room for rounding.
	EXPECT_NEAR(p.r, 255, 1);
	EXPECT_NEAR(p.g, 128, 2);
	EXPECT_NEAR(p.b, 64, 2);
	EXPECT_NEAR(p.a, 128, 1);
	uint8 r8, g8, b8, a8;
	// The format must describe the same layout as the raw bytes, or code that goes through it
	// would swap channels. Note that alpha is the first output argument.
	r.bitmap.format.colorToARGB(r.bitmap.getPixel(1, 1), a8, r8, g8, b8);
	EXPECT_EQ(r8, p.r);
	EXPECT_EQ(a8, p.a);
}

TEST(SVGBitmapTest, EmptySizesDoNotReadTheStream) {
	// 40000 is refused like the empty and negative sizes; it is beyond the 32767 that a 16-bit
	// signed size can hold.
	for (const auto &size : {std::pair<int, int>{0, 64}, {64, 0}, {-1, 10}, {40000, 10}}) {
		// Has to exist before the bitmap, whose constructor gives the warning.
		TestSupport::LogCapture log;
		Rendered r(kWideRed, size.first, size.second);
		// The size is checked before the stream is touched, so the caller's position is unchanged.
		EXPECT_EQ(r.stream.reads, 0);
		EXPECT_EQ(r.stream.seeks, 0);
		EXPECT_EQ(r.bitmap.w, 0);
		EXPECT_EQ(r.bitmap.h, 0);
		EXPECT_THAT(log.warnings(), ElementsAre("SVGBitmap: cannot render at " + std::to_string(size.first) + " x " +
		                                        std::to_string(size.second)));
	}
}

TEST(SVGBitmapTest, BadDocumentsGiveAWarningAndNoBitmap) {
	// The first three documents cannot be parsed. The last two can, but have no size: one says 0,
	// the other has neither a width and height nor a view box, and its 5 x 5 rectangle is not used
	// as a substitute.
	struct Case {
		const char *svg;
		const char *warning;
	} cases[] = {
	    {"", "Cannot parse SVG image"},
	    {"<svg xmlns='http://www.w3.org/2000/svg' width='10'", "Cannot parse SVG image"},
	    {"not xml at all", "Cannot parse SVG image"},
	    {"<svg xmlns='http://www.w3.org/2000/svg' width='0' height='0'/>", "SVGBitmap: the image has no size"},
	    {"<svg xmlns='http://www.w3.org/2000/svg'><rect width='5' height='5'/></svg>",
	     "SVGBitmap: the image has no size"},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		Rendered r(c.svg, 16, 16);
		EXPECT_EQ(r.bitmap.w, 0) << c.svg;
		EXPECT_EQ(r.bitmap.getPixels(), nullptr) << c.svg;
		// ElementsAre asks for exactly this one warning, so a second message for the same document
		// would fail too.
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.svg;
	}
	TestSupport::LogCapture log;
	SVGBitmap none(nullptr, 16, 16);
	EXPECT_EQ(none.w, 0);
	// A null stream is reported like an unreadable document, not dereferenced.
	EXPECT_THAT(log.warnings(), ElementsAre("Cannot parse SVG image"));
}

// The SVG library aborts its process on this text (a glyph box of negative height); the
// program only loses the picture.
TEST(SVGBitmapTest, ADocumentThatAbortsTheLibraryLeavesTheProgramRunning) {
	TestSupport::LogCapture log;
	Rendered r("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1e-5 1e5'>"
	           "<text font-size='1e38' y='5'>Hi</text></svg>",
	           64, 64);
	EXPECT_EQ(r.bitmap.w, 0);
	EXPECT_EQ(r.bitmap.getPixels(), nullptr);
	// Rendering happens in a helper process, so the abort ends that one and comes back here as a
	// failed picture. The text differs from the parse warning for malformed documents.
	EXPECT_THAT(log.warnings(), ElementsAre("Cannot render SVG image"));
	// The next picture renders as before.
	Rendered after(kWideRed, 64, 64);
	EXPECT_EQ(pixelAt(after.bitmap, 10, 10).a, 255);
}

TEST(SVGBitmapTest, ReadsFromTheStreamsPosition) {
	const std::string prefix = "JUNK";
	TestSupport::CountingReadStream stream(prefix + kWideRed);
	// Skips the four bytes of the prefix. Going back to the start would put JUNK before the
	// document, which then could not be parsed.
	stream.seek(4);
	SVGBitmap bitmap(&stream, 64, 64);
	EXPECT_EQ(pixelAt(bitmap, 10, 10).a, 255);
}

// Counts pixels with some alpha, whatever their colour, so black shapes and partly covered edges
// count. An empty bitmap gives 0.
int inked(const ManagedSurface &s) {
	int n = 0;
	for (int y = 0; y < s.h; ++y)
		for (int x = 0; x < s.w; ++x)
			n += pixelAt(s, x, y).a != 0;
	return n;
}

TEST(SVGBitmapTest, ReferencesOutsideTheDocumentAreNotFollowed) {
	if (!TestSupport::requireTool("convert") || !TestSupport::requireTool("base64"))
		GTEST_SKIP() << "ImageMagick not installed";
	// Created empty to have a path, then filled by convert below.
	TestSupport::TempFile png("", ".png");
	TestSupport::TempFile xml("<rect xmlns='http://www.w3.org/2000/svg' width='8' height='8' fill='red'/>", ".xml");
	// The rectangle has no fill and is therefore black, which still counts as ink if the reference
	// is followed.
	TestSupport::TempFile other("<svg xmlns='http://www.w3.org/2000/svg'><rect id='r' width='8' height='8'/></svg>",
	                            ".svg");
	ASSERT_EQ(TestSupport::runTool("convert -size 8x8 xc:red " + TestSupport::shellQuote(png.path())), 0);
	std::string encoded;
	// -w0 keeps the text on one line, so it can go straight into the data URL.
	ASSERT_EQ(TestSupport::runTool("base64 -w0 " + TestSupport::shellQuote(png.path()), &encoded), 0);

	const std::string head = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
	                         "width='8' height='8'>";
	// The same picture inline is drawn: the references below fail only for being outside.
	Rendered inlined(head + "<image width='8' height='8' xlink:href='data:image/png;base64," + encoded + "'/></svg>", 8,
	                 8);
	// 8 x 8 fully covered. This shows that embedded pictures can be drawn, without which the zero
	// counts below would prove nothing.
	EXPECT_EQ(inked(inlined.bitmap), 64);

	// The ways out of the document: a file URL, a plain path, a network address, an element in
	// another SVG file, and an external XML entity whose text would be inserted as markup.
	const std::string documents[] = {
	    head + "<image width='8' height='8' xlink:href='file://" + png.path() + "'/></svg>",
	    head + "<image width='8' height='8' xlink:href='" + png.path() + "'/></svg>",
	    head + "<image width='8' height='8' xlink:href='http://127.0.0.1:9/x.png'/></svg>",
	    head + "<use xlink:href='file://" + other.path() + "#r'/></svg>",
	    "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY e SYSTEM 'file://" + xml.path() + "'>]>" + head + "&e;</svg>",
	};
	for (const std::string &svg : documents) {
		TestSupport::LogCapture log;
		Rendered r(svg, 8, 8);
		// A document refused altogether passes as well as one drawn without the reference, since
		// both leave no ink.
		EXPECT_EQ(inked(r.bitmap), 0) << svg;
	}
}

// Our rendering as a PAM file that ImageMagick reads.
std::string pam(const ManagedSurface &s) {
	// The RGB_ALPHA type takes straight alpha in the same byte order as the bitmap. Rows are
	// appended one by one, because the pitch may be wider than the 4 * w bytes of pixels.
	std::string out = "P7\nWIDTH " + std::to_string(s.w) + "\nHEIGHT " + std::to_string(s.h) +
	                  "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
	for (int y = 0; y < s.h; ++y)
		out.append((const char *)s.getBasePtr(0, y), (size_t)s.w * 4);
	return out;
}

std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SVGBitmapTest, ThemeIconsMatchRsvgConvert) {
	const char *const icons[] = {
	    "places/folder-symbolic.svg",
	    "actions/edit-copy-symbolic.svg",
	    "status/dialog-warning-symbolic.svg",
	    "devices/computer-symbolic.svg",
	    "actions/media-playback-start-symbolic.svg",
	    "ui/pan-down-symbolic.svg",
	};
	const std::string root = "/usr/share/icons/Adwaita/scalable/";
	struct stat st;
	// The first icon stands for the whole theme: if it is absent the test is skipped, but another
	// icon missing later is a failure.
	if (!TestSupport::checkAvailable(stat((root + icons[0]).c_str(), &st) == 0, "adwaita-icon-theme") ||
	    !TestSupport::requireTool("rsvg-convert") || !TestSupport::requireTool("compare"))
		GTEST_SKIP() << "adwaita-icon-theme, rsvg-convert or ImageMagick not installed";
	for (const char *icon : icons) {
		const std::string path = root + icon;
		if (stat(path.c_str(), &st) != 0) {
			ADD_FAILURE() << "missing " << path;
			continue;
		}
		Rendered r(readFile(path), 64, 64);
		ASSERT_EQ(r.bitmap.w, 64) << icon;
		// Demands more than 64 of the 4096 pixels, so that two blank pictures cannot pass as a
		// match.
		EXPECT_GT(inked(r.bitmap), 64) << icon;
		TestSupport::TempFile ours(pam(r.bitmap), ".pam");
		TestSupport::TempFile theirs("", ".png");
		// Fits the icon into 64 x 64 with its proportions kept (-a) on a transparent background
		// (-b none), as our own rendering does.
		ASSERT_EQ(TestSupport::runTool("rsvg-convert -a -w 64 -h 64 -b none -o " +
		                               TestSupport::shellQuote(theirs.path()) + " " + TestSupport::shellQuote(path)),
		          0)
		    << icon;
		std::string out;
		// compare prints the metric on the error stream, hence the redirection, and null: discards
		// the difference image. Its exit status is not tested because it is non-zero for images
		// that merely differ.
		TestSupport::runTool("compare -metric RMSE " + TestSupport::shellQuote(ours.path()) + " " +
		                         TestSupport::shellQuote(theirs.path()) + " null: 2>&1",
		                     &out);
		const size_t open = out.find('(');
		ASSERT_NE(open, std::string::npos) << icon << ": " << out;
		// The output looks like "655.35 (0.01)". The number in parentheses is the error relative
		// to the full range, and atof stops at the closing one. The limit of 0.03 is thus 3
		// percent.
		const double rmse = atof(out.c_str() + open + 1);
		EXPECT_LE(rmse, 0.03) << icon << ": " << out;
	}
}

} // namespace

namespace {

// The helpers this process started, by their names under /proc.
std::vector<pid_t> svgHelpers() {
	std::vector<pid_t> found;
	DIR *proc = opendir("/proc");
	if (!proc)
		return found;
	while (dirent *e = readdir(proc)) {
		// Names that are not numbers, such as "self", give 0 and are skipped.
		const pid_t pid = (pid_t)atoi(e->d_name);
		if (pid <= 0)
			continue;
		// A process may end between the listing and this read; the text is then empty and the
		// entry is passed over below.
		std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
		std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		// The process name stands in parentheses and may itself contain spaces or parentheses, so
		// the fields are counted from the last one. In "12 (name) S 7" the state is S and the
		// parent 7.
		const size_t close = stat.rfind(')');
		if (stat.find("(vantrel-svg)") == std::string::npos || close == std::string::npos)
			continue;
		std::istringstream rest(stat.substr(close + 1));
		std::string state;
		pid_t parent = 0;
		rest >> state >> parent;
		// Helpers of other processes must not be killed, and a zombie is already dead and waiting
		// to be reaped.
		if (parent == getpid() && state != "Z")
			found.push_back(pid);
	}
	closedir(proc);
	return found;
}

// A document whose reading kills the running helper first, and waits until it is dead.
class KillingStream : public TestSupport::CountingReadStream {
public:
	explicit KillingStream(const std::string &bytes) : TestSupport::CountingReadStream(bytes) {}
	uint32 read(void *dataPtr, uint32 dataSize) override {
		// Only the first read kills. A later read of the same document would otherwise hit the
		// helper started as a replacement.
		if (!killed) {
			killed = true;
			for (pid_t helper : svgHelpers()) {
				kill(helper, SIGKILL);
				siginfo_t info;
				// Waited for without being reaped: the renderer reaps its own helper.
				waitid(P_PID, (id_t)helper, &info, WEXITED | WNOWAIT);
				++helpersKilled;
			}
		}
		// The document is still delivered whole, so its picture is lost through the dead helper
		// and not through missing data.
		return TestSupport::CountingReadStream::read(dataPtr, dataSize);
	}
	bool killed = false;
	int helpersKilled = 0;
};

// A helper killed amid a batch loses the picture it was given; the next ones come from a new
// helper.
TEST(SVGBitmapTest, AHelperKilledAmidABatchLosesOnlyItsPicture) {
	TestSupport::LogCapture log;
	TestSupport::CountingReadStream first(kWideRed), third(kWideRed), fourth(kWideRed);
	// Second in the batch, so the picture before it has already started a helper that can be
	// killed.
	KillingStream second(kWideRed);
	Common::Array<Common::SeekableReadStream *> streams;
	for (Common::SeekableReadStream *s : std::vector<Common::SeekableReadStream *>{&first, &second, &third, &fourth})
		streams.push_back(s);
	// Results keep the order of the streams, with null for a picture that failed. The caller owns
	// the surfaces.
	Common::Array<ManagedSurface *> pictures = renderSVGBatch(streams, 32, 16);
	ASSERT_EQ(pictures.size(), 4u);
	// Without this check the test could not tell a survived kill from a run in which no helper was
	// found.
	EXPECT_EQ(second.helpersKilled, 1);
	EXPECT_NE(pictures[0], nullptr);
	EXPECT_EQ(pictures[1], nullptr);
	// These two are dereferenced below, so a null here has to end the test.
	ASSERT_NE(pictures[2], nullptr);
	ASSERT_NE(pictures[3], nullptr);
	EXPECT_EQ(pixelAt(*pictures[2], 10, 5).a, 255);
	EXPECT_EQ(pixelAt(*pictures[3], 10, 5).r, 255);
	EXPECT_THAT(log.warnings(), ElementsAre("Cannot render SVG image"));
	// The lost picture's entry is null, which delete accepts.
	for (ManagedSurface *p : pictures)
		delete p;
}

} // namespace
