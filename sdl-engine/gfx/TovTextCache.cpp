/*
 * Keeps rendered text textures by key and bounds their summed cost. add takes ownership of a
 * payload and, once the total passes the budget, evicts by the usage rates the last tick pass
 * stored. Entries stay exempt until such a pass finds them older than one period, so without tick
 * calls nothing becomes evictable and the total can stay above budget.
 */
#include "gfx/TovTextCache.h"

#include "gfx/TovTextTexture.h"

#include <SDL.h>

#include <vector>

namespace TovEngine {

namespace {
double sdlTicks() { return static_cast<double>(SDL_GetTicks()); }
} // namespace

// --- TovTextTextureCachable ---

TovTextTextureCachable::~TovTextTextureCachable() { release(); }

void TovTextTextureCachable::release() {
    delete m_texture;
    m_texture = nullptr;
}

int TovTextTextureCachable::cost() const {
    if (!m_texture) return 0;
    // Bits to KiB: 256 x 64 at 32 bits gives 64; below 1 KiB the division yields 0.
    return m_texture->getWidth() * m_texture->getHeight() * m_texture->getBitsPerPixel() / 8192;
}

// --- TovTextCache ---

TovTextCache::TovTextCache(const std::string& name, int budget, double period)
    : m_budget(budget), m_countdown(period), m_period(period), m_name(name), m_clock(&sdlTicks) {}

TovTextCache::~TovTextCache() { clear(); }

TovTextCache& TovTextCache::instance() {
    static TovTextCache cache("GlobalTextCache");
    return cache;
}

TovCachable* TovTextCache::get(const std::string& key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return nullptr;
    ++it->second.useCount;
    return it->second.payload;
}

bool TovTextCache::add(TovCachable* payload, const std::string& key) {
    // On false the caller still owns the payload.
    if (!payload || m_entries.count(key)) return false;
    Entry e;
    e.payload = payload;
    e.addedAt = m_clock();
    const int cost = payload->cost();
    e.cost = cost > 0 ? static_cast<unsigned>(cost) : 0u;
    m_entries.emplace(key, e);
    m_totalCost += e.cost;
    // The entry just added is still new, so this cannot evict it.
    if (m_totalCost > static_cast<unsigned>(m_budget)) evictIdle();
    return true;
}

void TovTextCache::removeEntry(std::map<std::string, Entry>::iterator it) {
    TovCachable* p = it->second.payload;
    // Subtracts the cost stored at add, since a released payload reports 0.
    m_totalCost -= it->second.cost;
    p->release();
    delete p;
    m_entries.erase(it);
}

void TovTextCache::evictIdle() {
    // Lowest usage rate first; keys of equal rate in key order (the map is walked in key order).
    std::map<double, std::vector<std::string>> byRate;
    // Keys are copied out because removeEntry erases from the map being walked.
    for (const auto& kv : m_entries)
        if (!kv.second.isNew) byRate[kv.second.usageRate].push_back(kv.first);
    for (const auto& rate : byRate) {
        for (const std::string& key : rate.second) {
            removeEntry(m_entries.find(key));
            if (m_totalCost <= static_cast<unsigned>(m_budget)) return;
        }
    }
}

void TovTextCache::tick(double dt) {
    if (m_countdown >= 0.0) m_countdown -= dt;
    if (m_countdown >= 0.0) return;
    const double now = m_clock();
    for (auto& kv : m_entries) {
        Entry& e = kv.second;
        e.usageRate = static_cast<double>(e.useCount) / m_period;
        // With a period of 1, an entry 0.5 s old at one pass stays new until the next.
        if (e.isNew && (now - e.addedAt) / 1000.0 > m_period) e.isNew = false;
    }
    m_countdown = m_period;
}

void TovTextCache::clear() {
    removeIf([](const TovCachable*) { return true; });
}

void TovTextCache::removeIf(const std::function<bool(const TovCachable*)>& match) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Taken first, as erasing invalidates only the erased iterator.
        auto next = std::next(it);
        if (match(it->second.payload)) removeEntry(it);
        it = next;
    }
}

const TovTextCache::Entry* TovTextCache::entry(const std::string& key) const {
    auto it = m_entries.find(key);
    return it != m_entries.end() ? &it->second : nullptr;
}

} // namespace TovEngine
