/*
 * Builds, checks and saves one expert's answers as an enciphered answer file. Saving runs in a
 * fixed order: the contents are checked, the folder is checked for room, the lines are laid out in
 * the caller's buffer, and the buffer is enciphered and then saved. A failure at any step returns
 * at once, so the save is not reached unless the earlier steps passed. Whether the answers need
 * the extended form decides the object limit, the allowed characters, the marker line and the
 * cipher's reach.
 */
#include "files/AnswerFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "core/AnalysisState.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "core/Version.h"
#include "core/Windows1251.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"
#include "files/Judgements.h"
#include "files/UnitPC1.h"

namespace zevo {
namespace {

constexpr std::string_view ForbiddenInFileNames = "<>:\"/\\|?*";

// Every character that cannot stand in a file name as "_".
std::string WithoutForbiddenCharacters(std::string_view text) {
    std::string name;
    name.reserve(text.size() + 16);
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        // The forbidden characters are all ASCII, so the bytes of longer UTF-8 sequences, 0x80 and
        // above, pass unchanged and no letter is split.
        const bool forbidden =
            byte < 0x20 || byte == 0x7F || ForbiddenInFileNames.find(ch) != std::string_view::npos;
        name += forbidden ? '_' : ch;
    }
    return name;
}

} // namespace

std::string ProgramLine() {
    return "ZEVO-Pair " + std::string(ProgramVersion);
}

std::string FileNameOfText(std::string_view text) {
    const std::string name = WithoutForbiddenCharacters(text);
    // These two names mean the folder itself and its parent, so neither can name a file.
    return name == "." || name == ".." ? "_" : name;
}

std::string AnswerFileName(std::string_view expertName, int32_t ordinal) {
    std::string name = WithoutForbiddenCharacters(expertName);
    // Ordinals below 2 add no number: "Ann" gives "AnnPair.cry" for ordinal 1 and "Ann
    // (2)Pair.cry" for 2.
    if (ordinal >= 2) {
        name += " (" + std::to_string(ordinal) + ")";
    }
    return name + "Pair.cry";
}

Status CheckLineText(std::string_view text, std::string_view what) {
    // Tested before the other control characters, whose test would catch CR and LF too, so that a
    // line break gets its own message.
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        return Error{Tr("{0} \"{1}\" holds a line break.", what, QuoteForMessage(text))};
    }
    // A NUL would end the line when it is read back, and the other control characters are nothing a
    // name or a date holds: they would reach reports and terminals.
    const auto control = std::find_if(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20
        // without the cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (control != text.end()) {
        // The byte is at most 0x7F, so the text takes six characters and the NUL, as in "U+0009".
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X",
                      static_cast<unsigned>(static_cast<unsigned char>(*control)));
        return Error{Tr("{0} \"{1}\" holds the control character {2}.", what, QuoteForMessage(text),
                        std::string(code))};
    }
    if (!FitsWindows1251(text)) {
        return Error{Tr("{0} \"{1}\" holds a character that the Windows-1251 code page lacks.", what,
                        QuoteForMessage(text))};
    }
    return {};
}

Status CheckAnswerFileContents(const AnswerFileContents& contents) {
    const ExpertRow& row = contents.row;
    if (row.name.empty()) {
        return Error{Tr("The expert's name is empty.")};
    }
    if (Status name = CheckLineText(row.name, Tr("The expert's name")); !name) {
        return name;
    }
    if (Status date = CheckLineText(row.assessmentDate, Tr("The assessment date")); !date) {
        return date;
    }
    const auto n = static_cast<int32_t>(contents.objectNames.size());
    const bool extended = NeedsExtendedForm(row.answers);
    const int32_t limit = extended ? MaxJudgedObjects : MaxObjects;
    if (n < 2 || n > limit) {
        return Error{Tr("A group has 2 to {0} objects, not {1}.", limit, n)};
    }
    for (const std::string& object : contents.objectNames) {
        if (object.empty()) {
            return Error{Tr("An object name is empty.")};
        }
        if (Status fits = CheckLineText(object, Tr("The object name")); !fits) {
            return fits;
        }
    }
    // One answer for each unordered pair: 4 objects give 4 * 3 / 2 = 6. The test above has made n
    // at least 2.
    const auto L = static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2;
    if (extended) {
        if (row.answers.size() != L || row.answers.find_first_not_of("01=-") != std::string::npos) {
            return Error{Tr("The answers of \"{0}\" must be {1} characters \"0\", \"1\", \"=\" or \"-\".",
                            QuoteForMessage(row.name), L)};
        }
        return {};
    }
    if (row.answers.size() != L || row.answers.find_first_not_of("01") != std::string::npos) {
        return Error{Tr("The answers of \"{0}\" must be {1} characters \"0\" or \"1\", not \"{2}\".",
                        QuoteForMessage(row.name), L, QuoteForMessage(row.answers))};
    }
    return {};
}

// The order of the lines must match the line numbers in files/AnswerFileLayout.h, so an unused
// line is still written, as an empty one. Clearing first lets the caller reuse one buffer.
void WriteAnswerFileText(LineBuffer& buffer, const AnswerFileContents& contents) {
    const auto n = static_cast<int32_t>(contents.objectNames.size());
    buffer.Clear();
    buffer.AppendLine(contents.row.assessmentDate);
    buffer.AppendLine(std::to_string(contents.row.code));
    buffer.AppendLine(contents.row.name);
    buffer.AppendLine(ProgramLine());
    buffer.AppendLine(contents.source);
    buffer.AppendLine(contents.questionOrder);
    // Ties and pairs not asked make the extended form, which the analysis of complete groups refuses.
    buffer.AppendLine(NeedsExtendedForm(contents.row.answers) ? ExtendedJudgementsLine : "");
    for (int k = 7; k <= 8; ++k) {
        buffer.AppendLine("");
    }
    buffer.AppendLine(std::to_string(n));
    buffer.AppendLine(std::to_string(static_cast<int64_t>(n) * (n - 1) / 2));
    for (const std::string& object : contents.objectNames) {
        buffer.AppendLine(object);
    }
    buffer.AppendLine(contents.row.answers);
}

// Uses the same test as the marker line, so the reach and the form written in the file cannot
// disagree.
CipherReach AnswerFileReach(const AnswerFileContents& contents) {
    return NeedsExtendedForm(contents.row.answers) ? CipherReach::Long : CipherReach::OneCall;
}

Status CheckRoomForExpert(const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    int32_t others = 0;
    // A failed increment sets error and ends the loop, so the test below can tell a listing cut
    // short from a finished one.
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::filesystem::path name = entry->path().filename();
        // The file about to be saved does not count, so an expert can be saved again in a full
        // folder.
        if (IsAnswerFileName(PathUtf8(name)) && name != file.filename()) {
            ++others;
        }
    }
    if (error) {
        return Error{Tr("Cannot list the folder {0}: {1}.", DisplayPath(folder), SystemErrorText(error))};
    }
    if (others >= MaxExperts) {
        return Error{Tr("{0} already holds {1} answer files; a group has at most {2} experts.",
                        DisplayPath(folder), others, MaxExperts)};
    }
    return {};
}

Status SaveAnswerFile(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key,
                      const AnswerFileContents& contents) {
    if (Status checked = CheckAnswerFileContents(contents); !checked) {
        return Error{Tr("Cannot save {0}: {1}", DisplayPath(file), checked.error().message)};
    }
    // This message already names the folder, so it is returned as it is, without the "Cannot save"
    // put before the others.
    if (Status room = CheckRoomForExpert(FolderOfChosenFile(file), file); !room) {
        return room;
    }
    WriteAnswerFileText(buffer, contents);
    if (Status enciphered = EncipherLineBuffer(buffer, key, AnswerFileReach(contents)); !enciphered) {
        return Error{Tr("Cannot save {0}: {1}", DisplayPath(file), enciphered.error().message)};
    }
    return buffer.SaveFile(file);
}

} // namespace zevo
