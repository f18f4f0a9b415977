#pragma once
// The latest lines of a record that tests read: a long run keeps only the newest, so memory stays flat.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

class RecordLog {
public:
    static constexpr size_t kKept = 4096;

    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        if (lines_.size() == kKept) lines_.pop_front();
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return {lines_.begin(), lines_.end()};
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
};

}  // namespace plat
