/*
 * Maps button names to handlers: add and addPrefix fill the table, find looks up an exact name
 * before it tries the prefixes in the order they were added.
 */
#include "app/KnopfTabelle.h"

namespace app {

void KnopfTabelle::add(const std::string& name, Handler handler) {
    if (!handler)
        return;
    if (!handlers.emplace(name, std::move(handler)).second)
        doppelteNamen.push_back(name);
}

void KnopfTabelle::addPrefix(const std::string& prefix, Handler handler) {
    for (auto& p : prefixHandlers)
        if (p.first == prefix)
            return;
    if (handler)
        prefixHandlers.emplace_back(prefix, std::move(handler));
}

const KnopfTabelle::Handler* KnopfTabelle::find(const std::string& name) const {
    auto exact = handlers.find(name);
    if (exact != handlers.end())
        return &exact->second;
    // An earlier "row" hides a later "row1", so the longer prefix must be registered first.
    for (auto& p : prefixHandlers)
        if (name.compare(0, p.first.size(), p.first) == 0)
            return &p.second;
    return nullptr;
}

} // namespace app
