#include "gfx/TovDecodeAhead.h"

#include "gfx/TovTexture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace TovEngine {

namespace {
// Reading and making textures each get this much of a frame; at least one file or picture
// is handled per step so that a slow machine still gets through the list.
constexpr uint64_t kStepMicros = 3000;
// Reading also stops after this many files or bytes: the time is only checked between files,
// and a frame that touches fresh memory can take far longer than its clock says beforehand.
constexpr size_t kStepReadFiles = 4;
constexpr uint64_t kStepReadBytes = 1u << 20;

uint64_t budgetTicks() { return SDL_GetPerformanceFrequency() * kStepMicros / 1000000; }
} // namespace

// The drawing thread hands over files as it reads them; one worker decodes them in order and
// hands each surface back as it is done.
struct TovDecodeAhead::Job {
    std::vector<Wanted> toRead;             // drawing thread only; the next one last
    std::vector<TovImageTexture*> textures; // drawing thread only; null once no longer wanted
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::pair<size_t, std::vector<uint8_t>>> encoded; // under lock
    bool allRead = false;                                        // under lock
    std::vector<std::pair<size_t, SDL_Surface*>> done;           // under lock
    bool workerDone = false;                                     // under lock
    std::vector<std::pair<size_t, SDL_Surface*>> ready;          // taken from done, drawing thread only
    std::atomic<bool> cancelled{false};
    std::thread worker;

    void run() {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return cancelled || allRead || !encoded.empty(); });
            if (cancelled || encoded.empty())
                break;
            auto [index, bytes] = std::move(encoded.front());
            encoded.pop_front();
            guard.unlock();
            SDL_Surface* surface = TovImageTexture::decodeEncoded(bytes);
            std::vector<uint8_t>().swap(bytes);
            guard.lock();
            done.emplace_back(index, surface);
        }
        workerDone = true;
    }
    void hand(size_t index, std::vector<uint8_t> bytes) {
        {
            std::lock_guard<std::mutex> guard(lock);
            encoded.emplace_back(index, std::move(bytes));
        }
        wake.notify_one();
    }
    void closeInput() {
        {
            std::lock_guard<std::mutex> guard(lock);
            allRead = true;
        }
        wake.notify_one();
    }
    void cancel() {
        {
            std::lock_guard<std::mutex> guard(lock);
            cancelled = true;
        }
        wake.notify_one();
    }
    ~Job() {
        cancel();
        if (worker.joinable()) worker.join();
        for (auto& d : done) SDL_FreeSurface(d.second);
        for (auto& d : ready) SDL_FreeSurface(d.second);
    }
};

TovDecodeAhead::TovDecodeAhead() = default;

TovDecodeAhead::~TovDecodeAhead() = default;

void TovDecodeAhead::start(std::vector<TovTexture*> textures) {
    std::vector<Wanted> wanted;
    wanted.reserve(textures.size());
    for (TovTexture* t : textures) wanted.push_back({t, nullptr});
    start(std::move(wanted));
}

void TovDecodeAhead::start(std::vector<Wanted> wanted) {
    clear();
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(), [](const Wanted& w) { return !w.texture; }),
                 wanted.end());
    // Small ones first: most of the pictures are there soon.
    std::stable_sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) {
        return int64_t(a.texture->getWidth()) * a.texture->getHeight() >
               int64_t(b.texture->getWidth()) * b.texture->getHeight();
    });
    m_waiting = std::move(wanted);
}

void TovDecodeAhead::clear() {
    m_waiting.clear();
    if (m_job) {
        m_job->toRead.clear();
        m_job->cancel();
        std::fill(m_job->textures.begin(), m_job->textures.end(), nullptr);
    }
}

bool TovDecodeAhead::pending() const { return m_job || !m_waiting.empty(); }

void TovDecodeAhead::step() {
    if (!m_job && !m_waiting.empty()) {
        m_job = std::make_unique<Job>();
        m_job->toRead = std::move(m_waiting);
        m_waiting.clear();
        Job* raw = m_job.get();
        m_job->worker = std::thread([raw] { raw->run(); });
    }
    if (!m_job)
        return;
    readSome();
    takeFinished();
}

void TovDecodeAhead::readSome() {
    Job& job = *m_job;
    if (job.toRead.empty())
        return;
    // The files are read here (the archive is this thread's), a few a frame.
    const uint64_t start = SDL_GetPerformanceCounter();
    const uint64_t budget = budgetTicks();
    size_t files = 0, handled = 0;
    uint64_t bytesRead = 0;
    while (!job.toRead.empty()) {
        const Wanted wanted = job.toRead.back();
        job.toRead.pop_back();
        TovTexture* next = wanted.texture;
        if (next->isDecoded())
            continue;
        auto* image = dynamic_cast<TovImageTexture*>(next);
        auto* twin = dynamic_cast<const TovImageTexture*>(wanted.twin);
        std::vector<uint8_t> bytes;
        if (image && image->readEncoded(bytes)) {
            ++files;
            bytesRead += bytes.size();
            // A twin of the same size is read to compare.
            const bool compared = twin && twin->isDecoded() && twin->encodedSize() == bytes.size();
            if (compared) {
                ++files;
                bytesRead += bytes.size();
            }
            if (compared && image->shareDecodedFrom(*twin, &bytes)) {
                ++m_readCounts.shared;
            } else {
                job.textures.push_back(image);
                job.hand(job.textures.size() - 1, std::move(bytes));
            }
        } else {
            next->createAndDecode(); // a drawing target or a missing file: as a draw would
        }
        if (++handled >= kStepReadFiles || bytesRead >= kStepReadBytes ||
            SDL_GetPerformanceCounter() - start >= budget)
            break;
    }
    if (job.toRead.empty())
        job.closeInput();
    m_readCounts.files += files;
    m_readCounts.bytes += bytesRead;
    m_readCounts.mostFilesInOneStep = std::max(m_readCounts.mostFilesInOneStep, files);
    m_readCounts.mostBytesInOneStep = std::max(m_readCounts.mostBytesInOneStep, bytesRead);
}

void TovDecodeAhead::takeFinished() {
    Job& job = *m_job;
    bool workerDone = false;
    {
        std::lock_guard<std::mutex> guard(job.lock);
        job.ready.insert(job.ready.end(), job.done.begin(), job.done.end());
        job.done.clear();
        workerDone = job.workerDone;
    }
    // Making a texture costs a copy of its pixels: a few milliseconds' worth a frame.
    const uint64_t start = SDL_GetPerformanceCounter();
    const uint64_t budget = budgetTicks();
    size_t taken = 0;
    while (taken < job.ready.size()) {
        const auto [index, surface] = job.ready[taken++];
        if (TovImageTexture* texture = job.textures[index])
            texture->adoptDecoded(surface);
        else
            SDL_FreeSurface(surface);
        if (SDL_GetPerformanceCounter() - start >= budget)
            break;
    }
    job.ready.erase(job.ready.begin(), job.ready.begin() + std::ptrdiff_t(taken));
    if (workerDone && job.ready.empty())
        m_job.reset();
}

} // namespace TovEngine
