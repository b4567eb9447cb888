/*
 * Walks a QuickDraw picture opcode by opcode, looking each one up in _opcodeTable and calling a
 * handler that has to consume exactly that opcode's data. loadStream resets the state, checks the
 * frame rectangle and the opening opcodes, then loops until the end opcode, the end of the stream
 * or a call to refuse. _pictVersion, set by the version handlers, decides how wide opcodes are and
 * whether data is padded. Text, lines and clips draw nothing here; the result of a load is
 * _outputSurface.
 */
#include "image/pict.h"

#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "image/codecs/codec.h"

namespace Image {

PICTDecoder::PICTDecoder()
    : _colorTable(0), _outputSurface(nullptr), _keepReading(false), _pictVersion(2), _refused(false) {
	memset(_penPatternBytes, 0, sizeof(_penPatternBytes));
}

PICTDecoder::~PICTDecoder() {
	destroy();
}

// Frees the surface's pixels before the surface object, which the decoder owns. Nulling the
// pointer lets this run repeatedly, as it does from loadStream and the destructor.
void PICTDecoder::destroy() {
	if (_outputSurface) {
		_outputSurface->free();
		delete _outputSurface;
		_outputSurface = nullptr;
	}
	_colorTable.clear();
}

void PICTDecoder::skipBytes(Common::SeekableReadStream &stream, uint32 count) {
	const int64 pos = stream.pos(), size = stream.size();
	if (pos >= size)
		return;
	// Stops at the end of the stream: from position 90 of 100, a count of 20 goes to 100. The
	// comparison is made in 64 bits, so a huge count cannot wrap round.
	stream.seek(count < size - pos ? pos + count : size);
}

// Marks the whole load as failed. Only the first message of a load is shown, and the opcode loop
// ends once the current handler has returned, so a handler must return by itself after calling
// this.
void PICTDecoder::refuse(const char *message) {
	if (!_refused)
		warning("%s", message);
	_refused = true;
	_keepReading = false;
}

// A rectangle of four signed words: top, left, bottom, right.
bool PICTDecoder::readRect(Common::SeekableReadStream &stream, Common::Rect &rect, const char *what) {
	rect.top = stream.readSint16BE();
	rect.left = stream.readSint16BE();
	rect.bottom = stream.readSint16BE();
	rect.right = stream.readSint16BE();
	// Equal edges pass: an empty rectangle is accepted, only a reversed one is refused.
	if (rect.bottom < rect.top || rect.right < rect.left) {
		refuse(Common::String::format("PICT %s %d, %d, %d, %d is no rectangle", what, rect.left, rect.top, rect.right,
		                              rect.bottom)
		           .c_str());
		return false;
	}
	// Widened before subtracting, since edges of -20000 and 20000 are 40000 apart, more than a
	// signed word holds.
	const int32 width = (int32)rect.right - rect.left, height = (int32)rect.bottom - rect.top;
	// The sides are tested before the product: with both at most 32767, it is at most 1073676289
	// and fits in 32 bits.
	if (width > 32767 || height > 32767 || width * height > kMaxImagePixels) {
		refuse(Common::String::format("PICT %s of %dx%d is too large", what, width, height).c_str());
		return false;
	}
	return true;
}

// A region: its size counts itself; the shape is not used.
bool PICTDecoder::skipRegion(Common::SeekableReadStream &stream) {
	const uint16 size = stream.readUint16BE();
	// Without this test, a size of 1 would make size - 2 a huge unsigned count and skip the rest
	// of the stream.
	if (size < 2) {
		refuse(Common::String::format("PICT region of %d bytes is damaged", size).c_str());
		return false;
	}
	skipBytes(stream, size - 2);
	return true;
}

bool PICTDecoder::loadStream(Common::SeekableReadStream &stream) {
	destroy();
	// An earlier picture may have left the QuickTime table in place, and setNormalTable only
	// appends.
	_opcodeTable.clear();
	setNormalTable();
	_keepReading = true;
	_refused = false;
	_pictVersion = 2;
	_colorTable.clear();

	// A file may start with a 512-byte header of its own, all zero; then the picture size.
	const byte first = stream.readByte(), second = stream.readByte();
	if (first == 0 && second == 0) {
		// Two of the header's bytes are already read, so this ends at 514, past the header and the
		// two-byte size. Without a header, the two bytes read were the size itself.
		skipBytes(stream, 512);
	}

	if (!readRect(stream, _pictureFrame, "frame"))
		return false;
	debugChannel(8, Common::kDebugGlobalGraphics, "%s %d, %d, %d, %d",
	             "PICTDecoder::loadStream(): loaded rect: ", _pictureFrame.left, _pictureFrame.top, _pictureFrame.right,
	             _pictureFrame.bottom);

	for (uint32 opNum = 0; !stream.eos() && !stream.err() && stream.pos() < stream.size() && _keepReading; ++opNum) {
		// Starting as version 2 makes the first read a word for both versions: version 2 opens
		// with 0x0011, while version 1's bytes 0x11 and 0x01 together read as 0x1101.
		const uint16 opcode = _pictVersion == 2 ? stream.readUint16BE() : stream.readByte();
		// Padding is measured from here, after the opcode: a handler that consumes 1 byte, such as
		// o_txFace, has one more skipped after it in version 2.
		const int64 dataStart = stream.pos();

		if (opNum == 0 && opcode != 0x0011 && opcode != 0x1101) {
			warning("Cannot find PICT version opcode");
			return false;
		}
		// Only version 2 needs the header opcode in second place; by now the first handler has set
		// the version.
		if (opNum == 1 && _pictVersion == 2 && opcode != 0x0C00) {
			warning("Cannot find PICT header opcode");
			return false;
		}

		OpcodeHandler handler = nullptr;
		// The first match wins, so an opcode must not be left in the table with an outdated
		// handler.
		for (uint i = 0; i < _opcodeTable.size(); ++i) {
			if (_opcodeTable[i].op == opcode) {
				debugChannel(4, Common::kDebugGlobalGraphics, "Running PICT opcode %04x '%s'", opcode,
				             _opcodeTable[i].desc);
				handler = _opcodeTable[i].proc;
				break;
			}
		}
		// The handler may replace the table it came from.
		if (handler)
			(this->*handler)(stream);
		else
			warning("Unknown PICT opcode %04x", opcode);

		// Version 2 data is padded to whole words.
		if (_pictVersion == 2 && ((stream.pos() - dataStart) & 1))
			skipBytes(stream, 1);
	}

	// A refusal fails the load even if an image had been decoded before it.
	if (_refused)
		return false;
	// A picture that held no decoded image also counts as a failure, even when each opcode was
	// understood.
	return _outputSurface != nullptr;
}

// The opcode tables: the base table, then what the normal and the QuickTime tables add.
void PICTDecoder::setBaseTable() {
	static const PICTOpcode kBase[] = {
	    {0x0000, &PICTDecoder::o_nop, "NOP"},                     // no data
	    {0x0001, &PICTDecoder::o_clip, "Clip"},                   // a region
	    {0x0003, &PICTDecoder::o_txFont, "TxFont"},               // font number
	    {0x0004, &PICTDecoder::o_txFace, "TxFace"},               // style byte
	    {0x0007, &PICTDecoder::o_pnSize, "PnSize"},               // pen size
	    {0x0009, &PICTDecoder::o_pnPat, "PnPat"},                 // pen pattern
	    {0x000D, &PICTDecoder::o_txSize, "TxSize"},               // text size
	    {0x0010, &PICTDecoder::o_txRatio, "TxRatio"},             // text scaling
	    {0x0011, &PICTDecoder::o_versionOp, "VersionOp"},         // 0x02FF: version 2
	    {0x001E, &PICTDecoder::o_nop, "DefHilite"},               // no data
	    {0x0022, &PICTDecoder::o_shortLine, "ShortLine"},         // point and offsets
	    {0x0023, &PICTDecoder::o_shortLineFrom, "ShortLineFrom"}, // offsets from the pen
	    {0x0028, &PICTDecoder::o_longText, "LongText"},           // point, count, text
	    {0x0091, &PICTDecoder::on_bitsRgn, "BitsRgn"},            // unpacked bitmap with a mask region
	    {0x0099, &PICTDecoder::on_packBitsRgn, "PackBitsRgn"},    // packed bitmap with a mask region
	    {0x00A0, &PICTDecoder::o_shortComment, "ShortComment"},   // comment kind
	    {0x00A1, &PICTDecoder::o_longComment, "LongComment"},     // kind, size, data
	    {0x00FF, &PICTDecoder::o_opEndPic, "OpEndPic"},           // end of the picture
	    {0x0C00, &PICTDecoder::o_headerOp, "HeaderOp"},           // extended header
	    {0x1101, &PICTDecoder::o_versionOp1, "VersionOp1"},       // version 1: byte opcodes
	};
	for (const PICTOpcode &op : kBase)
		_opcodeTable.push_back(op);
}

void PICTDecoder::setNormalTable() {
	static const PICTOpcode kNormal[] = {
	    {0x0090, &PICTDecoder::on_bitsRect, "BitsRect"},                       // unpacked bitmap
	    {0x0098, &PICTDecoder::on_packBitsRect, "PackBitsRect"},               // packed bitmap
	    {0x009A, &PICTDecoder::on_directBitsRect, "DirectBitsRect"},           // direct-colour pixel map
	    {0x8200, &PICTDecoder::on_compressedQuickTime, "CompressedQuickTime"}, // switches to the QuickTime table
	};
	setBaseTable();
	for (const PICTOpcode &op : kNormal)
		_opcodeTable.push_back(op);
}

// Once a picture has shown a QuickTime image, its bitmaps are only stepped over.
void PICTDecoder::setQuickTimeTable() {
	static const PICTOpcode kQuickTime[] = {
	    {0x0098, &PICTDecoder::qt_packBitsRect, "PackBitsRect"},               // skipped
	    {0x009A, &PICTDecoder::qt_directBitsRect, "DirectBitsRect"},           // skipped
	    {0x8200, &PICTDecoder::qt_compressedQuickTime, "CompressedQuickTime"}, // decoded
	};
	// Cleared first because the lookup takes the earliest match: the normal table's 0x0098, 0x009A
	// and 0x8200 would otherwise hide the new entries.
	_opcodeTable.clear();
	setBaseTable();
	for (const PICTOpcode &op : kQuickTime)
		_opcodeTable.push_back(op);
}

void PICTDecoder::o_nop(Common::SeekableReadStream &) {}

void PICTDecoder::o_clip(Common::SeekableReadStream &stream) {
	const uint16 size = stream.readUint16BE();
	debugChannel(3, Common::kDebugGlobalGraphics, "CLIP: size is %d", size);
	// The size counts itself: less than 2 cannot be.
	if (size < 2) {
		refuse(Common::String::format("PICT clip region of %d bytes is damaged", size).c_str());
		return;
	}
	// A rectangle needs 8 bytes after the 2 of the size, so anything below 10 is skipped unread.
	if (size <= 9) {
		skipBytes(stream, size - 2);
		debugChannel(3, Common::kDebugGlobalGraphics, "CLIP: skipped %d bytes", size - 2);
		return;
	}
	// Each value has its own initializer, which keeps the reads in stream order. The rectangle is
	// only logged; it does not clip the image.
	const int16 top = stream.readSint16BE(), left = stream.readSint16BE();
	const int16 bottom = stream.readSint16BE(), right = stream.readSint16BE();
	debugChannel(3, Common::kDebugGlobalGraphics, "CLIP: RECT encountered: %d %d %d %d", top, left, bottom, right);
	skipBytes(stream, size - 10);
	debugChannel(3, Common::kDebugGlobalGraphics, "CLIP: skipped %d bytes", size - 10);
}

void PICTDecoder::o_txFont(Common::SeekableReadStream &stream) {
	skipBytes(stream, 2);
}

void PICTDecoder::o_txFace(Common::SeekableReadStream &stream) {
	skipBytes(stream, 1);
}

void PICTDecoder::o_pnSize(Common::SeekableReadStream &stream) {
	skipBytes(stream, 4);
}

void PICTDecoder::o_pnPat(Common::SeekableReadStream &stream) {
	stream.read(_penPatternBytes, sizeof(_penPatternBytes));
}

void PICTDecoder::o_txSize(Common::SeekableReadStream &stream) {
	skipBytes(stream, 2);
}

void PICTDecoder::o_txRatio(Common::SeekableReadStream &stream) {
	skipBytes(stream, 8);
}

void PICTDecoder::o_versionOp(Common::SeekableReadStream &stream) {
	if (stream.readUint16BE() != 0x02FF) {
		refuse("Unknown PICT version");
		return;
	}
	_pictVersion = 2;
}

// Draws nothing, but moves the pen to the line's end, from which o_shortLineFrom continues. The
// offsets are signed bytes, -128 to 127.
void PICTDecoder::o_shortLine(Common::SeekableReadStream &stream) {
	const int16 x = stream.readSint16BE(), y = stream.readSint16BE();
	const int8 dx = stream.readSByte(), dy = stream.readSByte();
	_penLocation.x = (int16)(x + dx);
	_penLocation.y = (int16)(y + dy);
}

void PICTDecoder::o_shortLineFrom(Common::SeekableReadStream &stream) {
	const int8 dx = stream.readSByte(), dy = stream.readSByte();
	_penLocation.x = (int16)(_penLocation.x + dx);
	_penLocation.y = (int16)(_penLocation.y + dy);
}

void PICTDecoder::o_longText(Common::SeekableReadStream &stream) {
	skipBytes(stream, 4);
	// The argument is read before skipBytes looks at the position, so the skip starts after the
	// count byte. A count of 5 consumes 4 + 1 + 5 = 10 bytes in all.
	skipBytes(stream, stream.readByte());
}

void PICTDecoder::o_shortComment(Common::SeekableReadStream &stream) {
	skipBytes(stream, 2);
}

void PICTDecoder::o_longComment(Common::SeekableReadStream &stream) {
	skipBytes(stream, 2);
	skipBytes(stream, stream.readUint16BE());
}

void PICTDecoder::o_opEndPic(Common::SeekableReadStream &) {
	_keepReading = false;
}

void PICTDecoder::o_headerOp(Common::SeekableReadStream &stream) {
	skipBytes(stream, 24);
}

// The word 0x1101 already held both the opcode and its version byte, so no data is left to read.
// From here on opcodes are single bytes and nothing is padded.
void PICTDecoder::o_versionOp1(Common::SeekableReadStream &) {
	_pictVersion = 1;
}

// Reads the fields in stream order, so the statements must not be rearranged. The part from the
// bounds on takes 44 bytes; the row bytes add 2 and the base address 4. The address is read only
// when both flags are set.
PICTDecoder::PixMap PICTDecoder::readPixelMap(Common::SeekableReadStream &stream, bool hasBaseAddr, bool hasRowBytes) {
	PixMap pixMap;
	pixMap.baseAddr = hasBaseAddr && hasRowBytes ? stream.readUint32BE() : 0;
	// The top bit is a flag, not part of the length: 0x8140 gives 0x0140, or 320 bytes a row.
	pixMap.rowBytes = hasRowBytes ? stream.readUint16BE() & 0x7FFF : 0;
	pixMap.bounds.top = stream.readSint16BE();
	pixMap.bounds.left = stream.readSint16BE();
	pixMap.bounds.bottom = stream.readSint16BE();
	pixMap.bounds.right = stream.readSint16BE();
	pixMap.pmVersion = stream.readUint16BE();
	pixMap.packType = stream.readUint16BE();
	pixMap.packSize = stream.readUint32BE();
	pixMap.hRes = stream.readUint32BE();
	pixMap.vRes = stream.readUint32BE();
	pixMap.pixelType = stream.readUint16BE();
	pixMap.pixelSize = stream.readUint16BE();
	pixMap.cmpCount = stream.readUint16BE();
	pixMap.cmpSize = stream.readUint16BE();
	pixMap.planeBytes = stream.readUint32BE();
	pixMap.pmTable = stream.readUint32BE();
	pixMap.pmReserved = stream.readUint32BE();
	return pixMap;
}

uint16 PICTDecoder::readRowBytesRecord(Common::SeekableReadStream &stream, bool hasBaseAddr) {
	if (hasBaseAddr)
		stream.readUint32BE();
	// Returned with its top bit intact, unlike the masked value in readPixelMap.
	return stream.readUint16BE();
}

void PICTDecoder::readColorTable(Common::SeekableReadStream &stream, Graphics::Palette &palette) {
	skipBytes(stream, 6); // seed, flags
	// The stream stores the number of entries less one: 0x00FF means 256. The mask makes 0xFFFF
	// wrap to 0, an empty palette.
	const uint count = (stream.readUint16BE() + 1) & 0xFFFF;
	palette.resize(count, false);
	for (uint i = 0; i < count; ++i) {
		skipBytes(stream, 2); // the entry's value
		// Components are 16 bits wide and keep their high byte, so 0x8000 becomes 0x80. Entries
		// are placed by their order in the stream, not by the value skipped above.
		const byte r = stream.readUint16BE() >> 8;
		const byte g = stream.readUint16BE() >> 8;
		const byte b = stream.readUint16BE() >> 8;
		palette.set(i, r, g, b);
	}
}

} // namespace Image
