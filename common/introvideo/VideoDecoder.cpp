/*
 * Turns the video stream of a file into pictures of one pixel layout. open builds the chain of
 * demuxer, codec and scaler in State, and nextFrame pulls packets through it until one picture
 * lands in `converted`, whose memory planes and pitches hand out. That one frame is reused, so a
 * picture lasts until the next nextFrame call. The library functions are reached through the table
 * that av() fills.
 */
#include "VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <type_traits>

#include <dlfcn.h>

namespace introvideo {

namespace {

// The decoding libraries are opened on the first intro, not linked: they and the codec
// libraries they pull in would otherwise be loaded and relocated at every program start,
// which costs more than any other step before the first menu.
struct AvFunktionen {
// The list is expanded twice, once into pointer members and once into lookups, so a function added
// here gets both. decltype takes each pointer's type from the header without needing the symbol at
// link time.
#define CG_AV_FUNKTIONEN(X)                                                                                      \
    X(avformat_open_input) X(avformat_find_stream_info) X(av_find_best_stream) X(avformat_close_input)            \
    X(av_read_frame) X(avcodec_alloc_context3) X(avcodec_parameters_to_context) X(avcodec_open2)                  \
    X(avcodec_free_context) X(avcodec_receive_frame) X(avcodec_send_packet) X(av_packet_alloc) X(av_packet_free) \
    X(av_packet_unref) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_frame_get_buffer)              \
    X(sws_getContext) X(sws_scale) X(sws_freeContext)
#define CG_AV_ZEIGER(name) decltype(&::name) name = nullptr;
    CG_AV_FUNKTIONEN(CG_AV_ZEIGER)
#undef CG_AV_ZEIGER
    bool geladen = false;
};

const AvFunktionen& av() {
    // Runs once per process, and a failed load is kept as well: later calls return the same table
    // with geladen false.
    static const AvFunktionen funktionen = [] {
        AvFunktionen f;
        // The major versions the headers were built for: another ABI must not be used.
        const char* namen[] = {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                               "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                               "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
                               "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)};
        void* bibliotheken[4];
        for (int i = 0; i < 4; ++i) {
            bibliotheken[i] = dlopen(namen[i], RTLD_NOW | RTLD_LOCAL);
            if (!bibliotheken[i])
                return f;
        }
        auto suche = [&](auto& zeiger, const char* name) {
            for (void* b : bibliotheken)
                if (void* adresse = dlsym(b, name)) {
                    zeiger = reinterpret_cast<std::remove_reference_t<decltype(zeiger)>>(adresse);
                    return true;
                }
            return false;
        };
        bool alle = true;
#define CG_AV_SUCHE(name) alle = suche(f.name, #name) && alle;
        CG_AV_FUNKTIONEN(CG_AV_SUCHE)
#undef CG_AV_SUCHE
        f.geladen = alle;
        return f;
    }();
    return funktionen;
}

} // namespace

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

    // Copes with an open that stopped halfway: the free functions accept null pointers. Without
    // the libraries, open returned before allocating anything.
    ~State() {
        if (!av().geladen) return;
        const AvFunktionen& a = av();
        a.sws_freeContext(scaler);
        a.av_frame_free(&converted);
        a.av_frame_free(&frame);
        a.av_packet_free(&packet);
        a.avcodec_free_context(&codec);
        if (format) a.avformat_close_input(&format);
    }
};

VideoDecoder::VideoDecoder(PixelLayout layout) : state_(std::make_unique<State>()) { state_->layout = layout; }
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::open(const char* path) {
    State& p = *state_;
    // One decoder serves one file. A failure after the file was opened leaves format set, so a
    // further open returns -1 and a new decoder is needed.
    if (p.format) return -1;
    if (!av().geladen) return -8;
    const AvFunktionen& a = av();
    if (a.avformat_open_input(&p.format, path, nullptr, nullptr) < 0) return -1;
    if (a.avformat_find_stream_info(p.format, nullptr) < 0) return -2;
    const AVCodec* decoder = nullptr;
    p.stream = a.av_find_best_stream(p.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (p.stream < 0 || !decoder) return -3;
    AVStream* st = p.format->streams[p.stream];
    p.codec = a.avcodec_alloc_context3(decoder);
    if (!p.codec || a.avcodec_parameters_to_context(p.codec, st->codecpar) < 0 ||
        a.avcodec_open2(p.codec, decoder, nullptr) < 0)
        return -4;
    if (p.codec->width <= 0 || p.codec->height <= 0 || p.codec->width > 8192 || p.codec->height > 8192) return -5;
    p.frame = a.av_frame_alloc();
    p.converted = a.av_frame_alloc();
    p.packet = a.av_packet_alloc();
    if (!p.frame || !p.converted || !p.packet) return -6;
    const AVPixelFormat target = p.layout == PixelLayout::Yuv420 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGRA;
    // av_frame_get_buffer reads these three fields to size the planes. Rows are padded to 32
    // bytes: 1366 BGRA pixels take 5464 bytes but a pitch of 5472, so readers must step by
    // pitches().
    p.converted->format = target;
    p.converted->width = p.codec->width;
    p.converted->height = p.codec->height;
    if (a.av_frame_get_buffer(p.converted, 32) < 0) return -6;
    p.scaler = a.sws_getContext(p.codec->width, p.codec->height, p.codec->pix_fmt, p.codec->width, p.codec->height,
                              target, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!p.scaler) return -7;
    p.timeBase = av_q2d(st->time_base);
    return 0;
}

int VideoDecoder::width() const { return state_->codec ? state_->codec->width : 0; }
int VideoDecoder::height() const { return state_->codec ? state_->codec->height : 0; }
// `converted` is null until open has allocated it, so call this only after open returned 0.
const uint8_t* const* VideoDecoder::planes() const { return state_->converted->data; }
const int* VideoDecoder::pitches() const { return state_->converted->linesize; }

bool VideoDecoder::nextFrame(double& seconds) {
    State& p = *state_;
    // open makes the scaler last, so having one proves the rest of the chain is there.
    if (!p.scaler || p.ended) return false;
    const AvFunktionen& a = av();
    for (;;) {
        const int r = a.avcodec_receive_frame(p.codec, p.frame);
        if (r >= 0) {
            const int64_t ts = p.frame->best_effort_timestamp;
            // With a time base of 1/30 a timestamp of 90 is 3 seconds. An unknown time, or one
            // outside 0 to 3600, is reported as 0.
            seconds = ts == AV_NOPTS_VALUE ? 0.0 : double(ts) * p.timeBase;
            if (seconds < 0 || seconds > 3600.0) seconds = 0.0;
            a.sws_scale(p.scaler, p.frame->data, p.frame->linesize, 0, p.codec->height, p.converted->data,
                      p.converted->linesize);
            a.av_frame_unref(p.frame);
            return true;
        }
        // After the flush no further packet can come, so any failure ends the stream rather than
        // looping.
        if (r == AVERROR_EOF || p.flushed) {
            p.ended = true;
            return false;
        }
        // The decoder wants more input (or dropped a damaged frame): the next packet of the stream, or the flush at the end.
        bool sent = false;
        while (!sent) {
            if (a.av_read_frame(p.format, p.packet) < 0) {
                // A read error counts as the end of the file. The null packet makes the decoder
                // give out the frames it still holds.
                p.flushed = true;
                a.avcodec_send_packet(p.codec, nullptr);
                sent = true;
            } else {
                // Packets of other streams and packets the decoder refuses are dropped, and the
                // next one is read.
                if (p.packet->stream_index == p.stream && a.avcodec_send_packet(p.codec, p.packet) >= 0) sent = true;
                a.av_packet_unref(p.packet);
            }
        }
    }
}

} // namespace introvideo
