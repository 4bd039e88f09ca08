#pragma once
// The button dispatcher's table of both card programs: one handler per button
// name, and handlers for names that begin with a prefix (numbered rows).

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TovEngine {
class TovButton;
}

namespace app {

class KnopfTabelle {
public:
    using Handler = std::function<void(TovEngine::TovButton&)>;

    // The first handler of a name wins; later ones are listed in doppelt().
    void add(const std::string& name, Handler handler);
    // The first handler of a prefix wins.
    void addPrefix(const std::string& prefix, Handler handler);
    // The name's own handler, else that of the first prefix it begins with; none when neither.
    const Handler* find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }
    // Names registered more than once: each is a button with two meanings.
    const std::vector<std::string>& doppelt() const { return doppelteNamen; }

private:
    std::unordered_map<std::string, Handler> handlers;
    std::vector<std::pair<std::string, Handler>> prefixHandlers;
    std::vector<std::string> doppelteNamen;
};

} // namespace app
