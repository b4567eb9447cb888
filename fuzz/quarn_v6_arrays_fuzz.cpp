// The stack machine's arrays under damaged data: the index's array block, then a run of array
// operations whose operands come from the input, with headers overwritten between them. Each
// must end cleanly or with an orderly fatal error, never an access outside a buffer.
//
// Input: a flag byte (bit 0: an HE 61 game), a 16-bit length and that many bytes of array
// block, then operations of an opcode byte and its operands. Arrays of more than a few
// megabytes that the engine would make are passed over, and so are arrays past a few more
// megabytes in all: they cost memory, not coverage.
#include "script_rig.h"

#include "common/memstream.h"
#include "engines/quarn/quarn_v6.h"

#include <climits>
#include <cstring>

#include <vector>

namespace {

const int64 kMostBytes = 4 << 20;
// What the arrays one input defines may take in all: an input that makes the largest array
// again and again only waits on fresh pages.
const int64 kMostBytesInAll = 8 << 20;

class Input {
public:
	Input(const uint8_t *data, size_t size) : _p(data), _end(data + size) {}
	bool empty() const { return _p >= _end; }
	byte u8() { return _p < _end ? *_p++ : 0; }
	int16 s16() { return (int16)(u8() | u8() << 8); }
	int32 s32() { return (int32)((uint32)u8() | (uint32)u8() << 8 | (uint32)u8() << 16 | (uint32)u8() << 24); }
	std::vector<byte> take(size_t n) {
		const size_t left = (size_t)(_end - _p);
		n = n < left ? n : left;
		std::vector<byte> out(_p, _p + n);
		_p += n;
		return out;
	}

private:
	const uint8_t *_p, *_end;
};

// The bytes of the array at most, or 0 where the engine refuses the dimensions.
int64 arrayBytes(int dim2, int dim1) {
	if (dim2 < -1 || dim1 < -1 || dim2 > 65534 || dim1 > 65534)
		return 0;
	return 2 * (int64)(dim2 + 1) * (dim1 + 1);
}

// Whether defining the array would succeed with more bytes than the fuzzer should spend.
bool tooBig(int dim2, int dim1) {
	const int64 bytes = arrayBytes(dim2, dim1);
	return bytes > kMostBytes && bytes < INT32_MAX;
}

// The bytes the input's arrays have taken so far; a definition past kMostBytesInAll is passed
// over.
class Spending {
public:
	bool mayDefine(int dim2, int dim1) {
		const int64 bytes = arrayBytes(dim2, dim1);
		if (tooBig(dim2, dim1) || (bytes < INT32_MAX && _spent + bytes > kMostBytesInAll))
			return false;
		if (bytes < INT32_MAX) // else refused by the engine
			_spent += bytes;
		return true;
	}

private:
	int64 _spent = 0;
};

bool blockTooBig(const std::vector<byte> &block) {
	for (size_t i = 0; i + 1 < block.size(); i += 8) {
		if ((block[i] | block[i + 1] << 8) == 0)
			return false;
		if (i + 7 < block.size() && tooBig(block[i + 2] | block[i + 3] << 8, block[i + 4] | block[i + 5] << 8))
			return true;
	}
	return false;
}

// Runs one instruction as the running script's code. The code is copied before anything can
// fail: a fatal error jumps past this frame, so it holds nothing that must be freed.
void runCode(QuarnTest::ScriptRig &rig, const byte *code, size_t size) {
	Quarn::QuarnEngine &vm = rig.vm();
	rig.setScriptBytes(1, std::vector<byte>(code, code + size));
	rig.enterScript(1);
	while (vm._currentScript != 0xFF && vm._scriptPointer != vm._scriptEnd) {
		vm._opcode = vm.fetchScriptByte();
		vm.executeOpcode(vm._opcode);
	}
}

void operate(QuarnTest::ScriptRig &rig, Input &in, Spending &spending) {
	Quarn::QuarnEngine_v6 &vm = static_cast<Quarn::QuarnEngine_v6 &>(rig.vm());
	for (int ops = 0; ops < 64 && !in.empty(); ++ops) {
		const byte op = in.u8();
		const int var = 100 + in.u8() % 8;
		switch (op % 10) {
			case 0: {
				const int type = in.u8() % 7, dim2 = in.s16(), dim1 = in.s16();
				if (spending.mayDefine(dim2, dim1))
					vm.defineArray(var, type, dim2, dim1);
				break;
			}
			case 1:
				vm.freeArray(var);
				break;
			case 2: {
				const int index = in.s32(), base = in.s32();
				vm.readArray(var, index, base);
				break;
			}
			case 3: {
				const int index = in.s32(), base = in.s32(), value = in.s32();
				vm.writeArray(var, index, base, value);
				break;
			}
			case 4: {
				// A header word overwritten as damaged data or a stale save would leave it.
				const int id = vm.readVar((uint)var);
				const int word = in.u8() % 3;
				const uint16 value = (uint16)in.s16();
				if (id > 0 && id < vm._numArray && vm._res->isResourceLoaded(Quarn::rtString, id))
					memcpy(vm._res->_types[Quarn::rtString][id]._address + 2 * word, &value, 2);
				break;
			}
			case 5: {
				const int first = in.s32(), last = in.s32();
				vm.shuffleArrayRange(var, first, last);
				break;
			}
			case 6: {
				// pickVarRandom over a list of up to 8 values.
				vm._quarnStackPos = 0;
				const int n = in.u8() % 9;
				for (int i = 0; i < n; ++i)
					vm.push(in.s16());
				vm.push(n);
				const byte code[] = {0xE3, (byte)var, 0};
				runCode(rig, code, sizeof(code));
				break;
			}
			case 7: {
				// A list assigned from a start column.
				vm._quarnStackPos = 0;
				const int count = in.u8() % 9, start = in.s16();
				if (!spending.mayDefine(0, start + count))
					break;
				for (int i = 0; i < count; ++i)
					vm.push(in.s16());
				vm.push(count);
				vm.push(start);
				const byte code[] = {0xA4, 208, (byte)var, 0};
				runCode(rig, code, sizeof(code));
				break;
			}
			case 8: {
				// A list assigned to a row.
				vm._quarnStackPos = 0;
				vm.push(in.s32());
				const int count = in.u8() % 9;
				for (int i = 0; i < count; ++i)
					vm.push(in.s16());
				vm.push(count);
				vm.push(in.s32());
				const byte code[] = {0xA4, 212, (byte)var, 0};
				runCode(rig, code, sizeof(code));
				break;
			}
			case 9: {
				// A string of the input's bytes, up to its end or a zero.
				vm._quarnStackPos = 0;
				vm.push(in.u8() % 2 ? 0 : in.s16());
				byte code[4 + 32] = {0xA4, 205, (byte)var, 0};
				const size_t length = in.u8() % 32;
				size_t n = 4;
				while (n < 4 + length && !in.empty())
					code[n++] = in.u8();
				runCode(rig, code, n);
				break;
			}
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Input in(data, size);
	const bool he = in.u8() & 1;
	const int length = (uint16)in.s16();
	const std::vector<byte> block = in.take((size_t)length);
	if (blockTooBig(block))
		return 0;

	QuarnTest::ScriptRig rig(6, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS, 0, he ? 61 : 0);
	Quarn::QuarnEngine &vm = rig.vm();
	vm._numArray = 12;
	vm._res->allocResTypeData(Quarn::rtString, 0, vm._numArray, Quarn::kResModeDynamic);
	if (he)
		vm._arraySlot = (byte *)calloc((size_t)vm._numArray, 1); // the engine frees it
	vm._opcodeBudget = 10000;

	rig.expectFatal([&] {
		Common::MemoryReadStream stream(block.data(), (uint32)block.size());
		vm.readArrayFromIndexFile(stream);
	});
	Spending spending;
	for (int round = 0; round < 8 && !in.empty(); ++round)
		rig.expectFatal([&] { operate(rig, in, spending); });
	return 0;
}
