/*
 * Picks a decoder by comparing a 32-bit compression tag with constants, in one switch for bitmaps
 * and AVI and another for QuickTime. A match returns a new decoder at once. Other tags are looked
 * up in a table of known but undecoded formats, so that the warning can name the format, and the
 * result is null. The tables are consulted only after the switch, so adding an entry there does
 * not disable a codec that has a case.
 */
#include "common/endian.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "image/codecs/bmp_raw.h"
#include "image/codecs/cinepak.h"
#include "image/codecs/codec.h"
#include "image/codecs/msrle.h"
#include "image/codecs/msvideo1.h"
#include "image/codecs/qtrle.h"
#include "image/codecs/rpza.h"
#include "image/codecs/smc.h"

namespace Image {

namespace {

// The first character lands in the top byte, so 'cvid' gives 0x63766964. The byte casts keep a
// negative char from spreading sign bits over the others, and constexpr lets the result serve as a
// case label.
constexpr uint32 tag(char a, char b, char c, char d) {
	return ((uint32)(byte)a << 24) | ((uint32)(byte)b << 16) | ((uint32)(byte)c << 8) | (uint32)(byte)d;
}

// Codecs that games may name but that are not decoded here.
struct NotBuilt {
	uint32 tag;
	const char *name;
};

const NotBuilt kBitmapNotBuilt[] = {
    {tag('I', 'V', '3', '2'), "Indeo 3"},
    {tag('I', 'V', '4', '1'), "Indeo 4"},
    {tag('I', 'V', '4', '2'), "Indeo 4"},
    {tag('I', 'V', '5', '0'), "Indeo 5"},
    {tag('M', 'J', 'P', 'G'), "MJPEG"},
    {tag('m', 'j', 'p', 'g'), "MJPEG"},
    {tag('M', 'P', '4', '3'), "Microsoft MPEG-4 v3"},
    {tag('m', 'p', '4', '3'), "Microsoft MPEG-4 v3"},
    {tag('D', 'I', 'V', '3'), "Microsoft MPEG-4 v3"},
    {tag('d', 'i', 'v', '3'), "Microsoft MPEG-4 v3"},
    {tag('X', 'x', 'a', 'n'), "Xan"},
    {tag('D', 'U', 'C', 'K'), "TrueMotion1"},
    {tag('d', 'u', 'c', 'k'), "TrueMotion1"},
    {tag('m', 'p', 'g', '2'), "MPEG2"},
};

const NotBuilt kQuickTimeNotBuilt[] = {
    {tag('I', 'V', '3', '2'), "Indeo 3"},
    {tag('Q', 'k', 'B', 'k'), "CDToons"},
    {tag('S', 'V', 'Q', '1'), "Sorenson Video 1"},
    {tag('j', 'p', 'e', 'g'), "JPEG"},
};

// The array reference lets N follow the table's length. True means the warning has been given, so
// the caller must not add its own.
template<size_t N>
bool warnNotBuilt(const NotBuilt (&table)[N], uint32 t) {
	for (const NotBuilt &entry : table) {
		if (entry.tag == t) {
			warning("createBitmapCodec(): %s codec is not compiled", entry.name);
			return true;
		}
	}
	return false;
}

} // namespace

// The parameter is not called tag because that would hide the function used in the case labels.
Codec *createBitmapCodec(uint32 t, int width, int height, int bitsPerPixel) {
	switch (t) {
		case 0:
		case 0x03000000:
			return new BitmapRawDecoder(width, height, bitsPerPixel, false, false);
		case 0x01000000:
			return new MSRLEDecoder((uint16)width, (uint16)height, (byte)bitsPerPixel);
		case 0x02000000:
			return new MSRLE4Decoder((uint16)width, (uint16)height, (byte)bitsPerPixel);
		case tag('C', 'R', 'A', 'M'):
		case tag('m', 's', 'v', 'c'):
		case tag('W', 'H', 'A', 'M'):
			return new MSVideo1Decoder((uint16)width, (uint16)height, (byte)bitsPerPixel);
		case tag('c', 'v', 'i', 'd'):
			return new CinepakDecoder(bitsPerPixel);
		default:
			break;
	}
	if (warnNotBuilt(kBitmapNotBuilt, t))
		return nullptr;
	// A small number arrives swapped with its low three bytes zero: 0x04000000 is printed as 4,
	// while a tag with any of those bits set is printed as characters.
	if (t & 0x00FFFFFF)
		warning("Unknown BMP/AVI compression format '%s'", Common::fourCCToString(t, true).c_str());
	else
		warning("Unknown BMP/AVI compression format %d", (int)SWAP_BYTES_32(t));
	return nullptr;
}

Codec *createQuickTimeCodec(uint32 t, int width, int height, int bitsPerPixel) {
	switch (t) {
		case tag('r', 'l', 'e', ' '):
			return new QTRLEDecoder((uint16)width, (uint16)height, (byte)bitsPerPixel);
		case tag('r', 'a', 'w', ' '):
			return new BitmapRawDecoder(width, height, bitsPerPixel, true, true);
		case tag('r', 'p', 'z', 'a'):
			return new RPZADecoder((uint16)width, (uint16)height);
		case tag('s', 'm', 'c', ' '):
			return new SMCDecoder((uint16)width, (uint16)height);
		case tag('c', 'v', 'i', 'd'):
			return new CinepakDecoder(bitsPerPixel);
		// Returns here with its own message, so the general warning below is not given as well.
		case tag('S', 'V', 'Q', '3'):
			warning("Sorenson Video 3 not yet supported");
			return nullptr;
		default:
			break;
	}
	if (!warnNotBuilt(kQuickTimeNotBuilt, t))
		warning("Unsupported QuickTime codec '%s'", Common::fourCCToString(t, true).c_str());
	return nullptr;
}

} // namespace Image
