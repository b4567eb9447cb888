#ifndef COMMON_TOKENIZER_H
#define COMMON_TOKENIZER_H

// Splits text at any of a set of delimiter characters. Runs of delimiters count as one
// separator, and no empty token is ever returned.

#include "common/str-array.h"
#include "common/str.h"
#include "common/ustr.h"

namespace Common {

template<class S>
class BaseStringTokenizer {
public:
	BaseStringTokenizer(const S &str, const S &delimiters)
	    : _str(str), _delimiters(delimiters), _tokenBegin(0), _tokenEnd(0) {}

	void reset() { _tokenBegin = _tokenEnd = 0; }

	// True when only delimiters remain.
	bool empty() const { return _str.findFirstNotOf(_delimiters, _tokenEnd) == S::npos; }

	// The empty string once only delimiters remain.
	S nextToken() {
		uint32 begin = _str.findFirstNotOf(_delimiters, _tokenEnd);
		if (begin == S::npos) {
			_tokenBegin = _tokenEnd = _str.size();
			return S();
		}
		uint32 end = _str.findFirstOf(_delimiters, begin);
		_tokenBegin = begin;
		_tokenEnd = end == S::npos ? _str.size() : end;
		return _str.substr(_tokenBegin, _tokenEnd - _tokenBegin);
	}

	// The delimiters just before the current token.
	S delimitersAtTokenBegin() const {
		uint32 start = _tokenBegin;
		while (start > 0 && isDelimiter(_str[start - 1]))
			--start;
		return _str.substr(start, _tokenBegin - start);
	}

	// The delimiters just after the current token.
	S delimitersAtTokenEnd() const {
		uint32 end = _tokenEnd;
		while (end < _str.size() && isDelimiter(_str[end]))
			++end;
		return _str.substr(_tokenEnd, end - _tokenEnd);
	}

	Array<S> split() {
		Array<S> out;
		while (!empty())
			out.push_back(nextToken());
		return out;
	}

private:
	bool isDelimiter(typename S::value_type c) const { return _delimiters.contains(c); }

	S _str;
	S _delimiters;
	uint32 _tokenBegin;
	uint32 _tokenEnd;
};

class StringTokenizer : public BaseStringTokenizer<String> {
public:
	explicit StringTokenizer(const String &str, const String &delimiters = " ")
	    : BaseStringTokenizer<String>(str, delimiters) {}
};

class U32StringTokenizer : public BaseStringTokenizer<U32String> {
public:
	explicit U32StringTokenizer(const U32String &str, const U32String &delimiters = U32String(U" "))
	    : BaseStringTokenizer<U32String>(str, delimiters) {}
};

} // End of namespace Common

#endif
