// The built-in theme: reading its text (against libxml2's xmlReadMemory of the same bytes),
// the whole load an engine makes of it, and a full redraw of an options dialog at 1280 x 960
// in 32-bit pixels with both renderers, against cairo drawing the same shapes.
#include "backends/fs/posix/posix-fs-factory.h"
#include "graphics/vector_renderer/renderer_spec.h"
#include "gui/theme-default-layouts.h"
#include "gui/theme-default.h"
#include "gui/theme-engine.h"
#include "gui/theme-parser.h"
#include "support/graphics/vector_test_kit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#ifdef HAVE_PEER_LIBXML_2_0
#include <libxml/parser.h>
#endif
#ifdef HAVE_PEER_CAIRO
#include <cairo.h>
#endif

namespace {

using GUI::ThemeEngine;

// An overlay that takes each copy into its own pixels, as a window would, without keeping a
// list of them.
class BenchSystem : public TestSupport::FakeOverlaySystem {
public:
	BenchSystem(int16 w, int16 h)
	    : FakeOverlaySystem(Graphics::PixelFormat::createFormatARGB8888(), w, h), _pixels((size_t)w * h) {
		_fsFactory = new POSIXFilesystemFactory();
	}
	void copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) override {
		const int16 width = getOverlayWidth();
		for (int row = 0; row < h; ++row)
			memcpy(&_pixels[(size_t)(y + row) * width + x], (const byte *)buf + (size_t)row * pitch, (size_t)w * 4);
	}
	void logMessage(LogMessageType::Type, const char *) override {}

private:
	std::vector<uint32> _pixels;
};

BenchSystem &system(int16 w = 640, int16 h = 480) {
	static BenchSystem *sys = nullptr;
	if (!sys || sys->getOverlayWidth() != w) {
		delete sys;
		sys = new BenchSystem(w, h);
	}
	g_system = sys;
	return *sys;
}

// The bytes the engine hands its parser for the built-in theme.
const std::string &builtinText() {
	static const std::string text =
	    std::string("<?xml version = '1.0'?>") + GUI::defaultThemeText() + GUI::defaultLayoutText();
	return text;
}

void parseOurs(benchmark::State &state) {
	system();
	ThemeEngine e("builtin", ThemeEngine::kGfxStandard);
	e.init();
	const std::string &text = builtinText();
	GUI::ThemeParser &parser = *e.getParser();
	for (auto _ : state) {
		parser.loadBuffer((const byte *)text.data(), (uint32)text.size());
		if (!parser.parse())
			state.SkipWithError("the built-in text did not read");
		parser.close();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

#ifdef HAVE_PEER_LIBXML_2_0
void parseLibxml2(benchmark::State &state) {
	// The render and layout sections are two top-level elements: an XML document needs one root,
	// so libxml2 reads them inside a synthetic one (13 more bytes).
	const std::string &ours = builtinText();
	const std::string declaration = "<?xml version = '1.0'?>";
	const std::string text = declaration + "<r>" + ours.substr(declaration.size()) + "</r>";
	for (auto _ : state) {
		xmlDocPtr doc = xmlReadMemory(text.data(), (int)text.size(), "builtin.stx", nullptr, XML_PARSE_NONET);
		if (!doc)
			state.SkipWithError("libxml2 refused the text");
		xmlFreeDoc(doc);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
#endif

// A new engine's whole start with the built-in theme: surfaces, renderer, text, extents.
void loadBuiltin(benchmark::State &state) {
	system();
	for (auto _ : state) {
		ThemeEngine e("builtin", ThemeEngine::kGfxStandard);
		if (!e.init())
			state.SkipWithError("the built-in theme did not load");
	}
}

// --- the redraw ---

// One entry the dialog draws: a draw data over a rectangle, with its per-call value.
struct Entry {
	GUI::DrawData dd;
	Common::Rect r;
	uint32 dynamic;
};

// An options dialog at 1280 x 960 (the GUI at scale 2): its background, a tab strip, two
// columns of labelled pop-ups, check boxes and sliders, an edit field, a list with its scroll
// bar, separators and the dialog's buttons.
std::vector<Entry> optionsDialog() {
	std::vector<Entry> out;
	auto add = [&](GUI::DrawData dd, int x, int y, int w, int h, uint32 dynamic = 0) {
		out.push_back(Entry{dd, Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + h)), dynamic});
	};
	add(GUI::kDDDefaultBackground, 40, 40, 1200, 880);
	add(GUI::kDDTabBackground, 60, 60, 1160, 48);
	for (int i = 0; i < 9; ++i)
		add(i == 2 ? GUI::kDDTabActive : GUI::kDDTabInactive, 60 + i * 128, 60, 124, 48);
	for (int col = 0; col < 2; ++col) {
		const int x = 80 + col * 580;
		for (int row = 0; row < 6; ++row)
			add(GUI::kDDPopUpIdle, x + 220, 140 + row * 56, 320, 40);
		for (int row = 0; row < 4; ++row)
			add(row % 2 ? GUI::kDDCheckboxSelected : GUI::kDDCheckboxDefault, x, 490 + row * 48, 28, 28);
		for (int row = 0; row < 3; ++row) {
			add(GUI::kDDWidgetBackgroundSlider, x + 220, 690 + row * 48, 320, 32);
			add(GUI::kDDSliderFull, x + 220, 690 + row * 48, 160, 32);
		}
	}
	add(GUI::kDDWidgetBackgroundEditText, 300, 850, 600, 40);
	add(GUI::kDDWidgetBackgroundDefault, 1000, 480, 200, 300);
	add(GUI::kDDScrollbarBase, 1170, 480, 30, 300);
	add(GUI::kDDScrollbarButtonIdle, 1170, 480, 30, 31, Graphics::VectorRenderer::kTriangleTop);
	add(GUI::kDDScrollbarButtonIdle, 1170, 749, 30, 31, Graphics::VectorRenderer::kTriangleBottom);
	add(GUI::kDDScrollbarHandleIdle, 1172, 560, 26, 80);
	for (int i = 0; i < 2; ++i)
		add(GUI::kDDSeparator, 80, 470 + i * 200, 1120, 8);
	for (int i = 0; i < 3; ++i)
		add(i == 0 ? GUI::kDDButtonHover : GUI::kDDButtonIdle, 860 + i * 124 - 200, 850, 116, 48);
	return out;
}

// The engine a redraw runs on: the built-in theme at base size 640 x 480 and scale 2.
ThemeEngine &redrawEngine(ThemeEngine::GraphicsMode mode) {
	static ThemeEngine *engines[3] = {nullptr, nullptr, nullptr};
	system(1280, 960);
	if (!engines[mode]) {
		engines[mode] = new ThemeEngine("builtin", mode);
		engines[mode]->setBaseResolution(640, 480, 2.0f);
		engines[mode]->init();
	}
	return *engines[mode];
}

// Both layers as the GUI draws them: the background into the back buffer, the copy to the
// screen, the foreground on it, and the dirty rectangles to the overlay.
void redraw(ThemeEngine &e, const std::vector<Entry> &entries) {
	e.clearAll();
	e.drawToBackbuffer();
	e.resetClipRect();
	e.setLayerToDraw(GUI::kDrawLayerBackground);
	for (const Entry &entry : entries)
		e.drawDD(entry.dd, entry.r, entry.dynamic);
	e.drawToScreen();
	e.copyBackBufferToScreen();
	e.setLayerToDraw(GUI::kDrawLayerForeground);
	for (const Entry &entry : entries)
		e.drawDD(entry.dd, entry.r, entry.dynamic);
	e.updateScreen();
}

// The shapes alone, straight onto the screen surface, as cairo draws them: no clearing, no
// copies between the buffers and to the overlay.
void shapes(ThemeEngine &e, const std::vector<Entry> &entries) {
	e.drawToScreen();
	e.resetClipRect();
	for (GUI::DrawLayer layer : {GUI::kDrawLayerBackground, GUI::kDrawLayerForeground}) {
		e.setLayerToDraw(layer);
		for (const Entry &entry : entries)
			e.drawDD(entry.dd, entry.r, entry.dynamic);
	}
}

void shapesOurs(benchmark::State &state, ThemeEngine::GraphicsMode mode) {
	ThemeEngine &e = redrawEngine(mode);
	const std::vector<Entry> entries = optionsDialog();
	for (auto _ : state) {
		shapes(e, entries);
		benchmark::ClobberMemory();
	}
}

void redrawOurs(benchmark::State &state, ThemeEngine::GraphicsMode mode) {
	ThemeEngine &e = redrawEngine(mode);
	if (!e.isThemeLoaded()) {
		state.SkipWithError("the built-in theme did not load");
		return;
	}
	const std::vector<Entry> entries = optionsDialog();
	for (auto _ : state) {
		redraw(e, entries);
		benchmark::ClobberMemory();
	}
}

#ifdef HAVE_PEER_CAIRO
// A shape the renderer was asked for, with the colours and modes its step set.
struct Shape {
	enum Kind { kSquare, kBevel, kTriangle, kLine, kCircle, kTab, kFill } kind;
	int x, y, w, h, r;
	int orientation;
	uint32 fg, bg, bevelColor;
	int fill, stroke, bevel;
};

// Runs steps as the plain renderer does, but keeps each shape instead of drawing it.
class ShapeRecorder : public Graphics::VectorRendererSpec<uint32> {
public:
	explicit ShapeRecorder(const Graphics::PixelFormat &f) : Graphics::VectorRendererSpec<uint32>(f) {}
	std::vector<Shape> shapes;

	void drawSquare(int x, int y, int w, int h) override { keep(Shape::kSquare, x, y, w, h); }
	void drawBeveledSquare(int x, int y, int w, int h) override { keep(Shape::kBevel, x, y, w, h); }
	void drawTriangle(int x, int y, int w, int h, TriangleOrientation o) override {
		keep(Shape::kTriangle, x, y, w, h, 0, (int)o);
	}
	void drawLine(int x1, int y1, int x2, int y2) override { keep(Shape::kLine, x1, y1, x2 - x1, y2 - y1); }
	void drawCircle(int cx, int cy, int r) override { keep(Shape::kCircle, cx, cy, 0, 0, r); }
	void drawTab(int x, int y, int r, int w, int h, int) override { keep(Shape::kTab, x, y, w, h, r); }
	void fillSurface() override { keep(Shape::kFill, 0, 0, 0, 0); }

private:
	void keep(Shape::Kind kind, int x, int y, int w, int h, int r = 0, int orientation = 0) {
		shapes.push_back(Shape{kind, x, y, w, h, r, orientation, _fgColor, _bgColor, _bevelColor, (int)_fillMode,
		                       _strokeWidth, _bevelSize});
	}
};

// The shapes of the redraw, in drawing order: each entry's parent first, each layer in turn.
std::vector<Shape> recordShapes(const ThemeEngine &e, const std::vector<Entry> &entries) {
	ShapeRecorder recorder(Graphics::PixelFormat::createFormatARGB8888());
	Graphics::ManagedSurface scratch(1280, 960, Graphics::PixelFormat::createFormatARGB8888());
	recorder.setSurface(&scratch);
	const Common::Rect clip(0, 0, 1280, 960);
	for (GUI::DrawLayer layer : {GUI::kDrawLayerBackground, GUI::kDrawLayerForeground})
		for (const Entry &entry : entries) {
			std::vector<GUI::DrawData> chain;
			for (GUI::DrawData dd = entry.dd; dd != GUI::kDDNone && chain.size() < 4;
			     dd = GUI::kDrawDataDefaults[dd].parent)
				chain.insert(chain.begin(), dd);
			for (GUI::DrawData dd : chain) {
				const GUI::WidgetDrawData *data = e.getDrawData(dd);
				if (!data || data->_layer != layer)
					continue;
				for (const Graphics::DrawStep &step : data->_steps)
					recorder.drawStep(entry.r, clip, step, entry.dynamic);
			}
		}
	return recorder.shapes;
}

void source(cairo_t *cr, uint32 argb) {
	cairo_set_source_rgb(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0);
}

void drawCairo(cairo_t *cr, const Shape &s) {
	switch (s.kind) {
		case Shape::kFill:
			source(cr, s.fg);
			cairo_paint(cr);
			break;
		case Shape::kSquare:
			cairo_rectangle(cr, s.x, s.y, s.w, s.h);
			if (s.fill == Graphics::VectorRenderer::kFillModeNone) {
				source(cr, s.fg);
				cairo_set_line_width(cr, s.stroke);
				cairo_stroke(cr);
			} else {
				source(cr, s.fill == Graphics::VectorRenderer::kFillModeBackground ? s.bg : s.fg);
				cairo_fill(cr);
			}
			break;
		case Shape::kBevel: {
			// The tinted inside, then the light and the dark bands with their mitres.
			cairo_rectangle(cr, s.x, s.y, s.w, s.h);
			cairo_set_source_rgba(cr, ((s.bg >> 16) & 0xFF) / 255.0, ((s.bg >> 8) & 0xFF) / 255.0,
			                      (s.bg & 0xFF) / 255.0, 200 / 255.0);
			cairo_fill(cr);
			const int b = s.bevel, x0 = s.x - b, y0 = s.y - b, x1 = s.x + s.w + b, y1 = s.y + s.h + b;
			source(cr, s.bevelColor);
			cairo_move_to(cr, x0, y0);
			cairo_line_to(cr, x1, y0);
			cairo_line_to(cr, x1 - b, y0 + b);
			cairo_line_to(cr, x0 + b, y0 + b);
			cairo_line_to(cr, x0 + b, y1 - b);
			cairo_line_to(cr, x0, y1);
			cairo_close_path(cr);
			cairo_fill(cr);
			source(cr, s.fg);
			cairo_move_to(cr, x1, y0);
			cairo_line_to(cr, x1, y1);
			cairo_line_to(cr, x0, y1);
			cairo_line_to(cr, x0 + b, y1 - b);
			cairo_line_to(cr, x1 - b, y1 - b);
			cairo_line_to(cr, x1 - b, y0 + b);
			cairo_close_path(cr);
			cairo_fill(cr);
			break;
		}
		case Shape::kTriangle:
			source(cr, s.fg);
			if (s.orientation == Graphics::VectorRenderer::kTriangleTop) {
				cairo_move_to(cr, s.x, s.y + s.h);
				cairo_line_to(cr, s.x + s.w / 2.0, s.y);
				cairo_line_to(cr, s.x + s.w, s.y + s.h);
			} else {
				cairo_move_to(cr, s.x, s.y);
				cairo_line_to(cr, s.x + s.w / 2.0, s.y + s.h);
				cairo_line_to(cr, s.x + s.w, s.y);
			}
			cairo_close_path(cr);
			cairo_fill(cr);
			break;
		case Shape::kLine:
			source(cr, s.fg);
			cairo_set_line_width(cr, s.stroke > 0 ? s.stroke : 1);
			cairo_move_to(cr, s.x + 0.5, s.y + 0.5);
			cairo_line_to(cr, s.x + s.w + 0.5, s.y + s.h + 0.5);
			cairo_stroke(cr);
			break;
		case Shape::kCircle:
			source(cr, s.fill == Graphics::VectorRenderer::kFillModeBackground ? s.bg : s.fg);
			cairo_arc(cr, s.x + 0.5, s.y + 0.5, s.r, 0, 2 * M_PI);
			cairo_fill(cr);
			break;
		case Shape::kTab:
			// The tab's outline: its bevel as a two-pixel frame open at the bottom.
			source(cr, s.bevelColor);
			cairo_set_line_width(cr, s.bevel > 0 ? s.bevel : 1);
			cairo_move_to(cr, s.x + 0.5, s.y + s.h);
			cairo_line_to(cr, s.x + 0.5, s.y + 0.5);
			cairo_line_to(cr, s.x + s.w - 0.5, s.y + 0.5);
			cairo_line_to(cr, s.x + s.w - 0.5, s.y + s.h);
			cairo_stroke(cr);
			break;
	}
}

void redrawCairo(benchmark::State &state, cairo_antialias_t antialias) {
	const std::vector<Shape> shapes = recordShapes(redrawEngine(ThemeEngine::kGfxStandard), optionsDialog());
	cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 960);
	cairo_t *cr = cairo_create(surface);
	cairo_set_antialias(cr, antialias);
	for (auto _ : state) {
		for (const Shape &s : shapes)
			drawCairo(cr, s);
		cairo_surface_flush(surface);
		benchmark::ClobberMemory();
	}
	state.counters["shapes"] = (double)shapes.size();
	cairo_destroy(cr);
	cairo_surface_destroy(surface);
}
#endif

const bool registered = [] {
	benchmark::RegisterBenchmark("builtin_theme_parse_vs_libxml2/ours", parseOurs);
#ifdef HAVE_PEER_LIBXML_2_0
	benchmark::RegisterBenchmark("builtin_theme_parse_vs_libxml2/peer", parseLibxml2);
#endif
	benchmark::RegisterBenchmark("builtin_theme_load", loadBuiltin)->Unit(benchmark::kMillisecond);
	benchmark::RegisterBenchmark("options_redraw_1280x960_32_vs_cairo/ours", redrawOurs, ThemeEngine::kGfxStandard)
	    ->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("options_redraw_1280x960_32_aa_vs_cairo_aa/ours", redrawOurs,
	                             ThemeEngine::kGfxAntialias)
	    ->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("options_shapes_1280x960_32_vs_cairo/ours", shapesOurs, ThemeEngine::kGfxStandard)
	    ->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("options_shapes_1280x960_32_aa_vs_cairo_aa/ours", shapesOurs,
	                             ThemeEngine::kGfxAntialias)
	    ->Unit(benchmark::kMicrosecond);
#ifdef HAVE_PEER_CAIRO
	benchmark::RegisterBenchmark("options_shapes_1280x960_32_vs_cairo/peer", redrawCairo, CAIRO_ANTIALIAS_NONE)
	    ->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("options_shapes_1280x960_32_aa_vs_cairo_aa/peer", redrawCairo, CAIRO_ANTIALIAS_DEFAULT)
	    ->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("options_redraw_1280x960_32_vs_cairo/peer", redrawCairo, CAIRO_ANTIALIAS_NONE)
	    ->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("options_redraw_1280x960_32_aa_vs_cairo_aa/peer", redrawCairo, CAIRO_ANTIALIAS_DEFAULT)
	    ->Unit(benchmark::kMicrosecond);
#endif
	return true;
}();

} // namespace
