#ifndef TEST_QUARN_SUPPORT_LEAST_VERB_CANVAS_H
#define TEST_QUARN_SUPPORT_LEAST_VERB_CANVAS_H

// A verb canvas for an engine without a charset renderer: the engine's screens, text measured
// as eight pixels a character and eight rows, and nothing drawn. The script rig installs it.

#include "engines/quarn/quarn.h"

namespace QuarnTest {

class LeastVerbCanvas : public Quarn::VerbCanvas {
public:
	explicit LeastVerbCanvas(Quarn::QuarnEngine &vm) : _vm(vm) {}

	Quarn::VirtScreen *findVirtScreen(int y) override { return _vm.findVirtScreen(y); }
	Common::Rect drawText(int /*slot*/, const Quarn::VerbTextStyle &style, const byte *text) override {
		int chars = 0;
		while (text[chars])
			++chars;
		const int w = 8 * chars;
		const int left = style.center ? style.x - w / 2 : style.x;
		Common::Rect r;
		r.left = (int16)left;
		r.top = style.y;
		r.right = (int16)(left + w);
		r.bottom = (int16)(style.y + 8);
		return r;
	}
	void restoreBackground(const Common::Rect & /*rect*/, byte /*colour*/) override {}
	void drawImageStrip(Quarn::VirtScreen & /*vs*/, const byte * /*image*/, uint32 /*size*/, int /*column*/,
	                    int /*row*/, int /*width*/, int /*height*/, int /*strip*/, bool /*transparent*/) override {}
	void markRectAsDirty(Quarn::VirtScreen & /*vs*/, const Common::Rect & /*rect*/) override {}
	int townsTextTransparentColour() override { return -1; }
	int defaultCharset(int /*slot*/) override { return 0; }
	int currentCharset() override { return 0; }

private:
	Quarn::QuarnEngine &_vm;
};

} // namespace QuarnTest

#endif
