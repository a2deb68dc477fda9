#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tapstop::test {

// A fresh folder under the system's temporary one, removed with everything in it at the end.
// When none can be made, the temporary folder itself stands in (and is left alone).
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) : base_(std::filesystem::temp_directory_path()) {
        std::string pattern = (std::filesystem::path(base_) / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (made())
            std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path() const { return made() ? path_ : base_; }
    // Whether a folder of its own was made.
    bool made() const { return !path_.empty(); }

private:
    std::string base_;
    std::string path_;
};

} // namespace tapstop::test
