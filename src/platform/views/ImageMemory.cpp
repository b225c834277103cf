#include "platform/views/ImageMemory.h"

#include <sys/mman.h>

namespace qw::platform {

ImageMemory::~ImageMemory() { unmap(); }

unsigned char* ImageMemory::acquire(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes != m_size) {
        unmap();
        void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            return nullptr;
        m_data = data;
        m_size = bytes;
    }
    return static_cast<unsigned char*>(m_data);
}

void ImageMemory::release()
{
    if (!m_data)
        return;
    // Kernels without lazy freeing drop the pages at once: the next image faults them in.
    if (madvise(m_data, m_size, MADV_FREE) != 0)
        madvise(m_data, m_size, MADV_DONTNEED);
}

void ImageMemory::unmap()
{
    if (m_data)
        munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

} // namespace qw::platform
