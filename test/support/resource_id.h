#ifndef TEST_SUPPORT_RESOURCE_ID_H
#define TEST_SUPPORT_RESOURCE_ID_H

// A Windows resource identifier as tools print it: digits are a number, anything else a name.

#include "common/formats/winexe.h"

#include <cctype>
#include <string>

namespace TestSupport {

inline Common::WinResourceID resourceId(const std::string &s) {
	for (char c : s)
		if (!isdigit((unsigned char)c))
			return Common::WinResourceID(Common::String(s.c_str()));
	return Common::WinResourceID((uint32)std::stoul(s));
}

} // namespace TestSupport

#endif
