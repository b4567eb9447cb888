// Script texts made printable: the escapes that stand for a variable's value, a verb, an
// object's or actor's name and a string are filled in, the printing escapes go through as
// they are, and a few game texts are mended. The Korean releases choose the particle after a
// name by the name's last syllable.

#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/bidi_text.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace Quarn {

namespace {

// Names and strings may name further names and strings; a text that names itself would never
// end, and one that names itself twice at every level would take work that doubles with each.
const int kMaxExpansionDepth = 8;
const int kMaxExpansions = 256; // in one text, at every depth

// The particles by number, two bytes of code page 949 each; 0 none.
const uint16 kKoreanParticles[12] = {
    0x0000, // 0: none
    0xC0B8, // 1
    0x0000, // 2: none
    0xC0CC, // 3
    0xB0A1, // 4
    0xC0CC, // 5
    0xB8A6, // 6
    0xC0BB, // 7
    0xBFCD, // 8
    0xB0FA, // 9
    0xB4C2, // 10
    0xC0BA, // 11
};

bool isJapaneseLeadByte(int c) {
	return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFD);
}

// The writer of one conversion: every byte goes through the bound.
struct TextOut {
	byte *dst;
	int size;
	bool *full; // null: a text that does not fit ends the game; else it is cut, and this set
	int n = 0;

	// Whether count more bytes fit; a text that may be cut takes nothing more once they do not.
	bool room(int count) {
		if (!full)
			return true;
		if (!*full && count <= size - 1 - n)
			return true;
		*full = true;
		return false;
	}
	bool stopped() const { return full && *full; }
	void put(byte b) {
		if (!room(1))
			return;
		if (n >= size - 1)
			error("convertMessageToString: buffer overflow");
		dst[n++] = b;
	}
	void put(const char *s) {
		while (*s)
			put((byte)*s++);
	}
	// An escape goes in whole or, where the text is cut, not at all.
	void put(std::initializer_list<byte> bytes) {
		if (!room((int)bytes.size()))
			return;
		for (byte b : bytes)
			put(b);
	}
	byte *rest() { return dst + n; }
	int restSize() const { return size - n; }
};

bool *cutFlag(QuarnEngine &vm) {
	return vm._messageCutWhenFull ? &vm._messageFull : nullptr;
}

} // namespace

int QuarnEngine::convertMessageToString(const byte *msg, byte *dst, int dstSize) {
	_messageCutWhenFull = false;
	if (msg && _existLanguageFile) {
		// Only a text that has a translation is replaced: a copy of one that has none could cut
		// an escape whose argument is 0. The zeros after the copy end any escape it ends in.
		byte translated[2048 + 4] = {};
		if (translateLine(msg, translated, 2048))
			return convertMessage(translated, dst, dstSize, 0);
	}
	return convertMessage(msg, dst, dstSize, 0);
}

int QuarnEngine::convertMessageCut(const byte *msg, byte *dst, int dstSize) {
	// Only the engine's banners convert this way; no instruction's operands follow their texts
	// (readVar reads no index word meanwhile).
	_messageCutWhenFull = true;
	_messageFull = false;
	const int n = convertMessage(msg, dst, dstSize, 0);
	_messageCutWhenFull = false;
	return n;
}

int QuarnEngine::convertMessage(const byte *msg, byte *dst, int dstSize, int depth) {
	assert(dst && "dst");
	if (!msg) {
		debug(0, "Bad message in convertMessageToString, ignoring");
		if (dstSize > 0)
			dst[0] = 0;
		return 0;
	}
	if (dstSize < 1)
		error("convertMessageToString: buffer overflow");
	if (depth == 0) {
		_messageExpansions = 0;
		_messageExpansionCut = false;
	}
	// The translations of the Korean releases come with the translation bundles.

	// A resource's text ends with its resource at the latest.
	TextCursor in(msg, bytesHeldFrom(msg));
	TextOut out{dst, dstSize, cutFlag(*this)};
	const bool loomPCE = _game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine;
	const bool indy3GermanFix = _game.id == GID_INDY3 && _language == Common::kLangGerman && enhancementEnabled(4);
	const bool japanese = _language == Common::kLangJapanese;
	const int script = runningScriptNumber();

	while (!out.stopped()) {
		const byte chr = in.next();
		if (!chr)
			break;

		if (loomPCE) {
			// This release's font holds the pictures of these characters elsewhere.
			if (chr == 15 && in.peek() == ' ') {
				out.put({0x5D, 0x5E});
				continue;
			}
			if (chr == 28 && in.peek() == ' ') {
				out.put({0x3E, 0x2A});
				continue;
			}
			if (chr == 25) {
				out.put('/');
				continue;
			}
		}

		if (chr == 255) {
			if (indy3GermanFix &&
			    ((_roomResource == 23 && in.peek() == '.') || (_roomResource == 21 && in.peek() == ' '))) {
				// An sharp s that lost its character code.
				out.put(0xE1);
				continue;
			}
			const byte code = in.next();
			if (!code)
				break;
			switch (code) {
				case 1:
				case 2:
				case 3:
				case 8:
					out.put({255, code});
					break;
				case 4:
					out.n += convertIntMessage(out.rest(), out.restSize(), in.le16());
					break;
				case 5:
				case 6:
				case 7: {
					const int var = in.le16();
					if (!out.room(1))
						break;
					// A full buffer can take no more text; what is left out is warned about once a text.
					Common::String cut;
					if (depth >= kMaxExpansionDepth)
						cut = Common::String::format("nested deeper than %d", kMaxExpansionDepth);
					else if (_messageExpansions >= kMaxExpansions)
						cut = Common::String::format("more than %d in one text", kMaxExpansions);
					else if (out.restSize() <= 1)
						cut = "into a full buffer";
					if (!cut.empty()) {
						if (!_messageExpansionCut)
							warning("convertMessageToString: expansions %s; the rest is dropped", cut.c_str());
						_messageExpansionCut = true;
						break;
					}
					++_messageExpansions;
					if (code == 5)
						out.n += convertVerbMessage(out.rest(), out.restSize(), var, depth + 1);
					else if (code == 6)
						out.n += convertNameMessage(out.rest(), out.restSize(), var, depth + 1);
					else
						out.n += convertStringMessage(out.rest(), out.restSize(), var, depth + 1);
					break;
				}
				case 9:
				case 10:
				case 12:
				case 13:
				case 14: {
					byte lo = in.next();
					const byte hi = in.next();
					// A talk animation the script asks for before the sound it belongs to.
					if (code == 9 && lo == 8 && _game.id == GID_SAMNMAX && _currentRoom == 52 && script == 102 &&
					    enhancementEnabled(2) && readVar(0x8000 | 95) && (readVar(171) == 997 || readVar(171) == 998))
						lo = 7;
					out.put({255, code, lo, hi});
					break;
				}
				default:
					// Unknown codes are dropped; what follows reads as text.
					break;
			}
			continue;
		}

		if (chr == '@' && !(japanese && out.n > 0 && isJapaneseLeadByte(out.dst[out.n - 1])))
			continue;
		out.put(chr);
	}

	// A line of the German release that the original interpreter showed without its talk
	// animation.
	if (_game.id == GID_SAMNMAX && _language == Common::kLangGerman && _currentRoom == 56 && script == 200 &&
	    enhancementEnabled(2) && _currentScript != 0xFF && _scriptBase) {
		const size_t offset = (size_t)(_scriptPointer - _scriptBase);
		if (offset == 58854 || offset == 58227) {
			out.put({255, 9, 14, 0});
		}
	}
	// A stage direction the German release prints as if spoken.
	static const char kAcrossArms[] = "Across-arms ";
	const int acrossLength = (int)sizeof(kAcrossArms) - 1;
	if (_game.id == GID_ATLANTIS && _language == Common::kLangGerman && _currentRoom == 28 && enhancementEnabled(4) &&
	    isScriptRunning(204) && out.n >= acrossLength &&
	    !memcmp(out.dst + out.n - acrossLength, kAcrossArms, acrossLength))
		out.n -= acrossLength;

	dst[out.n] = 0;
	return out.n;
}

int QuarnEngine::convertIntMessage(byte *dst, int dstSize, int var) {
	char text[16];
	snprintf(text, sizeof(text), "%d", readVar((uint)var));
	TextOut out{dst, dstSize, cutFlag(*this)};
	if (out.room((int)strlen(text)))
		out.put(text);
	dst[out.n] = 0;
	return out.n;
}

int QuarnEngine::convertVerbMessage(byte *dst, int dstSize, int var, int depth) {
	const bool korean = _useCJKMode && _language == Common::kLangKorean;
	bool particles = false;
	if (korean && (var & 0x8000)) {
		var &= 0x7FFF;
		particles = true;
	}
	const int num = readVar((uint)var);
	if (!num)
		return 0;
	const bool townsV3 = _game.platform == Common::kPlatformFMTowns && _game.version == 3;
	int slot = 0;
	for (int i = 1; i < (int)_verbs.size(); ++i) {
		const VerbSlot &vs = _verbs[i];
		if (vs.verbid == num && vs.type == kTextVerbType && (!vs.saveid || townsV3)) {
			slot = i;
			break;
		}
	}
	if (!slot)
		return 0;
	if (!particles)
		return convertMessage(getResourceAddress(rtVerb, slot), dst, dstSize, depth);

	// The verb with the particle its object takes, as the Korean releases build it.
	static const byte kObjectParticle[] = {255, 7, 0x03, 0x80, 0};
	static const byte kObjectParticleDo[] = {255, 7, 0x03, 0x80, ' ', 0xC7, 0xE2, 0xC7, 0xD8, 0};
	static const byte kTopicParticle[] = {255, 7, 0x04, 0x80, 0};
	const byte *text = nullptr;
	if (_game.id == GID_MONKEY_VGA) {
		if (num == 11)
			text = kObjectParticle;
		else if (num <= 10)
			text = kObjectParticleDo;
		else if (num == 13)
			text = kTopicParticle;
	} else if (_game.id == GID_MONKEY2) {
		if (num == 10)
			text = kTopicParticle;
		else if (num == 11)
			text = kObjectParticleDo;
		else if (num >= 2 && num <= 9)
			text = kObjectParticle;
	}
	if (!text) {
		dst[0] = 0;
		return 0;
	}
	return convertMessage(text, dst, dstSize, depth);
}

namespace {

// The particle flags of a text by its last Hangul syllable.
byte koreanParticleFlagsOf(const byte *text, int length) {
	for (int i = length - 2; i >= 0; --i) {
		const int lead = text[i], trail = text[i + 1];
		if (trail >= 0xA1 && trail <= 0xFE && lead >= 0xB0 && lead <= 0xC8) {
			const int consonant = QuarnEngine::getKoreanGlyphIndex(lead, trail);
			return consonant == 8 ? 3 : consonant ? 1 : 0;
		}
	}
	return 0;
}

} // namespace

int QuarnEngine::convertNameMessage(byte *dst, int dstSize, int var, int depth) {
	const int num = readVar((uint)var);
	if (!num)
		return 0;
	const byte *name = getObjOrActorName(num);
	// An object of this room whose name the game forgot; its neighbour carries it.
	if (_game.id == GID_INDY3 && _roomResource == 59 && num == 725 && (!name || !name[0]) && whereIsObject(724) != -1 &&
	    enhancementEnabled(2))
		name = getObjOrActorName(724);
	const int n = convertMessage(name, dst, dstSize, depth);
	if (_useCJKMode && _language == Common::kLangKorean)
		_koreanParticleFlags = koreanParticleFlagsOf(dst, n);
	return n;
}

int QuarnEngine::convertStringMessage(byte *dst, int dstSize, int var, int depth) {
	if (_game.version <= 2) {
		// The string lies in consecutive variables, a character in each one's low byte.
		TextOut out{dst, dstSize, cutFlag(*this)};
		for (int v = var; v >= 0 && v < _numVariables; ++v) {
			const byte c = (byte)_quarnVars[v];
			if (!c)
				break;
			if (c != '@')
				out.put(c);
		}
		dst[out.n] = 0;
		return out.n;
	}
	if (_game.version == 3 || _game.version >= 6)
		var = readVar((uint)var);

	if (_useCJKMode && _language == Common::kLangKorean && (var & 0x8000)) {
		const int p = var & 0x7FFF;
		const int bit0 = _koreanParticleFlags & 1, bit1 = (_koreanParticleFlags >> 1) & 1;
		const int entry = p == 0 ? bit0 - bit1 : 2 * p + bit0;
		if (entry < 0 || entry >= (int)ARRAYSIZE(kKoreanParticles)) {
			warning("convertStringMessage: there is no particle %d", p);
			dst[0] = 0;
			return 0;
		}
		const uint16 word = kKoreanParticles[entry];
		const byte text[3] = {(byte)(word >> 8), (byte)word, 0};
		return convertMessage(text, dst, dstSize, depth);
	}

	const int n = convertMessage(getStringAddress(var), dst, dstSize, depth);
	if (_useCJKMode && _language == Common::kLangKorean)
		_koreanParticleFlags = koreanParticleFlagsOf(dst, n);
	return n;
}

void QuarnEngine::fakeBidiString(byte *ltext, bool ignoreVerb, int ltextSize) {
	turnTextRightToLeft(ltext, ignoreVerb, ltextSize, _game.id);
}

bool QuarnEngine::prepareBidiGuiText(const char *text, byte *out, int size) {
	if ((_game.id != GID_LOOM && _game.id != GID_ZAK) || _language != Common::kLangHebrew || size <= 0)
		return false;
	Common::strlcat((char *)out, text, (size_t)size);
	// A verb escape stays inside the words it stands among.
	fakeBidiString(out, true, size);
	return true;
}

} // namespace Quarn
