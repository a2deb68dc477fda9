#include "frontend/SdlVideo.h"

#include <SDL.h>

namespace tapstop::frontend {

std::unique_ptr<SdlVideo> SdlVideo::start(std::string& error) {
    // Touches arrive as fingers; mouse events made up from them would press twice. Set before
    // the video starts, as the video reads it then.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<SdlVideo>(new SdlVideo());
}

SdlVideo::~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace tapstop::frontend
