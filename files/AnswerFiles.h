#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/AnalysisState.h"
#include "core/ExpertRow.h"
#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/LineBuffer.h"

namespace zevo {

// Opening a group from a folder of expert answer files ("*Pair.cry"). OpenGroupFolder is the one loop
// over the files; the window follows it step by step through GroupOpeningSteps, the command line just
// takes the result.

// Whether a file name matches "*Pair.cry" without regard to case ("Pair.cry" itself does too).
bool IsAnswerFileName(std::string_view name);

// Refuses an output whose name is an answer-file name in the folder of one of `inputs` that is an answer
// file: the group being read would then hold a file it cannot read.
Status CheckOutputIsNoAnswerFileOf(const std::filesystem::path& output,
                                   std::span<const std::filesystem::path> inputs);

// The folder whose answer files a chosen file names: the folder the file is in.
std::filesystem::path FolderOfChosenFile(const std::filesystem::path& chosenFile);

// Every entry of `folder` whose name ends in "Pair.cry" without regard to case (files and subfolders,
// hidden ones too), sorted by the locale's case-insensitive collation. A folder with no such entry or
// with more than `maxFiles` (a group's 15 unless told) is refused.
Result<std::vector<std::filesystem::path>> ListAnswerFiles(const std::filesystem::path& folder,
                                                           const LocaleServices& locale,
                                                           int32_t maxFiles = MaxExperts);

// Loads and deciphers one answer file into `buffer`, a file of the specified form in one call. A file too
// large for that is read whole and deciphered as one long text when it is of the extended form (of up
// to 2,000 objects); any other is refused as one call refuses it, with the text unchanged.
Status LoadAnswerText(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key);

// Loads and deciphers one answer file into `buffer` and fills `row` in this order: name (line 2),
// answers (line 11 + line 9), assessment date (line 0), code (line 1). On a failure the fields filled
// so far keep their new values. A file of the extended form (ties or pairs not asked, which only
// `zevo-pair scale` analyses) is refused once its name is read. `nameRead`, when given, is told as soon as
// the name is in `row`.
Status ReadAnswerFile(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key,
                      ExpertRow& row, const std::function<void(const ExpertRow&)>& nameRead = {});

// What the last answer file says of the whole group.
struct GroupObjects {
    int32_t n = 0;
    int32_t L = 0;
    std::vector<std::string> objectNames; // n names
};

// From the last file's text still in `buffer`: n (line 9, 1 to 15), L (line 10), the object names
// (lines 11 to 10 + n).
Result<GroupObjects> ReadGroupObjects(const LineBuffer& buffer, const std::filesystem::path& lastFile);

// The group code of a folder: its own name (trailing separators ignored; "." and ".." are resolved
// against the working folder first).
std::string GroupCodeOfFolder(const std::filesystem::path& folder);

// Puts m, n, L and the object names into the state.
void ApplyGroup(AnalysisState& state, int32_t m, const GroupObjects& objects);

// A whole group, read the way the window's Open reads it.
struct OpenedGroup {
    std::vector<ExpertRow> rows;
    // Per row, line 5 of its answer file: the form number of the order its pairs were put in, written
    // by the questionnaire and the form entry; empty or anything else in other files.
    std::vector<std::string> questionOrders;
    GroupObjects objects;
    std::string groupCode;
};

// What OpenGroupFolder tells its caller while it reads, row k being filled from the k-th file in
// sorted order. A window fills its rows from these calls, so that a failure leaves them as far as the
// reading got; the default does nothing and starts every row empty.
class GroupOpeningSteps {
public:
    virtual ~GroupOpeningSteps() = default;
    // The row as it is before the k-th file is read: the fields that file does not reach keep these
    // values (a failure part way through a file leaves the rest of the row as it was).
    virtual ExpertRow RowBefore(std::size_t k);
    // The k-th file's name line has been read into `row`.
    virtual void NameRead(std::size_t k, const ExpertRow& row);
    // The k-th file has been read: wholly, or in part when `read` is an error (the last call then).
    virtual void RowRead(std::size_t k, const ExpertRow& row, const Status& read);
};

// Lists the folder's answer files, reads each into its row through `buffer`, then takes n, L and the
// object names from the last one; the first error ends it. On success `buffer` holds the last file's
// deciphered text.
Result<OpenedGroup> OpenGroupFolder(const std::filesystem::path& folder, const CipherKey& key,
                                    const LocaleServices& locale, LineBuffer& buffer,
                                    GroupOpeningSteps& steps);
Result<OpenedGroup> OpenGroupFolder(const std::filesystem::path& folder, const CipherKey& key,
                                    const LocaleServices& locale, LineBuffer& buffer);

} // namespace zevo
