/*
 * Numbers the pairs of n objects, draws reproducible question orders from a seed, and scores an
 * expert's answers. PairIndex and PairAt convert between a pair and its place in the answer
 * string, and the scoring functions rely on that same order. A form number carries the object
 * count and seed, so ParseFormNumber followed by RandomQuestionOrder rebuilds the questions of a
 * printed form. Changing how random numbers are drawn, or in what order, would therefore make
 * existing forms unreadable.
 */
#include "files/QuestionOrder.h"

#include <algorithm>
#include <cassert>
#include <random>

#include "core/Text.h"

namespace zevo {
namespace {

// A number below `bound` from the generator's raw output, without the modulo bias and without
// std::uniform_int_distribution, whose results differ between standard libraries.
uint32_t Below(std::mt19937& generator, uint32_t bound) {
    assert(bound > 0);
    // The limit is the largest multiple of bound that UINT32_MAX holds; values from there up are
    // drawn again. For bound 10 it is 4294967290, so each remainder 0 to 9 is equally likely.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    uint32_t value = 0;
    do {
        value = static_cast<uint32_t>(generator());
    } while (value >= limit);
    return value % bound;
}

constexpr std::size_t CountDigits = 2;
constexpr std::size_t SeedDigits = 6;

// The Luhn check digit of a string of decimal digits.
int LuhnCheckDigit(std::string_view digits) {
    // For 5 objects and seed 123 the digits are "05000123". From the right they add 6, 2, 2, 0, 0,
    // 0, 1 (5 doubled is 10, less 9) and 0, in all 11, so the check digit is 9.
    int sum = 0;
    bool doubled = true; // the rightmost digit is doubled, the check digit goes after it
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        if (doubled) {
            d *= 2;
            if (d > 9) {
                d -= 9;
            }
        }
        sum += d;
        doubled = !doubled;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return (10 - sum % 10) % 10;
}

std::string Padded(uint32_t value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) {
        text.insert(0, width - text.size(), '0');
    }
    return text;
}

} // namespace

int32_t PairCount(int32_t n) {
    return n * (n - 1) / 2;
}

int32_t PairIndex(int32_t n, int32_t i, int32_t j) {
    assert(0 <= i && i < j && j < n);
    // The first term counts the pairs in the rows before i, the second the step within row i. For
    // n = 5 the pair (1, 3) is at 4 + 1 = 5.
    return i * (2 * n - i - 1) / 2 + (j - i - 1);
}

ObjectPair PairAt(int32_t n, int32_t index) {
    assert(index >= 0 && index < PairCount(n));
    int32_t i = 0;
    // Row i holds n - 1 - i pairs. For n = 5, index 5 passes the four pairs of row 0 and leaves 1
    // in row 1, which is the pair (1, 3).
    while (index >= n - 1 - i) {
        index -= n - 1 - i;
        ++i;
    }
    return ObjectPair{i, i + 1 + index};
}

std::vector<Question> RandomQuestionOrder(int32_t n, uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<Question> questions(static_cast<std::size_t>(std::max(PairCount(n), 0)));
    for (std::size_t k = 0; k < questions.size(); ++k) {
        questions[k].pair = static_cast<int32_t>(k);
    }
    // Fisher-Yates, then one coin per question for its sides.
    for (std::size_t k = questions.size(); k > 1; --k) {
        std::swap(questions[k - 1], questions[Below(generator, static_cast<uint32_t>(k))]);
    }
    // The coins continue the generator's sequence after the shuffle, so merging the two loops
    // would change the questions that a seed gives.
    for (Question& question : questions) {
        question.swapped = Below(generator, 2) == 1;
    }
    return questions;
}

uint32_t NewFormSeed() {
    std::random_device source;
    return static_cast<uint32_t>(source()) % (MaxFormSeed + 1);
}

std::string FormatFormNumber(const FormNumber& number) {
    // A larger count or seed would not be cut by Padded but would add a digit, and ParseFormNumber
    // would refuse the number.
    assert(number.n >= 0 && number.n <= 99 && number.seed <= MaxFormSeed);
    const std::string count = Padded(static_cast<uint32_t>(number.n), CountDigits);
    const std::string seed = Padded(number.seed, SeedDigits);
    return count + "-" + seed + "-" + std::to_string(LuhnCheckDigit(count + seed));
}

Result<FormNumber> ParseFormNumber(std::string_view text) {
    std::string digits;
    for (const char ch : text) {
        if (ch >= '0' && ch <= '9') {
            digits += ch;
        } else if (ch != '-' && ch != ' ') {
            return Error{"The form number \"" + QuoteForMessage(text) +
                         "\" holds a character other than digits, dashes and spaces."};
        }
    }
    if (digits.size() != CountDigits + SeedDigits + 1) {
        return Error{"The form number \"" + QuoteForMessage(text) + "\" has " +
                     std::to_string(digits.size()) + " digits; a form number has 9 (NN-SSSSSS-C)."};
    }
    const std::string_view body = std::string_view(digits).substr(0, CountDigits + SeedDigits);
    // Tested before the object count, so that a wrong digit in the count is reported as a typing
    // mistake and not as a group of the wrong size.
    if (digits.back() - '0' != LuhnCheckDigit(body)) {
        return Error{"The form number \"" + QuoteForMessage(text) +
                     "\" is mistyped: its check digit does not match."};
    }
    FormNumber number;
    number.n = std::stoi(digits.substr(0, CountDigits));
    number.seed = static_cast<uint32_t>(std::stoul(digits.substr(CountDigits, SeedDigits)));
    if (number.n < 2 || number.n > 15) {
        return Error{"The form number \"" + QuoteForMessage(text) + "\" is for " + std::to_string(number.n) +
                     " objects; a group has 2 to 15."};
    }
    return number;
}

std::vector<int32_t> ExpertPoints(int32_t n, std::string_view answers) {
    std::vector<int32_t> points(static_cast<std::size_t>(n), 0);
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j, ++k) {
            // k advances in step with PairIndex. A position past the end of a short string counts
            // as the second object chosen, and CircularTriads reads it the same way.
            const bool firstChosen = static_cast<std::size_t>(k) < answers.size() && answers[k] == '1';
            ++points[static_cast<std::size_t>(firstChosen ? i : j)];
        }
    }
    return points;
}

int32_t ClassicalCircularTriads(std::span<const int32_t> points) {
    const auto n = static_cast<int64_t>(points.size());
    // n(n-1)(2n-1)/6 is the sum of the squares 0..n-1, what the points of a transitive expert give.
    const int64_t transitive = n * (n - 1) * (2 * n - 1) / 6;
    int64_t squares = 0;
    for (const int32_t s : points) {
        squares += int64_t{s} * s;
    }
    // Three objects beating each other in a circle have the points 1, 1, 1: (5 - 3) / 2 = 1 triad.
    // The difference is even when the points add up to n(n-1)/2, as those of ExpertPoints do,
    // because a number and its square are both odd or both even.
    return static_cast<int32_t>((transitive - squares) / 2);
}

std::vector<std::array<int32_t, 3>> CircularTriads(int32_t n, std::string_view answers) {
    auto beats = [&](int32_t a, int32_t b) {
        const int32_t k = a < b ? PairIndex(n, a, b) : PairIndex(n, b, a);
        const bool firstChosen = static_cast<std::size_t>(k) < answers.size() && answers[k] == '1';
        // The answer is stored for the smaller index first, so a query the other way round is
        // inverted: with '0' at the pair (0, 2), beats(2, 0) is true.
        return (a < b) == firstChosen;
    };
    std::vector<std::array<int32_t, 3>> triads;
    for (int32_t a = 0; a < n; ++a) {
        for (int32_t b = a + 1; b < n; ++b) {
            for (int32_t c = b + 1; c < n; ++c) {
                // Three objects can go round in just two directions, and both branches start from
                // a, the smallest. For n = 3 the answers "101" give {0, 1, 2}.
                if (beats(a, b) && beats(b, c) && beats(c, a)) {
                    triads.push_back({a, b, c});
                } else if (beats(a, c) && beats(c, b) && beats(b, a)) {
                    triads.push_back({a, c, b});
                }
            }
        }
    }
    return triads;
}

std::vector<int32_t> PairsOfTriads(int32_t n, std::span<const std::array<int32_t, 3>> triads) {
    std::vector<int32_t> pairs;
    for (const auto& triad : triads) {
        for (int k = 0; k < 3; ++k) {
            const int32_t a = triad[static_cast<std::size_t>(k)];
            const int32_t b = triad[static_cast<std::size_t>((k + 1) % 3)];
            pairs.push_back(PairIndex(n, std::min(a, b), std::max(a, b)));
        }
    }
    // Triads may share a pair, as {0, 1, 2} and {0, 1, 3} share (0, 1). std::unique drops only
    // neighbouring duplicates, so the sort must come first.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

} // namespace zevo
