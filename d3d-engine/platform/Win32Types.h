/*
 * Declares window handles, messages and their numbers in the Win32 shape without needing the
 * Windows headers. A MSG holds exactly the four arguments of a WNDPROC, so a queued message can be
 * handed to a procedure unchanged.
 */
#pragma once
// Window values in the shape the engine's window code expects: handles,
// rectangles and message ids with their customary numbers.

#include <cstdint>

namespace Velkor {

// Left incomplete: a handle serves as an identity, and the SDL backend casts its window pointers
// to it and back.
struct NativeWindow;
using HWND = NativeWindow*;
using HINSTANCE = void*;
using HICON = void*;
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// Right and bottom are exclusive, so the width is right - left.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;

// Compare after masking wParam with 0xFFF0, as defWindowProc does.
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;
constexpr WPARAM VK_ESCAPE = 0x1B;

constexpr uint32_t WS_BORDER = 0x00800000;
// 0x10000000 + 0x00C00000 + 0x00080000 + 0x00020000; the caption part already contains WS_BORDER.
constexpr uint32_t WS_FRAMED = 0x10CA0000; // visible, caption, system menu, minimise box

} // namespace Velkor
