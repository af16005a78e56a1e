#include "files/UserFolders.h"

// The Windows side of the user folders: rights, the Documents known folder, the running program.

#include <string>
#include <system_error>

#include "core/Messages.h"

// After the project's headers: <windows.h> defines FormatMessage and others as macros.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace zevo {

namespace fs = std::filesystem;

bool IsWritableFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return false;
    }
    // Access rights on Windows are not in the attributes: only a try tells. The probe file goes away
    // when its handle closes.
    fs::path probe = folder / (".zevo-pair-probe-" + std::to_string(GetCurrentProcessId()));
    const HANDLE handle =
        CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_EXISTS;
    }
    CloseHandle(handle);
    return true;
}

Result<fs::path> DocumentsFolderOfUser() {
    PWSTR folder = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &folder);
    fs::path documents;
    if (SUCCEEDED(found) && folder != nullptr) {
        documents = fs::path(folder);
    }
    CoTaskMemFree(folder);
    if (documents.empty()) {
        return Error{Tr("The user's Documents folder is not known.")};
    }
    return documents;
}

fs::path RunningProgramFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

} // namespace zevo
