/*
 * Input helpers return what the engine answers, so a test can compare it directly. LookAtCamera
 * keeps an eye and a target point and derives its matrices from them whenever the eye moves.
 */
#pragma once
// What the scene tests share: markup from text, lines entered at the engine's
// console, completions through its hub, and a look-at camera of our
// own (the engine has no camera type) registered through the manager.

#include "Camera.h"
#include "ConsoleCommand.h"
#include "EngineConsole.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

namespace SceneTest {

inline Velkor::XMLNode parse(const std::wstring& text) {
    Velkor::XMLNode node;
    // The 1 says that the argument is markup, not a path. EXPECT records a failure and still
    // returns the node, so the calling test runs on.
    EXPECT_TRUE(Velkor::loadXMLNode(node, text, 1)) << std::string(text.begin(), text.end());
    return node;
}

inline std::wstring typed(const std::wstring& line) { return TestSupport::enteredAtConsole(line); }

inline std::vector<std::wstring> completions(const std::wstring& line) {
    Velkor::TypedConsoleCommand command(line);
    std::vector<std::wstring> out;
    Velkor::ConsoleCommandHub::instance().requestCompletion(command, out);
    return out;
}

class LookAtCamera : public Velkor::Camera {
public:
    LookAtCamera(const std::wstring& name, const Velkor::D3DXVECTOR3& eye, const Velkor::D3DXVECTOR3& at)
        : Camera(name), eye_(eye), at_(at) {
        rebuild();
    }
    Velkor::D3DXVECTOR3* getPosition(Velkor::D3DXVECTOR3* out) const override {
        *out = eye_;
        return out;
    }
    // Hands out the view matrix itself, not its inverse.
    Velkor::D3DXMATRIX* getCameraMatrix(Velkor::D3DXMATRIX* out) const override {
        *out = getView();
        return out;
    }
    void setEyePosition(const Velkor::D3DXVECTOR3& eye) override {
        eye_ = eye;
        rebuild();
    }
    Velkor::D3DXVECTOR3* getEyePosition(Velkor::D3DXVECTOR3* out) const override { return getPosition(out); }
    void writeToXml(Velkor::XMLNode& node) override {
        NamedObject::writeToXml(node);
        node.addAttribute(new Velkor::XMLAttribute(L"X", eye_.x));
    }

private:
    // Has to run after each change of eye_, or the base class keeps the old matrices. The eye must
    // differ from the target and not lie straight above or below it, since the up vector would
    // then give no sideways axis.
    void rebuild() {
        const Velkor::D3DXVECTOR3 up(0, 1, 0);
        Velkor::D3DXMATRIX view, projection;
        Velkor::D3DXMatrixLookAtLH(&view, &eye_, &at_, &up);
        // The angle is 90 degrees at aspect 1, so a point 10 ahead and 10 up lies on the upper
        // edge. Depth runs from 1 to 100.
        Velkor::D3DXMatrixPerspectiveFovLH(&projection, 1.5707963f, 1.0f, 1.0f, 100.0f);
        setMatrices(view, projection);
    }
    Velkor::D3DXVECTOR3 eye_, at_;
};

} // namespace SceneTest
