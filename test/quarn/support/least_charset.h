#ifndef TEST_QUARN_SUPPORT_LEAST_CHARSET_H
#define TEST_QUARN_SUPPORT_LEAST_CHARSET_H

// A charset renderer that draws nothing: every character is eight pixels wide and the font eight
// rows high, so that a test can place text without a font resource.
//   vm._charset = new QuarnTest::LeastCharsetRenderer(&vm); // the engine deletes it

#include "engines/quarn/gfx/charset.h"

namespace QuarnTest {

class LeastCharsetRenderer : public Quarn::CharsetRendererCommon {
public:
	explicit LeastCharsetRenderer(Quarn::QuarnEngine *vm) : CharsetRendererCommon(vm) {}
	void printChar(int /*chr*/, bool /*ignoreCharsetMask*/) override { _left += 8; }
	void setCurID(int32 id) override { _curId = id; }
	int getFontHeight() override { return 8; }
	int getCharWidth(uint16 /*chr*/) override { return 8; }
};

} // namespace QuarnTest

#endif
