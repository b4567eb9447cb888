// Any bytes as a script text, with string resources, actor names, verbs and variables made of
// the same bytes: the conversion must keep every read inside the texts and every write inside
// its buffer (a text too long for it is the fatal error), and the printer must read the
// converted message only inside the message buffer.
//
// Input: a flags byte (bits 0-1: version 2, 3, 5 or 6; bit 2: Korean double-byte mode; bit 3:
// Japanese; bit 4: subtitles off), the buffer size, then the text. String resources 1 to 3 and
// actor names 1 to 3 are the text from a quarter, half and three quarters of its length; the
// variables 0 to 63 hold its bytes.
#include "script_rig.h"

#include "common/config-manager.h"
#include "engines/quarn/resource/resource.h"
#include "least_charset.h"

#include <algorithm>
#include <cstring>

namespace {

const int kHeader = 2;
const int kVersions[4] = {2, 3, 5, 6};

struct Rigs {
	QuarnTest::ScriptRig *rig[4] = {};
};

QuarnTest::ScriptRig &rigOf(int version) {
	static Rigs rigs;
	const int i = (int)(std::find(kVersions, kVersions + 4, version) - kVersions);
	if (!rigs.rig[i]) {
		QuarnTest::ScriptRig *r = new QuarnTest::ScriptRig(version);
		Quarn::QuarnEngine &vm = r->vm();
		vm._res->allocResTypeData(Quarn::rtString, 0, 4, Quarn::kResModeDynamic);
		vm._res->allocResTypeData(Quarn::rtActorName, 0, 4, Quarn::kResModeDynamic);
		vm._res->allocResTypeData(Quarn::rtVerb, 0, 4, Quarn::kResModeDynamic);
		vm._res->allocResTypeData(Quarn::rtObjectName, 0, 4, Quarn::kResModeDynamic);
		r->prepareActorsAndObjects();
		vm._verbs.resize(4);
		for (int v = 1; v < 4; ++v)
			vm._verbs[v].verbid = (uint16)v;
		vm._charset = new QuarnTest::LeastCharsetRenderer(&vm);
		vm._string[0].right = 319;
		rigs.rig[i] = r;
	}
	return *rigs.rig[i];
}

void putText(Quarn::QuarnEngine &vm, Quarn::ResType type, int n, const byte *text, size_t size) {
	vm._res->nukeResource(type, (Quarn::ResId)n);
	byte *p = vm._res->createResource(type, (Quarn::ResId)n, (uint32)size + 1);
	if (size)
		memcpy(p, text, size);
	p[size] = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < kHeader)
		return 0;
	const byte flags = input[0];
	QuarnTest::ScriptRig &rig = rigOf(kVersions[flags & 3]);
	Quarn::QuarnEngine &vm = rig.vm();
	const int dstSize = 1 + input[1] * 2;
	const byte *text = input + kHeader;
	const size_t length = size - kHeader;

	vm._useCJKMode = (flags & 4) != 0;
	vm._language = flags & 4 ? Common::kLangKorean : flags & 8 ? Common::kLangJapanese : Common::kLangEnglish;
	ConfMan.setBool("subtitles", !(flags & 16));
	for (int n = 1; n <= 3; ++n) {
		const size_t from = length * n / 4;
		putText(vm, Quarn::rtString, n, text + from, length - from);
		putText(vm, Quarn::rtActorName, n, text + from, length - from);
		putText(vm, Quarn::rtVerb, n, text + from, length - from);
	}
	for (int v = 0; v < 64; ++v)
		vm._quarnVars[v] = length ? text[v % length] : 0;
	vm._koreanParticleFlags = 0;
	// The text as the engine holds it: in a resource, ended by a 0.
	putText(vm, Quarn::rtString, 0, text, length);
	const byte *msg = vm.getResourceAddress(Quarn::rtString, 0);

	static byte dst[512];
	rig.expectFatal([&] {
		memset(dst, 0xAA, sizeof(dst));
		vm.convertMessageToString(msg, dst, dstSize);
	});
	rig.expectFatal([&] {
		vm.convertMessageToString(msg, vm._charsetBuffer, sizeof(vm._charsetBuffer));
		vm._charsetBufPos = 0;
		vm._haveMsg = 0xFF;
		vm._keepText = (flags & 32) != 0;
		vm._haveActorSpeechMsg = true;
		for (int step = 0; step < 4 && vm._haveMsg; ++step) {
			vm._talkDelay = 0;
			vm.displayDialog();
		}
	});
	return 0;
}
