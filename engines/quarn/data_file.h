#ifndef ENGINES_QUARN_DATA_FILE_H
#define ENGINES_QUARN_DATA_FILE_H

// A game-data file as the engine reads it: found through the search path, with the one XOR
// byte of the data format taken off every byte read.

#include "common/file.h"

namespace Quarn {

class BaseQuarnFile : public Common::File {
public:
	void setEncByte(byte value) { _encbyte = value; }
	byte getEncByte() const { return _encbyte; }
	uint32 read(void *dataPtr, uint32 dataSize) override;

private:
	byte _encbyte = 0;
};

} // namespace Quarn

#endif
