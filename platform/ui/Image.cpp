/*
 * Wraps one cairo ARGB32 image surface with a scale of pixels per point, and loads, draws, samples
 * and encodes it. Loading runs named, which resolves a bundle path and caches per path under a
 * mutex, then fromFile, which reads through the sandbox within a byte budget, then fromPngData,
 * which checks the header and size limit before decodePng fills a surface that adopt validates.
 * drawInRect paints the whole surface or nine slices sized by capInsets, through splitAxis and
 * paintSlice; drawTiled repeats it. resizableImage shares the same surface by reference, so both
 * images read the same pixels.
 */
#include "platform/ui/Image.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace ui {

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A surface usable as an image: ARGB32, no error. Takes ownership either way.
cairo_surface_t* checked(cairo_surface_t* surface) {
    // A null surface passes through as null.
    if (!surface) return nullptr;
    // A failed or non-image surface is destroyed here, since every later accessor reads it through
    // the image-surface calls.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) return surface;
    // RGB24 and others are drawn onto an ARGB32 copy.
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The caller gets only the copy; the original is released once painted.
    cairo_surface_destroy(surface);
    return copy;
}

// Decodes a PNG straight into the pixels of a new ARGB32 surface: one pass, no second surface to
// convert into. Every PNG colour type arrives as 8-bit blue, green, red, alpha in memory order,
// which is ARGB32 on a little-endian machine once the colours are multiplied by their alpha.
cairo_surface_t* decodePng(const std::string& bytes) {
    static_assert(std::endian::native == std::endian::little, "ARGB32 is read as BGRA bytes");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Parses only the header; any input libpng rejects yields null before a surface exists.
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return nullptr;
    // Recorded before the format field is overwritten, because that field then becomes the
    // requested output layout.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_BGRA;
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(png.width), static_cast<int>(png.height));
    // Creation can fail for sizes cairo refuses; libpng's state is freed here because finish_read
    // will not run.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        png_image_free(&png);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Flushed before writing straight into the pixel memory, and marked dirty after, so cairo sees
    // the new pixels.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Passing cairo's stride lets each row land where cairo expects it, including any row padding.
    if (!png_image_finish_read(&png, nullptr, data, stride, nullptr)) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Without an alpha channel every pixel is opaque and already premultiplied.
    if (alpha) {
        for (uint32_t y = 0; y < png.height; ++y) {
            unsigned char* px = data + static_cast<size_t>(y) * static_cast<size_t>(stride);
            for (uint32_t x = 0; x < png.width; ++x, px += 4) {
                const unsigned a = px[3];
                // Opaque pixels need no multiplication.
                if (a == 255) continue;
                for (int c = 0; c < 3; ++c) {
                    // A rounded division by 255: for colour 255 at alpha 128, t is 32768 and
                    // (32768 + 128) >> 8 gives 128; for 200 at alpha 100, 20128 becomes 78, the
                    // rounding of 78.4.
                    const unsigned t = px[c] * a + 0x80;
                    px[c] = static_cast<unsigned char>((t + (t >> 8)) >> 8);
                }
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Cairo's stream writer callback: appends each chunk to the std::string passed as the closure and
// never reports an error.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Paints a pixel rectangle of `surface` stretched over `dst`, without bleeding from outside it.
void paintSlice(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh,
                const Rect& dst) {
    // Zero or negative slices draw nothing, so a middle that splitAxis collapsed to 0 is skipped.
    if (sw <= 0 || sh <= 0 || dst.size.width <= 0 || dst.size.height <= 0) return;
    // The sub-surface limits sampling to the slice, and the pad extend repeats its edge pixels, so
    // filtering at the slice border neither fades nor pulls in neighbouring slices.
    cairo_surface_t* slice = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_save(cr);
    cairo_rectangle(cr, dst.origin.x, dst.origin.y, dst.size.width, dst.size.height);
    cairo_clip(cr);
    cairo_translate(cr, dst.origin.x, dst.origin.y);
    // Maps sw source pixels onto the destination width: a 10-pixel slice drawn 30 units wide
    // scales by 3.
    cairo_scale(cr, dst.size.width / sw, dst.size.height / sh);
    cairo_set_source_surface(cr, slice, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(slice);
}

// Splits a length into (start cap, middle, end cap), shrinking the caps when they do not fit.
void splitAxis(double length, double startCap, double endCap, double out[3]) {
    // Caps that fit keep their sizes: length 30 with caps 8 and 12 gives 8, 10, 12. Caps that do
    // not fit share the length in proportion: length 10 gives 4, 0, 6.
    double caps = startCap + endCap;
    // The caps > 0 test avoids a division by zero when the length is negative and both caps are 0.
    if (caps > length && caps > 0) {
        startCap = length * startCap / caps;
        endCap = length - startCap;
    }
    out[0] = startCap;
    out[1] = std::max(0.0, length - startCap - endCap);
    out[2] = endCap;
}

}  // namespace

// A zero or negative scale becomes 1, so size never divides by zero or flips sign.
Image::Image(cairo_surface_t* surface, double scale)
    : surface_(surface), scale_(scale > 0 ? scale : 1) {}

// Each Image owns one reference to its surface.
Image::~Image() {
    if (surface_) cairo_surface_destroy(surface_);
}

// Null whenever checked rejects the surface, which has then already been destroyed.
std::shared_ptr<Image> Image::adopt(cairo_surface_t* surface, double scale) {
    surface = checked(surface);
    if (!surface) return nullptr;
    return std::shared_ptr<Image>(new Image(surface, scale));
}

std::shared_ptr<Image> Image::blank(Size size, double scale) {
    if (scale <= 0) scale = 1;
    // Pixels are points times scale, rounded up with a small slack so floating error does not add
    // a pixel: 10.3 points at scale 2 is 21 pixels; negative sizes clamp to 0.
    int w = std::max(0, static_cast<int>(std::ceil(size.width * scale - 1e-9)));
    int h = std::max(0, static_cast<int>(std::ceil(size.height * scale - 1e-9)));
    return adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), scale);
}

std::shared_ptr<Image> Image::fromFile(const std::string& path) {
    // Read through the sandbox's reader: only a regular file within the budget, never waited on.
    std::string bytes;
    int error = 0;
    // Failure logs the reader's description of its error code and returns null.
    if (!foundation::Sandbox::readFile(path, bytes, &error, foundation::budget::kImageFileBytes)) {
        foundation::Log::line("Image: cannot read a PNG from " + path + " (" +
                              foundation::Sandbox::describeReadError(error) + ")");
        return nullptr;
    }
    auto image = fromPngData(bytes);
    // A second log line tells a decoding failure apart from a reading failure.
    if (!image) foundation::Log::line("Image: cannot read a PNG from " + path);
    return image;
}

std::shared_ptr<Image> Image::fromPngData(const std::string& bytes) {
    // The header is judged before any pixel memory is taken: a few bytes may declare gigabytes.
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes cover the 8-byte signature, the first chunk's length and type, and the width and
    // height; IHDR must be that first chunk, at offset 12.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return nullptr;
    // Reads a big-endian 32-bit value, as PNG stores its sizes.
    const auto side = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    const uint32_t width = side(16), height = side(20);
    // Each side is held to the budget before decoding, which would take width times height times 4
    // bytes.
    if (width > foundation::budget::kImageSide || height > foundation::budget::kImageSide) {
        foundation::Log::format("Image: a PNG of %ux%u pixels is larger than %zu a side; not read",
                                width, height, foundation::budget::kImageSide);
        return nullptr;
    }
    return adopt(decodePng(bytes));
}

std::shared_ptr<Image> Image::named(const std::string& name) {
    const auto& bundle = foundation::Bundle::main();
    // Names ending in .png are looked up as given; others get the png extension added.
    auto path =
        endsWith(name, ".png") ? bundle.pathForResource(name) : bundle.pathForResource(name, "png");
    if (!path) return nullptr;

    // The cache is keyed by the resolved path, so two names reaching the same file share one
    // Image. The lock covers the read and decode, so concurrent callers load a file once; failures
    // are not cached and are retried on each call.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Image>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(*path); it != cache.end()) return it->second;
    auto image = fromFile(*path);
    if (!image) return nullptr;
    // The stored name drops the .png suffix and is set only on the first load.
    image->name_ = endsWith(name, ".png") ? name.substr(0, name.size() - 4) : name;
    cache[*path] = image;
    return image;
}

// Points are pixels divided by scale: 200 pixels at scale 2 are 100 points.
Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

std::shared_ptr<Image> Image::resizableImage(const EdgeInsets& capInsets) const {
    // The copy takes a new reference to the same surface, so its pixels are shared; the original
    // stays non-resizable.
    auto copy = std::shared_ptr<Image>(new Image(cairo_surface_reference(surface_), scale_));
    copy->name_ = name_;
    copy->capInsets_ = capInsets;
    copy->resizable_ = true;
    return copy;
}

std::shared_ptr<Image> Image::tintedImage(const Color& color) const {
    Size points = size();
    // Made at scale 1, one pixel per point: a 200-pixel image at scale 2 tints to 100 pixels.
    auto tinted = blank(points, 1);
    if (!tinted) return nullptr;
    cairo_t* cr = cairo_create(tinted->surface_);
    Rect all{0, 0, points.width, points.height};
    // Fills everything with the colour, then the DEST_IN operator keeps that fill only as far as
    // the image's alpha reaches, so the result is the colour shaped by the image and the image's
    // own colours are dropped.
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_rectangle(cr, 0, 0, points.width, points.height);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    drawInRect(cr, all);
    cairo_destroy(cr);
    // Flushed so that later reads of the raw pixels see this drawing.
    cairo_surface_flush(tinted->surface_);
    tinted->name_ = name_;
    return tinted;
}

void Image::drawInRect(cairo_t* cr, const Rect& rect) const {
    double pw = pixelWidth();
    double ph = pixelHeight();
    if (pw <= 0 || ph <= 0 || rect.isEmpty()) return;
    if (!resizable_) {
        paintSlice(cr, surface_, 0, 0, pw, ph, rect);
        return;
    }
    // Source slices in pixels, destination slices in user units.
    double sxs[3], sys[3], dxs[3], dys[3];
    // Caps are in points: source slices multiply them by scale to get pixels, while destination
    // slices stay in user units. At scale 2 a left cap of 5 is 10 source pixels drawn 5 units
    // wide.
    splitAxis(pw, capInsets_.left * scale_, capInsets_.right * scale_, sxs);
    splitAxis(ph, capInsets_.top * scale_, capInsets_.bottom * scale_, sys);
    splitAxis(rect.size.width, capInsets_.left, capInsets_.right, dxs);
    splitAxis(rect.size.height, capInsets_.top, capInsets_.bottom, dys);
    // Rows go top to bottom and columns left to right, each offset advancing by the slice just
    // painted, so the nine slices tile without gaps.
    double sy = 0, dy = rect.origin.y;
    for (int row = 0; row < 3; ++row) {
        double sx = 0, dx = rect.origin.x;
        for (int col = 0; col < 3; ++col) {
            paintSlice(cr, surface_, sx, sy, sxs[col], sys[row], {dx, dy, dxs[col], dys[row]});
            sx += sxs[col];
            dx += dxs[col];
        }
        sy += sys[row];
        dy += dys[row];
    }
}

// Tiles at the image's natural point size, anchored at the rect's origin; scaling by 1 / scale
// maps pixels to points, and cap insets play no part.
void Image::drawTiled(cairo_t* cr, const Rect& rect) const {
    if (rect.isEmpty() || pixelWidth() <= 0 || pixelHeight() <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y);
    cairo_scale(cr, 1 / scale_, 1 / scale_);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
    cairo_paint(cr);
    cairo_restore(cr);
}

Color Image::pixelAt(int x, int y) const {
    // Coordinates are in pixels; any outside the surface give clear.
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    uint32_t px;
    // memcpy avoids an unaligned read; as a native-endian word, ARGB32 keeps alpha in the top
    // byte.
    std::memcpy(&px, data + y * stride + x * 4, 4);
    double a = ((px >> 24) & 0xff) / 255.0;
    if (a <= 0) return Color::clear();
    // Undoes the premultiplication, clamped at 1 against rounding: red 64 at alpha 128 reads as
    // 0.251 / 0.502, about 0.5.
    auto un = [a](uint32_t v) { return std::min(1.0, (v & 0xff) / 255.0 / a); };
    return {un(px >> 16), un(px >> 8), un(px), a};
}

std::optional<std::string> Image::pngData() const {
    std::string bytes;
    // The whole PNG is built in memory; any cairo error gives nullopt.
    if (cairo_surface_write_to_png_stream(surface_, &appendPng, &bytes) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return bytes;
}

bool Image::writePngTo(int fd) const {
    // A lambda without captures converts to the plain function pointer cairo needs; the closure is
    // the address of the descriptor.
    auto toFile = [](void* closure, const unsigned char* data, unsigned int length) {
        const std::string_view bytes(reinterpret_cast<const char*>(data), length);
        return foundation::Sandbox::writeAll(*static_cast<int*>(closure), bytes)
                   ? CAIRO_STATUS_SUCCESS
                   : CAIRO_STATUS_WRITE_ERROR;
    };
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface_, toFile, &fd);
    if (status == CAIRO_STATUS_SUCCESS) return true;
    if (status != CAIRO_STATUS_WRITE_ERROR) errno = EIO;  // the encoding itself failed
    return false;
}

bool Image::writePng(const std::string& path) const {
    // Hands writePngTo to the sandbox's writer as the callback that fills the descriptor, with
    // mode 0644; the result is the writer's.
    return foundation::Sandbox::writeFileAtomically(
        path, [this](int fd) { return writePngTo(fd); }, 0644);
}

}  // namespace ui
