// Encoders of classic costumes (COST) and classic charsets (CHAR) from their parts.
#ifndef QUARN_TESTGAME_COSTUME_H
#define QUARN_TESTGAME_COSTUME_H

#include "game.h"

#include <map>
#include <string>

namespace testgame {

// Where the costume's cel offsets lie, for the damage directives: (limb, cel) -> payload offset.
struct CostumeLayout {
	std::map<std::pair<int, int>, size_t> celEntries;
};

// Column by column, top to bottom, runs crossing column ends; a length of 0 takes the next byte.
// rows: the runs go row by row (the Amiga version-5 costumes), not column by column.
void byleRle(const Picture &p, int shift, int mask, Bytes &out, bool rows = false);

// The costume's block payload (after the 8-byte header) for a game of this version; pce: the
// PC-Engine Loom's form, of 16 x 16 planar tiles and packed colours; oldBundle: the game's files
// are the old bundle's (versions 1, 2 and the old version 3); amigaRows: the Amiga version-5 form,
// whose cels' runs go row by row.
bool encodeCostume(const CostumeSpec &spec, const std::map<std::string, Picture> &pictures, int version, bool pce,
                   bool oldBundle, Bytes &out, CostumeLayout &layout, Diag &diag, bool amigaRows = false);

// The charset's resource payload: after the block header in versions 5 and 6, the whole charset
// file's resource in version 4.
bool encodeCharset(const CharsetSpec &spec, const std::map<std::string, Picture> &pictures, int version, Bytes &out,
                   Diag &diag);

// A Commodore 64 costume's resource payload (after its size and tag): the cel offset tables, the
// limbs' frame sequences, the command table and the cels.
bool encodeCostumeV0(const CostumeSpec &spec, const std::map<std::string, Picture> &pictures, Bytes &out, Diag &diag);

// A version-3 charset: a width a character and glyphs of 8 one-byte rows.
bool encodeCharsetV3(const CharsetSpec &spec, const std::map<std::string, Picture> &pictures, Bytes &out, Diag &diag);

} // namespace testgame

#endif
