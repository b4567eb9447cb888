#ifndef QUARN_SERIALIZER_H
#define QUARN_SERIALIZER_H

#include "common/serializer.h"

namespace Quarn {

// The engine's save and load stream: exactly one of the two streams, the save version and
// the count of bytes moved, all kept by the common serializer.
class Serializer : public Common::Serializer {
public:
	Serializer(Common::SeekableReadStream *in, Common::WriteStream *out) : Common::Serializer(in, out) {}
};

} // namespace Quarn

#endif
