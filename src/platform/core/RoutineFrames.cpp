#include "platform/core/RoutineFrames.h"

#include <new>
#include <utility>

namespace platform::routine_frames {

namespace {
// Frames are kept in classes of 64 bytes up to 4 KiB; larger ones come and go from the heap.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 64;
// More frames of one size than routines of that size run at once in a level.
constexpr int kKeptPerClass = 16;

struct FreeFrame {
    FreeFrame* next;
};

class Lists {
public:
    Lists() = default;
    Lists(const Lists&) = delete;
    Lists& operator=(const Lists&) = delete;
    ~Lists() {
        for (FreeFrame*& head : heads_)
            while (head)
                ::operator delete(std::exchange(head, head->next));
    }
    void* take(std::size_t cls) {
        FreeFrame*& head = heads_[cls];
        if (!head)
            return ::operator new((cls + 1) * kClassBytes);
        --counts_[cls];
        return std::exchange(head, head->next);
    }
    void give(void* frame, std::size_t cls) noexcept {
        if (counts_[cls] == kKeptPerClass) {
            ::operator delete(frame);
            return;
        }
        ++counts_[cls];
        heads_[cls] = ::new (frame) FreeFrame{heads_[cls]};
    }

private:
    FreeFrame* heads_[kClasses] = {};
    int counts_[kClasses] = {};
};

thread_local Lists lists;

std::size_t classOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kClassBytes;
}
} // namespace

// Under the address sanitizer every frame is its own, so that a use of an ended routine is found.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuse = false;
#else
constexpr bool kReuse = true;
#endif

void* take(std::size_t size) {
    const std::size_t cls = classOf(size);
    return kReuse && cls < kClasses ? lists.take(cls) : ::operator new(size);
}

void give(void* frame, std::size_t size) noexcept {
    const std::size_t cls = classOf(size);
    if (kReuse && cls < kClasses)
        lists.give(frame, cls);
    else
        ::operator delete(frame);
}

} // namespace platform::routine_frames
