// The built-in theme: reading its text (against libxml2's xmlReadMemory of the same bytes),
// the whole load an engine makes of it, and a full redraw of an options dialog at 1280 x 960
// in 32-bit pixels with both renderers, against cairo drawing the same shapes.
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/config-manager.h"
#include "graphics/vector_renderer/renderer_spec.h"
#include "gui/gui-manager.h"
#include "gui/support/gui_test_kit.h"
#include "gui/theme-default-layouts.h"
#include "gui/theme-default.h"
#include "gui/theme-engine.h"
#include "gui/theme-parser.h"
#include "gui/widget.h"
#include "support/graphics/vector_test_kit.h"
#include "test/gui/sheet/layout_dialogs.h"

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

// The global options (its audio tab open) at 1280 x 960 in 32-bit pixels: the GUI at scale 2
// over a base of 640 x 480, laid out by the built-in layouts. The launcher is laid out too, as
// the options take their place from its game list, but only the options are on the stack.
class OptionsScene {
public:
	explicit OptionsScene(ThemeEngine::GraphicsMode mode) : _scale(setScale()), _rig(1280, 960, argb()) {
		g_gui.loadNewTheme("builtin", mode, true);
		_launcher.reflowLayout();
		_options.open();
		_rig.system().clearLog();
	}
	~OptionsScene() {
		_options.close();
		ConfMan.removeKey("gui_scale", Common::ConfigManager::kTransientDomain);
	}

	bool ready() const { return g_gui.theme() && g_gui.theme()->isThemeLoaded() && _options.getWidth() > 0; }
	// The whole stack drawn again, as after a dialog opened: the overlay cleared and grabbed,
	// the shading, both layers of the options, the changed areas to the overlay.
	void redraw() {
		g_gui.redrawFull();
		_rig.system().clearCopies();
	}
	// What the options draw, as the theme's drawing operations choose it for widgets at rest;
	// the labels are left out (the peer has no bitmap fonts).
	std::vector<Entry> entries() const;

private:
	static Graphics::PixelFormat argb() { return Graphics::PixelFormat::createFormatARGB8888(); }
	static bool setScale() {
		ConfMan.set("gui_scale", "200", Common::ConfigManager::kTransientDomain);
		return true;
	}
	static void addWidget(const GUI::Widget &w, std::vector<Entry> &out);

	bool _scale;
	TestSupport::GuiRig _rig;
	TestSupport::LauncherLayoutDialog _launcher;
	TestSupport::GlobalOptionsLayoutDialog _options;
};

Common::Rect box(int x, int y, int w, int h) {
	return Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + h));
}

void OptionsScene::addWidget(const GUI::Widget &w, std::vector<Entry> &out) {
	const int x = w.getAbsX(), y = w.getAbsY(), width = w.getWidth(), height = w.getHeight();
	const Common::Rect r = box(x, y, width, height);
	auto add = [&](GUI::DrawData dd, const Common::Rect &at, uint32 dynamic = 0) {
		out.push_back(Entry{dd, at, dynamic});
	};
	switch (w.getType()) {
		case GUI::kButtonWidget:
			add(GUI::kDDButtonIdle, r);
			break;
		case GUI::kRadiobuttonWidget: {
			const int side = MIN(height, g_gui.theme()->getFontHeight());
			add(static_cast<const GUI::RadiobuttonWidget &>(w).getState() ? GUI::kDDRadiobuttonSelected
			                                                              : GUI::kDDRadiobuttonDefault,
			    box(x, y, side, side));
			break;
		}
		case GUI::kSliderWidget: {
			GUI::SliderWidget &slider = const_cast<GUI::SliderWidget &>(static_cast<const GUI::SliderWidget &>(w));
			add(GUI::kDDWidgetBackgroundSlider, r);
			add(GUI::kDDSliderFull, box(x, y, CLIP(slider.valueToPos(slider._value), 0, width), height));
			break;
		}
		case GUI::kPopUpWidget:
			add(GUI::kDDPopUpIdle, r);
			break;
		case GUI::kTabWidget: {
			const TestSupport::TabRow row = TestSupport::tabRowOf(w);
			add(GUI::kDDTabBackground, box(x, y, width, row.height));
			int offset = 0, activeOffset = -1;
			for (uint i = 0; i < row.widths.size(); ++i) {
				if (x + offset + row.widths[i] <= r.right) {
					if ((int)i == row.active)
						activeOffset = offset;
					else
						add(GUI::kDDTabInactive, box(x + offset, y, row.widths[i], row.height));
				}
				offset += row.widths[i];
			}
			if (activeOffset >= 0) {
				const int right = x + activeOffset + row.widths[row.active];
				add(GUI::kDDTabActive, box(x + activeOffset, y, row.widths[row.active], row.height),
				    ((uint32)(activeOffset & 0x7FFF) << 16) | (uint32)MAX(0, r.right - right));
			}
			break;
		}
		default:
			break;
	}
	for (const GUI::Widget *child = w.getFirstWidget(); child; child = child->_next)
		addWidget(*child, out);
}

std::vector<Entry> OptionsScene::entries() const {
	std::vector<Entry> out;
	out.push_back(Entry{GUI::kDDDefaultBackground,
	                    box(_options.getAbsX(), _options.getAbsY(), _options.getWidth(), _options.getHeight()), 0});
	for (const GUI::Widget *w = _options.getFirstWidget(); w; w = w->_next)
		addWidget(*w, out);
	return out;
}

// The shapes alone, as cairo draws them: no clearing, no copies between the buffers and to the
// overlay. They go into the back buffer, where background entries restore nothing (on the
// screen each would first copy its area back from the back buffer, in both passes).
void shapes(ThemeEngine &e, const std::vector<Entry> &entries) {
	e.drawToBackbuffer();
	e.resetClipRect();
	for (GUI::DrawLayer layer : {GUI::kDrawLayerBackground, GUI::kDrawLayerForeground}) {
		e.setLayerToDraw(layer);
		for (const Entry &entry : entries)
			e.drawDD(entry.dd, entry.r, entry.dynamic);
	}
}

void shapesOurs(benchmark::State &state, ThemeEngine::GraphicsMode mode) {
	OptionsScene scene(mode);
	ThemeEngine &e = *g_gui.theme();
	const std::vector<Entry> entries = scene.entries();
	for (auto _ : state) {
		shapes(e, entries);
		benchmark::ClobberMemory();
	}
	state.counters["entries"] = (double)entries.size();
}

void redrawOurs(benchmark::State &state, ThemeEngine::GraphicsMode mode) {
	OptionsScene scene(mode);
	if (!scene.ready()) {
		state.SkipWithError("the options did not lay out");
		return;
	}
	for (auto _ : state) {
		scene.redraw();
		benchmark::ClobberMemory();
	}
}

#ifdef HAVE_PEER_CAIRO
// A shape the renderer was asked for, with the colours and modes its step set.
struct Shape {
	enum Kind { kSquare, kBevel, kTriangle, kLine, kCircle, kTab, kFill, kDim } kind;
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
		case Shape::kDim:
			// Every channel halved: black over the whole surface at half opacity.
			cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
			cairo_paint(cr);
			break;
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

// The options' shapes; with shading, the dimming of the whole surface under them first.
void redrawCairo(benchmark::State &state, cairo_antialias_t antialias, bool shading) {
	std::vector<Shape> shapes;
	{
		OptionsScene scene(ThemeEngine::kGfxStandard);
		shapes = recordShapes(*g_gui.theme(), scene.entries());
	}
	if (shading)
		shapes.insert(shapes.begin(), Shape{Shape::kDim, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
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
	benchmark::RegisterBenchmark("options_shapes_1280x960_32_vs_cairo/peer", redrawCairo, CAIRO_ANTIALIAS_NONE, false)
	    ->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("options_shapes_1280x960_32_aa_vs_cairo_aa/peer", redrawCairo, CAIRO_ANTIALIAS_DEFAULT,
	                             false)
	    ->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("options_redraw_1280x960_32_vs_cairo/peer", redrawCairo, CAIRO_ANTIALIAS_NONE, true)
	    ->Unit(benchmark::kMicrosecond);
	benchmark::RegisterBenchmark("options_redraw_1280x960_32_aa_vs_cairo_aa/peer", redrawCairo, CAIRO_ANTIALIAS_DEFAULT,
	                             true)
	    ->Unit(benchmark::kMicrosecond);
#endif
	return true;
}();

} // namespace
