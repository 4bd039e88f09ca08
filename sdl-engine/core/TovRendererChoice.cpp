/*
 * Picks a window's renderer with two probes: device nodes before any GL is loaded, then the GL
 * renderer string once an accelerated renderer exists. A driver named through the SDL hint
 * switches both off. The software flag is read back from the renderer SDL made, not from what was
 * requested.
 */
#include "core/TovRendererChoice.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace TovEngine {

namespace {

constexpr unsigned kGLRenderer = 0x1F01;

// The GL renderer string of the current context, or "" when none is current.
std::string currentGLRenderer() {
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time, so nothing here links against GL. glGetString needs a current
    // context, hence the second check.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString || !SDL_GL_GetCurrentContext()) return {};
    const unsigned char* text = getString(kGLRenderer);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

bool drawsThroughGL(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Comparing six characters accepts "opengl" and "opengles2" alike.
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strncmp(info.name, "opengl", 6) == 0;
}

} // namespace

bool tovGLRastersOnTheProcessor(const char* glRenderer) {
    if (!glRenderer) return false;
    std::string name(glRenderer);
    // The names searched for are lower case, so "Software Rasterizer" matches only after this.
    for (char& c : name) c = static_cast<char>(SDL_tolower(static_cast<unsigned char>(c)));
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(rasteriser) != std::string::npos) return true;
    return false;
}

bool tovGraphicsDevicePresent(const char* devFolder) {
    namespace fs = std::filesystem;
    // With an error code, a missing or unreadable folder counts as no device instead of throwing.
    std::error_code ec;
    const fs::path dev(devFolder ? devFolder : "/dev");
    for (const char* node : {"nvidia0", "nvidiactl", "dxg"})
        if (fs::exists(dev / node, ec))
            return true;
    // The constructor resets ec, so an error left by the checks above does not stop this scan.
    for (fs::directory_iterator it(dev / "dri", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // rfind from position 0 tests the prefix only: "card0" and "renderD128" match, "by-path"
        // does not.
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0)
            return true;
    }
    return false;
}

SDL_Renderer* tovCreateWindowRenderer(SDL_Window* window, Uint32 flags, bool& software, const char* devFolder) {
    software = false;
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool userNamedDriver = named && *named;
    SDL_Renderer* renderer = nullptr;
    if (!userNamedDriver && !tovGraphicsDevicePresent(devFolder)) {
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "No graphics device: using the software renderer");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        software = renderer && isSoftware(renderer);
        if (renderer)
            return renderer;
    }
    // Also reached when the software renderer failed above, so a window without a device node
    // still gets a try with the caller's flags.
    renderer = SDL_CreateRenderer(window, -1, flags);
    if (renderer && !userNamedDriver && drawsThroughGL(renderer)) {
        const std::string glRenderer = currentGLRenderer();
        if (tovGLRastersOnTheProcessor(glRenderer.c_str())) {
            SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "GL draws on the processor (%s): using the software renderer",
                        glRenderer.c_str());
            // SDL allows one renderer per window, so the GL one has to go before the next is made.
            // glRenderer is a copy and outlives the context.
            SDL_DestroyRenderer(renderer);
            // The window's image goes straight to the display, not through a GL texture.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
            if (!renderer) {
                SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Software renderer: %s; back to GL", SDL_GetError());
                renderer = SDL_CreateRenderer(window, -1, flags);
            }
        }
    }
    // Last resort after either path. If this fails too, the result is null and software is false.
    if (!renderer) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "SDL_CreateRenderer: %s; using the software renderer",
                    SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    software = renderer && isSoftware(renderer);
    return renderer;
}

} // namespace TovEngine
