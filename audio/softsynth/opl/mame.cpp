/*
 * Plays register writes on an emulated YM3812 and hands the mixer mono samples at its output rate.
 * OPL owns one YM3812, which renders through a YMF262 core and a resampler. The waveform and
 * envelope tables are shared: create takes a use of them, destroy gives it back, and the last one
 * out frees them.
 */
#include "audio/softsynth/opl/mame.h"

#include "common/mutex.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/util.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace OPL {
namespace MAME {

namespace {

// Divided by the 72 below, this is about 49716 native samples a second, which the resampler turns
// into the mixer's rate.
const uint32 kClock = 3579545;
// The YM3812 makes one sample every 72 input clocks.
const uint32 kClocksPerSample = 72;

struct SharedTables {
	int users;
	int envelopeBits, envelopeEntries;
	uint16 *logSin;
	uint16 *waves;
	uint16 *envelopeCurve;
	YMF262::Tables tables;
};
SharedTables g_tables = {0, 16, YMF262::kCurveEntries, nullptr, nullptr, nullptr, {nullptr, nullptr, nullptr}};
void *(*g_allocate)(size_t) = &malloc;

const YMF262::Tables *openTables() {
	if (g_tables.users > 0) {
		++g_tables.users;
		return &g_tables.tables;
	}
	// The core's curve covers every audible attenuation in 16-bit entries.
	if (g_tables.envelopeEntries != YMF262::kCurveEntries || g_tables.envelopeBits > 16)
		return nullptr;
	g_tables.logSin = static_cast<uint16 *>(g_allocate(256 * sizeof(uint16)));
	if (!g_tables.logSin)
		return nullptr;
	g_tables.waves = static_cast<uint16 *>(g_allocate(YMF262::kWaveEntries * sizeof(uint16)));
	if (!g_tables.waves) {
		free(g_tables.logSin);
		g_tables.logSin = nullptr;
		return nullptr;
	}
	// The curve's entries and the silence after them.
	g_tables.envelopeCurve = static_cast<uint16 *>(g_allocate(YMF262::kCurveSize * sizeof(uint16)));
	if (!g_tables.envelopeCurve)
		error("[OPLOpenTable] Cannot allocate memory");
	// fillWaves reads the log-sine table, so that one is filled first.
	YMF262::fillLogSin(g_tables.logSin);
	YMF262::fillWaves(g_tables.waves, g_tables.logSin);
	YMF262::fillEnvelopeCurve(g_tables.envelopeCurve);
	g_tables.tables.logSin = g_tables.logSin;
	g_tables.tables.waves = g_tables.waves;
	g_tables.tables.envelopeCurve = g_tables.envelopeCurve;
	g_tables.users = 1;
	return &g_tables.tables;
}

void closeTables() {
	// With two users the first call goes from 2 to 1 and returns, the second reaches 0 and frees.
	// Testing before the decrement keeps the count from falling below 0.
	if (g_tables.users <= 0 || --g_tables.users > 0)
		return;
	free(g_tables.logSin);
	free(g_tables.waves);
	free(g_tables.envelopeCurve);
	g_tables.logSin = g_tables.waves = g_tables.envelopeCurve = nullptr;
	g_tables.tables = YMF262::Tables();
}

} // namespace

void setTableParameters(int envelopeBits, int envelopeEntries) {
	g_tables.envelopeBits = envelopeBits;
	g_tables.envelopeEntries = envelopeEntries;
}

int tableUsers() {
	return g_tables.users;
}

// The results are released with free(), so a replacement must return memory that free() accepts.
void setTableAllocator(void *(*allocate)(size_t)) {
	g_allocate = allocate ? allocate : &malloc;
}

YM3812::YM3812(const YMF262::Tables &tables, uint32 clock, uint32 rate)
    : _noise(), _chip(tables, &_noise), _address(0) {
	// At a rate of 48000 this is 3579545 to 3456000, about 1.036 native samples for each one put
	// out.
	_resampler.setRatio(clock, kClocksPerSample * rate);
}

YM3812 *YM3812::create(uint32 clock, uint32 rate) {
	void *memory = g_allocate(sizeof(YM3812));
	if (!memory)
		return nullptr;
	// Taken after the memory, so that a failure leaves just a raw block to free and no use of the
	// tables to give back.
	const YMF262::Tables *tables = openTables();
	if (!tables) {
		free(memory);
		return nullptr;
	}
	return new (memory) YM3812(*tables, clock, rate);
}

void YM3812::destroy(YM3812 *chip) {
	if (!chip)
		return;
	// Placement new in create calls for an explicit destructor and free(). The tables go last
	// because the chip works from them.
	chip->~YM3812();
	free(chip);
	closeTables();
}

// The latched address stays until the next even port: 0x388 selects a register, and writes to
// 0x389 then go to it.
void YM3812::writePort(int port, uint8 value) {
	if (port & 1)
		writeReg(_address, value);
	else
		_address = value;
}

void YM3812::reset() {
	// Timer flags, registers 0x01-0x04 and 0x20-0xFF back to 0, every operator silent.
	_chip.reset();
}

void YM3812::update(int16 *buffer, int n) {
	_resampler.run<LinearResampler::kMono>(
	    n, [this](YMF262::Frame *natives, int count) { _chip.render(natives, count); },
	    [buffer](int i, const YMF262::Frame &frame) { buffer[i] = clampSample(frame.mono); });
}

OPL::OPL() : _core(nullptr) {}

OPL::~OPL() {
	stop();
	YM3812::destroy(_core);
	_core = nullptr;
}

bool OPL::init() {
	if (_core) {
		// The mixer no longer renders the old core once its channel is stopped.
		Audio::EmulatedChip::stopCallbacks();
		YM3812::destroy(_core);
		_core = nullptr;
	}
	setTableParameters(16, 4096);
	_core = YM3812::create(kClock, g_system->getMixer()->getOutputRate());
	// After a failed create, writes are dropped and generateSamples puts out silence.
	return _core != nullptr;
}

void OPL::reset() {
	if (!_core)
		return;
	// The audio thread may be rendering the core.
	Common::StackLock lock(g_system->getMixer()->mutex());
	_core->reset();
}

void OPL::write(int port, int value) {
	if (_core)
		_core->writePort(port, (uint8)value);
}

void OPL::writeReg(int reg, int value) {
	if (_core)
		_core->writeReg((uint32)reg, (uint8)value);
}

void OPL::generateSamples(int16 *buffer, int numSamples) {
	if (!_core) {
		// MAX keeps a negative count from turning into a huge size_t.
		memset(buffer, 0, sizeof(int16) * (size_t)MAX(numSamples, 0));
		return;
	}
	_core->update(buffer, numSamples);
}

} // namespace MAME
} // namespace OPL
