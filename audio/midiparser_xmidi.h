#ifndef AUDIO_MIDIPARSER_XMIDI_H
#define AUDIO_MIDIPARSER_XMIDI_H

// XMIDI, the Miles sound system's extended MIDI: an IFF container of one or more sequences,
// each with its events, an optional list of the instruments it needs and optional branch
// points. Notes carry their durations, deltas are sums of bytes, controllers 116 and 117 loop
// and 119 calls back into the game. It plays at a fixed 120 ticks a second. Every read stays
// inside the data given to loadMusic.

#include "audio/midiparser.h"

namespace Audio {
class MidiDriver_Miles_Xmidi_Timbres;
}

class MidiParser_XMIDI : public MidiParser {
public:
	static const int kMaxLoopDepth = 4;
	static const int kMaxBranches = 128;

	MidiParser_XMIDI(XMidiCallbackProc proc, void *data, int8 source = -1);

	bool loadMusic(const byte *data, uint32 size) override;
	uint32 determineDataSize(Common::SeekableReadStream *stream) override;
	void setMidiDriver(MidiDriver_BASE *driver) override;

	bool hasJumpIndex(uint8 index) override;
	bool jumpToIndex(uint8 index, bool stopNotes = true) override;

protected:
	void resetTracking() override;
	void parseNextEvent(ParsedMidiEvent &info) override;
	void onTrackStart(uint8 track) override;
	void saveDecoderState() override;
	void restoreDecoderState() override;

private:
	struct Loop {
		const byte *pos; // where the loop starts again
		byte repeat;     // 0: for ever
	};
	struct LoopStack {
		Loop entries[kMaxLoopDepth];
		int depth; // of the innermost open loop; -1: none
	};

	void clearBranchesAndTimbres();

	LoopStack _loops;
	LoopStack _savedLoops;

	const byte *_trackBranches[kMaxTracks][kMaxBranches]; // null: not defined

	XMidiCallbackProc _callbackProc;
	void *_callbackData;

	Audio::MidiDriver_Miles_Xmidi_Timbres *_timbreReceiver;
	const byte *_tracksTimbreList[kMaxTracks];
	uint32 _tracksTimbreListSize[kMaxTracks];
};

#endif
