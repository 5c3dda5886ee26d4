#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

namespace vantor {

// Reserves address space for `bytes` (committed as touched, huge pages
// advised for a block of several of them); `reserved` receives what must be
// handed back. Null on failure.
void* ReserveLargeBlock(std::size_t bytes, std::size_t& reserved);
void ReleaseLargeBlock(void* block, std::size_t reserved);

// An array for bulk loading: address space for at most `capacity` elements is
// reserved at once, memory is taken only as elements are written, in huge
// pages where the system offers them and the array is large (a large
// catalogue then costs a few hundred page faults instead of tens of
// thousands; a small one takes no more than it writes). Elements are written
// through Data() and counted with Grow(); they never move: pointers into the
// array stay valid for its lifetime.
template <typename T> class LargeBuffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    LargeBuffer() = default;
    ~LargeBuffer() { Release(); }
    LargeBuffer(LargeBuffer&& other) noexcept { *this = static_cast<LargeBuffer&&>(other); }
    LargeBuffer& operator=(LargeBuffer&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_data = other.m_data;
            m_size = other.m_size;
            m_bytes = other.m_bytes;
            other.m_data = nullptr;
            other.m_size = other.m_bytes = 0;
        }
        return *this;
    }
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    // Drops the elements and reserves room for `capacity` (throws std::bad_alloc).
    void Reserve(std::size_t capacity)
    {
        Release();
        if (capacity == 0)
            return;
        m_data = static_cast<T*>(ReserveLargeBlock(capacity * sizeof(T), m_bytes));
        if (m_data == nullptr)
            throw std::bad_alloc();
    }
    void Release()
    {
        if (m_data != nullptr)
            ReleaseLargeBlock(m_data, m_bytes);
        m_data = nullptr;
        m_size = m_bytes = 0;
    }

    // Marks `count` more elements, written through Data(), as used; the
    // caller keeps within the capacity it reserved.
    void Grow(std::size_t count) { m_size += count; }

    T* Data() { return m_data; }
    const T* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

private:
    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_bytes = 0; // as reserved
};

} // namespace vantor
