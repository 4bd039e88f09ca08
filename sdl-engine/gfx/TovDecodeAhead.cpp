#include "gfx/TovDecodeAhead.h"

#include "gfx/TovTexture.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace TovEngine {

namespace {
constexpr uint64_t kStepMicros = 3000;
} // namespace

// One worker decodes the listed files in order and hands each surface over as it is done.
struct TovDecodeAhead::Job {
    std::vector<TovImageTexture*> textures; // drawing thread only; null once no longer wanted
    std::vector<std::vector<uint8_t>> encoded; // the worker's
    std::mutex lock;
    std::vector<std::pair<size_t, SDL_Surface*>> done;  // under lock
    std::vector<std::pair<size_t, SDL_Surface*>> ready; // taken from done, drawing thread only
    bool workerDone = false;                           // under lock
    std::atomic<bool> cancelled{false};
    std::thread worker;

    void run() {
        for (size_t i = 0; i < encoded.size() && !cancelled; ++i) {
            SDL_Surface* surface = TovImageTexture::decodeEncoded(encoded[i]);
            std::vector<uint8_t>().swap(encoded[i]);
            std::lock_guard<std::mutex> guard(lock);
            done.emplace_back(i, surface);
        }
        std::lock_guard<std::mutex> guard(lock);
        workerDone = true;
    }
    ~Job() {
        cancelled = true;
        if (worker.joinable()) worker.join();
        for (auto& d : done) SDL_FreeSurface(d.second);
        for (auto& d : ready) SDL_FreeSurface(d.second);
    }
};

TovDecodeAhead::TovDecodeAhead() = default;

TovDecodeAhead::~TovDecodeAhead() = default;

void TovDecodeAhead::start(std::vector<TovTexture*> textures) {
    clear();
    textures.erase(std::remove(textures.begin(), textures.end(), nullptr), textures.end());
    // Small ones first: most of the pictures are there soon.
    std::sort(textures.begin(), textures.end(), [](const TovTexture* a, const TovTexture* b) {
        return int64_t(a->getWidth()) * a->getHeight() > int64_t(b->getWidth()) * b->getHeight();
    });
    m_waiting = std::move(textures);
}

void TovDecodeAhead::clear() {
    m_waiting.clear();
    if (m_job) {
        m_job->cancelled = true;
        std::fill(m_job->textures.begin(), m_job->textures.end(), nullptr);
    }
}

bool TovDecodeAhead::pending() const { return m_job || !m_waiting.empty(); }

void TovDecodeAhead::step() {
    if (!m_job && !m_waiting.empty()) {
        // The files are read here (the archive is this thread's), decoded on the worker.
        auto job = std::make_unique<Job>();
        for (auto it = m_waiting.rbegin(); it != m_waiting.rend(); ++it) {
            TovTexture* next = *it;
            if (next->isDecoded()) continue;
            auto* image = dynamic_cast<TovImageTexture*>(next);
            std::vector<uint8_t> bytes;
            if (image && image->readEncoded(bytes)) {
                job->textures.push_back(image);
                job->encoded.push_back(std::move(bytes));
            } else {
                next->createAndDecode(); // a drawing target or a missing file: as a draw would
            }
        }
        m_waiting.clear();
        if (job->textures.empty()) return;
        Job* raw = job.get();
        job->worker = std::thread([raw] { raw->run(); });
        m_job = std::move(job);
        return;
    }
    if (!m_job) return;
    bool workerDone = false;
    {
        std::lock_guard<std::mutex> guard(m_job->lock);
        m_job->ready.insert(m_job->ready.end(), m_job->done.begin(), m_job->done.end());
        m_job->done.clear();
        workerDone = m_job->workerDone;
    }
    // Making a texture costs a copy of its pixels: a few milliseconds' worth a frame.
    const uint64_t start = SDL_GetPerformanceCounter();
    const uint64_t budget = SDL_GetPerformanceFrequency() * kStepMicros / 1000000;
    size_t taken = 0;
    while (taken < m_job->ready.size()) {
        const auto [index, surface] = m_job->ready[taken++];
        if (TovImageTexture* texture = m_job->textures[index])
            texture->adoptDecoded(surface);
        else
            SDL_FreeSurface(surface);
        if (SDL_GetPerformanceCounter() - start >= budget) break;
    }
    m_job->ready.erase(m_job->ready.begin(), m_job->ready.begin() + std::ptrdiff_t(taken));
    if (workerDone && m_job->ready.empty())
        m_job.reset();
}

} // namespace TovEngine
