// 100 frames of a moving picture at 320x240 and 640x480 through each frame codec, against
// libavcodec's decoder of the same packets on one thread. The packets come from libavcodec's
// encoders (Microsoft RLE, which it cannot encode, from a plain run-length coder here).
// Also: building the QuickTime dither table for a 256-colour palette.
#include "common/memstream.h"
#include "image/codecs/dither.h"
#include "image/codecs/msrle.h"
#include "image/codecs/msvideo1.h"
#include "image/codecs/qtrle.h"
#include "image/codecs/rpza.h"
#include "image/codecs/smc.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#if defined(HAVE_PEER_LIBAVCODEC) && defined(HAVE_PEER_LIBAVUTIL)
// Our own decoders depend on this as well, because their packets come through the code it enables.
// Without both libraries only the dither table is measured.
#define HAVE_LIBAV 1
#include "support/libav_decode.h"
extern "C" {
#include <libavutil/imgutils.h>
}
#endif

namespace {

const int kFrames = 100;

enum Kind { kMSRLE, kMSVideo1, kQTRLE, kRPZA, kSMC };

// One entry per frame, in display order. A packet may build on the picture before it, so a decoder
// has to be given all of them in sequence.
typedef std::vector<std::vector<byte>> Packets;

// A picture with a gradient background and a block that moves 3 pixels a frame, so that
// most of each frame repeats the last and some of it changes.
byte shade(int x, int y, int t, int channel) {
	// The block wraps before it can leave even the small picture: over 100 frames its right edge
	// reaches at most 198 + 60 = 258 of 320, and its bottom edge 118 + 40 = 158 of 240.
	const int bx = (t * 3) % 200, by = (t * 2) % 120;
	if (x >= bx && x < bx + 60 && y >= by && y < by + 40)
		return (byte)(channel == 0 ? 230 : channel == 1 ? 40 : 60);
	// The value is constant over cells of 8 x 8 pixels, which gives the coders runs to find. With
	// the low three bits cleared, it loses nothing when cut to 5 bits per channel.
	return (byte)(((x / 8) * 5 + (y / 8) * 3 + channel * 40) & 0xF8);
}

// Bottom-up 8-bit runs: equal pixels as runs, other stretches as absolute runs.
std::vector<byte> rle8Frame(int w, int h, int t) {
	std::vector<byte> out;
	std::vector<byte> row(w);
	for (int y = h - 1; y >= 0; --y) {
		for (int x = 0; x < w; ++x)
			row[x] = (byte)(shade(x, y, t, 0) ^ shade(x, y, t, 1));
		int x = 0;
		while (x < w) {
			int run = 1;
			while (x + run < w && run < 255 && row[x + run] == row[x])
				++run;
			// An absolute run needs at least 3 pixels, so a shorter rest of the row is sent as
			// runs too. The row 5 5 5 5 7 9 becomes the pairs 4 5, 1 7 and 1 9.
			if (run >= 3 || w - x < 3) {
				out.push_back((byte)run);
				out.push_back(row[x]);
				x += run;
				continue;
			}
			// Collects pixels until three equal ones begin, which are cheaper as a run, or until
			// the count byte is full at 255.
			int lit = 0;
			while (x + lit < w && lit < 255 &&
			       !(x + lit + 2 < w && row[x + lit] == row[x + lit + 1] && row[x + lit] == row[x + lit + 2]))
				++lit;
			// After a zero byte, the counts 0, 1 and 2 are escape codes, so a literal stretch must
			// be at least 3. The branch above has made sure that 3 pixels are left in the row.
			if (lit < 3)
				lit = 3;
			out.push_back(0);
			out.push_back((byte)lit);
			out.insert(out.end(), row.begin() + x, row.begin() + x + lit);
			// Absolute runs are padded to an even number of bytes: 3 pixels take 2 + 3 + 1 bytes.
			if (lit & 1)
				out.push_back(0);
			x += lit;
		}
		out.push_back(0);
		// Zero ends a row and one ends the picture. Rows go from bottom to top, so y = 0 is the
		// last.
		out.push_back(y ? 0 : 1);
	}
	return out;
}

#ifdef HAVE_LIBAV
AVCodecID codecId(Kind kind) {
	switch (kind) {
		case kMSRLE:
			return AV_CODEC_ID_MSRLE;
		case kMSVideo1:
			return AV_CODEC_ID_MSVIDEO1;
		case kQTRLE:
			return AV_CODEC_ID_QTRLE;
		case kRPZA:
			return AV_CODEC_ID_RPZA;
		default:
			return AV_CODEC_ID_SMC;
	}
}

Packets encode(Kind kind, int w, int h) {
	Packets packets;
	if (kind == kMSRLE) {
		for (int t = 0; t < kFrames; ++t)
			packets.push_back(rle8Frame(w, h, t));
		return packets;
	}
	const AVPixelFormat format = kind == kMSVideo1 || kind == kRPZA ? AV_PIX_FMT_RGB555LE
	                             : kind == kSMC                     ? AV_PIX_FMT_PAL8
	                                                                : AV_PIX_FMT_RGB24;
	return BenchSupport::encodeWithLibav(
	    codecId(kind), w, h, format, AVRational{1, 25}, 50, kFrames, [&](AVFrame &frame, int t) {
		    for (int y = 0; y < h; ++y) {
			    // Rows are found through linesize because libavcodec may pad them beyond the
			    // visible width.
			    byte *row = frame.data[0] + (ptrdiff_t)y * frame.linesize[0];
			    for (int x = 0; x < w; ++x) {
				    const byte r = shade(x, y, t, 0), g = shade(x, y, t, 1), b = shade(x, y, t, 2);
				    if (format == AV_PIX_FMT_RGB24) {
					    row[x * 3] = r;
					    row[x * 3 + 1] = g;
					    row[x * 3 + 2] = b;
				    } else if (format == AV_PIX_FMT_PAL8) {
					    // The index is 3 bits red, 3 green, 2 blue. The moving block's 230, 40, 60
					    // gives 7, 1, 0, so index 228.
					    row[x] = (byte)((r >> 5) << 5 | (g >> 5) << 2 | (b >> 6));
				    } else {
					    WRITE_LE_UINT16(row + x * 2, (uint16)((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)));
				    }
			    }
		    }
		    // The palette goes in the second plane as 256 ARGB words. It undoes the index packing:
		    // 7 * 36 = 252 and 3 * 85 = 255, so entry 228 is 252, 36, 0.
		    if (format == AV_PIX_FMT_PAL8)
			    for (int i = 0; i < 256; ++i)
				    ((uint32 *)frame.data[1])[i] = 0xFF000000u | (uint32)((i >> 5) * 36) << 16 |
				                                   (uint32)(((i >> 2) & 7) * 36) << 8 | (uint32)((i & 3) * 85);
	    });
}

// The width alone is enough in the key because callers always derive the height as w * 3 / 4. Both
// sides share the cached packets, and map references stay valid when other entries are added.
const Packets &packetsFor(Kind kind, int w, int h) {
	static std::map<std::pair<int, int>, Packets> cache;
	Packets &p = cache[{kind, w}];
	// An empty result counts as not encoded yet, so a failed encoding is tried again by the next
	// caller.
	if (p.empty())
		p = encode(kind, w, h);
	return p;
}

Image::Codec *ourCodec(Kind kind, int w, int h) {
	switch (kind) {
		case kMSRLE:
			return new Image::MSRLEDecoder((uint16)w, (uint16)h, 8);
		case kMSVideo1:
			return new Image::MSVideo1Decoder((uint16)w, (uint16)h, 16);
		case kQTRLE:
			return new Image::QTRLEDecoder((uint16)w, (uint16)h, 24);
		case kRPZA:
			return new Image::RPZADecoder((uint16)w, (uint16)h);
		default:
			return new Image::SMCDecoder((uint16)w, (uint16)h);
	}
}

void ours(benchmark::State &state, Kind kind) {
	const int w = (int)state.range(0), h = w * 3 / 4;
	const Packets &packets = packetsFor(kind, w, h);
	if ((int)packets.size() != kFrames) {
		state.SkipWithError("encoding failed");
		return;
	}
	for (auto _ : state) {
		// A fresh decoder for every pass, so that no picture is carried over from the last pass's
		// final frame. Its construction is part of the measured time.
		std::unique_ptr<Image::Codec> codec(ourCodec(kind, w, h));
		for (const std::vector<byte> &p : packets) {
			Common::MemoryReadStream stream(p.data(), (uint32)p.size());
			benchmark::DoNotOptimize(codec->decodeFrame(stream));
		}
	}
	// Items are frames, so the reported rate is frames per second.
	state.SetItemsProcessed(state.iterations() * kFrames);
}

void peer(benchmark::State &state, Kind kind) {
	const int w = (int)state.range(0), h = w * 3 / 4;
	const Packets &packets = packetsFor(kind, w, h);
	if ((int)packets.size() != kFrames) {
		state.SkipWithError("encoding failed");
		return;
	}
	BenchSupport::decodeWithLibav(state, codecId(kind), w, h,
	                              kind == kQTRLE      ? 24
	                              : kind == kMSVideo1 ? 16
	                                                  : 8,
	                              packets);
}

// Makes a pair of functions per codec and registers them next to each other. The argument is the
// width, giving 320 x 240 and 640 x 480.
#define CODEC_BENCH(NAME, KIND)                                                                                        \
	void NAME##Ours(benchmark::State &state) {                                                                         \
		ours(state, KIND);                                                                                             \
	}                                                                                                                  \
	void NAME##Peer(benchmark::State &state) {                                                                         \
		peer(state, KIND);                                                                                             \
	}                                                                                                                  \
	BENCHMARK(NAME##Ours)->Name(#NAME "/ours")->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);                     \
	BENCHMARK(NAME##Peer)->Name(#NAME "/peer")->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

CODEC_BENCH(MSRLE, kMSRLE)
CODEC_BENCH(MSVideo1, kMSVideo1)
CODEC_BENCH(QTRLE24, kQTRLE)
CODEC_BENCH(RPZA, kRPZA)
CODEC_BENCH(SMC, kSMC)
#endif

void ditherTable(benchmark::State &state) {
	byte palette[768];
	// A fixed pattern cut to 8 bits fills 256 entries of 3 bytes, so each run builds the table
	// from the same colours.
	for (int i = 0; i < 768; ++i)
		palette[i] = (byte)(i * 97 + (i >> 3));
	for (auto _ : state) {
		byte *table = Image::DitherCodec::buildQuickTimeDitherTable(palette, 256);
		benchmark::DoNotOptimize(table);
		// The table belongs to the caller, so it is freed in every pass, and the time includes
		// that.
		delete[] table;
	}
}
BENCHMARK(ditherTable)->Name("DitherTable/build256")->Unit(benchmark::kMicrosecond);

} // namespace
