// The AKOS costumes of the HE games from their parts: the blocks, the cels in codecs 1, 5 and 16,
// and the limb programs (AKSQ) assembled from cel numbers, labels and the commands' codes.
#ifndef QUARN_TESTGAME_AKOS_H
#define QUARN_TESTGAME_AKOS_H

#include "game.h"

#include <map>
#include <string>

namespace testgame {

// The costume's AKOS payload (after its own 8-byte header): AKHD, AKPL, AKOF, AKCI, AKCD, AKSQ,
// AKCH, and AKCT and AKFO when the costume gives them.
bool encodeAkos(const CostumeSpec &spec, const std::map<std::string, Picture> &pictures, int heversion, Bytes &out,
                Diag &diag);

// The limb programs alone, with each label's position.
bool assembleAkosProgram(const AkosSpec &spec, int heversion, Bytes &out, std::map<std::string, int> &labels,
                         Diag &diag);

} // namespace testgame

#endif
