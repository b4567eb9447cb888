#ifndef COMMON_SERIALIZER_H
#define COMMON_SERIALIZER_H

#include "common/endian.h"
#include "common/stream.h"
#include "common/types.h"

#include <cstring>
#include <type_traits>

namespace Common {

// Reads (loading) or writes (saving) an object's fields with one routine; every sync call may
// name the save versions in which its field exists.
class Serializer {
public:
	typedef uint32 Version;
	static const Version kLastVersion = 0xFFFFFFFF;

	Serializer(SeekableReadStream *in, WriteStream *out) : _loadStream(in), _saveStream(out) { assert(in || out); }
	virtual ~Serializer() {}

	bool isSaving() const { return _saveStream != nullptr; }
	bool isLoading() const { return _loadStream != nullptr; }
	Version getVersion() const { return _version; }
	void setVersion(Version version) { _version = version; }
	uint32 bytesSynced() const { return _bytesSynced; }

	// True once a load ran short of data: the fields synced from then on hold no saved values.
	bool err() const { return _loadFailed; }
	// A reader that finds the data unusable stops the load the same way a short read does.
	void setError() { _loadFailed = true; }
	// The stream being loaded, for readers that measure what is left; null while saving.
	SeekableReadStream *getLoadStream() const { return _loadStream; }

	template<typename T>
	void syncAsByte(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		if (!inRange(minVersion, maxVersion))
			return;
		if (_loadStream) {
			byte b = 0;
			loadBytes(&b, 1);
			assignLoaded(val, b);
		} else {
			const byte b = toByte(val);
			_saveStream->write(&b, 1);
		}
		_bytesSynced += 1;
	}

	template<typename T>
	void syncAsUint16LE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncLE<uint16>(val, minVersion, maxVersion);
	}
	template<typename T>
	void syncAsSint16LE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncSignedLE<int16, uint16>(val, minVersion, maxVersion);
	}
	template<typename T>
	void syncAsUint32LE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncLE<uint32>(val, minVersion, maxVersion);
	}
	template<typename T>
	void syncAsSint32LE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncSignedLE<int32, uint32>(val, minVersion, maxVersion);
	}
	template<typename T>
	void syncAsUint32BE(T &val, Version minVersion = 0, Version maxVersion = kLastVersion) {
		if (!inRange(minVersion, maxVersion))
			return;
		byte b[4] = {0, 0, 0, 0};
		if (_loadStream) {
			loadBytes(b, 4);
			val = (T)(((uint32)b[0] << 24) | ((uint32)b[1] << 16) | ((uint32)b[2] << 8) | b[3]);
		} else {
			const uint32 v = (uint32)val;
			b[0] = (byte)(v >> 24);
			b[1] = (byte)(v >> 16);
			b[2] = (byte)(v >> 8);
			b[3] = (byte)v;
			_saveStream->write(b, 4);
		}
		_bytesSynced += 4;
	}

	// Arrays of one width: one version check and one stream call for the whole array (a
	// chunk at a time where the element's width differs from the stored one), moving the
	// same bytes as the element-wise calls. A cut stream gives what those give: the bytes
	// it holds, zeros after them, and err().
	template<typename T>
	void syncArrayAsByte(T *vals, uint32 count, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncArray<byte, byte>(vals, count, minVersion, maxVersion);
	}
	template<typename T>
	void syncArrayAsUint16LE(T *vals, uint32 count, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncArray<uint16, uint16>(vals, count, minVersion, maxVersion);
	}
	template<typename T>
	void syncArrayAsSint16LE(T *vals, uint32 count, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncArray<uint16, int16>(vals, count, minVersion, maxVersion);
	}
	template<typename T>
	void syncArrayAsUint32LE(T *vals, uint32 count, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncArray<uint32, uint32>(vals, count, minVersion, maxVersion);
	}
	template<typename T>
	void syncArrayAsSint32LE(T *vals, uint32 count, Version minVersion = 0, Version maxVersion = kLastVersion) {
		syncArray<uint32, int32>(vals, count, minVersion, maxVersion);
	}

	void syncBytes(byte *buf, uint32 size, Version minVersion = 0, Version maxVersion = kLastVersion) {
		if (!inRange(minVersion, maxVersion))
			return;
		if (_loadStream)
			loadBytes(buf, size);
		else
			_saveStream->write(buf, size);
		_bytesSynced += size;
	}

	void skip(uint32 size, Version minVersion = 0, Version maxVersion = kLastVersion) {
		if (!inRange(minVersion, maxVersion))
			return;
		_bytesSynced += size;
		if (_loadStream) {
			if (!_loadStream->skip(size))
				_loadFailed = true;
		} else {
			while (size--)
				_saveStream->writeByte(0);
		}
	}

protected:
	bool inRange(Version minVersion, Version maxVersion) const {
		return _version >= minVersion && _version <= maxVersion;
	}

	void loadBytes(byte *buf, uint32 size) {
		if (_loadStream->read(buf, size) != size)
			_loadFailed = true;
	}

	template<typename T>
	static byte toByte(const T &val) {
		return (byte)val;
	}
	static byte toByte(const bool &val) { return val ? 1 : 0; }

	template<typename T>
	static void assignLoaded(T &val, byte b) {
		val = (T)b;
	}
	static void assignLoaded(bool &val, byte b) { val = (b != 0); }

	template<typename W>
	static W fromLE(const byte *b) {
		W v = 0;
		for (size_t i = 0; i < sizeof(W); ++i)
			v = (W)(v | ((W)b[i] << (8 * i)));
		return v;
	}
	template<typename W>
	static void toLE(byte *b, W v) {
		for (size_t i = 0; i < sizeof(W); ++i)
			b[i] = (byte)(v >> (8 * i));
	}

	template<typename W, typename T>
	void syncLE(T &val, Version minVersion, Version maxVersion) {
		if (!inRange(minVersion, maxVersion))
			return;
		byte b[sizeof(W)] = {};
		if (_loadStream) {
			loadBytes(b, sizeof(W));
			val = (T)fromLE<W>(b);
		} else {
			toLE<W>(b, (W)val);
			_saveStream->write(b, sizeof(W));
		}
		_bytesSynced += sizeof(W);
	}

	template<typename S, typename U, typename T>
	void syncSignedLE(T &val, Version minVersion, Version maxVersion) {
		if (!inRange(minVersion, maxVersion))
			return;
		byte b[sizeof(U)] = {};
		if (_loadStream) {
			loadBytes(b, sizeof(U));
			val = (T)(S)fromLE<U>(b);
		} else {
			toLE<U>(b, (U)(S)val);
			_saveStream->write(b, sizeof(U));
		}
		_bytesSynced += sizeof(U);
	}

	// A short read leaves the rest zero, as a single field's read does.
	void loadBytesOrZeros(byte *buf, uint32 size) {
		const uint32 got = _loadStream->read(buf, size);
		if (got < size)
			memset(buf + got, 0, size - got);
		if (got != size)
			_loadFailed = true;
	}

	// W is the stored width, S the type a value passes through on its way (signed or not).
	template<typename W, typename S, typename T>
	void syncArray(T *vals, uint32 count, Version minVersion, Version maxVersion) {
		if (!inRange(minVersion, maxVersion))
			return;
		assert(count <= 0xFFFFFFFFu / sizeof(W));
		const uint32 size = count * (uint32)sizeof(W);
#if defined(VANTREL_LITTLE_ENDIAN)
		// An integer array of the stored width holds the stored bytes already.
		if constexpr (std::is_integral<T>::value && !std::is_same<T, bool>::value && sizeof(T) == sizeof(W)) {
			if (_loadStream)
				loadBytesOrZeros((byte *)vals, size);
			else
				_saveStream->write(vals, size);
			_bytesSynced += size;
			return;
		}
#endif
		convertArray<W, S>(vals, count);
		_bytesSynced += size;
	}

	// Through a buffer of whole elements, so that each transfer is one stream call.
	template<typename W, typename S, typename T>
	void convertArray(T *vals, uint32 count) {
		byte chunk[256];
		const uint32 perChunk = sizeof(chunk) / sizeof(W);
		for (uint32 done = 0; done < count;) {
			const uint32 n = count - done < perChunk ? count - done : perChunk;
			if (_loadStream) {
				loadBytesOrZeros(chunk, n * (uint32)sizeof(W));
				for (uint32 i = 0; i < n; ++i)
					vals[done + i] = (T)(S)fromLE<W>(chunk + i * sizeof(W));
			} else {
				for (uint32 i = 0; i < n; ++i)
					toLE<W>(chunk + i * sizeof(W), (W)(S)vals[done + i]);
				_saveStream->write(chunk, n * (uint32)sizeof(W));
			}
			done += n;
		}
	}

	SeekableReadStream *_loadStream;
	WriteStream *_saveStream;
	uint32 _bytesSynced = 0;
	Version _version = 0;
	bool _loadFailed = false;
};

// Implemented by every object that is part of a saved game.
class Serializable {
public:
	virtual ~Serializable() {}
	virtual void saveLoadWithSerializer(Serializer &ser) = 0;
};

} // namespace Common

#endif
