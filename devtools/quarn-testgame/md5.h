// MD5 of a byte string as 32 lowercase hexadecimal digits (the engine's detection key).
#ifndef QUARN_TESTGAME_MD5_H
#define QUARN_TESTGAME_MD5_H

#include <cstdint>
#include <string>
#include <vector>

namespace testgame {

std::string md5Hex(const std::vector<uint8_t> &data);

} // namespace testgame

#endif
