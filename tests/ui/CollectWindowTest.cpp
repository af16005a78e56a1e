/*
 * Drives the group-data commands through the main window (new group, questionnaire, paper form,
 * CSV import and export) and checks the messages shown and the files left on disk. Nothing waits
 * for a person: a test queues paths, yes/no answers and texts in the fakes beforehand, triggers a
 * command, then works the dialog it opened by its fields, buttons or keys. The fakes also record
 * what was asked, so wording and counts can be checked. A fixed seed and a fixed moment make
 * question orders, form numbers and dates repeatable. Queues are taken from the front, so answers
 * must be queued in the order the command asks.
 */
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include "WindowFixture.h"
#include "analysis/ScaleAnalysis.h"
#include "core/Windows1251.h"
#include "files/AnswerFileWriter.h"
#include "files/AnswerFiles.h"
#include "files/GroupFolder.h"
#include "files/JudgementCsv.h"
#include "files/QuestionOrder.h"
#include "ui/CollectCommands.h"
#include "ui/NewGroupDialog.h"
#include "ui/PaperForm.h"
#include "ui/PathText.h"
#include "ui/Questionnaire.h"

namespace zevo::fakes {
namespace {

namespace fs = std::filesystem;

// Answers yes/no questions from a queue (an empty queue says no) and records them.
class FakeQuestions final : public Questions {
public:
    // The question is recorded before the queue is looked at, so a test can count questions it
    // gave no answer to. With {true} queued, the first call returns true and the second returns
    // false.
    bool AskYesNo(QWidget*, const QString& text) override {
        asked.push_back(text);
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Inform(QWidget*, const QString& text) override { told.push_back(text); }
    // Texts have a queue of their own, apart from the yes/no answers. An empty queue returns no
    // value, which is distinct from an empty text. Label and preset are recorded on every call,
    // also on that path.
    std::optional<QString> AskText(QWidget*, const QString& label, const QString& preset) override {
        textLabels.push_back(label);
        textPresets.push_back(preset);
        if (texts.empty()) {
            return std::nullopt;
        }
        // Copied out before the pop, because front() gives a reference into the element that
        // pop_front() destroys.
        QString text = texts.front();
        texts.pop_front();
        return text;
    }

    std::deque<bool> answers;
    std::vector<QString> asked;
    std::vector<QString> told;
    std::deque<QString> texts;
    std::vector<QString> textLabels;
    std::vector<QString> textPresets;
};

// The order matters: an answer string has one character per pair, in the order 1-2, 1-3, 1-4, 2-3,
// 2-4, 3-4, and '1' means that the first object of the pair won. Four objects make 4*3/2 = 6
// characters.
const std::vector<std::string> Drinks = {"Кофе", "Чай «Эрл Грей»", "Какао", "Морс из клюквы и брусники"};
constexpr uint32_t Seed = 4242;

// With ZEVO_SCREENSHOT_DIR set, the dialogs are saved there as PNG files to be looked at.
void Screenshot(QWidget* widget, const char* name) {
    // Without the variable this does nothing, so ordinary runs draw no images. The directory has
    // to exist already: saving a pixmap does not create it.
    if (const char* dir = std::getenv("ZEVO_SCREENSHOT_DIR")) {
        // What the user sees once the layouts have caught up with the texts just set.
        QApplication::processEvents();
        widget->grab().save(QString(dir) + "/" + name + ".png");
    }
}

// Adds the collecting commands to the main window fixture, along with helpers that open, start,
// answer and read back a questionnaire. The commands work on the same form, dialogs and messages
// as the fixture, so effects on the window show through form() and messages_.
class CollectWindow : public WindowTest {
protected:
    CollectWindow() {
        collect_ = std::make_unique<CollectCommands>(&form(), *locale_, dialogs_, messages_, CipherKey(),
                                                     &questions_);
        // Replaces the source of seeds, so the question order and the printed form number can be
        // worked out again in a test from Seed.
        collect_->seeds = [] { return Seed; };
    }
    // The commands were handed the form and the address of questions_, so they go first, while
    // both still exist.
    ~CollectWindow() override { collect_.reset(); }

    // Creates the group on disk directly, without the dialog, for tests that start from an
    // existing group. Ties are not asked for here; a test that needs them calls CreateGroupFolder
    // itself or ticks the box.
    fs::path MakeGroup(const std::string& code = "Напитки") {
        Result<fs::path> folder = CreateGroupFolder(ProgramFolder() / "Groups", code, Drinks);
        EXPECT_TRUE(folder.ok());
        return folder.value();
    }

    // The path is queued first because the command asks for the group file while it runs. A
    // refused command can leave no questionnaire, so callers compare the result with nullptr
    // before using it. `paper` picks the command for typing in a printed form.
    TQuestionnaire* OpenQuestionnaire(const fs::path& folder, bool paper = false) {
        dialogs_.answers.push_back(TextOf(folder / "objects.txt"));
        paper ? collect_->mmFormEntryClick() : collect_->mmQuestionnaireClick();
        return collect_->Questionnaire();
    }

    // Both fields are overwritten on each call, so a bad code from one attempt does not leak into
    // the next: after Start(q, "E3", "x") a plain Start(q, name) is back to "7". The date and the
    // form number are left alone.
    static void Start(TQuestionnaire* q, const QString& name, const QString& code = "7") {
        q->edName->setText(name);
        q->edCode->setText(code);
        q->bbStartClick();
    }

    // Answers the question on screen so that the pair gets `answer` ('1': its first object) by a key.
    static void AnswerByKey(TQuestionnaire* q, char answer, bool digits = false) {
        const std::optional<Question> question = q->CurrentQuestion();
        ASSERT_TRUE(question.has_value());
        const bool left = (answer == '1') != question->swapped;
        QTest::keyClick(q, digits ? (left ? Qt::Key_1 : Qt::Key_2) : (left ? Qt::Key_Left : Qt::Key_Right));
    }

    ExpertRow ReadBack(const fs::path& file) {
        LineBuffer buffer;
        ExpertRow row;
        EXPECT_TRUE(ReadAnswerFile(buffer, file, CipherKey(), row).ok());
        lastText_ = buffer;
        return row;
    }

    FakeQuestions questions_;
    // Declared after questions_, and members are destroyed in reverse order, so the commands never
    // outlive the fake they point to.
    std::unique_ptr<CollectCommands> collect_;
    LineBuffer lastText_;
};

TEST_F(CollectWindow, TheCommandsJoinTheDataMenu) {
    QStringList captions;
    // Separators are actions too, with no caption worth comparing, so they are left out. The
    // comparison with the whole list pins the order as well as the presence of the entries.
    for (QAction* action : Menu("mmGroup")->actions()) {
        if (!action->isSeparator()) {
            captions.append(action->text());
        }
    }
    EXPECT_EQ(captions, (QStringList{"Ввод данных группы из файла...", "Запись данных группы в файл...",
                                     "Новая группа…", "Анкета эксперта…", "Импорт CSV…", "Экспорт CSV…",
                                     "Печать анкеты…", "Ввод с бланка…"}));
    if (std::getenv("ZEVO_SCREENSHOT_DIR") != nullptr) {
        // popup() returns at once, where exec() would wait for a choice. The menu is hidden again
        // so that it does not stay open over the form.
        Menu("mmGroup")->popup(form().mapToGlobal(QPoint(80, 20)));
        Screenshot(Menu("mmGroup"), "data-menu");
        Menu("mmGroup")->hide();
    }
}

TEST_F(CollectWindow, NewGroupWritesItsFolderAndRefusesBadObjectLists) {
    collect_->mmNewGroupClick();
    TNewGroupDialog* dialog = collect_->NewGroupDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->edCode->setText("Напитки");
    // Each entry breaks a different rule: too few objects, an empty line, a repeated name, a
    // character outside the encoding. Lines are numbered from 1 and empty ones count. "КОФЕ"
    // against "Кофе" shows that case does not make names different.
    const std::vector<std::pair<QString, QString>> refused = {
        {"Кофе", "Нужно от 2 до 15 объектов, по одному в строке; сейчас 1."},
        {"Кофе\n\nЧай", "Строка 2: пустое имя объекта."},
        {"Кофе\nЧай\nКОФЕ", "Строка 3: объект «КОФЕ» уже есть в строке 1."},
        {"Кофе\n珈琲", "Строка 2: в имени «珈琲» есть знак, которого нет в кодировке Windows-1251."},
    };
    // One dialog serves all the cases, since a refusal must leave it open with its fields
    // editable. The group code is valid throughout, so only the object list can be the reason.
    for (const auto& [objects, message] : refused) {
        dialog->meObjects->setPlainText(objects);
        dialog->bbCreateClick();
        ASSERT_FALSE(messages_.errors.empty());
        EXPECT_EQ(messages_.errors.back(), message);
        EXPECT_TRUE(dialog->isVisible());
    }
    // Refusals must leave nothing behind: a half-made folder here would make the later valid
    // attempt fail as a duplicate.
    EXPECT_FALSE(fs::exists(ProgramFolder() / "Groups" / u8"Напитки"));
    dialog->edCode->setText("a/b");
    dialog->meObjects->setPlainText("Кофе\nЧай");
    dialog->bbCreateClick();
    EXPECT_EQ(messages_.errors.back(), "В коде группы «a/b» есть знак, недопустимый в имени папки: «/».");

    dialog->edCode->setText("Напитки");
    // The text ends with a line break after the last name. That must not count as an empty fifth
    // object: the label has to say 4 objects and 4*3/2 = 6 pairs.
    QString objects;
    for (const std::string& name : Drinks) {
        objects += QString::fromStdString(name) + "\n";
    }
    dialog->meObjects->setPlainText(objects);
    EXPECT_EQ(dialog->laCount->text(), "Объектов: 4, пар: 6");
    Screenshot(dialog, "new-group");
    // The earlier refusals are still in the list, so success is seen as an unchanged count and not
    // as an empty list.
    const std::size_t errors = messages_.errors.size();
    dialog->bbCreateClick();
    EXPECT_EQ(messages_.errors.size(), errors);
    EXPECT_EQ(fixtures::ReadBytes(ProgramFolder() / "Groups" / u8"Напитки" / "objects.txt"),
              "Кофе\nЧай «Эрл Грей»\nКакао\nМорс из клюквы и брусники\n");
    EXPECT_EQ(form().StatusText(1),
              "Группа создана в папке " + TextOf(ProgramFolder() / "Groups" / u8"Напитки"));
    // Pending events are run before asking for the dialog again, since a closed dialog may only be
    // let go once control is back in the event loop.
    QApplication::processEvents();
    EXPECT_EQ(collect_->NewGroupDialog(), nullptr);
    // A second group of the same code is refused.
    collect_->mmNewGroupClick();
    collect_->NewGroupDialog()->edCode->setText("Напитки");
    collect_->NewGroupDialog()->meObjects->setPlainText("A\nB");
    collect_->NewGroupDialog()->bbCreateClick();
    EXPECT_TRUE(messages_.errors.back().startsWith("Группа «Напитки» уже есть"));
}

// The proposed date is the samples' form under every locale, not the locale's short one ("11/12/12").
TEST_F(CollectWindow, TheQuestionnaireProposesTodayAsDayMonthYear) {
    // The services must outlive the commands built on them. This local ends with the test body,
    // before the fixture's destructor runs, which is why collect_ is reset by hand on the last
    // line.
    const std::unique_ptr<LocaleServices> english = CreateLocaleServices("en_US", FixedMoment);
    collect_ =
        std::make_unique<CollectCommands>(&form(), *english, dialogs_, messages_, CipherKey(), &questions_);
    TQuestionnaire* q = OpenQuestionnaire(MakeGroup());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->edDate->text(), "12.11.2012");
    collect_.reset();
}

TEST_F(CollectWindow, TheQuestionnaireDrivenByKeysWritesTheAnswersGiven) {
    const fs::path folder = MakeGroup();
    TQuestionnaire* q = OpenQuestionnaire(folder);
    ASSERT_NE(q, nullptr);
    // The filter takes either objects.txt or an answer file, so a group without experts can still
    // be chosen.
    EXPECT_EQ(dialogs_.openRequests.back().filter,
              "Файлы группы (objects.txt *Pair.cry)|objects.txt;*Pair.cry");
    EXPECT_EQ(q->edDate->text(), "12.11.2012");
    q->edName->setText("Иванов И.И.");
    q->edCode->setText("17");
    Screenshot(q, "questionnaire-start");
    q->bbStartClick();
    ASSERT_EQ(q->pages->currentWidget(), q->pgPairs);
    EXPECT_EQ(q->laProgress->text(), "Пара 1 из 6");

    // 1>2, 3>1, 1>4, 2>3, 4>2, 4>3: two cycles, 1>2>3>1 and 1>4>3>1.
    const std::string planned = "101100";
    // The first answer the wrong way round, then "Назад" and the right one.
    const Question first = q->CurrentQuestion().value();
    // Picks the opposite of the planned answer for whichever pair the seed put first. The position
    // in the string is the pair's index, not the question's place on screen.
    AnswerByKey(q, planned[static_cast<std::size_t>(first.pair)] == '1' ? '0' : '1');
    EXPECT_EQ(q->laProgress->text(), "Пара 2 из 6");
    // The bar counts answers given, while the label names the question being shown: after one
    // answer they read 1 and 2.
    EXPECT_EQ(q->pbProgress->value(), 1);
    q->bbBack->click();
    EXPECT_EQ(q->CurrentQuestion(), first);
    // Going back must show the earlier answer as a pressed button. Which side it is depends on
    // whether the question is swapped, so either one is accepted.
    EXPECT_TRUE(q->bbLeft->isChecked() || q->bbRight->isChecked());
    for (int k = 0; k < 6; ++k) {
        if (k == 3) {
            EXPECT_EQ(q->laProgress->text(), "Пара 4 из 6");
            Screenshot(q, "questionnaire-middle");
        }
        // Odd steps use the digit keys and even ones the arrows, so both ways of answering are
        // covered in one pass.
        AnswerByKey(q, planned[static_cast<std::size_t>(q->CurrentQuestion()->pair)], k % 2 == 1);
    }
    ASSERT_EQ(q->pages->currentWidget(), q->pgSummary);
    EXPECT_EQ(q->Answers(), planned);
    EXPECT_TRUE(q->laTriads->text().startsWith("Число циклических триад: 2."));
    // The plan gives object 1 wins over 2 and 4, so 2 points; object 4 also has 2, and objects 2
    // and 3 have 1 each. Кофе is expected first despite the shared score.
    EXPECT_EQ(q->tbRanking->item(0, 1)->text(), "Кофе");
    EXPECT_EQ(q->tbRanking->item(0, 2)->text(), "2");
    EXPECT_TRUE(q->bbReanswer->isVisibleTo(q));
    // The cycle 1>2>3>1 uses pairs 0, 3 and 1, and 1>4>3>1 uses 2, 5 and 1. Pair 1 is shared,
    // which leaves five different pairs; only pair 4 (objects 2 and 4) lies in no cycle.
    EXPECT_EQ(q->bbReanswer->text(), "Ответить заново на пары циклов (5)");
    Screenshot(q, "questionnaire-summary");

    // The cycles' five pairs once more; the answers make 1 > 4 > 2 > 3.
    q->bbReanswerClick();
    ASSERT_EQ(q->pages->currentWidget(), q->pgPairs);
    EXPECT_EQ(q->laProgress->text(), "Пара 1 из 5");
    // Differs from the plan only at pairs 1 and 4's neighbours in the cycles: pair 1 turns from
    // '0' to '1', so 1 beats 3 and both cycles break. Pair 4 is not asked again and must keep its
    // '0'.
    const std::string wanted = "111100";
    for (int k = 0; k < 5; ++k) {
        const int32_t pair = q->CurrentQuestion()->pair;
        EXPECT_NE(pair, 4);
        AnswerByKey(q, wanted[static_cast<std::size_t>(pair)]);
    }
    ASSERT_EQ(q->pages->currentWidget(), q->pgSummary);
    EXPECT_EQ(q->Answers(), wanted);
    EXPECT_TRUE(q->laTriads->text().startsWith("Число циклических триад: 0."));
    EXPECT_FALSE(q->bbReanswer->isVisibleTo(q));

    q->bbSaveClick();
    const fs::path file = folder / u8"Иванов И.И.Pair.cry";
    ASSERT_EQ(q->SavedFile(), file);
    EXPECT_EQ(ReadBack(file), (ExpertRow{"Иванов И.И.", 17, "12.11.2012", wanted}));
    EXPECT_EQ(lastText_.Line(4), "Анкета эксперта");
    // The number is made from the object count and the seed, so the order in which the questions
    // were asked can be traced from the file.
    EXPECT_EQ(lastText_.Line(5), FormatFormNumber({4, Seed}));
    // No file of that name existed, so saving must not ask about replacing one.
    EXPECT_TRUE(questions_.asked.empty());
    // The file name stays on one line of the message box.
    EXPECT_EQ(
        questions_.told,
        (std::vector<QString>{
            "Ответы эксперта «Иванов И.И.» записаны в файл «Иванов\u00a0И.И.Pair.cry» группы «Напитки»."}));
    QApplication::processEvents();
    EXPECT_EQ(collect_->Questionnaire(), nullptr);

    // The window opens the group with the new expert as with any other.
    form().OpenGroupAt(TextOf(folder));
    EXPECT_EQ(form().State().m, 1);
    EXPECT_EQ(form().Row(0).answers, wanted);
}

// "Разрешить ответ «равноценны»" in the new group gives the questionnaire a third button (↓ or 0); the
// answers with ties make an answer file of the extended form, which Open refuses and scale reads.
TEST_F(CollectWindow, TiesAllowedByTheNewGroupAreAnsweredAndWritten) {
    collect_->mmNewGroupClick();
    TNewGroupDialog* dialog = collect_->NewGroupDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->edCode->setText("Напитки");
    QString objects;
    for (const std::string& name : Drinks) {
        objects += QString::fromStdString(name) + "\n";
    }
    dialog->meObjects->setPlainText(objects);
    EXPECT_FALSE(dialog->cbTies->isChecked());
    // The box is ticked with the space key, so the test also shows that it can be reached without
    // a mouse.
    QTest::keyClick(dialog->cbTies, Qt::Key_Space);
    EXPECT_TRUE(dialog->cbTies->isChecked());
    Screenshot(dialog, "new-group-ties");
    dialog->bbCreateClick();
    const fs::path folder = ProgramFolder() / "Groups" / u8"Напитки";
    EXPECT_EQ(fixtures::ReadBytes(folder / "options.txt"), "ties: allowed\n");
    QApplication::processEvents();

    TQuestionnaire* q = OpenQuestionnaire(folder);
    ASSERT_NE(q, nullptr);
    Start(q, "Петрова А.");
    ASSERT_EQ(q->pages->currentWidget(), q->pgPairs);
    EXPECT_TRUE(q->bbTie->isVisibleTo(q));
    EXPECT_EQ(q->laKeys->text(), "← или 1 — левый, → или 2 — правый, ↓ или 0 — равноценны");
    Screenshot(q, "questionnaire-ties");
    // Pairs 0 and 5 tied (by ↓ and by the button), pair 2 tied by 0, then "Назад" shows the tie and a
    // win replaces it; the rest by keys.
    const std::string answers = "=0111=";
    for (int k = 0; k < 6; ++k) {
        const int32_t pair = q->CurrentQuestion()->pair;
        if (pair == 0) {
            QTest::keyClick(q, Qt::Key_Down);
        } else if (pair == 5) {
            QTest::mouseClick(q->bbTie, Qt::LeftButton);
        } else if (pair == 2) {
            QTest::keyClick(q, Qt::Key_0);
            // Back returns to the pair just answered, so the tie button must be the pressed one.
            // The '1' given next is the value `answers` holds at index 2, so the final string
            // shows that the tie was replaced and not added to.
            q->bbBack->click();
            EXPECT_TRUE(q->bbTie->isChecked());
            AnswerByKey(q, '1');
        } else {
            AnswerByKey(q, answers[static_cast<std::size_t>(pair)], k % 2 == 1);
        }
    }
    ASSERT_EQ(q->pages->currentWidget(), q->pgSummary);
    EXPECT_EQ(q->Answers(), answers);
    EXPECT_EQ(q->laTriads->text(),
              "Среди ответов есть «равноценны»: циклические триады считаются только без них.");
    EXPECT_FALSE(q->bbReanswer->isVisibleTo(q));
    // Points in halves: Кофе 0.5 + 0 + 1 = 1,5.
    for (int row = 0; row < 4; ++row) {
        if (q->tbRanking->item(row, 1)->text() == "Кофе") {
            EXPECT_EQ(q->tbRanking->item(row, 2)->text(), "1,5");
        }
    }
    Screenshot(q, "questionnaire-ties-summary");
    q->bbSaveClick();
    const fs::path file = folder / u8"Петрова А.Pair.cry";
    ASSERT_EQ(q->SavedFile(), file);

    LineBuffer buffer;
    ExpertRow row;
    // The ordinary reader must refuse the file, yet the buffer is still filled with its text, and
    // that lets the lines below be checked. The refusal has to name the command that does read
    // such files.
    const Status refused = ReadAnswerFile(buffer, file, CipherKey(), row);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("Use zevo-pair scale"), std::string::npos);
    EXPECT_EQ(buffer.Line(6), "judgements: 2");
    EXPECT_EQ(buffer.Line(15), answers);
    const Result<JudgementSet> set = ReadJudgementsAt(file, CipherKey(), *locale_, buffer);
    ASSERT_TRUE(set.ok()) << set.error().message;
    const Result<ScaleResults> scale = ComputeScale(set.value(), JudgementModel::BradleyTerry, "g");
    ASSERT_TRUE(scale.ok()) << scale.error().message;
    // Two ties among six judgements: the ties count as judgements as well, so all six pairs are
    // there.
    EXPECT_EQ(scale->design.ties, 2);
    EXPECT_EQ(scale->design.judgements, 6);

    // The window's Open refuses the group and says where such judgements go.
    QApplication::processEvents();
    // Counted beforehand, so that exactly one new message is required of the failed opening.
    const std::size_t errors = messages_.errors.size();
    form().OpenGroupAt(TextOf(folder));
    ASSERT_EQ(messages_.errors.size(), errors + 1);
    EXPECT_TRUE(messages_.errors.back().contains("zevo-pair scale")) << messages_.errors.back().toStdString();
    EXPECT_FALSE(form().GroupLoaded());
}

TEST_F(CollectWindow, WithoutTheChoiceThereIsNoTieButton) {
    TQuestionnaire* q = OpenQuestionnaire(MakeGroup());
    ASSERT_NE(q, nullptr);
    Start(q, "Сидоров");
    EXPECT_FALSE(q->bbTie->isVisibleTo(q));
    const Question first = q->CurrentQuestion().value();
    // Both tie keys are tried while ties are off. The question must stay the same, for a key that
    // still worked would record an answer and move on.
    QTest::keyClick(q, Qt::Key_0);
    QTest::keyClick(q, Qt::Key_Down);
    EXPECT_EQ(q->CurrentQuestion(), first);
    EXPECT_EQ(q->laKeys->text(), "← или 1 — левый, → или 2 — правый");
}

TEST_F(CollectWindow, AsksBeforeReplacingAFileAndBeforeDiscardingAnswers) {
    const fs::path folder = MakeGroup();
    const fs::path file = folder / u8"ПетровPair.cry";
    LineBuffer buffer;
    // The old file holds only '1' answers, while the new ones hold a single '1'. The two can't be
    // equal whatever pair comes first, so kept and replaced files are told apart.
    ASSERT_TRUE(
        SaveAnswerFile(buffer, file, CipherKey(), {ExpertRow{"Петров", 1, "", "111111"}, Drinks, "", ""})
            .ok());
    const std::string old = fixtures::ReadBytes(file);

    TQuestionnaire* q = OpenQuestionnaire(folder);
    Start(q, "Петров");
    // Starts as all '0' and gets a '1' at the pair on screen, matching the one '1' and five '0'
    // answers typed below.
    std::string expected(6, '0');
    expected[static_cast<std::size_t>(q->CurrentQuestion()->pair)] = '1';
    AnswerByKey(q, '1');
    // Closing before the end asks; "Нет" keeps the questionnaire.
    QTest::keyClick(q, Qt::Key_Escape);
    ASSERT_EQ(questions_.asked.size(), 1u);
    EXPECT_EQ(questions_.asked.back(), "Анкета не сохранена. Закрыть её и потерять данные ответы?");
    EXPECT_TRUE(q->isVisible());
    for (int k = 0; k < 5; ++k) {
        AnswerByKey(q, '0');
    }
    // "Нет" to the replacement keeps the old file and the questionnaire.
    q->bbSaveClick();
    ASSERT_EQ(questions_.asked.size(), 2u);
    EXPECT_EQ(questions_.asked.back(),
              "Файл «ПетровPair.cry» уже есть в группе «Напитки». Заменить его этими ответами?");
    EXPECT_EQ(fixtures::ReadBytes(file), old);
    EXPECT_TRUE(q->isVisible());
    // Only this second save has a yes waiting. The first one found the queue empty and was
    // declined.
    questions_.answers.push_back(true);
    q->bbSaveClick();
    EXPECT_EQ(ReadBack(file).answers, expected);
    QApplication::processEvents();

    // "Да" to closing throws the answers away.
    q = OpenQuestionnaire(folder);
    Start(q, "Сидоров");
    AnswerByKey(q, '1');
    questions_.answers.push_back(true);
    q->reject();
    QApplication::processEvents();
    EXPECT_EQ(collect_->Questionnaire(), nullptr);
    EXPECT_FALSE(fs::exists(folder / u8"СидоровPair.cry"));
}

TEST_F(CollectWindow, FifteenObjectsGiveAHundredAndFivePairs) {
    std::vector<std::string> objects;
    for (int k = 1; k <= 15; ++k) {
        objects.push_back("Объект " + std::to_string(k));
    }
    const Result<fs::path> folder = CreateGroupFolder(ProgramFolder() / "Groups", "Большая", objects);
    ASSERT_TRUE(folder.ok());
    TQuestionnaire* q = OpenQuestionnaire(folder.value());
    Start(q, "Иванов");
    // Sixteen answers, left and right in turn, typed without looking at the pairs. Fifteen objects
    // make 15*14/2 = 105 pairs, so question 17 is next and 105 - 16 = 89 places still hold '?'.
    for (int k = 0; k < 16; ++k) {
        QTest::keyClick(q, k % 2 == 0 ? Qt::Key_Left : Qt::Key_2);
    }
    EXPECT_EQ(q->laProgress->text(), "Пара 17 из 105");
    EXPECT_EQ(q->pbProgress->maximum(), 105);
    EXPECT_EQ(q->pbProgress->value(), 16);
    EXPECT_EQ(std::count(q->Answers().begin(), q->Answers().end(), '?'), 105 - 16);
    Screenshot(q, "questionnaire-105");
}

TEST_F(CollectWindow, ASixteenthExpertAndBadDetailsAreRefused) {
    const fs::path folder = MakeGroup();
    LineBuffer buffer;
    // Fills the group to its limit of 15 by writing the files directly, which is quicker than
    // answering fifteen questionnaires.
    for (int k = 1; k <= 15; ++k) {
        const std::string name = "E" + std::to_string(k);
        ASSERT_TRUE(SaveAnswerFile(buffer, folder / AnswerFileName(name), CipherKey(),
                                   {ExpertRow{name, k, "", "111111"}, Drinks, "", ""})
                        .ok());
    }
    TQuestionnaire* q = OpenQuestionnaire(folder);
    ASSERT_NE(q, nullptr);
    Start(q, "E16");
    EXPECT_EQ(messages_.errors.back(), "В группе уже 15 экспертов — больше в ней не помещается.");
    EXPECT_EQ(q->pages->currentWidget(), q->pgDetails);
    // E3 already belongs to the group, so the limit does not stop him and the bad code is what
    // gets reported.
    Start(q, "E3", "x");
    EXPECT_EQ(messages_.errors.back(), "Код эксперта должен быть целым числом, а не «x».");
    // This name would be a sixteenth expert too, yet the message expected last is the one about
    // the encoding, so that message takes precedence over the full group.
    Start(q, "Łukasz");
    EXPECT_EQ(messages_.errors.back(),
              "Имя эксперта «Łukasz» содержит знаки, которых нет в кодировке Windows-1251.");
    // An expert of the fifteen may answer again; Enter starts.
    q->edName->setText("E3");
    q->edCode->setText("3");
    QTest::keyClick(q->edName, Qt::Key_Return);
    EXPECT_EQ(q->pages->currentWidget(), q->pgPairs);
}

TEST_F(CollectWindow, APaperFormIsTypedInInItsPrintedOrder) {
    const fs::path folder = MakeGroup();
    const FormNumber number{4, Seed};
    const fs::path pdf = ProgramFolder() / "Results" / "form.pdf";
    // Two answers for one command: the open dialog takes the group file first, then the save
    // dialog takes the PDF path. Swapped, the PDF would be taken for the group.
    dialogs_.answers = {TextOf(folder / "objects.txt"), TextOf(pdf)};
    collect_->mmPrintFormClick();
    // The proposed name is checked apart from the path used: the fake answers with form.pdf, while
    // the proposal is built from the group code and the form number.
    EXPECT_EQ(dialogs_.saveRequests.back().fileName,
              TextOf(ProgramFolder() / "Results" /
                     PathOf("Напитки бланк " + QString::fromStdString(FormatFormNumber(number)) + ".pdf")));
    const std::string bytes = fixtures::ReadBytes(pdf);
    EXPECT_TRUE(bytes.starts_with("%PDF-")) << bytes.substr(0, 10);
    EXPECT_EQ(form().StatusText(1), "Бланк записан в файл " + TextOf(pdf));
    if (const char* dir = std::getenv("ZEVO_SCREENSHOT_DIR")) {
        fs::copy_file(pdf, fs::path(dir) / "paper-form.pdf", fs::copy_options::overwrite_existing);
        std::vector<std::string> fifteen;
        for (int k = 1; k <= 15; ++k) {
            fifteen.push_back("Объект номер " + std::to_string(k) +
                              (k % 4 == 0 ? " с очень длинным названием" : ""));
        }
        const QByteArray large = PaperFormPdf("Большая группа", fifteen, FormNumber{15, 123456});
        fixtures::WriteBytes(fs::path(dir) / "paper-form-15.pdf", large.toStdString());
    }

    TQuestionnaire* q = OpenQuestionnaire(folder, true);
    ASSERT_NE(q, nullptr);
    // Two numbers are refused before the right one: one that cannot be read, and one that reads
    // well but was made for 5 objects. The questionnaire stays usable after each, so the same `q`
    // goes on.
    q->edFormNumber->setText("04-004243-0");
    Start(q, "Орлова");
    EXPECT_TRUE(messages_.errors.back().startsWith("Номер бланка не прочитан: "));
    q->edFormNumber->setText(QString::fromStdString(FormatFormNumber({5, Seed})));
    Start(q, "Орлова");
    EXPECT_EQ(messages_.errors.back(), QString::fromStdString("Бланк " + FormatFormNumber({5, Seed}) +
                                                              " составлен для 5 объектов, а в группе 4."));
    q->edFormNumber->setText(QString::fromStdString(FormatFormNumber(number)));
    Screenshot(q, "form-entry-start");
    Start(q, "Орлова", "3");
    ASSERT_EQ(q->pages->currentWidget(), q->pgPairs);

    // The ticks as the form shows them, left "1" or right "2"; one typed wrong and taken back.
    const std::vector<Question> printed = RandomQuestionOrder(4, Seed);
    // Ticks go by place on the paper, not by pair index. The first is '1', so the '2' typed next
    // is the wrong one that Backspace takes back.
    const std::string ticks = "121122";
    QTest::keyClick(q, Qt::Key_2);
    QTest::keyClick(q, Qt::Key_Backspace);
    for (std::size_t k = 0; k < printed.size(); ++k) {
        ASSERT_EQ(q->CurrentQuestion(), printed[k]);
        const ObjectPair pair = PairAt(4, printed[k].pair);
        // Spaces and line breaks are dropped from the caption because a long name may be wrapped
        // on the button; only the letters have to agree.
        EXPECT_EQ(q->bbLeft->text().remove('\n').remove(' '),
                  QString::fromStdString(
                      Drinks[static_cast<std::size_t>(printed[k].swapped ? pair.second : pair.first)])
                      .remove(' '));
        if (k == 2) {
            Screenshot(q, "form-entry-middle");
        }
        QTest::keyClick(q, ticks[k] == '1' ? Qt::Key_1 : Qt::Key_2);
    }
    ASSERT_EQ(q->pages->currentWidget(), q->pgSummary);
    EXPECT_FALSE(q->bbReanswer->isVisibleTo(q));
    EXPECT_EQ(q->findChild<QLabel*>("laSummaryTitle")->text(), "Итог: упорядочение эксперта по баллам");
    std::string expected(6, '?');
    for (std::size_t k = 0; k < printed.size(); ++k) {
        const bool left = ticks[k] == '1';
        // The reverse of AnswerByKey. A left tick on a swapped question names the pair's second
        // object and gives '0'; a right tick there gives '1'. Unswapped, left is '1'.
        expected[static_cast<std::size_t>(printed[k].pair)] = left != printed[k].swapped ? '1' : '0';
    }
    EXPECT_EQ(q->Answers(), expected);
    q->bbSaveClick();
    EXPECT_EQ(ReadBack(folder / u8"ОрловаPair.cry"), (ExpertRow{"Орлова", 3, "12.11.2012", expected}));
    // The source line tells a typed-in form from a questionnaire answered on screen, and the next
    // line keeps the number printed on the paper.
    EXPECT_EQ(lastText_.Line(4), "Бланк");
    EXPECT_EQ(lastText_.Line(5), FormatFormNumber(number));
}

// A group that allows ties prints a third box, "0 (равноценны)", and its ticks are typed in with 0.
TEST_F(CollectWindow, APaperFormWithTiesHasAThirdBox) {
    const Result<fs::path> folder = CreateGroupFolder(ProgramFolder() / "Groups", "Напитки", Drinks, true);
    ASSERT_TRUE(folder.ok());
    const fs::path pdf = ProgramFolder() / "Results" / "form.pdf";
    dialogs_.answers = {TextOf(folder.value() / "objects.txt"), TextOf(pdf)};
    collect_->mmPrintFormClick();
    const std::string bytes = fixtures::ReadBytes(pdf);
    EXPECT_TRUE(bytes.starts_with("%PDF-"));
    // The plain form of the same group is another document.
    EXPECT_NE(PaperFormPdf("Напитки", Drinks, FormNumber{4, Seed}, true).size(),
              PaperFormPdf("Напитки", Drinks, FormNumber{4, Seed}).size());
    if (const char* dir = std::getenv("ZEVO_SCREENSHOT_DIR")) {
        fs::copy_file(pdf, fs::path(dir) / "paper-form-ties.pdf", fs::copy_options::overwrite_existing);
    }
    TQuestionnaire* q = OpenQuestionnaire(folder.value(), true);
    ASSERT_NE(q, nullptr);
    q->edFormNumber->setText(QString::fromStdString(FormatFormNumber({4, Seed})));
    Start(q, "Орлова", "3");
    ASSERT_EQ(q->pages->currentWidget(), q->pgPairs);
    EXPECT_EQ(q->laKeys->text(),
              "1 — отмечен левый, 2 — отмечен правый, 0 — «равноценны», Backspace — назад");
    // One 0 and then five 1s, so exactly one '=' is expected, wherever the seed placed that first
    // pair.
    for (int k = 0; k < 6; ++k) {
        QTest::keyClick(q, k == 0 ? Qt::Key_0 : Qt::Key_1);
    }
    ASSERT_EQ(q->pages->currentWidget(), q->pgSummary);
    EXPECT_EQ(std::count(q->Answers().begin(), q->Answers().end(), '='), 1);
}

TEST_F(CollectWindow, ImportOpensTheNewGroupAndExportWritesItsCsv) {
    const fs::path csv = ProgramFolder() / "Data" / u8"Опрос.csv";
    // Петров's pairs are written the other way round and his code and date are empty. Read as A-B,
    // A-C, B-C, his winners A, C, C make "100"; Иванов's A, C, B make "101".
    fixtures::WriteBytes(
        csv, "эксперт;код;дата;первый;второй;победитель\r\n"
             "Иванов;17;05.11.2012;A;B;A\r\nИванов;17;05.11.2012;A;C;C\r\nИванов;17;05.11.2012;B;C;B\r\n"
             "Петров;;;B;A;A\r\nПетров;;;C;A;C\r\nПетров;;;C;B;C\r\n");
    const fs::path folder = ProgramFolder() / "Groups" / u8"Опрос 1";
    dialogs_.answers = {TextOf(csv)};
    questions_.texts = {"Опрос 1"};
    collect_->mmImportCsvClick();
    ASSERT_TRUE(messages_.errors.empty()) << messages_.errors.back().toStdString();
    // The group name offered is the CSV file's name without its extension; the queued text then
    // replaces it.
    EXPECT_EQ(questions_.textPresets.back(), "Опрос");
    EXPECT_EQ(form().State().m, 2);
    EXPECT_EQ(form().State().groupCode, "Опрос 1");
    EXPECT_EQ(form().Row(0), (ExpertRow{"Иванов", 17, "05.11.2012", "101"}));
    EXPECT_EQ(Field("edCodeGroup")->text(), "Опрос 1");

    // A second import into the same group is refused and changes nothing; so is a code no folder takes.
    dialogs_.answers = {TextOf(csv), TextOf(csv)};
    questions_.texts = {"Опрос 1", "a:b"};
    collect_->mmImportCsvClick();
    ASSERT_EQ(messages_.errors.size(), 1u);
    EXPECT_TRUE(messages_.errors.back().contains("already holds answer files"));
    collect_->mmImportCsvClick();
    EXPECT_EQ(messages_.errors.back(), "В коде группы «a:b» есть знак, недопустимый в имени папки: «:».");

    // Export writes the group the window holds, without asking which.
    const fs::path out = ProgramFolder() / "Results" / u8"Опрос 1.csv";
    const std::size_t opens = dialogs_.openRequests.size();
    dialogs_.answers = {TextOf(out)};
    collect_->mmExportCsvClick();
    EXPECT_EQ(dialogs_.openRequests.size(), opens);
    EXPECT_EQ(dialogs_.saveRequests.back().fileName, TextOf(out));
    EXPECT_TRUE(dialogs_.saveRequests.back().confirmOverwrite);
    // Under Russian settings (list separator ";"): semicolons in Windows-1251, as a Russian Excel opens them.
    EXPECT_EQ(fixtures::ReadBytes(out),
              Utf8ToWindows1251("expert;code;date;first;second;winner\r\n"
                                "Иванов;17;05.11.2012;A;B;A\r\nИванов;17;05.11.2012;A;C;C\r\n"
                                "Иванов;17;05.11.2012;B;C;B\r\nПетров;1;;A;B;A\r\nПетров;1;;A;C;C\r\n"
                                "Петров;1;;B;C;C\r\n"));
}

// The separator and encoding follow the settings' list separator: a locale that writes decimals with a
// point has ",", and gets commas in UTF-8; the import reads both back as the same group.
TEST_F(CollectWindow, ExportFollowsTheListSeparatorOfTheSettings) {
    OpenThroughDialog(WriteTestGroup() / "A2Pair.cry");
    const std::unique_ptr<LocaleServices> english = CreateLocaleServices("en_US", FixedMoment);
    // A second set of commands on the same form, so both exports write the same loaded group and
    // differ only in settings. Declared after `english`, it is destroyed before the services it
    // refers to.
    CollectCommands englishCommands(&form(), *english, dialogs_, messages_, CipherKey(), &questions_);
    const fs::path results = ProgramFolder() / "Results";
    struct Case {
        CollectCommands* commands;
        const char* file;
        std::string header;
    };
    // The byte order mark stands in a literal of its own because a hex escape takes every hex
    // digit that follows: joined to "expert", the last escape would swallow the 'e'.
    const Case cases[] = {{collect_.get(), "ru.csv", "expert;code;date;first;second;winner\r\n"},
                          {&englishCommands, "en.csv",
                           "\xEF\xBB\xBF"
                           "expert,code,date,first,second,winner\r\n"}};
    for (const Case& c : cases) {
        dialogs_.answers = {TextOf(results / c.file)};
        c.commands->mmExportCsvClick();
        ASSERT_TRUE(messages_.errors.empty()) << messages_.errors.back().toStdString();
        const std::string csv = fixtures::ReadBytes(results / c.file);
        EXPECT_TRUE(csv.starts_with(c.header)) << c.file;
        // Both files are read with the Russian settings, so the comma file must be understood from
        // its content and not from the list separator of the reader's locale.
        const Result<ImportedJudgements> back = ParseJudgementCsv(csv, results / c.file, *locale_);
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(back->objectNames, TestObjects) << c.file;
        ASSERT_EQ(back->experts.size(), 3u);
        // The order of the experts has to survive the round trip too, since rows are compared by
        // position with those in the window.
        for (std::size_t e = 0; e < 3; ++e) {
            EXPECT_EQ(back->experts[e].row, form().Row(static_cast<int>(e))) << c.file;
        }
    }
}

// With no group in the window, export asks for the group first and writes that one.
TEST_F(CollectWindow, ExportWithoutAGroupAsksForOne) {
    const fs::path out = ProgramFolder() / "Results" / "G7.csv";
    // The first path answers the question for a group, the second the save dialog.
    dialogs_.answers = {TextOf(WriteTestGroup() / "A2Pair.cry"), TextOf(out)};
    collect_->mmExportCsvClick();
    ASSERT_TRUE(messages_.errors.empty()) << messages_.errors.back().toStdString();
    ASSERT_EQ(dialogs_.openRequests.size(), 1u);
    EXPECT_EQ(dialogs_.saveRequests.back().fileName, TextOf(out));
    const std::string csv = fixtures::ReadBytes(out);
    EXPECT_TRUE(csv.starts_with("expert;code;date;first;second;winner\r\n")) << csv;
    // Exporting a group chosen this way must not load it: the window stays as empty as before.
    EXPECT_FALSE(form().GroupLoaded());
}

} // namespace
} // namespace zevo::fakes
