/*
 * Stores a whole group as one enciphered text of lines and reads it back. Saving builds the plain
 * text in the caller's LineBuffer, tests its size, enciphers it there and only then writes the
 * file; reading deciphers in the same buffer before it looks at a line. Where a line stands
 * follows from the two counts at the top, so both are checked before they size or address
 * anything. ObjectsOfGroupData and GroupCodeOfDataFile then derive the rest from what was read and
 * from the file's name.
 */
#include "files/GroupDataFile.h"

#include <cassert>

#include "core/AnalysisState.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "files/FileIO.h"
#include "files/UnitPC1.h"

namespace zevo {
namespace {

constexpr int64_t ExpertCountLine = 0;
constexpr int64_t ObjectCountLine = 1;
constexpr std::size_t CodeSuffixChars = 4; // ".cry"

// A count line: an integer from 0 to 15.
Result<int32_t> ReadCountLine(const LineBuffer& buffer, int64_t k, const std::filesystem::path& file,
                              std::string_view meaning) {
    const Result<int32_t> count = ReadIntegerLine(buffer, k, file, meaning);
    if (!count) {
        return count;
    }
    // Zero passes, so a group without experts or objects reads as empty lists.
    if (count.value() < 0 || count.value() > MaxExperts) {
        return Error{Tr("{0}, line {1} ({2}): \"{3}\" is not between 0 and {4}.", DisplayPath(file), k,
                        meaning, QuoteForMessage(buffer.Line(k)), MaxExperts)};
    }
    return count;
}

} // namespace

void WriteGroupDataText(LineBuffer& buffer, std::span<const ExpertRow> rows,
                        std::span<const std::string> objectNames) {
    // The caller must keep to these limits; assert tests them only in builds without NDEBUG.
    assert(rows.size() <= static_cast<std::size_t>(MaxExperts));
    assert(objectNames.size() <= static_cast<std::size_t>(MaxObjects));
    buffer.Clear();
    buffer.AppendLine(std::to_string(rows.size()));
    buffer.AppendLine(std::to_string(objectNames.size()));
    for (const ExpertRow& row : rows) {
        buffer.AppendLine(row.assessmentDate);
    }
    for (const ExpertRow& row : rows) {
        buffer.AppendLine(row.name);
    }
    for (const std::string& name : objectNames) {
        buffer.AppendLine(name);
    }
    for (const ExpertRow& row : rows) {
        buffer.AppendLine(row.answers);
    }
}

Status SaveGroupDataFile(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key,
                         std::span<const ExpertRow> rows, std::span<const std::string> objectNames) {
    WriteGroupDataText(buffer, rows, objectNames);
    // Tested on the finished text, since its size depends on the names and answers and not on the
    // counts alone.
    if (buffer.Text().size() > Pc1MaxEncipherBytes) {
        return Error{
            Tr("Cannot save {0}: the group's text has {1} bytes, more than the {2} a group data file "
               "can hold.",
               DisplayPath(file), buffer.Text().size(), Pc1MaxEncipherBytes)};
    }
    if (Status enciphered = EncipherLineBuffer(buffer, key); !enciphered) {
        return Error{DisplayPath(file) + ": " + enciphered.error().message};
    }
    return buffer.SaveFile(file);
}

Status ReadGroupDataFile(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key,
                         GroupDataContents& contents) {
    // Emptied first, so that a failed read cannot leave fields of an earlier file in a reused
    // `contents`.
    contents = GroupDataContents{};
    if (Status loaded = buffer.LoadFile(file); !loaded) {
        return loaded;
    }
    if (Status deciphered = DecipherLineBuffer(buffer, key); !deciphered) {
        return Error{DisplayPath(file) + ": " + deciphered.error().message};
    }
    // Taken as text before either is parsed, so a caller can still show both lines after a
    // refusal.
    contents.mLine = buffer.Line(ExpertCountLine);
    contents.nLine = buffer.Line(ObjectCountLine);
    const Result<int32_t> m = ReadCountLine(buffer, ExpertCountLine, file, Tr("the number of experts"));
    if (!m) {
        return m.error();
    }
    contents.m = m.value();
    const Result<int32_t> n = ReadCountLine(buffer, ObjectCountLine, file, Tr("the number of objects"));
    if (!n) {
        return n.error();
    }
    contents.n = n.value();

    const int64_t experts = m.value();
    const int64_t objects = n.value();
    contents.rows.resize(static_cast<std::size_t>(experts));
    for (int64_t k = 1; k <= experts; ++k) {
        ExpertRow& row = contents.rows[static_cast<std::size_t>(k - 1)];
        row.assessmentDate = buffer.Line(k + 1);
        row.name = buffer.Line(experts + k + 1);
        row.answers = buffer.Line(2 * experts + objects + k + 1);
    }
    contents.objectNames.reserve(static_cast<std::size_t>(objects));
    for (int64_t k = 1; k <= objects; ++k) {
        contents.objectNames.push_back(buffer.Line(2 * experts + k + 1));
    }
    return {};
}

GroupObjects ObjectsOfGroupData(const GroupDataContents& contents) {
    GroupObjects objects;
    objects.n = contents.n.value_or(0);
    objects.L = objects.n * (objects.n - 1) / 2;
    objects.objectNames = contents.objectNames;
    // Keeps the list exactly n long; a shorter one is padded with empty names.
    objects.objectNames.resize(static_cast<std::size_t>(objects.n));
    return objects;
}

std::string GroupCodeOfDataFile(const std::filesystem::path& file) {
    const std::string name = PathUtf8(file.filename());
    const std::size_t chars = CharCount(name);
    // The suffix is cut by length and its text is not compared: "AB.cry" has 6 characters and
    // gives "AB".
    if (chars <= CodeSuffixChars) {
        return {};
    }
    return std::string(FirstChars(name, chars - CodeSuffixChars));
}

} // namespace zevo
