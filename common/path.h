#ifndef COMMON_PATH_H
#define COMMON_PATH_H

// Common::Path names a file or directory as a list of components that may hold any
// character, stored in one text: plain ("a/b") while the components allow it, escaped
// ("|" marker, '/' inside a component as "|\", '|' as "||") when some component holds
// '/' or the first one begins with '|'. One list of components has exactly one text.

#include "common/func.h"
#include "common/str-array.h"
#include "common/str.h"

namespace Common {

class Path {
public:
	static const char kNoSeparator = '\x00';

	Path() {}
	// str uses separator between its components; kNoSeparator makes it one component.
	Path(const char *str, char separator = '/');
	Path(const String &str, char separator = '/');

	// A text beginning with '|' is a literal name; any other is the path's own text.
	static Path fromString(const String &str);

	String toString(char separator = '/') const;

	// The escaped text between begin and end (end of string when null), with components
	// separated by dstSeparator.
	static String unescape(char dstSeparator, const char *begin, const char *end = nullptr);
	// Appends the text between begin and end, whose components are separated by
	// srcSeparator, to dst in escaped form.
	static void escape(String &dst, char srcSeparator, const char *begin, const char *end = nullptr);
	// Whether a piece of escaped text could be written in plain form.
	static bool canUnescape(bool willBeAtBegin, const char *begin, const char *end = nullptr);

	bool empty() const { return _str.empty(); }
	void clear() { _str.clear(); }

	// x/y/z -> x/y/, x/y/ -> x/, x -> empty.
	Path getParent() const;
	// x/y/ -> y/.
	Path getLastComponent() const;
	// The last component, unescaped, ignoring one trailing separator.
	String baseName() const;
	int numComponents() const;
	// The empty path gives one empty component.
	StringArray splitComponents() const;
	static Path joinComponents(const String *begin, const String *end);
	static Path joinComponents(const StringArray &components) {
		return joinComponents(components.begin(), components.end());
	}

	// This path and name as one more component (a '/' in name is part of the name).
	Path join(const String &name) const;
	Path join(const char *name) const { return join(String(name)); }
	// This path and the components of another.
	Path join(const Path &other) const;
	Path join(const char *str, char separator) const;

	Path &joinInPlace(const String &str, char separator = '/');
	Path &joinInPlace(const char *str, char separator = '/') { return joinInPlace(String(str), separator); }
	Path &joinInPlace(const Path &other);
	// Appends to the last component, without a separator.
	Path &appendInPlace(const String &str, char separator = '/');
	Path &appendInPlace(const char *str, char separator = '/') { return appendInPlace(String(str), separator); }
	Path append(const String &str, char separator = '/') const;
	Path &appendComponentsOf(const Path &other);

	// A lone "/" stays.
	Path &removeTrailingSeparators();
	// Cuts ext from the end of the last component, or without ext everything from its last
	// '.'; a punycode component ("xn--") is never changed.
	Path &removeExtension(const char *ext = nullptr);

	// Drops empty and "." components and a trailing separator, folds "..".
	Path normalize() const;

	// True when the path stays inside the folder it is joined to: not absolute and no
	// component "..". Names from outside data pass this before they reach a file.
	bool isSafeRelative() const;
	// This path joined with one that came from outside data (archive member names, names in
	// game files) on its way to a file open or a DumpFile; false, with result untouched,
	// when that path is absolute or climbs with "..".
	bool joinChecked(const Path &outside, Path &result) const;

	// The position in the stored text right after the parent's components, or null when
	// this path does not lie below parent.
	const char *matchPrefix(const Path &parent) const;
	// The part below parent, or this path when it is not below it.
	Path relativeTo(const Path &parent) const;

	bool hasPunycodeComponent() const;
	bool punycodeNeedsEncode() const;
	Path punycodeEncodeComponents() const;
	Path punycodeDecodeComponents() const;

	// The form stored in the configuration file: every component punycode-encoded from
	// ISO-8859-1, so that any name survives as ASCII.
	String toConfig() const;
	static Path fromConfig(const String &value);

	bool operator==(const Path &x) const { return _str == x._str; }
	bool operator!=(const Path &x) const { return _str != x._str; }
	bool operator<(const Path &x) const;
	bool equalsIgnoreCase(const Path &x) const { return _str.equalsIgnoreCase(x._str); }
	bool equalsIgnoreCaseAndMac(const Path &x) const;
	uint hash() const;
	uint hashIgnoreCase() const;
	uint hashIgnoreCaseAndMac() const;

	// Component by component, each a wildcard match with case ignored.
	bool matchPattern(const Path &pattern) const;
	bool matchPatternIgnoreCase(const Path &pattern) const;

	struct IgnoreCase_EqualTo {
		bool operator()(const Path &x, const Path &y) const { return x.equalsIgnoreCase(y); }
	};
	struct IgnoreCase_Hash {
		uint operator()(const Path &x) const { return x.hashIgnoreCase(); }
	};
	// Also equal when a component is the punycode form of the other's, or holds ':' where the
	// other has '/' (Macintosh names).
	struct IgnoreCaseAndMac_EqualTo {
		bool operator()(const Path &x, const Path &y) const { return x.equalsIgnoreCaseAndMac(y); }
	};
	struct IgnoreCaseAndMac_Hash {
		uint operator()(const Path &x) const { return x.hashIgnoreCaseAndMac(); }
	};

	// The stored text itself (plain or escaped), for diagnostics and tests.
	const String &rawString() const { return _str; }

private:
	bool isEscaped() const { return _str.firstChar() == '|'; }
	// The text after the marker.
	const char *body() const { return _str.c_str() + (isEscaped() ? 1 : 0); }
	static Path fromRange(bool escaped, const char *begin, const char *end);

	String _str;
};

template<>
struct Hash<Path> : public UnaryFunction<Path, uint> {
	uint operator()(const Path &x) const { return x.hash(); }
};

} // End of namespace Common

#endif
