#pragma once
// Textures of rendered texts kept under their full description key, bounded by a budget
// of cost units (KiB of 32-bit pixels); idle entries older than one period are evicted.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace TovEngine {

class TovTextTexture;

class TovCachable {
public:
    virtual ~TovCachable() = default;
    virtual void release() = 0;
    virtual int cost() const = 0;
};

class TovTextTextureCachable : public TovCachable {
public:
    explicit TovTextTextureCachable(TovTextTexture* texture) : m_texture(texture) {}
    ~TovTextTextureCachable() override;
    void release() override;
    int cost() const override;
    TovTextTexture* getTexture() const { return m_texture; }

private:
    TovTextTexture* m_texture = nullptr; // owned
};

class TovTextCache {
public:
    struct Entry {
        TovCachable* payload = nullptr; // owned
        uint64_t useCount = 0;
        double usageRate = 0.0;
        double addedAt = 0.0; // milliseconds
        bool isNew = true;
        unsigned cost = 0; // as counted into the total
    };

    explicit TovTextCache(const std::string& name = std::string(), int budget = 20000, double period = 1.0);
    ~TovTextCache();
    TovTextCache(const TovTextCache&) = delete;
    TovTextCache& operator=(const TovTextCache&) = delete;

    // The program's "GlobalTextCache", made on first use.
    static TovTextCache& instance();

    bool contains(const std::string& key) const { return m_entries.count(key) != 0; }
    // Counts a use; null for a missing key.
    TovCachable* get(const std::string& key);
    // Takes the payload unless the key is present (then nothing happens and false is returned).
    bool add(TovCachable* payload, const std::string& key);
    void evictIdle();
    // Once per frame with the frame time in seconds.
    void tick(double dt);
    // Drops every entry (the renderer the textures belong to is going away).
    void clear();
    // Drops the entries whose payload matches.
    void removeIf(const std::function<bool(const TovCachable*)>& match);

    int budget() const { return m_budget; }
    void setBudget(int budget) { m_budget = budget; }
    unsigned totalCost() const { return m_totalCost; }
    size_t size() const { return m_entries.size(); }
    const Entry* entry(const std::string& key) const;
    const std::string& name() const { return m_name; }

    // Time source in milliseconds (SDL_GetTicks by default); tests replace it.
    using Clock = double (*)();
    void setClock(Clock clock) { m_clock = clock; }

private:
    void removeEntry(std::map<std::string, Entry>::iterator it);

    int m_budget;
    unsigned m_totalCost = 0;
    std::map<std::string, Entry> m_entries;
    double m_countdown;
    double m_period;
    std::string m_name;
    Clock m_clock;
};

} // namespace TovEngine
