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

// Plain data, so it stays usable until the thread ends: routines of an engine destroyed late
// (a static one) may end after the lists have been emptied.
struct Lists {
    FreeFrame* heads[kClasses];
    int counts[kClasses];
    bool gone;
};
thread_local Lists lists{};

// Frees the kept frames when the thread ends; frames ending after that go straight back.
struct Release {
    Release() = default;
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    ~Release() {
        for (FreeFrame*& head : lists.heads)
            while (head)
                ::operator delete(std::exchange(head, head->next));
        lists.gone = true;
    }
};
thread_local Release release;

void* takeFrom(std::size_t cls) {
    (void)&release;
    FreeFrame*& head = lists.heads[cls];
    if (lists.gone || !head)
        return ::operator new((cls + 1) * kClassBytes);
    --lists.counts[cls];
    return std::exchange(head, head->next);
}

void giveTo(void* frame, std::size_t cls) noexcept {
    (void)&release;
    if (lists.gone || lists.counts[cls] == kKeptPerClass) {
        ::operator delete(frame);
        return;
    }
    ++lists.counts[cls];
    lists.heads[cls] = ::new (frame) FreeFrame{lists.heads[cls]};
}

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
    return kReuse && cls < kClasses ? takeFrom(cls) : ::operator new(size);
}

void give(void* frame, std::size_t size) noexcept {
    const std::size_t cls = classOf(size);
    if (kReuse && cls < kClasses)
        giveTo(frame, cls);
    else
        ::operator delete(frame);
}

} // namespace platform::routine_frames
