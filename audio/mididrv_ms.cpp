/*
 * Keeps a volume, a kind and an optional fade for ten sources, and scales channel values by them
 * and by the user's settings. A volume set directly or reached by a fade is stored in _sources,
 * and then updateSourceVolume tells the concrete driver, for which applySourceVolume does the
 * arithmetic. Fades advance only in onTimer, which has to be called every _timerRate microseconds,
 * so the rate must be set before the calls begin. The silent driver at the end shows the smallest
 * such arrangement, with the timer manager calling onTimer.
 */
#include "audio/mididrv_ms.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/util.h"

namespace {

// During a fade a volume changes at most this often, so that drivers are not flooded.
const uint16 kFadeDelay = 25000; // microseconds

// The user's volumes reach at most 256 (no scaling).
uint16 userVolumeSetting(const Common::ConfigKey &key) {
	// Clipping comes before the cast, because a negative setting would wrap: -1 would become 65535
	// instead of 0.
	return (uint16)CLIP<int>(ConfMan.getInt(key), 0, 256);
}

} // namespace

// Volume and neutral volume start equal, so a source plays unscaled until one of them changes.
MidiDriver_Multisource::MidiSource::MidiSource()
    : type(kSourceTypeUndefined), volume(255), neutralVolume(255), fadeStartVolume(0), fadeEndVolume(0),
      fadePassedTime(0), fadeDuration(0) {}

MidiDriver_Multisource::ControllerDefaults::ControllerDefaults()
    : type1(-1), type2(-1), type3(-1), pitchBend(-1), modulation(-1), volume(-1), panning(-1), expression(-1),
      type9(-1), type10(-1), pitchBendRange(-1), type12(-1), type13(-1) {
	for (int8 &p : program)
		p = -1;
}

// With _fadeDelay at 0, the first step of the first fade may change a volume at once. _timerRate
// stays 0, and fades stand still, until a concrete driver sets it.
MidiDriver_Multisource::MidiDriver_Multisource()
    : _programMap(nullptr), _userVolumeScaling(false), _userMusicVolume(192), _userSfxVolume(192), _userMute(false),
      _userMusicMute(false), _userSfxMute(false), _fadeDelay(0), _timerRate(0), _timerProcPara(nullptr),
      _timerProc(nullptr) {
	_sources[0].type = kSourceTypeMusic;
	for (int i = 1; i < MAXIMUM_SOURCES; ++i)
		_sources[i].type = kSourceTypeSfx;
}

MidiDriver_Multisource::~MidiDriver_Multisource() {}

void MidiDriver_Multisource::send(uint32 b) {
	// The two-argument overload is the concrete driver's, so both forms of send end in the same
	// place.
	send(-1, b);
}

uint32 MidiDriver_Multisource::property(int prop, uint32 param) {
	if (prop == PROPERTY_USER_VOLUME_SCALING) {
		// The query must be tested first, since 0xFFFF is not 0 and would otherwise switch scaling
		// on.
		if (param == 0xFFFF)
			return _userVolumeScaling ? 1 : 0;
		// Only the flag changes here; volumes already applied stay as they are until the next
		// update.
		_userVolumeScaling = param != 0;
	}
	return 0;
}

void MidiDriver_Multisource::setTimerCallback(void *timerParam, Common::TimerManager::TimerProc timerProc) {
	_timerProcPara = timerParam;
	_timerProc = timerProc;
}

void MidiDriver_Multisource::releaseSource(uint8 source) {
	assert(source < MAXIMUM_SOURCES);
	// The fade ends first, so the source is left at its target volume and no later timer step
	// changes it.
	abortFade(source, kFadeAbortToEndVolume);
	stopSourceNotes(source, 0xFF);
}

void MidiDriver_Multisource::onTimer() {
	{
		Common::StackLock lock(_fadeMutex);
		// Counts down to 0 without wrapping below it. At a rate of 10000 the delay goes 25000,
		// 15000, 5000, 0, so a running fade changes the volume on every third call, 30 ms apart.
		_fadeDelay -= (uint16)MIN<uint32>(_timerRate, _fadeDelay);

		bool updated = false;
		for (uint8 i = 0; i < MAXIMUM_SOURCES; ++i) {
			MidiSource &s = _sources[i];
			if (s.fadeDuration <= 0)
				continue;
			s.fadePassedTime += (int32)_timerRate;
			// The last step ignores the delay, so a fade ends on time and exactly at its target,
			// whatever the rounding of earlier steps.
			if (s.fadePassedTime >= s.fadeDuration) {
				s.volume = s.fadeEndVolume;
				// Called with the fade lock held, here and in abortFadeLocked.
				updateSourceVolume(i);
				s.fadeDuration = 0;
				updated = true;
			} else if (_fadeDelay == 0) {
				// 64 bits: a minute of fading times a full volume range overflows 32.
				const int64 change =
				    (int64)s.fadePassedTime * ((int32)s.fadeEndVolume - (int32)s.fadeStartVolume) / s.fadeDuration;
				// A fade from 200 to 100 over 1000 ms has a change of -25 after 250 ms, giving
				// 175. Working from the start volume keeps rounding errors from adding up.
				s.volume = (uint16)(s.fadeStartVolume + change);
				updateSourceVolume(i);
				updated = true;
			}
		}
		// Reset only after the loop, so that sources fading together all get their step in the
		// same call.
		if (updated)
			_fadeDelay = kFadeDelay;
	}

	// Runs after the fade lock is released, so a long client procedure does not hold up fade calls
	// from other threads. A null parameter suppresses the call just as a null procedure does.
	if (_timerProc && _timerProcPara)
		_timerProc(_timerProcPara);
}

void MidiDriver_Multisource::startFade(uint8 source, uint16 duration, uint16 targetVolume) {
	assert(source < MAXIMUM_SOURCES);
	Common::StackLock lock(_fadeMutex);
	MidiSource &s = _sources[source];
	// A fade begun during another one replaces it and continues from the volume reached so far.
	s.fadeStartVolume = s.volume;
	s.fadeEndVolume = targetVolume;
	s.fadePassedTime = 0;
	// The longest duration, 65535 ms, gives 65535000 and fits in 32 bits. A duration of 0 ends a
	// running fade and leaves the volume unchanged.
	s.fadeDuration = (int32)duration * 1000;
}

void MidiDriver_Multisource::startFade(uint16 duration, uint16 targetVolume) {
	for (uint8 i = 0; i < MAXIMUM_SOURCES; ++i)
		startFade(i, duration, targetVolume);
}

void MidiDriver_Multisource::abortFadeLocked(uint8 source, FadeAbortType abortType) {
	MidiSource &s = _sources[source];
	if (s.fadeDuration <= 0)
		return;
	s.fadeDuration = 0;
	switch (abortType) {
		case kFadeAbortToEndVolume:
			s.volume = s.fadeEndVolume;
			break;
		case kFadeAbortToStartVolume:
			s.volume = s.fadeStartVolume;
			break;
		case kFadeAbortKeepVolume:
		default:
			// The current volume was already passed on when it was set, so no update is needed.
			return;
	}
	updateSourceVolume(source);
}

void MidiDriver_Multisource::abortFade(uint8 source, FadeAbortType abortType) {
	assert(source < MAXIMUM_SOURCES);
	Common::StackLock lock(_fadeMutex);
	abortFadeLocked(source, abortType);
}

void MidiDriver_Multisource::abortFade(FadeAbortType abortType) {
	Common::StackLock lock(_fadeMutex);
	for (uint8 i = 0; i < MAXIMUM_SOURCES; ++i)
		abortFadeLocked(i, abortType);
}

bool MidiDriver_Multisource::isFading(uint8 source) {
	assert(source < MAXIMUM_SOURCES);
	return _sources[source].fadeDuration > 0;
}

bool MidiDriver_Multisource::isFading() {
	for (uint8 i = 0; i < MAXIMUM_SOURCES; ++i) {
		if (isFading(i))
			return true;
	}
	return false;
}

void MidiDriver_Multisource::setSourceType(uint8 source, SourceType type) {
	assert(source < MAXIMUM_SOURCES);
	_sources[source].type = type;
	updateSourceVolume(source);
}

void MidiDriver_Multisource::setSourceType(SourceType type) {
	for (uint8 i = 0; i < MAXIMUM_SOURCES; ++i)
		setSourceType(i, type);
}

void MidiDriver_Multisource::setSourceVolume(uint8 source, uint16 volume) {
	assert(source < MAXIMUM_SOURCES);
	// A running fade is not stopped, and its next change overwrites this volume.
	_sources[source].volume = volume;
	updateSourceVolume(source);
}

void MidiDriver_Multisource::setSourceVolume(uint16 volume) {
	for (uint8 i = 0; i < MAXIMUM_SOURCES; ++i)
		setSourceVolume(i, volume);
}

void MidiDriver_Multisource::resetSourceVolume(uint8 source) {
	assert(source < MAXIMUM_SOURCES);
	_sources[source].volume = _sources[source].neutralVolume;
	updateSourceVolume(source);
}

void MidiDriver_Multisource::resetSourceVolume() {
	for (uint8 i = 0; i < MAXIMUM_SOURCES; ++i)
		resetSourceVolume(i);
}

void MidiDriver_Multisource::setSourceNeutralVolume(uint8 source, uint16 volume) {
	assert(source < MAXIMUM_SOURCES);
	_sources[source].neutralVolume = volume;
}

void MidiDriver_Multisource::setSourceNeutralVolume(uint16 volume) {
	for (uint8 i = 0; i < MAXIMUM_SOURCES; ++i)
		setSourceNeutralVolume(i, volume);
}

void MidiDriver_Multisource::setControllerDefault(ControllerDefaultType type, int value) {
	ControllerDefaults &d = _controllerDefaults;
	// Most defaults keep only the low byte: 0 to 127 stay as they are, and -1 becomes 0xFF and
	// then -1 again, still meaning no default. Pitch bend and type 10 take 16 bits, since values
	// such as 8192 do not fit in a byte.
	const int8 low = (int8)(uint8)(value & 0xFF);
	switch (type) {
		case kControllerDefaultProgram:
			for (int8 &p : d.program)
				p = low;
			break;
		case kControllerDefault1:
			d.type1 = low;
			break;
		case kControllerDefault2:
			d.type2 = low;
			break;
		case kControllerDefault3:
			d.type3 = low;
			break;
		case kControllerDefaultPitchBend:
			d.pitchBend = (int16)value;
			break;
		case kControllerDefaultModulation:
			d.modulation = low;
			break;
		case kControllerDefaultVolume:
			d.volume = low;
			break;
		case kControllerDefaultPanning:
			d.panning = low;
			break;
		case kControllerDefaultExpression:
			d.expression = low;
			break;
		case kControllerDefault9:
			d.type9 = low;
			break;
		case kControllerDefault10:
			d.type10 = (int16)value;
			break;
		case kControllerDefaultPitchBendRange:
			d.pitchBendRange = low;
			break;
		case kControllerDefault12:
			d.type12 = low;
			break;
		case kControllerDefault13:
			d.type13 = low;
			break;
		default:
			warning("MidiDriver_Multisource::setControllerDefault - Unknown controller default type %i", (int)type);
			break;
	}
}

void MidiDriver_Multisource::setControllerDefault(ControllerDefaultType type) {
	// The standard value of each controller, by type.
	static const int kStandard[] = {
	    0,      // program
	    0,      // 1
	    0,      // 2
	    0,      // 3
	    8192,   // pitch bend: centred
	    0,      // modulation
	    100,    // volume
	    64,     // panning: centred
	    127,    // expression
	    0,      // 9
	    0x7F7F, // 10
	    2,      // pitch-bend range in semitones
	    40,     // 12
	    0,      // 13
	};
	// The table is indexed by the enum's value, so its rows must stay in the enum's order.
	if (type >= 0 && type < (int)ARRAYSIZE(kStandard))
		setControllerDefault(type, kStandard[type]);
	else
		setControllerDefault(type, 0); // warns
}

void MidiDriver_Multisource::setControllerDefaults(ControllerDefaultType type, int16 *values) {
	if (type != kControllerDefaultProgram) {
		warning("MidiDriver_Multisource::setControllerDefaults - Unsupported controller default type %i", (int)type);
		return;
	}
	// The caller must supply 16 values, which are copied; a -1 leaves that channel without a
	// default program.
	for (int i = 0; i < 16; ++i)
		_controllerDefaults.program[i] = (int8)(uint8)(values[i] & 0xFF);
}

void MidiDriver_Multisource::clearControllerDefault(ControllerDefaultType type) {
	setControllerDefault(type, -1);
}

void MidiDriver_Multisource::syncSoundSettings() {
	_userMusicVolume = userVolumeSetting(Settings::kMusicVolume);
	_userSfxVolume = userVolumeSetting(Settings::kSfxVolume);
	_userMute = ConfMan.getBool(Settings::kMute);
	_userMusicMute = ConfMan.getBool(Settings::kMusicMute);
	_userSfxMute = ConfMan.getBool(Settings::kSfxMute);
	updateSourceVolume(0xFF);
}

uint32 MidiDriver_Multisource::applySourceVolume(int8 source, uint32 value) const {
	// Only negative sources are mapped, to source 0; others must be below MAXIMUM_SOURCES, as
	// nothing checks them here.
	const MidiSource &s = _sources[source < 0 ? 0 : source];
	// A neutral volume of 0 skips this scaling and avoids a division by zero. Multiplying first
	// keeps precision: value 100 at volume 128 and neutral volume 255 gives 12800 / 255 = 50.
	if (s.neutralVolume)
		value = value * s.volume / s.neutralVolume;
	if (_userVolumeScaling) {
		const bool sfx = s.type == kSourceTypeSfx;
		// The mutes count only while user volume scaling is on; the general mute silences both
		// kinds.
		if (_userMute || (sfx ? _userSfxMute : _userMusicMute))
			return 0;
		// A setting of 256 leaves the value unchanged, while 192 turns 50 into 37, rounding down.
		value = value * (sfx ? _userSfxVolume : _userMusicVolume) / 256;
	}
	return value;
}

MidiDriver_NULL_Multisource::~MidiDriver_NULL_Multisource() {
	// The timer holds a plain pointer to this object, so it must be removed even if close was not
	// called.
	g_system->getTimerManager()->removeTimerProc(timerCallback);
}

int MidiDriver_NULL_Multisource::open() {
	// Set before the timer is installed, because the first callback may come at once and onTimer
	// reads the rate.
	_timerRate = getBaseTempo();
	g_system->getTimerManager()->installTimerProc(timerCallback, (int32)_timerRate, this,
	                                              "MidiDriver_NULL_Multisource");
	return kMidiDriverNoError;
}

void MidiDriver_NULL_Multisource::close() {
	g_system->getTimerManager()->removeTimerProc(timerCallback);
}

void MidiDriver_NULL_Multisource::timerCallback(void *data) {
	static_cast<MidiDriver_NULL_Multisource *>(data)->onTimer();
}
