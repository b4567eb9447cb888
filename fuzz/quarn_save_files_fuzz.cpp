// Puts the input in the save folder as slot 1 of the engine's target, then reads it as the
// menus do (its description in the dialogs' code page), reads its frame and renames it. A
// rename either keeps the file as it was or gives it the new header over the same rest. The
// meta engine's reading and the save chooser's lines over it keep one line a slot.
#include "engines/quarn/metaengine.h"
#include "engines/quarn/quarn.h"
#include "gui/saveload-dialog.h"
#include "harness.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static QuarnTest::Harness *h = nullptr;
	static Quarn::QuarnEngine *vm = nullptr;
	if (!h) {
		h = new QuarnTest::Harness();
		vm = &h->createEngine(QuarnTest::Harness::record(5));
	}
	const std::string bytes((const char *)input, size);
	const std::string name = Quarn::QuarnEngine::makeSavegameName(QuarnTest::Harness::kTarget, 1, false).c_str();
	h->saves().put(name, bytes);

	Common::String desc;
	vm->getSavegameName(1, desc);
	bool marks[2];
	vm->listSavegames(marks, 2);
	if (!marks[1])
		abort();
	{
		Common::String fileName;
		Common::ScopedPtr<Common::SeekableReadStream> in(vm->openSaveFileForReading(1, false, fileName));
		Quarn::QuarnEngine::SaveFrame frame;
		if (in)
			Quarn::QuarnEngine::readSaveFrame(in.get(), fileName, frame);
	}

	{
		const QuarnMetaEngine meta;
		const SaveStateDescriptor info = meta.querySaveMetaInfos(QuarnTest::Harness::kTarget, 1);
		if (info.getSaveSlot() != -1 && info.getSaveSlot() != 1)
			abort();
		SaveStateList saves = meta.listSavesWithAutosave(QuarnTest::Harness::kTarget, true);
		const Common::U32StringArray lines = GUI::buildSaveLines(saves, &meta, meta.getMaximumSaveSlot());
		if (lines.size() != saves.size())
			abort();
		for (uint i = 0; i < saves.size(); ++i)
			if (saves[i].getSaveSlot() != (int)i)
				abort(); // a line that is not its slot
	}

	const bool renamed = vm->changeSavegameName(1, "renamed");
	const std::string after = h->saves().get(name);
	if (!renamed && after != bytes)
		abort(); // a refused rename touched the file
	if (renamed && after != bytes &&
	    (after.size() != bytes.size() || after.compare(44, std::string::npos, bytes, 44) != 0))
		abort();
	return 0;
}
