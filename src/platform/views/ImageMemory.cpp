#include "platform/views/ImageMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace qw::platform {

namespace {

// Images of this size and more are kept in huge pages: a screenful is then four pages
// instead of two thousand, each of which would cost a fault at every showing.
constexpr std::size_t HugePage = std::size_t(2) << 20;

} // namespace

ImageMemory::~ImageMemory() { unmap(); }

unsigned char* ImageMemory::acquire(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes != m_size) {
        unmap();
        const bool huge = bytes >= HugePage;
        const std::size_t length = huge ? (bytes + HugePage - 1) / HugePage * HugePage : bytes;
        // Huge pages need an address on their own boundary: map a page more and trim.
        const std::size_t mapped = huge ? length + HugePage : length;
        void* data = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            return nullptr;
        auto* start = static_cast<unsigned char*>(data);
        if (huge) {
            auto* aligned = reinterpret_cast<unsigned char*>(
                (reinterpret_cast<std::uintptr_t>(start) + HugePage - 1) & ~(std::uintptr_t(HugePage) - 1));
            if (aligned > start)
                munmap(start, static_cast<std::size_t>(aligned - start));
            if (unsigned char* end = start + mapped; end > aligned + length)
                munmap(aligned + length, static_cast<std::size_t>(end - (aligned + length)));
            start = aligned;
            // Where the system does not offer huge pages, small ones serve as well.
            madvise(start, length, MADV_HUGEPAGE);
        }
        m_data = start;
        m_size = bytes;
        m_length = length;
    }
    return static_cast<unsigned char*>(m_data);
}

void ImageMemory::release()
{
    if (!m_data)
        return;
    // Kernels without lazy freeing drop the pages at once: the next image faults them in.
    if (madvise(m_data, m_length, MADV_FREE) != 0)
        madvise(m_data, m_length, MADV_DONTNEED);
}

void ImageMemory::unmap()
{
    if (m_data)
        munmap(m_data, m_length);
    m_data = nullptr;
    m_size = 0;
    m_length = 0;
}

} // namespace qw::platform
