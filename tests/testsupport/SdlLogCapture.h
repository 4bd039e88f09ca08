#pragma once
// Collects what the program logs through SDL while it lives, and puts the
// previous log output back afterwards.

#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

class SdlLogCapture {
public:
    // With a priority, the application category logs from that priority on
    // while captured (its previous priority comes back afterwards).
    explicit SdlLogCapture(SDL_LogPriority applicationPriority = SDL_NUM_LOG_PRIORITIES) {
        SDL_LogGetOutputFunction(&previousFunction_, &previousData_);
        previousPriority_ = SDL_LogGetPriority(SDL_LOG_CATEGORY_APPLICATION);
        if (applicationPriority != SDL_NUM_LOG_PRIORITIES)
            SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, applicationPriority);
        SDL_LogSetOutputFunction(
            [](void* self, int, SDL_LogPriority, const char* message) {
                auto* capture = static_cast<SdlLogCapture*>(self);
                std::lock_guard<std::mutex> lock(capture->mutex_);
                capture->lines_.emplace_back(message);
            },
            this);
    }
    ~SdlLogCapture() {
        SDL_LogSetOutputFunction(previousFunction_, previousData_);
        SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, previousPriority_);
    }
    SdlLogCapture(const SdlLogCapture&) = delete;
    SdlLogCapture& operator=(const SdlLogCapture&) = delete;

    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Every line, each ended by a newline.
    std::string text() {
        std::string all;
        for (const std::string& line : lines()) all += line + '\n';
        return all;
    }
    int linesContaining(const std::string& part) {
        int count = 0;
        for (const std::string& line : lines()) count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    SDL_LogOutputFunction previousFunction_ = nullptr;
    void* previousData_ = nullptr;
    SDL_LogPriority previousPriority_ = SDL_LOG_PRIORITY_INFO;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};
