#pragma once
// Text widget: the current-language text of a key, or a literal text.

#include "gui/TovWindow.h"

namespace TovEngine {

struct TovFontRecord;

class TovLabel : public TovWindow {
public:
    TovLabel(const std::string& name, const std::string& key);
    ~TovLabel() override;

    void drawLayers(TovRenderContext& ctx, const TovRect& r, const TovColor& colour, double opacity) override;
    bool drawsOwnPicture() const override { return !key.empty() || !text.empty() || TovWindow::drawsOwnPicture(); }

    void setUseLiteralText(bool use) { useLiteralText = use; }
    bool usesLiteralText() const { return useLiteralText; }
    // Stores the literal text, cut to maxLength - 1 characters (code points) when a limit is set.
    void setText(const std::string& text);
    std::string getText() const { return text; }
    void setKey(const std::string& k) { key = k; }
    const std::string& getKey() const { return key; }
    TovFontRecord*& fontRef() { return font; }

    // Lays the text out without drawing; returns the bounds in logical pixels.
    TovRect measureText(const TovRect& rootRect, TovRenderContext& ctx);
    // The text's bounds in the parent's fractions.
    TovRect textRect(const TovRect& rootRect, TovRenderContext& ctx);
    // The string drawText gets: literal or localised text, cut to the limit.
    std::string displayString(const TovRenderContext& ctx) const;

    // Shrink-only labels of one row (column headings) keep one text size: each draws
    // at the smallest scale any of them needs to fit. Every member lists the others.
    static void shareTextScale(const std::vector<TovLabel*>& row);
    // The scale (at most 1) at which this label's text fits its rectangle r.
    double fitScale(TovRenderContext& ctx, const TovRect& r);

    std::string key;
    bool useLiteralText = false;
    std::string text;
    TovRect textBounds{0.f, 0.f, 0.f, 0.f};
    TovFontRecord* font = nullptr;
    int32_t flags = 0;
    int32_t outline = 0;
    int32_t style = 0;
    bool fitToRect = false;
    bool keepTextAspect = true;
    bool shrinkOnly = false;
    bool nativeResolution = true;
    int32_t maxLength = -1;
    double angle = 0.0;
    TovPoint centre{0.0, 0.0};
    std::vector<TovLabel*> sameScaleAs;

private:
    // What fitScale measured last and what decided it: a still screen draws on
    // with it instead of laying its text out again every frame.
    struct FitMeasure {
        std::string text;
        const TovFontRecord* font = nullptr;
        const void* factory = nullptr;
        TovRect rect{0.f, 0.f, 0.f, 0.f};
        int windowWidth = 0, windowHeight = 0, logicalWidth = 0, logicalHeight = 0;
        int32_t flags = 0, style = 0, outline = 0;
        bool nativeResolution = true;
        bool operator==(const FitMeasure&) const = default;
    };
    FitMeasure lastFit;
    double lastFitScale = 1.0;
    TovRect lastFitBounds{0.f, 0.f, 0.f, 0.f};
    bool lastFitKept = false;

    void drawText(TovRenderContext& ctx, const TovRect& r, const TovColor& col, double op, bool fit, bool shrink,
                  double layoutScale = 1.0);
    // A wrapped text drawn smaller than its font wraps where that size needs it: laid out
    // in its rectangle enlarged by the returned factor (1 when it fits as it is).
    double wrapLayoutScale(TovRenderContext& ctx, const TovRect& r);
};

} // namespace TovEngine
