#ifndef BENCH_SUPPORT_LIBAV_DECODE_H
#define BENCH_SUPPORT_LIBAV_DECODE_H

// The peer side of the frame-codec benchmarks: libavcodec's decoder of the packets, on one
// thread, opened afresh each iteration as our codecs are constructed afresh; and the encoder
// that makes the packets.

#include <benchmark/benchmark.h>

#include <functional>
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

// Encodes frames 0 to frames - 1 with libavcodec's encoder on one thread; fill draws frame t
// into the writable picture. Empty when the encoder is missing or refuses the settings.
inline std::vector<std::vector<unsigned char>> encodeWithLibav(AVCodecID id, int width, int height,
                                                               AVPixelFormat format, AVRational timeBase, int gopSize,
                                                               int frames,
                                                               const std::function<void(AVFrame &, int)> &fill) {
	std::vector<std::vector<unsigned char>> packets;
	const AVCodec *encoder = avcodec_find_encoder(id);
	if (!encoder)
		return packets;
	AVCodecContext *ctx = avcodec_alloc_context3(encoder);
	ctx->width = width;
	ctx->height = height;
	ctx->time_base = timeBase;
	ctx->pix_fmt = format;
	ctx->gop_size = gopSize;
	ctx->thread_count = 1;
	if (avcodec_open2(ctx, encoder, nullptr) < 0) {
		avcodec_free_context(&ctx);
		return packets;
	}
	AVFrame *frame = av_frame_alloc();
	frame->format = format;
	frame->width = width;
	frame->height = height;
	av_frame_get_buffer(frame, 0);
	AVPacket *packet = av_packet_alloc();
	for (int t = 0; t <= frames; ++t) {
		if (t < frames) {
			av_frame_make_writable(frame);
			fill(*frame, t);
			frame->pts = t;
			avcodec_send_frame(ctx, frame);
		} else {
			avcodec_send_frame(ctx, nullptr);
		}
		while (avcodec_receive_packet(ctx, packet) == 0) {
			packets.emplace_back(packet->data, packet->data + packet->size);
			av_packet_unref(packet);
		}
	}
	av_packet_free(&packet);
	av_frame_free(&frame);
	avcodec_free_context(&ctx);
	return packets;
}

} // namespace BenchSupport

#endif
