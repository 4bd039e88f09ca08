#pragma once
// A resizable border: nine built-in part windows (four edges, four corners,
// the fill) placed by relative and pixel margins and drawn by the frame.

#include "GUIWindow.h"

namespace Velkor {

class GUIFrame : public GUIWindow {
public:
    enum Part { TOP, BOTTOM, RIGHT, LEFT, TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT, FILL, PART_COUNT };

    explicit GUIFrame(const XMLNode& node);
    explicit GUIFrame(const std::wstring& name);
    GUIFrame(const GUIFrame& other);

    GUIWindow* clone() const override { return new GUIFrame(*this); }
    void setUserId(const std::wstring& id) override;
    void drawShape() override;
    void drawSelf() override;
    void removeAllChildren() override;
    void copyFromTemplate(const GUIWindow& source, int32_t parts) override;
    bool shouldDrawChild(size_t index, GUIWindow* child) override;

    GUIWindow* getPart(Part part) const { return parts_[part]; }
    // Left, top, right, bottom.
    const float* relativeMargins() const { return relative_; }
    const float* pixelMargins() const { return pixels_; }
    // Writes the nine placements from the margins.
    void placeParts();

private:
    void createParts();
    void attachPart(GUIWindow* part);

    GUIWindow* parts_[PART_COUNT] = {};
    float relative_[4] = {0, 0, 0, 0};
    float pixels_[4] = {20, 20, 20, 20};
};

}  // namespace Velkor
