/*
 * Leads an expert, or an analyst copying a paper form, through the paired comparison of a group's
 * objects in three pages: details, pairs, summary. bbStartClick checks the details and draws the
 * question order from the seed; then Answer stores each choice and moves on until ShowSummary
 * ranks the objects and counts circular triads. From there the last question can be reopened, the
 * pairs of the cycles asked anew, or the answers saved. The pages share answers_, indexed by pair
 * number and kept across rounds, while round_ and position_ say only what is asked now.
 */
#include "ui/Questionnaire.h"

#include <algorithm>
#include <charconv>
#include <set>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/AnalysisState.h"
#include "files/AnswerFileWriter.h"
#include "files/FileIO.h"
#include "files/Judgements.h"
#include "ui/PathText.h"

namespace zevo {
namespace {

// Fills answers_ before the first round. The other values are '1' (the pair's first object
// preferred), '0' (the second) and TieAnswer.
constexpr char Unanswered = '?';
constexpr int ButtonLineChars = 24;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A file name that a message box must not break across lines: its spaces and hyphens do not break.
QString Unbroken(QString text) {
    return text.replace(' ', QChar(0x00A0)).replace('-', QChar(0x2011));
}

QString Quoted(const std::string& utf8) {
    return "«" + Text(utf8) + "»";
}

// A long name broken at spaces into lines that fit the pair's button.
QString Wrapped(const QString& text) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the joining space: a line of 15 characters takes a word of 8 (24 in all), but a
        // word of 9 starts a new line. A single word longer than the limit is not cut and stands
        // on a line of its own.
        if (!line.isEmpty() && line.size() + 1 + word.size() > ButtonLineChars) {
            lines.append(line);
            line.clear();
        }
        line += (line.isEmpty() ? "" : " ") + word;
    }
    if (!line.isEmpty()) {
        lines.append(line);
    }
    return lines.join(u'\n');
}

// "4 объекта", "5 объектов": the Russian noun form after a count.
QString Counted(int count, const char* one, const char* few, const char* many) {
    // 11 to 14 take the "many" form in spite of their last digit, so the last two digits are
    // tested first: 21 gives "one", 11 and 112 give "many", 105 gives "many" through its 5.
    const int tens = count % 100;
    const int units = count % 10;
    const char* word = (tens >= 11 && tens <= 14)   ? many
                       : units == 1                 ? one
                       : (units >= 2 && units <= 4) ? few
                                                    : many;
    return QString::number(count) + " " + word;
}

QFont Scaled(QFont font, double factor, bool bold = false) {
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

} // namespace

TQuestionnaire::TQuestionnaire(Setup setup, MessageBoxes& messages, Questions& questions, CipherKey key,
                               QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), messages_(messages), questions_(questions),
      key_(std::move(key)) {
    // Comes before the pages are built, because the details page lists n_ objects and prints the
    // number of pairs.
    n_ = static_cast<int32_t>(setup_.objectNames.size());
    seed_ = setup_.seed;
    // One character for each pair, at the index that PairAt turns back into the two objects.
    answers_.assign(static_cast<std::size_t>(PairCount(n_)), Unanswered);
    const bool paper = setup_.mode == Mode::PaperForm;
    setObjectName(paper ? "FormEntry" : "Questionnaire");
    setWindowTitle((paper ? "Ввод с бланка — группа " : "Анкета эксперта — группа ") +
                   Text(setup_.groupCode));
    setMinimumSize(720, 520);
    // Lets the dialog itself hold the keyboard focus, which the pairs page needs for its keys to
    // reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    pages->setObjectName("pages");
    pgDetails = BuildDetailsPage();
    pgPairs = BuildPairsPage();
    pgSummary = BuildSummaryPage();
    pages->addWidget(pgDetails);
    pages->addWidget(pgPairs);
    pages->addWidget(pgSummary);
    layout->addWidget(pages);
    // One default button per dialog: the page on screen decides which (Enter starts, or saves).
    bbStart->setDefault(true);
    (paper ? edFormNumber : edName)->setFocus();
}

QWidget* TQuestionnaire::BuildDetailsPage() {
    auto* page = new QWidget(this);
    page->setObjectName("pgDetails");
    auto* layout = new QVBoxLayout(page);
    const bool paper = setup_.mode == Mode::PaperForm;

    auto* title = new QLabel(paper ? "Ответы с бумажного бланка" : "Анкета эксперта: парные сравнения", page);
    title->setFont(Scaled(font(), 1.6, true));
    layout->addWidget(title);
    QString objects;
    for (int32_t k = 0; k < n_; ++k) {
        objects += QString("%1. %2\n").arg(k + 1).arg(Text(setup_.objectNames[static_cast<std::size_t>(k)]));
    }
    auto* about = new QLabel(
        QString("Группа %1: %2, %3.\n\n")
                .arg(Quoted(setup_.groupCode), Counted(n_, "объект", "объекта", "объектов"),
                     Counted(PairCount(n_), "пара", "пары", "пар")) +
            (paper
                 ? QString("Введите номер бланка и данные эксперта с бланка, затем отметки в порядке бланка: "
                           "1 — отмечен левый объект, 2 — правый, Backspace — назад.")
                 : QString(
                       "Вам по очереди будут показаны все пары объектов. В каждой паре выберите тот объект, "
                       "который вы предпочитаете: щелчком по нему или клавишами ← и → (или 1 и 2).")),
        page);
    about->setWordWrap(true);
    layout->addWidget(about);

    auto* form = new QFormLayout();
    // edFormNumber is created in paper mode only, so code that touches it must test the mode
    // first, as bbStartClick does.
    if (paper) {
        edFormNumber = new QLineEdit(page);
        edFormNumber->setObjectName("edFormNumber");
        edFormNumber->setPlaceholderText("NN-SSSSSS-C");
        form->addRow("Номер бланка:", edFormNumber);
    }
    edName = new QLineEdit(page);
    edName->setObjectName("edName");
    edName->setPlaceholderText("Фамилия И.О.");
    edCode = new QLineEdit("1", page);
    edCode->setObjectName("edCode");
    edDate = new QLineEdit(Text(setup_.today), page);
    edDate->setObjectName("edDate");
    form->addRow("Эксперт (Ф.И.О.):", edName);
    form->addRow("Код эксперта:", edCode);
    form->addRow("Дата оценки:", edDate);
    layout->addLayout(form);

    auto* objectsLabel = new QLabel("Объекты:\n" + objects.trimmed(), page);
    objectsLabel->setWordWrap(true);
    layout->addWidget(objectsLabel);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    bbStart = new QPushButton(paper ? "Ввести отметки" : "Начать", page);
    bbStart->setObjectName("bbStart");
    buttons->addWidget(bbStart);
    layout->addLayout(buttons);
    connect(bbStart, &QPushButton::clicked, this, &TQuestionnaire::bbStartClick);
    return page;
}

QWidget* TQuestionnaire::BuildPairsPage() {
    auto* page = new QWidget(this);
    page->setObjectName("pgPairs");
    auto* layout = new QVBoxLayout(page);
    laRound = new QLabel(page);
    laRound->setObjectName("laRound");
    laRound->setAlignment(Qt::AlignCenter);
    laRound->setFont(Scaled(font(), 1.3, true));
    layout->addWidget(laRound);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout();
    auto pairButton = [&](const char* name) {
        auto* button = new QPushButton(page);
        button->setObjectName(name);
        // The button must not take the focus: the arrow keys would then move between buttons
        // instead of reaching keyPressEvent.
        button->setFocusPolicy(Qt::NoFocus);
        // The checked state displays the stored answer. A click toggles it, but ShowQuestion sets
        // it again for whichever question comes next.
        button->setCheckable(true);
        button->setMinimumSize(300, 200);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setFont(Scaled(font(), 1.8, true));
        buttons->addWidget(button);
        return button;
    };
    bbLeft = pairButton("bbLeft");
    auto* or_ = new QLabel("или", page);
    or_->setFont(Scaled(font(), 1.3));
    buttons->addWidget(or_);
    bbRight = pairButton("bbRight");
    layout->addLayout(buttons, 1);
    bbTie = new QPushButton("Равноценны", page);
    bbTie->setObjectName("bbTie");
    bbTie->setFocusPolicy(Qt::NoFocus);
    bbTie->setCheckable(true);
    bbTie->setMinimumSize(300, 60);
    bbTie->setFont(Scaled(font(), 1.4, true));
    // Hiding the button does not cover the keyboard, so keyPressEvent and bbTieClick test
    // tiesAllowed as well.
    bbTie->setVisible(setup_.tiesAllowed);
    layout->addWidget(bbTie, 0, Qt::AlignHCenter);

    laKeys = new QLabel(page);
    laKeys->setObjectName("laKeys");
    laKeys->setAlignment(Qt::AlignCenter);
    layout->addWidget(laKeys);
    layout->addSpacing(12);

    laProgress = new QLabel(page);
    laProgress->setObjectName("laProgress");
    // Reserves the width of a three-digit count, so that the bar beside the label does not shift
    // as the numbers grow. 15 objects make 15 * 14 / 2 = 105 pairs.
    laProgress->setMinimumWidth(laProgress->fontMetrics().horizontalAdvance("Пара 105 из 105") + 8);
    laProgress->setAlignment(Qt::AlignCenter);
    pbProgress = new QProgressBar(page);
    pbProgress->setObjectName("pbProgress");
    pbProgress->setTextVisible(false);
    auto* bottom = new QHBoxLayout();
    bbBack = new QPushButton("Назад", page);
    bbBack->setObjectName("bbBack");
    bbBack->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(bbBack);
    bottom->addWidget(laProgress);
    bottom->addWidget(pbProgress, 1);
    layout->addLayout(bottom);

    connect(bbLeft, &QPushButton::clicked, this, &TQuestionnaire::bbLeftClick);
    connect(bbRight, &QPushButton::clicked, this, &TQuestionnaire::bbRightClick);
    connect(bbTie, &QPushButton::clicked, this, &TQuestionnaire::bbTieClick);
    connect(bbBack, &QPushButton::clicked, this, &TQuestionnaire::bbBackClick);
    return page;
}

QWidget* TQuestionnaire::BuildSummaryPage() {
    auto* page = new QWidget(this);
    page->setObjectName("pgSummary");
    auto* layout = new QVBoxLayout(page);
    // A paper form is typed in by the analyst, not by the expert it speaks of.
    auto* title = new QLabel(setup_.mode == Mode::PaperForm ? "Итог: упорядочение эксперта по баллам"
                                                            : "Итог: ваше упорядочение объектов по баллам",
                             page);
    title->setObjectName("laSummaryTitle");
    title->setFont(Scaled(font(), 1.3, true));
    layout->addWidget(title);
    tbRanking = new QTableWidget(0, 3, page);
    tbRanking->setObjectName("tbRanking");
    tbRanking->setHorizontalHeaderLabels({"Место", "Объект", "Баллы"});
    tbRanking->verticalHeader()->hide();
    tbRanking->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbRanking->setSelectionMode(QAbstractItemView::NoSelection);
    tbRanking->setFocusPolicy(Qt::NoFocus);
    tbRanking->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tbRanking->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tbRanking->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(tbRanking, 1);
    laTriads = new QLabel(page);
    laTriads->setObjectName("laTriads");
    laTriads->setWordWrap(true);
    layout->addWidget(laTriads);

    auto* buttons = new QHBoxLayout();
    bbSummaryBack = new QPushButton("Назад", page);
    bbSummaryBack->setObjectName("bbSummaryBack");
    // Has no text yet: ShowSummary writes the number of pairs on it and decides whether it is
    // visible.
    bbReanswer = new QPushButton(page);
    bbReanswer->setObjectName("bbReanswer");
    bbSave = new QPushButton("Сохранить", page);
    bbSave->setObjectName("bbSave");
    buttons->addWidget(bbSummaryBack);
    buttons->addStretch(1);
    buttons->addWidget(bbReanswer);
    buttons->addWidget(bbSave);
    layout->addLayout(buttons);
    // Shares its handler with the pairs page's button; bbBackClick tells them apart by the page on
    // screen.
    connect(bbSummaryBack, &QPushButton::clicked, this, &TQuestionnaire::bbBackClick);
    connect(bbReanswer, &QPushButton::clicked, this, &TQuestionnaire::bbReanswerClick);
    connect(bbSave, &QPushButton::clicked, this, &TQuestionnaire::bbSaveClick);
    return page;
}

// Gives nothing on the details and summary pages, even though round_ and position_ keep their
// values there.
std::optional<Question> TQuestionnaire::CurrentQuestion() const {
    if (pages->currentWidget() != pgPairs || position_ >= round_.size()) {
        return std::nullopt;
    }
    return round_[position_];
}

// Depends on name_, which bbStartClick fills in, so it names the expert's file only after that
// assignment.
std::filesystem::path TQuestionnaire::TargetFile() const {
    return setup_.folder / PathOf(Text(AnswerFileName(name_)));
}

// Checks the fields one by one and stops at the first that fails, with a message and, for a
// field's own error, the focus on that field. The pairs page opens only when everything has
// passed.
void TQuestionnaire::bbStartClick() {
    if (setup_.mode == Mode::PaperForm) {
        const Result<FormNumber> number = ParseFormNumber(edFormNumber->text().toStdString());
        if (!number) {
            messages_.ShowError(this, "Номер бланка не прочитан: " + Text(number.error().message));
            edFormNumber->setFocus();
            return;
        }
        // The number carries the object count the form was made for. With another count the pair
        // numbers would stand for other objects, and the marks would be filed under the wrong
        // pairs.
        if (number->n != n_) {
            messages_.ShowError(this, QString("Бланк %1 составлен для %2 объектов, а в группе %3.")
                                          .arg(edFormNumber->text().trimmed())
                                          .arg(number->n)
                                          .arg(n_));
            edFormNumber->setFocus();
            return;
        }
        // The form's own seed replaces the one from the setup, so that the questions come in the
        // order of the form's rows and with the same sides.
        seed_ = number->seed;
    }
    const std::string name = edName->text().trimmed().toStdString();
    const std::string date = edDate->text().trimmed().toStdString();
    const std::string codeText = edCode->text().trimmed().toStdString();
    int32_t code = 0;
    // Only parsed here; the outcome is judged after the name and the date, so that errors are
    // reported in the order of the fields.
    const auto [stop, error] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
    if (name.empty()) {
        messages_.ShowError(this, "Укажите фамилию и инициалы эксперта.");
        edName->setFocus();
        return;
    }
    // Name and date share one check; the tuple carries the label for the message and the field to
    // return to.
    for (const auto& [text, what, field] :
         {std::tuple{name, "Имя эксперта", edName}, std::tuple{date, "Дата", edDate}}) {
        if (!CheckLineText(text, "").ok()) {
            messages_.ShowError(this, QString(what) + " " + Quoted(text) +
                                          " содержит знаки, которых нет в кодировке Windows-1251.");
            field->setFocus();
            return;
        }
    }
    // All the text must be used up: "12x" parses as 12 but stops at the x and is refused. A number
    // too large for int32_t sets the error, while a leading minus is accepted.
    if (codeText.empty() || error != std::errc() || stop != codeText.data() + codeText.size()) {
        messages_.ShowError(this, "Код эксперта должен быть целым числом, а не " + Quoted(codeText) + ".");
        edCode->setFocus();
        return;
    }
    // Stored before the room check, since TargetFile builds the file name from name_.
    name_ = name;
    code_ = code;
    date_ = date;
    // Asked before the first question, so that nobody answers all the pairs for a group that
    // cannot take them. bbSaveClick asks again.
    if (!CheckRoomForExpert(setup_.folder, TargetFile()).ok()) {
        messages_.ShowError(
            this, QString("В группе уже %1 экспертов — больше в ней не помещается.").arg(MaxExperts));
        return;
    }
    round_ = RandomQuestionOrder(n_, seed_);
    position_ = 0;
    reanswering_ = false;
    pages->setCurrentWidget(pgPairs);
    // Takes the focus from the details page's fields; without it the keys 1, 2 and the arrows
    // would not reach the dialog.
    setFocus();
    ShowQuestion();
}

// Fills the pairs page from round_[position_] and the stored answer. The position must lie within
// round_, which is why callers change round_, position_ and reanswering_ before they call it.
void TQuestionnaire::ShowQuestion() {
    const Question& question = round_[position_];
    const ObjectPair pair = PairAt(n_, question.pair);
    // Only the display is swapped: for the pair (0, 3) with swapped set, object 3 stands on the
    // left, while the stored answer still refers to 0 as the first.
    const int32_t left = question.swapped ? pair.second : pair.first;
    const int32_t right = question.swapped ? pair.first : pair.second;
    bbLeft->setText(Wrapped(Text(setup_.objectNames[static_cast<std::size_t>(left)])));
    bbRight->setText(Wrapped(Text(setup_.objectNames[static_cast<std::size_t>(right)])));
    const char answer = answers_[static_cast<std::size_t>(question.pair)];
    // An earlier answer shows as the pressed button, so that "Назад" lets the expert see and change it.
    const bool firstChosen = answer == '1';
    // Leaves out both a tie and an unanswered pair, for which neither side may look pressed.
    const bool chosen = answer == '1' || answer == '0';
    // With answer '1' and swapped sides the first object stands on the right: true != true is
    // false for the left button, and the next line checks the right one.
    bbLeft->setChecked(chosen && firstChosen != question.swapped);
    bbRight->setChecked(chosen && firstChosen == question.swapped);
    bbTie->setChecked(answer == TieAnswer);
    const auto total = static_cast<int>(round_.size());
    laProgress->setText(QString("Пара %1 из %2").arg(position_ + 1).arg(total));
    pbProgress->setRange(0, total);
    // Counts the questions before this one, so the bar is empty at the first and one step short of
    // full at the last.
    pbProgress->setValue(static_cast<int>(position_));
    if (setup_.mode == Mode::PaperForm) {
        laRound->setText(QString("Строка %1 бланка: какой квадрат отмечен?").arg(position_ + 1));
    } else {
        laRound->setText(reanswering_ ? "Пары циклов: посмотрите на них ещё раз. Что вы предпочитаете?"
                                      : "Что вы предпочитаете?");
    }
    if (setup_.tiesAllowed) {
        laKeys->setText(setup_.mode == Mode::PaperForm
                            ? "1 — отмечен левый, 2 — отмечен правый, 0 — «равноценны», Backspace — назад"
                            : "← или 1 — левый, → или 2 — правый, ↓ или 0 — равноценны");
    } else {
        laKeys->setText(setup_.mode == Mode::PaperForm
                            ? "1 — отмечен левый, 2 — отмечен правый, Backspace — назад"
                            : "← или 1 — левый, → или 2 — правый");
    }
    // In the first round nothing lies before the first question. In a repeated round the way back
    // from there leads to the summary.
    bbBack->setEnabled(position_ > 0 || reanswering_);
}

void TQuestionnaire::Choose(bool left) {
    if (pages->currentWidget() != pgPairs) {
        return;
    }
    // The pair's first object stands on the left unless the sides were swapped.
    const bool firstChosen = left != round_[position_].swapped;
    // Turns a side into the pair's own order: left with swapped sides gives '0', because the
    // second object stands there; right with swapped sides gives '1'.
    Answer(firstChosen ? '1' : '0');
}

void TQuestionnaire::bbTieClick() {
    if (setup_.tiesAllowed && pages->currentWidget() == pgPairs) {
        Answer(TieAnswer);
    }
}

// Stores under the pair number, not the position, so a repeated round overwrites just the pairs it
// asks. Nothing else moves position_ forward, so no question of a round can be skipped on the way
// to the summary.
void TQuestionnaire::Answer(char answer) {
    answers_[static_cast<std::size_t>(round_[position_].pair)] = answer;
    if (position_ + 1 < round_.size()) {
        ++position_;
        ShowQuestion();
    } else {
        ShowSummary();
    }
}

void TQuestionnaire::bbLeftClick() {
    Choose(true);
}

void TQuestionnaire::bbRightClick() {
    Choose(false);
}

void TQuestionnaire::bbBackClick() {
    if (pages->currentWidget() == pgSummary) {
        // Returns to the last question of the current round, which after bbReanswerClick is the
        // short round of cycle pairs.
        position_ = round_.size() - 1;
        pages->setCurrentWidget(pgPairs);
        setFocus();
        ShowQuestion();
        return;
    }
    if (position_ > 0) {
        --position_;
        ShowQuestion();
    } else if (reanswering_) {
        // Leaves the repeated round early. Answers changed so far stay, and pairs not reached keep
        // their earlier ones, so the summary is computed anew from a full set.
        ShowSummary();
    }
}

// Recomputes everything from answers_ on each visit, so changed answers show at once. It expects
// each pair to be answered.
void TQuestionnaire::ShowSummary() {
    pages->setCurrentWidget(pgSummary);
    // Points in halves: a win is 2, a tie 1 for each side.
    std::vector<int32_t> points(static_cast<std::size_t>(n_), 0);
    for (int32_t k = 0; k < static_cast<int32_t>(answers_.size()); ++k) {
        const ObjectPair pair = PairAt(n_, k);
        const char answer = answers_[static_cast<std::size_t>(k)];
        if (answer == TieAnswer) {
            ++points[static_cast<std::size_t>(pair.first)];
            ++points[static_cast<std::size_t>(pair.second)];
        } else {
            // Whatever is neither a tie nor '1' counts for the second object, so a pair still
            // unanswered would give it a win.
            points[static_cast<std::size_t>(answer == '1' ? pair.first : pair.second)] += 2;
        }
    }
    const bool ties = answers_.find(TieAnswer) != std::string::npos;
    std::vector<int32_t> order(static_cast<std::size_t>(n_));
    for (int32_t k = 0; k < n_; ++k) {
        order[static_cast<std::size_t>(k)] = k;
    }
    // The stable sort keeps objects with equal points in the order of the group's list, so that
    // the table does not depend on the sorting method.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return points[static_cast<std::size_t>(a)] > points[static_cast<std::size_t>(b)];
    });
    tbRanking->setRowCount(n_);
    int place = 1;
    for (int32_t row = 0; row < n_; ++row) {
        const int32_t object = order[static_cast<std::size_t>(row)];
        const int32_t score = points[static_cast<std::size_t>(object)];
        // Equal points share the place of the first of them.
        if (row > 0 && score != points[static_cast<std::size_t>(order[static_cast<std::size_t>(row - 1)])]) {
            // The row number, not the next place, follows a shared one: points 6, 4, 4, 2 get the
            // places 1, 2, 2, 4.
            place = row + 1;
        }
        auto* placeItem = new QTableWidgetItem(QString::number(place));
        placeItem->setTextAlignment(Qt::AlignCenter);
        // Turns halves back into points without floating point: 4 shows as "2", and 5 (two wins
        // and a tie) as "2,5" with the Russian decimal comma.
        auto* pointsItem = new QTableWidgetItem(score % 2 == 0 ? QString::number(score / 2)
                                                               : QString::number(score / 2) + ",5");
        pointsItem->setTextAlignment(Qt::AlignCenter);
        tbRanking->setItem(row, 0, placeItem);
        tbRanking->setItem(row, 1,
                           new QTableWidgetItem(Text(setup_.objectNames[static_cast<std::size_t>(object)])));
        tbRanking->setItem(row, 2, pointsItem);
    }
    // Triads are not counted when there is a tie; the empty list also makes classical 0, which
    // hides the button for answering again.
    const auto triads = ties ? std::vector<std::array<int32_t, 3>>{} : CircularTriads(n_, answers_);
    const auto classical = static_cast<int32_t>(triads.size());
    QString text = QString("Число циклических триад: %1.").arg(classical);
    // Tested before the count, because the 0 that stands for "not counted" would otherwise be
    // reported as consistent answers.
    if (ties) {
        text = "Среди ответов есть «равноценны»: циклические триады считаются только без них.";
    } else if (classical == 0) {
        text += " Ваши ответы непротиворечивы.";
    } else {
        text += " В каждой из них объекты предпочтены по кругу:";
        // Limits the length of the label: of 10 triads, 6 are spelled out and the last line says
        // that 4 more exist.
        constexpr std::size_t Shown = 6;
        for (std::size_t k = 0; k < std::min(triads.size(), Shown); ++k) {
            const auto& t = triads[k];
            auto name = [&](int32_t object) {
                return Quoted(setup_.objectNames[static_cast<std::size_t>(object)]);
            };
            // The three names go in with one call of arg, which replaces all markers in a single
            // pass; a name that itself contains "%1" is therefore left as it is.
            text += QString("\n   %1 лучше %2, %2 лучше %3, но %3 лучше %1")
                        .arg(name(t[0]), name(t[1]), name(t[2]));
        }
        if (triads.size() > Shown) {
            text += QString("\n   … и ещё %1").arg(triads.size() - Shown);
        }
    }
    laTriads->setText(text);
    const std::size_t cyclePairs = PairsOfTriads(n_, triads).size();
    bbReanswer->setText(QString("Ответить заново на пары циклов (%1)").arg(cyclePairs));
    // Not offered for a paper form, where the analyst copies marks already made and has no new
    // answers to give.
    bbReanswer->setVisible(classical > 0 && setup_.mode == Mode::Questionnaire);
    // Moves the default from bbStart, so that Enter saves on this page.
    bbSave->setDefault(true);
    bbSave->setFocus();
}

void TQuestionnaire::bbReanswerClick() {
    const std::vector<int32_t> pairs = PairsOfTriads(n_, CircularTriads(n_, answers_));
    if (pairs.empty()) {
        // An empty round must not be opened, since ShowQuestion would index past the end of
        // round_.
        return;
    }
    const std::set<int32_t> wanted(pairs.begin(), pairs.end());
    // A fresh random order of just these pairs, so that their neighbours differ from the first round.
    round_.clear();
    // seed_ itself stays unchanged, because bbSaveClick writes it into the file's form number.
    // Sides may differ from the first round without harm, as Choose stores answers in the pair's
    // own order.
    for (const Question& question : RandomQuestionOrder(n_, seed_ + 1)) {
        if (wanted.count(question.pair) != 0) {
            round_.push_back(question);
        }
    }
    position_ = 0;
    // Changes the heading and lets "Назад" on the first question lead back to the summary.
    reanswering_ = true;
    pages->setCurrentWidget(pgPairs);
    setFocus();
    ShowQuestion();
}

// Each refusal or failure returns with the dialog open and the answers kept, so the user can try
// again. Only a successful write sets saved_, emits Saved and closes.
void TQuestionnaire::bbSaveClick() {
    const std::filesystem::path file = TargetFile();
    std::error_code error;
    // The overload with an error code does not throw; if the file's state cannot be read, it
    // counts as absent and no question is asked.
    if (std::filesystem::exists(file, error) &&
        !questions_.AskYesNo(this, "Файл " + Quoted(PathUtf8(file.filename())) + " уже есть в группе " +
                                       Quoted(setup_.groupCode) + ". Заменить его этими ответами?")) {
        return;
    }
    // Repeated because files may have been added to the group while the questions were being
    // answered.
    if (!CheckRoomForExpert(setup_.folder, file).ok()) {
        messages_.ShowError(
            this, QString("В группе уже %1 экспертов — больше в ней не помещается.").arg(MaxExperts));
        return;
    }
    const bool paper = setup_.mode == Mode::PaperForm;
    // The form number is written in both modes; from it and the object count the order of the
    // questions can be drawn again.
    const AnswerFileContents contents{ExpertRow{name_, code_, date_, answers_}, setup_.objectNames,
                                      paper ? "Бланк" : "Анкета эксперта", FormatFormNumber({n_, seed_})};
    if (Status saved = SaveAnswerFile(buffer_, file, key_, contents); !saved) {
        messages_.ShowError(this, Text(saved.error().message));
        return;
    }
    saved_ = file;
    questions_.Inform(this, "Ответы эксперта " + Quoted(name_) + " записаны в файл " +
                                Unbroken(Quoted(PathUtf8(file.filename()))) + " группы " +
                                Quoted(setup_.groupCode) + ".");
    emit Saved(TextOf(file));
    QDialog::accept();
}

// Keys acted on here return at once; the rest fall through to QDialog, where Escape leads to
// reject(). The choices go through the same methods as the buttons.
void TQuestionnaire::keyPressEvent(QKeyEvent* event) {
    if (pages->currentWidget() == pgPairs) {
        const bool paper = setup_.mode == Mode::PaperForm;
        switch (event->key()) {
        case Qt::Key_1:
            Choose(true);
            return;
        case Qt::Key_2:
            Choose(false);
            return;
        case Qt::Key_Left:
            // The arrows answer only in the questionnaire. For a paper form they do nothing here,
            // in line with the hint in laKeys, which names just the digits and Backspace.
            if (!paper) {
                Choose(true);
                return;
            }
            break;
        case Qt::Key_Right:
            if (!paper) {
                Choose(false);
                return;
            }
            break;
        case Qt::Key_0:
            // When ties are not allowed, the key is left to QDialog like any other unused key.
            if (setup_.tiesAllowed) {
                bbTieClick();
                return;
            }
            break;
        case Qt::Key_Down:
            if (setup_.tiesAllowed && !paper) {
                bbTieClick();
                return;
            }
            break;
        case Qt::Key_Backspace:
            bbBackClick();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

// Asks nothing once the file is saved or while the details page is open, as no answers exist then.
// From the pairs page on it asks, even before the first answer.
bool TQuestionnaire::MayDiscard() {
    if (!saved_.empty() || pages->currentWidget() == pgDetails) {
        return true;
    }
    return questions_.AskYesNo(this, "Анкета не сохранена. Закрыть её и потерять данные ответы?");
}

// Escape and the window's close button both end here in Qt, so one check covers them. bbSaveClick
// closes through accept() and does not pass it.
void TQuestionnaire::reject() {
    if (MayDiscard()) {
        QDialog::reject();
    }
}

} // namespace zevo
