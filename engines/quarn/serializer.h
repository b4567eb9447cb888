#ifndef QUARN_SERIALIZER_H
#define QUARN_SERIALIZER_H

#include "common/serializer.h"
#include "common/str.h"

namespace Quarn {

// The engine's save and load stream: exactly one of the two streams, the save version and
// the count of bytes moved, all kept by the common serializer.
class Serializer : public Common::Serializer {
public:
	Serializer(Common::SeekableReadStream *in, Common::WriteStream *out) : Common::Serializer(in, out) {}

	// Refuses the save being read (another game's, counts beyond the tables, a size above its
	// limit): the load puts the running game back. The first reason is kept.
	void refuse(const Common::String &why) {
		if (!_refused)
			_reason = why;
		_refused = true;
		_loadFailed = true;
	}
	bool refused() const { return _refused; }
	const Common::String &reason() const { return _reason; }
	// The engine's serializer behind the common one that the state's records take.
	static void refuse(Common::Serializer &s, const Common::String &why) {
		if (Serializer *own = dynamic_cast<Serializer *>(&s))
			own->refuse(why);
	}

private:
	bool _refused = false;
	Common::String _reason;
};

} // namespace Quarn

#endif
