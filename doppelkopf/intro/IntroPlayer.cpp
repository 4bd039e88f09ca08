#include "intro/IntroPlayer.h"

#include <SDL.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <cstring>

namespace intro {

namespace {

// Everything the player holds; released in reverse order whatever happened.
struct Player {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* yuv = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool videoStarted = false;
    int stream = -1;

    ~Player() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sws_freeContext(scaler);
        av_frame_free(&yuv);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) avformat_close_input(&format);
    }
};

// False when Escape was pressed or the window was closed.
bool pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT)
            return false;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)
            return false;
    }
    return true;
}

bool showFrame(Player& p, double pts, Uint32 start) {
    // Wait for the frame's time, polling the keyboard in short steps.
    for (;;) {
        if (!pumpEvents())
            return false;
        const double now = (SDL_GetTicks() - start) / 1000.0;
        if (now >= pts)
            break;
        const double wait = pts - now;
        SDL_Delay(Uint32(wait > 0.02 ? 20 : wait * 1000.0 + 1));
    }
    sws_scale(p.scaler, p.frame->data, p.frame->linesize, 0, p.codec->height, p.yuv->data, p.yuv->linesize);
    SDL_UpdateYUVTexture(p.texture, nullptr, p.yuv->data[0], p.yuv->linesize[0], p.yuv->data[1], p.yuv->linesize[1],
                         p.yuv->data[2], p.yuv->linesize[2]);
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(p.renderer, &ww, &wh);
    // Fit the picture into the screen keeping its shape.
    SDL_Rect dst{0, 0, ww, wh};
    const double aspect = double(p.codec->width) / double(p.codec->height);
    if (ww > 0 && wh > 0) {
        if (double(ww) / wh > aspect) {
            dst.w = int(wh * aspect);
            dst.x = (ww - dst.w) / 2;
        } else {
            dst.h = int(ww / aspect);
            dst.y = (wh - dst.h) / 2;
        }
    }
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
    SDL_RenderCopy(p.renderer, p.texture, nullptr, &dst);
    SDL_RenderPresent(p.renderer);
    return true;
}

// Receives every decoded frame; false when the user stopped the video.
bool drain(Player& p, Uint32 start, double timeBase) {
    for (;;) {
        const int r = avcodec_receive_frame(p.codec, p.frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return true;
        int64_t ts = p.frame->best_effort_timestamp;
        double pts = ts == AV_NOPTS_VALUE ? 0.0 : double(ts) * timeBase;
        if (pts < 0 || pts > 3600.0)
            pts = 0.0;
        const bool go = showFrame(p, pts, start);
        av_frame_unref(p.frame);
        if (!go)
            return false;
    }
}

} // namespace

bool introSkipped(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "--no-intro") == 0)
            return true;
    const char* env = std::getenv("DOPPELKOPF_NO_INTRO");
    return env && *env && std::strcmp(env, "0") != 0;
}

int playIntroVideo() {
    Player p;
    if (avformat_open_input(&p.format, "intro.wmv", nullptr, nullptr) < 0)
        return -1;
    if (avformat_find_stream_info(p.format, nullptr) < 0)
        return -2;
    const AVCodec* decoder = nullptr;
    p.stream = av_find_best_stream(p.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (p.stream < 0 || !decoder)
        return -3;
    AVStream* st = p.format->streams[p.stream];
    p.codec = avcodec_alloc_context3(decoder);
    if (!p.codec || avcodec_parameters_to_context(p.codec, st->codecpar) < 0 ||
        avcodec_open2(p.codec, decoder, nullptr) < 0)
        return -4;
    if (p.codec->width <= 0 || p.codec->height <= 0 || p.codec->width > 8192 || p.codec->height > 8192)
        return -5;
    p.frame = av_frame_alloc();
    p.yuv = av_frame_alloc();
    p.packet = av_packet_alloc();
    if (!p.frame || !p.yuv || !p.packet)
        return -6;
    p.yuv->format = AV_PIX_FMT_YUV420P;
    p.yuv->width = p.codec->width;
    p.yuv->height = p.codec->height;
    if (av_frame_get_buffer(p.yuv, 32) < 0)
        return -6;
    p.scaler = sws_getContext(p.codec->width, p.codec->height, p.codec->pix_fmt, p.codec->width, p.codec->height,
                              AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!p.scaler)
        return -7;

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return -8;
    p.videoStarted = true;
    p.window = SDL_CreateWindow("Doppelkopf", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768,
                                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    if (!p.window)
        return -8;
    p.renderer = SDL_CreateRenderer(p.window, -1, 0);
    if (!p.renderer)
        return -8;
    p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, p.codec->width,
                                  p.codec->height);
    if (!p.texture)
        return -8;
    SDL_ShowCursor(SDL_DISABLE);

    const double timeBase = av_q2d(st->time_base);
    const Uint32 start = SDL_GetTicks();
    bool playing = true;
    while (playing && av_read_frame(p.format, p.packet) >= 0) {
        if (p.packet->stream_index == p.stream && avcodec_send_packet(p.codec, p.packet) >= 0)
            playing = drain(p, start, timeBase);
        av_packet_unref(p.packet);
        if (playing)
            playing = pumpEvents();
    }
    if (playing && avcodec_send_packet(p.codec, nullptr) >= 0)
        drain(p, start, timeBase);
    SDL_ShowCursor(SDL_ENABLE);
    return 0;
}

} // namespace intro
