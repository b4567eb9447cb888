// The PO catalogue reader on arbitrary text: no crash, and what it keeps is in its order.
#include "common/formats/po_parser.h"
#include "common/memstream.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	Common::PoKeyList keys;
	Common::PoCatalogue *po = Common::parsePoCatalogue(stream, "xx", keys);
	for (int i = 1; i < po->size(); ++i) {
		const Common::PoCatalogueEntry *a = po->entry(i - 1), *b = po->entry(i);
		if (strcmp(a->msgid.c_str(), b->msgid.c_str()) > 0)
			__builtin_trap();
		if (a->msgid == b->msgid && !a->msgctxt.empty() && b->msgctxt.empty())
			__builtin_trap();
	}
	for (uint i = 0; i < keys.size(); ++i) {
		if (keys.find(keys[i]) != (int)i)
			__builtin_trap();
	}
	delete po;
	return 0;
}
