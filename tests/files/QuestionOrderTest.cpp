/*
 * Checks the numbering of pairs within a group, the seeded order in which they are asked, the form
 * number with its check digit, and the circular triads found in a string of answers. Pairs are
 * numbered row by row, and an answer string holds one character for each pair in that order.
 * Object numbers are 0-based in the code but 1-based in several comments here.
 */
#include "files/QuestionOrder.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace zevo {
namespace {

TEST(QuestionOrder, PairPositionsFollowTheAnswerStringOrder) {
    // n = 5: (1,2) (1,3) (1,4) (1,5) (2,3) (2,4) (2,5) (3,4) (3,5) (4,5), 0-based here.
    const std::vector<ObjectPair> expected = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                              {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(PairAt(5, k), expected[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(PairIndex(5, expected[static_cast<std::size_t>(k)].first,
                            expected[static_cast<std::size_t>(k)].second),
                  k);
    }
    // 15 objects have 15 * 14 / 2 = 105 pairs, so 104 is the last index and names the last two
    // objects.
    EXPECT_EQ(PairAt(15, 104), (ObjectPair{13, 14}));
}

TEST(QuestionOrder, EveryPairOnceAndTheSameOrderForTheSameSeed) {
    for (const int32_t n : {2, 3, 7, 15}) {
        const std::vector<Question> questions = RandomQuestionOrder(n, 4711);
        ASSERT_EQ(questions.size(), static_cast<std::size_t>(PairCount(n)));
        // A set as large as the list means no duplicates; with 0 as its lowest and PairCount(n) -
        // 1 as its highest number, it must hold each pair exactly once.
        std::set<int32_t> pairs;
        for (const Question& q : questions) {
            pairs.insert(q.pair);
        }
        EXPECT_EQ(pairs.size(), questions.size());
        EXPECT_EQ(*pairs.begin(), 0);
        EXPECT_EQ(*pairs.rbegin(), PairCount(n) - 1);
        EXPECT_EQ(RandomQuestionOrder(n, 4711), questions);
    }
    const std::vector<Question> a = RandomQuestionOrder(15, 1);
    const std::vector<Question> b = RandomQuestionOrder(15, 2);
    EXPECT_NE(a, b);
    // Both sides turn up, and the order is no mere identity.
    const auto swapped = std::count_if(a.begin(), a.end(), [](const Question& q) { return q.swapped; });
    // Between 21 and 84 of the 105 questions must be swapped. The seed is fixed, so the count does
    // not vary from run to run.
    EXPECT_GT(swapped, 20);
    EXPECT_LT(swapped, 85);
    EXPECT_FALSE(std::is_sorted(a.begin(), a.end(), [](auto& x, auto& y) { return x.pair < y.pair; }));
}

TEST(QuestionOrder, TheOrderOfASeedIsFixedAcrossPlatforms) {
    // Pinned so that a form printed by one build is read back by any other.
    const std::vector<Question> questions = RandomQuestionOrder(4, 123456);
    std::string text;
    for (const Question& q : questions) {
        text += std::to_string(q.pair) + (q.swapped ? "s " : " ");
    }
    // An "s" marks a swapped question. A change in how the random numbers are drawn or used shows
    // up here, and would also reorder forms already printed.
    EXPECT_EQ(text, "5s 0s 3s 2s 4 1s ");
}

TEST(FormNumber, RoundTripsAndCatchesTypingMistakes) {
    for (const FormNumber number : {FormNumber{2, 0}, FormNumber{15, 999999}, FormNumber{7, 123456}}) {
        const std::string text = FormatFormNumber(number);
        const Result<FormNumber> read = ParseFormNumber(text);
        ASSERT_TRUE(read.ok()) << text << ": " << read.error().message;
        EXPECT_EQ(read.value(), number);
        std::string compact = text;
        std::erase(compact, '-');
        EXPECT_TRUE(ParseFormNumber(" " + compact + " ").ok());
        // Any one digit changed, or two neighbours swapped, is caught by the check digit.
        for (std::size_t k = 0; k < compact.size(); ++k) {
            std::string typo = compact;
            typo[k] = static_cast<char>('0' + (typo[k] - '0' + 3) % 10);
            EXPECT_FALSE(ParseFormNumber(typo).ok()) << typo;
            // Equal neighbours are skipped because swapping them changes nothing. A 0 next to a 9
            // is skipped too, so 09 typed for 90 is not covered by this check.
            if (k + 1 < compact.size() && compact[k] != compact[k + 1] &&
                !((compact[k] == '0' && compact[k + 1] == '9') ||
                  (compact[k] == '9' && compact[k + 1] == '0'))) {
                std::string swap = compact;
                std::swap(swap[k], swap[k + 1]);
                EXPECT_FALSE(ParseFormNumber(swap).ok()) << swap;
            }
        }
    }
    // The check digit is taken from the result itself, so this pins the zero padding and the
    // dashes but not the digit's value.
    EXPECT_EQ(FormatFormNumber({7, 123456}), "07-123456-" + FormatFormNumber({7, 123456}).substr(10));
    EXPECT_EQ(ParseFormNumber("07-12345-1").error().message,
              "The form number \"07-12345-1\" has 8 digits; a form number has 9 (NN-SSSSSS-C).");
    EXPECT_EQ(ParseFormNumber("07/123456/1").error().message,
              "The form number \"07/123456/1\" holds a character other than digits, dashes and spaces.");
    // Formatting accepts a group size of 1, so this text has a matching check digit and only its
    // size is wrong.
    const std::string one = FormatFormNumber({1, 5});
    EXPECT_EQ(ParseFormNumber(one).error().message,
              "The form number \"" + one + "\" is for 1 objects; a group has 2 to 15.");
}

TEST(CircularTriads, ClassicalCountAndTheCyclesThemselves) {
    struct Case {
        int32_t n;
        std::string answers;
        std::vector<int32_t> points;
        // Depends on the points alone: all triples less p * (p - 1) / 2 for each object with p
        // points. Points 2, 1, 1, 2 give 4 - 1 - 0 - 0 - 1 = 2.
        int32_t classical;
        // A triad starts at its lowest object and then follows the wins. Where this is left empty,
        // only the number of triads is checked.
        std::vector<std::array<int32_t, 3>> triads;
    };
    const std::vector<Case> cases = {
        // 1 beats 2, 2 beats 3, 3 beats 1.
        {3, "101", {1, 1, 1}, 1, {{0, 1, 2}}},
        // The reverse cycle: 1 beats 3, 3 beats 2, 2 beats 1.
        {3, "010", {1, 1, 1}, 1, {{0, 2, 1}}},
        {3, "111", {2, 1, 0}, 0, {}},
        // 1>2, 3>1, 1>4, 2>3, 4>2, 4>3: points 2, 1, 1, 2 and two cycles, 1>2>3>1 and 1>4>3>1.
        {4, "101100", {2, 1, 1, 2}, 2, {{0, 1, 2}, {0, 3, 2}}},
        {5, "1111111111", {4, 3, 2, 1, 0}, 0, {}},
        // A full rotation, i beating i+1 and i+2 (mod 5): every object 2 points, the most cycles there are.
        {5,
         "1100"
         "110"
         "11"
         "1",
         {2, 2, 2, 2, 2},
         5,
         {}},
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> points = ExpertPoints(c.n, c.answers);
        EXPECT_EQ(points, c.points) << c.answers;
        EXPECT_EQ(ClassicalCircularTriads(points), c.classical) << c.answers;
        const auto triads = CircularTriads(c.n, c.answers);
        EXPECT_EQ(static_cast<int32_t>(triads.size()), c.classical) << c.answers;
        if (!c.triads.empty()) {
            EXPECT_EQ(triads, c.triads) << c.answers;
        }
    }
    // Pair 1, objects 0 and 2, belongs to both cycles but appears once; pair 4, objects 1 and 3,
    // belongs to neither.
    EXPECT_EQ(PairsOfTriads(4, CircularTriads(4, "101100")), (std::vector<int32_t>{0, 1, 2, 3, 5}));
}

} // namespace
} // namespace zevo
