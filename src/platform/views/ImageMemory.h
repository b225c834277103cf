#pragma once

#include <cstddef>

namespace qw::platform {

// The pixels of a window's image. A window off the screen drops its image, and a
// full-screen one is a few megabytes made again at every showing: the memory stays
// mapped in between, so the next image is drawn into the same pages without the cost of
// faulting them in again (a screenful is kept in huge pages where the system has them),
// while the pages of a dropped image are the kernel's to take back whenever it needs
// them (they no longer count as the program's own dirty memory).
class ImageMemory {
public:
    ImageMemory() = default;
    ~ImageMemory();
    ImageMemory(const ImageMemory&) = delete;
    ImageMemory& operator=(const ImageMemory&) = delete;

    // Room for `bytes`, with undefined contents; nullptr if no memory could be mapped.
    unsigned char* acquire(std::size_t bytes);
    // The contents are no longer needed: until the next acquire they may be lost.
    void release();

private:
    void unmap();

    void* m_data = nullptr;
    std::size_t m_size = 0;   // as asked
    std::size_t m_length = 0; // as mapped
};

} // namespace qw::platform
