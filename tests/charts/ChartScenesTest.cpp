// The chart scenes of every kind, for ordinary and degenerate groups and several canvas sizes: every
// number finite, every text inside the canvas and clear of every other text, one data mark per object
// or expert, every name shown.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charts/ChartBuilders.h"
#include "charts/SvgWriter.h"
#include "charts/TextMetrics.h"

namespace zevo {
namespace {

// A group from its experts' points, with the other figures made consistent enough to draw.
ChartData GroupOf(std::string code, std::vector<std::string> objects, std::vector<std::string> experts,
                  std::vector<std::vector<int32_t>> points) {
    ChartData data;
    data.groupCode = std::move(code);
    data.decimalSeparator = ",";
    data.objects = std::move(objects);
    data.experts = std::move(experts);
    data.points = std::move(points);
    const std::size_t n = data.objects.size();
    const std::size_t m = data.experts.size();
    std::vector<double> totals(n, 0.0);
    for (std::size_t e = 0; e < m; ++e) {
        // One row of flags per expert, one flag per object, all clear at first.
        data.outliers.emplace_back(n, false);
        for (std::size_t k = 0; k < n; ++k) {
            totals[k] += data.points[e][k];
        }
    }
    // With two or more experts exactly one cell is flagged, the last expert's first object. The
    // Agreement case of the mark count relies on this single flag.
    if (m > 1 && n > 0) {
        data.outliers[m - 1][0] = true;
    }
    double totalSum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        data.means.push_back(totals[k] / static_cast<double>(m));
        // Ranks, and guilfordOrder below, follow the order of the list and not the totals. Tests
        // may count marks and look for names in these groups, but not read an order of merit from
        // them.
        data.ranks.push_back(static_cast<double>(k + 1));
        totalSum += totals[k];
    }
    for (std::size_t k = 0; k < n; ++k) {
        data.guilfordOrder.push_back(static_cast<int32_t>(k));
        // Each expert adds half a point, as if the object had tied with itself. In Coffee the
        // first object has 2 + 1 + 2 + 2 = 7 points from 4 experts: 100 * (7 + 2) / (4 * 6) =
        // 37.5.
        data.guilfordScores.push_back(100.0 * (totals[k] + m / 2.0) / static_cast<double>(m * n));
        data.scaleMeans.push_back(totals[k] / static_cast<double>(m));
        // When nobody has any points the weights fall back to equal parts, which avoids 0 / 0 and
        // still sums to 1.
        data.relativeWeights.push_back(totalSum > 0 ? totals[k] / totalSum : 1.0 / static_cast<double>(n));
        data.importance.push_back(totalSum > 0 ? totals[k] / totalSum : 1.0 / static_cast<double>(n));
    }
    data.shares.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (i != j) {
                // The first two objects of Coffee have 7 and 14 points, so their shares are 7 / 21
                // and 14 / 21. Two objects without points share evenly. The diagonal keeps the 0
                // it was filled with.
                data.shares[i][j] = totals[i] + totals[j] > 0 ? totals[i] / (totals[i] + totals[j]) : 0.5;
            }
        }
    }
    data.competences.assign(m, 1.0 / static_cast<double>(m));
    return data;
}

// Each row of points sums to 15, the number of pairs among six objects, as wins in a full
// comparison must. Keep that sum when editing a row.
ChartData Coffee() {
    return GroupOf("Кофейня", {"Эспрессо", "Капучино", "Латте", "Раф", "Американо", "Флэт уайт"},
                   {"Васильев И.П.", "Кузнецов Д.В.", "Попова А.С.", "Смирнова Е.А."},
                   {{2, 2, 5, 3, 1, 2}, {1, 3, 5, 3, 2, 1}, {2, 4, 5, 0, 1, 3}, {2, 5, 4, 0, 1, 3}});
}

// The crowded group: 15 objects, 15 experts and two long names to strain the layout. It is also
// the only group with the optional scale and expertStatistics filled in, so it alone covers what
// the charts draw from them.
ChartData Large() {
    std::vector<std::string> objects, experts;
    std::vector<std::vector<int32_t>> points;
    for (int k = 0; k < 15; ++k) {
        objects.push_back(k == 10 ? "Водородные топливные элементы"
                                  : "Объект номер " + std::to_string(k + 1));
        experts.push_back(k == 14 ? "Романов-Задунайский Г.М." : "Эксперт " + std::to_string(k + 1));
    }
    for (int e = 0; e < 15; ++e) {
        points.emplace_back();
        for (int k = 0; k < 15; ++k) {
            // 7 has no common factor with 15, so each expert's row holds every value from 0 to 14
            // once: the first begins 0, 7, 14, 6, 13. The 3 * e shifts the row, so that experts
            // differ.
            points.back().push_back((k * 7 + e * 3) % 15);
        }
    }
    ChartData data = GroupOf("Energy15", objects, experts, points);
    ScaleStatistics scale{"Терстоуна–Мостеллера", {}, {}, {}};
    ExpertStatistics consistence;
    for (int k = 0; k < 15; ++k) {
        // Values run from -1 to 1.8 with an interval of 0.3 to each side, so the axis has to cover
        // both signs.
        scale.values.push_back(k * 0.2 - 1);
        scale.lower.push_back(k * 0.2 - 1.3);
        scale.upper.push_back(k * 0.2 - 0.7);
        consistence.zeta.push_back(0.3 + k * 0.04);
        // Experts 1, 5, 9 and 13 get 0.3 and the others 0.001, so that both large and small
        // p-values are drawn.
        consistence.pValues.push_back(k % 4 == 0 ? 0.3 : 0.001);
    }
    data.scale = scale;
    data.expertStatistics = consistence;
    return data;
}

struct Group {
    std::string name;
    ChartData data;
};

// Both parameterised tests walk this whole list, so a group added here is checked for each chart
// kind, and on each canvas size too.
std::vector<Group> Groups() {
    std::vector<Group> groups{{"coffee", Coffee()}, {"large", Large()}};
    groups.push_back({"two objects", GroupOf("Пара", {"А", "Б"}, {"Один", "Два"}, {{1, 0}, {0, 1}})});
    groups.push_back(
        {"one wins everything", GroupOf("Лидер", {"Победитель", "Второй", "Третий", "Четвёртый"},
                                        {"Э1", "Э2", "Э3"}, {{3, 2, 1, 0}, {3, 1, 2, 0}, {3, 0, 2, 1}})});
    groups.push_back(
        {"all experts alike", GroupOf("Единодушие", {"Альфа", "Бета", "Гамма"},
                                      {"Первый", "Второй", "Третий"}, {{2, 1, 0}, {2, 1, 0}, {2, 1, 0}})});
    // The damage is done after GroupOf has filled everything in: a score that is not a number, an
    // infinite share, one competence fewer than there are experts, and no scale means at all. The
    // names stay whole, so the tests still expect the full count of marks and finite coordinates.
    ChartData broken = Coffee();
    broken.guilfordScores[1] = std::nan("");
    broken.shares[0][1] = INFINITY;
    broken.competences.pop_back();
    broken.scaleMeans.clear();
    groups.push_back({"values missing or not finite", broken});
    return groups;
}

struct Box {
    double left, top, right, bottom;
};

// The x of a text is its anchor and y its baseline. A text 40 wide at x = 100 spans 100 to 140 by
// default, 80 to 120 when anchored in the middle and 60 to 100 at its end. At size 10 and y = 100
// it reaches from 92.5 down to 102.
Box TextBox(const SceneText& text) {
    const double width = TextWidth(text.text, text.size, text.bold);
    double left = text.x;
    if (text.anchor == TextAnchor::Middle) {
        left -= width / 2;
    } else if (text.anchor == TextAnchor::End) {
        left -= width;
    }
    // From the ascender of capitals to the descender.
    return {left, text.y - text.size * 0.75, left + width, text.y + text.size * 0.2};
}

// The boxes must share more than half a unit both across and down. If one ends at 10, a neighbour
// starting at 9.5 is still apart and one starting at 9.4 overlaps. Without the slack, boxes that
// merely touch could fail on rounding.
bool Overlap(const Box& a, const Box& b) {
    constexpr double kTolerance = 0.5;
    return a.left < b.right - kTolerance && b.left < a.right - kTolerance && a.top < b.bottom - kTolerance &&
           b.top < a.bottom - kTolerance;
}

// The pointers refer into scene.items, so the scene must outlive the result and its items must not
// change meanwhile.
std::vector<const SceneText*> Texts(const ChartScene& scene) {
    std::vector<const SceneText*> texts;
    for (const SceneItem& item : scene.items) {
        if (const auto* text = std::get_if<SceneText>(&item)) {
            texts.push_back(text);
        }
    }
    return texts;
}

std::size_t CountRects(const ChartScene& scene, std::string_view role) {
    return static_cast<std::size_t>(std::ranges::count_if(scene.items, [role](const SceneItem& item) {
        const auto* rect = std::get_if<SceneRect>(&item);
        return rect && rect->role == role;
    }));
}

// The flag starts with the canvas size and can only turn from true to false, so one bad number
// anywhere decides the answer.
bool AllFinite(const ChartScene& scene) {
    bool finite = std::isfinite(scene.width) && std::isfinite(scene.height);
    auto check = [&finite](std::initializer_list<double> values) {
        for (const double value : values) {
            finite = finite && std::isfinite(value);
        }
    };
    for (const SceneItem& item : scene.items) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, SceneText>) {
                    check({value.x, value.y, value.size, value.angle});
                } else if constexpr (std::is_same_v<T, SceneRect>) {
                    check({value.x, value.y, value.width, value.height, value.strokeWidth});
                } else if constexpr (std::is_same_v<T, SceneLine>) {
                    check({value.x1, value.y1, value.x2, value.y2, value.width});
                } else if constexpr (std::is_same_v<T, ScenePolyline>) {
                    for (const ScenePoint& point : value.points) {
                        check({point.x, point.y});
                    }
                } else {
                    // Markers arrive here as the last kind of item. A new kind in the variant
                    // would also land in this branch and fail to compile unless it has these four
                    // fields, so give it a branch of its own.
                    check({value.x, value.y, value.radius, value.strokeWidth});
                }
            },
            item);
    }
    return finite;
}

// The boxes of the data marks (bars, cells, points) and of the legend's swatches.
std::vector<Box> MarkBoxes(const ChartScene& scene, bool legend) {
    std::vector<Box> boxes;
    for (const SceneItem& item : scene.items) {
        if (const auto* rect = std::get_if<SceneRect>(&item)) {
            // These are the roles that count as data. A chart that marks its data with a new role
            // needs it added here, or its legend is no longer checked against those marks.
            const bool mark = rect->role == "bar" || rect->role == "cell" || rect->role == "diagonal" ||
                              rect->role == "outlier";
            // A call returns either the swatches or the data marks, never both, so the caller can
            // test one list against the other.
            if ((legend && rect->role == "legend") || (!legend && mark)) {
                boxes.push_back({rect->x, rect->y, rect->x + rect->width, rect->y + rect->height});
            }
        } else if (const auto* marker = std::get_if<SceneMarker>(&item)) {
            if ((legend && marker->role == "legend") || (!legend && marker->role == "point")) {
                // A round marker is taken as the square around it, slightly more than it covers.
                boxes.push_back({marker->x - marker->radius, marker->y - marker->radius,
                                 marker->x + marker->radius, marker->y + marker->radius});
            }
        }
    }
    return boxes;
}

struct Size {
    double width, height;
};

class ChartScenes : public testing::TestWithParam<ChartKind> {};

// Six groups on four canvases make 24 scenes for each chart kind.
TEST_P(ChartScenes, FitTheirCanvasWithTextsApartAndNumbersFinite) {
    const ChartKind kind = GetParam();
    for (const Group& group : Groups()) {
        // Three sizes share the proportion 4:3 and differ in scale; the last is wide and low,
        // where height runs out first.
        for (const Size size : {Size{800, 600}, Size{480, 360}, Size{1600, 1200}, Size{1000, 400}}) {
            SCOPED_TRACE(group.name + " at " + std::to_string(int(size.width)) + "x" +
                         std::to_string(int(size.height)));
            const ChartScene scene = BuildChart(kind, group.data, size.width, size.height);
            EXPECT_TRUE(AllFinite(scene));
            const std::string svg = WriteSvg(scene);
            // The fields were checked above; this also catches numbers that the writer works out
            // itself. The search covers the whole SVG, so no name in Groups may contain "nan" or
            // "inf".
            EXPECT_EQ(svg.find("nan"), std::string::npos);
            EXPECT_EQ(svg.find("inf"), std::string::npos);
            const std::vector<Box> marks = MarkBoxes(scene, false);
            // Swatches are held only against data marks here; the legend's words are covered by
            // the check of all texts below.
            for (const Box& key : MarkBoxes(scene, true)) {
                for (const Box& mark : marks) {
                    EXPECT_FALSE(Overlap(key, mark)) << "a legend swatch lies on the data";
                }
            }
            const std::vector<const SceneText*> texts = Texts(scene);
            for (std::size_t a = 0; a < texts.size(); ++a) {
                const Box box = TextBox(*texts[a]);
                // The edges get the same half unit of slack that Overlap allows.
                EXPECT_GE(box.left, -0.5) << texts[a]->text;
                EXPECT_LE(box.right, scene.width + 0.5) << texts[a]->text;
                EXPECT_GE(box.top, -0.5) << texts[a]->text;
                EXPECT_LE(box.bottom, scene.height + 0.5) << texts[a]->text;
                // Starting after a compares each pair once and never a text with itself.
                for (std::size_t b = a + 1; b < texts.size(); ++b) {
                    EXPECT_FALSE(Overlap(box, TextBox(*texts[b])))
                        << "\"" << texts[a]->text << "\" and \"" << texts[b]->text << "\"";
                }
            }
        }
    }
}

// The canvas size is left to the defaults of BuildChart, since the counts must not depend on it.
TEST_P(ChartScenes, ShowOneMarkPerObjectOrExpertAndEveryName) {
    const ChartKind kind = GetParam();
    for (const Group& group : Groups()) {
        SCOPED_TRACE(group.name);
        const ChartData& data = group.data;
        const ChartScene scene = BuildChart(kind, data);
        const std::size_t n = data.objects.size();
        const std::size_t m = data.experts.size();
        switch (kind) {
        case ChartKind::Ranking:
            EXPECT_EQ(CountRects(scene, "bar"), n);
            break;
        case ChartKind::Importance:
            EXPECT_EQ(CountRects(scene, "bar"), 2 * n);
            break;
        case ChartKind::Experts:
            // Only the large group carries expertStatistics, so it must show 2 * 15 = 30 bars,
            // while Coffee shows 4.
            EXPECT_EQ(CountRects(scene, "bar"), data.expertStatistics ? 2 * m : m);
            break;
        case ChartKind::Shares:
            // Six objects give 30 cells and 6 diagonal squares. The group with an infinite share
            // must give the same, so a value that cannot be drawn still keeps its cell.
            EXPECT_EQ(CountRects(scene, "cell"), n * (n - 1));
            EXPECT_EQ(CountRects(scene, "diagonal"), n);
            break;
        case ChartKind::Agreement:
            // A flagged cell is drawn under the role "outlier" instead of "bar", so only the sum
            // is n * m: Coffee has 23 bars and 1 outlier for its 24 cells.
            EXPECT_EQ(CountRects(scene, "bar") + CountRects(scene, "outlier"), n * m);
            EXPECT_EQ(CountRects(scene, "outlier"), m > 1 ? 1u : 0u);
            break;
        case ChartKind::Scale:
            // Markers in a legend have another role and are left out of the count.
            EXPECT_EQ(std::ranges::count_if(scene.items,
                                            [](const SceneItem& item) {
                                                const auto* marker = std::get_if<SceneMarker>(&item);
                                                return marker && marker->role == "point";
                                            }),
                      static_cast<std::ptrdiff_t>(n));
            break;
        }
        const std::vector<const SceneText*> texts = Texts(scene);
        // A name counts as shown when some text ends with it, so a label may put something before
        // the name but may not shorten it. The size is compared first because the unsigned
        // subtraction would wrap around for a text shorter than the name.
        const auto shown = [&texts](const std::string& name) {
            return std::ranges::any_of(texts, [&name](const SceneText* text) {
                return text->text.size() >= name.size() &&
                       text->text.compare(text->text.size() - name.size(), name.size(), name) == 0;
            });
        };
        for (const std::string& name :
             kind == ChartKind::Experts || kind == ChartKind::Agreement ? data.experts : data.objects) {
            EXPECT_TRUE(shown(name)) << name;
        }
    }
}

// GoogleTest accepts only ASCII letters, digits and underscores in these suffixes, and they must
// differ, so the names of the chart kinds have to keep to that.
INSTANTIATE_TEST_SUITE_P(EveryKind, ChartScenes, testing::ValuesIn(AllChartKinds),
                         [](const testing::TestParamInfo<ChartKind>& info) {
                             return std::string(ChartKindName(info.param));
                         });

// A plain test, listed under ChartScenes alone, while the parameterised ones are listed under
// EveryKind/ChartScenes.
TEST(ChartScenes, NumbersUseTheDataSeparatorAndTheReportRounding) {
    ChartData data = Coffee();
    // The computed second score is 66.67, which shows as 66,7 however halves are treated. The
    // value 66.65 makes the rounding of a half visible.
    data.guilfordScores = {87.5, 66.65, 45.8, 37.5, 33.3, 29.2};
    const ChartScene scene = BuildChart(ChartKind::Ranking, data);
    const std::vector<const SceneText*> texts = Texts(scene);
    EXPECT_TRUE(std::ranges::any_of(texts, [](const SceneText* t) { return t->text == "87,5 %"; }));
    EXPECT_TRUE(std::ranges::any_of(texts, [](const SceneText* t) { return t->text == "66,7 %"; }));
}

// Reading a name is case-sensitive, so the capitalised "Ranking" gives no kind.
TEST(ChartKinds, NamesReadBack) {
    for (const ChartKind kind : AllChartKinds) {
        EXPECT_EQ(ChartKindFromName(ChartKindName(kind)), kind);
        EXPECT_FALSE(ChartKindCaption(kind).empty());
    }
    EXPECT_FALSE(ChartKindFromName("Ranking"));
    EXPECT_FALSE(ChartKindFromName(""));
}

TEST(TextWidths, FollowTheFontsAdvances) {
    // Liberation Sans at 1000 units: "W" 944, "i" 222, "Ж" 923; bold is wider.
    EXPECT_DOUBLE_EQ(TextWidth("Wi", 1000), 944 + 222);
    // One letter of two bytes: 923 * 10 / 1000 = 9.23, so the width goes by characters and scales
    // with the size.
    EXPECT_DOUBLE_EQ(TextWidth("Ж", 10), 9.23);
    EXPECT_GT(TextWidth("Эксперт", 12, true), TextWidth("Эксперт", 12));
    EXPECT_DOUBLE_EQ(TextWidth("", 12), 0);
    EXPECT_GT(TextWidth("\xff", 10), 0); // a malformed byte still takes room
}

} // namespace
} // namespace zevo
