#ifndef BENCH_SUPPORT_LIBAV_DECODE_H
#define BENCH_SUPPORT_LIBAV_DECODE_H

// The peer side of the frame-codec benchmarks: libavcodec's decoder of the packets, on one
// thread, opened afresh each iteration as our codecs are constructed afresh.

#include <benchmark/benchmark.h>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace BenchSupport {

inline void decodeWithLibav(benchmark::State &state, AVCodecID id, int width, int height, int bitsPerCodedSample,
                            const std::vector<std::vector<unsigned char>> &packets) {
	const AVCodec *decoder = avcodec_find_decoder(id);
	AVPacket *packet = av_packet_alloc();
	AVFrame *frame = av_frame_alloc();
	for (auto _ : state) {
		AVCodecContext *ctx = avcodec_alloc_context3(decoder);
		ctx->width = width;
		ctx->height = height;
		ctx->thread_count = 1;
		ctx->bits_per_coded_sample = bitsPerCodedSample;
		if (avcodec_open2(ctx, decoder, nullptr) < 0) {
			avcodec_free_context(&ctx);
			state.SkipWithError("no decoder");
			break;
		}
		for (const std::vector<unsigned char> &p : packets) {
			packet->data = const_cast<unsigned char *>(p.data());
			packet->size = (int)p.size();
			avcodec_send_packet(ctx, packet);
			while (avcodec_receive_frame(ctx, frame) == 0) {
				benchmark::DoNotOptimize(frame->data[0]);
				av_frame_unref(frame);
			}
		}
		avcodec_free_context(&ctx);
	}
	packet->data = nullptr;
	packet->size = 0;
	av_packet_free(&packet);
	av_frame_free(&frame);
	state.SetItemsProcessed(state.iterations() * (int64_t)packets.size());
}

} // namespace BenchSupport

#endif
