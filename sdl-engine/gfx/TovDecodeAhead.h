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

    // The pictures to decode, smallest first; replaces the list. The textures must outlive
    // this object or the next start/clear.
    void start(std::vector<TovTexture*> textures);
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
    };
    const ReadCounts& readCounts() const { return m_readCounts; }

private:
    struct Job;
    void readSome();
    void takeFinished();

    std::unique_ptr<Job> m_job;
    std::vector<TovTexture*> m_waiting; // the next one last
    ReadCounts m_readCounts;
};

} // namespace TovEngine
