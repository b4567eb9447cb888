// Pictures of the version-2 rooms and objects: colour runs read column by column, where a
// "dither" run repeats the column before, then the mask bytes strip by strip.
#ifndef QUARN_TESTGAME_COLUMN_PICTURES_H
#define QUARN_TESTGAME_COLUMN_PICTURES_H

#include "bytes.h"
#include "picture.h"

#include <string>

namespace testgame {

// pic: colour numbers below 16, a multiple of 8 wide, 1 to 128 rows. mask: null, or a picture
// of the same size whose non-zero pixels are set. Refuses what the format cannot hold.
bool encodeColumnPicture(const Picture &pic, const Picture *mask, Bytes &out, std::string &error);

} // namespace testgame

#endif
