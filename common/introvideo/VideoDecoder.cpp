#include "VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace introvideo {

// Everything the decoder holds; released in reverse order whatever happened.
struct VideoDecoder::State {
    PixelLayout layout;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* converted = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    double timeBase = 0.0;
    bool flushed = false;
    bool ended = false;

    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&converted);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) avformat_close_input(&format);
    }
};

VideoDecoder::VideoDecoder(PixelLayout layout) : state_(std::make_unique<State>()) { state_->layout = layout; }
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::open(const char* path) {
    State& p = *state_;
    if (p.format) return -1;
    if (avformat_open_input(&p.format, path, nullptr, nullptr) < 0) return -1;
    if (avformat_find_stream_info(p.format, nullptr) < 0) return -2;
    const AVCodec* decoder = nullptr;
    p.stream = av_find_best_stream(p.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (p.stream < 0 || !decoder) return -3;
    AVStream* st = p.format->streams[p.stream];
    p.codec = avcodec_alloc_context3(decoder);
    if (!p.codec || avcodec_parameters_to_context(p.codec, st->codecpar) < 0 ||
        avcodec_open2(p.codec, decoder, nullptr) < 0)
        return -4;
    if (p.codec->width <= 0 || p.codec->height <= 0 || p.codec->width > 8192 || p.codec->height > 8192) return -5;
    p.frame = av_frame_alloc();
    p.converted = av_frame_alloc();
    p.packet = av_packet_alloc();
    if (!p.frame || !p.converted || !p.packet) return -6;
    const AVPixelFormat target = p.layout == PixelLayout::Yuv420 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGRA;
    p.converted->format = target;
    p.converted->width = p.codec->width;
    p.converted->height = p.codec->height;
    if (av_frame_get_buffer(p.converted, 32) < 0) return -6;
    p.scaler = sws_getContext(p.codec->width, p.codec->height, p.codec->pix_fmt, p.codec->width, p.codec->height,
                              target, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!p.scaler) return -7;
    p.timeBase = av_q2d(st->time_base);
    return 0;
}

int VideoDecoder::width() const { return state_->codec ? state_->codec->width : 0; }
int VideoDecoder::height() const { return state_->codec ? state_->codec->height : 0; }
const uint8_t* const* VideoDecoder::planes() const { return state_->converted->data; }
const int* VideoDecoder::pitches() const { return state_->converted->linesize; }

bool VideoDecoder::nextFrame(double& seconds) {
    State& p = *state_;
    if (!p.scaler || p.ended) return false;
    for (;;) {
        const int r = avcodec_receive_frame(p.codec, p.frame);
        if (r >= 0) {
            const int64_t ts = p.frame->best_effort_timestamp;
            seconds = ts == AV_NOPTS_VALUE ? 0.0 : double(ts) * p.timeBase;
            if (seconds < 0 || seconds > 3600.0) seconds = 0.0;
            sws_scale(p.scaler, p.frame->data, p.frame->linesize, 0, p.codec->height, p.converted->data,
                      p.converted->linesize);
            av_frame_unref(p.frame);
            return true;
        }
        if (r == AVERROR_EOF || p.flushed) {
            p.ended = true;
            return false;
        }
        // The decoder wants more input (or dropped a damaged frame): the next packet of the stream, or the flush at the end.
        bool sent = false;
        while (!sent) {
            if (av_read_frame(p.format, p.packet) < 0) {
                p.flushed = true;
                avcodec_send_packet(p.codec, nullptr);
                sent = true;
            } else {
                if (p.packet->stream_index == p.stream && avcodec_send_packet(p.codec, p.packet) >= 0) sent = true;
                av_packet_unref(p.packet);
            }
        }
    }
}

} // namespace introvideo
