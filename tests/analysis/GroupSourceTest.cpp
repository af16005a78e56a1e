#include "analysis/GroupSource.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "core/LocaleServices.h"
#include "files/CipherKey.h"
#include "files/LineBuffer.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// A path that cannot be reached is refused with the system's reason, not as missing: the batch, the
// chart and the export open groups here, and a loop or an overlong name is not "no such file". (Symbolic
// links and these POSIX reasons; Windows has its own in the file layer's tests.)
TEST(LoadGroup, NamesTheSystemsReasonForAPathThatCannotBeReached) {
    const fixtures::TempDir dir;
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const auto locale = CreateLocaleServices("");
    struct Case {
        fs::path path;
        std::string reason;
    };
    for (const Case& c :
         {Case{dir / "loop-a", std::error_code(ELOOP, std::generic_category()).message()},
          Case{dir / std::string(300, 'a'), std::error_code(ENAMETOOLONG, std::generic_category()).message()},
          Case{dir / "missing", "no such file or folder"}}) {
        LineBuffer buffer;
        LoadedGroup group;
        const Status loaded = LoadGroup(c.path, CipherKey(), *locale, buffer, group);
        ASSERT_FALSE(loaded.ok()) << c.path;
        EXPECT_NE(loaded.error().message.find(c.reason), std::string::npos) << loaded.error().message;
    }
}
#endif

} // namespace
} // namespace zevo
