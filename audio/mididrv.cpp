#include "audio/mididrv.h"

#include "common/gui_options.h"
#include "common/system.h"

void MidiDriver_BASE::stopAllNotes(bool stopSustainedNotes) {
	for (int i = 0; i < 16; ++i) {
		send(0xB0 | i, 123, 0); // all notes off
		if (stopSustainedNotes)
			send(0xB0 | i, 64, 0); // sustain off
	}
}

void MidiDriver::setPitchBendRange(byte channel, uint range) {
	const byte status = 0xB0 | (channel & 0x0F);
	send(status, 101, 0); // registered parameter 0: the pitch-bend range
	send(status, 100, 0);
	send(status, 6, (byte)range);
	send(status, 38, 0);
	send(status, 101, 127); // the null parameter, so that later data entries change nothing
	send(status, 100, 127);
}

void MidiDriver::resetMt32Device() {
	static const byte kReset[] = {0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x01, 0x00};
	sysEx(kReset, sizeof(kReset));
	g_system->delayMillis(100);
}

void MidiDriver::resetGmDevice() {
	static const byte kGmOn[] = {0x7E, 0x7F, 0x09, 0x01};
	static const byte kGsReset[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41};
	sysEx(kGmOn, sizeof(kGmOn));
	g_system->delayMillis(100);
	sysEx(kGsReset, sizeof(kGsReset));
	g_system->delayMillis(100);
}

const char *MidiDriver::getErrorName(int code) {
	switch (code) {
		case kMidiDriverNoError:
			return "No error";
		case kMidiDriverCannotConnect:
			return "Cannot connect";
		case kMidiDriverStreamingNotAvailable:
			return "Streaming not available";
		case kMidiDriverDeviceNotAvailable:
			return "Device not available";
		case kMidiDriverAlreadyOpen:
			return "Driver already open";
		default:
			return "Unknown Error";
	}
}

namespace {

// The music options of the GUI-option strings, in the order the options are listed.
const struct {
	MusicType type;
	const char *option;
} kMusicTypeOptions[] = {
    {MT_PCSPK, GUIO_MIDIPCSPK},         // PC speaker
    {MT_CMS, GUIO_MIDICMS},             // Creative Music System
    {MT_PCJR, GUIO_MIDIPCJR},           // IBM PCjr
    {MT_ADLIB, GUIO_MIDIADLIB},         // AdLib
    {MT_C64, GUIO_MIDIC64},             // C64
    {MT_AMIGA, GUIO_MIDIAMIGA},         // Amiga
    {MT_APPLEIIGS, GUIO_MIDIAPPLEIIGS}, // Apple IIGS
    {MT_TOWNS, GUIO_MIDITOWNS},         // FM-Towns
    {MT_PC98, GUIO_MIDIPC98},           // PC-98
    {MT_SEGACD, GUIO_MIDISEGACD},       // Sega CD
    {MT_GM, GUIO_MIDIGM},               // General MIDI
    {MT_MT32, GUIO_MIDIMT32},           // Roland MT-32
    {MT_MACINTOSH, GUIO_MIDIMAC},       // Macintosh
};

} // namespace

Common::String MidiDriver::musicTypeToGuiOptions(MusicType type) {
	Common::String options;
	for (const auto &row : kMusicTypeOptions) {
		if (type == MT_INVALID || row.type == type)
			options += row.option;
	}
	return options;
}
