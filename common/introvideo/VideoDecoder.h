#pragma once
// Decodes the video stream of a file frame by frame (libavformat/libavcodec)
// and converts each frame to one pixel layout (libswscale). Shared by the
// programs' intro players, which only show what it hands out.

#include <cstdint>
#include <memory>

namespace introvideo {

enum class PixelLayout {
    Yuv420, // three planes: Y, U, V
    Bgra32, // one plane, 4 bytes a pixel (B, G, R, A in memory)
};

class VideoDecoder {
public:
    explicit VideoDecoder(PixelLayout layout);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // 0 when the file can be played, else a negative reason: -1 not opened,
    // -2 no stream info, -3 no video stream or decoder, -4 decoder failed,
    // -5 bad size, -6/-7 out of memory or no converter, -8 the decoding
    // libraries could not be loaded.
    int open(const char* path);
    int width() const;
    int height() const;

    // Decodes the next frame into planes()/pitches(); its time from the start
    // in seconds. False at the end (or when nothing more decodes).
    bool nextFrame(double& seconds);
    const uint8_t* const* planes() const;
    const int* pitches() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace introvideo
