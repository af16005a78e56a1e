#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace zevo {

// The pairs of n objects in the answer string's order: (0,1), (0,2), ..., (n-2,n-1), 0-based.
struct ObjectPair {
    int32_t first = 0;
    int32_t second = 0;

    bool operator==(const ObjectPair&) const = default;
};

int32_t PairCount(int32_t n);
// The position of the pair (i, j), i < j, in the answer string.
int32_t PairIndex(int32_t n, int32_t i, int32_t j);
ObjectPair PairAt(int32_t n, int32_t index);

// One question put to an expert: a pair of the answer string, with the side its objects are shown on.
struct Question {
    int32_t pair = 0;     // position in the answer string
    bool swapped = false; // the pair's second object is shown on the left (first on the form)

    bool operator==(const Question&) const = default;
};

// Every pair of n objects once, in an order and with sides drawn from `seed`. The same seed gives the
// same questions on every platform, so that a printed form can be read back from its number.
std::vector<Question> RandomQuestionOrder(int32_t n, uint32_t seed);

// What a form number stands for: the object count and the seed of the question order.
struct FormNumber {
    int32_t n = 0;
    uint32_t seed = 0; // 0 to MaxFormSeed

    bool operator==(const FormNumber&) const = default;
};

inline constexpr uint32_t MaxFormSeed = 999999;

// A seed for a new form or questionnaire, from the system's random source.
uint32_t NewFormSeed();

// "NN-SSSSSS-C": the object count, the seed, and a check digit over both (Luhn), so that a mistyped
// digit or two swapped neighbours are caught before the wrong order is used.
std::string FormatFormNumber(const FormNumber& number);
// Reads a form number as printed; spaces and dashes may be left out or added anywhere.
Result<FormNumber> ParseFormNumber(std::string_view text);

// The expert's points: object i gets one for every object it was preferred to ("1" chooses the pair's
// first object, anything else the second).
std::vector<int32_t> ExpertPoints(int32_t n, std::string_view answers);

// The classical number of circular triads of one expert, n(n-1)(2n-1)/12 - (1/2) * sum of squared points.
int32_t ClassicalCircularTriads(std::span<const int32_t> points);

// The triads whose judgements go round: a beats b, b beats c, c beats a, each listed once with its
// smallest object first.
std::vector<std::array<int32_t, 3>> CircularTriads(int32_t n, std::string_view answers);

// The answer-string positions of the three pairs of each triad, each position once, ascending.
std::vector<int32_t> PairsOfTriads(int32_t n, std::span<const std::array<int32_t, 3>> triads);

} // namespace zevo
