// The MIDI dump: with "dump_midi" on, a driver records what it sends to its device, each event
// after its delta in milliseconds, and writes it at destruction as a Standard MIDI File whose
// ticks are milliseconds (500 ticks a quarter note at the default 500000 us a quarter).

#include "audio/mididrv.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"

#include <atomic>

namespace {

// Dumps written by this run: the first is "dump.mid", later ones are numbered, so that two
// drivers do not write over each other.
std::atomic<int> g_dumpFilesWritten(0);

// The largest quantity of four groups: longer ones are not Standard MIDI.
const uint32 kMaxQuantity = 0x0FFFFFFF;

// Appends the quantity, most significant group first, to the buffer and its bytes to the
// debug text.
void appendQuantity(Common::Array<byte> &buffer, uint32 value, Common::String &text) {
	byte groups[4];
	int count = 0;
	do {
		groups[count++] = value & 0x7F;
		value >>= 7;
	} while (value && count < 4);
	for (int i = count - 1; i >= 0; --i) {
		const byte b = groups[i] | (i ? 0x80 : 0);
		buffer.push_back(b);
		text += Common::String::format(i == count - 1 ? "0x%02x" : ",0x%02x", b);
	}
}

Common::String dumpFileName(int number) {
	return number == 1 ? Common::String("dump.mid") : Common::String::format("dump-%d.mid", number);
}

} // namespace

MidiDriver_BASE::MidiDriver_BASE() : _dumpEnabled(ConfMan.getBool(Settings::kDumpMidi)), _previousDumpMillis(0) {
	if (!_dumpEnabled)
		return;
	g_system->displayMessageOnOSD(_("Starting MIDI dump"));
	_previousDumpMillis = g_system->getMillis();
}

MidiDriver_BASE::~MidiDriver_BASE() {
	if (_dumpEnabled && !_dump.empty())
		writeDumpFile();
}

void MidiDriver_BASE::dumpDelta() {
	const uint32 now = g_system->getMillis();
	uint32 delta = now - _previousDumpMillis;
	_previousDumpMillis = now;
	if (delta > kMaxQuantity)
		delta = kMaxQuantity;

	Common::String text;
	appendQuantity(_dump, delta, text);
	const bool oneByte = delta < 0x80;
	debugNoNewline("MIDI : delta(%s)%s", text.c_str(), oneByte ? ",\t " : ", ");
}

void MidiDriver_BASE::dumpSentMessage(uint32 b) {
	if (!_dumpEnabled)
		return;
	dumpDelta();
	const byte status = b & 0xFF;
	_dump.push_back(status);
	_dump.push_back((b >> 8) & 0xFF);
	if (status >= 0xC0 && status <= 0xDF) {
		debug("message(0x%02x 0x%02x)", status, (b >> 8) & 0xFF);
		return;
	}
	_dump.push_back((b >> 16) & 0xFF);
	debug("message(0x%02x 0x%02x 0x%02x)", status, (b >> 8) & 0xFF, (b >> 16) & 0xFF);
}

void MidiDriver_BASE::dumpSentSysEx(const byte *msg, uint16 length) {
	if (!_dumpEnabled)
		return;
	dumpDelta();
	_dump.push_back(0xF0);
	Common::String text = "0xf0, length(";
	Common::String quantity;
	appendQuantity(_dump, (uint32)length + 1, quantity);
	text += quantity;
	text += "), sysex[";
	for (uint16 i = 0; i < length; ++i) {
		_dump.push_back(msg[i]);
		text += Common::String::format("0x%x, ", msg[i]);
	}
	_dump.push_back(0xF7);
	debugNoNewline("%s", text.c_str());
	debug("0xf7]\t\t");
}

void MidiDriver_BASE::writeDumpFile() {
	const Common::String name = dumpFileName(++g_dumpFilesWritten);
	Common::DumpFile file;
	if (!file.open(Common::Path(name))) {
		warning("Cannot write the MIDI dump '%s'", name.c_str());
		return;
	}
	static const byte kHeader[] = {
	    'M',  'T',  'h',  'd',  0x00, 0x00, 0x00, 0x06, // header chunk of six bytes
	    0x00, 0x01,                                     // format 1
	    0x00, 0x02,                                     // two tracks
	    0x01, 0xF4,                                     // 500 ticks a quarter note: a tick is a millisecond
	    'M',  'T',  'r',  'k',  0x00, 0x00, 0x00, 0x04, // the first track, only its end
	    0x00, 0xFF, 0x2F, 0x00,
	};
	static const byte kEndOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};
	byte trackHeader[8] = {'M', 'T', 'r', 'k'};
	WRITE_BE_UINT32(trackHeader + 4, (uint32)_dump.size() + sizeof(kEndOfTrack));

	file.write(kHeader, sizeof(kHeader));
	file.write(trackHeader, sizeof(trackHeader));
	file.write(_dump.data(), (uint32)_dump.size());
	file.write(kEndOfTrack, sizeof(kEndOfTrack));
	const bool written = file.flush() && !file.err();
	file.close();
	if (!written) {
		warning("Cannot write the MIDI dump '%s'", name.c_str());
		return;
	}

	g_system->displayMessageOnOSD(Common::U32String::format(_("Ending MIDI dump, created '%s'"), name.c_str()));
	debug("Ending MIDI dump, created '%s'", name.c_str());
}
