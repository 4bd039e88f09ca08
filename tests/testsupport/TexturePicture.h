#pragma once
// A Rommé engine texture's own picture, as the engine decoded it from the
// archive (its part of an atlas where it is one), for pixel checks.
#include "ScreenPicture.h"
#include "Texture.h"

#include <algorithm>

namespace TovTest {

inline ScreenPicture texturePicture(Velkor::Texture2D* texture) {
    ScreenPicture picture;
    if (!texture) return picture;
    if (texture->suspended) {
        texture->suspended = false;
        texture->resume();
    }
    const auto area = texture->getRect();
    picture.width = static_cast<int>(area.right - area.left);
    picture.height = static_cast<int>(area.bottom - area.top);
    if (picture.width <= 0 || picture.height <= 0) return ScreenPicture();
    picture.argb.resize(static_cast<size_t>(picture.width) * picture.height);
    const auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            float rgba[4] = {0, 0, 0, 0};
            texture->readTexel(rgba, static_cast<unsigned>(area.left + x), static_cast<unsigned>(area.top + y));
            picture.argb[static_cast<size_t>(y) * picture.width + x] =
                byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
        }
    return picture;
}

} // namespace TovTest
