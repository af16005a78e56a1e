#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::fuzz {

// Groups made by our own writers, for the seeds and for the scratch folder of the command-line target.

// The plain text of an answer file: Windows-1251 lines, each followed by CR LF.
std::string AnswerFileText(const std::string& name, const std::vector<std::string>& objects,
                           const std::string& answers, int code = 17);

// "Объект 1" to "Объект n".
std::vector<std::string> Objects(int n);

// The answers of a whole group of n objects, every one `choice`.
std::string Answers(int n, char choice);

// The plain text of a group data file of m experts and n objects.
std::string GroupDataText(int m, int n);

// `plain` enciphered with `key` (the built-in key when empty).
std::string Enciphered(std::string_view plain, std::string_view key = {});

// The folder names of the sample groups, the tokens a fuzzer must find to name them.
inline constexpr const char* SampleGroupFolders[] = {
    "G", "Кофейня", "Г\x1b]0;t\a\n1", "\xcf\xe0\xf0\xe0", "bad", "K", "E"};

// Writes into `folder`: the groups of SampleGroupFolders (three answer files each; "Кофейня" with names
// that differ in case only; "bad" with an answer of the wrong length; "K" enciphered with the key "abc";
// "E" empty), the group data file "D.cry", the plain text "plain.txt" and the judgement CSV files
// "j.csv" and "bad.csv" (a winner that is neither object).
void WriteSampleGroups(const std::filesystem::path& folder);

// The whole content of a file (empty when it cannot be read).
std::string ReadFile(const std::filesystem::path& file);

} // namespace zevo::fuzz
