#pragma once
// Pictures decoded before they are first drawn, without holding up frames: the files are read
// on the drawing thread, decoded on a worker one after another, and each frame's step makes
// the textures of those finished for a few milliseconds.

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
    // Takes a finished picture into its texture and hands the worker the next one.
    void step();

private:
    struct Job;
    std::unique_ptr<Job> m_job;
    std::vector<TovTexture*> m_waiting; // the next one last
};

} // namespace TovEngine
