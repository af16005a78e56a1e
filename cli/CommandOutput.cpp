/*
 * Ends commands by turning a result into an exit status, with failed writes reported through the
 * same refusal.
 */
#include "cli/CommandOutput.h"

#include <ostream>

#include "core/Messages.h"
#include "core/Text.h"
#include "files/FileIO.h"

namespace zevo {

int RefuseCommand(std::ostream& err, const Error& error) {
    err << "zevo-pair: " << error.message << "\n";
    return CommandRefused;
}

int EmitCommandOutput(const std::string* output, std::string_view fileBytes, std::string_view stdoutBytes,
                      std::ostream& out, std::ostream& err) {
    // Only a null pointer selects standard output; an empty name still takes the file branch.
    if (output != nullptr) {
        if (Status written = WriteFileAtomically(PathFromUtf8(*output), fileBytes); !written) {
            return RefuseCommand(err, written.error());
        }
        return CommandSucceeded;
    }
    out.write(stdoutBytes.data(), static_cast<std::streamsize>(stdoutBytes.size()));
    // Buffered bytes may fail only when flushed, as on a full disk, so testing the stream earlier
    // could report success for lost output.
    out.flush();
    if (!out) {
        return RefuseCommand(err, Error{Tr("cannot write to standard output")});
    }
    return CommandSucceeded;
}

} // namespace zevo
