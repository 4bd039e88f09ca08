#pragma once
// The program's TrueType fonts by name, opened from the archive and scaled to the screen.

#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace TovEngine {

class TovFileSystem;

struct TovFontRecord {
    std::string name;
    std::string path;
    int pixelSize = 0;
    TTF_Font* font = nullptr; // owned by the manager
};

class TovFontManager {
public:
    // Diagonal of the 1024 x 600 screen fonts are authored for.
    static constexpr int kReferenceDiagonal = 1186;

    explicit TovFontManager(TovFileSystem* fileSystem);
    ~TovFontManager();
    TovFontManager(const TovFontManager&) = delete;
    TovFontManager& operator=(const TovFontManager&) = delete;

    // First registration of a name wins; the file comes from the archive only.
    // The two trailing arguments of the Skat program's callers are accepted and unused.
    void loadFont(const std::string& name, const std::string& path, int size, int screenDiagonal,
                  int unused1 = 0, int unused2 = 0);
    TovFontRecord* findFont(const std::string& name);
    // The record of the name, inserted empty when unknown.
    TovFontRecord& fontSlot(const std::string& name);
    size_t fontCount() const { return m_fonts.size(); }

    static int scaledPixelSize(int size, int screenDiagonal);

private:
    TovFileSystem* m_fileSystem = nullptr;
    std::unordered_map<std::string, TovFontRecord> m_fonts; // node-based: record addresses stay valid
};

} // namespace TovEngine
