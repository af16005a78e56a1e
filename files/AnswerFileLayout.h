#pragma once

#include <cstdint>

namespace zevo {

// The lines of an answer file's plain text, counted from 0: the expert's assessment date, code and name;
// line 3 the program that wrote the file, line 5 the question order's form number, line 6 the form of the
// answers (extended files only); the object count, the answer length, then the object names and, after
// them, the answer string.
inline constexpr int64_t AnswerDateLine = 0;
inline constexpr int64_t AnswerCodeLine = 1;
inline constexpr int64_t AnswerNameLine = 2;
inline constexpr int64_t AnswerProgramLine = 3;
inline constexpr int64_t AnswerQuestionOrderLine = 5;
inline constexpr int64_t AnswerFormLine = 6;
inline constexpr int64_t AnswerObjectCountLine = 9;
inline constexpr int64_t AnswerLengthLine = 10;
inline constexpr int64_t AnswerFirstObjectLine = 11;

} // namespace zevo
