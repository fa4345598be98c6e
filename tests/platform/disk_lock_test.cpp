/*
 * Checks that a directory has one lock holder at a time, whichever path names it. Each test takes
 * a lock in this process, then asks lock_from_another_process for the same directory, since
 * exclusion between processes has to be seen from a second one. Releasing or assigning over the
 * holder must make the directory lockable again.
 */
#include "platform/disk_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/other_program.h"
#include "support/temp_dir.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;
using Outcome = DiskLock::Outcome;

TEST(DiskLock, OneHolderAtATimeByAnyPathWithoutALockFile) {
    TempDir dir;
    fs::create_directory(dir.path / "sub");
    // The link points back at the directory that contains sub, so sub/back and sub/.. both reach
    // the locked directory under other spellings.
    fs::create_directory_symlink(dir.path, dir.path / "sub" / "back");
    DiskLock lock;
    ASSERT_EQ(lock.take(dir.path.string()), Outcome::taken);
    EXPECT_TRUE(lock.is_on((dir.path / "sub" / "back").string()));
    EXPECT_FALSE(lock.is_on((dir.path / "sub").string()));

    for (const fs::path& other : {dir.path, dir.path / "sub" / "back", dir.path / "sub" / ".."})
        EXPECT_EQ(lock_from_another_process(other.string()), Outcome::in_use) << other;
    // The lock covers the directory alone: sub lies inside it and is still free.
    EXPECT_EQ(lock_from_another_process((dir.path / "sub").string()), Outcome::taken);
    // A second lock in this same process is another holder too.
    DiskLock second;
    EXPECT_EQ(second.take(dir.path.string()), Outcome::in_use);
    EXPECT_FALSE(second.held());

    lock.release();
    EXPECT_EQ(lock_from_another_process(dir.path.string()), Outcome::taken);
    EXPECT_EQ(second.take(dir.path.string()), Outcome::taken);
    second = DiskLock{};  // letting go by assignment as well
    EXPECT_EQ(lock_from_another_process(dir.path.string()), Outcome::taken);

    // Nothing was made in the directory.
    size_t entries = 0;
    // The iterator does not descend, so the link inside sub is not counted.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++entries;
    EXPECT_EQ(entries, 1u) << "only sub";
}

TEST(DiskLock, AWriteProtectedDirectoryCanBeLocked) {
    TempDir dir;
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    DiskLock lock;
    EXPECT_EQ(lock.take(dir.path.string()), Outcome::taken);
    EXPECT_EQ(lock_from_another_process(dir.path.string()), Outcome::in_use);
}

TEST(DiskLock, AMissingDirectoryCannotBeLocked) {
    TempDir dir;
    DiskLock lock;
    EXPECT_EQ(lock.take((dir.path / "none").string()), Outcome::not_lockable);
    // After a failed take the object holds nothing, and enter must refuse too.
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.enter());
}

}  // namespace
}  // namespace td::test
