// A fresh directory under /tmp for one test, removed with all it holds when the test is
// done, even when the test took its write permission away.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

namespace td::test {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char pattern[] = "/tmp/teamdisk-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        path = made;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace td::test
