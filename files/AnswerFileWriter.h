#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/ExpertRow.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/LineBuffer.h"

namespace zevo {

// Writing one expert's answer file, the file that group opening reads back: line 0 the assessment date,
// 1 the code, 2 the name, 3 the program, 4 how the answers were collected, 5 the question order's form
// number, 6 "judgements: 2" when the answers hold a tie "=" or a pair not asked "-" (else empty), 7 and 8
// empty, 9 n, 10 L, the object names, the answer string.

struct AnswerFileContents {
    ExpertRow row;
    std::vector<std::string> objectNames;
    std::string source;        // e.g. "Анкета эксперта", "Импорт CSV"
    std::string questionOrder; // the form number of the order the pairs were put in; empty when none
};

// The program and version, as line 3 of every file written.
std::string ProgramLine();

// "<name>Pair.cry", with every character that cannot stand in a file name (control characters and
// < > : " / \ | ? *) as "_"; the k-th expert of one name (k >= 2) gets " (k)" before "Pair.cry".
std::string AnswerFileName(std::string_view expertName, int32_t ordinal = 1);

// A text (a group code, an expert's name) as part of a file name by the same rule: every character that
// cannot stand in a file name as "_", and so no folder separator; a text that would be "." or ".." as a
// whole becomes "_" as well, so the name stays in the folder it is proposed in.
std::string FileNameOfText(std::string_view text);

// A text that goes into a file line must fit Windows-1251 and hold no line break; refused with a message
// that names `what` and quotes the text.
Status CheckLineText(std::string_view text, std::string_view what);

// Every text fits a line, the name is not empty, there are 2 to 15 objects, and the answers are one "0"
// or "1" per pair; answers that hold "=" or "-" (the extended form) may be of up to 2,000 objects.
Status CheckAnswerFileContents(const AnswerFileContents& contents);

// Fills `buffer` with the plain text of the file.
void WriteAnswerFileText(LineBuffer& buffer, const AnswerFileContents& contents);

// How far the cipher reaches for the file: one call for today's form, the long reach for the extended
// form (whose 2,000 objects need some two million characters of answers).
CipherReach AnswerFileReach(const AnswerFileContents& contents);

// Refuses to add a 16th answer file to `folder`; replacing the file `file`, when it is there, is no new one.
Status CheckRoomForExpert(const std::filesystem::path& folder, const std::filesystem::path& file);

// Checks the contents and the room in the file's folder, writes, enciphers and saves the file whole or
// not at all.
Status SaveAnswerFile(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key,
                      const AnswerFileContents& contents);

} // namespace zevo
