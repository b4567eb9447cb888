// Automatic links: URLs, e-mail addresses and www. names in running text.
#include "common/formats/markdown/parser.h"

namespace Common {

bool SDParser::autolinkIsSafe(const uint8 *link, size_t link_len) {
	static const char *valid_uris[] = {"/", "http://", "https://", "ftp://", "mailto:"};
	for (size_t i = 0; i < sizeof(valid_uris) / sizeof(valid_uris[0]); ++i) {
		const size_t len = strlen(valid_uris[i]);
		if (link_len > len && equalsIgnoreCaseN(link, valid_uris[i], len) && isAsciiAlnum(link[len]))
			return true;
	}
	return false;
}

size_t SDParser::autolinkDelim(const uint8 *data, size_t link_end) {
	for (size_t i = 0; i < link_end; ++i) {
		if (data[i] == '<') {
			link_end = i;
			break;
		}
	}

	while (link_end > 0) {
		if (inSet(data[link_end - 1], "?!.,")) {
			link_end--;
		} else if (data[link_end - 1] == ';') {
			// Drops a trailing entity whole: for "a&amp;" link_end is 6, new_end walks from 4 back
			// to the '&' at 1, and "a" remains. For a lone ';' new_end wraps around, but the next
			// test leaves before it is used.
			size_t new_end = link_end - 2;
			if (link_end < 2) {
				link_end--;
				continue;
			}
			while (new_end > 0 && isAsciiAlpha(data[new_end]))
				new_end--;
			if (new_end < link_end - 2 && data[new_end] == '&')
				link_end = new_end;
			else
				link_end--;
		} else {
			break;
		}
	}

	if (link_end == 0)
		return 0;

	const uint8 cclose = data[link_end - 1];
	uint8 copen;
	switch (cclose) {
		case '"':
			copen = '"';
			break;
		case '\'':
			copen = '\'';
			break;
		case ')':
			copen = '(';
			break;
		case ']':
			copen = '[';
			break;
		case '}':
			copen = '{';
			break;
		default:
			copen = 0;
	}

	if (copen != 0) {
		size_t closing = 0, opening = 0;
		for (size_t i = 0; i < link_end; ++i) {
			if (data[i] == copen)
				opening++;
			else if (data[i] == cclose)
				closing++;
		}
		// A closing bracket stays only if balanced inside the link: "a(b)" counts 1 and 1 and is
		// kept, "a)" counts 1 and 0 and loses its ')'.
		if (closing != opening)
			link_end--;
	}
	return link_end;
}

size_t SDParser::checkDomain(const uint8 *data, size_t size) {
	size_t i, np = 0;
	if (size == 0 || !isAsciiAlnum(data[0]))
		return 0;
	// The loop stops short of the last byte, so "a.org" gives 4, not 5; the callers then run on to
	// the next space and pick that byte up. Without a counted dot the result is 0.
	for (i = 1; i + 1 < size; ++i) {
		if (data[i] == '.')
			np++;
		else if (!isAsciiAlnum(data[i]) && data[i] != '-')
			break;
	}
	return np ? i : 0;
}

size_t SDParser::autolinkWww(size_t *rewind_p, SDDataBuffer *link, const uint8 *data, size_t max_rewind, size_t size) {
	// data[-1] may be read only when max_rewind is above 0. A letter or digit before the name, as
	// in "awww.", rules it out.
	if (max_rewind > 0 && !isAsciiPunct(data[-1]) && !isAsciiSpace(data[-1]))
		return 0;
	if (size < 4 || memcmp(data, "www.", 4) != 0)
		return 0;
	size_t link_end = checkDomain(data, size);
	if (link_end == 0)
		return 0;
	while (link_end < size && !isAsciiSpace(data[link_end]))
		link_end++;
	link_end = autolinkDelim(data, link_end);
	if (link_end == 0)
		return 0;
	sd_bufput(link, data, link_end);
	*rewind_p = 0;
	return link_end;
}

size_t SDParser::autolinkEmail(size_t *rewind_p, SDDataBuffer *link, const uint8 *data, size_t max_rewind,
                               size_t size) {
	size_t link_end, rewind;
	int nb = 0, np = 0;

	for (rewind = 0; rewind < max_rewind; ++rewind) {
		const uint8 c = data[-(ptrdiff_t)rewind - 1];
		if (isAsciiAlnum(c) || inSet(c, ".+-_"))
			continue;
		break;
	}
	if (rewind == 0)
		return 0;

	for (link_end = 0; link_end < size; ++link_end) {
		const uint8 c = data[link_end];
		if (isAsciiAlnum(c))
			continue;
		if (c == '@') {
			// a second one already rules the address out
			if (++nb > 1)
				break;
		} else if (c == '.' && link_end < size - 1) {
			np++;
		} else if (c != '-' && c != '_') {
			break;
		}
	}

	if (link_end < 2 || nb != 1 || np == 0 || !isAsciiAlpha(data[link_end - 1]))
		return 0;

	link_end = autolinkDelim(data, link_end);
	if (link_end == 0)
		return 0;

	sd_bufput(link, data - rewind, link_end + rewind);
	*rewind_p = rewind;
	return link_end;
}

size_t SDParser::autolinkUrl(size_t *rewind_p, SDDataBuffer *link, const uint8 *data, size_t max_rewind, size_t size) {
	size_t link_end, rewind = 0, domain_len;
	if (size < 4 || data[1] != '/' || data[2] != '/')
		return 0;
	while (rewind < max_rewind && isAsciiAlpha(data[-(ptrdiff_t)rewind - 1]))
		rewind++;
	if (!autolinkIsSafe(data - rewind, size + rewind))
		return 0;

	link_end = strlen("://");
	domain_len = checkDomain(data + link_end, size - link_end);
	if (domain_len == 0)
		return 0;
	link_end += domain_len;
	while (link_end < size && !isAsciiSpace(data[link_end]))
		link_end++;

	link_end = autolinkDelim(data, link_end);
	if (link_end == 0)
		return 0;

	sd_bufput(link, data - rewind, link_end + rewind);
	*rewind_p = rewind;
	return link_end;
}

size_t SDParser::charAutolink(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size, int kind) {
	const bool www = kind == MD_CHAR_AUTOLINK_WWW;
	// _in_link_body keeps a link from being made inside the text of another.
	if ((www ? !rndr->_cb.link : !rndr->_cb.autolink) || rndr->_in_link_body)
		return 0;

	size_t link_len, rewind = 0;
	SDDataBuffer *link = newbuf(rndr, kBufferSpan);
	if (www)
		link_len = autolinkWww(&rewind, link, data, offset, size);
	else if (kind == MD_CHAR_AUTOLINK_EMAIL)
		link_len = autolinkEmail(&rewind, link, data, offset, size);
	else
		link_len = autolinkUrl(&rewind, link, data, offset, size);
	if (link_len > 0) {
		takeBack(ob, rewind);
		if (!www) {
			rndr->_cb.autolink(ob, link, kind == MD_CHAR_AUTOLINK_EMAIL ? kSDAutolinkEmail : kSDAutolinkNormal,
			                   rndr->_opaque);
		} else {
			// A www. name is an ordinary link to its http:// address, the name as its text.
			SDDataBuffer *link_url = newbuf(rndr, kBufferSpan);
			sd_bufput(link_url, "http://", 7);
			sd_bufput(link_url, link->data, link->size);
			if (rndr->_cb.normal_text) {
				SDDataBuffer *link_text = newbuf(rndr, kBufferSpan);
				rndr->_cb.normal_text(link_text, link, rndr->_opaque);
				rndr->_cb.link(ob, link_url, nullptr, link_text, rndr->_opaque);
				popbuf(rndr, kBufferSpan);
			} else {
				rndr->_cb.link(ob, link_url, nullptr, link, rndr->_opaque);
			}
			popbuf(rndr, kBufferSpan);
		}
	}
	// Reached with or without a match. Work buffers form a stack, so the inner ones must be popped
	// before this one.
	popbuf(rndr, kBufferSpan);
	return link_len;
}

} // namespace Common
