/*
 * Gives short names to the arrays of String and of U32String.
 */
#ifndef COMMON_STR_ARRAY_H
#define COMMON_STR_ARRAY_H

#include "common/array.h"
#include "common/str.h"
#include "common/ustr.h"

namespace Common {

typedef Array<String> StringArray;
typedef Array<U32String> U32StringArray;

} // namespace Common

#endif
