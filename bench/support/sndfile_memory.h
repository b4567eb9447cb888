/*
 * Backs libsndfile's virtual I/O with a byte vector: the callbacks in kVirtualIO cast their user
 * pointer back to a VirtualFile, which must outlive the open handle. Reading, writing and seeking
 * share its one position, so bytes just written are read back only after a seek or through a reset
 * pos.
 */
#ifndef BENCH_SUPPORT_SNDFILE_MEMORY_H
#define BENCH_SUPPORT_SNDFILE_MEMORY_H

// libsndfile reading and writing a file held in memory, for the peers of the audio benchmarks.

#include "common/types.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace SndfileMemory {

struct VirtualFile {
	std::vector<byte> bytes;
	sf_count_t pos = 0;
};

inline sf_count_t vLength(void *u) {
	return (sf_count_t)((VirtualFile *)u)->bytes.size();
}
inline sf_count_t vSeek(sf_count_t off, int whence, void *u) {
	VirtualFile *f = (VirtualFile *)u;
	f->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? f->pos + off : (sf_count_t)f->bytes.size() + off;
	return f->pos;
}
inline sf_count_t vRead(void *ptr, sf_count_t n, void *u) {
	VirtualFile *f = (VirtualFile *)u;
	const sf_count_t left = (sf_count_t)f->bytes.size() - f->pos;
	// Ten bytes asked with four left gives 4; at or past the end it gives 0.
	if (n > left)
		n = left > 0 ? left : 0;
	memcpy(ptr, f->bytes.data() + f->pos, (size_t)n);
	f->pos += n;
	return n;
}
inline sf_count_t vWrite(const void *ptr, sf_count_t n, void *u) {
	VirtualFile *f = (VirtualFile *)u;
	// Grows only when the write ends beyond the last byte, so rewriting a header in place keeps
	// the length.
	if ((size_t)(f->pos + n) > f->bytes.size())
		f->bytes.resize((size_t)(f->pos + n));
	memcpy(f->bytes.data() + f->pos, ptr, (size_t)n);
	f->pos += n;
	return n;
}
inline sf_count_t vTell(void *u) {
	return ((VirtualFile *)u)->pos;
}
inline SF_VIRTUAL_IO kVirtualIO = {vLength, vSeek, vRead, vWrite, vTell};

} // namespace SndfileMemory

#endif
