#include "web/Tokens.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <bcrypt.h>
// windows.h names FormatMessage as a macro; the messages have a function of that name.
#undef FormatMessage

#include "core/Messages.h"

namespace zevo {

Result<std::string> SystemRandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    const NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()),
                                              static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0) {
        return Error{Tr("the system's random source failed ({0})", static_cast<long>(status))};
    }
    return bytes;
}

} // namespace zevo
