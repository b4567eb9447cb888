/*
 * Sixteen channel objects share one MIDI output: they stamp their own number on each message and
 * pass it to the driver that owns them. The driver hands out free channels, filtered by a mask. It
 * also holds at most one timer procedure, which must be removed before another can be installed.
 */
#include "audio/mpu401.h"

#include "common/system.h"
#include "common/textconsole.h"

bool MidiChannel_MPU401::allocate() {
	if (_allocated)
		return false;
	_allocated = true;
	return true;
}

void MidiChannel_MPU401::send(uint32 b) {
	// The low four bits of the status byte are replaced, so 0x93 sent through channel 5 goes out
	// as 0x95.
	_owner->send((b & 0xFFFFFFF0) | (_channel & 0x0F));
}

void MidiChannel_MPU401::noteOff(byte note) {
	_owner->send(0x80 | _channel, note, 0);
}

void MidiChannel_MPU401::noteOn(byte note, byte velocity) {
	_owner->send(0x90 | _channel, note, velocity);
}

void MidiChannel_MPU401::programChange(byte program) {
	_owner->send(0xC0 | _channel, program, 0);
}

void MidiChannel_MPU401::pitchBend(int16 bend) {
	// 14 bits on the wire, centred on 0x2000.
	const uint16 value = (uint16)(bend + 0x2000);
	// Low seven bits go first: bend 0 gives 0x2000, sent as 0x00, 0x40.
	_owner->send(0xE0 | _channel, value & 0x7F, (value >> 7) & 0x7F);
}

void MidiChannel_MPU401::controlChange(byte control, byte value) {
	_owner->send(0xB0 | _channel, control, value);
}

void MidiChannel_MPU401::pitchBendFactor(byte value) {
	_owner->setPitchBendRange(_channel, value);
}

MidiDriver_MPU401::MidiDriver_MPU401() : _timerProc(nullptr), _channelMask(0xFFFF) {
	for (byte i = 0; i < 16; ++i)
		_channels[i].init(this, i);
}

MidiDriver_MPU401::~MidiDriver_MPU401() {
	removeTimer();
}

void MidiDriver_MPU401::removeTimer() {
	if (!_timerProc)
		return;
	// Under the timer manager's lock: when it returns the procedure is not running.
	g_system->getTimerManager()->removeTimerProc(_timerProc);
	_timerProc = nullptr;
}

void MidiDriver_MPU401::close() {
	// Done first, so that the procedure cannot start new notes after the all notes off below.
	removeTimer();
	if (!isOpen())
		return;
	for (int i = 0; i < 16; ++i)
		send(0xB0 | i, 123, 0); // all notes off
}

uint32 MidiDriver_MPU401::property(int prop, uint32 param) {
	if (prop != kPropertyChannelMask)
		return 0;
	// Affects later allocations only; channels already handed out stay allocated.
	_channelMask = (uint16)(param & 0xFFFF);
	return 1;
}

void MidiDriver_MPU401::setTimerCallback(void *param, Common::TimerManager::TimerProc proc) {
	if (_timerProc) {
		if (!proc) {
			removeTimer();
			return;
		}
		// The installed procedure is kept; the caller must remove it first.
		warning("MidiDriver_MPU401::setTimerCallback: a timer procedure is installed already, the new one is ignored");
		return;
	}
	_timerProc = proc;
	if (proc)
		g_system->getTimerManager()->installTimerProc(proc, 10000, param, "MPU401");
}

MidiChannel *MidiDriver_MPU401::allocateChannel() {
	for (int i = 0; i < 16; ++i) {
		// Index 9 is the General MIDI percussion channel, so it is never given out for melodic
		// use.
		if (i == 9 || !(_channelMask & (1 << i)))
			continue;
		if (_channels[i].allocate())
			return &_channels[i];
	}
	return nullptr;
}
