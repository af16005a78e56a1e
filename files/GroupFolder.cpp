/*
 * Sets up the folder of a group and tells later which objects and options it holds.
 * CreateGroupFolder checks the code, makes the folder and writes the object list, with an options
 * file only when ties are allowed. ReadGroupFolderObjects passes that list through CheckObjectList
 * again and, once there are answer files, compares it with the objects they hold. GroupAllowsTies
 * reads the options file by itself and takes a failure as a no.
 */
#include "files/GroupFolder.h"

#include <algorithm>
#include <system_error>

#include "core/AnalysisState.h"
#include "core/Text.h"
#include "core/Windows1251.h"
#include "files/AnswerFileWriter.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// Dropping '\r' as well lets a CR LF text be split at '\n' alone. The result is a view into the
// caller's text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Guillemets(std::string_view text) {
    return "«" + QuoteForMessage(text) + "»";
}

// "a\n\nb\n" gives "a", "" and "b": the inner empty line stays, so that CheckObjectList can refuse
// it under its right number, and only the empty tail goes.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With `<=` an empty text, or one that ends in '\n', still yields a last empty piece, which
    // the loop below removes again.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(Trimmed(text.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

} // namespace

Result<std::vector<std::string>> CheckObjectList(std::string_view text, const LocaleServices& locale) {
    const std::vector<std::string> names = Lines(text);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string line = "Строка " + std::to_string(k + 1) + ": ";
        if (names[k].empty()) {
            return Error{line + "пустое имя объекта."};
        }
        if (!FitsWindows1251(names[k])) {
            return Error{line + "в имени " + Guillemets(names[k]) +
                         " есть знак, которого нет в кодировке Windows-1251."};
        }
        // Compared through the locale and not byte by byte, so two spellings it holds equal count
        // as a repeated object.
        for (std::size_t earlier = 0; earlier < k; ++earlier) {
            if (locale.Compare(names[earlier], names[k]) == 0) {
                return Error{line + "объект " + Guillemets(names[k]) + " уже есть в строке " +
                             std::to_string(earlier + 1) + "."};
            }
        }
    }
    // The count comes last, so a faulty line is reported with its number even when the list is
    // also too short or too long.
    if (names.size() < 2 || names.size() > static_cast<std::size_t>(MaxObjects)) {
        return Error{"Нужно от 2 до " + std::to_string(MaxObjects) +
                     " объектов, по одному в строке; сейчас " + std::to_string(names.size()) + "."};
    }
    return names;
}

Status CheckGroupCode(std::string_view code) {
    // Has to come first: code.back() in the next test needs a code that is not empty.
    if (Trimmed(code).empty()) {
        return Error{"Код группы не задан."};
    }
    // Windows drops dots and spaces at the end of a name, so the folder would no longer be named
    // like the code.
    if (code == "." || code == ".." || code != Trimmed(code) || code.back() == '.') {
        return Error{"Код группы " + Guillemets(code) + " не годится для имени папки."};
    }
    // In UTF-8 the bytes of a character beyond ASCII are 0x80 or more, so testing single bytes
    // cannot hit the inside of one. The cast matters: as a signed char such a byte would be
    // negative and fall below 0x20.
    for (const char ch : code) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || std::string_view("<>:\"/\\|?*").find(ch) != std::string_view::npos) {
            return Error{"В коде группы " + Guillemets(code) +
                         " есть знак, недопустимый в имени папки: " + Guillemets(std::string(1, ch)) + "."};
        }
    }
    if (!FitsWindows1251(code)) {
        return Error{"В коде группы " + Guillemets(code) +
                     " есть знак, которого нет в кодировке Windows-1251."};
    }
    return {};
}

Result<fs::path> CreateGroupFolder(const fs::path& groupsFolder, std::string_view code,
                                   const std::vector<std::string>& objectNames, bool tiesAllowed) {
    if (Status checked = CheckGroupCode(code); !checked) {
        return checked.error();
    }
    const fs::path folder = groupsFolder / PathFromUtf8(code);
    std::error_code error;
    // An empty folder is taken over, one with any content counts as an existing group.
    // is_directory and is_empty return false on an error, so a folder that cannot be examined is
    // refused too.
    if (fs::exists(folder, error)) {
        if (!fs::is_directory(folder, error) || !fs::is_empty(folder, error)) {
            return Error{"Группа " + Guillemets(code) + " уже есть: " + DisplayPath(folder) + "."};
        }
    }
    // Makes missing parent folders as well, and sets no error when the folder is already there.
    fs::create_directories(folder, error);
    if (error) {
        return Error{"Не удалось создать папку " + DisplayPath(folder) + ": " + error.message() + "."};
    }
    std::string text;
    // The names are written as given, one per line. The caller has to run CheckObjectList before,
    // because reading the folder back applies that check to them.
    for (const std::string& name : objectNames) {
        text += name + "\n";
    }
    if (Status written = WriteFileAtomically(folder / ObjectsFileName, text); !written) {
        return written.error();
    }
    // The file is written only for this choice, as its absence already means that ties are not
    // allowed.
    if (tiesAllowed) {
        if (Status written = WriteFileAtomically(folder / GroupOptionsFileName, "ties: allowed\n");
            !written) {
            return written.error();
        }
    }
    return folder;
}

// A missing, unreadable or too large file gives false, so ties need an explicit line.
bool GroupAllowsTies(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder / GroupOptionsFileName, error)) {
        return false;
    }
    Result<std::string> bytes = ReadWholeFile(folder / GroupOptionsFileName, 64 * 1024);
    if (!bytes) {
        return false;
    }
    std::string_view text = bytes.value();
    while (!text.empty()) {
        // On a last line without '\n' find returns npos, which min turns into the length of the
        // text; the min at the loop's end then removes all that is left and the loop stops.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // The match is exact apart from a final '\r': "ties:allowed" or a leading space does not
        // count.
        if (line == "ties: allowed") {
            return true;
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return false;
}

Result<std::vector<std::string>> ReadGroupFolderObjects(const fs::path& folder, const CipherKey& key,
                                                        const LocaleServices& locale, LineBuffer& buffer) {
    const fs::path objectsFile = folder / ObjectsFileName;
    std::error_code error;
    std::optional<std::vector<std::string>> listed;
    if (fs::exists(objectsFile, error)) {
        Result<std::string> bytes = ReadWholeFile(objectsFile, 64 * 1024);
        if (!bytes) {
            return bytes.error();
        }
        std::string_view text = bytes.value();
        // The byte-order mark some editors write would otherwise become part of the first object's
        // name.
        if (text.starts_with(Bom)) {
            text.remove_prefix(Bom.size());
        }
        Result<std::vector<std::string>> names = CheckObjectList(text, locale);
        if (!names) {
            return Error{DisplayPath(objectsFile) + ": " + names.error().message};
        }
        listed = std::move(names).value();
    }
    // Before the first answer file the list is the only source of the objects, and without it
    // there is nothing to return.
    if (CountAnswerFiles(folder) == 0) {
        if (!listed) {
            return Error{"В папке " + DisplayPath(folder) + " нет ни списка объектов (" + ObjectsFileName +
                         "), ни файлов ответов (*Pair.cry)."};
        }
        return *listed;
    }
    Result<OpenedGroup> group = OpenGroupFolder(folder, key, locale, buffer);
    if (!group) {
        return group.error();
    }
    const std::vector<std::string>& names = group->objects.objectNames;
    // Names and order must both agree. An answer belongs to a pair by its position, so the same
    // names in another order would give the answers another meaning.
    if (listed && *listed != names) {
        return Error{"Объекты в " + DisplayPath(objectsFile) +
                     " не совпадают с объектами файлов ответов группы."};
    }
    // A list has passed this test in CheckObjectList; names that come from the answer files alone
    // have not.
    if (names.size() < 2) {
        return Error{"В группе " + DisplayPath(folder) + " меньше двух объектов."};
    }
    return names;
}

// Goes by file names and opens nothing. An error ends the loop with the count so far, so a folder
// that cannot be opened gives 0.
int CountAnswerFiles(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    int count = 0;
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        count += IsAnswerFileName(PathUtf8(entry->path().filename())) ? 1 : 0;
    }
    return count;
}

} // namespace zevo
