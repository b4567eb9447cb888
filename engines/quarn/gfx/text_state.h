#ifndef ENGINES_QUARN_GFX_TEXT_STATE_H
#define ENGINES_QUARN_GFX_TEXT_STATE_H

// The text's state: the print slots, the message printer and the message conversion, the
// charset colours, the double-byte fonts and the fan translation. The engine object derives
// from it, so its members keep their names there.

#include "common/array.h"
#include "common/rect.h"
#include "common/types.h"
#include "engines/quarn/gfx/message.h"

namespace Graphics {
class FontSJIS;
}

namespace Quarn {

class TranslationBundle;

struct TextState {
	// The fan translation (translation.cpp).
	TranslationBundle *_languageBundle = nullptr;
	bool _existLanguageFile = false;
	// The message printer (message_print.cpp). The message state: _haveMsg 0 none, 0xFF
	// printing, 1 printed and waiting, 3 (HE) the voice ended.
	bool _keepText = false;
	// The next removal of the last message clears its screen even with no text recorded: a menu
	// put the picture back under it.
	bool _forceCharsetBgRestore = false;
	uint8 _msgCount = 0;
	byte _charsetBuffer[512] = {};
	int32 _charsetBufPos = 0;
	bool _haveActorSpeechMsg = false;
	bool _useTalkAnims = false;
	Common::Rect _townsSavedStr;
	// The message conversion (message_convert.cpp).
	int _messageExpansions = 0;        // made so far by the text being converted
	bool _messageExpansionCut = false; // one of them was left out, and warned about
	bool _messageCutWhenFull = false;  // the text being converted is cut where dst fills
	bool _messageFull = false;         // ... and it was
	// Korean: bit 0 the last inserted name or string ends in a final consonant, bit 1 it is
	// the one that takes the other particles.
	byte _koreanParticleFlags = 0;
	// The print slots, the colour map of glyph values, the pen of the next character,
	// and the double-byte font state (no double-byte font is loaded yet: the mode stays off).
	StringTab _string[kNumStringSlots];
	byte _charsetColorMap[16] = {};
	byte _charsetColor = 0;
	int32 _nextLeft = 0, _nextTop = 0;
	bool _msgHas2Byte = false;
	byte _newLineCharacter = 0;
	bool _useCJKMode = false;
	int _2byteWidth = 0, _2byteHeight = 0;
	// The double-byte glyphs: the current font, ((width + 7) / 8) x height bytes a glyph, and
	// the glyphs it holds.
	const byte *_2byteFontPtr = nullptr;
	uint32 _2byteGlyphCount = 0;
	int _2byteShadow = 0;
	bool _useMultiFont = false;
	int _numLoadedFont = 0;
	struct KoreanFontSet {
		Common::Array<byte> glyphs; // empty when the file is not there
		int width = 0, height = 0, shadow = 0;
	};
	KoreanFontSet _koreanFontSets[20];
	Common::Array<byte> _2byteFontData; // the single font, or the Sega CD's glyphs from charset 5
	bool _rawJapaneseCopied = false;    // charset 5 is in _2byteFontData
	Graphics::FontSJIS *_cjkFont = nullptr;
};

} // namespace Quarn

#endif
