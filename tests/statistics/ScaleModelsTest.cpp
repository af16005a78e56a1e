/*
 * Checks paired-comparison scale fits against reference figures, and the condition under which a
 * maximum likelihood estimate exists. Each table row pairs a deferred source of counts and a link
 * with the expected figures; the parameterised test builds the counts, hands them to FitScaleModel
 * and compares the method, the figures per object, the fit test and the worths in turn. The first
 * object is the origin of the scale in the table, so its ability and standard error are 0 and the
 * other abilities are differences from it. Groups with fewer than two objects must give no model.
 */
#include "statistics/ScaleModels.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "MeasuresFixture.h"
#include "SampleGroups.h"

namespace zevo::testing {
namespace {

// The pair counts of a sample group or of a group made from answer strings.
using CountsSource = std::function<AnalysisState()>;
// The group is loaded when the returned function runs, inside a test, because the table that calls
// this is built during static initialisation, where a failed load could not be reported against a
// case. The lambda keeps the pointer and not the characters, so pass a string literal or something
// that lives as long.
CountsSource Sample(const char* name) {
    return [name] { return LoadSampleGroup(name).state; };
}
// Both arguments are captured by copy, since the vector passed in may be a temporary that is gone
// before the test runs. Each string is one expert's answers to the n(n-1)/2 pairs in the order
// 1-2, 1-3, ..., 2-3, ..., and '1' prefers the first object of the pair: for n = 3, "101" means
// that 1 beats 2, 3 beats 1 and 2 beats 3.
CountsSource Answers(int32_t n, std::vector<std::string> answers) {
    return [n, answers] { return MakeGroup(n, answers).state; };
}

struct ReferenceFit {
    const char* what;
    CountsSource counts;
    ScaleLink link;
    // The estimator the fit must report: bias reduction where the maximum likelihood estimate does
    // not exist. If both of two experts choose the first object, its plain logit would be
    // infinite; with two objects Firth's correction amounts to adding half a win to each side, so
    // the second ability is -ln(2.5 / 0.5) = -1.6094.
    FitMethod method;
    // Distances from the first object on the scale of the link. At 3 wins to 1 the second object
    // has probability 0.25 against the first, which is ln(0.25 / 0.75) = -1.0986 under logit and
    // the normal quantile of 0.25, -0.6745, under probit.
    std::vector<double> abilities;
    // Uncertainty of the distance from the first object, whose own entry is therefore 0. For 3 to
    // 1 under logit it is 1 / sqrt(4 * 0.75 * 0.25) = 1.1547.
    std::vector<double> standardErrors;
    // Twice the log-likelihood gap between the observed shares and the fitted ones. Five experts
    // in the same cycle leave the three abilities equal, so 15 unanimous answers fitted at one
    // half give 2 * 15 * ln 2 = 20.794. With two objects neither this nor pValue is compared.
    double deviance;
    double pValue;
    // Under logit this is exp(ability) scaled to sum to 1: abilities 0 and -1.0986 give 1 / (1 +
    // 1/3) = 0.75 and 0.25. Probit rows leave it empty.
    std::vector<double> worths; // Bradley-Terry only
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ReferenceFit; it lets a failing case show its name and link.
void PrintTo(const ReferenceFit& c, std::ostream* os) {
    *os << c.what << (c.link == ScaleLink::Logit ? ", logit" : ", probit");
}

// Values of R's BradleyTerry2::BTm (br = TRUE where the estimate does not exist), brglm2 and psychotools,
// fitted to tight convergence by tests/statistics/reference/make-reference.R.
const ReferenceFit kReferenceFits[] = {
    {"Energy15",
     Sample("Energy15"),
     ScaleLink::Logit,
     FitMethod::MaximumLikelihood,
     {0, 1.534829401659e-01, -4.104562200809e-01, -1.046468460367e+00, -2.376108191882e+00,
      -4.226179080882e+00, -1.872300214156e+00, -2.376108191882e+00, -2.448941962832e+00, -2.848443311767e+00,
      -2.255556147359e+00, -3.881109443851e+00, -1.099607589114e+00, -1.727662243894e+00,
      -3.309747403880e+00},
     {0, 2.773768214952e-01, 2.635721482236e-01, 2.582366536659e-01, 2.640296750836e-01, 3.119065124065e-01,
      2.598210605663e-01, 2.640296750836e-01, 2.648493079499e-01, 2.704546716092e-01, 2.627963400710e-01,
      2.970608324760e-01, 2.581076249338e-01, 2.590525346191e-01, 2.797514932333e-01},
     3.827921396622e+01,
     9.999997842760e-01,
     {2.298004911317e-01, 2.679216113577e-01, 1.524375924639e-01, 8.070036048632e-02, 2.135110107072e-02,
      3.356948650868e-03, 3.533631852635e-02, 2.135110107072e-02, 1.985130086594e-02, 1.331336197753e-02,
      2.408659243686e-02, 4.740307745330e-03, 7.652396146180e-02, 4.083539617989e-02, 8.393554574423e-03}},
    {"Energy15",
     Sample("Energy15"),
     ScaleLink::Probit,
     FitMethod::MaximumLikelihood,
     {0, 6.995135247637e-02, -2.301773566477e-01, -5.838334693355e-01, -1.356502560695e+00,
      -2.385698326811e+00, -1.060183713551e+00, -1.353199671918e+00, -1.398377560356e+00, -1.629256620715e+00,
      -1.278689726633e+00, -2.204021985264e+00, -6.106042621823e-01, -9.756025306010e-01,
      -1.880896933453e+00},
     {0, 1.546527474733e-01, 1.486304412040e-01, 1.452287531988e-01, 1.468899789555e-01, 1.674577645497e-01,
      1.450114209357e-01, 1.468609374413e-01, 1.472742770495e-01, 1.499485814865e-01, 1.462546671616e-01,
      1.616480017631e-01, 1.450976360506e-01, 1.447459834691e-01, 1.540537530018e-01},
     4.780634720041e+01,
     9.999456656185e-01,
     {}},
    {"Кофейня",
     Sample("Кофейня"),
     ScaleLink::Logit,
     FitMethod::MaximumLikelihood,
     {0, 1.645917274845e+00, 3.507880748943e+00, -2.225208524636e-01, -4.533144359203e-01,
      4.371474403227e-01},
     {0, 7.711857208622e-01, 1.172588003459e+00, 6.687559677441e-01, 6.803326989874e-01, 6.671923339582e-01},
     1.461869645602e+01,
     1.465941890968e-01,
     {2.350313084604e-02, 1.218817015170e-01, 7.844747524794e-01, 1.881421662101e-02, 1.493666911205e-02,
      3.638952942451e-02}},
    {"Кофейня",
     Sample("Кофейня"),
     ScaleLink::Probit,
     FitMethod::MaximumLikelihood,
     {0, 9.535576099647e-01, 2.034063107223e+00, -1.289632009175e-01, -2.660525819018e-01,
      2.493470370304e-01},
     {0, 4.316158928045e-01, 6.062576198281e-01, 4.050800734002e-01, 4.099832891955e-01, 4.013777724691e-01},
     1.445026319716e+01,
     1.534263585898e-01,
     {}},
    {"Laptops",
     Sample("Laptops"),
     ScaleLink::Logit,
     FitMethod::BiasReduced,
     {0, 1.927448145203e-01, -2.114744497799e+00, 7.867279299506e-01, -4.820312358714e+00},
     {0, 6.401880463159e-01, 8.927418334474e-01, 6.709980038675e-01, 1.636122037096e+00},
     5.278142237560e+00,
     5.086657932873e-01,
     {2.203856629096e-01, 2.672337756003e-01, 2.659264109754e-02, 4.840106713872e-01, 1.777249005277e-03}},
    {"Laptops",
     Sample("Laptops"),
     ScaleLink::Probit,
     FitMethod::BiasReduced,
     {0, 1.342760433611e-01, -1.202558195400e+00, 4.999068017985e-01, -2.695255101317e+00},
     {0, 3.865714251666e-01, 4.636043218833e-01, 4.014158880715e-01, 8.070892904830e-01},
     5.091312796194e+00,
     5.321561263913e-01,
     {}},
    {"object 1 wins everything, others mixed",
     Answers(4, {"111101", "111010", "111100"}),
     ScaleLink::Logit,
     FitMethod::BiasReduced,
     {0, -2.873950254520e+00, -3.251342489063e+00, -2.500327937329e+00},
     {0, 1.560068956794e+00, 1.594030380472e+00, 1.527738897253e+00},
     1.171848600101e+00,
     7.597637925650e-01,
     {8.494331593635e-01, 4.797207166063e-02, 3.289191117587e-02, 6.970285780001e-02}},
    {"object 1 wins everything, others mixed",
     Answers(4, {"111101", "111010", "111100"}),
     ScaleLink::Probit,
     FitMethod::BiasReduced,
     {0, -1.662513832042e+00, -1.898821818847e+00, -1.433573352708e+00},
     {0, 7.824153930044e-01, 8.065077006204e-01, 7.608136917142e-01},
     1.089041179637e+00,
     7.797202235823e-01,
     {}},
    {"one expert, every answer 1",
     Answers(4, {"111111"}),
     ScaleLink::Logit,
     FitMethod::BiasReduced,
     {0, -1.040753605478e+00, -1.993686116361e+00, -3.034439721839e+00},
     {0, 1.846901932254e+00, 2.019073052636e+00, 2.309249836570e+00},
     2.466825297827e+00,
     4.813163392873e-01,
     {6.504139070422e-01, 2.297186581685e-01, 8.858148155189e-02, 3.128595323740e-02}},
    {"one expert, every answer 1",
     Answers(4, {"111111"}),
     ScaleLink::Probit,
     FitMethod::BiasReduced,
     {0, -6.380910603639e-01, -1.212932168509e+00, -1.851023228873e+00},
     {0, 1.062417649204e+00, 1.128637893501e+00, 1.274643471897e+00},
     2.421135802154e+00,
     4.897123271819e-01,
     {}},
    {"two objects, 3 to 1",
     Answers(2, {"1", "1", "1", "0"}),
     ScaleLink::Logit,
     FitMethod::MaximumLikelihood,
     {0, -1.098612288668e+00},
     {0, 1.154700538379e+00},
     0.000000000000e+00,
     1.000000000000e+00,
     {7.500000000000e-01, 2.500000000000e-01}},
    {"two objects, 3 to 1",
     Answers(2, {"1", "1", "1", "0"}),
     ScaleLink::Probit,
     FitMethod::MaximumLikelihood,
     {0, -6.744897501961e-01},
     {0, 6.813162755120e-01},
     0.000000000000e+00,
     1.000000000000e+00,
     {}},
    {"two objects, all choose the first",
     Answers(2, {"1", "1"}),
     ScaleLink::Logit,
     FitMethod::BiasReduced,
     {0, -1.609437912434e+00},
     {0, 1.897366596101e+00},
     7.292862271758e-01,
     0.000000000000e+00,
     {8.333333333333e-01, 1.666666666667e-01}},
    {"two objects, all choose the first",
     Answers(2, {"1", "1"}),
     ScaleLink::Probit,
     FitMethod::BiasReduced,
     {0, -1.061516275419e+00},
     {0, 1.093864455197e+00},
     6.230036323581e-01,
     0.000000000000e+00,
     {}},
    {"five experts identical",
     Answers(3, Repeat("101", 5)),
     ScaleLink::Logit,
     FitMethod::MaximumLikelihood,
     {0, 2.808666774861e-16, 0.000000000000e+00},
     {0, 7.302967433402e-01, 7.302967433402e-01},
     2.079441541680e+01,
     5.113184573603e-06,
     {3.333333333333e-01, 3.333333333333e-01, 3.333333333333e-01}},
    {"five experts identical",
     Answers(3, Repeat("101", 5)),
     ScaleLink::Probit,
     FitMethod::MaximumLikelihood,
     {0, 0.000000000000e+00, 0.000000000000e+00},
     {0, 4.576456164319e-01, 4.576456164319e-01},
     2.079441541680e+01,
     5.113184573603e-06,
     {}},
    {"two objects, one expert",
     Answers(2, {"1"}),
     ScaleLink::Logit,
     FitMethod::BiasReduced,
     {0, -1.098612288668e+00},
     {0, 2.309401076759e+00},
     5.753641449036e-01,
     0.000000000000e+00,
     {7.500000000000e-01, 2.500000000000e-01}},
    {"two objects, one expert",
     Answers(2, {"1"}),
     ScaleLink::Probit,
     FitMethod::BiasReduced,
     {0, -7.652765519311e-01},
     {0, 1.396257315577e+00},
     5.021948968434e-01,
     0.000000000000e+00,
     {}},
    {"fifteen experts, every answer 1",
     Answers(15, Repeat(std::string(105, '1'), 15)),
     ScaleLink::Logit,
     FitMethod::BiasReduced,
     {0, -3.431307958827e+00, -6.858814811793e+00, -1.028640333773e+01, -1.371399563528e+01,
      -1.714158805316e+01, -2.056918047458e+01, -2.399677289610e+01, -2.742436531762e+01, -3.085195773904e+01,
      -3.427955015692e+01, -3.770714245447e+01, -4.113473098041e+01, -4.456223783338e+01,
      -4.799354579220e+01},
     {0, 1.457174928466e+00, 2.007571403620e+00, 2.436339246857e+00, 2.800197176531e+00, 3.121931792257e+00,
      3.413475056842e+00, 3.682005677719e+00, 3.932241047782e+00, 4.167478075105e+00, 4.390128404406e+00,
      4.602019463496e+00, 4.804581471737e+00, 4.999163709022e+00, 5.193675876439e+00},
     1.383511681979e+01,
     1.000000000000e+00,
     {9.676514104357e-01, 3.129830524043e-02, 1.016186705410e-03, 3.299063886552e-05, 1.071041514335e-06,
      3.477137233001e-08, 1.128852909293e-09, 3.664821965025e-11, 1.189784773974e-12, 3.862637317808e-14,
      1.254005550258e-15, 4.071130628927e-17, 1.321698066293e-18, 4.291261118503e-20, 1.387991573255e-21}},
    {"fifteen experts, every answer 1",
     Answers(15, Repeat(std::string(105, '1'), 15)),
     ScaleLink::Probit,
     FitMethod::BiasReduced,
     {0, -1.919294510517e+00, -3.831984188460e+00, -5.744632504891e+00, -7.657281173269e+00,
      -9.569929851306e+00, -1.148257852941e+01, -1.339522720752e+01, -1.530787588563e+01, -1.722052456374e+01,
      -1.913317324177e+01, -2.104582191015e+01, -2.295847022658e+01, -2.487115990453e+01,
      -2.679045441504e+01},
     {0, 6.650389430389e-01, 9.331841044459e-01, 1.139864423694e+00, 1.314438842379e+00, 1.468403232836e+00,
      1.607689845156e+00, 1.735835597698e+00, 1.855150615517e+00, 1.967242331353e+00, 2.073282656593e+00,
      2.174157203937e+00, 2.270554630552e+00, 2.363044042641e+00, 2.453616901674e+00},
     1.188217315418e+01,
     1.000000000000e+00,
     {}},
};

class ScaleModelReference : public ::testing::TestWithParam<ReferenceFit> {};

TEST_P(ScaleModelReference, AgreesWithR) {
    const ReferenceFit& c = GetParam();
    const AnalysisState state = c.counts();
    const std::optional<ScaleModelFit> fit = FitScaleModel(state.PairCountMatrix, state.n, c.link);
    // The fit is dereferenced from here on, so an absent one has to end the test.
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->method, c.method);
    ASSERT_EQ(fit->abilities.size(), c.abilities.size());
    for (std::size_t k = 0; k < c.abilities.size(); ++k) {
        // The references carry 13 significant digits, so even the largest ability, -47.99, is
        // rounded at about 1e-11, well inside the tolerance. A reference such as 2.8e-16 counts as
        // zero here.
        EXPECT_NEAR(fit->abilities[k], c.abilities[k], 1e-9) << "ability " << k;
        EXPECT_NEAR(fit->standardErrors[k], c.standardErrors[k], 1e-9) << "standard error " << k;
    }
    const int32_t n = state.n;
    // There is one observed share per pair and one free ability per object after the first:
    // n(n-1)/2 - (n-1). For 15 objects that is 105 - 14 = 91, for two it is 1 - 1 = 0.
    EXPECT_EQ(fit->df, (n - 1) * (n - 2) / 2);
    if (fit->df > 0) {
        ASSERT_TRUE(fit->deviance);
        EXPECT_NEAR(*fit->deviance, c.deviance, 1e-6);
        EXPECT_NEAR(*fit->pValue, c.pValue, 1e-6);
    } else {
        // With two objects the single ability reproduces the single share, so nothing is left to
        // test and the figures must be absent, not 0 and 1.
        EXPECT_FALSE(fit->deviance);
        EXPECT_FALSE(fit->pValue);
    }
    if (c.link == ScaleLink::Logit) {
        ASSERT_EQ(fit->worths.size(), c.worths.size());
        for (std::size_t k = 0; k < c.worths.size(); ++k) {
            // The tolerance is absolute, so a worth such as 1.39e-21 is checked only for being
            // close to zero.
            EXPECT_NEAR(fit->worths[k], c.worths[k], 1e-7) << "worth " << k;
        }
    } else {
        EXPECT_TRUE(fit->worths.empty());
    }
    // The fitted probabilities are the model's own: complementary, the diagonal absent.
    for (int32_t i = 0; i < n; ++i) {
        // The entries are optionals and the diagonal ones are empty, which is why the inner loop
        // dereferences only where i differs from j.
        EXPECT_FALSE(fit->winProbabilities[i][i]);
        for (int32_t j = 0; j < n; ++j) {
            if (i != j) {
                EXPECT_NEAR(*fit->winProbabilities[i][j] + *fit->winProbabilities[j][i], 1, 1e-12);
            }
        }
    }
}

// Cases are numbered by their position in the table, so inserting a row in the middle changes the
// test names after it.
INSTANTIATE_TEST_SUITE_P(Groups, ScaleModelReference, ::testing::ValuesIn(kReferenceFits));

TEST(ScaleModels, LaptopsHaveOnlyBiasReducedWorths) {
    const AnalysisState state = LoadSampleGroup("Laptops").state;
    // This is the cause of the method expected below: without a finite maximum likelihood estimate
    // the fit has to switch to bias reduction.
    EXPECT_FALSE(MaximumLikelihoodExists(state.PairCountMatrix, state.n));
    const auto fit = FitScaleModel(state.PairCountMatrix, state.n, ScaleLink::Logit);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->method, FitMethod::BiasReduced);
    // Worths to three decimals, adding up to 1. The tolerance is half a unit of the last digit:
    // the table's 0.22039 is 0.00039 from .220 and passes.
    const double worths[] = {.220, .267, .027, .484, .002};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(fit->worths[k], worths[k], 5e-4) << k;
    }
}

// Draw an arrow from winner to loser for every answer given; the estimate is finite when arrows
// lead from each object to each other one. If some set of objects is never beaten from outside,
// the likelihood keeps growing as that set moves away.
TEST(MaximumLikelihoodExists, NeedsEveryObjectToReachEveryOther) {
    struct Case {
        const char* what;
        int32_t n;
        std::vector<std::string> answers;
        bool exists;
    };
    // "101" closes the loop 1 > 2 > 3 > 1, so the estimate exists even with one expert. "111"
    // gives object 3 no win and hence no way out of it. "111" with "000" splits each pair 1 to 1,
    // so every arrow runs both ways.
    const Case cases[] = {
        {"a cycle", 3, {"101"}, true},
        {"a transitive order", 3, {"111"}, false},
        {"one object wins everything", 4, {"111101", "111010"}, false},
        {"one object loses everything", 3, {"001", "011"}, false},
        {"two objects split", 2, {"1", "0"}, true},
        {"two objects, one side", 2, {"1", "1", "1"}, false},
        {"orders that disagree", 3, {"111", "000"}, true},
    };
    for (const Case& c : cases) {
        const Group g = MakeGroup(c.n, c.answers);
        EXPECT_EQ(MaximumLikelihoodExists(g.state.PairCountMatrix, c.n), c.exists) << c.what;
    }
}

TEST(ScaleModels, FewerThanTwoObjectsHaveNoModel) {
    // The number of objects must be refused by itself, under either link: with one or none there
    // is no pair to fit.
    const CountMatrix counts{};
    EXPECT_FALSE(FitScaleModel(counts, 1, ScaleLink::Logit));
    EXPECT_FALSE(FitScaleModel(counts, 0, ScaleLink::Probit));
}

} // namespace
} // namespace zevo::testing
