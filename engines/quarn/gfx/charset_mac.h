#ifndef ENGINES_QUARN_GFX_CHARSET_MAC_H
#define ENGINES_QUARN_GFX_CHARSET_MAC_H

#include "engines/quarn/gfx/charset.h"

namespace Graphics {
class Font;
}

namespace Quarn {

// The Macintosh text of Indiana Jones and Loom in the interface's fonts, at twice the game's
// resolution: a mask into the text surface and the colour onto the Macintosh screen. The pen
// stays in game pixels; _pad keeps an odd Macintosh column between characters.
class CharsetRendererMac : public CharsetRendererCommon {
public:
	explicit CharsetRendererMac(QuarnEngine *vm);
	~CharsetRendererMac() override;
	void printChar(int chr, bool ignoreCharsetMask) override;
	int getStringWidth(int arg, const byte *text, uint size) override;
	void setCurID(int32 id) override;
	int getFontHeight() override;
	int getCharWidth(uint16 chr) override;
	void setColor(byte color, bool shadowFlag = false) override;

	const Graphics::Font *_font = nullptr;
	bool _useCorrectFontSpacing = false;
	bool _pad = false;
	int32 _lastTop = 0;
	// The black-and-white screen's grey glyphs are drawn here first.
	Graphics::Surface *_glyphSurface = nullptr;

protected:
	byte getTextColor(int color) const;
	byte getTextShadowColor() const;
	// Colour -1 draws the mask alone.
	void printCharInternal(int chr, int color, bool shadow, int macLeft, int macTop);
};

} // namespace Quarn

#endif
