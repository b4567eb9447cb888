#ifndef TEST_QUARN_SUPPORT_RECORDING_VERB_CANVAS_H
#define TEST_QUARN_SUPPORT_RECORDING_VERB_CANVAS_H

// A verb canvas that records what the verbs draw, with the engine's screens and the least
// canvas's text measure (eight pixels a character, eight rows):
//
//   auto *canvas = new QuarnTest::RecordingVerbCanvas(vm);
//   vm.setVerbCanvas(canvas);   // the engine owns it
//   vm.drawVerb(1, false);
//   EXPECT_EQ(canvas->texts.back().text, "Open");

#include "engines/quarn/quarn.h"
#include "least_verb_canvas.h"

#include <string>
#include <vector>

namespace QuarnTest {

class RecordingVerbCanvas : public Quarn::VerbCanvas {
public:
	struct Text {
		int slot;
		Quarn::VerbTextStyle style;
		std::string text;
	};
	struct Fill {
		Common::Rect rect;
		byte colour;
	};
	struct Strip {
		Quarn::VirtScreenNumber screen;
		int column, row, width, height, strip;
		bool transparent;
	};

	explicit RecordingVerbCanvas(Quarn::QuarnEngine &vm) : _least(vm) {}

	Quarn::VirtScreen *findVirtScreen(int y) override { return _least.findVirtScreen(y); }
	Common::Rect drawText(int slot, const Quarn::VerbTextStyle &style, const byte *text) override {
		texts.push_back({slot, style, std::string((const char *)text)});
		return _least.drawText(slot, style, text);
	}
	void restoreBackground(const Common::Rect &rect, byte colour) override { restores.push_back({rect, colour}); }
	void drawImageStrip(Quarn::VirtScreen &vs, const byte * /*image*/, uint32 /*size*/, int column, int row, int width,
	                    int height, int strip, bool transparent) override {
		strips.push_back({(Quarn::VirtScreenNumber)vs.number, column, row, width, height, strip, transparent});
	}
	void markRectAsDirty(Quarn::VirtScreen & /*vs*/, const Common::Rect &rect) override { dirty.push_back(rect); }
	int townsTextTransparentColour() override { return townsTransparent; }
	int defaultCharset(int /*slot*/) override { return charset; }
	int currentCharset() override { return charset; }

	void clear() {
		texts.clear();
		restores.clear();
		strips.clear();
		dirty.clear();
	}

	std::vector<Text> texts;
	std::vector<Fill> restores;
	std::vector<Strip> strips;
	std::vector<Common::Rect> dirty;
	int townsTransparent = -1;
	int charset = 3;

private:
	LeastVerbCanvas _least;
};

} // namespace QuarnTest

#endif
