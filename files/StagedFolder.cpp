/*
 * Writes a set of files into a folder by building the complete new content in a staging folder
 * beside it and then putting that folder in the target's place. WriteFolderWhole clears staging
 * folders left by ended processes, lists the files to keep, links them into a new staging folder
 * and adds the new files. A missing or empty target is then handled by a rename, a filled one by
 * an exchange, after which the earlier folder is removed. Until that last step the target's own
 * entries are not touched.
 */
#include "files/StagedFolder.h"

#include <system_error>
#include <vector>

#include "core/Messages.h"
#include "files/FileIO.h"
#include "files/FileIOInternal.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view StagingSuffix = fileio::StagingFolderSuffix;

Error CannotMakeFolder(const fs::path& folder, const std::string& reason) {
    return Error{Tr("Cannot create the folder {0}: {1}.", DisplayPath(folder), reason)};
}

// Staging folders of processes that no longer run: a kill before the final rename leaves one.
void RemoveLeftStagingFolders(const fs::path& parent) {
    Result<std::vector<fs::path>> names = ListFolder(parent);
    if (!names) {
        return;
    }
    for (const fs::path& name : names.value()) {
        const std::optional<unsigned long long> process =
            fileio::ProcessOfTemporaryName(PathUtf8(name), StagingSuffix);
        // This process's own staging folders are spared, since another call may still be filling
        // one. Cleaning up is optional work: errors here are dropped and do not stop the write.
        std::error_code error;
        if (process && *process != CurrentProcessId() && !ProcessIsRunning(*process) &&
            fs::is_directory(fs::symlink_status(parent / name, error))) {
            fs::remove_all(parent / name, error);
        }
    }
}

Result<fs::path> MakeStagingFolder(const fs::path& parent) {
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path staging = fileio::TemporaryIn(parent, CurrentProcessId()).replace_extension(StagingSuffix);
        // create_directory returns false without an error when the folder already exists; only
        // then is another name tried.
        if (fs::create_directory(staging, error)) {
            return staging;
        }
        if (error) {
            return CannotMakeFolder(staging, SystemErrorText(error));
        }
    }
    return CannotMakeFolder(parent, SystemErrorText(std::make_error_code(std::errc::file_exists)));
}

// The regular files that an existing `target` holds and keeps; refused when it holds anything else.
Result<std::vector<fs::path>> FilesToKeep(const fs::path& target) {
    Result<std::vector<fs::path>> names = ListFolder(target);
    if (!names) {
        return names.error();
    }
    for (const fs::path& name : names.value()) {
        std::error_code error;
        // symlink_status does not follow links, so a symbolic link is refused even if it leads to
        // a regular file. An entry whose status cannot be read is refused too.
        if (!fs::is_regular_file(fs::symlink_status(target / name, error))) {
            return Error{Tr("{0} holds {1}, which is not a regular file; write into a new or empty folder.",
                            DisplayPath(target), DisplayPath(name))};
        }
    }
    return names;
}

// Fills `staging` with links to the kept files and then the new ones.
Status FillStaging(const fs::path& staging, const fs::path& target, const std::vector<fs::path>& keep,
                   std::span<const StagedFile> files) {
    // Hard links keep the files without copying their data. They come before the new files,
    // because creating a link fails where the name is already taken.
    for (const fs::path& name : keep) {
        std::error_code error;
        fs::create_hard_link(target / name, staging / name, error);
        if (error) {
            return Error{Tr("Cannot keep {0} in {1}: {2}.", DisplayPath(name), DisplayPath(target),
                            SystemErrorText(error))};
        }
    }
    for (const StagedFile& file : files) {
        // A new file may bear the name of a kept one. The write must then replace the link and not
        // write through it, since the link shares its data with the file still in the target. The
        // error names the target's path, as the staging folder is about to be removed.
        if (Status written = WriteFileAtomically(staging / file.name, file.bytes); !written) {
            return Error{
                Tr("Cannot write {0}: {1}", DisplayPath(target / file.name), written.error().message)};
        }
    }
    return {};
}

// After the swap the earlier folder is at the staging name: what appeared in it since it was listed
// moves over, and the rest are links to the kept files.
void RemoveSwappedFolder(const fs::path& earlier, const fs::path& target) {
    std::error_code error;
    if (Result<std::vector<fs::path>> names = ListFolder(earlier); names) {
        for (const fs::path& name : names.value()) {
            // A name found in both folders stays as the new target has it, whether it is a kept
            // link or a new file.
            if (!fs::exists(fs::symlink_status(target / name, error))) {
                fs::rename(earlier / name, target / name, error);
            }
        }
    }
    fs::remove_all(earlier, error);
}

} // namespace

bool IsStagingFolderName(std::string_view name) {
    return fileio::ProcessOfTemporaryName(name, StagingSuffix).has_value();
}

Status WriteFolderWhole(const fs::path& givenTarget, std::span<const StagedFile> files) {
    // A path with a trailing separator, such as "out/", has an empty file name; its parent path is
    // "out", the folder meant.
    const fs::path target = givenTarget.has_filename() ? givenTarget : givenTarget.parent_path();
    const fs::path parent = fileio::FolderOf(target);
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) {
        return CannotMakeFolder(parent, SystemErrorText(error));
    }
    RemoveLeftStagingFolders(parent);

    // The link itself is examined, so a target that is a symbolic link to a folder is refused
    // below.
    const fs::file_status status = fs::symlink_status(target, error);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_directory(status)) {
        return Error{Tr("{0} is not a folder.", DisplayPath(target))};
    }
    std::vector<fs::path> keep;
    if (exists) {
        Result<std::vector<fs::path>> kept = FilesToKeep(target);
        if (!kept) {
            return kept.error();
        }
        keep = std::move(kept).value();
    }
    Result<fs::path> staging = MakeStagingFolder(parent);
    if (!staging) {
        return staging.error();
    }
    if (exists) {
        // The staging folder will take the target's place, so it takes over its permissions. A
        // failure here does not stop the write.
        fs::permissions(staging.value(), status.permissions(), error);
    }
    Status done = FillStaging(staging.value(), target, keep, files);
    // keep is empty for a missing target and also for an existing empty one, so RenameFolder must
    // be able to replace an empty folder.
    if (done && keep.empty()) {
        done = RenameFolder(staging.value(), target);
    } else if (done) {
        done = ExchangeFolders(staging.value(), target);
        if (done) {
            RemoveSwappedFolder(staging.value(), target);
            return {};
        }
    }
    if (!done) {
        // Removing the staging folder takes away only extra links to the kept files; their data
        // stays under the names in the target. The separate error variable leaves the first
        // failure in done.
        fs::remove_all(staging.value(), error);
    }
    return done;
}

} // namespace zevo
