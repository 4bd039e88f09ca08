#pragma once
// An animation of an object seen from several directions: one frame list per
// viewing angle, written out or generated from a numbered series of image
// files; the list of the angle nearest the current one plays.

#include "TextureAnimation.h"

namespace Velkor {

struct AnimationAngle {
    std::vector<AnimationFrame> frames;
    float angle = 0;
};

class Texture2DAnimation360 : public Texture2DAnimation {
public:
    explicit Texture2DAnimation360(const XMLNode& node);
    Texture2DAnimation360(const Texture2DAnimation360& other);

    void readFromXml(const XMLNode& node) override;
    void reload() override;
    Texture2DAnimation* clone() const override;
    void setAngle(float degrees);
    float getAngle() const { return currentAngle; }

    std::vector<AnimationAngle> angles;
    float currentAngle = 0;
    int currentEntry = -1;

private:
    void readAngles(const XMLNode& node);
};

// The file of one image of a series: the pattern with the angle (taken modulo
// 360) and the file index; empty when the pattern does not take exactly two
// integers or the name would exceed 1023 characters.
std::wstring seriesFileName(const std::wstring& pattern, float angle, unsigned fileIndex);

} // namespace Velkor
