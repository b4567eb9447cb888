// Growable byte buffers and the parser's stacks of work buffers.
#include "common/formats/markdown/parser.h"

#include "common/alloc.h"

namespace Common {

// Provides byte buffers that grow on demand, and the two stacks from which the parser borrows
// them. The append functions grow a buffer through sd_bufgrow and silently drop the new bytes if
// that fails, leaving the old content intact. newbuf hands out the next buffer of a stack, and the
// number in use also serves as the measure of nesting depth.
SDDataBuffer *sd_bufnew(size_t unit) {
	SDDataBuffer *ret = (SDDataBuffer *)allocateOrFail(sizeof(SDDataBuffer), "Common::sd_bufnew");
	ret->data = nullptr;
	ret->size = ret->asize = 0;
	ret->unit = unit;
	return ret;
}

int sd_bufgrow(SDDataBuffer *buf, size_t neosz) {
	assert(buf && buf->unit);
	if (neosz > kSDBufferMaxSize)
		return -1;
	if (buf->asize >= neosz)
		return 0;
	// At least double, so that appending stays linear; always whole units.
	size_t target = buf->asize * 2;
	if (target < neosz)
		target = neosz;
	if (target > kSDBufferMaxSize)
		target = neosz;
	// Rounds up to whole units: with a unit of 64, a first request for 100 bytes gives 128.
	size_t neoasz = ((target + buf->unit - 1) / buf->unit) * buf->unit;
	if (neoasz > kSDBufferMaxSize)
		neoasz = neosz;
	uint8 *neodata = (uint8 *)realloc(buf->data, neoasz);
	if (!neodata)
		return -1;
	buf->data = neodata;
	buf->asize = neoasz;
	return 0;
}

void sd_bufput(SDDataBuffer *buf, const void *data, size_t len) {
	assert(buf && buf->unit);
	if (!len)
		return;
	if (buf->size + len > buf->asize && sd_bufgrow(buf, buf->size + len) < 0)
		return;
	memcpy(buf->data + buf->size, data, len);
	buf->size += len;
}

void sd_bufputs(SDDataBuffer *buf, const char *str) {
	sd_bufput(buf, str, strlen(str));
}

void sd_bufputc(SDDataBuffer *buf, int c) {
	assert(buf && buf->unit);
	if (buf->size + 1 > buf->asize && sd_bufgrow(buf, buf->size + 1) < 0)
		return;
	buf->data[buf->size] = (uint8)c;
	buf->size += 1;
}

void sd_bufreset(SDDataBuffer *buf) {
	if (!buf)
		return;
	free(buf->data);
	buf->data = nullptr;
	buf->size = buf->asize = 0;
}

void sd_bufrelease(SDDataBuffer *buf) {
	if (!buf)
		return;
	free(buf->data);
	free(buf);
}

SDDataBuffer *SDParser::newbuf(R *rndr, int type) {
	static const size_t buf_size[2] = {256, 64};
	R::Stack *work = &rndr->_work_bufs[type];
	SDDataBuffer *work_buf;
	// A buffer left in the slot from earlier use is taken again with its memory; only its size is
	// reset.
	if (work->size < work->asize && work->item[work->size] != nullptr) {
		work_buf = (SDDataBuffer *)work->item[work->size++];
		work_buf->size = 0;
	} else {
		work_buf = sd_bufnew(buf_size[type]);
		if (work->size == work->asize) {
			const size_t neoasz = work->size * 2;
			void **neo = (void **)reallocateOrFail(work->item, neoasz * sizeof(void *), "Common::SDMarkdown");
			// New slots must be null, since newbuf takes any other value for a reusable buffer.
			memset(neo + work->asize, 0, (neoasz - work->asize) * sizeof(void *));
			work->item = neo;
			work->asize = neoasz;
		}
		work->item[work->size++] = work_buf;
	}
	return work_buf;
}

bool SDParser::nestingExceeded(const R *rndr) {
	return rndr->_work_bufs[kBufferSpan].size + rndr->_work_bufs[kBufferBlock].size > rndr->_max_nesting;
}

// initial must be above 0, because newbuf grows the stack by doubling.
void SDParser::stackInit(R::Stack *st, size_t initial) {
	st->item = (void **)allocateZeroedOrFail(initial, sizeof(void *), "Common::SDMarkdown");
	st->size = 0;
	st->asize = initial;
}

} // namespace Common
