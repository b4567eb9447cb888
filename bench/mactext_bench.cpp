// Styled text laid out from Markdown: a 100 KB document given to a view 600 pixels wide and then
// narrowed to 400, against Pango laying out the same document as its own markup (the same
// headers, emphasis, links and list items) at the same two widths.
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/searchman.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/window_manager.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <string>

#ifdef HAVE_PEER_PANGOCAIRO
#include <pango/pangocairo.h>
#endif

namespace {

// Both benchmarks draw on one generated document, whose sections are written in each dialect with
// the same visible text, so the two layout engines face the same work. Our side first needs
// ensureSystem() to install the global system and add the data directory to the search path; only
// then is the window manager created. Each pass makes a fresh view or layout, lays the text out
// and leaves the height at 400 pixels in a counter, where a wrong layout would show.
class BenchSystem : public TestSupport::TestSystem {
public:
	BenchSystem() { _fsFactory = new POSIXFilesystemFactory(); }
};

// The benchmark library may call a benchmark function several times while it settles the iteration
// count, so the g_system test keeps later calls from installing a second system or adding the
// directory again.
void ensureSystem() {
	if (!g_system) {
		g_system = new BenchSystem();
		SearchMan.addDirectory("dists", Common::FSNode(Common::Path(VANTREL_BENCH_DISTS)));
	}
}

// One section of the document, in both dialects; repeated to 100 KB.
struct Section {
	std::string markdown, markup;
};

// The number goes into the heading of both dialects but into the link target of the Markdown
// alone: section(12) gives "Chapter 12" twice and map12.html once. A change to the wording must be
// made in both strings.
Section section(int n) {
	const std::string num = std::to_string(n);
	Section s;
	s.markdown = "# Chapter " + num +
	             "\n\nThe ferry leaves the **harbour** at dawn, and the *lighthouse keeper* waves from the rocks "
	             "while the gulls circle over the nets that dry on the pier. See [the map](map" +
	             num +
	             ".html) for the "
	             "route across the bay and the islands beyond it.\n\n"
	             "* a rope and a lantern\n* the keeper's **brass** key\n* a letter for the mayor\n\n"
	             "Nobody in the village remembers when the bell last rang, but every child knows the story of "
	             "the storm that brought the old ship onto the reef, and of the sailor who walked home.\n\n";
	// Pango's markup has no elements for headings, lists or link targets, so a larger span,
	// literal bullets and blue underlined text stand in for them.
	s.markup = "<span size=\"x-large\">Chapter " + num +
	           "</span>\n"
	           "The ferry leaves the <b>harbour</b> at dawn, and the <i>lighthouse keeper</i> waves from the rocks "
	           "while the gulls circle over the nets that dry on the pier. See <span foreground=\"blue\" "
	           "underline=\"single\">the map</span> for the route across the bay and the islands beyond it.\n\n"
	           "• a rope and a lantern\n• the keeper's <b>brass</b> key\n• a letter for the mayor\n\n"
	           "Nobody in the village remembers when the bell last rang, but every child knows the story of "
	           "the storm that brought the old ship onto the reef, and of the sailor who walked home.\n\n";
	return s;
}

const Section &document() {
	static const Section doc = [] {
		Section d;
		// Only the Markdown's length ends the loop, and sections are added whole, so the text
		// reaches 102,400 bytes or passes it by less than one section.
		for (int n = 1; d.markdown.size() < 100 * 1024; n++) {
			Section s = section(n);
			d.markdown += s.markdown;
			d.markup += s.markup;
		}
		return d;
	}();
	return doc;
}

void markdownOurs(benchmark::State &state) {
	ensureSystem();
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	Graphics::MacWindowManager wm(0, nullptr, Common::kLangUnknown, &clut8);
	wm.setScreen(640, 480);
	// Converted once, before the loop, so that the conversion is not timed.
	const Common::U32String text = Common::U32String(document().markdown.c_str());
	Graphics::MacFont geneva(3, 12, 0);
	int height = 0;
	for (auto _ : state) {
		// A new, empty view each pass keeps one pass's layout from serving the next; its
		// construction and destruction are timed too.
		Graphics::MacText view(Common::U32String(), &wm, &geneva, wm._colorBlack, wm._colorWhite, 600,
		                       Graphics::kTextAlignLeft, 0, false, false);
		view.setMarkdownText(text);
		view.setMaxWidth(400);
		height = view.getTextHeight();
		benchmark::DoNotOptimize(height);
	}
	state.counters["height"] = height;
	state.SetBytesProcessed(state.iterations() * (int64_t)document().markdown.size());
}
BENCHMARK(markdownOurs)->Name("markdown_100k_600_then_400/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_PANGOCAIRO
void markdownPeer(benchmark::State &state) {
	// The surface is only there to give Pango a cairo context; nothing is drawn on it, so 8 x 8 is
	// enough.
	cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
	cairo_t *cr = cairo_create(surface);
	PangoFontDescription *font = pango_font_description_from_string("Sans 12");
	int height = 0;
	for (auto _ : state) {
		PangoLayout *layout = pango_cairo_create_layout(cr);
		pango_layout_set_font_description(layout, font);
		pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
		pango_layout_set_markup(layout, document().markup.c_str(), -1);
		int w;
		pango_layout_set_width(layout, 600 * PANGO_SCALE);
		// Pango lays out lazily, so asking for the size is what forces the layout at 600. Without
		// this call the second width would replace the first before any work was done.
		pango_layout_get_pixel_size(layout, &w, &height);
		pango_layout_set_width(layout, 400 * PANGO_SCALE);
		pango_layout_get_pixel_size(layout, &w, &height);
		benchmark::DoNotOptimize(height);
		g_object_unref(layout);
	}
	state.counters["height"] = height;
	// Counted in Markdown bytes, although Pango reads the markup, so that the two rates compare
	// just as the times do.
	state.SetBytesProcessed(state.iterations() * (int64_t)document().markdown.size());
	pango_font_description_free(font);
	cairo_destroy(cr);
	cairo_surface_destroy(surface);
}
BENCHMARK(markdownPeer)->Name("markdown_100k_600_then_400/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace
