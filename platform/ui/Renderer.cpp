#include "platform/ui/Renderer.h"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

void drawTree(cairo_t* cr, const View& view) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    const Rect bounds = view.bounds();
    const bool translucent = view.alpha() < 1.0;
    cairo_save(cr);
    // The view's own coordinates: its bounds origin sits at its top-left corner.
    cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
    if (view.clipsToBounds()) {
        cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width,
                        bounds.size.height);
        cairo_clip(cr);
    }
    if (translucent) cairo_push_group(cr);

    if (const auto& pattern = view.backgroundPatternImage()) {
        pattern->drawTiled(cr, bounds);
    } else if (Color bg = view.backgroundColor(); !bg.isClear()) {
        cairo_set_source_rgba(cr, bg.r, bg.g, bg.b, bg.a);
        cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width,
                        bounds.size.height);
        cairo_fill(cr);
    }
    cairo_save(cr);
    view.drawContent(cr, bounds);
    cairo_restore(cr);

    for (const auto& child : view.subviewsInDrawingOrder()) {
        cairo_save(cr);
        cairo_translate(cr, child->frame().origin.x, child->frame().origin.y);
        drawTree(cr, *child);
        cairo_restore(cr);
    }

    if (translucent) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
}

// The frame's pixels. A screen at scale 2 is about 3 MB, and faulting it in page by page cost more
// than drawing the whole start screen: the block is aligned to 2 MiB and marked for huge pages, so
// it takes a handful of faults. The last block given back is kept for the next frame of the same
// size, so steady renders neither map nor fault.
constexpr size_t kHugePage = size_t{2} << 20;

struct PixelBlock {
    void* data = nullptr;
    size_t bytes = 0;  // whole huge pages
};

std::mutex g_spareMutex;
PixelBlock g_spare;

void unmapBlock(const PixelBlock& block) { munmap(block.data, block.bytes); }

// Zeroed, or null when no memory could be mapped.
void* takeBlock(size_t bytes, size_t used) {
    {
        std::lock_guard<std::mutex> lock(g_spareMutex);
        if (g_spare.data && g_spare.bytes == bytes) {
            void* data = std::exchange(g_spare.data, nullptr);
            std::memset(data, 0, used);
            return data;
        }
    }
    const size_t mapped = bytes + kHugePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(raw);
    char* data = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) &
                                         ~(uintptr_t{kHugePage} - 1));
    if (data > start) munmap(start, static_cast<size_t>(data - start));
    const size_t tail = static_cast<size_t>(start + mapped - (data + bytes));
    if (tail > 0) munmap(data + bytes, tail);
    madvise(data, bytes, MADV_HUGEPAGE);  // a hint: without it the pages are only smaller
    return data;
}

void giveBack(void* closure) {
    auto* block = static_cast<PixelBlock*>(closure);
    {
        std::lock_guard<std::mutex> lock(g_spareMutex);
        if (g_spare.data) unmapBlock(g_spare);
        g_spare = *block;
    }
    delete block;
}

const cairo_user_data_key_t kPixelsKey{};

cairo_surface_t* frameSurface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    // Sizes cairo refuses get its own error, not a huge allocation first.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || stride <= 0)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const size_t used = static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (used < kHugePage) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const size_t bytes = (used + kHugePage - 1) / kHugePage * kHugePage;
    void* data = takeBlock(bytes, used);
    if (!data) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* block = new PixelBlock{data, bytes};
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_set_user_data(surface, &kPixelsKey, block, &giveBack) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        giveBack(block);
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    return surface;
}

}  // namespace

void Renderer::drawView(cairo_t* cr, const View& view) { drawTree(cr, view); }

std::shared_ptr<Image> Renderer::renderToImage(const View& root, double scale) {
    if (scale <= 0) scale = 1;
    const Size size = root.bounds().size;
    const int width = std::max(0, static_cast<int>(std::ceil(size.width * scale - 1e-9)));
    const int height = std::max(0, static_cast<int>(std::ceil(size.height * scale - 1e-9)));
    auto image = Image::adopt(frameSurface(width, height), scale);
    if (!image) return nullptr;
    cairo_t* cr = cairo_create(image->surface());
    cairo_scale(cr, scale, scale);
    drawTree(cr, root);
    cairo_destroy(cr);
    cairo_surface_flush(image->surface());
    return image;
}

bool Renderer::writePng(const View& root, double scale, const std::string& path) {
    auto image = renderToImage(root, scale);
    if (!image) {
        foundation::Log::line("Renderer: cannot make an image for " + path);
        return false;
    }
    return image->writePng(path);
}

}  // namespace ui
