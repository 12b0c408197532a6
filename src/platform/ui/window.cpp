/*
 * Shows a view in a desktop window through SDL. A repeating timer drives everything: each tick
 * first empties SDL's event queue, then renders the view and copies the picture to the window.
 * Clicks, wheel steps and new sizes go to the view, and changes of focus or minimizing go to the
 * application as lifecycle events. A request to close only posts the owner's callback; the window
 * itself goes when its owner destroys it.
 */
#include <SDL.h>

#include <cmath>
#include <stdexcept>
#include <string_view>

#include "platform/dispatch/timer.h"
#include "platform/system/library_messages.h"
#include "zentrova_sdk/application.h"
#include "zentrova_sdk/view.h"

namespace ZentrovaSDK {
namespace {

using namespace std::chrono_literals;

constexpr MainLoop::Duration kRefreshInterval = 1'000'000'000ns / 60;
constexpr double kPinchPerWheelStep = 1.1;

class VideoSubsystem {
public:
    VideoSubsystem() {
        // Otherwise SDL turns SIGINT and SIGTERM into quit events, which Handle() ignores. The
        // hint has to be set before the subsystem starts.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        NSZentrova::platform::QuietWayland();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
    }
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    // SDL counts the starts of a subsystem, so with several windows the video stays up until the
    // last one is gone.
    ~VideoSubsystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

}  // namespace

class Window::Impl {
public:
    Impl(const std::string& title, View& view, std::function<void()> onClose)
        : view_(view), onClose_(std::move(onClose)) {
        // Without a display SDL falls back to a window that nobody could see or close.
        if (std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen")
            throw std::runtime_error("no display (DISPLAY or WAYLAND_DISPLAY) to show it on");
        window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       static_cast<int>(view.size().width), static_cast<int>(view.size().height),
                                       SDL_WINDOW_RESIZABLE));
        if (!window_) throw std::runtime_error(SDL_GetError());
        refresh_.Start(kRefreshInterval, [this] {
            for (SDL_Event event; SDL_PollEvent(&event) != 0;) Handle(event);
            Present();
        });
    }

private:
    void Handle(const SDL_Event& event) {
        if (event.type == SDL_WINDOWEVENT) {
            Handle(event.window);
        } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
            view_.tap({static_cast<double>(event.button.x), static_cast<double>(event.button.y)});
        } else if (event.type == SDL_MOUSEWHEEL) {
            view_.pinch(View::PinchPhase::kBegan, 1);
            // Each wheel event is a whole pinch of its own: two steps up scale by 1.1 * 1.1 =
            // 1.21, one step down by about 0.91.
            view_.pinch(View::PinchPhase::kChanged, std::pow(kPinchPerWheelStep, event.wheel.y));
            view_.pinch(View::PinchPhase::kEnded, 1);
        }
    }

    void Handle(const SDL_WindowEvent& event) {
        switch (event.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                view_.setSize({static_cast<double>(event.data1), static_cast<double>(event.data2)});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST: Application::notify(Application::Event::kWillResignActive); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: Application::notify(Application::Event::kDidBecomeActive); break;
            case SDL_WINDOWEVENT_MINIMIZED: Application::notify(Application::Event::kDidEnterBackground); break;
            case SDL_WINDOWEVENT_RESTORED: Application::notify(Application::Event::kWillEnterForeground); break;
            case SDL_WINDOWEVENT_CLOSE:
                if (onClose_) MainLoop::post(onClose_);  // later, so that it may destroy this window
                break;
            default: break;
        }
    }

    void Present() {
        const Bitmap picture = view_.render();
        // Asked for on every frame, because SDL invalidates the surface when the window is
        // resized.
        SDL_Surface* screen = SDL_GetWindowSurface(window_.get());
        if (!screen || picture.isEmpty()) return;
        // Picture and window can differ in size, so only the part that both have is copied; more
        // would run past the end of one of the buffers.
        SDL_ConvertPixels(std::min(picture.width(), screen->w), std::min(picture.height(), screen->h),
                          SDL_PIXELFORMAT_BGRA32, picture.pixels().data(), static_cast<int>(picture.bytesPerRow()),
                          screen->format->format, screen->pixels, screen->pitch);
        SDL_UpdateWindowSurface(window_.get());
    }

    View& view_;
    std::function<void()> onClose_;
    // Order matters here. The video starts before the constructor's body asks for the driver, and
    // on destruction the timer goes first, then the window, and the video last.
    VideoSubsystem video_;
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window_{nullptr, SDL_DestroyWindow};
    NSZentrova::platform::RepeatingTimer refresh_;
};

Window::Window(const std::string& title, View& view, std::function<void()> onClose)
    : impl_(std::make_unique<Impl>(title, view, std::move(onClose))) {}

// Defined here, where Impl is complete, because the unique_ptr has to delete it.
Window::~Window() = default;

}  // namespace ZentrovaSDK
