#ifndef QUARN_SERIALIZER_H
#define QUARN_SERIALIZER_H

#include "common/rect.h"
#include "common/serializer.h"
#include "common/str.h"

namespace Quarn {

// The engine's save and load stream: exactly one of the two streams, the save version and
// the count of bytes moved, all kept by the common serializer.
class Serializer : public Common::Serializer {
public:
	Serializer(Common::SeekableReadStream *in, Common::WriteStream *out) : Common::Serializer(in, out) {}

	// A loaded value that the engine cannot hold: the load fails as a short one does, and the
	// first reason is kept.
	void refuse(const Common::String &reason) {
		if (!_loadFailed)
			_refusal = reason;
		setError();
	}
	const Common::String &refusal() const { return _refusal; }

private:
	Common::String _refusal;
};

// A damaged save: the reason is warned about and the load fails as a short one does.
void refuseLoad(Common::Serializer &s, const Common::String &reason);

// A rectangle in saves: left, top, right, bottom as 16-bit signed values.
inline void syncRect(Common::Serializer &s, Common::Rect &r, Common::Serializer::Version minVersion = 0,
                     Common::Serializer::Version maxVersion = Common::Serializer::kLastVersion) {
	s.syncAsSint16LE(r.left, minVersion, maxVersion);
	s.syncAsSint16LE(r.top, minVersion, maxVersion);
	s.syncAsSint16LE(r.right, minVersion, maxVersion);
	s.syncAsSint16LE(r.bottom, minVersion, maxVersion);
}

} // namespace Quarn

#endif
