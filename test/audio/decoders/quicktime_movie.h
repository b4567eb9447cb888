#ifndef TEST_AUDIO_DECODERS_QUICKTIME_MOVIE_H
#define TEST_AUDIO_DECODERS_QUICKTIME_MOVIE_H

// Writes small QuickTime movies by the format's atom layout, with every table open to the
// test: the media data first (an mdat atom at offset 0), then the movie header, or the other
// way round. Used by the QuickTime sound tests and the mixer benchmark.
//   QtMovie::Movie m;
//   m.tracks.push_back(QtMovie::pcmTrack("twos", 1, 16, 8000, {1024, 1024, 352}));
//   std::string bytes = m.build();

#include <cstdint>
#include <string>
#include <vector>

namespace QtMovie {

inline std::string be16(uint32_t v) {
	return std::string{(char)(v >> 8), (char)v};
}

inline std::string be32(uint32_t v) {
	return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

inline std::string atom(const char *type, const std::string &body) {
	return be32((uint32_t)(8 + body.size())) + std::string(type, 4) + body;
}

struct Sound {
	std::string tag = "twos";
	uint16_t version = 0;
	uint16_t channels = 1;
	uint16_t bits = 16;
	uint32_t rate = 8000;                            // written as 16.16
	uint32_t samplesPerFrame = 0, bytesPerFrame = 0; // version 1 only
};

struct Edit {
	uint32_t duration; // movie scale
	int32_t mediaTime; // track scale; -1: empty
	uint32_t rate = 0x10000;
};

struct Stsc {
	uint32_t first; // counted from 1, as stored
	uint32_t count;
};

struct Track {
	std::string handler = "soun";
	uint32_t timeScale = 8000;
	uint32_t duration = 0; // movie scale; 0: the media's length
	Sound sound;
	bool hasStsd = true;
	std::vector<std::pair<uint32_t, uint32_t>> stts; // (count, duration)
	std::vector<Stsc> stsc;
	uint32_t sampleSize = 0;
	uint32_t sampleCount = 0; // when sampleSize is set
	std::vector<uint32_t> sampleSizes;
	std::vector<std::string> chunks;
	std::vector<uint32_t> chunkOffsets; // empty: where the chunks are written
	std::vector<Edit> edits;            // empty: no edit list
};

struct Movie {
	uint32_t timeScale = 1000;
	std::vector<Track> tracks;
	bool headerFirst = false; // the movie header before the media, as after "faststart"

	std::string build() const {
		if (!headerFirst)
			return atom("mdat", media()) + moov(8);
		// The header's size does not depend on the offsets in it.
		const uint32_t base = (uint32_t)moov(0).size() + 8;
		return moov(base) + atom("mdat", media());
	}

	std::string media() const {
		std::string out;
		for (const Track &t : tracks)
			for (const std::string &c : t.chunks)
				out += c;
		return out;
	}

	// The movie header, the media data starting at `base`.
	std::string moov(uint32_t base) const {
		std::vector<std::vector<uint32_t>> offsets;
		uint32_t at = base;
		for (const Track &t : tracks) {
			offsets.emplace_back();
			for (const std::string &c : t.chunks) {
				offsets.back().push_back(at);
				at += (uint32_t)c.size();
			}
		}
		std::string traks;
		uint32_t movieDuration = 0;
		for (size_t i = 0; i < tracks.size(); ++i) {
			const Track &t = tracks[i];
			const uint32_t d = duration(t);
			movieDuration = d > movieDuration ? d : movieDuration;
			traks += trak(t, t.chunkOffsets.empty() ? offsets[i] : t.chunkOffsets, (uint32_t)i + 1, d);
		}
		std::string mvhd = be32(0) + be32(0) + be32(0) + be32(timeScale) + be32(movieDuration) + be32(0x10000) +
		                   be16(0x100) + std::string(10, '\0') + matrix() + std::string(24, '\0') +
		                   be32((uint32_t)tracks.size() + 1);
		return atom("moov", atom("mvhd", mvhd) + traks);
	}

	uint32_t duration(const Track &t) const {
		if (t.duration)
			return t.duration;
		uint64_t sum = 0;
		if (!t.edits.empty()) {
			for (const Edit &e : t.edits)
				sum += e.duration;
			return (uint32_t)sum;
		}
		for (const auto &e : t.stts)
			sum += (uint64_t)e.first * e.second;
		// Rounded up, so that no frame falls outside the default edit.
		return t.timeScale ? (uint32_t)((sum * timeScale + t.timeScale - 1) / t.timeScale) : 0;
	}

private:
	static std::string matrix() {
		return be32(0x10000) + be32(0) + be32(0) + be32(0) + be32(0x10000) + be32(0) + be32(0) + be32(0) +
		       be32(0x40000000);
	}

	static std::string trak(const Track &t, const std::vector<uint32_t> &offsets, uint32_t id, uint32_t duration) {
		const std::string tkhd = be32(0) + be32(0) + be32(0) + be32(id) + be32(0) + be32(duration) +
		                         std::string(8, '\0') + be16(0) + be16(0) + be16(0x100) + be16(0) + matrix() + be32(0) +
		                         be32(0);
		std::string edts;
		if (!t.edits.empty()) {
			std::string elst = be32(0) + be32((uint32_t)t.edits.size());
			for (const Edit &e : t.edits)
				elst += be32(e.duration) + be32((uint32_t)e.mediaTime) + be32(e.rate);
			edts = atom("edts", atom("elst", elst));
		}
		uint64_t mediaDuration = 0;
		for (const auto &e : t.stts)
			mediaDuration += (uint64_t)e.first * e.second;
		const std::string mdhd =
		    be32(0) + be32(0) + be32(0) + be32(t.timeScale) + be32((uint32_t)mediaDuration) + be16(0) + be16(0);
		const std::string hdlr = be32(0) + std::string("mhlr") + t.handler + std::string(12, '\0');

		std::string stbl;
		if (t.hasStsd) {
			const Sound &s = t.sound;
			std::string entry = std::string(6, '\0') + be16(1) + be16(s.version) + be16(0) + be32(0) +
			                    be16(s.channels) + be16(s.bits) + be16(0) + be16(0) + be32(s.rate << 16);
			if (s.version == 1)
				entry += be32(s.samplesPerFrame) + be32(0) + be32(s.bytesPerFrame) + be32(2);
			entry = be32((uint32_t)(8 + entry.size())) + s.tag.substr(0, 4) + entry;
			stbl += atom("stsd", be32(0) + be32(1) + entry);
		}
		std::string stts = be32(0) + be32((uint32_t)t.stts.size());
		for (const auto &e : t.stts)
			stts += be32(e.first) + be32(e.second);
		std::string stsc = be32(0) + be32((uint32_t)t.stsc.size());
		for (const Stsc &e : t.stsc)
			stsc += be32(e.first) + be32(e.count) + be32(1);
		std::string stsz = be32(0) + be32(t.sampleSize);
		if (t.sampleSize) {
			stsz += be32(t.sampleCount);
		} else {
			stsz += be32((uint32_t)t.sampleSizes.size());
			for (uint32_t v : t.sampleSizes)
				stsz += be32(v);
		}
		std::string stco = be32(0) + be32((uint32_t)offsets.size());
		for (uint32_t o : offsets)
			stco += be32(o);
		stbl += atom("stts", stts) + atom("stsc", stsc) + atom("stsz", stsz) + atom("stco", stco);

		const std::string minf = atom("smhd", be32(0) + be16(0) + be16(0)) + atom("stbl", stbl);
		const std::string mdia = atom("mdhd", mdhd) + atom("hdlr", hdlr) + atom("minf", minf);
		return atom("trak", atom("tkhd", tkhd) + edts + atom("mdia", mdia));
	}
};

// The frame value the PCM tracks below hold at a frame of a channel: a ramp that differs per
// channel, so that a sample out of place shows.
inline int16_t rampSample(uint32_t frame, int channel) {
	return (int16_t)(uint16_t)((frame * 7 + 3) * 16 + (channel ? 0x4000 : 0));
}

// A PCM track ('twos' or 'raw ', 8 or 16 bits) with unit durations, chunks of the given frame
// counts, its frames the ramp above (8-bit tracks keep the top byte).
inline Track pcmTrack(const std::string &tag, uint16_t channels, uint16_t bits, uint32_t rate,
                      const std::vector<uint32_t> &chunkFrames) {
	Track t;
	t.timeScale = rate;
	t.sound.tag = tag;
	t.sound.channels = channels;
	t.sound.bits = bits;
	t.sound.rate = rate;
	uint32_t frame = 0, total = 0;
	for (size_t i = 0; i < chunkFrames.size(); ++i) {
		if (i == 0 || chunkFrames[i] != chunkFrames[i - 1])
			t.stsc.push_back({(uint32_t)i + 1, chunkFrames[i]});
		std::string c;
		for (uint32_t f = 0; f < chunkFrames[i]; ++f, ++frame) {
			for (int ch = 0; ch < channels; ++ch) {
				uint16_t v = (uint16_t)rampSample(frame, ch);
				if (tag == "raw ")
					v ^= 0x8000;
				c += bits == 16 ? be16(v) : std::string(1, (char)(v >> 8));
			}
		}
		t.chunks.push_back(c);
		total += chunkFrames[i];
	}
	t.stts.push_back({total, 1});
	t.sampleSize = bits / 8 * channels;
	t.sampleCount = total;
	return t;
}

} // namespace QtMovie

#endif
