// Spline markup (control points, slots, averaging, groups) and shape text
// from arbitrary bytes: built, evaluated, measured and searched; nothing may
// crash, hang or grow without bound.
#include "Logger.h"
#include "Spline.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velkor::Logger::instance().setQuiet(true);
    if (size > 1 << 14) return 0;
    const std::wstring text = Velkor::decodeMarkupBytes(reinterpret_cast<const char*>(data), size);

    // The bytes as shape text, once into fresh points and once onto existing ones.
    Velkor::ShapeImportSettings settings;
    settings.useShape = size > 0 && (data[0] & 1);
    settings.interpolatedToo = size > 0 && (data[0] & 2);
    settings.shapeName = L"Kerb";
    std::vector<Velkor::SplinePoint> fresh;
    Velkor::importShapeText(text, settings, nullptr, fresh);
    std::vector<Velkor::SplinePoint> existing(3);
    Velkor::importShapeText(text, settings, nullptr, existing);

    Velkor::XMLNode root;
    if (!Velkor::loadXMLNode(root, text, 1)) return 0;
    Velkor::Spline spline(root);
    const float count = static_cast<float>(spline.getControlPoints().size());
    for (float t : {-1.5f, 0.0f, 0.5f, count * 0.5f, count - 0.25f, count + 2.0f, 1e30f, -1e30f})
        (void)spline.evaluateAt(t);
    const float length = spline.getLength();
    for (float d : {-length, 0.0f, length * 0.3f, length + 1.0f, 1e30f}) (void)spline.distanceToParam(d);
    (void)spline.paramToDistance(count * 0.5f);
    float param = 0, distance = 0;
    const float step = count > 64 ? count / 64 : 0.25f;
    spline.nearestPoint(1.0f, 2.0f, param, distance, step);
    spline.reload();
    return 0;
}
