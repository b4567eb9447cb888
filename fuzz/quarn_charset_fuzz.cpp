// Any bytes as a classic or version-3 charset resource, and a text drawn with it or with a
// built-in font of versions 1 and 2: measuring, breaking, printing character by character (into
// a virtual screen or the text surface) and drawing through a print slot must keep every read
// inside the charset, the font and the text, and every write inside the screens.
//
// Input: a flags byte (bit 0: removable text, bit 1: version 6, or version 3 with bit 7, bit 2:
// CGA colours, bit 7: the renderers of versions 1 to 3, the built-in font's language from the
// pen's row without bit 1), the pen's column and row, a colour, the text's length, the text,
// then the charset resource.
//
// An input that starts with "CJK" is a double-byte font instead: a mode byte (0 a Korean multi
// font "korean00.fnt", 1 the single "korean.fnt", 2 the Chinese "chinese_gb16x12.fnt", 3 the
// Sega CD's glyphs from charset 5), the text's length, the text, then the file; the font is
// loaded as at start-up and the text's pairs are looked up and drawn.
#include "common/searchman.h"
#include "script_rig.h"
#include "test/support/memory_archive.h"

#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>
#include <vector>

namespace {

const int kHeader = 5;

const Common::Language kOldFontLanguages[] = {Common::kLangEnglish, Common::kLangGerman,  Common::kLangFrench,
                                              Common::kLangItalian, Common::kLangSpanish, Common::kLangRussian,
                                              Common::kLangHebrew,  Common::kLangCatalan};

void fuzzDoubleByteFont(QuarnTest::ScriptRig &rig, const uint8_t *input, size_t size) {
	if (size < 2)
		return;
	Quarn::QuarnEngine &vm = rig.vm();
	const int mode = input[0] & 3;
	const size_t textLength = std::min<size_t>(input[1], size - 2);
	const byte *text = input + 2;
	const std::string file((const char *)text + textLength, size - 2 - textLength);
	static const char *const names[] = {"korean00.fnt", "korean.fnt", "chinese_gb16x12.fnt", "unused.fnt"};
	TestSupport::MemoryArchive files;
	files.add(names[mode], file);
	SearchMan.add("fuzz-fonts", &files, 0, false);
	const Common::Platform platform = vm._game.platform;
	const byte id = vm._game.id;
	vm._language = mode < 2 ? Common::kLangKorean : mode == 2 ? Common::kLangChineseSimplified : Common::kLangJapanese;
	if (mode == 2)
		vm._game.id = Quarn::GID_MONKEY2;
	if (mode == 3) {
		vm._game.id = Quarn::GID_MONKEY;
		vm._game.platform = Common::kPlatformSegaCD;
		vm._res->nukeResource(Quarn::rtCharset, 5);
		byte *res = vm._res->createResource(Quarn::rtCharset, 5, (uint32)file.size());
		if (res && !file.empty())
			memcpy(res, file.data(), file.size());
	}
	Graphics::Surface s;
	s.create(24, 24, Graphics::PixelFormat::createFormatCLUT8());
	rig.expectFatal([&] {
		vm.loadCJKFont();
		if (!vm._useCJKMode)
			return;
		Quarn::CharsetRendererClassic pen(&vm);
		pen._color = 5;
		pen._shadowColor = 2;
		for (size_t i = 0; i + 1 < textLength; i += 2) {
			const int code = text[i] | text[i + 1] << 8;
			if (vm._useMultiFont)
				vm.selectKoreanFontSet(text[i] & 31, text[i + 1] & 31);
			const byte *glyph = vm.get2byteCharPtr(code);
			if (glyph)
				pen.drawBits1(s, (int)(text[i] % 30) - 4, (int)(text[i + 1] % 30) - 4, glyph, 0, vm._2byteWidth,
				              vm._2byteHeight);
			// The classic renderer's own path, with the shadow's wider box.
			pen._shadowMode = 1;
			pen.drawChar(code, s, text[i] % 20, text[i + 1] % 20);
		}
	});
	s.free();
	SearchMan.remove("fuzz-fonts");
	vm._game.platform = platform;
	vm._game.id = id;
	vm._language = Common::kLangEnglish;
	vm._useCJKMode = vm._useMultiFont = false;
	vm._2byteFontPtr = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static QuarnTest::ScriptRig *rig = nullptr;
	if (size < kHeader)
		return 0;
	if (!rig) {
		rig = new QuarnTest::ScriptRig(5);
		Quarn::QuarnEngine &vm = rig->vm();
		vm._res->allocResTypeData(Quarn::rtCharset, Quarn::makeTag('C', 'H', 'A', 'R'), 8, Quarn::kResModeStatic);
		vm._res->allocResTypeData(Quarn::rtString, 0, 4, Quarn::kResModeDynamic);
		vm._numCharsets = 4;
		// The other charsets a text may name are in no room: selecting one is the fatal error.
		for (int i = 0; i < 8; ++i)
			vm._res->_types[Quarn::rtCharset][(Quarn::ResId)i]._roomOffset = 0xFFFFFFFF;
		vm._charset = new Quarn::CharsetRendererClassic(&vm);
	}
	// The test system keeps every line logged: kept across inputs they would grow without end.
	rig->harness().system().clearLog();
	if (!memcmp(input, "CJK", 3)) {
		fuzzDoubleByteFont(*rig, input + 3, size - 3);
		return 0;
	}
	// The renderers live from input to input, made once each: a fatal error leaves nothing behind.
	static Quarn::CharsetRenderer *classic = rig->vm()._charset;
	static Quarn::CharsetRendererV3 *v3 = new Quarn::CharsetRendererV3(&rig->vm());
	static Quarn::CharsetRendererV2 *v2[8] = {};
	static const uint32 features = rig->vm()._game.features;
	Quarn::QuarnEngine &vm = rig->vm();
	const byte flags = input[0];
	const int left = input[1] + (flags & 8 ? 256 : 0), top = input[2], colour = input[3];
	const size_t textLength = std::min<size_t>(input[4], size - kHeader);
	const byte *text = input + kHeader;
	const byte *charset = text + textLength;
	const size_t charsetSize = size - kHeader - textLength;

	const bool old = (flags & 0x80) != 0;
	vm._game.version = old ? (flags & 2 ? 3 : 2) : flags & 2 ? 6 : 5;
	vm._game.features = old ? features | Quarn::GF_16COLORS : features;
	if (!old) {
		vm._charset = classic;
	} else if (flags & 2) {
		vm._charset = v3;
	} else {
		Quarn::CharsetRendererV2 *&font = v2[top & 7];
		if (!font)
			font = new Quarn::CharsetRendererV2(&vm, kOldFontLanguages[top & 7]);
		vm._charset = font;
	}
	vm._renderMode = flags & 4 ? Common::kRenderCGA : Common::kRenderDefault;
	vm._res->nukeResource(Quarn::rtCharset, 1);
	byte *res = vm._res->createResource(Quarn::rtCharset, 1, (uint32)charsetSize);
	if (res && charsetSize)
		memcpy(res, charset, charsetSize);
	// The text as the engine holds it: in a resource, ended by a 0.
	byte *string = vm._res->createResource(Quarn::rtString, 1, (uint32)textLength + 1);
	memcpy(string, text, textLength);
	string[textLength] = 0;
	for (int i = 0; i < 16; ++i)
		vm._charsetColorMap[i] = (byte)(i * 7);

	Quarn::CharsetRenderer &cs = *vm._charset;
	// A fatal error jumps out of the run: what it uses lives outside it.
	std::vector<byte> broken(string, string + textLength + 1);
	broken.resize(broken.size() + 8, 0);
	Graphics::Surface small;
	small.create(16, 16, Graphics::PixelFormat::createFormatCLUT8());
	rig->expectFatal([&] {
		cs.setCurID(1);
		cs.getStringWidth(0, string, (uint)textLength);
		cs.addLinebreaks(flags & 16 ? 1 : 0, broken.data(), 0, colour, (uint)broken.size());

		cs._top = top;
		cs._left = cs._startLeft = left;
		cs._right = vm._screenWidth - 1;
		cs._firstChar = true;
		cs._disableOffsX = (flags & 32) != 0;
		cs.setColor((byte)colour);
		for (size_t i = 0; i < textLength; ++i)
			cs.printChar(text[i], !(flags & 1));
		vm.restoreCharsetBg();

		for (size_t i = 0; i < textLength && i < 8; ++i)
			cs.drawChar(text[i], small, (int)(i * 3) - 4, (int)i - 2);

		Quarn::StringTab &st = vm._string[1];
		st.xpos = (int16)left;
		st.ypos = (int16)top;
		st.right = (int16)(vm._screenWidth - 1);
		st.charset = 1;
		st.color = (byte)colour;
		st.center = (flags & 64) != 0;
		vm.drawString(1, string);
	});
	small.free();
	vm._res->nukeResource(Quarn::rtString, 1);
	return 0;
}
