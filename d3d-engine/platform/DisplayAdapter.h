#pragma once
// The display the device runs on: its modes per format, the desktop size and
// the area a maximised window may take. SDL is the real one; tests use the fake.

#include "D3DTypes.h"

#include <memory>
#include <vector>

namespace Velkor::platform {

class DisplayAdapter {
public:
    virtual ~DisplayAdapter() = default;
    virtual std::vector<D3DDISPLAYMODE> modes(D3DFORMAT format) = 0;
    virtual void desktopSize(uint32_t& width, uint32_t& height) = 0;
    virtual void workArea(int& width, int& height) = 0;
};

DisplayAdapter& displayAdapter();
void setDisplayAdapter(std::unique_ptr<DisplayAdapter> adapter); // null restores SDL's

class FakeDisplayAdapter : public DisplayAdapter {
public:
    std::vector<D3DDISPLAYMODE> modes(D3DFORMAT format) override {
        std::vector<D3DDISPLAYMODE> out;
        for (const D3DDISPLAYMODE& m : allModes)
            if (m.Format == format) out.push_back(m);
        return out;
    }
    void desktopSize(uint32_t& width, uint32_t& height) override {
        width = desktopWidth;
        height = desktopHeight;
    }
    void workArea(int& width, int& height) override {
        width = workWidth;
        height = workHeight;
    }
    std::vector<D3DDISPLAYMODE> allModes;
    uint32_t desktopWidth = 1920, desktopHeight = 1080;
    int workWidth = 1920, workHeight = 1040;
};

} // namespace Velkor::platform
