#ifndef ENGINES_QUARN_RESOURCE_H
#define ENGINES_QUARN_RESOURCE_H

// The resource manager: one typed table of slots per kind of game data, filled on demand from
// the game files or made at run time, aged per frame and expired under memory pressure.
//
// Threads: the sound and music code reads resources from the audio and timer threads, so a
// slot's buffer, size and flags (lock bit and usage counter) are read and changed only under
// the resource mutex, and each change that depends on what it read (ageing, expiry, a slot
// made or freed) is one locked step. The rest (the modified and off-heap status bits, the
// rooms and offsets of the index, the shape of the tables) belongs to the main thread.
// The music players are the exception: they run under the mixer's mutex, which comes after the
// resource mutex, so they never take it. They reach a sound through pinSound, under a lock of
// its own that every change of a slot's buffer also takes, and hold it by its pin: a buffer
// taken out of its slot while pinned lives on until its last pin is released.

#include "common/array.h"
#include "common/mutex.h"
#include "common/types.h"

#include <map>

namespace Quarn {

class QuarnEngine;

enum ResType {
	rtInvalid = 0,
	rtFirst = 1,
	rtRoom = 1,
	rtScript = 2,
	rtCostume = 3,
	rtSound = 4,
	rtInventory = 5,
	rtCharset = 6,
	rtString = 7,
	rtVerb = 8,
	rtActorName = 9,
	rtBuffer = 10,
	rtScaleTable = 11,
	rtTemp = 12,
	rtFlObject = 13,
	rtMatrix = 14,
	rtBox = 15,
	rtObjectName = 16,
	rtRoomScripts = 17,
	rtRoomImage = 18,
	rtImage = 19,
	rtTalkie = 20,
	rtSpoolBuffer = 21,
	rtLast = 21,
	rtNumTypes = 22
};

typedef uint16 ResId;

enum ResTypeMode { kResModeDynamic = 0, kResModeStatic = 1, kResModeSound = 2 };

// The type's name; a number from damaged data, which no type holds, as "rt<number>".
const char *nameOfResType(int type);

// A four-character code as the data holds it, read big-endian.
constexpr uint32 makeTag(char a, char b, char c, char d) {
	return ((uint32)(byte)a << 24) | ((uint32)(byte)b << 16) | ((uint32)(byte)c << 8) | (uint32)(byte)d;
}
// The four characters of a tag, in a buffer of the caller's.
const char *tagToString(uint32 tag, char (&buf)[5]);

// Rewrites the Monkey Island 1 cannibal command of `length` bytes (at least 14) in place so that
// it shows the language's own line: "/LH.", the three-letter code, "/", padding, and its tail.
void rewriteMI1CannibalCommand(byte *command, int length, const char *languageCode);

enum {
	kResLock = 0x80,
	kResCounterMask = 0x7F,
	kResStatusModified = 0x10,
	kResStatusOffHeap = 0x40,
	kMaxResourcesPerType = 7999
};

class ResourceManager {
public:
	class Resource {
	public:
		byte *_address = nullptr; // _size + 2 bytes, the last two zero
		uint32 _size = 0;
		byte _flags = 0;
		byte _status = 0;
		byte _roomNumber = 0;
		uint32 _roomOffset = 0;

		void lock() { _flags |= kResLock; }
		void unlock() { _flags &= ~kResLock; }
		bool isLocked() const { return (_flags & kResLock) != 0; }
		bool isModified() const { return (_status & kResStatusModified) != 0; }
		bool isOffHeap() const { return (_status & kResStatusOffHeap) != 0; }
		void setModified(bool modified);
		void setOffHeap() { _status |= kResStatusOffHeap; }
		void setOnHeap() { _status &= ~kResStatusOffHeap; }
		void nuke();
	};

	struct TypeTable : public Common::Array<Resource> {
		ResTypeMode _mode = kResModeDynamic;
		uint32 _tag = 0;
	};

	ResourceManager(QuarnEngine *vm, Common::Mutex *mutex);
	~ResourceManager();
	ResourceManager(const ResourceManager &) = delete;
	ResourceManager &operator=(const ResourceManager &) = delete;

	void allocResTypeData(ResType type, uint32 tag, int num, ResTypeMode mode);
	byte *createResource(ResType type, ResId index, uint32 size);
	void nukeResource(ResType type, ResId index);
	void freeResources();

	bool isResourceLoaded(ResType type, ResId index) const;
	bool isModified(ResType type, ResId index) const;
	bool isOffHeap(ResType type, ResId index) const;
	bool isLocked(ResType type, ResId index) const;
	void setModified(ResType type, ResId index);
	void setOffHeap(ResType type, ResId index);
	void setOnHeap(ResType type, ResId index);
	void lock(ResType type, ResId index);
	void unlock(ResType type, ResId index);
	void setResourceCounter(ResType type, ResId index, byte counter);

	void increaseExpireCounter();
	void increaseResourceCounters();
	void expireResources(uint32 size);
	void setHeapThreshold(int min, int max);
	void printResourceStats();

	// True for a valid type and an index below its count; the warning names the operation.
	bool validateResource(const char *str, ResType type, ResId index) const;

	// The bytes from p to the end of the payload of the slot that holds p; false when no slot
	// holds it.
	bool bytesHeldFrom(const byte *p, uint32 &bytes) const;

	// The buffer and size of sound `index`, pinned, or null when it is not loaded; every
	// non-null answer is released once with unpinSound. Any thread, any lock held.
	const byte *pinSound(int index, uint32 &size);
	void unpinSound(const byte *address);

	// The engine's resource mutex (recursive, as every platform mutex here is); see above for
	// what it guards.
	Common::Mutex &_resourceMutex;

	TypeTable _types[rtNumTypes];
	uint32 _totalAllocated = 0;
	uint32 _heapThresholdMax = 0, _heapThresholdMin = 0;
	byte _expireTick = 0;

private:
	void setCounter(Resource &res, byte counter);
	// Frees a slot's buffer, or leaves it to its pins.
	void dropBuffer(Resource &res);
	void clearTable(TypeTable &table);

	QuarnEngine *_vm;
	// Every live buffer by its address, for the bounds of block walks.
	std::map<const byte *, uint32> _buffers;

	// Taken last, with nothing taken inside it: the slots' buffers as the players see them.
	Common::Mutex _pinMutex;
	struct Pin {
		int count = 0;
		bool dropped = false; // no slot holds it: freed with its last pin
	};
	std::map<const byte *, Pin> _pins;
};

// The block of a small-header resource whose tag has the two-letter form of tag; null when
// there is none or the tag has no such form. held: the bytes of searchin's buffer from
// searchin on, past which nothing is read.
const byte *findResourceSmall(uint32 tag, const byte *searchin, uint32 held);

// Walks the blocks inside one block, never past it nor past held, the bytes of its buffer
// from searchin on; a broken chain just ends the walk.
class ResourceIterator {
public:
	ResourceIterator(const byte *searchin, uint32 held, bool smallHeader);
	const byte *findNext(uint32 tag);

private:
	const byte *_ptr;
	uint32 _size, _pos;
	bool _smallHeader;
};

} // namespace Quarn

#endif
