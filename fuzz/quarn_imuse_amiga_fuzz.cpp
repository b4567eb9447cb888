// Opens the Amiga iMUSE driver on instrument banks of the input and plays a note of each of the
// first eight programs for a second of output: bytes 0 and 1 give the length of "amiga1.ims"
// (little-endian), the rest is "amiga2.ims". Any read outside a bank, or a hang, is a fault.
#include "common/searchman.h"
#include "engines/quarn/imuse/drivers/amiga.h"
#include "fuzz/support/quarn_player_input.h"
#include "gui/message.h"
#include "support/memory_archive.h"

#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 2)
		return 0;
	size_t firstLen = input[0] | input[1] << 8;
	if (firstLen > size - 2)
		firstLen = size - 2;
	FuzzSupport::PlayerInput run;
	run.game(5, Quarn::GID_MONKEY2, 0, nullptr, 0);
	TestSupport::MemoryArchive archive;
	archive.add("amiga1.ims", std::string((const char *)input + 2, firstLen));
	archive.add("amiga2.ims", std::string((const char *)input + 2 + firstLen, size - 2 - firstLen));
	SearchMan.add("fuzz-ims", &archive, 0, false);
	// A missing file's message answers at once.
	GUI::MessageDialog::Responder previous =
	    GUI::MessageDialog::setResponder([](const GUI::MessageDialog &) { return 0; });
	{
		std::unique_ptr<Quarn::IMuseDriver_Amiga> driver(new Quarn::IMuseDriver_Amiga(run.lowRateMixer()));
		if (driver->open() == 0) {
			for (int p = 0; p < 8; ++p) {
				MidiChannel *c = driver->allocateChannel();
				c->priority((byte)p);
				c->programChange((byte)p);
				c->volume(127);
				c->transpose((int8)(p * 3 - 12));
				c->noteOn((byte)(36 + 9 * p), 100);
				c->pitchBend((int16)(p * 2000 - 8192));
			}
			// A tenth of a second a call.
			std::vector<int16> buffer(2 * FuzzSupport::PlayerInput::kLowRate / 10);
			for (int i = 0; i < 10; ++i)
				driver->readBuffer(buffer.data(), (int)buffer.size());
			driver->close();
		}
	}
	GUI::MessageDialog::setResponder(previous);
	SearchMan.remove("fuzz-ims");
	return 0;
}
