#pragma once
// The process-wide record that the socket layer was started, created through
// the engine's network hook so it exists from the engine's start to the exit.

namespace Velkor {

class RelayNetRegistry {
public:
    static RelayNetRegistry& getInstance();
    static bool exists();
    // Makes the engine create the registry while it constructs itself.
    static void installEngineHook();

    // POSIX sockets need no start-up; the flag keeps the record of the first use.
    void markStarted() { started_ = true; }
    bool isStarted() const { return started_; }

private:
    RelayNetRegistry() = default;
    bool started_ = false;
};

} // namespace Velkor
