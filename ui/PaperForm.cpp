/*
 * Draws a group's paired comparison questionnaire as a PDF held in memory. The form number
 * supplies the object count and the seed from which the order of the questions and their sides are
 * made. The painter first runs through the layout of the first page without drawing, to learn
 * where the table starts and how many pages there will be, since each footer names the total. It
 * then draws from top to bottom with a running height `y`, starting a new page whenever the next
 * row would not fit. Measuring and drawing share the same functions, so a change of spacing
 * reaches both.
 */
#include "ui/PaperForm.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace zevo {
namespace {

// Page geometry in points (the writer runs at 72 dots per inch).
constexpr double PageWidth = 595.0;
constexpr double PageHeight = 842.0;
constexpr double Margin = 48.0;
constexpr double RowHeight = 19.0;
// 842 - 48 - 14 = 780. Table rows end at least 10 points above it, at 770.
constexpr double FooterTop = PageHeight - Margin - 14.0;
constexpr double BoxSize = 10.0;
// The middle column of a form with ties: the box "равноценны" between the two objects.
constexpr double TieColumn = 96.0;

// At 72 dots per inch a point is one unit of the page, so font sizes compare directly with the
// measures above.
QFont Font(double points, bool bold = false) {
    QFont font("Arial");
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Paints one form. The writer and the object names are held by reference and must outlive it. Its
// QPainter is active on the writer from construction on, and its destruction completes the
// document.
class FormPainter {
public:
    FormPainter(QPdfWriter& writer, QString groupCode, const std::vector<std::string>& objects,
                FormNumber number, bool ties)
        : painter_(&writer), writer_(writer), groupCode_(std::move(groupCode)), objects_(objects),
          number_(number), numberText_(QString::fromStdString(FormatFormNumber(number))), ties_(ties) {}

    void Paint() {
        const std::vector<Question> questions = RandomQuestionOrder(number_.n, number_.seed);
        const double tableTop = FirstPage(true);
        // Whole rows that fit under the table header. With 8 objects the table starts at 314, so
        // (780 - 10 - 314 - 19) / 19 = 23 rows fit on the first page; later pages start at 78 and
        // hold 35.
        const int firstRows = static_cast<int>((FooterTop - 10 - tableTop - RowHeight) / RowHeight);
        const int otherRows =
            static_cast<int>((FooterTop - 10 - ContinuationTop(false) - RowHeight) / RowHeight);
        const int total = static_cast<int>(questions.size());
        // Rounds the remaining rows up to whole pages: 8 objects make 28 questions, 5 more than
        // the first page holds, and (5 + 35 - 1) / 35 = 1 further page, 2 in all.
        pages_ = 1 + (total > firstRows ? (total - firstRows + otherRows - 1) / otherRows : 0);

        FirstPage(false);
        double y = tableTop;
        TableHeader(y);
        y += RowHeight;
        int page = 1;
        for (int k = 0; k < total; ++k) {
            // Must break at the same height that the row counts above assume, or the footers would
            // name a wrong total. The footer comes before newPage(), because afterwards the
            // painter draws on the next page.
            if (y + RowHeight > FooterTop - 10) {
                Footer(page);
                writer_.newPage();
                ++page;
                y = ContinuationTop(true);
                TableHeader(y);
                y += RowHeight;
            }
            Row(y, k + 1, questions[static_cast<std::size_t>(k)]);
            y += RowHeight;
        }
        Footer(page);
    }

private:
    QString Name(int32_t object) const {
        return QString::fromStdString(objects_[static_cast<std::size_t>(object)]);
    }

    // The first page down to the table; returns where the table starts. With `measureOnly` nothing is drawn.
    double FirstPage(bool measureOnly) {
        double y = Margin;
        if (!measureOnly) {
            painter_.setFont(Font(16, true));
            painter_.drawText(QRectF(Margin, y, PageWidth - 2 * Margin, 24), Qt::AlignLeft | Qt::AlignVCenter,
                              "Анкета эксперта: парные сравнения");
            painter_.setFont(Font(12, true));
            painter_.drawText(QRectF(Margin, y, PageWidth - 2 * Margin, 24),
                              Qt::AlignRight | Qt::AlignVCenter, "Бланк № " + numberText_);
        }
        y += 32;
        if (!measureOnly) {
            painter_.setFont(Font(11));
            painter_.drawText(QPointF(Margin, y + 11), "Группа: «" + groupCode_ + "»");
        }
        y += 22;
        // The fields the expert fills in.
        if (!measureOnly) {
            painter_.setFont(Font(11));
            const double line = y + 16;
            // Writes the label and rules a line from 6 points after it to the field's right end at
            // `x + width`. The label is measured for the writer's own resolution, not the
            // screen's.
            auto field = [&](double x, double width, const QString& label) {
                painter_.drawText(QPointF(x, line), label);
                const double start =
                    x + QFontMetricsF(painter_.font(), &writer_).horizontalAdvance(label) + 6;
                painter_.drawLine(QPointF(start, line + 2), QPointF(x + width, line + 2));
            };
            field(Margin, 290, "Эксперт (Ф.И.О.):");
            field(Margin + 305, 90, "Код:");
            field(Margin + 410, PageWidth - 2 * Margin - 410, "Дата:");
        }
        y += 34;
        // The objects in two columns when there are many.
        const int n = static_cast<int>(objects_.size());
        // Up to 8 objects stay in one column. Nine give 5 per column, and the seventh (k = 6)
        // lands in column 6 / 5 = 1, row 6 % 5 = 1, that is second column, second row.
        const int perColumn = n > 8 ? (n + 1) / 2 : n;
        if (!measureOnly) {
            painter_.setFont(Font(11, true));
            painter_.drawText(QPointF(Margin, y + 11), QString("Объекты (%1):").arg(n));
            painter_.setFont(Font(10));
            const double columnWidth = (PageWidth - 2 * Margin) / 2;
            for (int k = 0; k < n; ++k) {
                const double x = Margin + 12 + (k / perColumn) * columnWidth;
                const double top = y + 18 + (k % perColumn) * 14;
                painter_.drawText(QRectF(x, top, columnWidth - 16, 14), Qt::AlignLeft | Qt::AlignVCenter,
                                  QFontMetricsF(painter_.font(), &writer_)
                                      .elidedText(QString("%1. %2").arg(k + 1).arg(Name(k)), Qt::ElideRight,
                                                  columnWidth - 16));
            }
        }
        // Advances by the longer column, whether or not anything was drawn: 18 for the heading, 14
        // a row and a gap of 10. Nine objects thus take 98 points, fewer than the 140 of eight.
        y += 18 + perColumn * 14 + 10;
        if (!measureOnly) {
            painter_.setFont(Font(10));
            painter_.drawText(
                QRectF(Margin, y, PageWidth - 2 * Margin, 30), Qt::TextWordWrap,
                ties_ ? "В каждой строке поставьте крестик в квадрат того объекта из пары, который "
                        "вы предпочитаете, или в средний квадрат, если они для вас равноценны. "
                        "Отметьте ровно один квадрат в каждой строке."
                      : "В каждой строке поставьте крестик в квадрат того объекта из пары, который "
                        "вы предпочитаете. Отметьте ровно один квадрат в каждой строке.");
        }
        // 30 points for the instruction's box and 8 of space before the table.
        return y + 38;
    }

    // The top of a later page; returns where its table header starts. Paint() calls it with `draw`
    // false while still on the first page, when only the position is wanted.
    double ContinuationTop(bool draw) {
        if (draw) {
            painter_.setFont(Font(11, true));
            painter_.drawText(QRectF(Margin, Margin, PageWidth - 2 * Margin, 20),
                              Qt::AlignLeft | Qt::AlignVCenter, "Группа «" + groupCode_ + "» (продолжение)");
            painter_.drawText(QRectF(Margin, Margin, PageWidth - 2 * Margin, 20),
                              Qt::AlignRight | Qt::AlignVCenter, "Бланк № " + numberText_);
        }
        return Margin + 30;
    }

    void TableHeader(double y) {
        painter_.setFont(Font(9, true));
        painter_.drawText(QRectF(Margin, y, 30, RowHeight), Qt::AlignRight | Qt::AlignVCenter, "№");
        painter_.drawText(QRectF(Margin + 48, y, 200, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          "1 (слева)");
        painter_.drawText(QRectF(SideX(1), y, 200, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          "2 (справа)");
        if (ties_) {
            painter_.drawText(QRectF(SideX(0) + ColumnWidth(), y, TieColumn, RowHeight), Qt::AlignCenter,
                              "0 (равноценны)");
        }
        painter_.drawLine(QPointF(Margin, y + RowHeight), QPointF(PageWidth - Margin, y + RowHeight));
    }

    // The width of one side, box and name together, after the 48 points kept for the row number.
    // Without ties it is (595 - 96 - 48) / 2 = 225.5; the tie column reduces it to 177.5 and moves
    // the right side to 48 + 48 + 177.5 + 96 = 369.5.
    double ColumnWidth() const { return (PageWidth - 2 * Margin - 48 - (ties_ ? TieColumn : 0)) / 2; }
    // Where the box of side 0 (left) or 1 (right) starts.
    double SideX(int side) const { return Margin + 48 + side * (ColumnWidth() + (ties_ ? TieColumn : 0)); }

    // Draws one question. Its pair index is resolved against the object count of the form number,
    // and `swapped` decides which of the two stands on the left.
    void Row(double y, int number, const Question& question) {
        const ObjectPair pair = PairAt(number_.n, question.pair);
        const int32_t left = question.swapped ? pair.second : pair.first;
        const int32_t right = question.swapped ? pair.first : pair.second;
        // Shades the even rows. It has to come first, or it would cover the boxes and names.
        if (number % 2 == 0) {
            painter_.fillRect(QRectF(Margin, y, PageWidth - 2 * Margin, RowHeight), QColor(242, 242, 242));
        }
        painter_.setFont(Font(9));
        painter_.drawText(QRectF(Margin, y, 30, RowHeight), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(number));
        if (ties_) {
            // Centres the box in the tie column: 96 + 177.5 + 43 = 316.5.
            const double x = SideX(0) + ColumnWidth() + (TieColumn - BoxSize) / 2;
            painter_.setPen(QPen(Qt::black, 0.8));
            painter_.setBrush(Qt::white);
            painter_.drawRect(QRectF(x, y + (RowHeight - BoxSize) / 2, BoxSize, BoxSize));
        }
        for (int side = 0; side < 2; ++side) {
            const double x = SideX(side);
            const QRectF box(x, y + (RowHeight - BoxSize) / 2, BoxSize, BoxSize);
            painter_.setPen(QPen(Qt::black, 0.8));
            painter_.setBrush(Qt::white);
            painter_.drawRect(box);
            const QString name = Name(side == 0 ? left : right);
            // A long name gets a smaller type before it is cut short.
            const double room = ColumnWidth() - BoxSize - 16;
            // Goes down from 10 in half points while the name is too wide and stops at 7; a name
            // still too wide then is elided below.
            double points = 10;
            while (points > 7 && QFontMetricsF(Font(points), &writer_).horizontalAdvance(name) > room) {
                points -= 0.5;
            }
            painter_.setFont(Font(points));
            const QFontMetricsF metrics(painter_.font(), &writer_);
            painter_.drawText(QRectF(x + BoxSize + 8, y, ColumnWidth() - BoxSize - 16, RowHeight),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(name, Qt::ElideRight, ColumnWidth() - BoxSize - 16));
        }
    }

    void Footer(int page) {
        painter_.setPen(QPen(Qt::black, 0.5));
        painter_.drawLine(QPointF(Margin, FooterTop), QPointF(PageWidth - Margin, FooterTop));
        painter_.setFont(Font(8));
        painter_.drawText(
            QRectF(Margin, FooterTop + 2, PageWidth - 2 * Margin, 14), Qt::AlignLeft | Qt::AlignVCenter,
            "ZEVO-Pair · бланк № " + numberText_ + " · ответы вводятся через «Данные → Ввод с бланка…»");
        painter_.drawText(QRectF(Margin, FooterTop + 2, PageWidth - 2 * Margin, 14),
                          Qt::AlignRight | Qt::AlignVCenter, QString("стр. %1 из %2").arg(page).arg(pages_));
    }

    QPainter painter_;
    QPdfWriter& writer_;
    QString groupCode_;
    const std::vector<std::string>& objects_;
    FormNumber number_;
    QString numberText_;
    bool ties_;
    // Paint() sets this before it draws the first footer.
    int pages_ = 1;
};

} // namespace

QByteArray PaperFormPdf(const QString& groupCode, const std::vector<std::string>& objectNames,
                        const FormNumber& number, bool tiesAllowed) {
    QByteArray bytes;
    {
        // The buffer writes into `bytes` and the writer into the buffer, so the inner block ends
        // both, in reverse order, before the bytes are returned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle("Анкета эксперта — " + groupCode + ", бланк " +
                        QString::fromStdString(FormatFormNumber(number)));
        writer.setCreator("ZEVO-Pair");
        writer.setResolution(72);
        // Zero margins put the painter's origin at the corner of the sheet; the form adds its own
        // `Margin` to the coordinates.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        FormPainter(writer, groupCode, objectNames, number, tiesAllowed).Paint();
    }
    return bytes;
}

} // namespace zevo
