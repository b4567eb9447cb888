/*
 * Converts names between Unicode and an ASCII form in the Punycode scheme, marked by the prefix
 * "xn--". The encoder copies ASCII characters first and then describes each remaining one by a
 * number that combines its value and position; the decoder replays these numbers as insertions.
 * Both adapt their digit thresholds in the same way after each character and must stay in step.
 * The filename functions add a layer that hides characters a host may refuse, applied before
 * encoding and undone after decoding.
 */
#include "common/punycode.h"

#include "common/debug.h"
#include "common/textconsole.h"

namespace Common {

namespace {

// The parameters of RFC 3492. Changing one would make names that are already encoded unreadable.
const uint32 kBase = 36;
const uint32 kTMin = 1;
const uint32 kTMax = 26;
const uint32 kSkew = 38;
const uint32 kDamp = 700;
const uint32 kInitialBias = 72;
const uint32 kInitialN = 128;
const uint32 kMaxInt = 0xFFFFFFFF;

// Characters that a file name on some host cannot hold.
const char kSpecialChars[] = "/\":*|\\?%<>\x7f";

char encodeDigit(uint32 d) {
	return (char)(d < 26 ? 'a' + d : '0' + d - 26);
}

// kBase for a character that is no digit.
uint32 decodeDigit(char c) {
	if (c >= 'a' && c <= 'z')
		return c - 'a';
	if (c >= 'A' && c <= 'Z')
		return c - 'A';
	if (c >= '0' && c <= '9')
		return c - '0' + 26;
	return kBase;
}

// The result lies between 1 and 26, so kBase minus it is at least 10 and can serve as a divisor.
// With a bias of 21, k = 36 gives 15 and k = 72 gives 26.
uint32 threshold(uint32 k, uint32 bias) {
	if (k <= bias)
		return kTMin;
	if (k >= bias + kTMax)
		return kTMax;
	return k - bias;
}

uint32 adaptBias(uint32 delta, uint32 numPoints, bool firstTime) {
	delta = firstTime ? delta / kDamp : delta / 2;
	delta += delta / numPoints;
	uint32 k = 0;
	while (delta > ((kBase - kTMin) * kTMax) / 2) {
		delta /= kBase - kTMin;
		k += kBase;
	}
	return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

bool isSpecial(char32_t c) {
	if (c < 32)
		return true;
	for (const char *p = kSpecialChars; *p; ++p)
		if (c == (char32_t)(byte)*p)
			return true;
	return false;
}

// Capitals do not count, as the encoder writes only lower-case digits.
bool isEncodedChar(char c) {
	return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // End of anonymous namespace

String punycode_encode(const U32String &src) {
	const uint32 srcLen = src.size();
	String dst("xn--");
	uint32 h = 0;
	for (uint32 i = 0; i < srcLen; ++i) {
		if (src[i] < 0x80) {
			dst += (char)src[i];
			++h;
		}
	}
	const uint32 b = h;

	if (h == srcLen) {
		String name = src.encode();
		bool looksEncoded = srcLen > 4 && name.hasPrefix("xn--");
		// Plain ASCII is returned unchanged unless it ends in a space or dot or could be taken for
		// encoded text. Then it is wrapped: "foo." becomes "xn--foo.-", and the closing '-' tells
		// the decoder that no digits follow.
		if (srcLen > 0 && (name.lastChar() == ' ' || name.lastChar() == '.' || looksEncoded))
			return dst + "-";
		return name;
	}
	if (b > 0)
		dst += '-';

	uint32 n = kInitialN, delta = 0, bias = kInitialBias;
	while (h < srcLen) {
		uint32 m = kMaxInt;
		for (uint32 i = 0; i < srcLen; ++i)
			if (src[i] >= n && src[i] < m)
				m = src[i];
		// Tested before the multiplication, which could wrap; on overflow the name comes back
		// without Punycode.
		if (m - n > (kMaxInt - delta) / (h + 1)) {
			warning("punycode_encode: overflow1 for string (%s)", src.encode().c_str());
			return src.encode();
		}
		// Skipping one code value passes h + 1 insertion positions. For "bücher", h is 5 and delta
		// becomes (252 - 128) * 6 = 744; the 'b' before the 'ü' makes it 745.
		delta += (m - n) * (h + 1);
		n = m;
		for (uint32 i = 0; i < srcLen; ++i) {
			uint32 c = src[i];
			if (c < n && ++delta == 0) {
				warning("punycode_encode: overflow2 for string (%s)", src.encode().c_str());
				return src.encode();
			}
			if (c == n) {
				uint32 q = delta;
				// Writes delta with the lowest digit first; a digit below its threshold ends the
				// number. 745 gives 10, 21 and 0, hence "xn--bcher-kva".
				for (uint32 k = kBase;; k += kBase) {
					uint32 t = threshold(k, bias);
					if (q < t)
						break;
					dst += encodeDigit(t + (q - t) % (kBase - t));
					q = (q - t) / (kBase - t);
				}
				dst += encodeDigit(q);
				bias = adaptBias(delta, h + 1, h == b);
				delta = 0;
				++h;
			}
		}
		++delta;
		++n;
	}
	return dst;
}

// Clears *error only on success and otherwise leaves it alone, so the caller sets it to true
// beforehand. Text without the prefix, with bytes from 0x80 up or malformed comes back undecoded.
U32String punycode_decode(const String &src1, bool *error) {
	if (!src1.hasPrefix("xn--"))
		return U32String(src1);
	for (uint32 i = 4; i < src1.size(); ++i)
		if ((byte)src1[i] >= 0x80)
			return U32String(src1);

	const String src(src1.c_str() + 4);
	const uint32 len = src.size();

	// Find the delimiter: the last '-' whose following run (up to a '.') is all digits; a run
	// that is not pushes the delimiter back to the '-' before.
	uint32 end = len, di, start, encEnd;
	for (;;) {
		di = String::npos;
		for (uint32 i = end; i > 0; --i) {
			if (src[i - 1] == '-') {
				di = i - 1;
				break;
			}
		}
		start = di == String::npos ? 0 : di + 1;
		encEnd = start;
		while (encEnd < end && src[encEnd] != '.')
			++encEnd;
		bool valid = true;
		for (uint32 i = start; i < encEnd && valid; ++i)
			valid = isEncodedChar(src[i]);
		if (valid)
			break;
		if (di == String::npos) {
			warning("punycode_decode: malformed string for string (%s)", src1.c_str());
			return U32String(src1);
		}
		end = di;
	}

	U32String out;
	if (di != String::npos)
		for (uint32 i = 0; i < di; ++i)
			out += (char32_t)(byte)src[i];

	uint32 n = kInitialN, i = 0, bias = kInitialBias;
	for (uint32 in = start; in < encEnd;) {
		uint32 oldi = i, w = 1;
		for (uint32 k = kBase;; k += kBase) {
			if (in >= encEnd) {
				warning("punycode_decode: incorrect digit for string (%s)", src1.c_str());
				return U32String(src1);
			}
			uint32 digit = decodeDigit(src[in++]);
			if (digit >= kBase) {
				warning("punycode_decode: incorrect digit2 for string (%s)", src1.c_str());
				return U32String(src1);
			}
			// Both this test and the one on w divide first, so the products below cannot wrap.
			if (digit > (kMaxInt - i) / w) {
				warning("punycode_decode: overflow1 for string (%s)", src1.c_str());
				return U32String(src1);
			}
			i += digit * w;
			uint32 t = threshold(k, bias);
			if (digit < t)
				break;
			if (w > kMaxInt / (kBase - t)) {
				warning("punycode_decode: overflow2 for string (%s)", src1.c_str());
				return U32String(src1);
			}
			w *= kBase - t;
		}
		uint32 count = out.size() + 1;
		bias = adaptBias(i - oldi, count, oldi == 0);
		if (i / count > kMaxInt - n) {
			warning("punycode_decode: overflow3 for string (%s)", src1.c_str());
			return U32String(src1);
		}
		// The quotient advances the code value and the remainder is the position. For "bcher" and
		// 745, 745 / 6 = 124 gives 252, the 'ü', and 745 % 6 = 1 puts it after the 'b'.
		n += i / count;
		i %= count;
		out.insertChar((char32_t)n, i);
		++i;
	}
	// What follows the digits is kept as it stands, so "xn--bcher-kva.txt" becomes "bücher.txt".
	for (uint32 p = encEnd; p < len; ++p)
		out += (char32_t)(byte)src[p];

	if (error)
		*error = false;
	debug(9, "punycode_decode: returning %s", out.encode().c_str());
	return out;
}

bool punycode_needsencoding(const String &src) {
	const uint32 len = src.size();
	if (len == 0)
		return false;
	if (len > 4 && src.hasPrefix("xn--"))
		return true;
	for (uint32 i = 0; i < len; ++i) {
		byte c = (byte)src[i];
		if (c >= 0x80 || isSpecial(c))
			return true;
	}
	return src.lastChar() == '.' || src.lastChar() == ' ';
}

String punycode_encodefilename(const U32String &src) {
	U32String escaped;
	for (uint32 i = 0; i < src.size(); ++i) {
		char32_t c = src[i];
		// 0x81 is the escape mark, so a real one is written as 0x81 0x79. Special characters are
		// moved up by 0x80 ('/' becomes 0x81 0xAF) and thus never collide with 0x79.
		if (c == 0x81) {
			escaped += (char32_t)0x81;
			escaped += (char32_t)0x79;
		} else if (isSpecial(c)) {
			escaped += (char32_t)0x81;
			escaped += (char32_t)(c + 0x80);
		} else {
			escaped += c;
		}
	}
	return punycode_encode(escaped);
}

U32String punycode_decodefilename(const String &src) {
	bool error = true;
	U32String decoded = punycode_decode(src, &error);
	// Names that were not decoded carry no escapes and skip the second pass.
	if (error)
		return decoded;
	U32String out;
	for (uint32 i = 0; i < decoded.size(); ++i) {
		char32_t c = decoded[i];
		// A mark at the very end has no partner and is kept as a character.
		if (c == 0x81 && i + 1 < decoded.size()) {
			char32_t next = decoded[++i];
			out += next == 0x79 ? (char32_t)0x81 : (next >= 0x80 ? next - 0x80 : next);
		} else {
			out += c;
		}
	}
	return out;
}

} // End of namespace Common
