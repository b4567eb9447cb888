/*
 * Stores a path as one string in either of two forms and converts between them as operations
 * demand. In the plain form '/' separates components and other characters are literal. The escaped
 * form starts with a '|' marker and is needed when a component holds a '/' or the text itself
 * begins with '|'. Constructors, joinComponents() and fromRange() choose the form, body() skips
 * the marker, and code that needs whole components gets them unescaped from forEachComponent() or
 * splitComponents(). The comparison and the hash that ignore case and Macintosh spelling both
 * follow the rules of macNormalized() and have to stay in step.
 */
#include "common/path.h"

#include "common/hash-str.h"
#include "common/punycode.h"
#include "common/textconsole.h"

#include <cctype>
#include <cstring>

namespace Common {

namespace {

// After the marker, "||" stands for a literal '|' and "|\" for a '/' inside a component, so a bare
// '/' is still a separator and can be searched for without decoding.
const char kEscape = '|';
const char kEscapedSeparator = '\\';
const char kSeparator = '/';

// Set once a separator collision was reported; later collisions are not checked again.
bool g_collisionReported = false;

const char *endOf(const char *begin, const char *end) {
	return end ? end : begin + strlen(begin);
}

const char *findChar(const char *begin, const char *end, char c) {
	const char *p = (const char *)memchr(begin, c, end - begin);
	return p ? p : end;
}

// The first '|' of an escaped text that starts no valid escape, or null.
const char *findInvalidEscape(const char *begin, const char *end) {
	// Stepping by two skips the second half of a valid pair, so "|||\" reads as "||" and then
	// "|\".
	for (const char *p = findChar(begin, end, kEscape); p < end; p = findChar(p + 2, end, kEscape)) {
		if (p + 1 >= end || (p[1] != kEscape && p[1] != kEscapedSeparator))
			return p;
	}
	return nullptr;
}

inline int asciiLower(int c) {
	return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

bool hasPunycodePrefix(const char *begin, const char *end) {
	return end - begin >= 4 && memcmp(begin, "xn--", 4) == 0;
}

// Whether some component of a plain text begins with "xn--".
bool hasPunycodeStart(const String &text) {
	const char *p = text.c_str(), *end = p + text.size();
	for (;;) {
		const char *sep = findChar(p, end, kSeparator);
		if (hasPunycodePrefix(p, sep))
			return true;
		if (sep == end)
			return false;
		p = sep + 1;
	}
}

// Calls func(component, isLast) for every component, unescaped.
template<class F>
void forEachComponent(bool escaped, const char *begin, const char *end, F func) {
	// N separators give N+1 components, empty ones included: "/a" gives "" and "a", and an empty
	// range gives one empty component.
	for (;;) {
		const char *sep = findChar(begin, end, kSeparator);
		if (escaped)
			func(Path::unescape(Path::kNoSeparator, begin, sep), sep == end);
		else
			func(String(begin, sep), sep == end);
		if (sep == end)
			break;
		begin = sep + 1;
	}
}

// A component as the Macintosh-aware comparisons see it.
String macNormalized(const String &component) {
	String out = component;
	if (out.hasPrefix("xn--"))
		out = punycode_decodefilename(out).encode();
	// Replacing after the decoding also catches a '/' that the decoded name brings in.
	out.replace('/', ':');
	return out;
}

void collectMacComponents(StringArray &out, const Path &p) {
	StringArray comps = p.splitComponents();
	for (uint32 i = 0; i < comps.size(); ++i)
		out.push_back(macNormalized(comps[i]));
}

} // End of anonymous namespace

Path::Path(const char *str, char separator) : Path(String(str ? str : ""), separator) {}

Path::Path(const String &str, char separator) {
	if (separator == kSeparator && str.firstChar() != kEscape) {
		_str = str;
		return;
	}
	// With another separator, a '/' in the text belongs to a component: "a/b:c" split at ':' is
	// stored as "|a|\b/c".
	if (str.firstChar() == kEscape || str.contains(kSeparator)) {
		_str = String(kEscape);
		escape(_str, separator, str.c_str(), str.c_str() + str.size());
		return;
	}
	_str = str;
	if (separator != kNoSeparator)
		_str.replace(separator, kSeparator);
}

Path Path::fromString(const String &str) {
	return Path(str, kSeparator);
}

// Appends to dst, which must already begin with the marker; clean stretches are copied in one go
// from run. kNoSeparator treats the whole input as one component; '/' keeps the separators and
// doubles each '|'.
void Path::escape(String &dst, char srcSeparator, const char *begin, const char *end) {
	end = endOf(begin, end);
	const char *run = begin;
	for (const char *p = begin; p < end; ++p) {
		char c = *p;
		const char *replacement = nullptr;
		if (c == kEscape)
			replacement = "||";
		else if (c == kSeparator && srcSeparator != kSeparator)
			replacement = "|\\";
		else if (c == srcSeparator && srcSeparator != kNoSeparator)
			replacement = "/";
		if (replacement) {
			dst.append(run, p);
			dst += replacement;
			run = p + 1;
		}
	}
	dst.append(run, end);
}

String Path::unescape(char dstSeparator, const char *begin, const char *end) {
	end = endOf(begin, end);
	// Text that already contains the target separator gives an ambiguous result. That is reported
	// once per run of the program and does not stop the conversion.
	if (!g_collisionReported && dstSeparator != kNoSeparator && dstSeparator != kEscape && dstSeparator != kSeparator &&
	    findChar(begin, end, dstSeparator) != end) {
		warning("Collision in path \"%s\" with separator %c", String(begin, end).c_str(), dstSeparator);
		g_collisionReported = true;
	}
	String out;
	const char *run = begin;
	for (const char *p = begin; p < end; ++p) {
		if (*p == kSeparator) {
			if (dstSeparator == kNoSeparator)
				error("Separator in a single path component \"%s\"", String(begin, end).c_str());
			out.append(run, p);
			out += dstSeparator;
			run = p + 1;
		} else if (*p == kEscape) {
			out.append(run, p);
			char next = p + 1 < end ? p[1] : '\0';
			if (next == kEscapedSeparator) {
				if (!g_collisionReported && dstSeparator == kSeparator) {
					warning("Collision 2 while unescaping in path part \"%s\" with separator %c",
					        String(begin, end).c_str(), dstSeparator);
					g_collisionReported = true;
				}
				out += kSeparator;
			} else if (next == kEscape) {
				if (!g_collisionReported && dstSeparator == kEscape) {
					warning("Collision 1 while unescaping in path part \"%s\" with separator %c",
					        String(begin, end).c_str(), dstSeparator);
					g_collisionReported = true;
				}
				out += kEscape;
			} else {
				error("Invalid escape character '%c' in path part \"%s\"", next, String(begin, end).c_str());
			}
			++p;
			run = p + 1;
		}
	}
	out.append(run, end);
	return out;
}

// Tells whether the escaped range keeps its meaning as plain text. "|\" does not, as its '/' would
// turn into a separator; "||" fails only at the start of a path, where the resulting '|' would
// read as the marker. So "a||b" may become "a|b", but "||b" may not become "|b" when it begins a
// path.
bool Path::canUnescape(bool willBeAtBegin, const char *begin, const char *end) {
	end = endOf(begin, end);
	if (willBeAtBegin && end - begin >= 2 && begin[0] == kEscape && begin[1] == kEscape)
		return false;
	for (const char *p = begin; p + 1 < end; ++p) {
		if (*p == kEscape) {
			if (p[1] == kEscapedSeparator)
				return false;
			++p;
		}
	}
	return true;
}

// Builds a path from a piece of another one, whose form is given by escaped, and picks the form
// anew. The piece "|b" of plain "a/|b" must become "|||b", while the piece "c" of "|a|\b/c" drops
// back to plain "c".
Path Path::fromRange(bool escaped, const char *begin, const char *end) {
	Path out;
	if (!escaped) {
		if (begin < end && *begin == kEscape) {
			out._str = String(kEscape);
			escape(out._str, kSeparator, begin, end);
		} else {
			out._str = String(begin, end);
		}
	} else if (canUnescape(true, begin, end)) {
		out._str = unescape(kSeparator, begin, end);
	} else {
		out._str = String(kEscape);
		out._str.append(begin, end);
	}
	return out;
}

String Path::toString(char separator) const {
	assert(separator != kNoSeparator);
	if (_str.empty())
		return String();
	if (isEscaped())
		return unescape(separator, body(), _str.c_str() + _str.size());
	if (separator == kSeparator)
		return _str;
	if (!g_collisionReported && _str.contains(separator)) {
		warning("Collision 3 while unescaping path \"%s\" with separator %c", _str.c_str(), separator);
		g_collisionReported = true;
	}
	String out = _str;
	out.replace(kSeparator, separator);
	return out;
}

Path Path::getParent() const {
	const char *b = body(), *e = _str.c_str() + _str.size();
	if (e - b < 2)
		return Path();
	// Starting two from the end passes over one trailing separator, and the separator found is
	// kept: "a/b/" gives "a/", "/a" gives "/" and "a" gives an empty path.
	for (const char *p = e - 2; p >= b; --p)
		if (*p == kSeparator)
			return fromRange(isEscaped(), b, p + 1);
	return Path();
}

Path Path::getLastComponent() const {
	const char *b = body(), *e = _str.c_str() + _str.size();
	if (e - b < 2)
		return *this;
	// A trailing separator stays with the name: "a/b/" gives "b/", where baseName() gives "b".
	for (const char *p = e - 2; p >= b; --p)
		if (*p == kSeparator)
			return fromRange(isEscaped(), p + 1, e);
	return *this;
}

String Path::baseName() const {
	const char *b = body(), *e = _str.c_str() + _str.size();
	if (e > b && e[-1] == kSeparator)
		--e;
	const char *start = e;
	while (start > b && start[-1] != kSeparator)
		--start;
	return isEscaped() ? unescape(kNoSeparator, start, e) : String(start, e);
}

int Path::numComponents() const {
	if (_str.empty())
		return 0;
	// Must agree with splitComponents() on non-empty paths, as callers compare counts and then
	// index the split arrays; "a/b/" counts 3.
	int n = 1;
	for (const char *p = body(); *p; ++p)
		if (*p == kSeparator)
			++n;
	return n;
}

StringArray Path::splitComponents() const {
	StringArray out;
	forEachComponent(isEscaped(), body(), _str.c_str() + _str.size(),
	                 [&out](const String &c, bool) { out.push_back(c); });
	return out;
}

Path Path::joinComponents(const String *begin, const String *end) {
	Path out;
	if (begin == end)
		return out;
	// One component that needs escaping puts the whole path in escaped form, so this is settled
	// before anything is written: "a/b" and "c" give "|a|\b/c".
	bool escaped = begin->firstChar() == kEscape;
	for (const String *c = begin; c != end && !escaped; ++c)
		escaped = c->contains(kSeparator);
	if (escaped)
		out._str = String(kEscape);
	for (const String *c = begin; c != end; ++c) {
		if (c != begin)
			out._str += kSeparator;
		if (escaped)
			escape(out._str, kNoSeparator, c->c_str(), c->c_str() + c->size());
		else
			out._str += *c;
	}
	return out;
}

// Adds name as one component, so a '/' in it is data: "a" joined with "b/c" gives "|a/b|\c".
Path Path::join(const String &name) const {
	if (name.empty())
		return *this;
	if (_str.empty())
		return Path(name, kNoSeparator);
	const bool nameHasSeparator = name.contains(kSeparator);
	if (!isEscaped() && !nameHasSeparator) {
		// The common case, made at its final size: directory walks join every name they list.
		Path out;
		const uint32 slash = _str.lastChar() != kSeparator ? 1 : 0;
		const uint32 size = _str.size() + slash + name.size();
		char *p = out._str.beginAppend(size);
		memcpy(p, _str.c_str(), _str.size());
		if (slash)
			p[_str.size()] = kSeparator;
		memcpy(p + _str.size() + slash, name.c_str(), name.size());
		out._str.endAppend(size);
		return out;
	}
	Path out(*this);
	if (!out.isEscaped() && nameHasSeparator) {
		out._str = String(kEscape);
		escape(out._str, kSeparator, _str.c_str(), _str.c_str() + _str.size());
	}
	if (out._str.lastChar() != kSeparator)
		out._str += kSeparator;
	if (out.isEscaped())
		escape(out._str, kNoSeparator, name.c_str(), name.c_str() + name.size());
	else
		out._str += name;
	return out;
}

Path Path::join(const Path &other) const {
	Path out(*this);
	out.joinInPlace(other);
	return out;
}

Path Path::join(const char *str, char separator) const {
	Path out(*this);
	out.joinInPlace(String(str), separator);
	return out;
}

Path &Path::joinInPlace(const String &str, char separator) {
	if (str.empty())
		return *this;
	if (_str.empty()) {
		*this = Path(str, separator);
		return *this;
	}
	// Adds a separator only if neither side has one; if both do, both stay, so "a/" and "/b" give
	// "a//b".
	if (_str.lastChar() != kSeparator && str.firstChar() != separator)
		_str += kSeparator;
	return appendInPlace(str, separator);
}

Path &Path::joinInPlace(const Path &other) {
	if (other._str.empty())
		return *this;
	if (_str.empty()) {
		*this = other;
		return *this;
	}
	if (_str.lastChar() != kSeparator && *other.body() != kSeparator)
		_str += kSeparator;
	return appendComponentsOf(other);
}

// No separator is put between, so the text may extend the last component. Parsing it as a Path
// first escapes a leading '|', and appendComponentsOf() undoes that where it can: "a" plus "|x" is
// "a|x".
Path &Path::appendInPlace(const String &str, char separator) {
	return appendComponentsOf(Path(str, separator));
}

Path Path::append(const String &str, char separator) const {
	Path out(*this);
	out.appendInPlace(str, separator);
	return out;
}

// Both sides must end up in one form. Plain is kept when other can be unescaped; otherwise this
// path is rewritten as escaped first. canUnescape() gets false because the text lands behind
// existing characters.
Path &Path::appendComponentsOf(const Path &other) {
	if (other._str.empty())
		return *this;
	if (_str.empty()) {
		*this = other;
		return *this;
	}
	const char *ob = other.body(), *oe = other._str.c_str() + other._str.size();
	if (!isEscaped()) {
		if (!other.isEscaped()) {
			_str += other._str;
		} else if (canUnescape(false, ob, oe)) {
			_str += unescape(kSeparator, ob, oe);
		} else {
			String escaped(kEscape);
			escape(escaped, kSeparator, _str.c_str(), _str.c_str() + _str.size());
			escaped.append(ob, oe);
			_str = escaped;
		}
	} else if (!other.isEscaped()) {
		escape(_str, kSeparator, ob, oe);
	} else {
		_str.append(ob, oe);
	}
	return *this;
}

Path &Path::removeTrailingSeparators() {
	// The marker does not count toward the length, so the root "/" keeps its separator in either
	// form.
	while (_str.size() - (isEscaped() ? 1 : 0) > 1 && _str.lastChar() == kSeparator)
		_str.chop();
	return *this;
}

Path &Path::removeExtension(const char *ext) {
	if (_str.empty())
		return *this;
	StringArray comps = splitComponents();
	uint32 idx = comps.size() - 1;
	// With a trailing separator the name is the component before it: "a.app/" becomes "a/".
	if (comps[idx].empty() && idx > 0)
		--idx;
	String &c = comps[idx];
	// A punycode name is left whole: its tail is encoded data, and cutting it would change what
	// the name decodes to.
	if (c.hasPrefix("xn--"))
		return *this;
	if (ext) {
		if (!c.hasSuffix(ext))
			return *this;
		c.chop((uint32)strlen(ext));
	} else {
		uint32 dot = c.rfind('.');
		if (dot == String::npos)
			return *this;
		c.erase(dot);
	}
	*this = joinComponents(comps);
	return *this;
}

// Resolves ".", ".." and empty components by text alone, so a ".." after a symbolic link may name
// another place. A trailing separator is lost, and "a/.." gives an empty path.
Path Path::normalize() const {
	if (_str.empty())
		return Path();
	StringArray comps = splitComponents();
	bool absolute = comps.size() > 1 && comps[0].empty();
	StringArray out;
	if (absolute)
		out.push_back(String());
	const uint32 first = absolute ? 1 : 0;
	for (uint32 i = first; i < comps.size(); ++i) {
		const String &c = comps[i];
		if (c.empty() || c == ".")
			continue;
		if (c == "..") {
			// A ".." with nothing left to cancel is kept, after the root too: "a/../../b" gives
			// "../b" and "/../a" stays.
			if (out.size() > first && out.back() != "..") {
				out.pop_back();
				continue;
			}
		}
		out.push_back(c);
	}
	if (absolute && out.size() == 1)
		out.push_back(String()); // the root itself: "/"
	return joinComponents(out);
}

bool Path::isSafeRelative() const {
	if (_str.empty())
		return true;
	// Check the host form, where a '/' inside a component becomes a separator too.
	bool first = true, safe = true;
	forEachComponent(isEscaped(), body(), _str.c_str() + _str.size(), [&](const String &c, bool isLast) {
		const char *b = c.c_str(), *e = b + c.size();
		for (;;) {
			const char *sep = findChar(b, e, kSeparator);
			if (sep - b == 2 && b[0] == '.' && b[1] == '.')
				safe = false;
			// An empty first piece followed by a separator means absolute. That separator is the
			// path's own when sep == e, or one from inside the component otherwise.
			if (first && sep == b && (sep != e || !isLast))
				safe = false; // absolute
			first = false;
			if (sep == e)
				break;
			b = sep + 1;
		}
	});
	return safe;
}

bool Path::joinChecked(const Path &outside, Path &result) const {
	if (!outside.isSafeRelative())
		return false;
	result = join(outside);
	return true;
}

// Returns where the rest begins, as a pointer into this path's own text, or null if parent is no
// prefix. Whole components are compared, so "ab" is not under "a". For "a/b", parent "a" leaves
// "/b" and parent "a/" leaves "b"; "a" itself matches parent "a" but not "a/".
const char *Path::matchPrefix(const Path &parent) const {
	if (parent._str.empty())
		return _str.c_str();
	StringArray pc = parent.splitComponents();
	bool parentTrailing = pc.size() > 1 && pc.back().empty();
	if (parentTrailing)
		pc.pop_back();
	const char *p = body(), *e = _str.c_str() + _str.size();
	if (isEscaped()) {
		if (const char *bad = findInvalidEscape(p, e))
			error("Invalid escape character '%c' in path \"%s\"", bad + 1 < e ? bad[1] : '\0', _str.c_str());
	}
	for (uint32 i = 0; i < pc.size(); ++i) {
		const char *sep = findChar(p, e, kSeparator);
		String comp = isEscaped() ? unescape(kNoSeparator, p, sep) : String(p, sep);
		if (comp != pc[i])
			return nullptr;
		if (i + 1 == pc.size()) {
			if (!parentTrailing)
				return sep;
			return sep == e ? nullptr : sep + 1;
		}
		if (sep == e)
			return nullptr;
		p = sep + 1;
	}
	return nullptr;
}

Path Path::relativeTo(const Path &parent) const {
	const char *pos = matchPrefix(parent);
	if (!pos)
		return *this;
	const char *e = _str.c_str() + _str.size();
	// An empty parent matches at the start of the text, which for an escaped path is the marker.
	if (pos < body())
		pos = body();
	while (pos < e && *pos == kSeparator)
		++pos;
	return fromRange(isEscaped(), pos, e);
}

bool Path::hasPunycodeComponent() const {
	bool found = false;
	forEachComponent(isEscaped(), body(), _str.c_str() + _str.size(),
	                 [&found](const String &c, bool) { found = found || c.hasPrefix("xn--"); });
	return found;
}

bool Path::punycodeNeedsEncode() const {
	bool needs = false;
	forEachComponent(isEscaped(), body(), _str.c_str() + _str.size(),
	                 [&needs](const String &c, bool) { needs = needs || punycode_needsencoding(c); });
	return needs;
}

Path Path::punycodeEncodeComponents() const {
	StringArray comps = splitComponents();
	for (uint32 i = 0; i < comps.size(); ++i)
		comps[i] = punycode_encodefilename(U32String(comps[i]));
	return joinComponents(comps);
}

Path Path::punycodeDecodeComponents() const {
	StringArray comps = splitComponents();
	for (uint32 i = 0; i < comps.size(); ++i)
		if (comps[i].hasPrefix("xn--"))
			comps[i] = punycode_decodefilename(comps[i]).encode();
	return joinComponents(comps);
}

String Path::toConfig() const {
	if (_str.empty())
		return String();
	String out;
	forEachComponent(isEscaped(), body(), _str.c_str() + _str.size(), [&out](const String &c, bool isLast) {
		// Latin-1 maps each byte to one code point, so no bytes are merged before the encoding;
		// fromConfig() has to convert back with the same table.
		out += punycode_encodefilename(U32String(c, kISO8859_1));
		if (!isLast)
			out += kSeparator;
	});
	return out;
}

Path Path::fromConfig(const String &value) {
	if (value.empty())
		return Path();
	StringArray comps;
	// Split as plain text, so a leading '|' is part of the name and joinComponents() escapes it:
	// "|a" is stored as "|||a".
	forEachComponent(false, value.c_str(), value.c_str() + value.size(), [&comps](const String &c, bool) {
		comps.push_back(c.hasPrefix("xn--") ? punycode_decodefilename(c).encode(kISO8859_1) : c);
	});
	return joinComponents(comps);
}

bool Path::operator<(const Path &x) const {
	if (x._str.empty())
		return false;
	if (_str.empty())
		return true;
	if (isEscaped() == x.isEscaped())
		return _str < x._str;
	String escaped(kEscape);
	if (isEscaped()) {
		escape(escaped, kSeparator, x._str.c_str(), x._str.c_str() + x._str.size());
		return _str < escaped;
	}
	escape(escaped, kSeparator, _str.c_str(), _str.c_str() + _str.size());
	return escaped < x._str;
}

uint Path::hash() const {
	return hashString(_str.c_str());
}

uint Path::hashIgnoreCase() const {
	return Common::hashIgnoreCase(_str.c_str());
}

// Must give equal values for paths that equalsIgnoreCaseAndMac() accepts, so a change to one needs
// a look at the other. Each component is hashed alone and then mixed in with a multiplier that
// changes at each step, so the order of components counts.
uint Path::hashIgnoreCaseAndMac() const {
	uint32 h = 0x345678, m = 1000003;
	if (_str.empty())
		return h;
	const char *b = body(), *e = _str.c_str() + _str.size();
	const byte *fold = HashStrInternal::kFold.lower;
	for (;;) {
		const char *sep;
		uint32 k;
		// "xn--" holds no separator, so the prefix test needs no end of the component yet.
		if (!isEscaped() && !hasPunycodePrefix(b, e)) {
			// hashIgnoreCase of the component, without a copy and in the same pass that finds
			// its end; letters fold as in the C locale, which the program keeps.
			const char *p = b;
			// The seed is the folded first character times 128, 12416 for 'A' or 'a', and 0 for an
			// empty component. Skipping macNormalized() loses nothing, as a plain component has no
			// '/' to replace.
			uint32 hash = (uint32)asciiLower(p < e && *p != kSeparator ? (signed char)*p : 0) * 128u;
			for (; p < e && *p != kSeparator; ++p)
				hash = (1000003 * hash) ^ (uint32)fold[(byte)*p];
			k = hash ^ (uint32)(p - b);
			sep = p;
		} else {
			sep = findChar(b, e, kSeparator);
			String c = isEscaped() ? unescape(kNoSeparator, b, sep) : String(b, sep);
			c = macNormalized(c);
			k = Common::hashIgnoreCase(c.c_str());
		}
		h = (k + h) * m;
		m *= 69069;
		if (sep == e)
			break;
		b = sep + 1;
	}
	return h;
}

bool Path::equalsIgnoreCaseAndMac(const Path &x) const {
	if (_str.empty() || x._str.empty())
		return _str.empty() && x._str.empty();
	if (!isEscaped() && !x.isEscaped()) {
		// Texts equal but for case have components equal but for case, decoded or not.
		if (_str.size() == x._str.size() && _str.equalsIgnoreCase(x._str))
			return true;
		// Case folding keeps lengths, so only a punycode component can still make them equal.
		if (!hasPunycodeStart(_str) && !hasPunycodeStart(x._str))
			return false;
	}
	if (numComponents() != x.numComponents())
		return false;
	StringArray a, b;
	// After normalizing, a '/' inside a component and a ':' compare equal: "|a|\b" equals "a:b".
	collectMacComponents(a, *this);
	collectMacComponents(b, x);
	for (uint32 i = 0; i < a.size(); ++i)
		if (!a[i].equalsIgnoreCase(b[i]))
			return false;
	return true;
}

namespace {

bool matchComponents(const Path &path, const Path &pattern, bool ignoreCase) {
	if (path.empty() || pattern.empty())
		return path.empty() && pattern.empty();
	if (path.numComponents() != pattern.numComponents())
		return false;
	StringArray a, b;
	collectMacComponents(a, path);
	StringArray pc = pattern.splitComponents();
	for (uint32 i = 0; i < a.size(); ++i)
		if (!a[i].matchString(pc[i], ignoreCase))
			return false;
	return true;
}

} // End of anonymous namespace

bool Path::matchPattern(const Path &pattern) const {
	return matchComponents(*this, pattern, false);
}

bool Path::matchPatternIgnoreCase(const Path &pattern) const {
	return matchComponents(*this, pattern, true);
}

} // End of namespace Common
