// The theme engine against its peers: reading a 120 KB theme text (libxml2's xmlReadMemory,
// expat with element handlers), and collecting 16, 64 and 256 dirty rectangles and sending
// them (pixman's region union).
#include "backends/fs/posix/posix-fs-factory.h"
#include "gui/theme-engine.h"
#include "gui/theme-parser.h"
#include "support/graphics/vector_test_kit.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#ifdef HAVE_PEER_EXPAT
#include <expat.h>
#endif
#ifdef HAVE_PEER_LIBXML_2_0
#include <libxml/parser.h>
#endif
#ifdef HAVE_PEER_PIXMAN_1
#include <pixman.h>
#endif

namespace {

// An overlay that takes copies without storing them: the list's upkeep is what is measured.
class BenchSystem : public TestSupport::FakeOverlaySystem {
public:
	BenchSystem() : FakeOverlaySystem(Graphics::PixelFormat::createFormatRGB565(), 640, 480) {
		_fsFactory = new POSIXFilesystemFactory();
	}
	void copyRectToOverlay(const void *, int, int, int, int, int) override {}
	void logMessage(LogMessageType::Type, const char *) override {}
};

BenchSystem &system() {
	// Constructed on the first call rather than at program start, then shared by the benchmarks
	// that go through engine().
	static BenchSystem sys;
	return sys;
}

GUI::ThemeEngine &engine() {
	// Called only for its effect: the overlay system is constructed before the engine that works
	// on it.
	system();
	// One engine serves both parseOurs and dirtyOurs, so its set-up stays out of their timed
	// loops. It is never deleted, so no engine destructor runs while statics such as the system
	// are being torn down.
	static GUI::ThemeEngine *e = [] {
		GUI::ThemeEngine *made = new GUI::ThemeEngine("builtin", GUI::ThemeEngine::kGfxStandard);
		made->init();
		made->resetClipRect();
		return made;
	}();
	return *e;
}

// Every draw data with three steps and a label, over and over, to 120 KB.
const std::string &themeText() {
	static const std::string text = [] {
		std::string body = "<?xml version='1.0'?>\n<render_info>\n<palette><color name='dark' rgb='10,20,30'/>"
		                   "<color name='light' rgb='240,240,250'/></palette>\n"
		                   "<defaults stroke='1' shadow='0' fill='foreground' fg_color='light' bg_color='dark'/>\n";
		// The size is checked only between whole passes over the draw data, so the text ends
		// somewhat above 122880 bytes and no pass is cut short. Throughput is therefore computed
		// from text.size(), not from the nominal size.
		while (body.size() < 120 * 1024) {
			for (int i = 0; i < GUI::kDrawDataMAX; ++i) {
				body += std::string("<drawdata id='") + GUI::kDrawDataDefaults[i].name + "' cache='false'>\n";
				body += "  <drawstep func='roundedsq' radius='4' stroke='1' fill='gradient' gradient_start='dark' "
				        "gradient_end='light' gradient_factor='3' shadow='2'/>\n";
				body += "  <drawstep func='triangle' fg_color='0,0,0' fill='foreground' width='8' height='6' "
				        "xpos='right' ypos='center' orientation='bottom' padding='0,0,4,0'/>\n";
				body += "  <drawstep func='line' stroke='1' height='2' ypos='bottom'/>\n";
				body += "</drawdata>\n";
			}
		}
		return body + "</render_info>\n";
	}();
	return text;
}

void parseOurs(benchmark::State &state) {
	GUI::ThemeEngine &e = engine();
	const std::string &text = themeText();
	GUI::ThemeParser &parser = *e.getParser();
	for (auto _ : state) {
		parser.loadBuffer((const byte *)text.data(), (uint32)text.size());
		if (!parser.parse())
			state.SkipWithError("the theme text did not read");
		// Runs after a failed parse as well, so each loadBuffer() is paired with a close().
		parser.close();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

#ifdef HAVE_PEER_EXPAT
void XMLCALL expatStart(void *data, const XML_Char *, const XML_Char **attributes) {
	int &count = *(int *)data;
	// Expat passes names and values alternately, ended by a null pointer, hence the step of two.
	// The 'line' drawstep, with func, stroke, height and ypos, adds 4.
	for (const XML_Char **a = attributes; *a; a += 2)
		++count;
}
void XMLCALL expatEnd(void *, const XML_Char *) {}

void parseExpat(benchmark::State &state) {
	const std::string &text = themeText();
	for (auto _ : state) {
		// An expat parser is finished once it has been given its final buffer, so each iteration
		// creates and frees its own, and both are part of the time.
		XML_Parser p = XML_ParserCreate(nullptr);
		int count = 0;
		XML_SetUserData(p, &count);
		XML_SetElementHandler(p, expatStart, expatEnd);
		// The last argument marks the buffer as the final one, so an element left open counts as
		// an error.
		if (XML_Parse(p, text.data(), (int)text.size(), 1) != XML_STATUS_OK)
			state.SkipWithError("expat refused the text");
		XML_ParserFree(p);
		benchmark::DoNotOptimize(count);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
#endif

#ifdef HAVE_PEER_LIBXML_2_0
void parseLibxml2(benchmark::State &state) {
	const std::string &text = themeText();
	for (auto _ : state) {
		// This builds a complete document tree, unlike the expat case, which only streams through
		// handlers; freeing the tree is timed too. The file name only labels the document, and
		// nothing is opened under it.
		xmlDocPtr doc = xmlReadMemory(text.data(), (int)text.size(), "theme.stx", nullptr, XML_PARSE_NONET);
		if (!doc)
			state.SkipWithError("libxml2 refused the text");
		xmlFreeDoc(doc);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
#endif

// The same rectangles every run: small widgets over a 640 x 480 screen, some inside others.
std::vector<Common::Rect> dirtyRects(int count) {
	// The standard fixes the output sequence of mt19937 but not that of the distributions, so
	// taking remainders of the raw values gives the same rectangles with any standard library.
	std::mt19937 rng(7);
	std::vector<Common::Rect> out;
	for (int i = 0; i < count; ++i) {
		// The order of the draws (x, y, w, h) is part of the data: changing it changes every
		// rectangle. Widths are 4 to 63 and heights 4 to 33, so none is empty; the right edge can
		// reach 662 and the bottom 472.
		const int x = (int)(rng() % 600), y = (int)(rng() % 440);
		const int w = 4 + (int)(rng() % 60), h = 4 + (int)(rng() % 30);
		out.push_back(Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + h)));
	}
	return out;
}

void dirtyOurs(benchmark::State &state) {
	GUI::ThemeEngine &e = engine();
	// The count comes from the Arg(n) given at registration, and the rectangles are made before
	// timing starts.
	const std::vector<Common::Rect> rects = dirtyRects((int)state.range(0));
	for (auto _ : state) {
		for (const Common::Rect &r : rects)
			e.addDirtyRect(r);
		// Inside the timed loop, so every iteration covers both collecting the rectangles and
		// sending them.
		e.updateScreen();
	}
}

#ifdef HAVE_PEER_PIXMAN_1
void dirtyPixman(benchmark::State &state) {
	const std::vector<Common::Rect> rects = dirtyRects((int)state.range(0));
	for (auto _ : state) {
		pixman_region32_t region;
		pixman_region32_init(&region);
		for (const Common::Rect &r : rects) {
			pixman_region32_t box;
			pixman_region32_init_rect(&box, r.left, r.top, (unsigned)r.width(), (unsigned)r.height());
			// The region is both source and destination, which pixman allows, so it grows by one
			// box at a time. The casts to unsigned lose nothing because dirtyRects() makes only
			// positive sizes.
			pixman_region32_union(&region, &region, &box);
			pixman_region32_fini(&box);
		}
		int n = 0;
		// Asking for the resulting boxes keeps the unions from being optimized away; this side
		// copies no pixels.
		benchmark::DoNotOptimize(pixman_region32_rectangles(&region, &n));
		pixman_region32_fini(&region);
	}
}
#endif

// The initializer runs before main, so the cases are already registered when the benchmark library
// starts. parseOurs is registered under two names to give each peer a partner of the same prefix,
// and its entries remain when a peer library is absent.
const bool registered = [] {
	benchmark::RegisterBenchmark("theme_parse_120k_vs_expat/ours", parseOurs);
	benchmark::RegisterBenchmark("theme_parse_120k_vs_libxml2/ours", parseOurs);
#ifdef HAVE_PEER_EXPAT
	benchmark::RegisterBenchmark("theme_parse_120k_vs_expat/peer", parseExpat);
#endif
#ifdef HAVE_PEER_LIBXML_2_0
	benchmark::RegisterBenchmark("theme_parse_120k_vs_libxml2/peer", parseLibxml2);
#endif
	// Both sides get the same counts, and so the same rectangles; the count is appended to the
	// name, as in "ours/64".
	for (int n : {16, 64, 256}) {
		benchmark::RegisterBenchmark("dirty_rects_vs_pixman_union/ours", dirtyOurs)->Arg(n);
#ifdef HAVE_PEER_PIXMAN_1
		benchmark::RegisterBenchmark("dirty_rects_vs_pixman_union/peer", dirtyPixman)->Arg(n);
#endif
	}
	// The value only gives the variable something to be initialized with; the registrations are
	// the point.
	return true;
}();

} // namespace
