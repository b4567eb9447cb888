/*
 * Plays MIDI through an emulated MT-32 or CM-32L unit and feeds its output to the mixer as a
 * stream. open() loads a pair of ROM images, creates the unit, hands it both images, opens it,
 * checks its rate and only then starts the stream; close() undoes this in reverse. Messages and
 * rendering both reach the unit through _synth, so each use of it takes _mutex and, outside
 * open(), checks for null first. The plugin class at the end tests for the library and the ROM
 * files and creates the driver.
 */
#include "audio/softsynth/mt32.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"

namespace {

// A ROM file read whole; false when it cannot be read.
bool readWhole(Common::File &file, Common::Array<byte> &into) {
	const int64 size = file.size();
	if (size <= 0 || size > 0x1000000) // the largest real image is 1 MiB
		return false;
	// The size limit above keeps both 32-bit casts free of truncation, and a short read counts as
	// failure.
	into.resize((uint)size);
	return file.read(into.data(), (uint32)size) == (uint32)size;
}

// The rates the tick arithmetic holds for; the library gives 32 kHz or a rate near the mixer's.
const int kMaxOutputRate = 384000;

} // namespace

MidiDriver_MT32::MidiDriver_MT32(Audio::Mixer *mixer, MT32Emu::Library &library)
    : MidiDriver_Emulated(mixer), _channelMask(0xFFFF), _lcd(new MT32Emu::MT32LCDScreen(g_system->getOverlayFormat())),
      _library(library), _synth(nullptr), _outputRate(0) {
	for (int i = 0; i < 16; ++i)
		_midiChannels[i].init(this, (byte)i);
	_baseFreq = 250;
}

MidiDriver_MT32::~MidiDriver_MT32() {
	close();
	// close() returns early if the driver is not open, so this call covers that case. The unit was
	// created with *_lcd, so the screen is deleted after it.
	freeSynth();
	delete _lcd;
}

void MidiDriver_MT32::freeSynth() {
	Common::StackLock lock(_mutex);
	delete _synth;
	_synth = nullptr;
	_controlROM.clear();
	_pcmROM.clear();
}

int MidiDriver_MT32::open() {
	if (_isOpen)
		return kMidiDriverAlreadyOpen;

	debug(4, "Initializing MT-32 Emulator");
	Common::File controlFile, pcmFile;
	if (!controlFile.open("CM32L_CONTROL.ROM") || !pcmFile.open("CM32L_PCM.ROM")) {
		// The first set may have opened only its control file. Both are closed so that the
		// fallback starts afresh and the two sets are never mixed.
		controlFile.close();
		pcmFile.close();
		debug(4, "Unable to open CM32L_CONTROL.ROM / CM32L_PCM.ROM. Falling back to MT32");
		if (!controlFile.open("MT32_CONTROL.ROM") || !pcmFile.open("MT32_PCM.ROM"))
			error("Error opening (CM32L_CONTROL.ROM / CM32L_PCM.ROM) or (MT32_CONTROL.ROM / MT32_PCM.ROM). Check that "
			      "your Extra Path in Paths settings is set to the correct directory");
	}

	freeSynth();
	// The images stay with the driver: the library works from them while the unit is open.
	if (!readWhole(controlFile, _controlROM))
		error("Adding control ROM failed. Check that your control ROM is valid");
	if (!readWhole(pcmFile, _pcmROM))
		error("Adding PCM ROM failed. Check that your PCM ROM is valid");
	controlFile.close();
	pcmFile.close();

	{
		Common::StackLock lock(_mutex);
		_synth = _library.createContext(*_lcd);
	}
	if (!_synth) {
		warning("The MT-32 emulator could not make its unit");
		freeSynth();
		return kMidiDriverDeviceNotAvailable;
	}
	int added;
	{
		Common::StackLock lock(_mutex);
		added = _synth->addROMData(_controlROM.data(), _controlROM.size());
	}
	// The result tells which kind of image was recognized, so a PCM image under the control file's
	// name is refused here.
	if (added != MT32Emu::kReturnAddedControlROM)
		error("Adding control ROM failed. Check that your control ROM is valid");
	{
		Common::StackLock lock(_mutex);
		added = _synth->addROMData(_pcmROM.data(), _pcmROM.size());
	}
	if (added != MT32Emu::kReturnAddedPCMROM)
		error("Adding PCM ROM failed. Check that your PCM ROM is valid");

	int opened, rate;
	{
		Common::StackLock lock(_mutex);
		opened = _synth->openSynth();
		rate = opened == MT32Emu::kReturnOk ? (int)_synth->getActualStereoOutputSamplerate() : 0;
		if (opened == MT32Emu::kReturnOk) {
			// The setting is a percentage: 100 gives a gain of 1.0, applied to the dry and the
			// reverb output alike.
			const float gain = (float)ConfMan.getInt(Settings::kMidiGain) / 100.0f;
			_synth->setOutputGain(gain);
			_synth->setReverbOutputGain(gain);
			_synth->setMIDIDelayModeImmediate();
		}
	}
	if (opened != MT32Emu::kReturnOk) {
		freeSynth();
		return kMidiDriverDeviceNotAvailable;
	}
	// A rate of 0 would never reach a tick.
	if (rate <= 0 || rate > kMaxOutputRate) {
		warning("The MT-32 emulator gives an output rate of %d Hz, which cannot be played", rate);
		{
			// Here the unit did open, unlike in the failure above, so it is closed before it is
			// deleted.
			Common::StackLock lock(_mutex);
			_synth->closeSynth();
		}
		freeSynth();
		return kMidiDriverDeviceNotAvailable;
	}
	_outputRate = rate;

	MidiDriver_Emulated::open();
	// The driver is itself the stream and belongs to its creator, so the mixer must not delete it.
	// Playback starts last because the mixer may ask for samples at once.
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_mixerSoundHandle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
	return 0;
}

void MidiDriver_MT32::close() {
	if (!_isOpen)
		return;
	// Clearing the flag first makes a second close(), such as the destructor's, return at once.
	_isOpen = false;
	setTimerCallback(nullptr, nullptr);
	// The stream stops before the unit is closed and deleted, so the mixer is no longer drawing on
	// it.
	_mixer->stopHandle(_mixerSoundHandle);
	{
		Common::StackLock lock(_mutex);
		if (_synth)
			_synth->closeSynth();
	}
	freeSynth();
}

void MidiDriver_MT32::send(uint32 b) {
	dumpSentMessage(b);
	Common::StackLock lock(_mutex);
	if (_synth)
		_synth->playMsg(b);
}

void MidiDriver_MT32::sysEx(const byte *msg, uint16 length) {
	dumpSentSysEx(msg, length);
	// A message with its 0xF0 start byte goes to the library whole; one without it is taken apart
	// below.
	if (length > 0 && msg[0] == 0xF0) {
		Common::StackLock lock(_mutex);
		if (_synth)
			_synth->playSysex(msg, length);
		return;
	}
	// Manufacturer, device, model, command, an address of three bytes, data and the checksum.
	if (length < 6) {
		warning("Roland sysEx of %d bytes is too short; dropped", length);
		return;
	}
	if (msg[3] != 0x12 && msg[3] != 0x42) {
		warning("Unused sysEx command %d", msg[3]);
		return;
	}
	Common::StackLock lock(_mutex);
	// Four header bytes and the checksum are left off: a 12-byte message passes 7 bytes, the
	// address and four of data. The command is only tested above, not passed on.
	if (_synth)
		_synth->writeSysex(msg[1], msg + 4, length - 5);
}

void MidiDriver_MT32::setPitchBendRange(byte channel, uint range) {
	if (range > 24)
		warning("setPitchBendRange() called with range > 24: %d", range);
	// Three address bytes and then the value, the same layout that sysEx() passes from msg + 4, so
	// no header or checksum is needed.
	const byte data[] = {0x00, 0x00, 0x04, (byte)range};
	Common::StackLock lock(_mutex);
	if (_synth)
		_synth->writeSysex(channel, data, sizeof(data));
}

uint32 MidiDriver_MT32::property(int prop, uint32 param) {
	if (prop == MidiDriver_MPU401::kPropertyChannelMask) {
		// The mask affects later allocateChannel() calls only; channels already handed out stay in
		// use.
		_channelMask = (uint16)(param & 0xFFFF);
		return 1;
	}
	return 0;
}

MidiChannel *MidiDriver_MT32::allocateChannel() {
	for (int i = 0; i < 16; ++i) {
		// Index 9 is MIDI channel 10, by convention the percussion channel, so it is not handed
		// out even if the mask allows it. A mask of 0x0006 leaves only indexes 1 and 2.
		if (i == 9 || !(_channelMask & (1 << i)))
			continue;
		if (_midiChannels[i].allocate())
			return &_midiChannels[i];
	}
	return nullptr;
}

void MidiDriver_MT32::generateSamples(int16 *buf, int len) {
	// The length counts stereo frames: without a unit, 512 of them are filled with 512 * 2 * 2 =
	// 2048 bytes of silence.
	if (len <= 0)
		return;
	Common::StackLock lock(_mutex);
	if (_synth)
		_synth->renderBit16s(buf, (uint32)len);
	else
		memset(buf, 0, (size_t)len * 2 * sizeof(int16));
}

bool MT32EmuMusicPlugin::checkDevice(uint32, int, bool quiet) const {
	Common::String why;
	if (!MT32Emu::currentLibrary(&why)) {
		if (!quiet)
			warning("The MT-32 emulator needs the library %s, which could not be loaded: %s", MT32Emu::kLibraryFileName,
			        why.c_str());
		return false;
	}
	// Both files must come from the same set. Only their presence is tested here; open() finds out
	// whether the contents are usable.
	if ((Common::File::exists("MT32_CONTROL.ROM") && Common::File::exists("MT32_PCM.ROM")) ||
	    (Common::File::exists("CM32L_CONTROL.ROM") && Common::File::exists("CM32L_PCM.ROM")))
		return true;
	if (!quiet)
		warning("The MT-32 emulator requires one of the two following file sets (not bundled with Vantrel):\n "
		        "Either 'MT32_CONTROL.ROM' and 'MT32_PCM.ROM' or 'CM32L_CONTROL.ROM' and 'CM32L_PCM.ROM'");
	return false;
}

Common::Error MT32EmuMusicPlugin::createInstance(MidiDriver **driver, uint32) const {
	Common::String why;
	MT32Emu::Library *library = MT32Emu::currentLibrary(&why);
	// The library is looked up again here, so this does not depend on checkDevice() having run; on
	// failure the caller gets a null driver and the reason.
	if (!library) {
		*driver = nullptr;
		return Common::Error(Common::kAudioDeviceInitFailed, why);
	}
	*driver = new MidiDriver_MT32(g_system->getMixer(), *library);
	return Common::kNoError;
}
