#pragma once
// Pictures decoded before they are first drawn, without holding up frames: each frame's step
// reads a few of the files (the archive belongs to the drawing thread), a worker decodes them
// one after another, and the step makes the textures of those finished, each part for a few
// milliseconds at most.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace TovEngine {

class TovTexture;

class TovDecodeAhead {
public:
    TovDecodeAhead();
    // Waits for a picture still being decoded and frees it.
    ~TovDecodeAhead();
    TovDecodeAhead(const TovDecodeAhead&) = delete;
    TovDecodeAhead& operator=(const TovDecodeAhead&) = delete;

    // A picture to decode and, where there is one, a decoded picture that stands for it (the
    // same picture of another sheet): when both files hold the same bytes the picture takes
    // that one's pixels instead of being decoded.
    struct Wanted {
        TovTexture* texture = nullptr;
        const TovTexture* twin = nullptr;
    };
    // The pictures to decode, smallest first; replaces the list. The textures and twins must
    // outlive this object or the next start/clear.
    void start(std::vector<TovTexture*> textures);
    void start(std::vector<Wanted> wanted);
    // Drops the list; a picture in decoding is thrown away when it is done.
    void clear();
    // A picture waits or is being decoded.
    bool pending() const;
    // Reads the next few files for the worker, takes finished pictures into their textures.
    void step();

    // What the steps have read, for watching that no single frame reads everything.
    struct ReadCounts {
        size_t files = 0;          // since this object was made
        uint64_t bytes = 0;
        size_t mostFilesInOneStep = 0;
        uint64_t mostBytesInOneStep = 0;
        size_t shared = 0;         // pictures that took their twin's pixels
    };
    const ReadCounts& readCounts() const { return m_readCounts; }

private:
    struct Job;
    void readSome();
    void takeFinished();

    std::unique_ptr<Job> m_job;
    std::vector<Wanted> m_waiting; // the next one last
    ReadCounts m_readCounts;
};

} // namespace TovEngine
