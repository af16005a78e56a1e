/*
 * Fills a string from the kernel's random source, call after call, until the whole count is there
 * or one fails.
 */
#include "web/Tokens.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

#include "core/Messages.h"

namespace zevo {

Result<std::string> SystemRandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        // One call may give fewer bytes than asked, so the next continues at `done`.
        const ssize_t got = ::getrandom(bytes.data() + done, count - done, 0);
        // Interrupted by a signal before any byte came: `done` stands, ask again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return Error{Tr("the system's random source failed ({0})", std::strerror(errno))};
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

} // namespace zevo
