// Every scaler of the list: what its plug-in reports, which formats it takes, its factor steps.
#include "scaler_frames.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ScalerTest;

namespace {

struct PluginRow {
	const char *id;
	const char *pretty;
	std::vector<uint> factors;
	uint initial;
	uint extra;
	bool cursor;
	bool oldSource;
	std::vector<int> sizes; // pixel sizes that get an instance
};

const PluginRow kRows[] = {
    {"hq", "HQ", {2, 3}, 2, 1, false, false, {1, 2, 3, 4}},
    {"edge", "Edge", {2, 3}, 2, 1, false, true, {2, 4}},
    {"advmame", "AdvMame", {2, 3, 4}, 2, 4, true, false, {1, 2, 4}},
    {"sai", "SAI", {2}, 2, 2, false, false, {2, 4}},
    {"supersai", "SuperSAI", {2}, 2, 2, false, false, {2, 4}},
    {"supereagle", "SuperEagle", {2}, 2, 2, false, false, {2, 4}},
    {"pm", "PM", {2}, 2, 1, false, false, {2, 4}},
    {"dotmatrix", "DotMatrix", {2}, 2, 0, false, false, {2, 4}},
    {"tv", "TV", {2}, 2, 0, false, false, {2, 4}},
};

} // namespace

TEST(ScalerPlugins, EachDescribesItselfAndTakesItsFormats) {
	for (const PluginRow &row : kRows) {
		SCOPED_TRACE(row.id);
		const uint index = findScalerPluginIndex(row.id);
		ASSERT_NE(0u, index);
		const ScalerPluginObject *p = getScalerPlugins()[index];
		EXPECT_STREQ(row.pretty, p->getPrettyName());
		EXPECT_EQ(2u, p->getDefaultFactor());
		EXPECT_EQ(row.extra, p->extraPixels());
		EXPECT_EQ(row.cursor, p->canDrawCursor());
		EXPECT_EQ(row.oldSource, p->useOldSource());
		const Common::Array<uint> &factors = p->getSupportedFactors();
		ASSERT_EQ(row.factors.size(), factors.size());
		for (size_t i = 0; i < row.factors.size(); ++i)
			EXPECT_EQ(row.factors[i], factors[i]);
		for (int bytes = 1; bytes <= 4; ++bytes) {
			std::unique_ptr<Scaler> s(p->createInstance(formatOfSize(bytes)));
			const bool wanted = std::find(row.sizes.begin(), row.sizes.end(), bytes) != row.sizes.end();
			EXPECT_EQ(wanted, s != nullptr) << bytes << " bytes";
			if (s) {
				EXPECT_EQ(row.initial, s->getFactor());
			}
		}
	}
}

TEST(ScalerPlugins, ListHoldsEverySlotInOrderAndOnlyTheBuiltOnesAreAvailable) {
	const ScalerPluginArray &plugins = getScalerPlugins();
	const ScalerPluginSlot *slots = getScalerPluginSlots();
	ASSERT_EQ((size_t)kScalerPluginSlots, plugins.size());
	for (int i = 0; i < kScalerPluginSlots; ++i) {
		EXPECT_STREQ(slots[i].id, plugins[i]->getName()) << i;
		EXPECT_EQ(slots[i].create != nullptr, plugins[i]->isAvailable()) << slots[i].id;
	}
	EXPECT_EQ(1u, findScalerPluginIndex("hq"));
	EXPECT_EQ(1, findScalerPluginByName("HQ"));
	EXPECT_EQ(2u, findScalerPluginIndex("edge"));
	EXPECT_EQ(3u, findScalerPluginIndex("advmame"));
	EXPECT_EQ(3, findScalerPluginByName("AdvMame"));
	EXPECT_EQ(9, findScalerPluginByName("TV"));
	EXPECT_EQ(-1, findScalerPluginByName("advmame2x"));
	EXPECT_EQ(-1, findScalerPluginByName(nullptr));
	// AdvMame's four rows at factor 4 set the border every source buffer keeps.
	EXPECT_EQ(4u, getMaxScalerExtraPixels());
}

// Both outputs take their plug-in through one look-up, whose fatal error names the plug-in.
TEST(ScalerPluginsDeathTest, AnEntryWithoutScalerNamesItsPlugin) {
	const ScalerPluginArray &plugins = getScalerPlugins();
	EXPECT_EQ(plugins[1], scalerPluginAt(plugins, 1));
	ScalerPluginArray broken = plugins;
	broken[1] = nullptr;
	EXPECT_DEATH(scalerPluginAt(broken, 1), "Invalid cast of plugin hq!");
}

TEST(ScalerPlugins, FactorStepsStopAtTheEnds) {
	struct Steps {
		const char *id;
		std::vector<uint> up;   // increaseFactor from the initial factor, call by call
		std::vector<uint> down; // then decreaseFactor, call by call
	};
	const Steps rows[] = {
	    {"hq", {3, 3}, {2, 2}}, {"edge", {3, 3}, {2, 2}}, {"advmame", {3, 4, 4}, {3, 2, 2}},
	    {"sai", {2}, {2}},      {"supersai", {2}, {2}},   {"supereagle", {2}, {2}},
	    {"pm", {2}, {2}},       {"dotmatrix", {2}, {2}},  {"tv", {2}, {2}},
	};
	for (const Steps &row : rows) {
		SCOPED_TRACE(row.id);
		std::unique_ptr<Scaler> s = makeScaler(row.id, Graphics::PixelFormat::createFormatRGB565());
		ASSERT_TRUE(s);
		for (uint f : row.up)
			EXPECT_EQ(f, s->increaseFactor());
		for (uint f : row.down)
			EXPECT_EQ(f, s->decreaseFactor());
		EXPECT_EQ(row.down.back(), s->getFactor());
	}
}

// Factor 1 is the shared copy, whatever the scaler.
TEST(ScalerPlugins, FactorOneCopies) {
	for (const PluginRow &row : kRows) {
		SCOPED_TRACE(row.id);
		std::unique_ptr<Scaler> s = makeScaler(row.id, Graphics::PixelFormat::createFormatRGB565());
		s->setFactor(1);
		Frame f(3, 2, 2, 4);
		for (int y = 0; y < 2; ++y)
			for (int x = 0; x < 3; ++x)
				f.set(x, y, 0x1000 + y * 16 + x);
		const Picture p = scaleFrame(*s, f);
		for (int y = 0; y < 2; ++y)
			for (int x = 0; x < 3; ++x)
				EXPECT_EQ(f.get(x, y), p.at(x, y));
	}
}

// Rectangles of 1 to 3 rows and 0 to 2 columns, with a source border of exactly the plug-in's
// extra pixels: every scaler stays inside its buffers (the sanitizer checks) in every layout,
// RGB555 with bit 15 set and 32-bit pixels with a top byte among them.
TEST(ScalerPlugins, SmallRectanglesStayInsideTheBorder) {
	std::vector<Layout> layouts = smoothingLayouts();
	layouts.push_back({"CLUT8", Graphics::PixelFormat::createFormatCLUT8()});
	for (const ScalerPluginObject *p : getScalerPlugins())
		for (const Layout &l : layouts) {
			std::unique_ptr<Scaler> probe(p->createInstance(l.format));
			if (!probe)
				continue;
			for (uint factor : p->getSupportedFactors())
				for (int h = 0; h <= 3; ++h)
					for (int w = 0; w <= 2; ++w) {
						SCOPED_TRACE(testing::Message()
						             << p->getName() << " " << l.name << " factor " << factor << " " << w << "x" << h);
						std::unique_ptr<Scaler> s(p->createInstance(l.format));
						s->setFactor(factor);
						const int bpp = l.format.bytesPerPixel;
						Frame f(w, h, bpp, (int)p->extraPixels());
						uint32 seed = 0x9E3779B9;
						for (int y = -f.border(); y < h + f.border(); ++y)
							for (int x = -f.border(); x < w + f.border(); ++x) {
								seed = seed * 1664525 + 1013904223;
								// Few values, with bit 15 and the top byte often set.
								f.set(x, y, (seed >> 29) * 0x80402011u);
							}
						if (p->useOldSource()) {
							s->setSource(nullptr, f.pitch(), w, h, f.border());
							s->enableSource(true);
						}
						const Picture once = scaleFrame(*s, f);
						EXPECT_EQ((size_t)w * h * factor * factor, once.px.size());
						// A second scale of the same frame gives the same picture.
						EXPECT_EQ(once.px, scaleFrame(*s, f).px);
					}
		}
}
