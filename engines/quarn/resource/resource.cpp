/*
 * Holds the loaded resources of the game in one table of slots per type, and frees old ones when
 * memory runs short. The engine asks for an address, which loads a missing resource; creating one
 * empties its slot, makes room and allocates. A counter in each slot grows with age and is set to
 * 1 on use, so expiry picks the oldest that is neither locked nor in use. The slots, the map of
 * buffers and the byte total must change together under the resource lock. Sounds can be pinned
 * under a second lock, which keeps a buffer alive after its slot is emptied.
 */
#include "engines/quarn/resource/resource.h"

#include "common/array.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

const uint32 kDebugResource = 5;

// Indexed by resource type, so the order must follow the enumeration; entry 0 has no name and is
// kept out by the range test in nameOfResType().
const char *const kResTypeNames[rtNumTypes] = {
    nullptr,      "Room",        "Script",    "Costume",    "Sound",  "Inventory",  "Charset", "String",
    "Verb",       "ActorName",   "Buffer",    "ScaleTable", "Temp",   "FlObject",   "Matrix",  "Box",
    "ObjectName", "RoomScripts", "RoomImage", "Image",      "Talkie", "SpoolBuffer"};

bool typeInRange(ResType type) {
	return type >= rtFirst && type <= rtLast;
}

} // namespace

const char *nameOfResType(int type) {
	// Holds the text for a number outside the named types, and only until the next such call
	// overwrites it.
	static char buf[100];
	if (type >= rtFirst && type <= rtLast)
		return kResTypeNames[type];
	snprintf(buf, sizeof(buf), "rt%d", (int)type);
	return buf;
}

// The highest byte comes first: 0x524F4F4D gives "ROOM". The caller supplies the buffer, so two
// results can be used side by side.
const char *tagToString(uint32 tag, char (&buf)[5]) {
	for (int i = 0; i < 4; ++i)
		buf[i] = (char)(tag >> (24 - 8 * i));
	buf[4] = 0;
	return buf;
}

void ResourceManager::Resource::setModified(bool modified) {
	if (modified)
		_status |= kResStatusModified;
	else
		_status &= ~kResStatusModified;
}

// Frees the buffer outright and drops lock and counter with the flags. Slots are emptied through
// dropBuffer(), which first takes a pinned address out of the way.
void ResourceManager::Resource::nuke() {
	free(_address);
	_address = nullptr;
	_size = 0;
	_flags = 0;
	setModified(false);
}

ResourceManager::ResourceManager(QuarnEngine *vm, Common::Mutex *mutex) : _resourceMutex(*mutex), _vm(vm) {}

ResourceManager::~ResourceManager() {
	freeResources();
	// freeResources() starts at rtFirst, while this loop also reaches the tables below it.
	for (int i = rtLast; i >= 0; --i)
		_types[i].clear();
	// The players went before the manager; a pin left over is one of theirs never released.
	for (auto &pin : _pins)
		if (pin.second.dropped)
			free(const_cast<byte *>(pin.first));
}

// A pinned buffer is only marked as dropped, and the last unpinSound() frees it. Clearing the
// address first keeps nuke() from freeing it, while the slot is emptied in both cases.
void ResourceManager::dropBuffer(Resource &res) {
	Common::StackLock lock(_pinMutex);
	auto pin = _pins.find(res._address);
	if (pin != _pins.end()) {
		pin->second.dropped = true;
		res._address = nullptr;
	}
	res.nuke();
}

void ResourceManager::clearTable(TypeTable &table) {
	// pinSound() reads the sound table under this lock alone, so a table may not be cleared
	// without it.
	Common::StackLock lock(_pinMutex);
	table.clear();
}

const byte *ResourceManager::pinSound(int index, uint32 &size) {
	// Only the pin lock is taken, so a caller need not wait for a load that holds the resource
	// lock. Code that changes a sound's address, size or table must therefore hold this lock too.
	Common::StackLock lock(_pinMutex);
	size = 0;
	const TypeTable &table = _types[rtSound];
	if (index < 0 || (uint)index >= table.size() || !table[index]._address)
		return nullptr;
	const Resource &res = table[index];
	// Pins are counted by address: two pins of one sound need two calls of unpinSound().
	++_pins[res._address].count;
	size = res._size;
	return res._address;
}

void ResourceManager::unpinSound(const byte *address) {
	Common::StackLock lock(_pinMutex);
	auto pin = _pins.find(address);
	if (pin == _pins.end())
		error("unpinSound: %p is not pinned", (const void *)address);
	if (--pin->second.count > 0)
		return;
	// The slot gave the buffer up while it was pinned, so this is its last owner. Otherwise the
	// slot still holds it and only the pin goes.
	if (pin->second.dropped)
		free(const_cast<byte *>(address));
	_pins.erase(pin);
}

void ResourceManager::allocResTypeData(ResType type, uint32 tag, int num, ResTypeMode mode) {
	char tagBuf[5];
	debug(2, "allocResTypeData(%s,%s,%d,%d)", nameOfResType(type), tagToString(tag, tagBuf), num, (int)mode);
	if ((int)type < 0 || type > rtLast)
		error("allocResTypeData: resource type %d outside the table", (int)type);
	if (num > kMaxResourcesPerType)
		error("Too many %s resources (%d) in directory", nameOfResType(type), num);
	// A negative count is taken as an empty table rather than an error.
	if (num < 0)
		num = 0;
	TypeTable &table = _types[type];
	Common::StackLock lock(_resourceMutex);
	for (uint i = 0; i < table.size(); ++i) {
		if (table[i]._address) {
			// The map and the total have to be corrected while the slot still holds its address
			// and size, because dropBuffer() clears both.
			_buffers.erase(table[i]._address);
			_totalAllocated -= table[i]._size;
		}
		dropBuffer(table[i]);
	}
	// Where both locks are held, the resource lock is taken first and the pin lock second. Keeping
	// that order prevents two threads from waiting on each other.
	Common::StackLock pinLock(_pinMutex);
	table.clear();
	table._mode = mode;
	table._tag = tag;
	table.resize(num);
}

bool ResourceManager::validateResource(const char *str, ResType type, ResId index) const {
	if (!typeInRange(type) || index >= _types[type].size()) {
		warning("%s Illegal Glob type %s (%d) num %d", str, nameOfResType(type), (int)type, (int)index);
		return false;
	}
	return true;
}

void ResourceManager::setCounter(Resource &res, byte counter) {
	// The lock bit is kept and the remaining flags are replaced, so a locked resource stays locked
	// as it ages.
	res._flags = (res._flags & kResLock) | (counter & kResCounterMask);
}

byte *ResourceManager::createResource(ResType type, ResId index, uint32 size) {
	debugChannel(kDebugResource, "_res->createResource(%s,%d,%d)", nameOfResType(type), (int)index, (int)size);
	// The slot is replaced in one step: no other thread sees it half made.
	Common::StackLock lock(_resourceMutex);
	// Counts the calls under way, so each return below has to lower it again.
	++_vm->_insideCreateResource;
	if (!validateResource("allocating", type, index)) {
		--_vm->_insideCreateResource;
		return nullptr;
	}
	Resource &res = _types[type][index];
	// In versions up to 2 a loaded script, costume or sound is kept as it is, whatever size is
	// asked for.
	if (_vm->_game.version <= 2 && res._address && (type == rtScript || type == rtCostume || type == rtSound)) {
		--_vm->_insideCreateResource;
		return res._address;
	}
	// A buffer of the same size is reused with its old contents, so the caller may not count on
	// zeroed memory here.
	if (_vm->_game.heversion >= 70 && res._address && res._size == size) {
		increaseResourceCounters();
		setCounter(res, 1);
		--_vm->_insideCreateResource;
		return res._address;
	}
	// The old buffer goes before room is made, so that its bytes do not count against the limit
	// and push out something else.
	nukeResource(type, index);
	expireResources(size);
	// The two zero bytes after the payload; a size that wraps is no allocation at all.
	if (size > 0xFFFFFFFFu - 2)
		error("createResource(%s,%d): Out of memory while allocating %d", nameOfResType(type), (int)index, (int)size);
	byte *ptr = (byte *)calloc((size_t)size + 2, 1);
	if (!ptr)
		error("createResource(%s,%d): Out of memory while allocating %d", nameOfResType(type), (int)index, (int)size);
	// The total and the map count the payload only, without the two extra bytes.
	_totalAllocated += size;
	{
		// Address and size change under the pin lock, so pinSound() cannot pair a new address with
		// an old size.
		Common::StackLock pinLock(_pinMutex);
		res._address = ptr;
		res._size = size;
	}
	_buffers[ptr] = size;
	setCounter(res, 1);
	--_vm->_insideCreateResource;
	return ptr;
}

// Frees the slot even when it is locked or in use; sparing those is left to expireResources(). An
// empty slot is no error, but a slot outside the table is.
void ResourceManager::nukeResource(ResType type, ResId index) {
	Common::StackLock lock(_resourceMutex);
	if (!typeInRange(type) || index >= _types[type].size())
		error("nukeResource: %s %d is not a slot", nameOfResType(type), (int)index);
	Resource &res = _types[type][index];
	if (!res._address)
		return;
	debugChannel(kDebugResource, "nukeResource(%s,%d)", nameOfResType(type), (int)index);
	// A search that would resume inside the freed buffer starts nowhere instead.
	if (_vm->_findResumePtr >= res._address && _vm->_findResumePtr < res._address + res._size + 2) {
		_vm->_findResumePtr = nullptr;
		_vm->_findResumeSize = 0;
	}
	// Both need the address and size that dropBuffer() clears, so they come first.
	_buffers.erase(res._address);
	_totalAllocated -= res._size;
	dropBuffer(res);
}

void ResourceManager::freeResources() {
	for (int type = rtFirst; type <= rtLast; ++type) {
		TypeTable &table = _types[type];
		for (int i = (int)table.size() - 1; i >= 0; --i)
			if (isResourceLoaded((ResType)type, i))
				nukeResource((ResType)type, i);
		clearTable(table);
	}
}

// Tells how many payload bytes remain from p to the end of the buffer around it. With 50 bytes at
// 1000, p = 1020 gives 30, and p = 1050 gives 0 and still counts as found.
bool ResourceManager::bytesHeldFrom(const byte *p, uint32 &bytes) const {
	Common::StackLock lock(_resourceMutex);
	if (!p || _buffers.empty())
		return false;
	// This finds the first buffer that starts after p, so the one before it is the only one that
	// can contain p.
	auto it = _buffers.upper_bound(p);
	if (it == _buffers.begin())
		return false;
	--it;
	const byte *start = it->first;
	if (p > start + it->second)
		return false;
	bytes = (uint32)(start + it->second - p);
	return true;
}

bool ResourceManager::isResourceLoaded(ResType type, ResId index) const {
	Common::StackLock lock(_resourceMutex);
	return validateResource("isResourceLoaded", type, index) && _types[type][index]._address != nullptr;
}

bool ResourceManager::isModified(ResType type, ResId index) const {
	return validateResource("isModified", type, index) && _types[type][index].isModified();
}

bool ResourceManager::isOffHeap(ResType type, ResId index) const {
	return validateResource("isOffHeap", type, index) && _types[type][index].isOffHeap();
}

bool ResourceManager::isLocked(ResType type, ResId index) const {
	Common::StackLock lock(_resourceMutex);
	return validateResource("isLocked", type, index) && _types[type][index].isLocked();
}

void ResourceManager::setModified(ResType type, ResId index) {
	if (validateResource("Modified", type, index))
		_types[type][index].setModified(true);
}

void ResourceManager::setOffHeap(ResType type, ResId index) {
	if (validateResource("setOffHeap", type, index))
		_types[type][index].setOffHeap();
}

void ResourceManager::setOnHeap(ResType type, ResId index) {
	if (validateResource("setOnHeap", type, index))
		_types[type][index].setOnHeap();
}

void ResourceManager::lock(ResType type, ResId index) {
	Common::StackLock lock(_resourceMutex);
	if (validateResource("Locking", type, index))
		_types[type][index].lock();
}

void ResourceManager::unlock(ResType type, ResId index) {
	Common::StackLock lock(_resourceMutex);
	if (validateResource("Unlocking", type, index))
		_types[type][index].unlock();
}

// Unlike the setters above, a slot outside the table stops the game here instead of giving a
// warning.
void ResourceManager::setResourceCounter(ResType type, ResId index, byte counter) {
	Common::StackLock lock(_resourceMutex);
	if (!typeInRange(type) || index >= _types[type].size())
		error("setResourceCounter: %s %d is not a slot", nameOfResType(type), (int)index);
	setCounter(_types[type][index], counter);
}

void ResourceManager::increaseExpireCounter() {
	// The counters are raised only when the tick wraps to 0, so age is measured in whole rounds of
	// it, not in calls.
	++_expireTick;
	if (_expireTick == 0)
		increaseResourceCounters();
}

void ResourceManager::increaseResourceCounters() {
	// One step: a counter read here is the one raised.
	Common::StackLock lock(_resourceMutex);
	for (int type = rtFirst; type <= rtLast; ++type) {
		TypeTable &table = _types[type];
		for (int i = (int)table.size() - 1; i >= 0; --i) {
			const byte counter = table[i]._flags & kResCounterMask;
			// A counter of 0 does not age, and 127 is the ceiling, so the value cannot spill into
			// the lock bit.
			if (counter > 0 && counter < 127)
				setCounter(table[i], counter + 1);
		}
	}
}

void ResourceManager::expireResources(uint32 size) {
	// The choice and the free are one step: a resource locked meanwhile is never the one freed.
	Common::StackLock lock(_resourceMutex);
	// Raises the counters once if the tick has moved since the last run. Leaving it at 255 makes
	// the next tick wrap and age them again.
	if (_expireTick != 255) {
		_expireTick = 255;
		increaseResourceCounters();
	}
	// The upper threshold starts a run and the lower one ends it. With 500 and 400, a total of 480
	// and a request for 50, resources are freed until the total is at most 350.
	if (_totalAllocated + size < _heapThresholdMax)
		return;
	const uint32 before = _totalAllocated;
	do {
		// Starting at 2 spares whatever was used just now, whose counter is 1. Of equal ages the
		// one scanned last is taken.
		byte best = 2;
		int bestType = rtInvalid, bestIndex = 0;
		for (int type = rtFirst; type <= rtLast; ++type) {
			const TypeTable &table = _types[type];
			// Dynamic resources are not loaded again by getResourceAddress(), so freeing them
			// would lose their contents.
			if (table._mode == kResModeDynamic || table.size() == 0)
				continue;
			for (int i = (int)table.size() - 1; i >= 0; --i) {
				const Resource &res = table[i];
				const byte counter = res._flags & kResCounterMask;
				if (res.isLocked() || counter < best || !res._address || res.isOffHeap() ||
				    _vm->isResourceInUse((ResType)type, i))
					continue;
				best = counter;
				bestType = type;
				bestIndex = i;
			}
		}
		// Nothing more may be freed; the request goes ahead above the threshold.
		if (bestType == rtInvalid)
			break;
		nukeResource((ResType)bestType, (ResId)bestIndex);
	} while (_heapThresholdMin < size + _totalAllocated);
	increaseResourceCounters();
	debugChannel(kDebugResource, "Expired resources, mem %d -> %d", (int)before, (int)_totalAllocated);
}

void ResourceManager::setHeapThreshold(int min, int max) {
	if (max <= 0 || min > max)
		error("setHeapThreshold: bad thresholds %d, %d", min, max);
	_heapThresholdMax = (uint32)max;
	_heapThresholdMin = (uint32)min;
}

void ResourceManager::printResourceStats() {
	Common::StackLock lock(_resourceMutex);
	uint32 total = 0, lockedSize = 0;
	int lockedNum = 0;
	for (int type = rtFirst; type <= rtLast; ++type) {
		const TypeTable &table = _types[type];
		for (uint i = 0; i < table.size(); ++i) {
			const Resource &res = table[i];
			if (res._address) {
				total += res._size;
				if (res.isLocked()) {
					lockedSize += res._size;
					++lockedNum;
				}
			}
		}
	}
	// The sum is counted afresh from the slots and does not rely on _totalAllocated.
	debug("Total allocated size=%d, locked=%d(%d)", (int)total, (int)lockedSize, lockedNum);
}

// The engine's side.

byte *QuarnEngine::getResourceAddress(ResType type, int idx) {
	Common::StackLock lock(_resourceAccessMutex);
	// Clears bits 0x8000 and 0x1000 of the number, so 0x9005 looks up string 5.
	if (_game.heversion >= 80 && type == rtString)
		idx &= 0x6FFF;
	const ResId index = (ResId)idx;
	if (!_res->validateResource("getResourceAddress", type, index))
		return nullptr;
	ResourceManager::Resource *res = &_res->_types[type][index];
	if (!res->_address) {
		if (_res->_types[type]._mode != kResModeDynamic) {
			ensureResourceLoaded(type, index);
			// Loading may change the table, so the slot is looked up again. It can still be empty
			// when the load brought nothing.
			res = &_res->_types[type][index];
		}
		if (!res->_address) {
			debugChannel(kDebugResource, "getResourceAddress(%s,%d) == NULL", nameOfResType(type), (int)index);
			return nullptr;
		}
	}
	// Being asked for counts as use: the age returns to 1 and the lock is kept.
	res->_flags = (res->_flags & kResLock) | 1;
	debugChannel(kDebugResource, "getResourceAddress(%s,%d) == %p", nameOfResType(type), (int)index,
	             (void *)res->_address);
	return res->_address;
}

void QuarnEngine::ensureResourceLoaded(ResType type, int idx) {
	Common::StackLock lock(_resourceAccessMutex);
	debugChannel(kDebugResource, "ensureResourceLoaded(%s,%d)", nameOfResType(type), idx);
	ResId index = (ResId)idx;
	// Room numbers above 127 are aliases resolved through the mapper: 130 reads its entry 2.
	if (type == rtRoom && index > 127)
		index = _resourceMapper[index & 0x7F];
	// Number 0 means no resource, except for character sets.
	if (index == 0 && type != rtCharset)
		return;
	if (typeInRange(type) && index < _res->_types[type].size() && _res->_types[type][index]._address)
		return;
	loadResource(type, index);
	// The scripts learn that the room they stand in had to come back from disk.
	if (_game.version == 5 && type == rtRoom && index == _roomResource)
		VAR(VAR_ROOM_FLAG) = 1;
}

// Asking for the size loads the resource if need be and marks it as used; one that cannot be
// provided is a fatal error.
int QuarnEngine::getResourceSize(ResType type, int idx) {
	Common::StackLock lock(_resourceAccessMutex);
	if (!getResourceAddress(type, idx))
		error("getResourceSize: %s %d cannot be provided", nameOfResType(type), idx);
	return (int)_res->_types[type][(ResId)idx]._size;
}

int QuarnEngine::getResourceRoomNr(ResType type, int idx) {
	// Before version 70 of the HE games a room's number is its own answer, and no table is
	// consulted.
	if (type == rtRoom && _game.heversion < 70)
		return idx;
	if (!_res->validateResource("getResourceRoomNr", type, (ResId)idx))
		return 0;
	return _res->_types[type][(ResId)idx]._roomNumber;
}

uint32 QuarnEngine::getResourceRoomOffset(ResType type, int idx) {
	if (type == rtRoom)
		return 0;
	if (!_res->validateResource("getResourceRoomOffset", type, (ResId)idx))
		return 0;
	return _res->_types[type][(ResId)idx]._roomOffset;
}

byte *QuarnEngine::getStringAddress(int n) {
	byte *addr = getResourceAddress(rtString, n);
	if (addr && _game.version >= 6) {
		// An array's text follows its header; a resource too short for one holds no text.
		if (getResourceSize(rtString, n) <= 6)
			return nullptr;
		return addr + 6;
	}
	return addr;
}

byte *QuarnEngine::getStringAddressVar(int var) {
	if (!_quarnVars || var < 0 || var >= _numVariables)
		return nullptr;
	return getStringAddress(_quarnVars[var] & 0xFFFF);
}

// Asked by expireResources() for each candidate; true keeps the resource in memory.
bool QuarnEngine::isResourceInUse(ResType type, int idx) const {
	if (!_res->validateResource("isResourceInUse", type, (ResId)idx))
		return false;
	switch (type) {
		case rtRoom:
		case rtRoomScripts:
		case rtRoomImage:
			return _roomResource == idx;
		case rtScript:
			// Only live slots with a global or local script count, as other kinds of script do not
			// run from a script resource of this number.
			for (const ScriptSlot &slot : _slots)
				if (slot.number == idx && slot.status != ssDead &&
				    (slot.where == WIO_GLOBAL || slot.where == WIO_LOCAL))
					return true;
			return false;
		case rtCostume:
			return isCostumeInUse(idx);
		case rtSound:
			return (_game.heversion >= 60 && idx == 1) || (_sound && _sound->isSoundInUse(idx));
		case rtCharset:
			return _charset && _charset->_curId == idx;
		case rtImage:
			// A changed image would lose its changes if it were freed and loaded again.
			return _res->_types[type][(ResId)idx].isModified();
		case rtSpoolBuffer:
			// Spool buffer n is in use as long as sound 10000 + n is running.
			return _sound && _sound->isSoundRunning(10000 + idx) != 0;
		default:
			return false;
	}
}

void QuarnEngine::nukeCharset(int i) {
	checkRange(1, i, _numCharsets - 1, "charset");
	_res->nukeResource(rtCharset, (ResId)i);
}

// Replaces a string resource from source, or, when source is null, from the running script's code,
// whose position then moves past the text.
void QuarnEngine::storeStringResource(ResType type, int idx, const byte *source) {
	const ResId index = (ResId)idx;
	if (!_res->validateResource("allocating", type, index))
		return;
	// A source inside the slot being replaced would be gone after the nuke: take a copy first.
	Common::Array<byte> copy;
	int length;
	if (source) {
		// The extra byte is for the terminator, which is copied along with the text.
		length = resourceStringLength(source) + 1;
		if (length <= 0)
			return;
		copy.resize((uint)length);
		memcpy(copy.data(), source, (size_t)length);
	}
	_res->nukeResource(type, index);
	if (!source) {
		length = resourceStringLength(nullptr) + 1;
		if (length <= 0)
			return;
	}
	byte *dst = _res->createResource(type, index, (uint32)length);
	if (!dst)
		return;
	if (source) {
		memcpy(dst, copy.data(), (size_t)length);
		return;
	}
	// Making room may have moved the script's code.
	rebaseScriptPointer();
	// The rest of the script must hold the whole string including its terminator; otherwise the
	// copy would read beyond it.
	if (!_scriptPointer || _scriptPointer < _scriptBase || _scriptEnd - _scriptPointer < length)
		error("String runs beyond the end of its resource");
	memcpy(dst, _scriptPointer, (size_t)length);
	_scriptPointer += length;
}

void QuarnEngine::dumpResource(const char *tag, int index, const byte *ptr, int length) {
	if (!ptr)
		return;
	// Never past the block's own buffer, not even for its size field.
	uint32 held;
	if (!_res->bytesHeldFrom(ptr, held))
		held = 0xFFFFFFFFu;
	// A length of 0 or more is taken as given; a negative one asks for the block's own size field,
	// whose width, place and byte order depend on the format. A block too short for its field
	// gives 0.
	int size;
	if (length >= 0)
		size = length;
	else if (_game.features & GF_OLD_BUNDLE)
		size = held >= 2 ? READ_LE_UINT16(ptr) : 0;
	else if (_game.features & GF_SMALL_HEADER)
		size = held >= 4 ? (int)READ_LE_UINT32(ptr) : 0;
	else
		size = held >= 8 ? (int)READ_BE_UINT32(ptr + 4) : 0;
	// A size field with its top bit set turns negative and writes nothing; one larger than the
	// rest of the buffer is cut to what is held.
	if (size < 0)
		size = 0;
	else if ((uint32)size > held)
		size = (int)held;
	char buf[256];
	snprintf(buf, sizeof(buf), "dumps/%s%d.dmp", tag, index);
	Common::DumpFile out;
	if (!out.open(Common::Path(buf)))
		return;
	out.write(ptr, (uint32)size);
	out.close();
}

} // namespace Quarn
