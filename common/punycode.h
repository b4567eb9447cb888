#ifndef COMMON_PUNYCODE_H
#define COMMON_PUNYCODE_H

// Punycode (RFC 3492) for storing any file name as plain ASCII: "xn--" names in the
// configuration file and on file systems that cannot hold the characters.

#include "common/str.h"
#include "common/ustr.h"

namespace Common {

// "xn--" followed by the encoding; a name of basic characters only comes back unchanged,
// unless it ends with ' ' or '.' or itself looks encoded.
String punycode_encode(const U32String &src);

// Text that is not "xn--" encoding comes back as its UTF-8 decoding. *error, when given,
// is set to false only when the text was really decoded.
U32String punycode_decode(const String &src, bool *error = nullptr);

// True when the name cannot be stored as it is: it holds control, 8-bit or reserved
// characters, ends with '.' or ' ', or looks encoded.
bool punycode_needsencoding(const String &src);

// Reserved characters are first escaped with 0x81, then the name is encoded.
String punycode_encodefilename(const U32String &src);
U32String punycode_decodefilename(const String &src);

} // End of namespace Common

#endif
