/*
 * Rebuilds the question order of each expert from the form number and counts how often the object
 * on the left was chosen.
 */
#include "analysis/QuestionOrderBias.h"

#include "files/QuestionOrder.h"
#include "statistics/PositionBias.h"

namespace zevo {

std::vector<std::optional<PositionBiasFigures>>
PositionBiasOfExperts(std::span<const ExpertRow> experts, std::span<const std::string> questionOrders,
                      int32_t n) {
    std::vector<std::optional<PositionBiasFigures>> bias(experts.size());
    for (std::size_t e = 0; e < experts.size() && e < questionOrders.size(); ++e) {
        const Result<FormNumber> number = ParseFormNumber(questionOrders[e]);
        const std::string& answers = experts[e].answers;
        // The answers are looked up by pair below, so there must be one for each pair of n
        // objects; otherwise the expert's entry stays empty.
        if (!number || number->n != n || static_cast<int32_t>(answers.size()) != PairCount(n)) {
            continue;
        }
        int32_t left = 0;
        int32_t asked = 0;
        for (const Question& q : RandomQuestionOrder(n, number->seed)) {
            // "1" chooses the pair's first object, which is on the left unless the sides were swapped.
            const bool first = answers[static_cast<std::size_t>(q.pair)] == '1';
            // Adds 1 for a '1' on unswapped sides or another answer on swapped ones; a '1' on
            // swapped sides adds 0.
            left += first != q.swapped ? 1 : 0;
            ++asked;
        }
        bias[e] = ComputePositionBias(left, asked);
    }
    return bias;
}

} // namespace zevo
