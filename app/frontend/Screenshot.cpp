#include "frontend/Screenshot.h"

#include <string_view>

#include "platform/core/Error.h"
#include "platform/core/OutputFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace tapstop::frontend {

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = path + ": the picture has no pixels to write";
        return false;
    }
    // The window's picture is opaque: as RGB at the strongest compression its file is about a
    // sixth smaller (the README's pictures are committed).
    std::vector<std::uint8_t> rgb(rgba.size() / 4 * 3);
    for (std::size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    stbi_write_png_compression_level = 9;
    // Encoded in memory and written whole, so a failed write is seen and leaves no partial file.
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3)) {
        error = path + ": the picture cannot be encoded as PNG";
        return false;
    }
    try {
        platform::OutputFile file(path);
        file.write(png);
        file.commit();
    } catch (const platform::Error& e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace tapstop::frontend
