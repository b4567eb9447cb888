// Key and text events as SDL hands them over, on arbitrary bytes: the first four bytes a key,
// two a modifier set, the rest the text of the input method. Nothing may crash, and a
// character comes out only from well-formed text.
#include "backends/events/sdl/sdl-events.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 6)
		return 0;
	SDL_Keycode key;
	Uint16 mod;
	memcpy(&key, data, 4);
	memcpy(&mod, data + 4, 2);
	// SDL's text field: at most 31 bytes and a NUL.
	char text[32] = {};
	memcpy(text, data + 6, size - 6 < 31 ? size - 6 : 31);

	const uint32 cp = SdlEventSource::firstCodePoint(text);
	if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
		__builtin_trap();
	if ((unsigned char)text[0] >= 0x80 && cp != 0 && cp < 0x80)
		__builtin_trap();
	SdlEventSource::translateKeyCode(key);
	SdlEventSource::computeAscii(key, mod, (uint16)cp);
	return 0;
}
