// Block parsing, with the reference definitions found between blocks.
#include "common/formats/markdown/parser.h"

namespace Common {

// Turns Markdown text into callback calls, one block at a time. parseBlock tries its rules in a
// fixed order at the current position, and the first that matches renders its text and returns how
// much it used. Quotes and list items strip their prefixes and can hand the rest back to
// parseBlock, while paragraphs, headers and table cells go on to parseInline. Children are
// rendered into work buffers from newbuf before the parent's callback runs, and popbuf then gives
// back one buffer of the same type. Reference definitions live in a hash table whose chains grow
// at the head, so the latest definition of a name is found first.
SDMarkdown::LinkRef *SDParser::findLinkRef(R *rndr, const uint8 *name, size_t length) {
	const uint32 hash = hashLinkRef(name, length);
	for (R::LinkRef *ref = rndr->_refs[hash % R::kRefTableSize]; ref; ref = ref->next)
		if (ref->id == hash && ref->idLen == length)
			return ref;
	return nullptr;
}

SDMarkdown::LinkRef *SDParser::addLinkRef(R *rndr, const uint8 *name, size_t nameSize) {
	// The zeroed entry leaves link and title null, which isRef relies on when a definition has no
	// title.
	R::LinkRef *ref = (R::LinkRef *)calloc(1, sizeof(R::LinkRef));
	if (!ref)
		return nullptr;
	// Only the hash and length of the name are kept, not its text, and findLinkRef compares just
	// these two.
	ref->id = hashLinkRef(name, nameSize);
	ref->idLen = nameSize;
	ref->next = rndr->_refs[ref->id % R::kRefTableSize];
	rndr->_refs[ref->id % R::kRefTableSize] = ref;
	if (nameSize > rndr->_max_ref_id_len)
		rndr->_max_ref_id_len = nameSize;
	return ref;
}

// Recognises one definition such as [id]: /url "title" starting at beg. On success *last is the
// index of the last byte of its line break, or end if the text stops there. With store false it
// only tests and leaves the table alone.
bool SDParser::isRef(R *rndr, const uint8 *data, size_t beg, size_t end, size_t *last, bool store) {
	size_t i = 0;
	// The indentation test below reads up to data[beg + 3], so four bytes must exist. Up to three
	// spaces may lead; a fourth rules the definition out.
	if (beg + 3 >= end)
		return false;
	if (data[beg] == ' ') {
		i = 1;
		if (data[beg + 1] == ' ') {
			i = 2;
			if (data[beg + 2] == ' ') {
				i = 3;
				if (data[beg + 3] == ' ')
					return false;
			}
		}
	}
	i += beg;

	if (i >= end || data[i] != '[')
		return false;
	i++;
	const size_t id_offset = i;
	// The id has to close on its own line, so a line break before the bracket fails the match.
	while (i < end && data[i] != '\n' && data[i] != '\r' && data[i] != ']')
		i++;
	if (i >= end || data[i] != ']')
		return false;
	const size_t id_end = i;

	i++;
	if (i >= end || data[i] != ':')
		return false;
	i++;
	while (i < end && data[i] == ' ')
		i++;
	// One line break may separate the colon from the link, and a CR LF pair counts as one.
	if (i < end && (data[i] == '\n' || data[i] == '\r')) {
		i++;
		if (i < end && data[i] == '\n' && data[i - 1] == '\r')
			i++;
	}
	while (i < end && data[i] == ' ')
		i++;
	if (i >= end)
		return false;

	if (data[i] == '<')
		i++;
	const size_t link_offset = i;
	while (i < end && data[i] != ' ' && data[i] != '\n' && data[i] != '\r')
		i++;
	// The link runs to the next space or line break, so a closing angle bracket has been swept in
	// and is cut off here.
	size_t link_end = (i > link_offset && data[i - 1] == '>') ? i - 1 : i;

	while (i < end && data[i] == ' ')
		i++;
	// After the link only a line end or the opening character of a title is acceptable.
	if (i < end && data[i] != '\n' && data[i] != '\r' && data[i] != '\'' && data[i] != '"' && data[i] != '(')
		return false;

	// Zero means that no line end has been found yet. It cannot clash with a real position,
	// because i is already past the id and the colon.
	size_t line_end = 0;
	if (i >= end || data[i] == '\r' || data[i] == '\n')
		line_end = i;
	if (i + 1 < end && data[i] == '\r' && data[i + 1] == '\n')
		line_end = i + 1;
	// The link's line is complete, so the definition is already valid; the title may still follow
	// on the next line.
	if (line_end) {
		i = line_end + 1;
		while (i < end && data[i] == ' ')
			i++;
	}

	size_t title_offset = 0, title_end = 0;
	if (i + 1 < end && (data[i] == '\'' || data[i] == '"' || data[i] == '(')) {
		i++;
		title_offset = i;
		while (i < end && data[i] != '\n' && data[i] != '\r')
			i++;
		size_t eol = i;
		if (i + 1 < end && data[i] == '\r' && data[i + 1] == '\n')
			eol = i + 1;
		// the title closes with the last non-space character of its line
		size_t t = i;
		while (t > title_offset && data[t - 1] == ' ')
			t--;
		if (t > title_offset && (data[t - 1] == '\'' || data[t - 1] == '"' || data[t - 1] == ')')) {
			// The title is good, so the definition now extends to the end of the title's line.
			line_end = eol;
			title_end = t - 1;
		} else {
			// Without a closing character there is no title, but line_end keeps its value. If the
			// failed title stood on its own line, the definition ends at the link's line and that
			// text is left over; if it shared the link's line, line_end is still 0 and the check
			// below rejects everything.
			title_offset = title_end = 0;
		}
	}

	if (!line_end || link_end == link_offset)
		return false;

	if (last)
		*last = line_end;
	if (store) {
		// The text is copied into buffers owned by the entry, so the definition does not depend on
		// data staying alive.
		R::LinkRef *ref = addLinkRef(rndr, data + id_offset, id_end - id_offset);
		if (!ref)
			return false;
		ref->link = sd_bufnew(64);
		if (ref->link)
			sd_bufput(ref->link, data + link_offset, link_end - link_offset);
		if (title_end > title_offset) {
			ref->title = sd_bufnew(64);
			if (ref->title)
				sd_bufput(ref->title, data + title_offset, title_end - title_offset);
		}
	}
	return true;
}

// Tab stops are four columns apart and tab holds the current column, counted in bytes. For "ab", a
// tab and "c", the column is 2 when the tab is met, so two spaces are written and "c" lands in
// column 4.
void SDParser::expandTabs(SDDataBuffer *ob, const uint8 *line, size_t size) {
	size_t i = 0, tab = 0;
	while (i < size) {
		const size_t org = i;
		while (i < size && line[i] != '\t') {
			i++;
			tab++;
		}
		if (i > org)
			sd_bufput(ob, line + org, i - org);
		if (i >= size)
			break;
		// The test comes last so that a tab already on a stop still advances: from column 4 it
		// writes four spaces, up to column 8.
		do {
			sd_bufputc(ob, ' ');
			tab++;
		} while (tab % 4);
		i++;
	}
}

// Returns the length of a blank line including its newline, or 0 if the line holds anything but
// spaces. The newline is counted even when the text ends without one, so the result can be size +
// 1, and callers must compare positions with size before reading on.
size_t SDParser::isEmpty(const uint8 *data, size_t size) {
	size_t i;
	for (i = 0; i < size && data[i] != '\n'; i++)
		if (data[i] != ' ')
			return 0;
	return i + 1;
}

// Accepts at least three of one marker character, with spaces allowed between them, so "* * *" is
// a rule but "**-" is not.
bool SDParser::isHrule(const uint8 *data, size_t size) {
	size_t i = 0, n = 0;
	if (size < 3)
		return false;
	// The size check above makes data[0] to data[2] readable here. The same pattern of up to three
	// spaces recurs in the prefix functions, since four spaces mean indented code.
	if (data[0] == ' ') {
		i++;
		if (data[1] == ' ') {
			i++;
			if (data[2] == ' ')
				i++;
		}
	}
	if (i + 2 >= size || (data[i] != '*' && data[i] != '-' && data[i] != '_'))
		return false;
	const uint8 c = data[i];
	while (i < size && data[i] != '\n') {
		if (data[i] == c)
			n++;
		else if (data[i] != ' ')
			return false;
		i++;
	}
	return n >= 3;
}

// Returns the offset just past the fence characters, indentation included: two spaces and three
// backticks give 5. Fewer than three fence characters give 0.
size_t SDParser::prefixCodefence(const uint8 *data, size_t size) {
	size_t i = 0, n = 0;
	if (size < 3)
		return 0;
	if (data[0] == ' ') {
		i++;
		if (data[1] == ' ') {
			i++;
			if (data[2] == ' ')
				i++;
		}
	}
	if (i + 2 >= size || !(data[i] == '~' || data[i] == '`'))
		return 0;
	const uint8 c = data[i];
	while (i < size && data[i] == c) {
		n++;
		i++;
	}
	return n >= 3 ? i : 0;
}

// Matches a whole fence line and returns its length with the newline. The syntax name is either
// one word or the trimmed content of braces, so "{ .c }" gives ".c". Anything else on the line, as
// in a second word, means this is no fence.
size_t SDParser::isCodefence(const uint8 *data, size_t size, SDDataBuffer *syntax) {
	size_t i = prefixCodefence(data, size);
	if (i == 0)
		return 0;
	while (i < size && data[i] == ' ')
		i++;

	size_t syn_start = i, syn_len = 0;
	if (i < size && data[i] == '{') {
		i++;
		syn_start = i;
		while (i < size && data[i] != '}' && data[i] != '\n') {
			syn_len++;
			i++;
		}
		if (i < size && data[i] == '}') {
			// strip all whitespace at the beginning and the end of the {} block
			while (syn_len > 0 && isAsciiSpace(data[syn_start])) {
				syn_start++;
				syn_len--;
			}
			while (syn_len > 0 && isAsciiSpace(data[syn_start + syn_len - 1]))
				syn_len--;
			i++;
		} else {
			// A brace that is not closed on the same line disqualifies the fence.
			return 0;
		}
	} else {
		while (i < size && !isAsciiSpace(data[i])) {
			syn_len++;
			i++;
		}
	}

	// syntax becomes a view into data, not a copy. It is filled before the rest of the line is
	// checked, so it means something only when the result is not 0.
	if (syntax) {
		syntax->data = const_cast<uint8 *>(data + syn_start);
		syntax->size = syn_len;
	}

	while (i < size && data[i] != '\n') {
		if (!isAsciiSpace(data[i]))
			return 0;
		i++;
	}
	return i + 1;
}

bool SDParser::isAtxHeader(R *rndr, const uint8 *data, size_t size) {
	if (size == 0 || data[0] != '#')
		return false;
	// With this flag the run of up to six marks must be followed by a space or the end of the
	// text. "#tag" then stays ordinary text, and so does a line with seven marks, because the
	// seventh is not a space.
	if (rndr->_ext_flags & kSDExtSpaceHeaders) {
		size_t level = 0;
		while (level < size && level < 6 && data[level] == '#')
			level++;
		if (level < size && data[level] != ' ')
			return false;
	}
	return true;
}

// Returns the header level an underline gives to the text above it: 1 for equals signs, 2 for
// dashes, 0 for no underline. One character is enough, and trailing spaces are ignored.
int SDParser::isHeaderline(const uint8 *data, size_t size) {
	size_t i = 1;
	if (size == 0)
		return 0;
	if (data[0] == '=' || data[0] == '-') {
		const uint8 c = data[0];
		while (i < size && data[i] == c)
			i++;
		while (i < size && data[i] == ' ')
			i++;
		if (i >= size || data[i] == '\n')
			return c == '=' ? 1 : 2;
	}
	return 0;
}

bool SDParser::isNextHeaderline(const uint8 *data, size_t size) {
	size_t i = 0;
	while (i < size && data[i] != '\n')
		i++;
	// Steps over the newline. If there was none, i passes size and the test also covers that case.
	if (++i >= size)
		return false;
	return isHeaderline(data + i, size - i) != 0;
}

// Returns the bytes to strip: up to three spaces, the mark, and one space after it if present. For
// " > a" that is 3. Further spaces stay, so that code inside a quote keeps its indentation.
size_t SDParser::prefixQuote(const uint8 *data, size_t size) {
	size_t i = 0;
	if (i < size && data[i] == ' ')
		i++;
	if (i < size && data[i] == ' ')
		i++;
	if (i < size && data[i] == ' ')
		i++;
	if (i < size && data[i] == '>') {
		if (i + 1 < size && data[i + 1] == ' ')
			return i + 2;
		return i + 1;
	}
	return 0;
}

size_t SDParser::prefixCode(const uint8 *data, size_t size) {
	if (size > 3 && data[0] == ' ' && data[1] == ' ' && data[2] == ' ' && data[3] == ' ')
		return 4;
	return 0;
}

// Returns the offset of the item's text, or 0. For "12. x" the digits end at 2 and the result is
// 4. The number itself is not kept.
size_t SDParser::prefixOli(const uint8 *data, size_t size) {
	size_t i = 0;
	if (i < size && data[i] == ' ')
		i++;
	if (i < size && data[i] == ' ')
		i++;
	if (i < size && data[i] == ' ')
		i++;
	if (i >= size || !isAsciiDigit(data[i]))
		return 0;
	while (i < size && isAsciiDigit(data[i]))
		i++;
	if (i + 1 >= size || data[i] != '.' || data[i + 1] != ' ')
		return 0;
	// A line that looks like an item but is underlined on the next line is a header, so it is left
	// to parseParagraph.
	if (isNextHeaderline(data + i, size - i))
		return 0;
	return i + 2;
}

size_t SDParser::prefixUli(const uint8 *data, size_t size) {
	size_t i = 0;
	if (i < size && data[i] == ' ')
		i++;
	if (i < size && data[i] == ' ')
		i++;
	if (i < size && data[i] == ' ')
		i++;
	if (i + 1 >= size || (data[i] != '*' && data[i] != '+' && data[i] != '-') || data[i + 1] != ' ')
		return 0;
	if (isNextHeaderline(data + i, size - i))
		return 0;
	return i + 2;
}

// Strips the quote prefixes by packing the lines together inside data itself, then parses the
// result as blocks of its own. This overwrites the input, which works because the caller resumes
// at the returned end, beyond the rewritten part.
size_t SDParser::parseBlockquote(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	size_t beg, end = 0, pre, work_size = 0;
	uint8 *work_data = nullptr;
	SDDataBuffer *out = newbuf(rndr, kBufferBlock);

	beg = 0;
	while (beg < size) {
		// Sets end just past the newline of the current line, or to size if there is none. The
		// other line loops here use the same scan.
		for (end = beg + 1; end < size && data[end - 1] != '\n'; end++)
			;
		pre = prefixQuote(data + beg, end - beg);
		if (pre)
			beg += pre; // skipping prefix
		// empty line followed by non-quote line
		else if (isEmpty(data + beg, end - beg) &&
		         (end >= size || (prefixQuote(data + end, size - end) == 0 && !isEmpty(data + end, size - end))))
			break;

		// Lines without a quote mark get here too, so a quoted paragraph may run on over unmarked
		// lines until a blank line ends it.
		if (beg < end) { // copy into the in-place working buffer
			if (!work_data)
				work_data = data + beg;
			else if (data + beg != work_data + work_size)
				memmove(work_data + work_size, data + beg, end - beg);
			work_size += end - beg;
		}
		beg = end;
	}

	if (work_data)
		parseBlock(rndr, out, work_data, work_size);
	if (rndr->_cb.blockquote)
		rndr->_cb.blockquote(ob, out, rndr->_opaque);
	popbuf(rndr, kBufferBlock);
	return end;
}

// Collects lines until something ends the paragraph. i stops at the end of the text while end says
// how much is consumed: a blank line or a header underline is consumed with the paragraph, whereas
// a line that starts another block is left for parseBlock by setting end back to i.
size_t SDParser::parseParagraph(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	size_t i = 0, end = 0;
	int level = 0;
	SDDataBuffer work = makeView(data, 0);

	while (i < size) {
		for (end = i + 1; end < size && data[end - 1] != '\n'; end++)
			;

		if (isEmpty(data + i, size - i))
			break;
		if ((level = isHeaderline(data + i, size - i)) != 0)
			break;

		if (isAtxHeader(rndr, data + i, size - i) || isHrule(data + i, size - i) || prefixQuote(data + i, size - i)) {
			end = i;
			break;
		}

		// With lax spacing a list, an HTML block or a fence also ends a paragraph.
		if ((rndr->_ext_flags & kSDExtLaxSpacing) && !isAsciiAlnum(data[i])) {
			if (prefixOli(data + i, size - i) || prefixUli(data + i, size - i)) {
				end = i;
				break;
			}
			// do_render is false because this only asks whether an HTML block begins here;
			// parseBlock renders it when it reaches the line.
			if (data[i] == '<' && rndr->_cb.blockhtml && parseHtmlblock(rndr, ob, data + i, size - i, false)) {
				end = i;
				break;
			}
			if ((rndr->_ext_flags & kSDExtFencedCode) && isCodefence(data + i, size - i, nullptr) != 0) {
				end = i;
				break;
			}
		}
		i = end;
	}

	work.size = i;
	while (work.size && data[work.size - 1] == '\n')
		work.size--;

	if (!level) {
		SDDataBuffer *tmp = newbuf(rndr, kBufferBlock);
		parseInline(rndr, tmp, work.data, work.size);
		if (rndr->_cb.paragraph)
			rndr->_cb.paragraph(ob, tmp, rndr->_opaque);
		popbuf(rndr, kBufferBlock);
	} else {
		// An underline turns only the last line into a header, and the lines before it become a
		// paragraph. For "one", "two" and "===", work.size is 7, the search back stops at the
		// newline at 3, and beg is 4: "one" is the paragraph and "two" the header.
		if (work.size) {
			i = work.size;
			work.size -= 1;
			while (work.size && data[work.size] != '\n')
				work.size -= 1;
			const size_t beg = work.size + 1;
			while (work.size && data[work.size - 1] == '\n')
				work.size -= 1;

			if (work.size > 0) {
				SDDataBuffer *tmp = newbuf(rndr, kBufferBlock);
				parseInline(rndr, tmp, work.data, work.size);
				if (rndr->_cb.paragraph)
					rndr->_cb.paragraph(ob, tmp, rndr->_opaque);
				popbuf(rndr, kBufferBlock);
				work.data += beg;
				work.size = i - beg;
			} else {
				// The search reached the start of the text, so there is a single line and all of
				// it is the header.
				work.size = i;
			}
		}

		SDDataBuffer *header_work = newbuf(rndr, kBufferSpan);
		parseInline(rndr, header_work, work.data, work.size);
		if (rndr->_cb.header)
			rndr->_cb.header(ob, header_work, level, rndr->_opaque);
		popbuf(rndr, kBufferSpan);
	}
	return end;
}

// Returns 0 if no fence opens here, so that parseBlock can try its next rule. Without a closing
// fence the code runs to the end of the text.
size_t SDParser::parseFencedcode(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	size_t beg, end;
	SDDataBuffer lang = makeView(nullptr, 0);

	beg = isCodefence(data, size, &lang);
	if (beg == 0)
		return 0;

	SDDataBuffer *work = newbuf(rndr, kBufferBlock);
	while (beg < size) {
		SDDataBuffer fence_trail = makeView(nullptr, 0);
		const size_t fence_end = isCodefence(data + beg, size - beg, &fence_trail);
		// Only a fence with no syntax name closes the block; one with a name is copied as code.
		// The closing fence need not use the opening character or length.
		if (fence_end != 0 && fence_trail.size == 0) {
			beg += fence_end;
			break;
		}

		for (end = beg + 1; end < size && data[end - 1] != '\n'; end++)
			;
		if (beg < end) {
			// verbatim copy to the working buffer, escaping entities
			if (isEmpty(data + beg, end - beg))
				sd_bufputc(work, '\n');
			else
				sd_bufput(work, data + beg, end - beg);
		}
		beg = end;
	}

	// The callback gets code that ends in a newline, even if the text stops without one.
	if (work->size && work->data[work->size - 1] != '\n')
		sd_bufputc(work, '\n');

	if (rndr->_cb.blockcode)
		rndr->_cb.blockcode(ob, work, lang.size ? &lang : nullptr, rndr->_opaque);

	popbuf(rndr, kBufferBlock);
	return beg;
}

// Blank lines do not end the block even when they lack the indentation, because more code may
// follow them.
size_t SDParser::parseBlockcode(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	size_t beg, end, pre;
	SDDataBuffer *work = newbuf(rndr, kBufferBlock);

	beg = 0;
	while (beg < size) {
		for (end = beg + 1; end < size && data[end - 1] != '\n'; end++)
			;
		pre = prefixCode(data + beg, end - beg);
		if (pre)
			beg += pre; // skipping prefix
		else if (!isEmpty(data + beg, end - beg))
			break; // non-empty non-prefixed line breaks the pre

		if (beg < end) {
			// verbatim copy to the working buffer
			if (isEmpty(data + beg, end - beg))
				sd_bufputc(work, '\n');
			else
				sd_bufput(work, data + beg, end - beg);
		}
		beg = end;
	}

	// Blank lines gathered after the last code line are dropped, leaving exactly one newline.
	while (work->size && work->data[work->size - 1] == '\n')
		work->size -= 1;
	sd_bufputc(work, '\n');

	if (rndr->_cb.blockcode)
		rndr->_cb.blockcode(ob, work, nullptr, rndr->_opaque);

	popbuf(rndr, kBufferBlock);
	return beg;
}

// Renders one item and returns how much it used, or 0 if there is no item here. flags is shared by
// the items of one list: kSDListItemEnd tells parseList to stop, and kSDListItemBlock, once set,
// also holds for the items after this one.
size_t SDParser::parseListitem(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, int *flags) {
	size_t beg = 0, end, pre, sublist = 0, orgpre = 0, i;
	bool in_empty = false, has_inside_empty = false, in_fence = false;

	// keeping track of the first indentation prefix
	while (orgpre < 3 && orgpre < size && data[orgpre] == ' ')
		orgpre++;

	beg = prefixUli(data, size);
	if (!beg)
		beg = prefixOli(data, size);
	if (!beg)
		return 0;

	// skipping to the beginning of the following line
	end = beg;
	while (end < size && data[end - 1] != '\n')
		end++;

	SDDataBuffer *work = newbuf(rndr, kBufferSpan);
	SDDataBuffer *inter = newbuf(rndr, kBufferSpan);

	// putting the first line into the working buffer
	sd_bufput(work, data + beg, end - beg);
	beg = end;

	// process the following lines
	while (beg < size) {
		bool has_next_uli = false, has_next_oli = false;

		for (end = beg + 1; end < size && data[end - 1] != '\n'; end++)
			;

		// process an empty line
		if (isEmpty(data + beg, end - beg)) {
			in_empty = true;
			beg = end;
			continue;
		}

		// calculating the indentation
		i = 0;
		// At most four spaces are removed, so deeper lines keep the rest of their indentation for
		// the nested parse.
		while (i < 4 && beg + i < end && data[beg + i] == ' ')
			i++;
		pre = i;

		if (rndr->_ext_flags & kSDExtFencedCode) {
			// The flag flips at both opening and closing fences, so dashes or numbers inside the
			// code do not start items.
			if (isCodefence(data + beg + i, end - beg - i, nullptr) != 0)
				in_fence = !in_fence;
		}

		// Only check for new list items if we are not inside a fenced code block
		if (!in_fence) {
			has_next_uli = prefixUli(data + beg + i, end - beg - i) != 0;
			has_next_oli = prefixOli(data + beg + i, end - beg - i) != 0;
		}

		// checking for ul/ol switch
		if (in_empty && (((*flags & kSDListOrdered) && has_next_uli) || (!(*flags & kSDListOrdered) && has_next_oli))) {
			*flags |= kSDListItemEnd;
			break; // the following item must have the same type
		}

		// checking for a new item
		if ((has_next_uli && !isHrule(data + beg + i, end - beg - i)) || has_next_oli) {
			// A blank line before the next item makes this one a block item too, even though the
			// blank line lies between them.
			if (in_empty)
				has_inside_empty = true;
			if (pre == orgpre) // the following item must have the same indentation
				break;
			// sublist records where in work the first nested item starts. It can use 0 for none
			// because the item's own line is already in the buffer.
			if (!sublist)
				sublist = work->size;
		}
		// joining only indented stuff after empty lines
		else if (in_empty && pre == 0) {
			*flags |= kSDListItemEnd;
			break;
		} else if (in_empty) {
			// Several blank lines in a row shrink to this single newline, which is enough to
			// separate blocks.
			sd_bufputc(work, '\n');
			has_inside_empty = true;
		}

		in_empty = false;

		// adding the line without prefix into the working buffer
		sd_bufput(work, data + beg + i, end - beg - i);
		beg = end;
	}

	// render of li contents
	if (has_inside_empty)
		*flags |= kSDListItemBlock;

	if (*flags & kSDListItemBlock) {
		// intermediate render of block li
		if (sublist && sublist < work->size) {
			// The two halves are parsed apart, because a paragraph does not stop at a list line
			// unless lax spacing is on, and the nested list would be swallowed as text.
			parseBlock(rndr, inter, work->data, sublist);
			parseBlock(rndr, inter, work->data + sublist, work->size - sublist);
		} else {
			parseBlock(rndr, inter, work->data, work->size);
		}
	} else {
		// intermediate render of inline li
		if (sublist && sublist < work->size) {
			// A plain item has its own text rendered inline, without a paragraph around it, but a
			// nested list still needs the block parser.
			parseInline(rndr, inter, work->data, sublist);
			parseBlock(rndr, inter, work->data + sublist, work->size - sublist);
		} else {
			parseInline(rndr, inter, work->data, work->size);
		}
	}

	// render of li itself
	if (rndr->_cb.listitem)
		rndr->_cb.listitem(ob, inter, *flags, rndr->_opaque);

	popbuf(rndr, kBufferSpan);
	popbuf(rndr, kBufferSpan);
	return beg;
}

// flags is a copy that the items then change, so the closing callback sees what they set, while
// list_start sees only the initial value and an empty work buffer.
size_t SDParser::parseList(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, int flags) {
	SDDataBuffer *work = newbuf(rndr, kBufferBlock);
	size_t i = 0, j;

	if (rndr->_cb.list_start)
		rndr->_cb.list_start(ob, work, flags, rndr->_opaque);

	while (i < size) {
		j = parseListitem(rndr, work, data + i, size - i, &flags);
		// The position moves before the end flag is tested, since the item that sets the flag has
		// been rendered and must be counted.
		i += j;
		if (!j || (flags & kSDListItemEnd))
			break;
	}

	if (rndr->_cb.list)
		rndr->_cb.list(ob, work, flags, rndr->_opaque);
	popbuf(rndr, kBufferBlock);
	return i;
}

// For "## Title ##" the level is 2, i is 3 and end falls from 11 to 8, which leaves "Title". The
// result is 11, so the newline remains and parseBlock takes it as a blank line.
size_t SDParser::parseAtxheader(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	size_t level = 0, i, end, skip;

	while (level < size && level < 6 && data[level] == '#')
		level++;
	for (i = level; i < size && data[i] == ' '; i++)
		;
	for (end = i; end < size && data[end] != '\n'; end++)
		;
	skip = end;

	while (end && data[end - 1] == '#')
		end--;
	while (end && data[end - 1] == ' ')
		end--;

	// With nothing but marks, the trimming moves end back to or before i, and no header is written
	// although the line is consumed.
	if (end > i) {
		SDDataBuffer *work = newbuf(rndr, kBufferSpan);
		parseInline(rndr, work, data + i, end - i);
		if (rndr->_cb.header)
			rndr->_cb.header(ob, work, (int)level, rndr->_opaque);
		popbuf(rndr, kBufferSpan);
	}
	return skip;
}

int SDParser::findBlockTag(const uint8 *str, size_t len) {
	for (int t = 0; t < kBlockTagCount; ++t)
		if (strlen(kBlockTags[t]) == len && equalsIgnoreCaseN(str, kBlockTags[t], len))
			return t;
	return -1;
}

// data points at the opening bracket of the closing tag, so the name starts at 2 and the bracket
// that ends it is at tag_len + 2. For "div" the text after the tag starts at 6. The result covers
// the tag, the rest of its line and the blank line that must follow, unless the text ends first.
size_t SDParser::htmlblockEndTag(const char *tag, size_t tag_len, const uint8 *data, size_t size) {
	size_t i, w;
	// checking if tag is a match
	if (tag_len + 3 >= size || !equalsIgnoreCaseN(data + 2, tag, tag_len) || data[tag_len + 2] != '>')
		return 0;
	// checking white lines
	i = tag_len + 3;
	w = 0;
	if (i < size && (w = isEmpty(data + i, size - i)) == 0)
		return 0; // non-blank after tag
	i += w;
	w = 0;
	if (i < size && (w = isEmpty(data + i, size - i)) == 0)
		return 0; // the block must be followed by an empty line
	return i + w;
}

size_t SDParser::htmlblockEnd(R *rndr, int tagIndex, const uint8 *data, size_t size, bool start_of_line) {
	const char *curtag = kBlockTags[tagIndex];
	const size_t tag_size = strlen(curtag);
	size_t i = 1, end_tag;
	// Remembers where a search for this tag failed. Searches within one parseBlock call share the
	// same end of text, so one that starts at or after that point must fail too. This saves
	// scanning the rest of the text again for every unclosed tag.
	const uint8 *const *failed = &rndr->_block_frame->failedHtml[tagIndex][start_of_line ? 1 : 0];
	if (*failed && data >= *failed)
		return 0;

	while (i < size) {
		i++;
		while (i < size && !(data[i - 1] == '<' && data[i] == '/'))
			i++;

		// If we are only looking for unindented tags, skip the tag if it doesn't follow a newline.
		if (start_of_line && i > 2 && data[i - 2] != '\n')
			continue;

		if (i + 2 + tag_size >= size)
			break;

		end_tag = htmlblockEndTag(curtag, tag_size, data + i - 1, size - i + 1);
		// end_tag was measured from i - 1, where the closing tag begins, so this is the length
		// from data.
		if (end_tag)
			return i + end_tag - 1;
	}
	rndr->_block_frame->failedHtml[tagIndex][start_of_line ? 1 : 0] = data;
	return 0;
}

size_t SDParser::parseHtmlblock(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, bool do_render) {
	size_t i, j = 0, tag_end;
	int curtag = -1;
	SDDataBuffer work = makeView(data, 0);

	// identification of the opening tag
	if (size < 2 || data[0] != '<')
		return 0;

	i = 1;
	while (i < size && data[i] != '>' && data[i] != ' ')
		i++;
	if (i < size)
		curtag = findBlockTag(data + 1, i - 1);

	// handling of special cases
	if (curtag < 0) {
		// HTML comment, laxist form
		if (size > 5 && data[1] == '!' && data[2] == '-' && data[3] == '-') {
			// Starting at 5 makes the shortest match six bytes long, with the opening dashes also
			// serving as the closing ones. The comment may span lines, but only spaces may follow
			// it on its last line.
			i = 5;
			while (i < size && !(data[i - 2] == '-' && data[i - 1] == '-' && data[i] == '>'))
				i++;
			i++;
			if (i < size)
				j = isEmpty(data + i, size - i);
			if (j) {
				work.size = i + j;
				if (do_render && rndr->_cb.blockhtml)
					rndr->_cb.blockhtml(ob, &work, rndr->_opaque);
				return work.size;
			}
		}

		// HR, which is the only self-closing block tag considered
		if (size > 4 && (data[1] == 'h' || data[1] == 'H') && (data[2] == 'r' || data[2] == 'R')) {
			i = 3;
			while (i < size && data[i] != '>')
				i++;
			if (i + 1 < size) {
				i++;
				j = isEmpty(data + i, size - i);
				if (j) {
					work.size = i + j;
					if (do_render && rndr->_cb.blockhtml)
						rndr->_cb.blockhtml(ob, &work, rndr->_opaque);
					return work.size;
				}
			}
		}
		return 0;
	}

	// looking for a matching closing tag, first at the start of a line
	tag_end = htmlblockEnd(rndr, curtag, data, size, true);

	// if not found, trying a second pass looking for indented match
	if (!tag_end && strcmp(kBlockTags[curtag], "ins") != 0 && strcmp(kBlockTags[curtag], "del") != 0)
		tag_end = htmlblockEnd(rndr, curtag, data, size, false);

	if (!tag_end)
		return 0;

	work.size = tag_end;
	if (do_render && rndr->_cb.blockhtml)
		rndr->_cb.blockhtml(ob, &work, rndr->_opaque);
	return tag_end;
}

void SDParser::parseTableRow(R *rndr, SDDataBuffer *ob, const uint8 *data, size_t size, size_t columns,
                             const int *col_data, int header_flag, size_t *cellBudget) {
	size_t i = 0, col;

	// Both callbacks are needed, since a row is built from the output of its cells.
	if (!rndr->_cb.table_cell || !rndr->_cb.table_row)
		return;

	SDDataBuffer *row_work = newbuf(rndr, kBufferSpan);

	if (i < size && data[i] == '|')
		i++;

	// Cells beyond the header's column count are dropped. A closing pipe adds no cell, because i
	// has then reached size.
	for (col = 0; col < columns && i < size; ++col) {
		SDDataBuffer *cell_work = newbuf(rndr, kBufferSpan);

		while (i < size && isAsciiSpace(data[i]))
			i++;
		const size_t cell_start = i;
		while (i < size && data[i] != '|')
			i++;
		size_t cell_end = i;
		while (cell_end > cell_start && isAsciiSpace(data[cell_end - 1]))
			cell_end--;

		parseInline(rndr, cell_work, const_cast<uint8 *>(data) + cell_start, cell_end - cell_start);
		rndr->_cb.table_cell(row_work, cell_work, col_data[col] | header_flag, rndr->_opaque);
		// Real cells are rendered whatever the budget says, so the test is there only to keep the
		// counter from wrapping below 0.
		if (*cellBudget)
			--*cellBudget;

		popbuf(rndr, kBufferSpan);
		i++;
	}

	// Missing cells come out empty, as long as the table's cells stay in proportion to
	// its text: a wide header over many short rows must not multiply the work.
	for (; col < columns && *cellBudget; ++col) {
		SDDataBuffer empty_cell = makeView(nullptr, 0);
		rndr->_cb.table_cell(row_work, &empty_cell, col_data[col] | header_flag, rndr->_opaque);
		--*cellBudget;
	}

	rndr->_cb.table_row(ob, row_work, rndr->_opaque);
	popbuf(rndr, kBufferSpan);
}

// Checks the header line and its underline, and returns 0 without output unless both fit.
// Otherwise column_data holds one set of alignment flags per column for the rows that follow.
size_t SDParser::parseTableHeader(R *rndr, SDDataBuffer *ob, const uint8 *data, size_t size, size_t *columns,
                                  Array<int> &column_data, size_t *cellBudget) {
	size_t i = 0, col, header_end, under_end;
	long pipes = 0;

	while (i < size && data[i] != '\n')
		if (data[i++] == '|')
			pipes++;

	// A table needs a pipe in its first line and a newline after it, as the underline is on the
	// next line.
	if (i == size || pipes == 0)
		return 0;

	header_end = i;
	while (header_end > 0 && isAsciiSpace(data[header_end - 1]))
		header_end--;

	// Outer pipes do not separate columns. "| a | b |" has three pipes, two of them outer, so one
	// separator remains and there are two columns. A lone pipe is subtracted twice and is rejected
	// as negative.
	if (data[0] == '|')
		pipes--;
	if (header_end && data[header_end - 1] == '|')
		pipes--;
	if (pipes < 0)
		return 0;

	*columns = (size_t)pipes + 1;
	column_data.resize(*columns, 0);

	// Parse the header underline
	i++;
	if (i < size && data[i] == '|')
		i++;

	under_end = i;
	while (under_end < size && data[under_end] != '\n')
		under_end++;

	// Each column needs at least three characters, colons included, so ":-:" is enough and sets
	// both alignment bits. A stray character or a short column leaves the loop early, and the
	// count check below then rejects the table.
	for (col = 0; col < *columns && i < under_end; ++col) {
		size_t dashes = 0;

		while (i < under_end && data[i] == ' ')
			i++;

		if (i < under_end && data[i] == ':') {
			i++;
			column_data[col] |= kSDTableAlignLeft;
			dashes++;
		}

		while (i < under_end && data[i] == '-') {
			i++;
			dashes++;
		}

		if (i < under_end && data[i] == ':') {
			i++;
			column_data[col] |= kSDTableAlignRight;
			dashes++;
		}

		while (i < under_end && data[i] == ' ')
			i++;

		if (i < under_end && data[i] != '|')
			break;

		if (dashes < 3)
			break;

		i++;
	}

	if (col < *columns)
		return 0;

	// The header row is rendered only now, when the underline is known to be good and the
	// alignments are complete.
	parseTableRow(rndr, ob, data, header_end, *columns, column_data.begin(), kSDTableHeader, cellBudget);
	return under_end + 1;
}

// Returns 0 if there is no table header here, with nothing written to ob, so parseBlock can go on
// to its next rule.
size_t SDParser::parseTable(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	size_t i, columns = 0;
	Array<int> col_data;
	// Shared by the header and all rows. A table text of 100 bytes allows 264 cells before the
	// padding of short rows stops.
	size_t cellBudget = 2 * size + 64;

	SDDataBuffer *header_work = newbuf(rndr, kBufferSpan);
	SDDataBuffer *body_work = newbuf(rndr, kBufferBlock);

	i = parseTableHeader(rndr, header_work, data, size, &columns, col_data, &cellBudget);
	if (i > 0) {
		while (i < size) {
			size_t pipes = 0;
			const size_t row_start = i;

			while (i < size && data[i] != '\n')
				if (data[i++] == '|')
					pipes++;

			if (pipes == 0 || i == size) {
				// A line without pipes, or without a newline, is not a row. Going back to its
				// start leaves it for parseBlock.
				i = row_start;
				break;
			}

			parseTableRow(rndr, body_work, data + row_start, i - row_start, columns, col_data.begin(), 0, &cellBudget);
			i++;
		}

		if (rndr->_cb.table)
			rndr->_cb.table(ob, header_work, body_work, rndr->_opaque);
	}

	popbuf(rndr, kBufferSpan);
	popbuf(rndr, kBufferBlock);
	return i;
}

void SDParser::parseBlock(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	size_t beg = 0, end, i;
	uint8 *txt_data;

	// Quotes and lists call back into this function, so text nested too deeply is dropped here
	// instead of using up the call stack.
	if (nestingExceeded(rndr))
		return;

	// The record of failed tag searches belongs to one text range. A nested call has a range of
	// its own and so gets a fresh frame.
	R::BlockFrame frame;
	memset(&frame, 0, sizeof(frame));
	R::BlockFrame *outer = rndr->_block_frame;
	rndr->_block_frame = &frame;

	// A rule may count a newline that the text lacks and push beg beyond size. The loop condition
	// must therefore be tested before size - beg is computed, which would wrap around.
	while (beg < size) {
		const size_t before = beg;
		txt_data = data + beg;
		end = size - beg;

		// The order of the rules matters: "* * *" is also a valid list prefix, so the rule line is
		// tested before lists, and the paragraph comes last because it accepts whatever is left.
		if (isAtxHeader(rndr, txt_data, end))
			beg += parseAtxheader(rndr, ob, txt_data, end);
		else if (data[beg] == '<' && rndr->_cb.blockhtml && (i = parseHtmlblock(rndr, ob, txt_data, end, true)) != 0)
			beg += i;
		else if ((i = isEmpty(txt_data, end)) != 0)
			beg += i;
		else if (isHrule(txt_data, end)) {
			if (rndr->_cb.hrule)
				rndr->_cb.hrule(ob, rndr->_opaque);
			while (beg < size && data[beg] != '\n')
				beg++;
			beg++;
		} else if ((rndr->_ext_flags & kSDExtFencedCode) && (i = parseFencedcode(rndr, ob, txt_data, end)) != 0)
			beg += i;
		else if ((rndr->_ext_flags & kSDExtTables) && (i = parseTable(rndr, ob, txt_data, end)) != 0)
			beg += i;
		else if (prefixQuote(txt_data, end))
			beg += parseBlockquote(rndr, ob, txt_data, end);
		else if (prefixCode(txt_data, end))
			beg += parseBlockcode(rndr, ob, txt_data, end);
		else if (prefixUli(txt_data, end))
			beg += parseList(rndr, ob, txt_data, end, 0);
		else if (prefixOli(txt_data, end))
			beg += parseList(rndr, ob, txt_data, end, kSDListOrdered);
		else
			beg += parseParagraph(rndr, ob, txt_data, end);

		// Every rule consumes something; should one not, the byte goes.
		if (beg <= before)
			beg = before + 1;
	}

	// frame lives on this call's stack, so the outer pointer has to be back in place before
	// returning.
	rndr->_block_frame = outer;
}

} // namespace Common
