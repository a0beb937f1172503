// PNG writing and image reading through stb.
#include "platform/render/bitmap.h"

#include <fmt/format.h>

#include "platform/core/files.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>

// Coordinates outside the picture give black instead of indexing past the buffer.
Color Bitmap::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Black();
    // Rows are packed without padding, four bytes a pixel: with width 10, pixel (3, 2) starts at
    // byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool WritePng(const Bitmap& image, const std::string& path, std::string& error) {
    // stb is given no buffer length, so a buffer shorter than the dimensions claim must be refused
    // here or it would be read past its end.
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        error = path + ": no picture to write";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent folder to create; a folder that already exists leaves `ec`
    // clear.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = path + ": cannot create the folder: " + ec.message();
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        error = path + ": cannot write the PNG";
        return false;
    }
    return true;
}

// `out` is touched only once decoding has succeeded, so a failed read leaves the caller's picture
// as it was.
bool ReadImage(const std::string& path, Bitmap& out, std::string& error) {
    std::string why;
    auto bytes = ReadFileLimited(path, 64u << 20, &why);
    if (!bytes) {
        error = path + ": cannot read the picture: " + why;
        return false;
    }
    int w = 0, h = 0, n = 0;
    // A small file can still claim a huge picture: the header is checked before decoding.
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes->data());
    const int size = static_cast<int>(bytes->size());
    // The 64-bit product cannot wrap: 8192x8192 is exactly the limit and passes, 8193x8192 is
    // refused. An unreadable header falls through to the decoder, which supplies the reason.
    if (stbi_info_from_memory(data, size, &w, &h, &n) && int64_t{w} * h > (int64_t{1} << 26)) {
        error = fmt::format("{}: a picture of {}x{} pixels is too large", path, w, h);
        return false;
    }
    // Forces four channels whatever the file holds; `n` still reports the file's own count, so the
    // sizes below use 4.
    stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &n, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = path + ": cannot read the picture: " + (why ? why : "unknown format");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * h * 4);
    std::memcpy(out.rgba.data(), pixels, out.rgba.size());
    stbi_image_free(pixels);
    return true;
}
