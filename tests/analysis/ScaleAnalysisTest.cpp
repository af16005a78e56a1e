/*
 * Runs judgement tables through the whole path, from CSV text to a parsed set to ComputeScale, and
 * compares the fitted scale with figures computed in R or with results written out by hand. Two
 * parameterised suites walk tables of reference rows, while plain tests cover a panel of 260
 * objects, the wording of refusals, the misfit of experts and the JSON output. ScaleOf is the
 * shortcut for tests that write their rows inline. Expected values are matched to objects and
 * experts by index, so size checks stand before the loops that read by position.
 */
#include "analysis/ScaleAnalysis.h"

#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "files/FileIO.h"
#include "files/JudgementCsv.h"
#include "fixtures/GroupFixtures.h"
#include "statistics/ExpertFit.h"

namespace zevo {
namespace {

using fixtures::SourceDir;
using fixtures::TempDir;
using fixtures::WriteBytes;

// One expected fit: a CSV file, the model requested for it, and the numbers that must come back.
// The same file appears once per model, so a panel's rows differ in their figures but share the
// input.
struct ReferenceScale {
    const char* what;
    const char* csv; // in tests/analysis/reference
    JudgementModel model;
    // This is an expected result and not an input: the test never hands it to ComputeScale, which
    // has to arrive at the method from the data. The two Laptops rows expect BiasReduced and the
    // others MaximumLikelihood.
    FitMethod method;
    // One entry per object, in the index order of the fit. The first is 0 in every row, because
    // the other abilities are measured from the first object.
    std::vector<double> abilities;
    // Parallel to abilities. The first entry is 0 as well, since the object that anchors the scale
    // is fixed and not estimated.
    std::vector<double> standardErrors;
    // Set in the Davidson rows and nullopt in the others. The test compares presence as well as
    // value, so a nu turning up for another model fails.
    std::optional<double> nu;
    // Has to be set whenever nu is, because the test dereferences both after looking at nu alone.
    std::optional<double> nuStandardError;
};

// From tests/analysis/reference/make-scale-reference.R (R: BradleyTerry2::BTm, glm and brglm2).
const ReferenceScale kReference[] = {
    {"ties",
     "ties.csv",
     JudgementModel::BradleyTerry,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, 1.080562603926e+00, -2.994157966398e-01, -2.994157966398e-01, -1.178442848803e+00},
     {0.000000000000e+00, 6.141959906302e-01, 5.495801465744e-01, 5.495801465744e-01, 5.980258209768e-01},
     std::nullopt,
     std::nullopt},
    {"ties",
     "ties.csv",
     JudgementModel::ThurstoneMosteller,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, 6.600612328087e-01, -1.726668659582e-01, -1.898170174471e-01, -7.285087278974e-01},
     {0.000000000000e+00, 3.596877533746e-01, 3.358915327613e-01, 3.360637037765e-01, 3.549941504540e-01},
     std::nullopt,
     std::nullopt},
    {"ties",
     "ties.csv",
     JudgementModel::Davidson,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, 1.648469426136e+00, -4.517438768995e-01, -4.517438768995e-01, -1.783315794258e+00},
     {0.000000000000e+00, 7.843754041322e-01, 6.771309951400e-01, 6.771309951402e-01, 7.642758521083e-01},
     9.732779388152e-01,
     3.107237796732e-01},
    {"gaps",
     "gaps.csv",
     JudgementModel::BradleyTerry,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, -3.207305626343e+00, -2.319624047981e+00, -1.968252672124e+00, -3.678070398428e+00,
      -2.994687510790e+00},
     {0.000000000000e+00, 1.149733458924e+00, 1.113255924847e+00, 1.105558247254e+00, 1.187129499250e+00,
      1.177085001500e+00},
     std::nullopt,
     std::nullopt},
    {"gaps",
     "gaps.csv",
     JudgementModel::ThurstoneMosteller,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, -1.742202344749e+00, -1.252387435576e+00, -1.032177357509e+00, -2.098029269518e+00,
      -1.665722726012e+00},
     {0.000000000000e+00, 5.624009672047e-01, 5.462874605320e-01, 5.434030124186e-01, 5.939737745305e-01,
      5.908362426974e-01},
     std::nullopt,
     std::nullopt},
    {"both",
     "both.csv",
     JudgementModel::BradleyTerry,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, 6.793668890212e-01, -2.976662489009e-01, 6.548409643765e-01, -5.817739522191e-01,
      -4.574203076910e-01, -4.845149455417e-01},
     {0.000000000000e+00, 5.698868667417e-01, 5.610419681646e-01, 5.816470308212e-01, 5.088151892554e-01,
      5.476807136090e-01, 5.731655549226e-01},
     std::nullopt,
     std::nullopt},
    {"both",
     "both.csv",
     JudgementModel::ThurstoneMosteller,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, 4.092010075806e-01, -1.832512559707e-01, 4.087689685237e-01, -3.572049519089e-01,
      -2.853392325610e-01, -2.950457338443e-01},
     {0.000000000000e+00, 3.453455532942e-01, 3.471279588869e-01, 3.532430475152e-01, 3.121521605764e-01,
      3.377156297061e-01, 3.523367636268e-01},
     std::nullopt,
     std::nullopt},
    {"both",
     "both.csv",
     JudgementModel::Davidson,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, 8.100963480121e-01, -3.541404627954e-01, 7.810339800053e-01, -6.918847636313e-01,
      -5.437829321041e-01, -5.761612547511e-01},
     {0.000000000000e+00, 6.249280585889e-01, 6.118522970318e-01, 6.376248299952e-01, 5.565792863703e-01,
      5.980083100600e-01, 6.261681960489e-01},
     3.651566645061e-01,
     1.154577571053e-01},
    {"forty",
     "forty.csv",
     JudgementModel::BradleyTerry,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00,  6.210838745950e-01,  2.870329802929e-01,  3.042863380055e-01,
      1.028200407203e+00,  5.775327106113e-01,  -1.232742310764e+00, -1.672735723497e+00,
      3.450305738101e-01,  1.198723871548e+00,  -5.883522398570e-01, -1.156519523048e+00,
      -1.881703614342e+00, -1.437238595889e+00, -5.699750156348e-01, -9.409134145780e-01,
      -1.475116930059e+00, -4.219677024585e-02, -7.405771508108e-01, -1.140578389888e+00,
      -1.713978742796e+00, -1.089596661457e+00, 2.118822040924e-01,  -1.280702362620e-01,
      -9.045804115844e-02, -4.743983045049e-01, -3.419563292543e-01, -1.299486235101e+00,
      -1.039739126378e+00, 4.655884522370e-01,  2.394560709660e-01,  -1.220787626831e-01,
      -1.070525821977e+00, -5.934830980073e-01, -7.718905162746e-01, -5.948438581748e-01,
      -1.438866448041e+00, -2.008519205535e+00, -1.594847702598e-01, -5.788895457855e-01},
     {0.000000000000e+00, 4.470697176409e-01, 5.210352135954e-01, 6.639842703701e-01, 7.819777306594e-01,
      5.575890253313e-01, 4.724282798114e-01, 4.694864158369e-01, 5.025940280477e-01, 5.434654899248e-01,
      4.056866236868e-01, 4.800678402621e-01, 5.448176238492e-01, 4.243405568281e-01, 4.482872368843e-01,
      4.189281869307e-01, 5.003981073264e-01, 4.771198852385e-01, 5.895022681140e-01, 4.743857125185e-01,
      3.905545714156e-01, 4.477876783057e-01, 4.710909986824e-01, 4.997993908204e-01, 4.406858192771e-01,
      4.379691628526e-01, 4.715919612827e-01, 4.574513363919e-01, 4.762919632177e-01, 5.801487159880e-01,
      4.729338924732e-01, 4.653236238198e-01, 4.170600261690e-01, 5.223947152664e-01, 4.271563649580e-01,
      4.537728049115e-01, 4.567748272304e-01, 4.702538839923e-01, 4.349299605470e-01, 4.742370614005e-01},
     std::nullopt,
     std::nullopt},
    {"forty",
     "forty.csv",
     JudgementModel::ThurstoneMosteller,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00,  3.475082485631e-01,  1.671410836992e-01,  1.709178099265e-01,
      5.824593908514e-01,  3.551705085687e-01,  -7.445181785157e-01, -9.900470436916e-01,
      1.855962211681e-01,  6.850353574899e-01,  -3.583421896266e-01, -7.146300097597e-01,
      -1.123591866857e+00, -8.766294321511e-01, -3.358508797339e-01, -5.637181103412e-01,
      -8.672724028763e-01, -1.646576216853e-02, -4.453858386601e-01, -6.909259728334e-01,
      -1.033161559043e+00, -6.499218533631e-01, 1.341148363912e-01,  -6.264482273668e-02,
      -5.727138081556e-02, -2.848052684913e-01, -2.004679084215e-01, -7.906542070860e-01,
      -6.270314653375e-01, 2.831184397480e-01,  1.527573543483e-01,  -8.399827583018e-02,
      -6.486173194627e-01, -3.595461235455e-01, -4.596847771479e-01, -3.514709400530e-01,
      -8.636452629899e-01, -1.201908180960e+00, -8.984935147516e-02, -3.359942345674e-01},
     {0.000000000000e+00, 2.652969068896e-01, 3.144045173480e-01, 3.849110499826e-01, 4.261531705265e-01,
      3.270296106139e-01, 2.809310235593e-01, 2.768012739960e-01, 2.989915909484e-01, 3.109178057194e-01,
      2.451362399116e-01, 2.865611202002e-01, 3.200350529891e-01, 2.534908195925e-01, 2.710678442062e-01,
      2.513042459406e-01, 2.912959711591e-01, 2.870097541018e-01, 3.569257889805e-01, 2.856353560539e-01,
      2.314099169544e-01, 2.683329872815e-01, 2.776236496366e-01, 2.982363486859e-01, 2.662408302716e-01,
      2.640040312483e-01, 2.870638415298e-01, 2.763984879110e-01, 2.881616674386e-01, 3.381659829676e-01,
      2.838645619046e-01, 2.820935492714e-01, 2.518571115526e-01, 3.174132122991e-01, 2.578164620977e-01,
      2.752917074510e-01, 2.760171111012e-01, 2.808569199388e-01, 2.622696758417e-01, 2.873475986206e-01},
     std::nullopt,
     std::nullopt},
    {"forty",
     "forty.csv",
     JudgementModel::Davidson,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00,  7.497871623288e-01,  3.440063525381e-01,  3.911068077598e-01,
      1.286285615363e+00,  6.980395976686e-01,  -1.467778767353e+00, -1.999134123072e+00,
      4.198457417358e-01,  1.459493510647e+00,  -6.993525811174e-01, -1.379973420340e+00,
      -2.257055873818e+00, -1.716123914468e+00, -6.822455311228e-01, -1.124185437549e+00,
      -1.769324962066e+00, -4.958451105380e-02, -8.819595883132e-01, -1.356700245168e+00,
      -2.044545315831e+00, -1.299242533104e+00, 2.573287917468e-01,  -1.549209518675e-01,
      -1.060539491531e-01, -5.671378114379e-01, -4.102931161653e-01, -1.550521056501e+00,
      -1.239992461220e+00, 5.655457416303e-01,  2.842786013287e-01,  -1.443546938126e-01,
      -1.277205221974e+00, -7.082333025371e-01, -9.201743029389e-01, -7.122421770621e-01,
      -1.717006956389e+00, -2.396226772000e+00, -1.908433913101e-01, -6.970114931981e-01},
     {0.000000000000e+00, 4.905579746308e-01, 5.698661263979e-01, 7.336004727112e-01, 8.756692310134e-01,
      6.139528057065e-01, 5.188055694473e-01, 5.164924985236e-01, 5.514840972261e-01, 6.012943624926e-01,
      4.437796106285e-01, 5.268083829877e-01, 5.998558931029e-01, 4.659141278388e-01, 4.903771200603e-01,
      4.591976935330e-01, 5.517126519935e-01, 5.220857570724e-01, 6.446282726310e-01, 5.194776442644e-01,
      4.297381582575e-01, 4.908872919525e-01, 5.177696727252e-01, 5.477079035125e-01, 4.820269258937e-01,
      4.792225276240e-01, 5.151261859333e-01, 5.009509017140e-01, 5.211491976766e-01, 6.392551351167e-01,
      5.178752874577e-01, 5.083908943782e-01, 4.566065555819e-01, 5.708342181923e-01, 4.675093172229e-01,
      4.960079574386e-01, 5.002867303964e-01, 5.166657229233e-01, 4.757983175183e-01, 5.184499582004e-01},
     3.588503396058e-01,
     3.623117020450e-02},
    {"Energy15",
     "sample-Energy15.csv",
     JudgementModel::BradleyTerry,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, 1.534829401659e-01, -4.104562200809e-01, -1.046468460367e+00, -2.376108191882e+00,
      -4.226179080882e+00, -1.872300214156e+00, -2.376108191882e+00, -2.448941962832e+00, -2.848443311767e+00,
      -2.255556147359e+00, -3.881109443851e+00, -1.099607589114e+00, -1.727662243894e+00,
      -3.309747403880e+00},
     {0.000000000000e+00, 2.773768214332e-01, 2.635721481875e-01, 2.582366536277e-01, 2.640296750400e-01,
      3.119065122913e-01, 2.598210605242e-01, 2.640296750401e-01, 2.648493079060e-01, 2.704546715638e-01,
      2.627963400278e-01, 2.970608324144e-01, 2.581076248953e-01, 2.590525345775e-01, 2.797514931839e-01},
     std::nullopt,
     std::nullopt},
    {"Energy15",
     "sample-Energy15.csv",
     JudgementModel::ThurstoneMosteller,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, 6.995135250586e-02, -2.301773566523e-01, -5.838334693624e-01, -1.356502560781e+00,
      -2.385698326931e+00, -1.060183713605e+00, -1.353199671997e+00, -1.398377560420e+00, -1.629256620797e+00,
      -1.278689726714e+00, -2.204021985370e+00, -6.106042622039e-01, -9.756025306598e-01,
      -1.880896933553e+00},
     {0.000000000000e+00, 1.546527474055e-01, 1.486304411668e-01, 1.452287531652e-01, 1.468899789208e-01,
      1.674577644404e-01, 1.450114208975e-01, 1.468609374035e-01, 1.472742770099e-01, 1.499485814449e-01,
      1.462546671223e-01, 1.616480016851e-01, 1.450976360182e-01, 1.447459834324e-01, 1.540537529418e-01},
     std::nullopt,
     std::nullopt},
    {"Кофейня",
     "sample-Кофейня.csv",
     JudgementModel::BradleyTerry,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, 1.645917274845e+00, 3.507880748943e+00, -2.225208524636e-01, -4.533144359204e-01,
      4.371474403227e-01},
     {0.000000000000e+00, 7.711857208621e-01, 1.172588003458e+00, 6.687559677441e-01, 6.803326989873e-01,
      6.671923339582e-01},
     std::nullopt,
     std::nullopt},
    {"Кофейня",
     "sample-Кофейня.csv",
     JudgementModel::ThurstoneMosteller,
     FitMethod::MaximumLikelihood,
     {0.000000000000e+00, 9.535576099232e-01, 2.034063107111e+00, -1.289632008822e-01, -2.660525818842e-01,
      2.493470371775e-01},
     {0.000000000000e+00, 4.316158926726e-01, 6.062576191007e-01, 4.050800733709e-01, 4.099832891786e-01,
      4.013777724522e-01},
     std::nullopt,
     std::nullopt},
    {"Laptops",
     "sample-Laptops.csv",
     JudgementModel::BradleyTerry,
     FitMethod::BiasReduced,
     {0.000000000000e+00, 1.927448145203e-01, -2.114744497799e+00, 7.867279299506e-01, -4.820312358714e+00},
     {0.000000000000e+00, 6.401880463159e-01, 8.927418334474e-01, 6.709980038675e-01, 1.636122037096e+00},
     std::nullopt,
     std::nullopt},
    {"Laptops",
     "sample-Laptops.csv",
     JudgementModel::ThurstoneMosteller,
     FitMethod::BiasReduced,
     {0.000000000000e+00, 1.342760433611e-01, -1.202558195400e+00, 4.999068017985e-01, -2.695255101317e+00},
     {0.000000000000e+00, 3.865714251666e-01, 4.636043218833e-01, 4.014158880715e-01, 8.070892904830e-01},
     std::nullopt,
     std::nullopt},
};

// Adds nothing to the gtest base but the parameter type. The instantiated suite is registered with
// its prefix, as Panels/ScaleReference, which keeps it apart from the plain ScaleReference test
// further down.
class ScaleReference : public ::testing::TestWithParam<ReferenceScale> {};

// Runs once per row of kReference. Nothing is shared between rows, so a failure in one leaves the
// others to run.
TEST_P(ScaleReference, AgreesWithR) {
    const ReferenceScale& c = GetParam();
    const auto locale = CreateLocaleServices("");
    // The file name goes through PathFromUtf8 because one of them is Cyrillic, and a path built
    // straight from a char string is read in the platform's narrow encoding, which need not be
    // UTF-8.
    const Result<JudgementSet> set =
        ReadJudgementCsv(SourceDir() / "tests/analysis/reference" / PathFromUtf8(c.csv), *locale);
    // The assertion has to stop the test here, since the next step takes set.value(), which exists
    // just when reading succeeded.
    ASSERT_TRUE(set.ok()) << set.error().message;
    const Result<ScaleResults> scale = ComputeScale(set.value(), c.model, c.csv);
    ASSERT_TRUE(scale.ok()) << scale.error().message;
    const JudgementFit& fit = scale->fit;
    // Checked before the numbers: a fit by the other method gives other estimates, and this line
    // then names the cause of the mismatches below.
    EXPECT_EQ(fit.method, c.method);
    // Ends the test on a size mismatch, because the loop indexes the fit with the length of the
    // reference.
    ASSERT_EQ(fit.abilities.size(), c.abilities.size());
    for (std::size_t k = 0; k < c.abilities.size(); ++k) {
        // The tolerance is absolute, so an ability of 0 and one of -4.82 get the same margin. The
        // reference is printed to 13 significant digits, which puts its own rounding far below
        // 1e-6.
        EXPECT_NEAR(fit.abilities[k], c.abilities[k], 1e-6) << "ability " << k;
        EXPECT_NEAR(fit.standardErrors[k], c.standardErrors[k], 1e-6) << "standard error " << k;
    }
    // Both must have a nu or both must lack it. Past this line the reference's nu also answers for
    // the fit's, which is why the branch below tests c.nu alone.
    ASSERT_EQ(fit.nu.has_value(), c.nu.has_value());
    if (c.nu) {
        EXPECT_NEAR(*fit.nu, *c.nu, 1e-6);
        EXPECT_NEAR(*fit.nuStandardError, *c.nuStandardError, 1e-6);
    }
}

// Builds the readable part of a test name from the file's stem, the model and the row number. Row
// 0 becomes ties_bt_0 and row 10 becomes forty_davidson_10.
std::string CaseName(const ::testing::TestParamInfo<ReferenceScale>& info) {
    // Indexed by the numeric value of JudgementModel, so the order has to follow the enum's
    // declaration. A model added to the enum needs an entry here before a row uses it, or the
    // lookup reads past the end.
    const char* models[] = {"bt", "davidson", "tm"};
    // gtest names are ASCII letters, digits and "_".
    std::string name = std::string(info.param.csv).substr(0, std::string(info.param.csv).find('.'));
    // Works on bytes and not on characters. In sample-Кофейня the hyphen becomes one underscore
    // and every Cyrillic letter two, as each takes two bytes in UTF-8.
    for (char& ch : name) {
        // Spelled out as ranges and not left to isalnum, whose answer depends on the C locale and
        // which is undefined for the negative values that non-ASCII bytes have where char is
        // signed.
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        ch = plain ? ch : '_';
    }
    // The index keeps names distinct even if two file names turn into the same text once their
    // other bytes are replaced. gtest requires unique names within an instantiation.
    return name + "_" + models[static_cast<int>(info.param.model)] + "_" + std::to_string(info.index);
}

// Yields 17 tests, one per row, with names such as Panels/ScaleReference.AgreesWithR/gaps_tm_4.
// Inserting a row shifts the number at the end of the names after it, which matters to saved test
// filters.
INSTANTIATE_TEST_SUITE_P(Panels, ScaleReference, ::testing::ValuesIn(kReference), CaseName);

// More than 200 objects: the fit that starts from the MM iteration and solves its steps sparse, against R
// (large-fit.csv, written by make-scale-reference.R: model, object, ability, standard error, nu and its
// standard error).
TEST(ScaleReference, LargePanelAgreesWithR) {
    const auto locale = CreateLocaleServices("");
    const std::filesystem::path folder = SourceDir() / "tests/analysis/reference";
    const Result<JudgementSet> set = ReadJudgementCsv(folder / "large.csv", *locale);
    ASSERT_TRUE(set.ok()) << set.error().message;
    // The whole file is loaded first and then read line by line from memory.
    std::istringstream rows(fixtures::ReadBytes(folder / "large-fit.csv"));
    std::string line;
    // Drops the header row. Left in, it would be filed as a model of its own under the title of
    // the first column.
    std::getline(rows, line);
    // Model name to its rows, each row a list of text cells. Rows keep their file order within a
    // model, which the check of the object column relies on.
    std::map<std::string, std::vector<std::vector<std::string>>> byModel;
    while (std::getline(rows, line)) {
        std::vector<std::string> cells;
        std::istringstream cellsOf(line);
        // getline reports no cell after a final comma. A row such as "bt,0,0,0,," has six columns
        // but gives five cells here, the last of them empty.
        for (std::string cell; std::getline(cellsOf, cell, ',');) {
            cells.push_back(cell);
        }
        // Pads with empty strings to the six columns, so that cells 4 and 5 can be read for a
        // model without nu. An empty cell 4 is then the sign that no nu is expected.
        cells.resize(6);
        byModel[cells[0]].push_back(cells);
    }
    // The short names must equal the first column of large-fit.csv, since they are the keys into
    // byModel.
    const std::pair<const char*, JudgementModel> models[] = {{"bt", JudgementModel::BradleyTerry},
                                                             {"tm", JudgementModel::ThurstoneMosteller},
                                                             {"davidson", JudgementModel::Davidson}};
    for (const auto& [name, model] : models) {
        // Adds the model's name to each failure message inside this pass of the loop. The messages
        // themselves carry just the object index.
        SCOPED_TRACE(name);
        // operator[] creates an empty list for a name the file lacks, so a missing model surfaces
        // as a failed count of 260 below and not as a bad access.
        const std::vector<std::vector<std::string>>& expected = byModel[name];
        const Result<ScaleResults> scale = ComputeScale(set.value(), model, "large.csv");
        ASSERT_TRUE(scale.ok()) << scale.error().message;
        const JudgementFit& fit = scale->fit;
        // Proves that the panel really took the large-panel route. Without it, a raised size limit
        // would let the test pass on the dense start and leave the other route uncovered.
        EXPECT_FALSE(fit.denseStart);
        EXPECT_EQ(fit.method, FitMethod::MaximumLikelihood);
        // 260 is the number of objects in large.csv, well above the 200 at which the start
        // changes. Both sizes are fixed before the loop, which also guarantees that expected[0]
        // exists further down.
        ASSERT_EQ(fit.abilities.size(), 260u);
        ASSERT_EQ(expected.size(), 260u);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            // The comparison goes by position, so row k has to describe object k. A reordered file
            // stops here and is not reported as hundreds of wrong abilities.
            ASSERT_EQ(std::stoul(expected[k][1]), k);
            EXPECT_NEAR(fit.abilities[k], std::stod(expected[k][2]), 1e-6) << "ability " << k;
            EXPECT_NEAR(fit.standardErrors[k], std::stod(expected[k][3]), 1e-6) << "standard error " << k;
        }
        // The nu columns are read from the model's first row alone. A filled cell 4 demands a nu
        // from the fit, and an empty one demands that there is none.
        ASSERT_EQ(fit.nu.has_value(), !expected[0][4].empty());
        if (fit.nu) {
            EXPECT_NEAR(*fit.nu, std::stod(expected[0][4]), 1e-6);
            EXPECT_NEAR(*fit.nuStandardError, std::stod(expected[0][5]), 1e-6);
        }
    }
}

// The figures over the Bradley-Terry (and one Thurstone-Mosteller) fit of judgements with ties and pairs
// left out, from R
// (tests/analysis/reference/make-scale-fit-reference.R, its output kept beside it).
struct ReferenceFigures {
    const char* csv; // in tests/analysis/reference
    JudgementModel model;
    // One entry per object. The Thurstone-Mosteller row for both.csv differs slightly from the one
    // in kReference, 0.4092010063536 against 0.4092010075806, a gap of about 1e-9 that the 1e-6
    // tolerance absorbs.
    std::vector<double> abilities;
    // One entry per expert and not per object: ties.csv has 5 abilities but 6 infits, and
    // forty.csv has 40 abilities but 12 infits.
    std::vector<double> infit;
    // Per expert, and parallel to infit: the test loops over the length of infit and reads both.
    std::vector<double> outfit;
    // Per object, the top end of the range of ranks it could hold, with 1 the strongest. In
    // forty.csv the object with the lowest ability, index 37, has 11 here and 40 as its worst
    // rank.
    std::vector<int32_t> bestRank;
    std::vector<int32_t> worstRank;
    // Tied to separation by separation = sqrt(ssr / (1 - ssr)). For ties.csv, 0.78332 / 0.21668 is
    // about 3.615, whose root is the 1.9013 listed, so the two have to be replaced together.
    double ssr;
    double separation;
};

// Five fits: four panels under Bradley-Terry, and both.csv again under Thurstone-Mosteller. Brace
// order follows the struct, so infit and outfit, two lists of equal length, are easily swapped
// without any complaint from the compiler.
const ReferenceFigures kReferenceFigures[] = {
    {"ties.csv",
     JudgementModel::BradleyTerry,
     {0.000000000000e+00, 1.080562603926e+00, -2.994157966398e-01, -2.994157966398e-01, -1.178442848803e+00},
     {7.190748404904e-01, 6.927464016609e-01, 5.594418315349e-01, 5.678782345526e-01, 1.059278119106e+00,
      3.855461294562e-01},
     {7.444479306059e-01, 6.240925872525e-01, 5.148349947111e-01, 4.948258900643e-01, 1.104477998722e+00,
      3.567660016047e-01},
     {1, 1, 1, 1, 2},
     {5, 4, 5, 5, 5},
     7.833168929327e-01,
     1.901324389009e+00},
    {"gaps.csv",
     JudgementModel::BradleyTerry,
     {0.000000000000e+00, -3.207305626343e+00, -2.319624047981e+00, -1.968252672124e+00, -3.678070398428e+00,
      -2.994687510790e+00},
     {7.161541043414e-01, 1.167398094133e+00, 1.103612967978e+00, 1.232744638799e+00, 7.199426677886e-01},
     {6.320601484742e-01, 9.029064559317e-01, 2.537565021711e+00, 8.357176428756e-01, 4.832774480891e-01},
     {1, 1, 1, 1, 2, 1},
     {5, 6, 6, 6, 6, 6},
     8.088138471093e-01,
     2.056818982610e+00},
    {"both.csv",
     JudgementModel::BradleyTerry,
     {0.000000000000e+00, 6.793668890212e-01, -2.976662489009e-01, 6.548409643765e-01, -5.817739522191e-01,
      -4.574203076910e-01, -4.845149455417e-01},
     {8.587086222328e-01, 1.059894504106e+00, 8.469408421037e-01, 7.082787111314e-01, 6.390618121045e-01,
      8.449838718678e-01},
     {8.295412731343e-01, 1.074968577790e+00, 8.467098166792e-01, 6.771424518925e-01, 6.150577445036e-01,
      7.991099660683e-01},
     {1, 1, 1, 1, 1, 1, 1},
     {7, 7, 7, 7, 7, 7, 7},
     5.003135933494e-01,
     1.000627383504e+00},
    {"forty.csv",
     JudgementModel::BradleyTerry,
     {0.000000000000e+00,  6.210838745950e-01,  2.870329802929e-01,  3.042863380055e-01,
      1.028200407203e+00,  5.775327106113e-01,  -1.232742310764e+00, -1.672735723497e+00,
      3.450305738101e-01,  1.198723871548e+00,  -5.883522398570e-01, -1.156519523048e+00,
      -1.881703614342e+00, -1.437238595889e+00, -5.699750156348e-01, -9.409134145780e-01,
      -1.475116930059e+00, -4.219677024585e-02, -7.405771508108e-01, -1.140578389888e+00,
      -1.713978742796e+00, -1.089596661457e+00, 2.118822040924e-01,  -1.280702362620e-01,
      -9.045804115844e-02, -4.743983045049e-01, -3.419563292543e-01, -1.299486235101e+00,
      -1.039739126378e+00, 4.655884522370e-01,  2.394560709660e-01,  -1.220787626831e-01,
      -1.070525821977e+00, -5.934830980073e-01, -7.718905162746e-01, -5.948438581748e-01,
      -1.438866448041e+00, -2.008519205535e+00, -1.594847702598e-01, -5.788895457855e-01},
     {7.344449955733e-01, 7.922955339896e-01, 1.023022459027e+00, 9.172827306499e-01, 7.982422382669e-01,
      8.464602556475e-01, 7.922046281189e-01, 8.659489200920e-01, 8.717303693752e-01, 8.026427916884e-01,
      8.213556200547e-01, 7.459967926815e-01},
     {6.967840556056e-01, 7.835607763811e-01, 1.020461632972e+00, 9.287377672958e-01, 8.016565170472e-01,
      8.329381743026e-01, 7.504810987220e-01, 8.496671906079e-01, 8.748720096890e-01, 7.480511213073e-01,
      9.781301073213e-01, 6.781373244642e-01},
     {1, 1, 1, 1, 1, 1, 2, 4, 1, 1, 1, 2, 3, 3, 1, 1, 3, 1,  1, 2,
      8, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 3, 11, 1, 1},
     {38, 33, 39, 40, 40, 38, 40, 40, 38, 28, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40,
      40, 40, 37, 40, 39, 40, 40, 40, 40, 39, 38, 40, 40, 40, 40, 40, 40, 40, 40, 40},
     7.844405097285e-01,
     1.907640054237e+00},
    {"both.csv",
     JudgementModel::ThurstoneMosteller,
     {0.000000000000e+00, 4.092010063536e-01, -1.832512546929e-01, 4.087689700276e-01, -3.572049502599e-01,
      -2.853392322361e-01, -2.950457332300e-01},
     {8.575759522796e-01, 1.057608920503e+00, 8.509701110267e-01, 7.096251454007e-01, 6.416819619361e-01,
      8.403921227248e-01},
     {8.279934626296e-01, 1.070683647676e+00, 8.511484201298e-01, 6.778289921737e-01, 6.173075614203e-01,
      7.944199311923e-01},
     {1, 1, 1, 1, 1, 1, 1},
     {7, 7, 7, 7, 7, 7, 7},
     5.075795785720e-01,
     1.015275819061e+00},
};

// Separate from ScaleReference because its rows carry another parameter type, and a gtest fixture
// takes one.
class ScaleFigures : public ::testing::TestWithParam<ReferenceFigures> {};

// Checks what is computed on top of the fit: expert fit, rank intervals and reliability. The
// abilities come first, because a wrong scale would throw the later figures off too.
TEST_P(ScaleFigures, AgreeWithR) {
    const ReferenceFigures& c = GetParam();
    const auto locale = CreateLocaleServices("");
    const Result<JudgementSet> set =
        ReadJudgementCsv(SourceDir() / "tests/analysis/reference" / PathFromUtf8(c.csv), *locale);
    ASSERT_TRUE(set.ok()) << set.error().message;
    const Result<ScaleResults> scale = ComputeScale(set.value(), c.model, c.csv);
    ASSERT_TRUE(scale.ok()) << scale.error().message;
    ASSERT_EQ(scale->fit.abilities.size(), c.abilities.size());
    for (std::size_t k = 0; k < c.abilities.size(); ++k) {
        EXPECT_NEAR(scale->fit.abilities[k], c.abilities[k], 1e-6) << "ability " << k;
    }
    // Ends the test unless there is one entry per expert, as the loop reads by the reference's
    // length.
    ASSERT_EQ(scale->expertFit.size(), c.infit.size());
    for (std::size_t e = 0; e < c.infit.size(); ++e) {
        // A missing infit turns into -1, which lies far from the positive reference values. It
        // therefore shows up as an ordinary mismatch with the expert's index, and the loop goes
        // on.
        EXPECT_NEAR(scale->expertFit[e].infit.value_or(-1), c.infit[e], 1e-6) << "infit " << e;
        EXPECT_NEAR(scale->expertFit[e].outfit.value_or(-1), c.outfit[e], 1e-6) << "outfit " << e;
    }
    ASSERT_EQ(scale->differences.rankIntervals.size(), c.bestRank.size());
    for (std::size_t k = 0; k < c.bestRank.size(); ++k) {
        // Compared exactly, with no tolerance, since both ends are whole ranks. Best comes first
        // in the pair, then worst.
        EXPECT_EQ(scale->differences.rankIntervals[k], std::pair(c.bestRank[k], c.worstRank[k]))
            << "object " << k;
    }
    // The -9 plays the same part as the -1 above: it cannot come near a reference value, so an
    // absent figure fails.
    EXPECT_NEAR(scale->reliability.ssr.value_or(-9), c.ssr, 1e-6);
    EXPECT_NEAR(scale->reliability.separation.value_or(-9), c.separation, 1e-6);
    // ComputeScale is given just the set, the model and a name here, and such a call is expected
    // to leave the split-half figure unset.
    EXPECT_FALSE(scale->reliability.splitHalf);
}

INSTANTIATE_TEST_SUITE_P(Panels, ScaleFigures, ::testing::ValuesIn(kReferenceFigures),
                         [](const ::testing::TestParamInfo<ReferenceFigures>& info) {
                             // The stem is used as it stands, which works because these file names
                             // hold letters alone. A name with a hyphen would need the replacement
                             // that CaseName does.
                             const std::string csv = info.param.csv;
                             // The model has to be part of the name, because both.csv occurs twice
                             // and becomes both_bt and both_tm. With no index added, a file and
                             // model pair may appear once in the table.
                             const bool bt = info.param.model == JudgementModel::BradleyTerry;
                             return csv.substr(0, csv.find('.')) + (bt ? "_bt" : "_tm");
                         });

// Scales rows given as text. The caller leaves out the header and writes expert, code, date,
// first, second and winner, where the winner is an object's name or "=" for a tie. With no model
// given, the choice falls to ComputeScale.
Result<ScaleResults> ScaleOf(const std::string& csv, std::optional<JudgementModel> model = std::nullopt) {
    const auto locale = CreateLocaleServices("");
    const Result<JudgementSet> set =
        ParseJudgementTable("expert,code,date,first,second,winner\n" + csv, "j.csv", *locale);
    // A parse error is passed on as the function's own, so callers have a single result to check.
    if (!set) {
        return set.error();
    }
    // The name given here is what error messages start with, hence the "j.csv:" in the expected
    // texts.
    return ComputeScale(set.value(), model, "j.csv");
}

// Compares whole messages, so any change of wording has to be made here too. Each one must name
// the objects or the option concerned, not merely report that the fit failed.
TEST(Scale, RefusalsNameTheObjects) {
    struct Case {
        const char* what;
        std::string csv;
        // nullopt where the default is under test. Those inputs contain a tie, and the refusals
        // that speak of Davidson's model are reached without asking for it.
        std::optional<JudgementModel> model;
        std::string message;
    };
    // The first table links A with B and C with D but nothing across, hence two groups. In the
    // third, A wins both its comparisons while B and C split theirs. In the fourth, A beats B once
    // and ties once, so no win runs the other way.
    const std::vector<Case> cases = {
        {"two groups never compared", "e,,,A,B,A\nf,,,B,A,=\ng,,,C,D,D\nh,,,D,C,C\n", std::nullopt,
         "j.csv: the objects fall into 2 groups that were never compared with one another, so they have no "
         "common scale: 1) \"A\", \"B\"; 2) \"C\", \"D\"."},
        {"Davidson without a tie", "e,,,A,B,A\nf,,,A,B,B\n", JudgementModel::Davidson,
         "j.csv: --model davidson needs ties, and these judgements hold none (its tie parameter would be 0); "
         "without ties the default is bt."},
        {"Davidson, A never loses", "e,,,A,B,A\nf,,,A,C,A\ng,,,B,C,=\nh,,,B,C,B\ni,,,C,B,C\n", std::nullopt,
         "j.csv: Davidson's model has no estimate here: \"A\" never lose to the other objects and \"B\", "
         "\"C\" never beat them (a tie counting as half a win both ways). Use --model bt (bias-reduced where "
         "the estimate does not exist)."},
        {"Davidson, the wins run one way along the ties", "e,,,A,B,A\nf,,,A,B,=\n", std::nullopt,
         "j.csv: Davidson's model has no estimate here: no pair was judged both ways and the wins along the "
         "ties all run one way, so the tie parameter grows without bound. Use --model bt (ties as half wins, "
         "bias-reduced where needed)."},
    };
    for (const Case& c : cases) {
        const Result<ScaleResults> scale = ScaleOf(c.csv, c.model);
        // Stops at the first table that is accepted after all, because the next line reads an
        // error that would not be there.
        ASSERT_FALSE(scale.ok()) << c.what;
        EXPECT_EQ(scale.error().message, c.message) << c.what;
    }
    // What Davidson refuses Bradley-Terry fits, bias-reduced where A never loses.
    const Result<ScaleResults> bt =
        ScaleOf("e,,,A,B,A\nf,,,A,C,A\ng,,,B,C,=\nh,,,B,C,B\ni,,,C,B,C\n", JudgementModel::BradleyTerry);
    // The rows are those of the third case above, with the model now named. The same data must
    // therefore be refused by one model and fitted by the other.
    ASSERT_TRUE(bt.ok()) << bt.error().message;
    EXPECT_EQ(bt->fit.method, FitMethod::BiasReduced);
    // Stays false although a fit came back: the flag tells whether the plain estimate exists, and
    // A's unbroken wins rule that out.
    EXPECT_FALSE(bt->design.estimateExists);
}

// An expert whose pairs were all left out has no infit and leaves the others' misfit as it is: the panel
// of one expert against five others (R's infits of the statistics step's reference), with a seventh
// expert who judged nothing.
TEST(Scale, AnExpertWithoutJudgementsLeavesTheMisfitsAlone) {
    const char* objects[] = {"A", "B", "C", "D"};
    // One string per expert and one character per pair, in the order A-B, A-C, A-D, B-C, B-D, C-D.
    // A 1 means the first object wins. The fourth expert reverses C-D, the fifth reverses A-B and
    // the last reverses every pair.
    const char* answers[] = {"111111", "111111", "111111", "111110", "011111", "000000"};
    std::string csv;
    for (int e = 0; e < 6; ++e) {
        // Position in the expert's string. It restarts for each expert and moves with j, running
        // from 0 to 5 over the six pairs.
        int k = 0;
        for (int i = 0; i < 4; ++i) {
            for (int j = i + 1; j < 4; ++j, ++k) {
                // For the fourth expert and the last pair, e is 3 and k is 5, the character is 0,
                // and the row reads E3,,,C,D,D.
                csv += "E" + std::to_string(e) + ",,," + objects[i] + "," + objects[j] + "," +
                       objects[answers[e][k] == '1' ? i : j] + "\n";
            }
        }
    }
    const Result<ScaleResults> scale = ScaleOf(csv, JudgementModel::BradleyTerry);
    ASSERT_TRUE(scale.ok()) << scale.error().message;
    // The first three are equal because those experts answered alike. The next two are equal
    // because their reversals, C-D and A-B, mirror each other at the two ends of the order.
    const std::vector<double> infit = {4.163631663453e-01, 4.163631663453e-01, 4.163631663453e-01,
                                       6.253233439674e-01, 6.253233439674e-01, 3.434800871937e+00};
    // ComputeExpertResiduals is called directly here, because it takes the number of experts as an
    // argument. That is how a seventh expert without a row can be added.
    std::vector<ScoredJudgement> scored;
    const auto locale = CreateLocaleServices("");
    const Result<JudgementSet> set =
        ParseJudgementTable("expert,code,date,first,second,winner\n" + csv, "j.csv", *locale);
    ASSERT_TRUE(set.ok());
    for (const Judgement& j : set->judgements) {
        // The score is that of the first object. Any outcome but First becomes 0, which suits
        // these rows because each names a winner; a tie would need a value of its own.
        scored.push_back({j.expert, j.first, j.second, j.outcome == Outcome::First ? 1.0 : 0.0});
    }
    // With 6, the count matches the experts in the rows. With 7, index 6 belongs to an expert with
    // no judgement, and the first six entries must come out the same.
    for (const int32_t m : {6, 7}) {
        const std::vector<ExpertFitFigures> fit = ComputeExpertResiduals(scored, m, scale->fit.abilities);
        ASSERT_EQ(fit.size(), static_cast<std::size_t>(m));
        for (std::size_t e = 0; e < infit.size(); ++e) {
            EXPECT_NEAR(fit[e].infit.value_or(-1), infit[e], 1e-6) << m << " " << e;
            // Just the expert who reversed every pair is flagged, at an infit of 3.43 against 0.63
            // or less for the rest.
            EXPECT_EQ(fit[e].misfit, e == 5) << m << " " << e;
        }
        if (m == 7) {
            // No judgement means no figure at all, neither a zero nor a flag, so the expert is not
            // mistaken for one who fits perfectly.
            EXPECT_FALSE(fit[6].infit || fit[6].outfit || fit[6].misfit);
        }
    }
    // The same flag has to come out of ComputeScale itself, and not just out of the direct call.
    EXPECT_TRUE(scale->expertFit[5].misfit);
}

// One small table checks the counts of the design, the default model and the JSON layout; a second
// one checks what the JSON holds for a model without worths and nu.
TEST(Scale, TheDesignAndTheJsonKeys) {
    // Three objects, A-C never judged; e judged A-B and B-C, f tied A-B.
    const Result<ScaleResults> scale = ScaleOf("e,,,A,B,A\ne,,,B,C,B\nf,,,B,A,=\ng,,,C,B,C\nh,,,B,A,B\n");
    ASSERT_TRUE(scale.ok()) << scale.error().message;
    const ScaleDesign& d = scale->design;
    // A-B and B-A count as one pair, so five judgements cover 2 of the 3 * 2 / 2 = 3 possible
    // pairs. The tuple makes a failure print all six counts at once.
    EXPECT_EQ(std::tuple(d.objects, d.experts, d.judgements, d.ties, d.pairsJudged, d.pairs),
              std::tuple(3, 4, int64_t{5}, int64_t{1}, int64_t{2}, int64_t{3}));
    // A is in three rows, B in all five and C in two, so the sorted counts 2, 3, 5 give the
    // minimum, the median and the maximum.
    EXPECT_EQ(std::tuple(d.perObjectMin, d.perObjectMedian, d.perObjectMax),
              std::tuple(int64_t{2}, 3.0, int64_t{5}));
    // No model was passed, so this checks the default: the one tie in the rows is enough to select
    // Davidson.
    EXPECT_EQ(scale->fit.model, JudgementModel::Davidson);
    // ordered_json keeps the keys as they stand in the text. The plain json type sorts them, which
    // would make the order check below meaningless.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(ScaleJson(scale.value()));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    const std::vector<std::string> contract = {"format", "model",     "method",
                                               "design", "abilities", "standardErrors",
                                               "worths", "nu",        "nuStandardError"};
    // More keys may follow the nine, so additions at the end pass while a renamed or moved one
    // fails. The assertion also keeps the iterator range below within the list.
    ASSERT_GE(keys.size(), contract.size());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + contract.size()), contract);
    EXPECT_EQ(json["format"], "zevo-pair-scale/1");
    EXPECT_EQ(json["model"], "davidson");
    EXPECT_EQ(json["method"], "maximum-likelihood");
    // Comparing the dumped text covers key order and number type as well: the median has to be
    // written as 3.0 and the counts as integers.
    EXPECT_EQ(json["design"].dump(),
              "{\"objects\":3,\"experts\":4,\"judgements\":5,\"ties\":1,\"pairsJudged\":2,"
              "\"pairs\":3,\"judgementsPerObject\":{\"min\":2,\"median\":3.0,\"max\":5},"
              "\"connected\":true,\"estimateExists\":true}");
    // Exact equality is right here, since the first object is the fixed origin and not an
    // estimate.
    EXPECT_EQ(json["abilities"][0], 0.0);
    EXPECT_EQ(json["standardErrors"][0], 0.0);
    // Worths are shares of a whole, so the three must add up to 1, with a margin for rounding.
    EXPECT_NEAR(json["worths"][0].get<double>() + json["worths"][1].get<double>() +
                    json["worths"][2].get<double>(),
                1, 1e-12);
    // A nu of 0 would stand for data without ties, and this table holds one.
    EXPECT_GT(json["nu"].get<double>(), 0);
    // Thurstone-Mosteller has no worths and no nu.
    const nlohmann::ordered_json tm = nlohmann::ordered_json::parse(
        ScaleJson(ScaleOf("e,,,A,B,A\nf,,,A,B,B\ng,,,B,C,=\n", JudgementModel::ThurstoneMosteller).value()));
    // The keys stay in the output with null as their value, so a reader finds the same layout for
    // every model. Worths is still an array, with null in its entries.
    EXPECT_TRUE(tm["worths"][0].is_null());
    EXPECT_TRUE(tm["nu"].is_null() && tm["nuStandardError"].is_null());
}

} // namespace
} // namespace zevo
