/*
 * Listeners sit in a vector and fire calls them by index. Unsubscribing marks an entry with id 0,
 * and marked entries are erased once no fire call is running, so the indexes of a running loop
 * keep their meaning.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

using SubscriptionId = std::uint64_t;

// A list of listeners called in subscription order. Listeners may unsubscribe while it fires.
template <class... Args> class Event {
public:
    SubscriptionId subscribe(std::function<void(Args...)> listener) {
        // Ids start at 1, which leaves 0 free as the mark for a removed listener.
        listeners_.push_back({++lastId_, std::move(listener)});
        return lastId_;
    }
    void unsubscribe(SubscriptionId id) {
        for (auto& l : listeners_)
            if (l.id == id)
                l.id = 0;
        if (firing_ == 0)
            compact();
    }
    void fire(Args... args) {
        // A count, not a flag, since a listener may fire the same event again; the outermost call
        // does the erasing.
        ++firing_;
        // Taken before the loop, so a listener added during this call is first called by the next
        // one.
        const std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (listeners_[i].id != 0)
                listeners_[i].fn(args...);
        if (--firing_ == 0)
            compact();
    }
    std::size_t size() const {
        return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                      [](const auto& l) { return l.id != 0; }));
    }
    void clear() { listeners_.clear(); }

private:
    struct Listener {
        SubscriptionId id;
        std::function<void(Args...)> fn;
    };
    void compact() {
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                        [](const Listener& l) { return l.id == 0; }),
                         listeners_.end());
    }
    std::vector<Listener> listeners_;
    SubscriptionId lastId_ = 0;
    int firing_ = 0;
};

} // namespace platform
