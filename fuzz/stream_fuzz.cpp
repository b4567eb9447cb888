// Drives the buffered and sub-range read streams with reads, seeks and line reads taken
// from the input, and checks every answer against a plain memory stream over the same bytes.
#include "common/bufferedstream.h"
#include "common/memstream.h"
#include "common/substream.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>

using FuzzSupport::check;
using FuzzSupport::Script;

// Builds two streams over one run of input bytes, then lets the remaining input pick operations
// that are applied to both. Comparing position and end state after every step means a divergence
// is caught at the step that caused it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	Script script = {input, size};
	const byte kind = script.next();
	const uint32 bufSize = script.next() % 70;
	uint32 length = script.next16() % 2048;
	// A length word of 300 with 100 bytes left gives 100, which leaves nothing for the steps.
	if (length > script.size)
		length = (uint32)script.size;
	const byte *bytes = script.data;
	script.data += length;
	script.size -= length;

	// The subject sees the middle of a padded copy, the oracle just the bytes.
	const uint32 pad = 5;
	// The padding is filled with '#' so that a subject reading outside its window returns bytes
	// the oracle doesn't have.
	byte *padded = (byte *)malloc(length + 2 * pad);
	memset(padded, '#', length + 2 * pad);
	if (length)
		memcpy(padded + pad, bytes, length);
	Common::MemoryReadStream oracle(padded + pad, length);
	Common::MemoryReadStream *parent = new Common::MemoryReadStream(padded, length + 2 * pad);
	Common::SeekableReadStream *subject;
	// The buffer sits above the window in case 0 and below it in the default case, where it also
	// reads the padding. Each wrapper owns the stream beneath it.
	switch (kind % 3) {
		case 0:
			subject = Common::bufferSeekableReadStream(
			    new Common::SeekableSubReadStream(parent, pad, pad + length, DisposeAfterUse::YES), bufSize,
			    DisposeAfterUse::YES);
			break;
		case 1:
			subject = new Common::SafeSeekableSubReadStream(parent, pad, pad + length, DisposeAfterUse::YES);
			break;
		default:
			subject = new Common::SeekableSubReadStream(
			    Common::bufferSeekableReadStream(parent, bufSize, DisposeAfterUse::YES), pad, pad + length,
			    DisposeAfterUse::YES);
			break;
	}

	byte a[300], b[300];
	char lineA[64], lineB[64];
	for (int step = 0; step < 200 && script.size; ++step) {
		switch (script.next() % 6) {
			case 0: {
				uint32 n = script.next16() % 300;
				uint32 got = oracle.read(a, n);
				check(subject->read(b, n) == got && memcmp(a, b, got) == 0);
				break;
			}
			case 1: {
				int whence = script.next() % 3;
				int64 offset = (int16)script.next16();
				// The oracle's position serves for both streams, since the check ending each step
				// has found them equal. At position 40, an offset of -50 from there gives -10 and
				// is skipped.
				int64 target = whence == SEEK_SET   ? offset
				               : whence == SEEK_CUR ? oracle.pos() + offset
				                                    : length + offset;
				if (target < 0 || target > length)
					break; // the streams answer such seeks differently by design
				check(subject->seek(offset, whence) && oracle.seek(offset, whence));
				break;
			}
			case 2: {
				// At most 61, which fits the 64-byte line buffers.
				size_t n = 2 + script.next() % 60;
				bool cr = script.next() & 1;
				const char *x = oracle.readLine(lineA, n, cr);
				const char *y = subject->readLine(lineB, n, cr);
				check((x == nullptr) == (y == nullptr) && (!x || strcmp(x, y) == 0));
				break;
			}
			case 3: {
				bool cr = script.next() & 1;
				check(oracle.readLine(cr) == subject->readLine(cr));
				break;
			}
			case 4: {
				char terminator = (char)script.next();
				// A drawn length of 0 becomes 0xFFFFFFFF.
				uint32 len = script.next() % 40;
				check(oracle.readString(terminator, len ? len : 0xFFFFFFFF) ==
				      subject->readString(terminator, len ? len : 0xFFFFFFFF));
				break;
			}
			default: {
				// May ask for far more than is left, so the sizes of the two results are compared
				// before their first 300 bytes.
				uint32 n = script.next16();
				Common::SeekableReadStream *x = oracle.readStream(n);
				Common::SeekableReadStream *y = subject->readStream(n);
				check(x->size() == y->size());
				uint32 got = x->read(a, 300);
				check(y->read(b, 300) == got && memcmp(a, b, got) == 0);
				delete x;
				delete y;
				break;
			}
		}
		check(oracle.pos() == subject->pos() && oracle.eos() == subject->eos() && subject->size() == length);
	}
	// Deletes the parent too, through the chain of owners, so the buffer beneath is freed only
	// afterwards.
	delete subject;
	free(padded);
	return 0;
}
